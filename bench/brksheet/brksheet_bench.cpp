// bench/brksheet: the break sheet opened on simlink with 64 code and 64
// data breaks (a symbol lookup per row), then one refresh after "set",
// beside a plain QTreeWidget filled with the same 128 rows. Rounds of both
// in one process; prints the mean time of a round of each, their ratio and
// the engine calls of one opening (count and get per list). The run script
// puts gdb -batch with 64 breakpoints and "info breakpoints" beside them.
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/dlg_engine.h"
#include "kzsys/module.h"
#include "run/breaks.h"
#include "sim_session.h"

namespace {

// The subtraction converts to a double count of milliseconds, so fractions survive: 2,500,000 ns
// gives 2.5. An integer millisecond duration would cut that to 2 and distort the ratio of two
// short rounds. a is the earlier point; swapped arguments give a negative time.
double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The production road, every call counted by name.
class CountingDlgEngine final : public DlgEngine {
 public:
  // Keyed by the method name as each forwarder spells it. The first call of a name creates its
  // entry at 0 before the increment, so a method not called since the last clear has no entry.
  // main clears the map at the start of a round and keeps a copy after the first one. There is no
  // lock, so calls through this engine must not overlap on two threads.
  std::map<std::string, long> calls;
  // Target of the forwarders below. It names the production engine directly: main installs this
  // object as the engine in use, so forwarding to whichever engine is installed would come
  // straight back here and recurse without end.
  static DlgEngine& e() { return ProductionDlgEngine(); }
  // Pattern of the forwarders from here on: count first, then hand the arguments over unchanged
  // and return the production result as it is. Since the increment comes before the call, a call
  // that fails is counted like one that succeeds. A virtual added to DlgEngine needs its own
  // forwarder here; without one this class either stays abstract and does not compile, or runs the
  // base's body uncounted.
  int32_t PqdiGetDebugType() override {
    ++calls["PqdiGetDebugType"];
    return e().PqdiGetDebugType();
  }
  uint32_t PqdiEnvGetMonitorIDW() override {
    ++calls["PqdiEnvGetMonitorIDW"];
    return e().PqdiEnvGetMonitorIDW();
  }
  uint32_t PqdiEnvGetChipW() override {
    ++calls["PqdiEnvGetChipW"];
    return e().PqdiEnvGetChipW();
  }
  int IsCommandEnabled(uint32_t id) override {
    ++calls["IsCommandEnabled"];
    return e().IsCommandEnabled(id);
  }
  // One of the five counts main prints. Nothing is cached at this level, so asking twice for the
  // same address counts twice; the printed number is the lookups the sheet asks for, not the
  // distinct addresses.
  int VarEngineSymbolText(const TargetAddress& address, std::string* text) override {
    // The key is a string literal that the compiler does not tie to the method name. main reads
    // this entry back by the same spelling, and a mismatch would print 0 rather than fail, because
    // operator[] creates a missing entry.
    ++calls["VarEngineSymbolText"];
    return e().VarEngineSymbolText(address, text);
  }
  int VarEngineEvalText(const TargetAddress& address, std::string* text) override {
    ++calls["VarEngineEvalText"];
    return e().VarEngineEvalText(address, text);
  }
  int ubGetBreakKindMask() override {
    ++calls["ubGetBreakKindMask"];
    return e().ubGetBreakKindMask();
  }
  uint32_t ubIsBreakActive() override {
    ++calls["ubIsBreakActive"];
    return e().ubIsBreakActive();
  }
  int ubSetBreakActive(uint32_t value) override {
    ++calls["ubSetBreakActive"];
    return e().ubSetBreakActive(value);
  }
  // Printed beside ubGetBreak: the pair shows whether the sheet asks for the count once per fill
  // or again for each row.
  int ubGetBreakCount() override {
    ++calls["ubGetBreakCount"];
    return e().ubGetBreakCount();
  }
  // The index passes through with no range check here, so a bad n gets whatever result the
  // production engine gives, and still adds one to the count.
  int ubGetBreak(int n, UbBreakRecord* out) override {
    ++calls["ubGetBreak"];
    return e().ubGetBreak(n, out);
  }
  // record is not const, so the production engine may write to it; the caller's own record is
  // passed on, and a copy made here would lose such changes.
  int ubSetBreak(UbBreakRecord* record) override {
    ++calls["ubSetBreak"];
    return e().ubSetBreak(record);
  }
  int ubDeleteBreak(const TargetAddress* address) override {
    ++calls["ubDeleteBreak"];
    return e().ubDeleteBreak(address);
  }
  int ubEnableBreak(const TargetAddress* address) override {
    ++calls["ubEnableBreak"];
    return e().ubEnableBreak(address);
  }
  int ubDisableBreak(const TargetAddress* address) override {
    ++calls["ubDisableBreak"];
    return e().ubDisableBreak(address);
  }
  int ubGetHardBreakCount() override {
    ++calls["ubGetHardBreakCount"];
    return e().ubGetHardBreakCount();
  }
  int ubGetSoftBreakCount() override {
    ++calls["ubGetSoftBreakCount"];
    return e().ubGetSoftBreakCount();
  }
  int ubGetFreeHardBreaks() override {
    ++calls["ubGetFreeHardBreaks"];
    return e().ubGetFreeHardBreaks();
  }
  int ubGetFreeSoftBreaks() override {
    ++calls["ubGetFreeSoftBreaks"];
    return e().ubGetFreeSoftBreaks();
  }
  // The data list has its own count and get, kept under separate keys from the code list's, so
  // that the report can give the calls per list.
  int ubGetDataBreakCount() override {
    ++calls["ubGetDataBreakCount"];
    return e().ubGetDataBreakCount();
  }
  int ubGetDataBreak(int n, UbBreakRecord* out) override {
    ++calls["ubGetDataBreak"];
    return e().ubGetDataBreak(n, out);
  }
  int ubSetDataBreak(UbBreakRecord* record) override {
    ++calls["ubSetDataBreak"];
    return e().ubSetDataBreak(record);
  }
  int ubSetDataBreakEx(UbBreakRecord* record, uint32_t number) override {
    ++calls["ubSetDataBreakEx"];
    return e().ubSetDataBreakEx(record, number);
  }
  int ubDeleteDataBreak(const TargetAddress* address) override {
    ++calls["ubDeleteDataBreak"];
    return e().ubDeleteDataBreak(address);
  }
  int ubEnableDataBreak(const TargetAddress* address) override {
    ++calls["ubEnableDataBreak"];
    return e().ubEnableDataBreak(address);
  }
  int ubDisableDataBreak(const TargetAddress* address) override {
    ++calls["ubDisableDataBreak"];
    return e().ubDisableDataBreak(address);
  }
  int ubAddCondition(const UbCondition* record) override {
    ++calls["ubAddCondition"];
    return e().ubAddCondition(record);
  }
  int ubGetCondition(UbCondition* record) override {
    ++calls["ubGetCondition"];
    return e().ubGetCondition(record);
  }
  int ubRunConditionHook(const UbCondition* record) override {
    ++calls["ubRunConditionHook"];
    return e().ubRunConditionHook(record);
  }
  uint32_t ubGetConditionMode() override {
    ++calls["ubGetConditionMode"];
    return e().ubGetConditionMode();
  }
  int ugIsRunning() override {
    ++calls["ugIsRunning"];
    return e().ugIsRunning();
  }
  int ueIsMonitorId356() override {
    ++calls["ueIsMonitorId356"];
    return e().ueIsMonitorId356();
  }
  int ueGetExtraEventLevel() override {
    ++calls["ueGetExtraEventLevel"];
    return e().ueGetExtraEventLevel();
  }
  int ueIsStubMcu() override {
    ++calls["ueIsStubMcu"];
    return e().ueIsStubMcu();
  }
  int ueGetEnvOptionFlag() override {
    ++calls["ueGetEnvOptionFlag"];
    return e().ueGetEnvOptionFlag();
  }
  int ueGetEvalRomOption() override {
    ++calls["ueGetEvalRomOption"];
    return e().ueGetEvalRomOption();
  }
  int utCheckEventMode(uint32_t mode) override {
    ++calls["utCheckEventMode"];
    return e().utCheckEventMode(mode);
  }
  int utGetCodeEventMax() override {
    ++calls["utGetCodeEventMax"];
    return e().utGetCodeEventMax();
  }
  int utReadCodeEvent(uint32_t number, uint32_t* event) override {
    ++calls["utReadCodeEvent"];
    return e().utReadCodeEvent(number, event);
  }
  int utReadSeqHitCount(uint32_t number, uint32_t* count) override {
    ++calls["utReadSeqHitCount"];
    return e().utReadSeqHitCount(number, count);
  }
  int utSetCodeEvent(const uint32_t* event) override {
    ++calls["utSetCodeEvent"];
    return e().utSetCodeEvent(event);
  }
  int utCancelCodeEvents(uint32_t n, const uint32_t* numbers) override {
    ++calls["utCancelCodeEvents"];
    return e().utCancelCodeEvents(n, numbers);
  }
  int utEnableCodeEvents(uint32_t n, const uint32_t* numbers) override {
    ++calls["utEnableCodeEvents"];
    return e().utEnableCodeEvents(n, numbers);
  }
  int utDisableCodeEvents(uint32_t n, const uint32_t* numbers) override {
    ++calls["utDisableCodeEvents"];
    return e().utDisableCodeEvents(n, numbers);
  }
  int ubGetEventBreakCount() override {
    ++calls["ubGetEventBreakCount"];
    return e().ubGetEventBreakCount();
  }
  int ubGetFreeEventBreakSlots() override {
    ++calls["ubGetFreeEventBreakSlots"];
    return e().ubGetFreeEventBreakSlots();
  }
  int ubGetEventBreaks(uint32_t n, uint32_t* records) override {
    ++calls["ubGetEventBreaks"];
    return e().ubGetEventBreaks(n, records);
  }
  int ubSetEventBreak(const uint32_t* record) override {
    ++calls["ubSetEventBreak"];
    return e().ubSetEventBreak(record);
  }
  int ubCancelEventBreak(const uint32_t* record) override {
    ++calls["ubCancelEventBreak"];
    return e().ubCancelEventBreak(record);
  }
  int ubEnableEventBreak(const uint32_t* record) override {
    ++calls["ubEnableEventBreak"];
    return e().ubEnableEventBreak(record);
  }
  int ubDisableEventBreak(const uint32_t* record) override {
    ++calls["ubDisableEventBreak"];
    return e().ubDisableEventBreak(record);
  }
  int utGetSeqEventCount() override {
    ++calls["utGetSeqEventCount"];
    return e().utGetSeqEventCount();
  }
  int utGetSeqEvents(uint32_t n, uint32_t* records) override {
    ++calls["utGetSeqEvents"];
    return e().utGetSeqEvents(n, records);
  }
  int utGetTraceTriggerCount() override {
    ++calls["utGetTraceTriggerCount"];
    return e().utGetTraceTriggerCount();
  }
  int utGetTraceTriggers(uint32_t n, uint32_t* records) override {
    ++calls["utGetTraceTriggers"];
    return e().utGetTraceTriggers(n, records);
  }
  int utGetSeqLevel(uint32_t level, uint32_t* record, int* state) override {
    ++calls["utGetSeqLevel"];
    return e().utGetSeqLevel(level, record, state);
  }
  int utGetFreeEventSlots() override {
    ++calls["utGetFreeEventSlots"];
    return e().utGetFreeEventSlots();
  }
  int utCancelSeqEvent(const uint32_t* record) override {
    ++calls["utCancelSeqEvent"];
    return e().utCancelSeqEvent(record);
  }
  int utCancelTraceTrigger(const uint32_t* record) override {
    ++calls["utCancelTraceTrigger"];
    return e().utCancelTraceTrigger(record);
  }
  int utClearSequence() override {
    ++calls["utClearSequence"];
    return e().utClearSequence();
  }
  // levelRecords points to an array of record pointers, and just the outer pointer is handed on.
  // The array and the records must stay valid until the production call returns, the same duty a
  // caller has without this wrapper.
  int utSetSequence(uint32_t levels, const uint32_t* const* levelRecords, const uint32_t* restart) override {
    ++calls["utSetSequence"];
    return e().utSetSequence(levels, levelRecords, restart);
  }
  int utEnableSequence(int on) override {
    ++calls["utEnableSequence"];
    return e().utEnableSequence(on);
  }
// Writes the same forwarder from one row. params and args each come in their own parentheses,
// which keeps their commas from splitting the macro's arguments and makes args a complete call
// list. KZ_COUNTED(int, utReadDataEvent, (uint32_t n, uint32_t* ev), (n, ev)) becomes a method
// that does ++calls["utReadDataEvent"] and returns e().utReadDataEvent(n, ev). #name makes the key
// from the method name, so the two cannot drift apart as in the handwritten forwarders.
#define KZ_COUNTED(ret, name, params, args) \
  ret name params override {                 \
    ++calls[#name];                          \
    return e().name args;                    \
  }
  // The last argument of a row must repeat the parameter names in their order. Two parameters of
  // one type in the wrong order, such as f and l of pfmApplySetting, would compile and pass the
  // values swapped. override makes the compiler reject a row whose signature does not match
  // DlgEngine's.
  KZ_COUNTED(int, utFormatEventHeader, (int d, char* b, uint32_t n), (d, b, n))
  KZ_COUNTED(int, utFormatCodeEvent, (const uint32_t* ev, char* b, uint32_t n), (ev, b, n))
  KZ_COUNTED(int, utReadCodeEventMode, (uint32_t * m), (m))
  KZ_COUNTED(int, utSetCodeEventMode, (uint32_t m), (m))
  KZ_COUNTED(int, utGetDataEventMax, (), ())
  KZ_COUNTED(int, utReadDataEvent, (uint32_t n, uint32_t* ev), (n, ev))
  KZ_COUNTED(int, utFormatDataEvent, (const uint32_t* ev, char* b, uint32_t n), (ev, b, n))
  KZ_COUNTED(int, utSetDataEvent, (const uint32_t* ev), (ev))
  KZ_COUNTED(int, utCancelDataEvents, (uint32_t n, const uint32_t* l), (n, l))
  KZ_COUNTED(int, utReadDataEventMode, (uint32_t * m), (m))
  KZ_COUNTED(int, utSetDataEventMode, (uint32_t m), (m))
  KZ_COUNTED(int, utGetEventCapabilities, (uint32_t * ev), (ev))
  KZ_COUNTED(int, utGetTraceKind, (), ())
  KZ_COUNTED(int, utIsTraceOn, (), ())
  KZ_COUNTED(int, utSetTraceControl, (int on), (on))
  KZ_COUNTED(uint32_t, utGetBufferFullMode, (), ())
  KZ_COUNTED(int, utSetBufferFullMode, (uint32_t m), (m))
  KZ_COUNTED(int, utHasTriggerMode, (), ())
  KZ_COUNTED(int, utIsTriggerModeOn, (), ())
  KZ_COUNTED(int, utSetTriggerMode, (uint32_t m), (m))
  KZ_COUNTED(int, ugReadRunMode, (uint32_t * m), (m))
  KZ_COUNTED(int, PqdiKZEnvCheckCableConnectionW, (uint32_t * w), (w))
  KZ_COUNTED(int, uoTrcIsEnabled, (int* on), (on))
  KZ_COUNTED(int, uoTrcEnable, (int on), (on))
  KZ_COUNTED(int, uoTrcReadId, (uint16_t * id), (id))
  KZ_COUNTED(int, uoTrcSetId, (uint16_t id), (id))
  KZ_COUNTED(int, utReadDataArea, (TargetAddress * a, uint32_t* m, uint32_t* k), (a, m, k))
  KZ_COUNTED(int, utSetDataArea, (const TargetAddress* a, uint32_t m, uint32_t k), (a, m, k))
  KZ_COUNTED(int, utSetTraceTrigger, (const uint32_t* r), (r))
  KZ_COUNTED(int, utDisableTraceTrigger, (const uint32_t* r), (r))
  KZ_COUNTED(int, utReadBufferFullTrace, (uint32_t * s), (s))
  KZ_COUNTED(int, utSetBufferFullTrace, (uint32_t s), (s))
  KZ_COUNTED(int, utGetDataTraceArea, (TargetAddress * a, uint32_t* m, uint32_t* f), (a, m, f))
  KZ_COUNTED(int, utSetDataTraceArea, (const TargetAddress* a, uint32_t m, uint32_t f), (a, m, f))
  KZ_COUNTED(int, utClearDataTraceArea, (), ())
  KZ_COUNTED(int, utGetFreeSeqSlots, (), ())
  KZ_COUNTED(int, utGetSeqLevelEvent, (uint32_t l, uint32_t* s, int* st), (l, s, st))
  KZ_COUNTED(int, utApplySequence, (uint32_t n, const uint32_t* s, uint32_t r, int en), (n, s, r, en))
  KZ_COUNTED(int, pfmGetMode, (uint32_t * m), (m))
  KZ_COUNTED(int, pfmSetMode, (uint32_t m), (m))
  KZ_COUNTED(int, upGetTimeUnitText, (uint32_t * s), (s))
  KZ_COUNTED(int, upFormatTimeValue, (uint32_t s, char* b, uint32_t n), (s, b, n))
  KZ_COUNTED(int, utGetExtCodeEventMax, (), ())
  KZ_COUNTED(int, pfmReadItem, (uint32_t ev, uint32_t* c), (ev, c))
  KZ_COUNTED(int, pfmReadTimes, (uint32_t ev, double* mn, double* mx, double* av, uint32_t* c, uint32_t* o),
             (ev, mn, mx, av, c, o))
  KZ_COUNTED(int, pfmApplySetting, (uint32_t k, uint32_t ev, double f, double l, double w, uint32_t* n),
             (k, ev, f, l, w, n))
  KZ_COUNTED(int, pfmReadSetting,
             (uint32_t k, uint32_t ev, double f, double l, double w, uint32_t* n, double* lo, double* hi, uint32_t* c),
             (k, ev, f, l, w, n, lo, hi, c))
  KZ_COUNTED(std::string, pfmFormatTime, (double t), (t))
  KZ_COUNTED(int, utGetEvent, (uint32_t n, uint32_t* c, uint32_t* d, uint32_t* t), (n, c, d, t))
  KZ_COUNTED(int, utDefineEvent, (const uint32_t* c, const uint32_t* d), (c, d))
  KZ_COUNTED(int, utMatchEvent, (const uint32_t* c, const uint32_t* d), (c, d))
#undef KZ_COUNTED
  int ubGetRomCollectionMax() override {
    ++calls["ubGetRomCollectionMax"];
    return e().ubGetRomCollectionMax();
  }
  int ubReadRomCollection(int n, uint32_t* channel, uint32_t* state, uint32_t* address) override {
    ++calls["ubReadRomCollection"];
    return e().ubReadRomCollection(n, channel, state, address);
  }
  uint32_t ubGetRomCollectionState(int n) override {
    ++calls["ubGetRomCollectionState"];
    return e().ubGetRomCollectionState(n);
  }
  void ubSetRomCollectionState(int n, uint32_t state) override {
    ++calls["ubSetRomCollectionState"];
    // Returning a void expression from a void function is legal C++, so this keeps the shape of
    // the forwarders that have a result.
    return e().ubSetRomCollectionState(n, state);
  }
  uint32_t GetDsuVersion() override {
    ++calls["GetDsuVersion"];
    return e().GetDsuVersion();
  }
  int PqdiKZEnvCheckExtTraceW(uint32_t* a) override {
    ++calls["PqdiKZEnvCheckExtTraceW"];
    return e().PqdiKZEnvCheckExtTraceW(a);
  }
  uint32_t PqdiArchWord3() override {
    ++calls["PqdiArchWord3"];
    return e().PqdiArchWord3();
  }
  int ueGetAddressBits() override {
    ++calls["ueGetAddressBits"];
    return e().ueGetAddressBits();
  }
  int utReadEventMode(uint32_t* m) override {
    ++calls["utReadEventMode"];
    return e().utReadEventMode(m);
  }
  int ueHasWatchdogControl() override {
    ++calls["ueHasWatchdogControl"];
    return e().ueHasWatchdogControl();
  }
  int ueReadWatchdogRaw(uint32_t* s) override {
    ++calls["ueReadWatchdogRaw"];
    return e().ueReadWatchdogRaw(s);
  }
  int ueSetWatchdogRaw(int on) override {
    ++calls["ueSetWatchdogRaw"];
    return e().ueSetWatchdogRaw(on);
  }
  int SetConditionMode(uint32_t m) override {
    ++calls["SetConditionMode"];
    return e().SetConditionMode(m);
  }
  void ueUpdateConditionCmdCaps() override {
    ++calls["ueUpdateConditionCmdCaps"];
    return e().ueUpdateConditionCmdCaps();
  }
  int ueReadAlignMode(uint32_t* m) override {
    ++calls["ueReadAlignMode"];
    return e().ueReadAlignMode(m);
  }
  int ueSetAlignMode(uint32_t m) override {
    ++calls["ueSetAlignMode"];
    return e().ueSetAlignMode(m);
  }
  int ReadRfcr(uint32_t* on, uint32_t* x, uint32_t* b) override {
    ++calls["ReadRfcr"];
    return e().ReadRfcr(on, x, b);
  }
  int SetRfcr(uint32_t on, uint32_t x, uint32_t b) override {
    ++calls["SetRfcr"];
    return e().SetRfcr(on, x, b);
  }
  uint32_t utGetSourceDisplay() override {
    ++calls["utGetSourceDisplay"];
    return e().utGetSourceDisplay();
  }
  int utSetSourceDisplay(uint32_t v) override {
    ++calls["utSetSourceDisplay"];
    return e().utSetSourceDisplay(v);
  }
  int PqdiKZMemSetRealtimeMonFlagW(uint32_t f) override {
    ++calls["PqdiKZMemSetRealtimeMonFlagW"];
    return e().PqdiKZMemSetRealtimeMonFlagW(f);
  }
  // The caller's vector goes on by pointer, so any filling or resizing happens in the caller's
  // object.
  int umReadMapArea(std::vector<UmMapArea>* a) override {
    ++calls["umReadMapArea"];
    return e().umReadMapArea(a);
  }
  int umSetMapArea(UmMapArea* a) override {
    ++calls["umSetMapArea"];
    return e().umSetMapArea(a);
  }
  int umClearMapArea(uint32_t m, UmMapArea* a) override {
    ++calls["umClearMapArea"];
    return e().umClearMapArea(m, a);
  }
  uint32_t EnvGetItemWord(int l) override {
    ++calls["EnvGetItemWord"];
    return e().EnvGetItemWord(l);
  }
  int EnvGetItemBlock(uint32_t i, UmMapArea* a, int l) override {
    ++calls["EnvGetItemBlock"];
    return e().EnvGetItemBlock(i, a, l);
  }
  void AnlGetTwoRanges(double* h, double* l) override {
    ++calls["AnlGetTwoRanges"];
    return e().AnlGetTwoRanges(h, l);
  }
  void AnlSetPair152(double l) override {
    ++calls["AnlSetPair152"];
    return e().AnlSetPair152(l);
  }
  int ueGetMonitorChoiceCount() override {
    ++calls["ueGetMonitorChoiceCount"];
    return e().ueGetMonitorChoiceCount();
  }
  int ueGetMonitorChoiceName(int n, std::string* s) override {
    ++calls["ueGetMonitorChoiceName"];
    return e().ueGetMonitorChoiceName(n, s);
  }
  int ueGetMonitorChoice() override {
    ++calls["ueGetMonitorChoice"];
    return e().ueGetMonitorChoice();
  }
  int ueSelectMonitorChoice(int n) override {
    ++calls["ueSelectMonitorChoice"];
    return e().ueSelectMonitorChoice(n);
  }
  // Counted and still carried out: window requests reach the production engine just as queries do.
  // Counting adds a map lookup with a temporary string key per call, and that small cost is part
  // of the sheet's measured time.
  void WinMgrRefreshKind(uint32_t k) override {
    ++calls["WinMgrRefreshKind"];
    e().WinMgrRefreshKind(k);
  }
  int ueReadVerify(uint32_t* flag) override {
    ++calls["ueReadVerify"];
    return e().ueReadVerify(flag);
  }
  int ueSetVerify(uint32_t flag) override {
    ++calls["ueSetVerify"];
    return e().ueSetVerify(flag);
  }
  int ueReadTrigMode(uint32_t* mode) override {
    ++calls["ueReadTrigMode"];
    return e().ueReadTrigMode(mode);
  }
  int ueSetTrigMode(uint32_t mode) override {
    ++calls["ueSetTrigMode"];
    return e().ueSetTrigMode(mode);
  }
  int ugReadTraceInfoMcu(uint32_t* internal, uint32_t* external) override {
    ++calls["ugReadTraceInfoMcu"];
    return e().ugReadTraceInfoMcu(internal, external);
  }
  uint32_t ugGetRunModeOption() override {
    ++calls["ugGetRunModeOption"];
    return e().ugGetRunModeOption();
  }
  int ugSetRunMode(uint32_t mode) override {
    ++calls["ugSetRunMode"];
    return e().ugSetRunMode(mode);
  }
  int upClearTimer() override {
    ++calls["upClearTimer"];
    return e().upClearTimer();
  }
  int ueCheckICache() override {
    ++calls["ueCheckICache"];
    return e().ueCheckICache();
  }
  int ueReadICache(uint32_t* on) override {
    ++calls["ueReadICache"];
    return e().ueReadICache(on);
  }
  int ueSetICache(uint32_t on) override {
    ++calls["ueSetICache"];
    return e().ueSetICache(on);
  }
  int ueCheckDCache() override {
    ++calls["ueCheckDCache"];
    return e().ueCheckDCache();
  }
  int ueReadDCache(uint32_t* on) override {
    ++calls["ueReadDCache"];
    return e().ueReadDCache(on);
  }
  int ueSetDCache(uint32_t on) override {
    ++calls["ueSetDCache"];
    return e().ueSetDCache(on);
  }
  int ueCheckResource() override {
    ++calls["ueCheckResource"];
    return e().ueCheckResource();
  }
  int ueReadResource(uint32_t* running) override {
    ++calls["ueReadResource"];
    return e().ueReadResource(running);
  }
  int ueSetResource(uint32_t running) override {
    ++calls["ueSetResource"];
    return e().ueSetResource(running);
  }
  int ueGetMonitorFunction() override {
    ++calls["ueGetMonitorFunction"];
    return e().ueGetMonitorFunction();
  }
  int utCancelExtCodeEvents(uint32_t n, const uint32_t* numbers) override {
    ++calls["utCancelExtCodeEvents"];
    return e().utCancelExtCodeEvents(n, numbers);
  }
  int utCancelExtDataEvents(uint32_t n, const uint32_t* numbers) override {
    ++calls["utCancelExtDataEvents"];
    return e().utCancelExtDataEvents(n, numbers);
  }
  int utSetEventMode(uint32_t mode) override {
    ++calls["utSetEventMode"];
    return e().utSetEventMode(mode);
  }
  int utResetTraceSettings() override {
    ++calls["utResetTraceSettings"];
    return e().utResetTraceSettings();
  }
  int utRestoreEvents() override {
    ++calls["utRestoreEvents"];
    return e().utRestoreEvents();
  }
  int utRestoreTraceSettings() override {
    ++calls["utRestoreTraceSettings"];
    return e().utRestoreTraceSettings();
  }
  int utRestoreEventUses() override {
    ++calls["utRestoreEventUses"];
    return e().utRestoreEventUses();
  }
  void WinMgrCloseKind(uint32_t kind) override {
    ++calls["WinMgrCloseKind"];
    e().WinMgrCloseKind(kind);
  }
  void WinMgrSendToKind(uint32_t kind) override {
    ++calls["WinMgrSendToKind"];
    e().WinMgrSendToKind(kind);
  }
  // An array parameter is a pointer in C++, so setting is the caller's own four words and the
  // production engine works on them directly. The compiler does not check the 4; the caller must
  // supply that many.
  void ueGetEmlMemorySetting(uint32_t setting[4]) override {
    ++calls["ueGetEmlMemorySetting"];
    e().ueGetEmlMemorySetting(setting);
  }
  void ueSetEmlMemorySetting(const uint32_t setting[4]) override {
    ++calls["ueSetEmlMemorySetting"];
    e().ueSetEmlMemorySetting(setting);
  }
  int ueApplyEmlMemory() override {
    ++calls["ueApplyEmlMemory"];
    return e().ueApplyEmlMemory();
  }
  int PqdiKZEnvGetKZexInfoW() override {
    ++calls["PqdiKZEnvGetKZexInfoW"];
    return e().PqdiKZEnvGetKZexInfoW();
  }
  int ueGetRealtimeAreaCount() override {
    ++calls["ueGetRealtimeAreaCount"];
    return e().ueGetRealtimeAreaCount();
  }
  int ueFormatRealtimeHeader(std::string* text) override {
    ++calls["ueFormatRealtimeHeader"];
    return e().ueFormatRealtimeHeader(text);
  }
  int ueReadRealtimeMonMap(TargetAddress* start, uint32_t area) override {
    ++calls["ueReadRealtimeMonMap"];
    return e().ueReadRealtimeMonMap(start, area);
  }
  int ueFormatRealtimeArea(uint32_t area, const TargetAddress* start, std::string* text) override {
    ++calls["ueFormatRealtimeArea"];
    return e().ueFormatRealtimeArea(area, start, text);
  }
  int ueSetRealtimeMonMap(const TargetAddress* start, uint32_t area) override {
    ++calls["ueSetRealtimeMonMap"];
    return e().ueSetRealtimeMonMap(start, area);
  }
  int PqdiKZMemSetKeepFlagW(uint32_t keep) override {
    ++calls["PqdiKZMemSetKeepFlagW"];
    return e().PqdiKZMemSetKeepFlagW(keep);
  }
  // The interface carries no buffer size, so the caller must have room for what unit and count ask
  // for; nothing is checked or limited on the way through.
  uint32_t umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer) override {
    ++calls["umReadMemory"];
    return e().umReadMemory(address, unit, count, buffer);
  }
  int GetCpuClock(uint32_t* clock) override {
    ++calls["GetCpuClock"];
    return e().GetCpuClock(clock);
  }
  void SetCpuClock(uint32_t clock) override {
    ++calls["SetCpuClock"];
    e().SetCpuClock(clock);
  }
  uint32_t GetStoredClock() override {
    ++calls["GetStoredClock"];
    return e().GetStoredClock();
  }
  uint32_t GetStoredAutoWait() override {
    ++calls["GetStoredAutoWait"];
    return e().GetStoredAutoWait();
  }
  int ueReadAutoWait(uint32_t* wait) override {
    ++calls["ueReadAutoWait"];
    return e().ueReadAutoWait(wait);
  }
  int ueApplyAutoWait(uint32_t clock) override {
    ++calls["ueApplyAutoWait"];
    return e().ueApplyAutoWait(clock);
  }
  int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* size) override {
    ++calls["ueGetAccessBusWidth2"];
    return e().ueGetAccessBusWidth2(n, area, size);
  }
  int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t size) override {
    ++calls["ueSetAccessBusWidth2"];
    return e().ueSetAccessBusWidth2(area, size);
  }
  int ueClearAccessBusWidth2(int32_t n) override {
    ++calls["ueClearAccessBusWidth2"];
    return e().ueClearAccessBusWidth2(n);
  }
  int ueGetInaccessibleArea(int32_t n, PqdiRange* area, uint32_t* attribute) override {
    ++calls["ueGetInaccessibleArea"];
    return e().ueGetInaccessibleArea(n, area, attribute);
  }
  int ueInitInaccessibleAreas() override {
    ++calls["ueInitInaccessibleAreas"];
    return e().ueInitInaccessibleAreas();
  }
  int ueSetInaccessibleArea(const PqdiRange* area, uint32_t attribute) override {
    ++calls["ueSetInaccessibleArea"];
    return e().ueSetInaccessibleArea(area, attribute);
  }
  int PqdiChangeInfGetMemoryW() override {
    ++calls["PqdiChangeInfGetMemoryW"];
    return e().PqdiChangeInfGetMemoryW();
  }
};

}  // namespace

