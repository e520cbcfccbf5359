// ideprobe's verbs of the project manager's tool option dialog 5284 and
// its setup name dialog 5302:
//   optdlg STEP[; STEP...]      command 33330 (YciManSetToolOption) with the
//                               steps run while 5284 is shown
//   optdlgsup STEP[; STEP...]   dialog 5302 on the active configuration as
//                               the project window opens it (Add Setup >
//                               New), the same steps; then "result 1|0" and
//                               "setup "NAME"" (the entry the window gained)
//                               or "setup none"
// Each step is echoed ">> STEP" (">>> STEP" inside sub); the first line is
// "optdlg 5284 "TITLE"", the last "closed 1|2" (a dialog left open is
// cancelled). Steps:
//   combo            entry I "TEXT" [selected], then   project "FILE" lines
//   tree             "TEXT" image I [selected], two blanks a level
//   select PATH...   a click on the first, Ctrl+clicks on the others (PATH
//                    the texts from the root joined by '/')
//   targets          target KIND "TEXT" in order, then mask 0xHEX
//   pages            page I "TAB" [active]
//   category [N]     category I "TEXT" [current]; N chooses one as a user
//                    ("refused focus ID" when it snaps back)
//   options [TEXT]   the active page's option field (6165, 5623), "| LINE" (only the
//                    lines holding TEXT)
//   value ID         check|combo|edit|control|list ID ... enabled|greyed|hidden
//   row ID I, rowcheck ID I   a list's row chosen, its check toggled (a
//                    check list's by its click rule)
//   copykey L        Ctrl+Alt+Shift+L on the target tree
//   modified         modified 0|1 apply enabled|greyed
//   focused          focus ID default ID
//   selection ID     an edit's selection: selection ID START "TEXT"
//   tip ID           a control's tooltip: tip ID "TEXT"
//   exists PATH      exists PATH yes|no (a file on disk while the dialog is open)
//   write PATH TEXT  the file's text replaced while the dialog is open, as
//                    another program would (\n a line end, \t a tab)
//   abandon ID       pressed, released outside
//   key SEQ          Return, Escape, Down ... to the focused control
//   sub ID: STEP, STEP...   the next modal dialog from inside (ID or *)
//   answer BUTTON, answer file PATH, folder PATH
//   apply, ok ("still open" when refused), cancel
// and the debdialog steps (type, check, pick, items, click, focus, text,
// state, page, shot).
//   wizard STEP[; STEP...]      the steps for the next setup wizard 5270,
//                               whoever opens it: "wizard 5270 "TITLE"" and
//                               its page, then each step echoed ">> STEP";
//                               next, back, finish (each followed by the
//                               page shown), pick ID I, check ID [0|1],
//                               type ID TEXT, click ID, session I... (the
//                               session dialog with boxes I ticked, OK),
//                               shot FILE, cancel (also for steps left over)
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kzshell/frame.h"
#include "kzui/dialog.h"
#include "kzui/helpers.h"
#include "kzui/sheet.h"
#include "probe.h"

namespace ideprobe {
namespace optdlg_steps {

constexpr int kTree = 6073, kCombo = 6075, kApply = 6071, kCategoryCombo = 5579, kOptionField = 6165,
              kCnvOptionField = 5623;
constexpr int kRoleIcon = Qt::UserRole + 1, kRoleDrop = Qt::UserRole + 5;

std::string q(const QString& s) { return Probe::quote(s.toStdString(), false); }

kzui::PropertySheet* sheet_of(QWidget* d) {
  // A sheet run as a dialog of its own (the chip setup sheet), else the
  // visible sheet inside the dialog.
  if (auto* own = dynamic_cast<kzui::PropertySheet*>(d)) return own;
  for (kzui::PropertySheet* s : d->findChildren<kzui::PropertySheet*>())
    if (s->isVisible()) return s;
  return nullptr;
}

QString state_of(QWidget* c) { return !c->isVisible() ? "hidden" : c->isEnabled() ? "enabled" : "greyed"; }

void click(QWidget* w, QPoint at, Qt::KeyboardModifiers m) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
  QCoreApplication::sendEvent(w, &release);
}

void send_key(QWidget* w, int key, Qt::KeyboardModifiers m, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, m, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, m, text);
  QCoreApplication::sendEvent(w, &release);
}

