// dbgcli's debug session: the core's headless session (DebugSession), made
// from the setup file or as a simulator setup naming the back-end.
// Messages of the session start (a start-up command file left out because
// the project is not trusted, error lines) go to standard error; the
// command window of the command file's run is standard output.
#include "cli_session.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "kzdbg/core_ui.h"
#include "kzdbg/debug_session.h"

namespace {

// The headless window services, with a console interrupt as the press of
// the progress window's abort button: a run waiting for its stop is then
// stopped as the user's abort would stop it.
class CliCoreUi : public HeadlessCoreUi {
 public:
  CliCoreUi(bool (*interrupted)()) : HeadlessCoreUi(stdout, stdin), interrupted_(interrupted) {}
  bool progressAbortPressed() override { return interrupted_ && interrupted_(); }

 private:
  bool (*interrupted_)();
};

std::unique_ptr<DebugSession> g_session;
std::unique_ptr<CliCoreUi> g_ui;

}  // namespace

std::string CliFirstChip(const std::string& toolRoot) {
  std::ifstream f(toolRoot + "lib/604/604.csv");
  std::string line;
  std::getline(f, line);  // the family line
  while (std::getline(f, line)) {
    const std::string name = line.substr(0, line.find(','));
    if (!name.empty() && name[0] != '#') return name;
  }
  return "";
}

int CliSessionStart(const CliSessionOptions& o, std::string* message) {
  DebugSessionOptions s;
  s.sup = o.sup;
  s.backend = o.backend;
  s.cpu = o.cpu;
  s.toolRoot = o.toolRoot;
  s.trust = o.trust;
  s.out = stderr;
  s.in = nullptr;
  g_session = std::make_unique<DebugSession>();
  if (g_session->Start(s) != 0) {
    *message = "see the lines above";
    g_session.reset();
    return -1;
  }
  g_ui = std::make_unique<CliCoreUi>(o.interrupted);
  g_ui->trustProjects = o.trust;
  SetCoreUi(g_ui.get());
  return 0;
}

void CliSessionEnd() {
  if (g_session) g_session->End();
  g_session.reset();
  SetCoreUi(nullptr);
  g_ui.reset();
}
