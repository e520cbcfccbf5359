// Property sheets: pages made when first shown, set-active/kill-active,
// apply in page order with a veto, Apply, and the Close mode.
#include "kzui/sheet.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include "kzui/driver.h"
#include "kzui/services.h"

namespace {

using namespace kzui;

// Drives a sheet of three pages and checks which page calls it makes and in what order. Each
// LogPage writes entries such as "apply 2" to a log shared with the fixture, and the tests act
// through the dialog driver and compare the whole list. A page is built when it is first shown, so
// one that was never visited leaves no entries. The field of page n has the id kField + n, which
// is 2002 for page 1.
constexpr int kField = 2001;

// A page that logs what happens to it; veto makes its apply refuse.
class LogPage : public PropertyPage {
 public:
  LogPage(int n, std::vector<std::string>& log) : PropertyPage(QString("Page %1").arg(n)), n_(n), log_(log) {}
  bool veto = false;
  bool bad_field_check = false;
  QString value;

  bool on_set_active() override {
    note("active");
    return PropertyPage::on_set_active();
  }
  bool on_kill_active() override {
    note("kill");
    return PropertyPage::on_kill_active();
  }
  bool on_apply() override {
    note("apply");
    return !veto;
  }
  void on_cancel() override { note("cancel"); }

 protected:
  void build() override {
    note("create");
    auto* l = new QVBoxLayout(this);
    auto* e = new QLineEdit(this);
    set_control_id(e, kField + n_);
    l->addWidget(e);
    // The returned text is the complaint and an empty string accepts the field. The flag is read
    // at each check, so a test can set it after the page exists.
    guard().add(e, [this](const QString& t) { return bad_field_check && t == "bad" ? QString("bad") : QString(); });
  }
  // One function serves both directions: "one" reaches the field when the page opens, and "uno"
  // comes back when the page is left.
  void do_data_exchange(DataExchange& dx) override { ddx_text(dx, kField + n_, value); }

 private:
  void note(const char* what) { log_.push_back(std::string(what) + " " + std::to_string(n_)); }
  int n_;
  std::vector<std::string>& log_;
};

class SheetTest : public testing::Test {
 protected:
  SheetTest() {
    for (int i = 1; i <= 3; ++i) {
      // The array counts from 1 to match the page numbers, while the sheet counts from 0:
      // pages_[2] is the page at sheet index 1.
      pages_[i] = new LogPage(i, log_);
      sheet_.add_page(pages_[i]);
    }
  }
  void open() {
    sheet_.show();
    sheet_.activateWindow();
    process_events();
  }
  // Declared before the sheet and so destroyed after it, because the pages hold a reference to
  // this log.
  std::vector<std::string> log_;
  PropertySheet sheet_{"Sheet"};
  LogPage* pages_[4] = {};
  DialogDriver drv_{&sheet_};
};

using Log = std::vector<std::string>;

TEST_F(SheetTest, ApplyRunsInPageOrderAndAVetoKeepsTheSheetOnThatPage) {
  open();
  ASSERT_TRUE(sheet_.set_active_page(1));
  pages_[2]->veto = true;
  // True means that OK could be pressed, not that the sheet closed; open() tells that.
  ASSERT_TRUE(drv_.ok());
  // OK runs kill on the shown page, then apply from page 1 upwards until page 2 refuses. Page 2 is
  // already showing, so there is no second "active 2".
  EXPECT_EQ(log_, (Log{"create 1", "active 1", "kill 1", "create 2", "active 2", "kill 2", "apply 1", "apply 2"}));
  EXPECT_TRUE(drv_.open());
  EXPECT_EQ(sheet_.active_index(), 1);
  EXPECT_FALSE(pages_[3]->created());
  pages_[2]->veto = false;
  log_.clear();
  ASSERT_TRUE(drv_.ok());
  // Page 1 is applied again although it accepted last time, so an on_apply() must bear being
  // repeated.
  EXPECT_EQ(log_, (Log{"kill 2", "apply 1", "apply 2"}));
  EXPECT_FALSE(drv_.open());
  EXPECT_EQ(sheet_.result(), kIdOk);
}

TEST_F(SheetTest, AVetoOnAnotherPageMakesItActive) {
  open();
  sheet_.set_active_page(1);
  sheet_.set_active_page(0);
  pages_[2]->veto = true;
  log_.clear();
  drv_.ok();
  EXPECT_EQ(sheet_.active_index(), 1);
  EXPECT_EQ(log_, (Log{"kill 1", "apply 1", "apply 2", "active 2"}));
}

TEST_F(SheetTest, PageValuesAreExchangedOnEveryChange) {
  // Set before the sheet opens, since the field is filled when the page is first shown.
  pages_[1]->value = "one";
  open();
  EXPECT_EQ(drv_.text(kField + 1), "one");
  drv_.type(kField + 1, "uno");
  sheet_.set_active_page(2);
  EXPECT_EQ(pages_[1]->value, "uno");
}

TEST_F(SheetTest, ABadFieldRefusesTheTabChange) {
  ScriptedMessageBox box;
  box.answer(kIdOk);
  pages_[1]->bad_field_check = true;
  open();
  drv_.type(kField + 1, "bad");
  auto* tabs = find_control_as<QTabBar>(&sheet_, 0x3020);
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);  // what a click on the tab does
  process_events();
  EXPECT_EQ(sheet_.active_index(), 0);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_FALSE(pages_[2]->created());
  // One message only: putting the tab back does not run the field check again.
  EXPECT_EQ(box.asked().size(), 1u);
}

TEST_F(SheetTest, CancelReachesOnlyCreatedPagesAndApplyFollowsModified) {
  open();
  QPushButton* apply = sheet_.button(kIdApplyNow);
  EXPECT_FALSE(apply->isEnabled());
  pages_[1]->set_modified();
  EXPECT_TRUE(apply->isEnabled());
  drv_.click(kIdApplyNow);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(drv_.open());
  log_.clear();
  drv_.cancel();
  EXPECT_EQ(log_, (Log{"cancel 1"}));
  EXPECT_EQ(sheet_.result(), kIdCancel);
}

TEST_F(SheetTest, CloseModeHasNoCancelAndOkStillApplies) {
  sheet_.set_no_apply(true);
  sheet_.set_ok_as_close("Close");
  open();
  EXPECT_FALSE(sheet_.button(kIdCancel)->isVisible());
  EXPECT_FALSE(sheet_.button(kIdApplyNow)->isVisible());
  EXPECT_EQ(sheet_.button(kIdOk)->text(), "Close");
  // With its button hidden, Cancel is refused and the sheet stays open for the OK below.
  EXPECT_FALSE(drv_.cancel());
  log_.clear();
  ASSERT_TRUE(drv_.ok());
  EXPECT_EQ(log_, (Log{"kill 1", "apply 1"}));
  EXPECT_EQ(sheet_.result(), kIdOk);
}

}  // namespace
