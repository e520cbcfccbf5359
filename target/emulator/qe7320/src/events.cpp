// Events and the sequencer: the back-end keeps a copy of every event the
// debugger sets (mode changes, enabling and trigger changes send an event
// again, and the debugger reads its events back), sends them with 'P' and
// 'Q', their pass counts with 'R' and reads the sequencer's hit counts with
// 'S'.
#include <cstring>
#include <memory>
#include <string>

#include "backend.h"
#include "kzemu/event_table.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
using Stored = kzemu::StoredEvent;
struct Family {
  uint8_t kind;  // the kind byte of 'Q'
  kzemu::EventFamilyTable table;
};
struct EventState {
  Family family[4] = {{0x00, kzemu::EventFamilyTable(2)}, {0x01, kzemu::EventFamilyTable(2)},
                      {0x10, kzemu::EventFamilyTable(4)}, {0x11, kzemu::EventFamilyTable(4)}};
  uint32_t codeMode = 0, dataMode = 0;
  bool trigger[2][2] = {};  // [code, data][number - 1]
  uint32_t kindTable[8] = {};
  struct Level {
    uint32_t number = 0;
    bool flag6 = false, flag7 = false;
  } level[4];
  uint32_t hits[2] = {};
  uint32_t hitKey = 0xFFFFFFFFu;
  // The pass counts the emulator counts with: the last 'R' it took for
  // code events 1 and 2 and for sequencer levels 0 to 3 (0 before any).
  uint32_t codePass[2] = {};
  uint32_t levelPass[4] = {};
};
EventState& E() {
  static EventState e;
  return e;
}

Stored* Held(EventFamily f, uint32_t n) { return E().family[f].table.Held(n); }

uint32_t Low(const uint32_t* w, int at) { return w[at + 1]; }  // the low word of an I64Value

// The level byte of a sequencer-linked external event, -1 without a level.
int LevelByte(uint32_t number) {
  for (int j = 0; j < 4; ++j) {
    const EventState::Level& l = E().level[j];
    if (l.number == number) return j | (l.flag6 ? 0x40 : 0) | (l.flag7 ? 0x80 : 0);
  }
  return -1;
}

int SendSet(EventFamily f, uint32_t* w) {
  EventState& e = E();
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  const uint32_t address = w[PQDI_EVENT_ADDRESS];
  Request q('P');
  q.Byte(0x00).Word(address);
  const uint32_t size = w[PQDI_EVENT_SIZE] & 0xFF;
  const uint32_t access = w[PQDI_EVENT_ACCESS];
  switch (f) {
    case kCodeEvents: {
      w[PQDI_EVENT_ADDRESS_MASK] &= ~1u;
      const bool trigger = n >= 1 && n <= 2 && e.trigger[0][n - 1];
      q.Byte(0x00).Byte(uint8_t(n - 1)).Word(w[PQDI_EVENT_ADDRESS_MASK]).Byte(trigger ? 0x08 : 0x00).Byte(uint8_t(e.codeMode));
      break;
    }
    case kDataEvents: {
      const bool compare = w[PQDI_EVENT_HAS_DATA] != 0;
      uint32_t mask = w[PQDI_EVENT_ADDRESS_MASK];
      if (compare) {
        mask = Low(w, PQDI_EVENT_DATA_MASK);
        if (size == 0) mask &= 0xFF;
        if (size == 1) mask &= 0xFFFF;
      }
      uint8_t condition = uint8_t(size);
      if (n >= 1 && n <= 2 && e.trigger[1][n - 1]) condition |= 0x08;
      if (access & 1) condition |= 0x10;
      if (access & 2) condition |= 0x20;
      if (compare) condition |= 0x40;
      if (w[PQDI_EVENT_NOT_EQUAL]) condition |= 0x80;
      q.Byte(0x01).Byte(uint8_t(n - 1)).Word(Low(w, PQDI_EVENT_DATA)).Word(mask).Byte(condition).Byte(uint8_t(e.dataMode));
      break;
    }
    case kExtCodeEvents: {
      q.Byte(0x10).Byte(uint8_t(n - 1));
      const int level = w[PQDI_EVENT_SEQUENCER_LINK] ? LevelByte(n) : -1;
      if (level >= 0)
        q.Byte(uint8_t(level)).Byte(0).Byte(0).Byte(0);
      else if (w[PQDI_EVENT_LINK])
        q.Byte(0).Byte(0).Byte(0).Byte(uint8_t((w[PQDI_EVENT_LINKED_NUMBER] - 1) | 0x10));
      else if (w[PQDI_EVENT_TRIGGER])
        q.Byte(0).Byte(w[PQDI_EVENT_STOP_TRACE] ? 2 : 1).Byte(0).Byte(0);
      else
        q.Word(0);
      break;
    }
    case kExtDataEvents: {
      uint32_t value = Low(w, PQDI_EVENT_DATA), mask = Low(w, PQDI_EVENT_DATA_MASK);
      if (size == 0) {
        const int shift = 24 - 8 * int(address & 3);
        mask &= 0xFF;
        value <<= shift;
        mask <<= shift;
      } else if (size == 1) {
        mask &= 0xFFFF;
        if ((address & 2) == 0) {
          value <<= 16;
          mask <<= 16;
        }
      }
      uint8_t condition = uint8_t(size);
      if (access & 1) condition |= 0x10;
      if (access & 2) condition |= 0x20;
      if (w[PQDI_EVENT_NOT_EQUAL]) condition |= 0x80;
      q.Byte(0x11).Byte(uint8_t(n - 1)).Word(w[PQDI_EVENT_ADDRESS_MASK]).Word(value).Word(mask).Byte(condition);
      const int level = w[PQDI_EVENT_SEQUENCER_LINK] ? LevelByte(n | 0x80000000u) : -1;
      if (level >= 0)
        q.Byte(uint8_t(level)).Byte(0).Byte(0);
      else if (w[PQDI_EVENT_TRIGGER])
        q.Byte(0).Byte(w[PQDI_EVENT_STOP_TRACE] ? 2 : 1).Byte(0);
      else
        q.Byte(0).Byte(0).Byte(0);
      break;
    }
  }
  return q.Send();
}

