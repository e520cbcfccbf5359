// dbgmod in a process with the platform main frame (offscreen): the View
// and Setup category exports insert their menu resources into the main
// menu's popups, with a separator after them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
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
  EXPECT_EQ(setView(1, 1, &count), 12);  // eleven items and the separator
  EXPECT_EQ(count, 144);
  const QList<QAction*> items = view->actions();
  ASSERT_EQ(items.size(), 14);
  EXPECT_EQ(items[0]->text(), "First");
  EXPECT_EQ(kzui::command_id(items[1]), 35400u);
  EXPECT_EQ(items[1]->text(), QString::fromUtf8("ｼﾝﾎﾞﾙ一覧(&Y)"));
  ASSERT_NE(items[6]->menu(), nullptr);  // the watch popup
  EXPECT_EQ(items[6]->menu()->actions().size(), 4);
  EXPECT_EQ(kzui::command_id(items[6]->menu()->actions()[3]), 35508u);
  EXPECT_EQ(kzui::command_id(items[11]), 35516u);
  EXPECT_TRUE(items[12]->isSeparator());
  EXPECT_EQ(items[13]->text(), "Last");
  // The opened menu as the user sees it, kept in the scratch folder.
  view->popup(QPoint(0, 0));
  QApplication::processEvents();
  view->grab().save("dbgmod_view_menu.png");
  view->hide();
  // A position without a popup inserts nothing.
  EXPECT_EQ(setView(7, 0, &count), 0);
  exitDll();
}

}  // namespace
