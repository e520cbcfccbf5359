// The interrupt controller: the timed and pending lists, acceptance with its
// stack frame and level, standby wake-up, the plug-in's raise and the
// debugger's external interrupts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "fastsim/engine.h"
#include "programs.h"

namespace kzfs {
namespace {

// Drives the engine's interrupt handling through its global state g: each test builds an
// IntMachine, which resets the engine and maps code, stack, vector table and the low area holding
// the ICR bytes. A test then queues requests and moves time on with AdvanceEvents, a single
// RunStep or a whole RunGoSlice. The results are read back from g, from the stack frames in memory
// and from the event list. As g is shared, a test depends on its own IntMachine having been built
// first.
constexpr uint32_t kStack = 0x20100, kTbr = 0xFFC00;

std::vector<IntEventView> Events() {
  std::vector<IntEventView> v;
  // The lambda captures nothing, so it converts to a plain function pointer; the vector travels
  // through the void* argument instead.
  ListIntEvents([](const IntEventView& e, void* o) { static_cast<std::vector<IntEventView>*>(o)->push_back(e); },
                &v);
  return v;
}

struct IntMachine {
  IntMachine() {
    InitEngine();
    ChipValues chip;
    chip.icrCount = 48;
    // Interrupt n uses ICR n, whose byte is at 0x440 + n and whose vector is 16 + n.
    for (uint32_t n = 0; n < 48; ++n) chip.irqIcr[n] = uint8_t(n);
    SetChipValues(chip);
    // EXPECT, not ASSERT: a fatal assertion returns from its function, which GoogleTest does not
    // allow in a constructor.
    EXPECT_EQ(MapArea(0, 0xFFF, 3), kOk);
    EXPECT_EQ(MapArea(kCode, kCode + 0xFFFF, 7), kOk);
    EXPECT_EQ(MapArea(0x20000, 0x2FFFF, 3), kOk);
    EXPECT_EQ(MapArea(0xF0000, 0xFFFFF, 3), kOk);
    ClearIntLists();
    std::vector<uint16_t> nops(64, kNop);
    Code(kCode, nops);
    g.pc = kCode;
    g.tbr = kTbr;
    WriteSsp(kStack);
    g.flagI = 1;
    g.ilm = 31;
  }
  void Code(uint32_t at, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> b;
    for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    EXPECT_EQ(WriteMemoryUnits(at, 2, uint32_t(words.size()), b.data()), kOk);
  }
  // The handler of a vector: NOPs at its address.
  void Handler(uint32_t vector, uint32_t at) {
    const uint8_t w[4] = {uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
    // Vector words run downwards from TBR + 0x3FC: vector 20 lies at 0xFFC00 + 0x3FC - 80 =
    // 0xFFFAC.
    EXPECT_EQ(WriteMemoryUnits(kTbr + 0x3FC - vector * 4, 1, 4, w), kOk);
    Code(at, std::vector<uint16_t>(8, kNop));
  }
  uint32_t Word(uint32_t a) {
    uint8_t b[4] = {};
    ReadMemoryForDebugger(a, 4, b);
    return uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  }
};

TEST(Interrupts, RepeatingEventPassedByALongInstruction) {
  IntMachine m;
  SetInterrupt(20, 9, 100, 0x81);
  AdvanceEvents(90);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].remaining, 10u);
  // The event falls due after 10 cycles and twice more within the remaining 240, yet one pending
  // entry stands for all three.
  AdvanceEvents(250);
  const std::vector<IntEventView> e = Events();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].pending);
  EXPECT_EQ(e[0].remaining, 60u);  // 100 - (240 mod 100)
  EXPECT_EQ(e[0].period, 100u);
  // The delta list keeps each event's cycles from now; removal passes them on.
  SetInterrupt(21, 9, 30, 0x80);
  SetInterrupt(22, 9, 50, 0x80);
  SetInterrupt(23, 9, 40, 0x80);
  std::vector<uint32_t> cycles;
  for (const IntEventView& v : Events())
    if (!v.pending) cycles.push_back(v.remaining);
  EXPECT_EQ(cycles, (std::vector<uint32_t>{30, 40, 50}));
  // Level, cycles and flags of 0 remove the event. The gaps 30, 10, 10 must become 30, 20; if the
  // removed 10 were lost, vector 22 would fall due at 40.
  SetInterrupt(23, 0, 0, 0);
  cycles.clear();
  for (const IntEventView& v : Events())
    if (!v.pending) cycles.push_back(v.remaining);
  EXPECT_EQ(cycles, (std::vector<uint32_t>{30, 50}));
  uint32_t level = 0, period = 0, repeat = 0;
  EXPECT_EQ(GetInterrupt(20, &level, &period, &repeat), kOk);
  EXPECT_EQ(repeat, 1u);
  EXPECT_EQ(GetInterrupt(40, &level, &period, &repeat), kErrArgument);
}

