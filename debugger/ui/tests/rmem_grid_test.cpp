// The real-time memory dump over a monitor of our own: unit widths and
// layout, the rows of each format with missing bytes and colour pairs,
// scrolling that stays in the area, areas shown on request and typed
// addresses.
#include <gtest/gtest.h>

#include "fake_rmem_monitor.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/rmem_grid.h"

namespace rmemgrid {

TEST(RMemGrid, UnitWidthsAndLayout) {
  const int widths[6] = {20, 3, 5, 9, 17, 33};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(RMemUnitWidth(f), widths[f]) << f;
  FakeRMemMonitor m;
  RMemGrid g(&m);
  struct Case { int format, ascii, columns, units, bytes; } table[] = {
      {3, 0, 80, 7, 28}, {3, 1, 80, 5, 20}, {1, 1, 80, 17, 17}, {0, 0, 80, 3, 3}, {5, 1, 80, 1, 16}, {2, 0, 5, 1, 2}};
  for (const Case& c : table) {
    g.Relayout(c.columns, 10);
    g.SetFormat(c.format, c.ascii);
    EXPECT_EQ(g.unitsPerLine, c.units) << c.format << " " << c.ascii;
    EXPECT_EQ(g.BytesPerLine(), c.bytes) << c.format << " " << c.ascii;
  }
  // A format outside the table: bytes with characters.
  g.SetFormat(9, 0);
  EXPECT_EQ(g.format, 1);
  EXPECT_EQ(g.showAscii, 1);
}

TEST(RMemGrid, RowsShowUnitsCharactersAndTheirPairs) {
  FakeRMemMonitor m;
  m.bytes[0][0x41] = 'A';
  for (int i = 0x40; i < 0x44; ++i) m.valid[0][i] = 0;  // a unit not valid: pair 2
  m.valid[0][0x48] = 0;    // one byte of a valid unit: the unit stays valid
  m.changed[0][0x45] = 1;  // pair 1
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 4);
  g.SetFormat(3, 1);
  ASSERT_TRUE(g.Show(0x400040));
  std::vector<RMemRow> rows;
  ASSERT_TRUE(g.Fill(&rows));
  EXPECT_EQ(rows[0].text, "Area1     +0       +4       +8       +C       +10      ASCII");
  EXPECT_EQ(rows[1].text.substr(0, 37), "00400040  40414243 44454647 48494A4B ");
  EXPECT_EQ(rows[1].pairs.substr(10, 27), "222222222111111111000000000");
  EXPECT_EQ(rows[1].text.substr(10 + 45, 20), "@ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(rows[1].pairs.substr(10 + 45, 12), "222201002000");
  // Little-endian: the bytes of a unit reversed.
  m.big = false;
  g.Fill(&rows);
  EXPECT_EQ(rows[1].text.substr(10, 9), "43424140 ");
  // A word with a byte before the cache: missing.
  g.top = 0x3FFFFE;
  g.cacheLength = 0;
  g.areas[0] = 0x400000;
  g.top = 0x400000;
  g.Fill(&rows);
  ASSERT_EQ(g.cacheStart, 0x400000u);
  g.top = 0x3FFFFE;  // not in an area: nothing drawn
  EXPECT_FALSE(g.Fill(&rows));
  // Bits and bytes.
  g.top = 0x400040;
  g.SetFormat(0, 0);
  g.Fill(&rows);
  EXPECT_EQ(rows[0].text.substr(0, 30), "Area1     :7:6:5:4:3:2:1:0 +0 ");
  EXPECT_EQ(rows[1].text.substr(10, 20), " 0 1 0 0 0 0 0 0 40 ");
  m.lsb = true;
  g.Fill(&rows);
  EXPECT_EQ(rows[0].text.substr(10, 16), ":0:1:2:3:4:5:6:7");
  EXPECT_EQ(rows[1].text.substr(10, 20), " 0 0 0 0 0 0 1 0 40 ");
}

TEST(RMemGrid, MissingBytesShowQuestionMarks) {
  FakeRMemMonitor m;
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 4);
  g.SetFormat(3, 1);
  // The last line of the area: the bytes past its end are missing.
  ASSERT_TRUE(g.Show(0x4000FE));
  std::vector<RMemRow> rows;
  g.Fill(&rows);
  EXPECT_EQ(rows[1].text.substr(10, 18), "???????? ???????? ") << rows[1].text;
  EXPECT_EQ(rows[1].text.substr(10 + 45, 4), "..??");
  EXPECT_EQ(rows[2].text, "");  // past the area
  g.SetFormat(0, 0);
  g.Show(0x4000FF);
  g.Fill(&rows);
  EXPECT_EQ(rows[1].text.substr(30, 20), " ? ? ? ? ? ? ? ? ?? ");
}

