// um: chunked target memory access, typed values, the long memory
// operations and the memory map texts.
#include "run/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/pqdi_table.h"
#include "base/services.h"

namespace {

// Polled between requests by the long operations below. They return -1 on an abort, and what
// earlier requests already changed on the target stays changed.
bool aborted() { return engServices().progressCheckAbort() != 0; }

// Units per read or write request: the read count less 32 bytes, at least
// one unit (a target announcing 32 bytes or less still moves one unit).
uint32_t chunkUnits(uint32_t unit) {
  const int n = PQ(PqdiMemGetReadCnt)();
  // The divisor is cast to signed so that a read count below 32 gives a negative or zero quotient,
  // which the next line raises to 1. With a read count of 1024 and unit 4 this gives 248 units.
  int32_t units = (n - 32) / int32_t(unit);
  if (units <= 0) units = 1;
  // The cap keeps the number within the 16-bit count that a read or write request carries.
  return std::min<uint32_t>(uint32_t(units), 0xFFFF);
}

// Zero or negative announcements become 1, because the callers advance their loops by this number
// and would never end with 0.
uint32_t chunkBytes(int announced) { return announced > 0 ? uint32_t(announced) : 1; }

TargetAddress offsetAddress(uint32_t offset) { return TargetAddress{offset, 0, 0}; }

}  // namespace

// The code is the base-2 logarithm of the unit size, the form the back-end requests take. Callers
// treat -1 as an unsupported unit.
int umSizeCode(uint32_t unit) {
  switch (unit) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return -1;
  }
}

// Returns the number of units read, not bytes, and 0 for an unsupported unit. Only the low 16 bits
// of the number survive, so comparing it with count is meaningful up to 0xFFFF units.
uint32_t umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer) {
  const int code = umSizeCode(unit);
  if (code < 0) return 0;
  // One unit is one request whatever the chunk.
  const uint32_t chunk = count > 1 ? chunkUnits(unit) : 1;
  TargetAddress a = *address;
  uint32_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    uint16_t n = static_cast<uint16_t>(std::min(count - done, chunk));
    // n is passed by pointer, so the count it holds after a failed request is added to the units
    // of the earlier requests.
    if (PQ(PqdiMemRead)(&a, uint32_t(code), &n, out + size_t(done) * unit) != 0) return (done + n) & 0xFFFF;
    a.offset += n * unit;
    done += n;
  }
  return done & 0xFFFF;
}

// Unlike the read, any failed request makes the result 0, even when earlier chunks have already
// reached the target. A result of 0 therefore does not mean that memory is unchanged.
uint32_t umWriteMemory(const TargetAddress* address, uint32_t unit, uint32_t count, const void* buffer) {
  const int code = umSizeCode(unit);
  if (code < 0) return 0;
  const uint32_t chunk = count > 1 ? chunkUnits(unit) : 1;
  TargetAddress a = *address;
  uint32_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const uint16_t n = static_cast<uint16_t>(std::min(count - done, chunk));
    if (PQ(PqdiMemWrite)(&a, uint32_t(code), n, in + size_t(done) * unit) != 0) return 0;
    a.offset += n * unit;
    done += n;
  }
  return done & 0xFFFF;
}

namespace {

// The byte and the bit inside it that a bit address names.
void bitPlace(const TargetAddress* address, TargetAddress* byte, uint32_t* bit) {
  *byte = *address;
  *bit = 0;
  // Bit 13 becomes the byte at offset + 1 and bit 5 in it. The bit fields are cleared afterwards
  // so that the result goes to the back-end as a plain byte address.
  if (address->isBit) {
    byte->offset += address->bit / 8;
    *bit = address->bit & 7;
  }
  byte->isBit = 0;
  byte->bit = 0;
}

// The architecture decides from which end bits are counted: bit 2 is 0x20 when the bit order is
// nonzero and 0x04 otherwise.
uint8_t bitMask(uint32_t bit) { return archGetBitOrder() ? uint8_t(0x80 >> bit) : uint8_t(1u << bit); }

// Widens a raw value of the given width to 64 bits and stores it as two 32-bit halves. A signed
// 0x80 with 8 bits becomes 0xFFFFFFFFFFFFFF80, an unsigned one stays 0x80. The test for fewer than
// 64 bits also keeps the shift by bits defined.
void extend(ExprValue* v, uint64_t raw, uint32_t bits) {
  uint64_t x = raw;
  if (v->isSigned && bits < 64 && (raw >> (bits - 1)) & 1) x |= ~0ull << bits;
  v->value.integer = I64Value{0, uint32_t(x), uint32_t(x >> 32)};
}

}  // namespace

