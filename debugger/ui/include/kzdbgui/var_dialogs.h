// kzdbgui/var_dialogs.h: the three small modal dialogs of the variable
// windows and the core: the variable edit dialog (2144, a new value of one
// variable), the array expansion dialog (2150, the range of elements to
// show) and the watch setting dialog (2147, an expression, its mode and the
// watch window). Each is built, run and discarded by its caller, which sets
// the fields before DoModal and reads them after OK. Controls carry their
// ids as object names.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "kzdbg/setting_helpers.h"
#include "kzdbg/value_field.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Shared by the three: DoModal runs OnInitDialog and the modal loop (or
// the next modal hook of the platform layer); OnOK validates.
class CVarDialogBase : public QDialog {
 public:
  // 1 OK, 2 Cancel.
  int DoModal();
  virtual bool OnInitDialog() = 0;
  virtual void OnOK() = 0;
  // The answer once the dialog ended: 1 OK, 2 Cancel, 0 still open.
  int Ended() const { return ended_; }

 protected:
  explicit CVarDialogBase(uint32_t id, uint32_t captionId, const char* caption);
  void EndDialog(int result);
  void accept() override { OnOK(); }
  void reject() override { EndDialog(2); }
  QLineEdit* addEdit(uint32_t labelId, const char* label, uint32_t editId);
  class QFormLayout* form_ = nullptr;

 private:
  void OrderFocus();
  class QDialogButtonBox* buttons_ = nullptr;
  bool buttonsLast_ = false;
  int ended_ = 0;
};

// Dialog 2144 "変数の編集".
class CVarEditDlg : public CVarDialogBase {
 public:
  CVarEditDlg();
  bool OnInitDialog() override;
  void OnOK() override;
  CExprValueEx m_value;
  std::string m_name;
};

// Dialog 2150 "配列の展開".
class CArrayRangeDlg : public CVarDialogBase {
 public:
  // running gives the running state the dialog compares between its start
  // and OK (null: the core's executing flag).
  explicit CArrayRangeDlg(int (*running)() = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  CExprValueEx m_start, m_end;
  std::string m_text;
  uint32_t m_count = 1;
  int32_t m_running = 0;

 private:
  int (*running_)();
};

// Dialog 2147 "ｳｫｯﾁ設定".
class CWatchSetDlg : public CVarDialogBase {
 public:
  CWatchSetDlg();
  bool OnInitDialog() override;
  void OnOK() override;
  CTextField m_expression;
  uint32_t m_mode = 0;   // 0 automatic, 1 C, 2 assembler
  uint32_t m_watch = 0;  // 0-3: watch windows 1-4

 private:
  QComboBox* mode_ = nullptr;
  QComboBox* watch_ = nullptr;
};


// The variable tree's questions answered by these dialogs. The range
// dialog offers *start..*end of count elements under the text and returns
// the user's range on OK. The edit dialog shows the name and a value field
// of the item's size index (0-4 integers of 1, 2, 4, 8, 16 bytes, 5 and 6
// floating values of 4 and 8) in the radix (0: the engine's default, 10
// for floating values); it holds the raw word when one is given, else the
// value text, and returns the typed value formatted in the field on OK.
bool VarAskElementRange(const std::string& text, uint32_t count, int32_t* start, int32_t* end);
bool VarAskValue(const std::string& name, int sizeIndex, int radix, const uint32_t* raw, std::string* value);
