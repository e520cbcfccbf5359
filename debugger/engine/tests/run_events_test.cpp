// Events of the emulator: setting with a condition link, lists, the event
// mode check, the capabilities by chip and the list texts.
#include <cstring>
#include <tuple>
#include <vector>

#include "run/hooks.h"
#include "run/events.h"
#include "run_fixture.h"

namespace {

// Runs the event calls against the fake back-end and checks three things: the return value, the
// codes left in the error list, and the state or call log of the fake. Events are flat arrays of
// words indexed by the UT_ constants, so a test fills only the words it needs and zero stands for
// the rest. Error codes pile up until cleared, which is why a test that expects a second failure
// clears the list in between.
class EventsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.debugType = 0;
    fake.chip = 100;
  }
  // Copies the whole address structure over the words from UT_ADDRESS on, then sets the separate
  // flag word; the formatter goes by that flag, not by the offset.
  static void Address(uint32_t* e, uint32_t offset) {
    const TargetAddress a{offset, 0, 0};
    std::memcpy(e + UT_ADDRESS, &a, sizeof a);
    e[UT_HAS_ADDRESS] = 1;
  }
};

TEST_F(EventsTest, SetCancelAndLinkedConditions) {
  uint32_t e[kUtEventWords] = {};
  e[UT_NUMBER] = 1;
  e[UT_ENABLED] = 1;
  Address(e, 0x2000);
  ASSERT_EQ(utSetCodeEvent(e), 0);
  EXPECT_EQ(utIsEventEnabled(0, 1), 1);
  EXPECT_TRUE(utIsEventsChanged());
  // A linked condition needs the stub MCU.
  e[UT_CONDITION] = 1;
  EXPECT_EQ(utSetCodeEvent(e), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{4357});
  dbgClearErrors();
  // The link is accepted once the stub MCU is on and condition 1 exists; setting the event then
  // raises watchSet, and cancelling it drops watchSet again.
  fake.stubMcu = 1;
  UbCondition c{};
  ASSERT_EQ(ubAddCondition(&c), 0);
  ASSERT_EQ(utSetCodeEvent(e), 0);
  EXPECT_EQ(fake.watchSet, 1);
  EXPECT_EQ(utSetCodeEvent(e), -1);  // its definition carries the link
  EXPECT_EQ(Errors(), std::vector<uint16_t>{295});
  const uint32_t numbers[1] = {1};
  ASSERT_EQ(utCancelCodeEvents(1, numbers), 0);
  EXPECT_EQ(fake.watchSet, 0);
  EXPECT_EQ(utIsEventEnabled(0, 1), 0);
  EXPECT_EQ(fake.Calls("PqdiKZEvtCancelCEvent"), std::vector<std::string>{"PqdiKZEvtCancelCEvent 1"});
}

// Event changes are told with the event number (0 for a change of several
// events); without the number hook they go as break changes with the
// address.
TEST_F(EventsTest, ChangesAreToldWithTheEventNumber) {
  // Static because the hooks are lambdas without captures; it outlives the test, hence the clear.
  static std::vector<std::tuple<int, int, uint32_t>> notices;
  notices.clear();
  EngineRunHooks h{};
  h.notifyBreakChange = [](int kind, int action, const TargetAddress* a, uint32_t) {
    notices.emplace_back(kind, action, a->offset);
  };
  h.notifyEventChange = [](int kind, int action, uint32_t number) { notices.emplace_back(kind, action, number); };
  engSetRunHooks(&h);
  uint32_t e[kUtEventWords] = {};
  e[UT_NUMBER] = 3;
  e[UT_ENABLED] = 1;
  Address(e, 0x2000);
  ASSERT_EQ(utSetCodeEvent(e), 0);
  // Cancelling two numbers in one call gives a single notice with number 0, while the one-number
  // disable above it carries 3.
  const uint32_t three[1] = {3}, two[2] = {1, 3};
  ASSERT_EQ(utDisableCodeEvents(1, three), 0);
  ASSERT_EQ(utCancelCodeEvents(2, two), 0);
  e[UT_NUMBER] = 2;
  ASSERT_EQ(utSetDataEvent(e), 0);
  using N = std::tuple<int, int, uint32_t>;
  // First value: 6 for code events, 7 for data events. Second: 0 set, 1 cancel, 3 disable.
  EXPECT_EQ(notices, (std::vector<N>{N{6, 0, 3}, N{6, 3, 3}, N{6, 1, 0}, N{7, 0, 2}}));
  notices.clear();
  h.notifyEventChange = nullptr;
  engSetRunHooks(&h);
  ASSERT_EQ(utSetCodeEvent(e), 0);
  EXPECT_EQ(notices, (std::vector<N>{N{6, 0, 0x2000}}));
  // Takes the local hooks out again so that later tests do not report into this list.
  engSetRunHooks(nullptr);
}