// The kind selects the path: 1 copies raw bytes, 0 reads an integer and 3 reads a single bit as 0
// or 1. The caller must set kind and size, and isSigned for integers, beforehand. A short read
// gives -1 without an error being set here.
int umReadValue(const TargetAddress* address, ExprValue* v) {
  switch (v->kind) {
    case 1: {
      if (v->size > sizeof v->value.bytes) return dbgSetError(267);
      return umReadMemory(address, 1, v->size, v->value.bytes) == v->size ? 0 : -1;
    }
    case 0: {
      uint8_t b[16] = {};
      if (umSizeCode(v->size) < 0 || v->size == 16) {
        if (v->size == 16) return umReadMemory(address, 16, 1, b) == 1 ? 0 : -1;
        return dbgSetError(267);
      }
      // The integer is requested as one unit of its full size, not as single bytes, so the
      // back-end is given the access width.
      if (umReadMemory(address, v->size, 1, b) != 1) return -1;
      if (v->size == 1) {
        extend(v, b[0], 8);
      } else if (v->size == 2) {
        uint16_t h;
        ordGetHalfword(b, &h);
        extend(v, h, 16);
      } else if (v->size == 4) {
        uint32_t w;
        ordGetWord(b, &w);
        extend(v, w, 32);
      } else {
        // Eight bytes fill both halves of the integer, so no extension is needed.
        ordGetDword(b, &v->value.integer);
      }
      return 0;
    }
    case 3: {
      TargetAddress byte;
      uint32_t bit;
      bitPlace(address, &byte, &bit);
      uint8_t b = 0;
      if (umReadMemory(&byte, 1, 1, &b) != 1) return -1;
      v->value.integer = I64Value{0, (b & bitMask(bit)) ? 1u : 0u, 0};
      return 0;
    }
    default:
      return dbgSetError(267);
  }
}

int umWriteValue(const TargetAddress* address, const ExprValue* v) {
  switch (v->kind) {
    case 1:
      if (v->size > sizeof v->value.bytes) return dbgSetError(267);
      return umWriteMemory(address, 1, v->size, v->value.bytes) == v->size ? 0 : -1;
    case 0: {
      uint8_t b[8] = {};
      const I64Value& x = v->value.integer;
      switch (v->size) {
        case 1: b[0] = uint8_t(x.low); break;
        case 2: ordPutHalfword(uint16_t(x.low), b); break;
        case 4: ordPutWord(x.low, b); break;
        case 8: ordPutDword(x, b); break;
        case 16: return -1;  // no 16-byte integer area is kept in a value record
        default: return dbgSetError(267);
      }
      return umWriteMemory(address, v->size, 1, b) == 1 ? 0 : -1;
    }
    case 3: {
      TargetAddress byte;
      uint32_t bit;
      bitPlace(address, &byte, &bit);
      uint8_t b = 0;
      if (umReadMemory(&byte, 1, 1, &b) != 1) return -1;
      // A bit is written by reading its byte, changing the one bit and writing the byte back,
      // which preserves the seven neighbours. The target thus sees a read before the write.
      if (v->value.integer.low & 1) b |= bitMask(bit);
      else b &= uint8_t(~bitMask(bit));
      return umWriteMemory(&byte, 1, 1, &b) == 1 ? 0 : -1;
    }
    default:
      return dbgSetError(267);
  }
}

