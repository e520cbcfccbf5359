// kzdbgui/dlg_engine.h: the one road of the break sheet and its dialogs to
// the engine: the run control's break, event, condition, sequencer and ROM
// area tables, the target's capability answers and the core's calls the
// dialogs make (the target wrappers, the command enabling, the symbol text
// of an address). The production binding calls debugger/engine and
// debugger/core under the engine lock; a test installs another one. A
// refused call leaves its code on the engine error stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pqdi.h"
#include "run/breaks.h"

// Record sizes in words: a code event, an event break (also a trace
// trigger record), a sequence event.
inline constexpr int kDlgEventWords = 39;
inline constexpr int kDlgEventBreakWords = 18;
inline constexpr int kDlgSeqWords = 17;

class DlgEngine {
 public:
  virtual ~DlgEngine() = default;

  // ---- Core and target wrappers ----
  virtual int32_t PqdiGetDebugType() = 0;       // 0 emulator, 1 simulator, 2 monitor, -1 none
  virtual uint32_t PqdiEnvGetMonitorIDW() = 0;  // callers use the low 12 bits
  virtual uint32_t PqdiEnvGetChipW() = 0;
  virtual int IsCommandEnabled(uint32_t id) = 0;
  // 0 and the text, or 17 (no symbol, the text empty).
  virtual int VarEngineSymbolText(const TargetAddress& address, std::string* text) = 0;
  // The scope-qualified symbol at exactly the address: 0 and the text, or
  // 17 (none there, the text empty).
  virtual int VarEngineEvalText(const TargetAddress& address, std::string* text) = 0;

  // ---- Code breaks ----
  virtual int ubGetBreakKindMask() = 0;
  virtual uint32_t ubIsBreakActive() = 0;   // 1 hardware is the default kind
  virtual int ubSetBreakActive(uint32_t value) = 0;
  virtual int ubGetBreakCount() = 0;
  virtual int ubGetBreak(int n, UbBreakRecord* out) = 0;
  virtual int ubSetBreak(UbBreakRecord* record) = 0;
  virtual int ubDeleteBreak(const TargetAddress* address) = 0;
  virtual int ubEnableBreak(const TargetAddress* address) = 0;
  virtual int ubDisableBreak(const TargetAddress* address) = 0;
  virtual int ubGetHardBreakCount() = 0;
  virtual int ubGetSoftBreakCount() = 0;
  virtual int ubGetFreeHardBreaks() = 0;
  virtual int ubGetFreeSoftBreaks() = 0;

  // ---- Data breaks ----
  virtual int ubGetDataBreakCount() = 0;
  virtual int ubGetDataBreak(int n, UbBreakRecord* out) = 0;
  virtual int ubSetDataBreak(UbBreakRecord* record) = 0;
  virtual int ubSetDataBreakEx(UbBreakRecord* record, uint32_t number) = 0;
  virtual int ubDeleteDataBreak(const TargetAddress* address) = 0;
  virtual int ubEnableDataBreak(const TargetAddress* address) = 0;
  virtual int ubDisableDataBreak(const TargetAddress* address) = 0;
  // The menu commands that delete every code (data) break; the windows are
  // refreshed by the caller.
  virtual int DeleteAllBreaks();
  virtual int DeleteAllDataBreaks();

  // ---- The data watch condition (one slot) ----
  virtual int ubAddCondition(const UbCondition* record) = 0;
  virtual int ubGetCondition(UbCondition* record) = 0;
  virtual int ubRunConditionHook(const UbCondition* record) = 0;
  virtual uint32_t ubGetConditionMode() = 0;

  // ---- Capabilities ----
  virtual int ugIsRunning() = 0;
  virtual int ueIsMonitorId356() = 0;
  virtual int ueGetExtraEventLevel() = 0;
  virtual int ueIsStubMcu() = 0;
  virtual int ueGetEnvOptionFlag() = 0;
  virtual int ueGetEvalRomOption() = 0;
  virtual int utCheckEventMode(uint32_t mode) = 0;  // 0 in that mode, else 1034 stacked