// Starts a session on the program, sets the breaks, installs the counting engine and then times
// the sheet and the plain trees in turn. Returns 2 for a missing argument, 1 when the session or a
// break fails, and 0 otherwise, whatever the ratio comes to.
int main(int argc, char** argv) {
  // Must run before QApplication is constructed, since Qt picks its platform plugin there. A
  // platform already named in the environment is kept; an unset or empty variable gets offscreen,
  // so that no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "brksheet_bench PROGRAM.abs [ROUNDS]\n");
    return 2;
  }
  // QApplication takes argc by reference and removes the Qt options it recognises, so the round
  // count is read from the arguments after this line.
  QApplication app(argc, argv);
  // atoi gives 0 for text that is not a number. With 0 or a negative count the round loop does not
  // run, and the report prints zero times and zero calls.
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  LoadCoreStrings("");
  CDebCore core;
  HeadlessCoreUi ui(stderr, nullptr);
  // ui is a local of main, so the pointer stays valid for the whole run of the benchmark. Its
  // messages go to stderr, which keeps them out of the results on stdout.
  SetCoreUi(&ui);
  kzsys::ModuleHandle module;
  // The returned text is the error message and an empty one means success. The session has to be
  // up before the breaks below can be set in it.
  if (const std::string failed = SimSessionStart(module, argv[1]); !failed.empty()) {
    std::fprintf(stderr, "brksheet_bench: %s\n", failed.c_str());
    return 1;
  }
  // Reached only after a start without an error, as a failed one has already returned.
  core.sessionStarted = 1;
  // The break commands are enabled (the module's rule is not loaded here).
  DebSettingHooksOf().commandEnabled = [](uint32_t) { return 1; };
  // Gives each break an address of its own, so neither list has two rows for one address. Code
  // breaks run from 0x1000 to 0x107E in steps of 2 (0x1000 + 2 * 63), data breaks from 0x400000 to
  // 0x4000FC in steps of 4.
  for (uint32_t i = 0; i < 64; ++i) {
    UbBreakRecord c{};
    c.address.offset = 0x1000 + 2 * i;
    // The pass count of 1 is what the plain rows below write out as "1(    0)"; change both
    // together, or the two sides no longer show the same text.
    c.hitCount[0] = 1;
    UbBreakRecord d{};
    d.address.offset = 0x400000 + 4 * i;
    // The plain rows show this access as "read/write", again as fixed text that has to follow any
    // change here.
    d.access = 3;
    d.dataSize = -1;
    d.hitCount[0] = 1;
    // A refusal stops the run, because with fewer breaks the sheet would show fewer rows than the
    // 128 named in the report. The || skips the data break when the code break was already
    // refused.
    if (ubSetBreak(&c) != 0 || ubSetDataBreak(&d) != 0) {
      std::fprintf(stderr, "brksheet_bench: a break was refused\n");
      return 1;
    }
  }
  CountingDlgEngine counting;
  // Installed after the breaks are set and before the first sheet is built. counting is a local of
  // main declared outside the round loop, so one object serves the rounds and outlives each sheet.
  DlgEngineInstall(&counting);
  // The rows of both lists as the sheet shows them, for the plain peer.
  std::vector<QStringList> rows;
  // Pushes a code row and then a data row for each i, so code rows sit at even indices and data
  // rows at odd ones: i = 5 fills rows 10 and 11. The split between the two plain trees relies on
  // this order.
  for (int i = 0; i < 64; ++i) {
    UbBreakRecord r{};
    ubGetBreak(i, &r);
    rows.push_back({"enable", QString::fromStdString(BreakAddressDigits(r.address)), "    1(    0)",
                    QString::fromStdString(BreakSymbolText(r.address))});
    // Reuses r for the data break of the same index, after the code row has already been turned
    // into strings. Data rows have five columns, one more than code rows, for the attribute.
    ubGetDataBreak(i, &r);
    rows.push_back({"enable", QString::fromStdString(BreakAddressDigits(r.address)), "read/write", "    1(    0)",
                    QString::fromStdString(BreakSymbolText(r.address))});
  }
  double sheetMs = 0, plainMs = 0;
  std::map<std::string, long> oneOpening;
  for (int round = 0; round < rounds; ++round) {
    // Drops the counts of the previous round and anything counted while the rows were collected,
    // so that the copy taken after round 0 covers one opening and one refresh.
    counting.calls.clear();
    auto t0 = std::chrono::steady_clock::now();
    {
      // The braces around the sheet make its destructor run before t1, so the measured time covers
      // building, showing, refreshing and tearing down.
      CRunBrkSheet sheet(8138, nullptr, 0);
      sheet.show();
      // Goes to page 1 and back to page 0, so the time includes both page switches and the sheet
      // is on page 0 when the refresh follows.
      sheet.set_active_page(1);
      sheet.set_active_page(0);
      // One refresh after "set": the break at the first address again.
      if (auto* edit = kzui::find_control_as<QLineEdit>(&sheet.m_codePage, 3171)) edit->setText("H'1000");
      // The edit text H'1000 is 0x1000, the address of the first code break, so the set names an
      // address that already has a break. If the edit control is not found, the text is left alone
      // and OnSet still runs.
      sheet.m_codePage.OnSet();
      // Handles the pending show and paint events while the sheet still exists; without it the
      // drawing would be missing from the time.
      QCoreApplication::processEvents();
    }
    // Carries out deletions queued with deleteLater, which processEvents does not do here as no
    // event loop is running. It stands before t1 so that the sheet pays for its own cleanup and
    // leaves none to the plain trees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t1 = std::chrono::steady_clock::now();
    // Copied because the next round clears the map. The copy falls between t1 and t2 and so into
    // the plain time of round 0, which is left out of the sums unless it is the only round.
    if (round == 0) oneOpening = counting.calls;
    {
      QTreeWidget code, data;
      code.setHeaderLabels({"State", "Address", "Pass count", "Symbol"});
      data.setHeaderLabels({"State", "Address", "Attribute", "Pass count", "Symbol"});
      QList<QTreeWidgetItem*> codeItems, dataItems;
      // The parity of the index picks the tree: rows 0, 2 up to 126 go to code and 1, 3 up to 127
      // to data, 64 each. The new items have no owner until addTopLevelItems below hands them to
      // the trees, which then delete them.
      for (size_t i = 0; i < rows.size(); ++i) (i % 2 ? dataItems : codeItems).push_back(new QTreeWidgetItem(rows[i]));
      // Adding the whole list in one call spares the tree an insertion per row, so the sheet is
      // compared with a quick way of filling a plain widget.
      code.addTopLevelItems(codeItems);
      data.addTopLevelItems(dataItems);
      code.show();
      data.show();
      // Same step as for the sheet, so that both times include the drawing.
      QCoreApplication::processEvents();
    }
    // Nothing of the plain trees is left over for the next round's sheet time; the braces above
    // have already destroyed both of them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t2 = std::chrono::steady_clock::now();
    // Round 0 also pays for first-time work such as loading fonts and styles, so it is left out of
    // both sums when other rounds follow. With a single round it is the only measurement and is
    // kept. The comma joins both additions under the one condition.
    if (round > 0 || rounds == 1) sheetMs += ms(t0, t1), plainMs += ms(t1, t2);
  }
  // Number of rounds in the sums: 20 rounds give 19, and 1 gives 1. A count of 0 or less also
  // gives 1, which keeps the divisions below from dividing by zero.
  const int measured = rounds > 1 ? rounds - 1 : 1;
  std::printf("sheet with 64 code and 64 data breaks, opened and refreshed once: %.3f ms\n", sheetMs / measured);
  std::printf("plain QTreeWidget pair with the same 128 rows: %.3f ms\n", plainMs / measured);
  // The quotient of the sums equals that of the means, as both have the same divisor. The guard
  // prints 0.00 when no plain time was measured. The target is just printed; missing it does not
  // change the exit code.
  std::printf("ratio %.2f (target at most 2)\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
  // Reads the copy of round 0, so the numbers are for one opening even after many rounds. A name
  // that was not called prints 0, because operator[] inserts a zero entry; this is also why
  // oneOpening cannot be const.
  std::printf("calls of one opening and refresh: ubGetBreakCount %ld ubGetBreak %ld ubGetDataBreakCount %ld ubGetDataBreak %ld "
              "VarEngineSymbolText %ld\n",
              oneOpening["ubGetBreakCount"], oneOpening["ubGetBreak"], oneOpening["ubGetDataBreakCount"],
              oneOpening["ubGetDataBreak"], oneOpening["VarEngineSymbolText"]);
  // Runs while counting still exists, before main's return destroys it, and after the last sheet
  // is gone.
  DlgEngineInstall(nullptr);
  SimSessionClose();
  return 0;
}
