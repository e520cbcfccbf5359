// Control ids, value exchange, the pending-field step and modal dialogs.
#include "kzui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <deque>
#include <map>

#include "kzui/services.h"
#include "kzui/strings.h"
#include "kzui/thread.h"

namespace kzui {

namespace {

// Gives controls numeric ids kept in a widget property, and uses them to copy values between
// variables and controls, to check fields as the focus leaves them, and to run modal dialogs.
// do_modal builds a dialog once, by default fills its controls with update_data(false), then
// enters exec through run_modal. OK first settles the field checks with FieldGuard::commit, then
// reads the controls with update_data(true), and closes only if both succeed. Hooks queued
// beforehand are taken one per dialog and answer it in place of a user. The hook queues are shared
// by the whole process and hold no lock.
constexpr const char* kControlIdProperty = "kzControlId";

std::deque<std::function<void(QDialog*)>>& modal_hooks() {
  static std::deque<std::function<void(QDialog*)>> hooks;
  return hooks;
}

std::map<int, std::deque<std::function<void(QDialog*)>>>& id_hooks() {
  static std::map<int, std::deque<std::function<void(QDialog*)>>> hooks;
  return hooks;
}

// The hook for a dialog: one for its id first, else the next general one.
// A dialog's id is its control id, else its object name when that is a
// number (the dialogs that name themselves by their template id).
std::function<void(QDialog*)> take_hook(QDialog* dialog) {
  int id = control_id(dialog);
  // toInt gives 0 for a name that is no number, so a hook queued for id 0 goes to dialogs that
  // have neither kind of id.
  if (id == 0 && dialog) id = dialog->objectName().toInt();
  auto it = id_hooks().find(id);
  if (it != id_hooks().end() && !it->second.empty()) {
    auto hook = std::move(it->second.front());
    it->second.pop_front();
    return hook;
  }
  if (modal_hooks().empty()) return {};
  auto hook = std::move(modal_hooks().front());
  modal_hooks().pop_front();
  return hook;
}

// The text a field check sees and the value an exchange saves. A widget of another kind gives an
// empty string, the same as an empty field.
QString control_text(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return QString();
}

// Focus to a control with its text selected (what a failing field gets).
void focus_and_select(QWidget* w) {
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  // Only an editable combo box has a line edit. A plain list just gets the focus.
  if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
}

void show_exchange_error(const QString& text, QWidget* parent) {
  message_box(text, QString(), kMbOk | kMbIconExclamation, parent);
}

}  // namespace

void set_control_id(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

// A null control and one that was never given an id both read as 0, so 0 serves as "no id".
int control_id(const QWidget* control) { return control ? control->property(kControlIdProperty).toInt() : 0; }

// Tries root itself before its descendants at any depth. If an id is used twice, the first match
// is returned.
QWidget* find_control(const QWidget* root, int id) {
  if (root == nullptr) return nullptr;
  if (control_id(root) == id) return const_cast<QWidget*>(root);
  for (QWidget* w : root->findChildren<QWidget*>())
    if (control_id(w) == id) return w;
  return nullptr;
}

// After a failure this gives null for every id, which turns the remaining ddx calls into no-ops,
// so one update reports one error. The control found here is also the one that fail() blames; if
// the id was not found, the host is blamed instead.
QWidget* DataExchange::prepare(int id) {
  if (failed_) return nullptr;
  last_ = find_control(host_, id);
  return last_;
}

void DataExchange::fail() {
  if (!failed_) failed_ = last_ ? last_ : host_;
}

// A missing control leaves value untouched in both directions. On loading, a combo box that is not
// editable changes only if one of its items matches the text.
void ddx_text(DataExchange& dx, int id, QString& value) {
  QWidget* w = dx.prepare(id);
  if (w == nullptr) return;
  if (dx.saving()) {
    value = control_text(w);
    return;
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value);
  else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(value);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(value);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(value);
}

void ddx_int(DataExchange& dx, int id, int32_t& value) {
  QWidget* w = dx.prepare(id);
  if (w == nullptr) return;
  if (!dx.saving()) {
    QString text = QString::number(value);
    // ddx_text looks the same id up again and picks the setter for the kind of widget.
    ddx_text(dx, id, text);
    return;
  }
  bool ok = false;
  // Spaces around the number are accepted, so " 42 " saves 42. Empty text, "4x" and 3000000000,
  // which does not fit in 32 bits, clear ok, and value then keeps its old number.
  const int32_t v = control_text(w).trimmed().toInt(&ok, 10);
  if (!ok) {
    show_exchange_error(framework_string(kStrParseInt), w->window());
    dx.fail();
    return;
  }
  value = v;
}

// The state is 0 for unchecked, 1 for checked and 2 for partly checked, in both directions.
void ddx_check(DataExchange& dx, int id, int& state) {
  auto* b = qobject_cast<QCheckBox*>(dx.prepare(id));
  if (b == nullptr) return;
  if (dx.saving()) {
    state = b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0;
    return;
  }
  if (state == 2) b->setTristate(true);
  b->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The buttons of a group must have consecutive ids, as the loop ends at the first id that is
// missing or is no button. With buttons 100, 101 and 102 and 101 checked, saving gives index 1;
// with none checked it gives -1. If the first button is missing, index is left as it was.
void ddx_radio(DataExchange& dx, int first_id, int& index) {
  if (dx.prepare(first_id) == nullptr) return;
  if (dx.saving()) index = -1;
  for (int i = 0;; ++i) {
    auto* b = qobject_cast<QAbstractButton*>(dx.prepare(first_id + i));
    if (b == nullptr) break;
    if (dx.saving()) {
      if (b->isChecked()) index = i;
    } else {
      b->setChecked(i == index);
    }
  }
}

void ddx_combo_index(DataExchange& dx, int id, int& index) {
  auto* c = qobject_cast<QComboBox*>(dx.prepare(id));
  if (c == nullptr) return;
  if (dx.saving())
    index = c->currentIndex();
  else
    c->setCurrentIndex(index);
}

// Call it right after the ddx call of the same field: fail() marks the control prepared last, and
// that control gets the focus. Both limits are allowed values. Nothing is checked while loading or
// after an earlier failure.
void ddv_min_max(DataExchange& dx, int32_t value, int32_t min, int32_t max) {
  if (!dx.saving() || dx.failed() || (value >= min && value <= max)) return;
  show_exchange_error(framework_string(kStrParseIntRange).arg(min).arg(max), nullptr);
  dx.fail();
}

// size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as
// two.
void ddv_max_chars(DataExchange& dx, const QString& value, int max_chars) {
  if (!dx.saving() || dx.failed() || value.size() <= max_chars) return;
  show_exchange_error(framework_string(kStrStringSize).arg(max_chars), nullptr);
  dx.fail();
}

// The focus watcher of the registered fields.
constexpr char kPendingProperty[] = "kzPendingField";

// Starts a field's check when the focus moves from it to another control of the same host. It
// returns false on every path, so the field still gets its own focus-out event.
class FieldGuard::Filter : public QObject {
 public:
  explicit Filter(FieldGuard* guard) : guard_(guard) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusOut) return false;
    auto* field = static_cast<QWidget*>(watched);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or opening a popup does not count as leaving the field.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    // Qt has already recorded the new focus widget when it delivers the focus-out event, so this
    // is where the focus is going.
    QWidget* to = QApplication::focusWidget();
    // Leaving the window, going to the host itself or to an exempt control
    // (Cancel) runs no check.
    if (to == nullptr || to == guard_->host_ || !guard_->host_->isAncestorOf(to)) return false;
    for (const auto& e : guard_->exempt_)
      if (e && (e == to || e->isAncestorOf(to))) return false;
    // Moving between the parts of one field, such as a combo box and its line edit, is not leaving
    // it.
    if (field == to || field->isAncestorOf(to)) return false;
    // While one field is pending, the others are not checked. Taking the focus back to the pending
    // field makes another field lose it, and checking that one too would set the two fields
    // fighting over the focus.
    if (guard_->pending_ && guard_->pending_ != field) return false;
    guard_->check_field(field, false);
    return false;
  }

 private:
  FieldGuard* guard_;
};

FieldGuard::FieldGuard(QWidget* host) : host_(host), filter_(std::make_unique<Filter>(this)) {}

// Stands here because destroying filter_ needs the complete Filter type. The filter is also the
// context of the timers and destroyed connections below, so their lambdas, which use this, no
// longer run once it is gone.
FieldGuard::~FieldGuard() = default;

void FieldGuard::add(QWidget* field, Check check) {
  // Adding a field again replaces its check.
  checks_[field] = std::move(check);
  field->installEventFilter(filter_.get());
  // The pointer serves only as a map key here; when destroyed is emitted the widget part of the
  // object is already gone.
  QObject::connect(field, &QObject::destroyed, filter_.get(), [this, field] { checks_.erase(field); });
}

void FieldGuard::add_exempt(QWidget* control) { exempt_.emplace_back(control); }

// Returns true when the focus may move on, which includes a field with no check. On failure the
// field becomes pending and takes the focus back; show_now tells whether the message appears at
// once or after the current event.
bool FieldGuard::check_field(QWidget* field, bool show_now) {
  // A check may itself move the focus and so arrive here again through the filter. The inner call
  // lets the move pass.
  if (checking_) return true;
  const auto it = checks_.find(field);
  if (it == checks_.end()) return true;
  const QString text = control_text(field);
  if (pending_ == field && text == pending_text_) {
    // Failed already with this text (its message is shown): stay there.
    refocus(field);
    return false;
  }
  checking_ = true;
  // Cleared before the check runs, so that a part chosen by an earlier run is not selected for a
  // new error. The check may call select_part to name a new one.
  part_field_ = nullptr;
  // An empty message means that the text is accepted.
  const QString message = it->second(text);
  checking_ = false;
  if (message.isEmpty()) {
    if (pending_ == field) {
      pending_ = nullptr;
      field->setProperty(kPendingProperty, false);
    }
    return true;
  }
  if (pending_ && pending_ != field) pending_->setProperty(kPendingProperty, false);
  pending_ = field;
  // Who waits for the focus to arrive elsewhere can see it was kept.
  field->setProperty(kPendingProperty, true);
  pending_text_ = text;
  refocus(field);
  if (!show_now) {
    // Inside a focus change the field's own focus-out handling still runs
    // after this and drops the selection: select again once it is done.
    QPointer<QWidget> f(field);
    QTimer::singleShot(0, filter_.get(), [this, f] {
      // The pending field may have been deleted, accepted or replaced by the time the timer fires.
      if (f && f == pending_) refocus(f);
    });
  }
  if (show_now) {
    show_exchange_error(message, host_->window());
  } else {
    // Not inside the focus change itself: the box would take the focus.
    QTimer::singleShot(0, filter_.get(), [this, message] { show_exchange_error(message, host_->window()); });
  }
  return false;
}

// Narrows the selection that refocus makes in a line edit. For "12:75", start 3 and length 2
// select just "75". It stays in force until the next check runs.
void FieldGuard::select_part(QWidget* field, int start, int length) {
  part_field_ = field;
  part_start_ = start;
  part_length_ = length;
}

void FieldGuard::refocus(QWidget* field) {
  focus_and_select(field);
  if (auto* e = qobject_cast<QLineEdit*>(field); e && field == part_field_) e->setSelection(part_start_, part_length_);
}

// Pressing Enter can trigger OK without moving the focus, so the field being edited may not have
// been checked yet. A pending field goes first; otherwise the registered field that holds the
// focus, or contains the widget that does, is checked. With neither, there is nothing to hold
// back.
bool FieldGuard::commit() {
  KZUI_ASSERT_UI_THREAD();
  QWidget* field = pending_;
  if (field == nullptr) {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [w, check] : checks_)
      if (focus && (w == focus || w->isAncestorOf(focus))) field = w;
  }
  return field == nullptr || check_field(field, true);
}

