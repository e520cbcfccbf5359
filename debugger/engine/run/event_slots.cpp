// ut (event slots): the use and defined-event tables, the sequencer, the
// kept trace settings, the environment modes and the session resets.
#include "run/event_slots.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/coverage.h"
#include "run/ram_checker.h"
#include "run/trace.h"
#include "run/vectors.h"

namespace {

// The sequencer as last given. reset holds the slot of the reset event, which goes out as level 0,
// and level[k] the slot of level k + 1. Slot 0 marks an empty entry. levels stays at 3 or below
// because utApplySequence refuses more, and the loops over level[] rely on that.
struct Sequencer {
  uint32_t enabled = 0, levels = 0, reset = 0;
  uint32_t level[3] = {};
};

// present is set by ueResetAll for the emulator and dropped by ueResetAfterSession. Until it is
// set, reading the area back and restoring the trace settings both give -1.
struct TraceSettings {
  bool present = false;
  TargetAddress start{};
  uint32_t size = 0, access = 0;
};

// Index 0 of both arrays stays empty, so a slot number indexes directly and 0 can mean "no slot".
// An entry's state is 0 when free, 1 when enabled and -1 when disabled. Both arrays send their
// records under the same numbers to the same target calls, but the search for a free slot looks at
// uses alone.
struct SlotTables {
  UtEventSlot uses[kUtSlots + 1];
  UtEventSlot defined[kUtSlots + 1];
  Sequencer sequencer;
  TraceSettings trace;
};
SlotTables g_slots;

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

bool onEmulator() { return engServices().getDebugType() == 0; }
// Asked again at each call rather than kept, so the lookups below answer null, 0 or -1 as soon as
// the target has no event slots, whatever g_slots still holds.
bool tables() { return utHasEventSlots() != 0; }
bool validSlot(uint32_t s) { return s >= 1 && s <= kUtSlots; }
// No slot of the kind has the key: 296 (without the tables only -1).
int notFound() { return tables() ? dbgSetError(296) : -1; }

// ---- Extended event records

struct EventFields {
  // The pointers refer into the caller's record, which must outlive this struct. value and
  // valueMask stay null for a code event; buildRecord follows them only for a data event with
  // compare set.
  const uint32_t* address = nullptr;  // 3 words
  uint32_t mask = kAllOnes;
  uint32_t size = 3, access = 3;
  uint32_t compare = 0, notEqual = 0;
  const uint32_t* value = nullptr;      // 3 words
  const uint32_t* valueMask = nullptr;  // 3 words
};

// A zeroed record with the slot number, enable flag, word 3 = 1 and the
// fields; a data event also its access condition and value.
void buildRecord(uint32_t* e, uint32_t slot, uint32_t enabled, bool data, const EventFields& f) {
  std::memset(e, 0, kUtEventWords * sizeof *e);
  e[UT_NUMBER] = slot;
  e[UT_ENABLED] = enabled;
  e[UT_ALWAYS_ONE] = 1;
  std::memcpy(e + UT_ADDRESS, f.address, 3 * sizeof *e);
  e[UT_ADDRESS_MASK] = kAllOnes;
  // Without a comparison the first mask word stays 0 and the other two are all ones. With one, the
  // copy further down overwrites all three words.
  e[UT_DATA_MASK + 1] = e[UT_DATA_MASK + 2] = kAllOnes;
  if (!data) return;
  // A mask of all ones counts as no mask: the flag stays 0 although the mask word itself is still
  // written. readDataFields turns the cleared flag back into all ones.
  e[UT_HAS_MASK] = f.mask != kAllOnes;
  e[UT_ADDRESS_MASK] = f.mask;
  e[UT_HAS_ACCESS] = 1;
  e[UT_ACCESS] = f.access;
  e[UT_SIZE] = f.size;
  if (f.compare) {
    e[UT_HAS_DATA] = e[UT_HAS_DATA_MASK] = 1;
    std::memcpy(e + UT_DATA, f.value, 3 * sizeof *e);
    std::memcpy(e + UT_DATA_MASK, f.valueMask, 3 * sizeof *e);
    e[UT_COMPARE] = 1;
    e[UT_NOT_EQUAL] = f.notEqual;
  }
}

// The data fields of a record read back (absent parts as the callers
// expect them: mask all ones, access 3, size 0).
void readDataFields(const uint32_t* e, uint32_t* mask, uint32_t* size, uint32_t* access, uint32_t* compare,
                    uint32_t* notEqual, uint32_t* value, uint32_t* valueMask) {
  *mask = e[UT_HAS_MASK] ? e[UT_ADDRESS_MASK] : kAllOnes;
  *size = e[UT_HAS_ACCESS] ? e[UT_SIZE] : 0;
  *access = e[UT_HAS_ACCESS] ? e[UT_ACCESS] : 3;
  *compare = e[UT_COMPARE];
  *notEqual = e[UT_NOT_EQUAL];
  // Value and value mask are copied whether or not a comparison is set, so a caller must look at
  // the compare word before using them. For a record built without one the mask reads 0, all ones,
  // all ones.
  std::memcpy(value, e + UT_DATA, 3 * sizeof *e);
  std::memcpy(valueMask, e + UT_DATA_MASK, 3 * sizeof *e);
}

int sendRecord(const uint32_t* e, bool data) { return data ? utSetExtDataEvent(e) : utSetExtCodeEvent(e); }
int cancelRecord(uint32_t number, bool data) {
  return data ? utCancelExtDataEvents(1, &number) : utCancelExtCodeEvents(1, &number);
}
int switchRecord(uint32_t number, bool data, bool on) {
  if (data) return on ? utEnableExtDataEvents(1, &number) : utDisableExtDataEvents(1, &number);
  return on ? utEnableExtCodeEvents(1, &number) : utDisableExtCodeEvents(1, &number);
}

// Sends a slot's records again (a disabled one is sent, then disabled).
int resendSlot(const UtEventSlot& s, uint32_t number) {
  // The codes of the single calls are ORed together, here and in most functions below. The result
  // therefore tells only that something failed, not what: codes 1 and 2 would come out as 3.
  int r = 0;
  // The code record goes out before the data record, the same order as in utSetSlotUse.
  for (bool data : {false, true}) {
    if (!(s.types & (data ? UT_TYPE_DATA : UT_TYPE_CODE))) continue;
    r |= sendRecord(data ? s.data : s.code, data);
    // Disabling is a separate call after sending, so a slot with state -1 ends up held by the
    // target but switched off.
    if (s.state == -1) r |= switchRecord(number, data, false);
  }
  return r;
}

// The code record wins when both are given. Just the first of the three address words is the key,
// so two addresses that differ in the other words count as the same.
uint32_t keyOf(const uint32_t* code, const uint32_t* data) {
  const uint32_t* e = code ? code : data;
  return e ? e[UT_ADDRESS] : 0;
}

// Gives 0 without the tables, where utGetFreeEventSlots gives -1.
uint32_t countKind(uint32_t kind) {
  uint32_t n = 0;
  if (tables())
    for (uint32_t s = 1; s <= kUtSlots; ++s) n += g_slots.uses[s].kind == kind && g_slots.uses[s].state != 0;
  return n;
}

// ---- Sequencer

bool sequencerUses(uint32_t slot) {
  const Sequencer& q = g_slots.sequencer;
  // Empty entries of the sequencer hold 0, so without this test slot 0 would seem to be in use.
  if (slot == 0) return false;
  if (q.reset == slot) return true;
  for (uint32_t k = 0; k < q.levels; ++k)
    if (q.level[k] == slot) return true;
  return false;
}

// A cancelled sequence event leaves the sequencer: its entry cleared, the
// sequencer disabled.
void dropFromSequencer(uint32_t slot) {
  // The entry is cleared before disabling, so the switching-off in utApplySequence passes over the
  // slot being cancelled and touches the remaining events only. levels keeps its value: cancelling
  // slot 6 out of {5, 6, 7} leaves {5, 0, 7}, and enabling that list gives 296 until a complete
  // one is applied.
  if (!sequencerUses(slot)) return;
  Sequencer& q = g_slots.sequencer;
  if (q.reset == slot) q.reset = 0;
  for (uint32_t k = 0; k < q.levels; ++k)
    if (q.level[k] == slot) q.level[k] = 0;
  utEnableSequence(0);
}

// A sequencer level's record: slot, sequence word, last-level and reset
// flags.
constexpr size_t kSequenceRecordWords = PQDI_SEQ_LEVEL_WORDS;

// slot must be one that utApplySequence has checked, since its entry is read without a test. If a
// slot has both records, the code record supplies the sequence word and the event type passed to
// the target.
int sendLevel(uint32_t level, uint32_t slot, bool last, bool reset) {
  const UtEventSlot& s = g_slots.uses[slot];
  const bool code = s.types & UT_TYPE_CODE;
  const uint32_t* e = code ? s.code : s.data;
  uint32_t record[kSequenceRecordWords] = {};
  record[PQDI_SEQ_LEVEL_EVENT] = slot;
  record[PQDI_SEQ_LEVEL_WORD] = e[UT_SEQUENCE_WORD];
  record[PQDI_SEQ_LEVEL_LAST] = last ? 1 : 0;
  record[PQDI_SEQ_LEVEL_RESET] = reset ? 1 : 0;
  return PQ(PqdiKZSeqSetSequential)(code ? 1 : 0, level, record);
}

// ---- Defined events

UtEventSlot* definedOf(uint32_t number) { return validSlot(number) && tables() ? &g_slots.defined[number] : nullptr; }

// n = 0 stands for all slots, and numbers is then not read. A number out of range ends the run
// with 296, but those before it have already been handled: {2, 0} acts on 2 and then fails.
int eachNumber(uint32_t n, const uint32_t* numbers, int (*fn)(uint32_t)) {
  std::vector<uint32_t> list;
  if (n == 0)
    for (uint32_t s = 1; s <= kUtSlots; ++s) list.push_back(s);
  else
    list.assign(numbers, numbers + n);
  int r = 0;
  for (uint32_t number : list) {
    if (!validSlot(number)) return dbgSetError(296);
    r |= fn(number);
  }
  return r ? -1 : 0;
}

// An unused number counts as success, so cancelling all slots does not fail on the free ones. The
// entry is emptied even if the target reports an error; the error is still returned.
int cancelDefined(uint32_t number) {
  UtEventSlot* s = definedOf(number);
  if (!s || s->state == 0) return 0;
  int r = 0;
  if (s->types & UT_TYPE_CODE) r |= cancelRecord(number, false);
  if (s->types & UT_TYPE_DATA) r |= cancelRecord(number, true);
  *s = UtEventSlot{};
  return r;
}

// To be called for entries in use, as utEnableEvents and utDisableEvents ensure. It writes state
// as 1 or -1 without looking at the old value, so a free entry would turn into an occupied one
// with no records.
int switchDefined(uint32_t number, bool on) {
  UtEventSlot* s = definedOf(number);
  if (!s) return -1;
  s->code[UT_ENABLED] = s->data[UT_ENABLED] = on ? 1 : 0;
  int r = 0;
  if (s->state != 0) {
    if (s->types & UT_TYPE_CODE) r |= switchRecord(number, false, on);
    if (s->types & UT_TYPE_DATA) r |= switchRecord(number, true, on);
  }
  s->state = on ? 1 : -1;
  return r;
}

// ---- Trace triggers and sequence events as records of the callers

// The fields of a caller's record: the address at the given word; for a
// data event the mask, size, access, compare switch, compare sense, value
// (3 words) and value mask (3 words) follow each other from dataWord.
static_assert(UT_TT_SIZE == UT_TT_MASK + 1 && UT_TT_VALUE == UT_TT_MASK + 5 && UT_TT_VALUE_MASK == UT_TT_MASK + 8);
// fieldsOf reads the words after the mask by fixed offsets: size 1, access 2, compare 3, sense 4,
// value 5 to 7, value mask 8 to 10. These checks stop the build if size, value or value mask moves
// in either caller layout.
static_assert(UT_SQ_SIZE == UT_SQ_MASK + 1 && UT_SQ_VALUE == UT_SQ_MASK + 5 && UT_SQ_VALUE_MASK == UT_SQ_MASK + 8);
// For a code event only the address is taken, and the defaults of EventFields stand: mask all
// ones, size and access 3, no comparison.
void fieldsOf(const uint32_t* r, int typeWord, int addressWord, int dataWord, EventFields* f) {
  f->address = r + addressWord;
  if (r[typeWord] != UT_TYPE_DATA) return;
  const uint32_t* d = r + dataWord;
  f->mask = d[0];
  f->size = d[1];
  f->access = d[2];
  f->compare = d[3];
  f->notEqual = d[4];
  f->value = d + 5;
  f->valueMask = d + 8;
}
void fieldsOfTrigger(const uint32_t* t, EventFields* f) { fieldsOf(t, UT_TT_TYPE, UT_TT_ADDRESS, UT_TT_MASK, f); }
void fieldsOfSeq(const uint32_t* q, EventFields* f) { fieldsOf(q, UT_SQ_TYPE, UT_SQ_ADDRESS, UT_SQ_MASK, f); }

// A key-only record of a caller's use: word 5 holds the key.
void keyRecord(uint32_t* e, uint32_t key) {
  std::memset(e, 0, kUtEventWords * sizeof *e);
  e[UT_ADDRESS] = key;
}

// Acts on the slot of the kind whose key the caller's record names.
int byKey(uint32_t kind, uint32_t key, bool data, int (*fn)(uint32_t, const uint32_t*, const uint32_t*)) {
  // The type decides merely which of the two arguments carries the key. The slot is searched by
  // kind and key, so a data trigger is also found through a record that names the same address as
  // a code event.
  uint32_t e[kUtEventWords];
  keyRecord(e, key);
  return data ? fn(kind, nullptr, e) : fn(kind, e, nullptr);
}

}  // namespace

