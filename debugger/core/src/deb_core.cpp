// The debugger's main object: its members, the status panes and bars, the
// settings forwarding, the opening and closing of the members around a
// session, the run operations on the user-interface thread and the
// progress and abort window.
#include "kzdbg/deb_core.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "base/services.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_services.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/tool_dialogs.h"
#include "kzsys/clock.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/hooks.h"
#include "run/vectors.h"
#include "run/registers.h"
#include "symbols/callstack.h"
#include "symbols/declare.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"
#include "symbols/sources.h"
#include "symbols/units.h"
#include "core_errors.h"

namespace {

CDebCore* g_core = nullptr;

CmdEngineEvaluator& coreEvaluator() {
  static CmdEngineEvaluator evaluator;
  return evaluator;
}

constexpr uint32_t kStrAbortCaption = 9035, kStrStopping = 9099, kStrCannotInterrupt = 9098;
constexpr uint16_t kRegPc = 23;

int coreBatchRunning() { return TheCoreCmdCore().batchRunning(); }
int allowOutsidePortFile(const std::string&) { return CoreProjectTrusted(); }

// The engine's run control, registers and breaks behind the services and
// the host tables.
void installEngineParts() {
  EngineServices s = engServices();
  engFillRunControlServices(&s);
  engSetServices(&s);
  CoreInstallEngineServices();
  HostHooks& h = CoreHostHooks();
  h.isBreakAt = ubIsBreakAt;
  h.setBreak = [](void* record) { return ubSetBreak(static_cast<UbBreakRecord*>(record)); };
  h.deleteBreakAt = ubDeleteBreakAt;
  h.setTempBreakKind = ubSetTempBreakKind;
  h.getRegisterCache = [] { return static_cast<void*>(urGetRegisterCache()); };
  // The symbol table's entries of the back-end: the line mode of the run
  // request (1: source-line steps, so the line ranges are answered), the
  // scope path of an address and the code range of a source line.
  h.executionMode = [] { return uint32_t(ugGetRunArgument()); };
  h.scopeText = [](const TargetAddress* address, char* text) {
    if (!text) return 0;
    text[0] = 0;
    if (!address) return 0;
    SymbolName scope{};
    if (symScopeOfAddress(address, &scope) == 1) {
      symFormatScopeName(&scope, text, 2049);
    } else if (const char* unit = symUnitNameOfAddress(address)) {
      std::snprintf(text, 2049, "%s\\", unit);  // code of a unit without function scopes
    }
    return text[0] ? 1 : 0;
  };
  h.addressRangeOfLine = [](const PqdiSourceLine* line, PqdiRange* range, uint32_t* extra) {
    if (!line || !range) return 0;
    if (extra) *extra = 0;
    SourcePosition pos{line->file, line->line};
    if (!pos.fileName) {
      TargetAddress pc{};
      SourcePosition here{};
      if (urGetRegisterAddress(kRegPc, &pc) != 0 || !symFindLineOfAddress(&here, &pc, 1)) return 0;
      pos.fileName = here.fileName;
    }
    CompileUnit* unit = nullptr;
    uint32_t file = 0;
    AddressRange code{};
    if (!symFindUnitAndSourceIndex(pos.fileName, &unit, &file) || !symGetLineCodeRange(unit, pos.line, &code, file))
      return 0;
    // The range's end is the line's last address.
    range->start = code.start;
    range->end = code.end.offset > code.start.offset ? code.end.offset - 1 : code.start.offset;
    return 1;
  };
  // The run control's side of the core: its output lines, the connection
  // kind, the poll's sleep and the call stack, whose frames are forgotten
  // after every run and register change and whose selected frame gives the
  // scope and the frame registers.
  EngineRunHooks run{};
  run.outputLine = [](const char* text) { SvcOutputLine(text); };
  run.getCommKind = SvcGetCommKind;
  run.sleepMs = SvcSleep;
  run.setMonitoring = SvcSetMonitoring;
  run.clearFrames = stkClearFrames;
  // A hardware break without a free slot goes to a ROM patch area when its
  // address lies in one of the chip's ROM areas (map list 0 of the target
  // environment).
  run.isInRomArea = [](const TargetAddress* address) {
    const CDebCore* c = GetDebCore();
    if (!c || !address) return 0;
    const uint32_t n = c->targetEnv.EnvGetItemWord(0);
    for (uint32_t i = 0; i < n; ++i) {
      MapAreaRecord a;
      c->targetEnv.EnvGetItemBlock(i, &a, 0);
      if (address->offset >= a.start.offset && address->offset <= a.end) return 1;
    }
    return 0;
  };
  // The event and sequencer listings name the symbol at an event's address
  // as the break listings do.
  run.symbolAt = [](const TargetAddress* address, char* buffer, uint32_t size) {
    if (!buffer || !size) return 0;
    buffer[0] = '\0';
    return address && symAddressToName(address, buffer, size) == 1 ? 1 : 0;
  };
  // A monitoring choice's condition on a chip item ("C:item&mask") reads
  // the project's CPU information.
  run.getChipInfo = [](const char* key, char* buffer, uint32_t size) {
    char text[2048] = "";
    if (!key || !buffer || !size || SvcGetChipInfo(std::atoi(key), text) != 0) return 0;
    text[sizeof text - 1] = '\0';
    std::snprintf(buffer, size, "%s", text);
    return 1;
  };
  // Break and event changes go to the other modules (kinds 0 code break,
  // 4 data break, 6 and 7 events, 13 the kernel's dispatch break).
  run.notifyBreakChange = [](int kind, int action, const TargetAddress* address, uint32_t number) {
    if (kind == 13) {
      SvcNotifyDispatchBreak();
      return;
    }
    if (kind == 6 || kind == 7) SvcNotifyEvent(nullptr, number ? number : address ? address->offset : 0, action);
    else {
      UbBreakRecord record{};
      if (address) record.address = *address;
      SvcNotifyBreak(&record, uint32_t(kind), action, number);
    }
  };
  // Events are told with their number as the item word.
  run.notifyEventChange = [](int, int action, uint32_t number) { SvcNotifyEvent(nullptr, number, action); };
  run.setScopeAddress = [](const TargetAddress* address) { symSetScopeFromAddress(address); };
  run.selectedFrameRegister = [](uint16_t id, uint32_t* value) {
    TargetAddress a{};
    const int found = id == 23 ? cfGetCurrentPC(&a) : id == 14 ? cfGetCurrentFP(&a) : 0;
    if (found == 1) *value = a.offset;
    return found == 1 ? 1 : 0;
  };
  // The windows of the old monitoring function close and the settings
  // that depend on it are kept across the switch (the module's hooks).
  run.beforeMonitorSwitch = [](int, int) {
    if (MonitorSwitchHooksOf().before) MonitorSwitchHooksOf().before();
  };
  run.afterMonitorSwitch = [](int, int) {
    if (MonitorSwitchHooksOf().after) MonitorSwitchHooksOf().after();
  };
  engSetRunHooks(&run);
}

// The dispatcher's permission check: the target executes while the
// execution controller reports a run, a loaded program (by any road), and
// kernel objects only in a started session whose program has the kernel.
void installDispatcherHooks() {
  DispatcherHooks& d = DispatcherHooksOf();
  d.running = [] { return g_core ? g_core->IsExecuting() : 0; };
  d.programLoaded = symIsLoaded;
  d.kernelObjectSupport = [] { return TheCoreCmdCore().kernelSupport(); };
  // A port data file outside the project folder follows the project's
  // trust answer (asked once per project).
  if (!DebSettingHooksOf().allowOutsidePortFile) DebSettingHooksOf().allowOutsidePortFile = allowOutsidePortFile;
  // Control blocks run while the core's batch executor runs a file or macro.
  if (!ErrorSinkHooksOf().batchActive) ErrorSinkHooksOf().batchActive = coreBatchRunning;
  // Windows opened from a command file ask nobody for missing files.
  if (!WinUpdaterHooksOf().batchActive) WinUpdaterHooksOf().batchActive = coreBatchRunning;
}

// The window update's displays of the main object (the program-counter
// pane, the condition flags) and the real-time monitoring's settings and
// state: the environment's "Mode" and "RealtimeMemoryWindow", the debug
// settings' "MemoryWindow", "WatchWindow" and "ObjectWindow".
void refreshPcDisplay() {
  if (g_core) g_core->UpdateStatusPanes();
}
void refreshRegisterDisplay() {
  if (g_core && g_core->IsDebugStarted()) g_core->RefreshTargetStatus();
}
uint32_t monitorSetting(int which) {
  if (!g_core) return 0;
  switch (which) {
    case 0: return uint32_t(g_core->envSetting.GetMonitorMode());
    case 1: return g_core->debSetting.memoryWindow;
    case 2: return g_core->debSetting.watchWindow;
    case 3: return g_core->debSetting.objectWindow;
    case 4: return uint32_t(g_core->envSetting.GetRealtimeMemoryWindow());
    default: return 0;
  }
}
int runsPolled() { return g_core && g_core->execControl.ExecIsPollingSuspended() ? 0 : 1; }
int stopRecordValid() { return ugGetStopRecord() != nullptr ? 1 : 0; }

void installUpdaterHooks() {
  WinUpdaterHooks& u = WinUpdaterHooksOf();
  if (!u.refreshPc) u.refreshPc = refreshPcDisplay;
  if (!u.refreshRegisters) u.refreshRegisters = refreshRegisterDisplay;
  if (!u.monitorSetting) u.monitorSetting = monitorSetting;
  if (!u.runsPolled) u.runsPolled = runsPolled;
  if (!u.stopRecordValid) u.stopRecordValid = stopRecordValid;
  if (!ErrorSinkHooksOf().runsPolled) ErrorSinkHooksOf().runsPolled = runsPolled;
}

void removeUpdaterHooks() {
  WinUpdaterHooks& u = WinUpdaterHooksOf();
  if (u.refreshPc == &refreshPcDisplay) u.refreshPc = nullptr;
  if (u.refreshRegisters == &refreshRegisterDisplay) u.refreshRegisters = nullptr;
  if (u.monitorSetting == &monitorSetting) u.monitorSetting = nullptr;
  if (u.runsPolled == &runsPolled) u.runsPolled = nullptr;
  if (u.stopRecordValid == &stopRecordValid) u.stopRecordValid = nullptr;
  if (ErrorSinkHooksOf().runsPolled == &runsPolled) ErrorSinkHooksOf().runsPolled = nullptr;
}

// The start-up files and tokens of the project (.SUP, .LST, .PRC, .ABS,
// @RTRC, @NormalLoad, @OM) act on this main object. The session start runs
// them only after the project's trust answer allows it.
void installStartOptionHooks() {
  StartOptionHooks& s = StartOptionHooksOf();
  if (s.sessionStarted) return;  // a host with its own
  s.sessionStarted = [] { return g_core ? g_core->IsDebugStarted() : 0; };
  s.startDebugSession = [](const char* setup) { return g_core ? g_core->StartDebugSession(0, setup) : -1; };
  s.loadSetupFile = [](const char* name) { return g_core ? g_core->ReadSetupFile(name) : -1; };
  s.loadAliasFile = [](const char* name) { return TheCoreCmdCore().loadAliases(name); };
  s.runProcedureFile = [](const char* name) {
    const int r = TheCoreCmdCore().batch().runFile(name, "", 0);
    return r == -3 ? -1 : r;
  };
  s.loadModuleFile = [](const char* name) { return TheCoreCmdCore().loadObject(name, 2); };
  s.setRunModeOption = [](int option) { ugSetRunModeOption(option); };
  s.setNormalLoad = [](int on) {
    if (g_core && on) g_core->debSetting.SetOnDemandLoad(0);
  };
  s.setMonitorOption = [](int on) {
    if (g_core) g_core->monitorOption = on;
  };
}

}  // namespace

