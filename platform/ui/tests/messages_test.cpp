// Key and mouse input as message records, and pre-translation.
#include "kzui/messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "kzui/driver.h"

namespace {

using namespace kzui;

TEST(VirtualKey, CodesOfTheSuite) {
  for (int i = 0; i < 24; ++i) EXPECT_EQ(virtual_key(Qt::Key_F1 + i), 112u + i);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(virtual_key(Qt::Key_A + i), 65u + i);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(virtual_key(Qt::Key_0 + i), 48u + i);
    EXPECT_EQ(virtual_key(Qt::Key_0 + i, Qt::KeypadModifier), 96u + i);
  }
  const struct {
    int key;
    uint32_t vk;
  } cases[] = {{Qt::Key_Escape, 27}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Insert, 45},
               {Qt::Key_Delete, 46}, {Qt::Key_Tab, 9},     {Qt::Key_Backspace, 8}, {Qt::Key_Space, 32},
               {Qt::Key_Home, 36},   {Qt::Key_Down, 40},   {Qt::Key_Shift, 16},  {Qt::Key_Exclam, 49},
               {Qt::Key_Comma, 188}, {Qt::Key_unknown, 0}};
  for (const auto& c : cases) EXPECT_EQ(virtual_key(c.key), c.vk) << c.key;
}

// A focused line edit with a chain that records (and optionally eats) input.
class PreTranslate : public testing::Test {
 protected:
  void SetUp() override {
    edit_.show();
    edit_.activateWindow();
    edit_.setFocus();
    process_events();
    chain_.add([this](const MsgRecord& r) {
      seen_.push_back(r);
      return eat_ != 0 && r.wparam == eat_;
    });
  }
  // The records, without those of the modifier keys themselves (a real
  // keyboard sends them too).
  std::vector<std::pair<uint32_t, uint64_t>> seen() const {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (const MsgRecord& r : keys()) out.emplace_back(r.message, r.wparam);
    return out;
  }
  std::vector<MsgRecord> keys() const {
    std::vector<MsgRecord> out;
    for (const MsgRecord& r : seen_)
      if (r.wparam < kVkShift || r.wparam > kVkMenu || r.message == kWmChar) out.push_back(r);
    return out;
  }
  QLineEdit edit_;
  PreTranslateChain chain_;
  std::vector<MsgRecord> seen_;
  uint64_t eat_ = 0;
};

using Records = std::vector<std::pair<uint32_t, uint64_t>>;

TEST_F(PreTranslate, KeysGiveTheirRecords) {
  QTest::keyClick(&edit_, Qt::Key_F1);
  EXPECT_EQ(seen(), (Records{{kWmKeyDown, 112}}));
  seen_.clear();
  QTest::keyClick(&edit_, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(seen(), (Records{{kWmSysKeyDown, 121}}));
  seen_.clear();
  QTest::keyClick(&edit_, Qt::Key_A, Qt::ControlModifier);
  ASSERT_FALSE(keys().empty());
  EXPECT_EQ(keys()[0].message, kWmKeyDown);
  EXPECT_EQ(keys()[0].wparam, 65u);
  EXPECT_EQ(keys()[0].window, &edit_);
  EXPECT_EQ(seen_[0].wparam, kVkControl);  // the Ctrl key itself came first
  seen_.clear();
  QTest::keyClick(&edit_, Qt::Key_Escape);
  ASSERT_FALSE(keys().empty());
  EXPECT_EQ(keys()[0].message, kWmKeyDown);
  EXPECT_EQ(keys()[0].wparam, 27u);
  seen_.clear();
  QTest::keyClick(&edit_, Qt::Key_X, Qt::AltModifier);
  ASSERT_FALSE(keys().empty());
  EXPECT_EQ(keys()[0].message, kWmSysKeyDown);
  EXPECT_EQ(keys()[0].wparam, 88u);
  EXPECT_NE(keys()[0].lparam & kKeyContextAlt, 0);
}

TEST_F(PreTranslate, TypedLettersGiveKeyDownAndCharacterOnce) {
  QTest::keyClick(&edit_, Qt::Key_B);
  EXPECT_EQ(seen(), (Records{{kWmKeyDown, 66}, {kWmChar, 'b'}}));
  EXPECT_EQ(edit_.text(), "b");
}

TEST_F(PreTranslate, AConsumedKeyIsNotDelivered) {
  eat_ = 67;  // the key-down of C
  QTest::keyClick(&edit_, Qt::Key_C);
  QTest::keyClick(&edit_, Qt::Key_D);
  EXPECT_EQ(edit_.text(), "d");
}

// A key's command that runs a dialog: the keys typed in the dialog neither
// make the key run again when its own press follows the override, nor
// change what the command reads of the modifiers held with its key (the
// window system's Ctrl may be up by the time the command runs).
TEST_F(PreTranslate, AKeyWhoseCommandTakesOtherKeysRunsOnceWithItsModifiers) {
  int runs = 0;
  bool ctrl_held = false;
  // The override and the press of one key carry that key's time.
  auto send = [this](QEvent::Type t, int key, Qt::KeyboardModifiers m) {
    QKeyEvent e(t, key, m);
    e.setTimestamp(key == Qt::Key_S ? 100 : 101);
    QApplication::sendEvent(&edit_, &e);
  };
  chain_.add([&](const MsgRecord& r) {
    if (r.message != kWmKeyDown || r.wparam != 'S') return false;
    ++runs;
    // The dialog's Return, typed and released while the command runs.
    send(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    ctrl_held = key_held(kVkControl);
    return true;
  });
  send(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
  send(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ctrl_held);
  EXPECT_EQ(edit_.text(), "");
}

TEST_F(PreTranslate, ButtonPressesGiveOneRecordWithTheClientPoint) {
  QTest::mouseClick(&edit_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
  QTest::mouseClick(&edit_, Qt::RightButton, Qt::ShiftModifier, QPoint(9, 3));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].message, kWmLButtonDown);
  EXPECT_EQ(seen_[0].wparam, kMkLButton);
  EXPECT_EQ(seen_[0].lparam, (7 << 16) | 5);
  EXPECT_EQ(seen_[1].message, kWmRButtonDown);
  EXPECT_EQ(seen_[1].wparam, kMkRButton | kMkShift);
}

TEST_F(PreTranslate, RemovedHooksSeeNothing) {
  int other = 0;
  const int h = chain_.add([&](const MsgRecord&) { return ++other, false; });
  QTest::keyClick(&edit_, Qt::Key_F2);
  chain_.remove(h);
  QTest::keyClick(&edit_, Qt::Key_F2);
  EXPECT_EQ(other, 1);
}

}  // namespace
