// Loading a load module into the engine's tables (the public entries are in
// kzdbg/engine.h) and the download settings.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"

// High-speed write: switched on only when the back-end offers it and the
// user did not switch it off.
void ldUpdateHighSpeed();
// -1 (nothing changed) when on is asked and the access is not available.
int ldSetHighSpeed(int on);
int ldGetHighSpeed();
// Bytes per high-speed write (initially 131072).
void ldSetHighSpeedBlock(uint32_t n);
uint32_t ldGetHighSpeedBlock();
// High-speed write mode (initially 4096; any other value writes with
// access mode 17).
void ldSetHighSpeedMode(uint32_t n);
uint32_t ldGetHighSpeedMode();
void ldSetHighSpeedOff(int flag);
int ldGetHighSpeedOff();
// CPU-series check strict (initially 1): a related series then warns
// with 4610 and a foreign one fails with 520.
void cpuSetSeriesStrict(int flag);
int cpuGetSeriesStrict();