CDebCore* GetDebCore() { return g_core; }
MonitorSwitchHooks& MonitorSwitchHooksOf() {
  static MonitorSwitchHooks h;
  return h;
}

CDebCore::CDebCore() {
  ResetDebugType();
  connected = 0;
  ugSetRunModeOption(0);
  execControl.SetOwner(this);
  envSetting.SetTargetEnv(&targetEnv);
  // The port table follows the interrupt count of the chip.
  targetEnv.interruptCountSink = [](uint32_t count) {
    if (CDebCore* c = GetDebCore()) c->portTable.PortTableOpen(int32_t(count));
  };
  installEngineParts();
  installDispatcherHooks();
  installUpdaterHooks();
  installStartOptionHooks();
  // "Debug File" of the lists names the program the variable engine loaded.
  if (!EnvSettingHooksOf().loadModuleName)
    EnvSettingHooksOf().loadModuleName = [] { return g_core ? g_core->varEngine.GetLoadModuleName().c_str() : ""; };
  SetPortTableHooks(&portTable);
  // A host that drives the command language itself keeps its own.
  if (!cmdEvaluator()) cmdSetEvaluator(&coreEvaluator());
  if (!cmdCore()) cmdSetCore(&TheCoreCmdCore());
  g_core = this;
}

CDebCore::~CDebCore() {
  // The worker ends before anything it could reach goes.
  execControl.StopExecThread();
  UnbindPqdiWrap();
  if (g_core == this) g_core = nullptr;
  if (cmdCore() == &TheCoreCmdCore()) cmdSetCore(nullptr);
  if (cmdEvaluator() == &coreEvaluator()) cmdSetEvaluator(nullptr);
  SetPortTableHooks(nullptr);
  CoreHostHooks() = HostHooks{};
  engSetRunHooks(nullptr);
  DispatcherHooksOf().running = nullptr;
  DispatcherHooksOf().programLoaded = nullptr;
  DispatcherHooksOf().kernelObjectSupport = nullptr;
  if (ErrorSinkHooksOf().batchActive == &coreBatchRunning) ErrorSinkHooksOf().batchActive = nullptr;
  if (WinUpdaterHooksOf().batchActive == &coreBatchRunning) WinUpdaterHooksOf().batchActive = nullptr;
  removeUpdaterHooks();
  if (DebSettingHooksOf().allowOutsidePortFile == &allowOutsidePortFile)
    DebSettingHooksOf().allowOutsidePortFile = nullptr;
  ProgressEnd();
}

