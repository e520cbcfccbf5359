// The command language's view of the main object (CmdCore): output to the
// command window, the batch executor, runs in wait mode, the progress
// window and the About lines; and the engine services that reach the main
// object (command window, time, settings words, ports, batch, runs).
#include "kzdbg/core_cmd.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <strings.h>
#include <thread>

#include "base/errors.h"
#include "kzdbg/about.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/coverage_files.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/value_field.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/port_table.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/clock.h"
#include "run/breaks.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/registers.h"
#include "symbols/callstack.h"
#include "symbols/units.h"
#include "core_errors.h"

namespace {

constexpr uint16_t kErrNesting = 257;
constexpr uint32_t kStrSystemWaiting = 9331, kStrSystemRunning = 9332, kStrAskDeleteDebugInfo = 8356;
constexpr int kMaxBlockNesting = 8;
constexpr uint16_t kRegPcNumber = 23, kRegTbrNumber = 0x10;

int g_blockDepth = 0;
uint64_t g_timeMark = 0;  // milliseconds of the day at the mark
std::string g_timeText;

CDebCore* core() { return GetDebCore(); }

// The logging file of the command window (SET LOGGING): its data kind 1
// holds the command lines as given and the error lines, kind 2 also the
// output, kind 3 the output with the command lines after alias replacement.
struct CommandLog {
  FILE* file = nullptr;
  std::string name;
  int kind = 0;
  bool on = false;
  bool resultsOnly = false;  // the menu's "results only": no command line
  std::string pending;  // an output text that has no line end yet
  // A write that failed (a full disk): the log is closed at once and the
  // failure told once, at the end of the command line.
  bool failureToTell = false;
  bool failedInLine = false;
  std::string failedName;
  void put(const std::string& line) {
    if (!file || !on) return;
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputc('\n', file) == EOF) fail();
  }
  void flush() {
    if (file && std::fflush(file) != 0) fail();
  }
  void fail() {
    std::fclose(file);
    file = nullptr;
    on = false;
    resultsOnly = false;
    pending.clear();
    failedName = name;
    failureToTell = true;
  }
  // The failure's error line (516 with the log's name), and the command
  // line's status made a failure.
  void tellFailure() {
    if (!failureToTell) return;
    failureToTell = false;
    failedInLine = true;
    dbgSetErrorText(516, failedName.c_str());
    ErrorsShow();
    if (cmdGetErrNum() == 0) cmdSetErrNum(516);
  }
};
CommandLog g_log;
FILE* g_capture = nullptr;  // the capture file of the command window
bool g_lineOpen = false;  // the last text of the window has no line end

// A line of the window into the logging file by its kind.
void logWindowLine(const std::string& text, CmdWndLineKind kind) {
  if (kind == kWndEcho) return;  // the dispatcher logs the command itself
  if (g_capture) {
    std::fwrite(text.data(), 1, text.size(), g_capture);
    std::fputc('\n', g_capture);
  }
  if (kind == kWndOutput && g_log.kind == 1) return;
  if (!g_log.file || !g_log.on) return;  // no line is built without a log
  g_log.put(g_log.pending + text);
  g_log.pending.clear();
}

// Milliseconds of the local day.
uint64_t msOfDay(struct tm* out) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  localtime_r(&t, out);
  const uint64_t ms = uint64_t(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return (uint64_t(out->tm_hour) * 3600 + uint64_t(out->tm_min) * 60 + uint64_t(out->tm_sec)) * 1000 + ms;
}

std::string clockText(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", unsigned(ms / 3600000), unsigned(ms / 60000 % 60),
                unsigned(ms / 1000 % 60), unsigned(ms % 1000));
  return text;
}

AboutSource aboutSource() {
  AboutSource s;
  if (CDebCore* c = core()) {
    s.sessionStarted = c->IsDebugStarted();
    s.debugType = c->debSetting.GetDebugType();
    s.targetLibrary = c->targetLibraryPath;
    s.commKind = c->debSetting.GetCommKind();
    s.rsPort = c->debSetting.rsPort;
    s.rsSpeed = c->debSetting.rsSpeed;
    s.lanHost = c->debSetting.lanHost;
    s.usbName = c->debSetting.usbName;
    s.productVersion = c->productVersion;
    s.mcuName = c->targetEnv.GetMcuType();
    s.dsuVersion = c->targetEnv.GetDsuVersion();
  }
  return s;
}

// The error of a file that cannot be opened.
constexpr uint16_t kErrFileCannotOpen = 515;

}  // namespace

// ---- CmdCore ----------------------------------------------------------------------------------

CoreCmdCore::CoreCmdCore() : batch_(&CoreCmdCore::executeLine, &CoreCmdCore::echoLine, this) {}

