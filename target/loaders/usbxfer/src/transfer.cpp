// The USB transfer library's rules over a bus.
#include "kzusbxfer/transfer.h"

namespace kzusbxfer {
namespace {

constexpr int kWaitPasses = 12;
constexpr uint32_t kPassMs = 166;
constexpr uint32_t kSettleMs = 3000;
constexpr int kOpenAttempts = 4;
constexpr uint32_t kOpenRetryMs = 200;

}  // namespace

void UsbTransfer::WaitForActive() {
  const int n = bus_.boards();
  for (int pass = 0; pass < kWaitPasses; ++pass) {
    for (int i = 0; i < n; ++i) {
      if (!bus_.active(i)) continue;
      if (pass > 0) sleeper_.sleep_ms(kSettleMs);
      return;
    }
    sleeper_.sleep_ms(kPassMs);
  }
}

int UsbTransfer::Search(int32_t productId) {
  const int n = bus_.boards();
  for (int i = 0; i < n; ++i) {
    int h = -1;
    for (int attempt = 0; attempt < kOpenAttempts && h < 0; ++attempt) {
      if (attempt > 0) sleeper_.sleep_ms(kOpenRetryMs);
      h = bus_.open(i);
    }
    if (h < 0) continue;
    if (productId == 0) return h;
    uint8_t d[18] = {};
    if (bus_.deviceDescriptor(h, d) && (d[10] | d[11] << 8) == (productId & 0xFFFF)) return h;
    bus_.close(h);
  }
  return -1;
}

// One interface numbered 0 whose endpoints are all endpoint descriptors
// (the last one too) within the block.
bool UsbTransfer::CheckDescriptors() {
  uint8_t c[117] = {};
  if (!bus_.configDescriptor(handle_, c)) return false;
  if (c[1] != 2 || c[4] != 1) return false;
  size_t at = c[0];
  if (at == 0 || at + 9 > sizeof c || c[at + 1] != 4 || c[at + 2] != 0) return false;
  const int endpoints = c[at + 4];
  at += c[at];
  for (int e = 0; e < endpoints; ++e) {
    if (at + 2 > sizeof c || c[at] == 0 || c[at + 1] != 5) return false;
    at += c[at];
  }
  return true;
}

int32_t UsbTransfer::Open(int32_t productId) {
  Close();
  if (!bus_.classPresent()) return -1;
  WaitForActive();
  handle_ = Search(productId);
  if (handle_ < 0) return -1;
  if (!CheckDescriptors()) {
    Close();
    return -1;
  }
  productId_ = productId;
  return handle_;
}

void UsbTransfer::Reopen() {
  Close();
  if (!bus_.classPresent()) return;
  handle_ = Search(productId_);
  if (handle_ >= 0 && !CheckDescriptors()) Close();
}

void UsbTransfer::Close() {
  if (handle_ >= 0) bus_.close(handle_);
  handle_ = -1;
}

int32_t UsbTransfer::Read(uint8_t* buffer, int32_t length) {
  if (handle_ < 0) return 0;
  const int n = bus_.read(handle_, buffer, length);
  if (n > 0) return n;
  Reopen();
  return 0;
}

int32_t UsbTransfer::ReadDMA(uint8_t* buffer, int32_t length) {
  if (handle_ < 0) return 0;
  return bus_.read(handle_, buffer, length);
}

int32_t UsbTransfer::Write(const uint8_t* data, int32_t length) {
  if (handle_ < 0) Reopen();
  if (handle_ < 0) return 0;
  // Each chunk at most the write length; a chunk the driver takes only in
  // part goes on from where it stopped, so position and remaining length
  // stay together. A chunk that moves nothing reopens the device once.
  int32_t done = 0;
  do {
    const int32_t chunk = length - done < int32_t(writeLength_) ? length - done : int32_t(writeLength_);
    int n = bus_.write(handle_, data + done, chunk);
    if (n <= 0) {
      Reopen();
      if (handle_ < 0) return done;
      n = bus_.write(handle_, data + done, chunk);
      if (n <= 0) return done;
    }
    done += n;
  } while (done < length);
  return done;
}

}  // namespace kzusbxfer
