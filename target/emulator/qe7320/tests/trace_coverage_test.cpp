// The trace and the coverage of bin/emulinkb.so against emupeer's trace
// buffer: the control requests, the block reads behind the frame cache,
// the frame records, the stream decoder and coverage computed from frames.
#include <random>

#include "link_backend_fixture.h"
#include "run/trace.h"

namespace {

// The back-end's frame records and the engine's reader are one layout.
static_assert(PQDI_TRACE_FRAME_WORDS == kUtFrameWords);
static_assert(+PQDI_FRAME_ADDRESS == +kUtAddress && +PQDI_FRAME_VALID == +kUtValid && +PQDI_FRAME_DATA == +kUtData);
static_assert(+PQDI_FRAME_DATA_SIZE == +kUtDataSize && +PQDI_FRAME_CODE == +kUtCode && +PQDI_FRAME_BRANCH_TO == +kUtBranchTo);
static_assert(+PQDI_FRAME_LOST == +kUtLost && +PQDI_FRAME_CONTENT == +kUtContent && +PQDI_FRAME_ACCESS == +kUtAccess);
static_assert(+PQDI_FRAME_MARKER == +kUtMarker && +PQDI_FRAME_TIME == +kUtTimeStamp && +PQDI_FRAME_COUNT == +kUtCount);

class Trace : public Emulinkb {
 protected:
  // The 'c' requests since the mark.
  Strings Reads() const {
    Strings out;
    for (const std::string& s : Sent())
      if (s.rfind("63 ", 0) == 0) out.push_back(s);
    return out;
  }
  std::vector<uint32_t> Frame(uint16_t n) {
    std::vector<uint32_t> r(PQDI_TRACE_FRAME_WORDS);
    uint16_t count = 1;
    EXPECT_EQ(FN(PqdiKZTrcRead)(&n, &count, r.data()), 0);
    return r;
  }
  std::vector<uint32_t> Status() {
    std::vector<uint32_t> s(PQDI_TRACE_STATUS_WORDS, 0xEEEEEEEEu);
    uint32_t out = 0;
    EXPECT_EQ(FN(PqdiKZTrcReadStatus)(s.data(), &out), 0);
    EXPECT_EQ(out, 1u);
    return s;
  }
};

TEST_F(Trace, ControlRequests) {
  struct Case {
    const char* what;
    std::function<void(kzsys::ModuleHandle&)> calls;
    Strings sent;
  } cases[] = {
      {"run mode 0 and BF mode 1 with the trace stopped",
       [](kzsys::ModuleHandle& module) {
         FN(PqdiKZEnvSetRunMode)(0);
         FN(PqdiKZTrcSetBFMode)(1);
       },
       {"60 00 01 11", "60 00 03 01"}},
      {"trace running and run mode 2",
       [](kzsys::ModuleHandle& module) {
         FN(PqdiKZTrcSetControl)(1);
         FN(PqdiKZEnvSetRunMode)(2);
       },
       {"60 00 00 10", "60 00 00 12"}},
      {"an unchanged value sends nothing; buffer-full trace 1 drops bit 4",
       [](kzsys::ModuleHandle& module) {
         FN(PqdiKZTrcSetControl)(0);
         FN(PqdiKZTrcSetBFMode)(0);
         FN(PqdiKZTrcSetBufferFullTraceMode)(1);
       },
       {"60 00 01 00"}},
      {"measurement mode: no 0x60 from the setters",
       [](kzsys::ModuleHandle& module) {
         FN(PqdiKZEvtSetMode)(2);
         FN(PqdiKZTrcSetBFMode)(1);
         FN(PqdiKZTrcSetControl)(1);
         FN(PqdiKZEnvSetRunMode)(3);
       },
       {"61 00", "60 00 02 83"}},
      {"data trace area on chip 356, mode 5",
       [](kzsys::ModuleHandle& module) {
         const TargetAddress at{0x2000, 0, 0};
         FN(PqdiKZTrcSetDataArea)(&at, 0x10, 5);
       },
       {"68 64 85 00 00 20 00 00 00 00 10"}},
      {"clear", [](kzsys::ModuleHandle& module) { FN(PqdiKZTrcClear)(); }, {"61 00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSession("[Monitor]\nFlagA=0x04\n", 3);
    c.calls(module);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
    TearDown();
  }
  // The values are kept in the measurement mode too.
  StartSession("[Monitor]\nFlagA=0x04\n", 3);
  FN(PqdiKZEvtSetMode)(2);
  FN(PqdiKZTrcSetBFMode)(1);
  FN(PqdiKZEnvSetRunMode)(3);
  uint32_t bf = 0, run = 0, mode = 0;
  FN(PqdiKZTrcReadBFMode)(&bf);
  FN(PqdiKZEnvReadRunMode)(&run);
  EXPECT_EQ(bf, 1u);
  EXPECT_EQ(run, 3u);
  TargetAddress at{};
  uint32_t value = 0;
  FN(PqdiKZTrcReadDataArea)(&at, &value, &mode);
  EXPECT_EQ(at.offset, 0xFFFFFFFFu);
  EXPECT_EQ(mode, 3u);
  uint32_t branch[PQDI_TRACE_STATUS_WORDS] = {};
  branch[7] = 3, branch[8] = 1;
  EXPECT_EQ(FN(PqdiKZTrcReadBRStatus)(branch), 0);
  EXPECT_EQ(int32_t(branch[7]), -3);
  EXPECT_EQ(int32_t(branch[8]), -1);
  EXPECT_EQ(FN(PqdiKZTrcReadMode)(&mode), -1);
  EXPECT_EQ(FN(PqdiKZEnvSetRunMode)(4), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1, 6}));
}

TEST_F(Trace, FramesComeInBlocksOfTheReceiveLength) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=1000\nWrite=300\nFill=1\n", 3);
  ASSERT_EQ(FN(PqdiEnvSetReceiveLength)(4000), 0);
  FN(PqdiKZTrcInit)();
  const std::vector<uint32_t> s = Status();
  EXPECT_EQ(s[0], 0u);
  EXPECT_EQ(s[1], 1u);
  EXPECT_EQ(s[7], 299u);
  EXPECT_EQ(s[8], 0u);
  EXPECT_EQ(s[2], 0xEEEEEEEEu);  // left as passed
  Mark();
  EXPECT_EQ(FN(PqdiKZTrcReadTraceDataBufFlag)(), 0);
  const std::vector<uint32_t> r = Frame(300 - 1);  // in block 1: frames 283-565, cut at 299
  EXPECT_EQ(Reads(), Strings{"63 00 00 00 01 1B 00 00 00 11"});
  EXPECT_TRUE(utIsBranchFrame(r.data()));  // a block of code from its address
  EXPECT_EQ(r[kUtAddress], 0x1000u + 2 * 299);
  EXPECT_EQ(r[kUtBranchTo], 0x1000u + 2 * 299);
  EXPECT_EQ(r[kUtValid], 1u);
  EXPECT_EQ(r[kUtCount], 0u);  // the last frame: no next count
  EXPECT_EQ(r[kUtTimeStamp], 2990u);
  EXPECT_EQ(FN(PqdiKZTrcReadTraceDataBufFlag)(), 1);
  Mark();
  EXPECT_EQ(Frame(290)[kUtCount], 291u);  // the next frame's count
  EXPECT_EQ(Reads(), Strings{});          // from the cache
  // Beyond the last frame: zeros, not a recorded frame.
  std::vector<uint32_t> past = Frame(300);
  EXPECT_EQ(past, std::vector<uint32_t>(PQDI_TRACE_FRAME_WORDS, 0));
}

