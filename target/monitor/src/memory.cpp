// The monitor's memory commands: writes and reads cut by the link lengths
// and shortened by the access map, move, compare, search and fill.
#include <algorithm>
#include <cstring>

#include "monitor.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzmon {

namespace {

constexpr uint64_t kSpace = 0x100000000ull;

// Size code 3 travels as words.
void Convert(uint32_t& sizeCode, uint32_t& count) {
  if (sizeCode == 3) {
    sizeCode = 2;
    count *= 2;
  }
}

// The accessible bytes of n from the address under the access map.
uint32_t Accessible(uint32_t address, uint32_t n, uint32_t unit) {
  const TargetAddress a{address, 0, 0};
  const int ok = kzframe::CheckAccessMap(&a, n, unit);
  return ok < 0 ? 0 : std::min<uint32_t>(uint32_t(ok), n);
}

int PushAddress(int code, uint32_t address) {
  return kzframe::HostSetErrorAddress(code, address & kzframe::GetMaxAddress());
}

void MemoryChanged() { kzframe::SetChange(kzframe::Change::Memory); }

// One '1' request of n items; got the items the reply gives. The data are
// copied before the second status block is checked (dataCopied).
int ReadPiece(uint32_t address, uint32_t sizeCode, uint32_t n, uint8_t* out, uint32_t& got, bool& dataCopied) {
  got = 0;
  dataCopied = false;
  Request q('1');
  if (const int r = q.Word(address).Byte(uint8_t(sizeCode)).Half(uint16_t(n)).Send()) return r;
  const uint32_t count = q.ReplyHalf(1);
  const uint32_t bytes = count << sizeCode;
  if (count > n || q.ReplyLength() < int32_t(3 + bytes + 1)) return kzframe::HostSetError(err::kLink);
  std::memcpy(out, q.Reply() + 3, bytes);
  got = count;
  dataCopied = true;
  if (const int r = kzframe::CheckReply(0, q.Reply() + 3 + bytes)) return r;
  // Fewer items than asked for: the rest was not read.
  if (count < n) return kzframe::HostSetError(err::kLink);
  return 0;
}

}  // namespace

int MemWrite(const TargetAddress* at, uint32_t sizeCode, uint16_t countIn, const void* data) {
  uint32_t count = countIn;
  Convert(sizeCode, count);
  if (const int r = RunningCheck()) return r;
  const uint32_t unit = 1u << sizeCode;
  const uint32_t address = at->offset & kzframe::GetMaxAddress();
  bool shortened = false, wrapped = false;
  uint32_t firstBad = 0;
  if (uint64_t(address) + uint64_t(count) * unit > kSpace) {
    count = uint32_t((kSpace - address) / unit);
    wrapped = true;
  }
  const uint32_t ok = Accessible(address, count * unit, unit);
  if (ok < count * unit) {
    count = ok / unit;
    shortened = true;
    firstBad = address + ok;
  }
  if (count == 0) return PushAddress(wrapped && !shortened ? err::kAddress : err::kOutsideMap, wrapped && !shortened ? address : firstBad);
  const uint32_t perRequest = std::max<uint32_t>((S().sendLength - 32) / unit, 1);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  int result = 0;
  while (done < count && result == 0) {
    const uint32_t n = std::min(perRequest, count - done);
    result = Request('0').Word(address + done * unit).Byte(uint8_t(sizeCode)).Half(uint16_t(n))
                 .Bytes(in + done * unit, n * unit).Send();
    if (result == 0) done += n;
  }
  MemoryChanged();
  if (result != 0) return -1;
  // The part beyond the top is not written: it would land at address 0.
  if (wrapped) return kzframe::HostSetError(err::kAddress);
  if (shortened) return PushAddress(err::kOutsideMap, firstBad);
  return 0;
}

int MemRead(const TargetAddress* at, uint32_t sizeCode, uint16_t* countIo, void* buffer) {
  const bool doubled = sizeCode == 3;
  uint32_t count = *countIo;
  Convert(sizeCode, count);
  auto report = [&](uint32_t items) { *countIo = uint16_t(doubled ? items / 2 : items); };
  if (const int r = RunningCheck()) {
    report(0);
    return r;
  }
  const uint32_t unit = 1u << sizeCode;
  const uint32_t address = at->offset & kzframe::GetMaxAddress();
  if (at->isBit) count = std::min<uint32_t>(count, 1);
  uint32_t tail = 0;
  if (uint64_t(address) + uint64_t(count) * unit > kSpace) {
    count = uint32_t((kSpace - address) / unit);
    tail = uint32_t(kSpace - address - uint64_t(count) * unit);
  }
  bool shortened = false;
  uint32_t firstBad = 0;
  const uint32_t ok = Accessible(address, count * unit, unit);
  if (ok < count * unit) {
    count = ok / unit;
    shortened = true;
    tail = 0;
    firstBad = address + ok;
  }
  if (count == 0 && tail == 0) {
    report(0);
    return PushAddress(err::kOutsideMap, shortened ? firstBad : address);
  }
  const uint32_t perRequest = std::max<uint32_t>((S().receiveLength - 32) / unit, 1);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t n = std::min(perRequest, count - done);
    uint32_t got = 0;
    bool copied = false;
    if (ReadPiece(address + done * unit, sizeCode, n, out + done * unit, got, copied) != 0) {
      report(done + (copied ? got : 0));
      return -1;
    }
    done += n;
  }
  if (tail) {
    uint8_t* item = out + done * unit;
    uint32_t got = 0;
    bool copied = false;
    if (ReadPiece(address + done * unit, 0, tail, item, got, copied) != 0) {
      report(done);
      return -1;
    }
    std::memset(item + tail, 0, unit - tail);
    ++done;
  }
  report(done);
  if (shortened) return PushAddress(err::kOutsideMap, firstBad);
  return 0;
}

