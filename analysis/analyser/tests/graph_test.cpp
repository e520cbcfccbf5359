// The graph drawing library, the marks and zoom tables, the call graph's
// drawing (recorded calls of a six-function graph from databases), the
// view offscreen, its printing and BMP export, and the function list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QTimer>

#include "kzanalyser/call_graph.h"
#include "kzanalyser/call_tree_view.h"
#include "kzanalyser/editor.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/main_frame.h"
#include "kzui/strings.h"
#include "kzanalyser/function_list.h"
#include "kzanalyser/graph_bitmap.h"
#include "kzanalyser/graph_marks.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/graph_view.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"
#include "kzanalyser/view_support.h"
#include "kzanatest/model_files.h"
#include "kzanatest/six_functions.h"
#include "kzui/dialog.h"
#include <QListWidget>
#include <QPushButton>
#include "kzprint/print.h"

namespace fs = std::filesystem;
using namespace kzanalyser;

namespace {

// Turns a rectangle into "left,top,right,bottom" so that expected tiles can be written as text and
// a failed check shows both sides readably.
std::string Rect(const GraphRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Runs f and gives the code of the GraphError it throws, or 0 when it returns normally. Any other
// exception passes through and fails the test.
int Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const GraphError& e) {
    return e.code;
  }
  return 0;
}

// --- the tile grid -----------------------------------------------------

TEST(TileGrid, ExtentsGiveTheirTiles) {
  // Tiles run row by row and the last one in each direction is cut to the extent. 4000 x 2001
  // shows both edges: 4000 is an exact multiple and adds no empty column, while the one line
  // beyond 2000 gets a row of its own, 1 high.
  struct Case {
    int w, h;
    std::vector<std::string> tiles;
  } cases[] = {
      {4500, 1000, {"0,0,2000,1000", "2000,0,4000,1000", "4000,0,4500,1000"}},
      {1500, 300, {"0,0,1500,300"}},
      {4000, 2001, {"0,0,2000,2000", "2000,0,4000,2000", "0,2000,2000,2001", "2000,2000,4000,2001"}},
  };
  for (const Case& c : cases) {
    CTileGrid g;
    g.SetExtent(c.w, c.h);
    std::vector<std::string> got;
    for (const GraphTile& t : g.tiles()) got.push_back(Rect(t.rect));
    EXPECT_EQ(got, c.tiles) << c.w << "x" << c.h;
  }
}

TEST(TileGrid, VisibleRectanglesAssignSurfaces) {
  struct Case {
    GraphRect visible;
    bool result;
    std::vector<int> in_use;
  } cases[] = {
      {{100, 100, 2100, 500}, false, {}},          // as wide as a tile: nothing changes
      {{100, 100, 500, 2100}, false, {}},          // as high
      {{100, 100, 600, 500}, true, {0}},
      {{0, 0, 2000, 10}, false, {}},
      {{1000, 1000, 2000, 1500}, true, {0, 1}},  // touching edges count
      {{1500, 1500, 2500, 2500}, true, {0, 1, 3, 4}},  // over four tiles
      {{4100, 4100, 4200, 4200}, true, {8}},
  };
  for (const Case& c : cases) {
    // A new grid for each case, as surfaces assigned by an earlier rectangle would change the
    // answer.
    CTileGrid g;
    // 4500 on both sides gives three rows of three tiles, so the tile index is row * 3 + column; a
    // rectangle at 4100 in both directions lies in row 2, column 2, which is tile 8.
    g.SetExtent(4500, 4500);
    EXPECT_EQ(g.UpdateVisible(c.visible), c.result) << Rect(c.visible);
    std::vector<int> used;
    for (size_t i = 0; i < g.tiles().size(); ++i)
      if (g.tiles()[i].in_use) used.push_back(static_cast<int>(i));
    EXPECT_EQ(used, c.in_use) << Rect(c.visible);
    // Drawn again over the same tiles: no new surface, nothing to redraw.
    if (c.result) {
      // The result says whether anything changed, not whether the rectangle is valid, so the same
      // rectangle gives false the second time.
      EXPECT_FALSE(g.UpdateVisible(c.visible));
    }
    // A rectangle smaller than a tile can touch four tiles at most. That bounds the memory to four
    // surfaces of 2000 x 2000 at one byte a pixel, plus 64 bytes for each.
    EXPECT_LE(g.surface_bytes(), 4u * 2000 * 2000 + 4 * 64);
  }
}

TEST(TileGrid, ErrorsBeforeAndAtTheExtent) {
  CTileGrid g;
  // With no extent set, each of these three calls throws 118 instead of working on an empty grid.
  EXPECT_EQ(Thrown([&] { g.UpdateVisible({0, 0, 10, 10}); }), 118);
  EXPECT_EQ(Thrown([&] { g.ReleaseAll(); }), 118);
  EXPECT_EQ(Thrown([&] { g.GetPainter(); }), 118);
  EXPECT_EQ(Thrown([&] { g.SetExtent(0, 100); }), 117);
  // The refused extent leaves the grid unbuilt.
  EXPECT_FALSE(g.built());
  // A zero tile size is accepted here and comes to light in the next SetExtent, with the same 117
  // as an empty extent.
  g.SetTileSize(0, 100);
  EXPECT_EQ(Thrown([&] { g.SetExtent(100, 100); }), 117);
  // A painter without tiles has a different code for each kind of call: 110 for shapes, 119 for
  // fills and 116 for moves.
  CBroadcastPainter unbuilt;
  EXPECT_EQ(Thrown([&] { unbuilt.Rectangle(0, 0, 1, 1); }), 110);
  EXPECT_EQ(Thrown([&] { unbuilt.FillRect({0, 0, 1, 1}, {}); }), 119);
  EXPECT_EQ(Thrown([&] { unbuilt.MoveTo(1, 1); }), 116);
  CTilePainter tile;
  EXPECT_EQ(Thrown([&] { tile.Attach(nullptr, {0, 0, 10, 10}); }), 108);
  // The image and its colour table are valid, so the empty rectangle is the only thing left for
  // Attach to refuse.
  QImage img(4, 4, QImage::Format_Indexed8);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  IndexedDC dc(img);
  EXPECT_EQ(Thrown([&] { tile.Attach(&dc, {0, 0, 0, 0}); }), 109);
}

// Index of the pixel in a tile surface.
int Pixel(CTileSurface& s, int x, int y) { return s.image().pixelIndex(x, y); }

TEST(TileGrid, MissedTextIsSkippedAndMissedLinesMoveThePosition) {
  CTileGrid g;
  g.SetExtent(400, 100);
  g.SetTileSize(200, 200);
  // The extent is set again because the tiles were laid out with the old tile size; now they are 0
  // to 200 and 200 to 400.
  g.SetExtent(400, 100);
  // The rectangle is 100 wide, less than the 200 of a tile, and crosses x 200, so both tiles get
  // surfaces.
  ASSERT_TRUE(g.UpdateVisible({150, 0, 250, 50}));  // tiles 0 and 1
  CBroadcastPainter* p = g.GetPainter();
  ASSERT_EQ(p->size(), 2u);
  CTileSurface* right = g.tiles()[1].surface;
  CTileSurface* left = g.tiles()[0].surface;
  // A text wholly in the left tile leaves the right one white.
  p->SelectFont({"Monospace", -12});
  p->TextOut(10, 10, "left");
  // Index 5 is the untouched white background, so one pixel of another index means that something
  // was drawn. The left tile is checked too, or a text drawn nowhere would pass.
  bool right_clean = true, left_drawn = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (Pixel(*right, x, y) != 5) right_clean = false;
      if (Pixel(*left, x, y) != 5) left_drawn = true;
    }
  EXPECT_TRUE(right_clean);
  EXPECT_TRUE(left_drawn);
  // A line in the left tile misses the right one but moves its position:
  // the LineTo after it starts at (50, 50) in every tile.
  p->Line(10, 50, 50, 50);
  // The painter sends each call to both tiles. If the right tile skipped the Line without moving
  // its position, this LineTo would start from a wrong point there.
  p->LineTo(350, 50);
  // Surface coordinates start at the tile's own corner, so picture x 200 is x 0 in the right tile
  // and 340 is 140.
  EXPECT_EQ(Pixel(*right, 0, 50), 0);    // picture x 200
  EXPECT_EQ(Pixel(*right, 140, 50), 0);  // picture x 340
  EXPECT_EQ(Pixel(*left, 60, 50), 0);
  p->RestoreAll();
}

