// Tests of the tool message table: message lines, expansion, suppression,
// internal errors and built-ins, language choice, loading, deferral, the end
// of the process on fatal and out-of-memory messages, and the help block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzmsg/msg.h"
#include "kzsys/files.h"
#include "kzsys/text.h"

namespace {

using kzmsg::MsgContext;
namespace fs = std::filesystem;

// Must end in a slash: tests append "lib/604/..." to it directly, and one test drops the last
// character to get a root without the slash.
const std::string kRoot = KZ_MSG_TEST_ROOT;  // holds lib/604/msgtest604_?.msg
// The letter L is the default tool letter. No case expects a source position in this line, even
// with the prefix switched on.
const char kInternal[] = "*** F9999L: Internal Error ( Error Message Table )\n";

// Thrown by the exit hook so that the test regains control.
struct Exited {
  int status;
};

// The flush brings buffered output into the file before the rewind, or the last lines would be
// missing. Reading goes on to the end of the file, so the stream is left positioned for more
// output. Bytes are appended by count, so a NUL does not cut the result.
std::string read_stream(std::FILE* fp) {
  std::fflush(fp);
  std::rewind(fp);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  return s;
}

// Gives each test a new context whose lines go to a temporary file, whose end-of-process hook
// throws Exited, and whose clean-ups are counted. A test calls load() for direct output, or
// ctx_.msg_load_table() when it wants lines to stay deferred, then compares take() with the exact
// text.
class MsgTest : public ::testing::Test {
 protected:
  // KVLANG belongs to the whole process, so it is set back to empty here. Otherwise a test that
  // ended with SJIS would make the next one load the Japanese file.
  void SetUp() override {
    ::setenv("KVLANG", "", 1);
    out_ = std::tmpfile();
    ctx_.out = out_;
    ctx_.tool_root = kRoot;
    ctx_.stem = "msgtest604";
    ctx_.work_folder = ".";
    // Throwing keeps the code behind the call from running, as a real exit would, while the test
    // program lives on.
    ctx_.exit_process = [](int status) { throw Exited{status}; };
    ctx_.cleanup = [this] { ++cleanups_; };
  }
  // Closes the stream that is current now; take() may have replaced the one from SetUp and closed
  // it already.
  void TearDown() override { std::fclose(out_); }

  // Loads the table and switches deferral off, as after the tool's banner.
  void load(const char* kvlang = "") {
    ::setenv("KVLANG", kvlang, 1);
    // The language is read from KVLANG during the load, so the variable has to be set before this
    // call.
    ctx_.msg_load_table();
    // A failed ASSERT leaves only load(), not the test that called it; deferral then keeps its
    // state and the test goes on with its next line.
    ASSERT_TRUE(ctx_.table_loaded);
    ctx_.deferred = false;
  }

  // Everything written to the context's output since the last call.
  std::string take() {
    // The old file is closed and a new one opened, so the next call sees new lines only. Both out_
    // and ctx_.out have to move to the new stream, or the context would write to a closed one. A
    // second context that shares out_ must be given it again after each take().
    std::string s = read_stream(out_);
    std::fclose(out_);
    out_ = std::tmpfile();
    ctx_.out = out_;
    return s;
  }

