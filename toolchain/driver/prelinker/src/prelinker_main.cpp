// prelinker: the C++ template pre-linker that objlink starts before a link.
#include <string>
#include <vector>

#include "kzprelink/prelinker.h"
#include "kzsys/cmdline.h"

int main(int argc, char** argv) {
  kzsys::AcceptLongHelp(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  kzprelink::Prelinker p(stdout);
  return p.run(args);
}
