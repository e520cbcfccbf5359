// errscan_bench (aid of bench/errscan/run): writes 50 source files and a
// build log of LINES lines (5 % error lines naming them) into DIR, then
// reads and scans the log with the three default error-jump syntaxes,
// first match per line, and prints the time and the number of matching
// lines.
//   errscan_bench DIR [LINES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kzopt/errjump.h"
#include "kzsys/drives.h"

using namespace kzopt;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::string win = kzsys::from_native(dir) + "\\";
  for (int i = 0; i < 50; ++i) std::ofstream(dir + "/src" + std::to_string(i) + ".c") << "int x;\n";
  {
    std::ofstream log(dir + "/build.log");
    for (int i = 0; i < count; ++i) {
      std::string l;
      if (i % 20 == 0) {
        const int f = (i / 20) % 50;
        l = i % 40 == 0 ? "*** " + win + "src" + std::to_string(f) + ".c(" + std::to_string(i % 900 + 1) +
                              ") E" + std::to_string(4000 + f) + "W: something is wrong"
                        : win + "src" + std::to_string(f) + ".c(" + std::to_string(i % 700 + 1) + ") : warning";
      } else {
        l = "ccdrive -f \"C:\\proj\\opt\\m" + std::to_string(i) + ".opp\" -o (obj) m" + std::to_string(i) +
            ".c compiled in " + std::to_string(i % 97) + " ms";
      }
      log << l << "\n";
    }
  }
  // The log read and scanned in one pass, as toolopt's errscan makes (and
  // grep, which reads the file too).
  const auto t0 = std::chrono::steady_clock::now();
  long matches = 0;
  const ErrScanFound tally = [&matches](uint32_t, int, const ErrScanResult&) { ++matches; };
  if (!ErrScanFile(dir + "/build.log", DefaultErrJumpSyntaxes(), tally)) return 1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("errscan  %d lines  %ld matches  %.1f ms\n", count, matches, ms);
  return 0;
}
