// Error reporting: message lines of the engine's error stack and their
// display by the output settings.
#include "kzdbg/error_sink.h"

#include <sched.h>

#include <cstdio>

#include "base/errors.h"
#include "base/numbers.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"

namespace {

// Turns entries of the engine's error stack into text lines and shows them in the command window,
// in message boxes or both. ErrorsShow picks entries by the configured level, FormatErrorMessage
// builds a line and takes an entry off the stack, and ShowErrorMessage sends the line where the
// current output mode directs it. Three codes bypass that last step and get their own handling.
// The settings, the hooks and the sink state are shared by the whole process, and hooks that are
// not set fall back to defaults.
CDebErrorSink g_sink;
ErrorSinkHooks g_sinkHooks;
ErrorOutputSettings g_settings;

// kSetupUpdate lies in the warning range 0x1000 to 0x1FFF, so at level 1 ErrorsShow stops before
// its box is reached.
constexpr uint16_t kSetupUpdate = 0x1904, kBusError = 0x2405, kDeviceLost = 0x2407;
constexpr uint32_t kStrAbortQuestion = 9034;

bool batchActive() { return g_sinkHooks.batchActive && g_sinkHooks.batchActive(); }
// The hook, when set, replaces the dispatcher's own busy flag; the two are not combined.
bool commandBusy() {
  if (g_sinkHooks.commandBusy) return g_sinkHooks.commandBusy() != 0;
  return DebDispatcher().busy != 0;
}
// Without a hook the answer is true, which leaves message boxes permitted in ShowErrorMessage.
bool runsPolled() { return !g_sinkHooks.runsPolled || g_sinkHooks.runsPolled(); }

void monitoring(int on) { CmnWrap().YciFrmEnableMonitoring(on); }

// An error line starts a line of its own and goes to the logging file too.
void toCommandWindow(const std::string& line) { CmdWndWriteLine(line, kWndError); }

// "%1" of a format replaced by the argument.
std::string withArgument(std::string format, const std::string& argument) {
  // Only the first "%1" is replaced, and the inserted text is not searched again, so an error line
  // that itself contains "%1" stays intact.
  const size_t at = format.find("%1");
  if (at != std::string::npos) format.replace(at, 2, argument);
  return format;
}

// Special codes; -2 when the code is not one of them.
int showSpecial(uint16_t code, const std::string& line, uint32_t messageId) {
  DebCoreUi& ui = CoreUi();
  switch (code) {
    case kSetupUpdate:
      return ui.messageBox(line, kBoxOkCancel, messageId);
    case kBusError: {
      const uint32_t mode = GetErrorOutputMode();
      if (mode & kErrOutCommandWindow) toCommandWindow(line);
      if (mode & kErrOutMessageBox) {
        monitoring(0);
        g_sink.boxOpen = 1;
        ui.messageBox(line, kBoxYesNo, messageId);  // the answer changes nothing
        g_sink.boxOpen = 0;
        monitoring(1);
      }
      return 0;
    }
    case kDeviceLost:
      // The sink stays disabled and monitoring stays off after this box. ErrorsShow then only
      // clears the stack until ErrorSinkEnable is called.
      g_sink.enabled = 0;
      monitoring(0);
      ui.messageBox(line, kBoxOk, 0);
      if (g_sinkHooks.postEndSession) g_sinkHooks.postEndSession();
      // ErrorsShow goes on only after a result of 1, so this 0 ends its loop and the remaining
      // entries are cleared unseen.
      return 0;
    default:
      return -2;
  }
}

int showOneError(const std::string& line, uint16_t code, uint32_t messageId) {
  // FormatErrorMessage returns an empty line for a missing entry or a skipped warning; the -1 ends
  // the loop in ErrorsShow.
  if (line.empty()) return -1;
  const int special = showSpecial(code, line, messageId);
  if (special != -2) return special;
  return ShowErrorMessage(line, messageId);
}

// Formats and shows the first entry.
int showFirst(int skipWarnings) {
  uint16_t code = 0;
  uint32_t id = 0;
  const std::string line = FormatErrorMessage(0, &code, &id, skipWarnings);
  return showOneError(line, code, id);
}

}  // namespace

CDebErrorSink& ErrorSink() { return g_sink; }
ErrorSinkHooks& ErrorSinkHooksOf() { return g_sinkHooks; }
void SetErrorOutputSettings(const ErrorOutputSettings& settings) { g_settings = settings; }
const ErrorOutputSettings& GetErrorOutputSettings() { return g_settings; }

int ErrorPush(uint16_t code) { return dbgSetError(code); }
int ErrorPushValue(uint16_t code, const I64Value& value) { return dbgSetErrorValue(code, &value); }
int ErrorPushText(uint16_t code, const char* text) { return dbgSetErrorText(code, text); }
// Returns 0 on an empty stack, so 0 means no error here.
uint16_t ErrorGetFirstCode() { return dbgGetErrorCount() ? dbgGetErrorCode(0) : 0; }
int ErrorClear() {
  dbgClearErrors();
  return 0;
}
int ErrorDropWarnings() { return dbgDropWarnings(); }
int ErrorSinkEnable() {
  g_sink.enabled = 1;
  return 0;
}
int ErrorSinkDisable() {
  g_sink.enabled = 0;
  return 0;
}

