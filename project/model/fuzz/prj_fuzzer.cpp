// libFuzzer target of the project model's reader of the project file.
#include <cstddef>
#include <cstdint>

#include "model_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kzprj::fuzz::ModelFuzzOne(kzprj::fuzz::Input::project, data, size);
  return 0;
}