// ---- Tables

int utHasEventSlots() { return onEmulator() && ueMonitorId() == 356 && ueGetExtraEventLevel() != 0 ? 1 : 0; }
int utGetEventSlotCount() { return int(kUtSlots); }

// The pointer leads into the live table and shows later changes. Free slots are returned too, so
// callers test kind and state themselves.
const UtEventSlot* utGetEventSlot(uint32_t slot) {
  return validSlot(slot) && tables() ? &g_slots.uses[slot] : nullptr;
}

// Defined events do not reduce this number; only the uses table is counted.
int utGetFreeEventSlots() {
  if (!tables()) return -1;
  int n = 0;
  for (uint32_t s = 1; s <= kUtSlots; ++s) n += g_slots.uses[s].state == 0;
  return n;
}
int ubGetFreeEventBreakSlots() { return utGetFreeEventSlots(); }
int utGetTraceTriggerCount() { return int(countKind(UT_SLOT_TRACE_TRIGGER)); }
int utGetSeqEventCount() { return int(countKind(UT_SLOT_SEQUENCE)); }

// The kind is part of the search, so a trace trigger and a sequence event may sit at the same
// address in different slots. 0 means not found.
uint32_t utFindSlot(uint32_t key, uint32_t kind) {
  if (!tables()) return 0;
  for (uint32_t s = 1; s <= kUtSlots; ++s)
    if (g_slots.uses[s].kind == kind && g_slots.uses[s].state != 0 && g_slots.uses[s].key == key) return s;
  return 0;
}

