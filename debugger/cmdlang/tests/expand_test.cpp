// Line expansion: variables, macro parameters and batch arguments, the
// system references, numeric literals, the 2048-character limits, and the
// pre-scan's alias replacement and line classes.
#include "fixture.h"

namespace {

// Feeds command lines to the language's text substitution and compares the rewritten text. Most
// checks go through expand(), which clears the error stack, expands a copy in place and returns
// the text or "error CODE"; the pre-scan checks call cmdPreScanLine on their own buffers and also
// look at its return value. The fixture empties the variable, alias and macro stores around each
// test, while a macro context or error number is put back by the test that set it.
class CmdExpand : public CmdTest {};

TEST_F(CmdExpand, VariablesAndLiterals) {
  varSet("N", "10");
  // FF and x1F are also the tails of H'FF and 0x1F, so the literal row fails if a name is matched
  // inside a number.
  varSet("FF", "1");
  varSet("x1F", "2");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"DUMP N", "DUMP 10"},
      {"\"N\"", "\"N\""},
      {"\"a\\\"N\"", "\"a\\\"N\""},
      {"%N", "10"},
      {"N,N..N", "10,10..10"},
      {"H'FF 0x1F", "H'FF 0x1F"},
      {"FF x1F", "1 2"},
      {"%NOSUCHNAME", "%NOSUCHNAME"},
      {"RADIX", "RADIX"},
      {"100%", "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.in;
}

TEST_F(CmdExpand, SystemReferences) {
  engine.poke(0x1000, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  engine.symbols["sym"] = 0x2000;
  numSetDefaultRadix(16);
  EXPECT_EQ(expand("%RADIX"), "HEXADECIMAL");
  numSetDefaultRadix(10);
  EXPECT_EQ(expand("%RADIX"), "DECIMAL");
  // Back to 16, because the references below write numbers without a prefix: 1000 means 0x1000,
  // and 10 + 6 gives 0x16.
  numSetDefaultRadix(16);
  EXPECT_EQ(expand("%STRLEN(\"abc\")"), number(3));
  // Positions count from 1, so start 2 with length 3 takes "bcd". A start past the end gives an
  // empty string, not an error.
  EXPECT_EQ(expand("%STRGET(\"abcdef\", 2, 3)"), "\"bcd\"");
  EXPECT_EQ(expand("%STRGET(\"abc\", 5, 3)"), "\"\"");
  EXPECT_EQ(expand("%STRGET(abc, 1, 1)"), "error 3");
  EXPECT_EQ(expand("%STRCMP(\"ab\", \"ab\") %STRCMP(\"ab\", \"cd\")"), "0 1");
  EXPECT_EQ(expand("%STRSTR(\"abcd\", \"cd\")"), number(3));
  EXPECT_EQ(expand("%STRCAT(\"ab\", \"c\\n\")"), "\"abc\\n\"");
  EXPECT_EQ(expand("%TOVAL(\"a\\tb\")"), "a\tb");
  EXPECT_EQ(expand("%TOSTR2(a\\b)"), "\"a\\\\b\"");
  EXPECT_EQ(expand("%B(1000)"), "H'12");
  EXPECT_EQ(expand("%H(1000)"), "H'1234");
  EXPECT_EQ(expand("%W(1000)"), "H'12345678");
  // The byte at 0x1000 is 0x12, binary 00010010: bit 4 is set and bit 3 is clear.
  EXPECT_EQ(expand("%BIT(1000:4)"), "H'01");
  EXPECT_EQ(expand("%BIT(1000:3)"), "H'00");
  EXPECT_EQ(expand("%L(1000)"), "error 3");
  EXPECT_EQ(expand("%B(1000"), "error 3");
  EXPECT_EQ(expand("%B 1000"), "%B 1000");  // no '(': not a function reference
  // An unclosed %STRLEN drops the rest of the line without an error, unlike the unclosed %B above.
  EXPECT_EQ(expand("x %STRLEN(\"abc\""), "x ");
  EXPECT_EQ(expand("%EVAL(10 + 6)"), number(0x16));
  EXPECT_EQ(expand("%SYMNAME(2000)"), "sym");
  EXPECT_EQ(expand("%SYMNAME(2004)"), "error 17");
  EXPECT_EQ(expand("%ISSYMBOL(\"sym\") %ISSYMBOL(\"nosym\")"), number(1) + " " + number(0));
  EXPECT_EQ(expand("%BNUM(3)"), "(3)");
  EXPECT_EQ(expand("%TRCSTAT|%DEVSTAT"), "|");
  EXPECT_EQ(expand("%DEBUGTYPE"), "UNKNOWN");
  core.kind = CMD_KIND_SIMULATOR;
  EXPECT_EQ(expand("%DEBUGTYPE"), "SIM");
  EXPECT_EQ(expand("%DEBUGFUNCTION"), "error 287");
  core.kind = CMD_KIND_EMULATOR;
  EXPECT_EQ(expand("%DEBUGFUNCTION"), "error 299");
  EXPECT_EQ(expand("%EVENTNUM(1)"), "error 287");
  // Each letter but the last becomes a folder, the last gets the prefix "cta", and the text after
  // the reference is dropped.
  EXPECT_EQ(expand("%__HIDE__TOCTPATH(dir,xyz) tail"), "dir\\x\\y\\ctaz");
  EXPECT_EQ(expand("%TIME").size(), 24u);
  EXPECT_EQ(expand("%__HIDE__CTIME").size(), 12u);
  // expand() clears the error stack first, so the 13 it still finds is held apart from that stack.
  cmdSetErrNum(13);
  EXPECT_EQ(expand("%ERRNUM"), number(13));
  cmdSetErrNum(0);
  EXPECT_EQ(expand("%ENTRY"), "H'00000000");
}

TEST_F(CmdExpand, BatchArgumentsAndMacroParameters) {
  // The arguments are NUL-terminated strings one after another, and a 0xFF byte ends the list.
  cmdSetMacroContext(nullptr, "x\0y\0\xFF");
  EXPECT_EQ(expand("%NP"), "d'2");
  EXPECT_EQ(expand("%P0 %P1 [%P5] P1"), "x y [] P1");
  cmdClearMacroContext();
  EXPECT_EQ(expand("%NP"), "%NP");
  char h[] = "M first, second";
  ASSERT_EQ(cmdMacroDefine(h, "DUMP first"), 0);
  CmdMacroInstance* m = macroInstanceNew("M");
  ASSERT_NE(m, nullptr);
  cmdSetMacroContext(m, "7\0\xFF");
  // One argument for two parameters: the second expands to nothing, which leaves the trailing
  // blank.
  EXPECT_EQ(expand("first %FIRST second"), "7 7 ");
  // The context is dropped before the instance it points to is freed.
  cmdClearMacroContext();
  macroInstanceFree(m);
}

TEST_F(CmdExpand, LengthLimits) {
  // Exactly 2048 characters still run; one more through an alias or a
  // variable is a syntax error and the line does not run.
  std::string exact = "DUMP " + std::string(2043, ' ');
  char line[CMD_LINE_MAX + 2];
  std::snprintf(line, sizeof line, "%s", exact.c_str());
  EXPECT_EQ(cmdPreScanLine(line), 0);
  EXPECT_EQ(probe(exact), "ok 55 q=0,0,0,0,0,0,0 n=0");
  aliasAdd("big", std::string(2000, 'A').c_str());
  // The alias turns this into 2000 + 1 + 100 = 2101 characters.
  std::string over = "big " + std::string(100, 'x');
  std::snprintf(line, sizeof line, "%s", over.c_str());
  dbgClearErrors();
  EXPECT_EQ(cmdPreScanLine(line), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  varSet("V", std::string(1500, '1').c_str());
  // 1500 + 1 + 1500 = 3001 characters: the limit applies to the expanded text, not to the three
  // typed.
  EXPECT_EQ(expand("V V"), "error 3");
  EXPECT_EQ(expand("V").size(), 1500u);
}

TEST_F(CmdExpand, PreScan) {
  aliasAdd("sm", "SHOW MEMORY");
  aliasAdd("al", "sm");
  char l1[CMD_LINE_MAX + 2] = "  sm /BYTE 100";
  EXPECT_EQ(cmdPreScanLine(l1), 0);
  EXPECT_STREQ(l1, "  SHOW MEMORY /BYTE 100");
  char l2[CMD_LINE_MAX + 2] = "al 100";
  EXPECT_EQ(cmdPreScanLine(l2), 0);
  EXPECT_STREQ(l2, "sm 100");  // replaced once
  char l3[CMD_LINE_MAX + 2] = "while 1";
  EXPECT_EQ(cmdPreScanLine(l3), 1);
  char l4[CMD_LINE_MAX + 2] = "ENDIF";
  EXPECT_EQ(cmdPreScanLine(l4), 0);
  char h[] = "DUMP";
  ASSERT_EQ(cmdMacroDefine(h, "GO"), 0);
  char l5[CMD_LINE_MAX + 2] = "dump 100";
  EXPECT_EQ(cmdPreScanLine(l5), 2);  // a macro hides the command
}

}  // namespace
