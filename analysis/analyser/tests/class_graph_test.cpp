// The class hierarchy document (shown classes, levels, focus stack, rings)
// and its picture through the recording painter, over class lattices
// loaded from databases.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <QApplication>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QMenu>

#include <fstream>
#include <iterator>

#include "kzanalyser/class_graph.h"
#include "kzanalyser/class_views.h"
#include "kzprint/print.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanatest/class_lattice.h"
#include "kzanatest/model_files.h"

namespace {

using kzanalyser::CClassGraphDoc;
using kzanalyser::ClassHierarchyPicture;
using kzanatest::QdbBuilder;
using Lines = std::vector<std::string>;

class ClassGraph : public ::testing::Test {
 protected:
  void SetUp() override { classes_.SetNamespaceModel(&namespaces_); }
  void load(const QdbBuilder& b) {
    files_.write("lattice", b, ".cpp");
    ASSERT_TRUE(files_.load(model_));
  }
  uint32_t id(const std::string& name) const {
    for (auto& c : classes_.classes())
      if (c->name == name) return c->id;
    return 0;
  }
  // "NAME@LEVEL" of the shown classes, in shown order.
  static Lines Shown(const CClassGraphDoc& d) {
    Lines v;
    for (const auto& r : d.shown()) v.push_back(r.name + "@" + std::to_string(r.level));
    return v;
  }
  // Each level's ring from its head: "L: NAME NAME ...".
  static Lines Rings(const CClassGraphDoc& d) {
    Lines v;
    for (const auto& lv : d.levels()) {
      std::string s = std::to_string(lv.index) + ":";
      if (const kzanalyser::GraphNode* n = lv.head) do {
          s += " " + n->name;
          n = n->next;
        } while (n != lv.head);
      v.push_back(s);
    }
    return v;
  }
  kzanatest::ModelFiles files_{"classgraph"};
  kzanalyser::ClassModel classes_;
  kzanalyser::NamespaceModel namespaces_;
  kzanalyser::ClassModelLoaderHooks hooks_{classes_};
  kzanalyser::AnalysisModel model_{&hooks_};
};

TEST_F(ClassGraph, WholeHierarchyHiddenSwitchAndFocusKinds) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  int updates = 0;
  d.update_class_lists = [&] { ++updates; };
  // After construction: the whole, the switch off, Hd left out and V (its
  // only base hidden) at level 0.
  EXPECT_EQ(d.focus_level(), 0);
  ASSERT_NE(d.focus_slot(0), nullptr);
  EXPECT_EQ(d.focus_slot(0)->class_id, 0);
  EXPECT_EQ(d.focus_slot(0)->kind, 205);
  EXPECT_EQ(d.current_class, 0u);
  EXPECT_FALSE(d.show_hidden());
  EXPECT_EQ(Shown(d), (Lines{"A@0", "B@0", "C@1", "D@2", "E@3", "F@2", "G@2", "V@0", "J@2", "TwelveChars_@0"}));
  EXPECT_EQ(d.level_count(), 4);
  d.ToggleHidden();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Shown(d)[7], "Hd@0");
  EXPECT_EQ(Shown(d)[8], "V@1");
  d.ToggleHidden();

  struct Case {
    const char* cls;
    int32_t kind;
    Lines shown;
  };
  const Case cases[] = {
      {"E", 201, {"A@0", "B@0", "C@1", "D@2", "E@3"}},
      {"E", 202, {"E@0"}},
      {"C", 202, {"C@0", "D@1", "E@2", "F@1", "G@1", "J@1"}},
      {"D", 203, {"A@0", "B@0", "C@1", "D@2", "E@3"}},
      {"C", 204, {"A@0", "B@0", "C@1", "D@2", "F@2", "G@2", "J@2"}},
      {"V", 201, {"V@0"}},  // a hidden base is not walked into
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.kind));
    d.ShowWhole();
    d.current_class = id(c.cls);
    d.Focus(c.kind, true);
    EXPECT_EQ(d.focus_level(), 1);
    EXPECT_EQ(d.focus_class(), id(c.cls));
    EXPECT_EQ(Shown(d), c.shown);
    // Back from level 1: the whole hierarchy, no current class.
    d.Back();
    EXPECT_EQ(d.focus_level(), 0);
    EXPECT_EQ(d.current_class, 0u);
    EXPECT_EQ(d.shown_count(), 10);
  }
  // With the switch on, the hidden base comes in.
  d.ToggleHidden();
  d.current_class = id("V");
  d.Focus(201, true);
  EXPECT_EQ(Shown(d), (Lines{"Hd@0", "V@1"}));
}

