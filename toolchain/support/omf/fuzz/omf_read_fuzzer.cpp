// libFuzzer target of the KvOMF reader.
#include <cstddef>
#include <cstdint>

#include "omf_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  omf_fuzz_one(data, size);
  return 0;
}
