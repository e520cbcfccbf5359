// Break commands: code breaks (BREAK, with the count form of emulators
// that have the extended event function), data breaks (DATABREAK), the
// break condition of stub-MCU emulators (BREAKCONDITION) and the real-time
// OS breaks (SBREAK, XBREAK). The handlers pick the form by the debug kind
// and the target's features and turn the arguments into the engine's break
// records; the break lists live in the engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "handlers.h"
#include "run/kernel_objects.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/go_step.h"
#include "run/registers.h"
#include "run/events.h"
#include "symbols/enumerate.h"

namespace {

constexpr int kEmulator = 0, kMonitor = 2;

int debugKind() { return engServices().getDebugType(); }

uint32_t monitorId() { return uint32_t(PQ(PqdiEnvGetMonitorID)()) & 0xFFF; }

// An emulator with the extended event function: count breaks beside the
// code breaks, data breaks with a data value.
bool extended() { return debugKind() == kEmulator && monitorId() == 356 && ueGetExtraEventLevel() != 0; }

// Refusal of a form the target does not have.
int notHere() { return debugKind() != kEmulator ? dbgSetError(287) : dbgSetErrorNumber(299, 1); }

// While the program runs, an emulator refuses break changes (unless its
// break condition mode allows them).
int runningCheck() {
  if (debugKind() != kEmulator || !ugIsRunning()) return 0;
  if (ueIsMonitorId356() && ubGetConditionMode() != 0) return 0;
  return dbgSetError(1028);
}

int monitorDataBreaks() {
  const uint32_t id = monitorId();
  return id == 0x264 || id == 0x262 ? 0 : dbgSetError(287);
}

// A pass count argument: below 0x10000 and not 0; default 1.
int passCount(const CmdParsed* p, int i, uint32_t limit, uint32_t* out) {
  *out = 1;
  if (cmdl::omitted(p, i)) return 0;
  const ExprValue* v = cmdl::argValue(p, i);
  if (!v) return 0;
  if (v->value.integer.high || v->value.integer.low == 0 || v->value.integer.low >= limit) return dbgSetError(6);
  *out = v->value.integer.low;
  return 0;
}

uint32_t decimalAt(const CmdParsed* p, int i) { return cmdl::argU32(p, i) & 0xFFFF; }

std::string symbolOf(const TargetAddress& a) {
  char name[CMD_LINE_MAX];
  if (symAddressToName(&a, name, sizeof name) == 1) return name;
  return "";
}

void putLimited(std::string line) {
  if (line.size() > CMD_LINE_MAX) line.resize(CMD_LINE_MAX);
  cmdl::putLine(line.c_str());
}

std::string fmt(const char* format, uint32_t a, uint32_t b = 0) {
  char t[64];
  std::snprintf(t, sizeof t, format, a, b);
  return t;
}

// ---- Classification of CANCEL, ENABLE, DISABLE and SHOW BREAK ----

struct BreakClass {
  bool extended = false, dataWatch = false, count = false, normal = true, all = false;
};

int classify(const CmdParsed* p, BreakClass* c) {
  const uint16_t q = cmdl::qual(p, 0);
  c->all = q == QUAL_ALL;
  if (extended()) {
    c->extended = true;
    if (q == QUAL_COUNT) {
      c->count = true, c->normal = false;
    } else if (q == QUAL_DATAWATCH) {
      c->dataWatch = true, c->normal = false;
      if (utCheckEventMode(0)) return -1;
    }
  } else if (q == QUAL_COUNT || q == QUAL_DATAWATCH || q == QUAL_NORMAL) {
    return notHere();
  }
  if (c->all && cmdl::argCount(p) && !cmdl::omitted(p, 0)) return dbgSetError(4);
  return 0;
}

bool hasNumbers(const CmdParsed* p) { return cmdl::argCount(p) > 0 && !cmdl::omitted(p, 0); }

// ---- Lines ----

void putBreakLine(uint32_t number, const UbBreakRecord& r) {
  const int kinds = ubGetBreakKindMask();
  std::string line = fmt("%5d ", number);
  line += r.enabled ? "enable  " : "disable ";
  line += fmt("%08X ", r.address.offset);
  if (kinds & 2) line += r.hardware == 1 ? "hard " : r.hardware == 0 ? "soft " : "---- ";
  if (kinds & 1) line += fmt("%5u(%5u) ", r.hitCount[0], r.hitCount[2]);
  if (ueIsStubMcu()) line += r.conditionLink ? "  *  " : "     ";
  putLimited(line + symbolOf(r.address));
}

void putDataBreakLine(uint32_t number, const UbBreakRecord& r) {
  std::string line = fmt("%5d ", number);
  line += r.enabled ? "enable  " : "disable ";
  line += fmt("%08X ", r.address.offset);
  if (extended()) {
    if (r.valueCompare) line += fmt("%08X  ", r.dataValue.low) + fmt("%08X  ", r.dataMask.low);
    else line += "--------  --------  ";
    static const char* const kSize[] = {"byte      ", "halfword  ", "word      "};
    line += r.dataSize >= 0 && r.dataSize <= 2 ? kSize[r.dataSize] : "          ";
    line += r.access == 1 ? "read only    " : r.access == 2 ? "write only   " : "read/write   ";
  } else {
    line += r.access == 1 ? "read only  " : r.access == 2 ? "write only " : r.access == 3 ? "read/write " : "";
    if (ubGetBreakKindMask() & 1) line += fmt("%5u(%5u) ", r.hitCount[0], r.hitCount[2]);
    else line += "-----(-----) ";
  }
  putLimited(line + symbolOf(r.address));
}

const char* breakHeader() {
  const int kinds = ubGetBreakKindMask();
  const bool stub = ueIsStubMcu() != 0;
  if (kinds & 2) {
    if (stub) return "no.   en/dis  address  kind cond symbol";
    return kinds & 1 ? "no.   en/dis  address  kind pass-count   symbol" : "no.   en/dis  address  kind symbol";
  }
  if (stub) return "no.   en/dis  address  pass-count   cond symbol";
  return kinds & 1 ? "no.   en/dis  address  pass-count   symbol" : "no.   en/dis  address  symbol";
}

const char* dataBreakHeader() {
  return extended() ? "no.   en/dis  address  data      d-mask    size      access      symbol"
                    : "no.   en/dis  address  read/write pass-count   symbol";
}

// The n breaks of the list by number; -2 when the user stopped it.
int listBreaks(int n, bool data) {
  int found = 0;
  for (uint32_t k = 1; found < n && k <= 0xFFFF; ++k) {
    if (k > 32 && cmdCore() && cmdCore()->progressCheckAbort()) return -2;
    UbBreakRecord r{};
    if ((data ? ubFindDataBreak(k, &r) : ubFindBreak(k, &r)) != 0) {
      dbgClearErrors();
      continue;
    }
    data ? putDataBreakLine(k, r) : putBreakLine(k, r);
    ++found;
  }
  return 0;
}

// Breaks by the numbers of the arguments, the header before the first.
int listNumbers(const CmdParsed* p, bool data, const char* header, bool notFound) {
  int lines = 0;
  for (int i = 0; i < cmdl::argCount(p); ++i) {
    if (cmdl::omitted(p, i)) continue;
    if (cmdl::listingCancelled(lines)) return -2;
    UbBreakRecord r{};
    if ((data ? ubFindDataBreak(decimalAt(p, i), &r) : ubFindBreak(decimalAt(p, i), &r)) != 0) {
      dbgClearErrors();
      continue;
    }
    if (!lines++) cmdl::putLine(header);
    data ? putDataBreakLine(decimalAt(p, i), r) : putBreakLine(decimalAt(p, i), r);
  }
  if (!lines && notFound) cmdPutNotFound();
  return 0;
}

// ---- Count breaks (code events of extended targets) ----

void putCountLine(const uint32_t* e) {
  std::string line = fmt("%5d ", e[UT_NUMBER]);
  line += e[UT_ENABLED] ? "enable  " : "disable ";
  line += fmt("%08X ", e[UT_ADDRESS]) + fmt("%08X ", e[UT_ADDRESS_MASK]);
  if (ubGetBreakKindMask() & 2) line += "hard ";
  uint32_t hits = 0;
  utReadSeqHitCount(e[UT_NUMBER], &hits);
  dbgClearErrors();
  line += fmt("%5u(%5u) ", e[UT_PASS], hits);
  if (ueIsStubMcu()) line += e[UT_CONDITION] ? "  *  " : "     ";
  putLimited(line + symbolOf(TargetAddress{e[UT_ADDRESS], 0, 0}));
}

bool readCodeEvent(uint32_t n, uint32_t* e) {
  std::memset(e, 0, kUtEventWords * sizeof *e);
  if (utReadCodeEvent(n, e) == 0) return true;
  dbgClearErrors();
  return false;
}

using EventOp = int (*)(uint32_t n, const uint32_t* numbers);

int applyToCountEvents(const CmdParsed* p, bool all, EventOp op) {
  if (all) return op(0, nullptr);
  const int max = utGetExtCodeEventMax();
  if (cmdl::argCount(p) > max) return dbgSetError(6);
  std::vector<uint32_t> numbers;
  int status = 0;
  for (int i = 0; i < cmdl::argCount(p); ++i) {
    if (cmdl::omitted(p, i)) continue;
    const uint32_t n = cmdl::argU32(p, i);
    if (n >= 1 && n <= uint32_t(max)) numbers.push_back(n);
    else status = 4;
  }
  const int r = numbers.empty() ? 0 : op(uint32_t(numbers.size()), numbers.data());
  return status ? status : r;
}

int setCountBreak(const CmdParsed* p, const TargetAddress& at) {
  const uint32_t address = at.offset & ~1u;
  uint32_t event[kUtEventWords];
  uint32_t number = 0, freeNumber = 0;
  for (int n = utGetCodeEventMax(); n >= 1 && !number; --n) {
    if (!readCodeEvent(uint32_t(n), event)) freeNumber = uint32_t(n);
    else if (event[UT_ADDRESS] == address) number = uint32_t(n);
  }
  if (!number) number = freeNumber;
  if (!number) return dbgSetError(295);
  uint32_t pass = 1;
  if (passCount(p, 1, 256, &pass)) return -1;
  std::memset(event, 0, sizeof event);
  event[UT_NUMBER] = number;
  event[UT_ENABLED] = 1;
  event[UT_HAS_ADDRESS] = event[UT_HAS_MASK] = 1;
  event[UT_ADDRESS] = address;
  event[UT_ADDRESS + 1] = at.isBit;
  event[UT_ADDRESS + 2] = at.bit;
  event[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
  event[20] = 1;
  event[UT_ACCESS] = 4;
  event[UT_SIZE] = 1;
  event[UT_PASS] = pass;
  if (cmdl::hasQual(p, QUAL_BREAKCONDITION)) {
    if (!ueIsStubMcu()) return dbgSetErrorNumber(299, 1);
    event[UT_CONDITION] = 1;
  }
  return utSetCodeEvent(event);
}

int showCountEvents(const std::vector<uint32_t>* only) {
  uint32_t e[kUtEventWords];
  const int max = utGetCodeEventMax();
  int lines = 0;
  if (!only) {
    int n = 0;
    for (int k = 1; k <= max; ++k) n += readCodeEvent(uint32_t(k), e);
    cmdl::putLine("pass-count");
    if (!n) {
      cmdPutNotFound();
      return 0;
    }
    cmdl::putLine("no.   en/dis  address  add-mask kind pass-count   cond symbol");
    for (int k = 1; k <= max; ++k) {
      if (cmdl::listingCancelled(lines)) return -2;
      if (readCodeEvent(uint32_t(k), e)) putCountLine(e), ++lines;
    }
    return 0;
  }
  if (only->empty()) return 0;
  cmdl::putLine("pass-count");
  for (uint32_t number : *only)
    for (int k = 1; k <= max; ++k)
      if (readCodeEvent(uint32_t(k), e) && e[UT_NUMBER] == number) putCountLine(e);
  return 0;
}

// ---- Data-watch breaks ----

using WatchOp = int (*)(const uint32_t*);

void putDataWatchLine(uint32_t number, const uint32_t* w, bool first) {
  if (first)
    cmdl::putLine("no.   en/dis  address  data-addr  d-add-mask  data      mask      size      access     symbol");
  std::string line = fmt("%5d ", number);
  line += w[UB_WATCH_STATE] == 1 ? "enable  " : "disable ";
  line += fmt("%08X ", w[UB_WATCH_CODE]) + fmt("%08X   ", w[UB_WATCH_DATA]) + fmt("%08X   ", w[UB_WATCH_MASK]);
  if (w[UB_WATCH_COMPARE])
    line += fmt(w[UB_WATCH_NOT_EQUAL] ? "!%08X  " : " %08X  ", w[UB_WATCH_VALUE + 1]) +
            fmt("%08X  ", w[UB_WATCH_VALUE_MASK + 1]);
  else
    line += " --------  --------  ";
  static const char* const kSize[] = {"byte      ", "halfword  ", "word      ", "--------  "};
  line += kSize[w[UB_WATCH_SIZE] & 3];
  const uint32_t access = w[UB_WATCH_ACCESS] & 3;
  line += access == 3 ? "read/write " : access == 1 ? "read       " : access == 2 ? "write      " : "           ";
  TargetAddress at{};
  std::memcpy(&at, w + UB_WATCH_CODE, sizeof at);
  putLimited(line + symbolOf(at));
}

// "data-watch" and the lines of the slots listed (all when none are given).
void showDataWatch(const std::vector<uint32_t>* only) {
  std::vector<uint32_t> slots;
  if (only) slots = *only;
  else
    for (int s = 1; s <= utGetSlotCount(); ++s) slots.push_back(uint32_t(s));
  if (only && slots.empty()) return;
  cmdl::putLine("data-watch");
  bool first = true;
  for (uint32_t s : slots) {
    uint32_t w[kUbWatchWords];
    if (ubGetEventBreakAt(s, w) != 0) continue;
    putDataWatchLine(s, w, first);
    first = false;
  }
  if (first && !only) cmdPutNotFound();
}

// The operation on the data-watch breaks of the slots given (all with
// /ALL); 0 when one was found, 1 when none, -1 on a failure.
int applyToDataWatch(const CmdParsed* p, bool all, WatchOp op) {
  if (ubGetEventBreakCount() <= 0) return 1;
  int done = 1;
  for (int s = 1; s <= utGetSlotCount(); ++s) {
    bool wanted = all;
    for (int i = 0; i < cmdl::argCount(p) && !wanted; ++i)
      wanted = !cmdl::omitted(p, i) && decimalAt(p, i) == uint32_t(s);
    uint32_t w[kUbWatchWords];
    if (!wanted || ubGetEventBreakAt(uint32_t(s), w) != 0) continue;
    if (op(w) == -1) return -1;
    done = 0;
  }
  return done;
}

// SET BREAK /DATAWATCH address, data-address [, d=value | !d=value].
int setDataWatchBreak(const CmdParsed* p, const TargetAddress& at) {
  uint32_t w[kUbWatchWords] = {};
  w[UB_WATCH_SIZE] = 3;  // none or /ANYTHING: any size
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s) {
    const uint16_t q = cmdl::qual(p, s);
    if (q == CMD_SIZE_BYTE) w[UB_WATCH_SIZE] = 0;
    if (q == CMD_SIZE_HALFWORD) w[UB_WATCH_SIZE] = 1;
    if (q == CMD_SIZE_WORD) w[UB_WATCH_SIZE] = 2;
  }
  const bool read = cmdl::hasQual(p, QUAL_READ), write = cmdl::hasQual(p, QUAL_WRITE);
  w[UB_WATCH_ACCESS] = read && !write ? 1 : write && !read ? 2 : 3;
  std::memcpy(w + UB_WATCH_CODE, &at, sizeof at);
  const CmdArg* d = cmdl::argCount(p) > 1 ? cmdl::arg(p, 1) : nullptr;
  if (!d || d->kind != CMD_ARG_DATA_ADDRESS || !d->value) return dbgSetError(5);
  const CmdDataAddress* data = static_cast<const CmdDataAddress*>(d->value);
  std::memcpy(w + UB_WATCH_DATA, &data->address, sizeof data->address);
  w[UB_WATCH_MASK] = data->hasMask ? data->mask : 0xFFFFFFFFu;
  for (int i = 2; i < cmdl::argCount(p); ++i) {
    const CmdArg* a = cmdl::arg(p, i);
    if (!a) continue;
    if (a->kind == CMD_KW_NOT_D) w[UB_WATCH_NOT_EQUAL] = 1;
    if (a->kind != CMD_ARG_DATA_VALUE || !a->value) continue;
    const CmdDataValue* v = static_cast<const CmdDataValue*>(a->value);
    w[UB_WATCH_COMPARE] = 1;
    w[UB_WATCH_VALUE + 1] = v->value.value.integer.low;
    w[UB_WATCH_VALUE_MASK + 1] = v->hasMask ? v->mask.low : 0xFFFFFFFFu;
  }
  return ubSetEventBreak(w);
}

// ---- The code-break operations ----

using BreakOp = int (*)(const TargetAddress*);

int applyBreaks(CmdParsed* p, BreakOp op, EventOp countOp, bool cancel, WatchOp watchOp) {
  if (runningCheck()) return -1;
  BreakClass c;
  if (classify(p, &c)) return -1;
  bool nothing = true;
  if (!c.all) {
    if (c.normal) {
      for (int i = 0; i < cmdl::argCount(p); ++i) {
        if (cmdl::omitted(p, i)) continue;
        UbBreakRecord r{};
        int rc = ubFindBreak(decimalAt(p, i), &r);
        if (rc == 0) rc = op(&r.address);
        if (rc == -1) return -1;
        if (rc == 0) nothing = false;
        else dbgClearErrors();
      }
    } else if (c.dataWatch) {
      const int rc = applyToDataWatch(p, false, watchOp);
      if (rc == -1) return -1;
      if (rc == 0) nothing = false;
    } else if (c.count) {
      const int rc = applyToCountEvents(p, false, countOp);
      if (rc == -1) return -1;
      if (rc == 0) nothing = false;
    }
  } else {
    const int n = ubCountBreaks();
    for (int i = 0; i < n; ++i) {
      UbBreakRecord r{};
      if (ubGetBreak(cancel ? 0 : i, &r) == -1 || op(&r.address) == -1) return -1;
      nothing = false;
    }
    if (c.extended) {
      int rc = applyToCountEvents(p, true, countOp);
      if (rc == -1) return -1;
      if (rc == 0) nothing = false;
      rc = applyToDataWatch(p, true, watchOp);
      if (rc == -1) return -1;
      if (rc == 0) nothing = false;
    }
  }
  if (nothing) cmdPutNotFound();
  return 0;
}

int dataBreakChecks(const CmdParsed* p, bool listing) {
  const int kind = debugKind();
  if (kind == kEmulator) {
    if (!extended()) return dbgSetErrorNumber(299, 1);
    if (utCheckEventMode(0)) return -1;
    if (!listing && runningCheck()) return -1;
  } else if (kind == kMonitor && monitorDataBreaks()) {
    return -1;
  }
  if (cmdl::qual(p, 0) == QUAL_ALL && hasNumbers(p)) return dbgSetError(4);
  return 0;
}

int dataBreakOp(CmdParsed* p, BreakOp op, bool cancel) {
  if (dataBreakChecks(p, false)) return -1;
  bool nothing = true;
  if (cmdl::qual(p, 0) == QUAL_ALL) {
    const int n = ubCountDataBreaks();
    for (int i = 0; i < n; ++i) {
      UbBreakRecord r{};
      if (ubGetDataBreak(cancel ? 0 : i, &r) == -1 || op(&r.address) == -1) return -1;
      nothing = false;
    }
  } else {
    for (int i = 0; i < cmdl::argCount(p); ++i) {
      if (cmdl::omitted(p, i)) continue;
      UbBreakRecord r{};
      int rc = ubFindDataBreak(decimalAt(p, i), &r);
      if (rc == 0) rc = op(&r.address);
      if (rc == -1) return -1;
      if (rc == 0) nothing = false;
      else dbgClearErrors();
    }
  }
  if (nothing) cmdPutNotFound();
  return 0;
}

int accessOf(const CmdParsed* p) {
  int access = (cmdl::hasQual(p, QUAL_READ) ? 1 : 0) | (cmdl::hasQual(p, QUAL_WRITE) ? 2 : 0);
  return access ? access : 3;
}

int sizeQualifier(const CmdParsed* p) {
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s) {
    const uint16_t q = cmdl::qual(p, s);
    if (q == CMD_SIZE_BYTE) return 0;
    if (q == CMD_SIZE_HALFWORD) return 1;
    if (q == CMD_SIZE_WORD) return 2;
  }
  return -1;
}

