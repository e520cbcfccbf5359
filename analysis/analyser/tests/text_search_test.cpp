// The views' text searches: a match counts only while the text goes on
// past it; without case only letters fold.
#include <gtest/gtest.h>

#include <string>

#include "kzanalyser/text_search.h"

namespace kzanalyser {
namespace {

TEST(TextSearch, MatchesThatEndTheTextAreNotFound) {
  struct Case {
    bool forward;
    const char *text, *pattern;
    int64_t from;
    bool match_case;
    int found;
    int64_t at;
  };
  const Case cases[] = {
      {true, "abcab", "ab", 0, true, 1, 0},   // at the start
      {true, "abcab", "ab", 1, true, 0, 6},   // the one at 3 ends the text
      {true, "abcabx", "ab", 1, true, 1, 3},  // with a character after it, found
      {false, "abcab", "ab", 4, true, 1, 0},  // backwards past the last one
      {false, "abcab", "ab", 0, true, 1, 0},
      {false, "abcab", "zz", 4, true, 0, -1},
      {true, "xabcx", "ABC", 0, false, 1, 1},
      {true, "xabcx", "ABC", 0, true, 0, 6},
      {false, "xabcx", "ABC", 4, false, 1, 1},
      {true, "x[b]x", "[B]", 0, false, 1, 1},  // only letters fold: [ is not {
      {true, "x{b}x", "[B]", 0, false, 0, 6},
      {true, "ab", "abc", 0, false, 0, 3},     // longer than the text
  };
  for (const Case& c : cases) {
    int64_t at = c.from;
    const int r = c.forward ? SearchForward(c.text, c.pattern, at, c.match_case)
                            : SearchBackward(c.text, c.pattern, at, c.match_case);
    EXPECT_EQ(r, c.found) << c.text << " " << c.pattern << " from " << c.from;
    EXPECT_EQ(at, c.at) << c.text << " " << c.pattern << " from " << c.from;
  }
}

TEST(TextSearch, WideTextsSearchTheirOwnUnits) {
  const std::u16string text = u"\u3042error\u3044x";
  int64_t at = 0;
  EXPECT_EQ(SearchForward<char16_t>(text, u"ERROR", at, false), 1);
  EXPECT_EQ(at, 1);
  at = static_cast<int64_t>(text.size());
  EXPECT_EQ(SearchBackward<char16_t>(text, u"\u3044", at, true), 1);
  EXPECT_EQ(at, 6);
}

}  // namespace
}  // namespace kzanalyser
