// The ROM C-breaks of the emulator back-ends: eight slots whose address and
// data registers (0x70B0 + 8n and 0x70B4 + 8n) hold a word of the ROM with
// the break instruction patched in; armed (address bit 31) between a start
// and the next stop. Over each back-end's own memory commands.
#pragma once

#include <cstdint>

#include "kzemu/evaluation_rom.h"
#include "pqdi.h"

namespace kzemu {

struct RomCMemory {
  MemoryRead read;
  MemoryWrite write;
};

// 275 pushed for a number of 8 or more or an odd address, or when the
// registers cannot be written (the slot is then freed); 1028 while running.
int SetRomCBreak(const RomCMemory& memory, const PqdiBreakRequest* record);
// Mode 0 frees every slot (nothing is written); else the slot of the
// address, a slot sharing its word getting its own patch back.
int CancelRomCBreak(const RomCMemory& memory, const PqdiBreakRequest* record, uint32_t mode);
// on 1 before a start, 0 after a failed start or at the stop.
int ArmRomCBreaks(const RomCMemory& memory, int on);

}  // namespace kzemu
