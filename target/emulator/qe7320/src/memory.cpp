// Memory: reads and writes cut by the link lengths and the bus-width areas,
// the top of the address space, move, compare, search and fill, the
// external-bus and monitor paths and the real-time monitor windows.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzemu/envelope.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

// One static object, built on the first call, holds the verify flag, both link lengths and the two
// real-time windows with their remembered bytes. The functions below share it, so a setter's
// change shows up in the next request.
MemorySettings& M() {
  static MemorySettings m;
  return m;
}

namespace {

constexpr int kOutsideMap = 267;
constexpr int kAddressError = 13;
constexpr int kNotAligned = 285;
constexpr int kWhileRunning = 1028;
constexpr int kShortReply = 1537;
// Returned as it is, while the codes above go through HostSetError or PushAddress.
constexpr int kShort = -3;
// Held in 64 bits so that kTop + 1 is 0x100000000 and does not wrap to 0 in the range sums.
constexpr uint64_t kTop = 0xFFFFFFFFull;

// The sense is inverted: a set flag clears its bit in the result. cacheFlags 0x06 gives 0, 0x02
// gives 2 and 0x00 gives 3.
uint8_t CacheByte() {
  const uint8_t c = S().cacheFlags;
  return uint8_t(((c & 0x02) ? 0 : 1) | ((c & 0x04) ? 0 : 2));
}

// Size code 3 travels as words.
void Convert(uint32_t& sizeCode, uint32_t& count) {
  // The byte total stays the same: 3 items of code 3 become 6 words, 24 bytes either way. Callers
  // must therefore take the width after this call, not before.
  if (sizeCode == 3) {
    sizeCode = 2;
    count *= 2;
  }
}

// Counts the accessible bytes from address on. A negative answer becomes 0, because callers cast
// the result to unsigned and would otherwise see a huge length.
int Accessible(uint32_t address, uint32_t bytes, uint32_t width) {
  const TargetAddress a{address, 0, 0};
  const int n = kzframe::CheckAccessMap(&a, bytes, width);
  return std::max(n, 0);
}

int PushAddress(int code, uint32_t address) { return kzframe::HostSetErrorAddress(code, address & kzframe::GetMaxAddress()); }

// One '1' request; the data lands in out. 0, -1 (pushed) or the short count.
int ReadPiece(uint32_t address, uint8_t access, uint32_t n, uint8_t* out, uint8_t path, bool& shortReply) {
  Request q('1');
  q.Byte(0x00).Byte(access & 0x7F).Byte(0x00).Word(address).Word(n).Byte(path);
  if (const int e = q.Send()) return e;
  // The reply holds the confirmed count as a word at byte 1 and the data from byte 5, so a piece
  // of 16 bytes needs a reply of at least 21.
  const uint32_t got = q.ReplyWord(1);
  // Both tests come before the copy: the count must match, and the reply must really hold that
  // many bytes. The flag stays apart from the return value so that each caller can choose its own
  // error code.
  if (got != n || q.ReplyLength() < int32_t(5 + n)) {
    shortReply = true;
    return 0;
  }
  std::memcpy(out, q.Reply() + 5, n);
  return 0;
}

// The data sits between the count and the path byte. Only the confirmed count is checked here, and
// by then part of the data may already be in target memory.
int WritePiece(uint32_t address, uint8_t access, uint32_t n, const uint8_t* data, uint8_t path, bool& shortReply) {
  Request q('0');
  q.Byte(0x00).Byte(access & 0x7F).Byte(uint8_t(M().verify)).Word(address).Word(n).Bytes(data, n).Byte(path).Byte(CacheByte());
  if (const int e = q.Send()) return e;
  if (q.ReplyWord(1) != n) shortReply = true;
  return 0;
}

// The bus-area split of one piece: a request per width area, each done by
// piece(address, access code, bytes, offset into the data).
template <class Piece>
int Split(uint32_t address, uint32_t sizeCode, uint32_t bytes, bool& shortReply, Piece piece) {
  uint32_t done = 0;
  while (done < bytes) {
    uint32_t span = 0;
    // The width is looked up again for each piece, since the area may change where the last one
    // ended. A span left at 0 means that no boundary is given, and the rest goes out as one piece.
    const uint32_t access = kzframe::LookupWidth(address + done, (bytes - done) >> sizeCode, sizeCode, &span);
    uint32_t n = std::min(span ? span : bytes - done, bytes - done);
    // 65520 is a multiple of 16, so the cut never falls inside an item; 65535 would split words.
    if (n > 65535) n = 65520;
    if (const int e = piece(address + done, uint8_t(access), n, done)) return e;
    // A short piece ends the loop with 0, so the caller has to test shortReply as well as the
    // return value.
    if (shortReply) return 0;
    done += n;
  }
  return 0;
}

// The lambda captures shortReply by reference, so the flag set by ReadPiece is the one Split tests
// after each piece.
int SplitRead(uint32_t address, uint32_t sizeCode, uint32_t bytes, uint8_t* out, bool& shortReply) {
  return Split(address, sizeCode, bytes, shortReply, [&](uint32_t at, uint8_t access, uint32_t n, uint32_t offset) {
    return ReadPiece(at, access, n, out + offset, 0, shortReply);
  });
}

int SplitWrite(uint32_t address, uint32_t sizeCode, uint32_t bytes, const uint8_t* data, bool& shortReply) {
  return Split(address, sizeCode, bytes, shortReply, [&](uint32_t at, uint8_t access, uint32_t n, uint32_t offset) {
    return WritePiece(at, access, n, data + offset, 0, shortReply);
  });
}

// Finds the window that holds address, both ends included, or -1. An offset of 0xFFFFFFFF marks a
// window that is not set; where the two overlap, window 0 wins.
int Window(uint32_t address) {
  const MemorySettings& m = M();
  for (int i = 0; i < 2; ++i)
    if (m.windowStart[i].offset != 0xFFFFFFFFu && address >= m.windowStart[i].offset && address <= m.windowEnd[i]) return i;
  return -1;
}

// Copies the part of a finished read that falls into a window. ReadRealtimeMem later compares
// against these bytes and uses them for the ones marked not valid.
void Remember(uint32_t address, const uint8_t* data, uint32_t n) {
  MemorySettings& m = M();
  for (int w = 0; w < 2; ++w) {
    if (m.windowStart[w].offset == 0xFFFFFFFFu) continue;
    for (uint32_t i = 0; i < n; ++i) {
      // In 64 bits, bytes counted past 0xFFFFFFFF stay above both windows and do not wrap round to
      // low addresses.
      const uint64_t a = uint64_t(address) + i;
      if (a >= m.windowStart[w].offset && a <= m.windowEnd[w]) m.remembered[w][a - m.windowStart[w].offset] = data[i];
    }
  }
}

// One piece while the target may run: the window, the split or 1028.
int ReadRunning(uint32_t address, uint32_t sizeCode, uint32_t bytes, uint8_t* out, bool& shortReply) {
  const bool running = kzframe::IsExecStarted() != 0 || R().running;
  // With realtimeFlag off, the normal split is used even while the target runs.
  if (!running || !M().realtimeFlag) return SplitRead(address, sizeCode, bytes, out, shortReply);
  // Only the first address picks the window; the clipping below deals with a read that goes beyond
  // it.
  const int w = Window(address);
  if (w < 0) return kzframe::HostSetError(kWhileRunning);
  uint8_t window[256];
  // The whole window is fetched even for one byte, and its remembered and changed data are updated
  // on the way.
  if (const int e = ReadRealtimeMem(uint32_t(w), sizeCode, window)) return e;
  const uint32_t from = address - M().windowStart[w].offset;
  // With a window at 0x1000, a read of 32 bytes at 0x10F0 gives from = 240 and n = 16; the other
  // 16 bytes are zeroed.
  const uint32_t n = std::min<uint32_t>(bytes, 256 - from);
  std::memcpy(out, window + from, n);
  // Bytes past the window's end are not read while the target runs.
  if (n < bytes) std::memset(out + n, 0, bytes - n);
  return 0;
}

}  // namespace

