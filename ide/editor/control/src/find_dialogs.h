// The control's find and replace dialog (template 305; find or replace
// mode) and its tag-list dialog (template 304): modeless, on CKeyNavDialog.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kzedctl {

class FindReplaceDialog : public CKeyNavDialog {
 public:
  FindReplaceDialog(EditorControl* owner, bool replace);
  bool replace_mode() const { return replace_; }
  // Reloads the values from the control's find properties.
  void load();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  uint8_t bits() const;
  void enable();
  void find_next();
  void all();
  void replace_one();
  void close_dialog();

  bool replace_;
  QLineEdit* find_ = nullptr;
  QLineEdit* rep_ = nullptr;
  QCheckBox* checks_[4] = {};
  QRadioButton *up_ = nullptr, *down_ = nullptr;
  QRadioButton* pos_[3] = {};
  QPushButton *next_ = nullptr, *all_ = nullptr, *replace_button_ = nullptr;
};

class TagListDialog : public CKeyNavDialog {
 public:
  explicit TagListDialog(EditorControl* owner);
  // A notice of the mark list: added, removed (0-based line) or cleared.
  void notice(int code, uint32_t line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void add_line(uint32_t n);
  void states();
  void close_dialog();
  QListWidget* list_ = nullptr;
  QPushButton *release_ = nullptr, *release_all_ = nullptr;
};

}  // namespace kzedctl
