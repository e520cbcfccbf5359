// Data-watch breaks of the extended event unit: a code event and a data
// event in one event slot (kind 1), set, read back, cancelled, enabled and
// disabled as one break whose number is its slot.
#include <cstring>
#include <initializer_list>

#include "base/errors.h"
#include "run/breaks.h"
#include "run/event_slots.h"

namespace {

// The extended event records of a data-watch record.
void buildRecords(const uint32_t* use, uint32_t* code, uint32_t* data) {
  std::memset(code, 0, kUtEventWords * sizeof *code);
  std::memset(data, 0, kUtEventWords * sizeof *data);
  for (uint32_t* e : {code, data}) {
    e[UT_ENABLED] = 1;
    e[UT_HAS_ADDRESS] = 1;
    e[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
  }
  std::memcpy(code + UT_ADDRESS, use + UB_WATCH_CODE, 3 * sizeof *use);
  // The code event is linked to the data event of its slot (set when the
  // slot is known).
  code[UT_EVENT_LINK] = 1;
  std::memcpy(data + UT_ADDRESS, use + UB_WATCH_DATA, 3 * sizeof *use);
  if (use[UB_WATCH_MASK] != 0xFFFFFFFFu) {
    data[UT_HAS_MASK] = 1;
    data[UT_ADDRESS_MASK] = use[UB_WATCH_MASK];
  }
  data[UT_HAS_ACCESS] = 1;
  data[UT_ACCESS] = use[UB_WATCH_ACCESS];
  data[UT_SIZE] = use[UB_WATCH_SIZE];
  if (use[UB_WATCH_COMPARE]) {
    data[UT_HAS_DATA] = data[UT_HAS_DATA_MASK] = 1;
    std::memcpy(data + UT_DATA, use + UB_WATCH_VALUE, 3 * sizeof *use);
    std::memcpy(data + UT_DATA_MASK, use + UB_WATCH_VALUE_MASK, 3 * sizeof *use);
    data[UT_COMPARE] = 1;
    data[UT_NOT_EQUAL] = use[UB_WATCH_NOT_EQUAL];
  }
}

uint32_t slotOf(const uint32_t* use) { return use ? utFindSlot(use[UB_WATCH_CODE], UT_SLOT_EVENT_BREAK) : 0; }

}  // namespace

int ubGetEventBreakCount() {
  int n = 0;
  for (uint32_t s = 1; s <= kUtSlots; ++s)
    if (const UtEventSlot* slot = utGetEventSlot(s)) n += slot->kind == UT_SLOT_EVENT_BREAK && slot->state != 0;
  return n;
}

int utGetSlotCount() { return utGetEventSlotCount(); }

int ubSetEventBreak(const uint32_t* use) {
  if (!use) return -1;
  uint32_t code[kUtEventWords], data[kUtEventWords];
  buildRecords(use, code, data);
  // The slot the break will take (an old break at the same code address
  // gives its slot up first).
  if (const uint32_t old = slotOf(use)) {
    if (utReleaseSlotAt(UT_SLOT_EVENT_BREAK, old) != 0) return -1;
  }
  uint32_t next = 1;
  while (next <= kUtSlots && utGetEventSlot(next) && utGetEventSlot(next)->state != 0) ++next;
  code[UT_LINKED_NUMBER] = next;
  const int s = utSetSlotUse(UT_SLOT_EVENT_BREAK, use[UB_WATCH_CODE], code, data, 1);
  return s > 0 ? 0 : -1;
}

int ubGetEventBreakAt(uint32_t s, uint32_t* use) {
  const UtEventSlot* slot = utGetEventSlot(s);
  if (!slot || slot->kind != UT_SLOT_EVENT_BREAK || slot->state == 0 || !use) return -1;
  std::memset(use, 0, kUbWatchWords * sizeof *use);
  use[UB_WATCH_STATE] = uint32_t(slot->state);
  std::memcpy(use + UB_WATCH_CODE, slot->code + UT_ADDRESS, 3 * sizeof *use);
  std::memcpy(use + UB_WATCH_DATA, slot->data + UT_ADDRESS, 3 * sizeof *use);
  use[UB_WATCH_MASK] = slot->data[UT_HAS_MASK] ? slot->data[UT_ADDRESS_MASK] : 0xFFFFFFFFu;
  use[UB_WATCH_SIZE] = slot->data[UT_SIZE];
  use[UB_WATCH_ACCESS] = slot->data[UT_HAS_ACCESS] ? slot->data[UT_ACCESS] : 3;
  use[UB_WATCH_COMPARE] = slot->data[UT_COMPARE];
  use[UB_WATCH_NOT_EQUAL] = slot->data[UT_NOT_EQUAL];
  std::memcpy(use + UB_WATCH_VALUE, slot->data + UT_DATA, 3 * sizeof *use);
  std::memcpy(use + UB_WATCH_VALUE_MASK, slot->data + UT_DATA_MASK, 3 * sizeof *use);
  return 0;
}

int ubCancelEventBreak(const uint32_t* use) {
  const uint32_t s = slotOf(use);
  return s ? utReleaseSlotAt(UT_SLOT_EVENT_BREAK, s) : dbgSetError(296);
}

int ubEnableEventBreak(const uint32_t* use) {
  const uint32_t s = slotOf(use);
  return s ? utSwitchSlotAt(UT_SLOT_EVENT_BREAK, s, 1) : dbgSetError(296);
}
int ubDisableEventBreak(const uint32_t* use) {
  const uint32_t s = slotOf(use);
  return s ? utSwitchSlotAt(UT_SLOT_EVENT_BREAK, s, 0) : dbgSetError(296);
}

void ubResetEventBreaks() {
  for (uint32_t s = 1; s <= kUtSlots; ++s)
    if (const UtEventSlot* slot = utGetEventSlot(s); slot && slot->kind == UT_SLOT_EVENT_BREAK)
      utReleaseSlotAt(UT_SLOT_EVENT_BREAK, s);
  dbgClearErrors();
}