// The length lands in M().sendLength, from which MemWrite works out how many items fit into a
// request; MemRead does the same with receiveLength.
int SetSendLength(uint32_t value) { return kzemu::SetLinkLength(value, true, &M().sendLength); }
int SetReceiveLength(uint32_t value) { return kzemu::SetLinkLength(value, false, &M().receiveLength); }

// Clips the request at the top of the address space, then to the access map, and reads it in
// pieces that fit the link. On return countIo holds the items delivered, in the caller's size,
// also when an error is returned after some data has arrived.
int MemRead(const TargetAddress* at, uint32_t sizeCode, uint16_t* countIo, void* buffer) {
  const bool doubled = sizeCode == 3;
  uint32_t count = *countIo;
  Convert(sizeCode, count);
  const uint32_t width = 1u << sizeCode;
  const uint32_t address = at->offset & kzframe::GetMaxAddress();
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Code 3 was doubled into words, so the count is halved again: 5 words read are reported as 2
  // items.
  auto report = [&](uint32_t items) { *countIo = uint16_t(doubled ? items / 2 : items); };
  if (at->isBit) count = std::min<uint32_t>(count, 1);
  uint64_t total = uint64_t(count) * width;
  // The items that wrap the top: the whole ones below it, then the rest as bytes.
  uint32_t tailBytes = 0;
  // The test of total comes first: at address 0 with no items, address + total - 1 would wrap to a
  // huge value and look like a read past the top.
  if (total && address + total - 1 > kTop) {
    // Four-byte items from 0xFFFFFFFA have 6 bytes left: count becomes 1, tailBytes 2 and total 4.
    count = uint32_t((kTop + 1 - address) / width);
    tailBytes = uint32_t(kTop + 1 - address - uint64_t(count) * width);
    total = uint64_t(count) * width;
  }
  bool partial = false;
  if (total) {
    const uint32_t ok = uint32_t(Accessible(address, uint32_t(total), width));
    // The map ends before the request does. Whole items before the gap are still read (10
    // accessible bytes at width 4 give 2), and the tail is dropped because it lies beyond the gap.
    if (ok < total) {
      count = ok / width;
      partial = true;
      tailBytes = 0;
      if (count == 0) {
        report(0);
        return PushAddress(kOutsideMap, address);
      }
    }
  }
  // 32 bytes of the link length are kept out of the data: a length of 1056 allows 256 words. The
  // minimum of one item keeps the loop moving when the division gives 0.
  const uint32_t perRequest = std::max<uint32_t>((M().receiveLength - 32) / width, 1);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t items = std::min(perRequest, count - done);
    bool shortReply = false;
    const uint32_t from = address + done * width;
    if (const int e = ReadRunning(from, sizeCode, items * width, out + done * width, shortReply)) {
      // Only items from completed requests are reported; the failed one is not counted.
      report(done);
      return e;
    }
    if (shortReply) {
      report(done);
      return kzframe::HostSetError(kShortReply);
    }
    done += items;
  }
  if (tailBytes) {
    uint8_t* item = out + done * width;
    // Zeroed first, so the bytes of this item that would lie above the top read as 0.
    std::memset(item, 0, width);
    for (uint32_t i = 0; i < tailBytes; ++i) {
      bool shortReply = false;
      if (const int e = ReadRunning(address + done * width + i, 0, 1, item + i, shortReply)) {
        report(done);
        return e;
      }
      if (shortReply) {
        report(done);
        return kzframe::HostSetError(kShortReply);
      }
    }
    // The partly filled item counts as a full one.
    ++done;
  }
  report(done);
  // Done before the partial error is returned, so a read cut short by the map is remembered too.
  if (M().keepFlag) Remember(address, out, done * width);
  // The address reported is the first one not read; the data and count before it are valid.
  if (partial) return PushAddress(kOutsideMap, address + done * width);
  return 0;
}

