// The control module's small dialogs: CKeyNavDialog, the base of its
// modeless dialogs (a keyboard table that Enter, Space, Tab and Alt-letter
// mnemonics follow), the application event filter that routes Tab and Alt
// keys to the active one of them (in place of a message hook), the jump
// dialog 308 and the message dialog 302.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;

namespace kzedctl {

class EditorControl;

class CKeyNavDialog : public QDialog {
 public:
  // Kinds of the table's entries.
  enum : uint8_t { kPushButton = 0, kCheckBox = 1, kToggle = 2, kFocusOnly = 3 };
  struct Entry {
    QWidget* window = nullptr;
    uint8_t kind = kFocusOnly;
    char letter = 0;  // the Alt mnemonic, 0 for none
  };

  CKeyNavDialog(EditorControl* owner, QWidget* parent);
  ~CKeyNavDialog() override;

  EditorControl* owner() const { return owner_; }
  void add_entry(QWidget* window, uint8_t kind, char letter = 0) { table_.push_back({window, kind, letter}); }
  // A key of the dialog: Tab (Shift for back), Enter, Space, or an Alt
  // letter; true when the table handled it.
  bool navigate(int qt_key, Qt::KeyboardModifiers modifiers);

  // Installs the application filter once (the module's start-up).
  static void install_filter();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int focus_index() const;
  static void press(QWidget* w);

  EditorControl* owner_;
  std::vector<Entry> table_;
};

// The jump dialog (template 308, modeless): a line number 1..0x7FFFFFFF.
class JumpDialog : public CKeyNavDialog {
 public:
  enum : int { kIdHelp = 9 };
  explicit JumpDialog(EditorControl* owner);
  QLineEdit* line_field() const { return line_; }

 private:
  void on_ok();
  QLineEdit* line_;
};

// The message dialog (template 302): a read-only text (1003) and the icon
// of the level (1001): 64 and above information, 48-63 exclamation, 32-47
// question, below 32 stop.
int ShowMessageDialog(QWidget* parent, const std::string& sjis_text, uint32_t level);

}  // namespace kzedctl
