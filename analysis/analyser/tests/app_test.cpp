// The analyser's start-up end to end: anaprobe's "app start" over a tool
// root of the test (bin/anaview, the string tables), with the registry of
// the test; the histories and the explicit file-type registration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;
using kzsettings::Registry;
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;

namespace {

// Drives anaprobe in a scratch folder and checks both the lines it prints and the registry and
// files it leaves. A test passes its script to probe() and looks for whole output lines with
// has_line(). Runs within one test share the folder, so a later probe() starts from the registry
// and data files of the earlier ones; the install-folder and version tests depend on that order.
// Those two also open Registry objects on the same store, to seed values before a run and to read
// them back after it.
const char kKey[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer";

class AppProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable string; the unique name keeps
    // tests running side by side apart.
    std::string t = (fs::temp_directory_path() / "anaappXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    // copy_file throws when its source is absent, so a KVTOOL that doesn't lead to a tool tree
    // stops the test here.
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script, std::vector<std::string> options = {}) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the tool starts. A second call replaces the script but leaves the registry and data
    // folder.
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "XDG_DATA_HOME=" + (dir_ / "data").string()};
    std::vector<std::string> argv{kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  // The newline put in front lets the first line match too, and the one after makes the match end
  // with the line: "result\t2" is not found in "result\t21\n".
  static bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
  }
  std::string root_text() const { return kzsys::from_native((dir_ / "root").string()); }
  fs::path dir_;
};

TEST_F(AppProbe, Switches) {
  struct Case {
    const char* args;
    const char* switches;
    const char* project;
  };
  // Names count in either case and after '/' or '-', and "-@E" also sets english. A leading slash
  // doesn't rule out a project: /home/u/p.anp is one, /Unknown.Anp is not. Given /x/c.cpj and then
  // /x/y.anp, the second is expected.
  const Case cases[] = {
      {"/TOOLVIEW -english /d /Hide /test /home/u/p.anp", "switches toolview=1 english=1 d=1 hide=1 test=1",
       "project\t/home/u/p.anp"},
      {"-@E C:\\p\\x.PRJ", "switches toolview=0 english=1 d=0 hide=0 test=0", "project\tC:\\p\\x.PRJ"},
      {"/Unknown.Anp /nope -x", "switches toolview=0 english=0 d=0 hide=0 test=0", "project\t-"},
      {"/x/c.cpj /x/y.anp", "switches toolview=0 english=0 d=0 hide=0 test=0", "project\t/x/y.anp"},
  };
  for (const Case& c : cases) {
    auto r = probe(std::string("app start ") + c.args + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, c.switches)) << c.args << "\n" << r.out;
    EXPECT_TRUE(has_line(r.out, c.project)) << c.args << "\n" << r.out;
  }
  auto r = probe("app start /TEST\n");
  EXPECT_TRUE(has_line(r.out, "box\tinfo\t2707\tanaview runs in test mode.")) << r.out;
}

TEST_F(AppProbe, LanguageMatrix) {
  struct Case {
    const char* user;
    const char* system;
    bool english;
    const char* language;
  };
  // The UI is Japanese only when user and system are both "ja" and -ENGLISH is not given.
  // japanese-system follows the system language alone, so it stays 1 in the second row although
  // the UI is English.
  const Case cases[] = {
      {"ja", "ja", false, "language ui=ja japanese-system=1 english-texts=0 japanese-defaults=1"},
      {"ja", "ja", true, "language ui=en japanese-system=1 english-texts=1 japanese-defaults=0"},
      {"ja", "en", false, "language ui=en japanese-system=0 english-texts=1 japanese-defaults=0"},
      {"en", "ja", false, "language ui=en japanese-system=0 english-texts=1 japanese-defaults=0"},
      {"en", "en", true, "language ui=en japanese-system=0 english-texts=1 japanese-defaults=0"},
  };
  for (const Case& c : cases) {
    auto r = probe(std::string("app start") + (c.english ? " -ENGLISH" : "") + "\n",
                   {"--lang", c.user, "--system-lang", c.system});
    EXPECT_TRUE(has_line(r.out, c.language)) << c.user << c.system << c.english << "\n" << r.out;
  }
  // The Japanese strings missing: the start stops.
  fs::remove(dir_ / "root/lib/strings/anaview.ja.txt");
  // remove just returns false when there is no such file, so this works in either case, and the
  // last check then speaks for the stopped start alone.
  fs::remove(dir_ / "root/lib/CKWFileEx.txt");
  auto r = probe("app start\n", {"--lang", "ja", "--system-lang", "ja"});
  EXPECT_TRUE(has_line(r.out, "box\tplain\t0\tCannot load resource.")) << r.out;
  EXPECT_TRUE(has_line(r.out, "result\t0"));
  EXPECT_FALSE(fs::exists(dir_ / "root/lib/CKWFileEx.txt"));
}

