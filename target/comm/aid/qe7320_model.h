// emupeer's model of a QE7320 emulator (--model qe7320 --state INI): the
// monitor's environment and information, the MCU settings and capabilities,
// registers, memory, software breaks and a run that stops after a number of
// status polls, at the first software break it meets or where the state file
// says. The state file:
//   [Monitor] Chips=354,356  FlagA=0x00  FlagB=0x00  Version=1.02.03  Text=QE7320 monitor
//   [Link]    Query=10 02            (the link-mode query's reply bytes after the status)
//   [Caps]    Byte=0x0A              (byte 1 of the capabilities reply)
//   [Run]     Polls=1 (running answers before the stop)  Cause=0x... Stop=0x...
//             (a go stops at Stop with Cause when given, else at the next
//             software break or event break (an extended code event linked
//             to a data event, taken as hit whenever the run passes it) with
//             its cause, else at the PC; a step
//             moves the PC by 2; an abort stops where the run is)
//   [Errors]  22=01 42 00 00 00 00 00 00   (the next request of that command gets this
//             reply: an error reply, or any other one the test needs;
//             22#3=... the third request of that command from the start)
//   [Registers] R0..R23: initial values by debugger id (R23 the PC)
//   [Loader]  BoardId=1234  Loader=7000,02.01.00  Common=8800,02.08.03
//             Sub=F000,FF.FF.FF (absent)  Status=FD FC 00 (bytes 19-21)
//             Monitors=162,01.02.00,3;...  Mask=0F  Areas=1,TEXT;...
//             Count=N (sent in place of the true monitor count)
//             Fail=F2:42;F8:07 (every request of that command gets an
//             error reply with that byte)
//             (hex numbers; with the section, 0xF4 answers the loaders'
//             layout from it and 0xF6 the FPGA areas; 0xF5 writes an
//             area's text)
//   [Trace]   Capacity=1000  Write=300  Wrapped=0  Fill=1 (frame k a branch
//             frame: type 0C, count k AND FFFF, target 1000 + 2k, time 10k;
//             Fill=2: count 4, target 1000 + 8k)
//             Frame=T,A,B,TIME,FLAGS (appends one frame; hex)
//             Stream=HEX BYTES (a packed stream: 'c' answers stream bytes)
//             (0x61 clears the buffer; a go or step records it again up
//             to Write; 'b' and 'c' answer from it)
//   [Counters] D=h1,l1,h2,l2,h3,l3,h4,l4 (hex; what every go or step adds
//             to counters 1 and 3 and sets counters 2 and 4 to, the last
//             run's; 'D' reads them, 'D' 00 01 clears them)
//             Y=A,B,C,D  Hits=h0,h1 (hex; 'Y' and the sequencer's 'S')
//   [RamCheck] Records=R (0xA2 answers R records of 704 bytes, byte k of
//             the data k AND FF)
//   [Measure] Frames=BITS:TIME:OVERFLOW;... (hex; measurement frames that
//             'c' answers with status bit 1 and 'b' counts)
//             Times=k,w0,...,w7  Count=k,v  Search=k,v (0x92, 0x93, 0x94)
//   [Env]     Freq=16000  Buzzer=0xFF  UserVolt=0x04 (0x11, 0xD5, 0x10)
//             PowerOnVolt=0x01 (what 0x10 answers while the power-on debug
//             mode is on, 0x49 with 1: the user system not powered yet,
//             though it was at the connection)
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "model_support.h"

namespace emupeer {

class Qe7320Model {
 public:
  // Reads the state file; false with a message in why.
  bool Load(const std::string& path, std::string& why);
  // The reply (status byte first) to a request; the link-mode requests are
  // the peer's own and are not seen here.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
  const std::vector<uint8_t>& QueryReply() const { return query_; }
  // The error reply [Loader] Fail gives a command, empty when none.
  std::vector<uint8_t> Failure(uint8_t code) const;

 private:
  std::vector<uint8_t> Status();
  bool LoadLoaderKey(const std::string& key, const std::string& value);
  std::vector<uint8_t> LoaderEnvironment() const;
  std::vector<uint8_t> LoaderAreas() const;
  void Start(int kind);
  uint32_t Register(uint32_t number) const;
  void SetRegister(uint32_t number, uint32_t value);
  uint8_t Byte(uint32_t address) const;
  void SetByte(uint32_t address, uint8_t value);

  std::vector<uint16_t> chips_{354, 356};
  uint8_t flagA_ = 0, flagB_ = 0, caps_ = 0x0A;
  uint8_t version_[3] = {1, 0, 0};
  std::string text_ = "QE7320 monitor";
  std::vector<uint8_t> query_{0x10, 0x02};
  // The replies given instead of an answer, by request code and count; the
  // requests of each code so far.
  std::map<std::pair<uint8_t, uint32_t>, std::vector<uint8_t>> errors_;
  std::map<uint8_t, uint32_t> requests_;
  // Registers 0-15 and the dedicated 0x80000000-7 (PC last).
  uint32_t regs_[24] = {};
  PagedMemory memory_;
  // The starts of the two real-time monitor windows ('8'), unset at first.
  uint32_t rmemStart_[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  std::set<uint32_t> softBreaks_;
  // The event breaks by extended code event index (0-3): their addresses.
  std::map<uint8_t, uint32_t> eventBreaks_;
  long polls_ = 1, pollsLeft_ = 0;
  uint32_t cause_ = 0, stop_ = 0;
  bool hasStop_ = false, running_ = false;
  uint32_t stopAt_ = 0, stopCause_ = 0;
  uint8_t settings_[3] = {};
  struct Loader {
    bool on = false;
    uint16_t boardId = 0;
    uint8_t programs[3][5] = {{0x70, 0, 2, 0, 0}, {0x88, 0, 2, 8, 3}, {0xF0, 0, 0xFF, 0xFF, 0xFF}};
    std::vector<uint8_t> status{0xFD, 0xFF, 0x00};
    std::vector<std::vector<uint8_t>> monitors;
    uint32_t mask = 0;
    std::vector<std::pair<uint8_t, std::string>> areas;
    int count = -1;
    std::map<uint8_t, uint8_t> fail;
  } loader_;
  void WriteArea(const std::vector<uint8_t>& request);
  bool LoadAnalysisKey(const std::string& section, const std::string& key, const std::string& value);
  std::vector<uint8_t> TraceRead(uint32_t start, uint32_t count) const;

  struct Trace {
    uint32_t capacity = 0, write = 0, recorded = 0;
    bool wrapped = false;
    std::vector<std::vector<uint8_t>> frames;  // 14 bytes each
    std::vector<uint8_t> stream;
  } trace_;
  uint32_t d_[8] = {}, y_[4] = {}, hits_[2] = {};
  uint64_t counters_[4] = {};
  uint32_t ramRecords_ = 0;
  std::vector<std::vector<uint8_t>> measureFrames_;  // 7 bytes each
  std::vector<uint32_t> times_, count_, search_;
  uint32_t freq_ = 16000;
  uint8_t buzzer_ = 0, userVolt_ = 0x04;
  int powerOnVolt_ = -1;  // -1: the user voltage does not change
  bool powerOnDebug_ = false;
};

}  // namespace emupeer
