// Batch, session and execution commands: BATCH, QUIT, EXIT, INITIALIZE,
// RESET, SET/SHOW RADIX, SET/SHOW SOURCE, SHOW SYSTEM, SET/SHOW STEP, STEP,
// GO and SHOW STATUS; the helpers the handlers share; and the headless
// run control of a core that has no execution thread of its own.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/numbers.h"
#include "base/text.h"
#include "handlers.h"
#include "kzdbg/cmdsession.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/go_step.h"
#include "run/registers.h"
#include "symbols/sources.h"

namespace {

enum { kInto = 1, kOver = 2 };
// The direction used by a STEP without INTO or OVER. SET STEP changes it and cmdResetStepDirection
// puts it back; the step mode, in contrast, is kept by the core.
int g_stepDirection = kInto;


// Step mode and direction from the qualifier slots 0 and 1 (0: not given).
int stepModeOf(const CmdParsed* p) {
  // 1 is by line, 2 by instruction and 3 automatic; lineModeOf, cmdShowStep and the core's step
  // mode use the same numbers.
  switch (cmdl::qual(p, 0)) {
    case QUAL_INSTRUCTION: return 2;
    case QUAL_LINE: return 1;
    case QUAL_AUTOMATIC: return 3;
    default: return 0;
  }
}
int stepDirectionOf(const CmdParsed* p) {
  switch (cmdl::qual(p, 1)) {
    case QUAL_INTO: return kInto;
    case QUAL_OVER: return kOver;
    default: return 0;
  }
}

// Runs one request to its end, polling the run control. A cancel (the
// console's interrupt) stops the target once; its stop is then polled as
// any other.
int runToEnd(int mode, int lineMode, uint32_t count) {
  // The request's own result is the starting value. A later nonzero poll result replaces it, and a
  // zero one does not wipe out an earlier failure.
  int r = ugRunRequest(mode, lineMode, count, 0);
  bool stopAsked = false;
  while (ugIsRunning()) {
    const int p = ugPollRun();
    if (p) r = p;
    // The poll above may just have ended the run, so the state is asked again before an abort is
    // sent.
    if (!stopAsked && ugIsRunning() && cmdCore() && cmdCore()->progressCheckAbort()) {
      stopAsked = true;
      // If the stop request itself fails, its code is returned at once, without further polling.
      if (const int a = ugAbortRun()) return a;
    }
  }
  // A run that reported success but left an error on the stack becomes a failure, provided the
  // first error's code is below 0x1000; higher codes do not change the result.
  if (r == 0 && dbgGetErrorCount() && dbgGetErrorCode(0) < 0x1000) r = -1;
  return r;
}

// Source-line stepping for the step mode (automatic: by lines where the
// program counter has a source line).
int lineModeOf(int mode) {
  if (mode == 1) return 1;
  if (mode != 3) return 0;
  uint32_t pc = 0;
  if (urReadRegister(REG_PC, &pc)) {
    // Without a program counter the step goes by instruction. The error must be cleared, because
    // runToEnd would find it on the stack and could turn a good step into -1.
    dbgClearErrors();
    return 0;
  }
  SourcePosition pos{};
  const TargetAddress a{pc, 0, 0};
  return symFindLineOfAddress(&pos, &a, 1) == 1 ? 1 : 0;
}

// The stop message of a run (empty for a run that ended by itself).
void putStopMessage() {
  char text[CMD_LINE_MAX + 1];
  // A failing status call prints nothing; the result of the run is already settled by then.
  if (ugGetStatusText(text, sizeof text, 1) == 0 && text[0]) cmdl::putLine(text);
}

}  // namespace

// ---- The headless core's run control ----------------------------------------------

int CmdCore::stepInto(int mode, uint32_t count) {
  // The line mode is worked out once, from the program counter before the run, and then holds for
  // the whole count. In automatic mode a step of 5 is therefore by lines or by instructions
  // throughout.
  const int r = runToEnd(UG_STEP, lineModeOf(mode), count);
  putStopMessage();
  return r;
}

