// Expressions: parsing with precedence and folding, the error codes with
// their messages, nesting limits, and evaluation with label differences,
// regrouping, forward references, classes and the encoders' builders.
#include <gtest/gtest.h>

#include <string>

#include "kzasm/expr.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "test_support.h"

namespace {

using namespace kzasm;

// Runs expression texts through the parser and evaluator against symbols and sections built by
// hand. The token line, the current section and g_run.phase are shared state outside the records,
// so the helpers set them up and tests that change the phase put it back to 0.
class ExprTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    STMinit();
    // Names are registered in upper case; the cases also write "sizeof" and "r1" and expect them
    // to be recognised. Register errors keep the spelling of the source.
    SYMdef_keyword("SIZEOF", kSymOperatorFirst);
    SYMdef_register("R1", 1, 0, 0);
  }
  void TearDown() override {
    // Records are released before the token reader and the base fixture are shut down, the reverse
    // of the order in SetUp.
    for (ExprRecord* r : records_) EXPRfree(r);
    TOKclose();
    AsmTest::TearDown();
  }

  // The record is kept whatever the return code, because a failed parse returns one too. A test
  // may therefore reuse the same pointer for its next parse without losing the earlier record.
  int parse(const std::string& text, ExprRecord** out) {
    TOKset_line(text.c_str());
    const int rc = EXPRparse(out, 0);
    records_.push_back(*out);
    return rc;
  }

  // Sections made here have type kSecCode whatever their name, "DATA" included. The start address
  // counts only for a section that is not relocatable.
  AsmSection* section(const char* name, bool relocatable, uint32_t start = 0) {
    AsmSection* s = nullptr;
    SECopen(name, &s);
    SECset_type(s, kSecCode, relocatable);
    if (!relocatable) SECset_base(start, s);
    return s;
  }
  // A label takes its value from the current section's location, so both are set before the
  // definition. Both stay changed afterwards: a test that needs another value for "$" must set the
  // location after its last label_at.
  AsmSymbol* label_at(const char* name, AsmSection* s, uint32_t location) {
    SECset_current(s);
    s->location = location;
    AsmSymbol* sym = nullptr;
    EXPECT_EQ(SYMdef_label(name, &sym), 0);
    return sym;
  }

  // Ends the current source line: what follows is a later statement.
  void next_line() {
    // Called between defining a symbol and parsing an expression that uses it, so that the use
    // lies on a later line than the definition.
    STMadd_pending_lines(1);
    STMfinish_line();
  }

  // Owns the records until TearDown. Tests that call a parser entry directly, not through parse(),
  // must add the record themselves, and only once, since each entry is freed.
  std::vector<ExprRecord*> records_;
};

