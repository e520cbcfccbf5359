// ut: code, data and extended events of the emulator with their enabled
// states, condition links and list texts.
#include "run/events.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/capabilities.h"

namespace {

// Bookkeeping for one of the four event families. The code and data kinds share notifyKind with
// their extended counterparts, so extended alone decides which change flag is raised. The numbers
// in enabled follow what the target last accepted, while a number in linked has a condition
// attached and cannot be set again until it is cancelled.
struct Kind {
  int notifyKind;     // 6 code, 7 data
  bool extended;
  std::set<uint32_t> enabled, linked;
};

// The two change flags are sticky: they stay raised over any number of changes until the matching
// utClear... call lowers them.
struct EventState {
  Kind code{6, false, {}, {}}, data{7, false, {}, {}}, extCode{6, true, {}, {}}, extData{7, true, {}, {}};
  bool changed = false, extChanged = false;
  std::set<uint32_t> passCounters;  // code event numbers whose pass counter is set
};
EventState g_events;


// Copies the address out of the record's words instead of casting the pointer, which avoids
// aliasing and alignment trouble. The record must hold sizeof(TargetAddress) bytes from UT_ADDRESS
// on.
TargetAddress addressOf(const uint32_t* e) {
  TargetAddress a{};
  std::memcpy(&a, e + UT_ADDRESS, sizeof a);
  return a;
}

int internalError() {
  engRunHooks().outputLine("*** InternalError utSetEvent in utEvent.c");
  dbgSetError(4357);
  return -1;
}

void mark(const Kind& k) {
  if (k.extended) g_events.extChanged = true;
  else g_events.changed = true;
}

// Actions are 0 set, 1 cancelled, 2 enabled and 3 disabled. When notifyEventChange is installed it
// replaces the other hook and the address is dropped. Otherwise notifyBreakChange is called
// without a test, so it must be set, and it gets a zeroed address in place of null.
void tell(const Kind& k, int action, const TargetAddress* a, uint32_t number) {
  const EngineRunHooks& h = engRunHooks();
  if (h.notifyEventChange) {
    h.notifyEventChange(k.notifyKind, action, number);
    return;
  }
  const TargetAddress none{};
  h.notifyBreakChange(k.notifyKind, action, a ? a : &none, number);
}

using SetFn = int (*)(const void*);
using ListFn = int (*)(uint32_t, const uint32_t*);

// Cancels the code (or data) event at the address: the hook of a linked
// condition.
void cancelCodeAt(const TargetAddress* a);
void cancelDataAt(const TargetAddress* a);

// Registers the condition first, then sends the event, and records anything only once both were
// accepted. For code event 2 with a condition, ubiSetCondition gets kind 6 and the zero-based
// index 1. If the target then refuses the event, the condition is released again and the target's
// code is returned, with the sets and flags as they were.
int setEvent(Kind& k, const uint32_t* e, SetFn set) {
  const uint32_t number = e[UT_NUMBER];
  // A linked number is refused even when the new record has no condition, because overwriting it
  // would leave the old condition attached to a different event.
  if (k.linked.count(number)) return dbgSetError(295);
  const bool link = e[UT_CONDITION] != 0;
  const TargetAddress a = addressOf(e);
  if (link) {
    if (!ueIsStubMcu()) return internalError();
    const int r = ubiSetCondition(0, k.notifyKind, int32_t(number - 1), &a,
                                  k.notifyKind == 6 ? cancelCodeAt : cancelDataAt);
    if (r != 0) return r;
  }
  const int r = set(e);
  if (r != 0) {
    if (link) ubReleaseCondition(0);
    return r;
  }
  if (link) k.linked.insert(number);
  mark(k);
  // Setting a number again may turn an enabled event into a disabled one, so the stale entry has
  // to be erased.
  if (e[UT_ENABLED]) k.enabled.insert(number);
  else k.enabled.erase(number);
  tell(k, 0, &a, number);
  return 0;
}

// Cancelling every number, a back-end's 3 (one not held) and 4 (none held)
// are no failure.
int cancelEvents(Kind& k, uint32_t n, const uint32_t* numbers, ListFn cancel, bool every = false) {
  // Links go before the events themselves. Only numbers 1 and 2 are looked up, and a link found on
  // a target that is no stub MCU ends the call before the target is asked to cancel anything.
  for (uint32_t i = 0; i < n; ++i)
    if (numbers[i] >= 1 && numbers[i] <= 2 && k.linked.count(numbers[i])) {
      if (!ueIsStubMcu()) return internalError();
      ubReleaseCondition(0);
      k.linked.erase(numbers[i]);
    }
  const int r = cancel(n, numbers);
  // With every set, codes 3 and 4 fall through so that the sets are still emptied and the change
  // is still reported. For an explicit list they go back to the caller and the enabled set stays
  // as it was.
  if (r != 0 && !(every && (r == 3 || r == 4))) return r;
  for (uint32_t i = 0; i < n; ++i) k.enabled.erase(numbers[i]);
  mark(k);
  // Listeners get the number only for a single event: cancelling {3} reports 3, cancelling {1, 2}
  // reports 0.
  tell(k, 1, nullptr, n == 1 ? numbers[0] : 0);
  return 0;
}

// Every event from 1 to the target's highest number (none: nothing sent).
int cancelAll(Kind& k, int max, ListFn cancel) {
  // A maximum of 3 builds {1, 2, 3}. A maximum of zero or less leaves the list empty, and the call
  // then succeeds without a notification.
  std::vector<uint32_t> all;
  for (int i = 1; i <= max; ++i) all.push_back(uint32_t(i));
  return all.empty() ? 0 : cancelEvents(k, uint32_t(all.size()), all.data(), cancel, true);
}

// The whole list is taken over or none of it, depending on the target's single answer. The linked
// set is not touched, so a disabled event keeps its condition.
int switchEvents(Kind& k, uint32_t n, const uint32_t* numbers, ListFn fn, bool on) {
  const int r = fn(n, numbers);
  if (r != 0) return r;
  for (uint32_t i = 0; i < n; ++i) {
    if (on) k.enabled.insert(numbers[i]);
    else k.enabled.erase(numbers[i]);
  }
  mark(k);
  tell(k, on ? 2 : 3, nullptr, n == 1 ? numbers[0] : 0);
  return 0;
}

// Finds the event by reading the target's own records from 1 up, and stops at the first whose
// offset matches; the other address fields are not compared. Numbers that cannot be read are
// skipped. It runs as the condition's own hook, so it drops the link entry without calling
// ubReleaseCondition.
void cancelAt(Kind& k, const TargetAddress* a, ListFn cancel, int (*read)(uint32_t, void*), int max) {
  for (int n = 1; n <= max; ++n) {
    // Declared inside the loop so that each read starts from a zeroed record and nothing from the
    // previous number can match.
    uint32_t e[kUtEventWords] = {};
    if (read(uint32_t(n), e) == 0 && addressOf(e).offset == a->offset) {
      const uint32_t number = uint32_t(n);
      k.linked.erase(number);
      if (cancel(1, &number) == 0) {
        k.enabled.erase(number);
        mark(k);
      }
      return;
    }
  }
}

void cancelCodeAt(const TargetAddress* a) {
  cancelAt(g_events.code, a, PQ(PqdiKZEvtCancelCEvent), PQ(PqdiKZEvtReadCEvent), PQ(PqdiKZEvtGetCodeEventMaxNumber)());
}
void cancelDataAt(const TargetAddress* a) {
  cancelAt(g_events.data, a, PQ(PqdiKZEvtCancelDataEvent), PQ(PqdiKZEvtReadDataEvent),
           PQ(PqdiKZEvtGetDataEventMaxNumber)());
}

// Text that is too long is cut to size - 1 characters and still terminated. With a null buffer or
// zero size nothing is written. Passing the text through "%s" keeps a percent sign in a symbol
// name from being read as a format.
void put(char* buffer, uint32_t size, const std::string& text) {
  if (buffer && size) std::snprintf(buffer, size, "%s", text.c_str());
}

// The buffer starts zeroed, so a hook that writes nothing yields an empty name.
std::string symbolOf(const TargetAddress& a) {
  char name[2049] = {};
  engRunHooks().symbolAt(&a, name, sizeof name);
  return name;
}

// The format must hold exactly one conversion for a 32-bit value; results beyond 63 characters are
// cut.
std::string fmt(const char* f, uint32_t v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

bool extEvents() { return ueMonitorId() == 356 && ueGetExtraEventLevel(); }

}  // namespace

int utSetCodeEvent(const uint32_t* e) { return setEvent(g_events.code, e, PQ(PqdiKZEvtSetCEvent)); }
// The list is used as given: unlike the extended cancel calls, there is no shortcut for all
// events, so n must be the real length of v.
int utCancelCodeEvents(uint32_t n, const uint32_t* v) { return cancelEvents(g_events.code, n, v, PQ(PqdiKZEvtCancelCEvent)); }
int utEnableCodeEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.code, n, v, PQ(PqdiKZEvtEnableCEvent), true);
}
int utDisableCodeEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.code, n, v, PQ(PqdiKZEvtDisableCEvent), false);
}
// Reads go straight to the target and leave the engine's sets and change flags alone.
int utReadCodeEvent(uint32_t number, uint32_t* e) { return PQ(PqdiKZEvtReadCEvent)(number, e); }
int utSetDataEvent(const uint32_t* e) { return setEvent(g_events.data, e, PQ(PqdiKZEvtSetDataEvent)); }
int utCancelDataEvents(uint32_t n, const uint32_t* v) {
  return cancelEvents(g_events.data, n, v, PQ(PqdiKZEvtCancelDataEvent));
}
int utEnableDataEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.data, n, v, PQ(PqdiKZEvtEnableDataEvent), true);
}
int utDisableDataEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.data, n, v, PQ(PqdiKZEvtDisableDataEvent), false);
}
int utReadDataEvent(uint32_t number, uint32_t* e) { return PQ(PqdiKZEvtReadDataEvent)(number, e); }
int utSetExtCodeEvent(const uint32_t* e) { return setEvent(g_events.extCode, e, PQ(PqdiKZEvtSetExtCEvent)); }
int utCancelExtCodeEvents(uint32_t n, const uint32_t* v) {
  // Either the special count or a null list selects every number up to the target's maximum. This
  // test must come first, since the count is then no list length and v may not be readable.
  if (n == kUtAllEvents || !v) return cancelAll(g_events.extCode, utGetExtCodeEventMax(), PQ(PqdiKZEvtCancelExtCEvent));
  return cancelEvents(g_events.extCode, n, v, PQ(PqdiKZEvtCancelExtCEvent));
}
int utEnableExtCodeEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.extCode, n, v, PQ(PqdiKZEvtEnableExtCEvent), true);
}
int utDisableExtCodeEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.extCode, n, v, PQ(PqdiKZEvtDisableExtCEvent), false);
}
int utReadExtCodeEvent(uint32_t number, uint32_t* e) { return PQ(PqdiKZEvtReadExtCEvent)(number, e); }
int utSetExtDataEvent(const uint32_t* e) { return setEvent(g_events.extData, e, PQ(PqdiKZEvtSetExtDataEvent)); }
int utCancelExtDataEvents(uint32_t n, const uint32_t* v) {
  if (n == kUtAllEvents || !v) return cancelAll(g_events.extData, utGetExtDataEventMax(), PQ(PqdiKZEvtCancelExtDataEvent));
  return cancelEvents(g_events.extData, n, v, PQ(PqdiKZEvtCancelExtDataEvent));
}
int utEnableExtDataEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.extData, n, v, PQ(PqdiKZEvtEnableExtDataEvent), true);
}
int utDisableExtDataEvents(uint32_t n, const uint32_t* v) {
  return switchEvents(g_events.extData, n, v, PQ(PqdiKZEvtDisableExtDataEvent), false);
}
int utReadExtDataEvent(uint32_t number, uint32_t* e) { return PQ(PqdiKZEvtReadExtDataEvent)(number, e); }
int utGetCodeEventMax() { return PQ(PqdiKZEvtGetCodeEventMaxNumber)(); }
int utGetDataEventMax() { return PQ(PqdiKZEvtGetDataEventMaxNumber)(); }
int utGetExtCodeEventMax() { return PQ(PqdiKZEvtGetExtCodeEventMaxNumber)(); }
int utGetExtDataEventMax() { return PQ(PqdiKZEvtGetExtDataEventMaxNumber)(); }
int utSetEventMode(uint32_t mode) { return PQ(PqdiKZEvtSetMode)(mode); }
int utReadEventMode(uint32_t* mode) { return PQ(PqdiKZEvtReadMode)(mode); }

