// build/aids/fsprobe [--core kz] SCRIPT: runs a script of engine verbs.
#include <cstring>
#include <fstream>
#include <iostream>

#include "probe.h"

int main(int argc, char** argv) {
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--core") == 0 && i + 1 < argc) {
      if (std::strcmp(argv[++i], "kz") != 0) {
        std::cerr << "fsprobe: core '" << argv[i] << "' is not built into this engine\n";
        return 2;
      }
    } else if (!script && argv[i][0] != '-') {
      script = argv[i];
    } else {
      std::cerr << "fsprobe: usage: fsprobe [--core kz] SCRIPT\n";
      return 2;
    }
  }
  if (!script) {
    std::cerr << "fsprobe: usage: fsprobe [--core kz] SCRIPT\n";
    return 2;
  }
  std::ifstream in(script);
  if (!in) {
    std::cerr << "fsprobe: cannot open '" << script << "'\n";
    return 2;
  }
  return kzfs::RunProbeScript(in, std::cout, std::cerr);
}
