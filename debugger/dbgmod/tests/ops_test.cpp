// The command operations in the process, without a session: recording
// window templates (the active kind and the windows that are open set by
// the test), dialogs that record and answer, a recording user interface
// and the fake cmnmod's log of the debugger notifications.
#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../core/exports/src/core_ops.h"
#include "../../core/exports/src/module_state.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "base/numbers.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgmod/exports.h"
#include "kztest/tool_run.h"
#include "run/breaks.h"

namespace {

std::vector<std::string> g_log;
std::map<uint32_t, bool> g_answers4;  // kinds that name a cursor address
int g_activeKind = -1;
std::string g_selection;  // what the active window answers to a copy query
bool g_properties = false;  // whether it shows properties
CWinUpdater* g_updater = nullptr;

class RecordingTemplate : public CDebWndTemplate {
 public:
  explicit RecordingTemplate(uint32_t kind) : CDebWndTemplate(kind) {}
  int Open(int, const char*, DebWndRequest*) override {
    g_log.push_back("open " + hex(GetKind()));
    if (!g_updater->WinMgrIsKindOpen(GetKind()) && GetKind() != kWndSource) g_updater->WinMgrRegisterWindow(this);
    return 1;
  }
  int Update(DebWndRequest* r) override {
    g_log.push_back("update " + hex(GetKind()) + " " + std::to_string(r->nCode));
    return 1;
  }
  int Execute(DebWndRequest* r) override {
    std::string line = "execute " + hex(GetKind()) + " " + std::to_string(r->nCode);
    if (r->pszText) line += " '" + std::string(r->pszText) + "'";
    line += " " + std::to_string(r->nValue);
    g_log.push_back(line);
    return 1;
  }
  int Query(DebWndRequest* r) override {
    if (r->nCode == 2 || r->nCode == 12) g_log.push_back("query " + hex(GetKind()) + " " + std::to_string(r->nCode));
    if (r->nCode == 2 && !g_selection.empty() && r->pszText && r->nParam > g_selection.size()) {
      std::strcpy(r->pszText, g_selection.c_str());
      return 1;
    }
    if (r->nCode == 12) return g_properties ? 1 : 0;
    if (r->nCode == 4 && g_answers4[GetKind()]) {
      r->addr.offset = 0x2002;
      return 1;
    }
    return 0;
  }
  static std::string hex(uint32_t k) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", k);
    return b;
  }
};

class RecordingDialogs : public DebDialogs {
 public:
  int Show(DebDialog which, DebDialogData& d) override {
    g_log.push_back("dialog " + std::to_string(int(which)) + " page " + std::to_string(d.page) + " text '" +
                    d.text + "'");
    return answer;
  }
  std::vector<uint32_t> EnvSheetPages() override { return {35707, 35715, 35720}; }
  int answer = 0;
};

class OpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cmn_ = dlopen((std::string(KZ_FAKE_MODULES) + "/fake_dbg_cmnmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(cmn_, nullptr) << dlerror();
    SetWndTemplateFactory([](uint32_t kind) -> CDebWndTemplate* { return new RecordingTemplate(kind); });
    InitDLL(cmn_, "KZ", 0x11);
    ReadyForInitInstance();
    ASSERT_NE(GetDebCore(), nullptr);
    g_updater = &GetDebCore()->winUpdater;
    g_updater->CreateWindowClasses();
    WinUpdaterHooksOf().activeKind = [] { return g_activeKind; };
  }
  static void TearDownTestSuite() {
    WinUpdaterHooksOf().activeKind = nullptr;
    ExitDLL();
    SetWndTemplateFactory(nullptr);
  }
  void SetUp() override {
    g_log.clear();
    g_answers4.clear();
    g_activeKind = -1;
    g_selection.clear();
    g_properties = false;
    for (uint32_t k : {kWndWatch1, kWndWatch2, kWndMemory, kWndCommand, kWndDisasm}) g_updater->WinMgrUnregisterWindow(k);
    DebDialogs::SetInstance(&dialogs_);
    dialogs_.answer = 0;
    SetCoreUi(&ui_);
    ui_.log.clear();
    clearLog();
    ErrorClear();
  }
  void TearDown() override {
    DebDialogs::SetInstance(nullptr);
    SetCoreUi(nullptr);
  }
  static std::string notices() { return reinterpret_cast<const char* (*)()>(dlsym(cmn_, "FakeCmnLog"))(); }
  static void clearLog() { reinterpret_cast<void (*)()>(dlsym(cmn_, "FakeCmnClear"))(); }
  bool logged(const std::string& line) const {
    for (const std::string& l : g_log)
      if (l == line) return true;
    return false;
  }
  CoreCommandOps& ops() { return TheCoreCommandOps(); }

  static void* cmn_;
  RecordingDialogs dialogs_;
  RecordingCoreUi ui_;
};
void* OpsTest::cmn_ = nullptr;