int CDebCore::IsExecuting() const { return execControl.ExecIsBusy(); }

int CDebCore::SourceAtPc() {
  CDebWndTemplate* t = winUpdater.Template(kWndSource);
  DebWndRequest q;
  q.nCode = 10;
  if (!t || t->Query(&q) != 1) return -1;
  return q.nValue == 1 ? 1 : 0;
}

DebSessionState CDebCore::State() const {
  if (connected) return kSessionConnected;
  if (sessionStarted) return kSessionDeviceOpen;
  if (IsPqdiBound()) return kSessionBound;
  return kSessionIdle;
}

// ---- Status panes and bars ------------------------------------------------------------------

void CDebCore::UpdateStatusPanes() {
  EngineLockGuard engine(EngineLock());
  switch (sessionStarted ? PqdiGetDebugType() : -1) {
    case kDebEmulator: panes_.kind = "EML"; break;
    case kDebSimulator: panes_.kind = "SIM"; break;
    case kDebMonitor: panes_.kind = "MON"; break;
    default: panes_.kind.clear();
  }
  // While the program runs the last stop's state and program counter are
  // stale: the state is the run's, and the counter cannot be read.
  const bool running = sessionStarted && execControl.ExecIsBusy();
  if (running) panes_.run = ugRunStateText(10);
  else if (sessionStarted) execControl.ExecGetStopText(&panes_.run);
  else panes_.run.clear();
  if (panes_.index[4] != -1) {
    const int32_t pon = sessionStarted ? ueGetPowerOnDebugMode() : 0;
    panes_.powerOn = pon == 1 ? "PON" : pon != 0 ? "???" : "";
  }
  panes_.pc.clear();
  if (sessionStarted) panes_.pc = "IP=";
  if (sessionStarted && !running) {
    TargetAddress pc{};
    if (urGetRegisterAddress(kRegPc, &pc) == 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%08X", unsigned(pc.offset));
      panes_.pc += text;
    } else {
      dbgClearErrors();
    }
  }
  // Panes A and C are the IDE's own.
  DebCoreUi& ui = CoreUi();
  if (panes_.index[1] != -1) ui.statusPane(panes_.index[1], panes_.kind);
  if (panes_.index[3] != -1) ui.statusPane(panes_.index[3], panes_.run);
  if (panes_.index[4] != -1) ui.statusPane(panes_.index[4], panes_.powerOn);
  if (panes_.index[5] != -1) ui.statusPane(panes_.index[5], panes_.pc);
}

