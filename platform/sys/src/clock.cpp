// Monotonic millisecond clock and the system clock and sleeper.
#include "kzsys/clock.h"

#include <time.h>

#include <cerrno>

namespace kzsys {

uint64_t monotonic_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t coarse_monotonic_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

namespace {

class SystemClock : public Clock, public Sleeper {
 public:
  uint64_t now_ms() override { return monotonic_ms(); }
  void sleep_ms(uint32_t ms) override {
    struct timespec ts = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

SystemClock& system_instance() {
  static SystemClock c;
  return c;
}

}  // namespace

Clock& system_clock() { return system_instance(); }
Sleeper& system_sleeper() { return system_instance(); }

}  // namespace kzsys