// With flag 0 only the tables are emptied and the target is left alone, as after a session.
// Otherwise all slot numbers are cancelled in the target as well, including those the tables knew
// nothing of.
int utInitEventSlots(int flag) {
  for (uint32_t s = 0; s <= kUtSlots; ++s) g_slots.uses[s] = g_slots.defined[s] = UtEventSlot{};
  g_slots.sequencer = Sequencer{};
  if (!flag) return 0;
  uint32_t all[kUtSlots];
  for (uint32_t s = 0; s < kUtSlots; ++s) all[s] = s + 1;
  // 3 (a number not held) and 4 (none held) leave nothing to cancel.
  auto cancelled = [](int r) { return r == 3 || r == 4 ? 0 : r; };
  // The bitwise | makes both calls run; with || a failure of the first would leave the data events
  // in place.
  return cancelled(utCancelExtCodeEvents(kUtSlots, all)) | cancelled(utCancelExtDataEvents(kUtSlots, all));
}

// Returns the slot number, which is above 0, on success, so callers test for > 0 rather than for
// 0. The target is asked first and the table written last, so a refused event leaves no entry
// behind.
int utSetSlotUse(uint32_t kind, uint32_t key, const uint32_t* code, const uint32_t* data, int enabled) {
  if (!tables() || (!code && !data)) return -1;
  // A new use at the same key replaces the old one.
  if (const uint32_t old = utFindSlot(key, kind)) {
    // The old use goes before the new one is sent. If the new one is then refused, the key has no
    // slot at all.
    if (utReleaseSlotAt(kind, old) != 0) return -1;
  }
  const bool sequence = kind == UT_SLOT_SEQUENCE;
  // At least one free slot is certain after this test, which is what keeps the search below inside
  // the table.
  if ((sequence ? utGetFreeSeqSlots() : utGetFreeEventSlots()) < 1) return dbgSetError(295);
  // The lowest free slot is taken. ubSetEventBreak searches in the same way beforehand to put the
  // number into UT_LINKED_NUMBER, so the two searches must agree: with slots 1 and 2 taken and 3
  // free, both arrive at 3.
  uint32_t s = 1;
  while (s <= kUtSlots && g_slots.uses[s].state != 0) ++s;
  UtEventSlot slot;
  if (code) std::memcpy(slot.code, code, sizeof slot.code);
  if (data) std::memcpy(slot.data, data, sizeof slot.data);
  for (uint32_t* e : {slot.code, slot.data}) {
    // The callers cannot know the number when they build their records, so it is written here into
    // the copies, not into the caller's data.
    e[UT_NUMBER] = s;
    e[UT_ALWAYS_ONE] = 1;
  }
  if (code && utSetExtCodeEvent(slot.code) != 0) return -1;
  if (data && utSetExtDataEvent(slot.data) != 0) {
    // The code event is already in the target under this number. It is taken back, as no table
    // entry will exist through which it could be cancelled later.
    if (code) cancelRecord(s, false);
    return -1;
  }
  slot.kind = kind;
  slot.types = (code ? uint32_t(UT_TYPE_CODE) : 0u) | (data ? uint32_t(UT_TYPE_DATA) : 0u);
  // The argument sets the table's state only; the target goes by UT_ENABLED in the record. The two
  // must agree, and callers pass the same value in both.
  slot.state = enabled ? 1 : -1;
  slot.key = key;
  g_slots.uses[s] = slot;
  return int(s);
}

