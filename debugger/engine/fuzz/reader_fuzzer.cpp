// libFuzzer target of the debugger's load-module reader.
#include <cstddef>
#include <cstdint>

#include "reader_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbgReaderFuzzOne(data, size);
  return 0;
}