// The order decides when several states hold: a command run from a batch uses the batch mode, not
// the command mode.
uint32_t GetErrorOutputMode() {
  if (batchActive()) return g_settings.batch;
  if (commandBusy()) return g_settings.command;
  return g_settings.gui;
}

// Builds the line from the entry at index, but on success removes entry 0, so the two agree only
// for index 0. Both early returns leave the stack as it was. A skipped warning still fills codeOut
// and idOut, while a missing entry leaves them untouched.
std::string FormatErrorMessage(int32_t index, uint16_t* codeOut, uint32_t* idOut, int skipWarnings) {
  const DbgErrorEntry* e = dbgGetErrorEntry(index);
  if (!e) return std::string();
  const uint16_t code = e->code;
  std::string extra;
  // At most one extra is added: a value wins over a text, and a text over the special numbers 1
  // and 4.
  if (e->hasValue) {
    char digits[80];
    // The engine and the back-ends push an address as {status, address,
    // 0}: the value word after the status is the one shown.
    const uint32_t word = e->value.low;
    if (numFormatLong(digits, &word, 16, 1)) extra = digits;
  } else if (e->hasText) {
    extra = std::string("\"") + e->text + "\"";
  } else if (e->hasNumber && e->number == 1) {
    char mcu[2049] = "";
    ManWrap().YciManDLLGetMCUType(mcu, 2048);
    // The buffer is one byte longer than the length passed, so the text is terminated even if all
    // 2048 bytes were filled.
    mcu[2048] = 0;
    extra = std::string("(") + mcu + ")";
  } else if (e->hasNumber && e->number == 4 && g_sinkHooks.monitorChoiceName) {
    const char* name = g_sinkHooks.monitorChoiceName();
    if (name) extra = std::string("(") + name + ")";
  }
  const uint32_t id = dbgErrorStringId(code, CoreLanguageBank());
  if (codeOut) *codeOut = code;
  if (idOut) *idOut = id;
  if (code >= 0x1000 && code < 0x2000 && skipWarnings) return std::string();
  char head[16];
  // The remainder keeps the number at three digits: 7 prints as 007 and 1043 as 043.
  std::snprintf(head, sizeof head, "*** %s%03uS: ", dbgErrorKind(code), dbgErrorDisplayNumber(code) % 1000);
  std::string line = head + CoreErrorText(code) + " " + extra;
  dbgRemoveError(0);
  return line;
}

// Returns 1 when no box is shown or when the abort question is not answered with yes, which lets
// ErrorsShow go on to the next entry.
int ShowErrorMessage(const std::string& line, uint32_t messageId) {
  const uint32_t mode = GetErrorOutputMode();
  const bool polled = runsPolled();
  // When runs are not polled the line goes to the command window whatever the mode says, and the
  // box is suppressed below.
  if ((mode & kErrOutCommandWindow) || !polled) toCommandWindow(line);
  if (!(mode & kErrOutMessageBox) || !polled) {
    sched_yield();
    return 1;
  }
  // The progress window is closed and monitoring paused before the box opens; boxOpen is set for
  // as long as the box waits for its answer.
  SvcProgressEnd();
  monitoring(0);
  g_sink.boxOpen = 1;
  int result;
  DebCoreUi& ui = CoreUi();
  if (batchActive() || (g_sinkHooks.stopOffered && g_sinkHooks.stopOffered())) {
    const int answer = ui.messageBox(withArgument(CoreString(kStrAbortQuestion), line), kBoxYesNo, messageId);
    if (answer == kAnswerYes) {
      // The hook takes the place of the dispatcher's abort; stopExecution is called in either
      // case.
      if (g_sinkHooks.requestAbort) g_sinkHooks.requestAbort();
      else DebDispatcher().RequestCommandAbort();
      if (g_sinkHooks.stopExecution) g_sinkHooks.stopExecution();
      result = kAnswerYes;
    } else {
      result = 1;
    }
  } else {
    result = ui.messageBox(line, kBoxOk, messageId);
  }
  g_sink.boxOpen = 0;
  monitoring(1);
  return result;
}

// Level 1 shows leading errors up to the first warning, level 2 only the last entry, any other
// level all entries. For error, warning, error, level 1 shows one line and level 2 the third
// entry.
int ErrorsShow() {
  int result = 0;
  if (g_sink.enabled) {
    const int32_t count = dbgGetErrorCount();
    if (g_settings.level == 1) {
      // Each pass shows entry 0, which formatting then removes. The count taken at the start
      // bounds the passes if new errors are pushed meanwhile, and the second test stops on a stack
      // emptied early.
      for (int32_t i = 0; i < count && dbgGetErrorCount(); ++i) {
        const uint16_t code = dbgGetErrorCode(0);
        if (code >= 0x1000 && code < 0x2000) break;  // a warning in front ends the display
        result = showFirst(1);
        if (result != 1) break;
      }
    } else if (g_settings.level == 2) {
      if (count > 0) {
        uint16_t code = 0;
        uint32_t id = 0;
        // The last entry's line; FormatErrorMessage drops the first entry.
        const std::string line = FormatErrorMessage(count - 1, &code, &id, 0);
        result = showOneError(line, code, id);
      }
    } else {
      for (int32_t i = 0; i < count && dbgGetErrorCount(); ++i) {
        result = showFirst(0);
        if (result != 1) break;
      }
    }
  }
  // Runs even when the sink is disabled, so entries that were not shown are lost here as well.
  dbgClearErrors();
  return result;
}
