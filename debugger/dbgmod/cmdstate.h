// The debugger's message map (the command, bar, notification and update
// entries of the main object) and the six update handlers' rules as pure
// functions of the state they read, so that a table can check them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbgmod/command_state.h"

namespace dbgmod {

enum class MapEntryKind { Command, BarToggle, Notification, Update };
enum class UpdateHandler { None, Debug, WatchWindow1, Run, Event, Setup, Bar };

struct MapEntry {
  MapEntryKind kind;
  uint32_t first, last;
  UpdateHandler update;  // for update entries
};
// The 202 entries in order: 187 commands, the two bar toggles, the flag
// register notification (code 1), the twelve update ranges.
const std::vector<MapEntry>& MessageMap();
// The update handler of an id (None: no update entry).
UpdateHandler UpdateHandlerOf(uint32_t id);
// Whether the map has a command handler for the id.
bool HasCommandHandler(uint32_t id);

// What the update handlers read.
struct UpdateInputs {
  CommandStateInputs state;   // debug type of the session, executing, kernel, task trace, call pending
  int sessionDebugType = -1;  // GetSessionDebugType
  int started = 0;            // a session is started
  int mainWindow = 1;         // the IDE has a main window
  int activeIsDebugger = 0;   // a debugger window is the active MDI child
  int activeAnswers4 = 0;     // the active window names the address at its cursor
  int breakAtCursor = 0;      // a code break exists at that address
  uint16_t firstError = 0;    // the first pending error code
  uint32_t flags[7] = {};     // S, I, N, Z, V, C, SV (0 or 1)
  int chipSV = 0;             // the chip has an SV flag
  int powerOnMode = 0;
  int monitorChoice = 0;
  int buildRunning = 0;
  int debugProject = 0;
  int sourceOptions[3] = {};  // 35406-35408
  int barVisible[2] = {};     // the debug tool bar, the flag bar
  // The capability word of an id (default: the engine's table).
  uint32_t (*caps)(uint32_t id) = nullptr;
};

// A popup item of the debugger's popups set enabled or grayed.
struct PopupChange {
  int category;  // 3 Add-in, 2 View, 4 Setup (customize position slot)
  int position;
  bool enabled;
};

struct UpdateResult {
  bool handled = false;   // the handler took the update (false: routing continues)
  int enabled = -1;       // -1 not set
  int checked = -1;       // -1 not set
  int text = 0;           // 8930/8931: the start/end text (with the key text)
  bool refreshText = false;  // the menu item's text is refreshed with its key text
  bool clearErrors = false;
  std::vector<PopupChange> popups;
};

// IsCommandEnabled over the inputs.
int EnabledFor(uint32_t id, const UpdateInputs& in);
// The update of id by its handler.
UpdateResult UpdateCommand(uint32_t id, const UpdateInputs& in);

// The update inputs of the running module (the main object and the engine;
// the window parts from the hooks the windows set).
UpdateInputs CollectUpdateInputs();
// GetSessionDebugType: -1 without a back-end or when it reports no debug
// session, else its debug type.
int GetSessionDebugType();

}  // namespace dbgmod
