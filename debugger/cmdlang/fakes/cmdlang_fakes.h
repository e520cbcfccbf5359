// Fakes of the engine and the core for driving the command language
// headless: an evaluator over a sparse fake memory with symbols, registers
// and the engine's default radix, and a core with a debug kind, a running
// flag, kernel support, the command window's lines and a batch executor.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "kzdbg/cmdlang.h"
#include "kzdbg/cmdsession.h"

class FakeEngine : public CmdEvaluator {
 public:
  std::map<uint32_t, uint8_t> memory;
  std::map<std::string, uint32_t> symbols;
  std::map<std::string, uint32_t> symbolSizes;
  std::vector<std::pair<std::string, uint32_t>> registers;  // id = index
  int bits = 32;

  FakeEngine();
  void poke(uint32_t address, std::initializer_list<uint8_t> bytes);

  int evalLocation(const char* text, TargetAddress* out) override;
  int evalU32(const char* text, uint32_t* out) override;
  int evalText(const char* text, ExprValue* out) override;
  int evalI64(const char* text, I64Value* out) override;
  int parseItem(const char* text, uint32_t item[14], TargetAddress* location) override;
  void freeItem(uint32_t item[14]) override;
  int itemQuery(const char* text, uint32_t* out) override;
  int findRegister(const char* name) override;
  int readMemory(const TargetAddress* address, uint32_t size, uint8_t* out) override;
  int symbolName(const TargetAddress* address, char* out, size_t size) override;
  int addressBits() override { return bits; }

  // The whole text as a 64-bit integer expression; 0 or an error result.
  int evaluate(const char* text, int64_t* out);
};

// One command the fake core's dispatcher handed to a handler.
struct FakeCommand {
  int id;
  std::string line;  // after the pre-scan
};

class FakeCore : public CmdCore {
 public:
  int kind = CMD_KIND_NONE;
  int isRunning = 0;
  int kernel = 0;
  int taskTrace = 0, sysCallBreak = 0, dispatchBreak = 0;
  std::vector<std::string> lines;  // the command window
  std::vector<FakeCommand> ran;
  // The most recent lines and commands kept (older ones are dropped, so a
  // long script runs in flat memory); every command is counted.
  size_t keep = SIZE_MAX;
  size_t commands = 0;
  std::map<int, CmdHandler> handlers;  // overrides of the table's handlers

  FakeCore();
  ~FakeCore() override;

  int debugKind() override { return kind; }
  int running() override { return isRunning; }
  int kernelSupport() override { return kernel; }
  int taskTraceSupport() override { return taskTrace; }
  int sysCallBreakSupport() override { return sysCallBreak; }
  int dispatchBreakSupport() override { return dispatchBreak; }
  void putLine(const char* line) override {
    if (lines.size() >= keep) lines.erase(lines.begin(), lines.begin() + long(lines.size() / 2));
    lines.emplace_back(line);
  }
  int batchRunning() override { return !sources_.empty(); }
  int runBlock(const char* line) override;
  int runMacro(const char* name, const char* args, size_t length) override;

  // The dispatcher: one line as the core runs it (pre-scan, block start or
  // macro call, identification, availability, parse, size map, handler);
  // records %ERRNUM. The handler's result, or -1.
  int runLine(const char* line);
  // Runs the lines as a batch file with the given arguments; stops at a
  // failing line (-1) or QUIT (-2). (The core's own runBatch, the BATCH
  // command's service, stays as it is.)
  using CmdCore::runBatch;
  int runBatch(const std::vector<std::string>& script, const std::vector<std::string>& args = {});
  // As runBatch, a line at a time from the stream.
  int runBatchStream(std::istream& script);

 private:
  struct Source {
    const std::vector<std::string>* script = nullptr;
    std::istream* stream = nullptr;
    size_t next = 0;
    CmdMacroInstance* macro = nullptr;
    std::string args;  // multi-text
  };
  bool nextSourceLine(Source& s, std::string& line);
  void setContext(Source& s);
  int runSource(Source& s);
  std::vector<Source*> sources_;
  int macroDepth_ = 0;
};

// A core that runs the language's own handlers: the dispatcher's sequence
// for a line with the table's handlers, the command window's lines (a
// text without a line end joins the next line), batch files through the
// batch executor (each file line echoed as "> LINE"), and the session
// services recorded: the output modes, the logging state, the step
// requests and a cancel after a chosen number of listing checks.
class HandlerCore : public CmdCore {
 public:
  HandlerCore();
  std::vector<std::string> lines;
  std::string pending;
  int kind = CMD_KIND_SIMULATOR;
  int cancelAfter = -1;  // progressCheckAbort answers 1 from this call on
  int abortChecks = 0;
  // Logging: 1 none, 2 enabled, 3 disabled.
  int logStateValue = 1, logKind = 0, logAppend = 0;
  std::string logFile;
  std::vector<std::string> requests;  // "initialize 1", "reset", "window 2 -1", ...

  int debugKind() override { return kind; }
  void putLine(const char* line) override;
  void putText(const char* text) override;
  int batchRunning() override { return batch.running(); }
  int runBlock(const char* line) override { return batch.runBlock(line); }
  int runMacro(const char* name, const char* args, size_t length) override { return batch.runMacro(name, args, length); }
  int runBatch(const char* path, const char* args, size_t size, int minimise) override;
  int progressCheckAbort() override;
  void progressEnd() override { requests.push_back("progress end"); }
  void sendWindowRequest2(int32_t v) override { requests.push_back("window 2 " + std::to_string(v)); }
  int initialize(int all) override {
    requests.push_back("initialize " + std::to_string(all));
    return 0;
  }
  int resetMCU(int flag) override {
    requests.push_back("reset " + std::to_string(flag));
    return 0;
  }
  int logState(char* file, size_t size, int* kind) override;
  int logOpen(const char* file, int append, int kind) override;
  void logEnable() override { logStateValue = 2; }
  void logDisable() override { logStateValue = 3; }
  void logClose() override { logStateValue = 1; }

  // One line as the dispatcher runs it: 0, -1 (a failure) or -2 (QUIT).
  int runLine(const char* line);
  // The lines joined with line feeds; cleared.
  std::string take();
  CmdBatchExecutor batch;
};
