// The executor families, one table each: registers and memory before, the
// instruction words, then registers, flags, memory, cycles, the run result
// and the stop address after. Hooks, breaks, waits and traces follow.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fastsim/engine.h"
#include "fastsim/executors.h"

namespace kzfs {
namespace {

constexpr uint32_t kCaseAt = 0x10000;
// Pseudo register ids of a case, beside the register numbers 0-23.
enum : uint32_t { kCcr = 30, kIlm, kCycles, kResult, kStop, kCount, kFlagS };

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

struct Case {
  const char* what;
  std::vector<uint16_t> code;  // at kCaseAt
  Pairs regs;                  // written in this order (PS first where S matters)
  Pairs words;                 // memory words before (big-endian, any address)
  uint32_t steps;
  Pairs want;                  // registers and pseudo ids after
  Pairs wantWords;             // memory words after
};

// Code at 0x0-0xFFFF and 0x10000-0x1FFFF (low memory is code too, so that
// it both runs and holds data), data at 0x20000-0x2FFFF and 0xFFFF0000-,
// the vector page at 0xF0000.
struct Machine {
  Machine() {
    InitEngine();
    EXPECT_EQ(MapArea(0x0000, 0xFFFF, 7), kOk);
    EXPECT_EQ(MapArea(kCaseAt, 0x1FFFF, 7), kOk);
    EXPECT_EQ(MapArea(0x20000, 0x2FFFF, 3), kOk);
    EXPECT_EQ(MapArea(0xF0000, 0xFFFFF, 7), kOk);
    EXPECT_EQ(MapArea(0xFFFF0000, 0xFFFFFFFF, 3), kOk);
    g.pc = kCaseAt;
  }
  void Code(uint32_t at, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> b;
    for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    EXPECT_EQ(WriteMemoryUnits(at, 2, uint32_t(words.size()), b.data()), kOk);
  }
  void SetWord(uint32_t at, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    EXPECT_EQ(WriteMemoryForDebugger(at, 4, b), kOk);
  }
  uint32_t Word(uint32_t at) {
    uint8_t b[4] = {0, 0, 0, 0};
    EXPECT_EQ(ReadMemoryForDebugger(at, 4, b), kOk);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  // Steps; the first step that ends otherwise than normally ends the run.
  void Step(uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
      RunStep();
      if ((g.runResult & 0xFF00) != 0x100) break;
    }
  }
};

uint32_t Value(uint32_t id) {
  switch (id) {
    case kCcr: return ReadCcr() & 0xF;
    case kIlm: return g.ilm;
    case kCycles: return uint32_t(g.cycleCount);
    case kResult: return g.runResult & 0xFF00;
    case kStop: return g.stopAddress;
    case kCount: return uint32_t(g.instructionCount);
    case kFlagS: return g.flagS;
    default: {
      uint32_t v = 0;
      ReadRegisterByNumber(id, &v);
      return v;
    }
  }
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Machine m;
    m.Code(kCaseAt, c.code);
    for (const auto& [id, v] : c.regs) {
      if (id == kIlm) g.ilm = v;
      else WriteRegisterByNumber(id, v);
    }
    for (const auto& [a, v] : c.words) m.SetWord(a, v);
    ClearTimers();
    m.Step(c.steps ? c.steps : 1);
    for (const auto& [id, v] : c.want) EXPECT_EQ(Value(id), v) << c.what << ": id " << id;
    for (const auto& [a, v] : c.wantWords) EXPECT_EQ(m.Word(a), v) << c.what << ": word at " << std::hex << a;
  }
}

constexpr uint32_t kNormal = 0x100, kGuardRead = 0xD00, kGuardWrite = 0xE00, kGuardFetch = 0xC00;

TEST(Families, LoadsAndStores) {
  RunCases({
      {"LDUB odd", {0x0612}, {{1, 0x20001}}, {{0x20000, 0x12345678}}, 1, {{2, 0x34}, {kCycles, 1}}, {}},
      {"LDUB even", {0x0612}, {{1, 0x20000}}, {{0x20000, 0x12345678}}, 1, {{2, 0x12}}, {}},
      {"LDUH of 0xFFFF", {0x0512}, {{1, 0x20000}}, {{0x20000, 0xFFFF0000}}, 1, {{2, 0xFFFF}}, {}},
      {"LD @(R15,60) with S = 1", {0x03F3}, {{22, 0x20}, {18, 0x28000}, {19, 0x20000}},
       {{0x2003C, 0xCAFEBABE}}, 1, {{3, 0xCAFEBABE}}, {}},
      {"LD @Rj,Rj", {0x0411}, {{1, 0x20000}}, {{0x20000, 0x11112222}}, 1, {{1, 0x11112222}}, {}},
      {"LD @(R13,Rj),R13", {0x001D}, {{13, 0x20000}, {1, 4}}, {{0x20004, 0x33334444}}, 1,
       {{13, 0x33334444}}, {}},
      {"LDUB @(R13,Rj)", {0x0212}, {{13, 0x20000}, {1, 3}}, {{0x20000, 0x12345678}}, 1, {{2, 0x78}}, {}},
      {"ST at 2 mod 4", {0x1412}, {{1, 0x20002}, {2, 0xAABBCCDD}}, {}, 1, {{kCycles, 1}},
       {{0x20000, 0x0000AABB}, {0x20004, 0xCCDD0000}}},
      {"STB low 8 bits, odd", {0x1612}, {{1, 0x20001}, {2, 0x12345678}}, {}, 1, {}, {{0x20000, 0x00780000}}},
      {"STH @(R13,Rj)", {0x1112}, {{13, 0x20000}, {1, 2}, {2, 0xFFFF1234}}, {}, 1, {}, {{0x20000, 0x00001234}}},
      {"ST @(R15,udisp6)", {0x1322}, {{15, 0x20000}, {2, 5}}, {}, 1, {}, {{0x20008, 5}}},
      {"second halfword unreadable stops 9 at the word", {0x0412}, {{1, 0x2FFFE}, {2, 7}}, {}, 1,
       {{kResult, kGuardRead}, {kStop, 0x2FFFE}, {2, 7}, {23, kCaseAt}}, {}},
      {"store to no memory stops 10", {0x1412}, {{1, 0x40000}}, {}, 1,
       {{kResult, kGuardWrite}, {kStop, 0x40000}}, {}},
  });
}

TEST(Families, DirectTransfers) {
  RunCases({
      {"DMOV @0x3FC,R13", {0x08FF}, {}, {{0x3FC, 0x12345678}}, 1, {{13, 0x12345678}, {kCycles, 1}}, {}},
      {"DMOVH @0x1FE,R13, no sign extension", {0x09FF}, {}, {{0x1FC, 0x8001}}, 1, {{13, 0x8001}}, {}},
      {"DMOVB @0xFF,R13, no sign extension", {0x0AFF}, {}, {{0xFC, 0x80}}, 1, {{13, 0x80}}, {}},
      {"DMOV @R13+,@dir10 from 0xFFFFFFFC", {0x1C10}, {{13, 0xFFFFFFFC}}, {{0xFFFFFFFC, 0xDEAD0001}}, 1,
       {{13, 0}, {kCycles, 3}}, {{0x40, 0xDEAD0001}}},
      {"DMOV R13,@dir10 costs the write", {0x1810}, {{13, 9}}, {}, 1, {{kCycles, 1}}, {{0x40, 9}}},
      {"DMOVB R13,@dir8", {0x1A41}, {{13, 0x12345678}}, {{0x40, 0xAAAAAAAA}}, 1, {}, {{0x40, 0xAA78AAAA}}},
      {"DMOVH R13,@dir9", {0x1921}, {{13, 0x12345678}}, {{0x40, 0xAAAAAAAA}}, 1, {}, {{0x40, 0xAAAA5678}}},
      {"DMOV @dir10,@-R15", {0x0B10}, {{15, 0x20010}}, {{0x40, 0x77}}, 1, {{15, 0x2000C}, {kCycles, 3}},
       {{0x2000C, 0x77}}},
      {"DMOV @R15+,@dir10", {0x1B10}, {{15, 0x20000}}, {{0x20000, 0x99}}, 1, {{15, 0x20004}}, {{0x40, 0x99}}},
      {"DMOVH @dir9,@R13+", {0x0D20}, {{13, 0x20000}}, {{0x40, 0x12340000}}, 1, {{13, 0x20002}},
       {{0x20000, 0x12340000}}},
      {"DMOVB @R13+,@dir8", {0x1E40}, {{13, 0x20001}}, {{0x20000, 0x00AB0000}, {0x40, 0}}, 1, {{13, 0x20002}},
       {{0x40, 0xAB000000}}},
      // R15 is lowered after the accesses: a guarded write leaves it as it was.
      {"DMOV @dir10,@-R15 guarded write", {0x0B10}, {{15, 0x40000}}, {}, 1,
       {{kResult, kGuardWrite}, {kStop, 0x3FFFC}, {15, 0x40000}}, {}},
  });
}

TEST(Families, Frames) {
  RunCases({
      {"ENTER #0", {0x0F00}, {{14, 0x1111}, {15, 0x20100}}, {}, 1,
       {{14, 0x200FC}, {15, 0x20100}, {kCycles, 2}}, {{0x200FC, 0x1111}}},
      {"ENTER #1020", {0x0FFF}, {{15, 0x21000}}, {}, 1, {{14, 0x20FFC}, {15, 0x21000 - 1020}}, {}},
      {"ENTER then LEAVE", {0x0F02, 0x9F90}, {{14, 0x1111}, {15, 0x20100}}, {}, 2, {{14, 0x1111}, {15, 0x20100}},
       {}},
      {"ENTER uses USP with S = 1", {0x0F01}, {{22, 0x20}, {18, 0x28000}, {19, 0x20100}}, {}, 1,
       {{19, 0x200FC}, {18, 0x28000}, {14, 0x200FC}}, {}},
      {"ENTER at 2 mod 4", {0x0F00}, {{14, 0xABCD1234}, {15, 0x20102}}, {}, 1, {}, {{0x200FE, 0xABCD1234}}},
      {"LEAVE on an unmapped R14", {0x9F90}, {{14, 0x40000}, {15, 0x20000}}, {}, 1,
       {{kResult, kGuardRead}, {kStop, 0x40000}, {15, 0x40004}, {14, 0x40000}}, {}},
  });
}

TEST(Families, StackAndStatus) {
  RunCases({
      {"MOV Ri,PS from ILM 20", {0x0711}, {{kIlm, 20}, {1, 0x00030000}}, {}, 1, {{kIlm, 19}, {kCycles, 0}}, {}},
      {"MOV Ri,PS from ILM 15", {0x0711}, {{kIlm, 15}, {1, 0x00030000}}, {}, 1, {{kIlm, 3}}, {}},
      {"MOV PS,Ri", {0x1711}, {{22, 0x001F0409}}, {}, 1, {{1, 0x001F0409}, {kCycles, 1}}, {}},
      {"ST R15,@-R15 stores the decremented value", {0x170F}, {{15, 0x20100}}, {}, 1, {{15, 0x200FC}},
       {{0x200FC, 0x200FC}}},
      {"LD @R15+,R15", {0x070F}, {{15, 0x20100}}, {{0x20100, 0x12340000}}, 1, {{15, 0x12340004}}, {}},
      {"ST SSP,@-R15 stores SSP before the decrement", {0x1782}, {{18, 0x20100}}, {}, 1, {{15, 0x200FC}},
       {{0x200FC, 0x20100}}},
      {"LD @R15+,SSP", {0x0782}, {{18, 0x20100}}, {{0x20100, 0x22220}}, 1, {{18, 0x22220}}, {}},
      {"LD @R15+,PS with bit 5", {0x0790}, {{18, 0x20100}, {19, 0x25000}}, {{0x20100, 0x000F0020}}, 1,
       {{18, 0x20104}, {15, 0x25000}, {19, 0x25000}, {kFlagS, 1}, {kCycles, 1}}, {}},
      {"ST PS,@-R15", {0x1790}, {{22, 0x00100005}, {15, 0x20100}}, {}, 1, {{15, 0x200FC}},
       {{0x200FC, 0x00100005}}},
      {"ST Ri,@-R15 guarded keeps R15", {0x1701}, {{15, 0x40004}}, {}, 1,
       {{kResult, kGuardWrite}, {kStop, 0x40000}, {15, 0x40004}}, {}},
      {"LD @R15+,Rs guarded keeps R15", {0x0784}, {{15, 0x40000}, {20, 3}}, {}, 1,
       {{kResult, kGuardRead}, {15, 0x40000}, {20, 3}}, {}},
      {"ST PS,@-R15 guarded keeps R15", {0x1790}, {{15, 0x40004}}, {}, 1, {{kResult, kGuardWrite}, {15, 0x40004}},
       {}},
  });
}

TEST(Families, MultipleTransfers) {
  RunCases({
      {"STM0 0x81 at 0x1000", {0x8E81}, {{15, 0x1000}, {7, 7}, {0, 0x10}}, {}, 1, {{15, 0xFF8}},
       {{0xFFC, 7}, {0xFF8, 0x10}}},
      {"LDM0 0x81 from 0xFF8", {0x8C81}, {{15, 0xFF8}}, {{0xFF8, 0xA}, {0xFFC, 0xB}}, 1,
       {{0, 0xA}, {7, 0xB}, {15, 0x1000}}, {}},
      {"STM1 bit 0 stores the old R15", {0x8F01}, {{15, 0x1000}}, {}, 1, {{15, 0xFFC}}, {{0xFFC, 0x1000}}},
      {"LDM1 bits 6 and 7", {0x8DC0}, {{15, 0x1000}}, {{0x1000, 0x1111}, {0x1004, 0x2222}}, 1,
       {{14, 0x1111}, {15, 0x2222}}, {}},
      {"empty list costs 0", {0x8C00, 0x8E00}, {{15, 0x1000}}, {}, 2, {{kCycles, 0}, {15, 0x1000}}, {}},
      {"LDM0 stopped at its second word keeps R15", {0x8C03}, {{15, 0x2FFFC}}, {{0x2FFFC, 0x55}}, 1,
       {{kResult, kGuardRead}, {kStop, 0x30000}, {0, 0x55}, {15, 0x2FFFC}}, {}},
      {"STM0 stopped at its second word keeps R15", {0x8E03}, {{15, 0xFFFF0004}, {7, 0x77}}, {}, 1,
       {{kResult, kGuardWrite}, {kStop, 0xFFFEFFFC}, {15, 0xFFFF0004}}, {{0xFFFF0000, 0x77}}},
  });
}

TEST(Families, Arithmetic) {
  std::vector<uint16_t> udiv = {0x9751}, sdiv = {0x9741};
  for (int k = 0; k < 32; ++k) udiv.push_back(0x9761), sdiv.push_back(0x9761);
  sdiv.insert(sdiv.end(), {0x9771, 0x9F60, 0x9F70});
  RunCases({
      {"ADD #15 with 0xFFFFFFF1", {0xA4F0}, {{0, 0xFFFFFFF1}}, {}, 1, {{0, 0}, {kCcr, 0x5}, {kCycles, 1}}, {}},
      {"ADD2 #-1 with 0", {0xA5F1}, {{1, 0}}, {}, 1, {{1, 0xFFFFFFFF}, {kCcr, 0x8}}, {}},
      {"ADD2 #-1 with 5", {0xA5F1}, {{1, 5}}, {}, 1, {{1, 4}, {kCcr, 0x1}}, {}},
      {"CMP 1 with 2", {0xAA21}, {{1, 1}, {2, 2}}, {}, 1, {{1, 1}, {kCcr, 0x9}}, {}},
      {"CMP2 #-16 with 0xFFFFFFF0", {0xA901}, {{1, 0xFFFFFFF0}}, {}, 1, {{kCcr, 0x4}}, {}},
      {"SUB 0x80000000 - 1", {0xAC21}, {{1, 0x80000000}, {2, 1}}, {}, 1, {{1, 0x7FFFFFFF}, {kCcr, 0x2}}, {}},
      {"ADDC 0x7FFFFFFF + 0 + 1", {0xA721}, {{22, 1}, {1, 0x7FFFFFFF}, {2, 0}}, {}, 1,
       {{1, 0x80000000}, {kCcr, 0xA}}, {}},
      {"ADDC 0xFFFFFFFF + 0 + 1", {0xA721}, {{22, 1}, {1, 0xFFFFFFFF}, {2, 0}}, {}, 1, {{1, 0}, {kCcr, 0x5}}, {}},
      {"ADDC V is the OR of both stages", {0xA721}, {{22, 1}, {1, 0xFFFFFFFF}, {2, 0x80000000}}, {}, 1,
       {{1, 0x80000000}, {kCcr, 0xB}}, {}},
      {"SUBC 0 - 0 - 1", {0xAD21}, {{22, 1}, {1, 0}, {2, 0}}, {}, 1, {{1, 0xFFFFFFFF}, {kCcr, 0x9}}, {}},
      {"ADDN keeps the flags on overflow", {0xA221}, {{22, 0xF}, {1, 0x7FFFFFFF}, {2, 1}}, {}, 1,
       {{1, 0x80000000}, {kCcr, 0xF}}, {}},
      {"SUBN keeps the flags", {0xAE21}, {{1, 0}, {2, 1}}, {}, 1, {{1, 0xFFFFFFFF}, {kCcr, 0}}, {}},
      {"ADDSP -512", {0xA380}, {{15, 0x20400}}, {}, 1, {{15, 0x20200}}, {}},
      {"ADDSP lands in USP with S = 1", {0xA301}, {{22, 0x20}, {18, 0x28000}, {19, 0x20000}}, {}, 1,
       {{19, 0x20004}, {18, 0x28000}}, {}},
      {"MUL 0x10000 squared", {0xAF21}, {{1, 0x10000}, {2, 0x10000}}, {}, 1,
       {{20, 1}, {21, 0}, {kCcr, 0x6}, {kCycles, 5}}, {}},
      {"MUL -1 by 1", {0xAF21}, {{1, 1}, {2, 0xFFFFFFFF}}, {}, 1, {{20, 0xFFFFFFFF}, {21, 0xFFFFFFFF}, {kCcr, 0x8}},
       {}},
      {"MULU 0xFFFFFFFF squared", {0xAB21}, {{1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}}, {}, 1,
       {{20, 0xFFFFFFFE}, {21, 1}, {kCcr, 0x2}}, {}},
      {"MULH 0x8000 by 1", {0xBF21}, {{22, 0x2}, {1, 0xAAAA8000}, {2, 0x55550001}}, {}, 1,
       {{21, 0xFFFF8000}, {kCcr, 0xA}, {kCycles, 3}}, {}},
      {"MULUH 0xFFFF squared keeps MDH", {0xBB21}, {{20, 0x55}, {1, 0xFFFF}, {2, 0xFFFF}}, {}, 1,
       {{21, 0xFFFE0001}, {20, 0x55}, {kCcr, 0x8}}, {}},
      {"LSL2 #15 of 3", {0xB5F1}, {{1, 3}}, {}, 1, {{1, 0x80000000}, {kCcr, 0x9}}, {}},
      {"LSR #1 of 1", {0xB011}, {{1, 1}}, {}, 1, {{1, 0}, {kCcr, 0x5}}, {}},
      {"ASR2 #15 of 0x80000000", {0xB9F1}, {{1, 0x80000000}}, {}, 1, {{1, 0xFFFFFFFF}, {kCcr, 0x8}}, {}},
      {"ASR #4 of 0xFFFFFFF8", {0xB841}, {{1, 0xFFFFFFF8}}, {}, 1, {{1, 0xFFFFFFFF}, {kCcr, 0x9}}, {}},
      {"LSL R3,R3", {0xB633}, {{3, 4}}, {}, 1, {{3, 0x40}}, {}},
      {"LSL by 33 shifts by 1", {0xB621}, {{1, 1}, {2, 33}}, {}, 1, {{1, 2}}, {}},
      {"LSL #0 clears C, keeps V", {0xB401}, {{22, 0x3}, {1, 0x80000000}}, {}, 1, {{kCcr, 0xA}}, {}},
      {"100 / 7 unsigned", udiv, {{21, 100}, {1, 7}}, {}, 33, {{21, 14}, {20, 2}}, {}},
      {"-100 / 7 signed", sdiv, {{21, uint32_t(-100)}, {1, 7}}, {}, 36,
       {{21, uint32_t(-14)}, {20, uint32_t(-2)}}, {}},
      {"DIV0S 0x80000000 by -1", {0x9741}, {{21, 0x80000000}, {1, 0xFFFFFFFF}}, {}, 1,
       {{20, 0xFFFFFFFF}, {22, 0x000F0200}}, {}},
      {"EXTSB 0x80", {0x9781}, {{1, 0x80}}, {}, 1, {{1, 0xFFFFFF80}}, {}},
      {"EXTUH 0xFFFF8000", {0x97B1}, {{1, 0xFFFF8000}}, {}, 1, {{1, 0x8000}}, {}},
      {"EXTSH 0x12347FFF", {0x97A1}, {{1, 0x12347FFF}}, {}, 1, {{1, 0x7FFF}}, {}},
  });
}

TEST(Families, Logic) {
  RunCases({
      {"AND R3,R3", {0x8233}, {{22, 0x3}, {3, 0x80000000}}, {}, 1, {{3, 0x80000000}, {kCcr, 0xB}}, {}},
      {"AND Rj,@Ri at 2 mod 4", {0x8421}, {{1, 0x20002}, {2, 0x0F0F0F0F}}, {{0x20000, 0x1234FFFF}, {0x20004, 0}},
       1, {{kCcr, 0}, {kCycles, 3}}, {{0x20000, 0x12340F0F}}},
      {"ANDCCR #0xDF with S = 1", {0x83DF}, {{22, 0x20}, {18, 0x22000}, {19, 0x21000}}, {}, 1,
       {{15, 0x22000}, {19, 0x21000}, {kFlagS, 0}}, {}},
      {"ORCCR #0x20", {0x9320}, {{18, 0x22000}, {19, 0x21000}}, {}, 1, {{15, 0x21000}, {18, 0x22000}}, {}},
      {"ORCCR ignores bit 7 and, without the option, bit 6", {0x93C0}, {}, {}, 1, {{22, 0x000F0000}}, {}},
      {"STILM #5 from 20", {0x8705}, {{kIlm, 20}}, {}, 1, {{kIlm, 21}}, {}},
      {"STILM #5 from 10", {0x8705}, {{kIlm, 10}}, {}, 1, {{kIlm, 5}}, {}},
      {"STILM #0x25 then #3 from 10", {0x8725, 0x8703}, {{kIlm, 10}}, {}, 2, {{kIlm, 3}}, {}},
      {"ORB", {0x9612}, {{1, 0x1234}, {2, 0x20000}}, {{0x20000, 0x80000000}}, 1, {{kCcr, 0x8}},
       {{0x20000, 0xB4000000}}},
      {"EORH with the upper half of Rj", {0x9D12}, {{1, 0xFFFF0000}, {2, 0x20000}}, {{0x20000, 0}}, 1,
       {{kCcr, 0x4}}, {{0x20000, 0}}},
      {"BTSTH #8", {0x8982}, {{2, 0x20000}}, {{0x20000, 0x80000000}}, 1, {{kCcr, 0x8}, {kCycles, 3}}, {}},
      {"BTSTL #1", {0x8812}, {{2, 0x20000}}, {{0x20000, 0xFE000000}}, 1, {{kCcr, 0x4}}, {}},
      {"BEORL #15", {0x98F2}, {{2, 0x20000}}, {{0x20000, 0x5A000000}}, 1, {}, {{0x20000, 0x55000000}}},
      {"BANDL #0", {0x8002}, {{2, 0x20001}}, {{0x20000, 0x11A50000}}, 1, {{kCycles, 3}}, {{0x20000, 0x11A00000}}},
      {"BANDH #0", {0x8102}, {{2, 0x20000}}, {{0x20000, 0xA5000000}}, 1, {}, {{0x20000, 0x05000000}}},
      {"BORH #1", {0x9112}, {{2, 0x20000}}, {{0x20000, 0}}, 1, {}, {{0x20000, 0x10000000}}},
      {"XCHB @R2,R1", {0x8A21}, {{1, 0x12345678}, {2, 0x20000}}, {{0x20000, 0x9A000000}}, 1, {{1, 0x9A}},
       {{0x20000, 0x78000000}}},
      {"XCHB @R3,R3", {0x8A33}, {{3, 0x20000}}, {{0x20000, 0x40000000}, {0x40, 0xFFFFFFFF}}, 1, {{3, 0x40}},
       {{0x40, 0x00FFFFFF}}},
  });
}

TEST(Families, Control) {
  std::vector<Case> cases = {
      {"JMP:D uses Rj before the slot", {0x9F02, 0xC002}, {{2, 0x10100}}, {}, 1,
       {{23, 0x10100}, {2, 0}, {kCount, 2}, {kCycles, 2}}, {}},
      {"RET:D uses RP before the slot", {0x9F20, 0xB311}, {{17, 0x10100}, {1, 0x10200}}, {}, 1,
       {{23, 0x10100}, {17, 0x10200}}, {}},
      {"JMP counts 1", {0x9702}, {{2, 0x10100}}, {}, 1, {{23, 0x10100}, {kCount, 1}}, {}},
      {"RETI from ILM 20", {0x9730}, {{kIlm, 20}, {15, 0x20000}}, {{0x20000, 0x10100}, {0x20004, 0x00030000}}, 1,
       {{23, 0x10100}, {kIlm, 19}, {15, 0x20008}, {kCycles, 4}}, {}},
      {"RETI from ILM 15", {0x9730}, {{kIlm, 15}, {15, 0x20000}}, {{0x20000, 0x10100}, {0x20004, 0x00030000}}, 1,
       {{kIlm, 3}}, {}},
      {"RETI to S = 1 pops both from SSP", {0x9730}, {{18, 0x20000}, {19, 0x25000}},
       {{0x20000, 0x10100}, {0x20004, 0x000F0020}}, 1, {{18, 0x20008}, {15, 0x25000}, {kFlagS, 1}}, {}},
      {"RETI guarded keeps R15", {0x9730}, {{15, 0x2FFFC}}, {{0x2FFFC, 0x10100}}, 1,
       {{kResult, kGuardRead}, {kStop, 0x30000}, {15, 0x2FFFC}, {23, kCaseAt}}, {}},
      {"RET to no code stops 12", {0x9720}, {{17, 0x20000}}, {}, 1,
       {{kResult, kGuardFetch}, {kStop, 0x20000}, {23, kCaseAt}}, {}},
      {"guarded slot stops at the branch with RP as before", {0x9F11, 0x1423},
       {{1, 0x10100}, {2, 0x40000}, {17, 0x1234}}, {}, 1,
       {{kResult, kGuardWrite}, {23, kCaseAt}, {17, 0x1234}, {kCount, 0}}, {}},
  };
  RunCases(cases);
  // CALL @R1 and CALL:D @R1 at 0x1000.
  {
    Machine m;
    m.Code(0x1000, {0x9711});
    g.pc = 0x1000;
    g.r[1] = kCaseAt;
    m.Step(1);
    EXPECT_EQ(g.rp, 0x1002u);
    EXPECT_EQ(g.pc, kCaseAt);
  }
  {
    Machine m;
    m.Code(0x1000, {0x9F11, 0xB712});  // CALL:D @R1; MOV RP,R2
    g.pc = 0x1000;
    g.r[1] = kCaseAt;
    m.Step(1);
    EXPECT_EQ(g.rp, 0x1004u);
    EXPECT_EQ(g.r[2], 0x1004u);
    EXPECT_EQ(g.pc, kCaseAt);
  }
}

// An overwritten slot runs its new instruction, decoded again by the branch.
TEST(Families, OverwrittenDelaySlotIsDecodedAgain) {
  Machine m;
  m.Code(kCaseAt, {0x9F01, 0xC012});  // JMP:D @R1; LDI:8 #1,R2
  m.Code(0x10100, {0x9FA0});
  g.r[1] = 0x10100;
  m.Step(1);
  EXPECT_EQ(g.r[2], 1u);
  m.Code(kCaseAt + 2, {0xC022});  // LDI:8 #2,R2
  g.pc = kCaseAt;
  m.Step(1);
  EXPECT_EQ(g.runResult & 0xFF00, kNormal);
  EXPECT_EQ(g.r[2], 2u);
  EXPECT_EQ(g.pc, 0x10100u);
}

TEST(Families, Traps) {
  // Vectors: 14 -> 0x10100, 9 -> 0x10200, 0 -> 0x10300, 255 -> 0x10400.
  const Pairs vectors = {{0xFFFC4, 0x10100}, {0xFFFD8, 0x10200}, {0xFFFFC, 0x10300}, {0xFFC00, 0x10400}};
  std::vector<Case> cases = {
      {"INTE from ILM 31", {0x9F30}, {{kIlm, 31}, {22, 0x001F0010}, {18, 0x20100}}, vectors, 1,
       {{kIlm, 4}, {23, 0x10200}, {18, 0x200F8}, {22, 0x00040010}}, {{0x200F8, kCaseAt + 2}, {0x200FC, 0x001F0010}}},
      {"INT #9", {0x1F09}, {{18, 0x20100}}, vectors, 1, {{23, 0x10200}, {kCycles, 3}}, {}},
      {"INT #0", {0x1F00}, {{18, 0x20100}}, vectors, 1, {{23, 0x10300}}, {}},
      {"INT #255", {0x1FFF}, {{18, 0x20100}}, vectors, 1, {{23, 0x10400}}, {}},
      {"INT with S = 1", {0x1F09}, {{22, 0x000F0030}, {18, 0x20100}, {19, 0x25000}}, vectors, 1,
       {{18, 0x200F8}, {19, 0x25000}, {15, 0x200F8}, {22, 0x000F0000}}, {{0x200FC, 0x000F0030}}},
      {"INT whose push is guarded keeps SSP and PS", {0x1F09}, {{22, 0x000F0030}, {18, 0x40000}}, vectors, 1,
       {{kResult, kGuardWrite}, {18, 0x40000}, {22, 0x000F0030}}, {}},
      {"undefined word in a delay slot traps, the branch is not taken", {0x9F01, 0x0720},
       {{1, 0x10400}, {18, 0x20100}}, vectors, 1, {{23, 0x10100}, {18, 0x200F8}, {kCount, 2}},
       {{0x200F8, kCaseAt + 4}}},
      {"INT handler without code stops 12", {0x1F09}, {{18, 0x20100}}, {{0xFFFD8, 0x20000}}, 1,
       {{kResult, kGuardFetch}, {kStop, 0x20000}, {23, kCaseAt}}, {}},
  };
  RunCases(cases);
  // The undefined word 0x0720 at 0x2000 with S = 1 and SSP 0x3000.
  Machine m;
  m.Code(0x2000, {0x0720});
  for (const auto& [a, v] : vectors) m.SetWord(a, v);
  WriteRegisterByNumber(22, 0x000F0030);
  WriteRegisterByNumber(18, 0x3000);
  g.pc = 0x2000;
  ClearTimers();
  m.Step(1);
  EXPECT_EQ(ReadSsp(), 0x2FF8u);
  EXPECT_EQ(m.Word(0x2FF8), 0x2002u);
  EXPECT_EQ(m.Word(0x2FFC), 0x000F0030u);
  EXPECT_EQ(g.flagS, 0u);
  EXPECT_EQ(g.r[15], 0x2FF8u);
  EXPECT_EQ(g.ilm, 15u);
  EXPECT_EQ(g.flagI, 1u);
  EXPECT_EQ(g.pc, 0x10100u);
  EXPECT_EQ(g.instructionCount, 1u);
  EXPECT_EQ(g.cycleCount, 3u);  // two pushes and the vector read
  // The handler without code decodes INT again: it runs once code is there.
  Machine n;
  n.Code(kCaseAt, {0x1F09});
  n.SetWord(0xFFFD8, 0x20000);
  g.r[15] = 0x20100;
  n.Step(1);
  EXPECT_EQ(g.runResult & 0xFF00, kGuardFetch);
  n.SetWord(0xFFFD8, 0x10200);
  g.pc = kCaseAt;
  n.Step(1);
  EXPECT_EQ(g.pc, 0x10200u);
}

// Hooks: kinds, attributes and waits as each family passes them.
struct HookLog {
  std::vector<std::pair<uint32_t, uint32_t>> calls;  // kind, attribute
  uint32_t waitAt = 0, wait = 1;
};
HookLog* gLog = nullptr;
uint32_t LogHook(uint32_t address, uint32_t*, uint32_t kind, uint32_t, uint32_t, uint32_t* wait, uint32_t attr) {
  gLog->calls.push_back({kind, attr});
  *wait = (gLog->waitAt == 0 || (address & ~3u) == gLog->waitAt) ? gLog->wait : 1;
  return 1;
}

TEST(Families, HooksSeeKindsAttributesAndWaits) {
  HookLog log;
  gLog = &log;
  {
    Machine m;
    m.Code(kCaseAt, {0x8002});  // BANDL #0,@R2
    g.r[2] = 0x20000;
    ASSERT_EQ(SetHookRange(1, 0x20000, 0x20003, &LogHook), kOk);
    m.Step(1);
    EXPECT_EQ(log.calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x11, 1}, {0x21, 1}}));
  }
  {
    log = HookLog{};
    Machine m;
    m.Code(kCaseAt, {0x8812});  // BTSTL passes attribute 0
    g.r[2] = 0x20000;
    ASSERT_EQ(SetHookRange(1, 0x20000, 0x20003, &LogHook), kOk);
    m.Step(1);
    EXPECT_EQ(log.calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x11, 0}}));
  }
  {
    log = HookLog{};
    log.wait = 3;
    Machine m;
    m.Code(kCaseAt, {0x0790});  // LD @R15+,PS costs 1 whatever the wait
    g.r[15] = 0x20000;
    ASSERT_EQ(SetHookRange(1, 0x20000, 0x20003, &LogHook), kOk);
    ClearTimers();
    m.Step(1);
    EXPECT_EQ(g.cycleCount, 1u);
  }
  {
    log = HookLog{};
    log.wait = 5;
    Machine m;
    m.Code(kCaseAt, {0x1F09});  // INT: 2 + the vector read; the pushes' waits are dropped
    m.SetWord(0xFFFD8, 0x10200);
    g.r[15] = 0x20100;
    ASSERT_EQ(SetHookRange(1, 0x200F8, 0x200FF, &LogHook), kOk);
    ClearTimers();
    m.Step(1);
    EXPECT_EQ(g.cycleCount, 3u);
  }
  // LDM and STM return the last word's cycles.
  const struct {
    uint16_t word;
    uint32_t waitAt, want;
  } lists[] = {{0x8C07, 0x20008, 3}, {0x8C07, 0x20000, 1}, {0x8E07, 0x2FEFC, 1}, {0x8E07, 0x2FEF4, 3}};
  for (const auto& l : lists) {
    log = HookLog{};
    log.waitAt = l.waitAt;
    log.wait = 3;
    Machine m;
    m.Code(kCaseAt, {l.word});
    g.r[15] = l.word == 0x8E07 ? 0x2FF00 : 0x20000;
    ASSERT_EQ(SetHookRange(1, 0x20000, 0x2FFFF, &LogHook), kOk);
    ClearTimers();
    m.Step(1);
    EXPECT_EQ(g.cycleCount, l.want) << std::hex << l.word << ' ' << l.waitAt;
  }
  gLog = nullptr;
}

