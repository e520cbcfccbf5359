// Tests of the aids' shared script-line splitter: the words of a line under
// each escape rule and the lines refused.
#include "kztest/script_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kztest::ScriptEscapes;

TEST(ScriptWords, WordsUnderEachEscapeRule) {
  struct Case {
    const char* line;
    kztest::ScriptSyntax syntax;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"  open \t a.c  ", {}, {"open", "a.c"}},
      {"type \"two words\" \"\"", {}, {"type", "two words", ""}},
      {"t \"a\\tb\\r\\n\\\\\\\"\\x41\\xfF\"", {}, {"t", "a\tb\r\n\\\"A\xff"}},
      // Unquoted words keep every backslash.
      {"C:\\w\\p \\n", {}, {"C:\\w\\p", "\\n"}},
      {"\"C:\\w\\t\\x41\\\"\"", {ScriptEscapes::c_kept}, {"C:\\w\t\\x41\""}},
      {"\"a\\nb\\\\c\\\"d\\te\"", {ScriptEscapes::quotes_kept}, {"a\\nb\\c\"d\\te"}},
      // A step list's "" before its ";".
      {"type 1 \"\"; state 2", {ScriptEscapes::all, true}, {"type", "1", "", ";", "state", "2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_TRUE(kztest::split_script_words(c.line, &words, &error, c.syntax)) << c.line << ": " << error;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(ScriptWords, MalformedLinesAreRefusedWithTheReason) {
  struct Case {
    const char* line;
    kztest::ScriptSyntax syntax;
    const char* error;
  };
  // In the second line the backslash is the last character, so it has nothing to escape and the
  // text still counts as unterminated. In the fourth the closing quote stands where the second hex
  // digit is due.
  const Case cases[] = {
      {"open \"a", {}, "unterminated text"},
      {"open \"a\\", {ScriptEscapes::quotes_kept, true}, "unterminated text"},
      {"t \"\\q\"", {}, "unknown escape \\q"},
      {"t \"\\x4\"", {}, "\\x needs two hex digits"},
      {"t \"a\"b", {ScriptEscapes::c_kept}, "text runs into a word"},
  };
  for (const Case& c : cases) {
    // The old word must be gone after a refusal, and so must words read before the bad part, such
    // as the t ahead of \q.
    std::vector<std::string> words = {"left"};
    std::string error;
    EXPECT_FALSE(kztest::split_script_words(c.line, &words, &error, c.syntax)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
    EXPECT_TRUE(words.empty()) << c.line;
  }
}

}  // namespace
