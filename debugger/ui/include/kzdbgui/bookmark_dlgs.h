// kzdbgui/bookmark_dlgs.h: the bookmark sheet (a source page and a memory
// page over the bookmark store of the settings) and the bookmark dialog
// that enters or changes one memory mark. Every change is made at once and
// the source or memory windows are refreshed after it.
#pragma once

#include <QComboBox>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "kzdbg/value_field.h"
#include "kzdbgmod/dialogs.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

// The preset of the bookmark dialog (the flags of the bookmark-setting
// request: 1 name, 2 replace the mark at the range's start, 4 variable
// name, 16 range, 32 colour).
struct BookMarkPreset {
  uint32_t flags = 0;
  std::string name;
  int replace = 0;
  std::string variable;
  TargetAddress start{};
  uint32_t end = 0;
  uint32_t colour = 0;
};
// Runs the bookmark dialog: 1 OK, 0 Cancel.
int RunBookMarkDlg(const BookMarkPreset& preset);
// Where the memory page's Add and Change send their preset: the core's
// bookmark-setting command in the module (it names an unnamed range after
// the variable that fills it); the dialog itself when none is set.
void SetBookMarkSetRoute(std::function<int(const BookMarkPreset&)> route);

class CEditBookMarkSrcPage : public kzui::PropertyPage {
 public:
  CEditBookMarkSrcPage();
  bool on_init_dialog() override;
  void RefillList();
  void UpdateButtons();
  void OnAdd();
  void OnDelete();
  void OnDeleteAll();
  void OnJump();
  // The name of an item edited in place.
  void OnLabelEdited(QTreeWidgetItem* item, int column);

  std::string m_strPosition;

 protected:
  void build() override;

 private:
  bool m_filling = false;
};

class CEditBookMarkMemPage : public kzui::PropertyPage {
 public:
  CEditBookMarkMemPage();
  bool on_init_dialog() override;
  void RefillList();
  void UpdateButtons();
  void OnAdd();
  void OnChange();
  void OnDelete();
  void OnDeleteAll();
  void OnJump();
  void OnLabelEdited(QTreeWidgetItem* item, int column);

  TargetAddress m_start{};
  uint32_t m_end = 0;

 protected:
  void build() override;

 private:
  bool m_filling = false;
};

class CEditBookMarkSheet : public kzui::PropertySheet {
 public:
  // first: 0 the source page, 1 the memory page.
  CEditBookMarkSheet(uint32_t caption, QWidget* parent, int first);
  // The first page made active, then the sheet run: its result, or -1
  // when the page could not be made active.
  int Run();
  CEditBookMarkSrcPage m_src;
  CEditBookMarkMemPage m_mem;

 private:
  int first_ = 0;
};

class CBookMarkDlg : public kzui::Dialog {
 public:
  explicit CBookMarkDlg(QWidget* parent = nullptr);
  bool on_init_dialog() override;
  void on_ok() override;
  void UpdateRangeLayout();
  void OnStartTextChanged(const std::string& text);

  int m_nMode = 0;  // 0 address, 1 symbol
  CExprValue m_start, m_end;
  std::string m_strName, m_strVariable, m_strPrevStart;
  uint32_t m_colour = 0;
  TargetAddress m_entryStart{};
  uint32_t m_entryEnd = 0;
  int m_bReplace = 0;

 protected:
  void build() override;

 private:
  void fail(uint16_t code, int id);
};

// The sheet and the dialog behind the dialog seam: true when `which` is
// one of them (the answer in *result).
bool ShowBookmarkDialog(DebDialog which, DebDialogData& data, int* result);
