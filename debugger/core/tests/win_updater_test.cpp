// The window update manager: which windows get which request for each
// change, the register window's run-state rule, the real-time memory
// window's sub-codes, refusals, and the open-window bookkeeping.
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/win_updater.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>>* g_log = nullptr;
uint32_t g_changes = 0;
uint32_t g_refuse = 0;
uint32_t g_slow = 0;  // a kind whose update takes just over a second

class Recording : public CDebWndTemplate {
 public:
  using CDebWndTemplate::CDebWndTemplate;
  int Update(DebWndRequest* r) override {
    if (g_log) g_log->push_back({GetKind(), r->nCode * 16 + r->nValue});
    if (GetKind() == g_slow) std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    return GetKind() == g_refuse ? 0 : 1;
  }
};

uint32_t g_runState = 2;
int statusRead(PqdiExecStatus* s) {
  s->runState = g_runState;
  return 0;
}

class WinTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_log = &log;
    g_changes = 0;
    g_refuse = 0;
    g_slow = 0;
    WinUpdaterHooksOf() = WinUpdaterHooks{};
    WinUpdaterHooksOf().engineChanges = [] { return g_changes; };
    WinUpdaterHooksOf().clearChanges = [] { g_changes = 0; };
    SetWndTemplateFactory([](uint32_t kind) -> CDebWndTemplate* { return new Recording(kind); });
    win.CreateWindowClasses();
    for (uint32_t k : kKinds) {
      windows.emplace_back(new Recording(k));
      win.WinMgrRegisterWindow(windows.back().get());
    }
    // A binding whose only entry is the status read.
    PqdiWrapInstance = new CPqdiWrap([](const char* name) -> void* {
      return std::string(name) == "PqdiExecReadStatusMCU" ? reinterpret_cast<void*>(&statusRead) : nullptr;
    });
    g_runState = 2;
  }
  void TearDown() override {
    delete PqdiWrapInstance;
    PqdiWrapInstance = nullptr;
    SetWndTemplateFactory(nullptr);
    WinUpdaterHooksOf() = WinUpdaterHooks{};
    g_log = nullptr;
    CoreTest::TearDown();
  }
  // Request codes (code * 16 + sub-code) by kind.
  std::map<uint32_t, std::vector<uint32_t>> Sent() const {
    std::map<uint32_t, std::vector<uint32_t>> out;
    for (const auto& [kind, code] : log) out[kind].push_back(code);
    return out;
  }
  static constexpr uint32_t kKinds[] = {kWndSymbol, kWndDisasm, kWndRegister, kWndMemory, kWndLocals,
                                        kWndWatch1, kWndWatch2, kWndWatch3, kWndWatch4, kWndCommand,
                                        kWndRtosObjects, kWndTrace, kWndCoverage, kWndPerformance,
                                        kWndSequencer, kWndRealtimeMemory, kWndRamChecker};
  std::vector<std::pair<uint32_t, uint32_t>> log;
  std::vector<std::unique_ptr<Recording>> windows;
  CWinUpdater win;
};

constexpr uint32_t C(uint32_t code, uint32_t sub = 0) { return code * 16 + sub; }

TEST_F(WinTest, NothingChangedSendsNothing) {
  dbgSetError(6);
  EXPECT_EQ(win.WinMgrUpdateAll(0), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dbgGetErrorCount(), 1);  // the pending errors were not shown
  dbgClearErrors();
}

TEST_F(WinTest, RequestCodesByChangeAndKind) {
  using Map = std::map<uint32_t, std::vector<uint32_t>>;
  const auto all = [&](Map m, uint32_t code, std::initializer_list<uint32_t> kinds) {
    for (uint32_t k : kinds) m[k].push_back(C(code));
    return m;
  };
  Map load = all({}, 6, {kWndSymbol, kWndSource, kWndDisasm, kWndMemory, kWndRegister, kWndTrace,
                         kWndWatch1, kWndWatch2, kWndWatch3, kWndWatch4, kWndLocals, kWndRamChecker});
  Map memory = all({}, 11, {kWndSource, kWndDisasm, kWndMemory, kWndRegister, kWndWatch1, kWndWatch2,
                            kWndWatch3, kWndWatch4, kWndLocals, kWndRtosObjects, kWndRealtimeMemory,
                            kWndRamChecker});
  Map pc = all({}, 7, {kWndSource, kWndDisasm, kWndMemory, kWndRegister, kWndTrace, kWndWatch1, kWndWatch2,
                       kWndWatch3, kWndWatch4, kWndLocals, kWndRtosObjects, kWndCoverage, kWndPerformance});
  Map trace = all(all({}, 12, {kWndTrace, kWndSequencer, kWndRamChecker}), 0, {});
  Map selRegs = all({}, 32, {kWndRegister});
  Map coverage = all({}, 0, {kWndCoverage});
  Map ramChecker = all({}, 34, {kWndRamChecker});
  const struct {
    uint32_t bits;
    Map expected;
  } cases[] = {{kChgLoaded, load},        {kChgMemory, memory},   {kChgPc, pc},     {kChgTrace, trace},
               {kChgSelRegisters, selRegs}, {kChgCoverage, coverage}, {kChgRamChecker, ramChecker}};
  for (const auto& c : cases) {
    log.clear();
    g_changes = c.bits;
    EXPECT_EQ(win.WinMgrUpdateAll(0), 1) << c.bits;
    EXPECT_EQ(Sent(), c.expected) << std::hex << c.bits;
    EXPECT_EQ(g_changes, 0u);  // cleared by the update
  }
}

