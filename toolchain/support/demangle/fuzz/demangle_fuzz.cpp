// libFuzzer target of the demangler: any bytes go through the buffer
// protocol checks; a broken invariant aborts with its description.
#include <cstdio>
#include <cstdlib>

#include "demangle_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = kzdemangle::check_demangle_invariants(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "demangle invariant broken: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
