// kzdbg/error_sink.h: the user-interface side of the engine's error stack.
// CDebErrorSink turns pending entries into message lines
// ("*** E4001S: TEXT EXTRA") and shows them in the command window and/or
// message boxes by the output settings of the current context (a command
// file, a typed command line, the graphical interface). While the sink is
// disabled (no debug session) pending errors are discarded unseen.
#pragma once

#include <cstdint>
#include <string>

#include "kdv_i64.h"

// Output bits of the three settings.
enum : uint32_t { kErrOutCommandWindow = 1, kErrOutMessageBox = 2 };

struct ErrorOutputSettings {
  uint32_t gui = 2;      // "GuiErrorOutput"
  uint32_t command = 1;  // "CommandErrorOutput"
  uint32_t batch = 1;    // "BatchErrorOutput"
  uint32_t level = 0;    // "ErrorOutputLevel": 1 errors only, 2 the last entry, else all
};

// What the sink asks of the rest of the debugger (each has a default for
// a debugger without that part).
struct ErrorSinkHooks {
  int (*batchActive)() = nullptr;        // a command file runs or a macro nests [0]
  int (*commandBusy)() = nullptr;        // the dispatcher runs a line [its busy word]
  int (*runsPolled)() = nullptr;         // the execution thread polls runs [1]
  int (*stopOffered)() = nullptr;        // the stop command is enabled and the target runs [0]
  void (*stopExecution)() = nullptr;     // the stop command
  void (*requestAbort)() = nullptr;      // RequestCommandAbort [the dispatcher's]
  void (*postEndSession)() = nullptr;    // notice 13 to the IDE's main window
  const char* (*monitorChoiceName)() = nullptr;  // the selected monitoring alternative [none]
};

class CDebErrorSink {
 public:
  int boxOpen = 0;
  int enabled = 0;
};

CDebErrorSink& ErrorSink();
ErrorSinkHooks& ErrorSinkHooksOf();
void SetErrorOutputSettings(const ErrorOutputSettings& settings);
const ErrorOutputSettings& GetErrorOutputSettings();

int ErrorPush(uint16_t code);
int ErrorPushValue(uint16_t code, const I64Value& value);
int ErrorPushText(uint16_t code, const char* text);
uint16_t ErrorGetFirstCode();
int ErrorClear();
int ErrorDropWarnings();
int ErrorSinkEnable();
int ErrorSinkDisable();

// Shows the pending messages as configured, then discards every entry:
// the result of the last message shown (1 go on, 6 the user chose to
// abort, -1 nothing shown), or 0.
int ErrorsShow();
// The message line of entry index (empty when there is none, or for a
// warning with skipWarnings set, which then stays). Removes the first
// entry of the stack whatever the index was.
std::string FormatErrorMessage(int32_t index, uint16_t* code, uint32_t* messageId, int skipWarnings);
// The output bits of the current context.
uint32_t GetErrorOutputMode();
// Shows one line by the output mode (command window, box with the abort
// question while a command file runs): 1, 6 or the box's answer.
int ShowErrorMessage(const std::string& line, uint32_t messageId);
