// The report list: the shortening rule, the drawn rows (full-width
// highlight, grey when disabled, shortened texts left-aligned), presses on
// empty space and the stored column widths.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>

#include <filesystem>

#include "kzanaexted/report_list.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace kzexted {
namespace {

// Checks the shortening rule with a width function that counts characters, so the expected strings
// depend on no font, and then the control itself in a shown window. The fixture builds a list with
// two columns and two rows, and pixel() grabs the viewport to judge what was really painted.
// Pending events are processed after changes of state so that the focus and the layout are settled
// before a pixel or highlight is examined.
TEST(MakeShortString, OneUnitACharacter) {
  auto chars = [](const QString& t) { return static_cast<int>(t.size()); };
  // In the last case 9 characters need 9 + 3 + 2 = 14 units, and the length falls until 6 + 3 + 2
  // = 11 fits.
  struct Case {
    const char* text;
    int width, offset;
    const char* want;
  } cases[] = {
      {"", 0, 4, ""},
      {"abcdef", 10, 4, "abcdef"},     // 6 + 4 fits exactly
      {"abcdef", 9, 4, "ab..."},       // one too wide: 2 + 3 + 4
      {"abcdef", 3, 0, "a..."},        // nothing fits: the first character stays
      {"x", 0, 4, "x..."},             // a one-character text keeps its character
      {"abcdefghij", 11, 2, "abcdef..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeShortString(chars, QString::fromUtf8(c.text), c.width, c.offset), QString::fromUtf8(c.want))
        << c.text << " " << c.width;
}

class ReportList : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.setColumnCount(2);
    list_.setHeaderLabels({"Name", "Command"});
    list_.headerItem()->setTextAlignment(1, Qt::AlignRight);
    // The columns take 120 of the 400 pixels, which leaves a wide strip on the right where the
    // extended fill can be seen.
    list_.setColumnWidth(0, 60);
    list_.setColumnWidth(1, 60);
    list_.resize(400, 120);
    for (const char* t : {"one", "two"}) list_.addTopLevelItem(new QTreeWidgetItem({t, "x"}));
    list_.show();
    QApplication::processEvents();
  }
  QColor pixel(int x, int row) {
    const QImage img = list_.viewport()->grab().toImage();
    // visualItemRect answers in viewport coordinates, the same as those of the grabbed image.
    const QRect r = list_.visualItemRect(list_.topLevelItem(row));
    return img.pixelColor(x, r.center().y());
  }
  CReportListCtrl list_;
};

TEST_F(ReportList, ASelectedRowIsLitToTheRightEdgeAndGreyWhenDisabled) {
  // With this on, the highlight does not depend on whether the test window was given the focus.
  list_.SetShowSelAlways(true);
  list_.topLevelItem(0)->setSelected(true);
  QApplication::processEvents();
  const QColor highlight = list_.palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(pixel(390, 0), highlight);  // beyond the last column
  // The unselected row is filled to the edge too, with the list's own text background.
  EXPECT_EQ(pixel(390, 1), list_.text_bk_color());
  list_.SetShowSelAlways(false);
  list_.clearFocus();
  QApplication::processEvents();
  EXPECT_FALSE(list_.RowHighlighted(list_.topLevelItem(0)));  // no focus, no LVS_SHOWSELALWAYS
  // Switched on again so that only the disabled state can take the highlight away.
  list_.SetShowSelAlways(true);
  list_.setEnabled(false);
  QApplication::processEvents();
  EXPECT_NE(pixel(390, 0), highlight);
}

TEST_F(ReportList, APressBelowTheLastRowKeepsTheSelection) {
  list_.topLevelItem(1)->setSelected(true);
  const QPoint below(10, list_.visualItemRect(list_.topLevelItem(1)).bottom() + 30);
  QMouseEvent press(QEvent::MouseButtonPress, below, list_.viewport()->mapToGlobal(below), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport, where an item view receives its mouse events; sendEvent returns after
  // the press has been handled.
  QApplication::sendEvent(list_.viewport(), &press);
  EXPECT_TRUE(list_.topLevelItem(1)->isSelected());
}

TEST_F(ReportList, ShortenedTextsAndStoredColumnWidths) {
  list_.topLevelItem(0)->setText(1, "a very long command line that cannot fit");
  EXPECT_TRUE(list_.ShownText(list_.topLevelItem(0), 1).endsWith("..."));
  EXPECT_EQ(list_.ShownText(list_.topLevelItem(1), 1), "x");
  char tmpl[] = "/tmp/kz_reportlist_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  {
    // The inner block ends the registry and profile before their folder is removed.
    kzsettings::Registry reg(dir);
    kzsettings::Profile p(reg, "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer");
    // Needed first: without a section the widths are neither stored nor read.
    list_.SetSection("ListViewColumn\\Friend");
    // Nothing is stored yet, so the fallback must come back: the title's width plus 30.
    EXPECT_EQ(list_.StoredColumnWidth(p, 0),
              QFontMetrics(list_.header()->font()).horizontalAdvance("Name") + 30);
    list_.setColumnWidth(0, 77);
    list_.SaveColumnWidths(p, 2);
    EXPECT_EQ(p.get_int("ListViewColumn\\Friend", "Column0", 0), 77);
    // The second column was not touched after SetUp, and its 60 is saved all the same.
    EXPECT_EQ(p.get_int("ListViewColumn\\Friend", "Column1", 0), 60);
    EXPECT_EQ(list_.StoredColumnWidth(p, 0), 77);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kzexted
