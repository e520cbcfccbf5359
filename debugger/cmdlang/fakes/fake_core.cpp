// The fake core: the dispatcher's sequence for one line and a batch
// executor for batch files, macros and control blocks, with the handlers
// the scripts of the tests need (SET VARIABLE, QUIT); every other command
// is recorded and succeeds.
#include <cstring>

#include "cmdlang_fakes.h"

namespace {

// Runs command lines for tests and keeps what they did. FakeCore::runLine takes one line from
// pre-scan to handler, and runSource feeds it lines from a macro, a stream or a vector. Running
// sources are stacked in sources_, so runBlock can take its lines from the innermost one and an
// ending source can give the context back to its caller. HandlerCore follows the same sequence
// with the handlers of cmdTables() and gathers the output in lines. A result of -1 (failure) or -2
// (quit) stops the loops.
std::string argText(const CmdParsed* p, int i) {
  if (i >= p->argCount || !p->args[i] || !p->args[i]->value) return "";
  return (const char*)p->args[i]->value;
}

int setVariable(CmdParsed* p) {
  if (p->argCount != 2) return dbgSetError(5);
  char text[CMD_LINE_MAX + 2];
  std::snprintf(text, sizeof text, "%s", argText(p, 1).c_str());
  // The value is expanded in place before it is stored, so the variable keeps the result of this
  // moment; the name is used as parsed.
  if (cmdExpandLine(text)) return -1;
  return cmdVarSet(argText(p, 0).c_str(), text);
}

int quit(CmdParsed*) { return -2; }

constexpr int kMaxMacroDepth = 8;

}  // namespace

FakeCore::FakeCore() {
  handlers[CMD_SET_VARIABLE] = setVariable;
  handlers[CMD_QUIT] = quit;
}

FakeCore::~FakeCore() = default;

int FakeCore::runLine(const char* text) {
  char line[CMD_LINE_MAX + 2];
  std::snprintf(line, sizeof line, "%s", text);
  int r = 0;
  int kind = cmdPreScanLine(line);
  if (kind < 0) {
    r = -1;
  } else if (kind == 1) {
    r = cmdStartBlock(line);
  } else if (kind == 2) {
    r = cmdRunMacroCall(line);
  } else {
    int id = cmdGetCommandId(line);
    if (id < 0) {
      r = -1;
    } else if (id > 0) {
      // Availability comes before the parse. parsed starts zeroed because cmdFreeParsed below also
      // runs when the parse was skipped.
      r = cmdCheckAvailable(id, isRunning, kernel);
      CmdParsed parsed{};
      if (r == 0) {
        id = cmdParseLine(line, &parsed);
        if (id < 0) r = -1;
      }
      if (r == 0 && id > 0) {
        cmdMapSizeQualifiers(&parsed);
        ++commands;
        // At the limit the older half goes at once: with keep at 100, the 101st command drops 50
        // entries and leaves 51. The commands counter still counts them.
        if (ran.size() >= keep) ran.erase(ran.begin(), ran.begin() + long(ran.size() / 2));
        // Recorded before the handler runs, so a command whose handler fails is listed, but one
        // that fails availability or parsing is not.
        ran.push_back({id, line});
        auto h = handlers.find(id);
        if (h != handlers.end()) r = h->second(&parsed);
      }
      cmdFreeParsed(&parsed);
    }
  }
  // Saved on each path, because runSource clears the error stack before the next line.
  cmdSetErrNum(dbgGetErrorCode(0));
  return r;
}

// runSource and runBlock both read through here, so lines taken by a block are not run a second
// time.
bool FakeCore::nextSourceLine(Source& s, std::string& line) {
  if (s.macro) {
    char buf[CMD_LINE_MAX + 1];
    if (!macroInstanceNextLine(s.macro, buf)) return false;
    line = buf;
    return true;
  }
  if (s.stream) return bool(std::getline(*s.stream, line));
  if (s.next >= s.script->size()) return false;
  line = (*s.script)[s.next++];
  return true;
}

void FakeCore::setContext(Source& s) { cmdSetMacroContext(s.macro, s.args.data()); }

int FakeCore::runSource(Source& s) {
  sources_.push_back(&s);
  std::string line;
  int r = 0;
  while (nextSourceLine(s, line)) {
    setContext(s);
    dbgClearErrors();
    r = runLine(line.c_str());
    if (r == -1 || r == -2) break;
  }
  sources_.pop_back();
  // Without this, the caller's remaining lines would be expanded with the arguments of the source
  // that just ended.
  if (sources_.empty()) cmdClearMacroContext();
  else setContext(*sources_.back());
  return r;
}

int FakeCore::runBatch(const std::vector<std::string>& script, const std::vector<std::string>& args) {
  Source s;
  s.script = &script;
  // Builds the multi-text: "a" and "b" become a, NUL, b, NUL, 0xFF, five bytes.
  for (const auto& a : args) s.args += a + '\0';
  s.args += '\xFF';
  int r = runSource(s);
  // Quitting ends a batch successfully; runMacro instead hands -2 on to its caller.
  return r == -2 ? 0 : r;
}

