// The high-speed simulator's exports of the memory map and the memory
// entries: the framework's map list kept beside the engine's own map, and
// byte-wise debugger access, move, compare, search and fill over the engine.
#include <vector>

#include "backend.h"
#include "fastsim/engine.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_memory_map.h"

namespace {

const uint32_t kAccessWidths[4] = {1, 2, 4, 0};

// Codes 0, 1 and 2 mean units of 1, 2 and 4 bytes; any other code is treated as 8 bytes.
uint32_t ShiftOf(uint32_t sizeCode) { return sizeCode <= 2 ? sizeCode : 3; }

// Going one byte at a time lets a failure report the exact address that could not be read.
int ReadByte(uint32_t a, uint8_t* b) {
  return fsback::MemoryResult(kzfs::ReadMemoryForDebugger(a, 1, b), a);
}
int WriteByte(uint32_t a, uint8_t b) {
  return fsback::MemoryResult(kzfs::WriteMemoryUnits(a, 1, 1, &b), a);
}

// The area widened to whole halfwords.
UmMapArea Widened(const UmMapArea* area) {
  // For example, 0x1001 to 0x1004 becomes 0x1000 to 0x1005. The caller's area is left unchanged.
  UmMapArea a = *area;
  a.start.offset &= ~1u;
  a.end |= 1u;
  return a;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ memory map
int PqdiMapRead(uint32_t* count, UmMapArea* areas) {
  *count = 0;
  return kzframe::MapListRead(count, areas);
}
int PqdiMapSet(UmMapArea* area) {
  const UmMapArea a = Widened(area);
  // The framework's list goes first: if it refuses the area, the engine's map is not touched.
  const int r = kzframe::MapListAdd(&a);
  if (r != 0) return r;
  // Only the low three attribute bits go to the engine, while the list receives the whole
  // attribute.
  if (kzfs::MapArea(a.start.offset, a.end, a.attribute & 7) != kzfs::kOk)
    return kzframe::HostSetErrorAddress(PQDI_ERR_MAP, a.start.offset);
  kzframe::SetChange(kzframe::Change::Memory);
  return 0;
}
int PqdiMapClear(uint32_t mode, UmMapArea* area) {
  // A null area clears everything, whatever the mode.
  const bool all = mode == 1 || !area;
  UmMapArea a{};
  if (!all) a = Widened(area);
  const int r = kzframe::MapListClear(all ? 1 : 0, all ? nullptr : &a);
  if (r == 0) kzframe::SetChange(kzframe::Change::Memory);
  // The engine is unmapped even when the list reported an error, and an engine failure takes
  // precedence over that error in the result.
  const uint32_t removed = kzfs::UnmapArea(all, a.start.offset, a.end);
  if (removed != kzfs::kOk) return -1;
  return r;
}
int PqdiMapSch(UmMapArea* area) {
  const int r = kzframe::MapListSearch(area);
  if (r == 0) kzframe::SetChange(kzframe::Change::Memory);
  return r;
}
int PqdiMapMemChk(const UmMapArea* area) { return kzframe::MapListCheck(area); }
int PqdiMapChkGuard(void) { return 1; }
int PqdiMapChkSetInfo(void) { return 1; }
int PqdiMapChkAccessGuard(void) { return 1; }

// ------------------------------------------------------------ memory
int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  const uint32_t shift = ShiftOf(sizeCode);
  const uint64_t total = uint64_t{*count} << shift;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Counts bytes, while the caller gets back whole units. If 4 units of 4 bytes are asked for and
  // the eleventh byte fails, done is 10 and the count becomes 2.
  uint64_t done = 0;
  int result = 0;
  for (uint32_t a = address->offset; done < total; ++a) {
    if ((result = ReadByte(a, out + done)) != 0) break;
    ++done;
    // Stops at the top of the address space instead of wrapping to 0; the result stays 0 and the
    // shortened count shows the cut.
    if (a == 0xFFFFFFFFu) break;
  }
  *count = uint16_t(done >> shift);
  return result;
}
int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  const uint64_t total = uint64_t{count} << ShiftOf(sizeCode);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint64_t done = 0;
  int result = 0;
  for (uint32_t a = address->offset; done < total; ++a) {
    if ((result = WriteByte(a, in[done])) != 0) break;
    ++done;
    if (a == 0xFFFFFFFFu) break;
  }
  if (result == 0) kzframe::SetChange(kzframe::Change::Memory);
  return result;
}
int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t) {
  uint32_t s = source->start.offset, e = source->end;
  const uint32_t d = destination->offset;
  if (s == d) return 0;
  int result = 0;
  uint8_t b = 0;
  // The direction keeps overlapping ranges intact. Moving 0x100-0x103 to 0x102 upwards would
  // overwrite 0x102 before it was read, so a higher destination is copied from the end down.
  if (s > d) {
    for (uint32_t from = s, to = d;; ++from, ++to) {
      if ((result = ReadByte(from, &b)) != 0 || (result = WriteByte(to, b)) != 0) break;
      if (from == e) break;
    }
  } else {
    // Computed in 64 bits to detect a destination running past the top. With source 0x1000-0x10FF
    // and destination 0xFFFFFF80 the excess is 0x80, so e drops to 0x107F and the last byte lands
    // on 0xFFFFFFFF.
    uint64_t destEnd = uint64_t{d} + (e - s);
    if (destEnd > 0xFFFFFFFFu) {
      e -= uint32_t(destEnd - 0xFFFFFFFFu);
      destEnd = 0xFFFFFFFFu;
    }
    for (uint32_t from = e, to = uint32_t(destEnd);; --from, --to) {
      if ((result = ReadByte(from, &b)) != 0 || (result = WriteByte(to, b)) != 0) break;
      if (from == s) break;
    }
  }
  // Reported even after an error, because bytes before the failing one may already have been
  // written.
  kzframe::SetChange(kzframe::Change::Memory);
  return result;
}
// Returns 0 when the ranges match and 1 at the first difference, whose addresses and byte values
// replace those in the record; otherwise the read error. To look for further differences, the
// caller must move both starts on first.
int PqdiMemCompare(PqdiCompareRecord* record, uint32_t) {
  uint32_t s = record->range.start.offset, e = record->range.end, t = record->second.offset;
  // Shortens the comparison so that the second address cannot wrap: with t at 0xFFFFFFF0, at most
  // 16 bytes are compared.
  if (uint64_t{t} + (e - s) > 0xFFFFFFFFu) e = s + (0xFFFFFFFFu - t);
  for (;;) {
    uint8_t x = 0, y = 0;
    int r = ReadByte(s, &x);
    if (r == 0) r = ReadByte(t, &y);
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
// Returns 2 with the range start moved to the match, 0 when there is none, or the error of a
// failed read.
int PqdiMemSearch(PqdiRange* range, uint32_t, const void* pattern, uint16_t length, uint16_t step) {
  const uint8_t* p = static_cast<const uint8_t*>(pattern);
  if (length == 0) return 0;
  const uint32_t stride = step ? step : 1;
  // The whole pattern must fit in the range: for 0x100-0x10F and length 4 the last candidate is
  // 0x10C. The 64-bit counter can step past 0xFFFFFFFF, so a range ending there still terminates.
  for (uint64_t c = range->start.offset; c + length - 1 <= range->end; c += stride) {
    bool match = true;
    for (uint32_t k = 0; k < length && match; ++k) {
      uint8_t b = 0;
      if (int r = ReadByte(uint32_t(c + k), &b); r != 0) return r;
      match = b == p[k];
    }
    if (match) {
      range->start.offset = uint32_t(c);
      return 2;
    }
  }
  return 0;
}
int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  // Pattern length in bytes: 3 units with size code 1 give 6.
  const uint32_t n = uint32_t(count) << ShiftOf(sizeCode);
  const uint8_t* p = static_cast<const uint8_t*>(pattern);
  UmMapArea area{};
  area.start = range->start;
  area.end = range->end;
  uint32_t room = 0;
  // An empty pattern has to be refused here, since k is taken modulo n below.
  if (n == 0 || kzframe::MapListAccessibleRange(&area, &room) != 0)
    return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, range->start.offset);
  uint32_t end = range->end;
  // Cuts the fill to the accessible part: from 0x1000 with room 0x100 and a range end of 0x1FFF,
  // end becomes 0x10FF. A room of 0xFFFFFFFF means no cut.
  if (room != 0xFFFFFFFFu && range->start.offset + (room - 1) < end) end = range->start.offset + (room - 1);
  uint32_t a = range->start.offset;
  int result = 0;
  // The pattern starts at the first address of the range, whatever its alignment, and may be cut
  // short at the end.
  for (uint32_t k = 0;; ++a, k = (k + 1) % n) {
    if ((result = WriteByte(a, p[k])) != 0) break;
    if (a == end || a == 0xFFFFFFFFu) break;
  }
  kzframe::SetChange(kzframe::Change::Memory);
  if (result != 0) return result;
  // The accessible part has been filled by now; the error names the first address left out, 0x1100
  // in the case above.
  if (end != range->end) return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, end + 1);
  return 0;
}
int PqdiMemSetWatchInf(void) { return 0; }
int PqdiMemClearWatchInf(void) { return 0; }
int PqdiMemGetWatchInf(void) { return 0; }

// These counts are only reported: the memory functions here do not check their arguments against
// them.
int PqdiMemGetReadCnt(void) { return 1000; }
int PqdiMemGetWriteCnt(void) { return 1000; }
int PqdiMemGetMoveCnt(void) { return 0x8000; }
int PqdiMemGetCompareCnt(void) { return 0x8000; }
int PqdiMemGetSearchCnt(void) { return 0x8000; }
int PqdiMemGetFillCnt(void) { return 0x8000; }
int PqdiMemFuncAccessBusWidth(void) { return 1; }
const uint32_t* PqdiMemGetAccessWidthTbl(void) { return kAccessWidths; }
int PqdiMemCheckHighSpeedAccess(void) { return 0; }
int PqdiMemGetReadMonCnt(void) { return 0; }
int PqdiMemGetWriteMonCnt(void) { return 0; }
int PqdiMemReadHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  *count = 0;
  return -1;
}
int PqdiMemWriteHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  *count = 0;
  return -1;
}

}  // extern "C"