  // ---- Code events (39 words) ----
  virtual int utGetCodeEventMax() = 0;
  virtual int utReadCodeEvent(uint32_t number, uint32_t* event) = 0;  // nonzero: not in use
  virtual int utReadSeqHitCount(uint32_t number, uint32_t* count) = 0;
  virtual int utSetCodeEvent(const uint32_t* event) = 0;
  virtual int utCancelCodeEvents(uint32_t n, const uint32_t* numbers) = 0;
  virtual int utEnableCodeEvents(uint32_t n, const uint32_t* numbers) = 0;
  virtual int utDisableCodeEvents(uint32_t n, const uint32_t* numbers) = 0;

  // The event list's header (data 0 code events) and a code event's line;
  // the code event mode (0 OR, 1 sequential).
  virtual int utFormatEventHeader(int data, char* buffer, uint32_t size) = 0;
  virtual int utFormatCodeEvent(const uint32_t* event, char* buffer, uint32_t size) = 0;
  virtual int utReadCodeEventMode(uint32_t* mode) = 0;
  virtual int utSetCodeEventMode(uint32_t mode) = 0;

  // Data events (39 words), their line and mode; the parts of a data
  // event the chip supports (the words of a record set to 1), -1 when the
  // chip has no data events.
  virtual int utGetDataEventMax() = 0;
  virtual int utReadDataEvent(uint32_t number, uint32_t* event) = 0;  // nonzero: not in use
  virtual int utFormatDataEvent(const uint32_t* event, char* buffer, uint32_t size) = 0;
  virtual int utSetDataEvent(const uint32_t* event) = 0;
  virtual int utCancelDataEvents(uint32_t n, const uint32_t* numbers) = 0;
  virtual int utReadDataEventMode(uint32_t* mode) = 0;
  virtual int utSetDataEventMode(uint32_t mode) = 0;
  virtual int utGetEventCapabilities(uint32_t* event) = 0;

  // ---- Event slots: event breaks (18 words), sequence events (17 words),
  // trace triggers (18 words), the sequencer ----
  virtual int ubGetEventBreakCount() = 0;
  virtual int ubGetFreeEventBreakSlots() = 0;
  virtual int ubGetEventBreaks(uint32_t n, uint32_t* records) = 0;  // -1 when none
  virtual int ubSetEventBreak(const uint32_t* record) = 0;
  virtual int ubCancelEventBreak(const uint32_t* record) = 0;  // by words 1-3
  virtual int ubEnableEventBreak(const uint32_t* record) = 0;
  virtual int ubDisableEventBreak(const uint32_t* record) = 0;
  virtual int utGetSeqEventCount() = 0;
  virtual int utGetSeqEvents(uint32_t n, uint32_t* records) = 0;
  virtual int utGetTraceTriggerCount() = 0;
  virtual int utGetTraceTriggers(uint32_t n, uint32_t* records) = 0;
  virtual int utGetSeqLevel(uint32_t level, uint32_t* record, int* state) = 0;  // -1 empty
  virtual int utGetFreeEventSlots() = 0;
  virtual int utCancelSeqEvent(const uint32_t* record) = 0;
  virtual int utCancelTraceTrigger(const uint32_t* record) = 0;
  // A trace trigger set (replacing the one at its address) or disabled.
  virtual int utSetTraceTrigger(const uint32_t* record) = 0;
  virtual int utDisableTraceTrigger(const uint32_t* record) = 0;
  virtual int utClearSequence() = 0;
  virtual int utSetSequence(uint32_t levels, const uint32_t* const* levelRecords, const uint32_t* restart) = 0;
  virtual int utEnableSequence(int on) = 0;
  // The free slots a sequence may take; the slot of a level (0 the
  // restart) and the sequencer's state; the sequencer rebuilt from slots.
  virtual int utGetFreeSeqSlots() = 0;
  virtual int utGetSeqLevelEvent(uint32_t level, uint32_t* slot, int* state) = 0;
  virtual int utApplySequence(uint32_t levels, const uint32_t* slots, uint32_t resetSlot, int enable) = 0;

