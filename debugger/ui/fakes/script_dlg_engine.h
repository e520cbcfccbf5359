// ScriptDlgEngine: a small engine of our own behind the break dialogs'
// engine road, for the tests of what the dialogs do with the target's
// answers. A script gives the target's answers; every call is logged and
// any call can be answered or failed on request. Nothing is kept: a read
// answers out's words, else a default; a set is logged (the tests of what
// the engine keeps run on the real engine, the emulator road and the
// kernel program on the simulator).
// What the engine derives from the target's type and chip alone (the break
// kinds, the watchdog, the trace kind, a data event's parts unless out gives
// them, the real-time areas' and the time unit's texts, a time in the
// answered timer scale) and the event lists' texts are answered by the
// engine's own functions.
//
// Script lines (numbers in C notation):
//   type T | monitor N | chip N | extra N | running 0|1 |
//   condmode 0|1 | eventmode 0|2
//   enabled ID...                 the commands IsCommandEnabled answers 1 for
//   symbol ADDR NAME
//   answer NAME R [N]             the next N calls of NAME (all without N) answer R
//   fail NAME CODE [N]            the same with CODE, also pushed as an error
//   out NAME W...                 the words NAME stores, in order (a read
//                                 of a record: none without them)
// A read of the environment or the trace answers out's words (ugReadRunMode
// and utGetDataTraceArea fail without them). A code or data event's read
// answers out's record for the number in its word 1 (none for the others);
// the triggers are out's words of utGetTraceTriggers, records of
// kDlgEventBreakWords (the last padded with zeros). Without an answer
// there are two code and two data events and four free event slots.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kzdbgui/dlg_engine.h"

class ScriptDlgEngine final : public DlgEngine {
 public:
  ScriptDlgEngine() = default;
  // Reads a script; false with the line's text in *error.
  bool Load(const std::string& script, std::string* error);
  // The calls since the last TakeLog, one "| NAME ARG..." line each.
  std::string TakeLog();

