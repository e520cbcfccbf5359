// simlink's own seams between the frame's entries and the simulator core.
#pragma once

namespace simlink {

// The core's part of PqdiInitialize after the memory is set up: decoder
// tables, pending hit interrupt, registers and core reset, trace buffer, port
// tables. 0 or the first failing step's result.
int CoreInitialize();
// The core's part of PqdiExit: the trace buffer initialised again.
void CoreExit();

}  // namespace simlink
