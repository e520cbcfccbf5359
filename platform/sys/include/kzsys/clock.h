// Monotonic clock for intervals, and the clock and sleeper that timed code
// takes as parameters, so that tests run it on a manual clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace kzsys {

// Milliseconds of a monotonic clock (arbitrary origin).
uint64_t monotonic_ms();
// The same clock as of its last tick (behind it by a few milliseconds at
// most), read without the time counter: for throttles asked at every step
// of a loop, whose intervals are far longer than a tick.
uint64_t coarse_monotonic_ms();

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic clock.
  virtual uint64_t now_ms() = 0;
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep_ms(uint32_t ms) = 0;
};

// The real monotonic clock and nanosleep.
Clock& system_clock();
Sleeper& system_sleeper();

// A clock that only moves when told: sleeping advances it at once, so code
// that polls with sleeps runs without waiting. Safe to read from any thread.
class ManualClock : public Clock, public Sleeper {
 public:
  explicit ManualClock(uint64_t start_ms = 0) : now_(start_ms) {}
  uint64_t now_ms() override { return now_.load(); }
  void sleep_ms(uint32_t ms) override {
    now_ += ms;
    ++sleeps_;
  }
  void advance(uint64_t ms) { now_ += ms; }
  uint64_t sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<uint64_t> now_;
  std::atomic<uint64_t> sleeps_{0};
};

}  // namespace kzsys