TEST_F(ExprTest, ConstantsFoldWhileParsing) {
  struct Case {
    const char* text;
    // Negative results appear as 32-bit two's complement: 3-5 is 0xFFFFFFFE, and -7/2 rounds
    // towards zero to -3, 0xFFFFFFFD. Signedness follows the way an operand is written: -8>>1
    // keeps the sign and gives 0xFFFFFFFC, while 0xFFFFFFF8>>1, the same bits, gives 0x7FFFFFFC.
    // "&" binds tighter than "^", so 6&3^1 is 2^1 = 3. A shift by 32 gives 0.
    uint32_t value;
  } cases[] = {{"1+2*3", 7},          {"(1+2)*3", 9},        {"-(-5)", 5},
               {"~0", 0xFFFFFFFFu},   {"10-2-3", 5},         {"2*3+4*5", 26},
               {"1<<4|1", 17},        {"7%3", 1},            {"1==1&&2>1", 1},
               {"!0", 1},             {"0x10>>2", 4},        {"-8>>1", 0xFFFFFFFCu},
               {"0xFFFFFFF8>>1", 0x7FFFFFFCu}, {"1<<32", 0}, {"-1<0", 1},
               {"0xFFFFFFFF<0", 0},   {"'A'+1", 0x42},       {"3-5", 0xFFFFFFFEu},
               {"-7/2", 0xFFFFFFFDu}, {"1||0", 1},           {"6&3^1", 3},
               {"2+3 ,9", 5},         {"-+-2", 2},           {"1 <= 1 != 0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExprRecord* r = nullptr;
    ASSERT_EQ(parse(c.text, &r), 0);
    ASSERT_NE(r->items, nullptr);
    EXPECT_EQ(r->items[0].kind, kItemConst);
    // The first item is also the last one, which shows that the whole expression was folded and no
    // operator item was left.
    EXPECT_EQ(r->items[0].last, 1);
    EXPECT_EQ(r->items[0].w[0], c.value);
    EXPECT_EQ(r->symbolic, 0);
  }
}

TEST_F(ExprTest, ParseErrorsAndTheirMessages) {
  struct Case {
    const char* text;
    int code;
    uint32_t message;
    const char* error_text;  // null: none
  } cases[] = {{"", kExprErrEmpty, 501, nullptr},
               {"()", kExprErrEmptyParen, 515, ")"},
               {"(1", kExprErrNoClose, 517, nullptr},
               {"1+", kExprErrToken, 516, nullptr},
               {"1+*2", kExprErrToken, 516, "*"},
               {"R1+1", kExprErrRegister, 514, "R1"},
               {"2+r1", kExprErrRegister, 514, "r1"},
               {"sizeof 1", kExprErrSizeof, 528, "absolute value"},
               {"sizeof $", kExprErrSizeof, 528, "$"},
               {"\"str\"", kExprErrToken, 516, "\"str\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExprRecord* r = nullptr;
    EXPECT_EQ(parse(c.text, &r), c.code);
    EXPECT_NE(r, nullptr) << "a record is returned in every case";
    EXPECT_EQ(EXPRmessage(), c.message);
    // A row with a null error_text leaves EXPRtext unchecked.
    if (c.error_text) {
      ASSERT_NE(EXPRtext(), nullptr);
      EXPECT_STREQ(EXPRtext(), c.error_text);
    }
  }
  // A long text keeps its first 29 characters and "..".
  const std::string forty(40, 'n');
  // Forty characters come back as 29 plus the two dots, 31 in all.
  EXPRerror(kExprErrToken, forty.c_str());
  EXPECT_EQ(std::string(EXPRtext()), std::string(29, 'n') + "..");
  // An empty text replaces the one stored by the call before, and EXPRtext then gives null, not an
  // empty string.
  EXPRerror(kExprErrToken, "");
  EXPECT_EQ(EXPRtext(), nullptr);
}

TEST_F(ExprTest, DivisionByZeroCompletesTheRecord) {
  ExprRecord* r = nullptr;
  EXPECT_EQ(parse("7/0", &r), kExprErrDivZero);
  EXPECT_EQ(EXPRmessage(), 512u);
  EXPECT_EQ(r->items[0].w[0], 0u);
  // The failed division counts as 0 and parsing goes on, so the record holds 0+1 = 1 while the
  // return code still reports the error.
  EXPECT_EQ(parse("(7/0)+1", &r), kExprErrDivZero);
  EXPECT_EQ(r->items[0].w[0], 1u);
}

TEST_F(ExprTest, NestingLimitAndEndingTokens) {
  ExprRecord* r = nullptr;
  // The parentheses are balanced in both texts, so depth alone makes the difference: 63 levels
  // pass and 64 overflow.
  EXPECT_EQ(parse(std::string(63, '(') + "1" + std::string(63, ')'), &r), 0);
  EXPECT_EQ(r->items[0].w[0], 1u);
  EXPECT_EQ(parse(std::string(64, '(') + "1" + std::string(64, ')'), &r), kExprErrOverflow);
  EXPECT_EQ(EXPRmessage(), 513u);

  // An unmatched ")" ends the expression and stays current.
  EXPECT_EQ(parse("1+2) x", &r), 0);
  EXPECT_EQ(r->items[0].w[0], 3u);
  EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>(')'));
  EXPECT_EQ(parse("4,5", &r), 0);
  EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>(','));
}

