// The expression evaluator without a load module: literals, operators,
// precedence, casts, pointer arithmetic through casts, reads of fake
// memory and registers, the text helpers and the scoped-name parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/numbers.h"
#include "expr/expr.h"
#include "expr/softfloat.h"
#include "expr_check.h"
#include "fake_services.h"

namespace {

// Radix, file text mode, services and the error stack are settings outside the test object, so the
// fixture puts them in a known state before each test.
class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    // The expected values depend on radix 16: "ABC" is the number 0xABC here, while under radix 10
    // it would be looked up as a name and fail with 17.
    numSetDefaultRadix(16);
    exprSetFileTextMode(0);
    fake_.installed.archWord3 = [] { return 64; };
    // 0xFFFF means no such register and leads to error 17 for "%nosuch". Names are matched with
    // their case: "r1" and "pc" are listed, and a capital R takes the number behind it, so "R5" is
    // 5.
    fake_.installed.findRegister = [](const char* name) -> uint16_t {
      if (std::strcmp(name, "r1") == 0) return 1;
      if (std::strcmp(name, "pc") == 0) return 23;
      if (name[0] == 'R' && name[1] >= '0' && name[1] <= '9') return static_cast<uint16_t>(std::atoi(name + 1));
      return 0xFFFF;
    };
    engSetServices(&fake_.installed);
    fake_.target.registers[1] = 0x30;
    fake_.target.registers[23] = 0x2000;
    // Big-endian test data. The block at 0x1004 repeats the last four bytes of the first one for
    // reads that start there; nothing lies at 0x3000, which the table uses for the failing read
    // (267).
    fake_.target.memory[0x1000] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    fake_.target.memory[0x1004] = {0x9A, 0xBC, 0xDE, 0xF0};
    fake_.target.memory[0x2000] = {0xFF, 0xFE};
  }
  // Mode and radix outlive a test, even one that stopped at a failed assertion, so they are put
  // back here.
  void TearDown() override {
    exprSetFileTextMode(0);
    numSetDefaultRadix(16);
    dbgClearErrors();
  }
  FakeServices fake_;
};

uint64_t u64(const ExprValue& v) { return (static_cast<uint64_t>(v.value.integer.high) << 32) | v.value.integer.low; }

// One row of the table: with a non-zero error the remaining fields are not looked at.
struct Case {
  const char* text;
  uint16_t error;  // 0: the value below
  // All 64 bits as the evaluator leaves them, not cut to the size: "(short)-1" is all ones
  // although its size is 2.
  uint64_t value;
  uint32_t size;
  uint32_t isSigned;
};

