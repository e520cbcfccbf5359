// The base link device (every operation's default) and the choice of a
// device by kind.
#include <algorithm>
#include <cstring>
#include <memory>

#include "devices.h"
#include "kzcomm/device.h"

namespace kzcomm {

int CTransDev::Open(const TransOpenParams&) { return 10; }
int CTransDev::Write(const uint8_t*, int32_t) { return 11; }
int CTransDev::Read(uint8_t*, int) { return 17; }
int CTransDev::ReadBytes(uint8_t* buffer, size_t n, int mode) {
  while (n) {
    size_t k = 0;
    const uint8_t* held = Held(k);
    if (k == 0) {
      // One Read refills what a device holds and hands out its first byte.
      if (const int r = Read(buffer, mode)) return r;
      k = 1;
    } else {
      k = std::min(n, k);
      std::memcpy(buffer, held, k);
      Consume(k);
    }
    buffer += k;
    n -= k;
  }
  return 0;
}

int ReadBuffered(CTransDev& device, const uint8_t* held, size_t& index, const size_t& count, uint8_t* out,
                 size_t n, int mode) {
  while (n) {
    if (index == count) {
      // One Read refills the buffer and hands out its first byte.
      if (const int r = device.Read(out, mode)) return r;
      ++out;
      --n;
      continue;
    }
    const size_t k = std::min(n, count - index);
    std::memcpy(out, held + index, k);
    index += k;
    out += k;
    n -= k;
  }
  return 0;
}
int CTransDev::BreakOn() { return 11; }
int CTransDev::BreakOff() { return 11; }
int CTransDev::RtsOn() { return 11; }
int CTransDev::RtsOff() { return 11; }
int CTransDev::ReadBlock(uint8_t*, int32_t&) { return 17; }
void CTransDev::SetWriteLength(int32_t) {}
int32_t CTransDev::GetWriteLength() { return 0; }
void CTransDev::Purge() {}
int CTransDev::Close() { return 21; }
int CTransDev::Abort() { return 0; }
int CTransDev::SetTimeOut(uint32_t ms) {
  timeOut_ = ms;
  return 0;
}
uint32_t CTransDev::GetTimeOut() { return timeOut_; }
int CTransDev::IsBusy() { return 0; }
int CTransDev::Resync() { return 0; }
int CTransDev::Detach() { return 0; }
int CTransDev::IsConnected() { return 1; }

namespace {
DeviceContext& Context() {
  static DeviceContext context;
  return context;
}
}  // namespace

void SetDeviceContext(const DeviceContext& context) { Context() = context; }
const DeviceContext& CurrentDeviceContext() { return Context(); }

std::unique_ptr<CTransDev> MakeDevice(int32_t kind) {
  const DeviceContext& c = Context();
  if (c.make)
    if (auto own = c.make(kind)) return own;
  switch (kind) {
    case kDeviceRS:
      return std::make_unique<CTransRS>(c);
    case kDeviceLAN:
      return std::make_unique<CTransLAN>(c);
    case kDeviceUSB:
      return std::make_unique<CTransUSB>(c);
    case kDeviceDBG:
      return std::make_unique<CTransDBG>(c);
    default:
      return nullptr;
  }
}

}  // namespace kzcomm