QTreeWidgetItem* item_at_path(QTreeWidget* t, const std::string& path) {
  QTreeWidgetItem* at = nullptr;
  size_t from = 0;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const QString part = QString::fromStdString(path.substr(from, slash - from));
    QTreeWidgetItem* found = nullptr;
    const int n = at ? at->childCount() : t->topLevelItemCount();
    for (int i = 0; i < n && !found; ++i) {
      QTreeWidgetItem* c = at ? at->child(i) : t->topLevelItem(i);
      if (c->text(0) == part) found = c;
    }
    if (!found) return nullptr;
    at = found;
    from = slash + 1;
  }
  return at;
}

void list_tree(Probe& p, QTreeWidgetItem* i, int depth) {
  p.out(std::string(size_t(depth) * 2, ' ') + q(i->text(0)) + " image " + std::to_string(i->data(0, kRoleIcon).toInt()) +
        (i->data(0, kRoleDrop).toBool() ? " selected" : ""));
  for (int n = 0; n < i->childCount(); ++n) list_tree(p, i->child(n), depth + 1);
}

void value_step(Probe& p, QWidget* c, const std::string& id) {
  const std::string st = state_of(c).toStdString();
  if (auto* b = qobject_cast<QCheckBox*>(c))
    return p.out("check " + id + " " + std::to_string(b->checkState() == Qt::PartiallyChecked ? 2 : b->isChecked() ? 1 : 0) + " " + st);
  if (auto* b = qobject_cast<QComboBox*>(c))
    return p.out("combo " + id + " " + std::to_string(b->currentIndex()) + " " + q(b->currentText()) + " " + st);
  if (auto* e = qobject_cast<QLineEdit*>(c)) return p.out("edit " + id + " " + q(e->text()) + " " + st);
  if (auto* e = qobject_cast<QPlainTextEdit*>(c)) return p.out("edit " + id + " " + q(e->toPlainText()) + " " + st);
  if (auto* l = qobject_cast<QListWidget*>(c)) {
    p.out("list " + id + " " + std::to_string(l->count()) + " " + st);
    for (int i = 0; i < l->count(); ++i) {
      QListWidgetItem* it = l->item(i);
      std::string line = "row " + std::to_string(i) + " " + q(it->text());
      if (auto* cl = dynamic_cast<kzui::CheckList*>(l)) {
        line += " check " + std::to_string(cl->check(i));
        if (!cl->row_enabled(i)) line += " disabled";
      } else if (it->flags() & Qt::ItemIsUserCheckable) {
        line += " check " + std::to_string(int(it->checkState()) / 2);
      }
      if (!(it->flags() & Qt::ItemIsEnabled)) line += " disabled";
      if (it->isSelected()) line += " selected";
      p.out(line);
    }
    return;
  }
  if (auto* t = qobject_cast<QTreeWidget*>(c)) {
    p.out("list " + id + " " + std::to_string(t->topLevelItemCount()) + " " + st);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = t->topLevelItem(i);
      std::string line = "row " + std::to_string(i);
      for (int col = 0; col < t->columnCount(); ++col) line += " " + q(it->text(col));
      if (it->flags() & Qt::ItemIsUserCheckable) line += " check " + std::to_string(int(it->checkState(0)) / 2);
      if (!(it->flags() & Qt::ItemIsEnabled)) line += " disabled";
      if (it->isSelected()) line += " selected";
      p.out(line);
    }
    return;
  }
  QString text;
  if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
  p.out("control " + id + " " + q(text) + " " + st);
}

