// The event copies and their list operations.
#include "kzemu/event_table.h"

#include <cstring>
#include <new>

#include "pqdi_frame.h"

namespace kzemu {

StoredEvent* EventFamilyTable::Held(uint32_t n) const {
  return n >= 1 && n <= max_ ? event_[n - 1].get() : nullptr;
}

int EventFamilyTable::Store(const uint32_t* w) {
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (n < 1 || n > max_) return 0;
  std::unique_ptr<StoredEvent>& slot = event_[n - 1];
  if (!slot) {
    slot.reset(new (std::nothrow) StoredEvent);
    if (!slot) return kzframe::HostSetError(264);
    ++count_;
  }
  std::memcpy(slot->w, w, sizeof slot->w);
  const char* name = nullptr;
  std::memcpy(&name, &w[PQDI_EVENT_NAME], sizeof name);
  slot->named = name != nullptr;
  slot->name = name ? name : "";
  return 0;
}

int EventFamilyTable::Read(uint32_t n, void* record) const {
  if (n < 1 || n > max_) return kNoSuchEvent;
  if (count_ == 0) return kNoEvents;
  const StoredEvent* s = event_[n - 1].get();
  if (!s) return kNoSuchEvent;
  uint32_t* w = static_cast<uint32_t*>(record);
  std::memcpy(w, s->w, sizeof s->w);
  const char* name = s->named ? s->name.c_str() : nullptr;
  std::memcpy(&w[PQDI_EVENT_NAME], &name, sizeof name);
  return 0;
}

int EventFamilyTable::List(EventOperation op, uint32_t count, const uint32_t* numbers, const SetRequest& set,
                           const CancelRequest& cancel) {
  if (count_ == 0) return kNoEvents;
  uint32_t chosen[4] = {};
  uint32_t n = 0;
  int result = 0;
  // 0 and 0xFFFFFFFF (every event; the list is not read) name the family.
  if (count == 0 || count == 0xFFFFFFFFu || !numbers) {
    for (uint32_t i = 1; i <= max_; ++i)
      if (event_[i - 1]) chosen[n++] = i;
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t k = numbers[i];
      if (!Held(k)) {
        result = kNoSuchEvent;
        continue;
      }
      bool seen = false;
      for (uint32_t j = 0; j < n; ++j) seen = seen || chosen[j] == k;
      if (!seen && n < 4) chosen[n++] = k;
    }
  }
  // Each event's copy changes once the emulator took its request (or it
  // needed none), so that after a refused one the table holds what the
  // emulator holds: the events before it changed, it and those after it
  // as they were.
  for (uint32_t i = 0; i < n; ++i) {
    std::unique_ptr<StoredEvent>& s = event_[chosen[i] - 1];
    const bool enabled = s->w[PQDI_EVENT_ENABLED] == 1;
    if (op == kEnableEvents && !enabled) {
      uint32_t copy[PQDI_EVENT_WORDS];
      std::memcpy(copy, s->w, sizeof copy);
      copy[PQDI_EVENT_ENABLED] = 1;
      if (set(copy) != 0) return -1;
    } else if (op != kEnableEvents && enabled) {
      if (cancel(s->w) != 0) return -1;
    }
    if (op == kCancelEvents) {
      s.reset();
      --count_;
    } else {
      s->w[PQDI_EVENT_ENABLED] = op == kEnableEvents ? 1 : 0;
    }
  }
  return result;
}

}  // namespace kzemu
