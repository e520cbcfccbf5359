// The evaluation-ROM step: two halfword reads of 0x7012, one byte to 0x7010.
#include "kzemu/evaluation_rom.h"

namespace kzemu {

// Reads one register twice and, if the values are 0x0086 and 0xFF79 in either order, writes a size
// code; a failed access gives -1.
int EvaluationRomStep(const uint32_t record[7], MemoryRead read, MemoryWrite write) {
  const TargetAddress reg{0x7012, 0, 0};
  uint16_t v[2];
  for (uint16_t& value : v) {
    uint8_t b[2] = {};
    uint16_t one = 1;
    if (read(&reg, 1, &one, b) != 0) return -1;
    value = uint16_t(b[0] << 8 | b[1]);
  }
  if (!((v[0] == 0x0086 && v[1] == 0xFF79) || (v[0] == 0xFF79 && v[1] == 0x0086))) return 0;
  const uint64_t size = uint64_t(record[3]) - record[0] + 1;
  // A size of 0x30000 gives 1, or 0x81 when bit 1 of record[4] is clear.
  uint8_t code = size <= 0x20000 ? 0 : size <= 0x40000 ? 1 : size <= 0x60000 ? 2 : size <= 0x80000 ? 3 : size <= 0xA0000 ? 4 : 5;
  if (!(record[4] & 2)) code |= 0x80;
  const TargetAddress at{0x7010, 0, 0};
  return write(&at, 0, 1, &code) != 0 ? -1 : 0;
}

}  // namespace kzemu
