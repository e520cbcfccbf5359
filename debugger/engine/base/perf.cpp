// Timer scale and performance measurement values.
#include "base/perf.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/services.h"

// ---- Timer scale ------------------------------------------------------------------

int engResetTimerScale() { return engServices().envSetTimerScale(TIME_UNIT_1US); }
int engSetTimerScale(uint32_t code) { return engServices().envSetTimerScale(code); }
int engReadTimerScale(uint32_t* code) { return engServices().envReadTimerScale(code); }

int engTimeUnitText(uint32_t code, char* buffer, uint32_t size) {
  static const char* const kTexts[4] = {"1us", "100ns", "1ns", "1ms"};
  const char* text = code < 4 ? kTexts[code] : "?";
  if (size == 0) return 0;
  const size_t n = std::strlen(text);
  const size_t keep = n + 1 <= size ? n : size - 1;
  std::memcpy(buffer, text, keep);
  buffer[keep] = '\0';
  return 0;
}

int engTimerUnitQuery() { return 1; }
int engConvertTime(uint32_t) { return -1; }
int engConvertTime2(uint32_t, uint32_t) { return -1; }
int engTimerResetHook() { return 0; }

// ---- Performance measurement ------------------------------------------------------------

namespace {

uint32_t g_changed = 0;
constexpr uint32_t kPerformanceMode = 2;

bool modeRefused() { return engServices().checkEventMode(kPerformanceMode) != 0; }

double toDouble(uint32_t high, uint32_t low) { return high * 4294967296.0 + low; }

void toCount(double d, uint32_t* words) {
  const double high = std::trunc(d / 4294967296.0);
  words[0] = static_cast<uint32_t>(high) & 0xFFFF;
  words[1] = static_cast<uint32_t>(std::trunc(d - high * 4294967296.0));
}

// Builds the classes; with fill, searches each class and stores it.
int buildClasses(uint32_t classKind, uint32_t section, double first, double end, double width,
                 uint32_t* classCount, double* lower, double* upper, uint32_t* counts, bool fill) {
  *classCount = 0;
  auto emit = [&](double lo, double hi) -> int {
    if (fill) {
      uint32_t n = 0;
      if (int rc = pfmSearchTime(section, lo, hi, &n)) return rc;
      lower[*classCount] = lo;
      upper[*classCount] = hi;
      counts[*classCount] = n;
    }
    ++*classCount;
    return 0;
  };
  if (classKind == 1) {
    double minimum, maximum, average;
    uint32_t passes, overflow;
    if (pfmReadTimes(section, &minimum, &maximum, &average, &passes, &overflow) != 0) return -1;
    if (passes == 0) return emit(0, kPfmMaxTime);
    double step = 10;
    if (average != 0) {
      const double e = std::floor(std::log10(average));
      if (e > 1) step = std::pow(10.0, e - 1);
    }
    const double m = std::floor(average / step) * step;
    double lo = 0, hi = 5 * step >= m ? 9 : m - 5 * step - 1;
    for (int i = 0; i < 12; ++i) {
      if (int rc = emit(lo, hi)) return rc;
      lo = hi + 1;
      hi = i < 10 ? lo + step - 1 : kPfmMaxTime;
    }
    return 0;
  }
  if (first > kPfmMaxTime) first = kPfmMaxTime;
  if (end > kPfmMaxTime) end = kPfmMaxTime;
  if (width > kPfmMaxTime) width = kPfmMaxTime;
  double lo = 0, hi = first == 0 ? width - 1 : first - 1;
  for (;;) {
    if (lo >= end) {
      hi = kPfmMaxTime;
      if (lo > hi) lo = kPfmMaxTime;
    } else if (hi > end) {
      hi = end;
    }
    const bool last = hi >= kPfmMaxTime;
    if (int rc = emit(lo, hi)) return rc;
    if (last) return 0;
    lo = hi + 1;
    hi = hi + width;
    if (width <= 0 && lo > hi) hi = lo;  // a zero width still advances
  }
}

}  // namespace

int pfmSetMode(uint32_t mode) { return modeRefused() ? -1 : engServices().pfmSetMode(mode); }
int pfmGetMode(uint32_t* mode) { return modeRefused() ? -1 : engServices().pfmReadMode(mode); }

