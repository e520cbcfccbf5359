// dbgsession: one debug session from outside. dbgsession [-sup FILE.sup]
// [-backend NAME] [-cpu NAME] [-trust] [-pc HEX] [-break HEX] FILE.abs
// starts a session (without -sup on a simulator setup naming NAME.so,
// simlink by default), loads the module, writes the PC, sets a code break,
// posts one go, waits for the end of the run, runs the stop path and ends
// the session. Standard output: one line per notice posted to the main
// window ("0x500 N", "0x502", "0x501 W L"), then "stop: " and the stop
// message, then "end". Exit 0; 2 when the session does not start (its
// error lines on standard error; a setup file that cannot be read gives
// error 8705); 1 for other failures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "kzdbg/deb_core.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "run/breaks.h"
#include "run/registers.h"

namespace {

constexpr uint16_t kErrSetupNotFound = 8705;

int usage() {
  std::fprintf(stderr,
               "usage: dbgsession [-sup FILE.sup] [-backend NAME] [-cpu NAME] [-trust] [-pc HEX] [-break HEX] "
               "FILE.abs\n");
  return 1;
}

bool hexArgument(const char* text, uint32_t* out) {
  if (!text || !*text || std::strlen(text) > 8) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  *out = uint32_t(std::strtoul(text, nullptr, 16));
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "dbgsession: %s:", what);
  if (dbgGetErrorCount() == 0) std::fprintf(stderr, " -1");
  for (int i = 0; i < dbgGetErrorCount(); ++i) std::fprintf(stderr, " %u", unsigned(dbgGetErrorCode(i)));
  std::fprintf(stderr, "\n");
  return 1;
}

void printPending(QueuedHostFrame& frame) {
  HostMessage m;
  while (frame.wait(&m, 0)) std::printf("%s\n", HostMessageText(m).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  bool havePc = false, haveBreak = false;
  uint32_t pc = 0, breakAt = 0;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-sup" && i + 1 < argc) o.sup = argv[++i];
    else if (a == "-backend" && i + 1 < argc) o.backend = argv[++i];
    else if (a == "-cpu" && i + 1 < argc) o.cpu = argv[++i];
    else if (a == "-trust") o.trust = true;
    else if (a == "-pc" && i + 1 < argc) {
      if (!hexArgument(argv[++i], &pc)) return usage();
      havePc = true;
    } else if (a == "-break" && i + 1 < argc) {
      if (!hexArgument(argv[++i], &breakAt)) return usage();
      haveBreak = true;
    } else if (!a.empty() && a[0] != '-' && !file) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (!file) return usage();

  // A setup file that cannot be read does not start a session: its error
  // line (the interactive debugger would offer its setup wizard instead).
  if (!o.sup.empty() && ::access(o.sup.c_str(), R_OK) != 0) {
    ErrorClear();
    ErrorPushText(kErrSetupNotFound, o.sup.c_str());
    uint16_t code = 0;
    uint32_t id = 0;
    std::fprintf(stderr, "%s\n", FormatErrorMessage(0, &code, &id, 0).c_str());
    ErrorClear();
    return 2;
  }
  DebugSession session;
  if (session.Start(o) != 0) return 2;
  CDebCore& core = session.Core();
  QueuedHostFrame& frame = session.Frame();
  {
    EngineLockGuard engine(EngineLock());
    if (core.varEngine.VarEngineLoadProgram(file, 0, 0) != 0) return fail("cannot load the module");
    if (!havePc) pc = symGetEntryAddress().offset;
    if (urWriteRegister(0x0017, pc) != 0) return fail("cannot write the PC");
    if (haveBreak) {
      const TargetAddress a{breakAt, 0, 0};
      if (ubSetBreakAt(&a) != 0) return fail("cannot set the break");
    }
  }
  printPending(frame);
  if (core.StartExecutionAsync(1, 2, 1) != 0) return fail("the go was refused");
  HostMessage m;
  for (;;) {
    if (!frame.wait(&m, 60000)) return fail("no end of the run");
    std::printf("%s\n", HostMessageText(m).c_str());
    if (m.message == kMsgRunEnded) break;
  }
  core.ProgramStopped(int(m.lParam));
  std::string stop;
  core.execControl.ExecGetStopMessage(&stop);
  std::printf("stop: %s\n", stop.c_str());
  if (session.End() != 0) return fail("the session did not end");
  std::printf("end\n");
  return 0;
}
