// The analyser project end to end: anaprobe's project verbs on project
// files written by the test, by the analyser itself and, for the IDE
// import, by the project model's aid (build/aids/prjmodel). The drive C
// stands for the test's folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kzsettings/ini.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

// Runs the anaprobe aid on short scripts in a temporary folder and checks both the lines it prints
// and the project files it leaves behind. A test lays out its files with put, hands the script to
// probe, cuts the output at the echoed commands with after, and reads saved keys back through ini.
// Each probe call is a new process, so only the files and the registry in the folder carry over
// from one call to the next; a table of cases that reuses a file name has to allow for that.
// IdeImportProbe builds on the same fixture and first has the prjmodel aid write an IDE project to
// import.
class ProjectProbe : public ::testing::Test {
 protected:
  // mkdtemp replaces the X letters in place, so the template has to be a writable string and the
  // name is taken from it only after the call. The p folder is made here because most scripts work
  // in C:\p.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaprjXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    fs::create_directories(dir_ / "p");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Options go before the script name on the command line. The script file is overwritten by each
  // call, and a project opened in one call is not open in the next.
  kztest::RunResult probe(const std::string& script, std::vector<std::string> options = {}) {
    put("script.txt", script);
    kztest::RunOptions o;
    o.cwd = dir_;
    // The registry lies inside the test's folder, so a setting stored there before the call is
    // seen by the probe and goes away with TearDown. When drives_ is false the second entry is the
    // bare variable name, without an equals sign or a value.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(),
             drives_ ? "KZSUITE_DRIVES=C=" + dir_.string() : std::string("KZSUITE_DRIVES")};
    std::vector<std::string> argv{kztest::aid_path("anaprobe")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  // Binary mode keeps the CR LF pairs exactly as the test wrote them. The stream is a temporary,
  // so the file is flushed and closed when the statement ends, before a probe can read it.
  void put(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) { return kztest::read_file(dir_ / name); }
  kzsettings::IniFile ini(const std::string& name) { return kzsettings::IniFile((dir_ / name).string()); }
  // The output lines after the echo of cmd, up to the next echo.
  static std::vector<std::string> after(const std::string& out, const std::string& cmd, int nth = 0) {
    // nth counts the echoes of cmd from 0, so 1 means the second time the same command ran in the
    // script.
    return anatest::after(out, cmd, nth);
  }
  // Compares whole lines, so "compiler\t4" does not match a longer line that starts the same way.
  // Order, repeats and additional lines are not looked at; tests that care about those compare the
  // whole vector.
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  fs::path dir_;
  bool drives_ = true;  // the drive C stands for dir_
};

// A project that is created and not touched must already be on disk with its defaults: the script
// has no save command, yet the file is read right after the run.
TEST_F(ProjectProbe, NewProjectSavesTheDefaults) {
  struct Case {
    std::vector<std::string> options;
    const char* language;
  };
  // Language becomes 0 only when both the language and the system language are ja. With --lang ja
  // alone it stays 1, the same as with no option at all.
  const Case cases[] = {{{}, "1"}, {{"--lang", "ja", "--system-lang", "ja"}, "0"}, {{"--lang", "ja"}, "1"}};
  for (const Case& c : cases) {
    // Without this the second and third case could read the file of the case before and pass on
    // its values. On the first round there is nothing to remove, which is no error.
    fs::remove(dir_ / "p/n.anp");
    auto r = probe("project new C:\\p\\n.anp\n", c.options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The whole vector is compared, so a message box printed along with the result would fail the
    // test.
    EXPECT_EQ(after(r.out, "project new C:\\p\\n.anp"), (std::vector<std::string>{"result\t1"}));
    kzsettings::IniFile f = ini("p/n.anp");
    // The order matters below, where the sections are addressed by index: 0 is Ccdrive, 1 is
    // Ansi32 and 2 is Ccdrive817.
    const char* mains[] = {"Options\\CompOptCcdrive", "Options\\CompOptAnsi32", "Options\\CompOptCcdrive817"};
    for (const char* m : mains) {
      EXPECT_EQ(f.read_string(m, "OptimizeLevel"), "2") << m;
      EXPECT_EQ(f.read_string(m, "Language"), c.language) << m;
      std::string v;
      std::string_view sv;
      // find reports whether the key exists, which is what counts here: the key must be absent,
      // not merely empty.
      EXPECT_FALSE(f.find(m, "OtherOption0", sv)) << m;
    }
    // The three compilers do not share all defaults: Ansi32 starts at warning level 2 and the
    // others at 1, and Ansi32 has no OtherOptCnt key while Ccdrive writes it as 0.
    EXPECT_EQ(f.read_string(mains[0], "WarningLevel"), "1");
    EXPECT_EQ(f.read_string(mains[1], "WarningLevel"), "2");
    EXPECT_EQ(f.read_string(mains[2], "WarningLevel"), "1");
    EXPECT_EQ(f.read_string(mains[0], "OtherOptCnt"), "0");
    std::string_view sv;
    EXPECT_FALSE(f.find(mains[1], "OtherOptCnt", sv));
    // Twelve keys are read, six levels for each of two compilers, with section names such as
    // Options\CompOptCcdrive\OptLevZ. Ansi32 is left out of the loop.
    for (const char* g : {"1", "2", "3", "4", "Z", "P"})
      for (const char* m : {mains[0], mains[2]})
        EXPECT_EQ(f.read_string(std::string(m) + "\\OptLev" + g, "OptSpecifyLine"), "30") << m << g;
    // Level 0 is the exception to the loop above and has no OptSpecifyLine key.
    EXPECT_FALSE(f.find("Options\\CompOptCcdrive\\OptLev0", "OptSpecifyLine", sv));
    EXPECT_EQ(f.read_string("Options\\CompOptCcdrive\\OptLevZ", "OptCodeAddress"), "0");
    // For the 817 compiler OptSwpl is missing at level 1 and present with 1 at level 2, so the key
    // depends on the level and is not written everywhere.
    EXPECT_FALSE(f.find("Options\\CompOptCcdrive817\\OptLev1", "OptSwpl", sv));
    EXPECT_EQ(f.read_string("Options\\CompOptCcdrive817\\OptLev2", "OptSwpl"), "1");
    EXPECT_EQ(f.read_string(mains[0], "OutputSecTypeINIT"), "2");
    EXPECT_EQ(f.read_string("Header", "VersionInfo"), "V50.10.0.0");
    EXPECT_EQ(f.read_string("Header", "FullPathName"), "C:\\p\\n.anp");
    EXPECT_EQ(f.read_string("Elements\\Num", "SrcNum"), "0");
    // With no sources the count is written as 0 but the list section is left out altogether,
    // unlike the sections checked further down, which must exist even though no include folder or
    // macro was given.
    EXPECT_FALSE(f.has_section("Elements\\Src"));
    EXPECT_FALSE(f.find("Option\\Int", "MemoryModel", sv));
    EXPECT_EQ(f.read_string("Options\\OptCommon817", "CpuType"), "QC47710");
    EXPECT_EQ(f.read_string("KEYCPUPOS", "Cpu"), "0");
    for (const char* s : {"Option\\Str", "KEYINCLUDE", "KEYMACRO", "Options\\OptCommon604", "Options\\OptCommonA32"})
      EXPECT_TRUE(f.has_section(s)) << s;
    EXPECT_EQ(read("p/n.anp").find("\n[", 0) != std::string::npos, true);
    // Both searches return a first match, so equal positions mean that the first heading with an
    // empty line before it is Elements\Num. This pins the place of the section and the CR LF line
    // ends at once.
    EXPECT_EQ(read("p/n.anp").find("\r\n\r\n[Elements\\Num]\r\n"), read("p/n.anp").find("\r\n\r\n["));
  }
}

// Sets nearly everything a project holds, saves it, opens the saved file in the same run and
// compares what is shown before and after. Whatever the writer drops or the reader misreads shows
// up as a difference between the two listings.
TEST_F(ProjectProbe, FullProjectRoundTrips) {
  // A source is given as path*kind, and list entries are separated by semicolons. The kinds 1, 0
  // and 5 are chosen to differ, so that a mix-up between the entries would be seen.
  const std::string set =
      "project set compiler=4 warning=3 stackcalc=1 view=2 cpu=QC47612 "
      "sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0;C:\\p\\r.txt*5 stacks=C:\\p\\s.stk headers=C:\\p\\h.h "
      "includes=C:\\inc;C:\\p\\inc macros=A=1;B\n";
  // The project is created as r.prj but opened again as r.anp, because the extension is replaced
  // when the project is made. Each show and optset therefore runs twice, once on the values set
  // and once on the values read from the file.
  auto r = probe("project new C:\\p\\r.prj\n" + set +
                 "project save\nproject show\nproject optset 4\nproject open C:\\p\\r.anp\nproject show\n"
                 "project optset 4\nproject save\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "p/r.prj"));
  const std::string first = read("p/r.anp");
  EXPECT_EQ(after(r.out, "project show"), after(r.out, "project show", 1));
  EXPECT_EQ(after(r.out, "project optset 4"), after(r.out, "project optset 4", 1));
  // The last lines are derived, not set: the script names only cpu=QC47612, and from that come
  // chip KZ500, its macro and chip index 3.
  EXPECT_EQ(after(r.out, "project show"),
            (std::vector<std::string>{"compiler\t4", "warning\t3", "stackcalc\t1", "view\t2", "format\t5",
                                      "source\t1\tC:\\p\\a.c", "source\t0\tC:\\p\\b.cpp", "source\t5\tC:\\p\\r.txt",
                                      "stack\tC:\\p\\s.stk", "header\tC:\\p\\h.h", "cpu\tQC47612", "chip\tKZ500",
                                      "cpumacro\t__CPU_KZ500__", "chipindex\t3", "language\t1"}));
  const auto shown = after(r.out, "project show", 1);
  EXPECT_TRUE(has(shown, "cpu\tQC47612"));
  EXPECT_TRUE(has(shown, "source\t5\tC:\\p\\r.txt"));
  // The lists went in with semicolons and come out joined by bars, in the order given.
  EXPECT_TRUE(has(after(r.out, "project optset 4", 1), "IncludePath=C:\\inc|C:\\p\\inc"));
  EXPECT_TRUE(has(after(r.out, "project optset 4", 1), "Macro=A=1|B"));
  EXPECT_EQ(read("p/r.anp"), first);
  kzsettings::IniFile f = ini("p/r.anp");
  // Source entries are numbered from 1, so File2 is the second source. On disk the kind is a
  // letter: b.cpp*0 is stored as *p and r.txt*5 as *x.
  EXPECT_EQ(f.read_string("Elements\\Src", "File2"), "C:\\p\\b.cpp*p");
  EXPECT_EQ(f.read_string("Elements\\Src", "File3"), "C:\\p\\r.txt*x");
  EXPECT_EQ(f.read_string("KEYCPUPOS", "Cpu"), "2");
  // Include folders are numbered from 0, unlike the sources, so IncludePath1 is the second folder.
  EXPECT_EQ(f.read_string("KEYINCLUDE", "IncludePath1"), "C:\\p\\inc");
  EXPECT_EQ(f.read_string("Options\\CompOptCcdrive817", "MacroCnt"), "2");
}

// Some keys are written only for certain compilers, and the stored CPU position depends on both
// the compiler and the CPU name. Each row sets values, saves and looks at one key.
TEST_F(ProjectProbe, SavedKeysByCompilerAndCpu) {
  struct Case {
    const char* set;
    const char* section;
    const char* key;
    const char* value;  // nullptr: absent
  };
  // MemoryModel is saved for compiler 1 and left out for compiler 0, although model=2 is set in
  // both. For compiler 4 the position follows the CPU, 8 for QC47710 and 12 for QC47756A, and an
  // unknown name such as QX99 gives 0. QC47612 gives 0 under compiler 0, while the round trip
  // above gets 2 for it under compiler 4.
  const Case cases[] = {
      {"compiler=1 model=2 ramconst=1", "Option\\Int", "MemoryModel", "2"},
      {"compiler=1 model=2 ramconst=1", "Option\\Int", "RamConst", "1"},
      {"compiler=0 model=2", "Option\\Int", "MemoryModel", nullptr},
      {"compiler=4 cpu=QX99", "KEYCPUPOS", "Cpu", "0"},
      {"compiler=4 cpu=QC47710", "KEYCPUPOS", "Cpu", "8"},
      {"compiler=4 cpu=QC47756A", "KEYCPUPOS", "Cpu", "12"},
      {"compiler=0 cpu=QC47612", "KEYCPUPOS", "Cpu", "0"},
  };
  for (const Case& c : cases) {
    // All rows use the same k.anp, which is not removed in between. The third row thus starts on a
    // file in which MemoryModel was saved, so a key surviving from the old content would make its
    // absence check fail.
    auto r = probe(std::string("project new C:\\p\\k.anp\nproject set ") + c.set + "\nproject save\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string_view v;
    kzsettings::IniFile f = ini("p/k.anp");
    // A null value asks for the key to be absent, which is tested with find, since a value
    // comparison cannot express it.
    if (c.value) {
      EXPECT_EQ(f.read_string(c.section, c.key), c.value) << c.set;
    } else {
      EXPECT_FALSE(f.find(c.section, c.key, v)) << c.set;
    }
  }
}

// Opens hand-written analyser files of several versions and tools, a checker project and a file
// that is no project, and checks the import result, the boxes shown and the values taken over.
TEST_F(ProjectProbe, OpenedAnalyserAndCheckerProjects) {
  // The three common sections name different CPUs or chips, so the chip shown tells which section
  // was used: KZ80 for compiler 0 and KZ405 for compiler 4. The second source has forward slashes,
  // a dot folder and no kind letter, and must still appear as C:\p\b.cpp with kind 0. The stack
  // file s.txt must appear as s.stk.
  const std::string common =
      "[Options\\OptCommon604]\r\nChip=KZ80\r\nCpuType=QC44011\r\nCppComment=0\r\n"
      "[Options\\OptCommonA32]\r\nChip=KZ\r\nCpuType=QC44011\r\n"
      "[Options\\OptCommon817]\r\nChip=KZ405\r\nCpuType=QC47614\r\nCppComment=1\r\n"
      "[Options\\CompOptCcdrive]\r\nLangLevel=1\r\nMacroCnt=1\r\nMacro0=M=1\r\nUsrIncludeCnt=1\r\nIncludePath0=C:\\i\r\n"
      "[Options\\CompOptCcdrive817]\r\nLangLevel=1\r\n"
      "[Elements\\Num]\r\nSrcNum=2\r\nHNum=1\r\nStkNum=1\r\n"
      "[Elements\\Src]\r\nFile1=C:\\p\\a.c*c\r\nFile2=C:/p/./b.cpp\r\n[Elements\\H]\r\nFile1=C:\\p\\h.h\r\n"
      "[Elements\\Stk]\r\nFile1=C:\\p\\s.txt\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::string pre;                 // probe lines before the open
    const char* import;
    std::vector<std::string> shown;  // lines of project show / optset that must appear
  };
  // In t0 the values of Option\Int win over the compiler's own sections, but only for the selected
  // tool: StrictANSI=2 gives 0:LangLevel=2, while 4:LangLevel stays 1. Tool 5 falls back to
  // compiler 0, and tool 2 leaves the compiler and warning set before the open in place. In c.cpj
  // the list of other options ends at the empty OtherOption1, so -x is not read and the count is
  // 1; ZOpt=c makes a.cpp a source of kind 1.
  const Case cases[] = {
      {"p/t0.anp",
       "[Header]\r\nVersionInfo=V50.10.0.0\r\n[Option\\Int]\r\nSelectedTool=0\r\nDoubleSlashAsComment=1\r\nStrictANSI=2\r\n"
       "WarningLevel=4\r\n" + common,
       "", "1",
       {"compiler\t0", "warning\t4", "format\t5", "source\t1\tC:\\p\\a.c", "source\t0\tC:\\p\\b.cpp",
        "header\tC:\\p\\h.h", "stack\tC:\\p\\s.stk", "cpu\tQC44011", "chip\tKZ80", "chipindex\t1", "0:CppComment=1",
        "0:LangLevel=2", "4:CppComment=1", "4:LangLevel=1", "0:Macro=M=1", "0:IncludePath=C:\\i"}},
      {"p/t5.anp", "[Header]\r\nVersionInfo=V50.10.0.0\r\n[Option\\Int]\r\nSelectedTool=5\r\n" + common, "", "1",
       {"compiler\t0"}},
      {"p/T4.ANP", "[Header]\r\nVersionInfo=V50.10.0.0\r\n[Option\\Int]\r\nSelectedTool=4\r\n" + common, "", "1",
       {"compiler\t4", "cpu\tQC47614", "chip\tKZ405", "cpumacro\t__CPU_KZ405__", "chipindex\t1", "4:SelectedCpu=3"}},
      {"p/v3.anp", "[Header]\r\nVersionInfo=V3.00\r\n[Option\\Int]\r\nSelectedTool=0\r\n" + common, "", "1",
       {"box\tinfo\t2727\tThis project was made by an older version of the analyser; it is converted.", "format\t3",
        "0:LangLevel=1"}},
      {"p/v5.anp", "[Header]\r\nVersionInfo=V5\r\n[Option\\Int]\r\nSelectedTool=4\r\nStrictANSI=2\r\n" + common, "", "1",
       {"format\t5", "4:LangLevel=2"}},
      {"p/t2.anp", "[Header]\r\nVersionInfo=V50.10.0.0\r\n[Option\\Int]\r\nSelectedTool=2\r\nWarningLevel=1\r\n" + common,
       "project set compiler=3 warning=5\n", "1", {"compiler\t3", "warning\t5", "3:Macro="}},
      {"p/c.cpj",
       "[BaseSection]\r\nVersion=CppV50L10\r\n[Options]\r\nTarget=0\r\n[Options\\CompOptCcdrive]\r\nLangLevel=1\r\n"
       "OtherOption0=-cwno\r\nOtherOption1=\r\nOtherOption2=-x\r\n[CSourceFile]\r\nCFileCnt=2\r\n"
       "[CSourceFile\\CFile0]\r\nCLongName=C:\\p\\a.cpp\r\nZOpt=c\r\n[CSourceFile\\CFile1]\r\nCLongName=C:\\p\\b.c\r\n"
       "[HSourceFile]\r\nHFileCnt=1\r\n[HSourceFile\\HFile0]\r\nHLongName=C:\\p\\h.h\r\n",
       "", "0",
       {"box\tinfo\t2249\tThe project was read, but its compiler options could not be imported.", "compiler\t0",
        "warning\t3", "source\t1\tC:\\p\\a.cpp", "source\t1\tC:\\p\\b.c", "header\tC:\\p\\h.h", "0:LangLevel=2",
        "0:OtherOption=-cwno", "0:OtherOptCnt=1"}},
      {"p/x.txt", "text", "", "-1", {"box\twarning\t2571\tC:\\p\\x.txt\\x0Acannot be opened as a project."}},
  };
  for (const Case& c : cases) {
    put(c.name, c.text);
    std::string path = std::string("C:\\") + c.name;
    // The file name serves twice, as p/t0.anp for put and as C:\p\t0.anp in the script.
    for (char& ch : path)
      if (ch == '/') ch = '\\';
    // The pre lines come first because one case needs a project state that the open then has to
    // respect. Options are printed for three compilers, as a file can hold settings for compilers
    // other than the selected one.
    auto r = probe(c.pre + "project open " + path + "\nproject show\nproject optset 0\nproject optset 3\nproject optset 4\n");
    std::vector<std::string> lines = after(r.out, "project open " + path);
    EXPECT_TRUE(has(lines, std::string("import\t") + c.import)) << c.name << "\n" << r.out;
    for (const std::string& l : after(r.out, "project show")) lines.push_back(l);
    // Each option line gets its compiler number in front, so an expected 4:LangLevel=1 cannot be
    // satisfied by the same line printed for compiler 0.
    for (int k : {0, 3, 4})
      for (const std::string& l : after(r.out, "project optset " + std::to_string(k)))
        lines.push_back(std::to_string(k) + ":" + l);
    for (const std::string& l : c.shown) EXPECT_TRUE(has(lines, l)) << c.name << ": " << l << "\n" << r.out;
  }
  // The reader wrote the defaults of a missing CPU and the opened path.
  kzsettings::IniFile f = ini("p/c.cpj");
  // The text of c.cpj has no OptCommon817 section at all, so these two values can only have been
  // added by opening it. The CPU position key, by contrast, is not added.
  EXPECT_EQ(f.read_string("Options\\OptCommon817", "CpuType"), "QC47710");
  EXPECT_EQ(f.read_string("Options\\OptCommon817", "Chip"), "KZ500");
  std::string_view v;
  EXPECT_FALSE(f.find("KEYCPUPOS", "Cpu", v));
  kzsettings::IniFile t = ini("p/t0.anp");
  // No save command ran for t0.anp, so the path and the output folder were written into the file
  // by the open itself.
  EXPECT_EQ(t.read_string("Header", "FullPathName"), "C:\\p\\t0.anp");
  EXPECT_EQ(t.read_string("Header", "OutputDir"), "C:\\p");
}

}  // namespace

namespace {

// Adds a real IDE project to the fixture. Tests that want their own project text instead call put
// directly and skip write_ide_project.
class IdeImportProbe : public ProjectProbe {
 protected:
  // An IDE project C:\p\x.prj written by the project model, with the
  // configurations added ("NAME SOURCE" copies SOURCE).
  void write_ide_project(const std::string& configs) {
    // KVTOOL names the root of the tool tree, from which the model takes the CPU list
    // lib/604/604.csv.
    const std::string root = kztest::env_or_empty("KVTOOL");
    // The model makes the project's folder itself.
    fs::remove_all(dir_ / "p");
    // The model gets native paths, since it runs without the drive C. configs is pasted behind one
    // config command, so a caller adds a further configuration by putting a line break and another
    // config command into the string.
    put("model.scr", "ws-create " + (dir_ / "p").string() + " w\nws-new " + (dir_ / "p").string() + " x QC44011 " +
                         root + "/lib/604/604.csv\nconfig " + configs +
                         "\nadd src\\a.c\nadd src\\b.cpp\ndeps src\\a.c Debug inc\\h.h\nws-close\n");
    kztest::RunOptions o;
    o.cwd = dir_;
    // The registry folder is the one probe uses, so both programs work with the same settings.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string()};
    auto r = kztest::run({kztest::aid_path("prjmodel"), "run", "model.scr"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Both files are part of what the import tests build on: one test overwrites x.opc with
    // options of its own and depends on the model having made this folder layout.
    ASSERT_TRUE(fs::exists(dir_ / "p/Debug/OPT/x.opc"));
    ASSERT_TRUE(fs::exists(dir_ / "p/x.dat")) << r.out;
  }
};

TEST_F(IdeImportProbe, ProjectChoiceDialogListsTheWorkspacesProjects) {
  // Dialog 762 of the window: the "PrjInfo" entries, the active one
  // selected; the entry picked is the one imported.
  write_ide_project("Release Debug");
  // The dialog commands stand before the open because the dialog runs while the open is still in
  // progress; they are kept until it appears. Entry 1 is picked although entry 0 is preselected,
  // so the pick differs from simply pressing ok.
  auto r = probe("frame\ndialog items 1277; pick 1277 1; ok\nopen C:\\p\\x.prj\nproject show\n",
                 {"--root", kztest::env_or_empty("KVTOOL")});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> open = after(r.out, "open C:\\p\\x.prj");
  // Guards the fixed indexes 0 to 2 below.
  ASSERT_GE(open.size(), 3u) << r.out;
  // rfind with start 0 can match only at the beginning, which makes this a prefix test; the rest
  // of the dialog line is left open.
  EXPECT_EQ(open[0].rfind("dialog 762 ", 0), 0u) << open[0];
  EXPECT_EQ(open[1], "item 0 Debug selected");  // the workspace's active project
  EXPECT_EQ(open[2], "item 1 Release");
  EXPECT_EQ(open.back(), "result\t1");
  EXPECT_TRUE(has(after(r.out, "project show"), "file\tC:\\p\\x.prj")) << r.out;
}

// Follows compiler options from the IDE's option file through the import into the analyser's
// option set and on to the options for compiling.
TEST_F(IdeImportProbe, ProjectWrittenByTheProjectModel) {
  write_ide_project("Release Debug");
  // Written after write_ide_project, which deletes the whole p folder first. The lines are chosen
  // to interact: -U DEBUG cancels the -D before it, so only REL=1 remains; the two -x lines merge
  // into three functions; "..\inc" is resolved from C:\p to C:\inc, and "\abs", which has no
  // drive, is skipped.
  put("p/Debug/OPT/x.opc",
      "-g\r\n-w 1\r\n-O 1\r\n-K NOSCHEDULE\r\n-x f1,f2\r\n-x f3\r\n-D DEBUG\r\n-U DEBUG\r\n-D REL=1\r\n"
      "-I \"..\\inc\"\r\n-I \"\\abs\"\r\n-cwno\r\n-cpu QC44011\r\n");
  auto r = probe("answer choose Debug\nproject open C:\\p\\x.prj\nproject show\nproject optset 0\nproject compileopt 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The choice dialog lists Debug before Release, and nothing else may be printed between the open
  // and its result.
  EXPECT_EQ(after(r.out, "project open C:\\p\\x.prj"),
            (std::vector<std::string>{"dialog\t762\tDebug|Release", "import\t1"}));
  EXPECT_EQ(after(r.out, "project show"),
            (std::vector<std::string>{"compiler\t0", "warning\t3", "stackcalc\t0", "view\t0", "format\t5",
                                      "source\t1\tC:\\p\\src\\a.c", "source\t0\tC:\\p\\src\\b.cpp",
                                      "header\tC:\\p\\inc\\h.h", "cpu\tQC44011",
                                      "chip\tKZ", "cpumacro\t__CPU_KZ__", "chipindex\t0", "language\t1"}));
  // Values tied to an optimisation level carry it in front: -O 1 together with -K NOSCHEDULE
  // becomes 1.OptSchedule=0.
  const auto set = after(r.out, "project optset 0");
  for (const char* l : {"IncludePath=C:\\inc", "Macro=REL=1", "1.OptSpecifyFunc=f1|f2|f3", "1.OptSpecifyFuncCnt=3",
                        "1.OptSchedule=0", "DebugInfo=1", "OtherOption=-cwno", "OtherOptCnt=1", "OptimizeLevel=1",
                        "DefaultOptionFile=1", "StackInfo=0", "SelectedCpu=1", "PredefinedMacros=__COMPILER_CCDRIVE__|__CPU_QC44011__|__CPU_KZ__"})
    EXPECT_TRUE(has(set, l)) << l << "\n" << r.out;
  const auto compile = after(r.out, "project compileopt 0");
  // In this listing the other options end with a blank, so the expected line is "-cwno " and not
  // the form of the optset listing.
  for (const char* l : {"OptimizeLevel=1", "1.OptInlineFunc=1", "1.OptSchedule=0", "OtherOption=-cwno ", "DebugInfo=1"})
    EXPECT_TRUE(has(compile, l)) << l << "\n" << r.out;
}

// A cancelled choice gives import result 2 and must leave no source of the IDE project behind.
TEST_F(IdeImportProbe, ProjectChoiceCancelled) {
  // The line break in the argument makes a second config command, which gives the dialog three
  // entries.
  write_ide_project("Release Debug\nconfig Third Debug");
  auto r = probe("answer 2\nproject open C:\\p\\x.prj\nproject show\n");
  EXPECT_EQ(after(r.out, "project open C:\\p\\x.prj"),
            (std::vector<std::string>{"dialog\t762\tDebug|Release|Third", "import\t2"}));
  for (const std::string& l : after(r.out, "project show")) EXPECT_NE(l.rfind("source", 0), 0u) << l;
}

// Two imports in one run: an IDE project whose folder name contains a dot, which must not be taken
// for a file extension, and then a checker project, which has to replace what the first one left.
TEST_F(IdeImportProbe, KzvProjectInADottedFolderAndACheckerProject) {
  // F1-1 hangs below the member F1 and names its header b.h. The OPT entry tells in which folder
  // p.opc is found.
  put("my.proj/p.prj",
      "[Version]\r\nPRJVer=0\r\n[CPUTYPE]\r\nCpuSerise=817\r\nCpuName=QC47652\r\nCsvFile=C:\\my.proj\\cpu.csv\r\n"
      "[MEMBER]\r\nF0=0 c a.c\r\nF1=1 cc b.cpp\r\nF1-1=- b.h\r\n[DirInfo]\r\nOPT=opt\\\r\n");
  // The CPU of the project stands in the second row, and its chip KZ450 is what the import must
  // report, with chip index 2.
  put("my.proj/cpu.csv", "817,2\r\nQC47610,KZ400\r\nQC47652,KZ450\r\n");
  // The -O 2 line sets the level under which NE2 is then filed, hence 2.OptNe=2 below.
  // DefaultOptionFile and StackInfo are expected as 1 too, although p.opc names neither.
  put("my.proj/opt/p.opc", "-O 2\r\n-J c\r\n-K NE2\r\n");
  put("my.proj/p.dat", "$CPUSERIES-817\r\n$0\r\n-Xdof -INF STACK\r\n$end\r\n");
  put("q/c.cpj",
      "[BaseSection]\r\nVersion=CppV50L10\r\n[Options]\r\nTarget=1\r\n[CSourceFile]\r\nCFileCnt=1\r\n"
      "[CSourceFile\\CFile0]\r\nCLongName=C:\\q\\m.c\r\n");
  // Covers both spellings of an option, with the value attached and with a blank between. The lone
  // -D at the end has no value and adds no macro; "..\inc" is resolved from C:\q to C:\inc, and
  // "\abs" is skipped again.
  put("q/PQCC817CHK.opt", "-D A=1\r\n-DDEBUG\r\n-D ADD=1\r\n-I \"..\\inc\"\r\n-I \"\\abs\"\r\n-IC:\\x\\y\r\n-D\r\n");
  auto r = probe("project open C:\\my.proj\\p.prj\nproject show\nproject optset 4\nproject compileopt 4\n"
                 "project open C:\\q\\c.cpj\nproject show\nproject optset 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "project open C:\\my.proj\\p.prj"), (std::vector<std::string>{"import\t1"}));
  EXPECT_EQ(after(r.out, "project show"),
            (std::vector<std::string>{"compiler\t4", "warning\t3", "stackcalc\t0", "view\t0", "format\t5",
                                      "source\t1\tC:\\my.proj\\a.c", "source\t0\tC:\\my.proj\\b.cpp",
                                      "header\tC:\\my.proj\\b.h", "cpu\tQC47652", "chip\tKZ450",
                                      "cpumacro\t__CPU_KZ450__", "chipindex\t2", "language\t1"}));
  const auto set = after(r.out, "project optset 4");
  for (const char* l : {"DefaultOptionFile=1", "StackInfo=1", "LangLevel=2", "2.OptNe=2", "ChipIndex=2",
                        "SelectedCpu=5", "OptimizeLevel=2"})
    EXPECT_TRUE(has(set, l)) << l;
  EXPECT_TRUE(has(after(r.out, "project compileopt 4"), "2.OptNe=2"));

  // From here on the second project is meant, so commands that ran for both projects are read with
  // nth 1, while each open has its own path and needs no index.
  EXPECT_EQ(after(r.out, "project open C:\\q\\c.cpj"), (std::vector<std::string>{"import\t1"}));
  EXPECT_TRUE(has(after(r.out, "project show", 1), "compiler\t4"));
  const auto checker = after(r.out, "project optset 4", 1);
  EXPECT_TRUE(has(checker, "IncludePath=C:\\inc|C:\\x\\y")) << r.out;
  // DEBUG comes first although the file names A=1 before it, so the macros do not keep the order
  // of the file.
  EXPECT_TRUE(has(checker, "Macro=DEBUG|A=1|ADD=1")) << r.out;
}

}  // namespace

namespace {

// The second open runs with no answer prepared. The first box gets 7, which declines the save, and
// the file's level 2 is shown instead of the 4 just set; the second box gets the probe's standard
// answer, which saves, so 5 survives. An answer thus serves one box only.
TEST_F(ProjectProbe, ModifiedProjectSavedOnlyWhenTheUserSaysSo) {
  auto r = probe(
      "project new C:\\p\\m.anp\nproject set warning=4\nanswer 7\nproject open C:\\p\\m.anp\nproject show\n"
      "project set warning=5\nproject open C:\\p\\m.anp\nproject show\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string box = "box\tquestion\t2214\tThe project has been changed. Do you want to save it?";
  EXPECT_EQ(after(r.out, "project open C:\\p\\m.anp"), (std::vector<std::string>{box, "import\t1"}));
  EXPECT_TRUE(has(after(r.out, "project show"), "warning\t2"));
  EXPECT_EQ(after(r.out, "project open C:\\p\\m.anp", 1), (std::vector<std::string>{box, "import\t1"}));
  EXPECT_TRUE(has(after(r.out, "project show", 1), "warning\t5"));
}

}  // namespace

namespace {

// Goes through the ways of finding the CPU list of an IDE project and the fallback to a default
// CPU when the list or the CPU is missing.
TEST_F(IdeImportProbe, CpuInformationFileFoundOrNot) {
  // The two CPUs have different chips, so KZ80 proves that the project's own CPU was looked up and
  // KZ that the default QC44027 was used.
  put("cpu/604.csv", "604,2\r\nQC44011,KZ80\r\nQC44027,KZ\r\n");
  // The project names a list lib\none.csv that is never created, which forces the search through
  // the registry or the file dialog. %CPU% is replaced for each case.
  const std::string prj =
      "[Version]\r\nPRJVer=0\r\n[CPUTYPE]\r\nCpuSerise=604\r\nCpuName=%CPU%\r\nCsvFile=lib\\none.csv\r\n"
      "[MEMBER]\r\nF0=0 c a.c\r\n";
  struct Case {
    const char* cpu;
    bool registry;             // the IDE's settings name the file
    const char* answer_file;   // the file dialog's choice ("" none)
    std::vector<std::string> lines;
  };
  // The second and third case differ only in the answer to the file dialog: choosing the list
  // gives KZ80, and choosing nothing falls back to QC44027. In the fourth and fifth the list is
  // found, but the CPU is unknown or not named, each with a box of its own.
  const Case cases[] = {
      {"QC44011", true, "", {"chip\tKZ80", "chipindex\t1", "cpu\tQC44011"}},
      {"QC44011", false, "cpu/604.csv",
       {"box\twarning\t2868\tThe CPU information file of the project was not found. Do you want to choose it?",
        "filedialog\tCPU information files (*.csv)|*.csv|All files (*.*)|*.*||", "chip\tKZ80"}},
      {"QC44011", false, "", {"filedialog\tCPU information files (*.csv)|*.csv|All files (*.*)|*.*||", "chip\tKZ",
                              "cpu\tQC44027"}},
      {"QX1", true, "",
       {"box\twarning\t2870\tThe CPU of the project is not in the CPU information file; the default CPU is used.",
        "cpu\tQC44027", "chip\tKZ"}},
      {"", true, "", {"box\twarning\t2872\tThe project names no CPU; the default CPU is used.", "cpu\tQC44027"}},
  };
  for (const Case& c : cases) {
    // A setting left by an earlier case would let the list be found, and the file dialog of the
    // second and third case would not appear.
    fs::remove_all(dir_ / "registry");
    if (c.registry) {
      // The inner scope ends the registry object before the probe, another process, reads the same
      // folder.
      kzsettings::Registry reg((dir_ / "registry").string());
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604\\Manager",
                        "csvfile", kzsettings::Value::sz("C:\\cpu\\604.csv")),
                kzsettings::Status::ok);
    }
    std::string text = prj;
    // 5 is the length of %CPU%. With an empty name the line becomes a bare "CpuName=", which is
    // the case of a project without a CPU.
    text.replace(text.find("%CPU%"), 5, c.cpu);
    put("i/p.prj", text);
    // The answer names a native path and has to stand before the open. An empty entry adds no
    // line, and the dialog then ends without a choice.
    const std::string answer = *c.answer_file ? "answer file " + (dir_ / c.answer_file).string() + "\n" : "";
    auto r = probe(answer + "project open C:\\i\\p.prj\nproject show\n");
    std::vector<std::string> lines = after(r.out, "project open C:\\i\\p.prj");
    for (const std::string& l : after(r.out, "project show")) lines.push_back(l);
    for (const std::string& l : c.lines) EXPECT_TRUE(has(lines, l)) << c.cpu << " " << l << "\n" << r.out;
  }
}

}  // namespace

namespace {

// The first save is answered with 7 and ends with result 2 and a hint to use another name. The
// second meets the same question without a prepared answer and goes through, after which the
// project counts as format 5.
TEST_F(ProjectProbe, OlderFormatSavedAfterTheQuestion) {
  put("p/old.anp", "[Header]\r\nVersionInfo=V3.10\r\n[Option\\Int]\r\nSelectedTool=0\r\n");
  // Read before the probe runs, so that the later comparison shows the file was really rewritten.
  const std::string before = read("p/old.anp");
  auto r = probe("project open C:\\p\\old.anp\nanswer 7\nproject save\nproject save\nproject show\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "project save"),
            (std::vector<std::string>{
                "box\tquestion\t2728\tThe project is in an older format. Save it in the current format?",
                "box\tinfo\t2715\tSave the project under another name with Save As.", "result\t2"}));
  EXPECT_EQ(after(r.out, "project save", 1),
            (std::vector<std::string>{
                "box\tquestion\t2728\tThe project is in an older format. Save it in the current format?",
                "result\t1"}));
  EXPECT_TRUE(has(after(r.out, "project show"), "format\t5"));
  EXPECT_NE(read("p/old.anp"), before);
  EXPECT_EQ(ini("p/old.anp").read_string("Header", "VersionInfo"), "V50.10.0.0");
}

}  // namespace

namespace {

TEST_F(ProjectProbe, IncludeFoldersOfAProjectOnTheNativeRoot) {
  // Without a drive the project's folder is the Windows form of a native
  // path; its relative include folders resolve the same way, and its
  // absolute ones, native or stored, stay (on a drive they are skipped).
  put("n/c.cpj", "[BaseSection]\r\nVersion=CppV50L10\r\n[Options]\r\nTarget=0\r\n");
  // Each of the four folders tests one rule: a parent step, a step down and back inside the
  // project's folder, a native absolute path that gets backslashes, and a stored absolute path
  // that loses its trailing backslash.
  put("n/PCCDRIVECHK.opt",
      "-I \"..\\inc\"\r\n-I \".\\sub\\..\\h\"\r\n-I \"/usr/local/kzinc\"\r\n-I \"\\opt\\kz\\inc\\\"\r\n");
  // Has to come before probe, which builds the environment anew for each call.
  drives_ = false;
  // The folder has a random name, so the expected text is computed from it with the same
  // conversion the stored form uses.
  const std::string folder = kzsys::from_native((dir_ / "n").string());
  const std::string parent = kzsys::from_native(dir_.string());
  auto r = probe("project open " + (dir_ / "n/c.cpj").string() + "\nproject optset 0\n");
  EXPECT_TRUE(has(after(r.out, "project optset 0"), "IncludePath=" + parent + "\\inc|" + folder +
                                                               "\\h|\\usr\\local\\kzinc|\\opt\\kz\\inc"))
      << r.out;
}

// Another program saves the project between this one's open and save:
// the save is refused with the file named and the other's text stays; a
// project file cut short opens read-only and is never written over.
TEST_F(ProjectProbe, SavesOverChangedOrCutFilesAreRefused) {
  // A native path, because filewrite plays the part of the other program.
  const std::string file = (dir_ / "p/n.anp").string();
  // The order is the point: project new has written the file and knows its state, filewrite then
  // changes it behind the project's back, and the following save must notice. The second open
  // takes in the new state, so the save after it is allowed.
  auto r = probe("project new C:\\p\\n.anp\nfilewrite " + file + " \"[Header]\\r\\nVersionInfo=V50.10.0.0\\r\\n\"\n"
                 "project set warning=4\nproject save\nproject open C:\\p\\n.anp\nproject save\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The doubled backslash makes \x0A four plain characters: the probe prints a line break inside a
  // box text in this form so that each box stays on one output line.
  EXPECT_TRUE(has(after(r.out, "project save"),
                  "box\twarning\t2900\tC:\\p\\n.anp\\x0Awas changed by another program since it was read; it was not "
                  "saved."))
      << r.out;
  EXPECT_TRUE(has(after(r.out, "project save"), "result\t0")) << r.out;
  // Opened again, it is this program's to save.
  EXPECT_TRUE(has(after(r.out, "project save", 1), "result\t1")) << r.out;

  // A whole file of the analyser's own, then its first 60 lines.
  ASSERT_EQ(probe("project new C:\\p\\full.anp\nproject set warning=4\nproject save\n").status, 0);
  const std::string full = read("p/full.anp");
  size_t at = 0;
  for (int i = 0; i < 60; ++i) at = full.find('\n', at) + 1;
  // Three kinds of cut: after a whole line, five bytes before the end, and a list that announces
  // three sources but holds one. The last shows that the counts are checked against the entries,
  // not just the end of the file.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"cut60.anp", full.substr(0, at)},
               {"cutline.anp", full.substr(0, full.size() - 5)},
               {"cutlist.anp", "[Header]\r\nVersionInfo=V50.10.0.0\r\n[Elements\\Num]\r\nSrcNum=3\r\n[Elements\\Src]\r\n"
                               "File1=C:\\p\\a.c*c\r\n"}};
  for (const Case& c : cases) {
    put(std::string("p/") + c.name, c.text);
    const std::string path = std::string("C:\\p\\") + c.name;
    // The project is saved without any change, and even then the save must be refused.
    auto o = probe("project open " + path + "\nproject save\n");
    ASSERT_EQ(o.status, 0) << o.out;
    EXPECT_TRUE(has(after(o.out, "project open " + path),
                    "box\twarning\t2901\t" + path + "\\x0Ais cut short; the project is opened read-only."))
        << c.name << "\n" << o.out;
    EXPECT_TRUE(has(after(o.out, "project save"),
                    "box\twarning\t2903\t" + path + "\\x0Ais open read-only; it was not saved."))
        << c.name << "\n" << o.out;
    // Byte for byte the same, so neither the open nor the refused save has touched the file. Here
    // the open may not add the path entries it writes into an intact file.
    EXPECT_EQ(read(std::string("p/") + c.name), c.text) << c.name;
  }
  // The whole file is no cut one.
  auto whole = probe("project open C:\\p\\full.anp\n");
  EXPECT_EQ(whole.out.find("2901"), std::string::npos) << whole.out;
}

// Every number of a project file the analyser wrote set to the largest
// count, a large one and -1 in turn: each open ends, reading no list
// longer than the file has lines.
TEST_F(ProjectProbe, EveryNumberAtItsLimitsOpensBounded) {
  // The base file gets entries in every list, so that there are counts to spoil for sources,
  // headers, stacks, include folders and macros.
  ASSERT_EQ(probe("project new C:\\p\\base.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0 headers=C:\\p\\h.h "
                  "stacks=C:\\p\\s.stk includes=C:\\i macros=M=1\nproject save\n").status, 0);
  const std::string base = read("p/base.anp");
  std::vector<std::pair<size_t, size_t>> numbers;  // value start and end
  // at stands at the start of a line in each round. The equals sign is searched without a limit
  // and may belong to a later line, hence the test that it lies before the line's end.
  for (size_t at = 0; at < base.size();) {
    const size_t nl = base.find('\n', at), eq = base.find('=', at);
    const size_t end = nl == std::string::npos ? base.size() : nl;
    if (eq != std::string::npos && eq < end && base[at] != '[') {
      // For "SrcNum=2\r\n" v is the position of the 2 and e the one after it, with the CR left
      // out. Empty values and values with other characters than digits and minus signs are passed
      // over.
      size_t v = eq + 1, e = end > 0 && base[end - 1] == '\r' ? end - 1 : end;
      if (v < e && std::all_of(base.begin() + long(v), base.begin() + long(e), [](char ch) {
            return (ch >= '0' && ch <= '9') || ch == '-';
          }))
        numbers.emplace_back(v, e);
    }
    at = end + 1;
  }
  // Keeps the test from passing with nothing tried if the search above ever found no numbers.
  ASSERT_GT(numbers.size(), 100u);
  // One more than the line ends, to allow for a last line without one.
  const size_t lines = size_t(std::count(base.begin(), base.end(), '\n')) + 1;
  std::string script;
  int n = 0;
  // Every file differs from the base in a single value. The base itself is not changed, so the
  // stored positions stay right even when the new value is longer than the old one.
  for (const auto& [v, e] : numbers)
    for (const char* value : {"2147483647", "10000000", "-1"}) {
      const std::string name = "p/m" + std::to_string(n++) + ".anp";
      put(name, base.substr(0, v) + value + base.substr(e));
      // Turns p/m0.anp into C:\p\m0.anp by taking the letter before the slash and the rest after
      // it.
      script += "project open C:\\" + name.substr(0, 1) + "\\" + name.substr(2) + "\nproject show\n";
    }
  // One process opens all files in turn, so the i-th show in its output belongs to file m followed
  // by i.
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  for (int i = 0; i < n; ++i) {
    const std::vector<std::string> shown = after(r.out, "project show", i);
    for (const char* kind : {"source\t", "header\t", "stack\t"}) {
      size_t entries = 0;
      // The comparison counts as 1 or 0. Only an upper bound is checked, since a changed count may
      // well alter the list; it just must not grow beyond what the file could hold.
      for (const std::string& l : shown) entries += l.rfind(kind, 0) == 0;
      EXPECT_LE(entries, lines) << "file m" << i << " " << kind;
    }
  }
}

}  // namespace
