// bin/emulinka.so against emupeer's QE7310 model: the trace status words by
// chip, frames and summaries with the fetches of one instruction merged, the
// search in windows of 33 frames; the parallel-port download without a port
// and over the peer's printer port;
// the reset's mode pins, the extended core's timers, the evaluation-ROM step
// and a session over the fake USB.
#include <array>

#include "link_backend_fixture.h"

namespace {

class EmulinkaTrace : public LinkBackEnd {
 protected:
  EmulinkaTrace() : LinkBackEnd("emulinka.so", "qe7310") {}
  void Restart(const std::string& state, uint32_t chipClass) {
    TearDown();
    host.ClearErrors();
    mark = 0;
    StartSession(state, chipClass);
  }
  // A six-byte LDI:32 at 0x1000, then a two-byte instruction.
  void LoadCode() {
    const uint8_t code[] = {0x9F, 0x80, 0x12, 0x34, 0x56, 0x78, 0x9F, 0x00};
    const TargetAddress at{0x1000, 0, 0};
    ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, sizeof code, code), 0);
    Mark();
  }
};

constexpr uint32_t kClass99 = 2, kClass100 = 3;

TEST_F(EmulinkaTrace, StatusWordsByChip) {
  struct Case {
    const char* what;
    std::string state;
    uint32_t chipClass;
    uint32_t present, word7, word8;
  } cases[] = {
      {"chip 100 counts its newest frame from 0", "[Trace]\nLast=5\n", kClass100, 1, 5, 0},
      {"chip 99", "[Trace]\nLast=5\n", kClass99, 1, 6, 0},
      // Without data chip 100 keeps word 7 at 0 too.
      {"chip 100 without data", "", kClass100, 0, 0, 1},
      {"chip 99 without data", "", kClass99, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart("[Monitor]\nId=" + std::string(c.chipClass == kClass100 ? "100" : "99") + "\n" + c.state, c.chipClass);
    uint32_t record[PQDI_TRACE_STATUS_WORDS] = {}, out = 0;
    record[7] = record[8] = 77;
    record[3] = 0x5A;  // the words the back-end does not own are kept
    ASSERT_EQ(FN(PqdiKZTrcReadStatus)(record, &out), 0);
    EXPECT_EQ(Sent(), Strings{"73"});
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(record[1], c.present);
    EXPECT_EQ(record[7], c.word7);
    EXPECT_EQ(record[8], c.word8);
    EXPECT_EQ(record[3], 0x5Au);
  }
}

TEST_F(EmulinkaTrace, FramesMergeTheFetchesOfOneInstruction) {
  StartSession(
      "[Monitor]\nId=100\n[Trace]\nLast=4\n"
      "F0=01 01 00 00 00 10 00 00 00 00 00 AB FF\n"   // code at 0x1000: its bytes
      "F1=02 01 00 00 00 10 02 00 00 00 00 00 00\n"   // two further fetches
      "F2=00 01 00 00 00 10 04 00 00 00 00 00 00\n"
      "F3=00 01 00 00 00 10 06 00 00 00 00 00 00\n"   // the next instruction
      "F4=FE 00 01 00 00 20 00 12 34 56 78 00 02\n",  // a data access
      kClass100);
  LoadCode();
  uint32_t records[5][PQDI_TRACE_FRAME_WORDS] = {};
  records[0][PQDI_FRAME_CALLER] = 0x99;
  uint16_t index = 0, count = 5;
  ASSERT_EQ(FN(PqdiKZTrcRead)(&index, &count, records), 0);
  EXPECT_EQ(count, 5);
  const Strings sent = Sent();
  ASSERT_EQ(sent.size(), 3u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0], "75 00 00 00 00 00 05");
  EXPECT_EQ(sent[1].substr(0, 14), "31 00 00 10 00");  // seven code bytes at 0x1000 ...
  EXPECT_EQ(sent[2].substr(0, 14), "31 00 00 10 06");  // ... and at 0x1006
  const uint32_t kinds[] = {5, 4, 4, 5, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(records[i][PQDI_FRAME_CONTENT], kinds[i]) << i;
    EXPECT_EQ(records[i][PQDI_FRAME_VALID], 1u) << i;
  }
  uint8_t code[8] = {};
  std::memcpy(code, &records[0][PQDI_FRAME_CODE], 7);
  EXPECT_EQ(code[0], 0x9F);
  EXPECT_EQ(code[5], 0x78);
  EXPECT_EQ(records[0][PQDI_FRAME_ADDRESS], 0x1000u);
  EXPECT_EQ(records[0][9], 1u);
  EXPECT_EQ(records[0][PQDI_FRAME_LOST], 0xFFFFFFFFu);
  EXPECT_EQ((records[0][10] >> 16) & 0xFF, 0xABu);
  EXPECT_EQ(records[0][PQDI_FRAME_CALLER], 0x99u);
  EXPECT_EQ(records[1][PQDI_FRAME_CODE], 0u);  // a further fetch reads no code
  EXPECT_EQ(records[4][PQDI_FRAME_ADDRESS], 0x2000u);
  EXPECT_EQ(records[4][PQDI_FRAME_DATA], 0x12345678u);
  EXPECT_EQ(records[4][9], 0xFFFFFFFEu);
  EXPECT_EQ(records[4][PQDI_FRAME_LOST], 2u);
}