  MsgContext ctx_;
  std::FILE* out_ = nullptr;
  int cleanups_ = 0;
};

// ---- Message lines ----

struct LineCase {
  const char* name;
  // The first three inputs describe the source position: prefix goes to position_prefix, file to
  // string slot 1 and line to number slot 0. The remaining ones are passed to msg_report as they
  // stand.
  bool prefix;
  const char* file;
  uint32_t line;
  uint32_t number;
  const char* first;
  const char* second;
  int32_t value;
  const char* expected;
};

const LineCase kLines[] = {
    {"plain", false, "", 0, 104, "a.obj", nullptr, 0,
     "*** E0104L: Can not open input file (a.obj)\n"},
    {"prefix_off_ignores_position", false, "src.c", 12, 104, "a.obj", nullptr, 0,
     "*** E0104L: Can not open input file (a.obj)\n"},
    {"file_and_line", true, "src.c", 12, 104, "a.obj", nullptr, 0,
     "*** src.c(12) E0104L: Can not open input file (a.obj)\n"},
    {"file_without_line", true, "src.c", 0, 104, "a.obj", nullptr, 0,
     "*** src.c E0104L: Can not open input file (a.obj)\n"},
    {"line_without_file", true, "", 12, 104, "a.obj", nullptr, 0,
     "*** E0104L: Can not open input file (a.obj)\n"},
    {"second_string_joined", false, "", 0, 105, "b.obj", "lib.a", 0,
     "*** E0105L: Illegal input file (lib.a / b.obj)\n"},
    {"decimal_number_as_string", false, "", 0, 16, nullptr, nullptr, -5,
     "*** I0016L: Start of -5\n"},
    {"displayed_number_differs", false, "", 0, 500, nullptr, nullptr, 0,
     "*** E0007L: Displayed as seven\n"},
    {"unknown_severity_last_four_digits", false, "", 0, 501, nullptr, nullptr, 0,
     "*** ?2345L: Odd severity\n"},
    {"escapes_of_the_table", false, "", 0, 2001, nullptr, nullptr, 0,
     "*** E2001L: Quote \" backslash \\ tab\t.\n"},
};

TEST_F(MsgTest, MessageLines) {
  load();
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    ctx_.position_prefix = c.prefix;
    // File and line are not parameters of msg_report, so they are put into their slots first. Slot
    // 3 is emptied as well, so that the "lib.a" of an earlier row is not there when the next one
    // starts.
    ctx_.msg_set_string(1, c.file);
    ctx_.msg_set_number(0, c.line);
    ctx_.msg_set_string(3, nullptr);
    ctx_.msg_report(c.number, c.first, c.second, c.value);
    EXPECT_EQ(take(), c.expected);
  }
}

// Message 105 shows its two strings as "second / first". The joined text must not be stored back
// in the arguments: if it were, the second print would give "lib.a / lib.a / b.obj".
TEST_F(MsgTest, JoinedStringDoesNotGrowWhenPrintedAgain) {
  load();
  ctx_.msg_report(105, "b.obj", "lib.a");
  // The count of 4 covers slots 0 to 3, which takes in the second string; the tests that print
  // only the first string pass 3.
  ctx_.msg_print(105, ctx_.args, 4, false);
  EXPECT_EQ(take(),
            "*** E0105L: Illegal input file (lib.a / b.obj)\n"
            "*** E0105L: Illegal input file (lib.a / b.obj)\n");
  // A message outside the joining set leaves the strings apart.
  ctx_.msg_report(16, "b.obj", "lib.a");
  EXPECT_EQ(take(), "*** I0016L: Start of b.obj\n");
}

TEST_F(MsgTest, ListFileGetsACopyOfEveryLine) {
  load();
  // The test owns this stream. It takes the pointer out of the context before closing the file, so
  // that nothing can write to it afterwards.
  std::FILE* list = std::tmpfile();
  ctx_.list_file = list;
  ctx_.msg_report(104, "x");
  // No new string is set, so the "x" of the report before is still in the arguments and appears in
  // this line too.
  ctx_.msg_print(16, ctx_.args, 3, true);  // deferred lines are copied too
  EXPECT_EQ(read_stream(list),
            "*** E0104L: Can not open input file (x)\n*** I0016L: Start of x\n");
  ctx_.list_file = nullptr;
  std::fclose(list);
}

// ---- Expansion ----

TEST_F(MsgTest, ExpansionOfMissingAndNumberArguments) {
  load();
  // A number placeholder is printed as eight hex digits, so 16 becomes 0x00000010. The second
  // string was not given and leaves its brackets empty.
  ctx_.msg_set_number(0, 16);
  ctx_.msg_report(20, "one");
  EXPECT_EQ(take(), "*** E0020L: Expand [one] [] [0x00000010]\n");
}

