// The trace services: frame-code counts, time-stamp and frame-number
// fields, the frame range, the search's frame shift and the frame lines.
#include <cstring>
#include <string>
#include <vector>

#include "base/pqdi_table.h"
#include "run/line_assembler.h"
#include "run/trace.h"
#include "run_fixture.h"

namespace {

class TraceTest : public RunTest {};

std::string Stamp(uint64_t ticks) {
  char t[16];
  utFormatTimeStamp(ticks, t);
  return t;
}

TEST(TraceTables, FrameCodeCountsOfEveryCode) {
  // The counts of the plain codes, range by range.
  struct Range {
    int from, to;
    uint32_t count;
  };
  const Range ranges[] = {{0x00, 0x06, 1}, {0x08, 0x0A, 1}, {0x0B, 0x0E, 2}, {0x0F, 0x16, 1}, {0x18, 0x1A, 1},
                          {0x1B, 0x1E, 2}, {0x1F, 0x1F, 3}, {0x20, 0x7F, 1}, {0x80, 0x81, 2}, {0x82, 0x83, 0},
                          {0x84, 0x86, 2}, {0x87, 0x87, 0}, {0x88, 0x89, 1}, {0x8A, 0x8A, 2}, {0x8B, 0x8B, 0},
                          {0x90, 0x91, 2}, {0x92, 0x93, 0}, {0x94, 0x96, 2}, {0x98, 0x99, 2}, {0x9A, 0x9B, 0},
                          {0x9C, 0x9E, 2}, {0xA0, 0xBB, 0}, {0xBC, 0xBD, 1}, {0xBE, 0xBE, 3}, {0xBF, 0xFF, 0}};
  int covered = 0;
  for (const Range& r : ranges)
    for (int c = r.from; c <= r.to; ++c, ++covered) {
      // The second byte does not matter for a plain code.
      EXPECT_EQ(utGetFrameDataLength(uint8_t(c), 0xF0), r.count) << std::hex << c;
      EXPECT_EQ(utGetFrameDataLength(uint8_t(c), 0x01), r.count) << std::hex << c;
    }
  // 0x8C-0x8F count the one bits of the second byte.
  for (int c = 0x8C; c <= 0x8F; ++c, ++covered) {
    EXPECT_EQ(utGetFrameDataLength(uint8_t(c), 0x00), 0u);
    EXPECT_EQ(utGetFrameDataLength(uint8_t(c), 0xB5), 5u);
    EXPECT_EQ(utGetFrameDataLength(uint8_t(c), 0xFF), 8u);
  }
  // The sub-table codes by the high nibble of the second byte.
  const uint32_t first[16] = {1, 0, 3, 3, 3, 3, 3, 3, 1, 1, 3, 3, 3, 3, 3, 3};
  const uint32_t second[16] = {1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3};
  const uint32_t third[16] = {1, 1, 0, 3, 3, 3, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0};
  for (int n = 0; n < 16; ++n) {
    const uint8_t b = uint8_t(n << 4 | 0x0F);
    EXPECT_EQ(utGetFrameDataLength(0x07, b), first[n]) << n;
    EXPECT_EQ(utGetFrameDataLength(0x17, b), first[n]) << n;
    EXPECT_EQ(utGetFrameDataLength(0x97, b), second[n]) << n;
    EXPECT_EQ(utGetFrameDataLength(0x9F, b), third[n]) << n;
  }
  covered += 4;
  EXPECT_EQ(covered, 256);
}

TEST(TraceTables, TimeStampField) {
  struct Case {
    uint64_t ticks;
    const char* text;
  };
  const Case cases[] = {
      {0, "              0"},
      {1, "             25"},
      {3, "             75"},
      {4, "            100"},
      {4ull * 1234567 + 2, "    123,456,750"},
      {40000000, "  1s000,000,000"},
      {4ull * 999 + 1, "         99,925"},
  };
  for (const Case& c : cases) {
    const std::string s = Stamp(c.ticks);
    EXPECT_EQ(s.size(), 15u) << c.ticks;
    EXPECT_EQ(s, c.text) << c.ticks;
  }
}

TEST(TraceTables, FrameNumbers) {
  char n[16];
  utFormatFrameNumber(0, n, sizeof n);
  EXPECT_STREQ(n, " 00000");
  utFormatFrameNumber(-12, n, sizeof n);
  EXPECT_STREQ(n, "-00012");
  utFormatFrameNumber(-1000, n, sizeof n);
  EXPECT_STREQ(n, "-01000");
}

TEST_F(TraceTest, EmptyBufferRangeAndHeaderWithoutRange) {
  PqdiEntries t = engPqdi();
  t.PqdiKZTrcReadStatus = [](uint32_t* w, uint32_t*) {
    w[1] = 0;
    return 0;
  };
  engSetPqdi(&t);
  int32_t first = 7, last = 7;
  ASSERT_EQ(utGetFrameRange(&first, &last), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 0);
  char h[128];
  ASSERT_EQ(utFormatFrameHeader(kUtDisplayMnemonic, h, sizeof h, first, last), 0);
  EXPECT_STREQ(h, "frame no.  address   mnemonic");
  ASSERT_EQ(utFormatFrameHeader(kUtDisplaySource, h, sizeof h, -20, 0), 0);
  EXPECT_STREQ(h, "frame no.  source (-00020 .. 00000)");
  // The simulator has no data display; an unknown kind is 273.
  EXPECT_EQ(utFormatFrameHeader(kUtDisplayData, h, sizeof h, -1, 0), -1);
  EXPECT_EQ(utFormatFrameHeader(5, h, sizeof h, -1, 0), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{1, 273}));
}

