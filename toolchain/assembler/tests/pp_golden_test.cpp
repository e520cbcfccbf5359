// The preprocessor end to end: objasm runs on the fixture sources under
// tests/data/pp/<case>/ in a scratch copy of that folder, and its messages,
// exit status, intermediate file and macro expansion file are compared with
// the case's golden files: "expected.out", "expected.pp" and, when the run
// made one, "expected.mex" (KZ_UPDATE_GOLDEN=1 rewrites them). The macro
// expansion file's unique name is shown as MACROFILE.

#include <gtest/gtest.h>

#include "test_support.h"
#include "tool_run.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;

const fs::path kPpData = fs::path(kzasm_test::env_or("KZ_TEST_DATA", ".")) / "pp";

using kzasm_test::RunResult;

RunResult run_objasm(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& dir) {
  return kzasm_test::run_program(kzasm_test::tool_root() + "bin/objasm", args, env, dir);
}

struct PpCase {
  const char* name;  // the fixture folder under tests/data/pp
  std::vector<std::string> args;
  int status;
  std::vector<std::string> env = {};  // "NAME=value"; "@" in a value is the case folder
  const char* extra = nullptr;        // another output file, compared with "expected.extra"
};

const std::vector<std::string> kRun = {"-cpu", "QC44010", "-@tt"};
// Records on: a full run that keeps its work files.
const std::vector<std::string> kKeep = {"-cpu", "QC44010", "-@tt", "-@tmp"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PpGolden : public ::testing::TestWithParam<PpCase> {};

TEST_P(PpGolden, MatchesGolden) {
  const PpCase& c = GetParam();
  const fs::path src = kPpData / c.name;
  const fs::path dir = fs::absolute(fs::path("pp_cases") / c.name);
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  fs::copy(src, dir, fs::copy_options::recursive);
  for (const char* g : {"expected.out", "expected.pp", "expected.mex", "expected.extra"}) fs::remove(dir / g);
  std::vector<std::string> env;
  for (std::string e : c.env) env.push_back(kztest::replace_all(e, "@", dir.string()));

  const RunResult r = run_objasm(c.args, env, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);

  // The intermediate file: the -P result, else the kept work file.
  std::string intermediate, macro_file, macro_name;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (!e.is_regular_file()) continue;
    if (n == "a.as" || (n.size() == 8 && n.rfind("pu", 0) == 0)) intermediate = kztest::read_file(e.path());
    if (n.size() == 7 && n[0] == 'm') {
      macro_file = kztest::read_file(e.path());
      macro_name = "./" + n;
    }
  }
  intermediate = kztest::replace_all(intermediate, macro_name, "MACROFILE");
  const std::string extra = c.extra ? kztest::read_file(dir / c.extra) : std::string();

  const bool update = std::getenv("KZ_UPDATE_GOLDEN") != nullptr;
  const std::pair<const char*, const std::string*> goldens[] = {
      {"expected.out", &r.out}, {"expected.pp", &intermediate}, {"expected.mex", &macro_file},
      {"expected.extra", &extra}};
  for (const auto& [file, actual] : goldens) {
    const fs::path golden = src / file;
    const bool optional = std::string(file) == "expected.mex" || std::string(file) == "expected.extra";
    if (update) {
      if (!optional || !actual->empty()) kzasm_test::write_file(golden, *actual);
      continue;
    }
    const std::string expected = fs::exists(golden) ? kztest::read_file(golden) : std::string();
    EXPECT_EQ(*actual, expected) << "golden " << golden;
  }
}