TEST_F(ClassGraph, NeighboursOfAClassWithTwoBasesAndThreeDerived) {
  QdbBuilder b(true);
  b.source("C:\\src\\n.cpp").file(0, "C:\\src\\n.cpp").xref_file(16, 0, "C:\\src\\n.cpp");
  b.class_record(1, "P1", 0, 1).class_record(2, "P2", 0, 2).class_record(3, "Q", 0, 3, {{1}, {2}})
      .class_record(4, "R1", 0, 4, {{3}}).class_record(5, "R2", 0, 5, {{3}}).class_record(6, "R3", 0, 6, {{3}})
      .class_record(7, "Z", 0, 7, {{4}});
  load(b);
  CClassGraphDoc d(classes_);
  d.current_class = id("Q");
  d.Focus(204, true);
  EXPECT_EQ(Shown(d), (Lines{"P1@0", "P2@0", "Q@1", "R1@2", "R2@2", "R3@2"}));
  EXPECT_EQ(d.level_count(), 3);
}

TEST_F(ClassGraph, TheFocusStackRefusesThe256thPush) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  std::vector<std::string> boxes;
  d.message_box = [&](const std::string& t) { boxes.push_back(t); };
  d.current_class = id("C");
  for (int i = 0; i < 255; ++i) d.Focus(i % 2 ? 201 : 202, true);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(d.focus_level(), 255);
  const Lines before = Shown(d);
  d.Focus(204, true);
  EXPECT_EQ(boxes, (Lines{"Overflow FocusLevel"}));
  EXPECT_EQ(d.focus_level(), 255);
  EXPECT_EQ(d.focus_slot(255)->kind, 202);
  EXPECT_EQ(Shown(d), before);
  // Back re-runs the step below, with its class.
  d.current_class = 0;
  d.Back();
  EXPECT_EQ(d.focus_level(), 254);
  EXPECT_EQ(d.current_class, id("C"));
  EXPECT_EQ(d.focus_slot(255), nullptr);
}

TEST_F(ClassGraph, BasesInThreePlacesOfTheRingAreGrouped) {
  // Level 0 ring: X2 Q X1 R X3; S has the bases X1, X2, X3 in that order.
  QdbBuilder b(true);
  b.source("C:\\src\\g.cpp").file(0, "C:\\src\\g.cpp").xref_file(16, 0, "C:\\src\\g.cpp");
  b.class_record(1, "X2", 0, 1).class_record(2, "Q", 0, 2).class_record(3, "X1", 0, 3).class_record(4, "R", 0, 4)
      .class_record(5, "X3", 0, 5).class_record(6, "S", 0, 6, {{3}, {1}, {5}});
  load(b);
  CClassGraphDoc d(classes_);
  // X1 is found first and becomes the anchor; X2 lies before it and stays;
  // X3 is moved right after X1.
  EXPECT_EQ(Rings(d), (Lines{"0: X2 Q X1 X3 R", "1: S"}));
  // The following chain matches the ring from the head.
  std::string chain;
  for (const kzanalyser::GraphNode* n = d.levels()[0].head; n; n = n->following) chain += n->name + " ";
  EXPECT_EQ(chain, "X2 Q X1 X3 R ");
}

TEST_F(ClassGraph, FileNamePartsAfterEitherSeparatorDoubleByteAware) {
  // X in three places: a native path, a Windows path, and a file whose
  // name ends in the code page 932 character 0x95 0x5C.
  QdbBuilder b(true);
  b.source("/srv/p/one.cpp").file(0, "/srv/p/one.cpp");
  b.xref_file(16, 0, "/srv/p/one.cpp").xref_file(17, 1, "/srv/inc/x.h").xref_file(17, 2, "C:\\inc\\y.h")
      .xref_file(17, 3, "C:\\d\\\x95\x5C.h");
  b.class_record(1, "X", 1, 1).class_record(2, "X", 2, 1).class_record(3, "X", 3, 1);
  b.namespace_record(4, "N", 0, 1);
  files_.write("one", b, ".cpp");
  QdbBuilder c(true);
  c.source("C:\\q\\two.cpp").file(0, "C:\\q\\two.cpp").xref_file(16, 0, "C:\\q\\two.cpp").namespace_record(1, "N", 0, 1);
  files_.write("two", c, ".cpp");
  ASSERT_TRUE(files_.load(model_));
  std::vector<std::string> names;
  for (auto& k : classes_.classes()) names.push_back(k->name);
  EXPECT_EQ(names, (Lines{"X(x.h)", "X(y.h)", "X(\x95\x5C.h)"}));
  EXPECT_EQ(namespaces_.GetNamespaceDisplayName(1000), "N(one.cpp)");
  EXPECT_EQ(namespaces_.GetNamespaceDisplayName(1001), "N(two.cpp)");
}

// --- the picture ------------------------------------------------------------

