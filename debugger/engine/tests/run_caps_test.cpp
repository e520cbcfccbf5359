// The command capability table: the id list, the initial words of all 276
// commands, and the set-ups per target kind and monitor program.
#include <map>

#include "run_fixture.h"

namespace {

using CapsTest = RunTest;

// Ids are stored in a list ended by a 0, so the loop counts entries without knowing the size. The
// count and the number of distinct ids must both equal kUeCmdCount, so a repeated id fails even
// when the length is right.
TEST_F(CapsTest, TheIdListHas276CommandsEachOnce) {
  const uint32_t* ids = ueCommandIdList();
  std::map<uint32_t, int> seen;
  int n = 0;
  while (ids[n]) ++seen[ids[n++]];
  EXPECT_EQ(n, kUeCmdCount);
  EXPECT_EQ(seen.size(), size_t(kUeCmdCount));
  // An index is a position in the list, not a rank by id: 35543 stands at 42, ahead of 35542 at
  // 60. Code that searches the list can't rely on ascending ids. An id that isn't listed gives -1.
  EXPECT_EQ(ueCommandIndex(35200), 0);
  EXPECT_EQ(ueCommandIndex(35543), 42);  // between 35403 and 35404
  EXPECT_EQ(ueCommandIndex(35542), 60);
  EXPECT_EQ(ueCommandIndex(35727), 238);
  EXPECT_EQ(ueCommandIndex(35781), 275);
  EXPECT_EQ(ueCommandIndex(35733), -1);
  EXPECT_EQ(ueCommandIndex(35582), -1);
}

TEST_F(CapsTest, InitialWordsOfAllCommands) {
  // How many of the 276 commands start with each word (counted from the
  // table of initial values by hand).
  const std::map<uint32_t, int> expected = {
      {0x000, 71}, {0x002, 9}, {0x006, 13}, {0x007, 43}, {0x017, 29}, {0x022, 11}, {0x033, 1}, {0x037, 2},
      {0x044, 7},  {0x077, 47}, {0x117, 1}, {0x177, 4},  {0x200, 7},  {0x202, 1},  {0x207, 28}, {0x277, 2},
  };
  // The expected counts add up to 276, so a command with a word outside the table shows up as an
  // extra key and fails the comparison.
  std::map<uint32_t, int> counted;
  const uint32_t* caps = ueGetCmdCaps();
  for (int i = 0; i < kUeCmdCount; ++i) ++counted[caps[i]];
  EXPECT_EQ(counted, expected);
  const struct {
    uint32_t id, caps;
  } kSpots[] = {
      {35200, 0x277}, {35204, 0x000}, {35215, 0x207}, {35307, 0x077}, {35401, 0x017}, {35402, 0x037},
      {35442, 0x002}, {35490, 0x117}, {35491, 0x177}, {35543, 0x007}, {35542, 0x077}, {35563, 0x044},
      {35580, 0x202}, {35600, 0x022}, {35615, 0x000}, {35727, 0x022}, {35745, 0x033}, {35750, 0x000},
      {35781, 0x207},
  };
  // The counts alone would still match if two commands swapped their words; these spot checks tie
  // words to particular ids.
  for (const auto& s : kSpots) EXPECT_EQ(ueGetCmdCapsOf(s.id), s.caps) << s.id;
}

// Fields not assigned here stay zero or null, among them the clock and the interrupt level
// pointer, so each test adds just what it is about.
UeEnvRecord Record(uint32_t option = 0) {
  UeEnvRecord r{};
  r.chipId = 100;
  r.maxInterrupts = 3;
  r.option = option;
  r.defaultWait = 3;
  r.lowerVolt = 2.5;
  return r;
}

TEST_F(CapsTest, SimulatorSetupSendsInterruptLevels) {
  // Has as many entries as Record's maxInterrupts of 3, one per interrupt number.
  static const int32_t levels[3] = {16, 17, 31};
  UeEnvRecord r = Record(UE_OPT_SUPERVISOR);
  r.interruptLevels = levels;
  r.icrStart.offset = 0x440;
  r.dirAddress.offset = 0x44F;
  EXPECT_EQ(ueSetupCapabilities(&r), 0);
  // The level goes out halved with the remainder dropped: 16 and 17 both give 8, and 31 gives 15.
  EXPECT_EQ(fake.Calls("PqdiEnvSetIrqIcr"),
            (std::vector<std::string>{"PqdiEnvSetIrqIcr 0 8", "PqdiEnvSetIrqIcr 1 8", "PqdiEnvSetIrqIcr 2 15"}));
  EXPECT_EQ(fake.Calls("PqdiEnvSetICRStartAddr"), std::vector<std::string>{"PqdiEnvSetICRStartAddr 00000440"});
  EXPECT_EQ(ueGetChipOptionFlag(), 1);
  EXPECT_EQ(ueGetCmdCapsOf(35542), 0x077u);
  EXPECT_EQ(ueGetMaxInterrupts(), 3);
  // A set-up works the words out afresh: without the supervisor option the same command drops from
  // 0x077 to 0.
  r.option = 0;
  ueSetupCapabilities(&r);
  EXPECT_EQ(ueGetCmdCapsOf(35542), 0x000u);
}

TEST_F(CapsTest, EmulatorSetupForMonitor100) {
  // The target's answers have to be in place before the set-up, which picks the command words by
  // them.
  fake.debugType = 0;
  fake.monitorId = 100;
  fake.chip = 100;
  const UeEnvRecord r = Record();
  ueSetupCapabilities(&r);
  const struct {
    uint32_t id, caps;
  } kExpected[] = {{35457, 0x000}, {35580, 0x200}, {35608, 0x000}, {35560, 0x000}, {35742, 0x000},
                   {35563, 0x044}, {35600, 0x022}, {35492, 0x000}, {35743, 0x020}, {35719, 0x006},
                   {35455, 0x002}, {35717, 0x022}};
  // Some words differ from the initial table and some don't: 35580 starts as 0x202 and loses 0x002
  // here, while 35563 keeps its 0x044 and 35600 its 0x022.
  for (const auto& e : kExpected) EXPECT_EQ(ueGetCmdCapsOf(e.id), e.caps) << e.id;
  EXPECT_EQ(fake.Calls("PqdiKZEnvSetDefaultAutoWait"), std::vector<std::string>{"PqdiKZEnvSetDefaultAutoWait 2"});
  EXPECT_EQ(ueGetPowerOnDebugMode(), 0);
}

TEST_F(CapsTest, EmulatorSetupForMonitor354) {
  fake.debugType = 0;
  fake.monitorId = 354;
  fake.chip = 354;
  fake.extTrace = 1;
  UeEnvRecord r = Record();
  r.clock = 100;  // 2u < 100 <= 4u with u 25: chip 354 takes wait 7, index 3
  ueSetupCapabilities(&r);
  // Against monitor 100, 35492 and 35743 gain 0x002, while 35719 goes from 0x006 to 0x004.
  EXPECT_EQ(ueGetCmdCapsOf(35492), 0x002u);
  EXPECT_EQ(ueGetCmdCapsOf(35743), 0x022u);
  EXPECT_EQ(ueGetCmdCapsOf(35719), 0x004u);
  EXPECT_EQ(ueGetCmdCapsOf(35455), 0x002u);
  EXPECT_EQ(fake.Calls("PqdiKZEnvSetDefaultAutoWait"), std::vector<std::string>{"PqdiKZEnvSetDefaultAutoWait 3"});
  // Both start at 0 so that a limit left unwritten fails. The lower one returns the record's 2.5;
  // the record built here never sets the upper one.
  double up = 0, low = 0;
  ueGetVoltageLimits(&up, &low);
  EXPECT_DOUBLE_EQ(up, 6.6);
  EXPECT_DOUBLE_EQ(low, 2.5);
}

TEST_F(CapsTest, EmulatorSetupForMonitor356WithExtraEvents) {
  fake.debugType = 0;
  fake.monitorId = 356;
  fake.chip = 356;
  fake.extraEvent = 1;
  // The extra events are asked for in the record and also offered by the target through
  // fake.extraEvent; the second set-up below withdraws both.
  UeEnvRecord r = Record(UE_OPT_EXTRA_EVENT);
  r.powerOnDebug = 1;
  ueSetupCapabilities(&r);
  const struct {
    uint32_t id, caps;
  } kExpected[] = {{35457, 0x002}, {35580, 0x202}, {35608, 0x022}, {35609, 0x022}, {35560, 0x022},
                   {35742, 0x022}, {35710, 0x022}, {35472, 0x022}, {35475, 0x022}, {35615, 0x022},
                   {35563, 0x066}, {35601, 0x022}, {35600, 0x000}, {35569, 0x044}, {35492, 0x000}};
  // With the extra events 35563 gains 0x022 on top of 0x044, and 35600 goes to 0 while 35601 has
  // 0x022.
  for (const auto& e : kExpected) EXPECT_EQ(ueGetCmdCapsOf(e.id), e.caps) << e.id;
  // The record asks for power-on debugging, yet the mode reads 0 after this set-up.
  EXPECT_EQ(ueGetPowerOnDebugMode(), 0);
  EXPECT_EQ(ueGetExtraEventLevel(), 1);
  // A second set-up without the extra events takes back what the first set.
  fake.extraEvent = 0;
  r.option = 0;
  ueSetupCapabilities(&r);
  EXPECT_EQ(ueGetCmdCapsOf(35710), 0x000u);
  EXPECT_EQ(ueGetCmdCapsOf(35600), 0x022u);
  EXPECT_EQ(ueGetCmdCapsOf(35563), 0x044u);
}

TEST_F(CapsTest, MonitorSetupFor612) {
  fake.debugType = 2;
  fake.monitorId = 612;
  const UeEnvRecord r = Record();
  ueSetupCapabilities(&r);
  // One bit more than the 0x022 the same command has under monitor 100.
  EXPECT_EQ(ueGetCmdCapsOf(35717), 0x023u);
  EXPECT_EQ(ueGetPowerOnDebugMode(), 0);
  EXPECT_EQ(ueSetPowerOnDebugMode(1), 0);
  // Setting the mode reports success for this target although no call is sent, so a 0 result
  // doesn't show that the target changed.
  EXPECT_TRUE(fake.Calls("PqdiKZEnvSetPowerONDebugMode").empty());
}

TEST_F(CapsTest, WaitsAndVoltages) {
  fake.debugType = 0;
  fake.chip = 356;
  EXPECT_EQ(ueWaitForClock(0), 0u);
  EXPECT_EQ(ueWaitForClock(100), 3u);
  ueSetAutoWait(5);
  EXPECT_EQ(fake.Calls("PqdiKZEnvSetAutoWait"), std::vector<std::string>{"PqdiKZEnvSetAutoWait 5"});
  fake.monitorId = 356;
  EXPECT_EQ(ueSetWatchVolt(6.6, 2.0), 0);
  // The volts are scaled so that 6.6 becomes 255; 2.0 then gives 2.0 / 6.6 * 255 = 77.3, sent as
  // 77.
  EXPECT_EQ(fake.Calls("PqdiKZEnvSetWatchVolt"), std::vector<std::string>{"PqdiKZEnvSetWatchVolt 255 77"});
  // The upper limit has to lie above the lower one; equal limits are refused for this monitor.
  EXPECT_EQ(ueSetWatchVolt(2.0, 2.0), -1);
  fake.monitorId = 100;
  EXPECT_EQ(ueSetWatchVolt(2.0, 2.0), 0);  // not a 354 or 356 monitor: nothing sent
}

TEST_F(CapsTest, MonitoringChoice) {
  fake.debugType = 0;
  fake.extTrace = 1;
  const char* text = "1/4/5:RealTimeMemory:,2/7:RAM Checker:,3:Other:C:9&1";
  ueAllocFeatureList(2);
  ueSetFeatureKind(0, 1);
  ueSetFeatureKind(1, 4);
  // Commas separate the items. Each has its configuration bytes split by slashes, then a name,
  // then a condition that may be empty.
  ueSetFeatureName(1, text);
  EXPECT_EQ(ueGetMonitorChoiceCount(), 2);  // the third item's condition fails
  EXPECT_EQ(ueGetMonitorFunction(), UE_MONITOR_REALTIME);
  EXPECT_EQ(ueIsMonitorFunctionAvailable(UE_MONITOR_RAMCHECK), 1);
  char name[32];
  EXPECT_EQ(ueGetMonitorChoiceName(1, name, sizeof name), 0);
  EXPECT_STREQ(name, "RAM Checker");
  EXPECT_EQ(ueGetMonitorChoiceName(2, name, sizeof name), -1);
  // A failed lookup empties the buffer, so the name from the call before doesn't linger.
  EXPECT_STREQ(name, "");
  fake.ClearLog();
  EXPECT_EQ(ueSelectMonitorChoice(0), 0);  // already current: nothing called
  EXPECT_TRUE(fake.log.empty());
  EXPECT_EQ(ueSelectMonitorChoice(5), -1);
  // The RAM checker without a USB connection: the switch is made and fails
  // with error 300.
  EXPECT_EQ(ueSelectMonitorChoice(1), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{300});
  EXPECT_EQ(fake.Calls("PqdiInitExeConfig"), std::vector<std::string>{"PqdiInitExeConfig 1 7"});
  // The choice has moved although the call returned -1; a caller can't take the failure to mean
  // that the old function is still active.
  EXPECT_EQ(ueGetMonitorFunction(), UE_MONITOR_RAMCHECK);
  EXPECT_EQ(ueSetRealtimeMonMap(nullptr, 0), -1);
  // Over USB the same switch succeeds.
  EngineRunHooks usb{};
  usb.getCommKind = [] { return 2; };
  engSetRunHooks(&usb);
  // Going back to choice 0 is needed first, because selecting the current choice does nothing.
  ASSERT_EQ(ueSelectMonitorChoice(0), 0);
  // Error 300 from the failed switch would otherwise still be listed.
  dbgClearErrors();
  EXPECT_EQ(ueSelectMonitorChoice(1), 0);
  EXPECT_TRUE(Errors().empty());
  engSetRunHooks(nullptr);
  // Items that all fail leave no choice entry.
  ueSetFeatureName(1, "1:A:Cx,2:B:C:3&1");
  EXPECT_EQ(ueGetMonitorFunction(), -1);
  // Availability is still 1 here, although there is no current function.
  EXPECT_EQ(ueIsMonitorFunctionAvailable(UE_MONITOR_REALTIME), 1);
}

// Setting one entry's text counts every entry again; an entry set earlier
// keeps all its items.
TEST_F(CapsTest, MonitoringChoiceOverSeveralEntries) {
  fake.debugType = 0;
  fake.extTrace = 1;
  using Set = std::pair<int, const char*>;
  const struct {
    std::vector<Set> sets;
    // Counts the items of the entry that serves as the choice, not of both entries: the first case
    // has three items in all and expects 2.
    int count;
    const char* first;
    std::vector<uint8_t> secondConfig;
  } kCases[] = {
      // The two-item entry set first stays the choice after a one-item entry.
      {{{0, "1/4:A:,2/7:B:"}, {1, "3:C:"}}, 2, "A", {2, 7}},
      // With two entries of several items the later entry is the choice,
      // whichever was set last.
      {{{1, "3:C:,4:D:,5/6:E:"}, {0, "1/4:A:,2/7:B:"}}, 3, "C", {4}},
      {{{0, "1/4:A:,2/7:B:"}, {1, "3:C:,4:D:,5/6:E:"}}, 3, "C", {4}},
      // The same entry set again replaces its items.
      {{{0, "1:A:,2:B:"}, {0, "8:X:,9/1:Y:"}, {1, ""}}, 2, "X", {9, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sets.back().second);
    ueAllocFeatureList(2);
    ueSetFeatureKind(0, 4);
    ueSetFeatureKind(1, 4);
    // The order of these calls is part of each case, as the second and third differ in nothing
    // else.
    for (const Set& s : c.sets) ueSetFeatureName(s.first, s.second);
    EXPECT_EQ(ueGetMonitorChoiceCount(), c.count);
    char name[32];
    EXPECT_EQ(ueGetMonitorChoiceName(0, name, sizeof name), 0);
    EXPECT_STREQ(name, c.first);
    uint8_t bytes[8] = {};
    const int n = ueGetChoiceConfig(1, bytes, sizeof bytes);
    // The returned length bounds the comparison, so a missing or extra byte fails too. In the last
    // case choice 1 is "9/1:Y:", giving 9 and 1.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + n), c.secondConfig);
  }
  ueAllocFeatureList(-1);
}

TEST_F(CapsTest, InterruptLevelsAndPathList) {
  fake.interruptLevels[3] = 20;
  fake.interruptLevels[4] = 25;
  // The level is read as well as written: it holds the lowest found so far. 20 is below the
  // starting maximum and replaces it; 25 is not below 20, so the call returns 0 and leaves it.
  uint32_t level = 0xFFFFFFFFu;
  EXPECT_EQ(ueCheckInterrupt(3, &level), 1);
  EXPECT_EQ(level, 20u);
  EXPECT_EQ(ueCheckInterrupt(4, &level), 0);
  EXPECT_EQ(level, 20u);
  // A second argument of 0 starts the list anew and 1 appends, adding a semicolon unless the list
  // already ends in one.
  ueSetPathList("a", 0);
  ueSetPathList("b", 1);
  EXPECT_STREQ(ueGetPathList(), "a;b");
  ueSetPathList("a;", 0);
  ueSetPathList("b", 1);
  EXPECT_STREQ(ueGetPathList(), "a;b");
  const std::string big(2040, 'x');
  ueSetPathList(big.c_str(), 0);
  ueSetPathList("c;dddddddddd", 1);
  // The 2040 characters, the separator and "c;" make 2043. The ten d's would make 2053 and don't
  // fit, so the whole last path is dropped instead of being cut in the middle.
  EXPECT_EQ(std::string(ueGetPathList()), big + ";c;");
}

}  // namespace
