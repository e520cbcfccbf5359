// Dialogs: control ids, value exchange (a bad field keeps the dialog open
// with the focus on it), the pending-field step and modal runs.
#include "kzui/dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "kzui/driver.h"
#include "kzui/services.h"

namespace {

using namespace kzui;

constexpr int kCount = 1001, kName = 1002, kLimit = 1003, kFlag = 1004;

// A dialog with a number (exchanged), a name (exchanged) and a limit field
// that is checked when it is left (0 to 99).
class Settings : public Dialog {
 public:
  int32_t count = 5;
  QString name = "old";
  int32_t limit = 10;
  int flag = 2;

 protected:
  void build() override {
    auto* l = new QVBoxLayout(this);
    for (int id : {kCount, kName, kLimit}) {
      auto* e = new QLineEdit(this);
      set_control_id(e, id);
      l->addWidget(e);
    }
    auto* c = new QCheckBox("flag", this);
    set_control_id(c, kFlag);
    l->addWidget(c);
    l->addWidget(ok_button());
    l->addWidget(cancel_button());
    guard().add(find_control(this, kLimit), [this](const QString& text) {
      bool ok = false;
      const int v = text.toInt(&ok);
      if (!ok || v < 0 || v > 99) return QString("limit 0 to 99");
      limit = v;
      return QString();
    });
  }
  void do_data_exchange(DataExchange& dx) override {
    ddx_int(dx, kCount, count);
    ddv_min_max(dx, count, 0, 1000);
    ddx_text(dx, kName, name);
    ddx_check(dx, kFlag, flag);
  }
};

class DialogTest : public testing::Test {
 protected:
  void open() {
    d_.show();
    d_.activateWindow();
    process_events();
  }
  Settings d_;
  DialogDriver drv_{&d_};
  ScriptedMessageBox box_;
};

TEST(ControlIds, FindByIdBelowARoot) {
  QWidget root;
  auto* a = new QLineEdit(&root);
  auto* b = new QLineEdit(a);
  set_control_id(a, 10);
  set_control_id(b, 11);
  EXPECT_EQ(find_control(&root, 11), b);
  EXPECT_EQ(find_control_as<QLineEdit>(&root, 10), a);
  EXPECT_EQ(find_control(&root, 12), nullptr);
  EXPECT_EQ(control_id(&root), 0);
}

TEST_F(DialogTest, InitialisationShowsTheStoredValues) {
  open();
  EXPECT_EQ(drv_.text(kCount), "5");
  EXPECT_EQ(drv_.text(kName), "old");
  EXPECT_EQ(find_control_as<QCheckBox>(&d_, kFlag)->checkState(), Qt::PartiallyChecked);
}

TEST_F(DialogTest, ABadNumberKeepsTheDialogOpenWithTheFieldSelected) {
  open();
  ASSERT_TRUE(drv_.type(kCount, "12x"));
  ASSERT_TRUE(drv_.type(kName, "new"));
  box_.answer(kIdOk);
  ASSERT_TRUE(drv_.ok());
  EXPECT_TRUE(drv_.open());
  EXPECT_TRUE(drv_.has_focus(kCount));
  EXPECT_TRUE(drv_.all_selected(kCount));
  ASSERT_EQ(box_.asked().size(), 1u);
  EXPECT_EQ(box_.asked()[0].type & 0xF0, kMbIconExclamation);
  EXPECT_EQ(d_.count, 5);
  // Mended, OK closes and stores.
  ASSERT_TRUE(drv_.type(kCount, "12"));
  ASSERT_TRUE(drv_.ok());
  EXPECT_FALSE(drv_.open());
  EXPECT_EQ(d_.result(), kIdOk);
  EXPECT_EQ(d_.count, 12);
  EXPECT_EQ(d_.name, "new");
}

TEST_F(DialogTest, ARangeCheckFailsTheField) {
  open();
  box_.answer(kIdOk);
  drv_.type(kCount, "1001");
  drv_.ok();
  EXPECT_TRUE(drv_.open());
  EXPECT_TRUE(drv_.has_focus(kCount));
  EXPECT_EQ(d_.count, 1001);  // stored before its range check, as the exchange does
}

TEST_F(DialogTest, ABadFieldCannotBeLeft) {
  open();
  ASSERT_TRUE(drv_.type(kLimit, "100"));
  box_.answer(kIdOk);
  drv_.key(Qt::Key_Tab);
  process_events();
  EXPECT_TRUE(drv_.has_focus(kLimit));
  EXPECT_TRUE(drv_.all_selected(kLimit));
  EXPECT_EQ(box_.asked().size(), 1u);
  EXPECT_EQ(box_.asked()[0].text, "limit 0 to 99");
  // OK is refused while it is pending, without asking again.
  drv_.ok();
  process_events();
  EXPECT_TRUE(drv_.open());
  EXPECT_EQ(box_.asked().size(), 1u);
  // Mended: the field is left and stored.
  ASSERT_TRUE(drv_.type(kLimit, "42"));
  drv_.key(Qt::Key_Tab);
  EXPECT_FALSE(drv_.has_focus(kLimit));
  EXPECT_EQ(d_.limit, 42);
}

TEST_F(DialogTest, CancelAfterABadFieldStoresNothing) {
  open();
  drv_.type(kCount, "77");
  drv_.type(kLimit, "abc");
  ASSERT_TRUE(drv_.cancel());  // the focus moving to Cancel runs no check
  EXPECT_FALSE(drv_.open());
  EXPECT_EQ(d_.result(), kIdCancel);
  EXPECT_EQ(d_.count, 5);
  EXPECT_EQ(d_.limit, 10);
  EXPECT_TRUE(box_.asked().empty());
}

TEST_F(DialogTest, OkChecksTheFocusedFieldFirst) {
  open();
  drv_.type(kLimit, "-1");
  box_.answer(kIdOk);
  d_.ok_button()->click();  // a click that does not move the focus
  EXPECT_TRUE(drv_.open());
  EXPECT_EQ(box_.asked().size(), 1u);
  EXPECT_EQ(d_.limit, 10);
}

TEST(ModalDialog, AnsweredByTheDriver) {
  Settings d;
  DialogDriver::answer_next_modal([](QDialog* dialog) {
    DialogDriver drv(dialog);
    EXPECT_TRUE(drv.type(kCount, "314"));
    EXPECT_TRUE(drv.ok());
  });
  EXPECT_EQ(d.do_modal(), kIdOk);
  EXPECT_EQ(d.count, 314);
}

TEST(ModalDialog, AnAnswerThatLeavesItOpenFailsAndCancels) {
  std::string failure;
  auto previous = set_fake_failure_handler([&](const std::string& m) { failure = m; });
  Settings d;
  DialogDriver::answer_next_modal([](QDialog*) {});
  EXPECT_EQ(d.do_modal(), kIdCancel);
  EXPECT_NE(failure.find("left open"), std::string::npos);
  set_fake_failure_handler(previous);
}

TEST(ModalDialog, AHookForAnIdReachesTheDialogOfThatIdOrThatName) {
  // By control id, by an object name that is the id, else the general hook.
  struct Case {
    int control_id;
    const char* name;
    const char* answered_by;
  };
  const Case cases[] = {{725, "", "id"}, {0, "725", "id"}, {0, "keywords", "general"}, {726, "725", "general"}};
  for (const Case& c : cases) {
    std::string by;
    push_modal_hook([&by](QDialog* d) { by = "general", d->done(kIdCancel); });
    push_modal_hook_for(725, [&by](QDialog* d) { by = "id", d->done(kIdCancel); });
    QDialog d;
    d.setObjectName(c.name);
    if (c.control_id) set_control_id(&d, c.control_id);
    run_modal(&d);
    EXPECT_EQ(by, c.answered_by) << c.control_id << " " << c.name;
    // The hook not taken goes again.
    QDialog rest;
    set_control_id(&rest, 725);
    run_modal(&rest);
    drop_last_modal_hook();
  }
}

}  // namespace
