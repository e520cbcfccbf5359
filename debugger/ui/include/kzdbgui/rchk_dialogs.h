// kzdbgui/rchk_dialogs.h: the RAM checker window's dialogs: the channel
// list 2176 (CRChkSetDlg), the log file 2177 (CRChkFileDlg) and the
// viewer's log choice 2178 (CRChkViewerDlg), over the window's engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbgui/var_dialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class RChkEngine;

// "設定": the channels as rows (address, size, symbol, attribute); OK sets
// the rows' channels and cancels the rest. The two interval fields are
// shown disabled; the caller presets and reads them.
class CRChkSetDlg : public CVarDialogBase {
 public:
  explicit CRChkSetDlg(RChkEngine& engine);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnDelete();
  void OnUp();
  void OnDown();
  void OnAccessCheck(bool read);
  void UpdateButtons();
  // Row operations: the address text of a row, its size index, attribute.
  void AddRow(uint32_t address, int size, uint32_t attribute);
  void InsertRow(int index, const std::string& addressText, int size, uint32_t attribute);
  bool GetRow(int index, uint32_t* address, int* size, uint32_t* attribute);
  void MoveRow(int from, int to);
  static const char* GetAttributeText(uint32_t attribute);
  int RowCount() const;

  uint32_t m_sampling = 0, m_monitoring = 0;
  int m_channels = 0;
  std::vector<uint32_t> m_attributes;

 private:
  // The value of an address text; false with the evaluator's error shown.
  bool eval(const std::string& text, uint32_t* value, bool show);
  std::vector<int> selectedRows() const;
  RChkEngine& engine_;
  QTreeWidget* list_ = nullptr;
  QLineEdit* address_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* read_ = nullptr;
  QCheckBox* write_ = nullptr;
  QPushButton *add_ = nullptr, *delete_ = nullptr, *up_ = nullptr, *down_ = nullptr;
  QLineEdit* sampling_ = nullptr;
  QLineEdit* monitoring_ = nullptr;
};

// "ﾌｧｲﾙ設定": the log file's name, its format and the automatic rename.
class CRChkFileDlg : public CVarDialogBase {
 public:
  explicit CRChkFileDlg(RChkEngine& engine);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnFormat(int csv);
  void OnBrowse();

  std::string m_name;
  bool m_rename = false;
  int m_format = 0;

 private:
  RChkEngine& engine_;
  QLineEdit* name_ = nullptr;
  QRadioButton* raw_ = nullptr;
  QRadioButton* csv_ = nullptr;
  QCheckBox* rename_ = nullptr;
};

// "ビューワの起動": the existing files of the configured log (itself, its
// continuations, its numbered files and theirs); 起動 returns the one
// chosen.
class CRChkViewerDlg : public CVarDialogBase {
 public:
  CRChkViewerDlg();
  bool OnInitDialog() override;
  void OnOK() override;
  std::vector<std::string> Files() const;

  std::string m_logName, m_chosen;

 private:
  QLineEdit* name_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* start_ = nullptr;
};

// The name with its extension (from the last '.' of the file-name part)
// replaced by ext.
std::string RChkReplaceExtension(const std::string& name, const std::string& ext);
// The existing log files of a configured name in the viewer's order; a
// relative name is looked for in folder (native, empty: the current one).
std::vector<std::string> RChkLogFiles(const std::string& name, const std::string& folder);
