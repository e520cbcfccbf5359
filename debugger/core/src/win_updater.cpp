// The window update manager.
#include "kzdbg/win_updater.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/clock.h"
#include "run/breaks.h"
#include "run/kernel_objects.h"
#include "run/memory.h"
#include "run/trace.h"

namespace {

constexpr uint32_t kStrAbortText = 9035, kStrUpdating = 9390;
constexpr uint32_t kTableKinds[CWinUpdater::kTemplates] = {
    kWndSymbol,   kWndDisasm,      kWndRegister, kWndMemory,     kWndLocals,   kWndWatch1,         kWndWatch2,
    kWndWatch3,   kWndWatch4,      kWndCommand,  kWndRtosObjects, kWndTrace,   0,                  kWndCoverage,
    kWndPerformance, kWndSource,   kWndSequencer, kWndTerminal,  kWndRealtimeMemory, kWndRamChecker};

WndTemplateFactory g_factory = nullptr;
WinUpdaterHooks g_updaterHooks;
bool g_programLoaded = false;

bool batch() { return g_updaterHooks.batchActive && g_updaterHooks.batchActive(); }

// The first matching bit of a row gives the code (0: the row sends nothing).
struct Rule {
  uint32_t bit, code;
};
template <size_t N>
int firstCode(uint32_t bits, const Rule (&rules)[N]) {
  for (const Rule& r : rules)
    if (bits & r.bit) return int(r.code);
  return -1;
}

}  // namespace

void SetWndTemplateFactory(WndTemplateFactory factory) { g_factory = factory; }
WinUpdaterHooks& WinUpdaterHooksOf() { return g_updaterHooks; }

void SetProgramLoadedChange() { g_programLoaded = true; }

uint32_t EngineChangeBits() {
  if (g_updaterHooks.engineChanges) return g_updaterHooks.engineChanges();
  uint32_t bits = 0;
  if (g_programLoaded) bits |= kChgLoaded;
  if (PqdiChangeInfGetPCW()) bits |= kChgPc;
  if (PqdiChangeInfGetRegisterW()) bits |= kChgRegisters;
  if (ubIsBreakChanged()) bits |= kChgBreaks;
  if (PqdiChangeInfGetMemoryW() || umGetChangedMemory()) bits |= kChgMemory;
  if (PqdiChangeInfGetSelRegW()) bits |= kChgSelRegisters;
  // The trace or the kernel's task trace was cleared.
  if (utIsTraceChanged()) bits |= kChgTrace;
  if (utIsDisplayChanged()) bits |= kChgTaskTrace;
  return bits;
}

void ClearEngineChangeBits() {
  if (g_updaterHooks.clearChanges) {
    g_updaterHooks.clearChanges();
    return;
  }
  g_programLoaded = false;
  PqdiChangeInfClearPCW();
  PqdiChangeInfClearRegisterW();
  PqdiChangeInfClearSelRegW();
  PqdiChangeInfClearMemoryW();
  ubClearBreakChanged();
  umClearChangedMemory();
  utClearTraceChanged();
  utClearDisplayChanged();
}

CWinUpdater::~CWinUpdater() {
  if (created_)
    for (CDebWndTemplate*& t : templates_) {
      delete t;
      t = nullptr;
    }
}

void CWinUpdater::CreateWindowClasses() {
  if (created_) return;
  for (int i = 0; i < kTemplates; ++i) {
    if (!kTableKinds[i]) continue;
    templates_[i] = g_factory ? g_factory(kTableKinds[i]) : nullptr;
    if (!templates_[i]) templates_[i] = new CDebWndTemplate(kTableKinds[i]);
  }
  created_ = 1;
}

CDebWndTemplate* CWinUpdater::Template(uint32_t kind) const {
  for (int i = 0; i < kTemplates; ++i)
    if (kTableKinds[i] == kind && kind) return templates_[i];
  return nullptr;
}

bool CWinUpdater::ReplaceTemplate(uint32_t kind, CDebWndTemplate* t) {
  for (int i = 0; i < kTemplates; ++i)
    if (kTableKinds[i] == kind && kind) {
      std::replace(open_.begin(), open_.end(), templates_[i], t);
      std::replace(sources_.begin(), sources_.end(), templates_[i], t);
      delete templates_[i];
      templates_[i] = t;
      return true;
    }
  return false;
}

CDebWndTemplate* CWinUpdater::first(uint32_t kind) const {
  for (CDebWndTemplate* t : open_)
    if (t->GetKind() == kind) return t;
  return nullptr;
}

