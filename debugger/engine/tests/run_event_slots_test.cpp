// The event slots of the extended event unit: uses sharing four slots,
// the sequencer, defined events, the kept trace settings, the alignment
// mode and the calls of the session reset on the fake back-end.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "run/event_slots.h"
#include "run_fixture.h"

namespace {

class EventSlotsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.debugType = 0;
    fake.monitorId = 356;
    fake.extraEvent = 1;
    // The session asked for the extra-event level.
    UeEnvRecord env{};
    env.option = UE_OPT_EXTRA_EVENT;
    ueSetupCapabilities(&env);
    ASSERT_EQ(utInitEventSlots(1), 0);
    dbgClearErrors();
    fake.ClearLog();
  }
  static std::vector<uint32_t> Trigger(uint32_t address, bool data = false) {
    std::vector<uint32_t> t(kUtTriggerWords, 0);
    t[UT_TT_TYPE] = data ? UT_TYPE_DATA : UT_TYPE_CODE;
    t[UT_TT_WORD] = 1;
    t[UT_TT_ADDRESS] = address;
    t[UT_TT_MASK] = 0xFFFFFFFFu;
    t[UT_TT_SIZE] = 3;
    t[UT_TT_ACCESS] = 3;
    return t;
  }
  static std::vector<uint32_t> Seq(uint32_t address, uint32_t passes = 1) {
    std::vector<uint32_t> q(kUtSeqWords, 0);
    q[UT_SQ_ENABLE] = 1;
    q[UT_SQ_TYPE] = UT_TYPE_CODE;
    q[UT_SQ_WORD] = passes;
    q[UT_SQ_ADDRESS] = address;
    return q;
  }
  static std::vector<uint32_t> Watch(uint32_t code, uint32_t data) {
    std::vector<uint32_t> w(kUbWatchWords, 0);
    w[UB_WATCH_CODE] = code;
    w[UB_WATCH_DATA] = data;
    w[UB_WATCH_MASK] = 0xFFFFFFFFu;
    w[UB_WATCH_SIZE] = 3;
    w[UB_WATCH_ACCESS] = 3;
    return w;
  }
  std::vector<uint32_t> Kinds() const {
    std::vector<uint32_t> k;
    for (uint32_t s = 1; s <= kUtSlots; ++s) k.push_back(utGetEventSlot(s)->kind);
    return k;
  }
};

TEST_F(EventSlotsTest, UsesShareFourSlotsAndASecondTriggerReplacesTheFirst) {
  ASSERT_EQ(utSetTraceTrigger(Trigger(0x1000).data()), 0);
  auto stop = Trigger(0x1000);
  stop[UT_TT_STOP] = 1;
  ASSERT_EQ(utSetTraceTrigger(stop.data()), 0);
  EXPECT_EQ(utGetTraceTriggerCount(), 1);
  uint32_t t[kUtTriggerWords];
  ASSERT_EQ(utGetTraceTriggerAt(1, t), 0);
  EXPECT_EQ(t[UT_TT_STOP], 1u);
  EXPECT_EQ(t[UT_TT_STATE], 1u);
  // The old trigger's event was cancelled before the new one went out.
  EXPECT_EQ(fake.Calls("PqdiKZEvtSetExtCEvent").size(), 2u);
  EXPECT_EQ(fake.Calls("PqdiKZEvtCancelExtCEvent"), std::vector<std::string>{"PqdiKZEvtCancelExtCEvent 1"});

  ASSERT_EQ(utSetSeqEvent(Seq(0x2000).data()), 0);
  ASSERT_EQ(ubSetEventBreak(Watch(0x3000, 0x8000).data()), 0);
  ASSERT_EQ(utSetTraceTrigger(Trigger(0x4000, true).data()), 0);
  EXPECT_EQ(Kinds(), (std::vector<uint32_t>{UT_SLOT_TRACE_TRIGGER, UT_SLOT_SEQUENCE, UT_SLOT_EVENT_BREAK,
                                            UT_SLOT_TRACE_TRIGGER}));
  EXPECT_EQ(utGetFreeEventSlots(), 0);
  // A fifth use of any kind.
  EXPECT_EQ(utSetTraceTrigger(Trigger(0x5000).data()), -1);
  EXPECT_EQ(utSetSeqEvent(Seq(0x5000).data()), -1);
  EXPECT_EQ(ubSetEventBreak(Watch(0x5000, 0x8000).data()), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{295, 295, 295}));
  // A freed slot is the lowest again.
  dbgClearErrors();
  ASSERT_EQ(utCancelSeqEvent(Seq(0x2000).data()), 0);
  ASSERT_EQ(utSetTraceTrigger(Trigger(0x5000).data()), 0);
  EXPECT_EQ(utFindSlot(0x5000, UT_SLOT_TRACE_TRIGGER), 2u);
  // Unknown keys and slots of another kind.
  EXPECT_EQ(utCancelTraceTrigger(Trigger(0x7000).data()), -1);
  EXPECT_EQ(utReleaseSlotAt(UT_SLOT_SEQUENCE, 1), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{296, 296}));
}