struct Rec {
  Lines lines;
  bool has(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
  size_t count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

Rec Draw(ClassHierarchyPicture& pic, int font_height = -11) {
  kzanalyser::RecordingPainter rec(7, 12);
  pic.font_height = font_height;
  pic.DrawClassHierarchy(rec, false);
  return {rec.lines};
}

TEST_F(ClassGraph, TwoLoneClassesStandOneBelowTheOther) {
  QdbBuilder b(true);
  b.source("C:\\src\\t.cpp").file(0, "C:\\src\\t.cpp").xref_file(16, 0, "C:\\src\\t.cpp");
  b.class_record(1, "P", 0, 1).class_record(2, "TwelveChars_", 0, 2);
  load(b);
  CClassGraphDoc d(classes_);
  ClassHierarchyPicture pic(d);
  const Rec r = Draw(pic);
  EXPECT_EQ(pic.char_w, 7u);
  EXPECT_EQ(pic.char_h, 12u);
  const uint32_t V = 38, H = 38, G = 72;
  EXPECT_EQ(pic.H, H);
  EXPECT_EQ(pic.U, G);
  const kzanalyser::GraphNode* head = d.levels()[0].head;
  const kzanalyser::GraphNode* second = head->next;
  EXPECT_EQ(second->box.y, V + H);
  EXPECT_EQ(head->box.y, 2 * V + 2 * H);
  EXPECT_EQ(head->box.x, G);
  // 12 characters: t = 94, past one U: two U.
  EXPECT_EQ(second->box.width, 144u);
  EXPECT_EQ(head->box.width, 72u);
  EXPECT_EQ(pic.picture_w, 144 + 2 * G);
  EXPECT_EQ(pic.picture_h, V + H + head->box.y);
  EXPECT_TRUE(r.has("TextOut 74 78 \"TwelveChars_\""));
  // A concrete class without a template: no tag, no blue pen.
  EXPECT_EQ(r.count("SelectPen solid 1 0000FF"), 0u);
}

TEST_F(ClassGraph, TagsMarkersLinesAndTheSmallestZoom) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  ClassHierarchyPicture pic(d);
  Rec r = Draw(pic);
  const kzanalyser::GraphNode* a = d.FindNode(id("A"));
  ASSERT_NE(a, nullptr);
  const int32_t ax = static_cast<int32_t>(a->box.x), ay = static_cast<int32_t>(a->box.y);
  const int32_t aw = static_cast<int32_t>(a->box.width), ah = static_cast<int32_t>(a->box.height);
  // The abstract template's tag "AT" (14 x 12) in a blue box at the
  // bottom right.
  EXPECT_TRUE(r.has("Rectangle " + std::to_string(ax + aw - 18) + " " + std::to_string(ay + ah - 16) + " " +
                    std::to_string(ax + aw - 2) + " " + std::to_string(ay + ah - 2)))
      << ax << " " << ay;
  EXPECT_TRUE(r.has("TextOut " + std::to_string(ax + aw - 17) + " " + std::to_string(ay + ah - 15) + " \"AT\""));
  // A's line to J two levels away: nothing of level 1 at A's y, so it runs
  // at the start y through both columns.
  const kzanalyser::GraphNode* c = d.FindNode(id("C"));
  const kzanalyser::GraphNode* j = d.FindNode(id("J"));
  ASSERT_NE(c->box.y, a->box.y);
  const int32_t sy = ay + ah / 2;
  const std::string move = "MoveTo " + std::to_string(ax + aw) + " " + std::to_string(sy);
  auto at = std::find(r.lines.begin(), r.lines.end(), move);
  ASSERT_NE(at, r.lines.end());
  // The line to C first (one level), then the one to J.
  at = std::find(at + 1, r.lines.end(), move);
  ASSERT_NE(at, r.lines.end());
  const int32_t edge0 = static_cast<int32_t>(d.levels()[0].right_edge), edge1 = static_cast<int32_t>(d.levels()[1].right_edge);
  EXPECT_EQ(*(at + 1), "LineTo " + std::to_string(edge0) + " " + std::to_string(sy));
  EXPECT_EQ(*(at + 2), "LineTo " + std::to_string(edge1 - 72) + " " + std::to_string(sy));
  EXPECT_EQ(*(at + 3), "LineTo " + std::to_string(j->box.x) + " " + std::to_string(j->box.y + j->box.height / 2));
  const size_t texts = r.count("TextOut"), lines = r.count("LineTo"), rects = r.count("Rectangle");

  // Zoom 50: boxes of one U, no names and no tags; markers and lines stay.
  d.current_class = id("C");
  d.Focus(204, true);
  d.ShowWhole();
  r = Draw(pic, -5);
  EXPECT_EQ(r.count("TextOut"), 0u);
  EXPECT_EQ(r.count("LineTo"), lines);
  EXPECT_EQ(d.FindNode(id("TwelveChars_"))->box.width, pic.U);
  EXPECT_GT(texts, 10u);
  EXPECT_EQ(r.count("Rectangle"), rects - 1);  // A's tag box went
  // The focus marker (green) on the focus class, the hidden one (yellow).
  d.ToggleHidden();
  d.current_class = id("V");
  d.Focus(201, true);
  r = Draw(pic);
  EXPECT_EQ(r.count("SelectBrush 00FF00"), 1u);
  EXPECT_EQ(r.count("SelectBrush FFFF00"), 1u);
}

TEST_F(ClassGraph, HighlightRecordsTheScrollTargetAndHitTest) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  ClassHierarchyPicture pic(d);
  Draw(pic);
  const kzanalyser::GraphNode* e = d.FindNode(id("E"));
  // A window 100 wide whose top and bottom hold E's box.
  d.highlighted_class = id("E");
  pic.visible = {0, 0, 100, static_cast<int32_t>(e->box.y + e->box.height + 10)};
  Rec r = Draw(pic);
  EXPECT_EQ(pic.scroll_target.x, static_cast<int32_t>(e->box.x + e->box.width) - 100);
  EXPECT_EQ(pic.scroll_target.y, 0);
  EXPECT_EQ(r.count("SelectPen solid 1 FF0000"), 1u + 1u);  // the box, and after A's tag
  // Hit test: edges count; empty space hits nothing.
  EXPECT_EQ(pic.HitTest(static_cast<int32_t>(e->box.x), static_cast<int32_t>(e->box.y)), e);
  EXPECT_EQ(pic.HitTest(1, 1), nullptr);
}

TEST_F(ClassGraph, AnEmptyDocumentDrawsNothingAndEdgesAreSafe) {
  CClassGraphDoc empty(classes_);
  EXPECT_EQ(empty.shown_count(), 0);
  EXPECT_EQ(empty.level_count(), 0);
  ClassHierarchyPicture pic(empty);
  pic.picture_w = 1234;
  pic.picture_h = 567;
  const Rec r = Draw(pic);
  EXPECT_EQ(r.count("Rectangle") + r.count("TextOut") + r.count("LineTo"), 0u);
  EXPECT_EQ(pic.picture_w, 1234u);
  EXPECT_EQ(pic.picture_h, 567u);

  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  ClassHierarchyPicture p2(d);
  Draw(p2);
  const kzanalyser::GraphNode& b = *d.FindNode(id("B"));
  // A vertical line (equal x) is never blocked; a horizontal one neither.
  EXPECT_FALSE(p2.EdgeBlocked(b, {100, 0}, {100, 5000}));
  EXPECT_FALSE(p2.EdgeBlocked(b, {0, 50}, {5000, 50}));
  // A steep line through A's box is.
  const kzanalyser::GraphNode& a = *d.FindNode(id("A"));
  const int32_t ax = static_cast<int32_t>(a.box.x), ay = static_cast<int32_t>(a.box.y);
  EXPECT_TRUE(p2.EdgeBlocked(b, {ax, ay - 10}, {ax + 1, ay + 100}));
}

