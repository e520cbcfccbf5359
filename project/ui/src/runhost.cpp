// The module's runner of a build's children: every tool runs from its
// argument vector in its own process group, its output goes line by line to
// the output window while it runs, and the event loop is served meanwhile
// (the Stop button, repaints): reading stops after 10 ms at most, so that
// a tool that writes faster than its lines are shown cannot hold it. An
// abort request interrupts the child's group as a console Ctrl-C would; a
// group that ignores it is killed after a grace time.
#include <errno.h>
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
#include "kzsys/clock.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "window.h"

namespace kzprjmod {

namespace {

constexpr uint64_t kReadSliceMs = 10;   // reading before the event loop runs
constexpr uint64_t kAbortGraceMs = 5000;  // from the interrupt to the kill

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
  auto show_lines = [&] {
    size_t at = 0;
    for (size_t nl; (nl = partial.find('\n', at)) != std::string::npos; at = nl + 1) {
      std::string line = partial.substr(at, nl - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (show) kzopt::host().display_string(kzbld::ToolLineText(line, env) + "\r\n", 0);
    }
    partial.erase(0, at);
  };
  // Reads what waits, for one slice at most; true when something came.
  auto drain = [&] {
    if (fds[0] < 0) return false;
    bool got = false;
    char buf[4096];
    const uint64_t start = kzsys::monotonic_ms();
    do {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got = true;
      partial.append(buf, static_cast<size_t>(n));
      show_lines();
    } while (kzsys::monotonic_ms() - start < kReadSliceMs);
    return got;
  };
  kzbld::ExecutionState& exec = CManagerModule::instance().execution();
  bool interrupted = false, killed = false;
  uint64_t interruptedAt = 0;
  int status = -1;
  // Until the child has ended and nothing more waits in the pipe (what it
  // left running in its group may still write).
  for (bool ended = false;;) {
    if (!ended) ended = kzsys::wait_process_for(pid, 10, status);
    if (!drain() && ended) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!interrupted && exec.IsAbortRequested()) {
      ::kill(-pid, SIGINT);
      interrupted = true;
      interruptedAt = kzsys::monotonic_ms();
    } else if (interrupted && !killed && kzsys::monotonic_ms() - interruptedAt >= kAbortGraceMs) {
      ::kill(-pid, SIGKILL);
      killed = true;
    }
  }
  if (show && !partial.empty()) kzopt::host().display_string(kzbld::ToolLineText(partial, env) + "\r\n", 0);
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
