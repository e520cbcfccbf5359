// DUMP, and LOAD and SAVE with the file engine: binary images and the
// alias and macro file.
#include "handler_fixture.h"
#include "kzdbg/cmdsession.h"
#include "run/capabilities.h"

namespace {

// Runs DUMP, LOAD and SAVE lines against the fake back-end and checks the printed rows, the bytes
// in fake memory, the files in the scratch folder and the recorded back-end calls. SetUp fills
// 0x1000 to 0x11FF with a pattern in which each byte equals the low byte of its address, so an
// expected row can be worked out from its address alone. A bare DUMP depends on the dump before
// it, for its start and its unit, so the order of the lines within a test matters. The alias file
// tests check the stores and the file text instead.
class MemoryTest : public HandlerTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because it maps the memory that the Poke below fills.
    HandlerTest::SetUp();
    std::vector<uint8_t> bytes;
    // The cast wraps at 256, so 0x1105 holds 05 just as 0x1005 does.
    for (int i = 0; i < 0x200; ++i) bytes.push_back(uint8_t(i));
    fake.Poke(0x1000, bytes);
  }
  // Works only for dumps that succeed, since it expects an empty result from run(); a dump that
  // should fail has to collect core.lines itself.
  std::vector<std::string> dumpLines(const std::string& line) {
    core.lines.clear();
    EXPECT_EQ(run(line), "") << line;
    return core.lines;
  }
};

TEST_F(MemoryTest, ByteDumpFromInsideARow) {
  const std::vector<std::string> l = dumpLines("DUMP 1005");
  // A heading and 16 rows. The first row has 11 bytes, the next 14 have 16 and the last has 5,
  // together 240 bytes from 0x1005 to 0x10F4.
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "address   +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F  --- a s c i i --");
  // Each byte takes three columns, so the five bytes before 0x1005 leave 15 blanks.
  EXPECT_EQ(l[1], "00001000  " + std::string(15, ' ') + "05 06 07 08 09 0A 0B 0C 0D 0E 0F " + std::string(6, ' ') +
                      "...........");
  EXPECT_EQ(l[3], "00001020  20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./");
  // The 11 bytes not dumped leave 33 blanks, and one more separates the character column, which is
  // not shifted in this row.
  EXPECT_EQ(l[16], "000010F0  F0 F1 F2 F3 F4 " + std::string(34, ' ') + ".....");
  // The character column of the first line starts 5 columns to the right.
  EXPECT_EQ(l[1].find("..........."), 59u + 5u);
  EXPECT_EQ(l[3].substr(59, 2), " !");
  // A bare DUMP continues with the byte after, a whole page of 16 rows.
  const std::vector<std::string> next = dumpLines("DUMP");
  ASSERT_EQ(next.size(), 17u);
  EXPECT_EQ(next[1].substr(0, 25), "000010F0" + std::string(17, ' '));
  EXPECT_EQ(next[1].substr(25, 3), "F5 ");
  EXPECT_EQ(next[16].substr(0, 13), "000011E0  E0 ");
}

TEST_F(MemoryTest, UnitsAndRanges) {
  std::vector<std::string> l = dumpLines("DUMP /WORD 1000..1004");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "address   +0       +4       +8       +C        --- a s c i i --");
  // The range ends inside the second word, yet the whole word is shown. The two absent words take
  // 9 columns each, plus one separator: 19 blanks.
  EXPECT_EQ(l[1], "00001000  00010203 04050607 " + std::string(19, ' ') + "........");
  l = dumpLines("DUMP /HALFWORD 1010..101F");
  EXPECT_EQ(l[1], "00001010  1011 1213 1415 1617 1819 1A1B 1C1D 1E1F  ................");
  l = dumpLines("DUMP /DWORD 1040..104F");
  EXPECT_EQ(l[1], "00001040  4041424344454647 48494A4B4C4D4E4F  @ABCDEFGHIJKLMNO");
  // A bare DUMP keeps the unit of the previous dump.
  l = dumpLines("DUMP");
  EXPECT_EQ(l[0].substr(10, 3), "+0 ");
  EXPECT_EQ(l[1].substr(0, 27), "00001050  5051525354555657 ");
  EXPECT_EQ(l.size(), 17u);
  EXPECT_EQ(run("DUMP 1010..1000"), "error 13");
}

