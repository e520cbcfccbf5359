// anadrive end to end: the phase commands of a dry run, and runs over the
// fakes of the front end and converter in a tool root of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzana/qdb.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"
#include "records.h"

namespace fs = std::filesystem;

namespace {

using anatest::rec;
using anatest::raw;


// Each test gets a folder of its own, named after the test, with a tool root whose phase programs
// are links to the fakes. A test plants what the fakes shall write or return with fake(), starts
// the real anadrive with run(), and then looks at its status, its two output streams, the
// databases in the folder and the log of the phases. The folder is cleared when a test starts, not
// when it ends, so the files of a failed test stay for a look.
class AnaDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("ana_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The fakes append to phases.log, so a log left by an earlier run would break the test that
    // expects its own phase at the very start.
    fs::remove_all(dir_);
    root_ = dir_ / "root";
    fs::create_directories(root_ / "lib/604");
    fs::create_directories(dir_ / "tmp");
    fs::create_directories(dir_ / "fake");
    fs::create_symlink(kztest::aid_path("fake_srcfront"), root_ / "lib/604/srcfront");
    fs::create_symlink(kztest::aid_path("fake_ilconv"), root_ / "lib/604/ilconv");
    // The sources the runs name (the fake phases do not read them).
    fs::create_directories(dir_ / "sub");
    // The unnamed stream creates an empty file and closes it at once. It creates no folders, which
    // is why sub is made first.
    for (const char* source : {"a.c", "b.c", "c.c", "d.c", "s.c", "sub/a.c"}) std::ofstream(dir_ / source);
  }
  // The name follows the fakes' scheme of phase, source base and slot: "ilconv.a.3" becomes the
  // file that the converter is told to write with -zva=mc= when it works on a.c, and
  // "ilconv.b.status" sets its exit status for b.c.
  void fake(const std::string& name, const std::string& data) {
    std::ofstream(dir_ / "fake" / name, std::ios::binary) << data;
  }
  // Relative sources and the databases both resolve against dir_, the working folder. The notify
  // FIFO is not set here; the one test that blocks a phase adds it.
  kztest::RunOptions options() {
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KVTOOL=" + root_.string(), "TMP=" + (dir_ / "tmp").string(),
             "KZ_FAKE_PHASE_DIR=" + (dir_ / "fake").string(), "KZ_FAKE_PHASE_LOG=" + (dir_ / "phases.log").string()};
    return o;
  }
  kztest::RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kztest::tool_path("anadrive"));
    return kztest::run(args, options());
  }
  // The standard error of a run with the work folder written as W and the
  // tool root as R.
  std::string commands(const kztest::RunResult& r) {
    // The work folder's name ends in six characters that differ from run to run. The greedy path
    // part first tries the last /ANADRIVE, but in ".../ANADRIVEx1y2z3/ANADRIVE0" only one
    // character follows that, so the match falls back to the folder and the result is W/ANADRIVE0.
    std::string s = kztest::regex_replace_all(r.err, "/[^ \n]*/ANADRIVE[A-Za-z0-9]{6}", "W");
    return kztest::replace_all(s, root_.string() + "/", "R/");
  }
  // An empty folder means that the work folder itself is gone, not just the files in it.
  bool tmp_empty() { return fs::is_empty(dir_ / "tmp"); }
  fs::path dir_, root_;
};

