// Software breaks: the emulator keeps them ('P' and 'Q' of kind 0x80).
#include "backend.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
constexpr uint8_t kSoftware = 0x80;
}  // namespace

int SetSoftBreak(const PqdiBreakRequest* record) {
  const uint32_t address = record->address.offset & kzframe::GetMaxAddress();
  uint32_t span = 0;
  // The access size of the bus-width area that holds the byte, 0 without one.
  uint8_t size = uint8_t(kzframe::LookupWidth(address, 1, 0, &span) & 0x7F);
  return Request('P').Byte(0x00).Word(address).Byte(kSoftware).Byte(size).Send();
}

int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode) {
  const uint32_t address = record->address.offset & kzframe::GetMaxAddress();
  return Request('Q').Byte(0x00).Word(address).Byte(kSoftware).Byte(mode == 1 ? 0x00 : 0x01).Send();
}

}  // namespace kzemu::qe7320
