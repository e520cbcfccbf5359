// Run folder, AF_UNIX sockets with peer credentials, and frames.
#include "kzipc/ipc.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace kzipc {

namespace {
// Built on first use, like sink() below, so log() also works while other files' static objects are
// still being set up.
std::mutex& log_lock() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}

// Zeroing the address first leaves the copied path zero-terminated, and a path that would fill
// sun_path completely is refused to keep room for that last zero.
bool make_address(const std::string& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.data(), path.size());
  return true;
}

int stream_socket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Compares before subtracting: both times are unsigned, so a passed deadline would otherwise wrap
// to a huge wait.
int remaining(kzsys::Clock& clock, uint64_t deadline) {
  const uint64_t now = clock.now_ms();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}
}  // namespace

// An empty sink sends later lines back to stderr.
void set_log_sink(LogSink s) {
  const std::lock_guard<std::mutex> g(log_lock());
  sink() = std::move(s);
}

void log(const std::string& text) {
  const std::lock_guard<std::mutex> g(log_lock());
  if (sink()) {
    // The sink runs with the lock held, so it must not call log() or set_log_sink() itself: the
    // mutex is not recursive.
    sink()(text);
    return;
  }
  std::fprintf(stderr, "kzipc: %s\n", text.c_str());
}

// Most significant byte first: 258 becomes the bytes 0, 0, 1, 2.
std::string be32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Bytes past the end count as zero, so a short string is never overread. The unsigned cast keeps
  // bytes of 0x80 and above from spreading their sign over the higher bits.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(at + i < s.size() ? s[at + i] : 0);
  return v;
}

bool fits_socket_address(const std::string& path) {
  sockaddr_un a;
  return make_address(path, a);
}

// Returns the reason for a refusal, or an empty string when the folder can be used. The last
// folder of the path is made if missing, its parents are not, and one that already exists must
// pass the same checks.
std::string check_private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return path + ": " + std::strerror(errno);
  struct stat st;
  // lstat looks at a symbolic link itself, so a link at this path fails the folder test even when
  // it points to a good folder.
  if (::lstat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return path + ": not a folder";
  if (st.st_uid != ::getuid()) return path + ": belongs to another user";
  // Any group or other bit refuses the folder: 0750 & 077 leaves 050.
  if ((st.st_mode & 077) != 0) return path + ": open to group or others";
  return "";
}

std::string run_folder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string path;
  // A variable that is set but empty counts as unset. The fallback puts the uid in the name, as in
  // /tmp/kzsuite-1000, because users share the temporary folder.
  if (xdg && *xdg) {
    path = std::string(xdg) + "/kzsuite";
  } else {
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    if (ec || tmp.empty()) tmp = "/tmp";
    path = tmp + "/kzsuite-" + std::to_string(::getuid());
  }
  const std::string why = check_private_folder(path);
  if (!why.empty()) {
    log("run folder refused: " + why);
    return "";
  }
  return path;
}

std::string service_socket(const std::string& group, const std::string& name) {
  const std::string run = run_folder();
  if (run.empty()) return "";
  const std::string folder = run + "/" + group;
  const std::string why = check_private_folder(folder);
  if (!why.empty()) {
    log("run folder refused: " + why);
    return "";
  }
  const std::string path = folder + "/" + name;
  if (!fits_socket_address(path)) {
    log(path + ": too long for a socket address");
    return "";
  }
  return path;
}

// For a connected socket the kernel recorded these credentials at connect or listen time; they are
// not what the peer claims in its data.
bool socket_peer_uid(int fd, uid_t& uid) {
  ucred c{};
  socklen_t n = sizeof c;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &n) != 0 || n != sizeof c) return false;
  uid = c.uid;
  return true;
}

