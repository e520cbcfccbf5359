// libFuzzer target of the registry store's reader.
#include <cstddef>
#include <cstdint>

#include "registry_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settingsRegistryFuzzOne(data, size);
  return 0;
}
