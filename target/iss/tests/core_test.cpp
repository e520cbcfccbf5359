// The KZ core: single instructions against the opcode map's rules, the
// status-word rules, reset and the on-chip registers, exceptions and the run
// state of go, step and step over.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kz_core.h"
#include "test_memory.h"

namespace kz::iss {
namespace {

using testing::TestMemory;
constexpr uint32_t kCode = 0x10000;
constexpr uint32_t kStack = 0x18000;

struct Machine {
  TestMemory mem;
  BreakList breaks;
  Trace trace;
  Core core{mem, breaks, trace};
  Machine() {
    mem.core = &core;
    mem.Map(0, 0xFFF, 3);
    mem.Map(0x10000, 0x1FFFF, 7);
    mem.Map(0xF0000, 0xFFFFF, 7);
    mem.SetWord(0xFFFFC, kCode);
    EXPECT_EQ(core.Reset(), 0u);
    core.reg[kRegSsp] = kStack;
  }
  void Load(uint32_t at, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
      mem.SetHalf(at, w);
      at += 2;
    }
  }
  // One single step from the current PC; returns the stop code.
  uint32_t Step() {
    core.RunStart(1);
    return core.ExecOne();
  }
};

struct Case {
  const char* name;
  std::vector<uint16_t> words;
  std::vector<std::pair<int, uint32_t>> before;  // register id, value (22 = PS)
  std::vector<std::pair<uint32_t, uint32_t>> memBefore;  // word address, value
  std::vector<std::pair<int, uint32_t>> after;
  std::vector<std::pair<uint32_t, uint32_t>> memAfter;
  uint32_t cycles;
  uint32_t stop = 0;
};

const Case kCases[] = {
    {"ADDC carry into 0x7FFFFFFF", {0xA712}, {{1, 0}, {2, 0x7FFFFFFF}, {22, 0xF0001}}, {},
     {{2, 0x80000000}, {22, 0xF000A}}, {}, 1},
    {"SUBC borrow of 0xFFFFFFFF", {0xAD12}, {{1, 0xFFFFFFFF}, {2, 0}, {22, 0xF0001}}, {},
     {{2, 0}, {22, 0xF0005}}, {}, 1},
    {"ADDN leaves the flags", {0xA212}, {{1, 1}, {2, 0xFFFFFFFF}, {22, 0xF0000}}, {}, {{2, 0}, {22, 0xF0000}}, {}, 1},
    {"CMP sets borrow", {0xAA12}, {{1, 2}, {2, 1}}, {}, {{2, 1}, {22, 0xF0009}}, {}, 1},
    {"LSL by 31", {0xB5F2}, {{2, 3}}, {}, {{2, 0x80000000}, {22, 0xF0009}}, {}, 1},
    {"LSL by 0 clears C", {0xB402}, {{2, 5}, {22, 0xF0001}}, {}, {{2, 5}, {22, 0xF0000}}, {}, 1},
    {"LSR by 1", {0xB012 & 0xFF1F}, {{2, 3}}, {}, {{2, 1}, {22, 0xF0001}}, {}, 1},
    {"ASR keeps the sign", {0xB842}, {{2, 0x80000000}}, {}, {{2, 0xF8000000}, {22, 0xF0008}}, {}, 1},
    {"MUL signed overflow", {0xAF12}, {{1, 0x10000}, {2, 0x8000}}, {},
     {{20, 0}, {21, 0x80000000}, {22, 0xF000A}}, {}, 5},
    {"MUL signed -2^31 fits", {0xAF12}, {{1, 0xFFFF0000}, {2, 0x8000}}, {},
     {{20, 0xFFFFFFFF}, {21, 0x80000000}, {22, 0xF0008}}, {}, 5},
    {"MULU high word sets V", {0xAB12}, {{1, 0x10000}, {2, 0x10000}}, {}, {{20, 1}, {21, 0}, {22, 0xF0006}}, {}, 5},
    {"MULH of halfwords", {0xBF12}, {{1, 0x0001FFFF}, {2, 0x00030002}, {20, 7}}, {},
     {{20, 7}, {21, 0xFFFFFFFE}, {22, 0xF0008}}, {}, 3},
    {"AND sets N Z", {0x8212}, {{1, 0xF0}, {2, 0x0F}}, {}, {{2, 0}, {22, 0xF0004}}, {}, 1},
    {"ANDB to memory", {0x8612}, {{1, 0x80}, {2, 0x11000}}, {{0x11000, 0xF3000000}}, {{22, 0xF0008}},
     {{0x11000, 0x80000000}}, 3},
    {"OR CCR", {0x9301}, {{22, 0xF0000}}, {}, {{22, 0xF0001}}, {}, 1},
    {"AND CCR clears bits 6 and 7 too", {0x833F}, {{22, 0xF00FF}}, {}, {{22, 0xF003F}}, {}, 1},
    {"BTST low nibble clears N", {0x8812}, {{2, 0x11000}, {22, 0xF0008}}, {{0x11000, 0x80000000}},
     {{22, 0xF0004}}, {}, 2},
    {"BTST high nibble takes bit 3", {0x8982}, {{2, 0x11000}}, {{0x11000, 0x80000000}}, {{22, 0xF0008}}, {}, 2},
    {"BANDH", {0x8102}, {{2, 0x11000}}, {{0x11000, 0xFF000000}}, {}, {{0x11000, 0x0F000000}}, 3},
    {"BEORL", {0x98F2}, {{2, 0x11000}}, {{0x11000, 0xFF000000}}, {}, {{0x11000, 0xF0000000}}, 3},
    {"LDUB zero-extends", {0x0612}, {{1, 0x11000}}, {{0x11000, 0x80000000}}, {{2, 0x80}}, {}, 1},
    {"LD @(R14,disp)", {0x2FF3}, {{14, 0x11004}}, {{0x11000, 0x12345678}}, {{3, 0x12345678}}, {}, 1},
    {"STH @(R14,disp)", {0x5003}, {{14, 0x11000}, {3, 0xABCD1234}}, {}, {}, {{0x11000, 0x12340000}}, 1},
    {"EXTSB", {0x9783}, {{3, 0x80}}, {}, {{3, 0xFFFFFF80}}, {}, 1},
    {"EXTUH", {0x97B3}, {{3, 0xFFFF8001}}, {}, {{3, 0x8001}}, {}, 1},
    {"LDI:8", {0xCFF3}, {}, {}, {{3, 0xFF}}, {}, 1},
    {"LDI:20", {0x9B53, 0x1234}, {}, {}, {{3, 0x51234}, {23, kCode + 4}}, {}, 2},
    {"LDI:32", {0x9F83, 0x1234, 0x5678}, {}, {}, {{3, 0x12345678}, {23, kCode + 6}}, {}, 3},
    {"ADDSP", {0xA3F8}, {{18, kStack}}, {}, {{18, kStack - 32}}, {}, 1},
    {"ST push", {0x1703}, {{3, 0xCAFE}, {18, kStack}}, {}, {{18, kStack - 4}}, {{kStack - 4, 0xCAFE}}, 1},
    {"LD pop", {0x0703}, {{18, kStack - 4}}, {{kStack - 4, 0xBEEF}}, {{3, 0xBEEF}, {18, kStack}}, {}, 1},
    {"STM R8-R15 stores the old R15 highest", {0x8F81}, {{8, 0x88}, {18, kStack}}, {},
     {{18, kStack - 8}}, {{kStack - 4, kStack}, {kStack - 8, 0x88}}, 3},
    {"LDM list 0x81 loads R15 last", {0x8D81}, {{18, kStack}}, {{kStack, 0x88}, {kStack + 4, 0x12340}},
     {{8, 0x88}, {18, 0x12340}}, {}, 3},
    {"ENTER", {0x0F04}, {{14, 0xEE}, {18, kStack}}, {}, {{14, kStack - 4}, {18, kStack - 16}}, {{kStack - 4, 0xEE}}, 2},
    {"LEAVE", {0x9F90}, {{14, kStack - 4}}, {{kStack - 4, 0xEE}}, {{14, 0xEE}, {18, kStack}}, {}, 1},
    {"XCHB", {0x8A12}, {{1, 0x11000}, {2, 0x1234}}, {{0x11000, 0x99000000}}, {{2, 0x99}}, {{0x11000, 0x34000000}}, 2},
    {"MOV to PS keeps ILM bit 4", {0x0713}, {{3, 0xFFFFFFFF}, {22, 0x1F0000}}, {}, {{22, 0x1F073F}}, {}, 1},
    {"ST ILM keeps bit 4", {0x8705}, {{22, 0x1F0000}}, {}, {{22, 0x150000}}, {}, 1},
    {"MOV dedicated", {0xB342}, {{2, 0x77}}, {}, {{20, 0x77}}, {}, 1},
    {"DMOV direct to R13", {0x0804}, {}, {{0x10, 0x11223344}}, {{13, 0x11223344}}, {}, 1},
    {"BEQ not taken", {0xE204}, {}, {}, {{23, kCode + 2}}, {}, 1},
    {"BEQ taken", {0xE204}, {{22, 0xF0004}}, {}, {{23, kCode + 10}}, {}, 2},
    {"CALL", {0xD004}, {}, {}, {{17, kCode + 2}, {23, kCode + 10}}, {}, 2},
    {"JMP @Rb", {0x9702}, {{2, 0x12001}}, {}, {{23, 0x12000}}, {}, 2},
    {"RET", {0x9720}, {{17, 0x12345}}, {}, {{23, 0x12344}}, {}, 2},
    {"RETI pops PC and PS", {0x9730}, {{18, kStack - 8}, {22, 0xF0000}}, {{kStack - 8, 0x12346}, {kStack - 4, 0x1F0015}},
     {{23, 0x12346}, {22, 0x1F0015}, {18, kStack}}, {}, 4},
    // A pop is one step, read then advance: the failing pop still advances
    // R15 and nothing after it is done (PS stays); the return goes to the
    // PC value as read (0 when its pop failed).
    {"RETI whose PC pop fails", {0x9730}, {{18, 0x300000}, {22, 0xF0000}}, {},
     {{23, 0}, {22, 0xF0000}, {18, 0x300004}}, {}, 0, 908},
    {"RETI whose PS pop fails", {0x9730}, {{18, 0x1FFFC}, {22, 0xF0000}}, {{0x1FFFC, 0x12346}},
     {{23, 0x12346}, {22, 0xF0000}, {18, 0x20004}}, {}, 0, 908},
    {"MOV PS to a register", {0x1713}, {{22, 0xF0005}}, {}, {{3, 0xF0005}}, {}, 1},
    {"LD pop to a dedicated register", {0x0785}, {{18, kStack - 4}}, {{kStack - 4, 0x77}}, {{21, 0x77}, {18, kStack}}, {}, 1},
    {"ST dedicated push", {0x1781}, {{17, 0x99}, {18, kStack}}, {}, {{18, kStack - 4}}, {{kStack - 4, 0x99}}, 1},
    {"DMOV direct to push", {0x0B04}, {{18, kStack}}, {{0x10, 0xABCD}}, {{18, kStack - 4}}, {{kStack - 4, 0xABCD}}, 2},
    {"DMOV pop to direct", {0x1B04}, {{18, kStack - 4}}, {{kStack - 4, 0x4321}}, {{18, kStack}}, {{0x10, 0x4321}}, 2},
    {"DMOVB R13 to direct", {0x1A10}, {{13, 0x1234AB}}, {}, {}, {{0x10, 0xAB1F1F1F}}, 1},  // reset filled 0-63 with 0x1F
    {"DMOVH @R13+ to direct", {0x1D08}, {{13, 0x11000}}, {{0x11000, 0x56780000}}, {{13, 0x11002}}, {{0x10, 0x56781F1F}}, 2},
    {"LDRES reads at Rb and writes address 0", {0xBC21}, {{1, 0x11000}}, {{0x11000, 0x2468}}, {{1, 0x11004}},
     {{0, 0x2468}}, 1},
    {"STRES reads address 0", {0xBD21}, {{1, 0x11000}}, {{0, 0x1357}}, {{1, 0x11004}}, {{0x11000, 0x1357}}, 1},
    {"CALL:D @Rb", {0x9F12, 0x9FA0}, {{2, 0x12000}}, {}, {{17, kCode + 4}, {23, kCode + 2}}, {}, 1},
    {"JMP:D runs the slot first", {0x9F02, 0xA413}, {{2, 0x12000}}, {}, {{23, kCode + 2}}, {}, 1},
    {"SUBN keeps the flags", {0xAE12}, {{1, 1}, {2, 0}, {22, 0xF0000}}, {}, {{2, 0xFFFFFFFF}, {22, 0xF0000}}, {}, 1},
    {"EORH to memory", {0x9D12}, {{1, 0xFFFF}, {2, 0x11000}}, {{0x11000, 0x12340000}}, {{22, 0xF0008}},
     {{0x11000, 0xEDCB0000}}, 3},
    {"ORB to memory zero", {0x9612}, {{1, 0}, {2, 0x11000}}, {{0x11000, 0}}, {{22, 0xF0004}}, {}, 3},
    {"LSR by a register", {0xB212}, {{1, 36}, {2, 0x30}}, {}, {{2, 0x3}, {22, 0xF0000}}, {}, 1},
    {"ASR by 31", {0xB9F2}, {{2, 0x80000000}}, {}, {{2, 0xFFFFFFFF}, {22, 0xF0008}}, {}, 1},
    {"ENTER leaves R14 and R15 on a failed write", {0x0F04}, {{14, 0xEE}, {18, 0x300000}}, {}, {{14, 0xEE}, {18, 0x300000}}, {}, 0, 909},
};

TEST(Core, SingleInstructions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Machine m;
    std::vector<uint16_t> w = c.words;
    for (size_t i = 0; i < w.size(); ++i) m.mem.SetHalf(kCode + 2 * uint32_t(i), w[i]);
    m.mem.SetHalf(kCode + 2 * uint32_t(w.size()), 0x9FA0);
    for (auto [r, v] : c.before) m.core.reg[r] = v;
    for (auto [a, v] : c.memBefore) m.mem.SetWord(a, v);
    EXPECT_EQ(m.Step(), c.stop);
    for (auto [r, v] : c.after) EXPECT_EQ(m.core.reg[r], v) << "register " << r;
    for (auto [a, v] : c.memAfter) EXPECT_EQ(m.mem.Word(a), v) << std::hex << a;
    EXPECT_EQ(m.core.Counters().runCycles, c.cycles);
    EXPECT_EQ(m.core.Counters().runInstructions, c.stop ? 0u : 1u);
  }
}

