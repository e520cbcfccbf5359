// A headless debug session on the simulator back-end.
#include "sim_session.h"

#include <cstdio>
#include <cstdlib>

#include "base/services.h"
#include "kzdbg/core_services.h"
#include "kzdbg/engine.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/go_step.h"
#include "run/registers.h"

// Brings up a debug session: binds the back-end, fills in the engine's services, points the host
// hooks at the run control, then initialises the target and maps its memory. A program can be
// loaded once the open has succeeded, and SimSessionClose takes down the target, the hooks and the
// binding. SimSessionStart chains module, session and program and stops at the first failure.
bool SimSessionOpen(const kzsys::ModuleHandle& module) {
  CreatePqdiWrap(module);
  if (!IsPqdiBound()) return false;
  EngineServices s = engServices();
  engFillRunControlServices(&s);
  engSetServices(&s);
  CoreInstallEngineServices();
  HostHooks& h = CoreHostHooks();
  h.isBreakAt = ubIsBreakAt;
  // The hook hands over an untyped pointer and the cast checks nothing, so the record must be a
  // UbBreakRecord.
  h.setBreak = [](void* record) { return ubSetBreak(static_cast<UbBreakRecord*>(record)); };
  h.deleteBreakAt = ubDeleteBreakAt;
  h.setTempBreakKind = ubSetTempBreakKind;
  h.getRegisterCache = [] { return static_cast<void*>(urGetRegisterCache()); };
  if (PqdiInitializeW() != 0 || PqdiInitOpenW() != 0) return false;
  UmMapArea area{};
  area.start.offset = 0x1000;
  area.end = 0x00FFFFFF;
  area.attribute = PQDI_ATTR_READ | PQDI_ATTR_WRITE | PQDI_ATTR_CODE;
  if (PqdiMapSetW(&area) != 0) return false;
  urInvalidateCache();
  ugInitExecution();
  ubResetSpecialBreaks();
  return true;
}

int SimSessionLoad(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return kSimNoFile;
  const int loaded = symLoadModule(f, path.c_str(), 0);
  std::fclose(f);
  return loaded;
}

void SimSessionClose() {
  ubResetSpecialBreaks();
  PqdiInitCloseW();
  CoreHostHooks() = HostHooks{};
  DestroyPqdiWrap();
}

std::string SimSessionStart(kzsys::ModuleHandle& module, const std::string& program) {
  // The null test comes first because a std::string cannot be built from a null pointer.
  const char* root = std::getenv("KVTOOL");
  if (!root || !module.open(std::string(root) + "/bin/simlink.so")) return "no simlink (KVTOOL)";
  if (!SimSessionOpen(module) || SimSessionLoad(program) != 0) return "the program does not load";
  return "";
}
