// The enabling rule of the debugger's commands.
#include "kzdbgmod/command_state.h"

#include "kzdbg/deb_core.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "module_state.h"
#include "run/capabilities.h"
#include "run/target_calls.h"

// Decides whether a command is enabled by testing its capability word against the state of the
// session. IsCommandEnabled takes that state from the engine and the main object, and
// CommandEnabledFor judges it from its arguments alone.
int CommandEnabledFor(uint32_t id, uint32_t w, const CommandStateInputs& in) {
  if ((w & 0x100) && !in.kernelObjects) return 0;
  int answer;
  switch (in.debugType) {
    case 1:
      // The stopped-only bit wins over the plain one: with w = 0x044 in type 1 the answer is 0
      // while executing, although 0x004 is set.
      answer = (w & 0x040) ? !in.executing : (w & 0x004) != 0;
      break;
    case 0:
      answer = (w & 0x020) ? !in.executing : (w & 0x002) != 0;
      break;
    case 2:
      answer = (w & 0x010) ? !in.executing : (w & 0x001) != 0;
      break;
    case -1:
      answer = (w & 0x200) != 0;
      break;
    default:
      answer = 0;
      break;
  }
  if (!answer) return 0;
  if (id >= 35458 && id <= 35461) return in.taskTrace ? 1 : 0;
  if (id == 35613) return in.callPending ? 1 : 0;
  // 35612 and 35613 exclude each other.
  if (id == 35612) return in.callPending ? 0 : 1;
  return 1;
}

int IsCommandEnabled(uint32_t id) {
  if (ueCommandIndex(id) < 0) return 0;
  CDebCore* core = dbgmod::Core();
  CommandStateInputs in;
  // Held until the return, so the inputs are read and judged under one lock.
  EngineLockGuard engine(EngineLock());
  in.debugType = PqdiGetDebugType();
  in.executing = core && core->IsExecuting();
  const bool session = core && core->IsDebugStarted();
  in.kernelObjects = session && core->varEngine.HasKernelObjects();
  in.taskTrace = session && core->varEngine.HasKernelTaskTrace();
  in.callPending = ufIsCallPending();
  return CommandEnabledFor(id, ueGetCmdCapsOf(id), in);
}
