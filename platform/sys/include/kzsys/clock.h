// Monotonic clock for intervals.
#pragma once

#include <cstdint>

namespace kzsys {

// Milliseconds of a monotonic clock (arbitrary origin).
uint64_t monotonic_ms();

}  // namespace kzsys
