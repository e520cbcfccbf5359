// dbgmod in a process with the platform main frame (offscreen): the View
// and Setup category exports insert their menu resources into the main
// menu's popups, with a separator after them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QPixmap>

#include <cstdlib>

#include "kzdbgmod/exports.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "kztest/tool_run.h"

namespace {

TEST(DbgmodMenus, InsertedIntoTheMainFrame) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "kz_dbgmod_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  kzui::MainFrame frame;
  QMenu* file = frame.menuBar()->addMenu("File");
  QMenu* view = frame.menuBar()->addMenu("View");
  file->addAction("Open");
  view->addAction("First");
  view->addAction("Last");

  void* mod = dlopen(kztest::tool_path("dbgmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(mod, nullptr) << dlerror();
  auto initDll = reinterpret_cast<decltype(&InitDLL)>(dlsym(mod, "InitDLL"));
  auto setView = reinterpret_cast<decltype(&SetCustomizeFuncView)>(dlsym(mod, "SetCustomizeFuncView"));
  auto exitDll = reinterpret_cast<decltype(&ExitDLL)>(dlsym(mod, "ExitDLL"));
  ASSERT_TRUE(initDll && setView && exitDll);
  initDll(nullptr, "KZ", 0x11);
  int32_t count = 0;
  EXPECT_EQ(setView(1, 1, &count), 13);  // twelve items and the separator
  EXPECT_EQ(count, 144);
  const QList<QAction*> items = view->actions();
  ASSERT_EQ(items.size(), 15);
  EXPECT_EQ(items[0]->text(), "First");
  EXPECT_EQ(kzui::command_id(items[1]), 35400u);
  EXPECT_EQ(items[1]->text(), QString::fromUtf8("ｼﾝﾎﾞﾙ一覧(&Y)"));
  ASSERT_NE(items[6]->menu(), nullptr);  // the watch popup
  EXPECT_EQ(items[6]->menu()->actions().size(), 4);
  EXPECT_EQ(kzui::command_id(items[6]->menu()->actions()[3]), 35508u);
  EXPECT_EQ(kzui::command_id(items[11]), 35516u);
  EXPECT_EQ(kzui::command_id(items[12]), 35490u);
  EXPECT_TRUE(items[13]->isSeparator());
  EXPECT_EQ(items[14]->text(), "Last");
  // The opened menu as the user sees it, kept in the scratch folder.
  view->popup(QPoint(0, 0));
  QApplication::processEvents();
  view->grab().save("dbgmod_view_menu.png");
  view->hide();
  // A position without a popup inserts nothing.
  EXPECT_EQ(setView(7, 0, &count), 0);
  exitDll();
}

// The Setup and Add-in categories, the bar toggles and the maximised offset
// through the module's OnCmdMsg, as the host's routing calls it.
TEST(DbgmodMenus, AddinSetupBarsAndOffset) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "kz_dbgmod_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  kzui::MainFrame frame;
  frame.menuBar()->addMenu("File");
  frame.menuBar()->addMenu("View");
  QMenu* setup = frame.menuBar()->addMenu("Setup");
  setup->addAction("Options");
  QMenu* spare = frame.menuBar()->addMenu("Spare");
  spare->addAction("Zero");

  void* mod = dlopen(kztest::tool_path("dbgmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(mod, nullptr) << dlerror();
  auto initDll = reinterpret_cast<decltype(&InitDLL)>(dlsym(mod, "InitDLL"));
  auto setSetup = reinterpret_cast<decltype(&SetCustomizeFuncSetup)>(dlsym(mod, "SetCustomizeFuncSetup"));
  auto setAddin = reinterpret_cast<decltype(&SetCustomizeFuncAddin)>(dlsym(mod, "SetCustomizeFuncAddin"));
  auto onCmdMsg = reinterpret_cast<int32_t (*)(uint32_t, int32_t, void*, void*)>(dlsym(mod, "OnCmdMsg"));
  auto exitDll = reinterpret_cast<decltype(&ExitDLL)>(dlsym(mod, "ExitDLL"));
  ASSERT_TRUE(initDll && setSetup && setAddin && onCmdMsg && exitDll);
  initDll(nullptr, "KZ", 0x11);
  int32_t count = 0;
  EXPECT_EQ(setSetup(2, 0, &count), 3);  // the popup, 35700 and the separator
  const QList<QAction*> s = setup->actions();
  ASSERT_EQ(s.size(), 4);
  ASSERT_NE(s[0]->menu(), nullptr);
  EXPECT_EQ(s[0]->text(), QString::fromUtf8("ﾃﾞﾊﾞｯｸﾞ環境の設定(&E)"));
  EXPECT_EQ(s[0]->menu()->actions().size(), 5);
  EXPECT_EQ(kzui::command_id(s[0]->menu()->actions()[4]), 35729u);
  EXPECT_EQ(kzui::command_id(s[1]), 35700u);
  EXPECT_TRUE(s[2]->isSeparator());
  EXPECT_EQ(s[3]->text(), "Options");
  // The debugger popup at menu bar position 3, before "Spare".
  char title[260] = "";
  EXPECT_EQ(setAddin(3, &count, title), 1);
  const QList<QAction*> tops = frame.menuBar()->actions();
  ASSERT_EQ(tops.size(), 5);
  QMenu* debug = tops[3]->menu();
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(tops[3]->text(), QString::fromUtf8("ﾃﾞﾊﾞｯｸﾞ(&D)"));
  EXPECT_EQ(tops[4]->menu(), spare);
  const QList<QAction*> items = debug->actions();
  ASSERT_EQ(items.size(), 18);
  ASSERT_NE(items[0]->menu(), nullptr);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8("実行(&R)"));
  EXPECT_EQ(items[0]->menu()->actions().size(), 7);
  EXPECT_EQ(kzui::command_id(items[17]), 35572u);
  EXPECT_TRUE(items[3]->isSeparator());
  // The start/end item outside a session, always enabled.
  kzui::CmdUI ui(35572);
  EXPECT_EQ(onCmdMsg(35572, kzui::kCnUpdateCommandUi, &ui, nullptr), 1);
  EXPECT_TRUE(ui.enabled());
  ASSERT_TRUE(ui.text().has_value());
  EXPECT_EQ(*ui.text(), QString::fromUtf8("ﾃﾞﾊﾞｯｸﾞの開始(&D)"));
  // Go outside a session grays the run popup (position 0 of the popup).
  items[0]->setEnabled(true);
  kzui::CmdUI go(35550);
  EXPECT_EQ(onCmdMsg(35550, kzui::kCnUpdateCommandUi, &go, nullptr), 1);
  EXPECT_FALSE(go.enabled());
  EXPECT_FALSE(items[0]->isEnabled());
  // A maximised window adds no entry in front of the menus: the addressed
  // popup stays the same, the next menu is not touched.
  items[0]->setEnabled(true);
  frame.show();
  QMdiSubWindow* child = frame.add_child(new QWidget, "child");
  child->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(frame.mdi()->activeSubWindow(), child);
  kzui::CmdUI go2(35550);
  onCmdMsg(35550, kzui::kCnUpdateCommandUi, &go2, nullptr);
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_TRUE(spare->actions()[0]->isEnabled());
  child->close();
  QApplication::processEvents();
  // The tool bar: 35493 twice restores it; the check follows the bar.
  QToolBar* bar = frame.toolbar(2011);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions().size(), 16);
  ASSERT_NE(frame.toolbar(2188), nullptr);
  const bool was = bar->isVisible();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(onCmdMsg(35493, kzui::kCnCommand, nullptr, nullptr), 1);
    QApplication::processEvents();
    kzui::CmdUI check(35493);
    EXPECT_EQ(onCmdMsg(35493, kzui::kCnUpdateCommandUi, &check, nullptr), 1);
    EXPECT_EQ(check.check(), bar->isVisible() ? 1 : 0);
    EXPECT_EQ(bar->isVisible(), i == 0 ? !was : was);
  }
  // Ids outside the map are left to the host.
  kzui::CmdUI other(35204);
  EXPECT_EQ(onCmdMsg(35204, kzui::kCnUpdateCommandUi, &other, nullptr), 0);
  EXPECT_EQ(onCmdMsg(35204, kzui::kCnCommand, nullptr, nullptr), 0);
  // The opened debugger popup, kept in the scratch folder.
  debug->popup(QPoint(0, 0));
  QApplication::processEvents();
  frame.commands().update_menu(debug);
  debug->grab().save("dbgmod_debug_menu.png");
  debug->hide();
  exitDll();
}

}  // namespace