// The slot is freed even if the target fails to cancel a record; the failure shows only in the
// result of -1.
int utReleaseSlotAt(uint32_t kind, uint32_t s) {
  const UtEventSlot* slot = utGetEventSlot(s);
  if (!slot || slot->kind != kind || slot->state == 0) return dbgSetError(296);
  int r = 0;
  if (slot->types & UT_TYPE_CODE) r |= cancelRecord(s, false);
  if (slot->types & UT_TYPE_DATA) r |= cancelRecord(s, true);
  // A sequence event must leave the sequencer along with its slot. Otherwise the sequencer would
  // keep the number, and the next event to take that slot would silently become one of its levels.
  if (kind == UT_SLOT_SEQUENCE) dropFromSequencer(s);
  g_slots.uses[s] = UtEventSlot{};
  return r ? -1 : 0;
}

// If any switch fails, the table keeps its old state.
int utSwitchSlotAt(uint32_t kind, uint32_t s, int on) {
  const UtEventSlot* slot = utGetEventSlot(s);
  if (!slot || slot->kind != kind || slot->state == 0) return dbgSetError(296);
  int r = 0;
  if (slot->types & UT_TYPE_CODE) r |= switchRecord(s, false, on != 0);
  if (slot->types & UT_TYPE_DATA) r |= switchRecord(s, true, on != 0);
  if (r) return -1;
  g_slots.uses[s].state = on ? 1 : -1;
  // The stored records carry the enable flag too. resendSlot sends them as they are, so flag and
  // state have to change together.
  g_slots.uses[s].code[UT_ENABLED] = g_slots.uses[s].data[UT_ENABLED] = on ? 1 : 0;
  return 0;
}

// This and the two functions after it need just the address word of one record; the slot comes
// from the table.
int utReleaseSlot(uint32_t kind, const uint32_t* code, const uint32_t* data) {
  const uint32_t s = utFindSlot(keyOf(code, data), kind);
  return s ? utReleaseSlotAt(kind, s) : notFound();
}
int utEnableSlot(uint32_t kind, const uint32_t* code, const uint32_t* data) {
  const uint32_t s = utFindSlot(keyOf(code, data), kind);
  return s ? utSwitchSlotAt(kind, s, 1) : notFound();
}
int utDisableSlot(uint32_t kind, const uint32_t* code, const uint32_t* data) {
  const uint32_t s = utFindSlot(keyOf(code, data), kind);
  return s ? utSwitchSlotAt(kind, s, 0) : notFound();
}

// ---- Trace triggers

int utSetTraceTrigger(const uint32_t* t) {
  if (!t) return -1;
  const bool data = t[UT_TT_TYPE] == UT_TYPE_DATA;
  EventFields f;
  fieldsOfTrigger(t, &f);
  uint32_t e[kUtEventWords];
  // The number 0 is replaced by utSetSlotUse once the slot is chosen.
  buildRecord(e, 0, 1, data, f);
  e[UT_TRIGGER_WORD] = t[UT_TT_WORD];
  e[UT_STOP_TRACE] = t[UT_TT_STOP];
  const int s = utSetSlotUse(UT_SLOT_TRACE_TRIGGER, t[UT_TT_ADDRESS], data ? nullptr : e, data ? e : nullptr, 1);
  return s > 0 ? 0 : -1;
}

