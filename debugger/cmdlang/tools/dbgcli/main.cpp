// dbgcli: the debugger without a display. It starts a debug session on a
// back-end of the tool root, runs a command file through the command
// dispatcher as a batch file is run, and writes the command window's text
// to standard output: each line of the file as read, then its output, its
// error lines and the stop messages. Its own diagnostics go to standard
// error.
//
//   dbgcli [-sup FILE.sup] [-backend simlink] [-cpu NAME] [-trust] COMMANDFILE
//
// Exit status: 0 when every command succeeded, 1 when any failed, 2 for a
// bad option, an unreadable command file or a session that did not start.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli_session.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/debug_session.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/uf.h"
#include "run/ug.h"
#include "run/ur.h"
#include "symbols/callstack.h"
#include "symbols/sources.h"
#include "symbols/units.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onSignal(int) { g_interrupted = 1; }

int usage(const char* message) {
  std::fprintf(stderr, "dbgcli: %s\nusage: dbgcli [-sup FILE.sup] [-backend simlink] [-cpu NAME] [-trust] COMMANDFILE\n",
               message);
  return 2;
}

// The command window of the session: lines to standard output (and to the
// logging file while it is open and enabled), the batch executor for
// command files, the interrupt flag as the listings' cancel.
class CliCore : public CmdCore {
 public:
  CliCore()
      : batch([](const char* line, void* self) { return static_cast<CliCore*>(self)->execute(line); },
              [](const char* line, void* self) { static_cast<CliCore*>(self)->echo(line); }, this) {}
  ~CliCore() override { logClose(); }

  void putLine(const char* line) override {
    pending_ += line;
    write(pending_);
    pending_.clear();
  }
  // The echo of a command line starts a line of its own: a text that a
  // command left without a line end is ended first.
  void echo(const char* line) {
    flush();
    putLine(line);
  }
  void flush() {
    if (pending_.empty()) return;
    write(pending_);
    pending_.clear();
  }
  void putText(const char* text) override {
    for (const char* p = text; *p; ++p) {
      if (*p == '\n') {
        write(pending_);
        pending_.clear();
      } else {
        pending_ += *p;
      }
    }
  }
  int debugKind() override { return engGetSessionDebugType(); }
  // The kernel commands follow the loaded program's kernel symbols, as the
  // session's variable engine answers them.
  int kernelSupport() override { return TheCoreCmdCore().kernelSupport(); }
  int taskTraceSupport() override { return TheCoreCmdCore().taskTraceSupport(); }
  int sysCallBreakSupport() override { return TheCoreCmdCore().sysCallBreakSupport(); }
  int dispatchBreakSupport() override { return TheCoreCmdCore().dispatchBreakSupport(); }
  int batchRunning() override { return batch.running(); }
  int runBlock(const char* line) override { return batch.runBlock(line); }
  int runMacro(const char* name, const char* args, size_t length) override { return batch.runMacro(name, args, length); }
  int runBatch(const char* path, const char* args, size_t size, int) override { return batch.runFile(path, args, size); }
  int progressCheckAbort() override { return g_interrupted ? 1 : 0; }
  // RESET: the target's reset, then the registers read afresh. INITIALIZE:
  // the reset of the debugger's command state and engine modules (with
  // /ALL also the aliases, macros and variables).
  int resetMCU(int flag) override {
    const int r = ugResetTarget(uint32_t(flag));
    const int read = urRefreshRegisters();
    return r ? r : read;
  }
  int initialize(int all) override { return cmdResetAll(all) != 0 ? -1 : 0; }
  // The loaded program's entry and stack top, the bytes of the last binary
  // load and the result of the last target call (%ENTRY, %STKTOP,
  // %LOADNUM, %CALL).
  uint32_t entryAddress() override {
    const TargetAddress* a = symGetEntryAddressRecord();
    return a ? a->offset : 0;
  }
  uint32_t stackTop() override {
    const TargetAddress* a = symGetStackTop();
    return a ? a->offset : 0;
  }
  uint32_t loadCount() override { return fileGetLoadCount(); }
  // %SCPADR: the program counter of the selected call-stack frame (the
  // target's while no frame has been selected).
  int scopeAddress(uint32_t* out) override {
    TargetAddress a{};
    if (cfGetCurrentPC(&a) == 1) {
      *out = a.offset;
      return 0;
    }
    return urReadRegister(23, out) == 0 ? 0 : -1;
  }
  uint32_t lastCallResult() override {
    UfCallResult r{};
    return ufGetCallResultRecord(&r) == 0 ? r.value.low : 0;
  }
  // SHOW SYSTEM: the session's lines of the core's about text.
  int systemLineCount() override { return SvcGetAboutLineCount(); }
  void systemLine(int n, char* out, size_t size) override { SvcGetAboutLine(n, out, size); }