// Colours are passed with red in the low byte and recorded with red first: 0x0000FF becomes FF0000
// and 0xFF8080 becomes 8080FF.
TEST(Painters, RecordingLinesAndTheColourTable) {
  RecordingPainter r(6, 12);
  r.SelectPen({GraphPen::kDot, 1, 0x0000FF});
  r.SelectBrush({0x00FFFF, false});
  r.FillRect({1, 2, 3, 4}, {0xFF8080, false});
  // The count of 2 cuts the text after the quote, which the recorder then escapes.
  r.TextOut(5, 6, "a\"b", 2);
  // The recorder has a fixed cell instead of a font: four characters of 6 are 24 wide and 12 high
  // on any system.
  EXPECT_EQ(r.GetTextExtent("abcd"), (GraphSize{24, 12}));
  EXPECT_EQ(r.lines, (std::vector<std::string>{"SelectPen dot 1 FF0000", "SelectBrush FFFF00", "FillRect 1 2 3 4 8080FF",
                                               "TextOut 5 6 \"a\\\"\""}));
  EXPECT_EQ(ColorTable(16).size(), 16u);
  EXPECT_EQ(ColorTable(16)[6], 0xFF8000u);
  EXPECT_EQ(ColorTable(256)[8], 0xC0C0C0u);
  EXPECT_EQ(ColorTable(256)[9], 0x808080u);
  // Only sizes that have a table give one; 3 gives an empty table, as 7 bits below give a count of
  // 0.
  EXPECT_TRUE(ColorTable(3).empty());
  EXPECT_EQ(ColorCountForBits(4), 16);
  EXPECT_EQ(ColorCountForBits(7), 0);
}

// --- marks and zoom ----------------------------------------------------

TEST(Marks, ZoomScalesAndConversions) {
  // The seven zoom steps have their own scales, which differ between the axes: 50 gives 53 and 51.
  // The 60 at the end is not a step and is used as it is on both.
  const int zooms[] = {50, 75, 100, 125, 150, 175, 200, 60};
  const GraphSize scales[] = {{53, 51}, {68, 75}, {100, 100}, {115, 124}, {146, 148}, {162, 172}, {193, 197}, {60, 60}};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(GetZoomScale(zooms[i]), scales[i]) << zooms[i];
  CMarkList m;
  m.SetZoom(100);
  // At 100 % the conversion there and back must return the very same point, even for large
  // coordinates.
  for (GraphPoint p : {GraphPoint{0, 0}, GraphPoint{123, 4567}, GraphPoint{99999, 1}})
    EXPECT_EQ(m.ViewToMark(m.MarkToView(p.x, p.y).x, m.MarkToView(p.x, p.y).y), p);
  m.SetZoom(50);
  EXPECT_EQ(m.MarkToView(1000, 1000), (GraphPoint{531, 513}));
  EXPECT_EQ(ScaleBy(10, 0), 0);
  // Half a unit comes out as 1, so a small length does not vanish when it is scaled down.
  EXPECT_EQ(ScaleBy(1, 50), 1);
}

TEST(Marks, NearMarksTheCapacityAndNextOverHiddenMarks) {
  CMarkList m;
  m.SetZoom(100);
  m.SetExtent(10000, 10000);
  EXPECT_TRUE(m.AddAt(100, 100));
  // Exactly 5 away on both axes still counts as near, so the limit is inclusive.
  EXPECT_FALSE(m.AddAt(105, 95));   // within 5 units
  EXPECT_FALSE(m.AddAt(20000, 5));  // outside the picture
  // Nineteen more marks at 120, 140 and so on to 480 are far enough apart to be accepted, and fill
  // the list to its 20.
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(m.AddAt(100 + 20 * i, 100));
  EXPECT_FALSE(m.CanAdd());
  EXPECT_FALSE(m.AddAt(5000, 5000));  // the 21st
  EXPECT_EQ(m.marks().size(), 20u);

  CMarkList n;
  n.SetZoom(100);
  n.SetExtent(10000, 10000);
  n.AddAt(1000, 1000);
  n.AddAt(2000, 1000);
  n.AddAt(3000, 1000);
  // A hidden mark keeps its place in the list but is stepped over by Next.
  n.marks()[1].visible = false;
  // Next gives the scroll position that centres the mark in a view of the given size: 3000 - 200 /
  // 2 is 2900 and 1000 - 100 / 2 is 950.
  EXPECT_EQ(n.Next(200, 100), (GraphPoint{2900, 950}));
  EXPECT_EQ(n.current_index(), 2);
  // After the last mark the walk starts again at the first.
  EXPECT_EQ(n.Next(200, 100), (GraphPoint{900, 950}));
  EXPECT_EQ(n.current_index(), 0);
  // A point 3 and 2 units off is near enough to remove a mark, and the mark removed here is the
  // hidden one.
  EXPECT_TRUE(n.RemoveAt(2003, 998));
  EXPECT_EQ(n.marks().size(), 2u);
}

TEST(Overview, ViewportIsCutToTheFrameAndPressesScroll) {
  CNavigationOverview o;
  o.frame_w = 100;
  o.frame_h = 70;
  o.bottom_margin = 30;
  o.picture_w = 1000;
  o.picture_h = 700;
  // Called once the frame and picture sizes are set. The picture is ten times the frame on both
  // axes, which is the factor in the scroll checks below.
  o.Resize();
  o.Draw(0, 0, 5000, 100);  // wider than the graph
  // 5000 of the picture would be 500 in the frame; the viewport is cut to the frame's 100.
  EXPECT_EQ(o.viewport_w, 100);
  EXPECT_EQ(o.viewport_rect().left, 20);
  EXPECT_EQ(o.FrameToScroll(70, 30).x, 0);  // the whole width fits: 0
  o.Draw(0, 0, 100, 70);
  // A press centres the viewport on the point: half its width and the frame's left edge at 20 come
  // off, then the rest is scaled to the picture. With a viewport 10 wide, (70 - 5 - 20) * 10 is
  // 450.
  EXPECT_EQ(o.FrameToScroll(70, 60).x, (70 - o.viewport_w / 2 - 20) * 10);
  // The frame reaches from 20 to 120 and its right edge still belongs to it.
  EXPECT_TRUE(o.HitFrame(120, 90));
  EXPECT_FALSE(o.HitFrame(121, 90));
  // A zero picture draws the texts and nothing else.
  o.picture_w = 0;
  EXPECT_NO_THROW(o.Draw(0, 0, 100, 100));
}

// --- the call graph of a six-function analysis --------------------------

