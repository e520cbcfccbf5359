// ub: the break list in address order, break numbers, target limits,
// hardware slots, ROM collection areas, the temporary breaks with their
// shadow slots, and the kernel breaks.
#include "run/breaks.h"
#include "run/kernel_objects.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/hooks.h"
#include "run/capabilities.h"
#include "run/memory.h"

namespace {

constexpr int kHardSlots = 8;
constexpr int kRomAreas = 8;

// A user break that had to give way to a temporary break at its address. The entry is valid only
// while used is true and is held by value, so it is not part of the linked list and must not be
// deleted.
struct Shadow {
  bool used = false;
  UbBreakEntry entry{};
};

struct RomArea {
  uint32_t state = 0;  // set by the user
  bool inUse = false;
  uint32_t value = 0;  // address of the break that uses it
};

struct KernelBreak {
  uint16_t a = 0, b = 0;
  int32_t state = 0;  // 0 none, 1 set and enabled, -1 set and disabled
};

// All break bookkeeping of the module. The list owns its heap entries, and the counters and slot
// flags follow what the back-end accepted, not what was asked for, so they change only after a
// successful target call or in a full reset.
struct BreakState {
  UbBreakEntry* head = nullptr;
  Shadow shadow[3];  // kinds 1, 2, 3
  // The first four count user breaks by the way they are set in the target. tempHard counts
  // temporary breaks set in hardware, and tempUser those among them that took a slot from the
  // user's pool instead of the dedicated one.
  int soft = 0, data = 0, hard = 0, rom = 0, tempHard = 0, tempUser = 0;
  // True means taken. Slots 0, 1 and 7 start out taken, so freeHardSlot hands out 2 to 6;
  // ubResetBreaks sets the same three again.
  bool hwSlot[kHardSlots] = {true, true, false, false, false, false, false, true};
  // Indexed from 0, while a data break entry carries slot 1 or 2, so slot 1 is found at index 0.
  bool dataSlot[2] = {};
  RomArea romArea[kRomAreas];
  uint32_t defaultHard = 1;
  bool changed = false;
  KernelBreak dispatch, sysCall;
  // The condition of a user break displaced by a go-till break.
  bool keptCondition = false;
  uint32_t keptConditionNumber = 0;
};
BreakState s;

bool simulator() { return engServices().getDebugType() == 1; }
bool isTemp(uint32_t kind) { return kind >= 1 && kind <= 3; }

int hardMax() { return PQ(PqdiBrkGetHardBreakMax)(); }
// The slot for a temporary break set while no other one is in hardware. With a maximum of 5 it is
// slot 7, which the table already holds as taken, so such a break uses up none of the user's
// slots.
uint32_t dedicatedSlot() { return uint32_t(hardMax() + 2); }

int freeHardSlot() {
  for (int i = 0; i < kHardSlots; ++i)
    if (!s.hwSlot[i]) return i;
  return -1;
}

void markSlot(uint32_t slot, bool used) {
  // Numbers beyond the table are ignored, which lets callers pass the dedicated slot or any other
  // number without a test of their own.
  if (slot < kHardSlots) s.hwSlot[slot] = used;
}

// Builds the back-end's request afresh from the entry for each set, cancel or count query, so a
// cancel describes the break with the same fields as its set as long as the entry is unchanged.
PqdiBreakRequest ubMakeTargetBreak(const UbBreakEntry& e) {
  PqdiBreakRequest r{};
  const UbBreakRecord& b = e.record;
  r.kind = e.kind == UB_DATA ? 0 : e.kind;
  r.word2 = e.slot;
  r.address = b.address;
  r.accessMask = b.access;
  r.valueCondition = b.valueCompare;
  r.compareValue = b.dataValue;
  r.sense = b.dataCompare;
  r.sizeCode = b.dataSize;
  r.compareMask = b.dataMask;
  // Hit-count words: the count at which the break stops (at the first hit
  // unless the record asks for more), and the running count from 0.
  r.passCount = b.hitCount[0] ? b.hitCount[0] : 1;
  r.word19 = b.hitCount[1];
  r.hitCount = b.hitCount[2];
  // Words 21 and 22, the back-end's address offset, stay 0; the record's
  // further target words go to 23 and 24.
  r.word23 = b.word22;
  r.word24 = b.word23;
  return r;
}

void changedAndTell(const UbBreakEntry& e, int action) {
  s.changed = true;
  // The first argument is 4 for a data break and 0 for the rest. The callers pass action 0 for
  // set, 1 for deleted, 2 for enabled and 3 for disabled.
  engRunHooks().notifyBreakChange(e.kind == UB_DATA ? 4 : 0, action, &e.record.address, e.number);
}

// ---- The list -----------------------------------------------------------------------------

UbBreakEntry* find(uint32_t offset, uint32_t kind) {
  // The walk ends at the first higher address, so it depends on the list staying sorted; an entry
  // linked out of order would not be found.
  for (UbBreakEntry* e = s.head; e && e->record.address.offset <= offset; e = e->next)
    if (e->record.address.offset == offset && e->kind == kind) return e;
  return nullptr;
}

// A user break (code or data) at the address, in the list or a shadow slot.
UbBreakEntry* findUser(uint32_t offset, uint32_t kind, int* shadowIndex) {
  if (shadowIndex) *shadowIndex = -1;
  // The list is searched first and leaves the index at -1. Callers take an index of 0 or more to
  // mean that the break is out of the target at present.
  if (UbBreakEntry* e = find(offset, kind)) return e;
  for (int i = 0; i < 3; ++i)
    if (s.shadow[i].used && s.shadow[i].entry.kind == kind && s.shadow[i].entry.record.address.offset == offset) {
      if (shadowIndex) *shadowIndex = i;
      return &s.shadow[i].entry;
    }
  return nullptr;
}

UbBreakEntry* tempAt(uint32_t offset) {
  for (uint32_t k : {1u, 3u, 2u})
    if (UbBreakEntry* e = find(offset, k)) return e;
  return nullptr;
}

UbBreakEntry* tempOfKind(uint32_t kind) {
  for (UbBreakEntry* e = s.head; e; e = e->next)
    if (e->kind == kind) return e;
  return nullptr;
}

// Links a heap copy in address order: behind the entries at the same or a
// lower address. A user break where a temporary break stands goes to that
// kind's shadow slot (returned through shadowed, nothing linked).
UbBreakEntry* ubInsertEntry(const UbBreakEntry& e, bool* shadowed) {
  if (shadowed) *shadowed = false;
  // An entry of the same kind at the same address is overwritten in its node, with its link kept,
  // so the list never gets a second one and pointers to the node stay valid.
  if (UbBreakEntry* same = find(e.record.address.offset, e.kind)) {
    UbBreakEntry* next = same->next;
    *same = e;
    same->next = next;
    return same;
  }
  if (!isTemp(e.kind)) {
    if (UbBreakEntry* t = tempAt(e.record.address.offset)) {
      // Temporary kinds run from 1 to 3, so kind 1 uses shadow 0 and kind 3 uses shadow 2. The
      // returned pointer refers to the slot, not to a list node.
      Shadow& slot = s.shadow[t->kind - 1];
      slot.used = true;
      slot.entry = e;
      slot.entry.next = nullptr;
      if (shadowed) *shadowed = true;
      return &slot.entry;
    }
  }
  auto* n = new (std::nothrow) UbBreakEntry(e);
  if (!n) {
    dbgSetError(264);
    return nullptr;
  }
  // p points at the link to be changed, so inserting at the head needs no case of its own. With
  // entries at 0x100 and 0x200, a new one at 0x100 lands between them.
  UbBreakEntry** p = &s.head;
  while (*p && (*p)->record.address.offset <= e.record.address.offset) p = &(*p)->next;
  n->next = *p;
  *p = n;
  return n;
}

// Frees the entry as well, so any pointer to it is dead afterwards; callers that still need its
// data copy it first. An entry that is not in the list is left alone.
void unlink(UbBreakEntry* e) {
  for (UbBreakEntry** p = &s.head; *p; p = &(*p)->next)
    if (*p == e) {
      *p = e->next;
      delete e;
      return;
    }
}

// Takes a linked entry out of the list into a copy.
UbBreakEntry detach(UbBreakEntry* e) {
  UbBreakEntry copy = *e;
  copy.next = nullptr;
  unlink(e);
  return copy;
}

// ---- Target side ---------------------------------------------------------------------------

int setInTarget(UbBreakEntry& e) {
  PqdiBreakRequest r = ubMakeTargetBreak(e);
  int result;
  if (e.kind == UB_DATA) {
    result = PQ(PqdiBrkSetData)(&r);
    if (result == 0) {
      ++s.data;
      // The simulator's data breaks keep slot 0 and take no entry in the table.
      if (!simulator() && e.slot >= 1 && e.slot <= 2) s.dataSlot[e.slot - 1] = true;
    }
  } else if (e.record.rom) {
    result = PQ(PqdiKZBrkSetRomC)(&r);
    if (result == 0) {
      ++s.rom;
      if (e.slot < kRomAreas) {
        s.romArea[e.slot].inUse = true;
        s.romArea[e.slot].value = e.record.address.offset;
      }
    }
  } else if (e.record.hardware) {
    result = PQ(PqdiBrkSetHard)(&r);
    if (result == 0) {
      ++s.hard;
      markSlot(e.slot, true);
    } else if (e.record.conditionLink) {
      // The condition was linked before the break went to the target, so a refused break has to
      // give it up here, or the link would stay behind without a break.
      ubReleaseCondition(int32_t(e.record.conditionNumber));
    }
  } else {
    result = PQ(PqdiBrkSetSoft)(&r);
    if (result == 0) ++s.soft;
  }
  return result;
}

// Undoes setInTarget for one break and gives back its counter and slot. byCondition is true when
// the condition's own hook removes the break; the condition is then left alone here, because
// ubRunConditionHook releases it after the hook returns.
int cancelInTarget(UbBreakEntry& e, bool byCondition) {
  PqdiBreakRequest r = ubMakeTargetBreak(e);
  int result;
  if (e.kind == UB_DATA) {
    result = PQ(PqdiBrkCancelData)(&r, 1);
    if (result == 0) {
      --s.data;
      if (!simulator() && e.slot >= 1 && e.slot <= 2) s.dataSlot[e.slot - 1] = false;
    }
  } else if (e.record.rom) {
    result = PQ(PqdiKZBrkCancelRomC)(&r, 1);
    if (result == 0) {
      --s.rom;
      if (e.slot < kRomAreas) s.romArea[e.slot].inUse = false;
    }
  } else if (e.record.hardware && engOnEmulator()) {
    result = PQ(PqdiBrkCancelHard)(&r, 1);
    if (result == 0) {
      --s.hard;
      markSlot(e.slot, false);
      if (e.record.conditionLink && !byCondition) ubReleaseCondition(int32_t(e.record.conditionNumber));
    }
  } else {
    result = PQ(PqdiBrkCancelSoft)(&r, 1);
    if (result == 0) --s.soft;
  }
  return result;
}

// Finds the lowest number from 1 that no break of this kind has, counting shadowed ones too, since
// they come back with their old number. With 1 and 3 in use the result is 2. Code and data breaks
// are numbered separately.
uint32_t newNumber(uint32_t kind) {
  for (uint32_t n = 1;; ++n) {
    bool used = false;
    for (const UbBreakEntry* e = s.head; e && !used; e = e->next) used = e->kind == kind && e->number == n;
    for (int i = 0; i < 3 && !used; ++i)
      used = s.shadow[i].used && s.shadow[i].entry.kind == kind && s.shadow[i].entry.number == n;
    if (!used) return n;
  }
}

bool numberInUse(uint32_t kind, uint32_t n, uint32_t offset) {
  for (const UbBreakEntry* e = s.head; e; e = e->next)
    if (e->kind == kind && e->number == n && e->record.address.offset != offset) return true;
  for (int i = 0; i < 3; ++i)
    if (s.shadow[i].used && s.shadow[i].entry.kind == kind && s.shadow[i].entry.number == n) return true;
  return false;
}

// An internal-error text and its code (a warning code still refuses).
int internalError(const char* text, uint16_t code) {
  engRunHooks().outputLine(text);
  // The code is only recorded; the result is -1 whatever dbgSetError returns, so the caller sees a
  // failure even for a warning code.
  dbgSetError(code);
  return -1;
}

void deleteByCondition(const TargetAddress* address) {
  UbBreakEntry* e = find(address->offset, UB_CODE);
  if (!e) return;
  // The copy outlives unlink, which frees the entry, and is what the notification reads. If the
  // target refuses the cancel, the break stays listed.
  UbBreakEntry copy = *e;
  if (copy.record.enabled && cancelInTarget(copy, true) != 0) return;
  unlink(e);
  changedAndTell(copy, 1);
}

void deleteDataByCondition(const TargetAddress* address) { ubDeleteDataBreak(address); }

// Sets a user break kept in a shadow slot again.
void restoreShadow(int index) {
  Shadow& sh = s.shadow[index];
  if (!sh.used) return;
  UbBreakEntry e = sh.entry;
  // The slot is given up before the entry is linked again. Callers must have unlinked the
  // temporary break by then, or ubInsertEntry would find it and put the user break straight back
  // into a shadow slot.
  sh.used = false;
  UbBreakEntry* linked = ubInsertEntry(e, nullptr);
  if (!linked) return;
  // A break disabled while it was shadowed returns to the list only; enabling it later sends it to
  // the target.
  if (!linked->record.enabled) return;
  // A hardware slot taken meanwhile by another temporary break: the first
  // free one.
  if (linked->record.hardware && !linked->record.rom && linked->slot < kHardSlots && s.hwSlot[linked->slot]) {
    const int slot = freeHardSlot();
    if (slot < 0) {
      unlink(linked);
      return;
    }
    linked->slot = uint32_t(slot);
  }
  if (index == 0 && s.keptCondition && linked->record.hardware) {
    s.keptCondition = false;
    ubiSetCondition(int32_t(s.keptConditionNumber), 6, int32_t(linked->slot), &linked->record.address,
                    deleteByCondition);
  }
  if (setInTarget(*linked) != 0) unlink(linked);
}

int enableBreak(const TargetAddress* address, uint32_t kind, bool on) {
  if (!address) return dbgSetError(1046);
  int shadowIndex = -1;
  UbBreakEntry* e = findUser(address->offset, kind, &shadowIndex);
  if (!e) return dbgSetError(1046);
  // Asking for the state the break already has succeeds without a target call and without a
  // notification.
  if ((e->record.enabled != 0) == on) return 0;
  // A shadowed break is out of the target, so only its flag changes here; restoreShadow reads the
  // flag when the temporary break goes and decides whether to set the break again.
  if (shadowIndex < 0 && !tempAt(address->offset)) {
    const int r = on ? setInTarget(*e) : cancelInTarget(*e, false);
    if (r != 0) return r;
  }
  e->record.enabled = on ? 1 : 0;
  changedAndTell(*e, on ? 2 : 3);
  return 0;
}

int deleteBreak(const TargetAddress* address, uint32_t kind) {
  if (!address) return dbgSetError(1046);
  int shadowIndex = -1;
  UbBreakEntry* e = findUser(address->offset, kind, &shadowIndex);
  // A missing break is the plain result 4, not a recorded error, unlike a null address.
  if (!e) return 4;
  if (shadowIndex >= 0) {
    // The target call was already made when the temporary break displaced this one, so freeing the
    // slot is enough. The entry's data stays readable for the notification.
    s.shadow[shadowIndex].used = false;
    changedAndTell(s.shadow[shadowIndex].entry, 1);
    return 0;
  }
  UbBreakEntry copy = *e;
  // A disabled break is not in the target and is only unlinked. For an enabled one the target goes
  // first, so a refused cancel leaves list and target in agreement.
  if (copy.record.enabled) {
    const int r = cancelInTarget(copy, false);
    if (r != 0) return r;
  }
  unlink(e);
  changedAndTell(copy, 1);
  return 0;
}

// The current pass counter of a break as the back-end counts it for the
// run (word 7 of the record); a back-end that does not count keeps the
// record's word.
void readPassCounter(const UbBreakEntry& e, UbBreakRecord* out) {
  if (e.kind != UB_CODE && e.kind != UB_DATA) return;
  const PqdiBreakRequest r = ubMakeTargetBreak(e);
  uint32_t counts[3] = {};
  const int found = e.kind == UB_DATA ? PQ(PqdiBrkGetHitCountOfDataBreak)(&r, counts)
                                      : PQ(PqdiBrkGetHitCountOfSoftBreak)(&r, counts);
  // Only an answer of 1 counts as found; otherwise the word already copied from the record stands.
  // The other two hit-count words are not touched.
  if (found == 1) out->hitCount[2] = counts[2];
}

int getByOrder(int n, uint32_t kind, UbBreakRecord* out) {
  // n counts from 0 over the listed breaks of this kind, in address order: with code breaks at
  // 0x100 and 0x200 and a data break between them, n = 1 gives the one at 0x200.
  int k = 0;
  for (const UbBreakEntry* e = s.head; e; e = e->next)
    if (e->kind == kind && k++ == n) {
      *out = e->record;
      readPassCounter(*e, out);
      return 0;
    }
  return 4;
}

int findByNumber(uint32_t number, uint32_t kind, UbBreakRecord* out) {
  for (const UbBreakEntry* e = s.head; e; e = e->next)
    if (e->kind == kind && e->number == number) {
      *out = e->record;
      readPassCounter(*e, out);
      return 0;
    }
  // A shadowed break is returned without asking for its pass counter, as it is not set in the
  // target.
  for (const Shadow& sh : s.shadow)
    if (sh.used && sh.entry.kind == kind && sh.entry.number == number) {
      *out = sh.entry.record;
      return 0;
    }
  return 4;
}

}  // namespace

