// ideprobe's verbs of the project window: "prjwin ACTION ...". They find the
// project tree by its object name ("6800", the host and the modules share
// one Qt) and drive it with mouse, key and drag events; what they print
// they read from the item data roles and properties that the tree gives
// every view. R is a visible row (0 the root).
//   rows                 row R DEPTH ICON "TEXT" open|closed|none [listed]
//                        [marked] [caret] [anchor] [drop]
//   bold                 bold R... (the rows shown in bold: the active project)
//   list                 list R... (oldest first, - when not visible),
//                        anchor R|none, caret R|none
//   expand R|all, collapse R    the expand button
//   click R|none [ctrl] [shift] [icon|button|right]   (the label by default)
//   dblclick R, key SEQ, focus, blur
//   rclick R|none [ID]   menu POS (-1 none), its items; ID chooses
//   drag R T             target T|none cursor drop|forbidden|noentry
//   xdrag R T [escape|right]  the same drag as the window system's events
//                        (xdotool under X): "released grab none|tree|viewport
//                        drag D", a right button or Escape ending it early
//   drop R PATH...       files from the desktop; dragover R PATH: target
//   find "TEXT" [back] [case]   found 1|0 caret R|none
// A shown popup is listed as "item ID "TEXT" enabled|greyed", "popup
// "TEXT"" (its items two blanks in) and "separator"; a chosen ID prints
// "chose ID" or "! greyed ID".
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTextCursor>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/sheet.h"
#include "kzshell/splash.h"
#include "probe.h"

namespace ideprobe {
namespace {

// The tree's published data roles.
constexpr int kRoleIcon = Qt::UserRole + 1, kRoleListed = Qt::UserRole + 2, kRoleMarked = Qt::UserRole + 3,
              kRoleAnchor = Qt::UserRole + 4, kRoleDrop = Qt::UserRole + 5;

QTreeWidget* find_tree() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTreeWidget*>(w); t && t->objectName() == QLatin1String("6800")) return t;
  return nullptr;
}

std::vector<QTreeWidgetItem*> rows_of(QTreeWidget* t) {
  std::vector<QTreeWidgetItem*> out;
  for (QTreeWidgetItem* i = t->topLevelItem(0); i; i = t->itemBelow(i)) out.push_back(i);
  return out;
}

int row_of(QTreeWidget* t, const QTreeWidgetItem* item) {
  const auto rows = rows_of(t);
  for (size_t n = 0; n < rows.size(); ++n)
    if (rows[n] == item) return static_cast<int>(n);
  return -1;
}

std::string row_text(QTreeWidget* t, const QTreeWidgetItem* i) {
  const int r = i ? row_of(t, i) : -1;
  return r < 0 ? (i ? "-" : "none") : std::to_string(r);
}

int depth_of(const QTreeWidgetItem* i) {
  int d = 0;
  for (const QTreeWidgetItem* p = i->parent(); p; p = p->parent()) ++d;
  return d;
}

// The menu listing and the choice, as a popup shows.
class MenuWatch : public QObject {
 public:
  MenuWatch(Probe& p, int choose) : p_(p), choose_(choose) { qApp->installEventFilter(this); }
  ~MenuWatch() override { qApp->removeEventFilter(this); }
  bool shown = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* m = qobject_cast<QMenu*>(o);
    if (!m || e->type() != QEvent::Show) return false;
    if (!shown) {
      shown = true;
      p_.out("menu " + std::to_string(m->property("popupPosition").isValid() ? m->property("popupPosition").toInt() : -1));
      list(m, "");
      QTimer::singleShot(0, m, [this, m] { choose(m); });
    } else if (pending_) {
      QMenu* sub = m;
      QAction* a = pending_;
      pending_ = nullptr;
      QTimer::singleShot(0, sub, [this, sub, a] { press(sub, a); });
    }
    return false;
  }

 private:
  void list(QMenu* m, const std::string& indent) {
    for (QAction* a : m->actions()) {
      if (a->isSeparator()) {
        p_.out(indent + "separator");
      } else if (a->menu()) {
        p_.out(indent + "popup " + Probe::quote(a->text().toStdString(), false));
        list(a->menu(), indent + "  ");
      } else {
        p_.out(indent + "item " + std::to_string(a->data().toInt()) + " " + Probe::quote(a->text().toStdString(), false) +
               (a->isEnabled() ? " enabled" : " greyed"));
      }
    }
  }
  static QAction* find(QMenu* m, int id, std::vector<QAction*>& path) {
    for (QAction* a : m->actions()) {
      if (a->menu()) {
        path.push_back(a);
        if (QAction* f = find(a->menu(), id, path)) return f;
        path.pop_back();
      } else if (!a->isSeparator() && a->data().toInt() == id) {
        return a;
      }
    }
    return nullptr;
  }
  static void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
  }
  void press(QMenu* m, QAction* a) {
    m->setActiveAction(a);
    if (a->menu()) return key(m, Qt::Key_Right);
    key(m, Qt::Key_Return);
  }
  void choose(QMenu* m) {
    if (choose_ < 0) return key(m, Qt::Key_Escape);
    std::vector<QAction*> path;
    QAction* a = find(m, choose_, path);
    if (!a || !a->isEnabled()) {
      p_.out(a ? "! greyed " + std::to_string(choose_) : "! no item " + std::to_string(choose_));
      m->close();
      return;
    }
    p_.out("chose " + std::to_string(choose_));
    // Through the submenus to the item, as the keys go.
    if (path.empty()) return press(m, a);
    QMenu* at = m;
    for (size_t n = 0; n + 1 < path.size(); ++n) at = path[n]->menu();
    pending_ = a;
    press(path.size() == 1 ? m : at, path.back());
  }

  Probe& p_;
  int choose_;
  QAction* pending_ = nullptr;
};

