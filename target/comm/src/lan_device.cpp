// The TCP link device: host, then the emulator service's port, then the
// connection; reads hand out one byte of what one receive brought (the
// loaders' and lanset's builds: one byte a receive, the socket's own send
// buffer).
#include <arpa/inet.h>
#include <netdb.h>

#include "devices.h"

namespace kzcomm {

CTransLAN::CTransLAN(const DeviceContext& c) : socket_(c.clock), trace_(c.trace) {}

int CTransLAN::Open(const TransOpenParams& params) {
  if (open_) return 10;
  const std::string host = params.name ? params.name : "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 40;
  freeaddrinfo(list);
  uint16_t port = 0;
  if (LookupEmulatorPort(port) != 0) return 41;
  if (const int r = socket_.Connect(host, port, timeOut_ ? timeOut_ : 25000, readAhead_)) return r;
  DropHeld();
  open_ = 1;
  return 0;
}

int CTransLAN::Write(const uint8_t* buffer, int32_t length) {
  if (!open_) return 32;
  DropHeld();
  socket_.ClearCancel();
  return socket_.Send(buffer, static_cast<size_t>(length < 0 ? 0 : length), timeOut_) == 0 ? 0 : 11;
}

// The back-ends' device receives all that is waiting and hands it out a
// byte at a time; the loaders' and lanset's receive one byte a read.
// Read is called only when nothing is held (ReadByte hands out the rest).
int CTransLAN::Read(uint8_t* byte, int) {
  if (!open_) return 32;
  size_t n = 0;
  Held(n);
  if (n == 0) {
    DropHeld();
    size_t got = 0;
    if (socket_.Receive(buffer_, readAhead_ ? sizeof buffer_ : 1, got, timeOut_) != 0) return 17;
    Trace("receive", long(got));
    Hold(buffer_, buffer_ + got);
  }
  return ReadByte(byte, kReadStream);
}

int CTransLAN::Close() {
  if (!open_) return 21;
  socket_.Close();
  DropHeld();
  open_ = 0;
  return 0;
}

// On the caller's thread: the worker's wait ends at once (one in the
// socket's first blocking slice at the slice's end); the worker drops its
// buffer at its next write.
int CTransLAN::Abort() {
  if (!open_) return 32;
  if (!socket_.IsOpen()) return 19;
  socket_.Cancel();
  return 0;
}

}  // namespace kzcomm
