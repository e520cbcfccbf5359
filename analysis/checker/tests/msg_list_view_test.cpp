// The message list view's drawing and fitting, offscreen: the highlight of
// a selected row without the focus, the client-width highlight, and the
// frame's fitting only while the list has rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include <filesystem>
#include <string>

#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/frame.h"
#include "kzchkui/msg_list_view.h"
#include "kzchkui/option_dialogs.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"

namespace msg_list_view_test {

QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "kz_chkui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *static_cast<QApplication*>(QApplication::instance());
}

class MsgListView : public ::testing::Test {
 protected:
  void SetUp() override {
    qt_app();
    dir_ = std::filesystem::current_path() /
           ("msg_list_view_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    app_ = std::make_unique<kzchk::CheckerApp>(*registry_, kzsys::tool_root(), (dir_ / "data").string());
    kzchkui::texts().Load(app_->tool_root, false, app_.get());
  }
  void TearDown() override {
    app_.reset();
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  // The colour drawn at x in the middle of the first row.
  static QRgb at_row(kzchkui::CMsgListView& view, int x) {
    const QImage image = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(view.model()->index(0, 0));
    return image.pixel(x, row.center().y());
  }
  std::filesystem::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
  std::unique_ptr<kzchk::CheckerApp> app_;
};

TEST_F(MsgListView, ASelectedRowWithoutTheFocusIsHighlightedOnlyWhenTheListKeepsItsSelection) {
  app_->messages.AppendRecords({{"a.c", "1", "E4001", "t", "C:\\s"}});
  kzchkui::CMsgListView view(*app_);
  view.resize(600, 200);
  view.show();
  view.selectionModel()->select(view.model()->index(0, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_FALSE(view.hasFocus());
  // Inside the message column, right of its short text.
  const int x = view.columnViewportPosition(3) + view.columnWidth(3) - 8;
  const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
  const QRgb base = view.palette().color(QPalette::Base).rgb();
  view.keep_selection = true;
  EXPECT_EQ(at_row(view, x), highlight);
  view.keep_selection = false;
  EXPECT_EQ(at_row(view, x), base);

  // Right of the last column: highlighted only with the client-width
  // selection.
  view.keep_selection = true;
  const int right = view.columnViewportPosition(4) + view.columnWidth(4) + 20;
  ASSERT_LT(right, view.viewport()->width());
  EXPECT_NE(at_row(view, right), highlight);
  view.client_width_selection = true;
  EXPECT_EQ(at_row(view, right), highlight);
}

TEST_F(MsgListView, ARightAlignedColumnDrawsAFittingTextAtTheRightAndCutsALongOne) {
  app_->messages.AppendRecords({{"a.c", "1", "E4", "t", "C:\\s"}, {"b.c", "2", "E40012345678901234", "t", "C:\\s"}});
  kzchkui::CMsgListView view(*app_);
  view.resize(600, 200);
  view.setColumnWidth(2, 70);
  view.show();
  const QImage image = view.viewport()->grab().toImage();
  // Dark pixels in the left part of the code column of a row.
  auto inked_left = [&](int row) {
    const QRect r = view.visualRect(view.model()->index(row, 2));
    for (int x = r.left() + 6; x < r.left() + 20; ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_FALSE(inked_left(0));  // "E4" fits: at the right
  EXPECT_TRUE(inked_left(1));
  EXPECT_TRUE(view.DrawnTexts(1)[2].endsWith("..."));
}

TEST_F(MsgListView, TheFrameFitsTheListOnlyWhileItHasRows) {
  kzchkui::CMsgFrame frame(*app_);
  frame.resize(400, 200);
  frame.show();
  EXPECT_EQ(frame.view()->geometry(), frame.rect().adjusted(2, 2, -2, -2));
  app_->messages.AppendRecords({{"a.c", "1", "E4001", "t", "C:\\s"}});
  EXPECT_EQ(frame.fits(), 1);
  EXPECT_EQ(frame.view()->model()->rowCount(), 1);
  app_->messages.ClearMessages();
  EXPECT_EQ(frame.fits(), 1);
  EXPECT_EQ(frame.view()->model()->rowCount(), 0);
}

// Message 2037 from the customise sheet reaches the frame as an event: the
// list takes the font the settings hold now.
TEST_F(MsgListView, TheFrameTakesTheNewFontOnMessage2037) {
  kzchkui::CMsgFrame frame(*app_);
  app_->profile().write_string("Window", "EFNameMsg", "Courier");
  app_->profile().write_int("Window", "EFSizeMsg", 12);
  app_->profile().write_string("Window", "JFNameMsg", "Courier");
  app_->profile().write_int("Window", "JFSizeMsg", 12);
  QEvent reload(kzchkui::kReloadFontEvent);
  QCoreApplication::sendEvent(&frame, &reload);
  EXPECT_EQ(frame.view()->list_font().face, QString("Courier"));
  EXPECT_GE(frame.view()->list_font().size, 12);
}

}  // namespace msg_list_view_test
