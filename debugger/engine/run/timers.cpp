// up: the TIMER texts and the corrected cycle counts of the emulator.
#include "run/timers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/perf.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/capabilities.h"

namespace {

bool monitor356() { return engServices().getDebugType() == 0 && ueMonitorId() == 356; }

void put(char* buffer, uint32_t size, const char* text) {
  if (buffer && size) std::snprintf(buffer, size, "%s", text);
}

// Word indexes of a kind: present flag, overflow, first value word.
struct Words {
  int present, overflow, value;
};

int pick(int kind, int present, int fromInit, int fromRun, const uint32_t* r, Words* w) {
  if (kind != 0 && kind != 1) return dbgSetError(273);
  if (r[present] != 1) return dbgSetError(273);
  w->present = present;
  w->overflow = kind == 0 ? fromInit : fromRun;
  w->value = w->overflow + 1;
  return 0;
}

const char* lead(int kind) { return kind == 0 ? "From Initialize:    " : "From Last Executed: "; }

uint64_t cycles(const uint32_t* r, const Words& w) {
  return (uint64_t(r[w.value] & 0xFFFF) << 32) | r[w.value + 1];
}

}  // namespace

uint64_t upUnitsPerSecond(uint32_t scale) {
  switch (scale) {
    case 1: return 10000000ull;
    case 2: return 1000000000ull;
    case 3: return 1000ull;
    default: return 1000000ull;
  }
}

int upClearTimer() {
  const int r = PQ(PqdiEnvClearTimer)();
  if (r != 0 && dbgGetErrorCount() > 0 && dbgGetErrorCode(dbgGetErrorCount() - 1) == 1284) {
    dbgClearErrors();
    return 0;
  }
  return r;
}

int upReadTimer(uint32_t record[19]) { return PQ(PqdiEnvReadTimer)(record); }

int upFormatTime(int kind, const uint32_t* r, char* buffer, uint32_t size) {
  Words w{};
  if (pick(kind, 0, 3, 6, r, &w) != 0) return -1;
  char text[2100];
  if (r[w.overflow]) {
    std::snprintf(text, sizeof text, "** overflow **%10s[Time]", "");
    put(buffer, size, text);
    return 0;
  }
  uint32_t scale = 0;
  if (engReadTimerScale(&scale) != 0) return 0;
  const uint64_t units = upUnitsPerSecond(scale);
  const uint64_t count = (uint64_t(r[w.value]) << 32) | r[w.value + 1];
  uint64_t seconds = count / units, rest = count % units;
  if (seconds > 9999) {
    seconds = 9999;
    rest = 99999999;
  }
  uint64_t ms = 0, us = 0, tenth = 0, ns = 0;
  switch (scale) {
    case 1: ms = rest / 10000; us = rest / 10 % 1000; tenth = rest % 10; ns = tenth * 100; break;
    case 2: ms = rest / 1000000; us = rest / 1000 % 1000; tenth = rest % 1000 / 100; ns = rest % 1000; break;
    case 3: ms = rest; break;
    default: ms = rest / 1000; us = rest % 1000; break;
  }
  ms %= 1000;
  char value[128];
  const long h = long(seconds / 3600), m = long(seconds / 60 % 60), sec = long(seconds % 60);
  if (monitor356())
    std::snprintf(value, sizeof value, "%ldh%02ldm%02lds%03ldms%03ldus%03ldns", h, m, sec, long(ms), long(us), long(ns));
  else
    std::snprintf(value, sizeof value, "%ldh%02ldm%02lds%03ldms%03ld.%01ldus", h, m, sec, long(ms), long(us),
                  long(tenth));
  std::snprintf(text, sizeof text, "%s%10s[Time]", lead(kind), value);
  put(buffer, size, text);
  return 0;
}

int upFormatSteps(int kind, const uint32_t* r, char* buffer, uint32_t size) {
  Words w{};
  if (pick(kind, 2, 15, 17, r, &w) != 0) return -1;
  char text[128];
  if (r[w.overflow]) std::snprintf(text, sizeof text, "** overflow **");
  else if (monitor356()) std::snprintf(text, sizeof text, "%s%23" PRIu32 "[Step]", lead(kind), r[w.value]);
  else std::snprintf(text, sizeof text, "%s%20" PRIu32 "[Step]", lead(kind), r[w.value]);
  put(buffer, size, text);
  return 0;
}

int upFormatCycles(int kind, const uint32_t* r, char* buffer, uint32_t size) {
  Words w{};
  if (pick(kind, 1, 9, 12, r, &w) != 0) return -1;
  char text[128];
  const int width = monitor356() ? 23 : 20;
  if (r[w.overflow]) {
    std::snprintf(text, sizeof text, "** overflow **%*s[Cycle]", width, "");
  } else {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRIu64, cycles(r, w));
    std::snprintf(text, sizeof text, "%s%*s[Cycle]", lead(kind), width, digits);
  }
  put(buffer, size, text);
  return 0;
}

int upFormatMeasurement(int kind, const uint32_t* r, char* buffer, uint32_t size) {
  if (engServices().getDebugType() != 0) return 0;
  uint32_t runMode = 0, wait = 0;
  if (PQ(PqdiKZEnvReadRunMode)(&runMode) != 0 || ueReadAutoWait(&wait) != 0) return 0;
  Words w{};
  if (pick(kind, 1, 9, 12, r, &w) != 0) return -1;
  if (r[w.overflow]) return 0;
  const uint64_t n = cycles(r, w);
  char first[32] = "0", second[32] = "0";
  if (n != 0) {
    uint64_t a;
    if (runMode == 0 || runMode == 1) {
      const uint64_t overhead = uint64_t(wait + 1) * 1280 + 1;
      a = n > overhead ? n - overhead : 1;
    } else {
      a = n > 1 ? n - 1 : n;
    }
    std::snprintf(first, sizeof first, "%" PRIu64, a);
    std::snprintf(second, sizeof second, "%" PRId64, int64_t(n) - 17);
  }
  char text[96];
  std::snprintf(text, sizeof text, monitor356() ? "(%3s - %3s)" : "(%s - %s)", first, second);
  put(buffer, size, text);
  return 0;
}

// ---- Timer scale (for the windows and the outside-tool exports) ------------------------

int upGetTimeUnitText(uint32_t* scale) { return engReadTimerScale(scale); }
int upFormatTimeValue(uint32_t scale, char* buffer, uint32_t size) { return engTimeUnitText(scale, buffer, size); }
int upConvertTime1(uint32_t value) { return engConvertTime(value); }
int upConvertTime2(uint32_t value, uint32_t second) { return engConvertTime2(value, second); }
