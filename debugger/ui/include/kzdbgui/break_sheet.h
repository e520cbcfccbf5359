// kzdbgui/break_sheet.h: the break sheet "ﾌﾞﾚｰｸ" and its pages: the code
// and data break pages of the simulator and the monitor, the emulator's
// code break page (hardware, software, counted code events and event
// breaks) and data break page (two units), the shared break list routines,
// and the break, event and data watch detail dialogs, the event list and
// the ROM patch dialog. Every engine call goes through DlgEng().
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/dlg_engine.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class CRunBrkSheet;

// ---- Shared break list routines ----

// The column of each kind in the list of the page that used the routines
// last (-1 absent).
struct BreakListColumnMap {
  int state = -1, address = -1, access = -1, kind = -1, pass = -1, symbol = -1, condition = -1;
};
extern BreakListColumnMap BreakListColumns;

using BreakCountFn = int (DlgEngine::*)();
using BreakGetFn = int (DlgEngine::*)(int, UbBreakRecord*);
using BreakOpFn = int (DlgEngine::*)(const TargetAddress*);

// An address in hexadecimal digits without prefix.
std::string BreakAddressDigits(const TargetAddress& address);
// The symbol text of an address, empty (errors dropped) when none.
std::string BreakSymbolText(const TargetAddress& address);
// "%4s/%5s" of read and write.
std::string BreakAccessText(uint32_t access);
void FillBreakList(BreakCountFn count, BreakGetFn get, QTreeWidget* list);
int GetFirstSelectedRow(QTreeWidget* list, int* index);
bool ReadSelectedBreakRow(QTreeWidget* list, UbBreakRecord* record);
void ApplyToSelectedBreaks(BreakOpFn op, QTreeWidget* list);
int GetSelectedBreakAddress(QTreeWidget* list, TargetAddress* address);
// The number of selected rows.
int SelectedRowCount(QTreeWidget* list);

// ---- Pages ----

class CRunBrkPage : public kzui::PropertyPage {
 public:
  CRunBrkPage(const QString& title, CRunBrkSheet* sheet) : kzui::PropertyPage(title), m_pSheet(sheet) {}
  // 0 when the page showed its one selected break (in the source windows,
  // or the memory window for a data page), -1 when there is nothing.
  virtual int JumpToSelected();
  // The page's 設定: Enter on the active page runs it.
  virtual void OnSet() {}

 protected:
  // The list whose selected row the jump shows (none: nothing to show).
  virtual QTreeWidget* JumpList() const { return nullptr; }
  virtual bool JumpsToMemory() const { return false; }
  // The page becomes the sheet's active break page; the jump follows its list.
  bool on_set_active() override;
  // Enter (OK) on the active page sets its break and keeps the sheet open.
  bool on_apply() override;
  bool on_kill_active() override { return true; }
  CRunBrkSheet* Sheet() const { return m_pSheet; }
  void EnableJump(bool on);
  // The sheet's initial address text evaluated into the field (errors shown).
  void TakeInitialAddress(CExprValue& field);
  bool MakeActive();  // stores this page as the sheet's active break page
  bool IsActiveBreakPage() const;

 private:
  CRunBrkSheet* m_pSheet;
};

class CRunBrkCodePage : public CRunBrkPage {
 public:
  explicit CRunBrkCodePage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnDelete();
  void OnEnable();
  void OnDisable();
  void OnDeleteAll();
  void OnDetail();
  void OnListItemChanged();
  QTreeWidget* List() const { return m_pList; }

  CExprValue m_address;
  CExprValueEx m_passCount;

 protected:
  QTreeWidget* JumpList() const override { return m_pList; }
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  void RefreshList();
  void UpdateButtons();
  void SetColumnMap();
  void SelectionToFields();
  void LockForConditionMode();
  QTreeWidget* m_pList = nullptr;
  BreakListColumnMap m_columns;
  UbBreakRecord m_selection{};
  int m_mask = 0;
};

class CRunBrkDataPage : public CRunBrkPage {
 public:
  explicit CRunBrkDataPage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnDelete();
  void OnEnable();
  void OnDisable();
  void OnDeleteAll();
  void OnRead();
  void OnWrite();
  void OnListItemChanged();

  CExprValue m_address;
  int m_read = 1, m_write = 1;
  CExprValueEx m_passCount;

 protected:
  QTreeWidget* JumpList() const override { return m_pList; }
  bool JumpsToMemory() const override { return true; }
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  void RefreshList();
  void UpdateButtons();
  void SetColumnMap();
  void OnFlag(int* clicked, int* other);
  QTreeWidget* m_pList = nullptr;
  BreakListColumnMap m_columns;
  UbBreakRecord m_selection{};
  int m_mask = 0;
};

