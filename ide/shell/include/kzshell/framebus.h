// The main frame's endpoint on the window bus (class: the frame's window
// class name; title: its window title). Copy data reaches every module's
// OnCopyData with the sender and the record (names.h); the two VIDA
// messages reach slot 5 as the frame's registered messages; any other
// message from outside is answered 0.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kzipc {
class Bus;
struct Receipt;
}  // namespace kzipc
namespace kzui {
class BusEndpoint;
}

namespace kzshell {

class ShellFrame;

class FrameBus {
 public:
  FrameBus(ShellFrame& frame, const std::string& cls);
  ~FrameBus();
  FrameBus(const FrameBus&) = delete;
  FrameBus& operator=(const FrameBus&) = delete;
  // Whether other programs can find the frame.
  bool listening() const;
  // The frame's new title, as finders and receivers see it.
  void set_title(const std::string& title);
  // The frame's own sends go out under its class and title.
  kzipc::Bus& bus() { return *bus_; }

 private:
  uint64_t receive(kzipc::Receipt& r);
  ShellFrame& frame_;
  std::string cls_;
  std::unique_ptr<kzipc::Bus> bus_;
  std::unique_ptr<kzui::BusEndpoint> endpoint_;
};

}  // namespace kzshell