int FakeCore::runBatchStream(std::istream& script) {
  Source s;
  s.stream = &script;
  s.args += '\xFF';
  int r = runSource(s);
  return r == -2 ? 0 : r;
}

int FakeCore::runMacro(const char* name, const char* args, size_t length) {
  // Nested calls at depths 0 to 7 run; the next one gets error 257, which stops a macro that calls
  // itself.
  if (macroDepth_ >= kMaxMacroDepth) return dbgSetError(257);
  Source s;
  s.macro = macroInstanceNew(name);
  if (!s.macro) return -1;
  // The length is needed because the arguments contain NUL bytes.
  s.args.assign(args, length);
  ++macroDepth_;
  int r = runSource(s);
  --macroDepth_;
  macroInstanceFree(s.macro);
  return r;
}

int FakeCore::runBlock(const char* first) {
  if (sources_.empty()) return dbgSetError(1);
  // Refers to the Source itself, not to its slot in sources_, so it stays valid when nested macros
  // grow the vector.
  Source& src = *sources_.back();
  CmdBlock* b = cmdBeginBlock(first);
  if (!b) return -1;
  std::string line;
  int state = 0;
  while (state == 0) {
    // The source ended inside the block, so the block must be freed here.
    if (!nextSourceLine(src, line)) {
      cmdFreeBlock(b);
      return dbgSetError(1);
    }
    putLine(line.c_str());  // echo
    state = cmdAddBlockLine(b, line.c_str());
  }
  if (state < 0) return -1;  // the block is freed
  char cmd[CMD_LINE_MAX + 1];
  int r = 0;
  for (;;) {
    setContext(src);
    // Zero delivers a command in cmd, a positive value ends the block with 0, and a negative one
    // fails.
    int n = cmdNextBlockCommand(b, cmd);
    if (n) {
      r = n < 0 ? -1 : 0;
      break;
    }
    dbgClearErrors();
    r = runLine(cmd);
    if (r == -1 || r == -2) break;
  }
  cmdFreeBlock(b);
  return r;
}

// ---- HandlerCore -------------------------------------------------------------------

HandlerCore::HandlerCore()
    : batch([](const char* line, void* self) { return static_cast<HandlerCore*>(self)->runLine(line) == -2 ? -2 : 0; },
            [](const char* line, void* self) { static_cast<HandlerCore*>(self)->lines.push_back(std::string("> ") + line); },
            this) {}

void HandlerCore::putLine(const char* line) {
  lines.push_back(pending + line);
  pending.clear();
}

// Text after the last newline waits in pending: "a\nb" stores "a", and "b" starts the next stored
// line.
void HandlerCore::putText(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      lines.push_back(pending);
      pending.clear();
    } else {
      pending += *p;
    }
  }
}

int HandlerCore::runBatch(const char* path, const char* args, size_t size, int) {
  requests.push_back(std::string("batch ") + path);
  return batch.runFile(path, args, size);
}

int HandlerCore::progressCheckAbort() {
  ++abortChecks;
  // A negative cancelAfter never aborts; with 2, the first two checks give 0 and the third gives
  // 1.
  return cancelAfter >= 0 && abortChecks > cancelAfter ? 1 : 0;
}

int HandlerCore::logState(char* file, size_t size, int* k) {
  std::snprintf(file, size, "%s", logFile.c_str());
  *k = logKind;
  return logStateValue;
}

int HandlerCore::logOpen(const char* file, int append, int k) {
  logFile = file;
  logAppend = append;
  logKind = k;
  logStateValue = 2;
  return 0;
}

int HandlerCore::runLine(const char* text) {
  char line[CMD_LINE_MAX + 2];
  std::snprintf(line, sizeof line, "%s", text);
  int r = 0;
  const int kind = cmdPreScanLine(line);
  if (kind < 0) {
    r = -1;
  } else if (kind == 1) {
    r = cmdStartBlock(line);
  } else if (kind == 2) {
    r = cmdRunMacroCall(line);
  } else {
    int id = cmdGetCommandId(line);
    if (id < 0) {
      r = -1;
    } else if (id > 0) {
      r = cmdCheckAvailable(id, running(), kernelSupport());
      CmdParsed parsed{};
      if (r == 0) {
        id = cmdParseLine(line, &parsed);
        if (id < 0) r = -1;
      }
      if (r == 0 && id > 0) {
        cmdMapSizeQualifiers(&parsed);
        const CmdTables* t = cmdTables();
        // An id without a handler in the table leaves r at 0 and so succeeds.
        for (uint32_t i = 0; i < t->handlerCount; ++i)
          if (t->handlers[i].id == id && t->handlers[i].handler) {
            r = t->handlers[i].handler(&parsed);
            break;
          }
      }
      cmdFreeParsed(&parsed);
    }
  }
  cmdSetErrNum(dbgGetErrorCode(0));
  return r;
}

// Empties lines but leaves an unfinished pending text for later output.
std::string HandlerCore::take() {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  lines.clear();
  return s;
}
