// ut (event slots): the four hardware event slots of the emulator's
// extended event unit (monitor 356 with the extra-event level). One slot
// serves one use at a time: an event break (a code and a data event), a
// sequence event (a level of the hardware sequencer) or a trace trigger;
// besides them up to four events are defined by number (EVENT SET). The
// module keeps the engine's image of the slots and the sequencer, builds
// the extended event records, keeps the trace settings sent again after a
// mode change, and resets every setting when a debug session starts.
#pragma once

#include <cstdint>

#include "pqdi.h"
#include "run/events.h"

inline constexpr uint32_t kUtSlots = 4;

enum UtSlotKind : uint32_t { UT_SLOT_FREE = 0, UT_SLOT_EVENT_BREAK = 1, UT_SLOT_SEQUENCE = 2, UT_SLOT_TRACE_TRIGGER = 3 };
// Event types of a slot.
enum : uint32_t { UT_TYPE_CODE = 1, UT_TYPE_DATA = 2 };

// Words of the extended event record beyond those of events.h.
enum UtExtWord : int {
  UT_SEQUENCER_LINK = 0, UT_ALWAYS_ONE = 3, UT_COMPARE = 17, UT_HAS_ACCESS = 20, UT_SEQUENCE_WORD = 25, UT_EVENT_LINK = 30,
  UT_LINKED_NUMBER = 31, UT_TRIGGER_WORD = 32, UT_STOP_TRACE = 33,
};

// The trace trigger record of the callers (18 words).
inline constexpr int kUtTriggerWords = 18;
enum UtTriggerWord : int {
  UT_TT_STATE = 0, UT_TT_TYPE = 1, UT_TT_WORD = 2, UT_TT_STOP = 3, UT_TT_ADDRESS = 4, UT_TT_MASK = 7, UT_TT_SIZE = 8,
  UT_TT_ACCESS = 9, UT_TT_COMPARE = 10, UT_TT_NOT_EQUAL = 11, UT_TT_VALUE = 12, UT_TT_VALUE_MASK = 15,
};
// The sequence event record (17 words).
inline constexpr int kUtSeqWords = 17;
enum UtSeqWord : int {
  UT_SQ_ENABLE = 0, UT_SQ_TYPE = 1, UT_SQ_WORD = 2, UT_SQ_ADDRESS = 3, UT_SQ_MASK = 6, UT_SQ_SIZE = 7, UT_SQ_ACCESS = 8,
  UT_SQ_COMPARE = 9, UT_SQ_NOT_EQUAL = 10, UT_SQ_VALUE = 11, UT_SQ_VALUE_MASK = 14,
};

// One slot: its use, state (0 free, 1 enabled, -1 disabled), event types,
// the key it is found by (the first word of its event address) and its
// extended code and data event records.
struct UtEventSlot {
  uint32_t kind = UT_SLOT_FREE;
  int32_t state = 0;
  uint32_t types = 0;
  uint32_t key = 0;
  uint32_t code[kUtEventWords] = {};
  uint32_t data[kUtEventWords] = {};
};

// The tables exist on the emulator with monitor 356 and the extra-event
// level; without them slot operations answer -1 (counts 0).
int utHasEventSlots();
int utGetEventSlotCount();
// The slot of the use table (1-4), null beyond them or without the tables.
const UtEventSlot* utGetEventSlot(uint32_t slot);
int utGetFreeEventSlots();
int ubGetFreeEventBreakSlots();  // the same count
int utGetTraceTriggerCount();
int utGetSeqEventCount();
// The slot of a use of the kind with the key; 0 when none.
uint32_t utFindSlot(uint32_t key, uint32_t kind);
// Frees the tables and the sequencer; with a nonzero flag they start empty
// and every extended event of the target is cancelled.
int utInitEventSlots(int flag);

// A use of a slot: an existing one of the kind with the same key is
// cancelled first; the first free slot takes it (295 when none). code or
// data may be null (an event break gives both). The records get the slot
// number, word 3 = 1 and go to the target; a refusal leaves the slot free.
// The slot number, or -1.
int utSetSlotUse(uint32_t kind, uint32_t key, const uint32_t* code, const uint32_t* data, int enabled);
// Release, enable, disable by key (word 5 of the given records); 296 when
// no slot of the kind has the key.
int utReleaseSlot(uint32_t kind, const uint32_t* code, const uint32_t* data);
int utEnableSlot(uint32_t kind, const uint32_t* code, const uint32_t* data);
int utDisableSlot(uint32_t kind, const uint32_t* code, const uint32_t* data);
// The same by slot number (the kind must match: 296).
int utReleaseSlotAt(uint32_t kind, uint32_t slot);
int utSwitchSlotAt(uint32_t kind, uint32_t slot, int on);

