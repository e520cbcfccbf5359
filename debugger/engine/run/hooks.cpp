// The run control's hooks into the core, with the answers of "no core".
#include "run/hooks.h"

#include "base/services.h"
#include "run/capabilities.h"
#include "run/go_step.h"
#include "run/registers.h"
#include "run/events.h"

namespace {

constexpr EngineRunHooks kNoRunHooks = {
    [](const char*) {},
    [] { return -1; },
    [](const char*, char*, uint32_t) { return 0; },
    [](int, int) {},
    [](int, int) {},
    [](int, int, const TargetAddress*, uint32_t) {},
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
    nullptr,
};

EngineRunHooks g_runHooks = kNoRunHooks;

}  // namespace

void engSetRunHooks(const EngineRunHooks* h) {
  if (!h) {
    g_runHooks = kNoRunHooks;
    return;
  }
  engTakeEntry(g_runHooks.outputLine, h->outputLine, kNoRunHooks.outputLine);
  engTakeEntry(g_runHooks.getCommKind, h->getCommKind, kNoRunHooks.getCommKind);
  engTakeEntry(g_runHooks.getChipInfo, h->getChipInfo, kNoRunHooks.getChipInfo);
  engTakeEntry(g_runHooks.beforeMonitorSwitch, h->beforeMonitorSwitch, kNoRunHooks.beforeMonitorSwitch);
  engTakeEntry(g_runHooks.afterMonitorSwitch, h->afterMonitorSwitch, kNoRunHooks.afterMonitorSwitch);
  engTakeEntry(g_runHooks.notifyBreakChange, h->notifyBreakChange, kNoRunHooks.notifyBreakChange);
  engTakeEntry(g_runHooks.sleepMs, h->sleepMs, kNoRunHooks.sleepMs);
  engTakeEntry(g_runHooks.isInRomArea, h->isInRomArea, kNoRunHooks.isInRomArea);
  engTakeEntry(g_runHooks.clearFrames, h->clearFrames, kNoRunHooks.clearFrames);
  engTakeEntry(g_runHooks.setScopeAddress, h->setScopeAddress, kNoRunHooks.setScopeAddress);
  engTakeEntry(g_runHooks.selectedFrameRegister, h->selectedFrameRegister, kNoRunHooks.selectedFrameRegister);
  engTakeEntry(g_runHooks.pcChanged, h->pcChanged, kNoRunHooks.pcChanged);
  engTakeEntry(g_runHooks.symbolAt, h->symbolAt, kNoRunHooks.symbolAt);
  g_runHooks.notifyEventChange = h->notifyEventChange;
  g_runHooks.setMonitoring = h->setMonitoring;
}

const EngineRunHooks& engRunHooks() { return g_runHooks; }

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