// main calls alpha, beta and printf (external); alpha calls gamma, gamma
// calls alpha back; beta calls itself, gamma and fifteen_chars_x.
class SixFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.write("six", kzanatest::SixFunctions());
    ASSERT_TRUE(files_.load(model_));
  }
  AnaFunction* fn(const std::string& n) { return kzanatest::ModelFiles::fn(model_, n); }
  // Lays out the graph from start, or without a given start when it is null, and connects the
  // result to the drawing. The drawing keeps a pointer to target_, so a second call changes what
  // the same drawing shows.
  void Layout(AnaFunction* start, bool callers = false) {
    target_.show_callers = callers ? 1 : 0;
    ASSERT_EQ(layout_.LayoutCallGraph(start, target_, 0, state_.show_external), 0);
    drawing_.target = &target_;
    drawing_.two_sided = callers;
  }
  // Measure has to run first, since it derives the cell size from the painter's font. The calls it
  // records are cleared, so the result holds the drawing alone. A height of -11 is the font at 100
  // %.
  std::vector<std::string> Record(int font_height = -11) {
    RecordingPainter r(6, 12);
    drawing_.font_height = font_height;
    drawing_.Measure(r, false);
    r.lines.clear();
    drawing_.DrawCallGraph(r, false);
    return r.lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  kzanatest::ModelFiles files_{"graph"};
  AnalysisModel model_;
  // Members are built in the order they are declared, and both the layout and the drawing take
  // references to members above them, so this order must stay.
  CallLevelLayout layout_{model_};
  LayoutTarget target_;
  CallGraphState state_;
  CallGraphDrawing drawing_{model_, state_};
};

TEST_F(SixFunctions, RecordedDrawingMatchesItsGolden) {
  state_.show_external = true;
  Layout(nullptr);
  // The figure and its flag are set after loading, so the golden drawing also covers a box with an
  // incomplete stack result.
  fn("beta")->stack_bytes = -120;
  fn("beta")->stack_incomplete = 1;
  const std::vector<std::string> lines = Record();
  std::ostringstream text;
  for (const std::string& l : lines) text << l << '\n';
  // KZ_TEST_DATA must name the test data folder. If the golden file cannot be opened, the expected
  // text is empty and the comparison fails.
  const fs::path golden = fs::path(std::getenv("KZ_TEST_DATA")) / "graph" / "six.rec";
  std::ifstream in(golden);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text.str(), want.str()) << "golden " << golden;
}

TEST_F(SixFunctions, CellsPlacementAndBoxContents) {
  state_.show_external = true;
  Layout(nullptr);
  fn("beta")->stack_bytes = -120;
  fn("beta")->stack_incomplete = 1;
  const std::vector<std::string> lines = Record();
  // With the recorder's 6 x 12 cell, 64 holds ten characters of 6 and the inset of 2 on each side.
  EXPECT_EQ(drawing_.W, 64);
  EXPECT_EQ(drawing_.H, 40);
  // The focus row of a callees-only graph at y = 40, column 0 at x = 64.
  GraphRect main_box;
  ASSERT_TRUE(drawing_.BoxOf(fn("main"), main_box));
  EXPECT_EQ(main_box.top, 40);
  GraphRect first;
  ASSERT_TRUE(drawing_.BoxOf(target_.callee_levels->at(1).entries.at(0).func, first));
  EXPECT_EQ(first.left, 64);
  // A 15-character name shows 10.
  GraphRect l;
  ASSERT_TRUE(drawing_.BoxOf(fn("fifteen_chars_x"), l));
  EXPECT_TRUE(Has(lines, "TextOut " + std::to_string(l.left + 2) + " " + std::to_string(l.top + 2) + " \"fifteen_ch\""));
  // StackBytes -120: "    120" in green, the outline in a red pen.
  GraphRect b;
  ASSERT_TRUE(drawing_.BoxOf(fn("beta"), b));
  // The box is found by its outline, and the line recorded just before that is the pen it was
  // drawn with. The checks on the neighbouring lines therefore rely on the order of the drawing
  // calls.
  const std::string rect = "Rectangle " + std::to_string(b.left) + " " + std::to_string(b.top) + " " +
                           std::to_string(b.right) + " " + std::to_string(b.bottom);
  auto at = std::find(lines.begin(), lines.end(), rect);
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), "SelectPen dot 1 FF0000");  // defined: the dotted red pen
  // The figure is shown without its sign and padded to seven characters: 20 + 7 * 6 is 62, which
  // ends 2 pixels inside the box of 64.
  auto stack = std::find(lines.begin(), lines.end(),
                         "TextOut " + std::to_string(b.left + 20) + " " + std::to_string(b.top + 14) + " \"    120\"");
  ASSERT_NE(stack, lines.end());
  EXPECT_EQ(*(stack - 1), "SetTextColor 00FF00");
  // An external function gets the yellow band and no size line.
  GraphRect p;
  ASSERT_TRUE(drawing_.BoxOf(fn("printf"), p));
  // The band stays one pixel inside the outline on the left, right and bottom, and starts 25 below
  // the top, under the first two text lines.
  EXPECT_TRUE(Has(lines, "FillRect " + std::to_string(p.left + 1) + " " + std::to_string(p.top + 25) + " " +
                             std::to_string(p.right - 1) + " " + std::to_string(p.bottom - 1) + " FFFF00"));
  // A self call: the hook (red), no straight line from beta to itself.
  const int c = b.left + 32;
  auto hook = std::find(lines.begin(), lines.end(),
                        "MoveTo " + std::to_string(c + 21) + " " + std::to_string(b.top));
  ASSERT_NE(hook, lines.end());
  EXPECT_EQ(*(hook - 1), "SelectPen solid 1 FF0000");
  // The recorded hook is a MoveTo followed by several LineTo calls, and the fourth line after the
  // start reaches out to the right at c + 31, 12 below the top.
  EXPECT_EQ(*(hook + 4), "LineTo " + std::to_string(c + 31) + " " + std::to_string(b.top + 12));
  EXPECT_FALSE(Has(lines, "Line " + std::to_string(c) + " " + std::to_string(b.bottom) + " " + std::to_string(c) + " " +
                              std::to_string(b.top)));
}

TEST_F(SixFunctions, IncompleteResultsGetTheRedPen) {
  Layout(nullptr);
  // -1 and -2 flagged incomplete are red as well; -1 without the flag has
  // no figure.
  for (int bytes : {-1, -2, 0}) {
    // The flag alone decides the pen: the three figures differ, and the outline is red each time.
    fn("gamma")->stack_bytes = bytes;
    fn("gamma")->stack_incomplete = 1;
    const std::vector<std::string> lines = Record();
    GraphRect g;
    ASSERT_TRUE(drawing_.BoxOf(fn("gamma"), g));
    auto at = std::find(lines.begin(), lines.end(),
                        "Rectangle " + std::to_string(g.left) + " " + std::to_string(g.top) + " " +
                            std::to_string(g.right) + " " + std::to_string(g.bottom));
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "SelectPen dot 1 FF0000") << bytes;
  }
}

TEST_F(SixFunctions, HalfZoomDrawsEmptyOutlinesInTheNormalPen) {
  Layout(nullptr);
  fn("beta")->stack_bytes = -120;
  // A font height of -5 belongs to the 50 % zoom, where boxes are too small for contents. The
  // stack figure set above would otherwise bring a text and a coloured line.
  const std::vector<std::string> lines = Record(-5);
  for (const std::string& l : lines) {
    // rfind at position 0 compares only the start of the line, so no recorded line may begin with
    // one of these calls.
    EXPECT_NE(l.rfind("TextOut", 0), 0u) << l;
    EXPECT_NE(l.rfind("SelectPen dot", 0), 0u) << l;
    EXPECT_NE(l.rfind("FillRect", 0), 0u) << l;
  }
}

TEST_F(SixFunctions, LaneOffsetsByHalfCellWidth) {
  struct Case {
    int W;
    int apart;
  } cases[] = {{50, 12}, {58, 12}, {60, 14}, {88, 14}, {90, 11}, {48, 4}};
  for (const Case& c : cases) {
    drawing_.W = c.W;
    // The lane remembers the pieces placed so far, so all three calls must share it.
    std::vector<CallGraphDrawing::LanePiece> lane;
    const int a = drawing_.NewLaneSegment(500, lane, 100, 300);
    // 200 to 400 overlaps the first piece, 100 to 300, so this one is moved aside by the distance
    // for the width.
    const int b = drawing_.NewLaneSegment(500, lane, 200, 400);
    const int d = drawing_.NewLaneSegment(500, lane, 1000, 1100);  // no overlap: on the base
    EXPECT_EQ(a, 500);
    EXPECT_EQ(b - a, c.apart) << "W/2 " << c.W / 2;
    EXPECT_EQ(d, 500);
  }
}