// Trace triggers (kind 3).
int utSetTraceTrigger(const uint32_t* trigger);
int utGetTraceTriggers(uint32_t n, uint32_t* triggers);  // n records; -1 when none copied
int utGetTraceTriggerAt(uint32_t slot, uint32_t* trigger);
int utCancelTraceTrigger(const uint32_t* trigger);
int utEnableTraceTrigger(const uint32_t* trigger);
int utDisableTraceTrigger(const uint32_t* trigger);

// Sequence events (kind 2) and the sequencer (levels 1-3, reset event).
int utSetSeqEvent(const uint32_t* event);
int utGetSeqEventAt(uint32_t slot, uint32_t* event);
// n records (kUtSeqWords each) of the sequence events in slot order; -1
// when none was copied.
int utGetSeqEvents(uint32_t n, uint32_t* events);
// The key (first word of the event address) and event type of a slot's
// sequence event; -1 when the slot holds none.
int utGetSeqSlotInfo(uint32_t slot, uint32_t* key, uint32_t* type);
int utCancelSeqEvent(const uint32_t* event);
// n slot numbers; n = 0 cancels every sequence event.
int utCancelSeqEvents(uint32_t n, const uint32_t* slots);
int utGetFreeSeqSlots();
int utSetSequence(uint32_t levels, const uint32_t* const* levelEvents, const uint32_t* reset);
// The slots of the sequence: every one must hold a sequence event (296).
// Enabling sends each level (and the reset event as level 0) to the
// sequencer; disabling clears the four levels.
int utApplySequence(uint32_t levels, const uint32_t* slots, uint32_t resetSlot, int enable);
int utEnableSequence(int on);
int utClearSequence();
// The slot of level 1-3 (0 the reset event); 0 when not set. The
// sequencer's state (1 enabled) in *enabled.
uint32_t utGetSeqLevelSlot(uint32_t level, int* enabled);
// The sequence event of level 1-3 (0 the reset event) with the
// sequencer's state; -1 when the level is not set.
int utGetSeqLevel(uint32_t level, uint32_t* event, int* state);
int utGetSeqLevelEvent(uint32_t level, uint32_t* slot, int* state);
uint32_t utGetSeqLevelCount();

// Defined events (EVENT SET): the event number is word 1 of the record.
int utDefineEvent(const uint32_t* code, const uint32_t* data);
// 0; 3 when the number is outside 1-4 or holds no event.
int utGetEvent(uint32_t number, uint32_t* code, uint32_t* data, uint32_t* type);
int utReleaseEvent(const uint32_t* code, const uint32_t* data);
int utEnableEvent(const uint32_t* code, const uint32_t* data);
int utDisableEvent(const uint32_t* code, const uint32_t* data);
// n numbers; n = 0 all four; a number outside 1-4 gives 296.
int utCancelEvents(uint32_t n, const uint32_t* numbers);
int utEnableEvents(uint32_t n, const uint32_t* numbers);
int utDisableEvents(uint32_t n, const uint32_t* numbers);
// Send every defined event, every slot in use again (disabled ones are
// sent and then disabled).
int utRestoreEvents();
int utRestoreEventUses();

// Trace settings kept for a mode change.
int utRestoreTraceSettings();
int utResetTraceSettings();
int utSetDataTraceArea(const TargetAddress* start, uint32_t size, uint32_t access);
int utClearDataTraceArea();
int utGetDataTraceArea(TargetAddress* start, uint32_t* size, uint32_t* access);

// Environment modes: alignment 0-3 from the two flags, external trigger.
int ueReadAlignMode(uint32_t* mode);
int ueSetAlignMode(uint32_t mode);
int ueReadTrigMode(uint32_t* mode);
int ueSetTrigMode(uint32_t mode);

// Session start and end.
int ueResetAll();
int ueResetAfterSession();
int ueResetStub();
