// The lock panes of a status bar: in order at its right, empty where the
// display cannot tell (offscreen), and, on an X server (the test's second
// run, under Xvfb), following Caps and Num Lock as the server locks and
// unlocks them.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/lockkeys.h"

namespace {

// Locks (on) or unlocks Caps and Num Lock on the X server; false without
// a display or when the keymap has no Num Lock modifier. Defined at the end, after Xlib.
bool ServerLock(bool caps, bool num, bool on);

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

struct LockPanesTest : ::testing::Test {
  QMainWindow window;
  void SetUp() override {
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    kzui::add_lock_panes(window.statusBar());
    window.resize(600, 200);
    window.show();
  }
  QString Pane(int id) { return kzui::find_control_as<QLabel>(&window, id)->text(); }
  std::vector<std::string> Panes() {
    std::vector<std::string> out;
    for (int id : {kzui::kPaneKana, kzui::kPaneCaps, kzui::kPaneNum, kzui::kPaneScroll})
      out.push_back(Pane(id).toStdString());
    return out;
  }
  void Key() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&window, &press);
  }
};

TEST_F(LockPanesTest, InOrderAtTheRight) {
  std::vector<int> lefts;
  for (int id : {kzui::kPaneKana, kzui::kPaneCaps, kzui::kPaneNum, kzui::kPaneScroll})
    lefts.push_back(kzui::find_control_as<QLabel>(&window, id)->geometry().left());
  EXPECT_GT(lefts[0], window.statusBar()->width() / 2);
  for (size_t i = 1; i < lefts.size(); ++i) EXPECT_LT(lefts[i - 1], lefts[i]) << i;
  EXPECT_EQ(window.statusBar()->currentMessage(), "Ready");
}

TEST_F(LockPanesTest, OffscreenNothingIsKnown) {
  if (OnX()) GTEST_SKIP() << "on an X server";
  const kzui::LockKeys keys = kzui::lock_keys();
  EXPECT_FALSE(keys.kana || keys.caps || keys.num || keys.scroll);
  Key();
  EXPECT_EQ(Panes(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(LockPanesTest, FollowsTheServersLocks) {
  if (!OnX()) GTEST_SKIP() << "needs an X server";
  auto lock = [&](bool caps, bool num, bool on) {
    ASSERT_TRUE(ServerLock(caps, num, on));
    Key();
  };
  lock(true, true, false);
  EXPECT_EQ(kzui::lock_keys().caps, false);
  EXPECT_EQ(Panes()[1], "");
  lock(true, false, true);
  EXPECT_EQ(kzui::lock_keys().caps, true);
  EXPECT_EQ(Panes(), (std::vector<std::string>{"", "CAP", "", ""}));
  lock(false, true, true);
  EXPECT_EQ(Panes(), (std::vector<std::string>{"", "CAP", "NUM", ""}));
  if (const char* dir = std::getenv("KZ_SCREENSHOT_DIR")) {
    EXPECT_TRUE(window.grab().save(QString::fromUtf8(dir) + "/lockpanes.png", "PNG"));
  }
  lock(true, true, false);
  EXPECT_EQ(Panes(), (std::vector<std::string>{"", "", "", ""}));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Xlib last: its macros (KeyPress, None, Bool ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

bool ServerLock(bool caps, bool num, bool on) {
  // A connection of its own, as another client or the keyboard would.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const unsigned numMask = XkbKeysymToModifiers(d, XK_Num_Lock);
  const unsigned mask = (caps ? LockMask : 0u) | (num ? numMask : 0u);
  if (num && !numMask) {
    XCloseDisplay(d);
    return false;
  }
  XkbLockModifiers(d, XkbUseCoreKbd, mask, on ? mask : 0u);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace
