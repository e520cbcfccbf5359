// stackcalc runs over a small fake of our own (<root>/bin/stackcalc, a shell
// script that logs its arguments and prints a prepared output): the command
// words, the results on the function records, errors, exit codes and the
// stop of a running job.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanalyser/stack_run.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;

namespace stack_cases {

using kzanalyser::AnaFunction;
using kzanalyser::StackRun;
using kzanalyser::StackRunSettings;

// Keeps the text of each piece in the order it arrives. A piece need not be a whole line, as the
// first test shows.
class LogSink : public kzanalyser::AnaMessageSink {
 public:
  void append_line(const kzanalyser::ToolOutputLine& l) override { lines.push_back(l.text); }
  std::vector<std::string> lines;
};
// Records each box as kind << 16 | id, so one number checks both: 0x40 << 16 | 2149 is kind 0x40
// with text 2149. The message text is dropped and the answer is always 1.
class LogPrompts : public kzanalyser::AnaPrompts {
 public:
  int Box(int kind, int id, const std::string&) override {
    boxes.push_back(kind << 16 | id);
    return 1;
  }
  std::vector<int> boxes;
};

// Holds a linked model of four functions, a fake stackcalc and the sinks that a run reports to. A
// test sets up the script with fake(), adjusts settings_, starts run() and then reads the function
// records, the logged words and the boxes.
class StackRuns : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests do not share one, and it is cleared first because
  // nothing removes it afterwards.
  void SetUp() override {
    dir_ = fs::current_path() / ("stack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "root" / "bin");
    kzanatest::QdbBuilder a;
    a.source("a.c").file(0, "a.c");
    // main calls f, g and printf, and g calls printf. printf gets an entry but no function record
    // of its own, which makes it the library function of these tests.
    int32_t m = a.function_entry("main"), f = a.function_entry("f"), g = a.function_entry("g"),
            p = a.function_entry("printf");
    a.function(1, m, 0, {f, g, p}).function(2, f, 0, {}).function(3, g, 0, {p});
    std::ofstream(dir_ / "out" / "a.q", std::ios::binary) << a.build();
    model_.SetOutputFolder(kzsys::from_native((dir_ / "out").string()));
    model_.SetDatabasePathsFromSources({"C:\\src\\a.c"});
    ASSERT_EQ(model_.LoadAndLinkAnalysis(), 1);
    settings_.stack_analysis = true;
    settings_.tool_root = (dir_ / "root").string();
    settings_.stack_files = {"a.stk"};
  }
  // The script logs one argument per line, then runs body, then prints the output and exits with
  // the given code. Because body comes before the printing, a body that never returns leaves the
  // output unprinted.
  void fake(const std::string& output, int exit_code, const std::string& body = "") {
    const fs::path bin = dir_ / "root" / "bin";
    std::ofstream(bin / "output.txt", std::ios::binary) << output;
    std::ofstream(bin / "stackcalc", std::ios::binary)
        << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/argv.log\"\n" << body
        << "cat \"$d/output.txt\"\nexit " << exit_code << "\n";
    fs::permissions(bin / "stackcalc", fs::perms::owner_all);
  }
  std::string logged_args() {
    std::ifstream in(dir_ / "root" / "bin" / "argv.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Looks a function up by its exact name and returns null for an unknown one; the tests use the
  // result unchecked, so a wrong name crashes. The model keeps ownership.
  AnaFunction* fn(const std::string& name) {
    for (auto& f : model_.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
  // Texts are supplied as their number in angle brackets, such as "<2150>", so a check can tell
  // which text was used. sink_ and prompts_ serve all runs of a test and keep gathering until
  // cleared.
  StackRun run() { return StackRun(model_, settings_, sink_, prompts_, [](int id) { return "<" + std::to_string(id) + ">"; }); }
  fs::path dir_;
  kzanalyser::AnalysisModel model_;
  StackRunSettings settings_;
  LogSink sink_;
  LogPrompts prompts_;
};

// "!a.c" names the source of the lines after it and "@" the library. A result line is size, marks
// and name: "12 E? _f" is stored on f as -12 and incomplete, "40 M _main" on main as 40. The names
// carry a leading underscore that the model's names lack.
const char* kOutput =
    "!a.c\n"
    "# a comment line\n"
    "12 E? _f\n"
    "40 M _main\n"
    "8 M _g\n"
    "*** a.c(3) W1234: a warning\n"
    "@C:\\lib\\C.Lib\n"
    "4 - _printf\n";

// Runs over all functions and checks that every kind of output line reaches its place: the sizes
// on the records, the warning in the sink.
TEST_F(StackRuns, ResultsAreAttachedByNameAndSource) {
  fake(kOutput, 0);
  kzanalyser::ResetStackResults(model_);
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 0);
  EXPECT_EQ(logged_args(), "-va\n-info\n-fileinf\n-lang=a\n-all\na.stk\n");
  EXPECT_EQ(fn("f")->stack_bytes, -12);
  EXPECT_EQ(fn("f")->stack_incomplete, 1);
  EXPECT_EQ(fn("main")->stack_bytes, 40);
  EXPECT_EQ(fn("main")->stack_flags, 1);
  EXPECT_EQ(fn("g")->stack_bytes, 8);
  EXPECT_EQ(fn("printf")->stack_bytes, 4);  // a library result, by name alone
  EXPECT_EQ(fn("g")->max_route_caller, nullptr);  // all-functions mode
  // The pending rest is sent at the end with a line feed added.
  EXPECT_EQ(sink_.lines, (std::vector<std::string>{"*** a.c(3)", " W1234: a warning\r\n\n"}));
  EXPECT_TRUE(prompts_.boxes.empty());
}

// With the same output as before, only the route mode decides whether callers are marked: g, on
// the route, gets main, while main at its top gets none.
TEST_F(StackRuns, MaximumRouteMarksTheCallers) {
  fake(kOutput, 0);
  settings_.route_mode = 2;
  kzanalyser::ResetStackResults(model_);
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 0);
  EXPECT_EQ(fn("g")->max_route_caller, fn("main"));
  EXPECT_EQ(fn("main")->max_route_caller, nullptr);
  // A function of its own: -maxfunc with the source path, once.
  kzanalyser::ResetStackResults(model_);
  EXPECT_EQ(run().RunStackAnalysis(fn("f")), 0);
  EXPECT_EQ(logged_args(), "-va\n-info\n-fileinf\n-lang=a\n-maxfunc\n_f\na.c\na.stk\n");
}

// The fake prints results for every function, whichever was asked for. Only g may take its value;
// f and main stay at -1, the value of a function without a result.
TEST_F(StackRuns, OneFunctionTakesOnlyItsOwnResult) {
  fake(kOutput, 0);
  kzanalyser::ResetStackResults(model_);
  EXPECT_EQ(run().RunStackAnalysis(fn("g")), 0);
  EXPECT_EQ(logged_args(), "-va\n-info\n-fileinf\n-lang=a\n-func\n_g\na.stk\n");
  EXPECT_EQ(fn("g")->stack_bytes, 8);
  EXPECT_EQ(fn("f")->stack_bytes, -1);
  EXPECT_EQ(fn("main")->stack_bytes, -1);
}

// Tells the return values apart: 0 for a run that ended, even with an error message, 1 for a
// failing exit code, 2 when the program cannot be started and -1 when stack analysis is off.
TEST_F(StackRuns, ErrorsExitCodesAndAMissingProgram) {
  // An error message without ")": its fifth character is the severity.
  fake(std::string(kOutput) + "*** E9999 fatal trouble\n", 0);
  kzanalyser::ResetStackResults(model_);
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 0);
  // One error message discards the whole output: the good line for main came before it and still
  // leaves no result.
  EXPECT_EQ(fn("main")->stack_bytes, -1);
  EXPECT_EQ(prompts_.boxes, (std::vector<int>{0x40 << 16 | 2149}));
  // The boxes gather over runs, so the list is emptied before the next exact comparison.
  prompts_.boxes.clear();
  fake(kOutput, 3);
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 1);
  EXPECT_EQ(fn("main")->stack_bytes, -1);
  EXPECT_EQ(prompts_.boxes, (std::vector<int>{0x40 << 16 | 2147}));
  fs::remove(dir_ / "root" / "bin" / "stackcalc");
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 2);
  settings_.stack_analysis = false;
  // The program is still missing here, so -1 instead of 2 shows that the setting is looked at
  // first.
  EXPECT_EQ(run().RunStackAnalysis(nullptr), -1);
}