// Both requests are accepted after the same NOP, level 10 first and then level 5 on top of it,
// before any instruction of the first handler runs. ILM goes from 31 to 10 to 5. Each entry pushes
// 8 bytes, PC at the lower address and PS above it, hence the 16 bytes.
TEST(Interrupts, TwoDueAfterOneInstructionLowerLevelHandlerFirst) {
  IntMachine m;
  m.Handler(17, 0x11000);
  m.Handler(18, 0x12000);
  SetInterrupt(17, 10, 1, 0x80);
  SetInterrupt(18, 5, 1, 0x80);
  ASSERT_EQ(RunStep(), kOk);
  EXPECT_EQ(g.pc, 0x12000u);
  EXPECT_EQ(g.ilm, 5u);
  EXPECT_EQ(ReadSsp(), kStack - 16);
  EXPECT_EQ(m.Word(kStack - 16), 0x11000u);  // the level-10 handler is returned into
  EXPECT_EQ((m.Word(kStack - 12) >> 16) & 31, 10u);
  EXPECT_EQ(m.Word(kStack - 8), kCode + 2);
  EXPECT_TRUE(Events().empty());
}

TEST(Interrupts, MaskedRequestStaysPendingUntilAccepted) {
  IntMachine m;
  m.Handler(20, 0x11000);
  g.ilm = 15;
  // With 0 cycles the request is pending at once, without a timed wait.
  SetInterrupt(20, 20, 0, 0x80);  // level 20 is masked by ILM 15
  ASSERT_EQ(RunStep(), kOk);
  EXPECT_EQ(g.pc, kCode + 2);
  ASSERT_EQ(Events().size(), 1u);
  g.ilm = 31;
  // Acceptance comes after an instruction, so this step runs the NOP at kCode + 2 before entering
  // the handler.
  ASSERT_EQ(RunStep(), kOk);
  EXPECT_EQ(g.pc, 0x11000u);
  EXPECT_EQ(g.ilm, 20u);
  EXPECT_EQ(g.flagS, 0u);
  EXPECT_EQ(ReadSsp(), kStack - 8);
}

TEST(Interrupts, SleepAddsNoCyclesAndALevelBelowEightWakes) {
  IntMachine m;
  m.Handler(30, 0x11000);
  // LDI:8 #0x50,R0; LDI:20 #0x481,R1; STB R0,@R1: sleep mode.
  m.Code(kCode, {0xC500, 0x9B01, 0x0481, 0x1610, kNop, kNop});
  // Exactly the three instructions up to the store, so the slice ends as the CPU falls asleep.
  g.instructionsPerSlice = 3;
  ASSERT_EQ(RunGoSlice(), kOk);
  EXPECT_EQ(g.standbyState, 2u);
  g.instructionsPerSlice = 50;
  SetInterrupt(31, 20, 0, 0x80);  // pending only: no wake
  const uint64_t cycles = g.cycleCount, count = g.instructionCount;
  ASSERT_EQ(RunGoSlice(), kOk);
  EXPECT_EQ(g.cycleCount, cycles);
  EXPECT_EQ(g.instructionCount, count);
  EXPECT_EQ(g.standbyState, 2u);
  // A timed level 5 request wakes the CPU and is accepted.
  SetInterrupt(31, 0, 0, 0);
  // The request falls due although the sleeping CPU executes nothing, so its 4 cycles must pass
  // without any instruction.
  SetInterrupt(30, 5, 4, 0x80);
  ASSERT_EQ(RunGoSlice(), kOk);
  EXPECT_EQ(g.standbyState, 0u);
  EXPECT_EQ(g.ilm, 5u);
  uint8_t stbyc = 0;
  ReadMemoryForDebugger(kStbyc, 1, &stbyc);
  // The program stored 0x50, which has bit 6 set; waking must clear it in the register too.
  EXPECT_EQ(stbyc & 0xC0, 0);
}

