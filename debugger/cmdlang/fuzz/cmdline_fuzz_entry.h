// One run of the command language's line parser over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Each line of the bytes goes through the expansion, the pre-scan, the
// command identification, the availability check and the parse as the
// dispatcher does it, on a fake engine and core. Every error left on the
// stack must be one with a message text; anything else aborts. The number
// of lines that parsed as a command.
int cmdLineFuzzOne(const uint8_t* data, size_t size);
