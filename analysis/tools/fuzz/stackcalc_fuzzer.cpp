// libFuzzer target of stackcalc's reader and calculation.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stackcalc_fuzz_one(data, size);
  return 0;
}
