// Identification, qualifiers, variants and the parse of whole lines, as
// one table of lines and the result the dispatcher sees.
#include "fixture.h"

namespace {

// The result is "error" with a code, or "ok" with the command id, the seven qualifier slots (q)
// and the argument count (n). Blank and comment lines give "ok 0" alone.
struct Case {
  const char* line;
  const char* result;
};

class CmdParser : public CmdTest {};

TEST_F(CmdParser, LinesAndResults) {
  // Qualifiers of one group share a slot and the last one wins: /BYTE /WORD leaves 4098, not 4096.
  // Those of different groups fill separate slots, as /HALF /HEX does with 4097 and 35. A
  // "name=value" pair counts as two arguments, so "100, 200, d=5" gives n=4.
  const Case cases[] = {
      {"GO", "ok 79 q=0,0,0,0,0,0,0 n=0"},
      {"go", "ok 79 q=0,0,0,0,0,0,0 n=0"},
      {"G", "ok 79 q=0,0,0,0,0,0,0 n=0"},
      {"S", "error 1"},
      {"SHOW BREAK", "ok 136 q=0,0,0,0,0,0,0 n=0"},
      {"SH BREAK", "ok 136 q=0,0,0,0,0,0,0 n=0"},
      {"SHOW BR", "error 1"},
      {"SHOW BREAKC", "ok 137 q=0,0,0,0,0,0,0 n=0"},
      {"STEP 3", "ok 188 q=0,0,0,0,0,0,0 n=1"},
      {"SET STEP /LINE", "ok 124 q=41,0,0,0,0,0,0 n=0"},
      {"SHOW", "error 1"},
      {"SHOW NOSUCH", "error 1"},
      {"# anything", "ok 0"},
      {"   ", "ok 0"},
      {"", "ok 0"},
      {"; text", "error 1"},
      {"SHOW MEMORY /BYTE /WORD 100", "ok 156 q=4098,0,0,0,0,0,0 n=1"},
      {"SHOW MEMORY /HALF /HEX 100", "ok 156 q=4097,35,0,0,0,0,0 n=1"},
      {"SHOW MEMORY /BYTE /HEX /OCT 100", "ok 156 q=4096,56,0,0,0,0,0 n=1"},
      {"SHOW TRACE /FIL", "error 2"},
      {"SHOW TRACE /FILE", "ok 179 q=0,0,29,0,0,0,0 n=0"},
      {"SHOW TRACE /FILE /CYCLE log.txt", "ok 179 q=19,0,29,0,0,0,0 n=1"},
      {"SHOW TRACE /FILE /ONEFRAME", "error 2"},
      {"SHOW TRACE /STATUS 5", "error 3"},
      {"QUIT /X", "error 2"},
      {"QUIT 1", "error 3"},
      {"QUIT /", "error 2"},
      {"SET MEMORY /BYTE 100=1 ; comment", "ok 110 q=4096,0,0,0,0,0,0 n=2"},
      {"SET MEMORY /BYTE 100=1 # comment", "ok 110 q=4096,0,0,0,0,0,0 n=2"},
      {"SET ALIAS a = \"x;y\"", "ok 92 q=0,0,0,0,0,0,0 n=2"},
      {"SET ALIAS a = \"x;y", "error 6"},
      {"CANCEL BREAK /ALL", "ok 5 q=3,0,0,0,0,0,0 n=0"},
      {"CANCEL BREAK /ALL 1", "error 3"},
      {"CANCEL BREAK", "error 5"},
      {"SET BREAK /DATAWATCH /BYTE 100, 200, d=5", "ok 93 q=92,0,4096,0,0,0,0 n=4"},
      {"SET BREAK /DATAWATCH 100, 200, !d=5", "ok 93 q=92,0,0,0,0,0,0 n=4"},
      {"SET BREAK /SOFT /HARD main", "ok 93 q=34,0,0,0,0,0,0 n=1"},
      {"SET BREAK /SOFT /BYTE /READ /WRITE /BREAKC main", "error 3"},
      {"SET BREAK main 1", "error 3"},
      {"DUMP/WORD 100..1FF", "ok 55 q=4098,0,0,0,0,0,0 n=1"},
      {"DUMP /DW", "ok 55 q=4099,0,0,0,0,0,0 n=0"},
      {"LOAD /BINARY f.bin, 1000", "ok 82 q=9,0,0,0,0,0,0 n=2"},
      {"LIST $12", "ok 81 q=0,0,0,0,0,0,0 n=1"},
      {"LIST main", "ok 81 q=0,0,0,0,0,0,0 n=1"},
      {"LIST .", "ok 81 q=0,0,0,0,0,0,0 n=1"},
      {"SHOW PERFORMANCE /COUNT", "ok 164 q=88,0,0,0,0,0,0 n=0"},
      {"SHOW PERFORMANCE 1, 2, 3, 4", "ok 164 q=0,0,0,0,0,0,0 n=4"},
      {"SHOW PERFORMANCE 1, 2", "error 5"},
      {"SET REGISTER R3 = 5", "ok 118 q=0,0,0,0,0,0,0 n=2"},
      {"SET REGISTER R99 = 5", "error 16"},
      {"SET REGISTER R3 = nosuch", "error 17"},  // the value's error, not the other form's
      {"SET REGISTER R3 = main", "ok 118 q=0,0,0,0,0,0,0 n=2"},
      {"EXAMINE main, R1", "ok 75 q=0,0,0,0,0,0,0 n=2"},
      {"SET XBREAK st=1, dt=2", "error 287"},  // no kernel support
  };
  // The line is added to each failure message because the loop shares one source line; a failing
  // case does not stop the others.
  for (const Case& c : cases) EXPECT_EQ(probe(c.line), c.result) << c.line;
}

// An absolute path after the command words is an argument, unless every
// '/' part of the word is a qualifier the command allows; a lone word stays
// a qualifier, so a mistyped one still gets error 2.
TEST_F(CmdParser, SlashWordsArePathsOrQualifiers) {
  // Adds the text of the first argument to the result, since the count alone would not show
  // whether a path was kept whole.
  struct PathCase {
    const char* line;
    const char* result;
    const char* firstArg;  // text of the first argument, or null
  };
  const PathCase cases[] = {
      {"LOAD /tmp/x/demo.abs", "ok 82 q=0,0,0,0,0,0,0 n=1", "/tmp/x/demo.abs"},
      {"LOAD /demo.abs", "ok 82 q=0,0,0,0,0,0,0 n=1", "/demo.abs"},
      {"LOAD /BINARY /tmp/f.bin, 1000", "ok 82 q=9,0,0,0,0,0,0 n=2", "/tmp/f.bin"},
      {"LOAD /binary/f.bin", "ok 82 q=0,0,0,0,0,0,0 n=1", "/binary/f.bin"},
      {"LOAD /data/x", "ok 82 q=0,0,0,0,0,0,0 n=1", "/data/x"},
      {"BATCH /ICON /home/u/run.cmd", "ok 2 q=36,0,0,0,0,0,0 n=1", "/home/u/run.cmd"},
      {"SHOW MEMORY /BYTE/WORD 100", "ok 156 q=4098,0,0,0,0,0,0 n=1", nullptr},
      {"LOAD /tmp", "error 2", nullptr},
      {"LOAD /NOSUCH prog", "error 2", nullptr},
      {"QUIT /tmp/x", "error 3", nullptr},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(probe(c.line), c.result) << c.line;
    if (!c.firstArg) continue;
    // The parser cuts comments in the buffer it is given, so it needs a writable copy and not the
    // literal.
    char line[CMD_LINE_MAX + 2];
    std::snprintf(line, sizeof line, "%s", c.line);
    CmdParsed p{};
    // An assertion, because args[0] is read next and exists only after a successful parse.
    ASSERT_GT(cmdParseLine(line, &p), 0) << c.line;
    EXPECT_STREQ((const char*)p.args[0]->value, c.firstArg) << c.line;
    // The arguments belong to the parsed record, so their text must be compared before this.
    cmdFreeParsed(&p);
  }
}

// The same command is refused first and accepted once the core reports dispatch break support,
// which shows that the answer is asked for on each check and not remembered.
TEST_F(CmdParser, KeywordGroupWithKernelSupport) {
  char line[] = "SET XBREAK st=1, dt=2";
  ASSERT_EQ(cmdCheckAvailable(CMD_SET_XBREAK, 0, 1), -1);  // no dispatch break support
  core.dispatchBreak = 1;
  // Drops the error left by the refusal, so that the accepted check and the parse start with an
  // empty list.
  dbgClearErrors();
  EXPECT_EQ(cmdCheckAvailable(CMD_SET_XBREAK, 0, 1), 0);
  CmdParsed p{};
  ASSERT_EQ(cmdParseLine(line, &p), CMD_SET_XBREAK);
  // Each keyword and each value is an argument of its own: st, 1, dt, 2. That is why the keywords
  // sit at 0 and 2.
  ASSERT_EQ(p.argCount, 4);
  EXPECT_EQ(p.args[0]->kind, CMD_KW_ST);
  EXPECT_EQ(p.args[2]->kind, CMD_KW_DT);
  cmdFreeParsed(&p);
}

// The qualifier and the commas would fail a full parse, but here only the command words are looked
// at. The caller's line must stay unchanged and no error may be left behind, even when there is no
// command at all.
TEST_F(CmdParser, CommandIdReadsOnlyTheWords) {
  char line[] = "SHOW MEMORY /NOSUCH ,,,";
  EXPECT_EQ(cmdGetCommandId(line), CMD_SHOW_MEMORY);
  EXPECT_STREQ(line, "SHOW MEMORY /NOSUCH ,,,");
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(cmdGetCommandId("  # x"), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(CmdParser, CommentIsCutInTheCallersLineOnly) {
  char line[] = "DUMP 100 ; rest";
  CmdParsed p{};
  EXPECT_EQ(cmdParseLine(line, &p), CMD_DUMP);
  // The cut is made at the semicolon itself, so the blank before it stays.
  EXPECT_STREQ(line, "DUMP 100 ");
  cmdFreeParsed(&p);
  cmdFreeParsed(&p);  // safe twice
}

// The result is the keyword's value, or -1 if the word selects none.
TEST_F(CmdParser, KeywordMatching) {
  const CmdKeyword* v = cmdTables()->verbs;
  EXPECT_EQ(cmdMatchKeyword(v, "break"), VERB_BREAK);       // exact beats the later prefix
  EXPECT_EQ(cmdMatchKeyword(v, "BREAKC"), VERB_BREAKCONDITION);
  // An empty word is a prefix of every keyword, so it has to be refused explicitly.
  EXPECT_EQ(cmdMatchKeyword(v, ""), -1);
  // WATCH also begins WATCHDOG, but the exact word wins; one more letter leaves only the longer
  // one.
  EXPECT_EQ(cmdMatchKeyword(v, "WATCH"), VERB_WATCH);
  EXPECT_EQ(cmdMatchKeyword(v, "WATCHD"), VERB_WATCHDOG);
  EXPECT_EQ(cmdMatchKeyword(v, "SYSTEMC"), VERB_SYSTEMCALL);
  // The start of a valid verb is not enough by itself: SYSTEMC is accepted above, SYS is not.
  EXPECT_EQ(cmdMatchKeyword(v, "SYS"), -1);
}

// For DUMP the variable's value becomes the address. SET VARIABLE must get the name as typed, or a
// variable could not be set to that text.
TEST_F(CmdParser, ArgumentsAreExpandedButNotForVariableCommands) {
  varSet("ADR", "200");
  EXPECT_EQ(probe("DUMP ADR"), "ok 55 q=0,0,0,0,0,0,0 n=1");
  char line[] = "SET VARIABLE X = ADR";
  CmdParsed p{};
  ASSERT_EQ(cmdParseLine(line, &p), CMD_SET_VARIABLE);
  // args[0] is the variable's name, so the value to store is at index 1.
  EXPECT_STREQ((const char*)p.args[1]->value, "ADR");
  cmdFreeParsed(&p);
}

}  // namespace

namespace {

// The fake engine's integer expressions at the edges of 64 bits: shifts of
// 64 or more leave nothing, the arithmetic wraps, and a deep nesting is the
// nesting error (no undefined behaviour, no deep recursion).
TEST(FakeEngineExpressions, EdgesOfSixtyFourBits) {
  FakeEngine e;
  // Plain digits are hexadecimal and d' marks decimal. 1 << d'63 sets only the sign bit, which is
  // INT64_MIN, and one place further leaves 0. A shift count of -1 acts as a huge one. INT64_MIN /
  // -1 has no positive counterpart in 64 bits and wraps to itself.
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"1 << d'63", INT64_MIN},
      {"1 << d'64", 0},
      {"1 << d'100", 0},
      {"-1 >> d'64", 0},
      {"1 << -1", 0},
      {"7FFFFFFFFFFFFFFF + 1", INT64_MIN},
      {"-(8000000000000000)", INT64_MIN},
      {"8000000000000000 / -1", INT64_MIN},
      {"8000000000000000 % -1", 0},
      {"8000000000000000 * 2", 0},
  };
  for (const auto& c : cases) {
    dbgClearErrors();
    // Starts at a value that no case expects, so the cases with result 0 also prove that the
    // evaluator stored something.
    int64_t v = 1;
    EXPECT_EQ(e.evaluate(c.text, &v), 0) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  dbgClearErrors();
  int64_t v = 0;
  // The missing closing brackets do not matter: the depth limit is hit first, and code 11 is that
  // error.
  EXPECT_NE(e.evaluate((std::string(5000, '(') + "1").c_str(), &v), 0);
  EXPECT_EQ(dbgGetErrorCode(0), 11);
  dbgClearErrors();
  // A chain of unary minus signs nests just as brackets do and must meet the same limit.
  EXPECT_NE(e.evaluate(std::string(5000, '-').c_str(), &v), 0);
  EXPECT_EQ(dbgGetErrorCode(0), 11);
  // This test has no fixture to clean up after it, so it empties the shared error list itself.
  dbgClearErrors();
}

}  // namespace
