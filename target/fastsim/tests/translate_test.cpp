// The threaded loop and the translated blocks against the general loop:
// every program runs twice, once as it comes (hot runs become blocks, chained)
// and once with a trace control bit that records nothing, which keeps every
// instruction in the general loop; registers, flags, pc, cycles, counts,
// memory, coverage, the trace ring and stops must be the same. The cases are
// those where a block could go stale or be cut: slices ending inside blocks,
// stores into translated code, code breaks set inside a block, debugger
// writes into a block, data breaks and hooks on a block's accesses, the flow
// trace switched on and off between slices.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "fastsim/executors.h"
#include "programs.h"

namespace kzfs {
namespace {

uint16_t Ld14(int32_t words, uint32_t ri) { return uint16_t(0x2000 | (uint32_t(words) & 0xFF) << 4 | ri); }
uint16_t St14(int32_t words, uint32_t ri) { return uint16_t(0x3000 | (uint32_t(words) & 0xFF) << 4 | ri); }
uint16_t Add(uint32_t u4, uint32_t ri) { return uint16_t(0xA400 | u4 << 4 | ri); }
uint16_t Add2(int32_t n, uint32_t ri) { return uint16_t(0xA500 | (uint32_t(n + 16) & 15) << 4 | ri); }
uint16_t Cmp(uint32_t u4, uint32_t ri) { return uint16_t(0xA800 | u4 << 4 | ri); }
uint16_t Lsl(uint32_t u4, uint32_t ri) { return uint16_t(0xB400 | u4 << 4 | ri); }
uint16_t Extsb(uint32_t ri) { return uint16_t(0x9780 | ri); }
// Bcc to the halfword `to` from the branch at `at` (offsets from kCode).
uint16_t BccTo(uint32_t cc, uint32_t at, uint32_t to) {
  return uint16_t(0xE000 | cc << 8 | (uint32_t((int32_t(to) - int32_t(at) - 2) / 2) & 0xFF));
}
constexpr uint32_t kBra = 0, kBeq = 2, kBne = 3, kBlt = 10, kBge = 11;

void Code(uint32_t at, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> b;
  for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
  ASSERT_EQ(WriteMemoryUnits(at, 2, uint32_t(words.size()), b.data()), kOk);
}

// A counted loop of threaded instructions that feeds its own data back,
// with a forward branch inside; it ends in BRA to itself.
std::vector<uint16_t> FeedbackLoop() {
  return {
      Ldi8(200, 4),            // 0x00
      0x9B2E, 0x0000,          // 0x02 LDI:20 #0x20000,R14
      Ld14(0, 1),              // 0x06 L:
      Add(3, 1),               // 0x08
      St14(1, 1),              // 0x0A
      Mov(1, 2),               // 0x0C
      Lsl(1, 2),               // 0x0E
      Extsb(2),                // 0x10
      St14(0, 2),              // 0x12
      Add2(-1, 4),             // 0x14
      Cmp(5, 4),               // 0x16
      BccTo(kBge, 0x18, 0x1C),   // 0x18
      Add(1, 7),               // 0x1A
      Cmp(0, 4),               // 0x1C
      BccTo(kBne, 0x1E, 0x06),   // 0x1E
      BccTo(kBra, 0x20, 0x20),   // 0x20
  };
}

// The same loop of instructions that all have machine-code templates.
std::vector<uint16_t> TemplatedLoop() {
  std::vector<uint16_t> p = FeedbackLoop();
  p[0x0E / 2] = 0xA612;  // ADD R1,R2
  p[0x10 / 2] = 0x04E9;  // LD @R14,R9
  return p;
}

struct NamedProgram {
  const char* name;
  std::vector<uint16_t> words;
  uint32_t data = kData;  // where R14 points
};
// The templated loop with its data in the code's page, beside the code.
std::vector<uint16_t> BesideCode() {
  std::vector<uint16_t> p = TemplatedLoop();
  p[0x02 / 2] = 0x9B1E;  // LDI:20 #0x18000,R14
  p[0x04 / 2] = 0x8000;
  return p;
}
// A loop whose forward branch jumps over more than a block takes inside
// (a side exit of its trace), taken while R4 < 5 (BLT: the trace runs on
// through the other way) or while R4 >= 5 (BGE: the side exit is the way
// mostly taken); the other way goes on with a BRA to the loop's test. On
// the way in, a BNC over one EOR whose flags are dead. R10 and R11 stay
// for the interrupt handlers.
std::vector<uint16_t> TraceLoop(uint32_t cc) {
  constexpr uint32_t kBnc = 5;
  const uint32_t through = cc == kBge ? 7 : 8, taken = cc == kBge ? 8 : 7;
  return {
      Ldi8(200, 4),              // 0x00
      0x9B2E, 0x0000,            // 0x02 LDI:20 #0x20000,R14
      Ld14(0, 1),                // 0x06 L:
      Add(3, 1),                 // 0x08
      St14(1, 1),                // 0x0A
      Mov(1, 2),                 // 0x0C
      0xB012,                    // 0x0E LSR #1,R2
      BccTo(kBnc, 0x10, 0x14),   // 0x10
      0x9A12,                    // 0x12 EOR R1,R2
      Add2(-1, 4),               // 0x14
      St14(0, 2),                // 0x16
      Cmp(5, 4),                 // 0x18
      BccTo(cc, 0x1A, 0x2C),     // 0x1A
      Add(1, through),           // 0x1C
      Mov(2, 9),                 // 0x1E
      Lsl(2, 9),                 // 0x20
      Add2(-1, 9),               // 0x22
      Mov(9, 3),                 // 0x24
      St14(2, 3),                // 0x26
      Add(2, 12),                // 0x28
      BccTo(kBra, 0x2A, 0x30),   // 0x2A
      Add(1, taken),             // 0x2C
      Add(1, 13),                // 0x2E
      Cmp(0, 4),                 // 0x30
      BccTo(kBne, 0x32, 0x06),   // 0x32
      BccTo(kBra, 0x34, 0x34),   // 0x34
  };
}
std::vector<NamedProgram> Loops() {
  return {{"mixed", FeedbackLoop()},
          {"templated", TemplatedLoop()},
          {"beside code", BesideCode(), kCode + 0x8000},
          {"trace, way through", TraceLoop(kBlt)},
          {"trace, side exit", TraceLoop(kBge)}};
}

// A page boundary the stack tests map both sides of.
constexpr uint32_t kStackEdge = kData + 0x10000;

struct Snapshot {
  std::array<uint32_t, 16> r;
  uint32_t pc, n, z, v, c, runResult;
  uint32_t rp, mdh, mdl, d0, d1;  // the dedicated registers and division flags the fast paths write
  uint32_t ps, ssp, usp;          // RETI's pops on the fast paths
  uint64_t cycles, instructions;
  std::array<uint32_t, 16> data;  // 8 words at kData, 8 in the code's page
  std::vector<uint8_t> cover, history;  // branch coverage; access history of data and code
  uint32_t traceIndex, traceWrapped;
  std::vector<uint32_t> trace;  // the records written, four words each
  std::vector<uint32_t> direct;  // the words at 0x40..0x5F when the low page is mapped
  std::vector<uint32_t> stack;   // the words around kStackEdge when its pages are mapped
  bool operator==(const Snapshot&) const = default;
};

std::string Describe(const Snapshot& s) {
  std::string t = "pc " + std::to_string(s.pc) + " cycles " + std::to_string(s.cycles) + " instructions " +
                  std::to_string(s.instructions) + " result " + std::to_string(s.runResult) + " r";
  for (uint32_t x : s.r) t += " " + std::to_string(x);
  t += " nzvc " + std::to_string(s.n) + std::to_string(s.z) + std::to_string(s.v) + std::to_string(s.c);
  t += " ps " + std::to_string(s.ps) + " ssp " + std::to_string(s.ssp) + " usp " + std::to_string(s.usp);
  t += " rp " + std::to_string(s.rp) + " mdh " + std::to_string(s.mdh) + " mdl " + std::to_string(s.mdl) + " d0d1 " +
       std::to_string(s.d0) + std::to_string(s.d1) + " data";
  for (uint32_t x : s.data) t += " " + std::to_string(x);
  t += " trace " + std::to_string(s.traceIndex) + (s.traceWrapped ? " wrapped" : "") + " of " +
       std::to_string(s.trace.size() / 4);
  return t;
}

Snapshot Take(uint32_t codeBytes) {
  Snapshot s{};
  for (int i = 0; i < 16; ++i) s.r[i] = g.r[i];
  s.pc = g.pc;
  s.n = g.flagN, s.z = g.flagZ, s.v = g.flagV, s.c = g.flagC;
  s.rp = g.rp, s.mdh = g.mdh, s.mdl = g.mdl, s.d0 = g.flagD0, s.d1 = g.flagD1;
  s.ps = ReadPs(), s.ssp = ReadSsp(), s.usp = ReadUsp();
  s.runResult = g.runResult;
  s.cycles = g.cycleCount;
  s.instructions = g.instructionCount;
  for (uint32_t k = 0; k < 16; ++k) {
    uint8_t b[4] = {};
    ReadMemoryForDebugger((k < 8 ? kData : kCode + 0x8000 - 32) + 4 * k, 4, b);
    s.data[k] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  for (uint32_t a = kCode; a < kCode + codeBytes; a += 2) {
    const uint32_t idx = CodeIndexAt(PageOf(a), a);
    s.cover.push_back(idx == kNoCode || idx == 0 ? 0 : g.pool[idx].cover);
    s.history.push_back(PageOf(a)->flags[HalfIndex(a)] & (kAccRead | kAccWrite | kAccExec));
  }
  for (uint32_t a = kData; a < kData + 32; a += 2)
    s.history.push_back(PageOf(a)->flags[HalfIndex(a)] & (kAccRead | kAccWrite | kAccExec));
  if (PageOf(0))
    for (uint32_t a = 0x40; a < 0x60; a += 4) {
      uint8_t b[4] = {};
      ReadMemoryForDebugger(a, 4, b);
      s.direct.push_back(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    }
  if (PageOf(kStackEdge) && PageOf(kStackEdge - 4))
    for (uint32_t a = kStackEdge - 64; a < kStackEdge + 16; a += 4) {
      uint8_t b[4] = {};
      ReadMemoryForDebugger(a, 4, b);
      s.stack.push_back(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    }
  s.traceIndex = g.traceIndex;
  s.traceWrapped = g.traceWrapped;
  for (uint32_t k = 0; k < (g.traceWrapped ? kTraceSize : g.traceIndex); ++k) {
    const TraceRecord& t = g.traceBuffer[k];
    s.trace.insert(s.trace.end(), {t.insnAddress, t.data, t.cycLo, uint32_t(t.cycHi) << 16 | t.opKind});
  }
  return s;
}

// A fresh engine with the program loaded; general: every instruction in the general loop.
void Start(const std::vector<uint16_t>& program, bool general) {
  InitEngine();
  ASSERT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
  ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
  Code(kCode, program);
  g.pc = kCode;
  SetTraceControl(general ? 1 : 0, nullptr, 0, 0);
}

void Go(uint32_t n) {
  g.instructionsPerSlice = n;
  RunGoSlice();
}

// Runs the scenario both ways and compares what it records.
template <typename Scenario>
void Compare(const char* what, const std::vector<uint16_t>& program, Scenario scenario) {
  std::vector<Snapshot> fast, general;
  Start(program, false);
  scenario(fast);
  Start(program, true);
  scenario(general);
  ASSERT_EQ(fast.size(), general.size()) << what;
  for (size_t k = 0; k < fast.size(); ++k)
    EXPECT_TRUE(fast[k] == general[k]) << what << ", point " << k << "\n  fast    " << Describe(fast[k])
                                       << "\n  general " << Describe(general[k]);
}

// The program run to its end in one slice both ways.
void CompareWholeRun(const char* what, const std::vector<uint16_t>& program) {
  const uint32_t bytes = uint32_t(2 * program.size());
  Compare(what, program, [&](std::vector<Snapshot>& out) {
    Go(100000);
    out.push_back(Take(bytes));
  });
}

TEST(Translated, SlicesEndingInsideBlocks) {
  // Slices of every length from 1 to 17 end at every place inside the blocks.
  for (const NamedProgram& program : Loops()) {
    Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
      for (uint32_t round = 0; round < 12; ++round) {
        // The access history once the blocks are made comes from them alone.
        if (round == 6)
          for (uint32_t a = kData; a < kData + 32; a += 2)
            PageOf(a)->flags[HalfIndex(a)] &= uint8_t(~(kAccRead | kAccWrite));
        for (uint32_t n = 1; n <= 17; ++n) {
          Go(n);
          out.push_back(Take(0x22));
        }
      }
      Go(100000);
      out.push_back(Take(0x22));
    });
    // The loop ran to its end: 200 iterations, R7 counted the 5 below 5.
    EXPECT_EQ(g.r[4], 0u) << program.name;
    EXPECT_EQ(g.r[7], 5u) << program.name;
  }
}

TEST(Translated, StoresIntoTranslatedCode) {
  struct Case {
    const char* name;
    std::vector<uint16_t> program;
    uint32_t slices;                      // the short slices' longest
    uint32_t r6, r5, r11;                 // what the whole run leaves
  };
  const Case cases[] = {
      // Each iteration stores R3 over the NOP pair at 0x20; once R4 reaches
      // 10, R3 becomes ADD #1,R5 twice. The store runs inside a hot block
      // and overwrites a block that runs next: R5 counts the 11 iterations
      // from the store on.
      {"self-modifying",
       {
           Ldi8(20, 4),                  // 0x00
           0x9B1E, 0x0020,               // 0x02 LDI:20 #0x10020,R14
           0x9F83, 0x9FA0, 0x9FA0,       // 0x06 LDI:32 #NOP NOP,R3
           0x9F89, 0xA415, 0xA415,       // 0x0C LDI:32 #ADD ADD,R9
           Add(1, 6),                    // 0x12 L:
           Add2(-1, 4),                  // 0x14
           Cmp(10, 4),                   // 0x16
           BccTo(kBne, 0x18, 0x1C),      // 0x18
           Mov(9, 3),                    // 0x1A
           St14(0, 3),                   // 0x1C
           Add(0, 0),                    // 0x1E
           kNop, kNop,                   // 0x20
           Cmp(0, 4),                    // 0x24
           BccTo(kBne, 0x26, 0x12),      // 0x26
           BccTo(kBra, 0x28, 0x28),      // 0x28
       },
       23, 20, 22, 0},
      // The same in a trace, the store after its side exit (BEQ taken once,
      // at R4 3) and the NOP pair after the store in the same trace: the
      // pair runs as ADDs in the iteration of the store already, and R5
      // counts R4 10 to 0 but 3, R11 every iteration but R4 3.
      {"store in a trace behind its side exit",
       {
           Ldi8(20, 4),                  // 0x00
           0x9B1E, 0x0024,               // 0x02 LDI:20 #0x10024,R14
           0x9F83, kNop, kNop,           // 0x06 LDI:32 #NOP NOP,R3
           0x9F89, Add(1, 5), Add(1, 5), // 0x0C LDI:32 #ADD ADD,R9
           Add(1, 6),                    // 0x12 L:
           Add2(-1, 4),                  // 0x14
           Cmp(10, 4),                   // 0x16
           BccTo(kBne, 0x18, 0x1C),      // 0x18
           Mov(9, 3),                    // 0x1A
           Cmp(3, 4),                    // 0x1C
           BccTo(kBeq, 0x1E, 0x34),      // 0x1E
           St14(0, 3),                   // 0x20
           Add(0, 0),                    // 0x22
           kNop, kNop,                   // 0x24
           Add(1, 11), Add(1, 11), Add(1, 11), Add(1, 11), Add(1, 11), Add(1, 11),  // 0x28
           Cmp(0, 4),                    // 0x34
           BccTo(kBne, 0x36, 0x12),      // 0x36
           BccTo(kBra, 0x38, 0x38),      // 0x38
       },
       29, 20, 20, 114},
  };
  for (const Case& c : cases) {
    const uint32_t bytes = uint32_t(2 * c.program.size());
    CompareWholeRun(c.name, c.program);
    EXPECT_EQ(g.r[6], c.r6) << c.name;
    EXPECT_EQ(g.r[5], c.r5) << c.name;
    EXPECT_EQ(g.r[11], c.r11) << c.name;
    // Blocks made while the loop is hot are dropped by a store that
    // changes the loop: the same loop in short slices, the store at every
    // length.
    Compare(c.name, c.program, [&](std::vector<Snapshot>& out) {
      for (uint32_t n = 1; n <= c.slices; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    });
  }
}

TEST(Translated, FlagsAtAnExitAfterTheLoopBack) {
  // A block looping to itself starts with LSR (N, Z and C, not V) and ends
  // with CMP, whose V turns from 1 to 0 at R4 59: at the loop back the
  // engine's V is brought up to date for the store, where a data break at
  // the 81st word stops the block before it.
  const std::vector<uint16_t> program = {
      0x9F87, 0x8000, 0x003C,    // 0x00 LDI:32 #0x8000003C,R7
      Ldi8(100, 4),              // 0x06
      0x9B2E, 0x0000,            // 0x08 LDI:20 #0x20000,R14
      Ldi8(0x55, 2),             // 0x0C
      0xB012,                    // 0x0E L: LSR #1,R2
      St14(0, 2),                // 0x10
      Add(4, 14),                // 0x12
      Add2(-1, 4),               // 0x14
      0xAA74,                    // 0x16 CMP R7,R4
      BccTo(kBne, 0x18, 0x0E),   // 0x18
      BccTo(kBra, 0x1A, 0x1A),   // 0x1A
  };
  Compare("flags at the loop back", program, [&](std::vector<Snapshot>& out) {
    ASSERT_EQ(SetDataBreakAt(kData + 4 * 80, 0x20, 0, 0, 0, nullptr), kOk);
    Go(100000);
    out.push_back(Take(0x1C));
    EXPECT_EQ(g.runResult, 0xA00u);
    EXPECT_EQ(g.r[4], 20u);
    EXPECT_EQ(g.flagV, 0u);
  });
}

TEST(Translated, StoreOverAHalfDecodedPair) {
  // The word store covers a halfword never run (no record) and one a block
  // runs: the pair is looked at out of line and the store still leaves the
  // block, so that the rewritten instruction counts from the next iteration.
  const std::vector<uint16_t> program = {
      Ldi8(20, 4),                  // 0x00
      0x9B1E, 0x0022,               // 0x02 LDI:20 #0x10022,R14
      0x9F83, kNop, kNop,           // 0x06 LDI:32 #NOP NOP,R3
      0x9F89, kNop, Add(1, 5),      // 0x0C LDI:32 #NOP ADD,R9
      Add(1, 6),                    // 0x12 L:
      Add2(-1, 4),                  // 0x14
      Cmp(10, 4),                   // 0x16
      BccTo(kBne, 0x18, 0x1C),        // 0x18
      Mov(9, 3),                    // 0x1A
      St14(0, 3),                   // 0x1C
      BccTo(kBra, 0x1E, 0x24),        // 0x1E over 0x20 and 0x22
      kNop, kNop,                   // 0x20
      kNop,                         // 0x24
      Cmp(0, 4),                    // 0x26
      BccTo(kBne, 0x28, 0x12),        // 0x28
      BccTo(kBra, 0x2A, 0x2A),        // 0x2A
  };
  Compare("half-decoded pair", program, [&](std::vector<Snapshot>& out) {
    Go(100000);
    out.push_back(Take(0x2C));
  });
  EXPECT_EQ(g.r[6], 20u);
  EXPECT_EQ(g.r[5], 11u);
}

TEST(Translated, StoresOverCodeDecodedOutsideTheBlock) {
  // A hot loop stores into data, then the instruction X after it is decoded
  // (run once, outside any block), then the same loop's machine code stores
  // over X by a word, a halfword or a byte: X must run as stored (the
  // store finds X's decoded mark, not only a block's copy).
  struct Case {
    const char* name;
    uint16_t store;  // the store of R3 at R14
    uint32_t r5, r0;
  };
  const Case cases[] = {
      {"word", St14(0, 3), 2, 0},
      {"halfword", 0x5003, 1, 0},  // STH R3,@(R14,0): ADD #1,R5 over the first NOP
      {"byte", 0x7003, 0, 10},     // STB R3,@(R14,0): 0xA4 over 0x9F: ADD #10,R0
  };
  for (const Case& c : cases) {
    const std::vector<uint16_t> program = {
        Ldi8(200, 4),                          // 0x00
        0x9B2E, 0x0000,                        // 0x02 LDI:20 #0x20000,R14
        0x9F83, 0xA415, c.store == 0x7003 ? uint16_t(0xA4A4) : uint16_t(0xA415),  // 0x06 LDI:32 #...,R3
        Add(1, 6),                             // 0x0C L:
        Add2(-1, 4),                           // 0x0E
        c.store,                               // 0x10
        Cmp(0, 4),                             // 0x12
        BccTo(kBne, 0x14, 0x0C),               // 0x14
        kNop, kNop,                            // 0x16 X
        Cmp(0, 7),                             // 0x1A
        BccTo(kBne, 0x1C, 0x2A),               // 0x1C the second time: done
        Add(1, 7),                             // 0x1E
        Ldi8(200, 4),                          // 0x20
        0x9B1E, 0x0016,                        // 0x22 LDI:20 #0x10016,R14 (X)
        BccTo(kBra, 0x26, 0x0C),               // 0x26
        kNop,                                  // 0x28
        BccTo(kBra, 0x2A, 0x2A),               // 0x2A
    };
    CompareWholeRun(c.name, program);
    EXPECT_EQ(g.r[6], 400u) << c.name;
    EXPECT_EQ(g.r[5], c.r5) << c.name;
    EXPECT_EQ(g.r[0], c.r0) << c.name;
  }
}

TEST(Translated, FlagsAcrossAccessesAndRewrites) {
  // Flags a block keeps lazily: set, then an access the block may leave at
  // (a data break on each of its words), a branch after an access, and
  // the set flags' register written before the branch that reads them
  // (load, MOV, ADDN); add, subtract and compare of registers, and a
  // register added to itself. R1 steps by 0x50000003, so that signs, carries
  // and overflows change from one iteration to the next. Then a block that
  // loops to itself (as long as R1 is not 0) and leaves at its first
  // instruction, a store to two words in turn, a data break on one.
  auto rr = [](uint32_t op, uint32_t rj, uint32_t ri) { return uint16_t(op << 8 | rj << 4 | ri); };
  const std::vector<uint16_t> program = {
      0x9F81, 0x7FFF, 0xFFA0,       // 0x00 LDI:32 #0x7FFFFFA0,R1
      0x9F86, 0xFFFF, 0xFFA0,       // 0x06 LDI:32 #0xFFFFFFA0,R6
      0x9B2E, 0x0000,               // 0x0C LDI:20 #0x20000,R14
      Ldi8(40, 4),                  // 0x10
      0x9F8D, 0x5000, 0x0003,       // 0x12 LDI:32 #0x50000003,R13
      rr(0xA6, 13, 1),              // 0x18 L: ADD R13,R1
      St14(0, 1),                   // 0x1A
      BccTo(8, 0x1C, 0x20),           // 0x1C BV
      Add(1, 7),                    // 0x1E
      Mov(1, 8),                    // 0x20
      Add2(-1, 8),                  // 0x22
      Mov(8, 6),                    // 0x24
      Ld14(1, 8),                   // 0x26 over the flags' register
      BccTo(6, 0x28, 0x2C),           // 0x28 BN
      Add(1, 9),                    // 0x2A
      Mov(6, 10),                   // 0x2C
      rr(0xAC, 13, 10),             // 0x2E SUB R13,R10
      St14(1, 10),                  // 0x30
      Mov(4, 10),                   // 0x32 over the flags' register
      BccTo(12, 0x34, 0x38),          // 0x34 BLE
      Add(1, 11),                   // 0x36
      rr(0xAA, 6, 1),               // 0x38 CMP R6,R1
      Ld14(0, 12),                  // 0x3A
      BccTo(15, 0x3C, 0x40),          // 0x3C BHI
      Add(1, 13),                   // 0x3E
      rr(0xA6, 4, 2),               // 0x40 ADD R4,R2
      St14(2, 2),                   // 0x42
      rr(0xA2, 1, 2),               // 0x44 ADDN R1,R2, over the flags' register
      BccTo(4, 0x46, 0x4A),           // 0x46 BC
      Add(1, 3),                    // 0x48
      Mov(1, 5),                    // 0x4A
      rr(0xA6, 5, 5),               // 0x4C ADD R5,R5
      St14(3, 5),                   // 0x4E
      BccTo(10, 0x50, 0x54),          // 0x50 BLT
      Add(1, 3),                    // 0x52
      Add2(-1, 4),                  // 0x54
      BccTo(kBne, 0x56, 0x18),        // 0x56
      0x9F8C, 0x0002, 0x0010,       // 0x58 LDI:32 #0x20010,R12
      0x9F8A, 0x0004, 0x0024,       // 0x5E LDI:32 #0x40024,R10
      0x14C1,                       // 0x64 M: ST R1,@R12
      rr(0xA6, 13, 1),              // 0x66 ADD R13,R1
      Mov(12, 2),                   // 0x68 R12 = 0x40024 - R12: the words
      Mov(10, 12),                  // 0x6A at 0x20010 and 0x20014 in turn
      rr(0xAE, 2, 12),              // 0x6C SUBN R2,R12
      BccTo(kBne, 0x6E, 0x64),        // 0x6E
      BccTo(kBra, 0x70, 0x70),        // 0x70
  };
  constexpr uint32_t kBytes = 0x72;
  Compare("lazy flags, slices", program, [&](std::vector<Snapshot>& out) {
    for (uint32_t round = 0; round < 6; ++round)
      for (uint32_t n = 1; n <= 23; ++n) {
        Go(n);
        out.push_back(Take(kBytes));
      }
    Go(100000);
    out.push_back(Take(kBytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  // Each counter saw both ways of its branch.
  for (uint32_t n : {7u, 9u, 11u}) EXPECT_TRUE(g.r[n] > 0 && g.r[n] < 40) << "R" << n << " " << g.r[n];
  EXPECT_TRUE(g.r[3] > 0 && g.r[3] < 80) << g.r[3];
  for (uint32_t word : {0u, 1u, 2u, 3u, 5u})
    Compare("lazy flags, data break", program, [&](std::vector<Snapshot>& out) {
      for (int k = 0; k < 8; ++k) Go(40);
      out.push_back(Take(kBytes));
      // Every store to the word leaves the block; the 13th stops the run.
      ASSERT_EQ(SetDataBreakAt(kData + 4 * word, 0x20, 0, 0, 12, nullptr), kOk);
      for (int k = 0; k < 3; ++k) {
        Go(k ? 50 : 100000);
        out.push_back(Take(kBytes));
        if (!k) {
          EXPECT_EQ(g.runResult, 0xA00u) << word;
        }
      }
      RemoveDataBreakAt(kData + 4 * word);
      Go(100000);
      out.push_back(Take(kBytes));
    });
}

TEST(Translated, StoresIntoTheBlockRunning) {
  // Every iteration changes the immediate of an ADD further on in its own
  // block (STH over it), so a block that ran its old copy would count wrong.
  std::vector<uint16_t> program = {
      Ldi8(40, 4),              // 0x00
      0x9B1E, 0x0020,           // 0x02 LDI:20 #0x10020,R14
      0x9B03, Add(0, 5),        // 0x06 LDI:20 #(ADD #0,R5),R3
      Add(1, 6),                // 0x0A L:
      Add(15, 3),               // 0x0C
      Add(1, 3),                // 0x0E
      0x5003,                   // 0x10 STH R3,@(R14,0)
  };
  while (program.size() < 0x10) program.push_back(kNop);
  program.insert(program.end(), {Add(0, 5), Add2(-1, 4), BccTo(kBne, 0x24, 0x0A), BccTo(kBra, 0x26, 0x26)});
  Compare("store into its own block", program, [&](std::vector<Snapshot>& out) {
    Go(100000);
    out.push_back(Take(0x28));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_NE(g.r[5], 0u);
  // The same with a word store over ADD #k,R5 and a NOP, all of it
  // instructions with machine-code templates.
  std::vector<uint16_t> words = {
      Ldi8(40, 4),                      // 0x00
      0x9B1E, 0x0024,                   // 0x02 LDI:20 #0x10024,R14
      0x9F83, Add(0, 5), kNop,          // 0x06 LDI:32 #(ADD #0,R5; NOP),R3
      0x9F8A, 0x0010, 0x0000,           // 0x0C LDI:32 #0x100000,R10
      Add(1, 6),                        // 0x12 L:
      0xA6A3,                           // 0x14 ADD R10,R3
      St14(0, 3),                       // 0x16
      kNop, kNop, kNop, kNop, kNop, kNop,  // 0x18
      Add(0, 5), kNop,                  // 0x24
      Add2(-1, 4),                      // 0x28
      BccTo(kBne, 0x2A, 0x12),            // 0x2A
      BccTo(kBra, 0x2C, 0x2C),            // 0x2C
  };
  Compare("word store into its own block", words, [&](std::vector<Snapshot>& out) {
    Go(100000);
    out.push_back(Take(0x2E));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_NE(g.r[5], 0u);
  // Endless: the rewritten ADD toggles between #0 and #1 (EOR) for 300,000
  // instructions; the blocks made after the first rewrite leave it out.
  std::vector<uint16_t> toggle = {0x9B1E, 0x0020, 0x9B03, Add(0, 5), Ldi8(0x10, 9), Add(1, 6), 0x9A93, 0x5003};
  while (toggle.size() < 0x10) toggle.push_back(kNop);
  toggle.insert(toggle.end(), {Add(0, 5), BccTo(kBra, 0x22, 0x08)});
  Compare("rewriting itself", toggle, [&](std::vector<Snapshot>& out) {
    for (int k = 0; k < 3; ++k) {
      Go(100000);
      out.push_back(Take(0x24));
    }
  });
  EXPECT_GT(g.r[5], 10000u);
}

TEST(Translated, BreaksSetInsideBlocks) {
  // The loop runs hot, then a break goes on an instruction in the middle of
  // its block; the run stops there, with the pass count honoured, and goes
  // on once it is removed.
  for (const NamedProgram& program : Loops())
  for (uint32_t at : {0x0Cu, 0x08u, 0x1Au, 0x1Eu}) {
    Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
      for (int k = 0; k < 20; ++k) Go(40);
      out.push_back(Take(0x22));
      ASSERT_EQ(SetCodeBreakAt(kCode + at, 3, 2, nullptr), kOk);
      Go(100000);
      out.push_back(Take(0x22));
      EXPECT_EQ(g.runResult, 0x800u);
      EXPECT_EQ(g.pc, kCode + at);
      Go(100000);
      out.push_back(Take(0x22));
      ASSERT_EQ(RemoveCodeBreakAt(kCode + at), kOk);
      Go(300);
      out.push_back(Take(0x22));
      EXPECT_EQ(g.runResult, 0x100u);
    });
  }
}

TEST(Translated, DebuggerWritesIntoBlocks) {
  // MOV R1,R2 in the hot block becomes ADD #1,R8, then the ST after it a
  // NOP, by the debugger between slices.
  for (const NamedProgram& program : Loops())
  Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
    for (int k = 0; k < 10; ++k) Go(50);
    out.push_back(Take(0x22));
    Code(kCode + 0x0C, {Add(1, 8)});
    Go(130);
    out.push_back(Take(0x22));
    EXPECT_NE(g.r[8], 0u);
    Code(kCode + 0x12, {kNop});
    Go(130);
    out.push_back(Take(0x22));
  });
}

TEST(Translated, DataBreaksAndHooksOnBlockAccesses) {
  // A data break on the store of a hot block, then a hook on its load, then
  // a fetch hook on one of its instructions: the block leaves before the
  // access, or goes, and the general loop runs the instruction.
  static uint32_t hookCalls;
  hookCalls = 0;
  for (const NamedProgram& program : Loops())
  Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
    for (int k = 0; k < 10; ++k) Go(50);
    out.push_back(Take(0x22));
    ASSERT_EQ(SetDataBreakAt(program.data + 4, 0x20, 0, 0, 1, nullptr), kOk);
    Go(100000);
    out.push_back(Take(0x22));
    EXPECT_EQ(g.runResult, 0xA00u);
    EXPECT_EQ(g.pc, kCode + 0x0C);
    RemoveDataBreakAt(program.data + 4);
    ASSERT_EQ(SetHookRange(1, program.data, program.data + 3,
                           [](uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t* wait, uint32_t) -> uint32_t {
                             ++hookCalls;
                             *wait = 3;
                             return 1;
                           }),
              kOk);
    Go(200);
    out.push_back(Take(0x22));
    // A fetch hook on an instruction inside the block.
    ASSERT_EQ(SetHookRange(1, kCode + 0x0E, kCode + 0x0F,
                           [](uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t* wait, uint32_t) -> uint32_t {
                             ++hookCalls;
                             *wait = 5;
                             return 1;
                           }),
              kOk);
    Go(200);
    out.push_back(Take(0x22));
  });
  EXPECT_GT(hookCalls, 0u);
}

// Every family with a machine-code template in one counted loop whose values
// feed back: bytes and halfwords at both parities through R14, Rj and R13
// plus Rj, words through R13 plus Rj, DMOV both ways in the direct area, the
// logical operations and the shifts by 0, 1, 7, 24 and 31, each followed by a
// branch on N or Z and one on C or V. With its data in the code's page too
// (stores beside decoded code), in slices that end everywhere, and with a
// data break on each byte the loop writes.
std::vector<uint16_t> FamiliesLoop(uint32_t data) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  // A branch over the next instruction, which counts in R11 or R12.
  auto skip = [&](uint32_t cc, uint32_t counter) { op({BccTo(cc, at(), at() + 4), Add(1, counter)}); };
  const uint16_t hi = uint16_t(data >> 16 & 0xF), lo = uint16_t(data);
  op({Ldi8(150, 4)});
  op({uint16_t(0x9B0E | hi << 4), lo});                     // LDI:20 #data,R14
  op({uint16_t(0x9B0D | hi << 4), uint16_t(lo + 0x10)});    // LDI:20 #data+0x10,R13
  op({uint16_t(0x9B05 | hi << 4), uint16_t(lo + 0x21)});    // LDI:20 #data+0x21,R5 (odd)
  op({Ldi8(3, 6), Ldi8(4, 8), 0x9F81, 0x8421, 0x0FF3});     // R6 3, R8 4, LDI:32 #0x84210FF3,R1
  const uint32_t loop = at();
  op({0x6011, Add(3, 1), 0x7011});           // LDUB @(R14,1),R1; ADD #3,R1; STB R1,@(R14,1)
  op({0x4002, 0x9A12, 0x5032});              // LDUH @R14,R2; EOR R1,R2; STH R2,@(R14,6)
  skip(kBeq, 11);
  op({0x0653, 0xB413, 0x1653});              // LDUB @R5,R3; LSL #1,R3; STB R3,@R5
  skip(4, 12);                               // BC
  op({0x0267, 0x9237, 0x1267});              // LDUB @(R13,R6),R7; OR R3,R7; STB R7,@(R13,R6)
  skip(6, 11);                               // BN
  op({0x1087, 0x0089, 0x8219, 0x1189});      // ST R7,@(R13,R8); LD @(R13,R8),R9; AND R1,R9; STH R9,@(R13,R8)
  skip(kBne, 12);
  op({0x018A, 0xB00A, 0x05E3});              // LDUH @(R13,R8),R10; LSR #0,R10; LDUH @R14,R3
  skip(4, 12);                               // BC after a count of 0
  op({0xB9FA, 0xB581, 0xB871});              // ASR2 #31,R10; LSL2 #24,R1; ASR #7,R1
  skip(6, 12);                               // BN
  op({0x1081});                              // ST R1,@(R13,R8)
  skip(kBeq, 11);
  op({0x155A});                              // STH R10,@R5 (the odd address's halfword)
  op({0x181A, 0x0A41, 0x1920, 0x0910});      // DMOV R13,@0x68; DMOVB @0x41,R13; DMOVH R13,@0x40; DMOVH @0x20,R13
  op({0x1A30, 0x0820});                      // DMOVB R13,@0x30; DMOV @0x80,R13
  op({Add(1, 13)});                          // ADD #1,R13: C and V from an add, then a logical operation
  op({0x9A1D});                              // EOR R1,R13
  skip(8, 11);                               // BV: the add's V kept
  op({uint16_t(0x9B0D | hi << 4), uint16_t(lo + 0x10)});  // R13 back to data+0x10
  op({Add2(-1, 4), Cmp(0, 4), BccTo(kBne, at() + 4, loop)});
  op({BccTo(kBra, at(), at())});
  return p;
}

TEST(Translated, EveryTemplateFamily) {
  const std::vector<NamedProgram> programs = {{"data page", FamiliesLoop(kData), kData},
                                              {"code page", FamiliesLoop(kCode + 0x8000), kCode + 0x8000}};
  for (const NamedProgram& program : programs) {
    const uint32_t bytes = uint32_t(2 * program.words.size());
    auto direct = [] { ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk); };
    Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
      direct();
      for (uint32_t round = 0; round < 4; ++round)
        for (uint32_t n = 1; n <= 29; ++n) {
          // The access history once the blocks are made comes from them alone.
          if (round == 2 && n == 1)
            for (uint32_t a = program.data; a < program.data + 32; a += 2)
              PageOf(a)->flags[HalfIndex(a)] &= uint8_t(~(kAccRead | kAccWrite));
          Go(n);
          out.push_back(Take(bytes));
        }
      Go(100000);
      out.push_back(Take(bytes));
    });
    EXPECT_EQ(g.r[4], 0u) << program.name;
    for (uint32_t offset : {1u, 6u, 0x13u, 0x14u, 0x21u})
      Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
        direct();
        for (int k = 0; k < 8; ++k) Go(60);
        out.push_back(Take(bytes));
        ASSERT_EQ(SetDataBreakAt(program.data + offset, 0x3F, 0, 0, 5, nullptr), kOk);
        Go(100000);
        out.push_back(Take(bytes));
        EXPECT_TRUE(g.runResult == 0x900u || g.runResult == 0xA00u) << program.name << " " << offset;
        RemoveDataBreakAt(program.data + offset);
        Go(100000);
        out.push_back(Take(bytes));
      });
  }
}

