/*
 * Loads assembler option objects from text, merges them into one CTolOptAsmPageData, then checks
 * the merged fields, the preview text and what ApplyPageData writes back. Merging marks a setting
 * on which the targets differ, and such a setting stays out of the preview. Writing back depends
 * on mask, so the tests set a group bit together with an item bit before they apply.
 */
#include "kzopt/asmpage.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace kzopt {
namespace {

KzAsmOpt asm_loaded(std::string text) {
  KzAsmOpt o;
  std::string extra;
  o.LoadOptionText(text, extra, 0, 2, nullptr);
  return o;
}

TEST(AssemblerPageData, MergeApplyAndPreview) {
  FakeHost h;
  KzAsmOpt a = asm_loaded("-g -pl 0x3C -D A -D B=1 -U C -pw 100");
  KzAsmOpt b = asm_loaded("-pl 60 -D B=1 -pw 120");
  CTolOptAsmPageData p;
  p.Merge(a);
  p.Merge(b);
  EXPECT_EQ(p.g, 2);
  EXPECT_EQ(p.pl, "60");  // 0x3C and 60 are one length
  EXPECT_EQ(p.pw, "");
  EXPECT_EQ(p.w, 2);
  ASSERT_EQ(p.macros.size(), 3u);
  // State holds 1 for a define and adds 4 when the merged targets do not share the entry: A gives
  // 1 + 4 = 5, B gives 1, and the undefined C gives 0 + 4 = 4.
  EXPECT_EQ(p.macros[0].name + std::to_string(p.macros[0].state), "A5");
  EXPECT_EQ(p.macros[1].name + std::to_string(p.macros[1].state), "B1");
  EXPECT_EQ(p.macros[2].name + std::to_string(p.macros[2].state), "C4");
  p.cpu_name = "QC44010";
  EXPECT_EQ(p.GetPreviewText(),
            "-w 2\r\n-D B=1\r\n-O 0\r\n-linf OFF\r\n-lsrc OFF\r\n-lsec OFF\r\n-lcros OFF\r\n-linc OFF\r\n"
            "-lexp OBJ\r\n-pl 60\r\n-tab 8\r\n-cwno\r\n-cpu QC44010\r\n");
  // Untouched g stays per target; a kind-2 change with another value keeps
  // the entry.
  p.AddDefineChange({"B", "2", 1}, 2);
  p.w = 2;
  p.mask |= CTolOptAsmPageData::kGroupBasic | 0x4;
  ApplyPageData(a, &p);
  ApplyPageData(b, &p);
  EXPECT_EQ(a.g, 1);
  EXPECT_EQ(b.g, 0);
  EXPECT_EQ(a.defines, (std::vector<std::string>{"A", "B=1"}));
  EXPECT_NE(b.GetOptionText(0, 0, 0).find("-w 2\r\n"), std::string::npos);
  CTolOptAsmPageData empty;
  EXPECT_EQ(empty.GetPreviewText(), "");
}

TEST(AssemblerPageData, UndefineOnlyEntriesAndLists) {
  FakeHost h;
  KzAsmOpt a = asm_loaded("-U Q -linf ON -lexp ON -pl 0");
  CTolOptAsmPageData p;
  p.Load(a);
  ASSERT_EQ(p.macros.size(), 1u);
  EXPECT_EQ(p.macros[0].state, 0);
  const std::string t = p.GetPreviewText();
  EXPECT_NE(t.find("-D Q\r\n-U Q\r\n"), std::string::npos);
  EXPECT_NE(t.find("-linf ON\r\n-lsrc OFF\r\n"), std::string::npos);
  EXPECT_NE(t.find("-lexp ON\r\n-pl 0\r\n"), std::string::npos);
  p.pl_zero = 0;
  p.pl.clear();
  // The target was loaded with -pl 0. With pl_zero cleared and pl empty, applying falls back to a
  // length of 60.
  p.mask = CTolOptAsmPageData::kGroupList | 0x40;
  ApplyPageData(a, &p);
  EXPECT_EQ(a.pl_zero, 0);
  EXPECT_EQ(a.pl, "60");
  p.Reset();
  EXPECT_EQ(p.loaded, 0);
}

}  // namespace
}  // namespace kzopt
