// The monitor's memory commands: writes and reads cut by the link lengths
// and shortened by the access map; move, compare, search and fill are the
// shared block commands.
#include <algorithm>
#include <cstring>

#include "kzemu/block_commands.h"
#include "monitor.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzmon {

namespace {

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
  if (const int r = Send(q.Word(address).Byte(uint8_t(sizeCode)).Half(uint16_t(n)))) return r;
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
  if (const int r = RunningCheck()) return r;
  const kzemu::TransferPlan p = kzemu::PlanTransfer(at, sizeCode, countIn, false);
  if (p.count == 0) return p.shortened ? PushAddress(err::kOutsideMap, p.firstBad) : kzframe::HostSetError(err::kAddress);
  const uint32_t perRequest = kzemu::ItemsPerRequest(S().sendLength, p.unit);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  int result = 0;
  while (done < p.count && result == 0) {
    const uint32_t n = std::min(perRequest, p.count - done);
    result = Send(Request('0').Word(p.address + done * p.unit).Byte(uint8_t(p.sizeCode)).Half(uint16_t(n))
                      .Bytes(in + done * p.unit, n * p.unit));
    if (result == 0) done += n;
  }
  MemoryChanged();
  if (result != 0) return -1;
  // The part beyond the top is not written: it would land at address 0.
  if (p.wrapped) return kzframe::HostSetError(err::kAddress);
  if (p.shortened) return PushAddress(err::kOutsideMap, p.firstBad);
  return 0;
}

int MemRead(const TargetAddress* at, uint32_t sizeCode, uint16_t* countIo, void* buffer) {
  if (const int r = RunningCheck()) {
    *countIo = 0;
    return r;
  }
  const kzemu::TransferPlan p = kzemu::PlanTransfer(at, sizeCode, *countIo, true);
  auto report = [&](uint32_t items) { *countIo = uint16_t(p.doubled ? items / 2 : items); };
  if (p.count == 0 && p.tail == 0) {
    report(0);
    return PushAddress(err::kOutsideMap, p.shortened ? p.firstBad : p.address);
  }
  const uint32_t perRequest = kzemu::ItemsPerRequest(S().receiveLength, p.unit);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < p.count) {
    const uint32_t n = std::min(perRequest, p.count - done);
    uint32_t got = 0;
    bool copied = false;
    if (ReadPiece(p.address + done * p.unit, p.sizeCode, n, out + done * p.unit, got, copied) != 0) {
      report(done + (copied ? got : 0));
      return -1;
    }
    done += n;
  }
  if (p.tail) {
    uint8_t* item = out + done * p.unit;
    uint32_t got = 0;
    bool copied = false;
    if (ReadPiece(p.address + done * p.unit, 0, p.tail, item, got, copied) != 0) {
      report(done);
      return -1;
    }
    std::memset(item + p.tail, 0, p.unit - p.tail);
    ++done;
  }
  report(done);
  if (p.shortened) return PushAddress(err::kOutsideMap, p.firstBad);
  return 0;
}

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

}  // namespace kzmon
