// End-to-end tests of msgc, the message table compiler: exact bytes of a
// small table, the files the tests' own table produced at build time, the
// errors of malformed tables and the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzmsg/msg.h"
#include "kzsys/files.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the built msgc with its output and errors in files.
kztest::RunResult run_msgc(const std::vector<std::string>& args) {
  // The first element is the path of the built program; the callers pass only what follows it. The
  // output files have fixed names, so each run replaces those of the run before.
  std::vector<std::string> argv = {kztest::aid_path("msgc")};
  argv.insert(argv.end(), args.begin(), args.end());
  kztest::RunOptions o;
  o.out_file = "msgc.out";
  o.err_file = "msgc.err";
  return kztest::run(argv, o);
}

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper, and the calling
// test goes on.
void write(const std::string& path, const std::string& text) {
  ASSERT_TRUE(kzsys::write_file_atomic(path, text));
}

// Uses EXPECT_TRUE because a function with a result cannot use ASSERT_TRUE. An unreadable file is
// reported by name, and the comparison goes on with whatever was read.
std::string read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(kzsys::read_file(path, s)) << path;
  return s;
}

// Takes int values so that bytes above 0x7F, such as 0xA4, can be listed without a cast. Zero
// bytes are kept, which a string literal without a length would not do.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Builds the 48 bytes that msgc puts first: the 15-character name, the entry count at 16 and the
// size of the area before the blocks at 46, in units of 256. High bytes come first, so header(2,
// 1) has 2 at offset 17 and 1 at offset 47.
std::string header(int count, int block_units) {
  std::string h(48, '\0');
  h.replace(0, 15, "KZ message file");
  h[16] = static_cast<char>(count >> 8);
  h[17] = static_cast<char>(count);
  h[46] = static_cast<char>(block_units >> 8);
  h[47] = static_cast<char>(block_units);
  return h;
}

