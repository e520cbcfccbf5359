// QE7310 event modes ('S' with the code events' pass counts), the status
// mark, and the trace state that the trace control request 'p' carries:
// control, buffer-full mode and the run-mode flag; the trace data area 'w'
// and the clear 'r'.
#include "backend.h"
#include "kzcomm/short_commands.h"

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
int SendModes(bool data) {
  const EventState& e = E();
  Request q(0x53);
  q.Byte(uint8_t(data ? e.dataMode : e.codeMode)).Byte(data ? 1 : 0);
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

int SetCodeEventMode(uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  E().codeMode = mode;
  if (const int r = SendModes(false)) return r;
  MarkStatus();
  return 0;
}

int SetDataEventMode(uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  if (mode == E().dataMode) return 0;
  E().dataMode = mode;
  return SendModes(true);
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

int TraceClear() { return kzcomm::IceSendShort(0x0172, 0, -1); }

}  // namespace kzemu::qe7310
