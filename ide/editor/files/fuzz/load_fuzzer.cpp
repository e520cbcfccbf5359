// libFuzzer target of the editor's file loader.
#include <cstddef>
#include <cstdint>

#include "load_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  edfilesLoadFuzzOne(data, size);
  return 0;
}
