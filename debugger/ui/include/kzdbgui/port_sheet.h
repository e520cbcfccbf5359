// kzdbgui/port_sheet.h: the I/O port setting sheet "I/Oﾎﾟｰﾄ設定": an
// input page and an output page listing, adding and deleting the
// simulator's ports in the core's port table (every change at once).
#pragma once

#include <string>

#include "kzdbg/setting_helpers.h"
#include "kzdbg/value_field.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzui/sheet.h"

class QComboBox;
class QListWidget;
class QPushButton;
class CPortTable;
class CSetupPortSheet;
struct IoPortSlot;

class CSetupPortPage : public kzui::PropertyPage {
 public:
  CSetupPortPage(bool output, CSetupPortSheet* sheet);
  bool IsOutput() const { return m_output; }
  void OnAdd();
  void OnDelete();
  void OnSelChange();
  void OnSource();
  void OnKind();
  void OnBrowse();
  void Refill();
  QListWidget* List() const { return m_pList; }
  // Loads the controls from the fields (false) or reads them back (true).
  bool Exchange(bool save);
  // The control of an input-page id on this page.
  int Id(int inputId) const;

  CExprValue m_address;
  CExprValueEx m_mask{0, 1};
  CExprValueEx m_cycles{0, 1};
  CTextField m_fileName;
  int m_source = 0;  // 0 terminal, 1 file
  int m_kind = 0;    // 0 ASCII, 1 binary
  int m_size = 0;    // 0 byte, 1 half-word, 2 word

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_set_active() override;
  bool on_kill_active() override;
  bool on_apply() override;

 private:
  void enableStates();
  bool m_output;
  CSetupPortSheet* m_pOwner;
  QListWidget* m_pList = nullptr;
  QComboBox* m_pSize = nullptr;
  QPushButton* m_pDelete = nullptr;
};

class CSetupPortSheet : public DebCloseSheet {
 public:
  // page: the page active at the start (0 input, 1 output).
  explicit CSetupPortSheet(CPortTable* table = nullptr, QWidget* parent = nullptr, int page = 0);
  CSetupPortPage* Page(int index) const { return m_pages[index]; }
  CPortTable* Table() const { return m_pTable; }
  CSetupPortPage* m_pActivePort = nullptr;

 private:
  CPortTable* m_pTable;
  CSetupPortPage* m_pages[2];
};

// The list line of a port (the size word by kind and access size).
std::string PortSheetLine(const IoPortSlot& port, bool output);
