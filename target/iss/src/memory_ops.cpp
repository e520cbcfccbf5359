// Memory entries of the simulator's interface over the target memory.
#include "kziss/memory_ops.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "kziss/memory.h"
#include "pqdi_frame.h"

namespace kziss {

namespace {

// Serves the memory commands of the interface: read, write, move, compare, search and fill, all
// built on the debugger entries of memory.h. While the watch is on, MemRead keeps what it reads in
// a bounded cache of blocks and answers a later request from it when one block holds the whole
// range. Such a read returns the bytes as they were when the block was made, until the block is
// evicted or ClearWatch empties the cache.
struct CacheBlock {
  uint32_t start;
  std::vector<uint8_t> bytes;
};

struct WatchCache {
  bool on = false;
  std::deque<CacheBlock> blocks;  // in the order of the reads that made them
  // Sum of the sizes of all blocks; AddBlock and ClearWatch have to keep it in step with the
  // deque.
  uint32_t bytes = 0;
};

WatchCache& W() {
  static WatchCache cache;
  return cache;
}

uint32_t ByteLength(uint32_t sizeCode, uint32_t count) { return count << (sizeCode <= 2 ? sizeCode : 3); }

void AddBlock(uint32_t start, const uint8_t* data, uint32_t length) {
  WatchCache& w = W();
  // A block above the limit is refused up front, so the eviction loop below always ends with at
  // least the new block in place.
  if (length == 0 || length > kWatchCacheLimit) return;
  try {
    CacheBlock block{start, std::vector<uint8_t>(data, data + length)};
    w.blocks.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    return;  // a block that cannot be had is skipped
  }
  w.bytes += length;
  // The oldest reads are dropped first, from the front.
  while (w.bytes > kWatchCacheLimit) {
    w.bytes -= static_cast<uint32_t>(w.blocks.front().bytes.size());
    w.blocks.pop_front();
  }
}

}  // namespace

void SetWatch() { W().on = true; }
void ClearWatch() {
  WatchCache& w = W();
  w.on = false;
  w.blocks.clear();
  w.bytes = 0;
}
int GetWatch() { return W().on ? 1 : 0; }
uint32_t WatchCacheBytes() { return W().bytes; }

int MemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  WatchCache& w = W();
  const uint32_t a = address->offset;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (w.on) {
    const uint64_t length = ByteLength(sizeCode, *count);
    for (const CacheBlock& b : w.blocks) {
      // Only a block that holds the whole request counts. With 16 bytes from 0x1000, a read of 8
      // bytes at 0x1008 hits (8 + 8 <= 16), and one of 12 bytes misses. The first test keeps the
      // subtraction from wrapping.
      if (b.start <= a && uint64_t{a - b.start} + length <= b.bytes.size()) {
        std::memcpy(out, b.bytes.data() + (a - b.start), length);
        return 0;
      }
    }
  }
  const int result = DebugReadBlock(a, sizeCode, count, out);
  // DebugReadBlock has lowered *count to the items really read, so after a partial read only the
  // valid part is cached.
  if (w.on) AddBlock(a, out, ByteLength(sizeCode, *count));
  return result;
}

int MemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  const int result = DebugWriteBlock(address->offset, sizeCode, count, static_cast<const uint8_t*>(data));
  if (result == 0) kzframe::SetChange(kzframe::Change::Memory);
  return result;
}

// The copy direction depends on which range is higher, so overlapping ranges keep the source bytes
// until they have been read. An error stops the move, and the bytes already copied stay.
int MemMove(const PqdiRange* source, const TargetAddress* destination) {
  uint32_t s = source->start.offset, e = source->end;
  const uint32_t d = destination->offset;
  if (s == d) return 0;
  int result = 0;
  uint8_t b = 0;
  if (s > d) {
    for (uint32_t from = s, to = d;; ++from, ++to) {
      if ((result = DebugReadByte(from, &b)) != 0 || (result = DebugWriteByte(to, b)) != 0) break;
      if (from == e) break;
    }
  } else {
    // A destination running past 0xFFFFFFFF is cut: moving 0x20 bytes to 0xFFFFFFF0 copies only
    // the first 0x10. Starting at the end, the loop then takes the highest bytes first.
    uint64_t destEnd = uint64_t{d} + (e - s);
    if (destEnd > 0xFFFFFFFFu) {
      e -= static_cast<uint32_t>(destEnd - 0xFFFFFFFFu);
      destEnd = 0xFFFFFFFFu;
    }
    for (uint32_t from = e, to = static_cast<uint32_t>(destEnd);; --from, --to) {
      if ((result = DebugReadByte(from, &b)) != 0 || (result = DebugWriteByte(to, b)) != 0) break;
      if (from == s) break;
    }
  }
  kzframe::SetChange(kzframe::Change::Memory);
  return result;
}

