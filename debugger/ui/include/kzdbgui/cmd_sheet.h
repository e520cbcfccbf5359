// kzdbgui/cmd_sheet.h: the command substitution sheet "ｺﾏﾝﾄﾞ置換": one
// page each for the command language's aliases, debugger variables and
// macros, listing, adding and deleting them in the language's tables.
#pragma once

#include <string>

#include "kzdbgui/cmd_dialogs.h"
#include "kzui/sheet.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class CViewCmdSheet;

class CViewCmdPage : public kzui::PropertyPage {
 public:
  enum Kind { kAlias, kVariable, kMacro };
  CViewCmdPage(Kind kind, CViewCmdSheet* sheet);
  Kind PageKind() const { return m_kind; }
  void OnAdd();
  void OnDelete();
  void OnSelChange();
  void Refill();
  QListWidget* List() const { return m_pList; }
  QLineEdit* NameEdit() const { return m_pName; }
  QLineEdit* ValueEdit() const { return m_pValue; }
  QPlainTextEdit* CommandEdit() const { return m_pCommands; }

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_set_active() override;
  bool on_kill_active() override;
  bool on_apply() override;

 private:
  int count() const;
  std::string nameAt(int n) const;
  std::string lineValue(const std::string& name) const;
  int define(const std::string& name, const std::string& value);
  void remove(const char* name);  // null: all
  void focusName();
  Kind m_kind;
  CViewCmdSheet* m_pOwner;
  QListWidget* m_pList = nullptr;
  QLineEdit* m_pName = nullptr;
  QLineEdit* m_pValue = nullptr;
  QPlainTextEdit* m_pCommands = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pDelete = nullptr;
};

class CViewCmdSheet : public DebCloseSheet {
 public:
  explicit CViewCmdSheet(QWidget* parent = nullptr);
  CViewCmdPage* Page(int index) const { return m_pages[index]; }
  CViewCmdPage* m_pLastActive = nullptr;

 private:
  CViewCmdPage* m_pages[3];
};

// The list line of an entry: the name in 15 characters, a blank, the value.
std::string CmdSheetLine(const std::string& name, const std::string& value);
