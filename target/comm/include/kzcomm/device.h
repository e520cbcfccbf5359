// Link devices: the transport under the framing. The worker creates one per
// open by the device kind and calls it from its own thread, except the line
// controls, the raw write and the time-out and resync that follow an open,
// which run on the caller's thread (the worker idle or not yet asked).
// Results are link error codes (0 success) unless a comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "kzcomm/trans.h"

namespace kzcomm {

class LineControl;

// Read modes: a byte stream, or the bytes of one length-prefixed block
// (only the USB device tells them apart).
inline constexpr int kReadBlock = 0;
inline constexpr int kReadStream = 1;

class CTransDev {
 public:
  virtual ~CTransDev() = default;
  virtual int Open(const TransOpenParams& params);
  virtual int Write(const uint8_t* buffer, int32_t length);
  virtual int Read(uint8_t* byte, int mode);
  // Read without the call through the table while the device holds bytes
  // of an earlier receive (a device that reads ahead hands them out here
  // in the order its Read would).
  int ReadByte(uint8_t* byte, int mode) {
    if (held_ != heldEnd_) {
      *byte = *held_++;
      return 0;
    }
    return Read(byte, mode);
  }
  // The bytes held, for a reader that looks at several at once; Consume
  // hands out the first n of them.
  const uint8_t* Held(size_t& n) const {
    n = static_cast<size_t>(heldEnd_ - held_);
    return held_;
  }
  void Consume(size_t n) { held_ += n; }
  // n bytes, as n Reads would give them (devices with a read-ahead buffer
  // copy what it holds at once); 0 or the first failing Read's code.
  virtual int ReadBytes(uint8_t* buffer, size_t n, int mode);
  // Line controls: 0 or -1 where a device has them, else 11.
  virtual int BreakOn();
  virtual int BreakOff();
  virtual int RtsOn();
  virtual int RtsOff();
  virtual int ReadBlock(uint8_t* buffer, int32_t& length);
  virtual void SetWriteLength(int32_t length);
  virtual int32_t GetWriteLength();
  virtual void Purge();
  virtual int Close();
  virtual int Abort();
  // Forgets an Abort that no read took (the next exchange starts clean).
  virtual void ClearAbort() {}
  virtual int SetTimeOut(uint32_t ms);
  virtual uint32_t GetTimeOut();
  virtual int IsBusy();
  virtual int Resync();
  // -1 when the device closed itself.
  virtual int Detach();
  virtual int IsConnected();
  // How the build in use paces the device's writes (serial only).
  virtual void Tune(const CommPolicy& policy) { (void)policy; }

 protected:
  // Bytes received and not yet handed out, [held_, heldEnd_): set by a
  // device that reads ahead, emptied wherever it drops its buffer.
  void Hold(const uint8_t* at, const uint8_t* end) {
    held_ = at;
    heldEnd_ = end;
  }
  void DropHeld() { held_ = heldEnd_ = nullptr; }

  int32_t open_ = 0;
  uint32_t timeOut_ = 0;

 private:
  const uint8_t* held_ = nullptr;
  const uint8_t* heldEnd_ = nullptr;
};

// What the devices take from their user: time, the serial line controls and
// the debug device's simulator.
class DebugSimulator {
 public:
  virtual ~DebugSimulator() = default;
  // Builds the reply frame to a request frame (its doubled DLE bytes
  // collapsed) into reply; 0 with length set, or a link error code.
  virtual int Simulate(const uint8_t* frame, int32_t length, uint8_t* reply, int32_t capacity,
                       int32_t& replyLength) = 0;
};

// What a device does on its line, for a script driver to show (serial
// device: each port write, each sleep, resynchronisation and purge).
class DeviceTrace {
 public:
  virtual ~DeviceTrace() = default;
  virtual void Event(const char* what, long value) = 0;
};

struct DeviceContext {
  kzsys::Clock* clock = nullptr;
  kzsys::Sleeper* sleeper = nullptr;
  LineControl* lines = nullptr;     // serial line controls; null: the system's
  DebugSimulator* simulator = nullptr;  // null: every request fails with 1
  DeviceTrace* trace = nullptr;
  // A device of the user's own for a kind (a driver's or a test's link
  // condition); null, or a null result: the library's device.
  std::function<std::unique_ptr<CTransDev>(int32_t kind)> make;
};
// The context of the devices made from now on (tests set their own).
void SetDeviceContext(const DeviceContext& context);
const DeviceContext& CurrentDeviceContext();

// The device of a kind (1, 3, 4, 5), or null for any other.
std::unique_ptr<CTransDev> MakeDevice(int32_t kind);

}  // namespace kzcomm