void ExchangeHost::ensure_built() {
  if (created_) return;
  // Set before build(), so that a call made during the build does not start a second one.
  created_ = true;
  build();
}

// The ddx functions store each value as they go, so when this returns false on saving, fields
// before the failing one may already have changed their variables.
bool ExchangeHost::update_data(bool save) {
  KZUI_ASSERT_UI_THREAD();
  DataExchange dx(self_, save);
  do_data_exchange(dx);
  if (!dx.failed()) return true;
  if (QWidget* w = dx.failed_control(); w && w != self_) focus_and_select(w);
  return false;
}

void push_modal_hook(std::function<void(QDialog*)> hook) { modal_hooks().push_back(std::move(hook)); }

// take_hook leaves an emptied queue in the map, which is why it tests for an empty one as well as
// a missing id.
void push_modal_hook_for(int id, std::function<void(QDialog*)> hook) { id_hooks()[id].push_back(std::move(hook)); }

// Describes the current wizard page as text: first a line such as "page 200 back off next on
// finish off", then an indented line for each control that has an id and is not hidden. Without a
// stacked widget or a current page the result is empty.
std::vector<std::string> wizard_page_lines(QDialog* d, int back_id, int next_id, int finish_id) {
  std::vector<std::string> out;
  auto* stack = d->findChild<QStackedWidget*>();
  QWidget* page = stack ? stack->currentWidget() : nullptr;
  if (!page) return out;
  auto on = [d](int id) {
    QWidget* w = find_control(d, id);
    // A button that does not exist reads as "off", like a disabled one.
    return std::string(w && w->isEnabled() ? "on" : "off");
  };
  out.push_back("page " + std::to_string(control_id(page)) + " back " + on(back_id) + " next " + on(next_id) +
                " finish " + on(finish_id));
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (w->isHidden() || !control_id(w)) continue;
    const std::string id = "  " + std::to_string(control_id(w));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      std::string line = id + " list";
      for (int i = 0; i < c->count(); ++i) {
        const bool at = i == c->currentIndex();
        // The current item stands in brackets, as in "A [B] C".
        line += " " + std::string(at ? "[" : "") + c->itemText(i).toStdString() + (at ? "]" : "");
      }
      out.push_back(line);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
      out.push_back(id + " " + b->text().toStdString() + (b->isChecked() ? " on" : " off"));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      out.push_back(id + " \"" + e->text().toStdString() + "\"");
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      out.push_back(id + " " + l->text().toStdString());
    }
  }
  return out;
}