// An emulator that reports more frames than the cache holds: the frame
// count stops at 262,144 and the wrapped ring still starts at the write
// position.
TEST_F(Trace, ACapacityBeyondTheCacheIsClamped) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=300000\nWrite=5\nWrapped=1\n", 3);
  FN(PqdiKZTrcInit)();
  const std::vector<uint32_t> s = Status();
  EXPECT_EQ(s[0], 1u);
  EXPECT_EQ(s[1], 1u);
  EXPECT_EQ(s[7], 262143u);
  EXPECT_EQ(s[8], 0u);
}

TEST_F(Trace, AWrappedRingStartsAtTheWritePosition) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=1000\nWrite=300\nWrapped=1\nFill=1\n", 3);
  ASSERT_EQ(FN(PqdiEnvSetReceiveLength)(4000), 0);
  FN(PqdiKZTrcInit)();
  const std::vector<uint32_t> s = Status();
  EXPECT_EQ(s[0], 1u);
  EXPECT_EQ(s[7], 999u);
  Mark();
  EXPECT_EQ(Frame(0)[kUtAddress], 0x1000u + 2 * 300);
  EXPECT_EQ(Reads(), Strings{"63 00 00 00 01 2C 00 00 01 1B"});
  Mark();
  const std::vector<uint32_t> r = Frame(566);
  EXPECT_EQ(r[kUtAddress], 0x1000u + 2 * 866);
  EXPECT_EQ(Reads(), (Strings{"63 00 00 00 03 62 00 00 00 86", "63 00 00 00 00 00 00 00 00 95"}));
  EXPECT_EQ(Frame(700)[kUtAddress], 0x1000u);  // physical 0: the second read
  EXPECT_EQ(Frame(701)[kUtAddress], 0x1002u);
}

