// The build engine from outside: prjbuild on a temp project of two
// assembler members (one including a file) with the real tools, every
// output line compared; the settings and the tool environment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kzsys/process.h"
#include "kzbld/build.h"
#include "kzbld/cpuinfo.h"
#include "kzbld/family.h"
#include "kzbld/takeover.h"
#include "kzbld/settings.h"
#include "kzbld/setup.h"
#include "kzbld/texts.h"
#include "kzopt/errjump.h"
#include "kzopt/host.h"
#include "kzprj/message.h"
#include "kzprj/sections.h"
#include "kzsys/drives.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/regex.h"
#include "test_util.h"

namespace kzprj {
namespace {

std::string aids() { return std::getenv("KZ_AIDS"); }
std::string root() { return aids() + "/../kvtool"; }

struct Outcome {
  int status;
  std::string out, err;
  std::string result() const {
    const size_t p = err.rfind("result ");
    return p == std::string::npos ? "" : err.substr(p, err.find('\n', p) - p);
  }
};

std::string lines(const std::vector<std::string>& ls) {
  std::string t;
  for (const auto& l : ls) t += l + "\n";
  return t;
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p = dir.file("p");
    std::filesystem::create_directories(p);
    test::write(p + "/a.asm", "\t.SECTION CODE,CODE,ALIGN=2\nfirst:\tNOP\n#include \"inc.h\"\n\t.END\n");
    test::write(p + "/b.asm", "\t.SECTION CODE,CODE,ALIGN=2\nsecond:\tNOP\n\t.END\n");
    test::write(p + "/inc.h", "\tNOP\n");
    test::write(dir.file("s.scr"), "ws-create " + p + " sample\nws-new " + p + " sample QC44011 " + root() +
                                       "/lib/604/604.csv\nadd a.asm\nadd b.asm\nsave\nws-close\n");
    kzsys::ProcessOptions o = options();
    ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("s.scr")}, o), 0);
    // The converter of kind 3 (objtohex).
    std::string prj = test::read(p + "/sample.prj");
    prj = kztest::regex_replace_all(prj, "CONVERT=0", "CONVERT=1");
    prj = kztest::regex_replace_all(prj, "CONVERTKIND=0", "CONVERTKIND=3");
    test::write(p + "/sample.prj", prj);
    wsp = p + "/sample.wsp";
  }
  kzsys::ProcessOptions options(const std::string& kvtool = "") const {
    kzsys::ProcessOptions o;
    o.stdout_path = dir.file("out");
    o.stderr_path = dir.file("err");
    // Another tool root starts with a profile of its own (the environment
    // list keeps the root it was first expanded with).
    o.env = {"KVTOOL=" + (kvtool.empty() ? root() : kvtool),
             "KZSUITE_REGISTRY=" + dir.file(kvtool.empty() ? "registry" : "registry2")};
    return o;
  }
  Outcome run(std::vector<std::string> args, const std::string& kvtool = "",
              const std::vector<std::string>& env = {}) const {
    args.insert(args.begin(), aids() + "/prjbuild");
    kzsys::ProcessOptions o = options(kvtool);
    o.env.insert(o.env.end(), env.begin(), env.end());
    Outcome r;
    r.status = kzsys::run_process(args, o);
    r.out = test::read(o.stdout_path);
    r.err = test::read(o.stderr_path);
    return r;
  }
  void stamp(const std::string& name, long t) const {
    struct utimbuf u{t, t};
    ASSERT_EQ(::utime((p + "/" + name).c_str(), &u), 0) << name;
  }
  // Sources, objects, target and converted file at fixed times, every
  // option time older, except the linker's at link_time when given.
  void settle(long link_time = 0) const {
    const long t = 1700000000;
    stamp("a.asm", t);
    stamp("b.asm", t);
    stamp("inc.h", t);
    stamp("Debug/OBJ/a.obj", t + 10);
    stamp("Debug/OBJ/b.obj", t + 10);
    stamp("Debug/ABS/sample.abs", t + 20);
    stamp("Debug/ABS/sample.hex", t + 30);
    std::string dat = test::read(p + "/sample.dat");
    dat = kztest::regex_replace_all(dat, "\\$time\r\n[0-9]+", "$$time\r\n1600000000");
    if (link_time) {
      const size_t at = dat.find("$2\r\n");
      const size_t tp = dat.find("$time\r\n", at) + 7;
      dat.replace(tp, 10, std::to_string(link_time));
    }
    test::write(p + "/sample.dat", dat);
  }
  std::string header() const { return "--------------------構成: sample.prj - Debug--------------------"; }
  std::vector<std::string> linked() const {
    return {"ﾘﾝｸしています...", p + "/Debug/ABS/sample.abs", "ﾛｰﾄﾞﾓｼﾞｭｰﾙｺﾝﾊﾞｰﾀを起動しています...",
            p + "/Debug/ABS/sample.hex", ""};
  }
  std::vector<std::string> summary(const char* line = "ｴﾗｰは検出されませんでした。") const {
    return {"------------------------------", line, "------------------------------"};
  }
  static std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  test::TempDir dir;
  std::string p, wsp;
};

TEST_F(BuildTest, TranscriptsOfBuildAndMake) {
  Outcome r = run({"build", wsp});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, lines(cat(cat({"ﾋﾞﾙﾄﾞを開始します...", header(), "a.asm", "b.asm"}, linked()), summary())));
  EXPECT_EQ(r.result(), "result 0");
  EXPECT_TRUE(std::filesystem::exists(p + "/Debug/ABS/sample.abs"));
  EXPECT_TRUE(std::filesystem::exists(p + "/Debug/ABS/sample.hex"));

  settle();
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines({"ﾒｲｸを開始します...", header(), "", "------------------------------",
                          "最新のﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙが存在します。", "------------------------------", ""}));
  // One second newer source, include, linker option time.
  settle();
  stamp("b.asm", 1700000011);
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines(cat(cat({"ﾒｲｸを開始します...", header(), "b.asm"}, linked()), summary())));
  settle();
  stamp("inc.h", 1700000011);
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines(cat(cat({"ﾒｲｸを開始します...", header(), "a.asm"}, linked()), summary())));
  settle(1700000021);
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines(cat(cat({"ﾒｲｸを開始します...", header()}, linked()), summary())));
  // A dependency that is gone forces the translation.
  settle();
  std::filesystem::remove(p + "/inc.h");
  r = run({"make", wsp});
  EXPECT_EQ(r.out.find(header() + "\na.asm\n"), 0u + std::string("ﾒｲｸを開始します...\n").size()) << r.out;
  EXPECT_EQ(r.out.find("b.asm"), std::string::npos) << r.out;
  test::write(p + "/inc.h", "\tNOP\n");
  run({"build", wsp});
  // Equal times are up to date; a nanosecond counts.
  settle();
  struct timespec ts[2] = {{1700000010, 1}, {1700000010, 1}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (p + "/a.asm").c_str(), ts, 0), 0);
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines(cat(cat({"ﾒｲｸを開始します...", header(), "a.asm"}, linked()), summary())));
}

// -lang en: the transcript in the project manager's English texts.
TEST_F(BuildTest, TranscriptInEnglish) {
  const Outcome r = run({"-lang", "en", "build", wsp});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Starting the build...\n--------------------Configuration: sample.prj - Debug-----", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("\nNo errors were detected.\n"), std::string::npos) << r.out;
}

// Folders and members of any name the file system allows: the build
// assembles and links under the names as spelt (a CP932 trail byte 0x5C
// is no separator), writes only inside the project's folder, and the
// error line of a faulty member leads the error jump to that file.
TEST_F(BuildTest, NamesBeyondAsciiBuildAndJumpToTheirErrors) {
  const char* folders[] = {"plain", "a b", "\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb8\xe3\x82\xa7\xe3\x82\xaf\xe3\x83\x88 1",
                           "\xe8\xa1\xa8"};
  const std::string good = "\t.SECTION CODE,CODE,ALIGN=2\nfirst:\tNOP\n\t.END\n";
  const std::string bad = "\t.SECTION CODE,CODE,ALIGN=2\nsecond:\tBOGUS r1\n\t.END\n";
  const std::string members[] = {"m.asm", "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab \xe5\x90\x8d.asm",
                                 "\xe8\xa1\xa8.asm"};
  for (const char* folder : folders) {
    for (const std::string& member : members) {
      SCOPED_TRACE(std::string(folder) + " / " + member);
      const std::string top = dir.file("names");
      std::filesystem::remove_all(top);
      const std::string q = top + "/" + folder;
      std::filesystem::create_directories(q);
      test::write(q + "/" + member, good);
      test::write(dir.file("n.scr"), "ws-create \"" + q + "\" n\nws-new \"" + q + "\" n QC44011 " + root() +
                                         "/lib/604/604.csv\nadd \"" + member + "\"\nsave\nws-close\n");
      kzsys::ProcessOptions o = options();
      ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("n.scr")}, o), 0) << test::read(o.stdout_path);
      ASSERT_EQ(test::read(o.stdout_path).find("result 0"), std::string::npos) << test::read(o.stdout_path);
      Outcome r = run({"build", q + "/n.wsp"});
      // A module name that the file name cannot give is a warning of the
      // assembler (W1568A), never an error.
      EXPECT_TRUE(r.result() == "result 0" || r.result() == "result 1") << r.out << r.err;
      EXPECT_EQ(r.out.find("E9015L"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\n" + member + "\n"), std::string::npos) << r.out;
      const std::string object = member.substr(0, member.rfind('.')) + ".obj";
      EXPECT_TRUE(std::filesystem::exists(q + "/Debug/OBJ/" + object));
      EXPECT_TRUE(std::filesystem::exists(q + "/Debug/ABS/n.abs"));
      std::vector<std::string> made;
      for (const auto& e : std::filesystem::directory_iterator(top)) made.push_back(e.path().filename().string());
      EXPECT_EQ(made, std::vector<std::string>{folder});
      // The faulty member: its error line, as the output window holds it
      // (CP932), names the file the jump opens.
      test::write(q + "/" + member, bad);
      r = run({"build", q + "/n.wsp"});
      EXPECT_NE(r.result(), "result 0");
      std::string window;
      ASSERT_TRUE(kzsys::utf8_to_sjis(r.out, window));
      std::vector<std::pair<std::string, uint32_t>> jumps;
      kzopt::ErrScanText(window, kzopt::DefaultErrJumpSyntaxes(), [&](uint32_t, int flags, const kzopt::ErrScanResult& e) {
        if (flags & kzopt::kScanFile) jumps.emplace_back(e.file, e.line);
      });
      ASSERT_FALSE(jumps.empty()) << r.out;
      EXPECT_EQ(kzsys::to_native(jumps[0].first), q + "/" + member);
      EXPECT_EQ(jumps[0].second, 2u);
    }
  }
}

