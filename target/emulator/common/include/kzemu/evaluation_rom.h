// The evaluation-ROM step of the emulator back-ends' initialisation: when
// the chip's evaluation register pair at 0x7012 reads 0x86 and 0xFF79 (in
// either order), the size code of the external evaluation ROM's area goes
// to 0x7010, over each back-end's own memory commands.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace kzemu {

using MemoryRead = int (*)(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
using MemoryWrite = int (*)(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);

// record: words 0 and 3 the area's first and last address, word 4 flags
// (bit 1 set: no bit 7 in the code). 0, or -1 after a failed access.
int EvaluationRomStep(const uint32_t record[7], MemoryRead read, MemoryWrite write);

}  // namespace kzemu