TEST_F(EventsTest, ModeCheckResetAndCapabilities) {
  fake.eventMode = 1;
  EXPECT_EQ(utCheckEventMode(1), 0);
  EXPECT_EQ(utCheckEventMode(0), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{1034});
  ASSERT_EQ(utResetEventMode(), 0);
  EXPECT_EQ(fake.eventMode, 0u);
  ASSERT_EQ(utResetEvents(), 0);
  // The reset names every event number outright, 1 to 4 for code and 1 to 2 for data, though none
  // was set here.
  EXPECT_EQ(fake.Calls("PqdiKZEvtCancelCEvent"), std::vector<std::string>{"PqdiKZEvtCancelCEvent 1 2 3 4"});
  EXPECT_EQ(fake.Calls("PqdiKZEvtCancelDataEvent"), std::vector<std::string>{"PqdiKZEvtCancelDataEvent 1 2"});
  uint32_t caps[26] = {};
  ASSERT_EQ(utGetEventCapabilities(caps), 0);
  EXPECT_EQ(caps[18], 1u);
  EXPECT_EQ(caps[25], 0u);  // chip 100: everything but the pass count
  fake.chip = 98;
  ASSERT_EQ(utGetEventCapabilities(caps), 0);
  EXPECT_EQ(caps[3] + caps[4] + caps[9] + caps[10] + caps[18] + caps[20] + caps[22] + caps[25], 4u);
  fake.chip = 7;
  EXPECT_EQ(utGetEventCapabilities(caps), -1);
  // With debug type 1 the check passes for mode 5 even though the fake's mode is 0.
  fake.debugType = 1;
  EXPECT_EQ(utCheckEventMode(5), 0);
}

TEST_F(EventsTest, ListTexts) {
  char text[128];
  utFormatEventHeader(0, text, sizeof text);
  EXPECT_STREQ(text, "no.en/dis  addr     mask     pass         symbol");
  uint32_t e[kUtEventWords] = {};
  e[UT_NUMBER] = 2;
  e[UT_ENABLED] = 1;
  e[UT_PASS] = 3;
  e[UT_CURRENT] = 1;
  Address(e, 0x2000);
  ASSERT_EQ(utFormatCodeEvent(e, text, sizeof text), 0);
  // No mask was given, so its column shows dashes; pass count 3 with current count 1 prints as 3(
  // 1).
  EXPECT_STREQ(text, " 2 enable  00002000 --------     3(    1) ");
  uint32_t d[kUtEventWords] = {};
  d[UT_NUMBER] = 1;
  d[UT_ACCESS] = 2;
  d[UT_HAS_DATA] = 1;
  d[UT_NOT_EQUAL] = 1;
  d[UT_DATA + 1] = 0x55;  // the I64Value low word (status first)
  d[UT_SIZE] = 1;
  Address(d, 0x3000);
  ASSERT_EQ(utFormatDataEvent(d, text, sizeof text), 0);
  // UT_ENABLED was left zero, hence "disable"; UT_NOT_EQUAL puts the "!" before the data, and size
  // 1 reads "half".
  EXPECT_STREQ(text, " 1 disable Write  00003000 -------- !00000055 -------- half ");
  d[UT_HAS_ADDRESS] = 0;
  EXPECT_EQ(utFormatDataEvent(d, text, sizeof text), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{1034});
  fake.stubMcu = 1;
  // A limit of 20 leaves 19 characters and the terminator, so the heading is cut after the "a".
  utFormatEventHeader(1, text, 20);
  EXPECT_STREQ(text, "no.en/dis  status a");
}

}  // namespace
