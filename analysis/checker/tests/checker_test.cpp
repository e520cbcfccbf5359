// The checker's core through chkprobe: start-up, the settings store, the
// option files byte for byte, and the project.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// A text as chkprobe prints it inside quotes (backslashes doubled).
std::string esc(const std::string& s) { return kztest::replace_all(s, "\\", "\\\\"); }
// A native path as the checker's Windows text.
std::string win(const std::string& s) { return kzsys::from_native(s); }

// Every test gets a folder of its own, named after the test, and keeps the settings store, the
// option files and the work folder inside it. Separate probe runs share state only through those
// files, so a second probe call stands for a second start of the checker.
class Checker : public ::testing::Test {
 protected:
  // Clearing comes first because the folder is not removed after a test, and files left by an
  // earlier run would turn a first start into a later one. The data, reg and run folders must
  // exist before the environment of the probe points at them.
  void SetUp() override {
    dir_ = fs::current_path() / ("chk_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "reg");
    fs::create_directories(dir_ / "run");
  }
  // Writes the script over the previous one and runs chkprobe on it in a new process. The returned
  // output echoes each command after "> ", which lets tests tie a result to its command. Nothing
  // put in memory by one call is there in the next.
  kztest::RunResult probe(const std::string& script, const std::string& lang = "en") {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the probe starts.
    std::ofstream(dir_ / "script.txt") << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    // These three settings point the registry, the data folder and the runtime folder into the
    // test's folder, which keeps the probe off the user's own settings.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "run").string()};
    return kztest::run({kztest::aid_path("chkprobe"), "--lang", lang, (dir_ / "script.txt").string()}, o);
  }
  // Reads one of the person's default option files. Those in a project folder are read by path
  // instead, because they are different files with the same names.
  std::string data(const std::string& name) { return kztest::read_file(dir_ / "data/kzsuite/chkview" / name); }
  fs::path dir_;
};

TEST_F(Checker, FirstStartWritesTheDefaultFiles) {
  auto r = probe("start\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("lang 1033\nresources en\n"), std::string::npos);
  EXPECT_NE(r.out.find("chkviewe.hlp"), std::string::npos);
  // The expected compiler folder comes from the test's own KVTOOL, turned into Windows text, so
  // the comparisons hold wherever the tools are installed.
  std::string ci = win(kztest::env_or_empty("KVTOOL"));
  EXPECT_NE(r.out.find("compiler \"" + esc(ci) + "\"\n"), std::string::npos);
  // The whole text is compared, including the blank after the last option. Inside the file
  // backslashes are single, so esc is used for the printed output but not here.
  EXPECT_EQ(data("PCCDRIVECHK.opt"),
            "--cc ccdrive -v -r --checker_quality_trans --checker_quality_miss --checker_quality_mainte "
            "--checker_extend_specification --checker_quality_ecpp --checker_performance_no_archi "
            "--checker_performance_archi -I \"" + ci + "\\lib\\604\\include\" -D \"__COMPILER_CCDRIVE__\" "
            "-D \"__CPU_KZ__\" -D \"__CPU_QC44101__\" ");
  EXPECT_EQ(data("PANSI32CHK.opt"),
            "--cc ansi32 -v -r --checker_quality_miss --checker_quality_ecpp --checker_performance_no_archi -I \"" +
                ci + "\\lib\\604\\include\" -D \"__COMPILER_CCDRIVE__\" ");
  // No Chip: KZ-V's file has no CPU switch, two blanks after -r.
  EXPECT_EQ(data("PQCC817CHK.opt").substr(0, 26), "--cc ccdrive817 -v -r  --c");
  // The CMP and CHGCMP texts of this compiler differ only in "-D __cplusplus"; both end with "-J c
  // ".
  EXPECT_EQ(data("PANSI32CMP.opt"), "-S -O 2 -w 2 -Xdof -cpu QC44101 -B -I \"" + ci +
                                        "\\lib\\604\\include\" -D __COMPILER_CCDRIVE__ -D __cplusplus -D __STDC__ -J c ");
  EXPECT_EQ(data("PANSI32CHGCMP.opt"), "-S -O 2 -w 2 -Xdof -cpu QC44101 -B -I \"" + ci +
                                           "\\lib\\604\\include\" -D __COMPILER_CCDRIVE__ -D __STDC__ -J c ");
  std::string kz = data("PCCDRIVECMP.opt"), kzc = data("PCCDRIVECHGCMP.opt");
  // For the KZ compiler the two forms differ in more than the defines: the CMP file ends with "-J
  // e " and the CHGCMP file with "-J a ".
  EXPECT_NE(kz.find("-D __embedded_cplusplus -D c_plusplus -D __cplusplus -K UCHAR -K UBIT -J e "), std::string::npos);
  EXPECT_NE(kzc.find("-D __CPU_QC44101__ -K UCHAR -K UBIT -J a "), std::string::npos);
  // The options made from the default settings are the default files again.
  auto again = probe("start\nopt files\n");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(data("PCCDRIVECMP.opt"), kz);
  EXPECT_EQ(data("PCCDRIVECHGCMP.opt"), kzc);
  // A start that finds its files and an unchanged compiler folder reports 0, so the equal texts
  // above come from "opt files" and not from a rebuild at start-up.
  EXPECT_NE(again.out.find("regenerated 0"), std::string::npos);
}

TEST_F(Checker, OnlyAMissingDefaultFileIsRecreated) {
  ASSERT_EQ(probe("start\n").status, 0);
  fs::path chk = dir_ / "data/kzsuite/chkview/PCCDRIVECHK.opt", cmp = dir_ / "data/kzsuite/chkview/PQCC817CMP.opt";
  // The marker is no valid option text, so it survives only if the second start leaves an existing
  // file alone without looking at its contents.
  std::ofstream(cmp) << "kept";
  fs::remove(chk);
  ASSERT_EQ(probe("start\n").status, 0);
  EXPECT_TRUE(fs::exists(chk));
  EXPECT_EQ(kztest::read_file(cmp), "kept");
}

TEST_F(Checker, StartUpLanguageDocumentsAndExit) {
  // Creates an empty b.c. Neither c.cpp nor the project and message files are made, yet the
  // expected output names them all.
  std::ofstream(dir_ / "b.c");
  auto r = probe("start -@E p.cpj b.c c.cpp x.cmg\nexit\n", "ja");
  // The language passed is "ja", but -@E on the start line wins and selects the English resources.
  // The second run, without the switch, shows that "ja" is otherwise followed.
  EXPECT_NE(r.out.find("resources en\n"), std::string::npos);
  // The order is fixed by kind and not by the command line: the project, then the messages, then
  // the sources in the order given. Here x.cmg stands last among the arguments but is opened
  // second.
  EXPECT_NE(r.out.find("open project \"p.cpj\"\nopen messages \"x.cmg\"\nopen file \"b.c\"\nopen file \"c.cpp\"\n"),
            std::string::npos)
      << r.out;
  auto ja = probe("start\nexit\n", "ja");
  EXPECT_NE(ja.out.find("lang 1041\nresources ja\n"), std::string::npos);
  EXPECT_NE(ja.out.find(esc("\\lib\\chkview.hlp")), std::string::npos);
  // The private work folder went at exit; nothing else of the folder.
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
}

TEST_F(Checker, FileErrorsAndTheSettingsStore) {
  // One script covers both parts, because the store is checked before, during and after
  // option-file mode within a single process.
  auto r = probe(
      "start\nfileerror 14 \\tmp\\x.opt\nfileerror 15 \\tmp\\x.opt\n"
      "get S K def\nput S K v\nget s k def\noptmode " + (dir_ / "m.ctl").string() +
      "\nputint Options\\ChkOptCcdrive HowToCheck 1\nint Options\\ChkOptCcdrive HowToCheck 0\noptmode off\n"
      "int Options\\ChkOptCcdrive HowToCheck 0\n");
  // The file as the person's path.
  EXPECT_NE(r.out.find("box 65149 exclamation \"An attempt was made to access /tmp/x.opt past its end.\" -> ok"),
            std::string::npos)
      << r.out;
  // Code 15 still brings up a box, but with number 0 and an empty text, unlike code 14, which has
  // a message of its own.
  EXPECT_NE(r.out.find("> fileerror 15 \\tmp\\x.opt\nbox 0 exclamation \"\" -> ok"), std::string::npos);
  // Before the put the caller's default comes back. After it the lower-case names find the value
  // written under the upper-case ones, so sections and keys are matched without regard to case.
  EXPECT_NE(r.out.find("> get S K def\nvalue \"def\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("> get s k def\nvalue \"v\"\n"), std::string::npos);
  // In option-file mode the control file is written at once.
  EXPECT_EQ(kztest::read_file(dir_ / "m.ctl"), "[Options\\ChkOptCcdrive]\r\nHowToCheck=1\r\n");
  // The 1 went to the control file alone. With the mode off the same key is read from the ordinary
  // store, where it is not set, and the default 0 comes back.
  EXPECT_NE(r.out.find("optmode off\n> int Options\\ChkOptCcdrive HowToCheck 0\nint 0\n"), std::string::npos);
}

TEST_F(Checker, ProjectFoldersOptionFilesAndClose) {
  std::string prj = (dir_ / "prj").string();
  // The scripted "no" answers only the next box. The second "new" asks the same question, gets the
  // "yes" that applies when no answer is scripted, and creates the project.
  auto r = probe("start\nanswer no\nnew " + prj + " demo\nstate\nnew " + prj + " demo\nstate\nsave\nclose\nstate\n");
  // No to the folder question: nothing made, not open.
  EXPECT_NE(r.out.find("box 65278 exclamation"), std::string::npos);
  // The lines must follow each other directly, which ties the refusal to result 0 and to a closed
  // project.
  EXPECT_NE(r.out.find("-> no\nresult 0\n> state\nopen 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-> yes\nbox 65287 information"), std::string::npos);
  for (const char* d : {"Summary/c", "Summary/h", "Options/c", "Options/h", "Output"}) EXPECT_TRUE(fs::is_directory(dir_ / "prj" / d)) << d;
  // Nine files: three compilers, each with a check file, a compile file and a CHGCMP file.
  for (const char* f : {"PCCDRIVECHK.opt", "PQCC817CHK.opt", "PANSI32CHK.opt", "PCCDRIVECMP.opt", "PQCC817CMP.opt",
                        "PANSI32CMP.opt", "PCCDRIVECHGCMP.opt", "PQCC817CHGCMP.opt", "PANSI32CHGCMP.opt"})
    EXPECT_TRUE(fs::exists(dir_ / "prj" / f)) << f;
  std::string cpj = kztest::read_file(dir_ / "prj/demo.cpj");
  // Only the part before CompInsDir is compared. Key order, line ends and Windows paths must all
  // match, since other runs read this file back.
  EXPECT_EQ(cpj.substr(0, cpj.find("CompInsDir")),
            "[BaseSection]\nVersion=CppV50L10\nPrjName=demo\nPrjPath=" + win(prj) +
                "\nSumDir=" + win(prj) + "\\Summary\nOutDir=" +
                win(prj) + "\\Output\nMemLFile=" +
                win(prj) + "\\~PrjMemL.tmp\nMemSFile=" +
                win(prj) + "\\~PrjMemS.tmp\nSumFile=" +
                win(prj) + "\\Summary\\demo.sum\n");
  // Target 0 with no setting: the KZ pair is active.
  EXPECT_NE(r.out.find(esc("PCCDRIVECHK.opt\" \"" + win(prj) + "\\PCCDRIVECMP.opt\"")), std::string::npos);
  // After the close the option files are the person's defaults again.
  size_t last = r.out.rfind("> state");
  // Searching from the last "> state" matters: the same text was already printed by the first
  // state command, when the project had been refused.
  EXPECT_NE(r.out.find("open 0", last), std::string::npos);
  EXPECT_NE(r.out.find(esc("kzsuite\\chkview\\PCCDRIVECHK.opt"), last), std::string::npos);
}

TEST_F(Checker, OpeningFillsOlderKeysAndTheVersion) {
  std::string prj = (dir_ / "old").string();
  // "quiet" makes the project without a scripted answer, and the save is needed because the next
  // steps edit the project file on disk.
  ASSERT_EQ(probe("start\nnew " + prj + " p quiet\nsave\n").status, 0);
  // An older file of the current kind: another Cpp version, no common CpuType.
  std::string cpj = kztest::read_file(dir_ / "old/p.cpj");
  // The version is changed to one that still opens, and the CpuType line is taken out while its
  // section stays, so the open has one value to correct and one to add.
  cpj = kztest::replace_all(cpj, "Version=CppV50L10", "Version=CppV51");
  cpj = kztest::replace_all(cpj, "[Options\\OptCommon817]\nCpuType=QC47501\n", "[Options\\OptCommon817]\n");
  // Binary mode writes the line ends exactly as they were read, so the two replacements are the
  // only differences.
  std::ofstream(dir_ / "old/p.cpj", std::ios::binary) << cpj;
  // Each get passes x as its default. An answer of x would mean that the open did not fill the
  // key, so the expected values cannot come from the default.
  auto r = probe("start\nopen " + (dir_ / "old/p.cpj").string() + "\nget BaseSection Version x\n"
                 "get Options\\OptCommon817 CpuType x\nget Options\\OptCommon817 Chip x\ndefault-chip 1\ndefault-chip 2\n");
  EXPECT_NE(r.out.find("value \"CppV50L10\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> get Options\\OptCommon817 CpuType x\nvalue \"QC47501\""), std::string::npos);
  EXPECT_NE(r.out.find("> get Options\\OptCommon817 Chip x\nvalue \"KZ500\""), std::string::npos);
  // The answer depends on the argument: 1 gives a chip and a core, while 2 leaves the chip empty
  // and gives only the core.
  EXPECT_NE(r.out.find("chip \"QC47501\" core \"KZ500\"\n> default-chip 2\nchip \"\" core \"KZ500\""), std::string::npos);
}

}  // namespace

namespace {

// Adds the kzsettings tool working on the same registry folder as the probe, so a test can read
// what a start wrote or change a setting between two starts.
class CheckerSettings : public Checker {
 protected:
  // Returns the exit status, which is 0 on success, and leaves the output in last_. The next call
  // replaces it, so the output has to be checked before reg is used again.
  int reg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kztest::aid_path("kzsettings")};
    argv.insert(argv.end(), args.begin(), args.end());
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string()};
    last_ = kztest::run(argv, o);
    return last_.status;
  }
  // The checker's own settings key. Tests append a backslash and a section name to it; the tool
  // root set by the IDE lies under a different key.
  const std::string key_ = "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\50\\C/C++ Checker";
  kztest::RunResult last_;
};

