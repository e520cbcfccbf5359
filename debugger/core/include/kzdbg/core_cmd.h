// kzdbg/core_cmd.h: what the command language and the engine reach of the
// main object. CoreCmdCore is the language's CmdCore over CDebCore (output
// to the command window and its logging file, the batch executor, INITIALIZE
// and RESET, the % values, runs in wait mode, the progress window, the About
// lines); every host of the core (the IDE's command window, dbgcli) drives
// it and only chooses where the lines go (the DebCoreUi it installs). The
// Svc* and CmdWnd* functions are the engine services, each fetching the main
// object and calling one of its parts (they answer as without a session when
// there is no main object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/cmdlang.h"
#include "kzdbg/cmdsession.h"

struct IoPortSlot;

class CoreCmdCore : public CmdCore {
 public:
  CoreCmdCore();
  int debugKind() override;
  int running() override;
  int kernelSupport() override;
  int taskTraceSupport() override;
  int sysCallBreakSupport() override;
  int dispatchBreakSupport() override;
  void putLine(const char* line) override;
  void putText(const char* text) override;
  int batchRunning() override;
  int runBlock(const char* line) override;
  int runMacro(const char* name, const char* args, size_t length) override;
  int runBatch(const char* path, const char* args, size_t size, int minimise) override;
  int progressCheckAbort() override;
  int progressStep(uint32_t n) override;
  void progressSetRange(uint32_t n) override;
  void progressEnd() override;
  int echoSwitch() override;
  void setEchoSwitch(int on) override;
  int sourceSize() override;
  void setSourceSize(int mode) override;
  int systemLineCount() override;
  void systemLine(int n, char* out, size_t size) override;
  int stepInto(int mode, uint32_t count) override;
  int stepOver(int mode, uint32_t count) override;
  int goWait() override;
  int goReturn() override;
  int portAdd(int output, const CmdPortSetting* s) override;
  int portCount(int output) override;
  int portRead(int output, int n, CmdPortSetting* out) override;
  int portDelete(int output, int n) override;
  int interruptSet(int32_t n, uint32_t kind, uint32_t cycle) override;
  int interruptRead(int32_t n, uint32_t* kind, uint32_t* cycle) override;
  int interruptCancel(int32_t n) override;
  uint32_t firstInterrupt() override;
  void vectorFactorText(uint32_t n, char* out, size_t size) override;
  int initialize(int all) override;
  int resetMCU(int flag) override;
  uint32_t lastCallResult() override;
  uint32_t entryAddress() override;
  uint32_t stackTop() override;
  int scopeAddress(uint32_t* out) override;
  uint32_t loadCount() override;
  const char* startTime() override;
  const char* endTime() override;
  int logState(char* file, size_t size, int* kind) override;
  int logOpen(const char* file, int append, int kind) override;
  void logEnable() override;
  void logDisable() override;
  void logClose() override;
  void sendWindowRequest2(int32_t value) override;
  void windowCallKind(uint32_t kind) override;
  int loadObject(const char* file, int mode) override;
  int loadCoverage(const char* file) override;
  int osCommandAllowed() override;
  void waitForOk(const char* text) override;
  void setCommunicationTrace(int on) override;
  void frameExecEntry(const char* name) override;
  int saveCoverage(const char* file) override;
  int setWatch(const char* expression, int window, int language, int size, int radix, int monitoring, int a,
               int b) override;
  int cancelWatch(const char* expression, int window) override;
  CmdBatchExecutor& batch() { return batch_; }

  // Runs a command file as the user's BATCH would, from the outermost
  // level: 0 done, -1 failed, -3 interrupted or ended by EXIT. An open
  // output line is ended afterwards.
  int RunCommandFile(const char* path);
  // Command lines whose first error was an error (not a warning) since
  // the last ResetRunState; EXIT was given (window request 2).
  int FailedCommands() const { return failed_; }
  bool ExitRequested() const { return exit_; }
  void ResetRunState();
  // A run's stop message told the user's abort (no further abort line).
  void NoteAbortShown() { abortShown_ = true; }
  // The texts of the last run's start and end (__HIDE__STIME/ETIME).
  void MarkRunStart();
  void MarkRunEnd();

 private:
  static int executeLine(const char* line, void* self);
  static void echoLine(const char* line, void* self);
  // The user's interrupt ends the running files: the abort is told once,
  // unless the run it stopped already told it in its stop message.
  int interrupted();
  CmdBatchExecutor batch_;
  int failed_ = 0;
  bool exit_ = false;
  bool abortShown_ = false;
  // A LOAD of the run could not open its file: the run ends.
  bool loadMissing_ = false;
  std::string startTime_, endTime_;
};