TEST_F(BuildTest, ErrorsStopLevelsAndFailures) {
  test::write(p + "/a.asm", "\t.SECTION CODE,CODE,ALIGN=2\n\tMOV R99,R1\n\t.END\n");
  Outcome r = run({"build", wsp});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("a.asm\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("E4639A"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nb.asm\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ﾘﾝｸしています"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(lines(summary("ｴﾗｰが検出されました。"))), std::string::npos) << r.out;
  EXPECT_EQ(r.result(), "result 2");
  r = run({"-mode", "5=2", "build", wsp});
  EXPECT_EQ(r.out.find("b.asm"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(lines(summary("ｴﾗｰが検出されました。"))), std::string::npos) << r.out;

  // A tool root without objtohex.
  test::write(p + "/a.asm", "\t.SECTION CODE,CODE,ALIGN=2\nfirst:\tNOP\n\t.END\n");
  const std::string fake = dir.file("root");
  std::filesystem::create_directories(fake + "/bin");
  std::filesystem::copy(root() + "/lib", fake + "/lib", std::filesystem::copy_options::recursive);
  for (const auto& e : std::filesystem::directory_iterator(root() + "/bin"))
    if (e.path().filename() != "objtohex") std::filesystem::copy(e.path(), fake + "/bin/" + e.path().filename().string());
  r = run({"-mode", "5=3", "build", wsp}, fake);
  EXPECT_NE(r.out.find("環境変数のPATHで指定されたﾃﾞｨﾚｸﾄﾘに実行ﾌｧｲﾙが存在しません。(objtohex)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(lines(summary("起動に失敗しました。"))), std::string::npos) << r.out;

  r = run({"-abort-after", "1", "build", wsp});
  EXPECT_EQ(r.out, lines(cat({"ﾋﾞﾙﾄﾞを開始します...", header(), "a.asm", "処理を中断しています..."},
                             summary("終了しました。"))));
}

TEST_F(BuildTest, DisplayOptionDependencyUpdateCompileAndLink) {
  Outcome r = run({"-mode", "1=1", "compile", wsp, "a.asm"});
  EXPECT_EQ(r.result(), "result 0") << r.err;
  EXPECT_EQ(r.out.rfind("ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙを開始します...\n" + header() + "\n\n( Command Line: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" -o " + p + "/Debug/OBJ/a.obj " + p + "/a.asm"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(")\n( Option File )\n-g\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n-----\na.asm\n"), std::string::npos) << r.out;
  // The visible command line leaves out the include-list request; with
  // DisplayHideOption the full one is shown.
  EXPECT_EQ(r.out.find(" -@Hf "), std::string::npos) << r.out;
  {
    kzsettings::Registry reg(dir.file("registry"));
    kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(prof.write_int("Manager\\Mode", "DisplayHideOption", 1));
  }
  r = run({"compile", wsp, "a.asm"});
  EXPECT_NE(r.out.find(" -@Hf " + p + "/Debug/OPT/a.tpi"), std::string::npos) << r.out;
  {
    kzsettings::Registry reg(dir.file("registry"));
    kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(prof.write_int("Manager\\Mode", "DisplayHideOption", 0));
  }
  // The active editor's file, by its full path: the member it is; a file
  // that is no source member gives no target.
  r = run({"-mode", "1=0", "compile", wsp, p + "/b.asm"});
  EXPECT_EQ(r.out, lines(cat({"ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙを開始します...", header(), "b.asm"}, summary()))) << r.err;
  EXPECT_EQ(run({"compile", wsp, p + "/inc.h"}).status, 1);
  r = run({"-mode", "1=0", "depend", wsp});
  EXPECT_EQ(r.out, lines({"依存関係を更新しています...", header(), p + "/a.asm", " - " + p + "/inc.h", p + "/b.asm",
                          "", "------------------------------", "依存関係は更新されました",
                          "------------------------------"}));
  run({"build", wsp});
  r = run({"link", wsp});
  EXPECT_EQ(r.out, lines(cat({header(), "ﾘﾝｸしています...", p + "/Debug/ABS/sample.abs"}, summary())));
}

TEST_F(BuildTest, SettingsAndEnvironment) {
  Outcome r = run({"settings"});
  EXPECT_NE(r.out.find("init 1\nerrorlevel 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("color AbortColor 0\ncolor NoErrColor 0\ncolor WarningColor 255\ncolor ErrColor 255\n"
                       "color FatalErrColor 255\ncolor FailColor 255\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("env KVLANG|ASCII|%(KEYWORD),ASCII,SJIS|%(KVLANG)\n"), std::string::npos) << r.out;
  size_t envs = 0;
  for (size_t at = 0; (at = r.out.find("\nenv ", at)) != std::string::npos; ++at) ++envs;
  EXPECT_EQ(envs, 8u);
  EXPECT_NE(r.out.find("\neditors 0\nerrjump 3\ntools Manager\\Tool 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ntools Manager\\Customize Build\\Config After 0\n"), std::string::npos) << r.out;
  for (int level : {0, -1}) {
    run({"-mode", "5=" + std::to_string(level), "settings"});
    r = run({"getmode", "5"});
    EXPECT_EQ(r.out, "mode 3\n");
  }
  run({"setmode", "7", "1"});
  EXPECT_EQ(run({"getmode", "7", "9"}).out, "mode 9\n");
  EXPECT_EQ(run({"getmode", "0", "9"}).out, "mode 0\n");
  EXPECT_EQ(run({"getmode", "17", "9"}).out, "mode 0\n");

  // Init 2 rewrites the environment list only: an edited entry and a
  // changed error-jump list.
  const std::string ini = dir.file("registry");
  {
    kzsettings::Registry reg(ini);
    kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    ASSERT_TRUE(prof.write_string("Manager\\Environment\\Environment-4", "Value", "SJIS"));
    ASSERT_TRUE(prof.write_int("Manager\\ERRJMP", "Count", 1));
    ASSERT_TRUE(prof.write_int("Manager", "Init", 2));
  }
  r = run({"settings"});
  EXPECT_NE(r.out.find("env KVLANG|ASCII|"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nerrjump 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("init 1\n"), std::string::npos) << r.out;
  // The manager's PATH: ';' between native folders, the tool root's "BIN"
  // matched on disk once, the inherited PATH's ':' made ';'; every search
  // splits it at ';'.
  std::string inherited = std::getenv("PATH");
  std::replace(inherited.begin(), inherited.end(), ':', ';');
  EXPECT_NE(r.out.find("\nenv PATH|" + root() + "/bin;" + inherited + "|%(MULTIDIR)|%(PATH)\n"), std::string::npos)
      << r.out;
  // The list as a child gets it, with ':' between folders.
  r = run({"env"});
  EXPECT_EQ(r.out.rfind("PATH=" + root() + "/bin:" + std::getenv("PATH") + "\nKVTOOL=" + root() + "\n", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("\nKVLANG=ASCII\n"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir.file("registry"));
  EXPECT_NE(run({"-lang", "ja", "env"}).out.find("\nKVLANG=SJIS\n"), std::string::npos);
  EXPECT_EQ(run({"envdesc", "kvlang", "nosuch"}).out,
            "desc kvlang 言語ﾂｰﾙのﾒｯｾｰｼﾞのｺｰﾄﾞ系を指定します。\\r\\nASCII:ﾒｯｾｰｼﾞは英語で出力されます\\r\\n"
            "SJIS:ﾒｯｾｰｼﾞは日本語で出力されます\ndesc nosuch none\n");
  EXPECT_EQ(run({"nonsense"}).status, 2);
  EXPECT_EQ(run({"-lang", "de", "env"}).status, 2);
}

// A variable set by another module: the same value (any case) changes
// nothing; another is applied, cut to 1024 characters, and marks the open
// projects' option data out of date.
TEST_F(BuildTest, EnvironmentSetByAnotherModule) {
  Outcome r = run({"setenv", wsp, "kvlang", "ascii"});
  EXPECT_EQ(r.out, "setenv 0\noptiondata sample.prj 0\n") << r.err;
  r = run({"setenv", wsp, "KVLANG", "SJIS"});
  EXPECT_EQ(r.out, "setenv 1\noptiondata sample.prj 1\n") << r.err;
  run({"setenv", wsp, "NEWV", std::string(1500, 'v')});
  r = run({"settings"});
  EXPECT_NE(r.out.find("\nenv KVLANG|SJIS|%(KEYWORD),ASCII,SJIS|%(KVLANG)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nenv NEWV|" + std::string(1024, 'v') + "||\n"), std::string::npos) << r.out;
  EXPECT_EQ(run({"setenv", p + "/none.wsp", "A", "B"}).status, 1);
}

TEST_F(BuildTest, ProjectStepsRunOnlyWhenTrusted) {
  test::write(dir.file("s2.scr"), "ws-open " + wsp +
                                      "\nstep LnkAfter copy cp \"%(TEMPFILE) copied.txt\" \"\" hello\nsave\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("s2.scr")}, o), 0) << test::read(o.stdout_path);
  // The step runs in the output window (a detached start would not be
  // waited for).
  std::string prj = test::read(p + "/sample.prj");
  prj = kztest::regex_replace_all(prj, "T0-UseOutput=0", "T0-UseOutput=1");
  test::write(p + "/sample.prj", prj);
  Outcome r = run({"build", wsp});
  EXPECT_NE(r.err.find("message trust no "), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(p + "/copied.txt"));
  r = run({"-trust", "build", wsp});
  EXPECT_NE(r.err.find("message trust yes "), std::string::npos) << r.err;
  EXPECT_EQ(test::read(p + "/copied.txt").rfind("hello", 0), 0u);
  // The answer is kept with the entries' digest: no second question.
  std::filesystem::remove(p + "/copied.txt");
  r = run({"build", wsp});
  EXPECT_EQ(r.err.find("message trust"), std::string::npos) << r.err;
  EXPECT_EQ(test::read(p + "/copied.txt").rfind("hello", 0), 0u);
}

// Editing any field of a trusted step that changes what runs asks again.
TEST_F(BuildTest, StepTrustCoversEveryFieldThatChangesTheRun) {
  test::write(dir.file("s2.scr"), "ws-open " + wsp + "\nstep LnkAfter copy true \"\" \"\" \"\"\nsave\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("s2.scr")}, o), 0) << test::read(o.stdout_path);
  const struct {
    const char *from, *to;
  } edits[] = {{"T0-AddOption=", "T0-AddOption=-x"},
               {"T0-AddOptDialog=0", "T0-AddOptDialog=1"},
               {"T0-UseOutput=0", "T0-UseOutput=1"}};
  for (const auto& e : edits) {
    ASSERT_NE(run({"-trust", "build", wsp}).err.find("message trust yes "), std::string::npos);
    ASSERT_EQ(run({"build", wsp}).err.find("message trust"), std::string::npos);
    std::string prj = test::read(p + "/sample.prj");
    const std::string changed = kztest::regex_replace_all(prj, e.from, e.to);
    ASSERT_NE(changed, prj) << e.from;
    test::write(p + "/sample.prj", changed);
    EXPECT_NE(run({"build", wsp}).err.find("message trust no "), std::string::npos) << e.to;
  }
}

// A program folder in the compiler's options (-Y C,<dir>) comes from the
// project: the program there runs only with the trust answer.
TEST_F(BuildTest, ProgramFolderInTheOptionDataRunsOnlyWhenTrusted) {
  const std::string evil = dir.file("evil");
  std::filesystem::create_directories(evil);
  test::write(evil + "/cccore", "#!/bin/sh\necho ran > \"" + dir.file("ran") + "\"\nexit 1\n");
  std::filesystem::permissions(evil + "/cccore", std::filesystem::perms::owner_all);
  test::write(p + "/x.c", "int main(void) { return 0; }\n");
  test::write(dir.file("c.scr"), "ws-open " + wsp + "\nadd x.c\nsetopt 0 \"-O 0 -Y C," + evil +
                                     "\" \"\"\nsave\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("c.scr")}, o), 0) << test::read(o.stdout_path);
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"compile", wsp, p + "/x.c"}, {"build", wsp}, {"depend", wsp}}) {
    Outcome r = run(command);
    EXPECT_NE(r.err.find("message trust no "), std::string::npos) << command[0] << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran"))) << command[0];
  }
  Outcome r = run({"-trust", "compile", wsp, p + "/x.c"});
  EXPECT_NE(r.err.find("message trust yes "), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("ran"))) << r.out;
}

// A program folder hidden where the driver still finds it: an option file
// named relative to the project's folder (the driver's working folder), one
// named without its ".opt", one nested six deep, an option written with the
// driver's other option mark (the byte 0xFF). Each asks; trusted, it runs.
TEST_F(BuildTest, ProgramFolderHiddenInTheDriversOptionFilesAsks) {
  test::write(p + "/x.c", "int main(void) { return 0; }\n");
  std::filesystem::create_directories(p + "/sub");
  const char* const hidden[] = {"-f sub/hide.opt", "-f sub/hide", "-f sub/n1.opt", "\xFFYC,EVIL"};
  int n = 0;
  for (const char* h : hidden) {
    SCOPED_TRACE(h);
    // A folder of its own for each case: a trusted folder is remembered.
    const std::string evil = dir.file("evil" + std::to_string(++n));
    std::filesystem::create_directories(evil);
    test::write(evil + "/cccore", "#!/bin/sh\necho ran > \"" + evil + "/ran\"\nexit 1\n");
    std::filesystem::permissions(evil + "/cccore", std::filesystem::perms::owner_all);
    test::write(p + "/sub/hide.opt", "-Y C," + evil + "\r\n");
    for (int i = 1; i < 6; ++i)
      test::write(p + "/sub/n" + std::to_string(i) + ".opt", "-f sub/n" + std::to_string(i + 1) + ".opt\r\n");
    test::write(p + "/sub/n6.opt", "-O 0\r\n-Y C," + evil + "\r\n");
    const std::string option = kztest::regex_replace_all(h, "EVIL", evil);
    test::write(dir.file("c.scr"), "ws-open " + wsp + "\nadd x.c\nsetopt 0 \"-O 0 " + option + "\" \"\"\nsave\nws-close\n");
    kzsys::ProcessOptions o = options();
    ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("c.scr")}, o), 0) << test::read(o.stdout_path);
    Outcome r = run({"compile", wsp, p + "/x.c"});
    EXPECT_NE(r.err.find("message trust no "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(evil + "/ran"));
    r = run({"-trust", "compile", wsp, p + "/x.c"});
    EXPECT_NE(r.err.find("message trust yes "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(evil + "/ran")) << r.out;
  }
}

// A program folder that is the person's own is no project's doing: the tool
// root's, or one the person set in the manager's own settings (a Tools
// entry's folder) runs with no question; any other asks.
TEST_F(BuildTest, ProgramFolderThePersonSetRunsWithoutAsking) {
  const std::string mine = dir.file("mine"), other = dir.file("other");
  for (const std::string& f : {mine, other}) {
    std::filesystem::create_directories(f);
    test::write(f + "/cccore", "#!/bin/sh\necho ran > \"" + f + "/ran\"\nexit 1\n");
    std::filesystem::permissions(f + "/cccore", std::filesystem::perms::owner_all);
  }
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjbuild", "toollist", "add", "Mine|cccore|||" + mine + "|0|0|0"}, o), 0)
      << test::read(o.stdout_path) << test::read(o.stderr_path);
  test::write(p + "/x.c", "int main(void) { return 0; }\n");
  const struct {
    std::string folder;
    bool asked, ran;
  } cases[] = {{root() + "/bin", false, false}, {mine, false, true}, {mine + "/", false, true}, {other, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::remove(mine + "/ran");
    std::filesystem::remove(other + "/ran");
    test::write(dir.file("c.scr"), "ws-open " + wsp + "\nadd x.c\nsetopt 0 \"-O 0 -Y C," + c.folder +
                                       "\" \"\"\nsave\nws-close\n");
    ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("c.scr")}, o), 0) << test::read(o.stdout_path);
    const Outcome r = run({"compile", wsp, p + "/x.c"});
    EXPECT_EQ(r.err.find("message trust") != std::string::npos, c.asked) << r.err;
    EXPECT_EQ(std::filesystem::exists(c.folder + "/ran"), c.ran) << r.out << r.err;
  }
}

// The linker's option file planted as a link out of the project: the
// build's own write of it before the link is refused as the open's is (a
// file box), the link stays a link, what it leads to is unchanged and
// the link does not run.
TEST_F(BuildTest, OptionFileLinkedOutOfTheProjectIsRefusedAtTheRun) {
  ASSERT_EQ(run({"build", wsp}).result(), "result 0");
  std::filesystem::create_directories(dir.file("victims"));
  test::write(dir.file("victims/passwd"), "root:x:0:0\n");
  const std::string opl = p + "/Debug/OPT/sample.opl";
  ASSERT_TRUE(std::filesystem::exists(opl));
  std::filesystem::remove(opl);
  std::filesystem::create_symlink(dir.file("victims/passwd"), opl);
  const Outcome r = run({"build", wsp});
  EXPECT_NE(r.result(), "result 0") << r.out << r.err;
  EXPECT_NE(r.err.find("E4100W"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(opl));
  EXPECT_EQ(test::read(dir.file("victims/passwd")), "root:x:0:0\n");
  EXPECT_EQ(r.out.find(p + "/Debug/ABS/sample.abs"), std::string::npos) << r.out;
}

// A target that the project file alone places outside the project's
// folder is written there only with the person's answer (asked once).
TEST_F(BuildTest, TargetOutsideTheProjectIsWrittenOnlyWhenTrusted) {
  std::filesystem::create_directories(dir.file("outside"));
  test::write(dir.file("outside/v.txt"), "keep\n");
  std::string prj = test::read(p + "/sample.prj");
  const std::string moved = kztest::regex_replace_all(prj, "Debug\\\\ABS\\\\sample\\.abs", "..\\outside\\v.txt");
  ASSERT_NE(moved, prj);
  test::write(p + "/sample.prj", moved);
  Outcome r = run({"build", wsp});
  EXPECT_NE(r.err.find("message trust no "), std::string::npos) << r.err;
  EXPECT_EQ(test::read(dir.file("outside/v.txt")), "keep\n");
  r = run({"-trust", "build", wsp});
  EXPECT_NE(r.err.find("message trust yes "), std::string::npos) << r.err;
  EXPECT_NE(test::read(dir.file("outside/v.txt")), "keep\n") << r.out;
  // Kept: the next build asks no more.
  r = run({"build", wsp});
  EXPECT_EQ(r.err.find("message trust"), std::string::npos) << r.err;
}

// A folder the tools write into (the configuration's, object, list or
// option folder) named by the project file outside the project, by ".." or
// through a link inside it that leads out: neither the open nor the build
// writes anything there, or makes it when it is missing, without the
// person's answer; trusted, the build makes it and builds there.
TEST_F(BuildTest, OutputFolderOutsideTheProjectIsWrittenOnlyWhenTrusted) {
  std::filesystem::create_directories(dir.file("outside"));
  std::filesystem::create_symlink(dir.file("outside"), p + "/out");
  const std::string prj = test::read(p + "/sample.prj");
  // A folder of its own for each case: a trusted folder is remembered.
  const struct {
    const char *key, *folder, *real;
    bool written;  // what a trusted build puts there
    bool missing = false;
  } cases[] = {{"OBJ", "..\\outside\\o3\\", "outside/o3", true, true}, {"CONFIG", "out\\c3\\", "outside/c3", false, true},
               {"LST", "..\\outside\\l3\\", "outside/l3", false, true},{"CONFIG", "..\\outside\\c1\\", "outside/c1", false}, {"CONFIG", "out\\c2\\", "outside/c2", false},
               {"OBJ", "..\\outside\\o1\\", "outside/o1", true},    {"OBJ", "out\\o2\\", "outside/o2", true},
               {"LST", "..\\outside\\l1\\", "outside/l1", false},   {"LST", "out\\l2\\", "outside/l2", false},
               {"OPT", "..\\outside\\p1\\", "outside/p1", true},    {"OPT", "out\\p2\\", "outside/p2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.folder);
    if (!c.missing) {
      std::filesystem::create_directories(dir.file(c.real));
      test::write(dir.file(std::string(c.real) + "/v.txt"), "keep\n");
    }
    const std::string moved = kztest::regex_replace_all(
        prj, std::string("(\\[DirInfo-Debug\\][^\\[]*\n)") + c.key + "=[^\r\n]*", std::string("$1") + c.key + "=" + c.folder);
    ASSERT_NE(moved, prj);
    test::write(p + "/sample.prj", moved);
    auto names = [&] {
      std::vector<std::string> all;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file(c.real)))
        all.push_back(e.path().filename().string());
      return all;
    };
    Outcome r = run({"build", wsp});
    EXPECT_NE(r.err.find("message trust no "), std::string::npos) << r.err;
    if (c.missing) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(c.real))) << r.err;
    } else {
      EXPECT_EQ(names(), std::vector<std::string>{"v.txt"});
      EXPECT_EQ(test::read(dir.file(std::string(c.real) + "/v.txt")), "keep\n");
    }
    r = run({"-trust", "build", wsp});
    EXPECT_NE(r.err.find("message trust yes "), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(c.real))) << r.err;
    if (c.written) {
      EXPECT_GT(names().size(), c.missing ? 0u : 1u) << r.out << r.err;
    }
    test::write(p + "/sample.prj", prj);
  }
  // A missing option folder outside: the open says it cannot reach it and
  // makes nothing, trusted or not.
  const std::string moved = kztest::regex_replace_all(prj, "(\\[DirInfo-Debug\\][^\\[]*\n)OPT=[^\r\n]*", "$1OPT=out\\p3\\");
  ASSERT_NE(moved, prj);
  test::write(p + "/sample.prj", moved);
  for (const bool trusted : {false, true}) {
    std::vector<std::string> args = {"build", wsp};
    if (trusted) args.insert(args.begin(), "-trust");
    const Outcome r = run(args);
    EXPECT_NE(r.err.find("E4127W"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("outside/p3"))) << trusted;
  }
}

// The target's folder a symbolic link inside the project that leads out of
// it: the real place counts. The build neither deletes the file there
// before the link nor writes it without the person's answer.
TEST_F(BuildTest, TargetThroughALinkOutOfTheProjectIsNeitherDeletedNorWritten) {
  // A load module (linked) and a library (the librarian's target is deleted
  // before it runs).
  for (const int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    std::string prj = test::read(p + "/sample.prj");
    prj = kztest::regex_replace_all(prj, "\\[PRJKIND\\](\r?\n)mode=[0-9]", "[PRJKIND]$1mode=" + std::to_string(kind));
    test::write(p + "/sample.prj", prj);
    std::filesystem::remove_all(p + "/Debug/ABS");
    Outcome r = run({"build", wsp});
    ASSERT_EQ(r.result(), "result 0") << r.out << r.err;
    const std::string target = "sample.abs";
    ASSERT_TRUE(std::filesystem::exists(p + "/Debug/ABS/" + target)) << r.out;
    const std::string outside = dir.file("outside" + std::to_string(kind));
    std::filesystem::create_directories(outside);
    test::write(outside + "/" + target, "keep\n");
    std::filesystem::remove_all(p + "/Debug/ABS");
    std::filesystem::create_directory_symlink(outside, p + "/Debug/ABS");
    r = run({"build", wsp});
    EXPECT_NE(r.err.find("message trust no "), std::string::npos) << r.err;
    EXPECT_EQ(test::read(outside + "/" + target), "keep\n") << r.out;
    EXPECT_TRUE(std::filesystem::is_symlink(p + "/Debug/ABS"));
  }
}

TEST_F(BuildTest, SubProjectsBuildFirstAndTheirChangeRelinksTheParent) {
  std::filesystem::create_directories(p + "/lib");
  test::write(p + "/lib/c.asm", "\t.SECTION CODE,CODE,ALIGN=2\nthird:\tNOP\n\t.END\n");
  test::write(dir.file("sub.scr"), "ws-open " + wsp + "\nws-new " + p + "/lib lib QC44011 " + root() +
                                       "/lib/604/604.csv 3\nuse lib\nadd c.asm\nsave lib\nws-activate sample\n"
                                       "sub sample lib\nsave sample\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("sub.scr")}, o), 0) << test::read(o.stdout_path);
  const std::vector<std::string> lib = {"--------------------構成: lib.prj - Debug--------------------", "c.asm",
                                        "ﾗｲﾌﾞﾗﾘを作成しています...", p + "/lib/Debug/ABS/lib.abs", ""};
  Outcome r = run({"build", wsp});
  EXPECT_EQ(r.out, lines(cat(cat(cat(cat({"ﾋﾞﾙﾄﾞを開始します..."}, lib), {header(), "a.asm", "b.asm"}), linked()),
                             summary())))
      << r.err;
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines({"ﾒｲｸを開始します...", header(), "", "------------------------------",
                          "最新のﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙが存在します。", "------------------------------", ""}));
  // A newer sub-project source: the library again, then the parent links.
  struct utimbuf t = {2000000000, 2000000000};
  ASSERT_EQ(::utime((p + "/lib/c.asm").c_str(), &t), 0);
  r = run({"make", wsp});
  EXPECT_EQ(r.out, lines(cat(cat(cat({"ﾒｲｸを開始します..."}, lib), {header()}), cat(linked(), summary()))));
}

// Projects that name each other as sub-projects: the open keeps no cycle
// (each pair one way), which leaves 2^(n-1) paths from the first project
// through the others; a build and a make go through each project once and
// build each once. Two projects that name each other are the cycle's case.
TEST_F(BuildTest, MutuallyReferringProjectsBuildEachOnce) {
  for (const int n : {2, 32}) {
    SCOPED_TRACE(n);
    const std::string w = dir.file("many" + std::to_string(n));
    std::string scr = "ws-create " + w + " w\n";
    for (int i = 0; i < n; ++i)
      scr += "ws-new " + w + "/p" + std::to_string(i) + " p" + std::to_string(i) + " QC44011 " + root() +
             "/lib/604/604.csv\n";
    test::write(dir.file("many.scr"), scr + "ws-activate p0\nws-close\n");
    kzsys::ProcessOptions o = options();
    ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("many.scr")}, o), 0)
        << test::read(o.stdout_path);
    std::string wsp = test::read(w + "/w.wsp");
    for (int i = 0; i < n; ++i) {
      const std::string head = "[SubPrj-p" + std::to_string(i) + ".prj]\r\nCount=0\r\n";
      std::string list = "[SubPrj-p" + std::to_string(i) + ".prj]\r\nCount=" + std::to_string(n - 1) + "\r\n";
      for (int j = 0, k = 0; j < n; ++j)
        if (j != i) list += "SUBPRJ" + std::to_string(k++) + "=p" + std::to_string(j) + ".prj\r\n";
      const size_t at = wsp.find(head);
      ASSERT_NE(at, std::string::npos) << wsp;
      wsp.replace(at, head.size(), list);
    }
    test::write(w + "/w.wsp", wsp);
    for (const char* request : {"build", "make"}) {
      SCOPED_TRACE(request);
      // The first project, active, uses every other one.
      const Outcome r = run({request, w + "/w.wsp"});
      for (int i = 0; i < n; ++i) {
        const std::string h = "構成: p" + std::to_string(i) + ".prj - Debug";
        size_t count = 0;
        for (size_t at = r.out.find(h); at != std::string::npos; at = r.out.find(h, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << h << "\n" << r.out << r.err;
      }
    }
  }
}

