// The analysis menu's operations in the process without a session:
// recording window templates (the open kinds set by the test, the trace
// window's location answer chosen by the test) and dialogs that record
// and answer Cancel or OK.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/exports/src/core_ops.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgmod/exports.h"

namespace anaops {

std::vector<std::string> g_log;
CWinUpdater* g_updater = nullptr;
int g_locationAnswer = 0;  // the trace window's answer to queries 19-21
int g_addressAnswer = 0;   // its answer to query 4

class AnaTemplate : public CDebWndTemplate {
 public:
  explicit AnaTemplate(uint32_t kind) : CDebWndTemplate(kind) {}
  int Open(int, const char*, DebWndRequest*) override {
    g_log.push_back("open " + hex(GetKind()));
    if (!g_updater->WinMgrIsKindOpen(GetKind())) g_updater->WinMgrRegisterWindow(this);
    return 1;
  }
  int Update(DebWndRequest* r) override {
    std::string line = "update " + hex(GetKind()) + " " + std::to_string(r->nCode);
    if (r->nCode == 25 || r->nCode == 3) line += " " + std::to_string(r->nValue);
    if (r->nCode == 14 || r->nCode == 3) line += " @" + hex(r->addr.offset);
    g_log.push_back(line);
    return 1;
  }
  int Query(DebWndRequest* r) override {
    g_log.push_back("query " + hex(GetKind()) + " " + std::to_string(r->nCode));
    if (r->nCode >= 19 && r->nCode <= 21) {
      r->addr.offset = 0x1234;
      return g_locationAnswer;
    }
    return r->nCode == 4 ? g_addressAnswer : 0;
  }
  void Close(const char*) override {
    g_log.push_back("close " + hex(GetKind()));
    g_updater->WinMgrUnregisterWindow(GetKind());
  }
  static std::string hex(uint32_t k) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", k);
    return b;
  }
};

class AnaDialogs : public DebDialogs {
 public:
  int Show(DebDialog which, DebDialogData& d) override {
    g_log.push_back("dialog " + std::to_string(int(which)) + " caption " + std::to_string(d.caption) + " page " +
                    std::to_string(d.page) + " value " + std::to_string(d.value));
    return answer;
  }
  int answer = 0;
};

std::string dialogLine(DebDialog which, uint32_t caption = 0, int page = 0, int value = 0) {
  return "dialog " + std::to_string(int(which)) + " caption " + std::to_string(caption) + " page " +
         std::to_string(page) + " value " + std::to_string(value);
}

class AnalysisOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cmn_ = dlopen((std::string(KZ_FAKE_MODULES) + "/fake_dbg_cmnmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(cmn_, nullptr) << dlerror();
    SetWndTemplateFactory([](uint32_t kind) -> CDebWndTemplate* { return new AnaTemplate(kind); });
    InitDLL(cmn_, "KZ", 0x11);
    ReadyForInitInstance();
    ASSERT_NE(GetDebCore(), nullptr);
    g_updater = &GetDebCore()->winUpdater;
    g_updater->CreateWindowClasses();
  }
  static void TearDownTestSuite() {
    ExitDLL();
    SetWndTemplateFactory(nullptr);
  }
  void SetUp() override {
    g_log.clear();
    g_locationAnswer = g_addressAnswer = 0;
    for (uint32_t k : {kWndTrace, kWndSource, kWndDisasm, kWndRealtimeMemory}) g_updater->WinMgrUnregisterWindow(k);
    DebDialogs::SetInstance(&dialogs_);
    SetCoreUi(&ui_);
    ErrorClear();
  }
  void TearDown() override {
    DebDialogs::SetInstance(nullptr);
    SetCoreUi(nullptr);
  }
  int run(uint32_t id) { return DebCommandRun(*DebCommandFind(id), nullptr); }
  static void* cmn_;
  AnaDialogs dialogs_;
  RecordingCoreUi ui_;
};
void* AnalysisOps::cmn_ = nullptr;

