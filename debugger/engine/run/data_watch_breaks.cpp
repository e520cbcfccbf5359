// Data-watch breaks of the extended event unit: a code event and a data
// event in one of the four event slots, set, read back, cancelled,
// enabled and disabled as one break whose number is its slot.
#include <cstring>

#include "base/errors.h"
#include "run/breaks.h"
#include "run/events.h"

namespace {

constexpr uint32_t kSlots = 4;
constexpr uint32_t kKindEventBreak = 1;

struct Slot {
  uint32_t kind = 0;  // 0 free, 1 event break
  int32_t state = 0;  // 0 free, 1 enabled, -1 disabled
  uint32_t key = 0;   // the code event's address
  uint32_t code[kUtEventWords] = {};
  uint32_t data[kUtEventWords] = {};
};
Slot g_slots[kSlots + 1];

// The slot of the event break whose code address is the key; 0 when none.
uint32_t slotOf(uint32_t key) {
  for (uint32_t s = 1; s <= kSlots; ++s)
    if (g_slots[s].kind == kKindEventBreak && g_slots[s].key == key) return s;
  return 0;
}

// The extended event records of a data-watch record in slot s.
void buildRecords(const uint32_t* use, uint32_t s, uint32_t* code, uint32_t* data) {
  std::memset(code, 0, kUtEventWords * sizeof *code);
  std::memset(data, 0, kUtEventWords * sizeof *data);
  for (uint32_t* e : {code, data}) {
    e[UT_NUMBER] = s;
    e[UT_ENABLED] = 1;
    e[UT_HAS_ADDRESS] = 1;
    e[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
  }
  std::memcpy(code + UT_ADDRESS, use + UB_WATCH_CODE, 3 * sizeof *use);
  code[30] = 1;
  code[31] = s;
  std::memcpy(data + UT_ADDRESS, use + UB_WATCH_DATA, 3 * sizeof *use);
  if (use[UB_WATCH_MASK] != 0xFFFFFFFFu) {
    data[UT_HAS_MASK] = 1;
    data[UT_ADDRESS_MASK] = use[UB_WATCH_MASK];
  }
  data[20] = 1;
  data[UT_ACCESS] = use[UB_WATCH_ACCESS];
  data[UT_SIZE] = use[UB_WATCH_SIZE];
  if (use[UB_WATCH_COMPARE]) {
    data[UT_HAS_DATA] = data[UT_HAS_DATA_MASK] = 1;
    std::memcpy(data + UT_DATA, use + UB_WATCH_VALUE, 3 * sizeof *use);
    std::memcpy(data + UT_DATA_MASK, use + UB_WATCH_VALUE_MASK, 3 * sizeof *use);
    data[17] = 1;
    data[UT_NOT_EQUAL] = use[UB_WATCH_NOT_EQUAL];
  }
}

}  // namespace

int ubGetEventBreakCount() {
  int n = 0;
  for (uint32_t s = 1; s <= kSlots; ++s) n += g_slots[s].kind == kKindEventBreak;
  return n;
}

int utGetSlotCount() { return int(kSlots); }

int ubSetEventBreak(const uint32_t* use) {
  if (!use) return -1;
  // A new break at the same code address replaces the old one.
  if (slotOf(use[UB_WATCH_CODE])) {
    uint32_t old[kUbWatchWords] = {};
    old[UB_WATCH_CODE] = use[UB_WATCH_CODE];
    if (ubCancelEventBreak(old) != 0) return -1;
  }
  uint32_t s = 1;
  while (s <= kSlots && g_slots[s].kind != 0) ++s;
  if (s > kSlots) return dbgSetError(295);
  Slot slot;
  buildRecords(use, s, slot.code, slot.data);
  if (utSetExtCodeEvent(slot.code) != 0) return -1;
  if (utSetExtDataEvent(slot.data) != 0) {
    utCancelExtCodeEvents(1, &s);
    return -1;
  }
  slot.kind = kKindEventBreak;
  slot.state = 1;
  slot.key = use[UB_WATCH_CODE];
  g_slots[s] = slot;
  return 0;
}

int ubGetEventBreakAt(uint32_t s, uint32_t* use) {
  if (s < 1 || s > kSlots || g_slots[s].kind != kKindEventBreak || !use) return -1;
  const Slot& slot = g_slots[s];
  std::memset(use, 0, kUbWatchWords * sizeof *use);
  use[UB_WATCH_STATE] = uint32_t(slot.state);
  std::memcpy(use + UB_WATCH_CODE, slot.code + UT_ADDRESS, 3 * sizeof *use);
  std::memcpy(use + UB_WATCH_DATA, slot.data + UT_ADDRESS, 3 * sizeof *use);
  use[UB_WATCH_MASK] = slot.data[UT_HAS_MASK] ? slot.data[UT_ADDRESS_MASK] : 0xFFFFFFFFu;
  use[UB_WATCH_SIZE] = slot.data[UT_SIZE];
  use[UB_WATCH_ACCESS] = slot.data[20] ? slot.data[UT_ACCESS] : 3;
  use[UB_WATCH_COMPARE] = slot.data[17];
  use[UB_WATCH_NOT_EQUAL] = slot.data[UT_NOT_EQUAL];
  std::memcpy(use + UB_WATCH_VALUE, slot.data + UT_DATA, 3 * sizeof *use);
  std::memcpy(use + UB_WATCH_VALUE_MASK, slot.data + UT_DATA_MASK, 3 * sizeof *use);
  return 0;
}

int ubCancelEventBreak(const uint32_t* use) {
  const uint32_t s = use ? slotOf(use[UB_WATCH_CODE]) : 0;
  if (!s) return dbgSetError(296);
  const int r = utCancelExtCodeEvents(1, &s) | utCancelExtDataEvents(1, &s);
  g_slots[s] = Slot{};
  return r ? -1 : 0;
}

static int switchEventBreak(const uint32_t* use, bool on) {
  const uint32_t s = use ? slotOf(use[UB_WATCH_CODE]) : 0;
  if (!s) return dbgSetError(296);
  const int r = on ? (utEnableExtCodeEvents(1, &s) | utEnableExtDataEvents(1, &s))
                   : (utDisableExtCodeEvents(1, &s) | utDisableExtDataEvents(1, &s));
  if (r) return -1;
  g_slots[s].state = on ? 1 : -1;
  return 0;
}

int ubEnableEventBreak(const uint32_t* use) { return switchEventBreak(use, true); }
int ubDisableEventBreak(const uint32_t* use) { return switchEventBreak(use, false); }

void ubResetEventBreaks() {
  for (Slot& s : g_slots) s = Slot{};
}
