// The steps a test driver runs on cmnmod's editor dialogs: click, check,
// type, select, pick, state, items, key, page, shot, ok and cancel.
#include "probes/dialog_steps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>

#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"

namespace kzcmn {

namespace {

// Puts the text in double quotes on one line as UTF-8, so each control or item a step reports
// takes exactly one line of out. Quote and backslash get a backslash in front, and a newline
// becomes the two characters \n. For example, a"b comes out as "a\"b". Other bytes pass unchanged.
std::string quoted_utf8(const QString& s) {
  std::string out = "\"";
  for (char c : s.toStdString()) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Takes a number only if the whole string is one. Base 0 lets the prefix choose the base: "1088"
// and "0x440" both give 1088, while "010" is octal and gives 8. On failure *v keeps its value.
bool to_number(const std::string& s, int* v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 0);
  // The empty string needs its own test: strtol would leave end at the terminating null, and the
  // string would pass as 0.
  if (s.empty() || !end || *end) return false;
  *v = static_cast<int>(n);
  return true;
}

QWidget* scope_of(QDialog* d) {
  // A sheet's current page holds the controls of a page step.
  if (auto* tabs = d->findChild<QTabWidget*>()) {
    (void)tabs;
  }
  return d;
}

}  // namespace

// Walks the words with one index, which the loop and next() both advance, so a step uses up its
// own arguments. The first bad step ends the run; what the earlier steps did to the dialog stays
// done, and their lines stay in out.
bool run_dialog_steps(QDialog* d, const std::vector<std::string>& w, size_t from, std::string& out,
                      std::string& error) {
  auto line = [&out](const std::string& l) { out += l + "\n"; };
  for (size_t i = from; i < w.size(); ++i) {
    const std::string& s = w[i];
    // A ";" only separates steps when it stands where a step is expected. An argument is taken as
    // it is, so "type ID ;" types a semicolon.
    if (s == ";" || s.empty()) continue;
    // Moves the loop's index to the argument, so the loop goes on after it. At the end of the
    // words neither i nor *v changes.
    auto next = [&](std::string* v) {
      if (i + 1 >= w.size()) return false;
      *v = w[++i];
      return true;
    };
    auto next_int = [&](int* v) {
      std::string t;
      return next(&t) && to_number(t, v);
    };
    QWidget* root = scope_of(d);
    if (s == "ok" || s == "cancel") {
      const int id = s == "ok" ? kzui::kIdOk : kzui::kIdCancel;
      // Clicking the button runs the dialog's own handling, which may validate or refuse. Without
      // such a button, or with a disabled one, done() ends the dialog directly with the id as its
      // result. Later steps still run on the same dialog.
      if (auto* b = kzui::find_control_as<QAbstractButton>(root, id); b && b->isEnabled())
        b->click();
      else
        d->done(id);
    } else if (s == "show") {
      d->show();
    } else if (s == "click") {
      int id = 0;
      // The comma operator sets error and then yields false, so the message and the failure can't
      // come apart. The failures below use the same form.
      if (!next_int(&id)) return error = "click ID", false;
      auto* b = kzui::find_control_as<QAbstractButton>(root, id);
      if (!b) return error = "no button " + std::to_string(id), false;
      b->click();
    } else if (s == "check") {
      int id = 0, on = 0;
      if (!next_int(&id) || !next_int(&on)) return error = "check ID 0|1", false;
      auto* b = kzui::find_control_as<QAbstractButton>(root, id);
      if (!b) return error = "no button " + std::to_string(id), false;
      // A click, and not setChecked, so that handlers of the clicked signal run as they do for a
      // user. A button already in the wanted state is left alone, since a click would toggle it.
      if (b->isChecked() != (on != 0)) b->click();
    } else if (s == "type") {
      int id = 0;
      std::string t;
      if (!next_int(&id) || !next(&t)) return error = "type ID TEXT", false;
      QWidget* c = kzui::find_control(root, id);
      // Typed text comes in as CP932, while the state and items lines go out as UTF-8.
      const QString q = kzui::cp932_to_qstring(t);
      if (auto* e = dynamic_cast<QLineEdit*>(c)) {
        e->setText(q);
        // With the focus here, a following key step goes to this edit. setText raises textChanged
        // but not textEdited.
        e->setFocus();
      } else if (auto* cb = dynamic_cast<QComboBox*>(c); cb && cb->isEditable()) {
        cb->setEditText(q);
      } else {
        return error = "no edit " + std::to_string(id), false;
      }
    } else if (s == "select" || s == "pick") {
      // N counts from 0. In lists and trees "select" drops the earlier selection and "pick" adds
      // to it: where several rows may be chosen, "select ID 0" and then "pick ID 2" leave rows 0
      // and 2 selected. For a combo box the two are the same.
      int id = 0, n = 0;
      if (!next_int(&id) || !next_int(&n)) return error = s + " ID N", false;
      QWidget* c = kzui::find_control(root, id);
      if (auto* cb = dynamic_cast<QComboBox*>(c)) {
        // Raises currentIndexChanged if the index changes, but not activated, which Qt keeps for
        // the user's own choice. An N of -1 leaves no item chosen.
        cb->setCurrentIndex(n);
      } else if (auto* l = dynamic_cast<QListWidget*>(c)) {
        // item(n) is null outside the range, so the check has to come before it is used.
        if (n < 0 || n >= l->count()) return error = "no item " + std::to_string(n), false;
        if (s == "select") l->clearSelection();
        // The explicit Select flag adds the row. Without it the widget's selection mode would
        // decide, and could drop the rows that pick must keep.
        l->setCurrentItem(l->item(n), QItemSelectionModel::Select);
      } else if (auto* t = dynamic_cast<QTreeWidget*>(c)) {
        // Only top-level items are counted and reached, not their children.
        if (n < 0 || n >= t->topLevelItemCount()) return error = "no item " + std::to_string(n), false;
        if (s == "select") t->clearSelection();
        t->setCurrentItem(t->topLevelItem(n), 0, QItemSelectionModel::Select);
      } else {
        return error = "no list " + std::to_string(id), false;
      }
    } else if (s == "state") {
      int id = 0;
      if (!next_int(&id)) return error = "state ID", false;
      QWidget* c = kzui::find_control(root, id);
      if (!c) return error = "no control " + std::to_string(id), false;
      // Builds a line such as: 1041 enabled checked "&Case". The checked word appears only for
      // checkable buttons, button texts keep their mnemonic ampersand, and a control of a kind not
      // handled below ends in empty quotes.
      std::string l = std::to_string(id) + (c->isEnabled() ? " enabled" : " disabled");
      QString t;
      if (auto* b = dynamic_cast<QAbstractButton*>(c)) {
        if (b->isCheckable()) l += b->isChecked() ? " checked" : " unchecked";
        t = b->text();
      } else if (auto* e = dynamic_cast<QLineEdit*>(c)) {
        t = e->text();
      } else if (auto* cb = dynamic_cast<QComboBox*>(c)) {
        t = cb->currentText();
      } else if (auto* lb = dynamic_cast<QLabel*>(c)) {
        t = lb->text();
      }
      line(l + " " + quoted_utf8(t));
    } else if (s == "items") {
      int id = 0;
      if (!next_int(&id)) return error = "items ID", false;
      QWidget* c = kzui::find_control(root, id);
      if (auto* cb = dynamic_cast<QComboBox*>(c)) {
        for (int k = 0; k < cb->count(); ++k) line(quoted_utf8(cb->itemText(k)));
      } else if (auto* l = dynamic_cast<QListWidget*>(c)) {
        // Only list rows tell whether they are selected. An empty list gives no lines and is still
        // a success.
        for (int k = 0; k < l->count(); ++k)
          line(quoted_utf8(l->item(k)->text()) + (l->item(k)->isSelected() ? " selected" : ""));
      } else if (auto* t = dynamic_cast<QTreeWidget*>(c)) {
        for (int k = 0; k < t->topLevelItemCount(); ++k) line(quoted_utf8(t->topLevelItem(k)->text(0)));
      } else {
        return error = "no list " + std::to_string(id), false;
      }
    } else if (s == "key") {
      std::string k;
      if (!next(&k)) return error = "key NAME", false;
      // 0 marks an unknown name; none of the three keys has that value.
      const int key = k == "Delete" ? Qt::Key_Delete : k == "Return" ? Qt::Key_Return : k == "Escape" ? Qt::Key_Escape : 0;
      if (!key) return error = "unknown key " + k, false;
      // Keys go to the focus widget only if it lies inside this dialog, otherwise to the dialog
      // itself, so they can't land in another window.
      QWidget* target = QApplication::focusWidget() && d->isAncestorOf(QApplication::focusWidget())
                            ? QApplication::focusWidget()
                            : d;
      // sendEvent runs the handlers before it returns. A press that the target ignores goes on to
      // its parents, which is how Return in a line edit can reach the dialog.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(target, &release);
    } else if (s == "focus") {
      int id = 0;
      if (!next_int(&id)) return error = "focus ID", false;
      QWidget* c = kzui::find_control(root, id);
      if (!c) return error = "no control " + std::to_string(id), false;
      c->setFocus();
      // setFocus doesn't move the application's focus while the window is inactive. The event sent
      // by hand still runs the control's focus handling, but focusWidget() stays as it was, and a
      // later key step goes by that.
      if (QWidget* f = QApplication::focusWidget(); f != c) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(c, &in);
      }
    } else if (s == "page") {
      int id = 0;
      if (!next_int(&id)) return error = "page ID", false;
      auto* tabs = d->findChild<QTabWidget*>();
      bool found = false;
      // In a property sheet the page's object name is the id. set_active_page stands before "||
      // found" so that it runs for each match, and a page that can't be made active doesn't count
      // as found.
      if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d))
        for (int k = 0; k < sheet->page_count(); ++k)
          if (sheet->page(k)->objectName() == QString::number(id)) found = sheet->set_active_page(k) || found;
      for (int k = 0; tabs && k < tabs->count(); ++k)
        if (kzui::control_id(tabs->widget(k)) == id || tabs->widget(k)->objectName() == QString::number(id)) {
          // In a tab widget either the control id or the object name may match. The loop doesn't
          // stop at a match, so the last matching tab ends up current.
          tabs->setCurrentIndex(k);
          found = true;
        }
      if (!found) return error = "no page " + std::to_string(id), false;
    } else if (s == "close") {
      // The close request of the window's system menu or close box.
      d->close();
    } else if (s == "visible") {
      line(std::string("visible ") + (d->isVisible() ? "1" : "0"));
    } else if (s == "shot") {
      std::string f;
      if (!next(&f)) return error = "shot FILE", false;
      // grab() renders the dialog itself, not the screen, so windows in front don't show in the
      // picture. The path is read as UTF-8, and its suffix picks the image format.
      if (!d->grab().save(QString::fromStdString(f))) return error = "cannot write " + f, false;
    } else if (s == "text") {
      int id = 0;
      if (!next_int(&id)) return error = "text ID", false;
      QWidget* c = kzui::find_control(root, id);
      if (auto* e = dynamic_cast<QPlainTextEdit*>(c)) line(quoted_utf8(e->toPlainText()));
      else return error = "no text " + std::to_string(id), false;
    } else {
      return error = "unknown step " + s, false;
    }
    // Lets posted events and repaints take effect before the next step reads or changes the
    // dialog.
    QApplication::processEvents();
  }
  return true;
}

}  // namespace kzcmn