TEST_F(CheckerSettings, CompilerFolderFirstStartAndAChangedToolRoot) {
  ASSERT_EQ(probe("start\n").status, 0);
  // The first start stores the compiler folder four times, once for the start-up section and once
  // for each compiler. Later starts can then compare it with the current tool root.
  for (const char* s : {"StartUp", "Options\\CompOptCcdrive", "Options\\CompOptQcc817", "Options\\CompOptAnsi32"}) {
    EXPECT_EQ(reg({"reg-get", key_ + "\\" + s, "CompInsDir"}), 0) << s;
    EXPECT_NE(last_.out.find(win(kztest::env_or_empty("KVTOOL"))), std::string::npos) << last_.out;
  }
  // The stored folder equals the current one, so nothing is made again.
  auto same = probe("start\n");
  EXPECT_NE(same.out.find("regenerated 0"), std::string::npos);
  // The IDE names another tool root: the compile options are made again.
  ASSERT_EQ(reg({"reg-set", "HKEY_CURRENT_USER\\Software\\Korvane\\Veltrix\\60", "KVTOOL", "sz", "/other/root"}), 0);
  auto moved = probe("start\n");
  // /other/root becomes \other\root as Windows text and is printed with doubled backslashes. The
  // value set here takes precedence over the compiler folder seen on the first start.
  EXPECT_NE(moved.out.find("compiler \"\\\\other\\\\root\"\nhelp"), std::string::npos) << moved.out;
  EXPECT_NE(moved.out.find("regenerated 1"), std::string::npos);
}

