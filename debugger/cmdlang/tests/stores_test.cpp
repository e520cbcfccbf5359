// The alias, variable and macro stores, macro headers and bodies, macro
// calls through the fake core's batch executor, and the shared handler
// services.
#include "fixture.h"

namespace {

// The absolute counts in these tests hold only if the stores are empty when a test starts, so a
// test must not rely on entries another one left.
class CmdStores : public CmdTest {};

TEST_F(CmdStores, AliasesAndVariables) {
  EXPECT_EQ(aliasAdd("sm", "SHOW MEMORY"), 0);
  // Names match without regard to case, so SM collides with sm and gives 271. The first text
  // stays, as the later lookup of Sm shows.
  EXPECT_EQ(aliasAdd("SM", "x"), 271);
  EXPECT_EQ(aliasAdd("d", "DUMP"), 0);
  EXPECT_EQ(aliasAdd("g", "GO"), 0);
  // Positions run from the newest entry to the oldest: after sm, d, g the order is g, d, sm, and
  // position 3 is past the end.
  EXPECT_STREQ(cmdAliasNameAt(0), "g");
  EXPECT_STREQ(cmdAliasNameAt(2), "sm");
  EXPECT_EQ(cmdAliasNameAt(3), nullptr);
  EXPECT_EQ(cmdAliasCount(), 3);
  EXPECT_STREQ(aliasFind("Sm"), "SHOW MEMORY");
  EXPECT_EQ(aliasDelete("none"), 272);
  EXPECT_EQ(aliasDelete("d"), 0);
  EXPECT_EQ(cmdAliasCount(), 2);
  EXPECT_EQ(cmdAliasSet("bad", "a\x01"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 261);
  dbgClearErrors();
  EXPECT_EQ(cmdAliasSet("tab", "a\tb"), 0);
  EXPECT_EQ(cmdAliasSet("cut", "a\x82"), -1);  // a two-byte character cut off
  EXPECT_EQ(cmdAliasSet("tab", "x"), -1);
  // Errors are kept in the order raised. Since the last clear the cut character took position 0,
  // so the duplicate name is at position 1.
  EXPECT_EQ(dbgGetErrorCode(1), 271);

  EXPECT_EQ(varSet("N", "1"), 0);
  EXPECT_EQ(varSet("M", "2"), 0);
  // Setting n replaces N instead of adding a third entry. The entry takes the new spelling and
  // moves to the front, ahead of M.
  EXPECT_EQ(varSet("n", "3"), 0);
  EXPECT_EQ(cmdVarCount(), 2);
  EXPECT_STREQ(cmdVarNameAt(0), "n");
  EXPECT_STREQ(varFind("N"), "3");
  const char *name, *text;
  varIterStart();
  varIterNext(&name, &text);
  EXPECT_STREQ(text, "3");
  // Two variables exist, so the third step runs off the end and reports that with a null name.
  varIterNext(&name, &text);
  varIterNext(&name, &text);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(cmdVarDelete(nullptr), 0);
  EXPECT_EQ(cmdVarCount(), 0);
}

TEST_F(CmdStores, MacroHeaders) {
  // The header must be a writable array, because parsing cuts it after the macro name.
  char h1[] = "CALC a, b";
  char params[64];
  ASSERT_EQ(cmdMacroParseHeader(h1, params, sizeof params, 0), 0);
  EXPECT_STREQ(h1, "CALC");
  // Each parameter name ends in a zero byte and 0xFF closes the list. The explicit length 5 is
  // needed because the zeros would otherwise end the comparison string early.
  EXPECT_EQ(std::string(params, 5), std::string("a\0b\0\xFF", 5));
  EXPECT_EQ(macroAddLine(nullptr), 0);
  EXPECT_EQ(macroParamCount("calc"), 2);
  char h2[] = "CALC2 a,";
  EXPECT_EQ(cmdMacroParseHeader(h2, params, sizeof params, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 7);
  dbgClearErrors();
  char h3[] = "CALC3 a b";
  EXPECT_EQ(cmdMacroParseHeader(h3, params, sizeof params, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 7);
  dbgClearErrors();
  char h4[] = "CALC a";
  EXPECT_EQ(cmdMacroParseHeader(h4, params, sizeof params, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 262);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "CALC");
  char h5[] = "   ";
  dbgClearErrors();
  EXPECT_EQ(cmdMacroParseHeader(h5, params, sizeof params, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 518);
}

TEST_F(CmdStores, MacroBodies) {
  char h[] = "TWO x";
  ASSERT_EQ(cmdMacroDefine(h, "  DUMP x\r\n\r\n\r\n   GO\r\n  "), 0);
  const char* body = cmdMacroBody("TWO");
  ASSERT_NE(body, nullptr);
  // Blank lines vanish and indentation is trimmed. That leaves 6 + 1 bytes for DUMP x, 2 + 1 for
  // GO and 1 for the end mark, 11 in all.
  EXPECT_EQ(std::string(body, cmdMultiTextLength(body)), std::string("DUMP x\0GO\0\xFF", 11));
  EXPECT_EQ(cmdMacroCount(), 1);
  char e[] = "EMPTY";
  // A body of nothing but blanks fails, and the name its header introduced must not stay behind.
  EXPECT_EQ(cmdMacroDefine(e, "  \r\n \r\n"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 5);
  EXPECT_EQ(macroParamCount("EMPTY"), -1);
  EXPECT_EQ(cmdMacroCount(), 1);
  EXPECT_STREQ(cmdMacroNameAt(0), "TWO");
  EXPECT_EQ(cmdMacroNameAt(1), nullptr);
  cmdResetW();
  EXPECT_EQ(cmdMacroCount(), 0);
  EXPECT_EQ(macroDeleteAll(), -1);
}

TEST_F(CmdStores, MacroCallsPassTheirArguments) {
  char h[] = "CALC a, b, c";
  ASSERT_EQ(cmdMacroDefine(h, "DUMP a\rDUMP b\rDUMP c"), 0);
  std::vector<std::string> script = {"CALC 1, , 3"};
  EXPECT_EQ(core.runBatch(script), 0);
  ASSERT_EQ(core.ran.size(), 3u);
  // The lines are recorded before expansion; the parse saw 1, nothing, 3.
  EXPECT_EQ(core.ran[0].line, "DUMP a");
  char h2[] = "KEEP a, b, c";
  // The bars keep the empty second argument visible: 1, nothing and 3 give 1||3.
  ASSERT_EQ(cmdMacroDefine(h2, "SET VARIABLE R = a|b|c"), 0);
  core.runBatch({"KEEP 1, , 3"});
  EXPECT_STREQ(varFind("R"), "1||3");
}

TEST_F(CmdStores, SelfCallingMacroStopsAtTheNinthLevel) {
  char h[] = "SELF";
  ASSERT_EQ(cmdMacroDefine(h, "SHOW RADIX\rSELF"), 0);
  EXPECT_EQ(core.runBatch({"SELF"}), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 257);
  // Each level runs SHOW RADIX once before it calls itself, and macro calls are not recorded.
  // Eight entries therefore mean eight levels ran and the ninth call was refused.
  EXPECT_EQ(core.ran.size(), 8u);
}

TEST(CmdServices, TextAccessAndAdding) {
  char out[32];
  EXPECT_EQ(cmdCopyPadded("abc", 8, out) - out, 8);
  EXPECT_EQ(std::string(out, 8), "abc     ");
  // The width is a minimum: ten characters in a field of eight are written whole, so the buffer
  // must have room for the longer text.
  EXPECT_EQ(cmdCopyPadded("0123456789", 8, out) - out, 10);
  uint16_t q[7] = {QUAL_READ, QUAL_WRITE, 0, 0, 0, 0, 0};
  CmdParsed p{};
  p.quals = q;
  p.qualCount = 2;
  EXPECT_EQ(cmdAccessFromQualifiers(&p, 7), 3);
  q[0] = QUAL_INACCESSIBLE, q[1] = 0, p.qualCount = 1;
  // An explicit 0 must stay distinct from no qualifier at all, which returns the default passed
  // in, here 7.
  EXPECT_EQ(cmdAccessFromQualifiers(&p, 7), 0);
  q[0] = 0, p.qualCount = 0;
  EXPECT_EQ(cmdAccessFromQualifiers(&p, 7), 7);
  uint32_t w = 0xFFFFFFF0;
  // 0xFFFFFFF0 + 0x20 would wrap to 0x10, so the sum is refused and the operand keeps its value.
  // Adding 0xF just reaches 0xFFFFFFFF and is accepted.
  EXPECT_EQ(cmdAddNoOverflow(&w, 0x20), 1);
  EXPECT_EQ(w, 0xFFFFFFF0u);
  EXPECT_EQ(cmdAddNoOverflow(&w, 0xF), 0);
  EXPECT_EQ(w, 0xFFFFFFFFu);
  TargetAddress a{0x1234, 0, 0}, b{};
  cmdSetDisasmNext(&a);
  cmdGetDisasmNext(&b);
  EXPECT_EQ(b.offset, 0x1234u);
}

TEST_F(CmdStores, NotFoundLine) {
  cmdPutNotFound();
  ASSERT_EQ(core.lines.size(), 1u);
  EXPECT_EQ(core.lines[0], "Not found");
}

}  // namespace
