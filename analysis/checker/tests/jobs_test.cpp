// The checker's jobs through chkprobe over the fake checker and compiler
// drivers: what each pass hands the drivers, what it takes from their
// output, the enabling of the commands, stopping.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzchk/members.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

std::string esc_text(const std::string& s) { return kztest::replace_all(s, "\\", "\\\\"); }

// Lines of the fake's log for one run of a program: its words after the
// program's name and the working-folder line.
std::vector<std::vector<std::string>> runs_of(const std::string& log, const std::string& program) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(log);
  std::string line;
  std::vector<std::string>* cur = nullptr;
  while (std::getline(in, line)) {
    if (line == "chkdrive" || line == "ccdrive" || line == "ccdrive817") {
      out.emplace_back();
      cur = line == program ? &out.back() : nullptr;
      if (!cur) out.pop_back();
      continue;
    }
    if (cur) cur->push_back(line);
  }
  return out;
}

class CheckerJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("jobs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    for (const char* d : {"data", "reg", "run", "root/bin", "src", "fake"}) fs::create_directories(dir_ / d);
    fs::create_symlink(kztest::env_or_empty("KVTOOL") + "/lib", dir_ / "root/lib");
    for (const char* p : {"chkdrive", "ccdrive", "ccdrive817"})
      fs::create_symlink(kztest::aid_path("fake_chkdrive"), dir_ / "root/bin" / p);
    std::ofstream(dir_ / "src/a.c") << "int a;\n\n/* one\n two\n three */\nint b;\nint c;\n// four\nint d;\nint e;\n";
    std::ofstream(dir_ / "src/b.cpp") << "int f;\n";
    ::mkfifo((dir_ / "started").c_str(), 0600);
    ::mkfifo((dir_ / "release").c_str(), 0600);
  }
  kztest::RunResult probe(const std::string& script, const std::string& lang = "en") {
    std::ofstream(dir_ / "script.txt") << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "run").string(), "KZ_FAKECHK_LOG=" + (dir_ / "fake.log").string(),
             "KZ_FAKECHK_DIR=" + (dir_ / "fake").string(), "KZ_FAKECHK_NOTIFY=" + (dir_ / "started").string(),
             "KZ_FAKECHK_RELEASE=" + (dir_ / "release").string()};
    return kztest::run({kztest::aid_path("chkprobe"), "--root", (dir_ / "root").string(), "--lang", lang,
                        (dir_ / "script.txt").string()},
                       o);
  }
  std::string project() {
    return "start\nnew " + (dir_ / "prj").string() + " p quiet\nadd " + (dir_ / "src/a.c").string() + "\nadd " +
           (dir_ / "src/b.cpp").string() + "\n";
  }
  std::string log() { return kztest::read_file(dir_ / "fake.log"); }
  fs::path dir_;
};

