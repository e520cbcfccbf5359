// build/aids/fsprobe [--core kz|kz80] SCRIPT: runs a script of engine verbs.
// The engine's core is fixed when it is built: the KZ80 engine is the
// companion program fsprobe80 beside this one, which the KZ one hands a
// "--core kz80" run to.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "kzsys/toolroot.h"
#include "probe.h"

namespace {
#ifdef KZFS_KZ80
constexpr const char* kCore = "kz80";
#else
constexpr const char* kCore = "kz";
#endif
constexpr const char* kUsage = "fsprobe: usage: fsprobe [--core kz|kz80] SCRIPT\n";
}  // namespace

int main(int argc, char** argv) {
  const char* script = nullptr;
  const char* core = kCore;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--core") == 0 && i + 1 < argc) {
      core = argv[++i];
      if (std::strcmp(core, "kz") != 0 && std::strcmp(core, "kz80") != 0) {
        std::cerr << "fsprobe: core '" << core << "' is not built into this engine\n";
        return 2;
      }
    } else if (!script && argv[i][0] != '-') {
      script = argv[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!script) {
    std::cerr << kUsage;
    return 2;
  }
  if (std::strcmp(core, kCore) != 0) {
#ifndef KZFS_KZ80
    // The KZ80 engine: the companion beside this program, by its absolute path.
    const std::string self = kzsys::program_path();
    const std::string other = self.substr(0, self.rfind('/') + 1) + "fsprobe80";
    char* args[] = {const_cast<char*>(other.c_str()), const_cast<char*>("--core"), const_cast<char*>("kz80"),
                    const_cast<char*>(script), nullptr};
    ::execv(other.c_str(), args);
#endif
    std::cerr << "fsprobe: core '" << core << "' is not built into this engine\n";
    return 2;
  }
  std::ifstream in(script);
  if (!in) {
    std::cerr << "fsprobe: cannot open '" << script << "'\n";
    return 2;
  }
  return kzfs::RunProbeScript(in, std::cout, std::cerr);
}
