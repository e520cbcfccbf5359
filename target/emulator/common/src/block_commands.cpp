// Move, compare, search and fill of the QE7310 and the monitor, and the
// plan of a read or write.
#include "kzemu/block_commands.h"

#include <algorithm>

#include "kzemu/request.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu {

namespace {
constexpr int kParameter = 6, kOutsideMap = 267, kNotAligned = 285;
constexpr uint64_t kSpace = 0x100000000ull;

uint32_t Accessible(uint32_t address, uint64_t n, uint32_t unit) {
  const uint32_t asked = uint32_t(std::min<uint64_t>(n, 0xFFFFFFFFu));
  const TargetAddress a{address, 0, 0};
  const int ok = kzframe::CheckAccessMap(&a, asked, unit);
  return ok < 0 ? 0 : std::min<uint32_t>(uint32_t(ok), asked);
}

int PushAddress(uint32_t address) {
  return kzframe::HostSetErrorAddress(kOutsideMap, address & kzframe::GetMaxAddress());
}

// The last address of a block of end - start + 1 bytes at from that stays
// below the top.
uint32_t BelowTop(uint32_t start, uint32_t end, uint32_t from) {
  return uint64_t(from) + (end - start) > 0xFFFFFFFFull ? start + (0xFFFFFFFFu - from) : end;
}
}  // namespace

int BlockMove(RunningCheck running, const PqdiRange* source, const TargetAddress* destination) {
  if (const int r = running()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = source->start.offset & mask, to = destination->offset & mask;
  uint32_t end = source->end & mask;
  if (end >= start) end = BelowTop(start, end, to);
  const int r = Request('2').Word(start).Word(end).Word(to).Send();
  kzframe::SetChange(kzframe::Change::Memory);
  return r;
}

int BlockCompare(RunningCheck running, PqdiCompareRecord* record) {
  if (const int r = running()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = record->range.start.offset & mask, second = record->second.offset & mask;
  uint32_t end = record->range.end & mask;
  if (end < start) return kzframe::HostSetError(kParameter);
  const uint64_t length = uint64_t(end) - start + 1;
  const uint32_t a = Accessible(start, length, 1), b = Accessible(second, length, 1);
  bool shortened = false;
  uint32_t firstBad = 0;
  if (std::min(a, b) < length) {
    shortened = true;
    firstBad = a <= b ? start + a : second + b;
    if (std::min(a, b) == 0) return PushAddress(firstBad);
    end = start + std::min(a, b) - 1;
  }
  end = BelowTop(start, end, second);
  Request q('5');
  if (const int r = q.Word(start).Word(end).Word(second).Send()) return r;
  if (q.ReplyByte(1) == 0) return shortened ? PushAddress(firstBad) : 0;
  record->range.start = TargetAddress{q.ReplyWord(2) & mask, 0, 0};
  record->firstValue = q.ReplyByte(6);
  record->second = TargetAddress{q.ReplyWord(7) & mask, 0, 0};
  record->secondValue = q.ReplyByte(11);
  return 1;
}

int BlockSearch(RunningCheck running, PqdiRange* range, const void* pattern, uint32_t length, uint32_t step) {
  if (const int r = running()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask, end = range->end & mask;
  if (end < start) return kzframe::HostSetError(kParameter);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, span, 1);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    range->end = start + ok - 1;
    length = std::min(length, ok);
  }
  if (length == 0) return PushAddress(start + ok);
  Request q('6');
  q.Word(start).Word(range->end & mask).Half(uint16_t(step)).Half(uint16_t(length));
  if (const int r = q.Bytes(static_cast<const uint8_t*>(pattern), length).Send()) return r;
  if (q.ReplyByte(1) != 0) {
    range->start = TargetAddress{q.ReplyWord(2) & mask, 0, 0};
    return 2;
  }
  return shortened ? PushAddress(start + ok) : 0;
}

int BlockFill(RunningCheck running, const PqdiRange* range, uint32_t sizeCode, uint16_t countIn, const void* pattern) {
  uint32_t count = countIn;
  if (sizeCode == 3) {
    sizeCode = 2;
    count *= 2;
  }
  if (const int r = running()) return r;
  const uint32_t unit = 1u << sizeCode;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = range->start.offset & mask;
  uint32_t end = range->end & mask;
  if (end < start) return kzframe::HostSetError(kParameter);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, span, unit);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    end = start + ok - 1;
    count = std::min(count, ok >> sizeCode);
  }
  if (count == 0) return PushAddress(start + ok);
  if (start & (unit - 1)) return kzframe::HostSetError(kNotAligned);
  const int r = Request('7').Word(start).Word(end).Byte(uint8_t(sizeCode)).Half(uint16_t(count))
                    .Bytes(static_cast<const uint8_t*>(pattern), count * unit).Send();
  kzframe::SetChange(kzframe::Change::Memory);
  if (r != 0) return r;
  return shortened ? PushAddress(start + ok) : 0;
}

TransferPlan PlanTransfer(const TargetAddress* at, uint32_t sizeCode, uint32_t count, bool read) {
  TransferPlan p;
  if (sizeCode == 3) {
    sizeCode = 2;
    count *= 2;
    p.doubled = true;
  }
  p.sizeCode = sizeCode;
  p.unit = 1u << sizeCode;
  p.address = at->offset & kzframe::GetMaxAddress();
  if (read && at->isBit) count = std::min<uint32_t>(count, 1);
  if (uint64_t(p.address) + uint64_t(count) * p.unit > kSpace) {
    const uint64_t room = kSpace - p.address;
    count = uint32_t(room / p.unit);
    if (read)
      p.tail = uint32_t(room - uint64_t(count) * p.unit);
    else
      p.wrapped = true;
  }
  const uint32_t ok = Accessible(p.address, uint64_t(count) * p.unit, p.unit);
  if (ok < count * p.unit) {
    count = ok / p.unit;
    p.shortened = true;
    p.tail = 0;
    p.firstBad = p.address + ok;
  }
  p.count = count;
  return p;
}

uint32_t ItemsPerRequest(uint32_t linkLength, uint32_t unit) {
  return std::max<uint32_t>(linkLength > 32 ? (linkLength - 32) / unit : 0, 1);
}

}  // namespace kzemu
