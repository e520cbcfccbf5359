// DUMP: target memory as a hexadecimal and character dump in units of 1,
// 2, 4 or 8 bytes, or as bits; a DUMP without an address continues where
// the previous one stopped, with the previous unit.
#include <cstdio>
#include <cstring>

#include "base/arch.h"
#include "base/services.h"
#include "handlers.h"

namespace {

// Turns target memory into lines of hexadecimal and text. cmdDump settles the unit, the start and
// the inclusive end, then calls dataLine once per line; dataLine fetches through readUnits and
// advances the address by what it showed. The address reached and the unit stay in g_dump for the
// next DUMP. The values 0 to 3 serve as the shift that gives the unit's size, as the access code
// of the read and as the index into kColumns, so they must not be renumbered; kBit lies outside
// that scheme and is handled apart.
enum Unit { kByte = 0, kHalf = 1, kWord = 2, kDword = 3, kBit = 7 };

struct DumpState {
  int unit = kByte;
  uint32_t next = 0;
  uint32_t lastEnd = 0;
};
DumpState g_dump;

uint32_t unitSize(int unit) { return unit == kBit ? 1 : 1u << unit; }

const char* header(int unit) {
  switch (unit) {
    case kHalf: return "+0   +2   +4   +6   +8   +A   +C   +E    --- a s c i i --";
    case kWord: return "+0       +4       +8       +C        --- a s c i i --";
    case kDword: return "+0               +8                --- a s c i i --";
    // The bit order changes just these labels; dataLine prints bit 7 leftmost in both cases.
    case kBit: return archGetBitOrder() ? ":0 :1 :2 :3 :4 :5 :6 :7   HEX" : ":7 :6 :5 :4 :3 :2 :1 :0   HEX";
    default: return "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F  --- a s c i i --";
  }
}

// Reads n units at the address: the units delivered (all, or those before
// the first that could not be read) and the read's result.
int readUnits(uint32_t address, int code, uint32_t n, uint8_t* out, uint32_t* delivered) {
  const EngineServices& s = engServices();
  const TargetAddress at{address, 0, 0};
  uint16_t count = uint16_t(n);
  int r = s.memRead(&at, uint32_t(code), &count, out);
  if (r == 0) {
    *delivered = n;
    return 0;
  }
  const uint32_t size = 1u << code;
  *delivered = 0;
  // The block read failed as a whole. Its errors are dropped and the units are read singly, so
  // that those before the bad one can still be shown; the single read that fails supplies the
  // result.
  dbgClearErrors();
  for (uint32_t i = 0; i < n; ++i) {
    const TargetAddress a{address + i * size, 0, 0};
    count = 1;
    r = s.memRead(&a, uint32_t(code), &count, out + i * size);
    if (r) return r;
    ++*delivered;
  }
  return 0;
}

// Width of the hexadecimal field plus one blank: 16 x 3 + 1, 8 x 5 + 1, 4 x 9 + 1 and 2 x 17 + 1.
constexpr int kColumns[] = {49, 41, 37, 35};

// One data line from *start (advanced by the bytes shown); the read's
// result. A line with nothing read is not written.
int dataLine(int unit, uint32_t* start, uint32_t end, bool first, bool bigEndian) {
  char line[160];
  char* p = line;
  const uint32_t size = unitSize(unit);
  if (unit == kBit) {
    uint8_t b = 0;
    uint32_t got = 0;
    const int r = readUnits(*start, 0, 1, &b, &got);
    if (!got) return r;
    p += std::snprintf(p, 12, "%08X", *start);
    while (p - line < 11) *p++ = ' ';
    for (int i = 7; i >= 0; --i) {
      *p++ = (b >> i) & 1 ? '1' : '0';
      *p++ = ' ';
      *p++ = ' ';
    }
    std::snprintf(p, 8, " %02X", b);
    cmdl::putLine(line);
    *start += 1;
    return r;
  }
  uint32_t skip = 0, shown = *start;
  uint32_t lineEnd;
  if (unit == kByte) {
    // Byte lines are aligned to 16: a start of 0x1005 shows address 0x1000, skips 5 places and
    // ends at 0x100F. Wider units count their 16 bytes from the start itself.
    shown = *start & ~15u;
    if (first) skip = *start - shown;
    lineEnd = shown + 15;
  } else {
    lineEnd = *start + 15;
  }
  // Near the top of the address space the sum wraps, as 0xFFFFFFF8 + 15 gives 7.
  if (lineEnd < *start) lineEnd = 0xFFFFFFFFu;
  if (lineEnd > end) lineEnd = end;
  const uint32_t units = (lineEnd - *start + 1) / size;
  uint8_t bytes[16];
  uint32_t got = 0;
  const int r = readUnits(*start, unit, units, bytes, &got);
  if (!got) return r;
  p += std::snprintf(p, 12, "%08X", unit == kByte ? shown : *start);
  while (p - line < 10) *p++ = ' ';
  for (uint32_t i = 0; i < skip; ++i) p = cmdCopyText("   ", p);
  static const char kHex[] = "0123456789ABCDEF";
  for (uint32_t u = 0; u < got; ++u) {
    for (uint32_t i = 0; i < size; ++i) {
      // Puts the most significant byte first: little-endian bytes 78 56 34 12 print as 12345678.
      // The text column keeps memory order.
      const uint8_t b = bytes[u * size + (bigEndian ? i : size - 1 - i)];
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 15];
    }
    *p++ = ' ';
  }
  const int column = 10 + kColumns[unit] + int(skip);
  while (p - line < column) *p++ = ' ';
  for (uint32_t i = 0; i < got * size; ++i) *p++ = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? char(bytes[i]) : '.';
  *p = 0;
  cmdl::putLine(line);
  *start += got * size;
  return r;
}

}  // namespace

