// The parallel-port device of the download channel and the three calls that
// drive it on the caller's thread.
#include <memory>
#include <mutex>
#include <string>

#include "devices.h"

namespace kzcomm {

int CTransPrl::Open(const TransOpenParams& params) {
  if (open_) return 10;
  busy_ = 1;
  std::string path;
  int r = ResolveParallelName("LPT" + std::to_string(params.coding + 1), path);
  if (r == 0) r = port_.Open(path);
  busy_ = 0;
  if (r != 0) return 10;
  // The driver's reset of the printer port; a port without one (a FIFO
  // standing for it) goes on.
  (void)port_.Reset();
  open_ = 1;
  return 0;
}

int CTransPrl::Write(const uint8_t* buffer, int32_t length) {
  if (!open_) return 32;
  busy_ = 1;
  const int r = port_.Write(buffer, static_cast<size_t>(length < 0 ? 0 : length), timeOut_);
  busy_ = 0;
  return r;
}

int CTransPrl::Read(uint8_t* byte, int) {
  if (!open_) return 32;
  return port_.ReadByte(*byte);
}

void CTransPrl::Purge() {
  if (open_) port_.Purge();
}

int CTransPrl::Close() {
  if (!open_) return 32;
  port_.Close();
  open_ = 0;
  return 0;
}

int CTransPrl::Abort() {
  if (!open_) return 32;
  busy_ = 1;
  const int r = port_.BreakPulse();
  port_.Purge();
  busy_ = 0;
  return r;
}

int CTransPrl::SetTimeOut(uint32_t ms) {
  if (!open_) return 15;
  timeOut_ = ms;
  return 0;
}

namespace {
struct Parallel {
  std::mutex lock;
  std::unique_ptr<CTransPrl> device;
};
Parallel& P() {
  static Parallel p;
  return p;
}
}  // namespace

int TransPrlOpen(int32_t portIndex) {
  Parallel& p = P();
  std::lock_guard<std::mutex> hold(p.lock);
  if (p.device) return 10;  // one parallel port a module
  auto device = std::make_unique<CTransPrl>();
  TransOpenParams params;
  params.coding = portIndex;
  const int r = device->Open(params);
  if (r == 0) p.device = std::move(device);
  return r;
}

int TransPrlClose() {
  Parallel& p = P();
  std::lock_guard<std::mutex> hold(p.lock);
  if (!p.device) return 32;
  const int r = p.device->Close();
  p.device.reset();
  return r;
}

int TransPrlWrite(const uint8_t* buffer, int32_t length) {
  Parallel& p = P();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.device ? p.device->Write(buffer, length) : 32;
}

}  // namespace kzcomm