int CWinUpdater::WinMgrSendToKind(uint32_t kind, DebWndRequest* request) {
  DebWndRequest plain;
  DebWndRequest* r = request ? request : &plain;
  int ok = 1;
  for (CDebWndTemplate* t : std::vector<CDebWndTemplate*>(open_))
    if (t->GetKind() == kind && t->Update(r) == 0) ok = 0;
  if (IsSourceKind(kind))
    if (CDebWndTemplate* s = Template(kWndSource); s && s->Update(r) == 0) ok = 0;
  return ok;
}

int CWinUpdater::serve(uint32_t kind, uint32_t code, uint32_t sub) {
  DebWndRequest r;
  r.nCode = code;
  r.nValue = sub;
  return WinMgrSendToKind(kind, &r);
}

bool CWinUpdater::progressStep() {
  DebCoreUi& ui = CoreUi();
  if (progressShown_) {
    if (ui.progressAbortPressed()) {
      if (!batch()) ui.progressClose();
      progressShown_ = batch() ? 1 : 0;
      return false;
    }
    ui.progressPosition(uint32_t(15 - --countdown_ + 1));
    return true;
  }
  const uint64_t now = kzsys::monotonic_ms();
  if (now - intervalStart_ > 1000) {
    ui.progressOpen(CoreString(kStrAbortText));
    ui.progressHeading(CoreString(kStrUpdating));
    ui.progressRange(0, uint32_t(countdown_ < 1 ? 10 : countdown_));
    ui.progressPosition(1);
    progressShown_ = 1;
  }
  --countdown_;
  return true;
}

int CWinUpdater::WinMgrUpdateAll(int32_t extraBits) {
  uint32_t bits = extraBits == -1 ? ~uint32_t(kChgLoaded) : uint32_t(extraBits);
  bits |= EngineChangeBits();
  if (bits == 0) return 1;
  countdown_ = 15;
  progressShown_ = 0;
  intervalStart_ = kzsys::monotonic_ms();
  ErrorsShow();
  int result = 1;
  const auto send = [&](uint32_t kind, int code, uint32_t sub = 0) {
    if (code >= 0 && serve(kind, uint32_t(code), sub) == 0) result = 0;
  };
  static const Rule kSymbol[] = {{kChgLoaded, 6}};
  static const Rule kSource[] = {{kChgLoaded, 6}, {kChgPc, 7},     {kChgRegisters, 8},
                                 {kChgScope, 9},  {kChgBreaks, 10}, {kChgMemory, 11}};
  static const Rule kMemory[] = {{kChgLoaded, 6}, {kChgPc, 7}, {kChgMemory, 11}};
  static const Rule kRegister[] = {{kChgLoaded, 6}, {kChgPc, 7}, {kChgRegisters, 8}, {kChgScope, 9},
                                   {kChgSelRegisters, 32}};
  static const Rule kTrace[] = {{kChgLoaded, 6},        {kChgPc, 7},        {kChgRegisters, 8},
                                {kChgTraceDisplay, 13}, {kChgTaskTrace, 15}, {kChgTrace, 12}};
  static const Rule kWatch[] = {{kChgLoaded, 6}, {kChgPc, 7}, {kChgRegisters, 8}, {kChgScope, 9}, {kChgMemory, 11}};
  static const Rule kRtos[] = {{kChgPc, 7}, {kChgRegisters, 8}, {kChgScope, 9}, {kChgMemory, 11}};
  static const Rule kCoverage[] = {{kChgPc, 7}, {kChgCoverage, 0}};
  static const Rule kPerformance[] = {{kChgPc, 7}, {kChgPerformance, 0}};
  static const Rule kSequencer[] = {{kChgSequencer, 0}, {kChgTrace, 12}};
  static const Rule kRamChecker[] = {{kChgRamChecker, 34}, {kChgLoaded, 6}, {kChgMemory, 11}, {kChgTrace, 12}};

  bool aborted = false;
  const auto step = [&] {
    if (!aborted && !progressStep()) aborted = true;
    return !aborted;
  };
  do {
    send(kWndSymbol, firstCode(bits, kSymbol));
    if (!step()) break;
    send(kWndSource, firstCode(bits, kSource));
    if (!step()) break;
    send(kWndDisasm, firstCode(bits, kSource));
    if (!step()) break;
    send(kWndMemory, firstCode(bits, kMemory));
    if (!step()) break;
    int reg = firstCode(bits, kRegister);
    if (reg < 0 && (bits & kChgMemory)) {
      PqdiExecStatus status{};
      int read = 0;
      {
        EngineLockGuard engine(EngineLock());
        read = PqdiExecReadStatusMCUW(&status);
      }
      if (read != 0) {
        if (progressShown_ && !batch()) CoreUi().progressClose();
        return -1;
      }
      if (status.runState == 2) reg = 11;
    }
    send(kWndRegister, reg);
    if (!step()) break;
    send(kWndTrace, firstCode(bits, kTrace));
    if (!step()) break;
    for (uint32_t kind : {kWndWatch1, kWndWatch2, kWndWatch3, kWndWatch4, kWndLocals})
      send(kind, firstCode(bits, kWatch));
    if (!step()) break;
    send(kWndRtosObjects, firstCode(bits, kRtos));
    if (!step()) break;
    send(kWndCoverage, firstCode(bits, kCoverage));
    if (!step()) break;
    send(kWndPerformance, firstCode(bits, kPerformance));
    if (!step()) break;
    send(kWndSequencer, firstCode(bits, kSequencer));
    if (!step()) break;
    if (bits & kChgMemory) {
      send(kWndRealtimeMemory, 11);
    } else if (bits & kChgRealtimeMemory) {
      send(kWndRealtimeMemory, 33, 1);
      send(kWndRealtimeMemory, 33, 2);
    }
    if (!step() || !step()) break;
    send(kWndRamChecker, firstCode(bits, kRamChecker));
    if (!step()) break;
  } while (false);
  if (aborted) return result;
  if ((bits & kChgPc) && g_updaterHooks.refreshPc) g_updaterHooks.refreshPc();
  if ((bits & kChgRegisters) && g_updaterHooks.refreshRegisters) g_updaterHooks.refreshRegisters();
  if ((bits & kChgLoaded) && g_updaterHooks.workspaceLoaded) g_updaterHooks.workspaceLoaded();
  {
    EngineLockGuard engine(EngineLock());
    ClearEngineChangeBits();
  }
  if (progressShown_ && !batch()) CoreUi().progressClose();
  return result;
}