TEST_F(CheckerSettings, TargetChipAndCheckSwitches) {
  // These values are set before the first start, so the option files are made from them and not
  // from the defaults.
  ASSERT_EQ(reg({"reg-set", key_ + "\\Options", "Target", "dword", "2"}), 0);
  ASSERT_EQ(reg({"reg-set", key_ + "\\Options\\OptCommon817", "Chip", "sz", "KZ400"}), 0);
  auto r = probe("start\n");
  EXPECT_NE(r.out.find(esc("PCCDRIVECHK.opt\" \"")), std::string::npos);  // target 2: the KZ pair
  // The search from position 0 backwards is a test for a prefix. The chip name KZ400 appears as a
  // lower-case "--cpu kz400".
  EXPECT_EQ(data("PQCC817CHK.opt").rfind("--cc ccdrive817 -v -r --cpu kz400 --checker", 0), 0u);
  // The chip name is compared with its case: "kz400" is not recognised, no CPU switch is written,
  // and two blanks stay after -r.
  ASSERT_EQ(reg({"reg-set", key_ + "\\Options\\OptCommon817", "Chip", "sz", "kz400"}), 0);
  // A start alone would keep the existing file, so "opt check 1" is needed to write it again from
  // the new chip setting.
  probe("start\nopt check 1\n");
  EXPECT_EQ(data("PQCC817CHK.opt").substr(0, 24), "--cc ccdrive817 -v -r  -");

  // Inside a project: HowToCheck 1 gives every switch; with 0 each setting
  // gives its own.
  std::string prj = (dir_ / "p").string();
  // Pairs a setting with the switch it controls. The blank at the end of the switch makes the
  // search match the whole word.
  struct Case {
    const char* setting;
    const char* missing;
  } cases[] = {
      {"CheckPorting", "--checker_quality_trans "},       {"CheckCodingMiss", "--checker_quality_miss "},
      {"CheckConservative", "--checker_quality_mainte "}, {"CheckExtention", "--checker_extend_specification "},
      {"CheckEmbedded", "--checker_quality_ecpp "},       {"CheckNonArch", "--checker_performance_no_archi "},
      {"CheckArch", "--checker_performance_archi "},
  };
  // Each case runs twice on the same project folder. A "new" keeps option files that are already
  // there, so it is "opt check 0" that writes the file from the current settings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    probe("start\nnew " + prj + " p quiet\nputint Options\\ChkOptCcdrive " + c.setting + " 0\nopt check 0\n");
    std::string line = kztest::read_file(dir_ / "p/PCCDRIVECHK.opt");
    EXPECT_EQ(line.find(c.missing), std::string::npos) << line;
    // With one switch gone the others must remain, and the single blank before "--" shows that no
    // gap is left at the front.
    EXPECT_NE(line.find("--cc ccdrive -v -r --"), std::string::npos);
    // The setting is put to 0 again because the earlier script did not save its project.
    // HowToCheck 1 then overrides it and the switch returns.
    probe("start\nnew " + prj + " p quiet\nputint Options\\ChkOptCcdrive " + c.setting +
          " 0\nputint Options\\ChkOptCcdrive HowToCheck 1\nopt check 0\n");
    EXPECT_NE(kztest::read_file(dir_ / "p/PCCDRIVECHK.opt").find(c.missing), std::string::npos);
  }
}

