// Token reader: radix forms and their faults, character constants and
// strings, operators, the comment forms and line records, joined lines,
// rewinding, registers and operator words, reals and 64-bit integers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/tables.h"
#include "kzasm/token.h"
#include "test_support.h"

namespace {

using namespace kzasm;

struct Tok {
  uint32_t kind;
  uint32_t value;
  std::string text;
};

class TokenTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    STMinit();
  }
  void TearDown() override {
    TOKclose();
    AsmTest::TearDown();
  }

  // The tokens of one line up to its end, blanks skipped.
  std::vector<Tok> scan(const char* line) {
    TOKset_line(line);
    TOKset_skip_blanks(true);
    std::vector<Tok> out;
    for (int guard = 0; guard < 64; ++guard) {
      const Token* t = TOKnext();
      out.push_back({t->kind, t->value, TXTstr(t->text)});
      if (t->kind == kTokEnd) break;
    }
    return out;
  }
  Tok first(const char* line) { return scan(line).front(); }

  // Writes the intermediate file and opens the reader on it.
  void open_input(const std::string& content) {
    std::FILE* f = std::fopen("tok_input.i", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    AMwork_setname(kSlotIntermediate, "tok_input.i");
    TOKopen();
    TOKset_skip_blanks(true);
  }
};

// Lines are read as the C library's fgets reads them into a buffer of
// kTokBufferSize bytes: a NUL ends the text of its piece (so a line with
// one runs on into the next), and lines of any length, also across the
// reader's blocks, come whole.
TEST_F(TokenTest, LinesReadAsFgetsReadsThem) {
  const std::string longest(200000, 'A');  // beyond the reader's blocks
  std::string nul_past_piece = std::string(kTokBufferSize + 10, 'x');
  nul_past_piece[kTokBufferSize + 2] = '\0';  // in the second piece
  std::string input = "first\r\n" + longest + "\n" + std::string("ab\0cd\nef\n", 9) + nul_past_piece +
                      "\nnext\nlast";
  open_input(input);
  const std::vector<std::string> expected = {
      "first", longest, "abef", std::string(kTokBufferSize + 2, 'x') + "next", "last"};
  for (const std::string& line : expected) {
    ASSERT_EQ(TOKread_line(), static_cast<int32_t>(line.size()));
    EXPECT_EQ(std::string(TOKline()), line);
    // A name longer than the token's buffer comes whole too.
    if (line == longest) {
      EXPECT_EQ(std::string(TXTstr(TOKnext()->text)), longest);
    }
  }
  EXPECT_EQ(TOKread_line(), -1);
}

// The preprocessed text kept in memory is read like the file: its blocks
// join without a line end of their own.
TEST_F(TokenTest, TextKeptInMemoryReadsAsTheFile) {
  AMwork_setname(kSlotIntermediate, "tok_missing.i");  // never opened
  AMwork_keep_text(kSlotIntermediate, {"one\ntw", "o \\", "\nthree\n", "", "four"});
  TOKopen();
  const std::vector<std::string> expected = {"one", "two \nthree", "four"};
  for (const std::string& line : expected) {
    ASSERT_GE(TOKread_line(), 0);
    EXPECT_EQ(std::string(TOKline()), line);
  }
  EXPECT_EQ(TOKread_line(), -1);
  std::vector<kzasm::TextBlock> left;
  EXPECT_FALSE(AMwork_take_text(kSlotIntermediate, left)) << "the text is taken once";
}

TEST_F(TokenTest, IntegerRadixForms) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"0FFH", 255},  {"H'FF", 255}, {"0xFF", 255}, {"255", 255},   {"0B1H", 0xB1},
               {"0B", 0},      {"0b101", 5},  {"017", 15},   {"101B", 5},    {"17Q", 15},
               {"99D", 99},    {"Q'17", 15},  {"b'11", 3},   {"d'10", 10},   {"10UL", 10},
               {"7lu", 7},     {"0", 0},      {"0ffh", 255}, {"4294967295", 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Tok t = first(c.text);
    EXPECT_EQ(t.kind, kTokInteger);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.text, c.text);
  }
  EXPECT_EQ(output(), "");
}

