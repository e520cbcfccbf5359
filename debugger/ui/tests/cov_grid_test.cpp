// The coverage grid over a line source of our own: the layout at widths
// and units, the scroll mapping over the whole 32-bit space, the fill at
// its end, the caret mapping, the moving keys and a typed start address.
#include <gtest/gtest.h>

#include "fake_cov_source.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/cov_grid.h"

namespace covgrid {

constexpr uint64_t k4G = 0x100000000ull;

struct Layout {
  int columns, unit, cells;
  uint32_t step;
};

TEST(CovGrid, LayoutFollowsWidthAndUnit) {
  const Layout table[] = {{80, 0, 64, 1024}, {80, 1, 21, 21}, {10, 0, 1, 16}, {10, 1, 1, 1}, {17, 0, 1, 16}, {19, 1, 1, 1}, {0, 0, 1, 16}};
  FakeCovSource src;
  for (const Layout& c : table) {
    CovGrid g(&src);
    g.unit = c.unit;
    g.Relayout(c.columns, 10);
    EXPECT_EQ(g.cellsPerLine, c.cells) << c.columns << " " << c.unit;
    EXPECT_EQ(g.Step(), c.step) << c.columns << " " << c.unit;
    EXPECT_EQ(g.lineLength, 8 + g.cellWidth * c.cells);
  }
}

TEST(CovGrid, FillShowsHeadingsThenLinesAndAsksForTheLastColumn) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 6);
  std::vector<std::string> rows;
  ASSERT_TRUE(g.Fill(&rows));
  ASSERT_EQ(rows.size(), 7u);  // the partly visible row is filled too
  EXPECT_EQ(rows[0], "H1 63");
  EXPECT_EQ(g.headerLines, 3);
  EXPECT_EQ(rows[3].substr(0, 9), "00000000*");
  EXPECT_EQ(rows[3].size(), 8u + 64u);
  EXPECT_EQ(rows[4].substr(0, 8), "00000400");
  EXPECT_EQ(rows[5].substr(0, 16), "00000800********");
  // 0x2000 and above did not run.
  EXPECT_EQ(rows[6].substr(0, 9), "00000C00*");
  const uint64_t top = 0x1FF0;
  g.Fill(&rows, &top);
  EXPECT_EQ(rows[3].substr(0, 10), "00001FF0*.");
  // The wide unit has one heading line.
  g.SetUnit(1);
  g.Fill(&rows);
  EXPECT_EQ(g.headerLines, 1);
  EXPECT_EQ(rows[0], "H1 20");
  EXPECT_EQ(rows[1].substr(0, 14), "00001FF0 -  - ");
}

TEST(CovGrid, ScrollMapsTheWholeAddressSpace) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 10);
  const uint32_t step = g.Step();
  struct Pos { uint32_t top; int32_t pos; } positions[] = {
      {0, 0}, {0x12340000, 0x12340000 >> 18}, {uint32_t(k4G - step), 16384}, {uint32_t(k4G - 2 * step), int32_t((k4G - 2 * step) >> 18)}};
  for (const Pos& p : positions) {
    g.topAddress = p.top;
    EXPECT_EQ(g.ScrollPos(), p.pos) << std::hex << p.top;
  }
  // The thumb at the end: the last lines fill the view.
  g.topAddress = 0;
  ASSERT_TRUE(g.VScroll(kSbThumbPosition, 16384));
  EXPECT_EQ(g.topAddress, uint32_t(k4G - uint64_t(step) * 9));
  // Any other position p: (p / step) x step x 2^18, and the thumb then
  // stands at top >> 18.
  struct Thumb { int columns; int32_t pos; uint32_t top; int32_t after; } thumbs[] = {
      {64, 4096, 0x3C000000, 3840}, {64, 767, 0, 0}, {64, 768, 0x0C000000, 768},
      {80, 3, 0, 0}, {80, 5000, 0x40000000, 4096}, {80, 16383, 0xF0000000, 15360}};
  for (const Thumb& t : thumbs) {
    CovGrid h(&src);
    h.Relayout(t.columns, 10);
    h.topAddress = 0x1000;
    ASSERT_TRUE(h.VScroll(kSbThumbPosition, t.pos));
    EXPECT_EQ(h.topAddress, t.top) << t.columns << " " << t.pos << " step " << h.Step();
    EXPECT_EQ(h.ScrollPos(), t.after) << t.columns << " " << t.pos;
  }
  // Bottom: one data line, the rows below empty.
  ASSERT_TRUE(g.VScroll(kSbBottom, 0));
  EXPECT_EQ(g.topAddress, uint32_t(k4G - step));
  std::vector<std::string> rows;
  g.Fill(&rows);
  EXPECT_EQ(rows[3].substr(0, 8), "FFFFFC00");
  EXPECT_EQ(src.lastRange[1], 0xFFFFFFFFu);
  for (size_t r = 4; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
  EXPECT_FALSE(g.VScroll(kSbLineDown, 0));
  EXPECT_FALSE(g.VScroll(kSbPageDown, 0));
  EXPECT_TRUE(g.VScroll(kSbLineUp, 0));
  EXPECT_EQ(g.topAddress, uint32_t(k4G - 2 * step));
  // Up from near 0 stops at 0; at 0 nothing changes.
  g.topAddress = 100;
  EXPECT_TRUE(g.VScroll(kSbPageUp, 0));
  EXPECT_EQ(g.topAddress, 0u);
  EXPECT_FALSE(g.VScroll(kSbLineUp, 0));
  EXPECT_FALSE(g.VScroll(kSbThumbTrack, 99));
}