// Clips like MemRead, but an item that crosses the top is not written at all, and the caller gets
// no count of the items done.
int MemWrite(const TargetAddress* at, uint32_t sizeCode, uint16_t countIn, const void* data) {
  uint32_t count = countIn;
  Convert(sizeCode, count);
  const uint32_t width = 1u << sizeCode;
  const uint32_t address = at->offset & kzframe::GetMaxAddress();
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint64_t total = uint64_t(count) * width;
  bool wraps = false;
  if (total && address + total - 1 > kTop) {
    count = uint32_t((kTop + 1 - address) / width);
    total = uint64_t(count) * width;
    wraps = true;
  }
  bool partial = false;
  if (total) {
    const uint32_t ok = uint32_t(Accessible(address, uint32_t(total), width));
    if (ok < total) {
      count = ok / width;
      partial = true;
      if (count == 0) return PushAddress(kOutsideMap, address);
    }
  }
  const uint32_t perRequest = std::max<uint32_t>((M().sendLength - 32) / width, 1);
  uint32_t done = 0;
  int result = 0;
  while (done < count && result == 0) {
    const uint32_t items = std::min(perRequest, count - done);
    bool shortReply = false;
    result = SplitWrite(address + done * width, sizeCode, items * width, in + done * width, shortReply);
    // A short confirmation stops the loop just as an error does. done still advances past the
    // failed piece, but it is used afterwards only when result is 0.
    if (result == 0 && shortReply) result = kShort;
    done += items;
  }
  // Announced before the result is tested, since earlier requests may have changed memory even
  // when a later one failed.
  kzframe::SetChange(kzframe::Change::Memory);
  // A link failure takes precedence over the address error, and that over the access map.
  if (result != 0) return result;
  // Only the whole items below the top are written.
  if (wraps) return kzframe::HostSetError(kAddressError);
  if (partial) return PushAddress(kOutsideMap, address + done * width);
  return 0;
}