// Off the emulator any mode passes. On it, a failed read gives the same error 1034 as a mode that
// differs.
int utCheckEventMode(uint32_t mode) {
  if (!engOnEmulator()) return 0;
  uint32_t current = 0;
  if (PQ(PqdiKZEvtReadMode)(&current) != 0 || current != mode) return dbgSetError(1034);
  return 0;
}

// Cancels through the target table directly instead of cancelEvents, so listeners are not notified
// and only the changed flag shows it. The extended events are not touched. A refused code cancel
// returns the target's code, a refused data cancel returns -1.
int utResetEvents() {
  if (!engOnEmulator()) return 0;
  std::vector<uint32_t> numbers;
  for (int n = 1; n <= utGetCodeEventMax(); ++n) numbers.push_back(uint32_t(n));
  // A back-end answers 3 (a number not held) and 4 (none held) without an
  // error: nothing was left to cancel.
  auto cancelled = [](int r) { return r == 0 || r == 3 || r == 4; };
  if (!numbers.empty()) {
    const int r = PQ(PqdiKZEvtCancelCEvent)(uint32_t(numbers.size()), numbers.data());
    if (!cancelled(r)) return r;
  }
  numbers.clear();
  for (int n = 1; n <= utGetDataEventMax(); ++n) numbers.push_back(uint32_t(n));
  if (!numbers.empty() && !cancelled(PQ(PqdiKZEvtCancelDataEvent)(uint32_t(numbers.size()), numbers.data()))) return -1;
  // The sets are cleared only after both cancels went through, so an early return leaves them
  // filled.
  g_events.code.enabled.clear();
  g_events.data.enabled.clear();
  g_events.code.linked.clear();
  g_events.data.linked.clear();
  g_events.changed = true;
  g_events.passCounters.clear();
  return 0;
}