TEST(Interrupts, RaiseTakesTheLowestIcrLevelTheFirstOnATie) {
  IntMachine m;
  const uint8_t levels[3] = {0x14, 0x12, 0x12};
  ASSERT_EQ(WriteMemoryUnits(0x440, 1, 3, levels), kOk);
  const uint32_t vectors[3] = {16, 17, 18};
  // Three candidates leave one event: 0x14 loses to 0x12, and vector 17 beats 18 by coming first.
  RaiseInterrupts(3, vectors);
  const std::vector<IntEventView> e = Events();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].pending);
  EXPECT_EQ(e[0].vector, 17u);
  EXPECT_EQ(e[0].level, 0x12u);
  // A program write of the ICR byte moves the level of its interrupt's event.
  UpdateInterruptLevel(0x441, 0x19);
  EXPECT_EQ(Events()[0].level, 0x19u);
}

TEST(Interrupts, ExternalInterruptFiresAtItsIcrLevel) {
  IntMachine m;
  m.Handler(16 + 3, 0x11000);
  const uint8_t icr = 0x16;
  ASSERT_EQ(WriteMemoryUnits(0x443, 1, 1, &icr), kOk);
  ASSERT_EQ(SetExternalInterrupt(3, 1, 5), kOk);
  uint32_t mode = 0;
  uint64_t cycles = 0;
  EXPECT_EQ(GetExternalInterrupt(3, &mode, &cycles), 1u);
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(cycles, 5u);
  g.instructionsPerSlice = 10;
  ASSERT_EQ(RunGoSlice(), kOk);
  EXPECT_EQ(g.ilm, 0x16u);
  // The slice may run on inside the handler after the entry, so only a lower bound for PC is
  // fixed.
  EXPECT_GE(g.pc, 0x11000u);
  EXPECT_EQ(GetExternalInterrupt(3, &mode, &cycles), 0u);
  EXPECT_EQ(mode, 0u);
}

TEST(Interrupts, DelayedInterruptRegisterRequestsAndWithdraws) {
  IntMachine m;
  // Copying g.chip keeps the ICR assignment made by IntMachine while the delayed interrupt is
  // added.
  ChipValues chip = g.chip;
  chip.delayedIntRegister = 0x430;
  chip.delayedIntNumber = 47;
  SetChipValues(chip);
  ASSERT_EQ(MapChipRegisters(), kOk);
  m.Handler(47 + 16, 0x11000);
  const uint8_t icr = 0x13;
  ASSERT_EQ(WriteMemoryUnits(0x440 + 47, 1, 1, &icr), kOk);
  // LDI:8 #1,R0; LDI:20 #0x430,R1; STB R0,@R1; NOP; NOP.
  m.Code(kCode, {0xC010, 0x9B01, 0x0430, 0x1610, kNop, kNop, kNop});
  g.instructionsPerSlice = 6;
  ASSERT_EQ(RunGoSlice(), kOk);
  EXPECT_EQ(g.ilm, 0x13u);
  EXPECT_GE(g.pc, 0x11000u);
  // A write of bit 0 clear withdraws it.
  IntMachine n;
  SetChipValues(chip);
  ASSERT_EQ(MapChipRegisters(), kOk);
  n.Handler(47 + 16, 0x11000);
  ASSERT_EQ(WriteMemoryUnits(0x440 + 47, 1, 1, &icr), kOk);
  n.Code(kCode, {0xC000, 0x9B01, 0x0430, 0x1610, kNop, kNop, kNop});
  g.instructionsPerSlice = 6;
  ASSERT_EQ(RunGoSlice(), kOk);
  // R0 is 0 here, so the store requests nothing: ILM keeps its initial 31 and PC stays in the
  // program.
  EXPECT_EQ(g.ilm, 31u);
  EXPECT_LT(g.pc, 0x11000u);
}

}  // namespace
}  // namespace kzfs