// ---- The command window's one road ----
// Every line and text of the command window (command output, error lines,
// the target's console output, the echo of command-file lines) goes through
// these to the user interface in force and to the logging file while it is
// open and enabled. A line after a text that has no line end goes on that
// line; an error line and the echo of a command-file line start a line of
// their own.
enum CmdWndLineKind { kWndOutput = 0, kWndError = 1, kWndEcho = 2 };
int CmdWndWriteLine(const std::string& text, CmdWndLineKind kind = kWndOutput);
// A line of a running command file, as read (DebCoreUi::commandFileLine).
int CmdWndCommandFileLine(const std::string& text);
int CmdWndWriteText(const std::string& text);
// A command line as the dispatcher runs it: as given and after its alias
// replacement; the logging file takes the one its data kind asks for.
void CmdWndLogCommand(const char* given, const char* expanded);
// Ends an open output line (after a text without a line end).
void CmdWndEndOpenLine();
// The end of a command line, and before any wait: what the window and the
// logging file hold so far is written out.
void CmdWndCommandDone();

// The process's CmdCore of the main object (installed by CDebCore).
CoreCmdCore& TheCoreCmdCore();

// What a host adds to the running of command files (the IDE: the command
// window opened first, the main window's show state kept and restored,
// the step-mode question or the progress text and abort before every
// line). Null members do nothing.
struct BatchRunHooks {
  // A command file starts at this depth (1: the outermost) or has ended
  // (the depth left); minimise: the file asks for a minimised main window.
  void (*fileStarts)(int depth, int minimise) = nullptr;
  void (*fileEnds)(int depth) = nullptr;
  // Before a line of a running command file or macro: non-zero stops
  // the innermost file (its result -1).
  int (*lineStarts)(const char* line) = nullptr;
};
BatchRunHooks& BatchRunHooksOf();

// ---- Command window and time ----
// One line while a session is started; a text without a line end; a line
// end; the echo of a command line. Nothing without a main window.
void CmdWndPutLine(const char* text);
void CmdWndPutText(const char* text);
void CmdWndFlush();
void CmdWndEchoLine(const char* line);
// The time of day as a line (and kept as the mark); the time since the
// mark; the time (and date) as a line; the time of day as a text.
void SvcTimeMark();
void SvcTimeElapsed();
void SvcShowTime(int withDate);
const char* SvcTimeText();
// The text the last SvcTimeMark or SvcTimeElapsed handed to the engine.
const std::string& SvcKeptTimeText();
void DbgTrace(const char* text);

// ---- Runs in wait mode ----
int GoWaitMode();
int SvcStepIntoWait(int unit, uint32_t count);
int SvcStepOverWait(int unit, uint32_t count);
int SvcStepOutWait();

// ---- Batch ----
int SvcBatchCommand(const char* line);
// A control block or macro: at most 8 nested (error 257 beyond).
int SvcBatchBlock(const char* line, uint32_t a, uint32_t b);

// ---- Settings, state and other modules ----
int SvcGetCommKind();
int SvcGetEcho();
void SvcSetExecFlag(uint32_t flag);
uint32_t SvcGetExecFlag();
int SvcGetListCount();
int SvcGetResetAfter(TargetAddress* address, uint32_t* value);
void SvcSetMonitoring(int flag);
int SvcSetTimeout(uint32_t ms);
uint32_t SvcGetTimeout();
int SvcGetChipInfo(int number, char* text);
int SvcFrameExecEntry(const char* name);
void SvcNotifyDispatchBreak();
// A change of a break (engine kind 0 code, 4 data) or of an event (its
// number): sub-kinds 0 set or changed, 1 deleted, 2 enabled, 3 disabled are
// told to the other modules as a break change; others send nothing.
struct UbBreakRecord;
void SvcNotifyBreak(const UbBreakRecord* record, uint32_t kind, int subKind, uint32_t number);
void SvcNotifyEvent(const uint32_t* record, uint32_t number, int subKind);
int SvcGetAboutLineCount();
void SvcGetAboutLine(int n, char* out, size_t size);
// The name registered for a vector number ("System reserved" when none),
// cut to limit characters; the buffer holds limit + 1 bytes.
void SvcGetSystemName(int32_t number, char* buffer, uint32_t limit);
void SvcSleep(uint32_t ms);
int SvcMessageBox(const char* text);
int SvcRequestAbort();
int SvcProgressSystemStart(uint32_t value, int done);
int SvcProgressText(const char* text, uint32_t value);
void SvcSetGoIntMask(uint32_t v);
uint32_t SvcGetGoIntMask();
void SvcSetStepIntMask(uint32_t v);
uint32_t SvcGetStepIntMask();
void SvcSetStepIntpCtrl(uint32_t v);
uint32_t SvcGetStepIntpCtrl();
void SvcSetGoFlag(uint32_t v);
uint32_t SvcGetGoFlag();
int SvcGetCommandList();
int SvcReturnZero();
int SvcAskDeleteDebugInfo();
const char* SvcGetLoadModuleName();
void SvcDemangle(const char* name, char* buffer, size_t size);

