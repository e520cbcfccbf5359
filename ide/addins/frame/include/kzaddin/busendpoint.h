// An add-in's own endpoint on the window bus, served in the UI loop: each
// copy data or message that arrives goes to the handler, whose result is
// the sender's answer (unless the handler replied early).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzipc/bus.h"

namespace kzui {
class IpcNotifier;
}

namespace kzaddin {

class BusEndpoint {
 public:
  using Handler = std::function<uint64_t(kzipc::Receipt&)>;
  BusEndpoint(kzipc::Bus& bus, const std::string& cls, const std::string& title, Handler handler);
  ~BusEndpoint();
  BusEndpoint(const BusEndpoint&) = delete;
  BusEndpoint& operator=(const BusEndpoint&) = delete;
  bool listening() const { return receiver_ != nullptr; }

 private:
  void accept();
  void readable(uint64_t id);
  struct Pending {
    std::unique_ptr<kzipc::Connection> connection;
    std::unique_ptr<kzui::IpcNotifier> notifier;
  };
  Handler handler_;
  std::unique_ptr<kzipc::Receiver> receiver_;
  std::unique_ptr<kzui::IpcNotifier> notifier_;
  std::map<uint64_t, Pending> pending_;
  uint64_t next_ = 1;
};

}  // namespace kzaddin