// Timed requests of several periods, two at once, a single one, the counted
// ICR interrupt and a masked request beside the blocks: the fast paths stop
// short of each request, so that every one is accepted after the same
// instruction, with the same cycle count, as in the general loop.
TEST(Translated, InterruptsAtTheCyclesOfTheGeneralLoop) {
  struct Case {
    const char* name;
    std::vector<std::array<uint32_t, 4>> requests;  // vector, level, cycles, flags
    uint32_t countdown;                              // the counted ICR interrupt's count (0: none)
    uint32_t ilm;
  };
  const std::vector<Case> cases = {
      {"every cycle", {{16, 16, 1, 0x81}}, 0, 31},
      {"every 2", {{16, 16, 2, 0x81}}, 0, 31},
      {"every 3", {{16, 16, 3, 0x81}}, 0, 31},
      {"every 7", {{16, 16, 7, 0x81}}, 0, 31},
      {"every 50", {{16, 16, 50, 0x81}}, 0, 31},
      {"every 333", {{16, 16, 333, 0x81}}, 0, 31},
      {"every 1001", {{16, 16, 1001, 0x81}}, 0, 31},
      {"97 and 131, two levels", {{16, 20, 97, 0x81}, {17, 10, 131, 0x81}}, 0, 31},
      {"once at 500", {{16, 16, 500, 0x80}}, 0, 31},
      {"counted ICR interrupt", {}, 40, 31},
      {"counted and timed", {{16, 16, 77, 0x81}}, 25, 31},
      {"masked", {{16, 20, 60, 0x81}}, 0, 15},
  };
  for (const NamedProgram& program : Loops())
    for (const Case& c : cases) {
      const std::string what = std::string(program.name) + ", " + c.name;
      Compare(what.c_str(), program.words, [&](std::vector<Snapshot>& out) {
        ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
        ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
        // Vector 16 counts in R10, 17 in R11.
        for (uint32_t v : {16u, 17u}) {
          const uint32_t at = kCode + 0x400 + 0x10 * (v - 16);
          const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
          ASSERT_EQ(WriteMemoryUnits(g.tbr + 0x3FC - v * 4, 1, 4, w), kOk);
          Code(at, {Add(1, 10 + (v - 16)), 0x9730});  // ADD #1,Rn; RETI
        }
        WriteSsp(kData + 0x8000);
        g.flagI = 1;
        g.ilm = c.ilm;
        g.interruptsEnabled = 1;
        for (const auto& r : c.requests) ASSERT_EQ(SetInterrupt(r[0], r[1], r[2], r[3]), kOk);
        if (c.countdown) {
          const uint8_t level = 20;
          ASSERT_EQ(WriteMemoryForDebugger(0x440, 1, &level), kOk);
          ASSERT_EQ(SetPeriodicInterrupt(17, 0, c.countdown, 0x81, 0x440), kOk);
        }
        for (uint32_t n = 1; n <= 23; ++n) {
          Go(n);
          out.push_back(Take(0x22));
        }
        for (uint32_t n : {1000u, 4000u, 100000u}) {
          Go(n);
          out.push_back(Take(0x22));
        }
      });
      if (c.ilm == 31) {
        EXPECT_GT(g.r[10] + g.r[11], 0u) << what;
      } else {
        EXPECT_EQ(g.r[10], 0u) << what;
      }
    }
}

