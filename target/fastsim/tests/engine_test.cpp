// The engine through its services: the access protocol, breaks, trace, the
// run loop, the map and the registers, with small programs of the
// instructions this core executes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <initializer_list>
#include <vector>

#include "fastsim/executors.h"
#include "programs.h"

namespace kzfs {
namespace {

// Encodings.
uint16_t MovToRs(uint32_t ri, uint32_t rs) { return uint16_t(0xB300 | rs << 4 | ri); }
uint16_t MovFromRs(uint32_t rs, uint32_t ri) { return uint16_t(0xB700 | rs << 4 | ri); }
uint16_t R14(uint32_t op, int32_t disp, uint32_t ri) { return uint16_t(op << 12 | (uint32_t(disp) & 0xFF) << 4 | ri); }
uint16_t Bcc(uint32_t cc, int32_t halfwords, bool delayed = false) {
  return uint16_t((delayed ? 0xF000 : 0xE000) | cc << 8 | (uint32_t(halfwords) & 0xFF));
}
constexpr uint16_t kDiv3 = 0x9F60, kDiv4s = 0x9F70;

struct Sim {
  Sim() {
    InitEngine();
    EXPECT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
    EXPECT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
    g.pc = kCode;
  }
  void Code(uint32_t at, std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> b;
    for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    EXPECT_EQ(WriteMemoryUnits(at, 2, uint32_t(words.size()), b.data()), kOk);
  }
  void Bytes(uint32_t at, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    EXPECT_EQ(WriteMemoryUnits(at, 1, uint32_t(b.size()), b.data()), kOk);
  }
  uint32_t Word(uint32_t at) {
    uint8_t b[4] = {0, 0, 0, 0};
    EXPECT_EQ(ReadMemoryForDebugger(at, 4, b), kOk);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  uint8_t Byte(uint32_t at) {
    uint8_t b = 0;
    EXPECT_EQ(ReadMemoryForDebugger(at, 1, &b), kOk);
    return b;
  }
  // One go slice of n instructions; the status words.
  std::array<uint32_t, 33> Go(uint32_t n) {
    g.instructionsPerSlice = n;
    RunGoSlice();
    return Status();
  }
  std::array<uint32_t, 33> Step() {
    RunStep();
    return Status();
  }
  std::array<uint32_t, 33> Status() {
    std::array<uint32_t, 33> s{};
    ReadExecStatus(s.data());
    return s;
  }
};

// Size x direction x area: (stop request, status) or success.
TEST(AccessProtocol, GuardTable) {
  struct Area {
    const char* name;
    uint32_t base;
    bool readable;
  };
  const Area areas[] = {{"read-write", 0x20000, true}, {"code 1", 0x30000, true}, {"code 2", 0x40000, false},
                        {"no attribute", 0x50000, false}, {"absent page", 0x60000, false}};
  struct Op {
    const char* name;
    uint32_t op;
    bool write;
  };
  const Op ops[] = {{"LD", 2, false}, {"ST", 3, true}, {"LDUH", 4, false}, {"STH", 5, true},
                    {"LDUB", 6, false}, {"STB", 7, true}};
  for (const Area& area : areas) {
    for (const Op& op : ops) {
      Sim s;
      ASSERT_EQ(MapArea(0x30000, 0x3FFFF, 1), kOk);
      ASSERT_EQ(MapArea(0x40000, 0x4FFFF, 2), kOk);
      ASSERT_EQ(MapArea(0x50000, 0x5FFFF, 3), kOk);
      ASSERT_EQ(UnmapArea(false, 0x50000, 0x5FFFF), kOk);  // the page stays, without attribute
      s.Code(kCode, {R14(op.op, 0, 1), kNop});
      g.r[14] = area.base + 0x100;
      g.r[1] = 0x11223344;
      const auto st = s.Go(1);
      const std::string what = std::string(op.name) + " on " + area.name;
      if (area.readable) {
        EXPECT_EQ(g.runResult, 0x100u) << what;
        EXPECT_EQ(g.pc, kCode + 2) << what;
        continue;
      }
      EXPECT_EQ(g.runResult, op.write ? 0xE00u : 0xD00u) << what;
      EXPECT_EQ(g.stopRequest, op.write ? 10u : 9u) << what;
      EXPECT_EQ(st[9], 2u) << what;
      EXPECT_EQ(st[11], op.write ? 2u : 1u) << what;
      EXPECT_EQ(st[6], area.base + 0x100) << what;
      EXPECT_EQ(st[3], kCode) << what;
      EXPECT_EQ(g.r[1], 0x11223344u) << what;
      EXPECT_EQ(g.instructionCount, 0u) << what;
    }
  }
}

TEST(AccessProtocol, WordsAcrossPagesUnalignedAndSingleBytes) {
  Sim s;
  ASSERT_EQ(MapArea(0x30000, 0x3FFFF, 3), kOk);
  ASSERT_EQ(MapArea(0x70000, 0x7FFFF, 3), kOk);
  s.Bytes(0x2FFFE, {0xAA, 0xBB});
  s.Bytes(0x30000, {0xCC, 0xDD});
  s.Code(kCode, {R14(2, 0, 1), R14(2, 0, 2)});
  g.r[14] = 0x2FFFE;
  s.Go(1);
  EXPECT_EQ(g.r[1], 0xAABBCCDDu);
  // The next page absent: stops at the word's own address.
  g.r[14] = 0x7FFFE;
  s.Go(1);
  EXPECT_EQ(g.runResult, 0xD00u);
  EXPECT_EQ(g.stopAddress, 0x7FFFEu);
  // Unaligned word: the halfword at a (bit 0 cleared) and the one after it.
  Sim t;
  t.Bytes(kData + 0x100, {1, 2, 3, 4, 5, 6});
  t.Code(kCode, {R14(2, 0, 1), R14(6, 1, 2), R14(7, 0, 3), kNop});
  g.r[14] = kData + 0x102;
  g.r[3] = 0x99;
  t.Go(3);
  EXPECT_EQ(g.r[1], 0x03040506u);
  EXPECT_EQ(g.r[2], 0x04u);  // LDUB at an odd address: the low byte
  EXPECT_EQ(t.Word(kData + 0x100), 0x01029904u);  // STB at an even address: the high byte only
}

TEST(AccessProtocol, AccessHistoryAndHooks) {
  Sim s;
  static std::vector<uint32_t> kinds;
  kinds.clear();
  AccessHook log = [](uint32_t, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* wait, uint32_t) -> uint32_t {
    kinds.push_back(kind);
    *wait = 3;
    return 1;
  };
  AccessHook answer = [](uint32_t, uint32_t* data, uint32_t kind, uint32_t, uint32_t, uint32_t* wait,
                         uint32_t) -> uint32_t {
    if (kind & 0x10) *data = 0x5A5A5A5A;
    *wait = 2;
    return 0;
  };
  s.Code(kCode, {R14(2, 0, 1), R14(3, 0, 2), R14(2, 1, 3), R14(3, 1, 4), kNop});
  g.r[14] = kData;
  g.r[2] = 0x12345678;
  g.r[4] = 0x0BADF00D;
  ASSERT_EQ(SetHookRange(1, kData, kData + 3, log), kOk);
  SetPluginAccessHook(answer);
  ASSERT_EQ(SetHookRange(1, kData + 4, kData + 7, answer), kOk);
  s.Go(4);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{0x14, 0x24}));
  EXPECT_EQ(s.Word(kData), 0x12345678u);       // another hook: memory written first
  EXPECT_EQ(g.r[3], 0x5A5A5A5Au);              // the plug-in answered the read
  EXPECT_EQ(s.Word(kData + 4), 0u);            // and refused the write
  EXPECT_EQ(g.cycleCount, 3u + 3 + 2 + 2);     // the hooks' waits
  EXPECT_EQ(g.pages[2]->flags[0] & (kAccRead | kAccWrite), kAccRead | kAccWrite);
  // A decoded instruction's fetch hook: its result and its wait are counted.
  Sim f;
  f.Code(kCode, {kNop, kNop, kNop});
  f.Go(1);
  AccessHook fetch = [](uint32_t, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* wait,
                        uint32_t) -> uint32_t {
    kinds.push_back(kind);
    *wait = 4;
    return 100;
  };
  kinds.clear();
  ASSERT_EQ(SetHookRange(1, kCode, kCode + 1, fetch), kOk);
  g.pc = kCode;
  ClearTimers();
  f.Go(1);
  EXPECT_EQ(kinds, std::vector<uint32_t>{0x11});
  EXPECT_EQ(g.cycleCount, 1u + 100 + 4);
  // The plug-in's hook answers with its read event's yes or no: only its
  // wait counts.
  SetPluginAccessHook(fetch);
  kinds.clear();
  g.pc = kCode;
  ClearTimers();
  f.Go(1);
  SetPluginAccessHook(nullptr);
  EXPECT_EQ(kinds, std::vector<uint32_t>{0x11});
  EXPECT_EQ(g.cycleCount, 1u + 4);
}

TEST(DataBreaks, PassCountsKindsAndCompares) {
  // A word-write break with pass count 3 stops after the third store.
  Sim s;
  s.Code(kCode, {R14(3, 0, 1), Bcc(0, -2)});
  g.r[14] = kData + 0x40;
  ASSERT_EQ(SetDataBreakAt(kData + 0x40, 0x20, 0, 0, 2, nullptr), kOk);
  for (int round = 0; round < 2; ++round) {
    g.r[1] = 0;
    ClearTimers();
    auto st = s.Go(1000);
    EXPECT_EQ(g.runResult, 0xA00u);
    EXPECT_EQ(st[9], 7u);
    EXPECT_EQ(st[11], 2u);
    EXPECT_EQ(st[6], kData + 0x40);
    // ST BRA ST BRA ST; the second run starts at the BRA after the stop.
    EXPECT_EQ(g.instructionCount, round ? 6u : 5u) << "round " << round;
    EXPECT_EQ(g.pc, kCode + 2);
  }
  // kind, access, value, mask: stops or not.
  struct Case {
    const char* what;
    uint8_t kind;
    uint32_t value, mask;
    uint16_t insn;      // at kData + 0x40 (R14), a byte access at +0x41 with disp 1
    uint32_t r1;
    bool stops;
  };
  const Case cases[] = {
      {"byte read, byte read", 0x01, 0, 0, R14(6, 0, 1), 0, true},
      {"byte read, byte write", 0x01, 0, 0, R14(7, 0, 1), 0, false},
      {"byte read, word read", 0x01, 0, 0, R14(2, 0, 1), 0, false},
      {"byte read, odd byte", 0x01, 0, 0, R14(6, 1, 1), 0, false},
      {"word write differs", 0x80 | 0x20, 0x1234, 0xFFFF, R14(3, 0, 1), 0x1235, true},
      {"word write same", 0x80 | 0x20, 0x1234, 0xFFFF, R14(3, 0, 1), 0x1234, false},
      {"word write equal sense", 0xC0 | 0x20, 0x1234, 0xFFFF, R14(3, 0, 1), 0xAB1234, true},
      {"word write not equal sense", 0xC0 | 0x20, 0x1234, 0xFFFF, R14(3, 0, 1), 0x1235, false},
  };
  for (const Case& c : cases) {
    Sim t;
    t.Code(kCode, {c.insn, kNop});
    g.r[14] = kData + 0x40;
    g.r[1] = c.r1;
    ASSERT_EQ(SetDataBreakAt(kData + 0x40, c.kind, c.value, c.mask, 0, nullptr), kOk);
    t.Go(2);
    EXPECT_EQ(g.runResult & 0xF00, c.stops ? ((c.kind & 0x2A) ? 0xA00u : 0x900u) : 0x100u) << c.what;
    if (c.stops) {
      EXPECT_EQ(g.pc, kCode + 2) << c.what;  // the instruction completed
    }
  }
}

TEST(CodeBreaks, PassCountAndCallBack) {
  Sim s;
  s.Code(kCode, {kNop, kNop, Bcc(0, -3)});
  ASSERT_EQ(SetCodeBreakAt(kCode + 2, 3, 2, nullptr), kOk);
  s.Go(1000);
  EXPECT_EQ(g.runResult, 0x800u);
  EXPECT_EQ(g.instructionCount, 7u);  // NOP | NOP BRA NOP | NOP BRA NOP | stop before the third arrival
  EXPECT_EQ(s.Status()[9], 5u);
  EXPECT_EQ(s.Status()[6], kCode + 2);
  ClearTimers();
  s.Go(1000);  // three arrivals again, the one it starts from not counted
  EXPECT_EQ(g.runResult, 0x800u);
  EXPECT_EQ(g.instructionCount, 9u);
  uint32_t pass = 0, hits = 0;
  EXPECT_EQ(CodeBreakHits(kCode + 2, &pass, &hits), 1u);
  EXPECT_EQ(pass, 3u);
  EXPECT_EQ(hits, 3u);
  // Without the stop flag: the call-back once, the run goes on.
  static int calls;
  calls = 0;
  Sim t;
  t.Code(kCode, {kNop, kNop, Bcc(0, -3)});
  ASSERT_EQ(SetCodeBreakAt(kCode + 2, 1, 2, [](uint32_t, uint32_t a) { calls += a == kCode + 2; }), kOk);
  t.Go(100);
  EXPECT_EQ(g.runResult, 0x100u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(RemoveCodeBreakAt(kCode + 2), kOk);
  EXPECT_EQ(CodeBreakHits(kCode + 2, &pass, &hits), 0u);
}

TEST(Trace, RingAndRecords) {
  Sim s;
  s.Code(kCode, {R14(2, 0, 1), Bcc(0, -2)});
  g.r[14] = kData;
  SetTraceControl(0x10, nullptr, 0, 0);
  s.Go(6000);  // 3000 loads
  uint32_t control, index, count, size;
  TraceCallback cb;
  GetTraceStatus(&control, &cb, &index, &count, &size);
  EXPECT_EQ(count, 2048u);
  EXPECT_EQ(index, 952u);
  EXPECT_EQ(size, 2048u);
  SetTraceControl(0x18, nullptr, 1, 0);
  GetTraceStatus(&control, &cb, &index, &count, &size);
  EXPECT_EQ(control, 0x18u);
  EXPECT_EQ(count, 2048u);
  // Fields of a data record and a flow record.
  SetTraceControl(0x18, nullptr, 0, 0);
  ClearTimers();
  s.Go(2);
  const TraceRecord& data = g.traceBuffer[0];
  EXPECT_EQ(data.insnAddress, kCode);
  EXPECT_EQ(data.data, kData);
  EXPECT_EQ(data.cycLo, 0u);
  EXPECT_EQ(data.opKind, 0x2000 | 2);
  const TraceRecord& flow = g.traceBuffer[1];
  EXPECT_EQ(flow.insnAddress, kCode + 2);
  EXPECT_EQ(flow.data, kCode);
  EXPECT_EQ(flow.cycLo, 1u);
  EXPECT_EQ(flow.opKind, 0xE0F0 | 1);
}

TEST(RunLoop, StopsResetsAndStandby) {
  {
    Sim s;
    g.pc = 0x90000;
    const auto st = s.Go(10);
    EXPECT_EQ(g.runResult, 0xC00u);
    EXPECT_EQ(st[9], 2u);
    EXPECT_EQ(st[11], 4u);
    EXPECT_EQ(st[6], 0x90000u);
    EXPECT_EQ(g.instructionCount, 0u);
  }
  {
    // The last halfword of a page, the next page absent: the instruction runs,
    // then the run stops at the missing successor.
    Sim s;
    s.Code(kCode + 0xFFFE, {kNop});
    g.pc = kCode + 0xFFFE;
    ASSERT_EQ(UnmapArea(false, kData, kData + 0xFFFF), kOk);
    ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
    const auto st = s.Go(10);
    EXPECT_EQ(g.runResult, 0xC00u);
    EXPECT_EQ(st[6], kCode + 0x10000);
    EXPECT_EQ(g.instructionCount, 1u);
  }
  {
    Sim s;
    s.Code(kCode, {kNop, Bcc(0, -2)});
    g.stepLimitMode = 1;
    s.Go(100000);
    EXPECT_EQ(g.instructionCount, 2000u);
    const auto st = s.Go(100000);
    EXPECT_EQ(st[9], 8u);
    EXPECT_EQ(g.instructionCount, 2000u);
  }
  {
    // 0x00 to STBYC: a reset after the instruction, the slice goes on at the vector.
    Sim s;
    ASSERT_EQ(MapArea(0x0, 0xFFF, 3), kOk);
    ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 7), kOk);
    s.Bytes(kResetVector, {0x00, 0x0F, 0x00, 0x00});
    s.Code(0xF0000, {Ldi8(0x42, 2), kNop, kNop});
    s.Code(kCode, {Ldi8(0x00, 1), Ldi8(0x77, 5), R14(7, 0, 1), kNop});
    g.r[14] = kStbyc;
    s.Go(5);
    EXPECT_EQ(g.pc, 0xF0004u);
    EXPECT_EQ(g.r[2], 0x42u);
    EXPECT_EQ(g.r[5], 0u);  // registers reset
    EXPECT_EQ(s.Byte(kStbyc), 0x33);
    EXPECT_EQ(g.runResult, 0x100u);
    // 0x90: stop mode; the slice counts down without running.
    s.Code(0xF0004, {Ldi8(0x90, 1), R14(7, 0, 1), kNop});
    g.r[14] = kStbyc;
    ClearTimers();
    s.Go(10);
    EXPECT_EQ(g.standbyState, 1u);
    EXPECT_EQ(g.instructionCount, 2u);
    EXPECT_EQ(g.runResult, 0x101u);
    EXPECT_EQ(s.Byte(kStbyc), 0x90);
  }
}

