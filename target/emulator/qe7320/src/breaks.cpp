// Breaks: software, hardware and data breaks and the watch break, which the
// emulator keeps ('P', 'Q', 'R', 'S', 'Z'), and the two ROM breaks that the
// back-end builds from the chip's ROM break registers by memory writes: the
// ROM C-break (8 fixed register pairs) and the ROM patch break (a register
// block the debugger places).
#include <memory>

#include "backend.h"
#include "kzemu/rom_c_breaks.h"
#include "kzemu/envelope.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
constexpr uint8_t kSoftware = 0x80, kHardware = 0x00, kData = 0x01;
constexpr int kDataBreaks = 2, kHardBreaks = 5;
// The break instruction, in the target's (big-endian) byte order.
constexpr uint8_t kBreakCode[2] = {0x9F, 0x30};

uint32_t Number(const PqdiBreakRequest* r) { return r->word2 & 0xFFFF; }
uint32_t Masked(uint32_t address) { return address & kzframe::GetMaxAddress(); }

void PutCode(uint8_t word[4], int half) {
  word[2 * half] = kBreakCode[0];
  word[2 * half + 1] = kBreakCode[1];
}

int ReadWord(uint32_t address, uint8_t out[4]) {
  const TargetAddress at{address, 0, 0};
  uint16_t one = 1;
  return MemRead(&at, 2, &one, out);
}
int WriteWord(uint32_t address, const uint8_t word[4]) {
  const TargetAddress at{address, 0, 0};
  return MemWrite(&at, 2, 1, word);
}
int WriteWordValue(uint32_t address, uint32_t value) {
  const uint8_t word[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return WriteWord(address, word);
}

const kzemu::RomCMemory kRomCMemory{MemRead, MemWrite};

// ------------------------------------------------------------ ROM patch breaks
struct PatchSlot {
  TargetAddress address{};
  bool first = false, second = false;
  uint8_t unpatched[4] = {};
};
struct PatchState {
  uint32_t slots = 0;
  TargetAddress enable{};
  uint32_t enableSize = 0;
  uint32_t base = 0;
  std::unique_ptr<PatchSlot> slot[32];
  bool armed = false;
  uint32_t cache = 0;
};
PatchState& P() {
  static PatchState p;
  return p;
}
uint32_t PatchAddressRegister(uint32_t i) { return P().base + 8u * i; }
uint32_t PatchDataRegister(uint32_t i) { return P().base + 8u * i + 4u; }

int ReadEnable(uint32_t* value) {
  PatchState& p = P();
  uint8_t b[4] = {};
  uint16_t one = 1;
  if (MemRead(&p.enable, p.enableSize, &one, b) != 0) return kzframe::HostSetError(err::kNotFound);
  *value = p.enableSize == 0 ? b[0] : p.enableSize == 1 ? uint32_t(b[0] << 8 | b[1])
                                                         : uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  return 0;
}
int WriteEnableRaw(uint32_t value) {
  PatchState& p = P();
  uint8_t b[4];
  const uint32_t width = 1u << p.enableSize;
  for (uint32_t i = 0; i < width; ++i) b[i] = uint8_t(value >> (8 * (width - 1 - i)));
  return MemWrite(&p.enable, p.enableSize, 1, b);
}
int WriteEnable(uint32_t value) { return WriteEnableRaw(value) != 0 ? kzframe::HostSetError(err::kNotFound) : 0; }
void PatchWord(const PatchSlot& s, uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = s.unpatched[i];
  if (s.first) PutCode(out, 0);
  if (s.second) PutCode(out, 1);
}
}  // namespace

// ------------------------------------------------------------ emulator breaks
int SetSoftBreak(const PqdiBreakRequest* record) {
  const uint32_t address = Masked(record->address.offset);
  uint32_t span = 0;
  // The access size of the bus-width area that holds the byte, 0 without one.
  uint8_t size = uint8_t(kzframe::LookupWidth(address, 1, 0, &span) & 0x7F);
  return Request('P').Byte(0x00).Word(address).Byte(kSoftware).Byte(size).Send();
}

int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode) {
  const uint32_t address = Masked(record->address.offset);
  return Request('Q').Byte(0x00).Word(address).Byte(kSoftware).Byte(mode == 1 ? 0x00 : 0x01).Send();
}