TEST(MsgExpand, Placeholders) {
  using kzmsg::MsgArg;
  // $n counts the string slots and #n the number slots, each from 0 and in array order. Here $0,
  // $1 and $2 are slots 1, 2 and 4, while #0 and #1 are slots 0 and 3.
  const MsgArg slots[] = {
      {kzmsg::kMsgArgNumber, 0xAB, nullptr},
      {kzmsg::kMsgArgString, 0, "file"},
      {kzmsg::kMsgArgString, 0, "s1"},
      {kzmsg::kMsgArgNumber, 7, nullptr},
      {kzmsg::kMsgArgString, 0, nullptr},
  };
  // The count limits which slots are seen: with 2, only slots 0 and 1 exist, so $1 in slot 2
  // becomes empty. An absent string gives nothing and an absent number gives 0x00000000. A $ or #
  // without a digit behind it stays in the text.
  struct Case {
    const char* text;
    int count;
    const char* expected;
  } cases[] = {
      {"$0 $1 #0 #1", 5, "file s1 0x000000AB 0x00000007"},
      {"$2 #2 $9", 5, " 0x00000000 "},  // null string, absent slots
      {"$1", 2, ""},                      // slot 2 not within the count
      {"$ $x #y 100% $", 5, "$ $x #y 100% $"},
      {"#", 5, "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    kzmsg::msg_expand_text(0, out, c.text, slots, c.count);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(MsgExpand, LineIsCutAt1024Characters) {
  // The first argument is the length the line has already reached. From 1020 there is room for
  // four more characters, so "abcd" is added and "efgh" is dropped.
  std::string out(1020, '-');
  kzmsg::msg_expand_text(out.size(), out, "abcdefgh", {}, 0);
  EXPECT_EQ(out, std::string(1020, '-') + "abcd");

  // A line already past the limit gets nothing added, but it is not shortened either.
  std::string past(1030, '-');
  kzmsg::msg_expand_text(past.size(), past, "abc", {}, 0);
  EXPECT_EQ(past.size(), 1030u);
}

TEST_F(MsgTest, LongArgumentCutsTheWholeLine) {
  load();
  std::string big(3000, 'x');
  ctx_.msg_report(104, big.c_str());
  std::string line = take();
  // The newline is not part of the limit: a cut line has kMsgLineMax characters and then the line
  // end, so it still ends as a line.
  ASSERT_EQ(line.size(), kzmsg::kMsgLineMax + 1);
  EXPECT_EQ(line.substr(0, 40), "*** E0104L: Can not open input file (xxx");
  EXPECT_EQ(line.back(), '\n');

  ctx_.position_prefix = true;
  ctx_.msg_set_string(1, big.c_str());
  ctx_.msg_set_number(0, 5);
  ctx_.msg_report(104, "y");
  // The position counts towards the limit too. "*** " takes four characters and the file name
  // fills the rest, so line number, message number and text all fall away.
  EXPECT_EQ(take(), "*** " + std::string(kzmsg::kMsgLineMax - 4, 'x') + "\n");
}

// ---- Suppression ----

TEST_F(MsgTest, SuppressionByWarningLevel) {
  load();
  // The tens of a level are its class and the units its severity: 11 is a warning of class 1, 20
  // information of class 2. A warning or information shows only if the warning level is above its
  // class, so 301 is hidden at 1 and shown at 2. For 1374, of class 9, it takes 10.
  struct Case {
    uint32_t number;  // level in the table
    int warning_level;
    bool shown;
  } cases[] = {
      {300, 1, true},   {300, 0, false},  // level 1: warning of class 0
      {301, 1, false},  {301, 2, true},   // level 11
      {303, 2, false},  {303, 3, true},   // level 20: information of class 2
      {302, 0, true},   {302, 1, true},   // level 12: errors are never hidden
      {1370, 0, true},  {1370, 1, true},  // level 91, exempt number
      {1374, 1, false}, {1374, 10, true}, // level 91, not exempt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " at warning level " << c.warning_level);
    ctx_.warning_level = c.warning_level;
    // Count and status are cleared for each row, so that a hidden message can be seen to leave the
    // exit status at 0 after a row that raised it.
    ctx_.error_count = 0;
    ctx_.exit_status = 0;
    int severity = ctx_.msg_report(c.number);
    std::string line = take();
    EXPECT_EQ(!line.empty(), c.shown);
    if (!c.shown) {
      EXPECT_EQ(severity, 0);
      EXPECT_EQ(ctx_.exit_status, 0);
    }
  }
}

// ---- Severity accounting ----

TEST_F(MsgTest, SeverityAccountingByPhase) {
  load();
  // Phases 20 and 30 keep their highest severity in phase_max_severity, in elements 0 and 1, and
  // leave exit_status alone. Phases 10, 25 and 60 raise exit_status instead: to 1 for a warning, 2
  // for an error. The warning in phase 10 is not counted in warning_count, and errors in phases 25
  // and 30 also count as late.
  struct Case {
    int phase;
    uint32_t number;
    uint32_t errors, warnings, late_errors;
    int phase_max[4];
    int exit_status;
  } cases[] = {
      {10, 300, 0, 0, 0, {0, 0, 0, 0}, 1},
      {10, 104, 1, 0, 0, {0, 0, 0, 0}, 2},
      {20, 300, 0, 1, 0, {1, 0, 0, 0}, 0},
      {25, 104, 1, 0, 1, {0, 0, 0, 0}, 2},
      {30, 104, 1, 0, 1, {0, 2, 0, 0}, 0},
      {50, 16, 0, 0, 0, {0, 0, 0, 0}, 0},
      {60, 300, 0, 1, 0, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " message " << c.number);
    // The context lives through all rows and its counters add up, so each row has to start from
    // zero for its expected values to hold.
    ctx_.error_count = ctx_.warning_count = ctx_.late_error_count = 0;
    for (int& m : ctx_.phase_max_severity) m = 0;
    ctx_.exit_status = 0;
    ctx_.phase = c.phase;
    ctx_.msg_report(c.number);
    EXPECT_EQ(ctx_.error_count, c.errors);
    EXPECT_EQ(ctx_.warning_count, c.warnings);
    EXPECT_EQ(ctx_.late_error_count, c.late_errors);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx_.phase_max_severity[i], c.phase_max[i]) << i;
    EXPECT_EQ(ctx_.exit_status, c.exit_status);
  }
  take();
}

// ---- Internal error line, built-in entries, fatal messages ----

TEST_F(MsgTest, NumbersOutsideTheTableGiveTheInternalErrorLine) {
  load();
  // 15 and 17 lie beside the existing 16, and 60002 follows the last built-in number. 65536 and
  // 70000 do not fit into 16 bits; cut to that size they would become 0 and 4464, so the lookup
  // has to use the full number.
  for (uint32_t number : {0u, 15u, 17u, 2002u, 59999u, 60002u, 65536u, 70000u}) {
    SCOPED_TRACE(number);
    ctx_.error_count = 0;
    ctx_.position_prefix = true;
    ctx_.msg_set_string(1, "src.c");
    // The inner catch checks the status, then throws again so that EXPECT_THROW still sees the
    // exception. Without the inner part only the type would be tested.
    EXPECT_THROW(
        {
          try {
            ctx_.msg_report(number, "ignored");
          } catch (const Exited& e) {
            EXPECT_EQ(e.status, 3);
            throw;
          }
        },
        Exited);
    EXPECT_EQ(take(), kInternal);
    // The internal error line ends the process but is not counted as an error, unlike the built-in
    // fatal messages.
    EXPECT_EQ(ctx_.error_count, 0u);
  }
  // One clean-up for each of the eight numbers: an end that was left through the throwing hook
  // must not keep the next one from cleaning up.
  EXPECT_EQ(cleanups_, 8);
}

TEST_F(MsgTest, InternalErrorLineCarriesTheToolLetter) {
  load();
  ctx_.tool_letter = 'U';
  // The last argument sends the line to the work file, so the severity 3 is returned instead of
  // ending the process. The replay then prints the line, and does not end the process either.
  EXPECT_EQ(ctx_.msg_print(9, ctx_.args, 2, true), 3);  // deferred: no end
  ctx_.msg_replay_file();
  EXPECT_EQ(take(), "*** F9999U: Internal Error ( Error Message Table )\n");
}

TEST_F(MsgTest, BuiltinEntriesWorkWithoutATable) {
  // No table loaded: only the built-in numbers have texts.
  EXPECT_EQ(kzmsg::msg_builtin_entry(60001)->displayed, 9997);
  EXPECT_EQ(kzmsg::msg_builtin_entry(60002), nullptr);
  EXPECT_EQ(ctx_.msg_find(104), nullptr);
  // The line must come out at once, without a replay. This message counts as an error and sets the
  // exit status to 3 before the process ends.
  EXPECT_THROW(ctx_.msg_report(60001), Exited);
  EXPECT_EQ(take(), "*** F9997L: Error happend in pre-link process\n");
  EXPECT_EQ(ctx_.error_count, 1u);
  EXPECT_EQ(ctx_.exit_status, 3);
  EXPECT_EQ(cleanups_, 1);

  EXPECT_THROW(ctx_.msg_report(60000, "x.msg"), Exited);
  EXPECT_EQ(take(), "*** F9998L: Can not open file (x.msg)\n");
  // Message 104 is in the test table, but none has been loaded here, so it is treated like any
  // unknown number.
  EXPECT_THROW(ctx_.msg_report(104, "x"), Exited);
  EXPECT_EQ(take(), kInternal);
}

TEST_F(MsgTest, CleanUpThatReportsAFatalMessageDoesNotLoop) {
  load();
  std::vector<int> ends;
  // This hook returns instead of throwing, so control comes back into the code that was ending the
  // process and a loop could show itself.
  ctx_.exit_process = [&](int status) { ends.push_back(status); };
  ctx_.cleanup = [&] {
    ++cleanups_;
    ctx_.msg_report(950, "in clean-up");
  };
  ctx_.msg_report(950, "first");
  EXPECT_EQ(cleanups_, 1);
  // The first fatal message starts the clean-up, whose own fatal message goes straight to the exit
  // hook without a second clean-up. Then the outer call reaches the hook too, which makes two ends
  // with status 3 and one clean-up.
  EXPECT_EQ(ends, (std::vector<int>{3, 3}));
  EXPECT_EQ(take(), "*** F0950L: Fatal error first\n*** F0950L: Fatal error in clean-up\n");
}

TEST_F(MsgTest, OutOfMemoryEndsTheToolThroughReport) {
  load();
  ctx_.deferred = true;  // still before the banner: the line is held back
  ctx_.exit_status = 0;
  ctx_.phase = 20;
  EXPECT_THROW(
      {
        try {
          // A deferred fatal message normally lets the tool go on, as 950 does in the deferral
          // test. Message 936 ends it all the same, though its line stays in the work file until
          // the replay.
          ctx_.msg_report(936);
        } catch (const Exited& e) {
          EXPECT_EQ(e.status, 0);  // phase 20 keeps its own maximum
          throw;
        }
      },
      Exited);
  EXPECT_TRUE(ctx_.out_of_memory);
  EXPECT_EQ(cleanups_, 1);
  EXPECT_EQ(take(), "");
  ctx_.msg_replay_file();
  EXPECT_EQ(take(), "*** F0936L: Insufficient memory\n");
}

// ---- Loading and the language ----

TEST_F(MsgTest, KvlangChoosesFileAndConversion) {
  // The expected texts are converted from UTF-8 with the kzsys functions. Their leading space
  // belongs to the message, as nothing is put between the colon and the text. Half-width kana have
  // their own rows because they take two bytes in EUC and one in Shift JIS.
  std::string euc, sjis, euc_kana, sjis_kana;
  ASSERT_TRUE(kzsys::utf8_to_euc(" 入力ファイル(a.obj)がオープンできません", euc));
  ASSERT_TRUE(kzsys::utf8_to_sjis(" 入力ファイル(a.obj)がオープンできません", sjis));
  ASSERT_TRUE(kzsys::utf8_to_euc(" 半角ｱｲｳ", euc_kana));
  ASSERT_TRUE(kzsys::utf8_to_sjis(" 半角ｱｲｳ", sjis_kana));
  // KVLANG has to match exactly: lower case or a trailing space falls back to English. EUC and
  // SJIS read the same _e file, so at least one of them needs a conversion.
  struct Case {
    const char* kvlang;
    const char* suffix;
    std::string text_104, text_2000;
  } cases[] = {
      {"", "_a.msg", " Can not open input file (a.obj)", " Half-width kana"},
      {"sjis", "_a.msg", " Can not open input file (a.obj)", " Half-width kana"},
      {"euc", "_a.msg", " Can not open input file (a.obj)", " Half-width kana"},
      {"EUC ", "_a.msg", " Can not open input file (a.obj)", " Half-width kana"},
      {"EUC", "_e.msg", euc, euc_kana},
      {"SJIS", "_e.msg", sjis, sjis_kana},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("KVLANG=\"") + c.kvlang + "\"");
    // A new context for each row, so that no table from the row before can make a failed load look
    // good.
    MsgContext ctx;
    ctx.tool_root = kRoot;
    ctx.stem = "msgtest604";
    // Has to be inside the loop: take() at the end of a row closes the stream and puts a new one
    // in out_.
    ctx.out = out_;
    ctx.exit_process = [](int status) { throw Exited{status}; };
    ::setenv("KVLANG", c.kvlang, 1);
    ctx.msg_load_table();
    ASSERT_TRUE(ctx.table_loaded);
    EXPECT_EQ(ctx.message_file_path(), kRoot + "lib/604/msgtest604" + c.suffix);
    ctx.deferred = false;
    ctx.msg_report(104, "a.obj");
    ctx.msg_report(2000);
    EXPECT_EQ(take(), "*** E0104L:" + c.text_104 + "\n*** I2000L:" + c.text_2000 + "\n");
  }
}

