// The main frame: status panes, help, MDI tab mode and the bar layout.
#include "kzui/frame.h"

#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QToolBar>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "kzsettings/profile.h"
#include "kzui/driver.h"
#include "kzui/services.h"

namespace {

using namespace kzui;

TEST(MainFrame, StatusPanesByIndexAndId) {
  MainFrame f;
  f.set_status_panes({{0, 0}, {1250, 8}, {1251, 12}});
  EXPECT_EQ(f.pane_count(), 3);
  EXPECT_EQ(f.pane_index(1251), 2);
  EXPECT_EQ(f.pane_index(4), -1);
  f.set_pane_text(1, "Ln 1");
  f.set_pane_text(7, "ignored");
  EXPECT_EQ(f.pane_text(1), "Ln 1");
  EXPECT_EQ(f.pane_text(7), "");
}

TEST(MainFrame, HelpShowsNothingAndSaysSoInPaneZero) {
  MainFrame f;
  EXPECT_EQ(main_frame(), &f);
  EXPECT_TRUE(f.router().execute(57670));  // the help command
  EXPECT_EQ(f.pane_text(0), "no help installed");
  f.set_pane_text(0, "");
  show_help(42);
  EXPECT_EQ(f.pane_text(0), "no help installed");
}

TEST(MainFrame, TabModeAndChildren) {
  MainFrame f;
  f.set_tab_mode(true);
  EXPECT_TRUE(f.tab_mode());
  f.add_child(new QLabel("one"), "one.c");
  f.add_child(new QLabel("two"), "two.c");
  EXPECT_EQ(f.mdi()->subWindowList().size(), 2);
  f.set_tab_mode(false);
  EXPECT_FALSE(f.tab_mode());
}

TEST(MainFrame, PromptsOfHoveredCommandsGoToPaneZero) {
  MainFrame f;
  f.set_prompt_source([](uint32_t id) { return id == 5 ? QString("Opens a file\nOpen") : QString(); });
  QAction* a = f.commands().add_tool_button(f.add_toolbar(1, "bar"), 5, "Open");
  emit a->hovered();
  EXPECT_EQ(f.pane_text(0), "Opens a file");
}

// Two frames with the same bars, as before and after a restart.
std::unique_ptr<MainFrame> make_frame() {
  auto f = std::make_unique<MainFrame>();
  f->add_dock(59431, "Project", new QLabel("tree"), Qt::LeftDockWidgetArea);
  f->add_dock(59432, "Output", new QLabel("output"), Qt::BottomDockWidgetArea);
  f->add_toolbar(59433, "Common");
  f->add_toolbar(59446, "Find");
  f->resize(800, 600);
  f->show();
  process_events();
  return f;
}

TEST(MainFrame, BarLayoutComesBackFromTheSavedState) {
  MemoryBarStateStore store;
  {
    auto f = make_frame();
    EXPECT_FALSE(f->load_bar_state(store));  // nothing saved yet
    f->addDockWidget(Qt::RightDockWidgetArea, f->dock(59431));
    f->toolbar(59446)->hide();
    ASSERT_TRUE(f->save_bar_state(store));
  }
  auto g = make_frame();
  EXPECT_EQ(g->dockWidgetArea(g->dock(59431)), Qt::LeftDockWidgetArea);
  ASSERT_TRUE(g->load_bar_state(store));
  process_events();
  EXPECT_EQ(g->dockWidgetArea(g->dock(59431)), Qt::RightDockWidgetArea);
  EXPECT_EQ(g->dockWidgetArea(g->dock(59432)), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(g->toolbar(59446)->isHidden());
  EXPECT_FALSE(g->toolbar(59433)->isHidden());
}

// Without a saved layout the top bars take as many rows as the frame's
// width needs, in the order they were made, and again when a bar that
// was hidden is shown and when the frame is made wider or narrower.
TEST(MainFrame, TopBarsWrapToRowsThatFit) {
  MainFrame f;
  f.resize(500, 300);  // as narrow as the status panes let it be
  std::vector<QToolBar*> bars;
  for (uint32_t id : {1u, 2u, 3u, 4u, 5u}) {
    QToolBar* b = f.add_toolbar(id, QString::number(id));
    for (int a = 0; a < 5; ++a) b->addAction(QStringLiteral("command"));
    bars.push_back(b);
  }
  bars[3]->hide();
  f.show();
  process_events();
  const int narrow = f.contentsRect().width() / bars[0]->sizeHint().width();
  ASSERT_TRUE(narrow >= 1 && narrow < 3) << f.width();
  // A break before every per_row-th shown bar.
  auto want = [&] {
    const int per_row = f.contentsRect().width() / bars[0]->sizeHint().width();
    std::vector<bool> out;
    int shown = 0;
    for (QToolBar* b : bars) {
      out.push_back(!b->isHidden() && shown > 0 && shown % per_row == 0);
      if (!b->isHidden()) ++shown;
    }
    return out;
  };
  auto breaks = [&] {
    std::vector<bool> out;
    for (QToolBar* b : bars) out.push_back(!b->isHidden() && f.toolBarBreak(b));
    return out;
  };
  f.wrap_toolbars();
  EXPECT_EQ(breaks(), want());
  EXPECT_NE(breaks(), std::vector<bool>(5, false));
  bars[3]->show();
  process_events();
  EXPECT_EQ(breaks(), want());
  // Wide enough for all five in one row, then narrow again.
  f.resize(bars[0]->sizeHint().width() * 6, 300);
  process_events();
  ASSERT_GE(f.contentsRect().width(), bars[0]->sizeHint().width() * 5);
  EXPECT_EQ(breaks(), std::vector<bool>(5, false));
  f.resize(500, 300);
  process_events();
  EXPECT_EQ(breaks(), want());
  EXPECT_NE(breaks(), std::vector<bool>(5, false));
  for (QToolBar* b : bars) EXPECT_EQ(f.toolBarArea(b), Qt::TopToolBarArea);
}

TEST(MainFrame, BarLayoutComesBackFromTheProfileAfterARestart) {
  std::string dir = std::filesystem::temp_directory_path() / "kzui-bars-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  constexpr char kKey[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  {
    kzsettings::Registry reg(dir + "/registry");
    kzsettings::Profile profile(reg, kKey);
    ProfileBarStateStore store(profile);
    auto f = make_frame();
    EXPECT_FALSE(f->load_bar_state(store));  // nothing saved yet
    f->addDockWidget(Qt::TopDockWidgetArea, f->dock(59432));
    f->toolbar(59433)->hide();
    ASSERT_TRUE(f->save_bar_state(store)) << store.error();
  }
  // A new process reads the registry folder afresh.
  kzsettings::Registry reg(dir + "/registry");
  kzsettings::Value v;
  ASSERT_EQ(reg.get(kzsettings::Root::current_user, std::string(kKey) + "\\Settings\\DOCKINGBAR", "State", v),
            kzsettings::Status::ok);
  EXPECT_EQ(v.type, kzsettings::ValueType::binary);
  kzsettings::Profile profile(reg, kKey);
  ProfileBarStateStore store(profile);
  auto g = make_frame();
  ASSERT_TRUE(g->load_bar_state(store));
  process_events();
  EXPECT_EQ(g->dockWidgetArea(g->dock(59432)), Qt::TopDockWidgetArea);
  EXPECT_EQ(g->dockWidgetArea(g->dock(59431)), Qt::LeftDockWidgetArea);
  EXPECT_TRUE(g->toolbar(59433)->isHidden());
  EXPECT_FALSE(g->toolbar(59446)->isHidden());
  // A layout that is not one is refused and changes nothing.
  ASSERT_TRUE(profile.write_binary("Settings\\DOCKINGBAR", "State", "junk"));
  auto h = make_frame();
  EXPECT_FALSE(h->load_bar_state(store));
  EXPECT_EQ(h->dockWidgetArea(h->dock(59432)), Qt::BottomDockWidgetArea);
  std::filesystem::remove_all(dir);
}

TEST(MainFrame, AStateThatIsNotALayoutIsRefused) {
  MemoryBarStateStore store;
  store.save(QByteArray("not a layout"));
  auto f = make_frame();
  EXPECT_FALSE(f->load_bar_state(store));
  EXPECT_EQ(f->dockWidgetArea(f->dock(59431)), Qt::LeftDockWidgetArea);
}

TEST(MainFrame, CloseQueryCanKeepTheFrameOpen) {
  MainFrame f;
  f.show();
  bool allow = false;
  f.set_close_query([&] { return allow; });
  EXPECT_FALSE(f.close());
  allow = true;
  EXPECT_TRUE(f.close());
}

}  // namespace
