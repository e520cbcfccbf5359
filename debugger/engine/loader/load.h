// Loading a load module into the engine's tables (the public entries are in
// kzdbg/engine.h) and the download settings.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"

class UmParallelChannel;

// High-speed write: switched on only when the back-end offers it and the
// user did not switch it off.
void ldUpdateHighSpeed();
// -1 (nothing changed) when on is asked and the access is not available.
int ldSetHighSpeed(int on);
int ldGetHighSpeed();
// Bytes per high-speed write (initially 131072).
void ldSetHighSpeedBlock(uint32_t n);
uint32_t ldGetHighSpeedBlock();
// High-speed write mode (initially 4096; any other value adds 16 to the
// access code of the writes).
void ldSetHighSpeedMode(uint32_t n);
uint32_t ldGetHighSpeedMode();
void ldSetHighSpeedOff(int flag);
int ldGetHighSpeedOff();
// One download write of count units of the access size code (byteCount
// bytes): over the channel when it is open, else the high-speed write when
// fast, else the plain write. 0 or the failure code.
int ldDownloadWrite(const UmParallelChannel& channel, bool fast, const TargetAddress* address, uint32_t sizeCode,
                    uint32_t count, const void* bytes, uint32_t byteCount);
// CPU-series check strict (initially 1): a related series then warns
// with 4610 and a foreign one fails with 520.
void cpuSetSeriesStrict(int flag);
int cpuGetSeriesStrict();
