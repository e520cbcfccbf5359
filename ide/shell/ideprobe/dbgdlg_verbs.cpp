// ideprobe's steps for the debugger's dialogs and sheets, beside those of
// the dialog verb (menuverbs.cpp):
//   type ID TEXT     the edit's text, as typed (change notifications sent)
//   check ID [0|1]   a check box or radio button set (clicked when it changes)
//   pick ID N        row N of a combo box chosen (its selection handler runs)
//   page N           the property sheet's page N made active
//   items ID         a combo box's entries, the chosen one marked
// and the verbs over the debugger module's own dialogs, with the steps
// above and click ID, focus ID, text ID, state ID, shot FILE, ok, cancel, close,
// xdo ARGS (the window system's keys once the dialog has the focus):
//   modeless ID STEP[; STEP...]   a shown modeless dialog (search 2140,
//                                 compare 2141, memory edit 2143)
//   debdialog STEP[; STEP...]     the next modal dialog or sheet
// and the list and page steps of the break sheet and its dialogs:
//   brkrows ID          "rows ID N", then "row I "C0" "C1"..." with " selected"
//                       and " checked" where so (list views and list boxes)
//   brkhead ID          "head ID "C0" "C1"..." (a list view's column headers)
//   brkselect ID N...   those rows selected (-1 none; rows past the end
//                       ignored), the selection handlers run
//   brkcheck ID N 0|1   row N's check box set
//   brkpages            "pages N", then "page I "TITLE"" [" active"]
//   brkstate ID         "brkstate ID enabled|greyed shown|hidden
//                       [checked|unchecked] "TEXT""
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTreeWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "probe.h"

namespace ideprobe {
bool runBreakStep(Probe& p, QWidget* d, const std::vector<std::string>& step);
namespace {

bool dlgNumber(const std::string& s, long long* v) {
  char* end = nullptr;
  *v = std::strtoll(s.c_str(), &end, 0);
  return !s.empty() && end && *end == 0;
}

std::string dlgUnquote(const std::string& w) {
  return w.size() >= 2 && w.front() == '"' && w.back() == '"' ? w.substr(1, w.size() - 2) : w;
}

// The words after the first two, joined again (a text with blanks).
std::string dlgRest(const std::vector<std::string>& step, size_t from) {
  std::string t;
  for (size_t i = from; i < step.size(); ++i) t += (i > from ? " " : "") + step[i];
  return dlgUnquote(t);
}

QString dlgControlText(QWidget* c) {
  if (auto* t = qobject_cast<QLineEdit*>(c)) return t->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(c)) return t->toPlainText();
  if (auto* t = qobject_cast<QComboBox*>(c)) return t->currentText();
  if (auto* t = qobject_cast<QAbstractButton*>(c)) return t->text();
  if (auto* t = qobject_cast<QLabel*>(c)) return t->text();
  return QString();
}

// A control by its id, or by its id as object name (the file dialogs); in
// a sheet the active page's first (pages may share ids).
QWidget* dlgControl(QWidget* d, int id) {
  if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d))
    if (QWidget* c = kzui::find_control(sheet->active_page(), id)) return c;
  if (QWidget* c = kzui::find_control(d, id)) return c;
  return d->findChild<QWidget*>(QString::number(id));
}

// A modeless dialog shown on the screen by its control id (or by its id as
// object name, the editor's dialogs).
QDialog* dlgShown(int id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w);
        d && d->isVisible() && (kzui::control_id(d) == id || d->objectName() == QString::number(id)))
      return d;
  return nullptr;
}

