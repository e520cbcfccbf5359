// kzdbgmod/command_state.h: the enabling rule of the debugger's commands,
// shared by the menus, the tool bars and the debugger windows: a command
// is allowed for the kind of target connected (its capability word), for
// the execution state and for a few special states.
#pragma once

#include <cstdint>

struct CommandStateInputs {
  int32_t debugType = -1;  // -1 no back-end, 0 emulator, 1 simulator, 2 monitor
  int executing = 0;
  int kernelObjects = 0;   // real-time OS kernel-object support
  int taskTrace = 0;       // task-trace support
  int callPending = 0;     // a target function call is prepared
};

// The rule over a command's capability word (no state is read).
int CommandEnabledFor(uint32_t id, uint32_t caps, const CommandStateInputs& in);
// The rule with the session's state: 0 disabled, 1 enabled; 0 for ids
// outside the command state list.
int IsCommandEnabled(uint32_t id);