// One line of a command file, control block or macro: not run once the
// user interrupted or EXIT was given (-3 unwinds every level); a line
// whose first error is an error, not a warning, is counted. A LOAD whose
// file cannot be opened ends the run (-1 through every level): what
// follows would run on a program that is not there.
int CoreCmdCore::executeLine(const char* line, void* self) {
  CoreCmdCore* c = static_cast<CoreCmdCore*>(self);
  if (c->exit_) return -3;
  if (CoreUi().interruptRequested()) return c->interrupted();
  if (c->batch_.running() && BatchRunHooksOf().lineStarts && BatchRunHooksOf().lineStarts(line)) return -1;
  g_log.failedInLine = false;
  const int r = DebDispatcher().ExecuteCommandLine(line);
  const uint16_t code = cmdGetErrNum();
  const bool failed = (code && code < 0x1000) || code >= 0x2000 || g_log.failedInLine;
  if (failed) ++c->failed_;
  if (c->exit_) return -3;
  if (r == 0 && code == kErrFileCannotOpen && DebDispatcher().lastCommand == CMD_LOAD) c->loadMissing_ = true;
  // Also the line that ran the command file of that LOAD.
  if (c->loadMissing_) return -1;
  if (CoreUi().interruptRequested()) return c->interrupted();
  return r;
}

// The line of the user's abort, in the words of a run's stop by it.
int CoreCmdCore::interrupted() {
  if (!abortShown_) {
    abortShown_ = true;
    CmdWndEndOpenLine();
    CmdWndWriteLine(ugReasonText(UG_REASON_ABORT));
  }
  return -3;
}

// A line read from a command file is shown once, as read, on a line of its
// own: in the command window as a command echo, which the echo flag governs.
void CoreCmdCore::echoLine(const char* line, void*) { CmdWndCommandFileLine(line ? line : ""); }

int CoreCmdCore::RunCommandFile(const char* path) {
  const int r = batch_.runFile(path, nullptr, 0);
  loadMissing_ = false;
  if (r == -1 && dbgGetErrorCount() > 0) ErrorsShow();
  CmdWndEndOpenLine();
  CoreUi().flush();
  return r;
}

void CoreCmdCore::ResetRunState() {
  failed_ = 0;
  loadMissing_ = false;
  exit_ = false;
  abortShown_ = false;
}

void CoreCmdCore::MarkRunStart() { startTime_ = SvcTimeText(); }
void CoreCmdCore::MarkRunEnd() { endTime_ = SvcTimeText(); }
const char* CoreCmdCore::startTime() { return startTime_.c_str(); }
const char* CoreCmdCore::endTime() { return endTime_.c_str(); }

// EXIT: the debugger is to end. The running command files end at every
// depth; the host sees ExitRequested and ends the session, which sends the
// IDE its end notice.
void CoreCmdCore::sendWindowRequest2(int32_t) { exit_ = true; }

// A change of event mode closes the windows it makes invalid (the
// window's layout saved as its close does).
void CoreCmdCore::windowCallKind(uint32_t kind) {
  CDebCore* c = core();
  if (c && c->winUpdater.WinMgrIsKindOpen(kind)) c->winUpdater.WinMgrCloseKind(kind);
}

// INITIALIZE: the debug environment initialised as the menu command does
// it: the members closed and opened again with their defaults, the
// command state and engine modules reset (with /ALL also the aliases,
// macros and variables), the pending errors shown, the main window and
// the other modules told (notification 12).
int CoreCmdCore::initialize(int all) {
  CDebCore* c = core();
  if (!c) return cmdResetAll(all) != 0 ? -1 : 0;
  c->ResetEnvironment();
  const int r = c->ApplyEnvironment(all);
  ErrorsShow();
  PostMainFrameNotify(1, 0, 1);
  NotifyDebuggerInfo(kDebInfoEnvironmentInit, 0);
  return r;
}

// RESET: the target's reset, then the registers read afresh and the
// windows brought up to date; the reset's error is the one reported.
int CoreCmdCore::resetMCU(int flag) {
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = ugResetTarget(uint32_t(flag));
    // A failed reset keeps its error on the stack for the command's result;
    // the refresh would clear it with its own.
    if (r) urLoadRegisterCache();
    else r = urRefreshRegisters();
    // The reset takes its PC from the reset vector (vector 0, the last word
    // of the table at TBR): a vector that cannot be read is the reset's
    // error, not a PC of 0.
    uint32_t tbr = 0;
    if (!r && urReadRegister(kRegTbrNumber, &tbr) == 0) {
      const TargetAddress vector{tbr + 0x3FC, 0, 0};
      uint8_t word[4];
      if (umReadMemory(&vector, 1, 4, word) != 4) {
        if (dbgGetErrorCount() == 0) dbgSetErrorText(267, "");
        r = -1;
      }
    }
  }
  // The windows follow a good reset; a failed one keeps its error for
  // the command's result.
  if (CDebCore* c = core(); c && r == 0) {
    c->ReadCurrentPc();
    c->winUpdater.WinMgrUpdateAll(-1);
  }
  return r ? -1 : 0;
}