void CDebCore::EnableDebugBars(int) {
  barsEnabled_ = 1;
  CoreUi().debugBars(true);
}
void CDebCore::DisableDebugBars(int) {
  barsEnabled_ = 0;
  CoreUi().debugBars(false);
}

// ---- Settings forwarding -----------------------------------------------------------------------

// Each phase runs the debug settings' part, then, when that gave 0, the
// environment settings' part (the last phase in the other order).
int CDebCore::ReadSetupFile(const char* path) {
  int r = debSetting.LoadEarly(path);
  if (r == 0) r = envSetting.LoadEarly(path);
  return r;
}
int CDebCore::SettingsPrepareRead(const char* path) {
  debSetting.ReadDebugTypeChange(path);
  debSetting.SetSetupFile(path);
  return envSetting.SetSetupFile(path);
}
int CDebCore::SettingsApplyAfterLoad() { return debSetting.ApplyAfterBind(); }
int CDebCore::SettingsApplyAfterConnect(const char* path) {
  int r = debSetting.ReadChangeFlags(path);
  if (r == 0) r = envSetting.ConvertChangedSetup(path);
  return r;
}
int CDebCore::FinishSetupAfterConnect() {
  int r = envSetting.LoadAndApply();
  if (r == 0) r = debSetting.LoadAndApply();
  return r;
}
int CDebCore::SettingsResetSession() {
  int r = debSetting.ResetConnection();
  if (r == 0) r = envSetting.ResetDebugTypeMode();
  return r;
}
// Opening the members puts both settings objects back to their defaults;
// the setup file read afterwards fills them again.
int CDebCore::SettingsOnMembersOpen() {
  int r = debSetting.ResetDefaults();
  if (r == 0) r = envSetting.ResetMonitorSettings();
  return r;
}

