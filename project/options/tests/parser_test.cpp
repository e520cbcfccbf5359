/*
 * Checks how an option text is sorted into the rows of a switch table and put together again. The
 * parser is given a table, parses a text, and then answers the value of a row by index, the words
 * that matched no row, and the composed text, in which the rows come before the rest. A small
 * wrapper does these steps for the first tests, and the last test uses a table of its own in which
 * several rows share a first character.
 */
#include "kzopt/parser.h"

#include <gtest/gtest.h>

namespace kzopt {
namespace {

const char* const kSpeed[] = {"SPEED", nullptr};
const char* const kSize[] = {"SIZE", nullptr};
const char* const kAddr[] = {"LONG", nullptr};
// A row's position is the index that the tests pass to GetState, so inserting a row shifts their
// numbers. Three rows are named K and are told apart by their word lists, which end with a null
// pointer. The 8 in the L row is the index of the row "all", which also receives what L is given.
const OptionSwitchEntry kTable[] = {
    {"O", 0x2, nullptr, -1},      {"g", 0x1, nullptr, -1},     {"I", 0x4008, nullptr, -1},
    {"o", 0x2, nullptr, -1},      {"K", 0x40, kSpeed, -1},     {"K", 0x40, kSize, -1},
    {"K", 0x4140, kAddr, -1},     {"L", 0x202, nullptr, 8},    {"all", 0x4010, nullptr, -1},
    {"Z", 0x80, nullptr, -1},     {nullptr, 0x1, nullptr, -1},
};
constexpr int kCount = 11;

struct Parsed {
  OptionParser p;
  explicit Parsed(const std::string& text) {
    p.SetTable(kTable, kCount);
    p.Reset();
    EXPECT_EQ(p.Parse(text), 0);
  }
  // Gives a marker for a row that is not set, so that it can be told from one that is set with an
  // empty value, such as -g.
  std::string value(int i) {
    std::string v;
    return p.GetState(i, &v) == 0 ? v : "<absent>";
  }
};

TEST(OptionParser, ComposesKnownRowsBeforeTheRest) {
  Parsed a("-O 2 foo -g");
  EXPECT_EQ(a.value(0), "2");
  EXPECT_EQ(a.value(1), "");
  EXPECT_EQ(a.p.rest(), "foo");
  // The switches come out in table order with the loose word moved behind them, so composing does
  // not restore the order of the input.
  EXPECT_EQ(a.p.Compose(), "-O 2 -g foo");
}

TEST(OptionParser, UnknownSwitchKeepsItsPlaceInTheRest) {
  Parsed a("-Zq 3 bar");
  // The name Zq is not the row Z with a value attached. The switch goes to the rest together with
  // the words after it, in their order.
  EXPECT_EQ(a.p.rest(), "-Zq 3 bar");
  EXPECT_EQ(a.p.Compose(), "-Zq 3 bar");
}

TEST(OptionParser, CollectingRowJoinsValuesWithTabs) {
  Parsed a("-I a -I \"b c\"");
  // The quotes stay part of the stored value. Composing splits the value at the tab and writes the
  // switch again before each piece, leaving a blank at the end.
  EXPECT_EQ(a.value(2), "a\t\"b c\"");
  EXPECT_EQ(a.p.Compose(), "-I a -I \"b c\" ");
}

TEST(OptionParser, ValueSwitchBeforeAnotherSwitchHasNoValue) {
  Parsed a("-o -g");
  // Starts as true so that the check below proves that GetState has written it. The row counts as
  // present, yet -g was not taken as its value.
  bool has = true;
  std::string v;
  EXPECT_EQ(a.p.GetState(3, &v, &has), 0);
  EXPECT_FALSE(has);
  EXPECT_EQ(a.value(1), "");
}

TEST(OptionParser, ValueWordsChooseTheRow) {
  Parsed a("-K SIZE");
  EXPECT_EQ(a.value(4), "<absent>");
  EXPECT_EQ(a.value(5), "SIZE");
  Parsed b("-K OTHER");
  EXPECT_EQ(b.value(4), "<absent>");
  EXPECT_EQ(b.value(5), "<absent>");
  // No word list of the three K rows accepts OTHER, so the switch and its word go to the rest
  // together.
  EXPECT_EQ(b.p.rest(), "-K OTHER");
  Parsed c("-K LONG=CODE -K LONG");
  // The word LONG also accepts LONG=CODE, and the stored value keeps the whole text.
  EXPECT_EQ(c.value(6), "LONG=CODE\tLONG");
}

TEST(OptionParser, LinkRowReceivesNameAndValue) {
  Parsed a("-L x -all y");
  EXPECT_EQ(a.value(7), "x");
  // The linked row receives the switch as written, "-L x", and then its own value y, joined by a
  // tab.
  EXPECT_EQ(a.value(8), "-L x\ty");
}

TEST(OptionParser, RowOfNoKindStaysInTheRestAndClearAndFree) {
  Parsed a("-Z q -g");
  EXPECT_EQ(a.value(9), "<absent>");
  EXPECT_EQ(a.p.rest(), "-Z q");
  a.p.ClearEntry(1);
  EXPECT_EQ(a.p.Compose(), "-Z q");
  // An index outside the table answers -1, the same as a row that is not set.
  EXPECT_EQ(a.p.GetState(99), -1);
  EXPECT_EQ(a.p.GetName(0), "O");
  EXPECT_EQ(a.p.GetName(10), "");
  a.p.Free();
  EXPECT_EQ(a.p.Compose(), "");
}

// Rows of one first character with and without words, a prefix word of no
// characters (matching any next word, or none) and a name of 8-bit bytes.
TEST(OptionParser, RowsSharingAFirstCharacterKeepTableOrder) {
  static const char* const kSpeed[] = {"SPEED", nullptr};
  static const char* const kAny[] = {"", nullptr};
  // Rows 0 and 3 are equal, and the first must win. SPEEDY is not accepted by the word SPEED, so
  // it falls to row 2, whose empty word takes whatever follows, even nothing.
  static const OptionSwitchEntry kRows[] = {
      {"K", 0x40, kSpeed, -1}, {"Kx", 0x2, nullptr, -1}, {"K", 0x4140, kAny, -1},
      {"K", 0x40, kSpeed, -1}, {"\x95\x5c", 0x2, nullptr, -1}, {nullptr, 0x1, nullptr, -1},
  };
  struct Case {
    const char* text;
    int row;
    const char* value;
  };
  const Case cases[] = {
      {"-K SPEED", 0, "SPEED"}, {"-K SPEEDY", 2, "SPEEDY"}, {"-K \"a b\"", 2, "\"a b\""},
      {"-Kx 3", 1, "3"},        {"-K", 2, ""},               {"-\x95\x5c 7", 4, "7"},
  };
  for (const Case& c : cases) {
    OptionParser p;
    p.SetTable(kRows, 6);
    ASSERT_EQ(p.Parse(c.text), 0);
    // Looks at the rows that have a name, so that a value stored in a second matching row would be
    // noticed too.
    for (int i = 0; i < 5; ++i) {
      std::string v;
      EXPECT_EQ(p.GetState(i, &v), i == c.row ? 0 : -1) << c.text << " row " << i;
      if (i == c.row) {
        EXPECT_EQ(v, c.value) << c.text;
      }
    }
    EXPECT_EQ(p.rest(), "") << c.text;
  }
}

}  // namespace
}  // namespace kzopt