// The dry run's whole standard error is compared, so an extra or missing line fails as well as a
// wrong one.
TEST_F(AnaDrive, DryRunPrintsThePhaseCommands) {
  // The options in the table change the front end's line alone, so the rest is shared. File 0
  // carries the front end's output to the converter, and 3, 4 and 5 are the converter's results.
  // Even -Ye,/x moves srcfront and leaves ilconv in the tool root.
  const std::string tail = " -oW/ANADRIVE0 s.c\nR/lib/604/ilconv -zva=mc=W/ANADRIVE3 -zva=xr=W/ANADRIVE4 "
                           "-zva=dt=W/ANADRIVE5 W/ANADRIVE0\nrm W/ANADRIVE0\nrm W/ANADRIVE3\nrm W/ANADRIVE4\n"
                           "rm W/ANADRIVE5\n";
  // The rows pin what order and defaults do: options of the user come before the built-in ones, an
  // --instantiate of the user takes the place of the default, and a --c after -Je drops both
  // --ec++ and the C++ defaults. Of -arc=604 and -Ye,/x the later one decides the folder of
  // srcfront.
  struct Case {
    std::vector<std::string> args;
    std::string front;  // srcfront's line up to its work file
  } cases[] = {
      {{}, "R/lib/604/srcfront -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-We,-x,a\\,b"}, "R/lib/604/srcfront -x a,b -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-Hf=deps.txt"}, "R/lib/604/srcfront --trace_includes_output=deps.txt -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"--instantiate", "used"}, "R/lib/604/srcfront --instantiate=used -D__QCC_VERSION=400 -x"},
      {{"-Je"}, "R/lib/604/srcfront --ec++ -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-Je", "--c"}, "R/lib/604/srcfront --c -D__QCC_VERSION=400"},
      {{"-arc=ANSI"}, "R/lib/604/srcfront --strict -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-Ye,/x", "-arc=604"}, "R/lib/604/srcfront -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-arc=604", "-Ye,/x"}, "/x/srcfront -D__QCC_VERSION=400 -x --instantiate=used"},
      {{"-DA=1", "-U", "B", "-I", "inc", "-w0", "--diag_error", "5", "-kanji=SJIS"},
       "R/lib/604/srcfront -DA=1 -U B -Iinc -w --diag_error=5 -zfe=Fkanji-sjis -D__QCC_VERSION=400 -x "
       "--instantiate=used"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-#"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("s.c");
    // With "-#" and "s.c" always present, a size of 2 is the row without options; otherwise
    // args[1] is the row's first option.
    SCOPED_TRACE(args.size() > 2 ? args[1] : "plain");
    auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(commands(r), c.front + tail);
  }
  EXPECT_TRUE(tmp_empty());
}

TEST_F(AnaDrive, ModesSourcesAndMessages) {
  // The later of -va=log and -$ decides how far the phases run.
  auto one = run({"-#", "-va=log", "-$", "s.c"});
  // With -$ last, the front end runs alone, and its -o file is number 2 because of -E. File 6 is
  // on the list of removals although flowscan, which would write it, is not run.
  EXPECT_EQ(commands(one),
            "R/lib/604/srcfront -D__QCC_VERSION=400 -x --instantiate=used --zvalg=W/ANADRIVE1 -E -oW/ANADRIVE2 s.c\n"
            "rm W/ANADRIVE1\nrm W/ANADRIVE2\nrm W/ANADRIVE6\n");
  auto two = run({"-#", "-$", "-va=log", "s.c"});
  // The same two options in the other order bring flowscan in, reading file 1 and writing file 6.
  // Only that line is searched for, as the rest is not the point here.
  EXPECT_TRUE(kztest::regex_contains(commands(two), "\nR/lib/604/flowscan -i W/ANADRIVE1 -o W/ANADRIVE6\n"));

  // The word "warning" does not tell the status: an unknown -Xq is passed over and ends with 0,
  // while -J without its argument ends with 1. Options are typed with a dash but reported with a
  // slash.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
  } cases[] = {
      {{"readme", "a.long"}, 1, "usage: ANADRIVE [options] files\n"},
      {{"-#", "-Xq", "s.c"}, 0, "ANADRIVE: warning: /Xq option is invalid.\n"},
      {{"-#", "-va=x", "s.c"}, 0, "ANADRIVE: warning: /va option argument invalid.\n"},
      {{"-#", "-Yz,/d", "s.c"}, 0, "ANADRIVE: warning: /Y option argument invalid.\n"},
      {{"-#", "-Kcover", "s.c"}, 0, "ANADRIVE: warning: /Kcover option is invalid.\n"},
      {{"s.c", "-Kmerge"}, 1, "ANADRIVE: error: filename-list must be specified after -Kmerge option.\n"},
      {{"s.c", "-J"}, 1, "ANADRIVE: warning: /J option needs an argument.\n"},
      {{"-dir=nowhere", "s.c"}, 1, "ANADRIVE: nowhere: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    // Reading args[1] needs at least two words in each row.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(tmp_empty());
  }
  auto help = run({"-W-,-H"});
  EXPECT_EQ(help.status, 0);
  // The count has to be kept in step with the help text when an option is added or removed.
  EXPECT_EQ(std::count(help.out.begin(), help.out.end(), '\n'), 69);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "-A<symbol>     define assertion symbol");
}