TEST_F(CheckerJobs, CheckerPassRecordsCountsAndSummary) {
  std::ofstream(dir_ / "fake/chkdrive.a.err")
      << "*** \"\\home\\me\\x y\\a.c\"(11) E4001X: a stored path\n"
         "*** \"C:\\src\\a.c\"(12) E4001X: bad thing\n"
         "*** \"C:\\src\\a.c\"(13) W8123X: listed warning\n"
         "*** \"C:\\src\\a.c\"(14) W1234X: counted only\n"
         "*** \"C:\\src\\a.c\"(15) I0001X: information\n"
         "a line without the mark\n";
  auto r = probe(project() + "run 32801\nwait\nmessages\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The log shows the place as the person's path; the list keeps the
  // stored form (its view shows the folder as a path).
  EXPECT_NE(r.out.find("log \"*** \\\"/home/me/x y/a.c\\\"(11) E4001X: a stored path\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("msg \"a.c\" \"11\" \"E4001\" \"a stored path\" \"\\\\home\\\\me\\\\x y\"\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("msg \"a.c\" \"12\" \"E4001\" \"bad thing\" \"C:\\\\src\"\n"
                       "msg \"a.c\" \"13\" \"W8123\" \"listed warning\" \"C:\\\\src\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("log \"Errors(2)  Warnings(2)  Information(1)\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("log #65117 \"\""), std::string::npos);
  std::string sum = kztest::read_file(dir_ / "prj/Summary/c/a.sum");
  for (const char* v : {"Error=2", "Warning=2", "Information=1", "SourceSteps=10", "CommentSteps=4"})
    EXPECT_NE(sum.find(v), std::string::npos) << v << "\n" << sum;
  auto runs = runs_of(log(), "chkdrive");
  ASSERT_EQ(runs.size(), 2u);  // a.c and b.cpp; headers never in "all"
  const std::vector<std::string>& a = runs[0];
  ASSERT_GE(a.size(), 9u);
  EXPECT_EQ(a[1], "-f");
  EXPECT_EQ(a[2], (dir_ / "prj/PCCDRIVECHK.opt").string());
  EXPECT_EQ(a[3], "--error_output");
  EXPECT_EQ(a[5], "--message_file");
  EXPECT_EQ(a[6], (dir_ / "root/lib/604/Zpp604_a.chk").string());
  EXPECT_EQ(a[7], "--no_line_comment");
  EXPECT_EQ(a[8], (dir_ / "src/a.c").string());
}

// A chkdrive that cannot work or does not start: the log names the
// program, the source and the reason, and the end line counts the sources
// not checked in place of the all-checked line.
TEST_F(CheckerJobs, SourcesNotChecked) {
  // The program and the source as the person's paths.
  const std::string program = (dir_ / "root/bin/chkdrive").string();
  const std::string a = (dir_ / "src/a.c").string();
  const std::string b = (dir_ / "src/b.cpp").string();
  std::ofstream(dir_ / "fake/chkdrive.a.status") << "16";
  std::ofstream(dir_ / "fake/chkdrive.a.err") << "*** F9016K: cppcheck: not found on PATH\n";
  auto r = probe(project() + "run 32801\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("log \"*** F9016K: cppcheck: not found on PATH\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("log \"Not checked: " + program + ": " + a + ": it ended with status 16\""), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("log #65118 \"" + a), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("log \"1 of 2 sources were not checked.\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("log #65117"), std::string::npos) << r.out;
  fs::remove(dir_ / "root/bin/chkdrive");
  r = probe(project() + "run 32801\nwait\n");
  for (const std::string& source : {a, b})
    EXPECT_NE(r.out.find("log \"Not checked: " + program + ": " + source + ": No such file or directory\""),
              std::string::npos)
        << r.out;
  EXPECT_NE(r.out.find("log \"2 of 2 sources were not checked.\""), std::string::npos) << r.out;
}

TEST_F(CheckerJobs, MessageLanguageAndMissingSource) {
  probe(project() + "run 32801\nwait\n", "ja");
  auto ja = runs_of(log(), "chkdrive");
  ASSERT_FALSE(ja.empty());
  EXPECT_EQ(ja[0][6], (dir_ / "root/lib/604/Zpp604_s.chk").string());
  fs::remove(dir_ / "fake.log");
  probe(project() + "putint Options\\ChkOptCcdrive Language 1\nrun 32801\nwait\n", "ja");
  EXPECT_EQ(runs_of(log(), "chkdrive")[0][6], (dir_ / "root/lib/604/Zpp604_a.chk").string());
  fs::remove(dir_ / "src/b.cpp");
  auto r = probe(project() + "run 32801\nwait\n");
  EXPECT_NE(r.out.find("log #65119 \"" + (dir_ / "src/b.cpp").string() + "\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("box "), r.out.find("box 65287"));  // no box for the missing source
}

TEST_F(CheckerJobs, CompileChoosesTheOptionFileAndDriver) {
  std::ofstream(dir_ / "fake/ccdrive.a.err") << "a.c(3): compiled\n";
  auto r = probe(project() + "run 32807\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto runs = runs_of(log(), "ccdrive");
  ASSERT_EQ(runs.size(), 2u);
  const std::vector<std::string>& a = runs[0];
  EXPECT_EQ(a[0], "cwd " + (dir_ / "prj/Output").string());
  EXPECT_EQ(a[1], "-Tp,--message_file=" + (dir_ / "root/lib/604/ccdrive_a.msg").string());
  EXPECT_EQ(a[2], "-@error_output");
  EXPECT_EQ(a[4], "-f");
  EXPECT_EQ(a[5], (dir_ / "prj/PCCDRIVECHGCMP.opt").string());  // a.c: the C form
  EXPECT_EQ(runs[1][5], (dir_ / "prj/PCCDRIVECMP.opt").string());
  EXPECT_NE(r.out.find("log \"a.c(3): compiled\""), std::string::npos) << r.out;
  // The display line shows the option file's text, not "-f" and its name.
  EXPECT_EQ(r.out.find("-f \\\""), std::string::npos);
  // A missing driver: one box, and the job ends.
  fs::remove(dir_ / "root/bin/ccdrive");
  fs::remove(dir_ / "fake.log");
  auto missing = probe(project() + "run 32807\nwait\n");
  size_t first = missing.out.find("box 65362");
  EXPECT_NE(first, std::string::npos) << missing.out;
  EXPECT_EQ(missing.out.find("box 65362", first + 1), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "fake.log"));
}

// With /D the command lines go to the log as the person reads them: the
// programs as they are run (no ".exe"), every quoted path a Linux one;
// without it the compile's display line too.
TEST_F(CheckerJobs, CommandLinesInTheLogNameLinuxPaths) {
  const std::string root = (dir_ / "root").string(), prj = (dir_ / "prj").string();
  for (const bool verbose : {true, false}) {
    SCOPED_TRACE(verbose ? "/D" : "plain");
    auto r = probe((verbose ? "start /D" : "start") + project().substr(5) + "run 32801\nwait\nrun 32807\nwait\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The checker's command line only with /D.
    const bool checker_line = r.out.find("log \"\\\"" + root + "/bin/chkdrive\\\" -f \\\"" + prj +
                                         "/PCCDRIVECHK.opt\\\" --error_output \\\"") != std::string::npos;
    EXPECT_EQ(checker_line, verbose) << r.out;
    EXPECT_NE(r.out.find("log \"\\\"" + root + "/bin/ccdrive\\\" -Tp,--message_file=\\\"" + root +
                         "/lib/604/ccdrive_a.msg\\\" -@error_output \\\""),
              std::string::npos)
        << r.out;
    // No line of the log holds a backslash (the probe doubles one).
    for (size_t at = r.out.find("\nlog "); at != std::string::npos; at = r.out.find("\nlog ", at + 1)) {
      const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
      EXPECT_EQ(line.find("\\\\"), std::string::npos) << line;
    }
  }
}

TEST_F(CheckerJobs, EnablingStopAndASecondJob) {
  std::ofstream(dir_ / "fake/chkdrive.a.hold");
  std::ofstream(dir_ / "fake/chkdrive.a.err") << "*** \"C:\\src\\a.c\"(1) E4001X: not kept after a stop\n";
  auto r = probe("start\nenabled\n" + project() + "enabled\nrun 32801\nawait " + (dir_ / "started").string() +
                 "\nenabled\nrun 32803\nrun 32804\nenabled\nrelease " + (dir_ / "release").string() +
                 "\nwait\nmessages\nenabled\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto block = [&](size_t n) {
    size_t at = 0;
    for (size_t i = 0; i <= n; ++i) at = r.out.find("> enabled\n", at + 1);
    return r.out.substr(at, r.out.find("> ", at + 1) - at);
  };
  // No project, no source: nothing to start.
  EXPECT_NE(block(0).find("cmd 32801 enabled 0"), std::string::npos);
  EXPECT_NE(block(0).find("cmd 32804 enabled 0"), std::string::npos);
  // A project: the member jobs may start.
  EXPECT_NE(block(1).find("cmd 32801 enabled 1 pressed 0"), std::string::npos);
  EXPECT_NE(block(1).find("cmd 32911 enabled 1"), std::string::npos);
  EXPECT_NE(block(1).find("cmd 32800 enabled 0"), std::string::npos);
  // Running: only the stop; the check button pressed.
  EXPECT_NE(block(2).find("cmd 32801 enabled 0 pressed 1"), std::string::npos) << block(2);
  EXPECT_NE(block(2).find("cmd 32804 enabled 1"), std::string::npos);
  EXPECT_NE(block(2).find("cmd 32810 enabled 0"), std::string::npos);
  // Stopped while the tool still runs: the check button is released, the
  // stop shows pressed until the worker ends.
  EXPECT_NE(block(3).find("cmd 32801 enabled 0 pressed 0"), std::string::npos) << block(3);
  EXPECT_NE(block(3).find("cmd 32804 enabled 1 pressed 1"), std::string::npos) << block(3);
  // The run after the stop added nothing and said so; one tool run only
  // (the second job did not start).
  EXPECT_EQ(r.out.find("msg \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("log #65116 \"\""), std::string::npos);
  EXPECT_EQ(runs_of(log(), "chkdrive").size(), 1u);
  EXPECT_NE(block(4).find("cmd 32801 enabled 1 pressed 0"), std::string::npos);
}

TEST_F(CheckerJobs, EmptyListAndUntitledDocument) {
  auto r = probe("start\nnew " + (dir_ / "prj").string() + " p quiet\nrun 32801\nwait\nlistfile\n"
                 "active untitled Sketch\nanswer no\nrun 32800\nwait\nexit\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("> run 32801\n> wait\nlog \"\"\nlog #65117 \"\"\nidle\n> listfile\n> active"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("box 65161 none"), std::string::npos);
  EXPECT_NE(r.out.find("Sketch.cpp"), std::string::npos);
  auto runs = runs_of(log(), "chkdrive");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].back().find("/Sketch.cpp"), std::string::npos);
  // The message file of the run lies in the private work folder, which
  // the exit removed; nothing is left in the folder of the run.
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
}

TEST_F(CheckerJobs, ListFileModesAndOptionFilesOfAMember) {
  std::ofstream(dir_ / "src/main");
  std::ofstream(dir_ / "src/u.h");
  auto r = probe(project() + "add " + (dir_ / "src/u.h").string() + "\nadd " + (dir_ / "src/main").string() +
                 "\nmembers\nmark u.h b.cpp\nrun 32803\nwait\nlistfile\nindiv main toggle\nsave\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Marked: the header too; in page order, sources first.
  EXPECT_NE(r.out.find("list \"" + esc_text(kzsys::from_native((dir_ / "src/b.cpp").string())) + "\"\nlist \"" +
                       esc_text(kzsys::from_native((dir_ / "src/u.h").string())) + "\"\n"),
            std::string::npos)
      << r.out;
  // A file without extension is a header; its option files are named after
  // it whole.
  EXPECT_NE(r.out.find("member h 0 \"main\""), std::string::npos);
  for (const char* f : {"PCCDRIVECHKmain.opt", "PCCDRIVECMPmain.opt", "PQCC817CHKmain.opt", "OptCtlmain.ctl"})
    EXPECT_TRUE(fs::exists(dir_ / "prj/Options/h" / f)) << f;
  std::ofstream(dir_ / "prj/Options/h/PCCDRIVECHKmain.opt") << "edited";
  probe("start\nopen " + (dir_ / "prj/p.cpj").string() + "\nindiv main toggle\nindiv main toggle\n");
  EXPECT_EQ(kztest::read_file(dir_ / "prj/Options/h/PCCDRIVECHKmain.opt"), "edited");
}

}  // namespace

namespace {

TEST_F(CheckerJobs, HeaderCheckMakesTheDeclaredHeadersMembers) {
  std::ofstream(dir_ / "src/main.c");
  std::ofstream(dir_ / "fake/chkdrive.a.dec") << "\\inc\\util.h\n\\lib\\util.h\n\\inc\\util.h\n\\x\\main.h\n";
  std::ofstream(dir_ / "fake/chkdrive.main.dec") << "\\other\\util.h\n";
  std::ofstream(dir_ / "fake/chkdrive.main.status") << "15";
  auto r = probe(project() + "add " + (dir_ / "src/main.c").string() + "\nrun 32911\nwait\nmembers\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* m : {"member h 0 \"main.h\" \"\\\\x\\\\main.h\"", "member h 1 \"util#1#2.h\" \"\\\\other\\\\util.h\"",
                        "member h 2 \"util#1.h\" \"\\\\lib\\\\util.h\"", "member h 3 \"util.h\" \"\\\\inc\\\\util.h\""})
    EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
  EXPECT_EQ(r.out.find("member h 4"), std::string::npos);  // a header named twice once
  EXPECT_NE(r.out.find("log #65410 \"\""), std::string::npos);
  auto runs = runs_of(log(), "chkdrive");
  ASSERT_EQ(runs.size(), 3u);  // a.c, b.cpp, main.c: exit 15 goes on
  std::vector<std::string> want = {"-f", (dir_ / "prj/PCCDRIVECHK.opt").string(), "--message_file",
                                   (dir_ / "root/lib/604/Zpp604_a.chk").string(), "-P", "-o"};
  EXPECT_EQ(std::vector<std::string>(runs[0].begin() + 1, runs[0].begin() + 7), want);
  EXPECT_EQ(runs[0][8], "-e");
  EXPECT_EQ(runs[0][9], "10000");
  EXPECT_EQ(runs[0][12], "--header_file_name");
  EXPECT_EQ(runs[0][14], (dir_ / "src/a.c").string());

  // Exit 16 stops the job; a stopped job changes no member.
  fs::remove(dir_ / "fake.log");
  std::ofstream(dir_ / "fake/chkdrive.a.status") << "16";
  auto stopped = probe(project() + "add " + (dir_ / "src/main.c").string() + "\nrun 32911\nwait\nmembers\n");
  EXPECT_EQ(runs_of(log(), "chkdrive").size(), 1u);
  EXPECT_NE(stopped.out.find("log #65412 \"\""), std::string::npos) << stopped.out;
  EXPECT_EQ(stopped.out.find("member h "), std::string::npos);
}

}  // namespace

namespace {

// Two sources of one base name keep their own declaration files: the
// headers of both join.
TEST_F(CheckerJobs, SourcesOfOneBaseNameKeepTheirOwnHeaders) {
  fs::create_directories(dir_ / "src2");
  std::ofstream(dir_ / "src2/a.c") << "int z;\n";
  std::ofstream(dir_ / "fake/chkdrive.src.a.dec") << "\\inc\\first.h\n";
  std::ofstream(dir_ / "fake/chkdrive.src2.a.dec") << "\\inc\\second.h\n";
  auto r = probe(project() + "add " + (dir_ / "src2/a.c").string() + "\nrun 32911\nwait\nmembers\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(runs_of(log(), "chkdrive").size(), 3u);
  for (const char* m : {"\"first.h\" \"\\\\inc\\\\first.h\"", "\"second.h\" \"\\\\inc\\\\second.h\""})
    EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
}

// The declaration scan: each case a source and the declarations with their
// members it gives ("Class@line[ member@line...]", one a line).
TEST(DeclarationScan, EdgeCases) {
  struct Case {
    const char* what;
    const char* source;
    const char* want;
  } cases[] = {
      {"base list", "class Foo : public Bar {\n};\n", "Foo@1\n"},
      {"keyword alone", "class\nFoo {\n};\n", "Foo@1\n"},
      {"forward declaration", "class Foo;\n", ""},
      {"template head", "template <class T> class Vec {\n};\n", "Vec@1\n"},
      {"member defined", "class Foo {};\nvoid Foo::Run(int a) {\n}\n", "Foo@1 Run@2\n"},
      {"member declared only", "class Foo {};\nvoid Foo::Run(int a);\n", "Foo@1\n"},
      {"nested parentheses", "class Foo {};\nint Foo::f(g(1)) {\n}\n", "Foo@1 f@2\n"},
      {"unbalanced head", "class Foo {};\nint Foo::f(g(1) {\n}\n", "Foo@1\n"},
      {"qualified value", "class Foo {};\nint x = Foo::value;\n", "Foo@1\n"},
      {"comments hide", "class Foo {};\n/* void Foo::a() { */\n// void Foo::b() {\n", "Foo@1\n"},
      // Heads spread over lines, and long runs of lines between them.
      {"qualifier before a line end", "class Foo {};\nvoid Foo\n::Run(int a,\nint b)\n{\n}\n", "Foo@1 Run@3\n"},
      {"name after the class line", "class\n\nFoo\n: Bar {\n};\n", "Foo@1\n"},
      {"statements ended", "int a; int b = 2; class Foo\n{};\nx; Foo::f() {\n}\n", "Foo@1 f@3\n"},
      {"macro lines before", "#define M(x) \\\n (x) + \\\n (x)\nclass Foo {};\nvoid Foo::g() {}\n", "Foo@4 g@5\n"},
      {"nested heads", "class A {\nclass B {\nclass C {\n};\n};\n};\n", "A@1\nB@2\nC@3\n"},
  };
  fs::path dir = fs::current_path() / "decl_cases";
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "s.cpp") << c.source;
    kztest::RunOptions o;
    o.cwd = dir;
    std::ofstream(dir / "script.txt") << "decl " << (dir / "s.cpp").string() << "\n";
    auto r = kztest::run({kztest::aid_path("chkprobe"), "--lang", "en", (dir / "script.txt").string()}, o);
    std::string got;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("decl \"", 0) == 0) {
        if (!got.empty()) got += "\n";
        got += line.substr(6, line.find('"', 6) - 6) + "@" + line.substr(line.find('"', 6) + 2, line.find(' ', line.find('"', 6) + 2) - line.find('"', 6) - 2);
      } else if (line.rfind("member \"", 0) == 0) {
        got += " " + line.substr(8, line.find('"', 8) - 8) + "@" + line.substr(line.find('"', 8) + 2);
      }
    }
    if (!got.empty()) got += "\n";
    EXPECT_EQ(got, c.want) << r.out;
  }
}

TEST_F(CheckerJobs, StepsSummaryAndTheExternalEditor) {
  // A line closing one comment and opening another counts, and ends the
  // comment; "//" lines count.
  std::ofstream(dir_ / "src/h.h") << "/* a\n b */ /* c\n d\n e */\n// f\nint g;\n";
  auto r = probe(project() + "add " + (dir_ / "src/h.h").string() + "\nsave\nsummary\n" +
                 "editor-entry /bin/true " + (dir_ / "src").string() + " \"\"\neditor \\\\s\\\\a.c 12\n" +
                 "editor " + (dir_ / "src/a.c").string() + " 12\n" +
                 "editor-entry /bin/true " + (dir_ / "src").string() + " \"+%l %f\"\neditor " +
                 (dir_ / "src/a.c").string() + " 12\n" +
                 "editor-entry /bin/true " + (dir_ / "src").string() + " \"%%l\"\neditor " +
                 (dir_ / "src/a.c").string() + " 12\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string hsum = kztest::read_file(dir_ / "prj/Summary/h/h.sum");
  EXPECT_NE(hsum.find("SourceSteps=6"), std::string::npos) << hsum;
  EXPECT_NE(hsum.find("CommentSteps=3"), std::string::npos) << hsum;
  // The project summary adds the headers' counts too.
  std::string psum = kztest::read_file(dir_ / "prj/Summary/p.sum");
  EXPECT_NE(psum.find("SourceSteps=17"), std::string::npos) << psum;
  std::string a = (dir_ / "src/a.c").string();
  // A missing file: the box names it quoted; nothing starts.
  EXPECT_NE(r.out.find("box 65152 exclamation \"\\\"\\\\\\\\s\\\\\\\\a.c\\\" was not found.\""), std::string::npos) << r.out;
  // An empty template: the file alone; "+%l %f"; "%%l" is the line number.
  EXPECT_NE(r.out.find("spawn \"/bin/true\" \"" + a + "\" cwd \"" + (dir_ / "src").string() + "\"\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("spawn \"/bin/true\" \"+12\" \"" + a + "\" cwd"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spawn \"/bin/true\" \"12\" cwd"), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST_F(CheckerJobs, CompileOverrideAndTheKzvDriver) {
  std::string cpj = (dir_ / "prj/p.cpj").string();
  ASSERT_EQ(probe(project() + "save\n").status, 0);
  // b.cpp compiled as C (its override in the project file); then the KZ-V
  // family.
  std::string text = kztest::read_file(cpj);
  size_t at = text.find("IndividualOpt=0\n", text.find("[CSourceFile\\CFile1]"));
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at, "ZOpt=c\n");
  std::ofstream(cpj, std::ios::binary) << text;
  auto r = probe("start\nopen " + cpj + "\nrun 32807\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto runs = runs_of(log(), "ccdrive");
  ASSERT_EQ(runs.size(), 2u) << log();
  const std::vector<std::string>& b = runs[1];
  EXPECT_EQ(b[5], (dir_ / "prj/PCCDRIVECHGCMP.opt").string());
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(b[6], "-@Z");
  EXPECT_EQ(b[7], "c," + (dir_ / "src/b.cpp").string());
  fs::remove(dir_ / "fake.log");
  probe("start\nopen " + cpj + "\nputint Options Target 1\nsave\nopen " + cpj + "\nrun 32807\nwait\n");
  auto kzv = runs_of(log(), "ccdrive817");
  ASSERT_EQ(kzv.size(), 2u) << log();
  EXPECT_EQ(kzv[0][1], "-Tp,--message_file=" + (dir_ / "root/lib/817/qcc817_a.msg").string());
  EXPECT_EQ(kzv[0][5], (dir_ / "prj/PQCC817CHGCMP.opt").string());
}

}  // namespace

namespace {

// A second stop ends the running tool: the job ends without the tool
// being released; the updates of the commands in between keep the first
// press.
TEST_F(CheckerJobs, ASecondStopEndsTheRunningTool) {
  std::ofstream(dir_ / "fake/chkdrive.a.hold");
  auto r = probe(project() + "run 32801\nawait " + (dir_ / "started").string() +
                 "\nrun 32804\nenabled\nenabled\nrun 32804\nwait\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("cmd 32804 enabled 1 pressed 1\ncmd 32810 enabled 0 pressed 0\n> enabled"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("log #65116 \"\"\nidle\n"), std::string::npos) << r.out;
  EXPECT_EQ(runs_of(log(), "chkdrive").size(), 1u);
}

// The count made when a file joins the project and the checker pass's agree:
// a file's summary does not change with its first check.
TEST_F(CheckerJobs, OneCommentRuleForBothCounts) {
  struct Case {
    const char* what;
    const char* text;
    const char* comments;
  } cases[] = {
      {"line comments", "int a; // x\n// y\nint b;\n", "CommentSteps=2"},
      {"block over lines", "/* a\n b\n */\nint c;\n", "CommentSteps=3"},
      {"close and open on one line", "/* a */ /* b\n c */\nint d;\n", "CommentSteps=1"},
      {"close alone outside", "*/\nint e;\n", "CommentSteps=0"},
  };
  std::string script = "start\nnew " + (dir_ / "prj").string() + " p quiet\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string name = "s" + std::to_string(i) + ".c";
    std::ofstream(dir_ / "src" / name) << cases[i].text;
    script += "add " + (dir_ / "src" / name).string() + "\n";
  }
  ASSERT_EQ(probe(script + "save\n").status, 0);
  std::vector<std::string> added;
  for (size_t i = 0; i < std::size(cases); ++i)
    added.push_back(kztest::read_file(dir_ / "prj/Summary/c" / ("s" + std::to_string(i) + ".sum")));
  auto r = probe("start\nopen " + (dir_ / "prj/p.cpj").string() + "\nrun 32801\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(runs_of(log(), "chkdrive").size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NE(added[i].find(cases[i].comments), std::string::npos) << added[i];
    std::string checked = kztest::read_file(dir_ / "prj/Summary/c" / ("s" + std::to_string(i) + ".sum"));
    EXPECT_NE(checked.find(cases[i].comments), std::string::npos) << checked;
  }
}

// A driver that ends fatally (here as when a tool it runs cannot start)
// has not compiled the source: the log says so, never "Compiled:"; a
// source with errors (status 2) was compiled.
TEST_F(CheckerJobs, AFailedCompileSaysSo) {
  std::ofstream(dir_ / "fake/ccdrive.a.err") << "F9012D (D) tool execute is failed : cpp\n";
  std::ofstream(dir_ / "fake/ccdrive.a.status") << "3";
  std::ofstream(dir_ / "fake/ccdrive.b.status") << "2";
  auto r = probe(project() + "run 32807\nwait\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The log names the sources as the person's paths.
  const std::string a = (dir_ / "src/a.c").string(), b = (dir_ / "src/b.cpp").string();
  EXPECT_NE(r.out.find("log \"F9012D (D) tool execute is failed : cpp\"\nlog \"" + a +
                       " could not be compiled: the compiler driver failed.\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("log #65129 \"" + a + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("log #65129 \"" + b + "\""), std::string::npos) << r.out;
  // The end line counts the source not compiled in place of the
  // all-compiled line.
  EXPECT_NE(r.out.find("log \"1 of 2 sources were not compiled.\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("log #65128"), std::string::npos) << r.out;
}

// A source outside the project is checked without a summary file.
TEST_F(CheckerJobs, ASourceOutsideTheProjectGetsNoSummary) {
  std::ofstream(dir_ / "loose.c") << "int x;\n";
  auto r = probe(project() + "active " + (dir_ / "loose.c").string() + "\nrun 32800\nwait\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(runs_of(log(), "chkdrive").size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "prj/Summary/c/loose.sum"));
  EXPECT_TRUE(fs::exists(dir_ / "prj/Summary/c/a.sum"));  // the members' own, made when they joined
}

}  // namespace

namespace {

// A member list rewritten without one entry goes through its work file,
// which never stays in the project folder: not after the rewrite, not when
// the list cannot take its place, not when the work file cannot be made.
TEST(MemberLists, TheWorkFileNeverStays) {
  const fs::path dir = fs::current_path() / "chk_member_lists";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* what;
    bool list_is_folder;
    const char* work;
    bool ok;
    const char* list_after;
  } cases[] = {
      {"rewritten", false, "~MemLFNameWk", true, "/p/a.c\n/p/c.c\n"},
      {"list is a folder", true, "~MemLFNameWk", false, nullptr},
      {"no folder for the work file", false, "none/~MemLFNameWk", false, "/p/a.c\r\n/p/b.c\n/p/c.c\n"},
  };
  for (const auto& c : cases) {
    const fs::path list = dir / "~PrjMemL.tmp", work = dir / c.work;
    fs::remove_all(list);
    if (c.list_is_folder) {
      fs::create_directories(list / "x");
    } else {
      std::ofstream(list, std::ios::binary) << "/p/a.c\r\n/p/b.c\n/p/c.c\n";
    }
    std::string names = "old";
    errno = 0;
    const bool ok = kzchk::RewriteMemberList(kzsys::from_native(list.string()), kzsys::from_native(work.string()),
                                             "/p/b.c", names, true);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!ok) {
      EXPECT_NE(errno, 0) << c.what;
    } else {
      EXPECT_EQ(names, "/p/a.c,/p/c.c,") << c.what;
    }
    EXPECT_FALSE(fs::exists(work)) << c.what;
    if (c.list_after) {
      EXPECT_EQ(kztest::read_file(list), c.list_after) << c.what;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
