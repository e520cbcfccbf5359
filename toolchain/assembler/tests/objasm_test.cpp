// objasm end to end: the built program runs in a scratch folder per case,
// and its standard output and exit status are compared with the golden
// files under tests/data/golden (KZ_UPDATE_GOLDEN=1 rewrites them).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tool_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsys/event.h"
#include "kzsys/process.h"


namespace {

namespace fs = std::filesystem;

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

const std::string kToolRoot = [] {
  std::string r = env_or("KVTOOL", ".");
  return r.back() == '/' ? r : r + '/';
}();
const std::string kData = env_or("KZ_TEST_DATA", ".");

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

using kzasm_test::write_file;

using kzasm_test::RunResult;
using kzasm_test::run_program;

// A message file in objasm's layout holding one message.
std::string one_message_file(uint16_t number, uint8_t kind, const std::string& text) {
  std::string f(48, '\0');
  f[17] = 1;
  f += ' ';
  f += static_cast<char>(kind);
  f += static_cast<char>(number >> 8);
  f += static_cast<char>(number & 0xFF);
  f += static_cast<char>(number >> 8);
  f += static_cast<char>(number & 0xFF);
  f += static_cast<char>(text.size() + 1);
  f += text;
  f += '\0';
  return f;
}

struct Case {
  const char* name;  // also the golden file's name
  std::vector<std::string> args;
  std::vector<std::string> env;  // "NAME=value"; "@" in a value is the case folder
  std::vector<std::pair<std::string, std::string>> files;  // made in the case folder
  int status;
};

const std::string kSrc = "a.asm";
const std::vector<std::string> kCpu = {"-cpu", "QC44010"};

std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::pair<std::string, std::string>> nested_files(int depth, const std::string& last) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 1; i <= depth; ++i)
    files.emplace_back("n" + std::to_string(i) + ".opt",
                       i < depth ? "-f n" + std::to_string(i + 1) + "\n" : last);
  return files;
}

class Objasm : public ::testing::TestWithParam<Case> {};

TEST_P(Objasm, MatchesGolden) {
  const Case& c = GetParam();
  const fs::path dir = fs::absolute(fs::path("cases") / c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(kData) / "src" / "a.asm", dir / "a.asm");
  fs::copy_file(fs::path(kData) / "src" / "b.asm", dir / "b.asm");
  fs::create_directories(dir / "src");
  fs::copy_file(fs::path(kData) / "src" / "a.asm", dir / "src" / "a.asm");
  for (const auto& [path, text] : c.files) write_file(dir / path, text);
  std::vector<std::string> env;
  for (std::string e : c.env) {
    for (size_t at; (at = e.find('@')) != std::string::npos;) e.replace(at, 1, dir.string());
    env.push_back(e);
  }
  const RunResult r = run_program(kToolRoot + "bin/objasm", c.args, env, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);

  const fs::path golden = fs::path(kData) / "golden" / (std::string(c.name) + ".out");
  if (std::getenv("KZ_UPDATE_GOLDEN")) write_file(golden, r.out);
  EXPECT_EQ(r.out, read_file(golden)) << "golden " << golden;

  // No work file is left behind.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("pu", 0), 0u) << e.path();
}