// The fetches of one instruction merge whatever order the frames are read
// in (one at a time newest first, as the trace window reads them, oldest
// first, out of order or all at once): as a read of all frames from frame 0
// in order merges them.
std::string CodeFrames(const std::vector<uint32_t>& addresses) {
  std::string out;
  for (size_t n = 0; n < addresses.size(); ++n) {
    char line[96];
    std::snprintf(line, sizeof line, "F%zu=00 01 00 00 %02X %02X %02X 00 00 00 00 00 00\n", n,
                  addresses[n] >> 16 & 0xFF, addresses[n] >> 8 & 0xFF, addresses[n] & 0xFF);
    out += line;
  }
  return out;
}

TEST_F(EmulinkaTrace, MergingDoesNotDependOnTheReadOrder) {
  // 0x2000 on: halfwords that each begin a six-byte LDI:32, or one LDI:32
  // and two-byte instructions behind it.
  std::vector<uint8_t> ldi32s, ldi32AndShort = {0x9F, 0x80, 0x9F, 0x00, 0x9F, 0x00, 0x9F, 0x00, 0x9F, 0x00};
  for (int i = 0; i < 64; ++i) ldi32s.insert(ldi32s.end(), {0x9F, 0x80});
  std::vector<uint32_t> longRun = {0x1000};  // 0x2000 to 0x2050 behind it
  std::vector<uint32_t> longKinds = {5, 5};
  for (uint32_t n = 0; n <= 40; ++n) longRun.push_back(0x2000 + 2 * n);
  for (uint32_t n = 2; n <= 41; ++n) longKinds.push_back(n % 3 == 2 ? 5 : 4);
  struct Fixture {
    const char* what;
    std::string frames;
    std::vector<uint8_t> codeAt2000;
    std::vector<uint32_t> kinds;
  } fixtures[] = {
      {"an LDI:32, a two-byte instruction and a data access",
       CodeFrames({0x1000, 0x1002, 0x1004, 0x1006}) + "F4=00 00 01 00 00 20 00 12 34 56 78 00 00\n", {},
       {5, 4, 4, 5, 2}},
      // A break that meets the LDI:32 at 0x1000 with bytes still to come
      // cuts it; the fetch after the break is read.
      {"a break with bytes to come", CodeFrames({0x1000, 0x2000, 0x2002, 0x2004}), ldi32AndShort, {5, 5, 5, 5}},
      // The same break more than 32 frames before the frames read: which
      // fetches begin an instruction is known only from it.
      {"that break far back", CodeFrames(longRun), ldi32s, longKinds},
  };
  for (const Fixture& f : fixtures) {
    const uint16_t frames = uint16_t(f.kinds.size());
    std::vector<std::pair<uint16_t, uint16_t>> oldest, newest, outOfOrder;  // first frame, count
    for (uint16_t n = 0; n < frames; ++n) {
      oldest.push_back({n, 1});
      newest.push_back({uint16_t(frames - 1 - n), 1});
      outOfOrder.push_back({uint16_t(n * 11 % frames), 1});  // 11 is prime to every count here
    }
    const std::vector<std::pair<uint16_t, uint16_t>> orders[] = {{{0, frames}}, oldest, newest, outOfOrder};
    for (const auto& reads : orders) {
      SCOPED_TRACE(std::string(f.what) + ", first read " + std::to_string(reads[0].first));
      Restart("[Monitor]\nId=100\n[Trace]\nLast=" + std::to_string(frames - 1) + "\n" + f.frames, kClass100);
      LoadCode();
      if (!f.codeAt2000.empty()) {
        const TargetAddress at{0x2000, 0, 0};
        ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, uint16_t(f.codeAt2000.size()), f.codeAt2000.data()), 0);
      }
      std::vector<std::array<uint32_t, PQDI_TRACE_FRAME_WORDS>> records(frames);
      for (const auto& read : reads) {
        uint16_t index = read.first, count = read.second;
        ASSERT_EQ(FN(PqdiKZTrcRead)(&index, &count, records[read.first].data()), 0);
        ASSERT_EQ(count, read.second);
      }
      std::vector<uint32_t> kinds;
      for (const auto& r : records) kinds.push_back(r[PQDI_FRAME_CONTENT]);
      EXPECT_EQ(kinds, f.kinds);
    }
  }
  // Far into a longer trace: the 32 frames before the one read are fetched
  // again and walked from their last break (0x1000); both of its states
  // lead to the same counter before frame 39, so no code before it is read.
  // Frame 38 needs the break before (0x3000), frame 37 too.
  std::string frames = "[Monitor]\nId=100\n[Trace]\nLast=39\n";
  for (int n = 0; n < 40; ++n) {
    const int address = n < 36 ? 0x3000 : 0x1000 + 2 * (n - 36);
    char line[96];
    std::snprintf(line, sizeof line, "F%d=00 01 00 00 00 %02X %02X 00 00 00 00 00 00\n", n, address >> 8, address & 0xFF);
    frames += line;
  }
  Restart(frames, kClass100);
  LoadCode();
  uint32_t records[3][PQDI_TRACE_FRAME_WORDS] = {};
  for (uint16_t n : {39, 38, 37}) {
    uint16_t index = n, count = 1;
    ASSERT_EQ(FN(PqdiKZTrcRead)(&index, &count, records[39 - n]), 0);
  }
  EXPECT_EQ(records[0][PQDI_FRAME_CONTENT], 5u);  // 0x1006
  EXPECT_EQ(records[1][PQDI_FRAME_CONTENT], 4u);  // 0x1004
  EXPECT_EQ(records[2][PQDI_FRAME_CONTENT], 4u);  // 0x1002
  const Strings sent = Sent();
  EXPECT_EQ(sent, (Strings{"75 00 00 00 07 00 20", "31 00 00 10 00 00 00 07", "31 00 00 10 02 00 00 07",
                            "31 00 00 10 04 00 00 07", "75 00 00 00 27 00 01", "31 00 00 10 06 00 00 07",
                            "75 00 00 00 06 00 20", "31 00 00 10 00 00 00 07", "31 00 00 10 02 00 00 07",
                            "31 00 00 30 00 00 00 07", "75 00 00 00 26 00 01", "75 00 00 00 05 00 20",
                            "31 00 00 10 00 00 00 07", "31 00 00 30 00 00 00 07", "75 00 00 00 25 00 01"}));
}