// --- the view ---------------------------------------------------------------

struct FakeHost : kzanalyser::ClassViewHost {
  std::vector<std::string> boxes, menus;
  std::vector<uint32_t> opened;
  std::string file;  // the save dialog's answer ("" cancels)
  std::string Text(int id) override {
    if (id == 2674) return "%s is too large";
    if (id == 2190) return "Class Hierarchy";
    return "T" + std::to_string(id);
  }
  int Box(int kind, int id, const std::string& text) override {
    boxes.push_back(std::to_string(kind) + " " + std::to_string(id) + " " + text);
    return 1;
  }
  void RunMenu(QMenu& menu, const QPoint&) override {
    std::string ids = "menu";
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) ids += " " + std::to_string(a->data().toUInt()) + (a->isChecked() ? "*" : "");
    menus.push_back(ids);
  }
  bool BitmapFileName(const std::string& proposed, std::string& path) override {
    menus.push_back("bmp " + proposed);
    if (file.empty()) return false;
    path = file;
    return true;
  }
  std::string ProjectFile() override { return "C:\\p\\proj.anp"; }
  void OpenClassView(uint32_t command) override { opened.push_back(command); }
};

// A chain of n classes, each deriving from the one before.
QdbBuilder Chain(int n) {
  QdbBuilder b(true);
  b.source("C:\\src\\chain.cpp").file(0, "C:\\src\\chain.cpp").xref_file(16, 0, "C:\\src\\chain.cpp");
  for (int i = 1; i <= n; ++i) {
    std::vector<QdbBuilder::Base> bases;
    if (i > 1) bases.push_back({static_cast<int16_t>(i - 1)});
    b.class_record(static_cast<int16_t>(i), "K" + std::to_string(i), 0, i, bases);
  }
  return b;
}

TEST_F(ClassGraph, ViewZoomMenusAndTheClassViews) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(800, 600);
  v.OnInitialUpdate();
  // One zoom step checked: 100 % (font height -11) at first.
  for (uint32_t id = 32937; id <= 32943; ++id) EXPECT_EQ(v.UpdateCommand(id).checked, id == 32941) << id;
  EXPECT_FALSE(v.UpdateCommand(32951).enabled);
  v.OnCommand(32939);
  EXPECT_EQ(v.zoom(), 150);
  EXPECT_EQ(v.picture().font_height, -17);
  for (uint32_t id = 32937; id <= 32943; ++id) EXPECT_EQ(v.UpdateCommand(id).checked, id == 32939) << id;
  v.OnCommand(32941);
  // A right click on empty space: no current class, sub-menu 1.
  d.current_class = id("C");
  v.Click(2, 2, kzanalyser::CClassGraphView::Press::right);
  EXPECT_EQ(d.current_class, 0u);
  ASSERT_EQ(host.menus.size(), 1u);
  EXPECT_EQ(host.menus[0], "menu 32951 32952 32950 32937 32938 32939 32940 32941* 32942 32943 33031");
  // On C's box: C is current, sub-menu 0.
  const kzanalyser::GraphNode* c = d.FindNode(id("C"));
  v.Click(static_cast<int32_t>(c->box.x + 1), static_cast<int32_t>(c->box.y + 1), kzanalyser::CClassGraphView::Press::right);
  EXPECT_EQ(d.current_class, id("C"));
  EXPECT_EQ(host.menus[1], "menu 32958 32959 32960 32961 33046 32953 32954 32955 32956 32951 32952");
  v.OnCommand(32961);
  EXPECT_EQ(host.opened, (std::vector<uint32_t>{32961}));
  v.OnCommand(32956);
  EXPECT_EQ(d.focus_level(), 1);
  EXPECT_TRUE(v.UpdateCommand(32951).enabled);
  v.OnCommand(32950);
  EXPECT_TRUE(v.UpdateCommand(32950).checked);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ClassGraph, APictureBeyondTheExtentIsCutWithOneBoxPerUpdate) {
  load(Chain(340));
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.max_extent = 32000;
  v.resize(600, 400);
  v.OnInitialUpdate();
  ASSERT_GT(v.picture().picture_w, 40000u);
  EXPECT_EQ(v.picture_size().cx, 32000);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"64 2674 Class Hierarchy is too large"}));
  v.ScrollViewTo(40000, 0);
  EXPECT_EQ(v.scroll_position().x + v.viewport()->width(), 32000);
  v.OnUpdate();
  EXPECT_EQ(host.boxes.size(), 2u);
  // The export is cut the same way.
  const QImage image = v.RenderBitmap();
  EXPECT_EQ(image.width(), 32000);
}