TEST_F(Trace, RunModeThreeGivesTimeDifferences) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=1000\nWrite=300\nFill=1\n", 3);
  ASSERT_EQ(FN(PqdiKZEnvSetRunMode)(3), 0);
  Status();
  std::vector<uint32_t> r(3 * PQDI_TRACE_FRAME_WORDS);
  r[32] = 0xAB;
  uint16_t first = 10, count = 3;
  ASSERT_EQ(FN(PqdiKZTrcRead)(&first, &count, r.data()), 0);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r[kUtTimeStamp + i * PQDI_TRACE_FRAME_WORDS], 10u) << i;
  EXPECT_EQ(r[32], 0xABu);  // the caller's word
  // The next branch frame's count for the last record.
  EXPECT_EQ(r[kUtCount], 11u);
  std::vector<uint32_t> last = Frame(299);
  EXPECT_EQ(last[kUtTimeStamp], 0u);
}

// Each kind of frame in the words the engine's trace listing reads.
TEST_F(Trace, FrameRecordsInTheEngineWords) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=12\nWrite=10\n"
               "Frame=1C,FFFFFFFF,1000,0,0\nFrame=0C,3,1100,0,1\nFrame=0,2003,12345678,0,0\n"
               "Frame=06,2102,ABCD1234,0,0\nFrame=11,0,0,0,0\n"
               "Frame=0C,2,1200,0,0\nFrame=1F,FFFFFFFF,FFFFFFFF,0,0\nFrame=1C,FFFFFFFF,1300,0,0\n"
               "Frame=1E,FFFFFFFF,FFFFFFFF,0,0\nFrame=1D,0,4,0,0\n",
               3);
  Status();
  struct Row {
    const char* what;
    uint32_t content, address, data, size, access, count, branchTo, lost, marker;
  } rows[] = {
      {"address frame: a block, its count and target from the branch frame after it", 5, 0x1000, 0, 0, 0, 3, 0x1100, 0, 0},
      {"branch frame with flag bits: a block, no count looked up", 5, 0x1100, 0, 0, 0, 0, 0x1100, 0, 0},
      {"byte read: the bus word's byte of the address", 2, 0x2003, 0x78, 0, 0, 0, 0, 0, 0},
      {"halfword write", 2, 0x2102, 0x1234, 1, 4, 0, 0, 0, 0},
      {"count frame: neither code nor data, the next block's count", 0, 0, 0, 0, 0, 2, 0, 0, 0},
      {"a block before lost packets: its count and target unknown", 5, 0x1200, 0, 0, 0, 0, 0x1200, 0, 0},
      {"lost packets: an address-lost frame", 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 1, 0},
      {"a block before a gap", 5, 0x1300, 0, 0, 0, 0, 0x1300, 0, 0},
      {"a gap on the chip-356 emulator: the trace-off marker", 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 1},
      {"a skip count after a gap", 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  std::vector<uint32_t> r(std::size(rows) * PQDI_TRACE_FRAME_WORDS);
  uint16_t first = 0, count = uint16_t(std::size(rows));
  ASSERT_EQ(FN(PqdiKZTrcRead)(&first, &count, r.data()), 0);
  ASSERT_EQ(count, std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    const uint32_t* f = r.data() + i * PQDI_TRACE_FRAME_WORDS;
    EXPECT_EQ(f[kUtValid], 1u);
    EXPECT_EQ(f[kUtContent], row.content);
    if (row.content) {
      EXPECT_EQ(f[kUtAddress], row.address);
    }
    EXPECT_EQ(f[kUtData], row.data);
    EXPECT_EQ(f[kUtDataSize], row.size);
    EXPECT_EQ(f[kUtAccess], row.access);
    EXPECT_EQ(f[kUtCount], row.count);
    EXPECT_EQ(f[kUtBranchTo], row.branchTo);
    EXPECT_EQ(f[kUtLost], row.lost);
    EXPECT_EQ(f[kUtMarker], row.marker);
  }
}

TEST_F(Trace, SummaryAndSearch) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=8\nWrite=4\n"
               "Frame=1C,FFFFFFFF,1000,0,0\nFrame=0C,3,1100,0,1\nFrame=0,2003,12345678,0,0\nFrame=11,0,0,0,8\n",
               3);
  Status();
  std::vector<uint32_t> q(4 * PQDI_TRACE_SUMMARY_WORDS);
  uint16_t count = 4;
  ASSERT_EQ(FN(PqdiKZTrcReadSummary)(0, &count, q.data()), 0);
  EXPECT_EQ(count, 4);
  const uint32_t condition[15] = {0, 0, 3, 0x2000, 0, 0, 0xFFFFFF00u};
  uint32_t result[4] = {9, 9, 9, 9};
  ASSERT_EQ(FN(PqdiKZTrcSearch)(condition, result, 5), 0);
  EXPECT_EQ(result[1], 1u);
  EXPECT_EQ(result[2], 2u);
  EXPECT_EQ(result[0], 0u);
}