int32_t ubSizeFromSetup(int32_t code) { return code == kUbSetupSizeAny ? kUbSizeAny : code; }
int32_t ubSizeToSetup(int32_t code) { return code == kUbSizeAny ? kUbSetupSizeAny : code; }

// ---- Setting ---------------------------------------------------------------------------------

int ubSetBreak(UbBreakRecord* record) {
  // Clears the caller's record itself, so a leftover value compare cannot turn a plain code break
  // into a conditional one.
  record->valueCompare = 0;
  return ubSetBreakEx(record, 0);
}

// Works in the order check, replace, find room, number, link the condition, list, target. The
// entry is built as a copy, and the caller's record gets the final values only after everything
// succeeded. A number of 0 asks for the next free one.
int ubSetBreakEx(UbBreakRecord* record, uint32_t number) {
  const bool linked = record->conditionLink != 0;
  if (linked) {
    if (!ueIsStubMcu()) return internalError("*** InternalError utSetEvent1 in utEvent.c", 4357);
    // Tested before an existing break at the address is deleted, so a condition that cannot be
    // linked leaves that break in place.
    if (ubiCheckCondition(int32_t(record->conditionNumber)) != 0) return -1;
  }
  // Code breaks sit on even addresses: 0x1001 becomes 0x1000. This comes before the lookup, so
  // both spellings find the same break.
  record->address.offset &= ~1u;
  if (find(record->address.offset, UB_CODE) || findUser(record->address.offset, UB_CODE, nullptr)) {
    // Deleting the old break first gives its slot, counter and number back before the limits and
    // numbers below are looked at, so replacing a break works even when all places are taken.
    const int r = ubDeleteBreak(&record->address);
    if (r != 0) return r;
  }
  // Without the emulator a request for a hardware break becomes a software break instead of
  // failing.
  if (!engOnEmulator()) record->hardware = 0;
  UbBreakEntry e{};
  e.kind = UB_CODE;
  e.record = *record;
  e.record.enabled = 1;
  e.record.word18 = e.record.word19 = 0;
  e.record.conditionNumber = linked ? record->conditionNumber : 0;
  e.record.rom = 0;
  if (!e.record.hardware) {
    if (PQ(PqdiBrkGetSoftBreakMax)() <= s.soft) return dbgSetError(275);
  } else {
    const int slot = freeHardSlot();
    if (slot >= 0) {
      // A free slot alone is not enough, because temporary breaks share the allowance. With a
      // maximum of 5, one temporary break in a user slot and 4 hardware breaks, 5 - 1 <= 4 refuses
      // the next.
      if (hardMax() - s.tempUser <= s.hard) return dbgSetError(275);
      e.slot = uint32_t(slot);
    } else if (engRunHooks().isInRomArea(&e.record.address)) {
      int area = -1, set = 0;
      // Takes the first area that the user has switched on and no break uses, and counts all areas
      // switched on to compare with the ROM breaks already set.
      for (int i = 0; i < kRomAreas; ++i) {
        if (s.romArea[i].state) ++set;
        if (area < 0 && s.romArea[i].state && !s.romArea[i].inUse) area = i;
      }
      if (area < 0 || set <= s.rom) return dbgSetError(275);
      e.slot = uint32_t(area);
      e.record.rom = 1;
    } else {
      return dbgSetError(275);
    }
  }
  // Only the simulator keeps the caller's hit counts; elsewhere the pass count is forced to 1,
  // which stops at the first hit.
  if (!simulator()) {
    e.record.hitCount[0] = 1;
    e.record.hitCount[1] = e.record.hitCount[2] = 0;
  }
  if (number) {
    if (numberInUse(UB_CODE, number, e.record.address.offset)) return dbgSetError(22);
    e.number = number;
  } else {
    e.number = newNumber(UB_CODE);
  }
  if (linked) {
    if (!ueIsStubMcu()) return internalError("*** InternalError utSetEvent2 in utEvent.c", 4357);
    // The link names the break by its hardware slot, so a software break or one in a ROM area,
    // whose slot field holds an area index, cannot carry a condition.
    if (!e.record.hardware || e.record.rom) return dbgSetError(275);
    const int r = ubiSetCondition(int32_t(record->conditionNumber), 6, int32_t(e.slot), &e.record.address,
                                  deleteByCondition);
    if (r != 0) return r;
  }
  bool shadowed = false;
  UbBreakEntry* n = ubInsertEntry(e, &shadowed);
  if (!n) return -1;
  // A shadowed break is recorded but not sent, since the temporary break holds the address;
  // restoreShadow sends it later.
  if (!shadowed) {
    const int r = setInTarget(*n);
    if (r != 0) {
      unlink(n);
      return r;
    }
  }
  *record = n->record;
  changedAndTell(*n, 0);
  return 0;
}

