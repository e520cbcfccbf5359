// The debug session: start (setup file, back-end library, emulator check,
// device, engine), the start-up batch file behind the project's trust
// answer, and the end in the opposite order.
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/setup_text.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/go_step.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/tool_dialogs.h"
#include "run/hooks.h"
#include "run/vectors.h"
#include "symbols/sources.h"
#include "core_errors.h"

namespace {

constexpr uint16_t kErrSetupReadOnly = 6401, kErrCpuInfo = 6402, kErrSetupUpdate = 6404,
                   kErrNoLibrary = 10499;
constexpr uint32_t kStrPowerOn = 8350;

// Session phases told to the back-end.
enum : uint32_t { kPhaseStart = 0, kPhaseComplete = 1, kPhaseWindows = 2, kPhaseBatchDone = 3 };
void sendPhase(uint32_t phase) { PqdiEnvSendCommandW(3, phase, 0); }

// tgtboot's result codes and the errors they stand for.
struct BootError {
  uint32_t result;
  uint16_t error;
};
constexpr BootError kBootErrors[] = {
    {0x1, 9730},   {0x2, 8706},   {0x3, 9218},   {0x4, 9219},   {0x5, 8705},   {0x6, 9732},   {0x7, 9224},
    {0x8, 9223},   {0x101, 5124}, {0x102, 6403}, {0x201, 285},  {0x202, 1039}, {0x203, 1537}, {0x204, 1027},
    {0x205, 1026}, {0x206, 1046}, {0x207, 520},  {0x208, 1028}, {0x209, 1043}, {0x20A, 264},  {0x20B, 516},
    {0x20C, 1038}, {0x20D, 1037}, {0x20E, 1036}, {0x20F, 2305}, {0x210, 1025}, {0x211, 515},  {0x212, 1543},
    {0x213, 1542}, {0x214, 1540}, {0x215, 1541},
};

uint16_t bootError(uint32_t result) {
  for (const BootError& b : kBootErrors)
    if (b.result == result) return b.error;
  return kErrParameter;
}

std::string projectSetupFile() {
  char buffer[261] = "";
  if (ManWrap().YciManDLLGetDebsupfile(buffer, 260) <= 0) return std::string();
  buffer[260] = 0;
  return buffer;
}

// The setup file can be written: it is writable, or it does not exist and
// its folder is.
bool setupWritable(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  return ::access(dir.c_str(), W_OK) == 0;
}

void messagePump() { std::this_thread::yield(); }

// Relative names of typed lines and command files resolve against the
// project folder, else the setup file's folder; the process's current
// folder is never changed.
void setSessionBase(const std::string& setup) {
  std::string base = SetupProjectDir();
  if (base.empty() && !setup.empty()) {
    std::error_code ec;
    base = std::filesystem::absolute(setup, ec).parent_path().string();
  }
  if (base.empty()) return;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  EngineLockGuard engine(EngineLock());
  srcSetBaseDir(base.c_str(), 0);
}

}  // namespace

// ---- Start -------------------------------------------------------------------------------------

int CDebCore::StartDebugSession(int force, const char* given) {
  // Phase 0 goes to the back-end once it is bound (LoadTargetDll).
  ResetSessionState();
  int setupGiven = 0;
  std::string startLineSetup;
  startOption.GetStartFiles(&setupGiven, &startLineSetup);
  std::string path;
  if (given && *given) {
    path = given;
  } else {
    sessionStarted = 0;
    path = projectSetupFile();
    if (path.empty()) path = startLineSetup;
  }
  const char* pathArg = path.empty() ? nullptr : path.c_str();
  if (sourceBaseFromProject) setSessionBase(path);
  if (!OpenSessionTarget(force, pathArg)) {
    startOption.ClearStartFiles();
    CloseSessionTarget();
    sessionStarted = 0;
    return -1;
  }
  if (execControl.StartExecThread(CoreFrame()) != 0) {
    startOption.ClearStartFiles();
    CloseSessionTarget();
    sessionStarted = 0;
    engSessionEnd();
    PqdiDeviceCloseW();
    return -1;
  }
  UpdateStatusPanes();
  refreshTargetStatus();
  if (ToolDialogHooks().sessionStarted) ToolDialogHooks().sessionStarted();
  debTreePage.AddPages();
  ReadCurrentPc();
  // The windows of the last session come back once the target is open.
  debSetting.RestoreWindows();
  sendPhase(kPhaseWindows);

  // Start-up files of the start line and the start-up batch file run only
  // when the project is trusted.
  const bool haveStartFiles = startOption.HasStartFiles() != 0;
  const std::string& batch = debSetting.startBatchFile;
  if ((haveStartFiles || !batch.empty()) && !CoreProjectTrusted()) {
    startOption.ClearStartFiles();
    CmdWndWriteLine(CoreString(kStrStartupSkipped));
  } else {
    int any = 0;
    startOption.ProcessStartFiles(&any, 1);
    // An aborted start-up batch ends the session: nothing stays open.
    if (!batch.empty() && RunStartupBatch(batch) == -3) {
      EndDebugSession();
      return -1;
    }
  }
  sendPhase(kPhaseBatchDone);
  if (debSetting.autoLoad) {
    if (LoadTargetFile() != 0 && dbgGetErrorCount() > 0) ErrorsShow();
    if (!sessionStarted) return -1;
  }
  ClearEngineChangeFlags();
  if (dbgGetErrorCount() > 0) ErrorsShow();
  if (!sessionStarted) return -1;
  EnableDebugBars(0);
  PostMainFrameNotify(1, 0, 1);
  PostMainFrameNotify(8, 0, 1);
  sendPhase(kPhaseComplete);
  return 0;
}

