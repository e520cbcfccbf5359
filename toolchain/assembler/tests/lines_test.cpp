// objasm's message lines end to end: each case assembles a small source
// (with include files where it needs them) and compares the messages, whose
// file names and line numbers show how the lines of joined lines, macro
// calls, repeat blocks, include files and #line directives are counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

struct LinesCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // a.asm first
  const char* messages;
};

void write_file(const fs::path& p, const char* text) { std::ofstream(p, std::ios::binary) << text; }

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, MessagesNameTheSourceLine) {
  const LinesCase& c = GetParam();
  const fs::path dir = fs::absolute(fs::path("lines_cases") / c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, text] : c.files) write_file(dir / name, text);
  const kzasm_test::RunResult r = kzasm_test::run_program(
      kzasm_test::tool_root() + "bin/objasm", {"-cpu", "QC44010", "-@tt", "-Xo", "a.asm"}, {}, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.messages);
}

// Every source opens its section so that only the messages under test appear.
#define SEC " .SECTION CODE,CODE,ALIGN=4\n"

const LinesCase kLinesCases[] = {
    // Both physical lines of a joined line count once each.
    {"joined_lines",
     {{"a.asm", SEC " .DATA 1, \\\n   2, \\\n   3\n BAD5\n .DATA 4, \\\n 5 /* a \\\n comment */\n BAD8\n .END\n"}},
     "*** //TestMode//a.asm(5) E4600A: Unknown operation (BAD5)\n"
     "*** //TestMode//a.asm(9) E4600A: Unknown operation (BAD8)\n"},
    // Operands that the instruction parser reads twice count their joined
    // lines once.
    {"joined_operands",
     {{"a.asm", SEC " LDI:8 \\\n #1, \\\n R2\n BAD5\n .END\n"}},
     "*** //TestMode//a.asm(5) E4600A: Unknown operation (BAD5)\n"},
    // A statement of a macro expansion reports at the call's last line, in
    // the front end and in the later phases alike; the lines after the call
    // go on with their own numbers.
    {"macro_call",
     {{"a.asm", SEC "#macro M a\n a\n .DATA UNDEF\n#endm\n M BAD6\n M \\\n BAD8\n BAD9\n .END\n"}},
     "*** //TestMode//a.asm(6) E4600A: Unknown operation (BAD6)\n"
     "*** //TestMode//a.asm(8) E4600A: Unknown operation (BAD8)\n"
     "*** //TestMode//a.asm(9) E4600A: Unknown operation (BAD9)\n"
     "*** //TestMode//a.asm(6) W1527A: Undefined symbol (UNDEF)\n"
     "*** //TestMode//a.asm(8) W1527A: Undefined symbol (UNDEF)\n"},
    // A repeat block's statements report at its #endm line, every time.
    {"repeat_block",
     {{"a.asm", SEC "#repeat 2\n BADR\n#endm\n BAD5\n .END\n"}},
     "*** //TestMode//a.asm(4) E4600A: Unknown operation (BADR)\n"
     "*** //TestMode//a.asm(4) E4600A: Unknown operation (BADR)\n"
     "*** //TestMode//a.asm(5) E4600A: Unknown operation (BAD5)\n"},
    // An include file counts its own lines; the including file goes on after
    // the #include line. Conditional and comment lines are counted too.
    {"include_file",
     {{"a.asm", SEC "; comment\n#if 0\n NOP\n#endif\n BAD6\n#include \"b.inc\"\n BAD8\n .END\n"},
      {"b.inc", "\n BADB2\n"}},
     "*** //TestMode//a.asm(6) E4600A: Unknown operation (BAD6)\n"
     "*** //TestMode//b.inc(2) E4600A: Unknown operation (BADB2)\n"
     "*** //TestMode//a.asm(8) E4600A: Unknown operation (BAD8)\n"},
    // #line gives the next line the number and file name it names.
    {"line_directive",
     {{"a.asm", SEC " BAD2\n#line 100 \"other.c\"\n BAD100\n BAD101\n .END\n"}},
     "*** //TestMode//a.asm(2) E4600A: Unknown operation (BAD2)\n"
     "*** //TestMode//other.c(100) E4600A: Unknown operation (BAD100)\n"
     "*** //TestMode//other.c(101) E4600A: Unknown operation (BAD101)\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& i) { return std::string(i.param.name); });

}  // namespace