// Default radix 16; integer literals are 8 bytes (the widest integer has 64 bits).
const Case kCases[] = {
    {"1+2*3", 0, 7, 8, 0},
    {"(1+2)*3", 0, 9, 8, 0},
    {"8-3-2", 0, 3, 8, 0},
    {"- -5", 0, 5, 8, 1},
    {"-8 / +2", 0, static_cast<uint64_t>(-4), 8, 1},
    {"-8 / 2", 0, (1ull << 63) - 4, 8, 0},
    {"0xFFFFFFFF / 2", 0, 0x7FFFFFFF, 8, 0},
    {"~0 >> 1", 0, (1ull << 63) - 1, 8, 0},
    {"-8 >> 1", 0, static_cast<uint64_t>(-4), 8, 1},
    {"1 < 2", 0, 1, 4, 0},
    {"2 <= 1", 0, 0, 4, 0},
    {"-1 < 1", 0, 0, 4, 0},  // unsigned unless both are signed
    {"-1 < +1", 0, 1, 4, 0},
    {"0x100000000 & 0xFFFFFFFF", 0, 0, 4, 0},
    {"1 && 0 || 3", 0, 1, 4, 0},
    {"!0 + ~0", 0, 0, 8, 0},
    {"6 ^ 3 | 8", 0, 0xD, 4, 0},
    {"1 << 4 >> 2", 0, 4, 8, 0},
    {"7 % 3", 0, 1, 8, 0},
    {"D'10 + Q'10 + B'10 + H'10", 0, 10 + 8 + 2 + 16, 8, 0},
    {"ABC", 0, 0xABC, 8, 0},
    {"H'FF", 0, 255, 8, 0},
    {"'A'", 0, 0x41, 1, 0},
    {"'\\xFF'", 0, 0xFFFFFFFF, 1, 0},
    {"1 ; ignored", 0, 1, 8, 0},
    {"2 # comment", 0, 2, 8, 0},
    {"7/0", 12, 0, 0, 0},
    {"7 % 0", 12, 0, 0, 0},
    {"1,2", 8, 0, 0, 0},
    {"1 = 2", 7, 0, 0, 0},
    {"1 += 2", 7, 0, 0, 0},
    {"1 ? 2 : 3", 7, 0, 0, 0},
    {"1 : 2", 8, 0, 0, 0},
    {"1++", 7, 0, 0, 0},
    {"++1", 7, 0, 0, 0},
    {"(1+2", 7, 0, 0, 0},
    {"1+2)", 7, 0, 0, 0},
    {"[1]", 7, 0, 0, 0},
    {"1 2", 7, 0, 0, 0},
    {"", 7, 0, 0, 0},
    {"*", 9, 0, 0, 0},
    {"1 +", 9, 0, 0, 0},
    {"$", 7, 0, 0, 0},
    {"\"text\"", 8, 0, 0, 0},
    {"'A", 10, 0, 0, 0},
    {"1.5E3", 7, 0, 0, 0},
    {"xyz", 17, 0, 0, 0},
    {"*5", 7, 0, 0, 0},
    {"&5", 7, 0, 0, 0},
    {"1.5 + 1", 7, 0, 0, 0},
    // Casts.
    {"(int)3.7", 0, 3, 4, 1},
    {"(int)-1.5", 0, static_cast<uint64_t>(-1), 4, 1},
    {"(unsigned long long)1.0D19", 0, 10000000000000000000ull, 8, 0},
    {"(long long)-9.0D18", 0, static_cast<uint64_t>(-9000000000000000000ll), 8, 1},
    {"(unsigned char)0x1FF", 0, 0xFF, 1, 0},
    {"(short)-1", 0, static_cast<uint64_t>(-1), 2, 1},
    {"(void)1", 7, 0, 0, 0},
    {"(static int)1", 7, 0, 0, 0},
    {"(short char)1", 7, 0, 0, 0},
    {"(int)%r1", 7, 0, 0, 0},
    // Pointer arithmetic through casts to int pointers.
    {"(int*)0x1000 + 2", 0, 0x1008, 8, 0},
    {"2 + (int*)0x1000", 0, 0x1008, 8, 0},
    {"(int*)0x1000 - 1", 0, 0xFFC, 8, 0},
    {"(int*)0x1010 - (int*)0x1000", 0, 4, 4, 0},
    {"(char**)0x1000 + 1", 0, 0x1004, 8, 0},
    {"(short*)0x1000 + 3", 0, 0x1006, 8, 0},
    {"(int*)(int*)0x1000 + (int)1", 0, 0x1004, 4, 0},
    {"&((int*)0x1000)[3]", 0, 0x100C, 4, 0},
    // Reads of fake memory (big-endian) and registers.
    {"*(int*)0x1000", 0, 0x12345678, 4, 1},
    {"*(unsigned char*)0x1000", 0, 0x12, 1, 0},
    {"*(char*)0x1004", 0, static_cast<uint64_t>(static_cast<int8_t>(0x9A)) & 0xFF, 1, 0},
    {"*(signed char*)0x1004", 0, static_cast<uint64_t>(-0x66), 1, 1},
    {"*(short*)0x2000", 0, static_cast<uint64_t>(-2), 2, 1},
    {"*(unsigned short*)0x2000", 0, 0xFFFE, 2, 0},
    {"*(long long*)0x1000", 0, 0x123456789ABCDEF0ull, 8, 1},
    {"((int*)0x1000)[1]", 0, 0x9ABCDEF0u | 0xFFFFFFFF00000000ull, 4, 1},
    {"*(*(int**)0x1000)", 267, 0, 0, 0},
    {"**(int*)0x1000", 7, 0, 0, 0},
    {"@(int*)0x1000", 0, 0x12345678, 4, 1},
    {"*(int*)0x3000", 267, 0, 0, 0},
    {"((int*)0x1000)[-0x1001]", 13, 0, 0, 0},
    {"((int*)0xFFFFFFF0)[8]", 265, 0, 0, 0},
    {"%r1 * 2", 0, 0x60, 8, 0},
    {"%pc", 0, 0x2000, 4, 0},
    {"8%r1", 7, 0, 0, 0},  // after a constant '%' starts a register,
    {"%nosuch", 17, 0, 0, 0},
    {"sizeof(int)", 0, 4, 4, 1},  // the address width: 4 while no module is loaded
    {"sizeof(long long)", 0, 8, 4, 1},
    {"sizeof(char*)", 0, 4, 4, 1},
    {"sizeof 5", 0, 8, 4, 1},
    {"sizeof(void)", 7, 0, 0, 0},
};