// A timed request landing on each instruction of the fast paths' approach
// to its cycle (the threaded loop runs the one that may reach it and hands
// over after the one that does), on the handler's RETI (run by the threaded
// loop: its pops, the PS it loads with the ILM rule, the stack it switches
// back to) and after it, back into the blocks: periods about the handler's
// length, and longer ones. The handlers count in R10; R0 and R11 are their
// scratch registers.
TEST(Translated, TimedRequestsAboutTheHandlersReti) {
  constexpr uint16_t kReti = 0x9730;
  struct Handler {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t level;
    bool userStack, breakOnStack, trace;
  };
  // The stacked PS's ILM replaced by 15 (below 16: the level the handler
  // runs at decides what RETI loads).
  const std::vector<uint16_t> ilm15 = {
      0x031B,          // LD @(R15,4),R11: the stacked PS
      0x97BB,          // EXTUH R11
      0x9BF0, 0x0000,  // LDI:20 #0xF0000,R0
      0x920B,          // OR R0,R11
      0x131B,          // ST R11,@(R15,4)
      Add(1, 10), kReti};
  const std::vector<Handler> handlers = {
      {"count", {Add(1, 10), kReti}, 16, false, false, false},
      {"count, user stack", {Add(1, 10), kReti}, 16, true, false, false},
      {"ILM 15 stacked, level 16", ilm15, 16, false, false, false},
      {"ILM 15 stacked, level 10", ilm15, 10, false, false, false},
      {"a data break on the stacked PS", {Add(1, 10), kReti}, 16, false, true, false},
      {"flow trace", {Add(1, 10), kReti}, 16, false, false, true},
  };
  constexpr uint32_t kSsp = kData + 0x8000, kUsp = kData + 0x9000;
  for (const Handler& h : handlers)
    for (const uint32_t period : {5u, 11u, 12u, 13u, 17u, 18u, 40u, 97u})
      for (const NamedProgram& program : Loops()) {
        const std::string what = std::string(program.name) + ", " + h.name + ", every " + std::to_string(period);
        Compare(what.c_str(), program.words, [&](std::vector<Snapshot>& out) {
          ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
          const uint32_t at = kCode + 0x400;
          const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
          ASSERT_EQ(WriteMemoryUnits(g.tbr + 0x3FC - 16 * 4, 1, 4, w), kOk);
          Code(at, h.words);
          if (h.trace) SetTraceControl(0x08 | (g.traceControl & 1), nullptr, 0, 0);
          WriteSsp(kSsp);
          WriteUsp(kUsp);
          if (h.userStack) SetFlagS(1);
          // Counted, never reached: the reads of the stacked PS go the slow way.
          if (h.breakOnStack) {
            ASSERT_EQ(SetDataBreakAt(kSsp - 4, 0x10, 0, 0, 0xFFFFFF, nullptr), kOk);
          }
          g.flagI = 1;
          g.ilm = 31;
          g.interruptsEnabled = 1;
          ASSERT_EQ(SetInterrupt(16, h.level, period, 0x81), kOk);
          for (uint32_t n = 1; n <= 23; ++n) {
            Go(n);
            out.push_back(Take(0x22));
          }
          for (uint32_t n : {1000u, 4000u, 100000u}) {
            Go(n);
            out.push_back(Take(0x22));
          }
        });
        EXPECT_GT(g.r[10], 0u) << what;
      }
}

