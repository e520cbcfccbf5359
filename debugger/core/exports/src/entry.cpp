// The debugger module's add-in entry points: life cycle, status bar,
// customize tables and default keys, menus, edit requests, start files and
// window fonts.
#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <cstring>
#include <memory>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/exports.h"
#include "kzsys/module.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/tables.h"
#include "core_ops.h"
#include "module_state.h"

namespace dbgmod {
namespace {

std::unique_ptr<CDebCore> g_core;
std::unique_ptr<HeadlessCoreUi> g_ui;
std::unique_ptr<DebCoreUi> g_wrappedUi;  // the windows' interface around g_ui
std::unique_ptr<QueuedHostFrame> g_frame;  // the main window without an IDE
std::unique_ptr<HostFrame> g_wrappedFrame;  // the IDE's, when the wrapper gives one
ModuleState g_state;
MenuInserter g_inserter = nullptr;

// The raw module of a dlopen handle, for the wrappers' look-ups.
kzsys::SymbolResolver resolverOf(void* handle) {
  return [handle](const char* name) -> void* { return handle ? dlsym(handle, name) : nullptr; };
}

// A module handle as the host hands it (kzsys::raw_module).
void* rawModule(void* handle) { return kzsys::raw_module(handle); }

std::string selfFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InitDLL), &info) == 0 || !info.dli_fname) return std::string();
  std::string path = info.dli_fname;
  return path.substr(0, path.rfind('/') + 1);
}

bool inStopPath = false;

// What the dispatcher and the error boxes ask of the module: the windows
// follow every command line typed or sent (the stop of a run brings them
// up to date itself; a command file's lines are followed once, at the end
// of the line that ran it, not line by line); an error during a run asks
// whether to stop it; a lost target ends the session through the IDE's
// main window (notice 13).
void updateWindows() {
  const ErrorSinkHooks& e = ErrorSinkHooksOf();
  if (e.batchActive && e.batchActive()) return;
  if (g_core && !g_core->IsExecuting()) g_core->winUpdater.WinMgrUpdateAll(0);
}
int stopOffered() { return g_core && g_core->IsExecuting() && IsCommandEnabled(35570) ? 1 : 0; }
void stopExecution() { DoRunStop(nullptr); }
void postEndSession() { PostMainFrameNotify(13, 0, 1); }

void installModuleHooks() {
  if (!DispatcherHooksOf().updateWindows) DispatcherHooksOf().updateWindows = &updateWindows;
  ErrorSinkHooks& e = ErrorSinkHooksOf();
  if (!e.stopOffered) e.stopOffered = &stopOffered;
  if (!e.stopExecution) e.stopExecution = &stopExecution;
  if (!e.postEndSession) e.postEndSession = &postEndSession;
}

void removeModuleHooks() {
  if (DispatcherHooksOf().updateWindows == &updateWindows) DispatcherHooksOf().updateWindows = nullptr;
  ErrorSinkHooks& e = ErrorSinkHooksOf();
  if (e.stopOffered == &stopOffered) e.stopOffered = nullptr;
  if (e.stopExecution == &stopExecution) e.stopExecution = nullptr;
  if (e.postEndSession == &postEndSession) e.postEndSession = nullptr;
}

}  // namespace

ModuleState& State() { return g_state; }
void* RawModule(void* handle) { return rawModule(handle); }
void SetMenuInserter(MenuInserter inserter) { g_inserter = inserter; }
void (*g_readyHook)() = nullptr;
void SetReadyHook(void (*hook)()) { g_readyHook = hook; }
namespace {
void (*g_stoppedHook)() = nullptr;
}  // namespace
void SetStoppedHook(void (*hook)()) { g_stoppedHook = hook; }
namespace {
CoreUiWrapper g_uiWrapper = nullptr;
CoreFrameWrapper g_frameWrapper = nullptr;
}  // namespace
void SetCoreUiWrapper(CoreUiWrapper wrapper) { g_uiWrapper = wrapper; }
void SetCoreFrameWrapper(CoreFrameWrapper wrapper) { g_frameWrapper = wrapper; }
int InsertMenuResource(int resource, int pos, int insert) { return g_inserter ? g_inserter(resource, pos, insert) : 0; }
CDebCore* Core() { return g_core.get(); }
bool started() { return Core() && Core()->IsDebugStarted(); }
bool executing() { return Core() && Core()->IsExecuting(); }
int firstError() { return dbgGetErrorCount() > 0 ? dbgGetErrorCode(0) : 0; }

