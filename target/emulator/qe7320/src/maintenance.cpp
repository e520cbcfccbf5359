// Maintenance requests of the emulator (configuration, communication abort
// and queue, monitor, FPGA and flexible-configuration loading, flash
// erasing, configuration steps), the raw request and the parallel-port
// download path.
#include <algorithm>
#include <cstring>
#include <vector>

#include "backend.h"
#include "kzcomm/trans.h"
#include "kzemu/parallel.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
constexpr uint32_t kFlexEntries = 255, kQueueBytes = 127;

using FlexInfo = PqdiFlexInfo;

}  // namespace

int ReadConfig(int32_t* a, uint32_t* b, uint32_t* c, int32_t* d) {
  Request q(0xE1);
  if (const int e = q.Byte(0x00).Send()) return e;
  const uint8_t* p = q.Reply();
  if (q.ReplyLength() < 9) return 0;
  *a = int8_t(p[1]);
  *b = uint32_t(p[2] << 8 | p[3]);
  *c = q.ReplyWord(4);
  *d = int8_t(p[8]);
  return 0;
}

int ComAbort(uint8_t x, uint32_t y, uint32_t* z) {
  Request q(0xE2);
  if (const int e = q.Byte(0x00).Byte(uint8_t(y)).Byte(x).Send()) return e;
  if (z) *z = q.ReplyLength() > 1 ? q.Reply()[1] : 0;
  return 0;
}

int ReadComQueue(uint32_t* count, uint8_t* bytes) {
  Request q(0xE3);
  if (const int e = q.Byte(0x00).Send()) return e;
  const int32_t n = q.ReplyLength() > 1 ? int8_t(q.Reply()[1]) : 0;
  // The caller's array holds 127 bytes: a count beyond it is cut.
  const uint32_t kept = uint32_t(std::clamp<int32_t>(std::min<int32_t>(n, q.ReplyLength() - 2), 0, kQueueBytes));
  *count = uint32_t(n < 0 ? n : int32_t(kept));
  if (bytes) std::memcpy(bytes, q.Reply() + 2, kept);
  return 0;
}

int ChangeMon(const uint16_t* number) { return Request(0xF0).Byte(0x00).Half(number ? *number : 0).Send(); }
int RestartMon() { return Request(0xF1).Byte(0x00).Send(); }

int LoadMon(uint8_t x, uint32_t y, const TargetAddress* address, uint16_t n, const uint8_t* data) {
  return Request(0xF2).Byte(0x00).Byte(x).Byte(uint8_t(y)).Word(address ? address->offset : 0).Half(n).Bytes(data, n).Send();
}
int LoadFpga(uint8_t x, uint32_t y, uint16_t n, const uint8_t* data) {
  return Request(0xF3).Byte(0x00).Byte(x).Byte(uint8_t(y)).Half(n).Bytes(data, n).Send();
}

int LoadFlexInfo(const void* record) {
  const FlexInfo* f = static_cast<const FlexInfo*>(record);
  const uint32_t count = std::min(f->count, kFlexEntries);
  Request q(0xF5);
  q.Byte(0x00).Byte(uint8_t(count));
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t length = uint8_t(std::min<uint32_t>(f->length[i], 255));
    q.Byte(f->id[i]).Byte(length).Bytes(reinterpret_cast<const uint8_t*>(f->name[i]), 32).Byte(f->attribute[i]);
    q.Bytes(f->data[i], length);
  }
  return q.Send();
}

int GetFlexInfo(void* record) {
  Request q(0xF6);
  if (const int e = q.Byte(0x00).Send()) return e;
  FlexInfo* f = static_cast<FlexInfo*>(record);
  const uint8_t* p = q.Reply();
  const int32_t end = q.ReplyLength();
  if (end < 7) return 0;
  f->status = p[1];
  f->value = q.ReplyWord(2);
  const int32_t n = std::clamp<int32_t>(int8_t(p[6]), 0, int32_t(kFlexEntries));
  int32_t at = 7;
  uint32_t i = 0;
  for (; int32_t(i) < n && at + 2 <= end; ++i) {
    f->id[i] = p[at];
    // Entry lengths are 0-255; a negative byte reads as 0.
    const int32_t length = std::clamp<int32_t>(int8_t(p[at + 1]), 0, 255);
    at += 2;
    const int32_t kept = std::min(length, end - at);
    f->length[i] = uint32_t(kept);
    std::memcpy(f->data[i], p + at, size_t(kept));
    at += kept;
  }
  f->count = i;
  return 0;
}

int CancelFlashMem() { return Request(0xF7).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Send(); }

int CancelFlashMon(uint32_t m, const uint16_t* numbers) {
  Request q(0xF7);
  q.Byte(0x00).Byte(m ? 4 : 2).Byte(uint8_t(m)).Byte(0x00);
  for (uint32_t i = 0; numbers && i < m; ++i) q.Half(numbers[i]);
  return q.Send();
}

int CancelFlashFlex(uint32_t m, const uint8_t* bytes) {
  Request q(0xF7);
  q.Byte(0x00).Byte(m ? 16 : 8).Byte(0x00).Byte(uint8_t(m));
  if (bytes) q.Bytes(bytes, m);
  return q.Send();
}

int ExeConfig(uint32_t m, const uint8_t* bytes) {
  Request q(0xFA);
  q.Byte(0x00).Byte(uint8_t(m));
  if (bytes) q.Bytes(bytes, m);
  return q.Send();
}

int CommFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity) { return kzemu::RawFrame(buffer, length, capacity); }

// ------------------------------------------------------------ parallel port
namespace {
int ReadAdapter(uint8_t out[17]) { return MemReadMon(0x41000000u, 0, 17, out, 1); }
}  // namespace

int PrlCheckAdapter() { return kzemu::PrlCheckAdapter(ReadAdapter); }

int PrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data) {
  kzframe::SetChange(kzframe::Change::Memory);
  if (count == 0) return 0;
  // The download block: a memory write of the call's own address and data.
  const uint32_t width = 1u << std::min<uint32_t>(sizeCode, 2);
  const uint32_t bytes = count * width;
  std::vector<uint8_t> block{'0', 0x00, uint8_t(sizeCode & 3), 0x00};
  const uint32_t at = address ? address->offset & kzframe::GetMaxAddress() : 0;
  for (int s = 24; s >= 0; s -= 8) block.push_back(uint8_t(at >> s));
  for (int s = 24; s >= 0; s -= 8) block.push_back(uint8_t(bytes >> s));
  const uint8_t* in = static_cast<const uint8_t*>(data);
  if (in) block.insert(block.end(), in, in + bytes);
  block.insert(block.end(), {0x00, 0x00});  // path, cache
  return kzemu::PrlDownload(block);
}

}  // namespace kzemu::qe7320
