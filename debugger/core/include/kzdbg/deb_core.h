// kzdbg/deb_core.h: the debugger's main object. CDebCore holds every
// sub-object of the debugger by value (settings, start-up options, the
// variable engine, the port table, the window update manager, the
// execution controller) and drives a debug session through its four states:
//   idle -> library bound -> device open -> connected
// StartDebugSession reads the setup file, loads and binds the back-end
// named there from the module folder, checks an emulator through tgtboot,
// opens the device and starts the engine; EndDebugSession undoes it in the
// opposite order. Runs go to the execution thread; its reports reach the
// IDE's main window (HostFrame), which answers 0x501 with ProgramStopped.
// Everything runs on the user-interface thread; the core needs no display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kzdbg/deb_pages.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/port_table.h"
#include "kzdbg/start_option.h"
#include "kzdbg/target_env.h"
#include "kzdbg/var_engine.h"
#include "kzdbg/win_updater.h"
#include "kzsys/module.h"
#include "run/capabilities.h"

class HostFrame;

// Strings of the session.
inline constexpr uint32_t kStrStartupSkipped = 8091;
// The chip of a session whose target environment names none: the first
// chip of the family.
inline constexpr uint32_t kDefaultChipId = 0x0001;

// The session states.
enum DebSessionState { kSessionIdle = 0, kSessionBound = 1, kSessionDeviceOpen = 2, kSessionConnected = 3 };

// Status-bar panes the core writes (B kind, D run state, E program
// counter, the power-on pane), as texts a host shows.
struct DebStatusPanes {
  int32_t index[6] = {-1, -1, -1, -1, -1, -1};  // A, B, C, D, power-on, E
  std::string message, kind, run, powerOn, pc;
};

class CDebCore : public ExecOwner {
 public:
  CDebCore();
  ~CDebCore() override;
  CDebCore(const CDebCore&) = delete;
  CDebCore& operator=(const CDebCore&) = delete;

  // The folder the back-end libraries, tgtboot and the USB library are
  // loaded from (dbgmod's own folder; ends with '/').
  void SetModuleFolder(const std::string& folder) { moduleFolder_ = folder; }
  const std::string& ModuleFolder() const { return moduleFolder_; }
  // A session started in the IDE sets the command language's base folder
  // (the project's, else the setup file's); a headless session keeps the
  // one its host set.
  bool sourceBaseFromProject = false;
  // The common-services module handed to the back-end and tgtboot.
  void SetCommonModule(void* handle) { commonModule_ = handle; }
  // The cmnmod handle tgtboot's InitDLL gets in place of the common module
  // (a host without the IDE hands its stand-in); null: the common module.
  void SetStartCheckModule(void* handle) { startCheckModule_ = handle; }

  // ---- Flags ----
  int IsDebugStarted() const { return sessionStarted; }
  int IsConnected() const { return connected; }
  int IsExecuting() const;
  int GetExecutingFlag() const { return executing; }
  DebSessionState State() const;

  // ---- Session ----
  int StartDebugSession(int force, const char* path);
  int OpenSessionTarget(int force, const char* path);
  int LoadTargetDll();
  // Loads the back-end library at the path and binds it; false with the
  // library left unloaded.
  virtual bool BindBackEnd(const std::string& path);
  int ConnectTarget();
  int RunEmulatorStartCheck();
  // Runs a command file of the start-up (relative names from the setup
  // file's folder): 0, -1, or -3 when the user aborted it.
  int RunStartupBatch(const std::string& file);
  // Fills the record handed to the engine's session start from the target
  // environment (the chip, the interrupts, the evaluation ROM, the
  // voltage).
  void PrepareEnvRecord();
  // Loads the project's target file with the load settings, between the
  // before-load and after-load command files (those only when the project
  // is trusted): 0, -1 or the load's result.
  int LoadTargetFile();
  int EndDebugSession();
  int CloseSessionTarget();
  void CloseTargetSide();
  void FreeTargetDll();

  // ---- Members around a session ----
  int InitMembers(int option);
  int CloseMembers();
  int ResetEngine(int option);
  void ClearEngineChangeFlags();
  int ApplyEnvironment(int option);
  int ResetEnvironment();
  void ResetSessionState();
  int ReadCurrentPc();

  // ---- Settings forwarding ----
  int ReadSetupFile(const char* path);
  int SettingsPrepareRead(const char* path);
  int SettingsApplyAfterLoad();
  int SettingsApplyAfterConnect(const char* path);
  int FinishSetupAfterConnect();
  int SettingsResetSession();
  int SettingsOnMembersOpen();
  // After a program load: the settings' reload step (breaks, data breaks,
  // events and RAM-check points that belong to the loaded program are made
  // in the engine); firstLoad is 1 when no program was loaded before.
  int SettingsAfterProgramLoad(int firstLoad);
  // A load module of that name is about to be read: the loaded flag.
  int SettingsOnProgramLoad(const char* name);
  // Around a switch of the monitoring function: the settings that depend
  // on it written into the settings' image before it (the debug settings'
  // part, then the environment settings' SaveSnapshotForMonitor) and read
  // back from the image after it (RestoreSnapshot); both objects work on
  // their image, not the setup file, for the phase.
  int SettingsRefreshMeasure();
  int SettingsRefreshAnalysis();
  int LoadProfileSettings();
  int SaveProfileSettings();
  int SettingsOnSessionEnd();
  int SaveSetupFile(const char* path, int force);

