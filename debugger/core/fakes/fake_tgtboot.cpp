// A tgtboot of the session tests: the emulator start-up check answers the
// result named by KZ_TGTBOOT_RESULT (hexadecimal, default 0); each call is
// appended to the file KZ_TGTBOOT_LOG names.
#include <cstdio>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void note(const char* text, long value) {
  const char* path = std::getenv("KZ_TGTBOOT_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %ld\n", text, value);
    std::fclose(f);
  }
}
}  // namespace

FAKE_EXPORT int InitDLL(void*, const char* product, unsigned language) {
  note("InitDLL", long(language) + (product ? 1000 : 0));
  return 1;
}
FAKE_EXPORT int InitInstance() {
  note("InitInstance", 0);
  return 1;
}
FAKE_EXPORT unsigned tgtbootStartICECheck(int monitorOption) {
  note("tgtbootStartICECheck", monitorOption);
  const char* r = std::getenv("KZ_TGTBOOT_RESULT");
  return r ? unsigned(std::strtoul(r, nullptr, 16)) : 0;
}
FAKE_EXPORT void ExitDLL() { note("ExitDLL", 0); }
