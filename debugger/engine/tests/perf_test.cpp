// Timer scale, time texts, performance values and histogram classes, and
// the result arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/collect.h"
#include "base/errors.h"
#include "base/perf.h"
#include "fake_services.h"
#include "kzsys/clock.h"

namespace {

// Runs the engine's timing, histogram and result-array calls against a FakeServices object, whose
// target fields the tests set before a call and inspect after it. The helpers timeText and
// automatic write to it through g_fake, so a FakeServices must be alive when they run. The first
// test makes one read before its fake exists, and the last puts null services in place and waits
// on the real clock.
TEST(TimerScale, TextsAndTheBackEnd) {
  char buf[8];
  // The size counts the terminator: 4 leaves room for "100" out of "100ns", and 1 for the empty
  // string.
  EXPECT_EQ(engTimeUnitText(1, buf, 4), 0);
  EXPECT_STREQ(buf, "100");
  engTimeUnitText(1, buf, 6);
  EXPECT_STREQ(buf, "100ns");
  engTimeUnitText(3, buf, 8);
  EXPECT_STREQ(buf, "1ms");
  engTimeUnitText(0, buf, 1);
  EXPECT_STREQ(buf, "");
  // The 9 is a marker: the unbound read also returns 0, so only the untouched cell shows that no
  // scale arrived.
  uint32_t cell = 9;
  EXPECT_EQ(engReadTimerScale(&cell), 0);  // nothing bound
  EXPECT_EQ(cell, 9u);
  FakeServices fake;
  EXPECT_EQ(engSetTimerScale(2), 0);
  EXPECT_EQ(engReadTimerScale(&cell), 0);
  EXPECT_EQ(cell, 2u);
  engResetTimerScale();
  EXPECT_EQ(fake.target.timerScale, 0u);
  EXPECT_EQ(engConvertTime(5), -1);
  EXPECT_EQ(engConvertTime2(5, 6), -1);
  EXPECT_EQ(engTimerUnitQuery(), 1);
  EXPECT_EQ(engTimerResetHook(), 0);
}

std::string timeText(uint32_t scale, double t) {
  g_fake->timerScale = scale;
  char buf[40];
  char* end = pfmFormatTime(buf, t);
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(static_cast<size_t>(end - buf), std::strlen(buf));
  return buf;
}

TEST(PerformanceTime, TextsByScale) {
  FakeServices fake;
  EXPECT_EQ(timeText(2, 1000), "1.000");
  EXPECT_EQ(timeText(1, 10), "1.0");
  EXPECT_EQ(timeText(0, 0), "0.0");
  EXPECT_EQ(timeText(2, 0), "0.000");
  // Scale 1 counts tenths of a microsecond, so 123 gives 12.3; scale 2 counts thousandths, so 45
  // gives 0.045.
  EXPECT_EQ(timeText(1, 123), "12.3");
  EXPECT_EQ(timeText(1, 7), "0.7");
  EXPECT_EQ(timeText(2, 12345), "12.345");
  EXPECT_EQ(timeText(2, 45), "0.045");
  EXPECT_EQ(timeText(2, 5), "0.005");
  EXPECT_EQ(timeText(0, 42), "42.0");
  EXPECT_EQ(timeText(3, 42), "42.0");
  // Beyond 32 bits: microseconds, five significant digits, two-digit exponent.
  EXPECT_EQ(timeText(0, 5e9), "5e+09");
  EXPECT_EQ(timeText(0, 12345678901.0), "1.2346e+10");
  EXPECT_EQ(timeText(1, 5e10), "5e+09");
  EXPECT_EQ(timeText(2, 5e12), "5e+09");
  EXPECT_EQ(timeText(3, 5e9), "5e+12");
  // 9.99995e10 rounds up at the fifth digit and carries into the exponent, and the trailing zeros
  // are dropped.
  EXPECT_EQ(timeText(0, 99999500000.0), "1e+11");
  fake.target.haveTimerScale = false;
  EXPECT_EQ(timeText(2, 42), "42.0");  // no answer: microseconds
}

TEST(PerformanceValues, ReadTimesAndTheModeGuard) {
  FakeServices fake;
  fake.target.debugType = 0;
  uint32_t block[8] = {0, 900, 0, 100, 0, 1001, 2, 1};  // max, min, total, count, overflow
  std::memcpy(fake.target.pfmBlock, block, sizeof block);
  double mn, mx, avg;
  uint32_t count, overflow;
  ASSERT_EQ(pfmReadTimes(0, &mn, &mx, &avg, &count, &overflow), 0);
  EXPECT_EQ(mx, 900);
  EXPECT_EQ(mn, 100);
  EXPECT_EQ(avg, 501);  // 500.5 to the nearest unit
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(overflow, 1u);
  // Only the count becomes 0; 900 and 100 stay in the block, so the zero results come from the
  // count alone.
  block[6] = 0;
  std::memcpy(fake.target.pfmBlock, block, sizeof block);
  ASSERT_EQ(pfmReadTimes(0, &mn, &mx, &avg, &count, &overflow), 0);
  EXPECT_EQ(mn + mx + avg, 0);

  fake.target.eventMode = 1;
  // Clearing the flag first proves that the refused pfmClear did not set it.
  pfmClearChanged();
  EXPECT_EQ(pfmClear(), -1);
  EXPECT_EQ(pfmWasChanged(), 0u);
  fake.target.eventMode = 2;
  EXPECT_EQ(pfmClear(), 0);
  EXPECT_EQ(pfmWasChanged(), 1u);
  pfmClearChanged();
  EXPECT_EQ(pfmWasChanged(), 0u);
}

// The calls pass these arrays without a capacity, so they must have room for every class returned;
// the largest result checked here is 12.
struct Classes {
  uint32_t count = 0;
  double lower[64] = {}, upper[64] = {};
  uint32_t hits[64] = {};
};

// Maximum, minimum and total all equal the argument and the count is 1, which makes it the
// average. Reading and applying the setting must then agree on the number of classes.
Classes automatic(uint32_t average) {
  uint32_t block[8] = {0, average, 0, average, 0, average, 1, 0};
  std::memcpy(g_fake->pfmBlock, block, sizeof block);
  Classes c;
  EXPECT_EQ(pfmReadSetting(1, 0, 0, 0, 0, &c.count, c.lower, c.upper, c.hits), 0);
  uint32_t counted = 0;
  EXPECT_EQ(pfmApplySetting(1, 0, 0, 0, 0, &counted), 0);
  EXPECT_EQ(counted, c.count);
  return c;
}

TEST(PerformanceHistogram, AutomaticClasses) {
  FakeServices fake;
  // Ten classes of width 10 cover 10 to 109, between one class below and an open one above; 57
  // falls in class 5.
  Classes c = automatic(57);
  ASSERT_EQ(c.count, 12u);
  EXPECT_EQ(c.lower[0], 0);
  EXPECT_EQ(c.upper[0], 9);
  EXPECT_EQ(c.lower[1], 10);
  EXPECT_EQ(c.upper[1], 19);
  EXPECT_EQ(c.lower[10], 100);
  EXPECT_EQ(c.upper[10], 109);
  EXPECT_EQ(c.lower[11], 110);
  EXPECT_EQ(c.upper[11], kPfmMaxTime);
  EXPECT_EQ(c.hits[3], 1u);

  // The width grows to 1000 with the average, and 12345 falls in class 6, 12000 to 12999.
  c = automatic(12345);
  ASSERT_EQ(c.count, 12u);
  EXPECT_EQ(c.upper[0], 6999);
  EXPECT_EQ(c.lower[1], 7000);
  EXPECT_EQ(c.upper[1], 7999);
  EXPECT_EQ(c.lower[10], 16000);
  EXPECT_EQ(c.upper[10], 16999);
  EXPECT_EQ(c.lower[11], 17000);
  EXPECT_EQ(c.upper[11], kPfmMaxTime);
  // The bounds reach the emulator as 48-bit counts: high word, low word.
  EXPECT_EQ(fake.target.log.back(), "search 17000-65535:4294967295");

  uint32_t none[8] = {};
  std::memcpy(g_fake->pfmBlock, none, sizeof none);
  Classes z;
  ASSERT_EQ(pfmReadSetting(1, 0, 0, 0, 0, &z.count, z.lower, z.upper, z.hits), 0);
  ASSERT_EQ(z.count, 1u);
  EXPECT_EQ(z.upper[0], kPfmMaxTime);
}

TEST(PerformanceHistogram, ClassesOfAGivenWidth) {
  FakeServices fake;
  Classes c;
  // The range 100 to 250 in steps of 50 gives three classes, plus one below and one above.
  ASSERT_EQ(pfmReadSetting(0, 0, 100, 250, 50, &c.count, c.lower, c.upper, c.hits), 0);
  ASSERT_EQ(c.count, 5u);
  const double want[5][2] = {{0, 99}, {100, 149}, {150, 199}, {200, 249}, {250, kPfmMaxTime}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.lower[i], want[i][0]);
    EXPECT_EQ(c.upper[i], want[i][1]);
  }
  Classes d;
  // A start of 0 needs no class below. Since 20 does not divide 30, the second class is cut short
  // and includes 30 itself, whereas 250 above opened the last class.
  ASSERT_EQ(pfmReadSetting(0, 0, 0, 30, 20, &d.count, d.lower, d.upper, d.hits), 0);
  ASSERT_EQ(d.count, 3u);  // [0,19] [20,30] [31,MAX]
  EXPECT_EQ(d.upper[1], 30);
  EXPECT_EQ(d.lower[2], 31);
}