// The instructions run through a call on the fast paths: multiple and stack
// transfers (all or nothing: a data break on any of their words, a page's
// end or code in the page leaves them to the general loop whole), ENTER and LEAVE, the dedicated-register moves,
// the step division by a positive and a negative divisor, MUL, ADDC and a
// shift by a register, in a counted loop whose values feed back.
TEST(Translated, InstructionsRunThroughACall) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  op({Ldi8(100, 4), 0x9B2F, 0x0800, 0x9B2E, 0x0000});  // LDI:20 #0x20800,R15; LDI:20 #0x20000,R14
  op({0x9F81, 0x8765, 0x4321});                        // LDI:32 #0x87654321,R1
  const uint32_t loop = at();
  op({Add(3, 1), Mov(1, 2), 0xA612});                  // ADD #3,R1; MOV R1,R2; ADD R1,R2
  op({0x8E0F, 0x8C0E, 0xA301});                        // STM0 (R7-R4); LDM0 (R1-R3); ADDSP #4
  op({0x8F03, 0x8D81});                                // STM1 (R15, R14); LDM1 (R8, R15): R15 back
  op({0x0F02, St14(-1, 1), Ld14(-1, 10), 0x9F90});     // ENTER #8; ST R1,@(R14,-4); LD @(R14,-4),R10; LEAVE
  op({0x1781, 0xB312, 0x0781, 0xB712});                // ST RP,@-R15; MOV R2,RP; LD @R15+,RP; MOV RP,R2
  op({0x1703, 0x0705});                                // ST R3,@-R15; LD @R15+,R5
  op({0xB351, Ldi8(7, 6), 0x9746});                    // MOV R1,MDL; LDI:8 #7,R6; DIV0S R6
  for (int k = 0; k < 8; ++k) op({0x9766});            // DIV1 R6
  op({0x9776, 0x9F60, 0x9F70, 0xB757});                // DIV2 R6; DIV3; DIV4S; MOV MDL,R7
  op({0xAF17, 0xB758, 0xA718, 0xB668, St14(1, 8)});    // MUL R1,R7; MOV MDL,R8; ADDC R1,R8; LSL R6,R8; ST R8,@(R14,4)
  op({0xB351, 0x9F86, 0xFFFF, 0xFFF9, 0x9746});        // MOV R1,MDL; LDI:32 #-7,R6; DIV0S R6
  for (int k = 0; k < 8; ++k) op({0x9766});            // DIV1 R6 by a negative divisor
  op({0x9776, 0x9F60, 0x9F70, 0xB75D, St14(2, 13)});   // DIV2 R6; DIV3; DIV4S; MOV MDL,R13; ST R13,@(R14,8)
  op({Add2(-1, 4), Cmp(0, 4), BccTo(kBne, at() + 4, loop)});
  op({BccTo(kBra, at(), at())});
  const uint32_t bytes = at();
  Compare("through a call", p, [&](std::vector<Snapshot>& out) {
    for (uint32_t round = 0; round < 3; ++round)
      for (uint32_t n = 1; n <= 31; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  // The stack moved across a page's end, into the code's page and over the loop.
  for (uint32_t sp : {0x30008u, kCode + 0x8000, kCode + 0x30})
    Compare("through a call, stack moved", p, [&](std::vector<Snapshot>& out) {
      ASSERT_EQ(MapArea(0x30000, 0x3FFFF, 3), kOk);
      for (int k = 0; k < 6; ++k) Go(45);
      g.r[15] = sp;
      for (uint32_t n = 1; n <= 31; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    });
  // A data break on a word of each transfer: STM0, LDM1's second, ENTER's, the push of RP.
  for (uint32_t address : {0x207F4u, 0x207F4u + 4, 0x207F8u, 0x207FCu})
    Compare("through a call, data break", p, [&](std::vector<Snapshot>& out) {
      for (int k = 0; k < 6; ++k) Go(45);
      out.push_back(Take(bytes));
      ASSERT_EQ(SetDataBreakAt(address, 0x3F, 0, 0, 3, nullptr), kOk);
      Go(100000);
      out.push_back(Take(bytes));
      EXPECT_TRUE(g.runResult == 0x900u || g.runResult == 0xA00u) << address;
      RemoveDataBreakAt(address);
      Go(100000);
      out.push_back(Take(bytes));
    });
}

// Signed step division in the machine code (DIV0S, DIV1, DIV2, DIV3, DIV4S
// and the moves to and from MDL and MDH) over a table of dividends and
// divisors of both signs, exact ones among them (DIV2 finds the remainder
// 0 and clears MDH), MDH, MDL, D0 and D1 compared at every stop.
TEST(Translated, StepDivisionInBlocks) {
  // 32 steps, and 40: a run longer than a division's (the bits shifted
  // into MDH from the 33rd on are quotient bits), against the general loop.
  for (int steps : {32, 40}) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  op({Ldi8(20, 4)});
  const uint32_t outer = at();
  op({0x9B2E, 0x0040, Ldi8(8, 6)});             // LDI:20 #0x20040,R14; LDI:8 #8,R6
  const uint32_t pair = at();
  op({Ld14(0, 0), Ld14(1, 1), 0xB350, 0x9741});  // LD dividend,R0; LD divisor,R1; MOV R0,MDL; DIV0S R1
  for (int k = 0; k < steps; ++k) op({0x9761});  // DIV1 R1
  op({0x9771, 0x9F60, 0x9F70, 0xB752, 0xB743});  // DIV2 R1; DIV3; DIV4S; MOV MDL,R2; MOV MDH,R3
  op({0xA627, 0x9A39, Add(8, 14)});              // ADD R2,R7; EOR R3,R9; ADD #8,R14
  op({Add2(-1, 6), BccTo(kBne, at() + 2, pair), Add2(-1, 4), BccTo(kBne, at() + 6, outer)});
  op({BccTo(kBra, at(), at())});
  const uint32_t bytes = at();
  const int32_t exact[][2] = {{-21, 7}, {-21, -7}, {21, -7}, {-20, 7}, {100, 3}, {-100, 10}, {0, 5}, {-7, 7}};
  // Dividends whose quotient has high bits set, for the long run.
  const int32_t wide[][2] = {{0x7FFFFFFF, 1}, {-1, 1},          {0x40000000, 3},   {-0x40000000, 3},
                             {INT32_MIN, 7},  {0x12345678, 16}, {-5, 0x7FFFFFFF}, {1000000, -1}};
  const auto& table = steps == 32 ? exact : wide;
  Compare(steps == 32 ? "step division" : "step division, 40 steps", p, [&](std::vector<Snapshot>& out) {
    std::vector<uint16_t> words;
    for (const auto& row : table)
      for (int32_t v : row) words.insert(words.end(), {uint16_t(uint32_t(v) >> 16), uint16_t(v)});
    Code(kData + 0x40, words);
    for (uint32_t round = 0; round < 3; ++round)
      for (uint32_t n = 1; n <= 47; n += 2) {
        Go(n);
        out.push_back(Take(bytes));
      }
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  }
}

// Calls to labels and through registers, plain and delayed, with slots the
// threaded loops run inline (ADD, MOV, LDI:8) and one they leave to the
// general loop (a load), returns to alternating places (the cached
// destination missed); R4 counts 60 turns down, then BRA to itself.
std::vector<uint16_t> JumpsProgram() {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  // CALL or CALL:D (delayed) from here to the halfword `to`.
  auto call = [&](bool delayed, uint32_t to) {
    op({uint16_t((delayed ? 0xD800 : 0xD000) | (uint32_t((int32_t(to) - int32_t(at()) - 2) / 2) & 0x7FF))});
  };
  constexpr uint32_t kF = 0x60, kG = 0x80, kH = 0xA0;
  op({Ldi8(60, 4), 0x9B2E, 0x0000, 0x9B2F, 0x0800});  // R4 60, R14 0x20000, R15 0x20800
  op({0x9F85, 0x0001, uint16_t(kG), 0x9F86, 0x0001, uint16_t(kH)});  // R5 = g, R6 = h
  const uint32_t loop = at();
  call(true, kF), op({Add(1, 1)});          // CALL:D f; ADD #1,R1 in the slot
  call(false, kF);                          // CALL f
  op({0x9F16, Ldi8(9, 2)});                 // CALL:D @R6 (h); LDI:8 #9,R2
  op({0x9716});                             // CALL @R6 (h)
  op({0x9F16, Ld14(0, 3)});                 // CALL:D @R6 with a load in the slot
  op({Add2(-1, 4), Cmp(0, 4), BccTo(kBne, at() + 4, loop)});
  op({BccTo(kBra, at(), at())});
  while (at() < kF) op({kNop});
  // f: counts in R7, calls g when R4 is even, returns by RET:D.
  op({Add(1, 7), 0x1781});                      // ADD #1,R7; ST RP,@-R15
  op({Mov(4, 8), 0xB018});                      // MOV R4,R8; LSR #1,R8 (C: R4 odd)
  op({BccTo(4, at(), at() + 6)});               // BC over the call of g
  op({0x9715, kNop});                           // CALL @R5 (g)
  op({0x0781, 0x9F20, Mov(7, 9)});              // LD @R15+,RP; RET:D; MOV R7,R9 in the slot
  while (at() < kG) op({kNop});
  // g: returns plainly.
  op({Add(2, 10), 0x9720});                     // ADD #2,R10; RET
  while (at() < kH) op({kNop});
  // h: counts in R12 and jumps back by JMP:D @R11 with R11 = RP.
  op({0xB71B, Add(1, 12), 0x9F0B, kNop});       // MOV RP,R11; ADD #1,R12; JMP:D @R11; NOP
  return p;
}

// The calls, returns and jumps of JumpsProgram in the threaded loop beside
// the general loop, a code break on a call's destination, and the flow
// trace on.
TEST(Translated, CallsReturnsAndJumps) {
  const std::vector<uint16_t> p = JumpsProgram();
  constexpr uint32_t kG = 0x80;
  const uint32_t bytes = uint32_t(2 * p.size());
  Compare("jumps", p, [&](std::vector<Snapshot>& out) {
    for (uint32_t round = 0; round < 3; ++round)
      for (uint32_t n = 1; n <= 29; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_EQ(g.r[7], 120u);
  Compare("jumps, break and trace", p, [&](std::vector<Snapshot>& out) {
    for (int k = 0; k < 5; ++k) Go(40);
    out.push_back(Take(bytes));
    ASSERT_EQ(SetCodeBreakAt(kCode + kG, 3, 2, nullptr), kOk);
    Go(100000);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0x800u);
    const uint32_t general = g.traceControl & 1;
    SetTraceControl(0x08 | general, nullptr, 0, 0);
    for (int k = 0; k < 5; ++k) {
      Go(37);
      out.push_back(Take(bytes));
    }
  });
}

// Calls, returns and frames in the translated blocks' machine code: a
// recursion (ST RP,@-R15, ENTER, a local, LEAVE, LD @R15+,RP, RET:D) whose
// returns go to two places, a register call whose destination shares its
// slot of the blocks' table by address with the return after it (the one
// not in the table leaves the code before the jump), and a program store
// over the slot of a delayed call in the middle of the run (the copy in the
// code must not run again); then a code break on a return's destination.
TEST(Translated, CallsAndFramesInBlocks) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  auto call = [&](uint32_t to) { op({uint16_t(0xD800 | (uint32_t((int32_t(to) - int32_t(at()) - 2) / 2) & 0x7FF))}); };
  constexpr uint32_t kF = 0x60, kRet = 0x2A, kFar = kRet + 0x2000, kSlot = 0x26;
  op({Ldi8(200, 4), 0x9B2F, 0x0800, 0x9B2E, 0x0000});      // R4 200, R15 0x20800, R14 0x20000
  op({0x9F85, uint16_t((kCode + kFar) >> 16), uint16_t(kCode + kFar)});  // LDI:32 #far,R5
  op({0x9F8A, uint16_t((kCode + kSlot) >> 16), uint16_t(kCode + kSlot)});  // LDI:32 #slot,R10
  op({0x9F89, 0x0000, Add(3, 1), Ldi8(100, 12)});          // LDI:32 #(ADD #3,R1),R9; LDI:8 #100,R12
  op({kNop, kNop});
  const uint32_t loop = at();
  op({Ldi8(6, 0)});                                        // LDI:8 #6,R0
  ASSERT_EQ(at(), kSlot - 2);
  call(kF), op({Add(1, 1)});                               // CALL:D f; ADD #1,R1 (ADD #3,R1 from the 101st)
  op({0x9715});                                            // CALL @R5 (far)
  ASSERT_EQ(at(), kRet);
  op({Add2(-1, 12), BccTo(kBne, at() + 2, at() + 6)});     // ADD2 #-1,R12; BNE over the store
  op({0x15A9});                                            // STH R9,@R10 (over the slot, once)
  op({Add2(-1, 4), Cmp(0, 4), BccTo(kBne, at() + 4, loop)});
  op({BccTo(kBra, at(), at())});
  while (at() < kF) op({kNop});
  // f: recursion on R0, a local in its frame summed into R7 on the way back.
  op({0x1781, 0x0F02, St14(-1, 0), Add2(-1, 0)});          // ST RP,@-R15; ENTER #8; ST R0,@(R14,-4); ADD2 #-1,R0
  const uint32_t beq = at();
  op({0});
  call(kF), op({Mov(0, 2)});                               // CALL:D f; MOV R0,R2
  op({Ld14(-1, 6), 0xA667});                               // LD @(R14,-4),R6; ADD R6,R7
  p[beq / 2] = BccTo(kBeq, beq, at());
  const uint32_t back = beq + 6;
  op({0x9F90, 0x0781, 0x9F20, Add(2, 8)});                 // LEAVE; LD @R15+,RP; RET:D; ADD #2,R8
  const uint32_t bytes = at();
  while (at() < kFar) op({kNop});
  op({Add(1, 3), 0x9720});                                 // far: ADD #1,R3; RET
  Compare("calls and frames", p, [&](std::vector<Snapshot>& out) {
    for (uint32_t n = 1; n <= 37; ++n) {
      Go(n);
      out.push_back(Take(bytes));
    }
    for (int k = 0; k < 20; ++k) {
      Go(97);
      out.push_back(Take(bytes));
    }
    ASSERT_EQ(SetCodeBreakAt(kCode + back, 3, 5, nullptr), kOk);
    Go(100000);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0x800u);
    RemoveCodeBreakAt(kCode + back);
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_EQ(g.r[3], 200u);
  EXPECT_EQ(g.r[7], 200u * 20);
  EXPECT_EQ(g.r[1], 100u + 100u * 3);
}

// LDM and STM of up to eight words in the blocks' machine code (their
// words' flags looked at four at a time): a loop that stores R0-R7, loads
// six of them into R8-R13, stores those and loads R0-R7 back, R14 counting;
// the access history cleared once the blocks are made, then a data break on
// a word of each place in the groups of four.
TEST(Translated, MultipleTransfersInBlocks) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  op({Ldi8(120, 14), 0x9B2F, 0x0020});                       // R14 rounds; LDI:20 #data+0x20,R15
  const uint32_t loop = at();
  op({Add(3, 1), Mov(1, 2), 0xA612, Mov(2, 7), Lsl(1, 7)});  // R1 += 3; R2 = 2 R1; R7 = 4 R1
  op({0x8EFF, 0x8D3F, 0x8FFC, 0x8CFF});                      // STM0 R0-R7; LDM1 R8-R13; STM1 R8-R13; LDM0 R0-R7
  op({0xA696, Add2(-1, 14), BccTo(kBne, at() + 4, loop)});   // ADD R9,R6; ADD2 #-1,R14; BNE
  op({BccTo(kBra, at(), at())});
  const uint32_t bytes = at();
  Compare("multiple", p, [&](std::vector<Snapshot>& out) {
    for (uint32_t round = 0; round < 4; ++round)
      for (uint32_t n = 1; n <= 15; ++n) {
        if (round == 2 && n == 1)
          for (uint32_t a = kData; a < kData + 32; a += 2) PageOf(a)->flags[HalfIndex(a)] &= uint8_t(~(kAccRead | kAccWrite));
        Go(n);
        out.push_back(Take(bytes));
      }
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[14], 0u);
  for (uint32_t offset : {0x4u, 0xCu, 0x10u, 0x14u, 0x1Cu})
    Compare("multiple, data break", p, [&](std::vector<Snapshot>& out) {
      for (int k = 0; k < 8; ++k) Go(40);
      out.push_back(Take(bytes));
      ASSERT_EQ(SetDataBreakAt(kData + offset, 0x3F, 0, 0, 5, nullptr), kOk);
      Go(100000);
      out.push_back(Take(bytes));
      EXPECT_TRUE(g.runResult == 0x900u || g.runResult == 0xA00u) << offset;
      RemoveDataBreakAt(kData + offset);
      Go(100000);
      out.push_back(Take(bytes));
    });
}

// Stack operations one after another in a block find each word from the
// last one's page: pushes (ST RP, ST Ri, ENTER) going down and pops (LEAVE,
// LD @R15+,Ri, LD @R15+,RP) going up, in a recursion whose call loops to
// its own block and whose return mostly does too; each round starts the
// stack at another place about a page boundary, so that the next word is
// sometimes across it (the block leaves before that operation), and pushes
// values that change with the round and the depth. Slices of every length
// end inside and between the blocks.
TEST(Translated, StackWordsAcrossAPageBoundary) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  auto call = [&](uint32_t to) { op({uint16_t(0xD800 | (uint32_t((int32_t(to) - int32_t(at()) - 2) / 2) & 0x7FF))}); };
  constexpr uint32_t kF = 0x40;
  op({Ldi8(120, 4), Ldi8(3, 2)});                            // R4 rounds, R2 mask
  const uint32_t loop = at();
  op({Mov(4, 1), 0x8221, Lsl(2, 1)});                        // R1 = (R4 & 3) * 4
  op({0x9F8F, uint16_t((kStackEdge - 4) >> 16), uint16_t(kStackEdge - 4)});  // LDI:32 #edge-4,R15
  op({0xA61F, Ldi8(3, 0)});                                  // ADD R1,R15; LDI:8 #3,R0
  call(kF), op({Mov(4, 5)});                                 // CALL:D f; MOV R4,R5
  op({Add2(-1, 4), BccTo(kBne, at() + 2, loop)});
  op({BccTo(kBra, at(), at())});
  while (at() < kF) op({kNop});
  // f: RP, R5, a frame with R0 in it and R9 pushed; R5 steps for the next
  // depth, R9 is the frame's address.
  op({0x1781, 0x1705, 0x0F02, 0x1709});                      // ST RP,@-R15; ST R5,@-R15; ENTER #8; ST R9,@-R15
  op({St14(-1, 0), Mov(14, 9), Add2(-1, 0)});                // ST R0,@(R14,-4); MOV R14,R9; ADD2 #-1,R0
  const uint32_t beq = at();
  op({0});
  call(kF), op({Add(1, 5)});                                 // CALL:D f; ADD #1,R5
  p[beq / 2] = BccTo(kBeq, beq, at());
  op({Ld14(-1, 6), 0xA667, 0x0709, 0xA698});                 // LD @(R14,-4),R6; ADD R6,R7; LD @R15+,R9; ADD R9,R8
  op({0x9F90, 0x0705, 0x0781, 0x9F20, 0xA658});              // LEAVE; LD @R15+,R5; LD @R15+,RP; RET:D; ADD R5,R8
  const uint32_t bytes = at();
  Compare("stack words", p, [&](std::vector<Snapshot>& out) {
    ASSERT_EQ(MapArea(kStackEdge, kStackEdge + 0xFFFF, 3), kOk);
    for (uint32_t n = 1; n <= 45; ++n) {
      Go(n);
      out.push_back(Take(bytes));
    }
    for (int k = 0; k < 30; ++k) {
      Go(61);
      out.push_back(Take(bytes));
    }
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_EQ(g.r[14], 0u);
  EXPECT_EQ(g.r[7], 120u * 6);
}

// Word loads and stores through R13 + Rj at the last halfwords of a page
// (the last word at 2 mod 4 runs into the next page): against the general
// loop with the next page mapped (the word's halves from both pages) and
// without it (a guarded access at the page's end), in slices.
TEST(Translated, IndexedWordsAtAPagesEnd) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  constexpr uint32_t kEnd = kData + 0xFFF8;
  op({Ldi8(200, 4), 0x9F8D, uint16_t(kEnd >> 16), uint16_t(kEnd)});  // LDI:32 #kEnd,R13
  const uint32_t outer = at();
  op({Ldi8(0, 1)});
  const uint32_t inner = at();
  op({0x0012, 0xA625, 0x1015});  // LD @(R13,R1),R2; ADD R2,R5; ST R5,@(R13,R1)
  op({Add(2, 1), Cmp(8, 1), BccTo(kBne, at() + 4, inner)});
  op({Add2(-1, 4), BccTo(kBne, at() + 2, outer)});
  op({BccTo(kBra, at(), at())});
  const uint32_t bytes = at();
  for (const bool next : {true, false}) {
    Compare(next ? "words at a page's end, the next page mapped" : "words at a page's end, no next page", p,
            [&](std::vector<Snapshot>& out) {
              if (next) {
                ASSERT_EQ(MapArea(kData + 0x10000, kData + 0x1FFFF, 3), kOk);
              }
              const uint8_t edge[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
              ASSERT_EQ(WriteMemoryForDebugger(kEnd, next ? 12 : 8, edge), kOk);
              for (uint32_t n = 1; n <= 30; ++n) {
                Go(n);
                out.push_back(Take(bytes));
              }
              Go(100000);
              out.push_back(Take(bytes));
            });
    if (next) EXPECT_EQ(g.r[4], 0u);
    else EXPECT_EQ(g.stopAddress, kEnd + 6);  // the word that runs off the page
  }
}

// Every access form of the machine code walking from mapped pages into a
// missing one (the page look-up finds the missing-page record, whose flags
// fail every check): the block stops guarded where the general loop does,
// and once the page is mapped (after the block was made) it runs on into
// it, to the next missing page. A direct move reaches a missing page 0
// inside a block made while it was skipped.
TEST(Translated, AccessesIntoMissingPages) {
  struct Form {
    const char* name;
    std::vector<uint16_t> access;
  };
  const Form forms[] = {
      {"LD @(R13,Rj)", {0x0012}},   {"LDUH @(R13,Rj)", {0x0112}}, {"LDUB @(R13,Rj)", {0x0212}},
      {"ST @(R13,Rj)", {0x1012}},   {"STH @(R13,Rj)", {0x1112}},  {"STB @(R13,Rj)", {0x1212}},
      {"LD @Rj", {0x0452}},         {"LDUH @Rj", {0x0552}},       {"LDUB @Rj", {0x0652}},
      {"ST @Rj", {0x1452}},         {"STH @Rj", {0x1552}},        {"STB @Rj", {0x1652}},
      {"LD @(R14,4)", {Ld14(1, 2)}}, {"ST @(R14,-4)", {St14(-1, 2)}}, {"LDUH @(R14,6)", {0x4032}},
      {"STB @(R14,1)", {0x7012}},   {"STM0, LDM0", {0x8E0F, 0x8C0F}}, {"push, pop", {0x1702, 0x0703}},
  };
  // Slices of 1 to 20 instructions, then the rest in one.
  auto slicesThenRun = [](std::vector<Snapshot>& out, uint32_t bytes) {
    for (uint32_t n = 1; n <= 20; ++n) {
      Go(n);
      out.push_back(Take(bytes));
    }
    Go(100000);
    out.push_back(Take(bytes));
  };
  for (const Form& f : forms) {
    // R13, R14, R5 and R15 step by 0x400 from kData + 0x100: three pages
    // mapped, the fourth missing.
    std::vector<uint16_t> p;
    auto at = [&] { return uint32_t(2 * p.size()); };
    auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
    constexpr uint32_t kBase = kData + 0x100;
    for (uint32_t ri : {13u, 14u, 5u, 15u}) op({uint16_t(0x9F80 | ri), uint16_t(kBase >> 16), uint16_t(kBase)});
    op({0x9B06, 0x0400, 0x9B04, 1000, Ldi8(8, 1), Ldi8(7, 2)});  // LDI:20 #0x400,R6; LDI:20 #1000,R4; R1 8; R2 7
    const uint32_t loop = at();
    p.insert(p.end(), f.access.begin(), f.access.end());
    op({0xA66D, 0xA66E, 0xA665, 0xA66F});  // ADD R6,R13; ADD R6,R14; ADD R6,R5; ADD R6,R15
    op({Add2(-1, 4), BccTo(kBne, at() + 2, loop), BccTo(kBra, at() + 4, at() + 4)});
    const uint32_t bytes = at();
    Compare(f.name, p, [&](std::vector<Snapshot>& out) {
      ASSERT_EQ(MapArea(kData + 0x10000, kData + 0x2FFFF, 3), kOk);
      slicesThenRun(out, bytes);
      EXPECT_TRUE(g.runResult == 0xD00u || g.runResult == 0xE00u) << f.name << " " << g.runResult;
      EXPECT_EQ(g.stopAddress >> 16, (kData >> 16) + 3) << f.name;
      ASSERT_EQ(MapArea(kData + 0x30000, kData + 0x3FFFF, 3), kOk);
      Go(100000);
      out.push_back(Take(bytes));
      EXPECT_EQ(g.stopAddress >> 16, (kData >> 16) + 4) << f.name;
    });
  }
  // DMOV @0x80,R13 and DMOVB R13,@0x30 skipped but once, when R4 is 5.
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  for (const uint16_t move : {uint16_t(0x0820), uint16_t(0x1A30)}) {
    p.clear();
    op({Ldi8(100, 4)});
    const uint32_t loop = at();
    op({Cmp(5, 4), BccTo(kBne, at() + 2, at() + 6), move, Add(1, 7)});
    op({Add2(-1, 4), BccTo(kBne, at() + 2, loop), BccTo(kBra, at() + 4, at() + 4)});
    const uint32_t bytes = at();
    Compare("direct move into a missing page 0", p, [&](std::vector<Snapshot>& out) {
      slicesThenRun(out, bytes);
      EXPECT_EQ(g.r[4], 5u);
      EXPECT_TRUE(g.runResult == 0xD00u || g.runResult == 0xE00u) << g.runResult;
    });
  }
}

// A loop whose accesses keep their addresses (R14, R13 with R1, R5, a
// direct one), so that the machine code checks them once on entry: what
// changes their flags between slices (a data break, a hook, the area
// unmapped and mapped again, the history cleared, code decoded at a
// store's address) is found on the next entry, as the general loop finds
// it at the access.
TEST(Translated, AccessesCheckedOnceEachEntry) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  op({0x9B04, 3000, 0x9B2E, 0x0000, 0x9B2D, 0x0010, 0x9B25, 0x0021, Ldi8(8, 1)});  // R4 3000; R14, R13, R5 (odd), R1 8
  const uint32_t loop = at();
  op({Ld14(1, 2), Add(3, 2), St14(2, 2)});    // LD @(R14,4),R2; ADD #3,R2; ST R2,@(R14,8)
  op({0x0213, 0x9A23, 0x1213});               // LDUB @(R13,R1),R3; EOR R2,R3; STB R3,@(R13,R1)
  op({0x0556, 0xA636, 0x1556});               // LDUH @R5,R6; ADD R3,R6; STH R6,@R5
  op({0x0820, 0xA6D7});                       // DMOV @0x80,R13; ADD R13,R7
  op({0x9B2D, 0x0010});                       // R13 back
  op({Add2(-1, 4), BccTo(kBne, at() + 2, loop), BccTo(kBra, at() + 4, at() + 4)});
  const uint32_t bytes = at();
  Compare("addresses kept through the loop", p, [&](std::vector<Snapshot>& out) {
    ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
    // Long enough for the blocks to be made again after a change drops them.
    auto slices = [&](uint32_t count) {
      for (uint32_t n = 1; n <= count; ++n) {
        Go(13 * n + 50);
        out.push_back(Take(bytes));
      }
    };
    slices(12);
    ASSERT_EQ(SetDataBreakAt(kData + 0x18, 0x3F, 0, 0, 2, nullptr), kOk);  // the STB's byte
    slices(6);
    RemoveDataBreakAt(kData + 0x18);
    ASSERT_EQ(SetHookRange(1, kData + 0x20, kData + 0x21, [](uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t,
                                                           uint32_t* wait, uint32_t) -> uint32_t {
      *wait = 5;
      return 1;
    }), kOk);  // on the LDUH/STH halfword
    slices(6);
    ASSERT_EQ(SetHookRange(0, kData + 0x20, kData + 0x21, nullptr), kOk);
    slices(4);
    ASSERT_EQ(UnmapArea(false, kData, kData + 0xFFFF), kOk);
    slices(3);
    ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 7), kOk);  // with code records now
    slices(6);
    for (uint32_t a = kData; a < kData + 32; a += 2) PageOf(a)->flags[HalfIndex(a)] &= uint8_t(~(kAccRead | kAccWrite));
    slices(6);
    // The stored word decoded as an instruction.
    ASSERT_NE(PredecodeAt(kData + 8), 0u);
    slices(6);
    Go(100000);
    out.push_back(Take(bytes));
  });
}

// Conditional branches that skip forward inside a block (its machine code
// jumps over the skipped instructions): a CRC's bit loop (LSR, BNC over
// EOR) taken and not taken in turn, a skip over a store and an add whose
// store may leave the block (a data break on it), in slices that end
// everywhere, the cycles and counts of both ways against the general loop.
TEST(Translated, BranchesSkippingInsideBlocks) {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  op({0x9F85, 0xEDB8, 0x8320, 0x9B21, 0x0000});      // LDI:32 #poly,R5; LDI:20 #0x20000,R1
  op({0x9B2E, 0x0100, Ldi8(100, 4), 0x9F83, 0xFFFF, 0xFFFF});  // R14 0x20100, R4 100, R3 -1
  const uint32_t outer = at();
  op({0x0610, 0x9A03, Ldi8(8, 6)});                  // LDUB @R1,R0; EOR R0,R3; LDI:8 #8,R6
  const uint32_t bit = at();
  op({0xB013, BccTo(5, at() + 2, at() + 6), 0x9A53});  // LSR #1,R3; BNC over; EOR R5,R3
  op({Add2(-1, 6), BccTo(kBne, at() + 2, bit)});     // ADD2 #-1,R6; BNE bit
  op({Mov(3, 7), 0xB037});                           // MOV R3,R7; LSR #3,R7 (C: bit 2)
  op({BccTo(4, at(), at() + 6), St14(0, 3), Add(1, 8)});  // BC over ST R3,@(R14,0) and ADD #1,R8
  op({Add(1, 1), Add2(-1, 4), BccTo(kBne, at() + 4, outer)});  // ADD #1,R1; ADD2 #-1,R4; BNE outer
  op({BccTo(kBra, at(), at())});
  const uint32_t bytes = at();
  auto data = [] {
    std::vector<uint16_t> table;
    for (uint32_t k = 0; k < 64; ++k) table.push_back(uint16_t(0x9E37 * (k + 1) ^ (k << 9)));
    Code(kData, table);
  };
  Compare("skips inside blocks", p, [&](std::vector<Snapshot>& out) {
    data();
    for (uint32_t round = 0; round < 3; ++round)
      for (uint32_t n = 1; n <= 37; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    ASSERT_EQ(SetDataBreakAt(kData + 0x100, 0x3F, 0, 0, 3, nullptr), kOk);
    Go(100000);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0xA00u);
    RemoveDataBreakAt(kData + 0x100);
    Go(100000);
    out.push_back(Take(bytes));
  });
  EXPECT_EQ(g.r[4], 0u);
  EXPECT_NE(g.r[8], 0u);
  EXPECT_NE(g.r[8], 100u);
}

TEST(Translated, SkipsAfterAShiftOnItsFlagsAndOthers) {
  // LSL #1 then a skip on N and V (BLT: N from the shift, V from before),
  // then one on C alone (BC, the shift's own), each over one ADD and
  // followed by an operation that sets all four flags: the second shift's
  // N, Z and C need not reach the engine, the first one's N must.
  const std::vector<uint16_t> program = {
      0x9F83, 0x1234, 0x5678,    // 0x00 LDI:32 #0x12345678,R3
      Ldi8(40, 6),               // 0x06
      Lsl(1, 3),                 // 0x08 L:
      BccTo(10, 0x0A, 0x0E),     // 0x0A BLT
      Add(1, 8),                 // 0x0C
      Cmp(0, 6),                 // 0x0E
      Lsl(1, 3),                 // 0x10
      BccTo(4, 0x12, 0x16),      // 0x12 BC
      Add(1, 9),                 // 0x14
      Add2(-1, 6),               // 0x16
      BccTo(kBne, 0x18, 0x08),   // 0x18
      BccTo(kBra, 0x1A, 0x1A),   // 0x1A
  };
  CompareWholeRun("skips after a shift", program);
  EXPECT_EQ(g.r[6], 0u);
  // Each shift pair tests one bit of 0x12345678 at an even place twice
  // (N after the first, C after the second): both count its 8 zeros there
  // and the 24 turns after.
  EXPECT_EQ(g.r[8], 32u);
  EXPECT_EQ(g.r[9], 32u);
}

TEST(Translated, TracesThroughASideExitsWayNotYetCovered) {
  // BNE on AND's Z leaves the trace while R4 & 0x18 is not 0 (R4 40 down
  // to 32 and 8 go through); the coverage is cleared between, so that the
  // trace made again marks its way through itself. BEQ after it skips on
  // the same Z, which the marking must not have changed: R6 stays 0.
  const std::vector<uint16_t> program = {
      Ldi8(40, 4),               // 0x00
      Ldi8(0x18, 2),             // 0x02
      Add2(-1, 4),               // 0x04 L:
      Mov(4, 1),                 // 0x06
      0x8221,                    // 0x08 AND R2,R1
      BccTo(kBne, 0x0A, 0x22),   // 0x0A
      Mov(4, 5),                 // 0x0C
      BccTo(kBeq, 0x0E, 0x12),   // 0x0E
      Add(1, 6),                 // 0x10
      Add(1, 7), Add(1, 7), Add(1, 7), Add(1, 7), Add(1, 7), Add(1, 7), Add(1, 7), Add(1, 7),  // 0x12
      Cmp(0, 4),                 // 0x22
      BccTo(kBne, 0x24, 0x04),   // 0x24
      BccTo(kBra, 0x26, 0x26),   // 0x26
  };
  Compare("a side exit's way through", program, [&](std::vector<Snapshot>& out) {
    while (g.r[4] != 28) Go(1);
    out.push_back(Take(0x28));
    // As the coverage service clears it: the records stay, the blocks go.
    for (uint32_t a = kCode; a < kCode + 0x28; a += 2) {
      const uint32_t idx = CodeIndexAt(PageOf(a), a);
      if (idx != kNoCode && idx != 0) g.pool[idx].cover = 0;
    }
    CodeChanged();
    Go(100000);
    out.push_back(Take(0x28));
  });
  EXPECT_EQ(g.r[6], 0u);
  EXPECT_EQ(g.r[7], 128u);
}

// Every direct-address move with two accesses (and the single ones around
// them) in a counted loop: R13 walks the data from kData each turn, the push
// and pop go through R15, and what the loop stores feeds the next turn.
std::vector<uint16_t> DirectTransfers() {
  return {
      Ldi8(100, 4),              // 0x00
      0x9B2F, 0x0020,            // 0x02 LDI:20 #0x20020,R15
      0x9B2D, 0x0000,            // 0x06 L: LDI:20 #0x20000,R13
      0x0C10,                    // 0x0A DMOV @0x40,@R13+
      0x1C12,                    // 0x0C DMOV @R13+,@0x48
      0x0D21,                    // 0x0E DMOVH @0x42,@R13+
      0x1D25,                    // 0x10 DMOVH @R13+,@0x4A
      0x0E44,                    // 0x12 DMOVB @0x44,@R13+
      0x1E4D,                    // 0x14 DMOVB @R13+,@0x4D (R13 odd: the word reads after it too)
      0x0B10,                    // 0x16 DMOV @0x40,@-R15
      0x1B14,                    // 0x18 DMOV @R15+,@0x50
      0xA64D,                    // 0x1A ADD R4,R13
      0x1810,                    // 0x1C DMOV R13,@0x40
      0x0A4D,                    // 0x1E DMOVB @0x4D,R13
      Add2(-1, 4),               // 0x20
      BccTo(kBne, 0x22, 0x06),   // 0x22
      BccTo(kBra, 0x24, 0x24),   // 0x24
  };
}

TEST(Translated, DirectTransfersWithTwoAccesses) {
  // Slices ending everywhere in the loop's block; then a word-write break on
  // a direct address, a halfword-read break on R13's walk, and R15 moved
  // into the code's page (its stores leave the block there) and out of the
  // map (the push stops guarded).
  const std::vector<uint16_t> p = DirectTransfers();
  const uint32_t bytes = uint32_t(2 * p.size());
  Compare("direct transfers", p, [&](std::vector<Snapshot>& out) {
    ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
    uint8_t seed[32];
    for (uint32_t k = 0; k < 32; ++k) seed[k] = uint8_t(0x11 * k + 3);
    ASSERT_EQ(WriteMemoryForDebugger(0x40, 32, seed), kOk);
    for (uint32_t round = 0; round < 4; ++round)
      for (uint32_t n = 1; n <= 17; ++n) {
        Go(n);
        out.push_back(Take(bytes));
      }
    ASSERT_EQ(SetDataBreakAt(0x48, 0x20, 0, 0, 3, nullptr), kOk);
    Go(100000);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0xA00u);
    RemoveDataBreakAt(0x48);
    ASSERT_EQ(SetDataBreakAt(kData + 10, 0x04, 0, 0, 2, nullptr), kOk);
    Go(100000);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0x900u);
    RemoveDataBreakAt(kData + 10);
    Go(50);
    out.push_back(Take(bytes));
    g.r[15] = kCode + 0x8000;
    Go(50);
    out.push_back(Take(bytes));
    g.r[15] = 0x40000;
    Go(50);
    out.push_back(Take(bytes));
    EXPECT_EQ(g.runResult, 0xE00u);
  });
}

// ---------------------------------------------------------------- the plug-in bound
// A plug-in of our own in the process: it logs every event with its cycle
// count, answers reads of kData, swallows writes to kData + 4 and makes
// writes to kData wait 3 cycles; in its cases it also changes the machine
// from inside its events as a plug-in may (a register, the instruction
// about to run, the cycle count, an abort, an interrupt request), or
// scribbles over the records it was handed once it has read them (the
// plug-in loop hands the same records again: each call must find its own
// fields and cleared value and wait slots all the same).
namespace plug {
enum Case {
  kQuiet, kRegister, kRewrite, kClear, kAbort, kRequest, kTimer, kMoveBetween, kRequestTimed, kScribble, kTimerStarted,
  kUnmap, kAbortAtStart, kRewriteNext, kPatchNext, kClearAtStart
};
struct State {
  Case what = kQuiet;
  uint32_t starts = 0;
  std::vector<uint32_t> log;
  uint32_t directReads = 0;
  bool moved = false;
  bool unmapped = false;
  uint32_t patchedAt = 0;
  bool abortAtFetch = false;
  uint8_t patched[2] = {};
};
State st;
int Start(YissInsRecord* r) {
  st.log.insert(st.log.end(), {1, r->address, r->cycleLow});
  ++st.starts;
  if (st.moved) {
    WriteRegisterForDebugger(13, kData);
    st.moved = false;
  }
  if (st.what == kRegister && st.starts % 37 == 0) WriteRegisterForDebugger(7, g.r[7] + 100);
  if (st.what == kRewrite && st.starts % 53 == 0) {
    // The same word again: the instruction about to run is decoded anew.
    uint8_t b[2];
    ReadMemoryForDebugger(r->address, 2, b);
    WriteMemoryForDebugger(r->address, 2, b);
  }
  if ((st.what == kRequest || st.what == kRequestTimed) && st.starts % 41 == 0) SetInterrupt(16, 16, 0, 0x80);
  if (st.what == kScribble) *r = YissInsRecord{~r->address, ~r->cycleLow};
  // A timer started by the plug-in inside a slice that no timed request
  // bounded: its requests fall due within what is left of the slice.
  if (st.what == kTimerStarted && st.starts == 1500) SetInterrupt(17, 20, 97, 0x81);
  if (st.what == kClearAtStart && st.starts % 100 == 0) ClearTimers();
  // The ports' page (R14's data and the stack) taken out of the map for one
  // instruction now and then: an access in it stops guarded; the next start
  // event maps it again (its hook with it, its contents cleared).
  if (st.unmapped) {
    MapArea(kData, kData + 0xFFFF, 3);
    st.unmapped = false;
  } else if (st.what == kUnmap && st.starts % 97 == 0) {
    UnmapArea(false, kData, kData + 0xFFFF);
    st.unmapped = true;
  }
  // A stop asked for before the instruction: it still runs, then the slice ends.
  if (st.what == kAbortAtStart && st.starts % 211 == 0) g.abortRequested = 1;
  if (st.what == kAbortAtStart && st.starts % 211 == 100) st.abortAtFetch = true;
  if (st.what == kRewriteNext && st.starts % 59 == 0) {
    // The instruction after this one written again (the same word).
    uint8_t b[2];
    ReadMemoryForDebugger(r->address + 2, 2, b);
    WriteMemoryForDebugger(r->address + 2, 2, b);
  }
  if (st.what == kPatchNext && st.starts % 61 == 0 && !st.patchedAt) {
    // The instruction after this one becomes a NOP for two instructions,
    // then gets its word back.
    static const uint8_t nop[2] = {uint8_t(kNop >> 8), uint8_t(kNop)};
    st.patchedAt = r->address + 2;
    ReadMemoryForDebugger(st.patchedAt, 2, st.patched);
    WriteMemoryForDebugger(st.patchedAt, 2, nop);
  } else if (st.patchedAt && st.starts % 61 == 2) {
    WriteMemoryForDebugger(st.patchedAt, 2, st.patched);
    st.patchedAt = 0;
  }
  return 0;
}
int End(uint32_t cycleLow) {
  // The PC and PS (the flags) as a plug-in reads them at the end of an instruction.
  uint32_t pc = 0, ps = 0;
  ReadRegisterForDebugger(23, &pc);
  ReadRegisterForDebugger(22, &ps);
  st.log.insert(st.log.end(), {2, cycleLow, pc, ps});
  if (st.what == kClear && st.starts % 100 == 0) ClearTimers();
  if (st.what == kAbort && st.starts == 777) g.abortRequested = 1;
  return 0;
}
// The accesses with the frame registers as a plug-in sees them meanwhile
// (LEAVE's R15 set before its read, a push's and ENTER's after the write).
int Read(YissReadRecord* r) {
  st.log.insert(st.log.end(), {3, r->address, r->size, r->cycleLow, r->attribute, g.r[14], g.r[15]});
  if (st.abortAtFetch) {
    // The next read the plug-in sees (a fetch or an access) asks for the stop.
    g.abortRequested = 1;
    st.abortAtFetch = false;
  }
  // Once, R13 out of the map between a direct move's read and its write
  // (which then stops guarded); the next start event puts it back.
  if (st.what == kMoveBetween && r->address == 0x40 && ++st.directReads == 5) {
    WriteRegisterForDebugger(13, 0x40000);
    st.moved = true;
  }
  if (st.what == kScribble) {
    // A wait, an answer that does not count but for kData, then the record's fields.
    *r->wait = 9;
    *r->value = 0x5555;
    const bool answer = r->address == kData;
    if (answer) *r->value = 0x1230 + st.starts, *r->wait = 0;
    *r = YissReadRecord{~r->address, 99, 1, 7, nullptr, nullptr, 5};
    return answer ? 0 : 1;
  }
  if (r->address != kData) return 1;
  *r->value = 0x1230 + st.starts;
  return 0;
}
int Write(YissWriteRecord* r) {
  st.log.insert(st.log.end(), {4, r->address, r->size, r->value, r->cycleLow, g.r[14], g.r[15]});
  if (r->address == kData) *r->wait = 3;
  const int taken = r->address == kData + 4 ? 0 : 1;
  if (st.what == kScribble) *r = YissWriteRecord{~r->address, 99, ~r->value, 1, 7, nullptr, 5};
  return taken;
}
void Interrupt(uint32_t vector, uint32_t cycleLow) { st.log.insert(st.log.end(), {5, vector, cycleLow}); }
// Another peripheral's hook on a few words of the data: its calls go into
// the log too, with a wait.
uint32_t OtherHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait,
                   uint32_t attr) {
  st.log.insert(st.log.end(), {6, address, kind, cycLo, attr, *data});
  *wait = 2;
  return 1;
}
// The engine's access hook for the plug-in, as the back-end makes it.
uint32_t Hook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait, uint32_t attr) {
  const uint32_t size = kind & 7, mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  uint32_t w = 0, value = *data & mask;
  int r;
  if ((kind & 0xF0) == 0x20) {
    YissWriteRecord rec{address, size, value, cycLo, 0, &w, attr};
    r = Write(&rec);
  } else {
    YissReadRecord rec{address, size, cycLo, 0, &value, &w, attr};
    r = Read(&rec);
    *data = (*data & ~mask) | (value & mask);
  }
  *wait = w;
  return uint32_t(r);
}
// Bound while it lives (the engine's other tests run without it).
struct Bound {
  Bound() {
    g.pluginInsStart = Start;
    g.pluginInsEnd = End;
    g.pluginReadEvent = Read;
    g.pluginWriteEvent = Write;
    g.pluginInterrupt = Interrupt;
    SetPluginAccessHook(Hook);
    g.pluginEnabled = g.pluginActive = 1;
  }
  ~Bound() {
    g.pluginEnabled = g.pluginActive = 0;
    SetPluginAccessHook(nullptr);
    g.pluginInsStart = nullptr;
    g.pluginInsEnd = nullptr;
    g.pluginReadEvent = nullptr;
    g.pluginWriteEvent = nullptr;
    g.pluginInterrupt = nullptr;
  }
};
}  // namespace plug