TEST_F(MsgTest, ToolRootWithoutSlashAndEmptyRoot) {
  // A root without its slash must still give the same path, so the missing slash is added when the
  // path is built.
  ctx_.tool_root = kRoot.substr(0, kRoot.size() - 1);
  ctx_.msg_load_table();
  EXPECT_TRUE(ctx_.table_loaded);
  EXPECT_EQ(ctx_.message_file_path(), kRoot + "lib/604/msgtest604_a.msg");

  // An empty root names the file relative to the current directory.
  fs::create_directories("lib/604");
  fs::copy_file(kRoot + "lib/604/msgtest604_a.msg", "lib/604/msgtest604_a.msg",
                fs::copy_options::overwrite_existing);
  // tool_root is left unset here. An empty root must get no slash, or "lib/604/..." would turn
  // into the absolute "/lib/604/...".
  MsgContext rel;
  rel.stem = "msgtest604";
  rel.exit_process = [](int status) { throw Exited{status}; };
  rel.msg_load_table();
  EXPECT_TRUE(rel.table_loaded);
  EXPECT_EQ(rel.message_file_path(), "lib/604/msgtest604_a.msg");
  EXPECT_NE(rel.msg_find(104), nullptr);
  // The copy must go: MissingMessageFileEndsWithStatus3 uses an empty root too and relies on there
  // being no lib/604 in the current directory.
  fs::remove_all("lib");
}

