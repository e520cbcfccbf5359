// The memory-count, access-width and step-range answers the emulator
// back-ends share: a read or write request carries at most its link length
// less 32 bytes; move, compare and search go 64 bytes at a time, fill 3072.
#pragma once

#include <cstdint>

namespace kzemu {

// Byte, halfword and word, ended by 0.
const uint32_t* AccessWidths();
inline int RequestBytes(uint32_t linkLength) { return int(linkLength - 32); }
inline constexpr int kMoveBytes = 64, kCompareBytes = 64, kSearchBytes = 64, kFillBytes = 3072;

// The step-range setting (1 at load): whether a step asks for the source
// line's range.
uint32_t& StepRange();

}  // namespace kzemu
