// The reset follow-up of the emulator back-ends: after the reset command,
// the after-reset mode byte, the stored mode register and, on an extended
// core whose mode register is at 0x7FD, the mode pin's choice of the reset
// vector; over each back-end's own memory, register and verify requests.
#pragma once

#include <cstdint>

#include "kzemu/evaluation_rom.h"
#include "pqdi_access_map.h"

namespace kzemu {

struct ResetAccess {
  MemoryRead read;
  MemoryWrite write;
  int (*writeRegister)(uint32_t id, uint32_t value);
  kzframe::VerifyRead readVerify;
  kzframe::VerifySet setVerify;
};

// The after-reset mode byte and the stored mode register (also the end of
// the initialisation); 0 or the first failure's result.
int AfterResetMode(const ResetAccess& access);
// AfterResetMode, then on the extended core: mode pin 255 takes 2 when bit 3 of the byte at 0x7FD is set, else 1; pin 2
// clears the byte's bit 2 (bits 0-1 kept), pin 1 sets it, for the read of
// the vector at 0xFFFFC into the program counter (unless it reads
// 0xFFFFFFFF); the byte is then written back. Verify is off meanwhile.
// 0, or the first failure's result.
int ResetFollowUp(bool extendedCore, const ResetAccess& access);

}  // namespace kzemu