TEST_F(MsgTest, MissingMessageFileEndsWithStatus3) {
  for (const char* root : {"", "/nonexistent/kvtool/"}) {
    SCOPED_TRACE(root);
    cleanups_ = 0;
    ctx_.tool_root = root;
    EXPECT_THROW(
        {
          try {
            ctx_.msg_load_table();
          } catch (const Exited& e) {
            EXPECT_EQ(e.status, 3);
            throw;
          }
        },
        Exited);
    // The message comes from the built-in entry 60000, as there is no table to take a text from.
    // It names the path that was tried, with the root as given.
    EXPECT_EQ(take(), "*** F9998L: Can not open file (" + std::string(root) +
                          "lib/604/msgtest604_a.msg)\n");
    EXPECT_FALSE(ctx_.table_loaded);
    EXPECT_EQ(ctx_.exit_status, 3);
    EXPECT_EQ(cleanups_, 1);
  }
}

// Writes a message file by hand, for layouts that msgc never produces.
class FileBuilder {
 public:
  // The header is 48 bytes long, with one count at offset 16 and another at 22. Its first 16 bytes
  // stay zero, and the tests expect such a file to load.
  FileBuilder(uint16_t count1, uint16_t count2) : bytes_(48, '\0') {
    put16(16, count1);
    put16(22, count2);
  }
  // An entry is marker, level, number, displayed number, length and text with its NUL; both
  // numbers get the same value here. The length byte includes the NUL, so " Ten" is stored with 5,
  // and a text may have at most 254 bytes.
  FileBuilder& entry(char marker, uint8_t level, uint16_t number, const std::string& text) {
    bytes_ += marker;
    bytes_ += static_cast<char>(level);
    bytes_ += static_cast<char>(number >> 8);
    bytes_ += static_cast<char>(number);
    bytes_ += static_cast<char>(number >> 8);
    bytes_ += static_cast<char>(number);
    bytes_ += static_cast<char>(text.size() + 1);
    bytes_ += text;
    bytes_ += '\0';
    return *this;
  }
  // Pads the file to units * 256 bytes, where the blocks begin, and notes the units at offset 46.
  // Call it after the last entry and before the first block; entries reaching past that size would
  // be cut off.
  FileBuilder& block_area(uint16_t units) {
    bytes_.resize(units * 256u, '\0');
    put16(46, units);
    return *this;
  }
  // A block is a tag byte, a two-byte length with the high byte first, and the data. The length
  // counts any NUL in the data.
  FileBuilder& block(uint8_t tag, const std::string& data) {
    bytes_ += static_cast<char>(tag);
    bytes_ += static_cast<char>(data.size() >> 8);
    bytes_ += static_cast<char>(data.size());
    bytes_ += data;
    return *this;
  }
  void write(const std::string& path) { ASSERT_TRUE(kzsys::write_file_atomic(path, bytes_)); }

