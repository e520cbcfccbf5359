// The debugger's C++ demangler: the tool chain's grammar and texts with the
// debugger's "__STV__" and "__STF__" forms.
#include "kzdbg/engine.h"
#include "kzdemangle/demangle.h"

extern "C" uint32_t cppDemangle(const char* name, char* out, uint32_t size, int* notDecodable,
                                int* overflow, uint32_t* needed) {
  return kzdemangle::demangle_with_flags(name, out, size, kzdemangle::kDebuggerForms, notDecodable,
                                         overflow, needed);
}
