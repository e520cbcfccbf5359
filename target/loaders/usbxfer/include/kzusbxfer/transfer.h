// The USB transfer library's state and rules (bin/usbxfer.so's exports
// run them over the system's bus): one device for the process, found
// among the boards of the emulators' USB class after a wait for one to be
// active, checked by its descriptors, reopened by itself when a transfer
// fails. No locks: its users call it from one thread at a time.
#pragma once

#include <cstdint>

#include "kzsys/clock.h"

namespace kzusbxfer {

// The boards of the class as the system shows them.
class UsbBus {
 public:
  virtual ~UsbBus() = default;
  // False when the class is not configured at all (no wait, no search).
  virtual bool classPresent() = 0;
  // The boards present, in the system's order.
  virtual int boards() = 0;
  // Board i's interface is active ("Linked"), asked once per wait pass.
  virtual bool active(int board) = 0;
  // Opens board i for reading and writing, unshared: a handle (0 or
  // more), or -1 when it cannot be opened now (another holder).
  virtual int open(int board) = 0;
  virtual bool deviceDescriptor(int handle, uint8_t (&descriptor)[18]) = 0;
  virtual bool configDescriptor(int handle, uint8_t (&descriptor)[117]) = 0;
  // Bulk transfers: the bytes moved, 0 on failure.
  virtual int write(int handle, const uint8_t* data, int length) = 0;
  virtual int read(int handle, uint8_t* buffer, int length) = 0;
  virtual void close(int handle) = 0;
};

class UsbTransfer {
 public:
  UsbTransfer(UsbBus& bus, kzsys::Sleeper& sleeper) : bus_(bus), sleeper_(sleeper) {}
  ~UsbTransfer() { Close(); }

  // The device handle, -1 when no board was opened; an open device is
  // closed first.
  int32_t Open(int32_t productId);
  void Close();
  int32_t Read(uint8_t* buffer, int32_t length);
  int32_t ReadDMA(uint8_t* buffer, int32_t length);
  int32_t Write(const uint8_t* data, int32_t length);
  int32_t SetWriteLength(int32_t length) {
    writeLength_ = uint32_t(length);
    return length;
  }
  int32_t GetWriteLength() const { return int32_t(writeLength_); }
  bool IsOpen() const { return handle_ >= 0; }

 private:
  void WaitForActive();
  int Search(int32_t productId);
  bool CheckDescriptors();
  void Reopen();

  UsbBus& bus_;
  kzsys::Sleeper& sleeper_;
  int handle_ = -1;
  int32_t productId_ = 0;
  uint32_t writeLength_ = 4096;
};

}  // namespace kzusbxfer