// Sends one byte request with the fixed access code 0x40, going past the access map, the width
// lookup and the real-time windows.
int MemReadEib(const TargetAddress* at, void* buffer) {
  bool shortReply = false;
  if (const int e = ReadPiece(at->offset & kzframe::GetMaxAddress(), 0x40, 1, static_cast<uint8_t*>(buffer), 0, shortReply))
    return e;
  return shortReply ? kzframe::HostSetError(kShortReply) : 0;
}

int MemWriteEib(const TargetAddress* at, uint8_t value) {
  bool shortReply = false;
  if (const int e = WritePiece(at->offset & kzframe::GetMaxAddress(), 0x40, 1, &value, 0, shortReply)) return e;
  // Set for a short confirmation too, but not when the request itself failed.
  kzframe::SetChange(kzframe::Change::Memory);
  return shortReply ? kShort : 0;
}

int MemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t sizeCode) {
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = source->start.offset & mask, to = destination->offset & mask;
  uint32_t end = source->end & mask;
  if (end < start) return kzframe::HostSetError(kAddressError);
  // Shortens the block so the destination stays below the top: 0x1000-0x10FF moved to 0xFFFFFFF0
  // ends at 0x100F, 16 bytes. range.end is inclusive.
  if (uint64_t(to) + (end - start) > kTop) end = uint32_t(start + (kTop - to));
  const uint32_t length = end - start + 1;
  if (sizeCode == 3) sizeCode = 2;
  uint32_t span = 0;
  // The width comes from the destination's area and is sent for the source as well.
  const uint8_t access = uint8_t(kzframe::LookupWidth(to, length >> sizeCode, sizeCode, &span) & 0x7F);
  // The count is the length rounded up to whole items of the access width.
  const uint32_t width = 1u << (access & 3);
  // Five bytes at width 4 give (5 + 3) / 4 * 4 = 8. The sum is made in 64 bits so that adding
  // width - 1 cannot overflow.
  const uint32_t bytes = uint32_t((uint64_t(length) + width - 1) / width * width);
  Request q('2');
  q.Byte(0x00).Byte(access).Byte(0x00).Word(start).Word(bytes).Byte(access).Byte(uint8_t(M().verify)).Word(to).Byte(CacheByte());
  const int e = q.Send();
  kzframe::SetChange(kzframe::Change::Memory);
  if (e) return e;
  // Checked against the rounded count that was sent, not against length.
  return q.ReplyWord(1) == bytes ? 0 : kShort;
}