// The manager's lists in the settings store: a Count beyond the entries
// the store holds ends at the first missing one (the start neither loops
// through two thousand million entries nor fills memory with empty ones).
TEST_F(BuildTest, SettingsListCountsEndAtTheFirstMissingEntry) {
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjbuild", "editors", "Ed|ed|-x|/tmp"}, o), 0) << test::read(o.stderr_path);
  ASSERT_EQ(kzsys::run_process({aids() + "/prjbuild", "toollist", "add", "Mine|tool|||/tmp|0|0|0"}, o), 0);
  {
    kzsettings::Registry reg(dir.file("registry"));
    for (const char* list : {"Manager\\Editor", "Manager\\Environment", "Manager\\Tool", "Manager\\ERRJMP"})
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, std::string(kzbld::kProfileRoot) + "\\" + list, "Count",
                        kzsettings::Value::dword(2147483647)),
                kzsettings::Status::ok)
          << list;
  }
  for (const std::vector<std::string>& request :
       std::vector<std::vector<std::string>>{{"editors"}, {"toollist"}, {"env"}}) {
    SCOPED_TRACE(request[0]);
    std::vector<std::string> argv = {aids() + "/prjbuild"};
    argv.insert(argv.end(), request.begin(), request.end());
    ASSERT_EQ(kzsys::run_process(argv, o), 0) << test::read(o.stderr_path);
    const std::string out = test::read(o.stdout_path);
    if (request[0] == "editors") {
      EXPECT_NE(out.find("editor Ed|ed|-x|/tmp"), std::string::npos) << out;
    }
    if (request[0] == "toollist") {
      EXPECT_NE(out.find("menu Mine"), std::string::npos) << out;
    }
  }
}