// The record's value compare is kept: it is what makes a data break stop
// on one value only.
int ubSetDataBreak(UbBreakRecord* record) {
  return ubSetDataBreakEx(record, 0);
}

int ubSetDataBreakEx(UbBreakRecord* record, uint32_t number) {
  // Unlike a code break, the address is used as given, so a data break can watch an odd byte.
  if (find(record->address.offset, UB_DATA)) {
    const int r = ubDeleteDataBreak(&record->address);
    if (r != 0) return r;
  }
  if (PQ(PqdiBrkGetDBreakMax)() <= s.data) return dbgSetError(275);
  UbBreakEntry e{};
  e.kind = UB_DATA;
  e.record = *record;
  e.record.enabled = 1;
  if (!simulator()) {
    // Off the simulator, data breaks need the emulator with monitor 356 and its extra event level;
    // other targets refuse with 275.
    if (!(engOnEmulator() && ueMonitorId() == 356 && ueGetExtraEventLevel())) return dbgSetError(275);
    int slot = -1;
    for (int i = 0; i < 2 && slot < 0; ++i)
      if (!s.dataSlot[i]) slot = i;
    if (slot < 0) return dbgSetError(275);
    // Stored from 1, so that 0 can stand for no slot, as on the simulator.
    e.slot = uint32_t(slot + 1);
  }
  if (number) {
    if (numberInUse(UB_DATA, number, e.record.address.offset)) return dbgSetError(23);
    e.number = number;
  } else {
    e.number = newNumber(UB_DATA);
  }
  if (record->conditionLink) {
    if (!ueIsStubMcu()) return internalError("*** InternalError utSetEvent in utEvent.c", 4357);
    const int r = ubiSetCondition(int32_t(record->conditionNumber), 7, int32_t(e.number), &e.record.address,
                                  deleteDataByCondition);
    if (r != 0) return r;
  }
  UbBreakEntry* n = ubInsertEntry(e, nullptr);
  if (!n) return -1;
  const int r = setInTarget(*n);
  if (r != 0) {
    unlink(n);
    return r;
  }
  *record = n->record;
  changedAndTell(*n, 0);
  return 0;
}