TEST(Core, SignedDivisionSteps) {
  Machine m;
  std::vector<uint16_t> prog = {0x9742};
  for (int i = 0; i < 32; ++i) prog.push_back(0x9762);
  prog.insert(prog.end(), {0x9772, 0x9F60, 0x9F70, 0x9FA0});
  for (size_t i = 0; i < prog.size(); ++i) m.mem.SetHalf(kCode + 2 * uint32_t(i), prog[i]);
  m.core.reg[kRegMdl] = uint32_t(-7);
  m.core.reg[2] = 2;
  m.core.RunStart(0);
  for (int i = 0; i < 36; ++i) ASSERT_EQ(m.core.ExecOne(), 0u);
  EXPECT_EQ(m.core.reg[kRegMdl], uint32_t(-3));
  EXPECT_EQ(m.core.reg[kRegMdh], uint32_t(-1));
}

TEST(Core, ResetAndStatusRules) {
  Machine m;
  EXPECT_EQ(m.core.reg[kRegPs], 0x000F0000u);
  EXPECT_EQ(m.core.reg[kRegTbr], 0x000FFC00u);
  EXPECT_EQ(m.core.reg[kRegPc], kCode);
  // Reset writes 0x1F over 64 bytes from the ICR start, whatever the count.
  m.core.icrStart = 0x400;
  m.core.maxInt = 8;
  m.core.Reset();
  EXPECT_EQ(m.mem.Byte(0x400 + 63), 0x1F);
  EXPECT_EQ(m.mem.Byte(0x400 + 64), 0);
  EXPECT_EQ(m.core.icr[7], 0x1F);
  // ICR array: a program write of 0x05 reads back 0x15.
  m.core.reg[1] = 0x402;
  m.core.reg[2] = 0x05;
  m.Load(kCode, {0x1612, 0x0612, 0x9FA0});  // STB R2,@R1 ; LDUB @R1,R2
  m.core.RunStart(0);
  m.core.ExecOne();
  m.core.ExecOne();
  EXPECT_EQ(m.core.reg[2], 0x15u);
  EXPECT_EQ(m.core.icr[2], 0x05);
  // With S = 1, R15 is USP.
  m.core.reg[kRegPs] |= kPsS;
  m.core.R(15) = 0x1234;
  EXPECT_EQ(m.core.reg[kRegUsp], 0x1234u);
  EXPECT_EQ(m.core.reg[15], 0u);
}

