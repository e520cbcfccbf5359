// Registers by the debugger's ids 0-23, the software breaks and the two
// timer commands of the monitor.
#include "monitor.h"
#include "pqdi_frame.h"

namespace kzmon {

int RegRead(uint32_t id, uint32_t* value) {
  if (const int r = RunningCheck()) return r;
  Request q(0x11);
  if (const int r = Send(q.Byte(uint8_t(id)))) return r;
  *value = q.ReplyWord(1);
  return 0;
}

int RegWrite(uint32_t id, uint32_t value) {
  if (const int r = RunningCheck()) return r;
  if (id == 16 && value > 0xFFFFFC00u) return kzframe::HostSetError(err::kParameter);
  return Send(Request(0x10).Byte(uint8_t(id)).Word(value));
}

int RegReadAll(uint32_t* values) {
  if (const int r = RunningCheck()) return r;
  Request q(0x12);
  if (const int r = Send(q)) return r;
  if (q.ReplyLength() < 1 + 24 * 4) return kzframe::HostSetError(err::kLink);
  for (int i = 0; i < 24; ++i) values[i] = q.ReplyWord(1 + 4 * i);
  return 0;
}

int SetSoftBreak(const PqdiBreakRequest* record) {
  if (const int r = RunningCheck()) return r;
  return Send(Request(0x57).Word(record->address.offset & kzframe::GetMaxAddress()).Byte(uint8_t(record->kind)));
}

int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t kind) {
  if (const int r = RunningCheck()) return r;
  Request q(0x58);
  q.Byte(uint8_t(record->kind)).Byte(uint8_t(kind));
  if (kind == 1)
    q.Word(record->address.offset & kzframe::GetMaxAddress());
  else
    q.Unset(4);
  return Send(q);
}

int ReadTimer(uint32_t* record) {
  if (const int r = RunningCheck()) return r;
  Request q(0x62);
  if (const int r = Send(q)) return r;
  record[0] = 1;
  record[3] = record[4] = 0;
  record[5] = q.ReplyWord(1);
  record[6] = record[7] = 0;
  record[8] = q.ReplyWord(5);
  return 0;
}

int ClearTimer() {
  if (const int r = RunningCheck()) return r;
  // The one byte 'a' (the short command 0x0161 without an argument byte),
  // through the back-end's own exchange, so that a monitor that stays
  // silent marks the link lost and no later request waits again.
  Request q('a');
  return Send(q);
}

}  // namespace kzmon