// Summary records in the engine's frame layout (the words the trace
// window, its detail dialog and the summary listing read): an address
// frame starts an instruction; a branch frame (content 5) has the branch
// instruction as its address, the target and the halfword count; a branch
// back to the halfword before it loses the instruction start; data frames
// carry data, size and direction; a count frame its count; a frame past
// the last is not valid.
TEST_F(Trace, SummaryRecordsUseTheEngineWords) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=8\nWrite=6\n"
               "Frame=1C,FFFFFFFF,1000,10,0\nFrame=0C,3,1100,20,1\nFrame=0,2003,12345678,30,0\n"
               "Frame=06,2000,1234ABCD,40,0\nFrame=0C,2,1100,50,0\nFrame=11,5,0,60,8\n",
               3);
  Status();
  const std::vector<uint8_t> code{0x9F, 0x30, 0x12, 0x34, 0x56, 0x78, 0x9A};
  const TargetAddress at{0x1004, 0, 0};
  ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, uint16_t(code.size()), code.data()), 0);
  std::vector<uint32_t> q(7 * PQDI_TRACE_SUMMARY_WORDS, 0xEEEEEEEEu);
  uint16_t count = 7;
  ASSERT_EQ(FN(PqdiKZTrcReadSummary)(0, &count, q.data()), 0);
  ASSERT_EQ(count, 7);
  struct Case {
    const char* what;
    uint32_t valid, content, address, branchTo, count, data, size, access, time, flag0, flag3;
  } cases[] = {
      {"address frame", 1, 1, 0x1000, 0x1000, 0, 0, 0, 0, 0x10, 0, 0},
      {"branch after three halfwords", 1, 5, 0x1004, 0x1100, 3, 0, 0, 0, 0x20, 1, 0},
      {"byte read", 1, 2, 0x2003, 0, 0, 0x78, 0, 0, 0x30, 0, 0},
      {"halfword write", 1, 2, 0x2000, 0, 0, 0x1234, 1, 4, 0x40, 0, 0},
      {"branch back to the halfword before it", 1, 4, 0x1102, 0x1100, 2, 0, 0, 0, 0x50, 0, 0},
      {"count frame", 1, 8, 0x1108, 0xFFFFFFFFu, 5, 0, 0, 0, 0x60, 0, 1},
      {"past the last frame", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const uint32_t* r = q.data() + i * PQDI_TRACE_SUMMARY_WORDS;
    EXPECT_EQ(r[PQDI_SUMMARY_VALID], c.valid) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_CONTENT], c.content) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_ADDRESS], c.address) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_BRANCH_TO], c.branchTo) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_COUNT], c.count) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_DATA], c.data) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_SIZE], c.size) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_ACCESS], c.access) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_TIME], c.time) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_FLAG0], c.flag0) << c.what;
    EXPECT_EQ(r[PQDI_SUMMARY_FLAG3], c.flag3) << c.what;
    // Every word the layout does not name stays 0.
    for (uint32_t w : {3u, 8u, 9u, 10u, 11u, 12u, 13u, 16u, 21u, 22u, 23u}) EXPECT_EQ(r[w], 0u) << c.what << " word " << w;
  }
  // The branch's code bytes: the instruction at its address.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(q.data() + PQDI_TRACE_SUMMARY_WORDS + PQDI_SUMMARY_CODE);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 7), code);
}

