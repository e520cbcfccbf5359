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

// The oldest sender's connection goes (its sender connects anew), never
// one whose answer is being made.
void BusEndpoint::make_room() {
  if (pending_.size() < kMaxPending) return;
  for (auto it = pending_.begin(); it != pending_.end(); ++it)
    if (!it->second->serving) {
      pending_.erase(it);
      return;
    }
}

void BusEndpoint::accept() {
  while (auto c = receiver_->accept()) {
    make_room();
    const uint64_t id = next_++;
    auto p = std::make_unique<Pending>();
    p->notifier = std::make_unique<IpcNotifier>(c->fd(), [this, id] { readable(id); });
    p->connection = std::move(c);
    pending_.emplace(id, std::move(p));
  }
}

void BusEndpoint::readable(uint64_t id) {
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending& p = *it->second;
  if (p.serving) {
    // The sender wrote again (or ended) inside its own frame's handler:
    // read once that answer is out. Quiet meanwhile, so that a loop the
    // handler runs does not spin on the readable socket. The notifier is
    // left enabled otherwise: each switch costs the UI loop a wake-up.
    p.notifier->pause(true);
    p.held = true;
    return;
  }
  // Entries are kept by pointer and one being served is never dropped, so
  // p and it stay valid while the handler runs loops that take new
  // senders.
  p.serving = true;
  bool gone = false;
  do {
    kzipc::Frame f;
    const kzipc::Received r = p.connection->receive(f, 0);
    if (r == kzipc::Received::Timeout) break;
    if (r != kzipc::Received::Frame) {
      gone = true;
      break;
    }
    receiver_->answer(*p.connection, f, handler_);
    gone = !p.connection->open();
  } while (!gone && p.connection->frame_buffered());
  p.serving = false;
  if (gone) {
    pending_.erase(it);
    return;
  }
  // The sender keeps its connection for its next frame.
  if (p.held) {
    p.held = false;
    p.notifier->pause(false);
  }
}

}  // namespace kzui
