// Error codes the debugger windows push themselves.
#pragma once

#include <cstdint>

// An expression names no symbol with an address.
inline constexpr uint16_t kErrNoSymbolAddress = 35;