TEST(Msgc, ExactBytesOfASmallTable) {
  write("tiny.txt",
        "# two messages out of order, English help only\n"
        "20  12  0x14  \" B\"  \"び\"\n"
        "  10 1 10 \" A\" \"あ\"   # trailing comment\n"
        "help en\n"
        "hi\n"
        "end help\n");
  kztest::RunResult r = run_msgc({"--layout", "tool", "tiny.txt", "tiny"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // Message 10 comes first although the table lists 20 first, so the output is sorted by number.
  // 0x14 is read as 20, and the length 3 stands for " A" with its NUL.
  std::string entries_a = bytes({'0', 1, 0, 10, 0, 10, 3}) + std::string(" A\0", 3) +
                          bytes({'0', 12, 0, 20, 0, 20, 3}) + std::string(" B\0", 3);
  std::string a = header(2, 1) + entries_a;
  // The help block starts at the next full unit: header and two entries are filled with zeros up
  // to 256. The block length 4 counts "hi", the newline and the NUL.
  a.resize(256, '\0');
  a += bytes({0xF3, 0, 4}) + std::string("hi\n\0", 4);
  EXPECT_EQ(read("tiny_a.msg"), a);

  // Without Japanese help there is no padding and no block, so the unit count is 0 and the file
  // ends after the last entry. The texts are stored in EUC-JP, where あ is A4 A2.
  std::string e = header(2, 0) + bytes({'0', 1, 0, 10, 0, 10, 3, 0xA4, 0xA2, 0}) +
                  bytes({'0', 12, 0, 20, 0, 20, 3, 0xA4, 0xD3, 0});
  EXPECT_EQ(read("tiny_e.msg"), e);
  fs::remove("tiny_a.msg");
  fs::remove("tiny_e.msg");
}

TEST(Msgc, BuildTimeFilesOfTheTestTable) {
  // The files the build made from tests/data/msgtest604.txt load completely.
  std::string table;
  ASSERT_TRUE(kzsys::read_file(std::string(std::getenv("KZ_TEST_DATA")) + "/msgtest604.txt", table));
  for (const char* kvlang : {"", "EUC"}) {
    SCOPED_TRACE(kvlang);
    ::setenv("KVLANG", kvlang, 1);
    kzmsg::MsgContext ctx;
    ctx.tool_root = KZ_MSG_TEST_ROOT;
    ctx.stem = "msgtest604";
    // FAIL leaves only the lambda, so control returns to the loader; the ASSERT on table_loaded
    // behind it is what stops the test.
    ctx.exit_process = [](int) { FAIL() << "message file missing"; };
    ctx.msg_load_table();
    ASSERT_TRUE(ctx.table_loaded);
    EXPECT_EQ(ctx.table().size(), 16u);
    // Strictly rising numbers show both the sorting and that no number occurs twice.
    for (size_t i = 1; i < ctx.table().size(); ++i)
      EXPECT_LT(ctx.table()[i - 1].number, ctx.table()[i].number);
    EXPECT_TRUE(ctx.has_help());
  }
  ::setenv("KVLANG", "", 1);
}

TEST(Msgc, TableWithCrLfAndNoHelp) {
  // The folder must exist beforehand, as msgc does not create one. The output stem carries the
  // layout that the loader looks for below its root.
  fs::create_directories("crlf/lib/604");
  // The second line holds nothing but a carriage return, so CR LF must count as one line end, both
  // on an empty line and after the closing quote.
  write("crlf.txt", "10 1 10 \" A\" \" あ\"\r\n\r\n# c\r\n");
  kztest::RunResult r = run_msgc({"crlf.txt", "crlf/lib/604/crlf"});  // tool is the default layout
  ASSERT_EQ(r.status, 0) << r.err;

  std::FILE* out = std::tmpfile();
  kzmsg::MsgContext ctx;
  ctx.tool_root = "crlf";
  ctx.stem = "crlf";
  ctx.out = out;
  ctx.exit_process = [](int) { FAIL() << "message file missing"; };
  ::setenv("KVLANG", "", 1);
  ctx.msg_load_table();
  ASSERT_TRUE(ctx.table_loaded);
  ASSERT_NE(ctx.msg_find(10), nullptr);
  EXPECT_EQ(ctx.msg_find(10)->text, " A");
  EXPECT_FALSE(ctx.has_help());
  ctx.msg_print_help();
  // Position 0 shows that nothing was written: without a help block, msg_print_help prints neither
  // text nor message.
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
  fs::remove_all("crlf");
}

TEST(Msgc, MalformedTablesNameTheLine) {
  struct Case {
    const char* table;
    const char* error;
  } cases[] = {
      {"10 1 10 \" A\"\n", "(1): expected the Japanese text in double quotes"},
      {"# c\n\n60000 2 1 \"a\" \"b\"\n", "(3): a message number is above 59999"},
      {"10 256 1 \"a\" \"b\"\n", "(1): a level is above 255"},
      {"10 1 65536 \"a\" \"b\"\n", "(1): a displayed number is above 65535"},
      {"12ab 1 1 \"a\" \"b\"\n", "(1): expected a message number"},
      {"10 1\n", "(1): expected a displayed number"},
      {"10 1 1 \"a\" \"b\"\n\n10 1 1 \"c\" \"d\"\n", "(3): message 10 is already defined in line 1"},
      {"10 1 1 \"a\" \"b\" x\n", "(1): unexpected text after the Japanese text"},
      {"10 1 1 \"a \"b\"\n", "(1): expected the Japanese text in double quotes"},
      {"10 1 1 \"a\" \"b\n", "(1): the Japanese text has no closing double quote"},
      {"10 1 1 \"a\\q\" \"b\"\n", "(1): unknown escape \\q in the English text"},
      {"10 1 1 \"a\\x4\" \"b\"\n", "(1): \\x in the English text needs two hex digits"},
      {"10 1 1 \"a\\x00\" \"b\"\n", "(1): the English text may not contain \\x00"},
      {"10 1 1 \"é\" \"b\"\n", "(1): the English text is not ASCII"},
      {"10 1 1 \"a\" \"😀\"\n", "(1): the Japanese text has no EUC-JP form"},
      {"help fr\nx\nend help\n", "(1): help block needs the language en or ja"},
      {"\n\nhelp en\nx\n", "(3): help block has no \"end help\" line"},
      {"help ja\nx\nend help\nhelp ja\nend help\n", "(4): second help block for ja"},
      {"help en\né\nend help\n", "(1): the help text is not ASCII"},
  };
  // The length byte has to hold the text and its NUL. 254 characters make 255 and still fit; 255
  // make 256 and do not.
  std::string long_text(255, 'a');
  std::string long_table = "10 1 1 \"" + long_text + "\" \"b\"\n";

  // An output file is put there in advance. Since it keeps its content in every case, the table
  // must be checked completely before any output is replaced.
  write("bad_a.msg", "earlier");
  std::vector<std::pair<std::string, std::string>> all;
  for (const Case& c : cases) all.emplace_back(c.table, c.error);
  all.emplace_back(long_table, "(1): the English text is longer than 254 bytes");
  for (const auto& [table, error] : all) {
    SCOPED_TRACE(table);
    write("bad.txt", table);
    kztest::RunResult r = run_msgc({"bad.txt", "bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "msgc: bad.txt" + error + "\n");
    EXPECT_EQ(read("bad_a.msg"), "earlier");  // nothing was written
    EXPECT_FALSE(fs::exists("bad_e.msg"));
  }
  fs::remove("bad_a.msg");
}

TEST(Msgc, CommandLine) {
  kztest::RunResult help = run_msgc({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--layout tool"), std::string::npos) << help.out;

  // Status 2 stands for a wrong command line, 1 for a table or file that cannot be used, so a
  // missing table gives 1 although the arguments are well formed.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;  // first line of the errors
  } cases[] = {
      {{}, 2, "usage: msgc [--layout NAME] TABLE OUTPUT-STEM"},
      {{"only.txt"}, 2, "usage: msgc [--layout NAME] TABLE OUTPUT-STEM"},
      {{"--layout"}, 2, "msgc: --layout needs a name"},
      {{"--layout", "asm", "t.txt", "x"}, 2, "msgc: unknown layout 'asm'"},
      {{"-x", "t.txt", "x"}, 2, "msgc: unknown option '-x'"},
      {{"missing.txt", "x"}, 1, "msgc: cannot read missing.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    kztest::RunResult r = run_msgc(c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the first line is compared, so further lines may follow it. Without a newline, find
    // gives npos and substr returns the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error);
  }

  write("ok.txt", "1 0 1 \" x\" \" x\"\n");
  kztest::RunResult r = run_msgc({"ok.txt", "no/such/folder/x"});
  EXPECT_EQ(r.status, 1);
  // Only the beginning is compared, because the reason after the colon comes from the system. The
  // name shows that the _a file is the one whose failure is reported.
  EXPECT_EQ(r.err.rfind("msgc: cannot write no/such/folder/x_a.msg: ", 0), 0u) << r.err;
}

}  // namespace