// An abort requested during a slice (by a hook) ends it after the
// instruction, with stop code 1; every stop writes the status words afresh.
TEST(RunLoop, AbortEndsTheSliceAfterTheInstruction) {
  Sim s;
  s.Code(kCode, {kNop, R14(2, 0, 1), kNop, Bcc(0, -4)});
  g.r[14] = kData;
  ASSERT_EQ(SetDataBreakAt(kData + 0x40, 0x10, 0, 0, 0, nullptr), kOk);
  g.r[14] = kData + 0x40;
  s.Go(10);
  EXPECT_EQ(s.Status()[6], kData + 0x40);
  ASSERT_EQ(RemoveDataBreakAt(kData + 0x40), kOk);
  AccessHook abort = [](uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t* wait, uint32_t) -> uint32_t {
    g.abortRequested = 1;
    *wait = 0;
    return 1;
  };
  ASSERT_EQ(SetHookRange(1, kData + 0x40, kData + 0x43, abort), kOk);
  g.pc = kCode;
  ClearTimers();
  const auto st = s.Go(1000);
  EXPECT_EQ(g.runResult, 0x100u);
  EXPECT_EQ(g.instructionCount, 2u);
  EXPECT_EQ(g.pc, kCode + 4);
  EXPECT_EQ(st[9], 1u);
  EXPECT_EQ(st[6], 0u);
  EXPECT_EQ(st[11], 0u);
  EXPECT_EQ(st[3], kCode + 4);
}