TEST_F(MemoryTest, LittleEndianUnitsShowTheMostSignificantByteFirst) {
  fake.bigEndian = 0;
  const std::vector<std::string> l = dumpLines("DUMP /HALFWORD 1000..1003");
  // The bytes in memory are 00 01 02 03. Each pair is swapped for display, while rows still run by
  // rising address.
  EXPECT_EQ(l[1], "00001000  0100 0302 " + std::string(31, ' ') + "....");
}

TEST_F(MemoryTest, BitDump) {
  const std::vector<std::string> l = dumpLines("DUMP /BIT 1005");
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[0], "address   :7 :6 :5 :4 :3 :2 :1 :0   HEX");
  // A bit dump gives each byte its own row, so 16 rows reach from 0x1005 to 0x1014.
  EXPECT_EQ(l[1], "00001005   0  0  0  0  0  1  0  1   05");
  EXPECT_EQ(l[16], "00001014   0  0  0  1  0  1  0  0   14");
  fake.bitOrder = 1;
  EXPECT_EQ(dumpLines("DUMP /BIT 1005..1005")[0], "address   :0 :1 :2 :3 :4 :5 :6 :7   HEX");
}

TEST_F(MemoryTest, TheEndOfTheAddressSpaceDoesNotWrap) {
  fake.Map(0xFFFFFF00, 0xFFFFFFFF);
  const std::vector<std::string> l = dumpLines("DUMP FFFFFFF8");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].substr(0, 10), "FFFFFFF0  ");
  // The next dump starts at 0, where the last one stopped.
  EXPECT_EQ(dumpLines("DUMP")[1].substr(0, 8), "00000000");
}

TEST_F(MemoryTest, AReadFailureShowsWhatWasRead) {
  // dumpLines() would fail on the expected error, so the lines are collected here.
  const std::vector<std::string> l = [&] {
    core.lines.clear();
    EXPECT_EQ(run("DUMP FFF8..10007"), "error 267");
    return core.lines;
  }();
  // The reads stop at the first unmapped byte, 0x10000.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1], "0000FFF0" + std::string(26, ' ') + "00 00 00 00 00 00 00 00 " + std::string(9, ' ') + "........");
}

