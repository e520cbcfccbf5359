// An add-in's endpoint on the window bus, served in the UI loop.
#include "kzaddin/busendpoint.h"

#include "kzipc/ipc.h"
#include "kzui/ipcnotifier.h"

namespace kzaddin {

namespace {
// Senders' connections held at one time; beyond it the oldest goes (its
// sender connects anew).
constexpr size_t kMaxPending = 16;
}  // namespace

BusEndpoint::BusEndpoint(kzipc::Bus& bus, const std::string& cls, const std::string& title, Handler handler)
    : handler_(std::move(handler)) {
  std::string error;
  if (bus.usable()) receiver_ = bus.listen(cls, title, error);
  if (!receiver_) {
    kzipc::log("the add-in endpoint " + cls + " was not made" + (error.empty() ? std::string() : ": " + error));
    return;
  }
  notifier_ = std::make_unique<kzui::IpcNotifier>(receiver_->fd(), [this] { accept(); });
}

BusEndpoint::~BusEndpoint() {
  if (notifier_) notifier_->stop();
  pending_.clear();
}

void BusEndpoint::accept() {
  while (auto c = receiver_->accept()) {
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    const uint64_t id = next_++;
    Pending& p = pending_[id];
    p.notifier = std::make_unique<kzui::IpcNotifier>(c->fd(), [this, id] { readable(id); });
    p.connection = std::move(c);
  }
}

void BusEndpoint::readable(uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  kzipc::Frame f;
  const kzipc::Received r = it->second.connection->receive(f, 0);
  if (r == kzipc::Received::Timeout) return;
  if (r != kzipc::Received::Frame) {
    pending_.erase(it);
    return;
  }
  // Taken out while it is answered: the handler may run a loop.
  Pending p = std::move(it->second);
  pending_.erase(it);
  p.notifier->pause(true);
  receiver_->answer(*p.connection, f, handler_);
  if (!p.connection->open()) return;
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  p.notifier->pause(false);
  pending_[id] = std::move(p);
}

}  // namespace kzaddin