// Signedness decides many rows. Plain literals are unsigned and a sign in front makes them signed,
// but an operation is signed only if both sides are. So "-8 / 2" divides 2^64 - 8 and gives 2^63 -
// 4, while "-8 / +2" gives -4. Pointer sums scale by the target's size: "(int*)0x1000 + 2" is
// 0x1000 + 2 * 4 = 0x1008, and the difference of two int pointers 0x10 apart is 4.
TEST_F(ExprTest, TableOfTexts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ExprValue v;
    // For a row with an error the helper has already checked the code, and there is no value to
    // compare.
    if (!EvaluateExpecting(c.text, c.error, &v)) continue;
    // A successful evaluation must not leave even a warning behind.
    EXPECT_EQ(dbgGetErrorCount(), 0);
    EXPECT_EQ(v.kind, EXPR_KIND_INTEGER);
    EXPECT_EQ(u64(v), c.value);
    EXPECT_EQ(v.size, c.size);
    EXPECT_EQ(v.isSigned, c.isSigned);
  }
}

// The suffix S gives 4 bytes and D gives 8; with H' the digits are the raw bits, not a number. The
// cast of the largest unsigned 64-bit integer rounds up to 2^64, hence 0x43F0 followed by zeros.
TEST_F(ExprTest, FloatingLiteralsAndCasts) {
  struct FloatCase {
    const char* text;
    uint32_t size;
    uint64_t bits;
  } cases[] = {
      {"H'3F800000.S", 4, 0x3F800000},
      {"h'3ff0000000000000.d", 8, 0x3FF0000000000000ull},
      {"-1.5D2", 8, 0xC062C00000000000ull},  // -150
      {"1.5S", 4, 0x3FC00000},
      {"F'2.5", 8, 0x4004000000000000ull},
      {"(double)5", 8, 0x4014000000000000ull},
      {"(float)-3", 4, 0xC0400000},
      {"(double)1.5S", 8, 0x3FF8000000000000ull},
      {"(double)(unsigned long long)0xFFFFFFFFFFFFFFFF", 8, 0x43F0000000000000ull},
      {"(double)-0x80000000", 8, 0xC1E0000000000000ull},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    dbgClearErrors();
    ExprValue v{};
    ASSERT_EQ(exprEvaluateText(c.text, &v), 0) << dbgGetErrorCode(0);
    EXPECT_EQ(v.kind, EXPR_KIND_FLOAT);
    EXPECT_EQ(v.size, c.size);
    uint64_t bits = 0;
    // The value's bytes are stored most significant first, whatever the host's order: 1.5S is 3F
    // C0 00 00. Only the first size bytes belong to the value.
    for (uint32_t i = 0; i < c.size; ++i) bits = (bits << 8) | v.value.bytes[i];
    EXPECT_EQ(bits, c.bits);
  }
  // A floating result is no number to return: 7 after storing.
  uint32_t n = 0;
  EXPECT_EQ(exprEvaluateU32("1.5", &n), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 7);
}