int ubSetBreakAt(const TargetAddress* address) {
  if (!address) return dbgSetError(1046);
  UbBreakRecord r{};
  r.address = *address;
  r.hardware = engOnEmulator() && s.defaultHard ? 1 : 0;
  return ubSetBreak(&r);
}

int ubSetBreakFromWindow(const TargetAddress* address, uint32_t count) {
  if (!address) return dbgSetError(1046);
  UbBreakRecord r{};
  r.address = *address;
  // The window's count is the pass count (the record's first hit-count
  // word, which the setter keeps on the simulator).
  r.hitCount[0] = count;
  r.hardware = engOnEmulator() ? 1 : 0;
  return ubSetBreak(&r);
}

int ubSetTempBreak(const TargetAddress* address) { return ubSetTempBreakKind(address, UB_GO_TILL); }

// Keeps at most one break of each temporary kind. The old one is cleared first, a user code break
// at the new address moves to the kind's shadow slot, and each later failure has to bring that
// user break back.
int ubSetTempBreakKind(const TargetAddress* address, int kind) {
  if (kind < 1 || kind > 3) return dbgSetError(275);
  if (!address) return dbgSetError(1046);
  if (tempOfKind(uint32_t(kind))) {
    const int r = ubClearTempBreakKind(kind);
    if (r != 0) return r;
  }
  const uint32_t offset = address->offset & ~1u;
  // Another temporary kind already stops at this address, so this counts as success and adds no
  // entry.
  if (tempAt(offset)) return 0;
  UbBreakEntry e{};
  e.kind = uint32_t(kind);
  e.record.address = *address;
  e.record.address.offset = offset;
  e.record.enabled = 1;
  e.record.hitCount[0] = 1;
  const bool emu = engOnEmulator();
  // tempHard grows only on the emulator. There the first temporary break takes the dedicated slot,
  // and a further one must fit into the user's allowance: with a maximum of 5, one such break and
  // 4 hardware breaks, 5 <= 1 + 4 refuses it.
  if (s.tempHard == 0) {
    e.slot = dedicatedSlot();
  } else {
    if (emu && (hardMax() <= s.tempUser + s.hard || freeHardSlot() < 0)) return dbgSetError(275);
    const int slot = freeHardSlot();
    e.slot = slot < 0 ? dedicatedSlot() : uint32_t(slot);
  }
  e.number = e.slot;
  e.record.hardware = emu ? 1 : 0;
  // A user code break at the address leaves the target for the time being.
  if (UbBreakEntry* user = find(offset, UB_CODE)) {
    UbBreakEntry copy = *user;
    if (kind == UB_GO_TILL && copy.record.conditionLink) {
      s.keptCondition = true;
      s.keptConditionNumber = copy.record.conditionNumber;
    }
    // The target lets go of the user break before it is moved, so a refusal here returns with the
    // list unchanged.
    if (copy.record.enabled && cancelInTarget(copy, false) != 0) return -1;
    Shadow& sh = s.shadow[kind - 1];
    sh.used = true;
    sh.entry = detach(user);
  }
  UbBreakEntry* n = ubInsertEntry(e, nullptr);
  if (!n) {
    restoreShadow(kind - 1);
    return -1;
  }
  // The back-end is called directly, not through setInTarget, because that would count the
  // temporary break among the user's hardware or software breaks.
  PqdiBreakRequest r = ubMakeTargetBreak(*n);
  int result;
  if (emu) {
    result = PQ(PqdiBrkSetHard)(&r);
    if (result == 0) {
      // The old value is tested: going from 0 to 1 means the dedicated slot was used and nothing
      // more is counted, while going from 1 to 2 also takes a user slot.
      if (s.tempHard++ > 0) {
        ++s.tempUser;
        markSlot(n->slot, true);
      }
    }
  } else {
    result = PQ(PqdiBrkSetSoft)(&r);
  }
  if (result != 0) {
    // The temporary entry must go before the restore, as the user break cannot return to the list
    // while it stands at the address.
    unlink(n);
    restoreShadow(kind - 1);
    return result;
  }
  return 0;
}