// A one-operand expression is made without the operator parser; in
// parentheses the same expression goes through it, and both records must
// be alike. The current-token entry starts at a token already read.
TEST_F(ExprTest, OneOperandRecordsMatchTheOperatorParser) {
  AsmSection* text = section("TEXT", true);
  label_at("L1", text, 0x10);
  // Spare slots are asked for so that the slot_count comparison below also covers the room each
  // path reserves. The setting outlasts a parse and is put back to 0 after the loop.
  EXPRset_spare_slots(2);
  for (const char* e : {"5", "-5", "~5", "!0", "+7", "L1", "-L1", "~L1", "$", "-$", "LATER", "-LATER", "'A'"}) {
    SCOPED_TRACE(e);
    ExprRecord* quick = nullptr;
    ExprRecord* full = nullptr;
    // The comma must end the expression with R1 unread; a register taken as an operand would give
    // kExprErrRegister.
    ASSERT_EQ(parse(std::string(e) + ",R1", &quick), 0);
    EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>(','));
    ASSERT_EQ(parse(std::string("(") + e + ")", &full), 0);
    EXPECT_EQ(EXPRequal(quick, full), 1);
    EXPECT_EQ(quick->slot_count, full->slot_count);
    EXPECT_EQ(quick->symbolic, full->symbolic);
    EXPECT_EQ(quick->symbolic_count, full->symbolic_count);
    EXPECT_EQ(quick->flags, full->flags);
    EXPECT_EQ(AMexp_length(quick->items), AMexp_length(full->items));
  }
  EXPRset_spare_slots(0);

  // Going on past the operand: the operator parser takes over with what
  // has been read.
  ExprRecord* r = nullptr;
  // The sign belongs to the first operand only: (-2)*3 is -6, 0xFFFFFFFA. In the next case it
  // applies to the whole parenthesis, giving -3, 0xFFFFFFFD.
  EXPECT_EQ(parse("-2*3", &r), 0);
  EXPECT_EQ(r->items[0].w[0], 0xFFFFFFFAu);
  EXPECT_EQ(parse("-(1+2)", &r), 0);
  EXPECT_EQ(r->items[0].w[0], 0xFFFFFFFDu);
  EXPECT_EQ(parse("- R1", &r), kExprErrRegister);

  TOKset_line("X 4*2+1,2");
  // The first call reads X and the second reads 4, which is where EXPRparse_current starts: 4*2+1
  // = 9, stopping at the comma. EXPRparse differs in reading its first token itself, so parse()
  // makes no such calls.
  TOKnext();
  TOKnext();
  ASSERT_EQ(EXPRparse_current(&r, 0), 0);
  records_.push_back(r);
  EXPECT_EQ(AMexp_length(r->items), 1u);
  EXPECT_EQ(r->items[0].w[0], 9u);
  EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>(','));
}

TEST_F(ExprTest, SizeofUseIsRemembered) {
  AsmSection* s = nullptr;
  SECopen("S", &s);
  ExprRecord* r = nullptr;
  EXPECT_EQ(parse("sizeof S", &r), 0);
  EXPECT_NE(EXPRcheck_sizeof(), 0);
  EXPECT_EQ(EXPRmessage(), 539u);
  // A parse without sizeof clears what the previous one remembered, so the check speaks only for
  // the latest expression.
  EXPECT_EQ(parse("S", &r), 0);
  EXPECT_EQ(EXPRcheck_sizeof(), 0);
}