// Returns 0 when the blocks match and 1 at a difference, with the record then holding both
// addresses and the byte found at each. Other values are errors.
int MemCompare(PqdiCompareRecord* record, uint32_t sizeCode) {
  const uint32_t mask = kzframe::GetMaxAddress();
  uint32_t first = record->range.start.offset & mask, second = record->second.offset & mask;
  uint32_t end = record->range.end & mask;
  if (end < first) return kzframe::HostSetError(kAddressError);
  if (uint64_t(second) + (end - first) > kTop) end = uint32_t(first + (kTop - second));
  uint32_t length = end - first + 1;
  if (sizeCode == 3) sizeCode = 2;
  const uint32_t width = 1u << sizeCode;
  const uint32_t a = uint32_t(Accessible(first, length, width)), b = uint32_t(Accessible(second, length, width));
  // Both blocks must be accessible, so the shorter of the two limits the comparison.
  const uint32_t ok = std::min(a, b);
  if (ok == 0) return PushAddress(kOutsideMap, a == 0 ? first : second);
  const bool partial = ok < length;
  length = ok;
  Request q('3');
  q.Byte(0x00).Byte(uint8_t(sizeCode)).Byte(0x00).Word(first).Word(length).Byte(uint8_t(sizeCode)).Byte(0x00).Word(second);
  if (const int e = q.Send()) return e;
  const uint32_t n = q.ReplyWord(1);
  const uint8_t flag = q.ReplyLength() > 5 ? q.Reply()[5] : 0;
  // n includes the byte where the comparison stopped, hence the - 1: n = 5 from 0x1000 gives
  // 0x1004. This also moves the record when no difference was found.
  record->range.start.offset = first + n - 1;
  record->second.offset = second + n - 1;
  if (flag == 0) {
    if (n != length) return kShort;
    // The map error is reported only when the accessible part matched; a difference found there
    // takes precedence.
    return partial ? PushAddress(kOutsideMap, first + length) : 0;
  }
  uint16_t one = 1;
  uint8_t item[4] = {};
  if (const int e = MemRead(&record->range.start, 0, &one, item)) return e;
  record->firstValue = item[0];
  // MemRead writes its count back through the pointer, so it is set again for the second read.
  one = 1;
  if (const int e = MemRead(&record->second, 0, &one, item)) return e;
  record->secondValue = item[0];
  return 1;
}

