// kzdbg/env_setting.h: the environment settings object of the debugger
// core. CEnvSetting moves the target-environment sections of the debug
// setup file (emulation, execution, break, trace, monitor, memory map,
// chip-select memory, real-time memory, RAM check, the analysis windows'
// keys of "Window") between the file, the connected target and the setting
// pages. Most values are not kept here: a load hands them to the target,
// a save reads them back from it.
//
// The session calls it beside CDebSetting in the same phases:
//   ResetDebugTypeMode, ResetMonitorSettings (reset), SetSetupFile,
//   LoadEarly (before the target library is loaded), ConvertChangedSetup
//   and LoadAndApply (connected), ReloadAfterProgramLoad, SaveSnapshot,
//   SaveSnapshotForMonitor, RestoreSnapshot, SaveAll, OnDebugEnd.
// With the base's direct mode off (SetDirectMode(0)) the same section
// routines read and write the object's image instead of the file: the
// snapshot around a program load or a switch of the monitoring function.
// Results are 0 or -1; errors go to the engine's error stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/setup_base.h"

class CDebSetting;
class CTargetEnv;

// A line of the emulator's extra event lists: an event break, a sequencer
// level, a performance event or a trace trigger. The engine gives these
// no home, so the settings keep them as read (the address resolved from
// the symbol where it evaluates) and write them back on a save.
struct EnvEventLine {
  int32_t kind = 0;        // 1 code event, 2 data event (event breaks: 0)
  uint32_t words[40] = {};  // the record words of its line form
  std::string symbol, symbol2;
};

// What the environment settings ask of the rest of the debugger (each has
// a default for a debugger without that part).
struct EnvSettingHooks {
  // The file name of the loaded program, as the load received it [""].
  const char* (*loadModuleName)() = nullptr;
};
EnvSettingHooks& EnvSettingHooksOf();

class CEnvSetting : public CSetupBase {
 public:
  // The debug settings give the debug type, the change flags and the path
  // mode; the target environment (may be null) the defaults of the map,
  // the frequency and the voltage.
  explicit CEnvSetting(CDebSetting& debSetting, CTargetEnv* targetEnv = nullptr);
  ~CEnvSetting() override;
  void SetTargetEnv(CTargetEnv* targetEnv) { targetEnv_ = targetEnv; }

  // Base slots.
  int LoadProfile() override { return 0; }
  int SaveProfile() override { return 0; }
  int LoadSetupFile(const char* path) override;  // LoadEarly
  int LoadAfterConnect() override;               // LoadAndApply
  int ReloadSettings(intptr_t debugFile) override {
    return ReloadAfterProgramLoad(reinterpret_cast<const char*>(debugFile));
  }

  // Own slots in order.
  virtual int RestoreSnapshot();
  virtual int SaveAll(const char* path);
  virtual int SaveSnapshot();
  virtual int SaveSnapshotForMonitor();
  virtual int ConvertChangedSetup(const char* path);
  virtual int ResetMapFromTarget();
  virtual int SetSetupFile(const char* path);
  virtual int ResetDebugTypeMode();
  virtual int ResetMonitorSettings();
  virtual int OnDebugEnd() { return 0; }

  int LoadEarly(const char* path) { return LoadSetupFile(path); }
  int LoadAndApply() { return LoadAfterConnect(); }
  // debugFile null: from the snapshot image (or the file) without a check.
  int ReloadAfterProgramLoad(const char* debugFile);