TEST_F(EmulinkaTrace, SummaryEntries) {
  StartSession(
      "[Monitor]\nId=100\n[Trace]\nSummary=1\nLast=4\n"
      "F0=00 03 00 00 10 00 00 00 0F 00 00 04\n"    // a block from 0x0F00 at 0x1000
      "F1=00 03 00 00 10 02 00 00 0F 00 00 01\n"    // its next fetch
      "F2=03 11 00 00 20 00 00 00 BE EF 12 34\n"    // a halfword write
      "F3=00 03 00 00 30 00 FF FF FF FF 00 00\n"    // no block start
      "F4=00 03 00 00 10 06 00 00 10 06 00 01\n",   // a block from its own address
      kClass100);
  LoadCode();
  uint32_t records[5][PQDI_TRACE_SUMMARY_WORDS] = {};
  uint16_t count = 5;
  ASSERT_EQ(FN(PqdiKZTrcReadSummary)(0x10000, &count, records), 0);
  EXPECT_EQ(count, 5);
  const Strings sent = Sent();
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0], "75 00 00 00 00 00 05");  // the first frame as 16 bits
  // The block start goes to the debugger as the emulator gives it: the
  // trace window draws its arrow where it differs from the entry's address.
  EXPECT_EQ(records[0][PQDI_SUMMARY_CONTENT], 5u);
  EXPECT_EQ(records[0][PQDI_SUMMARY_BRANCH_TO], 0x0F00u);
  EXPECT_EQ(records[4][PQDI_SUMMARY_CONTENT], 5u);
  EXPECT_EQ(records[4][PQDI_SUMMARY_ADDRESS], 0x1006u);
  EXPECT_EQ(records[4][PQDI_SUMMARY_BRANCH_TO], 0x1006u);
  EXPECT_EQ(records[0][PQDI_SUMMARY_COUNT], 4u);
  EXPECT_EQ(records[0][PQDI_SUMMARY_CODE] & 0xFFFF, 0x809Fu);
  EXPECT_EQ(records[1][PQDI_SUMMARY_CONTENT], 4u);
  EXPECT_EQ(records[2][PQDI_SUMMARY_CONTENT], 2u);
  EXPECT_EQ(records[2][PQDI_SUMMARY_ADDRESS], 0x2000u);
  EXPECT_EQ(records[2][PQDI_SUMMARY_DATA], 0xBEEFu);
  EXPECT_EQ(records[2][PQDI_SUMMARY_ACCESS], 4u);
  EXPECT_EQ(records[2][PQDI_SUMMARY_SIZE], 1u);
  EXPECT_EQ(records[2][16] & 0xFFFF, 0x1234u);
  EXPECT_EQ(records[2][9], 3u);
  EXPECT_EQ(records[3][PQDI_SUMMARY_CONTENT], 8u);
}

