// Command routing (first taker wins) and the update-UI passes.
#include "kzui/commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <thread>

#include "kzui/dispatcher.h"

namespace {

using namespace kzui;

TEST(CommandRouter, FirstTakerWins) {
  CommandRouter router;
  CommandMap view, frame;
  std::vector<std::string> ran;
  view.on(100, [&] { ran.push_back("view 100"); });
  frame.on(100, [&] { ran.push_back("frame 100"); });
  frame.on(200, [&] { ran.push_back("frame 200"); });
  frame.on_range(300, 310, [&](uint32_t id) { ran.push_back("range " + std::to_string(id)); });
  router.append(&frame);
  router.prepend(&view);
  EXPECT_TRUE(router.execute(100));
  EXPECT_TRUE(router.execute(200));
  EXPECT_TRUE(router.execute(305));
  EXPECT_FALSE(router.execute(311));
  router.remove(&view);
  EXPECT_TRUE(router.execute(100));
  EXPECT_EQ(ran, (std::vector<std::string>{"view 100", "frame 200", "range 305", "frame 100"}));
}

TEST(CommandRouter, ProbingRunsNothing) {
  CommandMap map;
  int runs = 0;
  map.on(5, [&] { ++runs; });
  HandlerInfo info;
  EXPECT_TRUE(map.on_cmd_msg(5, kCnCommand, nullptr, &info));
  EXPECT_TRUE(info.found);
  EXPECT_EQ(runs, 0);
}

TEST(CommandRouter, UpdateStateWithoutAnUpdateHandlerFollowsTheHandler) {
  CommandRouter router;
  CommandMap a, b;
  a.on(1, [] {});
  b.on_update(2, [](CmdUI& ui) {
    ui.enable(false);
    ui.set_check(1);
    ui.set_text("Two");
  });
  b.on_update_range(10, 19, [](CmdUI& ui) { ui.set_check(ui.id() == 12 ? 1 : 0); });
  router.append(&a);
  router.append(&b);
  EXPECT_TRUE(router.query(1).enabled());
  EXPECT_FALSE(router.query(3).enabled());  // nobody handles it
  const CmdUI two = router.query(2);
  EXPECT_FALSE(two.enabled());
  EXPECT_EQ(two.check(), 1);
  EXPECT_EQ(two.text(), "Two");
  EXPECT_EQ(router.query(12).check(), 1);
  EXPECT_EQ(router.query(13).check(), 0);
  {
    // The automatic disabling off: an unhandled menu item stays enabled
    // (not a toolbar button), an update handler still has its say; the
    // setting comes back after.
    AutoDisableOff off(router);
    EXPECT_TRUE(router.query(3).enabled());
    EXPECT_FALSE(router.query(3, false).enabled());  // a toolbar's button
    EXPECT_FALSE(router.query(2).enabled());
  }
  EXPECT_TRUE(router.auto_disable());
  EXPECT_FALSE(router.query(3).enabled());
}

class Binder : public testing::Test {
 protected:
  Binder() : binder_(router_) { router_.append(&map_); }
  CommandRouter router_;
  CommandMap map_;
  CommandBinder binder_;
  QMenu menu_;
  QToolBar bar_;
};

TEST_F(Binder, OneHandlerGreysTheMenuItemAndItsButtonTogether) {
  bool on = true;
  map_.on(7, [] {});
  map_.on_update(7, [&](CmdUI& ui) {
    ui.enable(on);
    ui.set_check(on ? 0 : 1);
    ui.set_text(on ? "&Build" : "&Stop");
  });
  QAction* item = binder_.add_menu_item(&menu_, 7, "&Build");
  QAction* button = binder_.add_tool_button(&bar_, 7, "Build");
  on = false;
  binder_.update_all();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(item->text(), "&Stop");
  EXPECT_EQ(button->text(), "Build");  // buttons take no text
  // The toolbar's own button follows its action both ways.
  auto* tool = qobject_cast<QAbstractButton*>(bar_.widgetForAction(button));
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->isChecked());
  on = true;
  binder_.update_toolbars();
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(tool->isChecked());
  EXPECT_TRUE(tool->isEnabled());
  EXPECT_FALSE(item->isEnabled());  // menus wait for their own pass
  emit menu_.aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text(), "&Build");
}

