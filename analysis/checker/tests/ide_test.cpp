// The checker's IDE side and its lists through chkprobe: the macro
// expansion, the option conversion, the import of an IDE project, the
// project operations, the message list, the log and the external editors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace ide {
namespace {

// The probe reads a doubled backslash in a quoted argument as one, and prints texts in the same
// doubled form, so both the scripts and the expected output go through here.
std::string esc(const std::string& s) { return kztest::replace_all(s, "\\", "\\\\"); }
// Gives a path in the form that project files and the registry hold. Fixtures and expected values
// both use it, so they agree wherever the test folder lies.
std::string win(const std::string& s) { return kzsys::from_native(s); }
// A text as a quoted chkprobe argument.
std::string arg(const std::string& s) { return "\"" + kztest::replace_all(esc(s), "\"", "\\\"") + "\""; }

// Each test has a folder of its own, and each probe call is a separate process that works on it.
// What one run saves to the registry folder or to a project is there for the next run of the same
// test, which several tests rely on.
class Ide : public ::testing::Test {
 protected:
  // The folder is cleared before a test and not after it. Leftovers of an earlier run cannot
  // change the result, and the files of the last run stay on disk.
  void SetUp() override {
    dir_ = fs::current_path() / ("ide_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    for (const char* d : {"data", "reg", "run", "w", "src"}) fs::create_directories(dir_ / d);
  }
  // Runs the script in a new process. script.txt is overwritten by every call, so a test that
  // needs two runs gets their output from the returned results and not from the file.
  kztest::RunResult probe(const std::string& script, const std::string& lang = "en") {
    std::ofstream(dir_ / "script.txt") << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    // Registry, data and runtime folders are moved into the test's folder, and Qt draws without a
    // display. TMP is set to a value that differs from the one MacroExpansion stores in the
    // registry, so that test can tell which of the two is used. KVLANG is empty, and the values
    // ASCII and SJIS expected there follow from the language argument.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "run").string(), "QT_QPA_PLATFORM=offscreen", "KVLANG=", "TMP=/tmp/x"};
    return kztest::run({kztest::aid_path("chkprobe"), "--lang", lang, (dir_ / "script.txt").string()}, o);
  }
  // Works on the same registry folder as probe, so settings have to be made before the probe run
  // that reads them. The result is the exit status of the tool, 0 on success.
  int reg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kztest::aid_path("kzsettings")};
    argv.insert(argv.end(), args.begin(), args.end());
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string()};
    return kztest::run(argv, o).status;
  }
  // Missing parent folders are made first. Binary mode keeps the line ends exactly as the text
  // gives them.
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // The output of the command line that follows "> CMD".
  static std::string after(const std::string& out, const std::string& cmd) {
    // The command must be given exactly as the script wrote it, with its quotes and escapes. The
    // first echo that matches is taken, so for a command that is run twice the caller has to look
    // further into the output itself.
    size_t at = out.find("> " + cmd + "\n");
    // This text differs from the output a test expects, so a failed comparison names the command
    // that did not run.
    if (at == std::string::npos) return "(no " + cmd + ")";
    // The 3 stands for the "> " in front and the line end behind: for "state" the output begins 5
    // + 3 = 8 characters after the match.
    at += cmd.size() + 3;
    // The output reaches to the next echoed command or to the end of the text. The + 1 in the next
    // line keeps the last line end, which is why expected texts end in a newline.
    size_t end = out.find("\n> ", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  // A new project p in dir/prj, started.
  std::string project() { return "start\nnew " + (dir_ / "prj").string() + " p quiet\n"; }
  fs::path dir_;
};

TEST_F(Ide, MacroExpansion) {
  const std::string env = "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60\\VeltrixKZ604\\Manager\\Environment";
  // Count gives the number of entries and their subkeys are numbered from 0, so the 1 goes with
  // Environment-0.
  ASSERT_EQ(reg({"reg-set", env, "Count", "dword", "1"}), 0);
  ASSERT_EQ(reg({"reg-set", env + "\\Environment-0", "Name", "sz", "TMP"}), 0);
  ASSERT_EQ(reg({"reg-set", env + "\\Environment-0", "Value", "sz", "${KVTOOL}\\tmp"}), 0);
  // The value ends in a backslash and the texts that use it go on with one. The expected
  // C:\tools\tmp has a single backslash there, so the expansion must drop the one at the end of
  // the value.
  ASSERT_EQ(reg({"reg-set", "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60", "KVTOOL", "sz", "C:\\tools\\"}), 0);
  // The sections carry the configuration as a suffix, and the ide command below chooses it with
  // cfg. The member's output file is the fourth word of its line, and its folder gives the value
  // of %(ABSPATH).
  write(dir_ / "w/p.prj", "[CPUTYPE]\nCpuSerise=KZ604\n[DirInfo-cfg]\nOBJ=obj\nOPT=\\abs\\opt\n"
                           "[MEMBER-cfg]\nF1=1 2 3 out\\load.abs\n");
  const std::string prj = win((dir_ / "w").string());
  struct Case {
    // The file is the one that the FILE macros refer to. A macro that is unknown, lacks its
    // bracket or is not closed stays as written, but an ENV name without a value becomes empty.
    // Inner macros go first: %(X%(PRJCONFIG)) turns into %(Xcfg), which is unknown and therefore
    // stays.
    std::string text, file, want;
  } cases[] = {
      {"a%(PRJPATH)b", "", "a" + prj + "b"},
      {"%(FILE[NAME]).obj", "C:\\s\\main.c", "main.obj"},
      {"%(FILE[EXT])", "C:\\s\\main.c", ".c"},
      {"<%(FILE[FOLDER])>", "C:\\s\\main.c", "<>"},
      {"%(XYZ)", "", "%(XYZ)"},
      {"%(X%(PRJCONFIG))", "", "%(Xcfg)"},
      {"%(ENV[TMP])", "", "C:\\tools\\tmp"},
      {"%(ENV[NONE])", "", ""},
      {"%(ENV)", "", "%(ENV)"},
      {"%(FILE[RELPATH])", prj + "\\main.c", "."},
      {"%(FILE[BOGUS])", "C:\\s\\main.c", "%(FILE[BOGUS])"},
      {"50%(", "", "50%("},
      {"%(OPTDATAFILE)", "", prj + "\\p.dat"},
      // Absolute directory values stay as written.
      {"%(OBJPATH);%(OPTPATH);%(ABSPATH)", "", prj + "\\obj;\\abs\\opt;" + prj + "\\out"},
  };
  std::string script = "ide " + (dir_ / "w/p.prj").string() + " cfg\n";
  // All cases share one run. The check below builds the same command text again to find its
  // output, so the two places must be changed together.
  for (const Case& c : cases) script += "expand \"" + esc(c.text) + "\" \"" + esc(c.file) + "\"\n";
  script += "envexpand \"${KVTOOL}\\\\lib\"\nenvvalue KVLANG\nmodifier \"C:\\\\a\\\\b.c\" \"\" WHAT\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const Case& c : cases)
    EXPECT_EQ(after(r.out, "expand \"" + esc(c.text) + "\" \"" + esc(c.file) + "\""), "text \"" + esc(c.want) + "\"\n")
        << c.text;
  EXPECT_EQ(after(r.out, "envexpand \"${KVTOOL}\\\\lib\""), "text \"C:\\\\tools\\\\lib\"\n");
  EXPECT_EQ(after(r.out, "envvalue KVLANG"), "text \"ASCII\"\n");
  EXPECT_EQ(after(r.out, "modifier \"C:\\\\a\\\\b.c\" \"\" WHAT"), "text \"(unchanged)\"\n");
  // The language alone changes the value, from ASCII to SJIS. No IDE project has to be open for
  // it.
  auto ja = probe("start\nenvexpand ${KVLANG}\n", "ja");
  EXPECT_EQ(after(ja.out, "envexpand ${KVLANG}"), "text \"SJIS\"\n");
  // The data file is cut at the name's last dot, not a folder's.
  auto dotted = probe("ide \"D:\\\\v1.2\\\\app.prj\"\nexpand %(OPTDATAFILE)\nexpand %(TEMPFILE)\n");
  EXPECT_EQ(after(dotted.out, "expand %(OPTDATAFILE)"), "text \"D:\\\\v1.2\\\\app.dat\"\n");
}

TEST_F(Ide, TempFileIsMadeAndKept) {
  write(dir_ / "w/p.prj", "[DirInfo-c]\nOPT=opt\n");
  fs::create_directories(dir_ / "w/opt");
  auto r = probe("ide " + (dir_ / "w/p.prj").string() + " c\nexpand %(TEMPFILE)\n");
  ASSERT_EQ(r.status, 0) << r.out;
  int files = 0;
  // rfind with position 0 asks whether the name starts with _zu, and the result counts as 0 or 1.
  // The probe has ended by now, so the count also shows that the file outlives the process.
  for (const auto& e : fs::directory_iterator(dir_ / "w/opt")) files += e.path().filename().string().rfind("_zu", 0) == 0;
  EXPECT_EQ(files, 1);
  // The pattern has doubled backslashes because the probe prints paths escaped.
  EXPECT_NE(after(r.out, "expand %(TEMPFILE)").find("\\\\opt\\\\_zu"), std::string::npos) << r.out;
}

// The cases cover rules that are easy to break. -U takes away a macro of that name even when -D
// comes later. -K SPEED raises the level to 6 and fills both the OptLev2 and the OptLevP section.
// An option that is not recognized is kept as an OtherOption entry, and quotes round an include
// folder are removed.
TEST_F(Ide, OptionConversion) {
  struct Case {
    std::string name, lines;
    // Target 0 writes the CompOptCcdrive sections and target 1 the CompOptQcc817 ones. They also
    // treat -x differently: target 0 splits f,g,h into three entries with a count, target 1 keeps
    // one,two as one value.
    int target;
    std::vector<std::pair<std::string, std::string>> want;  // "SECTION KEY" -> value ("-" absent)
  } cases[] = {
      {"undef", "-U FOO\n-D FOO=1\n", 0,
       {{"Options\\OptCommon604 User_Mac0", "-"}, {"Options\\OptCommon604 MacCnt", "0"}}},
      {"speed", "-O 2\n-K SPEED\n", 0,
       {{"Options\\CompOptCcdrive OptimizeLevel", "6"},
        {"Options\\CompOptCcdrive\\OptLev2 OptSchedule", "1"},
        {"Options\\CompOptCcdrive\\OptLevP OptInlineStdFunc", "1"}}},
      {"inline", "-O 1\n-x f,g,h\n", 0,
       {{"Options\\CompOptCcdrive\\OptLev1 OptSpecifyFunc0", "f"},
        {"Options\\CompOptCcdrive\\OptLev1 OptSpecifyFunc2", "h"},
        {"Options\\CompOptCcdrive\\OptLev1 OptSpecifyFuncCnt", "3"},
        {"Options\\CompOptCcdrive\\OptLev1 OptInlineFunc", "1"}}},
      {"short", "-O 1\n-K SHORTADDRESS=CODE\n", 0,
       {{"Options\\CompOptCcdrive\\OptLev1 OptCodeAddress", "0"},
        {"Options\\CompOptCcdrive\\OptLev1 OptDataAddress", "1"}}},  // the default, untouched
      {"other", "-w 1\n--strange\n-I \"C:\\inc\"\n-cpu QC44105\n-J c\n", 0,
       {{"Options\\CompOptCcdrive OtherOption0", "--strange"},
        {"Options\\CompOptCcdrive OtherOptCnt", "1"},
        {"Options\\CompOptCcdrive WarningLevel", "1"},
        {"Options\\CompOptCcdrive LangLevel", "1"},
        {"Options\\OptCommon604 User_Inc0", "C:\\inc"},
        {"Options\\OptCommon604 CpuType", "QC44105"}}},
      {"kzv", "-O 4\n-K A8\n-K NE2\n-x one,two\n", 1,
       {{"Options\\CompOptQcc817\\OptLev4 OptStaticData", "2"},
        {"Options\\CompOptQcc817\\OptLev4 OptNe", "2"},
        {"Options\\CompOptQcc817\\OptLev4 OptSpecifyFunc0", "one,two"},
        {"Options\\CompOptQcc817\\OptLev4 OptSwpl", "1"}}},
  };
  for (const Case& c : cases) {
    write(dir_ / (c.name + ".opc"), c.lines);
    std::string script = project() + "convert " + std::to_string(c.target) + " " + (dir_ / (c.name + ".opc")).string() + "\n";
    // The key already holds the section and the entry name with a blank between them, so it gives
    // two arguments. The "-" after them is printed when the entry is absent.
    for (const auto& [k, v] : c.want) script += "get " + k + " -\n";
    auto r = probe(script);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("result 1"), std::string::npos) << c.name;
    for (const auto& [k, v] : c.want)
      EXPECT_EQ(after(r.out, "get " + k + " -"), "value \"" + esc(v) + "\"\n") << c.name << " " << k;
    // The next case makes a project in the same folder, and entries left by this one could pass
    // for its results.
    fs::remove_all(dir_ / "prj");
  }
  // A missing file converts to nothing.
  auto missing = probe(project() + "convert 0 " + (dir_ / "none.opc").string() + "\nget Options\\CompOptCcdrive OtherOptCnt -\n");
  // The result is 1 here as well, so it does not tell a missing file from a converted one. The
  // absent count in the next check shows that nothing was written.
  EXPECT_NE(missing.out.find("result 1\n"), std::string::npos);
  EXPECT_EQ(after(missing.out, "get Options\\CompOptCcdrive OtherOptCnt -"), "value \"-\"\n");
}