// Returns 2 with range->start moved to the hit, or 0 when the pattern is not found; without a hit
// the range is left alone.
int MemSearch(PqdiRange* range, uint32_t sizeCode, const void* pattern, uint32_t patternLength, uint32_t step) {
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask, end = range->end & mask;
  if (end < start) return kzframe::HostSetError(kAddressError);
  uint32_t length = end - start + 1;
  if (sizeCode == 3) sizeCode = 2;
  const uint32_t ok = uint32_t(Accessible(start, length, 1u << sizeCode));
  if (ok == 0) return PushAddress(kOutsideMap, start);
  const bool partial = ok < length;
  length = ok;
  // A pattern longer than the accessible part is cut to that length before it is sent.
  patternLength = std::min(patternLength, length);
  Request q('4');
  q.Byte(0x00).Byte(uint8_t(sizeCode)).Byte(0x00).Word(start).Word(length).Word(step).Word(patternLength);
  q.Bytes(static_cast<const uint8_t*>(pattern), patternLength);
  if (const int e = q.Send()) return e;
  const uint32_t n = q.ReplyWord(1);
  // The flag has the opposite sense to the one in MemCompare: 0 means found. A reply without it
  // counts as not found.
  const uint8_t flag = q.ReplyLength() > 5 ? q.Reply()[5] : 1;
  if (flag == 0) {
    range->start.offset = start + n - 1;
    return 2;
  }
  if (n != length) return kShort;
  return partial ? PushAddress(kOutsideMap, start + length) : 0;
}

int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t countIn, const void* pattern) {
  uint32_t count = countIn;
  Convert(sizeCode, count);
  const uint32_t width = 1u << sizeCode;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask, end = range->end & mask;
  if (end < start) return kzframe::HostSetError(kAddressError);
  uint32_t length = end - start + 1;
  const uint32_t ok = uint32_t(Accessible(start, length, width));
  if (ok == 0) return PushAddress(kOutsideMap, start);
  const bool partial = ok < length;
  length = ok;
  // Pattern items beyond the end of the range are dropped.
  count = std::min(count, length / width);
  if (start % width != 0) return kzframe::HostSetError(kNotAligned);
  uint32_t span = 0;
  const uint8_t access = uint8_t(kzframe::LookupWidth(start, length >> sizeCode, sizeCode, &span) & 0x7F);
  const uint32_t accessWidth = 1u << (access & 3);
  // The pattern repeated as often as the access width says.
  const uint8_t* p = static_cast<const uint8_t*>(pattern);
  const uint32_t patternBytes = count * width;
  const uint32_t bytes = length / accessWidth * accessWidth;
  // Repeating the pattern accessWidth times makes its length a multiple of the access width: 3
  // bytes at width 4 become 12. The cap keeps it within the filled area.
  uint32_t dataLength = std::min(patternBytes * accessWidth, bytes);
  // Returns before anything is sent. It also keeps the modulo below from dividing by 0 when no
  // pattern item is left.
  if (bytes == 0 || dataLength == 0) return 0;
  Request q('5');
  q.Byte(0x00).Byte(access).Byte(uint8_t(M().verify)).Word(start).Word(bytes).Word(dataLength);
  for (uint32_t i = 0; i < dataLength; ++i) q.Byte(p[i % patternBytes]);
  q.Byte(CacheByte());
  const int e = q.Send();
  kzframe::SetChange(kzframe::Change::Memory);
  if (e) return e;
  if (q.ReplyWord(1) != length) return kShort;
  return partial ? PushAddress(kOutsideMap, start + length) : 0;
}

// Sends one request without the map or the split. The low two bits of sizeCode set the byte count
// (4 items of code 2 are 16 bytes), and the code itself goes out as the access byte.
int MemReadMon(uint32_t address, uint32_t sizeCode, uint16_t count, void* buffer, uint32_t path) {
  const uint32_t n = uint32_t(count) << (sizeCode & 3);
  bool shortReply = false;
  if (const int e = ReadPiece(address & kzframe::GetMaxAddress(), uint8_t(sizeCode), n, static_cast<uint8_t*>(buffer),
                              path ? 1 : 0x80, shortReply))
    return e;
  return shortReply ? kShort : 0;
}

