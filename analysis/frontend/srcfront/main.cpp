// srcfront: the analyser's C/C++ front end (phase 0 of anadrive).
#include <cstdio>
#include <string>
#include <vector>

#include "kzfront/srcfront.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kzfront::FrontOptions o;
  std::string error;
  if (!kzfront::ParseFrontOptions(args, o, error)) {
    std::printf("*** F9000C: %s\n", error.c_str());
    return 3;
  }
  return kzfront::RunFront(o);
}
