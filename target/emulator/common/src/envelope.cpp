// Chip id and model byte, error replies and block sizes by link kind.
#include "kzemu/envelope.h"

#include "kzcomm/short_commands.h"
#include "pqdi_frame.h"

namespace kzemu {

namespace {
// Keeps the chip id chosen by a chip class, turns error replies into host errors and sets the
// block sizes by device kind. The id is one static behind the setter, the getters and the reset:
// zero at first, and unchanged by a refused class. The decoder has to be installed before the
// frame's reply check can use it.
uint32_t& ChipId() {
  static uint32_t id = 0;
  return id;
}
}  // namespace

int SetChipClass(uint32_t chipClass) {
  switch (chipClass) {
    case 3:
      ChipId() = 354;
      return 0;
    case 4:
      ChipId() = 356;
      return 0;
    case 0x1004:
      ChipId() = 4452;
      return 0;
    default:
      return kzframe::HostSetError(6);
  }
}

uint32_t GetChipId() { return ChipId(); }
// The low 12 bits decide: 4452 is 0x1164 and 356 is 0x164, so both give 'd', while 354 and an
// unset id give 'b'.
uint8_t ModelByte() { return (ChipId() & 0xFFF) == 356 ? 'd' : 'b'; }
void ResetChip() { ChipId() = 0; }

const IceErrorRow IceErrorTable[] = {
    {0x00, 0},    {0x01, 6},    {0x02, 1028}, {0x03, 1043}, {0x40, 1036}, {0x41, 5124},
    {0x42, 1025}, {0x43, 1046}, {0x80, 6},    {0x81, 6},    {0x82, 6},    {0x83, 6},
    {0x84, 285},  {0xC0, 6},    {0xF0, 6},    {0xF1, 6},    {0xFE, 6},    {0xFF, 6},
    {-1, 6},
};

void DecodeErrorEntries(const uint8_t* reply, const IceErrorRow* table, int entryBytes) {
  const int count = static_cast<int8_t>(reply[0]);
  // The entries lie within the 65536-byte reply.
  const int most = (65536 - 1) / entryBytes;
  // An entry is a code, the flag and four address bytes, so 7 bytes leave 2 for the flag.
  const int flagBytes = entryBytes - 5;
  const uint8_t* entry = reply + 1;
  for (int i = 0; i < count && i < most; ++i, entry += entryBytes) {
    // The row with -1 stops the search and carries 6, so an unknown code ends the decoding as a
    // hardware error.
    const IceErrorRow* row = table;
    while (row->emulatorCode != -1 && row->emulatorCode != entry[0]) ++row;
    if (row->debuggerCode == 6) {
      kzframe::HostSetError(kHardwareError);
      return;
    }
    const uint16_t flag = flagBytes == 2 ? static_cast<uint16_t>(entry[1] << 8 | entry[2]) : entry[1];
    const uint8_t* a = entry + 1 + flagBytes;
    if (flag != 0) {
      const uint32_t address = (static_cast<uint32_t>(a[0]) << 24 | a[1] << 16 | a[2] << 8 | a[3]) &
                               kzframe::GetMaxAddress();
      kzframe::HostSetErrorAddress(row->debuggerCode, address);
    } else {
      kzframe::HostSetError(row->debuggerCode);
    }
  }
}

void DecodeErrorReply(const uint8_t* reply) { DecodeErrorEntries(reply, IceErrorTable, 7); }

void InstallReplyDecoder() { kzframe::SetReplyDecoder(DecodeErrorReply); }

void ApplyBlockSizes(int32_t deviceKind) {
  switch (deviceKind) {
    case kzcomm::kDeviceRS:
      kzcomm::SetComNumber(4000, 4000);
      break;
    case kzcomm::kDeviceLAN:
      kzcomm::SetComNumber(31992, 31992);
      break;
    case kzcomm::kDeviceUSB:
      kzcomm::SetComNumber(63992, 63992);
      break;
    default:
      break;
  }
}

}  // namespace kzemu