// Takes back the general hook queued last; hooks queued for an id are not touched. False means
// that no general hook was waiting.
bool drop_last_modal_hook() {
  if (modal_hooks().empty()) return false;
  modal_hooks().pop_back();
  return true;
}

// A label's mnemonic works only through a buddy. Each label without one gets the next widget in
// the focus chain that takes Tab and is no label. Existing buddies are kept, so calling this again
// is harmless.
void bind_label_mnemonics(QWidget* dialog) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->buddy()) continue;
    const QString t = label->text();
    const qsizetype amp = t.indexOf('&');
    // "&&" is a literal ampersand, and one before a space or at the end marks no key.
    if (amp < 0 || amp + 1 >= t.size() || t[amp + 1] == '&' || t[amp + 1] == ' ') continue;
    for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain()) {
      // The focus chain is a ring that also passes through the dialog itself, which is not its own
      // ancestor. The search therefore ends there, and a label after the last field is not tied to
      // the first one.
      if (!dialog->isAncestorOf(w)) break;
      if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel*>(w)) {
        label->setBuddy(w);
        break;
      }
    }
  }
}

int run_modal(QDialog* dialog) {
  KZUI_ASSERT_UI_THREAD();
  bind_label_mnemonics(dialog);
  if (auto hook = take_hook(dialog)) {
    QPointer<QDialog> d(dialog);
    // exec() blocks, so the hook is queued first and runs inside its event loop. The hook may
    // delete the dialog, hence the QPointer.
    QTimer::singleShot(0, dialog, [hook = std::move(hook), d] {
      hook(d);
      if (d && d->isVisible()) {
        fake_failure("a modal dialog was left open by the code that answered it");
        // Without this, exec() would go on waiting for an answer that nobody gives.
        d->done(kIdCancel);
      }
    });
  }
  return dialog->exec();
}