int CmdCore::stepOver(int mode, uint32_t count) {
  const int r = runToEnd(UG_STEP_OVER, lineModeOf(mode), count);
  putStopMessage();
  return r;
}

int CmdCore::goWait() {
  // The target runs freely, so no line mode is wanted and the count is just 1.
  const int r = runToEnd(UG_GO, 0, 1);
  putStopMessage();
  return r;
}

// Runs to the address held in register 17, by way of a temporary breakpoint there.
int CmdCore::goReturn() {
  uint32_t rp = 0;
  if (urReadRegister(17, &rp)) return -1;
  const TargetAddress at{rp, 0, 0};
  if (int r = ubSetTempBreak(&at)) return r;
  int r = goWait();
  // The temporary breakpoint is removed whatever the run returned, or it would stay behind in the
  // target. A failed removal takes precedence over the run's result.
  const int c = ubClearTempBreak();
  return c ? c : r;
}

// The headless core runs no batch files and answers 515 with the path.
int CmdCore::runBatch(const char* path, const char*, size_t, int) { return dbgSetErrorText(515, path); }

namespace cmdl {

bool hasQual(const CmdParsed* p, uint16_t code) {
  // Searches the qualifier slots without regard to position, where qual looks at one given slot.
  // Without a qualifier table nothing is found.
  for (int s = 0; p->quals && s < CMD_QUAL_SLOTS; ++s)
    if (p->quals[s] == code) return true;
  return false;
}

bool omitted(const CmdParsed* p, int i) {
  // An argument that is missing altogether counts the same as one left blank between commas.
  const CmdArg* a = arg(p, i);
  return !a || a->kind == CMD_ARG_OMITTED;
}

const char* argText(const CmdParsed* p, int i) {
  // The result is an empty string instead of null, so callers can test its first character
  // directly. Apart from the omitted kind the argument's kind is not checked: use it where the
  // syntax makes the argument a text.
  const CmdArg* a = arg(p, i);
  return a && a->kind != CMD_ARG_OMITTED && a->value ? static_cast<const char*>(a->value) : "";
}

const CmdRangeRecord* argRange(const CmdParsed* p, int i) {
  // Null for an argument of another kind; callers mostly turn that into error 5.
  const CmdArg* a = arg(p, i);
  return a && (a->kind == CMD_ARG_ADDRESS || a->kind == CMD_ARG_BIT_ADDRESS) ? static_cast<const CmdRangeRecord*>(a->value)
                                                                            : nullptr;
}

const ExprValue* argValue(const CmdParsed* p, int i) {
  const CmdArg* a = arg(p, i);
  if (!a || !a->value) return nullptr;
  // These three kinds carry an ExprValue; for others the cast would be wrong, so the answer is
  // null.
  if (a->kind == CMD_ARG_DECIMAL || a->kind == CMD_ARG_VALUE || a->kind == CMD_ARG_INTEGER)
    return static_cast<const ExprValue*>(a->value);
  return nullptr;
}

uint32_t argU32(const CmdParsed* p, int i) {
  // A missing or non-numeric argument gives 0, the same as a typed 0. Where that difference
  // matters, ask omitted or argValue first. The high word is dropped.
  const ExprValue* v = argValue(p, i);
  return v ? v->value.integer.low : 0;
}

void putLine(const char* text) {
  // Without a core there is nowhere to write and the line is dropped.
  if (cmdCore()) cmdCore()->putLine(text);
}

void putText(const char* text) {
  if (cmdCore()) cmdCore()->putText(text);
}

void putLinef(const char* format, ...) {
  char line[CMD_LINE_MAX + 1];
  va_list ap;
  va_start(ap, format);
  // Text beyond CMD_LINE_MAX characters is cut off.
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  putLine(line);
}

bool listingCancelled(int linesWritten) {
  // The interrupt is not asked for until 32 lines are out, so a short listing runs to its end.
  return linesWritten >= 32 && cmdCore() && cmdCore()->progressCheckAbort();
}

}  // namespace cmdl

