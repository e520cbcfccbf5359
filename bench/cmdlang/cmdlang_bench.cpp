// cmdlang_bench (aid of bench/cmdlang/run): generates the command language
// script and its gdb equivalent of about COUNT lines each, or runs a
// script through the fake core's dispatcher and batch executor (pre-scan,
// blocks, expansion, identification, availability, parse; no target) and
// prints the lines per second.
//   cmdlang_bench gen COUNT OURS.prc GDB.gdb
//   cmdlang_bench run OURS.prc
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "cmdlang_fakes.h"

namespace {

int generate(long count, const char* oursPath, const char* gdbPath) {
  std::ofstream ours(oursPath), gdb(gdbPath);
  long lines = 0;
  for (long i = 0; lines < count; ++i) {
    unsigned a = 0x1000 + (unsigned)(i % 0x1000) * 16;
    char b[256];
    std::snprintf(b, sizeof b,
                  "SET VARIABLE V%ld = %u\n"
                  "IF V%ld > 10\n"
                  "DUMP %X..%X\n"
                  "ELSE\n"
                  "SHOW MEMORY /BYTE %X\n"
                  "ENDIF\n"
                  "SET VARIABLE C = 2\n"
                  "WHILE C\n"
                  "SHOW MEMORY /WORD %X..+F\n"
                  "SET VARIABLE C = %%EVAL(C - 1)\n"
                  "ENDW\n"
                  "DUMP V%ld\n",
                  i % 100, (unsigned)(i % 20), i % 100, a, a + 0xFF, a, a, i % 100);
    ours << b;
    std::snprintf(b, sizeof b,
                  "set $v%ld = %u\n"
                  "if $v%ld > 10\n"
                  "print 0x%X\n"
                  "else\n"
                  "print 0x%X\n"
                  "end\n"
                  "set $c = 2\n"
                  "while $c\n"
                  "print 0x%X + 0xF\n"
                  "set $c = $c - 1\n"
                  "end\n"
                  "print $v%ld\n",
                  i % 100, (unsigned)(i % 20), i % 100, a, a, a, i % 100);
    gdb << b;
    lines += 12;
  }
  return 0;
}

int run(const char* path) {
  // The script is read a line at a time and the core keeps a bounded
  // history, so memory stays flat in the script's length.
  size_t lines = 0;
  {
    std::ifstream count(path);
    std::string line;
    while (std::getline(count, line)) ++lines;
  }
  std::ifstream in(path);
  FakeEngine engine;
  FakeCore core;
  core.keep = 1000;
  cmdSetEvaluator(&engine);
  cmdSetCore(&core);
  cmdExecuteLine(cmdTables());
  numSetDefaultRadix(16);
  // CPU seconds: the machine may be shared, and gdb is timed the same way.
  auto cpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
  };
  double t0 = cpu();
  int r = core.runBatchStream(in);
  double s = cpu() - t0;
  if (r) {
    std::fprintf(stderr, "cmdlang_bench: the script failed with error %u\n", (unsigned)dbgGetErrorCode(0));
    return 1;
  }
  std::printf("cmdlang      %zu lines  %zu commands  %.3f cpu-s  %.0f lines/s\n", lines, core.commands, s,
              s > 0 ? lines / s : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "gen") == 0) return generate(std::atol(argv[2]), argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return run(argv[2]);
  std::fprintf(stderr, "usage: cmdlang_bench gen COUNT OURS GDB | cmdlang_bench run OURS\n");
  return 2;
}