int MemWriteMon(uint32_t address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t path) {
  const uint32_t n = uint32_t(count) << (sizeCode & 3);
  bool shortReply = false;
  if (const int e = WritePiece(address & kzframe::GetMaxAddress(), uint8_t(sizeCode), n, static_cast<const uint8_t*>(data),
                               path ? 1 : 0x80, shortReply))
    return e;
  kzframe::SetChange(kzframe::Change::Memory);
  return shortReply ? kShort : 0;
}

// ------------------------------------------------------------ real-time monitor
void InitRealtimeMap() {
  // 0xFFFFFFFF is the mark that Window and Remember test for, so no address matches until
  // SetRealtimeMap succeeds.
  for (int i = 0; i < 2; ++i) {
    M().windowStart[i] = TargetAddress{0xFFFFFFFFu, 0, 0};
    M().windowEnd[i] = 0xFFFFFFFFu;
  }
}

int SetRealtimeMap(uint32_t area, const TargetAddress* start) {
  if (area > 1) return kzframe::HostSetError(6);
  // Stored after a good reply: a refused area keeps the one the emulator has.
  if (const int e = Request('8').Byte(kzemu::ModelByte()).Byte(uint8_t(area)).Word(start->offset).Send()) return e;
  MemorySettings& m = M();
  m.windowStart[area] = *start;
  // The end is inclusive, 256 bytes in all: 0x2000 gives 0x20FF.
  m.windowEnd[area] = start->offset + 255;
  // Bytes of the old area must not serve as the baseline. After this, a first reading that is not
  // 0 shows up as changed.
  std::memset(m.remembered[area], 0, 256);
  return 0;
}

int ReadRealtimeMap(uint32_t area, TargetAddress* out) {
  if (area > 1) return kzframe::HostSetError(6);
  *out = M().windowStart[area];
  return 0;
}

// Fills buffer, which must hold 256 bytes, and updates the valid and changed bitmaps, one bit per
// byte.
int ReadRealtimeMem(uint32_t area, uint32_t sizeCode, uint8_t* buffer) {
  if (area > 1) return kzframe::HostSetError(6);
  Request q('9');
  if (const int e = q.Byte('d').Byte(uint8_t(area)).Byte(uint8_t(sizeCode == 3 ? 2 : sizeCode)).Send()) return e;
  // One leading byte, 256 data bytes and 32 bytes of valid bits make 289; a shorter reply leaves
  // buffer and bitmaps untouched.
  if (q.ReplyLength() < 1 + 256 + 32) return kzframe::HostSetError(kShortReply);
  MemorySettings& m = M();
  std::memcpy(buffer, q.Reply() + 1, 256);
  std::memcpy(m.valid[area], q.Reply() + 257, 32);
  for (int i = 0; i < 256; ++i) {
    const uint8_t bit = uint8_t(1u << (i % 8));
    // Byte 10 has its bit at valid[1], mask 0x04. A byte not marked valid takes its remembered
    // value and so counts as unchanged.
    if (!(m.valid[area][i / 8] & bit)) buffer[i] = m.remembered[area][i];
    if (buffer[i] != m.remembered[area][i])
      m.changed[area][i / 8] |= bit;
    else
      m.changed[area][i / 8] &= uint8_t(~bit);
  }
  // Has to follow the loop, which still compares against the previous reading.
  std::memcpy(m.remembered[area], buffer, 256);
  return 0;
}

int ReadRealtimeData(uint32_t* pairs) {
  Request q(':');
  if (const int e = q.Byte(kzemu::ModelByte()).Send()) return e;
  // Four records of 5 bytes, a word and a signed byte: record 1 has its word at 6 and its byte at
  // 10. pairs needs room for 8 values.
  for (int i = 0; i < 4; ++i) {
    pairs[2 * i] = q.ReplyWord(1 + 5 * i);
    const int32_t at = 5 + 5 * i;
    pairs[2 * i + 1] = at < q.ReplyLength() ? uint32_t(int32_t(int8_t(q.Reply()[at]))) : 0;
  }
  return 0;
}

}  // namespace kzemu::qe7320