// Takes over the descriptor and makes it non-blocking, which connect() leaves to this place. The
// time-outs of send() and read_frame() depend on it: they wait in poll, not in the socket calls.
Connection::Connection(int fd, kzsys::Clock& clock) : fd_(fd), clock_(clock) {
  if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Connection::~Connection() { close(); }

void Connection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Connection::send(uint8_t kind, const std::string& payload, uint32_t timeout_ms) {
  // The length on the wire counts the kind byte too, hence the 1 added to the payload.
  if (fd_ < 0 || payload.size() + 1 > kMaxFrame) return false;
  // One write for the frame: its length, kind and payload together.
  std::string frame;
  frame.reserve(5 + payload.size());
  frame += be32(static_cast<uint32_t>(payload.size() + 1));
  frame += static_cast<char>(kind);
  frame += payload;
  // One deadline covers the whole frame, however many partial writes it takes.
  const uint64_t deadline = clock_.now_ms() + timeout_ms;
  size_t done = 0;
  while (done < frame.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      const int left = remaining(clock_, deadline);
      // A poll that ran out also goes round again: one last send is tried, and the next pass finds
      // no time left.
      if (left > 0 && ::poll(&p, 1, left) >= 0) continue;
      if (left > 0 && errno == EINTR) continue;
    }
    // Part of the frame may already be out, and the peer would read a following frame as the rest
    // of it, so the connection can't be kept.
    close();
    return false;
  }
  return true;
}

bool Connection::frame_buffered() const {
  if (in_.size() < 4) return false;
  const uint32_t n = be32(in_);
  // A bad length counts as buffered, since take_buffered() can report it without reading more.
  return n == 0 || n > kMaxFrame || in_.size() >= 4 + n;
}

// True means result is set, by a whole frame or a bad length; false means more bytes are needed.
// For kind 1 with payload "ab" the length is 3: seven bytes are removed, and the payload is the
// two from index 5. Bytes of later frames stay in in_.
bool Connection::take_buffered(Frame& frame, Received& result) {
  if (in_.size() < 4) return false;
  const uint32_t n = be32(in_);
  if (n == 0 || n > kMaxFrame) {
    log("frame of length " + std::to_string(n) + " refused, connection closed");
    close();
    // After a bad length the start of the next frame can't be found, so the rest is dropped and
    // later reads report Closed.
    in_.clear();
    result = Received::Bad;
    return true;
  }
  if (in_.size() < 4 + n) return false;
  frame.kind = static_cast<uint8_t>(in_[4]);
  frame.payload.assign(in_, 5, n - 1);
  in_.erase(0, 4 + n);
  result = Received::Frame;
  return true;
}

Received Connection::receive(Frame& frame, uint32_t timeout_ms) { return read_frame(frame, timeout_ms, false); }

Received Connection::await_answer(Frame& frame, uint32_t timeout_ms) { return read_frame(frame, timeout_ms, true); }

Received Connection::read_frame(Frame& frame, uint32_t timeout_ms, bool wait_first) {
  Received r;
  // Comes before the descriptor check, so frames that arrived before a close are still handed out.
  if (take_buffered(frame, r)) return r;
  if (fd_ < 0) return Received::Closed;
  const uint64_t deadline = clock_.now_ms() + timeout_ms;
  char buf[4096];
  // A wait on the socket itself: false (r set) when the time is over or
  // the wait failed, else the read goes on.
  auto wait = [&] {
    const int left = remaining(clock_, deadline);
    if (left <= 0) return r = Received::Timeout, false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) < 0 && errno != EINTR) {
      close();
      return r = Received::Closed, false;
    }
    return true;
  };
  // With a time-out of 0, receive() still tries one read, while await_answer() returns Timeout
  // without reading the socket.
  if (wait_first && !wait()) return r;
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      in_.append(buf, static_cast<size_t>(n));
      if (take_buffered(frame, r)) return r;
      continue;
    }
    if (n == 0) {
      close();
      return Received::Closed;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      close();
      return Received::Closed;
    }
    if (!wait()) return r;
  }
}

