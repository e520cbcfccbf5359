// The TCP connection of the emulator links: IPv4, every call bounded by its
// deadline, and a pipe that wakes a waiting call when another thread cancels
// it. Sends never block (MSG_DONTWAIT, then poll); a receive first spins on
// non-blocking receives for a few microseconds when the process may run on
// more than one processor (a loopback peer's reply mostly comes within them:
// no sleep, no wake-up of this thread, and the peer's send wakes nobody, half
// of a round trip on a virtual machine), then waits in a blocking recv for at
// most one short slice (one system call and a direct wake-up, as a plain
// blocking read; without the spin the wait starts there), and only after the
// slice in poll on the socket and the cancel pipe. A cancel ends a wait at once in the spin and in
// poll, and at the slice's end within it.
#include "kzcomm/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "kzsettings/registry.h"

namespace kzcomm {

int LookupEmulatorPort(uint16_t& port) {
  kzsettings::Value v;
  if (kzsettings::Registry::user().get(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv", v) ==
          kzsettings::Status::ok &&
      v.type == kzsettings::ValueType::dword && v.number > 0 && v.number <= 0xFFFF) {
    port = static_cast<uint16_t>(v.number);
    return 0;
  }
  servent result{}, *found = nullptr;
  char buffer[1024];
  if (getservbyname_r("kvicesv", nullptr, &result, buffer, sizeof buffer, &found) == 0 && found) {
    port = ntohs(static_cast<uint16_t>(found->s_port));
    return 0;
  }
  return 41;
}

namespace {

// With one processor the spin would only keep the peer from answering:
// the processors this process may run on count, not those online (a
// process pinned to one core of many).
bool Spins() {
  static const bool many = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
    return sysconf(_SC_NPROCESSORS_ONLN) > 1;
  }();
  return many;
}

}  // namespace

TcpSocket::TcpSocket(kzsys::Clock* clock) : clock_(clock ? clock : &kzsys::system_clock()) {}

TcpSocket::~TcpSocket() { Close(); }

int TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeout_ms, bool largeSendBuffer) {
  if (fd_ >= 0) return 10;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 40;
  sockaddr_in address{};
  std::memcpy(&address, list->ai_addr, sizeof address);
  freeaddrinfo(list);
  address.sin_port = htons(port);

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return 10;
  if (pipe2(cancel_, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(fd);
    return 10;
  }
  fd_ = fd;
  const uint64_t deadline = clock_->now_ms() + timeout_ms;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    if (error == EINPROGRESS) {
      socklen_t len = sizeof error;
      error = WaitFor(POLLOUT, deadline) != 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0
                  ? ETIMEDOUT
                  : error;
    }
    if (error != 0) {
      Close();
      return 36;
    }
  }
  if (largeSendBuffer) {
    const int size = 16384;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Blocking from here on for the receive's slice; sends say MSG_DONTWAIT.
  const timeval slice{0, kSliceMs * 1000};
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0) {
    Close();
    return 10;
  }
  return 0;
}

void TcpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  for (int& p : cancel_)
    if (p >= 0) ::close(p), p = -1;
  fd_ = -1;
}

// The byte goes in before the flag: a clear that sees the flag finds it.
void TcpSocket::Cancel() {
  if (cancel_[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(cancel_[1], &c, 1);
    cancelled_.store(true);
  }
}

// Only a cancel since the last clear costs a read of the pipe.
void TcpSocket::ClearCancel() {
  if (cancelled_.exchange(false)) DrainCancel();
}

void TcpSocket::DrainCancel() {
  char drain[16];
  if (cancel_[0] >= 0)
    while (::read(cancel_[0], drain, sizeof drain) > 0) {
    }
}

// 0 when the socket is ready for events before the deadline; 1 on time-out,
// cancel or a failed poll.
int TcpSocket::WaitFor(short events, uint64_t deadline) {
  for (;;) {
    const uint64_t now = clock_->now_ms();
    if (now >= deadline) return 1;
    pollfd p[2] = {{fd_, events, 0}, {cancel_[0], POLLIN, 0}};
    const int r = poll(p, 2, static_cast<int>(deadline - now));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return 1;
    if (p[1].revents) {
      cancelled_.store(false);
      DrainCancel();
      return 1;
    }
    if (p[0].revents) return 0;
  }
}

int TcpSocket::Send(const uint8_t* data, size_t length, uint32_t timeout_ms) {
  if (fd_ < 0) return 11;
  // The clock is read only when the send buffer is full: a frame mostly
  // goes out in its first call.
  uint64_t deadline = 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::send(fd_, data + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return 11;
    if (deadline == 0) deadline = clock_->now_ms() + timeout_ms;
    if (WaitFor(POLLOUT, deadline) != 0) return 11;
  }
  return 0;
}

namespace {

// One receive without waiting: 0 with got set, 17 at the peer's close or a
// failure, -1 when nothing is there yet.
int ReceiveWaiting(int fd, uint8_t* buffer, size_t capacity, size_t& got, int flags = MSG_DONTWAIT) {
  const ssize_t n = ::recv(fd, buffer, capacity, flags);
  if (n > 0) {
    got = static_cast<size_t>(n);
    return 0;
  }
  return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ? 17 : -1;
}

}  // namespace

int TcpSocket::Receive(uint8_t* buffer, size_t capacity, size_t& got, uint32_t timeout_ms) {
  got = 0;
  if (fd_ < 0) return 17;
  const bool slice = timeout_ms >= uint32_t(kSliceMs);
  const bool spin = slice && Spins();
  uint64_t deadline = 0;
  if (slice && !spin) {
    // Without the spin the slice's blocking receive comes first: it takes
    // what is already waiting as a non-blocking one would, and a reply
    // still to come costs no second call (one system call a reply, as a
    // plain blocking read). The clock is read only when the slice passed
    // without a byte: the wait may then last up to one slice beyond the
    // time-out, never less than it.
    if (!cancelled_.load())
      if (const int r = ReceiveWaiting(fd_, buffer, capacity, got, 0); r >= 0) return r;
    deadline = clock_->now_ms() + timeout_ms;
  } else {
    // What is already waiting is taken before any clock is read: the
    // one-byte receives of a reply mostly find their byte there.
    if (!cancelled_.load())
      if (const int r = ReceiveWaiting(fd_, buffer, capacity, got); r >= 0) return r;
    deadline = clock_->now_ms() + timeout_ms;
  }
  // The spin, then the slice: only when the deadline lies beyond the slice
  // and no cancel waits.
  if (spin) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinUs);
    while (!cancelled_.load()) {
      if (const int r = ReceiveWaiting(fd_, buffer, capacity, got); r >= 0) return r;
      if (std::chrono::steady_clock::now() >= end) break;
    }
    if (!cancelled_.load())
      if (const int r = ReceiveWaiting(fd_, buffer, capacity, got, 0); r >= 0) return r;
  }
  for (;;) {
    if (const int r = ReceiveWaiting(fd_, buffer, capacity, got); r >= 0) return r;
    if (WaitFor(POLLIN, deadline) != 0) return 17;
  }
}

}  // namespace kzcomm
