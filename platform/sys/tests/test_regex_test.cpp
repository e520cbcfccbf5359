// Tests of the test support's regular expressions: std::regex's ECMAScript
// syntax and results through plain functions.
#include "kztest/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TestRegex, ReplaceSearchAndFullMatchAsStdRegex) {
  struct Case {
    const char *text, *pattern, *format, *replaced;
    bool contains, full;
  };
  // In a format $& is the whole match, $$ a dollar sign, and $` and $' the text before and after
  // the match, so replacing b in ab gives a[a|]. In R14,12 the optional minus matches nothing and
  // $1 adds nothing: D'12. The ^y row shows that ^ does not match after a line break.
  const Case cases[] = {
      {"a1b22c", "[0-9]+", "<$&>", "a<1>b<22>c", true, false},
      {"R14,-8 R14,12", "R14,(-?)([0-9]+)", "$1D'$2", "-D'8 D'12", true, false},
      {"$time\r\n123", "\\$time\r\n[0-9]+", "$$time\r\n1", "$time\r\n1", true, true},
      {"ab", "b", "[$`|$']", "a[a|]", true, false},
      {"x\ny", "^y", "-", "x\ny", false, false},
      {"BEQ20:D", "^(B[A-Z]+|CALL)(20|32)(:D)?$", "$3$2$1", ":D20BEQ", true, true},
      {"abc", "d", "-", "abc", false, false},
      {"", "a*", "[$&]", "[]", true, true},
      {"MOV   ", " +$", "", "MOV", true, false},
  };
  // One pattern goes through all three functions: [0-9]+ is found in a1b22c, yet the full match is
  // false because it has to cover the whole text.
  for (const Case& c : cases) {
    EXPECT_EQ(kztest::regex_replace_all(c.text, c.pattern, c.format), c.replaced) << c.pattern;
    EXPECT_EQ(kztest::regex_contains(c.text, c.pattern), c.contains) << c.pattern;
    EXPECT_EQ(kztest::regex_full_match(c.text, c.pattern), c.full) << c.pattern;
  }
}

TEST(TestRegex, MatchesGiveTheirPlacesAndGroups) {
  const std::string text = "W1002A x E2130A\nF9755A";
  const auto all = kztest::regex_all(text, "([WEF])[0-9]([0-9]{3})A|(none)");
  ASSERT_EQ(all.size(), 3u);
  const std::vector<size_t> positions = {0, 9, 16};
  const std::vector<std::string> codes = {"002", "130", "755"};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].position, positions[i]);
    EXPECT_EQ(all[i].length, 6u);
    // Group 0 is the whole match and three captures follow; (none) is counted although its
    // alternative did not match.
    ASSERT_EQ(all[i].groups.size(), 4u);
    EXPECT_EQ(all[i][0], text.substr(positions[i], 6));
    EXPECT_EQ(all[i][2], codes[i]);
    EXPECT_EQ(all[i][3], "");  // took no part
  }
  const auto first = kztest::regex_first(text, "E([0-9]+)");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->position, 9u);
  EXPECT_EQ((*first)[1], "2130");
  EXPECT_FALSE(kztest::regex_first(text, "Q[0-9]"));
  EXPECT_TRUE(kztest::regex_all(text, "Q[0-9]").empty());
  // A malformed pattern throws and is not reported as "no match".
  EXPECT_ANY_THROW(kztest::regex_contains(text, "(unclosed"));
}

}  // namespace
