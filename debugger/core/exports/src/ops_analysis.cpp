// The analysis menu's operations: the trace window and its display modes,
// the source of a trace line, the trace detail, search and backtrace
// windows, the coverage, performance, object and real-time memory windows,
// the event, sequence, system call, map and debug function dialogs, the
// time measurement and the power-on debug switch; and the services the
// engine and the command language reach of them (voltage limits, the
// target environment's items, the windows a mode change closes, the set-up
// work around a switch of the monitoring function).
#include <cstring>

#include "core_ops.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgmod/dialogs.h"
#include "module_state.h"
#include "base/errors.h"
#include "base/perf.h"
#include "run/capabilities.h"
#include "run/events.h"
#include "run/kernel_objects.h"
#include "run/memory.h"
#include "run/ram_checker.h"
#include "run/trace.h"
#include "run/vectors.h"

using dbgmod::Core;

namespace {

constexpr uint32_t kStrTraceSettings = 8158, kStrEvent = 8140, kStrSequence = 8141, kStrEnvSheet = 8146, kStrBreakSheet = 8138;
constexpr uint16_t kErrEventMode = 1034, kErrSupplyVoltage = 1036;
constexpr uint32_t kRealtimeMemoryPage = 35743;
// The monitoring function of the real-time memory.
constexpr int kMonitorRealtimeMemory = 132;

CDebWndTemplate* templateOf(uint32_t kind) {
  CDebCore* core = Core();
  if (!core) return nullptr;
  core->winUpdater.CreateWindowClasses();
  return core->winUpdater.Template(kind);
}
bool isOpen(uint32_t kind) {
  CDebCore* core = Core();
  return core && core->winUpdater.WinMgrIsKindOpen(kind);
}
int openKind(uint32_t kind) {
  if (CDebWndTemplate* t = templateOf(kind)) t->Open(0, nullptr, nullptr);
  return 0;
}
int show(DebDialog which, uint32_t caption = 0, int page = 0, int32_t value = 0) {
  DebDialogData d;
  d.caption = caption;
  d.page = page;
  d.value = value;
  return DebDialogs::Instance().Show(which, d);
}
bool taskTrace() { return TheCoreCmdCore().taskTraceSupport() != 0; }

}  // namespace

bool AnalysisExtraEvents() {
  EngineLockGuard engine(EngineLock());
  return (ueMonitorId() & 0xFFF) == 356 && ueGetExtraEventLevel() != 0;
}

// ---- Trace

int TraceDisplayMode(int mode) {
  if (!isOpen(kWndTrace)) openKind(kWndTrace);
  if (!isOpen(kWndTrace)) return 0;
  DebWndRequest r;
  r.nCode = 25;
  r.nValue = uint32_t(mode);
  if (CDebWndTemplate* t = templateOf(kWndTrace)) t->Update(&r);
  return 0;
}

// Query 19, 20 or 21: only an answer of exactly 1 moves the source and
// disassembly windows to the line's address.
int TraceLineSource(uint32_t code) {
  CDebWndTemplate* trace = templateOf(kWndTrace);
  if (!trace || !isOpen(kWndTrace)) return 0;
  DebWndRequest q;
  q.nCode = code;
  if (trace->Query(&q) != 1) return 0;
  for (uint32_t kind : {uint32_t(kWndSource), uint32_t(kWndDisasm)}) {
    DebWndRequest r;
    r.nCode = 14;
    r.addr = q.addr;
    if (CDebWndTemplate* t = templateOf(kind)) t->Update(&r);
  }
  return 0;
}

int ShowTraceDetail() {
  int32_t first = 1, last = 0;
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = utGetFrameRange(&first, &last);
  }
  if (r != 0) return r;
  CDebWndTemplate* trace = templateOf(kWndTrace);
  if (!trace || !isOpen(kWndTrace) || first > last) return 0;
  // The caret frame's address answers only while the view shows frames.
  DebWndRequest q;
  q.nCode = 4;
  if (trace->Query(&q) != 1) return 0;
  show(DebDialog::TraceDetail);
  return 0;
}

int ClearTrace(bool task) {
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = task ? uoTrcClear() : utClear();
  }
  if (r != 0) ErrorsShow();
  if (CDebCore* core = Core()) core->winUpdater.WinMgrUpdateAll(0);
  return 0;
}

// ---- Performance, sequence and events

int OpenPerformanceSettings() {
  if (!AnalysisExtraEvents()) {
    show(DebDialog::EventSettings, kStrEvent);
    return 0;
  }
  uint32_t mode = 0;
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = utReadEventMode(&mode);
  }
  if (r != 0) ErrorsShow();
  else if (mode == 0) return dbgSetError(kErrEventMode);
  show(DebDialog::PerformanceSettings, kStrEvent);
  return 0;
}

int ShowSequence() {
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = utCheckEventMode(0);
  }
  if (r != 0) return -1;
  if (AnalysisExtraEvents()) show(DebDialog::SequenceSettings, kStrSequence);
  return 0;
}

// ---- Real-time memory window