// The state word receives the signed state as it is, so a disabled trigger reads 0xFFFFFFFF. For a
// code event the data words remain 0.
int utGetTraceTriggerAt(uint32_t slot, uint32_t* t) {
  const UtEventSlot* s = utGetEventSlot(slot);
  if (!s || s->kind != UT_SLOT_TRACE_TRIGGER || s->state == 0 || !t) return -1;
  const bool data = s->types & UT_TYPE_DATA;
  const uint32_t* e = data ? s->data : s->code;
  std::memset(t, 0, kUtTriggerWords * sizeof *t);
  t[UT_TT_STATE] = uint32_t(s->state);
  t[UT_TT_TYPE] = data ? UT_TYPE_DATA : UT_TYPE_CODE;
  t[UT_TT_WORD] = e[UT_TRIGGER_WORD];
  t[UT_TT_STOP] = e[UT_STOP_TRACE];
  std::memcpy(t + UT_TT_ADDRESS, e + UT_ADDRESS, 3 * sizeof *t);
  if (data)
    readDataFields(e, &t[UT_TT_MASK], &t[UT_TT_SIZE], &t[UT_TT_ACCESS], &t[UT_TT_COMPARE], &t[UT_TT_NOT_EQUAL],
                   t + UT_TT_VALUE, t + UT_TT_VALUE_MASK);
  return 0;
}

int utGetTraceTriggers(uint32_t n, uint32_t* t) {
  uint32_t copied = 0;
  // Hits are packed without gaps: with triggers in slots 2 and 5 they become records 0 and 1. A
  // slot that does not match fails before writing, so the position is used again. The number
  // copied is not returned; utGetTraceTriggerCount gives the number held.
  for (uint32_t s = 1; s <= kUtSlots && copied < n; ++s)
    if (utGetTraceTriggerAt(s, t + copied * kUtTriggerWords) == 0) ++copied;
  return copied ? 0 : -1;
}

int utCancelTraceTrigger(const uint32_t* t) {
  return t ? byKey(UT_SLOT_TRACE_TRIGGER, t[UT_TT_ADDRESS], t[UT_TT_TYPE] == UT_TYPE_DATA, utReleaseSlot) : -1;
}
int utEnableTraceTrigger(const uint32_t* t) {
  return t ? byKey(UT_SLOT_TRACE_TRIGGER, t[UT_TT_ADDRESS], t[UT_TT_TYPE] == UT_TYPE_DATA, utEnableSlot) : -1;
}
int utDisableTraceTrigger(const uint32_t* t) {
  return t ? byKey(UT_SLOT_TRACE_TRIGGER, t[UT_TT_ADDRESS], t[UT_TT_TYPE] == UT_TYPE_DATA, utDisableSlot) : -1;
}

// ---- Sequence events and the sequencer

int utGetFreeSeqSlots() {
  const int free = utGetFreeEventSlots();
  if (free < 0) return -1;
  return std::min(free, int(kUtSlots) - utGetSeqEventCount());
}

// Only an enable word of exactly 1 enables the event; any other value sets it disabled. The
// comparison is used for both the record and the table state, which keeps the two equal.
int utSetSeqEvent(const uint32_t* q) {
  if (!q) return -1;
  const bool data = q[UT_SQ_TYPE] == UT_TYPE_DATA;
  EventFields f;
  fieldsOfSeq(q, &f);
  uint32_t e[kUtEventWords];
  buildRecord(e, 0, q[UT_SQ_ENABLE] == 1, data, f);
  e[UT_SEQUENCE_WORD] = q[UT_SQ_WORD];
  // A step of the sequencer: the target adds the event's level to it.
  e[UT_SEQUENCER_LINK] = 1;
  const int s =
      utSetSlotUse(UT_SLOT_SEQUENCE, q[UT_SQ_ADDRESS], data ? nullptr : e, data ? e : nullptr, q[UT_SQ_ENABLE] == 1);
  return s > 0 ? 0 : -1;
}

int utGetSeqEventAt(uint32_t slot, uint32_t* q) {
  const UtEventSlot* s = utGetEventSlot(slot);
  if (!s || s->kind != UT_SLOT_SEQUENCE || s->state == 0 || !q) return -1;
  const bool data = s->types & UT_TYPE_DATA;
  const uint32_t* e = data ? s->data : s->code;
  std::memset(q, 0, kUtSeqWords * sizeof *q);
  // A disabled event reads 0 here, unlike the state word of a trace trigger.
  q[UT_SQ_ENABLE] = s->state == 1 ? 1 : 0;
  q[UT_SQ_TYPE] = data ? UT_TYPE_DATA : UT_TYPE_CODE;
  q[UT_SQ_WORD] = e[UT_SEQUENCE_WORD];
  std::memcpy(q + UT_SQ_ADDRESS, e + UT_ADDRESS, 3 * sizeof *q);
  if (data)
    readDataFields(e, &q[UT_SQ_MASK], &q[UT_SQ_SIZE], &q[UT_SQ_ACCESS], &q[UT_SQ_COMPARE], &q[UT_SQ_NOT_EQUAL],
                   q + UT_SQ_VALUE, q + UT_SQ_VALUE_MASK);
  return 0;
}

int utGetSeqEvents(uint32_t n, uint32_t* q) {
  uint32_t copied = 0;
  for (uint32_t s = 1; s <= kUtSlots && copied < n; ++s)
    if (utGetSeqEventAt(s, q + copied * kUtSeqWords) == 0) ++copied;
  return copied ? 0 : -1;
}

int utGetSeqSlotInfo(uint32_t slot, uint32_t* key, uint32_t* type) {
  const UtEventSlot* s = utGetEventSlot(slot);
  if (!s || s->kind != UT_SLOT_SEQUENCE || s->state == 0) return -1;
  if (key) *key = s->key;
  if (type) *type = s->types;
  return 0;
}

int utCancelSeqEvent(const uint32_t* q) {
  return q ? byKey(UT_SLOT_SEQUENCE, q[UT_SQ_ADDRESS], q[UT_SQ_TYPE] == UT_TYPE_DATA, utReleaseSlot) : -1;
}