TEST(ResultArray, GrowsAndCancels) {
  FakeServices fake;
  EXPECT_EQ(collAppend("x"), -1);  // before collBegin
  collBegin(4, 1);
  fake.target.abortAfter = 0;
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(collAppend(&i), 0);
  const uint32_t n = 100;
  EXPECT_EQ(collAppend(&n), -1);  // the 101st: the first chance to cancel
  EXPECT_EQ(static_cast<uint32_t*>(collGetArray())[99], 99u);
  // The refused append stored nothing, so the repeated one lands at index 100.
  fake.target.abortAfter = -1;
  EXPECT_EQ(collAppend(&n), 0);
  // Taking the array hands it to the caller, who frees it; the append that follows must fail and
  // leave it unchanged.
  auto* taken = static_cast<uint32_t*>(collTakeArray());
  EXPECT_EQ(taken[100], 100u);
  EXPECT_EQ(collAppend(&n), -1);
  EXPECT_EQ(taken[100], 100u);
  std::free(taken);
  collEnd();
  const int ends = fake.target.progressEnds;
  collBegin(8, 1);
  collEnd();
  EXPECT_EQ(fake.target.progressEnds, ends + 1);
}

TEST(ProgressThrottle, DefaultCountsMonotonicMilliseconds) {
  engSetServices(nullptr);
  engServices().progressSetInterval(100000);
  EXPECT_EQ(engServices().progressIntervalElapsed(), 0);
  engServices().progressSetInterval(0);
  // With an interval of 0 the clock must still move on, so the loop waits until it reads at least
  // 2 ms later.
  const uint64_t start = kzsys::monotonic_ms();
  while (kzsys::monotonic_ms() < start + 2) {
  }
  EXPECT_EQ(engServices().progressIntervalElapsed(), 1);
}

}  // namespace