namespace {
bool areaSet(const TargetAddress& a) { return a.offset != 0xFFFFFFFFu; }
// A failed read shows its errors and counts as not set: opening a pane at
// address 0 would monitor memory nobody asked for.
bool readArea(uint32_t n, TargetAddress* out) {
  // Not set unless the target says otherwise (a target without the read
  // leaves the record as it is).
  *out = TargetAddress{0xFFFFFFFFu, 0, 0};
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = ueReadRealtimeMonMap(out, n);
  }
  if (r != 0) {
    ErrorsShow();
    out->offset = 0xFFFFFFFFu;
    return false;
  }
  return true;
}
void openPane(const TargetAddress& area, uint32_t pane) {
  openKind(kWndRealtimeMemory);
  DebWndRequest r;
  r.nCode = 3;
  r.addr = area;
  r.nValue = pane;
  if (CDebWndTemplate* t = templateOf(kWndRealtimeMemory)) t->Update(&r);
}
}  // namespace

int ShowRealtimeMemoryWindow() {
  CDebCore* core = Core();
  if (!core) return -1;
  {
    EngineLockGuard engine(EngineLock());
    umClearBusStatus();
  }
  if (isOpen(kWndRealtimeMemory)) return openKind(kWndRealtimeMemory);
  if (core->debSetting.GetWindowKindValue(kWndRealtimeMemory, nullptr) == 1)
    core->debSetting.SetWndState(kWndRealtimeMemory, 0, nullptr);
  TargetAddress a0{}, a1{};
  bool failed = !readArea(0, &a0);
  if (!areaSet(a0)) {
    if (!failed) failed = !readArea(1, &a1);
    if (failed) return 0;
    if (!areaSet(a1)) {
      if (!show(DebDialog::EnvSheet, kStrEnvSheet, EnvSheetSelectPage(kRealtimeMemoryPage, DebDialogs::Instance().EnvSheetPages())))
        return 0;
      if (!readArea(0, &a0)) return 0;
      if (!areaSet(a0) && (!readArea(1, &a0) || !areaSet(a0))) return 0;
    } else {
      a0 = a1;
    }
    openPane(a0, 1);
    return 0;
  }
  openPane(a0, 1);
  if (readArea(1, &a1) && areaSet(a1)) openPane(a1, 2);
  return 0;
}

// ---- Power-on debug

int TogglePowerOnDebug() {
  CDebCore* core = Core();
  if (!core) return -1;
  int32_t mode;
  {
    EngineLockGuard engine(EngineLock());
    mode = ueGetPowerOnDebugMode();
  }
  const auto defaults = [] {
    double high = 0, low = 0;
    ueGetVoltageLimits(&high, &low);
    ueSetWatchVolt(high, low);
  };
  if (mode == 1) {
    EngineLockGuard engine(EngineLock());
    ueSetPowerOnDebugMode(0);
    defaults();
  } else if (mode == 0) {
    if (show(DebDialog::UserVoltage) != 1) return 0;
    double high = 0, low = 0;
    EnvGetVoltLimits(&high, &low);
    int r;
    {
      EngineLockGuard engine(EngineLock());
      ueSetPowerOnDebugMode(1);
      r = ueSetWatchVolt(high, low);
      if (r != 0) ueSetPowerOnDebugMode(0);
    }
    if (r != 0) {
      ErrorPush(kErrSupplyVoltage);
      ErrorsShow();
      core->UpdateStatusPanes();
      return -1;
    }
    uint32_t present = 1;
    {
      EngineLockGuard engine(EngineLock());
      r = ueReadUserVolt(&present);
      // Without a user voltage (or when it cannot be read) the defaults
      // go back to the emulator.
      if (r != 0 || present == 0) {
        defaults();
        ueSetPowerOnDebugMode(0);
      }
    }
    if (r != 0) {
      core->UpdateStatusPanes();
      return -1;
    }
    if (present == 0) {
      ErrorPush(kErrSupplyVoltage);
      ErrorsShow();
      core->UpdateStatusPanes();
      return -1;
    }
  }
  core->UpdateStatusPanes();
  return 0;
}

// ---- Services of the engine and the command language

void EnvGetVoltLimits(double* high, double* low) {
  *high = *low = 0;
  if (CDebCore* core = Core()) core->envSetting.GetVoltLimits(high, low);
}
void EnvSetVoltLimitHigh(double v) {
  if (CDebCore* core = Core()) core->envSetting.SetVoltLimitHigh(v);
}
void EnvSetVoltLimitLow(double v) {
  if (CDebCore* core = Core()) core->envSetting.SetVoltLimitLow(v);
}
int EnvItemBlock(int list, uint32_t index, MapAreaRecord* out) {
  CDebCore* core = Core();
  return core ? core->targetEnv.EnvGetItemBlock(index, out, list) : -1;
}
uint32_t EnvItemCount(int list) {
  CDebCore* core = Core();
  return core ? core->targetEnv.EnvGetItemWord(list) : 0;
}