int CWinUpdater::WinMgrGetActiveKind() { return g_updaterHooks.activeKind ? g_updaterHooks.activeKind() : -1; }

int CWinUpdater::WinMgrSendToActive(DebWndRequest* request) {
  const int kind = WinMgrGetActiveKind();
  return kind < 0 ? 0 : WinMgrSendToKind(uint32_t(kind), request);
}

int CWinUpdater::WinMgrIsKindOpen(uint32_t kind) const { return first(kind) ? 1 : 0; }

void CWinUpdater::WinMgrRegisterWindow(CDebWndTemplate* t) {
  if (!t) return;
  const uint32_t group = t->GetKind() & 0xF000;
  if (group == 0x1000) open_.push_back(t);
  else if (group == 0x2000) sources_.push_back(t);
}

void CWinUpdater::WinMgrUnregisterWindow(uint32_t kind) {
  const auto it = std::find_if(open_.begin(), open_.end(), [kind](CDebWndTemplate* t) { return t->GetKind() == kind; });
  if (it != open_.end()) open_.erase(it);
}

void CWinUpdater::WinMgrUnregisterSource(uint32_t kind, const char* name) {
  if (!IsSourceKind(kind) || sources_.empty()) return;
  sources_.erase(sources_.begin());
  if (g_updaterHooks.forgetSource) g_updaterHooks.forgetSource(name);
}

const char* CWinUpdater::WinMgrLastSourceName(uint32_t kind) const {
  return IsSourceKind(kind) && !sources_.empty() ? sources_.back()->GetName() : nullptr;
}

int CWinUpdater::WinMgrQueryKind(uint32_t kind) {
  DebWndRequest r;
  r.nCode = 12;
  CDebWndTemplate* t = first(kind);
  if (!t && IsSourceKind(kind)) t = Template(kWndSource);
  return t ? t->Query(&r) : 0;
}

void CWinUpdater::WinMgrSaveWindowStates() {
  for (CDebWndTemplate* t : open_) {
    DebWndRequest r;
    r.nCode = 1;
    t->Query(&r);
  }
  if (CDebWndTemplate* s = Template(kWndSource))
    for (CDebWndTemplate* w : sources_) {
      DebWndRequest r;
      r.nCode = 1;
      r.pszText = const_cast<char*>(w->GetName());
      s->Query(&r);
    }
}

int CWinUpdater::WinMgrExecute6(uint32_t kind, uint32_t a, uint32_t b, const char* text) {
  DebWndRequest r;
  r.nCode = 6;
  r.nValue = a;
  r.nValue2 = b;
  r.pszText = const_cast<char*>(text);
  CDebWndTemplate* t = first(kind);
  if (!t && IsSourceKind(kind)) t = Template(kWndSource);
  return t ? t->Execute(&r) : 0;
}