ExportGuard::ExportGuard() {
  if (!g_frame || inStopPath) return;
  // The common case, nothing queued, costs one lock and no wait.
  if (g_frame->pending().empty()) return;
  HostMessage m;
  while (g_frame->wait(&m, 0)) {
    if (m.message == kMsgRunEnded && g_core) ProgramStopped(int(m.lParam));
  }
}

int ProgramStopped(int stopKind) {
  if (!g_core) return 0;
  inStopPath = true;
  g_core->ProgramStopped(stopKind);
  FinishToolCall();
  // The other modules hear of the stop with the break record.
  if (g_core->IsConnected()) {
    YiDebBreakInfo record;
    YiDebGetBreakInformation(&record);
    NotifyDebuggerInfo(kDebInfoStopped, reinterpret_cast<YiWord>(&record));
  }
  if (g_stoppedHook) g_stoppedHook();
  inStopPath = false;
  return 0;
}

void CopyText(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Waits for the end of a run without an IDE: the queued 0x501 is answered
// with the stop path. False after the time-out.
bool WaitRunEnd(uint32_t ms) {
  if (!g_frame || !g_core) return false;
  HostMessage m;
  for (;;) {
    if (!g_frame->wait(&m, ms)) return false;
    if (m.message == kMsgRunEnded) {
      ProgramStopped(int(m.lParam));
      return true;
    }
  }
}

}  // namespace dbgmod

using namespace dbgmod;

namespace {

int customizeRow(const DbgCustomizeRow* table, int32_t size, int32_t n, int32_t* id, char* name, char* prompt,
                 int32_t* state) {
  ExportGuard guard;
  if (n < 0 || n >= size) return 0;
  const DbgCustomizeRow& r = table[n];
  if (id) *id = r.id;
  CopyText(r.name, name);
  // The prompt: the first line of the command string (the command table).
  std::string text = ModuleText(uint32_t(r.id));
  CopyText(text.substr(0, text.find('\n')), prompt);
  if (state) *state = r.state;
  return 1;
}

// The menu exports of a process without an IDE insert nothing.
int insertMenu(int32_t resource, int32_t pos, int32_t insert) {
  return dbgmod::InsertMenuResource(resource, pos, insert);
}

}  // namespace

