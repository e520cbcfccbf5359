// CKeyNavDialog, the application filter, the jump and message dialogs.
#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "control.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzedctl {

namespace {

// The open modeless dialogs of every control.
std::vector<CKeyNavDialog*>& open_dialogs() {
  // Allocated once and never freed, so a dialog destroyed while the process exits can still take
  // itself off the list.
  static auto* v = new std::vector<CKeyNavDialog*>;
  return *v;
}

// Routes Tab and Alt keys to the active modeless dialog of the module.
class KeyFilter : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    const bool alt = (k->modifiers() & Qt::AltModifier) != 0;
    if (!tab && !alt) return false;
    // The active window is looked up by pointer in the list, so a window of the host or another
    // kind of dialog keeps its own Tab and Alt handling.
    QWidget* active = QApplication::activeWindow();
    auto& list = open_dialogs();
    auto it = std::find(list.begin(), list.end(), active);
    if (it == list.end()) return false;
    // One look per key: the event reaches the filter for each object on
    // its way; only the first (the focus widget) counts.
    if (target != QApplication::focusWidget() && target != active) return false;
    // Shift+Tab arrives from Qt as Key_Backtab; it is turned into Tab plus Shift because
    // navigate() knows only Key_Tab. A true result stops the event here, before the focus widget
    // sees it.
    return (*it)->navigate(k->key() == Qt::Key_Backtab ? Qt::Key_Tab : k->key(),
                           k->key() == Qt::Key_Backtab ? k->modifiers() | Qt::ShiftModifier : k->modifiers());
  }
};

}  // namespace

CKeyNavDialog::CKeyNavDialog(EditorControl* owner, QWidget* parent) : QDialog(parent), owner_(owner) {
  open_dialogs().push_back(this);
}

// Leaving the list here keeps KeyFilter from calling navigate() on a dialog that is gone.
CKeyNavDialog::~CKeyNavDialog() {
  auto& list = open_dialogs();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Installs one filter per process, however often it is called. Without an application object
// nothing is recorded, so a later call can still install it.
void CKeyNavDialog::install_filter() {
  static KeyFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new KeyFilter;
  qApp->installEventFilter(filter);
}

int CKeyNavDialog::focus_index() const {
  QWidget* f = QApplication::focusWidget();
  // An entry also counts as focused when the focus is in a child of its widget, as with the line
  // edit inside an editable combo box.
  for (size_t i = 0; i < table_.size(); ++i)
    if (table_[i].window && (table_[i].window == f || table_[i].window->isAncestorOf(f))) return static_cast<int>(i);
  return -1;
}

void CKeyNavDialog::press(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    // The button is still used after click(), so a click handler must not delete it at once.
    // Closing a WA_DeleteOnClose dialog is fine, since Qt defers that deletion to the event loop.
    b->setDown(true);
    b->click();
    b->setDown(false);
  }
}