TEST(RMemGrid, ScrollingStaysInsideTheArea) {
  FakeRMemMonitor m;
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 5);  // heading and 4 lines
  g.SetFormat(3, 0);  // 28 bytes a line
  ASSERT_TRUE(g.Show(0x400000));
  EXPECT_EQ(g.ScrollPos(), 0);
  EXPECT_FALSE(g.VScroll(kSbLineUp, 0));
  ASSERT_TRUE(g.VScroll(kSbThumbPosition, 256));
  const uint32_t end = 0x4000FF;
  EXPECT_EQ(g.top, end - 28 * 4 + 1);
  EXPECT_EQ(g.ScrollPos(), 256);
  std::vector<RMemRow> rows;
  g.Fill(&rows);
  EXPECT_EQ(rows[4].text.substr(0, 8), "004000E4");
  EXPECT_EQ(rows[4].text.substr(10 + 6 * 9, 9), "FCFDFEFF ");
  // Down as far as it goes: the last line at the top, no further.
  for (int i = 0; i < 20; ++i) g.VScroll(kSbLineDown, 0);
  EXPECT_EQ(g.top, end - 28 + 1);
  EXPECT_FALSE(g.VScroll(kSbPageDown, 0));
  ASSERT_TRUE(g.VScroll(kSbTop, 0));
  EXPECT_EQ(g.top, 0x400000u);
  ASSERT_TRUE(g.VScroll(kSbThumbPosition, 100));
  EXPECT_EQ(g.top, 0x400000u + 100 / 28 * 28);
  EXPECT_EQ(g.ScrollPos(), int32_t(256 - (end - g.top + 1)));
}

TEST(RMemGrid, TypedAddressesOutsideBothAreasChangeNothing) {
  FakeRMemMonitor m;
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 5);
  ASSERT_TRUE(g.Show(0x400000));
  g.caretKind = 0;
  g.caretColumn = 0;
  for (char c : std::string("00600000")) ASSERT_TRUE(g.Char(c));
  EXPECT_EQ(g.top, 0x400000u);
  EXPECT_EQ(g.editing, 0);
  g.caretKind = 0;
  g.caretColumn = 0;
  for (char c : std::string("00500010")) ASSERT_TRUE(g.Char(c));
  EXPECT_EQ(g.top, 0x500010u);
  EXPECT_EQ(g.caretAddress, 0x500010u);
  // Area 2 unset: shown no more; a failing map keeps the table.
  m.starts[1] = kRMemNotSet;
  EXPECT_FALSE(g.ShowArea(1));
  EXPECT_TRUE(g.ShowArea(0));
  m.failMap = true;
  EXPECT_FALSE(g.ReadAreas());
  EXPECT_EQ(g.areas[0], 0x400000u);
}

