// QE7310 memory: '0' and '1' with byte counts and an access byte, cut by the
// link lengths and the bus-width areas; move, compare, search and fill
// (the block commands it shares with the monitor); the monitor memory.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "kzemu/block_commands.h"
#include "kzemu/parallel.h"
#include "pqdi_access_map.h"

namespace kzemu::qe7310 {

namespace {

// Puts the address inside the chip's address range before it is recorded, and hands back what
// HostSetErrorAddress returns, so callers can return it directly.
int PushAddress(int code, uint32_t address) {
  return kzframe::HostSetErrorAddress(code, address & kzframe::GetMaxAddress());
}

// The chunks of one transfer by the bus-width areas: chunk(address, access
// byte, bytes, offset) for each.
template <class Chunk>
int ByArea(uint32_t address, uint32_t sizeCode, uint32_t bytes, Chunk chunk) {
  // Progress counts bytes, while the area lookup takes the items still to go, hence the shift by
  // sizeCode. The callback gets the same byte progress as its offset into the caller's data.
  uint32_t done = 0;
  while (done < bytes) {
    uint32_t span = 0;
    // Bit 7 is masked off because the access byte uses it as a flag of its own below.
    const uint32_t code = kzframe::LookupWidth(address + done, (bytes - done) >> sizeCode, sizeCode, &span) & 0x7F;
    // A span of 0 sets no limit, so everything left goes as one chunk.
    uint32_t n = span ? std::min(span, bytes - done) : bytes - done;
    // The count travels as a 16-bit half word. 65520 is a multiple of 16, so the cut never splits
    // an item: 70000 bytes go as 65520 and then 4480.
    if (n > 0xFFFF) n = 65520;
    // Must follow the cap above, since a capped chunk may also stop short of its area's end.
    const bool endsEarly = span != 0 && n < span;
    // Bit 7 is set for any non-zero code and for a chunk that stops inside its area. With code 0
    // and a span of 16, a 10-byte chunk carries 0x80, but one of 16 bytes carries 0.
    const uint8_t access = uint8_t(code | ((code != 0 || endsEarly) ? 0x80 : 0));
    if (const int r = chunk(address + done, access, n, done)) return r;
    done += n;
  }
  return 0;
}

// The second status block behind a reply's data.
int SecondStatus(const Request& q, int32_t at) {
  // The status needs at least one byte at offset at; a reply that ends before it is a link error,
  // not success.
  if (q.ReplyLength() <= at) return kzframe::HostSetError(err::kLink);
  return kzframe::CheckReply(0, q.Reply() + at);
}

// The reply holds the byte count at offset 1, the data from offset 3 and the second status right
// behind the data. On failure out may already hold the bytes that arrived.
int ReadChunk(uint32_t address, uint8_t access, uint32_t n, uint8_t* out) {
  Request q('1');
  if (const int r = q.Word(address).Byte(access).Half(uint16_t(n)).Send()) return r;
  const uint32_t got = q.ReplyHalf(1);
  // Checked before the copy: a count above n would write past the caller's part of the buffer, and
  // a short reply would be read past its end.
  if (got > n || q.ReplyLength() < int32_t(3 + got)) return kzframe::HostSetError(err::kLink);
  std::memcpy(out, q.Reply() + 3, got);
  if (const int r = SecondStatus(q, int32_t(3 + got))) return r;
  // A short count fails only after the second status has been looked at, so the emulator's own
  // error is reported in preference to the link error.
  return got == n ? 0 : kzframe::HostSetError(err::kLink);
}

// The reply to a write carries no data, so its second status is at the fixed offset 3.
int WriteChunk(uint32_t address, uint8_t access, uint32_t n, const uint8_t* data) {
  Request q('0');
  if (const int r = q.Word(address).Byte(access).Half(uint16_t(n)).Bytes(data, n).Send()) return r;
  return SecondStatus(q, 3);
}

}  // namespace

// On entry *countIo is the number of items wanted, on return the number delivered. It is set on
// every path, so after an error the caller still knows how much of the buffer to use.
int MemRead(const TargetAddress* at, uint32_t sizeCode, uint16_t* countIo, void* buffer) {
  if (const int r = RunningCheck()) {
    *countIo = 0;
    return r;
  }
  const kzemu::TransferPlan p = kzemu::PlanTransfer(at, sizeCode, *countIo, true);
  // A doubled plan counts two of its items for each one of the caller's. A half-finished one is
  // dropped: 5 plan items are reported as 2.
  auto report = [&](uint32_t items) { *countIo = uint16_t(p.doubled ? items / 2 : items); };
  if (p.count == 0 && p.tail == 0) {
    report(0);
    return PushAddress(err::kOutsideMap, p.shortened ? p.firstBad : p.address);
  }
  // The receive length limits a read, the send length a write; each request group holds whole
  // items.
  const uint32_t perRequest = kzemu::ItemsPerRequest(S().receiveLength, p.unit);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < p.count) {
    const uint32_t n = std::min(perRequest, p.count - done);
    // Captures done by reference: it stays fixed while the group's chunks run, and off places each
    // chunk within the group.
    const int r = ByArea(p.address + done * p.unit, p.sizeCode, n * p.unit, [&](uint32_t a, uint8_t access, uint32_t bytes, uint32_t off) {
      return ReadChunk(a, access, bytes, out + done * p.unit + off);
    });
    if (r != 0) {
      // Counts finished groups only. Chunks of the failed group may be in the buffer already but
      // are not reported.
      report(done);
      return -1;
    }
    done += n;
  }
  // A last item of which only p.tail bytes can be read: the rest of it is zeroed, it is read with
  // access byte 0 without the area split, and it counts as a whole item.
  if (p.tail) {
    uint8_t* item = out + done * p.unit;
    std::memset(item, 0, p.unit);
    if (ReadChunk(p.address + done * p.unit, 0, p.tail, item) != 0) {
      report(done);
      return -1;
    }
    ++done;
  }
  report(done);
  // The readable part has been delivered and counted by now; the error only tells where the rest
  // was cut off.
  if (p.shortened) return PushAddress(err::kOutsideMap, p.firstBad);
  return 0;
}

