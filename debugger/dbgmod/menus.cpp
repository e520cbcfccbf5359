// The debugger module's menu resources inserted into the IDE's main menu
// (the View items of menu 2012 and the Setup items of menu 2015). Without
// an IDE main frame nothing is made and nothing is inserted.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "kzui/commands.h"
#include "kzui/frame.h"
#include "../core/exports/src/module_state.h"

namespace {

struct MenuItem {
  uint32_t id;  // 0: a popup of the items that follow until the next 0 id with no text
  const char* text;
  std::vector<MenuItem> sub;
};

const std::vector<MenuItem>& menuOf(int resource) {
  static const std::vector<MenuItem> k2012 = {
      {35400, "ｼﾝﾎﾞﾙ一覧(&Y)", {}},
      {35401, "逆ｱｾﾝﾌﾞﾙ(&A)", {}},
      {35410, "ﾚｼﾞｽﾀ(&R)", {}},
      {35421, "ﾒﾓﾘ(&M)", {}},
      {35435, "ﾛｰｶﾙ変数(&L)", {}},
      {0, "ｳｫｯﾁ(&W)", {{35436, "ｳｫｯﾁ&1", {}}, {35506, "ｳｫｯﾁ&2", {}}, {35507, "ｳｫｯﾁ&3", {}}, {35508, "ｳｫｯﾁ&4", {}}}},
      {35440, "ﾄﾚｰｽ(&E)", {}},
      {35472, "ﾊﾟﾌｫｰﾏﾝｽ(&F)", {}},
      {35476, "ｺﾏﾝﾄﾞ(&C)", {}},
      {35492, "ﾘｱﾙﾀｲﾑﾒﾓﾘ(&I)", {}},
      {35516, "RAMﾁｪｯｶ(&H)", {}},
  };
  static const std::vector<MenuItem> k2015 = {
      {0,
       "ﾃﾞﾊﾞｯｸﾞ環境の設定(&E)",
       {{35703, "I/Oﾎﾟｰﾄ(&P)...", {}},
        {35706, "割り込み(&I)...", {}},
        {35707, "ﾃﾞﾊﾞｯｸﾞ環境(&D)...", {}},
        {35727, "ﾃﾞﾊﾞｯｸﾞ機能の選択(&E)...", {}},
        {35729, "ｾｯﾄｱｯﾌﾟｳｨｻﾞｰﾄﾞ(&S)...", {}}}},
      {35700, "ﾃﾞﾊﾞｯｶﾞのﾒﾓﾘﾏｯﾌﾟ(&M)...", {}},
  };
  static const std::vector<MenuItem> kNone;
  return resource == 2012 ? k2012 : resource == 2015 ? k2015 : kNone;
}

QAction* commandItem(kzui::MainFrame& frame, QMenu* menu, const MenuItem& item) {
  QAction* a = frame.commands().add_menu_item(menu, item.id, QString::fromUtf8(item.text));
  return a;
}

// Inserts the top-level items of the resource at insert position + i of
// popup pos, then a separator: the items inserted + 1, 0 without a frame.
int insertMenu(int resource, int pos, int insert) {
  kzui::MainFrame* frame = kzui::main_frame();
  if (!frame || !QApplication::instance()) return 0;
  const QList<QAction*> popups = frame->menuBar()->actions();
  if (pos < 0 || pos >= popups.size() || !popups[pos]->menu()) return 0;
  QMenu* menu = popups[pos]->menu();
  const std::vector<MenuItem>& items = menuOf(resource);
  auto before = [menu](int at) -> QAction* {
    const QList<QAction*> list = menu->actions();
    return at >= 0 && at < list.size() ? list[at] : nullptr;
  };
  int i = 0;
  for (const MenuItem& item : items) {
    QAction* at = before(insert + i);
    if (item.id == 0) {
      auto* sub = new QMenu(QString::fromUtf8(item.text), menu);
      for (const MenuItem& s : item.sub) commandItem(*frame, sub, s);
      frame->commands().watch_menu(sub);
      menu->insertMenu(at, sub);
    } else {
      QAction* a = commandItem(*frame, menu, item);
      menu->removeAction(a);
      menu->insertAction(at, a);
    }
    ++i;
  }
  menu->insertSeparator(before(insert + i));
  return i + 1;
}

const bool g_registered = (dbgmod::SetMenuInserter(&insertMenu), true);

}  // namespace
