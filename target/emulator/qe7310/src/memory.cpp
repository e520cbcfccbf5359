// QE7310 memory: '0' and '1' with byte counts and an access byte, cut by the
// link lengths and the bus-width areas; move, compare, search and fill; the
// monitor memory commands.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "pqdi_access_map.h"

namespace kzemu::qe7310 {

namespace {

constexpr uint64_t kSpace = 0x100000000ull;

void Convert(uint32_t& sizeCode, uint32_t& count) {
  if (sizeCode == 3) {
    sizeCode = 2;
    count *= 2;
  }
}

uint32_t Accessible(uint32_t address, uint32_t n, uint32_t unit) {
  const TargetAddress a{address, 0, 0};
  const int ok = kzframe::CheckAccessMap(&a, n, unit);
  return ok < 0 ? 0 : std::min<uint32_t>(uint32_t(ok), n);
}

int PushAddress(int code, uint32_t address) {
  return kzframe::HostSetErrorAddress(code, address & kzframe::GetMaxAddress());
}

// The pieces of one transfer by the bus-width areas: piece(address, access
// byte, bytes, offset) for each.
template <class Piece>
int ByArea(uint32_t address, uint32_t sizeCode, uint32_t bytes, Piece piece) {
  uint32_t done = 0;
  while (done < bytes) {
    uint32_t span = 0;
    const uint32_t code = kzframe::LookupWidth(address + done, (bytes - done) >> sizeCode, sizeCode, &span) & 0x7F;
    uint32_t n = span ? std::min(span, bytes - done) : bytes - done;
    if (n > 0xFFFF) n = 65520;
    const bool endsEarly = span != 0 && n < span;
    const uint8_t access = uint8_t(code | ((code != 0 || endsEarly) ? 0x80 : 0));
    if (const int r = piece(address + done, access, n, done)) return r;
    done += n;
  }
  return 0;
}

// The second status block behind a reply's data.
int SecondStatus(const Request& q, int32_t at) {
  if (q.ReplyLength() <= at) return kzframe::HostSetError(err::kLink);
  return kzframe::CheckReply(0, q.Reply() + at);
}

int ReadPiece(uint32_t address, uint8_t access, uint32_t n, uint8_t* out) {
  Request q('1');
  if (const int r = q.Word(address).Byte(access).Half(uint16_t(n)).Send()) return r;
  const uint32_t got = q.ReplyHalf(1);
  if (got > n || q.ReplyLength() < int32_t(3 + got)) return kzframe::HostSetError(err::kLink);
  std::memcpy(out, q.Reply() + 3, got);
  if (const int r = SecondStatus(q, int32_t(3 + got))) return r;
  return got == n ? 0 : kzframe::HostSetError(err::kLink);
}

int WritePiece(uint32_t address, uint8_t access, uint32_t n, const uint8_t* data) {
  Request q('0');
  if (const int r = q.Word(address).Byte(access).Half(uint16_t(n)).Bytes(data, n).Send()) return r;
  return SecondStatus(q, 3);
}

}  // namespace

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
    const int r = ByArea(address + done * unit, sizeCode, n * unit, [&](uint32_t a, uint8_t access, uint32_t bytes, uint32_t off) {
      return ReadPiece(a, access, bytes, out + done * unit + off);
    });
    if (r != 0) {
      report(done);
      return -1;
    }
    done += n;
  }
  if (tail) {
    uint8_t* item = out + done * unit;
    std::memset(item, 0, unit);
    if (ReadPiece(address + done * unit, 0, tail, item) != 0) {
      report(done);
      return -1;
    }
    ++done;
  }
  report(done);
  if (shortened) return PushAddress(err::kOutsideMap, firstBad);
  return 0;
}

