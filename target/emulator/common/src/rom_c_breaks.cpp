// The ROM C-break slots and their registers.
#include "kzemu/rom_c_breaks.h"

#include <memory>

#include "pqdi_frame.h"

namespace kzemu {

namespace {
// Keeps up to eight ROM breaks, each a slot with the requested address and a copy of its target
// word patched with the break instruction. Setting a break reads the word, patches it, and writes
// the slot's data register and then its address register; arming is a separate step over the used
// slots. Slots that share a word depend on each other, so setting or cancelling one also rewrites
// its neighbour.
constexpr int kCannotSet = 275, kRunning = 1028;
// The break instruction, in the target's (big-endian) byte order.
constexpr uint8_t kBreakCode[2] = {0x9F, 0x30};
constexpr int kRomCSlots = 8;
// Clears the two low bits among others: 0x1006 gives the word 0x1004, and the break then goes into
// half (0x1006 - 0x1004) / 2 = 1.
constexpr uint32_t kRomCWordMask = 0x1FFFFC;

struct RomCSlot {
  TargetAddress address{};
  uint8_t patch[4] = {};
};
std::unique_ptr<RomCSlot> g_romC[kRomCSlots];
uint32_t AddressRegister(int n) { return 0x70B0u + 8u * uint32_t(n); }
uint32_t DataRegister(int n) { return 0x70B4u + 8u * uint32_t(n); }
uint32_t Number(const PqdiBreakRequest* r) { return r->word2 & 0xFFFF; }

void PutCode(uint8_t word[4], int half) {
  word[2 * half] = kBreakCode[0];
  word[2 * half + 1] = kBreakCode[1];
}
int ReadWord(const RomCMemory& m, uint32_t address, uint8_t out[4]) {
  const TargetAddress at{address, 0, 0};
  uint16_t one = 1;
  return m.read(&at, 2, &one, out);
}
int WriteWord(const RomCMemory& m, uint32_t address, const uint8_t word[4]) {
  const TargetAddress at{address, 0, 0};
  return m.write(&at, 2, 1, word);
}
int WriteWordValue(const RomCMemory& m, uint32_t address, uint32_t value) {
  const uint8_t word[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return WriteWord(m, address, word);
}
int Fail(int n) {
  g_romC[n].reset();
  return kzframe::HostSetError(kCannotSet);
}
}  // namespace

int SetRomCBreak(const RomCMemory& m, const PqdiBreakRequest* r) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(kRunning);
  const uint32_t n = Number(r);
  const uint32_t address = r->address.offset;
  if (n >= kRomCSlots || (address & 1)) return kzframe::HostSetError(kCannotSet);
  std::unique_ptr<RomCSlot>& slot = g_romC[n];
  if (!slot) slot = std::make_unique<RomCSlot>();
  // From here on a failure empties the slot, even one that held an earlier break.
  slot->address = r->address;
  const uint32_t w = address & kRomCWordMask;
  if (ReadWord(m, w, slot->patch) != 0) return Fail(int(n));
  int shared = -1;
  for (int k = 0; k < kRomCSlots; ++k)
    if (k != int(n) && g_romC[k] && (g_romC[k]->address.offset & kRomCWordMask) == w) shared = k;
  if (shared < 0) {
    PutCode(slot->patch, int((address - w) / 2));
  } else {
    // Breaks at 0x1004 and 0x1006 share a word, so both slots get the instruction in both halves,
    // and either data register supplies the two breaks.
    PutCode(g_romC[shared]->patch, 0);
    PutCode(g_romC[shared]->patch, 1);
    if (WriteWord(m, DataRegister(shared), g_romC[shared]->patch) != 0) return Fail(int(n));
    PutCode(slot->patch, 0);
    PutCode(slot->patch, 1);
  }
  if (WriteWord(m, DataRegister(int(n)), slot->patch) != 0) return Fail(int(n));
  // The address goes in with bit 31 clear; ArmRomCBreaks sets that bit.
  if (WriteWordValue(m, AddressRegister(int(n)), w) != 0) return Fail(int(n));
  return 0;
}

int CancelRomCBreak(const RomCMemory& m, const PqdiBreakRequest* r, uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(kRunning);
  // Mode 0 empties the slots without a target access and without reading the request.
  if (mode == 0) {
    for (auto& slot : g_romC) slot.reset();
    return 0;
  }
  const uint32_t address = r->address.offset, w = address & kRomCWordMask;
  for (int i = 0; i < kRomCSlots; ++i) {
    std::unique_ptr<RomCSlot>& slot = g_romC[i];
    if (!slot) continue;
    if (slot->address.offset == address) {
      slot.reset();
    } else if ((slot->address.offset & kRomCWordMask) == w) {
      // The neighbour's patch may hold the instruction in both halves. Reading the word again
      // brings back the original contents, and its own half alone is then patched.
      if (const int e = ReadWord(m, w, slot->patch)) return e;
      PutCode(slot->patch, int((slot->address.offset - w) / 2));
      if (const int e = WriteWord(m, DataRegister(i), slot->patch)) return e;
    }
  }
  return 0;
}

// Empty slots are skipped. For slot 1 at 0x1006, register 0x70B8 gets 0x80001004 when on is 1 and
// 0x00001004 for other values.
int ArmRomCBreaks(const RomCMemory& m, int on) {
  for (int i = 0; i < kRomCSlots; ++i) {
    if (!g_romC[i]) continue;
    const uint32_t w = g_romC[i]->address.offset & kRomCWordMask;
    if (const int e = WriteWordValue(m, AddressRegister(i), on == 1 ? w | 0x80000000u : w)) return e;
  }
  return 0;
}

}  // namespace kzemu
