// Run control: go with a step off a break, step over with call detection,
// step counts, abort, the outside tool's report hook, target function calls
// and the texts of the counters.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/pqdi_table.h"
#include "run_fixture.h"

namespace {

using kzfake::FakeBackend;

class ExecTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.reg[23] = 0x100;
    fake.reg[18] = 0x8000;  // SSP; S clear
  }
  // Step over the instruction(s) at 0x100 and returns the step-over break
  // that was set (0 when none).
  uint32_t StepOverBreak(std::vector<uint16_t> code) {
    for (size_t i = 0; i < code.size(); ++i) fake.PokeHalf(0x100 + 2 * uint32_t(i), code[i]);
    fake.reg[23] = 0x100;
    fake.ClearLog();
    EXPECT_EQ(ugRunRequest(UG_STEP_OVER, 0, 1, 0), 0);
    uint32_t found = 0;
    for (const auto& b : fake.breaks)
      if (b.request.kind == UB_STEP_OVER) found = b.request.address.offset;
    PollToEnd();
    return found;
  }
};

TEST_F(ExecTest, GoOffABreakAtThePcStepsFirst) {
  fake.chkStepGo = 1;
  UbBreakRecord r{};
  r.address = At(0x100);
  ASSERT_EQ(ubSetBreak(&r), 0);
  fake.script = {FakeBackend::Stopped(0x102, 11), FakeBackend::Stopped(0x200, 5)};
  fake.ClearLog();
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  EXPECT_EQ(PollToEnd(), 0);
  EXPECT_EQ(fake.Calls("PqdiExec"), (std::vector<std::string>{"PqdiExecStepMCU", "PqdiExecGoMCU"}));
  EXPECT_FALSE(ugIsRunning());
  EXPECT_EQ(ugGetStopReason(), 5u);
  TargetAddress last{};
  ugGetLastStopAddress(&last);
  EXPECT_EQ(last.offset, 0x200u);
  EXPECT_EQ(ugGetLastExecKind(), 1);
  char text[64];
  EXPECT_EQ(ugGetStatusText(text, sizeof text, 1), 0);
  EXPECT_STREQ(text, "Break at 00000200 by breakpoint");
}

TEST_F(ExecTest, StepOverFindsCallsAndDelaySlots) {
  fake.chkStepOver = 0;
  EXPECT_EQ(StepOverBreak({0x1F05}), 0x102u);          // INT #5
  EXPECT_EQ(ugGetStopReason(), 254u);
  EXPECT_TRUE(fake.breaks.empty());                      // the run removed it
  EXPECT_EQ(StepOverBreak({0xD123}), 0x102u);          // CALL label12
  EXPECT_EQ(StepOverBreak({0x9713}), 0x102u);          // CALL @R3
  EXPECT_EQ(StepOverBreak({0xD8FF, 0x9F80}), 0x108u);  // CALL:D, then LDI:32 in the slot
  EXPECT_EQ(StepOverBreak({0x9F12, 0xA000}), 0x104u);  // CALL:D @R2
  // Not a call: a single step with the step range 0 for its time.
  EXPECT_EQ(StepOverBreak({0xA000}), 0u);
  EXPECT_EQ(fake.Calls("PqdiExecSetStepRange"),
            (std::vector<std::string>{"PqdiExecSetStepRange 0", "PqdiExecSetStepRange 1"}));
  EXPECT_EQ(fake.Calls("PqdiExecStepMCU").size(), 1u);
}

// The decoder's call instructions are those of the run control's patterns:
// INT (0x1F00/0xFF00), CALL (0xD000/0xF800), CALL @Ri (0x9710/0xFFF0), and
// with a delay slot CALL:D (0xD800/0xF800) and CALL:D @Ri (0x9F10/0xFFF0).
TEST(CallDetection, DecoderAgreesWithTheCallPatterns) {
  for (uint32_t op = 0; op < 0x10000; ++op) {
    int expected = 0;
    if ((op & 0xFF00) == 0x1F00 || (op & 0xF800) == 0xD000 || (op & 0xFFF0) == 0x9710) expected = 1;
    if ((op & 0xF800) == 0xD800 || (op & 0xFFF0) == 0x9F10) expected = 2;
    ASSERT_EQ(ugCallKind(uint16_t(op), 0), expected) << std::hex << op;
  }
}

TEST_F(ExecTest, StepOverByTheTarget) {
  EXPECT_EQ(StepOverBreak({0x1F05}), 0u);
  EXPECT_EQ(fake.Calls("PqdiExecStepOverMCU").size(), 1u);
}