TEST(Core, StandbyControlRegister) {
  {
    Machine m;  // 0xD0: stop, not sleep; the byte reads 0x50
    m.core.reg[1] = 0x481;
    m.core.reg[2] = 0xD0;
    m.Load(kCode, {0x1612, 0x9FA0});
    m.core.RunStart(0);
    EXPECT_EQ(m.core.ExecOne(), 0u);
    EXPECT_EQ(m.core.standby, 128u);
    uint8_t b;
    m.core.RawRead(0x481, b);
    EXPECT_EQ(b, 0x50);
    uint32_t state;
    m.core.RunState(&state);
    EXPECT_EQ(state, 6u);
  }
  {
    Machine m;  // 0xC0: bit 4 clear requests a software reset, which wins
    m.core.reg[1] = 0x481;
    m.core.reg[2] = 0xC0;
    m.core.reg[5] = 0x55;
    m.Load(kCode, {0x1612, 0x9FA0});
    m.core.RunStart(0);
    EXPECT_EQ(m.core.ExecOne(), 0u);
    EXPECT_EQ(m.core.standby, 0u);
    EXPECT_EQ(m.core.reg[5], 0u);
    EXPECT_EQ(m.core.reg[kRegPc], kCode);
    uint8_t b;
    m.core.RawRead(0x481, b);
    EXPECT_EQ(b, 0x10);
  }
  {
    Machine m;  // sleep: state 5; a pending interrupt of a level below 31 wakes
    m.core.maxInt = 4;
    m.core.reg[1] = 0x481;
    m.core.reg[2] = 0x50;
    m.Load(kCode, {0x1612, 0x9FA0});
    m.core.RunStart(0);
    m.core.ExecOne();
    uint32_t state;
    m.core.RunState(&state);
    EXPECT_EQ(state, 5u);
    m.core.ExecOne();
    EXPECT_EQ(m.core.Counters().runCycles, 2u);  // 1 for the store, 1 waiting
    m.core.icr[1] = 0x10;
    m.core.SetHitInterrupt(1);
    m.core.ExecOne();
    EXPECT_EQ(m.core.standby, 0u);
  }
}

