// stackcalc end to end: the built program on small stack information files
// written by each test, its output and exit status compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Each test writes its stack files into a fresh folder and runs the built stackcalc there, so that
// file names in the messages stay short and the same everywhere. KVLANG is set to a fixed value,
// whatever the environment of the test run holds.
class StackCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("stk_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void write(const std::string& name, const std::string& text) {
    // Makes the folders on the way, so a name such as "root/lib/604/x.stk" can be written
    // directly.
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  kztest::RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kztest::tool_path("stackcalc"));
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KVLANG=ASCII"};
    return kztest::run(args, o);
  }
  fs::path dir_;
};

// _main (8) calls f (16) and g (24); f calls h (32).
const char* const kTree =
    "@a.lib\n"
    "8 E _main\n-> E f\n-> E g\n"
    "16 E f\n-> E h\n"
    "24 E g\n"
    "32 E h\n";

// A total is the function's own frame plus the largest total among its callees, not their sum: f
// is 16 + 32 = 48, g is 24, so _main is 8 + 48 = 56.
TEST_F(StackCalc, ShortTreeAndLineTreeFormats) {
  write("a.stk", kTree);
  auto r = run({"a.stk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "_main used 56 bytes stack.\n");
  EXPECT_EQ(run({"-long", "a.stk"}).out, "_main(56)\n    f(48)\n        h(32)\n    g(24)\n");
  EXPECT_EQ(run({"-line", "a.stk"}).out, "+ _main(56)\n|   + f(48)\n|       + h(32)\n    + g(24)\n");
  // An absolute path is a file, not an option.
  EXPECT_EQ(run({(dir_ / "a.stk").string()}).out, "_main used 56 bytes stack.\n");
}

// r counts its frame once despite calling itself, so the total is 8 + 16 = 24, with a plus because
// parts are unknown. missing is called twice and comes first in the file, yet it is reported once
// and last, by its number.
TEST_F(StackCalc, WarningsMakeTotalsInexactAndPrintOnceInNumberOrder) {
  write("w.stk",
        "@w.lib\n"
        "8 E _main\n-> E missing\n-> E p\n-> E r\n-> E missing\n"
        "4 E p\n-> * anything\n"
        "16 E r\n-> E r\n");
  auto r = run({"w.stk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "_main used 24+ bytes stack.\n"
            "*** W1006N: Function r is recursive.\n"
            "*** W1007N: Function p calls through a pointer.\n"
            "*** W1008N: Called function missing has no stack information.\n");
}

TEST_F(StackCalc, StaticFunctionsNumbersAndFormatErrors) {
  write("s.stk",
        "@a.lib\n12 S sub\n8 E _main\n-> S sub\n-> E big\n"
        "@b.lib\n40 S sub\n0x20 E big\n010 E oct\n"
        "abc E z\n99 E never\n");
  auto r = run({"-all", "s.stk"});
  EXPECT_EQ(r.status, 0);
  // _main reaches a.lib's sub (12), not b.lib's (40); big is 32, oct 8.
  EXPECT_EQ(r.out,
            "sub@a.lib used 12 bytes stack.\n"
            "_main used 40 bytes stack.\n"
            "sub@b.lib used 40 bytes stack.\n"
            "big used 32 bytes stack.\n"
            "oct used 8 bytes stack.\n"
            "*** W1012N: Format error in s.stk(10); the rest of the file is skipped.\n");
}

// Of -all and -func the later one wins. -list is not undone by a -func after it, and prints the
// frames as read, without totals.
TEST_F(StackCalc, SelectionOrderDecidesTheStartFunction) {
  write("a.stk", kTree);
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"-all", "-func", "f", "a.stk"}, "f used 48 bytes stack.\n"},
      {{"-func", "f", "-all", "a.stk"},
       "_main used 56 bytes stack.\nf used 48 bytes stack.\ng used 24 bytes stack.\nh used 32 bytes stack.\n"},
      {{"-list", "-func", "f", "a.stk"}, "@a.lib\n8\tE\t_main\n16\tE\tf\n24\tE\tg\n32\tE\th\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run(c.args).out, c.out);
  }
}

TEST_F(StackCalc, StatusesAndTheirFixedLines) {
  write("a.stk", kTree);
  // A comment line is no format error, so the only complaint is that no function was found.
  write("empty.stk", "# nothing\n");
  // Errors of the E4000 range end with 3, and the fixed lines about options with 1. A missing file
  // name prints its line but still ends with 0.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
  } cases[] = {
      {{"-va", "-maxfunc", "zz", "a.lib", "a.stk"}, 1, "Cannot find function `zz'\n"},
      {{"-mli", "a.stk"}, 1, "option `-mli' needs option `-o'\n"},
      {{"-func", "nope", "a.stk"}, 3, "*** E4002N: Start function nope was not found.\n"},
      {{"empty.stk"}, 3, "*** E4001N: No function information was read.\n"},
      {{"-maxfunc", "f"}, 0, "Not found file name\n"},
      {{"-q", "a.stk"}, 0, "_main used 56 bytes stack.\n*** W1002N: Unknown option -q is ignored.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// The figures are totals, not frames. M marks the functions on the costliest route, _main, f and
// h; g is off it and keeps a plain E.
TEST_F(StackCalc, AnalyserModeMarksTheMaximumRoute) {
  write("a.stk", kTree);
  auto r = run({"-va", "-maxroute", "-info", "a.stk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "@a.lib\n56\tEM\t_main\n48\tEM\tf\n24\tE\tg\n32\tEM\th\n");
}

TEST_F(StackCalc, LibraryFileMadeWithMliIsReadForTheChip) {
  write("lib.stk", "@mylib.lib\n20 E memcpy\n-> E helper\n6 E helper\n");
  auto made = run({"-mli", "-o", "lib604.stk", "lib.stk"});
  EXPECT_EQ(made.status, 0) << made.out;
  // memcpy is written with its callees folded in, 20 + 6 = 26, and its call lines are gone. The
  // library's name comes from the output file and not from "@mylib.lib".
  EXPECT_EQ(kztest::read_file(dir_ / "lib604.stk"), "@lib604.lib\n26\tL\tmemcpy\n6\tL\thelper\n");
  fs::create_directories(dir_ / "root/lib/604");
  // The file is moved to where the program looks for libraries under -kvtool, in the folder that
  // belongs to the chip given with -cpu.
  fs::rename(dir_ / "lib604.stk", dir_ / "root/lib/604/lib604.stk");
  write("root/lib/604/lib604if.stk", "@if.lib\n");
  write("app.stk", "@app.lib\n8 E _main\n-> E memcpy\n");
  auto r = run({"-kvtool", (dir_ / "root").string(), "-cpu", "QC44010", "app.stk"});
  EXPECT_EQ(r.status, 0);
  // 8 for _main and 26 for memcpy. The E call is met by the library's L entry.
  EXPECT_EQ(r.out, "_main used 34 bytes stack.\n");
}

TEST_F(StackCalc, SharedCalleesAreCalculatedOnce) {
  // 30 levels, each calling both functions of the level below: 2^30 paths.
  std::string s = "@d.lib\n8 E _main\n-> E a0\n-> E b0\n";
  // Each level adds 4 once, so the total is 8 + 30 * 4 = 128. A walk along every path would take
  // far too long to finish, so the test also fails in practice if totals are no longer kept.
  for (int i = 0; i < 30; ++i) {
    for (char c : {'a', 'b'}) {
      s += "4 E " + std::string(1, c) + std::to_string(i) + "\n";
      // The last level calls nothing; otherwise it would name functions that do not exist and make
      // the total inexact.
      if (i < 29) s += "-> E a" + std::to_string(i + 1) + "\n-> E b" + std::to_string(i + 1) + "\n";
    }
  }
  write("d.stk", s);
  EXPECT_EQ(run({"d.stk"}).out, "_main used 128 bytes stack.\n");
}

}  // namespace

// The plus passes from a callee to its callers and not the other way: f is called by both
// oversized functions and still shows an exact 16. The sum would be 9223372036854775816, nine
// above the largest figure.
TEST_F(StackCalc, TotalsPastTheLargestFigureStayThereMarkedInexact) {
  // 9223372036854775800 + 16 passes the largest figure; a frame written
  // beyond it is read as the largest.
  write("big.stk",
        "@a.lib\n"
        "9223372036854775800 E _main\n-> E f\n16 E f\n"
        "99999999999999999999 E g\n-> E f\n");
  auto r = run({"-all", "big.stk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "_main used 9223372036854775807+ bytes stack.\n"
            "f used 16 bytes stack.\n"
            "g used 9223372036854775807+ bytes stack.\n");
}