int CDebCore::OpenSessionTarget(int force, const char* given) {
  std::string path = given ? given : projectSetupFile();
  if (path.empty()) return 0;
  const char* p = path.c_str();
  if (!setupWritable(path)) {
    ErrorPushText(kErrSetupReadOnly, p);
    ErrorsShow();
  }
  int updateNeeded = 0;
  if (ManWrap().YciManDLLConvertsupfile(p) != 0) {
    ErrorsShow();
  } else if ((updateNeeded = ManWrap().YciManDLLChecksupfile(p) == 0) != 0) {
    // The manager answers 1 for a file usable as it is, 0 for one that
    // must be brought up to date (or is missing).
    ErrorPushText(kErrSetupUpdate, p);
    if (ErrorsShow() != 1) return 0;
  }
  SettingsPrepareRead(p);
  const int read = ReadSetupFile(p);
  if (!updateNeeded && debSetting.GetDebugType() == kDebEmulator && ueIsMonitorVersionBelow101()) {
    ErrorPushText(kErrSetupUpdate, p);
    if (ErrorsShow() != 1) return 0;
    updateNeeded = 1;
  }
  const int type = debSetting.GetDebugType();
  const bool complete = type != kDebNone && (type == kDebSimulator || debSetting.GetCommKind() != kConnNone);
  if (force || read != 0 || updateNeeded || !complete) {
    if (dbgGetErrorCount() > 0) ErrorsShow();
    if (ManWrap().YciManSetDebsupfile(p) == 0) return 0;
    if (ReadSetupFile(p) != 0) {
      ErrorsShow();
      return 0;
    }
  }
  if (!LoadTargetDll()) return 0;
  SettingsApplyAfterLoad();
  // The target environment of the chip goes to the back-end now; a fault
  // in it is reported and the start goes on.
  {
    EngineLockGuard engine(EngineLock());
    if (targetEnv.Apply() != 0) {
      ErrorClear();
      ErrorPush(kErrCpuInfo);
      ErrorsShow();
    }
  }
  messagePump();
  if (ConnectTarget() != 0) {
    ErrorsShow();
    return 0;
  }
  SettingsApplyAfterConnect(p);
  if (FinishSetupAfterConnect() != 0) {
    ErrorsShow();
    engSessionEnd();
    PqdiDeviceCloseW();
    return 0;
  }
  ClearEngineChangeFlags();
  return 1;
}

int CDebCore::LoadTargetDll() {
  // Only a back-end of the suite, by its bare name, is loaded, and only
  // from the module folder.
  const std::string name = KnownBackEndName(debSetting.GetTargetLibrary());
  if (name.empty()) {
    ErrorPush(kErrSetupSyntax);
    ErrorsShow();
    return 0;
  }
  targetLibraryPath = moduleFolder_ + name;
  if (!BindBackEnd(targetLibraryPath)) {
    ErrorPushText(kErrNoLibrary, targetLibraryPath.c_str());
    ErrorsShow();
    return 0;
  }
  PqdiDllSetCommonHandleW(commonModule_);
  PqdiDllInitPeripheralW(targetLibrary.native());
  sendPhase(kPhaseStart);
  return 1;
}

bool CDebCore::BindBackEnd(const std::string& path) {
  if (!targetLibrary.open(path)) return false;
  CreatePqdiWrap(targetLibrary);
  return true;
}

int CDebCore::openDevice() {
  switch (debSetting.GetCommKind()) {
    case kConnRs: return PqdiDeviceOpenRSW(debSetting.rsPort.c_str(), uint32_t(debSetting.rsSpeed), 1);
    case kConnLan: return PqdiDeviceOpenLANW(debSetting.lanHost.c_str());
    case kConnUsb: return PqdiDeviceOpenUSBW((moduleFolder_ + "usbxfer.so").c_str());
    default: return 0;
  }
}