TEST_F(SixFunctions, CaptionsOfTheTextReports) {
  // The last argument decides whether the second function is named; it can be passed and still be
  // left out.
  EXPECT_EQ(FormatCallGraphCaption("Summary", fn("alpha"), fn("beta"), true), "Summary: alpha - beta");
  EXPECT_EQ(FormatCallGraphCaption("Summary", fn("alpha"), fn("beta"), false), "Summary: alpha");
  EXPECT_FALSE(HasGlobalVariableItems(model_));
}

TEST_F(SixFunctions, HitTestAndTheCoordinateLimit) {
  Layout(nullptr);
  RecordingPainter r;
  // Box positions come from the measured cell, so this must precede BoxOf and the hit tests.
  drawing_.Measure(r, false);
  GraphRect a;
  ASSERT_TRUE(drawing_.BoxOf(fn("alpha"), a));
  EXPECT_EQ(drawing_.HitTestBox(a.right, a.bottom, 0), 1);  // edges included
  // With 0 as the last argument, a hit also makes the function the shared selection.
  EXPECT_EQ(state_.selected, fn("alpha"));
  EXPECT_EQ(drawing_.HitTestBox(a.right + 1, a.bottom, 1), 0);
  // Starts as true so that the check proves Size writes the flag even when nothing is cut.
  bool cut = true;
  drawing_.Size(&cut);
  EXPECT_FALSE(cut);
  state_.coordinate_limit = 100;
  // The limit applies to both axes, and the flag tells the caller that part of the picture is
  // lost.
  const GraphSize s = drawing_.Size(&cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(s, (GraphSize{100, 100}));
}

// --- the view offscreen ---------------------------------------------------

class RecordingHost : public CallGraphHost {
 public:
  std::vector<std::pair<int, std::string>> boxes;
  std::string find_text;
  bool find_prefix = false;
  // Texts are made from their ids, so a check can tell which one was used. 2061 alone has a %s, to
  // show that the searched name is put in.
  std::string Text(int id) override { return id == 2061 ? "missed %s" : "text" + std::to_string(id); }
  int Box(int, int id, const std::string& text) override {
    boxes.emplace_back(id, text);
    return 1;
  }
  // Answers the find dialog as if it had been confirmed, with the text and mode that the test set
  // beforehand.
  bool FindText(std::string& text, bool& prefix) override {
    text = find_text;
    prefix = find_prefix;
    return true;
  }
};

class ViewTest : public SixFunctions {
 protected:
  void SetUp() override {
    SixFunctions::SetUp();
    // The view works on the fixture's own layout and state, so a test can set state_.selected
    // directly and the view's commands act on it.
    view_ = std::make_unique<CAnaView>(model_, layout_, state_, host_);
    view_->resize(400, 300);
    view_->OnInitialUpdate();
  }
  // The view refers to the model, the layout and the host, so it goes first, while they all still
  // exist.
  void TearDown() override { view_.reset(); }
  RecordingHost host_;
  std::unique_ptr<CAnaView> view_;
};

TEST_F(ViewTest, ZoomStepsAndTheirLimits) {
  for (int i = 0; i < 4; ++i) view_->OnCommand(32902);
  // From 100 the four steps are 125, 150, 175 and 200. The command with the fixed 200 % then shows
  // its check mark.
  EXPECT_EQ(view_->zoom(), 200);
  EXPECT_EQ(view_->font_height(), -23);
  EXPECT_FALSE(view_->UpdateCommand(32902).enabled);
  EXPECT_TRUE(view_->UpdateCommand(32937).checked);
  view_->OnCommand(32941);  // 100 %
  view_->OnCommand(32903);
  view_->OnCommand(32903);
  EXPECT_EQ(view_->zoom(), 50);
  EXPECT_FALSE(view_->UpdateCommand(32903).enabled);
  EXPECT_TRUE(view_->UpdateCommand(32902).enabled);
}

TEST_F(ViewTest, FocusLevelsAndBackToTop) {
  EXPECT_FALSE(view_->UpdateCommand(32900).enabled);
  // Command 32904 puts the selected function on the focus list, one level for each call.
  for (const char* f : {"main", "beta", "gamma"}) {
    state_.selected = fn(f);
    view_->OnCommand(32904);
  }
  EXPECT_EQ(view_->focus_level(), 3);
  EXPECT_EQ(view_->focus_list().size(), 3u);
  // 32900 takes back one level, so beta is the last again. 32901 below drops all levels at once,
  // and both are then disabled.
  view_->OnCommand(32900);
  EXPECT_EQ(view_->focus_level(), 2);
  EXPECT_EQ(view_->focus_list().back(), fn("beta"));
  view_->OnCommand(32904);
  view_->OnCommand(32901);
  EXPECT_EQ(view_->focus_level(), 0);
  EXPECT_TRUE(view_->focus_list().empty());
  EXPECT_FALSE(view_->UpdateCommand(32900).enabled);
  EXPECT_FALSE(view_->UpdateCommand(32901).enabled);
}

TEST_F(ViewTest, FocusPushesStopAtTheLastLevel) {
  state_.selected = fn("main");
  // The same function may be pushed repeatedly. The pushes after the 255th are ignored, so the
  // level and the list stay equal.
  for (int i = 0; i < 300; ++i) view_->OnCommand(32904);
  EXPECT_EQ(view_->focus_level(), 255);
  EXPECT_EQ(view_->focus_list().size(), 255u);
}

TEST_F(ViewTest, FindVisitsMatchesInOrderAndWraps) {
  host_.find_text = "a";  // prefix: alpha only ("main" does not begin with it)
  host_.find_prefix = true;
  view_->OnCommand(32896);
  EXPECT_EQ(state_.selected, fn("alpha"));
  // Mode 4 goes with a successful search; a failed one sets it back to 0, as checked at the end.
  EXPECT_EQ(state_.highlight_mode, 4);
  host_.find_text = "f";
  view_->OnCommand(32896);
  EXPECT_EQ(state_.selected, fn("fifteen_chars_x"));
  view_->OnCommand(32924);  // wraps to the first match from the head
  EXPECT_EQ(state_.selected, fn("fifteen_chars_x"));
  host_.find_text = "BETA";  // exact, any case
  host_.find_prefix = false;
  view_->OnCommand(32896);
  EXPECT_EQ(state_.selected, fn("beta"));
  host_.find_text = "";
  view_->OnCommand(32896);
  ASSERT_FALSE(host_.boxes.empty());
  // An empty text is answered with box 2060 before any search, unlike a name that is not found,
  // which gives 2061.
  EXPECT_EQ(host_.boxes.back().first, 2060);
  host_.find_text = "nosuch";
  view_->OnCommand(32896);
  EXPECT_EQ(host_.boxes.back(), (std::pair<int, std::string>{2061, "missed nosuch"}));
  EXPECT_EQ(state_.highlight_mode, 0);
}

TEST(ViewFind, PrefixVisitsEveryMatchInListOrderAndWraps) {
  kzanatest::ModelFiles files("find");
  kzanatest::QdbBuilder b;
  b.source("f.c").file(0, "f.c");
  const char* names[] = {"aa1", "b", "aa2", "Aa9", "aa3"};
  int32_t key = 1;
  // Each function gets its own key, in the order of the names, and the search is expected to
  // follow that order.
  for (const char* n : names) b.function(key++, b.function_entry(n), 0, {});
  files.write("f", b);
  AnalysisModel model;
  ASSERT_TRUE(files.load(model));
  CallLevelLayout layout(model);
  CallGraphState state;
  RecordingHost host;
  CAnaView view(model, layout, state, host);
  view.OnInitialUpdate();
  host.find_text = "aa";
  host.find_prefix = true;  // case-sensitive: Aa9 is no match
  view.OnCommand(32896);
  std::vector<std::string> visited{state.selected->name};
  // The first search found aa1. Three more steps give aa2 and aa3, passing over b and Aa9, and
  // then go back to aa1.
  for (int i = 0; i < 3; ++i) {
    view.OnCommand(32924);
    visited.push_back(state.selected->name);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"aa1", "aa2", "aa3", "aa1"}));
  // An exact search ignores case, unlike the prefix search above, so AA2 finds aa2.
  host.find_text = "AA2";
  host.find_prefix = false;
  view.OnCommand(32896);
  EXPECT_EQ(state.selected->name, "aa2");
}

