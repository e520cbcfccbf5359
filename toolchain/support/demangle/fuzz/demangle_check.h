// Invariants of the demangler's buffer protocol, checked for one input by
// the fuzz target and, over the kept corpus, by the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kzdemangle {

// Decodes the bytes (up to the first NUL, as cpp_demangle sees them) with
// buffers of several sizes and returns a description of the first broken
// invariant, or an empty string when all hold.
std::string check_demangle_invariants(const uint8_t* data, size_t size);

}  // namespace kzdemangle