// Replaces width bits at pos inside an integer of size bytes by reading the whole integer, merging
// and writing it back. The caller must keep pos + width within size * 8, since neither is checked.
int umWriteBitField(const TargetAddress* address, uint32_t size, uint32_t pos, uint32_t width, uint64_t value) {
  if (size != 1 && size != 2 && size != 4 && size != 8) return dbgSetError(267);
  ExprValue old{};
  old.kind = 0;
  old.size = size;
  if (umReadValue(address, &old) != 0) return -1;
  const uint32_t bits = size * 8;
  // With a nonzero field order, pos counts from the most significant end. For size 2, pos 3 and
  // width 4 the shift is 16 - 7 = 9 and the mask 0x1E00; otherwise the shift is 3 and the mask
  // 0x78.
  const uint32_t shift = archGetBitFieldOrder() ? bits - (pos + width) : pos;
  // A shift by 64 is undefined, so the full width gets its mask separately.
  const uint64_t ones = width >= 64 ? ~0ull : ((1ull << width) - 1);
  const uint64_t mask = ones << shift;
  const uint64_t was = (uint64_t(old.value.integer.high) << 32) | old.value.integer.low;
  // Masking the shifted value drops bits beyond the field's width, so an oversized value cannot
  // spill into neighbouring fields.
  const uint64_t now = (was & ~mask) | ((value << shift) & mask);
  ExprValue nv = old;
  nv.value.integer = I64Value{0, uint32_t(now), uint32_t(now >> 32)};
  return umWriteValue(address, &nv);
}

int umCompareMemory(PqdiCompareRecord* request) {
  uint32_t start = request->range.start.offset;
  uint32_t end = request->range.end;
  const uint32_t dest = request->second.offset;
  if (end < start) return dbgSetError(13);
  // Computed in 64 bits because the range 0 to 0xFFFFFFFF has a length that does not fit in 32.
  uint64_t length = uint64_t(end) - start + 1;
  // The comparison is shortened where the second area would run past the top of the address space.
  // With start 0x1000, end 0x10FF and second 0xFFFFFF80, the length becomes 0x80 and end 0x107F.
  if (uint64_t(dest) + length > 0x100000000ull) {
    length = 0x100000000ull - dest;
    end = uint32_t(start + length - 1);
  }
  const uint64_t chunk = chunkBytes(PQ(PqdiMemGetCompareCnt)());
  for (uint64_t k = 0; k < length; k += chunk) {
    if (k && aborted()) return -1;
    // Each request works on a copy that is then stored back, so the caller finds the record of the
    // last request, with its range narrowed to that chunk, and not the original range.
    PqdiCompareRecord r = *request;
    r.range.start = offsetAddress(uint32_t(start + k));
    r.range.end = uint32_t(std::min<uint64_t>(start + k + chunk - 1, end));
    r.second = offsetAddress(uint32_t(dest + k));
    const int result = PQ(PqdiMemCompare)(&r, 0);
    *request = r;
    if (result != 0) return result;
  }
  return 0;
}

int umFillMemory(const PqdiRange* range, uint32_t unit, uint32_t count, const void* pattern) {
  const int code = umSizeCode(unit);
  if (code < 0) return dbgSetError(273);
  const uint32_t length = unit * count;
  if (length == 0) return dbgSetError(273);
  // The pattern is copied because it is rotated between requests and the caller's bytes must stay
  // as they are.
  std::vector<uint8_t> p(static_cast<const uint8_t*>(pattern), static_cast<const uint8_t*>(pattern) + length);
  const uint32_t start = range->start.offset, end = range->end;
  if (end < start) return dbgSetError(13);
  const uint64_t chunk = chunkBytes(PQ(PqdiMemGetFillCnt)());
  const uint64_t total = uint64_t(end) - start + 1;
  for (uint64_t k = 0; k < total; k += chunk) {
    if (k) {
      if (aborted()) return -1;
      // Keeps the pattern in phase when a chunk is not a multiple of its length. With a 4-byte
      // pattern and chunks of 10, the second request must begin with pattern byte 2, so the copy
      // is rotated by 10 % 4 = 2.
      std::rotate(p.begin(), p.begin() + (chunk % length), p.end());
    }
    PqdiRange r{offsetAddress(uint32_t(start + k)), uint32_t(std::min<uint64_t>(start + k + chunk - 1, end))};
    const int result = PQ(PqdiMemFill)(&r, uint32_t(code), uint16_t(count), p.data());
    if (result != 0) return result;
  }
  return 0;
}