TEST_F(Checker, OptionSheetRewritesTheDefaultFilesUnchanged) {
  ASSERT_EQ(probe("start\n").status, 0);
  std::vector<std::pair<std::string, std::string>> before;
  // Keeps the name and bytes of every file in the folder, so the later comparison covers exactly
  // what the first start produced.
  for (const auto& e : fs::directory_iterator(dir_ / "data/kzsuite/chkview"))
    before.emplace_back(e.path().filename().string(), kztest::read_file(e.path()));
  ASSERT_EQ(before.size(), 9u);
  auto r = probe("start\nopt files\n");
  size_t wrote = 0;
  // Counts the files reported as written. Without the count, equal texts could also mean that "opt
  // files" had written nothing.
  for (size_t at = r.out.find("wrote "); at != std::string::npos; at = r.out.find("wrote ", at + 1)) ++wrote;
  EXPECT_EQ(wrote, 9u);
  for (const auto& [name, text] : before) EXPECT_EQ(data(name), text) << name;
}

TEST_F(Checker, CFormInPlaceAndControlFile) {
  std::string kz = (dir_ / "kz.opt").string();
  // "default-compile 0" writes the C++ form and "to-c 0" changes that same file in place.
  ASSERT_EQ(probe("start\ndefault-compile 0 " + kz + "\nto-c 0 " + kz + "\n").status, 0);
  std::string once = kztest::read_file(kz);
  EXPECT_EQ(once.find("c_plusplus"), std::string::npos);
  // The C form has lost c_plusplus and carries "-J a " where the default compile file has "-J e ".
  EXPECT_NE(once.find("-J a "), std::string::npos);
  probe("start\nto-c 0 " + kz + "\n");
  // Converting a file that is already in C form must leave its bytes alone, so the step can be
  // repeated.
  EXPECT_EQ(kztest::read_file(kz), once);
  // A control file made while no project is open stays empty; inside a
  // project it holds the defaults as texts.
  std::string ctl = (dir_ / "m.ctl").string(), prj = (dir_ / "p").string();
  probe("start\ndefault-control " + ctl + "\n");
  EXPECT_EQ(kztest::read_file(ctl), "");
  // The empty file is removed so that the contents checked below come from the run inside the
  // project.
  fs::remove(ctl);
  probe("start\nnew " + prj + " p quiet\ndefault-control " + ctl + "\noptmode " + ctl +
        "\nint Options\\CompOptCcdrive OptimizeLevel 9\n");
  std::string c = kztest::read_file(ctl);
  // The control file uses CR LF line ends, unlike the project file with its plain LF, and it names
  // each section in full.
  EXPECT_NE(c.find("[Options\\ChkOptCcdrive]\r\nHowToCheck=0\r\nLanguage=1\r\n"), std::string::npos) << c;
  EXPECT_NE(c.find("CheckNonArch=0\r\nCheckArch=0\r\n"), std::string::npos);
  EXPECT_EQ(c.find("CpuType"), std::string::npos);
}