// Read-modify-write, stack, multiple and direct-address transfers on the
// plug-in's ports at kData (a read it answers, a write it makes wait) and
// on memory mapped before it was bound (no hook): R5 at kPlain, the stack
// at the SSP (hooked) and for a while at kPlain too.
constexpr uint32_t kPlain = 0x30000;
std::vector<uint16_t> MemoryFormsProgram() {
  std::vector<uint16_t> p = {
      Ldi8(200, 4),   // R4 200
      0x9B2E, 0x0000, // LDI:20 #0x20000,R14
      0x9B35, 0x0100, // LDI:20 #0x30100,R5
  };
  const uint32_t loop = uint32_t(2 * p.size());
  p.insert(p.end(), {
      0xA641,          // L: ADD R4,R1
      0x841E,          // AND R1,@R14
      0x951E,          // ORH R1,@R14
      0x9E15,          // EORB R1,@R5
      0x8415,          // AND R1,@R5
      0x807E,          // BANDL #7,@R14
      0x9115,          // BORH #1,@R5
      0x88FE,          // BTSTL #15,@R14
      0x0453,          // LD @R5,R3
      0x1704,          // ST R4,@-R15
      0x1781,          // ST RP,@-R15
      0x8E0F,          // STM0 (R7, R6, R5, R4)
      0x8C0F,          // LDM0 (R0 to R3)
      0x0781,          // LD @R15+,RP
      0x0706,          // LD @R15+,R6
      Mov(15, 9),      // the stack to kPlain for a while
      Mov(5, 15),
      0x1701,          // ST R1,@-R15
      0x0F02,          // ENTER #8
      0x9F90,          // LEAVE
      0x0702,          // LD @R15+,R2
      Mov(9, 15),
      0x9B2D, 0x0000,  // LDI:20 #0x20000,R13
      0x0C10,          // DMOV @0x40,@R13+
      0x1C12,          // DMOV @R13+,@0x48
      0x0B12,          // DMOV @0x48,@-R15
      0x1B10,          // DMOV @R15+,@0x40
      Add2(-1, 4),
  });
  p.push_back(BccTo(kBne, uint32_t(2 * p.size()), loop));
  p.push_back(BccTo(kBra, uint32_t(2 * p.size()), uint32_t(2 * p.size())));
  return p;
}

