// The command engine's session sequences: start (target open, capability
// set-up, fresh stores, the 9219 -> 9225 remap), reset of every engine
// module in its fixed order, reset of the command handlers' remembered
// state, and end. Each sequence is a list of named steps run in order;
// steps of modules that live outside the engine are bound by their owners.
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "handlers.h"
#include "handlers_target.h"
#include "kzdbg/cmdsession.h"
#include "loader/load.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/kernel_objects.h"
#include "run/timers.h"
#include "run/registers.h"
#include "run/events.h"
#include "run/event_slots.h"

namespace {

// Starts, resets and ends a debug session by running named steps in a fixed order. A step reports
// its name to the trace function, if one is set, just before it runs. Direct steps call their
// function through a lambda, while bound steps are looked up by name in g_bound and skipped
// without a trace when nothing is bound. Start stops at the first failure, whereas reset and end
// carry on through all their steps.
void (*g_trace)(const char*) = nullptr;

struct BoundStep {
  const char* name;
  int (*step)(void);
};
// Only the names listed here can be bound. The first two do nothing until an owner binds them; the
// others start with a function that a later binding replaces.
BoundStep g_bound[] = {{"uaInit", nullptr},
                       {"uaExit", nullptr},
                       {"ueResetAll", ueResetAll},
                       {"ueResetAfterSession", ueResetAfterSession},
                       {"ueResetStub", ueResetStub},
                       {"TRACE", [] { return cmdl::resetTraceState(), 0; }},
                       {"TTRACE", [] { return cmdl::resetTaskTraceState(), 0; }}};

void trace(const char* name) {
  if (g_trace) g_trace(name);
}

// Runs a bound step: its result, 0 when unbound.
int bound(const char* name) {
  for (const BoundStep& b : g_bound)
    if (std::strcmp(b.name, name) == 0 && b.step) {
      trace(name);
      return b.step();
    }
  return 0;
}

template <class F>
int step(const char* name, F f) {
  trace(name);
  return f();
}

constexpr uint16_t kErrHardware = 9219, kErrHardwareSwitchOff = 9225;

}  // namespace

extern "C" {

// An unknown or null name is ignored without a report. A null function unbinds the step, including
// one that was bound from the start.
void cmdBindSessionStep(const char* name, int (*fn)(void)) {
  for (BoundStep& b : g_bound)
    if (name && std::strcmp(b.name, name) == 0) b.step = fn;
}

void cmdSetSessionTrace(void (*fn)(const char*)) { g_trace = fn; }

// Without an environment record the chip setting and the capability steps are left out. The chip
// setting comes before the target is opened and the capabilities after it.
int engSessionStart(const UeEnvRecord* environment) {
  step("PqdiGetDebugType", [] { return engServices().getDebugType(); });
  if (environment) {
    if (int r = step("ueInitChipSetting", [&] { return ueInitChipSetting(environment); })) return r;
  }
  const int opened = step("PqdiInitOpen", [] { return PQ(PqdiInitOpen)(); });
  if (opened == 0) {
    if (environment) {
      if (int r = step("ueSetupCapabilities", [&] { return ueSetupCapabilities(environment); })) return r;
    }
    // The alias, variable and macro stores are emptied only after a successful open, so a failed
    // start leaves them as they were.
    step("cmdInitLists", [] { return cmdInitLists(), 0; });
    return 0;
  }
  if (dbgGetErrorCode(0) == kErrHardware) {
    const DbgErrorEntry* e = dbgGetErrorEntry(0);
    // The text is copied before the errors are cleared, because the entry belongs to the list
    // being cleared.
    const std::string text = e && e->hasText ? e->text : "";
    dbgClearErrors();
    return dbgSetErrorText(kErrHardwareSwitchOff, text.c_str());
  }
  return opened;
}

// Results are joined with OR, so a failure doesn't stop the later steps. The return value tells
// whether something failed, not which step: two different codes merge into one number.
int engSessionReset(void) {
  int r = 0;
  r |= step("PqdiInitialize", [] { return PQ(PqdiInitialize)(); });
  r |= step("ugInitExecution", [] { return ugInitExecution(); });
  r |= step("ufSetCallMode", [] { return urSetDefaultRadix(16); });
  r |= step("utSetSourceDisplay", [] { return utSetSourceDisplay(1), 0; });
  r |= step("ueSetPathList", [] { return ueSetPathList("", 0); });
  r |= step("umClearFirstMapArea", [] { return umClearFirstMapArea(); });
  r |= step("ubResetSpecialBreaks", [] { return ubResetSpecialBreaks(), 0; });
  r |= step("utResetSourceDisplay", [] { return utResetSourceDisplay(), 0; });
  r |= step("ueEnableVerifyAtStart", [] { return ueEnableVerifyAtStart(); });
  r |= step("upClearTimer", [] { return upClearTimer(); });
  r |= step("ueDisableWatchdogAtStart", [] { return ueDisableWatchdogAtStart(); });
  r |= step("urResetRegisterDisplay", [] { return urResetRegisterDisplay(); });
  r |= step("ufReset", [] { return ufReset(), 0; });
  step("symResetTables", [] { return symResetTables(), 0; });
  // The result of this step is dropped, unlike that of the bound step after it.
  bound("uaInit");
  r |= bound("ueResetAll");
  step("ugResetToolExecution", [] { return ugResetToolExecution(), 0; });
  step("PqdiMemCheckHighSpeedAccess", [] {
    ldUpdateHighSpeed();
    return 0;
  });
  return r;
}

// Clears what the handlers remember between commands, then resets the engine and returns that
// result. Aliases, macros and variables survive unless removeTables is set.
int cmdResetAll(int removeTables) {
  cmdl::resetDumpState();
  cmdl::resetExamineState();
  cmdl::resetAssembleState();
  // The zero address makes the disassembly position start over instead of going on from the last
  // command.
  const TargetAddress zero{};
  cmdSetDisasmNext(&zero);
  cmdl::resetListState();
  cmdl::resetVectorState();
  bound("TRACE");
  bound("TTRACE");
  cmdResetStepDirection();
  if (removeTables) {
    aliasDeleteAll();
    macroDeleteAll();
    varDeleteAll();
  }
  return engSessionReset();
}

// Results are ignored and 0 is returned, so a step that fails can't keep the target from being
// closed. PqdiInitClose, the counterpart of the open in engSessionStart, comes last.
int engSessionEnd(void) {
  step("ubResetSpecialBreaks", [] { return ubResetSpecialBreaks(), 0; });
  step("utResetEvents", [] { return utResetEvents(); });
  step("symResetTables", [] { return symResetTables(), 0; });
  bound("uaExit");
  step("PqdiExit", [] { return PQ(PqdiExit)(); });
  step("aliasDeleteAll", [] { return aliasDeleteAll(), 0; });
  step("varDeleteAll", [] { return varDeleteAll(), 0; });
  bound("ueResetAfterSession");
  step("ugClearSpecialExecution", [] { return ugClearSpecialExecution(), 0; });
  step("PqdiInitClose", [] { return PQ(PqdiInitClose)(); });
  return 0;
}

// Gives -1 when no debug session is open, so the debug type is asked for only within one.
int engGetSessionDebugType(void) {
  return PQ(PqdiInitIsDebugSession)() == 1 ? engServices().getDebugType() : -1;
}

// The cache reset has no result of its own; the value is that of the bound step, or 0 when it is
// unbound.
int engResetKernelAwareness(void) {
  step("uoResetSymbolCache", [] { return uoResetSymbolCache(1), 0; });
  return bound("ueResetStub");
}

}  // extern "C"