extern "C" {

void InitDLL(void* cmnmod, const char* product, uint16_t language) {
  ModuleState& s = State();
  s.cmnmod = rawModule(cmnmod);
  s.product = product ? product : "";
  s.secondResource = (language & 0x8000) ? 1 : 0;
  s.language = language & 0x7FFF;
  s.english = (language & 0xFFFF & ~0x8000u) != 0x11 ? 1 : 0;
  s.folder = selfFolder();
  s.toolRoot = s.folder.size() > 4 ? s.folder.substr(0, s.folder.size() - 4) : s.folder;  // bin/ -> root
  s.enuValueName.clear();
  s.enuFile.clear();
  if (s.english) {
    // "EnuResFile" of "AddinDLL\\Debugger" names another English table by
    // bare name in lib/strings; empty: the bundled one.
    s.enuValueName = s.secondResource ? "EnuResFile2" : "EnuResFile";
    s.enuFile = ReadEnglishTableName(s.enuValueName);
  }
  SetCoreLanguage(s.language);
  LoadCoreStrings(s.toolRoot + "lib/strings");
  LoadModuleTexts(s.toolRoot + "lib/strings/", s.english, s.enuFile);
  if (!CoreFrame()) {
    g_frame = std::make_unique<QueuedHostFrame>();
    SetCoreFrame(g_frame.get());
    if (g_frameWrapper)
      if (HostFrame* wrapped = g_frameWrapper(g_frame.get())) g_wrappedFrame.reset(wrapped), SetCoreFrame(wrapped);
  }
  // Without an IDE: error lines on standard error, questions answered No
  // or Cancel. An IDE installs its own interface after InitDLL.
  g_ui = std::make_unique<HeadlessCoreUi>(stderr, nullptr);
  g_ui->okCancelAnswer = kAnswerCancel;
  SetCoreUi(g_ui.get());
  if (g_uiWrapper)
    if (DebCoreUi* wrapped = g_uiWrapper(g_ui.get())) g_wrappedUi.reset(wrapped), SetCoreUi(wrapped);
  g_core = std::make_unique<CDebCore>();
  installModuleHooks();
  // The settings ask the command table whether a command is enabled.
  if (!DebSettingHooksOf().commandEnabled)
    DebSettingHooksOf().commandEnabled = [](uint32_t id) { return IsCommandEnabled(id); };
  g_core->SetModuleFolder(s.folder);
  g_core->sourceBaseFromProject = true;
  g_core->SetCommonModule(cmnmod);
  g_core->englishResources = int16_t(s.english);
  g_core->productCode = s.product;
}

int32_t InitInstance(void) {
  ExportGuard guard;
  return 1;
}

void ReadyForInitInstance(void) {
  ExportGuard guard;
  void* cmn = State().cmnmod;
  void* man = nullptr;
  if (cmn) {
    using GetInstance = void* (*)(int32_t);
    if (auto get = reinterpret_cast<GetInstance>(dlsym(cmn, "YciCmnGetDLLInstance"))) man = rawModule(get(1));
  }
  CreateModuleWrapsFrom(resolverOf(cmn), resolverOf(man));
  if (ManWrap().YciManDLLCheckCPUInfoVersion(11) == 0) {
    ErrorPush(10500);
    ErrorsShow();
  }
  if (g_core) g_core->debSetting.LoadProfile();
  if (dbgmod::g_readyHook) dbgmod::g_readyHook();
}

int32_t ExitInstance(void) { return 1; }

void ExitDLL(void) {
  if (g_core) {
    if (g_core->IsDebugStarted()) g_core->EndDebugSession();
    g_core->debSetting.SaveProfile();
    g_core.reset();
  }
  removeModuleHooks();
  DestroyPqdiWrap();
  DestroyModuleWraps();
  if ((g_frame && CoreFrame() == g_frame.get()) || (g_wrappedFrame && CoreFrame() == g_wrappedFrame.get()))
    SetCoreFrame(nullptr);
  g_wrappedFrame.reset();
  g_frame.reset();
  if ((g_ui && &CoreUi() == g_ui.get()) || (g_wrappedUi && &CoreUi() == g_wrappedUi.get())) SetCoreUi(nullptr);
  g_wrappedUi.reset();
  g_ui.reset();
}

int32_t CanCloseModule(void) { return 1; }

void OnClose(void) {
  ExportGuard guard;
  DebDispatcher().RequestCommandAbort();
  if (g_core && g_core->IsDebugStarted()) DoDebugEnd(nullptr);
}

int32_t DeviceChange(int32_t, YiWord) { return 0; }

void SetStatusbar(void*, int32_t, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  ExportGuard guard;
  if (!g_core) return;
  DebStatusPanes& p = g_core->Panes();
  p.index[0] = a;
  p.index[1] = b;
  p.index[2] = c;
  p.index[3] = d;
  p.index[5] = e;
}
void SetStatusbarPON(void*, int32_t index) {
  ExportGuard guard;
  if (g_core) g_core->Panes().index[4] = index;
}
void RefreshStatusbar(void) {
  ExportGuard guard;
  if (g_core) g_core->UpdateStatusPanes();
}

void SetCustomizeMenu(void) {}

static void setPosition(int slot, int32_t pos) {
  if (g_core) g_core->customizePositions[slot] = pos;
}

int32_t SetCustomizeFuncFile(int32_t pos, int32_t, int32_t* count) {
  ExportGuard guard;
  setPosition(0, pos);
  if (count) *count = kDbgFileRows;
  return 0;
}
int32_t SetCustomizeFuncEdit(int32_t pos, int32_t, int32_t* count) {
  ExportGuard guard;
  setPosition(1, pos);
  if (count) *count = 0;
  return 0;
}
int32_t SetCustomizeFuncView(int32_t pos, int32_t insert, int32_t* count) {
  ExportGuard guard;
  setPosition(2, pos);
  if (count) *count = kDbgViewRows;
  return insertMenu(2012, pos, insert);
}
int32_t SetCustomizeFuncViewBar(int32_t popup, int32_t sub, int32_t insert) {
  ExportGuard guard;
  return insertMenu(2013, (popup & 0xFFFF) | (sub & 0xFFFF) << 16, insert);
}
int32_t SetCustomizeFuncSetup(int32_t pos, int32_t insert, int32_t* count) {
  ExportGuard guard;
  setPosition(4, pos);
  if (count) *count = kDbgSetupRows;
  return insertMenu(2015, pos, insert);
}
int32_t SetCustomizeFuncWindow(int32_t pos, int32_t, int32_t* count) {
  ExportGuard guard;
  setPosition(5, pos);
  if (count) *count = 0;
  return 0;
}
int32_t SetCustomizeFuncHelp(int32_t pos, int32_t, int32_t* count) {
  ExportGuard guard;
  setPosition(6, pos);
  if (count) *count = 0;
  return 0;
}
int32_t SetCustomizeFuncAddin(int32_t pos, int32_t* count, char* name) {
  ExportGuard guard;
  setPosition(3, pos);
  if (count) *count = kDbgAddinRows;
  insertMenu(2014, pos, 0);
  CopyText(ModuleText(8003), name);
  return 1;
}

int32_t GetCustomizeFuncFileItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state) {
  return customizeRow(kDbgFileTable, kDbgFileRows, n, id, name, prompt, state);
}
int32_t GetCustomizeFuncViewItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state) {
  return customizeRow(kDbgViewTable, kDbgViewRows, n, id, name, prompt, state);
}
int32_t GetCustomizeFuncSetupItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state) {
  return customizeRow(kDbgSetupTable, kDbgSetupRows, n, id, name, prompt, state);
}
int32_t GetCustomizeFuncAddinItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state) {
  return customizeRow(kDbgAddinTable, kDbgAddinRows, n, id, name, prompt, state);
}
int32_t GetCustomizeFuncEditItem(int32_t, int32_t*, char*, char*, int32_t*) { return 0; }
int32_t GetCustomizeFuncWindowItem(int32_t, int32_t*, char*, char*, int32_t*) { return 0; }
int32_t GetCustomizeFuncHelpItem(int32_t, int32_t*, char*, char*, int32_t*) { return 0; }

