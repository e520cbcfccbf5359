// Hands work from worker threads to the UI thread. post() queues a call;
// invoke_blocking() queues it and waits until the UI thread has run it. On
// the UI thread both run the call at once. While the UI thread waits for a
// worker (WaitScope), that worker's blocking calls are refused instead of
// deadlocking.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class QObject;

namespace kzui {

class UiDispatcher {
 public:
  enum class Result { done, refused_waiting, refused_closed };

  // The dispatcher of the application (made on first use; the application
  // object must exist).
  static UiDispatcher& instance();

  void post(std::function<void()> call);
  Result invoke_blocking(std::function<void()> call);
  // Runs what is queued (the UI thread does this from its event loop).
  void pump();
  // Refuses every later and every waiting call (application end).
  void close();
  void reopen();

  // Joins a worker from the UI thread inside a WaitScope.
  static void join(std::thread& worker);

  // The UI thread waits for worker: its blocking calls are refused (those
  // already waiting too) while the scope lasts.
  class WaitScope {
   public:
    explicit WaitScope(std::thread::id worker);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

   private:
    std::thread::id worker_;
  };

 private:
  struct Job {
    std::function<void()> call;
    std::thread::id from;
    bool blocking = false;
    Result result = Result::done;
    bool finished = false;
  };
  class Receiver;
  UiDispatcher();
  void wake();
  void refuse_locked(std::thread::id worker, Result why);

  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::multiset<std::thread::id> waited_;
  bool wake_posted_ = false;
  bool closed_ = false;
  QObject* receiver_ = nullptr;
};

}  // namespace kzui
