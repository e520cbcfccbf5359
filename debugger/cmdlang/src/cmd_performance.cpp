// The performance measurement commands: SET, SHOW and CLEAR PERFORMANCE
// over the engine's measurement values. A measurement section n is the
// pair of code events (2n - 1, 2n) defined in the performance event mode.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/perf.h"
#include "base/services.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/event_slots.h"

namespace performance_cmd {
namespace {

using namespace cmdl;

// A service's failing result as the command's: its own error, or 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

constexpr uint32_t kModeBreak = 2, kModeNoBreak = 1;

// The emulator at the extended event level in the performance event mode.
int refused() {
  if (engServices().getDebugType() != 0) return dbgSetError(287);
  if (ueMonitorId() != 356 || ueGetExtraEventLevel() == 0) return dbgSetErrorNumber(299, 1);
  return utCheckEventMode(2) != 0 ? -1 : 0;
}

bool eventExists(uint32_t n) {
  const int max = utGetExtCodeEventMax();
  if (n < 1 || int64_t(n) > max) return false;
  uint32_t code[kUtEventWords], data[kUtEventWords], type = 0;
  return utGetEvent(n, code, data, &type) == 0;
}

// The event pair of section n: (e, e + 1) from an odd e = 2n - 1.
bool sectionPair(uint32_t section, uint32_t* first, uint32_t* second) {
  if (section < 1 || section > 0x7FFFFFFF) return false;
  const uint32_t e = 2 * section - 1;
  *first = (e % 2 == 1) ? e : e - 1;
  *second = *first + 1;
  return eventExists(*first) && eventExists(*second);
}

std::string timeText(double t) {
  char text[64] = {};
  pfmFormatTime(text, t);
  return text;
}

int showCounts(const CmdParsed* p) {
  std::vector<uint32_t> events;
  if (!omitted(p, 0) && arg(p, 0)) {
    const uint32_t n = argU32(p, 0);
    if (!eventExists(n)) return dbgSetError(1032);
    events.push_back(n);
  } else {
    for (int n = 1; n <= utGetExtCodeEventMax(); ++n)
      if (eventExists(uint32_t(n))) events.push_back(uint32_t(n));
  }
  putLine("no.   count");
  for (uint32_t n : events) {
    uint32_t count = 0;
    if (int r = pfmReadItem(n, &count)) return passOn(r);
    putLinef("%u     %5u", n, count);
  }
  return 0;
}

int showTimes(const CmdParsed* p) {
  const uint32_t section = argU32(p, 0);
  uint32_t first = 0, second = 0;
  if (!sectionPair(section, &first, &second)) return dbgSetError(1032);
  uint32_t kind = 1, lower = 0, upper = 0, step = 0;
  if (argCount(p) >= 4 && !omitted(p, 3)) {
    lower = argU32(p, 1), upper = argU32(p, 2), step = argU32(p, 3);
    if (lower > upper || step == 0) return dbgSetError(6);
    kind = 2;
  }
  double minimum = 0, maximum = 0, average = 0;
  uint32_t total = 0, overflow = 0;
  if (pfmReadTimes(first, &minimum, &maximum, &average, &total, &overflow) != 0) return -1;
  if (overflow) dbgSetError(5121);
  putLinef("event    = %u -> %u         ", first, second);
  putLinef("min time = %s", timeText(minimum).c_str());
  putLinef("max time = %s", timeText(maximum).c_str());
  putLinef("avr time = %s", timeText(average).c_str());
  putLine("---------------------------------------");
  putLine("            time (us)        |   count ");
  putLine("-----------------------------+---------");
  uint32_t rows = 0;
  if (int r = pfmApplySetting(kind, first, lower, upper, step, &rows)) return passOn(r);
  std::unique_ptr<double[]> low(new (std::nothrow) double[rows + 1]), high(new (std::nothrow) double[rows + 1]);
  std::unique_ptr<uint32_t[]> counts(new (std::nothrow) uint32_t[rows + 1]);
  if (!low || !high || !counts) return dbgSetError(264);
  if (int r = pfmReadSetting(kind, first, lower, upper, step, &rows, low.get(), high.get(), counts.get()))
    return passOn(r);
  for (uint32_t i = 0; i < rows; ++i) {
    char line[96];
    const std::string to = high[i] == kPfmMaxTime ? " " : timeText(high[i]);
    std::snprintf(line, sizeof line, " %12.12s - %12.12s |  %6u ", timeText(low[i]).c_str(), to.c_str(), counts[i]);
    putLine(line);
  }
  putLine("-----------------------------+---------");
  putLinef("            total            |  %6u ", total);
  return 0;
}

}  // namespace
}  // namespace performance_cmd

extern "C" {

int cmdSetPerformance(CmdParsed* p) {
  if (performance_cmd::refused()) return -1;
  return performance_cmd::passOn(pfmSetMode(cmdl::hasQual(p, QUAL_NOBREAK) ? performance_cmd::kModeNoBreak
                                                                  : performance_cmd::kModeBreak));
}

int cmdClearPerformance(CmdParsed*) {
  if (performance_cmd::refused()) return -1;
  return performance_cmd::passOn(pfmClear());
}

int cmdShowPerformance(CmdParsed* p) {
  if (performance_cmd::refused()) return -1;
  if (cmdl::hasQual(p, QUAL_STATUS)) {
    uint32_t mode = 0;
    if (int r = pfmGetMode(&mode)) return performance_cmd::passOn(r);
    cmdl::putLinef("buffer full = %s", mode == performance_cmd::kModeBreak ? "break" : "nobreak");
    return 0;
  }
  if (cmdl::hasQual(p, QUAL_COUNT)) return performance_cmd::showCounts(p);
  if (cmdl::omitted(p, 0)) return dbgSetError(5);
  return performance_cmd::showTimes(p);
}

}  // extern "C"
