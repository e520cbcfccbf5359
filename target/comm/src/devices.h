// The link devices of the library: serial port, TCP, USB through the USB
// transfer library, the debug device and the parallel port.
#pragma once

#include <cstdint>
#include <string>

#include "kzcomm/device.h"
#include "kzcomm/parallel_port.h"
#include "kzcomm/serial_port.h"
#include "kzcomm/tcp_socket.h"
#include "kzcomm/usbxfer.h"
#include "kzsys/module.h"

namespace kzcomm {

// ReadBytes of a device that hands out bytes [index, count) of held before
// its next Read refills them.
int ReadBuffered(CTransDev& device, const uint8_t* held, size_t& index, const size_t& count, uint8_t* out,
                 size_t n, int mode);

class CTransRS : public CTransDev {
 public:
  explicit CTransRS(const DeviceContext& c);
  int Open(const TransOpenParams& params) override;
  int Write(const uint8_t* buffer, int32_t length) override;
  int Read(uint8_t* byte, int mode) override;
  int BreakOn() override;
  int BreakOff() override;
  int RtsOn() override;
  int RtsOff() override;
  void Purge() override;
  int Close() override;
  int Abort() override;
  void ClearAbort() override;
  int SetTimeOut(uint32_t ms) override;
  int IsBusy() override { return busy_; }
  // A line found hung up is no longer connected.
  int IsConnected() override { return open_ && port_.HungUp() ? 0 : 1; }
  int Resync() override;
  void Tune(const CommPolicy& policy) override {
    piece_ = policy.serialPiece;
    writeSleepMs_ = policy.serialWriteSleepMs;
    line_.hardwareHandshake = policy.serialHandshake;
    line_.setXonXoffCharacters = policy.serialXonXoff;
  }

 private:
  void Trace(const char* what, long value) {
    if (trace_) trace_->Event(what, value);
  }
  void Sleep(uint32_t ms) {
    Trace("sleep", long(ms));
    sleeper_->sleep_ms(ms);
  }
  int WritePort(const uint8_t* buffer, int32_t length);

  SerialPort port_;
  kzsys::Sleeper* sleeper_;
  DeviceTrace* trace_;
  int busy_ = 0;
  int32_t piece_ = 0;
  uint32_t writeSleepMs_ = 0;
  LineSettings line_;
};

class CTransLAN : public CTransDev {
 public:
  explicit CTransLAN(const DeviceContext& c);
  int Open(const TransOpenParams& params) override;
  int Write(const uint8_t* buffer, int32_t length) override;
  // Hands out the bytes of one receive (kept as the base's held bytes,
  // which ReadByte and ReadBytes take without a call).
  int Read(uint8_t* byte, int mode) override;
  int Close() override;
  int Abort() override;
  int IsBusy() override { return open_ && socket_.IsOpen(); }
  void Tune(const CommPolicy& policy) override { readAhead_ = policy.tcpReadAhead; }

 private:
  void Trace(const char* what, long value) {
    if (trace_) trace_->Event(what, value);
  }
  TcpSocket socket_;
  DeviceTrace* trace_;
  bool readAhead_ = true;
  uint8_t buffer_[65536];
};

class CTransUSB : public CTransDev {
 public:
  explicit CTransUSB(const DeviceContext& c);
  ~CTransUSB() override;
  int Open(const TransOpenParams& params) override;
  int Write(const uint8_t* buffer, int32_t length) override;
  int Read(uint8_t* byte, int mode) override;
  int ReadBytes(uint8_t* out, size_t n, int mode) override {
    if (build_ != Build::kLoader && !connected_) return 2;
    return ReadBuffered(*this, packets_, index_, count_, out, n, mode);
  }
  int ReadBlock(uint8_t* buffer, int32_t& length) override;
  void SetWriteLength(int32_t length) override;
  int32_t GetWriteLength() override;
  int Close() override;
  int Abort() override;
  int IsBusy() override { return busy_; }
  int Detach() override;
  void Tune(const CommPolicy& policy) override { build_ = policy.usbBuild; }

 private:
  using Build = CommPolicy::UsbBuild;
  bool Bind(const std::string& path);
  int ReadChunk(uint8_t* byte);
  Build build_ = Build::kBackEnd;
  int32_t Transfer(uint8_t* buffer, int32_t length);
  kzsys::ModuleHandle library_;
  UsbOpenFn open_fn_ = nullptr;
  UsbCloseFn close_fn_ = nullptr;
  UsbReadFn read_fn_ = nullptr;
  UsbReadDMAFn read_dma_fn_ = nullptr;
  UsbWriteFn write_fn_ = nullptr;
  UsbSetWriteLenFn set_write_len_fn_ = nullptr;
  UsbGetWriteLenFn get_write_len_fn_ = nullptr;
  UsbIsConnectFn is_connect_fn_ = nullptr;
  int32_t handle_ = -1;
  int busy_ = 0;
  int connected_ = 0;
  uint32_t productId_ = 0, secondWord_ = 0;
  size_t index_ = 0, count_ = 0;
  uint8_t packets_[65536];
};

class CTransDBG : public CTransDev {
 public:
  explicit CTransDBG(const DeviceContext& c) : simulator_(c.simulator) {}
  int Open(const TransOpenParams& params) override;
  int Write(const uint8_t* buffer, int32_t length) override;
  int Read(uint8_t* byte, int mode) override;
  void Purge() override;
  int Close() override;
  int Abort() override;

 private:
  DebugSimulator* simulator_;
  uint8_t reply_[2048];
  int32_t at_ = 0, left_ = 0, lastLength_ = 0;
  int32_t lastSequence_ = -1;
};

// The parallel port of the emulators' download channel: write only, opened
// and written on the caller's thread (no worker), the port index in the
// open parameters' coding field (0 is LPT1).
class CTransPrl : public CTransDev {
 public:
  // Writes wait at most this long until SetTimeOut sets another time.
  static constexpr uint32_t kWriteTimeOutMs = 25000;
  CTransPrl() { timeOut_ = kWriteTimeOutMs; }
  int Open(const TransOpenParams& params) override;
  int Write(const uint8_t* buffer, int32_t length) override;
  int Read(uint8_t* byte, int mode) override;
  void Purge() override;
  int Close() override;
  int Abort() override;
  int SetTimeOut(uint32_t ms) override;
  uint32_t GetTimeOut() override { return open_ ? timeOut_ : 32; }
  int IsBusy() override { return busy_; }

 private:
  ParallelPort port_;
  int busy_ = 0;
};

}  // namespace kzcomm
