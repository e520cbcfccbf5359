// The message file, the message line, per-statement records and the ER
// layer: counts, first lines, warning level, completion line, exit status,
// the missing message file, work-file deletion and unfinished outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/tables.h"
#include "kzsys/text.h"
#include "test_support.h"

namespace {

using namespace kzasm;
using kzasm_test::exit_status_of;
namespace fs = std::filesystem;

// Each test drives the MSG and ER functions through global state (g_opt, g_run, the loaded table)
// and then compares the text they wrote. A call to output() yields only what was printed since the
// previous call, so the order of these calls matters.
class MessagesTest : public kzasm_test::AsmTest {};

MsgArgs at(const char* file, uint32_t line, std::vector<std::string> texts = {}) {
  MsgArgs a;
  a.has_file = file != nullptr;
  a.file = file ? file : "";
  a.has_line = true;
  a.line = line;
  a.texts = std::move(texts);
  return a;
}

TEST_F(MessagesTest, MessageLines) {
  // The severity passed to MSGformat, not the entry's kind, picks the letter and the thousands:
  // display 12 becomes W1012, E4012 or F9012, and plain I12 for information.
  const MsgTableEntry e{2, 12, 12, "Bad thing ($1)"};
  // A placeholder without an argument goes together with its quotes and one space: with only "sym"
  // given, "and '$2' in" prints as "and in". #1 and #0 both take the single number 0x1F.
  const MsgTableEntry quoted{2, 20, 20, "Symbol '$1' and '$2' in #1 at #0"};
  struct Case {
    const MsgTableEntry* entry;
    MsgArgs args;
    int severity;
    const char* line;
  } cases[] = {
      {&e, at("a.asm", 7), kSevError, "*** a.asm(7) E4012A: Bad thing"},
      {&e, at("a.asm", 7, {"x"}), kSevError, "*** a.asm(7) E4012A: Bad thing (x)"},
      {&e, at("a.asm", 0), kSevWarning, "*** a.asm W1012A: Bad thing"},
      {&e, at("a.asm", 0xFFFFFFFFu), kSevInfo, "*** a.asm I12A: Bad thing"},
      {&e, MsgArgs{}, kSevFatal, "*** F9012A: Bad thing"},
      {&quoted, [] { MsgArgs a = at("b.asm", 31, {"sym"}); a.numbers = {0x1F}; return a; }(),
       kSevError, "*** b.asm(31) E4020A: Symbol 'sym' and in 0x1F at 0x1F"},
      {nullptr, at("a.asm", 1), kSevError, kMsgInternalErrorLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MSGformat(c.entry, c.args, c.severity), c.line);
  }
}

TEST_F(MessagesTest, QuotedAndTestModeFileNames) {
  const MsgTableEntry e{2, 12, 12, "Bad thing ($1)"};
  // The two modes are tried one after the other: quoting keeps the folder, whereas test mode
  // replaces it with a fixed prefix, so that "src/a.asm" prints as "//TestMode//a.asm".
  g_opt[kOptQuoteNames].specified = 1;
  EXPECT_EQ(MSGformat(&e, at("src/a.asm", 7), kSevError), "*** \"src/a.asm\"(7) E4012A: Bad thing");
  g_opt[kOptQuoteNames].specified = 0;
  g_run.test_mode = true;
  EXPECT_EQ(MSGformat(&e, at("src/a.asm", 7), kSevError), "*** //TestMode//a.asm(7) E4012A: Bad thing");
}

// A message file written here, record by record, in the file layout.
std::string message_file(uint16_t count1, uint16_t count2,
                         const std::vector<std::tuple<char, uint8_t, uint16_t, uint16_t, std::string>>& records) {
  // The header is 48 bytes, zero except for two record counts stored high byte first at offsets 16
  // and 20.
  std::string f(48, '\0');
  f[16] = static_cast<char>(count1 >> 8);
  f[17] = static_cast<char>(count1);
  f[20] = static_cast<char>(count2 >> 8);
  f[21] = static_cast<char>(count2);
  for (const auto& [marker, kind, number, display, text] : records) {
    f += marker;
    f += static_cast<char>(kind);
    f += static_cast<char>(number >> 8);
    f += static_cast<char>(number);
    f += static_cast<char>(display >> 8);
    f += static_cast<char>(display);
    // The length byte includes the closing zero, so "twenty" is stored as 7 and a text may have at
    // most 254 characters.
    f += static_cast<char>(text.size() + 1);
    f += text;
    f += '\0';
  }
  return f;
}

TEST_F(MessagesTest, LoadingSkipsOtherRecords) {
  // The two counts add up to 3 messages. The 'X' record is passed over without using up one of
  // them, so 10, 20 and 30 load and 40 is left out.
  std::ofstream("skip.msg", std::ios::binary)
      << message_file(2, 1, {{' ', 2, 10, 10, "ten"}, {'X', 0, 11, 11, "not a message"},
                             {' ', 1, 20, 21, "twenty"}, {' ', 3, 30, 30, "thirty"},
                             {' ', 3, 40, 40, "beyond the count"}});
  ASSERT_EQ(MSGload("skip.msg"), 0);
  ASSERT_NE(MSGfind(20), nullptr);
  // Lookup goes by number, while the printed code comes from display; 20 and 21 differ here to
  // tell the two apart.
  EXPECT_EQ(MSGfind(20)->display, 21);
  EXPECT_EQ(MSGfind(20)->text, "twenty");
  EXPECT_EQ(MSGfind(11), nullptr);
  EXPECT_NE(MSGfind(30), nullptr);
  EXPECT_EQ(MSGfind(40), nullptr);
  EXPECT_EQ(MSGfind(5), nullptr);

  // A missing number prints the internal-error line with its own line end.
  EXPECT_EQ(MSGprint(99, MsgArgs{}, kSevError), nullptr);
  EXPECT_EQ(output(), std::string(kMsgInternalErrorLine) + "\n\n");
  // No severity is passed, so the record's own kind 3 makes this a fatal F9030A.
  EXPECT_NE(MSGprint_noarg(30), nullptr);
  EXPECT_EQ(output(), "*** F9030A: thirty\n");

  // A truncated file is refused and no table is kept.
  std::string f = message_file(3, 0, {{' ', 2, 1, 1, "one"}, {' ', 2, 2, 2, "two"}});
  std::ofstream("short.msg", std::ios::binary) << f;
  EXPECT_EQ(MSGload("short.msg"), -1);
  EXPECT_FALSE(MSGloaded());
  EXPECT_EQ(MSGprint(1, MsgArgs{}, kSevError), nullptr);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(MSGload("no_such.msg"), -1);
}

TEST_F(MessagesTest, BuiltMessageFiles) {
  // Every language file holds the same numbers; texts are in the file's code.
  for (const char* file : {kMsgFileEnglish, kMsgFileSjis, kMsgFileEuc}) {
    SCOPED_TRACE(file);
    load_messages(file);
    for (uint32_t n : {101u, 527u, 901u, 902u, 951u, 953u, 961u, 998u}) EXPECT_NE(MSGfind(n), nullptr) << n;
  }
  load_messages(kMsgFileSjis);
  std::string sjis;
  // The expected text is converted from this source's UTF-8, because the table keeps the bytes as
  // they stand in the file.
  ASSERT_TRUE(kzsys::utf8_to_sjis("メモリが不足しています ($1)", sjis));
  EXPECT_EQ(MSGfind(901)->text, sjis);
  load_messages(kMsgFileEuc);
  std::string euc;
  ASSERT_TRUE(kzsys::utf8_to_euc("メモリが不足しています ($1)", euc));
  EXPECT_EQ(MSGfind(901)->text, euc);
  load_messages();
  EXPECT_EQ(MSGfind(901)->kind, kSevFatal);
  EXPECT_EQ(MSGformat(MSGfind(901), MsgArgs{}, kSevFatal), "*** F9901A: Insufficient memory");
}

// The ER layer takes plain function pointers, so the position they report has to live in globals
// that the tests set before each call.
uint32_t g_line = 0;
uint32_t current_line() { return g_line; }

// Head of the record list. ERreport attaches through the address handed out below, and the test
// frees the list itself.
StmtMessage* g_records = nullptr;
bool current_statement(StatementPosition& pos) {
  pos.line = g_line;
  pos.file = "s.asm";
  pos.messages = &g_records;
  return true;
}

TEST_F(MessagesTest, CountsFirstLinesAndWarningLevel) {
  load_messages();
  ERset_line_source(current_line);
  // The smallest line, 5, is neither the first nor the last reported, so keeping either of those
  // instead of the minimum would fail.
  for (uint32_t line : {10u, 5u, 7u}) {
    g_line = line;
    ERerror(525, line, "a.asm", "LBL");
  }
  g_line = 9;
  ERwarning(527, 1, 9, "a.asm", "sym");
  g_opt[kOptWarningLevel].value = 1;
  ERwarning(711, 3, 12, "a.asm", nullptr);  // above the level: neither printed nor counted
  // This call returns null and leaves both the warning count and the output unchanged.
  EXPECT_EQ(ERmessage(527, 3, 1, "a.asm", "x"), nullptr);
  uint32_t w, e, fw, fe;
  ERcounts(w, e);
  ERfirst_lines(fw, fe);
  EXPECT_EQ(e, 3u);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(fe, 5u);
  EXPECT_EQ(fw, 9u);
  EXPECT_EQ(output(),
            "*** a.asm(10) E4525A: Label already defined (LBL)\n"
            "*** a.asm(5) E4525A: Label already defined (LBL)\n"
            "*** a.asm(7) E4525A: Label already defined (LBL)\n"
            "*** a.asm(9) W1527A: Undefined symbol (sym)\n");
  // Detaches current_line so that later tests do not read g_line through it.
  ERset_line_source(nullptr);
}

TEST_F(MessagesTest, StatementRecords) {
  load_messages();
  ERset_statement_source(current_statement);
  g_line = 4;
  // ERreport gets no file or line; "s.asm(4)" in the output comes from current_statement.
  EXPECT_EQ(ERreport(2, 600, "FOO"), 0);
  // An empty text counts as none: has_text stays false and the parentheses are not printed.
  EXPECT_EQ(ERreport(1, 535, ""), 0);
  g_opt[kOptWarningLevel].value = 0;
  EXPECT_EQ(ERreport(1, 535, "x"), -1);  // dropped warnings are not attached
  ASSERT_NE(g_records, nullptr);
  EXPECT_EQ(g_records->entry->number, 600);
  EXPECT_EQ(g_records->text, "FOO");
  ASSERT_NE(g_records->next, nullptr);
  EXPECT_EQ(g_records->next->severity, 1);
  EXPECT_FALSE(g_records->next->has_text);
  EXPECT_EQ(g_records->next->next, nullptr);
  std::string line;
  // The listing text is rebuilt from the record's entry and must equal the line printed when the
  // error was reported.
  ASSERT_TRUE(ERlist_text(g_records->entry, 2, 4, "s.asm", "FOO", line));
  EXPECT_EQ(line, "*** s.asm(4) E4600A: Unknown operation (FOO)");
  EXPECT_EQ(output(),
            "*** s.asm(4) E4600A: Unknown operation (FOO)\n*** s.asm(4) W1535A: Extra tokens ignored\n");
  MSGfree_records(g_records);
  ERset_statement_source(nullptr);
}

TEST_F(MessagesTest, ExitStatusAndCompletionLine) {
  struct Case {
    int errors, warnings;
    bool cwno;
    int status;
    const char* line;
  } cases[] = {
      {0, 0, false, 0, "COMPLETED Assembler, FOUND NO ERROR : src/a.asm\n"},
      {0, 2, false, 0, "COMPLETED Assembler, FOUND NO ERROR : src/a.asm\n"},
      {0, 2, true, 1, "COMPLETED Assembler, FOUND NO ERROR : src/a.asm\n"},
      {1, 2, true, 2, "COMPLETED Assembler, FOUND ERRORS : src/a.asm\n"},
  };
  // Counts, options and tables are global, so each case starts by resetting them. Errors outrank
  // warnings: one error and two warnings give 2, and warnings alone give 1 only when the option is
  // set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ERreset();
    AMopt_init();
    AMtables_reset();
    load_messages();
    AMsrc_add("src/a.asm");
    g_opt[kOptCompletion].specified = 1;
    g_opt[kOptWarnStatus].specified = c.cwno;
    for (int i = 0; i < c.errors; ++i) ERerror(525, 1, "a.asm", nullptr);
    for (int i = 0; i < c.warnings; ++i) ERwarning(527, 1, 1, "a.asm", nullptr);
    // Throws away the error and warning lines, leaving just the completion line for the comparison
    // below.
    output();
    EXPECT_EQ(exit_status_of([] { ERfinish(); }), c.status);
    EXPECT_EQ(output(), c.line);
  }
}

