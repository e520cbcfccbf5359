// kzdbgui/memdlgs.h: the dialogs of the memory and register windows: the
// memory operation sheet (fill and copy pages), the search, compare and
// memory edit dialogs (modeless, one object each per session), the memory
// display setting, and the register selection and register edit dialogs.
// They read the memory window's panes through MemWndPanes, which the
// memory window installs, and refresh the windows through the window
// manager.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/setting_helpers.h"
#include "kzdbg/value_field.h"
#include "kzdbgmod/dialogs.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

inline constexpr uint32_t kMemWndKind = 0x1004;

// The memory window's panes as the dialogs see them. Pane -1 is the
// document's current pane, 0 the upper and 1 the lower one. Units: 0 bit,
// 1 byte, 2 halfword, 3 word, 4 doubleword, 5 sixteen bytes.
class MemWndPanes {
 public:
  virtual ~MemWndPanes() = default;
  virtual bool HasPane(int pane) = 0;
  // The first and the last address the pane shows.
  virtual TargetAddress PaneStart(int pane) = 0;
  virtual uint32_t PaneEnd(int pane) = 0;
  virtual int PaneUnit(int pane) = 0;
  virtual int PaneAscii(int pane) = 0;
  virtual int PaneLineBytes(int pane) = 0;
  virtual TargetAddress PaneCaret(int pane) = 0;
  // The selected range; false (nothing changed) without a selection.
  virtual bool PaneSelection(int pane, TargetAddress* start, uint32_t* end) {
    (void)pane, (void)start, (void)end;
    return false;
  }
  // The caret on the address, selected and scrolled into view.
  virtual void SelectAddress(int pane, const TargetAddress& address) = 0;
  // The range selected; false when the pane cannot show it.
  virtual bool SelectRange(int pane, const TargetAddress& start, uint32_t end) = 0;
  // Unit, character column and bytes per line (0 automatic): a pending
  // edit dropped, the caret on the start address in the new unit.
  virtual void SetDisplay(int pane, int unit, int ascii, int lineBytes) = 0;
  virtual void ScrollToCaret(int pane) = 0;
  // A second pane below the first at half the height; the second pane
  // removed. 1 when done.
  virtual int SplitPanes() = 0;
  virtual int DeletePane() = 0;
};
void SetMemWndPanes(MemWndPanes* panes);
MemWndPanes* GetMemWndPanes();
// The memory window's document is open and has the pane.
bool MemWndHasPane(int pane);
// Opens the memory window (the request's address when one is given).
void MemWndOpen(const TargetAddress* address);

// The data types of the fill, search and edit fields: byte, halfword,
// word, doubleword, ASCII (the element sizes 1, 2, 4, 8 and 1).
inline constexpr int kMemTypeAscii = 4;
int MemTypeSize(int type);
// The data type of a display unit (1-4; others byte).
int MemTypeOfUnit(int unit);
// The pattern of a list or a text in the target's byte order, as long as
// its input needs.
std::vector<uint8_t> MemPattern(int type, const CExprValueList& list, const std::string& text);
// Reads one value of the type's size at the address into the list (an
// 8-byte value as two words); false (errors cleared) when it is unreadable.
bool MemReadIntoList(int type, const TargetAddress& address, CExprValueList& list);
// The status pane's message.
void MemSetStatusText(const std::string& text);
// The message the status pane shows now (empty without a main window).
std::string MemGetStatusText();

// The base of these dialogs: controls carry their id as object name and
// as control id.
template <class T>
T* DebControl(T* w, int id) {
  DebNameControl(w, id);
  return w;
}

// ---- Memory operation sheet -----------------------------------------------------------------

class CViewMemFillPage : public kzui::PropertyPage {
 public:
  CViewMemFillPage();
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;
  void OnTypeChanged();

  CValueField m_start, m_end;
  CTextField m_text;
  CValueList m_data;
  int m_type = 0;

 protected:
  void build() override;

 private:
  bool exchange(bool save);
};

class CViewMemCopyPage : public kzui::PropertyPage {
 public:
  CViewMemCopyPage();
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