TEST_F(ExprTest, EvaluationClassesAndValues) {
  AsmSection* data = section("DATA", true);
  label_at("D1", data, 0x8);
  AsmSection* abs = section("ABS", false, 0x1000);
  label_at("A1", abs, 0x1008);
  AsmSection* text = section("TEXT", true);
  label_at("L1", text, 0x10);
  label_at("L2", text, 0x30);
  // This is the value of "$" in the cases, set after the labels because label_at moved the
  // location to 0x30. So $-L1 is 0x40-0x10 = 0x30, and L2-$ is 0x30-0x40 = 0xFFFFFFF0.
  text->location = 0x40;

  struct Case {
    const char* text;
    int kind;
    // Unused for kExpComplex rows. A difference is absolute only when both labels share a section:
    // L2-L1 gives 0x20, but L1-D1 stays complex. Labels of the section with a fixed base act as
    // plain numbers, so A1+1 is 0x1009.
    uint32_t value;  // the constant, or the offset of a relocatable value
  } cases[] = {{"L2-L1", kExpAbsolute, 0x20},   {"L1-D1", kExpComplex, 0},
               {"L1+4", kExpReloc, 0x14},       {"4+L1", kExpReloc, 0x14},
               {"L1-4", kExpReloc, 0x0C},       {"4-L1", kExpComplex, 0},
               {"(L1+2)+3", kExpReloc, 0x15},   {"(L1-2)+3", kExpReloc, 0x11},
               {"(L1+8)-2", kExpReloc, 0x16},   {"$-L1", kExpAbsolute, 0x30},
               {"L2-$", kExpAbsolute, 0xFFFFFFF0u}, {"$-$", kExpAbsolute, 0},
               {"L1+L2", kExpComplex, 0},       {"A1+1", kExpAbsolute, 0x1009},
               {"$+2", kExpReloc, 0x42},        {"2+$", kExpReloc, 0x42},
               {"L1", kExpReloc, 0x10},         {"(L2-L1)*2+1", kExpAbsolute, 0x41},
               {"-(-L1)", kExpReloc, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExprRecord* r = nullptr;
    ASSERT_EQ(parse(c.text, &r), 0);
    SECset_current(text);
    EXPECT_EQ(AMexp_eval(r), 0);
    EXPECT_EQ(AMexp_kind(r), c.kind);
    if (c.kind == kExpAbsolute) {
      uint32_t v = 0;
      EXPECT_EQ(AMexp_absval(r, &v), 1);
      EXPECT_EQ(v, c.value);
    } else if (c.kind == kExpReloc) {
      AsmSection* sec = nullptr;
      uint32_t k = 0;
      EXPECT_EQ(AMexp_reloc(r, &sec, &k), c.value);
      EXPECT_EQ(sec, text);
      EXPECT_EQ(k, 3u);
    }
  }
  EXPECT_EQ(output(), "") << "no message for defined symbols";
}

TEST_F(ExprTest, ForwardReferencesAndUndefinedSymbols) {
  AsmSection* text = section("TEXT", true);
  ExprRecord* fwd = nullptr;
  ASSERT_EQ(parse("LATER+4", &fwd), 0);
  EXPECT_TRUE(fwd->flags & kExprForward) << "undefined when parsed";
  AsmSymbol* later = label_at("LATER", text, 0x20);
  // Moves the definition behind the line of the expression, which makes the reference a forward
  // one.
  later->def_line = 100;  // defined further down the source

  EXPECT_EQ(AMexp_eval(fwd), 0);
  EXPECT_EQ(AMexp_kind(fwd), kExpForward);
  // The same record is evaluated again; only the phase has changed, and the reference now resolves
  // to a relocatable value.
  g_run.phase = kPhaseOSY;
  EXPECT_EQ(AMexp_eval(fwd), 0);
  EXPECT_EQ(AMexp_kind(fwd), kExpReloc);
  g_run.phase = 0;

  // The undefined-symbol warning comes once per record.
  ExprRecord* undef = nullptr;
  ASSERT_EQ(parse("NOWHERE+1", &undef), 0);
  EXPECT_EQ(AMexp_eval(undef), 0);
  // The second evaluation is there to provoke a repeated warning.
  EXPECT_EQ(AMexp_eval(undef), 0);
  EXPECT_EQ(AMexp_kind(undef), kExpComplex);
  const std::string out = output();
  EXPECT_NE(out.find("W1527A: Undefined symbol (NOWHERE)"), std::string::npos) << out;
  // The first and last positions agree when the number occurs once; the check before it rules out
  // that both searches found nothing.
  EXPECT_EQ(out.find("1527A"), out.rfind("1527A"));
  EXPECT_EQ(out.find("LATER"), std::string::npos);
}

TEST_F(ExprTest, EvaluationErrorsGoOnOrStop) {
  AsmSection* text = section("TEXT", true);
  label_at("L1", text, 0x10);
  label_at("L2", text, 0x30);
  ExprRecord* r = nullptr;
  // The labels keep this from being folded, so parsing succeeds and the zero divisor shows up in
  // evaluation. The quotient counts as 0 and the result is 0+1 = 1, still absolute.
  ASSERT_EQ(parse("((L2-L1)/0)+1", &r), 0);
  EXPECT_EQ(AMexp_eval(r), kExprErrDivZero);
  EXPECT_EQ(EXPRmessage(), 512u);
  uint32_t v = 0;
  EXPECT_EQ(AMexp_kind(r), kExpAbsolute);
  EXPECT_EQ(r->work[0].w[0], 1u);

  AsmSymbol* rl = nullptr;
  SYMdef_reg("RL", &rl);
  next_line();
  ASSERT_EQ(parse("RL+1", &r), 0);
  EXPECT_EQ(AMexp_eval(r), kExprErrRegList);
  EXPECT_EQ(EXPRmessage(), 519u);
  EXPECT_STREQ(EXPRtext(), "RL");
  // Unlike the division by zero, a register list leaves no usable value: the record is marked as
  // an error and AMexp_absval returns 0.
  EXPECT_TRUE(r->flags & kExprError);
  EXPECT_EQ(AMexp_absval(r, &v), 0);

  // The parser accepts any symbol after sizeof, and a label is refused only on evaluation; "sizeof
  // 1" already fails while parsing.
  ASSERT_EQ(parse("sizeof L1", &r), 0);
  EXPECT_EQ(AMexp_eval(r), kExprErrSizeof);
  EXPECT_EQ(EXPRmessage(), 528u);
}

TEST_F(ExprTest, SizeofOfStructuresAndSections) {
  AsmSection* st = nullptr;
  SECopen("STR", &st);
  SECset_type(st, kSecDummy, true);
  st->size = 12;
  AsmSection* text = section("TEXT", true);
  next_line();
  ExprRecord* r = nullptr;
  ASSERT_EQ(parse("sizeof STR", &r), 0);
  EXPECT_EQ(AMexp_eval(r), 0);
  // The structure's size is not taken before kPhaseOSY, even though it was defined on an earlier
  // line and its size is already set.
  EXPECT_EQ(AMexp_kind(r), kExpForward);
  g_run.phase = kPhaseOSY;
  uint32_t v = 0;
  EXPECT_EQ(AMexp_absval(r, &v), 1);
  EXPECT_EQ(v, 12u);
  g_run.phase = 0;
  ASSERT_EQ(parse("sizeof TEXT", &r), 0);
  EXPECT_EQ(AMexp_eval(r), 0);
  EXPECT_EQ(AMexp_kind(r), kExpComplex);
  (void)text;
}

TEST_F(ExprTest, BuildersAndEquality) {
  AsmSection* text = section("TEXT", true);
  label_at("L1", text, 0x10);
  label_at("L2", text, 0x30);
  text->location = 0x40;
  ExprRecord* r = nullptr;
  ASSERT_EQ(parse("L2", &r), 0);
  // Appends two items, the location and the operator, so the length goes from 1 to 3 and the value
  // is 0x30-0x40 = 0xFFFFFFF0. Dropping two items below restores the plain label.
  AMexp_minus_pc(r, kOpSub);
  EXPECT_EQ(AMexp_length(r->items), 3u);
  uint32_t v = 0;
  // No AMexp_eval call is needed first; AMexp_absval works the value out from the items.
  EXPECT_EQ(AMexp_absval(r, &v), 1);
  EXPECT_EQ(v, 0xFFFFFFF0u);
  AMexp_drop(r, 2);
  EXPECT_EQ(AMexp_length(r->items), 1u);
  EXPECT_EQ(AMexp_eval(r), 0);
  EXPECT_EQ(AMexp_kind(r), kExpReloc);

  ExprRecord* a = nullptr;
  ExprRecord* b = nullptr;
  ExprRecord* c = nullptr;
  parse("L1+4", &a);
  parse("L1+4", &b);
  parse("L1+5", &c);
  // Separate records compare equal by content, not by address.
  EXPECT_EQ(EXPRequal(a, b), 1);
  EXPECT_EQ(EXPRequal(a, c), 0);

  EXPRmake_value(&c, 9);
  EXPECT_EQ(AMexp_absval(c, &v), 1);
  EXPECT_EQ(v, 9u);
}

// A branch target is the label minus the location minus 2; the value is
// folded for a defined label of the current relocatable section, and the
// record stays symbolic otherwise. Evaluating again gives the same.
TEST_F(ExprTest, BranchTargetValues) {
  AsmSection* data = section("DATA", true);
  label_at("D1", data, 0x8);
  AsmSection* abs = section("ABS", false, 0x1000);
  label_at("A1", abs, 0x1008);
  AsmSection* text = section("TEXT", true);
  label_at("L1", text, 0x10);
  ExprRecord* fwd = nullptr;
  // Parsed before LATER exists, so the record carries a forward reference; the loop uses this
  // record, since parsing the name again would find it defined.
  ASSERT_EQ(parse("LATER", &fwd), 0);
  label_at("LATER", text, 0x60)->def_line = 100;
  text->location = 0x40;
  abs->location = 0x1010;

  struct Case {
    const char* text;
    AsmSection* current;
    int kind;
    // L1 gives 0x10-0x40-2 = -0x32, 0xFFFFFFCE. A1 gives 0x1008-0x1010-2 = -10, 0xFFFFFFF6.
    // Complex rows have no value to compare.
    uint32_t value;
  } cases[] = {{"L1", text, kExpAbsolute, 0xFFFFFFCEu}, {"D1", text, kExpComplex, 0},
               {"A1", abs, kExpAbsolute, 0xFFFFFFF6u},  {"L1", abs, kExpComplex, 0},
               {"LATER", text, kExpComplex, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExprRecord* r = nullptr;
    if (std::string(c.text) == "LATER") r = fwd;
    else ASSERT_EQ(parse(c.text, &r), 0);
    // The current section is chosen before the location is subtracted, because that location
    // belongs to it. L1 thus folds with TEXT current and stays complex with ABS current.
    SECset_current(c.current);
    AMexp_minus_pc(r, kOpSub);
    AMexp_add_const(r, kOpSub, 2);
    // The second round shows that evaluation leaves the parsed items intact: the folded result
    // lies in work, and the location and the 2 are not subtracted twice.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(AMexp_eval(r), 0);
      EXPECT_EQ(AMexp_kind(r), c.kind);
      uint32_t v = 0;
      EXPECT_EQ(AMexp_value_of(r, &v), c.kind == kExpAbsolute ? 1 : 0);
      if (c.kind == kExpAbsolute) {
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(AMexp_length(r->work), 1u);
        EXPECT_FALSE(r->flags & (kExprNotAbsolute | kExprLabel));
      } else {
        EXPECT_TRUE(r->flags & kExprNotAbsolute);
      }
    }
  }
}

TEST_F(ExprTest, StructureInstanceValues) {
  TOKset_line("1+2 3,4>");
  ExprRecord* r = nullptr;
  // The value is 1+2 = 3; the stray 3 after it is skipped with a warning up to the comma. The next
  // call continues from that comma on the same line.
  EXPECT_EQ(EXPRstruct_value(&r), 0);
  records_.push_back(r);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->items[0].w[0], 3u);
  EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>(','));
  EXPECT_NE(output().find("W1535A: Extra tokens ignored (3)"), std::string::npos);
  // A ">" before the end of the line closes the instance.
  EXPECT_EQ(EXPRstruct_value(&r), 0);
  records_.push_back(r);
  EXPECT_EQ(r->items[0].w[0], 4u);
  EXPECT_EQ(TOKcurrent()->kind, static_cast<uint32_t>('>'));
  // An empty value gives no record.
  TOKset_line(",");
  EXPECT_EQ(EXPRstruct_value(&r), 0);
  // The pointer is cleared, not left at the previous record, and there is nothing to add to
  // records_.
  EXPECT_EQ(r, nullptr);
}

