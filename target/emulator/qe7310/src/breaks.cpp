// QE7310 breaks: the kind byte K, software breaks 'W' and 'X', hardware
// breaks '[' and backslash with the remembered K = 1 break, and the mode
// byte of command 0x60.
#include "backend.h"
#include "kzcomm/short_commands.h"
#include "pqdi_access_map.h"

namespace kzemu::qe7310 {

namespace {
constexpr uint32_t kHardBreakMax = 5;

struct Remembered {
  PqdiBreakRequest record{};
  bool remembered = false, sentOnce = false;
};
Remembered& H() {
  static Remembered h;
  return h;
}

uint32_t Address(const PqdiBreakRequest* record) { return record->address.offset & kzframe::GetMaxAddress(); }

int SendHard(const PqdiBreakRequest* record) {
  return Request(0x5B).Word(Address(record)).Byte(KindByte(record)).Send();
}

int Cancel(uint8_t code, const PqdiBreakRequest* record, uint32_t mode) {
  Request q(code);
  q.Byte(KindByte(record)).Byte(uint8_t(mode));
  if (mode == 1)
    q.Word(Address(record));
  else
    q.Unset(4);
  return q.Send();
}
}  // namespace

// The break type is the record's second word, its 16-bit number the third.
uint8_t KindByte(const PqdiBreakRequest* record) {
  const uint32_t type = record->kind;
  if (type < 1 || type > 3) return 0;
  return uint16_t(record->word2) == kHardBreakMax + 2 ? 1 : 2;
}

int SetSoftBreak(const PqdiBreakRequest* record) {
  if (const int r = RunningCheck()) return r;
  const uint32_t address = Address(record);
  uint32_t span = 0;
  const uint32_t size = kzframe::LookupWidth(address, 1, 0, &span) & 0x7F;
  return Request(0x57).Word(address).Byte(KindByte(record)).Byte(uint8_t(size)).Send();
}

int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  return Cancel(0x58, record, mode);
}

int SetHardBreak(const PqdiBreakRequest* record) {
  if (const int r = RunningCheck()) return r;
  if (KindByte(record) == 1) {
    H().record = *record;
    H().remembered = true;
    H().sentOnce = false;
  }
  return SendHard(record);
}

int CancelHardBreak(const PqdiBreakRequest* record, uint32_t mode) {
  if (const int r = RunningCheck()) return r;
  if (KindByte(record) == 1) H().remembered = false;
  return Cancel(0x5C, record, mode);
}

void ResendHardBreak() {
  Remembered& h = H();
  if (h.remembered && h.sentOnce)
    SendHard(&h.record);  // its result is not looked at
  else
    h.sentOnce = true;
}

ModeByte& Mode() {
  static ModeByte m;
  return m;
}

int SendMode(const ModeByte& next) {
  if (const int r = kzcomm::IceSendShort(0x0260, next.Value(), -1)) return r;
  Mode() = next;
  return 0;
}

}  // namespace kzemu::qe7310
