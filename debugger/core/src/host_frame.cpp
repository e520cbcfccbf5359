// The main window of the IDE and its headless stand-in.
#include "kzdbg/host_frame.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {
// Delivers notices from the core to whichever main frame is set, and supplies a frame without a
// window that stores messages. PostMainFrameNotify either posts to the frame's queue or sends and
// returns the frame's answer. In QueuedHostFrame one mutex guards both the queue that wait empties
// and the bounded record of messages seen.
std::atomic<HostFrame*> g_frame{nullptr};
std::atomic<void (*)(uint32_t, intptr_t)> g_observer{nullptr};
}

void SetNoticeObserver(void (*observer)(uint32_t, intptr_t)) { g_observer.store(observer); }

HostFrame* CoreFrame() { return g_frame.load(); }
void SetCoreFrame(HostFrame* frame) { g_frame.store(frame); }

intptr_t PostMainFrameNotify(uint32_t code, intptr_t value, int post) {
  // The observer sees sent notices only, and sees them even when no frame is set.
  if (auto observe = g_observer.load(); observe && !post) observe(code, value);
  // The pointer is loaded once, so a concurrent SetCoreFrame(nullptr) cannot slip in between the
  // test and the use.
  HostFrame* f = CoreFrame();
  if (!f) return 0;
  const HostMessage m{kMsgNotice, code, value};
  if (post) {
    f->post(m);
    return 1;
  }
  return f->send(m);
}

std::string HostMessageText(const HostMessage& m) {
  char t[64];
  switch (m.message) {
    case kMsgNotice: std::snprintf(t, sizeof t, "0x500 %u", unsigned(m.wParam)); break;
    // The run's result travels as an unsigned word; the cast back to int prints a failure as -1.
    case kMsgRunEnded: std::snprintf(t, sizeof t, "0x501 %d %ld", int(m.wParam), long(m.lParam)); break;
    case kMsgRunState: std::snprintf(t, sizeof t, "0x502"); break;
    default: std::snprintf(t, sizeof t, "0x%X %u %ld", unsigned(m.message), unsigned(m.wParam), long(m.lParam));
  }
  return t;
}

void QueuedHostFrame::post(const HostMessage& m) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(m);
    // Dropping the older half at once keeps the erase from happening on every message.
    if (seen_.size() >= kSeenKept) seen_.erase(seen_.begin(), seen_.begin() + kSeenKept / 2);
    seen_.push_back(m);
  }
  ready_.notify_all();
}

// A sent message is recorded but not queued, so wait never returns it.
intptr_t QueuedHostFrame::send(const HostMessage& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A record of the latest messages only: a long session sends a notice
  // per command window line.
  if (seen_.size() >= kSeenKept) seen_.erase(seen_.begin(), seen_.begin() + kSeenKept / 2);
  seen_.push_back(m);
  return 0;
}

bool QueuedHostFrame::wait(HostMessage* out, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate returns at once for a message already queued and ignores wake-ups that another
  // waiter has used up.
  if (!ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); }))
    return false;
  *out = queue_.front();
  queue_.pop_front();
  return true;
}

std::vector<HostMessage> QueuedHostFrame::pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return {queue_.begin(), queue_.end()};
}

std::vector<HostMessage> QueuedHostFrame::seen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}
