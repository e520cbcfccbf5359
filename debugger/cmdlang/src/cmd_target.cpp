// The target environment commands: EXTERNALMEMORY, MAP, VERIFYMODE, MODE,
// RUNMODE and WATCHDOG over the engine's environment services; the
// simulated I/O ports and external interrupts of the core's port table;
// the interrupt vectors, the watch windows and target function calls.
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "handlers_target.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/target_calls.h"
#include "run/memory.h"
#include "run/timers.h"
#include "run/registers.h"
#include "run/events.h"
#include "run/vectors.h"
#include "symbols/enumerate.h"
#include "symbols/sources.h"

// Defaults for a core without ports, interrupts or watch windows: the setters refuse with 287, and
// passOn hands that on as -1 once the error is on the stack.
int CmdCore::portAdd(int, const CmdPortSetting*) { return dbgSetError(287); }
int CmdCore::interruptSet(int32_t, uint32_t, uint32_t) { return dbgSetError(287); }
void CmdCore::vectorFactorText(uint32_t, char* out, size_t size) { std::snprintf(out, size, "System reserved"); }
int CmdCore::setWatch(const char*, int, int, int, int, int, int, int) { return dbgSetError(287); }

namespace {

using namespace cmdl;

// The register whose value cmdCopyVector takes as the base when no address is given.
constexpr uint16_t kRegTbr = 16;
// Compared with the low twelve bits of the monitor id. RUNMODE restricts both, while cmdSetWatch
// tests for the first alone.
constexpr uint32_t kMonitorNarrow = 0x162, kMonitorNarrow2 = 100;

// Without a core the kind is NONE, so neither the simulator nor the emulator branches are taken.
int coreDebugKind() { return cmdCore() ? cmdCore()->debugKind() : CMD_KIND_NONE; }
bool simulator() { return coreDebugKind() == CMD_KIND_SIMULATOR; }
// A failed service: its pushed error, or its code.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }
int unsupported() { return dbgSetErrorNumber(299, 1); }

const ExprValue* decimal(const CmdParsed* p, int i) { return omitted(p, i) ? nullptr : argValue(p, i); }
// The low 32 bits are taken as signed. A missing argument gives 0, which callers that subtract a
// first number turn into a negative index.
int32_t decimalI(const CmdParsed* p, int i) { return int32_t(argU32(p, i)); }

// The end offset of a range argument (its start when no end was given).
PqdiRange rangeArg(const CmdRangeRecord* r) {
  // For a single address the end equals the start, so the range covers that one address and passes
  // the callers' end-before-start test.
  return PqdiRange{r->from, r->isRange ? r->endOffset : r->from.offset};
}

// Does not check the kind of debugger itself; cmdShowMode and cmdSetMode refuse everything but the
// emulator beforehand.
bool extendedEvents() { return (ueMonitorId() & 0xFFF) == 356 && ueGetExtraEventLevel() != 0; }
bool narrowMonitor() {
  const uint32_t id = ueMonitorId() & 0xFFF;
  return id == kMonitorNarrow || id == kMonitorNarrow2;
}

// ---- Ports ----

int setPort(CmdParsed* p, int output) {
  CmdPortSetting s{};
  s.inUse = 1;
  const CmdRangeRecord* at = argRange(p, 0);
  // Only the start of the range counts; a port is a single address.
  if (!at) return dbgSetError(5);
  s.address = at->from;
  s.binary = hasQual(p, QUAL_ASCII) ? 0 : 1;
  // The size code is 0 for byte, 1 for halfword and 2 for word, as showPorts reads it back. An
  // ASCII port keeps 0, and its size is not shown.
  if (s.binary) s.sizeCode = qual(p, 1) == CMD_SIZE_HALFWORD ? 1 : qual(p, 1) == CMD_SIZE_WORD ? 2 : 0;
  s.pattern = argU32(p, 1);
  const char* file = argText(p, 2);
  // The name $TERMINAL, in either case, stands for the terminal. Other names are files and are
  // made absolute now, so that the stored name does not depend on a later change of directory.
  s.isFile = equalNoCase(file, "$TERMINAL") ? 0 : 1;
  std::snprintf(s.file, sizeof s.file, "%s", file);
  if (s.isFile) srcMakeAbsolute(s.file);
  // Only an input port has a cycle. 0 in the record means that none was set, so a typed 0 is
  // refused instead of being taken as none.
  if (!output && !omitted(p, 3)) {
    s.cycle = argU32(p, 3);
    if (!s.cycle) return dbgSetError(6);
  }
  return passOn(cmdCore()->portAdd(output, &s));
}

int showPorts(int output) {
  CmdCore* c = cmdCore();
  int shown = 0;
  CmdPortSetting s{};
  // The table is walked until the core refuses an index. Entries not in use are passed over, and
  // the heading is held back until there is a port to show.
  for (int n = 0; c->portRead(output, n, &s) == 0; ++n) {
    if (!s.inUse) continue;
    if (!shown) putLine(output ? " address bitpattern size  output" : " address bitpattern size       cycle input");
    if (listingCancelled(shown)) return -2;
    const char* size = !s.binary ? "ascii" : s.sizeCode == 1 ? "word " : s.sizeCode == 2 ? "long " : "byte ";
    char cycle[16] = " ";
    if (!output) {
      // Both forms have the same width, so the input names stay in their column.
      if (s.cycle)
        std::snprintf(cycle, sizeof cycle, " %10u ", s.cycle);
      else
        std::snprintf(cycle, sizeof cycle, " ---------- ");
    }
    putLinef("%08X   %08X %s%s%s", s.address.offset, s.pattern, size, cycle, s.isFile ? s.file : "$TERMINAL");
    ++shown;
  }
  if (!shown) cmdPutNotFound();
  return 0;
}

int cancelPorts(CmdParsed* p, int output) {
  CmdCore* c = cmdCore();
  int removed = 0;
  if (hasQual(p, QUAL_ALL)) {
    if (argCount(p) && !omitted(p, 0)) return dbgSetError(4);
    CmdPortSetting s{};
    // The first entry is deleted as many times as there were entries at the start. This counts on
    // the table closing up after a deletion; the count is taken once, so a refused deletion cannot
    // make the loop endless.
    for (int n = c->portCount(output); n > 0; --n)
      if (c->portRead(output, 0, &s) == 0 && c->portDelete(output, 0) == 0) ++removed;
  } else {
    // Addresses are handled from the last argument to the first, and one without an address is
    // skipped.
    for (int i = argCount(p) - 1; i >= 0; --i) {
      const CmdRangeRecord* r = argRange(p, i);
      if (!r) continue;
      if (c->portCount(output) <= 0) break;
      CmdPortSetting s{};
      // The first port in use at the address is deleted and the search ends there, so a second one
      // at the same address needs the address given again.
      for (int n = 0; c->portRead(output, n, &s) == 0; ++n)
        if (s.inUse && s.address.offset == r->from.offset) {
          if (c->portDelete(output, n) == 0) ++removed;
          break;
        }
    }
  }
  // An address without a port is not an error; the note appears only when nothing at all was
  // removed.
  if (!removed) cmdPutNotFound();
  return 0;
}

// The scope name of an address cut to 32 characters, padded to 33.
void symbolColumn(uint32_t address, char* out) {
  char name[2049] = "";
  const TargetAddress a{address, 0, 0};
  // An address without a name gives a blank column. The error is cleared because a missing symbol
  // must not make the listing fail.
  if (!symAddressToName(&a, name, sizeof name)) name[0] = 0;
  dbgClearErrors();
  // The caller's buffer must hold 34 bytes, 33 characters and the ending zero. The name is cut to
  // 32, so at least one blank separates it from the factor.
  std::snprintf(out, 34, "%-33.32s", name);
}

// Where SHOW VECTOR without a number goes on. It outlives the command, so a new session has to
// clear it through resetVectorState.
uint32_t g_nextVector = 0;

}  // namespace