QPoint point_in(QTreeWidget* t, QTreeWidgetItem* i, const std::string& zone) {
  if (!i) {
    const auto rows = rows_of(t);
    const int below = rows.empty() ? 2 : t->visualItemRect(rows.back()).bottom() + 4;
    return QPoint(t->viewport()->width() - 4, below);
  }
  const QRect r = t->visualItemRect(i);
  const int mid = r.center().y();
  if (zone == "icon") return QPoint(r.left() + 3 + t->iconSize().width() / 2, mid);
  if (zone == "button") return QPoint(r.left() - t->indentation() / 2, mid);
  return QPoint(r.left() + t->iconSize().width() + 8, mid);
}

void mouse(QTreeWidget* t, QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers m) {
  QMouseEvent e(type, at, t->viewport()->mapToGlobal(at), b, held, m);
  QCoreApplication::sendEvent(t->viewport(), &e);
}

using Key = KeyText;
Key parse_key(const std::string& s) { return parse_key_text(s); }

bool row_arg(QTreeWidget* t, const std::string& w, QTreeWidgetItem*& item) {
  if (w == "none") return item = nullptr, true;
  int r = 0;
  if (!to_int(w, r)) return false;
  const auto rows = rows_of(t);
  if (r < 0 || r >= static_cast<int>(rows.size())) return false;
  item = rows[static_cast<size_t>(r)];
  return true;
}

std::string cursor_word(QTreeWidget* t) {
  const QVariant v = t->property("dragCursor");
  return v.isValid() ? v.toString().toStdString() : "none";
}

QMimeData* file_data(const std::vector<std::string>& paths) {
  auto* d = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& s : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(s)));
  d->setUrls(urls);
  return d;
}

QTreeWidgetItem* drop_row(QTreeWidget* t) {
  for (QTreeWidgetItem* i : rows_of(t))
    if (i->data(0, kRoleDrop).toBool()) return i;
  return nullptr;
}

