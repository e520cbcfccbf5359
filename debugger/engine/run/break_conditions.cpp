// ub: the break condition table (one slot), its link to one hardware code
// break, data break, code event or data event through a watch request, and
// the condition mode under which the condition leaves the target for each
// run.
#include <cstring>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/registers.h"

namespace {

// The slot counts only while used is true: a reset clears just that flag, the number and the link,
// and leaves the rest of the record in place. A number of -1 in kept means that nothing waits to
// be put back after the run.
struct ConditionState {
  bool used = false;
  UbCondition slot{0, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
  uint32_t mode = 0;
  UbCondition kept{-1, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
};
ConditionState g_condition;

int refuse(const char* text) {
  engRunHooks().outputLine(text);
  return dbgSetError(275);
}

// Returns 0 only on a stub MCU, for a condition that exists and has no link yet. Target and number
// are tested before the table; those two refusals also print their text, while an empty slot gives
// 298 and an existing link 295.
int checks(int32_t number, const char* stubText, const char* numberText) {
  if (!ueIsStubMcu()) return refuse(stubText);
  if (number >= 1) return refuse(numberText);
  if (!g_condition.used) return dbgSetError(298);
  if (g_condition.slot.linkedKind != -1 || g_condition.slot.linkedNumber != -1) return dbgSetError(295);
  return 0;
}

}  // namespace

int ubResetConditions() {
  g_condition.used = false;
  g_condition.slot.number = g_condition.slot.linkedKind = g_condition.slot.linkedNumber = -1;
  return 0;
}

int ubAddCondition(const UbCondition* record) {
  if (g_condition.used) return dbgSetError(295);
  g_condition.slot = *record;
  g_condition.slot.number = 0;
  g_condition.slot.linkedKind = g_condition.slot.linkedNumber = -1;
  g_condition.slot.hook = nullptr;
  g_condition.used = true;
  return 0;
}

int ubGetCondition(UbCondition* record) {
  if (record->number != 0 || !g_condition.used) return 4;
  *record = g_condition.slot;
  return 0;
}

int ubiSetCondition(int32_t number, int32_t eventKind, int32_t eventNumber, const TargetAddress* address,
                    UbConditionHook hook) {
  const int r = checks(number, "*** InternalError ubiSetCondition(0) in ubBreak.c",
                       "*** InternalError ubiSetCondition(1) in ubBreak.c");
  if (r != 0) return r;
  if (address) g_condition.slot.address = *address;
  g_condition.slot.hook = hook;
  UbWatchRequest w{};
  w.eventKind = uint32_t(eventKind);
  w.eventNumber = uint32_t(eventNumber);
  // A register goes out by its cache index, or 0 where there is no descriptor or index, and the
  // mask word then carries the bit flag.
  if (g_condition.slot.isRegister) {
    const UrRegDesc* d = urGetRegDesc(urFindRegisterIndex(uint16_t(g_condition.slot.memory.offset)));
    w.registerIndex = d && d->cacheIndex >= 0 ? uint32_t(d->cacheIndex) : 0;
    w.mask = g_condition.slot.memory.isBit;
  } else {
    w.address = g_condition.slot.memory;
  }
  w.value = g_condition.slot.value;
  w.sizeCode = g_condition.slot.sizeCode;
  w.isRegister = g_condition.slot.isRegister;
  w.kind = g_condition.slot.kind;
  const int result = PQ(PqdiBrkSetWatch)(&w);
  // The link is noted only once the back-end accepts the watch, so after a refusal the condition
  // still counts as unlinked and can be tried again.
  if (result == 0) {
    g_condition.slot.linkedKind = eventKind;
    g_condition.slot.linkedNumber = eventNumber;
  }
  return result;
}

int ubiCheckCondition(int32_t number) {
  return checks(number, "*** InternalError ubiSetCondition(0) in ubBreak.c",
                "*** InternalError ubiSetCondition(1) in ubBreak.c");
}

int ubReleaseCondition(int32_t number) {
  if (number != 0) return 4;
  if (!g_condition.used) return 0;
  ubResetConditions();
  return PQ(PqdiBrkCancelWatch)();
}

int ubRunConditionHook(const UbCondition* record) {
  if (!record || record->number != 0) return 4;
  // The hook runs before the release: deleteByCondition cancels its break without releasing the
  // condition and leaves that to the call below.
  if (g_condition.slot.hook) g_condition.slot.hook(&g_condition.slot.address);
  return ubReleaseCondition(0);
}

uint32_t ubGetConditionMode() { return g_condition.mode; }
void ubSetConditionMode(uint32_t mode) { g_condition.mode = mode; }

int ubConditionsBeforeRun() {
  if (g_condition.mode != 1 || !ueIsMonitorId356()) return 0;
  // With no condition in use an empty record is stored, so ubConditionsAfterRun does not bring
  // back one from an earlier run.
  g_condition.kept = g_condition.used ? g_condition.slot : UbCondition{-1, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
  if (!g_condition.used) return 0;
  return ubReleaseCondition(0);
}

int ubConditionsAfterRun() {
  if (g_condition.kept.number == -1) return 0;
  UbCondition k = g_condition.kept;
  // Cleared first, so a second call without a new run restores nothing. Link and hook come from
  // the copy, because ubAddCondition wipes both in the slot.
  g_condition.kept.number = -1;
  ubAddCondition(&k);
  return ubiSetCondition(0, k.linkedKind, k.linkedNumber, &k.address, k.hook);
}

int ubConditionStub1() { return -1; }
int ubConditionStub2() { return -1; }
