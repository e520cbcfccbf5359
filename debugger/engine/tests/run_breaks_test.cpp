// Breakpoints: address order and numbers, limits, temporary breaks with
// their shadow slots, data breaks, and the condition table.
#include "run_fixture.h"

namespace {

class BreaksTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.softMax = 2;
    fake.hardMax = 4;
  }
  int Set(uint32_t address, uint32_t hardware = 0) {
    UbBreakRecord r{};
    r.address = At(address);
    r.hardware = hardware;
    return ubSetBreak(&r);
  }
  std::vector<std::pair<uint32_t, uint32_t>> List() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const UbBreakEntry* e = ubGetFirstBreak(); e; e = e->next)
      out.push_back({e->record.address.offset, e->number});
    return out;
  }
};

TEST_F(BreaksTest, AddressOrderAndNumbersReused) {
  ASSERT_EQ(Set(0x100), 0);
  ASSERT_EQ(Set(0x80), 0);
  EXPECT_EQ(List(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x80, 2}, {0x100, 1}}));
  EXPECT_EQ(fake.Calls("PqdiBrkSetSoft").size(), 2u);
  // At capacity (software maximum 2): 275.
  EXPECT_EQ(Set(0x200), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{275});
  const TargetAddress first = At(0x100);
  ASSERT_EQ(ubDeleteBreak(&first), 0);
  EXPECT_EQ(fake.Calls("PqdiBrkCancelSoft"), std::vector<std::string>{"PqdiBrkCancelSoft 00000100"});
  ASSERT_EQ(Set(0x300), 0);
  EXPECT_EQ(ubGetBreakNumberAt(&first), 0u);
  const TargetAddress third = At(0x300);
  EXPECT_EQ(ubGetBreakNumberAt(&third), 1u);
  EXPECT_EQ(ubDeleteBreak(&first), 4);
  EXPECT_EQ(ubGetBreakCount(), 2);
  EXPECT_TRUE(ubIsBreakChanged());
}

TEST_F(BreaksTest, AnOddAddressIsStoredEven) {
  ASSERT_EQ(Set(0x123), 0);
  EXPECT_EQ(List(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x122, 1}}));
}

TEST_F(BreaksTest, GivenNumbersMustBeFree) {
  UbBreakRecord r{};
  r.address = At(0x100);
  ASSERT_EQ(ubSetBreakEx(&r, 5), 0);
  r.address = At(0x200);
  EXPECT_EQ(ubSetBreakEx(&r, 5), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{22});
  UbBreakRecord found{};
  EXPECT_EQ(ubFindBreak(5, &found), 0);
  EXPECT_EQ(found.address.offset, 0x100u);
}

TEST_F(BreaksTest, ARefusedSetLeavesTheListAsItWas) {
  fake.results["PqdiBrkSetSoft"] = 275;
  EXPECT_NE(Set(0x100), 0);
  EXPECT_EQ(ubGetFirstBreak(), nullptr);
  EXPECT_EQ(ubGetSoftBreakCount(), 0);
}

TEST_F(BreaksTest, GoTillOverAUserHardwareBreakRestoresIt) {
  fake.debugType = 0;
  Reset();
  ASSERT_EQ(Set(0x400, 1), 0);
  ASSERT_EQ(Set(0x500, 1), 0);
  const TargetAddress a = At(0x400);
  ASSERT_EQ(ubGetBreakNumberAt(&a), 1u);
  EXPECT_EQ(ubGetFreeHardBreaks(), 2);
  ASSERT_EQ(ubSetTempBreak(&a), 0);
  EXPECT_EQ(ubGetTempKindAt(&a), 0);  // the user break, kept aside, counts first
  EXPECT_EQ(fake.Calls("PqdiBrkCancelHard"), std::vector<std::string>{"PqdiBrkCancelHard 00000400"});
  EXPECT_EQ(ubIsBreakAt(&a), 1);
  // Enabling or disabling it meanwhile changes only its enabled word.
  ASSERT_EQ(ubDisableBreak(&a), 0);
  ASSERT_EQ(ubEnableBreak(&a), 0);
  EXPECT_EQ(fake.Calls("PqdiBrkCancelHard").size(), 1u);
  // A second temporary break takes a user slot.
  const TargetAddress b = At(0x600);
  ASSERT_EQ(ubSetTempBreakKind(&b, UB_STEP_OVER), 0);
  EXPECT_EQ(ubGetFreeHardBreaks(), 2);  // one user break left the target, one slot taken
  fake.ClearLog();
  ASSERT_EQ(ubClearTempBreak(), 0);
  EXPECT_EQ(fake.Calls("PqdiBrkSetHard"), std::vector<std::string>{"PqdiBrkSetHard 00000400 k0"});
  EXPECT_EQ(ubGetBreakNumberAt(&a), 1u);
  ASSERT_EQ(ubClearStepBreak(), 0);
  EXPECT_EQ(ubGetFreeHardBreaks(), 2);
  EXPECT_EQ(ubGetTempKindAt(&b), -1);
  EXPECT_EQ(ubClearTempBreakKind(4), -1);
}

