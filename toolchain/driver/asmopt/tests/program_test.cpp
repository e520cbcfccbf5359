// asmopt end to end: the built program on compiler-style sources, its
// output compared with what objasm is to read, its messages and statuses;
// and the cross-check of its instruction table with objasm's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "kzasmopt/asmopt.h"
#include "kzsys/process.h"
#include "kzsys/signals.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}
fs::path data(const std::string& name) { return fs::path(kztest::env_or_empty("KZ_TEST_DATA")) / name; }
std::string asmopt_path() { return kztest::env_or_empty("KVTOOL") + "/lib/604/asmopt"; }

class Asmopt : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Runs asmopt in dir on the source text (as in.s); the output file's text
  // lands in out.
  kztest::RunResult opt(const std::string& source, std::vector<std::string> args) {
    spit(dir / "in.s", source);
    args.insert(args.begin(), asmopt_path());
    args.push_back("-o");
    args.push_back("out.s");
    args.push_back("in.s");
    fs::remove(dir / "out.s");
    kztest::RunOptions o;
    o.cwd = dir;
    kztest::RunResult r = kztest::run(args, o);
    out = kztest::read_file(dir / "out.s");
    return r;
  }
  fs::path dir;
  std::string out;
};

TEST_F(Asmopt, UnchangedSourceComesBackByteForByte) {
  const std::string src = kztest::read_file(data("compiled.asm"));
  ASSERT_FALSE(src.empty());
  kztest::RunResult r = opt(src, {"-n", "-XC", "-g"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(out, src);
  // CR LF lines and a last line without its newline stay as they are.
  const std::string crlf = "\tNOP\r\n; note\r\nL_3:\r\n\tBRA\tL_3\r\n\tNOP";
  r = opt(crlf, {"-n", "-XC", "-g"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(out, crlf);
}

TEST_F(Asmopt, DroppedLabelsAndUnreachableCode) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string in, out;
  } cases[] = {
      {"unreferenced compiler labels", {"-n", "-XC"},
       "\tADD\tR1, R2\nL_50000:\n\tADD\tR2, R3\nL_50001:\n\tRET\n",
       "\tADD\tR1, R2\n\tADD\tR2, R3\nL_50001:\n\tRET\n"},
      {"with -g both stay", {"-n", "-XC", "-g"},
       "\tADD\tR1, R2\nL_50000:\n\tADD\tR2, R3\nL_50001:\n\tRET\n",
       "\tADD\tR1, R2\nL_50000:\n\tADD\tR2, R3\nL_50001:\n\tRET\n"},
      {"code after BRA under an unreferenced label", {"-n", "-XC"},
       "L_5:\n\tBRA\tL_5\nL_6:\n; dead code\n\tADD\tR1, R2\n\t.DATA.L\t0\n; more\n\tSUB\tR1, R2\n",
       "L_5:\n\tBRA\tL_5\n; dead code\n\t.DATA.L\t0\n; more\n"},
      {"a conditional branch may fall through", {"-n", "-XC"},
       "L_7:\n\tBNE\tL_7\nL_8:\n\tADD\tR1, R2\n",
       "L_7:\n\tBNE\tL_7\n\tADD\tR1, R2\n"},
      {"-n discards comments", {"-n"},
       "; head\n\tADD\tR1, R2\t; sum\n\n; tail\n",
       "\tADD\tR1, R2\t; sum\n"},
      {"a region and its comments", {"-n", "-XC"},
       "L_1:\n\tBRA\tL_1\n;-------begin of asm block\n\tfoo\tbar\n;-------end of asm block\n\tNOP\n",
       "L_1:\n\tBRA\tL_1\n;-------begin of asm block\n\tfoo\tbar\n;-------end of asm block\n\tNOP\n"},
      {"an unknown mnemonic and a statement after a label stay", {"-n", "-XC", "-w"},
       "L_2: ADD R1, R2\n\tFROB\tR1\n\tBRA\tL_2\n",
       "L_2: ADD R1, R2\n\tFROB\tR1\n\tBRA\tL_2\n"},
      {"a global label in dead code stays", {"-n", "-XC"},
       "L_5:\n\tBRA\tL_5\nL_6:\n\tADD\tR1, R2\n_g:\n\tRET\n",
       "L_5:\n\tBRA\tL_5\n_g:\n"},
  };
  for (const Case& c : cases) {
    const kztest::RunResult r = opt(c.in, c.args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out << r.err;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST_F(Asmopt, SyntaxErrorsAndWarnings) {
  struct Case {
    std::string in;
    std::string said;
  } cases[] = {
      {"\tNOP\n\tBRA\tL_9\n", "\"in.s\", line 2: syntax error: undefined branch label: \tBRA\tL_9\n"},
      {";-------table jump\n\tJMP\t@R12\n\tNOP\n",
       "\"in.s\", line 2: syntax error: undefined branch table: \tJMP\t@R12\n"},
      {"L_1:\n\tBRA:D\tL_1\n", "\"in.s\", line 2: syntax error: delay slot is empty: \tBRA:D\tL_1\n"},
      {"\tLD\t@(R4, R5, R6), R1\n", "\"in.s\", line 1: syntax error: illegal memory syntax: \tLD\t@(R4, R5, R6), R1\n"},
  };
  for (const Case& c : cases) {
    const kztest::RunResult r = opt(c.in, {"-n"});
    EXPECT_EQ(r.status, 16) << c.in;
    EXPECT_EQ(r.out, c.said) << c.in;
    EXPECT_FALSE(fs::exists(dir / "out.s")) << c.in;
  }
  kztest::RunResult r = opt("\tFROB\tR1\nL_1:\n\tBRA:D\tL_1\nL_2:\n\tNOP\n", {"-n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\"in.s\", line 1: warning: undefined instruction: \tFROB\tR1\n"
            "\"in.s\", line 3: warning: label in delay slot\n");
  r = opt("\tFROB\tR1\n", {"-n", "-w"});
  EXPECT_EQ(r.out, "");
  // A branch to a label the compiler did not make leaves its function as it
  // was written; the next function is optimised.
  const std::string two =
      ";-------begin of function _f\n_f:\n\tLDI\t#1, R1\n\tLDI\t#1, R1\n\tBEQ\t_f\n"
      ";-------begin of function _g\n_g:\n\tLDI\t#1, R1\n\tLDI\t#1, R1\n\tRET\n";
  r = opt(two, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\"in.s\", line 5: warning: branch to a label that is not local, function not optimized: \tBEQ\t_f\n");
  EXPECT_EQ(out,
            ";-------begin of function _f\n_f:\n\tLDI\t#1, R1\n\tLDI\t#1, R1\n\tBEQ\t_f\n"
            ";-------begin of function _g\n_g:\n\tRET:D\n\tLDI\t#1, R1\n");
}

TEST_F(Asmopt, EndOfInputInsideARegionIsAnInternalError) {
  const kztest::RunResult r = opt("\tNOP\n;-------begin of asm block\n\tNOP\n", {"-n"});
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out.rfind("Internal Error at BE3@q_mkdag.c@q_make_no_optimize_dag_node()@", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" /* BE-ASMOPT interface comment error */\n               in in.s@3\n\tNOP\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(dir / "out.s"));
}

TEST_F(Asmopt, ReadModifyWriteNops) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\tLD\t@R2, R1\n\tBANDL\t#1, @R3\n", "\tLD\t@R2, R1\n\tNOP\n\tBANDL\t#1, @R3\n"},
      {"\tLD\t@R2, R1\n\tBANDL\t#1, @R1\n", "\tLD\t@R2, R1\n\tBANDL\t#1, @R1\n"},
      {"\tLEAVE\n\tLD\t@R15+, R1\n", "\tLEAVE\n\tNOP\n\tLD\t@R15+, R1\n"},
      {"\tLD\t@R2, R1\n\tADD\tR1, R2\n", "\tLD\t@R2, R1\n\tADD\tR1, R2\n"},
      // Across a block edge.
      {"\tLD\t@R2, R1\nL_4:\n\tAND\tR1, @R3\n\tBRA\tL_4\n", "\tLD\t@R2, R1\nL_4:\n\tNOP\n\tAND\tR1, @R3\n\tBRA\tL_4\n"},
  };
  for (const Case& c : cases) {
    const kztest::RunResult r = opt(c.in, {"-n", "-XC", "-@rmw"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(out, c.out) << c.in;
  }
  // The annotated form.
  const kztest::RunResult r = opt("\tLD\t@R2, R1\n\tBANDL\t#1, @R3\n", {"-n", "-XC", "-@rmw", "-Wz,j2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(out, "\tLD\t@R2, R1\n\t;;;\t\t\t\t;; RMW-BUG : 1st inst\n\tNOP\t\t\t\t;; RMW-BUG : avoided\n\tBANDL\t#1, @R3\n");
}

TEST_F(Asmopt, LabelAlignmentCycleCommentsAndInt64) {
  const std::string src =
      "L_1:\n\tADD\tR1, R2\nL_2:\n\tBNE\tL_1\n\tBRA\tL_3\nL_3:\n\tBEQ\tL_2\n\tRET\nL_4:\n\tBRA\tL_4\n";
  kztest::RunResult r = opt(src, {"-n", "-XC", "-align=label8"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(out,
            "\t.ALIGN_WITH_NOP\t8\nL_1:\n\tADD\tR1, R2\nL_2:\n\tBNE\tL_1\n\tBRA\tL_3\n\t.ALIGN_WITH_NOP\t8\nL_3:\n"
            "\tBEQ\tL_2\n\tRET\n\t.ALIGN_WITH_NOP\t8\nL_4:\n\tBRA\tL_4\n");
  r = opt("\tADD\tR1, R2\t; c\n\tLDI:32\t#0x12345678, R4\n\tDIV\tR4\n\tNOP\n", {"-cycle", "-cc=40"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto pad = [](size_t n) { return std::string(n, ' '); };
  EXPECT_EQ(out, "\tADD\tR1, R2" + pad(18) + "; cycle = 1\n" + "\tLDI:32\t#0x12345678, R4" + pad(9) +
                     "; cycle = 3\n" + "\tDIV\tR4" + pad(22) + "; cycle = 36\n" + "\tNOP" + pad(29) + "; cycle = 1\n");
  // -Cw -cycle writes cycle comments; -cycle -C does not.
  r = opt("\tNOP\n", {"-Cw", "-cycle"});
  EXPECT_EQ(out, "\tNOP" + pad(37) + "; cycle = 1\n");
  r = opt("\tNOP\n", {"-cycle", "-C"});
  EXPECT_EQ(out, "\tNOP\n");
  // -cycle after -n: the latencies still read the operands (a small LDI
  // constant, AND into a register).
  r = opt("\tLDI\t#5, R1\n\tAND\tR1, R2\n", {"-n", "-cycle"});
  EXPECT_EQ(out, "\tLDI\t#5, R1" + pad(26) + "; cycle = 1\n" + "\tAND\tR1, R2" + pad(26) + "; cycle = 1\n");
  r = opt("\tINT\t#64\n\tMOV\tR13, R1\n\tINT\t#64\n\tMOV\tR1, R2\n", {"-n", "-XC", "-Wz,p16"});
  EXPECT_EQ(out, "\tINT\t#64\n\tNOP\n\tMOV\tR13, R1\n\tINT\t#64\n\tMOV\tR1, R2\n");
  r = opt("\tINT\t#64\n\tMOV\tR1, R2\n", {"-n", "-XC", "-Wz,p8"});
  EXPECT_EQ(out, "\tINT\t#64\n\tNOP\n\tMOV\tR1, R2\n");
}

TEST_F(Asmopt, CommandLineAndFiles) {
  // No arguments: standard input to standard output.
  spit(dir / "in.s", "; c\n\tNOP\n");
  kztest::RunOptions o;
  o.cwd = dir;
  o.in_file = dir / "in.s";
  kztest::RunResult r = kztest::run({asmopt_path(), "-XC", "-V"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "; c\n\tNOP\n");
  EXPECT_EQ(r.err.rfind("KZ Family VELTRIX asmopt V65L04\n", 0), 0u) << r.err;
  // A path with backslashes: the output lands in the current folder.
  fs::create_directories(dir / "dir/sub");
  spit(dir / "dir/sub/a.s", "\tNOP\n");
  r = kztest::run({asmopt_path(), "dir\\sub\\a.s"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(kztest::read_file(dir / "a.s.asm"), "\tNOP\n");
  // Unknown options.
  r = kztest::run({asmopt_path(), "-XZ", "-Z"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
            asmopt_path() + ": unrecognized option `-Z'\nUsage: " + asmopt_path() + " [ Options ] [ filename ]\n");
  // An option file's comment takes its newline along.
  spit(dir / "o.opt", "-w#note\n-C\n");
  r = kztest::run({asmopt_path(), "-f", "o.opt", "in.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out.rfind(asmopt_path() + ": unrecognized option `--'\nUsage: ", 0), 0u) << r.out;
  r = kztest::run({asmopt_path(), "-f", "none.opt"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": none.opt: No such option file\n");
  r = kztest::run({asmopt_path(), "nosuch.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": nosuch.s: No such file or directory\n");
  r = kztest::run({asmopt_path(), "-o", "no/such/dir/x.s", "in.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": no/such/dir/x.s: No such file or directory\n");
  // A folder for the input is named as one.
  std::filesystem::create_directories(dir / "folder.s");
  r = kztest::run({asmopt_path(), "folder.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": folder.s: Is a directory\n");
  r = kztest::run({asmopt_path(), "\"in.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": illegal file name\n");
  r = kztest::run({asmopt_path(), "-2", "-Q"}, o);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind(asmopt_path() + ": unrecognized option `-Q'\n", 0), 0u);
  // An echo of the command line under letter l bit 2.
  r = kztest::run({asmopt_path(), "+l2", "-n", "in.s", "-o", "e.s"}, o);
  EXPECT_EQ(r.out, asmopt_path() + " +l2 -n in.s -o e.s\n");
}

// Option files that name themselves, a cycle of them, or a chain deeper
// than the limit are refused with the bad option file's message.
TEST_F(Asmopt, OptionFileCyclesAndDepthAreRefused) {
  spit(dir / "in.s", "\tNOP\n");
  spit(dir / "self.opt", "-w @self.opt\n");
  spit(dir / "a.opt", "-f b.opt\n");
  spit(dir / "b.opt", "@a.opt\n");
  for (int i = 0; i < 40; ++i) spit(dir / ("d" + std::to_string(i) + ".opt"), "@d" + std::to_string(i + 1) + ".opt\n");
  spit(dir / "d40.opt", "-w\n");
  spit(dir / "ok2.opt", "-w\n");
  spit(dir / "ok1.opt", "@ok2.opt @ok2.opt\n");  // the same file twice, one after the other
  kztest::RunOptions o;
  o.cwd = dir;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"@self.opt", "in.s"}, 16, ": self.opt: No such option file\n"},
      {{"-f", "a.opt", "in.s"}, 16, ": a.opt: No such option file\n"},
      {{"@d0.opt", "in.s"}, 16, ": d16.opt: No such option file\n"},
      {{"@ok1.opt", "-o", "ok.s", "in.s"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), asmopt_path());
    const kztest::RunResult r = kztest::run(args, o);
    EXPECT_EQ(r.status, c.status) << args[1];
    EXPECT_EQ(r.out, c.status ? asmopt_path() + c.out : "") << args[1];
  }
}

// The default output name comes from the input that is read: a word of an
// option file that names no readable file is an error, and one that names a
// file is overridden by a later input without its output being written.
TEST_F(Asmopt, OptionFileWordsNeverNameTheOutput) {
  spit(dir / "in.s", "\tNOP\n");
  spit(dir / "x.asm", "keep\n");
  spit(dir / "o.txt", "x\n");
  kztest::RunOptions o;
  o.cwd = dir;
  kztest::RunResult r = kztest::run({asmopt_path(), "@o.txt", "in.s"}, o);
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.out, asmopt_path() + ": x: No such file or directory\n");
  EXPECT_EQ(kztest::read_file(dir / "x.asm"), "keep\n");
  spit(dir / "x", "\tNOP\n");
  r = kztest::run({asmopt_path(), "@o.txt", "in.s"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(kztest::read_file(dir / "x.asm"), "keep\n");
  EXPECT_EQ(kztest::read_file(dir / "in.s.asm"), "\tNOP\n");
  // An option file's input alone is read and names the output.
  r = kztest::run({asmopt_path(), "@o.txt"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(kztest::read_file(dir / "x.asm"), "\tNOP\n");
}

// SIGINT or SIGTERM: the run stops at the next line, the output's temporary
// file goes, the earlier output stays and the status is 16.
TEST_F(Asmopt, AnInterruptRemovesTheTemporaryOutput) {
  spit(dir / "in.s", "\tNOP\n");
  spit(dir / "out.s", "earlier\n");
  kzsys::install_interrupt_handler();
  for (int sig : {SIGINT, SIGTERM}) {
    std::raise(sig);
    std::FILE* msg = std::tmpfile();
    kzasmopt::g_q.msg = msg;
    const int status = kzasmopt::asmopt_run({"asmopt", "-1", "-o", (dir / "out.s").string(), (dir / "in.s").string()});
    kzsys::clear_interrupt();
    EXPECT_EQ(status, 16);
    EXPECT_EQ(kztest::read_file(dir / "out.s"), "earlier\n");
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind(".out.s.", 0), std::string::npos) << e.path();
    std::fclose(msg);
  }
  kzasmopt::g_q.msg = stdout;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // The built program on a long input, signalled while it runs.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += "\tMOV R1, R2\n\tADD #1, R2\n";
  spit(dir / "big.s", big);
  kzsys::ProcessOptions po;
  po.cwd = dir.string();
  po.stdout_path = (dir / "msg.txt").string();
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process({asmopt_path(), "-o", "out.s", "big.s"}, po, pid));
  // Signalled once its output's temporary file is there (its handler is in
  // place by then), or not at all when it has ended first.
  const auto temporary_there = [&] {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(".out.s.", 0) == 0) return true;
    return false;
  };
  int status = -2;
  bool ended = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!(ended = kzsys::try_wait_process(pid, status)) && !temporary_there() &&
         std::chrono::steady_clock::now() < give_up)
    usleep(1000);
  if (!ended) {
    kill(pid, SIGTERM);
    status = kzsys::wait_process(pid);
  }
  EXPECT_TRUE(status == 16 || status == 0) << status;
  if (status == 16) {
    EXPECT_EQ(kztest::read_file(dir / "out.s"), "earlier\n");
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".out.s.", 0), std::string::npos) << e.path();
}

// -o through a symbolic link replaces the link's target and keeps the link;
// -o on a device writes to it in place.
TEST_F(Asmopt, OutputThroughALinkOrToADevice) {
  spit(dir / "in.s", "\tNOP\n");
  fs::create_directories(dir / "real");
  spit(dir / "real/o.s", "old\n");
  fs::create_symlink("real/o.s", dir / "o.s");
  kztest::RunOptions o;
  o.cwd = dir;
  kztest::RunResult r = kztest::run({asmopt_path(), "-o", "o.s", "in.s"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir / "o.s"));
  EXPECT_EQ(kztest::read_file(dir / "real/o.s"), "\tNOP\n");
  r = kztest::run({asmopt_path(), "-o", "/dev/null", "in.s"}, o);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Asmopt, AWriteErrorIsReported) {
  spit(dir / "in.s", "\tNOP\n");
  kzsys::ProcessOptions po;
  po.cwd = dir.string();
  po.stdin_path = (dir / "in.s").string();
  po.stdout_path = "/dev/full";
  po.stderr_path = (dir / "err.txt").string();
  EXPECT_EQ(kzsys::run_process({asmopt_path()}, po), 16);
  EXPECT_EQ(kztest::read_file(dir / "err.txt"), asmopt_path() + ": <stdout>: cannot write the output: No space left on device\n");
}

// The traces of the loop analysis and NOP counts (letters j8 and j32) and of
// the branch and call shortening (j4) on standard output.
TEST_F(Asmopt, TracesOfLoopsAndBranchShortening) {
  kztest::RunResult r = opt(";-------begin of function _f\n"
      "_f:\n"
      "\tLDI:8\t#0, R1\n"
      "\tLDI:8\t#0, R2\n"
      "\tLDI:8\t#0, R3\n"
      "L_1:\n"
      "\tADD\t#1, R1\n"
      "\tCMP\t#4, R1\n"
      "\tBNE\tL_1\n"
      "\tRET\n",
      {"-align", "loop4", "-Wz,j40"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
      "\n"
      "##########  START Control Flow Analysis Before Align-Adjustment ##########\n"
      "\n"
      "----- start dominate basic block analysis -----\n"
      "\n"
      "***** Function _f  cflow analysis 2 result *****\n"
      "Basic Block No. 1 dominates Basic Block No. List ==> 1 \n"
      "Basic Block No. 2 dominates Basic Block No. List ==> 1 2 \n"
      "Basic Block No. 3 dominates Basic Block No. List ==> 1 2 3 \n"
      "Basic Block No. 4 dominates Basic Block No. List ==> 4 \n"
      "\n"
      "----- end dominate basic block analysis -----\n"
      "\n"
      "----- start loop analysis -----\n"
      "\n"
      "***** Function _f  loop analysis result *****\n"
      "label L_1 is loop label\n"
      "\n"
      "----- end loop analysis -----\n"
      "\n"
      "##########  END  Control Flow Analysis Before Align-Adjustment ##########\n"
      "\n"
      "\n"
      "##########  START Looplabel-Align-Adjustment Optimization ##########\n"
      "\n"
      "======== Function _f  START align-adjustment ========\n"
      "\n"
      "loop label  L_1\n"
      "distance % 4 = 2\n"
      "Number of 1 NOP insertion is necessary for 4byte align adjustment\n"
      "\n"
      "======== Function _f  END align-adjustment ========\n"
      "\n"
      "##########  END Looplabel-Align-Adjustment Optimization ##########\n"
      "\n");
  r = opt("\t.SECTION\tP,CODE,ALIGN=2\n"
      ";-------begin of function _f\n"
      "_f:\n"
      "\tBEQ20\tL_8, R12\n"
      "\tCALL20\t_g, R12\n"
      "\tCALL20\t_f, R12\n"
      "L_8:\n"
      "\tRET\n",
      {"-Bccopt", "-Wz,j4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
      "##########  START Bcc-Call Optimization ##########\n"
      "\n"
      "----- start bccopt pre-analyze -----\n"
      "func _f   PREV func (null)   NEXT func (null)\n"
      "----- end bccopt pre-analyze -----\n"
      "\n"
      "----- start section analysis -----\n"
      "func _f  section name P\n"
      "----- end section analysis -----\n"
      "\n"
      "----- start pc relativization -----\n"
      "********** loop 1  START **********\n"
      "\n"
      "Inst string \tBEQ20\tL_8, R12\n"
      "search mode NEXT\n"
      "distance = 18\n"
      "pc_relativization flag = ON\n"
      "\n"
      "Inst string \tCALL20\t_g, R12\n"
      "Another module function called\n"
      "pc_relativization flag = OFF\n"
      "\n"
      "Inst string \tCALL20\t_f, R12\n"
      "Same module and Same section function called\n"
      "search mode PREV\n"
      "distance = 10\n"
      "pc_relativization flag = ON\n"
      "\n"
      "********** loop 1  END **********\n"
      "********** loop 2  START **********\n"
      "\n"
      "Inst string \tCALL20\t_g, R12\n"
      "Another module function called\n"
      "pc_relativization flag = OFF\n"
      "\n"
      "********** loop 2  END **********\n"
      "----- end pc relativization -----\n"
      "\n"
      "----- start inst macro expand -----\n"
      "----- end inst macro expand -----\n"
      "\n"
      "##########  END Bcc-Call Optimization ##########\n");
}

// A sample operand field per row of the optimiser's table; branches and
// calls take a label (the long forms their work register), the rest follow
// their attributes.
std::string sample_operands(const kzasmopt::q_insn_entry& r) {
  using namespace kzasmopt;
  {
    const std::string n = r.name;
    static const std::map<std::string, std::string> kFixed = {
        {"ADDSP", "#8"}, {"ANDCCR", "#0xEF"}, {"ORCCR", "#0x10"}, {"STILM", "#4"}, {"ENTER", "#8"},
        {"INT", "#64"}, {"LDM0", "(R4, R5)"}, {"LDM1", "(R8, R9)"}, {"STM0", "(R4, R5)"}, {"STM1", "(R8, R9)"},
        {"LDM", "(R4, R9)"}, {"STM", "(R4, R9)"}, {"JMP", "@R12"}, {"JMP:D", "@R12"}, {"DMOV", "@0x40, R13"},
        {"DMOVB", "@0x40, R13"}, {"DMOVH", "@0x40, R13"}, {"LD", "@R4, R5"}, {"LDUB", "@R4, R5"},
        {"LDUH", "@R4, R5"}, {"ST", "R5, @R4"}, {"STB", "R5, @R4"}, {"STH", "R5, @R4"}, {"LDI", "#100, R4"},
        {"LDI:8", "#100, R4"}, {"LDI:20", "#0x12345, R4"}, {"LDI:32", "#0x12345678, R4"}, {"MOV", "R4, R5"},
        {"BAND", "#1, @R4"}, {"BANDL", "#1, @R4"}, {"BANDH", "#1, @R4"}, {"BOR", "#1, @R4"}, {"BORL", "#1, @R4"},
        {"BORH", "#1, @R4"}, {"BEOR", "#1, @R4"}, {"BEORL", "#1, @R4"}, {"BEORH", "#1, @R4"}, {"BTSTL", "#1, @R4"},
        {"BTSTH", "#1, @R4"}, {"AND", "R4, @R5"}, {"ANDB", "R4, @R5"}, {"ANDH", "R4, @R5"}, {"OR", "R4, @R5"},
        {"ORB", "R4, @R5"}, {"ORH", "R4, @R5"}, {"EOR", "R4, @R5"}, {"EORB", "R4, @R5"}, {"EORH", "R4, @R5"},
        {"XCHB", "@R4, R5"}, {"LDRES", "@R4+, #1"}, {"STRES", "#1, @R4+"}, {"ADD2", "#-1, R4"}, {"ADDN2", "#-1, R4"},
        {"CMP2", "#-1, R4"}, {"LSL2", "#1, R4"}, {"LSR2", "#1, R4"}, {"ASR2", "#1, R4"},
        {"DIV", "R4"}, {"DIVU", "R4"}};
    if (auto it = kFixed.find(n); it != kFixed.end()) return it->second;
    if ((r.kind & Q_K_MASK) == Q_K_TRANSFER && (r.kind & Q_KF_PCREL))
      return r.attr2 ? "L_1, R12" : (r.kind & Q_KF_CALL) ? "_f" : "L_1";
    if (n == "BNO" || n == "BNO:D") return "L_1";
    std::string field;
    for (uint8_t a : {r.attr1, r.attr2}) {
      if (!a) continue;
      field += field.empty() ? "R4" : ", R5";
    }
    return field;
  }
}

// Every mnemonic of the optimiser's table, written with operands of the
// forms its attributes name, is accepted by objasm.
TEST_F(Asmopt, EveryTableRowAssemblesWithObjasm) {
  using namespace kzasmopt;
  const auto sample = sample_operands;
  std::string src = "\t.PROGRAM\tcross\n\t.SECTION\tP,CODE,ALIGN=2\n\t.IMPORT\t_f\n";
  int rows = 0;
  for (uint16_t id = 1; id < Q_END; ++id) {
    const q_insn_entry& r = q_row(id);
    if ((r.kind & Q_K_MASK) == Q_K_PSEUDO) continue;
    std::string field = sample(r);
    // Each branch goes to a label of its own, right before it.
    const std::string label = "L_" + std::to_string(id);
    const size_t at = field.find("L_1");
    if (at != std::string::npos) {
      field.replace(at, 3, label);
      src += label + ":\n";
    }
    src += "\t" + std::string(r.name) + (field.empty() ? "" : "\t" + field) + "\n";
    const std::string name = r.name;
    if ((r.cls & Q_C_D) || (name.size() > 2 && name.substr(name.size() - 2) == ":D")) src += "\tNOP\n";
    ++rows;
  }
  src += "\t.END\n";
  EXPECT_EQ(rows, 250);
  spit(dir / "cross.asm", src);
  // The optimiser reads every line back as its own row.
  kztest::RunResult r = opt(src, {"-n", "-XC", "-g"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(out, src);
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KVLANG", "OPT_OBJASM", "OPT604", "MSG604", "INC604", "TMP"};
  r = kztest::run({kztest::tool_path("objasm"), "-Xdof", "-cpu", "QC44010", "cross.asm"}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "cross.obj"));
}

// The sizes the optimiser counts distances with are the bytes objasm emits
// for each row (the long-branch macros whole): every row assembled once, to
// a near label for the short forms and to a far one for the long, and the
// addresses of the list file compared.
TEST_F(Asmopt, TableSizesAreObjasmsSizes) {
  using namespace kzasmopt;
  std::string src = "\t.PROGRAM\tsizes\n\t.SECTION\tP,CODE,ALIGN=2\n\t.IMPORT\t_f\n";
  std::vector<std::pair<uint16_t, int>> lines;  // row and its source line
  int line_no = 3;
  auto add = [&](const std::string& text) {
    src += text;
    ++line_no;
  };
  for (uint16_t id = 1; id < Q_END; ++id) {
    const q_insn_entry& r = q_row(id);
    if ((r.kind & Q_K_MASK) == Q_K_PSEUDO) continue;
    std::string field = sample_operands(r);
    if (const size_t at = field.find("L_1"); at != std::string::npos) {
      const std::string near = "L_" + std::to_string(id);
      // A long call goes to another module, which objasm cannot reach short.
      field.replace(at, 3, r.size == 2 ? near : (r.kind & Q_KF_CALL) ? std::string("_f") : std::string("L_FAR"));
      add(near + ":\n");
    }
    add("\t" + std::string(r.name) + (field.empty() ? "" : "\t" + field) + "\n");
    lines.emplace_back(id, line_no);
    const std::string name = r.name;
    if ((r.cls & Q_C_D) || (name.size() > 2 && name.substr(name.size() - 2) == ":D")) add("\tNOP\n");
  }
  add("\t.RES.B\t600\n");
  lines.emplace_back(0, line_no);
  add("L_FAR:\n");
  add("\t.END\n");
  spit(dir / "sizes.asm", src);
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KVLANG", "OPT_OBJASM", "OPT604", "MSG604", "INC604", "TMP"};
  const kztest::RunResult r = kztest::run({kztest::tool_path("objasm"), "-Xdof", "-cpu", "QC44010", "-l", "sizes.asm"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Address of each source line: the first list line of section P that
  // carries the line's number (columns 45 to 52).
  std::map<int, uint32_t> address;
  std::istringstream list(kztest::read_file(dir / "sizes.lst"));
  for (std::string l; std::getline(list, l);) {
    if (l.rfind("P  ", 0) != 0 || l.size() < 52) continue;
    const std::string number = l.substr(44, 8);
    const size_t digits = number.find_first_not_of(' ');
    if (digits == std::string::npos || number.find_first_not_of("0123456789 ") != std::string::npos) continue;
    address.emplace(std::stoi(number.substr(digits)), static_cast<uint32_t>(std::stoul(l.substr(3, 8), nullptr, 16)));
  }
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const q_insn_entry& row = q_row(lines[i].first);
    ASSERT_TRUE(address.count(lines[i].second) && address.count(lines[i + 1].second)) << row.name;
    // A slot NOP and a near label lie between two rows; the NOP is 2 bytes.
    uint32_t next = address[lines[i + 1].second];
    const std::string name = row.name;
    if ((row.cls & Q_C_D) || (name.size() > 2 && name.substr(name.size() - 2) == ":D")) next -= 2;
    // LDI with a constant of 0 to 255 counts 2 bytes, as objasm chooses;
    // BAND with the mask 1 changes both halves of the byte, two instructions
    // (the counted size follows the mask); the table's DIVU counts 70 bytes
    // where objasm writes 66 (counting more only keeps a branch long).
    const uint32_t want = row.id == Q_LDI ? 2u : row.id == Q_BAND ? 4u : row.id == Q_DIVU ? 66u : row.size;
    EXPECT_EQ(next - address[lines[i].second], want) << row.name;
  }
}

}  // namespace

namespace {

// Each fixture under data/diff, assembled and linked as written and as
// asmopt writes it, computes the same registers and memory window on
// simlink (tests/difftest.sh).
TEST(AsmoptDifferential, OptimisedCodeComputesTheSame) {
  const fs::path script = fs::path(kztest::env_or_empty("KZ_TEST_DATA")).parent_path() / "difftest.sh";
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"-align", "loop8", "-Bccopt"}, {"-Bccopt", "-rollup"}, {"-size"}, {"-align", "innerloop4"},
      {"-align=label8"}, {"-align=label4", "-Bccopt"}};
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(data("diff"))) {
    if (entry.path().extension() != ".asm") continue;
    ++fixtures;
    for (const auto& options : option_sets) {
      std::vector<std::string> args = {"/bin/sh", script.string(), kztest::env_or_empty("KVTOOL"),
                                       kztest::env_or_empty("KZ_AIDS"), entry.path().string()};
      args.insert(args.end(), options.begin(), options.end());
      const kztest::RunResult r = kztest::run(args, kztest::RunOptions{});
      std::string shown;
      for (const auto& o : options) shown += " " + o;
      EXPECT_EQ(r.status, 0) << entry.path().filename() << shown << "\n" << r.out << r.err;
      EXPECT_EQ(r.out, "same\n") << entry.path().filename() << shown;
    }
  }
  EXPECT_GE(fixtures, 4);
}

// Random compiler-style programs (build/aids/asmopt_diffgen) compute the
// same as well, with the default options and with loop alignment and branch
// shortening.
TEST(AsmoptDifferential, RandomProgramsComputeTheSame) {
  const fs::path script = fs::path(kztest::env_or_empty("KZ_TEST_DATA")).parent_path() / "difftest.sh";
  const fs::path dir = fs::absolute("random_programs");
  fs::create_directories(dir);
  for (int seed = 1; seed <= 6; ++seed) {
    const fs::path source = dir / ("p" + std::to_string(seed) + ".asm");
    ASSERT_EQ(kztest::run({kztest::env_or_empty("KZ_AIDS") + "/asmopt_diffgen", source.string(), std::to_string(seed)},
                          kztest::RunOptions{})
                  .status,
              0);
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{}, {"-align", "loop8", "-Bccopt"}}) {
      std::vector<std::string> args = {"/bin/sh", script.string(), kztest::env_or_empty("KVTOOL"),
                                       kztest::env_or_empty("KZ_AIDS"), source.string()};
      args.insert(args.end(), options.begin(), options.end());
      const kztest::RunResult r = kztest::run(args, kztest::RunOptions{});
      EXPECT_EQ(r.out, "same\n") << "seed " << seed << " with " << options.size() << " options\n" << r.err;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
