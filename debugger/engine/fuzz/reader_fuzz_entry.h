// One run of the debugger's load-module reader over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads every record; the number read. A failure must leave 520 as the
// only error on the stack.
int dbgReaderFuzzOne(const uint8_t* data, size_t size);