TEST_F(Binder, TriggeredActionsRunTheirCommand) {
  std::vector<uint32_t> ran;
  map_.on_range(1, 9, [&](uint32_t id) { ran.push_back(id); });
  binder_.add_menu_item(&menu_, 3, "three")->trigger();
  binder_.add_tool_button(&bar_, 4, "four")->trigger();
  EXPECT_EQ(ran, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(command_id(binder_.actions(3).front()), 3u);
}

TEST_F(Binder, ActionsWithoutHandlersAreDisabledAndDeletedOnesForgotten) {
  auto* bar = new QToolBar;
  QAction* a = binder_.add_tool_button(bar, 9, "nine");
  binder_.update_toolbars();
  EXPECT_FALSE(a->isEnabled());
  delete bar;
  EXPECT_TRUE(binder_.actions(9).empty());
  binder_.update_toolbars();  // nothing left to touch
}

// Runs the event loop until cond holds; each round waits for an event.
template <class Cond>
void run_until(Cond cond) {
  while (!cond()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Receives a widget's own timer (as a caret's blink) and counts it.
class OwnTimer : public QWidget {
 public:
  int fired = 0;

 protected:
  void timerEvent(QTimerEvent* e) override {
    ++fired;
    killTimer(e->timerId());
  }
};

// Counts the events of a type of the program's own.
class OwnEvents : public QObject {
 public:
  static QEvent::Type type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  bool event(QEvent* e) override {
    if (e->type() != type()) return QObject::event(e);
    ++seen;
    return true;
  }
  int seen = 0;
};

// What may change a command's state brings one idle pass, a burst of it
// one too; paints, hovers and a widget's own timer (a caret's blink) bring
// none, and nothing is due after them. The update flips the button at every
// pass: the pass's own changes bring no further pass.
TEST(IdleUpdates, OnePassAfterWhatMayChangeACommand) {
  CommandRouter router;
  CommandMap map;
  bool on = false;
  int updates = 0;
  std::vector<bool> texts;
  map.on(5, [] {});
  map.on_update(5, [&](CmdUI& ui) {
    ++updates;
    texts.push_back(ui.text_wanted());
    ui.enable(on = !on);
  });
  router.append(&map);
  CommandBinder binder(router);
  QToolBar bar;
  QAction* button = binder.add_tool_button(&bar, 5, "five");
  QMenu menu;
  binder.add_menu_item(&menu, 5, "Five");
  const auto key = [&bar] {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&bar, &e);
  };
  struct Case {
    const char* what;
    std::function<void()> event;
    uint64_t passes;
  };
  const Case cases[] = {
      {"start", [&] { binder.start_idle_updates(&bar, 0); }, 1},
      {"key press", key, 1},
      {"ten key presses", [&] { for (int i = 0; i < 10; ++i) key(); }, 1},
      {"button press", [&] {
         QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&bar, &e);
       }, 1},
      {"focus in", [&] {
         QFocusEvent e(QEvent::FocusIn);
         QCoreApplication::sendEvent(&bar, &e);
       }, 1},
      {"command", [&] { button->trigger(); }, 1},
      {"application timer", [] {
         bool fired = false;
         QTimer::singleShot(0, qApp, [&fired] { fired = true; });
         run_until([&] { return fired; });
       }, 1},
      {"event of the program's own", [] {
         OwnEvents o;
         QCoreApplication::postEvent(&o, new QEvent(OwnEvents::type()));
         run_until([&] { return o.seen == 1; });
       }, 1},
      {"worker's queued call", [] {
         bool ran = false;
         std::thread worker([&ran] { UiDispatcher::instance().post([&ran] { ran = true; }); });
         worker.join();
         run_until([&] { return ran; });
       }, 1},
      {"mouse move without a button", [&] {
         QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&bar, &e);
       }, 0},
      {"paint request", [&] {
         QEvent e(QEvent::UpdateRequest);
         QCoreApplication::sendEvent(&bar, &e);
       }, 0},
      {"widget's own timer", [] {
         OwnTimer w;
         w.startTimer(0);
         run_until([&] { return w.fired == 1; });
       }, 0},
  };
  for (const Case& c : cases) {
    const uint64_t before = binder.idle_passes();
    const int updated = updates;
    c.event();
    run_until([&] { return !binder.idle_update_due(); });
    EXPECT_EQ(binder.idle_passes() - before, c.passes) << c.what;
    EXPECT_EQ(updates - updated, int(c.passes)) << c.what;
    EXPECT_EQ(button->isEnabled(), on) << c.what;
  }
  // The idle passes are the toolbars': they want no text; a menu's does.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), true), 0);
  binder.update_menu(&menu);
  EXPECT_TRUE(texts.back());
}

}  // namespace