int32_t GetCustomizeDefaultKey(int32_t, uint16_t* key, int32_t* shift, int32_t* ctrl, int32_t* alt,
                               int32_t* command) {
  ExportGuard guard;
  for (int i = 0; i < kDbgDefaultKeys; ++i) {
    const DbgDefaultKey& k = kDbgDefaultKeyTable[i];
    if (key) key[i] = uint16_t(k.key);  // the host's key codes are 16-bit
    if (shift) shift[i] = k.shift;
    if (ctrl) ctrl[i] = k.ctrl;
    if (alt) alt[i] = k.alt;
    if (command) command[i] = k.command;
  }
  return kDbgDefaultKeys;
}

// The file dialogs' list boxes exist only in an IDE; without one nothing is
// added.
void AddMenuItem(int32_t, void*) { ExportGuard guard; }

int32_t EditUndo(int32_t) { return 0; }
int32_t EditRedo(int32_t) { return 0; }
int32_t EditCut(int32_t) { return 0; }
int32_t EditDelete(int32_t) { return 0; }
// The debugger's windows select nothing on Edit > Select All, except its
// input line when that has the focus (Ctrl+A in the command window).
int32_t EditAllSelect(int32_t mode) {
  ExportGuard guard;
  return DebSelectAllInput(mode == 1) ? 1 : 0;
}
int32_t EditCopy(int32_t mode) {
  ExportGuard guard;
  if (mode != 1) return 1;
  return DebCommandOps::Instance().DoEditCopy(nullptr) == -1 ? 0 : 1;
}
int32_t EditPaste(int32_t mode) {
  ExportGuard guard;
  if (mode != 1) return 1;
  return DebCommandOps::Instance().DoEditPaste(nullptr) == -1 ? 0 : 1;
}

