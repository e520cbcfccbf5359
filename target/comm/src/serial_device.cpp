// The serial link device over the platform's serial port.
#include <termios.h>

#include "devices.h"

namespace kzcomm {

CTransRS::CTransRS(const DeviceContext& c)
    : port_(c.lines, c.clock), sleeper_(c.sleeper ? c.sleeper : &kzsys::system_sleeper()), trace_(c.trace) {}

int CTransRS::Open(const TransOpenParams& params) {
  if (open_) return 10;
  busy_ = 1;
  std::string path;
  int r = ResolvePortName(params.name ? params.name : "", path);
  if (r == 0) r = port_.Open(path, params.baud, line_);
  busy_ = 0;
  if (r != 0) return 10;
  open_ = 1;
  return 0;
}

int CTransRS::SetTimeOut(uint32_t ms) {
  if (!open_) return 15;
  timeOut_ = ms;
  return 0;
}

int CTransRS::WritePort(const uint8_t* buffer, int32_t length) {
  Trace("write", long(length));
  return port_.Write(buffer, static_cast<size_t>(length < 0 ? 0 : length), timeOut_);
}

// The back-ends write a frame at once; lanset's build first pauses, the
// loaders' writes full 64-byte pieces each after 1 ms, the rest last.
int CTransRS::Write(const uint8_t* buffer, int32_t length) {
  if (!open_) return 32;
  if (writeSleepMs_) Sleep(writeSleepMs_);
  if (piece_ <= 0) return WritePort(buffer, length);
  busy_ = 1;
  int32_t at = 0;
  for (; length - at >= piece_; at += piece_) {
    Sleep(1);
    if (WritePort(buffer + at, piece_) != 0) {
      busy_ = 0;
      return 11;
    }
  }
  int r = 0;
  if (at < length && WritePort(buffer + at, length - at) != 0) r = 11;
  busy_ = 0;
  return r;
}

int CTransRS::Read(uint8_t* byte, int) {
  if (!open_) return 32;
  return port_.ReadByte(*byte, timeOut_);
}

void CTransRS::Purge() {
  Trace("purge", 0);
  if (open_) port_.Purge();
}

int CTransRS::Close() {
  if (!open_) return 32;
  port_.Close();
  open_ = 0;
  return 0;
}

// Runs on the caller's thread while the worker may be reading: only the
// driver's queues are dropped, the worker's read-ahead is its own; the
// worker's wait for a reply ends at once.
int CTransRS::Abort() {
  if (!open_) return 32;
  const int on = port_.BreakOn();
  tcflush(port_.fd(), TCIOFLUSH);
  const int off = port_.BreakOff();
  port_.Interrupt();
  return on == 0 && off == 0 ? 0 : -1;
}

void CTransRS::ClearAbort() {
  if (open_) port_.ClearInterrupt();
}

// Five carriage returns 100 ms apart bring a peer that lost a frame back to
// hunting the next one. Each return is drained before what came in is
// dropped: a purge of the output could take the return back off the line.
int CTransRS::Resync() {
  Trace("resync", 0);
  Purge();
  for (int i = 0; i < 5; ++i) {
    const uint8_t cr = 0x0D;
    if (const int r = Write(&cr, 1)) return r;
    port_.Drain();
    Sleep(100);
    if (open_) port_.PurgeInput();
  }
  return 0;
}

int CTransRS::BreakOn() { return open_ ? port_.BreakOn() : -1; }
int CTransRS::BreakOff() { return open_ ? port_.BreakOff() : -1; }
int CTransRS::RtsOn() { return open_ ? port_.RtsOn() : -1; }
int CTransRS::RtsOff() { return open_ ? port_.RtsOff() : -1; }

}  // namespace kzcomm