int CWinUpdater::WinMgrExecute7(uint32_t kind) {
  DebWndRequest r;
  r.nCode = 7;
  CDebWndTemplate* t = first(kind);
  if (!t && IsSourceKind(kind)) t = Template(kWndSource);
  return t ? t->Execute(&r) : 0;
}

void CWinUpdater::WinMgrRefreshAll() {
  DebWndRequest r;
  for (CDebWndTemplate* t : std::vector<CDebWndTemplate*>(open_)) t->Update(&r);
  if (CDebWndTemplate* s = Template(kWndSource)) s->Update(&r);
}

int CWinUpdater::WinMgrQueryActive(DebWndRequest* request) {
  const int kind = WinMgrGetActiveKind();
  if (kind < 0) return 0;
  CDebWndTemplate* t = IsSourceKind(uint32_t(kind)) ? Template(kWndSource) : Template(uint32_t(kind));
  return t ? t->Query(request) : 0;
}

int CWinUpdater::WinMgrExecuteActive(DebWndRequest* request) {
  const int kind = WinMgrGetActiveKind();
  if (kind < 0) return 0;
  CDebWndTemplate* t = IsSourceKind(uint32_t(kind)) ? Template(kWndSource) : Template(uint32_t(kind));
  return t ? t->Execute(request) : 0;
}

void CWinUpdater::WinMgrCloseKind(uint32_t kind) {
  if (CDebWndTemplate* t = first(kind)) t->Close(nullptr);
}

int CWinUpdater::WinMgrCloseActive() {
  const int kind = WinMgrGetActiveKind();
  if (kind < 0) return 0;
  if (IsSourceKind(uint32_t(kind))) {
    WinMgrCloseSource();
    return 1;
  }
  CDebWndTemplate* t = first(uint32_t(kind));
  if (!t) return 0;
  t->Close(nullptr);
  return 1;
}

void CWinUpdater::WinMgrCloseSource() {
  if (CDebWndTemplate* s = Template(kWndSource)) s->Close(s->GetName());
}

void CWinUpdater::WinMgrCloseAll(int keepCommandWindow, const std::vector<std::string>& sourceNames) {
  for (CDebWndTemplate* t : std::vector<CDebWndTemplate*>(open_))
    if (!(keepCommandWindow && t->GetKind() == kWndCommand)) t->Close(nullptr);
  if (CDebWndTemplate* s = Template(kWndSource))
    for (const std::string& name : sourceNames) s->Close(name.c_str());
  // Without names every source window goes.
  if (sourceNames.empty())
    if (CDebWndTemplate* s = Template(kWndSource)) s->Close(nullptr);
}

int CWinUpdater::MonitorInterval() {
  CDebWndTemplate* t = Template(kWndRamChecker);
  return t ? t->MonitorInterval() : 0;
}
int CWinUpdater::MonitorPrepare() {
  CDebWndTemplate* t = Template(kWndRamChecker);
  return t ? t->MonitorPrepare() : 1;
}
void CWinUpdater::MonitorStart() {
  if (CDebWndTemplate* t = Template(kWndRamChecker)) t->MonitorStart();
}
void CWinUpdater::MonitorTick() {
  if (CDebWndTemplate* t = Template(kWndRamChecker)) t->MonitorTick();
}
void CWinUpdater::MonitorEnd() {
  if (CDebWndTemplate* t = Template(kWndRamChecker)) t->MonitorEnd();
}

int CWinUpdater::MonitorRefresh() {
  const auto setting = [](int which) { return g_updaterHooks.monitorSetting ? g_updaterHooks.monitorSetting(which) : 0u; };
  if (g_updaterHooks.runsPolled && !g_updaterHooks.runsPolled()) return 1;
  if (open_.empty() && sources_.empty()) return 1;
  if (g_updaterHooks.stopRecordValid && !g_updaterHooks.stopRecordValid()) return 1;
  const uint32_t mode = setting(0), memory = setting(1), watch = setting(2), object = setting(3),
                 realtime = setting(4);
  int result = 1;
  for (CDebWndTemplate* t : std::vector<CDebWndTemplate*>(open_)) {
    const uint32_t k = t->GetKind();
    const bool monitored = (k == kWndMemory && mode == 0 && memory) ||
                           ((k == kWndWatch1 || k == kWndWatch2 || k == kWndWatch3 || k == kWndWatch4) && watch) ||
                           (k == kWndRtosObjects && mode == 0 && object) || (k == kWndRealtimeMemory && realtime);
    if (!monitored) continue;
    DebWndRequest r;
    r.nCode = 36;
    if (t->Update(&r) == 0) result = 0;
  }
  return result;
}
