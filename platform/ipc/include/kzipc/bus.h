// The same-user window bus: endpoints with a class and a title, found by
// class (and title), that take copy data and registered messages and
// answer each with a 64-bit value. Sockets RUNFOLDER/bus/PID.N.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzipc/ipc.h"

namespace kzipc {

// Registered message ids by name, from 0xC000, per process.
uint32_t register_message(const std::string& name);

struct Endpoint {
  std::string cls, title;
  pid_t pid = 0;
  bool paired = false;  // started by this bus's spawn_paired
  std::string path;
};

struct Receipt {
  enum class Kind { Copy, Message } kind = Kind::Copy;
  uint32_t tag = 0;           // copy data
  std::string bytes;          // copy data
  std::string name;           // message
  uint32_t message = 0;       // its id here (register_message)
  uint64_t wparam = 0;
  int64_t lparam = 0;
  std::string from_class, from_title;
  pid_t from_pid = 0;         // by the socket's credentials
  // Answers now; the handler's own result is then not sent.
  void reply_early(uint64_t value);
  bool replied = false;
  Connection* connection = nullptr;
};

class Bus;

// An endpoint of this process.
class Receiver {
 public:
  ~Receiver();
  int fd() const { return listener_->fd(); }
  const std::string& path() const { return listener_->path(); }
  const std::string& title() const { return title_; }
  // What finders see from now on (a window's new title).
  void set_title(const std::string& title) { title_ = title; }
  using Handler = std::function<uint64_t(Receipt&)>;
  // Serves what waits (one frame per connection that has one, a new
  // connection is taken and kept for its frames): false when nothing came
  // within the time.
  bool serve(const Handler& handler, uint32_t timeout_ms);
  // The same in two steps, for a loop that waits on each connection
  // itself: a waiting connection (null when none), and the answer to its
  // one frame.
  std::unique_ptr<Connection> accept() { return listener_->accept(); }
  void answer(Connection& c, const Frame& f, const Handler& handler);

 private:
  friend class Bus;
  Receiver(std::unique_ptr<Listener> l, std::string cls, std::string title, std::string token)
      : listener_(std::move(l)), cls_(std::move(cls)), title_(std::move(title)), token_(std::move(token)) {}
  std::unique_ptr<Listener> listener_;
  std::string cls_, title_, token_;
  std::vector<std::unique_ptr<Connection>> open_;
};

class Bus {
 public:
  static constexpr uint32_t kDefaultTimeout = 5000;
  // The folder: RUNFOLDER/bus unless given.
  explicit Bus(std::string folder = "");
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  bool usable() const { return !folder_.empty(); }

  // Makes an endpoint; null (error set) when it cannot.
  std::unique_ptr<Receiver> listen(const std::string& cls, const std::string& title, std::string& error);
  // The sender's own class and title as receivers see them.
  void set_identity(const std::string& cls, const std::string& title) { cls_ = cls, title_ = title; }

  // Live endpoints of the class (and title), case-sensitively, in creation
  // order; stale sockets are removed.
  std::vector<Endpoint> find(const std::string& cls, const std::optional<std::string>& title = std::nullopt);
  // Every live endpoint, in creation order.
  std::vector<Endpoint> find_all();
  // Whether the endpoint still listens (its held connection sound, else
  // a new one taken).
  bool alive(const Endpoint& e);
  // Waits until an endpoint of the class exists.
  std::optional<Endpoint> wait_endpoint(const std::string& cls, uint32_t timeout_ms);

  // The receiver's answer, or 0 with timed_out(). Nothing is served
  // meanwhile. The connection stays open for the next call to the same
  // endpoint; one the receiver dropped is made anew.
  uint64_t send(const Endpoint& e, uint32_t tag, const std::string& bytes, uint32_t timeout_ms = kDefaultTimeout);
  uint64_t send_message(const Endpoint& e, const std::string& name, uint64_t wparam, int64_t lparam,
                        uint32_t timeout_ms = kDefaultTimeout);
  bool timed_out() const { return timed_out_; }

  // Starts argv with a fresh token in KZSUITE_IPC_TOKEN: its endpoints
  // are paired to this bus. -1 when it cannot start.
  pid_t spawn_paired(const std::vector<std::string>& argv);

 private:
  std::vector<Endpoint> scan(const std::string* cls, const std::optional<std::string>& title);
  uint64_t call(const Endpoint& e, uint8_t kind, const std::string& payload, uint32_t timeout_ms);
  std::string folder_;
  std::string cls_, title_;
  std::vector<std::string> tokens_;
  std::map<std::string, std::unique_ptr<Connection>> held_;  // by socket path
  // The held connection alive() has just found sound: the next call to
  // it need not look again.
  std::string checked_;
  bool timed_out_ = false;
};

}  // namespace kzipc