TEST_F(ExecTest, RepeatedStepsCountAndAbort) {
  ASSERT_EQ(ugRunRequest(UG_STEP, 0, 3, 0), 0);
  EXPECT_EQ(PollToEnd(), 0);
  EXPECT_EQ(fake.Calls("PqdiExecStepMCU").size(), 3u);
  EXPECT_EQ(fake.reg[23], 0x106u);
  EXPECT_EQ(ugGetStopReason(), 254u);
  char text[64] = "x";
  EXPECT_EQ(ugGetStatusText(text, sizeof text, 1), 0);
  EXPECT_STREQ(text, "");
  uint32_t pc = 0;
  ASSERT_EQ(urReadRegister(0x17, &pc), 0);
  EXPECT_EQ(pc, 0x106u);  // the registers were refreshed at the end
  fake.ClearLog();
  ASSERT_EQ(ugRunRequest(UG_STEP, 0, 10, 0), 0);
  ugPollRun();
  ugAbortRun();
  EXPECT_EQ(PollToEnd(), 0);
  EXPECT_EQ(ugGetStopReason(), 1u);
  EXPECT_EQ(fake.Calls("PqdiExecStepMCU").size(), 2u);
}

TEST_F(ExecTest, AStepEndingOnABreakReportsTheBreak) {
  UbBreakRecord r{};
  r.address = At(0x104);
  ASSERT_EQ(ubSetBreak(&r), 0);
  ASSERT_EQ(ugRunRequest(UG_STEP, 0, 5, 0), 0);
  PollToEnd();
  EXPECT_EQ(ugGetStopReason(), 5u);
  EXPECT_EQ(fake.reg[23], 0x104u);
}

// A go that the back-end runs in slices: a slice ending by its count on the
// address of a break is continued, never taken for that break.
TEST_F(ExecTest, AGoSliceEndingByCountAtABreakGoesOn) {
  UbBreakRecord r{};
  r.address = At(0x200);
  ASSERT_EQ(ubSetBreak(&r), 0);
  fake.script = {FakeBackend::Stopped(0x200, 11), FakeBackend::Stopped(0x300, 5)};
  fake.ClearLog();
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  PollToEnd();
  EXPECT_EQ(fake.Calls("PqdiExecGoMCU").size(), 2u);
  EXPECT_EQ(ugGetStopReason(), 5u);
  TargetAddress last{};
  ugGetLastStopAddress(&last);
  EXPECT_EQ(last.offset, 0x300u);
}

TEST_F(ExecTest, AFailedStartEndsTheRun) {
  fake.results["PqdiExecGoMCU"] = 1537;
  EXPECT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 1537);
  EXPECT_FALSE(ugIsRunning());
}

int g_answers = 0;
TEST_F(ExecTest, TheReportHookContinuesTheRun) {
  fake.script = {FakeBackend::Stopped(0x200, 5), FakeBackend::Stopped(0x300, 5)};
  g_answers = 1;
  ugSetReportHook([](const TargetAddress*) { return g_answers-- > 0 ? 1 : 0; });
  ugEnableReport();
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  PollToEnd();
  ugDisableReport();
  EXPECT_EQ(fake.Calls("PqdiExecGoMCU").size(), 2u);
  TargetAddress last{};
  ugGetLastStopAddress(&last);
  EXPECT_EQ(last.offset, 0x300u);
  EXPECT_EQ(ugGetStopReason(), 5u);
}