// The operation record of an emulator code break kind (18 words).
struct BreakKindRecord {
  uint32_t w[kDlgEventBreakWords] = {};
};
// One row of the kind table: used and free counts, set, delete, enable, disable.
struct BreakKindOps {
  int (*used)();
  int (*free)();
  int (*set)(const BreakKindRecord& record);
  int (*remove)(const TargetAddress& address);
  int (*enable)(const TargetAddress& address);
  int (*disable)(const TargetAddress& address);
};
extern const BreakKindOps kBreakKindOps[4];

class CRunBrkNCCodePage : public CRunBrkPage {
 public:
  explicit CRunBrkNCCodePage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnDelete();
  void OnEnable();
  void OnDisable();
  void OnDeleteAll();
  void OnDetail();
  void OnChange();
  void OnEventList();
  void OnRomPatch();
  void OnKindChange();
  void OnListItemChanged();

  CExprValue m_address;
  int m_kind = 0;

 protected:
  QTreeWidget* JumpList() const override { return m_lists[m_kind]; }
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  bool ExtraLevel() const;
  bool RomPatchOffered() const;
  void FillCodeList(QTreeWidget* list, uint32_t kind);
  void FillEventList();
  void FillEventBreakList();
  void Refill(int kind);
  void ShowRemaining();
  void UpdateKindButtons();
  void UpdateButtons();
  TargetAddress RowAddress(QTreeWidget* list, int row) const;
  // The event break record a row indexes (null for another list or none).
  const BreakKindRecord* RowRecord(QTreeWidget* list, int row) const;
  QTreeWidget* KindList(int kind) const { return m_lists[kind]; }
  void ChangeCodeBreak(const TargetAddress& rowAddress);
  void ChangeCodeEvent(const TargetAddress& rowAddress);
  void ChangeEventBreak(const BreakKindRecord& old);
  QTreeWidget* m_lists[4] = {};  // hardware, software, code event, event break
  QComboBox* m_pKind = nullptr;
  BreakListColumnMap m_current, m_columns[4];
  std::vector<BreakKindRecord> m_eventBreaks;  // the event break list's rows
  UbBreakRecord m_selection{};
  bool m_extra = false, m_eventMode2 = false;
};

class CRunBrkNCDataPage : public CRunBrkPage {
 public:
  explicit CRunBrkNCDataPage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnDelete();
  void OnEnable();
  void OnDisable();
  void OnDeleteAll();
  void OnDetail();
  void OnChange();
  void OnListItemChanged();

  CExprValue m_address;

 protected:
  QTreeWidget* JumpList() const override { return m_pList; }
  bool JumpsToMemory() const override { return true; }
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  void RefreshList();
  void UpdateButtons();
  void SetColumnMap();
  void ShowRemaining();
  QTreeWidget* m_pList = nullptr;
  BreakListColumnMap m_columns;
  std::vector<UbBreakRecord> m_rows;  // the records the rows index
  UbBreakRecord m_selection{};
};

// The kernel's dispatch break "ﾀｽｸﾃﾞｨｽﾊﾟｯﾁ" (2211): from a task (or any) to
// a task (or any).
class CRunBrkTaskPage : public CRunBrkPage {
 public:
  explicit CRunBrkTaskPage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnAllSource();
  void OnAllDestination();

  int m_allSource = 0, m_allDestination = 0, m_state = -1;
  CExprValueEx m_source, m_destination;

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  void OnAll(bool source);
  void EnableCombos();
};

// The kernel's system-call break "ｼｽﾃﾑｺｰﾙ" (2212): a call (or any) issued
// by a task (or any).
class CRunBrkSysCallPage : public CRunBrkPage {
 public:
  explicit CRunBrkSysCallPage(CRunBrkSheet* sheet);
  void OnSet() override;
  void OnAllSysCalls();
  void OnAllTasks();

  int m_allCalls = 0, m_allTasks = 0, m_state = 0;
  CExprValueEx m_task;

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  bool Exchange(bool save);
  void OnAll();
  void EnableCombos();
  QComboBox* m_pCalls = nullptr;
};

// ---- The sheet ----

class CRunBrkSheet : public DebCloseSheet {
 public:
  enum BasePage { kCodePage = 0, kDataPage = 1, kTaskPage = 2, kSysCallPage = 3 };
  // caption: a string id (8138); page: the first page's index.
  CRunBrkSheet(uint32_t caption, QWidget* parent, int page = 0);
  // The base page named (its emulator counterpart where that is in use);
  // false when the sheet lacks it.
  bool SelectPage(BasePage page);
  void OnJump();
  QPushButton* JumpButton() const { return m_pJump; }

  CRunBrkCodePage m_codePage;
  CRunBrkDataPage m_dataPage;
  CRunBrkNCCodePage m_emuCodePage;
  CRunBrkNCDataPage m_emuDataPage;
  CRunBrkTaskPage m_taskPage;
  CRunBrkSysCallPage m_sysCallPage;
  CRunBrkPage* m_pActiveBreakPage = nullptr;
  std::string m_strInitialAddress;

