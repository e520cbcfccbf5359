// A serial port for the emulator links: raw 8N1 with parity checking, no
// flow control, reads and writes bounded by a deadline through poll(), and
// the line controls (break, RTS) behind a seam that tests can watch.
//
// Results are the link's codes: 0 success, 10 the port does not open or
// refuses the speed, 11 a write failed, 17 a read failed or timed out; the
// line controls give 0 or -1.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kzsys/clock.h"

namespace kzcomm {

// The break and RTS calls on an open terminal. The default one does the
// ioctls; a test wraps it to see the calls that a pseudo-terminal drops.
class LineControl {
 public:
  virtual ~LineControl() = default;
  virtual int SetBreak(int fd, bool on);
  virtual int SetRts(int fd, bool on);
};
LineControl& SystemLineControl();

// How a port's flow control is set: the emulator back-ends' line (CTS not
// watched, RTS held on, XON/XOFF characters 17 and 19), or the loaders'
// hardware handshake (CTS watched, RTS driven by the driver), with the
// XON/XOFF characters set or left as the port has them. XON/XOFF flow
// control itself is never on.
struct LineSettings {
  bool hardwareHandshake = false;
  bool setXonXoffCharacters = true;
};

// Speeds the port accepts (0 is taken as 9600); others are refused with 10.
bool IsAcceptedBaud(uint32_t baud);

class SerialPort {
 public:
  // lines and clock may be null: the system's.
  explicit SerialPort(LineControl* lines = nullptr, kzsys::Clock* clock = nullptr);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens a terminal device by its path at the speed; 0 or 10.
  int Open(const std::string& path, uint32_t baud, const LineSettings& line = LineSettings());
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  uint32_t baud() const { return baud_; }

  // Writes all bytes before the deadline; 0 when at least one byte went out
  // (as the link asks), else 11.
  int Write(const uint8_t* data, size_t length, uint32_t timeout_ms);
  // One byte, from what was read ahead or from one read that waits at most
  // timeout_ms; 0 or 17.
  int ReadByte(uint8_t& out, uint32_t timeout_ms);
  // True once a read found the line hung up (the far end of a
  // pseudo-terminal closed, the device gone): no byte can come any more.
  bool HungUp() const { return hung_up_.load(); }
  // Ends a read that waits on another thread at once (17), or else the next
  // one; ClearInterrupt forgets an interruption that no read took.
  void Interrupt();
  void ClearInterrupt();
  // Waits until what was written has left (tcdrain).
  void Drain();
  // Drops only what came in: what was read ahead and the driver's input.
  void PurgeInput();
  // Drops what was read ahead and what the driver holds in both directions.
  void Purge();

  int BreakOn();
  int BreakOff();
  int RtsOn();
  int RtsOff();

 private:
  LineControl* lines_;
  kzsys::Clock* clock_;
  int fd_ = -1;
  int wake_ = -1;  // an eventfd that Interrupt signals
  uint32_t baud_ = 0;
  uint8_t ahead_[4096];
  size_t ahead_pos_ = 0, ahead_count_ = 0;
  std::atomic<bool> hung_up_{false};  // set by the reading thread, read by others
};

// Sets a speed by number on an open terminal (termios2 for the speeds the
// classic table lacks); false when the driver refuses it.
bool SetTerminalSpeed(int fd, uint32_t baud);
// The output speed of an open terminal by number; 0 when unknown.
uint32_t GetTerminalSpeed(int fd);

// Maps a port name to a device path: "COMn" through the registry value
// HKEY_CURRENT_USER\Software\kzsuite\Comm\Ports "COMn" (REG_SZ), else
// /dev/ttyS<n-1>; an absolute /dev path that opens as a terminal is taken
// as it is. 0, or 10 for any other name.
int ResolvePortName(const std::string& name, std::string& path);

}  // namespace kzcomm
