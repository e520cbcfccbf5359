// libFuzzer target of the INI reader (cmnmod's setting file).
#include <cstddef>
#include <cstdint>

#include "ini_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settingsIniFuzzOne(data, size);
  return 0;
}
