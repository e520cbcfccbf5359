// A silent module for bench/shellstart: version 2.0, starts, and lets every
// message through.
#include <cstdint>

#include "kzshell/names.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(2, 0, 0, 0, "2, 0, 0, 0", "Bench module", "quiet", "Korvane", "(C) Korvane");

#define QUIET_API extern "C" __attribute__((visibility("default")))
QUIET_API void InitDLL(kzshell::ModuleRef, const char*, uint16_t) {}
QUIET_API int32_t InitInstance() { return 1; }
QUIET_API int32_t PreTranslateMessage(const void*) { return 0; }
