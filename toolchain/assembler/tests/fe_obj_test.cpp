// End to end: objasm assembles the sources of tests/data/obj and the
// messages and the object, shown as text by omfdump, are compared with the
// golden file beside each source (KZ_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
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

// Runs objasm on a source text in a scratch folder of its own: the
// messages, the status and the object's dump.
std::string assemble_text(const std::string& source, const std::string& options) {
  const fs::path dir = fs::absolute(fs::path("obj_cases") / "text");
  fs::remove_all(dir);
  kzasm_test::write_file(dir / "a.asm", source);
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KVLANG", "OPT604", "INC604"};
  std::vector<std::string> argv = {kztest::tool_path("objasm"), "-cpu", "QC44010", "-@tt"};
  for (const std::string& w : kzasm_test::words(options)) argv.push_back(w);
  argv.push_back("a.asm");
  const kztest::RunResult run = kztest::run(argv, o);
  std::string result = run.out + run.err + "status " + std::to_string(run.status) + "\n";
  if (!fs::exists(dir / "a.obj")) return result + "no object\n";
  return result + kztest::read_file(dir / "a.obj");
}

// The same operand texts line after line, where their meaning changes
// with the place (the location, a label defined between them, another
// section, a warning of the parse, an optimised
// form, a joined line), assemble as the same lines each written
// differently: each repeat of a text spells its registers in another case.
std::string spelled(const std::string& line, int repeat) {
  std::string out = line;
  std::vector<size_t> regs;
  for (size_t i = 1; i + 1 < out.size(); ++i)
    if (out[i] == 'R' && std::isdigit(static_cast<unsigned char>(out[i + 1])) && !std::isalnum(static_cast<unsigned char>(out[i - 1])))
      regs.push_back(i);
  for (size_t k = 0; k < regs.size(); ++k)
    if (repeat == 1 || (repeat == 2 && k == 0) || (repeat == 3 && k + 1 == regs.size())) out[regs[k]] = 'r';
  return out;
}

TEST(ObjOutput, RepeatedOperandTextsAssembleAsLinesOfTheirOwn) {
  const std::vector<std::string> lines = {
      "\t.SECTION CODE,CODE,ALIGN=4",
      "\t.SECTION OTHER,CODE,ALIGN=4",
      "\t.SECTION CODE",
      "\tMOV R1,R6",
      "\tMOV R1,R6",
      "\tLDI:32 #$,R3",
      "\tLDI:32 #$,R3",
      "\tLDI:32 #fwd,R3",
      "fwd:\tLDI:32 #fwd,R3",
      "\tLDI:32 #fwd,R3",
      "\tLDM0 (R1,R1)",
      "\tLDM0 (R1,R1)",
      "\tLDI:20 #5,R1",
      "\tLDI:20 #5,R1",
      "\tADD #-1,\\\nR1",
      "\tADD #-1,\\\nR1",
      "\tADD #-1,R1",
      "\tLD @R14,R7",
      // Frame accesses and byte loads, kept across declarations.
      "back:\tLD @(R14,-8),R4",
      "\t.EXPORT back",
      "; a comment line, and a blank one",
      "",
      "\tLD @(R14,-8),R4",
      "\tST R4,@(R14,-8)",
      "\t.IMPORT ext",
      "\tST R4,@(R14,-8)",
      "\tLDUB @(R13,R2),R3",
      "\tLDUB @(R13,R2),R3",
      "\tLDI:32 #ext,R12",
      "\tLDI:32 #ext,R12",
      // Branch targets before and after their labels, and in another section.
      "\tBEQ later",
      "\tBEQ later",
      "\tBRA back",
      "later:\tBRA back",
      "\tBEQ later",
      "\tLDI:32 #inother,R12",
      "\tLDI:32 #inother,R12",
      "\t.SECTION OTHER",
      "inother:\tLD @(R14,-8),R4",
      "\tLDI:32 #$,R3",
      "\tMOV R1,R6",
      "\tLD @R14,R7",
      "k\t.EQU 7",
      "\tADD #k,R2",
      "\tADD #k,R2",
      "\t.SECTION CODE",
      "\tST R4,@(R14,-8)",
      "\tLDUB @(R13,R2),R3",
      "\t.END",
  };
  std::string repeated, unique;
  std::map<std::string, int> seen;
  for (const std::string& line : lines) {
    repeated += line + "\n";
    unique += spelled(line, seen[line]++) + "\n";
  }
  ASSERT_NE(repeated, unique);
  for (const char* options : {"", "-O 2", "-O 0", "-g"}) {
    SCOPED_TRACE(options);
    const std::string a = assemble_text(repeated, options);
    EXPECT_EQ(a.find("no object"), std::string::npos) << a;
    EXPECT_EQ(a, assemble_text(unique, options));
  }
}

// Operand texts that differ only in their one name ("L_1", "#_f2,R12"),
// where the name stands for a label before or after the line, a constant,
// an imported symbol, a register or a name of another section, assemble as
// the same lines each parsed on its own (a comment behind a line keeps it
// from taking the parse of a text seen before).
TEST(ObjOutput, OperandTextsOfOtherNamesAssembleAsLinesOfTheirOwn) {
  const std::vector<std::string> lines = {
      "\t.SECTION CODE,CODE,ALIGN=4",
      "\t.SECTION OTHER,CODE,ALIGN=4",
      "\t.SECTION CODE",
      "\t.IMPORT ext1,ext2",
      "k1\t.EQU 5",
      "back1:\tNOP",
      "back2:\tNOP",
      "\tBEQ back1",
      "\tBEQ back2",
      "\tBEQ fwd1",
      "\tBEQ fwd2",
      "\tBEQ k1",
      "\tBEQ inother",
      "\tLDI:32 #back1,R12",
      "\tLDI:32 #back2,R12",
      "\tLDI:32 #fwd1,R12",
      "\tLDI:32 #late,R12",
      "\tLDI:32 #k1,R12",
      "\tLDI:32 #ext1,R12",
      "\tLDI:32 #ext2,R12",
      "\tLDI:32 #inother,R12",
      "\tLDI:32 #back1+4,R13",
      "\tLDI:32 #back2+4,R13",
      "\tLDI:20 #fwd2,R9",
      "\tLDI:20 #back2,R9",
      "\tCALL back1",
      "\tCALL fwd2",
      "fwd1:\tNOP",
      "fwd2:\tBEQ fwd1",
      "\tBEQ back1",
      "late\t.EQU 9",
      "\tLDI:32 #late,R12",
      "\tLDI:32 #fwd2,R12",
      "\t.SECTION OTHER",
      "inother:\tBEQ back1",
      "\tBEQ inother",
      "\tLDI:32 #fwd1,R12",
      "\tLDI:32 #inother,R12",
      "\t.END",
  };
  // The same with a register where the name stood: its message.
  const std::vector<std::string> with_register = [&] {
    std::vector<std::string> v = lines;
    v.insert(v.end() - 1, "\tLDI:32 #R3,R12");
    return v;
  }();
  for (const auto* source : {&lines, &with_register}) {
    std::string plain, commented;
    for (const std::string& line : *source) {
      plain += line + "\n";
      commented += line + "\t; x\n";
    }
    for (const char* options : {"", "-O 2", "-g", "-XOforward"}) {
      SCOPED_TRACE(options);
      const std::string a = assemble_text(plain, options);
      if (source == &lines) EXPECT_EQ(a.find("no object"), std::string::npos) << a;
      else EXPECT_NE(a.find("E4514A"), std::string::npos) << a;
      EXPECT_EQ(a, assemble_text(commented, options));
    }
  }
}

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
