// The debug device: no hardware; each request frame is answered by the
// debug simulator, and a repeated frame (same sequence byte) by the same
// reply without simulating it again.
#include "devices.h"
#include "kzcomm/framing.h"

namespace kzcomm {

int CTransDBG::Open(const TransOpenParams&) {
  open_ = 1;
  return 0;
}

int CTransDBG::Write(const uint8_t* buffer, int32_t length) {
  if (!open_) return 32;
  if (left_ > 0) return 18;
  if (length > 3 && buffer[3] == lastSequence_) {
    at_ = 0;
    left_ = lastLength_;
    return 0;
  }
  // Collapse the doubled DLE bytes from byte 2 up to the closing DLE ETX.
  uint8_t frame[kFrameBufferBytes];
  int32_t n = 0;
  frame[n++] = buffer[0];
  if (length > 1) frame[n++] = buffer[1];
  for (int32_t i = 2; i < length; ++i) {
    if (buffer[i] == kDLE && i + 1 < length && buffer[i + 1] == kDLE) {
      frame[n++] = kDLE;
      ++i;
    } else if (buffer[i] == kDLE) {
      while (i < length) frame[n++] = buffer[i++];
      break;
    } else {
      frame[n++] = buffer[i];
    }
  }
  if (!simulator_) return 1;
  int32_t replyLength = 0;
  if (const int r = simulator_->Simulate(frame, n, reply_, sizeof reply_, replyLength)) return r;
  if (length > 3) lastSequence_ = buffer[3];
  lastLength_ = replyLength < 0 ? 0 : (replyLength > static_cast<int32_t>(sizeof reply_) ? sizeof reply_ : replyLength);
  at_ = 0;
  left_ = lastLength_;
  return 0;
}

int CTransDBG::Read(uint8_t* byte, int) {
  if (!open_) return 32;
  if (left_ <= 0) return 17;
  *byte = reply_[at_++];
  if (--left_ == 0) Purge();
  return 0;
}

void CTransDBG::Purge() { at_ = left_ = 0; }

int CTransDBG::Close() {
  if (!open_) return 32;
  open_ = 0;
  Purge();
  return 0;
}

int CTransDBG::Abort() {
  if (!open_) return 32;
  Purge();
  return 0;
}

}  // namespace kzcomm
