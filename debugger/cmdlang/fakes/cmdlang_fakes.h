// Fakes of the engine and the core for driving the command language
// headless: an evaluator over a sparse fake memory with symbols, registers
// and the engine's default radix, and a core with a debug kind, a running
// flag, kernel support, the command window's lines and a batch executor.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kzdbg/cmdlang.h"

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
  std::map<int, CmdHandler> handlers;  // overrides of the table's handlers

  FakeCore();
  ~FakeCore() override;

  int debugKind() override { return kind; }
  int running() override { return isRunning; }
  int kernelSupport() override { return kernel; }
  int taskTraceSupport() override { return taskTrace; }
  int sysCallBreakSupport() override { return sysCallBreak; }
  int dispatchBreakSupport() override { return dispatchBreak; }
  void putLine(const char* line) override { lines.emplace_back(line); }
  int batchRunning() override { return !sources_.empty(); }
  int runBlock(const char* line) override;
  int runMacro(const char* name, const char* args, size_t length) override;

  // The dispatcher: one line as the core runs it (pre-scan, block start or
  // macro call, identification, availability, parse, size map, handler);
  // records %ERRNUM. The handler's result, or -1.
  int runLine(const char* line);
  // Runs the lines as a batch file with the given arguments; stops at a
  // failing line (-1) or QUIT (-2).
  int runBatch(const std::vector<std::string>& script, const std::vector<std::string>& args = {});

 private:
  struct Source {
    const std::vector<std::string>* script = nullptr;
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