TEST_F(EmulinkaTrace, SearchWalksWindowsOf33Frames) {
  std::string frames;
  for (int n = 0; n <= 40; ++n) {
    const int address = n == 35 || n == 38 ? 0x1004 : 0x2000;
    char line[96];
    std::snprintf(line, sizeof line, "F%d=00 01 00 00 00 %02X %02X 00 00 00 00 00 00\n", n, address >> 8, address & 0xFF);
    frames += line;
  }
  StartSession("[Monitor]\nId=100\n[Trace]\nLast=40\n" + frames, kClass100);
  uint32_t condition[15] = {};
  condition[0] = 0, condition[2] = 40;
  condition[3] = 0x1004, condition[6] = 0xFFFFFFFF;
  condition[8] = 0x11, condition[11] = 0x22;
  condition[13] = 0x00A50007;  // condition 7; third byte 0xA5
  uint32_t result[8] = {};
  ASSERT_EQ(FN(PqdiKZTrcSearch)(condition, result, 1), 0);
  // Frames 0-32 without a hit, then 33-40: two hits cut to the maximum.
  EXPECT_EQ(Sent(), (Strings{"76 00 00 00 00 00 00 00 20 07 00 00 10 04 FF FF FF FF 00 00 00 11 00 00 00 22 0A 05",
                             "76 00 00 00 21 00 00 00 28 07 00 00 10 04 FF FF FF FF 00 00 00 11 00 00 00 22 0A 05"}));
  EXPECT_EQ(result[1], 1u);
  EXPECT_EQ(result[2], 35u);
  EXPECT_EQ(result[0], 0u);  // frames remain after the hit
  // No hit at all: done.
  Mark();
  condition[3] = 0x3000;
  ASSERT_EQ(FN(PqdiKZTrcSearch)(condition, result, 4), 0);
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_EQ(result[1], 0u);
  EXPECT_EQ(result[0], 1u);
}

