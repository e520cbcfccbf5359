// Control helpers: tri-state box, sorted inserts, check list, drops.
#include "kzui/helpers.h"

#include <QComboBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "kzui/driver.h"

namespace {

using namespace kzui;

TEST(TriStateCheckBox, AClickOnMixedTurnsItOffAndNeverBackToMixed) {
  TriStateCheckBox box("Optimise");
  // Mixed can be set from code; the rule under test binds only clicks, which go mixed to off, then
  // off to on, then on to off.
  box.setCheckState(Qt::PartiallyChecked);
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Checked);
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
}

TEST(InsertSorted, IgnoresCaseAndKeepsEqualTextsInArrivalOrder) {
  QComboBox combo;
  QListWidget list;
  for (const char* t : {"beta", "Alpha", "gamma", "alpha", "Beta"}) {
    insert_sorted(&combo, t);
    insert_sorted(&list, t);
  }
  // Alpha goes before beta, alpha after the equal Alpha, and Beta after the equal beta, so a new
  // text lands behind those that match it without case.
  const QStringList want{"Alpha", "alpha", "beta", "Beta", "gamma"};
  for (int i = 0; i < want.size(); ++i) {
    EXPECT_EQ(combo.itemText(i), want[i]);
    EXPECT_EQ(list.item(i)->text(), want[i]);
  }
  // The result is the row taken: behind Alpha and alpha at rows 0 and 1, so 2.
  EXPECT_EQ(insert_sorted(&combo, "ALPHA"), 2);
}

TEST(CheckList, ADisabledRowIsSelectableButKeepsItsCheck) {
  CheckList list;
  list.add_row("main.c", true);
  list.add_row("start.asm", false, false);
  std::vector<int> changed;
  // Set only after the rows are in, so the list records what the key presses change.
  list.on_check_changed = [&](int row, bool) { changed.push_back(row); };
  list.show();
  process_events();
  list.setFocus();
  list.setCurrentRow(1);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_FALSE(list.checked(1));
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_FALSE(list.row_enabled(1));
  list.setCurrentRow(0);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_FALSE(list.checked(0));
  list.set_row_enabled(1, true);
  list.setCurrentRow(1);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_TRUE(list.checked(1));
  // The first Space on row 1 left no entry because the row was disabled; row 0 and the later press
  // on row 1 gave one each.
  EXPECT_EQ(changed, (std::vector<int>{0, 1}));
}

// The click rule of both styles: two-state goes off and on (mixed goes
// off), three-state off, on, mixed; a disabled row's check never changes.
TEST(CheckList, AClickFollowsTheStyle) {
  // The states are 0 for off, 1 for on and 2 for mixed, as check() returns them.
  struct Case {
    bool three_state;
    int from;
    bool enabled;
    int to;
  } cases[] = {{false, 0, true, 1}, {false, 1, true, 0}, {false, 2, true, 0}, {true, 0, true, 1},
               {true, 1, true, 2},  {true, 2, true, 0},  {false, 2, false, 2}, {true, 1, false, 1}};
  for (const Case& c : cases) {
    CheckList list;
    // Three-state during the set-up, so that set_check can store mixed for the two-state cases
    // too; the case's own style comes after it and must leave the stored state alone.
    list.set_three_state(true);
    list.add_row("A", false, c.enabled);
    list.set_check(0, c.from);
    list.set_three_state(c.three_state);
    int calls = 0;
    list.on_check_changed = [&](int, bool) { ++calls; };
    list.click_check(0);
    EXPECT_EQ(list.check(0), c.to) << c.three_state << " " << c.from << " " << c.enabled;
    // A click on a disabled row must not report either, even though click_check was called.
    EXPECT_EQ(calls, c.enabled ? 1 : 0);
  }
}

// Sends a drag-enter and a drop of data to a widget; true when accepted.
bool drop(QWidget* w, QMimeData* data) {
  // The events only point to the data, so the caller keeps it alive; sendEvent returns after the
  // widget has handled it, which makes data on the caller's stack enough.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &dropped);
  return dropped.isAccepted();
}

TEST(DropTarget, TakesLocalFilesAndText) {
  QWidget w;
  QStringList files;
  QString text;
  // Declared after the widget and the results it refers to, so it is destroyed before them.
  DropTarget target(&w, [&](const QStringList& p) { files = p; }, [&](const QString& t) { text = t; });
  QMimeData urls;
  urls.setUrls({QUrl::fromLocalFile("/w/a.c"), QUrl("http://example.invalid/x"), QUrl::fromLocalFile("/w/b.h")});
  EXPECT_TRUE(drop(&w, &urls));
  // The web address between the two files is left out and the files keep their order.
  EXPECT_EQ(files, (QStringList{"/w/a.c", "/w/b.h"}));
  QMimeData plain;
  plain.setText("main");
  EXPECT_TRUE(drop(&w, &plain));
  EXPECT_EQ(text, "main");
  QMimeData image;
  image.setData("image/png", "x");
  EXPECT_FALSE(drop(&w, &image));
}

}  // namespace
