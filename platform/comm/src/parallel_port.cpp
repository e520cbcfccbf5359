// The parallel port of the download channel over the printer driver (or a
// FIFO standing for it).
#include "kzcomm/parallel_port.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

#include "kzsettings/registry.h"

namespace kzcomm {

namespace {

// n of "LPTn" (any case, n 1 to 255), else 0.
int LptNumber(const std::string& name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "LPT"[i]) return 0;
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 255 ? n : 0;
}

}  // namespace

int ResolveParallelName(const std::string& name, std::string& path) {
  const int n = LptNumber(name);
  if (!n) return 10;
  const std::string value = "LPT" + std::to_string(n);
  kzsettings::Value v;
  if (kzsettings::Registry::user().get(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Ports", value, v) ==
          kzsettings::Status::ok &&
      v.type == kzsettings::ValueType::sz && !v.data.empty())
    path = v.data;
  else
    path = "/dev/lp" + std::to_string(n - 1);
  return 0;
}

ParallelPort::~ParallelPort() { Close(); }

int ParallelPort::Open(const std::string& path) {
  if (fd_ >= 0) return 10;
  // Not blocking: a FIFO without its reader, or a printer that is off,
  // fails here instead of holding the caller.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 10;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 10;
  }
  fd_ = fd;
  return 0;
}

void ParallelPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int ParallelPort::Reset() { return fd_ >= 0 && ioctl(fd_, LPRESET) == 0 ? 0 : -1; }

int ParallelPort::Write(const uint8_t* data, size_t length, uint32_t timeout_ms) {
  if (fd_ < 0) return 11;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  size_t done = 0;
  bool refused = false;  // the last write found the port busy
  while (done < length) {
    const ssize_t n = ::write(fd_, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      refused = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    // The printer driver has no readiness to wait on (poll answers at
    // once): a port that stays busy is asked again a millisecond later.
    if (refused) usleep(1000);
    refused = true;
    int wait = -1;
    if (timeout_ms) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      wait = static_cast<int>(left.count());
    }
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, wait) <= 0 && errno != EINTR) break;
  }
  return done > 0 ? 0 : 11;
}

void ParallelPort::Purge() {
  if (fd_ >= 0 && isatty(fd_)) tcflush(fd_, TCIOFLUSH);
}

int ParallelPort::BreakPulse() {
  if (fd_ < 0 || !isatty(fd_)) return -1;
  return tcsendbreak(fd_, 0) == 0 ? 0 : -1;
}

}  // namespace kzcomm
