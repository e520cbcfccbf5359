// End to end: objasm assembles the sources of tests/data/obj and the
// messages and the object, shown as text by omfdump, are compared with the
// golden file beside each source (KZ_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

// Runs objasm on the source in a scratch folder; its messages, exit status
// and the object's dump (or a line saying there is none).
std::string assemble(const std::string& name, const std::string& options, std::string* object = nullptr) {
  const fs::path dir = fs::absolute(fs::path("obj_cases") / name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = fs::path(kzasm_test::test_data()) / "obj";
  fs::copy_file(data / (name + ".asm"), dir / "a.asm");
  // The source's include files are named after it: NAME_*.inc.
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string f = e.path().filename().string();
    if (f.rfind(name + "_", 0) == 0 && e.path().extension() == ".inc") fs::copy_file(e.path(), dir / f);
  }
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KVLANG", "OPT604", "INC604"};
  std::vector<std::string> argv = {kztest::tool_path("objasm"), "-cpu", "QC44010", "-@tt"};
  for (const std::string& w : kzasm_test::words(options)) argv.push_back(w);
  argv.push_back("a.asm");
  const kztest::RunResult run = kztest::run(argv, o);
  // objasm writes all its messages to standard output.
  EXPECT_EQ(run.err, "");
  std::string result = run.out + "status " + std::to_string(run.status) + "\n";
  if (fs::exists(dir / "a.obj")) {
    if (object) *object = kztest::read_file(dir / "a.obj");
    o.env.clear();
    const kztest::RunResult dump = kztest::run({kztest::aid_path("omfdump"), "a.obj"}, o);
    EXPECT_EQ(dump.status, 0);
    result += dump.out + dump.err;
  } else {
    result += "no object\n";
  }
  return result;
}

struct FeObjCase {
  const char* name;
  const char* options;
  const char* golden = nullptr;  // when one source has several cases
};

class ObjGolden : public ::testing::TestWithParam<FeObjCase> {};

TEST_P(ObjGolden, MatchesGolden) {
  const FeObjCase& c = GetParam();
  const std::string actual = assemble(c.name, c.options);
  const fs::path golden = fs::path(kzasm_test::test_data()) / "obj" / (std::string(c.golden ? c.golden : c.name) + ".golden");
  if (std::getenv("KZ_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, kztest::read_file(golden));
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjGolden,
                         ::testing::Values(FeObjCase{"publics", ""}, FeObjCase{"program", ""},
                                           FeObjCase{"errors", "-w 3"}, FeObjCase{"floats", ""},
                                           FeObjCase{"structs", ""}, FeObjCase{"structerr", ""},
                                           FeObjCase{"direrr", "-w 3"}, FeObjCase{"equ", ""},
                                           FeObjCase{"debug", "-g"}, FeObjCase{"nodebug", "-g"},
                                           FeObjCase{"include", "-g"}, FeObjCase{"compiler", "-g"},
                                           FeObjCase{"program", "-mfquit", "program_mfquit"}, FeObjCase{"reloc", ""},
                                           FeObjCase{"data_values", ""}, FeObjCase{"repeats", ""}),
                         [](const auto& info) { return std::string(info.param.golden ? info.param.golden : info.param.name); });

TEST(ObjOutput, SameObjectOnEveryRun) {
  std::string first, second;
  assemble("program", "", &first);
  assemble("program", "", &second);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST(ObjOutput, FailedRunLeavesNoObject) {
  // An object of an earlier run is gone once an assembly fails.
  const fs::path dir = fs::absolute(fs::path("obj_cases") / "errors");
  assemble("errors", "");
  std::ofstream(dir / "a.obj") << "stale";
  kztest::RunOptions o;
  o.cwd = dir;
  EXPECT_NE(kztest::run({kztest::tool_path("objasm"), "-cpu", "QC44010", "-@tt", "a.asm"}, o).status, 0);
  EXPECT_FALSE(fs::exists(dir / "a.obj"));
}

TEST(ObjOutput, ErrorsSwitchObjectOutputOffForTheListing) {
  const fs::path dir = fs::absolute(fs::path("obj_cases") / "errlist");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.asm") << "\t.SECTION C,CODE,ALIGN=4\n\tBOGUS R1\n\t.END\n";
  kztest::RunOptions o;
  o.cwd = dir;
  EXPECT_EQ(kztest::run({kztest::tool_path("objasm"), "-cpu", "QC44010", "-@tt", "-l", "a.asm"}, o).status, 2);
  EXPECT_FALSE(fs::exists(dir / "a.obj"));
  const std::string list = kztest::read_file(dir / "a.lst");
  EXPECT_NE(list.find("Object file          :  -None-"), std::string::npos) << list;
}

TEST(ObjOutput, TestModeWritesTheObjectDespiteErrors) {
  // "#" as the first argument is test mode: the object is written all the
  // same, its unit header carrying the error level.
  const fs::path dir = fs::absolute(fs::path("obj_cases") / "testmode");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.asm") << "\t.SECTION C,CODE,ALIGN=4\n\tBOGUS R1\n\t.DATA.L 5\n\t.END\n";
  kztest::RunOptions o;
  o.cwd = dir;
  EXPECT_EQ(kztest::run({kztest::tool_path("objasm"), "#", "-cpu", "QC44010", "a.asm"}, o).status, 2);
  ASSERT_TRUE(fs::exists(dir / "a.obj"));
  const kztest::RunResult dump = kztest::run({kztest::aid_path("omfdump"), "a.obj"}, o);
  EXPECT_NE(dump.out.find("byte 2 flag 1"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("0000: 00 00 00 05"), std::string::npos) << dump.out;
}

TEST(ObjOutput, WorkFileIsRemovedUnlessKept) {
  // The object's work file "otXXXXXX" lives in the work folder until the
  // end of the run; -@tmp keeps it (with the other work files).
  for (const bool keep : {false, true}) {
    const fs::path dir = fs::absolute(fs::path("obj_cases") / (keep ? "keep" : "nokeep"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(kzasm_test::test_data()) / "obj" / "program.asm", dir / "a.asm");
    std::vector<std::string> argv = {kztest::tool_path("objasm"), "-cpu", "QC44010", "-@tt", "a.asm"};
    if (keep) argv.insert(argv.begin() + 1, "-@tmp");
    kztest::RunOptions o;
    o.cwd = dir;
    EXPECT_EQ(kztest::run(argv, o).status, 0);
    EXPECT_TRUE(fs::exists(dir / "a.obj"));
    size_t work_files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string f = e.path().filename().string();
      work_files += f.size() == 8 && f.rfind("ot", 0) == 0;
    }
    EXPECT_EQ(work_files, keep ? 1u : 0u) << (keep ? "-@tmp" : "plain");
  }
}

}  // namespace
