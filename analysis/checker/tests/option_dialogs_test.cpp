// chkview's option dialogs on its real frame, offscreen, through chkprobe's
// "view" verbs: the checker option sheet and the nine files it rewrites
// whatever its result, the member's own files in option-file mode, the
// compiler option dialog, the customise sheet's 2037 and the include and
// environment dialog; and the menu commands that open them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace optdlg {

// Root of the settings the tests read back. The section names passed to get_int and get_string,
// such as "Options\\ChkOptCcdrive", are relative to it.
constexpr char kOptProfile[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Checker";

// Each test works in a folder named after itself, which holds the registry, the data home and the
// scripts. Every run starts a new chkprobe process, so the runs of one test share state only
// through what is on disk there.
class OptionDialogs : public ::testing::Test {
 protected:
  // The folder is removed before it is made because TearDown leaves it behind after a failure;
  // settings from that run would otherwise leak into this one.
  void SetUp() override {
    dir_ = fs::current_path() / ("optdlg_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rt");
    // fs::permissions replaces the mode by default, so group and others lose their access: a
    // runtime directory has to belong to its user alone.
    fs::permissions(dir_ / "rt", fs::perms::owner_all);
    fs::create_directories(dir_ / "shots");
  }
  void TearDown() override {
    // After a failure the script, registry and option files stay for inspection.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // Runs one script to its end and returns the probe's status and output. The temporary stream
  // closes at the end of its statement, so the script is complete on disk before the probe starts.
  // Each call overwrites the last script but keeps the registry and data.
  kztest::RunResult run(const std::string& script, const std::string& lang = "en") {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    // Registry, data, runtime and home folders all point into dir_, which keeps the user's own
    // settings out of the test. The offscreen platform needs no display.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
    return kztest::run({kztest::aid_path("chkprobe"), "--lang", lang, "--shots", "shots", "script.txt"}, o);
  }
  // Opens the registry anew, so that it shows what the probe process has written since the last
  // call. That call's Registry is destroyed here; finish with one Profile before asking for the
  // next.
  kzsettings::Profile profile() {
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    return kzsettings::Profile(*registry_, kOptProfile);
  }
  // The default option files' folder.
  fs::path defaults() const { return dir_ / "data" / "kzsuite" / "chkview"; }
  // A file that cannot be opened reads as the empty string, which a check for absent text accepts
  // too.
  static std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A project P in dir/w/P with a C and a C++ source.
  std::string make_project() {
    // The sources lie in w/src, beside the project folder w/P and not inside it. The returned path
    // is w/P/P.cpj.
    fs::create_directories(dir_ / "w" / "src");
    std::string script = "new " + (dir_ / "w" / "P").string() + " P quiet\n";
    for (const char* f : {"src/a.c", "src/b.cpp"}) {
      std::ofstream(dir_ / "w" / f) << "int x;\n";
      script += "add " + (dir_ / "w" / f).string() + "\n";
    }
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    auto r = run(script + "save\nclose\n");
    EXPECT_EQ(r.status, 0) << r.out;
    return (dir_ / "w" / "P" / "P.cpj").string();
  }
  static bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }
  // The "wrote" lines' file names, in order.
  static std::vector<std::string> wrote(const std::string& out, size_t from = 0) {
    std::vector<std::string> names;
    // Collects the first unbroken run of "wrote" lines at or after from. The 7 skips the word, the
    // space and the opening quote, and the name is what follows the last backslash.
    for (size_t at = out.find("wrote \"", from); at != std::string::npos; at = out.find("wrote \"", at + 1)) {
      const size_t end = out.find("\"\n", at + 7);
      const std::string path = out.substr(at + 7, end - at - 7);
      names.push_back(path.substr(path.rfind('\\') + 1));
      // end + 2 is the start of the next line, past the closing quote and the newline. Any other
      // line there, such as "result 1", ends the run, so a later dialog's files are not mixed in.
      if (out.compare(end + 2, 6, "wrote ") != 0) break;
    }
    return names;
  }
  fs::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
};

// Compared as a vector, so the order counts: the three checker files first, then each family's CMP
// file followed by its CHGCMP file.
const std::vector<std::string> kNine = {"PCCDRIVECHK.opt", "PQCC817CHK.opt",    "PANSI32CHK.opt",
                                        "PCCDRIVECMP.opt", "PCCDRIVECHGCMP.opt", "PQCC817CMP.opt",
                                        "PQCC817CHGCMP.opt", "PANSI32CMP.opt",   "PANSI32CHGCMP.opt"};

// A prefix picks the family's page: 1: ends up in ChkOptQcc817 and 2: in the ANSI files, while
// settings without a prefix end up in ChkOptCcdrive.
TEST_F(OptionDialogs, SheetRewritesTheNineFilesAfterOkAndAfterCancel) {
  // A hand-edited checker file is rewritten from the settings even when
  // the sheet is cancelled; OK's settings reach the files.
  auto r = run("frame start\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // An ofstream makes no folders, so this relies on the run above having created the defaults
  // folder.
  std::ofstream(defaults() / "PCCDRIVECHK.opt") << "hand made";
  r = run(
      "frame start\nview optsheet cancel CheckPorting=0\n"
      "view optsheet ok CheckPorting=0 CheckArch=0 Msg=123;45 User_Mac=FOO 1:HowToCheck=1 1:CheckPorting=0 "
      "2:CheckCodingMiss=0 1:CheckPortingMode=1 1:CheckPortingModeType=3\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The probe echoes each command after "> ", so this offset separates the OK sheet's output from
  // the cancelled one's.
  const size_t second = r.out.find("> view optsheet ok");
  ASSERT_NE(second, std::string::npos);
  EXPECT_TRUE(has(r.out, "result 2\n")) << r.out;
  EXPECT_TRUE(has(r.out.substr(second), "result 1\n")) << r.out;
  EXPECT_EQ(wrote(r.out), kNine);
  EXPECT_EQ(wrote(r.out, second), kNine);
  const std::string kz = read(defaults() / "PCCDRIVECHK.opt");
  EXPECT_EQ(kz.find("hand made"), std::string::npos);
  // CheckPorting=0 drops the first switch and CheckArch=0 the second. Msg=123;45 becomes the comma
  // list "123,45", and User_Mac becomes a -D switch.
  EXPECT_EQ(kz.find("--checker_quality_trans"), std::string::npos) << kz;
  EXPECT_EQ(kz.find("--checker_performance_archi "), std::string::npos) << kz;
  EXPECT_TRUE(has(kz, "-D \"FOO\" --Xmessage 123,45 ")) << kz;
  // Everything is checked on the KZ-V page whatever the single settings.
  EXPECT_TRUE(has(read(defaults() / "PQCC817CHK.opt"), "-r  --checker_quality_trans --checker_quality_miss"));
  EXPECT_EQ(read(defaults() / "PANSI32CHK.opt").find("--checker_quality_miss"), std::string::npos);
  kzsettings::Profile p = profile();
  // The messages are numbered from 0: Msg0 is 123 and Msg1 is 45, with a count of 2.
  EXPECT_EQ(p.get_int("Options\\ChkOptCcdrive", "MsgCnt", 0), 2);
  EXPECT_EQ(p.get_string("Options\\ChkOptCcdrive", "Msg1"), "45");
  EXPECT_EQ(p.get_int("Options\\ChkOptQcc817", "HowToCheck", 0), 1);
  // The porting mode is kept per family and adds no switch.
  EXPECT_EQ(p.get_int("Options\\ChkOptQcc817", "CheckPortingMode", -1), 1);
  EXPECT_EQ(p.get_int("Options\\ChkOptQcc817", "CheckPortingModeType", -1), 3);
  // The fallback -1 differs from the expected 0, so the key must really have been stored.
  EXPECT_EQ(p.get_int("Options\\ChkOptCcdrive", "CheckPortingMode", -1), 0);
  // Without its first letter the word matches both "Porting" and "porting".
  EXPECT_EQ(read(defaults() / "PQCC817CHK.opt").find("orting"), std::string::npos);
}

TEST_F(OptionDialogs, MemberWithIndividualOptionsWritesItsOwnFiles) {
  const std::string cpj = make_project();
  const fs::path prj = dir_ / "w" / "P";
  auto r = run("frame start " + cpj + "\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Taken before the member's dialogs run, to compare with at the end of the test.
  const std::string project_kz = read(prj / "PCCDRIVECHK.opt");
  // The click marks the file that the word "member" then applies to. The tree is printed after
  // Cancel and again after OK, so that the file's image can be seen in both states.
  r = run("frame start " + cpj +
          "\nframe click a.c\nview optsheet cancel member CheckPorting=0\nframe tree\n"
          "view optsheet ok member CheckPorting=0 Msg=77\nframe tree\n"
          "view compdlg ok member OptimizeLevel=1\nframe click b.cpp\nview compdlg ok member WarningLevel=4\n"
          "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The member's stem is added to each name, "a" for a.c, and there are no CHGCMP files in member
  // mode.
  const std::vector<std::string> six = {"PCCDRIVECHKa.opt", "PQCC817CHKa.opt", "PANSI32CHKa.opt",
                                        "PCCDRIVECMPa.opt", "PQCC817CMPa.opt", "PANSI32CMPa.opt"};
  EXPECT_EQ(wrote(r.out), six);
  // Cancel leaves the file without individual options; OK gives them.
  EXPECT_TRUE(has(r.out, "item 2 \"a.c\" image 5 sel 1")) << r.out;
  EXPECT_TRUE(has(r.out, "item 2 \"a.c\" image 10 sel 1")) << r.out;
  // Both members' files share this folder; only the suffix, a or b, tells them apart.
  const fs::path opt = prj / "Options" / "c";
  const std::string chk = read(opt / "PCCDRIVECHKa.opt");
  EXPECT_EQ(chk.find("--checker_quality_trans"), std::string::npos) << chk;
  EXPECT_TRUE(has(chk, "--Xmessage 77 ")) << chk;
  // The member's own settings are kept in a control file beside its option files, not just in the
  // generated switches.
  EXPECT_TRUE(has(read(opt / "OptCtla.ctl"), "Msg0=77"));
  // The C member's compile file is in its C form, the C++ member's not.
  const std::string cmp_c = read(opt / "PCCDRIVECMPa.opt"), cmp_cpp = read(opt / "PCCDRIVECMPb.opt");
  EXPECT_TRUE(has(cmp_c, "-O 1 ")) << cmp_c;
  EXPECT_TRUE(has(cmp_c, "-J a ")) << cmp_c;
  EXPECT_EQ(cmp_c.find("__cplusplus"), std::string::npos) << cmp_c;
  EXPECT_TRUE(has(cmp_cpp, "-w 4 ")) << cmp_cpp;
  EXPECT_TRUE(has(cmp_cpp, "-D __cplusplus -K UCHAR -K UBIT -J e ")) << cmp_cpp;
  // The project's files stay as they were.
  EXPECT_EQ(read(prj / "PCCDRIVECHK.opt"), project_kz);
  EXPECT_EQ(read(prj / "PCCDRIVECMP.opt").find("-O 1 "), std::string::npos);
}

TEST_F(OptionDialogs, CompilerDialogOkReturnsOneAndCancelWritesNothing) {
  auto r = run("frame start\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::ofstream(defaults() / "PCCDRIVECMP.opt") << "hand made";
  r = run("frame start\nview compdlg cancel OptimizeLevel=4\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The next prompt directly after the result shows that no "wrote" line was printed in between.
  EXPECT_TRUE(has(r.out, "view compdlg cancel OptimizeLevel=4\nresult 2\n> ")) << r.out;
  EXPECT_EQ(read(defaults() / "PCCDRIVECMP.opt"), "hand made");
  // Level 4 was cancelled, so the stored level is still 2; the fallback 9 would show a missing
  // key.
  EXPECT_EQ(profile().get_int("Options\\CompOptCcdrive", "OptimizeLevel", 9), 2);
  // The settings are applied from left to right: OptUnRoll=0 is set while level 4 is chosen, and
  // only then does the level go to 0. The cancelled option sheet follows because the compiler
  // dialog writes no checker files, while that sheet rewrites all nine.
  r = run(
      "frame start\n"
      "view compdlg ok OptimizeLevel=4 OptUnRoll=0 OptimizeLevel=0 1:Chip=KZ400 1:OptNe=2 2:WarningLevel=3 "
      "User_Mac=M1;M2\nview optsheet cancel\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const size_t ok = r.out.find("> view compdlg ok");
  EXPECT_TRUE(has(r.out.substr(ok), "result 1\n"));
  // The six compile files only. The dialog's result line ends the run before the option sheet's
  // own "wrote" lines.
  EXPECT_EQ(wrote(r.out, ok), (std::vector<std::string>{"PCCDRIVECMP.opt", "PCCDRIVECHGCMP.opt", "PQCC817CMP.opt",
                                                         "PQCC817CHGCMP.opt", "PANSI32CMP.opt", "PANSI32CHGCMP.opt"}));
  const std::string kz = read(defaults() / "PCCDRIVECMP.opt");
  // Level 0: no alias analysis or unrolling; the user macros after the
  // family's.
  EXPECT_TRUE(has(kz, "-S -O 0 -w 1 ")) << kz;
  EXPECT_EQ(kz.find("-K ALIAS"), std::string::npos) << kz;
  EXPECT_TRUE(has(kz, "-D __cplusplus -D M1 -D M2 ")) << kz;
  // The 1: and 2: settings reach their own family's file: OptNe=2 as NE2, WarningLevel=3 as -w 3.
  EXPECT_TRUE(has(read(defaults() / "PQCC817CMP.opt"), "-K NE2 "));
  EXPECT_TRUE(has(read(defaults() / "PANSI32CMP.opt"), "-w 3 "));
  // An edited chip reaches the checker's CPU switch.
  EXPECT_TRUE(has(read(defaults() / "PQCC817CHK.opt"), "-r --cpu kz400 --checker"));
  kzsettings::Profile p = profile();
  // Each level's keys in that level's section: level 4 as left before the
  // switch to level 0.
  EXPECT_EQ(p.get_int("Options\\CompOptCcdrive\\OptLev4", "OptUnRoll", 9), 0);
  EXPECT_EQ(p.get_int("Options\\CompOptCcdrive", "OptimizeLevel", 9), 0);
  // An untouched chip stays unset.
  EXPECT_EQ(p.get_string("Options\\OptCommon604", "Chip", "none"), "none");
}

// Each family's page reaches the runs of that family: the ANSI page's
// language, set through the sheet, picks the message file of an ANSI
// check whatever the KZ page says.
TEST_F(OptionDialogs, TheTargetsPageSetsTheCheckersLanguage) {
  const std::string cpj = make_project();
  for (const char* d : {"root/bin", "fake"}) fs::create_directories(dir_ / d);
  // A tool root made for this test: the real lib folder by link, but fake_chkdrive under the name
  // chkdrive, so that the arguments of the check can be read from a log.
  fs::create_symlink(kztest::env_or_empty("KVTOOL") + "/lib", dir_ / "root/lib");
  fs::create_symlink(kztest::aid_path("fake_chkdrive"), dir_ / "root/bin/chkdrive");
  // The first two cases swap both settings on the same ANSI target, so only the ANSI page's value
  // explains the result: 1 gives the _a file and 0 the _s file. The third has the same settings as
  // the second but target 0, and there the KZ page's 1 gives _a.
  struct Case {
    const char* ansi;
    const char* kz;
    const char* target;
    const char* want;
  } cases[] = {
      {"1", "0", "2", "Zpp604_a.chk"},
      {"0", "1", "2", "Zpp604_s.chk"},
      {"0", "1", "0", "Zpp604_a.chk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ANSI ") + c.ansi + " KZ " + c.kz + " target " + c.target);
    // Each case must find its own run's arguments, not those of the case before.
    fs::remove(dir_ / "fake.log");
    // The target is set before the sheet and the check. waitidle comes before the close so that
    // the check has finished and its log can be read.
    std::ofstream(dir_ / "script.txt", std::ios::binary)
        << "frame start " << cpj << "\nframe target " << c.target << "\nview optsheet ok 2:Language=" << c.ansi
        << " 0:Language=" << c.kz << "\nframe cmd 32801\nframe waitidle\nframe close\n";
    // Built here and not through run(), because this probe also needs --root and the two variables
    // for the fake checker.
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen",
             "KZ_FAKECHK_LOG=" + (dir_ / "fake.log").string(), "KZ_FAKECHK_DIR=" + (dir_ / "fake").string()};
    auto r = kztest::run(
        {kztest::aid_path("chkprobe"), "--root", (dir_ / "root").string(), "--lang", "ja", "script.txt"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string text = read(cpj);
    EXPECT_TRUE(has(text, "[Options\\ChkOptAnsi32]")) << text;  // the project holds the setting
    const std::string log = read(dir_ / "fake.log");
    const size_t at = log.find("--message_file\n");
    ASSERT_NE(at, std::string::npos) << log;
    // "--message_file" and its newline are 15 characters; the file name is the next line of the
    // log.
    const std::string file = log.substr(at + 15, log.find('\n', at + 15) - at - 15);
    // Only the file name is compared, since the folder depends on the tool root.
    EXPECT_EQ(fs::path(file).filename().string(), c.want) << log;
  }
}

TEST_F(OptionDialogs, CustomiseSendsReloadOnlyAfterAFontChange) {
  auto r = run(
      "frame start\nview custom log Courier 12 cancel\nview custom edit Monospace 8 ok TabCnt=2 ViewNumber=1\n"
      "view custom log Courier 12 ok\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The result follows the command directly, so a cancelled font change sends no message either.
  EXPECT_TRUE(has(r.out, "Courier 12 cancel\nresult 2\n")) << r.out;
  // The editor font as it was: no message.
  EXPECT_TRUE(has(r.out, "ViewNumber=1\nresult 1\n")) << r.out;
  // The whole order is fixed: both lists get their message, then the log is measured again, and
  // all of it before the sheet returns.
  EXPECT_TRUE(has(r.out, "Courier 12 ok\nmessage 2037 \"log\"\nmessage 2037 \"msglist\"\nrecalc log\nresult 1\n"))
      << r.out;
  kzsettings::Profile p = profile();
  EXPECT_EQ(p.get_string("Window", "EFNameLog"), "Courier");
  EXPECT_EQ(p.get_int("Window", "EFSizeLog", 0), 12);
  // The English interface writes the E fonts only; "none" is the fallback for a key that was never
  // stored.
  EXPECT_EQ(p.get_string("Window", "JFNameLog", "none"), "none");
  EXPECT_EQ(p.get_int("Editor", "TabCnt", 0), 2);
  EXPECT_EQ(p.get_int("Editor", "ViewNumber", 0), 1);
  // The script does not set this one, so OK also stores values that nobody edited.
  EXPECT_EQ(p.get_int("Editor", "ColorNTag", 0), 65535);
  // Double-byte spaces belong to the Japanese interface.
  EXPECT_EQ(p.get_int("Editor", "ViewDSpace", 7), 7);
  // The Japanese interface edits the J fonts and the double-byte spaces.
  r = run("frame start\nview custom msg Sans 11 ok ViewDSpace=1\nframe close\n", "ja");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "message 2037 \"msglist\"\nrecalc log\nresult 1\n")) << r.out;
  kzsettings::Profile ja = profile();
  EXPECT_EQ(ja.get_string("Window", "JFNameMsg"), "Sans");
  EXPECT_EQ(ja.get_int("Window", "JFSizeMsg", 0), 11);
  EXPECT_EQ(ja.get_string("Window", "EFNameMsg", "none"), "none");
  EXPECT_EQ(ja.get_int("Editor", "ViewDSpace", 0), 1);
}

TEST_F(OptionDialogs, UserFunctionFileBrowseTakesTheChosenFile) {
  const std::string funcs = (dir_ / "funcs.txt").string();
  std::ofstream(funcs) << "[YiiEd EXTENDED KEYWORD_FILE]\n";
  // The answer for the file dialog is given before the command that opens it, once for Cancel and
  // once for the chosen file.
  auto r = run("frame start\nframe filedlg cancel\nview custom edit Monospace 8 ok ufunbrowse\nframe filedlg " + funcs +
               "\nview custom edit Monospace 8 ok ufunbrowse\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // An open dialog for text files; Cancel leaves the field empty.
  EXPECT_TRUE(has(r.out, "filedialog open ext \"\" name \"*.txt\" filter 0 multi 0 help 0\nufunfile \"\"\n")) << r.out;
  // The setting holds the path in its converted form, not as the host writes it.
  const std::string win = kzsys::from_native(funcs);
  EXPECT_EQ(profile().get_string("Editor", "UFunFile"), win);
}

TEST_F(OptionDialogs, IncludeAndEnvironmentFoldersThroughTheFolderDialog) {
  fs::create_directories(dir_ / "cc");
  fs::create_directories(dir_ / "inc");
  const std::string cc = dir_.string() + "/cc";
  // Three visits to the same page: a browse that is cancelled, one that adds a folder and sets the
  // environment, and a bare one that shows what was kept.
  auto r = run("frame start\nview incenv 1 browse " + cc + " cancel\nview incenv 1 browse " + cc + " add " +
               dir_.string() + "/inc Env=KVLANG=SJIS;TMP=/tmp\nview incenv 1\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string win = cc;
  // Settings hold backslashes. The probe's output doubles them, which is why the checks on r.out
  // have four in the source where a setting has two.
  for (char& c : win)
    if (c == '/') c = '\\';
  // The family's own folder follows the compiler folder at once; the added
  // folder comes after it.
  EXPECT_TRUE(has(r.out, "cc\\\\lib\\\\817\\\\include\"\nresult 2\n")) << r.out;
  EXPECT_TRUE(has(r.out, "include 1 1 \"")) << r.out;
  // The newline right after the 1 matches only the bare third command; the first two go on with
  // "browse".
  const size_t last = r.out.find("> view incenv 1\n");
  ASSERT_NE(last, std::string::npos);
  const std::string after = r.out.substr(last);
  EXPECT_TRUE(has(after, "cc\\\\lib\\\\817\\\\include\"\ninclude 1 1 ")) << after;
  kzsettings::Profile p = profile();
  EXPECT_EQ(p.get_string("Options\\CompOptQcc817", "CompInsDir"), win);
  // The list is split at the semicolon: KVLANG=SJIS becomes Env0 and TMP=/tmp the second entry,
  // with a count of 2.
  EXPECT_EQ(p.get_int("Options\\EnvQcc817", "EnvCnt", 0), 2);
  EXPECT_EQ(p.get_string("Options\\EnvQcc817", "Env0"), "KVLANG=SJIS");
  // The option files name the new folder.
  EXPECT_TRUE(has(read(defaults() / "PQCC817CHK.opt"), "-I \"" + win + "\\lib\\817\\include\" "));
}

TEST_F(OptionDialogs, MenuCommandsOpenTheDialogs) {
  const std::string cpj = make_project();
  // Each nextdlg line sets the answer for the dialog that the following command opens, so it has
  // to come first. The tree before "view filemenu" shows the state after the main menu's commands
  // alone, the one after it the file menu's effect.
  auto r = run("frame start " + cpj +
               "\nframe enabled 32802 32808 32887 32909\nframe click a.c\n"
               "frame nextdlg ok\nframe cmd 32802\nframe nextdlg cancel\nframe cmd 32808\n"
               "frame nextdlg cancel\nframe cmd 32887\nframe nextdlg cancel\nframe cmd 32909\nframe tree\n"
               "view filemenu 32808 ok WarningLevel=4\nframe tree\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* id : {"32802", "32808", "32887", "32909"})
    EXPECT_TRUE(has(r.out, std::string("cmd ") + id + " enabled 1")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 65115 -> ok\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 807 -> cancel\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 65134 -> cancel\n")) << r.out;
  // The main menu's commands work on the project even with a marked file;
  // the file menu's on the marked member, which then has its own options.
  const size_t menu = r.out.find("> view filemenu");
  ASSERT_NE(menu, std::string::npos);
  EXPECT_TRUE(has(r.out.substr(0, menu), "item 2 \"a.c\" image 5 sel 1")) << r.out;
  EXPECT_TRUE(has(r.out.substr(menu), "item 32808 enabled 1\ndone\n")) << r.out;
  EXPECT_TRUE(has(r.out.substr(menu), "item 2 \"a.c\" image 10 sel 1")) << r.out;
  EXPECT_TRUE(has(read(dir_ / "w" / "P" / "Options" / "c" / "PCCDRIVECMPa.opt"), "-w 4 "));
  // The warning level set on the member must not reach the project's own file.
  EXPECT_EQ(read(dir_ / "w" / "P" / "PCCDRIVECMP.opt").find("-w 4 "), std::string::npos);
}

TEST_F(OptionDialogs, PicturesInBothLanguages) {
  // The Japanese picture needs a run of its own, as the language is an argument of the probe and
  // holds for the whole script.
  auto r = run(
      "frame start\nview shot opt_en optsheet\nview shot comp compdlg\nview shot custom custom\n"
      "view shot incenv incenv\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run("frame start\nview shot opt_ja optsheet\nframe close\n", "ja");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The customise sheet gives two pictures, one with the suffix -editor. The size check shows only
  // that a picture of some substance was saved, not what is on it.
  for (const char* f : {"opt_en", "comp", "custom", "custom-editor", "incenv", "opt_ja"})
    EXPECT_GT(fs::file_size(dir_ / "shots" / (std::string(f) + ".png")), 1000u) << f;
}

}  // namespace optdlg
