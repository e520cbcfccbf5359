// kzdbgui/cmd_dialogs.h: the command window's output settings dialog
// (2148) and the simulated external interrupts dialog (2248).
#pragma once

class QBoxLayout;
class QKeyEvent;

#include <QString>

#include <cstdint>
#include <string>

#include "kzdbg/value_field.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class CPortTable;
class QComboBox;
class QListWidget;
class QPushButton;

inline constexpr uint32_t kLogOutputDlgId = 2148, kSetupIntDlgId = 2248;

// Gives a control its id for both exchanges (the dialog's and the value
// fields', which find controls by object name).
template <class W>
W* DebWithId(W* w, int id) {
  kzui::set_control_id(w, id);
  w->setObjectName(QString::number(id));
  return w;
}

// The OK and "ｷｬﾝｾﾙ" buttons of a dialog in a row at the right of the
// layout's end, OK the default.
void DebOkCancelRow(kzui::Dialog* dialog, QBoxLayout* layout);

// A sheet with only a close button (OK and Apply hidden, Cancel labelled
// "閉じる") whose pages change their tables at once; Enter still applies,
// which the active page takes as its Add.
class DebCloseSheet : public kzui::PropertySheet {
 public:
  DebCloseSheet(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// "出力設定": logging on or off (radios 2851/2852) and the logged messages
// shown or not (2854/2855). The caller sets the two indexes and reads them
// after OK; without a log file "有効(&E)" is disabled.
class CLogOutputDlg : public kzui::Dialog {
 public:
  explicit CLogOutputDlg(const std::string& logName, QWidget* parent = nullptr);
  int m_nState = 0;   // 0 enabled, 1 disabled
  int m_nOutput = 0;  // 0 display, 1 do not display

 protected:
  void build() override;
  void do_data_exchange(kzui::DataExchange& dx) override;
  bool on_init_dialog() override;

 private:
  std::string m_strLogName;
  int m_bHasName = 0;
};

// "割り込み": lists, adds and deletes the simulated external interrupts of
// the port table, shown as vector numbers (entry + the first vector).
class CSetupIntDlg : public kzui::Dialog {
 public:
  // The table and first vector of the session by default.
  explicit CSetupIntDlg(QWidget* parent = nullptr, CPortTable* table = nullptr, int32_t firstVector = -1);
  // The list's lines as shown.
  static std::string FormatLine(uint32_t vector, uint32_t kind, uint32_t cycles);
  void OnAdd();
  void OnDelete();
  void OnListChange();
  QListWidget* List() const { return m_pList; }

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  void refill();
  bool readFields();
  void showFields();
  CPortTable* m_pTable;
  int32_t m_nIntCount = 0;
  uint32_t m_nFirstVector = 0;
  QListWidget* m_pList = nullptr;
  QComboBox* m_pTiming = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pDelete = nullptr;
  CExprValueEx m_number{0, 1};
  CExprValueEx m_cycles{0, 1};
};
