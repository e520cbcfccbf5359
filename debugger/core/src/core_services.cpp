// The core's entries of the engine's services table.
#include "kzdbg/core_services.h"

#include "kzdbg/cmdsession.h"

#include "base/pqdi_table.h"
#include "base/services.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/clock.h"

namespace {

// Milliseconds that must pass between two positive answers of SvcProgressIntervalElapsed.
uint32_t g_interval = 0;
// Clock reading at the last positive answer; 0 stands for none since the interval was set.
uint64_t g_lastReport = 0;

constexpr uint32_t kStrAskLoadAll = 8352, kStrTargetChanged = 8354;

}  // namespace

// Zeroing the last report, instead of storing the present time, lets the next question answer 1 at
// once if the clock's own reading is already above the interval.
void SvcProgressSetInterval(uint32_t interval) {
  g_interval = interval;
  g_lastReport = 0;
}

// Asked between the pieces of a download: the clock's last tick is exact
// enough for intervals of many milliseconds and costs no time counter read.
int SvcProgressIntervalElapsed() {
  const uint64_t now = kzsys::coarse_monotonic_ms();
  // The comparison is strict: with an interval of 100 and a last report at 5000, a reading of 5100
  // still answers 0 and 5101 answers 1. With an interval of 0 the answer is 1 only after the clock
  // has moved on.
  if (now - g_lastReport <= g_interval) return 0;
  // Only a positive answer restarts the interval, so frequent polling does not postpone the next
  // report.
  g_lastReport = now;
  return 1;
}

int SvcAskLoadAll() {
  // The string's id serves as the box's help id too. An answer other than Yes counts as no.
  return CoreUi().messageBox(CoreString(kStrAskLoadAll), kBoxYesNo, kStrAskLoadAll) == kAnswerYes ? 1 : 0;
}

int SvcWarnTargetChanged() {
  // The box has only an OK button, so its answer is dropped and the caller gets 1 in every case.
  CoreUi().messageBox(CoreString(kStrTargetChanged), kBoxOk, kStrTargetChanged);
  return 1;
}

void CoreInstallEngineServices() {
  // Work starts from a copy of the table in force, so entries not assigned below keep their
  // earlier values. The main object relies on this: it puts the run control's entries in first and
  // then calls this function.
  EngineServices s = engServices();
  s.progressCheckAbort = SvcProgressCheckAbort;
  s.progressStep = SvcProgressStep;
  s.progressSetRange = [](uint32_t n) { SvcProgressSetRange(n); };
  s.progressEnd = [] { SvcProgressEnd(); };
  s.progressSetInterval = SvcProgressSetInterval;
  s.progressIntervalElapsed = SvcProgressIntervalElapsed;
  s.askLoadAllInformation = SvcAskLoadAll;
  s.showTargetFileUpdated = SvcWarnTargetChanged;

  s.getDebugType = [] { return static_cast<int>(PqdiGetDebugType()); };
  s.archBlockBitOrder = [] { return static_cast<int>(PqdiArchBitOrder()); };
  s.archBlockBitFieldOrder = [] { return static_cast<int>(PqdiArchBitFieldOrder()); };
  s.archBlockBigEndian = [] { return static_cast<int>(PqdiArchBigEndian()); };
  s.archWord3 = [] { return static_cast<int>(PqdiArchWord3()); };
  s.memRead = PqdiMemReadW;
  s.memWrite = PqdiMemWriteW;
  s.memWriteHighSpeed = PqdiMemWriteHighSpeedW;
  s.memCheckHighSpeedAccess = PqdiMemCheckHighSpeedAccessW;
  s.envGetChip = PqdiEnvGetChipW;
  s.envGetSendLength = PqdiEnvGetSendLengthW;
  s.envSendCommand = [](uint32_t group, uint32_t command, uintptr_t argument) {
    return PqdiEnvSendCommandW(group, command, argument);
  };
  s.mapSet = PqdiMapSetW;
  // A load maps the module's sections unless LOAD /MANUAL asked otherwise.
  s.autoMapFromModule = fileGetAutoMapping;
  s.mapSearch = PqdiMapSchW;
  s.mapMemCheck = PqdiMapMemChkW;
  // The entry has to return an int, so the lambda supplies 0 after the call; that 0 carries no
  // result of the call itself. The three clear entries further down do the same.
  s.changeInfSetMemory = [] {
    PqdiChangeInfSetMemoryW();
    return 0;
  };
  s.envSetTimerScale = PqdiEnvSetTimerScaleW;
  s.envReadTimerScale = PqdiEnvReadTimerScaleW;
  s.pfmSetMode = PqdiKZPfmSetModeW;
  s.pfmReadMode = PqdiKZPfmReadModeW;
  s.pfmClear = PqdiKZPfmClearW;
  s.pfmReadCount = PqdiKZPfmReadCountW;
  s.pfmReadTime = [](uint32_t section, uint32_t* result) { return PqdiKZPfmReadTimeW(section, result); };
  s.pfmSearchTime = PqdiKZPfmSearchTimeW;
  s.changeInfGetRegister = PqdiChangeInfGetRegisterW;
  s.changeInfGetPC = PqdiChangeInfGetPCW;
  s.changeInfGetSelReg = PqdiChangeInfGetSelRegW;
  s.changeInfClearRegister = [] {
    PqdiChangeInfClearRegisterW();
    return 0;
  };
  s.changeInfClearPC = [] {
    PqdiChangeInfClearPCW();
    return 0;
  };
  s.changeInfClearSelReg = [] {
    PqdiChangeInfClearSelRegW();
    return 0;
  };
  // The assignments above changed only the local copy; they reach the engine with this call.
  engSetServices(&s);
  // The engine's table of the Pqdi prototypes calls through the binding too.
  engBindPqdi([](const char* name, void*) { return PqdiWrapperAddress(name); }, nullptr);
}