int MemMove(const PqdiRange* source, const TargetAddress* destination) {
  if (const int r = RunningCheck()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = source->start.offset & mask, to = destination->offset & mask;
  uint32_t end = source->end & mask;
  if (end >= start && uint64_t(to) + (end - start) > 0xFFFFFFFFull) end = start + (0xFFFFFFFFu - to);
  const int r = Request('2').Word(start).Word(end).Word(to).Send();
  MemoryChanged();
  return r;
}

int MemCompare(PqdiCompareRecord* record) {
  if (const int r = RunningCheck()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = record->range.start.offset & mask, second = record->second.offset & mask;
  uint32_t end = record->range.end & mask;
  if (end < start) return kzframe::HostSetError(err::kParameter);
  const uint64_t length = uint64_t(end) - start + 1;
  const uint32_t asked = uint32_t(std::min<uint64_t>(length, 0xFFFFFFFFu));
  const uint32_t a = Accessible(start, asked, 1), b = Accessible(second, asked, 1);
  bool shortened = false;
  uint32_t firstBad = 0;
  if (std::min(a, b) < length) {
    shortened = true;
    firstBad = a <= b ? start + a : second + b;
    if (std::min(a, b) == 0) return PushAddress(err::kOutsideMap, firstBad);
    end = start + std::min(a, b) - 1;
  }
  if (uint64_t(second) + (end - start) > 0xFFFFFFFFull) end = start + (0xFFFFFFFFu - second);
  Request q('5');
  if (const int r = q.Word(start).Word(end).Word(second).Send()) return r;
  if (q.ReplyByte(1) == 0) return shortened ? PushAddress(err::kOutsideMap, firstBad) : 0;
  record->range.start = TargetAddress{q.ReplyWord(2) & mask, 0, 0};
  record->firstValue = q.ReplyByte(6);
  record->second = TargetAddress{q.ReplyWord(7) & mask, 0, 0};
  record->secondValue = q.ReplyByte(11);
  return 1;
}

int MemSearch(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step) {
  if (const int r = RunningCheck()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask;
  const uint32_t end = range->end & mask;
  if (end < start) return kzframe::HostSetError(err::kParameter);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, uint32_t(std::min<uint64_t>(span, 0xFFFFFFFFu)), 1);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    range->end = start + ok - 1;
    length = std::min(length, ok);
  }
  if (length == 0) return PushAddress(err::kOutsideMap, start + ok);
  Request q('6');
  q.Word(start).Word(range->end & mask).Half(uint16_t(step)).Half(uint16_t(length));
  if (const int r = q.Bytes(static_cast<const uint8_t*>(pattern), length).Send()) return r;
  if (q.ReplyByte(1) != 0) {
    range->start = TargetAddress{q.ReplyWord(2) & mask, 0, 0};
    return 2;
  }
  return shortened ? PushAddress(err::kOutsideMap, start + ok) : 0;
}

int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t countIn, const void* pattern) {
  uint32_t count = countIn;
  Convert(sizeCode, count);
  if (const int r = RunningCheck()) return r;
  const uint32_t unit = 1u << sizeCode;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask;
  uint32_t end = range->end & mask;
  if (end < start) return kzframe::HostSetError(err::kParameter);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, uint32_t(std::min<uint64_t>(span, 0xFFFFFFFFu)), unit);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    end = start + ok - 1;
    count = std::min(count, ok >> sizeCode);
  }
  if (count == 0) return PushAddress(err::kOutsideMap, start + ok);
  if (start & (unit - 1)) return kzframe::HostSetError(err::kNotAligned);
  const int r = Request('7').Word(start).Word(end).Byte(uint8_t(sizeCode)).Half(uint16_t(count))
                    .Bytes(static_cast<const uint8_t*>(pattern), count * unit).Send();
  MemoryChanged();
  if (r != 0) return r;
  return shortened ? PushAddress(err::kOutsideMap, start + ok) : 0;
}

}  // namespace kzmon