namespace cmdl {
void resetDumpState() { g_dump = DumpState{}; }
}  // namespace cmdl

using namespace cmdl;

extern "C" {

int cmdDump(CmdParsed* p) {
  const CmdRangeRecord* range = omitted(p, 0) ? nullptr : argRange(p, 0);
  // A new address goes back to bytes unless a qualifier says otherwise.
  int unit = range ? kByte : g_dump.unit;
  switch (qual(p, 0)) {
    case QUAL_BIT: unit = kBit; break;
    case CMD_SIZE_BYTE: unit = kByte; break;
    case CMD_SIZE_HALFWORD: unit = kHalf; break;
    case CMD_SIZE_WORD: unit = kWord; break;
    case CMD_SIZE_DWORD: unit = kDword; break;
    default: break;
  }
  const uint32_t size = unitSize(unit);
  // Held in 64 bits so that an end past 0xFFFFFFFF can be seen and clipped.
  uint64_t start = range ? range->from.offset : g_dump.next;
  uint64_t end;
  if (range && range->isRange) {
    end = range->endOffset;
  } else if (unit == kBit) {
    end = start + 15;
  } else if (unit == kByte && start % 16) {
    // Keeps an unaligned byte dump to 16 lines: 0x1005 ends at 0x10F4, where 255 would reach into
    // a 17th.
    end = start + 239;
  } else {
    end = start + 255;
  }
  if (end > 0xFFFFFFFFull) end = 0xFFFFFFFFull;
  if (end < start) return dbgSetError(13);
  g_dump.unit = unit;
  g_dump.lastEnd = uint32_t(end);
  if ((end - start + 1) % size && end < 0xFFFFFFFFull) {
    // Rounds up to whole units: 5 bytes as words become 8.
    end = start + ((end - start + 1) / size + 1) * size - 1;
    if (end > 0xFFFFFFFFull) end = 0xFFFFFFFFull;
  }
  const bool bigEndian = archIsBigEndian() != 0;
  CmdCore* core = cmdCore();
  int result = 0;
  bool first = true;
  uint32_t at = uint32_t(start);
  while (uint64_t(at) <= end && uint64_t(at) + size - 1 <= 0xFFFFFFFFull) {
    if (first) putLinef("address   %s", header(unit));
    const uint32_t before = at;
    result = dataLine(unit, &at, uint32_t(end), first, bigEndian);
    first = false;
    if (result || at == before) break;
    if (at == 0) break;  // wrapped past the end of the address space
    if (core && core->progressCheckAbort()) break;
  }
  // Stored after a failed read too, so the next DUMP starts at the first unit not shown.
  g_dump.next = at;
  return result;
}

}  // extern "C"