// The back-end's view of the last search: its frame words and the hits it
// answers.
uint32_t g_seen[2];
TEST_F(TraceTest, SearchShiftsFramesByBaseLessOneBothWays) {
  PqdiEntries t = engPqdi();
  t.PqdiKZTrcSearch = [](const uint32_t* c, uint32_t* result, uint32_t) {
    g_seen[0] = c[0];
    g_seen[1] = c[2];
    result[0] = 1;
    result[1] = 2;
    result[2] = 4;
    result[3] = 9;
    return 0;
  };
  engSetPqdi(&t);
  uint32_t c[15] = {};
  c[0] = uint32_t(-3);
  c[2] = 0;
  uint32_t result[8] = {};
  ASSERT_EQ(utSearchFrames(c, result, 6, 5), 0);
  EXPECT_EQ(g_seen[0], 1u);
  EXPECT_EQ(g_seen[1], 4u);
  EXPECT_EQ(int32_t(result[2]), 0);
  EXPECT_EQ(int32_t(result[3]), 5);
  // The caller's condition is left as it was.
  EXPECT_EQ(c[0], uint32_t(-3));
}

TEST_F(TraceTest, FrameLinesByDisplayKind) {
  fake.debugType = 0;
  fake.chip = 99;
  Reset();
  uint32_t f[kUtFrameWords] = {};
  f[kUtValid] = 1;
  f[kUtAddress] = 0x1234;
  f[kUtContent] = 2;
  f[kUtData] = 0xABCD;
  f[kUtDataSize] = 1;
  f[kUtRegister] = 3;
  char b[4 * 129];
  uint32_t n = 0;
  ASSERT_EQ(utFormatFrame(b, 128, &n, kUtDisplayData, -12, f, 0), 0);
  ASSERT_EQ(n, 1u);
  EXPECT_STREQ(b, "-00012:[DATA ICDTR3 = ABCD]");
  f[kUtLost] = 3;
  ASSERT_EQ(utFormatFrame(b, 128, &n, kUtDisplayData, 0, f, 0), 0);
  EXPECT_STREQ(b, " 00000:*** Address Lost Error ****** Data Lost Error ***");
  f[kUtLost] = 0;
  f[kUtContent] = 0;
  ASSERT_EQ(utFormatFrame(b, 128, &n, kUtDisplayData, -1, f, 0), 0);
  EXPECT_STREQ(b, "-00001:  ----    ");
  // A frame that is not valid, and a kind without a display.
  f[kUtValid] = 0;
  EXPECT_EQ(utFormatFrame(b, 128, &n, kUtDisplayData, -1, f, 0), -1);
  EXPECT_EQ(utFormatFrame(b, 128, &n, 7, -1, f, 0), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{273, 273}));
  // A valid frame without code has no source line.
  f[kUtValid] = 1;
  n = 9;
  ASSERT_EQ(utFormatFrame(b, 128, &n, kUtDisplaySource, -1, f, 1), 0);
  EXPECT_EQ(n, 0u);
}