int utResetEventMode() {
  if (!engOnEmulator()) return 0;
  g_events.passCounters.clear();
  return PQ(PqdiKZEvtSetMode)(0);
}

// The target delivers two counters at once and the lowest bit of level picks one: level 1 reads
// counts[1], level 2 reads counts[0]. On failure *count is not written.
int utReadSeqHitCount(uint32_t level, uint32_t* count) {
  uint32_t counts[2] = {};
  const int r = PQ(PqdiKZEvtReadSeqHitCount)(counts);
  if (r == 0) *count = counts[level & 1];
  return r;
}

int utGetEventCapabilities(uint32_t out[26]) { return utEventCapabilitiesOf(ueChipId(), out); }

// Each flag in on[] belongs to the word of out named at the same index in kFields. For chip 98,
// flags 0, 1, 5 and 6 set words 3, 4, 20 and 22 to 1 and the rest to 0. An unknown chip returns -1
// before the memset, so out keeps its contents.
int utEventCapabilitiesOf(uint32_t chip, uint32_t out[26]) {
  const int kFields[8] = {3, 4, 9, 10, 18, 20, 22, 25};
  bool on[8] = {};
  if (chip == 96) {
    for (bool& b : on) b = true;
    on[4] = false;
  } else if (chip == 98) {
    on[0] = on[1] = on[5] = on[6] = true;
  } else if (chip == 99 || chip == 100 || chip == 354 || chip == 356) {
    for (bool& b : on) b = true;
    on[7] = false;
  } else {
    return -1;
  }
  std::memset(out, 0, 26 * sizeof(uint32_t));
  for (int i = 0; i < 8; ++i) out[kFields[i]] = on[i] ? 1 : 0;
  return 0;
}

