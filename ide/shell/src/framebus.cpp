// The main frame's endpoint on the window bus: other programs of the user
// find the IDE by its window class and title, and their copy data and
// registered messages arrive as the frame's own messages, served in the UI
// loop.
#include "kzshell/framebus.h"

#include <QObject>

#include "kzipc/bus.h"
#include "kzipc/ipc.h"
#include "kzshell/frame.h"
#include "kzshell/names.h"
#include "kzui/busendpoint.h"

namespace kzshell {

FrameBus::FrameBus(ShellFrame& frame, const std::string& cls)
    : frame_(frame), cls_(cls), bus_(std::make_unique<kzipc::Bus>()) {
  const std::string title = frame.windowTitle().toStdString();
  bus_->set_identity(cls, title);
  endpoint_ = std::make_unique<kzui::BusEndpoint>(
      *bus_, cls, title, [this](kzipc::Receipt& x) { return receive(x); }, "the main window");
}

FrameBus::~FrameBus() = default;

bool FrameBus::listening() const { return endpoint_ && endpoint_->listening(); }

void FrameBus::set_title(const std::string& title) {
  bus_->set_identity(cls_, title);
  endpoint_->set_title(title);
}

uint64_t FrameBus::receive(kzipc::Receipt& r) {
  if (r.kind == kzipc::Receipt::Kind::Copy) {
    const CopySender from{r.from_class.c_str(), r.from_title.c_str(), static_cast<int32_t>(r.from_pid)};
    const CopyData data{r.tag, static_cast<uint32_t>(r.bytes.size()), r.bytes.data()};
    return static_cast<uint64_t>(frame_.send_message(kWmCopyData, reinterpret_cast<uintptr_t>(&from),
                                                     reinterpret_cast<intptr_t>(&data)));
  }
  // Only messages whose two values are plain numbers come from outside;
  // find-replace's carries a record of this process.
  if (r.message == vida_rez_message() || r.message == vida_project_message())
    return static_cast<uint64_t>(frame_.send_message(r.message, r.wparam, static_cast<intptr_t>(r.lparam)));
  kzipc::log("bus message \"" + r.name + "\" from process " + std::to_string(r.from_pid) + " refused");
  return 0;
}

}  // namespace kzshell