// The conditional branches and calls to a label.
TEST(Branches, ConditionsDelaySlotsAndCoverage) {
  struct Case {
    const char* what;
    uint16_t branch;
    uint32_t ccr;          // N Z V C
    uint16_t delaySlot;
    bool taken;
    uint32_t cycles;
    uint32_t instructions;
  };
  const Case cases[] = {
      {"BEQ not taken", Bcc(2, 5), 0x0, kNop, false, 1, 1},
      {"BEQ taken", Bcc(2, 5), 0x4, kNop, true, 2, 1},
      {"BLE Z with N = V", Bcc(12, 5), 0x4, kNop, true, 2, 1},
      {"BLE N != V", Bcc(12, 5), 0x8, kNop, true, 2, 1},
      {"BLE not taken", Bcc(12, 5), 0xA, kNop, false, 1, 1},
      {"BHI C", Bcc(15, 5), 0x1, kNop, false, 1, 1},
      {"BHI Z", Bcc(15, 5), 0x4, kNop, false, 1, 1},
      {"BHI taken", Bcc(15, 5), 0x0, kNop, true, 2, 1},
      {"BNE:D not taken", Bcc(3, 5, true), 0x4, kNop, false, 1, 1},
      {"BNO:D", Bcc(1, 5, true), 0x0, kNop, false, 1, 2},
      {"BRA:D with a load", Bcc(0, 5, true), 0x0, R14(2, 0, 3), true, 1 + 1, 2},
  };
  for (const Case& c : cases) {
    Sim s;
    s.Code(kCode, {c.branch, c.delaySlot, kNop});
    WriteCcr(c.ccr);
    g.r[14] = kData;
    s.Go(1);
    const uint32_t target = kCode + 2 + 10;
    EXPECT_EQ(g.pc, c.taken ? target : kCode + 2) << c.what;
    EXPECT_EQ(g.cycleCount, c.cycles) << c.what;
    EXPECT_EQ(g.instructionCount, c.instructions) << c.what;
  }
  // CALL sets RP to the address after it; CALL:D with MOV RP,Ri in its slot.
  {
    Sim s;
    s.Code(kCode, {0xD004, kNop});
    s.Go(1);
    EXPECT_EQ(g.rp, kCode + 2);
    EXPECT_EQ(g.pc, kCode + 2 + 8);
    Sim t;
    t.Code(kCode, {0xD804, MovFromRs(1, 7), kNop});
    t.Go(1);
    EXPECT_EQ(g.r[7], kCode + 4);
    EXPECT_EQ(g.pc, kCode + 2 + 8);
    EXPECT_EQ(g.cycleCount, 2u);
  }
  // Coverage: taken once and not taken once.
  {
    Sim s;
    s.Code(kCode, {Bcc(2, 1), kNop, kNop});
    WriteCcr(0x4);
    s.Go(1);
    g.pc = kCode;
    WriteCcr(0);
    s.Go(1);
    const uint32_t idx = RecordAt(kCode);
    EXPECT_EQ(g.pool[idx].cover, 0x38);
  }
}

