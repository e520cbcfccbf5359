// An IPv4 TCP connection for the emulator links: every call bounded by a
// deadline, a blocking wait that another thread can cancel, and the
// emulator service's port looked up the suite's way.
//
// Results are the link's codes: 0 success, 10 no socket, 11 a send failed
// or timed out, 17 a receive failed, timed out or met the peer's close,
// 36 the connection was refused or timed out, 40 the host is unknown,
// 41 no port for the emulator service.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kzsys/clock.h"

namespace kzcomm {

// The port of the service "kvicesv": the REG_DWORD "kvicesv" of
// HKEY_CURRENT_USER\Software\kzsuite\Comm, else the services database,
// else 41.
int LookupEmulatorPort(uint16_t& port);

class TcpSocket {
 public:
  explicit TcpSocket(kzsys::Clock* clock = nullptr);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Resolves the host (IPv4) and connects within the time; 0, 10, 36 or 40.
  // The send buffer is enlarged to 16384 bytes unless told otherwise.
  int Connect(const std::string& host, uint16_t port, uint32_t timeout_ms, bool largeSendBuffer = true);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // All bytes before the deadline; 0 or 11.
  int Send(const uint8_t* data, size_t length, uint32_t timeout_ms);
  // What is waiting, at least one byte, at most capacity, within the time;
  // 0 with got set, or 17. A cancel that comes in the blocking slice (the
  // kSliceMs after the kSpinUs spin, or the first kSliceMs of a wait without
  // the spin) takes effect at the slice's end; others at once.
  int Receive(uint8_t* buffer, size_t capacity, size_t& got, uint32_t timeout_ms);
  // Makes a send or receive under way (or the next one) fail at once.
  void Cancel();
  // Forgets a cancel that found no call under way.
  void ClearCancel();

  // The blocking first part of a receive's wait.
  static constexpr int kSliceMs = 2;
  // The spin before the slice (with more than one processor online): a
  // loopback round trip's reply comes within it.
  static constexpr int kSpinUs = 100;

 private:
  int WaitFor(short events, uint64_t deadline);
  void DrainCancel();
  kzsys::Clock* clock_;
  int fd_ = -1;
  int cancel_[2] = {-1, -1};
  std::atomic<bool> cancelled_{false};  // a cancel byte may be in the pipe
};

}  // namespace kzcomm