int umCopyMemory(const PqdiRange* source, const TargetAddress* destination) {
  uint32_t start = source->start.offset, end = source->end;
  if (end < start) return dbgSetError(13);
  uint32_t dest = destination->offset;
  TargetAddress destEnd = *destination;
  // Only the success of the addition matters here: a destination whose last byte cannot be
  // addressed is refused before anything moves.
  if (adrAddOffset(&destEnd, end - start) != 0) return -1;
  // When the destination starts inside the source, copying upwards would overwrite source bytes
  // not yet moved, so the chunks are taken from the top down.
  const bool backwards = dest > start && dest <= end;
  bool cut = false;
  if (engServices().getDebugType() != 1) {
    PqdiRange r{offsetAddress(start), end};
    TargetAddress second = offsetAddress(dest), resume{};
    const int n = backwards ? PQ(PqdiMemChkAccessRangeB)(&r, &second, &resume, 0)
                            : PQ(PqdiMemChkAccessRangeF)(&r, &second, &resume, 0);
    if (n <= 0) {
      const I64Value where{0, start, 0};
      return dbgSetErrorValue(267, &where);
    }
    // Fewer accessible bytes than requested shorten the copy at the side it would reach last. For
    // 0x100 to 0x1FF and n = 0x40, a forward copy ends at 0x13F, while a backward one starts at
    // 0x1C0 with the destination raised by the same 0xC0.
    if (uint64_t(n) < uint64_t(end) - start + 1) {
      cut = true;
      if (backwards) {
        const uint32_t moved = (end - start + 1) - uint32_t(n);
        start += moved;
        dest += moved;
      } else {
        end = start + uint32_t(n) - 1;
      }
    }
  }
  const uint64_t chunk = chunkBytes(PQ(PqdiMemGetMoveCnt)());
  const uint64_t total = uint64_t(end) - start + 1;
  for (uint64_t k = 0; k < total; k += chunk) {
    if (k && aborted()) return -1;
    const uint64_t n = std::min(chunk, total - k);
    // Going backwards, 10 bytes in chunks of 4 are moved at offsets 6, 2 and 0, the last with 2
    // bytes.
    const uint64_t off = backwards ? total - k - n : k;
    PqdiRange r{offsetAddress(uint32_t(start + off)), uint32_t(start + off + n - 1)};
    const TargetAddress d = offsetAddress(uint32_t(dest + off));
    const int result = PQ(PqdiMemMove)(&r, &d, 0);
    if (result != 0) return result;
  }
  // A shortened copy still reports an error, but only after the accessible part has been moved.
  if (cut) return dbgSetError(267);
  return 0;
}