 private:
  bool Has(kzui::PropertyPage* page) const;
  int IndexOf(kzui::PropertyPage* page) const;
  QPushButton* m_pJump = nullptr;
};

// The memory window shows the address and comes to the front (when open).
int BreakJumpToMemory(const TargetAddress& address);

// The monitor id 356 with the extra event level.
bool BreakExtraEventLevel();

// ---- Dialogs ----

// The size table of the data watch dialogs (code, string id), the compare
// codes and the watch registers.
struct BreakSizeRow {
  int32_t code;
  uint32_t nameId;
};
extern const BreakSizeRow kBreakSizes[3];
int BreakSizeIndex(int32_t code);

// "ﾃﾞｰﾀ監視条件" (2300).
class CDataWatchCondDlg : public kzui::Dialog {
 public:
  explicit CDataWatchCondDlg(QWidget* parent = nullptr);
  CExprValue m_breakAddress;
  int m_indirect = 0, m_compare = 0, m_register = 0, m_size = 0;
  CExprValue m_compareAddress;
  CExprValueEx m_offset;
  CExprValueEx m_data;
  // Fills the members from a condition and writes them back.
  void FromCondition(const UbCondition& c, const CExprValue& breakAddress);
  void ToCondition(UbCondition* c) const;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool Exchange(bool save);
  void UpdateIndirectControls();
  void on_ok() override;
};

// "ﾌﾞﾚｰｸﾎﾟｲﾝﾄ詳細" (2200): a code break's address, kind and condition tie.
class CBreakDetailDlg : public kzui::Dialog {
 public:
  explicit CBreakDetailDlg(QWidget* parent = nullptr);
  int m_kind = 0;  // 0 software, 1 hardware
  CExprValue m_address;
  int m_condition = 0;
  UbCondition m_cond{};

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Exchange(bool save);
  void ShowRemaining();
  void UpdateControls();
  void OnEditCondition();
};

// "ﾌﾞﾚｰｸﾎﾟｲﾝﾄ詳細" (2337): a counted code event.
class CBreakPointDetailDlg : public kzui::Dialog {
 public:
  explicit CBreakPointDetailDlg(QWidget* parent = nullptr);
  CExprValue m_address;
  CExprValueEx m_mask;
  CExprValueEx m_passCount;
  int m_condition = 0;
  int m_eventNumber = -1;
  UbCondition m_cond{};

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Exchange(bool save);
  void UpdateConditionControls();
};

// "ｺｰﾄﾞﾌﾞﾚｰｸ詳細" (2291): an event break.
class CEventBreakDetailDlg : public kzui::Dialog {
 public:
  explicit CEventBreakDetailDlg(QWidget* parent = nullptr);
  CExprValue m_breakAddress, m_dataAddress;
  int m_read = 1, m_write = 1, m_ignoreSize = 0, m_size = 0, m_compare = 0;
  CExprValueEx m_data, m_dataMask;
  CExprValue m_addressMask;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Exchange(bool save);
  void UpdateFields();
};

// "ﾃﾞｰﾀﾌﾞﾚｰｸ詳細" (2292): an emulator data break.
class CDataBreakDetailDlg : public kzui::Dialog {
 public:
  explicit CDataBreakDetailDlg(QWidget* parent = nullptr);
  CExprValue m_address;
  int m_read = 1, m_write = 1, m_match = 0, m_size = 0;
  CExprValueEx m_data, m_dataMask;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Exchange(bool save);
  void UpdateDataFields();
};

// "ｲﾍﾞﾝﾄ一覧" (2295).
class CEventListDlg : public kzui::Dialog {
 public:
  explicit CEventListDlg(QWidget* parent = nullptr);
  struct Row {
    int number = 0, kind = 0;
    uint32_t type = 0;
    TargetAddress address{};
    int level = 0;
    int deleted = 0;
    std::vector<uint32_t> record;  // the engine's record of the use
  };

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void FillList();
  bool DeleteRow(int item);
  bool DeleteSeqRow(int item);
  void OnDelete();
  void OnDeleteAll();
  void UpdateButtons();
  Row* RowOf(int item);
  QTreeWidget* m_pList = nullptr;
  std::vector<Row> m_rows;  // the used slots, in list order
  int m_live = 0;
};

// "ROMﾊﾟｯﾁ" (2216).
class CRomPatchDlg : public kzui::Dialog {
 public:
  explicit CRomPatchDlg(QWidget* parent = nullptr);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  QTreeWidget* m_pList = nullptr;
  std::vector<int> m_areas;  // the area of each row
};

// The event list command (35580): 0 after OK.
int ShowEventList();