TEST_F(MessagesTest, MissingMessageFile) {
  // Neither folder exists, so no table can be loaded and error 905 has to print without one, in
  // the language of the chosen text code.
  g_run.lib_dir = "no/such/dir/";
  g_run.program_dir = "no/such/bin/";
  EXPECT_EQ(exit_status_of([] { ERopen_msgfile(); }), 3);
  EXPECT_EQ(output(), "*** F9905A: Cannot open message file\n");
  ERreset();
  ERset_text_code(kTextSjis);
  EXPECT_EQ(exit_status_of([] { ERopen_msgfile(); }), 3);
  std::string sjis;
  ASSERT_TRUE(kzsys::utf8_to_sjis("*** F9905A: メッセージファイルがオープンできません\n", sjis));
  EXPECT_EQ(output(), sjis);
}

TEST_F(MessagesTest, WorkFilesAreDeleted) {
  struct Case {
    bool keep, no_preproc;
  } cases[] = {{false, false}, {false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep * 2 + c.no_preproc);
    ERreset();
    AMopt_init();
    AMtables_reset();
    // Slot 8 is also opened below, so deletion is tried on an open file as well as on closed ones.
    for (int slot : {4, 8, 12, 13}) {
      const std::string name = "work" + std::to_string(slot);
      std::ofstream(name) << "x";
      AMwork_setname(slot, name.c_str());
    }
    AMwork_open(8, "a");
    g_opt[kOptKeepTemp].specified = c.keep;
    g_opt[kOptNoPreproc].specified = c.no_preproc;
    ERdel_workfile();
    EXPECT_EQ(output(), c.keep ? "undelete tmp file\n" : "");
    // The no-preprocessor option spares slot 4 alone; the keep option spares all four and prints a
    // notice.
    EXPECT_EQ(fs::exists("work4"), c.keep || c.no_preproc);
    EXPECT_EQ(fs::exists("work8"), c.keep);
    EXPECT_EQ(fs::exists("work12"), c.keep);
    EXPECT_EQ(fs::exists("work13"), c.keep);
    // Deleting a work file also clears its slot's name.
    EXPECT_EQ(AMwork_name(13) != nullptr, c.keep);
    for (const char* f : {"work4", "work8", "work12", "work13"}) fs::remove(f);
  }
}

