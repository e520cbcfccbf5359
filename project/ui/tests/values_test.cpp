// The setup pages' number objects: value lists split at commas, addresses
// bounded by the family's highest address and shown with all their digits,
// the range check after a parse.
#include <gtest/gtest.h>

#include "kzprjmod/values.h"

namespace {

using kzprjmod::NumericValue;
using kzprjmod::NumericValueList;

TEST(NumericValueList, SplitsAtCommasAndStopsAtAnEmptyPiece) {
  struct Case {
    const char* text;
    int result;
    std::vector<uint32_t> values;
  } cases[] = {{"10,20", 0, {0x10, 0x20}},   {"10,20,", 0, {0x10, 0x20}}, {"10,,20", -1, {0x10}},
               {"", 0, {}},                  {"ff", 0, {0xFF}},           {"10,xyz,20", -1, {0x10}},
               {"H'1F,D'10", 0, {0x1F, 10}}};
  for (const Case& c : cases) {
    NumericValueList l;
    l.values = {7};
    EXPECT_EQ(l.Parse(c.text), c.result) << c.text;
    EXPECT_EQ(l.values, c.values) << c.text;
  }
}

TEST(NumericValue, AnAddressAboveTheHighestDoesNotParse) {
  NumericValue a(5);
  a.SetAddress(0xFFFFFF, 24);
  EXPECT_EQ(a.Parse("1000000"), -1);
  EXPECT_EQ(a.GetValue(), 5u);
  EXPECT_EQ(a.Parse("FFFFFF"), 0);
  EXPECT_EQ(a.GetValue(), 0xFFFFFFu);
  NumericValue plain;
  EXPECT_EQ(plain.Parse("1000000"), 0);
  // All the digits of the width.
  NumericValue b(0x10);
  b.SetAddress(0xFFFFFFFF, 32);
  const std::string t = b.Format();
  EXPECT_EQ(t.substr(t.size() - 8), "00000010") << t;
  // A 24-bit family's addresses have six digits.
  NumericValue c(0x4000);
  c.SetAddress(0xFFFFFF, 24);
  const std::string u = c.Format();
  EXPECT_EQ(u.substr(u.size() - 7), "'004000") << u;
}

TEST(NumericValue, ParseAndCheckGivesTheValueBackInEveryCase) {
  struct Case {
    const char* text;
    int result;
    uint32_t value;
  } cases[] = {{"10", 0, 10}, {"79", 0, 79}, {"80", 1, 80}, {"9", 1, 9}, {"f", -1, 12}};
  for (const Case& c : cases) {
    NumericValue v(12);
    v.SetRadix(10);
    v.SetRange(10, 79);
    uint32_t out = 0;
    EXPECT_EQ(v.ParseAndCheck(c.text, out), c.result) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

}  // namespace
