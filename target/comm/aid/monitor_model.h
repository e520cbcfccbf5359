// emupeer's model of a board that runs the debug monitor (--model monitor
// --state INI): registers, memory, software breaks, two timers and a run
// that the monitor answers only when the program stops. The state file:
//   [Monitor]   A=0x01  B=0x02  Flag=0x10  Bytes=AA BB  (the 0x02 reply: bytes
//               A and B, flag F, and with F bit 4 the count and the bytes)
//   [Run]       StopAfter=MS (the stop reply of a go or step comes MS
//               milliseconds after it, 0 at once)  Release=FIFO (it comes
//               once a byte is written to that FIFO instead)
//               Cause=0x04  Stop=0x1234 (a go stops there with that cause;
//               else at the first software break after the PC with cause
//               0x04, else at the PC with cause 0x01; a step moves the PC
//               by 2 with cause 0x08)  Status=S  Value=V (bytes of '@')
//               A request that comes while a stop reply is held ends the
//               run there with cause 0x01 and no stop reply: the host gave
//               up (on a serial link its break pulse stops the program).
//   [Errors]    42=01 03 00 00 00 00 00 (the next request of that command
//               gets this reply; for a go or step it is the stop reply)
//   [Registers] R0..R23: initial values by debugger id (R23 the PC)
//   [Timers]    First=0x10  Second=0x20 (the 'b' reply)
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model_support.h"

namespace emupeer {

class MonitorModel {
 public:
  bool Load(const std::string& path, std::string& why);
  // True for a request that the monitor answers only when the program stops.
  bool Defers(const std::vector<uint8_t>& request) const;
  // The reply (status byte first) to a request; for a deferred one its stop
  // reply, once the program has stopped.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
  // A deferred request given up by the host: the run ends without a reply.
  void Abandon();
  long StopAfterMs() const { return stopAfter_; }
  const std::string& ReleasePath() const { return release_; }

 private:
  void Run(bool step);
  std::vector<uint8_t> Memory(const std::vector<uint8_t>& request);

  uint8_t identA_ = 0x01, identB_ = 0x00, identFlag_ = 0x00;
  std::vector<uint8_t> identBytes_;
  long stopAfter_ = 0;
  std::string release_;
  bool hasStop_ = false;
  uint32_t stop_ = 0, cause_ = 0x01;
  uint8_t lastCause_ = 0, statusByte_ = 0;
  uint32_t value_ = 0;
  std::map<uint8_t, std::vector<uint8_t>> errors_;
  uint32_t regs_[24] = {};
  PagedMemory memory_;
  std::set<uint32_t> softBreaks_;
  uint32_t timers_[2] = {};
};

}  // namespace emupeer
