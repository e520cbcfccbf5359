// A kill at a chosen moment of a save: a watch on a folder that waits for
// the first entry made or written there whose name holds a text (the
// file's name: its own entry written in place, or a save's temporary
// beside it) and then ends a process with SIGKILL, or gives up when that
// process ends first. Event-driven (inotify and a pidfd): no time decides
// it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace kztest {

class KillAt {
 public:
  // Watches folder from now on: made before the process starts.
  explicit KillAt(const std::string& folder) {
    fd_ = ::inotify_init1(IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~KillAt() {
    if (fd_ >= 0) ::close(fd_);
  }
  KillAt(const KillAt&) = delete;
  KillAt& operator=(const KillAt&) = delete;
  bool ok() const { return fd_ >= 0; }

  // Waits for an entry whose name holds part to be made or written and
  // kills pid (still to be reaped by the caller): true when it was killed
  // so, false when pid ended first.
  bool kill_when_written(pid_t pid, const std::string& part) {
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 || fd_ < 0) {
      if (pidfd >= 0) ::close(pidfd);
      return false;
    }
    bool killed = false;
    alignas(struct inotify_event) char buf[4096];
    for (bool done = false; !done;) {
      struct pollfd p[2] = {{fd_, POLLIN, 0}, {pidfd, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      if (p[0].revents & POLLIN) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
          if (e->len && std::string(e->name).find(part) != std::string::npos) {
            killed = ::kill(pid, SIGKILL) == 0;
            done = true;
            break;
          }
          at += ssize_t(sizeof(struct inotify_event) + e->len);
        }
        if (done) break;
      }
      if (p[1].revents & POLLIN) done = true;
    }
    ::close(pidfd);
    return killed;
  }

 private:
  int fd_ = -1;
};

}  // namespace kztest
