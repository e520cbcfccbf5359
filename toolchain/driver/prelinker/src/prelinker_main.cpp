// prelinker: the C++ template pre-linker that objlink starts before a link.
#include <string>
#include <vector>

#include "kzprelink/prelinker.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kzprelink::Prelinker p(stdout);
  return p.run(args);
}