void run_steps(Probe& p, QDialog* d, const std::vector<std::vector<std::string>>& steps, const std::string& echo);

// One step on the dialog; false when it was none of these.
bool optdlg_step(Probe& p, QDialog* d, const std::vector<std::string>& step) {
  const std::string& v = step[0];
  auto control = [&](size_t at) -> QWidget* {
    int id = 0;
    if (step.size() <= at || !to_int(step[at], id)) return nullptr;
    QWidget* c = kzui::find_control(d, id);
    if (!c) p.out("! no control " + step[at]);
    return c;
  };
  if (v == "combo" && step.size() == 1) {
    auto* box = kzui::find_control_as<QComboBox>(d, kCombo);
    if (!box) return p.out("! no combo"), true;
    for (int i = 0; i < box->count(); ++i) {
      p.out("entry " + std::to_string(i) + " " + q(box->itemText(i)) + (i == box->currentIndex() ? " selected" : ""));
      for (const QString& f : box->itemData(i).toStringList()) p.out("  project " + q(f));
    }
    return true;
  }
  if (v == "tree" && step.size() == 1) {
    auto* t = kzui::find_control_as<QTreeWidget>(d, kTree);
    for (int i = 0; t && i < t->topLevelItemCount(); ++i) list_tree(p, t->topLevelItem(i), 0);
    return true;
  }
  if (v == "select" && step.size() >= 2) {
    auto* t = kzui::find_control_as<QTreeWidget>(d, kTree);
    if (!t) return p.out("! no tree"), true;
    p.focus(t);
    for (size_t i = 1; i < step.size(); ++i) {
      QTreeWidgetItem* item = item_at_path(t, strip_quotes(step[i]));
      if (!item) {
        p.out("! no item " + step[i]);
        continue;
      }
      for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
      t->scrollToItem(item);
      const QRect r = t->visualItemRect(item);
      click(t->viewport(), QPoint(r.left() + 4, r.center().y()), i == 1 ? Qt::NoModifier : Qt::ControlModifier);
      p.drain(50);
    }
    return true;
  }
  if (v == "targets" && step.size() == 1) {
    for (const QString& line : d->property("targets").toStringList()) {
      const int sp = line.indexOf(' ');
      p.out("target " + line.left(sp).toStdString() + " " + q(line.mid(sp + 1)));
    }
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%X", d->property("kindMask").toUInt());
    p.out(std::string("mask ") + mask);
    return true;
  }
  if (v == "page" && step.size() == 2) {
    kzui::PropertySheet* s = sheet_of(d);
    int n = 0;
    if (!s || !to_int(step[1], n) || !s->set_active_page(n)) p.out("! page " + step[1] + " refused");
    p.drain(50);
    return true;
  }
  if (v == "pages" && step.size() == 1) {
    kzui::PropertySheet* s = sheet_of(d);
    QTabBar* tabs = s ? s->findChild<QTabBar*>() : nullptr;
    for (int i = 0; tabs && i < tabs->count(); ++i)
      p.out("page " + std::to_string(i) + " " + q(tabs->tabText(i)) + (i == s->active_index() ? " active" : ""));
    return true;
  }
  if (v == "category" && step.size() <= 2) {
    kzui::PropertySheet* s = sheet_of(d);
    QWidget* page = s ? s->active_page() : nullptr;
    auto* box = page ? kzui::find_control_as<QComboBox>(page, kCategoryCombo) : nullptr;
    if (!box) return p.out("! no category combo"), true;
    if (step.size() == 1) {
      for (int i = 0; i < box->count(); ++i)
        p.out("category " + std::to_string(i) + " " + q(box->itemText(i)) + (i == box->currentIndex() ? " current" : ""));
      return true;
    }
    int n = 0;
    if (!to_int(step[1], n) || n < 0 || n >= box->count()) return p.out("! no category " + step[1]), true;
    p.focus(box);
    box->setCurrentIndex(n);
    emit box->activated(n);
    p.drain(50);
    if (box->currentIndex() != n) {
      QWidget* f = QApplication::focusWidget();
      p.out("refused focus " + std::to_string(f ? kzui::control_id(f) : 0));
    }
    return true;
  }
  if (v == "options" && step.size() <= 2) {
    kzui::PropertySheet* s = sheet_of(d);
    QWidget* page = s ? s->active_page() : nullptr;
    auto* field = page ? kzui::find_control_as<QPlainTextEdit>(page, kOptionField) : nullptr;
    // The converter page's own field.
    if (!field && page) field = kzui::find_control_as<QPlainTextEdit>(page, kCnvOptionField);
    if (!field) return p.out("! no option field"), true;
    const QString text = field->toPlainText();
    // A filter looks at the options, not at the quoted paths they carry (a
    // scratch folder's name must not pick lines).
    const QString filter = step.size() == 1 ? QString() : QString::fromStdString(strip_quotes(step[1]));
    auto unquoted = [](const QString& line) {
      QString out;
      bool in = false;
      for (QChar c : line)
        if (c == '"') in = !in;
        else if (!in) out += c;
      return out;
    };
    if (!text.isEmpty())
      for (const QString& line : text.split('\n'))
        if (filter.isEmpty() || unquoted(line).contains(filter)) p.out("| " + line.toStdString());
    return true;
  }
  if (v == "value" && step.size() == 2) {
    if (QWidget* c = control(1)) value_step(p, c, step[1]);
    return true;
  }
  if ((v == "row" || v == "rowcheck") && step.size() == 3) {
    QWidget* c = control(1);
    int row = 0;
    if (!c || !to_int(step[2], row)) return true;
    if (auto* l = qobject_cast<QListWidget*>(c); l && row >= 0 && row < l->count()) {
      p.focus(l);
      if (v == "row") l->setCurrentRow(row);
      // A check list's click rule (a greyed row keeps its check).
      else if (auto* cl = dynamic_cast<kzui::CheckList*>(l)) cl->click_check(row);
      else l->item(row)->setCheckState(l->item(row)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (auto* t = qobject_cast<QTreeWidget*>(c); t && row >= 0 && row < t->topLevelItemCount()) {
      p.focus(t);
      QTreeWidgetItem* it = t->topLevelItem(row);
      if (v == "row") t->setCurrentItem(it);
      else it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else {
      p.out("! no row " + step[2]);
    }
    p.drain(50);
    return true;
  }
  if (v == "copykey" && step.size() == 2 && step[1].size() == 1) {
    auto* t = kzui::find_control_as<QTreeWidget>(d, kTree);
    if (!t) return true;
    p.focus(t);
    const KeyText k = parse_key_text(step[1]);
    send_key(t, k.code, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    p.drain(50);
    return true;
  }
  if (v == "modified" && step.size() == 1) {
    QWidget* apply = kzui::find_control(d, kApply);
    p.out("modified " + std::to_string(d->property("modified").toInt()) + " apply " +
          (apply && apply->isEnabled() ? "enabled" : "greyed"));
    return true;
  }
  if (v == "focused" && step.size() == 1) {
    QWidget* f = QApplication::focusWidget();
    int def = 0;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->isDefault() && b->isVisible()) def = kzui::control_id(b);
    p.out("focus " + std::to_string(f ? kzui::control_id(f) : 0) + " default " + std::to_string(def));
    return true;
  }
  if (v == "exists" && step.size() == 2) {
    const std::string path = strip_quotes(step[1]);
    p.out("exists " + step[1] + (::access(path.c_str(), F_OK) == 0 ? " yes" : " no"));
    return true;
  }
  if (v == "write" && step.size() >= 2) {
    // Another program changes a file while the dialog is open.
    std::string text;
    for (size_t i = 2; i < step.size(); ++i) text += (i > 2 ? " " : "") + strip_quotes(step[i]);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\n", "\n"}, {"\\t", "\t"}})
      for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    std::ofstream(strip_quotes(step[1]), std::ios::binary | std::ios::trunc) << text;
    return true;
  }
  if (v == "selection" && step.size() == 2) {
    QWidget* c = control(1);
    auto* e = qobject_cast<QLineEdit*>(c);
    if (auto* box = qobject_cast<QComboBox*>(c); box && box->isEditable()) e = box->lineEdit();
    if (!e) return p.out("! no edit " + step[1]), true;
    p.out("selection " + step[1] + " " + std::to_string(e->selectionStart()) + " " + q(e->selectedText()));
    return true;
  }
  if (v == "tip" && step.size() == 2) {
    if (QWidget* c = control(1)) p.out("tip " + step[1] + " " + q(c->toolTip()));
    return true;
  }
  if (v == "abandon" && step.size() == 2) {
    QWidget* c = control(1);
    if (!c) return true;
    const QPoint in(c->width() / 2, c->height() / 2), out(c->width() + 20, c->height() + 20);
    QMouseEvent press(QEvent::MouseButtonPress, in, c->mapToGlobal(in), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, out, c->mapToGlobal(out), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(c, &release);
    p.drain(50);
    return true;
  }
  if (v == "key" && step.size() == 2) {
    QWidget* f = QApplication::focusWidget();
    const KeyText k = parse_key_text(step[1]);
    if (!f || !k.code) return p.out("! no key " + step[1]), true;
    send_key(f, k.code, k.mods);
    p.drain(50);
    return true;
  }
  if (v == "sub" && step.size() >= 3 && step[1].back() == ':') {
    const std::string id = step[1].substr(0, step[1].size() - 1);
    std::string rest;
    for (size_t i = 2; i < step.size(); ++i) rest += (i > 2 ? " " : "") + step[i];
    // The sub-steps are separated by ',' outside quotes.
    std::vector<std::vector<std::string>> sub;
    std::string cur;
    bool in_quote = false;
    for (char c : rest + ",") {
      if (c == '"') in_quote = !in_quote;
      if (c == ',' && !in_quote) {
        std::vector<std::string> words = split_words(cur);
        if (!words.empty()) sub.push_back(words);
        cur.clear();
      } else {
        cur += c;
      }
    }
    kzui::push_modal_hook([&p, id, sub](QDialog* inner) {
      const std::string got = std::to_string(kzui::control_id(inner));
      p.out("sub " + got + " " + q(inner->windowTitle()));
      if (id != "*" && id != got) p.out("! expected " + id);
      run_steps(p, inner, sub, ">>> ");
      if (inner->isVisible()) inner->done(kzui::kIdCancel);
    });
    return true;
  }
  if (v == "answer" && step.size() == 2) {
    if (const int b = button_of_name(step[1])) p.answers().push_back(b);
    else p.out("! no button " + step[1]);
    return true;
  }
  if (v == "answer" && step.size() == 3 && step[1] == "file") {
    p.file_answers().push_back(strip_quotes(step[2]));
    return true;
  }
  if (v == "folder" && step.size() == 2) {
    p.execute("answer folder " + step[1]);
    return true;
  }
  if (v == "apply" && step.size() == 1) {
    if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, kApply))) {
      if (!b->isEnabled()) p.out("apply greyed");
      else b->click();
    }
    p.drain(50);
    return true;
  }
  return false;
}

void run_steps(Probe& p, QDialog* d, const std::vector<std::vector<std::string>>& steps, const std::string& echo) {
  for (const std::vector<std::string>& step : steps) {
    if (!d->isVisible()) break;
    p.out(echo + step_text(step));
    if (optdlg_step(p, d, step)) continue;
    run_debug_dialog_steps(p, d, step_text(step));
  }
}

bool verb_optdlg(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "optdlg STEP[; STEP...]", false;
  if (!p.app().frame()) return e = "no main window", false;
  const auto steps = step_list(w, 1);
  int result = -1;
  kzui::push_modal_hook([&p, steps, &result](QDialog* d) {
    p.out("optdlg " + std::to_string(kzui::control_id(d)) + " " + q(d->windowTitle()));
    p.drain(50);
    run_steps(p, d, steps, ">> ");
    if (d->isVisible()) d->done(kzui::kIdCancel);
    result = d->result();
  });
  p.app().frame()->router().execute(33330);
  p.drain(200);
  if (result >= 0) p.out("closed " + std::to_string(result));
  // No dialog came (a workspace is missing): the steps are not kept for
  // the next one.
  else kzui::drop_last_modal_hook();
  return true;
}

// The texts of the project window's items (setup entries among them).
std::vector<std::string> window_items() {
  std::vector<std::string> out;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTreeWidget*>(w); t && t->objectName() == QLatin1String("6800"))
      for (QTreeWidgetItemIterator it(t); *it; ++it) out.push_back((*it)->text(0).toStdString());
  return out;
}

