// kzdbgui/pfm_dlgs.h: the performance measurement's two small dialogs:
// "ﾊﾟﾌｫｰﾏﾝｽ制御" (2229), whether the target breaks when the performance
// buffer is full, and "ﾊﾟﾌｫｰﾏﾝｽ表示設定" (2230), how the performance window
// divides the measured times into classes (automatically, or from a lower
// limit and an interval in timer units). Engine calls go through DlgEng();
// the display settings live in the environment settings.
#pragma once

#include <cstdint>
#include <string>

#include "kzui/dialog.h"

// The buffer-full choice both the control dialog and the sheet's mode page
// show: read from the mode (-1, errors shown, when it cannot be read),
// shown on the radio pair from first (neither for -1), sent as mode 1 for
// "do not break", else 2 (0, or nonzero with the errors shown).
int PfmReadBreakChoice();
void PfmShowBreakChoice(QWidget* page, int first, int choice);
int PfmTakeBreakChoice(QWidget* page, int first);
int PfmSendBreakChoice(int choice);

class CPfmCtrlDlg : public kzui::Dialog {
 public:
  explicit CPfmCtrlDlg(QWidget* parent = nullptr);
  int m_breakChoice = -1;  // 0 break, 1 do not break, -1 none

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
};

class CPfmDispDlg : public kzui::Dialog {
 public:
  explicit CPfmDispDlg(QWidget* parent = nullptr);
  int m_classChoice = 0;  // 0 automatic, 1 manual
  std::string m_lowerText, m_intervalText;
  int m_perfMode = 1, m_displayArea = 0;

  // A lower limit or interval text: 0 and its value, else the error code
  // (6 empty, out of range or not a number; 7 with a decimal point).
  static int CheckValue(const std::string& text, double low, double* value);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Exchange(bool save);
  void EnableManual(bool on);
};