// The loaded program's entry and stack top, the bytes of the last binary
// load and the result of the last target call (%ENTRY, %STKTOP, %LOADNUM,
// %CALL).
uint32_t CoreCmdCore::entryAddress() {
  const TargetAddress* a = symGetEntryAddressRecord();
  return a ? a->offset : 0;
}
uint32_t CoreCmdCore::stackTop() {
  const TargetAddress* a = symGetStackTop();
  return a ? a->offset : 0;
}
uint32_t CoreCmdCore::loadCount() { return fileGetLoadCount(); }
uint32_t CoreCmdCore::lastCallResult() {
  UfCallResult r{};
  return ufGetCallResultRecord(&r) == 0 ? r.value.low : 0;
}
// %SCPADR: the program counter of the selected call-stack frame (the
// target's while no frame has been selected).
int CoreCmdCore::scopeAddress(uint32_t* out) {
  TargetAddress a{};
  if (cfGetCurrentPC(&a) == 1) {
    *out = a.offset;
    return 0;
  }
  return urReadRegister(kRegPcNumber, out) == 0 ? 0 : -1;
}

int CoreCmdCore::logState(char* file, size_t size, int* kind) {
  std::snprintf(file, size, "%s", g_log.name.c_str());
  *kind = g_log.kind;
  return !g_log.file ? 1 : g_log.on ? 2 : 3;
}
int CoreCmdCore::logOpen(const char* file, int append, int kind) {
  logClose();
  g_log.file = std::fopen(file, append ? "ab" : "wb");
  if (!g_log.file) return dbgSetErrorText(515, file);
  g_log.name = file;
  g_log.kind = kind;
  g_log.on = true;
  return 0;
}
void CoreCmdCore::logEnable() { g_log.on = g_log.file != nullptr; }
void CoreCmdCore::logDisable() {
  g_log.flush();
  g_log.on = false;
}
// A close that cannot write the rest out (a full disk) is the closing
// command's error, with the log's name.
void CoreCmdCore::logClose() {
  if (g_log.file && std::fclose(g_log.file) != 0) dbgSetErrorText(516, g_log.name.c_str());
  g_log.file = nullptr;
  g_log.on = false;
  g_log.resultsOnly = false;
  g_log.pending.clear();
}

// ---- The menu commands' services ---------------------------------------------------------------

int SvcInitEnvironment(int all) { return TheCoreCmdCore().initialize(all ? 1 : 0); }
int SvcResetMcu(int powerOn) {
  const int r = TheCoreCmdCore().resetMCU(powerOn ? 1 : 0);
  if (r && dbgGetErrorCount() > 0) ErrorsShow();
  return r;
}
int SvcRunProcedureFile(const char* path, int, int, int minimise) {
  const int r = TheCoreCmdCore().runBatch(path ? path : "", "\xFF", 1, minimise);
  if (r == -1 && dbgGetErrorCount() > 0) ErrorsShow();
  return r;
}
int SvcLoadModule(const char* path, int a, int b, int c) {
  int mode = a ? 1 : b ? 2 : 0;
  // The on-demand load (bit 4 of the language's load mode).
  if (c && (uint32_t(PqdiEnvGetMonitorIDW()) & 0x60) == 0x60) mode |= 16;
  return TheCoreCmdCore().loadObject(path ? path : "", mode);
}
int SvcLoadBinary(const char* path, const TargetAddress* address, uint32_t offset, int64_t length, uint32_t unit) {
  return TheCoreCmdCore().loadBinary(path ? path : "", address, offset, length, unit);
}
int SvcSaveBinary(const char* path, const TargetAddress range[2]) {
  return TheCoreCmdCore().saveBinary(path ? path : "", &range[0], &range[1]);
}
int SvcLoadAlias(const char* path) { return TheCoreCmdCore().loadAliases(path ? path : ""); }
int SvcSaveAlias(const char* path) { return TheCoreCmdCore().saveAliases(path ? path : ""); }

int SvcLogOpen(const char* path, int value, int selection) {
  if (!path || !*path) return -1;
  if (TheCoreCmdCore().logOpen(path, value, 3) != 0) {
    dbgClearErrors();
    return -1;
  }
  if (selection == 1) g_log.kind = 1;
  if (selection == 2) g_log.resultsOnly = true;
  return 0;
}
int SvcLogEnable() {
  TheCoreCmdCore().logEnable();
  return 0;
}
int SvcLogDisable() {
  TheCoreCmdCore().logDisable();
  return 0;
}
int SvcLogEnd() {
  TheCoreCmdCore().logClose();
  return 0;
}
int SvcLogQuery(int, int* state, int* kind, int* resultsOnly) {
  if (state) *state = !g_log.file ? 1 : g_log.on ? 2 : 3;
  if (kind) *kind = g_log.kind;
  if (resultsOnly) *resultsOnly = g_log.resultsOnly ? 1 : 0;
  return 0;
}

int SvcCaptureOpen(const char* path, int value) {
  SvcCaptureClose();
  if (!path || !*path) return -1;
  g_capture = std::fopen(path, value ? "ab" : "wb");
  return g_capture ? 0 : -1;
}
int SvcCaptureClose() {
  if (g_capture) std::fclose(g_capture);
  g_capture = nullptr;
  return 0;
}