const Case kCases[] = {
    // Help and version requests.
    {"no_arguments", {}, {}, {}, 3},
    {"no_arguments_sjis", {}, {"KVLANG=SJIS"}, {}, 3},
    {"help_euc", {"-help"}, {"KVLANG=EUC"}, {}, 3},
    {"help_hidden", {"#", "-HELP"}, {}, {}, 3},
    {"version_alone", {"-V"}, {}, {}, 3},
    {"version_libraries_alone", {"#", "-@V"}, {}, {}, 3},
    {"version_with_source", cat({"#", "-V", kSrc}, kCpu), {}, {}, 0},
    {"help_with_source", cat({"#", "-help", kSrc}, kCpu), {}, {}, 3},
    // Sources.
    {"no_source", {"#", "-l"}, {}, {}, 3},
    {"two_sources", cat({"#", "a", "b.asm"}, kCpu), {}, {}, 3},
    {"missing_source", cat({"#", "missing"}, kCpu), {}, {}, 3},
    {"hash_x_is_a_source", {"#x"}, {}, {}, 3},
    {"missing_cpu", {"#", kSrc}, {}, {}, 3},
    {"unknown_cpu", {"#", "-cpu", "QC99999", kSrc}, {}, {}, 3},
    {"common_object_core", {"#", "-_IN", "1", "-cpu", "qc44820", "-CO", kSrc}, {}, {}, 0},
    {"missing_cpu_information", cat({"#", "-cif", "none.csv", kSrc}, kCpu), {}, {}, 3},
    // Option values and errors.
    {"page_lines_range", cat({"#", "-pl", "10", kSrc}, kCpu), {}, {}, 3},
    {"page_lines_zero", cat({"#", "-pl", "0", "-cmsg", kSrc}, kCpu), {}, {}, 0},
    {"option_errors",
     {"#", "-cpu", "QC44010", "-Xgx", "-linf", "maybe", "-O", "5", "-mdefalign", "1", kSrc, "-pl"}, {}, {}, 3},
    {"language_option", cat({"#", "-e", "SJIS", "-Xgx", kSrc}, kCpu), {}, {}, 3},
    // Derived names (shown by the trace of phase IN).
    {"preprocessor_only", cat({"#", "-_IN", "1", "-P", "-l", "src/a.asm", "-_OBJASM", "1"}, kCpu), {}, {}, 0},
    {"object_folder", cat({"#", "-_IN", "1", "-o", "obj/", "-lf", "lists/", "src/a.asm"}, kCpu), {},
     {{"obj/.keep", ""}, {"lists/.keep", ""}}, 0},
    {"no_preprocessor", cat({"#", "-_IN", "1", "-p", "-_OBJASM", "1", kSrc, "-cmsg"}, kCpu), {}, {}, 0},
    {"work_directory_tmp", cat({"#", "-_IN", "1", kSrc}, kCpu), {"TMP=tmpdir"}, {{"tmpdir/.keep", ""}}, 0},
    {"work_directory_unwritable", cat({"#", "-_IN", "1", kSrc}, kCpu), {"TMP=no/such/dir"}, {}, 0},
    {"work_directory_option", cat({"#", "-_IN", "1", "-W", "wdir", kSrc}, kCpu), {"TMP=tmpdir"},
     {{"tmpdir/.keep", ""}, {"wdir/.keep", ""}}, 0},
    {"keep_work_files", cat({"#", "-p", "-@tmp", kSrc}, kCpu), {}, {}, 0},
    // Where options come from.
    {"environment_options", cat({"#", kSrc}, kCpu), {"OPT_OBJASM=-l -_IN \"1\""}, {}, 0},
    {"environment_then_command_line", cat({"#", "-Xl", kSrc}, kCpu), {"OPT_OBJASM=-l -_IN 1"}, {}, 0},
    {"default_option_file", cat({"#", kSrc}, kCpu), {"OPT604=@/opt"}, {{"opt/objasm.opt", "-cmsg -_IN 1\n"}}, 0},
    {"default_option_file_cancelled", cat({"#", "-Xdof", "-cmsg", kSrc}, kCpu), {"OPT604=@/opt"},
     {{"opt/objasm.opt", "-_IN 1\n"}}, 0},
    {"nested_option_files", cat({"#", "-f", "n1", kSrc}, kCpu), {}, nested_files(9, "-_IN 1\n"), 0},
    {"nested_option_files_too_deep", cat({"#", "-f", "n1", kSrc}, kCpu), {}, nested_files(10, "-_IN 1\n"), 3},
    // Message files.
    {"message_directory_missing_file", {"#", "-l"}, {"MSG604=@/nomsg"}, {{"nomsg/.keep", ""}}, 3},
    {"message_directory", {"#", "-l"}, {"MSG604=@/msg"},
     {{"msg/asm604_a.msg", one_message_file(951, 2, "no source, said MSG604 ($1)")}}, 3},
    {"message_file_missing", {"#", "-l"}, {"KVTOOL=@/root"}, {{"root/lib/604/.keep", ""}}, 3},
    {"message_file_missing_sjis", {"#", "-l"}, {"KVTOOL=@/root", "KVLANG=SJIS"}, {{"root/lib/604/.keep", ""}}, 3},
    // Phase timing in test mode reads no clock.
    {"phase_timing", cat({"#", "-_OBJASM", "1", "-cmsg", kSrc}, kCpu), {}, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Objasm, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Messages load from the program's folder when neither MSG604 nor the tool
// root has them.
TEST(ObjasmRun, MessagesFromTheProgramFolder) {
  const fs::path dir = fs::absolute("program_folder");
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "root" / "lib" / "604");
  fs::copy_file(kToolRoot + "bin/objasm", dir / "bin" / "objasm");
  write_file(dir / "bin" / "asm604_a.msg", one_message_file(951, 2, "no source, said the program folder"));
  const RunResult r = run_program((dir / "bin" / "objasm").string(), {"#", "-l"},
                                  {"KVTOOL=" + (dir / "root").string()}, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "*** E4951A: no source, said the program folder\n");
}

// A set stop event ends the run with status 3 and removes the work files.
TEST(ObjasmRun, StopEvent) {
  const fs::path dir = fs::absolute("stop_event");
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(kData) / "src" / "a.asm", dir / "a.asm");
  const std::string name = "kzasm_e2e_stop_" + std::to_string(::getpid());
  auto event = kzsys::NamedEvent::create(name, true);
  ASSERT_TRUE(event);
  const RunResult r =
      run_program(kToolRoot + "bin/objasm", {"$$$" + name, "#", "-cpu", "QC44010", "-cmsg", "a.asm"}, {}, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  // Without the event set the same run completes.
  event->reset();
  const RunResult ok =
      run_program(kToolRoot + "bin/objasm", {"$$$" + name, "#", "-cpu", "QC44010", "-cmsg", "a.asm"}, {}, dir);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "COMPLETED Assembler, FOUND NO ERROR : //TestMode//a.asm\n");
  // No event of that name: the run goes on as if there were no watcher.
  event.reset();
  const RunResult none = run_program(kToolRoot + "bin/objasm", {"$$$", "-V"}, {}, dir);
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.out.rfind("KZ Family VELTRIX Assembler V60L07 \n", 0), 0u);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("pu", 0), 0u) << e.path();
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An object that cannot be opened is fatal 952, and the name-area work files
// of the object writer go with the others.
TEST(ObjasmRun, FatalObjectErrorLeavesNoWorkFiles) {
  const fs::path dir = fs::absolute("fatal_object");
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  fs::copy_file(fs::path(kData) / "src" / "a.asm", dir / "a.asm");
  const RunResult r = run_program(kToolRoot + "bin/objasm", {"-cpu", "QC44010", "-o", "nodir/x", "a.asm"},
                                  {"TMP=" + (dir / "tmp").string()}, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("F9952A: Cannot open file (nodir/x.obj)"), std::string::npos) << r.out;
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.asm", "tmp"}));
  EXPECT_EQ(names_in(dir / "tmp"), std::vector<std::string>{});
}