// ---- Removing ----------------------------------------------------------------------------------

int ubDeleteBreak(const TargetAddress* address) { return deleteBreak(address, UB_CODE); }
int ubDeleteDataBreak(const TargetAddress* address) { return deleteBreak(address, UB_DATA); }
int ubDeleteBreakAt(const TargetAddress* address) { return ubDeleteBreak(address); }

int ubClearTempBreakKind(int kind) {
  if (kind < 1 || kind > 3) return dbgSetError(1046);
  UbBreakEntry* t = tempOfKind(uint32_t(kind));
  if (!t) return 0;
  PqdiBreakRequest r = ubMakeTargetBreak(*t);
  if (engOnEmulator()) {
    const int result = PQ(PqdiBrkCancelHard)(&r, 1);
    if (result != 0) return result;
    --s.tempHard;
    // Only a slot from the user's pool is given back; the dedicated one was never marked by the
    // temporary break and must stay taken in the table.
    if (t->slot != dedicatedSlot()) {
      markSlot(t->slot, false);
      --s.tempUser;
    }
  } else {
    const int result = PQ(PqdiBrkCancelSoft)(&r, 1);
    if (result != 0) return result;
  }
  // Reached only after the target gave up the break. Unlinking comes first so that restoreShadow
  // finds the address free.
  unlink(t);
  restoreShadow(kind - 1);
  return 0;
}