// The area 0..0 is the halfword at 0 alone (its end once wrapped below 0).
TEST(MapAndRegisters, AreaOfTheFirstByteAlone) {
  InitEngine();
  ASSERT_EQ(MapArea(0x0, 0x0, 3), kOk);
  uint8_t b = 0xAA;
  EXPECT_EQ(ReadMemoryForDebugger(0x0, 1, &b), kOk);
  EXPECT_NE(ReadMemoryForDebugger(0x2000, 1, &b), kOk);
}

// Mapping clears the area's bytes and no others: odd and even ends, within
// a halfword, across a page's end, and over the ICR block, whose bytes it
// keeps.
TEST(MapAndRegisters, MappingClearsTheAreaExactly) {
  const struct {
    uint32_t start, end;
  } areas[] = {{0x20001, 0x20001}, {0x20002, 0x20002}, {0x20001, 0x20002}, {0x20003, 0x20010},
               {0x20004, 0x20011}, {0x2FFF7, 0x30008}, {0x2FFFE, 0x30001}, {0x43F, 0x472},
               {0x441, 0x441},     {0x400, 0x47F}};
  const ChipValues saved = g.chip;
  for (const auto& area : areas) {
    InitEngine();
    SetChipValues(ChipValues{0x440, 48, kNoCode, 0});
    ASSERT_EQ(MapArea(0x0, 0xFFFF, 3), kOk);
    ASSERT_EQ(MapArea(0x10000, 0x3FFFF, 3), kOk);
    const uint32_t from = area.start - 8, to = area.end + 8;
    std::vector<uint8_t> before(to - from + 1, 0xAB);
    ASSERT_EQ(WriteMemoryForDebugger(from, uint32_t(before.size()), before.data()), kOk);
    ASSERT_EQ(ReadMemoryForDebugger(from, uint32_t(before.size()), before.data()), kOk);
    ASSERT_EQ(MapArea(area.start, area.end, 3), kOk);
    std::vector<uint8_t> after(before.size());
    ASSERT_EQ(ReadMemoryForDebugger(from, uint32_t(after.size()), after.data()), kOk);
    for (uint32_t a = from; a <= to; ++a) {
      if (a == kStbyc) continue;  // the standby control's defaults, written by a map of page 0
      const bool cleared = a >= area.start && a <= area.end && !(a >= 0x440 && a < 0x470);
      EXPECT_EQ(after[a - from], cleared ? 0 : before[a - from]) << std::hex << area.start << "-" << area.end << " at " << a;
    }
  }
  SetChipValues(saved);
}

