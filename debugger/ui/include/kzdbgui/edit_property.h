// kzdbgui/edit_property.h: the edit-property sheet. One page by the kind
// of object under the caret: a source file (tab size, move to another
// directory), the load module file, a symbol, a variable (its data size),
// a module, or a file of the project's file tree. The caller fills the
// page, runs the sheet modally and reads the variable page afterwards.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzui/sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Sheet kinds.
enum EditPropertyKind : int {
  kPropSource = 0, kPropAbsolute = 1, kPropSymbol = 2, kPropVariable = 3, kPropModule = 4, kPropFile = 6
};

// The source page (the last active source window's file) and the file
// page (the caller's full path) share dialog 2124.
class CEditPropertySourcePage : public kzui::PropertyPage {
 public:
  explicit CEditPropertySourcePage(bool filePage);
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;
  void OnTabChanged();
  void OnDirChanged();
  void OnBrowseDir();

  std::string m_strFileName, m_strDirectory, m_strSize, m_strTime, m_strFullPath;
  int m_bTabChanged = 0, m_bDirChanged = 0;
  std::vector<uint16_t> m_tabSizes;

 protected:
  void build() override;
  void do_data_exchange(kzui::DataExchange& dx) override;

 private:
  bool applyDirectory();
  bool filePage_;
  QComboBox* tab_ = nullptr;
  QLineEdit* dir_ = nullptr;
  QLabel *name_ = nullptr, *size_ = nullptr, *time_ = nullptr;
  bool loading_ = false;
};

class CEditPropertyAbsolutePage : public kzui::PropertyPage {
 public:
  CEditPropertyAbsolutePage();
  bool on_init_dialog() override;
  std::string m_strFileName, m_strSize, m_strTime;

 protected:
  void build() override;
};

class CEditPropertySymbolPage : public kzui::PropertyPage {
 public:
  CEditPropertySymbolPage();
  bool on_init_dialog() override;
  std::string m_strName, m_strScope, m_strStorage, m_strAddress;

 protected:
  void build() override;
};

class CEditPropertyVariablePage : public kzui::PropertyPage {
 public:
  CEditPropertyVariablePage();
  bool on_init_dialog() override;
  bool on_apply() override;
  // Data size codes 0, 1, 2, 3, 5, 6 as type indexes 0-5 (others 0).
  void SetType(int code);
  int GetType() const;
  int m_nRadix = 16, m_bTypeFixed = 0, m_nType = 0;
  std::string m_strExpression, m_strValue, m_strAddress;

 protected:
  void build() override;

 private:
  QComboBox* type_ = nullptr;
};

class CEditPropertyModulePage : public kzui::PropertyPage {
 public:
  CEditPropertyModulePage();
  bool on_init_dialog() override;
  std::string m_strModule;

 protected:
  void build() override;
};

class CEditPropertySheet : public kzui::PropertySheet {
 public:
  // The page of the kind (kinds 5 and above 6 have none) under the caption.
  CEditPropertySheet(int kind, uint32_t captionId, QWidget* parent = nullptr);
  ~CEditPropertySheet() override;

  CEditPropertySourcePage m_source{false};
  CEditPropertyAbsolutePage m_absolute;
  CEditPropertySymbolPage m_symbol;
  CEditPropertyVariablePage m_variable;
  CEditPropertyModulePage m_module;
  CEditPropertySourcePage m_file{true};
  int m_bCloseOnly = 0;
};

// Runs the sheet of a kind; the file page gets the full path. 1 on OK.
int RunEditPropertySheet(int kind, uint32_t captionId, const std::string& fullPath);
// Runs a sheet its caller filled, modally: 1 on OK (the caller reads the
// pages afterwards).
int RunEditPropertySheet(CEditPropertySheet& sheet);
// Tests answer the sheet in place of the user (empty: the sheet runs).
std::function<int(CEditPropertySheet& sheet)>& EditPropertySheetAnswer();

// A file dialog listing files of that name; the directory of the chosen
// one (with its final separator) into *dir, empty when cancelled. 0.
int AskDirByFile(const std::string& name, std::string* dir);