 private:
  // Stores the high byte first, whatever the byte order of the machine: 0x0104 becomes 01 04.
  void put16(size_t at, uint16_t v) {
    bytes_[at] = static_cast<char>(v >> 8);
    bytes_[at + 1] = static_cast<char>(v);
  }
  std::string bytes_;
};

TEST_F(MsgTest, LoaderSkipsOtherEntriesAndBlocks) {
  fs::create_directories("hand/lib/604");
  // The two counts add up to 2 entries with marker '0'. The 'X' entry is passed over without being
  // counted, so 10 and 20 are loaded and 30 is left out.
  FileBuilder(1, 1)
      .entry('0', 2, 10, " Ten")
      .entry('X', 2, 15, " Not a message entry")
      .entry('0', 1, 20, " Twenty")
      .entry('0', 2, 30, " Beyond the count")
      .block_area(1)
      .block(0xF1, "abc")
      .block(0xF3, std::string("help text\n\0garbage", 19))
      .write("hand/lib/604/msgtest604_a.msg");
  ctx_.tool_root = "hand/";
  ctx_.msg_load_table();
  ASSERT_TRUE(ctx_.table_loaded);
  ASSERT_EQ(ctx_.table().size(), 2u);
  EXPECT_EQ(ctx_.table()[1].number, 20);
  EXPECT_EQ(ctx_.msg_find(15), nullptr);
  EXPECT_EQ(ctx_.msg_find(30), nullptr);
  ctx_.msg_print_help();
  EXPECT_EQ(take(), "help text\n");

  // Truncated inside the entries: what was read stays usable.
  FileBuilder(5, 0).entry('0', 2, 10, " Ten").entry('0', 2, 11, " Eleven").write(
      "hand/lib/604/msgtest604_a.msg");
  std::string data;
  ASSERT_TRUE(kzsys::read_file("hand/lib/604/msgtest604_a.msg", data));
  // The last three bytes belong to the text of " Eleven", so that entry is incomplete and only the
  // first one remains, although the header promises five.
  data.resize(data.size() - 3);
  ASSERT_TRUE(kzsys::write_file_atomic("hand/lib/604/msgtest604_a.msg", data));
  ctx_.msg_load_table();
  EXPECT_TRUE(ctx_.table_loaded);
  EXPECT_EQ(ctx_.table().size(), 1u);
  // This file has no block area. The help text of the earlier load must not survive the new one.
  EXPECT_FALSE(ctx_.has_help());

  // A file shorter than its header cannot be used.
  ASSERT_TRUE(kzsys::write_file_atomic("hand/lib/604/msgtest604_a.msg", std::string(20, '\0')));
  EXPECT_THROW(ctx_.msg_load_table(), Exited);
  EXPECT_FALSE(ctx_.table_loaded);
  take();
  fs::remove_all("hand");
}