int utCancelSeqEvents(uint32_t n, const uint32_t* slots) {
  int r = 0;
  if (n == 0) {
    for (uint32_t s = 1; s <= kUtSlots; ++s)
      if (const UtEventSlot* slot = utGetEventSlot(s); slot && slot->kind == UT_SLOT_SEQUENCE && slot->state != 0)
        r |= utReleaseSlotAt(UT_SLOT_SEQUENCE, s);
    return r ? -1 : 0;
  }
  // Goes on after a slot that fails, unlike eachNumber.
  for (uint32_t i = 0; i < n; ++i) r |= utReleaseSlotAt(UT_SLOT_SEQUENCE, slots[i]);
  return r ? -1 : 0;
}

// The events are set first because the sequencer refers to them by slot. If a later one fails,
// those already set stay in their slots and the sequencer is not applied.
int utSetSequence(uint32_t levels, const uint32_t* const* levelEvents, const uint32_t* reset) {
  if (levels < 1 || levels >= 4 || !levelEvents) return -1;
  uint32_t slots[3] = {};
  for (uint32_t k = 0; k < levels; ++k) {
    if (utSetSeqEvent(levelEvents[k]) != 0) return -1;
    slots[k] = utFindSlot(levelEvents[k][UT_SQ_ADDRESS], UT_SLOT_SEQUENCE);
  }
  uint32_t resetSlot = 0;
  if (reset) {
    if (utSetSeqEvent(reset) != 0) return -1;
    resetSlot = utFindSlot(reset[UT_SQ_ADDRESS], UT_SLOT_SEQUENCE);
  }
  return utApplySequence(levels, slots, resetSlot, 1);
}

// Common path of setting, enabling and disabling the sequencer. Enabling needs each level, and the
// reset event if there is one, to be a sequence event in use. The new list is kept even when the
// target reports an error, with -1 as result.
int utApplySequence(uint32_t levels, const uint32_t* given, uint32_t resetSlot, int enable) {
  if (!tables() || levels > 3 || (levels && !given)) return -1;
  uint32_t slots[3] = {};  // a copy: the caller may pass the kept levels
  // keep() fills q.level with zeros before storing the list. Since utEnableSequence passes q.level
  // itself, working on the original would lose the levels.
  std::copy(given, given + levels, slots);
  auto isSequence = [](uint32_t s) {
    const UtEventSlot* slot = utGetEventSlot(s);
    return slot && slot->kind == UT_SLOT_SEQUENCE && slot->state != 0;
  };
  const bool on = enable > 0;
  // The whole list is checked before anything is sent, so a bad one changes neither target nor
  // tables. Disabling skips the check because it must also work with entries that
  // dropFromSequencer has set to 0.
  if (on) {
    for (uint32_t k = 0; k < levels; ++k)
      if (!isSequence(slots[k])) return dbgSetError(296);
    if (resetSlot && !isSequence(resetSlot)) return dbgSetError(296);
  }
  int r = 0;
  Sequencer& q = g_slots.sequencer;
  const uint32_t zero[kSequenceRecordWords] = {};
  // The levels given are kept in either state, a shorter list in place of
  // a longer one, so that the sequencer is listed and enabled again as it
  // was last given.
  auto keep = [&] {
    q.levels = levels;
    std::fill(q.level, q.level + 3, 0u);
    std::copy(slots, slots + levels, q.level);
    q.reset = resetSlot;
  };
  // For example, slots {4, 7} without a reset event send slot 4 as level 1 and slot 7 as level 2
  // with the last-level flag, while levels 3 and 0 get the zero record.
  if (on) {
    // Every level first, those left out of a shorter sequence (and level 0
    // without a reset event) cleared, so that no event goes out with the
    // level of an earlier sequence; then the events with their levels.
    for (uint32_t k = 0; k < 3; ++k)
      r |= k < levels ? sendLevel(k + 1, slots[k], k + 1 == levels, false) : PQ(PqdiKZSeqSetSequential)(1, k + 1, zero);
    r |= resetSlot ? sendLevel(0, resetSlot, false, true) : PQ(PqdiKZSeqSetSequential)(1, 0, zero);
    auto send = [&](uint32_t s) {
      UtEventSlot& slot = g_slots.uses[s];
      for (uint32_t* e : {slot.code, slot.data}) e[UT_ENABLED] = 1;
      // Set before resending: with state -1 resendSlot would switch the event off again right
      // after sending it.
      slot.state = 1;
      r |= resendSlot(slot, s);
    };
    for (uint32_t k = 0; k < levels; ++k) send(slots[k]);
    if (resetSlot) send(resetSlot);
    keep();
  } else {
    for (uint32_t level = 0; level <= 3; ++level) r |= PQ(PqdiKZSeqSetSequential)(1, level, zero);
    // Has to come before the events are taken out, because the loop below reads the list from q.
    keep();
    // The levels reach the emulator only through its events: the events of
    // the sequencer that are out there are taken out too (disabled, as
    // the sequencer is), else the emulator keeps stepping through them.
    auto takeOut = [&](uint32_t s) {
      const UtEventSlot* slot = utGetEventSlot(s);
      // The list may hold 0 or a slot cancelled meanwhile, so kind and state are tested first;
      // utSwitchSlotAt would report 296 for these. Events already disabled are left as they are.
      if (slot && slot->kind == UT_SLOT_SEQUENCE && slot->state == 1) r |= utSwitchSlotAt(UT_SLOT_SEQUENCE, s, 0);
    };
    for (uint32_t k = 0; k < q.levels && k < 3; ++k) takeOut(q.level[k]);
    takeOut(q.reset);
  }
  q.enabled = on ? 1 : 0;
  return r ? -1 : 0;
}

