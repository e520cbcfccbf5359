// argscan runs over a small fake of our own (<root>/lib/<family>/argscan, a
// shell script that logs its arguments and folder and writes a prepared
// output to its -o file): the argument check's marks and the argument graph.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzanalyser/argument_reports.h"
#include "kzanalyser/model.h"
#include "kzanatest/model_files.h"
#include "kzanatest/qdb_builder.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;

namespace argument_cases {

using kzanalyser::AnaFunction;
using kzanatest::QdbBuilder;

// Writes small databases, loads them into a model and runs ArgumentReports over it, comparing the
// report text, the functions' flags, the tool's logged command line and the number of starts. A
// test calls write() for its databases and then load(), and installs the tool with fake() before
// it asks for a report. reports() ties each report object to the fixture's settings, sink and run
// counter, so the object must not outlive the fixture. The jump test stands apart and works on
// line ranges set by hand. The sink can drop its lines because the checks read the report's
// returned text instead.
class NoSink : public kzanalyser::AnaMessageSink {
 public:
  void append_line(const kzanalyser::ToolOutputLine&) override {}
};

class Arguments : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.tool_root = (dir_ / "root").string();
    // This folder is handed over in converted form, while the checks on cwd.log and the argument
    // list expect the native path again by the time the tool runs.
    settings_.output_folder = kzsys::from_native(files_.out().string());
  }
  void fake(const std::string& family, const std::string& output) {
    const fs::path bin = dir_ / "root" / "lib" / family;
    fs::create_directories(bin);
    std::ofstream(bin / "output.txt", std::ios::binary) << output;
    // The logs go beside the script through dirname, whatever folder it is started in. The loop
    // strips the option letters, so "-o/tmp/q1" makes /tmp/q1 the output file. Each run overwrites
    // the logs of the one before.
    std::ofstream(bin / "argscan", std::ios::binary)
        << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/argv.log\"\npwd > \"$d/cwd.log\"\n"
           "for a; do case $a in -o*) out=${a#-o};; esac; done\ncat \"$d/output.txt\" > \"$out\"\n";
    // A file made by ofstream has no execute permission, and without it the tool could not be
    // started.
    fs::permissions(bin / "argscan", fs::perms::owner_all);
  }
  // A log that was never written reads as an empty string.
  std::string logged(const std::string& family, const char* name) {
    std::ifstream in(dir_ / "root" / "lib" / family / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& base, const QdbBuilder& b, const std::string& ext = ".c") { files_.write(base, b, ext); }
  // ASSERT macros compile only in functions returning void, so load() can't hand its result back.
  void load() { ASSERT_TRUE(files_.load(model_)); }
  AnaFunction* fn(const std::string& name) { return kzanatest::ModelFiles::fn(model_, name); }
  std::unique_ptr<kzanalyser::ArgumentReports> reports() {
    auto r = std::make_unique<kzanalyser::ArgumentReports>(model_, settings_, sink_, [](int id) {
      switch (id) {
        case 2068: return std::string("Callee: %s [%s]\r\n");
        case 2070: return std::string("Caller: %s [%s]\r\n");
        case 2071: return std::string("Files\r\n");
        case 2167: return std::string("\r\n");
        // Other ids come back as their number in brackets, so an expected text shows which string
        // was asked for. Narrow columns cut them: the graph's first heading ends up as "<200".
        default: return "<" + std::to_string(id) + ">";
      }
    });
    r->set_start_observer([this](const std::vector<std::string>&, const std::string&) { ++runs_; });
    return r;
  }
  kzanatest::ModelFiles files_{"args", "out"};
  // Refers into files_, which must therefore stay declared before it.
  const fs::path& dir_ = files_.dir();
  kzanalyser::AnalysisModel model_;
  kzanalyser::ArgScanSettings settings_;
  NoSink sink_;
  int runs_ = 0;
};

