// The message map's entries and the update handlers' rules.
#include "cmdstate.h"

#include <mutex>

#include "../core/exports/src/module_state.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/win_updater.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgmod/exports.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/target_calls.h"

namespace dbgmod {

namespace {

// The ranges do not overlap, so the order of the scan in UpdateHandlerOf does not matter; 35436 is
// cut out of the Debug block because its handler also drives a popup entry. An id in a gap, such
// as 35495, gets no update handler.
const std::vector<MapEntry> kUpdateRanges = {
    {MapEntryKind::Update, 35400, 35435, UpdateHandler::Debug},
    {MapEntryKind::Update, 35437, 35492, UpdateHandler::Debug},
    {MapEntryKind::Update, 35516, 35518, UpdateHandler::Debug},
    {MapEntryKind::Update, 35497, 35515, UpdateHandler::Debug},
    {MapEntryKind::Update, 35542, 35542, UpdateHandler::Debug},
    {MapEntryKind::Update, 35436, 35436, UpdateHandler::WatchWindow1},
    {MapEntryKind::Update, 35550, 35578, UpdateHandler::Run},
    {MapEntryKind::Update, 35581, 35581, UpdateHandler::Run},
    {MapEntryKind::Update, 35600, 35614, UpdateHandler::Event},
    {MapEntryKind::Update, 35700, 35745, UpdateHandler::Setup},
    {MapEntryKind::Update, 35493, 35493, UpdateHandler::Bar},
    {MapEntryKind::Update, 35494, 35494, UpdateHandler::Bar},
};

// A caps function supplied in the inputs takes precedence over the engine, so the rules can be
// evaluated on given values alone.
uint32_t capsOf(const UpdateInputs& in, uint32_t id) { return in.caps ? in.caps(id) : ueGetCmdCapsOf(id); }

}  // namespace

// Built once on the first call. It copies kUpdateRanges, so that call must come after this file's
// static initialisation.
const std::vector<MapEntry>& MessageMap() {
  static const std::vector<MapEntry> map = [] {
    std::vector<MapEntry> v;
    for (const DebCommandRow& r : DebCommandTable()) {
      // These rows get entries of their own kinds below; as Command entries, DebugCommandMap would
      // bind them to DebCommandHandle.
      if (r.kind == DebCmdKind::BarToggle || r.kind == DebCmdKind::FlagRegister) continue;
      v.push_back({MapEntryKind::Command, r.id, r.id, UpdateHandler::None});
    }
    v.push_back({MapEntryKind::BarToggle, 35493, 35493, UpdateHandler::None});
    v.push_back({MapEntryKind::BarToggle, 35494, 35494, UpdateHandler::None});
    v.push_back({MapEntryKind::Notification, 35499, 35499, UpdateHandler::None});
    v.insert(v.end(), kUpdateRanges.begin(), kUpdateRanges.end());
    return v;
  }();
  return map;
}

UpdateHandler UpdateHandlerOf(uint32_t id) {
  for (const MapEntry& e : kUpdateRanges)
    if (id >= e.first && id <= e.last) return e.update;
  return UpdateHandler::None;
}

bool HasCommandHandler(uint32_t id) {
  // Update entries are skipped because their ranges span ids without a command. The notification
  // 35499 does count here, although DebugCommandMap binds no handler to it.
  for (const MapEntry& e : MessageMap())
    if (e.kind != MapEntryKind::Update && id >= e.first && id <= e.last) return true;
  return false;
}

int EnabledFor(uint32_t id, const UpdateInputs& in) {
  // An id without an engine command index is disabled before its capabilities are asked for.
  if (ueCommandIndex(id) < 0) return 0;
  return CommandEnabledFor(id, capsOf(in, id), in.state);
}

// Only decides; onUpdate applies the result to the menus and clears the errors. A negative enabled
// or checked makes onUpdate leave that property alone.
UpdateResult UpdateCommand(uint32_t id, const UpdateInputs& in) {
  UpdateResult r;
  const UpdateHandler h = UpdateHandlerOf(id);
  if (h == UpdateHandler::None) return r;
  r.handled = true;
  // Must return before any other input is read: for the bar ids onUpdate fills in barVisible only
  // and never calls CollectUpdateInputs.
  if (h == UpdateHandler::Bar) {
    r.checked = in.barVisible[id == 35493 ? 0 : 1] ? 1 : 0;
    return r;
  }
  r.refreshText = true;
  auto pending2203 = [&]() { return in.firstError == 0x2203; };
  switch (h) {
    case UpdateHandler::Debug: {
      // The id offset picks the option: 35407 gives index 1, which CollectUpdateInputs fills from
      // srcMultiMode.
      if (id >= 35406 && id <= 35408) {
        if (in.sessionDebugType == -1) r.enabled = 0;
        else r.checked = in.sourceOptions[id - 35406] ? 1 : 0;
        break;
      }
      // The position in this array is the index into flags, and so into the core's targetStatus.
      // The order is not numeric: 35414 is at position 1 and reads flags[1], so sorting the ids
      // would show the wrong flags.
      static const uint32_t kFlagIds[7] = {35415, 35414, 35417, 35418, 35419, 35420, 35542};
      int flag = -1;
      for (int i = 0; i < 7; ++i)
        if (kFlagIds[i] == id) flag = i;
      if (flag >= 0) {
        if (id == 35542 && !in.chipSV) {
          r.enabled = 0;
        } else if (in.sessionDebugType == -1) {
          r.enabled = 0;
        } else {
          // Only the value 1 shows as checked; any other value shows as unchecked.
          r.checked = in.flags[flag] == 1 ? 1 : 0;
          r.enabled = EnabledFor(id, in);
        }
        break;
      }
      if (id == 35413 || id == 35416 || (id >= 35499 && id <= 35503)) {
        r.enabled = 0;
        break;
      }
      if (id == 35440) {
        // Stays available when either of the two commands is allowed.
        r.enabled = (EnabledFor(35440, in) || EnabledFor(35458, in)) ? 1 : 0;
        break;
      }
      r.enabled = EnabledFor(id, in);
      break;
    }
    case UpdateHandler::WatchWindow1: {
      const int e = EnabledFor(35436, in) ? 1 : 0;
      r.popups.push_back({2, 8, e != 0});
      r.enabled = e;
      break;
    }
    case UpdateHandler::Event:
      r.enabled = EnabledFor(id, in);
      break;
    case UpdateHandler::Setup:
      if (id == 35703) {
        // The popup entry follows the started state, while the command itself follows the enabling
        // rule, so the two can differ.
        r.popups.push_back({4, 2, in.started != 0});
        r.enabled = EnabledFor(35703, in);
      } else if (id == 35727) {
        r.enabled = in.monitorChoice ? EnabledFor(35727, in) : 0;
      } else {
        r.enabled = EnabledFor(id, in);
      }
      break;
    case UpdateHandler::Run: {
      int e = 0;
      // A pending 0x2203 overrides the rule and asks for the errors to be cleared. The started
      // check at the end still applies: with started 0 and 0x2203 pending, e becomes 1 and then 0,
      // yet clearErrors stays set.
      auto defaultRule = [&]() {
        e = EnabledFor(id, in);
        if (pending2203()) {
          e = 1;
          r.clearErrors = true;
        }
      };
      if (id == 35550) {
        r.popups.push_back({3, 0, in.started != 0});
        defaultRule();
      } else if (id == 35558 || id == 35559) {
        // Does not consult the enabling rule: the active window must answer request 4, which
        // supplies an address, and the target must be stopped.
        e = in.mainWindow && in.activeAnswers4 && !in.state.executing ? 1 : 0;
        if (pending2203()) {
          e = 1;
          r.clearErrors = true;
        }
      } else if (id == 35560) {
        r.checked = in.powerOnMode == 1 ? 1 : 0;
        e = EnabledFor(35560, in);
      } else if (id == 35561) {
        e = EnabledFor(35561, in);
      } else if (id == 35567 || id == 35581) {
        e = !in.state.executing && in.mainWindow && in.activeIsDebugger && in.activeAnswers4 ? 1 : 0;
        // 35581 also needs a break at the cursor, which may come from the values cached by
        // CollectUpdateInputs.
        if (id == 35581 && !in.breakAtCursor) e = 0;
      } else if (id == 35570) {
        // Works the other way round from its neighbours: it needs a running target, and a pending
        // 0x2203 disables it. With the rule at 1, executing 1 and 0x2203 pending, e goes 1, 1, 0.
        // The errors are left alone when the rule already refuses.
        e = EnabledFor(35570, in);
        if (e) {
          e = in.state.executing ? 1 : 0;
          if (pending2203()) {
            e = 0;
            r.clearErrors = true;
          }
        }
      } else if (id == 35571) {
        r.popups.push_back({3, 2, in.started != 0});
        defaultRule();
      } else if (id == 35572) {
        // The text switches with the started state. Returning here skips the started check below,
        // which would otherwise disable the item before debugging has started.
        r.text = in.started ? 8931 : 8930;
        r.enabled = 1;
        return r;
      } else if (id == 35573) {
        e = EnabledFor(35573, in);
        if (pending2203()) {
          e = 1;
          r.clearErrors = true;
        }
        // Returns early for the same reason: this command may be enabled while debugging is not
        // started.
        r.enabled = e;
        return r;
      } else if (id == 35575) {
        e = EnabledFor(35575, in) && !in.buildRunning && in.started && in.debugProject ? 1 : 0;
      } else if (id == 35577) {
        e = EnabledFor(35577, in);
        r.popups.push_back({3, 3, e == 1});
      } else {
        defaultRule();
      }
      if (!in.started) e = 0;
      r.enabled = e ? 1 : 0;
      break;
    }
    default:
      break;
  }
  return r;
}

// Returns -1 without a core, an open target library or a debug session; UpdateCommand tests for
// that value. The library is checked before the session is queried.
int GetSessionDebugType() {
  CDebCore* core = Core();
  if (!core || !core->targetLibrary.is_open()) return -1;
  if (PqdiInitIsDebugSessionW() != 1) return -1;
  return int(PqdiGetDebugType());
}

namespace {
// What the update pass reads of the engine, kept from the last pass that
// got the engine lock at once. While the target runs the execution thread
// holds the lock for each batch of polls, so the pass never waits for it:
// it uses what it read before the run (none of it changes by running).
struct EngineInputs {
  // The zero defaults hold until the first pass that gets the lock, so items that depend on them
  // start out off.
  int callPending = 0, chipSV = 0, powerOnMode = 0, monitorChoice = 0;
  bool breakKnown = false;
  TargetAddress breakAddress{};
  int breakAtCursor = 0;
};
EngineInputs g_engineInputs;
}  // namespace

UpdateInputs CollectUpdateInputs() {
  UpdateInputs in;
  CDebCore* core = Core();
  const int started = core && core->IsDebugStarted();
  in.started = started;
  in.state.debugType = int(PqdiGetDebugType());
  // The running word the execution thread publishes under its state mutex.
  in.state.executing = core ? core->IsExecuting() : 0;
  // Deferred so that construction does not block. Once try_lock succeeds, the lock is held until
  // the function returns, which also covers the break query near the end.
  std::unique_lock<EngineMutex> engine(EngineLock(), std::defer_lock);
  const bool fresh = !in.state.executing && engine.try_lock();
  EngineInputs& cached = g_engineInputs;
  // A nonzero started implies a core, so the pointer needs no further test here.
  in.state.kernelObjects = started ? core->varEngine.HasKernelObjects() : 0;
  in.state.taskTrace = core ? core->varEngine.HasKernelTaskTrace() : 0;
  in.sessionDebugType = GetSessionDebugType();
  in.firstError = ErrorGetFirstCode();
  if (core) {
    // Copies the seven states in the order kFlagIds expects.
    for (int i = 0; i < 7; ++i) in.flags[i] = core->targetStatus[i];
    in.sourceOptions[0] = core->debSetting.srcDisplayMode;
    in.sourceOptions[1] = core->debSetting.srcMultiMode;
    in.sourceOptions[2] = core->debSetting.srcAskMode;
  }
  in.buildRunning = ManWrap().YciManDLLCheckExecute() != 0;
  in.debugProject = ManWrap().YciManDLLIsDebugProject() != 0;
  if (fresh) {
    cached.callPending = ufIsCallPending();
    cached.chipSV = ueGetChipOptionFlag() != 0;
    cached.powerOnMode = int(ueGetPowerOnDebugMode());
    cached.monitorChoice = ueHasMonitorChoice();
  }
  // Taken from the cache on every pass, whether it was just refreshed or dates from an earlier
  // one.
  in.state.callPending = cached.callPending;
  in.chipSV = cached.chipSV;
  in.powerOnMode = cached.powerOnMode;
  in.monitorChoice = cached.monitorChoice;
  if (core) {
    in.activeIsDebugger = core->winUpdater.WinMgrGetActiveKind() >= 0;
    DebWndRequest q;
    q.nCode = 4;
    // The address in q is used only when the active window answers 1.
    in.activeAnswers4 = core->winUpdater.WinMgrQueryActive(&q) == 1;
    if (in.activeAnswers4) {
      const TargetAddress a = q.addr;
      if (fresh) {
        uint32_t hardware = 0;
        cached.breakAtCursor = ubGetBreakState(&a, &hardware) != 0;
        // The address is stored with the state so that a later pass without the lock can tell
        // whether the state still belongs to the cursor.
        cached.breakAddress = a;
        cached.breakKnown = true;
      }
      // A cursor moved during the run: its break state is not known yet.
      const bool same = cached.breakKnown && cached.breakAddress.offset == a.offset &&
                        cached.breakAddress.isBit == a.isBit && cached.breakAddress.bit == a.bit;
      // If the state was cached at offset 0x1000 and the cursor moves to 0x1004 during a run, this
      // gives 0 and 35581 is greyed; moving back to 0x1000 brings the cached state back.
      in.breakAtCursor = same ? cached.breakAtCursor : 0;
    }
  }
  return in;
}

}  // namespace dbgmod