const PpCase kPpCases[] = {
    // Blank lines, comments, directives, a false group and continuation
    // lines; -P without test mode writes no records.
    {"plain_lines", with(kRun, {"-P", "a.asm"}), 0},
    {"plain_lines_records", with(kKeep, {"a.asm"}), 2},
    // "#" test mode: ";" and "!" are no comments, and -P keeps the records.
    {"test_mode", {"#", "-cpu", "QC44010", "-P", "a.asm"}, 0},
    // -C keeps comments (and turns records off with -P).
    {"keep_comments", with(kRun, {"-P", "-C", "a.asm"}), 0},
    // -mnotop OFF makes "!" a comment; -mmultiop ON keeps ";".
    {"comment_switches", with(kRun, {"-P", "-mnotop", "OFF", "-mmultiop", "ON", "a.asm"}), 0},
    // Ctrl-Z, CR LF, a last line without a line end and continuation edges.
    {"line_ends", with(kKeep, {"a.asm"}), 2},
    // Conditional groups and their errors.
    {"conditionals", with(kKeep, {"a.asm"}), 2},
    // Include records, the search order and -H with the -@Hf list.
    {"include", with(kKeep, {"-I", "incdir", "-H", "-@Hf", "inc.lst", "sub/a.asm"}), 2, {}, "inc.lst"},
    {"include_depth", with(kKeep, {"a.asm"}), 2},
    {"include_inc604", with(kKeep, {"a.asm"}), 2, {"INC604=none;env"}},
    // #define, #undef, #set, #line, #purge, #pragma and the predefined
    // macros.
    {"defines", with(kKeep, {"a.asm"}), 2},
    {"expressions", with(kRun, {"-P", "a.asm"}), 2},
    {"macro_table", with(kRun, {"-P", "-DX", "-DX=2", "-DY", "-UY", "-DZ=zz", "a.asm"}), 2},
    // Joints swallowed by comments and calls keep the line structure.
    {"macro_lines", with(kRun, {"-P", "a.asm"}), 2},
    {"undef_option", with(kRun, {"-P", "-undef", "-DX=2", "a.asm"}), 0},
    // Block macros and repeat blocks with their records and the macro
    // expansion file.
    {"block_macros", with(kKeep, {"a.asm"}), 2},
    {"repeat_blocks", with(kKeep, {"a.asm"}), 2},
    {"macro_nesting", with(kKeep, {"a.asm"}), 2},
    {"block_macros_plain", with(kRun, {"-P", "a.asm"}), 0},
    // A full run removes the intermediate and macro expansion files.
    {"work_files_removed", with(kRun, {"a.asm"}), 2},
    // Messages: levels, the queue of 16 and #error.
    {"message_queue", with(kKeep, {"a.asm"}), 0},
    {"warning_level_1", with(kKeep, {"-w", "1", "a.asm"}), 0},
    {"warning_level_0", with(kKeep, {"-w", "0", "a.asm"}), 0},
    {"error_directive", with(kKeep, {"a.asm"}), 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, PpGolden, ::testing::ValuesIn(kPpCases),
                         [](const ::testing::TestParamInfo<PpCase>& i) { return std::string(i.param.name); });

// A line with nothing to replace is expanded in one pass; the same line
// behind an empty block comment (one blank of its own) takes the general
// expansion, here and with a macro in it that stands for nothing. All
// must give the same text: blank runs and line comments one blank each,
// strings, character constants, radix prefixes and block-macro names as
// they stand. Lines ending in CR LF and lines at the length of the
// reader's chunk (4095 bytes with the line end) are among them.
TEST(PpExpansion, PlainLinesExpandAsLinesWithReplacements) {
  const std::string kLines[] = {
      "\tADD\t#1,R1",
      "L1:  MOV   R1 , R2  ; comment \"x\"",
      "\t.SDATA \"a;b  c//d\"  // second comment",
      "\t.DATA.W H'12AB,B'0101,Q'17,D'9, F'1.5",
      "\tNOP ! bang",
      "x 'a' 'b;c' y\t\t",
      "a / b /c ;",
      "\tNOP\r x",
      "name_1 9abc _x BLK q",
      "open \"string to the end",
      "\tMOV\tR1,R2\r",
      "L2:  NOP  ; comment\r",
      "'open to the CR\r",
      "\tMOV  R1," + std::string(4094 - 9, 'A'),
      "\tMOV  R1," + std::string(4095 - 9, 'A'),
  };
  const fs::path dir = fs::absolute(fs::path("pp_cases") / "plain_expansion");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string src = "#define NIL\n#macro BLK\n#endm\n";
  for (const std::string& l : kLines) src += l + "\n/**/" + l + "\n/**/NIL/**/" + l + "\n";
  kzasm_test::write_file(dir / "a.asm", src);
  const RunResult r = run_objasm(with(kRun, {"-P", "a.asm"}), {}, dir);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> out;
  std::istringstream in(kztest::read_file(dir / "a.as"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
  ASSERT_EQ(out.size(), 3 * std::size(kLines));
  for (size_t i = 0; i + 2 < out.size(); i += 3) {
    SCOPED_TRACE(out[i]);
    EXPECT_EQ(" " + out[i], out[i + 1]);
    EXPECT_EQ("  " + out[i], out[i + 2]);
  }
  EXPECT_EQ(out[0], " ADD #1,R1");
  EXPECT_EQ(out[3], "L1: MOV R1 , R2  ");
}

// The front end reads the preprocessed text from memory, or from the work
// file when the run keeps its work files: the object and the messages are
// the same either way.
TEST(PpExpansion, TextInMemoryAssemblesAsTheKeptFile) {
  const std::string src =
      " .SECTION CODE,CODE,ALIGN=4\n#include \"b.inc\"\n#define TWO 2\n#macro WORDS n\n .DATA.W n,n+1\n#endm\n"
      "L1:\n WORDS TWO\n#repeat 3\n NOP\n#endm\n MOV R1,\\\n R2 ; joined\n NOP extra\n .END\n";
  std::string objects[2], outputs[2];
  int status[2] = {};
  for (int keep = 0; keep < 2; ++keep) {
    const fs::path dir = fs::absolute(fs::path("pp_cases") / (keep ? "text_kept" : "text_in_memory"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kzasm_test::write_file(dir / "a.asm", src);
    kzasm_test::write_file(dir / "b.inc", " LDI:8 #1,R1\n");
    const RunResult r = run_objasm(with(keep ? kKeep : kRun, {"a.asm"}), {}, dir);
    status[keep] = r.status;
    objects[keep] = kztest::read_file(dir / "a.obj");
    outputs[keep] = r.out;
  }
  EXPECT_NE(outputs[0].find("(extra)"), std::string::npos) << outputs[0];
  EXPECT_EQ(status[0], status[1]);
  EXPECT_FALSE(objects[0].empty());
  EXPECT_EQ(objects[0], objects[1]);
  EXPECT_EQ(outputs[0] + "undelete tmp file\n", outputs[1]);
}

}  // namespace
