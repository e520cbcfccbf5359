// FakeBackend: an in-process back-end for the engine's run control, the
// session and the commands. It installs a Pqdi table (engSetPqdi) and the
// target entries of the engine services over one state: a memory map with
// sparse memory, the 24 core registers, break limits and the breaks set,
// scripted execution status records, forced results by entry name, and a
// log of the calls ("PqdiExecStepMCU", "PqdiBrkSetSoft 00000100", ...).
// One fake is current at a time; creating it installs it, destroying it
// resets the engine's table and services.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "pqdi.h"

namespace kzfake {

class FakeBackend {
 public:
  FakeBackend();
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;
  static FakeBackend* Current();

  // Installs the table and services again (after a test replaced them).
  void Install();

  // ---- Target kind and identity
  int debugType = 1;  // 0 emulator, 1 simulator, 2 monitor
  uint32_t chip = 0;
  uint32_t monitorId = 0;
  uint8_t monitorVersion = 0;  // byte 4 of the monitor information
  int bigEndian = 1, bitOrder = 0, bitFieldOrder = 1;
  uint32_t extTrace = 0, extraEvent = 0, stubMcu = 0, emlMem = 0, cable = 0, realTimeMon = 0;
  uint32_t runMode = 0, autoWaitIndex = 0, ilMax = 31;
  int ilmPass = 1;  // the PqdiEnvCheckILM answer
  std::map<uint32_t, uint8_t> interruptLevels;
  uint32_t timer[19] = {};
  int codeEventMax = 4, dataEventMax = 2;
  uint32_t eventMode = 0;
  uint32_t codeEventMode = 0, dataEventMode = 0;
  // The data trace area kept by PqdiKZTrcSetDataArea.
  TargetAddress traceArea{};
  uint32_t traceAreaMask = 0, traceAreaAccess = 0;
  // The alignment-break flags (code, data) of PqdiKZEnvSetAlignMode.
  uint32_t alignFlags[2] = {};

  // ---- Coverage: the area list, the executed addresses, the switch
  std::vector<PqdiRange> covAreas;
  std::map<uint32_t, uint8_t> covExecuted;  // address -> 1
  uint32_t covEnabled = 0, covMapAttr = 0;
  int covCheck = 1;  // the PqdiCovCheckArea answer (0 refuses)

  // ---- RAM checker: channels kept by PqdiRamChkSetAddr (an unset one
  // fails its read), the switch and the interval
  struct RamChannel {
    bool set = false;
    TargetAddress address{};
    uint32_t size = 0, access = 0;
  };
  int ramChannels = 4;
  RamChannel ram[16];
  uint32_t ramEnabled = 0, ramInterval = 0;

  // ---- Memory: mapped areas (inclusive), bytes default 0
  void Map(uint32_t start, uint32_t end, uint32_t attribute = 7);
  bool IsMapped(uint32_t address) const;
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Peek(uint32_t address, uint32_t n) const;
  void PokeHalf(uint32_t address, uint16_t v);
  std::vector<UmMapArea> areas;
  std::map<uint32_t, uint8_t> memory;
  int writeCnt = 0x1000 + 32, highSpeed = 0;
  uint32_t parallelPort = 0;  // the PqdiPrlGetPort answer
  int readCnt = 0x1000 + 32, compareCnt = 0x1000, fillCnt = 0x1000, moveCnt = 0x1000, searchCnt = 0x1000;
  int sendLength = 0x1000;  // the PqdiEnvGetSendLength answer
  int accessibleBytes = -1;  // the ChkAccessRange answer; -1: the whole range

  // Inaccessible areas of the emulator and monitor: range and flag (0
  // enabled, 1 disabled).
  std::vector<std::pair<PqdiRange, uint32_t>> inaccessible;

  // ---- Registers 0-23
  uint32_t reg[24] = {};

  // ---- Breaks
  int softMax = 65535, hardMax = 0, dataMax = 65535;
  struct Break {
    std::string kind;  // "soft", "hard", "data", "rom"
    PqdiBreakRequest request;
  };
  std::vector<Break> breaks;
  int watchSet = 0;

  // ---- Execution
  int chkStepGo = 0, chkStepOver = 1, stepRange = 1;
  // Records given out by PqdiExecReadStatusMCU after a start, in turn;
  // without a script a step stops after advancing the PC by the length of
  // the instruction there (reason 11) and a go stops at the first break at
  // or after the PC in the break list (reason 5), else at once (reason 5).
  std::deque<PqdiExecStatus> script;
  PqdiExecStatus status{};
  bool executing = false;
  static PqdiExecStatus Stopped(uint32_t pc, uint32_t reason);

  // ---- Results forced by entry name (default 0), the call log
  std::map<std::string, int> results;
  std::vector<std::string> log;
  void ClearLog() { log.clear(); }
  // The log entries whose text starts with the prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;
  int Result(const char* name) const;
  void Log(const std::string& line) { log.push_back(line); }
};

}  // namespace kzfake