void SvcQuitDebugger(int value) { TheCoreCmdCore().sendWindowRequest2(value); }
int SvcWatchAdd(const char* expression, int window, int mode, int format, int radix, int, int a, int b) {
  const int r = SvcSetWatch(expression, window, mode, format, radix, 1, a, b);
  if (r && dbgGetErrorCount() > 0) ErrorsShow();
  return 0;
}
int SvcWatchDelete(const char* expression, int window) {
  SvcCancelWatch(expression, window);
  return 0;
}
void SvcSetEcho(int flag) {
  if (CDebCore* c = core()) c->debSetting.commandEcho = flag ? 1 : 0;
}

int CoreCmdCore::debugKind() {
  CDebCore* c = core();
  return c && c->IsDebugStarted() ? int(PqdiGetDebugType()) : CMD_KIND_NONE;
}
int CoreCmdCore::running() { return core() ? core()->IsExecuting() : 0; }
int CoreCmdCore::kernelSupport() {
  CDebCore* c = core();
  return c && c->IsDebugStarted() ? c->varEngine.HasKernelObjects() : 0;
}
int CoreCmdCore::taskTraceSupport() { return core() ? core()->varEngine.HasKernelTaskTrace() : 0; }
int CoreCmdCore::sysCallBreakSupport() { return core() ? core()->varEngine.HasSysCallBreak() : 0; }
int CoreCmdCore::dispatchBreakSupport() { return core() ? core()->varEngine.HasDispatchBreak() : 0; }
void CoreCmdCore::putLine(const char* line) { CmdWndPutLine(line); }
void CoreCmdCore::putText(const char* text) { CmdWndPutText(text); }
int CoreCmdCore::batchRunning() { return batch_.running(); }
int CoreCmdCore::runBlock(const char* line) { return SvcBatchBlock(line, 0, 0); }
int CoreCmdCore::runMacro(const char* name, const char* args, size_t length) {
  return batch_.runMacro(name, args, length);
}
BatchRunHooks& BatchRunHooksOf() {
  static BatchRunHooks hooks;
  return hooks;
}
int CoreCmdCore::runBatch(const char* path, const char* args, size_t size, int minimise) {
  static int depth = 0;
  const BatchRunHooks& h = BatchRunHooksOf();
  ++depth;
  if (h.fileStarts) h.fileStarts(depth, minimise);
  const int r = batch_.runFile(path, args, size);
  --depth;
  if (!batch_.running()) loadMissing_ = false;  // the next run starts afresh
  if (h.fileEnds) h.fileEnds(depth);
  return r;
}
int CoreCmdCore::progressCheckAbort() { return core() ? core()->ProgressCheckAbort(0) : 0; }
int CoreCmdCore::progressStep(uint32_t n) { return core() ? core()->ProgressStep(n) : 0; }
void CoreCmdCore::progressSetRange(uint32_t n) {
  if (core()) core()->ProgressSetTotal(n);
}
void CoreCmdCore::progressEnd() {
  if (core()) core()->ProgressEnd();
}
int CoreCmdCore::echoSwitch() { return SvcGetEcho(); }
void CoreCmdCore::setEchoSwitch(int on) { SvcSetEcho(on); }
int CoreCmdCore::sourceSize() { return SvcGetSourceSize(); }
void CoreCmdCore::setSourceSize(int mode) { SvcSetSourceSize(mode); }
int CoreCmdCore::systemLineCount() { return SvcGetAboutLineCount(); }
void CoreCmdCore::systemLine(int n, char* out, size_t size) { SvcGetAboutLine(n, out, size); }
// A run of the command language on the execution thread, then its stop
// message in the command window (none for a run that ended by itself).
static int withStopMessage(int result) {
  char text[CMD_LINE_MAX + 1] = "";
  {
    EngineLockGuard engine(EngineLock());
    if (ugGetStatusText(text, sizeof text, 1) != 0) text[0] = 0;
    if (text[0] && ugGetStopRecord()->stopReason == UG_REASON_ABORT) TheCoreCmdCore().NoteAbortShown();
  }
  if (text[0]) CmdWndPutLine(text);
  return result;
}
int CoreCmdCore::stepInto(int mode, uint32_t count) { return withStopMessage(SvcStepIntoWait(mode, count)); }
int CoreCmdCore::stepOver(int mode, uint32_t count) { return withStopMessage(SvcStepOverWait(mode, count)); }
int CoreCmdCore::goWait() { return withStopMessage(GoWaitMode()); }
int CoreCmdCore::goReturn() { return withStopMessage(SvcStepOutWait()); }

CoreCmdCore& TheCoreCmdCore() {
  static CoreCmdCore c;
  return c;
}

// ---- Command window and time --------------------------------------------------------------------

