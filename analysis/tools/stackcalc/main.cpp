// stackcalc: prints the maximum stack use of a program from its stack
// information files.
#include <string>
#include <vector>

#include "kzana/stackcalc.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kzana::stackcalc_run(args, stdout);
}