int pfmClear() {
  if (modeRefused()) return -1;
  g_changed = 1;
  return engServices().pfmClear();
}

int pfmReadItem(uint32_t section, uint32_t* count) {
  return modeRefused() ? -1 : engServices().pfmReadCount(section, count);
}

int pfmReadTimes(uint32_t section, double* minimum, double* maximum, double* average, uint32_t* count,
                 uint32_t* overflow) {
  if (modeRefused()) return -1;
  uint32_t block[8] = {};
  if (engServices().pfmReadTime(section, block) != 0) return -1;
  *count = block[6];
  *overflow = block[7] != 0;
  if (block[6] == 0) {
    *minimum = *maximum = *average = 0;
    return 0;
  }
  *maximum = toDouble(block[0], block[1]);
  *minimum = toDouble(block[2], block[3]);
  *average = std::floor(toDouble(block[4], block[5]) / block[6] + 0.5);
  return 0;
}

int pfmSearchTime(uint32_t section, double lower, double upper, uint32_t* count) {
  uint32_t lo[2], hi[2];
  toCount(lower, lo);
  toCount(upper, hi);
  uint16_t hits = 0;
  if (int rc = engServices().pfmSearchTime(section, lo, hi, &hits)) return rc;
  *count = hits;
  return 0;
}

int pfmApplySetting(uint32_t classKind, uint32_t section, double first, double end, double width,
                    uint32_t* classCount) {
  return buildClasses(classKind, section, first, end, width, classCount, nullptr, nullptr, nullptr, false);
}

int pfmReadSetting(uint32_t classKind, uint32_t section, double first, double end, double width,
                   uint32_t* classCount, double* lower, double* upper, uint32_t* counts) {
  return buildClasses(classKind, section, first, end, width, classCount, lower, upper, counts, true);
}

char* pfmFormatTime(char* text, double t) {
  uint32_t scale = TIME_UNIT_1US;
  engReadTimerScale(&scale);
  return pfmFormatTimeIn(text, t, scale);
}

char* pfmFormatTimeIn(char* text, double t, uint32_t scale) {
  if (t >= 4294967296.0) {
    // Microseconds with five significant digits and a two-digit exponent.
    if (scale == TIME_UNIT_100NS) t /= 10;
    else if (scale == TIME_UNIT_1NS) t /= 1000;
    else if (scale == TIME_UNIT_1MS) t *= 1000;
    int e = static_cast<int>(std::floor(std::log10(t)));
    double mantissa = t / std::pow(10.0, e);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.4f", mantissa);
    if (digits[0] == '1' && digits[1] == '0' && digits[2] == '.') {
      // Rounding carried into a new digit.
      mantissa /= 10;
      ++e;
      std::snprintf(digits, sizeof digits, "%.4f", mantissa);
    }
    // The shortest form: trailing zeros (and a lone point) dropped.
    size_t n = std::strlen(digits);
    while (n > 0 && digits[n - 1] == '0') --n;
    if (n > 0 && digits[n - 1] == '.') --n;
    digits[n] = '\0';
    return text + std::sprintf(text, "%se%c%02d", digits, e < 0 ? '-' : '+', e < 0 ? -e : e);
  }
  const uint32_t whole = static_cast<uint32_t>(t);
  char digits[16];
  int n = std::sprintf(digits, "%u", whole);
  char* o = text;
  if (whole == 0) {
    o += std::sprintf(o, scale == TIME_UNIT_1NS ? "0.000" : "0.0");
  } else if (scale == TIME_UNIT_100NS) {
    if (n == 1) o += std::sprintf(o, "0.%s", digits);
    else o += std::sprintf(o, "%.*s.%s", n - 1, digits, digits + n - 1);
  } else if (scale == TIME_UNIT_1NS) {
    if (n <= 3) o += std::sprintf(o, "0.%0*u", 3, whole);
    else o += std::sprintf(o, "%.*s.%s", n - 3, digits, digits + n - 3);
  } else {
    o += std::sprintf(o, "%s.0", digits);
  }
  return o;
}

uint32_t pfmWasChanged() { return g_changed; }
void pfmSetChanged() { g_changed = 1; }
void pfmClearChanged() { g_changed = 0; }
