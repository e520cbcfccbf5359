// The optimising passes before and after: a table of small sources, the
// options and the source asmopt writes for them, run in-process through the
// whole main sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzasmopt/asmopt.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string in, out;
};

std::string run(const Case& c, std::string* said = nullptr) {
  const fs::path dir = fs::temp_directory_path() / ("asmopt_passes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in.s", out = dir / "out.s", msg = dir / "msg.txt";
  {
    std::ofstream f(in, std::ios::binary);
    f << c.in;
  }
  std::vector<std::string> args{"asmopt"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("-o");
  args.push_back(out.string());
  args.push_back(in.string());
  std::FILE* saved = stdout;
  (void)saved;
  const int status = kzasmopt::asmopt_run(args);
  std::ifstream f(out, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  fs::remove_all(dir);
  if (said) *said = std::to_string(status);
  return status == 0 ? s.str() : "status " + std::to_string(status);
}

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run(c), c.out) << c.name;
}

TEST(Peephole, RedundantCompareWithZero) {
  check({
      {"the flag-setting twin replaces ADDN", {"-peep"}, "L_1:\n\tADDN\tR2, R3\n\tCMP\t#0, R3\n\tBEQ\tL_1\n",
       "L_1:\n\tADD\tR2, R3\n\tBEQ\tL_1\n"},
      {"BNC after AND becomes BRA", {"-peep"}, "L_2:\n\tAND\tR1, R2\n\tCMP\t#0, R2\n\tBNC\tL_2\n",
       "L_2:\n\tAND\tR1, R2\n\tBRA\tL_2\n"},
      {"BC after AND is never taken", {"-peep"}, "L_2:\n\tAND\tR1, R2\n\tCMP\t#0, R2\n\tBC\tL_2\n\tRET\n",
       "\tAND\tR1, R2\n\tRET\n"},
      {"-Xdel0cmp keeps the compare", {"-peep", "-Xdel0cmp"}, "L_2:\n\tAND\tR1, R2\n\tCMP\t#0, R2\n\tBNC\tL_2\n",
       "L_2:\n\tAND\tR1, R2\n\tCMP\t#0, R2\n\tBNC\tL_2\n"},
      {"a flag writer between keeps the compare", {"-peep"},
       "L_1:\n\tADDN\tR2, R3\n\tADD\tR4, R5\n\tCMP\t#0, R3\n\tBEQ\tL_1\n",
       "L_1:\n\tADDN\tR2, R3\n\tADD\tR4, R5\n\tCMP\t#0, R3\n\tBEQ\tL_1\n"},
      {"a MOV has no flag-setting twin", {"-peep"}, "L_1:\n\tMOV\tR2, R3\n\tCMP\t#0, R3\n\tBEQ\tL_1\n",
       "L_1:\n\tMOV\tR2, R3\n\tCMP\t#0, R3\n\tBEQ\tL_1\n"},
      {"the letter o2 switches it off", {"-peep", "-Wz,o2"}, "L_1:\n\tADDN\tR2, R3\n\tCMP\t#0, R3\n\tBEQ\tL_1\n",
       "L_1:\n\tADDN\tR2, R3\n\tCMP\t#0, R3\n\tBEQ\tL_1\n"},
  });
}

TEST(Peephole, TransfersAndDefinitions) {
  check({
      {"a store of what was loaded", {"-peep"}, "\tLD\t@(R14, 4), R1\n\tST\tR1, @(R14, 4)\n\tRET\n",
       "\tLD\t@(R14, 4), R1\n\tRET\n"},
      {"a byte store is another width", {"-peep"}, "\tLD\t@(R14, 4), R1\n\tSTB\tR1, @(R14, 4)\n\tRET\n",
       "\tLD\t@(R14, 4), R1\n\tSTB\tR1, @(R14, 4)\n\tRET\n"},
      {"a load of what was stored", {"-peep"}, "\tST\tR1, @(R14, 4)\n\tLD\t@(R14, 4), R1\n\tRET\n",
       "\tST\tR1, @(R14, 4)\n\tRET\n"},
      {"a store between may alias", {"-peep"}, "\tLD\t@(R14, 4), R1\n\tST\tR2, @R5\n\tST\tR1, @(R14, 4)\n\tRET\n",
       "\tLD\t@(R14, 4), R1\n\tST\tR2, @R5\n\tST\tR1, @(R14, 4)\n\tRET\n"},
      {"a copy back", {"-peep", "-Wz,o64"}, "\tMOV\tR1, R2\n\tMOV\tR2, R1\n\tRET\n", "\tMOV\tR1, R2\n\tRET\n"},
      {"a definition nobody reads", {"-peep"}, "\tLDI\t#5, R1\n\tLDI\t#6, R1\n\tRET\n", "\tLDI\t#6, R1\n\tRET\n"},
      {"a repeated definition", {"-peep"}, "\tLDI\t#5, R1\n\tST\tR1, @R2\n\tLDI\t#5, R1\n\tST\tR1, @R3\n\tRET\n",
       "\tLDI\t#5, R1\n\tST\tR1, @R2\n\tST\tR1, @R3\n\tRET\n"},
      {"a call between changes R1", {"-peep"},
       "\tLDI\t#5, R1\n\tST\tR1, @R2\n\tCALL\t_f\n\tLDI\t#5, R1\n\tST\tR1, @R3\n\tRET\n",
       "\tLDI\t#5, R1\n\tST\tR1, @R2\n\tCALL\t_f\n\tLDI\t#5, R1\n\tST\tR1, @R3\n\tRET\n"},
      {"pushes are never repeats", {"-peep"}, "\tST\tR1, @-R15\n\tST\tR1, @-R15\n\tRET\n",
       "\tST\tR1, @-R15\n\tST\tR1, @-R15\n\tRET\n"},
      {"a dead store", {"-peep"}, "\tST\tR1, @(R14, 8)\n\tST\tR2, @(R14, 8)\n\tRET\n", "\tST\tR2, @(R14, 8)\n\tRET\n"},
      {"a load between keeps the first store", {"-peep"},
       "\tST\tR1, @(R14, 8)\n\tLD\t@(R14, 8), R3\n\tST\tR2, @(R14, 8)\n\tRET\n",
       "\tST\tR1, @(R14, 8)\n\tLD\t@(R14, 8), R3\n\tST\tR2, @(R14, 8)\n\tRET\n"},
      {"the letters o4 and o8 switch them off", {"-peep", "-Wz,o12"}, "\tLDI\t#5, R1\n\tLDI\t#6, R1\n\tRET\n",
       "\tLDI\t#5, R1\n\tLDI\t#6, R1\n\tRET\n"},
  });
}

TEST(Peephole, RenamingAndBitOperations) {
  check({
      {"the chain takes the copy's register", {"-peep"},
       "\tLDI\t#1, R1\n\tADD\t#2, R1\n\tMOV\tR1, R5\n\tLDI\t#0, R1\n\tST\tR1, @R2\n\tST\tR5, @R3\n\tRET\n",
       "\tLDI\t#1, R5\n\tADD\t#2, R5\n\tLDI\t#0, R1\n\tST\tR1, @R2\n\tST\tR5, @R3\n\tRET\n"},
      {"no redefinition of the source, no renaming", {"-peep"},
       "\tLDI\t#1, R1\n\tMOV\tR1, R5\n\tST\tR5, @R3\n\tRET\n", "\tLDI\t#1, R1\n\tMOV\tR1, R5\n\tST\tR5, @R3\n\tRET\n"},
      {"masks compose", {"-peep"}, "\tBAND\t#0xF0, @R3\n\tBAND\t#0x3F, @R3\n\tRET\n", "\tBAND\t#H'30, @R3\n\tRET\n"},
      {"a read of the byte between stops composing", {"-peep"},
       "\tBOR\t#1, @R3\n\tLDUB\t@R3, R1\n\tBOR\t#2, @R3\n\tRET\n", "\tBOR\t#1, @R3\n\tLDUB\t@R3, R1\n\tBOR\t#2, @R3\n\tRET\n"},
  });
}

TEST(Peephole, Branches) {
  check({
      {"a branch to a BRA takes its target", {"-peep"},
       "L_1:\n\tBEQ\tL_2\n\tADD\tR1, R2\n\tRET\nL_2:\n\tBRA\tL_9\nL_9:\n\tRET\n",
       "\tBEQ\tL_9\n\tADD\tR1, R2\n\tRET\nL_9:\n\tRET\n"},
      {"a short branch does not take a long BRA's target", {"-peep"},
       "L_9:\n\tRET\n\tBEQ\tL_2\n\tRET\nL_2:\n\tBRA20\tL_9, R12\n",
       "L_9:\n\tRET\n\tBEQ\tL_2\n\tRET\nL_2:\n\tBRA20\tL_9, R12\n"},
      {"a branch to the next block goes with its compare", {"-peep"},
       "\tCMP\tR1, R2\n\tBEQ\tL_3\nL_3:\n\tRET\n", "\tRET\n"},
      {"-p=0 runs none", {"-peep", "-p=0"}, "\tLDI\t#5, R1\n\tLDI\t#6, R1\n\tRET\n", "\tLDI\t#5, R1\n\tLDI\t#6, R1\n\tRET\n"},
      {"roll-up moves a compare up", {"-peep", "-rollup", "-Wz,o2"},
       "L_1:\n\tLD\t@R4, R5\n\tCMP\tR1, R2\n\tBEQ\tL_1\n", "L_1:\n\tCMP\tR1, R2\n\tLD\t@R4, R5\n\tBEQ\tL_1\n"},
  });
}

}  // namespace