// The analysis steps: "anapages" (the pages of a sheet or tabbed dialog:
// "page N IDD "TAB" [active]"), "anactl ID" ("ctl ID shown 0|1 enabled
// 0|1 checked 0|1|- text "T""), "anarows ID" (a list, list view or tree:
// "row N "COL0" "COL1"... [selected]") and "anaselect ID N..." (the rows
// selected as a click would, -1 none). True when the step was one of them.
bool runAnalysisStep(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  if (step[0] == "anapages" && step.size() == 1) {
    if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d)) {
      for (int i = 0; i < sheet->page_count(); ++i)
        p.out("page " + std::to_string(i) + " " + std::to_string(kzui::control_id(sheet->page(i))) + " " +
              Probe::quote(sheet->page(i)->title().toStdString(), false) + (i == sheet->active_index() ? " active" : ""));
      return true;
    }
    if (auto* tabs = d->findChild<QTabWidget*>()) {
      for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        const int id = page && !page->objectName().isEmpty() ? page->objectName().toInt() : kzui::control_id(page);
        p.out("page " + std::to_string(i) + " " + std::to_string(id) + " " +
              Probe::quote(tabs->tabText(i).toStdString(), false) + (i == tabs->currentIndex() ? " active" : ""));
      }
      return true;
    }
    p.out("! no pages");
    return true;
  }
  long long cid = 0;
  if ((step[0] != "anactl" && step[0] != "anarows" && step[0] != "anaselect") || step.size() < 2 ||
      !dlgNumber(step[1], &cid))
    return false;
  QWidget* c = dlgControl(d, int(cid));
  if (!c) {
    p.out("! no control " + step[1]);
    return true;
  }
  if (step[0] == "anactl") {
    auto* b = qobject_cast<QAbstractButton*>(c);
    p.out("ctl " + step[1] + " shown " + (c->isVisible() ? "1" : "0") + " enabled " + (c->isEnabled() ? "1" : "0") +
          " checked " + (b && b->isCheckable() ? (b->isChecked() ? "1" : "0") : "-") + " text " +
          Probe::quote(dlgControlText(c).toStdString(), false));
    return true;
  }
  auto* view = qobject_cast<QAbstractItemView*>(c);
  QAbstractItemModel* model = view ? view->model() : nullptr;
  if (!model) {
    p.out("! not a list " + step[1]);
    return true;
  }
  if (step[0] == "anaselect") {
    QItemSelectionModel* sel = view->selectionModel();
    sel->clearSelection();
    for (size_t i = 2; i < step.size(); ++i) {
      long long n = -1;
      if (!dlgNumber(step[i], &n) || n < 0 || n >= model->rowCount()) continue;
      const QModelIndex at = model->index(int(n), 0);
      sel->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      emit view->clicked(at);
    }
    p.drain();
    return true;
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    std::string line = "row " + std::to_string(r);
    for (int col = 0; col < model->columnCount(); ++col)
      line += " " + Probe::quote(model->index(r, col).data().toString().toStdString(), false);
    if (view->selectionModel() && view->selectionModel()->isRowSelected(r, QModelIndex())) line += " selected";
    p.out(line);
  }
  return true;
}

// xdo ARGS...: the window system's own keys, as a person types them once
// the dialog shows: the step waits for the window manager to make the
// dialog the active window (its focus-in), prints "xdo focus ID" (the
// control the keys meet), sends ARGS through xdotool with a Shift press and
// release after them, and waits for that release.
void xdoStep(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  QElapsedTimer wait;
  wait.start();
  while (d->isVisible() && !d->isActiveWindow() && wait.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  if (!d->isActiveWindow()) return p.out("! the dialog never had the focus");
  QWidget* focus = QApplication::focusWidget();
  p.out("xdo focus " + std::to_string(focus && d->isAncestorOf(focus) ? kzui::control_id(focus) : -1));
  QStringList args;
  for (size_t i = 1; i < step.size(); ++i) args << QString::fromStdString(dlgUnquote(step[i]));
  struct Watch : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* ev) override {
      if (ev->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Shift) seen = true;
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  const int rc = QProcess::execute("xdotool", args) | QProcess::execute("xdotool", {"key", "shift"});
  wait.restart();
  while (rc == 0 && !watch.seen && wait.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  qApp->removeEventFilter(&watch);
  p.out(rc != 0 ? "! xdotool failed" : watch.seen ? "xdo done" : "xdo no release");
}

// Runs the steps on a shown dialog; false when a step named no control or
// was not known (reported).
void runDebugSteps(Probe& p, QWidget* d, const std::string& all) {
  for (const std::vector<std::string>& step : step_list(all)) {
    if (!d->isVisible()) break;
    if (step[0] == "xdo" && step.size() >= 2) {
      xdoStep(p, d, step);
      continue;
    }
    long long cid = 0;
    if (run_extra_dialog_step(p, d, step) || run_prjwin_dialog_step(p, d, step) || runAnalysisStep(p, d, step) ||
        runBreakStep(p, d, step))
      continue;
    if (step[0] == "close" || step[0] == "cancel" || step[0] == "ok") {
      const int button = step[0] == "ok" ? kzui::kIdOk : kzui::kIdCancel;
      if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, button))) b->click();
      if (d->isVisible() && step[0] == "ok") p.out("still open");
      continue;
    }
    if (step[0] == "shot" && step.size() == 2) {
      if (!d->grab().save(QString::fromStdString(step[1]))) p.out("! cannot write " + step[1]);
      continue;
    }
    if (step.size() == 2 && dlgNumber(step[1], &cid)) {
      QWidget* c = dlgControl(d, int(cid));
      if (!c) {
        p.out("! no control " + step[1]);
        continue;
      }
      if (step[0] == "click") {
        p.focus(c);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) b->click();
        p.drain();
        continue;
      }
      if (step[0] == "focus") {
        p.focus(c);
        continue;
      }
      if (step[0] == "text") {
        p.out("text " + step[1] + " " + Probe::quote(dlgControlText(c).toStdString(), false));
        continue;
      }
      if (step[0] == "state") {
        p.out("state " + step[1] + " " + (c->isEnabled() ? "enabled" : "greyed"));
        continue;
      }
      // checked ID: a check box's or radio button's state, 1 or 0.
      if (step[0] == "checked") {
        auto* b = qobject_cast<QAbstractButton*>(c);
        p.out("checked " + step[1] + " " + (b && b->isChecked() ? "1" : "0"));
        continue;
      }
    }
    p.out("! step not built: " + step[0]);
  }
}