TEST_F(AnalysisOps, DisplayModesOpenTheTraceWindowAndSendTheMode) {
  const struct {
    uint32_t id;
    int mode;
  } cases[] = {{35442, 0}, {35441, 1}, {35443, 2}};
  for (const auto& c : cases) {
    g_updater->WinMgrUnregisterWindow(kWndTrace);
    g_log.clear();
    EXPECT_EQ(run(c.id), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"open 1009", "update 1009 25 " + std::to_string(c.mode)})) << c.id;
    // Open already: only the request.
    g_log.clear();
    EXPECT_EQ(run(c.id), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update 1009 25 " + std::to_string(c.mode)})) << c.id;
  }
  // Task tracing is not supported: its commands do nothing.
  for (uint32_t id : {35458u, 35459u, 35460u, 35461u}) {
    g_log.clear();
    EXPECT_EQ(run(id), 0) << id;
    EXPECT_TRUE(g_log.empty()) << id << ::testing::PrintToString(g_log);
  }
}

TEST_F(AnalysisOps, SourceOfATraceLineMovesTheCodeWindowsOnlyOnAnAnswerOfOne) {
  // The trace window closed: nothing is asked, nothing moves.
  EXPECT_EQ(run(35452), 0);
  EXPECT_TRUE(g_log.empty()) << ::testing::PrintToString(g_log);
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndTrace));
  for (int answer : {0, 2, -1}) {
    g_log.clear();
    g_locationAnswer = answer;
    EXPECT_EQ(run(35453), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"query 1009 21"})) << answer;
  }
  const struct {
    uint32_t id;
    int code;
  } cases[] = {{35451, 19}, {35452, 20}, {35453, 21}};
  for (const auto& c : cases) {
    g_log.clear();
    g_locationAnswer = 1;
    EXPECT_EQ(run(c.id), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"query 1009 " + std::to_string(c.code), "update 2000 14 @1234",
                                               "update 1002 14 @1234"}))
        << c.id;
  }
  // The backtrace dialog is shown, then the current line's source.
  g_log.clear();
  g_locationAnswer = 0;
  EXPECT_EQ(run(35450), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(DebDialog::Backtrace), "query 1009 19"}));
}

TEST_F(AnalysisOps, DialogsOfTheTableAnswerCancelAndChangeNothing) {
  const struct {
    uint32_t id;
    DebDialog which;
    uint32_t caption;
    int page, value;
  } cases[] = {{35444, DebDialog::TraceSettings, 8158, 0, 0}, {35445, DebDialog::TraceSearch, 0, 0, 0},
               {35491, DebDialog::SystemCall, 0, 0, -1},     {35600, DebDialog::EventSettings, 8140, 0, 0},
               {35611, DebDialog::TimeMeasure, 0, 0, 0},     {35700, DebDialog::MemoryMap, 0, 0, 0},
               {35727, DebDialog::DebugFunction, 0, 0, 0},  {35564, DebDialog::BreakSheet, 8138, 3, 0},
               {35565, DebDialog::BreakSheet, 8138, 4, 0}};
  for (const auto& c : cases) {
    g_log.clear();
    EXPECT_EQ(run(c.id), 0) << c.id;
    EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(c.which, c.caption, c.page, c.value)})) << c.id;
  }
  // The system call's function code from the argument block.
  g_log.clear();
  DebCmdRequest code;
  code.flags = DebCmdRequest::kNumber;
  code.number = 7;
  EXPECT_EQ(TheCoreCommandOps().AnalysisCommand(35491, &code), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(DebDialog::SystemCall, 0, 0, 7)}));
  // The empty operations of the table do nothing at all.
  for (uint32_t id : {35456u, 35457u, 35462u, 35467u, 35471u, 35602u, 35609u}) {
    g_log.clear();
    EXPECT_EQ(run(id), 0) << id;
    EXPECT_TRUE(g_log.empty()) << id;
    EXPECT_TRUE(ui_.log.empty()) << id;
  }
}