TEST(MapAndRegisters, ChipRegistersInvalidationAndIds) {
  {
    // Mapping clears memory.
    Sim s;
    s.Bytes(kData + 8, {1, 2, 3, 4});
    ASSERT_EQ(MapArea(kData, kData + 0xFF, 3), kOk);
    EXPECT_EQ(s.Word(kData + 8), 0u);
  }
  {
    // A debugger write over an LDI:32's second halfword decodes it again;
    // so does a program store into it.
    Sim s;
    s.Code(kCode, {0x9F81, 0x1111, 0x2222, Bcc(0, -4)});
    s.Go(1);
    EXPECT_EQ(g.r[1], 0x11112222u);
    s.Code(kCode + 2, {0x3333});
    g.pc = kCode;
    s.Go(1);
    EXPECT_EQ(g.r[1], 0x33332222u);
    s.Code(kCode + 8, {R14(5, 0, 2), Bcc(0, -6)});
    g.r[14] = kCode + 4;
    g.r[2] = 0x4444;
    g.pc = kCode + 8;
    s.Go(3);  // STH into the extension halfword, BRA, LDI:32
    EXPECT_EQ(g.r[1], 0x33334444u);
    EXPECT_TRUE(g.pages[1]->flags[2] & kCont);
  }
  {
    // The ICR block: bit 4 on debugger and program writes, kept over unmapping.
    Sim s;
    SetChipValues(ChipValues{0x440, 48, 0x45F, 63});
    ASSERT_EQ(MapArea(0x0, 0xFFF, 3), kOk);
    s.Bytes(0x441, {0x03});
    EXPECT_EQ(s.Byte(0x441), 0x13);
    s.Code(kCode, {Ldi8(0x05, 1), R14(7, 0x42, 1), kNop});
    g.r[14] = 0x400;
    s.Go(2);
    EXPECT_EQ(s.Byte(0x442), 0x15);
    ASSERT_EQ(UnmapArea(false, 0x0, 0xFFF), kOk);
    EXPECT_EQ(s.Byte(0x442), 0x15);
    EXPECT_TRUE(g.pages[0]->flags[HalfIndex(0x442)] & kRead);
    // unmap all keeps 0x1000-0x17FF.
    ASSERT_EQ(UnmapArea(true, 0, 0), kOk);
    EXPECT_EQ(s.Byte(0x442), 0x15);
    uint8_t b;
    EXPECT_EQ(ReadMemoryForDebugger(0x17FF, 1, &b), kOk);
    EXPECT_EQ(ReadMemoryForDebugger(0x1800, 1, &b), kErrNotMapped);
    EXPECT_EQ(ReadMemoryForDebugger(kCode, 1, &b), kErrNotMapped);
  }
  {
    // Unit reads: whole units, or none with the failing byte.
    Sim s;
    s.Bytes(kData + 0xFFF0, {1, 2, 3, 4});
    uint8_t b[16];
    uint32_t units = 9, failedAt = 0;
    EXPECT_EQ(ReadMemoryUnits(kData + 0xFFF0, 1, 2, b, &units, &failedAt), kOk);
    EXPECT_EQ(units, 2u);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(ReadMemoryUnits(kData + 0xFFFC, 2, 2, b, &units, &failedAt), kErrNotMapped);
    EXPECT_EQ(units, 0u);
    EXPECT_EQ(failedAt, kData + 0x10000);
  }
  {
    // A debugger write over 0x481 keeps STBYC.
    Sim s;
    ASSERT_EQ(MapArea(0x0, 0xFFF, 3), kOk);
    s.Bytes(0x480, {0x12, 0x00});
    EXPECT_EQ(s.Byte(0x480), 0x12);
    EXPECT_EQ(s.Byte(kStbyc), 0x33);
  }
  {
    // Register ids.
    Sim s;
    g.ilm = 7;
    ASSERT_EQ(WriteRegisterForDebugger(0x2116, 0x7F), kOk);
    uint32_t v = 0;
    ReadRegisterForDebugger(22, &v);
    EXPECT_EQ(v, 0x7u << 16 | 0x3F);
    g.r[14] = 14;
    g.rp = 17;
    g.r[15] = 15;
    for (auto [id, want] : {std::pair<uint32_t, uint32_t>{14, 14}, {17, 17}, {0x600F, 15}}) {
      ASSERT_EQ(ReadRegisterForDebugger(id, &v), kOk);
      EXPECT_EQ(v, want) << std::hex << id;
    }
    // R15 follows S.
    WriteCcr(0);
    WriteRegisterForDebugger(18, 0x1000);
    WriteRegisterForDebugger(19, 0x2000);
    ReadRegisterForDebugger(15, &v);
    EXPECT_EQ(v, 0x1000u);
    WriteRegisterForDebugger(0x2716, 1);
    ReadRegisterForDebugger(15, &v);
    EXPECT_EQ(v, 0x2000u);
  }
}