// Dialog 5302 as the project window's Add Setup > New opens it on the
// active project's configuration: the window's tree takes the focus on
// that project's item and command 37053 runs.
bool verb_optdlgsup(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "optdlgsup STEP[; STEP...]", false;
  if (!p.app().frame()) return e = "no main window", false;
  QTreeWidget* tree = nullptr;
  for (QWidget* x : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTreeWidget*>(x); t && t->objectName() == QLatin1String("6800")) tree = t;
  QTreeWidgetItem* root = tree ? tree->topLevelItem(0) : nullptr;
  QTreeWidgetItem* active = nullptr;
  for (int i = 0; root && i < root->childCount() && !active; ++i)
    if (root->child(i)->font(0).bold() || root->childCount() == 1) active = root->child(i);
  if (!active) return e = "no active project in the project window", false;
  p.focus(tree);
  const QRect r = tree->visualItemRect(active);
  click(tree->viewport(), QPoint(r.left() + 4, r.center().y()), Qt::NoModifier);
  p.drain(50);
  const std::vector<std::string> before = window_items();
  const auto steps = step_list(w, 1);
  int result = -1;
  kzui::push_modal_hook([&p, steps, &result](QDialog* d) {
    p.out("optdlgsup " + std::to_string(kzui::control_id(d)) + " " + q(d->windowTitle()));
    run_steps(p, d, steps, ">> ");
    if (d->isVisible()) d->done(kzui::kIdCancel);
    result = d->result();
  });
  p.app().frame()->router().execute(37053);
  p.drain(200);
  if (result < 0) {
    kzui::drop_last_modal_hook();
    return e = "dialog 5302 did not open", false;
  }
  p.out(std::string("result ") + (result == kzui::kIdOk ? "1" : "0"));
  std::string added;
  for (const std::string& t : window_items())
    if (std::find(before.begin(), before.end(), t) == before.end()) added = t;
  p.out(added.empty() ? std::string("setup none") : "setup " + q(QString::fromStdString(added)));
  return true;
}