int ubClearTempBreak() { return ubClearTempBreakKind(UB_GO_TILL); }
int ubClearStepBreak() { return ubClearTempBreakKind(UB_STEP_OVER); }

int ubEnableBreak(const TargetAddress* a) { return enableBreak(a, UB_CODE, true); }
int ubDisableBreak(const TargetAddress* a) { return enableBreak(a, UB_CODE, false); }
int ubEnableDataBreak(const TargetAddress* a) { return enableBreak(a, UB_DATA, true); }
int ubDisableDataBreak(const TargetAddress* a) { return enableBreak(a, UB_DATA, false); }
int ubEnableBreakAt(const TargetAddress* a) { return ubEnableBreak(a); }
int ubDisableBreakAt(const TargetAddress* a) { return ubDisableBreak(a); }

void ubResetBreaks() {
  ubResetEventBreaks();
  // This drops the user's choice of areas too, not just their use by breaks.
  for (RomArea& a : s.romArea) a = RomArea{};
  if (s.head) {
    // Clearing a temporary break can put a shadowed user break back into the list, so this runs
    // before the list is emptied below.
    for (int k = 1; k <= 3; ++k) ubClearTempBreakKind(k);
    PqdiBreakRequest all{};
    // A blank request with 0 as second argument, where the cancel of one break passes 1 and a
    // filled request.
    PQ(PqdiBrkCancelSoft)(&all, 0);
    PQ(PqdiKZBrkCancelRomC)(&all, 0);
    if (simulator()) {
      PqdiBreakRequest data{};
      PQ(PqdiBrkCancelData)(&data, 0);
    }
  }
  // The next pointer is read before the delete, as the entry cannot be used afterwards.
  while (s.head) {
    UbBreakEntry* n = s.head->next;
    delete s.head;
    s.head = n;
  }
  for (Shadow& sh : s.shadow) sh.used = false;
  s.soft = s.data = s.hard = s.rom = s.tempHard = s.tempUser = 0;
  s.changed = true;
  if (engOnEmulator()) {
    for (bool& b : s.hwSlot) b = false;
    s.dataSlot[0] = s.dataSlot[1] = false;
  }
  // Has to follow the loop above, which marks every slot free, including these three reserved
  // ones.
  s.hwSlot[0] = s.hwSlot[1] = s.hwSlot[7] = true;
  s.keptCondition = false;
}

void ubResetSpecialBreaks() {
  ubResetBreaks();
  s.dispatch = KernelBreak{};
  s.sysCall = KernelBreak{};
  s.defaultHard = 1;
}

// ---- Queries -------------------------------------------------------------------------------------

int ubIsBreakAt(const TargetAddress* a) {
  if (!a) return 0;
  for (const UbBreakEntry* e = s.head; e && e->record.address.offset <= a->offset; e = e->next) {
    if (e->record.address.offset != a->offset) continue;
    // A temporary break counts on any target, a user break only if it is enabled and sits in a
    // hardware slot. Software and ROM breaks are answered by ubIsStepOffBreakAt.
    if (isTemp(e->kind)) return 1;
    if (e->kind == UB_CODE && e->record.enabled && e->record.hardware && !e->record.rom) return 1;
  }
  return 0;
}

int ubIsStepOffBreakAt(const TargetAddress* a) {
  if (!a) return 0;
  const bool emu = engOnEmulator();
  for (const UbBreakEntry* e = s.head; e && e->record.address.offset <= a->offset; e = e->next) {
    if (e->record.address.offset != a->offset) continue;
    if (e->kind == UB_CODE && e->record.enabled && (!e->record.hardware || e->record.rom)) return 1;
    // Off the emulator temporary breaks are set as software breaks, so they belong with the
    // software ones here.
    if (!emu && isTemp(e->kind)) return 1;
  }
  return 0;
}

int ubHasEnabledBreakAt(const TargetAddress* a) {
  if (!a) return 0;
  // Temporary breaks count as well, since they are created with the enabled flag set; data breaks
  // at the address do not.
  for (const UbBreakEntry* e = s.head; e && e->record.address.offset <= a->offset; e = e->next)
    if (e->record.address.offset == a->offset && e->kind != UB_DATA && e->record.enabled) return 1;
  return 0;
}

// Gives 1 for an enabled code break, -1 for a disabled one and 0 for none, so a test for non-zero
// also catches disabled breaks. A shadowed break is reported with its own flag.
int ubGetBreakStateAt(const TargetAddress* a, uint32_t* hardware) {
  const UbBreakEntry* e = a ? findUser(a->offset & ~1u, UB_CODE, nullptr) : nullptr;
  if (!e) return 0;
  if (hardware) *hardware = engOnEmulator() ? e->record.hardware : 1;
  return e->record.enabled ? 1 : -1;
}
int ubGetBreakState(const TargetAddress* a, uint32_t* hardware) { return ubGetBreakStateAt(a, hardware); }