TEST_F(Arguments, CheckMarksFindingsUntilAnUnknownFunction) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t f = a.function_entry("f"), g = a.function_entry("g"), k = a.function_entry("k");
  a.function(1, f, 0, {}).function(2, g, 0, {}).function(3, k, 0, {});
  write("a", a);
  QdbBuilder b(true);
  b.source("b.cpp").file(0, "b.cpp");
  b.function(1, b.function_entry("h"), 0, {});
  write("b", b, ".cpp");
  load();
  // The first line marks f. The second begins with a blank and is passed over, so g stays
  // unmarked. The unknown name in the third ends the marking, which is why k keeps its flags
  // although the model has it.
  const std::string findings =
      "\"a.c\" 12: W1: f- too few arguments\n"
      " \"a.c\" 3: W1: g- a continuation line marks nothing\n"
      "\"a.c\" 5: W1: nosuch- not in the model\n"
      "\"a.c\" 6: W1: k- after the unknown one\n";
  // Kind 1 takes the tool from lib/733; the tests that leave the default install theirs under
  // lib/604.
  settings_.compiler_kind = 1;
  fake("733", findings);
  EXPECT_EQ(reports()->BuildArgumentCheck(), findings);
  EXPECT_EQ(runs_, 1);
  const std::string args = logged("733", "argv.log");
  EXPECT_EQ(args.substr(0, 7), "-w\n-p\n-");
  // Position 6 is the dash of the third argument, whose path changes from run to run. The search
  // finds the end of that argument, and what remains must be a.q alone.
  EXPECT_EQ(args.substr(args.find('\n', 6)), "\na.q\n");  // the C database only
  EXPECT_EQ(logged("733", "cwd.log"), (dir_ / "out").string() + "\n");
  EXPECT_EQ(fn("f")->flags, AnaFunction::kDefined | kzanalyser::kArgumentFinding);
  EXPECT_EQ(fn("g")->flags, AnaFunction::kDefined);
  EXPECT_EQ(fn("k")->flags, AnaFunction::kDefined);
  // The output file was a private one, removed after the read.
  const std::string out = args.substr(args.find("-o") + 2, args.find('\n', args.find("-o")) - args.find("-o") - 2);
  EXPECT_EQ(fs::path(out).filename().string().substr(0, 4), "qchk");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Arguments, ACppOnlyProjectRunsNothing) {
  QdbBuilder b(true);
  b.source("b.cpp").file(0, "b.cpp");
  b.function(1, b.function_entry("h"), 0, {});
  write("b", b, ".cpp");
  load();
  // The tool is in place and would produce a finding, so the zero count below comes from the
  // report's own decision not to start it.
  fake("604", "\"b.cpp\" 1: W: h- x\n");
  EXPECT_EQ(reports()->BuildArgumentCheck(), "<2063>");
  EXPECT_EQ(runs_, 0);
}

TEST_F(Arguments, GraphOfACallAcrossTwoDatabases) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  int32_t main_e = a.function_entry("main"), fa = a.function_entry("f");
  // Here f is just a callee; its definition is in the second database, and the model has to join
  // the two.
  a.function(1, main_e, 0, {fa});
  write("a", a);
  QdbBuilder b;
  b.source("b.c").file(0, "b.c").xref_file(16, 0, "b.c");
  int32_t f_e = b.function_entry("f", "int (int x)");
  // The last number of each reference is the line the report shows, 3 and 4; the first selects its
  // text, <2164> or <2166>.
  int32_t x_e = b.entry({"x", "int", 65, 0, 0, 0, 0, {{1, 0, 0, 3}, {3, 0, 0, 4}}});
  int32_t y_e = b.entry({"y", "int", 66, 0, 0, 0, 0, {{1, 0}}, kzanatest::int32s({0})});
  // The item lists x and y after f, yet the expected text has a row for x alone.
  b.group(QdbBuilder::entry_sub(1, f_e, 0) + kzanatest::sub_item(84, kzanatest::int32s({f_e, 2, x_e, y_e})));
  write("b", b);
  load();
  fake("604", "graph line 1\ngraph line 2\n");
  AnaFunction* selected = fn("f");
  AnaFunction* second = fn("main");
  // The pointers are exchanged in place: passed as f and main, they come back as main and f, the
  // order the graph call below needs.
  ASSERT_EQ(kzanalyser::OrderCallPair(selected, second), 0);
  EXPECT_EQ(selected, fn("main"));  // the caller first, whichever way it was asked
  kzanalyser::ArgumentGraphLines h;
  const std::string text = reports()->BuildArgumentGraph(*selected, *second, &h);
  const std::string args = logged("604", "argv.log");
  // Cut at -Fc because the arguments before it include the output file, whose name varies.
  const std::string tail = args.substr(args.find("-Fc"));
  const std::string out = (dir_ / "out").string();
  EXPECT_EQ(tail, "-Fc\na.c\nmain\n-F\nb.c\nf\n" + out + "/a.q\n" + out + "/b.q\n");
  // 37 is the width of the columns before the reference, 5 + 16 + 16, so x's second reference
  // lines up under its first.
  const std::string indent(37, ' ');
  EXPECT_EQ(text,
            "Callee: f [b.c]\r\n"
            "<200 <2005>          <2013>          <2026>         \r\n"
            "  -  f               int (int x)     \r\n"
            "  1  x               int             <2164>     3\r\n" +
                indent + "<2166>     4\r\n"
                "\r\n"
                "Caller: main [a.c]\r\n"
                "graph line 1\r\n graph line 2\r\n \r\n "
                "\r\nFiles\r\n"
                "        b.c\r\n");
  AnaFunction* x = fn("main");
  AnaFunction* y = fn("main");
  // The same function on both sides, with no call to itself, makes no pair.
  EXPECT_EQ(kzanalyser::OrderCallPair(x, y), -1);
  // The headings' lines: the callee's, the caller's, the file list's.
  EXPECT_EQ(std::vector<int>({h.callee_first, h.callee_last, h.caller_first, h.caller_last, h.files_first, h.files_last}),
            std::vector<int>({0, 0, 6, 6, 11, 11}));
}