bool verb_modeless(Probe& p, const std::vector<std::string>& w, std::string& e) {
  long long id = 0;
  if (w.size() < 3 || !dlgNumber(w[1], &id)) return e = "modeless ID STEP[; STEP...]", false;
  p.drain(50);
  QDialog* d = dlgShown(int(id));
  if (!d) return e = "dialog " + w[1] + " not shown", false;
  p.out("modeless " + w[1] + " " + Probe::quote(d->windowTitle().toStdString(), false));
  std::string all;
  for (size_t i = 2; i < w.size(); ++i) all += (i > 2 ? " " : "") + w[i];
  runDebugSteps(p, d, all);
  p.drain(50);
  return true;
}

// The steps for the next modal dialog or sheet of the debugger module
// (left open at the end: cancelled).
bool verb_debdialog(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = "debdialog STEP[; STEP...]", false;
  std::string all;
  for (size_t i = 1; i < w.size(); ++i) all += (i > 1 ? " " : "") + w[i];
  kzui::push_modal_hook([&p, all](QDialog* d) {
    p.out("debdialog " + std::to_string(kzui::control_id(d)) + " " +
          Probe::quote(d->windowTitle().toStdString(), false));
    runDebugSteps(p, d, all);
    if (d->isVisible()) d->done(kzui::kIdCancel);
  });
  return true;
}

}  // namespace

// The break sheet's list, page and state steps; false for another step.
bool runBreakStep(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  long long id = 0, n = 0;
  if (step[0] == "brkpages" && step.size() == 1) {
    auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
    if (!sheet) return p.out("! no sheet"), true;
    p.out("pages " + std::to_string(sheet->page_count()));
    for (int i = 0; i < sheet->page_count(); ++i)
      p.out("page " + std::to_string(i) + " " + Probe::quote(sheet->page(i)->title().toStdString(), false) +
            (i == sheet->active_index() ? " active" : ""));
    return true;
  }
  if (step[0].rfind("brk", 0) != 0 || step.size() < 2 || !dlgNumber(step[1], &id)) return false;
  QWidget* c = dlgControl(d, int(id));
  if (!c) return p.out("! no control " + step[1]), true;
  auto* tree = qobject_cast<QTreeWidget*>(c);
  auto* box = qobject_cast<QListWidget*>(c);
  if (step[0] == "brkstate" && step.size() == 2) {
    std::string line = "brkstate " + step[1] + (c->isEnabled() ? " enabled" : " greyed") +
                       (c->isHidden() ? " hidden" : " shown");
    if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable())
      line += b->isChecked() ? " checked" : " unchecked";
    p.out(line + " " + Probe::quote(dlgControlText(c).toStdString(), false));
    return true;
  }
  if (!tree && !box) return p.out("! no list " + step[1]), true;
  if (step[0] == "brkhead" && step.size() == 2 && tree) {
    std::string line = "head " + step[1];
    for (int col = 0; col < tree->columnCount(); ++col)
      line += " " + Probe::quote(tree->headerItem()->text(col).toStdString(), false);
    p.out(line);
    return true;
  }
  const int rows = tree ? tree->topLevelItemCount() : box->count();
  if (step[0] == "brkrows" && step.size() == 2) {
    p.out("rows " + step[1] + " " + std::to_string(rows));
    for (int i = 0; i < rows; ++i) {
      std::string line = "row " + std::to_string(i);
      bool selected = false, checked = false;
      if (tree) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        for (int col = 0; col < tree->columnCount(); ++col) line += " " + Probe::quote(item->text(col).toStdString(), false);
        selected = item->isSelected();
        checked = (item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked;
      } else {
        QListWidgetItem* item = box->item(i);
        line += " " + Probe::quote(item->text().toStdString(), false);
        selected = item->isSelected();
        checked = (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked;
      }
      p.out(line + (selected ? " selected" : "") + (checked ? " checked" : ""));
    }
    return true;
  }
  if (step[0] == "brkselect" && step.size() >= 3) {
    // One change of the selection, as a click with the control key held.
    std::vector<int> picked;
    for (size_t i = 2; i < step.size(); ++i)
      if (dlgNumber(step[i], &n) && n >= 0 && n < rows) picked.push_back(int(n));
    QAbstractItemView* view = tree ? static_cast<QAbstractItemView*>(tree) : box;
    view->setFocus();
    QItemSelection sel;
    for (int r : picked) {
      const QModelIndex at = view->model()->index(r, 0);
      sel.select(at, view->model()->index(r, view->model()->columnCount() - 1));
    }
    view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    if (!picked.empty())
      view->selectionModel()->setCurrentIndex(view->model()->index(picked.front(), 0), QItemSelectionModel::NoUpdate);
    p.drain(50);
    return true;
  }
  if (step[0] == "brkcheck" && step.size() == 4 && dlgNumber(step[2], &n)) {
    if (n < 0 || n >= rows) return p.out("! no row " + step[2]), true;
    const Qt::CheckState s = step[3] != "0" ? Qt::Checked : Qt::Unchecked;
    if (tree) tree->topLevelItem(int(n))->setCheckState(0, s);
    else box->item(int(n))->setCheckState(s);
    return true;
  }
  return false;
}