TEST_F(ExprTest, SixtyFourBitConstants) {
  // Lets constants exceed 32 bits. The setting is held by the token reader, not by a record, so it
  // is switched off at the end.
  TOKset_long_context(true);
  ExprRecord* r = nullptr;
  ASSERT_EQ(parse("0x100000000*2+1", &r), 0);
  EXPECT_EQ(r->items[0].kind, kItemConst64);
  // A 64-bit constant keeps its low word in w[1] and its high word in w[2]: 0x100000000*2+1 is
  // 0x200000001, giving 1 and 2. Shifting right by 32 moves the high word down, giving 1 and 0.
  EXPECT_EQ(r->items[0].w[1], 1u);
  EXPECT_EQ(r->items[0].w[2], 2u);
  ASSERT_EQ(parse("0x100000000>>32", &r), 0);
  EXPECT_EQ(r->items[0].w[1], 1u);
  EXPECT_EQ(r->items[0].w[2], 0u);
  ASSERT_EQ(parse("0x100000000>1", &r), 0);
  // A comparison of 64-bit operands yields an ordinary 32-bit constant, with its value in w[0].
  EXPECT_EQ(r->items[0].kind, kItemConst);
  EXPECT_EQ(r->items[0].w[0], 1u);
  EXPECT_EQ(parse("0x100000000/0", &r), kExprErrDivZero);
  TOKset_long_context(false);
}

}  // namespace