TEST(CovGrid, AFormatterErrorLeavesTheRestEmpty) {
  FakeCovSource src;
  src.failAt = 0x800;
  CovGrid g(&src);
  g.Relayout(80, 8);
  std::vector<std::string> rows;
  EXPECT_FALSE(g.Fill(&rows));
  EXPECT_EQ(rows[4].substr(0, 8), "00000400");
  for (size_t r = 5; r < rows.size(); ++r) EXPECT_EQ(rows[r], "");
}

TEST(CovGrid, TypedDigitsMoveTheTopEscapeKeepsIt) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 8);
  std::vector<std::string> rows;
  g.Fill(&rows);
  ASSERT_TRUE(g.PointToCaret(0, 4, false, &g.caret));
  EXPECT_EQ(g.caret.kind, 0);
  EXPECT_EQ(g.caret.address, 0x400u);
  // Not over the address column: not a digit of an address.
  g.caret.kind = 1;
  EXPECT_FALSE(g.Char('1'));
  g.caret.kind = 0;
  for (char c : std::string("00a"))
    ASSERT_TRUE(g.Char(c));
  g.Fill(&rows);
  EXPECT_EQ(rows[4].substr(0, 8), "00A00400");  // the digits show over the line's address
  EXPECT_EQ(g.caret.column, 3);
  EXPECT_TRUE(g.Key(kCovEsc, false));
  EXPECT_EQ(g.topAddress, 0u);
  g.Fill(&rows);
  EXPECT_EQ(rows[4].substr(0, 8), "00000400");
  // Eight digits commit: the top is the typed address.
  g.caret = {0, 0x400, 0};
  EXPECT_FALSE(g.Char('g'));
  for (char c : std::string("1234ABCd")) ASSERT_TRUE(g.Char(c));
  EXPECT_EQ(g.editing, 0);
  EXPECT_EQ(g.topAddress, 0x1234ABCDu);
  EXPECT_EQ(g.caret.address, 0x1234ABCDu);
  EXPECT_EQ(g.caret.column, 0);
}