int g_slices = 0, g_sleeps = 0;
// A batch polls a running target up to its limit, ends with the poll that
// ends the run, and gives the lock back after every poll of the emulator
// (which sleeps in its polls).
TEST_F(ExecTest, ABatchOfPollsEndsWithTheRunAndAfterEachSleepingPoll) {
  PqdiEntries table = engPqdi();
  table.PqdiExecOneMCU = [] { return ++g_slices, 0; };
  engSetPqdi(&table);
  EngineRunHooks hooks{};
  hooks.sleepMs = [](uint32_t) { ++g_sleeps; };
  engSetRunHooks(&hooks);
  PqdiExecStatus executing{};
  executing.runState = 10;
  for (const int type : {1, 0}) {
    fake.debugType = type;
    g_slices = g_sleeps = 0;
    ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
    fake.status = executing;
    EXPECT_EQ(ugPollRunBatch(40), 0);
    EXPECT_EQ(g_slices, type == 1 ? 40 : 1);
    EXPECT_EQ(g_sleeps, type == 1 ? 0 : 1);
    EXPECT_TRUE(ugIsRunning());
    EXPECT_FALSE(ugIsStopPending());
    char text[32] = {};
    ugGetStopMessage(text, sizeof text);
    EXPECT_STREQ(text, "Execute");
    fake.status = FakeBackend::Stopped(0x240, 5);
    g_slices = 0;
    EXPECT_EQ(ugPollRunBatch(40), 0);
    EXPECT_EQ(g_slices, 1);
    EXPECT_FALSE(ugIsRunning());
    EXPECT_TRUE(ugIsStopPending());
    EXPECT_EQ(ugGetStopReason(), 5u);
    EXPECT_EQ(ugGetStopRecord()->stopPc.offset, 0x240u);
    // A poll after the end does nothing.
    EXPECT_EQ(ugPollRunBatch(40), 0);
    EXPECT_EQ(g_slices, 1);
    EXPECT_EQ(ugGetStopRecord()->stopPc.offset, 0x240u);
  }
}

// The polls of a scripted run through batches of four: what each batch
// returns and leaves behind, the slices given and which entries were used.
struct PollScript {
  std::deque<std::pair<int, PqdiExecStatus>> answers;
  int slices = 0, tableCalls = 0;
};
PollScript g_poll;
int ScriptedOne() { return ++g_poll.slices, 0; }
int ScriptedStatus(PqdiExecStatus* s) {
  if (g_poll.answers.empty()) return -1;
  const auto [result, record] = g_poll.answers.front();
  g_poll.answers.pop_front();
  *s = record;
  return result;
}

std::vector<std::string> PollScriptedRun(bool direct) {
  PqdiExecStatus executing{};
  executing.runState = 10;
  executing.stopPc.offset = 0x120;
  g_poll = PollScript{};
  for (int i = 0; i < 6; ++i) g_poll.answers.push_back({0, executing});
  g_poll.answers.push_back({0, FakeBackend::Stopped(0x130, 11)});  // the go goes on
  for (int i = 0; i < 3; ++i) g_poll.answers.push_back({0, executing});
  g_poll.answers.push_back({-1, executing});
  for (int i = 0; i < 3; ++i) g_poll.answers.push_back({0, executing});
  g_poll.answers.push_back({0, FakeBackend::Stopped(0x140, 5)});
  PqdiEntries table = engPqdi();
  table.PqdiExecOneMCU = [] { return ++g_poll.tableCalls, ScriptedOne(); };
  table.PqdiExecReadStatusMCU = [](PqdiExecStatus* s) { return ++g_poll.tableCalls, ScriptedStatus(s); };
  engSetPqdi(&table);
  std::vector<std::string> seen;
  if (ugRunRequest(UG_GO, 0, 1, 0) != 0) return {"no start"};
  if (direct) ugSetPollEntries(ScriptedOne, ScriptedStatus);
  while (ugIsRunning() && seen.size() < 20) {
    const int r = ugPollRunBatch(4);
    seen.push_back(std::to_string(r) + " slices " + std::to_string(g_poll.slices) + (ugIsStopPending() ? " pending" : "") +
                   (ugIsRunning() ? " running" : "") + " state " + std::to_string(ugGetStopRecord()->runState) + " pc " +
                   std::to_string(ugGetStopRecord()->stopPc.offset));
  }
  if (direct && g_poll.tableCalls != 0) seen.push_back("table used");
  return seen;
}

// The back-end's own entries, handed to the poll for a run, give the polls
// the table gives: the same batches, stops, continuations and failures.
// The end of the run forgets them.
TEST_F(ExecTest, PollsThroughTheBackEndsOwnEntriesAnswerAsTheTable) {
  const std::vector<std::string> expected = {
      "0 slices 4 running state 10 pc 288",
      "0 slices 8 running state 10 pc 288",       // the step off the break continued as a go
      "-1 slices 11 running state 10 pc 288",     // a failed read leaves the run active
      "0 slices 15 pending state 2 pc 320",
  };
  EXPECT_EQ(PollScriptedRun(false), expected);
  EXPECT_EQ(PollScriptedRun(true), expected);
  EXPECT_EQ(fake.Calls("PqdiExecGoMCU").size(), 4u);
  // A new run polls through the table again.
  g_poll = PollScript{};
  g_poll.answers.push_back({0, FakeBackend::Stopped(0x150, 5)});
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  EXPECT_EQ(ugPollRunBatch(4), 0);
  EXPECT_EQ(g_poll.tableCalls, 2);
  EXPECT_FALSE(ugIsRunning());
  fake.Install();
}