TEST_F(Trace, PackedStreams) {
  struct Case {
    const char* what;
    const char* stream;
    uint32_t chipClass;
    uint32_t present, last;
  } cases[] = {
      // Variant D (chip 356): an address packet, a count of 4, a branch of +0x10.
      {"variant D", "56 20 20 20 20 21 20 20 20 30 24 41 21 20", 3, 1, 1},
      // Variant B (chip 354): the nibble count in a nibble byte after the type.
      {"variant B", "56 20 20 20 20 21 20 20 20 30 20 24 40 21 21 20", 4, 1, 1},
      {"no synchronising packet: no frames", "30 24 41 21 20", 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartSession(std::string(c.chipClass == 3 ? "[Monitor]\nFlagA=0x04\n" : "[Monitor]\nFlagA=0x02\n") +
                     "[Trace]\nStream=" + c.stream + "\n",
                 c.chipClass);
    const std::vector<uint32_t> s = Status();
    EXPECT_EQ(s[1], c.present);
    if (c.present) {
      EXPECT_EQ(s[7], c.last);
      const std::vector<uint32_t> a = Frame(0), b = Frame(1);
      EXPECT_TRUE(utIsBranchFrame(a.data()));
      EXPECT_EQ(a[kUtAddress], 0x1000u);
      EXPECT_EQ(a[kUtCount], 4u);  // the branch frame's count: the block's instructions
      EXPECT_TRUE(utIsBranchFrame(b.data()));
      EXPECT_EQ(b[kUtAddress], 0x1016u);
    }
    TearDown();
  }
}

// ------------------------------------------------------------ coverage
class Coverage : public Trace {
 protected:
  static PqdiRange Range(uint32_t first, uint32_t last) { return PqdiRange{{first, 0, 0}, last}; }
  std::vector<uint8_t> Read(uint32_t first, uint32_t last) {
    std::vector<uint8_t> out((last - first + 2) / 2, 0xEE);
    const PqdiRange r = Range(first, last);
    EXPECT_EQ(FN(PqdiCovReadData)(&r, out.data()), 0);
    return out;
  }
};

TEST_F(Coverage, BranchFramesMarkTheirBlocks) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=10\nWrite=1\nFrame=0C,4,1000,0,0\n", 3);
  const PqdiRange areas[] = {Range(0x1000, 0x10FF), Range(0x1100, 0x11FF)};
  ASSERT_EQ(FN(PqdiCovSetArea)(2, areas), 0);
  EXPECT_EQ(Read(0x1000, 0x1007), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
  uint32_t count[2] = {};
  const PqdiRange r = Range(0x1000, 0x1007);
  ASSERT_EQ(FN(PqdiCovReadCount)(&r, count), 0);
  EXPECT_EQ(count[0], 1u);
  // Every address of the four halfwords.
  EXPECT_EQ(count[1], 8u);
  // Computed once per run: no trace request on the second read.
  Mark();
  Read(0x1000, 0x1007);
  EXPECT_EQ(Sent(), Strings{});
  const PqdiRange again[] = {Range(0x1000, 0x100F), Range(0x1000, 0x101F)};
  EXPECT_EQ(FN(PqdiCovSetArea)(2, again), -1);
}

TEST_F(Coverage, EveryFrameOfEveryCacheBlockIsWalked) {
  // Frame k a block of four instructions at 0x1000 + 8k, read in blocks of
  // 512 frames (the cache's before a trace reset), the second one short.
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=1000\nWrite=1000\nFill=2\n", 3);
  const PqdiRange area = Range(0x1000, 0x1000 + 8 * 1000 - 1);
  ASSERT_EQ(FN(PqdiCovSetArea)(1, &area), 0);
  Mark();
  EXPECT_EQ(Read(0x1000, 0x1000 + 8 * 1000 - 1), std::vector<uint8_t>(4000, 0x11));
  const Strings reads = Reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[1], "63 00 00 00 00 00 00 00 02 00");
  EXPECT_EQ(reads[2], "63 00 00 00 02 00 00 00 01 E8");
  uint32_t count[2] = {};
  ASSERT_EQ(FN(PqdiCovReadCount)(&area, count), 0);
  EXPECT_EQ(count[1], 8000u);
}