TEST_F(TokenTest, MalformedAndTooLargeNumbers) {
  struct Case {
    const char* text;
    uint32_t kind;
    const char* message;
  } cases[] = {{"12G", kTokOther, "E4504A: Illegal number (12G)"},
               {"09", kTokOther, "E4504A: Illegal number (09)"},
               {"10LL", kTokOther, "E4504A: Illegal number (10LL)"},
               {"1AB", kTokOther, "E4504A: Illegal number (1AB)"},
               {"4294967296", kTokInteger, "E4510A: Constant too large (4294967296)"},
               {"0x100000000", kTokInteger, "E4510A: Constant too large (0x100000000)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Tok> toks = scan(c.text);
    EXPECT_EQ(toks[0].kind, c.kind);
    if (c.kind == kTokOther) {
      EXPECT_EQ(toks[0].value, 504u);
    }
    EXPECT_EQ(toks[1].kind, kTokEnd) << "the whole run is one token";
    EXPECT_NE(output().find(c.message), std::string::npos);
  }
}

TEST_F(TokenTest, CharacterConstants) {
  struct Case {
    const char* text;
    uint32_t value;
    const char* message;  // null: none
  } cases[] = {{"'AB'", 0x4142, nullptr},
               {"'\\x41'", 0x41, nullptr},
               {"'\\101'", 0x41, nullptr},
               {"'\\n\\t'", 0x0A09, nullptr},
               {"'\\N'", 'N', nullptr},
               {"'\\''", '\'', nullptr},
               {"'\\xZ'", 0x5A, nullptr},  // \x without a digit is 0, then Z
               {"'ABCDE'", 0x42434445, "E4510A: Constant too large ('ABCDE')"},
               {"'A\\x'", 0x4100, "E4107A"},
               {"'\\\\\\x'", 0x5C00, "E4107A"},
               {"'\\\\x'", 0x5C78, nullptr},
               {"'AB", 0x4142, "W1511A: Closing apostrophe missing\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Tok t = first(c.text);
    EXPECT_EQ(t.kind, kTokChar);
    EXPECT_EQ(t.value, c.value);
    const std::string out = output();
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
  uint32_t v = 0;
  EXPECT_EQ(TOKchar_value("\\x41\\102", 8, &v), 0);
  EXPECT_EQ(v, 0x4142u);
  EXPECT_EQ(TOKchar_value("ABCDE", 5, &v), -1);
}

TEST_F(TokenTest, StringsKeepEscapesAndCountContent) {
  TOKset_line("\"a\\\"b\" x");
  const Token* s = TOKnext();
  EXPECT_EQ(s->kind, kTokString);
  EXPECT_EQ(s->value, 4u);
  EXPECT_STREQ(TXTstr(s->text), "\"a\\\"b\"");
  char buf[16];
  EXPECT_EQ(TOKstring_copy(buf, sizeof buf, *TOKcurrent()), 4u);
  EXPECT_STREQ(buf, "a\\\"b");

  const Tok t = first("\"open");
  EXPECT_EQ(t.kind, kTokString);
  EXPECT_EQ(t.value, 4u);
  EXPECT_NE(output().find("W1506A: Closing double quote missing (\"open)"), std::string::npos);
}

TEST_F(TokenTest, OperatorsAndSingleCharacters) {
  const std::vector<Tok> toks = scan("a<<2>=b!=c&&d||e==f<=g>>h<i>j!k&l|m,($)@#");
  const uint32_t kinds[] = {kTokName, kTokShl, kTokInteger, kTokGe, kTokName, kTokNe, kTokName,
                            kTokLogAnd, kTokName, kTokLogOr, kTokName, kTokEq, kTokName, kTokLe,
                            kTokName, kTokShr, kTokName, '<', kTokName, '>', kTokName, '!',
                            kTokName, '&', kTokName, '|', kTokName, ',', '(', '$', ')', '@', '#',
                            kTokEnd};
  ASSERT_EQ(toks.size(), std::size(kinds));
  for (size_t i = 0; i < toks.size(); ++i) EXPECT_EQ(toks[i].kind, kinds[i]) << i;
}

TEST_F(TokenTest, CommentsAndStatementSeparators) {
  // "!" is an operator by default; with mnotop off it starts a comment.
  EXPECT_EQ(scan("a ! b").size(), 4u);
  g_opt[kOptNotOperator].value = 0;
  EXPECT_EQ(scan("a ! b").size(), 2u);
  g_opt[kOptNotOperator].value = 1;

  EXPECT_EQ(scan("a ; b").size(), 2u);
  EXPECT_EQ(scan("a // b").size(), 2u);
  EXPECT_EQ(scan("a /* b */ c").size(), 3u);
  EXPECT_EQ(scan("a / c").size(), 4u);

  // With mmultiop on, ";" ends the statement and the line goes on.
  g_opt[kOptMultiOp].value = 1;
  TOKset_line("NOP ; NOP");
  TOKset_skip_blanks(true);
  EXPECT_EQ(TOKnext()->kind, kTokName);
  EXPECT_EQ(TOKnext()->kind, kTokEnd);
  EXPECT_FALSE(TOKline_finished());
  EXPECT_EQ(TOKnext()->kind, kTokName);
  EXPECT_EQ(TOKnext()->kind, kTokEnd);
  EXPECT_TRUE(TOKline_finished());
}

TEST_F(TokenTest, LineRecordsOnlyAtTheStartOfALine) {
  Tok t = first(";C>12 \"file.c\"");
  EXPECT_EQ(t.kind, kTokRecord);
  EXPECT_EQ(t.value, 2u);
  EXPECT_EQ(t.text, "12 \"file.c\"");
  EXPECT_EQ(first(";E>").value, 12u);
  EXPECT_EQ(first(" ;M>x").kind, kTokEnd);
  EXPECT_EQ(first(";Z>x").kind, kTokEnd);
  g_opt[kOptNotOperator].value = 0;
  EXPECT_EQ(first("!S>x").kind, kTokRecord);
}

TEST_F(TokenTest, JoinedLinesAndBlockCommentsAcrossLines) {
  AMfile_add("src.asm", 0);
  open_input("a \\\nb\nx /* one\ntwo */ y\nlast");
  ASSERT_GT(TOKread_line(), 0);
  EXPECT_EQ(TOKline_count(), 2u);
  const uint32_t before = AMline_total();
  EXPECT_EQ(TOKnext()->kind, kTokName);
  EXPECT_EQ(std::string(TXTstr(TOKnext()->text)), "b");
  EXPECT_EQ(AMline_total(), before + 1) << "the joined line feed counts a line";
  EXPECT_EQ(TOKnext()->kind, kTokEnd);

  // A block comment left open at the end of a line goes on in the next.
  ASSERT_GT(TOKread_line(), 0);
  EXPECT_EQ(std::string(TXTstr(TOKnext()->text)), "x");
  EXPECT_EQ(TOKnext()->kind, kTokEnd);
  ASSERT_GT(TOKread_line(), 0);
  EXPECT_EQ(std::string(TXTstr(TOKnext()->text)), "y");
  ASSERT_GT(TOKread_line(), 0);
  EXPECT_EQ(std::string(TOKline()), "last");
  EXPECT_EQ(TOKread_line(), -1);
  EXPECT_TRUE(TOKend_of_input());
  EXPECT_EQ(TOKnext()->kind, kTokEnd);
}

// A token is stamped with the line it starts on: after blanks that hold a
// joined line feed, the next line, whether the blanks are delivered or
// skipped.
TEST_F(TokenTest, TokensAfterAJoinedLineFeedCarryTheNextLine) {
  AMfile_add("src.asm", 0);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    open_input("a \\\n  b,c\n");
    TOKset_skip_blanks(skip);
    ASSERT_GT(TOKread_line(), 0);
    const uint32_t first = AMline_total();
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const Token* t = TOKnext(); t->kind != kTokEnd; t = TOKnext()) got.emplace_back(TXTstr(t->text), t->line2);
    std::vector<std::pair<std::string, uint32_t>> want = {{"a", first}, {"b", first + 1}, {",", first + 1}, {"c", first + 1}};
    if (!skip) want.insert(want.begin() + 1, {" ", first});
    EXPECT_EQ(got, want);
    TOKclose();
  }
}

TEST_F(TokenTest, RewindRereadsWithoutRepeatingMessages) {
  TOKset_line("x, 12G");
  TOKset_skip_blanks(true);
  TOKnext();
  TOKnext();
  TOKset_mark(3);
  EXPECT_EQ(TOKnext()->kind, kTokOther);
  ASSERT_EQ(TOKrewind(3), 0);
  EXPECT_EQ(TOKnext()->kind, kTokOther);
  const std::string out = output();
  EXPECT_EQ(out.find("4504A"), out.rfind("4504A"));
  EXPECT_NE(out.find("4504A"), std::string::npos);
}

TEST_F(TokenTest, RegistersOperatorWordsAndLocationWord) {
  SYMdef_register("R1", 1, 2, 0);
  SYMdef_keyword("SIZEOF", kSymOperatorFirst);
  SYMdef_keyword("LOC", kSymLocation);
  const std::vector<Tok> toks = scan("r1 sizeof Loc r1x");
  EXPECT_EQ(toks[0].kind, kTokRegister);
  EXPECT_EQ(toks[0].value, 0x20001u);
  EXPECT_EQ(toks[1].kind, kTokOperatorWord);
  EXPECT_EQ(toks[1].value, 0u);
  EXPECT_EQ(toks[2].kind, kTokLocation);
  EXPECT_EQ(toks[3].kind, kTokName);
}

// Names are folded and hashed as they are read; short ones are answered
// from the recent look-ups, long ones from the line. Either way a name in
// any case finds its symbol, and one byte more or less does not.
TEST_F(TokenTest, NamesOfEveryLengthFindTheirSymbols) {
  for (const size_t n : {size_t{2}, size_t{15}, size_t{16}, size_t{17}, size_t{63}, size_t{64}, size_t{65}, size_t{200}}) {
    SCOPED_TRACE(n);
    std::string upper, lower;
    for (size_t i = 0; i < n; ++i) {
      upper += static_cast<char>('A' + (i + n) % 26);
      lower += static_cast<char>('a' + (i + n) % 26);
    }
    SYMdef_register(upper.c_str(), static_cast<uint32_t>(n), 1, 0);
    for (int twice = 0; twice < 2; ++twice) {
      const std::string line = lower + " " + upper + "_ " + upper.substr(0, n - 1) + " " + upper;
      const std::vector<Tok> toks = scan(line.c_str());
      ASSERT_EQ(toks.size(), 5u);
      EXPECT_EQ(toks[0].kind, kTokRegister);
      EXPECT_EQ(toks[0].value, 0x10000u | static_cast<uint32_t>(n));
      EXPECT_EQ(toks[0].text, lower);
      EXPECT_EQ(toks[1].kind, kTokName);
      EXPECT_EQ(toks[1].text, upper + "_");
      EXPECT_EQ(toks[2].kind, kTokName);
      EXPECT_EQ(toks[3].kind, kTokRegister);
      EXPECT_EQ(toks[3].text, upper);
      EXPECT_EQ(toks[4].kind, kTokEnd);
    }
  }
}

// The look past the blanks after an operation reads what a mark, a token
// and a rewind read; it declines where that token is no plain blank run
// and not the end of the line.
TEST_F(TokenTest, BlankAheadReadsAsMarkNextAndRewind) {
  for (const char* line : {"op  x", "op\t,y", "op ", "op:", "op", "op \n x", "op /* c */ x"}) {
    SCOPED_TRACE(line);
    auto state = [] {
      const Token* t = TOKcurrent();
      return std::to_string(t->kind) + "/" + TXTstr(t->text) + "/" + std::to_string(TOKcolumn()) + "/" +
             std::to_string(TOKcolumn_before()) + "/" + std::to_string(TOKline_finished());
    };
    TOKset_line(line);
    TOKset_skip_blanks(false);
    TOKnext();
    TOKset_mark(11);
    TOKnext();
    TOKrewind(11);
    const std::string want = state();
    const std::string rest_want = TXTstr(TOKnext()->text);

    TOKset_line(line);
    TOKnext();
    const bool taken = TOKblank_ahead(11);
    const std::string plain(line);
    EXPECT_EQ(taken, plain != "op:" && plain != "op \n x");
    if (!taken) continue;
    EXPECT_EQ(state(), want);
    EXPECT_EQ(TXTstr(TOKnext()->text), rest_want);
  }
}

TEST_F(TokenTest, RealConstants) {
  struct Case {
    const char* text;
    bool real_context;
    uint32_t kind;
    uint32_t value;
    const char* token_text;
  } cases[] = {{"1.5E3", true, kTokReal, kRealPrecNone, "1.5E3"},
               {"-2.0d-1", true, kTokReal, kRealPrecD, "-2.0d-1"},
               {".5S0", true, kTokReal, kRealPrecS, ".5S0"},
               {"3X2f", true, kTokReal, kRealPrecX, "3X2f"},
               {"12", true, kTokReal, 0, "12"},
               {"1.5.", true, kTokReal, 0, "1.5"},
               {"12H", true, kTokInteger, 0, "12H"},
               {"1.5Z", true, kTokOther, 504, "1.5Z"},
               {"1E", true, kTokOther, 504, "1E"},
               {"0R1.25", false, kTokReal, 0, "0R1.25"},
               {"F'2.5", false, kTokReal, 0, "F'2.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TOKset_real_context(c.real_context);
    const Tok t = first(c.text);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.text, c.token_text);
  }
  TOKset_real_context(false);
}

TEST_F(TokenTest, LongIntegers) {
  TOKset_long_context(true);
  TOKset_line("0x123456789ABCDEF0 18446744073709551616 12G");
  TOKset_skip_blanks(true);
  const Token* t = TOKnext();
  EXPECT_EQ(t->kind, kTokLong);
  EXPECT_EQ(t->long_value[1], 0x9ABCDEF0u);
  EXPECT_EQ(t->long_value[2], 0x12345678u);
  EXPECT_EQ(TOKnext()->kind, kTokLong);
  EXPECT_NE(output().find("E4510A"), std::string::npos);
  EXPECT_EQ(TOKnext()->kind, kTokOther);
  EXPECT_NE(output().find("E4504A"), std::string::npos);
  TOKset_long_context(false);
}

}  // namespace