using namespace cmdl;

extern "C" {

void cmdResetStepDirection(void) { g_stepDirection = kInto; }

int cmdBatch(CmdParsed* p) {
  if (argCount(p) == 0 || omitted(p, 0) || !*argText(p, 0)) return dbgSetError(5);
  const int minimise = qual(p, 0) == QUAL_ICON ? 1 : 0;
  static const uint32_t kSyntax[] = {CMD_ARG_PATH, CMD_ARG_TEXT | CMD_ARG_LIST | CMD_ARG_MAY_END | CMD_ARG_OPTIONAL, 10, 0};
  CmdParsed list{};
  // The argument is one text holding the path and the batch file's own arguments, so it is parsed
  // a second time here, into a separate list.
  int r = cmdParseArgList(argText(p, 0), kSyntax, &list, 1);
  if (r == 0 && (list.argCount == 0 || list.args[0]->kind == CMD_ARG_OMITTED)) r = dbgSetError(5);
  if (r == 0) {
    std::string multi;
    // The arguments go out as one block, each ended by a zero byte and the whole by 0xFF: a and b
    // become a, 0, b, 0, 0xFF. Because of the zeros the core needs the size as well.
    for (int i = 1; i < list.argCount; ++i) {
      multi += argText(&list, i);
      multi += '\0';
    }
    multi += '\xFF';
    char path[540];
    // At most 521 characters are copied into the 540 bytes, which leaves room for the four
    // characters of the extension.
    std::snprintf(path, 522, "%s", argText(&list, 0));
    // The source is a temporary copy, so it does not overlap the buffer being written.
    txtAddDefaultExtension(std::string(path).c_str(), path, ".prc");
    path[520] = 0;
    srcMakeAbsolute(path);
    r = cmdCore() ? cmdCore()->runBatch(path, multi.data(), multi.size(), minimise) : dbgSetErrorText(515, path);
  }
  // Reached on success and failure alike, since the steps above set r instead of returning; the
  // parsed list must be freed either way.
  cmdFreeParsed(&list);
  return r;
}

int cmdQuit(CmdParsed*) { return -2; }

int cmdExit(CmdParsed* p) {
  if (CmdCore* c = cmdCore()) {
    // The progress display is ended before the window request goes out. ALL sends -1, otherwise 0.
    c->progressEnd();
    c->sendWindowRequest2(qual(p, 0) == QUAL_ALL ? -1 : 0);
  }
  return -2;
}

int cmdInitialize(CmdParsed* p) {
  if (argCount(p) > 0 && !omitted(p, 0)) return dbgSetError(4);
  return cmdCore() ? cmdCore()->initialize(qual(p, 0) == QUAL_ALL ? 1 : 0) : 0;
}

int cmdReset(CmdParsed*) { return cmdCore() ? cmdCore()->resetMCU(0) : 0; }

int cmdSetRadix(CmdParsed* p) {
  int radix = 0;
  switch (qual(p, 0)) {
    // Without a qualifier the radix stays as it is and the command succeeds.
    case 0: return 0;
    case QUAL_BINARY: radix = 2; break;
    case QUAL_DECIMAL: radix = 10; break;
    case QUAL_HEXADECIMAL: radix = 16; break;
    case QUAL_OCTAL: radix = 8; break;
    default: return dbgSetError(2);
  }
  return urSetDefaultRadix(radix);
}

int cmdShowRadix(CmdParsed*) {
  const char* name = "hexadecimal";
  // A default radix other than 2, 8 or 10 is shown as hexadecimal.
  switch (numGetDefaultRadix()) {
    case 2: name = "binary"; break;
    case 8: name = "octal"; break;
    case 10: name = "decimal"; break;
    default: break;
  }
  putLinef("default radix : %s", name);
  return 0;
}

int cmdSetSource(CmdParsed* p) {
  // With neither qualifier the setting is left alone.
  if (qual(p, 0) == QUAL_DISPLAY) utSetSourceDisplay(1);
  else if (qual(p, 0) == QUAL_NODISPLAY) utSetSourceDisplay(0);
  return 0;
}

int cmdShowSource(CmdParsed*) {
  putLinef("source mode : %s", utGetSourceDisplay() ? "display" : "no display");
  return 0;
}

int cmdShowSystem(CmdParsed*) {
  CmdCore* c = cmdCore();
  if (!c) return 0;
  const int n = c->systemLineCount();
  for (int i = 0; i < n; ++i) {
    // The buffer is emptied on each pass, so a line the core does not fill in is skipped instead
    // of repeating the one before.
    char line[CMD_LINE_MAX + 1] = "";
    c->systemLine(i, line, sizeof line);
    if (line[0]) putLine(line);
  }
  return 0;
}

int cmdSetStep(CmdParsed* p) {
  CmdCore* c = cmdCore();
  const int mode = stepModeOf(p);
  const int direction = stepDirectionOf(p);
  // Mode and direction are set independently: OVER alone keeps the step mode, and LINE alone keeps
  // the direction.
  if (direction) g_stepDirection = direction;
  if (c) c->setStepMode(mode ? mode : c->stepMode());
  return 0;
}

int cmdShowStep(CmdParsed*) {
  const int mode = cmdCore() ? cmdCore()->stepMode() : 1;
  const char* m = mode == 2 ? "instruction, " : mode == 3 ? "automatic, " : "line, ";
  putLinef("step mode : %s%s", m, g_stepDirection == kOver ? "over" : "into");
  return 0;
}

int cmdStep(CmdParsed* p) {
  uint32_t count = 1;
  if (!omitted(p, 0)) {
    // A typed 0 is refused, and so is an argument without a numeric value, because argU32 gives 0
    // for it.
    count = argU32(p, 0);
    if (count == 0) return dbgSetError(6);
  }
  CmdCore* c = cmdCore();
  if (!c) return dbgSetError(287);
  // Qualifiers on the command count for this step only; the stored mode and direction are not
  // changed.
  const int mode = stepModeOf(p) ? stepModeOf(p) : c->stepMode();
  const int direction = stepDirectionOf(p) ? stepDirectionOf(p) : g_stepDirection;
  return direction == kOver ? c->stepOver(mode, count) : c->stepInto(mode, count);
}

int cmdGo(CmdParsed* p) {
  CmdCore* c = cmdCore();
  if (!c) return dbgSetError(287);
  // With RETURN, start and stop addresses are not looked at.
  if (qual(p, 0) == QUAL_RETURN) return c->goReturn();
  // The start address is written to the program counter before the temporary breakpoint is set, so
  // it stays in effect even if the breakpoint is then refused.
  if (const CmdRangeRecord* start = omitted(p, 0) ? nullptr : argRange(p, 0))
    if (int r = urWriteRegister(REG_PC, start->from.offset)) return r;
  bool temporary = false;
  if (const CmdRangeRecord* stop = omitted(p, 1) ? nullptr : argRange(p, 1)) {
    if (int r = ubSetTempBreak(&stop->from)) return r;
    temporary = true;
  }
  int r = c->goWait();
  // A failing removal replaces the run's result; a sound one keeps it.
  if (temporary)
    if (const int cleared = ubClearTempBreak()) r = cleared;
  return r;
}

int cmdShowStatus(CmdParsed*) {
  static const char kHead[] = "MCU status : ";
  // Sized so that heading and text together fit a line: the heading has 13 characters and sizeof
  // counts 14, which leaves CMD_LINE_MAX - 13 characters of text and the ending zero.
  char text[CMD_LINE_MAX + 1 - sizeof kHead + 1] = "";
  // A running target has no status text to ask for here; the stop message is used, and no failure
  // is reported in that case.
  if (ugIsRunning()) {
    ugGetStopMessage(text, sizeof text);
  } else if (int r = ugGetStatusText(text, sizeof text, 0)) {
    return r;
  }
  putLinef("%s%s", kHead, text);
  return 0;
}

}  // extern "C"