TEST(Core, BitSearchModule) {
  Machine m;
  m.core.reg[1] = 0x3F0;
  m.core.reg[2] = 0x00F00000;
  m.core.reg[3] = 0x3F4;
  m.Load(kCode, {0x1412, 0x1432, 0x9FA0});
  m.core.RunStart(0);
  m.core.ExecOne();
  EXPECT_EQ(m.mem.Word(0x3FC), 0u);
  EXPECT_EQ(m.mem.Word(0x3F4), ~0x00F00000u);
  m.core.ExecOne();
  EXPECT_EQ(m.mem.Word(0x3FC), 8u);
}

TEST(Core, SoftwareInterruptEntry) {
  Machine m;
  m.core.reg[kRegSsp] = 0x1002;
  m.core.reg[kRegPs] = 0xF0030;  // I and S set
  m.mem.SetWord(0xFFC00 + 0x3FC - 4 * 0x40, 0x12000);
  m.Load(kCode, {0x1F40});
  m.mem.SetHalf(0x12000, 0x9FA0);
  EXPECT_EQ(m.Step(), 0u);
  EXPECT_EQ(m.core.reg[kRegPc], 0x12000u);
  EXPECT_EQ(m.core.reg[kRegSsp], 0x0FF8u);
  EXPECT_EQ(m.mem.Word(0xFFC), 0xF0030u);
  EXPECT_EQ(m.mem.Word(0xFF8), kCode + 2);
  EXPECT_EQ(m.core.reg[kRegPs], 0xF0000u);
  EXPECT_EQ(m.core.Counters().runCycles, 6u);
}

TEST(Core, UndefinedInstruction) {
  Machine m;  // ILM 15: vector 14
  m.mem.SetWord(0xFFC00 + 0x3FC - 4 * 14, 0x13000);
  m.Load(kCode, {0x9FF0});
  m.mem.SetHalf(0x13000, 0x9FA0);
  EXPECT_EQ(m.Step(), 0u);
  EXPECT_EQ(m.core.reg[kRegPc], 0x13000u);
  EXPECT_EQ(m.core.Counters().runCycles, 7u);
  Machine n;  // ILM 14: passed over
  n.core.reg[kRegPs] = 0xE0000;
  n.Load(kCode, {0x9FF0, 0x9FA0});
  EXPECT_EQ(n.Step(), 0u);
  EXPECT_EQ(n.core.reg[kRegPc], kCode + 2);
}

int gPending[4];
int gPendingCount;
int Pending() { return gPendingCount > 0 ? gPending[--gPendingCount] : -1; }

TEST(Core, NestedInterruptsAndEntryCost) {
  for (bool longIns : {true, false}) {
    Machine m;
    m.core.host.pendingInterrupt = Pending;
    m.core.icrStart = 0x440;
    m.core.dirAddress = 0x300;
    m.core.maxInt = 4;
    m.core.icr[0] = 3;
    m.core.icr[1] = 2;
    m.core.reg[kRegPs] = 0x1F0010;
    m.mem.SetWord(0xFFC00 + 0x3FC - 4 * 16, 0x14000);
    m.mem.SetWord(0xFFC00 + 0x3FC - 4 * 17, 0x15000);
    if (longIns) m.Load(kCode, {0x9F83, 0x1234, 0x5678});
    else m.Load(kCode, {0x9FA0});
    m.mem.SetHalf(0x15000, 0x9FA0);
    gPending[0] = 1;  // reported second
    gPending[1] = 0;  // reported first
    gPendingCount = 2;
    EXPECT_EQ(m.Step(), 0u) << std::hex << m.core.lastAccessError;
    EXPECT_EQ(m.core.reg[kRegPc], 0x15000u);  // the second handler runs first
    EXPECT_EQ(m.core.Ilm(), 2u);
    uint32_t ins = longIns ? 3 : 1;
    EXPECT_EQ(m.core.Counters().runCycles, ins + (longIns ? 5 : 6) + 6);
  }
}

