// Dialogs whose controls carry the suite's control ids, the value exchange
// between controls and stored values, and the pending-field step: a field
// whose check fails keeps the focus (with its text selected) until it is
// mended or the dialog is cancelled, and OK, Apply, tab and category changes
// run that check first.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QPushButton;

namespace kzui {

// Control and result ids.
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
                     kIdClose = 8, kIdHelp = 9;
inline constexpr int kIdApplyNow = 0x3021;

void set_control_id(QWidget* control, int id);
// The id of a control, 0 when it has none.
int control_id(const QWidget* control);
// The first control with id below root (root itself included); null if none.
QWidget* find_control(const QWidget* root, int id);
template <class T>
T* find_control_as(const QWidget* root, int id) {
  return dynamic_cast<T*>(find_control(root, id));
}

// One exchange pass between the controls of a dialog and its stored values.
// A routine that finds a bad entry calls fail(): the pass stops storing, and
// the failing control takes the focus with its text selected.
class DataExchange {
 public:
  DataExchange(QWidget* host, bool saving) : host_(host), saving_(saving) {}
  bool saving() const { return saving_; }
  bool failed() const { return failed_ != nullptr; }
  // The control of id (remembered as the one a failure names); null when
  // the host has none or the pass has failed already.
  QWidget* prepare(int id);
  void fail();
  QWidget* failed_control() const { return failed_; }

 private:
  QWidget* host_;
  bool saving_;
  QWidget* last_ = nullptr;
  QWidget* failed_ = nullptr;
};

// Exchange routines (line edits, combo boxes, check boxes, radio groups).
void ddx_text(DataExchange& dx, int id, QString& value);
// A signed decimal number; a bad entry shows "enter an integer" and fails.
void ddx_int(DataExchange& dx, int id, int32_t& value);
// 0 off, 1 on, 2 indeterminate.
void ddx_check(DataExchange& dx, int id, int& state);
// The index of the checked button among the radio buttons first_id, first_id+1, ...
void ddx_radio(DataExchange& dx, int first_id, int& index);
void ddx_combo_index(DataExchange& dx, int id, int& index);
// Range check of a value just saved; shows "enter a number from A to B".
void ddv_min_max(DataExchange& dx, int32_t value, int32_t min, int32_t max);
// Text length check of a value just saved.
void ddv_max_chars(DataExchange& dx, const QString& value, int max_chars);

// The pending-field step of a dialog or page. A registered field is checked
// when the focus leaves it (not when it goes to an exempt control such as
// Cancel, or leaves the window) and before OK, Apply, tab or category
// changes; a failing field becomes pending: the focus goes back to it with
// its text selected and other fields skip their checks until it passes.
class FieldGuard {
 public:
  // A check returns an empty text when the field is acceptable (it may then
  // store it), else the message to show.
  using Check = std::function<QString(const QString& text)>;

  explicit FieldGuard(QWidget* host);
  ~FieldGuard();
  FieldGuard(const FieldGuard&) = delete;
  FieldGuard& operator=(const FieldGuard&) = delete;

  void add(QWidget* field, Check check);
  // Focus that moves to this control skips the check (the Cancel button).
  void add_exempt(QWidget* control);
  // The window within which a focus move runs the check (the owner by
  // default): a page inside a dialog checks when the focus goes to the
  // dialog's other controls, not when it goes to the dialog itself.
  void set_host(QWidget* host) { host_ = host; }
  // The step itself: checks the pending field, else the focused field of
  // the host; false when it failed (the focus is back on that field).
  bool commit();
  QWidget* pending() const { return pending_; }
  // A failing check's part of a line edit's text to select when the field
  // gets the focus back (all of it otherwise); set by the check itself.
  void select_part(QWidget* field, int start, int length);

 private:
  class Filter;
  friend class Filter;
  bool check_field(QWidget* field, bool show_now);
  void refocus(QWidget* field);
  QWidget* host_;
  std::unique_ptr<Filter> filter_;
  std::map<QWidget*, Check> checks_;
  std::vector<QPointer<QWidget>> exempt_;
  QPointer<QWidget> pending_;
  QString pending_text_;
  QWidget* part_field_ = nullptr;
  int part_start_ = 0, part_length_ = 0;
  bool checking_ = false;
};

// The part that dialogs and property pages share: controls built once, the
// exchange, the field guard.
class ExchangeHost {
 public:
  explicit ExchangeHost(QWidget* self) : self_(self), guard_(self) {}
  virtual ~ExchangeHost() = default;

  // Runs the exchange in one direction; false when a routine failed (the
  // failing control then has the focus with its text selected).
  bool update_data(bool save);
  FieldGuard& guard() { return guard_; }
  bool created() const { return created_; }

 protected:
  // Builds the controls (once, when first shown).
  virtual void build() {}
  virtual void do_data_exchange(DataExchange& dx) { (void)dx; }
  void ensure_built();

 private:
  QWidget* self_;
  FieldGuard guard_;
  bool created_ = false;
};

// Answers the next modal dialog run through Dialog::do_modal or a property
// sheet: the hook runs inside the dialog's own loop once it is shown.
void push_modal_hook(std::function<void(QDialog*)> hook);
// Answers the next modal dialog of that control id only, whoever opens it
// and whatever other dialogs come first (before the hooks above).
void push_modal_hook_for(int control_id, std::function<void(QDialog*)> hook);
// Takes back the hook pushed last (no dialog came for it); false when none
// is pushed.
bool drop_last_modal_hook();
// The lines that show a wizard's current page (the page of its stacked
// widget): "page ID back on|off next on|off finish on|off", then for each
// shown control with an id "  ID list A [B] C" (a combo, the current entry
// in brackets), "  ID TEXT on|off" (a check or radio button), "  ID
// "TEXT"" (a line edit) or "  ID TEXT" (a label).
std::vector<std::string> wizard_page_lines(QDialog* wizard, int back_id, int next_id, int finish_id);
// Runs a QDialog modally, applying the next modal hook when there is one.
int run_modal(QDialog* dialog);
// A static text's mnemonic ("&Start address:") moves to the control after
// it in the tab order, as on a dialog template: every label of the tree
// that has one and no buddy gets that control as its buddy (its '&' then
// underlines its letter instead of showing).
void bind_label_mnemonics(QWidget* dialog);
// Applies the next modal hook to a dialog already in its own modal loop (a
// control's dialog that its site is shown); false when no hook is pushed.
bool apply_next_modal_hook(QDialog* dialog);

class Dialog : public QDialog, public ExchangeHost {
 public:
  explicit Dialog(QWidget* parent = nullptr);

  // Builds, initialises and runs the dialog; the result is kIdOk or
  // kIdCancel (or what end_dialog was given).
  int do_modal();
  void end_dialog(int result);

  // OK and Cancel buttons with their ids, laid out by the caller.
  QPushButton* ok_button();
  QPushButton* cancel_button();

 protected:
  // After build: the controls are filled from the stored values.
  virtual bool on_init_dialog();
  // OK: the pending-field step, the exchange, then the dialog closes.
  virtual void on_ok();
  virtual void on_cancel();

  void accept() override { on_ok(); }
  void reject() override { on_cancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool initialised_ = false;
};

}  // namespace kzui
