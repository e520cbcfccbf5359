// The family's option objects: which availability flags they set (the code
// counts the flags from 1), the items the compiler and the assembler refuse
// for the flags they leave off, and the linker's section kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"
#include "kzopt/asm.h"
#include "kzopt/cpl.h"
#include "kzopt/lnk.h"

namespace kzopt {
namespace {

std::set<int> on_flags(const int* flags, int size) {
  std::set<int> on;
  for (int f = 0; f < size; ++f)
    if (flags[f]) on.insert(f);
  return on;
}

std::set<int> ranges(std::initializer_list<std::pair<int, int>> r) {
  std::set<int> out;
  for (auto [a, b] : r)
    for (int f = a; f <= b; ++f) out.insert(f);
  return out;
}

TEST(FamilyOptions, FlagsOfTheThreeTools) {
  FakeHost h;
  const KzCplOpt c;
  const KzAsmOpt a;
  const KzLnkOpt l;
  // Compiler: 1-8, 12-17, 19-28 and 30-43 on; 9-11, 18, 29 and from 44 off.
  EXPECT_EQ(on_flags(c.flag, 51), ranges({{1, 8}, {12, 17}, {19, 28}, {30, 43}}));
  // Assembler: 1-7, 9 and 11-24.
  EXPECT_EQ(on_flags(a.flag, 26), ranges({{1, 7}, {9, 9}, {11, 24}}));
  // Linker: 1-7, 10-29 and 31.
  EXPECT_EQ(on_flags(l.flag, 32), ranges({{1, 7}, {10, 29}, {31, 31}}));
  EXPECT_EQ(l.section_kinds, (std::vector<std::string>{"code", "data", "stack", "const", "IO"}));
}

TEST(FamilyOptions, ItemsOfFlagsLeftOffAreRefused) {
  FakeHost h;
  struct Case {
    int item;
    int result;
  } compiler[] = {
      {30, 0},  // flag 18
      {55, 0},  // flag 10
      {71, 0},  // flags 45 to 48
      {72, 0},
      {73, 0},
      {74, 0},
      {15, 1},  // flag 2
      {13, 1},  // flag 13
      {7, 1},   // flag 15
  },
    assembler[] = {
        {28, 0},  // flag 8
        {24, 1},  // flag 6
        {25, 1},  // flag 7
    };
  for (const Case& k : compiler) {
    KzCplOpt o;
    EXPECT_EQ(o.SetItem(k.item, 1, 0, 0), k.result) << "compiler item " << k.item;
  }
  for (const Case& k : assembler) {
    KzAsmOpt o;
    EXPECT_EQ(o.SetItem(k.item, 1, 0, 0), k.result) << "assembler item " << k.item;
  }
}

}  // namespace
}  // namespace kzopt
