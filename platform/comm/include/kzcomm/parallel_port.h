// A parallel (printer) port for the emulators' download channel: opened for
// writing only, writes bounded by a deadline through poll(). "LPTn" names
// the port through the registry value
// HKEY_CURRENT_USER\Software\kzsuite\Comm\Ports "LPTn" (REG_SZ), else
// /dev/lp<n-1>. What the name leads to must be a character device or a
// FIFO (a print spooler's or a test peer's): a plain file is never written.
//
// Results are the link's codes: 0 success, 10 the port does not open, 11 a
// write failed, 17 a read failed; the reset and the break give 0 or -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kzcomm {

// Maps "LPTn" (any case, n 1 to 255) to a device path; 0, or 10 for any
// other name.
int ResolveParallelName(const std::string& name, std::string& path);

class ParallelPort {
 public:
  ParallelPort() = default;
  ~ParallelPort();
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  // Opens the device at the path for writing, not shared; 0 or 10.
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Resets the printer port (the driver's reset; -1 where the device has
  // none, as a FIFO).
  int Reset();
  // Writes all bytes before the deadline (0: no deadline); 0 when at least
  // one byte went out, else 11.
  int Write(const uint8_t* data, size_t length, uint32_t timeout_ms);
  // The port is write only: a read always fails.
  int ReadByte(uint8_t& out) { (void)out; return 17; }
  // Drops what the driver holds (a terminal's queues; nothing elsewhere).
  void Purge();
  // A break pulse: only a terminal has one (0), elsewhere -1.
  int BreakPulse();

 private:
  int fd_ = -1;
};

}  // namespace kzcomm
