// QE7310 code and data events ('P', 'Q' and the shared event copies), the
// event modes ('S' with the code events' pass counts), the sequencer hit
// counts ('U'), the status mark, and the trace state that the trace control request 'p' carries:
// control, buffer-full mode and the run-mode flag; the trace data area 'w'
// and the clear 'r'.
#include <cstring>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzemu/event_table.h"

namespace kzemu::qe7310 {

EventState& E() {
  static EventState e;
  return e;
}

TraceState& T() {
  static TraceState t;
  return t;
}

namespace {
// The words of the debugger's event record that the QE7310 reads.
enum : int {
  kHasAddress = 3, kHasMask = 4, kAddress = 5, kMask = 8, kHasData = 9, kHasDataMask = 10, kData = 11,
  kDataMask = 14, kNot = 18, kAccess = 21, kSize = 22, kPass = 25,
};

kzemu::EventFamilyTable& Table(bool data) {
  static kzemu::EventFamilyTable code(2), dataEvents(2);
  return data ? dataEvents : code;
}

// 'P' for the record, normalised in place first.
int SendEvent(bool data, uint32_t* w) {
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (Chip12() == 98) {
    w[kHasData] = w[kHasDataMask] = 0;
  } else if (!data) {
    w[kHasData] = w[kHasDataMask] = w[kNot] = 0;
  } else if (w[kHasData]) {
    w[kHasMask] = 0;
  }
  uint32_t a = w[kAddress], m1 = w[kMask], v = w[kData + 1], m2 = w[kDataMask + 1];
  if (!w[kHasMask]) m1 = 0;
  if (!w[kHasDataMask]) m2 = 0;
  if (!w[kHasAddress]) {
    a = m1 = 0;
    w[kHasMask] = 0;
  }
  if (!w[kHasData]) {
    w[kHasDataMask] = w[kNot] = 0;
    v = m2 = 0;
  }
  if (!data) {
    w[kAccess] = w[kSize] = 0;
    a &= ~1u;
    m1 &= ~1u;
    w[kAddress] = a;
    w[kMask] = m1;
  }
  const uint32_t trigger = n >= 1 && n <= 2 ? E().trigger[data ? 1 : 0][n - 1] : 0;
  const uint8_t switches1 = uint8_t((w[kHasAddress] ? 0x80 : 0) | (w[kHasMask] ? 0x40 : 0));
  const uint8_t switches2 = uint8_t((w[kHasData] ? 0x80 : 0) | (w[kHasDataMask] ? 0x40 : 0) | (w[kNot] ? 0x02 : 0));
  const uint8_t kind = data ? uint8_t((w[kAccess] & 0xFF) | ((w[kSize] & 3) << 4)) : 0;
  return Request(0x50).Byte(uint8_t(n + (data ? 2 : 0))).Byte(uint8_t(trigger)).Word(a).Word(m1).Byte(switches1)
      .Word(v).Word(m2).Byte(switches2).Byte(kind).Unset(4).Send();
}

int CancelEvent(bool data, const uint32_t* w) {
  return kzcomm::IceSendShort(0x0251, int32_t(uint8_t(w[PQDI_EVENT_NUMBER] + (data ? 2 : 0))), -1);
}

int SendModes(bool data, uint32_t mode) {
  const EventState& e = E();
  Request q(0x53);
  q.Byte(uint8_t(mode)).Byte(data ? 1 : 0);
  if (data) {
    q.Unset(14);
  } else {
    for (uint32_t pass : e.passCount) q.Unset(3).Word(pass);
  }
  return q.Send();
}

// Reads the status and marks it changed (word 15) in the cache.
void MarkStatus() {
  ReadStatus(nullptr);
  R().status[15] = 1;
  E().hits[0] = E().hits[1] = 0;
}
}  // namespace

int SetEvent(bool data, void* record) {
  uint32_t* w = static_cast<uint32_t*>(record);
  w[kAddress] &= kzframe::GetMaxAddress();
  const uint32_t n = w[PQDI_EVENT_NUMBER];
  if (w[PQDI_EVENT_ENABLED] == 1) {
    if (const int r = SendEvent(data, w)) return r;
  } else if (Table(data).Held(n)) {
    if (const int r = CancelEvent(data, w)) return r;
  }
  if (!data) {
    uint32_t* pass = n >= 1 && n <= 2 ? &E().passCount[n - 1] : nullptr;
    const uint32_t old = pass ? *pass : 0;
    if (pass) *pass = w[kPass];
    // A refused pass count keeps the one the emulator has. The event itself
    // is what the emulator took ('P') or let go ('Q'): its copy is kept all
    // the same, with that pass count, so that a later cancel or disable
    // reaches the emulator.
    if (const int r = SendModes(false, E().codeMode)) {
      uint32_t kept[PQDI_EVENT_WORDS];
      std::memcpy(kept, w, sizeof kept);
      if (pass) *pass = kept[kPass] = old;
      Table(data).Store(kept);
      return r;
    }
    MarkStatus();
  }
  return Table(data).Store(w);
}

int ReadEvent(bool data, uint32_t n, void* record) { return Table(data).Read(n, record); }

int ListEvents(bool data, kzemu::EventOperation op, uint32_t count, const uint32_t* numbers) {
  return Table(data).List(
      op, count, numbers, [data](uint32_t* w) { return SendEvent(data, w); },
      [data](const uint32_t* w) { return CancelEvent(data, w); });
}

uint32_t EnabledPassCount(uint32_t n) {
  const kzemu::StoredEvent* s = Table(false).Held(n);
  return s && s->w[PQDI_EVENT_ENABLED] == 1 ? E().passCount[n - 1] : 0;
}

int SetTrigger(uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    const bool data = (i & 1) != 0;
    const uint32_t n = uint32_t(i / 2 + 1);
    uint32_t& slot = E().trigger[data ? 1 : 0][n - 1];
    const uint32_t old = slot;
    slot = value;
    kzemu::StoredEvent* s = Table(data).Held(n);
    // A refused event keeps the trigger the emulator has for it.
    if (s && s->w[PQDI_EVENT_ENABLED] == 1)
      if (const int r = SendEvent(data, s->w)) return slot = old, r;
  }
  return 0;
}