// An overlong literal fails as a whole with 7; it is not cut to a shorter number.
TEST_F(ExprTest, LiteralOverTwoKilobytesIsRefused) {
  std::string text = "1." + std::string(3000, '5');
  ExprValue v{};
  EXPECT_EQ(exprEvaluateText(text.c_str(), &v), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 7);
}

TEST_F(ExprTest, StackLimits) {
  auto parens = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  uint32_t out = 0;
  // The deepest nesting that still works: 254 parentheses pass, and one more overflows a stack and
  // gives 11.
  EXPECT_EQ(exprEvaluateU32(parens(254).c_str(), &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(exprEvaluateU32(parens(255).c_str(), &out), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 11);
  dbgClearErrors();
  // Operands with no operator between them are never combined, so each one stays on the operand
  // stack and its limit can be reached exactly.
  auto operands = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "1 ";
    return s;
  };
  // 256 operands fit (and are left over: 7); the 257th overflows.
  EXPECT_EQ(exprEvaluateU32(operands(256).c_str(), &out), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 7);
  dbgClearErrors();
  EXPECT_EQ(exprEvaluateU32(operands(257).c_str(), &out), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 11);
  dbgClearErrors();
  // The parser is ready for the next text after every failure.
  EXPECT_EQ(exprEvaluateU32("2*3", &out), 0);
  EXPECT_EQ(out, 6u);
}

TEST_F(ExprTest, EntryPoints) {
  uint32_t n = 0;
  // The 32-bit entry point keeps the low word and reports no error for the lost upper digit.
  EXPECT_EQ(exprEvaluateU32("0x123456789", &n), 0);
  EXPECT_EQ(n, 0x23456789u);
  I64Value v{};
  EXPECT_EQ(exprEvaluateI64("-2", &v), 0);
  EXPECT_EQ(v.high, 0xFFFFFFFFu);
  EXPECT_EQ(v.low, 0xFFFFFFFEu);
  TargetAddress a{};
  EXPECT_EQ(exprEvaluateToAddress("0x1000+4", &a), 0);
  EXPECT_EQ(a.offset, 0x1004u);
  // Leading blanks are skipped, and the address is the value read from memory, not the place it
  // was read from.
  EXPECT_EQ(exprTextToAddress("  *(int*)0x1000", &a), 0);
  EXPECT_EQ(a.offset, 0x12345678u);
  EXPECT_EQ(a.isBit, 0u);
  // A pending typeless address has no value to fetch.
  ExprItem item{};
  ASSERT_EQ(exprParseItem("0x1000", &item), 0);
  EXPECT_EQ(item.typeInfo, nullptr);
  EXPECT_STREQ(item.text, "0x1000");
  exprFreeItem(&item);
  // Freeing twice is allowed: the first call has to leave the item in a state in which the second
  // finds nothing to release.
  exprFreeItem(&item);
  // Parsing does not read the target yet. State 1 marks an item that only has its location;
  // exprFetchItem reads the value and sets the state to 0. The kept text ends before the semicolon
  // but includes the blank in front of it.
  ASSERT_EQ(exprParseItem("*(int*)0x1000 ;rest", &item), 0);
  EXPECT_EQ(item.state, 1u);
  EXPECT_EQ(item.location.offset, 0x1000u);
  EXPECT_STREQ(item.text, "*(int*)0x1000 ");
  ASSERT_NE(item.typeInfo, nullptr);
  EXPECT_EQ(exprIsSimpleItem(&item), 4u);
  EXPECT_EQ(exprFetchItem(&item), 0);
  EXPECT_EQ(item.state, 0u);
  EXPECT_EQ(item.value.value.integer.low, 0x12345678u);
  exprFreeItem(&item);
}

// The part behind the colon is a bit number in the default radix, from 0 to 31: "1F" is 31 and
// accepted, "20" is 32 and refused with 15. With nothing before the colon the offset is 0, and
// without a colon the result is no bit address.
TEST_F(ExprTest, BitAddresses) {
  TargetAddress a{};
  EXPECT_EQ(exprTextToBitAddress(":5", &a), 0);
  EXPECT_EQ(a.offset, 0u);
  EXPECT_EQ(a.isBit, 1u);
  EXPECT_EQ(a.bit, 5);
  EXPECT_EQ(exprTextToBitAddress("0x100+1:1F", &a), 0);
  EXPECT_EQ(a.offset, 0x101u);
  EXPECT_EQ(a.bit, 31);
  EXPECT_EQ(exprTextToBitAddress("0x100", &a), 0);
  EXPECT_EQ(a.isBit, 0u);
  EXPECT_EQ(exprTextToBitAddress("0x100:20", &a), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 15);
}

TEST_F(ExprTest, TemporaryRadix) {
  uint32_t n = 0;
  // The radix holds for this one call; the default is read back after each call, since leaving 10
  // behind would change the meaning of every later text.
  EXPECT_EQ(exprEvalWithRadix("10", &n, 10), 0);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(numGetDefaultRadix(), 16);
  // With radix 10 these letters are no digits, so the text is taken for a symbol and not found.
  // The default has to come back on this failing path too.
  EXPECT_EQ(exprEvalWithRadix("ABC", &n, 10), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 17);
  EXPECT_EQ(numGetDefaultRadix(), 16);
  ExprValue v{};
  EXPECT_EQ(exprTextToValue("11", &v, 2), 0);
  EXPECT_EQ(v.value.integer.low, 3u);
  EXPECT_EQ(numGetDefaultRadix(), 16);
  // Radix 0 means the current default: "10" is 16 again.
  EXPECT_EQ(exprEvalWithRadix("10", &n, 0), 0);
  EXPECT_EQ(n, 16u);
}

TEST_F(ExprTest, FileTextModeReadsNothingFromTheTarget) {
  // The setter answers the mode that was in force before, 0 here and 1 at the end, so a caller can
  // restore it.
  EXPECT_EQ(exprSetFileTextMode(1), 0);
  uint32_t n = 0;
  EXPECT_EQ(exprEvaluateU32("1+2", &n), 0);
  EXPECT_EQ(n, 3u);
  // One text each for a register, a dereference and an index. All would need the target, and all
  // must be refused before any access is made.
  for (const char* text : {"%r1", "*(int*)0x1000", "((char*)0x1000)[1]"}) {
    SCOPED_TRACE(text);
    dbgClearErrors();
    // Emptied for each text so that the check below speaks of this evaluation alone.
    fake_.target.log.clear();
    EXPECT_EQ(exprEvaluateU32(text, &n), -1);
    EXPECT_EQ(dbgGetErrorCode(0), 7);
    EXPECT_TRUE(fake_.target.log.empty());
  }
  EXPECT_EQ(exprSetFileTextMode(0), 1);
  // The same text that was refused above works once the mode is off.
  EXPECT_EQ(exprEvaluateU32("%r1", &n), 0);
  EXPECT_EQ(n, 0x30u);
}

// With reads failing, the error must come through as the result instead of the sum being formed
// with a made-up register value.
TEST_F(ExprTest, RegisterReadFailureEndsTheParse) {
  fake_.target.failReads = true;
  uint32_t n = 0;
  EXPECT_EQ(exprEvaluateU32("%r1+1", &n), -1);
}

// A null string means that this part has to be absent. For a row that is not ok, only the text
// matters.
struct NameCase {
  const char* text;
  bool ok;
  const char* module;
  const char* function;
  const char* symbol;
  uint32_t isGlobal, isQualified, isQualifiedFunction;
  // What the parser leaves unread, starting where it stopped.
  const char* rest;
};

// Backslashes separate module, function and symbol. Two parts are module and symbol, unless a
// leading backslash makes them function and symbol; a single part behind it is a global. Reading
// stops after three parts, so "a\b\c\d" leaves "\d". Refused are three parts after a leading
// backslash, an empty part, a scope operator in the module, and one in both function and symbol.
TEST_F(ExprTest, ScopedNames) {
  const NameCase cases[] = {
      {"mod\\func\\var", true, "mod", "func", "var", 0, 0, 0, ""},
      {"\\func\\var", true, nullptr, "func", "var", 0, 0, 0, ""},
      {"\\var", true, nullptr, nullptr, "var", 1, 0, 0, ""},
      {"::var", true, nullptr, nullptr, "var", 1, 0, 0, ""},
      {"mod\\var", true, "mod", nullptr, "var", 0, 0, 0, ""},
      {"Foo::bar", true, nullptr, nullptr, "Foo::bar", 0, 1, 0, ""},
      {"mod\\Foo::f\\x", true, "mod", "Foo::f", "x", 0, 1, 1, ""},
      {"Foo::~Foo", true, nullptr, nullptr, "Foo::~Foo", 0, 1, 0, ""},
      {"a\\b\\c\\d", true, "a", "b", "c", 0, 0, 0, "\\d"},
      {"a:b", true, nullptr, nullptr, "a", 0, 0, 0, ":b"},
      {"\\a\\b\\c", false, nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
      {"A::B\\C::D", false, nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
      {"M::N\\f\\x", false, nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
      {"a\\\\b", false, nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.text);
    dbgClearErrors();
    SymbolName n{};
    const char* end = symParseName(c.text, &n);
    if (!c.ok) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(dbgGetErrorCode(0), 3);
      // A failed parse hands out no strings, which is why the loop may go on without freeing the
      // name.
      EXPECT_EQ(n.symbolName, nullptr);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end, c.rest);
    // EXPECT_STREQ takes two null pointers as equal and a null against a string as different, so
    // absent parts are checked as well.
    EXPECT_STREQ(n.moduleName, c.module);
    EXPECT_STREQ(n.functionName, c.function);
    EXPECT_STREQ(n.symbolName, c.symbol);
    EXPECT_EQ(n.isGlobal, c.isGlobal);
    EXPECT_EQ(n.isQualified, c.isQualified);
    EXPECT_EQ(n.isQualifiedFunction, c.isQualifiedFunction);
    exprFreeName(&n);
  }
  SymbolName n{};
  // Unlike symParseName, this call wants the whole text used up: the unread "\d" that the table
  // above accepts is an error here. Blanks around the name are fine.
  EXPECT_EQ(exprTextToSymbolName("a\\b\\c\\d", &n), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  EXPECT_EQ(n.symbolName, nullptr);
  EXPECT_EQ(exprTextToSymbolName(" m\\v ", &n), 0);
  EXPECT_STREQ(n.symbolName, "v");
  exprFreeName(&n);
  EXPECT_EQ(txtHasScopeOperator("A::b"), 1);
  EXPECT_EQ(txtHasScopeOperator(nullptr), 0);
}

// Quotes allow a blank inside a file name and are not part of the result. Without them a second
// word is an error. The caller owns the returned word and releases it with free.
TEST_F(ExprTest, FileWords) {
  char* word = nullptr;
  EXPECT_EQ(exprTextToName("\"my file.c\"", &word), 0);
  EXPECT_STREQ(word, "my file.c");
  std::free(word);
  EXPECT_EQ(exprTextToName("C:\\src/main.c", &word), 0);
  EXPECT_STREQ(word, "C:\\src/main.c");
  std::free(word);
  EXPECT_EQ(exprTextToName("\"open", &word), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  dbgClearErrors();
  EXPECT_EQ(exprTextToName("a.c b.c", &word), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  // The variable still held the address of the word freed earlier, so a null here shows that
  // failure resets it and a caller cannot free it again.
  EXPECT_EQ(word, nullptr);
}

// ExprFloat only points at the caller's bytes, so each call below overwrites the same buffer and
// the order of the steps matters.
TEST_F(ExprTest, FloatGlue) {
  uint8_t bytes[12] = {};
  ExprFloat f{bytes, 0};
  EXPECT_EQ(exprTextToFloat(1, "1.0D300", &f), 0);
  EXPECT_EQ(f.size, 8u);
  // 1.0D300 is too large for 4 bytes. The result is a warning, not a refusal: the conversion is
  // done, the size becomes 4 and the bytes 7F 80 are infinity.
  EXPECT_EQ(exprConvertFloat(&f, 0), EXPR_WARN_OVERFLOW);
  EXPECT_EQ(f.size, 4u);
  EXPECT_EQ(bytes[0], 0x7F);
  EXPECT_EQ(bytes[1], 0x80);
  char text[64];
  // Infinity is not answered with 0, the result that 1.5 gets further down.
  EXPECT_EQ(exprFloatToText(&f, text), 33);
  EXPECT_EQ(exprTextToFloat(1, "1.0D-300", &f), 0);
  EXPECT_EQ(exprConvertFloat(&f, 0), EXPR_WARN_UNDERFLOW);
  EXPECT_EQ(f.size, 4u);
  EXPECT_EQ(exprTextToFloat(0, "1.5", &f), 0);
  EXPECT_EQ(f.size, 4u);
  EXPECT_EQ(exprFloatToText(&f, text), 0);
  EXPECT_STREQ(text, " 1.5S+0");
  ExprValue v{};
  v.kind = EXPR_KIND_FLOAT;
  v.size = 4;
  // Takes the 1.5 left in the buffer, 3F C0 as 4 bytes; widened to 8 bytes it must begin with 3F
  // F8.
  std::memcpy(v.value.bytes, bytes, 4);
  EXPECT_EQ(exprConvertFloatValue(&v, 8), 0);
  EXPECT_EQ(v.size, 8u);
  EXPECT_EQ(v.value.bytes[0], 0x3F);
  EXPECT_EQ(v.value.bytes[1], 0xF8);
}

}  // namespace

#include <unistd.h>

#include "fixture_module.h"
#include "symbols/sources.h"

namespace {

TEST_F(ExprTest, LineAddresses) {
  FixtureModule m;
  FixtureUnit u;
  u.name = "main";
  u.files = {"main.c"};
  u.sections = {{0x1000, 0x40}};
  u.texts = {{0, 0, std::vector<uint8_t>(16, 0)}};
  u.symbols = {{0, 2, 0, 0x4, "main"}};
  u.lines = {{0, 10, 0, 0x4}, {0, 12, 0, 0x8}};
  m.units = {u};
  m.entryOffset = 4;
  // The process id keeps test processes that run side by side from writing the same file.
  const std::string path = ::testing::TempDir() + "/expr_lines_" + std::to_string(getpid()) + ".abs";
  ASSERT_TRUE(writeFixtureModule(m, path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const int loaded = symLoadModule(f, path.c_str(), 2);
  // Closed before the result is checked, so that a failing assertion does not leave the file open.
  std::fclose(f);
  ASSERT_EQ(loaded, 0) << dbgGetErrorCode(0);
  uint32_t n = 0;
  EXPECT_EQ(exprEvaluateU32("main.c$10", &n), 0);
  EXPECT_EQ(n, 0x1004u);
  EXPECT_EQ(exprEvaluateU32("\"main.c\"$12 + 2", &n), 0);
  EXPECT_EQ(n, 0x100Au);
  // The file name is matched without regard to case.
  EXPECT_EQ(exprEvaluateU32("MAIN.C$12", &n), 0);
  EXPECT_EQ(n, 0x1008u);
  // A dollar sign with no file name needs a default source; with none set, the table of texts
  // expects 7 for a bare "$".
  symSetDefaultSource("main.c");
  EXPECT_EQ(exprEvaluateU32("$12", &n), 0);
  EXPECT_EQ(n, 0x1008u);
  symClearDefaultSource();
  EXPECT_EQ(exprEvaluateU32("main.c$11", &n), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 30);
  dbgClearErrors();
  EXPECT_EQ(exprEvaluateU32("\"main.c$10", &n), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  // The loaded tables outlive this test, while others expect no module, such as the address width
  // of 4 in the sizeof rows.
  symResetTables();
  std::remove(path.c_str());
}

}  // namespace