// SIGINT stops the run like the stop event: status 3, no object, no list,
// no work files here or in TMP.
TEST(ObjasmRun, InterruptEndsTheRunWithStatus3) {
  const fs::path dir = fs::absolute("interrupt");
  fs::remove_all(dir);
  fs::create_directories(dir / "tmp");
  {
    std::ofstream src(dir / "big.asm", std::ios::binary);
    src << "\t.SECTION P,CODE,ALIGN=2\n";
    for (int i = 0; i < 400000; ++i) src << "l" << i << ":\tADD #1,R" << (i % 8) << "\n";
    src << "\t.END\n";
  }
  kzsys::ProcessOptions o;
  o.env = {"TMP=" + (dir / "tmp").string(), "KVLANG", "OPT_OBJASM", "OPT604"};
  o.cwd = dir.string();
  o.stdout_path = (dir / "tmp.out").string();
  pid_t pid = 0;
  ASSERT_TRUE(kzsys::spawn_process({kToolRoot + "bin/objasm", "-cpu", "QC44010", "-l", "big.asm"}, o, pid));
  // Once a work file exists the run is under way (and its handler is in).
  int status = 0;
  bool ended = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // a guard, not a pace
  while (!ended && names_in(dir / "tmp").empty() && std::chrono::steady_clock::now() < give_up)
    ended = kzsys::wait_process_for(pid, 5, status);
  ASSERT_FALSE(ended) << "objasm ended before it could be interrupted";
  ::kill(pid, SIGINT);
  EXPECT_EQ(kzsys::wait_process(pid), 3);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"big.asm", "tmp", "tmp.out"}));
  EXPECT_EQ(names_in(dir / "tmp"), std::vector<std::string>{});
}

// "@" prints the two memory-statistics lines at the end of the run.
TEST(ObjasmRun, MemoryStatistics) {
  const fs::path dir = fs::absolute("memory_report");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const RunResult r = run_program(kToolRoot + "bin/objasm", {"@", "-V"}, {}, dir);
  EXPECT_EQ(r.status, 3);
  const size_t malloc_line = r.out.find("malloc");
  ASSERT_NE(malloc_line, std::string::npos) << r.out;
  const size_t const_line = r.out.find("const ", malloc_line);
  ASSERT_NE(const_line, std::string::npos) << r.out;
  // The pool took its first block of 65000 bytes.
  EXPECT_NE(r.out.find(" 65000", const_line), std::string::npos) << r.out;
}

}  // namespace