TEST_F(Checker, ExistingProjectFolderAndSaving) {
  std::string prj = (dir_ / "p").string();
  ASSERT_EQ(probe("start\nnew " + prj + " p quiet\nsave\n").status, 0);
  // The option file and the member list are marked because "new" treats them differently in an
  // existing folder: the first is kept and the second is emptied.
  std::ofstream(dir_ / "p/PCCDRIVECHK.opt") << "mine";
  std::ofstream(dir_ / "p/~PrjMemL.tmp") << "/x/a.c\n";
  std::string saved = kztest::read_file(dir_ / "p/p.cpj");
  auto r = probe("start\nnew " + prj + " p quiet\nput Options\\X K v\n");
  EXPECT_EQ(kztest::read_file(dir_ / "p/PCCDRIVECHK.opt"), "mine");
  EXPECT_EQ(kztest::read_file(dir_ / "p/~PrjMemL.tmp"), "");
  EXPECT_EQ(kztest::read_file(dir_ / "p/p.cpj"), saved);  // only a save writes the project file
  // The same put followed by a save does reach the file, which shows that it was the missing save
  // that left it unchanged above.
  probe("start\nopen " + (dir_ / "p/p.cpj").string() + "\nput Options\\X K v\nsave\n");
  EXPECT_NE(kztest::read_file(dir_ / "p/p.cpj").find("[Options\\X]\nK=v\n"), std::string::npos);
}