TEST_F(EventSlotsTest, DataTriggerRecordsReadBack) {
  auto t = Trigger(0x1234, true);
  t[UT_TT_MASK] = 0xFFFF0000u;
  t[UT_TT_SIZE] = 1;
  t[UT_TT_ACCESS] = 2;
  t[UT_TT_COMPARE] = 1;
  t[UT_TT_NOT_EQUAL] = 1;
  t[UT_TT_VALUE + 1] = 0x55;
  t[UT_TT_VALUE_MASK + 1] = 0xFF;
  ASSERT_EQ(utSetTraceTrigger(t.data()), 0);
  const UtEventSlot* s = utGetEventSlot(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->types, uint32_t(UT_TYPE_DATA));
  EXPECT_EQ(s->data[UT_NUMBER], 1u);
  EXPECT_EQ(s->data[UT_ALWAYS_ONE], 1u);
  EXPECT_EQ(s->data[UT_HAS_MASK], 1u);
  EXPECT_EQ(s->data[UT_TRIGGER_WORD], 1u);
  uint32_t back[kUtTriggerWords];
  ASSERT_EQ(utGetTraceTriggerAt(1, back), 0);
  t[UT_TT_STATE] = 1;
  EXPECT_EQ(std::vector<uint32_t>(back, back + kUtTriggerWords), t);
  ASSERT_EQ(utDisableTraceTrigger(t.data()), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvtDisableExtDataEvent"), std::vector<std::string>{"PqdiKZEvtDisableExtDataEvent 1"});
  ASSERT_EQ(utGetTraceTriggerAt(1, back), 0);
  EXPECT_EQ(int32_t(back[UT_TT_STATE]), -1);
}

TEST_F(EventSlotsTest, Sequencer) {
  const auto a = Seq(0x1000, 3), b = Seq(0x1100), c = Seq(0x1200), r = Seq(0x1300);
  const uint32_t* levels[] = {a.data(), b.data(), c.data(), r.data()};
  EXPECT_EQ(utSetSequence(4, levels, nullptr), -1);  // four levels
  EXPECT_EQ(utSetSequence(0, levels, nullptr), -1);
  fake.ClearLog();
  ASSERT_EQ(utSetSequence(2, levels, r.data()), 0);
  EXPECT_EQ(fake.Calls("PqdiKZSeqSetSequential"),
            (std::vector<std::string>{"PqdiKZSeqSetSequential 1 1 {1 3 0 0}", "PqdiKZSeqSetSequential 1 2 {2 1 1 0}",
                                      "PqdiKZSeqSetSequential 1 3 {0 0 0 0}", "PqdiKZSeqSetSequential 1 0 {3 1 0 1}"}));
  // Each sequence event is a step of the sequencer: the target adds its level.
  for (uint32_t s = 1; s <= 3; ++s) EXPECT_EQ(utGetEventSlot(s)->code[UT_SEQUENCER_LINK], 1u) << s;
  int enabled = 0;
  EXPECT_EQ(utGetSeqLevelSlot(2, &enabled), 2u);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(utGetSeqLevelSlot(0, nullptr), 3u);
  uint32_t q[kUtSeqWords], key = 0, type = 0;
  int state = 0;
  ASSERT_EQ(utGetSeqLevel(1, q, &state), 0);
  EXPECT_EQ(q[UT_SQ_ADDRESS], 0x1000u);
  EXPECT_EQ(q[UT_SQ_WORD], 3u);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(utGetSeqLevel(3, q, &state), -1);
  ASSERT_EQ(utGetSeqSlotInfo(2, &key, &type), 0);
  EXPECT_EQ(key, 0x1100u);
  EXPECT_EQ(type, uint32_t(UT_TYPE_CODE));
  uint32_t all[3 * kUtSeqWords];
  ASSERT_EQ(utGetSeqEvents(3, all), 0);
  EXPECT_EQ(all[2 * kUtSeqWords + UT_SQ_ADDRESS], 0x1300u);
  EXPECT_EQ(utGetFreeSeqSlots(), 1);
  // A level slot that holds a trace trigger.
  ASSERT_EQ(utSetTraceTrigger(Trigger(0x4000).data()), 0);
  EXPECT_EQ(utGetEventSlot(4)->code[UT_SEQUENCER_LINK], 0u);
  const uint32_t withTrigger[] = {1, 4};
  dbgClearErrors();
  EXPECT_EQ(utApplySequence(2, withTrigger, 0, 1), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{296});
  // Disabling clears the four levels in the target and keeps the levels;
  // cancelling a level's event takes it out and disables the sequencer.
  fake.ClearLog();
  ASSERT_EQ(utEnableSequence(0), 0);
  EXPECT_EQ(fake.Calls("PqdiKZSeqSetSequential").size(), 4u);
  ASSERT_EQ(utEnableSequence(1), 0);
  ASSERT_EQ(utCancelSeqEvent(b.data()), 0);
  EXPECT_EQ(utGetSeqLevelSlot(2, &enabled), 0u);
  EXPECT_EQ(enabled, 0);
  ASSERT_EQ(utClearSequence(), 0);
  EXPECT_EQ(utGetSeqLevelCount(), 0u);
}

// The target holds the levels until they are set again, and they reach
// the emulator only with the events: a shorter sequence clears the levels
// it leaves out (level 0 without a reset event) before any event goes out;
// disabling clears them all and takes the sequencer's events that are out
// there out of the target, once; enabling sends them again.
TEST_F(EventSlotsTest, SequencerLevelsAndEventsFollowTheSequence) {
  const auto a = Seq(0x1000), b = Seq(0x1100), c = Seq(0x1200), r = Seq(0x1300, 2);
  const uint32_t* levels[] = {a.data(), b.data(), c.data()};
  ASSERT_EQ(utSetSequence(3, levels, r.data()), 0);
  const std::string zero = " {0 0 0 0}";
  const struct {
    const char* what;
    std::function<int()> call;
    std::vector<std::string> calls;
    std::vector<int> states;  // of slots 1 to 4 afterwards
  } steps[] = {
      {"one level of the reset event's slot, no reset",
       [] {
         const uint32_t four[] = {4};
         return utApplySequence(1, four, 0, 1);
       },
       {"PqdiKZSeqSetSequential 1 1 {4 2 1 0}", "PqdiKZSeqSetSequential 1 2" + zero, "PqdiKZSeqSetSequential 1 3" + zero,
        "PqdiKZSeqSetSequential 1 0" + zero, "PqdiKZEvtSetExtCEvent 4"},
       {1, 1, 1, 1}},
      {"disabled: its level's event taken out",
       [] { return utEnableSequence(-1); },
       {"PqdiKZSeqSetSequential 1 0" + zero, "PqdiKZSeqSetSequential 1 1" + zero, "PqdiKZSeqSetSequential 1 2" + zero,
        "PqdiKZSeqSetSequential 1 3" + zero, "PqdiKZEvtDisableExtCEvent 4"},
       {1, 1, 1, -1}},
      {"disabled again: nothing more out there",
       [] { return utEnableSequence(0); },
       {"PqdiKZSeqSetSequential 1 0" + zero, "PqdiKZSeqSetSequential 1 1" + zero, "PqdiKZSeqSetSequential 1 2" + zero,
        "PqdiKZSeqSetSequential 1 3" + zero},
       {1, 1, 1, -1}},
      {"enabled: the kept level and its event again",
       [] { return utEnableSequence(1); },
       {"PqdiKZSeqSetSequential 1 1 {4 2 1 0}", "PqdiKZSeqSetSequential 1 2" + zero, "PqdiKZSeqSetSequential 1 3" + zero,
        "PqdiKZSeqSetSequential 1 0" + zero, "PqdiKZEvtSetExtCEvent 4"},
       {1, 1, 1, 1}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    fake.ClearLog();
    ASSERT_EQ(step.call(), 0);
    std::vector<std::string> calls;  // of the sequencer and the events
    for (const std::string& c : fake.Calls("PqdiKZ"))
      if (c.rfind("PqdiKZSeq", 0) == 0 || c.rfind("PqdiKZEvt", 0) == 0) calls.push_back(c);
    EXPECT_EQ(calls, step.calls);
    std::vector<int> states;
    for (uint32_t s = 1; s <= kUtSlots; ++s) states.push_back(utGetEventSlot(s)->state);
    EXPECT_EQ(states, step.states);
  }
  EXPECT_EQ(utGetEventSlot(4)->code[UT_ENABLED], 1u);
  // Cancelling the level's event disables the sequencer: the level cleared,
  // nothing else of it out there.
  fake.ClearLog();
  ASSERT_EQ(utCancelSeqEvent(r.data()), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvt"), std::vector<std::string>{"PqdiKZEvtCancelExtCEvent 4"});
}

// A disabled sequencer given a shorter list (the sequence sheet's delete
// of a disabled sequence: the deleted levels' events cancelled, then the
// remaining slots applied in the disabled state) keeps that list: its
// levels read back without a gap, and an enable sends them.
TEST_F(EventSlotsTest, ADisabledSequencerKeepsTheShorterListItIsGiven) {
  const auto a = Seq(0x1000), b = Seq(0x1100), c = Seq(0x1200), r = Seq(0x1300);
  const uint32_t* levels[] = {a.data(), b.data(), c.data()};
  ASSERT_EQ(utSetSequence(3, levels, r.data()), 0);
  ASSERT_EQ(utEnableSequence(-1), 0);
  ASSERT_EQ(utCancelSeqEvent(c.data()), 0);
  ASSERT_EQ(utCancelSeqEvent(b.data()), 0);
  const uint32_t one[] = {1};
  ASSERT_EQ(utApplySequence(1, one, 4, 0), 0);
  EXPECT_EQ(utGetSeqLevelCount(), 1u);
  int enabled = -1;
  EXPECT_EQ(utGetSeqLevelSlot(1, &enabled), 1u);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(utGetSeqLevelSlot(0, nullptr), 4u);
  for (uint32_t level = 2; level <= 3; ++level) EXPECT_EQ(utGetSeqLevelSlot(level, nullptr), 0u) << level;
  fake.ClearLog();
  ASSERT_EQ(utEnableSequence(1), 0) << ::testing::PrintToString(Errors());
  EXPECT_EQ(fake.Calls("PqdiKZSeqSetSequential"),
            (std::vector<std::string>{"PqdiKZSeqSetSequential 1 1 {1 1 1 0}", "PqdiKZSeqSetSequential 1 2 {0 0 0 0}",
                                      "PqdiKZSeqSetSequential 1 3 {0 0 0 0}", "PqdiKZSeqSetSequential 1 0 {4 1 0 1}"}));
  EXPECT_EQ(fake.Calls("PqdiKZEvtSetExtCEvent"),
            (std::vector<std::string>{"PqdiKZEvtSetExtCEvent 1", "PqdiKZEvtSetExtCEvent 4"}));
}

TEST_F(EventSlotsTest, DefinedEventsByNumber) {
  uint32_t code[kUtEventWords] = {}, data[kUtEventWords] = {};
  code[UT_NUMBER] = 2;
  code[UT_ENABLED] = 1;
  code[UT_ADDRESS] = 0x1000;
  ASSERT_EQ(utDefineEvent(code, nullptr), 0);
  data[UT_NUMBER] = 4;
  data[UT_ENABLED] = 1;
  data[UT_ADDRESS] = 0x8000;
  ASSERT_EQ(utDefineEvent(nullptr, data), 0);
  uint32_t gotCode[kUtEventWords], gotData[kUtEventWords], type = 0;
  ASSERT_EQ(utGetEvent(2, gotCode, gotData, &type), 0);
  EXPECT_EQ(type, uint32_t(UT_TYPE_CODE));
  EXPECT_EQ(gotCode[UT_ADDRESS], 0x1000u);
  EXPECT_EQ(utGetEvent(1, gotCode, gotData, &type), 3);
  EXPECT_EQ(utGetEvent(5, gotCode, gotData, &type), 3);
  // With no numbers only the events in use are switched in the target.
  fake.ClearLog();
  ASSERT_EQ(utDisableEvents(0, nullptr), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvt"), (std::vector<std::string>{"PqdiKZEvtDisableExtCEvent 2", "PqdiKZEvtDisableExtDataEvent 4"}));
  fake.ClearLog();
  ASSERT_EQ(utEnableEvents(0, nullptr), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvt"), (std::vector<std::string>{"PqdiKZEvtEnableExtCEvent 2", "PqdiKZEvtEnableExtDataEvent 4"}));
  const uint32_t five = 5;
  EXPECT_EQ(utEnableEvents(1, &five), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{296});
  // Restoring after a mode change sends a disabled event and disables it.
  const uint32_t two = 2;
  ASSERT_EQ(utDisableEvents(1, &two), 0);
  fake.ClearLog();
  ASSERT_EQ(utRestoreEvents(), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvt"), (std::vector<std::string>{"PqdiKZEvtSetExtCEvent 2", "PqdiKZEvtDisableExtCEvent 2",
                                                "PqdiKZEvtSetExtDataEvent 4"}));
  ASSERT_EQ(utCancelEvents(0, nullptr), 0);
  EXPECT_EQ(utGetEvent(4, gotCode, gotData, &type), 3);
}

TEST_F(EventSlotsTest, WithoutTheExtendedUnitNothingReachesTheTarget) {
  fake.extraEvent = 0;
  EXPECT_EQ(utHasEventSlots(), 0);
  EXPECT_EQ(utGetFreeEventSlots(), -1);
  EXPECT_EQ(utSetTraceTrigger(Trigger(0x1000).data()), -1);
  EXPECT_EQ(utGetTraceTriggerCount(), 0);
  EXPECT_TRUE(fake.Calls("PqdiKZEvtSetExt").empty());
}

TEST_F(EventSlotsTest, AlignmentModeFromTheTwoFlags) {
  struct Case {
    uint32_t code, data, mode;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 3}, Case{7, 9, 3}}) {
    fake.alignFlags[0] = c.code, fake.alignFlags[1] = c.data;
    uint32_t mode = 9;
    ASSERT_EQ(ueReadAlignMode(&mode), 0);
    EXPECT_EQ(mode, c.mode) << c.code << "," << c.data;
  }
  ASSERT_EQ(ueSetAlignMode(2), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEnvSetAlignMode"), std::vector<std::string>{"PqdiKZEnvSetAlignMode 0 1"});
}

TEST_F(EventSlotsTest, SessionResetInOrderAndTheClearedDataArea) {
  ASSERT_EQ(utSetTraceTrigger(Trigger(0x1000).data()), 0);
  fake.ClearLog();
  EXPECT_EQ(ueResetAll(), 0);
  const std::vector<std::string> want = {
      "PqdiEnvSetTrigMode 0",
      "PqdiKZEnvSetAlignMode 0 0",
      "PqdiKZTrcSetBFMode 0",
      "PqdiKZTrcSetControl 1",
      "PqdiKZTrcInit",
      "PqdiKZTrcSetDataArea 00000000 FFFFFFFF 3",
      "PqdiKZEvtSetDataEventMode 0",
      "PqdiKZEvtSetCEventMode 0",
      "PqdiKZEvtSetMode 0",
      "PqdiEnvSetTimerScale 0",
      "PqdiMemInitAccessBusWidth",
      "PqdiKZMemInitRealtimeMonMap",
      "PqdiKZEvtCancelExtCEvent 1 2 3 4",
      "PqdiKZEvtCancelExtDataEvent 1 2 3 4",
      "PqdiKZTrcSetDataArea 00000000 FFFFFFFF 7",
      "PqdiKZTrcSetDataArea 00000000 FFFFFFFF 7",
      "PqdiKZTrcSetBufferFullTraceMode 0",
  };
  // The target calls of the reset, in order (reads left out).
  std::vector<std::string> got;
  for (const std::string& line : fake.log)
    if (std::find(want.begin(), want.end(), line) != want.end()) got.push_back(line);
  EXPECT_EQ(got, want);
  EXPECT_EQ(utGetTraceTriggerCount(), 0);
  TargetAddress start{1, 1, 1};
  uint32_t size = 0, access = 0;
  ASSERT_EQ(utGetDataTraceArea(&start, &size, &access), 0);
  EXPECT_EQ(start.offset, 0u);
  EXPECT_EQ(size, 0xFFFFFFFFu);
  EXPECT_EQ(access, 7u);
  // Kept trace words go out again after a mode change.
  fake.ClearLog();
  ASSERT_EQ(utRestoreTraceSettings(), 0);
  EXPECT_EQ(fake.Calls("PqdiKZTrc"), (std::vector<std::string>{"PqdiKZTrcSetControl 1", "PqdiKZTrcSetBFMode 0",
                                                "PqdiKZTrcSetBufferFullTraceMode 0"}));
  EXPECT_EQ(ueResetAfterSession(), 0);
  EXPECT_EQ(utGetDataTraceArea(&start, &size, &access), -1);
}

}  // namespace
