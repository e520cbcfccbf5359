// The analysis and compile runs end to end: anaprobe over a tool root of
// the test whose bin/anadrive and bin/ccdrive are the fake tool (it logs
// its argument vector, prints a message line, writes the database of an
// analysis and fails, keeps or blocks for the sources named).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kzanalyser/runs.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Each test owns one fresh temporary folder that is both the tool root (root/) and drive C: of the
// probed program, so C:\out\a.q in a script and dir_/out/a.q in a check are the same file. A test
// sends a script through probe(), reads the printed lines with has_line() and the tool's argument
// vectors with calls().
class RunProbe : public ::testing::Test {
 protected:
  // mkdtemp overwrites the six X's in place, so the template has to be a writable string. Both
  // tool names link to one program, and the first logged word tells which name was started. The
  // empty-looking sources only have to exist; their contents play no part in the checks.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anarunXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    for (const char* d : {"root/bin", "p", "out"}) fs::create_directories(dir_ / d);
    for (const char* tool : {"anadrive", "ccdrive"}) fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin" / tool);
    for (const char* f : {"a.c", "b.cpp", "h.h", "c.c", "d.cpp", "e.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs one script in a new anaprobe process and returns its status and output. A test may call
  // it several times: the files under dir_ stay from run to run, while the script is overwritten.
  kztest::RunResult probe(const std::string& script, const std::vector<std::string>& env = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    // The log must go before the run, so that calls() tells of this run alone. A run that starts
    // no tool then leaves no log, and calls() returns an empty list.
    fs::remove(dir_ / "log");
    kztest::RunOptions o;
    o.cwd = dir_;
    // The second variable maps drive C: to dir_: C:\p\a.c is opened as dir_/p/a.c.
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  }
  // The logged calls, each split at tabs.
  std::vector<std::vector<std::string>> calls() {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(dir_ / "log");
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> w;
      size_t from = 0;
      // The words between tabs are taken here and the rest after the last tab below, so empty
      // arguments are kept: "a\t\tb" gives "a", "" and "b".
      for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        w.push_back(line.substr(from, tab - from));
      w.push_back(line.substr(from));
      out.push_back(w);
    }
    return out;
  }
  // Matches a whole line only. The line feed put in front lets the first line of the output match
  // too; a last line without a line feed is not found.
  static bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
  }
  std::string d(const std::string& rest) const { return dir_.string() + rest; }
  // Each source is written path*kind: 1 is the C source, 0 the C++ source and 2 the header.
  // Several expected values below are derived from this text, among them the signature bytes and
  // their lengths, so a change here changes them as well.
  const std::string project_ =
      "project new C:\\p\\r.anp\n"
      "project set sources=C:\\p\\a.c*1;C:\\p\\h.h*2;C:\\p\\b.cpp*0 outdir=C:\\out\\ includes=C:\\inc macros=A=1\n";
  fs::path dir_;
};

// An include folder the person typed as a Linux path with Japanese
// characters is held in code page 932; the tool is handed its UTF-8 name.
TEST(NativeCommandText, ALinuxFolderInCodePage932BecomesItsUtf8Name) {
  // The four bytes 8E 84 82 CC are two characters, which take three bytes each in UTF-8.
  // Backslashes turn into slashes, but the quotes stay. The space after \xCC also ends the escape;
  // a hex digit there would be read as part of it.
  EXPECT_EQ(kzanalyser::NativeCommandText("anadrive -I\"/home/\x8E\x84\x82\xCC inc\" -I\"/usr/include\" \"\\p\\a.c\""),
            "anadrive -I\"/home/\xE7\xA7\x81\xE3\x81\xAE inc\" -I\"/usr/include\" \"/p/a.c\"");
}