// Two programs with one project file: the one that saves second is told
// and writes nothing; a write that fails keeps the old file. (The second
// program is an image of its own in the same probe, saved in between.)
TEST_F(Checker, ASecondSaveOverAChangedProjectFileIsRefused) {
  const std::string prj = (dir_ / "p").string(), cpj = (dir_ / "p/p.cpj").string();
  ASSERT_EQ(probe("start\nnew " + prj + " p quiet\nsave\n").status, 0);
  // The order makes the conflict: the project is opened, the second image is read from the same
  // file, changed and saved, and only then does the project try to save its own change.
  auto r = probe("start\nopen " + cpj + "\nini " + cpj + "\nini-write Other K theirs\nini-save\n"
                 "put Options\\X K mine\nsave\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string box = "box 65440 exclamation \"" + cpj +
                          " was changed by another program since it was read; it was not saved.\"";
  EXPECT_NE(r.out.find("> save\n" + box), std::string::npos) << r.out;
  // The close tries to save the pending change as well and meets the same refusal, so the message
  // comes a second time.
  EXPECT_NE(r.out.find("> close\n" + box), std::string::npos) << r.out;
  const std::string text = kztest::read_file(cpj);
  // The other program's section must be present and the refused value absent, so the two sets of
  // changes are not mixed.
  EXPECT_NE(text.find("[Other]\nK=theirs\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("mine"), std::string::npos) << text;
  // Reopened, it saves again; no temporary is left beside it.
  ASSERT_EQ(probe("start\nopen " + cpj + "\nput Options\\X K mine\nsave\n").status, 0);
  EXPECT_NE(kztest::read_file(cpj).find("K=mine"), std::string::npos);
  // A name starting with ".p.cpj." is the temporary of a save. Looking for it at position 0 leaves
  // the project file itself out.
  for (const auto& e : fs::directory_iterator(dir_ / "p"))
    EXPECT_NE(e.path().filename().string().rfind(".p.cpj.", 0), 0u) << e.path();
}

// Places a project file names outside its folder are not taken: the open
// says so once, the project's own places are used, and nothing is saved.
TEST_F(Checker, PathsOutsideTheProjectFolderOpenItReadOnly) {
  const std::string prj = (dir_ / "p").string(), cpj = (dir_ / "p/p.cpj").string();
  // The folder lies beside the project and starts empty, so a write that left the project would
  // show up as an entry in it.
  fs::create_directories(dir_ / "victim");
  const std::string victim = win((dir_ / "victim").string());
  // This text begins with the project's own folder and leaves it only through "..":
  // p/../victim/list is victim/list. Comparing the beginnings of the paths would take it for an
  // inside place.
  const std::string outside = win((dir_ / "p/../victim/list").string());
  // A member whose names or summary lead out: its own option files and
  // summary would be written there.
  auto member = [](const std::string& key, const std::string& value) {
    // A complete entry for one source file, m.c, with names that stay inside. Each case changes
    // one value, so the refusal can only come from that value.
    std::vector<std::array<std::string, 3>> w = {{"CSourceFile", "CFileCnt", "1"},
                                                 {"CSourceFile\\CFile0", "CShortName", "m.c"},
                                                 {"CSourceFile\\CFile0", "SShortName", "m.sum"},
                                                 {"CSourceFile\\CFile0", "CLongName", "\\src\\m.c"},
                                                 {"CSourceFile\\CFile0", "IndividualOpt", "1"}};
    for (auto& e : w)
      if (e[1] == key) e[2] = value;
    // SLongName has no row in the base entry, so the loop above finds nothing to replace and the
    // row is added.
    if (key == "SLongName") w.push_back({"CSourceFile\\CFile0", key, value});
    return w;
  };
  struct Case {
    std::vector<std::array<std::string, 3>> writes;
    // Left empty when the case has one write, whose value is then the expected one. The member
    // cases have several rows and must name theirs.
    std::string shown;  // the value the message names
  } cases[] = {
      {{{"BaseSection", "SumFile", win((dir_ / "victim/profile").string())}}, ""},
      {{{"BaseSection", "PrjPath", victim}}, ""},
      {{{"BaseSection", "MemSFile", outside}}, ""},
      {{{"BaseSection", "OutDir", "-1"}}, ""},
      {{{"BaseSection", "SumDir", "*?<>|\t"}}, ""},
      {{{"BaseSection", "PrjName", "..\\victim\\x"}}, ""},
      {member("CShortName", "..\\..\\victim\\x.c"), "..\\..\\victim\\x.c"},
      {member("SShortName", "..\\..\\..\\victim\\s.sum"), "..\\..\\..\\victim\\s.sum"},
      {member("SLongName", victim + "\\s.sum"), victim + "\\s.sum"},
  };
  for (const Case& c : cases) {
    const std::string& value = c.shown.empty() ? c.writes[0][2] : c.shown;
    SCOPED_TRACE(value);
    // Starting each case with a new project keeps the values of the case before out of the file.
    fs::remove_all(dir_ / "p");
    ASSERT_EQ(probe("start\nnew " + prj + " p quiet\nsave\n").status, 0);
    std::string script = "start\nini " + cpj + "\n";
    // The values go in quotes with doubled backslashes, the form the script reads, because some
    // contain characters such as a tab.
    for (const auto& w : c.writes) script += "ini-write " + w[0] + " " + w[1] + " \"" + esc(w[2]) + "\"\n";
    auto set = probe(script + "ini-save\n");
    ASSERT_EQ(set.status, 0) << set.out;
    const std::string before = kztest::read_file(cpj);
    // Save, summary and close are the steps that could write to the named places, so all of them
    // are tried after the open.
    auto r = probe("start\nopen " + cpj + "\nstate\nput Options\\X K v\nsave\nsummary\nclose\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The places as the person's paths.
    EXPECT_NE(r.out.find("box 65441 exclamation \"" + cpj + " names a place outside the project's folder: " +
                         kztest::replace_all(esc(kzsys::shown_path(value)), "\t", "\\t")),
              std::string::npos)
        << r.out;
    // Even when the file names another PrjPath, the open project reports the folder that holds the
    // project file.
    EXPECT_NE(r.out.find("path \"" + esc(win(prj)) + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> save\nbox 65155 exclamation"), std::string::npos) << r.out;
    EXPECT_EQ(kztest::read_file(cpj), before);
    EXPECT_TRUE(fs::is_empty(dir_ / "victim"));
    // The probe runs in the test's folder, so an output folder taken as the relative name "-1"
    // would have been created here.
    EXPECT_FALSE(fs::exists(dir_ / "-1"));
  }
}

// The list files are written before the project file: names a killed save
// left in them, and counts beyond what the file holds, are taken as the
// project file says.
TEST_F(Checker, ListFilesAgreeWithTheProjectFileAtTheOpen) {
  const std::string prj = (dir_ / "p").string(), cpj = (dir_ / "p/p.cpj").string();
  fs::create_directories(dir_ / "src");
  for (const char* f : {"a.c", "b.c"}) std::ofstream(dir_ / "src" / f) << "int x;\n";
  const std::string a = (dir_ / "src/a.c").string(), b = (dir_ / "src/b.c").string();
  // There is no save in this script. Adding the file puts a.c into the project file by itself, as
  // the later open relies on.
  ASSERT_EQ(probe("start\nnew " + prj + " p quiet\naddfiles " + a + "\n").status, 0);
  // b.c reached the lists, not the project file.
  std::ofstream(dir_ / "p/~PrjMemL.tmp", std::ios::app) << win(b) << "\n";
  // Both lists get the extra name, the long one as a full path and the short one as a bare file
  // name, as a save writes them.
  std::ofstream(dir_ / "p/~PrjMemS.tmp", std::ios::app) << "b.c\n";
  // 2147483647 is the largest signed 32-bit value. The open has to stop at the one entry present
  // and not go by the count.
  ASSERT_EQ(probe("start\nini " + cpj + "\nini-write CSourceFile CFileCnt 2147483647\nini-save\n").status, 0);
  auto r = probe("start\nopen " + cpj + "\nstate\nmembers\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The two texts are joined differently: a comma follows the long name and a blank comes before
  // the short one.
  EXPECT_NE(r.out.find("long \"" + esc(win(a)) + ",\"\nshort \" a.c\"\n"), std::string::npos) << r.out;
  // The open also rewrites the lists on disk, so the extra names do not come back at the next
  // open.
  EXPECT_EQ(kztest::read_file(dir_ / "p/~PrjMemL.tmp"), win(a) + "\n");
  EXPECT_EQ(kztest::read_file(dir_ / "p/~PrjMemS.tmp"), "a.c\n");
}

}  // namespace