// Over the peer's printer port: each download a '0' write of the call's
// data with its first two bytes behind, framed with the sequence byte (16,
// then 0 at the frame limit of 16), then one poll 0x05; a block the
// emulator refuses comes back as the poll's error entry.
TEST_F(EmulinkaTrace, ParallelDownloadOverThePort) {
  parallelPort = true;
  StartSession("[Monitor]\nId=100\n", kClass100);
  ASSERT_EQ(FN(PqdiPrlInit)(1), 0);
  EXPECT_EQ(Sent(), Strings{"05"});
  struct Case {
    uint32_t address, sizeCode, count;
    std::vector<uint8_t> data;
    const char* frame;  // the peer's log of the frame: sequence and block
  } cases[] = {
      {0x1000, 0, 3, {0x10, 0x02, 0x03}, "PRL 16 30 00 00 10 00 00 00 03 10 02 03 10 02"},
      {0x2000, 1, 2, {1, 2, 3, 4}, "PRL 0 30 00 00 20 00 01 00 02 01 02 03 04 01 02"},
      {0x3000, 0, 1, {0x5C}, "PRL 1 30 00 00 30 00 00 00 01 5C 5C 00"},
  };
  size_t frames = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Mark();
    const TargetAddress at{c.address, 0, 0};
    ASSERT_EQ(FN(PqdiPrlWriteMem)(&at, c.sizeCode, c.count, c.data.data(), 0), 0)
        << ::testing::PrintToString(host.ErrorCodes());
    EXPECT_EQ(Sent(), Strings{"05"});
    ASSERT_EQ(peer->Log("PRL").size(), ++frames);
    EXPECT_EQ(peer->Log("PRL").back(), c.frame);
  }
  // The last block was one byte: it reached the emulator's memory.
  const TargetAddress last{0x3000, 0, 0};
  uint8_t back = 0;
  uint16_t n = 1;
  ASSERT_EQ(FN(PqdiMemRead)(&last, 0, &n, &back), 0);
  EXPECT_EQ(back, 0x5C);
  EXPECT_EQ(FN(PqdiPrlClose)(), 0);
  TearDown();
  host.ClearErrors();
  parallelPort = true;
  StartSession("[Monitor]\nId=100\n[Errors]\n30=01 16 01 00 00 10 00\n", kClass100);
  ASSERT_EQ(FN(PqdiPrlInit)(1), 0);
  const TargetAddress at{0x1000, 0, 0};
  const uint8_t one = 0x5A;
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 1, &one, 0), -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 267);
  EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
}

TEST_F(EmulinkaTrace, ParallelDownloadAndAdapter) {
  StartSession("[Monitor]\nId=100\n", kClass100);
  // No parallel port on this system: a link failure, nothing on the link.
  const uint8_t bytes[] = {1, 2, 3, 4};
  const TargetAddress at{0x1000, 0, 0};
  EXPECT_EQ(FN(PqdiPrlInit)(1), -1);
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 4, bytes, 0), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1537, 1537}));
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 0, bytes, 0), 0);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(FN(PqdiPrlGetPort)(), 1);
  // The adapter's identification from monitor memory by 0xD5.
  struct Case {
    const char* id;
    int result;
    std::vector<int> errors;
  } cases[] = {{"CENTRO      1.00 ", 0, {}}, {"CENTRO      0.00 ", -1, {1539}}, {"PARALL      1.00 ", -1, {1538}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    host.ClearErrors();
    const TargetAddress adapter{0x41000000u, 0, 0};
    ASSERT_EQ(FN(PqdiMemWriteMon)(&adapter, 0, 17, c.id, 1), 0);
    Mark();
    EXPECT_EQ(FN(PqdiPrlCheckAdapter)(), c.result);
    EXPECT_EQ(Sent(), Strings{"D5 41 00 00 00 00 00 11"});
    EXPECT_EQ(host.ErrorCodes(), c.errors);
  }
}

}  // namespace

