// UiDispatcher: calls from workers run on the UI thread; blocking calls
// return; a worker the UI thread waits for is refused instead of deadlocking.
#include "kzui/dispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kzui/driver.h"
#include "kzui/thread.h"

namespace {

using kzui::UiDispatcher;

// Pumps the UI thread's events until done() (a minute at most: a guard).
template <class Done>
bool pump_until(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

TEST(UiDispatcher, OnTheUiThreadCallsRunAtOnce) {
  int ran = 0;
  UiDispatcher::instance().post([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(UiDispatcher::instance().invoke_blocking([&] { ++ran; }), UiDispatcher::Result::done);
  EXPECT_EQ(ran, 2);
}

TEST(UiDispatcher, FourWorkersCallBlockingAThousandTimesEach) {
  constexpr int kWorkers = 4, kCalls = 1000;
  int counter = 0;  // touched only on the UI thread
  std::atomic<int> wrong_thread{0}, refused{0}, finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        const auto r = UiDispatcher::instance().invoke_blocking([&] {
          if (!kzui::on_ui_thread()) ++wrong_thread;
          ++counter;
        });
        if (r != UiDispatcher::Result::done) ++refused;
      }
      ++finished;
    });
  EXPECT_TRUE(pump_until([&] { return finished == kWorkers; }));
  for (auto& t : workers) t.join();
  EXPECT_EQ(counter, kWorkers * kCalls);
  EXPECT_EQ(wrong_thread, 0);
  EXPECT_EQ(refused, 0);
}

TEST(UiDispatcher, PostedCallsRunInOrderOnTheUiThread) {
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 100; ++i) UiDispatcher::instance().post([&order, i] { order.push_back(i); });
  });
  t.join();
  EXPECT_TRUE(pump_until([&] { return order.size() == 100; }));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(UiDispatcher, AWorkerTheUiThreadWaitsForIsRefused) {
  std::atomic<bool> started{false};
  UiDispatcher::Result result = UiDispatcher::Result::done;
  bool ran = false;
  std::thread worker([&] {
    started = true;
    // Blocks until the UI thread starts to wait for this thread.
    result = UiDispatcher::instance().invoke_blocking([&] { ran = true; });
    // Asked again while the UI thread still waits: refused at once.
    if (UiDispatcher::instance().invoke_blocking([] {}) != UiDispatcher::Result::refused_waiting)
      result = UiDispatcher::Result::done;
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  UiDispatcher::join(worker);  // would deadlock without the refusal
  EXPECT_EQ(result, UiDispatcher::Result::refused_waiting);
  kzui::process_events();
  EXPECT_FALSE(ran);
  // Afterwards the worker's calls are served again.
  bool later = false;
  std::thread again([&] { UiDispatcher::instance().invoke_blocking([&] { later = true; }); });
  EXPECT_TRUE(pump_until([&] { return later; }));
  again.join();
}

TEST(UiDispatcher, ClosedRefusesBlockingCalls) {
  UiDispatcher::instance().close();
  UiDispatcher::Result r = UiDispatcher::Result::done;
  std::thread([&] { r = UiDispatcher::instance().invoke_blocking([] {}); }).join();
  UiDispatcher::instance().reopen();
  EXPECT_EQ(r, UiDispatcher::Result::refused_closed);
}

TEST(UiThreadCheck, AWidgetEntryFromAWorkerEndsTheProgramInDebugBuilds) {
#if KZUI_THREAD_CHECKS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { kzui::check_ui_thread("set_pane_text"); }).join(),
               "set_pane_text called from a worker thread");
#else
  GTEST_SKIP() << "thread checks are compiled in debug builds only";
#endif
}

}  // namespace