TEST_F(ViewTest, DoubleClicksAddAndRemoveMarks) {
  view_->Click(10, 10, CAnaView::Press::left_double);
  EXPECT_EQ(view_->marks().marks().size(), 1u);
  // The second click is 2 pixels away on each axis, inside the reach of the first mark.
  view_->Click(12, 8, CAnaView::Press::left_double);  // on the mark: none added
  EXPECT_EQ(view_->marks().marks().size(), 1u);
  view_->Click(12, 8, CAnaView::Press::right_double);
  EXPECT_TRUE(view_->marks().marks().empty());
}

TEST_F(ViewTest, OversizeIsToldOncePerRebuild) {
  state_.coordinate_limit = 150;
  view_->OnCommand(32902);
  view_->OnCommand(32903);  // the zoom sets the warning again
  int told = 0;
  for (auto& b : host_.boxes) told += b.first == 2674;
  // One box for each of the two zoom commands. The plain update that follows adds none, so the
  // count stays at 2.
  EXPECT_EQ(told, 2);
  view_->OnUpdate();
  told = 0;
  for (auto& b : host_.boxes) told += b.first == 2674;
  EXPECT_EQ(told, 2);
}

TEST_F(ViewTest, PaintsThroughTilesAndHoverShowsTheName) {
  view_->show();
  // Rendering into an image runs the paint code without a screen. Errors inside it end up in
  // last_error, so that must be read afterwards.
  QImage shot(view_->viewport()->size(), QImage::Format_RGB32);
  view_->viewport()->render(&shot);
  EXPECT_EQ(view_->last_error(), 0);
  // The view's tiles may be larger than the grid's default of 2000; the limit here allows four of
  // 4000 x 4000.
  EXPECT_LE(view_->grid().surface_bytes(), 4u * 4000 * 4000);
  GraphRect a;
  ASSERT_TRUE(view_->drawing().BoxOf(fn("alpha"), a));
  view_->Move(a.left + 3, a.top + 3);
  EXPECT_EQ(view_->HoverTip(), "alpha");
  view_->Move(1, 1);
  EXPECT_EQ(view_->HoverTip(), "");
}

TEST_F(ViewTest, OnePagePrintsItsHeaderAndFooter) {
  // The surface records its calls as text lines instead of printing, so header, footer and page
  // breaks can be searched in them.
  kzprint::RecordingSurface s(4800, 6600, 10, 20, 600);
  EXPECT_EQ(view_->Print(s), 1);
  auto has = [&](const std::regex& re) {
    return std::any_of(s.lines.begin(), s.lines.end(), [&](const std::string& l) { return std::regex_match(l, re); });
  };
  EXPECT_TRUE(has(std::regex("text \\d+ \\d+ \"page   1\"")));
  EXPECT_TRUE(has(std::regex("text 0 \\d+ \"Graph Flow\"")));
  EXPECT_TRUE(has(std::regex("text 0 \\d+ \"text2000\"")));
  // The form of the time stamp is checked, not its value: weekday, month, a day padded with a
  // blank, the time and the year.
  EXPECT_TRUE(has(std::regex("text \\d+ \\d+ \"[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\"")));
  EXPECT_TRUE(has(std::regex("rect \\d+ \\d+ \\d+ \\d+")));
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), "page"), 1);
}

// RLE8 decoded the way a reader does.
std::vector<uint8_t> DecodeRle8(const std::string& d, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
  // Rows are stored from the bottom up, so decoding starts in the last row and each row end moves
  // one up.
  int x = 0, y = h - 1;
  for (size_t i = 0; i + 1 < d.size();) {
    const uint8_t a = static_cast<uint8_t>(d[i]), b = static_cast<uint8_t>(d[i + 1]);
    i += 2;
    // A count above 0 repeats the next byte. A count of 0 makes that byte a code: 0 ends the row,
    // 1 ends the picture, 2 moves the position, and a larger one announces that many single bytes.
    if (a > 0) {
      for (int k = 0; k < a; ++k) px[static_cast<size_t>(y) * w + x++] = b;
    } else if (b == 0) {
      x = 0, --y;
    } else if (b == 1) {
      break;
    } else if (b == 2) {
      x += static_cast<uint8_t>(d[i]), y -= static_cast<uint8_t>(d[i + 1]);
      i += 2;
    } else {
      for (int k = 0; k < b; ++k) px[static_cast<size_t>(y) * w + x++] = static_cast<uint8_t>(d[i + k]);
      // Single bytes are padded to an even number: three of them take four bytes.
      i += b + (b & 1);
    }
  }
  return px;
}

