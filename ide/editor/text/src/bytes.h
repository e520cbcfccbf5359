// Byte rules the text core's files share: the lead and trail bytes of code
// page 932 (inline: the matchers test every byte) and the 32-bit words of
// the history stacks' records.
#pragma once

#include <cstdint>
#include <cstring>

namespace kzedtext::detail {

inline bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool is_trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

inline void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace kzedtext::detail
