// An endpoint of this process on the window bus, served in the UI loop.
#include "kzui/busendpoint.h"

#include "kzipc/ipc.h"
#include "kzui/ipcnotifier.h"

namespace kzui {

namespace {
// Senders' connections held at one time; beyond it the oldest goes (its
// sender connects anew).
constexpr size_t kMaxPending = 16;
}  // namespace

BusEndpoint::BusEndpoint(kzipc::Bus& bus, const std::string& cls, const std::string& title, Handler handler,
                         const std::string& what)
    : handler_(std::move(handler)) {
  std::string error;
  if (bus.usable()) receiver_ = bus.listen(cls, title, error);
  if (!receiver_) {
    kzipc::log(what + " has no bus endpoint" + (error.empty() ? std::string() : ": " + error));
    return;
  }
  notifier_ = std::make_unique<IpcNotifier>(receiver_->fd(), [this] { accept(); });
}

void BusEndpoint::set_title(const std::string& title) {
  if (receiver_) receiver_->set_title(title);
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
    p.notifier = std::make_unique<IpcNotifier>(c->fd(), [this, id] { readable(id); });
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
  // Taken out while it is answered: the handler may run a loop that takes
  // new senders (and drops the oldest); its notifier is quiet meanwhile.
  Pending p = std::move(it->second);
  pending_.erase(it);
  p.notifier->pause(true);
  receiver_->answer(*p.connection, f, handler_);
  // The sender keeps its connection for its next frame.
  if (!p.connection->open()) return;
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  p.notifier->pause(false);
  pending_[id] = std::move(p);
}

}  // namespace kzui
