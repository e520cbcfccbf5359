// What the run control and target model need of the debugger core beyond
// the engine services: output lines, the connection kind, chip information,
// the monitoring-switch hooks of the windows, the notices to the other IDE
// modules and a sleep for the emulator's poll. The core sets them with
// engSetRunHooks; every hook left null does nothing (answers 0; connection
// kind -1; no chip information; no sleep).
#pragma once

#include <cstdint>

#include "pqdi.h"

struct EngineRunHooks {
  // One line to the output window (the internal-error texts).
  void (*outputLine)(const char* text);
  // The connection of the debug settings: 0 RS, 1 LAN, 2 USB, -1 not set.
  int (*getCommKind)(void);
  // The chip information item (key) of the project, as text; 0 when
  // absent, else 1 with the text in buffer (size bytes).
  int (*getChipInfo)(const char* key, char* buffer, uint32_t size);
  // Before and after the monitoring function changes (old and new index).
  void (*beforeMonitorSwitch)(int oldChoice, int newChoice);
  void (*afterMonitorSwitch)(int oldChoice, int newChoice);
  // Tells the other IDE modules of a break or event change: kind code
  // (0 code break, 4 data break, 6 code event, 7 data event, 13 dispatch
  // break), action (0 set, 1 deleted, 2 enabled, 3 disabled), address and
  // the break's number (0 where there is none).
  void (*notifyBreakChange)(int kind, int action, const TargetAddress* address, uint32_t number);
  // Sleeps the execution thread (the emulator's poll in go mode).
  void (*sleepMs)(uint32_t ms);
  // The ROM areas of the target environment: 1 when the address lies in
  // one of them.
  int (*isInRomArea)(const TargetAddress* address);
  // The call-stack side: forget the frames, make the address the current
  // scope, and the PC (id 23) or frame pointer (14) of the selected frame
  // (1 when a frame is selected).
  void (*clearFrames)(void);
  void (*setScopeAddress)(const TargetAddress* address);
  int (*selectedFrameRegister)(uint16_t id, uint32_t* value);
  // The symbol side's note that the PC changed.
  void (*pcChanged)(void);
  // The name of the symbol at the address (1 found; the buffer empty else).
  int (*symbolAt)(const TargetAddress* address, char* buffer, uint32_t size);
  // An event change with its event number (kind 6 code, 7 data event;
  // actions as above; number 0 when a change takes several events). Left
  // null, events are told through notifyBreakChange with their address.
  void (*notifyEventChange)(int kind, int action, uint32_t number);
  // Tells the execution thread that a monitoring function (the RAM
  // checker) runs (1) or not (0): it then posts its monitoring message
  // during runs.
  void (*setMonitoring)(int on);
};

struct EngineServices;
// Sets the run-control entries of an engine services table to the engine's
// own register model, run state, event mode check and capability table
// (the core fills the rest).
void engFillRunControlServices(EngineServices* services);

// Installs a copy (null resets every hook).
void engSetRunHooks(const EngineRunHooks* hooks);
const EngineRunHooks& engRunHooks();
