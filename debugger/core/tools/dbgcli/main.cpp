// dbgcli: the debugger core with standard output as its command window. It
// starts a debug session on a back-end of the tool root, runs a command
// file through the core's command implementation as a batch file is run,
// and writes the command window's text to standard output: each line of
// the file as read, then its output, its error lines and the stop messages.
// What is its own: the lines go to standard output (buffered, written out
// at the end of each command line and before any wait), a console
// interrupt is the cancel, and its options. Its own diagnostics go to
// standard error.
//
//   dbgcli [-sup FILE.sup] [-backend simlink] [-cpu NAME] [-trust] COMMANDFILE
//
// An emulator setup runs the emulator start-up check (tgtboot) over the
// cmnmod and prjmod stand-ins of build/aids/standin, which answer the
// setup file and the chip's items 1 and 20.
//
// A lost communication device (F9407S) ends the debugger as it ends the
// IDE's session: the command file stops after the line that lost it.
//
// Exit status: 0 when every command succeeded, 1 when any failed, 2 for a
// bad option, an unreadable command file or a session that did not start.
// -help (--help) prints the usage on standard output.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/error_sink.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onSignal(int) { g_interrupted = 1; }
// The communication device was lost (the debugger ends; the run failed).
std::atomic<bool> g_deviceLost{false};

constexpr const char* kUsage = "usage: dbgcli [-sup FILE.sup] [-backend simlink] [-cpu NAME] [-trust] COMMANDFILE\n";

int usage(const char* message) {
  std::fprintf(stderr, "dbgcli: %s\n%s", message, kUsage);
  return 2;
}

// The command window on standard output, with a console interrupt as the
// cancel of listings and command files and as the press of the progress
// window's abort button (a run waiting for its stop is stopped as the
// user's abort would stop it).
class CliUi : public HeadlessCoreUi {
 public:
  CliUi() : HeadlessCoreUi(stdout, stdin) {}
  bool progressAbortPressed() override { return g_interrupted != 0; }
  bool interruptRequested() override { return g_interrupted != 0; }
};

// "" when the command file can be read; else what is wrong with it.
std::string commandFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "cannot read the command file " + path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "the command file " + path + " is a folder";
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return "cannot read the command file " + path + ": " + std::strerror(errno);
  std::fclose(probe);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  DebugSessionOptions options;
  options.cpu.clear();
  std::string commandFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "-help" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "-sup" && hasValue) options.sup = argv[++i];
    else if (a == "-backend" && hasValue) options.backend = argv[++i];
    else if (a == "-cpu" && hasValue) options.cpu = argv[++i];
    else if (a == "-trust") options.trust = true;
    else if (!a.empty() && a[0] == '-') return usage(("bad option " + a).c_str());
    else if (commandFile.empty()) commandFile = a;
    else return usage("one command file only");
  }
  if (commandFile.empty()) return usage("no command file");
  const std::string problem = commandFileProblem(commandFile);
  if (!problem.empty()) {
    std::fprintf(stderr, "dbgcli: %s\n", problem.c_str());
    return 2;
  }

  const std::string root = DebugSession::DefaultToolRoot();
  if (!options.cpu.empty() && !DebugSession::ChipListed(root, options.cpu)) {
    std::fprintf(stderr, "dbgcli: the chip %s is not in the CPU information %slib/604/604.csv\n", options.cpu.c_str(),
                 root.c_str());
    return 2;
  }
  options.toolRoot = root;
  // The command window is written in large blocks: flushed at the end of
  // each command line and before any wait, not per line.
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  // The session start's own lines go to standard error.
  options.out = stderr;
  options.in = nullptr;
  options.projectExports = DebugSessionProjectExport;
  options.startCheckModule = DebugSessionStandInCheck;
  // A hang-up ends the run as an interrupt does: the output and the
  // logging file are written out and closed.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);

  DebugSession session;
  if (session.Start(options) != 0) {
    std::fprintf(stderr, "dbgcli: the debug session did not start: %s\n", session.StartError().c_str());
    return 2;
  }
  CliUi ui;
  ui.trustProjects = options.trust;
  SetCoreUi(&ui);
  CoreCmdCore& core = TheCoreCmdCore();
  core.ResetRunState();
  // The lost device's notice to the main window: the debugger ends, as
  // EXIT ends it, and the run has failed.
  ErrorSinkHooksOf().postEndSession = [] {
    g_deviceLost = true;
    TheCoreCmdCore().sendWindowRequest2(0);
  };
  const int r = core.RunCommandFile(commandFile.c_str());
  // EXIT ends the run as a success of its own; an interrupt does not.
  const bool failed = (r != 0 && !(r == -3 && core.ExitRequested())) || core.FailedCommands() > 0 || g_deviceLost;
  ui.flush();
  ErrorSinkHooksOf().postEndSession = nullptr;
  session.End();
  std::fflush(stdout);
  return failed ? 1 : 0;
}