  CValueField m_srcStart, m_srcEnd, m_dest;

 protected:
  void build() override;

 private:
  bool exchange(bool save);
};

class CViewMemSheet : public kzui::PropertySheet {
 public:
  // caption: a string id; first: the page shown first (0 fill, 1 copy).
  CViewMemSheet(uint32_t caption, QWidget* parent, int first);
  CViewMemFillPage m_fill;
  CViewMemCopyPage m_copy;

 protected:
  void showEvent(QShowEvent* event) override;
};
// The openers of commands 35430 (page 0), 35431 (1, the fill page) and
// 35432 (2, the copy page): 0 after the sheet closed, -1 when the page
// could not be made active.
int RunMemorySheet(int command);

// ---- Search and compare -------------------------------------------------------------------

class CDebToolDialog : public kzui::Dialog {
 public:
  using kzui::Dialog::Dialog;
  // Shows the dialog: made and centred when it is not open, else focused.
  void ShowTool();
  int m_bOpen = 0;

 protected:
  void on_cancel() override;

 private:
  int m_bShownBefore = 0;
};

class CMemSearchDlg : public CDebToolDialog {
 public:
  CMemSearchDlg();
  bool on_init_dialog() override;
  void OnTypeChanged();
  void OnFindNext();

  CValueField m_start, m_end;
  CExprValueEx m_skip;
  CValueList m_data;
  CTextField m_text;
  CValueField m_next;
  int m_type = 0;

 protected:
  void build() override;

 private:
  bool exchange(bool save);
};

class CMemCompareDlg : public CDebToolDialog {
 public:
  CMemCompareDlg();
  bool on_init_dialog() override;
  void OnCompareNext();

  int m_bSplit = 1;
  CValueField m_srcStart, m_srcEnd, m_dest;
  int m_bEdited = 0;
  CValueField m_nextSrc, m_nextDest;

 protected:
  void build() override;

 private:
  bool exchange(bool save);
};

class CMemEditDlg : public CDebToolDialog {
 public:
  CMemEditDlg();
  bool on_init_dialog() override;
  void OnUpdate();
  void OnFormatChanged();

  CValueField m_address;
  CExprValueEx m_data;
  TargetAddress m_current{};
  ExprValue m_value{};
  int m_format = -1;

 protected:
  void build() override;

 private:
  void setFormat(int format);
  // Reads the value at the current address into the fields; false (errors
  // shown) when it is unreadable.
  bool readCurrent();
  void writeFields(bool readOk);
};

class CMemDisplayDlg : public kzui::Dialog {
 public:
  CMemDisplayDlg();
  bool on_init_dialog() override;
  void on_ok() override;

  int m_bAscii = 1;
  int m_unit = 1;
  int m_lineBytes = 0;

 protected:
  void build() override;
};

// The session's modeless dialogs (made at the session start, freed at its
// end); null outside a session.
CMemSearchDlg* MemSearchDialog();
CMemCompareDlg* MemCompareDialog();
CMemEditDlg* MemEditDialog();
void MemToolDialogsCreate();
void MemToolDialogsDelete();

// ---- Register window dialogs ---------------------------------------------------------------

class CRegSelectDlg : public kzui::Dialog {
 public:
  CRegSelectDlg();
  bool on_init_dialog() override;
  void on_ok() override;
  void OnAdd();
  void OnDelete();
  void OnReset();

  std::vector<uint8_t> m_shown;
  std::vector<int> m_rowMap;
  std::vector<const void*> m_desc;

 protected:
  void build() override;

 private:
  void refillShown();
};

class CRegEditDlg : public kzui::Dialog {
 public:
  CRegEditDlg();
  bool on_init_dialog() override;
  void on_ok() override;
  void OnRegisterChanged();

  CExprValueEx m_value;
  std::vector<const void*> m_desc;

 protected:
  void build() override;

 private:
  void readSelected();
};

// The dialogs of this file behind the dialog seam: true when `which` is
// one of them (the answer in *result).
bool ShowMemRegDialog(DebDialog which, DebDialogData& data, int* result);