TEST_F(AppProbe, InstallFolderKeywordFilesAndToolRoot) {
  auto r = probe("app start\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has_line(r.out, "installdir\t" + root_text())) << r.out;
  EXPECT_TRUE(has_line(r.out, "toolroot\t" + root_text())) << r.out;
  Registry reg((dir_ / "registry").string());
  Value v;
  ASSERT_EQ(reg.get(Root::current_user, std::string(kKey) + "\\StartUp", "InstallDir", v), Status::ok);
  EXPECT_EQ(v.data, root_text());
  struct File {
    const char* name;
    size_t words;
  };
  // words leaves out the header line: 43 means 44 lines in the file, and 0 means the header alone.
  const File files[] = {{"CKWFileEx.txt", 43}, {"CppKWFileEx.txt", 30}, {"AsmKWFileEx.txt", 1},
                        {"ExtKWFileEx.txt", 0}, {"FuncDefKWFileEx.txt", 0}};
  for (const File& f : files) {
    EXPECT_TRUE(has_line(r.out, std::string("keyword\t") + f.name + "\tcreated")) << r.out;
    // Made in the user's data folder, never in the tool root.
    EXPECT_FALSE(fs::exists(dir_ / "root/lib" / f.name)) << f.name;
    // A file that can't be opened yields no lines, so the size check below fails before lines[0]
    // is read.
    std::ifstream in(dir_ / "data/kzsuite" / f.name);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), f.words + 1) << f.name;
    EXPECT_EQ(lines[0], "[YiiEd EXTENDED KEYWORD_FILE]");
  }
  std::ofstream(dir_ / "root/lib/AsmKWFileEx.txt") << "mine\n";
  // This folder differs from the one given by --root, so the installdir line of the next run shows
  // that a stored value wins over the option.
  ASSERT_EQ(reg.set(Root::current_user, std::string(kKey) + "\\StartUp", "InstallDir", Value::sz("X:\\Tools")),
            Status::ok);
  r = probe("app start\n");
  for (const File& f : files) EXPECT_TRUE(has_line(r.out, std::string("keyword\t") + f.name + "\tkept")) << r.out;
  EXPECT_EQ(kztest::read_file(dir_ / "root/lib/AsmKWFileEx.txt"), "mine\n");
  EXPECT_TRUE(has_line(r.out, "installdir\tX:\\Tools")) << r.out;
  // The tool root's file alone is kept too; the others are made again.
  fs::remove_all(dir_ / "data");
  r = probe("app start\n");
  EXPECT_TRUE(has_line(r.out, "keyword\tAsmKWFileEx.txt\tkept")) << r.out;
  EXPECT_TRUE(has_line(r.out, "keyword\tCKWFileEx.txt\tcreated")) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "data/kzsuite/AsmKWFileEx.txt"));
}

