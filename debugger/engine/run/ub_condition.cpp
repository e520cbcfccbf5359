// ub: the break condition table (one slot), its link to one hardware code
// break, data break, code event or data event through a watch request, and
// the condition mode under which the condition leaves the target for each
// run.
#include <cstring>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "run/hooks.h"
#include "run/ub.h"
#include "run/ue.h"
#include "run/ur.h"

namespace {

// Keeps one condition record and ties it to a single hardware event of the target. ubAddCondition
// fills the slot, ubiSetCondition then sends it as a watch request and records the link, and
// releasing it frees the slot and cancels the watch. Around a run, ubConditionsBeforeRun can move
// the condition into the kept copy and ubConditionsAfterRun puts it back. A linked value of -1
// means not linked; a kept number of -1 means nothing to restore.
struct State {
  bool used = false;
  UbCondition slot{0, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
  uint32_t mode = 0;
  UbCondition kept{-1, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
};
State c;

int refuse(const char* text) {
  engRunHooks().outputLine(text);
  return dbgSetError(275);
}

// The unlinked test comes last and gives error 295, so a condition is linked at most once until it
// is released.
int checks(int32_t number, const char* stubText, const char* numberText) {
  if (!ueIsStubMcu()) return refuse(stubText);
  if (number >= 1) return refuse(numberText);
  if (!c.used) return dbgSetError(298);
  if (c.slot.linkedKind != -1 || c.slot.linkedNumber != -1) return dbgSetError(295);
  return 0;
}

}  // namespace

int ubResetConditions() {
  c.used = false;
  c.slot.number = c.slot.linkedKind = c.slot.linkedNumber = -1;
  return 0;
}

// The record's link and hook are dropped because ubiSetCondition supplies both. A filled slot is
// refused, not overwritten.
int ubAddCondition(const UbCondition* record) {
  if (c.used) return dbgSetError(295);
  c.slot = *record;
  c.slot.number = 0;
  c.slot.linkedKind = c.slot.linkedNumber = -1;
  c.slot.hook = nullptr;
  c.used = true;
  return 0;
}

int ubGetCondition(UbCondition* record) {
  if (record->number != 0 || !c.used) return 4;
  *record = c.slot;
  return 0;
}

int ubiSetCondition(int32_t number, int32_t eventKind, int32_t eventNumber, const TargetAddress* address,
                    UbConditionHook hook) {
  const int r = checks(number, "*** InternalError ubiSetCondition(0) in ubBreak.c",
                       "*** InternalError ubiSetCondition(1) in ubBreak.c");
  if (r != 0) return r;
  if (address) c.slot.address = *address;
  c.slot.hook = hook;
  UbWatchRequest w{};
  w.eventKind = uint32_t(eventKind);
  w.eventNumber = uint32_t(eventNumber);
  if (c.slot.isRegister) {
    const UrRegDesc* d = urGetRegDesc(urFindRegisterIndex(uint16_t(c.slot.memory.offset)));
    w.registerIndex = d && d->cacheIndex >= 0 ? uint32_t(d->cacheIndex) : 0;
    w.mask = c.slot.memory.isBit;
  } else {
    w.address = c.slot.memory;
  }
  w.value = c.slot.value;
  w.sizeCode = c.slot.sizeCode;
  w.isRegister = c.slot.isRegister;
  w.kind = c.slot.kind;
  const int result = PQ(PqdiBrkSetWatch)(&w);
  // The link is recorded only once the target accepts the watch, so after a failure the condition
  // is still unlinked and can be set again.
  if (result == 0) {
    c.slot.linkedKind = eventKind;
    c.slot.linkedNumber = eventNumber;
  }
  return result;
}

int ubiCheckCondition(int32_t number) {
  return checks(number, "*** InternalError ubiSetCondition(0) in ubBreak.c",
                "*** InternalError ubiSetCondition(1) in ubBreak.c");
}

int ubReleaseCondition(int32_t number) {
  if (number != 0) return 4;
  if (!c.used) return 0;
  // The slot is freed before the target is asked, so it is empty even when the cancel fails.
  ubResetConditions();
  return PQ(PqdiBrkCancelWatch)();
}

int ubRunConditionHook(const UbCondition* record) {
  if (!record || record->number != 0) return 4;
  if (c.slot.hook) c.slot.hook(&c.slot.address);
  return ubReleaseCondition(0);
}

uint32_t ubGetConditionMode() { return c.mode; }
void ubSetConditionMode(uint32_t mode) { c.mode = mode; }

int ubConditionsBeforeRun() {
  if (c.mode != 1 || !ueIsMonitorId356()) return 0;
  // The copy must precede the release, which wipes the link that ubConditionsAfterRun needs.
  c.kept = c.used ? c.slot : UbCondition{-1, -1, -1, {}, nullptr, 0, 0, 0, {}, {}};
  if (!c.used) return 0;
  return ubReleaseCondition(0);
}

int ubConditionsAfterRun() {
  if (c.kept.number == -1) return 0;
  UbCondition k = c.kept;
  // Clearing the number makes each saved condition come back once; k still carries the link and
  // hook that ubAddCondition drops.
  c.kept.number = -1;
  ubAddCondition(&k);
  return ubiSetCondition(0, k.linkedKind, k.linkedNumber, &k.address, k.hook);
}

int ubConditionStub1() { return -1; }
int ubConditionStub2() { return -1; }
