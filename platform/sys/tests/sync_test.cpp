// Tests of the auto-reset event and the manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kzsys/clock.h"
#include "kzsys/event.h"

namespace {

using kzsys::AutoResetEvent;

TEST(AutoResetEvent, OneSetReleasesOneWait) {
  AutoResetEvent ev;
  EXPECT_FALSE(ev.wait(0));
  ev.set();
  ev.set();  // not counted: still one
  EXPECT_TRUE(ev.wait(0));   // the test consumes it
  EXPECT_FALSE(ev.wait(0));
  AutoResetEvent initially(true);
  EXPECT_TRUE(initially.wait(10));
  EXPECT_FALSE(initially.wait(10));  // times out
  initially.set();
  initially.reset();
  EXPECT_FALSE(initially.wait(0));
}

TEST(AutoResetEvent, WakesWaitingThreadsOneAtATime) {
  AutoResetEvent ev;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (ev.wait(-1)) ++woken;
    });
  for (int i = 1; i <= 3; ++i) {
    ev.set();
    // Each set lets exactly one waiter through.
    while (woken.load() < i) std::this_thread::yield();
    EXPECT_EQ(woken.load(), i);
  }
  for (auto& t : waiters) t.join();
  EXPECT_FALSE(ev.wait(0));
}

TEST(AutoResetEvent, TimedWaitReturnsWhenSetFromAnotherThread) {
  AutoResetEvent ev;
  std::thread t([&] { ev.set(); });
  EXPECT_TRUE(ev.wait(60000));
  t.join();
}

// A poll loop written against the injectable clock and sleeper.
bool wait_until(const std::atomic<bool>& flag, uint32_t timeout_ms, kzsys::Clock& clock, kzsys::Sleeper& sleeper) {
  const uint64_t end = clock.now_ms() + timeout_ms;
  while (!flag.load()) {
    if (clock.now_ms() >= end) return false;
    sleeper.sleep_ms(50);
  }
  return true;
}

TEST(ManualClock, SleepsAdvanceTimeAtOnce) {
  kzsys::ManualClock clock(1000);
  std::atomic<bool> never{false};
  EXPECT_FALSE(wait_until(never, 60000, clock, clock));  // a minute, no real wait
  EXPECT_EQ(clock.now_ms(), 61000u);
  EXPECT_EQ(clock.sleeps(), 1200u);
  clock.advance(5);
  EXPECT_EQ(clock.now_ms(), 61005u);
  // The system clock is monotonic.
  const uint64_t a = kzsys::system_clock().now_ms();
  kzsys::system_sleeper().sleep_ms(2);
  EXPECT_GE(kzsys::system_clock().now_ms(), a + 2);
}

}  // namespace
