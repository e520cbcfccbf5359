// The command-line parser driven as the dispatcher drives it: expansion,
// pre-scan, identification, availability and the parse with its argument
// matching, each line in a buffer of the language's line length.
#include "cmdline_fuzz_entry.h"

#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/numbers.h"
#include "cmdlang_fakes.h"

namespace {

// Every pushed code has its message (no bare number shown to the user).
void checkErrors() {
  for (int32_t i = 0; i < dbgGetErrorCount(); ++i)
    if (!dbgErrorMessage(dbgGetErrorCode(i), 1)) std::abort();
  dbgClearErrors();
}

int parseOne(char* line) {
  if (cmdExpandLine(line) < 0) return 0;
  if (cmdPreScanLine(line) < 0) return 0;
  const int id = cmdGetCommandId(line);
  if (id <= 0) return 0;
  if (cmdCheckAvailable(id, 0, 0)) return 0;
  CmdParsed p{};
  if (cmdParseLine(line, &p) <= 0) return 0;
  cmdMapSizeQualifiers(&p);
  cmdFreeParsed(&p);
  return 1;
}

}  // namespace

int cmdLineFuzzOne(const uint8_t* data, size_t size) {
  FakeEngine engine;
  FakeCore core;
  engine.symbols["main"] = 0x1000;
  cmdSetEvaluator(&engine);
  cmdSetCore(&core);
  cmdExecuteLine(cmdTables());
  cmdInitLists();
  numSetDefaultRadix(16);
  dbgClearErrors();
  int parsed = 0;
  static char line[CMD_LINE_MAX + 2];
  size_t at = 0;
  while (at < size) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
    const size_t length = (end ? size_t(end - data) : size) - at;
    // A line is cut to the language's limit, as the batch reader cuts it.
    const size_t kept = length < size_t(CMD_LINE_MAX) ? length : size_t(CMD_LINE_MAX);
    std::memcpy(line, data + at, kept);
    line[kept] = '\0';
    parsed += parseOne(line);
    checkErrors();
    at += length + 1;
  }
  cmdInitLists();
  cmdSetEvaluator(nullptr);
  cmdSetCore(nullptr);
  return parsed;
}