// A fatal error while the object is written leaves the earlier file alone
// and no partial object under the final name.
TEST_F(MessagesTest, UnfinishedObjectIsDropped) {
  load_messages();
  std::ofstream("keep.obj") << "earlier";
  AMwork_setname(kSlotObject, "keep.obj");
  // The text goes to a file with a temporary name, and the fatal exit comes while that file is
  // still open.
  std::FILE* fp = AMwork_open(kSlotObject, "wb");
  std::fputs("partial", fp);
  EXPECT_EQ(exit_status_of([] { ERfatal(903, "obj-file"); }), 3);
  std::string text;
  std::ifstream("keep.obj") >> text;
  EXPECT_EQ(text, "earlier");
  // The trailing dot in "keep.obj." matches leftover temporary names but not keep.obj itself.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("keep.obj."), std::string::npos) << e.path();

  // Closed, the object takes its name.
  ERreset();
  AMwork_setname(kSlotList, "fresh.lst");
  std::fputs("list", AMwork_open(kSlotList, "wt"));
  // Until AMwork_close the final name does not exist, even though the text has already been
  // written to the stream.
  EXPECT_FALSE(fs::exists("fresh.lst"));
  AMwork_close(kSlotList);
  std::ifstream("fresh.lst") >> text;
  EXPECT_EQ(text, "list");
  fs::remove("keep.obj");
  fs::remove("fresh.lst");
}

}  // namespace
