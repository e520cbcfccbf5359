// Generator of the asmopt benchmark's sources: compiler-style assembly of
// about N lines (functions with their interface comments, source-line
// comments, local labels that loops and forward branches name, calls,
// volatile accesses, a branch table and data), one label in ten lines. It
// prints the line and label counts. With "function", all the lines form one
// function (the optimiser's work grows with a function's size).
//
//   asmopt_bench_gen OUT.s lines [function]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t next_random(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

constexpr const char* kBody[] = {
    "\tLD\t@(R14, -%u), R4\n",    "\tADD\tR4, R5\n",         "\tADDN\tR5, R6\t\t; i += n\n",
    "\tST\tR6, @(R14, -%u)\n",    "\tLDI:32\t#_table, R12\n", "\tLSL\t#2, R4\n",
    "\tMOV\tR4, R7\n",             "\tCMP\t#%u, R5\n",        "\tLDI:8\t#%u, R4\n",
    "\tLD\t@R5+, R6\n",            "\tAND\tR6, R7\n",         "\tSUB\tR7, R8\n",
};
constexpr uint32_t kBodyRows = sizeof kBody / sizeof kBody[0];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "function") == 0)) {
    std::fprintf(stderr, "usage: asmopt_bench_gen OUT.s lines [function]\n");
    return 2;
  }
  const bool one_function = argc == 4;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  const uint64_t want = std::strtoull(argv[2], nullptr, 10);
  uint64_t lines = 0, labels = 0, label_no = 1;
  uint32_t seed = 12345;
  auto line = [&](const char* fmt, uint32_t v = 0) {
    std::fprintf(out, fmt, v);
    ++lines;
  };
  line("\t.PROGRAM\tbench\n");
  line("\t.SECTION\tP,CODE,ALIGN=2\n");
  uint32_t fn = 0;
  while (lines < want) {
    ++fn;
    std::fprintf(out, ";-------begin of function _f%u\n_f%u:\n", fn, fn);
    lines += 2;
    ++labels;
    line("\tST\tRP, @-R15\n");
    line("\tENTER\t#16\n");
    // Blocks of about ten lines, each under its own label.
    for (int b = 0; one_function ? lines + 16 < want : b < 8 && lines < want; ++b) {
      const uint64_t here = label_no++;
      std::fprintf(out, "L_%" PRIu64 ":\n", here);
      ++lines;
      ++labels;
      std::fprintf(out, "; line %u\n", next_random(seed) % 1000);
      ++lines;
      for (int i = 0; i < 6; ++i) line(kBody[next_random(seed) % kBodyRows], 4 * (next_random(seed) % 15 + 1));
      switch (b % 4) {
        case 0: line("\tCALL\t_f%u\n", fn); break;
        case 1: std::fprintf(out, ";-------volatile access\n"); line("\tST\tR4, @R13\n"); ++lines; break;
        case 2: std::fprintf(out, "\tBNE\tL_%" PRIu64 "\n", here); ++lines; break;
        default: std::fprintf(out, "\tBRA:D\tL_%" PRIu64 "\n\tNOP\n", here); lines += 2; break;
      }
    }
    line("\tLEAVE\n");
    line("\tLD\t@R15+, RP\n");
    line("\tRET\n");
    line("\n");
  }
  line("\t.END\n");
  std::fclose(out);
  std::printf("%" PRIu64 " lines %" PRIu64 " labels\n", lines, labels);
  return 0;
}