// Every form the plug-in path's machine code makes itself or calls for:
// the register arithmetic (flags from changing data), moves, the logical,
// shift and extension operations, the loads and stores of each size and
// address form on the plug-in's ports (R14: a read it answers, a write it
// takes), on hooked memory (R13, the stack) and in the low page (DMOV), an
// LDI:20 (two fetched halfwords), and every condition of a branch, each
// skipping a NOP. R1 starts near the largest positive word, so that the
// arithmetic overflows now and then (V as the branches and PS read it).
std::vector<uint16_t> MachineCodeFormsProgram() {
  std::vector<uint16_t> p = {
      Ldi8(200, 4),           // R4 200
      0x9B2E, 0x0000,         // LDI:20 #0x20000,R14
      0x9B2D, 0x0100,         // LDI:20 #0x20100,R13
      0x9F81, 0x7FFF, 0xFD00, // LDI:32 #0x7FFFFD00,R1
  };
  const uint32_t loop = uint32_t(2 * p.size());
  p.insert(p.end(), {
      0xA641, Add(3, 2), Add2(-2, 3), 0xAC13,  // L: ADD R4,R1; ADD #3,R2; ADD2 #-2,R3; SUB R1,R3
      0xA245, 0xA016, 0xA1D6, 0xAE16,          // ADDN R4,R5; ADDN #1,R6; ADDN2 #-3,R6; SUBN R1,R6
      Mov(1, 7), kNop, Cmp(5, 3), 0xAA21,      // MOV R1,R7; NOP; CMP #5,R3; CMP R2,R1
      0x8242, 0x9212, 0x9A62, 0xB012, 0xB827,  // AND R4,R2; OR R1,R2; EOR R6,R2; LSR #1,R2; ASR #2,R7
      0x9797, 0x97A6, 0x97B5,                  // EXTUB R7; EXTSH R6; EXTUH R5
      0x14D1, 0x05D8, 0x1102, 0x0209,          // ST R1,@R13; LDUH @R13,R8; STH R2,@(R13,R0); LDUB @(R13,R0),R9
      0x7013, 0x601C, 0x5015, 0x4018,          // STB R3,@(R14,1); LDUB @(R14,1),R12; STH R5,@(R14,2); LDUH @(R14,2),R8
      Ld14(0, 9), St14(1, 4), 0x1322, 0x031C,  // LD @R14,R9 (answered); ST R4,@(R14,4) (taken); ST R2,@(R15,8); LD @(R15,4),R12
      0x1812, 0x1925, 0x1A4C, 0x0812,          // DMOV R13,@0x48; DMOVH R13,@0x4A; DMOVB R13,@0x4C; DMOV @0x48,R13
      0x0925, 0x0A4C, 0x9B2D, 0x0100,          // DMOVH @0x4A,R13; DMOVB @0x4C,R13; LDI:20 #0x20100,R13
      0xAA21,                                  // CMP R2,R1
  });
  for (uint32_t cc = 0; cc < 16; ++cc) {
    const uint32_t at = uint32_t(2 * p.size());
    p.push_back(BccTo(cc, at, at + 4));
    p.push_back(kNop);
    if (cc == 7) p.push_back(0xAA12);  // CMP R1,R2
  }
  p.push_back(Add2(-1, 4));
  p.push_back(BccTo(kBne, uint32_t(2 * p.size()), loop));
  p.push_back(BccTo(kBra, uint32_t(2 * p.size()), uint32_t(2 * p.size())));
  return p;
}

// Loads and stores the plug-in path's machine code cannot make itself: on
// words another hook shares (kData + 0x40, see below), on the standby
// control halfword (0x480, its own hook), on a word with a data break that
// stops now and then (kData + 0x48) and on one whose break never matches
// (kData + 0x4C); each between accesses it makes (R14's ports), whose
// bytes, halfwords and words read back from memory add up in R6 and R7.
std::vector<uint16_t> SlowAccessesProgram() {
  std::vector<uint16_t> p = {
      Ldi8(200, 4),   // R4 200
      0x9B2E, 0x0000, // LDI:20 #0x20000,R14
      0x9B2D, 0x0040, // LDI:20 #0x20040,R13
      0x9B05, 0x0480, // LDI:20 #0x480,R5
      0x9B20, 0x0007, // LDI:20 #0x20007,R0
  };
  const uint32_t loop = uint32_t(2 * p.size());
  p.insert(p.end(), {
      0xA641,          // L: ADD R4,R1
      0x04D2,          // LD @R13,R2 (the other hook)
      St14(1, 2),      // ST R2,@(R14,4) (taken by the plug-in)
      0x15D1,          // STH R1,@R13
      0x0653,          // LDUB @R5,R3 (the standby control halfword)
      0x0558,          // LDUH @R5,R8
      0x1653,          // STB R3,@R5 (0x480: no effect beside STBYC's)
      Ld14(0, 9),      // LD @R14,R9 (answered)
      St14(18, 1),     // ST R1,@(R14,0x48) (the break that stops)
      Ld14(18, 8),     // LD @(R14,0x48),R8
      St14(19, 1),     // ST R1,@(R14,0x4C) (the break that never matches)
      Ld14(9, 12),     // LD @(R14,0x24),R12
      0x7051, 0x6052,  // STB R1,@(R14,5); LDUB @(R14,5),R2 (odd)
      0xA626,          // ADD R2,R6
      0x7061, 0x6062,  // STB R1,@(R14,6); LDUB @(R14,6),R2 (even)
      0xA626,          // ADD R2,R6
      0x5031, 0x4032,  // STH R1,@(R14,6); LDUH @(R14,6),R2
      0xA627,          // ADD R2,R7
      St14(2, 1), Ld14(2, 2),  // ST R1,@(R14,8); LD @(R14,8),R2
      0xA627,          // ADD R2,R7
      0x1610, 0x0602,  // STB R1,@R0; LDUB @R0,R2 (from kData + 7 on, a byte further each turn:
      0xA626,          // ADD R2,R6     the history of halfwords first touched here)
      Add(1, 0),       // ADD #1,R0
      Add2(-1, 4),
  });
  p.push_back(BccTo(kBne, uint32_t(2 * p.size()), loop));
  p.push_back(BccTo(kBra, uint32_t(2 * p.size()), uint32_t(2 * p.size())));
  return p;
}

// Stores over code with the plug-in bound, each turn of the loop: a
// halfword, a word (two instructions) and a byte, each changing what the
// instructions at C add to R12, which run every 49th turn only (so that
// they stay outside the runs of machine code: once decoded, each store
// over them must have them decoded again).
std::vector<uint16_t> StoresOverCodeProgram() {
  return {
      Ldi8(200, 4),              // 0x00 R4 200
      0x9B2E, 0x0000,            // 0x02 LDI:20 #0x20000,R14
      Ldi8(49, 3),               // 0x06 R3 49
      Ldi8(0x30, 1),             // 0x08 R1 the halfword's change
      0x9F82, 0x0020, 0x00C0,    // 0x0A LDI:32 #0x002000C0,R2: the word's
      Ldi8(1, 13),               // 0x10 R13 the byte's
      0x9B15, 0x003E,            // 0x12 LDI:20 #C,R5
      0x9B16, 0x0040,            // 0x16 LDI:20 #C+2,R6
      0x9B17, 0x0044,            // 0x1A LDI:20 #C+6,R7
      0x9B08, Add(1, 12),        // 0x1E LDI:20 #(ADD #1,R12),R8
      0x9F89, Add(1, 12), Add(4, 12),  // 0x22 LDI:32 #(ADD #1,R12; ADD #4,R12),R9
      Ldi8(0xA4, 0),             // 0x28 R0 ADD's high byte
      0x9A18,                    // 0x2A L: EOR R1,R8
      0x1558,                    // 0x2C STH R8,@R5
      0x9A29,                    // 0x2E EOR R2,R9
      0x1469,                    // 0x30 ST R9,@R6
      0x9AD0,                    // 0x32 EOR R13,R0
      0x1670,                    // 0x34 STB R0,@R7
      St14(1, 4),                // 0x36 ST R4,@(R14,4)
      Add2(-1, 3),               // 0x38
      BccTo(kBne, 0x3A, 0x46),   // 0x3A
      Ldi8(49, 3),               // 0x3C
      Add(1, 12),                // 0x3E C: ADD #1,R12 or ADD #2,R12
      Add(1, 12),                // 0x40 ADD #1,R12 or ADD #3,R12
      Add(4, 12),                // 0x42 ADD #4,R12 or ADD #8,R12
      Add(1, 12),                // 0x44 ADD #1,R12 or ADD2 #-15,R12
      Add2(-1, 4),               // 0x46
      BccTo(kBne, 0x48, 0x2A),   // 0x48
      BccTo(kBra, 0x4A, 0x4A),   // 0x4A
  };
}

// The calls, returns, jumps and frames the plug-in path's machine code
// makes: CALL:D and CALL to labels and through a register, with slots of
// each kind it makes (NOP, LDI, MOV inline; ADD through its executor), RET,
// RET:D and JMP:D, JMP @R13 back to RP (its destination changes at each
// call: handed back), a recursion on R0 with ST RP,@-R15, ENTER, a local,
// LEAVE, LD @R15+,RP; and the stack on the plug-in's ports: a push it makes
// wait and a pop it answers (ST and LD of Ri, ENTER and LEAVE), the RP push
// it takes (memory unchanged) and the pop after it; pushes and pops of the
// other dedicated registers and of R15 itself. It runs on the user
// stack, so that the interrupt entries push on the system stack, never on
// the ports.
std::vector<uint16_t> CallsAndFramesProgram() {
  std::vector<uint16_t> p;
  auto at = [&] { return uint32_t(2 * p.size()); };
  auto op = [&](std::initializer_list<uint16_t> w) { p.insert(p.end(), w); };
  auto call = [&](bool delayed, uint32_t to) {
    op({uint16_t((delayed ? 0xD800 : 0xD000) | (uint32_t((int32_t(to) - int32_t(at()) - 2) / 2) & 0x7FF))});
  };
  auto r15 = [&](uint32_t a) { op({uint16_t(0x9B0F | (a >> 16) << 4), uint16_t(a)}); };  // LDI:20 #a,R15
  constexpr uint32_t kJ = 0x58, kF = 0x60, kF2 = 0x80, kH = 0x90;
  op({Ldi8(200, 4), 0x9B2E, 0x0000});                                  // R4 200, R14 kData
  op({0x9320}), r15(kData + 0x4000);                                   // ORCCR #0x20: R15 the USP
  op({0x9F85, uint16_t((kCode + kH) >> 16), uint16_t(kCode + kH)});    // LDI:32 #h,R5
  op({0x9F86, uint16_t((kCode + kJ) >> 16), uint16_t(kCode + kJ)});    // LDI:32 #j,R6
  const uint32_t loop = at();
  op({Ldi8(5, 0)});
  call(true, kF), op({Add(1, 1)});  // CALL:D f; ADD #1,R1
  op({0x9715});                     // CALL @R5 (h)
  op({0x9F15, Ldi8(9, 2)});         // CALL:D @R5; LDI:8 #9,R2
  call(false, kF2);                 // CALL f2
  op({Mov(15, 9)});
  r15(kData + 4), op({0x1704, 0x0703});  // ST R4,@-R15 (waits); LD @R15+,R3 (answered)
  r15(kData + 8), op({0x1781, 0x0781});  // ST RP,@-R15 (taken); LD @R15+,RP
  r15(kData + 4), op({0x0F01, 0x9F90});  // ENTER #4 (waits); LEAVE (R14 answered)
  op({0x9B2E, 0x0000, Mov(9, 15)});      // R14 kData; R15 back
  op({0x9F06, kNop});                    // JMP:D @R6 (j); NOP
  while (at() < kJ) op({kNop});
  op({Add2(-1, 4), Cmp(0, 4), BccTo(kBne, at() + 4, loop)});  // j
  op({BccTo(kBra, at(), at())});
  while (at() < kF) op({kNop});
  // f: recursion on R0, a local in its frame summed into R8 on the way back.
  op({0x1781, 0x0F02, St14(-1, 0), Add2(-1, 0)});  // ST RP,@-R15; ENTER #8; ST R0,@(R14,-4); ADD2 #-1,R0
  const uint32_t beq = at();
  op({0});
  call(true, kF), op({Mov(0, 2)});                 // CALL:D f; MOV R0,R2
  op({Ld14(-1, 7), 0xA678});                       // LD @(R14,-4),R7; ADD R7,R8
  p[beq / 2] = BccTo(kBeq, beq, at());
  op({0x9F90, 0x0781, 0x9F20, Add(2, 8)});         // LEAVE; LD @R15+,RP; RET:D; ADD #2,R8
  while (at() < kF2) op({kNop});
  // f2: ADD #1,R12; ST MDL,@-R15; LD @R15+,MDH; ST R15,@-R15 (the decremented
  // value); LD @R15+,R15 (the word plus 4); ST SSP,@-R15; LD @R15+,R3; RET
  op({Add(1, 12), 0x1785, 0x0784, 0x170F, 0x070F, 0x1782, 0x0703, 0x9720});
  while (at() < kH) op({kNop});
  op({0xB71D, Add(3, 12), 0x970D});                // h: MOV RP,R13; ADD #3,R12; JMP @R13
  return p;
}

// XCHB and the push and pop of PS on the plug-in's ports (R14, the stack)
// and on plain memory (R5): the pushed PS has I cleared behind it (ANDCCR),
// so that a request made meanwhile is taken right after the pop.
std::vector<uint16_t> PsAndExchangeProgram() {
  std::vector<uint16_t> p = {
      Ldi8(200, 4),   // R4 200
      0x9B2E, 0x0000, // LDI:20 #0x20000,R14
      0x9B35, 0x0100, // LDI:20 #0x30100,R5
  };
  const uint32_t loop = uint32_t(2 * p.size());
  p.insert(p.end(), {
      0xA641,  // L: ADD R4,R1
      0x8AE1,  // XCHB @R14,R1
      0x8A52,  // XCHB @R5,R2
      0x1790,  // ST PS,@-R15
      0x83EF,  // ANDCCR #0xEF
      0xA612,  // ADD R1,R2
      0x0790,  // LD @R15+,PS
      0x1790,  // ST PS,@-R15
      0x0707,  // LD @R15+,R7
      Add2(-1, 4),
  });
  p.push_back(BccTo(kBne, uint32_t(2 * p.size()), loop));
  p.push_back(BccTo(kBra, uint32_t(2 * p.size()), uint32_t(2 * p.size())));
  return p;
}

TEST(Translated, PluginSeesWhatTheGeneralLoopShows) {
  const struct {
    const char* name;
    plug::Case what;
  } cases[] = {{"quiet", plug::kQuiet},           {"register written", plug::kRegister},
               {"instruction rewritten", plug::kRewrite}, {"cycles cleared", plug::kClear},
               {"abort", plug::kAbort},           {"interrupt requested", plug::kRequest},
               {"timer", plug::kTimer},           {"register moved between accesses", plug::kMoveBetween},
               {"interrupt requested, timer running", plug::kRequestTimed},
               {"records scribbled over", plug::kScribble},
               {"timer started by the plug-in", plug::kTimerStarted},
               {"ports unmapped and mapped again", plug::kUnmap},
               {"abort at a start event or a read", plug::kAbortAtStart},
               {"next instruction rewritten", plug::kRewriteNext},
               {"next instruction a NOP for a while", plug::kPatchNext},
               {"cycles cleared at a start event", plug::kClearAtStart}};
  std::vector<NamedProgram> programs = Loops();
  programs.push_back({"jumps", JumpsProgram()});
  programs.push_back({"memory forms", MemoryFormsProgram()});
  programs.push_back({"PS and XCHB", PsAndExchangeProgram()});
  programs.push_back({"machine-code forms", MachineCodeFormsProgram()});
  programs.push_back({"slow accesses", SlowAccessesProgram()});
  programs.push_back({"stores over code", StoresOverCodeProgram()});
  programs.push_back({"calls and frames", CallsAndFramesProgram()});
  // The fast path with its machine code for the hot runs, and without.
  for (const bool code : {true, false}) {
  const uint64_t codeRuns = PluginCodeRuns();
  for (const NamedProgram& program : programs)
    for (const auto& c : cases) {
      SetPluginCode(code);
      const uint64_t caseRuns = PluginCodeRuns();
      struct Run {
        std::vector<Snapshot> points;
        std::vector<std::vector<uint32_t>> logs;
      } runs[2];
      for (int general = 0; general < 2; ++general) {
        plug::Bound bound;
        InitEngine();
        // Mapped before the plug-in's hook is installed: plain memory.
        ASSERT_EQ(MapArea(kPlain, kPlain + 0xFFFF, 3), kOk);
        // Mapped while the plug-in is active: its hook is on every halfword.
        SetPluginAccessHook(plug::Hook);
        g.pluginActive = 1;
        ASSERT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
        ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
        ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
        ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
        // Another hook on two words of the data, and data breaks beside
        // them: one stopping at every 151st access, one never matching.
        ASSERT_EQ(SetHookRange(1, kData + 0x40, kData + 0x47, plug::OtherHook), kOk);
        ASSERT_EQ(SetDataBreakAt(kData + 0x48, 0x30, 0, 0, 150, nullptr), kOk);
        ASSERT_EQ(SetDataBreakAt(kData + 0x4C, 0xE0, 0x12345678, 0xFFFFFFFF, 0, nullptr), kOk);
        std::vector<uint16_t> words = program.words;
        if (program.data != kData) {
          // Its R14 at kData all the same: the plug-in's ports.
          words[0x02 / 2] = 0x9B2E;
          words[0x04 / 2] = 0x0000;
        }
        Code(kCode, words);
        // Vector 16 (requests) counts in R10, 17 (the timer) in R11.
        for (uint32_t v : {16u, 17u}) {
          const uint32_t at = kCode + 0x400 + 0x10 * (v - 16);
          const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
          ASSERT_EQ(WriteMemoryUnits(g.tbr + 0x3FC - v * 4, 1, 4, w), kOk);
          Code(at, {Add(1, 10 + (v - 16)), 0x9730});  // ADD #1,Rn; RETI
        }
        WriteSsp(kData + 0x8000);
        g.flagI = 1;
        g.ilm = 31;
        g.interruptsEnabled = 1;
        g.pc = kCode;
        SetTraceControl(general ? 1 : 0, nullptr, 0, 0);
        plug::st = plug::State{};
        plug::st.what = c.what;
        if (c.what == plug::kTimer || c.what == plug::kMoveBetween || c.what == plug::kRequestTimed) {
          ASSERT_EQ(SetInterrupt(17, 20, 97, 0x81), kOk);
        }
        auto point = [&] {
          runs[general].points.push_back(Take(0x22));
          runs[general].logs.push_back(plug::st.log);
          plug::st.log.clear();
        };
        for (uint32_t n = 1; n <= 23; ++n) {
          Go(n);
          point();
        }
        for (uint32_t n : {1000u, 4000u, 20000u}) {
          Go(n);
          point();
        }
        if (c.what == plug::kRequest || c.what == plug::kRequestTimed) {
          EXPECT_GT(g.r[10], 0u) << program.name;
        }
        if (c.what == plug::kTimer || c.what == plug::kRequestTimed || c.what == plug::kTimerStarted) {
          EXPECT_GT(g.r[11], 0u) << program.name;
        }
        if (c.what == plug::kQuiet && program.words == CallsAndFramesProgram()) {
          // All its turns ran, each through f, f2 and h (twice).
          EXPECT_EQ(g.r[4], 0u);
          EXPECT_EQ(g.r[12], 200u * 7);
        }
        if (c.what == plug::kClearAtStart) {
          // Counted from the last clear, at most 99 instructions before.
          EXPECT_LT(g.cycleCount, 2000u) << program.name;
        }
        if (c.what == plug::kMoveBetween && program.words == MemoryFormsProgram()) {
          EXPECT_GE(plug::st.directReads, 5u);
          bool guarded = false;
          for (const Snapshot& point : runs[general].points) guarded |= point.runResult == 0xE00;
          EXPECT_TRUE(guarded);
        }
      }
      SetPluginCode(true);
      const std::string what = std::string(program.name) + ", " + c.name + (code ? "" : ", no machine code");
      // The code runs with a timer's request bounding the slices too.
      if ((c.what == plug::kQuiet || c.what == plug::kTimer) &&
          (program.words == MachineCodeFormsProgram() || program.words == CallsAndFramesProgram())) {
        EXPECT_EQ(PluginCodeRuns() > caseRuns, code) << what;
      }
      ASSERT_EQ(runs[0].points.size(), runs[1].points.size()) << what;
      for (size_t k = 0; k < runs[0].points.size(); ++k) {
        EXPECT_TRUE(runs[0].points[k] == runs[1].points[k]) << what << ", point " << k << "\n  fast    "
                                                            << Describe(runs[0].points[k]) << "\n  general "
                                                            << Describe(runs[1].points[k]);
        EXPECT_EQ(runs[0].logs[k], runs[1].logs[k]) << what << ", point " << k;
      }
      // The plug-in answered the loop's reads and its waits were counted.
      EXPECT_FALSE(runs[0].logs.back().empty()) << what;
    }
  EXPECT_EQ(PluginCodeRuns() > codeRuns, code);
  }
}