void CloseAnalysisWindow(uint32_t kind) {
  CDebCore* core = Core();
  if (core && core->winUpdater.WinMgrIsKindOpen(kind)) core->winUpdater.WinMgrCloseKind(kind);
}

// The settings that depend on the monitoring function, kept in the
// settings' image across the switch.
int SaveMonitorSetup() {
  CDebCore* core = Core();
  return core ? core->SettingsRefreshMeasure() : -1;
}
int RestoreMonitorSetup() {
  CDebCore* core = Core();
  return core ? core->SettingsRefreshAnalysis() : -1;
}

int BeforeMonitorSwitch() {
  CDebCore* core = Core();
  if (!core) return 0;
  SaveMonitorSetup();
  int function;
  {
    EngineLockGuard engine(EngineLock());
    function = ueGetMonitorFunction();
  }
  if (function != kMonitorRealtimeMemory) {
    CloseAnalysisWindow(kWndRamChecker);
    EngineLockGuard engine(EngineLock());
    ukEnable(0);
  } else {
    CloseAnalysisWindow(kWndRealtimeMemory);
  }
  return 0;
}

int AfterMonitorSwitch() {
  CDebCore* core = Core();
  if (!core) return 0;
  int r;
  {
    EngineLockGuard engine(EngineLock());
    if (ueGetMonitorFunction() != kMonitorRealtimeMemory) {
      r = ukReset();
      uint32_t mode = 1;
      if (utReadEventMode(&mode) == 0 && mode == 0) ugSetRunMode(3);
    } else {
      r = ueInitRealtimeMonMap();
    }
  }
  RestoreMonitorSetup();
  core->winUpdater.WinMgrUpdateAll(kChgBreaks);
  return r;
}

// The engine reaches the monitoring switch's work through the core.
const bool g_monitorHooks = [] {
  MonitorSwitchHooksOf().before = &BeforeMonitorSwitch;
  MonitorSwitchHooksOf().after = &AfterMonitorSwitch;
  return true;
}();

// ---- The menu's table

int AnalysisMenuOperation(uint32_t id, const DebCmdRequest* r, bool* handled) {
  *handled = true;
  switch (id) {
    case 35440: return openKind(kWndTrace);
    case 35441: return TraceDisplayMode(1);
    case 35442: return TraceDisplayMode(0);
    case 35443: return TraceDisplayMode(2);
    case 35458: return taskTrace() ? TraceDisplayMode(4) : 0;
    case 35444: return show(DebDialog::TraceSettings, kStrTraceSettings, 0), 0;
    case 35459:
      // The sheet's task trace page exists only with task-trace support.
      return taskTrace() ? (show(DebDialog::TraceSettings, kStrTraceSettings, 1), 0) : 0;
    case 35445: return show(DebDialog::TraceSearch), 0;
    case 35460: return taskTrace() ? (show(DebDialog::TraceSearch), 0) : 0;
    case 35449: return ClearTrace(false);
    case 35461: return taskTrace() ? ClearTrace(true) : 0;
    case 35450:
      show(DebDialog::Backtrace);
      return TraceLineSource(19);
    case 35451: return TraceLineSource(19);
    case 35452: return TraceLineSource(20);
    case 35453: return TraceLineSource(21);
    case 35454: return ShowTraceDetail();
    case 35466: return openKind(kWndCoverage);
    case 35472: return AnalysisExtraEvents() ? openKind(kWndPerformance) : 0;
    case 35473: return AnalysisExtraEvents() ? (show(DebDialog::PerformanceControl), 0) : 0;
    case 35474: return AnalysisExtraEvents() ? (show(DebDialog::PerformanceDisplay), 0) : 0;
    case 35475: {
      if (!AnalysisExtraEvents()) return 0;
      int c;
      {
        EngineLockGuard engine(EngineLock());
        c = pfmClear();
      }
      if (c != 0) ErrorsShow();
      if (CDebCore* core = Core()) core->winUpdater.WinMgrUpdateAll(0);
      return 0;
    }
    case 35490: return openKind(kWndRtosObjects);
    case 35491: {
      const bool preset = r && (r->flags & DebCmdRequest::kNumber);
      show(DebDialog::SystemCall, 0, 0, preset ? r->number : -1);
      // What the dialog left pending.
      ErrorsShow();
      return 0;
    }
    case 35492: return ShowRealtimeMemoryWindow();
    // The break sheet on its task dispatch (3) or system-call (4) page.
    case 35564: return show(DebDialog::BreakSheet, kStrBreakSheet, 3), 0;
    case 35565: return show(DebDialog::BreakSheet, kStrBreakSheet, 4), 0;
    case 35560: return TogglePowerOnDebug();
    case 35600: return show(DebDialog::EventSettings, kStrEvent), 0;
    case 35601: return ShowSequence();
    case 35611: return show(DebDialog::TimeMeasure), 0;
    case 35700: return show(DebDialog::MemoryMap), 0;
    case 35727: return show(DebDialog::DebugFunction), 0;
    default:
      *handled = false;
      return 0;
  }
}
