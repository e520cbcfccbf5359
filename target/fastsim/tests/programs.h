// What the engine's tests share for their small programs: the code and data
// areas they map and the encodings more than one of them writes.
#pragma once

#include <cstdint>

namespace kzfs {

constexpr uint32_t kCode = 0x10000, kData = 0x20000;
constexpr uint16_t kNop = 0x9FA0;

inline uint16_t Ldi8(uint32_t v, uint32_t ri) { return uint16_t(0xC000 | (v & 0xFF) << 4 | ri); }
inline uint16_t Mov(uint32_t rj, uint32_t ri) { return uint16_t(0x8B00 | rj << 4 | ri); }

}  // namespace kzfs
