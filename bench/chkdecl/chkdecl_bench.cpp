// bench/chkdecl's aid: the checker's declaration scan over the two inputs
// that made it quadratic (a macro of N continuation lines, N nested class
// heads), each at N and 2N, beside a plain line read of the same file (the
// floor: what any scan of the text costs). Prints milliseconds, best of
// the rounds, and the ratio of 2N to N (linear: about 2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kzchk/declarations.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

std::string macro(int lines) {
  std::string s = "#define BIG(x) \\\n";
  for (int i = 0; i < lines; ++i) s += "  (x) + " + std::to_string(i) + " \\\n";
  return s + "  0\n";
}

std::string nested(int heads) {
  std::string s;
  for (int i = 0; i < heads; ++i) s += "class C" + std::to_string(i) + " {\n";
  for (int i = 0; i < heads; ++i) s += "};\n";
  return s;
}

double scan(const std::string& path, int rounds) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto t = std::chrono::steady_clock::now();
    kzchk::DeclarationList list;
    list.AddFile(path, path);
    best = std::min(best, ms_since(t));
  }
  return best;
}

double floor_read(const std::string& path, int rounds) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto t = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) bytes += line.size();
    if (bytes == 0) std::fputs("", stderr);
    best = std::min(best, ms_since(t));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chkdecl_bench DIR ROUNDS\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  struct Shape {
    const char* name;
    std::string (*make)(int);
    int n;
  } shapes[] = {{"macro", macro, 80000}, {"nested", nested, 8000}};
  for (const Shape& s : shapes) {
    double t[2], f[2];
    for (int k = 0; k < 2; ++k) {
      const int n = s.n * (k + 1);
      const std::string path = dir + "/" + s.name + std::to_string(n) + ".h";
      std::ofstream(path, std::ios::binary) << s.make(n);
      t[k] = scan(path, rounds);
      f[k] = floor_read(path, rounds);
      std::printf("%s %d: scan %.2f ms, plain read %.2f ms (%.1fx)\n", s.name, n, t[k], f[k], t[k] / f[k]);
    }
    std::printf("%s: 2N/N scan %.2f, plain read %.2f\n", s.name, t[1] / t[0], f[1] / f[0]);
  }
  return 0;
}