TEST_F(BreaksTest, StepOffAndNormalisationQueries) {
  ASSERT_EQ(Set(0x100), 0);
  const TargetAddress a = At(0x100);
  EXPECT_EQ(ubIsStepOffBreakAt(&a), 1);
  EXPECT_EQ(ubIsBreakAt(&a), 0);  // software breaks are the target's own business
  ASSERT_EQ(ubDisableBreak(&a), 0);
  EXPECT_EQ(ubIsStepOffBreakAt(&a), 0);
  EXPECT_EQ(ubGetBreakStateAt(&a, nullptr), -1);
  const TargetAddress t = At(0x200);
  ASSERT_EQ(ubSetTempBreakKind(&t, UB_STEP_OVER), 0);
  EXPECT_EQ(ubIsStepOffBreakAt(&t), 1);  // not an emulator
  EXPECT_EQ(ubGetTempKindAt(&t), 3);
  EXPECT_EQ(ubSetTempBreakKind(&t, 7), -1);
}

TEST_F(BreaksTest, DataBreaksOnTheSimulator) {
  UbBreakRecord r{};
  r.address = At(0x800);
  r.access = 2;
  r.dataSize = kUbSizeAny;
  ASSERT_EQ(ubSetDataBreak(&r), 0);
  ASSERT_EQ(Set(0x800), 0);  // a code break at the same address is kept too
  EXPECT_EQ(ubCountDataBreaks(), 1);
  EXPECT_EQ(ubCountBreaks(), 1);
  const TargetAddress a = At(0x800);
  EXPECT_EQ(ubGetDataBreakNumberAt(&a), 1u);
  ASSERT_EQ(ubDeleteDataBreak(&a), 0);
  EXPECT_EQ(fake.Calls("PqdiBrkCancelData").size(), 1u);
  EXPECT_EQ(ubSizeFromSetup(5), -1);
  EXPECT_EQ(ubSizeToSetup(-1), 5);
  EXPECT_EQ(ubSizeFromSetup(3), 3);  // eight bytes stays eight bytes
  EXPECT_EQ(ubSizeToSetup(3), 3);
  // Data breaks on an emulator without the newest monitor: 275.
  fake.debugType = 0;
  EXPECT_EQ(ubSetDataBreak(&r), -1);
  EXPECT_EQ(dbgGetErrorCode(dbgGetErrorCount() - 1), 275);
}

// The target's request: kind, slot, address in 4-6, record words 8-17 in
// place, the hit-count words 5-7 in 18-20, 21 and 22 zero (no address
// offset), the further target words 22 and 23 in 23 and 24.
TEST_F(BreaksTest, TheTargetRequestHasTheBackEndsLayout) {
  UbBreakRecord r{};
  r.address = At(0x900);
  r.access = 2;
  r.valueCompare = 1;
  r.dataValue = I64Value{0, 0x55, 0};
  r.dataCompare = 1;
  r.dataSize = 0;
  r.dataMask = I64Value{0, 0xFF, 0};
  r.hitCount[0] = 3;
  r.word22 = 1;
  r.word23 = 7;
  ASSERT_EQ(ubSetDataBreak(&r), 0);
  ASSERT_EQ(fake.breaks.size(), 1u);
  const PqdiBreakRequest& q = fake.breaks[0].request;
  EXPECT_EQ(q.kind, 0u);
  EXPECT_EQ(q.address.offset, 0x900u);
  EXPECT_EQ(q.accessMask, 2u);
  EXPECT_EQ(q.valueCondition, 1u);
  EXPECT_EQ(q.compareValue.low, 0x55u);
  EXPECT_EQ(q.sense, 1u);
  EXPECT_EQ(q.sizeCode, 0);
  EXPECT_EQ(q.compareMask.low, 0xFFu);
  EXPECT_EQ(q.passCount, 3u);
  EXPECT_EQ(q.offsetFlag, 0u);
  EXPECT_EQ(q.offsetWords, 0);
  EXPECT_EQ(q.word23, 1u);
  EXPECT_EQ(q.word24, 7u);
  // A code break with further target words keeps its own address.
  UbBreakRecord c{};
  c.address = At(0x100);
  c.word22 = 1;
  c.word23 = 2;
  ASSERT_EQ(ubSetBreak(&c), 0);
  ASSERT_EQ(fake.breaks.size(), 2u);
  EXPECT_EQ(fake.breaks[1].request.address.offset, 0x100u);
  EXPECT_EQ(fake.breaks[1].request.offsetFlag, 0u);
  EXPECT_EQ(fake.breaks[1].request.passCount, 1u);
}