TEST(CovGrid, CaretMapsToCellsAndBack) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 8);
  std::vector<std::string> rows;
  g.Fill(&rows);
  CovCaret c;
  EXPECT_FALSE(g.PointToCaret(10, 2, false, &c));  // a heading
  ASSERT_TRUE(g.PointToCaret(8 + 5, 3, false, &c));
  EXPECT_EQ(c, (CovCaret{1, 5 * 16, 0}));
  ASSERT_TRUE(g.PointToCaret(500, 4, false, &c));  // past the line: its last cell
  EXPECT_EQ(c.address, 0x400u + 63 * 16);
  int col = 0, row = 0;
  ASSERT_TRUE(g.CaretToPoint(c, &col, &row));
  EXPECT_EQ(col, 8 + 63);
  EXPECT_EQ(row, 4);
  ASSERT_TRUE(g.PointToCaret(7, 3, false, &c));
  EXPECT_EQ(c, (CovCaret{0, 0, 7}));
  // Rows past the address space move up to its last line.
  g.topAddress = uint32_t(k4G - g.Step());
  ASSERT_TRUE(g.PointToCaret(8, 7, false, &c));
  EXPECT_EQ(c.address, uint32_t(k4G - g.Step()));
  // The wide unit: a click inside a cell stands on its mark.
  g.SetUnit(1);
  g.topAddress = 0;
  g.Fill(&rows);
  ASSERT_TRUE(g.PointToCaret(8 + 3 * 2 + 2, 1, false, &c));
  EXPECT_EQ(c, (CovCaret{1, 2, 1}));
}

TEST(CovGrid, MovingKeysStayInsideTheAddressSpace) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 8);
  std::vector<std::string> rows;
  g.Fill(&rows);  // 3 headings, 5 data rows
  const uint32_t step = g.Step();
  struct Move { CovCaret from; int key; CovCaret to; } table[] = {
      {{1, 0, 0}, kCovLeft, {0, 0, 7}},
      {{0, 0, 0}, kCovLeft, {0, 0, 0}},
      {{0, step, 0}, kCovLeft, {1, step - 16, 0}},
      {{0, 0, 7}, kCovRight, {1, 0, 0}},
      {{1, step - 16, 0}, kCovRight, {0, step, 0}},
      {{1, uint32_t(k4G - 16), 0}, kCovRight, {1, uint32_t(k4G - 16), 0}},
      {{1, 16, 0}, kCovUp, {1, 0, 0}},
      {{1, uint32_t(k4G - 16), 0}, kCovDown, {1, uint32_t(k4G - 16), 0}},
      {{1, 32, 0}, kCovTab, {1, 48, 0}},
      {{0, 0, 3}, kCovReturn, {0, step, 3}},
      {{1, 0, 0}, kCovBackTab, {1, 0, 0}},
      {{1, 5 * 16, 0}, kCovEnd, {1, 5 * step - 16, 0}},
      {{0, 3 * step, 0}, kCovHome, {0, 0, 0}},
  };
  for (const Move& m : table) {
    g.topAddress = 0;
    g.caret = g.selEnd = m.from;
    ASSERT_TRUE(g.Key(m.key, false));
    EXPECT_EQ(g.caret, m.to) << m.key << " " << std::hex << m.from.address;
    EXPECT_FALSE(g.selecting);
  }
  // Moving below the view scrolls it by lines.
  g.topAddress = 0;
  g.caret = {1, 4 * step, 0};
  g.Key(kCovDown, false);
  EXPECT_EQ(g.topAddress, step);
  // END on the last lines of the space: its last cell.
  g.topAddress = uint32_t(k4G - 2 * step);
  g.caret = {1, g.topAddress, 0};
  g.Key(kCovEnd, false);
  EXPECT_EQ(g.caret.address, uint32_t(k4G - 16));
  // Shift moves the selection end only.
  g.topAddress = 0;
  g.caret = g.selEnd = {1, 0, 0};
  g.Key(kCovRight, true);
  EXPECT_TRUE(g.selecting);
  EXPECT_EQ(g.caret.address, 0u);
  EXPECT_EQ(g.selEnd.address, 16u);
}

TEST(CovGrid, LeavingTheAddressColumnCommitsTheTypedAddress) {
  FakeCovSource src;
  CovGrid g(&src);
  g.Relayout(80, 8);
  std::vector<std::string> rows;
  g.Fill(&rows);
  g.caret = g.selEnd = {0, 0, 5};
  ASSERT_TRUE(g.Char('8'));
  ASSERT_TRUE(g.Char('0'));
  EXPECT_EQ(g.caret.column, 7);
  g.Key(kCovRight, false);
  EXPECT_EQ(g.editing, 0);
  EXPECT_EQ(g.topAddress, 0x800u);
  EXPECT_EQ(g.caret, (CovCaret{0, 0x800, 0}));
}

}  // namespace covgrid
