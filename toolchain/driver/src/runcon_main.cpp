// runcon program: runcon program [arguments]; the exit status is the
// program's, or -1 (255) when there is none or it cannot be started.
#include <cstdio>
#include <string>
#include <vector>

#include "kzdrv/runcon.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  kzdrv::RunconOptions opts;
  opts.forward_interrupt = true;
  const int status = kzdrv::runcon_run(args, opts);
  std::fflush(stdout);
  return status;
}
