// The debugger module's menu resources inserted into the IDE's main menu,
// made from the command table: menu 2012 (View items, then a separator),
// 2013 (the two bar toggles into a sub-popup, no separator), 2014 (the
// debugger popup as a popup of the menu bar) and 2015 (Setup items, then a
// separator). Without an IDE main frame nothing is made and nothing is
// inserted.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <vector>
#include <string>

#include "../core/exports/src/module_state.h"
#include "kzdbgmod/command_table.h"
#include "kzui/commands.h"
#include "kzui/frame.h"

namespace dbgmod {
void EnsureDebugBars();
}

namespace {

QString rowText(const DebMenuRow& r) {
  return QString::fromUtf8(dbgmod::State().english ? r.en : r.ja);
}

// Fills a menu with the rows of one resource; the items at the top level
// go before the action at (insert), popups take their "P.S" rows. Returns
// the top-level entries made.
int fill(kzui::MainFrame& frame, QMenu* menu, uint32_t resource, int insert) {
  auto before = [menu](int at) -> QAction* {
    const QList<QAction*> list = menu->actions();
    return at >= 0 && at < list.size() ? list[at] : nullptr;
  };
  std::map<std::string, QMenu*> popups;
  int made = 0;
  for (const DebMenuRow& r : DebMenuRows(resource)) {
    const std::string pos = r.pos;
    if (pos == "-") continue;
    const size_t dot = pos.find('.');
    QMenu* into = menu;
    if (dot != std::string::npos) {
      auto it = popups.find(pos.substr(0, dot));
      if (it == popups.end()) continue;
      into = it->second;
    }
    QAction* at = into == menu ? before(insert + made) : nullptr;
    if (r.popup) {
      auto* sub = new QMenu(rowText(r), into);
      frame.commands().watch_menu(sub);
      into->insertMenu(at, sub);
      popups[pos] = sub;
    } else if (r.id == 0) {
      into->insertSeparator(at);
    } else {
      QAction* a = frame.commands().add_menu_item(into, r.id, rowText(r));
      if (at) {
        into->removeAction(a);
        into->insertAction(at, a);
      }
    }
    if (into == menu) ++made;
  }
  return made;
}

QMenu* popupAt(QMenuBar* bar, int pos) {
  const QList<QAction*> popups = bar->actions();
  if (pos < 0 || pos >= popups.size()) return nullptr;
  return popups[pos]->menu();
}

// What a resource inserts at the top level of its popup (with the
// separator of the View and Setup items).
int topLevelCount(int resource) {
  int n = 0;
  for (const DebMenuRow& r : DebMenuRows(uint32_t(resource))) {
    const std::string pos = r.pos;
    if (pos != "-" && pos.find('.') == std::string::npos) ++n;
  }
  return resource == 2012 || resource == 2015 ? n + 1 : n;
}

struct Queued {
  int resource, pos, insert;
};
std::vector<Queued> g_queued;

int insertNow(int resource, int pos, int insert);

// The IDE builds its menu bar after the category calls: an insertion into
// a menu bar without popups waits for the end of ReadyForInitInstance.
void flushQueued() {
  std::vector<Queued> queued;
  queued.swap(g_queued);
  for (const Queued& q : queued) insertNow(q.resource, q.pos, q.insert);
}

int insertMenu(int resource, int pos, int insert) {
  kzui::MainFrame* frame = kzui::main_frame();
  if (!frame || !QApplication::instance()) return 0;
  if (frame->menuBar()->actions().isEmpty()) {
    g_queued.push_back({resource, pos, insert});
    return topLevelCount(resource);
  }
  return insertNow(resource, pos, insert);
}

int insertNow(int resource, int pos, int insert) {
  kzui::MainFrame* frame = kzui::main_frame();
  if (!frame) return 0;
  QMenuBar* bar = frame->menuBar();
  dbgmod::EnsureDebugBars();
  if (resource == 2014) {
    // The debugger popup at pos of the menu bar.
    QString title;
    for (const DebMenuRow& r : DebMenuRows(2014))
      if (std::string(r.pos) == "-") title = rowText(r);
    auto* menu = new QMenu(title, bar);
    frame->commands().watch_menu(menu);
    const int made = fill(*frame, menu, 2014, 0);
    const QList<QAction*> tops = bar->actions();
    bar->insertMenu(pos >= 0 && pos < tops.size() ? tops[pos] : nullptr, menu);
    return made;
  }
  if (resource == 2013) {
    // pos: the popup in the low 16 bits, its sub-popup in the high.
    QMenu* menu = popupAt(bar, pos & 0xFFFF);
    if (!menu) return 0;
    const QList<QAction*> items = menu->actions();
    const int sub = (pos >> 16) & 0xFFFF;
    if (sub >= items.size() || !items[sub]->menu()) return 0;
    return fill(*frame, items[sub]->menu(), 2013, insert);
  }
  QMenu* menu = popupAt(bar, pos);
  if (!menu) return 0;
  const int made = fill(*frame, menu, uint32_t(resource), insert);
  const QList<QAction*> list = menu->actions();
  menu->insertSeparator(insert + made < list.size() ? list[insert + made] : nullptr);
  return made + 1;
}

const bool g_registered = (dbgmod::SetMenuInserter(&insertMenu), dbgmod::SetReadyHook(&flushQueued), true);

}  // namespace