int MemWrite(const TargetAddress* at, uint32_t sizeCode, uint16_t countIn, const void* data) {
  uint32_t count = countIn;
  Convert(sizeCode, count);
  if (const int r = RunningCheck()) return r;
  const uint32_t unit = 1u << sizeCode;
  const uint32_t address = at->offset & kzframe::GetMaxAddress();
  bool wrapped = false, shortened = false;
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
  if (count == 0) return shortened ? PushAddress(err::kOutsideMap, firstBad) : kzframe::HostSetError(err::kAddress);
  const uint32_t perRequest = std::max<uint32_t>((S().sendLength - 32) / unit, 1);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  int result = 0;
  while (done < count && result == 0) {
    const uint32_t n = std::min(perRequest, count - done);
    result = ByArea(address + done * unit, sizeCode, n * unit, [&](uint32_t a, uint8_t access, uint32_t bytes, uint32_t off) {
      return WritePiece(a, access, bytes, in + done * unit + off);
    });
    if (result == 0) done += n;
  }
  kzframe::SetChange(kzframe::Change::Memory);
  if (result != 0) return -1;
  if (wrapped) return kzframe::HostSetError(err::kAddress);
  if (shortened) return PushAddress(err::kOutsideMap, firstBad);
  return 0;
}

int MemMove(const PqdiRange* source, const TargetAddress* destination) {
  if (const int r = RunningCheck()) return r;
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t start = source->start.offset & mask, to = destination->offset & mask;
  uint32_t end = source->end & mask;
  if (end >= start && uint64_t(to) + (end - start) > 0xFFFFFFFFull) end -= uint32_t(uint64_t(to) + (end - start) - 0xFFFFFFFFull);
  const int r = Request('2').Word(start).Word(end).Word(to).Send();
  kzframe::SetChange(kzframe::Change::Memory);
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
  const uint32_t start = range->start.offset & mask, end = range->end & mask;
  if (end < start) return kzframe::HostSetError(err::kParameter);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, uint32_t(std::min<uint64_t>(span, 0xFFFFFFFFu)), 1);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    if (ok == 0) return PushAddress(err::kOutsideMap, start);
    range->end = start + ok - 1;
  }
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
  if (start & (unit - 1)) return kzframe::HostSetError(err::kNotAligned);
  const uint64_t span = uint64_t(end) - start + 1;
  const uint32_t ok = Accessible(start, uint32_t(std::min<uint64_t>(span, 0xFFFFFFFFu)), unit);
  bool shortened = false;
  if (ok < span) {
    shortened = true;
    if (ok == 0) return PushAddress(err::kOutsideMap, start);
    end = start + ok - 1;
  }
  const int r = Request('7').Word(start).Word(end).Byte(uint8_t(sizeCode)).Half(uint16_t(count))
                    .Bytes(static_cast<const uint8_t*>(pattern), count * unit).Send();
  kzframe::SetChange(kzframe::Change::Memory);
  if (r != 0) return r;
  return shortened ? PushAddress(err::kOutsideMap, start + ok) : 0;
}

// ------------------------------------------------------------ monitor memory
int MemReadMon(uint32_t address, uint32_t sizeCode, uint16_t* countIo, void* buffer, uint32_t flag) {
  const uint32_t unit = 1u << std::min<uint32_t>(sizeCode, 2);
  const uint32_t asked = std::min<uint32_t>(*countIo, 100 / unit);
  Request q(flag ? 0xD5 : 0xD1);
  if (const int r = q.Word(address).Byte(uint8_t(sizeCode)).Half(uint16_t(asked)).Send()) {
    *countIo = 0;
    return r;
  }
  const uint32_t got = q.ReplyHalf(1);
  // More items than asked: only the asked ones are copied, and the reply is
  // a communication error.
  const uint32_t copied = std::min(got, asked);
  const int32_t available = std::max<int32_t>(q.ReplyLength() - 3, 0);
  std::memcpy(buffer, q.Reply() + 3, std::min<uint32_t>(copied * unit, uint32_t(available)));
  *countIo = uint16_t(copied);
  if (got > asked) return kzframe::HostSetError(err::kLink);
  return SecondStatus(q, int32_t(3 + got * unit));
}

int MemWriteMon(uint32_t address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t flag) {
  const uint32_t unit = 1u << std::min<uint32_t>(sizeCode, 2);
  const uint32_t n = std::min<uint32_t>(count, 1000 / unit);
  return Request(flag ? 0xD4 : 0xD0).Word(address).Byte(uint8_t(sizeCode)).Half(uint16_t(n))
      .Bytes(static_cast<const uint8_t*>(data), n * unit).Send();
}

}  // namespace kzemu::qe7310