uint32_t Le32(const std::string& s, size_t at) {
  // Each byte becomes unsigned first, or one above 127 would fill the higher bits with its sign.
  // The top byte is widened before its shift, as 24 places could pass the range of int. The bytes
  // 36 04 00 00 in hex give 1078.
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

TEST_F(ViewTest, BitmapExportIsRle8OfTheDirectRender) {
  const fs::path file = files_.dir() / "graph.bmp";
  ASSERT_EQ(view_->SaveBitmap(file.string()), 1);
  std::ifstream in(file, std::ios::binary);
  const std::string f((std::istreambuf_iterator<char>(in)), {});
  // The fixed offsets read below all lie within the first 1078 bytes, so a shorter file ends the
  // test here.
  ASSERT_GT(f.size(), 1078u);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(Le32(f, 2), f.size());
  // The pixel data starts at 1078, after 14 bytes of file header, 40 of picture header and 256
  // palette entries of 4, and runs to the end of the file.
  EXPECT_EQ(Le32(f, 2), Le32(f, 34) + 1078);
  EXPECT_EQ(Le32(f, 10), 1078u);
  EXPECT_EQ(Le32(f, 14), 40u);
  EXPECT_EQ(f[28], 8);
  EXPECT_EQ(Le32(f, 30), 1u);
  const std::vector<uint32_t> palette = ExportPalette();
  for (size_t i = 0; i < 22; ++i) {
    const uint32_t c = palette[i];
    // A palette entry is stored low byte first, that is blue, green, red and a zero.
    const std::string q{static_cast<char>(c & 255), static_cast<char>((c >> 8) & 255), static_cast<char>((c >> 16) & 255), '\0'};
    EXPECT_EQ(f.substr(54 + 4 * i, 4), q) << i;
  }
  // A second, direct render is the reference. The file has to decode to the same indices pixel by
  // pixel, so the encoder and the renderer are checked together.
  const QImage direct = view_->RenderBitmap();
  const int w = static_cast<int>(Le32(f, 18)), h = static_cast<int>(Le32(f, 22));
  ASSERT_EQ(w, direct.width());
  ASSERT_EQ(h, direct.height());
  const std::vector<uint8_t> px = DecodeRle8(f.substr(1078), w, h);
  bool same = true, colours = false;
  for (int y = 0; y < h && same; ++y)
    for (int x = 0; x < w; ++x) {
      same = same && px[static_cast<size_t>(y) * w + x] == direct.pixelIndex(x, y);
      // At least one pixel must differ from index 7, or an empty picture would pass the
      // comparison.
      colours = colours || direct.pixelIndex(x, y) != 7;
    }
  EXPECT_TRUE(same);
  EXPECT_TRUE(colours);
}

TEST_F(ViewTest, BitmapIntoAFileForAFolderFails) {
  // Also for root: the folder is a plain file.
  const fs::path plain = files_.dir() / "plain";
  std::ofstream(plain) << "x";
  EXPECT_EQ(view_->SaveBitmap((plain / "g.bmp").string()), 0);
  ASSERT_FALSE(host_.boxes.empty());
  EXPECT_EQ(host_.boxes.back().first, 2175);
  // The failed export must leave the file that stands in the folder's place as it was, with its
  // one byte.
  EXPECT_EQ(fs::file_size(plain), 1u);
}

TEST_F(ViewTest, BitmapIntoAReadOnlyFolderLeavesNoFile) {
  // Permissions do not stop root, so the export would succeed and the check would mean nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  const fs::path ro = files_.dir() / "ro";
  fs::create_directories(ro);
  ::chmod(ro.c_str(), 0555);
  EXPECT_EQ(view_->SaveBitmap((ro / "g.bmp").string()), 0);
  EXPECT_EQ(host_.boxes.back().first, 2175);
  // Nothing may be left behind, not even an empty file. The folder is made writable again
  // afterwards so that it can be cleaned up.
  EXPECT_TRUE(fs::is_empty(ro));
  ::chmod(ro.c_str(), 0755);
}

TEST(Rle8, RunsLiteralsAndRowEnds) {
  QImage img = MakeExportImage(7, 2);
  const uint8_t rows[2][7] = {{1, 1, 1, 2, 3, 4, 4}, {5, 6, 7, 8, 9, 9, 9}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) img.setPixel(x, y, rows[y][x]);
  const std::string d = EncodeRle8(img);
  // Bottom row first: an absolute run of 4 (padded), a run of 3; then the
  // top row: a run of 3, two single bytes, a run of 2; the end.
  EXPECT_EQ(d, std::string("\0\4\5\6\7\x08\3\x09\0\0\3\1\1\2\1\3\2\4\0\1", 20));
  const std::vector<uint8_t> px = DecodeRle8(d, 7, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(px[static_cast<size_t>(y) * 7 + x], rows[y][x]);
}

// --- the function list ------------------------------------------------------

class ListHost : public FunctionListHost {
 public:
  std::vector<int> boxes;
  std::string Text(int id) override {
    // The ids of the second set of file error texts get a template with %1 for the path; the
    // others get h and their number, which makes the column headings recognisable.
    if (id >= 2352 && id <= 2368) return "export failed: %1";
    return "h" + std::to_string(id);
  }
  int Box(int, int id, const std::string&) override {
    boxes.push_back(id);
    return 1;
  }
};

TEST(FunctionListCells, ShortenedSourceNames) {
  const std::string p99(99, 'a'), p100 = std::string(50, 'b') + std::string(50, 'c');
  EXPECT_EQ(ShortSourceName(p99), p99);
  // From 100 bytes on, the first and last 45 are kept with three dots between them, 93 in all; 99
  // bytes stay whole.
  EXPECT_EQ(ShortSourceName(p100), std::string(45, 'b') + "..." + std::string(45, 'c'));
  // A double-byte character across a cut: the cut takes one byte more.
  std::string sj = std::string(44, 'x') + "\x83\x41" + std::string(54, 'y');
  EXPECT_EQ(ShortSourceName(sj).substr(0, 46), std::string(44, 'x') + "\x83\x41");
  std::string tail = std::string(54, 'y') + "\x83\x41" + std::string(44, 'z');
  // Here the last 45 bytes would begin with the second half of the character. The tail starts one
  // byte earlier, at 48 in the result, after 45 bytes and the dots.
  EXPECT_EQ(ShortSourceName(tail).substr(48), "\x83\x41" + std::string(44, 'z'));
  // A count of -1 means no value and shows as an empty cell.
  EXPECT_EQ(CountText(-1), "");
  EXPECT_EQ(CountText(7), "7");
}

class ListTest : public ::testing::Test {
 protected:
  // main calls a, b; a calls deep; deep calls deeper; selfish calls only
  // itself; "x,y" is defined and called by nobody.
  void SetUp() override {
    kzanatest::QdbBuilder b;
    // The comma in the folder's name is there for the CSV test, which checks how paths and names
    // are written.
    b.source("l.c").file(0, "C:\\src\\my,dir\\l.c");
    // Entries come first because their numbers are needed in the functions' call lists.
    const int32_t main = b.function_entry("main"), a = b.function_entry("a"), bb = b.function_entry("b"),
                  deep = b.function_entry("deep"), deeper = b.function_entry("deeper"),
                  selfish = b.function_entry("selfish"), comma = b.function_entry("x,y"),
                  longer = b.function_entry("a_function_name_that_runs_past_thirty");
    b.function(1, main, 0, {a, bb}).function(2, a, 0, {deep}).function(3, bb, 0, {})
        .function(4, deep, 0, {deeper}).function(5, deeper, 0, {}).function(6, selfish, 0, {selfish})
        .function(7, comma, 0, {}).function(8, longer, 0, {});
    files_.write("l", b);
    ASSERT_TRUE(files_.load(model_));
    // The title is what the CSV file's first line and the printed heading show.
    doc_.title = "Functions";
    ASSERT_TRUE(doc_.Open(model_));
    list_ = std::make_unique<CFuncListViewEx>(doc_, state_, host_);
  }
  // Reads a column's texts in the order of the rows, so it checks the sort as well as the
  // contents.
  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) v.push_back(list_->topLevelItem(i)->text(c).toStdString());
    return v;
  }
  kzanatest::ModelFiles files_{"flist"};
  AnalysisModel model_;
  CFunclistDoc doc_;
  CallGraphState state_;
  ListHost host_;
  std::unique_ptr<CFuncListViewEx> list_;
};

TEST_F(ListTest, ColumnsAndWidths) {
  EXPECT_EQ(list_->columnCount(), 7);
  const int widths[] = {90, 150, 90, 90, 90, 90, 90};
  const char* headers[] = {"h2016", "h2194", "h2568", "h2569", "h2878", "h2879", "h2880"};
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(list_->columnWidth(c), widths[c]);
    EXPECT_EQ(list_->headerItem()->text(c).toStdString(), headers[c]);
  }
  // Without any click the list is ordered by name.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "a_function_name_that_runs_past_thirty", "b", "deep", "deeper",
                                                 "main", "selfish", "x,y"}));
}

TEST_F(ListTest, RootsOnlyAndTheDeepestFirst) {
  list_->OnCommand(33017);
  // selfish is called by itself: not a root.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"main", "x,y", "a_function_name_that_runs_past_thirty"}));
  EXPECT_EQ(list_->sort_key(), 3);
  list_->OnCommand(33016);
  list_->ColumnClick(3);
  list_->ColumnClick(3);
  const std::vector<std::string> names = Column(0), depths = Column(3);
  EXPECT_EQ(names.front(), "main");
  for (size_t i = 1; i < depths.size(); ++i) {
    // Depths are compared as numbers, since as text "10" would come before "9".
    EXPECT_GE(std::stoi(depths[i - 1]), std::stoi(depths[i]));
    if (depths[i - 1] == depths[i]) {
      EXPECT_LT(names[i - 1], names[i]);
    }
  }
}

TEST_F(ListTest, CsvQuotesNamesNotPaths) {
  const fs::path csv = files_.dir() / "out.csv";
  ASSERT_EQ(list_->ExportCsv(csv.string()), 1);
  std::ifstream in(csv);
  std::stringstream t;
  t << in.rdbuf();
  const std::string text = t.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Functions");
  // The file has one column more than the view: the root mark, with heading 2886, comes first.
  EXPECT_NE(text.find("h2886,h2016,h2194,h2568,h2569,h2878,h2879,h2880\n"), std::string::npos);
  // A name with a comma is put in quotes, while the path is written as it stands, comma included.
  EXPECT_NE(text.find("*,\"x,y\",C:\\src\\my,dir\\l.c,"), std::string::npos) << text;
  EXPECT_NE(text.find(",selfish,C:\\src\\my,dir\\l.c,"), std::string::npos) << text;
  EXPECT_EQ(list_->ExportCsv((files_.dir() / "no" / "such" / "x.csv").string()), 0);
  // The folder does not exist. 2361 is the second set's text for cause 2.
  EXPECT_EQ(host_.boxes.back(), 2361);
}