// Disabling keeps the levels so that the sequencer can be enabled again.
int utEnableSequence(int on) {
  Sequencer& q = g_slots.sequencer;
  return utApplySequence(q.levels, q.level, q.reset, on > 0 ? 1 : 0);
}

int utClearSequence() {
  // Disabling needs the kept levels to find the events to take out, so the list may be emptied
  // only afterwards. The events themselves keep their slots, disabled.
  const int r = utEnableSequence(0);
  g_slots.sequencer = Sequencer{};
  return r;
}

// Level 0 asks for the reset event and levels 1 to 3 map to level[0] to level[2]. A level beyond
// the current length gives 0.
uint32_t utGetSeqLevelSlot(uint32_t level, int* enabled) {
  const Sequencer& q = g_slots.sequencer;
  if (enabled) *enabled = int(q.enabled);
  if (level == 0) return q.reset;
  return level <= q.levels ? q.level[level - 1] : 0;
}
uint32_t utGetSeqLevelCount() { return g_slots.sequencer.levels; }

// state receives the enable state of the sequencer as a whole, not that of the event. A level
// whose event was cancelled gives -1, as does a level above 3.
int utGetSeqLevelEvent(uint32_t level, uint32_t* slot, int* state) {
  int enabled = 0;
  const uint32_t s = level <= 3 ? utGetSeqLevelSlot(level, &enabled) : 0;
  if (!s) return -1;
  if (slot) *slot = s;
  if (state) *state = enabled;
  return 0;
}

int utGetSeqLevel(uint32_t level, uint32_t* event, int* state) {
  uint32_t slot = 0;
  if (utGetSeqLevelEvent(level, &slot, state) != 0) return -1;
  return utGetSeqEventAt(slot, event);
}

// ---- Defined events

int utDefineEvent(const uint32_t* code, const uint32_t* data) {
  // When both records are given only the code record is used. A number gets both parts through two
  // calls, one per record, which is why types is extended rather than replaced.
  const uint32_t* e = code ? code : data;
  if (!e) return -1;
  UtEventSlot* s = definedOf(e[UT_NUMBER]);
  if (!s) return notFound();
  // Sent before the table is touched, so a refused event leaves the earlier definition in force.
  if (sendRecord(e, !code) != 0) return -1;
  s->state = 1;
  s->types |= code ? UT_TYPE_CODE : UT_TYPE_DATA;
  std::memcpy(code ? s->code : s->data, e, kUtEventWords * sizeof *e);
  return 0;
}

int utGetEvent(uint32_t number, uint32_t* code, uint32_t* data, uint32_t* type) {
  const UtEventSlot* s = definedOf(number);
  // The same code that utInitEventSlots takes to mean a number not held.
  if (!s || s->state == 0) return 3;
  if (code) std::memcpy(code, s->code, sizeof s->code);
  if (data) std::memcpy(data, s->data, sizeof s->data);
  if (type) *type = s->types;
  return 0;
}

// Cancels just the parts that are both passed in and held. If a number has code and data and only
// the code record is given, the data part stays; the entry becomes free once its last part is
// gone. With both records given, the number comes from the code record.
int utReleaseEvent(const uint32_t* code, const uint32_t* data) {
  const uint32_t* e = code ? code : data;
  if (!e || e[UT_NUMBER] < 1) return dbgSetError(296);
  UtEventSlot* s = definedOf(e[UT_NUMBER]);
  if (!s) return dbgSetError(296);
  int r = 0;
  for (bool isData : {false, true}) {
    if (!(isData ? data : code) || !(s->types & (isData ? UT_TYPE_DATA : UT_TYPE_CODE))) continue;
    r |= cancelRecord(e[UT_NUMBER], isData);
    s->types &= ~(isData ? UT_TYPE_DATA : UT_TYPE_CODE);
  }
  if (!s->types) *s = UtEventSlot{};
  return r ? -1 : 0;
}

// Parts that are not passed or not held are skipped, so an unused number sends nothing and gives
// 0. Nothing but the number and the presence of the caller's records matters; their other words
// are not read.
static int switchEventByRecords(const uint32_t* code, const uint32_t* data, bool on) {
  const uint32_t* e = code ? code : data;
  if (!e || e[UT_NUMBER] < 1) return dbgSetError(296);
  UtEventSlot* s = definedOf(e[UT_NUMBER]);
  if (!s) return dbgSetError(296);
  int r = 0;
  for (bool isData : {false, true}) {
    if (!(isData ? data : code) || !(s->types & (isData ? UT_TYPE_DATA : UT_TYPE_CODE))) continue;
    r |= switchRecord(e[UT_NUMBER], isData, on);
    (isData ? s->data : s->code)[UT_ENABLED] = on ? 1 : 0;
  }
  if (s->state != 0) s->state = on ? 1 : -1;
  return r ? -1 : 0;
}
int utEnableEvent(const uint32_t* code, const uint32_t* data) { return switchEventByRecords(code, data, true); }
int utDisableEvent(const uint32_t* code, const uint32_t* data) { return switchEventByRecords(code, data, false); }

int utCancelEvents(uint32_t n, const uint32_t* numbers) { return eachNumber(n, numbers, cancelDefined); }
int utEnableEvents(uint32_t n, const uint32_t* numbers) {
  return eachNumber(n, numbers, [](uint32_t number) {
    const UtEventSlot* s = definedOf(number);
    // Unused entries are passed over, so n = 0 enables what is defined and does not mark free
    // entries as occupied.
    return s && s->state != 0 ? switchDefined(number, true) : 0;
  });
}
int utDisableEvents(uint32_t n, const uint32_t* numbers) {
  return eachNumber(n, numbers, [](uint32_t number) {
    const UtEventSlot* s = definedOf(number);
    return s && s->state != 0 ? switchDefined(number, false) : 0;
  });
}

