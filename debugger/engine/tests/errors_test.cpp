// The error stack: push results, capacity, text limit, removal order, the
// display ids and the message tables; the back-ends' call-back table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "base/error_texts.h"
#include "base/errors.h"
#include "kztest/regex.h"

namespace {

// The push functions take no stack argument: all tests work on one shared stack. Clearing it on
// both sides keeps entries from leaking into or out of a test.
class ErrorStack : public ::testing::Test {
 protected:
  void SetUp() override { dbgClearErrors(); }
  void TearDown() override { dbgClearErrors(); }
};

// Code 0 is no error and is not stored, with or without an argument. Warnings (0x1001, and 4610,
// which is 0x1202) are stored but answer 0; errors and fatal ones answer -1. Seven pushes, two of
// them with code 0, leave five entries.
TEST_F(ErrorStack, PushResultsFollowTheCodeClass) {
  EXPECT_EQ(dbgSetError(0), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(dbgSetError(0x1001), 0);   // warning
  EXPECT_EQ(dbgSetError(520), -1);     // error
  EXPECT_EQ(dbgSetError(10497), -1);   // fatal
  I64Value v = I64Make(1, 2);
  EXPECT_EQ(dbgSetErrorValue(4610, &v), 0);
  EXPECT_EQ(dbgSetErrorNumber(13, 4), -1);
  EXPECT_EQ(dbgSetErrorText(0, "x"), 0);
  EXPECT_EQ(dbgGetErrorCount(), 5);
}

// The stack keeps the oldest eight entries. Codes 1 to 8 fill it, so index 7 still holds 8 after
// two more pushes, whose results follow their own class as if they had been stored.
TEST_F(ErrorStack, TheNinthPushIsDroppedButStillAnswers) {
  for (int i = 0; i < 8; ++i) dbgSetError(static_cast<uint16_t>(1 + i));
  EXPECT_EQ(dbgSetError(520), -1);
  EXPECT_EQ(dbgSetError(0x1001), 0);
  EXPECT_EQ(dbgGetErrorCount(), 8);
  EXPECT_EQ(dbgGetErrorCode(7), 8);
}

TEST_F(ErrorStack, ArgumentsAndTheirFlags) {
  std::string big(3000, 'a');
  // Index 2047 is the last character that fits. Finding 'z' there together with a length of 2048
  // shows that the terminator has its own place and costs no text.
  big[2047] = 'z';
  dbgSetErrorText(515, big.c_str());
  I64Value v = I64Make(0x12345678, 0x9ABCDEF0);
  dbgSetErrorValue(12, &v);
  dbgSetErrorNumber(17, 4);
  const DbgErrorEntry* t = dbgGetErrorEntry(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::strlen(t->text), 2048u);
  EXPECT_EQ(t->text[2047], 'z');
  EXPECT_EQ(t->hasText, 1u);
  // Adding the flags checks both at once: an entry carries just the kind of argument it was pushed
  // with.
  EXPECT_EQ(t->hasValue + t->hasNumber, 0u);
  const DbgErrorEntry* e = dbgGetErrorEntry(1);
  EXPECT_EQ(e->hasValue, 1u);
  EXPECT_EQ(e->value.high, 0x12345678u);
  EXPECT_EQ(e->value.low, 0x9ABCDEF0u);
  EXPECT_EQ(e->hasText + e->hasNumber, 0u);
  EXPECT_EQ(dbgGetErrorEntry(2)->number, 4u);
  // Reading past the end is allowed: a null entry, or code 0, which no stored entry can have.
  EXPECT_EQ(dbgGetErrorEntry(3), nullptr);
  EXPECT_EQ(dbgGetErrorCode(3), 0);
  EXPECT_EQ(dbgGetErrorCode(-1), 0);
}

TEST_F(ErrorStack, RemoveAndDropWarningsKeepOrder) {
  dbgSetErrorText(515, "a.abs");
  dbgSetError(0x1101);
  I64Value v = I64FromU32(7);
  dbgSetErrorValue(12, &v);
  // Three entries are stored, so index 5 does not exist and the call changes nothing.
  dbgRemoveError(5);
  EXPECT_EQ(dbgGetErrorCount(), 3);
  // The entry behind the removed one moves down with its argument: code 12 and its value 7 go from
  // index 2 to 1.
  dbgRemoveError(1);
  ASSERT_EQ(dbgGetErrorCount(), 2);
  EXPECT_EQ(dbgGetErrorCode(0), 515);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "a.abs");
  EXPECT_EQ(dbgGetErrorCode(1), 12);
  EXPECT_EQ(dbgGetErrorEntry(1)->value.low, 7u);

  dbgClearErrors();
  dbgSetError(0x1001);
  dbgSetError(3);
  dbgSetError(0x1202);
  dbgSetError(0x2901);
  // The result tells whether anything is left. Here 0x1001 and 0x1202 go, while 3 and the fatal
  // 0x2901 stay in their order; with warnings alone the answer is 0.
  EXPECT_NE(dbgDropWarnings(), 0);
  ASSERT_EQ(dbgGetErrorCount(), 2);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  EXPECT_EQ(dbgGetErrorCode(1), 0x2901);

  dbgClearErrors();
  dbgSetError(0x1001);
  dbgSetError(0x1002);
  EXPECT_EQ(dbgDropWarnings(), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// The letter and first digit come from the class (E4, W1, F9), the next digit from the high byte's
// low half and the last two from the low byte. For example 520 is 0x0208: class error, then 2,
// then 08, giving E4208S.
TEST(ErrorDisplay, KindsAndNumbers) {
  char id[8];
  const struct {
    uint16_t code;
    const char* text;
  } cases[] = {{520, "E4208S"}, {4610, "W1202S"}, {10497, "F9901S"}, {1, "E4001S"}, {2308, "E4904S"}};
  for (const auto& c : cases) {
    dbgFormatErrorId(c.code, id);
    EXPECT_STREQ(id, c.text) << c.code;
  }
  // The second argument picks the language's block of string ids: 40000 plus the code, or 50000
  // plus the code.
  EXPECT_EQ(dbgErrorStringId(520, 0), 40520u);
  EXPECT_EQ(dbgErrorStringId(520, 1), 50520u);
}

TEST(ErrorDisplay, EveryCodeHasBothTexts) {
  EXPECT_EQ(kzdbg::kErrorTextCount, 194u);
  std::set<uint16_t> codes;
  for (size_t i = 0; i < kzdbg::kErrorTextCount; ++i) {
    const kzdbg::ErrorText& t = kzdbg::kErrorTexts[i];
    if (i > 0) {
      // Strictly rising codes also rule out duplicates.
      EXPECT_LT(kzdbg::kErrorTexts[i - 1].code, t.code);
    }
    // The display id has two decimal digits for the low byte, so 99 is the highest that fits.
    EXPECT_LT(t.code & 0xFF, 100) << t.code;
    EXPECT_GT(std::strlen(t.japanese), 0u);
    EXPECT_GT(std::strlen(t.english), 0u);
    // This compares pointers, not characters: the lookup has to hand out the table's own string.
    EXPECT_EQ(dbgErrorMessage(t.code, 1), t.english);
  }
  EXPECT_STREQ(dbgErrorMessage(520, 0), "ファイルの形式が違います。");
  EXPECT_STREQ(dbgErrorMessage(265, 1), "The address exceeded 0xffffffff.");
  EXPECT_STREQ(dbgErrorMessage(9732, 0), "\"WINSOCK.DLL\"が初期化できません。");
  EXPECT_EQ(dbgErrorMessage(36, 1), nullptr);
}

// Every code the debugger pushes has its text: the code literals of every
// push and the named error codes in the sources of the engine, the command
// language, the core and the back-ends, each looked up in the table.
TEST(ErrorDisplay, EveryCodeTheSourcesPushHasItsText) {
  namespace fs = std::filesystem;
  // KZ_TEST_DATA must be set; the source root lies four directories above it.
  const fs::path root = fs::weakly_canonical(fs::path(std::getenv("KZ_TEST_DATA")) / ".." / ".." / ".." / "..");
  // Only a number written directly after the opening parenthesis is captured. A push that passes a
  // named constant escapes this pattern and is covered by the next one, through the constant's
  // definition.
  const std::string push(
      R"((?:dbgSetError(?:Text|Value|Number|Result)?|ErrorPush(?:Text|Value)?|HostSetError(?:Text|Value|Address)?|cmdSetErrNum)\(\s*(0x[0-9A-Fa-f]+|[0-9]+)\b)");
  const std::string named(R"(\b(?:[A-Z][A-Z0-9]*_(?:ERR|WARN|FATAL)_[A-Z0-9_]+|kErr[A-Za-z0-9]*)\s*=\s*(0x[0-9A-Fa-f]+|[0-9]+)u?\b)");
  size_t files = 0;
  std::set<unsigned long> seen;
  for (const char* dir : {"debugger/engine", "debugger/cmdlang", "debugger/core", "target"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      const std::string path = e.path().generic_string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // Codes that tests and fakes use as mere data need no text.
      if (path.find("/tests/") != std::string::npos || path.find("/fakes/") != std::string::npos) continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      ++files;
      for (const std::string* r : {&push, &named}) {
        for (const kztest::RegexMatch& m : kztest::regex_all(source, *r)) {
          // Base 0 lets one call read both the hexadecimal and the decimal literals.
          const unsigned long code = std::stoul(m[1], nullptr, 0);
          if (code == 0 || code > 0xFFFF) continue;  // no error; the fast simulator's own words
          seen.insert(code);
          EXPECT_NE(dbgErrorMessage(uint16_t(code), 1), nullptr) << code << " in " << path;
        }
      }
    }
  }
  // Without these lower bounds the test would pass with nothing checked if the patterns stopped
  // matching.
  EXPECT_GT(files, 100u);
  EXPECT_GT(seen.size(), 60u);
}

// A failing service's result as an error: its code, or for a negative
// result the error it pushed, or the fallback when it pushed none; never
// the negative number as a code (shown as F9755S with no text).
TEST_F(ErrorStack, AServiceResultIsPushedOnlyAsACodeWithAText) {
  EXPECT_EQ(dbgSetErrorResult(0, 13), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(dbgSetErrorResult(-1, 13), -1);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 13);
  // The entry from the call before is still on the stack, so the fallback is not pushed a second
  // time.
  EXPECT_EQ(dbgSetErrorResult(-1, 13), -1);
  EXPECT_EQ(dbgGetErrorCount(), 1);
  dbgClearErrors();
  EXPECT_EQ(dbgSetErrorResult(267, 13), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 267);
  dbgClearErrors();
  // 0x10000 does not fit a 16-bit code and would be cut to 0, which means no error; the fallback
  // takes its place.
  EXPECT_EQ(dbgSetErrorResult(0x10000, 13), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 13);
}

TEST_F(ErrorStack, BackEndsPushThroughTheirTable) {
  PqdiErrorCallbacks t{};
  dbgFillErrorCallbacks(&t);
  EXPECT_EQ(t.setError(520), -1);
  EXPECT_EQ(t.setErrorText(0x1001, "w"), 0);
  I64Value v = I64FromU32(3);
  EXPECT_EQ(t.setErrorValue(12, &v), -1);
  // discardError accepts a code but stores nothing, so the count below is three after four calls.
  EXPECT_EQ(t.discardError(13), 0);
  EXPECT_EQ(t.getErrorCount(), 3);
  t.removeError(0);
  // Read through the engine's own function to show that the table works on the same stack, not on
  // a copy.
  EXPECT_EQ(dbgGetErrorCode(0), 0x1001);
  t.clearErrors();
  EXPECT_EQ(t.getErrorCount(), 0);
}

}  // namespace