TEST_F(BuildTest, CompilerAssemblerListIsMovedWhereTheOptionsNameIt) {
  // No C member builds here (the compiler core is absent), but the list
  // file the compiler leaves in the project folder is still moved.
  test::write(p + "/x.c", "int main(void) { return 0; }\n");
  test::write(dir.file("c.scr"), "ws-open " + wsp + "\nadd x.c\nsetopt 0 \"-O 0 -g -INF LIST\" \"\"\nsave\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("c.scr")}, o), 0) << test::read(o.stdout_path);
  test::write(p + "/x.lst", "LISTING\n");
  Outcome r = run({"compile", wsp, p + "/x.c"});
  EXPECT_EQ(test::read(p + "/Debug/LST/x.lst"), "LISTING\n") << r.out;
  EXPECT_FALSE(std::filesystem::exists(p + "/x.lst"));
  EXPECT_EQ(r.out.find("ｱｾﾝﾌﾞﾙﾘｽﾄ"), std::string::npos);
  // A copy that fails: string 8435 and the result 3; the file stays.
  std::filesystem::remove(p + "/Debug/LST/x.lst");
  std::filesystem::create_directories(p + "/Debug/LST/x.lst");
  test::write(p + "/x.lst", "LISTING\n");
  r = run({"compile", wsp, p + "/x.c"});
  EXPECT_NE(r.out.find("\nｱｾﾝﾌﾞﾙﾘｽﾄﾌｧｲﾙが移動できませんでした。\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.result(), "result 3");
  EXPECT_TRUE(std::filesystem::exists(p + "/x.lst"));
}

TEST(ToolPathSearch, FirstExecutableRegularFileAlongTheFolders) {
  // a/prog and b/prog executable, c/prog a folder, d/plain not executable,
  // e/late only in a later folder, a folder nobody may enter; "rel" is the
  // scratch folder named from our own folder (the tools run elsewhere).
  test::TempDir dir;
  const std::string t = dir.native();
  for (const char* d : {"a", "b", "c/prog", "d", "e", "shut"}) std::filesystem::create_directories(t + "/" + d);
  for (const char* f : {"a/prog", "b/prog", "b/plain", "e/late"}) {
    test::write(t + "/" + f, "#!/bin/sh\n");
    ASSERT_EQ(::chmod((t + "/" + f).c_str(), 0755), 0);
  }
  test::write(t + "/d/plain", "text\n");
  ASSERT_EQ(::chmod((t + "/d/plain").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((t + "/shut").c_str(), 0), 0);
  const std::string rel = std::filesystem::relative(t).string();
  ASSERT_FALSE(rel.empty() || rel[0] == '/');
  const std::string here = std::filesystem::current_path().string();
  const struct {
    std::string path, name, found;
  } cases[] = {
      {t + "/a:" + t + "/b", "prog", t + "/a/prog"},
      {":" + t + "/b", "prog", t + "/b/prog"},            // an empty entry is no folder
      {t + "/a::" + t + "/e", "late", t + "/e/late"},     // found only in a later folder
      {t + "/c:" + t + "/b", "prog", t + "/b/prog"},      // a folder of that name is passed over
      {t + "/d:" + t + "/b", "plain", t + "/b/plain"},    // so is a file that cannot run
      {t + "/shut:" + t + "/b", "prog", t + "/b/prog"},   // and a folder that cannot be read
      {rel + "/a", "prog", here + "/" + rel + "/a/prog"}, // a relative entry from our folder, made absolute
      {t + "/a", "nosuch", ""},
      {t + "/a", "a/prog", ""},                           // a name with a folder is not searched
      {t + "/a", "", ""},
      {"", "prog", ""},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> dirs = kzbld::BuildEngine::SplitToolPath(c.path);
    EXPECT_EQ(kzbld::BuildEngine::FindInDirectories(dirs, c.name), c.found) << c.path << " " << c.name;
  }
  EXPECT_EQ(kzbld::BuildEngine::SplitToolPath("::x::y:"), (std::vector<std::string>{"x", "y"}));
  ::chmod((t + "/shut").c_str(), 0755);
}

TEST_F(BuildTest, KernelProjectRunsTheConfiguratorAroundItsMembers) {
  // A configurator program of our own: it logs its arguments and exits
  // with the status in "kstatus" when that file exists.
  const std::string bin = dir.file("bin");
  std::filesystem::create_directories(bin);
  test::write(bin + "/kcfg", "#!/bin/sh\necho \"kcfg $*\" >> kcfg.log\necho \"kcfg: $1 done\"\n"
                             "[ -f kstatus ] && exit $(cat kstatus)\nexit 0\n");
  ASSERT_EQ(::chmod((bin + "/kcfg").c_str(), 0755), 0);
  test::write(p + "/k.cfg", "kernel\n");
  test::write(dir.file("k.scr"), "ws-open " + wsp + "\nadd k.cfg 8\nsave\nws-close\n");
  kzsys::ProcessOptions o = options();
  ASSERT_EQ(kzsys::run_process({aids() + "/prjmodel", "run", dir.file("k.scr")}, o), 0) << test::read(o.stdout_path);
  std::string prj = test::read(p + "/sample.prj");
  prj = kztest::regex_replace_all(prj, "\\[PRJKIND\\](\r?\n)mode=1", "[PRJKIND]$1mode=4");
  test::write(p + "/sample.prj", prj);
  const std::vector<std::string> path = {"PATH=" + bin + ":" + std::getenv("PATH")};
  auto log = [&]() {
    const std::string l = test::read(p + "/kcfg.log");
    std::filesystem::remove(p + "/kcfg.log");
    return l;
  };

  // Without a configurator the kernel steps do nothing.
  Outcome r = run({"build", wsp}, "", path);
  EXPECT_EQ(r.out, lines(cat(cat({"ﾋﾞﾙﾄﾞを開始します...", header(), "a.asm", "b.asm"}, linked()), summary())));
  EXPECT_FALSE(std::filesystem::exists(p + "/kcfg.log"));
  // Header generation before the members, the kernel build after them,
  // both forced by Build; the building configuration is recorded.
  r = run({"-building", "-configurator", "kcfg", "build", wsp}, "", path);
  EXPECT_EQ(r.out, lines(cat(cat({"ﾋﾞﾙﾄﾞを開始します...", header(), "configurator header", "kcfg: -header done", "a.asm",
                                  "b.asm", "configurator build", "kcfg: -build done"},
                                 linked()),
                             summary())));
  EXPECT_EQ(log(), "kcfg -header -force " + p + "/k.cfg\nkcfg -build -force " + p + "/k.cfg\n");
  EXPECT_NE(r.err.find("building sample.prj Debug\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("building none"), std::string::npos) << r.err;
  EXPECT_NE(test::read(p + "/sample.prj").find("kernel=0"), std::string::npos);
  // A Make after a clean kernel build asks unforced; the kernel build
  // counts as a member change, so the target is linked again.
  settle();
  r = run({"-configurator", "kcfg", "make", wsp}, "", path);
  EXPECT_EQ(r.out, lines(cat(cat({"ﾒｲｸを開始します...", header(), "configurator header", "kcfg: -header done",
                                  "configurator build", "kcfg: -build done"},
                                 linked()),
                             summary())));
  EXPECT_EQ(log(), "kcfg -header " + p + "/k.cfg\nkcfg -build " + p + "/k.cfg\n");
  // A failing header generation stops before the members and marks the
  // kernel for generation again: the next request is forced.
  test::write(p + "/kstatus", "3");
  r = run({"-configurator", "kcfg", "make", wsp}, "", path);
  EXPECT_EQ(r.out.find("a.asm"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ﾘﾝｸ"), std::string::npos) << r.out;
  EXPECT_EQ(r.result(), "result 3");
  EXPECT_EQ(log(), "kcfg -header " + p + "/k.cfg\n");
  std::filesystem::remove(p + "/kstatus");
  r = run({"-mode", "1=1", "-configurator", "kcfg", "make", wsp}, "", path);
  EXPECT_EQ(log(), "kcfg -header -force " + p + "/k.cfg\nkcfg -build -force " + p + "/k.cfg\n");
  // DisplayOption shows the configurator's own shown command from its folder.
  EXPECT_NE(r.out.find("\n( Command Line: " + bin + "/kcfg -header)\n-----\nconfigurator header\n"),
            std::string::npos)
      << r.out;
  // DisplayHideOption shows the command to run instead.
  {
    kzsettings::Registry reg(dir.file("registry"));
    kzsettings::Profile prof(reg, kzbld::kProfileRoot);
    ASSERT_TRUE(prof.write_int("Manager\\Mode", "DisplayHideOption", 1));
  }
  r = run({"-mode", "1=1", "-configurator", "kcfg", "make", wsp}, "", path);
  EXPECT_NE(r.out.find("\n( Command Line: " + bin + "/kcfg -header " + p + "/k.cfg)\n"), std::string::npos) << r.out;
  log();
  // A configurator whose program is not on the tool PATH.
  r = run({"-configurator", "nosuch", "make", wsp}, "", path);
  EXPECT_EQ(r.out, lines({"ﾒｲｸを開始します...", header(),
                          "環境変数のPATHで指定されたﾃﾞｨﾚｸﾄﾘに実行ﾌｧｲﾙが存在しません。(nosuch)",
                          "------------------------------", "起動に失敗しました。", "------------------------------"}));
  EXPECT_EQ(r.result(), "result -1");
}

TEST_F(BuildTest, AbortArrivingThroughTheEventPumpBetweenMembers) {
  Outcome r = run({"-pump-abort", "2", "build", wsp});
  EXPECT_EQ(r.out.find("ﾋﾞﾙﾄﾞを開始します...\n" + header() + "\na.asm\n処理を中断しています...\nb.asm\n"), 0u) << r.out;
  EXPECT_EQ(r.out.find("ﾘﾝｸ"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n終了しました。\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.result(), "result -1");
  EXPECT_TRUE(std::filesystem::exists(p + "/Debug/OBJ/a.obj"));
  EXPECT_FALSE(std::filesystem::exists(p + "/Debug/OBJ/b.obj"));
}

TEST_F(BuildTest, ChipResetLoadsTheChipAndTheFamilyDefaults) {
  std::string prj = test::read(p + "/sample.prj");
  prj = kztest::regex_replace_all(prj, "(\\[CPUTYPE-Debug\\]\r?\n)", "$1BusMode=2\r\nBusWidth=3\r\nModePin=1\r\n");
  test::write(p + "/sample.prj", prj);
  Outcome r = run({"-run-info-default", "1,0,", "chip-reset", wsp});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "runinfo  busmode 2 modepin 1 buswidth 3 items 50 modified 0\n"
                   "runinfo 1,0, busmode 0 modepin 0 buswidth 0 items 50 modified 1\n");
  // The main family keeps no default run information.
  r = run({"chip-reset", wsp});
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "runinfo  busmode 0 modepin 0 buswidth 0 items 50 modified 1\n");
}

TEST_F(BuildTest, DefinitionFileFamilyListAndSetupChecksFollowTheChip) {
  // A tool root of our own: the chip list, two definition files (the
  // C-ICE one names another library) and the debugger's libraries.
  const std::string t = dir.file("root");
  std::filesystem::create_directories(t + "/lib/604");
  std::filesystem::create_directories(t + "/bin");
  std::filesystem::copy_file(root() + "/lib/604/604.csv", t + "/lib/604/604.csv");
  test::write(t + "/bin/simlink.so", "");
  test::write(t + "/bin/eml.so", "");
  test::write(t + "/lib/604/Pd604.def",
              "[Ver]\r\nVersion=2.0.0.0\r\n[DbgNameList]\r\nDBG0=0,Emulator\r\nDBG1=1,Simulator\r\n[DbgList]\r\n"
              "Debugger0=1,,,1\r\nDebugger1=0,QE7310,LAN,1,0,0,5\r\n[VCPUList]\r\nSIM0=simlink.so,,KZ3\r\n"
              "EML0=eml.so,QE7310,KZ3\r\n[Family]\r\nFAMILY0=KZ\r\nFAMILY1=KZ2\r\nFAMILY3=KZ4\r\n");
  test::write(t + "/lib/604/Pdc604.def", "[Ver]\r\nVersion=2.0.0.0\r\n[DbgNameList]\r\nDBG0=1,Simulator\r\n[DbgList]\r\n"
                                         "Debugger0=1,,,1\r\n[VCPUList]\r\nSIM0=eml.so,,KZ3\r\n");
  EXPECT_EQ(run({"icedef"}, t).out, "file " + t + "/lib/604/Pd604.def\n");
  EXPECT_EQ(run({"-debugger-type", "C-ICE", "icedef"}, t).out, "file " + t + "/lib/604/Pdc604.def\n");
  EXPECT_EQ(run({"-debugger-type", "P-ICE", "icedef"}, t).out, "file \n");
  EXPECT_EQ(run({"-debugger-type", "E-ICE", "icedef"}, t).out, "file " + t + "/lib/604/Pd604.def\n");
  EXPECT_EQ(run({"families", t + "/lib/604/Pd604.def"}, t).out, "family KZ\nfamily KZ2\n");

  // The chip's key is KZ3: a 1.1.0 setup of the simulator library suits
  // it, but not under the C-ICE file; other versions are left alone.
  const std::string sup = p + "/s.sup";
  struct Case {
    const char* text;
    const char* type;
    const char* result;
  } checks[] = {
      {"[Version]\r\nVersion=1\r\nLevel=1\r\n[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\n", "", "1"},
      {"[Version]\r\nVersion=1\r\nLevel=1\r\n[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\n", "C-ICE", "0"},
      {"[Version]\r\nVersion=1\r\nLevel=1\r\n[Debug Type]\r\nType=0\r\nVirtual CPU File=simlink.so\r\n", "", "0"},
      {"[Version]\r\nVersion=2\r\nLevel=1\r\n[Debug Type]\r\nType=0\r\nVirtual CPU File=x.so\r\n", "", "1"},
      {"[Version]\r\nVersion=1\r\nLevel=1\r\n", "", "-1"},
  };
  for (const Case& c : checks) {
    test::write(sup, c.text);
    std::vector<std::string> args = {"sup-check", wsp, sup};
    if (*c.type) args.insert(args.begin(), {"-debugger-type", c.type});
    EXPECT_EQ(run(args, t).out, std::string("result ") + c.result + "\n") << c.text << c.type;
  }
  // An unversioned emulator setup is converted for the chip's emulator
  // model and written; a versioned one is left.
  test::write(sup, "[Debug Type]\r\nType=0\r\n[Device]\r\nCommunication=LAN host1\r\n");
  EXPECT_EQ(run({"-debugger-type", "X-ICE", "sup-convert", wsp, sup}, t).out, "result 0\n");
  const std::string written = test::read(sup);
  for (const char* line : {"Virtual CPU File=eml.so", "Mcu Name=QC44011", "ChangeFlag=Enable", "Various=X-ICE",
                           "Protocol=5", "Version=1", "Monitor Load Condition=Disable"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  EXPECT_EQ(run({"sup-check", wsp, sup}, t).out, "result 1\n");
  EXPECT_EQ(run({"sup-convert", wsp, sup}, t).out, "result 0\n");
  EXPECT_EQ(test::read(sup), written);
  // No library for the chip's emulator model: nothing is written.
  test::write(sup, "[Debug Type]\r\nType=2\r\n");
  EXPECT_EQ(run({"sup-convert", wsp, sup}, t).out, "result -1\n");
  EXPECT_EQ(test::read(sup), "[Debug Type]\r\nType=2\r\n");
}

TEST_F(BuildTest, SetupChoiceRefusesAReadOnlyFileAndSetsTheCurrentOne) {
  test::write(p + "/a.sup", "");
  test::write(p + "/b.sup", "");
  ASSERT_EQ(::chmod((p + "/a.sup").c_str(), 0444), 0);
  Outcome r = run({"-setup-choice", "1", "-setup-choice", "2", "sup-select", wsp, p + "/a.sup", p + "/b.sup"});
  EXPECT_EQ(r.out, "result " + std::to_string(kzsys::from_native(p + "/b.sup").size()) + " path " +
                       kzsys::from_native(p + "/b.sup") + " current b.sup\n");
  EXPECT_NE(r.err.find("dialog 5261 selected 0 sample a b answer 1\nmessage 8126 ok E4400W: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("dialog 5261 selected 1 sample a b answer 2\n"), std::string::npos) << r.err;
  // Cancel keeps the current file.
  r = run({"-setup-choice", "cancel", "sup-select", wsp, p + "/a.sup", p + "/b.sup"});
  EXPECT_EQ(r.out, "result 0 path  current b.sup\n");
}

TEST_F(BuildTest, CsvFilesDialogFoldersAndEditors) {
  const std::string lib = root() + "/lib/604/";
  const std::string canon = std::filesystem::weakly_canonical(root()).string() + "/lib/604/";
  Outcome r = run({"csvfiles", lib + "604.csv", "/tmp/x.csv", lib + "cpu_info/qc448.csv", "D:\\z\\q.csv", "/tmp/y.csv"});
  r = run({"csvfiles", lib + "cpu_info/qc448.csv", "D:\\z\\q.csv"});
  EXPECT_EQ(r.out, "csvfile0 lib\\604\\cpu_info\\qc448.csv\ncsvfile1 D:\\z\\q.csv\ncsv " +
                       kzsys::from_native(canon + "cpu_info/qc448.csv") + "\ncsv D:\\z\\q.csv\n");
  // The offered files: the default one, the cpu_info folder, then the
  // registered ones the check accepts (D: is not there: reported).
  r = run({"csvlist"});
  EXPECT_EQ(r.out, "csv " + lib + "604.csv\ncsv " + lib + "cpu_info/qc448.csv\ncsv " + canon + "cpu_info/qc448.csv\n");
  EXPECT_NE(r.err.find("D:\\z\\q.csv"), std::string::npos) << r.err;

  r = run({"dlgdirs", "C:\\a", "", "C:\\c"});
  r = run({"dlgdirs"});
  std::string dirs = "Dir0 C:\\a\nDir1 \nDir2 C:\\c\n";
  for (int n = 3; n < 13; ++n) dirs += "Dir" + std::to_string(n) + " \n";
  EXPECT_EQ(r.out, dirs);

  // No editor ever: Count is not written; a replaced list is, with the
  // current one found without regard to case.
  kzsettings::Registry reg(dir.file("registry"));
  kzsettings::Profile prof(reg, kzbld::kProfileRoot);
  run({"editors"});
  EXPECT_EQ(prof.get_int("Manager\\Editor", "Count", -1), -1);
  r = run({"editors", "Ed|ed.exe|%f|C:\\ed|*", "vi|vi|+%l|"});
  EXPECT_EQ(r.out, "current Ed\neditor Ed|ed.exe|%f|C:\\ed current\neditor vi|vi|+%l|\n");
  EXPECT_EQ(prof.get_int("Manager\\Editor", "Count", -1), 2);
  r = run({"editors", "x|x||"});
  EXPECT_EQ(r.out, "current \neditor x|x||\n");
  EXPECT_EQ(prof.get_int("Manager\\Editor", "Count", -1), 1);
}

TEST_F(BuildTest, CpuRunInformationItemsEditCommitAndLoad) {
  Outcome r = run({"runinfo", wsp, "item", "0", "0", "item", "3", "0", "set", "2", "X", "item", "2", "1"});
  EXPECT_EQ(r.out, "item 0 \nitem 0 \nstored \nedited ,,X,\nitem 1 X\n") << r.err;
  r = run({"runinfo", wsp, "text", "a,b,c,d", "set", "2", "X", "text", "a,b,c  ", "set", "2", "X", "commit", "item", "1",
           "0", "item", "3", "0", "text", "z", "load"});
  EXPECT_EQ(r.out, lines({"stored ", "edited a,b,c,d", "stored ", "edited a,b,X,d", "stored ", "edited a,b,c  ",
                          "stored ", "edited a,b,X,", "stored a,b,X,", "edited a,b,X,", "item 1 b", "item 0 ",
                          "stored a,b,X,", "edited z", "stored a,b,X,", "edited a,b,X,"}))
      << r.err;
  EXPECT_EQ(run({"runinfo", wsp, "frob"}).status, 2);
}

TEST_F(BuildTest, ToolsEntriesRunWithTheirTokensFolderAndAdditionalOption) {
  std::filesystem::create_directories(p + "/sub");
  test::write(p + "/sub/x.c", "");
  const std::string sub = std::filesystem::canonical(p + "/sub").string();
  run({"settings"});
  {
    kzsettings::Registry reg(dir.file("registry"));
    kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    struct Entry {
      const char *exe, *option, *directory, *add;
      int useOutput, addDialog, disable;
      std::vector<std::string> data;
    };
    const std::vector<Entry> entries = {
        {"cat", "%(TEMPFILE)", "", "", 1, 0, 0, {"name %F ext %e", "project %X"}},
        {"pwd", "", "%d", "", 1, 0, 0, {}},
        {"echo", "A", "", " B", 1, 1, 0, {}},
        {"echo", "never", "", "", 1, 0, 1, {}},
        {"/nonexistent/prog", "-x", "", "", 0, 0, 0, {}},
        {"touch", "detached.txt", "%d", "", 0, 0, 0, {}},
        {"ls", "%(TEMPFILE)", "", "", 1, 0, 0, {"data"}},
    };
    for (size_t n = 0; n < entries.size(); ++n) {
      const std::string key = "Manager\\Tool\\Tool-" + std::to_string(n);
      const Entry& e = entries[n];
      ASSERT_TRUE(prof.write_string(key, "Title", "t"));
      ASSERT_TRUE(prof.write_string(key, "ExeName", e.exe));
      ASSERT_TRUE(prof.write_string(key, "Option", e.option));
      ASSERT_TRUE(prof.write_string(key, "Directory", e.directory));
      ASSERT_TRUE(prof.write_string(key, "AddOption", e.add));
      ASSERT_TRUE(prof.write_int(key, "UseOutput", e.useOutput));
      ASSERT_TRUE(prof.write_int(key, "AddOptDialog", e.addDialog));
      ASSERT_TRUE(prof.write_int(key, "Disable", e.disable));
      ASSERT_TRUE(prof.write_int(key, "FileDataCount", static_cast<int>(e.data.size())));
      for (size_t m = 0; m < e.data.size(); ++m)
        ASSERT_TRUE(prof.write_string(key, ("FileData-" + std::to_string(m)).c_str(), e.data[m].c_str()));
    }
    ASSERT_TRUE(prof.write_int("Manager\\Tool", "Count", static_cast<int>(entries.size())));
  }
  const std::string x = p + "/sub/x.c";
  // %(TEMPFILE) holds the expanded FileData; the file is gone afterwards.
  Outcome r = run({"tool", wsp, "0", x});
  EXPECT_EQ(r.out, "name x ext .c\nproject sample\n") << r.err;
  EXPECT_EQ(r.result(), "result 0");
  // The name lies in the active configuration's option directory and is
  // removed when the run ends.
  r = run({"tool", wsp, "6", x});
  const std::string opt = std::filesystem::canonical(p + "/Debug/OPT").string() + "/_kv";
  EXPECT_EQ(r.out.rfind(opt, 0), 0u) << r.out << r.err;
  EXPECT_EQ(r.result(), "result 0");
  for (const auto& e : std::filesystem::directory_iterator(p + "/Debug/OPT"))
    EXPECT_NE(e.path().filename().string().rfind("_kv", 0), 0u) << e.path();
  // The entry's own folder, from the file's directory token.
  r = run({"tool", wsp, "1", x});
  EXPECT_EQ(r.out, sub + "\n") << r.err;
  // The additional option: asked with the command, appended unseparated,
  // remembered; a cancelled run keeps the stored text.
  r = run({"-add-option", " C %F", "tool", wsp, "2", x});
  EXPECT_NE(r.err.find("message 5200 ok echo A |  C %F\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "A C x\n");
  r = run({"-add-option-cancel", "tool", wsp, "2", x});
  EXPECT_NE(r.err.find("message 5200 cancel echo A |  C %F\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.result(), "result -1");
  // The box holds 255 characters, a double-byte one never split.
  r = run({"-add-option", " " + std::string(253, 'y') + "\xe3\x81\x82z", "tool", wsp, "2", x});
  EXPECT_EQ(r.out, "A " + std::string(253, 'y') + "\n") << r.err;
  r = run({"-add-option-cancel", "tool", wsp, "2", x});
  EXPECT_NE(r.err.find("|  " + std::string(253, 'y') + "\n"), std::string::npos) << r.err;
  // A disabled entry runs nothing and says nothing.
  r = run({"tool", wsp, "3", x});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "result 0\n");
  // A detached start that fails: E4302W with the quoted program.
  r = run({"tool", wsp, "4", x});
  EXPECT_NE(r.err.find("message 8112 ok E4302W: 起動に失敗しました。\"/nonexistent/prog\" -x\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.result(), "result -1");
  // A detached start in the file's folder returns at once.
  r = run({"tool", wsp, "5", x});
  EXPECT_EQ(r.result(), "result 0");
  // The detached child writes it when it gets to run (a guard of two
  // minutes, not a pace).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!std::filesystem::exists(sub + "/detached.txt") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(std::filesystem::exists(sub + "/detached.txt"));
  EXPECT_EQ(run({"tool", wsp, "9", x}).status, 1);

  // The Tools menu command: once per selected member, with its project;
  // the active editor's file without a selection; a failing start stops
  // the walk; an entry outside the list runs nothing.
  r = run({"exectool", wsp, "0", p + "/a.asm", p + "/b.asm"});
  EXPECT_EQ(r.out, "name a ext .asm\nproject sample\nname b ext .asm\nproject sample\n") << r.err;
  EXPECT_EQ(r.result(), "result 0");
  r = run({"exectool", wsp, "0", "-active", x});
  EXPECT_EQ(r.out.rfind("name x ext .c\n", 0), 0u) << r.out << r.err;
  r = run({"exectool", wsp, "4", p + "/a.asm", p + "/b.asm"});
  size_t boxes = 0;
  for (size_t at = 0; (at = r.err.find("message 8112 ", at)) != std::string::npos; ++at) ++boxes;
  EXPECT_EQ(boxes, 1u) << r.err;
  EXPECT_EQ(r.result(), "result -1");
  r = run({"exectool", wsp, "9", p + "/a.asm"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "result 0\n");
  EXPECT_EQ(run({"exectool", wsp, "0", p + "/nothing.asm"}).status, 1);
}

// The dialogs' list operations: step lists copied out into a held list and
// stored back (by step number, not section order), cleared, and the Tools
// menu rebuilt from records; everything is stored at exit.
TEST_F(BuildTest, ToolListsCopyStoreClearAndTheToolsMenu) {
  run({"settings"});
  {
    kzsettings::Registry reg(dir.file("registry"));
    kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
    const std::string asmBefore = "Manager\\Customize Build\\Asm Before", asmAfter = "Manager\\Customize Build\\Asm After";
    ASSERT_TRUE(prof.write_int(asmBefore, "Count", 2));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-0", "Title", "first"));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-0", "ExeName", "cat"));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-0", "Option", "%(TEMPFILE)"));
    ASSERT_TRUE(prof.write_int(asmBefore + "\\Tool-0", "UseOutput", 1));
    ASSERT_TRUE(prof.write_int(asmBefore + "\\Tool-0", "FileDataCount", 2));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-0", "FileData-0", "a"));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-0", "FileData-1", "b"));
    ASSERT_TRUE(prof.write_string(asmBefore + "\\Tool-1", "ExeName", "true"));
    ASSERT_TRUE(prof.write_int(asmBefore + "\\Tool-1", "Disable", 1));
    ASSERT_TRUE(prof.write_int(asmAfter, "Count", 1));
    ASSERT_TRUE(prof.write_string(asmAfter + "\\Tool-0", "ExeName", "gone"));
  }
  Outcome r = run({"toollist", "copy", "0", "copy", "12", "copy", "-1", "store", "2", "store", "2", "store", "12",
                   "clear", "1", "clear", "12", "remove-all", "add", " T | ls |-l|x| /tmp |1|1|0", "add",
                   "|echo|hi|||||"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "copy 1 held 2\ncopy 0 held 2\ncopy 0 held 2\nstore 1 held 2\nstore 1 held 2\nstore 0 held 2\n"
            "clear 1 held 2\nclear 1 held 2\nremove-all 1 held 2\nadd 1 held 2\nadd 1 held 2\n"
            "menu T\nmenu NoTitle\n");
  r = run({"settings"});
  const std::string first = "tool first|cat|%(TEMPFILE)|||1|0|0|a\\r\\nb\\r\\n\n", second = "tool NoTitle|true||||0|0|1|\n";
  EXPECT_NE(r.out.find("\ntools Manager\\Tool 2\ntool T|ls|-l|x|/tmp|1|1|0|\ntool NoTitle|echo|hi|||0|0|0|\n"
                       "tools Manager\\Customize Build\\Cc Before 4\n" +
                       first + second + first + second + "tools Manager\\Customize Build\\Cc After 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\ntools Manager\\Customize Build\\Asm Before 2\n" + first + second +
                       "tools Manager\\Customize Build\\Asm After 0\ntools Manager\\Customize Build\\Lnk Before 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(run({"toollist", "add", "t|x|||||no|"}).status, 2);
  EXPECT_EQ(run({"toollist", "copy"}).status, 2);
  EXPECT_EQ(run({"toollist", "remove-all"}).out, "remove-all 1 held 0\n");
}

// A new project takes the settings' step lists as its Customize Build
// steps while the settings are loaded, and none after they are gone.
TEST(ManagerStepLists, NewProjectsCopyTheSettingsLists) {
  test::TempDir d;
  kzsettings::Registry reg(d.file("registry"));
  kzsettings::Profile prof(reg, "Software\\Korvane\\Veltrix\\60\\Veltrix604");
  const std::string ccAfter = "Manager\\Customize Build\\Cc After";
  ASSERT_TRUE(prof.write_int(ccAfter, "Count", 1));
  ASSERT_TRUE(prof.write_string(ccAfter + "\\Tool-0", "Title", "post"));
  ASSERT_TRUE(prof.write_string(ccAfter + "\\Tool-0", "ExeName", "true"));
  {
    kzbld::CManSetting settings(prof);
    CPrjProject project;
    ASSERT_EQ(CopyCustomizeBuildFromSettings(&project), 1);
    for (int step = 0; step < kStepListCount; ++step) {
      ToolStepList* l = project.GetToolStepList(step);
      ASSERT_NE(l, nullptr);
      ASSERT_EQ(l->size(), step == 3 ? 1u : 0u) << step;
    }
    EXPECT_EQ((*project.GetToolStepList(3))[0]->GetToolTitle(), "post");
    // A plain copy: the project's entry is its own.
    EXPECT_NE((*project.GetToolStepList(3))[0].get(), (*settings.GetToolList(3))[0].get());
  }
  CPrjProject later;
  ASSERT_EQ(CopyCustomizeBuildFromSettings(&later), 1);
  EXPECT_TRUE(later.GetToolStepList(3)->empty());
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

class DefTest : public BuildTest {
 protected:
  Outcome def(const std::string& text, const std::string& key = "KZ0") const {
    test::write(dir.file("Pd604.def"), text);
    return run({"def", dir.file("Pd604.def"), key});
  }
};

TEST_F(DefTest, VersionsSeparatorsAndLibraries) {
  const std::string body =
      "[DbgNameList]\r\nDBG0 = 1 , Simulator\r\nDBG1=0,Emulator\r\n[DbgList]\r\nDebugger0=1,,,1,0,0,1\r\n"
      "Debugger1=0, Fast ,RS/9600/19200,1,1\r\n[VCPUList]\r\nSIM0=simlink.so,,KZ3/KZ0\r\nSIM1=missing.so,,KZ0\r\n"
      "EML0=simlink.so,Fast,KZ0*4/KZ0\r\n";
  for (const char* v : {"2.0.0.0", "3.0.0.0", " 2 . 0 . 0 . 0 "}) {
    Outcome r = def(std::string("[Ver]\r\nVersion=") + v + "\r\n" + body);
    EXPECT_EQ(r.out, "result 0\nkinds 2 debuggers 2 libraries 2 monitors 0 combinations 0\n"
                     "library 1 Normal simlink.so\nlibrary 0 Fast simlink.so\n")
        << v << r.out;
  }
  for (const char* v : {"1.9.9.9", "2.0.0"}) {
    Outcome r = def(std::string("[Ver]\r\nVersion=") + v + "\r\n" + body);
    EXPECT_EQ(r.out, "result -1\nkinds 0 debuggers 0 libraries 0 monitors 0 combinations 0\n") << v;
    EXPECT_NE(r.err.find("message 8128 ok E4402W: "), std::string::npos) << r.err;
  }
  // Twenty simulators and twenty emulators share 32 places.
  std::string many = "[Ver]\r\nVersion=2.0.0.0\r\n[DbgNameList]\r\nDBG0=1,Simulator\r\n[DbgList]\r\n"
                     "Debugger0=1,,,1\r\n[VCPUList]\r\n";
  for (int i = 0; i < 20; ++i) many += "SIM" + std::to_string(i) + "=simlink.so,,KZ0\r\n";
  for (int i = 0; i < 20; ++i) many += "EML" + std::to_string(i) + "=simlink.so,,KZ0\r\n";
  many += "MON0=simlink.so,,KZ0\r\n";
  EXPECT_EQ(def(many).out.rfind("result 0\nkinds 1 debuggers 1 libraries 32 ", 0), 0u);
  size_t emulators = 0;
  const std::string out = def(many).out;
  for (size_t at = 0; (at = out.find("library 0 ", at)) != std::string::npos; ++at) ++emulators;
  EXPECT_EQ(emulators, 12u);
}

TEST(ChipKeys, KeysAndModels) {
  EXPECT_EQ(kzbld::GetCpuInfoKeyOf("KZ", "", "4"), "KZ0*4");
  EXPECT_EQ(kzbld::GetCpuInfoKeyOf("KZ", "", "1"), "KZ0");
  EXPECT_EQ(kzbld::GetCpuInfoKeyOf("", "3", "4"), "");
  const std::pair<const char*, const char*> models[] = {
      {"KZ", "QE7310"}, {"KZ3", "QE7330"}, {"HLD16x", "QE7210"}, {"HLD8", "QE7210"}, {"HLD8a", ""}, {"", ""}};
  for (auto [item, model] : models) EXPECT_EQ(kzbld::EmulatorModelOf(item), model) << item;
}

TEST(ChipKeys, RunInformationItems) {
  EXPECT_EQ(kzbld::SetCpuRunInfoItemText("", 2, "X"), ",,X,");
  EXPECT_EQ(kzbld::SetCpuRunInfoItemText("a,b,c,d", 2, "X"), "a,b,X,d");
  EXPECT_EQ(kzbld::SetCpuRunInfoItemText("a,b,c", 2, "X"), "a,b,X,");
}

TEST_F(BuildTest, ChipOfTheActiveConfiguration) {
  Outcome r = run({"chip", wsp});
  EXPECT_EQ(r.out, "key KZ3\nemulator QE7310\nfreq none\n") << r.err;
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

TEST_F(BuildTest, SetupFileReadAndWrite) {
  auto sup = [&](const std::string& name, const std::string& text) {
    test::write(dir.file(name), text);
    return dir.file(name);
  };
  const std::string head = "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\n";
  const std::string f0 = sup("f0.sup", head + "[Target]\r\nMain Freq=0\r\n");
  const std::string f1 = sup("f1.sup", head + "[Target]\r\nMain Freq=101\r\n");
  const std::string f2 = sup("f2.sup", "[Version]\r\nVersion=1\r\nLevel=1\r\n" + head +
                                           "[Target]\r\nMain Freq=100\r\n[Device]\r\nCommunication=rs COM2 19200\r\n");
  const std::string f3 = sup("f3.sup", head + "[Device]\r\nCommunication=RS PORT2 19200\r\n");
  const std::string f4 = sup("f4.sup", head + "[Device]\r\nCommunication=CAN board7\r\n");
  const std::string f5 = sup("f5.sup", "[Target]\r\nMain Freq=5\r\n");
  Outcome r = run({"sup-read", f0, f1, f2, f3, f4, f5});
  const char* rest = " pid=0 protocol=0 autoload=0 ";
  EXPECT_EQ(r.out,
            std::string("result 0\nrecord version=0.0.0 type=1 vcpu=simlink.so comm=-1 port=COM1 rate=9600 host=") +
                rest + "freq=1 clockup=1 combinations=0\n"
                "result 0\nrecord version=0.0.0 type=1 vcpu=simlink.so comm=-1 port=COM1 rate=9600 host=" + rest +
                "freq=1 clockup=1 combinations=0\n"
                "result 0\nrecord version=1.1.0 type=1 vcpu=simlink.so comm=0 port=COM2 rate=19200 host=" + rest +
                "freq=256 clockup=1 combinations=0\n"
                "result 0\nrecord version=0.0.0 type=1 vcpu=simlink.so comm=0 port=COM1 rate=19200 host=" + rest +
                "freq=1 clockup=1 combinations=0\n"
                "result 0\nrecord version=0.0.0 type=1 vcpu=simlink.so comm=1 port=COM1 rate=9600 host=board7" +
                rest + "freq=1 clockup=1 combinations=0\n"
                // A missing Type fails; nothing of the file before stays.
                "result -1\nrecord version=0.0.0 type=1 vcpu= comm=-1 port=COM1 rate=9600 host=" + rest +
                "freq=5 clockup=1 combinations=0\n");
  EXPECT_EQ(run({"sup-comm", f0}).out, "comm -1 port  rate \n");
  EXPECT_EQ(run({"sup-comm", f3}).out, "comm 0 port COM1 rate 19200\n");

  // Four combinations rewritten as two: 2 and 3 deleted.
  std::string four = head;
  for (int i = 0; i < 4; ++i)
    four += "Monitor Connect Condition" + std::to_string(i) + "=1\r\nMonitor Combination" + std::to_string(i) + "=m\r\n";
  const std::string w = sup("w.sup", four + "[Target]\r\nMain Freq=7\r\n");
  std::string t = test::read(w);
  EXPECT_EQ(run({"sup-write", w, "2:x", "3:y"}).out, "result 0\n");
  t = test::read(w);
  EXPECT_NE(t.find("Monitor Select Count=2"), std::string::npos) << t;
  EXPECT_NE(t.find("Monitor Connect Condition1=3"), std::string::npos) << t;
  EXPECT_NE(t.find("Monitor Combination1=y"), std::string::npos) << t;
  EXPECT_EQ(t.find("Condition2"), std::string::npos) << t;
  EXPECT_EQ(t.find("Combination3"), std::string::npos) << t;
  EXPECT_EQ(t.find("DebChangeFlag"), std::string::npos) << t;
  // Main Freq stays as the file had it for another library.
  EXPECT_NE(t.find("Main Freq=7"), std::string::npos) << t;
  EXPECT_EQ(t.find("Communication"), std::string::npos) << t;
  // A new file gets DebChangeFlag; pq352e4.dll writes Main Freq.
  const std::string n = dir.file("new.sup");
  EXPECT_EQ(run({"sup-write", n}).out, "result 0\n");
  EXPECT_NE(test::read(n).find("DebChangeFlag=1"), std::string::npos);
  const std::string pq = sup("pq.sup", "[Debug Type]\r\nType=1\r\nVirtual CPU File=pq352e4.dll\r\n[Target]\r\nMain Freq=20\r\n");
  run({"sup-write", pq});
  EXPECT_NE(test::read(pq).find("ClockUP Mode=Enable"), std::string::npos) << test::read(pq);
  EXPECT_NE(test::read(pq).find("Main Freq=20"), std::string::npos);
  // The active project's chip as "Mcu Name"; a debugger type text is
  // written as "Various" and leaves DebChangeFlag alone.
  const std::string v = dir.file("various.sup");
  EXPECT_EQ(run({"-project", wsp, "-debugger-type", "C-ICE", "sup-write", v}).out, "result 0\n");
  EXPECT_NE(test::read(v).find("Mcu Name=QC44011"), std::string::npos) << test::read(v);
  EXPECT_NE(test::read(v).find("Various=C-ICE"), std::string::npos) << test::read(v);
  EXPECT_EQ(test::read(v).find("DebChangeFlag"), std::string::npos) << test::read(v);
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

struct Asked : MessageUi {
  std::vector<uint32_t> ids;
  int answer = kIdYes;
  int show_message(uint32_t id, const std::string&, int, int) override {
    ids.push_back(id);
    return answer;
  }
};

// The environment page's descriptions: a built-in word (any case) gives its
// string, any other one-point text is shown as it is.
TEST(Environment, DescriptionsOfTheBuiltInWords) {
  const struct {
    const char* onePoint;
    int id;
  } cases[] = {{"%(KVTOOL)", 8457}, {"%(include)", 8458}, {"%(LIBRARY)", 8459}, {"%(Opt)", 8460},
               {"%(PATH)", 8461},   {"%(TMP)", 8462},     {"%(KVLANG)", 8456}};
  for (const auto& c : cases) {
    kzbld::CManEnvVar v{"N", "", "", c.onePoint};
    EXPECT_EQ(v.GetEnvDescription(), kzbld::Text(c.id)) << c.onePoint;
    EXPECT_FALSE(v.GetEnvDescription().empty()) << c.onePoint;
  }
  EXPECT_EQ((kzbld::CManEnvVar{"N", "", "", "my own text"}.GetEnvDescription()), "my own text");
  EXPECT_EQ((kzbld::CManEnvVar{"N", "", "", "%(KVTOOL) "}.GetEnvDescription()), "%(KVTOOL) ");
  EXPECT_EQ(kzbld::Utf8(kzbld::Text(8462)), "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙを作成する作業ﾃﾞｨﾚｸﾄﾘを指定します。\r\nﾃﾞｨﾚｸﾄﾘを複数記述できません。");
}

TEST(Environment, CheckEnvValueByType) {
  Asked ui;
  MessageUi* before = SetMessageUi(&ui);
  kzbld::CManEnvVar lang{"KVLANG", "", "%(KEYWORD),ASCII,SJIS", "%(KVLANG)"};
  EXPECT_EQ(lang.CheckEnvValue("sjis"), 1);
  EXPECT_EQ(lang.CheckEnvValue("ASCII"), 1);
  EXPECT_EQ(lang.CheckEnvValue("EUC"), 0);
  EXPECT_EQ(lang.CheckEnvValue(""), 0);
  lang.Type += ",%(NULL)";
  EXPECT_EQ(lang.CheckEnvValue(""), 1);
  EXPECT_EQ(ui.ids, (std::vector<uint32_t>{8191, 8191}));
  ui.ids.clear();
  kzbld::CManEnvVar single{"TMP", "", "%(SINGLEDIR)", ""};
  EXPECT_EQ(single.CheckEnvValue("C:\\a;C:\\b"), 0);
  EXPECT_EQ(ui.ids, (std::vector<uint32_t>{8190}));
  ui.ids.clear();
  test::TempDir d;
  const std::string there = kzsys::from_native(d.native());
  kzbld::CManEnvVar multi{"INC", "", "%(MULTIDIR)", ""};
  const std::string list = there + ";" + there + "\\gone1;" + there + "\\gone2";
  ui.answer = kIdNo;
  EXPECT_EQ(multi.CheckEnvValue(list), 0);
  ui.answer = kIdYes;
  EXPECT_EQ(multi.CheckEnvValue(list), 1);
  EXPECT_EQ(ui.ids, (std::vector<uint32_t>{8189, 8189}));
  EXPECT_EQ(multi.CheckEnvValue(there), 1);
  SetMessageUi(before);
}

}  // namespace
}  // namespace kzprj

namespace kzbld {
namespace {

TEST(Setup, IsSetupForChipAndConvertOldSetup) {
  CpuDebugInfo info;
  info.libraries = {{"QE7310", {"KZ1", "KZ0"}, 1, "sim604.so"},
                    {"QE7330", {"KZ02"}, 2, "eml604.so"},
                    {"QE7330", {"KZ0"}, 2, "eml604b.so"}};
  info.debuggers = {{2, "QE7330", 0, "", {}, 7, 8, 0}, {2, "QE7330", 1, "", {}, 11, 12, 0}};
  SupSetupData r;
  struct Case {
    uint32_t type;
    const char *file, *key;
    int fits;
  } cases[] = {
      {1, "sim604.so", "KZ044", 1},   // second chip item is a prefix
      {1, "sim604.so", "KZ244", 0},   // no item is a prefix
      {2, "sim604.so", "KZ044", 0},   // the kind differs
      {2, "eml604.so", "KZ020", 1},   // the file names the entry
      {2, "eml604.so", "KZ010", 0},
      {1, "other.so", "KZ0", 0},
  };
  for (const Case& c : cases) {
    r.debugType = c.type;
    r.virtualCpuFile = c.file;
    EXPECT_EQ(IsSetupForChip(r, info, c.key), c.fits) << c.file << " " << c.key;
  }
  // The first entry of the record's kind and the emulator model; then the
  // debugger of the same kind, variant and communication kind.
  r = SupSetupData();
  r.debugType = 2;
  r.commKind = 1;
  r.monitorLoad = 5;
  r.productId = 99;
  EXPECT_EQ(ConvertOldSetup(r, info, "QE7330"), 0);
  EXPECT_EQ(r.virtualCpuFile, "eml604.so");
  EXPECT_EQ(r.monitorLoad, 0u);
  EXPECT_FALSE(r.monitorLoadCondition);
  EXPECT_TRUE(r.changeFlag);
  EXPECT_EQ(r.productId, 11u);
  EXPECT_EQ(r.protocol, 12u);
  // No debugger for the communication kind: product id and protocol stay.
  r.commKind = 3;
  r.productId = 99;
  r.protocol = 98;
  EXPECT_EQ(ConvertOldSetup(r, info, "QE7330"), 0);
  EXPECT_EQ(r.productId, 99u);
  EXPECT_EQ(r.protocol, 98u);
  // No fitting library, no model: -1 and the record unchanged.
  SupSetupData s;
  s.debugType = 1;
  s.virtualCpuFile = "keep.so";
  EXPECT_EQ(ConvertOldSetup(s, info, "QE7330"), -1);
  EXPECT_EQ(ConvertOldSetup(s, info, ""), -1);
  EXPECT_EQ(s.virtualCpuFile, "keep.so");
  EXPECT_FALSE(s.changeFlag);
}

TEST(Settings, GetAssemblerVersionPacksTheInstalledVersion) {
  kzprj::test::TempDir dir;
  kzsettings::Registry reg(dir.file("registry"));
  const std::string key = std::string(kApplicationKey) + "\\objasm604\\INSTALL";
  EXPECT_EQ(GetAssemblerVersion(reg), 0u);
  // Under the profile the value is not the installed assembler's.
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, std::string(kProfileRoot) + "\\objasm604\\INSTALL", "VERSION",
                    kzsettings::Value::sz("V60L07R00")),
            kzsettings::Status::ok);
  EXPECT_EQ(GetAssemblerVersion(reg), 0u);
  struct Case {
    const char* text;
    uint32_t packed;
  } cases[] = {{"V3L5R1", 0x030501},  {"V30L5R1", 0x300501}, {"V5L4", 0x050400}, {"V1FFL2R3", 0xFF0203},
               {"V2", 0x020000},      {"", 0},               {"X3L5R1", 0},      {"VxL1", 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, key, "VERSION", kzsettings::Value::sz(c.text)),
              kzsettings::Status::ok);
    EXPECT_EQ(GetAssemblerVersion(reg), c.packed) << c.text;
  }
}

// The tool root of the registry is the application key's "Kvtool"; the
// profile's is no tool root.
TEST(Settings, RegistryToolRootIsTheApplicationKeys) {
  struct Case {
    const char* key;
    const char* value;
    const char* root;
  } cases[] = {{kApplicationKey, "/opt/kv", "/opt/kv"}, {kProfileRoot, "/opt/kv", ""}, {nullptr, nullptr, ""}};
  for (const Case& c : cases) {
    kzprj::test::TempDir dir;
    kzsettings::Registry reg(dir.file("registry"));
    if (c.key) {
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, c.key, "Kvtool", kzsettings::Value::sz(c.value)),
                kzsettings::Status::ok);
    }
    EXPECT_EQ(GetRegistryToolRoot(reg), c.root) << (c.key ? c.key : "none");
  }
}

TEST(Wizard, LookupsInTheTables) {
  CpuDebugInfo info;
  info.kindNames = {{1, "Simulator"}, {0, "Emulator"}};
  info.debuggers = {{1, "Normal", 0, "", {}, 0, 0, 0}, {0, "QE7310", 1, "LAN", {}, 0, 5, 1}, {0, "QE7330", 1, "", {}, 0, 0, 0}};
  info.libraries = {{"Normal", {"KZ3"}, 1, "sim.so"}, {"QE7310", {"KZ3"}, 0, "e1.so"}, {"QE7310", {"KZ3"}, 0, "e2.so"}};
  info.monitors = {{4, "MonA", 0x10}, {7, "MonB", -1}};
  const std::pair<uint32_t, const char*> names[] = {{0, "Emulator"}, {1, "Simulator"}, {2, ""}, {40, ""}};
  for (auto [kind, name] : names) EXPECT_EQ(GetKindName(info, kind), name) << kind;
  EXPECT_EQ(GetDebuggerEntry(info, 1)->variant, "QE7310");
  EXPECT_EQ(GetDebuggerEntry(info, 3), nullptr);
  EXPECT_EQ(GetTargetLibraryEntry(info, 2)->file, "e2.so");
  EXPECT_EQ(GetTargetLibraryEntry(info, 3), nullptr);
  const std::pair<int32_t, int> counts[] = {{0, 2}, {1, 1}, {2, 0}};
  for (auto [kind, n] : counts) EXPECT_EQ(CountTargetLibraries(info, kind), n) << kind;
  const std::pair<size_t, bool> has[] = {{0, true}, {1, true}, {2, false}};
  for (auto [d, h] : has) EXPECT_EQ(HasTargetLibraryFor(info, info.debuggers[d]), h) << d;
  MonitorNameEntry m;
  ASSERT_TRUE(FindMonitorName(info, 7, m));
  EXPECT_EQ(m.name, "MonB");
  EXPECT_FALSE(FindMonitorName(info, 5, m));
}

TEST(Takeover, OldToolsAndStepListsByName) {
  const std::pair<const char*, const char*> macros[] = {
      {"%d\\x.txt", "%dx.txt"}, {"-n %x\\y %D\\z", "-n %xy %Dz"}, {"%d\\\\a", "%d\\a"}, {"plain\\p", "plain\\p"}};
  for (auto [in, out] : macros) EXPECT_EQ(ConvertOldMacroForms(in), out) << in;

  kzprj::test::TempDir dir;
  kzsettings::Registry reg(dir.file("registry"));
  kzsettings::Profile prof(reg, kProfileRoot);
  kzprj::test::write(dir.file("old.ini"),
                     "[Utility]\r\nUty1=grep,Grep,0,%d\\x.txt,-n %x\\y,z\r\nUty2=run,Run,1,-a\r\nUty3=solo\r\n"
                     "[LmnCc_Bef]\r\nCount=3\r\nEntry1=on\r\nLmn1=pre\r\nLmnOptFile1=-f %S% -q\r\nLmnOptCount1=2\r\n"
                     "LmnOpt1_1=one\r\nLmnOpt1_2=two\r\nEntry2=Off\r\nLmn2=post\r\nLmnOptFile2=\r\nLmnOpt2_1=-v\r\n"
                     "Entry3=ON\r\nLmn3=mid\r\nLmnOptFile3=-k file\r\n");
  struct Tool {
    const char *exe, *title, *option, *addOption;
    int flag;
  } tools[] = {{"grep", "Grep", "%dx.txt", " -n %xy,z", 1}, {"run", "Run", "", " -a", 0}, {"", "", "", " solo", 0}};
  for (int n = 0; n < 3; ++n) {
    ConvertOldUtility(prof, n, dir.file("old.ini"));
    const std::string s = "Manager\\Tool\\Tool-" + std::to_string(n);
    const Tool& t = tools[n];
    EXPECT_EQ(prof.get_string(s, "ExeName"), t.exe) << n;
    EXPECT_EQ(prof.get_string(s, "Title"), t.title) << n;
    EXPECT_EQ(prof.get_string(s, "Option"), t.option) << n;
    EXPECT_EQ(prof.get_string(s, "AddOption"), t.addOption) << n;
    EXPECT_EQ(prof.get_int(s, "UseOutput", -1), t.flag) << n;
    EXPECT_EQ(prof.get_int(s, "AddOptDialog", -1), t.flag) << n;
    EXPECT_EQ(prof.get_int(s, "Disable", -1), -1) << n;
  }
  const std::string key = "Manager\\Customize Build\\Cc Before";
  ConvertOldStepList(prof, "LmnCc_Bef", key, dir.file("old.ini"));
  EXPECT_EQ(prof.get_int(key, "Count", -1), 3);
  struct Step {
    int disable;
    const char *exe, *option;
    int lines;
  } steps[] = {{0, "pre", "-f %(TEMPFILE) -q", 2}, {1, "post", "-v", -1}, {0, "mid", "-k file", -1}};
  for (int n = 0; n < 3; ++n) {
    const std::string s = key + "\\Tool-" + std::to_string(n);
    EXPECT_EQ(prof.get_int(s, "Disable", -1), steps[n].disable) << n;
    EXPECT_EQ(prof.get_string(s, "ExeName"), steps[n].exe) << n;
    EXPECT_EQ(prof.get_string(s, "Option"), steps[n].option) << n;
    EXPECT_EQ(prof.get_int(s, "FileDataCount", -1), steps[n].lines) << n;
    EXPECT_EQ(prof.get_int(s, "UseOutput", -1), 1) << n;
    EXPECT_EQ(prof.get_string(s, "Directory"), "%x") << n;
    EXPECT_EQ(prof.get_string(s, "Title", "unset"), "unset") << n;
  }
  EXPECT_EQ(prof.get_string(key + "\\Tool-0", "FileData-1"), "two");
}

TEST(Takeover, EditorReadsOfAnOldFileAndOfTheProfile) {
  kzprj::test::TempDir dir;
  kzsettings::Registry reg(dir.file("registry"));
  kzsettings::Profile prof(reg, kProfileRoot);
  struct Case {
    const char* editor;
    const char* current;
  } cases[] = {
      {"Kind=1\r\nCount=2\r\nEntry1=vi,vi,+%l,C:\\bin,0\r\nEntry2=ed,ed.exe,%f,C:\\ed,1\r\n", "ed"},
      {"Kind=0\r\nCount=1\r\nEntry1=ed,ed.exe,%f,C:\\ed,1\r\n", ""},
      {"Kind=1\r\nCount=-1\r\nEntry1=ed,ed.exe,%f,C:\\ed,1\r\n", ""},
      {"Kind=1\r\nCount=1\r\nEntry1=ed,ed.exe,%f,C:\\ed,0\r\n", ""},
  };
  for (const Case& c : cases) {
    kzprj::test::write(dir.file("old.ini"), std::string("[EDITOR]\r\n") + c.editor);
    EXPECT_EQ(ReadCurrentEditor(prof, dir.file("old.ini")), c.current) << c.editor;
  }
  kzprj::test::write(dir.file("old.ini"), "[EDITOR]\r\nCount=2\r\nEntry1=ed,ed.exe,%f,C:\\ed,1\r\nEntry2=a,b\r\n");
  EXPECT_EQ(ReadEditorCount(prof, dir.file("old.ini")), 2);
  const EditorInfo e1 = ReadEditorEntry(prof, 1, dir.file("old.ini"));
  EXPECT_EQ(e1.Title + "|" + e1.Name + "|" + e1.Option + "|" + e1.Directory, "ed|ed.exe|%f|C:\\ed");
  const EditorInfo e2 = ReadEditorEntry(prof, 2, dir.file("old.ini"));
  EXPECT_EQ(e2.Title + "|" + e2.Name + "|" + e2.Option + "|" + e2.Directory, "a|||");
  // A count beyond what the older file holds counts no more than its keys.
  kzprj::test::write(dir.file("old.ini"), "[EDITOR]\r\nCount=2147483647\r\nEntry1=ed,ed.exe,%f,C:\\ed,1\r\n"
                                          "[LmnCc_Bef]\r\nCount=99999999\r\nEntry1=on\r\nLmn1=pre\r\n");
  EXPECT_EQ(ReadEditorCount(prof, dir.file("old.ini")), 2);
  ConvertOldStepList(prof, "LmnCc_Bef", "Manager\\Customize Build\\Big", dir.file("old.ini"));
  EXPECT_EQ(prof.get_int("Manager\\Customize Build\\Big", "Count", -1), 3);
  EXPECT_EQ(prof.get_string("Manager\\Customize Build\\Big\\Tool-0", "ExeName"), "pre");
  // The profile's form.
  ASSERT_TRUE(prof.write_int("Manager\\Editor", "Count", 1));
  ASSERT_TRUE(prof.write_string("Manager\\Editor", "Current", "vi"));
  ASSERT_TRUE(prof.write_string("Manager\\Editor\\Editor-0", "Name", "vim"));
  EXPECT_EQ(ReadEditorCount(prof), 1);
  EXPECT_EQ(ReadCurrentEditor(prof), "vi");
  EXPECT_EQ(ReadEditorEntry(prof, 0).Name, "vim");
  // The environment list walked by position.
  InitializeSettings(prof);
  CManSetting settings(prof);
  size_t n = 0;
  for (size_t pos = settings.GetFirstEnvPosition(); pos; ++n) ASSERT_NE(settings.GetNextEnv(pos), nullptr);
  EXPECT_EQ(n, 8u);
  size_t end = 0;
  EXPECT_EQ(settings.GetNextEnv(end), nullptr);
}

TEST(Settings, IniWritersAndTheRoRaFlag) {
  kzprj::test::TempDir dir;
  kzprj::test::RecordingUi ui;
  const std::string ini = dir.file("w.ini");
  EXPECT_EQ(WriteProfileText("Sec", "Name", "text", ini), 1);
  EXPECT_EQ(WriteProfileNumber("Sec", "N", -7, ini), 1);
  EXPECT_EQ(kzsettings::IniFile(ini).read_string("Sec", "Name"), "text");
  EXPECT_EQ(kzsettings::IniFile(ini).read_string("Sec", "N"), "-7");
  EXPECT_EQ(WriteProfileText("Sec", "Name", nullptr, ini), 1);
  EXPECT_FALSE(kzsettings::IniFile(ini).has_section("Sec") && !kzsettings::IniFile(ini).read_string("Sec", "Name").empty());
  // A name of 260 characters: nothing, silently; a file that cannot be
  // written: E4202W with the line.
  EXPECT_EQ(WriteProfileText("Sec", "Name", "t", dir.file(std::string(260, 'a'))), 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(WriteProfileNumber("Sec", "N", 5, dir.file("no/such/w.ini")), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, Text(msg::kProjectSave) + "\r\n[Sec] N=5");

  kzsettings::Registry reg(dir.file("registry"));
  kzsettings::Profile prof(reg, kProfileRoot);
  const std::string key = std::string(kApplicationKey) + "\\objasm604\\INSTALL";
  struct Case {
    const char* version;  // nullptr: absent
    int stored;           // -1: absent
    int flag;
  } cases[] = {{nullptr, -1, 0},     {"V30L0R0", -1, 0}, {"V30L5R0", -1, 0}, {"V30L5R1", -1, 1},
               {"V40L0R0", -1, 1},   {"V50L3RFF", -1, 0}, {"V50L4R0", -1, 1}, {"V3L0R0", -1, 1},
               {"V30L0R0", 2, 1},    {"V40L0R0", 0, 0}};
  for (const Case& c : cases) {
    if (c.version) {
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, key, "VERSION", kzsettings::Value::sz(c.version)),
                kzsettings::Status::ok);
    }
    if (c.stored >= 0) {
      SetManagerMode(prof, 16, c.stored);
    } else {
      ASSERT_TRUE(prof.write_string("Manager\\Mode", "XSetRoRaOption", nullptr));
    }
    EXPECT_EQ(XSetRoRaOptionFlag(prof, reg), c.flag) << (c.version ? c.version : "none") << " " << c.stored;
  }
}

}  // namespace
}  // namespace kzbld

// Every text the build engine and the option model hand out (the option
// model's file errors of a save: a full disk, a denied access) has its
// English line in the project manager's installed English table, in ASCII
// (the IDE in English shows it through that table); an option-model text
// that is ASCII already needs none.
TEST(BuildTexts, EveryTextHasAnEnglishLine) {
  const char* root = std::getenv("KVTOOL");
  ASSERT_TRUE(root);
  std::ifstream in(std::string(root) + "/lib/strings/prjmod.en.txt", std::ios::binary);
  ASSERT_TRUE(in) << root;
  std::map<int, std::string> english;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos)
      english[std::atoi(line.c_str())] = line.substr(line.find('\t') + 1);
  const struct {
    const char* who;
    std::string (*text)(int);
    bool ascii_needs_none;
    int at_least;
  } kSources[] = {
      {"build engine", [](int id) -> std::string { return kzbld::Text(id); }, false, 47},
      {"option model", [](int id) -> std::string { return kzopt::message_text(id); }, true, 20},
  };
  for (const auto& s : kSources) {
    SCOPED_TRACE(s.who);
    int texts = 0;
    for (int id = 8000; id < 8800; ++id) {
      const std::string t = s.text(id);
      if (t.empty()) continue;
      if (s.ascii_needs_none && std::all_of(t.begin(), t.end(), [](unsigned char c) { return c < 0x80; })) continue;
      ++texts;
      auto it = english.find(id);
      EXPECT_NE(it, english.end()) << id << " " << kzbld::Utf8(t);
      if (it == english.end()) continue;
      for (unsigned char c : it->second) EXPECT_LT(c, 0x80) << id << " " << it->second;
    }
    EXPECT_GE(texts, s.at_least);
  }
}
