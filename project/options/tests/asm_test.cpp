#include "kzopt/asm.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "kzopt/family.h"
#include "test_util.h"

namespace kzopt {
namespace {

using test::lines;

TEST(AssemblerOptions, FamilyDefaultText) {
  FakeHost h;
  KzAsmOpt o;
  std::string text, extra = "ignored";
  EXPECT_EQ(o.LoadOptionText(text, extra, 1, 2, nullptr), 0);
  EXPECT_EQ(text, KzFamily::GetDefaultOptionText(1));
  EXPECT_EQ(extra, "");
  EXPECT_EQ(o.O + o.linf + o.lsrc + o.lsec + o.lcros + o.linc + o.lexp, "0ONONONOFFONOBJ");
  EXPECT_EQ(o.pl_zero, 1);
  EXPECT_EQ(o.pl, "0");
  EXPECT_EQ(o.pw + "/" + o.tab + "/" + o.w, "100/8/2");
  EXPECT_EQ(o.g + o.xdof * 2 + o.lf * 4 + o.lf2 * 8, 3);
  EXPECT_EQ(o.extra, "");
  const std::string body = lines({"-g", "-w 2", "-O 0", "-linf ON", "-lsrc ON", "-lsec ON", "-lcros OFF",
                                  "-linc ON", "-lexp OBJ", "-pl 0", "-pw 100", "-tab 8"});
  EXPECT_EQ(o.GetOptionText(0, 0, 0), body + lines({"-cwno", "-cpu %(MCU)"}));
  EXPECT_EQ(o.GetOptionText(1, 0, 0), body + lines({"-Xdof"}));
}

TEST(AssemblerOptions, NoFlagsWriteOnlyTheFixedLines) {
  FakeHost h;
  CTolOptAsm o;
  std::string text = "-g -V -D A -pl 5", extra;
  EXPECT_EQ(o.LoadOptionText(text, extra, 1, 2, nullptr), 1);
  EXPECT_EQ(o.GetOptionText(0, 0, 0), "-cwno\r\n-cpu %(MCU)\r\n");
  o.extra = "-more";
  EXPECT_EQ(o.GetOptionText(0, 0, 0), "-cwno\r\n-cpu %(MCU)\r\n-more\r\n");
  char buf[512];
  ASSERT_EQ(o.GetCommandLine("a.asm", "a.ops", "", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf, "objasm  -f \"a.ops\" -o \"%(OBJPATH)\\%(OUTNAME).obj\" \"a.asm\"");
  EXPECT_EQ(o.SetItem(2, 1, 0, 0), 0);
  EXPECT_EQ(o.SetItem(1, 1, 0, 0), 1);
  EXPECT_EQ(o.SetItem(42, 1, 0, 0), 0);
  EXPECT_EQ(o.SetItem(0, 1, 0, 0), 0);
}

TEST(AssemblerOptions, ReadingItems) {
  FakeHost h;
  KzAsmOpt o;
  std::string text = "-D A -D B=1 -I \"C:\\my inc\" -Xo -g -pl 0 -lf -rp", extra = "-x";
  ASSERT_EQ(o.LoadOptionText(text, extra, 0, 2, nullptr), 1);
  EXPECT_EQ(o.defines, (std::vector<std::string>{"A", "B=1"}));
  std::string n, v;
  o.GetDefine(1, n, v);
  EXPECT_EQ(n + "|" + v, "B|1");
  o.GetDefine(0, n, v);
  EXPECT_EQ(n + "|" + v, "A|");
  EXPECT_EQ(o.includes.items(), std::vector<std::string>{"C:\\my inc"});
  EXPECT_EQ(o.g, 1);
  EXPECT_EQ(o.lf, 1);
  EXPECT_EQ(o.pl_zero, 1);
  EXPECT_EQ(o.pl, "0");
  EXPECT_EQ(o.extra, "-Xo\r\n-x");
  o.pl = "60";
  EXPECT_NE(o.GetOptionText(0, 0, 0).find("-pl 0\r\n"), std::string::npos);
  char buf[512];
  ASSERT_EQ(o.GetCommandLine("a.asm", "a.ops", "", buf, " Y", sizeof buf), 1);
  EXPECT_STREQ(buf,
               "objasm  Y -f \"a.ops\" -o \"%(OBJPATH)\\%(OUTNAME).obj\" -lf \"%(LSTPATH)\\%(OUTNAME).lst\" "
               "\"a.asm\" -@Hf \"%(OPTPATH)\\%(OUTNAME).tpi\" -cif \"\"");
  EXPECT_EQ(o.GetOptionText(1, 0, 0).find("-rp"), std::string::npos);
  char t[260];
  EXPECT_EQ(o.GetOutputFileTemplate(t, 260, 4, 0), 1);
  EXPECT_STREQ(t, "%(OPTPATH)\\%(OUTNAME).ops");
  EXPECT_EQ(o.GetOutputFileTemplate(t, 260, 4, 1), 1);
  EXPECT_STREQ(t, "%(OPTPATH)\\%(PRJFILE[NAME]).opa");
  EXPECT_EQ(o.GetListFileTemplate(t, 260, 2), 0);
  EXPECT_EQ(o.GetInfoFileTemplate(t, 260), 1);
  EXPECT_STREQ(t, "%(OPTPATH)\\%(OUTNAME).oai");
}

TEST(AssemblerOptions, RpOnlyWithItsFlagAndAbiOne) {
  FakeHost h;
  const int32_t one = 1, two = 2;
  KzAsmOpt o;
  o.SetAbiRef(&one);
  EXPECT_EQ(o.GetOptionText(0, 0, 0).find("-rp"), std::string::npos);
  o.flag[25] = 1;
  EXPECT_NE(o.GetOptionText(0, 0, 0).find("-rp\r\n-cwno"), std::string::npos);
  o.SetAbiRef(&two);
  EXPECT_EQ(o.GetOptionText(0, 0, 0).find("-rp"), std::string::npos);
  o.SetAbiRef(nullptr);
  EXPECT_EQ(o.GetOptionText(0, 0, 0).find("-rp"), std::string::npos);
  CTolOptAsm copy(&o);
  EXPECT_EQ(copy.flag[25], 1);
  CTolOptAsm other;
  other.SetAbiRef(&one);
  other.Assign(&o);
  EXPECT_EQ(other.abi_, &one);
}

TEST(AssemblerOptions, DependencyLineCifAndSetItem) {
  FakeHost h;
  h.root = "/kv/";
  KzAsmOpt o;
  std::string text = "-Xdof -D X", extra;
  o.LoadOptionText(text, extra, 1, 2, nullptr);
  EXPECT_EQ(o.GetDependencyOptionText(), lines({"-H", "-P", "-D X", "-cwno", "-cpu %(MCU)"}));
  char buf[512];
  h.modes[kModeNoCifOption] = 1;
  ASSERT_EQ(o.GetDependencyCommandLine("a.asm", "a.oai", "dep.tpi", "\\KV\\LIB\\604\\604.csv", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "objasm -f \"a.oai\" -Xdof \"a.asm\" -Pf \"%(OPTPATH)\\%(OUTNAME).as\"");
  ASSERT_EQ(o.GetDependencyCommandLine("a.asm", "a.oai", "dep.tpi", "C:\\x.csv", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "objasm -f \"a.oai\" -Xdof \"a.asm\" -Pf \"%(OPTPATH)\\%(OUTNAME).as\" -cif \"C:\\x.csv\"");
  EXPECT_EQ(o.SetItem(7, 0, 0, 0), 1);
  EXPECT_EQ(o.SetItem(7, reinterpret_cast<intptr_t>("66"), 1, 0), 1);
  EXPECT_EQ(o.SetItem(14, 7, 0, 0), 1);
  EXPECT_EQ(o.GetLexp(), -1);
  EXPECT_EQ(o.SetItem(25, 3, 0, 0), 1);
  EXPECT_EQ(o.FPU, "2");
  EXPECT_EQ(o.GetFpuIndex(), 3);
  EXPECT_EQ(o.SetItem(24, -1, 0, 0), 1);
  EXPECT_EQ(o.GetOLevel(), -1);
  DefinePair p{"Q", ""};
  EXPECT_EQ(o.SetItem(19, reinterpret_cast<intptr_t>(&p), 0, 0), 1);
  EXPECT_EQ(o.defines, std::vector<std::string>{"Q"});
  std::string v;
  EXPECT_EQ(o.GetOptionValue(19, v), 1);
  EXPECT_EQ(v, "Q");
  EXPECT_EQ(o.GetOptionValue(30, v), 0);
}

}  // namespace
TEST(AssemblerOptions, TypedAccessors) {
  KzAsmOpt o;
  o.SetSwitchG(1);
  o.SetPageLength("55");
  o.SetUndefineCount(2);
  o.SetUndefine(1, "DEBUG");
  EXPECT_EQ(o.g, 1);
  EXPECT_EQ(o.GetPageLength(), "55");
  EXPECT_EQ(o.undefines, (std::vector<std::string>{"", "DEBUG"}));
  o.SetIncludeCount(3);
  EXPECT_EQ(o.GetIncludeCount(), 3);
}

}  // namespace kzopt