DebCmdRequest textRequest(const char* text, uint32_t flags = DebCmdRequest::kText) {
  DebCmdRequest r;
  r.flags = flags;
  r.text = text;
  return r;
}

TEST_F(OpsTest, RunControlWithoutSession) {
  // Run to the cursor in a window that names no address: nothing, 0.
  g_activeKind = int(kWndRegister);
  EXPECT_EQ(ops().DoRunToCursor(nullptr), 0);
  EXPECT_EQ(ops().DoRunToCursorWait(nullptr), 0);
  // Debug end without a session: notification 11 and 0.
  EXPECT_EQ(::DoDebugEnd(nullptr), 0);
  EXPECT_EQ(notices(), "11 ");
  // Quit: 255 with word 2 set, else 13.
  QueuedHostFrame frame;
  SetCoreFrame(&frame);
  DebCmdRequest close;
  close.flags = DebCmdRequest::kValue;
  close.value = -1;
  EXPECT_EQ(ops().DoQuitDebugger(&close), 0);
  EXPECT_EQ(ops().DoQuitDebugger(nullptr), 0);
  const auto seen = frame.seen();
  SetCoreFrame(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].wParam & 0xFF, 255u);
  EXPECT_EQ(seen[1].wParam & 0xFF, 13u);
}

TEST_F(OpsTest, Files) {
  struct Case {
    const char* name;
    const char* want;
  };
  for (const Case& c : {Case{"batch", "batch.PRC"}, Case{"batch.txt", "batch.txt"}, Case{"dir.x/batch", "dir.x/batch.PRC"}})
    EXPECT_EQ(WithDefaultExtension(c.name, ".PRC"), c.want);
  // A missing setup file: 515, and the session is not touched.
  const DebCmdRequest sup = textRequest("no-such-file");
  EXPECT_EQ(ops().DoLoadSetupFile(&sup), -1);
  EXPECT_EQ(ErrorGetFirstCode(), 515);
  EXPECT_TRUE(ui_.log.empty());
  ErrorClear();
  // Saving the alias file before any was named writes nothing.
  GetDebCore()->debSetting.recentAliasFile.clear();
  EXPECT_EQ(ops().DoSaveAliasFile(nullptr), 0);
  // The binary load's progress total.
  EXPECT_EQ(BinaryLoadTotal(100, 0, -1), 100u);
  EXPECT_EQ(BinaryLoadTotal(100, 10, 50), 50u);
  EXPECT_EQ(BinaryLoadTotal(100, 90, 50), 10u);
  EXPECT_EQ(BinaryLoadTotal(100, 200, 50), 1u);
  // Cancelled choosers: 0, the logging chooser -1.
  EXPECT_EQ(ops().DoLoadAliasFile(nullptr), 0);
  EXPECT_EQ(ops().DoLogOpen(nullptr), -1);
  // Logging reaches the command window as requests 10-15, 17, 18.
  g_log.clear();
  const DebCmdRequest log = textRequest("/tmp/x.log");
  ops().DoLogOpen(&log);
  ops().DoLogAllOutput(nullptr);
  ops().DoLogCommandsOnly(nullptr);
  ops().DoLogResultsOnly(nullptr);
  ops().DoLogEnable(nullptr);
  ops().DoLogDisable(nullptr);
  ops().DoLogEnd(nullptr);
  ops().DoLogSettings(nullptr);
  ops().DoCaptureOpen(&log);
  ops().DoCaptureClose(nullptr);
  const std::vector<std::string> want = {
      "execute 1007 10 '/tmp/x.log' 0", "execute 1007 11 3", "execute 1007 11 1", "execute 1007 11 2",
      "execute 1007 12 0", "execute 1007 13 0", "execute 1007 14 0", "execute 1007 15 0",
      "execute 1007 17 '/tmp/x.log' 0", "execute 1007 18 0"};
  EXPECT_EQ(g_log, want);
}

