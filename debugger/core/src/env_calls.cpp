// Thin target calls of the environment settings (see env_calls.h).
#include "env_calls.h"

#include "kzdbg/engine.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/capabilities.h"
#include "run/trace.h"
#include "run/vectors.h"

namespace envcall {

namespace {

struct DataTraceArea {
  bool set = false;
  TargetAddress address{};
  uint32_t size = 0;
  uint32_t flags = 0;
};
DataTraceArea g_area;

struct RamCheckOptions {
  uint32_t enabled = 0, saveMode = 0, sampling = 1, csv = 0;
  std::string logFile;
};
RamCheckOptions g_ram;

}  // namespace

int monitorId() { return PqdiEnvGetMonitorIDW() & 0xFFF; }
int chipKind() { return PqdiEnvGetChipW() & 0xFFF; }
bool extraEvents() { return monitorId() == 356 && ueGetExtraEventLevel() != 0; }

int setTrigMode(uint32_t on) { return PqdiEnvSetTrigModeW(on); }
int readTrigMode(uint32_t* on) { return PqdiEnvReadTrigModeW(on); }

int setAlignMode(uint32_t mode) { return PqdiKZEnvSetAlignModeW(mode & 1, (mode >> 1) & 1); }
int readAlignMode(uint32_t* mode) {
  uint32_t code = 0, data = 0;
  const int r = PqdiKZEnvReadAlignModeW(&code, &data);
  if (r == 0) *mode = (code ? 1u : 0u) | (data ? 2u : 0u);
  return r;
}

// The trace settings belong to the engine's trace services.
int setTraceLostBreak(uint32_t on) { return utSetTraceLostBreak(on); }
int getTraceLostBreak() { return utGetTraceLostBreak(); }

int setBufferFullMode(uint32_t mode) { return utSetBufferFullMode(mode); }
uint32_t getBufferFullMode() { return utGetBufferFullMode(); }

int setTraceControl(uint32_t on) { return utSetTraceControl(on ? 1 : 0); }
int isTraceOn() { return utIsTraceOn(); }

int setBufferFullTrace(uint32_t on) { return utSetBufferFullTrace(on ? 1 : 0); }
int readBufferFullTrace(uint32_t* on) {
  uint32_t v = 0;
  const int r = utReadBufferFullTrace(&v);
  *on = v == 1 ? 1 : 0;
  return r;
}

int setDataArea(const TargetAddress* address, uint32_t mask, uint32_t mode) {
  return utSetDataArea(address, mask, mode);
}
int readDataArea(TargetAddress* address, uint32_t* mask, uint32_t* mode) {
  return utReadDataArea(address, mask, mode);
}

int setDataTraceArea(const TargetAddress* address, uint32_t size, uint32_t flags) {
  const int r = utSetDataArea(address, size, flags & 7);
  g_area.set = true;
  g_area.address = *address;
  g_area.size = size;
  g_area.flags = flags & 7;
  return r;
}
int getDataTraceArea(TargetAddress* address, uint32_t* size, uint32_t* flags) {
  if (!g_area.set) return -1;
  *address = g_area.address;
  *size = g_area.size;
  *flags = g_area.flags;
  return 0;
}
void resetDataTraceArea() { g_area = DataTraceArea(); }

// ---- RAM checker ------------------------------------------------------------------------

bool ramCheckSupported(int32_t commKind) { return commKind == 2 && monitorId() == 356; }

bool ramCheckAvailable(int32_t commKind) {
  if (!ramCheckSupported(commKind) || ueGetMonitorFunction() != UE_MONITOR_RAMCHECK) return false;
  return ramCheckChannels() > 0;
}

int ramCheckChannels() {
  const int n = PqdiRamChkGetMaxChannelW();
  return n < 0 ? 0 : (n > 64 ? 64 : n);
}

int ramCheckSetAddress(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t extra) {
  if (sizeCode > 2 || address->offset > 0xFFFFFFFFu - ((1u << sizeCode) - 1)) return dbgSetError(6);
  return PqdiRamChkSetAddrW(channel, address, sizeCode, extra);
}
int ramCheckGetAddress(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* extra) {
  return PqdiRamChkGetAddrW(channel, address, sizeCode, extra);
}
int ramCheckCancelAddress(uint32_t channel) { return PqdiRamChkCancelAddrW(channel); }

int ramCheckEnable(uint32_t on) {
  g_ram.enabled = on ? 1 : 0;
  return on ? PqdiRamChkEnableW() : PqdiRamChkDisableW();
}
int ramCheckIsEnabled() { return static_cast<int>(g_ram.enabled); }
void ramCheckSetSaveMode(uint32_t mode) { g_ram.saveMode = mode; }
uint32_t ramCheckGetSaveMode() { return g_ram.saveMode; }

// Sampling mode 1 is the fixed interval; there is no other.
int ramCheckSetSampling(uint32_t mode) {
  if (mode != 1) return dbgSetError(6);
  g_ram.sampling = 1;
  return PqdiRamChkSetIntervalW(39998);
}
uint32_t ramCheckGetSampling() { return g_ram.sampling; }
void ramCheckSetLogFile(const std::string& name) { g_ram.logFile = name; }
const std::string& ramCheckGetLogFile() { return g_ram.logFile; }
int ramCheckSetLogFormat(uint32_t csv) {
  if (csv > 1) return -1;
  g_ram.csv = csv;
  return 0;
}
uint32_t ramCheckGetLogFormat() { return g_ram.csv; }
void ramCheckReset() { g_ram = RamCheckOptions(); }

}  // namespace envcall