TEST(Core, DelaySlotsAndStepOver) {
  Machine m;
  // CALL:D to +8 with a delay slot, then at the return address a NOP.
  m.Load(kCode, {0xD803, 0xA412, 0x9FA0, 0x9FA0, 0x9FA0});
  m.Load(kCode + 10, {0x9FA0, 0x9720});
  m.core.RunStart(2);
  uint32_t state = 0;
  int steps = 0;
  do {
    ASSERT_EQ(m.core.ExecOne(), 0u);
    m.core.RunState(&state);
    ++steps;
  } while (state == 10 && steps < 100);
  EXPECT_EQ(state, 2u);
  EXPECT_EQ(m.core.fetchAddress, kCode + 4);
  EXPECT_EQ(m.core.reg[2], 1u);  // the delay slot ran
  EXPECT_EQ(steps, 5);           // CALL:D, ADD, NOP, NOP, RET
}

TEST(Core, StepTrace) {
  for (uint32_t ilm : {4u, 5u}) {
    Machine m;
    m.core.reg[kRegPs] = (ilm << 16) | kPsT;
    m.Load(kCode, {0xA412, 0x9FA0});
    EXPECT_EQ(m.Step(), 0u);
    EXPECT_EQ(m.core.reg[2], 1u);
    EXPECT_EQ((m.core.reg[kRegPs] & kPsT) != 0, ilm == 4);
    EXPECT_EQ(m.core.stepTrap, ilm == 5 ? 1u : 0u);
  }
}

TEST(Core, AccessErrorsEndTheStep) {
  Machine m;
  m.core.reg[1] = 0x200000;
  m.Load(kCode, {0x0412});
  EXPECT_EQ(m.Step(), uint32_t(kStopRead));
  EXPECT_EQ(m.core.lastAccessError, 0x200000u);
  EXPECT_EQ(m.core.reg[kRegPc], kCode + 2);  // a move advances anyway
  m.core.reg[kRegPc] = 0x300000;
  m.core.RunStart(0);
  EXPECT_EQ(m.core.stopCode, uint32_t(kStopFetch));
  EXPECT_EQ(m.core.running, 0u);
}

TEST(Core, CodeBreakWithPassCount) {
  Machine m;
  m.Load(kCode, {0xA412, 0xE0FE});  // loop: ADD #1,R2 ; BRA loop
  uint32_t req[25] = {};
  req[4] = kCode + 2;
  req[18] = 2;
  ASSERT_TRUE(m.breaks.Add(kCodeBreak, req));
  m.breaks.RunStart();
  m.core.RunStart(0);
  uint32_t code = 0;
  int n = 0;
  while ((code = m.core.ExecOne()) == 0 && n++ < 100) {
  }
  EXPECT_EQ(code, 900u);
  EXPECT_EQ(m.core.reg[2], 2u);
  EXPECT_EQ(m.core.fetchAddress, kCode + 2);
}

TEST(Core, SlowAndFastPathsAgree) {
  for (bool plain : {true, false}) {
    Machine m;
    m.mem.plain = plain;
    m.core.InvalidateFastPages();
    m.core.reg[1] = 0x11000;
    m.core.reg[2] = 0x12345678;
    m.Load(kCode, {0x1412, 0x0513, 0x9FA0});  // ST R2,@R1 ; LDUH @R1,R3
    m.core.RunStart(0);
    m.core.ExecOne();
    m.core.ExecOne();
    EXPECT_EQ(m.mem.Word(0x11000), 0x12345678u);
    EXPECT_EQ(m.core.reg[3], 0x1234u);
  }
}

}  // namespace
}  // namespace kz::iss

namespace kz::iss {
namespace {

// The core's run loop against ExecOne and RunState in turn: the same steps,
// registers, counters, run state and stop code for each way a go ends.
struct RunCase {
  const char* name;
  std::vector<uint16_t> words;
  std::vector<std::pair<int, uint32_t>> before;
  uint32_t breakAt = 0;  // a code break of pass count 2 there, when not 0
  bool withHost = false;
  uint64_t limit = 1000;
};

int g_advanceCalls = 0;
int AbortOnThirtiethAdvance(uint32_t) { return ++g_advanceCalls == 30 ? 1 : 0; }

const RunCase kRunCases[] = {
    {"code break after a delayed call", {0xD803, 0xA412, 0x9FA0, 0xE0FC, 0x9FA0, 0x9720}, {}, kCode + 6},
    {"sleep written to the standby control", {0xA412, 0x1612, 0x9FA0}, {{1, 0x481}, {2, 0x50}}},
    {"trace trap at ILM 5", {0xA412, 0xA412}, {{22, 0x50100}}},
    {"read from an unmapped address", {0xA412, 0x0412}, {{1, 0x200000}}},
    {"a host call-back asks to stop", {0xA412, 0xE0FE}, {}, 0, true},
    {"the step budget ends first", {0xA412, 0xE0FE}, {}, 0, false, 77},
};

struct Outcome {
  uint64_t steps = 0;
  uint32_t state = 0, code = 0;
  std::vector<uint32_t> regs;
  CoreCounters counters{};
  uint32_t fetchAddress = 0;
};

Outcome Go(const RunCase& c, bool withRun) {
  Machine m;
  for (size_t i = 0; i < c.words.size(); ++i) m.mem.SetHalf(kCode + 2 * uint32_t(i), c.words[i]);
  for (const auto& [r, v] : c.before) m.core.reg[r] = v;
  if (c.breakAt) {
    uint32_t req[25] = {};
    req[4] = c.breakAt;
    req[18] = 2;
    EXPECT_TRUE(m.breaks.Add(kCodeBreak, req));
  }
  g_advanceCalls = 0;
  if (c.withHost) m.core.host.advanceTime = AbortOnThirtiethAdvance;
  m.breaks.RunStart();
  m.core.RunStart(0);
  Outcome o;
  o.state = 10;
  while (o.state == 10 && o.steps < c.limit) {
    if (withRun) {
      o.steps += m.core.Run(c.limit - o.steps);
    } else {
      m.core.ExecOne();
      ++o.steps;
    }
    o.code = m.core.RunState(&o.state);
  }
  o.regs.assign(m.core.reg, m.core.reg + kRegCount);
  o.counters = m.core.Counters();
  o.fetchAddress = m.core.fetchAddress;
  return o;
}

TEST(Core, RunLoopAgreesWithSingleSteps) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    const Outcome one = Go(c, false), run = Go(c, true);
    EXPECT_EQ(run.steps, one.steps);
    EXPECT_EQ(run.state, one.state);
    EXPECT_EQ(run.code, one.code);
    EXPECT_EQ(run.regs, one.regs);
    EXPECT_EQ(run.fetchAddress, one.fetchAddress);
    EXPECT_EQ(std::memcmp(&run.counters, &one.counters, sizeof(CoreCounters)), 0);
    if (c.limit != 1000) {
      EXPECT_EQ(run.steps, c.limit);
    }
  }
}