int MemWrite(const TargetAddress* at, uint32_t sizeCode, uint16_t countIn, const void* data) {
  if (const int r = RunningCheck()) return r;
  const kzemu::TransferPlan p = kzemu::PlanTransfer(at, sizeCode, countIn, false);
  if (p.count == 0) return p.shortened ? PushAddress(err::kOutsideMap, p.firstBad) : kzframe::HostSetError(err::kAddress);
  const uint32_t perRequest = kzemu::ItemsPerRequest(S().sendLength, p.unit);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  int result = 0;
  while (done < p.count && result == 0) {
    const uint32_t n = std::min(perRequest, p.count - done);
    result = ByArea(p.address + done * p.unit, p.sizeCode, n * p.unit, [&](uint32_t a, uint8_t access, uint32_t bytes, uint32_t off) {
      return WriteChunk(a, access, bytes, in + done * p.unit + off);
    });
    // A failed group leaves done alone and ends the loop through result.
    if (result == 0) done += n;
  }
  // Signalled even after a failure, because earlier chunks may have changed memory already.
  kzframe::SetChange(kzframe::Change::Memory);
  if (result != 0) return -1;
  if (p.wrapped) return kzframe::HostSetError(err::kAddress);
  if (p.shortened) return PushAddress(err::kOutsideMap, p.firstBad);
  return 0;
}