// The argument graph's jumps go by the place of the line.
TEST(ArgumentGraphJumps, ByThePlaceOfTheLine) {
  // The ranges divide the text: 0 is the callee heading, 6 and 7 the caller heading, 8 to 10 the
  // tool's lines, and the file rows follow 11.
  kzanalyser::ArgumentGraphLines h;
  h.callee_first = h.callee_last = 0;
  h.caller_first = 6;
  h.caller_last = 7;  // a caller heading of two lines
  h.files_first = h.files_last = 11;
  struct Case {
    int index;
    const char* line;
    bool found;
    const char* file;
    int32_t number;
  };
  const Case cases[] = {
      {0, "Callee: f [b.c]", true, "b.c", 0},
      {3, "  1  x               int             <2164>     3[#1]", false, "", 0},  // a parameter row
      {6, "Caller: main", false, "", 0},
      {7, "        [a.c]", true, "a.c", 0},
      {8, "\"a.c\" 12: W1: x", true, "a.c", 12},
      {9, " graph [z.c] line", false, "", 0},  // the checker's lines are quoted
      {11, "Files", false, "", 0},
      {12, " [#1]:  b.h", true, "b.h", 0},
      {13, "        b.c", true, "b.c", 0},
  };
  for (const Case& c : cases) {
    std::string file;
    // -1 is no expected number, so a 0 for a heading or file row proves that the call wrote it.
    int32_t number = -1;
    EXPECT_EQ(kzanalyser::ArgumentGraphJumpTarget(h, c.index, c.line, file, number), c.found) << c.line;
    if (!c.found) continue;
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(number, c.number) << c.line;
  }
}

}  // namespace argument_cases

namespace argument_cases {

TEST_F(Arguments, TheCheckAsAJobReportsThroughThePost) {
  QdbBuilder a;
  a.source("a.c").file(0, "a.c");
  a.function(1, a.function_entry("f"), 0, {});
  write("a", a);
  load();
  fake("604", "\"a.c\" 1: W1: f- x\n");
  // Kept in a variable, since the job goes on after the statement that starts it.
  auto r = reports();
  std::promise<std::string> text;
  std::vector<std::function<void()>> posted;
  std::mutex mu;
  std::condition_variable cv;
  // The post keeps the task for the caller's thread, as a window's queue would.
  r->StartArgumentCheck(
      [&](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(mu);
        posted.push_back(std::move(task));
        cv.notify_all();
      },
      [&](std::string t) { text.set_value(std::move(t)); });
  {
    std::unique_lock<std::mutex> lock(mu);
    // The condition covers a task posted before the wait begins as well as a spurious wake-up.
    cv.wait(lock, [&] { return !posted.empty(); });
  }
  EXPECT_EQ(fn("f")->flags, AnaFunction::kDefined);  // nothing is marked before the task runs here
  // Runs after the lock is released; a task that posted again while this thread held the mutex
  // would block for good.
  posted[0]();
  EXPECT_EQ(text.get_future().get(), "\"a.c\" 1: W1: f- x\n");
  EXPECT_EQ(fn("f")->flags, AnaFunction::kDefined | kzanalyser::kArgumentFinding);
}

}  // namespace argument_cases
