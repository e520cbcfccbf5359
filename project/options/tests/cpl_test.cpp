/*
 * Checks the compiler options from loading to output: defaults, optimisation presets, value
 * checks, SetItem, copying, command lines, dependency text and file templates. LoadOptionText
 * fills the object from text or, if that is empty, from the family defaults, and the later calls
 * build their results from those fields. FakeHost supplies modes, root and build information that
 * alter some of the results. The expected texts also fix the order of the options.
 */
#include "kzopt/cpl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_host.h"
#include "kzopt/family.h"
#include "test_util.h"

namespace kzopt {
namespace {

using test::lines;

// Loads in the constructor and keeps the return value beside the object, so a test can check both.
// Kind selects the source language form, as 1 and 14 show in the command line test.
struct Loaded {
  KzCplOpt o;
  int result;
  explicit Loaded(std::string text, std::string extra = "", int kind = 1, const int32_t* abi = nullptr) {
    result = o.LoadOptionText(text, extra, 1, kind, abi);
  }
};

TEST(CompilerOptions, FamilyDefaultText) {
  FakeHost h;
  Loaded l("");
  // Result 0 tells that the text was empty and the defaults were used. Loading the same defaults
  // as text further down returns 1 but must give an identical object text.
  EXPECT_EQ(l.result, 0);
  const auto& o = l.o;
  EXPECT_EQ(o.opt_level, "0");
  EXPECT_EQ(o.address_modes, std::vector<std::string>{"LONGADDRESS"});
  EXPECT_EQ(o.warning, "1");
  EXPECT_EQ(o.debug, 1);
  EXPECT_EQ(o.xdof, 1);
  EXPECT_EQ(o.unrolling, "NOUNROLL");
  EXPECT_EQ(o.scheduling, "NOSCHEDULE");
  EXPECT_EQ(o.sched_choice, 0);
  EXPECT_EQ(o.align_choice, 0);
  EXPECT_EQ(o.arg_choice, 0);
  EXPECT_EQ(o.extra, "");
  const std::string a = lines({"-g", "-w 1", "-O 0", "-K LONGADDRESS", "-K NOSCHEDULE", "-K A1", "-K SARG"});
  // At level 0 the option file text omits -K NOUNROLL, while the text of the bare settings keeps
  // it. -Xdof is also missing here and appears when the third argument is 1.
  EXPECT_EQ(l.o.GetOptionText(0, 0, 0), a + lines({"-c", "-cwno", "-cpu %(MCU)"}));
  EXPECT_EQ(l.o.GetOptionText(1, 0, 0), a + lines({"-Xdof", "-K NOUNROLL"}));
  EXPECT_EQ(l.o.GetOptionText(0, 0, 1), a + lines({"-c", "-cwno", "-cpu %(MCU)", "-Xdof"}));
  Loaded same(KzFamily::GetDefaultOptionText(0));
  EXPECT_EQ(same.result, 1);
  EXPECT_EQ(same.o.GetOptionText(1, 0, 0), l.o.GetOptionText(1, 0, 0));
}

TEST(CompilerOptions, OptimisationGroupOnlyForANonzeroLevel) {
  FakeHost h;
  Loaded l("-O 2 -K NOUNROLL -g");
  EXPECT_EQ(l.o.GetOptionText(0, 0, 0),
            lines({"-g", "-O 2", "-K A1", "-K SARG", "-K NOUNROLL", "-c", "-cwno", "-cpu %(MCU)"}));
  // The stored NOUNROLL is not lost at level 0. It is left out of the option file text but remains
  // in the settings text, so it can be loaded again.
  Loaded z("-O 0 -K NOUNROLL");
  EXPECT_EQ(z.o.GetOptionText(0, 0, 0), lines({"-O 0", "-K A1", "-K SARG", "-c", "-cwno", "-cpu %(MCU)"}));
  EXPECT_EQ(z.o.GetOptionText(1, 0, 0), lines({"-O 0", "-K A1", "-K SARG", "-K NOUNROLL"}));
}

TEST(CompilerOptions, SpeedAndSizePresets) {
  FakeHost h;
  // SPEED implies level 4 and fills the related settings. An explicit NOSCHEDULE wins over the
  // preset, which would otherwise choose SCHEDULE as in the next case.
  Loaded s("-K SPEED -K NOSCHEDULE");
  EXPECT_EQ(s.o.opt_level, "4");
  EXPECT_EQ(s.o.speed_size, "SPEED");
  EXPECT_EQ(s.o.eopt, "NOEOPT");
  EXPECT_EQ(s.o.unrolling, "UNROLL");
  EXPECT_EQ(s.o.lib, "NOLIB");
  EXPECT_EQ(s.o.scheduling, "NOSCHEDULE");
  // An explicit level stays beside the preset.
  Loaded e("-O 2 -K SPEED");
  EXPECT_EQ(e.o.opt_level, "2");
  EXPECT_EQ(e.o.speed_size, "SPEED");
  EXPECT_EQ(e.o.scheduling, "SCHEDULE");
  Loaded z("-K SIZE");
  EXPECT_EQ(z.o.opt_level, "3");
  EXPECT_EQ(z.o.eopt, "EOPT");
  EXPECT_EQ(z.o.unrolling, "NOUNROLL");
  Loaded four("-O 4");
  // The four values are joined without separators: EOPT, UNROLL, LIB and SCHEDULE for level 4. At
  // level 1 the first three are negated, and SCHEDULE stays on.
  EXPECT_EQ(four.o.eopt + four.o.unrolling + four.o.lib + four.o.scheduling, "EOPTUNROLLLIBSCHEDULE");
  Loaded one("-O 1");
  EXPECT_EQ(one.o.eopt + one.o.unrolling + one.o.lib + one.o.scheduling, "NOEOPTNOUNROLLNOLIBSCHEDULE");
}

TEST(CompilerOptions, ReadingItems) {
  FakeHost h;
  // Mixes valid, out-of-range and unrecognised items. The size 200 is replaced by 30 and the
  // warning level 9 by an empty text, while repeated -x options add to one list that is also split
  // at commas.
  Loaded l("-xauto 200 -w 9 -Zq 3 -D A -D B=1 -I \"C:\\i n\" -x f,g -x h -K DARG -J c -t all -c -K CROSSFILE",
           "-more");
  EXPECT_EQ(l.o.xauto_on, 1);
  EXPECT_EQ(l.o.xauto_size, "30");
  EXPECT_EQ(l.o.warning, "");
  EXPECT_EQ(l.o.defines, (std::vector<std::string>{"A", "B=1"}));
  EXPECT_EQ(l.o.includes.items(), std::vector<std::string>{"C:\\i n"});
  EXPECT_EQ(l.o.inline_functions, (std::vector<std::string>{"f", "g", "h"}));
  EXPECT_EQ(l.o.arg_choice, 1);
  EXPECT_EQ(l.o.j_choice, 2);
  EXPECT_EQ(l.o.t_choice, 3);
  // -c leads the kept options although it stood after -Zq 3 in the input.
  EXPECT_EQ(l.o.extra, "-c -Zq 3 -K CROSSFILE\r\n-more");
  // A hexadecimal size is stored in decimal, 0x10 as 16, and a warning level is read up to the
  // first character that does not fit, so "3x" gives 3.
  Loaded x("-xauto 0x10 -w 3x");
  EXPECT_EQ(x.o.xauto_size, "16");
  EXPECT_EQ(x.o.warning, "3");
  Loaded n("-g");
  EXPECT_EQ(n.o.xauto_on, 0);
  EXPECT_EQ(n.o.xauto_size, "30");
}

TEST(CompilerOptions, SetItem) {
  KzCplOpt o;
  o.speed_size = "SIZE";
  // Item 38 sets the level and the preset together: 5 gives level 4 with SPEED, replacing SIZE.
  // The value 7 gives level 0 but leaves SPEED in place, whereas the plain level 2 clears it.
  EXPECT_EQ(o.SetItem(38, 5, 0, 0), 1);
  EXPECT_EQ(o.opt_level + o.speed_size, "4SPEED");
  EXPECT_EQ(o.SetItem(38, 7, 0, 0), 1);
  EXPECT_EQ(o.opt_level + o.speed_size, "0SPEED");
  EXPECT_EQ(o.SetItem(38, 2, 0, 0), 1);
  EXPECT_EQ(o.opt_level + o.speed_size, "2");
  EXPECT_EQ(o.SetItem(40, reinterpret_cast<intptr_t>("0x10"), 0, 0), 1);
  EXPECT_EQ(o.xauto_size, "16");
  EXPECT_EQ(o.SetItem(40, reinterpret_cast<intptr_t>("200"), 0, 0), 1);
  EXPECT_EQ(o.xauto_size, "30");
  // A third argument of 1 means that the value is a word, not an index, and the word is matched
  // without regard to case.
  EXPECT_EQ(o.SetItem(31, reinterpret_cast<intptr_t>("a4"), 1, 0), 1);
  EXPECT_EQ(o.align_choice, 1);
  EXPECT_EQ(o.SetItem(31, 2, 0, 0), 1);  // two words in the KZ family
  EXPECT_EQ(o.align_choice, 0);
  EXPECT_EQ(o.SetItem(16, 9, 0, 0), 1);
  EXPECT_EQ(o.warning, "");
  DefinePair p{"N", "2"};
  // Index -1 sets the number of defines, here two empty ones, and must come before an entry is
  // filled by its index. Entry 0 is left empty.
  EXPECT_EQ(o.SetItem(18, 2, -1, 0), 1);
  EXPECT_EQ(o.SetItem(18, reinterpret_cast<intptr_t>(&p), 1, 0), 1);
  EXPECT_EQ(o.defines, (std::vector<std::string>{"", "N=2"}));
  // Value 1 stands for short code with long data, and GetAddressModeCode turns the two stored
  // words back into 1.
  EXPECT_EQ(o.SetItem(53, 1, 0, 0), 1);
  EXPECT_EQ(o.address_modes, (std::vector<std::string>{"SHORTADDRESS=CODE", "LONGADDRESS=DATA"}));
  EXPECT_EQ(o.GetAddressModeCode(), 1);
  EXPECT_EQ(o.SetItem(54, 1, 0, 0), 0);  // model is not a KZ item
  EXPECT_EQ(o.SetItem(1, 0, 0, 0), 1);
  EXPECT_EQ(o.SetItem(75, 0, 0, 0), 0);
  EXPECT_EQ(o.SetItem(-2, 0, 0, 0), 0);
  CTolOptCpl plain;
  EXPECT_EQ(plain.SetItem(50, 1, 0, 0), 0);
  EXPECT_EQ(plain.debug, 0);
}

TEST(CompilerOptions, CopyCarriesTheAbiReferenceAssignmentDoesNot) {
  // Both numbers are 1, so only the addresses can show which reference an object holds.
  const int32_t abi1 = 1, abi2 = 1;
  KzCplOpt a;
  a.SetAbiRef(&abi1);
  a.debug = 1;
  CTolOptCpl copy(&a);
  EXPECT_EQ(copy.abi_, &abi1);
  EXPECT_EQ(copy.flag[1], 1);
  CTolOptCpl other;
  other.SetAbiRef(&abi2);
  other = a;
  EXPECT_EQ(other.abi_, &abi2);
  EXPECT_EQ(other.debug, 1);
  // Copying from a null pointer is allowed and gives an object with defaults.
  CTolOptCpl none(nullptr);
  EXPECT_EQ(none.uses_common, 1);
}

TEST(CompilerOptions, CommandLines) {
  FakeHost h;
  h.root = "/kv/";
  // -g belongs in the option file and does not show up in the command line. -INF STACK does,
  // because it is completed there with the name of its output file.
  Loaded c("-g -INF STACK", "", 1);
  char buf[2048];
  ASSERT_EQ(c.o.GetCommandLine("C:\\s\\a.c", "C:\\o\\a.opp", "C:\\cpu.csv", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf,
               "ccdrive  -f \"C:\\o\\a.opp\" -o \"%(OBJPATH)\\%(OUTNAME).obj\" -@INFasm "
               "\"%(LSTPATH)\\%(OUTNAME).asm\" -@Zc,\"C:\\s\\a.c\" -INF STACK=\"%(OBJPATH)\\%(OUTNAME).stk\" "
               "-@Hf \"%(OPTPATH)\\%(OUTNAME).tpi\" -cif \"C:\\cpu.csv\"");
  // Empty text brings in the family defaults, hence -Xdof. Kind 14 changes the source prefix from
  // -@Zc to -@Zp, and " X" lands directly after the tool name.
  Loaded p("", "", 14);
  ASSERT_EQ(p.o.GetCommandLine("a.cpp", "a.opp", "\\kv\\lib\\604\\604.CSV", buf, " X", sizeof buf), 1);
  EXPECT_STREQ(buf,
               "ccdrive  X -f \"a.opp\" -Xdof -o \"%(OBJPATH)\\%(OUTNAME).obj\" -@INFasm "
               "\"%(LSTPATH)\\%(OUTNAME).asm\" -@Zp,\"a.cpp\" -@Hf \"%(OPTPATH)\\%(OUTNAME).tpi\" "
               "-cif \"\\kv\\lib\\604\\604.CSV\"");
  // The first mode removes the -@INFasm part and the source prefix, leaving the bare quoted source
  // name. The second removes -cif for this table.
  h.modes[kModeNoCppOption] = 1;
  h.modes[kModeNoCifOption] = 1;
  ASSERT_EQ(p.o.GetCommandLine("a.cpp", "a.opp", "\\kv\\lib\\604\\604.CSV", buf, "", sizeof buf), 1);
  EXPECT_STREQ(buf,
               "ccdrive  -f \"a.opp\" -Xdof -o \"%(OBJPATH)\\%(OUTNAME).obj\" \"a.cpp\" "
               "-@Hf \"%(OPTPATH)\\%(OUTNAME).tpi\"");
  h.build_info = " info";
  std::string cmd, add;
  // The build information is returned in add and also stands in the command. For C:\other.csv the
  // -cif option is written even though kModeNoCifOption is still set, and no -@Hf part appears.
  EXPECT_EQ(p.o.BuildCommandLine("a.cpp", "a.opp", "C:\\other.csv", cmd, add), 1);
  EXPECT_EQ(add, " info");
  EXPECT_EQ(cmd, "ccdrive  info -f \"a.opp\" -Xdof -o \"%(OBJPATH)\\%(OUTNAME).obj\" \"a.cpp\" -cif \"C:\\other.csv\"");
  // Loaded while kModeNoCppOption is set, the three language options are still stored. The mode is
  // looked at when the text is built, so clearing it makes the same object print them.
  Loaded cpp("--no_auto_instantiation --old_for_init --alternative_tokens", "", 14);
  const std::string derived = lines({"-K NOEOPT", "-K NOLIB", "-K NOUNROLL"});
  EXPECT_EQ(cpp.o.GetOptionText(1, 0, 0), lines({"-K NOSCHEDULE", "-K A1", "-K SARG"}) + derived);
  h.modes.clear();
  EXPECT_EQ(cpp.o.GetOptionText(1, 0, 0), lines({"-K NOSCHEDULE", "-K A1", "-K SARG", "--no_auto_instantiation",
                                                 "--old_for_init", "--alternative_tokens"}) +
                                              derived);
}

TEST(CompilerOptions, DependencyLineAndText) {
  FakeHost h;
  test::TempDir t;
  Loaded l("-D A -U B -I inc -B -g", "-x1");
  // Dependency text starts with -H and carries the macros, include paths, -B and the extra text.
  // -g is left out.
  EXPECT_EQ(l.o.GetDependencyOptionText(),
            lines({"-H", "-D A", "-U B", "-I \"inc\"", "-B", "-cwno", "-cpu %(MCU)", "-x1"}));
  char buf[1024];
  ASSERT_EQ(l.o.GetDependencyCommandLine("a.c", "a.oci", t.win() + "a.tpi", "C:\\c.csv", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "ccdrive -f \"a.oci\" -@Zc,\"a.c\" -cif \"C:\\c.csv\"");
  // A .tpi file that does not exist must not be left behind by the call.
  EXPECT_FALSE(test::exists(t.file("a.tpi")));
  EXPECT_EQ(l.o.GetDependencyCommandLine("a.c", "a.oci", t.win() + "a.tpi", "", nullptr, 0), 0);
  test::write(t.file("ro.tpi"), "");
  ::chmod(t.file("ro.tpi").c_str(), 0444);
  // A read-only .tpi file makes the call fail with an emptied buffer and one message box that
  // names the file.
  EXPECT_EQ(l.o.GetDependencyCommandLine("a.c", "a.oci", t.win() + "ro.tpi", "", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '\0');
  ASSERT_EQ(h.codes(), std::vector<std::string>{"E4134W"});
  EXPECT_EQ(h.boxes[0].text, message_text(8053) + t.win() + "ro.tpi");
}

TEST(CompilerOptions, TemplatesAndValues) {
  FakeHost h;
  Loaded l("-O 2 -K NOUNROLL");
  char buf[260];
  // The field what picks the getter: 0 output, 1 list, 2 tpi, 3 info. Common matters for the
  // output getter alone, where kind 4 gives one option file per project if it is 1 and one per
  // source if it is 0. A kind without a template returns 0 and an empty text.
  const struct {
    int what, kind, common;
    const char* text;
  } cases[] = {{0, 2, 1, "%(OBJPATH)\\%(OUTNAME).obj"},     {0, 4, 1, "%(OPTPATH)\\%(PRJFILE[NAME]).opc"},
               {0, 4, 0, "%(OPTPATH)\\%(OUTNAME).opp"},      {0, 3, 1, ""},
               {1, 0, 0, "%(LSTPATH)\\%(OUTNAME).lst"},      {1, 1, 0, "%(OBJPATH)\\%(OUTNAME).stk"},
               {1, 2, 0, "%(LSTPATH)\\%(OUTNAME).asm"},      {1, 3, 0, ""},
               {2, 0, 0, "%(OPTPATH)\\%(OUTNAME).tpi"},      {3, 0, 0, "%(OPTPATH)\\%(OUTNAME).oci"}};
  for (const auto& c : cases) {
    int r = c.what == 0   ? l.o.GetOutputFileTemplate(buf, 260, c.kind, c.common)
            : c.what == 1 ? l.o.GetListFileTemplate(buf, 260, c.kind)
            : c.what == 2 ? l.o.GetTpiFileTemplate(buf, 260)
                          : l.o.GetInfoFileTemplate(buf, 260);
    EXPECT_EQ(r, *c.text ? 1 : 0);
    EXPECT_STREQ(buf, c.text);
  }
  std::string v;
  EXPECT_EQ(l.o.GetOptionValue(38, v), 1);
  EXPECT_EQ(v, "2");
  EXPECT_EQ(l.o.GetOptionValue(50, v), 0);
  EXPECT_EQ(l.o.GetItemName(61), "-_auto_instantiation");
}

}  // namespace
}  // namespace kzopt
