// Source, scope, call-stack, register and output commands: LIST, SET/SHOW
// PATH, SHOW SCOPE, UP, DOWN, SHOW CALLS, SET/SHOW REGISTER and SET/SHOW
// OUTPUT, thin layers over the engine's symbol, source and register
// services.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/errors.h"
#include "expr/value.h"
#include "handlers.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"
#include "run/capabilities.h"
#include "run/registers.h"
#include "symbols/callstack.h"
#include "symbols/declare.h"
#include "symbols/sources.h"

namespace {


// Each command takes its parsed arguments, calls the engine services and writes its answer through
// putLine or putLinef. The result is 0, a negative value, or an error passed on from a service or
// pushed here. LIST is the one command with state of its own: g_list remembers the file, the next
// line and the PC, so that a bare LIST can page on until the target moves. UP and DOWN share
// afterMove, which reports the scope the stack services have moved to.
struct ListState {
  std::string file;
  uint32_t next = 0;
  bool havePc = false;
  uint32_t pc = 0;
};
ListState g_list;

// The source line of an address (nearest at or before it): 517 pushed
// when it has none.
int lineOf(uint32_t address, std::string* file, uint32_t* line) {
  SourcePosition pos{};
  const TargetAddress a{address, 0, 0};
  if (symFindLineOfAddress(&pos, &a, 1) != 1 || !pos.fileName) return dbgSetError(517);
  *file = pos.fileName;
  *line = pos.line;
  return 0;
}

// Module and function each end in a backslash: module main with function run gives "main\run\",
// while the global scope without a function gives a lone "\".
void putScopeLine(const SymbolName& scope) {
  std::string s = "current scope = ";
  if (scope.moduleName && !scope.isGlobal) s += scope.moduleName;
  s += "\\";
  if (scope.functionName) s += std::string(scope.functionName) + "\\";
  cmdl::putLine(s.c_str());
}

bool scopeKnown(SymbolName* scope) {
  symGetScope(scope);
  return scope->moduleName || scope->functionName;
}

// The registers SHOW REGISTER lists: the 32-bit registers of the general
// display class, and the CCR, SCR and ILM fields of PS.
bool generalRegister(const UrRegDesc* d) {
  if (!d->listed) return false;
  // The high byte of the id selects the group: an id of 0x2203 gives 0x22, which falls in the
  // range picked by name, so the width test below is not reached.
  const uint16_t field = d->id >> 8;
  if (field >= 0x21 && field <= 0x2D)
    return std::strcmp(d->name, "CCR") == 0 || std::strcmp(d->name, "SCR") == 0 || std::strcmp(d->name, "ILM") == 0;
  return d->width == 2;
}

}  // namespace

namespace cmdl {
// Clearing havePc makes the next bare LIST start at the PC, as if the target had moved.
void resetListState() { g_list = ListState{}; }
}  // namespace cmdl

using namespace cmdl;