int ReadHits(uint32_t* out) {
  EventState& e = E();
  if (e.hitKey != R().runCount) {
    e.hitKey = R().runCount;
    Request q(0x55);
    if (const int r = q.Send()) return r;
    e.hits[0] = q.ReplyWord(1) & 0xFFFFFF;
    e.hits[1] = q.ReplyWord(5) & 0xFFFFFF;
  }
  out[0] = e.hits[0];
  out[1] = e.hits[1];
  return 0;
}

int SetCodeEventMode(uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  // The modes are kept after a good reply: a refused one leaves the mode
  // the emulator has.
  if (const int r = SendModes(false, mode)) return r;
  E().codeMode = mode;
  MarkStatus();
  return 0;
}

int SetDataEventMode(uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  if (mode == E().dataMode) return 0;
  if (const int r = SendModes(true, mode)) return r;
  E().dataMode = mode;
  return 0;
}

int SendTraceControl(uint32_t control, uint32_t bfMode, uint32_t runFlag) {
  return Request('p').Byte(control != 2 ? 1 : 0).Byte(uint8_t(bfMode)).Byte(bfMode != 0 || runFlag != 1 ? 1 : 0)
      .Byte(0x00).Byte(0x00).Send();
}

int SetTraceControl(uint32_t value) {
  const uint32_t control = value == 0 ? 2 : value == 1 ? 3 : value;
  TraceState& t = T();
  if (control == t.control) return 0;
  if (const int r = SendTraceControl(control, t.bfMode, t.runFlag)) return r;
  t.control = control;
  return 0;
}

int SetBfMode(uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  TraceState& t = T();
  if (mode == t.bfMode) return 0;
  if (const int r = SendTraceControl(t.control, mode, t.runFlag)) return r;
  t.bfMode = mode;
  return 0;
}

int SetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode) {
  if (Chip12() != 100) return 0;
  const uint32_t at = address->offset & kzframe::GetMaxAddress();
  if (const int r = Request('w').Byte(uint8_t(mode)).Word(at).Word(value).Send()) return r;
  TraceState& t = T();
  t.area = TargetAddress{at, 0, 0};
  t.areaValue = value;
  t.areaMode = mode;
  return 0;
}

int TraceClear() {
  if (const int r = kzcomm::IceSendShort(0x0172, 0, -1)) return r;
  // A cleared running trace starts with a fresh instruction.
  if (T().control == 2 && R().running) T().fetchLeft = 0;
  T().nextFrame = -1;
  return 0;
}

}  // namespace kzemu::qe7310