TEST_F(OpsTest, Breaks) {
  // The toggle in a source window without a break: execute 20 to it.
  g_activeKind = int(kWndSource);
  g_answers4[kWndSource] = true;
  EXPECT_EQ(ops().DoToggleBreakAtCursor(nullptr), 0);
  EXPECT_TRUE(logged("execute 2000 20 0")) << ::testing::PrintToString(g_log);
  // Delete-all with none: 0.
  EXPECT_EQ(ops().DeleteAllBreaks(nullptr), 0);
  EXPECT_EQ(ops().DeleteAllDataBreaks(nullptr), 0);
  // The sheet from a window without a cursor address: an empty text.
  g_answers4.clear();
  g_activeKind = int(kWndRegister);
  g_log.clear();
  EXPECT_EQ(ops().DoCodeBreakSheet(nullptr), 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "dialog " + std::to_string(int(DebDialog::BreakSheet)) + " page 1 text ''");
  g_answers4[kWndRegister] = true;
  g_log.clear();
  ops().DoBreakSheet(nullptr);
  EXPECT_EQ(g_log[0], "dialog " + std::to_string(int(DebDialog::BreakSheet)) + " page 0 text 'H'00002002'");
}

TEST_F(OpsTest, Windows) {
  // Fonts of the real-time memory and RAM checker windows: nothing.
  for (uint32_t k : {kWndRealtimeMemory, kWndRamChecker}) {
    g_activeKind = int(k);
    g_log.clear();
    EXPECT_EQ(ops().DoWindowFont(nullptr), 0);
    EXPECT_TRUE(g_log.empty()) << k;
  }
  g_activeKind = int(kWndMemory);
  EXPECT_EQ(ops().DoWindowFont(nullptr), 0);
  EXPECT_EQ(g_log.size(), 1u);
  // The communication log outside a session changes nothing.
  ops().commLogSwitch = 0;
  EXPECT_EQ(ops().DoCommLogSwitch(nullptr), 0);
  EXPECT_EQ(ops().commLogSwitch, 0);
  // A switch record without 0x02 leaves it; with it sets it; none inverts.
  CDebSetting& s = GetDebCore()->debSetting;
  s.srcMultiMode = 1;
  DebCmdRequest without;
  without.flags = DebCmdRequest::kText;
  ops().DoToggleMultiSource(&without);
  EXPECT_EQ(s.srcMultiMode, 1);
  ops().DoToggleMultiSource(nullptr);
  EXPECT_EQ(s.srcMultiMode, 0);
  DebCmdRequest set;
  set.flags = DebCmdRequest::kValue;
  set.value = 1;
  ops().DoToggleMultiSource(&set);
  EXPECT_EQ(s.srcMultiMode, 1);
  // A unit change opens the memory window first.
  g_log.clear();
  EXPECT_EQ(ops().DoMemoryUnitHalf(nullptr), 0);
  ASSERT_GE(g_log.size(), 2u);
  EXPECT_EQ(g_log[0], "open 1004");
  EXPECT_EQ(g_log[1], "update 1004 0");
  // top = base + ((top - base) / size) x size, signed.
  struct Align {
    int32_t top, base;
    int unit;
    int32_t want;
  };
  for (const Align& a : {Align{0x1007, 0x1000, 3, 0x1004}, Align{0x1007, 0x1000, 2, 0x1006},
                         Align{0x0FFD, 0x1000, 3, 0x1000}, Align{0x1003, 0x1001, 5, 0x1001},
                         Align{0x1003, 0x1000, 0, 0x1003}})
    EXPECT_EQ(AlignMemoryTop(a.top, a.base, a.unit), a.want) << a.top << " " << a.unit;
}