  // ---- Runs (user-interface thread) ----
  int StartExecutionAsync(int mode, int unit, uint32_t count);
  int RunAndWait(int mode, int unit, uint32_t count);
  int StopExecution(int mode);
  // The answer to 0x501: refreshes the windows and makes the worker ready.
  int ProgramStopped(int stopKind);
  void OnRunFinished(int stopKind);

  // ---- Main window, status panes, bars ----
  void UpdateStatusPanes();
  void EnableDebugBars(int refresh);
  void DisableDebugBars(int refresh);
  int DebugBarsEnabled() const { return barsEnabled_; }
  DebStatusPanes& Panes() { return panes_; }

  // ---- Progress and abort window ----
  int ProgressCheckAbort(int flag);
  int ProgressShowText(int mode, const std::string& text);
  int ProgressSetText(const std::string& text, int flag);
  void ProgressEnd();
  void ProgressSetTotal(uint32_t total);
  int ProgressStep(uint32_t units);
  void ProgressSetInterval(uint32_t ms);
  int ProgressIntervalElapsed();
  void ProgressRequestClose() { progressCloseRequest = 1; }

  // ---- ExecOwner ----
  uint32_t GoIntMask() override { return debSetting.goIntMask; }
  uint32_t StepIntMask() override { return debSetting.stepIntMask; }
  uint32_t StepIntpCtrl() override { return debSetting.stepIntpCtrl; }
  uint32_t GoFlag() override { return goFlag; }
  void SetPortRunMask(uint32_t mask) override { portTable.SetRunMask(mask); }
  int Connected() override { return connected; }
  int StoreCurrentPc() override;
  // The automatic step unit: the source template's answer to query 10
  // (1 a source line, else an instruction); -1 without a source window.
  int SourceAtPc() override;
  // The monitored windows' refresh of a monitored run (update 36).
  void MonitorRefresh() override { winUpdater.MonitorRefresh(); }
  // The RAM checker window's part in a monitored go run.
  int MonitorPrepare() override { return winUpdater.MonitorPrepare(); }
  void MonitorStart() override { winUpdater.MonitorStart(); }
  void MonitorTick() override { winUpdater.MonitorTick(); }
  void MonitorEnd() override { winUpdater.MonitorEnd(); }
  // The condition flags from the register cache (the flag bar's state).
  void RefreshTargetStatus() { refreshTargetStatus(); }

  // ---- Members, in order ----
  int16_t englishResources = 0;
  std::string targetLibraryPath;
  std::string productCode;
  int32_t customizePositions[7] = {-1, -1, -1, -1, -1, -1, -1};
  int monitoring = 0;
  int connected = 0;
  int programLoadedFlag_ = 0;  // a program was loaded since the last settings step
  uint64_t stopAnsweredRun_ = 0;  // the run whose stop the windows followed last
  int monitorOption = 0;
  // The communication-log switch (on with "@OM" at the connection); the
  // emulator start-up check logs its link by it.
  int commLog = 0;
  int sessionStarted = 0;
  // Run the emulator start-up check of tgtboot before connecting.
  int emulatorCheck = 1;
  kzsys::ModuleHandle targetLibrary;
  CDebSetting debSetting;
  CEnvSetting envSetting{debSetting};
  int programLoaded = 0;
  CStartOption startOption;
  CTargetEnv targetEnv;
  UeEnvRecord envRecord{};
  CVarEngine varEngine;
  CPortTable portTable;
  uint32_t targetStatus[7] = {};
  CWinUpdater winUpdater;
  std::string findText;
  std::string replaceText;  // the find dialog's replacement
  int32_t findDirection = 1, findCase = 0;
  CExecControl execControl;
  int executing = 0;
  uint32_t currentPc = 0;
  int progressOpen = 0;
  int progressCloseRequest = 0;
  uint32_t progressTotal = 1, progressPosition = 0;
  uint64_t intervalStart = 0;
  uint32_t intervalLength = 0;
  std::string commandHelpPath;
  // The go flag word a go adds to its run flags (environment settings).
  uint32_t goFlag = 0;
  // The module's product version ("6, 2, 5, 0"), for the About lines.
  std::string productVersion;
  // The pages of the workspace bar.
  CDebTreePage debTreePage;

 private:
  int openDevice();
  void refreshTargetStatus();
  std::string moduleFolder_;
  void* commonModule_ = nullptr;
  void* startCheckModule_ = nullptr;
  DebStatusPanes panes_;
  int barsEnabled_ = 0;
};

// The one main object (null outside its lifetime).
CDebCore* GetDebCore();
// The module's work around a switch of the monitoring function (the
// engine calls them before and after it reconfigures the target).
struct MonitorSwitchHooks {
  int (*before)() = nullptr;
  int (*after)() = nullptr;
};
MonitorSwitchHooks& MonitorSwitchHooksOf();

// The debugger's answer to a start-up batch file or an OS command of a
// command file: 1 when the project may run them. The question is asked once
// per project folder (its real path) and the answer kept per user in the
// registry stand-in.
int CoreProjectTrusted();
// Forgets the answers of this process (a new session asks again when the
// registry holds none).
void CoreForgetTrustAnswers();
