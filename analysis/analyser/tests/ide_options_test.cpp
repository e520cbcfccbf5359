// The IDE compiler option file into an option set, and the copy of an
// imported set into the compile options: the switch table's cases run on
// option files written by the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kzanalyser/option_sets.h"

namespace kzanalyser {
namespace {

// Each test gets a directory of its own, and read() turns a list of lines into a set. It writes
// them as an option file and lets ReadIdeOptionFile change a default set. work_ lives as long as
// the test, so a second read() in the same test passes on the work data of the first.
class IdeOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the path is built in a mutable string and taken over
    // only after the call has succeeded.
    std::string t = (std::filesystem::temp_directory_path() / "ideoptXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The set of the kind after reading the lines as its option file.
  CompilerOptionSet read(int kind, const std::vector<std::string>& lines, int* result = nullptr) {
    const std::string path = dir_ + "/x.opc";
    std::ofstream f(path, std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
    // The stream has to be closed before the reader opens the path, or the last lines could still
    // sit in its buffer.
    f.close();
    // Reading starts from the defaults, so a field that no line touches can be compared with
    // DefaultOptionSet of the same kind.
    CompilerOptionSet set = DefaultOptionSet(kind, true);
    int r = ReadIdeOptionFile(kind, path, set, work_);
    if (result) *result = r;
    return set;
  }
  std::string dir_;
  IdeImportWork work_;
};

TEST_F(IdeOptions, OptimisationLevelsAndTheGroupsTheyFill) {
  struct Case {
    std::vector<std::string> lines;
    int level;
    std::vector<int> filled;  // groups whose OptSchedule the NOSCHEDULE switch cleared
  };
  // The level comes from -O and the -K word together: -O 3 alone stays 3, with SIZE it becomes 5,
  // and -O 4 with SPEED becomes 6. With SIZE, -O 4 fills group 4 as well as 5, while -O 3 fills
  // only 5.
  const Case cases[] = {
      {{"-O 3", "-K SIZE"}, 5, {5}},
      {{"-O 4", "-K SIZE"}, 5, {4, 5}},
      {{"-O 3"}, 3, {3}},
      {{"-O 4", "-K SPEED"}, 6, {6}},
      {{"-O 0"}, 0, {0}},
      {{"-K SIZE"}, 2, {}},          // no -O: nothing of the optimisation
      {{"-O 2", "-K SIZE2"}, 2, {2}},  // a word that only begins like a switch is none
  };
  for (int kind : {0, 4})
    for (const Case& c : cases) {
      std::vector<std::string> lines = c.lines;
      // NOSCHEDULE goes in as the last line and serves as a probe: the groups where it clears
      // OptSchedule are the ones the level switches filled.
      lines.push_back("-K NOSCHEDULE");
      CompilerOptionSet s = read(kind, lines);
      EXPECT_EQ(s.OptimizeLevel, c.level) << kind << " " << lines[0];
      const CompilerOptionSet d = DefaultOptionSet(kind, true);
      for (int g = 0; g < kOptGroups; ++g) {
        const bool filled = std::find(c.filled.begin(), c.filled.end(), g) != c.filled.end();
        EXPECT_EQ(s.groups[g].OptSchedule, filled ? 0 : d.groups[g].OptSchedule) << kind << " " << lines[0] << " " << g;
      }
    }
}

TEST_F(IdeOptions, SwitchFields) {
  struct Case {
    int kind;
    std::vector<std::string> lines;
    // A reader function per row lets one table check plain fields, group fields and template
    // fields alike.
    std::function<int32_t(const CompilerOptionSet&)> field;
    int32_t expected;
    const char* what;
  };
  auto warning = [](const CompilerOptionSet& s) { return s.WarningLevel; };
  auto lang = [](const CompilerOptionSet& s) { return s.LangLevel; };
  auto code = [](const CompilerOptionSet& s) { return s.groups[kGroupZ].OptCodeAddress; };
  auto data = [](const CompilerOptionSet& s) { return s.groups[kGroupZ].OptDataAddress; };
  // The same letter can mean different values by kind: -J c gives 1 for kind 0 but 2 for kind 4.
  // The LONGADDRESS rows come in pairs, so that =DATA is seen to set the data field and to leave
  // the code field at 0.
  const Case cases[] = {
      {0, {"-w 4"}, warning, 0, "-w 4"},
      {0, {"-w 1"}, warning, 1, "-w 1"},
      {0, {"-g"}, warning, 1, "no -w keeps the level"},
      {0, {"-J c"}, lang, 1, "KZ -J c"},
      {4, {"-J c"}, lang, 2, "KZ-V -J c"},
      {4, {"-J a"}, lang, 1, "KZ-V -J a"},
      {0, {"-J e"}, lang, 0, "KZ -J e"},
      {4, {"-J e"}, lang, 0, "KZ-V -J e"},
      {0, {"-K SIZE", "-O 3", "-K LONGADDRESS=DATA"}, data, 1, "=DATA sets data"},
      {0, {"-K SIZE", "-O 3", "-K LONGADDRESS=DATA"}, code, 0, "=DATA leaves code"},
      {0, {"-K SIZE", "-O 3", "-K LONGADDRESS"}, code, 1, "both forms"},
      {0, {"--no_auto_instantiation", "-t local"}, [](const CompilerOptionSet& s) { return s.OutputTemplate; }, 2,
       "template"},
      {0, {"--no_auto_instantiation", "-t local"},
       [](const CompilerOptionSet& s) { return s.OutputAutoInstantiation; }, 0, "automatic instantiation"},
      {0, {"-O 1", "-INF LIST"}, [](const CompilerOptionSet& s) { return s.InfList; }, 1, "-INF LIST"},
      {4, {"-O 2", "-K A8"}, [](const CompilerOptionSet& s) { return s.groups[2].OptStaticData; }, 2, "KZ-V A8"},
      {4, {"-O 2", "-K NE2"}, [](const CompilerOptionSet& s) { return s.groups[2].OptNe; }, 2, "KZ-V NE2"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field(read(c.kind, c.lines)), c.expected) << c.what;
}

TEST_F(IdeOptions, InlineListsFreeLinesAndMissingFile) {
  // The names of both -x lines end up in group 1 in file order, although the first -x stands
  // before the -O 1 that selects the group. Lines that are no known switch go to OtherOptions
  // whole, with their argument, while -w 1 does not.
  CompilerOptionSet s = read(0, {"-x f1,f2", "-O 1", "-x f3", "-cwno", "-w 1", "-zz 3"});
  EXPECT_EQ(s.groups[1].SpecifyFuncs, (std::vector<std::string>{"f1", "f2", "f3"}));
  EXPECT_EQ(s.groups[1].OptSpecifyFuncCnt, 3);
  EXPECT_EQ(s.groups[1].OptInlineFunc, 1);
  EXPECT_EQ(s.OtherOptions, (std::vector<std::string>{"-cwno", "-zz 3"}));
  EXPECT_EQ(s.OtherOptCnt, 2);
  EXPECT_EQ(work_.ImportSwitchText, "-x f1,f2 -O 1 -x f3 -cwno -w 1 -zz 3 ");

  // s is replaced by a new set, so group 1 must be empty again even though work_ has been through
  // the first read.
  s = read(4, {"-x f1,f2", "-x f3", "-O 4", "-K SPEED", "-xauto 12"});
  EXPECT_EQ(s.groups[kGroupP].SpecifyFuncs, (std::vector<std::string>{"f1", "f2", "f3"}));
  EXPECT_EQ(s.groups[kGroupP].ImportInlineAll, 0);
  EXPECT_EQ(s.groups[kGroupP].OptInlineLine, 1);
  EXPECT_EQ(s.groups[kGroupP].OptSpecifyLine, 12);
  EXPECT_TRUE(s.groups[1].SpecifyFuncs.empty());

  CompilerOptionSet before = DefaultOptionSet(0, true);
  CompilerOptionSet same = before;
  // A file that cannot be opened gives 1, and the set passed in keeps all its values.
  EXPECT_EQ(ReadIdeOptionFile(0, dir_ + "/none.opc", same, work_), 1);
  EXPECT_EQ(same, before);
}

TEST_F(IdeOptions, CopiesIntoTheCompileOptions) {
  CompilerOptionSet s = read(4, {"-O 2", "-K NOSWPL", "-g", "-w 1", "-cwno"});
  ASSERT_EQ(s.groups[2].OptNe, 0);
  CompileOptionData d;
  // The 2 is set beforehand so that the result proves a write: the imported value is 0, the old
  // one 2, and the expected 1 is neither of them.
  d.levels[2].OptNe = 2;
  ApplyImportedOptionsCcdrive817(s, d);
  EXPECT_EQ(d.levels[2].OptNe, 1);
  EXPECT_EQ(d.levels[2].OptSwpl, 0);
  EXPECT_EQ(d.OptimizeLevel, 2);
  EXPECT_EQ(d.DebugInfo, 1);
  EXPECT_EQ(d.OtherOptionText, "-cwno ");

  s = read(0, {"-O 0", "-K SHORTADDRESS=CODE", "-K DARG"});
  CompileOptionData k;
  ApplyImportedOptionsCcdrive(s, k);
  EXPECT_EQ(k.levels[0].OptCodeAddress, 0);
  EXPECT_EQ(k.levels[0].OptDataAddress, 1);
  EXPECT_EQ(k.levels[0].OptParam, 1);
  // KZ-V copies no addressing or parameter fields.
  CompileOptionData v;
  // OptParam starts at 0 here because the imported set carries 1, as the copy into k showed; a
  // copied field would therefore be noticed. OptCodeAddress works the other way round, staying 1
  // where k received 0.
  v.levels[0].OptParam = 0;
  ApplyImportedOptionsCcdrive817(s, v);
  EXPECT_EQ(v.levels[0].OptParam, 0);
  EXPECT_EQ(v.levels[0].OptCodeAddress, 1);
}

}  // namespace
}  // namespace kzanalyser