namespace {
// Both settings objects on their image for one phase: what the phase
// writes and reads stays in the settings, the setup file is not touched.
template <class F>
int onImage(CDebSetting& deb, CEnvSetting& env, F phase) {
  const int debDirect = deb.IsDirectMode(), envDirect = env.IsDirectMode();
  deb.SetDirectMode(0);
  env.SetDirectMode(0);
  const int r = phase();
  deb.SetDirectMode(debDirect);
  env.SetDirectMode(envDirect);
  return r;
}
}  // namespace

// After a program load: the settings' reload step (the lists whose "Debug
// File" names the loaded program follow it), from the image when the
// snapshot before the load was taken, else from the setup file.
int CDebCore::SettingsAfterProgramLoad(int firstLoad) {
  const auto reload = [&] {
    int r = debSetting.ReloadSettings(firstLoad);
    // Anchored bookmarks follow their code and variables.
    debSetting.RefreshSrcMarks();
    debSetting.RefreshMemMarks();
    if (r == 0) {
      const std::string& name = varEngine.GetLoadModuleName();
      r = envSetting.ReloadAfterProgramLoad(name.c_str());
    }
    return r;
  };
  const int r = programLoadedFlag_ ? onImage(debSetting, envSetting, reload) : reload();
  programLoadedFlag_ = 0;
  return r;
}

// Before a load module is read while another one is loaded: the breaks,
// events and RAM-check points of that program go into the settings' image
// (also those never saved), so that a reload of the same program keeps
// them (SettingsAfterProgramLoad).
int CDebCore::SettingsOnProgramLoad(const char* name) {
  if (!name || !*name) return 0;
  if (!varEngine.GetLoadModuleName().empty()) {
    programLoadedFlag_ = 1;
    onImage(debSetting, envSetting, [&] {
      int r = debSetting.BackupIfDirect(reinterpret_cast<intptr_t>(name));
      if (r == 0) r = envSetting.SaveSnapshot();
      return r;
    });
  }
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return 0;
}

int CDebCore::SettingsRefreshMeasure() {
  return onImage(debSetting, envSetting, [this] {
    int r = debSetting.WriteImage();
    if (r == 0) r = envSetting.SaveSnapshotForMonitor();
    return r;
  });
}

int CDebCore::SettingsRefreshAnalysis() {
  return onImage(debSetting, envSetting, [this] {
    int r = debSetting.StoreToImage();
    if (r == 0) r = envSetting.RestoreSnapshot();
    return r;
  });
}

int CDebCore::LoadProfileSettings() {
  int r = debSetting.LoadProfile();
  if (r == 0) r = envSetting.LoadProfile();
  return r;
}

int CDebCore::SaveProfileSettings() {
  int r = debSetting.SaveProfile();
  if (r == 0) r = envSetting.SaveProfile();
  return r;
}
int CDebCore::SettingsOnSessionEnd() {
  int r = debSetting.OnSessionEnd();
  // The session's bookmarks were saved with its setup file.
  debSetting.ClearSrcMarks();
  debSetting.ClearMemMarks();
  if (r == 0) r = envSetting.OnDebugEnd();
  return r;
}

