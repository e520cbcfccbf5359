// The toolbar's build requests: the build driver with the module's host,
// except that every tool runs with its output shown line by line while it
// runs, and the event loop served meanwhile (the Stop button, repaints).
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
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "window.h"

namespace kzprjmod {

namespace {

// The module's host with live tool runs; everything else goes to it.
class LiveRunHost : public kzopt::Host {
 public:
  explicit LiveRunHost(kzopt::Host& base) : base_(base) {}
  int message_box(int id, const std::string& b, const std::string& a, bool out, int style) override {
    return base_.message_box(id, b, a, out, style);
  }
  void display_string(const std::string& t, int kind) override { base_.display_string(t, kind); }
  void display_color_string(const std::string& t, uint32_t c) override { base_.display_color_string(t, c); }
  int can_save_file(const std::string& p) override { return base_.can_save_file(p); }
  int exec_redirect_file(const std::string& c, const std::string& f) override { return base_.exec_redirect_file(c, f); }
  std::string update_build_info(int k, const std::string& s) override { return base_.update_build_info(k, s); }
  int manager_mode(int n) override { return base_.manager_mode(n); }
  std::string env_value(const std::string& n) override { return base_.env_value(n); }
  bool begin_execution(int k) override { return base_.begin_execution(k); }
  void end_execution() override { base_.end_execution(); }
  std::string option_directory() override { return base_.option_directory(); }
  std::string current_directory() override { return base_.current_directory(); }
  int xset_rora() override { return base_.xset_rora(); }
  std::string tool_root() override { return base_.tool_root(); }

  int exec_command(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                   const std::string& out_file, bool show) override {
    if (argv.empty()) return -1;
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
    running_ = pid;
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
        if (show) display_string(line + "\r\n", 0);
      }
      if (last && !partial.empty()) {
        if (show) display_string(partial + "\r\n", 0);
        partial.clear();
      }
    };
    int status = -1;
    while (!kzsys::wait_process_for(pid, 10, status)) {
      drain(false);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    drain(true);
    if (fds[0] >= 0) ::close(fds[0]);
    running_ = -1;
    return CManagerModule::instance().execution().IsAbortRequested() ? -1 : status;
  }
  void stop_command() override {
    if (running_ > 0) ::kill(-running_, SIGTERM);
    base_.stop_command();
  }

 private:
  kzopt::Host& base_;
  pid_t running_ = -1;
};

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

LiveRunHost* g_live = nullptr;
bool g_abort_written = false;

kzprj::CPrjMember* compile_target() {
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  if (!w) return nullptr;
  kzbld::CompileSelection sel;
  // Asked on every idle pass: a common module without editor windows is
  // not asked (a report each time would flood the user).
  CDLLFuncWrap* wrap = GetFuncWrap();
  if (!wrap || !wrap->cmn.YciCmnGetActiveFilename.bound()) return kzbld::FindCompileTarget(w, sel);
  const char* active = CallYciCmnGetActiveFilename();
  if (active && *active) sel.activeFile = kzsys::from_native(active);
  return kzbld::FindCompileTarget(w, sel);
}

}  // namespace

bool HasCompileTarget() { return compile_target() != nullptr; }

int RunBuildRequest(int kind) {
  CManagerModule& m = CManagerModule::instance();
  kzbld::CManSetting* settings = ManagerSettings();
  kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
  kzprj::CPrjProject* project = w ? w->GetActiveProject() : nullptr;
  if (!settings || !project || g_live) return -1;
  kzprj::CPrjMember* member = kind == 2 ? compile_target() : nullptr;
  if (kind == 2 && !member) return -1;
  CallYciCmnInitExec();
  LiveRunHost live(kzopt::host());
  kzopt::Host* before = kzopt::set_host(&live);
  g_live = &live;
  g_abort_written = false;
  kzbld::BuildEngine engine(*settings, m.execution());
  BoxStepTrust trust(settings->profile());
  engine.SetStepTrust(&trust);
  const int r = kind == 2 ? engine.Compile(project, member) : kind == 3 ? engine.Make(project) : engine.Build(project);
  g_live = nullptr;
  kzopt::set_host(before);
  return r;
}

void StopBuildRequest() {
  CManagerModule& m = CManagerModule::instance();
  if (m.execution().GetExecutionKind() == 0) return;
  if (!g_abort_written) {
    g_abort_written = true;
    kzopt::host().display_string(kzbld::Text(kzbld::msg::kAborting) + "\r\n", 0);
  }
  m.execution().RequestAbort();
  kzopt::host().stop_command();
}

}  // namespace kzprjmod
