// An endpoint of this process on the window bus, served in the UI loop
// (the main frame's, an add-in's own): each copy data or message that
// arrives goes to the handler, whose result is the sender's answer (unless
// the handler replied early). A sender's connection is kept for its frames
// until it ends: the loop waits on each, so a slow sender never holds the
// window. A frame is served as soon as its socket is readable, in the
// notifier's own call; the frames a sender wrote together are served in
// that call too, one after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzipc/bus.h"

namespace kzui {

class IpcNotifier;

class BusEndpoint {
 public:
  using Handler = std::function<uint64_t(kzipc::Receipt&)>;
  // what: the endpoint's owner, for the log line when it cannot be made.
  BusEndpoint(kzipc::Bus& bus, const std::string& cls, const std::string& title, Handler handler, const std::string& what);
  ~BusEndpoint();
  BusEndpoint(const BusEndpoint&) = delete;
  BusEndpoint& operator=(const BusEndpoint&) = delete;
  bool listening() const { return receiver_ != nullptr; }
  // What finders see from now on.
  void set_title(const std::string& title);

 private:
  void accept();
  void readable(uint64_t id);
  struct Pending {
    std::unique_ptr<kzipc::Connection> connection;
    std::unique_ptr<kzui::IpcNotifier> notifier;
    bool serving = false;  // its answer is being made (the handler may run a loop)
    bool held = false;     // its notifier quiet until that answer is out
  };
  void make_room();
  Handler handler_;
  std::unique_ptr<kzipc::Receiver> receiver_;
  std::unique_ptr<kzui::IpcNotifier> notifier_;
  std::map<uint64_t, std::unique_ptr<Pending>> pending_;
  uint64_t next_ = 1;
};

}  // namespace kzui