// A hook other than the plug-in's on the halfwords of a hot loop's
// instructions, while the plug-in is bound: each fetch of a decoded
// instruction adds the hook's result and its wait to the cycles, in the
// general loop, the plug-in loop and its machine code alike; the plug-in's
// own fetch reports add their wait only.
namespace fetchcount {
uint32_t result = 0, wait = 0, calls = 0;
uint32_t Hook(uint32_t, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* w, uint32_t) {
  if (kind == 0x11) ++calls;
  *w = wait;
  return result;
}
}  // namespace fetchcount

TEST(Translated, FetchHookResultAndWaitCounted) {
  // L: ADD #1,R1; NOP; ADD2 #-1,R4; BNE L; BRA .
  const std::vector<uint16_t> program = {Ldi8(200, 4), Add(1, 1), kNop, Add2(-1, 4), BccTo(kBne, 0x08, 0x02),
                                         BccTo(kBra, 0x0A, 0x0A)};
  const struct {
    const char* name;
    bool general, code;
  } paths[] = {{"general loop", true, false}, {"plug-in loop", false, false}, {"machine code", false, true}};
  for (const auto& path : paths) {
    uint64_t cycles[2] = {};
    uint32_t calls[2] = {};
    for (int hooked = 0; hooked < 2; ++hooked) {
      plug::Bound bound;
      plug::st = plug::State{};
      SetPluginCode(path.code);
      InitEngine();
      SetPluginAccessHook(plug::Hook);
      g.pluginActive = 1;
      ASSERT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
      ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
      Code(kCode, program);
      fetchcount::result = hooked ? 100 : 0;
      fetchcount::wait = hooked ? 4 : 0;
      fetchcount::calls = 0;
      // On the NOP and on the plug-in's halfwords around it.
      ASSERT_EQ(SetHookRange(1, kCode + 4, kCode + 5, fetchcount::Hook), kOk);
      g.pc = kCode;
      SetTraceControl(path.general ? 1 : 0, nullptr, 0, 0);
      for (uint32_t n : {3u, 50u, 400u, 1000u}) Go(n);
      EXPECT_EQ(g.r[4], 0u) << path.name;
      cycles[hooked] = g.cycleCount;
      calls[hooked] = fetchcount::calls;
    }
    SetPluginCode(true);
    // The first fetch decodes the NOP: neither its result nor its wait counts.
    ASSERT_EQ(calls[1], 200u) << path.name;
    EXPECT_EQ(cycles[1] - cycles[0], uint64_t(calls[1] - 1) * (100 + 4)) << path.name;
  }
}

// A plug-in whose read or write event, at the loop's 3000th access of that
// kind, frees the data page and perhaps maps it again with a mark in it:
// the access's memory part must use the page that is there after the
// event, or none, never the freed one (which AddressSanitizer reports, and
// whose old contents a read would return).
namespace unmapping {
enum Action { kFree, kMapDataAgain };
bool onWrite = false;
Action action = kFree;
uint32_t reads = 0, writes = 0;
void Act() {
  FreePage(kData >> 16);
  if (action == kMapDataAgain) {
    ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
    const uint8_t mark[4] = {0x5A, 0x5A, 0x5A, 0x5A};
    ASSERT_EQ(WriteMemoryUnits(kData + 0x100, 1, 4, mark), kOk);
  }
}
int Read(YissReadRecord* r) {
  if (r->address == kData + 0x100 && ++reads == 3000 && !onWrite) Act();
  return 1;
}
int Write(YissWriteRecord* r) {
  if (r->address == kData + 0x104 && ++writes == 3000 && onWrite) Act();
  return 1;
}
uint32_t Hook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait,
              uint32_t attr) {
  const uint32_t size = kind & 7;
  uint32_t w = 0, value = *data;
  int r;
  if ((kind & 0xF0) == 0x20) {
    YissWriteRecord rec{address, size, value, cycLo, 0, &w, attr};
    r = Write(&rec);
  } else {
    YissReadRecord rec{address, size, cycLo, 0, &value, &w, attr};
    r = Read(&rec);
    *data = value;
  }
  *wait = w;
  return uint32_t(r);
}
}  // namespace unmapping

TEST(Translated, PluginUnmappingThePageInItsEvent) {
  // The same two accesses as a load and a store, and as a pop and a push.
  const struct {
    const char* name;
    std::vector<uint16_t> words;
  } programs[] = {
      // L: LD @(R14,0x100),R1; ST R2,@(R14,0x104); ADD2 #-1,R4; BNE L; BRA .
      {"load and store",
       {0x9B34, 0x1388,  // LDI:20 #0x31388,R4: more turns than accesses watched
        0x9B2E, 0x0000,  // LDI:20 #kData,R14
        Ld14(0x40, 1), St14(0x41, 2), Add2(-1, 4), BccTo(kBne, 0x0E, 0x08), BccTo(kBra, 0x10, 0x10)}},
      // L: LDI:20 #kData+0x100,R15; LD @R15+,R1; ADD #4,R15; ST R2,@-R15; ADD2 #-1,R4; BNE L; BRA .
      {"pop and push",
       {0x9B34, 0x1388, 0x9B2E, 0x0000,
        0x9B2F, 0x0100, 0x0701, Add(4, 15), 0x1702, Add2(-1, 4), BccTo(kBne, 0x14, 0x08), BccTo(kBra, 0x16, 0x16)}},
  };
  const struct {
    const char* name;
    bool onWrite;
    unmapping::Action action;
    uint32_t r1, newWord;  // R1 after the run; the word at kData + 0x104 when the page is there again
    uint32_t result;       // the next access stops guarded, or the slice runs out
  } cases[] = {
      {"read, page freed", false, unmapping::kFree, 0, 0, 0xE00},
      {"read, page mapped again", false, unmapping::kMapDataAgain, 0x5A5A5A5A, 0x22222222, 0x100},
      {"write, page freed", true, unmapping::kFree, 0x11111111, 0, 0xD00},
      {"write, page mapped again", true, unmapping::kMapDataAgain, 0x5A5A5A5A, 0x22222222, 0x100},
  };
  const struct {
    const char* name;
    bool general, code;
  } paths[] = {{"general loop", true, false}, {"plug-in loop", false, false}, {"machine code", false, true}};
  for (const auto& program : programs)
  for (const auto& c : cases)
    for (const auto& path : paths) {
      const std::string what = std::string(program.name) + ", " + c.name + ", " + path.name;
      plug::Bound bound;
      g.pluginReadEvent = unmapping::Read;
      g.pluginWriteEvent = unmapping::Write;
      unmapping::onWrite = c.onWrite;
      unmapping::action = c.action;
      unmapping::reads = unmapping::writes = 0;
      SetPluginCode(path.code);
      const uint64_t codeRuns = PluginCodeRuns();
      InitEngine();
      // Mapped while the plug-in is active: its hook on every halfword.
      SetPluginAccessHook(unmapping::Hook);
      g.pluginActive = 1;
      ASSERT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
      ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk);
      Code(kCode, program.words);
      const uint8_t old[4] = {0x11, 0x11, 0x11, 0x11};
      ASSERT_EQ(WriteMemoryUnits(kData + 0x100, 1, 4, old), kOk);
      g.r[2] = 0x22222222;
      g.pc = kCode;
      SetTraceControl(path.general ? 1 : 0, nullptr, 0, 0);
      for (uint32_t n : {10u, 100u, 1000u, 100000u}) Go(n);
      SetPluginCode(true);
      EXPECT_EQ(g.runResult, c.result) << what;
      EXPECT_GE(c.onWrite ? unmapping::writes : unmapping::reads, 3000u) << what;
      EXPECT_EQ(g.r[1], c.r1) << what;
      if (c.action == unmapping::kMapDataAgain) {
        uint8_t b[4];
        ASSERT_EQ(ReadMemoryForDebugger(kData + 0x104, 4, b), kOk) << what;
        EXPECT_EQ(uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3], c.newWord) << what;
      } else {
        EXPECT_EQ(g.pages[kData >> 16], nullptr) << what;
      }
      if (path.code) {
        EXPECT_GT(PluginCodeRuns(), codeRuns) << what;
      }
    }
}

// A plug-in (or, without one, another peripheral's hook) that unmaps
// everything, the decoded code with it, at its 3000th event of one kind on
// one address of the loop below: the read of LD, the write of ST, the start
// event of ADD2, the fetch report of BNE, the end event of LD. Every path
// stops the same way, without going on with the code that went: an event
// during or after the instruction lets it complete and stops at the next
// instruction's address as a guarded fetch; the start event stops at the
// instruction itself, unrun; the fetch report stops with the instruction
// unrun as one that disappeared while its fetch was reported (result 0).
// The plug-in sees no event after it but the end event of an instruction
// that completes. Code mapped again in the same event, and decoded by the
// debugger in another order, takes none of the records the run holds.
namespace unmapall {
enum Event { kRead, kWrite, kStart, kFetch, kEnd };
constexpr uint32_t kAtSt = kCode + 0x0A, kAtAdd2 = kCode + 0x0C, kAtBne = kCode + 0x0E;
constexpr uint32_t kTurns = 3000;
Event event = kRead;
bool again = false;
const std::vector<uint16_t>* program = nullptr;
uint32_t seen = 0, acted = 0, later = 0;
void See(Event e, bool watched) {
  if (e != event || !watched || ++seen != kTurns) return;
  ++acted;
  EXPECT_EQ(UnmapArea(true, 0, 0), kOk);
  if (!again) return;
  EXPECT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
  Code(kCode, *program);
  // From the end: the records made now are not in the order the run made its own.
  for (uint32_t at : {0x10u, 0x0Eu, 0x0Cu, 0x0Au, 0x08u, 0x04u, 0x00u}) EXPECT_NE(PredecodeAt(kCode + at), 0u);
}
int Start(YissInsRecord* r) {
  later += acted;
  See(kStart, r->address == kAtAdd2);
  return 0;
}
int End(uint32_t) {
  // After LD, the PC is ST's address.
  uint32_t pc = 0;
  ReadRegisterForDebugger(23, &pc);
  later += acted;
  See(kEnd, pc == kAtSt);
  return 0;
}
int Read(YissReadRecord* r) {
  if ((r->address >> 16) == (kData >> 16)) later += acted;
  See(kRead, r->address == kData + 0x100);
  See(kFetch, r->address == kAtBne);
  return 1;
}
int Write(YissWriteRecord* r) {
  later += acted;
  See(kWrite, r->address == kData + 0x104);
  return 1;
}
// The engine's hook for the plug-in, as the back-end makes it.
uint32_t PluginHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait,
                    uint32_t attr) {
  uint32_t w = 0, value = *data;
  int r;
  if ((kind & 0xF0) == 0x20) {
    YissWriteRecord rec{address, kind & 7, value, cycLo, 0, &w, attr};
    r = Write(&rec);
  } else {
    YissReadRecord rec{address, kind & 7, cycLo, 0, &value, &w, attr};
    r = Read(&rec);
    *data = value;
  }
  *wait = w;
  return uint32_t(r);
}
// Another peripheral's hook, with no plug-in: a wait of 2.
uint32_t OtherHook(uint32_t address, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* wait, uint32_t) {
  if ((kind & 0xF0) == 0x20) See(kWrite, address == kData + 0x104);
  else See(kRead, address == kData + 0x100), See(kFetch, address == kAtBne);
  *wait = 2;
  return 0;
}
}  // namespace unmapall

TEST(Translated, UnmappingEverythingInAnEventStopsEveryPathAlike) {
  using namespace unmapall;
  // L: LD @(R14,0x100),R1; ST R2,@(R14,0x104); ADD2 #-1,R4; BNE L; BRA .
  const std::vector<uint16_t> program = {0x9B34, 0x1388,  // LDI:20 #0x31388,R4
                                         0x9B2E, 0x0000,  // LDI:20 #kData,R14
                                         Ld14(0x40, 1), St14(0x41, 2), Add2(-1, 4), BccTo(kBne, 0x0E, 0x08),
                                         BccTo(kBra, 0x10, 0x10)};
  // Instructions before the loop's turn of the event, and in it before LD.
  constexpr uint64_t kBefore = 2 + 4 * uint64_t(kTurns - 1);
  const struct {
    const char* name;
    Event event;
    bool again;          // the code mapped again in the event
    bool withoutPlugin;  // another peripheral's hook can see it too
    uint32_t result, pc;
    uint64_t instructions;
    uint32_t r1, r4;
  } cases[] = {
      // The page of the read is gone: it reads 0.
      {"read event", kRead, false, true, 0xC00, kAtSt, kBefore + 1, 0, 0x31388 - (kTurns - 1)},
      {"write event", kWrite, false, true, 0xC00, kAtAdd2, kBefore + 2, 0x11111111, 0x31388 - (kTurns - 1)},
      {"start event", kStart, false, false, 0xC00, kAtAdd2, kBefore + 2, 0x11111111, 0x31388 - (kTurns - 1)},
      {"fetch report", kFetch, false, true, 0, kAtBne, kBefore + 3, 0x11111111, 0x31388 - kTurns},
      {"end event", kEnd, false, false, 0xC00, kAtSt, kBefore + 1, 0x11111111, 0x31388 - (kTurns - 1)},
      // LD still loads R1 (not the register of the record made in its place).
      {"read event, the code mapped again", kRead, true, true, 0xC00, kAtSt, kBefore + 1, 0, 0x31388 - (kTurns - 1)},
  };
  const struct {
    const char* name;
    bool plugin, general, code;
  } paths[] = {{"plug-in, general loop", true, true, false},
               {"plug-in loop", true, false, false},
               {"plug-in machine code", true, false, true},
               {"no plug-in, general loop", false, true, false},
               {"no plug-in, fast paths", false, false, true}};
  for (const auto& c : cases) {
    std::vector<std::vector<uint64_t>> ends[2];
    for (const auto& path : paths) {
      if (!path.plugin && !c.withoutPlugin) continue;
      const std::string what = std::string(c.name) + ", " + path.name;
      plug::Bound bound;
      if (path.plugin) {
        g.pluginInsStart = Start;
        g.pluginInsEnd = End;
        g.pluginReadEvent = Read;
        g.pluginWriteEvent = Write;
      } else {
        g.pluginEnabled = g.pluginActive = 0;
      }
      event = c.event;
      again = c.again;
      unmapall::program = &program;
      seen = acted = later = 0;
      SetPluginCode(path.code);
      const uint64_t codeRuns = PluginCodeRuns();
      InitEngine();
      SetPluginAccessHook(PluginHook);
      g.pluginActive = path.plugin ? 1 : 0;
      ASSERT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk) << what;
      ASSERT_EQ(MapArea(kData, kData + 0xFFFF, 3), kOk) << what;
      Code(kCode, program);
      const uint8_t old[4] = {0x11, 0x11, 0x11, 0x11};
      ASSERT_EQ(WriteMemoryUnits(kData + 0x100, 1, 4, old), kOk) << what;
      if (!path.plugin) {
        ASSERT_EQ(SetHookRange(1, kData + 0x100, kData + 0x107, OtherHook), kOk) << what;
        ASSERT_EQ(SetHookRange(1, kAtBne, kAtBne + 1, OtherHook), kOk) << what;
      }
      g.r[2] = 0x22222222;
      g.pc = kCode;
      SetTraceControl(path.general ? 1 : 0, nullptr, 0, 0);
      for (uint32_t n : {10u, 100u, 1000u, 100000u}) {
        Go(n);
        if (g.runResult != 0x100) break;
      }
      SetPluginCode(true);
      EXPECT_EQ(acted, 1u) << what;
      EXPECT_EQ(later, path.plugin && (c.event == kRead || c.event == kWrite) ? 1u : 0u) << what;
      EXPECT_EQ(g.runResult, c.result) << what;
      EXPECT_EQ(g.pc, c.pc) << what;
      EXPECT_EQ(g.stopAddress, c.result ? c.pc : 0) << what;
      EXPECT_EQ(g.instructionCount, c.instructions) << what;
      EXPECT_EQ(g.r[1], c.r1) << what;
      EXPECT_EQ(g.r[4], c.r4) << what;
      EXPECT_EQ(g.pages[kCode >> 16] != nullptr, c.again) << what;
      EXPECT_EQ(g.pages[kData >> 16], nullptr) << what;
      if (path.plugin && path.code) {
        EXPECT_GT(PluginCodeRuns(), codeRuns) << what;
      }
      // Stop, registers, flags and counts as the first path of its kind has them.
      std::vector<uint64_t> end = {g.runResult, g.stopAddress, g.pc, g.stoppedPc, g.flagN, g.flagZ, g.flagV,
                                   g.flagC, g.cycleCount, g.instructionCount};
      end.insert(end.end(), std::begin(g.r), std::end(g.r));
      ends[path.plugin].push_back(end);
      EXPECT_EQ(end, ends[path.plugin][0]) << what;
      // The next slice finds no code at the PC, or the code mapped again:
      // ST then stops guarded (its page is gone).
      const uint64_t cycles = g.cycleCount;
      Go(100);
      EXPECT_EQ(g.runResult, c.again ? 0xE00u : 0xC00u) << what;
      EXPECT_EQ(g.pc, c.pc) << what;
      EXPECT_EQ(g.cycleCount, cycles) << what;
    }
  }
}