TEST_F(ClassGraph, AHighlightedBoxRightOfTheWindowScrollsItIn) {
  load(Chain(30));
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(500, 400);
  v.OnInitialUpdate();
  const kzanalyser::GraphNode* last = d.FindNode(id("K30"));
  const int32_t right = static_cast<int32_t>(last->box.x + last->box.width);
  ASSERT_GT(right, v.viewport()->width());
  // What the class list does: the highlighted class, the views updated,
  // then the target reset.
  d.highlighted_class = last->id;
  v.OnUpdate();
  EXPECT_EQ(v.scroll_position(), (kzanalyser::GraphPoint{right - v.viewport()->width(), 0}));
}

TEST_F(ClassGraph, ALeftPressInTheOverviewScrollsThere) {
  load(Chain(30));
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(500, 400);
  v.OnInitialUpdate();
  // Outside the overview's frame nothing moves; its right end scrolls to
  // the picture's right part.
  v.Click(400, 300, kzanalyser::CClassGraphView::Press::left);
  EXPECT_EQ(v.scroll_position(), (kzanalyser::GraphPoint{}));
  v.Click(20 + 95, 20 + 5, kzanalyser::CClassGraphView::Press::left);
  EXPECT_GT(v.scroll_position().x, 0);
}

// A drag in the overview follows the mouse; after the release a move does
// nothing, and a drag begun outside the frame moves nothing.
TEST_F(ClassGraph, ADragInTheOverviewFollowsTheMouse) {
  load(Chain(30));
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(500, 400);
  v.OnInitialUpdate();
  QWidget* port = v.viewport();
  auto send = [port](QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), port->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  send(QEvent::MouseButtonPress, 25, 25, Qt::LeftButton);
  const int32_t first = v.scroll_position().x;
  send(QEvent::MouseMove, 20 + 80, 25, Qt::LeftButton);
  const int32_t dragged = v.scroll_position().x;
  EXPECT_GT(dragged, first);
  send(QEvent::MouseButtonRelease, 20 + 80, 25, Qt::NoButton);
  send(QEvent::MouseMove, 25, 25, Qt::NoButton);
  EXPECT_EQ(v.scroll_position().x, dragged);
  // Begun outside the frame: the drag never starts.
  send(QEvent::MouseButtonPress, 400, 300, Qt::LeftButton);
  send(QEvent::MouseMove, 25, 25, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 25, 25, Qt::NoButton);
  EXPECT_EQ(v.scroll_position().x, dragged);
}