int CmdWndWriteLine(const std::string& text, CmdWndLineKind kind) {
  DebCoreUi& ui = CoreUi();
  if (!ui.hasMainWindow()) return 0;
  if (kind != kWndOutput) CmdWndEndOpenLine();
  g_lineOpen = false;
  logWindowLine(text, kind);
  return ui.commandLine(text);
}

int CmdWndCommandFileLine(const std::string& text) {
  DebCoreUi& ui = CoreUi();
  if (!ui.hasMainWindow()) return 0;
  // An output line left open (PRINTF without a line feed) goes on after a
  // command file line that is not shown (the command window's echo off).
  if (ui.commandFileLineShown()) {
    CmdWndEndOpenLine();
    g_lineOpen = false;
  }
  return ui.commandFileLine(text);
}

int CmdWndWriteText(const std::string& text) {
  DebCoreUi& ui = CoreUi();
  if (!ui.hasMainWindow() || text.empty()) return 0;
  g_lineOpen = text.back() != '\n';
  if (g_capture) std::fwrite(text.data(), 1, text.size(), g_capture);
  if (g_log.file && g_log.on && g_log.kind != 1) {
    size_t from = 0;
    for (size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
      g_log.put(g_log.pending + text.substr(from, lf - from));
      g_log.pending.clear();
    }
    g_log.pending += text.substr(from);
  }
  return ui.commandText(text);
}

void CmdWndEndOpenLine() {
  if (g_lineOpen) CmdWndWriteText("\n");
}

void CmdWndLogCommand(const char* given, const char* expanded) {
  if (!g_log.file || !g_log.on || g_log.resultsOnly) return;
  if (!g_log.pending.empty()) {
    g_log.put(g_log.pending);
    g_log.pending.clear();
  }
  g_log.put(g_log.kind == 3 && expanded ? expanded : given ? given : "");
}

void CmdWndCommandDone() {
  g_log.flush();
  g_log.tellFailure();
  if (g_capture) std::fflush(g_capture);
  CoreUi().flush();
}

void CmdWndPutLine(const char* text) {
  CDebCore* c = core();
  if (!c || !c->IsDebugStarted()) return;
  CmdWndWriteLine(text ? text : "");
}

void CmdWndPutText(const char* text) { CmdWndWriteText(text ? text : ""); }

void CmdWndFlush() { CmdWndPutText("\n"); }

void CmdWndEchoLine(const char* line) {
  if (!CoreUi().hasMainWindow()) return;
  CoreUi().echoLine(line ? line : "");
}

void SvcTimeMark() {
  struct tm t {};
  g_timeMark = msOfDay(&t);
  const std::string text = clockText(g_timeMark);
  CmdWndPutLine(text.c_str());
  g_timeText = text;
}

void SvcTimeElapsed() {
  struct tm t {};
  const uint64_t now = msOfDay(&t);
  const uint64_t elapsed = now >= g_timeMark ? now - g_timeMark : now + 86400000 - g_timeMark;
  char line[64];
  std::snprintf(line, sizeof line, "%s - %5u.%03u", clockText(now).c_str(), unsigned(elapsed / 1000),
                unsigned(elapsed % 1000));
  CmdWndPutLine(line);
  char alone[32];
  std::snprintf(alone, sizeof alone, "%u.%03u", unsigned(elapsed / 1000), unsigned(elapsed % 1000));
  g_timeText = alone;
}

