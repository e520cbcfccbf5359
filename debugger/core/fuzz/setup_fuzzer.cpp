// libFuzzer target of the debug setup file reader: every input is read as
// a debug start reads its setup file, and saved back when that succeeds.
// The registry stand-in goes to a private folder of the run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup_fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = "/tmp/kzsupregXXXXXX";
  if (::mkdtemp(dir.data())) ::setenv("KZSUITE_REGISTRY", dir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbgSetupFuzzOne(data, size);
  return 0;
}