TEST_F(ClassGraph, PrintingPagesAndTheBitmap) {
  load(kzanatest::ClassLattice());
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(600, 400);
  v.OnInitialUpdate();
  // Zoom 100: the print font is 3 * 13 = 39 high; 4800 dots hold 117 lines.
  const auto g = v.Paginate(4800, 4800);
  EXPECT_EQ(g.lines, 117);
  EXPECT_EQ(g.chars, 4800 / 19 - 1);
  // Page 4 of a grid three pages across: column 0, row 1.
  const kzanalyser::CClassGraphView::Pages grid{117, 251, 3, 2};
  EXPECT_EQ(v.PageOffset(4, grid), (kzanalyser::GraphPoint{0, 39 * 117}));
  EXPECT_EQ(v.PageOffset(3, grid), (kzanalyser::GraphPoint{2 * 19 * 251, 0}));
  kzprint::RecordingSurface surface(4800, 6600, 10, 20, 600);
  const int pages = v.Print(surface);
  EXPECT_EQ(pages, 1);
  std::string all;
  for (const std::string& l : surface.lines) all += l + "\n";
  EXPECT_NE(all.find("\"Page:   1\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"Class Hierarchy\""), std::string::npos);
  // The print offsets are gone after printing.
  EXPECT_EQ(v.picture().print_offset, (kzanalyser::GraphPoint{}));

  // The export: cancelling the dialog writes nothing; the file has the
  // BMP head and the export palette.
  const std::string path = (files_.dir() / "h.bmp").string();
  v.OnCommand(33031);
  EXPECT_EQ(host.menus.back(), "bmp proj");
  EXPECT_FALSE(std::filesystem::exists(path));
  host.file = path;
  v.OnCommand(33031);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1078u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bytes[30]), 1u);  // BI_RLE8
  // Palette entry 20 (orange) as blue, green, red.
  EXPECT_EQ(bytes.substr(54 + 4 * 20, 3), std::string("\x00\x80\xFF", 3));
  EXPECT_TRUE(host.boxes.empty());
}

// --- the ruled list printing -------------------------------------------------

struct Printed {
  int pages = 0;
  std::vector<Lines> page;  // each page's lines
};

// A two-column list (names, files) printed with the class list's form on
// pages of 10 rows of 25 dots (L = 5 printed lines).
Printed PrintList(const std::vector<std::string>& names) {
  QTreeWidget list;
  list.setColumnCount(2);
  list.setHeaderLabels({"Class", "File"});
  for (const std::string& n : names) {
    auto* it = new QTreeWidgetItem(&list);
    it->setText(0, QString::fromStdString(n));
    it->setText(1, "f.h");
  }
  kzprint::RecordingSurface surface(800, 250, 10, 20, 600);
  kzanalyser::RuledListForm form{"[Class List]", {35, 60}, "Page%d", false};
  Printed p;
  p.pages = kzanalyser::PrintRuledList(surface, list, form, "Courier New", false);
  for (const std::string& l : surface.lines) {
    if (l == "page") p.page.emplace_back();
    else if (!p.page.empty() && l.rfind("pen ", 0) != 0 && l != "endpage" && l != "enddoc") p.page.back().push_back(l);
  }
  return p;
}

