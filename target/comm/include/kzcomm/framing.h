// The link layer: how one request becomes one frame on the link device, how
// the reply frame is found, checked and unpacked, how frames are numbered
// and what a lost or repeated frame costs.
//
// Formats: 0 DLE frames, 1 length-prefixed frames, 2 plain text up to the
// prompt "TM>". Protocols: 0 plain, 1 acknowledged. Coding: binary, or
// hexadecimal text frames (formats 0 and 1, sent and received as text).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "kzcomm/device.h"
#include "kzcomm/trans.h"
#include "kzsys/event.h"

namespace kzcomm {

inline constexpr uint8_t kDLE = 0x10, kSTX = 0x02, kETX = 0x03, kETB = 0x17, kNAK = 0x15;
inline constexpr size_t kFrameBufferBytes = 65640;

// The 8-bit sum of bytes (the DLE frame's checksum before its complement),
// sixteen bytes an add where the processor allows.
uint32_t ByteSum(const uint8_t* bytes, size_t n);

// Frame builders: the frame's length, or 0 when it would not fit capacity.
size_t EncodeDleFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out, size_t capacity);
size_t EncodeTextFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out, size_t capacity);
size_t EncodeLengthFrame(uint8_t id, uint8_t seq, const uint8_t* payload, size_t n, uint8_t* out,
                         size_t capacity);
// The frame of a format and coding (format 2: the bytes themselves).
size_t EncodeFrame(int32_t format, bool binary, uint8_t id, uint8_t seq, const uint8_t* payload, size_t n,
                   uint8_t* out, size_t capacity);
// The acknowledgement: a binary DLE frame with the one payload byte 0x00.
size_t EncodeAck(uint8_t id, uint8_t seq, uint8_t* out, size_t capacity);

// The framing state of one worker: link id, sequence byte, coding and the
// frame buffer. Every call runs on the worker's thread.
class LinkLayer {
 public:
  uint8_t linkId = 0;
  uint8_t sequence = 0;
  bool binary = true;
  int32_t attempts = 4;
  uint32_t bodyTimeoutMs = 25000;  // 0: the body keeps the device's time-out
  int32_t frameWrites = 1;         // writes of a frame before the attempt fails

  // Writes the request's frame; 0 or the Write's code (12: it does not fit).
  int SendFrame(CTransDev& device, const TransMessage& area, int32_t format);
  // One reply into area (receiveLength holds the capacity); 0 or a code.
  int ReceiveReply(CTransDev& device, TransMessage& area, int32_t format, int32_t protocol);
  void SendAck(CTransDev& device);

  struct Hooks {
    kzsys::AutoResetEvent* cancel = nullptr;  // send-only mode: receive until set
    const std::atomic<bool>* stop = nullptr;  // send-only mode: the worker is ending
    std::function<void()> sent;               // the frame is out
    std::function<int(CTransDev&)> afterWrite;  // the data-block step
  };
  // One exchange: up to `attempts` sends of the request; waiting false is
  // the first half of an asynchronous exchange.
  int Exchange(CTransDev& device, TransMessage& area, bool waiting, int32_t format, int32_t protocol,
               const Hooks& hooks);

 private:
  int ReceiveFrame(CTransDev& device, TransMessage& area, int32_t format);
  int ReceiveDle(CTransDev& device, size_t& count);
  int ReceiveLength(CTransDev& device, size_t& count);
  int ReceivePlain(CTransDev& device, TransMessage& area);
  int TakeBody(const uint8_t* body, size_t count, TransMessage& area);
  int Unpack(size_t count, TransMessage& area);

  uint8_t frame_[kFrameBufferBytes];
  int32_t copyLength_ = 0;
  int32_t copyCapacity_ = 0;
};

}  // namespace kzcomm