TEST(Translated, FlowTraceFromBlocks) {
  // The taken branches recorded from the threaded loop and the machine code
  // as the general loop records them (address, target, cycles before the
  // branch, kind), through the ring's wrap; the trace switched off and on
  // between slices drops the blocks made for the other mode.
  for (const NamedProgram& program : Loops())
    Compare(program.name, program.words, [&](std::vector<Snapshot>& out) {
      const uint32_t general = g.traceControl & 1;
      SetTraceControl(0x08 | general, nullptr, 0, 0);
      for (uint32_t n = 1; n <= 17; ++n) {
        Go(n * 7);
        out.push_back(Take(0x22));
      }
      SetTraceControl(general, nullptr, 1, 0);
      Go(300);
      out.push_back(Take(0x22));
      SetTraceControl(0x08 | general, nullptr, 1, 0);
      Go(300);
      out.push_back(Take(0x22));
      // BRA to itself at the end, 3000 times over: the ring wraps.
      Go(100000);
      out.push_back(Take(0x22));
      EXPECT_EQ(g.traceWrapped, 1u) << program.name;
    });
  // A skip inside a block taken about every other time (LSR, BNC over EOR
  // on the low bits of a counter), recorded from its machine code, the
  // ring going round on such records too (from four counts, so that its
  // first round ends on one of them in some).
  for (uint16_t count : {5000, 5001, 5002, 5003}) {
  const std::vector<uint16_t> skips = {
      0x9B04, count,             // 0x00 LDI:20 #count,R4
      Mov(4, 3),                 // 0x04 L:
      0xB013,                    // 0x06 LSR #1,R3
      BccTo(5, 0x08, 0x0C),      // 0x08 BNC
      0x9A43,                    // 0x0A EOR R4,R3
      Add2(-1, 4),               // 0x0C
      BccTo(kBne, 0x0E, 0x04),   // 0x0E
      BccTo(kBra, 0x10, 0x10),   // 0x10
  };
  Compare("a skip in the flow trace", skips, [&](std::vector<Snapshot>& out) {
    SetTraceControl(0x08 | (g.traceControl & 1), nullptr, 0, 0);
    for (uint32_t n = 1; n <= 9; ++n) {
      Go(n * 11);
      out.push_back(Take(0x12));
    }
    for (uint32_t n = 0; n < 1100; ++n) {
      Go(37);
      out.push_back(Take(0x12));
    }
    EXPECT_EQ(g.r[4], 0u);
    EXPECT_EQ(g.traceWrapped, 1u);
  });
  }
}

TEST(Translated, AbortFromAnotherThreadEndsALoopInMachineCode) {
  // L: ADD2 #-1,R4; BNE L from R4 = 0: 2^32 turns in a block looping to
  // itself, which tests no abort flag of its own. An abort asked for from
  // another thread (again until the slice ends: the slice's start clears
  // one that came before it) ends the slice long before its count.
  Start({Ldi8(0, 4), Add2(-1, 4), BccTo(kBne, 0x04, 0x02), BccTo(kBra, 0x06, 0x06)}, false);
  Go(1000);
  const uint64_t before = g.instructionCount;
  std::atomic<bool> done{false};
  std::thread run([&] {
    Go(0xFFFFFFF0u);
    done = true;
  });
  while (!done) ExecAbort();
  run.join();
  EXPECT_LT(g.instructionCount - before, 0x40000000u);
  EXPECT_TRUE(g.pc == kCode + 2 || g.pc == kCode + 4) << std::hex << g.pc;
}

TEST(Translated, FlowTraceCountsOfEveryRange) {
  // The records' cycle count and kind from the machine code as the general
  // loop writes them wherever the count stands: its low word going round,
  // the count passing the range where the code writes the count and the kind
  // as one word (the blocks made again), and the count's top 16 bits in use.
  const std::vector<uint16_t> skips = {
      0x9B04, 3000,              // 0x00 LDI:20 #3000,R4
      Mov(4, 3),                 // 0x04 L:
      0xB013,                    // 0x06 LSR #1,R3
      BccTo(5, 0x08, 0x0C),      // 0x08 BNC
      0x9A43,                    // 0x0A EOR R4,R3
      Add2(-1, 4),               // 0x0C
      BccTo(kBne, 0x0E, 0x04),   // 0x0E
      BccTo(kBra, 0x10, 0x10),   // 0x10
  };
  const uint64_t starts[] = {(uint64_t(1) << 32) - 9000, (uint64_t(1) << 47) - 9000, (uint64_t(1) << 48) - 9000,
                             ~uint64_t(0) - (uint64_t(1) << 40)};
  for (uint64_t start : starts)
    Compare(("flow trace from count " + std::to_string(start)).c_str(), skips, [&](std::vector<Snapshot>& out) {
      SetTraceControl(0x08 | (g.traceControl & 1), nullptr, 0, 0);
      g.cycleCount = start;
      for (uint32_t n = 0; n < 60; ++n) {
        Go(400);
        out.push_back(Take(0x12));
      }
      EXPECT_EQ(g.r[4], 0u);
    });
}

// The CRC-32 of bench/fastsim over 64 bytes at kData, eight times (R12
// counts to R10): a bit loop that skips its EOR by the carry and loops to
// itself, inside a byte loop: two flow records a turn of the bit loop, the
// ring going round more than once.
std::vector<uint16_t> CrcProgram() {
  return {
      0x9F85, 0xEDB8, 0x8320,  // 0x00 LDI:32 #0xEDB88320,R5
      Ldi8(8, 10),             // 0x06 LDI:8 #8,R10
      Ldi8(0, 12),             // 0x08 LDI:8 #0,R12
      0x9F81, 0x0002, 0x0000,  // 0x0A start: LDI:32 #kData,R1
      0x9B02, 0x0040,          // 0x10 LDI:20 #64,R2
      0x9F83, 0xFFFF, 0xFFFF,  // 0x14 LDI:32 #0xFFFFFFFF,R3
      0x0610,                  // 0x1A byte: LDUB @R1,R0
      0x9A03,                  // 0x1C EOR R0,R3
      Ldi8(8, 6),              // 0x1E LDI:8 #8,R6
      0xB013,                  // 0x20 bit: LSR #1,R3
      BccTo(5, 0x22, 0x26),    // 0x22 BNC noxor
      0x9A53,                  // 0x24 EOR R5,R3
      Add2(-1, 6),             // 0x26 noxor: ADD2 #-1,R6
      BccTo(kBne, 0x28, 0x20), // 0x28 BNE bit
      Add(1, 1),               // 0x2A ADD #1,R1
      Add2(-1, 2),             // 0x2C ADD2 #-1,R2
      BccTo(kBne, 0x2E, 0x1A), // 0x2E BNE byte
      0x1413,                  // 0x30 ST R3,@R1
      Add(1, 12),              // 0x32 ADD #1,R12
      0xAAAC,                  // 0x34 CMP R10,R12
      BccTo(kBne, 0x36, 0x0A), // 0x36 BNE start
      BccTo(kBra, 0x38, 0x38), // 0x38 done: BRA done
  };
}
constexpr uint32_t kCrcBytes = 0x3A;
void CrcData() {
  std::vector<uint16_t> data;
  for (uint32_t k = 0; k < 34; ++k) data.push_back(uint16_t(k * 0x9E37 + 0x1234));
  Code(kData, data);
}

TEST(Translated, FlowTraceOfTheCrcAsTheGeneralLoop) {
  // The records the machine code writes (their order, addresses, targets,
  // cycles and kinds, the ring's index and its wrap) are those of the
  // general loop after every slice: slices of every length from 1 to 97
  // stopping anywhere in the loops, a code break in the bit loop (on the
  // EOR the skip passes over, and on the loop's own branch) with a pass
  // count, and the run on to its end.
  for (uint32_t at : {0x24u, 0x28u, 0x20u})
    Compare("the CRC's flow trace", CrcProgram(), [&](std::vector<Snapshot>& out) {
      CrcData();
      SetTraceControl(0x08 | (g.traceControl & 1), nullptr, 0, 0);
      for (uint32_t n = 1; n <= 97; ++n) {
        Go(n);
        out.push_back(Take(kCrcBytes));
      }
      for (uint32_t n = 0; n < 40; ++n) {
        Go(211);
        out.push_back(Take(kCrcBytes));
      }
      ASSERT_EQ(SetCodeBreakAt(kCode + at, 3, 5, nullptr), kOk);
      for (int k = 0; k < 4; ++k) {
        Go(100000);
        out.push_back(Take(kCrcBytes));
        EXPECT_EQ(g.runResult, 0x800u) << at;
        EXPECT_EQ(g.pc, kCode + at);
      }
      ASSERT_EQ(RemoveCodeBreakAt(kCode + at), kOk);
      Go(1000000);
      out.push_back(Take(kCrcBytes));
      EXPECT_EQ(g.pc, kCode + 0x38);
      EXPECT_EQ(g.r[12], 8u);
      EXPECT_EQ(g.traceWrapped, 1u);
    });
}

TEST(Translated, FlowTraceOfALoopAbortedFromAnotherThread) {
  // The CRC run with the flow trace on and aborted from another thread at
  // some place of its loops, then the same number of instructions in the
  // general loop: the same records, index, registers and cycles.
  for (int round = 0; round < 3; ++round) {
    Start(CrcProgram(), false);
    CrcData();
    SetTraceControl(0x08, nullptr, 0, 0);
    Go(50 + 300 * uint32_t(round));  // the loops made into blocks first
    const uint64_t before = g.instructionCount;
    std::atomic<bool> done{false};
    std::thread run([&] {
      Go(100000000);
      done = true;
    });
    while (!done) ExecAbort();
    run.join();
    const Snapshot fast = Take(kCrcBytes);
    const uint64_t ran = g.instructionCount - before;
    EXPECT_EQ(g.runResult, 0x100u);
    Start(CrcProgram(), true);
    CrcData();
    SetTraceControl(0x09, nullptr, 0, 0);
    Go(50 + 300 * uint32_t(round));
    Go(uint32_t(ran));
    const Snapshot general = Take(kCrcBytes);
    EXPECT_TRUE(fast == general) << "after " << ran << " instructions\n  fast    " << Describe(fast)
                                 << "\n  general " << Describe(general);
  }
}

TEST(Translated, AbortsFromAnotherThreadWhileSlicesAndStepsRun) {
  // Aborts asked for from another thread all the while slices and steps run,
  // in the general loop, the threaded loop and machine code: each ends as an
  // abort or as its count ran out, never otherwise, and the status reads
  // the abort as "command abort request" (1) or the slice's end (11).
  // (Built with ThreadSanitizer this shows every word both threads write.)
  std::vector<uint16_t> forever = CrcProgram();
  forever.back() = BccTo(kBra, 0x38, 0x0A);  // BRA start: no end
  for (const bool general : {false, true}) {
    Start(forever, general);
    CrcData();
    std::atomic<bool> done{false};
    std::thread aborts([&] {
      while (!done) ExecAbort();
    });
    for (int k = 0; k < 2000; ++k) {
      if (k % 3 == 0) RunStep();
      else Go(1 + uint32_t(k) * 37 % 5000);
      uint32_t status[33];
      ReadExecStatus(status);
      EXPECT_EQ(g.runResult & 0xFF00, 0x100u) << k;
      EXPECT_TRUE(status[9] == 1 || status[9] == 11) << k << " " << status[9];
    }
    EXPECT_GT(g.instructionCount, 0u);
    done = true;
    aborts.join();
  }
}

// Without a plug-in nothing inside a fast path changes the interrupt lists:
// a program write of the delayed-interrupt control register (which starts
// and stops the counted ICR interrupt) is a hooked access, which the fast
// paths leave to the general loop. In a loop with a timer running, set and
// withdrawn each turn around two additions: the same entries, cycles and
// counts both ways.
TEST(Translated, DelayedInterruptRegisterWrittenInALoopWhileATimerRuns) {
  std::vector<uint16_t> p = {
      Ldi8(200, 4),    // R4 200
      0x9B01, 0x0430,  // LDI:20 #0x430,R1 (the register)
  };
  const uint32_t loop = uint32_t(2 * p.size());
  p.insert(p.end(), {
      Ldi8(1, 0),  // L: LDI:8 #1,R0
      0x1610,      // STB R0,@R1: requested
      0xA642,      // ADD R4,R2
      0xA643,      // ADD R4,R3
      Ldi8(0, 0),  // LDI:8 #0,R0
      0x1610,      // STB R0,@R1: withdrawn
      Add2(-1, 4),
  });
  p.push_back(BccTo(kBne, uint32_t(2 * p.size()), loop));
  p.push_back(BccTo(kBra, uint32_t(2 * p.size()), uint32_t(2 * p.size())));
  const ChipValues saved = g.chip;
  ChipValues chip;
  chip.icrCount = 48;
  for (uint32_t n = 0; n < 48; ++n) chip.irqIcr[n] = uint8_t(n);
  chip.delayedIntRegister = 0x430;
  chip.delayedIntNumber = 47;
  Compare("delayed interrupt register in a loop", p, [&](std::vector<Snapshot>& out) {
    SetChipValues(chip);
    ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
    ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
    ASSERT_EQ(MapChipRegisters(), kOk);
    const uint8_t icr = 0x13;
    ASSERT_EQ(WriteMemoryUnits(0x440 + 47, 1, 1, &icr), kOk);
    // Vector 16 (the timer) counts in R10, 63 (the delayed interrupt) in R11.
    for (uint32_t v : {16u, 63u}) {
      const uint32_t at = kCode + 0x400 + 0x10 * (v == 16 ? 0 : 1);
      const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
      ASSERT_EQ(WriteMemoryUnits(g.tbr + 0x3FC - v * 4, 1, 4, w), kOk);
      Code(at, {Add(1, v == 16 ? 10 : 11), 0x9730});  // ADD #1,Rn; RETI
    }
    WriteSsp(kData + 0x8000);
    g.flagI = 1;
    g.ilm = 31;
    g.interruptsEnabled = 1;
    ASSERT_EQ(SetInterrupt(16, 16, 97, 0x81), kOk);
    for (uint32_t n = 1; n <= 23; ++n) {
      Go(n);
      out.push_back(Take(0x22));
    }
    for (uint32_t n : {1000u, 4000u, 100000u}) {
      Go(n);
      out.push_back(Take(0x22));
    }
    EXPECT_GT(g.r[10], 0u);
    EXPECT_GT(g.r[11], 0u);
  });
  SetChipValues(saved);
}

// A request a plug-in makes inside the plug-in loop while a timer already
// runs (its start event at the 1,500th instruction): a timer or the counted
// ICR interrupt counts from its own start, not from the path's, as in the
// general loop (the path's earlier cycles charged to the new timer wrapped
// its count, and the path's instructions the new countdown's).
namespace started {
enum Case { kTimer, kCountdown };
Case what = kTimer;
uint32_t starts = 0;
int Start(YissInsRecord*) {
  if (++starts != 1500) return 0;
  if (what == kTimer) SetInterrupt(17, 20, 97, 0x81);
  else SetPeriodicInterrupt(17, 0, 30, 0x81, 0x440);
  return 0;
}
}  // namespace started

TEST(Translated, RequestStartedInsideAFastPathWhileATimerRuns) {
  for (const started::Case what : {started::kTimer, started::kCountdown})
    for (const NamedProgram& program : Loops()) {
      const std::string name = std::string(program.name) + (what == started::kTimer ? ", timer" : ", countdown");
      std::vector<Snapshot> runs[2];
      for (int general = 0; general < 2; ++general) {
        plug::Bound bound;
        plug::st = plug::State{};
        g.pluginInsStart = started::Start;
        started::what = what;
        started::starts = 0;
        Start(program.words, general);
        ASSERT_EQ(MapArea(0, 0xFFFF, 3), kOk);
        ASSERT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
        // Vector 16 (the timer running) counts in R10, 17 (the one started) in R11.
        for (uint32_t v : {16u, 17u}) {
          const uint32_t at = kCode + 0x400 + 0x10 * (v - 16);
          const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
          ASSERT_EQ(WriteMemoryUnits(g.tbr + 0x3FC - v * 4, 1, 4, w), kOk);
          Code(at, {Add(1, 10 + (v - 16)), 0x9730});  // ADD #1,Rn; RETI
        }
        const uint8_t level = 20;
        ASSERT_EQ(WriteMemoryForDebugger(0x440, 1, &level), kOk);
        WriteSsp(kData + 0x8000);
        g.flagI = 1;
        g.ilm = 31;
        g.interruptsEnabled = 1;
        ASSERT_EQ(SetInterrupt(16, 16, 2500, 0x81), kOk);
        for (uint32_t n : {1000u, 1000u, 37u, 4000u, 20000u}) {
          Go(n);
          runs[general].push_back(Take(0x22));
        }
        EXPECT_GT(g.r[11], 0u) << name;
      }
      ASSERT_EQ(runs[0].size(), runs[1].size()) << name;
      for (size_t k = 0; k < runs[0].size(); ++k)
        EXPECT_TRUE(runs[0][k] == runs[1][k]) << name << ", point " << k << "\n  fast    " << Describe(runs[0][k])
                                              << "\n  general " << Describe(runs[1][k]);
    }
}

}  // namespace
}  // namespace kzfs
