// libFuzzer target of the command language's line parser: the input is a
// command file, each line parsed as the dispatcher parses it.
#include <cstddef>
#include <cstdint>

#include "cmdline_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cmdLineFuzzOne(data, size);
  return 0;
}