int CDebCore::SaveSetupFile(const char* path, int force) {
  if (!force && !debSetting.ConfirmSave(path)) return 0;
  int r = debSetting.SaveAll(path);
  if (r == 0) r = envSetting.SaveAll(path);
  debSetting.RemoveBackup();
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return r;
}

// ---- Members around a session ----------------------------------------------------------------

int CDebCore::InitMembers(int option) {
  SettingsOnMembersOpen();
  if (ToolDialogHooks().membersOpened) ToolDialogHooks().membersOpened();
  int result = 0;
  if (varEngine.VarEngineOnProgramOpened() != 0) result = -1;
  if (result == 0 && DebDispatcher().DispatcherOnProgramOpened(option) != 0) result = -1;
  if (result == 0 && ErrorSinkEnable() != 0) result = -1;
  if (result != 0) return -1;
  if (portTable.PortTableOpen(ueGetMaxInterrupts() > 0 ? ueGetMaxInterrupts() : int32_t(PqdiArchMaxInterrupts())) != 0)
    return -1;
  winUpdater.WinMgrCloseAll(1, {});
  return 0;
}

int CDebCore::CloseMembers() {
  if (dbgGetErrorCount() > 0) ErrorsShow();
  int result = 0;
  if (varEngine.VarEngineOnSessionClosed() != 0) result = -1;
  if (result == 0 && DebDispatcher().DispatcherOnSessionClosed() != 0) result = -1;
  if (result == 0 && ErrorSinkDisable() != 0) result = -1;
  if (portTable.PortTableClose() != 0) result = -1;
  cmdResetW();
  return result;
}

int CDebCore::ResetEngine(int option) {
  if (cmdResetAll(option) != 0) return -1;
  ClearEngineChangeFlags();
  return 0;
}

void CDebCore::ClearEngineChangeFlags() { ClearEngineChangeBits(); }

int CDebCore::ApplyEnvironment(int option) {
  if (InitMembers(option) != 0 || ResetEngine(option) != 0) return -1;
  UpdateStatusPanes();
  return 0;
}

int CDebCore::ResetEnvironment() { return CloseMembers(); }

void CDebCore::ResetSessionState() {
  winUpdater.CreateWindowClasses();
  debSetting.ResetWndRecords();
  targetEnv.Init();
  envRecord = UeEnvRecord{};
  startOption.Reset();
  monitorOption = 0;
  ugSetRunModeOption(0);
  executing = 0;
  progressCloseRequest = 0;
  CSetupBase::SetSetupFilePath("");
  // A session starts without the bookmarks of the last one.
  debSetting.ClearSrcMarks();
  debSetting.ClearMemMarks();
  SettingsResetSession();
  InitMembers(0);
}

int CDebCore::ReadCurrentPc() {
  EngineLockGuard engine(EngineLock());
  TargetAddress pc{};
  if (urGetRegisterAddress(kRegPc, &pc) != 0) {
    ErrorsShow();
    return -1;
  }
  currentPc = pc.offset;
  return 0;
}

int CDebCore::StoreCurrentPc() {
  TargetAddress pc{};
  if (urGetRegisterAddress(kRegPc, &pc) != 0) return -1;
  currentPc = pc.offset;
  return 0;
}

void CDebCore::refreshTargetStatus() {
  uint32_t psr = 0;
  EngineLockGuard engine(EngineLock());
  // The status register PS (its fields S 0x2716 ... C 0x2216, SV 0x2816).
  if (urReadRegister(0x0016, &psr) != 0) {
    dbgClearErrors();
    return;
  }
  // S, I, N, Z, V, C and SV from the status word.
  static const uint32_t kBits[7] = {0x20, 0x10, 0x8, 0x4, 0x2, 0x1, 0x40};
  for (int i = 0; i < 7; ++i) targetStatus[i] = (psr & kBits[i]) ? 1 : 0;
}

// ---- Runs ----------------------------------------------------------------------------------------

int CDebCore::StartExecutionAsync(int mode, int unit, uint32_t count) {
  {
    EngineLockGuard engine(EngineLock());
    if (mode == 1 && !ufIsCallPending() && !execControl.ExecCanStartGo()) {
      ubClearTempBreak();
      ubClearStepBreak();
      return 0;
    }
  }
  executing = 1;
  const int result = execControl.ExecRequestRun(mode, unit, count);
  if (result != 0) {
    executing = 0;
  } else {
    DisableDebugBars(1);
    // The status bar shows the run, not the last stop.
    UpdateStatusPanes();
  }
  return result;
}