  // ---- Accessors ----
  const std::string& GetCoverageDir() const;
  void SetCoverageDir(const std::string& dir) { coverageDir = dir; }
  const std::string& GetCoverageFile() const { return coverageFile; }
  void SetCoverageFile(const std::string& file);
  void GetPerformance(int32_t* mode, int32_t* word1, int32_t* word2, double* value1, double* value2) const;
  void SetPerformance(int32_t mode, int32_t word1, int32_t word2, double value1, double value2);
  void GetVoltLimits(double* high, double* low) const {
    *high = voltLimitHigh;
    *low = voltLimitLow;
  }
  void SetVoltLimits(double high, double low) {
    voltLimitHigh = high;
    voltLimitLow = low;
  }
  double GetVoltLimitHigh() const { return voltLimitHigh; }
  double GetVoltLimitLow() const { return voltLimitLow; }
  void SetVoltLimitHigh(double v) { voltLimitHigh = v; }
  void SetVoltLimitLow(double v) { voltLimitLow = v; }
  DebColor GetRmemChangeColor() const { return rmemChangeColor; }
  void SetRmemChangeColor(DebColor c) { rmemChangeColor = c; }
  DebColor GetRmemInvalidColor() const { return rmemInvalidColor; }
  void SetRmemInvalidColor(DebColor c) { rmemInvalidColor = c; }
  int32_t GetRmemCopy() const { return rmemCopy; }
  void SetRmemCopy(int32_t v) { rmemCopy = v; }
  uint32_t GetRmemSize() const { return rmemSize; }
  void SetRmemSize(uint32_t v) { rmemSize = v; }
  int32_t GetMonitorMode() const { return monitorMode; }
  void SetMonitorMode(int32_t v) { monitorMode = v; }
  int32_t GetRealtimeMemoryWindow() const { return realtimeMemoryWindow; }
  void SetRealtimeMemoryWindow(int32_t v) { realtimeMemoryWindow = v; }
  void SetFrequency(uint32_t v) { frequency = v; }
  // -1 when no frequency is set, else 0 and the frequency.
  int GetFrequency(uint32_t* out) const;
  uint32_t GetGoTraceControl() const { return goTraceControl; }
  void SetGoTraceControl(uint32_t v) { goTraceControl = v; }
  int32_t GetOnTheFlyBreakAdmit() const { return onTheFlyBreakAdmit; }
  // Also the engine's break-condition mode.
  void SetOnTheFlyBreakAdmit(int32_t value);
  int GetRfcrInfo(uint32_t* automatic, uint32_t* execute, uint32_t* breakTime);
  int SetRfcrInfo(uint32_t automatic, uint32_t execute, uint32_t breakTime);
  int ReadAutoWait(uint32_t* out);
  int SetAutoWait(uint32_t value);
  int HasDebugTypeMode() const { return debugTypeMode != 0 ? 1 : 0; }
  int32_t GetDebugTypeMode() const { return debugTypeMode; }
  int IsWriteToFile() const { return IsDirectMode(); }
  int HandleRequest(intptr_t, intptr_t) { return 1; }

  // ---- Fields ----
  std::string coverageDir, coverageFile;
  int32_t perfMode = 1, perfScaleWord1 = 1, perfScaleWord2 = 0;
  double perfScaleValue1 = 0.0, perfScaleValue2 = 0.0;
  int windowFlag = 1;
  int execEnvFlag = 1;
  uint32_t goTraceControl = 2;
  int32_t onTheFlyBreakAdmit = 0;
  int mapFlag = 1;
  int breakEnvFlag = 1;
  std::string breakDebugFile, ramCheckDebugFile;
  int emulationEnvFlag = 1;
  int32_t debugTypeMode = -1;
  int monitorEnvFlag = 1;
  int32_t monitorMode = 0;
  int32_t rmemCopy = 0;
  uint32_t rmemSize = 0;
  int32_t realtimeMemoryWindow = 0;
  uint32_t frequency = 0;
  double voltLimitHigh = 0.0, voltLimitLow = 0.0;
  DebColor rmemChangeColor = 0x0000FF, rmemInvalidColor = 0x808080;
  // The extra event lists ("WatchBreak%d" from 1, "Sequence2 Restart" and
  // levels 1 to 3, "Performance2 Event%d" for the four slots (kind 0: the
  // slot is free), "Trace Trigger%d" from 1).
  static constexpr int kEventSlots = 4, kSeqLevels = 3;
  std::vector<EnvEventLine> eventBreaks;
  bool hasSeqRestart = false;
  EnvEventLine seqRestart;
  std::vector<EnvEventLine> seqLevels;
  EnvEventLine perfEvents[kEventSlots];
  std::vector<EnvEventLine> traceTriggers;

  // ---- Section routines (each sets its section first) ----
  int LoadDebugTypeSection();
  int SaveDebugTypeSection();
  int LoadCsMemorySection();
  int SaveCsMemorySection();
  int LoadWindowSection();
  int SaveWindowSection();
  int LoadEnvironmentSections();
  int SaveEnvironmentSections();
  int LoadMapSection();
  int SaveMapSection();
  int LoadRealtimeMemoryMap();
  int SaveRealtimeMemoryMap();
  int LoadRamCheckSection();
  int SaveRamCheckSection();
  int ReloadRamCheckPoints(const char* debugFile);
  // The break, event and area list lines of "Break Environment" and their
  // companions in "Emulation Environment" and "Trace Environment".
  int LoadBreakSection();
  int ReloadBreakSection(const char* debugFile);
  int SaveBreakLists(int withDebugFile);

 private:
  int debugType() const;
  std::string modulePathForFile() const;
  std::string modulePathFromFile(const std::string& text) const;
  void applyRamCheckPoints(int withOptions);
  void applyRamCheckOptions();
  void createBreakLists();
  void loadTraceTriggersAndSequence();
  void loadPerformanceEvents();
  void reloadExtraEventLists();
  // The lists read go to the target through the engine's event slots.
  void applyExtraEventLists();
  void loadEventBreaks();
  int saveExtraEventLists();
  void deleteExtraEventLists();

  CDebSetting& deb_;
  CTargetEnv* targetEnv_;
};
