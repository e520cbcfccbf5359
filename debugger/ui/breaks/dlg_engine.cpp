// The production binding of the break dialogs' engine road: the run
// control of debugger/engine (breaks, conditions, events and event slots,
// ROM areas, capabilities) and the core's target wrappers, command enabling
// and symbol texts, each call under the engine lock.
#include "kzdbgui/dlg_engine.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/deb_setting.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/events.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/kernel_objects.h"
#include "run/timers.h"
#include "run/trace.h"
#include "run/timers.h"
#include "base/perf.h"
#include "run/vectors.h"
#include "base/pqdi_table.h"

namespace {

using Lock = EngineLockGuard;

// Areas a map read can answer at most (a target map holds 33 entries).
constexpr size_t kMapReadCapacity = 64;
// EnvGetItemBlock copies one type onto the other byte by byte, which needs equal sizes. A word
// added to just one of them stops the build here.
static_assert(sizeof(MapAreaRecord) == sizeof(UmMapArea), "a map area is seven words");

// The number of entries the get function of a list reads.
int listCount(int (*get)(int, UbBreakRecord*)) {
  // One lock covers the whole walk, so the list cannot change under the lock between two reads.
  // With three breaks the reads of 0, 1 and 2 succeed, the read of 3 fails, and the answer is 3.
  Lock held(EngineLock());
  int n = 0;
  for (UbBreakRecord r{}; get(n, &r) == 0;) ++n;
  return n;
}

// The methods mostly bear the names of the engine functions they forward to, so the leading :: is
// essential: without it a method would call itself. The lock is taken per call and released on
// return, so a dialog that makes several calls in a row may find the engine changed between them.
class EngineDlg final : public DlgEngine {
 public:
  // Forwarded without taking the engine lock, unlike the two identity reads that follow.
  int32_t PqdiGetDebugType() override { return ::PqdiGetDebugType(); }
  uint32_t PqdiEnvGetMonitorIDW() override {
    Lock held(EngineLock());
    return ueMonitorId();
  }
  uint32_t PqdiEnvGetChipW() override {
    Lock held(EngineLock());
    return ueChipId();
  }
  // The module's enabling rule, as the settings' hook gives it (none: no command).
  int IsCommandEnabled(uint32_t id) override {
    // The hook may be unset, which counts as disabled. Any nonzero answer of the rule becomes 1.
    const auto rule = DebSettingHooksOf().commandEnabled;
    return rule && rule(id) ? 1 : 0;
  }
  int VarEngineSymbolText(const TargetAddress& a, std::string* text) override {
    CDebCore* core = GetDebCore();
    // Without a core the text is cleared and the error 17 returned, so the caller does not go on
    // showing an earlier symbol.
    if (!core) return text->clear(), 17;
    Lock held(EngineLock());
    return core->varEngine.VarEngineSymbolText(a, text);
  }
  int VarEngineEvalText(const TargetAddress& a, std::string* text) override {
    CDebCore* core = GetDebCore();
    // Same answer without a core as for the symbol text: empty text and 17.
    if (!core) return text->clear(), 17;
    Lock held(EngineLock());
    return core->varEngine.VarEngineEvalText(a, text);
  }

// Makes an override that holds the lock while the call is evaluated and passes its result on
// unchanged. Calls that need a default, a fixed result or a buffer are written out by hand. The
// commas in decl and call are harmless because they stand inside parentheses; one outside would
// split the macro's arguments.
#define KZ_LOCKED(decl, call) \
  decl override {             \
    Lock held(EngineLock());  \
    return call;              \
  }
  // The mask decides what the pages offer: bit 0 pass counts, bit 1 the hardware or software kind.
  // The activity query after it really reads whether new breaks are hardware by default.
  KZ_LOCKED(int ubGetBreakKindMask(), ::ubGetBreakKindMask())
  KZ_LOCKED(uint32_t ubIsBreakActive(), ::ubIsDefaultHardBreak())
  int ubSetBreakActive(uint32_t v) override {
    // Only 1 selects hardware as the default kind; any other value, 2 for instance, is passed on
    // as 0. The answer is 0 in either case.
    Lock held(EngineLock());
    ::ubSetDefaultHardBreak(v == 1 ? 1 : 0);
    return 0;
  }
  // Every break of the list, disabled ones too (the engine's own counts
  // are the breaks set in the target).
  int ubGetBreakCount() override { return listCount(::ubGetBreak); }
  // The index is zero-based and a nonzero answer means there is no such entry. listCount depends
  // on that answer to end its loop.
  KZ_LOCKED(int ubGetBreak(int n, UbBreakRecord* out), ::ubGetBreak(n, out))
  KZ_LOCKED(int ubSetBreak(UbBreakRecord* r), ::ubSetBreak(r))
  KZ_LOCKED(int ubDeleteBreak(const TargetAddress* a), ::ubDeleteBreak(a))
  KZ_LOCKED(int ubEnableBreak(const TargetAddress* a), ::ubEnableBreak(a))
  KZ_LOCKED(int ubDisableBreak(const TargetAddress* a), ::ubDisableBreak(a))
  KZ_LOCKED(int ubGetHardBreakCount(), ::ubGetHardBreakCount())
  KZ_LOCKED(int ubGetSoftBreakCount(), ::ubGetSoftBreakCount())
  KZ_LOCKED(int ubGetFreeHardBreaks(), ::ubGetFreeHardBreaks())
  KZ_LOCKED(int ubGetFreeSoftBreaks(), ::ubGetFreeSoftBreaks())
  int ubGetDataBreakCount() override { return listCount(::ubGetDataBreak); }
  // Read by index in the same way as the code breaks, with listCount giving the number of entries.
  KZ_LOCKED(int ubGetDataBreak(int n, UbBreakRecord* out), ::ubGetDataBreak(n, out))
  KZ_LOCKED(int ubSetDataBreak(UbBreakRecord* r), ::ubSetDataBreak(r))
  KZ_LOCKED(int ubSetDataBreakEx(UbBreakRecord* r, uint32_t n), ::ubSetDataBreakEx(r, n))
  KZ_LOCKED(int ubDeleteDataBreak(const TargetAddress* a), ::ubDeleteDataBreak(a))
  KZ_LOCKED(int ubEnableDataBreak(const TargetAddress* a), ::ubEnableDataBreak(a))
  KZ_LOCKED(int ubDisableDataBreak(const TargetAddress* a), ::ubDisableDataBreak(a))
  KZ_LOCKED(int ubAddCondition(const UbCondition* r), ::ubAddCondition(r))
  KZ_LOCKED(int ubGetCondition(UbCondition* r), ::ubGetCondition(r))
  KZ_LOCKED(int ubRunConditionHook(const UbCondition* r), ::ubRunConditionHook(r))
  KZ_LOCKED(uint32_t ubGetConditionMode(), ::ubGetConditionMode())
  // Running as the command states see it: from the run's request, which
  // the debugger's worker takes up a moment later, to the end of its
  // handling, so a dialog's refusal names the run, not the debugger type.
  int ugIsRunning() override {
    CDebCore* core = GetDebCore();
    // Asked before the lock is taken, so while the core is executing the answer does not wait for
    // a thread that holds the engine. Without a core the engine's own state alone decides.
    if (core && core->IsExecuting()) return 1;
    Lock held(EngineLock());
    return ::ugIsRunning();
  }
  KZ_LOCKED(int ueIsMonitorId356(), ::ueIsMonitorId356())
  KZ_LOCKED(int ueGetExtraEventLevel(), ::ueGetExtraEventLevel())
  KZ_LOCKED(int ueIsStubMcu(), ::ueIsStubMcu())
  KZ_LOCKED(int ueGetEnvOptionFlag(), ::ueGetEnvOptionFlag())
  KZ_LOCKED(int ueGetEvalRomOption(), ::ueGetEvalRomOption())
  KZ_LOCKED(int utCheckEventMode(uint32_t m), ::utCheckEventMode(m))
  KZ_LOCKED(int utGetCodeEventMax(), ::utGetCodeEventMax())
  KZ_LOCKED(int utReadCodeEvent(uint32_t n, uint32_t* e), ::utReadCodeEvent(n, e))
  KZ_LOCKED(int utReadSeqHitCount(uint32_t n, uint32_t* c), ::utReadSeqHitCount(n, c))
  KZ_LOCKED(int utSetCodeEvent(const uint32_t* e), ::utSetCodeEvent(e))
  KZ_LOCKED(int utCancelCodeEvents(uint32_t n, const uint32_t* l), ::utCancelCodeEvents(n, l))
  KZ_LOCKED(int utEnableCodeEvents(uint32_t n, const uint32_t* l), ::utEnableCodeEvents(n, l))
  KZ_LOCKED(int utDisableCodeEvents(uint32_t n, const uint32_t* l), ::utDisableCodeEvents(n, l))
  int utFormatEventHeader(int data, char* buffer, uint32_t size) override {
    // The formatter's outcome is not passed on; the caller gets 0 and finds the text in its
    // buffer.
    Lock held(EngineLock());
    ::utFormatEventHeader(data, buffer, size);
    return 0;
  }
  KZ_LOCKED(int utFormatCodeEvent(const uint32_t* e, char* b, uint32_t n), ::utFormatCodeEvent(e, b, n))
  KZ_LOCKED(int utReadCodeEventMode(uint32_t* m), ::utReadCodeEventMode(m))
  KZ_LOCKED(int utSetCodeEventMode(uint32_t m), ::utSetCodeEventMode(m))
  KZ_LOCKED(int utGetDataEventMax(), ::utGetDataEventMax())
  KZ_LOCKED(int utReadDataEvent(uint32_t n, uint32_t* e), ::utReadDataEvent(n, e))
  KZ_LOCKED(int utFormatDataEvent(const uint32_t* e, char* b, uint32_t n), ::utFormatDataEvent(e, b, n))
  KZ_LOCKED(int utSetDataEvent(const uint32_t* e), ::utSetDataEvent(e))
  KZ_LOCKED(int utCancelDataEvents(uint32_t n, const uint32_t* l), ::utCancelDataEvents(n, l))
  KZ_LOCKED(int utReadDataEventMode(uint32_t* m), ::utReadDataEventMode(m))
  KZ_LOCKED(int utSetDataEventMode(uint32_t m), ::utSetDataEventMode(m))
  int utGetEventCapabilities(uint32_t* event) override {
    Lock held(EngineLock());
    // Words the engine does not fill in read as 0. The caller's array must have room for
    // kDlgEventWords words, whatever the engine answers.
    std::fill(event, event + kDlgEventWords, 0u);
    return ::utGetEventCapabilities(event);
  }
  KZ_LOCKED(int ubGetEventBreakCount(), ::ubGetEventBreakCount())
  KZ_LOCKED(int ubGetFreeEventBreakSlots(), ::ubGetFreeEventBreakSlots())
  int ubGetEventBreaks(uint32_t n, uint32_t* records) override {
    // The event breaks in slot order.
    Lock held(EngineLock());
    // Slots are numbered from 1, and those without an event break are passed over, so the records
    // come out packed. With slots 2 and 5 in use and n at 4, slot 2 goes to record 0 and slot 5 to
    // record 1, which starts kDlgEventBreakWords words further on.
    uint32_t copied = 0;
    // The buffer needs room for n records. A failed read does not advance copied, so the next slot
    // is written to the same place.
    for (uint32_t s = 1; s <= kUtSlots && copied < n; ++s)
      if (::ubGetEventBreakAt(s, records + copied * kDlgEventBreakWords) == 0) ++copied;
    // Finding nothing is a failure, and so is n at 0. The number copied is not reported, and
    // records beyond it are left as the caller had them.
    return copied ? 0 : -1;
  }
  KZ_LOCKED(int ubSetEventBreak(const uint32_t* r), ::ubSetEventBreak(r))
  KZ_LOCKED(int ubCancelEventBreak(const uint32_t* r), ::ubCancelEventBreak(r))
  KZ_LOCKED(int ubEnableEventBreak(const uint32_t* r), ::ubEnableEventBreak(r))
  KZ_LOCKED(int ubDisableEventBreak(const uint32_t* r), ::ubDisableEventBreak(r))
  KZ_LOCKED(int utGetSeqEventCount(), ::utGetSeqEventCount())
  KZ_LOCKED(int utGetSeqEvents(uint32_t n, uint32_t* r), ::utGetSeqEvents(n, r))
  KZ_LOCKED(int utGetTraceTriggerCount(), ::utGetTraceTriggerCount())
  KZ_LOCKED(int utGetTraceTriggers(uint32_t n, uint32_t* r), ::utGetTraceTriggers(n, r))
  KZ_LOCKED(int utGetSeqLevel(uint32_t level, uint32_t* r, int* state), ::utGetSeqLevel(level, r, state))
  KZ_LOCKED(int utGetFreeEventSlots(), ::utGetFreeEventSlots())
  KZ_LOCKED(int utCancelSeqEvent(const uint32_t* r), ::utCancelSeqEvent(r))
  KZ_LOCKED(int utCancelTraceTrigger(const uint32_t* r), ::utCancelTraceTrigger(r))
  KZ_LOCKED(int utSetTraceTrigger(const uint32_t* r), ::utSetTraceTrigger(r))
  KZ_LOCKED(int utDisableTraceTrigger(const uint32_t* r), ::utDisableTraceTrigger(r))
  KZ_LOCKED(int utClearSequence(), ::utClearSequence())
  KZ_LOCKED(int utSetSequence(uint32_t n, const uint32_t* const* levels, const uint32_t* restart),
            ::utSetSequence(n, levels, restart))
  KZ_LOCKED(int utEnableSequence(int on), ::utEnableSequence(on))
  KZ_LOCKED(int utGetFreeSeqSlots(), ::utGetFreeSeqSlots())
  KZ_LOCKED(int utGetSeqLevelEvent(uint32_t l, uint32_t* s, int* st), ::utGetSeqLevelEvent(l, s, st))
  KZ_LOCKED(int utApplySequence(uint32_t n, const uint32_t* s, uint32_t r, int e), ::utApplySequence(n, s, r, e))
  KZ_LOCKED(int utGetTraceKind(), ::utGetTraceKind())
  KZ_LOCKED(int utIsTraceOn(), ::utIsTraceOn())
  KZ_LOCKED(int utSetTraceControl(int on), ::utSetTraceControl(on))
  KZ_LOCKED(uint32_t utGetBufferFullMode(), ::utGetBufferFullMode())
  KZ_LOCKED(int utSetBufferFullMode(uint32_t m), ::utSetBufferFullMode(m))
  KZ_LOCKED(int utHasTriggerMode(), ::utHasTriggerMode())
  KZ_LOCKED(int utIsTriggerModeOn(), ::utIsTriggerModeOn())
  KZ_LOCKED(int utSetTriggerMode(uint32_t m), ::utSetTriggerMode(m))
  KZ_LOCKED(int ugReadRunMode(uint32_t* m), ::ugReadRunMode(m))
  int PqdiKZEnvCheckCableConnectionW(uint32_t* word) override {
    Lock held(EngineLock());
    *word = 0;
    // The entry may be absent from the function table; the answer is then -1. The word was set to
    // 0 first, so it is defined on that path too.
    return PQ(PqdiKZEnvCheckCableConnection) ? PQ(PqdiKZEnvCheckCableConnection)(word) : -1;
  }
  KZ_LOCKED(int uoTrcIsEnabled(int* on), ::uoTrcIsEnabled(on))
  KZ_LOCKED(int uoTrcEnable(int on), ::uoTrcEnable(on))
  KZ_LOCKED(int uoTrcReadId(uint16_t* id), ::uoTrcReadId(id))
  KZ_LOCKED(int uoTrcSetId(uint16_t id), ::uoTrcSetId(id))
  KZ_LOCKED(int utReadDataArea(TargetAddress* a, uint32_t* m, uint32_t* k), ::utReadDataArea(a, m, k))
  KZ_LOCKED(int utSetDataArea(const TargetAddress* a, uint32_t m, uint32_t k), ::utSetDataArea(a, m, k))
  KZ_LOCKED(int utReadBufferFullTrace(uint32_t* stop), ::utReadBufferFullTrace(stop))
  KZ_LOCKED(int utSetBufferFullTrace(uint32_t stop), ::utSetBufferFullTrace(stop))
  KZ_LOCKED(int utGetDataTraceArea(TargetAddress* a, uint32_t* m, uint32_t* f), ::utGetDataTraceArea(a, m, f))
  KZ_LOCKED(int utSetDataTraceArea(const TargetAddress* a, uint32_t m, uint32_t f), ::utSetDataTraceArea(a, m, f))
  KZ_LOCKED(int utClearDataTraceArea(), ::utClearDataTraceArea())
  KZ_LOCKED(int pfmGetMode(uint32_t* m), ::pfmGetMode(m))
  KZ_LOCKED(int pfmSetMode(uint32_t m), ::pfmSetMode(m))
  KZ_LOCKED(int upGetTimeUnitText(uint32_t* s), ::upGetTimeUnitText(s))
  KZ_LOCKED(int upFormatTimeValue(uint32_t s, char* b, uint32_t n), ::upFormatTimeValue(s, b, n))
  KZ_LOCKED(int utGetExtCodeEventMax(), ::utGetExtCodeEventMax())
  KZ_LOCKED(int pfmReadItem(uint32_t e, uint32_t* c), ::pfmReadItem(e, c))
  KZ_LOCKED(int pfmReadTimes(uint32_t e, double* mn, double* mx, double* av, uint32_t* c, uint32_t* o),
            ::pfmReadTimes(e, mn, mx, av, c, o))
  KZ_LOCKED(int pfmApplySetting(uint32_t k, uint32_t e, double f, double l, double w, uint32_t* n),
            ::pfmApplySetting(k, e, f, l, w, n))
  KZ_LOCKED(int pfmReadSetting(uint32_t k, uint32_t e, double f, double l, double w, uint32_t* n, double* lo, double* hi,
                               uint32_t* c),
            ::pfmReadSetting(k, e, f, l, w, n, lo, hi, c))
  KZ_LOCKED(int utGetEvent(uint32_t n, uint32_t* c, uint32_t* d, uint32_t* t), ::utGetEvent(n, c, d, t))
  KZ_LOCKED(int utDefineEvent(const uint32_t* c, const uint32_t* d), ::utDefineEvent(c, d))
  KZ_LOCKED(int utMatchEvent(const uint32_t* c, const uint32_t* d), ::utReleaseEvent(c, d))
  std::string pfmFormatTime(double time) override {
    Lock held(EngineLock());
    // Zero-filled, so a call that writes nothing gives an empty string. The returned string is
    // built from the buffer while the lock is still held.
    char text[64] = {};
    ::pfmFormatTime(text, time);
    return text;
  }
  KZ_LOCKED(int ubGetRomCollectionMax(), ::ubGetRomCollectionMax())
  KZ_LOCKED(int ubReadRomCollection(int n, uint32_t* c, uint32_t* s, uint32_t* a), ::ubReadRomCollection(n, c, s, a))
  KZ_LOCKED(uint32_t ubGetRomCollectionState(int n), ::ubGetRomCollectionState(n))
  void ubSetRomCollectionState(int n, uint32_t state) override {
    Lock held(EngineLock());
    ::ubSetRomCollectionState(n, state);
  }
  // ---- The environment sheet's target calls ----
  uint32_t GetDsuVersion() override {
    // Read from the core's target environment without the engine lock; 0 stands for no core.
    CDebCore* core = GetDebCore();
    return core ? core->targetEnv.GetDsuVersion() : 0;
  }
  KZ_LOCKED(int PqdiKZEnvCheckExtTraceW(uint32_t* answer), ::PqdiKZEnvCheckExtTraceW(answer))
  uint32_t PqdiArchWord3() override { return ::PqdiArchWord3(); }
  KZ_LOCKED(int ueGetAddressBits(), ::ueGetAddressBits())
  KZ_LOCKED(int utReadEventMode(uint32_t* mode), ::utReadEventMode(mode))
  KZ_LOCKED(int ueHasWatchdogControl(), ::ueHasWatchdogControl())
  KZ_LOCKED(int ueReadWatchdogRaw(uint32_t* state), ::ueReadWatchdogRaw(state))
  KZ_LOCKED(int ueSetWatchdogRaw(int on), ::ueSetWatchdogRaw(on))
  int SetConditionMode(uint32_t mode) override {
    CDebCore* core = GetDebCore();
    Lock held(EngineLock());
    // With a core the mode goes through its environment settings, and the engine is set directly
    // only when there is none. The result is 0 on both roads.
    if (core) core->envSetting.SetOnTheFlyBreakAdmit(int32_t(mode));
    else ::ubSetConditionMode(mode);
    return 0;
  }
  void ueUpdateConditionCmdCaps() override {
    Lock held(EngineLock());
    ::ueUpdateConditionCmdCaps();
  }
  KZ_LOCKED(int ueReadAlignMode(uint32_t* mode), ::ueReadAlignMode(mode))
  KZ_LOCKED(int ueSetAlignMode(uint32_t mode), ::ueSetAlignMode(mode))
  int ReadRfcr(uint32_t* on, uint32_t* execute, uint32_t* breakTime) override {
    CDebCore* core = GetDebCore();
    // Without a core the three outputs are left untouched, so the caller must check the result
    // before using them.
    if (!core) return -1;
    Lock held(EngineLock());
    return core->envSetting.GetRfcrInfo(on, execute, breakTime);
  }
  int SetRfcr(uint32_t on, uint32_t execute, uint32_t breakTime) override {
    CDebCore* core = GetDebCore();
    // Fails with -1 without a core, like the read, and nothing is stored.
    if (!core) return -1;
    Lock held(EngineLock());
    return core->envSetting.SetRfcrInfo(on, execute, breakTime);
  }
  KZ_LOCKED(uint32_t utGetSourceDisplay(), ::utGetSourceDisplay())
  int utSetSourceDisplay(uint32_t shown) override {
    // The setter's outcome is not passed on; the caller gets 0.
    Lock held(EngineLock());
    ::utSetSourceDisplay(shown);
    return 0;
  }
  KZ_LOCKED(int PqdiKZMemSetRealtimeMonFlagW(uint32_t flag), ::PqdiKZMemSetRealtimeMonFlagW(flag))
  int umReadMapArea(std::vector<UmMapArea>* areas) override {
    // The read has no capacity: a buffer for every entry a target map can
    // hold, cut to the count answered.
    std::vector<UmMapArea> buffer(kMapReadCapacity);
    // Starts at 0, so an engine that answers success without a count yields an empty list.
    uint32_t n = 0;
    int r;
    {
      // The lock covers the engine read alone; the vector work before and after it touches only
      // local data and the caller's list.
      Lock held(EngineLock());
      r = ::umReadMapArea(&n, buffer.data());
    }
    // A count of 5 leaves five areas. The cap at the buffer's size keeps resize from adding blank
    // areas, and a failed read gives 0, so the caller's former contents are replaced by an empty
    // list and not kept.
    buffer.resize(r == 0 ? std::min<size_t>(n, buffer.size()) : 0);
    *areas = std::move(buffer);
    return r;
  }
  KZ_LOCKED(int umSetMapArea(UmMapArea* area), ::umSetMapArea(area))
  int umClearMapArea(uint32_t mode, UmMapArea* area) override {
    // A caller may pass no area; the engine then gets a zeroed one and not a null pointer.
    UmMapArea none{};
    Lock held(EngineLock());
    return ::umClearMapArea(mode, area ? area : &none);
  }
  uint32_t EnvGetItemWord(int list) override {
    // Zero stands both for no core and for an item word that is 0.
    CDebCore* core = GetDebCore();
    return core ? core->targetEnv.EnvGetItemWord(list) : 0;
  }
  int EnvGetItemBlock(uint32_t index, UmMapArea* area, int list) override {
    CDebCore* core = GetDebCore();
    MapAreaRecord r;
    // The local record has no value until the read succeeds, so it is copied only after that. On
    // failure the caller's area stays as it was.
    if (!core || core->targetEnv.EnvGetItemBlock(index, &r, list) != 0) return -1;
    // Fills the whole area in one copy; the size check at the top of the file is what permits it.
    std::memcpy(area, &r, sizeof *area);
    return 0;
  }
  void AnlGetTwoRanges(double* high, double* low) override {
    *high = *low = 0;
    // Both limits were set to 0 above, so they are defined when there is no core to ask.
    if (CDebCore* core = GetDebCore()) core->envSetting.GetVoltLimits(high, low);
  }
  void AnlSetPair152(double low) override {
    // Only the low limit can be set here, and without a core the value is dropped silently.
    if (CDebCore* core = GetDebCore()) core->envSetting.SetVoltLimitLow(low);
  }
  KZ_LOCKED(int ueGetMonitorChoiceCount(), ::ueGetMonitorChoiceCount())
  int ueGetMonitorChoiceName(int n, std::string* name) override {
    // The engine writes into a local buffer whose size is passed along, and the string is assigned
    // after the lock is released. On a failed read the name is made empty, so a stale one is not
    // shown next to an error.
    char buffer[256] = {};
    int r;
    {
      Lock held(EngineLock());
      r = ::ueGetMonitorChoiceName(n, buffer, sizeof buffer);
    }
    *name = r == 0 ? buffer : "";
    return r;
  }
  KZ_LOCKED(int ueGetMonitorChoice(), ::ueGetMonitorChoice())
  KZ_LOCKED(int ueSelectMonitorChoice(int n), ::ueSelectMonitorChoice(n))
  void WinMgrRefreshKind(uint32_t kind) override {
    // Does nothing without a core, like the other window calls of this class.
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrExecute7(kind);
  }
  int HasDispatchBreakSupport() override {
    // Support is told by the core's variable engine; without a core it counts as absent.
    CDebCore* core = GetDebCore();
    return core ? core->varEngine.HasDispatchBreak() : 0;
  }
  int HasSysCallBreakSupport() override {
    // Same rule as for dispatch breaks: no core means no support.
    CDebCore* core = GetDebCore();
    return core ? core->varEngine.HasSysCallBreak() : 0;
  }
  KZ_LOCKED(int ubGetDispatchBreak(uint16_t* from, uint16_t* to), ::ubGetDispatchBreak(from, to))
  KZ_LOCKED(int ubIsDispatchBreakSet(int32_t* state), ::ubIsDispatchBreakSet(state))
  KZ_LOCKED(int ubSetDispatchBreak(uint16_t from, uint16_t to), ::ubSetDispatchBreak(from, to))
  KZ_LOCKED(int ubEnableDispatchBreak(), ::ubEnableDispatchBreak())
  KZ_LOCKED(int ubDisableDispatchBreak(), ::ubDisableDispatchBreak())
  KZ_LOCKED(int ubGetSysCallBreak(uint16_t* code, uint16_t* task), ::ubGetSysCallBreak(code, task))
  KZ_LOCKED(int ubIsSysCallBreakSet(int32_t* state), ::ubIsSysCallBreakSet(state))
  KZ_LOCKED(int ubSetSysCallBreak(uint16_t code, uint16_t task), ::ubSetSysCallBreak(code, task))
  KZ_LOCKED(int ubEnableSysCallBreak(), ::ubEnableSysCallBreak())
  KZ_LOCKED(int ubDisableSysCallBreak(), ::ubDisableSysCallBreak())
  KZ_LOCKED(int ueReadVerify(uint32_t* flag), ::ueReadVerify(flag))
  KZ_LOCKED(int ueSetVerify(uint32_t flag), ::ueSetVerify(flag))
  KZ_LOCKED(int ueReadTrigMode(uint32_t* mode), ::ueReadTrigMode(mode))
  KZ_LOCKED(int ueSetTrigMode(uint32_t mode), ::ueSetTrigMode(mode))
  KZ_LOCKED(int ugReadTraceInfoMcu(uint32_t* internal, uint32_t* external), ::ugReadTraceInfoMcu(internal, external))
  KZ_LOCKED(uint32_t ugGetRunModeOption(), ::ugGetRunModeOption())
  KZ_LOCKED(int ugSetRunMode(uint32_t mode), ::ugSetRunMode(mode))
  KZ_LOCKED(int upClearTimer(), ::upClearTimer())
  KZ_LOCKED(int ueCheckICache(), ::ueCheckICache())
  KZ_LOCKED(int ueReadICache(uint32_t* on), ::ueReadICache(on))
  KZ_LOCKED(int ueSetICache(uint32_t on), ::ueSetICache(on))
  KZ_LOCKED(int ueCheckDCache(), ::ueCheckDCache())
  KZ_LOCKED(int ueReadDCache(uint32_t* on), ::ueReadDCache(on))
  KZ_LOCKED(int ueSetDCache(uint32_t on), ::ueSetDCache(on))
  KZ_LOCKED(int ueCheckResource(), ::ueCheckResource())
  KZ_LOCKED(int ueReadResource(uint32_t* running), ::ueReadResource(running))
  KZ_LOCKED(int ueSetResource(uint32_t running), ::ueSetResource(running))
  KZ_LOCKED(int ueGetMonitorFunction(), ::ueGetMonitorFunction())
  KZ_LOCKED(int utCancelExtCodeEvents(uint32_t n, const uint32_t* numbers), ::utCancelExtCodeEvents(n, numbers))
  KZ_LOCKED(int utCancelExtDataEvents(uint32_t n, const uint32_t* numbers), ::utCancelExtDataEvents(n, numbers))
  KZ_LOCKED(int utSetEventMode(uint32_t mode), ::utSetEventMode(mode))
  KZ_LOCKED(int utResetTraceSettings(), ::utResetTraceSettings())
  KZ_LOCKED(int utRestoreEvents(), ::utRestoreEvents())
  KZ_LOCKED(int utRestoreTraceSettings(), ::utRestoreTraceSettings())
  KZ_LOCKED(int utRestoreEventUses(), ::utRestoreEventUses())
  void WinMgrCloseKind(uint32_t kind) override {
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrCloseKind(kind);
  }
  void WinMgrSendToKind(uint32_t kind) override {
    // No request goes with it, so the windows get no address, unlike the jump from a break page,
    // which sends one.
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kind, nullptr);
  }
  void ueGetEmlMemorySetting(uint32_t setting[4]) override {
    // The 4 in the parameter is not enforced by the language, since an array parameter is a
    // pointer; the caller has to supply four words.
    Lock held(EngineLock());
    ::ueGetEmlMemorySetting(setting);
  }
  void ueSetEmlMemorySetting(const uint32_t w[4]) override {
    // The engine takes the four words as separate arguments, so their order in the array matters
    // and matches the getter's array.
    Lock held(EngineLock());
    ::ueSetEmlMemorySetting(w[0], w[1], w[2], w[3]);
  }
  KZ_LOCKED(int ueApplyEmlMemory(), ::ueApplyEmlMemory())
  KZ_LOCKED(int PqdiKZEnvGetKZexInfoW(), ::PqdiKZEnvGetKZexInfoW())
  KZ_LOCKED(int ueGetRealtimeAreaCount(), ::ueGetRealtimeAreaCount())
  int ueFormatRealtimeHeader(std::string* text) override {
    // The zeroed buffer gives an empty heading if nothing is written. The answer is 0 whatever the
    // formatter did.
    char buffer[128] = {};
    {
      Lock held(EngineLock());
      ::ueFormatRealtimeHeader(buffer, sizeof buffer);
    }
    *text = buffer;
    return 0;
  }
  KZ_LOCKED(int ueReadRealtimeMonMap(TargetAddress* start, uint32_t area), ::ueReadRealtimeMonMap(start, area))
  int ueFormatRealtimeArea(uint32_t area, const TargetAddress* start, std::string* text) override {
    // Works like the heading: formatted under the lock, copied to the string after it, and
    // answered with 0.
    char buffer[128] = {};
    {
      Lock held(EngineLock());
      ::ueFormatRealtimeArea(area, start, buffer, sizeof buffer);
    }
    *text = buffer;
    return 0;
  }
  KZ_LOCKED(int ueSetRealtimeMonMap(const TargetAddress* start, uint32_t area), ::ueSetRealtimeMonMap(start, area))
  KZ_LOCKED(int PqdiKZMemSetKeepFlagW(uint32_t keep), ::PqdiKZMemSetKeepFlagW(keep))
  KZ_LOCKED(uint32_t umReadMemory(const TargetAddress* a, uint32_t unit, uint32_t count, void* buffer),
            ::umReadMemory(a, unit, count, buffer))
  int GetCpuClock(uint32_t* clock) override {
    CDebCore* core = GetDebCore();
    // Without a core the answer is -1 and the clock is not written.
    return core ? core->envSetting.GetFrequency(clock) : -1;
  }
  void SetCpuClock(uint32_t clock) override {
    // The clock goes to the core's settings without the engine lock taken here; with no core it is
    // dropped.
    if (CDebCore* core = GetDebCore()) core->envSetting.SetFrequency(clock);
  }
  uint32_t GetStoredClock() override {
    CDebCore* core = GetDebCore();
    // The 0 given without a core cannot be told from a stored 0.
    return core ? core->targetEnv.GetStoredClock() : 0;
  }
  uint32_t GetStoredAutoWait() override {
    CDebCore* core = GetDebCore();
    return core ? core->targetEnv.GetStoredAutoWait() : 0;
  }
  KZ_LOCKED(int ueReadAutoWait(uint32_t* wait), ::ueReadAutoWait(wait))
  KZ_LOCKED(int ueApplyAutoWait(uint32_t clock), ::ueApplyAutoWait(clock))
  KZ_LOCKED(int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* size), ::ueGetAccessBusWidth2(n, area, size))
  KZ_LOCKED(int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t size), ::ueSetAccessBusWidth2(area, size))
  KZ_LOCKED(int ueClearAccessBusWidth2(int32_t n), ::ueClearAccessBusWidth2(n))
  KZ_LOCKED(int ueGetInaccessibleArea(int32_t n, PqdiRange* area, uint32_t* attribute),
            ::ueGetInaccessibleArea(n, area, attribute))
  KZ_LOCKED(int ueInitInaccessibleAreas(), ::ueInitInaccessibleAreas())
  KZ_LOCKED(int ueSetInaccessibleArea(const PqdiRange* area, uint32_t attribute), ::ueSetInaccessibleArea(area, attribute))
  KZ_LOCKED(int PqdiChangeInfGetMemoryW(), ::PqdiChangeInfGetMemoryW())