size_t Count(const Lines& lines, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(RuledList, PagesRowsAndFrames) {
  // No items: one page with the title, the bold header and the number.
  Printed p = PrintList({});
  ASSERT_EQ(p.pages, 1);
  ASSERT_EQ(p.page.size(), 1u);
  EXPECT_EQ(Count(p.page[0], "emph "), 2u);  // the header's two cells
  EXPECT_EQ(p.page[0][0], "text 360 0 \"[Class List]\"");  // (C/2 - 4) * cw, C = 80
  EXPECT_EQ(p.page[0][1], "text 370 214 \"Page1\"");      // (L+1)(lh+5) + y0 + 4

  // An 80-character name: three printed lines of 35, 35 and 10 bytes in
  // one frame of three lines.
  const std::string long_name(80, 'n');
  p = PrintList({long_name});
  ASSERT_EQ(p.pages, 1);
  EXPECT_EQ(Count(p.page[0], "text 54 89 \"" + std::string(35, 'n') + " \""), 1u);
  EXPECT_EQ(Count(p.page[0], "text 54 114 \"" + std::string(35, 'n') + " \""), 1u);
  EXPECT_EQ(Count(p.page[0], "text 54 139 \"" + std::string(10, 'n') + std::string(26, ' ') + "\""), 1u);
  // The row's frame: y0 = 60 plus one line for the header (whose bottom
  // is the row's top): 85 and 85 + 3 * 25.
  EXPECT_EQ(Count(p.page[0], "rule 50 85 "), 2u);
  EXPECT_EQ(Count(p.page[0], "rule 50 160 "), 1u);

  // T a multiple of L (header + 4 rows = 5): the last page holds only the
  // title and the number.
  p = PrintList({"a", "b", "c", "d"});
  ASSERT_EQ(p.pages, 2);
  EXPECT_EQ(p.page[1], (Lines{"text 360 0 \"[Class List]\"", "text 370 214 \"Page2\""}));

  // A row that runs past the page is closed at the page end and has no
  // top line on the next page.
  p = PrintList({"a", "b", "c", long_name});
  ASSERT_EQ(p.pages, 2);
  EXPECT_EQ(Count(p.page[0], "rule 50 160 "), 2u);  // the last row's top, and its close after one line
  EXPECT_EQ(Count(p.page[0], "rule 50 185 "), 1u);
  EXPECT_EQ(Count(p.page[1], "rule "), 0u);
}

TEST(RuledList, TheContentsTitleIsShortenedAroundItsMiddle) {
  EXPECT_EQ(kzanalyser::ShortenPrintTitle("Contents of N"), "Contents of N");
  const std::string t = "Contents of [" + std::string(40, 'x') + "]";
  EXPECT_EQ(kzanalyser::ShortenPrintTitle(t), "[" + std::string(13, 'x') + "..." + std::string(13, 'x') + "]");
  // A cut inside a double-byte character takes 15 bytes on that side.
  const std::string dbcs = "[" + std::string(12, 'x') + "\x95\x5C" + std::string(30, 'y');
  EXPECT_EQ(kzanalyser::ShortenPrintTitle(dbcs), "[" + std::string(12, 'x') + "\x95\x5C..." + std::string(14, 'y'));
}

TEST_F(ClassGraph, AWidePicturePrintsOverAGridOfPages) {
  load(Chain(40));
  CClassGraphDoc d(classes_);
  FakeHost host;
  kzanalyser::CClassGraphView v(d, host);
  v.resize(600, 400);
  v.OnInitialUpdate();
  const auto g = v.Paginate(1200, 1600);
  ASSERT_GT(g.across, 1);
  kzprint::RecordingSurface surface(1200, 1600, 10, 20, 600);
  EXPECT_EQ(v.Print(surface), g.across * g.down);
  size_t titles = 0, pages = 0;
  for (const std::string& l : surface.lines) {
    if (l.find("\"Class Hierarchy\"") != std::string::npos && l.rfind("text ", 0) == 0) ++titles;
    if (l.find("\"Page:") != std::string::npos) ++pages;
  }
  EXPECT_EQ(titles, 1u);  // the header of page 1 only
  EXPECT_EQ(pages, static_cast<size_t>(g.across * g.down));
  // Page 2 shows the picture's next column: K's boxes shifted left by
  // one page width (the print offset of column 1).
  bool shifted = false;
  int page = 0;
  for (const std::string& l : surface.lines) {
    if (l == "page") ++page;
    if (page == 2 && l.rfind("rect ", 0) == 0) shifted = true;
  }
  EXPECT_TRUE(shifted);
}

TEST(ClassSource, TheProjectSourceElseTheIncludingSourceElseNone) {
  const std::vector<std::string> sources{"C:\\p\\a.cpp", "C:\\p\\b.cpp"};
  const std::vector<kzanalyser::IncludeRecord> includes{{"C:\\p\\a.cpp", {"C:\\inc\\x.h"}},
                                                        {"C:\\p\\b.cpp", {"C:\\inc\\y.h", "C:\\inc\\z.h"}}};
  struct Case {
    const char* file;
    const char* resolved;
  };
  const Case cases[] = {
      {"C:\\p\\a.cpp", "C:\\p\\a.cpp"},
      {"c:/P/B.cpp", "c:/P/B.cpp"},  // a source, written another way
      {"C:\\inc\\z.h", "C:\\p\\b.cpp"},
      {"C:/inc/./X.H", "C:\\p\\a.cpp"},
      {"C:\\other\\w.h", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kzanalyser::ResolveClassSourcePath(c.file, sources, includes), c.resolved) << c.file;
}

TEST(ClassSummary, ScrollHeightFollowsTheRowHeight) { EXPECT_EQ(kzanalyser::SummaryScrollHeight(18), 380); }

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