namespace cmdl {
void resetVectorState() { g_nextVector = 0; }
}  // namespace cmdl

extern "C" {

// ---- EXTERNALMEMORY ----

int cmdSetExtMemory(CmdParsed* p) {
  if (!ueHasEmlMemory()) return unsupported();
  if (argCount(p) > 1) return dbgSetError(4);
  const ExprValue* v = decimal(p, 0);
  if (!v) return dbgSetError(5);
  // The highest chip select area is 7 or 5, depending on the environment's answer. The high word
  // is tested too, or a value such as 0x100000001 would pass as 1.
  const uint32_t most = PQ(PqdiKZEnvGetKZexInfo)() ? 7 : 5;
  if (v->value.integer.low > most || v->value.integer.high) return dbgSetError(6);
  // The setting is stored first and sent by the apply call. The last 1 enables the memory, so SET
  // also switches it on.
  ueSetEmlMemorySetting(v->value.integer.low, 0, hasQual(p, QUAL_RAM) ? 1 : 0, 1);
  return passOn(ueApplyEmlMemory());
}

int cmdShowExtMemory(CmdParsed*) {
  if (!ueHasEmlMemory()) return unsupported();
  uint32_t w[4];
  ueGetEmlMemorySetting(w);
  putLinef("external emulation memory : %s", w[3] ? "enable" : "disable");
  // Area and attribute are shown only while the memory is enabled.
  if (w[3]) {
    putLinef("chip select area          : %d", int(w[0]));
    putLinef("write attribute           : %s", w[2] == 1 ? "RAM" : "ROM");
  }
  return 0;
}

static int switchExtMemory(int on) {
  if (!ueHasEmlMemory()) return unsupported();
  uint32_t w[4];
  ueGetEmlMemorySetting(w);
  // The first three words go back as they were read, so switching off and on again keeps the area
  // and the attribute.
  ueSetEmlMemorySetting(w[0], w[1], w[2], uint32_t(on));
  return passOn(ueApplyEmlMemory());
}
int cmdEnableExtMemory(CmdParsed*) { return switchExtMemory(1); }
int cmdDisableExtMemory(CmdParsed*) { return switchExtMemory(0); }

// ---- MAP ----

int cmdSetMap(CmdParsed* p) {
  // MAP means two things: on the simulator, areas with access attributes; on other targets,
  // inaccessible areas, for which the qualifier is required.
  const bool inaccessible = hasQual(p, QUAL_INACCESSIBLE);
  const bool others = hasQual(p, QUAL_READ) || hasQual(p, QUAL_WRITE) || hasQual(p, QUAL_CODE);
  const CmdRangeRecord* r = argRange(p, 0);
  if (!r) return dbgSetError(5);
  const PqdiRange range = rangeArg(r);
  if (simulator()) {
    // Mixing INACCESSIBLE with access qualifiers is error 2 on either kind of target; alone it is
    // refused with 287 on the simulator.
    if (inaccessible) return dbgSetError(others ? 2 : 287);
    if (range.end < range.start.offset) return dbgSetError(13);
    UmMapArea a{};
    a.start = range.start;
    a.end = range.end;
    a.attribute = uint32_t(cmdAccessFromQualifiers(p, 7));
    return passOn(umSetMapArea(&a));
  }
  if (!inaccessible) return dbgSetError(287);
  if (others) return dbgSetError(2);
  // 0 sets the area; cmdCancelMap calls the same service with -1 to take it away.
  return passOn(ueSetInaccessibleArea(&range, 0));
}

int cmdShowMap(CmdParsed* p) {
  const bool inaccessible = hasQual(p, QUAL_INACCESSIBLE);
  if (simulator()) {
    if (inaccessible) return dbgSetError(287);
    UmMapArea areas[256];
    uint32_t n = 0;
    if (const int r = umReadMapArea(&n, areas)) {
      if (r != 4) return passOn(r);
      n = 0;  // no area set
    }
    putLine("      address         attribute");
    char line[128];
    if (!n) putLine("00000000 .. FFFFFFFF  undefined");
    // The second bound keeps the loop inside the array should the reported count be larger.
    for (uint32_t i = 0; i < n && i < 256; ++i) {
      if (listingCancelled(int(i) + 1)) return -2;
      umFormatMapArea(&areas[i], line, sizeof line);
      putLine(line);
    }
    return 0;
  }
  if (!inaccessible) return dbgSetError(287);
  PqdiRange a{};
  uint32_t flag = 0;
  int n = 0;
  // The target answers non-zero while area n exists; a back-end that never
  // ends the list is stopped after 256 areas.
  for (; n < 256 && ueGetInaccessibleArea(n, &a, &flag) != 0; ++n) {
    if (!n) putLine("no.   en/dis        address");
    if (listingCancelled(n + 1)) return -2;
    // Areas are numbered from 1 for the user and from 0 in the engine; switchMap takes the 1 off
    // again. A flag of 0 means enabled.
    putLinef("%5d %s%08X .. %08X", n + 1, flag == 0 ? "enable  " : "disable ", a.start.offset, a.end);
  }
  // The read that ended the list may have left an error, which is not a failure of the command.
  dbgClearErrors();
  if (!n) cmdPutNotFound();
  return 0;
}

// With neither ALL nor a range nothing is cancelled and the command still succeeds.
int cmdCancelMap(CmdParsed* p) {
  const bool all = hasQual(p, QUAL_ALL), inaccessible = hasQual(p, QUAL_INACCESSIBLE);
  const CmdRangeRecord* r = argRange(p, 0);
  int result = 0;
  bool cancelled = false;
  if (simulator()) {
    if (inaccessible) return dbgSetError(287);
    if (all && r) return dbgSetError(4);
    if (all) {
      // With 1 as the first argument the whole map is cleared and the area is an empty
      // placeholder.
      UmMapArea none{};
      result = umClearMapArea(1, &none);
      cancelled = true;
    } else if (r) {
      const PqdiRange range = rangeArg(r);
      if (range.end < range.start.offset) return dbgSetError(13);
      UmMapArea a{};
      a.start = range.start;
      a.end = range.end;
      result = umClearMapArea(0, &a);
      cancelled = true;
    }
  } else {
    if (!inaccessible) return dbgSetError(287);
    if (all) {
      if (r) return dbgSetError(4);
      result = ueInitInaccessibleAreas();
      cancelled = true;
    } else if (r) {
      const PqdiRange range = rangeArg(r);
      if (range.end < range.start.offset) return dbgSetError(13);
      // -1 removes the area that SET MAP would set with 0.
      result = ueSetInaccessibleArea(&range, uint32_t(-1));
      cancelled = true;
    }
  }
  if (result) return passOn(result);
  // The registers are read again only when a cancel was carried out and succeeded.
  if (cancelled) urRefreshRegisters();
  return 0;
}

static int switchMap(CmdParsed* p, int on) {
  if (simulator()) return dbgSetError(287);
  if (!hasQual(p, QUAL_INACCESSIBLE)) return dbgSetError(2);
  // The listed number becomes an index: 1 is area 0. A missing number gives -1.
  const int32_t n = decimalI(p, 0) - 1;
  // 1 when area n exists, 0 when it does not.
  const int r = on ? ueEnableInaccessibleArea(n) : ueDisableInaccessibleArea(n);
  // A number without an area gets the not-found line, and the command still counts as successful.
  if (r == 0) {
    dbgClearErrors();
    cmdPutNotFound();
  }
  return 0;
}
int cmdEnableMap(CmdParsed* p) { return switchMap(p, 1); }
int cmdDisableMap(CmdParsed* p) { return switchMap(p, 0); }

// ---- VERIFYMODE, WATCHDOG ----

int cmdEnableVerify(CmdParsed*) { return passOn(ueSetVerify(1)); }
int cmdDisableVerify(CmdParsed*) { return passOn(ueSetVerify(0)); }
int cmdShowVerify(CmdParsed*) {
  uint32_t on = 0;
  if (int r = ueReadVerify(&on)) return passOn(r);
  putLinef("verify mode : %s", on == 1 ? "enable" : "disable");
  return 0;
}

// Without watchdog control these commands answer error 1 and do not call the service.
int cmdEnableWatchdog(CmdParsed*) { return ueHasWatchdogControl() ? passOn(ueSetWatchdog(1)) : dbgSetError(1); }
int cmdDisableWatchdog(CmdParsed*) { return ueHasWatchdogControl() ? passOn(ueSetWatchdog(0)) : dbgSetError(1); }
int cmdShowWatchdog(CmdParsed*) {
  if (!ueHasWatchdogControl()) return dbgSetError(1);
  uint32_t on = 0;
  if (int r = ueReadWatchdog(&on)) return passOn(r);
  putLinef("watchdog : %s", on == 1 ? "enable" : "disable");
  return 0;
}

// ---- MODE, RUNMODE ----

int cmdSetMode(CmdParsed* p) {
  if (coreDebugKind() != CMD_KIND_EMULATOR) return dbgSetError(287);
  const bool extended = extendedEvents(), choice = ueHasMonitorChoice() != 0;
  // A target with neither facility is put into event mode 0 before the command is refused as
  // unsupported.
  if (!extended && !choice) {
    if (utSetEventMode(0)) return -1;
    return unsupported();
  }
  const bool given = !omitted(p, 0) && argValue(p, 0);
  // CONFIG picks a debug function by number, counted from 0 as cmdShowMode lists them: with a
  // count of 3 the numbers 0 to 2 are valid. It needs the number, while the event modes below
  // refuse one.
  if (hasQual(p, QUAL_CONFIG)) {
    if (!choice) return unsupported();
    if (!given) return dbgSetError(5);
    const int count = ueGetMonitorChoiceCount();
    if (count < 1) return unsupported();
    const uint32_t n = argU32(p, 0);
    if (n >= uint32_t(count)) return dbgSetError(6);
    return passOn(ueSelectMonitorChoice(int(n)));
  }
  const bool normal = hasQual(p, QUAL_NORMAL), performance = hasQual(p, QUAL_PERFORMANCE);
  if (given) return dbgSetError(4);
  if (!normal && !performance) return 0;
  if (!extended) return unsupported();
  // The extended code and data events are cancelled before the mode is switched; if that fails,
  // the mode stays as it was.
  if (utCancelExtCodeEvents(uint32_t(-1), nullptr) || utCancelExtDataEvents(uint32_t(-1), nullptr)) return -1;
  // Normal is 0 and performance is 2, the values cmdShowMode tests for. NORMAL wins if both are
  // given.
  if (utSetEventMode(normal ? 0 : 2)) return -1;
  // The settings that the other mode replaced go out again.
  if (normal) {
    if (utRestoreTraceSettings() || utRestoreEventUses()) return -1;
    // The windows are called only after both restoring steps have succeeded; a failure returns
    // before this.
    cmdCore()->windowCallKind(0x100C);
  } else {
    if (utResetTraceSettings() || utRestoreEvents()) return -1;
    cmdCore()->windowCallKind(0x1009);
    cmdCore()->windowCallKind(0x100E);
  }
  return 0;
}

int cmdShowMode(CmdParsed*) {
  if (coreDebugKind() != CMD_KIND_EMULATOR) return dbgSetError(287);
  const bool extended = extendedEvents(), choice = ueHasMonitorChoice() != 0;
  if (!extended && !choice) return dbgSetError(287);
  if (extended) {
    uint32_t mode = 0;
    if (int r = utReadEventMode(&mode)) return passOn(r);
    // A mode other than 0 or 2 prints no line.
    if (mode == 0) putLine("event mode : normal");
    if (mode == 2) putLine("event mode : performance");
  }
  if (choice) {
    putLine("debug function : ");
    const int selected = ueGetMonitorChoice();
    for (int i = 0; i < ueGetMonitorChoiceCount(); ++i) {
      char name[256] = "";
      // A name that cannot be read ends the list, even if the count promised more.
      if (ueGetMonitorChoiceName(i, name, sizeof name) < 0) break;
      putLinef(" %c %d..%s", i == selected ? '*' : ' ', i, name);
    }
  }
  return 0;
}

int cmdSetRunMode(CmdParsed* p) {
  uint32_t internal = 0, external = 0;
  if (ugReadTraceInfoMcu(&internal, &external)) {
    // The service's own error is replaced by error 1, so that one message stands for a target
    // without this information.
    dbgClearErrors();
    return dbgSetError(1);
  }
  // With monitoring function 156 active, external trace is the only run mode accepted; the others
  // answer 288.
  const bool ramChecker = cmdCore() && cmdCore()->monitoringFunction() == 156;
  uint32_t mode;
  // The qualifiers are tried in this order and the first one present decides. The numbers are the
  // indexes of kNames in cmdShowRunMode.
  if (hasQual(p, QUAL_EXTERNALTRACE)) {
    if (!external) return dbgSetError(2);
    mode = 3;
  } else if (hasQual(p, QUAL_INTERNALTRACE)) {
    if (ramChecker) return dbgSetErrorNumber(288, 4);
    if (!internal) return dbgSetError(2);
    mode = 2;
  } else if (hasQual(p, QUAL_REALTIME)) {
    if (ramChecker) return dbgSetErrorNumber(288, 4);
    if (narrowMonitor() && !ugGetRunModeOption()) return unsupported();
    mode = 1;
  } else if (hasQual(p, QUAL_TRACE)) {
    if (ramChecker) return dbgSetErrorNumber(288, 4);
    if (narrowMonitor()) return unsupported();
    mode = 0;
  } else {
    // Without a qualifier nothing changes; the narrow monitors report the command as unsupported
    // even then.
    return narrowMonitor() ? unsupported() : 0;
  }
  uint32_t now = 0;
  if (int r = ugReadRunMode(&now)) return passOn(r);
  // The timer is cleared only on a real change of mode, so setting the present mode again keeps
  // it. The mode itself is written in both cases.
  if (now != mode) upClearTimer();
  return passOn(ugSetRunMode(mode));
}

int cmdShowRunMode(CmdParsed*) {
  uint32_t mode = 0;
  if (int r = ugReadRunMode(&mode)) return passOn(r);
  static const char* const kNames[] = {"trace", "realtime", "internal trace", "external trace"};
  // A mode outside the table shows an empty name instead of reading past its end.
  putLinef("run mode : %s", mode < 4 ? kNames[mode] : "");
  return 0;
}

// ---- Ports and interrupts ----

int cmdSetOutPort(CmdParsed* p) { return setPort(p, 1); }
int cmdSetInPort(CmdParsed* p) { return setPort(p, 0); }
int cmdShowOutPort(CmdParsed*) { return showPorts(1); }
int cmdShowInPort(CmdParsed*) { return showPorts(0); }
int cmdCancelOutPort(CmdParsed* p) { return cancelPorts(p, 1); }
int cmdCancelInPort(CmdParsed* p) { return cancelPorts(p, 0); }

int cmdSetInterrupt(CmdParsed* p) {
  if (argCount(p) != 2 || omitted(p, 0) || omitted(p, 1)) return dbgSetError(6);
  // The core counts interrupts from 0 while the user gives the target's number: if the first is
  // 16, then 20 becomes 4. Numbers below the first turn negative and are left to the core to
  // judge.
  const int32_t n = decimalI(p, 0) - int32_t(cmdCore()->firstInterrupt());
  // Kind 1 is a single shot and 2 repeats at the interval; 0 marks an unused entry in the two
  // commands below.
  return passOn(cmdCore()->interruptSet(n, hasQual(p, QUAL_INTERVAL) ? 2 : 1, argU32(p, 1)));
}

int cmdShowInterrupt(CmdParsed*) {
  CmdCore* c = cmdCore();
  int shown = 0;
  uint32_t kind = 0, cycle = 0;
  for (int32_t n = 0; c->interruptRead(n, &kind, &cycle) == 0; ++n) {
    if (!kind) continue;
    if (!shown) putLine("no  kind     cycle");
    if (listingCancelled(shown)) return -2;
    putLinef("%2d  %s%10u ", int(n + int32_t(c->firstInterrupt())), kind == 1 ? "shot     " : "interval ", cycle);
    ++shown;
  }
  // The list ends with a refused read, whose error must not be taken for a failure of the command.
  dbgClearErrors();
  if (!shown) cmdPutNotFound();
  return 0;
}

int cmdCancelInterrupt(CmdParsed* p) {
  CmdCore* c = cmdCore();
  int cancelled = 0;
  uint32_t kind = 0, cycle = 0;
  if (hasQual(p, QUAL_ALL)) {
    if (argCount(p) && !omitted(p, 0)) return dbgSetError(4);
    // The index moves on after a cancel, so this counts on the entries keeping their places,
    // unlike the port table in cancelPorts.
    for (int32_t n = 0; c->interruptRead(n, &kind, &cycle) == 0; ++n) {
      if (!kind) continue;
      if (int r = c->interruptCancel(n)) return passOn(r);
      ++cancelled;
    }
    dbgClearErrors();
  } else {
    for (int i = 0; i < argCount(p); ++i) {
      if (omitted(p, i)) continue;
      const int32_t n = decimalI(p, i) - int32_t(c->firstInterrupt());
      // A number the core refuses ends the command; the interrupts named before it remain
      // cancelled. A valid number with nothing set is passed over.
      if (int r = c->interruptRead(n, &kind, &cycle)) return passOn(r);
      if (!kind) continue;
      if (int r = c->interruptCancel(n)) return passOn(r);
      ++cancelled;
    }
  }
  if (!cancelled) cmdPutNotFound();
  return 0;
}

// ---- Vectors ----

int cmdShowVector(CmdParsed* p) {
  const uint32_t count = uint32_t(uvGetVectorCount());
  // Without a number the listing runs from where the last one stopped to the final vector.
  uint32_t first = g_nextVector, last = count - 1;
  const CmdArg* a = arg(p, 0);
  if (a && a->kind == CMD_ARG_DECIMAL && a->value) {
    const CmdDecimalRange* r = static_cast<const CmdDecimalRange*>(a->value);
    first = r->first;
    if (r->isRange) {
      last = r->last;
      // Both ends must exist and be in order; an end beyond the table is refused, not cut back.
      if (first >= count || last >= count || first > last) return dbgSetError(6);
    } else {
      if (first >= count) return dbgSetError(6);
      // One number lists eight vectors, fewer at the end of the table: with 256 vectors, 10 gives
      // 10 to 17 and 250 gives 250 to 255.
      last = first + 7 < count ? first + 7 : count - 1;
    }
  }
  putLine(" VectorNo.    address  Symbol                           Factor");
  uint32_t v = first;
  for (; v <= last; ++v) {
    uint32_t value = 0;
    if (int r = uvReadVector(v, &value)) return passOn(r);
    char symbol[40], factor[CMD_LINE_MAX + 1];
    symbolColumn(value, symbol);
    cmdCore()->vectorFactorText(v, factor, sizeof factor);
    putLinef("  %3u         %08x %s%s", v, value, symbol, factor);
    // The interrupt is asked for after each line, not from 32 lines on as in listingCancelled.
    // Moving v on first makes the next SHOW VECTOR begin after the line just printed.
    if (cmdCore()->progressCheckAbort()) {
      ++v;
      break;
    }
  }
  g_nextVector = v > last ? last + 1 : v;
  // From 255 on, the next listing without a number starts at the beginning again.
  if (g_nextVector >= 255) g_nextVector = 0;
  return 0;
}

int cmdSetVector(CmdParsed* p) {
  const uint32_t n = argU32(p, 0);
  // Numbers start at 0, so the count itself is already out of range.
  if (n >= uint32_t(uvGetVectorCount())) return dbgSetError(6);
  const CmdRangeRecord* r = argRange(p, 1);
  if (!r) return dbgSetError(5);
  return passOn(uvWriteVector(n, r->from.offset));
}

int cmdCopyVector(CmdParsed* p) {
  uint32_t base = 0;
  // The register is read even when an address follows, so a failed read refuses the command in
  // either case.
  if (int r = urGetRegisterValue(kRegTbr, &base)) return passOn(r);
  const bool all = hasQual(p, QUAL_ALL), minimum = hasQual(p, QUAL_MINIMUM);
  // n carries the choice to the service: 0 and up is one vector, -1 the whole table, -2 the
  // minimum set. -3 means nothing chosen yet and ends in error 5 below.
  int32_t n = -3;
  int given = 0;
  const CmdArg* first = arg(p, 0);
  if (first && first->kind == CMD_ARG_DECIMAL) {
    if (all || minimum) return dbgSetError(4);
    const uint32_t v = argU32(p, 0);
    if (v >= uint32_t(uvGetVectorCount())) return dbgSetError(6);
    n = int32_t(v);
  } else if (first && first->kind != CMD_ARG_OMITTED && (all || minimum)) {
    return dbgSetError(4);  // a vector number together with a whole-table qualifier
  }
  if (const CmdRangeRecord* r = argRange(p, 1)) {
    base = r->from.offset;
    given = 1;
  }
  // From 0xFFFFFC00 there are exactly 0x400 bytes left up to the end of the address space; a
  // higher base would run past it. Only a base from the command is tested, not the register's.
  if (given && base > 0xFFFFFC00u) return dbgSetError(6);
  if (all) n = -1;
  // Tested after ALL, so MINIMUM wins when both are given.
  if (minimum) n = -2;
  if (n == -3) return dbgSetError(5);
  return passOn(uvSetVector(n, base, given));
}

// ---- Watches and calls ----

int cmdSetWatch(CmdParsed* p) {
  const bool monitoring = hasQual(p, QUAL_MONITORING) || hasQual(p, QUAL_NOMONITORING);
  if (monitoring && (ueMonitorId() & 0xFFF) == kMonitorNarrow) return dbgSetError(2);
  // -1 tells the core that the user made no choice, which keeps it apart from the language 0 for
  // automatic.
  int radix = -1, language = -1, size = -1;
  switch (qual(p, 0)) {
    case QUAL_BINARY: radix = 2; break;
    case QUAL_DECIMAL: radix = 10; break;
    case QUAL_HEXADECIMAL: radix = 16; break;
    case QUAL_OCTAL: radix = 8; break;
    default: break;
  }
  switch (qual(p, 1)) {
    case QUAL_AUTOMATIC: language = 0; break;
    case QUAL_C: language = 1; break;
    case QUAL_ASSEMBLER: language = 2; break;
    default: break;
  }
  // These are type codes, not byte counts: a byte is 4 and a word is 8.
  switch (qual(p, 2)) {
    case QUAL_DOUBLE: size = 14; break;
    case QUAL_SINGLE: size = 13; break;
    case CMD_SIZE_BYTE: size = 4; break;
    case CMD_SIZE_HALFWORD: size = 6; break;
    case CMD_SIZE_WORD: size = 8; break;
    case CMD_SIZE_DWORD: size = 10; break;
    default: break;
  }
  // Monitoring is on unless it is switched off explicitly.
  const int monitor = qual(p, 3) == QUAL_NOMONITORING ? 0 : 1;
  // Ends as the index of the last argument present, not as a count.
  int given = 0;
  for (int i = 1; i < argCount(p); ++i)
    if (!omitted(p, i)) given = i;
  // The third and fourth arguments form a pair, so the third without the fourth is refused. The
  // fourth alone passes, and the third then reads as 0.
  if (given == 2) return dbgSetError(4);
  int window = 1;
  if (!omitted(p, 1)) {
    window = decimalI(p, 1);
    if (window < 1 || window > 4) return dbgSetError(6);
  }
  int a = -1, b = -1;
  if (given == 3) {
    a = decimalI(p, 2);
    b = decimalI(p, 3);
    // The first of the pair is brought down to the second, so they never arrive in reverse order:
    // 9 and 5 become 5 and 5.
    if (a > b) a = b;
  }
  return passOn(cmdCore()->setWatch(argText(p, 0), window, language, size, radix, monitor, a, b));
}

int cmdCancelWatch(CmdParsed* p) {
  const bool all = hasQual(p, QUAL_ALL);
  // With ALL there is no expression, so the window number moves up to the first place.
  const int at = all ? 0 : 1;
  int window = 1;
  if (!omitted(p, at)) {
    window = decimalI(p, at);
    if (window < 1 || window > 4) return dbgSetError(6);
  }
  // The core is given a null text for ALL, and its answer is not examined: cancelling an absent
  // watch is no error here.
  cmdCore()->cancelWatch(all ? nullptr : argText(p, 0), window);
  return 0;
}

int cmdCall(CmdParsed* p) {
  const char* text = argText(p, 0);
  if (!*text) return dbgSetError(5);
  // The option is set before the call is prepared; NODISPLAY turns it off.
  ufSetCallOption(hasQual(p, QUAL_NODISPLAY) ? 0 : 1);
  if (ufCallFunction(text, 0)) return -1;
  // ufCallFunction comes first and the target is then run here, so the command returns the result
  // of that run. If the first step fails, the target is not started.
  return cmdCore()->goWait();
}

int cmdClearCall(CmdParsed*) { return passOn(ufEndCall()); }

}  // extern "C"
