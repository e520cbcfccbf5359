// Local IPC between processes of one user: the per-user run folder, AF_UNIX
// stream sockets checked by peer credentials, and length-prefixed frames.
// No Qt: a UI loop joins through the socket notifier adapter of platform/ui.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kzsys/clock.h"

namespace kzipc {

// Where the lines that IPC logs go (a refused peer, a bad frame, a refused
// run folder). The default writes "kzipc: TEXT" to standard error.
using LogSink = std::function<void(const std::string&)>;
void set_log_sink(LogSink sink);
void log(const std::string& text);

// The run folder: $XDG_RUNTIME_DIR/kzsuite, or kzsuite-UID in the system's
// temporary folder when XDG_RUNTIME_DIR is unset. Made with mode 0700 when
// missing. Empty, with one line logged, when the folder belongs to another
// user, has a group or other bit, or is not a folder.
std::string run_folder();
// Checks (and makes, mode 0700, when missing) a private folder: "" when it
// may be used, else why not.
std::string check_private_folder(const std::string& path);
// The socket of a named service: RUNFOLDER/GROUP/NAME, the group folder
// made private like the run folder. "" (logged) when refused or too long.
std::string service_socket(const std::string& group, const std::string& name);
// Whether the path fits a socket address.
bool fits_socket_address(const std::string& path);

constexpr uint32_t kMaxFrame = 4096;  // kind byte and payload

struct Frame {
  uint8_t kind = 0;
  std::string payload;
};

enum class Received { Frame, Timeout, Closed, Bad };

// One end of a stream connection; the descriptor is non-blocking and every
// read and write waits at most its deadline.
class Connection {
 public:
  explicit Connection(int fd, kzsys::Clock& clock = kzsys::system_clock());
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void close();

  // Writes one frame whole within the time; false (and closed) otherwise.
  bool send(uint8_t kind, const std::string& payload, uint32_t timeout_ms);
  // Reads one frame within the time. A frame of length 0 or over 4096
  // closes the connection (Bad, logged); the peer's end gives Closed.
  // Timeout leaves a partly read frame buffered for the next call.
  Received receive(Frame& frame, uint32_t timeout_ms);
  // The same for the answer to a frame just sent: the wait on the socket
  // comes first, as the answer has rarely come yet.
  Received await_answer(Frame& frame, uint32_t timeout_ms);
  // Whether a whole frame is already buffered.
  bool frame_buffered() const;
  // The peer's process (SO_PEERCRED, read once); 0 when unknown.
  pid_t peer_pid();

 private:
  Received read_frame(Frame& frame, uint32_t timeout_ms, bool wait_first);
  bool take_buffered(Frame& frame, Received& result);
  int fd_;
  kzsys::Clock& clock_;
  std::string in_;
  pid_t peer_pid_ = -1;  // not read yet
};

// The uid of a connected peer (SO_PEERCRED); false when unknown.
using PeerUid = std::function<bool(int fd, uid_t& uid)>;
bool socket_peer_uid(int fd, uid_t& uid);

// A listening AF_UNIX socket at a path, mode 0600. A live listener at the
// path refuses the start; a stale socket is replaced. The socket file is
// removed when the listener ends.
class Listener {
 public:
  // Null with the reason in error (also logged) when it cannot listen.
  static std::unique_ptr<Listener> listen(const std::string& path, std::string& error);
  ~Listener();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Accepts one waiting connection: null when none waits or when the peer
  // is not of this process's user (closed before any frame, logged).
  std::unique_ptr<Connection> accept();
  // Tests give the credential of the peer.
  void set_peer_uid(PeerUid f) { peer_uid_ = std::move(f); }

 private:
  Listener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  PeerUid peer_uid_ = socket_peer_uid;
};

// Connects to a listener within the time (a listener that accepts nothing
// fills its queue); null with the reason in error, and *timed_out set
// when the time passed.
constexpr uint32_t kConnectMs = 5000;
std::unique_ptr<Connection> connect(const std::string& path, std::string& error, uint32_t timeout_ms = kConnectMs,
                                    bool* timed_out = nullptr);

// Whether something listens at the path.
bool listening(const std::string& path);

// Frames' 4-byte big-endian values.
std::string be32(uint32_t v);
uint32_t be32(const std::string& s, size_t at = 0);

}  // namespace kzipc
