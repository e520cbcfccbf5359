// The two code events and two data events of emulators without the
// extended event function: SET, CANCEL, ENABLE, DISABLE and SHOW CODEEVENT
// and DATAEVENT over the engine's events.
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/events.h"

namespace code_events_cmd {
namespace {

using namespace cmdl;

// A service's failing result as the command's: its own error, or 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

constexpr uint32_t kEvents = 2;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// The emulator without the extended event function.
int refused() {
  if (engServices().getDebugType() != 0) return dbgSetError(287);
  if (ueMonitorId() == 356 && ueGetExtraEventLevel() != 0) return dbgSetErrorNumber(299, 1);
  return 0;
}

using ListOp = int (*)(uint32_t n, const uint32_t* numbers);

// /ALL: the operation on all; otherwise numbers 1 and 2 (others set the
// status 4); a result of 3 or 4 writes "Not found" and becomes 0.
int applyToNumbers(const CmdParsed* p, ListOp op) {
  std::vector<uint32_t> numbers;
  int given = 0;
  for (int i = 0; i < argCount(p); ++i) given += !omitted(p, i);
  if (hasQual(p, QUAL_ALL) && given) return dbgSetError(4);
  int r = 0;
  if (hasQual(p, QUAL_ALL)) {
    const uint32_t all[kEvents] = {1, 2};
    r = op(kEvents, all);
  } else {
    if (given > int(kEvents)) return dbgSetError(6);
    int status = 0;
    for (int i = 0; i < argCount(p); ++i) {
      if (omitted(p, i)) continue;
      const uint32_t n = argU32(p, i);
      if (n == 1 || n == 2) numbers.push_back(n);
      else status = 4;
    }
    if (!numbers.empty()) r = op(uint32_t(numbers.size()), numbers.data());
    if (status) r = status;
  }
  if (r == 3 || r == 4) {
    dbgClearErrors();
    cmdPutNotFound();
    return 0;
  }
  return passOn(r);
}

// The events to list: those of the numbers given (1 or 2), else both.
std::vector<uint32_t> listed(const CmdParsed* p, int* error) {
  std::vector<uint32_t> out;
  int given = 0;
  for (int i = 0; i < argCount(p); ++i) given += !omitted(p, i);
  *error = hasQual(p, QUAL_ALL) && given ? dbgSetError(4) : 0;
  if (given && !hasQual(p, QUAL_ALL)) {
    for (int i = 0; i < argCount(p); ++i)
      if (!omitted(p, i) && (argU32(p, i) == 1 || argU32(p, i) == 2)) out.push_back(argU32(p, i));
  } else {
    out = {1, 2};
  }
  return out;
}

int showEvents(const CmdParsed* p, bool data) {
  int error = 0;
  const std::vector<uint32_t> numbers = listed(p, &error);
  if (error) return -1;
  bool first = true;
  for (uint32_t n : numbers) {
    uint32_t e[kUtEventWords] = {};
    const int r = data ? utReadDataEvent(n, e) : utReadCodeEvent(n, e);
    if (r == -1) return -1;
    if (r == 3 || r == 4 || !e[UT_HAS_ADDRESS]) {
      dbgClearErrors();
      continue;
    }
    if (!data) {
      uint32_t hits = 0;
      if (utReadSeqHitCount(n, &hits) == -1) return -1;
      e[UT_CURRENT] = hits;
    }
    char line[2048];
    if (first) {
      utFormatEventHeader(data ? 1 : 0, line, sizeof line);
      putLine(line);
      first = false;
    }
    if ((data ? utFormatDataEvent(e, line, sizeof line) : utFormatCodeEvent(e, line, sizeof line)) != 0) return -1;
    putLine(line);
  }
  if (first) cmdPutNotFound();
  return 0;
}

// /BREAKCONDITION: a stub MCU links the event to the break condition.
int breakCondition(const CmdParsed* p, uint32_t* e) {
  if (!hasQual(p, QUAL_BREAKCONDITION)) return 0;
  if (!ueIsStubMcu()) return dbgSetErrorNumber(299, 1);
  e[UT_CONDITION] = 1;
  return 0;
}

}  // namespace
}  // namespace code_events_cmd

