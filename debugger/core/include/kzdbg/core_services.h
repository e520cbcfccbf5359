// kzdbg/core_services.h: the core's half of the engine's services seam
// (EngineServices): the progress window, the throttle, the two questions
// and every target entry through the binding's wrappers, so that the
// engine reaches the back-end only through CPqdiWrap.
#pragma once

#include <cstdint>

// Puts the core's entries into the engine's table in force; the entries of
// other parts (run control, registers, capabilities) stay as they are.
void CoreInstallEngineServices();

// The progress throttle of the engine: the interval in milliseconds, and
// 1 once more than it has passed since the last report.
void SvcProgressSetInterval(uint32_t interval);
int SvcProgressIntervalElapsed();
// The questions of the engine: load everything when on-demand loading is
// impossible (1 for Yes), and the target file has changed (returns 1).
int SvcAskLoadAll();
int SvcWarnTargetChanged();
