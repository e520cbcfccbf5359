// The module's runner of a build's children: every tool runs from its
// argument vector in its own process group, its output goes line by line to
// the output window while it runs, and the event loop is served meanwhile
// (the Stop button, repaints). An abort request ends the child's group.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include "kzbld/build.h"
#include "kzbld/texts.h"
#include "kzopt/host.h"
#include "kzprj/message.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "window.h"

namespace kzprjmod {

namespace {

int live_run_child(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                   const std::string& out_file, bool show) {
  if (argv.empty()) return -1;
  // The bar shows the running set from the first tool on.
  if (CManagerWnd* w = GetManagerWnd()) w->UpdateBuildBarState();
  kzsys::ProcessOptions opts;
  opts.cwd = cwd;
  opts.env = env;
  opts.inherit_env = env.empty();
  opts.new_process_group = true;
  opts.close_other_fds = true;
  int fds[2] = {-1, -1};
  if (!out_file.empty()) {
    opts.stdout_path = out_file;
    opts.stderr_path = out_file;
  } else {
    if (::pipe(fds) != 0) return -1;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    opts.output_fd = fds[1];
  }
  pid_t pid;
  const bool started = kzsys::spawn_process(argv, opts, pid);
  if (fds[1] >= 0) ::close(fds[1]);
  if (!started) {
    if (fds[0] >= 0) ::close(fds[0]);
    return -1;
  }
  std::string partial;
  auto drain = [&](bool last) {
    if (fds[0] < 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) partial.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = partial.find('\n')) != std::string::npos) {
      std::string line = partial.substr(0, nl);
      partial.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (show) kzopt::host().display_string(line + "\r\n", 0);
    }
    if (last && !partial.empty()) {
      if (show) kzopt::host().display_string(partial + "\r\n", 0);
      partial.clear();
    }
  };
  kzbld::ExecutionState& exec = CManagerModule::instance().execution();
  bool ended = false;
  int status = -1;
  while (!kzsys::wait_process_for(pid, 10, status)) {
    drain(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!ended && exec.IsAbortRequested()) {
      ::kill(-pid, SIGTERM);
      ended = true;
    }
  }
  drain(true);
  if (fds[0] >= 0) ::close(fds[0]);
  return exec.IsAbortRequested() ? -1 : status;
}

// Customize Build steps of a project file run only once the user said yes
// to them (kept with the steps' digest in the profile).
class BoxStepTrust : public kzbld::ProfileStepTrust {
 public:
  using ProfileStepTrust::ProfileStepTrust;
  bool Ask(kzprj::CPrjProject*) override {
    return kzprj::ManMessageBoxText(kzbld::msg::kTrustSteps, kzbld::Text(kzbld::msg::kTrustSteps),
                                    kzprj::kMbYesNo | kzprj::kIconQuestion) == kzprj::kIdYes;
  }
};

kzbld::StepTrust* box_step_trust(kzsettings::Profile& p) {
  static std::unique_ptr<BoxStepTrust> trust;
  static kzsettings::Profile* for_profile = nullptr;
  if (!trust || for_profile != &p) {
    trust = std::make_unique<BoxStepTrust>(p);
    for_profile = &p;
  }
  return trust.get();
}

[[maybe_unused]] const bool kRunnerHooked = (Seams().run_child = &live_run_child, Seams().step_trust = &box_step_trust, true);

}  // namespace

// Compile's enable rule: the export names a compile target.
bool HasCompileTarget() { return ::YciManDLLGetCompileFilename() != nullptr; }

}  // namespace kzprjmod
