// The access protocol of the simulated program's loads and stores, with
// the common case inline: a present page, the read attribute on every
// halfword touched, no hook, no wait other than 1, no data break. Anything
// else goes through the engine's slow paths, which carry out every step.
#pragma once
#include "fastsim/engine.h"

namespace kzfs {

enum : uint32_t { kByte = 1, kHalf = 2, kWord = 4 };

// The common case of a read of size bytes at a (access cycles 1); false when
// the slow path must run the access.
template <uint32_t Size>
inline bool TryReadData(uint32_t a, uint32_t* value) {
  Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (p && (Size != kWord || i != kPageHalfwords - 1)) {
    const uint8_t f = p->flags[i];
    if ((f & (kRead | kSpecial | kHasDataBreak)) == kRead &&
        (Size != kWord || (p->flags[i + 1] & kRead))) {
      p->flags[i] = f | kAccRead;
      if constexpr (Size == kWord) *value = uint32_t(p->data[i]) << 16 | p->data[i + 1];
      else if constexpr (Size == kHalf) *value = p->data[i];
      else *value = (a & 1) ? p->data[i] & 0xFF : p->data[i] >> 8;
      if (g.traceControl & 0x10) [[unlikely]] TraceAppend(a, 2);
      return true;
    }
  }
  return false;
}

// The common case of a write of the low size bytes of value at a (access
// cycles 1); false when the slow path must run the access.
template <uint32_t Size>
inline bool TryWriteData(uint32_t a, uint32_t value) {
  Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (p && (Size != kWord || i != kPageHalfwords - 1)) {
    const uint8_t f = p->flags[i];
    if ((f & (kRead | kSpecial | kHasDataBreak | kCont)) == kRead &&
        (Size != kWord || (p->flags[i + 1] & (kRead | kCont)) == kRead)) {
      p->flags[i] = f | kAccWrite;
      if (g.traceControl & 0x10) [[unlikely]] TraceAppend(a, 3);
      if constexpr (Size == kWord) {
        p->data[i] = uint16_t(value >> 16);
        p->data[i + 1] = uint16_t(value);
      } else if constexpr (Size == kHalf) {
        p->data[i] = uint16_t(value);
      } else {
        uint16_t& h = p->data[i];
        h = (a & 1) ? uint16_t((h & 0xFF00) | (value & 0xFF)) : uint16_t((value & 0xFF) << 8 | (h & 0xFF));
      }
      if (p->code) [[unlikely]] {
        InvalidateProgramStore(p, a);
        if (Size == kWord) InvalidateProgramStore(p, a + 2);
      }
      return true;
    }
  }
  return false;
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