TEST_F(WinTest, RegistersGetTheMemoryRequestOnlyInRunState2) {
  g_runState = 10;
  EXPECT_EQ(win.WinMgrUpdateAll(kChgMemory), 1);
  EXPECT_EQ(Sent().count(kWndRegister), 0u);
  log.clear();
  g_runState = 2;
  EXPECT_EQ(win.WinMgrUpdateAll(kChgMemory), 1);
  EXPECT_EQ(Sent()[kWndRegister], std::vector<uint32_t>{C(11)});
}

TEST_F(WinTest, RealtimeMemorySubCodesAndTheAllBitsArgument) {
  EXPECT_EQ(win.WinMgrUpdateAll(kChgRealtimeMemory), 1);
  EXPECT_EQ(Sent()[kWndRealtimeMemory], (std::vector<uint32_t>{C(33, 1), C(33, 2)}));
  log.clear();
  EXPECT_EQ(win.WinMgrUpdateAll(-1), 1);
  EXPECT_EQ(Sent()[kWndRealtimeMemory], std::vector<uint32_t>{C(11)});
  EXPECT_EQ(Sent()[kWndSymbol], std::vector<uint32_t>{});  // -1 leaves out the load bit
}

TEST_F(WinTest, ARefusalMakesTheResult0AndTheServingGoesOn) {
  g_refuse = kWndMemory;
  EXPECT_EQ(win.WinMgrUpdateAll(kChgPc), 0);
  EXPECT_EQ(Sent()[kWndCoverage], std::vector<uint32_t>{C(7)});
}

// An update that passes a second shows the progress window from the next
// step on and closes it at the end; an abort in it skips the windows not yet
// served and leaves the change indicators set for the next update.
TEST_F(WinTest, ALongUpdateShowsProgressAndCanBeAborted) {
  g_slow = kWndSymbol;
  g_changes = kChgLoaded;
  EXPECT_EQ(win.WinMgrUpdateAll(0), 1);
  EXPECT_EQ(ui.log, (std::vector<std::string>{"progress open: " + CoreString(9035),
                                              "progress heading: " + CoreString(9390), "progress close"}));
  EXPECT_EQ(ui.progressHigh, 15u);
  EXPECT_GT(ui.progressPos, 1u);
  EXPECT_EQ(Sent()[kWndRamChecker], std::vector<uint32_t>{C(6)});
  EXPECT_EQ(g_changes, 0u);

  log.clear();
  ui.log.clear();
  ui.abortPressed = true;
  g_slow = kWndSource;  // the source template, served second
  g_changes = kChgLoaded;
  EXPECT_EQ(win.WinMgrUpdateAll(0), 1);
  EXPECT_EQ(ui.log.back(), "progress close");
  EXPECT_EQ(Sent().count(kWndDisasm), 1u);  // served before the abort was seen
  EXPECT_EQ(Sent().count(kWndMemory), 0u);
  EXPECT_EQ(g_changes, kChgLoaded);
}

TEST_F(WinTest, OpenWindowBookkeeping) {
  EXPECT_EQ(win.WinMgrIsKindOpen(kWndTrace), 1);
  win.WinMgrUnregisterWindow(kWndTrace);
  EXPECT_EQ(win.WinMgrIsKindOpen(kWndTrace), 0);
  EXPECT_EQ(win.WinMgrSendToActive(nullptr), 0);  // no active window headless
  log.clear();
  EXPECT_EQ(win.WinMgrSendToKind(kWndSource, nullptr), 1);  // the source template
  EXPECT_EQ(log, (std::vector<std::pair<uint32_t, uint32_t>>{{kWndSource, 0}}));
  EXPECT_EQ(win.WinMgrLastSourceName(kWndSource), nullptr);
  EXPECT_NE(win.Template(kWndRamChecker), nullptr);
  EXPECT_EQ(win.Template(0x100a), nullptr);
}

}  // namespace