// ---- The menu commands' services (the IDE's menus route through these) ----
// Each answers as its command does: 0, or -1 (errors pushed).
int SvcInitEnvironment(int all);
int SvcResetMcu(int powerOn);
int SvcRunProcedureFile(const char* path, int value, int third, int minimise);
// a: debug information only; b: normal load; c: on-demand load.
int SvcLoadModule(const char* path, int a, int b, int c);
int SvcLoadBinary(const char* path, const TargetAddress* address, uint32_t offset, int64_t length, uint32_t unit);
int SvcSaveBinary(const char* path, const TargetAddress range[2]);
int SvcLoadAlias(const char* path);
int SvcSaveAlias(const char* path);
// The logging file: append when value is non-zero; selection 1 the
// command lines only, 2 the results only, 3 all output.
int SvcLogOpen(const char* path, int value, int selection);
int SvcLogEnable();
int SvcLogDisable();
int SvcLogEnd();
// The state (1 none open, 2 enabled, 3 disabled), the data kind and
// whether only the results are logged.
int SvcLogQuery(int value, int* state, int* kind, int* resultsOnly);
// The capture file: every output and error line of the command window
// (no command line) until it is closed; append when value is non-zero.
int SvcCaptureOpen(const char* path, int value);
int SvcCaptureClose();
// EXIT: the running command files end and the host ends the session.
void SvcQuitDebugger(int value);
int SvcWatchAdd(const char* expression, int window, int mode, int format, int radix, int sign, int a, int b);
int SvcWatchDelete(const char* expression, int window);
void SvcSetEcho(int flag);
// The three source-window switches of the settings: an empty source window
// allowed (the display mode), several source windows, the search dialog
// (the ask mode), in this order.
void SvcSetSourceWindowOptions(int empty, int multi, int search);
void SvcGetSourceWindowOptions(int* empty, int* multi, int* search);
// The source windows' size mode: 1 AUTO, 0 FIXED.
void SvcSetSourceSize(int mode);
int SvcGetSourceSize();
// The single-step switch of command-file execution (non-zero: on).
int SvcGetProcStep();
void SvcSetProcStep(int on);
// The communication log to the command window.
void SvcSetCommLog(int flag);
// Request 31 with the value to the command window; its answer (0 when the
// window is not open).
int SvcCmdWndRequest31(uint32_t value);
// 1 for a type record {type word, sub-kind} of an entry the symbol window
// does not list (type 0, or 5 with sub-kind 4, 5 or 6); 0 for none.
int SvcIsValueType(const uint32_t* record);
// The analysis commands' empty handler: 0.
int SvcNoCommand();
// The coverage file chosen in the open (save) dialog, starting in the
// coverage folder of the settings (the current folder when that is empty or
// gone), into name (size bytes); the folder the dialog was left in becomes
// the coverage folder (for saving only when a name was chosen). The
// dialog's answer.
int SvcSelectCoverageFileOpen(char* name, size_t size);
int SvcSelectCoverageFileSave(char* name, size_t size);

// ---- Watch lists ----
// The four watch windows' expressions, kept by the core without a display
// (the watch windows view them): SET WATCH adds one (an expression already
// in the window takes the new settings), CANCEL WATCH removes one or, with
// none, all of the window. Windows are 1 to 4.
struct CoreWatchItem {
  std::string expression;
  int language = -1, size = -1, radix = -1, monitoring = 1, a = -1, b = -1;
};
int SvcSetWatch(const char* expression, int window, int language, int size, int radix, int monitoring, int a, int b);
int SvcCancelWatch(const char* expression, int window);
const std::vector<CoreWatchItem>& SvcWatchList(int window);

// ---- Ports (kind 0 input, 1 output) ----
int SvcPortSetInterrupt(int32_t n, uint32_t kind, uint32_t period);
int SvcPortGetInterrupt(int32_t n, uint32_t* kind, uint32_t* period);
int SvcPortCancelInterrupt(int32_t n);
int SvcPortSet(const IoPortSlot& record);
int SvcPortCount(int kind);
int SvcPortRead(int kind, int n, IoPortSlot* out);
int SvcPortCancel(int kind, const TargetAddress& address);
int SvcPortReapplyAll();
// The command language's ports (output 1, input 0) and vector names over
// the port table and the target environment.
int CmdPortAdd(int output, const CmdPortSetting* setting);
int CmdPortRead(int output, int n, CmdPortSetting* out);
int CmdPortDelete(int output, int n);
void CmdVectorFactorText(uint32_t n, char* out, size_t size);