namespace {

// The reset's follow-up on the extended core (chip 100, capability bit 7):
// the mode pin chooses how the byte at 0x7FD is set for the reset vector's
// read, with verify switched off by 0x04 meanwhile.
TEST_F(EmulinkaTrace, ResetModePins) {
  struct Case {
    const char* what;
    uint32_t pin;
    uint8_t modeByte;
    uint32_t vector;
    Strings sent;  // after the reset and the mode register's write
    bool boardPin = false;  // bit 3 at 0x7FD set by the board (not writable)
  } cases[] = {
      {"no mode pin", 0, 0x04, 0x00002000, {}},
      // The mode register's own write keeps bits 0-2 of the value at 0x7FD.
      {"pin 2 clears bit 2, then writes the byte back", 2, 0x0E, 0x00002000,
       {"31 00 00 07 FD 00 00 01", "04 00", "30 00 00 07 FD 00 00 01 02", "31 00 0F FF FC 00 00 04",
        "10 17 00 00 20 00", "30 00 00 07 FD 00 00 01 06", "04 00"}},
      {"pin 2 with bit 2 clear writes nothing", 2, 0x01, 0x00002000,
       {"31 00 00 07 FD 00 00 01", "04 00", "31 00 0F FF FC 00 00 04", "10 17 00 00 20 00", "04 00"}},
      {"pin 1 sets bit 2", 1, 0x00, 0x00002000,
       {"31 00 00 07 FD 00 00 01", "04 00", "30 00 00 07 FD 00 00 01 04", "31 00 0F FF FC 00 00 04",
        "10 17 00 00 20 00", "30 00 00 07 FD 00 00 01 00", "04 00"}},
      {"pin 255 without bit 3 is pin 1", 255, 0x03, 0x00001000,
       {"31 00 00 07 FD 00 00 01", "04 00", "30 00 00 07 FD 00 00 01 07", "31 00 0F FF FC 00 00 04",
        "10 17 00 00 10 00", "30 00 00 07 FD 00 00 01 03", "04 00"}},
      {"an erased vector leaves the program counter", 1, 0x04, 0xFFFFFFFF,
       {"31 00 00 07 FD 00 00 01", "04 00", "31 00 0F FF FC 00 00 04", "04 00"}},
      // Bit 3 comes only from the board: the mode register writes bits 0-2.
      {"pin 255 with bit 3 is pin 2", 255, 0x0C, 0x00003000,
       {"31 00 00 07 FD 00 00 01", "04 00", "30 00 00 07 FD 00 00 01 00", "31 00 0F FF FC 00 00 04",
        "10 17 00 00 30 00", "30 00 00 07 FD 00 00 01 0C", "04 00"},
       true},
      {"pin 255 with bit 3 and bit 2 clear writes nothing", 255, 0x03, 0x00003000,
       {"31 00 00 07 FD 00 00 01", "04 00", "31 00 0F FF FC 00 00 04", "10 17 00 00 30 00", "04 00"}, true},
      {"the stored value's bit 3 is not the pin", 255, 0x08, 0x00003000,
       {"31 00 00 07 FD 00 00 01", "04 00", "30 00 00 07 FD 00 00 01 04", "31 00 0F FF FC 00 00 04",
        "10 17 00 00 30 00", "30 00 00 07 FD 00 00 01 00", "04 00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart(std::string("[Monitor]\nId=100\nCaps=0x80\n") + (c.boardPin ? "ModePin=1\n" : ""), kClass100);
    const uint8_t vector[] = {uint8_t(c.vector >> 24), uint8_t(c.vector >> 16), uint8_t(c.vector >> 8), uint8_t(c.vector)};
    const TargetAddress vectorAt{0xFFFFC, 0, 0}, modeAt{0x7FD, 0, 0};
    ASSERT_EQ(FN(PqdiMemWrite)(&vectorAt, 0, 4, vector), 0);
    ASSERT_EQ(FN(PqdiMemSetModeRegister)(&modeAt, c.modeByte, 0), 0);
    ASSERT_EQ(FN(PqdiEnvSetModePin)(c.pin), 0);
    Mark();
    EXPECT_EQ(FN(PqdiExecResetMCU)(0), 0);
    const Strings sent = Sent();
    ASSERT_GE(sent.size(), 2u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[0], "03");
    // The mode register's own write comes first (verify off around it).
    size_t after = 1;
    while (after < sent.size() && sent[after].rfind("31 00 00 07 FD", 0) != 0) ++after;
    if (c.sent.empty()) {
      EXPECT_EQ(after, sent.size()) << ::testing::PrintToString(sent);
      continue;
    }
    EXPECT_EQ(Strings(sent.begin() + long(after), sent.end()), c.sent) << ::testing::PrintToString(sent);
  }
}

}  // namespace

namespace {

// Over the fake USB: the QE7310's product id, the USB limits and a session
// whose requests are those of the serial link.
TEST_F(EmulinkaTrace, SessionOverUsb) {
  Start("[Monitor]\nId=100\n[Registers]\nR3=0x33\n", kClass100, "usb");
  ASSERT_TRUE(AwaitLog("OPEN", 1));
  EXPECT_EQ(peer->Log("OPEN"), Strings{"OPEN 8193"});
  ASSERT_EQ(FN(PqdiEnvInitComNumber)(4), 0);
  uint32_t send = 0, receive = 0;
  FN(PqdiEnvReadComNumber)(&send, &receive);
  EXPECT_EQ(send, 16368u);
  EXPECT_EQ(receive, 16368u);
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  uint32_t value = 0;
  ASSERT_EQ(FN(PqdiRegRead)(3, &value), 0);
  EXPECT_EQ(value, 0x33u);
  // A write cut by the send length (1000 less the request's own bytes),
  // each piece a frame larger than the serial link's blocks.
  std::vector<uint8_t> bytes(2000, 0xA5);
  const TargetAddress at{0x10000, 0, 0};
  ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, uint16_t(bytes.size()), bytes.data()), 0);
  const Strings sent = Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], "11 03");
  EXPECT_EQ(sent[1].substr(0, 23), "30 00 01 00 00 00 03 C8");
  EXPECT_EQ(sent[3].substr(0, 23), "30 00 01 07 90 00 00 40");
}

}  // namespace

