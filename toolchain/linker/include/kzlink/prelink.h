// The call of the C++ template pre-linker before the link reads its inputs.
#pragma once

namespace kzlink {

// Writes the input list file (one double-quoted path a line) in the work
// directory, starts <tool root>/bin/prelinker -f <file> and waits for it.
// 0 when it ran and exited with 0, else 3 (after 114, 936 or 9055).
int run_prelinker();

}  // namespace kzlink