TEST_F(BreaksTest, ConditionTable) {
  UbCondition c{};
  c.kind = 2;
  c.memory = At(0x900);
  ASSERT_EQ(ubAddCondition(&c), 0);
  EXPECT_EQ(ubAddCondition(&c), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{295});
  dbgClearErrors();
  // Not a stub MCU: every link and check fails with 275 and a text.
  std::vector<std::string> lines;
  static std::vector<std::string>* out = &lines;
  EngineRunHooks h{};
  h.outputLine = [](const char* t) { out->push_back(t); };
  engSetRunHooks(&h);
  EXPECT_EQ(ubiCheckCondition(0), -1);
  EXPECT_EQ(lines, std::vector<std::string>{"*** InternalError ubiSetCondition(0) in ubBreak.c"});
  fake.debugType = 0;
  fake.stubMcu = 1;
  dbgClearErrors();
  ASSERT_EQ(ubiSetCondition(0, 6, 2, nullptr, nullptr), 0);
  EXPECT_EQ(fake.watchSet, 1);
  EXPECT_EQ(ubiSetCondition(0, 6, 3, nullptr, nullptr), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{295});
  ASSERT_EQ(ubReleaseCondition(0), 0);
  EXPECT_EQ(fake.watchSet, 0);
  dbgClearErrors();
  EXPECT_EQ(ubiSetCondition(0, 6, 3, nullptr, nullptr), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{298});
  EXPECT_EQ(ubiSetCondition(1, 6, 3, nullptr, nullptr), -1);
  EXPECT_EQ(lines.back(), "*** InternalError ubiSetCondition(1) in ubBreak.c");
}

TEST_F(BreaksTest, ALinkedCodeBreakNeedsAHardwareBreakOnAStubMcu) {
  UbCondition c{};
  ASSERT_EQ(ubAddCondition(&c), 0);
  UbBreakRecord r{};
  r.address = At(0x100);
  r.conditionLink = 1;
  EXPECT_EQ(ubSetBreak(&r), -1);  // simulator: not a stub MCU
  EXPECT_EQ(Errors(), std::vector<uint16_t>{4357});
  fake.debugType = 0;
  fake.stubMcu = 1;
  Reset();
  ASSERT_EQ(ubAddCondition(&c), 0);
  r.hardware = 0;
  EXPECT_EQ(ubSetBreak(&r), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{275});
  dbgClearErrors();
  r.hardware = 1;
  ASSERT_EQ(ubSetBreak(&r), 0);
  EXPECT_EQ(fake.watchSet, 1);
  const TargetAddress a = At(0x100);
  ASSERT_EQ(ubDeleteBreak(&a), 0);
  EXPECT_EQ(fake.watchSet, 0);  // deleting the break released the condition
}

// The kernel breaks: a clear forgets the kept break whatever its state, so
// the getters answer 4 and enable and disable refuse with 22 afterwards; the
// dispatch break's set and clear are told to the other modules.
TEST_F(BreaksTest, ClearedKernelBreaksAreGone) {
  static std::vector<std::pair<int, int>> notices;
  notices.clear();
  EngineRunHooks h{};
  h.notifyBreakChange = [](int kind, int action, const TargetAddress*, uint32_t) { notices.push_back({kind, action}); };
  engSetRunHooks(&h);
  struct Case {
    const char* name;
    int (*set)(uint16_t, uint16_t);
    int (*clear)();
    int (*disable)();
    int (*enable)();
    int (*get)(uint16_t*, uint16_t*);
    int (*isSet)(int32_t*);
  };
  const Case cases[] = {
    {"dispatch", ubSetDispatchBreak, ubClearDispatchBreak, ubDisableDispatchBreak, ubEnableDispatchBreak,
     ubGetDispatchBreak, ubIsDispatchBreakSet},
    {"system call", ubSetSysCallBreak, ubClearSysCallBreak, ubDisableSysCallBreak, ubEnableSysCallBreak,
     ubGetSysCallBreak, ubIsSysCallBreakSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool disabled : {false, true}) {
      ASSERT_EQ(c.set(3, 5), 0);
      if (disabled) {
        ASSERT_EQ(c.disable(), 0);
      }
      uint16_t a = 0, b = 0;
      ASSERT_EQ(c.get(&a, &b), 0);
      EXPECT_EQ(c.clear(), 0);
      int32_t state = 7;
      EXPECT_EQ(c.isSet(&state), 4);
      EXPECT_EQ(state, 0);
      a = b = 9;
      EXPECT_EQ(c.get(&a, &b), 4);
      dbgClearErrors();
      EXPECT_EQ(c.enable(), -1);
      EXPECT_EQ(c.disable(), -1);
      EXPECT_EQ(Errors(), (std::vector<uint16_t>{22, 22}));
      dbgClearErrors();
      EXPECT_EQ(c.clear(), 0);  // clearing nothing succeeds
    }
  }
  EXPECT_EQ(ubHasDispatchBreak(), 0);
  EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{13, 0}, {13, 1}, {13, 0}, {13, 1}}));
}

}  // namespace