// Follows one run over the project from the argument vectors to the echo, the messages and the
// databases.
TEST_F(RunProbe, AnalysisCommandLinesDatabasesAndEcho) {
  auto r = probe(project_ + "state toolview=1\nrun analysis all\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto c = calls();
  ASSERT_EQ(c.size(), 2u) << r.out;  // the header is not analysed
  // The whole vector is compared, so the order counts too. "-J" and "e" are two separate words,
  // and the project's include folder comes before the tool's own.
  const std::vector<std::string> a = {"anadrive",
                                      "-c",
                                      "-arc=604",
                                      "--message_file=" + d("/root/lib/604/anm604_a.msg"),
                                      "-w2",
                                      "-dir=" + d("/out/"),
                                      "-J",
                                      "e",
                                      "-I" + d("/inc"),
                                      "-I" + d("/root/lib/604/include"),
                                      "-DA=1",
                                      "-D__COMPILER_CCDRIVE__",
                                      "-D__CPU_QC44027__",
                                      "-nopredefcpu",
                                      "--c",
                                      d("/p/a.c")};
  EXPECT_EQ(c[0], a);
  // The C++ source shares everything but the last two words, "--c" and the path; three defines
  // take the place of "--c".
  std::vector<std::string> b(a.begin(), a.end() - 2);
  for (const char* m : {"-D__embedded_cplusplus", "-D__cplusplus", "-Dc_plusplus"}) b.push_back(m);
  b.push_back(d("/p/b.cpp"));
  EXPECT_EQ(c[1], b);
  EXPECT_TRUE(has_line(r.out, "database\tC:\\out\\a.q")) << r.out;
  EXPECT_TRUE(has_line(r.out, "database\tC:\\out\\b.q"));
  // The echo is command text and not the argument vector: the path is quoted and two spaces stand
  // before it. The probe prints the carriage return and line feed as \x0D\x0A, which keeps a
  // message on one output line.
  EXPECT_NE(r.out.find(" -nopredefcpu --c  \"" + d("/p/a.c") + "\"\\x0D\\x0A"), std::string::npos) << r.out;
  // The tool's last line without a line end still arrives.
  EXPECT_TRUE(has_line(r.out, "message\t0\t W1001C: fake")) << r.out;
  EXPECT_TRUE(has_line(r.out, "message\t0\tAnalysis ended.\\x0D\\x0A"));
  EXPECT_TRUE(fs::exists(dir_ / "out/a.q"));
  EXPECT_TRUE(has_line(r.out, "failed\t0"));
}

// Runs each case over databases that an earlier run has left, since "unchanged" can only be told
// against an existing file.
TEST_F(RunProbe, UnchangedDatabasesFailuresStopAndCancel) {
  // The variables in env steer the fake tool, calls is the number of tool starts expected, and
  // lines must all occur in the output, in any order and among others.
  struct Case {
    std::string run;
    std::vector<std::string> env;
    size_t calls;
    std::vector<std::string> lines;
  };
  // A failed source does not end the run: with b.cpp or both sources failing there are still two
  // calls. A stop after the first source counts no failure, while cancelling a blocked child
  // counts that source as failed.
  const std::vector<Case> cases = {
      {"run analysis all", {"FAKE_ANATOOL_KEEP=a.c"}, 2, {"unchanged\tC:\\out\\a.q", "failed\t0", "result\t1"}},
      {"run analysis all", {"FAKE_ANATOOL_FAIL=b.cpp"}, 2,
       {"failed\t1", "message\t0\tb.cpp was not analysed.\\x0D\\x0A",
        "message\t0\tAnalysis ended; sources not analysed: 1\\x0D\\x0A"}},
      // Every source failed: the end line says none was analysed.
      {"run analysis all", {"FAKE_ANATOOL_FAIL=/p/"}, 2,
       {"failed\t1", "message\t0\ta.c was not analysed.\\x0D\\x0A",
        "message\t0\tAnalysis ended: no source was analysed.\\x0D\\x0A"}},
      {"run analysis all stop=1", {}, 1, {"message\t0\tThe analysis was stopped.\\x0D\\x0A", "failed\t0"}},
      {"run analysis all cancel=blocking", {"FAKE_ANATOOL_BLOCK=a.c"}, 1,
       {"message\t0\tblocking\\x0A", "message\t0\tThe analysis was stopped.\\x0D\\x0A", "failed\t1"}},
      {"run analysis selected C:\\p\\b.cpp", {}, 1, {"database\tC:\\out\\b.q"}},
      {"run analysis single C:\\p\\b.cpp C:\\out\\logic\\", {}, 1, {"result\t1"}},
  };
  for (const Case& c : cases) {
    // The output folder starts empty for each case, so no database of the case before can satisfy
    // a check.
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out/logic");
    // A first run makes the databases the second one finds.
    auto first = probe(project_ + "run analysis all\n");
    ASSERT_EQ(first.status, 0) << first.out;
    // The first run made a.q. It is removed so that its absence after the cancel shows that the
    // blocked child left no database.
    if (c.run.find("cancel") != std::string::npos) fs::remove(dir_ / "out/a.q");
    auto r = probe(project_ + c.run + "\n", c.env);
    // The probe exits with 0 even where sources fail; failures are seen only in the printed lines.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(calls().size(), c.calls) << c.run << "\n" << r.out;
    for (const std::string& l : c.lines) EXPECT_TRUE(has_line(r.out, l)) << c.run << ": " << l << "\n" << r.out;
    // Without a variable for the fake tool the databases are written anew, so none may be reported
    // as unchanged.
    if (c.env.empty()) {
      EXPECT_EQ(r.out.find("unchanged"), std::string::npos) << c.run;
    }
    if (c.run.find("cancel") != std::string::npos) {
      // The cancelled child wrote nothing, and b.cpp was not started.
      EXPECT_FALSE(fs::exists(dir_ / "out/a.q"));
      // What remains may only be databases, such as b.q of the first run, and the logic folder; a
      // leftover temporary file with another extension fails here.
      for (const auto& e : fs::directory_iterator(dir_ / "out")) EXPECT_EQ(e.path().extension(), e.is_directory() ? "" : ".q");
    }
    // The single run writes to the folder given in the command instead of the project's outdir,
    // and adds -va=log.
    if (c.run.find("single") != std::string::npos) {
      ASSERT_EQ(calls().size(), 1u);
      const auto w = calls()[0];
      EXPECT_NE(std::find(w.begin(), w.end(), "-va=log"), w.end());
      EXPECT_NE(std::find(w.begin(), w.end(), "-dir=" + d("/out/logic/")), w.end());
      EXPECT_TRUE(fs::exists(dir_ / "out/logic/b.q"));
    }
  }
}

// Covers three compile runs: one with a failing source, one stopped after three sources, and one
// with nothing to compile.
TEST_F(RunProbe, CompileRun) {
  const std::string five =
      "project new C:\\p\\r.anp\n"
      "project set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0;C:\\p\\h.h*2;C:\\p\\c.c*1;C:\\p\\d.cpp*0;C:\\p\\e.cpp*0\n";
  // d.cpp is the fourth of the five compiled sources. The fifth call shows that the run goes on
  // after the failure, which is counted once at the end.
  auto r = probe(five + "run compile\n", {"FAKE_ANATOOL_FAIL=d.cpp"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto c = calls();
  ASSERT_EQ(c.size(), 5u) << r.out;
  const std::vector<std::string> head = {"ccdrive", "-Tp,--message_file=" + d("/root/lib/604/qcc604_a.msg"), "-cpu",
                                         "QC44027", "-f"};
  // The first five words are the same for C and C++; the sixth, after -f, is the option file,
  // which depends on the kind of source.
  EXPECT_EQ(std::vector<std::string>(c[0].begin(), c[0].begin() + 5), head);
  EXPECT_EQ(c[0][5], d("/p/Temp.opt"));
  EXPECT_EQ(c[1][5], d("/p/AnaviewCcdriveCmp.opt"));
  // Index 2 is c.c, because the header listed before it starts no tool.
  EXPECT_EQ(c[2][5], d("/p/Temp.opt"));
  EXPECT_EQ(c[0].back(), d("/p/a.c"));
  EXPECT_EQ(c[2].back(), d("/p/c.c"));
  EXPECT_EQ(std::find(c[0].begin(), c[0].end(), "-D__cplusplus"), c[0].end());
  EXPECT_NE(std::find(c[1].begin(), c[1].end(), "-D__cplusplus"), c[1].end());
  EXPECT_TRUE(has_line(r.out, "box\tinfo\t2663\tThe C sources are compiled with the option file Temp.opt (-J a in place of -J e)."));
  const std::string opt = kztest::read_file(dir_ / "p/AnaviewCcdriveCmp.opt");
  const std::string temp = kztest::read_file(dir_ / "p/Temp.opt");
  // The C++ option file keeps -J e; Temp.opt for the C sources has -J a instead, as the box says.
  EXPECT_NE(opt.find("-J e"), std::string::npos);
  EXPECT_EQ(temp.find("-J e"), std::string::npos);
  EXPECT_NE(temp.find("-J a"), std::string::npos);
  // The shown command holds the option file's text in place of -f.
  EXPECT_NE(r.out.find("-cpu QC44027 " + temp.substr(0, temp.find(' ')) ), std::string::npos) << r.out;
  EXPECT_TRUE(has_line(r.out, "message\t0\tCompile ended.\\x0D\\x0A")) << r.out;
  EXPECT_TRUE(has_line(r.out, "failed\t1"));

  // No variable makes a source fail this time, so the stopped run reports zero failures.
  r = probe(five + "run compile stop=3\n");
  EXPECT_EQ(calls().size(), 3u) << r.out;
  EXPECT_TRUE(has_line(r.out, "message\t0\tThe compile was stopped.\\x0D\\x0A")) << r.out;
  EXPECT_TRUE(has_line(r.out, "failed\t0"));

  // With a header alone no tool starts and no box about Temp.opt appears, yet the run still ends
  // with its normal message.
  r = probe("project new C:\\p\\h.anp\nproject set sources=C:\\p\\h.h*2\nrun compile\n");
  EXPECT_EQ(calls().size(), 0u);
  EXPECT_TRUE(has_line(r.out, "message\t0\tCompile ended.\\x0D\\x0A")) << r.out;
  EXPECT_EQ(r.out.find("2663"), std::string::npos);
}

// Each diff also makes the current settings the new base. Hence 0 with nothing changed, 1 after a
// folder is added, 0 when asked again, 1 when the same two folders change places, and 1 for the
// new warning level.
TEST_F(RunProbe, SignatureFollowsTheSettings) {
  auto r = probe(project_ +
                 "signature\nsignature diff\nproject set includes=C:\\inc;C:\\j\nsignature diff\nsignature diff\n"
                 "project set includes=C:\\j;C:\\inc\nsignature diff\nproject set warning=3\nsignature diff\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> got;
  // Seven is the length of "differ" and its tab; the one character after it is the answer.
  for (size_t p = 0; (p = r.out.find("differ\t", p)) != std::string::npos; p += 7) got.push_back(r.out.substr(p + 7, 1));
  EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "0", "1", "1"}));
  // Kind 0, warning 2 (0x20); the lengths 1, 8, 5 and 33; the empty options,
  // "C:\inc*", "A=1*" and the sources with their kinds.
  EXPECT_TRUE(has_line(r.out,
                       "signature\t200000000100000008000000050000002100000000433A5C696E632A00413D312A00"
                       "433A5C705C612E632601433A5C705C682E682602433A5C705C622E637070260000"))
      << r.out;
}

// The name "sig." ends up as sig.tm1 in the folder named by TMPDIR.
TEST_F(RunProbe, SignatureFileOfTheTestMode) {
  auto r = probe(project_ + "signature\nsignature write sig.\n", {"TMPDIR=" + dir_.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has_line(r.out, "result\t1"));
  const std::string bytes = kztest::read_file(dir_ / "sig.tm1");
  static const char hex[] = "0123456789ABCDEF";
  std::string h;
  // The file must hold the same bytes as the printed signature, so it is turned into the same
  // upper-case hex. The bytes are taken as unsigned char because a negative value would index
  // before the digits.
  for (unsigned char b : bytes) {
    h += hex[b >> 4];
    h += hex[b & 15];
  }
  EXPECT_TRUE(has_line(r.out, "signature\t" + h)) << r.out;
  // The folder does not exist, so the write fails: the result is 0 and a warning box is shown.
  r = probe(project_ + "signature write sig\n", {"TMPDIR=" + (dir_ / "none").string()});
  EXPECT_TRUE(has_line(r.out, "result\t0")) << r.out;
  EXPECT_NE(r.out.find("box\twarning"), std::string::npos) << r.out;
}

}  // namespace