// Source files stored in the Windows form show as Linux paths in the list,
// in its CSV file (the columns as shown) and its print; the shortening
// counts the shown text.
TEST_F(ListTest, StoredSourcesShowAsLinuxPaths) {
  // Maps drive C to /srv/c for the whole process, so it has to be removed again at the end or
  // later tests would see mapped paths.
  setenv("KZSUITE_DRIVES", "C=/srv/c", 1);
  // For the long case: with the slashes and l.c the shown path has 126 characters. Its first 45
  // are the slash and 44 letters, and its last 45 are 41 letters and /l.c.
  const std::string deep(60, 'd');
  const struct {
    const char* stored_base;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"root", "\\home\\me\\l.c", "/home/me/l.c"},
      {"drive", "C:\\src\\my,dir\\l.c", "/srv/c/src/my,dir/l.c"},
      {"long", "\\" + deep + "\\" + deep + "\\l.c", "/" + std::string(44, 'd') + "..." + std::string(41, 'd') + "/l.c"},
  };
  for (const auto& c : cases) {
    kzanatest::QdbBuilder b;
    b.source("l.c").file(0, c.stored);
    b.function(1, b.function_entry("only"), 0, {});
    kzanatest::ModelFiles files{std::string("flist-") + c.stored_base};
    files.write("l", b);
    AnalysisModel model;
    ASSERT_TRUE(files.load(model));
    CFunclistDoc doc;
    doc.title = "Functions";
    ASSERT_TRUE(doc.Open(model));
    CFuncListViewEx list(doc, state_, host_);
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), c.shown) << c.stored_base;
    // Pictured for a person to look at when KZ_SHOTS names a folder.
    if (const char* shots = std::getenv("KZ_SHOTS"); shots && *shots) {
      list.resize(700, 120);
      list.setColumnWidth(1, 400);
      list.grab().save(QString::fromStdString(std::string(shots) + "/anaview-funclist-" + c.stored_base + ".png"));
    }
    const fs::path csv = files.dir() / "out.csv";
    ASSERT_EQ(list.ExportCsv(csv.string()), 1);
    std::ifstream in(csv);
    std::stringstream t;
    t << in.rdbuf();
    // The only function has no caller, hence the star in front.
    EXPECT_NE(t.str().find("*,only," + c.shown + ","), std::string::npos) << t.str();
    kzprint::RecordingSurface s(4800, 6600, 10, 20, 600);
    list.Print(s);
    // A backslash anywhere in the printed lines would mean that a stored path got through
    // unconverted.
    for (const std::string& l : s.lines) EXPECT_EQ(l.find('\\'), std::string::npos) << l;
  }
  unsetenv("KZSUITE_DRIVES");
}

TEST_F(ListTest, NoDefinedFunctionOpensNoDocument) {
  // An empty model has no defined function, so Open refuses and no list is built.
  AnalysisModel empty;
  CFunclistDoc d;
  EXPECT_FALSE(d.Open(empty));
}

TEST_F(ListTest, PrintedTableWrapsAndCountsPages) {
  kzprint::RecordingSurface s(4800, 6600, 10, 20, 600);
  const int pages = list_->Print(s);
  // 6600 / 25 - 5 is 259 lines a page. The ten lines of this table need 10 / 259 + 1, which is one
  // page.
  const int L = 6600 / 25 - 5;
  // 1 header line, one line a row and the long name's second line.
  EXPECT_EQ(pages, 10 / L + 1);
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), "page"), pages);
  EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), "text 2350 20 \"[Functions]\""), s.lines.end());
  // The long name wraps at column 0's 30 characters onto a second line.
  const std::string second = "\"_thirty" + std::string(23, ' ') + "\"";
  EXPECT_TRUE(std::any_of(s.lines.begin(), s.lines.end(), [&](const std::string& l) {
    return l.size() > second.size() && l.compare(l.size() - second.size(), second.size(), second) == 0;
  }));
}

// --- the views' lookups and dialog 720 -----------------------------------

TEST(CallNodes, MarkersAndLineNames) {
  // For a root only bit 2 matters: it turns [FR] into [CR], so 5 is still [FR]. For the rest, bits
  // 4 and 8 win over 2, and 2 wins over 1; with no bit set the marker is a blank.
  struct Case {
    uint32_t flags;
    bool root;
    const char* marker;
  } cases[] = {{2, true, "[CR]"}, {0, true, "[FR]"}, {5, true, "[FR]"}, {6, false, "[U]"}, {8 | 2, false, "[B]"},
               {3, false, "[C]"}, {1, false, "[F]"}, {0, false, " "}};
  for (const Case& c : cases) {
    CallNodeEntry e;
    e.flags = c.flags;
    EXPECT_EQ(CallNodeMarker(e, c.root), c.marker) << c.flags << " " << c.root;
  }
  CallNodeEntry root, spaced, with, dbcs;
  spaced.name = "with blank";
  with.name = "with";
  dbcs.name = "\x83[x";  // a trail byte '[' belongs to its character
  root.entries = {&spaced, &with, &dbcs};
  // The name is read up to the first blank, so this line finds the entry with and not the one
  // called "with blank".
  EXPECT_EQ(CallNodeForLine(root, "with blank  [F]"), &with);
  EXPECT_EQ(CallNodeForLine(root, "\x83[x  [U]"), &dbcs);
  EXPECT_EQ(CallNodeForLine(root, "nosuch  [F]"), nullptr);
}