  // ---- Trace, the emulator's run mode, the kernel's task trace ----
  virtual int utGetTraceKind() = 0;  // 1 simulator (and chip 100), 0 emulator, 3 none
  virtual int utIsTraceOn() = 0;
  virtual int utSetTraceControl(int on) = 0;
  virtual uint32_t utGetBufferFullMode() = 0;  // 1 break when full
  virtual int utSetBufferFullMode(uint32_t mode) = 0;
  virtual int utHasTriggerMode() = 0;
  virtual int utIsTriggerModeOn() = 0;
  virtual int utSetTriggerMode(uint32_t mode) = 0;
  virtual int ugReadRunMode(uint32_t* mode) = 0;  // nonzero off the emulator
  virtual int PqdiKZEnvCheckCableConnectionW(uint32_t* word) = 0;
  virtual int uoTrcIsEnabled(int* on) = 0;
  virtual int uoTrcEnable(int on) = 0;
  virtual int uoTrcReadId(uint16_t* id) = 0;
  virtual int uoTrcSetId(uint16_t id) = 0;
  // The data-trace area: address, mask, attribute (bit 0 read, bit 1 write).
  virtual int utReadDataArea(TargetAddress* address, uint32_t* mask, uint32_t* access) = 0;
  virtual int utSetDataArea(const TargetAddress* address, uint32_t mask, uint32_t access) = 0;
  // The extended event unit's trace: the trace stop on a full buffer (1
  // stop) and the data-trace range (flags bit 0 read, bit 1 write, bit 2
  // code; nonzero from the read when none was set; clearing it sets the
  // whole range with every kind).
  virtual int utReadBufferFullTrace(uint32_t* stop) = 0;
  virtual int utSetBufferFullTrace(uint32_t stop) = 0;
  virtual int utGetDataTraceArea(TargetAddress* address, uint32_t* mask, uint32_t* flags) = 0;
  virtual int utSetDataTraceArea(const TargetAddress* address, uint32_t mask, uint32_t flags) = 0;
  virtual int utClearDataTraceArea() = 0;

  // ---- Performance measurement (event mode 2) ----
  // The mode: 2 break when the buffer is full, 1 do not break.
  virtual int pfmGetMode(uint32_t* mode) = 0;
  virtual int pfmSetMode(uint32_t mode) = 0;
  // The timer scale and its unit's name.
  virtual int upGetTimeUnitText(uint32_t* scale) = 0;
  virtual int upFormatTimeValue(uint32_t scale, char* buffer, uint32_t size) = 0;
  virtual int utGetExtCodeEventMax() = 0;
  // Event n's pass count; the times of the area that starts at event n.
  virtual int pfmReadItem(uint32_t event, uint32_t* count) = 0;
  virtual int pfmReadTimes(uint32_t event, double* minimum, double* maximum, double* average, uint32_t* count,
                           uint32_t* overflow) = 0;
  // The classes of an area: their number, then their bounds and counts
  // (an upper bound of 2^48 - 1 is an open class).
  virtual int pfmApplySetting(uint32_t classMode, uint32_t event, double first, double limit, double width,
                              uint32_t* classCount) = 0;
  virtual int pfmReadSetting(uint32_t classMode, uint32_t event, double first, double limit, double width,
                             uint32_t* classCount, double* lower, double* upper, uint32_t* counts) = 0;
  // A time in microseconds by the timer scale.
  virtual std::string pfmFormatTime(double time) = 0;
  // The defined extended events (39 words each, the number in word 1):
  // event n's records and kinds (bit 0 code, bit 1 data), 3 when it is
  // not defined; one defined as a code or a data event; the code and
  // data events of a number cancelled (the record given says which).
  virtual int utGetEvent(uint32_t number, uint32_t* code, uint32_t* data, uint32_t* type) = 0;
  virtual int utDefineEvent(const uint32_t* code, const uint32_t* data) = 0;
  virtual int utMatchEvent(const uint32_t* code, const uint32_t* data) = 0;

  // ---- ROM patch areas ----
  virtual int ubGetRomCollectionMax() = 0;
  virtual int ubReadRomCollection(int n, uint32_t* channel, uint32_t* state, uint32_t* address) = 0;
  virtual uint32_t ubGetRomCollectionState(int n) = 0;
  virtual void ubSetRomCollectionState(int n, uint32_t state) = 0;