// Returns 0 when the ranges agree, 1 at the first difference with both addresses and values put
// into record, or the error of a failed read.
int MemCompare(PqdiCompareRecord* record) {
  uint32_t s = record->range.start.offset, e = record->range.end, t = record->second.offset;
  if (s == t) return 0;
  // Shortens the range so that t cannot wrap; when s is above t, s reaches its end first and no
  // cut is needed.
  if (s < t && uint64_t{t} + (e - s) > 0xFFFFFFFFu) e = s + (0xFFFFFFFFu - t);
  for (;;) {
    uint8_t x = 0, y = 0;
    int r = DebugReadByte(s, &x);
    if (r == 0) r = DebugReadByte(t, &y);
    if (r != 0) return r;
    if (x != y) {
      record->range.start.offset = s;
      record->second.offset = t;
      record->firstValue = x;
      record->secondValue = y;
      return 1;
    }
    if (s == e) return 0;
    ++s;
    ++t;
  }
}

namespace {

// The search from candidate c on, byte by byte: it meets an unmapped byte
// where the candidates reach it.
int SearchBytes(PqdiRange* range, uint64_t c, const uint8_t* p, uint16_t length, uint16_t step) {
  const uint64_t e = range->end;
  for (; c <= e; c += step) {
    uint16_t i = 0;
    for (; i < length; ++i) {
      const uint64_t a = c + i;
      if (a > e) return 0;
      uint8_t b = 0;
      const int r = DebugReadByte(static_cast<uint32_t>(a), &b);
      if (r != 0) return r;
      if (b != p[i]) break;
    }
    if (i == length) {
      range->start.offset = static_cast<uint32_t>(c);
      return 2;
    }
    if (c + length > e) return 0;
  }
  return 0;
}

}  // namespace

int MemSearch(PqdiRange* range, const void* pattern, uint16_t length, uint16_t step) {
  // A step of 0 would never advance; an empty pattern matches nothing.
  if (step == 0 || length == 0) return kzframe::HostSetError(PQDI_ERR_PARAMETER);
  const uint8_t* p = static_cast<const uint8_t*>(pattern);
  const uint64_t e = range->end;
  // The candidates are compared in blocks read at once; from a block that
  // cannot be read whole on, the bytes are read one by one, so that the
  // first unmapped byte the candidates reach is reported as before.
  constexpr uint32_t kBlock = 0x8000;
  std::vector<uint8_t> buffer(kBlock);
  uint64_t c = range->start.offset;
  while (c <= e) {
    if (c + length - 1 > e) return 0;
    const uint64_t last = std::min<uint64_t>(e, c + kBlock - 1);
    uint16_t n = static_cast<uint16_t>(last - c + 1 > 0xFFFF ? 0xFFFF : last - c + 1);
    const uint64_t have = n;
    // The first test catches a pattern longer than a block, for which no block read is tried.
    if (have < length || DebugReadBlock(static_cast<uint32_t>(c), 0, &n, buffer.data()) != 0 || n != have) {
      // Drops the error left by the block read; SearchBytes reports its own if a candidate really
      // gets there.
      kzframe::HostClearErrors();
      return SearchBytes(range, c, p, length, step);
    }
    uint64_t x = c;
    for (; x + length <= c + have; x += step)
      if (buffer[x - c] == p[0] && std::memcmp(&buffer[x - c], p, length) == 0) {
        range->start.offset = static_cast<uint32_t>(x);
        return 2;
      }
    // The next block starts at the first candidate that did not fit. With length 4, step 1 and c =
    // 0 the last candidate is 0x7FFC, so the next block begins at 0x7FFD and a match across the
    // border is still found.
    c = x;
  }
  return 0;
}

int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  // An empty pattern would write nothing and never advance.
  if (count == 0) return kzframe::HostSetError(PQDI_ERR_PARAMETER);
  const uint8_t* p = static_cast<const uint8_t*>(pattern);
  const uint32_t length = ByteLength(sizeCode, count);
  const uint32_t s = range->start.offset;
  uint32_t e = range->end;
  uint32_t rest = 0;
  if (ContiguousRest(s, &rest) != 0) return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, s);
  const uint32_t areaEnd = s + rest;
  bool clipped = false;
  // The fill stops at the end of the contiguous area and still reports an error: if the area ends
  // at 0x1FFF and the range at 0x2FFF, bytes up to 0x1FFF are written and 0x2000 is named as
  // unmapped.
  if (areaEnd < e) {
    e = areaEnd;
    clipped = true;
  }
  // The reserved register is never written; the pattern moves on past it as
  // if it had been.
  const uint32_t reserved = StandbyControlAddress();
  int result = 0;
  uint32_t pos = 0;
  for (uint32_t a = s;; ++a) {
    if (a != reserved) {
      result = DebugWriteByte(a, p[pos]);
      if (result != 0) break;
    }
    pos = pos + 1 == length ? 0 : pos + 1;
    // Tested after the write, so the last byte is included and a range ending at 0xFFFFFFFF does
    // not wrap.
    if (a == e || a == 0xFFFFFFFFu) break;
  }
  kzframe::SetChange(kzframe::Change::Memory);
  if (result == 0 && clipped) return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, e + 1);
  return result;
}

}  // namespace kziss
