// Registers: the debugger's ids 0-23 as the emulator's register numbers.
#include "backend.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {

constexpr int kParameterError = 6;

// 0-15 the general registers, 16-23 the dedicated ones; -1 none.
int64_t Number(uint32_t id) {
  if (id < 16) return id;
  // Id 18 becomes 0x80000002. The 64-bit return type keeps such numbers positive, so -1 stays
  // distinct.
  if (id < 24) return 0x80000000u + (id - 16);
  return -1;
}

}  // namespace

int RegRead(uint32_t id, uint32_t* value) {
  const int64_t n = Number(id);
  if (n < 0) return -1;
  Request q('!');
  if (const int r = q.Byte(0x00).Word(uint32_t(n)).Half(1).Send()) return r;
  *value = q.ReplyWord(3);
  return 0;
}

int RegWrite(uint32_t id, uint32_t value) {
  const int64_t n = Number(id);
  if (n < 0) return -1;
  // For id 16, values from 0xFFFFFC01 up are refused before a request is sent.
  if (id == 16 && value >= 0xFFFFFC01u) return kzframe::HostSetError(kParameterError);
  return Request(0x20).Byte(0x00).Word(uint32_t(n)).Half(1).Word(value).Send();
}

int RegReadAll(uint32_t* values, uint8_t mode) {
  Request q(0x22);
  q.Byte(0x00).Byte(mode).Half(24);
  for (uint32_t id = 0; id < 24; ++id) q.Word(uint32_t(Number(id)));
  if (const int r = q.Send()) return r;
  // Tested before the copy, so a reply below 99 bytes leaves values unchanged. The numbers sent
  // above fix the order: values[id] belongs to id.
  if (q.ReplyLength() < 3 + 24 * 4) return kzframe::ReportLinkError(1);
  for (int i = 0; i < 24; ++i) values[i] = q.ReplyWord(3 + 4 * i);
  return 0;
}

}  // namespace kzemu::qe7320
