// The engine's services table and the answers of "nothing bound".
#include "base/services.h"

#include <cstring>
#include <vector>

#include "base/errors.h"
#include "kzsys/clock.h"

namespace {

int answer0() { return 0; }
int answerNone() { return -1; }
int answer1() { return 1; }
void ignore0() {}
void ignoreU32(uint32_t) {}
int zeroU32(uint32_t) { return 0; }
int zeroPtr(uint32_t*) { return 0; }
int zeroRead(const TargetAddress*, uint32_t sizeCode, uint16_t* count, void* buffer) {
  // Nothing transfers; the caller's buffer reads as zero bytes.
  if (count && buffer) {
    static const uint32_t kSizes[4] = {1, 2, 4, 8};
    std::memset(buffer, 0, static_cast<size_t>(*count) * kSizes[sizeCode < 4 ? sizeCode : 3]);
  }
  return 0;
}
int zeroWrite(const TargetAddress*, uint32_t, uint16_t, const void*) { return 0; }
int zeroHighSpeed(const TargetAddress*, uint32_t, uint32_t*) { return 0; }
int zeroCommand(uint32_t, uint32_t, uintptr_t) { return 0; }
int zeroMap(UmMapArea*) { return 0; }
int zeroMapCheck(const UmMapArea*) { return 0; }
int zeroCount(uint32_t, uint32_t*) { return 0; }
int zeroSearch(uint32_t, const uint32_t*, const uint32_t*, uint16_t*) { return 0; }
uint16_t noRegister(const char*) { return 0xFFFF; }
int noRegisterAddress(uint16_t, TargetAddress*) { return 2; }
int noFrameRegister(uint16_t, TargetAddress*) { return -1; }
int noRegisterRead(uint16_t, uint32_t*) { return -1; }
int noRegisterWrite(uint16_t, uint32_t) { return -1; }
const char* noRegisterName(uint16_t) { return nullptr; }
uint32_t noRunArgument() { return 0; }
int eventModeFine(uint32_t) { return 0; }
int autoMapForSimulator();

// The progress throttle without a core: intervals of the monotonic clock
// in milliseconds.
uint64_t g_intervalStart = 0;
uint32_t g_interval = 100;
void throttleSet(uint32_t ticks) {
  g_interval = ticks;
  g_intervalStart = kzsys::monotonic_ms();
}
int throttleElapsed() {
  const uint64_t now = kzsys::monotonic_ms();
  if (now - g_intervalStart <= g_interval) return 0;
  g_intervalStart = now;
  return 1;
}

constexpr EngineServices kDefaults = {
    answer0, [](uint32_t) { return 0; }, ignoreU32, ignore0, throttleSet, throttleElapsed, ignoreU32,
    answer0, answer1,
    answerNone, answer0, answer0, answer1, answer0,
    zeroRead, zeroWrite, zeroHighSpeed, answer0, answer0, answer0, zeroCommand,
    zeroMap, zeroMap, zeroMapCheck, answer0, zeroU32, zeroPtr,
    zeroU32, zeroPtr, answer0, zeroCount, zeroCount, zeroSearch,
    answer0, answer0, answer0, answer0, answer0, answer0,
    noRegister, noRegisterAddress, noFrameRegister, noRegisterRead, noRegisterWrite,
    noRegisterName, noRunArgument, eventModeFine,
    autoMapForSimulator, answer0,
    nullptr, 0,
};

EngineServices g_services = kDefaults;

int autoMapForSimulator() { return g_services.getDebugType() == 1 ? 1 : 0; }

}  // namespace

void engSetServices(const EngineServices* s) {
  if (!s) {
    g_services = kDefaults;
    return;
  }
  const EngineServices& d = kDefaults;
  EngineServices& g = g_services;
#define KZ_TAKE(f) engTakeEntry(g.f, s->f, d.f)
  KZ_TAKE(progressCheckAbort); KZ_TAKE(progressStep); KZ_TAKE(progressSetRange);
  KZ_TAKE(progressEnd); KZ_TAKE(progressSetInterval); KZ_TAKE(progressIntervalElapsed);
  KZ_TAKE(sendWindowRequest2); KZ_TAKE(askLoadAllInformation); KZ_TAKE(showTargetFileUpdated);
  KZ_TAKE(getDebugType); KZ_TAKE(archBlockBitOrder); KZ_TAKE(archBlockBitFieldOrder);
  KZ_TAKE(archBlockBigEndian); KZ_TAKE(archWord3); KZ_TAKE(memRead); KZ_TAKE(memWrite);
  KZ_TAKE(memWriteHighSpeed); KZ_TAKE(memCheckHighSpeedAccess); KZ_TAKE(envGetChip);
  KZ_TAKE(envGetSendLength); KZ_TAKE(envSendCommand); KZ_TAKE(mapSet); KZ_TAKE(mapSearch);
  KZ_TAKE(mapMemCheck); KZ_TAKE(changeInfSetMemory); KZ_TAKE(envSetTimerScale);
  KZ_TAKE(envReadTimerScale); KZ_TAKE(pfmSetMode); KZ_TAKE(pfmReadMode); KZ_TAKE(pfmClear);
  KZ_TAKE(pfmReadCount); KZ_TAKE(pfmReadTime); KZ_TAKE(pfmSearchTime);
  KZ_TAKE(changeInfGetRegister); KZ_TAKE(changeInfGetPC); KZ_TAKE(changeInfGetSelReg);
  KZ_TAKE(changeInfClearRegister); KZ_TAKE(changeInfClearPC); KZ_TAKE(changeInfClearSelReg);
  KZ_TAKE(findRegister); KZ_TAKE(getRegisterAddress); KZ_TAKE(getFrameRegister);
  KZ_TAKE(readRegister); KZ_TAKE(writeRegister); KZ_TAKE(getRegisterName);
  KZ_TAKE(getRunArgument); KZ_TAKE(checkEventMode);
  KZ_TAKE(autoMapFromModule); KZ_TAKE(execOnlyAreas);
#undef KZ_TAKE
  g.commandCaps = s->commandCaps;
  g.commandCapCount = s->commandCaps ? s->commandCapCount : 0;
}

const EngineServices& engServices() { return g_services; }

int engWriteHighSpeed(const TargetAddress* address, uint32_t mode, uint32_t count, const void* bytes,
                      uint32_t byteCount) {
  std::vector<uint32_t> block;
  try {
    block.assign(2 + (byteCount + 3) / 4, 0);
  } catch (...) {
    return dbgSetError(264);
  }
  block[1] = count;
  if (byteCount) std::memcpy(block.data() + 2, bytes, byteCount);
  return g_services.memWriteHighSpeed(address, mode, block.data());
}