int32_t EditProperty(int32_t mode) {
  ExportGuard guard;
  if (mode != 1) return 1;
  if (!g_core) return 0;
  DebWndRequest selected;
  selected.nCode = 11;
  if (g_core->debTreePage.Execute(&selected) != 1 && g_core->winUpdater.WinMgrGetActiveKind() == -1) return 0;
  DebCommandOps::Instance().DoEditProperty(nullptr);
  return 1;
}
int32_t EditFindString(int32_t mode) {
  ExportGuard guard;
  if (mode == 1) DebCommandOps::Instance().DoEditFindString(nullptr);
  return 1;
}
int32_t EditFindNext(int32_t mode) {
  ExportGuard guard;
  if (mode == 1) DebCommandOps::Instance().DoEditFindNext(nullptr);
  return 1;
}
int32_t EditFindPrevious(int32_t mode) {
  ExportGuard guard;
  if (mode == 1) DebCommandOps::Instance().DoEditFindPrevious(nullptr);
  return 1;
}
int32_t EditJump(int32_t mode) {
  ExportGuard guard;
  if (mode == 1) DebCommandOps::Instance().DoEditJump(nullptr);
  return 1;
}

// The find dialog's notifications reach the host, which hands them on;
// only the module's own dialog is answered.
int32_t FindReplaceCmd(intptr_t wparam, intptr_t lparam) {
  ExportGuard guard;
  return FindReplaceHandle(wparam, lparam);
}
// The search the IDE's find tool asks for, in the last active source view.
int32_t FindStringCmd(const char* text) {
  ExportGuard guard;
  if (!g_core) return 0;
  g_core->findText = text ? text : "";
  if (g_core->findDirection)
    DebCommandOps::Instance().DoEditFindNext(nullptr);
  else
    DebCommandOps::Instance().DoEditFindPrevious(nullptr);
  return 0;
}
void SetFindDirect(int32_t direction) {
  ExportGuard guard;
  if (g_core) g_core->findDirection = direction;
}
void SetFindCase(int32_t flag) {
  ExportGuard guard;
  if (g_core) g_core->findCase = flag;
}

int32_t DisposeFileParameter(const char* file) {
  ExportGuard guard;
  if (!file || !g_core) return -1;
  std::string name = file;
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  static const char* const kTaken[] = {".sup", ".lst", ".prc", ".abs", ".bin", ".cov", ".log"};
  if (g_core->startOption.AddStartFile(name) != 0) return -1;
  int taken = 0;
  for (const char* k : kTaken)
    if (strcasecmp(ext.c_str(), k) == 0) taken = 1;
  if (!taken) {
    // Accepted but not used: nothing is kept for the start.
    g_core->startOption.ClearStartFiles();
    return 0;
  }
  // A setup file outside a session starts one with it (as the setup
  // wizard does); the other kinds wait for a session.
  const bool wasStarted = g_core->IsDebugStarted();
  int any = 0;
  g_core->startOption.ProcessStartFiles(&any, 0);
  if (!wasStarted && g_core->IsDebugStarted()) NotifyDebuggerInfo(kDebInfoSessionChanged, 0);
  return 1;
}

int32_t GetWindowFont(char* window, char* face, int32_t* size, char* defaultFace, int32_t* defaultSize,
                      int32_t* flag, int32_t* cursor, int32_t* kind) {
  ExportGuard guard;
  if (!g_core || !g_core->IsDebugStarted() || !cursor) return 0;
  std::string title, f, df;
  int s = 0, ds = 0;
  uint32_t style = 0, c = uint32_t(*cursor), k = 0;
  if (!g_core->debSetting.EnumWndFonts(&title, &f, &s, &df, &ds, &style, &c, &k)) return 0;
  // Titles in the host's code page; faces fit the font dialog's 32 places.
  CopyText(ModuleText(g_core->debSetting.GetWndTitleId(k)), window, 64);
  CopyText(f, face, 32);
  CopyText(df, defaultFace, 32);
  if (size) *size = s;
  if (defaultSize) *defaultSize = ds;
  if (flag) *flag = int32_t(style);
  if (kind) *kind = int32_t(k);
  *cursor = int32_t(c);
  return 1;
}

void SetWindowFont(YiWord, const char* face, int32_t size, int32_t kind) {
  ExportGuard guard;
  if (!g_core || !face) return;
  const std::string f(face);
  const uint32_t k = uint32_t(kind);
  // Sizes are kept in tenths of a point; the open windows of the kind get
  // the size (word 9), the tenths (word 10) and the face (text).
  g_core->debSetting.SetWndFont(k, size * 10, f, nullptr);
  g_core->winUpdater.WinMgrExecute6(k, uint32_t(size), uint32_t(size * 10), f.c_str());
}

}  // extern "C"