// A memory that also tells where its bytes are held, so that the core reads
// the DIR byte directly after each instruction.
class PointerMemory : public TestMemory {
 public:
  uint8_t* StorePointer(uint32_t a) override { return Page(a >> 16) + (a & 0xFFFF); }
};

// Interrupts entered in the middle of a go: a delayed interrupt that the
// program requests by setting the DIR byte (read directly or through the
// memory) and a software interrupt. The run loop and single steps agree,
// and both end in the handler with the entry's ILM.
TEST(Core, RunLoopEntersInterruptsAsSingleStepsDo) {
  struct Program {
    const char* name;
    std::vector<uint16_t> words;
    bool direct;
    uint32_t ilm;
  };
  // LDI:8 #1,R0 ; STB R0,@R1 (R1 = DIR) ; NOP ; BRA .   and   NOP ; INT #0x40 ; NOP ; BRA .
  const Program programs[] = {
      {"delayed interrupt, DIR read directly", {0xC010, 0x1610, 0x9FA0, 0xE0FF}, true, 0x15},
      {"delayed interrupt, DIR read through the memory", {0xC010, 0x1610, 0x9FA0, 0xE0FF}, false, 0x15},
      {"software interrupt", {0x9FA0, 0x1F40, 0x9FA0, 0xE0FF}, true, 0x1F},
  };
  constexpr uint32_t kHandler = 0x14000;
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    std::vector<uint32_t> regs[2];
    CoreCounters counters[2];
    for (int withRun = 0; withRun < 2; ++withRun) {
      PointerMemory pointed;
      TestMemory plain;
      TestMemory& mem = p.direct ? pointed : plain;
      BreakList breaks;
      Trace trace;
      Core core(mem, breaks, trace);
      mem.core = &core;
      mem.Map(0, 0xFFF, 3);
      mem.Map(0x10000, 0x1FFFF, 7);
      mem.Map(0xF0000, 0xFFFFF, 7);
      mem.SetWord(0xFFFFC, kCode);
      ASSERT_EQ(core.Reset(), 0u);
      core.reg[kRegSsp] = kStack;
      core.reg[kRegPs] = 0x1F0010;  // ILM 31, I set
      core.reg[1] = 0x300;
      core.dirAddress = 0x300;
      core.icrStart = 0x440;
      core.maxInt = 48;
      core.dirNumber = 47 - 16;
      core.icr[31] = 0x05;  // read as level 0x15
      core.InvalidateFastPages();
      for (size_t i = 0; i < p.words.size(); ++i) mem.SetHalf(kCode + 2 * uint32_t(i), p.words[i]);
      mem.SetHalf(kHandler, 0x9FA0);
      mem.SetHalf(kHandler + 2, 0xE0FF);
      mem.SetWord(0xFFC00 + 0x3FC - 4 * 47, kHandler);
      mem.SetWord(0xFFC00 + 0x3FC - 4 * 0x40, kHandler);
      core.RunStart(0);
      uint64_t steps = 0;
      uint32_t state = 10;
      while (state == 10 && steps < 40) {
        if (withRun) {
          steps += core.Run(40 - steps);
        } else {
          core.ExecOne();
          ++steps;
        }
        core.RunState(&state);
      }
      EXPECT_EQ(steps, 40u);
      EXPECT_EQ(core.reg[kRegPc] & ~2u, kHandler);
      EXPECT_EQ(core.Ilm(), p.ilm);
      regs[withRun].assign(core.reg, core.reg + kRegCount);
      counters[withRun] = core.Counters();
    }
    EXPECT_EQ(regs[1], regs[0]);
    EXPECT_EQ(std::memcmp(&counters[1], &counters[0], sizeof(CoreCounters)), 0);
  }
}

// A memory that hands the core the runs of its mixed pages and where its
// bytes are held, so that parts of a page go the fast way, and counts the
// core's raw reads.
class RunMemory : public TestMemory {
 public:
  int PageRuns(uint32_t page, uint8_t*& base, PageRun* runs) override {
    if (!plain || (page != 0 && page != 1 && page != 0xF)) return 0;
    base = Page(page);
    int n = 0;
    for (uint32_t o = 0; o < 0x10000;) {
      const uint8_t attr = Attribute((page << 16) | o);
      uint32_t end = o + 1;
      while (end < 0x10000 && Attribute((page << 16) | end) == attr) ++end;
      if (attr) runs[n++] = PageRun{o, end, attr};
      o = end;
    }
    return n;
  }
  uint8_t* StorePointer(uint32_t a) override { return plain ? Page(a >> 16) + (a & 0xFFFF) : nullptr; }
  int StoreRead(uint32_t a, uint8_t& b) override {
    ++reads;
    return TestMemory::StoreRead(a, b);
  }
  int reads = 0;
};