constexpr int kWizard = 5270, kWizBack = 12323, kWizNext = 12324, kWizFinish = 12325, kWizSessionButton = 5882,
              kWizSessions = 5263, kWizSessionBox = 5890;

void wizard_page(Probe& p, QDialog* d) {
  for (const std::string& line : kzui::wizard_page_lines(d, kWizBack, kWizNext, kWizFinish)) p.out(line);
}

void wizard_steps(Probe& p, QDialog* d, const std::vector<std::vector<std::string>>& steps) {
  p.out("wizard " + std::to_string(kzui::control_id(d)) + " " + q(d->windowTitle()));
  wizard_page(p, d);
  for (const std::vector<std::string>& step : steps) {
    if (!d->isVisible()) break;
    p.out(">> " + step_text(step));
    const std::string& v = step[0];
    int id = 0, n = 0;
    const bool has_id = step.size() >= 2 && to_int(step[1], id);
    QWidget* c = has_id ? kzui::find_control(d, id) : nullptr;
    if (has_id && !c) {
      p.out("! no control " + step[1]);
      continue;
    }
    if ((v == "next" || v == "back" || v == "finish") && step.size() == 1) {
      auto* b = qobject_cast<QPushButton*>(kzui::find_control(d, v == "next" ? kWizNext : v == "back" ? kWizBack : kWizFinish));
      if (b && b->isEnabled()) b->click();
      else p.out(v + " greyed");
      p.drain(50);
      if (d->isVisible()) wizard_page(p, d);
    } else if (v == "pick" && step.size() == 3 && to_int(step[2], n)) {
      auto* box = qobject_cast<QComboBox*>(c);
      if (!box || n < 0 || n >= box->count()) {
        p.out("! no row " + step[2]);
        continue;
      }
      box->setCurrentIndex(n);
      emit box->activated(n);
    } else if (v == "check" && c && step.size() <= 3) {
      auto* b = qobject_cast<QAbstractButton*>(c);
      const bool on = step.size() == 3 ? step[2] != "0" : true;
      if (b && b->isChecked() != on) b->click();
    } else if (v == "type" && c && step.size() >= 2) {
      auto* e = qobject_cast<QLineEdit*>(c);
      if (!e) {
        p.out("! no edit " + step[1]);
        continue;
      }
      std::string text;
      for (size_t i = 2; i < step.size(); ++i) text += (i > 2 ? " " : "") + step[i];
      e->setText(QString::fromStdString(strip_quotes(text)));
    } else if (v == "click" && c && step.size() == 2) {
      if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
      p.drain(50);
    } else if (v == "session") {
      std::vector<int> ticked;
      for (size_t i = 1; i < step.size(); ++i)
        if (to_int(step[i], n)) ticked.push_back(n);
      kzui::push_modal_hook_for(kWizSessions, [&p, ticked](QDialog* s) {
        p.out("session " + std::to_string(kzui::control_id(s)) + " " + q(s->windowTitle()));
        for (int b = 0; b < 10; ++b)
          if (auto* box = qobject_cast<QAbstractButton*>(kzui::find_control(s, kWizSessionBox + b)))
            box->setChecked(std::find(ticked.begin(), ticked.end(), b) != ticked.end());
        if (auto* ok = qobject_cast<QPushButton*>(kzui::find_control(s, kzui::kIdOk))) ok->click();
      });
      if (auto* b = qobject_cast<QPushButton*>(kzui::find_control(d, kWizSessionButton)); b && b->isEnabled()) b->click();
      else p.out("session greyed");
      p.drain(50);
    } else if (v == "shot" && step.size() == 2) {
      if (!d->grab().save(QString::fromStdString(step[1]))) p.out("! cannot write " + step[1]);
    } else if (v == "cancel" && step.size() == 1) {
      d->done(kzui::kIdCancel);
    } else {
      p.out("! step not built: " + v);
    }
  }
  if (d->isVisible()) d->done(kzui::kIdCancel);
}

bool verb_wizard(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "wizard STEP[; STEP...]", false;
  const auto steps = step_list(w, 1);
  kzui::push_modal_hook_for(kWizard, [&p, steps](QDialog* d) { wizard_steps(p, d, steps); });
  return true;
}

}  // namespace optdlg_steps

void add_optdlg_verbs() {
  using namespace optdlg_steps;
  Probe::add_verb("optdlg", verb_optdlg);
  Probe::add_verb("optdlgsup", verb_optdlgsup);
  Probe::add_verb("wizard", verb_wizard);
}

}  // namespace ideprobe