TEST_F(OpsTest, Watches) {
  for (int n = 0; n < 4; ++n) ops().SavedWatchList(n).clear();
  const DebCmdRequest a = textRequest("a");
  EXPECT_EQ(ops().DoWatchAddItem(&a), 0);
  ASSERT_EQ(ops().SavedWatchList(0).size(), 1u);
  EXPECT_EQ(ops().SavedWatchList(0)[0], "[a],00000000,1,-1 -1");
  DebCmdRequest b = textRequest("b", DebCmdRequest::kText | DebCmdRequest::kValue | DebCmdRequest::kSwitch);
  b.value = 2;
  b.switchWord = 10;
  ops().DoWatchAddItem(&b);
  EXPECT_EQ(ops().SavedWatchList(0)[1], "[b],23000000,1,-1 -1");
  // Window number 5 means window 1.
  struct Params {
    int16_t window, pad;
    int32_t sw, radix, a, b;
  } p{5, 0, 0, 16, 3, 7};
  DebCmdRequest c = textRequest("c", DebCmdRequest::kText | DebCmdRequest::kSecond);
  c.value = -1;
  c.second = reinterpret_cast<intptr_t>(&p);
  ops().DoWatchAddItem(&c);
  ASSERT_EQ(ops().SavedWatchList(0).size(), 3u);
  EXPECT_EQ(ops().SavedWatchList(0)[2], "[c],00400000,-1,3 7");
  // Deleting by expression removes the first exact match only.
  ops().SavedWatchList(0).push_back("[a],00000000,1,-1 -1");
  DebCmdRequest del = textRequest("A");
  ops().DoWatchDeleteItem(&del);
  EXPECT_EQ(ops().SavedWatchList(0).size(), 4u);
  del.text = "a";
  ops().DoWatchDeleteItem(&del);
  ASSERT_EQ(ops().SavedWatchList(0).size(), 3u);
  EXPECT_EQ(ops().SavedWatchList(0)[0], "[b],23000000,1,-1 -1");
  EXPECT_EQ(ops().SavedWatchList(0)[2], "[a],00000000,1,-1 -1");
  // A cancelled dialog adds nothing, even with the expression given.
  g_log.clear();
  const DebCmdRequest add = textRequest("x");
  EXPECT_EQ(ops().DoAddWatch(&add), 0);
  ASSERT_EQ(g_log.size(), 1u);  // the dialog only
  // An open watch window gets the item as request 21.
  ops().DoWatchWindow(nullptr);
  g_log.clear();
  ops().DoWatchAddItem(&a);
  EXPECT_EQ(ops().SavedWatchList(0).size(), 3u);
  EXPECT_TRUE(logged("execute 1006 21 'a' 0")) << ::testing::PrintToString(g_log);
}

TEST_F(OpsTest, ReopenedKindRunsItsOpeningCommand) {
  // Watch window 2's command opens it with its saved list as the open
  // parameter (the new window restores it).
  WndLayoutHooks& hooks = WndLayoutHooksOf();
  auto saved = hooks.runShowCommand;
  hooks.runShowCommand = &DebRunShowCommand;
  auto enabled = DebSettingHooksOf().commandEnabled;
  DebSettingHooksOf().commandEnabled = [](uint32_t) { return 1; };  // as in a session
  EXPECT_EQ(GetDebCore()->debSetting.ReopenWindow(kWndWatch2, nullptr), 1);
  DebSettingHooksOf().commandEnabled = enabled;
  EXPECT_EQ(g_log, (std::vector<std::string>{"open 1011"}));
  g_updater->WinMgrUnregisterWindow(kWndWatch2);
  // An id without an operation reports the failure; an analysis window's
  // command opens the kind's template.
  EXPECT_EQ(DebRunShowCommand(35204, kWndWatch2), -1);
  g_log.clear();
  EXPECT_EQ(DebRunShowCommand(35440, 0x1009), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"open 1009"}));
  g_updater->WinMgrUnregisterWindow(0x1009);
  hooks.runShowCommand = saved;
}

std::map<uint32_t, int> g_depth;
TEST_F(OpsTest, FrontWatchWindowByFrameOrder) {
  SetFrameDepthAccess([](uint32_t kind) {
    auto it = g_depth.find(kind);
    return it == g_depth.end() ? -1 : it->second;
  });
  EXPECT_EQ(ops().GetFrontWatchWindow(), 0);  // none open
  for (uint32_t k : {kWndWatch2, kWndWatch4}) g_updater->Template(k)->Open(nullptr);
  const struct {
    int depth2, depth4, front;
  } cases[] = {{0, 1, 1}, {3, 1, 3}, {2, 2, 1}, {-1, 5, 3}};
  for (const auto& c : cases) {
    g_depth = {{kWndWatch2, c.depth2}, {kWndWatch4, c.depth4}, {kWndWatch1, 0}};  // watch 1 is not open
    EXPECT_EQ(ops().GetFrontWatchWindow(), c.front) << c.depth2 << " " << c.depth4;
  }
  // The window opened by the watch commands without a number is the front one.
  g_depth = {{kWndWatch2, 4}, {kWndWatch4, 0}};
  g_log.clear();
  ops().DoWatchDeleteSelected(nullptr);
  EXPECT_TRUE(logged("execute 1013 2 0")) << ::testing::PrintToString(g_log);
  SetFrameDepthAccess(nullptr);
  for (uint32_t k : {kWndWatch2, kWndWatch4}) g_updater->WinMgrUnregisterWindow(k);
}