TEST_F(AnalysisOps, ExtraEventCommandsNeedMonitor356) {
  // Without a target: no extra events. The performance commands do
  // nothing, the performance view's settings open the event sheet, the
  // sequence asks the event mode first.
  for (uint32_t id : {35472u, 35473u, 35474u, 35475u}) {
    g_log.clear();
    EXPECT_EQ(run(id), 0) << id;
    EXPECT_TRUE(g_log.empty()) << id << ::testing::PrintToString(g_log);
  }
  g_log.clear();
  EXPECT_EQ(OpenPerformanceSettings(), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(DebDialog::EventSettings, 8140)}));
  g_log.clear();
  ErrorClear();
  const int sequence = ShowSequence();
  // Mode 0 without the extra-event condition: 0 and no sheet; another mode
  // (or no target to read it from): -1 with the error left.
  if (sequence == 0) {
    EXPECT_TRUE(g_log.empty());
  } else {
    EXPECT_EQ(sequence, -1);
    EXPECT_NE(ErrorGetFirstCode(), 0);
  }
  ErrorClear();
}

TEST_F(AnalysisOps, TraceDetailNeedsFramesAndAFilledView) {
  // No frames without a target (first 1, last 0) or no window: no dialog.
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndTrace));
  g_addressAnswer = 1;
  ShowTraceDetail();
  for (const std::string& l : g_log) EXPECT_EQ(l.find("dialog"), std::string::npos) << l;
  ErrorClear();
}

TEST_F(AnalysisOps, PowerOnWithTheDialogCancelledChangesNothing) {
  dialogs_.answer = 0;
  EXPECT_EQ(TogglePowerOnDebug(), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(DebDialog::UserVoltage)}));
  EXPECT_TRUE(ui_.log.empty());
  EXPECT_EQ(ErrorGetFirstCode(), 0);
}

TEST_F(AnalysisOps, VoltageLimitsAndTheEventModeClosers) {
  EnvSetVoltLimitHigh(5.5);
  EnvSetVoltLimitLow(1.25);
  double high = 0, low = 0;
  EnvGetVoltLimits(&high, &low);
  EXPECT_EQ(high, 5.5);
  EXPECT_EQ(low, 1.25);
  // Closing a window that is not open does nothing; an open one closes.
  CloseAnalysisWindow(kWndPerformance);
  EXPECT_FALSE(g_updater->WinMgrIsKindOpen(kWndPerformance));
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndTrace));
  TheCoreCmdCore().windowCallKind(kWndTrace);
  EXPECT_FALSE(g_updater->WinMgrIsKindOpen(kWndTrace));
}

TEST_F(AnalysisOps, RealtimeMemoryWindowWithAnUnreadableMapOpensNothing) {
  // Without a target no area is set: the environment sheet is offered on
  // its real-time memory page; cancelled, nothing opens (no pane at 0).
  EXPECT_EQ(run(35492), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{dialogLine(DebDialog::EnvSheet, 8146)}));
  EXPECT_FALSE(g_updater->WinMgrIsKindOpen(kWndRealtimeMemory));
  ErrorClear();
  // Open already: only activated.
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndRealtimeMemory));
  g_log.clear();
  EXPECT_EQ(run(35492), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"open 100F"}));
}

TEST_F(AnalysisOps, AMonitoringSwitchClosesTheOldFunctionsWindow) {
  // Not the real-time memory: the RAM checker window closes.
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndRamChecker));
  g_updater->WinMgrRegisterWindow(g_updater->Template(kWndRealtimeMemory));
  EXPECT_EQ(BeforeMonitorSwitch(), 0);
  EXPECT_FALSE(g_updater->WinMgrIsKindOpen(kWndRamChecker));
  EXPECT_TRUE(g_updater->WinMgrIsKindOpen(kWndRealtimeMemory));
  AfterMonitorSwitch();
  ErrorClear();
  g_updater->WinMgrUnregisterWindow(kWndRealtimeMemory);
  // The engine reaches both through the core's hooks.
  EXPECT_EQ(MonitorSwitchHooksOf().before, &BeforeMonitorSwitch);
  EXPECT_EQ(MonitorSwitchHooksOf().after, &AfterMonitorSwitch);
}

}  // namespace anaops
