// emupeer's model of a QE7310 emulator (--model qe7310 --state INI): the
// monitor's identification and information, the MCU settings and
// capabilities, registers, memory, software and hardware breaks and a run
// that stops after a number of status polls. The state file:
//   [Monitor]   Id=100 (the 0xFF reply's first byte)  Version=1.0 (the
//               0x00 reply's decimal major and minor)  Caps=0x8A (the 0x0B
//               reply byte)  Probe=0x82 (byte 1 of the first '@' reply
//               instead of the status)  ModePin=1 (bit 3 of the byte at
//               0x7FD reads as set, whatever is written)
//   [Run]       Polls=1 (running answers before the stop)  Cause=0x0040
//               Stop=0x1234 (a go stops there with that cause; else at the
//               first software break after the PC with cause 0x0040, else
//               at the PC with cause 0x0001; a step moves the PC by 2 with
//               cause 0x8000)  Hits=H  DataHits=D (bytes 6 and 7 of '@')
//   [Errors]    42=01 03 00 00 00 00 00 (the first request of that command
//               gets this reply; 42#3=... the third)
//   [Registers] R0..R23: initial values by debugger id (R23 the PC)
//   [Timers]    A=0x000000000010  B=... (the 48-bit counts 'b' answers)
//   [Trace]     Last=N (the newest frame number 's' answers; none without
//               it)  F<n>=hex (frame n as 'u' returns it: 13 bytes, or 12
//               with Summary=1, whose 'u' reply begins with the count)
//               'v' gives the frames of its window whose address equals the
//               request's, with a continue byte 0
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model_support.h"

namespace emupeer {

class Qe7310Model {
 public:
  bool Load(const std::string& path, std::string& why);
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
  // The same into reply, whose storage is kept from one request to the
  // next: a memory request allocates nothing.
  void Answer(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

 private:
  std::vector<uint8_t> Status();
  void Start(uint8_t code);

  uint8_t id_ = 100, major_ = 1, minor_ = 0, caps_ = 0x8A;
  int probe_ = -1;
  uint8_t modePin_ = 0;  // bit 3 of the mode register at 0x7FD
  long polls_ = 1, pollsLeft_ = 0;
  bool hasStop_ = false, running_ = false;
  uint32_t stop_ = 0, cause_ = 0x0001, lastCause_ = 0;
  uint8_t hits_ = 0, dataHits_ = 0;
  std::map<std::pair<uint8_t, uint32_t>, std::vector<uint8_t>> errors_;
  uint32_t requests_[256] = {};  // requests seen, by command
  uint32_t regs_[24] = {};
  uint64_t timers_[2] = {};
  PagedMemory memory_, monitorMemory_;
  std::set<uint32_t> softBreaks_;
  long traceLast_ = -1;
  bool summary_ = false;
  std::map<uint32_t, std::vector<uint8_t>> frames_;
  std::vector<uint8_t> TraceFrames(const std::vector<uint8_t>& request);
  std::vector<uint8_t> TraceSearch(const std::vector<uint8_t>& request);
};

}  // namespace emupeer