TEST(CallNodes, DialogTakesTheSelectedLine) {
  CallNodeEntry root, a, b;
  root.name = "root";
  root.flags = 2;
  a.name = "alpha";
  a.flags = 4;
  b.name = "beta";
  root.entries = {&root, &a, &b};
  // Starts as true, so the later check shows that the hook ran and found the button disabled.
  bool ok_before = true;
  // The hook has to be in place before do_modal, which does not return until the dialog is closed;
  // the click on OK inside the hook closes it.
  kzui::push_modal_hook([&](QDialog* d) {
    ok_before = d->findChild<QPushButton*>() && kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->isEnabled();
    auto* list = kzui::find_control_as<QListWidget>(d, 813);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "root  [CR]");
    EXPECT_EQ(list->item(1)->text().toStdString(), "alpha  [U]");
    list->setCurrentRow(1);
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  CCallNodeListDlg dlg;
  dlg.root = &root;
  EXPECT_EQ(dlg.do_modal(), kzui::kIdOk);
  EXPECT_FALSE(ok_before);
  // The result points to the caller's own entry, so the entries must live longer than the use of
  // chosen.
  EXPECT_EQ(dlg.chosen, &a);
  // Alpha has five letters, root and beta four.
  EXPECT_EQ(dlg.longest_name, "alpha");
}

// Builds a record as it lies in a database: the total length at 0, the kind at 4, then the words
// from 8 on. The length is filled in last, when the size is known; {4, 8, 0} gives 20.
std::string Item(int32_t kind, const std::vector<int32_t>& words) {
  std::string s(8, '\0');
  for (int32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
  const int32_t len = static_cast<int32_t>(s.size());
  std::memcpy(s.data(), &len, 4);
  std::memcpy(s.data() + 4, &kind, 4);
  return s;
}

TEST(RecordReferences, KindsAndDamagedLengths) {
  const char* untouched = "x";
  std::unique_ptr<char[]> owned;
  // 0x40: parts of 4 and 8 bytes at 8 and 12, then a count of 2 and two
  // 12-byte references.
  std::string ok = Item(0x40, {4, 8, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6});
  const char* refs = untouched;
  EXPECT_EQ(GetRecordReferences(ok, refs, owned), 2);
  // The parts start at 16, after the header and their two lengths. 16 + 4 + 8 is 28, where the
  // count lies, and the references follow at 32. The pointer goes into the item itself, so ok must
  // stay alive.
  EXPECT_EQ(refs, ok.data() + 32);
  struct Case {
    std::string item;
  } bad[] = {{Item(0x45, {4, 8, 0, 0, 0, 2})}, {Item(0x40, {400, 8, 0})}, {Item(0x41, {4, 8, 0, 0, 0, 9, 1})},
             {Item(0x42, {-4, 8, 0})}, {std::string("\x06\0\0\0", 4)}};
  for (const Case& c : bad) {
    refs = untouched;
    EXPECT_EQ(GetRecordReferences(c.item, refs, owned), 0);
    // On failure the caller's pointer keeps its old value, so the returned count must be checked
    // before it is used.
    EXPECT_EQ(refs, untouched);
  }
  // 0x20: one reference made of the item's value at 12 (16 bits) and at 16,
  // its last word -1.
  const std::string v = Item(0x20, {0, 0x1234, 77});
  // The item contains no finished reference, so one is made, and owned has to outlive the reads
  // through refs.
  EXPECT_EQ(GetRecordReferences(v, refs, owned), 1);
  int16_t at2;
  int32_t at4, at8;
  // Copied out with memcpy, as a pointer to char promises no alignment for wider types.
  std::memcpy(&at2, refs + 2, 2);
  std::memcpy(&at4, refs + 4, 4);
  std::memcpy(&at8, refs + 8, 4);
  EXPECT_EQ(at2, 0x1234);
  EXPECT_EQ(at4, 77);
  EXPECT_EQ(at8, -1);
  EXPECT_EQ(GetRecordReferences(Item(0x31, {0, 5, 6}), refs, owned), 1);
}

TEST(Lookups, SymbolTreeFortranUnitsAndFontHeight) {
  // Makes a record with its number at offset 8, which is where the search reads it.
  auto record = [](uint32_t n) {
    auto r = std::make_unique<char[]>(12);
    std::memcpy(r.get() + 8, &n, 4);
    return r;
  };
  auto r5 = record(5), r2 = record(2), r9 = record(9);
  // A sorted tree with 2 on the left of 5 and 9 on the right. The nodes hold plain pointers, so
  // the records are kept in variables of their own.
  SymbolNode n2{r2.get()}, n9{r9.get()}, n5{r5.get(), &n2, &n9};
  EXPECT_EQ(FindSymbolById(&n5, 9), r9.get());
  EXPECT_EQ(FindSymbolById(&n5, 2), r2.get());
  EXPECT_EQ(FindSymbolById(&n5, 7), nullptr);
  FortranUnit second, first;
  first.next = &second;
  first.number = 3;
  // Unit 3 is the head of the list, and the lookup does not give it back.
  EXPECT_EQ(FindFortranUnit(&first, 3), nullptr);
  // A surface that reports a height of 0 gets the fallback of 48; any other value here is taken as
  // it is.
  EXPECT_EQ(GetFontHeight(kzprint::RecordingSurface(100, 100, 8, 0)), 48);
  EXPECT_EQ(GetFontHeight(kzprint::RecordingSurface(100, 100, 8, 17)), 17);
}

// The file dialogs hand the toolkit blank-separated patterns: the
// ";"-separated ones of a filter string matched no file at all.
TEST(FileDialogs, FilterPatternsMatchFiles) {
  struct NoPrompts : kzanalyser::AnaPrompts {
    int Box(int, int, const std::string&) override { return 1; }
  } prompts;
  const QString filter = "Sources (*.c;*.cpp)|*.c;*.cpp|All files (*.*)|*||";
  kzanalyser::CFile95Dlg open(true, QString(), QString(), filter, nullptr);
  // Both the label and the patterns change: semicolons become blanks, and *.* becomes *, which
  // also matches names without a dot.
  EXPECT_EQ(open.nameFilters(), (QStringList{"Sources (*.c *.cpp)", "All files (*)"}));
  // The dialog asks for its filter as text 2075; the other ids get their number as a stand-alone
  // label.
  kzanalyser::CAddFilesDlg add(nullptr, prompts, [&](int id) { return id == 2075 ? filter : QString::number(id); },
                               QString(), 0);
  EXPECT_EQ(add.nameFilters(), (QStringList{"Sources (*.c *.cpp)", "All files (*)"}));
  for (QFileDialog* d : {static_cast<QFileDialog*>(&open), static_cast<QFileDialog*>(&add)}) {
    auto* model = d->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The names the toolkit really filters by: two separate patterns. A joined "*.c;*.cpp" would
    // be a single one that fits no file.
    EXPECT_EQ(model->nameFilters(), (QStringList{"*.c", "*.cpp"}));
  }
}

// Dialog 726 in the interface's language: its check box and the
// framework's captions on its buttons (the toolkit has no Japanese).
TEST(FramePrompts, TheListBoxSpeaksTheInterfacesLanguage) {
  for (const kzui::Language lang : {kzui::Language::english, kzui::Language::japanese}) {
    kzui::set_ui_language_override(lang);
    QStringList texts;
    // Run blocks in its own event loop, so the reading is queued beforehand and takes place once
    // that loop runs. Closing the box at the end lets Run return.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      texts << box->findChild<QCheckBox*>()->text();
      for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons()) texts << b->text();
      box->close();
    });
    QWidget* parent = nullptr;
    kzanalyser::QtProjectUi ui(parent);
    bool checked = false;
    // 0x24 asks for the Yes and No buttons, so three texts are expected: the check box and then
    // the two buttons.
    ui.Run(0x24, 2306, "text", "a\r\nb\r\n", true, checked);
    const QStringList want = lang == kzui::Language::english
                                 ? QStringList{"Do not show this message again", "&Yes", "&No"}
                                 : QStringList{"今後このメッセージを表示しない", "はい(&Y)", "いいえ(&N)"};
    EXPECT_EQ(texts, want);
  }
  // The override holds for the whole process, and later tests expect the usual language.
  kzui::clear_ui_language_override();
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen when QApplication is constructed, so this has to come first. A platform
  // set from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The framework's own texts from the built tool root.
  if (!qEnvironmentVariableIsEmpty("KVTOOL"))
    kzui::set_string_table_folder(qEnvironmentVariable("KVTOOL").toStdString() + "/lib/strings/");
  ::testing::InitGoogleTest(&argc, argv);
  // This also runs the test defined below main, since tests register themselves before main
  // starts.
  return RUN_ALL_TESTS();
}

// The call tree's eight images are drawn pictures: each one something,
// none the same as another, and without black (the bitmaps' mask colour,
// which a drawn stroke must not use or it would vanish).
TEST(CallTreeImages, EightDistinctPicturesWithoutTheMaskColour) {
  std::vector<QImage> images;
  for (int i = 0; i < 8; ++i) {
    // One fixed pixel format makes the alpha values readable and the images comparable with each
    // other.
    const QImage im = kzanalyser::CallTreeImage(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(im.size(), QSize(16, 16)) << i;
    int drawn = 0, black = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb c = im.pixel(x, y);
        // Transparent pixels are passed over before the colour check, as their colour bits are
        // often zero and would count as black.
        if (qAlpha(c) == 0) continue;
        ++drawn;
        if ((c & 0xFFFFFF) == 0) ++black;
      }
    EXPECT_GT(drawn, 20) << i;
    EXPECT_EQ(black, 0) << i;
    // Each picture is compared with those before it, so over the eight all 28 pairs are covered.
    for (size_t j = 0; j < images.size(); ++j) EXPECT_NE(images[j], im) << j << " and " << i;
    images.push_back(im);
  }
}
