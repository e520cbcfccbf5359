// dbgprobe: shows the debugger core's binding, command ids and error lines
// from outside.
//   dbgprobe bind LIB     binds the back-end at the absolute path LIB
//   dbgprobe cmdid LINE   the help context id of a command line
//   dbgprobe error CODE   the message line of an error code (decimal or 0x)
// Status 0, or 2 with "dbgprobe: ..." on bad use or a library that does
// not load.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/module.h"

namespace {

int usage() {
  std::fprintf(stderr, "dbgprobe: usage: dbgprobe bind LIB | cmdid LINE | error CODE\n");
  return 2;
}

int bind(const char* path) {
  kzsys::ModuleHandle module;
  if (!module.open(path)) {
    std::fprintf(stderr, "dbgprobe: %s: %s\n", path, module.error().c_str());
    return 2;
  }
  CreatePqdiWrap(module);
  std::printf("debug-type %d\nbound-flag %d\nall-bound %d\n", PqdiGetDebugType(), IsPqdiBound(), IsAllBound());
  const size_t missing = PqdiWrapInstance ? PqdiWrapInstance->Missing().size() : PQDI_ENTRY_COUNT;
  std::printf("missing %zu\n", missing);
  if (PqdiWrapInstance)
    for (const std::string& name : PqdiWrapInstance->Missing()) std::printf("%s\n", name.c_str());
  DestroyPqdiWrap();
  return 0;
}

int error(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long code = std::strtoul(text, &end, 0);
  if (!*text || *end || errno || code > 0xFFFF || text[0] == '-') {
    std::fprintf(stderr, "dbgprobe: %s: not an error code\n", text);
    return 2;
  }
  ErrorClear();
  ErrorPush(static_cast<uint16_t>(code));
  uint16_t shown = 0;
  uint32_t id = 0;
  const std::string line = FormatErrorMessage(0, &shown, &id, 0);
  ErrorClear();
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  if (!std::strcmp(argv[1], "bind")) return bind(argv[2]);
  if (!std::strcmp(argv[1], "cmdid")) {
    std::printf("%d\n", DebDispatcher().GetCommandIdOfLine(argv[2]));
    return 0;
  }
  if (!std::strcmp(argv[1], "error")) return error(argv[2]);
  return usage();
}
