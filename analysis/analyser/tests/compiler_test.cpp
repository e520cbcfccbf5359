// Compiler knowledge and the analyser's settings over a private registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzanalyser/compiler.h"
#include "kzanalyser/editor.h"
#include "kzanalyser/ini_access.h"
#include "kzanalyser/settings.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;
using namespace kzanalyser;

namespace {

// Fixture for tests that keep their registries, option files and project files on disk. Each test
// works in a folder of its own below the current directory. There is no TearDown, so the files
// stay there after the run.
class Compiler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name makes the folder unique, so no test reads settings another one
    // stored.
    dir_ = fs::current_path() / ("cpl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing must come before creating: a registry or project left by an earlier run would
    // otherwise supply values where a test expects defaults or missing keys.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

TEST_F(Compiler, CompilerSetFolders) {
  kzsettings::Registry reg((dir_ / "reg").string());
  kzsettings::Profile profile(reg, kAnalyserProfileKey);
  AnaState s;
  s.tool_root = "C:\\T";
  InitCompilerSet(s, profile, kKindKZ);
  EXPECT_EQ(s.compilers[0].compiler_dir, "C:\\T");
  // A backslash is added only where the folder lacks one: "C:\T" becomes "C:\T\lib\604\include"
  // here, and "D:\kzv\" below gets no second one. KVTOOL repeats the folder exactly as given.
  EXPECT_EQ(s.compilers[0].tool_env,
            (std::vector<std::string>{"KVTOOL=C:\\T", "INC604=C:\\T\\lib\\604\\include", "KVLANG=ASCII"}));
  EXPECT_EQ(s.compilers[0].default_include, "C:\\T\\lib\\604\\include");
  // ANSI names the KZ files; its include variable is its own.
  InitCompilerSet(s, profile, kKindANSI);
  EXPECT_EQ(s.compilers[3].tool_env[1], "INCA32=C:\\T\\lib\\604\\include");
  // A folder of its own, and a program folder with no tool root.
  ASSERT_TRUE(profile.write_string("Options\\817", "CompilerDir", "D:\\kzv\\"));
  // This flag turns KVLANG from ASCII to SJIS in the set built next; sets built earlier keep their
  // text.
  s.english_texts = false;
  InitCompilerSet(s, profile, kKindKZV);
  EXPECT_EQ(s.compilers[4].tool_env,
            (std::vector<std::string>{"KVTOOL=D:\\kzv\\", "INC817=D:\\kzv\\lib\\817\\include", "KVLANG=SJIS"}));
  s.tool_root.clear();
  s.program_dir = "C:\\T\\dbin";
  InitCompilerSet(s, profile, kKindHalda16);
  // With the tool root empty, the folder is the parent of program_dir: "C:\T\dbin" gives "C:\T".
  EXPECT_EQ(s.compilers[1].compiler_dir, "C:\\T");
}

TEST_F(Compiler, Switches) {
  AnaState s;
  s.tool_root = "C:\\T\\";
  s.compilers[0].default_include = "C:\\T\\lib\\604\\include";
  s.compilers[0].compiler_dir = "C:\\T";
  s.compilers[4].compiler_dir = "C:\\K\\";
  s.options[0].includes = {"C:\\inc\\", "C:\\inc"};
  // A listed folder that ends in a backslash gets a second one, so that the closing quote is not
  // escaped. Both spellings of the folder are kept, in list order, and the compiler's own include
  // folder comes last.
  EXPECT_EQ(MakeIncludeOptions(s, 0, false), "-I\"C:\\inc\\\\\" -I\"C:\\inc\" -I\"C:\\T\\lib\\604\\include\"");
  s.analyser_include = "C:\\A\\include\\";
  // With the last argument true, analyser_include takes the place of the compiler's default folder
  // and is written as it stands.
  EXPECT_EQ(MakeIncludeOptions(s, 0, true), "-I\"C:\\inc\\\\\" -I\"C:\\inc\" -I\"C:\\A\\include\\\"");
  s.options[0].defines = {"A", "B=2"};
  s.options[0].predefined = {"X"};
  s.options[0].language_mode = 0;
  EXPECT_EQ(MakeMacroOptions(s, 0, false, true), "-DA -DB=2 -DX");
  // Both flags differ from the call above. The language macros now stand between the user's
  // defines and the predefined ones, and -nopredefcpu closes the list.
  EXPECT_EQ(MakeMacroOptions(s, 0, true, false),
            "-DA -DB=2 -D__embedded_cplusplus -D__cplusplus -Dc_plusplus -DX -nopredefcpu");
  s.options[4].language_mode = 1;
  // Set 4 has no defines, so the text starts with the separating space. Mode 1 leaves c_plusplus
  // alone, and mode 2 below leaves nothing.
  EXPECT_EQ(MakeMacroOptions(s, 4, false, false), " -Dc_plusplus");
  s.options[4].language_mode = 2;
  EXPECT_EQ(MakeMacroOptions(s, 4, false, false), "");
  // The english flag picks the _a or _s file. The compile flag adds the "-Tp," prefix, names a qcc
  // file and takes the compiler's own folder: kind 4 moves from C:\T to C:\K. Kind 3 shares the
  // 604 files with kind 0.
  struct Msg {
    int kind;
    bool english, compile;
    const char* text;
  } msgs[] = {
      {0, true, false, "--message_file=\"C:\\T\\lib\\604\\anm604_a.msg\""},
      {3, false, false, "--message_file=\"C:\\T\\lib\\604\\anm604_s.msg\""},
      {4, true, false, "--message_file=\"C:\\T\\lib\\817\\anm817_a.msg\""},
      {4, false, false, "--message_file=\"C:\\T\\lib\\817\\anm817_s.msg\""},
      {1, true, false, "--message_file=\"C:\\T\\lib\\733\\qcc733_a.msg\""},
      {0, true, true, "-Tp,--message_file=\"C:\\T\\lib\\604\\qcc604_a.msg\""},
      {4, false, true, "-Tp,--message_file=\"C:\\K\\lib\\817\\qcc817_s.msg\""},
  };
  for (const Msg& m : msgs) EXPECT_EQ(MakeMessageFileOption(s, m.kind, m.english, m.compile), m.text) << m.text;
}

TEST_F(Compiler, MacrosKindsAndLists) {
  const char* macros[] = {"__COMPILER_CCDRIVE__", "__COMPILER_QCC733__", "__COMPILER_QCC352__",
                          "__COMPILER_CCDRIVE__", "__COMPILER_QCC817__"};
  // The kind is the index into macros, so a new kind needs a new entry there, or this loop reads
  // past the array.
  for (int k = 0; k < kCompilerKinds; ++k) EXPECT_EQ(MakeCompilerMacro(k), macros[k]);
  EXPECT_EQ(MakeCpuMacro("KZ400"), "__CPU_KZ400__");
  EXPECT_EQ(MakeCpuMacroFromList({"KZ", "KZ80"}, 1), "__CPU_KZ80__");
  EXPECT_FALSE(MakeCpuMacroFromList({}, 0).has_value());
  // The second argument picks the direction: true turns a kind into a list position, false turns
  // it back. The two are not full inverses: kind 1 goes to position 1, which comes back as kind 4.
  // The 7 passes through unchanged.
  const int to_list[][2] = {{0, 0}, {3, 2}, {4, 1}, {1, 1}, {7, 7}};
  for (auto [k, l] : to_list) EXPECT_EQ(MapCompilerKind(k, true), l) << k;
  const int from_list[][2] = {{0, 0}, {1, 4}, {2, 3}, {3, 3}};
  for (auto [l, k] : from_list) EXPECT_EQ(MapCompilerKind(l, false), k) << l;
  // Each entry starts with its own line break, and names are padded to 23 characters so that the
  // labels line up.
  EXPECT_EQ(MakeCppMacroListText(1, "L"), "\r\n__cplusplus            L\r\nc_plusplus             L");
  EXPECT_EQ(MakeCMacroListText(2, "L"), "");
  EXPECT_EQ(MakeCMacroListText(0, "L"), "\r\nc_plusplus             L\r\n__embedded_cplusplus   L");
  OptionSet a, b;
  a.defines = {"A"};
  a.dialog_texts[0] = "kept";
  b.dialog_texts[0] = "mine";
  // Assignment copies the options but leaves the target's dialog_texts alone, so code that copies
  // a set cannot count on those texts coming along.
  b = a;
  EXPECT_EQ(b.defines, a.defines);
  EXPECT_EQ(b.dialog_texts[0], "mine");
}

TEST_F(Compiler, DefaultOptionFilesAndProjectValues) {
  AnaState s;
  fs::path opt = dir_ / "Compiler604.opt";
  EXPECT_EQ(WriteDefaultOptions(s, 0, opt.string(), nullptr), 0);  // the family file must exist
  // An empty file is enough for the next call to succeed. The temporary stream closes at the end
  // of the statement, before the file is written again.
  std::ofstream(opt, std::ios::binary).flush();
  kzsettings::IniFile project((dir_ / "p.anp").string());
  ASSERT_EQ(WriteDefaultOptions(s, 0, opt.string(), &project), 1);
  EXPECT_EQ(kztest::read_file(opt), DefaultOptionFileText(0));
  EXPECT_EQ(DefaultOptionFileText(3), "-Xc ");
  EXPECT_EQ(project.read_int("Options\\CompOptCcdrive", "Language", -1), 1);
  EXPECT_EQ(project.read_string("Options\\CompOptCcdrive", "OutputSecNameIO"), "IO");
  EXPECT_EQ(project.read_string("Options\\OptCommon604", "CpuType"), "QC44011");
  EXPECT_EQ(project.read_int("Options\\CompOptCcdrive\\OptLevZ", "OptCodeAddress", -1), 0);
  // Reading with a default of -1 tells a missing key from a stored 0: level Z stores
  // OptCodeAddress as 0, while level 0 has no OptEopt at all.
  EXPECT_EQ(project.read_int("Options\\CompOptCcdrive\\OptLev0", "OptEopt", -1), -1);
  EXPECT_EQ(project.read_int("Options\\CompOptCcdrive\\OptLevP", "OptInlineAllFunc", -1), 1);
  kzsettings::IniFile halda((dir_ / "h.anp").string());
  fs::path h16 = dir_ / "Compiler733.opt";
  std::ofstream(h16, std::ios::binary).flush();
  s.japanese_defaults = true;
  ASSERT_EQ(WriteDefaultOptions(s, 1, h16.string(), &halda), 1);
  EXPECT_EQ(halda.read_int("Options\\CompOptQcc733", "Language", -1), 0);
  // The default "x" would come back if the key were missing, so this shows that an empty name
  // really is stored.
  EXPECT_EQ(halda.read_string("Options\\CompOptQcc733\\OutMemMedium", "OutputSecNameCODE", "x"), "");
  EXPECT_EQ(halda.read_string("Options\\CompOptQcc733\\OutMemCompact", "OutputSecNameCODE"), "CODE");
  EXPECT_EQ(halda.read_int("Options\\CompOptQcc733\\OptLev1", "OptUnRoll", -1), 1);
  // ANSI's file is made here and writes no project values.
  fs::path ansi = dir_ / "CompilerANSI.opt";
  ASSERT_EQ(WriteDefaultOptions(s, 3, ansi.string(), &halda), 1);
  EXPECT_EQ(kztest::read_file(ansi), "-Xc ");
}

TEST_F(Compiler, SettingsDefaultsColoursAndRoundTrip) {
  kzsettings::Registry registry((dir_ / "registry").string());
  kzsettings::Profile profile(registry, kAnalyserProfileKey);
  AnaState s;
  // 99 differs from both defaults, so the checks below pass only if loading from an empty registry
  // overwrites the fields.
  s.inline_level = s.warning_level = 99;
  LoadAnalyzerSettings(s, profile);
  EXPECT_EQ(s.inline_level, 3);
  EXPECT_EQ(s.warning_level, 2);
  EXPECT_EQ(s.int_editor.tab_size, 4);
  EditorDisplaySettings rec;
  rec.colSearchResult = 1;
  LoadEditorColors(rec, profile);
  EXPECT_EQ(rec, EditorDisplaySettings{});
  // Colour texts.
  const std::pair<const char*, int32_t> colours[] = {{"abc", 0}, {"  255x", 255}, {"-7", -7}, {"", 0}};
  // Leading blanks are skipped and reading stops at the first character that is no digit, so "
  // 255x" gives 255. Text without a number gives 0.
  for (auto [text, v] : colours) EXPECT_EQ(ColourFromText(text), v) << text;
  ASSERT_TRUE(profile.write_string("IntEditor\\PAGE1", "colEOF", "  255x"));
  LoadEditorColors(rec, profile);
  EXPECT_EQ(rec.colEOF, 255);
  // A round trip of everything, empty compiler folders included.
  s.directory = "C:\\out";
  // A negative tab size survives saving and loading; neither step limits it.
  s.int_editor.tab_size = -3;
  s.colours.colSearchResult = 123;
  s.colours.bUserFunc = 1;
  s.colours.colUserFunc = 77;
  SaveAnalyzerSettings(s, profile);
  // A fresh state is filled through a second profile on the same registry, so changed values such
  // as -3 can come only from what was stored.
  kzsettings::Profile again(registry, kAnalyserProfileKey);
  AnaState t;
  LoadAnalyzerSettings(t, again);
  LoadEditorColors(t.colours, again);
  EXPECT_EQ(t.directory, "C:\\out");
  EXPECT_EQ(t.int_editor.tab_size, -3);
  EXPECT_EQ(t.colours, s.colours);
  EXPECT_EQ(again.get_string("Options\\ANSI", "CompilerDir", "absent"), "");
  // The outside editors, and a count of 0 that clears the choice.
  ExtEditorList eds;
  eds.use = 1;
  eds.selected = 1;
  eds.entries = {{"vi", "C:\\bin\\vi", "", "+%l %f"}, {"ed", "C:\\bin\\ed", "C:\\w", "%f"}};
  SaveExtEditorList(eds, again);
  ExtEditorList back;
  LoadExtEditorList(back, again);
  EXPECT_EQ(back, eds);
  again.write_int("ExtEditor", "Num", 0);
  // The target still holds two editors from the load before, so this also shows that loading
  // empties an old list.
  LoadExtEditorList(back, again);
  EXPECT_EQ(back.use, 0);
  EXPECT_TRUE(back.entries.empty());
  // The profile itself holds 0 here, not just the loaded list; -1 would mean that the key is
  // missing.
  EXPECT_EQ(again.get_int("Options", "SelectTool", -1), 0);
}

}  // namespace

namespace {

TEST_F(Compiler, IniValuesAndEmptyFiles) {
  std::string ini = kzsys::from_native((dir_ / "p.anp").string());
  // The file does not exist yet: reading gives the default, and the first write creates it.
  EXPECT_EQ(ReadIniInt("S", "n", 5, ini), 5);
  EXPECT_EQ(WriteIniInt("S", "n", -3, ini), 1);
  EXPECT_EQ(ReadIniInt("s", "N", 5, ini), -3);  // sections and keys without case
  EXPECT_EQ(WriteIniString("S", "t", "a b", ini), 1);
  EXPECT_EQ(ReadIniString("S", "t", "", ini), "a b");
  EXPECT_EQ(ReadIniString("S", "none", "def", ini), "def");
  AnaState s;
  s.project_file = ini;
  EXPECT_EQ(WriteProjectString(s, "Header", "VersionInfo", "5"), 1);
  EXPECT_EQ(WriteProjectInt(s, "Header", "Count", 2), 1);
  EXPECT_EQ(ReadIniString("Header", "VersionInfo", "", ini), "5");
  // Stands in for the message boxes: it keeps the kind and text of the last one and answers 1, so
  // the test needs no window.
  struct Boxes : AnaPrompts {
    int Box(int kind, int, const std::string& text) override {
      shown = std::to_string(kind) + " " + text;
      return 1;
    }
    std::string shown;
  } boxes;
  std::ofstream(dir_ / "full.txt") << "old";
  EXPECT_EQ(CreateEmptyFile(kzsys::from_native((dir_ / "full.txt").string()), boxes), 1);
  // An existing file is cut to zero bytes, and its old text is lost.
  EXPECT_EQ(fs::file_size(dir_ / "full.txt"), 0u);
  std::string missing = kzsys::from_native((dir_ / "no" / "x.txt").string());
  // The folder "no" was never made, and CreateEmptyFile does not make it: it returns 0 and reports
  // the system's error text followed by the path.
  EXPECT_EQ(CreateEmptyFile(missing, boxes), 0);
  EXPECT_EQ(boxes.shown, "48 No such file or directory: " + missing);
}

}  // namespace
