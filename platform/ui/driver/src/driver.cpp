// The dialog driver: real key and mouse events through Qt's test input.
#include "kzui/driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "kzui/dialog.h"

namespace kzui {

// Drives the widgets below one root by control id and reads their state back. The steps that take
// an id look the widget up through control(), act on it and then run queued events, so that
// handlers have reacted before the next step. Failures leave their reason in error_, which a later
// success does not clear, so read it right after a step returns false.
void process_events(int rounds) {
  // An event handled in one round may post another, which the next round picks up.
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

DialogDriver::DialogDriver(QWidget* root) : root_(root) {}

// The constant false lets a step record its reason and return in one statement.
bool DialogDriver::fail(const std::string& why) {
  error_ = why;
  return false;
}

QWidget* DialogDriver::control(int id) {
  QWidget* w = find_control(root_, id);
  if (w == nullptr) fail("no control " + std::to_string(id));
  return w;
}

bool DialogDriver::type(int id, const QString& text) {
  QWidget* w = control(id);
  if (w == nullptr) return false;
  if (!w->isEnabled()) return fail("control " + std::to_string(id) + " is disabled");
  // As a click would: the focus first (a failing field may take it back).
  w->setFocus(Qt::MouseFocusReason);
  // Lets a field that refuses to lose the focus take it back before the check below.
  process_events(1);
  // The focus may rest on a child, such as the line edit inside an editable combo box.
  if (QApplication::focusWidget() != w && !w->isAncestorOf(QApplication::focusWidget()))
    return fail("control " + std::to_string(id) + " did not get the focus");
  // With the old text selected, the first key typed replaces it.
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
  // Typing an empty string would send no key at all, so Delete removes the selection instead.
  if (text.isEmpty())
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  else
    QTest::keyClicks(QApplication::focusWidget(), text);
  process_events(1);
  return true;
}

bool DialogDriver::click(int id) {
  QWidget* w = control(id);
  if (w == nullptr) return false;
  if (!w->isEnabled()) return fail("control " + std::to_string(id) + " is disabled");
  if (!w->isVisible()) return fail("control " + std::to_string(id) + " is hidden");
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  process_events(1);
  return true;
}

bool DialogDriver::key(int qt_key, int modifiers) {
  QWidget* w = QApplication::focusWidget();
  if (w == nullptr) w = root_;
  QTest::keyClick(w, static_cast<Qt::Key>(qt_key), static_cast<Qt::KeyboardModifiers>(modifiers));
  process_events(1);
  return true;
}

// Only finds the index of the exact text; the overload taking an index does the choosing.
bool DialogDriver::choose(int id, const QString& item) {
  QWidget* w = control(id);
  if (w == nullptr) return false;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    const int i = c->findText(item);
    return i < 0 ? fail("no item " + item.toStdString()) : choose(id, i);
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    const auto found = l->findItems(item, Qt::MatchExactly);
    return found.isEmpty() ? fail("no item " + item.toStdString()) : choose(id, l->row(found.front()));
  }
  return fail("control " + std::to_string(id) + " has no items");
}

bool DialogDriver::choose(int id, int index) {
  QWidget* w = control(id);
  if (w == nullptr) return false;
  w->setFocus(Qt::MouseFocusReason);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (index < 0 || index >= c->count()) return fail("no item " + std::to_string(index));
    // Setting the index in code does not emit activated, so it is emitted by hand, even if the
    // item was already current.
    c->setCurrentIndex(index);
    // Like a user's choice: the activation signals follow.
    emit c->activated(index);
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (index < 0 || index >= l->count()) return fail("no item " + std::to_string(index));
    l->setCurrentRow(index);
  } else {
    return fail("control " + std::to_string(id) + " has no items");
  }
  process_events(1);
  return true;
}

bool DialogDriver::ok() { return click(kIdOk); }
bool DialogDriver::cancel() { return click(kIdCancel); }

// A missing control also gives an empty string, but with the reason in error_.
QString DialogDriver::text(int id) {
  QWidget* w = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return QString();
}

bool DialogDriver::has_focus(int id) {
  QWidget* w = control(id);
  QWidget* f = QApplication::focusWidget();
  return w && f && (w == f || w->isAncestorOf(f));
}

bool DialogDriver::all_selected(int id) {
  QWidget* w = control(id);
  // An empty line edit has no selection and gives false, while an empty plain text edit compares 0
  // with 0 and gives true.
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText() && e->selectedText() == e->text();
  // Lengths are compared because selectedText() marks line breaks with a different character than
  // toPlainText().
  if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    return p->textCursor().selectedText().size() == p->toPlainText().size();
  return false;
}

bool DialogDriver::open() const { return root_ && root_->isVisible(); }

// Register the answer before the step that opens the dialog: a click that runs a modal loop
// returns only when that loop ends.
void DialogDriver::answer_next_modal(std::function<void(QDialog*)> answer) { push_modal_hook(std::move(answer)); }

}  // namespace kzui
