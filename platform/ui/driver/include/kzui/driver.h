// The dialog driver of the GUI tests: finds controls by id, types, clicks,
// chooses, presses OK and Cancel with real input events, answers the next
// modal dialog or message box, and reads back what a dialog shows. A step
// that cannot be done records the reason in error() and returns false.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace kzui {

class ScriptedMessageBox;

// Lets queued events (posted calls, deferred messages) run.
void process_events(int rounds = 3);

class DialogDriver {
 public:
  explicit DialogDriver(QWidget* root);

  QWidget* root() const { return root_; }
  // The control with id; null (and an error) when missing.
  QWidget* control(int id);

  // Gives the control the focus as a click would, selects its text and
  // types the text key by key.
  bool type(int id, const QString& text);
  // A mouse click on a button, check box or other control.
  bool click(int id);
  // A key press on the focused control (Tab, Return, Escape, ...).
  bool key(int qt_key, int modifiers = 0);
  // Chooses an item of a combo box or list by its text or index.
  bool choose(int id, const QString& item);
  bool choose(int id, int index);
  bool ok();
  bool cancel();

  QString text(int id);
  bool has_focus(int id);
  // True when the control's whole text is selected.
  bool all_selected(int id);
  // True while the driven dialog is shown.
  bool open() const;

  // The next modal dialog run through the framework is handed to answer
  // (inside its own loop), which drives it and closes it.
  static void answer_next_modal(std::function<void(QDialog*)> answer);

  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& why);
  QWidget* root_;
  std::string error_;
};

}  // namespace kzui
