// kzdbgmod/dialogs.h: the dialogs and sheets the command operations open
// (file choosers, the jump dialog, the break, memory, command, environment
// and port sheets, the call stack, function call and vector dialogs, the
// watch, font, colour and bookmark dialogs). One seam: the operations fill
// a DebDialogData, Show answers OK (1) with the data changed or Cancel (0).
// The module's own instance answers Cancel to everything until the window
// framework installs the real dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/engine.h"

enum class DebDialog : uint32_t {
  // File choosers (text: the chosen name).
  SourceFile, ProcedureFile, LoadModule, BinaryLoad, BinarySave, AliasFile, AliasSave, SetupFile, SetupSave,
  LoggingFile,
  // Modal dialogs and sheets.
  Jump, BreakSheet, MemoryOperations, CommandSheet, RegisterSelect, RegisterEdit, MemoryDisplay, EditVariable,
  Watch, CallStack, FunctionCall, Vector, PortSheet, Interrupt, EnvSheet, ListFont, TextFont, Colour,
  BookmarkSheet, BookmarkAdd, FindText,
  // Modeless tool dialogs (shown or focused).
  LineAssemble, MemoryEdit, MemoryCompare, MemorySearch,
  // The event list of the emulator's event slots (command 35580).
  EventList,
  // The edit-property sheet (value: the sheet kind, caption: its caption,
  // text: the file page's full path).
  EditProperty,
  // The analysis sheets and dialogs (caption and page as the command
  // gives them; value a preset such as the system call's function code).
  TraceSettings, EventSettings, PerformanceSettings, PerformanceControl, PerformanceDisplay, SequenceSettings,
  SystemCall, UserVoltage, MemoryMap, DebugFunction, TimeMeasure, TraceDetail,
  // The session's modeless analysis windows (shown, or focused when shown).
  TraceSearch, Backtrace,
};

struct DebDialogData {
  std::string text;        // a name, an expression or an address text
  std::string text2;       // a second text (a variable name, a face name)
  TargetAddress address{};  // a start address
  uint32_t end = 0;        // an end address
  int32_t options = 0;     // check boxes (load options, run iconised), an append switch
  int32_t value = 0;       // a mode, a window number, a point size
  int32_t page = 0;        // the active page of a sheet (0 the first)
  uint32_t id = 0;         // the command id the dialog was opened for
  uint32_t caption = 0;    // the caption string
};

class DebDialogs {
 public:
  virtual ~DebDialogs() = default;
  // 1 OK, 0 Cancel.
  virtual int Show(DebDialog which, DebDialogData& data) {
    (void)which, (void)data;
    return 0;
  }
  // The command ids of the pages the environment sheet adds for the
  // target (its first page first).
  virtual std::vector<uint32_t> EnvSheetPages() { return {}; }

  // The dialogs in force (the module's own, answering Cancel, by default).
  static DebDialogs& Instance();
  static void SetInstance(DebDialogs* dialogs);
};

// The page of the environment sheet for a page command: its index among
// the pages added, or 0 (the first) for a page the sheet lacks.
int EnvSheetSelectPage(uint32_t id, const std::vector<uint32_t>& pages);