std::string g_clip;
TEST_F(OpsTest, CopyPastePropertyThroughTheActiveWindow) {
  SetClipboardAccess(
      [](const std::string& t) {
        g_clip = t;
        return true;
      },
      [] { return std::string("pasted"); });
  g_clip = "old";
  g_activeKind = int(kWndMemory);
  // No selection answered: nothing copied.
  EXPECT_EQ(ops().DoEditCopy(nullptr), -1);
  EXPECT_EQ(g_clip, "old");
  g_selection = "00001000 12 34";
  EXPECT_EQ(ops().DoEditCopy(nullptr), 0);
  EXPECT_EQ(g_clip, "00001000 12 34");
  EXPECT_EQ(EditCopy(1), 1);
  EXPECT_EQ(EditCopy(0), 1);
  // Paste hands the text over as execute 16 and succeeds either way.
  g_log.clear();
  EXPECT_EQ(ops().DoEditPaste(nullptr), 0);
  EXPECT_TRUE(logged("execute 1004 16 'pasted' 0")) << ::testing::PrintToString(g_log);
  // Properties: query 12, -1 when the window shows none.
  g_log.clear();
  EXPECT_EQ(ops().DoEditProperty(nullptr), -1);
  EXPECT_TRUE(logged("query 1004 12"));
  g_properties = true;
  EXPECT_EQ(ops().DoEditProperty(nullptr), 0);
  EXPECT_EQ(EditProperty(1), 1);
  g_activeKind = -1;
  EXPECT_EQ(EditProperty(1), 0);
  EXPECT_EQ(EditProperty(0), 1);
  EXPECT_EQ(ops().DoEditPaste(nullptr), 0);  // no active window
  SetClipboardAccess(nullptr, nullptr);
  g_activeKind = int(kWndMemory);
  EXPECT_EQ(ops().DoEditCopy(nullptr), -1);  // no clipboard
}

TEST_F(OpsTest, FindExportsSetTheSearchState) {
  CDebCore* core = GetDebCore();
  SetFindDirect(0);
  SetFindCase(1);
  EXPECT_EQ(core->findDirection, 0);
  EXPECT_EQ(core->findCase, 1);
  EXPECT_EQ(FindStringCmd("needle"), 0);
  EXPECT_EQ(core->findText, "needle");
  EXPECT_EQ(FindStringCmd(nullptr), 0);
  EXPECT_EQ(core->findText, "");
  SetFindDirect(1);
  SetFindCase(0);
  // Not the module's dialog: not handled.
  EXPECT_EQ(FindReplaceCmd(8, 1234), 0);
  SetFindReplaceHandler([](intptr_t a, intptr_t b) { return int(a + b); });
  EXPECT_EQ(FindReplaceCmd(8, 2), 10);
  SetFindReplaceHandler(nullptr);
  // The find string command opens the manager's find dialog with the text.
  core->findText = "x";
  g_log.clear();
  EXPECT_EQ(EditFindString(1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"dialog " + std::to_string(int(DebDialog::FindText)) + " page 0 text 'x'"}));
  core->findText.clear();
}