// Runs the hook at once on a dialog that need not be shown. False means that none was queued and
// the caller has to get its answer another way.
bool apply_next_modal_hook(QDialog* dialog) {
  KZUI_ASSERT_UI_THREAD();
  auto hook = take_hook(dialog);
  if (!hook) return false;
  hook(dialog);
  return true;
}

Dialog::Dialog(QWidget* parent) : QDialog(parent), ExchangeHost(this) {}

// Made on the first call and owned by the dialog. As the default button it also answers Enter.
QPushButton* Dialog::ok_button() {
  if (ok_ == nullptr) {
    ok_ = new QPushButton(framework_string(kStrOk), this);
    set_control_id(ok_, kIdOk);
    ok_->setDefault(true);
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { on_ok(); });
  }
  return ok_;
}

QPushButton* Dialog::cancel_button() {
  if (cancel_ == nullptr) {
    cancel_ = new QPushButton(framework_string(kStrCancel), this);
    set_control_id(cancel_, kIdCancel);
    // A user must be able to cancel while a field holds text that its check rejects.
    guard().add_exempt(cancel_);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { on_cancel(); });
  }
  return cancel_;
}

bool Dialog::on_init_dialog() { return update_data(false); }

// A failed step leaves the dialog open with the focus on the field concerned. The dialog's result
// is the control id of the button.
void Dialog::on_ok() {
  if (!guard().commit()) return;
  if (!update_data(true)) return;
  done(kIdOk);
}

void Dialog::on_cancel() { done(kIdCancel); }

void Dialog::end_dialog(int result) { done(result); }

void Dialog::showEvent(QShowEvent* event) {
  // The flag is shared with do_modal, so a dialog is set up once whether it is shown modeless or
  // run modally.
  if (!initialised_) {
    initialised_ = true;
    ensure_built();
    on_init_dialog();
  }
  bind_label_mnemonics(this);
  QDialog::showEvent(event);
}

int Dialog::do_modal() {
  KZUI_ASSERT_UI_THREAD();
  // Set up here and not left to showEvent, because run_modal picks the hook by the dialog's id and
  // binds the labels before the dialog is shown.
  if (!initialised_) {
    initialised_ = true;
    ensure_built();
    on_init_dialog();
  }
  return run_modal(this);
}

}  // namespace kzui
