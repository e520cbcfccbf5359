// Tests of the English date and time texts under a non-English locale.
#include "kzsys/datetime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "kzsys/clock.h"

namespace {

// Runs with TZ=UTC and, where one is installed, a non-English locale.
class DateTime : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    for (const char* loc : {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "ja_JP.eucJP"}) {
      setenv("LC_ALL", loc, 1);
      setenv("LANG", loc, 1);
      if (std::setlocale(LC_ALL, "")) break;
    }
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
  }
};

constexpr std::time_t kDec15 = 1797362429;  // Tue Dec 15 19:20:29 2026 UTC
constexpr std::time_t kMar5 = 1804230249;   // Fri Mar  5 07:04:09 2027 UTC

TEST_F(DateTime, FormatsInEnglish) {
  struct Case {
    std::time_t t;
    const char *fmt, *text;
  };
  const Case cases[] = {
      {kDec15, "%Y-%m-%d %H:%M:%S", "2026-12-15 19:20:29"},
      {kDec15, "%a %A %b %B", "Tue Tuesday Dec December"},
      {kMar5, "%a %A %b %B", "Fri Friday Mar March"},
      {kMar5, "[%e] %d %y %j", "[ 5] 05 27 064"},
      {kDec15, "%j %I %p", "349 07 PM"},
      {kMar5, "%I %p %%", "07 AM %"},
      {kMar5, "%T %F", "07:04:09 2027-03-05"},
      {kMar5, "%Q 100%", "%Q 100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kzsys::format_time(c.t, c.fmt), c.text) << c.fmt;
    EXPECT_EQ(kzsys::format_time(c.t, c.fmt, true), c.text) << c.fmt;
  }
  EXPECT_EQ(kzsys::ctime_text(kDec15), "Tue Dec 15 19:20:29 2026");
  EXPECT_EQ(kzsys::ctime_text(kMar5), "Fri Mar  5 07:04:09 2027");
  EXPECT_EQ(kzsys::stamp14(kDec15), "20261215192029");
}

TEST_F(DateTime, LocalTimeFollowsTz) {
  setenv("TZ", "JST-9", 1);
  EXPECT_EQ(kzsys::stamp14(kDec15), "20261216042029");
  EXPECT_EQ(kzsys::format_time(kDec15, "%H", true), "19");
  setenv("TZ", "UTC", 1);
}

TEST(Clock, MonotonicNeverGoesBack) {
  const uint64_t a = kzsys::monotonic_ms();
  const uint64_t b = kzsys::monotonic_ms();
  EXPECT_LE(a, b);
}

// The coarse clock is the monotonic clock as of its last tick: never ahead
// of it, behind it by a tick at most (50 ms covers any tick rate), and it
// moves on.
TEST(Clock, CoarseTrailsTheMonotonicClockByATickAtMost) {
  const uint64_t before = kzsys::monotonic_ms();
  const uint64_t coarse = kzsys::coarse_monotonic_ms();
  const uint64_t after = kzsys::monotonic_ms();
  EXPECT_LE(coarse, after);
  EXPECT_LE(before, coarse + 50);
  uint64_t later = coarse;
  while (later == coarse) later = kzsys::coarse_monotonic_ms();
  EXPECT_GT(later, coarse);
}

}  // namespace