#undef KZ_LOCKED
};

// Null means the production engine is in use. The pointer is neither owned nor guarded by a lock.
DlgEngine* g_installed = nullptr;

// Deletes every break the count and get functions list, last first; the
// first failure is the result (the others are still tried).
template <class Count, class Get, class Del>
int deleteEvery(Count count, Get get, Del del) {
  int result = 0;
  // Going down from the end keeps the lower indexes valid while entries disappear: with three
  // breaks the order is 2, 1, 0. Going up, deleting entry 0 would move the next one into its place
  // and it would be skipped. Only the low 16 bits of the count are used, and a count of 0 starts n
  // at -1, so nothing runs.
  for (int n = (count() & 0xFFFF) - 1; n >= 0; --n) {
    UbBreakRecord r{};
    // An entry that cannot be read is passed over and does not count as a failure.
    if (get(n, &r) != 0) continue;
    // Deletion goes by the address in the record, not by the index. If three deletions answer 0, 5
    // and 7, the result is 5.
    if (const int e = del(&r.address); e != 0 && result == 0) result = e;
  }
  return result;
}

}  // namespace

// Built on the virtual calls of this object, so an installed engine has its own list cleared and
// not the production one. In the production engine each of those calls takes the lock by itself,
// so the whole deletion is not one locked step.
int DlgEngine::DeleteAllBreaks() {
  return deleteEvery([this] { return ubGetBreakCount(); }, [this](int n, UbBreakRecord* r) { return ubGetBreak(n, r); },
                     [this](const TargetAddress* a) { return ubDeleteBreak(a); });
}