// The block commands get RunningCheck as a function, so the shared code can apply this emulator's
// test for a running program.
int MemMove(const PqdiRange* source, const TargetAddress* destination) {
  return kzemu::BlockMove(RunningCheck, source, destination);
}
int MemCompare(PqdiCompareRecord* record) { return kzemu::BlockCompare(RunningCheck, record); }
int MemSearch(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step) {
  return kzemu::BlockSearch(RunningCheck, range, pattern, length, step);
}
int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  return kzemu::BlockFill(RunningCheck, range, sizeCode, count, pattern);
}

// ------------------------------------------------------------ monitor memory
int MemReadMon(uint32_t address, uint32_t sizeCode, uint16_t* countIo, void* buffer, uint32_t flag) {
  // Size codes above 2 count as 4-byte units here, though the request carries the code as given.
  const uint32_t unit = 1u << std::min<uint32_t>(sizeCode, 2);
  // One request reads at most 100 bytes, for example 25 items of 4 bytes; the caller learns the
  // cut from *countIo.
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
  // Keeps the copy inside the reply when it is shorter than its count claims. SecondStatus then
  // finds nothing behind the data and returns the link error.
  const int32_t available = std::max<int32_t>(q.ReplyLength() - 3, 0);
  std::memcpy(buffer, q.Reply() + 3, std::min<uint32_t>(copied * unit, uint32_t(available)));
  *countIo = uint16_t(copied);
  if (got > asked) return kzframe::HostSetError(err::kLink);
  return SecondStatus(q, int32_t(3 + got * unit));
}

int MemWriteMon(uint32_t address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t flag) {
  const uint32_t unit = 1u << std::min<uint32_t>(sizeCode, 2);
  // At most 1000 bytes go out, or 250 items of 4 bytes. No count comes back, so a caller with more
  // must split the data itself.
  const uint32_t n = std::min<uint32_t>(count, 1000 / unit);
  return Request(flag ? 0xD4 : 0xD0).Word(address).Byte(uint8_t(sizeCode)).Half(uint16_t(n))
      .Bytes(static_cast<const uint8_t*>(data), n * unit).Send();
}

// ------------------------------------------------------------ parallel port
namespace {
int ReadAdapter(uint8_t out[17]) {
  uint16_t n = 17;
  return MemReadMon(0x41000000u, 0, &n, out, 1);
}
}  // namespace

int PrlCheckAdapter() { return kzemu::PrlCheckAdapter(ReadAdapter); }

std::vector<uint8_t> PrlDownloadRequest(uint32_t address, uint32_t sizeCode, uint32_t count, const uint8_t* data) {
  // Taken in 64 bits so that a large count cannot wrap and pass the length test.
  const uint64_t bytes = uint64_t(count) << (sizeCode & 3);
  // The 10 bytes are the 8 of the header and the 2 behind the data. An empty vector means refused;
  // count must be at least 1, since data[0] is read below.
  if (count > 0xFFFF || bytes + 10 > uint64_t(kzcomm::kMessageBytes)) return {};
  std::vector<uint8_t> q{0x30, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address),
                         uint8_t(sizeCode), uint8_t(count >> 8), uint8_t(count)};
  q.insert(q.end(), data, data + bytes);
  // Behind the data its first two bytes again (one item: the first and a
  // byte not set).
  q.push_back(data[0]);
  q.push_back(count == 1 ? 0x00 : data[1]);
  return q;
}

int PrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data) {
  // Comes before the checks, so a zero count or a refused request signals the change as well.
  kzframe::SetChange(kzframe::Change::Memory);
  if (count == 0) return 0;
  const uint32_t at = address ? address->offset & kzframe::GetMaxAddress() : 0;
  const std::vector<uint8_t> q = data ? PrlDownloadRequest(at, sizeCode, count, static_cast<const uint8_t*>(data))
                                      : std::vector<uint8_t>{};
  // Reached for null data as well as for a transfer too long for one message.
  if (q.empty()) return kzframe::HostSetError(err::kParameter);
  return kzemu::PrlDownload(q);
}

}  // namespace kzemu::qe7310
