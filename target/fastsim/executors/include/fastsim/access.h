// The access protocol of the simulated program's loads and stores, with
// the common case inline: a present page, the read attribute on every
// halfword touched, no hook, no wait other than 1, no data break. Anything
// else goes through the engine's slow paths, which carry out every step.
#pragma once
#include <cstring>

#include "fastsim/engine.h"

namespace kzfs {

enum : uint32_t { kByte = 1, kHalf = 2, kWord = 4 };

// A word's two halfwords at once (i is not the page's last halfword): the
// flags of i in the low byte and of i + 1 in the high byte, and the data.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
inline uint32_t FlagPair(const Page* p, uint32_t i) {
  uint16_t w;
  std::memcpy(&w, &p->flags[i], 2);
  return w;
}
inline uint32_t DataWord(const Page* p, uint32_t i) {
  uint32_t w;
  std::memcpy(&w, &p->data[i], 4);
  return w << 16 | w >> 16;
}
inline void StoreDataWord(Page* p, uint32_t i, uint32_t value) {
  const uint32_t w = value << 16 | value >> 16;
  std::memcpy(&p->data[i], &w, 4);
}

// The common case of a read of size bytes at a (access cycles 1); false when
// the slow path must run the access.
// Traced: the data trace is looked at (the threaded loops run only with
// the trace off and leave it out).
template <uint32_t Size, bool Traced = true>
inline bool TryReadData(uint32_t a, uint32_t* value) {
  Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (p && (Size != kWord || i != kPageHalfwords - 1)) {
    const uint32_t f = Size == kWord ? FlagPair(p, i) : p->flags[i];
    constexpr uint32_t kMask = Size == kWord ? (kRead << 8 | kRead | kSpecial | kHasDataBreak)
                                             : (kRead | kSpecial | kHasDataBreak);
    constexpr uint32_t kWant = Size == kWord ? (kRead << 8 | kRead) : kRead;
    if ((f & kMask) == kWant) {
      // Written only when missing (no store for a later read of the flags to wait on).
      if (!(f & kAccRead)) p->flags[i] = uint8_t(f | kAccRead);
      if constexpr (Size == kWord) *value = DataWord(p, i);
      else if constexpr (Size == kHalf) *value = p->data[i];
      else *value = (a & 1) ? p->data[i] & 0xFF : p->data[i] >> 8;
      if (Traced && (g.traceControl & 0x10)) [[unlikely]] TraceAppend(a, 2);
      return true;
    }
  }
  return false;
}

// The common case of a write of the low size bytes of value at a (access
// cycles 1): 0 when the slow path must run the access, else 1, or 2 when the
// page holds code (the store invalidated what it overwrote).
template <uint32_t Size, bool Traced = true>
inline uint32_t TryWriteDataAt(uint32_t a, uint32_t value) {
  Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (p && (Size != kWord || i != kPageHalfwords - 1)) {
    const uint32_t f = Size == kWord ? FlagPair(p, i) : p->flags[i];
    constexpr uint32_t kMask = Size == kWord ? ((kRead | kCont) << 8 | kRead | kSpecial | kHasDataBreak | kCont)
                                             : (kRead | kSpecial | kHasDataBreak | kCont);
    constexpr uint32_t kWant = Size == kWord ? (kRead << 8 | kRead) : kRead;
    if ((f & kMask) == kWant) {
      if (!(f & kAccWrite)) p->flags[i] = uint8_t(f | kAccWrite);
      if (Traced && (g.traceControl & 0x10)) [[unlikely]] TraceAppend(a, 3);
      if constexpr (Size == kWord) {
        StoreDataWord(p, i, value);
      } else if constexpr (Size == kHalf) {
        p->data[i] = uint16_t(value);
      } else {
        uint16_t& h = p->data[i];
        h = (a & 1) ? uint16_t((h & 0xFF00) | (value & 0xFF)) : uint16_t((value & 0xFF) << 8 | (h & 0xFF));
      }
      if (p->code) [[unlikely]] {
        InvalidateProgramStore(p, a);
        if (Size == kWord) InvalidateProgramStore(p, a + 2);
        return 2;
      }
      return 1;
    }
  }
  return 0;
}
template <uint32_t Size>
inline bool TryWriteData(uint32_t a, uint32_t value) {
  return TryWriteDataAt<Size>(a, value) != 0;
}

// Reads and writes of the simulated program: the access cycles.
template <uint32_t Size>
inline uint32_t ReadData(uint32_t a, uint32_t* value) {
  return TryReadData<Size>(a, value) ? 1 : ReadDataSlow(a, Size, value);
}
template <uint32_t Size>
inline uint32_t WriteData(uint32_t a, uint32_t value) {
  return TryWriteData<Size>(a, value) ? 1 : WriteDataSlow(a, Size, value);
}

}  // namespace kzfs