TEST_F(Ide, MemberModeRewritesOnlyTheMembersOwnFiles) {
  // In option-file mode the option writers take the member's settings to
  // the member's files (a C member's compile file in its C form); the
  // project's files keep the project's settings.
  auto r = probe(project() + "memberopts m .c\nputint Options\\CompOptCcdrive OptimizeLevel 3\n"
                 "putint Options\\ChkOptCcdrive CheckPorting 0\nopt make 0\nopt check 0\noptmode off\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // A member's files lie in Options/c and carry its name between the usual file name and the
  // extension, here m.
  const std::string member_cmp = kztest::read_file(dir_ / "prj/Options/c/PCCDRIVECMPm.opt");
  // The blank after the 3 ends the option, so a longer value that starts with 3 would not match.
  EXPECT_NE(member_cmp.find("-O 3 "), std::string::npos) << member_cmp;
  EXPECT_NE(member_cmp.find("-J a "), std::string::npos) << member_cmp;
  EXPECT_EQ(member_cmp.find("__cplusplus"), std::string::npos) << member_cmp;
  // CheckPorting 0 takes this switch out of the member's check file. The last check of the test
  // finds it still in the project's file, so the change stayed with the member.
  EXPECT_EQ(kztest::read_file(dir_ / "prj/Options/c/PCCDRIVECHKm.opt").find("--checker_quality_trans"), std::string::npos);
  EXPECT_EQ(kztest::read_file(dir_ / "prj/PCCDRIVECMP.opt").find("-O 3 "), std::string::npos);
  EXPECT_NE(kztest::read_file(dir_ / "prj/PCCDRIVECHK.opt").find("--checker_quality_trans"), std::string::npos);
}

// An IDE project D/work/app.prj with members, dependencies and a CPU table.
class Import : public Ide {
 protected:
  // Builds the whole IDE project again from the series, the CPU name and the member count. A test
  // that calls it more than once has to remove the old folders first, since it just writes over
  // files of the same name. It goes before the probe call, as it also makes the registry entries
  // that lead to the CPU table.
  void Fixture(const std::string& series, const std::string& cpu, int members = 6) {
    fs::path w = dir_ / "work";
    // src/missing.c is named as member F3 but is not among these files, so the import has to pass
    // over it.
    for (const char* f : {"src/m1.c", "src/m2.cpp", "src/x.cpp", "inc/a.h", "inc/b.h", "other/a.h"}) write(w / f, "x\n");
    // A member line holds the number of its dependencies, the kind of compile and the path. F1 has
    // three dependencies, of which the third repeats the first. F4 compiles a .cpp file as C. F5
    // has a number but no path, and with the default count of 6 there is one entry more announced
    // than written.
    std::string prj = "[Version]\n[CPUTYPE]\nCpuSerise=" + series + "\nCpuName=" + cpu + "\nCsvFile=cpu.csv\n"
                      "[DirInfo]\nPRJ=" + win(w.string()) + "\\\nOPT=opt\\\n[MEMBER]\nF0=" + std::to_string(members) +
                      "\nF1=3 c src\\m1.c\nF1-1=1 inc\\a.h\nF1-2=1 other\\a.h\nF1-3=1 inc\\a.h\n"
                      "F2=1 cc src\\m2.cpp\nF2-1=1 inc\\b.h\nF3=0 c src\\missing.c\nF4=0 c src\\x.cpp\nF5=2\n";
    write(w / "app.prj", prj);
    // The project's options and those of a single member are kept in separate files, with
    // extensions .opc and .opp. Each has a macro of its own, P=1 and OWN, so a test can see where
    // the options end up.
    write(w / "opt/app.opc", "-O 1\n-D P=1\n");
    write(w / "opt/m2.opp", "-D OWN\n");
    // m2.cpp is the member this file names, and the test below expects its individual mark to be
    // 1.
    write(w / "app.dat", "$0\n-Xdof\n$end\n" + win((w / "src/m2.cpp").string()) + ",\n");
    // The first column is the CPU name and the second the chip. The two rows give different chips,
    // KZ and KZ80, so the result shows which row was used.
    write(dir_ / "tools/cpu.csv", "QC44101,KZ,x\nQC44105,KZ80,y\n");
    // The series is part of the key, so the tools folder is known just for the series of this
    // project.
    const std::string env = "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60\\Veltrix" + series + "\\Manager\\Environment";
    // The ASSERT macros return from the function they stand in without a value, so Fixture has to
    // be void.
    ASSERT_EQ(reg({"reg-set", env, "Count", "dword", "1"}), 0);
    ASSERT_EQ(reg({"reg-set", env + "\\Environment-0", "Name", "sz", "KVTOOL"}), 0);
    ASSERT_EQ(reg({"reg-set", env + "\\Environment-0", "Value", "sz", win((dir_ / "tools").string())}), 0);
  }
};

TEST_F(Import, MembersDependenciesChipAndOwnOptions) {
  Fixture("KZ604", "QC44105");
  const fs::path w = dir_ / "work";
  auto r = probe("start\nimport " + (w / "app.prj").string() +
                 "\nstate\nmembers\nget Options\\OptCommon604 Chip -\nget Options\\OptCommon604 CpuType -\n"
                 "get Options\\CompOptCcdrive DefaultOptionFile -\nget Options\\OptCommon604 User_Mac0 -\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string chk = esc(win((w / "CHK").string()));
  // The checker's project is made in a CHK folder beside the IDE project and takes its name with
  // CHK in front. The chip KZ80 comes from the QC44105 row of the table, and the macro is formed
  // from it.
  EXPECT_NE(r.out.find("open 1 name \"CHKapp\" file \"" + chk + "\\\\CHKapp.cpj\" target 0 chip \"KZ80\" macro \"__CPU_KZ80__\""),
            std::string::npos)
      << r.out;
  // m1.c with three dependencies, one of them twice: two headers, the
  // second a.h renamed; m2.cpp with its own options.
  const std::string ms = after(r.out, "members");
  EXPECT_NE(ms.find("member c 0 \"m1.c\""), std::string::npos) << ms;
  EXPECT_NE(ms.find("member c 1 \"m2.cpp\" \"" + esc(win((w / "src/m2.cpp").string())) + "\" indiv 1"), std::string::npos) << ms;
  // The list is ordered by name and '#' sorts before '.', so the renamed header has index 0
  // although it was registered after a.h.
  EXPECT_NE(ms.find("member h 0 \"a#1.h\" \"" + esc(win((w / "other/a.h").string())) + "\""), std::string::npos) << ms;
  EXPECT_NE(ms.find("member h 1 \"a.h\""), std::string::npos) << ms;
  EXPECT_NE(ms.find("member h 2 \"b.h\""), std::string::npos) << ms;
  // Three indexes are the limit: the repeated inc/a.h must not make a fourth header.
  EXPECT_EQ(ms.find("member h 3"), std::string::npos) << ms;
  EXPECT_EQ(ms.find("missing"), std::string::npos) << ms;
  // A .cpp file the IDE compiles as C keeps that override.
  EXPECT_NE(ms.find("member c 2 \"x.cpp\" \"" + esc(win((w / "src/x.cpp").string())) + "\" indiv 0 zopt \"c\""),
            std::string::npos)
      << ms;
  EXPECT_EQ(after(r.out, "get Options\\OptCommon604 Chip -"), "value \"KZ80\"\n");
  // The project keeps the CPU name itself as well as the chip found for it.
  EXPECT_EQ(after(r.out, "get Options\\OptCommon604 CpuType -"), "value \"QC44105\"\n");
  EXPECT_EQ(after(r.out, "get Options\\CompOptCcdrive DefaultOptionFile -"), "value \"1\"\n");
  EXPECT_EQ(after(r.out, "get Options\\OptCommon604 User_Mac0 -"), "value \"P=1\"\n");
  EXPECT_NE(r.out.find("dialog 824 -> ok"), std::string::npos);
  // The member's own options went to its option control file.
  std::string ctl = kztest::read_file(w / "CHK/Options/c/OptCtlm2.ctl");
  // The control file is named after the member without its extension, so m2.cpp gives
  // OptCtlm2.ctl.
  EXPECT_NE(ctl.find("User_Mac0=OWN"), std::string::npos) << ctl;
  EXPECT_TRUE(fs::exists(w / "CHK/Options/c/PCCDRIVECMPm2.opt"));
  // The converted macros reach the compile files: the project's, and the
  // member's own (not the project's) with its own macro.
  const std::string project_cmp = kztest::read_file(w / "CHK/PCCDRIVECMP.opt");
  EXPECT_NE(project_cmp.find("-D P=1 "), std::string::npos) << project_cmp;
  EXPECT_EQ(project_cmp.find("-D OWN "), std::string::npos) << project_cmp;
  const std::string member_cmp = kztest::read_file(w / "CHK/Options/c/PCCDRIVECMPm2.opt");
  EXPECT_NE(member_cmp.find("-D OWN "), std::string::npos) << member_cmp;
  // This file keeps the order of registration: each source is followed by its own headers. That is
  // why a.h stands before a#1.h here, unlike in the sorted list above.
  EXPECT_EQ(kztest::read_file(w / "CHK/~PrjMemS.tmp"), "m1.c\na.h\na#1.h\nm2.cpp\nb.h\nx.cpp\n");
}

TEST_F(Import, SeriesChipQuestionsAndAMissingFile) {
  struct Case {
    // The series decides the target: KZV817 gives 1, and a series that is not known falls back to
    // 0. An empty CPU name and one that the table does not have are reported with different boxes,
    // and the import still ends with an open project in both cases.
    std::string series, cpu;
    int target;
    std::string box;  // a box the import shows, or empty
  } cases[] = {{"KZ604", "QC44101", 0, ""}, {"KZV817", "QC44101", 1, ""}, {"OTHER", "QC44101", 0, ""},
               {"KZ604", "", 0, "box 65433"}, {"KZ604", "NOSUCH", 0, "box 65431"}};
  for (const Case& c : cases) {
    // The last import left its CHK project inside work, and the registry still holds the key of
    // the last series. Both have to go before the next row is set up.
    fs::remove_all(dir_ / "work");
    fs::remove_all(dir_ / "reg");
    Fixture(c.series, c.cpu);
    auto r = probe("start\nimport " + (dir_ / "work/app.prj").string() + "\nget Options\\OptCommon604 CpuType -\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" target " + std::to_string(c.target)), std::string::npos) << c.series << r.out;
    if (!c.box.empty()) {
      EXPECT_NE(r.out.find(c.box), std::string::npos) << c.cpu << r.out;
    }
  }
  // No table anywhere: asked, then the chosen file is read.
  fs::remove_all(dir_ / "reg");
  // tools/cpu.csv is still on disk, but without the registry nothing leads to it. The replies to
  // the question and to the file choice are given before the import, which uses them up when it
  // asks.
  write(dir_ / "mine.csv", "QC44101,KZ,x\n");
  auto asked = probe("start\nanswer ok\nchoose " + (dir_ / "mine.csv").string() + "\nimport " +
                     (dir_ / "work/app.prj").string() + "\nget Options\\OptCommon604 Chip -\n");
  EXPECT_NE(asked.out.find("box 65429"), std::string::npos) << asked.out;
  EXPECT_EQ(after(asked.out, "get Options\\OptCommon604 Chip -"), "value \"KZ\"\n");
  auto none = probe("start\nimport " + (dir_ / "nothere.prj").string() + "\n");
  EXPECT_NE(none.out.find("box 65152 exclamation"), std::string::npos) << none.out;
}

// No table beside the tools: the IDE's own profile of the series names it
// ("Manager"/"csvfile" of the version 60 key, read through the moved
// profile).
TEST_F(Import, TheCpuTableOfTheIdesProfile) {
  Fixture("KZ604", "QC44101");
  fs::remove(dir_ / "tools/cpu.csv");
  // cpu.csv gave KZ for QC44101 and this table gives KZ80, so the chip read back tells which table
  // was used. The tools folder is still set in the registry but no longer holds a table.
  write(dir_ / "ide.csv", "QC44101,KZ80,y\n");
  ASSERT_EQ(reg({"reg-set", "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60\\VeltrixKZ604\\Manager", "csvfile", "sz",
                 win((dir_ / "ide.csv").string())}),
            0);
  auto r = probe("start\nimport " + (dir_ / "work/app.prj").string() + "\nget Options\\OptCommon604 Chip -\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "get Options\\OptCommon604 Chip -"), "value \"KZ80\"\n") << r.out;
  // A table that the profile names is taken without asking the user.
  EXPECT_EQ(r.out.find("box 65429"), std::string::npos) << r.out;
}

TEST_F(Import, AProjectOfAWorkspace) {
  const fs::path w = dir_ / "ws";
  for (const char* f : {"a/m.c", "b/m.c"}) write(w / f, "x\n");
  const std::string W = win(w.string());
  // The sections with the suffix belong to project two, and what they lack comes from the plain
  // ones. [CPUTYPE-two] has no series, so KZV817 and with it target 1 are taken from [CPUTYPE].
  // The output name mout stands in [MEMBER] alone, yet it leads to the options of member F1 of
  // project two. Member lines of a named project have one more word before the path.
  write(w / "ws.prj", "[Version]\nPRJVer=1\n[PrjInfo]\nCount=2\nPrjInfo-0=one\nPrjInfo-1=two\n"
                      "[CPUTYPE]\nCpuSerise=KZV817\n[CPUTYPE-two]\nCpuName=QC47501\n[DirInfo]\nPRJ=" + W +
                      "\\\n[DirInfo-two]\nOPT=opt\\\n[MEMBER]\nF0=1\nF1=0 c %(PRJPATH)\\a\\m.c\nF1-OutName=mout\n"
                      "[MEMBER-two]\nF0=2\nF1=0 c x %(PRJPATH)\\a\\m.c\nF2=0 c x b\\m.c\n");
  // Under project two just a\m.c is listed, which is why the first m.c is expected with individual
  // options and the second without.
  write(w / "ws.dat", "$CPUSERIES-817\nPrj-two\n*" + W + "\\a\\m.c,0\n$CPUSERIESEND\n");
  // The file is found through the member's output name and not through its source name. The macro
  // in the include path must be expanded and the quotes removed, as the last check of the test
  // shows.
  write(w / "opt/mout.opp", "-D FROMOUT\n-I \"%(PRJPATH)\\inc\"\n");
  // The dialog gets a folder and the name of the project to take from the workspace. Two replies
  // are given for the boxes that follow.
  auto r = probe("start\ndialog-answer " + w.string() + " two\nanswer ok cancel\nimport " + (w / "ws.prj").string() +
                 "\nmembers\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dialog 839"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" target 1"), std::string::npos) << r.out;
  // The second m.c is registered too and named in the collision list.
  EXPECT_NE(r.out.find("box 65419 information \"These members have the same name as another member:\\n" +
                       esc(W) + "\\\\b\\\\m.c\\n\""),
            std::string::npos)
      << r.out;
  const std::string ms = after(r.out, "members");
  EXPECT_NE(ms.find("\"m.c\" \"" + esc(W) + "\\\\a\\\\m.c\" indiv 1"), std::string::npos) << ms;
  EXPECT_NE(ms.find("\"m.c\" \"" + esc(W) + "\\\\b\\\\m.c\" indiv 0"), std::string::npos) << ms;
  // Finding FROMOUT here ties the chain together: output name, option folder of project two,
  // option file, control file of the member m.
  std::string ctl = kztest::read_file(w / "CHK/Options/c/OptCtlm.ctl");
  EXPECT_NE(ctl.find("User_Mac0=FROMOUT"), std::string::npos) << ctl;
  EXPECT_NE(ctl.find("User_Inc0=" + W + "\\inc"), std::string::npos) << ctl;
}

TEST_F(Ide, AddRenameUpdate) {
  for (const char* f : {"a.c", "a.cpp", "x/a.h", "y/a.h", "z/a.h"}) write(dir_ / "src" / f, "x\n");
  auto s = [&](const char* f) { return (dir_ / "src" / f).string(); };
  // Headers of the same name from different folders are all taken, under new names. The third is
  // renamed from the name already changed, so a.h becomes a#1.h and then a#1#2.h. A source is
  // handled differently: a.c is refused beside a.cpp because they differ just in the extension.
  // The second x/a.h is the same file again and is refused too.
  auto r = probe(project() + "addfiles " + s("a.cpp") + " " + s("x/a.h") + " " + s("y/a.h") + " " + s("z/a.h") +
                 "\nanswer yes\naddfiles " + s("a.c") + "\nanswer yes\naddfiles " + s("x/a.h") +
                 "\nmembers\nget BaseSection SumFile -\nrename q\nstate\nget BaseSection SumFile -\n"
                 "get BaseSection PrjName -\nupdate\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("box 65290 question \"a.c is"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box 65290 question \"" + s("x/a.h") + " is"), std::string::npos) << r.out;
  const std::string ms = after(r.out, "members");
  EXPECT_NE(ms.find("\"a.h\""), std::string::npos);
  EXPECT_NE(ms.find("\"a#1.h\""), std::string::npos);
  EXPECT_NE(ms.find("\"a#1#2.h\""), std::string::npos) << ms;
  EXPECT_EQ(ms.find("\"a.c\""), std::string::npos);
  // Taken from before the rename, to be compared with the later value.
  std::string sum = after(r.out, "get BaseSection SumFile -");
  EXPECT_NE(r.out.find("dialog 823"), std::string::npos);
  EXPECT_NE(r.out.find("box 65294 information"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "prj/q.cpj"));
  EXPECT_FALSE(fs::exists(dir_ / "prj/p.cpj"));
  // The same command was run before and after the rename, and after() would find the first one.
  // The search therefore starts at the rename. The 28 in the next line is the length of the echoed
  // command, 27, and its line end.
  size_t second = r.out.find("> get BaseSection SumFile -", r.out.find("> rename q"));
  EXPECT_EQ(r.out.substr(second + 28, sum.size()), sum) << "SumFile keeps the old name";
  EXPECT_EQ(after(r.out, "get BaseSection PrjName -"), "value \"q\"\n");
}

TEST_F(Ide, NoEndsAddingButSavesTheProject) {
  for (const char* f : {"a.c", "b.c", "c.c"}) write(dir_ / "src" / f, "x\n");
  auto s = [&](const char* f) { return (dir_ / "src" / f).string(); };
  // b.c is new and is added, a.c is already there and asks, and No ends the whole command before
  // c.c is reached. The file added up to then must still be saved, both in the project and in the
  // member list.
  auto r = probe(project() + "addfiles " + s("a.c") + "\nanswer no\naddfiles " + s("b.c") + " " + s("a.c") + " " +
                 s("c.c") + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string cpj = kztest::read_file(dir_ / "prj/p.cpj");
  EXPECT_NE(cpj.find("b.c"), std::string::npos) << cpj;
  EXPECT_EQ(cpj.find("c.c"), std::string::npos);
  EXPECT_EQ(kztest::read_file(dir_ / "prj/~PrjMemS.tmp"), "a.c\nb.c\n");
}

TEST_F(Ide, OlderProjectConverts) {
  write(dir_ / "src/one.c", "x\n");
  write(dir_ / "src/two.h", "x\n");
  const std::string one = win((dir_ / "src/one.c").string()), two = win((dir_ / "src/two.h").string());
  struct Case {
    // The two layouts differ in more than the version. V01 keeps the files in one section and
    // numbers them from 1. V40 gives each file a section of its own, numbered from 0.
    std::string file;
    // Both files say Target=3, but the older layout becomes target 0 and the later one target 2,
    // so the version has to be known before the value is converted.
    int target;
  } cases[] = {
      {"[BaseSection]\nVersion=V01\n[C_FILES]\nCfileCnt=2\nCfile1=" + one + "\nCfile2=C:\\gone.c\n[H_FILES]\nHfileCnt=1\n"
       "Hfile1=" + two + "\n[Options]\nTarget=3\n[Options\\ChkOptCcdrive]\nHowToCheck=1\n",
       0},
      {"[BaseSection]\nVersion=V40\n[CSourceFile]\nCFileCnt=2\n[CSourceFile\\CFile0]\nCLongName=" + one +
           "\n[CSourceFile\\CFile1]\nCLongName=C:\\gone.c\n[HSourceFile]\nHFileCnt=1\n[HSourceFile\\HFile0]\nHLongName=" +
           two + "\n[Options]\nTarget=3\n[Options\\ChkOptCcdrive]\nHowToCheck=1\n",
       2},
  };
  for (const Case& c : cases) {
    // The dialog is answered with this folder for both rows, so the project made for the first has
    // to go before the second.
    fs::remove_all(dir_ / "new");
    write(dir_ / "old/old.cpj", c.file);
    auto r = probe("start\ndialog-answer " + (dir_ / "new").string() + " fresh\nopen " + (dir_ / "old/old.cpj").string() +
                   "\nstate\nmembers\nget Options\\ChkOptCcdrive HowToCheck -\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("box 65339"), std::string::npos);
    EXPECT_NE(r.out.find("dialog 831"), std::string::npos);
    EXPECT_NE(r.out.find("open 1\nname \"fresh\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ntarget " + std::to_string(c.target) + "\n"), std::string::npos) << r.out;
    const std::string ms = after(r.out, "members");
    EXPECT_NE(ms.find("member c 0 \"one.c\""), std::string::npos) << ms;
    EXPECT_NE(ms.find("member h 0 \"two.h\""), std::string::npos) << ms;
    // C:\gone.c is listed in both layouts but does not exist, so it is left out of the new
    // project.
    EXPECT_EQ(ms.find("gone"), std::string::npos);
    // The old project's check settings came along.
    EXPECT_EQ(after(r.out, "get Options\\ChkOptCcdrive HowToCheck -"), "value \"1\"\n");
  }
  // Cancel in the dialog opens nothing.
  auto cancelled = probe("start\nopen " + (dir_ / "old/old.cpj").string() + "\nstate\n");
  // The run gives no answer for the dialog, which counts as a cancel.
  EXPECT_NE(cancelled.out.find("dialog 831"), std::string::npos);
  EXPECT_NE(cancelled.out.find("open 0\n"), std::string::npos) << cancelled.out;
}

TEST_F(Ide, MessageListReadsFiltersSavesAndJumps) {
  write(dir_ / "src/b.c", "x\n");
  const std::string folder = win((dir_ / "src").string());
  // A line holds the name, the line number, the code, the text and the folder. The text may
  // contain semicolons, so the first three fields are cut off from the front and the folder from
  // the end.
  std::string cmg = "a.c;12;E4001;text; with: colons;C:\\src\n"
                    "b.c;3;W8002;plain;" + folder + "\n"
                    "a.c;4;E4001;again;\\\\server\\share\n";
  // With the three rows above this makes 260 rows. The codes run from I5000 to I5256, each used
  // once.
  for (int i = 0; i < 257; ++i) cmg += "c.c;1;I" + std::to_string(5000 + i) + ";n;C:\\x\n";
  write(dir_ / "m.cmg", cmg);
  std::string script = "start\nmsg-load " + (dir_ / "m.cmg").string() +
                       "\nmsg-state\nmsg-list\nmsg-jump 1\nmsg-jump 0\nmsg-select 0\nmsg-state\nmsg-filter hide\nmsg-state\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("row 0 \"a.c\" \"12\" \"E4001\" \"text; with: colons\" \"C:\\\\src\""), std::string::npos) << r.out.substr(0, 3000);
  EXPECT_NE(r.out.find("row 2 \"a.c\" \"4\" \"E4001\" \"again\" \"\\\\\\\\server\\\\share\""), std::string::npos);
  // msg-state runs three times, so the whole output is searched and the numbers tell the states
  // apart. This is the one before anything was selected.
  EXPECT_NE(r.out.find("count 260 selected 0 keyword \"\" hidden 0 mode none"), std::string::npos);
  EXPECT_NE(r.out.find("count 260 selected 4001 keyword \"E4001B\" hidden 0 mode none"), std::string::npos);
  // Both rows with E4001 go, 260 - 2 = 258, but hidden is 1, since it counts message numbers and
  // not rows.
  EXPECT_NE(r.out.find("count 258 selected 4001 keyword \"E4001B\" hidden 1 mode hide"), std::string::npos) << r.out.substr(0, 4000);
  // The path is put together from the folder and the name of row 1, and 3 is the line number of
  // that row.
  EXPECT_NE(r.out.find("open \"" + esc(folder) + "\\\\b.c\" 3 set disp"), std::string::npos);
  // Row 0 names C:\src\a.c, which does not exist.
  EXPECT_NE(after(r.out, "msg-jump 0"), "");
  EXPECT_NE(after(r.out, "msg-jump 0").find("box 65164 exclamation"), std::string::npos);
}

TEST_F(Ide, FilterHoldsAtMost256Numbers) {
  std::string cmg;
  // There is one number more than the filter can hold, each on a single row, so the rows left can
  // be worked out from the numbers hidden.
  for (int i = 0; i < 257; ++i) cmg += "c.c;1;I" + std::to_string(5000 + i) + ";n;C:\\x\n";
  write(dir_ / "m.cmg", cmg);
  std::string script = "start\nmsg-load " + (dir_ / "m.cmg").string() + "\nmsg-filter all\n";
  // Every hide removes the row shown first, so row 0 is the next number.
  for (int i = 0; i < 257; ++i) script += "msg-select 0\nmsg-filter hide\n";
  // The save writes the rows still shown. Loading that file and saving it again must give the same
  // text.
  script += "msg-state\nmsg-save " + (dir_ / "out.cmg").string() + "\nmsg-load " + (dir_ / "out.cmg").string() +
            "\nmsg-save " + (dir_ / "again.cmg").string() + "\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  size_t boxes = 0;
  // Moving on by one after each match keeps the search from finding the same box again. The loop
  // ends when no further match is found.
  for (size_t at = 0; (at = r.out.find("box 65357 information", at)) != std::string::npos; ++at) ++boxes;
  EXPECT_EQ(boxes, 1u);
  // The hides take I5000 to I5255. The last one is refused with the box, so I5256, which is 5000 +
  // 256, stays in view and selected.
  EXPECT_NE(after(r.out, "msg-state").find("count 1 selected 5256 keyword \"I5256B\" hidden 256 mode hide"),
            std::string::npos)
      << after(r.out, "msg-state");
  EXPECT_EQ(kztest::read_file(dir_ / "out.cmg"), "c.c;1;I5256;n;C:\\x\n");
  EXPECT_EQ(kztest::read_file(dir_ / "again.cmg"), kztest::read_file(dir_ / "out.cmg"));
  // The two failures have boxes of their own: 65277 for a file that cannot be read and 65165 for
  // one that cannot be written.
  auto missing = probe("start\nmsg-load " + (dir_ / "none.cmg").string() + "\nmsg-save /nonexistent/dir/x.cmg\n");
  EXPECT_NE(missing.out.find("box 65277"), std::string::npos);
  EXPECT_NE(missing.out.find("box 65165"), std::string::npos);
}

TEST_F(Ide, OpenMessageFileShowsItAll) {
  write(dir_ / "m.cmg", "a.c;1;E4001;t;C:\\x\n");
  // The hide leaves an empty list. Opening the file again must clear the hidden number and set the
  // mode to all, or the one row would stay out of sight. The selected number is kept.
  auto r = probe("start\nmsg-load " + (dir_ / "m.cmg").string() + "\nmsg-select 0\nmsg-filter hide\nopenmsg " +
                 (dir_ / "m.cmg").string() + "\nmsg-state\n");
  EXPECT_NE(after(r.out, "msg-state").find("count 1 selected 4001 keyword \"E4001B\" hidden 0 mode all"), std::string::npos)
      << r.out;
}

TEST_F(Ide, LogJumpsAndFindLimit) {
  write(dir_ / "src/b.c", "x\n");
  const std::string b = win((dir_ / "src/b.c").string());
  std::string script = "start\n";
  const std::string forms[] = {"*** " + b + "(25) W1234P: text", "*** \"" + b + "\"(7) E1: t", b + "(3): note",
                               b, " " + b + "(1)", "*** C:\\none\\x.c(2) W1: t", "*** C:\\nopar.c W1: t"};
  for (const std::string& f : forms) script += "log-jump " + arg(f) + "\n";
  // Each line that was jumped from is in the log as well. The 3000 lines that go are these 7 and
  // L1 to L2993, so L2994 comes first. The 6000 that stay and the 1007 from L8994 to L10000 make
  // 7007.
  script += "log-find L 10000\nlog-lines\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 3000);
  // The lookup needs the argument quoted in the same way as in the script, as some of the lines
  // contain quotes themselves.
  auto jump = [&](int i) { return after(r.out, "log-jump " + arg(forms[i])); };
  EXPECT_EQ(jump(0), "open \"" + esc(b) + "\" 25 set disp\n");
  EXPECT_EQ(jump(1), "open \"" + esc(b) + "\" 7 set disp\n");
  EXPECT_EQ(jump(2), "open \"" + esc(b) + "\" 3 noset disp\n");
  EXPECT_EQ(jump(3), "open \"" + esc(b) + "\" 0 noset disp\n");
  EXPECT_EQ(jump(4), "none\n");
  EXPECT_NE(jump(5).find("box 65164 exclamation"), std::string::npos);
  EXPECT_NE(jump(6).find("box 65164 exclamation"), std::string::npos);
  // 7 lines and L1 to L8993 make 9000: the oldest 3000 go before L8994,
  // then L8994 to L10000 follow.
  EXPECT_EQ(after(r.out, "log-lines"), "lines 7007 first \"L2994\" last \"L10000\" menu 104/1\n");
}

TEST_F(Ide, AFullLogIsEmptied) {
  // The fourth line does not fit into three. The log is emptied with a box and d itself is not
  // kept, so e is then the single line.
  auto r = probe("start\nlog-capacity 3\nlog-add a\nlog-add b\nlog-add c\nlog-lines\nlog-add d\nlog-lines\nlog-add e\n"
                 "log-lines\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(after(r.out, "log-add d").find("box 65351"), std::string::npos) << r.out;
  size_t first = r.out.find("> log-lines\n");
  EXPECT_EQ(after(r.out.substr(first), "log-lines"), "lines 3 first \"a\" last \"c\" menu 104/1\n");
  // The three log-lines commands are echoed alike, so the later two states are looked for in the
  // whole output by their content. The number after the slash is 0 when the log is empty and 1
  // when it has lines.
  EXPECT_NE(r.out.find("lines 0 first \"\" last \"\" menu 104/0\n"), std::string::npos);
  EXPECT_NE(r.out.find("lines 1 first \"e\" last \"e\" menu 104/1\n"), std::string::npos);
}

TEST_F(Ide, ShortAndLongMessageLines) {
  // Missing fields become empty columns and the empty line makes no row. The long line is
  // therefore row 2, b.c is row 3 and the count is 4.
  write(dir_ / "odd.cmg", "x\na.c;7\n\n" + std::string(600, 'n') + ";1;E1;t;C:\\d\nb.c;2;W8001;t;\n");
  auto r = probe("start\nmsg-load " + (dir_ / "odd.cmg").string() + "\nmsg-list\nmsg-select 1\nmsg-state\nmsg-save " +
                 (dir_ / "o.cmg").string() + "\nmsg-load " + (dir_ / "o.cmg").string() + "\nmsg-save " +
                 (dir_ / "o2.cmg").string() + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("row 0 \"x\" \"\" \"\" \"\" \"\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row 1 \"a.c\" \"7\" \"\" \"\" \"\""), std::string::npos);
  EXPECT_NE(r.out.find("row 3 \"b.c\" \"2\" \"W8001\" \"t\" \"\""), std::string::npos);
  // A row without a code selects nothing; an empty folder survives a save.
  EXPECT_NE(r.out.find("count 4 selected 0 keyword \"\" hidden 0"), std::string::npos);
  // The first save is compared with the second and not with the file read at the start, because
  // the empty line in that one is lost on loading.
  EXPECT_EQ(kztest::read_file(dir_ / "o.cmg"), kztest::read_file(dir_ / "o2.cmg"));
}

TEST_F(Ide, ExternalEditorChecksAndSavesAtOk) {
  // The files are empty, as the checks of the entries need them to exist and not to run. The first
  // two names differ just in case, so both can exist side by side.
  write(dir_ / "bin/chkview.exe", "");
  write(dir_ / "bin/CHKVIEW.EXE", "");
  write(dir_ / "bin/chkview", "");
  write(dir_ / "bin/ed", "");
  const std::string bin = (dir_ / "bin").string();
  // The checker's own program is refused by name, with or without the extension, but the
  // comparison minds the case and CHKVIEW.EXE passes. A folder passes as a program too. The entry
  // five fails on its second path, which does not exist, and six on the argument nofile, where two
  // is accepted with %f. A "-" leaves a field empty.
  auto r = probe("start\nexted-add one " + bin + "/chkview.exe - -\nexted-add two " + bin +
                 "/CHKVIEW.EXE - \"%f\"\nexted-add three " + bin + " - -\nexted-add four " + bin +
                 "/chkview - -\nexted-add five " + bin + "/ed " + bin + "/none -\nexted-add six " + bin +
                 "/ed - nofile\nexted-ok 1 1\nexted-list\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(after(r.out, "exted-add one " + bin + "/chkview.exe - -").find("box 65408 \"chkview.exe cannot"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(after(r.out, "exted-add two " + bin + "/CHKVIEW.EXE - \"%f\""), "ok\n");
  EXPECT_EQ(after(r.out, "exted-add three " + bin + " - -"), "ok\n");
  EXPECT_NE(after(r.out, "exted-add four " + bin + "/chkview - -").find("box 65408 \"chkview cannot"), std::string::npos);
  EXPECT_NE(after(r.out, "exted-add five " + bin + "/ed " + bin + "/none -").find("box 65151"), std::string::npos);
  EXPECT_NE(after(r.out, "exted-add six " + bin + "/ed - nofile").find("box 65396"), std::string::npos);
  EXPECT_EQ(after(r.out, "exted-ok 1 1"), "ok\n");
  // Saved at OK: a new run reads the list back.
  auto back = probe("start\nexted-list\n");
  // The refused entries are not in the list, so two editors remain. The selection counts from 0,
  // and 1 is the editor three.
  EXPECT_NE(back.out.find("use 1 num 2 selected 1\neditor \"two\""), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("editor \"three\" \"" + esc(win(bin))), std::string::npos) << back.out;
  // A jump with an editor in use starts it.
  write(dir_ / "src/b.c", "x\n");
  // The file name and the folder are separate fields here, and the jump has to join them and turn
  // the result into a native path for the editor.
  write(dir_ / "m.cmg", "b.c;9;E1;t;" + win((dir_ / "src").string()) + "\n");
  auto jump = probe("start\nmsg-load " + (dir_ / "m.cmg").string() + "\nmsg-jump 0\n");
  // (the selected one, "three"; the words reach the system native)
  EXPECT_EQ(after(jump.out, "msg-jump 0"), "spawn \"" + bin + "\" \"" + (dir_ / "src/b.c").string() + "\" cwd \"\"\n");
  // The settings command prunes missing programs first.
  fs::remove(dir_ / "bin/CHKVIEW.EXE");
  auto pruned = probe("start\nexted-prune\nexted-list\n");
  EXPECT_NE(pruned.out.find("box 65398 exclamation"), std::string::npos) << pruned.out;
  // With the first entry gone the editor three moves from place 1 to 0, and the selection must
  // move with it.
  EXPECT_NE(pruned.out.find("use 1 num 1 selected 0\neditor \"three\""), std::string::npos) << pruned.out;
}

TEST_F(Ide, WidgetsOffscreen) {
  for (const char* lang : {"en", "ja"}) {
    // Both languages run in the same test folder, so the language is part of the file name and the
    // second run does not replace the first picture.
    std::string shots = (dir_ / (std::string("log_") + lang + ".png")).string();
    std::string ext = (dir_ / (std::string("exted_") + lang + ".png")).string();
    auto r = probe("start\nlog-add \"*** C:\\\\a\\\\b.c(25) W1234P: text\"\nlog-add second\nshot " + shots +
                       " log\nexted-add ed /bin/sh - -\nshot " + ext + " exted\n",
                   lang);
    ASSERT_EQ(r.status, 0) << r.out;
    // The size must be the same in both languages.
    EXPECT_NE(r.out.find("shot saved 640x220"), std::string::npos) << r.out;
    // The size on disk shows that a picture was written. What it shows is not compared.
    EXPECT_GT(fs::file_size(shots), 500u);
    EXPECT_GT(fs::file_size(ext), 500u);
  }
}

}  // namespace
}  // namespace ide