int utIsEventsChanged() { return g_events.changed; }
void utClearEventsChanged() { g_events.changed = false; }
int utIsExtEventsChanged() { return g_events.extChanged; }
void utClearExtEventsChanged() { g_events.extChanged = false; }
// Answers from the engine's own set without asking the target, and covers only the plain code and
// data events. A number that was never set gives 0.
int utIsEventEnabled(int dataKind, uint32_t number) {
  return (dataKind ? g_events.data : g_events.code).enabled.count(number) ? 1 : 0;
}

// The cond column appears only on a stub MCU. The row formatters make the same test, and both must
// change together or the columns no longer line up.
void utFormatEventHeader(int data, char* buffer, uint32_t size) {
  const bool stub = ueIsStubMcu();
  if (data)
    put(buffer, size,
        stub ? "no.en/dis  status addr     addr_msk  data     data_msk size cond"
             : "no.en/dis  status addr     addr_msk  data     data_msk size");
  else
    put(buffer, size,
        stub ? "no.en/dis  addr     mask     pass         cond symbol" : "no.en/dis  addr     mask     pass         symbol");
}

// A record without an address is refused with 1034 and the buffer stays untouched. Absent fields
// are filled with dashes of equal width to keep the columns aligned.
int utFormatCodeEvent(const uint32_t* e, char* buffer, uint32_t size) {
  if (!e[UT_HAS_ADDRESS]) return dbgSetError(1034);
  const TargetAddress a = addressOf(e);
  std::string t = fmt("%2d ", e[UT_NUMBER]);
  t += e[UT_ENABLED] ? "enable  " : "disable ";
  t += fmt("%08X ", a.offset);
  t += e[UT_HAS_MASK] ? fmt("%08X ", e[UT_ADDRESS_MASK]) : "-------- ";
  char pass[32];
  // The current count is shown only for an enabled event: pass 5 with current 3 prints "5(    3)",
  // and the same record disabled prints "5(    0)", whatever the current word holds.
  std::snprintf(pass, sizeof pass, "%5u(%5u) ", e[UT_PASS], e[UT_ENABLED] ? e[UT_CURRENT] : 0u);
  t += pass;
  if (ueIsStubMcu()) t += e[UT_CONDITION] ? "  *  " : "     ";
  t += symbolOf(a);
  put(buffer, size, t);
  return 0;
}

