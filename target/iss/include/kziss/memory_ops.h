// The memory entries of the simulator's interface: read and write with the
// watch cache, move, compare, search and fill, on the target memory's
// debugger roads. Each returns 0 or the result of the first failing access.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace kziss {

int MemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
int MemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
int MemMove(const PqdiRange* source, const TargetAddress* destination);
int MemCompare(PqdiCompareRecord* record);
// 2 when found (the range's start becomes the match), 0 when not.
int MemSearch(PqdiRange* range, const void* pattern, uint16_t length, uint16_t step);
int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);

// The watch cache: while it is on, reads are served from the blocks of
// earlier reads; writes never update it. At most kWatchCacheLimit bytes are
// kept, the oldest blocks going first.
inline constexpr uint32_t kWatchCacheLimit = 1u << 20;
void SetWatch();
void ClearWatch();
int GetWatch();
uint32_t WatchCacheBytes();

}  // namespace kziss