TEST_F(AnaDrive, DatabasesFromTheConverterOutputs) {
  const std::string head = raw(8, "#Cpp"), end = raw(0, "####");
  fake("ilconv.a.3", rec("#mac", "m"));
  fake("ilconv.a.4", rec("#xre", "xx"));
  fake("ilconv.a.5", rec("#grf", "g") + rec("#msg", ""));
  // The old database is longer than the new one, which takes 8 + 9 + 10 + 9 + 8 + 8 = 52 bytes.
  // Were it overwritten without being cut, the rest of the z's would make the comparison below
  // fail.
  std::ofstream(dir_ / "a.q") << std::string(200, 'z');
  // Unlike -#, -### prints the commands and runs them too, so both the database and the printed
  // lines can be checked in one run.
  auto r = run({"sub/a.c", "-###"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The database lies in the current folder, under the source's base name.
  EXPECT_EQ(kztest::read_file(dir_ / "a.q"), head + rec("#mac", "m") + rec("#xre", "xx") + rec("#grf", "g") + rec("#msg", "") + end);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2 + 4);  // two commands and four rm lines
  EXPECT_TRUE(tmp_empty());
  // The front end received the source last and its work file.
  std::string log = kztest::read_file(dir_ / "phases.log");
  // The log holds one word a line, so "sub/a.c" directly followed by "ilconv" shows that the
  // source was the front end's last word. The fake takes its source base from that last word.
  EXPECT_TRUE(kztest::regex_contains(log, "^srcfront\n-D__QCC_VERSION=400\n-x\n--instantiate=used\n-o/[^\n]*/ANADRIVE0\nsub/a.c\nilconv\n"));

  // Each row runs the same three sources, b.c, c.c and d.c. A failure of one makes the final
  // status 1, but the sources after it are still worked on.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::vector<std::string> written, missing;
  } cases[] = {
      {"empty converter files give 16 bytes", {}, 0, {"b.q"}, {}},
      {"the converter's status 2 still writes the database", {{"ilconv.b.status", "2"}}, 1, {"b.q"}, {}},
      {"the front end's status 1 is success", {{"srcfront.b.status", "1"}}, 0, {"b.q"}, {}},
      {"status 3 of source 2 of 3 skips only its database", {{"srcfront.c.status", "3"}}, 1, {"b.q", "d.q"}, {"c.q"}},
      {"a phase ended by a signal failed", {{"srcfront.c.status", "kill"}}, 1, {"b.q", "d.q"}, {"c.q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one folder. Without these removals a c.q of an earlier row would count as
    // written by a later one, and an old status file would still make its phase fail.
    for (const char* q : {"b.q", "c.q", "d.q"}) fs::remove(dir_ / q);
    for (const char* s : {"ilconv.b.status", "srcfront.b.status", "srcfront.c.status"}) fs::remove(dir_ / "fake" / s);
    for (const auto& [name, data] : c.files) fake(name, data);
    auto rr = run({"b.c", "c.c", "d.c"});
    EXPECT_EQ(rr.status, c.status);
    // No converter files are planted for these sources, so the fake writes empty ones and the
    // database is its 8-byte head and 8-byte terminator.
    for (const std::string& q : c.written) EXPECT_EQ(kztest::read_file(dir_ / q), head + end) << q;
    for (const std::string& q : c.missing) EXPECT_FALSE(fs::exists(dir_ / q)) << q;
    EXPECT_TRUE(tmp_empty());
  }
}

// DRVMSG0: a big-endian count, then per message a big-endian offset of
// its text. A text is used only when its conversions equal the built-in's.
TEST_F(AnaDrive, MessageFileTextsReplaceOnlyMatchingOnes) {
  // Puts the highest byte first: 12 becomes 00 00 00 0C.
  auto be = [](uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // Message n stands at index n - 1. The other ten texts only fill the table up to message 12.
  std::vector<std::string> texts(12, "unused");
  texts[2 - 1] = "warnung: /%s Argument ungueltig.";  // one %s, as the built-in text
  texts[12 - 1] = "warnung: %d %s ungueltig.";        // other conversions: not used
  std::string head = be(12), body;
  // Offsets count from the start of the file, and the texts begin after the count and twelve
  // offsets, at 4 + 48 = 52. "unused" takes 7 bytes with its NUL, so the second text is at 59.
  // Each offset must be taken before its text is added to body.
  size_t at = 4 + 4 * 12;
  for (const std::string& t : texts) {
    head += be(static_cast<uint32_t>(at + body.size()));
    body += t + '\0';
  }
  fs::create_directories(root_ / "msg");
  std::ofstream(root_ / "msg/DRVMSG0", std::ios::binary) << head << body;
  // Message 2 comes out in the file's wording, and message 12 keeps the built-in one.
  EXPECT_EQ(run({"-#", "-va=x", "-Xq", "s.c"}).out,
            "ANADRIVE: warnung: /va Argument ungueltig.\nANADRIVE: warning: /Xq option is invalid.\n");
}

TEST_F(AnaDrive, LogicModeRunsTheRealFlowscan) {
  // The KVTOOL read here is that of the test's own environment, where the built flowscan lies. The
  // KVTOOL given to anadrive is the test's root, so the program has to be linked into it.
  fs::create_symlink(kztest::env_or_empty("KVTOOL") + "/lib/604/flowscan", root_ / "lib/604/flowscan");
  // Flowscan reads the source itself, so the empty a.c made by the fixture would not do.
  std::ofstream(dir_ / "a.c") << "if (x)\n  y = 1;\n";
  std::string src = (dir_ / "a.c").string();
  std::string stream = "##pl";
  // One head byte: form 2 in the low two bits, code 19 above them and the flag on top, 2 + 76 +
  // 128 = 0xCE.
  stream += static_cast<char>(2 | 19 << 2 | 0x80);
  // Four zero bytes and then the two-byte file id 0.
  stream += std::string(6, '\0');
  // The name's length is two bytes, low byte first. The high one is written as 0, so the path of
  // the test folder must stay below 256 characters.
  stream += static_cast<char>(src.size());
  stream += '\0';
  stream += src + '\0';
  // Two line records of code 12, one for each line of a.c, and the newline that closes the stream.
  stream += std::string(2, static_cast<char>(12 << 2)) + "\n";
  fake("srcfront.a.1", stream);
  auto r = run({"-va=log", "a.c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string db = kztest::read_file(dir_ / "a.q");
  kzana::AnaRecordWalker w(db);
  kzana::AnaRecordView rec;
  std::vector<std::string> tags;
  while (w.next(rec)) tags.emplace_back(rec.tag);
  EXPECT_TRUE(w.at_terminator()) << w.error();
  EXPECT_EQ(tags, (std::vector<std::string>{"#Cpp", "#log"}));
  kzana::AnaDatabase d = kzana::read_ana_database(db);
  ASSERT_TRUE(d.ok);
  // Three items: the if, its body and the end of the level.
  uint32_t file_list = kzana::get_le32(d.log.data());
  EXPECT_EQ(kzana::get_le32(d.log.data() + file_list + 20), 3u);
  EXPECT_TRUE(tmp_empty());
}

TEST_F(AnaDrive, InterruptEndsThePhaseAndRemovesTheDatabaseInProgress) {
  // The FIFO replaces a wait of guessed length: the signal is sent only after the fake has
  // reported that it is running.
  fs::path fifo = dir_ / "started";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fake("srcfront.b.status", "block");
  // An earlier b.q must not outlive the interrupted run, or it would pass for the result of the
  // new source.
  std::ofstream(dir_ / "b.q") << "stale";
  kztest::RunOptions o = options();
  o.env.push_back("KZ_FAKE_PHASE_NOTIFY=" + fifo.string());
  // start() is used in place of run() because the test has to act while anadrive is still at work.
  // a.c comes first and finishes, and b.c is the one that blocks.
  pid_t pid = kztest::start({kztest::tool_path("anadrive"), "a.c", "b.c"}, o);
  ASSERT_GT(pid, 0);
  std::string line;
  {
    std::ifstream started(fifo);  // opens once the blocked phase writes
    std::getline(started, line);
  }
  // The fake writes its phase, its source base and its process id. "srcfront b " is 11 characters,
  // so the id starts at index 11.
  EXPECT_EQ(line.substr(0, 11), "srcfront b ");
  pid_t phase = std::stoi(line.substr(11));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  auto r = kztest::finish(pid, o);
  EXPECT_EQ(r.status, SIGINT);
  // Only the database in progress is given up; that of the finished source stays.
  EXPECT_TRUE(fs::exists(dir_ / "a.q"));
  EXPECT_FALSE(fs::exists(dir_ / "b.q"));
  EXPECT_TRUE(tmp_empty());
  // Signal 0 sends nothing and only asks whether the process exists. A dead process that nobody
  // has waited for would still be found, so a failure here shows that it was reaped.
  EXPECT_NE(::kill(phase, 0), 0);  // the phase was ended and reaped
}

}  // namespace