// Returns 0 when nothing is found, -1 on an abort and otherwise the nonzero result of the search,
// with the range's start updated. Candidates lie at multiples of step from the start.
int umSearchMemory(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step) {
  if (length == 0 || step == 0) return dbgSetError(6);
  const uint32_t end = range->end;
  const int announced = PQ(PqdiMemGetSearchCnt)();
  const auto* pat = static_cast<const uint8_t*>(pattern);
  // Without a target search, or with a pattern longer than one request can cover, each candidate
  // is read and compared here, and a hit answers 2.
  if (announced <= 0 || length > uint32_t(announced)) {
    std::vector<uint8_t> b(length);
    for (uint32_t s = range->start.offset;;) {
      if (uint64_t(end) + 1 < uint64_t(s) + length) return 0;
      if (aborted()) return -1;
      const TargetAddress a = offsetAddress(s);
      // A hit leaves the range's start at it, as the target's search does.
      if (umReadMemory(&a, 1, length, b.data()) == length && std::memcmp(b.data(), pat, length) == 0) {
        range->start.offset = s;
        return 2;
      }
      if (uint64_t(s) + step > 0xFFFFFFFFull) return 0;
      s += step;
    }
  }
  const uint32_t rounded = length / step * step;
  uint32_t s = range->start.offset;
  int result = 0;
  while (uint64_t(s) + length <= uint64_t(end) + 1) {
    uint64_t n = std::min<uint64_t>(uint64_t(announced), uint64_t(end) - s + 1);
    // Whole steps per request keep the next request's start on the step grid.
    if (n > step) n = n / step * step;
    if (n <= rounded) break;
    PqdiRange r{offsetAddress(s), uint32_t(s + n - 1)};
    result = PQ(PqdiMemSearch)(&r, 0, pattern, uint16_t(length), uint16_t(step));
    if (result != 0) {
      range->start = r.start;
      break;
    }
    if (aborted()) return -1;
    // Patterns longer than a step can straddle two requests, so these overlap. With length 5, step
    // 2 and n = 16, rounded is 4 and the next request starts at 12: candidate 10 was the last to
    // fit, and 12 needs 17 bytes.
    uint64_t advance = n < step ? step : (length > step ? n - rounded : n);
    if (advance == 0) advance = step;
    // Stops before the 32-bit start address would wrap to low memory and the search would begin
    // again.
    if (uint64_t(s) + advance > 0xFFFFFFFFull) break;
    s += uint32_t(advance);
  }
  range->end = end;
  return result;
}

int umGetChangedMemory() { return PQ(PqdiChangeInfGetMemory)(); }
int umClearChangedMemory() { return PQ(PqdiChangeInfClearMemory)(); }
int umGetBusStatus() { return PQ(PqdiChangeGetBusStatus)(); }
int umClearBusStatus() { return PQ(PqdiChangeClearBusStatus)(); }

// ---- Memory map -----------------------------------------------------------------------

int umSetMapArea(UmMapArea* area) {
  if (area->end < area->start.offset) return dbgSetError(13);
  return PQ(PqdiMapSet)(area);
}
int umReadMapArea(uint32_t* n, UmMapArea* area) { return PQ(PqdiMapRead)(n, area); }
int umClearMapArea(uint32_t n, UmMapArea* area) { return PQ(PqdiMapClear)(n, area); }
// Clears entry 1; the zeroed area only serves as the argument the call requires.
int umClearFirstMapArea() {
  UmMapArea area{};
  return PQ(PqdiMapClear)(1, &area);
}

const char* umMapAttributeName(uint32_t attribute) {
  static const char* const kNames[8] = {"undefined", "read", "write", "read write",
                                        "code", "code read", "code write", "code read write"};
  // The attribute is a bit set of 1 read, 2 write and 4 code, so 6 gives "code write". Higher bits
  // are ignored, which keeps the index inside the table.
  return kNames[attribute & 7];
}

void umFormatMapArea(const UmMapArea* area, char* buffer, uint32_t size) {
  if (!buffer || !size) return;
  std::snprintf(buffer, size, "%08X .. %08X  %s", area->start.offset, area->end, umMapAttributeName(area->attribute));
}

// For debug types other than 1 the heading is an empty string, so the buffer is still terminated.
void umFormatMapHeading(char* buffer, uint32_t size) {
  if (!buffer || !size) return;
  std::snprintf(buffer, size, "%s", engServices().getDebugType() == 1 ? "      address         attribute" : "");
}

// The zeroed attribute makes the text "00000000 .. 00FFFFFF  undefined".
void umFormatDefaultMapArea(char* buffer, uint32_t size) {
  UmMapArea area{};
  area.end = 0xFFFFFF;
  umFormatMapArea(&area, buffer, size);
}

int umSetAccessGuard(const UmMapArea* area) { return PQ(PqdiMapSetGuard)(area); }
int umCheckGuard() { return PQ(PqdiMapChkGuard)(); }
int umCheckAccessGuard() { return PQ(PqdiMapChkAccessGuard)(); }
int umGuardWidth(uint32_t value) { return engServices().getDebugType() == 1 && value == 8 ? 32 : 0; }