// STH invalidates the one decoded instruction it overwrites, ST two.
TEST(Families, StoresIntoCodeInvalidateTheirSlots) {
  auto decoded = [](uint32_t a) {
    const uint32_t idx = CodeIndexAt(PageOf(a), a);
    return idx != 0 && idx != kNoCode && g.pool[idx].exec != kExDecode;
  };
  for (const uint16_t store : {uint16_t(0x1512), uint16_t(0x1412)}) {
    Machine m;
    m.Code(kCaseAt, {store});
    m.Code(0x10100, {0x9FA0, 0x9FA0, 0x9FA0});
    for (uint32_t a = 0x10100; a < 0x10106; a += 2) ASSERT_NE(PredecodeAt(a), 0u);
    g.r[1] = 0x10100;
    g.r[2] = 0x9FA09FA0;
    m.Step(1);
    EXPECT_FALSE(decoded(0x10100)) << std::hex << store;
    EXPECT_EQ(decoded(0x10102), store == 0x1512) << std::hex << store;
    EXPECT_TRUE(decoded(0x10104)) << std::hex << store;
  }
}

TEST(Families, DataBreaks) {
  {
    // A halfword-read break ignores a word read.
    Machine m;
    m.Code(kCaseAt, {0x0412});
    g.r[1] = 0x20000;
    ASSERT_EQ(SetDataBreakAt(0x20000, 0x04, 0, 0, 0, nullptr), kOk);
    m.Step(1);
    EXPECT_EQ(g.runResult & 0xFF00, kNormal);
  }
  {
    // DMOV @dir10,@R13+ reaching its read and its write break leaves 2.
    Machine m;
    m.Code(kCaseAt, {0x0C10});
    g.r[13] = 0x20000;
    ASSERT_EQ(SetDataBreakAt(0x40, 0x10, 0, 0, 0, nullptr), kOk);
    ASSERT_EQ(SetDataBreakAt(0x20000, 0x20, 0, 0, 0, nullptr), kOk);
    m.Step(1);
    EXPECT_EQ(g.runResult & 0xFF00, 0xA00u);
    EXPECT_EQ(g.r[13], 0x20004u);
  }
  {
    // One record for AND Rj,@Ri's read and write: the read reaches it.
    Machine m;
    m.Code(kCaseAt, {0x8421});
    g.r[1] = 0x20000;
    ASSERT_EQ(SetDataBreakAt(0x20000, 0x30, 0, 0, 0, nullptr), kOk);
    m.Step(1);
    EXPECT_EQ(g.runResult & 0xFF00, 0x900u);
    uint32_t pass = 0, hits = 0;
    ASSERT_EQ(DataBreakHits(0x20000, &pass, &hits), 1u);
    EXPECT_EQ(hits, 2u);
  }
}

TEST(Families, FlowTraceFields) {
  const struct {
    std::vector<uint16_t> code;
    uint32_t data;
  } rows[] = {{{0x9703}, 0x10100}, {{0x9F03, 0x9FA0}, kCaseAt + 4}, {{0x1F09}, kCaseAt + 2}};
  for (const auto& row : rows) {
    Machine m;
    m.Code(kCaseAt, row.code);
    m.Code(0x10100, {0x9FA0});
    m.SetWord(0xFFFD8, 0x10100);
    g.r[3] = 0x10100;
    g.r[15] = 0x20100;
    ASSERT_EQ(SetTraceControl(0x08, nullptr, 0, 0), kOk);
    m.Step(1);
    TraceRecord* table = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(GetTraceTable(&size, &table), kOk);
    EXPECT_EQ(table[0].insnAddress, kCaseAt);
    EXPECT_EQ(table[0].data, row.data) << std::hex << row.code[0];
    EXPECT_EQ(table[0].opKind & 0xF, 1u);
  }
}

}  // namespace
}  // namespace kzfs