// ---- Deferral ----

TEST_F(MsgTest, DeferredLinesAreReplayedInOrder) {
  // Loads directly instead of through load(), which would switch deferral off.
  ctx_.msg_load_table();
  ASSERT_TRUE(ctx_.deferred);
  ctx_.msg_report(16, "one");
  ctx_.msg_report(950, "held back");  // fatal, but deferred: the tool goes on
  EXPECT_EQ(cleanups_, 0);
  // The path is taken before the replay, which removes the work file, so that its absence can be
  // checked afterwards.
  const std::string work = ctx_.work_file_path();
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(fs::path(work).filename().string().rfind("_MSG", 0), 0u);
  EXPECT_TRUE(fs::exists(work));

  // The slots still hold the string of the deferred message. The direct line overtakes the two
  // that are waiting in the work file.
  ctx_.msg_print(104, ctx_.args, 3, false);  // a direct line comes out at once
  EXPECT_EQ(take(), "*** E0104L: Can not open input file (held back)\n");

  bool tail_ran = false;
  // The hook runs after the held lines have been copied out, so a message reported in it comes
  // last in the output.
  ctx_.after_replay = [&] {
    tail_ran = true;
    ctx_.msg_reset_args();
    ctx_.msg_report(300);
  };
  ctx_.msg_replay_file();
  EXPECT_TRUE(tail_ran);
  EXPECT_FALSE(ctx_.deferred);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(take(),
            "*** I0016L: Start of one\n"
            "*** F0950L: Fatal error held back\n"
            "*** W0300L: Warning of class 0\n");
  // The hook is dropped so that it cannot add a line of its own; the empty output then shows that
  // the work file was replayed only once.
  ctx_.after_replay = nullptr;
  ctx_.msg_replay_file();  // nothing left
  EXPECT_EQ(take(), "");
}

