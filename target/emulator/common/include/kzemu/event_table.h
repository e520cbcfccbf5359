// The emulator back-ends' copies of the events the debugger sets, one table
// per event family: set, read back, and the list operations (cancel, enable,
// disable) with their results (3 no such event, 4 no event held), over each
// back-end's own set and cancel requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pqdi.h"

namespace kzemu {

inline constexpr int kNoSuchEvent = 3, kNoEvents = 4;
enum EventOperation { kCancelEvents, kEnableEvents, kDisableEvents };

struct StoredEvent {
  uint32_t w[PQDI_EVENT_WORDS] = {};
  std::string name;
  bool named = false;
};

class EventFamilyTable {
 public:
  explicit EventFamilyTable(uint32_t max) : max_(max) {}
  uint32_t Max() const { return max_; }
  uint32_t Count() const { return count_; }
  // The copy of event n (1 to the maximum), or null.
  StoredEvent* Held(uint32_t n) const;
  // Keeps a copy of the record (its name text too); 0, or 264 pushed.
  int Store(const uint32_t* record);
  int Read(uint32_t n, void* record) const;
  // The events of the list (count 0 or 0xFFFFFFFF, or no list: all held
  // ones): an enable sends a disabled one from an enabled copy, a cancel or
  // disable cancels an enabled one; each copy changes after its request.
  // 3 when the list names an event not held (the others are done), 4 with
  // none held, -1 after a failed request (which ends the list: the events
  // before it changed, it and the later ones kept as they were).
  using SetRequest = std::function<int(uint32_t* record)>;
  using CancelRequest = std::function<int(const uint32_t* record)>;
  int List(EventOperation op, uint32_t count, const uint32_t* numbers, const SetRequest& set, const CancelRequest& cancel);

 private:
  uint32_t max_;
  std::unique_ptr<StoredEvent> event_[4];
  uint32_t count_ = 0;
};

}  // namespace kzemu