namespace {
// Each name is padded to five characters so that the next column stays in place. Any code above 2
// counts as all sizes.
const char* sizeName(uint32_t code) {
  switch (code) {
    case 0: return "byte ";
    case 1: return "half ";
    case 2: return "word ";
    default: return "all  ";
  }
}
}  // namespace

int utFormatDataEvent(const uint32_t* e, char* buffer, uint32_t size) {
  if (!e[UT_HAS_ADDRESS]) return dbgSetError(1034);
  const TargetAddress a = addressOf(e);
  std::string t = fmt("%2d ", e[UT_NUMBER]);
  t += e[UT_ENABLED] ? "enable  " : "disable ";
  t += e[UT_ACCESS] == 1 ? "Read   " : e[UT_ACCESS] == 2 ? "Write  " : "R/W    ";
  t += fmt("%08X ", a.offset);
  t += e[UT_HAS_MASK] ? fmt("%08X ", e[UT_ADDRESS_MASK]) : "-------- ";
  // The first character is either "!" for a not-equal compare or a space, so the width stays the
  // same: 0x12 prints as "!00000012 " or " 00000012 ".
  if (e[UT_HAS_DATA]) t += e[UT_NOT_EQUAL] ? fmt("!%08X ", e[UT_DATA + 1]) : fmt(" %08X ", e[UT_DATA + 1]);
  else t += " -------- ";
  t += e[UT_HAS_DATA_MASK] ? fmt("%08X ", e[UT_DATA_MASK + 1]) : "-------- ";
  t += sizeName(e[UT_SIZE]);
  if (ueIsStubMcu()) t += e[UT_CONDITION] ? "  *  " : "     ";
  t += symbolOf(a);
  put(buffer, size, t);
  return 0;
}

void utFormatExtEventHeader(char* buffer, uint32_t size) {
  put(buffer, size,
      extEvents() ? "no.  en/dis  address  a-mask     data      d-mask      size      access   pass-count     symbol"
                  : "no. en/dis  stat  addr    a_msk   data  d-msk ep  ep-msk symbol");
}

// Used for both extended kinds. With data zero, the value, mask and size columns are always
// dashes, even if the record has those words filled in.
int utFormatExtEvent(const uint32_t* e, int data, char* buffer, uint32_t size) {
  if (!e[UT_HAS_ADDRESS]) return dbgSetError(1034);
  const TargetAddress a = addressOf(e);
  std::string t = fmt("%-4d ", e[UT_NUMBER]);
  t += e[UT_ENABLED] ? "enable  " : "disable ";
  t += fmt("%08X ", a.offset);
  t += e[UT_HAS_MASK] ? fmt("%08X  ", e[UT_ADDRESS_MASK]) : "--------  ";
  if (data && e[UT_HAS_DATA]) {
    // The value and mask are I64Values: the low word follows the status.
    t += e[UT_NOT_EQUAL] ? fmt("!%08X  ", e[UT_DATA + 1]) : fmt(" %08X  ", e[UT_DATA + 1]);
    // The data mask is printed only together with a value, unlike in utFormatDataEvent, which
    // tests the mask flag by itself.
    t += e[UT_HAS_DATA_MASK] ? fmt("%08X    ", e[UT_DATA_MASK + 1]) : "--------    ";
  } else {
    t += " --------  --------    ";
  }
  if (data) {
    switch (e[UT_SIZE]) {
      case 0: t += "byte      "; break;
      case 1: t += "halfword  "; break;
      case 2: t += "word      "; break;
      default: t += "--------  "; break;
    }
    t += e[UT_ACCESS] == 1 ? "read       " : e[UT_ACCESS] == 2 ? "write      " : "read/write ";
  } else {
    // Takes the place of the size and access columns and must keep their combined width of 21
    // characters (10 and 11).
    t += "--------  code       ";
  }
  t += fmt("%8d     ", e[UT_PASS]);
  t += symbolOf(a);
  put(buffer, size, t);
  return 0;
}
