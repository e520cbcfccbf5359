// The line window: its lines, runs and positions over appends and a cut of
// the head, and what keys, clicks and the context menu do to caret and
// selection, on a shown window.
#include "kzui/linelist.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzui/driver.h"

namespace {

using kzui::LineListView;

// The lines as text, with a "*" put before each highlighted one. The mark adds to the line's own
// characters: a highlighted "*** e" reads "**** e".
std::vector<std::string> lines_of(const LineListView& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.block_count(); ++i)
    out.push_back((v.line_highlighted(i) ? "*" : "") + v.line(i).toString().toStdString());
  return out;
}

// The pieces of a case go into one view one after another. A line break opens a new line, and text
// without one leaves its line open for the next piece, so "ab" and then "c\nd" give "abc" and "d".
// Text that ends in a break has an empty last line, and a view without text still has one line.
TEST(LineList, AppendsSplitIntoLinesAndKeepTheirHighlight) {
  struct Piece {
    const char* text;
    bool highlight;
  };
  struct Case {
    std::vector<Piece> pieces;
    std::vector<std::string> lines;  // "*": a highlighted character in it
  };
  const Case cases[] = {
      {{}, {""}},
      {{{"a\nb\n", false}}, {"a", "b", ""}},
      {{{"ab", false}, {"c\nd", false}}, {"abc", "d"}},  // the open line goes on
      {{{"*** e\n", true}, {"n\n", false}}, {"**** e", "n", ""}},
      {{{"x ", false}, {"red", true}, {"\n\n", false}}, {"*x red", "", ""}},
      {{{"\n", true}, {"y", false}}, {"", "y"}},  // a highlighted line break marks no character
  };
  for (const Case& c : cases) {
    LineListView v;
    for (const Piece& p : c.pieces) v.append(QString::fromUtf8(p.text), p.highlight);
    EXPECT_EQ(lines_of(v), c.lines) << (c.pieces.empty() ? "" : c.pieces[0].text);
  }
}

TEST(LineList, PositionsCountCharactersAndLineBreaks) {
  LineListView v;
  v.append(u"first error here\na warning\nERROR again\n");
  struct Case {
    int pos, line;
  };
  for (const Case c : {Case{0, 0}, {16, 0}, {17, 1}, {26, 1}, {27, 2}, {39, 3}}) EXPECT_EQ(v.line_of(c.pos), c.line) << c.pos;
  EXPECT_EQ(v.line_start(2), 27);
  // The anchor comes first and the caret second. Here the caret lies before the anchor, yet start
  // and end come back in ascending order, with the end not included: characters 27 to 30.
  v.select(31, 27);
  EXPECT_EQ(v.selection_start(), 27);
  EXPECT_EQ(v.selection_end(), 31);
  EXPECT_EQ(v.selected_text(), "ERRO");
  v.select(-5, 1000);  // clamped to the text
  EXPECT_EQ(v.selected_text(), v.text());
  v.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), v.text());
}

TEST(LineList, ACutOfTheHeadKeepsWhatStaysInPlace) {
  LineListView v;
  v.append(u"aaaa\n");
  v.append(u"*** bb\n", true);
  v.append(u"cc\ndd\n");
  v.select(13, 15);  // "c\n"
  // Five characters become one, so all behind them moves back by 4: the selection 13 to 15 becomes
  // 9 to 11 and still covers the same text. The highlight moves along with its line.
  v.replace_head(5, u"\n");  // "aaaa\n" becomes "\n"
  EXPECT_EQ(lines_of(v), (std::vector<std::string>{"", "**** bb", "cc", "dd", ""}));
  EXPECT_EQ(v.selected_text(), "c\n");
  EXPECT_EQ(v.text(), "\n*** bb\ncc\ndd\n");
  v.replace_head(100, u"");  // more than the text: all of it
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.block_count(), 1);
  EXPECT_FALSE(v.has_selection());
}

// A shown, focused view with numbered lines that records its callbacks. These capture this, so an
// object must stay where it was built and not be copied. The text ends in a break, so the view has
// one line more than asked for.
struct Shown {
  LineListView v;
  std::vector<int> activated;
  int escapes = 0, menus = 0;
  std::vector<bool> changes;
  explicit Shown(int lines) {
    v.resize(300, 120);
    for (int i = 0; i < lines; ++i) v.append(QString("line %1 text\n").arg(i));
    v.activated = [this](int l) { activated.push_back(l); };
    v.escape = [this] { ++escapes; };
    v.context_menu = [this](const QPoint&) { ++menus; };
    v.selection_changed = [this](bool s) { changes.push_back(s); };
    v.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.setFocus();
    kzui::process_events();
  }
  QPoint row(int line, int x = 20) const { return {x, 2 + (line - v.first_visible_line()) * v.row_height() + v.row_height() / 2}; }
};