// Random frames of every kind against areas with gaps between them, an odd
// first address, areas that overlap: the reads and counts agree with a
// model of the rules (a branch block marked in every area that holds its
// address, up to the area's end; a read or count from the area holding its
// first address only).
TEST_F(Coverage, RandomBlocksAgreeWithTheMarkingRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> areas;  // sorted by first address
  } cases[] = {
      {"apart", {{0x1000, 0x10FF}, {0x1180, 0x11FF}, {0x1201, 0x12FE}}},
      {"overlapping", {{0x1000, 0x10FF}, {0x1080, 0x117F}, {0x1100, 0x12FF}}},
  };
  std::mt19937 random(5);
  std::string state = "[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=300\nWrite=300\n";
  std::vector<std::pair<uint32_t, uint32_t>> blocks;  // address, bytes
  char line[80];
  for (int k = 0; k < 300; ++k) {
    const uint32_t address = 0x0FF0 + uint32_t(random() % 0x330);
    // Mostly short blocks, some long ones, about half the addresses marked
    // in the end; A's high half is not the count.
    const uint32_t count = random() % 16 == 0 ? 0x30 + random() % 0x30 : random() % 13;
    const uint32_t a = uint32_t(random() % 0x10000) << 16 | count;
    switch (random() % 8) {
      case 0:  // a branch block; the other frames mark nothing
        std::snprintf(line, sizeof line, "Frame=0C,%X,%X,0,0\n", a, address);
        blocks.emplace_back(address, 2 * count);
        break;
      case 1:  // a data write
        std::snprintf(line, sizeof line, "Frame=0A,%X,%X,0,0\n", address, a);
        break;
      case 2:  // a skip count
        std::snprintf(line, sizeof line, "Frame=1D,%X,FFFFFFFF,0,0\n", a);
        break;
      default:  // an address frame
        std::snprintf(line, sizeof line, "Frame=1C,FFFFFFFF,%X,0,0\n", address);
        break;
    }
    state += line;
  }
  StartSession(state, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PqdiRange> ranges;
    std::vector<std::vector<bool>> marks;
    for (const auto& [first, last] : c.areas) {
      ranges.push_back(Range(first, last));
      marks.emplace_back(last - first + 1, false);
    }
    ASSERT_EQ(FN(PqdiCovSetArea)(uint32_t(ranges.size()), ranges.data()), 0);
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);  // the next read walks the trace again
    PqdiExecStatus st{};
    for (int i = 0; i < 1000 && st.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
    ASSERT_EQ(st.runState, 2u);
    for (const auto& [address, bytes] : blocks)
      for (size_t i = 0; i < c.areas.size(); ++i) {
        const auto [first, last] = c.areas[i];
        if (address < first || address > last) continue;
        for (uint32_t x = address; x < address + bytes && x <= last; ++x) marks[i][x - first] = true;
      }
    // The first area that holds an address, and whether x is marked in it.
    auto holding = [&](uint32_t x) -> int {
      for (size_t i = 0; i < c.areas.size(); ++i)
        if (x >= c.areas[i].first && x <= c.areas[i].second) return int(i);
      return -1;
    };
    auto marked = [&](int area, uint32_t x) {
      return area >= 0 && x >= c.areas[size_t(area)].first && x <= c.areas[size_t(area)].second &&
             marks[size_t(area)][x - c.areas[size_t(area)].first];
    };
    for (int r = 0; r < 60; ++r) {
      const uint32_t first = 0x0FF8 + uint32_t(random() % 0x320);
      const uint32_t length = r % 3 == 0 ? 1 + random() % 4 : 1 + random() % 0x140;
      const uint32_t last = first + length - 1;
      const int area = holding(first);
      std::vector<uint8_t> expected((length + 1) / 2);
      for (uint32_t j = 0; j < expected.size(); ++j)
        expected[j] = uint8_t((marked(area, first + 2 * j) ? 0x10 : 0) | (marked(area, first + 2 * j + 1) ? 0x01 : 0));
      EXPECT_EQ(Read(first, last), expected) << std::hex << first << "-" << last;
      const uint32_t w0 = first & ~7u, w1 = last | 7;
      const int from = holding(w0);
      uint32_t count = 0;
      for (uint32_t x = w0; x <= w1; ++x) count += marked(from, x);
      uint32_t out[2] = {};
      const PqdiRange q = Range(first, last);
      ASSERT_EQ(FN(PqdiCovReadCount)(&q, out), 0);
      EXPECT_EQ(out[1], count) << std::hex << first << "-" << last;
    }
  }
}

