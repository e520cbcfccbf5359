// prjmodcore_bench MODE ARG: one measured piece of the module core.
//   syntax N       TextToValue on N texts (decimal, 0x, H', B' forms)
//   strtoul N      C strtoul on the same N texts (the peer)
//   csv FILE       the chip-list readers over FILE: families, the chips of
//                  each, and every chip's line
// Prints the checksum and the elapsed milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzopt/paths.h"
#include "kzprjmod/chiplist.h"

namespace {
std::vector<std::string> texts(size_t n, bool prefixed) {
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned v = static_cast<unsigned>(i * 2654435761u);
    char b[48];
    switch (prefixed ? i % 3 : 0) {
      case 0: std::snprintf(b, sizeof b, "%u", v); break;
      case 1: std::snprintf(b, sizeof b, "0x%X", v); break;
      default: std::snprintf(b, sizeof b, "H'%X", v); break;
    }
    out.push_back(b);
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: prjmodcore_bench syntax|strtoul N | csv FILE\n"), 2;
  const std::string mode = argv[1];
  unsigned long long sum = 0;
  std::vector<std::string> in;
  if (mode != "csv") in = texts(std::strtoul(argv[2], nullptr, 10), true);
  const auto t0 = std::chrono::steady_clock::now();
  if (mode == "syntax") {
    for (const std::string& t : in) {
      uint32_t v = 0;
      if (kzopt::TextToValue(v, t, 10)) sum += v;
    }
  } else if (mode == "strtoul") {
    for (const std::string& t : in) {
      const char* s = t.c_str();
      int base = 10;
      if (s[0] == 'H' && s[1] == '\'') s += 2, base = 16;
      sum += std::strtoul(s, nullptr, base == 10 && s[0] == '0' && s[1] == 'x' ? 16 : base);
    }
  } else if (mode == "csv") {
    const std::vector<std::string> families = {"KZ", "KZ80"};
    std::vector<std::string> fam, chips;
    kzprjmod::ListCsvFamilies(argv[2], families, fam);
    for (const std::string& f : fam) kzprjmod::ListCsvChips(argv[2], f, families, chips);
    for (size_t i = 0; i < chips.size(); i += 100) sum += kzprjmod::GetChipLine(argv[2], chips[i], families).size();
    sum += chips.size();
  } else {
    return 2;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%llu %.1f\n", sum, ms);
  return 0;
}
