// The key definition dialog, the menu list and the hot-key field they use.
#pragma once

#include <QLineEdit>

#include <string>

#include "kzshell/keys.h"

namespace kzshell {

class ShellApp;

// A field that records one key press with Shift and Ctrl. Combinations
// without a modifier or with Alt are taken as Ctrl plus the key; F1 is
// recorded like any other key instead of asking for help. Backspace,
// Delete and Space alone clear the field.
class HotKeyField : public QLineEdit {
 public:
  explicit HotKeyField(QWidget* parent = nullptr);
  KeyStroke hot_key() const { return key_; }
  void set_hot_key(const KeyStroke& key);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  KeyStroke key_;
};

// The explanation of a command: its string (the English twin for a built-in
// function in English), cut at the first line break.
std::string command_explanation(ShellApp& app, int32_t id);

// The key definition dialog (1330); all = also the hidden functions.
int show_key_definition(ShellApp& app, bool all);

// The menu list (1332): on OK the chosen function's name and explanation,
// and true; else false and both are left alone.
bool select_menu_function(ShellApp& app, std::string& name, std::string& explanation);

}  // namespace kzshell