TEST_F(Coverage, AdjacentAreasJoin) {
  // A block across the boundary of the two areas is marked whole once they are one.
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=10\nWrite=1\nFrame=0C,4,10FC,0,0\n", 3);
  const PqdiRange areas[] = {Range(0x1000, 0x10FF), Range(0x1100, 0x11FF)};
  ASSERT_EQ(FN(PqdiCovSetArea)(2, areas), 0);
  EXPECT_EQ(Read(0x10FC, 0x1103), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
}

TEST_F(Coverage, AnAddressFrameRunsToTheProgramCounter) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=10\nWrite=1\nFrame=1C,FFFFFFFF,2000,0,0\n"
               "[Registers]\nR23=0x2006\n",
               3);
  const PqdiRange area = Range(0x2000, 0x200F);
  ASSERT_EQ(FN(PqdiCovSetArea)(1, &area), 0);
  EXPECT_EQ(Read(0x2000, 0x2007), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x10}));
}

TEST_F(Coverage, APackedStreamIsDecodedForTheWalk) {
  // An address packet at 0x1000, four instructions, a branch of +0x10: the
  // block at 0x1016 is marked, the address frame leaves no run to the PC.
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nStream=56 20 20 20 20 21 20 20 20 30 24 41 21 20\n"
               "[Registers]\nR23=0x1040\n",
               3);
  const PqdiRange area = Range(0x1000, 0x10FF);
  ASSERT_EQ(FN(PqdiCovSetArea)(1, &area), 0);
  EXPECT_EQ(Read(0x1010, 0x101F), (std::vector<uint8_t>{0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0}));
  EXPECT_EQ(Read(0x1000, 0x100F), (std::vector<uint8_t>(8, 0)));
}

TEST_F(Coverage, AnEmptyTraceReadsZerosAndRunningRefuses) {
  StartSession("[Monitor]\nFlagA=0x04\n[Trace]\nCapacity=10\nWrite=0\n[Run]\nPolls=100\n", 3);
  const PqdiRange area = Range(0x1000, 0x100F);
  ASSERT_EQ(FN(PqdiCovSetArea)(1, &area), 0);
  EXPECT_EQ(Read(0x1000, 0x1007), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Read(0x1000, 0x1004), (std::vector<uint8_t>{0, 0, 0}));  // an odd range's last byte too
  ASSERT_EQ(FN(PqdiCovEnable)(), 0);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  EXPECT_EQ(FN(PqdiCovDisable)(), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1028});
  uint32_t on = 9;
  FN(PqdiCovReadStatus)(&on);
  EXPECT_EQ(on, 0u);
  EXPECT_EQ(FN(PqdiCovEnable)(), -1);
  EXPECT_EQ(FN(PqdiEnvReadCovMemMode)(), 1);
}

}  // namespace
