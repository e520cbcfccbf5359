/*
 * Merges the options of two compiler targets into one CTolOptCplPageData, changes some values as a
 * user would, and applies the page to both targets. A value that differs is held as a mixed mark,
 * and applying must leave it as it was in each target unless its mask bits are set. Changes to the
 * macro lists travel separately, as queued entries with a kind.
 */
#include "kzopt/cplpage.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace kzopt {
namespace {

KzCplOpt loaded(std::string text) {
  KzCplOpt o;
  std::string extra;
  o.LoadOptionText(text, extra, 0, 1, nullptr);
  return o;
}

TEST(CompilerPageData, MixedValuesStayWhenUntouched) {
  FakeHost h;
  KzCplOpt a = loaded("-g -O 2 -w 0 -D A=1 -D B -U C -x f,g");
  KzCplOpt b = loaded("-O 2 -w 3 -D A=2 -D B -x f");
  CTolOptCplPageData p;
  p.Merge(a);
  p.Merge(b);
  EXPECT_EQ(p.debug, 2);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(p.warning, -2);
  ASSERT_EQ(p.macros.size(), 4u);
  // A=1 and A=2 are two entries, not one mixed entry, since a macro is identified by name and
  // value. Both carry 1 + 4 = 5, as each target lacks the other's value.
  EXPECT_EQ(p.macros[0].name + "=" + p.macros[0].value, "A=1");
  EXPECT_EQ(p.macros[0].state, 1 | 4);
  EXPECT_EQ(p.macros[1].state, 1);  // B in both
  EXPECT_EQ(p.macros[2].name + std::to_string(p.macros[2].state), "C4");
  EXPECT_EQ(p.macros[3].name + std::to_string(p.macros[3].state), "A5");
  ASSERT_EQ(p.functions.size(), 2u);
  EXPECT_EQ(p.functions[0].flag, 1);
  EXPECT_EQ(p.functions[1].flag, 0);
  // Only the level changes: g and the warning level stay per target.
  p.level = 6;
  p.mask = CTolOptCplPageData::kGroupLevel | 0x1;
  ApplyPageData(a, &p);
  ApplyPageData(b, &p);
  EXPECT_EQ(a.debug, 1);
  EXPECT_EQ(b.debug, 0);
  EXPECT_EQ(a.opt_level + a.speed_size + "|" + b.opt_level + b.speed_size, "3SIZE|3SIZE");
  EXPECT_EQ(a.warning + "|" + b.warning, "0|3");
}

TEST(CompilerPageData, AddressModesDefinesAndIncludes) {
  FakeHost h;
  KzCplOpt a = loaded("-K SHORTADDRESS -D X=1 -I a -I b");
  KzCplOpt b = loaded("-K SHORTADDRESS -I a");
  CTolOptCplPageData p;
  p.Merge(a);
  p.Merge(b);
  EXPECT_TRUE(p.includes.empty());
  EXPECT_EQ(p.code_long, 0);
  p.code_long = 1;
  p.mask = CTolOptCplPageData::kGroupLevel | 0x2;
  // Kind 2 removes a define, 1 adds one, and 3 below adds an undefine. Removing X=1 from b, which
  // never had it, has no effect.
  p.AddDefineChange({"X", "1", 1}, 2);
  p.AddDefineChange({"N", "", 1}, 1);
  ApplyPageData(a, &p);
  ApplyPageData(b, &p);
  EXPECT_EQ(a.GetAddressModeCode(), 2);
  EXPECT_EQ(a.defines, std::vector<std::string>{"N"});
  EXPECT_EQ(b.defines, std::vector<std::string>{"N"});
  EXPECT_EQ(a.includes.items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(b.includes.items(), std::vector<std::string>{"a"});
  // Applying does not empty the queue, so it is cleared here before the next change is added.
  p.ClearChanges();
  EXPECT_TRUE(p.define_changes.empty());
  p.AddDefineChange({"N", "", 0}, 3);
  ApplyPageData(a, &p);
  EXPECT_EQ(a.undefines, std::vector<std::string>{"N"});
  p.Reset();
  EXPECT_EQ(p.loaded, 0);
  EXPECT_EQ(p.GetPreviewText(), "");
}

TEST(CompilerPageData, Preview) {
  FakeHost h;
  KzCplOpt a = loaded("-g -O 0 -K LONGADDRESS -w 1 -Xdof -K NOUNROLL -K A1 -K SARG -Zq");
  CTolOptCplPageData p;
  p.Load(a);
  p.cpu_name = "QC44010";
  // The preview holds the extra text last and omits NOUNROLL, because the level is 0.
  EXPECT_EQ(p.GetPreviewText(),
            "-g\r\n-w 1\r\n-O 0\r\n-K LONGADDRESS\r\n-K NOSCHEDULE\r\n-K A1\r\n-K SARG\r\n-c\r\n-cwno\r\n"
            "-cpu QC44010\r\n"
            "-Xdof\r\n-Zq\r\n");
  KzCplOpt b = loaded("-O 0 -K SHORTADDRESS");
  p.Merge(b);
  // g and Xdof and the extra text differ, the address modes too: left out.
  EXPECT_EQ(p.GetPreviewText(), "-w 1\r\n-O 0\r\n-K NOSCHEDULE\r\n-K A1\r\n-K SARG\r\n-c\r\n-cwno\r\n-cpu QC44010\r\n");
}

}  // namespace
}  // namespace kzopt