// Checks the words alone, without starting anything. Each row changes a copy of the settings and
// gives the expected words after the program path.
TEST_F(StackRuns, CommandWords) {
  struct Row {
    // The label is printed when a row fails. Of function only null or not null counts: any text
    // there selects main.
    const char* what;
    std::function<void(StackRunSettings&)> set;
    const char* function;
    std::vector<std::string> words;
  };
  // -lang=a is left out for the Japanese interface. Memory model 1 gives "medium" and lets
  // -ramconst through, while 2 gives "compact" and drops it though ramconst is set. A C++ member
  // adds -Le, or -Lp once the class library is on.
  const std::vector<Row> rows = {
      {"main with its parameters is passed as _main", [](StackRunSettings&) {}, "main",
       {"-va", "-info", "-fileinf", "-lang=a", "-func", "_main", "a.stk"}},
      {"Japanese interface, library with CPU",
       [](StackRunSettings& s) {
         s.japanese = true;
         s.library = true;
         s.cpu = "KZ100";
       },
       nullptr, {"-va", "-info", "-fileinf", "-all", "-cpu", "KZ100", "a.stk"}},
      {"HALDA-16 medium model with RAM constants",
       [](StackRunSettings& s) {
         s.library = true;
         s.cpu = "H16";
         s.compiler_kind = 1;
         s.memory_model = 1;
         s.ramconst = true;
         s.route_mode = 2;
       },
       nullptr, {"-va", "-info", "-fileinf", "-lang=a", "-maxroute", "-cpu", "H16", "-model", "medium", "-ramconst", "a.stk"}},
      {"compact model takes no RAM constants",
       [](StackRunSettings& s) {
         s.library = true;
         s.cpu = "H16";
         s.compiler_kind = 1;
         s.memory_model = 2;
         s.ramconst = true;
       },
       nullptr, {"-va", "-info", "-fileinf", "-lang=a", "-all", "-cpu", "H16", "-model", "compact", "a.stk"}},
      {"C++ members without and with the class library",
       [](StackRunSettings& s) { s.has_cpp_member = true; }, nullptr,
       {"-va", "-info", "-fileinf", "-lang=a", "-all", "-Le", "a.stk"}},
      {"class library", [](StackRunSettings& s) {
         s.has_cpp_member = true;
         s.class_library = true;
         s.stack_files = {"a.stk", "b.stk"};
       },
       nullptr, {"-va", "-info", "-fileinf", "-lang=a", "-all", "-Lp", "a.stk", "b.stk"}},
  };
  // The name now has its parameters, as a C++ name does; the first row expects them cut off again,
  // leaving _main.
  fn("main")->name = "main(int, char **)";
  for (const Row& r : rows) {
    // A fresh copy for each row keeps the changes of one row out of the next.
    StackRunSettings s = settings_;
    r.set(s);
    StackRun one(model_, s, sink_, prompts_, [](int) { return std::string(); });
    std::vector<std::string> words = one.CommandArgs(r.function ? fn("main(int, char **)") : nullptr, "a.c");
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], s.tool_root + "/bin/stackcalc") << r.what;
    EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()), r.words) << r.what;
  }
}