// Clicks and caret keys: a click in the address column takes its digit, one
// in the data a unit's start; the keys move by unit and line inside the
// area (Left from the first unit reaches the address column's last digit)
// and the top follows the caret.
TEST(RMemGrid, TheCaretMovesByUnitAndLineInsideTheArea) {
  FakeRMemMonitor m;
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 5);  // heading and 4 lines
  g.SetFormat(3, 0);  // 7 words, 28 bytes a line
  ASSERT_TRUE(g.Show(0x400000));
  EXPECT_FALSE(g.PointToCaret(20, 0));                       // the heading
  ASSERT_TRUE(g.PointToCaret(3, 2));                         // address column, line 2
  EXPECT_EQ(g.caretKind, 0);
  EXPECT_EQ(g.caretColumn, 3);
  EXPECT_EQ(g.caretAddress, 0x40001Cu);
  ASSERT_TRUE(g.PointToCaret(kRMemDataColumn + 9 * 2 + 4, 1));  // inside the third word
  EXPECT_EQ(g.caretKind, 1);
  EXPECT_EQ(g.caretAddress, 0x400008u);
  int col = 0, row = 0;
  ASSERT_TRUE(g.CaretToPoint(&col, &row));
  EXPECT_EQ(col, kRMemDataColumn + 18);
  EXPECT_EQ(row, 1);
  struct Step {
    int move;
    int kind;
    uint32_t address, top;
    int column;
  } steps[] = {
      {RMemGrid::kRMemRight, 1, 0x40000C, 0x400000, 0}, {RMemGrid::kRMemEnd, 1, 0x400018, 0x400000, 0},
      {RMemGrid::kRMemRight, 1, 0x400018, 0x400000, 0}, {RMemGrid::kRMemHome, 1, 0x400000, 0x400000, 0},
      {RMemGrid::kRMemLeft, 0, 0x400000, 0x400000, 7},  {RMemGrid::kRMemLeft, 0, 0x400000, 0x400000, 6},
      {RMemGrid::kRMemRight, 0, 0x400000, 0x400000, 7}, {RMemGrid::kRMemRight, 1, 0x400000, 0x400000, 0},
      {RMemGrid::kRMemUp, 1, 0x400000, 0x400000, 0},    {RMemGrid::kRMemDown, 1, 0x40001C, 0x400000, 0},
      {RMemGrid::kRMemDown, 1, 0x400038, 0x400000, 0},  {RMemGrid::kRMemDown, 1, 0x400054, 0x400000, 0},
      // The fifth line: the top moves one line down.
      {RMemGrid::kRMemDown, 1, 0x400070, 0x40001C, 0},
  };
  for (const Step& s : steps) {
    g.MoveCaret(s.move);
    EXPECT_EQ(g.caretKind, s.kind) << s.move << " " << std::hex << s.address;
    EXPECT_EQ(g.caretAddress, s.address) << s.move;
    EXPECT_EQ(g.top, s.top) << s.move;
    if (s.kind == 0) {
      EXPECT_EQ(g.caretColumn, s.column) << s.move;
    }
  }
  // Down to the area's last line, no further; End there stops at the last
  // whole word of the area.
  for (int i = 0; i < 20; ++i) g.MoveCaret(RMemGrid::kRMemDown);
  EXPECT_EQ(g.caretAddress, 0x4000FCu);  // the line of 0x4000FC..0x4000FF
  g.MoveCaret(RMemGrid::kRMemEnd);
  EXPECT_EQ(g.caretAddress, 0x4000FCu);
  EXPECT_LE(g.top, 0x4000FCu);
}

TEST(RMemGrid, TheCacheIsReadOncePerAreaAndTheBusStatusStopsIt) {
  FakeRMemMonitor m;
  RMemGrid g(&m);
  ASSERT_TRUE(g.ReadAreas());
  g.Relayout(80, 12);
  ASSERT_TRUE(g.Show(0x400000));
  std::vector<RMemRow> rows;
  ASSERT_TRUE(g.Fill(&rows));
  EXPECT_EQ(m.reads, 1);
  g.Fill(&rows);
  EXPECT_EQ(m.reads, 1);
  g.DropCache();
  m.bus = 1;
  EXPECT_FALSE(g.Fill(&rows));
  EXPECT_EQ(rows[1].text, "");
  m.bus = 0;
  m.failRead = true;
  EXPECT_FALSE(g.Fill(&rows));
}

}  // namespace rmemgrid