  // ---- The environment sheet's target calls ----
  virtual uint32_t GetDsuVersion() = 0;  // the debug support unit generation (CTargetEnv)
  virtual int PqdiKZEnvCheckExtTraceW(uint32_t* answer) = 0;
  virtual uint32_t PqdiArchWord3() = 0;  // widest integer in bits
  virtual int ueGetAddressBits() = 0;
  virtual int utReadEventMode(uint32_t* mode) = 0;
  virtual int ueHasWatchdogControl() = 0;
  virtual int ueReadWatchdogRaw(uint32_t* state) = 0;
  virtual int ueSetWatchdogRaw(int on) = 0;
  // CEnvSetting::SetOnTheFlyBreakAdmit: the stored word and the engine's
  // break-condition mode.
  virtual int SetConditionMode(uint32_t mode) = 0;
  virtual void ueUpdateConditionCmdCaps() = 0;
  virtual int ueReadAlignMode(uint32_t* mode) = 0;
  virtual int ueSetAlignMode(uint32_t mode) = 0;
  // CEnvSetting::GetRfcrInfo / SetRfcrInfo (on 0: cancelled); 0 or -1.
  virtual int ReadRfcr(uint32_t* on, uint32_t* execute, uint32_t* breakTime) = 0;
  virtual int SetRfcr(uint32_t on, uint32_t execute, uint32_t breakTime) = 0;
  virtual uint32_t utGetSourceDisplay() = 0;
  virtual int utSetSourceDisplay(uint32_t shown) = 0;
  virtual int PqdiKZMemSetRealtimeMonFlagW(uint32_t flag) = 0;

  // ---- The simulator's memory map ----
  // The whole map, as many areas as the target answers.
  virtual int umReadMapArea(std::vector<UmMapArea>* areas) = 0;
  virtual int umSetMapArea(UmMapArea* area) = 0;    // 13: the end below the start
  virtual int umClearMapArea(uint32_t mode, UmMapArea* area) = 0;  // mode 1: the whole map
  // The target environment's default areas: lists 0, 1, 2.
  virtual uint32_t EnvGetItemWord(int list) = 0;
  virtual int EnvGetItemBlock(uint32_t index, UmMapArea* area, int list) = 0;

  // ---- The user voltage and the alternative monitoring functions ----
  // CEnvSetting::GetVoltLimits and SetVoltLimitLow.
  virtual void AnlGetTwoRanges(double* high, double* low) = 0;
  virtual void AnlSetPair152(double low) = 0;
  virtual int ueGetMonitorChoiceCount() = 0;
  virtual int ueGetMonitorChoiceName(int n, std::string* name) = 0;
  virtual int ueGetMonitorChoice() = 0;
  virtual int ueSelectMonitorChoice(int n) = 0;  // -1 refused
  // The open windows of a kind take their colours again.
  virtual void WinMgrRefreshKind(uint32_t kind) = 0;

  // ---- The emulation and event pages (0 success) ----
  virtual int ueReadVerify(uint32_t* flag) = 0;
  virtual int ueSetVerify(uint32_t flag) = 0;
  virtual int ueReadTrigMode(uint32_t* mode) = 0;
  virtual int ueSetTrigMode(uint32_t mode) = 0;
  // Internal and external trace available.
  virtual int ugReadTraceInfoMcu(uint32_t* internal, uint32_t* external) = 0;
  virtual uint32_t ugGetRunModeOption() = 0;
  virtual int ugSetRunMode(uint32_t mode) = 0;  // 0 full trace, 1 real-time, 2 internal, 3 external
  virtual int upClearTimer() = 0;
  virtual int ueCheckICache() = 0;  // non-zero: the target has one
  virtual int ueReadICache(uint32_t* on) = 0;
  virtual int ueSetICache(uint32_t on) = 0;
  virtual int ueCheckDCache() = 0;
  virtual int ueReadDCache(uint32_t* on) = 0;
  virtual int ueSetDCache(uint32_t on) = 0;
  virtual int ueCheckResource() = 0;
  virtual int ueReadResource(uint32_t* running) = 0;
  virtual int ueSetResource(uint32_t running) = 0;
  virtual int ueGetMonitorFunction() = 0;  // 132 real-time memory, 156 RAM checker
  // numbers null: every extended event (n -1).
  virtual int utCancelExtCodeEvents(uint32_t n, const uint32_t* numbers) = 0;
  virtual int utCancelExtDataEvents(uint32_t n, const uint32_t* numbers) = 0;
  virtual int utSetEventMode(uint32_t mode) = 0;
  virtual int utResetTraceSettings() = 0;
  virtual int utRestoreEvents() = 0;
  virtual int utRestoreTraceSettings() = 0;
  virtual int utRestoreEventUses() = 0;
  // The open windows of a kind closed; told of a change (no request).
  virtual void WinMgrCloseKind(uint32_t kind) = 0;
  virtual void WinMgrSendToKind(uint32_t kind) = 0;

