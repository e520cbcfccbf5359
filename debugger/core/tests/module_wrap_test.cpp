// The cmnmod and prjmod wrappers and the debugger notifications.
#include <cstdlib>

#include "core_fixture.h"
#include "kzdbg/core_strings.h"
#include "base/errors.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/core_cmd.h"
#include "run/breaks.h"

namespace {

using LogFn = const char* (*)();

class ModuleWrapTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SetCoreLanguage(0x0411);
    ErrorSinkEnable();
    setenv("KZ_FAKE_PRJMOD", fakeModule("fake_prjmod").c_str(), 1);
  }
  void TearDown() override {
    ErrorSinkDisable();
    CoreTest::TearDown();
  }
  kzsys::ModuleHandle cmnmod;
};

TEST_F(ModuleWrapTest, NamesAndDefaultsWithoutModules) {
  EXPECT_EQ(CYiCmnFuncWrap::size, 63u);
  EXPECT_EQ(CYiManFuncWrap::size, 54u);
  EXPECT_EQ(ManWrap().YciManDLLGetProject(nullptr, 0), 0);  // no prjmod: no project
  EXPECT_EQ(ManWrap().YciManDLLGetFileType("a.c"), 6);
  EXPECT_EQ(CmnWrap().YciCmnDockAddPage(0, 0, "tip", 0), -1);
  EXPECT_EQ(CmnWrap().YciCmnRemoveBackupFile("YiDSUP"), 1);
  EXPECT_EQ(CmnWrap().missing().size(), 63u);
}

TEST_F(ModuleWrapTest, ACmnmodWithoutGetDllInstanceGivesSixFourZeroThree) {
  ASSERT_TRUE(cmnmod.open(fakeModule("fake_cmnmod_old")));
  CreateModuleWraps(&cmnmod);
  ASSERT_EQ(ui.log.size(), 1u);
  EXPECT_EQ(ui.log[0], "box 0 46403: *** W1903S: DLLのバージョンが古い可能性があります。 ");
  EXPECT_EQ(ManWrap().missing().size(), 54u);
  char text[16] = "";
  EXPECT_EQ(ManWrap().YciManDLLGetProject(text, sizeof text), 0);
  EXPECT_EQ(ManWrap().YciManDLLGetFileType("x"), 6);
  EXPECT_EQ(CmnWrap().missing().size(), 60u);  // three of cmnmod's are there
}

TEST_F(ModuleWrapTest, PrjmodThroughSlotOne) {
  ASSERT_TRUE(cmnmod.open(fakeModule("fake_cmnmod")));
  CreateModuleWraps(&cmnmod);
  EXPECT_TRUE(ui.log.empty());
  EXPECT_EQ(ManWrap().YciManDLLGetProject(nullptr, 0), 4);
  EXPECT_EQ(ManWrap().missing().size(), 52u);
  dbgSetErrorNumber(5, 1);
  EXPECT_EQ(FormatErrorMessage(0, nullptr, nullptr, 0), "*** E4005S: パラメータが足りません。 (QC44010)");
}

TEST_F(ModuleWrapTest, NotificationsInTheirOrder) {
  ASSERT_TRUE(cmnmod.open(fakeModule("fake_cmnmod")));
  CreateModuleWraps(&cmnmod);
  const auto log = moduleFunction<LogFn>(cmnmod, "FakeModuleLog");
  moduleFunction<void (*)()>(cmnmod, "FakeModuleClear")();
  NotifyDebuggerInfo(kDebInfoRunPc, 0x1000);
  NotifyDebuggerInfo(kDebInfoGo, 0);
  NotifyBreakChange(0, 0x2000, 3, 4);
  EXPECT_STREQ(log(), "YciCmnUpdateDebuggerInfo 15\nYciCmnUpdateDebuggerInfo 4\n"
                      "YciCmnUpdateDebuggerInfo 0 0 384 8192 3 4\n");
  EXPECT_EQ(kDebInfoLoadBegins, 16u);
}

TEST_F(ModuleWrapTest, BreakAndEventChangesAreTold) {
  ASSERT_TRUE(cmnmod.open(fakeModule("fake_cmnmod")));
  CreateModuleWraps(&cmnmod);
  const auto log = moduleFunction<LogFn>(cmnmod, "FakeModuleLog");
  moduleFunction<void (*)()>(cmnmod, "FakeModuleClear")();
  UbBreakRecord record{};
  record.address.offset = 0x1234;
  // The address at byte 272, the number at byte 296 (an event has only its
  // number).
  SvcNotifyBreak(&record, 0, 1, 7);
  SvcNotifyBreak(&record, 4, 3, 2);
  SvcNotifyBreak(&record, 0, 4, 7);  // no change kind: nothing
  SvcNotifyEvent(nullptr, 2, 2);
  SvcNotifyDispatchBreak();
  EXPECT_STREQ(log(), "YciCmnUpdateDebuggerInfo 0 1 384 4660 7 1\n"
                      "YciCmnUpdateDebuggerInfo 0 3 384 4660 2 4\n"
                      "YciCmnUpdateDebuggerInfo 0 2 384 0 2 8\n"
                      "YciCmnUpdateDebuggerInfo 13\n");
}

}  // namespace