// Programs in page 0 beside the on-chip registers, once with the fast
// windows of its mixed runs and once with no fast path at all: the same
// registers, stop, access error, standby and memory. A loop inside a code
// area is fetched without a raw read.
TEST(Core, WindowsOfMixedPagesKeepTheSlowPathsRules) {
  struct Area { uint32_t start, end; uint8_t attr; };
  struct WindowCase {
    const char* name;
    std::vector<Area> areas;  // besides the code at 0x2000
    std::vector<uint16_t> words;
    std::vector<std::pair<int, uint32_t>> before;
    uint32_t codeEnd = 0x201F;
    bool dirInIcr = false;
  };
  const WindowCase cases[] = {
      {"a loop inside a code area", {}, {0xA412, 0xE0FE}, {}},
      {"code running off an area that ends at an odd byte", {}, {0x9FA0, 0x9FA0, 0x9FA0, 0xA412}, {}, 0x2006},
      {"a word read across the end of a data area", {{0x8000, 0x8FFD, 3}}, {0x0412, 0xE0FF}, {{1, 0x8FFC}}},
      {"a word read at the end of a data area", {{0x8000, 0x8FFF, 3}}, {0x0412, 0xE0FF}, {{1, 0x8FFC}}},
      {"a word written to the bit search module", {{0x300, 0x3FF, 3}}, {0x1412, 0xE0FF},
       {{1, 0x3F4}, {2, 0x00F00000}}},
      {"stop written to the standby control", {{0x400, 0x4FF, 3}}, {0x1612, 0xE0FF}, {{1, 0x481}, {2, 0xD0}}},
      {"a delayed interrupt asked in the ICR byte under the DIR", {{0, 0xFFF, 3}}, {0x9FA0, 0xE0FF}, {}, 0x201F,
       true},
  };
  constexpr uint32_t kHandler = 0x14000;
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    struct Result {
      std::vector<uint32_t> regs;
      uint32_t code, error, standby, bitSearch, reads;
    } results[2];
    for (int windows = 0; windows < 2; ++windows) {
      RunMemory mem;
      mem.plain = windows != 0;
      BreakList breaks;
      Trace trace;
      Core core(mem, breaks, trace);
      mem.core = &core;
      mem.Map(0x10000, 0x1FFFF, 7);
      mem.Map(0xF0000, 0xFFFFF, 7);
      mem.Map(0x10, 0x13, 3);  // the DIR byte's word
      mem.Map(0x2000, c.codeEnd, 5);
      for (const Area& a : c.areas) mem.Map(a.start, a.end, a.attr);
      mem.SetWord(0xFFFFC, 0x2000);
      core.dirAddress = 0x10;
      if (c.dirInIcr) {
        core.icrStart = 0x400;
        core.maxInt = 64;
        core.dirAddress = 0x430;
        core.dirNumber = 47 - 16;
      }
      ASSERT_EQ(core.Reset(), 0u);
      core.reg[kRegSsp] = kStack;
      for (const auto& [r, v] : c.before) core.reg[r] = v;
      if (c.dirInIcr) {
        core.reg[kRegPs] = 0x1F0010;  // ILM 31, I set
        core.icr[31] = 0x05;          // the interrupt's level 0x15
        core.icr[0x30] = 0x01;        // the DIR request, in the ICR array only
        mem.SetWord(0xFFC00 + 0x3FC - 4 * 47, kHandler);
        mem.SetHalf(kHandler, 0xE0FF);
      }
      for (size_t i = 0; i < c.words.size(); ++i) mem.SetHalf(0x2000 + 2 * uint32_t(i), c.words[i]);
      core.RunStart(0);
      mem.reads = 0;
      for (int i = 0; i < 20 && core.stopCode == 0 && core.standby == 0; ++i) core.ExecOne();
      Result& r = results[windows];
      r.regs.assign(core.reg, core.reg + kRegCount);
      r.code = core.stopCode;
      r.error = core.lastAccessError;
      r.standby = core.standby;
      r.bitSearch = mem.Word(0x3FC);
      r.reads = uint32_t(mem.reads);
    }
    EXPECT_EQ(results[1].regs, results[0].regs);
    EXPECT_EQ(results[1].code, results[0].code);
    EXPECT_EQ(results[1].error, results[0].error);
    EXPECT_EQ(results[1].standby, results[0].standby);
    EXPECT_EQ(results[1].bitSearch, results[0].bitSearch);
    if (c.words[1] == 0xE0FE) {
      EXPECT_EQ(results[1].reads, 0u);
    }
  }
}

TEST(Core, CountersReportThirtyTwoBitsAndTheirOverflow) {
  Machine m;
  m.Load(kCode, {0xA412, 0xA412});
  m.core.counts.totalCycles = 0xFFFFFFFF;
  m.core.counts.totalInstructions = 0xFFFFFFFF;
  m.core.RunStart(0);
  m.core.ExecOne();
  CoreCounters k = m.core.Counters();
  EXPECT_EQ(k.totalCycles, 0u);
  EXPECT_EQ(k.totalCyclesOverflow, 1u);
  EXPECT_EQ(k.totalInstructions, 0u);
  EXPECT_EQ(k.totalInstructionsOverflow, 1u);
  EXPECT_EQ(k.runCycles, 1u);
  EXPECT_EQ(k.runCyclesOverflow, 0u);
  EXPECT_EQ(k.runInstructions, 1u);
  EXPECT_EQ(k.runInstructionsOverflow, 0u);
  m.core.RunStart(0);  // a run clears the run counters, not the totals
  k = m.core.Counters();
  EXPECT_EQ(k.runCycles | k.runCyclesOverflow | k.runInstructions | k.runInstructionsOverflow, 0u);
  EXPECT_EQ(k.totalCyclesOverflow, 1u);
  EXPECT_EQ(m.core.Reset(), 0u);  // a reset clears the totals, not the run counters
  m.core.counts.runCycles = 5;
  EXPECT_EQ(m.core.Reset(), 0u);
  k = m.core.Counters();
  EXPECT_EQ(k.totalCycles | k.totalCyclesOverflow, 0u);
  EXPECT_EQ(k.runCycles, 5u);
  m.core.ClearCounters();
  EXPECT_EQ(m.core.Counters().runCycles, 0u);
}


