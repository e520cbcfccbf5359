// kzdbg/tool_dialogs.h: the modeless tool dialogs of a debug session live in
// the window framework; the session tells it when to act on them.
#pragma once

struct DebToolDialogHooks {
  void (*membersOpened)() = nullptr;  // the members open for a session: close them, reset the search
  void (*sessionStarted)() = nullptr; // the target is up: make the missing ones
  void (*targetClosing)() = nullptr;  // the target side closes: close them
  void (*sessionEnded)() = nullptr;   // the session is over: delete them, hide the find dialog
};

void SetToolDialogHooks(const DebToolDialogHooks& hooks);
const DebToolDialogHooks& ToolDialogHooks();