// The same walk over the data break calls; the code breaks are not touched.
int DlgEngine::DeleteAllDataBreaks() {
  return deleteEvery([this] { return ubGetDataBreakCount(); },
                     [this](int n, UbBreakRecord* r) { return ubGetDataBreak(n, r); },
                     [this](const TargetAddress* a) { return ubDeleteDataBreak(a); });
}

// Built on the first call and kept to the end of the program; later calls give the same object.
// The language makes this first construction happen once even with several threads.
DlgEngine& ProductionDlgEngine() {
  static EngineDlg engine;
  return engine;
}

// Looked up anew on each call, so an install takes effect from the next call on. A reference
// fetched earlier still points to the engine that was current then.
DlgEngine& DlgEng() { return g_installed ? *g_installed : ProductionDlgEngine(); }

// Only the pointer is stored: the caller keeps ownership and must keep the engine alive while it
// is installed. Passing null goes back to the production engine.
void DlgEngineInstall(DlgEngine* engine) { g_installed = engine; }

// The system-call table is the kernel's own (plain data, no target read).
const char* DlgEngine::uoGetSysCallNameAt(int n) { return ::uoGetSysCallNameAt(n); }
// Looks up by system call code, where the function before it takes a position in the table. The ::
// leads to the kernel function and not back to this method.
const char* DlgEngine::uoGetSysCallName(uint16_t code) { return ::uoGetSysCallName(code); }
// A null name is turned into an empty string, so the lookup does not receive a null pointer.
uint16_t DlgEngine::uoFindSysCall(const char* name) { return ::uoFindSysCall(name ? name : ""); }