TEST_F(OpsTest, BookmarkAndJumpDialogs) {
  struct Seen : DebDialogs {
    int Show(DebDialog which, DebDialogData& d) override {
      shown.push_back({which, d});
      return 1;
    }
    std::vector<std::pair<DebDialog, DebDialogData>> shown;
  } seen;
  DebDialogs::SetInstance(&seen);
  DebCmdRequest r;
  r.flags = 0x14 | DebCmdRequest::kText;
  r.text = "mark";
  r.second = reinterpret_cast<intptr_t>("var");
  r.address.offset = 0x100;
  r.rangeEnd = 0x103;
  EXPECT_EQ(ops().DoDlgBookMarkSet(&r), 0);
  EXPECT_EQ(ops().DoDlgBookMarkSet(nullptr), 0);
  EXPECT_EQ(ops().DoDlgJumpSource(nullptr), 0);
  EXPECT_EQ(ops().DoDlgDisplayPosition(nullptr), 0);
  EXPECT_EQ(ops().DoDlgJumpTrace(nullptr), 0);
  ASSERT_EQ(seen.shown.size(), 5u);
  const DebDialogData& b = seen.shown[0].second;
  EXPECT_EQ(seen.shown[0].first, DebDialog::BookmarkAdd);
  EXPECT_EQ(b.text, "mark");
  EXPECT_EQ(b.text2, "var");
  EXPECT_EQ(b.address.offset, 0x100u);
  EXPECT_EQ(b.end, 0x103u);
  EXPECT_EQ(b.page, 0x15);
  EXPECT_EQ(seen.shown[1].second.text, "");
  EXPECT_EQ(seen.shown[1].second.end, 0u);
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(seen.shown[2 + mode].first, DebDialog::Jump);
    EXPECT_EQ(seen.shown[2 + mode].second.value, mode);
  }
  // By name, as the windows and the probe run them; Cancel still answers 0.
  DebDialogs::SetInstance(&dialogs_);
  int result = -2;
  EXPECT_TRUE(DebOperationByName("DoDlgJumpTrace", nullptr, &result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(DebOperationByName("DoDlgBookMarkSet", nullptr, &result));
  EXPECT_EQ(result, 0);
}

struct FakeSources : SourceViewAccess {
  int LastActive() override { return 1; }
  int Count() override { return 3; }
  std::string FileName(int doc) override { return "src" + std::to_string(doc) + ".c"; }
  uint32_t CaretLine(int) override { return 41; }
  bool Find(int, const std::string&, uint32_t, bool) override { return false; }
  bool HasBookmarks(int) override { return true; }
  void ToggleBookmark(int doc) override { toggled.push_back(doc); }
  bool MoveToBookmark(int doc, bool, bool) override {
    visited.push_back(doc);
    return false;
  }
  std::vector<int> visited, toggled;
};

TEST_F(OpsTest, Edit) {
  GetDebCore()->findText.clear();
  EXPECT_EQ(ops().DoEditFindNext(nullptr), -1);
  EXPECT_EQ(ops().DoEditFindPrevious(nullptr), -1);
  FakeSources sources;
  SetSourceViewAccess(&sources);
  g_activeKind = int(kWndSource);
  // Do it 0: tested, nothing changed.
  DebCmdRequest test;
  test.flags = DebCmdRequest::kSwitch;
  test.switchWord = 0;
  EXPECT_EQ(ops().DoEditBookMarkSet(&test), 0);
  EXPECT_TRUE(sources.toggled.empty());
  EXPECT_EQ(ops().DoEditBookMarkSet(nullptr), 0);
  EXPECT_EQ(sources.toggled.size(), 1u);
  // The walk across the documents wraps once: 1, then 2, 0, 1.
  {
    CDebSetting& settings = GetDebCore()->debSetting;
    settings.AddSrcMark(settings.GetOrAddSrcMarkList("src0.c"), "src0.c", "", 3, "", 1);
  }
  EXPECT_EQ(ops().DoEditBookMarkNext(nullptr), 0);
  EXPECT_EQ(sources.visited, (std::vector<int>{1, 2, 0, 1}));
  // The bookmark sheet without a cursor address: "%s$%lu".
  g_log.clear();
  EXPECT_EQ(ops().DoEditBookMark(nullptr), 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("text 'src1.c$42'"), std::string::npos) << g_log[0];
  // Replace: "not supported", nothing replaced.
  ui_.log.clear();
  EXPECT_EQ(ops().DoReplaceAll(nullptr), -1);
  EXPECT_EQ(ui_.log.size(), 1u);
  SetSourceViewAccess(nullptr);
  GetDebCore()->debSetting.ClearSrcMarks();
}

TEST_F(OpsTest, Settings) {
  // A page the sheet lacks opens its first page.
  EXPECT_EQ(EnvSheetSelectPage(35720, {35707, 35715, 35720}), 2);
  EXPECT_EQ(EnvSheetSelectPage(35745, {35707, 35715, 35720}), 0);
  DebCommandRun(*DebCommandFind(35720), nullptr);
  DebCommandRun(*DebCommandFind(35745), nullptr);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_NE(g_log[0].find("page 2"), std::string::npos);
  EXPECT_NE(g_log[1].find("page 0"), std::string::npos);
  // 35725 does nothing; 35728 says the command is not supported.
  g_log.clear();
  EXPECT_EQ(DebCommandRun(*DebCommandFind(35725), nullptr), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(ui_.log.empty());
  EXPECT_EQ(DebCommandRun(*DebCommandFind(35728), nullptr), 0);
  ASSERT_EQ(ui_.log.size(), 1u);
  EXPECT_NE(ui_.log[0].find(CoreString(8313)), std::string::npos) << ui_.log[0];
}

}  // namespace

namespace {

// The operations in a session on simlink in the process (the fake cmnmod
// and prjmod name the setup file and the program).
class OpsSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    dir_ = fs::current_path() / "ops-session";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "loop.asm") << "\t.PROGRAM loop\n\t.SECTION P,CODE,ALIGN=2\nmain:\tNOP\ndone:\tBRA done\n"
                                        "\t.END main\n";
    kztest::RunOptions o;
    o.env = {"TMP=" + dir_.string(), "KVLANG=", "OPT604", "LIB604"};
    o.cwd = dir_;
    ASSERT_EQ(kztest::run({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", "loop.asm"}, o).status, 0);
    ASSERT_EQ(kztest::run({kztest::tool_path("objlink"), "-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                           "-o", "loop.abs", "-sc", "P=0x2000", "loop.obj"},
                          o)
                  .status,
              0);
    std::ofstream(dir_ / "session.sup") << "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
    const std::string modules = KZ_FAKE_MODULES;
    setenv("KZ_FAKE_PRJMOD", (modules + "/fake_dbg_prjmod.so").c_str(), 1);
    setenv("KZ_FAKE_SUP", (dir_ / "session.sup").c_str(), 1);
    setenv("KZ_FAKE_TARGET", (dir_ / "loop.abs").c_str(), 1);
    cmn_ = dlopen((modules + "/fake_dbg_cmnmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(cmn_, nullptr) << dlerror();
    SetWndTemplateFactory([](uint32_t kind) -> CDebWndTemplate* { return new RecordingTemplate(kind); });
    InitDLL(cmn_, "KZ", 0x11);
    GetDebCore()->SetModuleFolder(kztest::env_or_empty("KVTOOL") + "/bin/");
    ReadyForInitInstance();
    g_updater = &GetDebCore()->winUpdater;
    WinUpdaterHooksOf().activeKind = [] { return g_activeKind; };
  }
  static void TearDownTestSuite() {
    WinUpdaterHooksOf().activeKind = nullptr;
    ExitDLL();
    SetWndTemplateFactory(nullptr);
  }
  void SetUp() override {
    g_log.clear();
    g_answers4.clear();
    g_activeKind = -1;
    SetCoreUi(&ui_);
    ErrorClear();
  }
  void TearDown() override { SetCoreUi(nullptr); }
  static std::string notices() { return reinterpret_cast<const char* (*)()>(dlsym(cmn_, "FakeCmnLog"))(); }
  static void clearLog() { reinterpret_cast<void (*)()>(dlsym(cmn_, "FakeCmnClear"))(); }
  CoreCommandOps& ops() { return TheCoreCommandOps(); }

  static std::filesystem::path dir_;
  static void* cmn_;
  RecordingCoreUi ui_;
};
std::filesystem::path OpsSessionTest::dir_;
void* OpsSessionTest::cmn_ = nullptr;

TEST_F(OpsSessionTest, LoadBreaksPcAndReset) {
  ASSERT_EQ(::DoDebugStart(nullptr), 0) << ErrorGetFirstCode();
  ASSERT_TRUE(GetDebCore()->IsDebugStarted());
  g_updater->CreateWindowClasses();
  // A load module name of 261 characters: error 6 before any notification.
  clearLog();
  const std::string longName(261, 'x');
  DebCmdRequest load = textRequest(longName.c_str(), DebCmdRequest::kText | DebCmdRequest::kValue);
  load.value = 2;
  EXPECT_EQ(ops().DoLoadModuleFile(&load), -1);
  EXPECT_EQ(ErrorGetFirstCode(), 6);
  EXPECT_EQ(notices(), "");
  ErrorClear();
  // A load that fails tells the symbol window to let the program go (6).
  CDebWndTemplate* symbols = g_updater->Template(kWndSymbol);
  g_updater->WinMgrRegisterWindow(symbols);
  g_log.clear();
  const std::string missing = (dir_ / "missing.abs").string();
  load.text = missing.c_str();
  EXPECT_EQ(ops().DoLoadModuleFile(&load), -1);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "update 1001 6"), g_log.end()) << ::testing::PrintToString(g_log);
  g_updater->WinMgrUnregisterWindow(kWndSymbol);
  ErrorClear();
  clearLog();
  // A load: 16, then 9.
  const std::string program = (dir_ / "loop.abs").string();
  load.text = program.c_str();
  EXPECT_EQ(ops().DoLoadModuleFile(&load), 0) << ErrorGetFirstCode();
  EXPECT_EQ(notices(), "16 9 ");
  {
    // An unnamed bookmark range at a code label takes no name, and the
    // failed look-up leaves no error behind.
    struct Seen : DebDialogs {
      int Show(DebDialog, DebDialogData& d) override {
        names.push_back(d.text);
        return 0;
      }
      std::vector<std::string> names;
    } seen;
    DebDialogs& before = DebDialogs::Instance();
    DebDialogs::SetInstance(&seen);
    DebCmdRequest mark;
    mark.flags = DebCmdRequest::kRange;
    mark.address = TargetAddress{0x2002, 0, 0};
    mark.rangeEnd = 0x2003;
    EXPECT_EQ(ops().DoDlgBookMarkSet(&mark), 0);
    EXPECT_EQ(seen.names, (std::vector<std::string>{""}));
    EXPECT_EQ(ErrorGetFirstCode(), 0);
    DebDialogs::SetInstance(&before);
  }
  // The toggle deletes a break that is there but disabled.
  const TargetAddress done{0x2002, 0, 0};
  clearLog();
  ASSERT_EQ(ubSetBreakAt(&done), 0);
  ASSERT_EQ(ubDisableBreakAt(&done), 0);
  // Notification 0 in the layout of a break record: the address at byte
  // 272, the break's number at 296, class 1 (set, then disabled).
  EXPECT_EQ(notices(), "0:8194/1/1 0:8194/1/1 ");
  g_activeKind = int(kWndDisasm);
  g_answers4[kWndDisasm] = true;
  uint32_t hardware = 0;
  EXPECT_EQ(ops().DoToggleBreakAtCursor(nullptr), 0);
  EXPECT_EQ(ubGetBreakState(&done, &hardware), 0);
  // ... and sets one where there is none (not a source window).
  EXPECT_EQ(ops().DoToggleBreakAtCursor(nullptr), 0);
  EXPECT_EQ(ubGetBreakState(&done, &hardware), 1);
  // Enable/disable at the cursor.
  EXPECT_EQ(ops().DoEnableBreakAtCursor(nullptr), 0);
  EXPECT_EQ(ubGetBreakState(&done, &hardware), -1);
  // Delete all: none left.
  EXPECT_EQ(ops().DeleteAllBreaks(nullptr), 0);
  EXPECT_EQ(ubGetBreakCount() & 0xFFFF, 0);
  // The current PC with the disassembly window active reaches only it;
  // with no window open -1.
  g_log.clear();
  EXPECT_EQ(ops().DoGotoCurrentPc(nullptr), -1);
  CDebWndTemplate* disasm = g_updater->Template(kWndDisasm);
  g_updater->WinMgrRegisterWindow(disasm);
  g_log.clear();
  EXPECT_EQ(ops().DoGotoCurrentPc(nullptr), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update 1002 3"}));
  // Reset while the target runs: no PC read and no refresh, but 8.
  ASSERT_EQ(::DoRunGo(nullptr), 0);
  ASSERT_TRUE(GetDebCore()->IsExecuting());
  clearLog();
  g_log.clear();
  EXPECT_EQ(::DoResetMcu(nullptr), 0) << ErrorGetFirstCode();
  EXPECT_EQ(notices(), "8 ");
  // (Only the run-start notice's requests 7 may arrive meanwhile.)
  for (const std::string& line : g_log) EXPECT_EQ(line.substr(line.size() - 2), " 7") << line;
  ::DoRunStop(nullptr);
  EXPECT_TRUE(dbgmod::WaitRunEnd(60000));  // a guard: the run's end comes from its worker
  g_updater->WinMgrUnregisterWindow(kWndDisasm);
  // Loading the target file when the project names none: 0, no batch, no load.
  const std::string target = std::getenv("KZ_FAKE_TARGET");
  unsetenv("KZ_FAKE_TARGET");
  clearLog();
  EXPECT_EQ(::DoLoadTargetFile(nullptr), 0);
  EXPECT_EQ(notices(), "");
  setenv("KZ_FAKE_TARGET", target.c_str(), 1);
  // The setup wizard cancelled at its question: -1, the session kept.
  ui_.boxAnswers.push_back(kAnswerCancel);
  EXPECT_EQ(ops().DoSetupWizard(nullptr), -1);
  EXPECT_TRUE(GetDebCore()->IsDebugStarted());
  // Reset while stopped: notification 8.
  clearLog();
  EXPECT_EQ(::DoResetMcu(nullptr), 0);
  EXPECT_EQ(notices(), "8 ");
  // INITIALIZE initialises the debug environment as the menu command does:
  // the other modules hear notification 12; the command state is reset.
  clearLog();
  EXPECT_EQ(DebDispatcher().ExecuteCommandLine("SET RADIX /DECIMAL"), 0);
  EXPECT_EQ(DebDispatcher().ExecuteCommandLine("INITIALIZE"), 0);
  EXPECT_EQ(notices(), "12 ");
  EXPECT_EQ(numGetDefaultRadix(), 16);
  EXPECT_EQ(::DoDebugEnd(nullptr), 0);
}

}  // namespace