  // ---- External memory, real-time areas, clock ----
  // {chip select, off, kind (0 ROM, 1 RAM), on}.
  virtual void ueGetEmlMemorySetting(uint32_t setting[4]) = 0;
  virtual void ueSetEmlMemorySetting(const uint32_t setting[4]) = 0;
  virtual int ueApplyEmlMemory() = 0;
  virtual int PqdiKZEnvGetKZexInfoW() = 0;  // non-zero: the extended core
  virtual int ueGetRealtimeAreaCount() = 0;
  virtual int ueFormatRealtimeHeader(std::string* text) = 0;
  virtual int ueReadRealtimeMonMap(TargetAddress* start, uint32_t area) = 0;  // 288 with the RAM checker
  virtual int ueFormatRealtimeArea(uint32_t area, const TargetAddress* start, std::string* text) = 0;
  virtual int ueSetRealtimeMonMap(const TargetAddress* start, uint32_t area) = 0;
  virtual int PqdiKZMemSetKeepFlagW(uint32_t keep) = 0;
  // Bytes read.
  virtual uint32_t umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer) = 0;
  // CEnvSetting::GetFrequency (-1 when none) and SetFrequency, in MHz.
  virtual int GetCpuClock(uint32_t* clock) = 0;
  virtual void SetCpuClock(uint32_t clock) = 0;
  // CTargetEnv::GetStoredClock (MHz, 0 none) and GetStoredAutoWait (0 none).
  virtual uint32_t GetStoredClock() = 0;
  virtual uint32_t GetStoredAutoWait() = 0;
  virtual int ueReadAutoWait(uint32_t* wait) = 0;
  virtual int ueApplyAutoWait(uint32_t clock) = 0;  // the wait chosen for the clock

  // ---- Access sizes and inaccessible areas (the target's tables) ----
  // Non-zero while entry n exists.
  virtual int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* size) = 0;
  virtual int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t size) = 0;  // 0 accepted
  virtual int ueClearAccessBusWidth2(int32_t n) = 0;
  virtual int ueGetInaccessibleArea(int32_t n, PqdiRange* area, uint32_t* attribute) = 0;
  virtual int ueInitInaccessibleAreas() = 0;
  virtual int ueSetInaccessibleArea(const PqdiRange* area, uint32_t attribute) = 0;  // 0 accepted
  virtual int PqdiChangeInfGetMemoryW() = 0;  // non-zero: target memory changed
  // ---- The kernel's dispatch and system-call breaks ----
  // Without an override: no support and no break kept (a binding that
  // serves no kernel).
  // The loaded program's kernel support (CVarEngine::HasDispatchBreak,
  // HasSysCallBreak).
  virtual int HasDispatchBreakSupport() { return 0; }
  virtual int HasSysCallBreakSupport() { return 0; }
  // 0 set (the kept ids stored), 4 none.
  virtual int ubGetDispatchBreak(uint16_t* from, uint16_t* to) { return *from = *to = 0, 4; }
  virtual int ubIsDispatchBreakSet(int32_t* state) { return *state = 0, 4; }  // 1 enabled, -1 disabled
  virtual int ubSetDispatchBreak(uint16_t, uint16_t) { return -1; }
  virtual int ubEnableDispatchBreak() { return -1; }
  virtual int ubDisableDispatchBreak() { return -1; }
  virtual int ubGetSysCallBreak(uint16_t* code, uint16_t* task) { return *code = *task = 0, 4; }
  virtual int ubIsSysCallBreakSet(int32_t* state) { return *state = 0, 4; }
  virtual int ubSetSysCallBreak(uint16_t, uint16_t) { return -1; }
  virtual int ubEnableSysCallBreak() { return -1; }
  virtual int ubDisableSysCallBreak() { return -1; }
  // The kernel's system-call table: entry n's name (null past the end), a
  // code's name (null when none), a name's code (0 when none).
  virtual const char* uoGetSysCallNameAt(int n);
  virtual const char* uoGetSysCallName(uint16_t code);
  virtual uint16_t uoFindSysCall(const char* name);
};

// The binding in force (the production one unless a test installed its own).
DlgEngine& DlgEng();
// Installs a binding (null: the production one again); the caller keeps it.
void DlgEngineInstall(DlgEngine* engine);
// The production binding (debugger/engine and debugger/core).
DlgEngine& ProductionDlgEngine();