pid_t Connection::peer_pid() {
  // A negative value means not asked yet. The first answer is kept, even past close(); 0 stands
  // for unknown.
  if (peer_pid_ < 0) {
    ucred c{};
    socklen_t n = sizeof c;
    peer_pid_ = fd_ >= 0 && ::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &c, &n) == 0 ? c.pid : 0;
  }
  return peer_pid_;
}

std::unique_ptr<Listener> Listener::listen(const std::string& path, std::string& error) {
  sockaddr_un a;
  if (!make_address(path, a)) {
    error = path + ": too long for a socket address";
    log(error);
    return nullptr;
  }
  // Must come before the unlink below, which would otherwise take the path from a running
  // listener.
  if (listening(path)) {
    error = path + ": another process listens there";
    log(error);
    return nullptr;
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a stale socket is replaced; any other file stays.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
      error = path + ": exists and is not a stale socket of this user";
      log(error);
      return nullptr;
    }
    ::unlink(path.c_str());
  }
  const int fd = stream_socket();
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    log(error);
    return nullptr;
  }
  // The socket is made 0600 from the start, under a name of its own, and
  // appears at the path only when it listens: a finder never takes it for
  // a stale one.
  const std::string made = path + ".new";
  sockaddr_un m;
  // When only the longer name doesn't fit, the socket is bound at the path directly and the rename
  // is skipped.
  if (!make_address(made, m)) make_address(path, m);
  const std::string bound = m.sun_path;
  ::unlink(made.c_str());
  // 0777 without 0177 gives 0600. The mask belongs to the whole process, so it is put back right
  // after the bind.
  const mode_t old = ::umask(0177);
  const int b = ::bind(fd, reinterpret_cast<sockaddr*>(&m), sizeof m);
  const int e = errno;
  ::umask(old);
  if (b != 0 || ::chmod(bound.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 ||
      (bound != path && ::rename(bound.c_str(), path.c_str()) != 0)) {
    error = path + ": " + std::strerror(b != 0 ? e : errno);
    log(error);
    ::close(fd);
    // Only after a successful bind is the file at this name the one made here.
    if (b == 0) ::unlink(bound.c_str());
    return nullptr;
  }
  return std::unique_ptr<Listener>(new Listener(fd, path));
}

Listener::~Listener() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

// Returns the next peer of this user, or null once the queue is empty or accept4 fails. It doesn't
// wait, as the listening socket is non-blocking; refused peers are closed and passed over.
std::unique_ptr<Connection> Listener::accept() {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    uid_t uid = 0;
    if (!peer_uid_(fd, uid) || uid != ::getuid()) {
      log(path_ + ": peer of uid " + std::to_string(uid) + " refused");
      ::close(fd);
      continue;
    }
    return std::make_unique<Connection>(fd);
  }
}

std::unique_ptr<Connection> connect(const std::string& path, std::string& error, uint32_t timeout_ms,
                                    bool* timed_out) {
  if (timed_out) *timed_out = false;
  sockaddr_un a;
  if (!make_address(path, a)) {
    error = path + ": too long for a socket address";
    return nullptr;
  }
  // Left blocking, unlike stream_socket(), so that the send time-out below can bound the connect.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  // A local connect waits only while the listener's queue is full (a
  // receiver that accepts nothing): the send time-out bounds that wait.
  const uint32_t ms = std::max<uint32_t>(timeout_ms, 1);
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int r;
  do r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    if (timed_out && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS)) *timed_out = true;
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  tv = timeval{};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // The listener must be of this user too: nobody else receives our lines.
  uid_t uid = 0;
  if (!socket_peer_uid(fd, uid) || uid != ::getuid()) {
    error = path + ": listener of uid " + std::to_string(uid) + " refused";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<Connection>(fd);
}

// Tests by really connecting, so a live listener sees a connection that ends at once. The socket
// is non-blocking, which makes a full queue show as EAGAIN instead of a wait.
bool listening(const std::string& path) {
  sockaddr_un a;
  if (!make_address(path, a)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // A full queue is a listener that accepts nothing yet: alive.
  const bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EAGAIN;
  ::close(fd);
  return live;
}

}  // namespace kzipc