TEST_F(MsgTest, WorkFileLiesInTmpUnlessAFolderIsGiven) {
  fs::create_directories("tmpdir");
  ::setenv("TMP", "tmpdir", 1);
  // The fixture's work_folder has to be empty for TMP to decide where the file goes.
  ctx_.work_folder.clear();
  ctx_.msg_load_table();
  ctx_.msg_report(16, "x");
  EXPECT_EQ(fs::path(ctx_.work_file_path()).parent_path(), "tmpdir");
  ctx_.msg_replay_file();
  EXPECT_EQ(take(), "*** I0016L: Start of x\n");

  // A work file that cannot be made does not swallow the line.
  ::setenv("TMP", "no/such/folder", 1);
  // The replay above switched deferral off, so it is turned on again. With a TMP folder that does
  // not exist, the line goes straight to the output.
  ctx_.deferred = true;
  ctx_.msg_report(16, "y");
  EXPECT_EQ(take(), "*** I0016L: Start of y\n");
  ::unsetenv("TMP");
  fs::remove_all("tmpdir");
}

// ---- Help ----

TEST_F(MsgTest, HelpBlockInEachLanguage) {
  std::string ja_utf8 = "使い方: msgtest [オプション] ファイル...\n", euc, sjis;
  ASSERT_TRUE(kzsys::utf8_to_euc(ja_utf8, euc));
  ASSERT_TRUE(kzsys::utf8_to_sjis(ja_utf8, sjis));
  struct Case {
    const char* kvlang;
    std::string expected;
  } cases[] = {
      {"", "usage: msgtest [options] file...\n  -h   help\n"},
      {"EUC", euc},
      {"SJIS", sjis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kvlang);
    // Loads again into the same context, so each row also shows that the help text of the language
    // before is replaced.
    load(c.kvlang);
    EXPECT_TRUE(ctx_.has_help());
    ctx_.msg_print_help();
    EXPECT_EQ(take(), c.expected);
  }
}

// The source file of a line is a native name (UTF-8): Japanese messages
// carry it in their own code, so that the line is one text (the error
// jump of the IDE reads it back to the file); ASCII messages and a name
// without a Japanese form keep it as it is.
TEST_F(MsgTest, SourceFileNameInTheCodeOfTheMessages) {
  // The byte 0x5C is also the backslash, so code that searched the converted name for path
  // separators byte by byte would split this character.
  const std::string name = "/w/\xe8\xa1\xa8 1.asm";  // a CP932 trail byte 0x5C in its first character
  std::string sjis_name, euc_name, sjis_text, euc_text;
  ASSERT_TRUE(kzsys::utf8_to_sjis(name, sjis_name));
  ASSERT_TRUE(kzsys::utf8_to_euc(name, euc_name));
  ASSERT_TRUE(kzsys::utf8_to_sjis(" 入力ファイル(a.obj)がオープンできません", sjis_text));
  ASSERT_TRUE(kzsys::utf8_to_euc(" 入力ファイル(a.obj)がオープンできません", euc_text));
  // The last row has a letter without a Shift JIS form. The name then stays in UTF-8 as a whole,
  // while the message text is still converted.
  const struct {
    const char* kvlang;
    std::string file, expected;
  } cases[] = {
      {"", name, "*** " + name + "(3) E0104L: Can not open input file (a.obj)\n"},
      {"SJIS", name, "*** " + sjis_name + "(3) E0104L:" + sjis_text + "\n"},
      {"EUC", name, "*** " + euc_name + "(3) E0104L:" + euc_text + "\n"},
      {"SJIS", "/w/\xc3\xbc.asm", "*** /w/\xc3\xbc.asm(3) E0104L:" + sjis_text + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kvlang);
    load(c.kvlang);
    ctx_.position_prefix = true;
    ctx_.msg_set_string(1, c.file.c_str());
    ctx_.msg_set_number(0, 3);
    ctx_.msg_report(104, "a.obj");
    EXPECT_EQ(take(), c.expected);
  }
}

}  // namespace
