// simlink's exports of the frame: library life cycle, session, chip and the
// reply check (the change information is the framework's change_info.cpp).
#include "kzsys/version.h"
#include "kziss/memory.h"
#include "kziss/memory_ops.h"
#include "pqdi.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"
#include "simlink.h"

KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "KZ instruction-set simulator", "simlink", "Korvane", "(C) Korvane");

namespace {
// Word 12 of the architecture information: the back-end's own data block,
// which nothing reads through the pointer.
uint32_t g_backEndData[4];
}  // namespace

extern "C" {

int PqdiDllGetArchInformation(PqdiArchInfo* info) {
  kzframe::FillArchInfo(info, g_backEndData);
  return 0;
}

int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  kzframe::FillDebInfo(info, 1);
  return 0;
}

int PqdiDllInitialize(const PqdiHostTables* tables) {
  kzframe::SetAccessMapMemoryMap(&kziss::Map());
  const int r = kzframe::InstallHostTables(tables);
  simlink::BindHost();
  return r;
}
int PqdiDllInitPeripheral(void*) { return 4; }  // no peripheral plug-in
int PqdiDllExit(void) { return 0; }

int PqdiInitialize(void) {
  // The memory first (a full clear with the default map), then the core.
  kzframe::SetAccessMapMemoryMap(&kziss::Map());
  int r = kziss::InitializeMemory();
  if (r != 0) return r;
  kziss::ClearWatch();
  return simlink::CoreInitialize();
}

int PqdiInitOpen(void) {
  kzframe::SetDebugSession(true);
  return 0;
}

int PqdiInitClose(void) {
  if (!kzframe::IsDebugSession()) return 0;
  kzframe::SetDebugSession(false);
  return 0;
}

int PqdiExit(void) {
  if (!kzframe::IsDebugSession()) return 0;
  simlink::CoreExit();
  kziss::ClearWatch();
  const int r = kziss::ExitMemory();
  simlink::MemoryChanged();
  return r;
}

int PqdiInitIsDebugSession(void) { return kzframe::IsDebugSession(); }

int PqdiEnvSetChip(uint32_t chipCode) { return kzframe::SetChip(chipCode); }
int PqdiEnvGetChip(void) { return static_cast<int>(kzframe::GetChipClass()); }
int PqdiEnvGetMonitorID(void) { return static_cast<int>(kzframe::GetChipClassEx()); }

int PqdiOtherGetAnlError(int32_t result, const uint8_t* reply) { return kzframe::CheckReply(result, reply); }

}  // extern "C"
