// kzdbg/target_env.h: the target environment of a debug start. CTargetEnv
// reads the CPU information of the project's microcontroller through the
// project manager (numbered items of comma-separated fields), sends the
// memory set-up (access areas, mode register, bus widths, in-ROM
// emulation) to the target through the engine at once and keeps the rest
// in TargetEnvRecord, whose address the device connection hands to the
// engine. It also answers default values: map areas, frequency, voltage,
// the generation of the debug support unit, interrupt names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pqdi.h"

struct UeEnvRecord;

// One memory area: start, end, attribute (bit 0 read, bit 1 write, bit 2
// code), two further words.
struct MapAreaRecord {
  TargetAddress start{};
  uint32_t end = 0;
  uint32_t attribute = 0;
  uint32_t word4 = 0, word5 = 0;
};

struct MapAreaList {
  MapAreaRecord areas[32];
  uint32_t count = 0;
};

struct TargetEnvRecord {
  uint32_t chipKind = 3;  // bits 0-3 debug support unit, bit 12 a KZ80 core
  uint32_t codeAreaStart = 0, codeAreaEnd = 0;
  uint32_t cpuItem8Low = 0, cpuItem8High = 0;
  uint32_t cpuItem9 = 0, cpuItem10 = 0;
  uint32_t interruptCount = 0;
  std::vector<uint32_t> icrTable;  // interruptCount entries
  TargetAddress icrStartAddress{0x400, 0, 0};
  TargetAddress dirAddress{0x430, 0, 0};
  uint32_t dirInfo = 63;
  uint8_t clockCode = 0;
  uint32_t dataAreaAStart = 0, dataAreaAEnd = 0;
  uint32_t dataAreaBStart = 0, dataAreaBEnd = 0;
  MapAreaList mapLists[3];
  uint32_t evaExtRomFlag = 0;
  MapAreaList evaExtRomAreas;
  uint32_t defaultFrequency = 0;
  uint32_t cpuItem47 = 0;
  uint32_t envOptions = 0;
  double lowerVoltage = 2.0;
  TargetAddress inRomArea{};
  uint16_t inRomSize = 0;
  uint32_t busWidth = 0, busValue1 = 0, busValue2 = 0;
};

class CTargetEnv {
 public:
  CTargetEnv() = default;

  // Initial values (the family's interrupt count, identity ICR table, empty
  // lists); every debug start.
  void Init();
  // Frees the tables (debug end, failed debug start).
  void Release();
  // Reads the CPU information in its fixed order; -1 when a step failed
  // (every step runs), else 0.
  int Apply();

  const std::string& GetMcuType();
  const char* FindName(uint32_t number) const;
  // Map list 0, 1 or 2: the area of that index (another list: nothing),
  // and the count (another list: 0).
  int EnvGetItemBlock(uint32_t index, MapAreaRecord* out, int list) const;
  uint32_t EnvGetItemWord(int list) const;
  uint32_t GetDsuVersion() const { return record_.chipKind & 0xF; }
  uint32_t GetDefaultFrequency() const { return record_.defaultFrequency; }
  double GetDefaultVoltage() const { return record_.lowerVoltage; }
  uint8_t GetClockCode() const { return record_.clockCode; }
  // The clock page's fallbacks: the CPU clock (MHz) and the automatic wait
  // the CPU information stores, 0 when none.
  uint32_t GetStoredClock() const { return record_.defaultFrequency; }
  uint32_t GetStoredAutoWait() const { return record_.clockCode; }
  uint32_t GetInterruptCount() const { return record_.interruptCount; }
  const TargetEnvRecord& Record() const { return record_; }
  TargetEnvRecord& Record() { return record_; }
  const std::vector<std::pair<uint32_t, std::string>>& VectorNames() const { return vectorNames_; }
  // The record in the engine's form (its interrupt levels stay valid until
  // the next call or Release).
  void FillEngineRecord(UeEnvRecord* out);
  // Told the interrupt count read from the CPU information (the port table).
  void (*interruptCountSink)(uint32_t count) = nullptr;

  // Each step of Apply: 0 done or nothing to read, -1 a value that does not
  // evaluate or a malformed list, else the target call's result.
  int ApplyAccessAreas();
  int ApplyInterruptCount();
  int ApplyIcrTable();
  int ApplyDirInfo();
  int ApplyVectorNames();
  int ApplyBusWidths();
  int ApplyMapList(int item, MapAreaList* list, const MapAreaRecord* fallback);
  int ApplyCoreName();
  int ApplyInRomEmulation();
  int ApplyBusWidthItem();

 private:
  TargetEnvRecord record_;
  std::string mcuType_;
  std::vector<std::pair<uint32_t, std::string>> vectorNames_;
  uint32_t familyInterruptCount_ = 0;
  std::vector<int32_t> engineLevels_;
};