  int logState(char* file, size_t size, int* kind) override {
    std::snprintf(file, size, "%s", logName_.c_str());
    *kind = logKind_;
    return !log_ ? 1 : logOn_ ? 2 : 3;
  }
  int logOpen(const char* file, int append, int kind) override {
    logClose();
    log_ = std::fopen(file, append ? "ab" : "wb");
    if (!log_) return dbgSetErrorText(515, file);
    logName_ = file;
    logKind_ = kind;
    logOn_ = true;
    return 0;
  }
  void logEnable() override { logOn_ = log_ != nullptr; }
  void logDisable() override { logOn_ = false; }
  void logClose() override {
    if (log_) std::fclose(log_);
    log_ = nullptr;
    logOn_ = false;
  }

  // The simulated ports and external interrupts of the core's port table,
  // the vector names of the target environment.
  int portAdd(int output, const CmdPortSetting* s) override { return CmdPortAdd(output, s); }
  int portCount(int output) override { return SvcPortCount(output); }
  int portRead(int output, int n, CmdPortSetting* out) override { return CmdPortRead(output, n, out); }
  int portDelete(int output, int n) override { return CmdPortDelete(output, n); }
  int interruptSet(int32_t n, uint32_t kind, uint32_t cycle) override { return SvcPortSetInterrupt(n, kind, cycle); }
  int interruptRead(int32_t n, uint32_t* kind, uint32_t* cycle) override { return SvcPortGetInterrupt(n, kind, cycle); }
  int interruptCancel(int32_t n) override { return SvcPortCancelInterrupt(n); }
  uint32_t firstInterrupt() override { return PqdiArchFirstIntVector(); }
  void vectorFactorText(uint32_t n, char* out, size_t size) override { CmdVectorFactorText(n, out, size); }

  // One line through the dispatcher; a failed command is remembered.
  int execute(const char* line) {
    if (g_interrupted) return -3;
    const int r = DebDispatcher().ExecuteCommandLine(line);
    const uint16_t code = cmdGetErrNum();
    if ((code && code < 0x1000) || code >= 0x2000) failed = true;
    return g_interrupted ? -3 : r;
  }

  CmdBatchExecutor batch;
  bool failed = false;

 private:
  void write(const std::string& line) {
    CoreUi().commandLine(line);
    if (log_ && logOn_) std::fprintf(log_, "%s\n", line.c_str());
  }
  std::string pending_;
  FILE* log_ = nullptr;
  std::string logName_;
  int logKind_ = 0;
  bool logOn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  CliSessionOptions options;
  std::string commandFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "-sup" && hasValue) options.sup = argv[++i];
    else if (a == "-backend" && hasValue) options.backend = argv[++i];
    else if (a == "-cpu" && hasValue) options.cpu = argv[++i];
    else if (a == "-trust") options.trust = true;
    else if (!a.empty() && a[0] == '-') return usage(("bad option " + a).c_str());
    else if (commandFile.empty()) commandFile = a;
    else return usage("one command file only");
  }
  if (commandFile.empty()) return usage("no command file");
  std::FILE* probe = std::fopen(commandFile.c_str(), "rb");
  if (!probe) {
    std::fprintf(stderr, "dbgcli: cannot read %s: %s\n", commandFile.c_str(), std::strerror(errno));
    return 2;
  }
  std::fclose(probe);

  options.toolRoot = DebugSession::DefaultToolRoot();
  options.interrupted = [] { return g_interrupted != 0; };
  if (options.cpu.empty()) options.cpu = CliFirstChip(options.toolRoot);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  CmdEngineEvaluator evaluator;
  CliCore core;
  cmdSetEvaluator(&evaluator);
  cmdSetCore(&core);
  std::error_code ec;
  const std::string base = std::filesystem::current_path(ec).string() + "/";
  srcSetBaseDir(base.c_str(), 0);
  DebDispatcher();

  std::string message;
  if (CliSessionStart(options, &message) != 0) {
    std::fprintf(stderr, "dbgcli: the debug session did not start: %s\n", message.c_str());
    CliSessionEnd();
    return 2;
  }
  // Control blocks are run while the command file runs.
  static CliCore* running = &core;
  ErrorSinkHooksOf().batchActive = [] { return running->batch.running(); };
  const int r = core.batch.runFile(commandFile.c_str(), nullptr, 0);
  core.flush();
  std::fflush(stdout);
  CliSessionEnd();
  cmdSetCore(nullptr);
  cmdSetEvaluator(nullptr);
  if (r != 0 && !core.failed) core.failed = true;
  return core.failed ? 1 : 0;
}
