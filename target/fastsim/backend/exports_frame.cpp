// The high-speed simulator's exports of the frame: library life cycle,
// session, chip and its settings, change information and the reply check.
#include <cstring>

#include "backend.h"
#include "fastsim/engine.h"
#include "kzsys/version.h"
#include "pqdi.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"
#include "pqdi_memory_map.h"

#ifdef KZFS_KZ80
KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "KZ80 high-speed simulator", "KZ80 Series High Speed Simulator DLL",
                "Korvane", "(C) Korvane");
#else
KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "KZ high-speed simulator", "KZ Series High Speed Simulator DLL", "Korvane",
                "(C) Korvane");
#endif

namespace fsback {
namespace {
// Word 12 of the architecture information: the back-end's own data block,
// which nothing reads through the pointer.
uint32_t g_backEndData[4];
// The one copy of the chip settings. Each PqdiEnvSet call that takes effect on the engine edits a
// field here and then runs ApplyChip, so the values outlast an engine restart.
ChipSettings g_chip;
// Dropped by both PqdiInitOpen and PqdiInitClose, which makes the next EnsureEngine run InitEngine
// again.
bool g_engineReady = false;

void EnsureEngine() {
  if (g_engineReady) return;
  kzfs::InitEngine();
  g_engineReady = true;
}
}  // namespace

ChipSettings& Chip() { return g_chip; }

// Hands the engine a complete set of values rather than the one that changed, so a new setting has
// to be copied here as well as stored in g_chip.
void ApplyChip() {
  kzfs::ChipValues v;
  v.icrBase = g_chip.icrStart;
  v.icrCount = g_chip.maxInt;
  v.delayedIntRegister = g_chip.dirAddress;
  // A negative stored number reaches the engine as 0: information 5 is kept as -11 and passed as
  // 0, while 20 is kept as 4 and passed as 4.
  v.delayedIntNumber = g_chip.dirNumber < 0 ? 0 : uint32_t(g_chip.dirNumber);
  std::memcpy(v.irqIcr, g_chip.irqIcr, sizeof v.irqIcr);
  kzfs::SetChipValues(v);
}

// Shared by PqdiInitialize and PqdiInitOpen. The chip values go in before the registers are
// mapped, and the mapping must succeed before the fill below can write to them. A failure returns
// -1 without setting a host error here.
int PrepareChipRegisters() {
  EnsureEngine();
  ApplyChip();
  kzfs::g.memFillPattern = 0;  // the pages made here read 0
  if (kzfs::MapChipRegisters() != kzfs::kOk) return -1;
  const uint8_t icr = 0x1F;
  // One byte per interrupt at consecutive addresses from icrStart; a maxInt of 0 writes nothing.
  for (uint32_t n = 0; n < g_chip.maxInt; ++n)
    if (kzfs::WriteMemoryUnits(g_chip.icrStart + n, 1, 1, &icr) != kzfs::kOk) return -1;
  return 0;
}

int MemoryResult(uint32_t result, uint32_t address) {
  if (result == kzfs::kOk) return 0;
  return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address);
}

}  // namespace fsback

extern "C" {

int PqdiDllGetArchInformation(PqdiArchInfo* info) {
  kzframe::FillArchInfo(info, fsback::g_backEndData);
  return 0;
}

int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  kzframe::FillDebInfo(info, 1);
  return 0;
}

int PqdiDllInitialize(const PqdiHostTables* tables) {
  kzframe::SetAccessMapMemoryMap(&kzframe::TheMapStore().map);
  return kzframe::InstallHostTables(tables);
}
int PqdiDllExit(void) { return 0; }

int PqdiInitialize(void) {
  // Target memory is the engine's alone: the framework's store keeps the map list only.
  kzframe::SetPagedStoreEnabled(false);
  kzframe::SetAccessMapMemoryMap(&kzframe::TheMapStore().map);
  // A failure here returns before the engine, breaks or plugins are touched.
  if (int r = kzframe::MapListClear(1, nullptr); r != 0) return r;
  fsback::EnsureEngine();
  // EnsureEngine does nothing when the engine is already up, so breaks and hooks from earlier use
  // are cleared explicitly.
  kzfs::ClearAllBreaks();
  kzfs::ClearAllHooks();
  kzfs::g.memFillPattern = 0;
  fsback::PluginFillSettings();
  fsback::PluginLink();
  if (fsback::PrepareChipRegisters() != 0) return -1;
  kzfs::ResetCpu();
  return 0;
}

int PqdiInitOpen(void) {
  // Forces a fresh InitEngine even if PqdiInitialize has already run one, which is why the chip
  // registers are prepared again below.
  fsback::g_engineReady = false;
  fsback::EnsureEngine();
  kzfs::ClearIntLists();
  // Either order of open and initialise leaves the chip registers in place.
  if (fsback::PrepareChipRegisters() != 0) return -1;
  kzframe::SetDebugSession(true);
  return 0;
}

int PqdiInitClose(void) {
  // Without an open session this is a successful no-op, so a second close does not end the plugins
  // or the engine twice.
  if (!kzframe::IsDebugSession()) return 0;
  fsback::PluginEnd();
  kzfs::CloseEngine();
  fsback::g_engineReady = false;
  fsback::PluginUnload();
  kzframe::SetDebugSession(false);
  return 0;
}

int PqdiExit(void) {
  // The result is kept until the end so that a failed clear still lets the rest of the shutdown
  // run.
  const int r = kzframe::MapListClear(1, nullptr) != 0 ? 1 : 0;
  kzframe::MapListExit();
  fsback::PluginExit();
  return r;
}

int PqdiInitIsDebugSession(void) { return kzframe::IsDebugSession(); }

int PqdiEnvSetChip(uint32_t chipCode) {
  const int r = kzframe::SetChip(chipCode);
  if (r == 0) fsback::Chip().chipCode = chipCode;
  return r;
}
int PqdiEnvGetChip(void) { return static_cast<int>(kzframe::GetChipClass()); }
int PqdiEnvGetMonitorID(void) { return static_cast<int>(kzframe::GetChipClass()); }

int PqdiEnvSetICRStartAddr(const TargetAddress* address) {
  fsback::Chip().icrStart = address->offset;
  fsback::ApplyChip();
  return 0;
}
int PqdiEnvSetMaxINT(uint32_t count) {
  fsback::Chip().maxInt = count;
  fsback::ApplyChip();
  return 0;
}
int PqdiEnvSetDIRAddr(const TargetAddress* address) {
  fsback::Chip().dirAddress = address->offset;
  fsback::ApplyChip();
  return 0;
}
int PqdiEnvSetDirInf(uint32_t information) {
  // Accepts 0 to maxInt + 15, judged by the current maxInt, so PqdiEnvSetMaxINT has to come first.
  // With maxInt 128 the highest value is 143, stored as 127.
  if (information >= fsback::Chip().maxInt + 16) return kzframe::HostSetError(8706);
  fsback::Chip().dirNumber = int32_t(information) - 16;
  fsback::ApplyChip();
  return 0;
}
int PqdiEnvSetIrqIcr(uint32_t interrupt, uint32_t icr) {
  // The limit of 128 holds even when maxInt is larger.
  if (icr >= 64 || interrupt >= fsback::Chip().maxInt || interrupt >= 128) return kzframe::HostSetError(8706);
  fsback::Chip().irqIcr[interrupt] = uint8_t(icr);
  fsback::ApplyChip();
  return 0;
}

int PqdiOtherGetAnlError(int32_t result, const uint8_t* reply) { return kzframe::CheckReply(result, reply); }

}  // extern "C"
