// The command runner and its exports. The loop waits in poll() on the pipe
// (10 ms at most, so that the child's end is seen) and lets the Qt event
// loop run between reads: the IDE stays responsive and the stop request can
// arrive during the run.
#include "runner.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bars/output.h"
#include "cmnmod.h"
#include "kzsys/clock.h"
#include "kzsys/cmdline.h"
#include "kzsys/event.h"
#include "kzsys/toolroot.h"

namespace kzcmn {

namespace {

constexpr uint32_t kStrRuncon = 8039, kStrNotFound = 8040;
constexpr char kStopEvent[] = "YciTee";

// An output file written beside its target and renamed over it at the end.
// A target that already is an empty file of ours with no other name (a
// reserved temporary name, as the version queries pass) is written in place
// instead: a rename over an existing file makes the file system write the
// new file out at once, which costs more than a short tool's whole run.
struct RedirectFile {
  int fd = -1;
  bool inPlace = false;
  std::string path, temp;
  bool open(const std::string& target) {
    path = target;
    struct stat was;
    if (::lstat(target.c_str(), &was) == 0 && S_ISREG(was.st_mode) && was.st_size == 0 && was.st_nlink == 1 &&
        was.st_uid == ::geteuid()) {
      const int f = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat now;
      if (f >= 0 && ::fstat(f, &now) == 0 && now.st_dev == was.st_dev && now.st_ino == was.st_ino && now.st_size == 0) {
        fd = f;
        inPlace = true;
        return true;
      }
      if (f >= 0) ::close(f);
    }
    const size_t slash = target.rfind('/');
    temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".kzrunXXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    return fd >= 0;
  }
  void write_all(const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  void finish() {
    if (fd < 0) return;
    fchmod(fd, 0644);
    ::close(fd);
    fd = -1;
    if (!inPlace && std::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
  }
  // A run that did not start leaves the target as it was.
  void discard() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
    if (!inPlace) ::unlink(temp.c_str());
  }
};

}  // namespace

CCommandRunner::CCommandRunner() : env_(true) {}

CCommandRunner::~CCommandRunner() = default;

void CCommandRunner::close_stop_event() { stopEvent_.reset(); }

bool CCommandRunner::stop() {
  if (!stopEvent_) return true;
  stopEvent_->set();
  return true;
}

int32_t CCommandRunner::run(const std::string& command, const char* redirect, bool show) {
  if (pid_ > 0) return -1;  // one command at a time
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  RedirectFile file;
  const bool to_file = redirect && *redirect && file.open(redirect);
  if (!stopEvent_) stopEvent_ = kzsys::NamedEvent::create(kStopEvent, false);
  if (stopEvent_) stopEvent_->reset();

  // Output into a file needs no console: the tool starts directly (one
  // process, not two), and a stop request is its interrupt from here. The
  // live runs go through runcon.
  const bool direct = to_file;
  std::vector<std::string> argv = kzsys::SplitCommandLine(command);
  if (!direct) {
    const std::string name = text_cp932(kStrRuncon);
    const std::string runcon = kzsys::tool_root() + "bin/" + name;
    if (access(runcon.c_str(), X_OK) != 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      char msg[512];
      std::snprintf(msg, sizeof msg, text_cp932(kStrNotFound).c_str(), name.c_str());
      display(msg, false);
      return -1;
    }
    argv.insert(argv.begin(), runcon);
  }
  kzsys::ProcessOptions opts;
  opts.new_process_group = direct;
  env_.apply(opts);
  opts.stdin_path = "/dev/null";
  opts.output_fd = fds[1];
  opts.close_other_fds = true;
  pid_t pid = 0;
  const bool started = kzsys::spawn_process(argv, opts, pid);
  ::close(fds[1]);
  if (!started) {
    ::close(fds[0]);
    file.discard();
    return -1;
  }
  pid_ = pid;
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  CommandLineSplitter splitter;
  auto show_line = [show](const std::string& line) {
    if (show) display(line, false);
  };
  int status = 0;
  bool ended = false, eof = false;
  char buf[65536];
  bool interrupted = false;
  while (!eof) {
    if (!ended) ended = kzsys::try_wait_process(pid, status);
    if (direct && !ended && !interrupted && stopEvent_ && stopEvent_->is_set()) {
      ::kill(-pid, SIGINT);
      interrupted = true;
    }
    pollfd p = {fds[0], POLLIN, 0};
    ::poll(&p, 1, ended ? 0 : 10);
    bool got = false;
    // What waits, at each wake-up; a tool that writes faster than the
    // window takes it gets the event loop every 10 ms all the same.
    const uint64_t woke = kzsys::monotonic_ms();
    while (kzsys::monotonic_ms() - woke < 10) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n > 0) {
        got = true;
        if (to_file) file.write_all(buf, static_cast<size_t>(n));
        else splitter.feed(buf, static_cast<size_t>(n), show_line);
        continue;
      }
      if (n == 0) eof = true;
      else if (errno == EINTR) continue;
      break;
    }
    QCoreApplication::processEvents();
    if (ended && !got) break;
  }
  if (!ended) status = kzsys::wait_process(pid);
  if (!to_file && show) {
    const std::string rest = splitter.take_rest();
    if (!rest.empty()) display(rest, false);
  }
  ::close(fds[0]);
  file.finish();
  pid_ = 0;
  if (COutputView* v = output()) v->flush();
  QCoreApplication::processEvents();
  return status;
}

int32_t CCommandRunner::set_env(const char* name, const char* value) {
  if (!name || !*name || std::strchr(name, '=')) return 0;
  if (value) env_.set_exact(name, value);
  else env_.remove(name);
  return 1;
}

int32_t CCommandRunner::get_env(const char* name, char* buffer, int32_t size) const {
  std::string v;
  if (!name || !env_.get(name, v)) return 0;
  const int32_t len = static_cast<int32_t>(v.size());
  if (!buffer || size <= len) return len + 1;
  std::memcpy(buffer, v.c_str(), v.size() + 1);
  return len;
}

}  // namespace kzcmn

using namespace kzcmn;

CMN_API int32_t YciCmnExecCommand(const char* command, int32_t show) {
  if (!module().runner || !command) return -1;
  return module().runner->run(command, nullptr, show != 0);
}

CMN_API int32_t YciCmnExecRedirectFile(const char* command, const char* path) {
  if (!module().runner || !command) return -1;
  return module().runner->run(command, path, true);
}

CMN_API int32_t YciCmnStopCommand() { return module().runner ? (module().runner->stop() ? 1 : 0) : 1; }

CMN_API int32_t YciCmnSetEnvironmentVariable(const char* name, const char* value) {
  return module().runner ? module().runner->set_env(name, value) : 0;
}

CMN_API int32_t YciCmnGetEnvironmentVariable(const char* name, char* buffer, int32_t size) {
  return module().runner ? module().runner->get_env(name, buffer, size) : 0;
}