TEST_F(MemoryTest, SavedAndLoadedBinaryImages) {
  EXPECT_EQ(run("SAVE /BINARY one, 1000"), "");
  // A single address saves one byte, here the 00 at 0x1000. The length is given because a plain
  // "\0" literal would make an empty string.
  EXPECT_EQ(read("one.BIN"), std::string(1, '\0'));
  EXPECT_EQ(run("SAVE blk, 1001..1004"), "");
  EXPECT_EQ(read("blk.BIN"), "\x01\x02\x03\x04");
  EXPECT_EQ(run("SAVE blk"), "error 5");
  // An unaligned word load keeps the target bytes outside the data.
  write("data.bin", "ABCDEFG");
  EXPECT_EQ(run("LOAD /BINARY /WORD data, 2002"), "");
  // Seven bytes from 0x2002 touch the words at 0x2000, 0x2004 and 0x2008; the two bytes before and
  // the three after the data stay 00.
  std::vector<uint8_t> want = {0x00, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 0x00, 0x00, 0x00};
  EXPECT_EQ(fake.Peek(0x2000, 12), want);
  // The load count is the seven bytes of the file, not the 12 bytes of the words they touch.
  EXPECT_EQ(fileGetLoadCount(), 7u);
  fake.Poke(0x3000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  // The numbers after the address are the file offset and the count: offset 2 and count 3 pick
  // "CDE" for 0x3001 to 0x3003.
  EXPECT_EQ(run("LOAD /BINARY /HALFWORD data, 3001, 2, 3"), "");
  EXPECT_EQ(fake.Peek(0x3000, 8), (std::vector<uint8_t>{0x11, 'C', 'D', 'E', 0x55, 0x66, 0x77, 0x88}));
  // The count is limited to what the file holds after the offset.
  EXPECT_EQ(run("LOAD /BINARY data, 4000, 5, 100"), "");
  EXPECT_EQ(fake.Peek(0x4000, 3), (std::vector<uint8_t>{'F', 'G', 0x00}));
  EXPECT_EQ(fake.Calls("PqdiEnvSendCommand").back(), "PqdiEnvSendCommand 3 5");
  EXPECT_EQ(run("LOAD /BINARY /WORD missing, 0"), "error 515");
  EXPECT_EQ(run("LOAD /WORD prog"), "error 2");
}

TEST_F(MemoryTest, BackEndChunkSizes) {
  write("big.bin", std::string(100, 'x'));
  fake.writeCnt = 33;  // one byte a chunk
  fake.ClearLog();
  EXPECT_EQ(run("LOAD /BINARY /WORD big, 5000"), "");
  // A chunk is never smaller than one unit here: although only one byte would fit, 100 bytes go
  // out as 25 words.
  EXPECT_EQ(fake.Calls("PqdiMemWrite").size(), 25u);
  fake.writeCnt = 0;  // an unbound back-end
  EXPECT_EQ(run("LOAD /BINARY big, 5000"), "error 287");
  fake.readCnt = 10;
  EXPECT_EQ(run("SAVE b2, 1000..1003"), "");
  EXPECT_EQ(read("b2.BIN"), std::string("\0\1\2\3", 4));
}

TEST_F(MemoryTest, TheEmulatorLoadsBinaryImagesOverTheParallelChannel) {
  fake.debugType = 0;
  fake.parallelPort = 1;
  ueSetParallelLoad(1);
  write("data.bin", "ABCD");
  fake.ClearLog();
  EXPECT_EQ(run("LOAD /BINARY /HALFWORD data, 2000"), "");
  EXPECT_EQ(fake.Calls("PqdiPrl"), (std::vector<std::string>{"PqdiPrlCheckAdapter", "PqdiPrlInit 1",
                                                             "PqdiPrlWriteMem 00002000 1 2", "PqdiPrlClose"}));
  EXPECT_EQ(fake.Peek(0x2000, 4), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
  fake.results["PqdiPrlCheckAdapter"] = 9300;
  fake.ClearLog();
  EXPECT_NE(run("LOAD /BINARY data, 3000"), "");  // fails before any write
  // The failed adapter check ends the load before the channel is opened, so there is no close call
  // either.
  EXPECT_EQ(fake.Calls("PqdiPrl"), (std::vector<std::string>{"PqdiPrlCheckAdapter"}));
  // This switch is not held in the fake, so it does not go away with the fixture.
  ueSetParallelLoad(0);
}

// A core that records the load-module requests LOAD hands it.
class LoadCore : public HandlerCore {
 public:
  std::vector<std::string> loads;
  int loadObject(const char* file, int mode) override {
    // The read-only flag is sampled during the call, because LOAD has cleared it again by the time
    // the test can look.
    loads.push_back(std::string(file) + " " + std::to_string(mode) + (fileGetReadOnly() ? " read-only" : ""));
    return 0;
  }
};

TEST_F(MemoryTest, LoadModesOfALoadModule) {
  LoadCore load;
  // The lines below go through load.runLine, since run() uses the fixture's own core. That also
  // means the error stack must be cleared by hand.
  cmdSetCore(&load);
  for (const char* line : {"LOAD prog", "LOAD /MANUAL prog", "LOAD /DEBUG prog", "LOAD /READ prog"})
    EXPECT_EQ(load.runLine(line), 0) << line;
  // On-demand loading needs a monitor with bits 0x20 and 0x40: bit 4 of the mode.
  EXPECT_EQ(load.runLine("LOAD /ONDEMAND prog"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 2);
  fake.monitorId = 0x60;
  dbgClearErrors();
  for (const char* line : {"LOAD /ONDEMAND prog", "LOAD /DEBUG /ONDEMAND prog"})
    EXPECT_EQ(load.runLine(line), 0) << line;
  // Modes 18 and 17 are the plain 2 and the /DEBUG 1 with 16 added for on-demand loading. The
  // refused line left no entry.
  EXPECT_EQ(load.loads, (std::vector<std::string>{"prog 2", "prog 0", "prog 1", "prog 2 read-only", "prog 18",
                                                   "prog 17"}));
  EXPECT_EQ(fileGetReadOnly(), 0);
  // The language must not keep pointing at the local core once the test returns.
  cmdSetCore(&core);
}

TEST_F(MemoryTest, AliasFileRoundTrip) {
  aliasAdd("Q", "PRINTF \"a\\\\b\"");
  aliasAdd("R", "SHOW RADIX");
  char h1[] = "M1 X,Y";
  ASSERT_EQ(cmdMacroDefine(h1, "PRINTF \"%d\\n\", X\rSHOW RADIX"), 0);
  char h2[] = "M2";
  ASSERT_EQ(cmdMacroDefine(h2, "SHOW STEP"), 0);
  EXPECT_EQ(run("SAVE /ALIAS tables"), "");
  // Aliases are written newest first, macros in order of definition. Quotes and backslashes in an
  // alias are escaped, so its two backslashes become four; a macro body is written as it is, one
  // tabbed line for each piece between carriage returns.
  EXPECT_EQ(read("tables.LST"),
            "alias R=\"SHOW RADIX\"\nalias Q=\"PRINTF \\\"a\\\\\\\\b\\\"\"\n"
            "\nmacro M1  X,Y\n\tPRINTF \"%d\\n\", X\n\tSHOW RADIX\n"
            "\nmacro M2 \n\tSHOW STEP\n");
  // Emptied so that whatever is found below can only come from the file.
  cmdInitLists();
  EXPECT_EQ(run("LOAD /ALIAS tables"), "");
  EXPECT_STREQ(aliasFind("Q"), "PRINTF \"a\\\\b\"");
  EXPECT_STREQ(aliasFind("R"), "SHOW RADIX");
  EXPECT_EQ(macroParamCount("M1"), 2);
  EXPECT_EQ(macroParamCount("M2"), 0);
  EXPECT_STREQ(cmdMacroBody("M2"), "SHOW STEP");
}

TEST_F(MemoryTest, AliasFileErrors) {
  write("bad.lst", "# comment\n\nalias A=\"one two\"\nalias B=unquoted\nalias C=\"never\"\n");
  EXPECT_EQ(run("LOAD /ALIAS bad"), "error 518");
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, (dir / "bad.lst").c_str());
  // Loading stops at the first bad line but keeps what came before it: A is defined, C is not.
  EXPECT_STREQ(aliasFind("A"), "one two");
  EXPECT_EQ(aliasFind("C"), nullptr);
  write("ctl.lst", "alias A=\"x\\ny\"\n");
  // The file holds a backslash and an n, which unescape to a control character.
  EXPECT_EQ(run("LOAD /ALIAS ctl"), "error 261");
  write("empty.lst", "macro EMPTY\n\n");
  EXPECT_EQ(run("LOAD /ALIAS empty"), "error 518");
  // A count of -1 means that no such macro exists, as opposed to 0 for one without parameters.
  EXPECT_EQ(macroParamCount("EMPTY"), -1);
  write("word.lst", "other A=\"x\"\n");
  EXPECT_EQ(run("LOAD /ALIAS word"), "error 518");
}

}  // namespace