// The host's call-backs of one step, in the order the step makes them:
// A advance time, P pending interrupt, K acknowledge, V delayed-interrupt
// veto, F after the instruction (with cycles or the interrupt number).
std::string g_calls;
int g_queued = -1, g_veto = 0;
void Call(const char* what, long n = -1) {
  g_calls += (g_calls.empty() ? "" : " ") + std::string(what) + (n >= 0 ? std::to_string(n) : "");
}

TEST(Core, HostCallBacksInStepOrder) {
  struct OrderCase {
    const char* name;
    std::vector<uint16_t> words;
    std::vector<std::pair<int, uint32_t>> before;
    int pending = -1;   // interrupt the host reports once
    bool dirRequest = false;
    int veto = 0;
    const char* calls;
    uint32_t pc;        // after the step
    bool fetches = true;  // the step ends with the fetch at pc
  };
  constexpr uint32_t kHandler = 0x14000;
  const OrderCase cases[] = {
      {"nothing due", {0x9FA0}, {}, -1, false, 0, "A1 P V F1", kCode + 2},
      {"an interrupt after a 6-byte LDI", {0x9F83, 0x1234, 0x5678}, {{22, 0x1F0010}}, 0, false, 0,
       "A3 P K0 A5 P V F3", kHandler},
      {"a delayed interrupt", {0x9FA0}, {{22, 0x1F0010}}, -1, true, 0, "A1 P V A6 F1", kHandler},
      {"a delayed interrupt vetoed", {0x9FA0}, {{22, 0x1F0010}}, -1, true, 1, "A1 P V F1", kCode + 2},
      {"a delayed interrupt with I clear", {0x9FA0}, {{22, 0x1F0000}}, -1, true, 0, "A1 P V F1", kCode + 2},
      {"a software interrupt", {0x1F40}, {}, -1, false, 0, "A6 A0 P V F6", kHandler},
      {"an undefined instruction", {0x9FF0}, {}, -1, false, 0, "A1 A6 F1", kHandler},
      {"a trace trap", {0xA412}, {{22, 0x50100}}, -1, false, 0, "A1", kCode + 2, false},
      {"sleep written", {0x1612}, {{1, 0x481}, {2, 0x50}}, -1, false, 0, "A1 P V F1", kCode + 2, false},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    CoreHostCalls& h = m.core.host;
    h.advanceTime = [](uint32_t n) { return Call("A", n), 0; };
    h.pendingInterrupt = [] {
      Call("P");
      return std::exchange(g_queued, -1);
    };
    h.acknowledgeInterrupt = [](int n) { return Call("K", n), 0; };
    h.delayedInterruptVeto = [] { return Call("V"), g_veto; };
    h.afterInstruction = [](uint32_t n) { return Call("F", n), 1; };
    m.core.icrStart = 0x440;
    m.core.maxInt = 48;
    m.core.dirAddress = 0x300;
    m.core.dirNumber = 47 - 16;
    m.core.icr[0] = 3;
    m.core.icr[31] = 0x05;
    m.core.InvalidateFastPages();
    for (uint32_t v : {14u, 16u, 47u, 0x40u}) m.mem.SetWord(0xFFC00 + 0x3FC - 4 * v, kHandler);
    m.mem.SetHalf(kHandler, 0x9FA0);
    m.mem.SetHalf(0x300, c.dirRequest ? 0x0100 : 0);
    for (size_t i = 0; i < c.words.size(); ++i) m.mem.SetHalf(kCode + 2 * uint32_t(i), c.words[i]);
    for (const auto& [r, v] : c.before) m.core.reg[r] = v;
    g_calls.clear();
    g_queued = c.pending;
    g_veto = c.veto;
    EXPECT_EQ(m.Step(), 0u);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(m.core.reg[kRegPc], c.pc);
    EXPECT_EQ(m.core.fetchAddress, c.fetches ? c.pc : kCode);
  }
}


// A loop whose code crosses into the next page: every fetch reads the page
// it lies in, and once the first page has lost its code attribute (the
// page table rebuilt, as after a map change) the next fetch there fails.
// The host vetoes the delayed interrupt, so that no data read of the step
// rebuilds the table first.
TEST(Core, FetchesAcrossAPageAndAfterAMapChange) {
  Machine m;
  m.core.host.delayedInterruptVeto = [] { return 1; };
  m.mem.Map(0x20000, 0x2FFFF, 7);
  m.core.InvalidateFastPages();
  m.Load(0x1FFFC, {0x9FA0, 0x9FA0, 0xA412, 0xE0FC});  // NOP ; NOP ; ADD #1,R2 ; BRA to the first NOP
  m.mem.SetHalf(0x1FFFE, 0x9FA0);
  m.core.reg[kRegPc] = 0x1FFFC;
  m.core.RunStart(0);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(m.core.ExecOne(), 0u) << i;
  EXPECT_EQ(m.core.reg[2], 5u);
  EXPECT_EQ(m.core.fetchAddress, 0x1FFFCu);
  m.mem.Map(0x10000, 0x1FFFF, 3);
  m.core.InvalidateFastPages();
  EXPECT_EQ(m.core.ExecOne(), uint32_t{kStopFetch});
  EXPECT_EQ(m.core.lastAccessError, 0x1FFFEu);
}

}  // namespace
}  // namespace kz::iss
