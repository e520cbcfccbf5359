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
#include "kzui/ipcnotifier.h"

namespace kzshell {

FrameBus::FrameBus(ShellFrame& frame, const std::string& cls)
    : frame_(frame), cls_(cls), bus_(std::make_unique<kzipc::Bus>()) {
  const std::string title = frame.windowTitle().toStdString();
  bus_->set_identity(cls, title);
  std::string error;
  if (bus_->usable()) receiver_ = bus_->listen(cls, title, error);
  if (!receiver_) {
    kzipc::log("the main window has no bus endpoint" + (error.empty() ? std::string() : ": " + error));
    return;
  }
  notifier_ = std::make_unique<kzui::IpcNotifier>(receiver_->fd(), [this] { accept(); });
}

FrameBus::~FrameBus() {
  if (notifier_) notifier_->stop();
  pending_.clear();
}

namespace {
// Senders' connections held at one time; beyond it the oldest goes (its
// sender connects anew).
constexpr size_t kMaxPending = 16;
}  // namespace

void FrameBus::accept() {
  while (auto c = receiver_->accept()) {
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    const uint64_t id = next_++;
    Pending& p = pending_[id];
    p.notifier = std::make_unique<kzui::IpcNotifier>(c->fd(), [this, id] { readable(id); });
    p.connection = std::move(c);
  }
}

void FrameBus::readable(uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  kzipc::Frame f;
  const kzipc::Received r = it->second.connection->receive(f, 0);
  // Part of a frame: the rest wakes the loop again.
  if (r == kzipc::Received::Timeout) return;
  if (r != kzipc::Received::Frame) {
    pending_.erase(it);
    return;
  }
  // Taken out while it is answered: the handler may run a loop that takes
  // new senders (and drops the oldest); its notifier is quiet meanwhile.
  Pending p = std::move(it->second);
  pending_.erase(it);
  p.notifier->pause(true);
  receiver_->answer(*p.connection, f, [this](kzipc::Receipt& x) { return receive(x); });
  // The sender keeps its connection for its next frame.
  if (!p.connection->open()) return;
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  p.notifier->pause(false);
  pending_[id] = std::move(p);
}

void FrameBus::set_title(const std::string& title) {
  bus_->set_identity(cls_, title);
  if (receiver_) receiver_->set_title(title);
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
