// The script driver of the high-speed simulator's engine (build/aids/fsprobe):
// one verb per line, each echoed as "> line" and followed by its output.
#pragma once
#include <istream>
#include <ostream>

namespace kzfs {

// Runs a script: 0 when every line succeeded, 1 when one failed, 2 for bad
// use (the message "fsprobe: ..." goes to err and the script stops).
int RunProbeScript(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kzfs