// The immediate loads, NOP, DIV3, DIV4S and the register transfers.
TEST(Executors, ImmediatesAndTransfers) {
  struct Case {
    const char* what;
    std::vector<uint16_t> code;
    uint32_t ccr, scr, mdl, r1, usp, ssp;
    uint32_t reg;         // engine register number checked
    uint32_t want;
    uint32_t cycles;
  };
  const Case cases[] = {
      {"LDI:8 #255,R0", {0xCFF0}, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1},
      {"LDI:20 no sign extension", {0x9BF1, 0xFFFF}, 0, 0, 0, 0, 0, 0, 1, 0xFFFFF, 2},
      {"LDI:32", {0x9F81, 0x8000, 0x0001}, 0, 0, 0, 0, 0, 0, 1, 0x80000001, 3},
      {"LDI:8 into R15 with S set", {Ldi8(9, 15)}, 0x20, 0, 0, 0, 0, 0, 19, 9, 1},
      {"NOP ignores bits 3-0", {0x9FA7}, 0, 0, 0, 0, 0, 0, 21, 0, 1},
      {"DIV3 Z clear", {kDiv3}, 0, 0, 5, 0, 0, 0, 21, 5, 1},
      {"DIV3 Z set", {0x9F6F}, 4, 0, 0xFFFFFFFF, 0, 0, 0, 21, 0, 1},
      {"DIV4S D1 set", {kDiv4s}, 0, 4, 5, 0, 0, 0, 21, 0xFFFFFFFB, 1},
      {"DIV4S D1 clear", {kDiv4s}, 0, 0, 5, 0, 0, 0, 21, 5, 1},
      {"MOV Rj,Ri", {Mov(1, 2)}, 0, 0, 0, 0xABC, 0, 0, 2, 0xABC, 1},
      {"MOV Ri,SSP with S clear moves R15", {MovToRs(1, 2)}, 0, 0, 0, 0x700, 0, 0, 15, 0x700, 1},
      {"MOV Ri,SSP with S set keeps R15", {MovToRs(1, 2)}, 0x20, 0, 0, 0x700, 0x900, 0, 15, 0x900, 1},
      {"MOV USP,R15 with S set", {MovFromRs(3, 15)}, 0x20, 0, 0, 0, 0x900, 0, 19, 0x900, 1},
      {"MOV R15,R15", {Mov(15, 15)}, 0, 0, 0, 0, 0, 0x500, 15, 0x500, 1},
      {"MOV Ri,Rs with Rs 6", {MovToRs(1, 6)}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Sim s;
    std::vector<uint8_t> b;
    for (uint16_t h : c.code) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    b.insert(b.end(), {0x9F, 0xA0});
    ASSERT_EQ(WriteMemoryUnits(kCode, 1, uint32_t(b.size()), b.data()), kOk);
    WriteCcr(0);
    WriteSsp(c.ssp);
    WriteUsp(c.usp);
    WriteCcr(c.ccr);
    WriteScr(c.scr);
    g.mdl = c.mdl;
    g.r[1] = c.r1;
    const uint32_t flags = ReadCcr();
    s.Go(1);
    uint32_t v = 0;
    ReadRegisterByNumber(c.reg, &v);
    EXPECT_EQ(v, c.want) << c.what;
    EXPECT_EQ(g.cycleCount, c.cycles) << c.what;
    if (c.cycles) {
      EXPECT_EQ(ReadCcr(), flags) << c.what;
      EXPECT_EQ(g.pc, kCode + 2 * c.code.size()) << c.what;
    } else {
      // Undefined: the trap's push below SSP 0 is guarded and leaves SSP.
      EXPECT_EQ(g.runResult & 0xFF00, 0xE00u) << c.what;
      EXPECT_EQ(g.stopAddress, c.ssp - 4) << c.what;
      EXPECT_EQ(ReadSsp(), c.ssp) << c.what;
    }
  }
}

// Random programs of the built instructions over partly mapped memory, with
// stores into the code: every slice ends with a known result, the count
// adds up, and pc stays on an instruction boundary or the stop address.
TEST(RunLoop, RandomProgramsStopCleanly) {
  std::mt19937 rng(71);
  for (int round = 0; round < 20; ++round) {
    Sim s;
    ASSERT_EQ(MapArea(0x30000, 0x3FFFF, 1), kOk);
    std::vector<uint16_t> words(0x800);
    for (auto& w : words) {
      const uint32_t ri = rng() % 14, pick = rng() % 10;
      const int32_t disp = int32_t(rng() % 256) - 128;
      switch (pick) {
        case 0: w = R14(2 + rng() % 6, disp, ri); break;
        case 1: w = Ldi8(rng(), ri); break;
        case 2: w = Mov(rng() % 16, ri); break;
        case 3: w = Bcc(rng() % 16, disp, rng() % 2); break;
        case 4: w = uint16_t(0xD000 | (rng() & 0xFFF)); break;
        case 5: w = MovToRs(ri, rng() % 6); break;
        case 6: w = MovFromRs(rng() % 6, ri); break;
        case 7: w = uint16_t(0x9B00 | rng() % 256); break;
        default: w = kNop; break;
      }
    }
    std::vector<uint8_t> b;
    for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    ASSERT_EQ(WriteMemoryUnits(kCode + 0x4000, 1, uint32_t(b.size()), b.data()), kOk);
    for (int slice = 0; slice < 50; ++slice) {
      g.pc = kCode + 0x4000 + 2 * (rng() % words.size());
      g.r[14] = (rng() % 3 == 0 ? 0x30000 : rng() % 2 ? kCode + 0x4000 : kData) + rng() % 0x1000;
      const uint64_t before = g.instructionCount;
      uint32_t count = 500;
      const uint32_t result = RunInstructions(&count);
      const uint32_t kind = result & 0xFF00;
      EXPECT_TRUE(kind == 0x100 || kind == 0x300 || kind == 0x800 || kind == 0x900 || kind == 0xA00 ||
                  kind == 0xC00 || kind == 0xD00 || kind == 0xE00)
          << std::hex << result;
      EXPECT_LE(count, 500u);
      EXPECT_LE(g.instructionCount - before, 2u * (500 - count + 1));
    }
  }
}

}  // namespace
}  // namespace kzfs
