// kzdbg/dispatcher.h: CCmdDispatcher, the one road of every debugger
// command line (command window, command files, macros, DDE, the exports):
// the language's tables and parser turn the line into a command id and a
// parsed record, the id-to-handler map runs the handler, ERRNUM takes the
// first pending error, the errors are shown and the windows refreshed.
#pragma once

#include <cstdint>
#include <vector>

#include "kzdbg/cmdlang.h"

// What the dispatcher asks of the rest of the debugger.
struct DispatcherHooks {
  int (*running)() = nullptr;             // the target executes [0]
  int (*programLoaded)() = nullptr;       // a program is loaded [0]
  int (*kernelObjectSupport)() = nullptr; // the variable engine's flag [0]
  void (*updateWindows)() = nullptr;      // WinMgrUpdateAll
  void (*openCommandWindow)() = nullptr;  // the command window's Open
  void (*sendCommandWindowRequest19)() = nullptr;
};

class CCmdDispatcher {
 public:
  // Binds the language's tables (or the given ones) and maps every handler
  // of the handler table.
  explicit CCmdDispatcher(const CmdTables* tables = nullptr);

  // Runs one command line: -2 for QUIT, -3 when an abort was requested
  // while it ran, else 0 (the errors have been shown).
  int ExecuteCommandLine(const char* line);
  int ParseCommandLine(const char* line, int32_t* id, CmdParsed* parsed);
  int RunCommandHandler(int32_t id, CmdParsed* parsed);
  // The command id of the line + 1048576, or -1 after showing the errors.
  int32_t GetCommandIdOfLine(const char* line);
  void RequestCommandAbort() { abort = 1; }
  int DispatcherOnProgramOpened(int flag);
  int DispatcherOnSessionClosed() { return 0; }
  void UpdateWindowsAfterCommand();
  int HasKernelObjectSupport();
  // Maps a handler to an id (a later handler of an id replaces the earlier).
  void SetHandler(uint16_t id, CmdHandler handler);
  CmdHandler HandlerOf(uint16_t id) const;

  int busy = 0;
  int abort = 0;
  // The command id of the last line run (-1 for none: a block, a macro
  // call or a line that did not parse).
  int32_t lastCommand = -1;

 private:
  const CmdTables* tables_;
  std::vector<CmdHandler> map_;
};

// The dispatcher of the process (made on first use).
CCmdDispatcher& DebDispatcher();
DispatcherHooks& DispatcherHooksOf();