// The system-call and task texts of SHOW SBREAK and SHOW XBREAK.
std::string taskText(uint16_t task) { return task ? fmt("%04x", task) : "ALL"; }

}  // namespace

using namespace cmdl;

extern "C" {

int cmdSetBreak(CmdParsed* p) {
  if (runningCheck()) return -1;
  if (!argCount(p) || omitted(p, 0)) return dbgSetError(5);
  const CmdRangeRecord* range = argRange(p, 0);
  if (!range) return dbgSetError(5);
  const uint16_t form = qual(p, 0);
  const bool condition = hasQual(p, QUAL_BREAKCONDITION);
  const int kinds = ubGetBreakKindMask();
  const int kind = debugKind();
  UbBreakRecord r{};
  r.address = range->from;
  r.access = 4;
  r.hitCount[0] = 1;
  if (extended()) {
    if (utCheckEventMode(0)) return -1;
    if (form == QUAL_COUNT) return setCountBreak(p, range->from);
    if (form == QUAL_DATAWATCH) return setDataWatchBreak(p, range->from);
  } else {
    if (form == QUAL_DATAWATCH || form == QUAL_COUNT || sizeQualifier(p) >= 0 || hasQual(p, QUAL_ANYTHING) ||
        hasQual(p, QUAL_READ) || hasQual(p, QUAL_WRITE))
      return notHere();
    if (condition && kind != kEmulator) return dbgSetError(287);
    if (kinds & 1) {
      if (condition || form == QUAL_HARD || form == QUAL_SOFT) return dbgSetError(2);
      if (passCount(p, 1, 0x10000, &r.hitCount[0])) return -1;
    }
  }
  if (kinds & 2) r.hardware = form == QUAL_HARD ? 1 : form == QUAL_SOFT ? 0 : ubIsDefaultHardBreak() ? 1 : 0;
  if (kind == kMonitor && form == QUAL_HARD) return dbgSetError(2);
  if (condition) {
    if (!ueIsStubMcu() || r.hardware != 1) return dbgSetErrorNumber(299, 1);
    r.conditionLink = 1;
  }
  return ubSetBreak(&r);
}

int cmdCancelBreak(CmdParsed* p) {
  return applyBreaks(p, ubDeleteBreak, utCancelCodeEvents, true, ubCancelEventBreak);
}
int cmdEnableBreak(CmdParsed* p) {
  return applyBreaks(p, ubEnableBreak, utEnableCodeEvents, false, ubEnableEventBreak);
}
int cmdDisableBreak(CmdParsed* p) {
  return applyBreaks(p, ubDisableBreak, utDisableCodeEvents, false, ubDisableEventBreak);
}

int cmdShowBreak(CmdParsed* p) {
  BreakClass c;
  if (classify(p, &c)) return -1;
  const uint16_t q = qual(p, 0);
  if (c.extended) {
    if (!hasNumbers(p)) {
      const bool all = q == 0 || q == QUAL_ALL;
      if (all || q == QUAL_NORMAL) {
        const int n = ubCountBreaks();
        putLine("no.   en/dis  address  kind cond symbol");
        if (!n) cmdPutNotFound();
        else if (listBreaks(n, false) == -2) return -2;
      }
      if (all || q == QUAL_COUNT) {
        if (showCountEvents(nullptr) == -2) return -2;
      }
      if (all || q == QUAL_DATAWATCH) {
        uint32_t mode = 0;
        utReadEventMode(&mode);
        dbgClearErrors();
        if (mode != 0) return 0;
        showDataWatch(nullptr);
      }
      return 0;
    }
    if (q == QUAL_COUNT) {
      std::vector<uint32_t> only;
      for (int i = 0; i < argCount(p) && only.size() < 2; ++i) {
        const uint32_t n = argU32(p, i);
        if (!omitted(p, i) && n >= 1 && n <= uint32_t(utGetCodeEventMax())) only.push_back(n);
      }
      return showCountEvents(&only);
    }
    if (q == QUAL_DATAWATCH) {
      std::vector<uint32_t> only;
      for (int i = 0; i < argCount(p) && only.size() < 8; ++i) {
        const uint32_t n = argU32(p, i);
        if (!omitted(p, i) && n >= 1 && n <= uint32_t(utGetSlotCount())) only.push_back(n);
      }
      showDataWatch(&only);
      return 0;
    }
    return listNumbers(p, false, "no.   en/dis  address  kind symbol", false);
  }
  if (hasNumbers(p) && q != QUAL_ALL) return listNumbers(p, false, breakHeader(), true);
  const int n = ubCountBreaks();
  if (!n) {
    cmdPutNotFound();
    return 0;
  }
  putLine(breakHeader());
  return listBreaks(n, false);
}

int cmdSetDataBreak(CmdParsed* p) {
  const int kind = debugKind();
  if (kind == kMonitor && monitorDataBreaks()) return -1;
  if (kind == kEmulator && runningCheck()) return -1;
  if (!argCount(p) || omitted(p, 0) || !*argText(p, 0)) return dbgSetError(5);
  const bool emulator = kind == kEmulator;
  if (emulator) {
    if (!extended()) return dbgSetErrorNumber(299, 1);
    if (utCheckEventMode(0)) return -1;
  } else if (sizeQualifier(p) >= 0) {
    return dbgSetError(2);
  }
  static const uint32_t kPlain[] = {CMD_ARG_ADDRESS, CMD_ARG_DECIMAL | CMD_ARG_OPTIONAL, 0};
  // The data value is optional: without one the break stops on any value.
  static const uint32_t kEmu[] = {CMD_ARG_ADDRESS, CMD_ARG_GROUP | CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK,
                                  CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END,
                                  CMD_ARG_GROUP_END, 0};
  CmdParsed args{};
  std::string text = argText(p, 0);
  int r = cmdParseArgList(text.c_str(), emulator ? kEmu : kPlain, &args, 1);
  // The command's qualifier slots are lent to the new record.
  std::free(args.quals);
  args.quals = p->quals;
  args.qualCount = p->qualCount;
  if (r == 0) {
    UbBreakRecord b{};
    const CmdRangeRecord* range = argRange(&args, 0);
    if (!range) {
      r = dbgSetError(5);
    } else {
      b.address = range->from;
      b.access = uint32_t(accessOf(p));
      b.dataSize = -1;
      if (!emulator) {
        if (ubGetBreakKindMask() & 1) r = passCount(&args, 1, 0x10000, &b.hitCount[0]);
      } else {
        const int size = sizeQualifier(p);
        b.dataSize = size < 0 ? 0 : size;
        for (int i = 1; i < argCount(&args); ++i) {
          const CmdArg* a = arg(&args, i);
          if (!a || a->kind != CMD_ARG_DATA_VALUE || !a->value) continue;
          const CmdDataValue* d = static_cast<const CmdDataValue*>(a->value);
          b.valueCompare = 1;
          b.dataValue = I64Make(0, d->value.value.integer.low);
          b.dataMask = d->hasMask ? I64Make(0, d->mask.low) : I64Make(0, 0xFFFFFFFFu);
        }
      }
      if (r == 0) r = ubSetDataBreak(&b);
    }
  }
  args.quals = nullptr;
  args.qualCount = 0;
  cmdFreeParsed(&args);
  return r;
}

int cmdCancelDataBreak(CmdParsed* p) { return dataBreakOp(p, ubDeleteDataBreak, true); }
int cmdEnableDataBreak(CmdParsed* p) { return dataBreakOp(p, ubEnableDataBreak, false); }
int cmdDisableDataBreak(CmdParsed* p) { return dataBreakOp(p, ubDisableDataBreak, false); }

int cmdShowDataBreak(CmdParsed* p) {
  if (dataBreakChecks(p, true)) return -1;
  if (hasNumbers(p)) return listNumbers(p, true, dataBreakHeader(), true);
  // Every data break of the list, disabled ones too.
  const int n = ubCountDataBreaks();
  if (!n) {
    cmdPutNotFound();
    return 0;
  }
  putLine(dataBreakHeader());
  return listBreaks(n, true);
}

int cmdSetBreakCondition(CmdParsed* p) {
  if (!ueIsStubMcu()) return dbgSetErrorNumber(299, 1);
  UbCondition c{};
  c.number = 0;
  c.linkedKind = c.linkedNumber = -1;
  c.kind = hasQual(p, QUAL_NE) ? 3 : 2;
  c.sizeCode = hasQual(p, CMD_SIZE_HALFWORD) ? 1 : hasQual(p, CMD_SIZE_WORD) ? 2 : 0;
  const ExprValue* value;
  if (hasQual(p, QUAL_REGISTERINDIRECT)) {
    if (argCount(p) > 3) return dbgSetError(4);
    if (argCount(p) < 3) return dbgSetError(5);
    c.isRegister = 1;
    c.memory.offset = arg(p, 0)->reg;
    c.memory.isBit = argU32(p, 1);  // the signed offset
    value = argValue(p, 2);
  } else {
    if (argCount(p) > 2) return dbgSetError(4);
    if (argCount(p) < 2 || !argRange(p, 0)) return dbgSetError(5);
    c.memory = argRange(p, 0)->from;
    value = argValue(p, 1);
  }
  if (value) c.value = value->value.integer;
  return ubAddCondition(&c);
}

int cmdShowBreakCondition(CmdParsed*) {
  if (!ueIsStubMcu()) return dbgSetErrorNumber(299, 1);
  UbCondition c{};
  const int r = ubGetCondition(&c);
  if (r != 0) {
    cmdPutNotFound();
    return r == 4 ? 0 : r;
  }
  const char* cmp = c.kind == 2 ? "eq" : "ne";
  static const char* const kSize[] = {"byte", "half", "word"};
  const char* size = kSize[c.sizeCode > 2 ? 2 : c.sizeCode];
  if (!c.isRegister) {
    putLine("cond size address  data");
    putLinef(" %2s  %s %08X %08X", cmp, size, c.memory.offset, c.value.low);
    return 0;
  }
  putLine("cond size reg offset data");
  const int32_t offset = int32_t(c.memory.isBit);
  const char* reg = urGetRegisterName(uint16_t(c.memory.offset));
  if (offset < 0)
    putLinef(" %2s  %s %-3s-%-6u %08X", cmp, size, reg ? reg : "", 0u - uint32_t(offset), c.value.low);
  else
    putLinef(" %2s  %s %-3s+%-6d %08X", cmp, size, reg ? reg : "", offset, c.value.low);
  return 0;
}

int cmdSetSysCallBreak(CmdParsed* p) {
  uint16_t function = 0, task = 0;
  if (argCount(p) >= 3) {
    const CmdArg* k = arg(p, 1);
    if (k && k->kind != CMD_ARG_OMITTED) {
      if (k->kind != CMD_KW_T) return dbgSetError(6);
      task = uint16_t(argU32(p, 2));
      if (!task) return dbgSetError(6);
    }
  }
  if (argCount(p) && !omitted(p, 0)) {
    I64Value v{};
    std::string text = argText(p, 0);
    trimRight(text.data());
    text.resize(std::strlen(text.c_str()));
    // A whole number is the function code, any other text a system-call name.
    if (numParse(text.c_str(), &v) == 0) {
      function = uint16_t(v.low);
    } else {
      dbgClearErrors();
      function = uoFindSysCall(text.c_str());
      if (!function) return dbgSetError(6);
    }
  }
  return ubSetSysCallBreak(function, task);
}

int cmdCancelSysCallBreak(CmdParsed*) { return ubClearSysCallBreak(); }

int cmdShowSysCallBreak(CmdParsed*) {
  uint16_t function = 0, task = 0;
  int32_t set = 0;
  int r = ubGetSysCallBreak(&function, &task);
  if (r == 0) r = ubIsSysCallBreakSet(&set);
  if (r == 4 || (r == 0 && !set)) {
    dbgClearErrors();
    cmdPutNotFound();
    return 0;
  }
  if (r) return r;
  const char* name = function ? uoGetSysCallName(function) : "ALL";
  const std::string call = name ? std::string(name) : fmt("<0x%04x>", function);
  putLimited("system call : " + call + " , task ID: " + taskText(task));
  return 0;
}

int cmdSetDispatchBreak(CmdParsed* p) {
  const int n = argCount(p);
  if (n == 1 || n == 3) return dbgSetError(5);
  uint16_t source = 0, destination = 0;
  if (n >= 4) {
    const CmdArg* k = arg(p, 2);
    if (k && k->kind != CMD_ARG_OMITTED) {
      if (k->kind != CMD_KW_DT) return dbgSetError(6);
      destination = uint16_t(argU32(p, 3));
      if (!destination) return dbgSetError(6);
    }
  }
  if (n >= 2) {
    const CmdArg* k = arg(p, 0);
    if (k && k->kind != CMD_ARG_OMITTED) {
      if (k->kind != CMD_KW_ST) return dbgSetError(6);
      source = uint16_t(argU32(p, 1));
      if (!source) return dbgSetError(6);
    }
  }
  return ubSetDispatchBreak(source, destination);
}

int cmdCancelDispatchBreak(CmdParsed*) { return ubClearDispatchBreak(); }

int cmdShowDispatchBreak(CmdParsed*) {
  uint16_t source = 0, destination = 0;
  int32_t set = 0;
  int r = ubGetDispatchBreak(&source, &destination);
  if (r == 0) r = ubIsDispatchBreakSet(&set);
  if (r == 4 || (r == 0 && !set)) {
    dbgClearErrors();
    cmdPutNotFound();
    return 0;
  }
  if (r) return r;
  putLimited("source task ID : " + taskText(source) + " , destination task ID : " + taskText(destination));
  return 0;
}

}  // extern "C"