// exec replaces the shell by the sleep, so the stop ends the very process that was started and no
// sleep is left behind a dead shell.
TEST_F(StackRuns, AStartedRunReturnsAndItsStopEndsTheChild) {
  fake(kOutput, 0, "exec sleep 1000\n");
  StackRun r = run();
  std::promise<int> finished;
  // The caller's thread is the job's here; a window would post to its own.
  ASSERT_TRUE(r.StartStackAnalysis(nullptr, [](std::function<void()> task) { task(); },
                                   [&](int result) { finished.set_value(result); }));
  r.Stop();
  // get() waits until the finish callback has run, so the boxes are read only after it. A stop
  // without effect would hold the test here until the sleep ends.
  EXPECT_EQ(finished.get_future().get(), 1);  // ended by a signal: a failure
  EXPECT_EQ(prompts_.boxes, (std::vector<int>{0x40 << 16 | 2147}));
}

// Both functions answer like a string compare: 0 means yes and 1 no. The ending counts in either
// case and needs its dot, so ".LIB" is a library name and "LIB" is not.
TEST(StackNames, LibraryNamesAndSamePaths) {
  EXPECT_EQ(kzanalyser::IsLibraryName("C:\\lib\\c.lib"), 0);
  EXPECT_EQ(kzanalyser::IsLibraryName("X.LIB"), 0);
  EXPECT_EQ(kzanalyser::IsLibraryName(".LIB"), 0);
  EXPECT_EQ(kzanalyser::IsLibraryName("LIB"), 1);
  EXPECT_EQ(kzanalyser::IsLibraryName("a.c"), 1);
  EXPECT_EQ(kzanalyser::SamePath("C:\\Src\\A.c", "c:\\src\\a.C"), 0);
  EXPECT_EQ(kzanalyser::SamePath("a.c", "b.c"), 1);
}

}  // namespace stack_cases

namespace stack_cases {

// The fake prints nothing, so everything in the sink comes from the echo.
TEST_F(StackRuns, ShownCommandsEchoTheCommandTextAndTheExitCode) {
  fake("", 0);
  settings_.show_commands = true;
  settings_.stack_files = {"C:\\prj\\a.stk"};
  EXPECT_EQ(run().RunStackAnalysis(nullptr), 0);
  // The shown command uses the drive form of the tool root, while the run itself uses the native
  // path.
  const std::string root = kzsys::from_native(settings_.tool_root);
  std::string all;
  // The pieces are joined first, so the check does not depend on where the text was cut.
  for (const std::string& l : sink_.lines) all += l;
  // The shown text differs from the words passed: the program has .exe and backslashes, paths are
  // quoted, and two spaces stand before -all. The exit code follows as a line of its own.
  EXPECT_EQ(all, "<2150>\"" + root + "\\bin\\stackcalc.exe\" -va -info -fileinf -lang=a  -all \"C:\\prj\\a.stk\" \r\n"
                 "<2151>: ExitCode=0\r\n");
}

}  // namespace stack_cases