// Sends the defined events again from the table, keeping disabled ones disabled. Without the
// tables there is nothing to restore, and that counts as success.
int utRestoreEvents() {
  if (!tables()) return 0;
  int r = 0;
  for (uint32_t s = 1; s <= kUtSlots; ++s)
    if (g_slots.defined[s].state != 0) r |= resendSlot(g_slots.defined[s], s);
  return r ? -1 : 0;
}

// Covers the events of all uses, but not the sequencer's levels; those go out through
// utApplySequence.
int utRestoreEventUses() {
  if (!tables()) return 0;
  int r = 0;
  for (uint32_t s = 1; s <= kUtSlots; ++s)
    if (g_slots.uses[s].state != 0) r |= resendSlot(g_slots.uses[s], s);
  return r ? -1 : 0;
}

// ---- Trace settings

int utRestoreTraceSettings() {
  if (!g_slots.trace.present) return -1;
  // The target's control value is the reverse of the kept one: kept 0 is sent as 1, anything else
  // as 0.
  int r = PQ(PqdiKZTrcSetControl)(utGetKeptTraceControl() ? 0 : 1);
  r |= PQ(PqdiKZTrcSetBFMode)(utGetKeptBufferFullMode());
  r |= PQ(PqdiKZTrcSetBufferFullTraceMode)(utGetKeptBufferFullTrace());
  return r ? -1 : 0;
}

// Leaves g_slots.trace alone and does not need present, unlike the restoring function.
int utResetTraceSettings() {
  int r = PQ(PqdiKZTrcSetControl)(0);
  r |= PQ(PqdiKZTrcSetBFMode)(0);
  r |= PQ(PqdiKZTrcSetBufferFullTraceMode)(0);
  return r ? -1 : 0;
}

int utSetDataTraceArea(const TargetAddress* start, uint32_t size, uint32_t access) {
  if (!start) return -1;
  // The kept area changes only after the target has accepted the new one, so utGetDataTraceArea
  // does not report a refused area.
  if (PQ(PqdiKZTrcSetDataArea)(start, size, access) != 0) return -1;
  TraceSettings& t = g_slots.trace;
  t.start = *start;
  t.size = size;
  t.access = access;
  return 0;
}

int utClearDataTraceArea() {
  const TargetAddress zero{0, 0, 0};
  return utSetDataTraceArea(&zero, kAllOnes, 7);
}

int utGetDataTraceArea(TargetAddress* start, uint32_t* size, uint32_t* access) {
  const TraceSettings& t = g_slots.trace;
  if (!t.present) return -1;
  if (start) *start = t.start;
  if (size) *size = t.size;
  if (access) *access = t.access;
  return 0;
}

// ---- Environment modes

int ueReadAlignMode(uint32_t* mode) {
  uint32_t code = 0, data = 0;
  const int r = PQ(PqdiKZEnvReadAlignMode)(&code, &data);
  // Bit 0 is the code mode and bit 1 the data mode: code 0 and data 1 read as 2, and
  // ueSetAlignMode(2) passes 0 and 1 back. On failure *mode is left unchanged.
  if (r == 0 && mode) *mode = (code ? 1u : 0u) | (data ? 2u : 0u);
  return r;
}
int ueSetAlignMode(uint32_t mode) { return PQ(PqdiKZEnvSetAlignMode)(mode & 1, (mode >> 1) & 1); }
int ueReadTrigMode(uint32_t* mode) { return PQ(PqdiEnvReadTrigMode)(mode); }
int ueSetTrigMode(uint32_t mode) { return PQ(PqdiEnvSetTrigMode)(mode); }

// ---- Session start and end

int ueResetAll() {
  // No step depends on the result of an earlier one: all run even after a failure, and the return
  // value is the OR of their codes.
  const bool emulator = onEmulator();
  int r = 0;
  if (emulator) {
    r |= ueSetTrigMode(0);
    r |= ueSetAlignMode(0);
  }
  r |= ugResetRunMode();
  r |= utResetTrace();
  r |= utResetEventModes();
  r |= utResetEventMode();
  r |= utResetEvents();
  r |= PQ(PqdiEnvSetTimerScale)(0);
  r |= ueInitAccessBusWidth();
  r |= ueInitInaccessibleAreas();
  r |= ueApplyEmlMemory();
  r |= ueInitRealtimeMonMap();
  r |= ueResetPowerOnDebugMode();
  r |= ubResetConditions();
  if (emulator) {
    // The emulator may still hold events from before, so its events are cancelled too, not only
    // the tables emptied. Without event slots the call is left out.
    if (tables()) r |= utInitEventSlots(1);
    g_slots.trace = TraceSettings{};
    // From here on the trace settings can be read back and restored.
    g_slots.trace.present = true;
    const TargetAddress zero{0, 0, 0};
    r |= utSetDataTraceArea(&zero, kAllOnes, 7);
    r |= utClearDataTraceArea();
    r |= utSetBufferFullTrace(0);
    // The coverage areas of an earlier session are gone with its target.
    r |= ucReset();
  }
  if (ukIsAvailable()) r |= ukReset();
  return r;
}

int ueResetAfterSession() {
  int r = utResetEvents();
  r |= ueInitAccessBusWidth();
  // Flag 0, so the event slots are forgotten without cancelling them one by one in the target.
  utInitEventSlots(0);
  g_slots.trace = TraceSettings{};
  ueAllocFeatureList(-1);
  return r;
}

int ueResetStub() { return 0; }
