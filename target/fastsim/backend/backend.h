// The high-speed simulator back-end's own seams between its export files:
// the settings block the chip setters fill, and the memory-changed flag.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace fsback {

// The chip settings kept for the engine (and handed to a plug-in).
struct ChipSettings {
  uint32_t chipCode = 0;
  uint32_t icrStart = 0x440;
  uint32_t maxInt = 0;
  uint32_t dirAddress = 0xFFFFFFFFu;  // none
  int32_t dirNumber = -1;
  uint8_t irqIcr[128] = {};
};
ChipSettings& Chip();
// The chip settings passed on to the engine (ICR block, delayed-interrupt register).
void ApplyChip();
// Maps the chip registers and writes 0x1F into every ICR byte; -1 on a failure.
int PrepareChipRegisters();

// The plug-in (YiCmIO.so beside the back-end).
void PluginFillSettings();
void PluginSetArchFileName(const char* name);
const char* PluginArchFileName();
// Copies the bound entries into the engine: pluginBound, pluginActive, the access hook.
void PluginLink();
void PluginUpdateActive();
// 1 with the event switch when the plug-in is ready, else 0.
int PluginStatus(uint32_t* value);
void PluginSetSwitch(uint32_t on);
int PluginCommand3(uint32_t data);
void PluginResetEvent();
void PluginEnd();
void PluginUnload();
void PluginExit();

// The rebuilt trace is forgotten (before a go slice, after a step); a
// debugger write of a changed PC restarts the history there.
void TraceForget();
void TracePcWritten(uint32_t pc);

// An engine result as an interface result: 0, or error 267 with the address
// pushed on the host's stack.
int MemoryResult(uint32_t result, uint32_t address);

}  // namespace fsback
