// The multi-selection trees of the module driven by real mouse events
// offscreen: the base rules of the project window's tree beside the
// settings-target variant's (drop-highlight marks, no right button, the
// last listed item kept under Ctrl, a plain click listing the caret alone).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "../src/prjtree.h"

namespace {

using kzprjmod::CMultiSelTreeCtrl;
using kzprjmod::CTargetSelTreeCtrl;

QApplication& app() {
  static int argc = 1;
  static char name[] = "kz_prjui_tests";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt's own statics go first at exit.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The application comes before the window's widgets.
struct WithApp {
  WithApp() { app(); }
};

struct Window : WithApp {
  QWidget frame;
  CMultiSelTreeCtrl* tree = nullptr;
  std::vector<QTreeWidgetItem*> items;
  explicit Window(bool target) {
    tree = target ? new CTargetSelTreeCtrl(&frame) : new CMultiSelTreeCtrl(&frame);
    (new QVBoxLayout(&frame))->addWidget(tree);
    for (const char* t : {"A", "B", "C", "D"}) items.push_back(tree->InsertTreeItem(t, 0, nullptr, nullptr, nullptr));
    frame.resize(200, 200);
    frame.show();
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    tree->setFocus();
  }
  void press(char which, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QTreeWidgetItem* i = items[static_cast<size_t>(which - 'A')];
    const QRect r = tree->visualItemRect(i);
    const QPoint at(r.left() + 4, r.center().y());
    QMouseEvent down(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), button, button, mods);
    QCoreApplication::sendEvent(tree->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), button, Qt::NoButton, mods);
    QCoreApplication::sendEvent(tree->viewport(), &up);
  }
  // "A" plain, "^B" Ctrl, "+C" Shift, ">D" right button.
  void clicks(const std::string& script) {
    for (size_t n = 0; n < script.size(); ++n) {
      const char c = script[n];
      if (c == ' ') continue;
      Qt::KeyboardModifiers mods = Qt::NoModifier;
      Qt::MouseButton button = Qt::LeftButton;
      if (c == '^') mods = Qt::ControlModifier;
      if (c == '+') mods = Qt::ShiftModifier;
      if (c == '>') button = Qt::RightButton;
      press(c == '^' || c == '+' || c == '>' ? script[++n] : c, button, mods);
    }
  }
  std::string listed() const {
    std::string out;
    for (QTreeWidgetItem* i : tree->SelectedItems()) out += i->text(0).toStdString();
    return out;
  }
  std::string shown(bool drop) const {
    std::string out;
    for (QTreeWidgetItem* i : items)
      if (drop ? tree->IsDropMarked(i) : tree->IsMarked(i)) out += i->text(0).toStdString();
    return out;
  }
  std::string caret() const { return tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "-"; }
};

struct Case {
  const char* clicks;
  const char* base_list;
  const char* base_caret;
  const char* target_list;
  const char* target_caret;
};

const Case kCases[] = {
    {"A", "A", "A", "A", "A"},
    // Ctrl on the only listed caret: the base takes it out, the variant keeps it.
    {"A ^A", "", "A", "A", "A"},
    // Ctrl on another item toggles it; twice gives the first again.
    {"A ^B", "AB", "B", "AB", "B"},
    {"A ^B ^B", "A", "B", "A", "B"},
    {"A ^B ^A", "B", "A", "B", "A"},
    // The last of two listed by Ctrl stays in the variant.
    {"A ^B ^A ^B", "", "B", "B", "B"},
    // Shift below and above the anchor.
    {"B +D", "BCD", "D", "BCD", "D"},
    {"C +A", "CBA", "A", "CBA", "A"},
    // A plain click on the caret of several listed lists it alone.
    {"A +C C", "C", "C", "C", "C"},
    // The right button: the base lists the item alone, the variant nothing.
    {"B >D", "D", "D", "B", "B"},
    {"A +C >B", "B", "B", "ABC", "C"},
};

TEST(MultiSelTree, ClickRulesOfBothTrees) {
  for (const Case& c : kCases) {
    Window base(false), target(true);
    base.clicks(c.clicks);
    target.clicks(c.clicks);
    EXPECT_EQ(base.listed(), c.base_list) << c.clicks;
    EXPECT_EQ(base.caret(), c.base_caret) << c.clicks;
    EXPECT_EQ(target.listed(), c.target_list) << c.clicks;
    EXPECT_EQ(target.caret(), c.target_caret) << c.clicks;
  }
}

// The base marks the listed items; the variant shows them by the drop
// highlight and leaves the mark to no item.
TEST(MultiSelTree, TheVariantShowsTheListByTheDropHighlight) {
  Window base(false), target(true);
  for (Window* w : {&base, &target}) w->clicks("B ^D");
  EXPECT_EQ(base.listed(), "BD");
  EXPECT_EQ(base.shown(false), "BD");
  EXPECT_EQ(base.shown(true), "");
  EXPECT_EQ(target.listed(), "BD");
  EXPECT_EQ(target.shown(false), "");
  EXPECT_EQ(target.shown(true), "BD");
}

// A click that cannot take the focus (another window holds it) is dropped
// by the variant.
TEST(MultiSelTree, TheVariantDropsAClickWithoutTheFocus) {
  Window target(true);
  target.clicks("A");
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  target.clicks("^B");
  EXPECT_EQ(target.listed(), "A");
  EXPECT_EQ(target.caret(), "A");
}

// The label is the item's own (Qt holds no role value and counts no column
// for it): changed while the item is shown, as its picture too, the model
// tells the view of the row; an item made off the view keeps its label.
TEST(MultiSelTree, ALabelOrPictureChangedInTheViewIsTold) {
  Window w(false);
  auto* b = static_cast<kzprjmod::CMultiSelItem*>(w.items[1]);
  const QModelIndex at = w.tree->model()->index(1, 0);
  std::vector<int> told;
  QObject::connect(w.tree->model(), &QAbstractItemModel::dataChanged, w.tree,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     // A range ending on an invalid index (no column) leaves
                     // the view's row measure as it was.
                     if (from.isValid() && to.isValid() && from.row() <= at.row() && at.row() <= to.row() &&
                         from.parent() == at.parent())
                       told.push_back(from.row());
                   });
  b->setText(0, "one\ntwo\nthree");
  EXPECT_EQ(b->text(0), "one\ntwo\nthree");
  EXPECT_EQ(told.size(), 1u);
  b->SetLabel("one\ntwo\nthree");
  EXPECT_EQ(told.size(), 1u);  // unchanged: nothing to tell
  b->ShowTreeIcon(3);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(b->data(0, kzprjmod::kRoleIcon).toInt(), 3);
  auto* off = new kzprjmod::CMultiSelItem(w.tree);
  off->SetLabel("E");
  w.tree->addTopLevelItem(off);
  EXPECT_EQ(off->text(0), "E");
  EXPECT_EQ(w.tree->findItems("E", Qt::MatchExactly).size(), 1);
}

}  // namespace