// Returns true when the key is used up; on false the caller lets Qt handle it. KeyFilter brings
// Tab and Alt keys here, keyPressEvent() those the focus widget left unhandled.
bool CKeyNavDialog::navigate(int key, Qt::KeyboardModifiers mods) {
  if (table_.empty()) return false;
  if (mods & Qt::AltModifier) {
    for (const Entry& e : table_) {
      // Letters must be capitals: 'J' - 'A' is 9, and Key_A + 9 is Key_J. The first entry with the
      // letter decides, even if it is disabled.
      if (!e.letter || key != Qt::Key_A + (e.letter - 'A')) continue;
      if (!e.window || !e.window->isEnabled()) return false;
      if (e.kind == kPushButton) {
        press(e.window);
      } else if (e.kind == kCheckBox || e.kind == kToggle) {
        if (auto* b = qobject_cast<QAbstractButton*>(e.window)) b->setChecked(!b->isChecked());
      } else {
        e.window->setFocus(Qt::ShortcutFocusReason);
      }
      return true;
    }
    return false;
  }
  if (mods & Qt::ControlModifier) return false;
  const int at = focus_index();
  if (at < 0) return false;
  const Entry& cur = table_[static_cast<size_t>(at)];
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (cur.kind == kPushButton) {
      press(cur.window);
      return true;
    }
    if (key == Qt::Key_Space && cur.kind == kToggle) {
      if (auto* b = qobject_cast<QAbstractButton*>(cur.window)) b->setChecked(!b->isChecked());
      return true;
    }
    // Return on anything but a push button goes back to QDialog, which clicks its default button.
    return false;
  }
  if (key != Qt::Key_Tab) return false;
  const int n = static_cast<int>(table_.size());
  const int step = (mods & Qt::ShiftModifier) ? -1 : 1;
  for (int k = 1; k < n; ++k) {
    // The added n keeps the index from going negative: with four entries, Shift+Tab from entry 0
    // gives (-1 % 4 + 4) % 4 = 3.
    const Entry& e = table_[static_cast<size_t>(((at + step * k) % n + n) % n)];
    if (e.window && e.window->isEnabled() && e.window->isVisible()) {
      e.window->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  // Tab is used up even if no other entry can take the focus, so Qt's own focus order never steps
  // in.
  return true;
}

void CKeyNavDialog::keyPressEvent(QKeyEvent* event) {
  if (navigate(event->key(), event->modifiers())) return;
  QDialog::keyPressEvent(event);
}

JumpDialog::JumpDialog(EditorControl* owner) : CKeyNavDialog(owner, owner) {
  setWindowTitle(owner->DialogText(kDlgJump, 0));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(owner->DialogText(kDlgJump, kIdcStatic), this);
  row->addWidget(label);
  line_ = new QLineEdit(this);
  label->setBuddy(line_);
  kzui::set_control_id(line_, 1024);
  row->addWidget(line_);
  v->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(owner->DialogText(kDlgJump, kzui::kIdOk), this);
  auto* cancel = new QPushButton(owner->DialogText(kDlgJump, kzui::kIdCancel), this);
  auto* help = new QPushButton(owner->DialogText(kDlgJump, kIdHelp), this);
  kzui::set_control_id(ok, kzui::kIdOk);
  kzui::set_control_id(cancel, kzui::kIdCancel);
  kzui::set_control_id(help, kIdHelp);
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  v->addLayout(buttons);
  // The order of these calls is the Tab order, and the letters are the Alt keys.
  add_entry(line_, kFocusOnly, 'J');
  add_entry(ok, kPushButton);
  add_entry(cancel, kPushButton);
  add_entry(help, kPushButton, 'H');
  QObject::connect(ok, &QPushButton::clicked, this, [this] { on_ok(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(help, &QPushButton::clicked, this, [] { kzui::show_help(1456); });
  setAttribute(Qt::WA_DeleteOnClose);
}

void JumpDialog::on_ok() {
  bool ok = false;
  const qulonglong n = line_->text().trimmed().toULongLong(&ok);
  // Empty text, "12a" and "-5" fail the conversion. The upper limit makes the cast to int32_t
  // below exact; a refused entry stays selected for retyping.
  if (!ok || n < 1 || n > 0x7FFFFFFF) {
    line_->selectAll();
    line_->setFocus();
    return;
  }
  // The owner is fetched before close(), which schedules this dialog's deletion; from there on
  // only the local pointer is used.
  EditorControl* c = owner();
  close();
  c->JumpLine(static_cast<int32_t>(n));
  c->setFocus();
}

int ShowMessageDialog(QWidget* parent, const std::string& sjis_text, uint32_t level) {
  // Keeps only the icon bits of a Win32 message box type: 0x34 becomes 0x30, which is 48 and shows
  // the warning icon. Anything below 32, zero included, shows the critical one.
  level &= 0xF0;
  kzui::Dialog d(parent);
  d.setWindowTitle("editctl");
  auto* v = new QVBoxLayout(&d);
  auto* row = new QHBoxLayout;
  const QStyle::StandardPixmap icon = level >= 64   ? QStyle::SP_MessageBoxInformation
                                      : level >= 48 ? QStyle::SP_MessageBoxWarning
                                      : level >= 32 ? QStyle::SP_MessageBoxQuestion
                                                    : QStyle::SP_MessageBoxCritical;
  auto* i = new QLabel(&d);
  i->setPixmap(d.style()->standardIcon(icon).pixmap(32, 32));
  kzui::set_control_id(i, 1001);
  row->addWidget(i);
  auto* t = new QPlainTextEdit(qs(sjis_text), &d);
  t->setReadOnly(true);
  kzui::set_control_id(t, 1003);
  row->addWidget(t);
  v->addLayout(row);
  v->addWidget(d.ok_button());
  QObject::connect(d.ok_button(), &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdOk); });
  return d.exec();
}

}  // namespace kzedctl