int CDebCore::ConnectTarget() {
  PqdiEnvSendCommandW(4, uint32_t(startOption.GetCpuCheck()), 0);
  const int type = debSetting.GetDebugType();
  if (type == kDebEmulator && emulatorCheck && RunEmulatorStartCheck() == -1) return -1;
  const int opened = type == kDebSimulator ? 0 : openDevice();
  sessionStarted = 1;
  if (monitorOption == 1) commLog = 1;
  if (opened != 0) return opened;
  I64Value address{};
  uint32_t value = 0;
  if (startOption.GetResetAfter(&address, &value)) {
    const TargetAddress at{address.low, 0, 0};
    PqdiEnvSetResetAfterModeW(1, &at, value);
  }
  PqdiEnvSetModePinW(uint32_t(ManWrap().YciManGetDebModePin()));
  EngineLockGuard engine(EngineLock());
  PrepareEnvRecord();
  int result = engSessionStart(&envRecord);
  const uint32_t monitor = uint32_t(PqdiEnvGetMonitorIDW()) & 0xFFF;
  if (result == 0 && (monitor == 354 || monitor == 356)) {
    double volts = 0;
    if (startOption.GetUpperVoltage(&volts)) ueSetUpperVoltage(volts);
    if (startOption.GetLowerVoltage(&volts)) ueSetLowerVoltage(volts);
    result = ueApplyWatchVolt();
    if (result != 0) {
      ErrorPush(kErrVoltage);
    } else {
      for (;;) {
        uint32_t state = 0;
        if ((result = ueReadUserVolt(&state)) != 0 || state == 1) break;
        if (CoreUi().messageBox(CoreString(kStrPowerOn), kBoxOkCancel, kStrPowerOn) != kAnswerOk) {
          result = -1;
          break;
        }
      }
    }
  }
  if (result == 0) result = ResetEngine(0);
  if (result != 0) {
    // What failed (a link that no longer answers, the target's refusal) is
    // shown before the session's end, whose resets clear the error stack.
    if (dbgGetErrorCount() > 0) ErrorsShow();
    engSessionEnd();
    PqdiDeviceCloseW();
  } else {
    connected = 1;
  }
  return result;
}

int CDebCore::RunEmulatorStartCheck() {
  const std::string path = moduleFolder_ + "tgtboot.so";
  kzsys::ModuleHandle boot;
  if (!boot.open(path)) {
    ErrorPushText(kErrCannotOpen, path.c_str());
    return -1;
  }
  using InitDll = int (*)(void*, const char*, uint32_t);
  using InitInstance = int (*)();
  using Check = uint32_t (*)(int);
  using Exit = void (*)();
  const auto init = boot.function<InitDll>("InitDLL");
  const auto instance = boot.function<InitInstance>("InitInstance");
  if (init && instance) {
    init(startCheckModule_ ? startCheckModule_ : commonModule_, nullptr, CoreLanguageBank() == 0 ? 0x11 : 9);
    if (instance() == 0) return -1;
  }
  const auto check = boot.function<Check>("tgtbootStartICECheck");
  const auto exit = boot.function<Exit>("ExitDLL");
  using Missing = uint32_t (*)(char*, uint32_t);
  const auto missing = boot.function<Missing>("tgtbootGetMissingFile");
  // Without the check the emulator cannot be vouched for.
  if (!check || !exit) {
    ErrorPushText(kErrCannotOpen, path.c_str());
    return -1;
  }
  const uint32_t result = check(commLog);
  // A file that is not there (the definition file, a program or image to
  // load) is named as not found, not as a file of the wrong format or one
  // that cannot be opened.
  std::string absent;
  if ((result == 0x207 || result == 0x211) && missing) {
    char path[1024] = "";
    if (missing(path, sizeof path) > 0) absent = path;
  }
  exit();
  boot.close();
  if (result == 0) return 0;
  // The user aborted a load: nothing to report, the connection ends.
  if (int32_t(result) == -3) return -1;
  // An emulator error as a whole error reply: one entry {code, no address}.
  if (result & 0x1000) {
    const uint8_t reply[8] = {1, uint8_t(result & 0xFF), 0, 0, 0, 0, 0, 0};
    PqdiOtherGetAnlErrorW(0, reply);
  } else if (result & 0x2000) {
    const uint8_t reply[8] = {};
    PqdiOtherGetAnlErrorW(int32_t(result & 0xFF), reply);
  } else if (!absent.empty()) {
    ErrorPushText(kErrCannotOpen, (absent + ": not found").c_str());
  } else {
    ErrorPush(bootError(result));
  }
  return -1;
}

