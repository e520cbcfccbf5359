// ideprobe's check of the language of what the IDE draws: every text of a
// widget tree (titles, labels, buttons, group boxes, tabs, combo entries,
// headers, tree roots, tool tips, menus with their submenus) that holds a
// character outside printable ASCII is printed as
//   foreign PATH "TEXT"
// (a label whose mnemonic has no buddy, so that its '&' is drawn, too)
// and a last line "foreign N" counts them:
//   foreign            the main window, its menus and every shown window
//   foreign popup      the open pop-up menu (closed afterwards)
//   foreign frame "TITLE" [ID] [FILE.png]  the pop-up menu of the MDI
//                      window of that title, opened as the menu key opens
//                      it (its picture written to FILE.png); its item ID
//                      chosen afterwards ("item ID "TEXT"" first)
// and, as a dialog step (debdialog, dialog, modeless), "foreign" over the
// dialog. Texts typed or read from the target (edits, list rows) are data
// and not looked at.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTreeWidget>

#include <set>
#include <string>
#include <vector>

#include "kzshell/frame.h"
#include "probe.h"

namespace ideprobe {
namespace {

bool foreignText(const QString& t) {
  for (QChar c : t)
    if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != '\n' && c != '\r' && c != '\t')) return true;
  return false;
}

std::string pathOf(const QObject* o) {
  std::string path = o->metaObject()->className();
  if (!o->objectName().isEmpty()) path += "#" + o->objectName().toStdString();
  return path;
}

struct Walk {
  explicit Walk(Probe& probe) : p(probe) {}
  Probe& p;
  int count = 0;
  std::set<const QMenu*> menus;

  void check(const std::string& where, const QString& t) {
    if (!foreignText(t)) return;
    ++count;
    p.out("foreign " + where + " " + Probe::quote(t.toStdString(), false));
  }

  void menu(const std::string& where, QMenu* m) {
    if (!m || !menus.insert(m).second) return;
    // Menus filled when they open are filled first.
    Q_EMIT m->aboutToShow();
    check(where, m->title());
    for (QAction* a : m->actions()) {
      if (a->isSeparator()) continue;
      const std::string at = where + "/" + a->text().toStdString();
      check(at, a->text());
      check(at + ":tip", a->toolTip() == QString(a->text()).remove('&') ? QString() : a->toolTip());
      menu(at, a->menu());
    }
  }

  void headers(const std::string& where, QHeaderView* h) {
    if (!h || h->isHidden() || !h->model()) return;
    for (int i = 0; i < h->count(); ++i)
      check(where + ":header", h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString());
  }

  void widget(QWidget* w) {
    const std::string at = pathOf(w);
    check(at + ":title", w->windowTitle());
    check(at + ":tip", w->toolTip());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      check(at, l->text());
      // A mnemonic without a buddy draws its '&'.
      const qsizetype amp = l->text().indexOf('&');
      if (!l->buddy() && l->textFormat() != Qt::RichText && amp >= 0 && amp + 1 < l->text().size() &&
          l->text()[amp + 1] != '&' && l->text()[amp + 1] != ' ') {
        ++count;
        p.out("foreign " + at + ":ampersand " + Probe::quote(l->text().toStdString(), false));
      }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) check(at, b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) check(at, g->title());
    if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
      for (int i = 0; i < c->count(); ++i) check(at + ":item", c->itemText(i));
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) check(at + ":tab", t->tabText(i));
    if (auto* v = qobject_cast<QTreeView*>(w)) headers(at, v->header());
    if (auto* t = qobject_cast<QTreeWidget*>(w))
      // The roots are the window's own (the symbols below them are data).
      for (int i = 0; i < t->topLevelItemCount(); ++i) check(at + ":root", t->topLevelItem(i)->text(0));
    if (auto* bar = qobject_cast<QMenuBar*>(w))
      for (QAction* a : bar->actions()) menu(at + "/" + a->text().toStdString(), a->menu());
    for (QAction* a : w->actions()) {
      if (a->isSeparator() || qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) continue;
      check(at + ":action", a->text());
      check(at + ":action-tip", a->toolTip());
    }
  }

  // all: hidden children too (a sheet's other pages).
  void tree(QWidget* top, bool all = false) {
    widget(top);
    for (QWidget* c : top->findChildren<QWidget*>())
      if ((all || c->isVisibleTo(top)) && !qobject_cast<QMenu*>(c)) widget(c);
  }
};

bool verb_foreign(Probe& p, const std::vector<std::string>& w, std::string& e) {
  p.ensure_started();
  p.drain(50);
  Walk walk(p);
  if (w.size() == 2 && w[1] == "popup") {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return e = "no pop-up menu is open", false;
    walk.menu("popup", popup);
    popup->close();
  } else if (w.size() >= 3 && w.size() <= 5 && w[1] == "frame") {
    std::string shot;
    std::vector<std::string> words = w;
    if (words.back().size() > 4 && words.back().compare(words.back().size() - 4, 4, ".png") == 0) {
      shot = words.back();
      words.pop_back();
    }
    QMdiSubWindow* frame = nullptr;
    for (QMdiArea* area : p.app().frame()->findChildren<QMdiArea*>())
      for (QMdiSubWindow* s : area->subWindowList())
        if (s->windowTitle().toStdString() == strip_quotes(words[2])) frame = s;
    if (!frame) return e = "no window " + words[2], false;
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), frame->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(frame, &key);
    p.drain(50);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return e = "no pop-up menu for " + words[2], false;
    walk.menu("popup", popup);
    if (!shot.empty() && !popup->grab().save(QString::fromStdString(shot))) p.out("! cannot write " + shot);
    QAction* chosen = nullptr;
    for (QAction* a : popup->findChildren<QAction*>())
      if (words.size() == 4 && a->data().toString().toStdString() == words[3]) chosen = a;
    popup->close();
    p.out("foreign " + std::to_string(walk.count));
    if (words.size() == 4 && !chosen) return e = "no item " + words[3], false;
    if (chosen) {
      p.out("item " + words[3] + " " + Probe::quote(chosen->text().toStdString(), false));
      chosen->trigger();
    }
    return true;
  } else if (w.size() == 1) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && !qobject_cast<QMenu*>(top)) walk.tree(top);
  } else {
    return e = "foreign [popup | frame \"TITLE\" [ID] [FILE.png]]", false;
  }
  p.out("foreign " + std::to_string(walk.count));
  return true;
}

}  // namespace

void foreign_texts(Probe& p, QWidget* dialog) {
  Walk walk(p);
  walk.tree(dialog, true);
  p.out("foreign " + std::to_string(walk.count));
}

void add_texts_verbs() { Probe::add_verb("foreign", verb_foreign); }

}  // namespace ideprobe
