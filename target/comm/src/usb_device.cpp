// The USB link device: the USB transfer library, loaded by absolute path
// (and, when it finds no board, its "_DK" twin from the same folder, except
// in lanset's build), bound by name; reads come in 64-byte packets, or a
// whole length-prefixed frame (the loaders': 64-byte chunks only).
#include <cstring>

#include "devices.h"

namespace kzcomm {

namespace {
constexpr int32_t kWritePipe = 2, kReadPipe = 3, kPacket = 64;

// "/d/xfer.so" -> "/d/xfer_DK.so".
std::string TwinPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
  return path.substr(0, cut) + "_DK" + path.substr(cut);
}
}  // namespace

CTransUSB::CTransUSB(const DeviceContext&) {}

CTransUSB::~CTransUSB() {
  if (handle_ != -1 && close_fn_) close_fn_();
}

// The back-ends bind all eight entries; the loaders only open, close, read
// and write; lanset those and the connection query (never called).
bool CTransUSB::Bind(const std::string& path) {
  if (path.empty() || path[0] != '/' || !library_.open(path)) return false;
  open_fn_ = library_.function<UsbOpenFn>("UsbOpen");
  close_fn_ = library_.function<UsbCloseFn>("UsbClose");
  read_fn_ = library_.function<UsbReadFn>("UsbRead");
  write_fn_ = library_.function<UsbWriteFn>("UsbWrite");
  read_dma_fn_ = nullptr;
  set_write_len_fn_ = nullptr;
  get_write_len_fn_ = nullptr;
  is_connect_fn_ = nullptr;
  if (build_ != Build::kLoader) is_connect_fn_ = library_.function<UsbIsConnectFn>("UsbIsConnect");
  if (build_ == Build::kBackEnd) {
    read_dma_fn_ = library_.function<UsbReadDMAFn>("UsbReadDMA");
    set_write_len_fn_ = library_.function<UsbSetWriteLenFn>("UsbSetWriteLen");
    get_write_len_fn_ = library_.function<UsbGetWriteLenFn>("UsbGetWriteLen");
  }
  return true;
}

int CTransUSB::Open(const TransOpenParams& params) {
  if (open_) return 10;
  const std::string path(params.usbPath, strnlen(params.usbPath, sizeof params.usbPath));
  if (!Bind(path)) return 10;
  busy_ = 1;
  handle_ = -1;
  index_ = count_ = 0;
  handle_ = open_fn_ ? open_fn_(static_cast<int32_t>(params.productId)) : -1;
  if (handle_ == -1) {
    library_.close();
    // lanset's build has no twin to fall back on.
    if (build_ == Build::kLanset || !Bind(TwinPath(path))) {
      busy_ = 0;
      return 10;
    }
    handle_ = open_fn_ ? open_fn_(static_cast<int32_t>(params.productId)) : -1;
    if (handle_ == -1) {
      busy_ = 0;
      return 10;
    }
  }
  productId_ = params.productId;
  secondWord_ = params.secondWord;
  open_ = 1;
  busy_ = 0;
  connected_ = 1;
  return 0;
}

// lanset's build keeps the bytes of a reply not read to its end (the next
// read hands them out first); the loaders' never asks for a connection.
int CTransUSB::Write(const uint8_t* buffer, int32_t length) {
  if (build_ != Build::kLanset) index_ = count_ = 0;
  if (!connected_ && build_ != Build::kLoader) return 2;
  const int32_t n = write_fn_ ? write_fn_(kWritePipe, buffer, length) : 0;
  return n == length ? 0 : 11;
}

// One read of at most length bytes; what the library claims beyond that is
// not believed.
int32_t CTransUSB::Transfer(uint8_t* buffer, int32_t length) {
  const int32_t n = read_fn_ ? read_fn_(kReadPipe, buffer, length) : 0;
  return n < 0 ? 0 : (n > length ? length : n);
}

// The loaders' build: one chunk of up to 64 bytes a refill, whatever the
// mode.
int CTransUSB::ReadChunk(uint8_t* byte) {
  if (index_ == count_) {
    index_ = count_ = 0;
    const int32_t n = Transfer(packets_, kPacket);
    if (n <= 0) return 17;
    count_ = static_cast<size_t>(n);
  }
  *byte = packets_[index_++];
  return 0;
}

int CTransUSB::Read(uint8_t* byte, int mode) {
  if (build_ == Build::kLoader) return ReadChunk(byte);
  if (!connected_) return 2;
  if (index_ < count_) {
    *byte = packets_[index_++];
    return 0;
  }
  index_ = count_ = 0;
  const int32_t first = Transfer(packets_, kPacket);
  if (first <= 0) return 17;
  count_ = static_cast<size_t>(first);
  if (mode == kReadBlock) {
    if (count_ < 2) return 17;
    const size_t frame = static_cast<size_t>(packets_[0]) * 256 + packets_[1];
    // Shorter than its own header: no link id, no sequence byte.
    if (frame < 4) {
      count_ = 0;
      return 12;
    }
    while (count_ < frame) {
      size_t want = (frame - count_ + kPacket - 1) / kPacket * kPacket;
      if (want > sizeof packets_ - count_) want = sizeof packets_ - count_;
      const int32_t n = Transfer(packets_ + count_, static_cast<int32_t>(want));
      if (n <= 0) {
        count_ = 0;
        return 17;
      }
      count_ += static_cast<size_t>(n);
    }
    count_ = frame;
  }
  *byte = packets_[index_++];
  return 0;
}

int CTransUSB::ReadBlock(uint8_t* buffer, int32_t& length) {
  if (build_ != Build::kBackEnd) return 17;
  const int32_t n = read_dma_fn_ ? read_dma_fn_(kReadPipe, buffer, length) : 0;
  if (n <= 0) return 17;
  length = n > length ? length : n;
  return 0;
}

void CTransUSB::SetWriteLength(int32_t length) {
  if (set_write_len_fn_) set_write_len_fn_(length);
}

int32_t CTransUSB::GetWriteLength() {
  if (build_ != Build::kBackEnd) return 0;
  return get_write_len_fn_ ? get_write_len_fn_() : 4096;
}

int CTransUSB::Close() {
  if (!open_) return 21;
  busy_ = 1;
  if (handle_ != -1 && close_fn_) close_fn_();
  handle_ = -1;
  open_ = busy_ = connected_ = 0;
  return 0;
}

int CTransUSB::Abort() {
  busy_ = 0;
  return 0;
}

int CTransUSB::Detach() {
  if (build_ == Build::kLoader) return 0;
  if (!open_) return -1;
  Close();
  connected_ = 0;
  return -1;
}

}  // namespace kzcomm
