// simlink's own seams between the frame's entries and the simulator core.
#pragma once

#include "kz_core.h"

namespace simlink {

// The core's part of PqdiInitialize after the memory is set up: decoder
// tables, pending hit interrupt, registers and core reset, trace buffer, port
// tables. Returns 0.
int CoreInitialize();
// The core's part of PqdiExit: the trace buffer initialised again.
void CoreExit();

// The one simulated core and its companions.
namespace detail {
extern kz::iss::Core* const g_core;
}
inline kz::iss::Core& TheCore() { return *detail::g_core; }
kz::iss::BreakList& Breaks();
kz::iss::Trace& TheTrace();

// The simulated ports (the frame's port lists, and the pages they lie in).
int SetPort(int direction, uint32_t address, uint32_t size);
int ClearPort(int direction, uint32_t address);
void ClearPorts();

// The map or the page store changed: the core's fast pages are rebuilt.
void MemoryChanged();
// The ICR area moved: the memory's hook window follows it.
void InstallCoreHooks();
// Binds the core to the host's call-backs just copied by PqdiDllInitialize.
void BindHost();
// Registers as PqdiRegInit sets them.
void ResetRegisters();
// The decode set chosen by the chip class.
int DecodeSet();

}  // namespace simlink