int SetDataBreak(const PqdiBreakRequest* r) {
  const bool compare = r->valueCondition != 0;
  uint8_t condition = uint8_t(r->sizeCode & 0x03);
  if (r->accessMask & 1) condition |= 0x10;
  if (r->accessMask & 2) condition |= 0x20;
  if (compare) condition |= 0x40;
  if (r->sense) condition |= 0x80;
  return Request('P')
      .Byte(0x00)
      .Word(Masked(r->address.offset))
      .Byte(kData)
      .Byte(uint8_t(Number(r) - 1))
      .Word(r->compareValue.low)
      .Word(compare ? r->compareMask.low : 0xFFFFFFFFu)
      .Byte(condition)
      .Byte(0x00)
      .Send();
}

namespace {
// One 'Q' of the break the mode names, or one per number of the kind.
int CancelNumbered(const PqdiBreakRequest* r, uint32_t mode, uint8_t kind, uint32_t number, int count) {
  const uint32_t address = Masked(r->address.offset);
  auto one = [&](uint32_t n) { return Request('Q').Byte(0x00).Word(address).Byte(kind).Byte(uint8_t(n)).Send(); };
  if (mode == 1) return one(number);
  int result = 0;
  for (int n = 0; n < count; ++n) result = one(uint32_t(n));
  return result;
}
}  // namespace

int CancelDataBreak(const PqdiBreakRequest* r, uint32_t mode) {
  return CancelNumbered(r, mode, kData, Number(r) - 1, kDataBreaks);
}

int SetHardBreak(const PqdiBreakRequest* r) {
  const uint32_t n = Number(r);
  if (n < 8) B().hardAddress[n] = r->address;
  const uint32_t address = Masked(r->address.offset);
  if (const int e = Request('P').Byte(0x00).Word(address).Byte(kHardware).Byte(uint8_t(n)).Word(0xFFFFFFFFu).Byte(0).Byte(0).Send())
    return e;
  if (n > 1) return 0;
  return Request('R').Byte(0x00).Word(r->passCount).Byte(0x00).Byte(uint8_t(n)).Send();
}

int CancelHardBreak(const PqdiBreakRequest* r, uint32_t mode) {
  return CancelNumbered(r, mode, kHardware, Number(r), kHardBreaks);
}

int HardBreakHitCount(const PqdiBreakRequest* r) {
  return Request('S').Byte(0x00).Byte(0x00).Byte(uint8_t(Number(r))).Send();
}

uint32_t WatchLinkPattern(uint32_t kind, uint32_t number) {
  switch (kind) {
    case 11: return 0x00000001u;
    case 6: return number < 16 ? 0x00010000u << number : 0;
    case 1: return 0x01000000u;
    case 7: return number < 5 ? 0x08000000u << number : 0;
    case 8: return 0x20000000u;
    default: return 0;
  }
}

int SetWatchBreak(const PqdiWatchRequest* w) {
  if (!S().extraEvent) return 0;
  const uint32_t compared = w->registerMode ? w->offsetValue : Masked(w->address.offset);
  const int e = Request('Z')
                    .Byte(kzemu::ModelByte())
                    .Byte(0x00)
                    .Word(WatchLinkPattern(w->linkKind, w->linkNumber & 0xFFFF))
                    .Word(w->registerCode)
                    .Word(compared)
                    .Word(w->data.low)
                    .Byte(uint8_t(w->size))
                    .Byte(uint8_t(w->condition << 4 | w->registerMode))
                    .Send();
  if (e == 0) B().watchArmed = true;
  return e;
}

// ------------------------------------------------------------ ROM C-breaks
int SetRomCBreak(const PqdiBreakRequest* r) { return kzemu::SetRomCBreak(kRomCMemory, r); }
int CancelRomCBreak(const PqdiBreakRequest* r, uint32_t mode) { return kzemu::CancelRomCBreak(kRomCMemory, r, mode); }
int ArmRomCBreaks(int on) { return kzemu::ArmRomCBreaks(kRomCMemory, on); }

// ------------------------------------------------------------ ROM patch breaks
int InitRomPatchBreaks(uint32_t slots, const TargetAddress* enable, const uint32_t* base) {
  if (!enable || !base || (slots != 8 && slots != 16 && slots != 32)) return -1;
  PatchState& p = P();
  p.slots = slots;
  p.enable = *enable;
  p.enableSize = slots == 8 ? 0 : slots == 16 ? 1 : 2;
  p.base = *base;
  for (auto& s : p.slot) s.reset();
  return 0;
}