int SendCancel(EventFamily f, const uint32_t* stored) {
  return Request('Q')
      .Byte(0x00)
      .Word(stored[PQDI_EVENT_ADDRESS])
      .Byte(E().family[f].kind)
      .Byte(uint8_t(stored[PQDI_EVENT_NUMBER] - 1))
      .Send();
}

// The sequencer level of an external event, -1 without one: the levels
// searched as for the link part of its 'P' (0 to 3).
int LevelOf(uint32_t number) {
  for (int j = 0; j < 4; ++j)
    if ((E().level[j].number & 0x7FFFFFFFu) == number) return j;
  return -1;
}

// The level pass count of a sequencer-linked external event.
int SendLevelPass(const uint32_t* w) {
  const int j = LevelOf(w[PQDI_EVENT_NUMBER]);
  if (j < 0) return 0;
  const uint32_t pass = w[PQDI_EVENT_PASS_COUNT];
  if (const int e = Request('R').Byte(0x00).Word(pass).Byte(0x10).Byte(uint8_t(j)).Send()) return e;
  E().levelPass[j] = pass;
  return 0;
}

// The pass count the emulator counts with for the event after a refused
// 'R': the last one it took for the event (code) or its level (external).
uint32_t EmulatorPass(EventFamily f, const uint32_t* w) {
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (f == kCodeEvents) return n >= 1 && n <= 2 ? E().codePass[n - 1] : 0;
  const int j = LevelOf(n);
  return j >= 0 ? E().levelPass[j] : 0;
}

// Sends one event of the table again when it is held and enabled.
int Resend(EventFamily f, uint32_t n) {
  Stored* s = Held(f, n);
  if (!s || s->w[PQDI_EVENT_ENABLED] != 1) return 0;
  return SendSet(f, s->w);
}

// Keeps the copy of an event the emulator took ('P') or let go ('Q').
int Keep(EventFamily f, const uint32_t* w) {
  if (const int e = E().family[f].table.Store(w)) return e;
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (f >= kExtCodeEvents && n >= 1 && n <= 4) E().kindTable[n - 1] = (f == kExtCodeEvents ? 0x1000u : 0x1100u) + (n - 1);
  return 0;
}

}  // namespace