ExprValue Word(uint32_t v) {
  ExprValue e{};
  e.kind = EXPR_KIND_INTEGER;
  e.size = 4;
  e.value.integer = I64Value{0, v, 0};
  return e;
}

// The outside tool's special execution: the before entries are applied
// when the go starts (a step first when asked), the restore entries when
// the go proper follows; a saved value (timing 2) is written back.
TEST_F(ExecTest, SpecialExecutionAppliesItsListsAroundTheGo) {
  fake.PokeHalf(0x400, 0x00F0);
  fake.reg[3] = 0x1;
  urRefreshRegisters();
  static const char kR3[] = "R3";
  const UgSpecialEntry entries[] = {
      // halfword at 0x400: 0x1234 before the run, the old value back after it
      {1, 0x400, 1, 1, 0x1234, 0, 0, 2, 0, 0, 0},
      // R3: OR 0x10 before; after the run 0x100 OR (its contents AND 0xF)
      {0, reinterpret_cast<uintptr_t>(kR3), 2, 1, 0x10, 1, 0, 1, 0x100, 3, 0xF},
      // a size code the items do not know: left alone
      {1, 0x402, 5, 1, 0x55, 0, 0, 1, 0x66, 0, 0},
  };
  ASSERT_EQ(ugSetSpecialExecution(0, 3, entries), 0);
  ugEnableSpecialExecution();
  fake.ClearLog();
  // Without the step-first flag the before entries are applied and nothing starts.
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  EXPECT_EQ(fake.Peek(0x400, 4), (std::vector<uint8_t>{0x12, 0x34, 0, 0}));
  EXPECT_EQ(fake.reg[3], 0x11u);
  EXPECT_TRUE(fake.Calls("PqdiExecGoMCU").empty());
  EXPECT_TRUE(fake.Calls("PqdiExecStepMCU").empty());
  PollToEnd();
  // With it: the step, then the go proper with the restore entries applied.
  ASSERT_EQ(ugSetSpecialExecution(1, 3, entries), 0);
  ugEnableSpecialExecution();
  fake.PokeHalf(0x400, 0x00F0);
  fake.script = {FakeBackend::Stopped(0x102, 11), FakeBackend::Stopped(0x200, 5)};
  fake.ClearLog();
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  EXPECT_EQ(PollToEnd(), 0);
  EXPECT_EQ(fake.Calls("PqdiExecStepMCU").size(), 1u);
  EXPECT_EQ(fake.Calls("PqdiExecGoMCU").size(), 1u);
  EXPECT_EQ(fake.Peek(0x400, 4), (std::vector<uint8_t>{0x00, 0xF0, 0, 0}));
  EXPECT_EQ(fake.reg[3], 0x101u);
  EXPECT_EQ(fake.Peek(0x402, 1), std::vector<uint8_t>{0});
  ugClearSpecialExecution();
  EXPECT_EQ(ugIsSpecialExecution(), 0);
}

TEST_F(ExecTest, CallWithFiveWordArguments) {
  fake.reg[23] = 0x300;
  const ExprValue args[5] = {Word(1), Word(2), Word(3), Word(4), Word(5)};
  UfCallDesc d{};
  d.returnSize = 4;
  const TargetAddress f = At(0x500);
  fake.ClearLog();
  ASSERT_EQ(ufCallFunctionEx(&f, &d, 5, args), 0);
  EXPECT_EQ(fake.reg[4], 1u);
  EXPECT_EQ(fake.reg[7], 4u);
  EXPECT_EQ(fake.reg[18], 0x7FFCu);
  EXPECT_EQ(fake.Calls("PqdiMemWrite").size(), 1u);
  EXPECT_EQ(fake.Peek(0x7FFC, 4), (std::vector<uint8_t>{0, 0, 0, 5}));
  EXPECT_EQ(fake.reg[17], 0x300u);  // RP
  EXPECT_EQ(fake.reg[23], 0x500u);
  EXPECT_TRUE(ufIsCallPending());
  // The function returns to the return break.
  fake.script = {FakeBackend::Stopped(0x300, 5)};
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  fake.reg[4] = 0xFFFFFFFE;
  PollToEnd();
  EXPECT_EQ(ugGetStopReason(), 253u);
  EXPECT_FALSE(ufIsCallPending());
  ASSERT_NE(ufGetCallResult(), nullptr);
  EXPECT_EQ(ufGetReturnKind(), UF_RET_S32);
  UfCallResult result{};
  ASSERT_EQ(ufGetCallResultRecord(&result), 0);
  EXPECT_EQ(result.value.low, 0xFFFFFFFEu);
  EXPECT_EQ(result.value.high, 0xFFFFFFFFu);
  EXPECT_EQ(fake.reg[18], 0x8000u);  // the context is back
  EXPECT_EQ(fake.reg[23], 0x300u);
  EXPECT_TRUE(fake.breaks.empty());
}

