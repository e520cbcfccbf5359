// The run control's hooks into the core, with the answers of "no core".
#include "run/hooks.h"

#include "base/services.h"
#include "run/ue.h"
#include "run/ug.h"
#include "run/ur.h"
#include "run/ut.h"

namespace {

constexpr EngineRunHooks kNone = {
    [](const char*) {},
    [] { return -1; },
    [](const char*, char*, uint32_t) { return 0; },
    [](int, int) {},
    [](int, int) {},
    [](int, int, const TargetAddress*) {},
    [](uint32_t) {},
    [](const TargetAddress*) { return 0; },
    [] {},
    [](const TargetAddress*) {},
    [](uint16_t, uint32_t*) { return 0; },
    [] {},
    [](const TargetAddress*, char* buffer, uint32_t size) {
      if (buffer && size) buffer[0] = 0;
      return 0;
    },
    nullptr,
};

EngineRunHooks g_hooks = kNone;

template <typename F>
void take(F& cell, F given, F fallback) {
  cell = given ? given : fallback;
}

}  // namespace

void engSetRunHooks(const EngineRunHooks* h) {
  if (!h) {
    g_hooks = kNone;
    return;
  }
  take(g_hooks.outputLine, h->outputLine, kNone.outputLine);
  take(g_hooks.getCommKind, h->getCommKind, kNone.getCommKind);
  take(g_hooks.getChipInfo, h->getChipInfo, kNone.getChipInfo);
  take(g_hooks.beforeMonitorSwitch, h->beforeMonitorSwitch, kNone.beforeMonitorSwitch);
  take(g_hooks.afterMonitorSwitch, h->afterMonitorSwitch, kNone.afterMonitorSwitch);
  take(g_hooks.notifyBreakChange, h->notifyBreakChange, kNone.notifyBreakChange);
  take(g_hooks.sleepMs, h->sleepMs, kNone.sleepMs);
  take(g_hooks.isInRomArea, h->isInRomArea, kNone.isInRomArea);
  take(g_hooks.clearFrames, h->clearFrames, kNone.clearFrames);
  take(g_hooks.setScopeAddress, h->setScopeAddress, kNone.setScopeAddress);
  take(g_hooks.selectedFrameRegister, h->selectedFrameRegister, kNone.selectedFrameRegister);
  take(g_hooks.pcChanged, h->pcChanged, kNone.pcChanged);
  take(g_hooks.symbolAt, h->symbolAt, kNone.symbolAt);
  g_hooks.notifyEventChange = h->notifyEventChange;
}

const EngineRunHooks& engRunHooks() { return g_hooks; }

void engFillRunControlServices(EngineServices* s) {
  s->findRegister = urFindRegister;
  s->getRegisterAddress = urGetRegisterAddress;
  s->getFrameRegister = urGetFrameRegister;
  s->readRegister = urReadRegister;
  s->writeRegister = urWriteRegister;
  s->getRegisterName = urGetRegisterName;
  s->getRunArgument = [] { return uint32_t(ugGetRunArgument()); };
  s->checkEventMode = utCheckEventMode;
  s->commandCaps = ueGetCmdCaps();
  s->commandCapCount = kUeCmdCount;
}