namespace {

// The extended core's timers: the access cost and the shift by the
// automatic wait; a high part with bit 15 before a shift reads as overflow.
TEST_F(EmulinkaTrace, ExtendedCoreTimerScaling) {
  StartSession("[Monitor]\nId=100\nCaps=0x80\n[Timers]\nA=0x800000000100\nB=0x180000000\n", kClass100);
  struct Case {
    uint32_t wait;
    uint32_t a[3], b[3];  // overflow, high, low
  } cases[] = {
      {1, {0, 0x8000, 0xD6}, {0, 1, 0x7FFFFFD6}},
      {2, {1, 0xFFFF, 0x1CE}, {0, 2, 0xFFFFFFCE}},
      {4, {1, 0xFFFF, 0x7A0}, {0, 0xB, 0xFFFFFFA0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    ASSERT_EQ(FN(PqdiKZEnvSetAutoWait)(c.wait), 0);
    uint32_t record[33] = {};
    ASSERT_EQ(FN(PqdiEnvReadTimer)(record), 0);
    EXPECT_EQ((std::vector<uint32_t>{record[9], record[10], record[11]}), std::vector<uint32_t>(c.a, c.a + 3));
    EXPECT_EQ((std::vector<uint32_t>{record[12], record[13], record[14]}), std::vector<uint32_t>(c.b, c.b + 3));
  }
}

}  // namespace

namespace {

// The evaluation-ROM step of the initialisation over the QE7310's memory
// commands: two halfword reads of 0x7012 (0xFF79, then 0x0086), then the
// area's size code with bit 7 as one byte to 0x7010.
TEST_F(EmulinkaTrace, EvaluationRomStepAtInitialisation) {
  StartSession("[Monitor]\nId=100\n[Errors]\n31=00 00 02 FF 79 00\n", kClass100);
  const uint8_t value[] = {0x00, 0x86};
  const TargetAddress reg{0x7012, 0, 0};
  ASSERT_EQ(FN(PqdiMemWrite)(&reg, 0, 2, value), 0);
  const uint32_t rom[7] = {0x100000, 0, 0, 0x12FFFF, 0, 0, 0};
  ASSERT_EQ(FN(PqdiKZEnvSetEvaExtRom)(1, rom), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitialize)(), 0);
  const Strings sent = Sent();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(Strings(sent.end() - 3, sent.end()),
            (Strings{"31 00 00 70 12 81 00 02", "31 00 00 70 12 81 00 02", "30 00 00 70 10 00 00 01 81"}));
}

}  // namespace