extern "C" {

int cmdSetCodeEvent(CmdParsed* p) {
  if (code_events_cmd::refused()) return -1;
  uint32_t e[kUtEventWords] = {};
  e[UT_HAS_ADDRESS] = 1;
  e[UT_HAS_MASK] = 1;
  e[UT_ACCESS] = 4;
  e[UT_PASS] = 1;
  const uint32_t n = cmdl::argU32(p, 0);
  if (n != 1 && n != 2) return dbgSetError(1032);
  e[UT_NUMBER] = n;
  const CmdArg* a = cmdl::arg(p, 1);
  if (!a || a->kind != CMD_ARG_DATA_ADDRESS || !a->value) return dbgSetError(5);
  const CmdDataAddress* d = static_cast<const CmdDataAddress*>(a->value);
  if (d->address.offset & 1) return dbgSetError(6);
  std::memcpy(e + UT_ADDRESS, &d->address, sizeof d->address);
  e[UT_ADDRESS_MASK] = d->hasMask ? d->mask : code_events_cmd::kAllOnes;
  if (cmdl::argCount(p) > 2 && !cmdl::omitted(p, 2)) {
    const uint32_t pass = cmdl::argU32(p, 2);
    if (pass < 1 || pass > 256) return dbgSetError(6);
    e[UT_PASS] = pass;
  }
  e[UT_ENABLED] = 1;
  if (code_events_cmd::breakCondition(p, e)) return -1;
  return code_events_cmd::passOn(utSetCodeEvent(e));
}

int cmdSetDataEvent(CmdParsed* p) {
  if (code_events_cmd::refused()) return -1;
  uint32_t e[kUtEventWords] = {};
  e[UT_HAS_ADDRESS] = 1;
  const bool read = cmdl::hasQual(p, QUAL_READ), write = cmdl::hasQual(p, QUAL_WRITE);
  e[UT_ACCESS] = read == write ? 3 : (read ? 1 : 2);
  e[UT_SIZE] = cmdl::hasQual(p, CMD_SIZE_HALFWORD) ? 1 : cmdl::hasQual(p, CMD_SIZE_WORD) ? 2 : 0;
  const uint32_t n = cmdl::argU32(p, 0);
  if (n != 1 && n != 2) return dbgSetError(1032);
  e[UT_NUMBER] = n;
  const CmdArg* a = cmdl::arg(p, 1);
  if (!a || a->kind != CMD_ARG_DATA_ADDRESS || !a->value) return dbgSetError(5);
  const CmdDataAddress* d = static_cast<const CmdDataAddress*>(a->value);
  std::memcpy(e + UT_ADDRESS, &d->address, sizeof d->address);
  e[UT_ADDRESS_MASK] = code_events_cmd::kAllOnes;
  if (d->hasMask) {
    e[UT_ADDRESS_MASK] = d->mask;
    e[UT_HAS_MASK] = 1;
  }
  bool value = false;
  if (cmdl::argCount(p) >= 3) {
    uint32_t caps[26] = {};
    const bool notEqual = [&] {
      for (int i = 2; i < cmdl::argCount(p); ++i)
        if (cmdl::arg(p, i) && cmdl::arg(p, i)->kind == CMD_KW_NOT_D) return true;
      return false;
    }();
    for (int i = 2; i < cmdl::argCount(p); ++i) {
      const CmdArg* v = cmdl::arg(p, i);
      if (!v || v->kind != CMD_ARG_DATA_VALUE || !v->value) continue;
      if (utGetEventCapabilities(caps) != 0 || !caps[UT_HAS_DATA]) return dbgSetError(6);
      if (notEqual && !caps[UT_NOT_EQUAL]) return dbgSetError(6);
      const CmdDataValue* dv = static_cast<const CmdDataValue*>(v->value);
      value = true;
      e[UT_HAS_DATA] = e[UT_HAS_DATA_MASK] = 1;
      e[UT_DATA + 1] = dv->value.value.integer.low;
      e[UT_DATA_MASK + 1] = dv->hasMask ? dv->mask.low : code_events_cmd::kAllOnes;
      e[UT_NOT_EQUAL] = notEqual ? 1 : 0;
    }
  }
  // An address mask and a data value do not go together.
  if (value && d->hasMask) return dbgSetError(6);
  if (!value) e[UT_HAS_MASK] = 1;
  static const uint32_t kSizeMask[] = {0xFF, 0xFFFF, code_events_cmd::kAllOnes};
  e[UT_DATA_MASK + 1] &= kSizeMask[e[UT_SIZE]];
  e[UT_ENABLED] = 1;
  if (code_events_cmd::breakCondition(p, e)) return -1;
  return code_events_cmd::passOn(utSetDataEvent(e));
}

int cmdCancelCodeEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utCancelCodeEvents);
}
int cmdEnableCodeEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utEnableCodeEvents);
}
int cmdDisableCodeEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utDisableCodeEvents);
}
int cmdShowCodeEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::showEvents(p, false);
}
int cmdCancelDataEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utCancelDataEvents);
}
int cmdEnableDataEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utEnableDataEvents);
}
int cmdDisableDataEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::applyToNumbers(p, utDisableDataEvents);
}
int cmdShowDataEvent(CmdParsed* p) {
  return code_events_cmd::refused() ? -1 : code_events_cmd::showEvents(p, true);
}

}  // extern "C"