TEST(LineList, KeysMoveTheCaretAndExtendWithShift) {
  Shown s(50);
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int anchor, pos;
  };
  // "line N text\n": lines 0-9 are 12 characters long, 10-49 13.
  const Case cases[] = {
      {Qt::Key_Down, Qt::NoModifier, 12, 12},
      {Qt::Key_End, Qt::ShiftModifier, 12, 23},
      {Qt::Key_Right, Qt::NoModifier, 24, 24},
      {Qt::Key_Home, Qt::NoModifier, 24, 24},
      {Qt::Key_Left, Qt::NoModifier, 23, 23},
      {Qt::Key_End, Qt::ControlModifier, s.v.length(), s.v.length()},
      {Qt::Key_Right, Qt::NoModifier, s.v.length(), s.v.length()},  // stays at the end
      {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, s.v.length(), 0},
      {Qt::Key_Left, Qt::NoModifier, 0, 0},
  };
  // Each key starts from the state the one before it left, so the order of the cases matters.
  // Shift+End stops before the break, at 12 + 11 = 23. Right then steps on from the caret to 24
  // and drops the selection, instead of stopping at the selection's end.
  for (const Case& c : cases) {
    QTest::keyClick(&s.v, static_cast<Qt::Key>(c.key), c.mods);
    EXPECT_EQ(s.v.anchor(), c.anchor) << c.key;
    EXPECT_EQ(s.v.position(), c.pos) << c.key;
  }
  // Only a selection that appears or goes is reported, not every move: Shift+End, Right,
  // Ctrl+Shift+Home and the last Left.
  EXPECT_EQ(s.changes, (std::vector<bool>{true, false, true, false}));
  // The caret at the end brought the last line into view, and back.
  EXPECT_EQ(s.v.first_visible_line(), 0);
  QTest::keyClick(&s.v, Qt::Key_PageDown);
  EXPECT_EQ(s.v.line_of(s.v.position()), s.v.full_rows());
  QTest::keyClick(&s.v, Qt::Key_Return);
  QTest::keyClick(&s.v, Qt::Key_Escape);
  EXPECT_EQ(s.activated, std::vector<int>{s.v.full_rows()});
  EXPECT_EQ(s.escapes, 1);
  QTest::keyClick(&s.v, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(s.v.selected_text(), s.v.text());
}

TEST(LineList, ClicksPlaceTheCaretAndDoubleClicksActivateTheLine) {
  Shown s(50);
  s.v.set_first_visible_line(10);
  QWidget* vp = s.v.viewport();
  // An x of 1 falls before the middle of the first character, so the caret goes to the line's
  // start.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, s.row(12, 1));
  EXPECT_EQ(s.v.position(), s.v.line_start(12));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, s.row(13, 1));
  EXPECT_EQ(s.v.selected_text(), s.v.line(12).toString() + "\n");
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, s.row(14));
  // A single entry: the two plain clicks before activated nothing.
  EXPECT_EQ(s.activated, std::vector<int>{14});
  // Below the last line: the last line.
  s.v.scroll_to_end();
  kzui::process_events();
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(20, vp->height() - 1));
  EXPECT_EQ(s.activated.back(), s.v.block_count() - 1);
}

TEST(LineList, TheContextMenuMovesTheCaretOutsideTheSelectionOnly) {
  Shown s(5);
  s.v.select(0, 8);  // "line 0 t"
  QWidget* vp = s.v.viewport();
  auto menu_at = [&](QPoint p) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
    QApplication::sendEvent(vp, &e);
  };
  // Inside the selected eight characters, so the selection stays for the menu to act on.
  menu_at(s.row(0, 4));
  EXPECT_EQ(s.v.selected_text(), "line 0 t");
  menu_at(s.row(2, 1));
  EXPECT_FALSE(s.v.has_selection());
  EXPECT_EQ(s.v.position(), s.v.line_start(2));
  // The menu is asked for in both cases, whether or not the caret moved.
  EXPECT_EQ(s.menus, 2);
}

TEST(LineList, AViewAtTheEndFollowsAppendsAndResizes) {
  Shown s(3);
  EXPECT_TRUE(s.v.at_end());
  std::vector<int> tops;
  for (int i = 0; i < 30; ++i) {
    // Asked before the append, since afterwards the new line may lie below the view and the answer
    // would be about the new text.
    const bool end = s.v.at_end();
    s.v.append(u"more\n");
    if (end) s.v.scroll_to_end();
  }
  // 3 + 30 lines and the empty last one make 34; with 6 full rows the top line would be 28.
  EXPECT_EQ(s.v.first_visible_line(), s.v.block_count() - s.v.full_rows());
  EXPECT_EQ(s.v.last_visible_line(), s.v.block_count() - 1);
  // Fewer rows fit now, so the top line has to move down for the end to stay in view. The bar
  // counts in lines, so its value and maximum both equal that top line.
  s.v.resize(300, 60);
  kzui::process_events();
  EXPECT_TRUE(s.v.at_end());
  EXPECT_EQ(s.v.verticalScrollBar()->value(), s.v.first_visible_line());
  EXPECT_EQ(s.v.verticalScrollBar()->maximum(), s.v.first_visible_line());
  // Scrolled up, it stays where it is.
  s.v.set_first_visible_line(2);
  s.v.append(u"again\n");
  EXPECT_FALSE(s.v.at_end());
  kzui::process_events();
  EXPECT_EQ(s.v.verticalScrollBar()->value(), 2);
  // The bar moves the view.
  s.v.verticalScrollBar()->setValue(5);
  EXPECT_EQ(s.v.first_visible_line(), 5);
}

TEST(LineList, ALongLineGetsAHorizontalRange) {
  Shown s(2);
  s.v.append(QString(400, 'x') + "\n");
  kzui::process_events();
  QScrollBar* h = s.v.horizontalScrollBar();
  EXPECT_GT(h->maximum(), 0);
  // The caret at the line's end scrolls it into view.
  s.v.select(s.v.length() - 1, s.v.length() - 1);
  s.v.ensure_visible(s.v.position());
  kzui::process_events();
  EXPECT_GT(h->value(), 0);
  s.v.clear();
  kzui::process_events();
  // Without text the range must go back to nothing, or the view would stay scrolled to the side.
  EXPECT_EQ(h->maximum(), 0);
  EXPECT_EQ(s.v.first_visible_line(), 0);
}

}  // namespace