// The summary lines of the instruction-trace emulators: a further fetch
// of an instruction (branch bit without the code bit) shows its address
// and no arrow; the arrow follows a branch frame whose target is elsewhere.
TEST_F(TraceTest, SummaryLinesShowABranchOnlyWhereOneWentElsewhere) {
  struct Case {
    uint32_t chip, content, address, target;
    const char* line;
  } const cases[] = {
      {100, 5, 0x1000, 0x1000, "-00002:  00001000  NOP      "},
      {100, 5, 0x1006, 0x1010, "-00002:  00001006  NOP      -> 00001010  "},
      {100, 4, 0x1002, 0x1000, "-00002:  00001002  "},
      {354, 5, 0x1006, 0x2000, "-00002:  00001006  NOP      -> 00002000  "},
      {354, 5, 0x2000, 0x2000, "-00002:  00002000  NOP      "},
      {354, 4, 0x2002, 0x2000, "-00002:  00002002  "},
      {354, 1, 0x2000, 0, "-00002:  00002000  NOP      "},
  };
  uint8_t nop[kUaMaxCode] = {};
  uint32_t length = 0;
  TargetAddress a{0x1000, 0, 0};
  ASSERT_EQ(uaAssembleLine("NOP", &a, &length, nop), 0);
  for (const Case& c : cases) {
    fake.debugType = 0;
    fake.chip = c.chip;
    Reset();
    uint32_t f[kUtFrameWords] = {};
    f[kUtValid] = 1;
    f[kUtAddress] = c.address;
    f[kUtContent] = c.content;
    f[kUtBranchTo] = c.target;
    std::memcpy(&f[kUtCode], nop, length);
    char b[4 * 129];
    uint32_t n = 0;
    ASSERT_EQ(utFormatDataFrame(b, 128, &n, -2, f), 0) << c.line;
    EXPECT_EQ(n, 1u) << c.line;
    EXPECT_STREQ(b, c.line) << c.chip << " " << c.content;
  }
}

TEST_F(TraceTest, SwitchingOffIsRefusedInRunModeTwo) {
  fake.debugType = 0;
  fake.runMode = 2;
  Reset();
  EXPECT_EQ(utSetTraceControl(0), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{1});
  EXPECT_TRUE(fake.Calls("PqdiKZTrcSetControl").empty());
}

// The instructions a branch trace implies, read from memory: a 2-, a 6-
// and a 4-byte instruction in turn, each advancing the address by its own
// length; the source form without debug information gives empty lines;
// bad forms and undecodable bytes stop with 273, the address left alone.
TEST_F(TraceTest, InstructionFramesAdvanceByTheirLength) {
  fake.debugType = 0;
  fake.chip = 100;
  Reset();
  uint32_t at = 0x1000;
  std::vector<uint32_t> lengths;
  for (const char* text : {"NOP", "LDI:32 #0x12345678,R3", "LDI:20 #0x12345,R2"}) {
    uint8_t code[kUaMaxCode] = {};
    uint32_t length = 0;
    TargetAddress a{at, 0, 0};
    ASSERT_EQ(uaAssembleLine(text, &a, &length, code), 0) << text;
    fake.Poke(at, std::vector<uint8_t>(code, code + length));
    lengths.push_back(length);
    at += length;
  }
  ASSERT_EQ(lengths, (std::vector<uint32_t>{2, 6, 4}));
  TargetAddress pos{0x1000, 0, 0};
  char b[256];
  uint32_t record[kUtFrameWords] = {};
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(utFormatInstrFrame(b, sizeof b, i == 0, 1, &pos, record), 0);
    lines.push_back(b);
    EXPECT_EQ(record[kUtAddress], pos.offset - lengths[size_t(i)]);
  }
  EXPECT_EQ(pos.offset, 0x100Cu);
  EXPECT_EQ(lines[0].rfind("       :   00001000  NOP", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("LDI:32"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("       :   00001008  ", 0), 0u) << lines[2];
  pos.offset = 0x1000;
  ASSERT_EQ(utFormatInstrFrame(b, sizeof b, 1, 2, &pos, nullptr), 0);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(pos.offset, 0x1002u);
  for (int form : {0, 3}) EXPECT_EQ(utFormatInstrFrame(b, sizeof b, 1, form, &pos, nullptr), -1);
  EXPECT_EQ(pos.offset, 0x1002u);
  // Lengths the decoder gives for bytes it cannot take (0, above 6).
  const auto saved = engine_detail::g_pqdi.PqdiDecodeInsLen;
  for (int length : {0, 8}) {
    static int answer;
    answer = length;
    engine_detail::g_pqdi.PqdiDecodeInsLen = [](const uint8_t*) { return answer; };
    TargetAddress bad{0x1000, 0, 0};
    EXPECT_EQ(utFormatInstrFrame(b, sizeof b, 1, 1, &bad, nullptr), -1) << length;
    EXPECT_EQ(bad.offset, 0x1000u) << length;
  }
  engine_detail::g_pqdi.PqdiDecodeInsLen = saved;
}

}  // namespace
