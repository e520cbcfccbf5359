// Queued calls from worker threads to the UI thread.
#include "kzui/dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include "kzui/thread.h"
#include "handover.h"

namespace kzui {

namespace {

// Carries calls from worker threads to the UI thread through a locked queue and a single posted
// wake event. post returns without waiting, while invoke_blocking sleeps until pump has run the
// call or it is refused. On the UI thread both run the call directly. Closing the dispatcher, or
// waiting for a worker to end, refuses blocking calls that could otherwise wait forever.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

using detail::handed_over;
using detail::taken_over;

}  // namespace

// Lives on the UI thread and runs the queue when its wake event arrives.
class UiDispatcher::Receiver : public QObject {
 public:
  explicit Receiver(UiDispatcher* d) : d_(d) {}
  bool event(QEvent* e) override {
    taken_over(e);
    if (e->type() != kWakeEvent) return QObject::event(e);
    d_->pump();
    return true;
  }

 private:
  UiDispatcher* d_;
};

UiDispatcher::UiDispatcher() {
  auto* r = new Receiver(this);
  // The first use may come from a worker, but the wake event must be delivered on the
  // application's thread.
  if (QCoreApplication* app = QCoreApplication::instance()) r->moveToThread(app->thread());
  receiver_ = r;
}

UiDispatcher& UiDispatcher::instance() {
  // Made once and kept to the end of the process: workers may still hold it.
  static UiDispatcher* d = new UiDispatcher();
  return *d;
}

void UiDispatcher::wake() {
  // Under the lock: one wake event is enough for every call queued since.
  if (wake_posted_) return;
  wake_posted_ = true;
  auto* e = new QEvent(kWakeEvent);
  handed_over(e);
  QCoreApplication::postEvent(receiver_, e);
}

void UiDispatcher::post(std::function<void()> call) {
  if (on_ui_thread()) {
    call();
    return;
  }
  auto job = std::make_shared<Job>();
  job->call = std::move(call);
  job->from = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(mutex_);
  // A call posted after close is dropped without notice, unlike a blocking one, which gets a
  // result.
  if (closed_) return;
  queue_.push_back(std::move(job));
  wake();
}

UiDispatcher::Result UiDispatcher::invoke_blocking(std::function<void()> call) {
  if (on_ui_thread()) {
    call();
    return Result::done;
  }
  const std::thread::id me = std::this_thread::get_id();
  auto job = std::make_shared<Job>();
  job->call = std::move(call);
  job->from = me;
  job->blocking = true;
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) return Result::refused_closed;
  // The UI thread is waiting for this worker to end, so neither could go on.
  if (waited_.count(me)) return Result::refused_waiting;
  // The queue shares the job; this side still needs it for the result after pump has removed it.
  queue_.push_back(job);
  wake();
  finished_.wait(lock, [&] { return job->finished; });
  return job->result;
}

void UiDispatcher::pump() {
  KZUI_ASSERT_UI_THREAD();
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        // Cleared under the lock that found the queue empty, so a call queued next posts a new
        // wake event.
        wake_posted_ = false;
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      if (job->finished) continue;  // refused while it waited
    }
    // Run without the lock, so that the call may itself use the dispatcher and workers can go on
    // queuing.
    job->call();
    if (job->blocking) {
      std::lock_guard<std::mutex> lock(mutex_);
      job->finished = true;
      job->result = Result::done;
      finished_.notify_all();
    }
  }
}

// Needs mutex_ held. Calls made with post stay queued and still run. The worker id matters only
// for refused_waiting; closing refuses every blocking call.
void UiDispatcher::refuse_locked(std::thread::id worker, Result why) {
  bool any = false;
  for (auto& job : queue_) {
    if (!job->blocking || job->finished) continue;
    if (why == Result::refused_waiting && job->from != worker) continue;
    job->finished = true;
    job->result = why;
    any = true;
  }
  if (any) finished_.notify_all();
}

void UiDispatcher::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  refuse_locked(std::thread::id(), Result::refused_closed);
}

void UiDispatcher::reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = false;
}

void UiDispatcher::join(std::thread& worker) {
  // Marked before the join: a worker blocked in invoke_blocking would otherwise never reach its
  // end.
  const WaitScope scope(worker.get_id());
  worker.join();
}

UiDispatcher::WaitScope::WaitScope(std::thread::id worker) : worker_(worker) {
  UiDispatcher& d = instance();
  std::lock_guard<std::mutex> lock(d.mutex_);
  d.waited_.insert(worker);
  d.refuse_locked(worker, Result::refused_waiting);
}

UiDispatcher::WaitScope::~WaitScope() {
  UiDispatcher& d = instance();
  std::lock_guard<std::mutex> lock(d.mutex_);
  // Erasing by iterator removes just the one entry that this scope added.
  d.waited_.erase(d.waited_.find(worker_));
}

}  // namespace kzui