void SvcShowTime(int withDate) {
  struct tm t {};
  std::string line = clockText(msOfDay(&t));
  if (withDate) {
    char date[32];
    std::snprintf(date, sizeof date, " %02d/%02d/%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
    line += date;
  }
  CmdWndPutLine(line.c_str());
}

const char* SvcTimeText() {
  static std::string text;
  struct tm t {};
  text = clockText(msOfDay(&t));
  return text.c_str();
}

const std::string& SvcKeptTimeText() { return g_timeText; }

void DbgTrace(const char*) {}

// ---- Runs in wait mode ---------------------------------------------------------------------------

int GoWaitMode() { return core() ? core()->RunAndWait(1, 0, 0) : -1; }
int SvcStepIntoWait(int unit, uint32_t count) { return core() ? core()->RunAndWait(2, unit, count) : -1; }
int SvcStepOverWait(int unit, uint32_t count) { return core() ? core()->RunAndWait(3, unit, count) : -1; }
int SvcStepOutWait() { return core() ? core()->RunAndWait(4, int(core()->debSetting.GetExecFlag()), 1) : -1; }

// ---- Batch -------------------------------------------------------------------------------------------

int SvcBatchCommand(const char* line) { return DebDispatcher().ExecuteCommandLine(line); }

int SvcBatchBlock(const char* line, uint32_t, uint32_t) {
  if (g_blockDepth >= kMaxBlockNesting) return ErrorPush(kErrNesting);
  ++g_blockDepth;
  const int r = TheCoreCmdCore().batch().runBlock(line);
  --g_blockDepth;
  return r;
}

// ---- Settings and state ---------------------------------------------------------------------------

int SvcGetCommKind() { return core() ? core()->debSetting.GetCommKind() : -1; }
int SvcGetEcho() { return core() ? core()->debSetting.commandEcho : 0; }

void SvcSetSourceWindowOptions(int empty, int multi, int search) {
  CDebCore* c = core();
  if (!c) return;
  c->debSetting.srcDisplayMode = empty ? 1 : 0;
  c->debSetting.srcMultiMode = multi ? 1 : 0;
  c->debSetting.srcAskMode = search ? 1 : 0;
}

void SvcGetSourceWindowOptions(int* empty, int* multi, int* search) {
  const CDebCore* c = core();
  if (empty) *empty = c ? c->debSetting.srcDisplayMode : 0;
  if (multi) *multi = c ? c->debSetting.srcMultiMode : 0;
  if (search) *search = c ? c->debSetting.srcAskMode : 0;
}

void SvcSetSourceSize(int mode) {
  if (CDebCore* c = core()) c->debSetting.srcSizeMode = mode ? 1 : 0;
}
int SvcGetSourceSize() { return core() ? core()->debSetting.srcSizeMode : 1; }

int SvcGetProcStep() { return cmdBatchStepSwitch(); }
void SvcSetProcStep(int on) { cmdSetBatchStepSwitch(on); }

void SvcSetCommLog(int flag) {
  if (CDebCore* c = core()) c->commLog = flag ? 1 : 0;
}

int SvcCmdWndRequest31(uint32_t value) {
  CDebCore* c = core();
  if (!c || !c->winUpdater.WinMgrIsKindOpen(kWndCommand)) return 0;
  DebWndRequest r;
  r.nCode = 31;
  r.nValue = value;
  c->winUpdater.WinMgrSendToKind(kWndCommand, &r);
  return int(r.nValue);
}

int SvcIsValueType(const uint32_t* record) {
  return record && CVarEngine::VarEngineIsHiddenEntry(record[0], record[1]) ? 1 : 0;
}

int SvcNoCommand() { return 0; }
void SvcSetExecFlag(uint32_t flag) {
  if (core()) core()->debSetting.stepUnit = flag;
}
uint32_t SvcGetExecFlag() { return core() ? core()->debSetting.GetExecFlag() : 3; }
int SvcGetListCount() { return 20; }
int SvcGetResetAfter(TargetAddress* address, uint32_t* value) {
  if (!core()) return 0;
  I64Value a{};
  const int given = core()->startOption.GetResetAfter(&a, value);
  if (given && address) *address = TargetAddress{a.low, 0, 0};
  return given;
}
void SvcSetMonitoring(int flag) {
  if (core()) core()->execControl.ExecSetMonitoring(flag);
}
int SvcSetTimeout(uint32_t ms) { return PqdiDeviceSetTimeOutW(ms); }
uint32_t SvcGetTimeout() { return uint32_t(PqdiDeviceGetTimeOutW()); }
int SvcGetChipInfo(int number, char* text) { return ManWrap().YciManDLLGetChipInfo(number, text) > 0 ? 0 : -1; }
int SvcFrameExecEntry(const char* name) {
  CmnWrap().YciFrmExecEntry(name);
  return 0;
}
namespace {
int selectCoverageFile(bool save, char* name, size_t size) {
  CDebCore* c = core();
  if (!c) return kAnswerCancel;
  std::string folder = c->envSetting.GetCoverageDir();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = c->debSetting.currentDir;
  std::string chosen;
  const int answer = CoreUi().fileDialog(save, kFileCoverage, &folder, &chosen);
  if (name && size) std::snprintf(name, size, "%s", chosen.c_str());
  if (!save || !chosen.empty()) c->envSetting.SetCoverageDir(folder);
  return answer;
}
}  // namespace
int SvcSelectCoverageFileOpen(char* name, size_t size) { return selectCoverageFile(false, name, size); }
int SvcSelectCoverageFileSave(char* name, size_t size) { return selectCoverageFile(true, name, size); }

void SvcNotifyDispatchBreak() { NotifyDebuggerInfo(kDebInfoDispatchBreak, 0); }
void SvcNotifyBreak(const UbBreakRecord* record, uint32_t kind, int subKind, uint32_t number) {
  if (subKind < 0 || subKind > 3) return;
  NotifyBreakChange(uint32_t(subKind), record ? record->address.offset : 0, number, kind == 4 ? 4u : 1u);
}
void SvcNotifyEvent(const uint32_t*, uint32_t number, int subKind) {
  if (subKind < 0 || subKind > 3) return;
  NotifyBreakChange(uint32_t(subKind), 0, number, 8u);
}

int SvcGetAboutLineCount() {
  CDebCore* c = core();
  if (!c || !c->IsDebugStarted()) return 1;
  switch (c->debSetting.GetDebugType()) {
    case kDebEmulator: return 11;
    case kDebSimulator: return 5;
    case kDebMonitor: return 8;
    default: return 1;
  }
}

void SvcGetAboutLine(int n, char* out, size_t size) {
  if (!out || !size) return;
  GetAboutMsg(aboutSource(), n, out, uint32_t(size));
}

void SvcGetSystemName(int32_t number, char* buffer, uint32_t limit) {
  const char* registered = core() ? core()->targetEnv.FindName(uint32_t(number)) : nullptr;
  const std::string name = registered ? registered : "System reserved";
  const size_t n = name.size() > limit ? limit : name.size();
  name.copy(buffer, n);
  buffer[n] = 0;
}

void SvcSleep(uint32_t ms) {
  // The worker's poll takes its pause once the engine lock is released.
  if (!ExecDeferPause(ms)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int SvcMessageBox(const char* text) { return CoreUi().messageBox(text ? text : "", kBoxOk, 0); }

int SvcRequestAbort() {
  CDebCore* c = core();
  if (!c) return ErrorPush(kErrNoWorker);
  return c->execControl.ExecRequestAbort();
}

int SvcProgressSystemStart(uint32_t, int done) {
  CDebCore* c = core();
  return c ? c->ProgressShowText(0, CoreString(done ? kStrSystemRunning : kStrSystemWaiting)) : 0;
}

int SvcProgressText(const char* text, uint32_t) {
  CDebCore* c = core();
  return c ? c->ProgressSetText(text ? text : "", 0) : 0;
}

#define KZ_SETTING_WORD(Name, field, def)                    \
  void SvcSet##Name(uint32_t v) {                            \
    if (core()) core()->field = v;                           \
  }                                                          \
  uint32_t SvcGet##Name() { return core() ? core()->field : def; }
KZ_SETTING_WORD(GoIntMask, debSetting.goIntMask, 0)
KZ_SETTING_WORD(StepIntMask, debSetting.stepIntMask, 0)
KZ_SETTING_WORD(StepIntpCtrl, debSetting.stepIntpCtrl, 4)
KZ_SETTING_WORD(GoFlag, goFlag, 0)
#undef KZ_SETTING_WORD

int SvcGetCommandList() { return core() ? core()->debSetting.commandList : 0; }
int SvcReturnZero() { return 0; }
int SvcAskDeleteDebugInfo() {
  return CoreUi().messageBox(CoreString(kStrAskDeleteDebugInfo), kBoxYesNo, kStrAskDeleteDebugInfo) == kAnswerYes;
}
const char* SvcGetLoadModuleName() { return core() ? core()->varEngine.GetLoadModuleName().c_str() : ""; }
void SvcDemangle(const char* name, char* buffer, size_t size) {
  const std::string text = CVarEngine::VarEngineDemangle(name, 0);
  const size_t n = size && text.size() >= size ? size - 1 : text.size();
  if (!size) return;
  text.copy(buffer, n);
  buffer[n] = 0;
}

// ---- Watch lists ---------------------------------------------------------------------------------

namespace {
std::vector<CoreWatchItem> g_watch[4];
bool watchWindow(int window) { return window >= 1 && window <= 4; }
bool sameExpression(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
}  // namespace

int SvcSetWatch(const char* expression, int window, int language, int size, int radix, int monitoring, int a, int b) {
  if (!watchWindow(window)) return ErrorPush(6);
  if (!expression || !*expression) return ErrorPush(5);
  CoreWatchItem item{expression, language, size, radix, monitoring, a, b};
  for (CoreWatchItem& w : g_watch[window - 1])
    if (sameExpression(w.expression, expression)) {
      w = item;
      return 0;
    }
  g_watch[window - 1].push_back(item);
  return 0;
}

int SvcCancelWatch(const char* expression, int window) {
  if (!watchWindow(window)) return ErrorPush(6);
  std::vector<CoreWatchItem>& list = g_watch[window - 1];
  if (!expression) {
    list.clear();
    return 0;
  }
  for (auto it = list.begin(); it != list.end(); ++it)
    if (sameExpression(it->expression, expression)) {
      list.erase(it);
      return 0;
    }
  return 0;
}

const std::vector<CoreWatchItem>& SvcWatchList(int window) {
  static const std::vector<CoreWatchItem> none;
  return watchWindow(window) ? g_watch[window - 1] : none;
}

// LOAD of a load module goes through the variable engine, so that the
// program is the session's loaded program and the settings follow the
// load; the hex images keep the language's loader.
int CoreCmdCore::loadObject(const char* file, int mode) {
  CDebCore* c = core();
  const char* dot = file ? std::strrchr(file, '.') : nullptr;
  const char* slash = file ? std::strrchr(file, '/') : nullptr;
  const bool hasExtension = dot && (!slash || dot > slash);
  if (!c || !file || (hasExtension && strcasecmp(dot, ".abs") != 0)) return CmdCore::loadObject(file, mode);
  fileSetAutoMapping((mode & 3) == 2);
  return c->varEngine.VarEngineLoadProgram(file, (mode & 3) == 1, (mode & 16) != 0);
}

// The command language's coverage files are remembered as the menu's are.
int CoreCmdCore::loadCoverage(const char* file) { return LoadCoverageFileNamed(file); }
int CoreCmdCore::saveCoverage(const char* file) { return SaveCoverageFileAsNamed(file); }

// Typed in the command window an outside program may run; from a command
// file (or a macro it runs) only with the debugger setting OsCommand.
int CoreCmdCore::osCommandAllowed() {
  if (!batch_.running()) return 1;
  CDebCore* c = core();
  return c && c->debSetting.osCommand ? 1 : 0;
}
void CoreCmdCore::waitForOk(const char* text) { CoreUi().messageBox(text ? text : "", kBoxOk, 0); }
void CoreCmdCore::setCommunicationTrace(int on) { PqdiDeviceSetMonitorW(on ? 1u : 0u); }
void CoreCmdCore::frameExecEntry(const char* name) { SvcFrameExecEntry(name ? name : ""); }

int CoreCmdCore::setWatch(const char* expression, int window, int language, int size, int radix, int monitoring, int a,
                          int b) {
  return SvcSetWatch(expression, window, language, size, radix, monitoring, a, b);
}
int CoreCmdCore::cancelWatch(const char* expression, int window) { return SvcCancelWatch(expression, window); }

// ---- Ports ---------------------------------------------------------------------------------------------

int SvcPortSetInterrupt(int32_t n, uint32_t kind, uint32_t period) {
  return core() ? core()->portTable.ExtIntSet(n, kind, period, 0) : -1;
}
int SvcPortGetInterrupt(int32_t n, uint32_t* kind, uint32_t* period) {
  return core() ? core()->portTable.ExtIntGet(n, kind, period) : -1;
}
int SvcPortCancelInterrupt(int32_t n) { return core() ? core()->portTable.ExtIntCancel(n) : -1; }
int SvcPortSet(const IoPortSlot& record) { return core() ? core()->portTable.PortSetOutput(record) : -1; }
int SvcPortCount(int kind) { return core() ? core()->portTable.PortCount(kind) : 0; }
int SvcPortRead(int kind, int n, IoPortSlot* out) { return core() ? core()->portTable.PortGet(kind, n, out) : -1; }
int SvcPortCancel(int kind, const TargetAddress& address) {
  return core() ? core()->portTable.PortClearAt(kind, address) : -1;
}
int SvcPortReapplyAll() {
  if (core()) core()->portTable.PortRearmAll();
  return 0;
}

int CmdPortAdd(int output, const CmdPortSetting* s) {
  if (!core()) return -1;
  IoPortSlot r;
  r.inUse = 1;
  r.address = s->address;
  r.dataFile = s->isFile;
  r.text = s->binary ? 0 : 1;
  r.sizeCode = s->sizeCode;
  r.mask = s->pattern;
  r.interval = s->cycle;
  std::snprintf(r.name, sizeof r.name, "%s", s->file);
  return output ? core()->portTable.PortSetOutput(r) : core()->portTable.PortSetInput(r);
}

int CmdPortRead(int output, int n, CmdPortSetting* out) {
  IoPortSlot r;
  if (SvcPortRead(output, n, &r)) return -1;
  *out = CmdPortSetting{r.inUse, r.address, r.dataFile, r.text ? 0u : 1u, r.sizeCode, r.mask, r.interval, {}};
  std::snprintf(out->file, sizeof out->file, "%s", r.name);
  return 0;
}

int CmdPortDelete(int output, int n) {
  IoPortSlot r;
  return SvcPortRead(output, n, &r) ? -1 : SvcPortCancel(output, r.address);
}

void CmdVectorFactorText(uint32_t n, char* out, size_t size) {
  if (core())
    for (const auto& v : core()->targetEnv.VectorNames())
      if (v.first == n) {
        std::snprintf(out, size, "%s", v.second.c_str());
        return;
      }
  std::snprintf(out, size, "System reserved");
}

int CoreCmdCore::portAdd(int output, const CmdPortSetting* s) { return CmdPortAdd(output, s); }
int CoreCmdCore::portCount(int output) { return SvcPortCount(output); }
int CoreCmdCore::portRead(int output, int n, CmdPortSetting* out) { return CmdPortRead(output, n, out); }
int CoreCmdCore::portDelete(int output, int n) { return CmdPortDelete(output, n); }
int CoreCmdCore::interruptSet(int32_t n, uint32_t kind, uint32_t cycle) { return SvcPortSetInterrupt(n, kind, cycle); }
int CoreCmdCore::interruptRead(int32_t n, uint32_t* kind, uint32_t* cycle) {
  return SvcPortGetInterrupt(n, kind, cycle);
}
int CoreCmdCore::interruptCancel(int32_t n) { return SvcPortCancelInterrupt(n); }
uint32_t CoreCmdCore::firstInterrupt() { return PqdiArchFirstIntVector(); }
void CoreCmdCore::vectorFactorText(uint32_t n, char* out, size_t size) { CmdVectorFactorText(n, out, size); }
