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

// Runs whole assembler sources through kzasmopt::asmopt_run and compares the text written with the
// text expected, so each row is a before-and-after example of the passes. A Case carries the
// options, the source and the result; check() hands each one to run(), which passes them through
// temporary files and returns the output or a status text. The options matter as much as the
// source, since they hold back other passes that would change the same lines. Letter values are
// sums of bits: o12 is o4 with o8, and they have to be added up because a later number after -Wz
// replaces an earlier one.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string in, out;
};

std::string run(const Case& c, std::string* said = nullptr) {
  // The process id keeps test processes that run at the same time apart. Cases within one process
  // share the path, which works because they run one after another and each removes the directory
  // at its end.
  const fs::path dir = fs::temp_directory_path() / ("asmopt_passes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in.s", out = dir / "out.s", msg = dir / "msg.txt";
  {
    // The inner block closes the file, and so flushes it, before asmopt opens it. Binary mode
    // keeps the newlines as written, so the comparison is byte for byte.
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
  // A failed run yields text such as "status 16", which matches no expected source, so the
  // mismatch report shows the status.
  return status == 0 ? s.str() : "status " + std::to_string(status);
}

void check(const std::vector<Case>& cases) {
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
  // tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(run(c), c.out) << c.name;
}

// The compare can go when the instruction that made the value can set the flags itself: ADDN
// becomes ADD, while MOV has no such form and keeps its CMP. Subtracting zero never borrows, so
// the carry is known to be clear after the compare: BNC is always taken and becomes BRA, and BC is
// never taken and goes, along with the label nobody refers to any more. Another flag writer in
// between blocks the change, because the branch would then see the wrong flags.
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

// A transfer is dropped only if register and memory surely still agree. The store through R5 may
// hit the word at R14+4, a byte store has another width, and a call may change R1, so those rows
// stay as they are. A definition or store is dead when it is overwritten before anything reads it;
// the LD of R14+8 is such a read and saves the first store. Pushes look alike but each moves R15,
// so the second writes another address.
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

// Renaming lets LDI and ADD build the value in R5 directly, which makes the MOV needless. It
// depends on R1 being set again afterwards; without that, a later reader could still want the old
// R1. Masks are folded into one: H'F0 and H'3F have only H'30 in common. The two BORs could become
// one with 3, but the LDUB between them must see the byte after the first alone.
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

// Once BEQ goes straight to L_9, nothing reaches the block at L_2 and it disappears. The target of
// a BRA20 is not passed on to a short branch, since it may lie out of its reach. A branch to the
// very next block decides nothing, so its compare is dropped with it. In the roll-up row CMP may
// pass the LD because it does not read R5, and the branch still gets its flags.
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

namespace {

// The marker comment and the label together head a function. The rows put the caller _m in front
// of the callee _h in one source, so that the callee's first instruction can be seen from the
// call.
const std::string kFuncH = ";-------begin of function _h\n_h:\n";
const std::string kFuncM = ";-------begin of function _m\n_m:\n";

// The slot instruction runs before the callee does, so it must not set what the call reads, as LDI
// to R12 would for CALL @R12. When the callee's first instruction is copied into the slot, the
// call goes to a new label _h_N behind the original; otherwise the push would happen twice. The
// original stays for callers that enter at _h. If _h_N is already defined the call is left alone,
// and so it is in size mode, because the copy adds code.
TEST(DelaySlots, Calls) {
  check({
      {"from before the call", {}, "\tLDI\t#1, R4\n\tCALL\t_f\n\tRET\n", "\tCALL:D\t_f\n\tLDI\t#1, R4\n\tRET\n"},
      {"an instruction the call reads stays", {}, "\tLDI\t#1, R12\n\tCALL\t@R12\n\tRET\n",
       "\tLDI\t#1, R12\n\tCALL\t@R12\n\tRET\n"},
      {"nothing to move: the NOP goes", {}, "\tCALL:D\t_g\n\tNOP\n\tRET\n", "\tCALL\t_g\n\tRET\n"},
      {"from after: what the call cannot disturb", {}, "\tCALL\t_f\n\tLDI\t#7, R8\n\tST\tR8, @R4\n\tRET\n",
       "\tCALL:D\t_f\n\tLDI\t#7, R8\n\tRET:D\n\tST\tR8, @R4\n"},
      {"the callee's first instruction, called past it", {},
       kFuncM + "\tCALL\t_h\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n\tRET\n",
       kFuncM + "\tCALL:D\t_h_N\n\tST\tR1, @-R15\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n_h_N:\n\tRET\n"},
      {"a name of the program's own is not taken for the label", {"-Wz,n32"},
       kFuncM + "\tCALL\t_h\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n\tRET\n" + ";-------begin of function _h_N\n_h_N:\n\tRET\n",
       kFuncM + "\tCALL\t_h\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n\tRET\n" + ";-------begin of function _h_N\n_h_N:\n\tRET\n"},
      {"size mode takes no callee instruction into a new slot", {"-size", "-Wz,n32"},
       kFuncM + "\tCALL\t_h\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n\tRET\n",
       kFuncM + "\tCALL\t_h\n\tRET\n" + kFuncH + "\tST\tR1, @-R15\n\tRET\n"},
      {"the letter n2 switches calls off", {"-Wz,n2"}, "\tLDI\t#1, R4\n\tCALL:D\t_f\n\tNOP\n\tRET\n",
       "\tLDI\t#1, R4\n\tCALL:D\t_f\n\tNOP\n\tRET\n"},
      {"-Bccopt switches calls off", {"-Bccopt"}, "\tLDI\t#1, R4\n\tCALL\t_f\n\tRET\n",
       "\tLDI\t#1, R4\n\tCALL\t_f\n\tRET\n"},
  });
}

// A compare cannot go into the slot of the branch that needs its flags. The MOV in front of it
// can, because CMP reads only R1 and R2 and not the R7 that MOV sets. When nothing fits, the :D
// form and its NOP are both dropped; with n4 the pass leaves BRA alone, so there they remain.
TEST(DelaySlots, Branches) {
  check({
      {"BRA from before", {}, "L_1:\n\tADD\t#1, R1\n\tBRA:D\tL_1\n\tNOP\n", "L_1:\n\tBRA:D\tL_1\n\tADD\t#1, R1\n"},
      {"the letter n4 leaves BRA:D and its NOP", {"-Wz,n4"}, "L_1:\n\tADD\t#1, R1\n\tBRA:D\tL_1\n\tNOP\n",
       "L_1:\n\tADD\t#1, R1\n\tBRA:D\tL_1\n\tNOP\n"},
      {"a return from before", {}, "\tMOV\tR4, R5\n\tRET\n", "\tRET:D\n\tMOV\tR4, R5\n"},
      {"the letter n32 switches returns off", {"-Wz,n32"}, "\tMOV\tR4, R5\n\tRET\n", "\tMOV\tR4, R5\n\tRET\n"},
      {"a conditional branch keeps its compare", {}, "L_1:\n\tCMP\tR1, R2\n\tBNE\tL_1\n\tRET\n",
       "L_1:\n\tCMP\tR1, R2\n\tBNE\tL_1\n\tRET\n"},
      {"a compare's source before it goes into the slot", {},
       "L_1:\n\tLDI\t#3, R4\n\tMOV\tR6, R7\n\tCMP\tR1, R2\n\tBNE\tL_1\n\tST\tR7, @R4\n\tRET\n",
       "L_1:\n\tLDI\t#3, R4\n\tCMP\tR1, R2\n\tBNE:D\tL_1\n\tMOV\tR6, R7\n\tRET:D\n\tST\tR7, @R4\n"},
      {"an unfillable NOP slot goes", {}, "L_1:\n\tCMP\tR1, R2\n\tBNE:D\tL_1\n\tNOP\n\tRET\n",
       "L_1:\n\tCMP\tR1, R2\n\tBNE\tL_1\n\tRET\n"},
  });
}

// A conditional branch runs its slot on both paths, so an instruction taken from the successors
// must suit both. Here both begin with MOV R1, R2: one copy fills the slot and the other goes. If
// L_3 can also be reached from a second branch, its MOV has to stay, and the first branch skips it
// through L_3_N. The setting n40 is n8 added to the n32 of the other rows. A BRA has a single
// successor and may take its head outright when nothing else leads there.
TEST(DelaySlots, SuccessorHeads) {
  const std::string arms = "\tCMP\tR1, R2\n\tBEQ\tL_3\n\tMOV\tR1, R2\n\tST\tR2, @R4\n\tRET\nL_3:\n\tMOV\tR1, R2\n\tST\tR2, @R5\n";
  check({
      {"equal heads: the fall-through one fills the slot, the target's goes", {"-Wz,m16n32"}, arms + "\tRET\n",
       "\tCMP\tR1, R2\n\tBEQ:D\tL_3\n\tMOV\tR1, R2\n\tST\tR2, @R4\n\tRET\nL_3:\n\tST\tR2, @R5\n\tRET\n"},
      {"a target reached from elsewhere keeps its head", {"-Wz,m16n32"},
       arms + "\tCMP\tR1, R3\n\tBNE\tL_3\n\tRET\n",
       "\tCMP\tR1, R2\n\tBEQ:D\tL_3_N\n\tMOV\tR1, R2\n\tST\tR2, @R4\n\tRET\nL_3:\n\tMOV\tR1, R2\nL_3_N:\n\tCMP\tR1, "
       "R3\n\tBNE:D\tL_3\n\tST\tR2, @R5\n\tRET\n"},
      {"the letter n8 switches conditional branches off", {"-Wz,m16n40"}, arms + "\tRET\n", arms + "\tRET\n"},
      {"BRA to a head reached only by it", {"-Wz,n32"},
       "\tCMP\tR1, R2\n\tBEQ\tL_4\n\tBRA\tL_5\nL_4:\n\tRET\nL_5:\n\tLDI\t#1, R4\n\tST\tR4, @R5\n\tRET\n",
       "\tCMP\tR1, R2\n\tBEQ\tL_4\n\tBRA:D\tL_5\n\tLDI\t#1, R4\nL_4:\n\tRET\nL_5:\n\tST\tR4, @R5\n\tRET\n"},
  });
}

// BNE over a BRA becomes BEQ to the BRA's target, which saves a branch and leaves L_4 without a
// user. In the last row both ways lead to L_6, so the BNE goes, and with it the CMP; n4 is there
// to stop the remaining BRA from taking the ADD into its slot.
TEST(DelaySlots, BranchPeepholes) {
  check({
      {"a branch over a BRA is inverted", {}, "\tCMP\tR1, R2\n\tBNE\tL_4\n\tBRA\tL_5\nL_4:\n\tADD\tR1, R3\nL_5:\n\tRET\n",
       "\tCMP\tR1, R2\n\tBEQ\tL_5\n\tADD\tR1, R3\nL_5:\n\tRET\n"},
      {"the letter n128 leaves it", {"-Wz,n128"},
       "\tCMP\tR1, R2\n\tBNE\tL_4\n\tBRA\tL_5\nL_4:\n\tADD\tR1, R3\nL_5:\n\tRET\n",
       "\tCMP\tR1, R2\n\tBNE\tL_4\n\tBRA\tL_5\nL_4:\n\tADD\tR1, R3\nL_5:\n\tRET\n"},
      {"a branch beside a BRA to the same place goes", {"-Wz,n4"},
       "L_6:\n\tADD\tR1, R3\n\tCMP\tR1, R2\n\tBNE\tL_6\nL_7:\n\tBRA\tL_6\n",
       "L_6:\n\tADD\tR1, R3\n\tCMP\tR1, R2\n\tBRA\tL_6\n"},
  });
}

}  // namespace

namespace {

// n two-byte instructions.
std::string fill(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\tADD\tR1, R2\n";
  return s;
}

TEST(Scheduling, InterlocksAndMotion) {
  // ADD needs R1 straight after the load and has to wait; LDI touches neither R1 nor R3, so it can
  // fill the gap. With the order kept, the wait shows as 2 cycles on the LD.
  const std::string stall = "\tLD\t@R2, R1\n\tADD\tR1, R3\n\tLDI\t#4, R5\n\tRET\n";
  // The second arm is left open so that rows can append its store and the join label L_2. Both
  // arms then end in the same ST, one through a BRA and one by falling through, and a single copy
  // after L_2 serves both. In the m24 row, 8 is added to 16 to keep them apart.
  const std::string arms = "\tCMP\tR1, R2\n\tBEQ\tL_1\n\tLDI\t#1, R3\n\tST\tR4, @R5\n\tBRA\tL_2\nL_1:\n\tLDI\t#2, R3\n";
  check({
      {"the LDI fills the load's gap", {"-Wz,n255"}, stall, "\tLD\t@R2, R1\n\tLDI\t#4, R5\n\tADD\tR1, R3\n\tRET\n"},
      {"m2 and m4 keep the order; the cycles show the stall", {"-Wz,m6n255", "-cycle"}, stall,
       "\tLD\t@R2, R1                         ; cycle = 2\n\tADD\tR1, R3                          ; cycle = 1\n"
       "\tLDI\t#4, R5                          ; cycle = 1\n\tRET                                     ; cycle = 2\n"},
      {"equal stores sink into the join block", {"-Wz,m16n255"}, arms + "\tST\tR4, @R5\nL_2:\n\tRET\n",
       "\tCMP\tR1, R2\n\tBEQ\tL_1\n\tLDI\t#1, R3\n\tBRA\tL_2\nL_1:\n\tLDI\t#2, R3\nL_2:\n\tST\tR4, @R5\n\tRET\n"},
      {"m8 keeps them", {"-Wz,m24n255"}, arms + "\tST\tR4, @R5\nL_2:\n\tRET\n", arms + "\tST\tR4, @R5\nL_2:\n\tRET\n"},
      {"equal heads rise into the branching block", {"-Wz,n255"},
       "\tCMP\tR1, R2\n\tBEQ\tL_1\n\tLDI\t#1, R3\n\tST\tR3, @R5\n\tRET\nL_1:\n\tLDI\t#1, R3\n\tST\tR3, @R6\n\tRET\n",
       "\tLDI\t#1, R3\n\tCMP\tR1, R2\n\tBEQ\tL_1\n\tST\tR3, @R5\n\tRET\nL_1:\n\tST\tR3, @R6\n\tRET\n"},
  });
}

// Each NOP adds 2 bytes. After 6 bytes one NOP reaches 8, which suits both alignments; after 4
// bytes alignment 4 needs none and alignment 8 needs two. A bit operation counts 2 bytes for each
// half of the byte it changes. BAND with 1 clears bits in both halves, so 4 and 2 make 6 and one
// NOP follows; BOR with H'10 touches only the upper half, so 2 and 2 make 4 and none is needed.
TEST(Loops, AlignmentNops) {
  const std::string loop = "L_1:\n\tADD\t#1, R1\n\tCMP\t#4, R1\n\tBNE\tL_1\n\tRET\n";
  const std::string six = "\tLDI:8\t#0, R1\n\tLDI:8\t#0, R2\n\tLDI:8\t#0, R3\n", four = "\tLDI:8\t#0, R1\n\tLDI:8\t#0, R2\n";
  // The inner label stands 2 bytes in, so alignment 8 takes three NOPs. They go in front of L_2
  // and so run once per outer pass, not on each inner one.
  const std::string nested =
      "L_1:\n\tLDI:8\t#0, R2\nL_2:\n\tADD\t#1, R2\n\tCMP\t#4, R2\n\tBNE\tL_2\n\tADD\t#1, R1\n\tCMP\t#4, R1\n\tBNE\tL_1\n\tRET\n";
  check({
      {"6 bytes, alignment 4", {"-align", "loop4"}, six + loop, six + "\tNOP\n" + loop},
      {"6 bytes, alignment 8", {"-align", "loop8"}, six + loop, six + "\tNOP\n" + loop},
      {"4 bytes, alignment 4", {"-align", "loop4"}, four + loop, four + loop},
      {"4 bytes, alignment 8", {"-align", "loop8"}, four + loop, four + "\tNOP\n\tNOP\n" + loop},
      {"a BAND that changes both halves is 4 bytes", {"-align", "loop4"}, "\tBAND\t#1, @R4\n\tLDI:8\t#0, R1\n" + loop,
       "\tBAND\t#1, @R4\n\tLDI:8\t#0, R1\n\tNOP\n" + loop},
      {"a BOR of one half is 2 bytes", {"-align", "loop4"}, "\tBOR\t#H'10, @R4\n\tLDI:8\t#0, R1\n" + loop,
       "\tBOR\t#H'10, @R4\n\tLDI:8\t#0, R1\n" + loop},
      {"a NOP's comment under j16", {"-align", "loop8", "-Wz,j16"}, six + loop,
       six + "\tNOP\t                                ; for align adjustment of loop label\n" + loop},
      {"only the inner loop", {"-align", "innerloop8"}, nested,
       "L_1:\n\tLDI:8\t#0, R2\n\tNOP\n\tNOP\n\tNOP\nL_2:\n\tADD\t#1, R2\n\tCMP\t#4, R2\n\tBNE\tL_2\n\tADD\t#1, R1\n\tCMP\t#4, "
       "R1\n\tBNE\tL_1\n\tRET\n"},
      {"-@rmw keeps loop alignment off", {"-align", "loop8", "-@rmw"}, six + loop, six + loop},
  });
}

// fill(50) spans 100 bytes, near enough for a short branch; fill(150) is not, so the condition is
// inverted and BNE $+8 skips itself (2 bytes), LDI:20 (4) and JMP (2). Going back, 254 bytes still
// reach and 256 do not. In the row with two branches the first spans 248 + 2 bytes and the second
// branch: 256 while that one counts as 6 bytes long, 252 once it is short, so lengths must be
// worked out again after a change. The distance to _g is unknown, hence the long call unless p2 is
// set.
TEST(BranchShortening, DistancesAndExpansions) {
  check({
      {"100 bytes ahead", {"-peep", "-Bccopt"}, "\tBEQ20\tL_8, R12\n" + fill(50) + "L_8:\n\tRET\n",
       "\tBEQ\tL_8\n" + fill(50) + "L_8:\n\tRET\n"},
      {"300 bytes ahead", {"-peep", "-Bccopt"}, "\tBEQ20\tL_8, R12\n" + fill(150) + "L_8:\n\tRET\n",
       "\tBNE\t$+8\n\tLDI:20\t#L_8, R12\n\tJMP\t@R12\n" + fill(150) + "L_8:\n\tRET\n"},
      {"back over 254 bytes", {"-peep", "-Bccopt"}, "L_9:\n" + fill(127) + "\tBRA20\tL_9, R12\n",
       "L_9:\n" + fill(127) + "\tBRA\tL_9\n"},
      {"back over 256 bytes", {"-peep", "-Bccopt"}, "L_9:\n" + fill(128) + "\tBRA20\tL_9, R12\n",
       "L_9:\n" + fill(128) + "\tLDI:20\t#L_9, R12\n\tJMP\t@R12\n"},
      {"a branch that reaches once a later one is short", {"-peep", "-Bccopt"},
       "\tBRA20\tL_2, R12\n" + fill(124) + "L_3:\n\tADD\tR1, R2\n\tBRA20\tL_3, R12\nL_2:\n\tRET\n",
       "\tBRA\tL_2\n" + fill(124) + "L_3:\n\tADD\tR1, R2\n\tBRA\tL_3\nL_2:\n\tRET\n"},
      {"a call to another file", {"-peep", "-Bccopt"}, "\tCALL20\t_g, R12\n\tRET\n",
       "\tLDI:20\t#_g, R12\n\tCALL\t@R12\n\tRET\n"},
      {"p2 makes it short anyway", {"-peep", "-Bccopt", "-Wz,p2"}, "\tCALL20\t_g, R12\n\tRET\n", "\tCALL\t_g\n\tRET\n"},
  });
}

}  // namespace

namespace {

// Statements the optimiser does not look into stop every motion across them.
TEST(Barriers, NothingMovesAcrossThem) {
  check({
      {"a mnemonic it does not know", {"-w"}, "\tLDI\t#1, R4\n\tFROB\tR1\n\tCALL\t_f\n\tRET\n",
       "\tLDI\t#1, R4\n\tFROB\tR1\n\tCALL\t_f\n\tRET\n"},
      {"a statement after a label", {}, "\tLDI\t#1, R4\nL_12:\tMOV\tR1, R2\n\tCALL\t_f\n\tRET\n",
       "\tLDI\t#1, R4\nL_12:\tMOV\tR1, R2\n\tCALL\t_f\n\tRET\n"},
      {"its unreferenced label stays with it", {"-n"}, "L_12:\tMOV\tR1, R2\n\tRET\n", "L_12:\tMOV\tR1, R2\n\tRET\n"},
      {"a target's head behind one", {"-w", "-Wz,n32"}, "\tBRA\tL_2\n\tRET\nL_2:\n\tFROB\n\tLDI\t#1, R4\n\tRET\n",
       "\tBRA\tL_2\n\tRET\nL_2:\n\tFROB\n\tLDI\t#1, R4\n\tRET\n"},
  });
}

}  // namespace
