// The aid's script runner (prjmodel run).
#pragma once
#include <string>
#include <vector>

namespace kzprj::aid {

// "prjmodel: what" on standard error; 2.
int Usage(const char* what);
// run [-answer ID=BUTTON[,BUTTON...]]... SCRIPT: 0, 1 when a line could
// not run, 2 bad use.
int RunScript(const std::vector<std::string>& args);

}  // namespace kzprj::aid
