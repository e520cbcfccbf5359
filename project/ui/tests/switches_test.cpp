// The adapter's tool option objects and the module-wide switch table.
#include <gtest/gtest.h>

#include "kzopt/asm.h"
#include "kzopt/cnv.h"
#include "kzopt/cpl.h"
#include "kzopt/dbg.h"
#include "kzopt/lib.h"
#include "kzopt/lnk.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/switches.h"

// Kinds 0 to 5 each give their own option class, which dynamic_cast proves by a non-null result; a
// kind just outside either end gives null. Each object lives only until the end of its statement.
TEST(Adapter, CreatesTheToolOptionObjects) {
  std::unique_ptr<kzprjmod::CFamilyAdapter> a(kzprjmod::CreateFamilyAdapter());
  EXPECT_NE(dynamic_cast<kzopt::KzCplOpt*>(a->CreateToolOption(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<kzopt::KzAsmOpt*>(a->CreateToolOption(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<kzopt::KzLnkOpt*>(a->CreateToolOption(2).get()), nullptr);
  EXPECT_NE(dynamic_cast<kzopt::CTolOptLib*>(a->CreateToolOption(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<kzopt::CTolOptCnv*>(a->CreateToolOption(4).get()), nullptr);
  EXPECT_NE(dynamic_cast<kzopt::CTolOptDbg*>(a->CreateToolOption(5).get()), nullptr);
  EXPECT_EQ(a->CreateToolOption(-1), nullptr);
  EXPECT_EQ(a->CreateToolOption(6), nullptr);
}

TEST(SwitchTable, FilledFromATextAndAskedSwitchBySwitch) {
  // The count of 4 passed with this table includes the closing entry without a name, so 4 is the
  // first index out of range.
  static const kzopt::OptionSwitchEntry table[] = {
      {"g", 1, nullptr, -1}, {"O", 2, nullptr, -1}, {"w", 2, nullptr, -1}, {nullptr, 0, nullptr, -1}};
  kzprjmod::SetSwitchTable(table, 4);
  kzprjmod::ResetSwitchTable();
  std::string v = "kept";
  // Before a text is parsed no switch is set: the answer is -1 and the caller's string stays as it
  // was.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kzprjmod::GetSwitchValue(i, &v), -1) << i;
  EXPECT_EQ(v, "kept");
  // O takes the 2 as its value and g has none. x is not in the table, yet the parse succeeds and x
  // is kept for the text built later.
  ASSERT_EQ(kzprjmod::ParseSwitchText("-O 2 -g -x"), 0);
  // Starts as true so that the check for g proves the call writes false.
  bool has = true;
  EXPECT_EQ(kzprjmod::GetSwitchValue(0, &v, &has), 0);
  EXPECT_EQ(v, "");
  EXPECT_FALSE(has);
  EXPECT_EQ(kzprjmod::GetSwitchValue(1, &v, &has), 0);
  EXPECT_EQ(v, "2");
  EXPECT_TRUE(has);
  EXPECT_EQ(kzprjmod::GetSwitchValue(2, &v), -1);
  // An index at the count: -1, the address untouched.
  v = "kept";
  EXPECT_EQ(kzprjmod::GetSwitchValue(4, &v), -1);
  EXPECT_EQ(v, "kept");
  std::string name = "x";
  kzprjmod::GetSwitchName(1, name);
  EXPECT_EQ(name, "O");
  kzprjmod::GetSwitchName(4, name);
  EXPECT_EQ(name, "");
  // A switch taken over is cleared; the rest is written back.
  kzprjmod::ClearSwitch(1);
  std::string text;
  kzprjmod::BuildSwitchText(text);
  // Only the presence of each switch is checked, which leaves their order and spacing open.
  EXPECT_NE(text.find("-g"), std::string::npos) << text;
  EXPECT_EQ(text.find("-O"), std::string::npos) << text;
  EXPECT_NE(text.find("-x"), std::string::npos) << text;
  // The table is shared by the whole module, so it is released here; after that even g, which was
  // set, answers -1.
  kzprjmod::FreeSwitchTable();
  EXPECT_EQ(kzprjmod::GetSwitchValue(0, &v), -1);
}