int CDebCore::RunStartupBatch(const std::string& file) {
  std::filesystem::path p(file);
  if (p.is_relative()) {
    const std::filesystem::path sup(CSetupBase::GetSetupFilePath());
    if (sup.has_parent_path()) p = sup.parent_path() / p;
  }
  const int r = TheCoreCmdCore().batch().runFile(p.string().c_str(), "", 0);
  if (r == -1 && dbgGetErrorCount() > 0) ErrorsShow();
  return r;
}

int CDebCore::LoadTargetFile() {
  char name[521] = "";
  if (ManWrap().YciManDLLGetTargetFilename(name, 520) <= 0 || !name[0]) return 0;
  name[520] = 0;
  // The load's batch files are the project's too: run only when trusted.
  const bool trusted = (debSetting.beforeBatchFile.empty() && debSetting.afterBatchFile.empty()) || CoreProjectTrusted();
  if (!trusted) CmdWndWriteLine(CoreString(kStrStartupSkipped));
  if (trusted && !debSetting.beforeBatchFile.empty() && RunStartupBatch(debSetting.beforeBatchFile) != 0) return -1;
  if (!sessionStarted) return -1;
  const int onDemand = debSetting.ondemandLoad && (uint32_t(PqdiEnvGetMonitorIDW()) & 0x60) == 0x60;
  int result;
  {
    EngineLockGuard engine(EngineLock());
    fileSetAutoMapping(debSetting.GetAutoMap());
    result = varEngine.VarEngineLoadProgram(name, debSetting.loadDebugInfoOnly, onDemand);
  }
  ProgressEnd();
  if (result != 0) return result;
  if (trusted && !debSetting.afterBatchFile.empty() && RunStartupBatch(debSetting.afterBatchFile) != 0) return -1;
  return sessionStarted ? 0 : -1;
}

void CDebCore::PrepareEnvRecord() {
  targetEnv.FillEngineRecord(&envRecord);
  if (envRecord.chipId == 0) envRecord.chipId = kDefaultChipId;
  if (envRecord.maxInterrupts == 0) envRecord.maxInterrupts = int32_t(PqdiArchMaxInterrupts());
}

// ---- End -----------------------------------------------------------------------------------------

int CDebCore::EndDebugSession() {
  if (IsExecuting()) StopExecution(0);
  DisableDebugBars(0);
  EnableDebugBars(0);
  std::this_thread::yield();
  if (connected) {
    if (IsExecuting()) return -1;
    connected = 0;
    // A stop still on its way is handled first.
    while (executing) {
      if (execControl.WaitDone(10) || !IsExecuting()) ProgramStopped(0);
      std::this_thread::yield();
    }
  }
  NotifyDebuggerInfo(kDebInfoSessionEnding, 0);
  // The open windows hand over their states and become the layer list
  // before they close.
  winUpdater.WinMgrSaveWindowStates();
  debSetting.SnapshotSrcRecord();
  winUpdater.WinMgrCloseAll(0, {});
  debTreePage.RemovePages();
  CloseTargetSide();
  if (ToolDialogHooks().sessionEnded) ToolDialogHooks().sessionEnded();
  UpdateStatusPanes();
  PostMainFrameNotify(1, 0, 1);
  PostMainFrameNotify(8, 0, 1);
  SettingsOnSessionEnd();
  // The logging file lasts until CANCEL LOGGING or the end of the session.
  TheCoreCmdCore().logClose();
  DestroyPqdiWrap();
  FreeTargetDll();
  monitorOption = 0;
  SetOutputRoute(0);
  ugSetRunModeOption(0);
  return 0;
}

void CDebCore::CloseTargetSide() {
  if (ToolDialogHooks().targetClosing) ToolDialogHooks().targetClosing();
  if (sessionStarted == 1) {
    if (SaveSetupFile(nullptr, 0) != 0) ErrorsShow();
    sessionStarted = 0;
    EngineLockGuard engine(EngineLock());
    engSessionEnd();
    PqdiDeviceCloseW();
  }
  targetEnv.Release();
  ResetEnvironment();
}

int CDebCore::CloseSessionTarget() {
  targetEnv.Release();
  executing = 0;
  ProgressEnd();
  const int r = ResetEnvironment();
  DestroyPqdiWrap();
  FreeTargetDll();
  return r;
}

void CDebCore::FreeTargetDll() {
  if (!targetLibrary.is_open()) return;
  UnbindPqdiWrap();
  targetLibrary.close();
}
