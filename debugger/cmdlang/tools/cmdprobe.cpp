// cmdprobe (test aid): reads command lines on standard input and runs each
// as the core would with no target (pre-scan, identification,
// availability, parse, size map), printing one line per input line:
//   ok ID q=S0,S1,S2,S3,S4,S5,S6 n=COUNT   a parsed command
//   ok 0                                   an empty or comment line
//   error CODE                             the first code on the error stack
// Directives: "!var NAME VALUE" defines a debugger variable (prints
// nothing); "!expand TEXT" prints "= " and the expanded text, or an error.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cmdlang_fakes.h"

namespace {

void printError() { std::printf("error %u\n", (unsigned)dbgGetErrorCode(0)); }

void probe(const std::string& input) {
  dbgClearErrors();
  char line[CMD_LINE_MAX + 2];
  if (input.size() > CMD_LINE_MAX) {
    dbgSetError(3);
    return printError();
  }
  std::strcpy(line, input.c_str());
  int kind = cmdPreScanLine(line);
  if (kind < 0) return printError();
  if (kind == 1) {
    cmdStartBlock(line);
    return printError();
  }
  if (kind == 2) {
    if (cmdRunMacroCall(line) < 0) return printError();
    std::printf("ok 0\n");
    return;
  }
  int id = cmdGetCommandId(line);
  if (id < 0) return printError();
  if (id == 0) {
    std::printf("ok 0\n");
    return;
  }
  if (cmdCheckAvailable(id, 0, 0)) return printError();
  CmdParsed parsed{};
  id = cmdParseLine(line, &parsed);
  if (id < 0) return printError();
  if (id == 0) {
    std::printf("ok 0\n");
    return;
  }
  cmdMapSizeQualifiers(&parsed);
  std::printf("ok %d q=", id);
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s) std::printf("%s%u", s ? "," : "", (unsigned)parsed.quals[s]);
  std::printf(" n=%u\n", (unsigned)parsed.argCount);
  cmdFreeParsed(&parsed);
}

}  // namespace

int main() {
  FakeEngine engine;
  FakeCore core;
  cmdSetEvaluator(&engine);
  cmdSetCore(&core);
  cmdExecuteLine(cmdTables());
  std::string input;
  while (std::getline(std::cin, input)) {
    if (!input.empty() && input.back() == '\r') input.pop_back();
    if (input.rfind("!var ", 0) == 0) {
      std::string rest = input.substr(5);
      size_t sp = rest.find(' ');
      std::string name = rest.substr(0, sp), value = sp == std::string::npos ? "" : rest.substr(sp + 1);
      varSet(name.c_str(), value.c_str());
      continue;
    }
    if (input.rfind("!expand ", 0) == 0 || input == "!expand") {
      dbgClearErrors();
      char text[CMD_LINE_MAX + 2];
      std::string t = input.size() > 8 ? input.substr(8) : "";
      std::snprintf(text, sizeof text, "%s", t.c_str());
      if (cmdExpandLine(text)) printError();
      else std::printf("= %s\n", text);
      continue;
    }
    probe(input);
  }
  return 0;
}