TEST_F(AppProbe, ProgramVersionCleansTheWindowSettings) {
  Registry reg((dir_ / "registry").string());
  const std::string key = kKey;
  // BS-Bar2 is left out on purpose of the check: Bar0 and Bar1 lie before the gap, Bar3 behind it.
  for (const char* sub : {"\\BarSize", "\\BarState\\BS", "\\BarState\\BS-Summary", "\\BarState\\BS-Bar0",
                          "\\BarState\\BS-Bar1", "\\BarState\\BS-Bar3", "\\Options"})
    ASSERT_EQ(reg.set(Root::current_user, key + sub, "x", Value::dword(1)), Status::ok);
  ASSERT_EQ(reg.set(Root::current_user, key, "Version", Value::sz("50.9.0.0")), Status::ok);
  auto r = probe("app start\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The run is another process; opening the store anew means the checks don't depend on whether an
  // already open Registry follows its writes.
  Registry after((dir_ / "registry").string());
  for (const char* gone : {"\\BarSize", "\\BarState\\BS", "\\BarState\\BS-Summary", "\\BarState\\BS-Bar0",
                           "\\BarState\\BS-Bar1"})
    EXPECT_EQ(after.key_exists(Root::current_user, key + gone), Status::absent) << gone;
  // The deletion stops at the first missing number; other keys stay.
  EXPECT_EQ(after.key_exists(Root::current_user, key + "\\BarState\\BS-Bar3"), Status::ok);
  EXPECT_EQ(after.key_exists(Root::current_user, key + "\\Options"), Status::ok);
  Value v;
  ASSERT_EQ(after.get(Root::current_user, key, "Version", v), Status::ok);
  EXPECT_EQ(v.data, "50.10.0.0");
  // The same version again changes nothing.
  ASSERT_EQ(after.set(Root::current_user, key + "\\BarSize", "x", Value::dword(2)), Status::ok);
  probe("app start\n");
  Registry again((dir_ / "registry").string());
  EXPECT_EQ(again.key_exists(Root::current_user, key + "\\BarSize"), Status::ok);
  // The start wrote nothing below HKEY_CLASSES_ROOT; the explicit action does.
  EXPECT_EQ(again.key_exists(Root::classes_root, ".anp"), Status::absent);
  r = probe("app start /D\napp register-types\n");
  Registry types((dir_ / "registry").string());
  ASSERT_EQ(types.get(Root::classes_root, ".anp", "", v), Status::ok);
  EXPECT_EQ(v.data, "Analyzer.anp");
  ASSERT_EQ(types.get(Root::classes_root, "Analyzer.anp\\shell\\open\\command", "", v), Status::ok);
  // The shell puts the opened file in place of %1, and the quotes keep a path with blanks one
  // argument.
  EXPECT_EQ(v.data, root_text() + "\\bin\\anaview /D \"%1\"");
  ASSERT_EQ(types.get(Root::classes_root, "Analyzer.q\\DefaultIcon", "", v), Status::ok);
  EXPECT_EQ(v.data, root_text() + "\\bin\\anaview,12");
}

TEST_F(AppProbe, FindHistories) {
  std::string script;
  // The history holds 16 entries. Adding t0 to t16 drops t0; t5 again only moves to the front; T5
  // differs by case, counts as new and pushes out t1. That leaves T5, t5, then t16 down to t2
  // without a second t5.
  for (int i = 0; i < 17; ++i) script += "history text add t" + std::to_string(i) + "\n";
  script += "history text add t5\nhistory text add T5\nhistory text list\n";
  script += "history folder add C:\\A\nhistory folder add c:\\a\nhistory folder list\n";
  // The text has 20 characters and needs 21 with its terminator. A size of 10 gives 21 and no
  // text, 21 gives the text, and entry 1 doesn't exist, so it gives -1.
  script += "history type add twenty-characters-xx\nhistory type get 0 10\nhistory type get 0 21\nhistory type get 1 50\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t list = r.out.find("> history text list\n");
  ASSERT_NE(list, std::string::npos);
  std::string expected = "> history text list\nentry\tT5\nentry\tt5\n";
  for (int i = 16; i >= 2; --i)
    if (i != 5) expected += "entry\tt" + std::to_string(i) + "\n";
  EXPECT_EQ(r.out.substr(list, expected.size()), expected);
  // Folders compare without case, so c:\a replaces C:\A. The closing "> " is the echo of the next
  // command and proves that no second entry follows.
  EXPECT_NE(r.out.find("> history folder list\nentry\tc:\\a\n> "), std::string::npos) << r.out;
  EXPECT_TRUE(has_line(r.out, "result\t21\t")) << r.out;
  EXPECT_TRUE(has_line(r.out, "result\t21\ttwenty-characters-xx"));
  EXPECT_TRUE(has_line(r.out, "result\t-1\t"));
}

}  // namespace