bool verb_prjwin(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "prjwin ACTION", false;
  if (w[1] == "dialog") {
    // The steps for the next modal dialog or sheet.
    if (w.size() < 3) return e = "prjwin dialog STEP[; STEP...]", false;
    std::string all;
    for (size_t i = 2; i < w.size(); ++i) all += (i > 2 ? " " : "") + w[i];
    kzui::push_modal_hook([&p, all](QDialog* d) {
      p.out("dialog " + std::to_string(kzui::control_id(d)) + " " + Probe::quote(d->windowTitle().toStdString(), false));
      run_debug_dialog_steps(p, d, all);
      if (d->isVisible()) {
        p.out("cancelled");
        d->done(kzui::kIdCancel);
      }
    });
    return true;
  }
  p.ensure_started();
  p.drain(100);
  QTreeWidget* t = find_tree();
  if (!t) return e = "no project window", false;
  const std::string& a = w[1];
  QTreeWidgetItem* item = nullptr;
  if (a == "rows") {
    for (QTreeWidgetItem* i : rows_of(t)) {
      std::string line = "row " + std::to_string(row_of(t, i)) + " " + std::to_string(depth_of(i)) + " " +
                         std::to_string(i->data(0, kRoleIcon).toInt()) + " " +
                         Probe::quote(i->text(0).toStdString(), false) + " " +
                         (i->childCount() ? (i->isExpanded() ? "open" : "closed") : "none");
      if (i->data(0, kRoleListed).toInt() >= 0) line += " listed";
      if (i->data(0, kRoleMarked).toBool()) line += " marked";
      if (t->currentItem() == i) line += " caret";
      if (i->data(0, kRoleAnchor).toBool()) line += " anchor";
      if (i->data(0, kRoleDrop).toBool()) line += " drop";
      p.out(line);
    }
    return true;
  }
  if (a == "bold") {
    std::string line = "bold";
    for (QTreeWidgetItem* i : rows_of(t))
      if (i->font(0).bold()) line += " " + std::to_string(row_of(t, i));
    p.out(line);
    return true;
  }
  if (a == "list") {
    // The listed items by their place in the list, found through the rows
    // and the items below collapsed ones.
    std::vector<std::pair<int, QTreeWidgetItem*>> listed;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
      const int at = i->data(0, kRoleListed).toInt();
      if (at >= 0) listed.emplace_back(at, i);
      for (int n = 0; n < i->childCount(); ++n) walk(i->child(n));
    };
    QTreeWidgetItem* anchor = nullptr;
    for (int n = 0; n < t->topLevelItemCount(); ++n) walk(t->topLevelItem(n));
    std::sort(listed.begin(), listed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string line = "list";
    for (const auto& [at, i] : listed) line += " " + row_text(t, i);
    p.out(line);
    std::function<void(QTreeWidgetItem*)> find_anchor = [&](QTreeWidgetItem* i) {
      if (i->data(0, kRoleAnchor).toBool()) anchor = i;
      for (int n = 0; n < i->childCount(); ++n) find_anchor(i->child(n));
    };
    for (int n = 0; n < t->topLevelItemCount(); ++n) find_anchor(t->topLevelItem(n));
    p.out("anchor " + row_text(t, anchor));
    p.out("caret " + row_text(t, t->currentItem()));
    return true;
  }
  if ((a == "expand" || a == "collapse") && w.size() == 3) {
    if (a == "expand" && w[2] == "all") {
      for (bool more = true; more;) {
        more = false;
        for (QTreeWidgetItem* i : rows_of(t))
          if (i->childCount() && !i->isExpanded()) {
            const QPoint at = point_in(t, i, "button");
            mouse(t, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            mouse(t, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            more = i->isExpanded();
            break;
          }
      }
      p.drain(50);
      return true;
    }
    if (!row_arg(t, w[2], item) || !item) return e = "no row " + w[2], false;
    if (item->isExpanded() == (a == "expand")) return true;
    const QPoint at = point_in(t, item, "button");
    mouse(t, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mouse(t, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    p.drain(50);
    return true;
  }
  if ((a == "click" || a == "dblclick") && w.size() >= 3) {
    if (!row_arg(t, w[2], item)) return e = "no row " + w[2], false;
    Qt::KeyboardModifiers m;
    std::string zone;
    Qt::MouseButton b = Qt::LeftButton;
    for (size_t n = 3; n < w.size(); ++n) {
      if (w[n] == "ctrl") m |= Qt::ControlModifier;
      else if (w[n] == "shift") m |= Qt::ShiftModifier;
      else if (w[n] == "right") b = Qt::RightButton;
      else if (w[n] == "icon" || w[n] == "button") zone = w[n];
      else return e = "click R|none [ctrl] [shift] [icon|button|right]", false;
    }
    const QPoint at = point_in(t, item, zone);
    MenuWatch watch(p, -1);
    mouse(t, QEvent::MouseButtonPress, at, b, b, m);
    mouse(t, QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
    if (a == "dblclick") {
      mouse(t, QEvent::MouseButtonDblClick, at, b, b, m);
      mouse(t, QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
    }
    p.drain(50);
    return true;
  }
  if (a == "rclick" && (w.size() == 3 || w.size() == 4)) {
    if (!row_arg(t, w[2], item)) return e = "no row " + w[2], false;
    int id = -1;
    if (w.size() == 4 && !to_int(w[3], id)) return e = "rclick R|none [ID]", false;
    const QPoint at = point_in(t, item, "");
    MenuWatch watch(p, id);
    mouse(t, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    mouse(t, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    if (!watch.shown) p.out("menu -1");
    p.drain(50);
    return true;
  }
  if (a == "key" && (w.size() == 3 || w.size() == 4)) {
    const Key k = parse_key(w[2]);
    if (!k.code) return e = "no key " + w[2], false;
    int id = -1;
    if (w.size() == 4 && !to_int(w[3], id)) return e = "key SEQ [ID]", false;
    MenuWatch watch(p, id);
    const QString text = k.code >= Qt::Key_A && k.code <= Qt::Key_Z && !(k.mods & Qt::ControlModifier)
                             ? QString(QChar(k.code + 32))
                             : QString();
    QKeyEvent press(QEvent::KeyPress, k.code, k.mods, text);
    QCoreApplication::sendEvent(t, &press);
    QKeyEvent release(QEvent::KeyRelease, k.code, k.mods, text);
    QCoreApplication::sendEvent(t, &release);
    if (k.code == Qt::Key_Menu && !watch.shown) {
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), t->viewport()->mapToGlobal(QPoint(0, 0)));
      QCoreApplication::sendEvent(t->viewport(), &menu);
    }
    p.drain(50);
    return true;
  }
  if (a == "focus" && w.size() == 2) {
    p.focus(t);
    return true;
  }
  if (a == "blur" && w.size() == 2) {
    t->clearFocus();
    p.drain(50);
    return true;
  }
  if (a == "xdrag" && (w.size() == 4 || w.size() == 5)) {
    QTreeWidgetItem* to = nullptr;
    if (!row_arg(t, w[2], item) || !item) return e = "no row " + w[2], false;
    if (!row_arg(t, w[3], to)) return e = "no row " + w[3], false;
    const std::string end_by = w.size() == 5 ? w[4] : "";
    t->window()->activateWindow();
    t->window()->raise();
    // The Escape goes where the window manager has put the focus: wait
    // until the tree's window has it (a dialog just closed gives it back
    // late).
    QElapsedTimer focus_wait;
    focus_wait.start();
    while (!t->window()->isActiveWindow() && focus_wait.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    p.drain(50);
    const QPoint from = t->viewport()->mapToGlobal(point_in(t, item, "")),
                 end = t->viewport()->mapToGlobal(point_in(t, to, ""));
    auto num = [](int v) { return QString::number(v); };
    QStringList args{"mousemove", num(from.x()), num(from.y()), "mousedown", "1",
                     "mousemove", num(from.x() + 3), num(from.y()), "mousemove", num(from.x() + 3), num(from.y() + 3),
                     "mousemove", num(end.x()), num(end.y())};
    // An early end comes once the tree shows the drag (as a person sees it
    // before pressing Escape or the other button).
    QStringList ending;
    if (end_by == "escape") ending << "key" << "Escape";
    if (end_by == "right") ending << "click" << "3";
    (ending.isEmpty() ? args : ending) << "mouseup" << "1";
    // The release the person's button makes: the event the tree waits for.
    struct Watch : QObject {
      bool released = false;
      bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton)
          released = true;
        return false;
      }
    } watch;
    qApp->installEventFilter(&watch);
    if (QProcess::execute("xdotool", args) != 0) {
      qApp->removeEventFilter(&watch);
      return e = "xdotool failed", false;
    }
    if (!ending.isEmpty()) {
      QElapsedTimer shown;
      shown.start();
      while (cursor_word(t) == "none" && shown.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
      if (QProcess::execute("xdotool", ending) != 0) {
        qApp->removeEventFilter(&watch);
        return e = "xdotool failed", false;
      }
    }
    QElapsedTimer deadline;
    deadline.start();
    while (!watch.released && deadline.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    qApp->removeEventFilter(&watch);
    p.drain(50);
    QWidget* g = QWidget::mouseGrabber();
    const char* grab = !g ? "none" : g == t ? "tree" : g == t->viewport() ? "viewport" : "other";
    p.out(std::string(watch.released ? "released" : "no release") + " grab " + grab + " cursor " + cursor_word(t));
    return true;
  }
  if (a == "drag" && w.size() == 4) {
    QTreeWidgetItem* to = nullptr;
    if (!row_arg(t, w[2], item) || !item) return e = "no row " + w[2], false;
    if (!row_arg(t, w[3], to)) return e = "no row " + w[3], false;
    const QPoint from = point_in(t, item, ""), end = point_in(t, to, "");
    mouse(t, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mouse(t, QEvent::MouseMove, from + QPoint(3, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    mouse(t, QEvent::MouseMove, from + QPoint(3, 3), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    mouse(t, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    p.out("target " + row_text(t, drop_row(t)) + " cursor " + cursor_word(t));
    MenuWatch watch(p, -1);
    mouse(t, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    p.drain(50);
    return true;
  }
  if ((a == "drop" || a == "dragover") && w.size() >= 4) {
    if (!row_arg(t, w[2], item)) return e = "no row " + w[2], false;
    std::vector<std::string> paths;
    for (size_t n = 3; n < w.size(); ++n) paths.push_back(strip_quotes(w[n]));
    std::unique_ptr<QMimeData> data(file_data(paths));
    const QPoint at = point_in(t, item, "");
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t->viewport(), &move);
    if (a == "dragover") {
      p.out("target " + row_text(t, drop_row(t)));
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(t->viewport(), &leave);
      return true;
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t->viewport(), &drop);
    p.drain(50);
    return true;
  }
  if (a == "find" && w.size() >= 3) {
    bool forward = true, match_case = false;
    for (size_t n = 3; n < w.size(); ++n) {
      if (w[n] == "back") forward = false;
      else if (w[n] == "case") match_case = true;
      else return e = "find \"TEXT\" [back] [case]", false;
    }
    using Find = int32_t (*)(const char*, int32_t, int32_t, int32_t);
    auto find = reinterpret_cast<Find>(p.app().export_of(1, "EditFindText"));
    if (!find) return e = "no EditFindText", false;
    const std::string text = strip_quotes(w[2]);
    t->setProperty("lastFind", QVariant());
    const int32_t r = find(text.c_str(), 0, forward ? 1 : 0, match_case ? 1 : 0);
    const QVariant found = t->property("lastFind");
    p.out("result " + std::to_string(r) + " found " + (found.isValid() && found.toBool() ? "1" : "0") + " caret " +
          row_text(t, t->currentItem()));
    return true;
  }
  return e = "prjwin rows|list|expand|collapse|click|dblclick|key|focus|blur|rclick|drag|drop|dragover|find", false;
}

QListWidget* list_control(QWidget* d, const std::string& id) {
  int n = 0;
  return to_int(id, n) ? qobject_cast<QListWidget*>(kzui::find_control(d, n)) : nullptr;
}

// The steps of the Customize Build dialog's step tree and fields:
//   steptree ID          node N DEPTH "TEXT" image I data D [selected]
//                        [focused] [anchor] (every item, depth first)
//   stepclick ID N|none [ctrl] [shift]   press and release on the label
//   steprclick ID N, stepexpand ID N, stepkey ID SEQ
//   stepbar              bar ID enabled|greyed (the tool bar's commands)
//   tooltip ID           tip ID "TEXT"
//   macro ID [CMD]       the popup of arrow button ID listed, CMD chosen
//   caret ID START [END] the caret (or a selection) of an edit
//   checkstate ID        checkstate ID 0|1|2
//   pickfiles ID DIR [N] the first N files of DIR (name order) chosen in
//                        file chooser ID and confirmed
//   pickfile ID PATH...  these paths handed on by the chooser, existing or not
//   listfiles ID DIR     the files chooser ID's list shows in DIR, once it has read DIR
//   selectall ID DIR [detail]  Ctrl+A in chooser ID's list of DIR (or its
//                        detail view): the files then selected, and confirmed
std::vector<QTreeWidgetItem*> all_items(QTreeWidget* t) {
  std::vector<QTreeWidgetItem*> out;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    out.push_back(i);
    for (int n = 0; n < i->childCount(); ++n) walk(i->child(n));
  };
  for (int n = 0; n < t->topLevelItemCount(); ++n) walk(t->topLevelItem(n));
  return out;
}

QAction* bar_action(QWidget* d, int id) {
  for (QToolBar* b : d->findChildren<QToolBar*>())
    for (QAction* a : b->actions())
      if (a->data().toInt() == id) return a;
  return nullptr;
}

bool run_step_tree_step(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  const std::string& s = step[0];
  if (s == "stepbar" && step.size() == 1) {
    for (QToolBar* b : d->findChildren<QToolBar*>())
      for (QAction* a : b->actions())
        if (a->data().toInt() > 0)
          p.out("bar " + std::to_string(a->data().toInt()) + (a->isEnabled() ? " enabled" : " greyed"));
    return true;
  }
  int id = 0;
  if (step.size() < 2 || !to_int(step[1], id)) return false;
  if (s == "tooltip" && step.size() == 2) {
    QAction* a = bar_action(d, id);
    if (!a) return p.out("! no command " + step[1]), true;
    p.out("tip " + step[1] + " " + Probe::quote(a->toolTip().toStdString(), false));
    return true;
  }
  QWidget* c = kzui::find_control(d, id);
  if ((s == "listfiles" && step.size() == 3) || (s == "selectall" && (step.size() == 3 || step.size() == 4))) {
    auto* files = qobject_cast<QFileDialog*>(c);
    auto* model = files ? files->findChild<QFileSystemModel*>() : nullptr;
    auto* list = files ? files->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
    if (!model || !list) return p.out("! no file chooser " + step[1]), true;
    const QString dir = QDir(QString::fromStdString(strip_quotes(step[2]))).absolutePath();
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files,
                     [&loaded, dir](const QString& path) { loaded = loaded || QDir(path).absolutePath() == dir; });
    files->setDirectory(dir);
    QElapsedTimer deadline;
    deadline.start();
    while (!loaded && deadline.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QCoreApplication::processEvents();
    if (!loaded) return p.out("! " + dir.toStdString() + " not read"), true;
    if (s == "selectall") {
      // Ctrl+A in the list (or the detail view), as a person presses it
      // there, then Open.
      QAbstractItemView* view = list;
      if (step.size() == 4 && step[3] == "detail") {
        files->setViewMode(QFileDialog::Detail);
        view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view) return p.out("! no detail view"), true;
      }
      p.focus(view);
      for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(t, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QCoreApplication::sendEvent(view, &key);
      }
      QStringList chosen;
      for (const QString& f : files->selectedFiles()) chosen << QFileInfo(f).fileName();
      chosen.sort();
      p.out("selected " + std::to_string(chosen.size()));
      for (const QString& n : chosen.mid(0, 5)) p.out("file " + Probe::quote(n.toStdString(), false));
      static_cast<QDialog*>(files)->accept();
      p.drain(50);
      return true;
    }
    // What the list view shows: the directory's files less the rows it hides.
    const QModelIndex root = model->index(dir);
    QStringList names;
    for (int r = 0; r < model->rowCount(root); ++r) {
      const QModelIndex at = model->index(r, 0, root);
      if (!model->isDir(at) && !(list && list->isRowHidden(r))) names << model->fileName(at);
    }
    names.sort();
    p.out("files " + std::to_string(names.size()));
    for (const QString& n : names.mid(0, 5)) p.out("file " + Probe::quote(n.toStdString(), false));
    return true;
  }
  if ((s == "pickfiles" && (step.size() == 3 || step.size() == 4)) || (s == "pickfile" && step.size() >= 3)) {
    auto* files = qobject_cast<QFileDialog*>(c);
    if (!files) return p.out("! no file chooser " + step[1]), true;
    if (s == "pickfile") {
      // These paths as the chooser hands them on, whether they exist or not.
      QStringList chosen;
      for (size_t k = 2; k < step.size(); ++k) chosen << QString::fromStdString(strip_quotes(step[k]));
      emit files->filesSelected(chosen);
      p.drain(50);
      return true;
    }
    int n = -1;
    if (step.size() == 4 && !to_int(step[3], n)) return p.out("! pickfiles ID DIR [N]"), true;
    QDir dir(QString::fromStdString(strip_quotes(step[2])));
    QStringList names = dir.entryList(QDir::Files, QDir::Name);
    if (n >= 0 && n < names.size()) names = names.mid(0, n);
    // The names typed into the chooser's name field (which has the focus,
    // as it has for a person typing) and confirmed.
    files->setDirectory(dir);
    QStringList quoted;
    for (const QString& name : names) quoted << "\"" + name + "\"";
    if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      p.focus(edit);
      edit->setText(quoted.join(' '));
    }
    static_cast<QDialog*>(files)->accept();
    p.drain(50);
    return true;
  }
  if (s == "checkstate" && step.size() == 2) {
    auto* b = qobject_cast<QCheckBox*>(c);
    if (!b) return p.out("! no check box " + step[1]), true;
    const Qt::CheckState st = b->checkState();
    p.out("checkstate " + step[1] + " " + (st == Qt::Checked ? "1" : st == Qt::PartiallyChecked ? "2" : "0"));
    return true;
  }
  if (s == "caret" && (step.size() == 3 || step.size() == 4)) {
    int from = 0, to = 0;
    if (!to_int(step[2], from) || (step.size() == 4 && !to_int(step[3], to))) return p.out("! caret ID START [END]"), true;
    if (step.size() == 3) to = from;
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
      e->setFocus();
      e->setSelection(from, to - from);
      if (to == from) e->setCursorPosition(from);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
      m->setFocus();
      QTextCursor cur = m->textCursor();
      cur.setPosition(from);
      cur.setPosition(to, QTextCursor::KeepAnchor);
      m->setTextCursor(cur);
    } else {
      return p.out("! no edit " + step[1]), true;
    }
    return true;
  }
  if (s == "macro" && (step.size() == 2 || step.size() == 3)) {
    auto* b = qobject_cast<QAbstractButton*>(c);
    int cmd = -1;
    if (!b || (step.size() == 3 && !to_int(step[2], cmd))) return p.out("! no button " + step[1]), true;
    MenuWatch watch(p, cmd);
    p.focus(b);
    b->click();
    if (!watch.shown) p.out("menu -1");
    p.drain(50);
    return true;
  }
  if (s != "steptree" && s != "stepclick" && s != "steprclick" && s != "stepexpand" && s != "stepkey") return false;
  auto* t = qobject_cast<QTreeWidget*>(c);
  if (!t) return p.out("! no tree " + step[1]), true;
  const std::vector<QTreeWidgetItem*> items = all_items(t);
  if (s == "steptree" && step.size() == 2) {
    for (size_t n = 0; n < items.size(); ++n) {
      QTreeWidgetItem* i = items[n];
      std::string line = "node " + std::to_string(n) + " " + std::to_string(depth_of(i)) + " " +
                         Probe::quote(i->text(0).toStdString(), false) + " image " +
                         std::to_string(i->data(0, kRoleIcon).toInt()) + " data " +
                         std::to_string(i->data(0, Qt::UserRole + 7).toInt());
      if (i->data(0, kRoleListed).toInt() >= 0) line += " selected";
      if (t->currentItem() == i) line += " focused";
      if (i->data(0, kRoleAnchor).toBool()) line += " anchor";
      p.out(line);
    }
    return true;
  }
  if (s == "stepkey" && step.size() == 3) {
    const Key k = parse_key(step[2]);
    if (!k.code) return p.out("! no key " + step[2]), true;
    t->setFocus();
    QKeyEvent press(QEvent::KeyPress, k.code, k.mods);
    QCoreApplication::sendEvent(t, &press);
    QKeyEvent release(QEvent::KeyRelease, k.code, k.mods);
    QCoreApplication::sendEvent(t, &release);
    p.drain(50);
    return true;
  }
  if (step.size() < 3) return false;
  QTreeWidgetItem* item = nullptr;
  int n = 0;
  if (step[2] != "none") {
    if (!to_int(step[2], n) || n < 0 || n >= static_cast<int>(items.size())) return p.out("! no node " + step[2]), true;
    item = items[static_cast<size_t>(n)];
  } else if (s != "stepclick") {
    return p.out("! no node none"), true;
  }
  if (s == "stepexpand") {
    const QPoint at = point_in(t, item, "button");
    mouse(t, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mouse(t, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    p.drain(50);
    return true;
  }
  Qt::KeyboardModifiers m;
  for (size_t k = 3; k < step.size(); ++k) {
    if (step[k] == "ctrl") m |= Qt::ControlModifier;
    else if (step[k] == "shift") m |= Qt::ShiftModifier;
    else return p.out("! modifier " + step[k]), true;
  }
  const Qt::MouseButton b = s == "steprclick" ? Qt::RightButton : Qt::LeftButton;
  for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
    if (!up->isExpanded()) return p.out("! node " + step[2] + " hidden"), true;
  const QPoint at = point_in(t, item, "");
  mouse(t, QEvent::MouseButtonPress, at, b, b, m);
  mouse(t, QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
  p.drain(50);
  return true;
}

}  // namespace

// The dialog steps of check lists and multiple-selection lists:
//   checks ID          line N "TEXT" 0|1
//   checkline ID N 0|1 a line's check as a click on it sets it
//   lines ID           line N "TEXT" [selected]
// of trees:
//   tree ID            node N DEPTH "TEXT" [bold] [selected], in tree order
//   treepick ID N      node N made the current one, as a click on it
// and of sheets:
//   tabs               tab N "TEXT" [active]
//   buttons            button ID "TEXT" enabled|greyed (the shown push
//                      buttons of the dialog or sheet itself, not a page's)
bool run_prjwin_dialog_step(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  const std::string& s = step[0];
  if (run_step_tree_step(p, d, step)) return true;
  if ((s == "tree" && step.size() == 2) || (s == "treepick" && step.size() == 3)) {
    int id = 0;
    auto* t = to_int(step[1], id) ? qobject_cast<QTreeWidget*>(kzui::find_control(d, id)) : nullptr;
    if (!t) return p.out("! no tree " + step[1]), true;
    std::vector<std::pair<QTreeWidgetItem*, int>> nodes;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* i, int depth) {
      nodes.emplace_back(i, depth);
      for (int n = 0; n < i->childCount(); ++n) walk(i->child(n), depth + 1);
    };
    for (int n = 0; n < t->topLevelItemCount(); ++n) walk(t->topLevelItem(n), 0);
    // A radio item is a radio button shown in the item: its text, on or off.
    auto radio = [t](QTreeWidgetItem* i) { return qobject_cast<QRadioButton*>(t->itemWidget(i, 0)); };
    if (s == "treepick") {
      int n = 0;
      if (!to_int(step[2], n) || n < 0 || n >= static_cast<int>(nodes.size())) return p.out("! no node " + step[2]), true;
      t->setFocus();
      t->setCurrentItem(nodes[static_cast<size_t>(n)].first);
      if (QRadioButton* r = radio(nodes[static_cast<size_t>(n)].first)) r->click();
      return true;
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
      QTreeWidgetItem* i = nodes[n].first;
      QRadioButton* r = radio(i);
      p.out("node " + std::to_string(n) + " " + std::to_string(nodes[n].second) + " " +
            Probe::quote((r ? r->text() : i->text(0)).toStdString(), false) + (i->font(0).bold() ? " bold" : "") +
            (i == t->currentItem() ? " selected" : "") + (r ? (r->isChecked() ? " on" : " off") : ""));
    }
    return true;
  }
  // rows ID: a list view's rows, row N "COL0" "COL1" ... [selected];
  // rowpick ID N: a click on row N.
  if ((s == "rows" && step.size() == 2) || (s == "rowpick" && step.size() == 3)) {
    int id = 0;
    auto* t = to_int(step[1], id) ? qobject_cast<QTreeWidget*>(kzui::find_control(d, id)) : nullptr;
    if (!t) return p.out("! no list view " + step[1]), true;
    if (s == "rowpick") {
      int n = 0;
      if (!to_int(step[2], n) || n < 0 || n >= t->topLevelItemCount()) return p.out("! no row " + step[2]), true;
      t->setFocus();
      t->setCurrentItem(t->topLevelItem(n));
      t->clearSelection();
      t->topLevelItem(n)->setSelected(true);
      return true;
    }
    for (int n = 0; n < t->topLevelItemCount(); ++n) {
      QTreeWidgetItem* i = t->topLevelItem(n);
      std::string line = "row " + std::to_string(n);
      for (int c = 0; c < t->columnCount(); ++c) line += " " + Probe::quote(i->text(c).toStdString(), false);
      p.out(line + (i->isSelected() ? " selected" : ""));
    }
    return true;
  }
  if (s == "tabs" && step.size() == 1) {
    auto* bar = d->findChild<QTabBar*>();
    if (!bar) return p.out("! no tabs"), true;
    for (int i = 0; i < bar->count(); ++i)
      p.out("tab " + std::to_string(i) + " " + Probe::quote(bar->tabText(i).toStdString(), false) +
            (i == bar->currentIndex() ? " active" : ""));
    return true;
  }
  if (s == "buttons" && step.size() == 1) {
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      bool on_page = false;
      for (QWidget* w = b->parentWidget(); w && w != d; w = w->parentWidget())
        on_page = on_page || dynamic_cast<kzui::PropertyPage*>(w) != nullptr;
      if (on_page || !b->isVisibleTo(d)) continue;
      p.out("button " + std::to_string(kzui::control_id(b)) + " " + Probe::quote(b->text().toStdString(), false) +
            (b->isEnabled() ? " enabled" : " greyed"));
    }
    return true;
  }
  if (s == "select" && step.size() >= 3) {
    QListWidget* l = list_control(d, step[1]);
    if (!l) return p.out("! no list " + step[1]), true;
    l->setFocus();
    l->clearSelection();
    for (size_t n = 2; n < step.size(); ++n) {
      int r = 0;
      if (!to_int(step[n], r) || r < 0 || r >= l->count()) return p.out("! no line " + step[n]), true;
      if (n == 2) l->setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
      else l->item(r)->setSelected(true);
    }
    return true;
  }
  if (s == "key" && step.size() == 2) {
    const Key k = parse_key(step[1]);
    if (!k.code) return p.out("! no key " + step[1]), true;
    QWidget* target = d->focusWidget() ? d->focusWidget() : d;
    QKeyEvent press(QEvent::KeyPress, k.code, k.mods);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k.code, k.mods);
    QCoreApplication::sendEvent(target, &release);
    return true;
  }
  if (!((s == "checks" || s == "lines") && step.size() == 2) && !(s == "checkline" && step.size() == 4)) return false;
  QListWidget* l = list_control(d, step[1]);
  if (!l) return p.out("! no list " + step[1]), true;
  if (s == "checkline") {
    int n = 0, on = 0;
    if (!to_int(step[2], n) || !to_int(step[3], on) || n < 0 || n >= l->count()) return p.out("! no line " + step[2]), true;
    l->setFocus();
    l->item(n)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return true;
  }
  for (int i = 0; i < l->count(); ++i) {
    const QListWidgetItem* item = l->item(i);
    std::string line = "line " + std::to_string(i) + " " + Probe::quote(item->text().toStdString(), false);
    if (s == "checks") line += item->checkState() == Qt::Checked ? " 1" : " 0";
    else if (item->isSelected()) line += " selected";
    p.out(line);
  }
  return true;
}

// xdo ARGS...: the window system's own input, as xdotool sends it to the
// focused window (under X); a Shift press and release ends the sequence and
// the verb waits for that release: "xdo done" (or "xdo no release").
// "xdo button BAR COMMAND" clicks that toolbar button (a greyed one fails
// the step), "xdo child" the middle of the active MDI child (both done at
// the click's release), "xdo splash" the start-up picture.
bool verb_xdo(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "xdo ARGS...", false;
  p.ensure_started();
  if (w[1] == "splash") {
    // xdo splash: a click in the middle of the start-up picture, at once
    // (the picture goes by its own timer; a click needs no focus). Done
    // when the press has come and the picture has gone.
    QWidget* splash = kzshell::splash_window();
    if (!splash || !splash->isVisible()) return e = "no splash window", false;
    struct Press : QObject {
      bool seen = false;
      bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::MouseButtonPress) seen = true;
        return false;
      }
    } press;
    qApp->installEventFilter(&press);
    const QPoint at = splash->mapToGlobal(splash->rect().center());
    const int rc = QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QElapsedTimer deadline;
    deadline.start();
    while (rc == 0 && !(press.seen && !kzshell::splash_window()) && deadline.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    qApp->removeEventFilter(&press);
    if (rc != 0) return e = "xdotool failed", false;
    p.drain(50);
    p.out(press.seen ? "xdo done" : "xdo no press");
    return true;
  }
  p.drain(50);
  // The keys go where the window manager has put the focus: wait until one
  // of the IDE's windows has it (the main window asked for it when none).
  if (!QApplication::activeWindow())
    if (kzui::MainFrame* f = kzui::main_frame()) f->activateWindow();
  QElapsedTimer focus_wait;
  focus_wait.start();
  while (!QApplication::activeWindow() && focus_wait.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  if (!QApplication::activeWindow()) return e = "no window has the focus", false;
  QStringList args;
  QWidget* buttonWidget = nullptr;
  if (w[1] == "button") {
    // xdo button BAR COMMAND: a click on that toolbar button.
    kzui::MainFrame* f = kzui::main_frame();
    QToolBar* bar = w.size() == 4 && f ? f->toolbar(static_cast<uint32_t>(std::atoi(w[2].c_str()))) : nullptr;
    if (!bar) return e = "xdo button BAR COMMAND", false;
    QWidget* button = nullptr;
    for (QAction* a : bar->actions())
      if (a->property("kzCommandId").toUInt() == static_cast<uint32_t>(std::atoi(w[3].c_str())))
        button = bar->widgetForAction(a);
    if (!button || !button->isVisible()) return e = "no button " + w[3], false;
    // A click on a greyed button does nothing: the step fails rather than
    // pass as a click done.
    if (!button->isEnabled()) return e = "button " + w[3] + " is greyed", false;
    buttonWidget = button;
    const QPoint at = button->mapToGlobal(button->rect().center());
    args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click" << "1";
  }
  if (w[1] == "child") {
    // xdo child: a click in the middle of the active MDI child (a person's
    // way of giving a window the keys).
    kzui::MainFrame* f = kzui::main_frame();
    QMdiSubWindow* sub = f && f->mdi() ? f->mdi()->activeSubWindow() : nullptr;
    if (!sub || !sub->widget()) return e = "no active child", false;
    const QPoint at = sub->widget()->mapToGlobal(sub->widget()->rect().center());
    args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click" << "1";
  }
  for (size_t i = 1; i < w.size() && w[1] != "button" && w[1] != "child"; ++i) {
    std::string a = w[i];
    if (a.size() >= 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
    args << QString::fromStdString(a);
  }
  // A click ends with its own release (a key sent after it would meet the
  // windows the click opens and closes); keys with a Shift of their own.
  // A button's click counts when its release reaches that button (a
  // click the window system placed elsewhere is told as missed).
  struct Watch : QObject {
    bool click = false, seen = false, missed = false;
    QObject* target = nullptr;
    bool eventFilter(QObject* o, QEvent* ev) override {
      if (click ? ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton
                : ev->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Shift) {
        if (target && o != target && o->isWidgetType()) {
          missed = true;
          return false;
        }
        seen = true;
      }
      return false;
    }
  } watch;
  watch.click = w[1] == "button" || w[1] == "child";
  watch.target = buttonWidget;
  qApp->installEventFilter(&watch);
  // "type" takes every later word as its text: the end mark is a run of its own.
  const int rc = QProcess::execute("xdotool", args) | (watch.click ? 0 : QProcess::execute("xdotool", {"key", "shift"}));
  QElapsedTimer deadline;
  deadline.start();
  while (rc == 0 && !watch.seen && !watch.missed && deadline.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  qApp->removeEventFilter(&watch);
  if (rc != 0) return e = "xdotool failed", false;
  p.drain(50);
  p.out(watch.seen ? "xdo done" : watch.missed ? "xdo missed" : "xdo no release");
  return true;
}

void add_prjwin_verbs() {
  Probe::add_verb("prjwin", verb_prjwin);
  Probe::add_verb("xdo", verb_xdo);
}

}  // namespace ideprobe
