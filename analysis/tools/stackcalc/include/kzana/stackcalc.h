// stackcalc: the maximum stack use of a program from stack information
// files (.stk). A run reads its options and files, the library stack files
// of the target, computes the total of each function (its own frame plus the
// largest need among its callees), marks the maximum route for the analyser
// and prints the chosen functions and the warnings it collected.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kzana {

// Runs stackcalc over its arguments (argv[0] excluded); lines go to out.
// Returns the exit status: 0, 1 (function not found, an option pair
// missing) or 3 (an error).
int stackcalc_run(const std::vector<std::string>& args, std::FILE* out);

}  // namespace kzana