int SetEvent(EventFamily f, void* record) {
  uint32_t* w = static_cast<uint32_t*>(record);
  w[PQDI_EVENT_ADDRESS] &= kzframe::GetMaxAddress();
  if (f == kExtCodeEvents && (w[PQDI_EVENT_ADDRESS] & 1)) return kzframe::HostSetError(err::kNotAligned);
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (w[PQDI_EVENT_ENABLED] == 1) {
    if (const int e = SendSet(f, w)) return e;
  } else if (Stored* held = Held(f, n)) {
    if (const int e = SendCancel(f, held->w)) return e;
  }
  // A refused pass count ('R') after the event went out: the emulator holds
  // the event with the pass count it had, and so does the copy, so that a
  // later cancel or disable reaches the emulator; the call still fails.
  auto refused = [&](int e) {
    uint32_t kept[PQDI_EVENT_WORDS];
    std::memcpy(kept, w, sizeof kept);
    kept[PQDI_EVENT_PASS_COUNT] = EmulatorPass(f, w);
    Keep(f, kept);
    return e;
  };
  if (f == kCodeEvents) {
    if (const int e = Request('R').Byte(0x00).Word(w[PQDI_EVENT_PASS_COUNT]).Byte(0x00).Byte(uint8_t(n - 1)).Send())
      return refused(e);
    if (n >= 1 && n <= 2) E().codePass[n - 1] = w[PQDI_EVENT_PASS_COUNT];
    MarkStatus();
  }
  if ((f == kExtCodeEvents || f == kExtDataEvents) && w[PQDI_EVENT_SEQUENCER_LINK]) {
    if (const int e = SendLevelPass(w)) return refused(e);
  }
  return Keep(f, w);
}

int ReadEvent(EventFamily f, uint32_t n, void* record) { return E().family[f].table.Read(n, record); }

int ListEvents(EventFamily f, EventOperation op, uint32_t count, const uint32_t* numbers) {
  return E().family[f].table.List(
      op, count, numbers, [f](uint32_t* w) { return SendSet(f, w); }, [f](const uint32_t* w) { return SendCancel(f, w); });
}

int SetCodeEventMode(uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  E().codeMode = mode;
  const int r = Resend(kCodeEvents, 1);
  MarkStatus();
  return r;
}
uint32_t CodeEventMode() { return E().codeMode; }

int SetDataEventMode(uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  E().dataMode = mode;
  for (uint32_t n = 1; n <= 2; ++n) {
    const Stored* s = Held(kDataEvents, n);
    if (s && s->w[PQDI_EVENT_ENABLED] == 1) return Resend(kDataEvents, n);
  }
  return 0;
}
uint32_t DataEventMode() { return E().dataMode; }

int SetEventTrigger(int data, uint32_t n, bool on) {
  if (n < 1 || n > 2) return -1;
  E().trigger[data ? 1 : 0][n - 1] = on;
  return Resend(data ? kDataEvents : kCodeEvents, n);
}
bool EventTrigger(int data, uint32_t n) { return n >= 1 && n <= 2 && E().trigger[data ? 1 : 0][n - 1]; }

int SetEventMode(uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  RunState& r = R();
  if (mode == r.eventMode) return 0;
  if (mode == 0xFFFFFFFFu) mode = 0;
  if (mode == 0) {
    r.eventMode = 0;
    TraceClear();
    int e = SendTraceSettings();
    const int second = SendTraceSettings();
    if (e == 0) e = second;
    MarkStatus();
    return e;
  }
  if (mode == 2) {
    r.eventMode = 2;
    TraceClear();
    return MeasureSwitchOn();
  }
  return 0;
}

void ExtEventKinds(uint32_t pair, uint32_t* start, uint32_t* end) {
  *start = pair < 4 ? E().kindTable[2 * pair] : 0;
  *end = pair < 4 ? E().kindTable[2 * pair + 1] : 0;
}

// A level names its extended event by number (bit 31 for a data event);
// the last-level flag becomes level flag 6, the reset flag level flag 7.
int SetSequencerLevel(uint32_t codeEvent, uint32_t level, const uint32_t* record) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  if (level > 3 || !record) return 0;
  EventState::Level& l = E().level[level];
  l.number = record[PQDI_SEQ_LEVEL_EVENT] | (codeEvent == 0 ? 0x80000000u : 0);
  l.flag6 = record[PQDI_SEQ_LEVEL_LAST] != 0;
  l.flag7 = record[PQDI_SEQ_LEVEL_RESET] != 0;
  return 0;
}

void ReadSequencerHits(uint32_t* out) {
  EventState& e = E();
  if (e.hitKey != R().runCount) {
    e.hitKey = R().runCount;
    uint32_t hits[2];
    for (uint8_t j = 0; j < 2; ++j) {
      Request q('S');
      if (q.Byte(0x00).Byte(0x00).Byte(j).Send() != 0) return;
      hits[j] = q.ReplyWord(1) & 0xFFFFFF;
    }
    e.hits[0] = hits[0];
    e.hits[1] = hits[1];
  }
  out[0] = e.hits[0];
  out[1] = e.hits[1];
}

void MarkStatus() {
  ReadStatus(nullptr);
  R().status[15] = 1;
  R().eventStatusFlag = true;
}

}  // namespace kzemu::qe7320