namespace {

// The stop record says the MCU cannot be interrupted now: the question
// whether to reset it; true when the target was reset.
bool askResetUninterruptible(int* result) {
  std::string mode;
  {
    char text[128] = {};
    EngineLockGuard engine(EngineLock());
    ugGetStopMessage(text, sizeof text);
    mode.assign(text, std::min<size_t>(std::strlen(text), 20));
  }
  std::string question = CoreString(kStrCannotInterrupt);
  const size_t at = question.find("%1");
  if (at != std::string::npos) question.replace(at, 2, mode);
  if (CoreUi().messageBox(question, kBoxYesNo, kStrCannotInterrupt) != kAnswerYes) return false;
  EngineLockGuard engine(EngineLock());
  *result = ugResetTarget(0);
  if (*result != 0) dbgClearErrors();
  return true;
}

bool stopUninterruptible() {
  EngineLockGuard engine(EngineLock());
  return ugIsRunning() && ugGetStopText() < 0 && PqdiGetDebugType() == kDebEmulator;
}

}  // namespace

int CDebCore::RunAndWait(int mode, int unit, uint32_t count) {
  {
    EngineLockGuard engine(EngineLock());
    if (mode == 1 && !execControl.ExecCanStartGo()) {
      ubClearTempBreak();
      ubClearStepBreak();
      return 0;
    }
  }
  // What the command window holds is written out before the wait.
  CmdWndCommandDone();
  TheCoreCmdCore().MarkRunStart();
  executing = 1;
  int result = execControl.ExecRequestRun(mode, unit, count);
  if (result == 0) {
    DisableDebugBars(1);
    UpdateStatusPanes();
  }
  int stopAsked = 0, resetMode = 0, resetDone = 0, countdown = 10;
  while (result == 0 && executing) {
    if (execControl.WaitDone(10)) {
      // The worker posted 0x501; the stop is handled here.
      ProgramStopped(0);
      break;
    }
    if (stopAsked && !resetMode && --countdown == 0) {
      ProgressEnd();
      ProgressCheckAbort(0);
      CoreUi().progressText(CoreString(kStrStopping));
      resetMode = 1;
      stopAsked = 0;
      countdown = 10;
    }
    if (ProgressCheckAbort(0)) {
      CmnWrap().YciFrmEnableMonitoring(0);
      if (coreBatchRunning()) DebDispatcher().RequestCommandAbort();
      stopAsked = 1;
      result = execControl.ExecRequestAbort();
      if (stopUninterruptible()) {
        ProgressEnd();
        if (!askResetUninterruptible(&result)) stopAsked = 0;
        ProgressCheckAbort(0);
      }
      if (resetDone) {
        result = execControl.ExecRequestForcedStop();
        resetDone = 0;
        break;
      }
      if (resetMode) {
        EngineLockGuard engine(EngineLock());
        result = ugResetTarget(0);
        if (result != 0) dbgClearErrors();
        resetDone = 1;
        ProgressEnd();
        ProgressCheckAbort(0);
      }
    }
  }
  if (resetMode && resetDone) {
    EngineLockGuard engine(EngineLock());
    if (ugResetTarget(0) != 0) dbgClearErrors();
    urRefreshRegisters();
    winUpdater.WinMgrUpdateAll(-1);
  }
  if (!coreBatchRunning()) ProgressEnd();
  EnableDebugBars(1);
  executing = 0;
  TheCoreCmdCore().MarkRunEnd();
  return result;
}