int ubLookupBreakAt(UbBreakEntry** out, const TargetAddress* a, uint32_t kind) {
  // Shadow slots hold user breaks only, so a temporary kind is looked up in the list alone.
  UbBreakEntry* e = a ? (isTemp(kind) ? find(a->offset, kind) : findUser(a->offset, kind, nullptr)) : nullptr;
  if (out) *out = e;
  return e ? 0 : 4;
}

int ubGetBreak(int n, UbBreakRecord* out) { return getByOrder(n, UB_CODE, out); }
int ubGetDataBreak(int n, UbBreakRecord* out) { return getByOrder(n, UB_DATA, out); }
int ubFindBreak(uint32_t number, UbBreakRecord* out) { return findByNumber(number, UB_CODE, out); }
int ubFindDataBreak(uint32_t number, UbBreakRecord* out) { return findByNumber(number, UB_DATA, out); }

uint32_t ubGetBreakNumberAt(const TargetAddress* a) {
  const UbBreakEntry* e = a ? findUser(a->offset, UB_CODE, nullptr) : nullptr;
  return e ? e->number : 0;
}
uint32_t ubGetDataBreakNumberAt(const TargetAddress* a) {
  const UbBreakEntry* e = a ? findUser(a->offset, UB_DATA, nullptr) : nullptr;
  return e ? e->number : 0;
}

int ubGetTempKindAt(const TargetAddress* a) {
  if (!a) return -1;
  // The user break wins: where a temporary break has displaced one, the answer is 0, not the
  // temporary kind. -1 means no break of either sort, or a null address.
  if (findUser(a->offset, UB_CODE, nullptr)) return 0;
  for (uint32_t k = 1; k <= 3; ++k)
    if (find(a->offset, k)) return int(k);
  return -1;
}

const UbBreakEntry* ubGetFirstBreak() { return s.head; }

// Counts user code breaks whether enabled, disabled or shadowed, while ubGetBreakCount adds up
// only those set in the target.
int ubCountBreaks() {
  int n = 0;
  for (const UbBreakEntry* e = s.head; e; e = e->next) n += e->kind == UB_CODE;
  for (const Shadow& sh : s.shadow) n += sh.used && sh.entry.kind == UB_CODE;
  return n;
}
int ubCountDataBreaks() {
  int n = 0;
  for (const UbBreakEntry* e = s.head; e; e = e->next) n += e->kind == UB_DATA;
  return n;
}
int ubGetBreakCount() { return s.soft + s.hard + s.rom; }
int ubGetHardBreakCount() { return s.hard; }
int ubGetSoftBreakCount() { return s.soft; }
int ubGetDataBreakCount() { return s.data; }

int ubGetFreeHardBreaks() {
  int set = 0;
  for (const RomArea& a : s.romArea) set += a.state != 0;
  // Free slots plus free ROM areas. With a maximum of 5, 2 hardware breaks, 1 temporary break in a
  // user slot, 3 areas on and 1 of them used, this gives 5 - 2 - 1 + (3 - 1) = 4.
  return hardMax() - s.hard - s.tempUser + (set - s.rom);
}
int ubGetFreeSoftBreaks() { return PQ(PqdiBrkGetSoftBreakMax)() - s.soft; }
int ubGetBreakKindMask() { return ubBreakKindMaskOf(engServices().getDebugType()); }
int ubBreakKindMaskOf(int k) { return k == 0 ? 2 : k == 1 ? 1 : 0; }
int ubCheckBreakAddress(const TargetAddress*) { return 0; }
int ubIsBreakChanged() { return s.changed; }
void ubClearBreakChanged() { s.changed = false; }

// ---- ROM collection areas --------------------------------------------------------------------------

int ubGetRomCollectionMax() { return kRomAreas; }
uint32_t ubGetRomCollectionState(int n) { return n >= 0 && n < kRomAreas ? s.romArea[n].state : 0; }
void ubSetRomCollectionState(int n, uint32_t state) {
  if (n >= 0 && n < kRomAreas) s.romArea[n].state = state;
}
// Areas are reported under numbers from 0x10, so area 3 is 0x13. The state is 0 for free, 1 for
// used by a break and 2 for an area that is off in the table but active in the target. value is
// written only for state 1, so the caller must not read it otherwise.
int ubReadRomCollection(int n, uint32_t* number, uint32_t* state, uint32_t* value) {
  if (n < 0 || n >= kRomAreas) return -1;
  *number = 0x10 + uint32_t(n);
  const RomArea& a = s.romArea[n];
  if (!a.state) {
    // The control words lie 8 bytes apart, which puts area 2 at 0x70C0. Bit 31 set means active; a
    // failed read counts as not active.
    const TargetAddress control{0x70B0 + 8 * uint32_t(n), 0, 0};
    ExprValue v{};
    v.size = 4;
    *state = umReadValue(&control, &v) == 0 && (v.value.integer.low & 0x80000000u) ? 2 : 0;
    return 0;
  }
  *state = a.inUse ? 1 : 0;
  if (a.inUse) *value = a.value;
  return 0;
}

void ubSetDefaultHardBreak(uint32_t v) { s.defaultHard = v; }
uint32_t ubIsDefaultHardBreak() { return s.defaultHard; }

// ---- Kernel breaks ------------------------------------------------------------------------------------

namespace {
// The loaded program lays out the kernel's debug data of a break (its two
// words and the flag word): the kernel then sees the break.
bool kernelData(const char* first, const char* second) {
  // Only the presence of all three symbols matters; the address each lookup stores is overwritten
  // and not used.
  TargetAddress at{};
  return uoLookupSymbol(first, &at) && uoLookupSymbol(second, &at) && uoLookupSymbol("R_D_brkflg2", &at);
}
bool dispatchData() { return kernelData("R_D_xbrsrc", "R_D_xbrdes"); }
bool sysCallData() { return kernelData("R_D_sbrfnc", "R_D_sbrtsk"); }
// A program without the debug data gives 0, the same as a successful write, so the break is still
// kept on the debugger's side.
int writeDispatch(uint16_t a, uint16_t b) { return dispatchData() ? uoSetDispatchBreakData(a, b) : 0; }
int writeSysCall(uint16_t a, uint16_t b) { return sysCallData() ? uoSetSysCallBreakData(a, b) : 0; }
int clearDispatch() { return dispatchData() ? uoClearDispatchBreakData() : 0; }
int clearSysCall() { return sysCallData() ? uoClearSysCallBreakData() : 0; }
}  // namespace