  int32_t PqdiGetDebugType() override;
  uint32_t PqdiEnvGetMonitorIDW() override;
  uint32_t PqdiEnvGetChipW() override;
  int IsCommandEnabled(uint32_t id) override;
  int VarEngineSymbolText(const TargetAddress& address, std::string* text) override;
  int VarEngineEvalText(const TargetAddress& address, std::string* text) override;
  int ubGetBreakKindMask() override;
  uint32_t ubIsBreakActive() override;
  int ubSetBreakActive(uint32_t value) override;
  int ubGetBreakCount() override;
  int ubGetBreak(int n, UbBreakRecord* out) override;
  int ubSetBreak(UbBreakRecord* record) override;
  int ubDeleteBreak(const TargetAddress* address) override;
  int ubEnableBreak(const TargetAddress* address) override;
  int ubDisableBreak(const TargetAddress* address) override;
  int ubGetHardBreakCount() override;
  int ubGetSoftBreakCount() override;
  int ubGetFreeHardBreaks() override;
  int ubGetFreeSoftBreaks() override;
  int ubGetDataBreakCount() override;
  int ubGetDataBreak(int n, UbBreakRecord* out) override;
  int ubSetDataBreak(UbBreakRecord* record) override;
  int ubSetDataBreakEx(UbBreakRecord* record, uint32_t number) override;
  int ubDeleteDataBreak(const TargetAddress* address) override;
  int ubEnableDataBreak(const TargetAddress* address) override;
  int ubDisableDataBreak(const TargetAddress* address) override;
  int ubAddCondition(const UbCondition* record) override;
  int ubGetCondition(UbCondition* record) override;
  int ubRunConditionHook(const UbCondition* record) override;
  uint32_t ubGetConditionMode() override;
  int ugIsRunning() override;
  int ueIsMonitorId356() override;
  int ueGetExtraEventLevel() override;
  int ueIsStubMcu() override;
  int ueGetEnvOptionFlag() override;
  int ueGetEvalRomOption() override;
  int utCheckEventMode(uint32_t mode) override;
  int utGetCodeEventMax() override;
  int utReadCodeEvent(uint32_t number, uint32_t* event) override;
  int utReadSeqHitCount(uint32_t number, uint32_t* count) override;
  int utSetCodeEvent(const uint32_t* event) override;
  int utCancelCodeEvents(uint32_t n, const uint32_t* numbers) override;
  int utEnableCodeEvents(uint32_t n, const uint32_t* numbers) override;
  int utDisableCodeEvents(uint32_t n, const uint32_t* numbers) override;
  int ubGetEventBreakCount() override;
  int ubGetFreeEventBreakSlots() override;
  int ubGetEventBreaks(uint32_t n, uint32_t* records) override;
  int ubSetEventBreak(const uint32_t* record) override;
  int ubCancelEventBreak(const uint32_t* record) override;
  int ubEnableEventBreak(const uint32_t* record) override;
  int ubDisableEventBreak(const uint32_t* record) override;
  int utGetSeqEventCount() override;
  int utGetSeqEvents(uint32_t n, uint32_t* records) override;
  int utGetTraceTriggerCount() override;
  int utGetTraceTriggers(uint32_t n, uint32_t* records) override;
  int utGetSeqLevel(uint32_t level, uint32_t* record, int* state) override;
  int utGetFreeEventSlots() override;
  int utCancelSeqEvent(const uint32_t* record) override;
  int utCancelTraceTrigger(const uint32_t* record) override;
  int utSetTraceTrigger(const uint32_t* record) override;
  int utDisableTraceTrigger(const uint32_t* record) override;
  int utClearSequence() override;
  int utSetSequence(uint32_t levels, const uint32_t* const* levelRecords, const uint32_t* restart) override;
  int utEnableSequence(int on) override;
  int utGetFreeSeqSlots() override;
  int utGetSeqLevelEvent(uint32_t level, uint32_t* slot, int* state) override;
  int utApplySequence(uint32_t levels, const uint32_t* slots, uint32_t resetSlot, int enable) override;
  int utFormatEventHeader(int data, char* buffer, uint32_t size) override;
  int utFormatCodeEvent(const uint32_t* event, char* buffer, uint32_t size) override;
  int utReadCodeEventMode(uint32_t* mode) override;
  int utSetCodeEventMode(uint32_t mode) override;
  int utGetDataEventMax() override;
  int utReadDataEvent(uint32_t number, uint32_t* event) override;
  int utFormatDataEvent(const uint32_t* event, char* buffer, uint32_t size) override;
  int utSetDataEvent(const uint32_t* event) override;
  int utCancelDataEvents(uint32_t n, const uint32_t* numbers) override;
  int utReadDataEventMode(uint32_t* mode) override;
  int utSetDataEventMode(uint32_t mode) override;
  int utGetEventCapabilities(uint32_t* event) override;
  int utGetTraceKind() override;
  int utIsTraceOn() override;
  int utSetTraceControl(int on) override;
  uint32_t utGetBufferFullMode() override;
  int utSetBufferFullMode(uint32_t mode) override;
  int utHasTriggerMode() override;
  int utIsTriggerModeOn() override;
  int utSetTriggerMode(uint32_t mode) override;
  int ugReadRunMode(uint32_t* mode) override;
  int PqdiKZEnvCheckCableConnectionW(uint32_t* word) override;
  int uoTrcIsEnabled(int* on) override;
  int uoTrcEnable(int on) override;
  int uoTrcReadId(uint16_t* id) override;
  int uoTrcSetId(uint16_t id) override;
  int utReadDataArea(TargetAddress* address, uint32_t* mask, uint32_t* access) override;
  int utSetDataArea(const TargetAddress* address, uint32_t mask, uint32_t access) override;
  int utReadBufferFullTrace(uint32_t* stop) override;
  int utSetBufferFullTrace(uint32_t stop) override;
  int utGetDataTraceArea(TargetAddress* address, uint32_t* mask, uint32_t* flags) override;
  int utSetDataTraceArea(const TargetAddress* address, uint32_t mask, uint32_t flags) override;
  int utClearDataTraceArea() override;
  int pfmGetMode(uint32_t* mode) override;
  int pfmSetMode(uint32_t mode) override;
  int upGetTimeUnitText(uint32_t* scale) override;
  int upFormatTimeValue(uint32_t scale, char* buffer, uint32_t size) override;
  int utGetExtCodeEventMax() override;
  int pfmReadItem(uint32_t event, uint32_t* count) override;
  int pfmReadTimes(uint32_t event, double* minimum, double* maximum, double* average, uint32_t* count,
                   uint32_t* overflow) override;
  int pfmApplySetting(uint32_t classMode, uint32_t event, double first, double limit, double width,
                      uint32_t* classCount) override;
  int pfmReadSetting(uint32_t classMode, uint32_t event, double first, double limit, double width, uint32_t* classCount,
                     double* lower, double* upper, uint32_t* counts) override;
  std::string pfmFormatTime(double time) override;
  int utGetEvent(uint32_t number, uint32_t* code, uint32_t* data, uint32_t* type) override;
  int utDefineEvent(const uint32_t* code, const uint32_t* data) override;
  int utMatchEvent(const uint32_t* code, const uint32_t* data) override;
  int ubGetRomCollectionMax() override;
  int ubReadRomCollection(int n, uint32_t* channel, uint32_t* state, uint32_t* address) override;
  uint32_t ubGetRomCollectionState(int n) override;
  void ubSetRomCollectionState(int n, uint32_t state) override;
  uint32_t GetDsuVersion() override;
  int PqdiKZEnvCheckExtTraceW(uint32_t* answer) override;
  uint32_t PqdiArchWord3() override;
  int ueGetAddressBits() override;
  int utReadEventMode(uint32_t* mode) override;
  int ueHasWatchdogControl() override;
  int ueReadWatchdogRaw(uint32_t* state) override;
  int ueSetWatchdogRaw(int on) override;
  int SetConditionMode(uint32_t mode) override;
  void ueUpdateConditionCmdCaps() override;
  int ueReadAlignMode(uint32_t* mode) override;
  int ueSetAlignMode(uint32_t mode) override;
  int ReadRfcr(uint32_t* on, uint32_t* execute, uint32_t* breakTime) override;
  int SetRfcr(uint32_t on, uint32_t execute, uint32_t breakTime) override;
  uint32_t utGetSourceDisplay() override;
  int utSetSourceDisplay(uint32_t shown) override;
  int PqdiKZMemSetRealtimeMonFlagW(uint32_t flag) override;
  int umReadMapArea(std::vector<UmMapArea>* areas) override;
  int umSetMapArea(UmMapArea* area) override;
  int umClearMapArea(uint32_t mode, UmMapArea* area) override;
  uint32_t EnvGetItemWord(int list) override;
  int EnvGetItemBlock(uint32_t index, UmMapArea* area, int list) override;
  void AnlGetTwoRanges(double* high, double* low) override;
  void AnlSetPair152(double low) override;
  int ueGetMonitorChoiceCount() override;
  int ueGetMonitorChoiceName(int n, std::string* name) override;
  int ueGetMonitorChoice() override;
  int ueSelectMonitorChoice(int n) override;
  void WinMgrRefreshKind(uint32_t kind) override;
  int HasDispatchBreakSupport() override;
  int HasSysCallBreakSupport() override;
  int ubGetDispatchBreak(uint16_t* from, uint16_t* to) override;
  int ubIsDispatchBreakSet(int32_t* state) override;
  int ubSetDispatchBreak(uint16_t from, uint16_t to) override;
  int ubEnableDispatchBreak() override;
  int ubDisableDispatchBreak() override;
  int ubGetSysCallBreak(uint16_t* code, uint16_t* task) override;
  int ubIsSysCallBreakSet(int32_t* state) override;
  int ubSetSysCallBreak(uint16_t code, uint16_t task) override;
  int ubEnableSysCallBreak() override;
  int ubDisableSysCallBreak() override;
  uint16_t uoFindSysCall(const char* name) override;
  int ueReadVerify(uint32_t* flag) override;
  int ueSetVerify(uint32_t flag) override;
  int ueReadTrigMode(uint32_t* mode) override;
  int ueSetTrigMode(uint32_t mode) override;
  int ugReadTraceInfoMcu(uint32_t* internal, uint32_t* external) override;
  uint32_t ugGetRunModeOption() override;
  int ugSetRunMode(uint32_t mode) override;
  int upClearTimer() override;
  int ueCheckICache() override;
  int ueReadICache(uint32_t* on) override;
  int ueSetICache(uint32_t on) override;
  int ueCheckDCache() override;
  int ueReadDCache(uint32_t* on) override;
  int ueSetDCache(uint32_t on) override;
  int ueCheckResource() override;
  int ueReadResource(uint32_t* running) override;
  int ueSetResource(uint32_t running) override;
  int ueGetMonitorFunction() override;
  int utCancelExtCodeEvents(uint32_t n, const uint32_t* numbers) override;
  int utCancelExtDataEvents(uint32_t n, const uint32_t* numbers) override;
  int utSetEventMode(uint32_t mode) override;
  int utResetTraceSettings() override;
  int utRestoreEvents() override;
  int utRestoreTraceSettings() override;
  int utRestoreEventUses() override;
  void WinMgrCloseKind(uint32_t kind) override;
  void WinMgrSendToKind(uint32_t kind) override;
  void ueGetEmlMemorySetting(uint32_t setting[4]) override;
  void ueSetEmlMemorySetting(const uint32_t setting[4]) override;
  int ueApplyEmlMemory() override;
  int PqdiKZEnvGetKZexInfoW() override;
  int ueGetRealtimeAreaCount() override;
  int ueFormatRealtimeHeader(std::string* text) override;
  int ueReadRealtimeMonMap(TargetAddress* start, uint32_t area) override;
  int ueFormatRealtimeArea(uint32_t area, const TargetAddress* start, std::string* text) override;
  int ueSetRealtimeMonMap(const TargetAddress* start, uint32_t area) override;
  int PqdiKZMemSetKeepFlagW(uint32_t keep) override;
  uint32_t umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer) override;
  int GetCpuClock(uint32_t* clock) override;
  void SetCpuClock(uint32_t clock) override;
  uint32_t GetStoredClock() override;
  uint32_t GetStoredAutoWait() override;
  int ueReadAutoWait(uint32_t* wait) override;
  int ueApplyAutoWait(uint32_t clock) override;
  int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* size) override;
  int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t size) override;
  int ueClearAccessBusWidth2(int32_t n) override;
  int ueGetInaccessibleArea(int32_t n, PqdiRange* area, uint32_t* attribute) override;
  int ueInitInaccessibleAreas() override;
  int ueSetInaccessibleArea(const PqdiRange* area, uint32_t attribute) override;
  int PqdiChangeInfGetMemoryW() override;

 private:
  // A kernel break's read: out's two words, else none kept; its state none.
  int getKernel(const char* name, uint16_t* a, uint16_t* b);
  int isKernelSet(const char* name, int32_t* state);
  struct Override {
    int result;
    int count;  // -1 every call
    bool push;
  };
  // Logs the call; a scripted answer for it, when there is one.
  std::optional<int> call(const std::string& name, const std::string& args);
  int refuse(uint16_t code);
  void store(const std::string& name, uint32_t* words, size_t count);
  int eventOf(const std::string& name, uint32_t number, uint32_t* event);
  int triggerCount() const;
  bool hasHardware() const { return type_ == 0; }
  bool line(const std::vector<std::string>& w);
  // out's words for a read (count at most), false when none are scripted.
  bool words(const std::string& name, uint32_t* w, size_t count);

  int32_t type_ = -1;
  uint32_t monitor_ = 0, chip_ = 0;
  int extra_ = 0, running_ = 0;
  uint32_t conditionMode_ = 0, eventMode_ = 0;
  std::set<uint32_t> enabled_;
  std::map<uint32_t, std::string> symbols_;
  std::map<std::string, std::deque<Override>> answers_;
  std::map<std::string, std::vector<uint32_t>> outs_;
  std::string log_;
};