int CDebCore::StopExecution(int mode) {
  CmnWrap().YciFrmEnableMonitoring(0);
  if (mode == 1) return execControl.ExecRequestAbort();
  int result = execControl.ExecRequestAbort();
  if (result != 0) return result;
  if (stopUninterruptible() && !askResetUninterruptible(&result)) return 0;
  int countdown = 10, resetMode = 0, resetDone = 0;
  while (IsExecuting()) {
    if ((result = execControl.ExecRequestAbort()) != 0) break;
    if (!connected) {
      if (coreBatchRunning()) DebDispatcher().RequestCommandAbort();
      break;
    }
    execControl.WaitDone(10);
    if (!IsExecuting()) break;
    if (--countdown == 0) {
      resetMode = 1;
      ProgressSetText(CoreString(kStrStopping), 0);
    }
    if (resetMode && ProgressCheckAbort(0)) {
      if (resetDone) {
        result = execControl.ExecRequestForcedStop();
        if (coreBatchRunning()) DebDispatcher().RequestCommandAbort();
        resetDone = 0;
        executing = 0;
        break;
      }
      EngineLockGuard engine(EngineLock());
      if (ugResetTarget(0) != 0) dbgClearErrors();
      resetDone = 1;
      ProgressEnd();
      ProgressCheckAbort(0);
    }
  }
  if (resetMode && resetDone) {
    EngineLockGuard engine(EngineLock());
    if (ugResetTarget(0) != 0) dbgClearErrors();
    urRefreshRegisters();
    winUpdater.WinMgrUpdateAll(-1);
  }
  ProgressEnd();
  return result;
}

int CDebCore::ProgramStopped(int stopKind) {
  // A run's stop reaches here from the wait of the command that ran it and
  // again from its posted end message: the windows follow it once, so that
  // what the stop changed stays marked.
  const uint64_t run = execControl.RunsRequested();
  const bool answered = run != 0 && run == stopAnsweredRun_;
  stopAnsweredRun_ = run;
  if (!answered) {
    EngineLockGuard engine(EngineLock());
    OnRunFinished(stopKind);
    refreshTargetStatus();
    // A run that ended has moved the program counter: the windows that show
    // it follow (the back-end reports no change of its own).
    urNotifyPCChange();
    winUpdater.WinMgrUpdateAll(0);
  }
  UpdateStatusPanes();
  executing = 0;
  EnableDebugBars(1);
  execControl.ExecSetReady(1);
  return 0;
}

void CDebCore::OnRunFinished(int stopKind) {
  if (stopKind != 1 || ufGetCallState() != 1) return;
  if (UfCompletionHook hook = ufGetCompletionHook()) {
    ufSetCompletionHook(nullptr);
    hook(reinterpret_cast<uintptr_t>(ufGetCalledName()));
    return;
  }
  if (!coreBatchRunning() && !DebDispatcher().busy) {
    ProgressEnd();
    return;
  }
}

// ---- Progress and abort window ---------------------------------------------------------------

int CDebCore::ProgressCheckAbort(int) {
  if (progressCloseRequest) {
    progressCloseRequest = 0;
    return 1;
  }
  if (progressOpen) return CoreUi().progressAbortPressed() ? 1 : 0;
  CoreUi().progressOpen(CoreString(kStrAbortCaption));
  progressOpen = 1;
  PostMainFrameNotify(1, 0, 1);
  return 0;
}

int CDebCore::ProgressShowText(int, const std::string& text) {
  if (progressOpen) {
    if (CoreUi().progressAbortPressed()) return 1;
  } else {
    CoreUi().progressOpen(CoreString(kStrAbortCaption));
    progressOpen = 1;
    PostMainFrameNotify(1, 0, 1);
  }
  CoreUi().progressText(text);
  return 0;
}

int CDebCore::ProgressSetText(const std::string& text, int) {
  if (ProgressCheckAbort(0)) return 1;
  CoreUi().progressText(text);
  return 0;
}

void CDebCore::ProgressEnd() {
  // The engine's progress (a load's steps) shares the one dialog: it ends
  // with the operation too, or the dialog stays after the operation.
  SvcProgressEnd();
  if (!progressOpen) return;
  CoreUi().progressClose();
  progressOpen = 0;
  PostMainFrameNotify(1, 0, 1);
}

void CDebCore::ProgressSetTotal(uint32_t total) {
  progressTotal = total ? total : 1;
  progressPosition = 0;
}

int CDebCore::ProgressStep(uint32_t units) {
  if (ProgressCheckAbort(1)) return 1;
  CoreUi().progressRange(0, progressTotal < 10 ? progressTotal : 10);
  progressPosition += units;
  CoreUi().progressPosition(progressTotal < 10 ? progressPosition : progressPosition / (progressTotal / 10));
  return 0;
}

void CDebCore::ProgressSetInterval(uint32_t ms) {
  intervalStart = 0;
  intervalLength = ms;
}

int CDebCore::ProgressIntervalElapsed() {
  const uint64_t now = kzsys::monotonic_ms();
  if (now - intervalStart <= intervalLength) return 0;
  intervalStart = now;
  return 1;
}