// Setting writes the ids into the kernel's debug data (where the program
// has it) and keeps them enabled; a refused write keeps the break as it was.
int ubSetDispatchBreak(uint16_t from, uint16_t to) {
  // The write comes first, so on an error the kept ids and state are untouched and nobody is
  // notified.
  if (int r = writeDispatch(from, to)) return r;
  s.dispatch = KernelBreak{from, to, 1};
  const TargetAddress none{};
  engRunHooks().notifyBreakChange(13, 0, &none, 0);
  return 0;
}
int ubSetSysCallBreak(uint16_t function, uint16_t task) {
  if (int r = writeSysCall(function, task)) return r;
  s.sysCall = KernelBreak{function, task, 1};
  return 0;
}
// Clearing forgets the kept break and takes it out of the kernel's debug
// data where the program has it (a program without the data has nothing to
// take out); the dispatch break's clear is told to the other modules like
// its setting.
namespace {
void forgetDispatch() {
  s.dispatch = KernelBreak{};
  const TargetAddress none{};
  engRunHooks().notifyBreakChange(13, 1, &none, 0);
}
}  // namespace
int ubClearDispatchBreak() {
  if (s.dispatch.state == 0) return 0;
  // A disabled break was already cleared in the kernel when it was switched off, so only state 1
  // needs the write.
  if (s.dispatch.state == 1) clearDispatch();
  forgetDispatch();
  return 0;
}
int ubClearSysCallBreak() {
  // As for the dispatch break, state -1 has nothing left in the kernel to clear.
  if (s.sysCall.state == 1) clearSysCall();
  s.sysCall = KernelBreak{};
  return 0;
}
// A new program: the kept breaks go, its memory is not touched.
void ubForgetKernelBreaks() {
  // The other modules are told only if a dispatch break was actually kept.
  if (s.dispatch.state != 0) forgetDispatch();
  s.sysCall = KernelBreak{};
}

namespace {
// Enable writes the kept ids again, disable clears them in the kernel.
int switchKernel(KernelBreak& k, bool on, int (*write)(uint16_t, uint16_t), int (*clear)()) {
  if (k.state == 0) return dbgSetError(22);
  const int32_t want = on ? 1 : -1;
  // Repeating the current state succeeds without touching the target.
  if (k.state == want) return 0;
  if (int r = on ? write(k.a, k.b) : clear()) return r;
  // Changed only after the write or clear succeeded, so a refused one leaves the break in its old
  // state. The ids stay kept through a disable, which is what lets enable write them again.
  k.state = want;
  return 0;
}
int getKernel(const KernelBreak& k, uint16_t* a, uint16_t* b) {
  if (!a || !b) return dbgSetError(1046);
  // The ids of a disabled break are still returned; only state 0 gives 4 and leaves both outputs
  // unwritten.
  if (k.state == 0) return 4;
  *a = k.a;
  *b = k.b;
  return 0;
}
}  // namespace

int ubEnableDispatchBreak() { return switchKernel(s.dispatch, true, writeDispatch, clearDispatch); }
int ubDisableDispatchBreak() { return switchKernel(s.dispatch, false, writeDispatch, clearDispatch); }
int ubEnableSysCallBreak() { return switchKernel(s.sysCall, true, writeSysCall, clearSysCall); }
int ubDisableSysCallBreak() { return switchKernel(s.sysCall, false, writeSysCall, clearSysCall); }
int ubGetDispatchBreak(uint16_t* f, uint16_t* t) { return getKernel(s.dispatch, f, t); }
int ubGetSysCallBreak(uint16_t* f, uint16_t* t) { return getKernel(s.sysCall, f, t); }
// The state is stored even when no break is kept, as 0 together with the result 4, so the caller
// can read it after either result.
int ubIsDispatchBreakSet(int32_t* state) {
  if (!state) return dbgSetError(1046);
  *state = s.dispatch.state;
  return s.dispatch.state ? 0 : 4;
}
int ubIsSysCallBreakSet(int32_t* state) {
  if (!state) return dbgSetError(1046);
  *state = s.sysCall.state;
  return s.sysCall.state ? 0 : 4;
}
int ubHasDispatchBreak() { return s.dispatch.state != 0; }

// ---- Outside tool ---------------------------------------------------------------------------------------

uint32_t ubFindToolBreak(const TargetAddress* a) {
  // A null address ends the loop before its first step and gives 0, which is no valid break number
  // as numbering starts at 1. Shadowed breaks are not searched.
  for (const UbBreakEntry* e = s.head; a && e; e = e->next)
    if (e->kind == UB_CODE && e->record.address.offset == a->offset) return e->number;
  return 0;
}
uint32_t ubFindToolDataBreak(const TargetAddress* a) {
  for (const UbBreakEntry* e = s.head; a && e; e = e->next)
    if (e->kind == UB_DATA && e->record.address.offset == a->offset) return e->number;
  return 0;
}
int ubCheckToolBreakTarget() { return simulator() ? -1 : 0; }
void ubClearAddressBit0(TargetAddress* a) { a->offset &= ~1u; }

void ubFillBreakCallbacks(PqdiBreakCallbacks* t) {
  t->isBreakAt = ubIsBreakAt;
  // The callback passes an untyped pointer, which must refer to a UbBreakRecord. As ubSetBreak
  // writes back into it, the record has to be writable.
  t->setBreak = [](void* record) { return ubSetBreak(static_cast<UbBreakRecord*>(record)); };
  t->deleteBreakAt = ubDeleteBreakAt;
  t->setTempBreakKind = ubSetTempBreakKind;
}