extern "C" {

int cmdList(CmdParsed* p) {
  uint32_t pc = 0;
  // Read even when the argument names a line, because the PC is stored at the end for the next
  // LIST to compare with. A failure here leaves g_list as it was.
  if (int r = urReadRegister(REG_PC, &pc)) return r;
  const bool moved = !g_list.havePc || g_list.pc != pc;
  std::string file;
  uint32_t start = 0, end = 0;
  bool page = true;
  const CmdArg* a = omitted(p, 0) ? nullptr : arg(p, 0);
  if (a && a->kind == CMD_ARG_SOURCE_LINE) {
    const CmdSourceLine* s = static_cast<const CmdSourceLine*>(a->value);
    const char* given = s->isRange ? s->file2 : s->file;
    // The file is the one given, else the one listed last, else the one that holds the PC.
    if (given && *given) {
      file = given;
    } else if (!g_list.file.empty()) {
      file = g_list.file;
    } else {
      uint32_t ignored = 0;
      if (int r = lineOf(pc, &file, &ignored)) return r;
    }
    start = s->isRange ? s->first2 : s->first;
    if (s->isRange) {
      end = s->last;
      page = false;
    }
  } else if (a && (a->kind == CMD_ARG_ADDRESS || a->kind == CMD_ARG_CURRENT || a->kind == CMD_ARG_DOT)) {
    const uint32_t at = a->kind == CMD_ARG_ADDRESS ? static_cast<const CmdRangeRecord*>(a->value)->from.offset : pc;
    if (int r = lineOf(at, &file, &start)) return r;
  } else if (moved || g_list.file.empty()) {
    if (int r = lineOf(pc, &file, &start)) return r;
  } else {
    file = g_list.file;
    start = g_list.next;
  }
  const bool fileChanged = file != g_list.file;
  if (page) end = start + (fileChanged ? 18 : 19);
  // Opened before the line checks, so error 515 comes ahead of 19 and 20, and every exit below has
  // to close the file.
  if (int r = srcOpenFile(file.c_str())) return dbgSetErrorResult(r, 515);
  if (start < 1 || end < 1) {
    srcCloseFile();
    return dbgSetError(19);
  }
  if (start > end) {
    srcCloseFile();
    return dbgSetError(20);
  }
  int written = 0, result = 0;
  // Declared outside the loop because its final value is where the next LIST resumes.
  uint32_t line = start;
  for (; line <= end; ++line) {
    const char* text = srcGetLineText(line, 2043);
    if (!text) break;
    // The heading waits for the first line of text, so a start past the end of the file prints no
    // heading.
    if (written == 0 && fileChanged) putLine(file.c_str());
    putLinef("%6u: %s", line % 1000000, text);
    ++written;
    // Not polled after the last line, so a page shown in full is not reported as cancelled. The
    // extra increment keeps the line just shown from being repeated.
    if (line < end && cmdCore() && cmdCore()->progressCheckAbort()) {
      ++line;
      result = -2;
      break;
    }
  }
  if (written == 0) result = dbgSetError(19);
  g_list.file = file;
  // With nothing written the position stays at the requested start, not after it.
  g_list.next = written ? line : start;
  g_list.pc = pc;
  g_list.havePc = true;
  srcCloseFile();
  return result;
}

int cmdSetPath(CmdParsed* p) {
  std::string list;
  for (int i = 0; i < argCount(p); ++i) {
    const char* t = argText(p, i);
    if (!*t) continue;
    const std::string item = std::string(t) + ";";
    // An item is taken whole or not at all, and the first one that would pass the limit ends the
    // list.
    if (list.size() + item.size() > CMD_LINE_MAX) break;
    list += item;
  }
  // Without a usable item the present path stays unchanged.
  if (list.empty()) return 0;
  return ueSetPathList(list.c_str(), qual(p, 0) == QUAL_APPEND ? 1 : 0);
}

int cmdShowPath(CmdParsed*) {
  putLinef("source file search path = %s", ueGetPathList());
  return 0;
}

int cmdShowScope(CmdParsed*) {
  SymbolName scope{};
  if (scopeKnown(&scope)) putScopeLine(scope);
  else cmdPutNotFound();
  return 0;
}

// Passes a failed move on without output; otherwise names the new scope, or the frame's address
// when no symbol covers it.
static int afterMove(int r) {
  if (r) return r;
  SymbolName scope{};
  if (scopeKnown(&scope)) {
    putScopeLine(scope);
  } else {
    TargetAddress at{};
    stkGetCurrentFrame(&at);
    putLinef("current scope = %08X", at.offset);
  }
  return 0;
}

int cmdUp(CmdParsed*) { return afterMove(stkUp()); }
int cmdDown(CmdParsed*) { return afterMove(stkDown()); }

int cmdShowCalls(CmdParsed* p) {
  uint32_t count = 256;
  if (!omitted(p, 0)) {
    count = argU32(p, 0);
    if (count < 1 || count > 256) return dbgSetError(6);
  }
  CallFrame frame{};
  if (stkGetTopFrame(&frame)) return -1;
  for (uint32_t n = 0; n < count; ++n) {
    if (listingCancelled(int(n))) return -2;
    char line[CMD_LINE_MAX + 1];
    if (stkFormatFrame(&frame, line, CMD_LINE_MAX, 1) < 0) return -1;
    putLine(line);
    CallFrame caller{};
    const int r = stkGetCallerFrame(&frame, &caller);
    if (r) {
      // A result of -1 ends the walk like any other nonzero one, but its errors are dropped so
      // that the command still succeeds.
      if (r == -1) dbgClearErrors();
      break;
    }
    frame = caller;
  }
  return 0;
}

int cmdSetRegister(CmdParsed* p) {
  const CmdArg* reg = arg(p, 0);
  const ExprValue* v = argValue(p, 1);
  if (!reg || !v) return dbgSetError(5);
  return urSetRegisterValue(uint16_t(reg->reg), v->value.integer.low);
}

int cmdShowRegister(CmdParsed* p) {
  // The register is named by text, so that an unknown name is reported
  // here, after the "Not found" line.
  const bool named = !omitted(p, 0) && *argText(p, 0);
  if (named && qual(p, 0) == QUAL_ALL) return dbgSetError(4);
  if (named) {
    const int found = cmdEvaluator() ? cmdEvaluator()->findRegister(argText(p, 0)) : -1;
    const char* name = found < 0 ? nullptr : urGetRegisterName(uint16_t(found));
    if (!name) {
      cmdPutNotFound();
      return dbgSetError(16);
    }
    const uint16_t id = uint16_t(found);
    uint32_t value = 0;
    if (int r = urGetRegisterValue(id, &value)) return r;
    char text[64] = "";
    urFormatRegisterById(id, value, text);
    putLinef("%3s = %s", name, text);
    return 0;
  }
  std::string line;
  int inLine = 0;
  for (int i = 0; i < urGetRegisterCount(); ++i) {
    const UrRegDesc* d = urGetRegDesc(i);
    if (!generalRegister(d)) continue;
    uint32_t value = 0;
    if (int r = urGetRegisterValue(d->id, &value)) return r;
    char text[64] = "";
    d->format(value, text);
    char item[96];
    std::snprintf(item, sizeof item, "%3s = %s", d->name, text);
    if (inLine) line += ' ';
    line += item;
    // Four registers fill a line; ten would give lines of 4, 4 and 2, the last written after the
    // loop.
    if (++inLine == 4) {
      putLine(line.c_str());
      line.clear();
      inLine = 0;
    }
  }
  if (inLine) putLine(line.c_str());
  return 0;
}

int cmdSetOutput(CmdParsed* p) {
  CmdCore* c = cmdCore();
  if (!c) return 0;
  int source = 1, multi = 0, ask = 0;
  // Reads the present modes first, so that a qualifier left out keeps its setting.
  c->getOutputModes(&source, &multi, &ask);
  if (qual(p, 0) == QUAL_SOURCE) source = 1;
  if (qual(p, 0) == QUAL_INSTRUCTION) source = 0;
  if (qual(p, 1) == QUAL_MULTI) multi = 1;
  if (qual(p, 1) == QUAL_SINGLE) multi = 0;
  if (qual(p, 2) == QUAL_ASK) ask = 1;
  if (qual(p, 2) == QUAL_NOASK) ask = 0;
  c->setOutputModes(source, multi, ask);
  return 0;
}

int cmdShowOutput(CmdParsed*) {
  int source = 1, multi = 0, ask = 0;
  if (cmdCore()) cmdCore()->getOutputModes(&source, &multi, &ask);
  putLinef("source mode : %s", source ? "source" : "instruction");
  return 0;
}

}  // extern "C"