int SetRomPatchBreak(const PqdiBreakRequest* r) {
  PatchState& p = P();
  const uint32_t n = Number(r), address = r->address.offset;
  if (n >= p.slots || (address & 1)) return kzframe::HostSetError(err::kCannotSet);
  std::unique_ptr<PatchSlot>& slot = p.slot[n];
  if (!slot) slot = std::make_unique<PatchSlot>();
  uint32_t enable = p.cache;
  if (!p.armed && ReadEnable(&enable) != 0) return -1;
  if (enable & (1u << n)) {
    enable &= ~(1u << n);
    if (WriteEnable(enable) != 0) return -1;
    if (p.armed) p.cache = enable;
  }
  slot->address = r->address;
  const uint32_t w = address & ~3u;
  int shared = -1;
  for (uint32_t m = 0; m < p.slots; ++m)
    if (m != n && p.slot[m] && (p.slot[m]->address.offset & ~3u) == w) shared = int(m);
  uint8_t data[4] = {};
  auto fail = [&](bool sharedWord) {
    slot.reset();
    kzframe::HostSetError(err::kCannotSet);
    if (sharedWord) kzframe::HostSetError(err::kNotFound);
    return -1;
  };
  if (shared < 0) {
    slot->first = address == w;
    slot->second = !slot->first;
    if (p.armed) {
      if (ReadWord(w, slot->unpatched) != 0) return fail(false);
      PatchWord(*slot, data);
    }
  } else {
    PatchSlot& m = *p.slot[shared];
    m.first = m.second = slot->first = slot->second = true;
    if (p.armed) {
      for (int i = 0; i < 4; ++i) slot->unpatched[i] = m.unpatched[i];
      PatchWord(*slot, data);
      if (WriteWord(PatchDataRegister(uint32_t(shared)), data) != 0) return fail(false);
    }
  }
  if (p.armed && WriteWord(PatchDataRegister(n), data) != 0) return fail(shared >= 0);
  if (WriteWordValue(PatchAddressRegister(n), w) != 0) return fail(shared >= 0);
  if (!p.armed) return 0;
  p.cache |= 1u << n;
  if (WriteEnableRaw(p.cache) != 0) {
    p.cache &= ~(1u << n);
    return fail(shared >= 0);
  }
  return 0;
}

int CancelRomPatchBreak(const PqdiBreakRequest* r, uint32_t mode) {
  PatchState& p = P();
  if (mode == 0) {
    for (uint32_t i = 0; i < p.slots; ++i) {
      p.slot[i].reset();
      if (p.armed) {
        p.cache &= ~(1u << i);
        if (WriteEnable(p.cache) != 0) return -1;
      }
    }
    return 0;
  }
  const uint32_t address = r->address.offset, w = address & ~3u;
  for (uint32_t i = 0; i < p.slots; ++i) {
    std::unique_ptr<PatchSlot>& slot = p.slot[i];
    if (!slot) continue;
    if (slot->address.offset == address) {
      slot.reset();
      if (p.armed) {
        p.cache &= ~(1u << i);
        if (WriteEnable(p.cache) != 0) return -1;
      }
    } else if ((slot->address.offset & ~3u) == w) {
      const bool own = slot->address.offset == w;
      slot->first = own;
      slot->second = !own;
      if (p.armed) {
        uint8_t data[4];
        PatchWord(*slot, data);
        if (WriteWord(PatchDataRegister(i), data) != 0) return kzframe::HostSetError(err::kNotFound);
      }
    }
  }
  return 0;
}

int ArmRomPatchBreaks(int on) {
  PatchState& p = P();
  if (p.armed == (on != 0)) return 0;
  p.armed = on != 0;
  uint32_t mask = 0;
  for (uint32_t i = 0; i < p.slots; ++i)
    if (p.slot[i]) mask |= 1u << i;
  if (mask == 0) return 0;
  if (p.armed) {
    if (ReadEnable(&p.cache) != 0) return -1;
    if (p.cache & mask) {
      if (WriteEnable(p.cache & ~mask) != 0) return -1;
    }
  }
  bool failed = false;
  for (uint32_t i = 0; i < p.slots; ++i) {
    if (!p.slot[i]) continue;
    if (!p.armed) {
      p.cache &= ~(1u << i);
      continue;
    }
    PatchSlot& s = *p.slot[i];
    uint8_t data[4];
    if (ReadWord(s.address.offset & ~3u, s.unpatched) != 0) {
      failed = true;
      continue;
    }
    PatchWord(s, data);
    if (WriteWord(PatchDataRegister(i), data) != 0) {
      failed = true;
      continue;
    }
    p.cache |= 1u << i;
  }
  if (WriteEnable(p.cache) != 0) return -1;
  return failed ? kzframe::HostSetError(err::kNotFound) : 0;
}

}  // namespace kzemu::qe7320
