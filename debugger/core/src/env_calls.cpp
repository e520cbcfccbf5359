// Thin target calls of the environment settings (see env_calls.h).
#include "env_calls.h"

#include <algorithm>

#include "kzdbg/engine.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/ram_checker.h"
#include "run/trace.h"
#include "run/vectors.h"

namespace envcall {

int monitorId() { return PqdiEnvGetMonitorIDW() & 0xFFF; }
int chipKind() { return PqdiEnvGetChipW() & 0xFFF; }
bool extraEvents() { return monitorId() == 356 && ueGetExtraEventLevel() != 0; }

// The modes belong to the engine's environment modes.
int setTrigMode(uint32_t on) { return ueSetTrigMode(on); }
int readTrigMode(uint32_t* on) { return ueReadTrigMode(on); }

int setAlignMode(uint32_t mode) { return ueSetAlignMode(mode); }
int readAlignMode(uint32_t* mode) { return ueReadAlignMode(mode); }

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

// The extended event unit's data trace area is kept by the event slots.
int setDataTraceArea(const TargetAddress* address, uint32_t size, uint32_t flags) {
  return utSetDataTraceArea(address, size, flags & 7);
}
int getDataTraceArea(TargetAddress* address, uint32_t* size, uint32_t* flags) {
  return utGetDataTraceArea(address, size, flags);
}

// ---- RAM checker: the engine's RAM checker keeps the settings ----------------------------

bool ramCheckSupported(int32_t commKind) { return ukIsSupportedOn(commKind) != 0; }

bool ramCheckAvailable(int32_t commKind) {
  if (!ramCheckSupported(commKind) || ueGetMonitorFunction() != UE_MONITOR_RAMCHECK) return false;
  return ramCheckChannels() > 0;
}

int ramCheckChannels() { return std::min(ukGetMaxChannel(), 64); }

int ramCheckSetAddress(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t extra) {
  return ukSetAddress(channel, address, sizeCode, extra);
}
int ramCheckGetAddress(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* extra) {
  return ukGetAddress(channel, address, sizeCode, extra);
}
int ramCheckCancelAddress(uint32_t channel) { return ukCancelAddress(channel); }
int ramCheckEnable(uint32_t on) { return ukEnable(on ? 1 : 0); }
int ramCheckIsEnabled() { return ukIsEnabled(); }
void ramCheckSetSaveMode(uint32_t mode) { ukSetSaveMode(mode); }
uint32_t ramCheckGetSaveMode() { return ukGetSaveMode(); }

// Sampling mode 1 is the fixed interval; there is no other.
int ramCheckSetSampling(uint32_t mode) {
  if (mode != 1) return dbgSetError(6);
  return ukSetSampling(1);
}
uint32_t ramCheckGetSampling() { return ukGetSamplingMode(); }
void ramCheckSetLogFile(const std::string& name) { ukSetLogFile(name.c_str()); }
std::string ramCheckGetLogFile() { return ukGetLogFile(); }
int ramCheckSetLogFormat(uint32_t csv) { return ukSetLogFormat(csv); }
uint32_t ramCheckGetLogFormat() { return ukGetLogFormat(); }

}  // namespace envcall
