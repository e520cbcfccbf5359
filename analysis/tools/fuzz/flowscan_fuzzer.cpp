// libFuzzer target of flowscan's stream reader and line builder.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  flowscan_fuzz_one(data, size);
  return 0;
}
