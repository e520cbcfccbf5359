// libFuzzer target of the front end's reader: see fuzz_entries.h.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ilconv_fuzz_one(data, size);
  return 0;
}