void run_debug_dialog_steps(Probe& p, QDialog* d, const std::string& steps) { runDebugSteps(p, d, steps); }
void run_debug_form_steps(Probe& p, QWidget* form, const std::string& steps) { runDebugSteps(p, form, steps); }

bool run_extra_dialog_step(Probe& p, QWidget* d, const std::vector<std::string>& step) {
  long long id = 0, n = 0;
  if (step[0] == "page" && step.size() == 2 && dlgNumber(step[1], &n)) {
    auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
    if (!sheet) p.out("! no sheet");
    else if (!sheet->set_active_page(int(n))) p.out("! page " + step[1] + " refused");
    return true;
  }
  if (step[0] == "foreign" && step.size() == 1) return foreign_texts(p, d), true;
  if (step.size() < 2 || !dlgNumber(step[1], &id)) return false;
  QWidget* c = dlgControl(d, int(id));
  if (step[0] == "type" && step.size() >= 2) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(c);
    auto* box = qobject_cast<QComboBox*>(c);
    if (box && box->isEditable()) edit = box->lineEdit();
    if (box && !edit) {
      // A drop-down list: the entry of that text chosen.
      const int at = box->findText(QString::fromStdString(dlgRest(step, 2)));
      if (at < 0) return p.out("! no entry " + dlgRest(step, 2)), true;
      box->setFocus();
      box->setCurrentIndex(at);
      emit box->activated(at);
      return true;
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(c); multi && !edit) {
      multi->setFocus();
      multi->clear();
      multi->insertPlainText(QString::fromStdString(dlgRest(step, 2)));
      return true;
    }
    if (!edit) return p.out("! no edit " + step[1]), true;
    edit->setFocus();
    edit->clear();
    edit->insert(QString::fromStdString(dlgRest(step, 2)));
    return true;
  }
  if (step[0] == "check" && step.size() <= 3) {
    auto* b = qobject_cast<QAbstractButton*>(c);
    if (!b || !b->isCheckable()) return p.out("! no check box " + step[1]), true;
    const bool on = step.size() == 3 ? step[2] != "0" : true;
    if (b->isChecked() != on) b->click();
    return true;
  }
  if (step[0] == "pick" && step.size() == 3 && dlgNumber(step[2], &n)) {
    auto* box = qobject_cast<QComboBox*>(c);
    if (!box || n < 0 || n >= box->count()) return p.out("! no row " + step[2]), true;
    box->setCurrentIndex(int(n));
    emit box->activated(int(n));
    return true;
  }
  if (step[0] == "items" && step.size() == 2) {
    auto* box = qobject_cast<QComboBox*>(c);
    if (!box) return p.out("! no combo box " + step[1]), true;
    for (int i = 0; i < box->count(); ++i)
      p.out("item " + Probe::quote(box->itemText(i).toStdString(), false) + (i == box->currentIndex() ? " selected" : ""));
    return true;
  }
  return false;
}

void add_dbgdlg_verbs() {
  Probe::add_verb("modeless", verb_modeless);
  Probe::add_verb("debdialog", verb_debdialog);
}

}  // namespace ideprobe