TEST_F(ExecTest, AnEightByteArgumentStartingInR7IsSplit) {
  ExprValue big{};
  big.kind = EXPR_KIND_INTEGER;
  big.size = 8;
  big.value.integer = I64Value{0, 0x22222222, 0x11111111};
  const ExprValue args[4] = {Word(1), Word(2), Word(3), big};
  const UfCallDesc d{};
  const TargetAddress f = At(0x500);
  ASSERT_EQ(ufCallFunctionEx(&f, &d, 4, args), 0);
  EXPECT_EQ(fake.reg[7], 0x11111111u);
  EXPECT_EQ(fake.reg[18], 0x7FFCu);
  EXPECT_EQ(fake.Peek(0x7FFC, 4), (std::vector<uint8_t>{0x22, 0x22, 0x22, 0x22}));
  EXPECT_EQ(ufCallFunctionEx(&f, &d, 0, nullptr), -1);
  EXPECT_EQ(dbgGetErrorCode(dbgGetErrorCount() - 1), 276);
  ufReset();
}

TEST_F(ExecTest, AStructureReturnPassesTheAreaInR4) {
  UfCallDesc d{};
  d.areaNeeded = 1;
  d.returnSize = 8;
  const ExprValue args[1] = {Word(9)};
  const TargetAddress f = At(0x500);
  ASSERT_EQ(ufCallFunctionEx(&f, &d, 1, args), 0);
  EXPECT_EQ(fake.reg[4], 0x7FF8u);
  EXPECT_EQ(fake.reg[5], 9u);
  ufReset();
}

TEST_F(ExecTest, AReturnReachedDeeperEndsWithReason18) {
  fake.reg[23] = 0x300;
  const UfCallDesc d{};
  const TargetAddress f = At(0x500);
  const ExprValue args[5] = {Word(1), Word(2), Word(3), Word(4), Word(5)};
  ASSERT_EQ(ufCallFunctionEx(&f, &d, 5, args), 0);
  fake.script = {FakeBackend::Stopped(0x300, 5)};
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  fake.reg[18] = 0x7000;  // a deeper call of the same function
  PollToEnd();
  EXPECT_EQ(ugGetStopReason(), 18u);
  EXPECT_TRUE(ufIsCallPending());
  ufReset();
}

TEST_F(ExecTest, CounterTexts) {
  uint32_t t[19] = {};
  t[0] = t[1] = t[2] = 1;
  const uint64_t units = 3723500000ull;  // 3,723.5 s in microseconds
  t[4] = uint32_t(units >> 32);
  t[5] = uint32_t(units);
  t[16] = 42;
  char text[128];
  ASSERT_EQ(upFormatTime(0, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "From Initialize:    1h02m03s500ms000.0us[Time]");
  ASSERT_EQ(upFormatSteps(0, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "From Initialize:                      42[Step]");
  ASSERT_EQ(upFormatCycles(1, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "From Last Executed:                    0[Cycle]");
  t[12] = 1;
  ASSERT_EQ(upFormatCycles(1, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "** overflow **                    [Cycle]");
  EXPECT_EQ(upFormatCycles(2, t, text, sizeof text), -1);
  t[1] = 0;
  EXPECT_EQ(upFormatCycles(0, t, text, sizeof text), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 273);
}

TEST_F(ExecTest, CorrectedCycles) {
  fake.debugType = 0;
  uint32_t t[19] = {};
  t[1] = 1;
  t[14] = 1500;
  char text[64] = {};
  ASSERT_EQ(upFormatMeasurement(1, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "(219 - 1483)");
  t[14] = 1000;
  ASSERT_EQ(upFormatMeasurement(1, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "(1 - 983)");
  t[14] = 0;
  ASSERT_EQ(upFormatMeasurement(1, t, text, sizeof text), 0);
  EXPECT_STREQ(text, "(0 - 0)");
}

}  // namespace
