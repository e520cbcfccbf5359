// kzdbgui/env_sheet.h: the debug environment sheet "ﾃﾞﾊﾞｯｸﾞ環境設定" and its
// pages. The sheet offers the pages whose command the target allows now
// and opens on the page of a command; every page reads the settings
// objects and the target when it is first shown and writes them on OK.
// Target calls go through DlgEng().
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/dlg_engine.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QComboBox;
class QListWidget;
class QTreeWidget;

// The event mode chosen in the sheet so far (0 trace, 2 performance).
extern uint32_t PendingEventMode;

// The sheet of command id (35707, 35708: the first page) built now and
// run: 1 OK, 2 Cancel, 0 not shown (no page: 1028 while running, else 287).
int RunEnvSheet(uint32_t id, uint32_t caption = 8146);

// A page of the sheet: the caption from a string id, the control id of
// its template, an exchange of its members.
class CSetupEnvPage : public kzui::PropertyPage {
 public:
  CSetupEnvPage(uint32_t caption, int templateId);
  bool on_kill_active() override { return Exchange(true); }

 protected:
  // false when a field was refused (its errors shown).
  virtual bool Exchange(bool save) = 0;
};

class CSetupEnvExePage : public CSetupEnvPage {
 public:
  CSetupEnvExePage() : CSetupEnvPage(8226, 2263) {}
  int m_stepUnit = 0;     // 0 automatic, 1 source line, 2 machine instruction
  int m_watchdog = -1;    // 0 enabled, 1 disabled
  int m_breakRun = -1;    // 0 allowed, 1 not allowed

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;

 private:
  bool m_watchdogRead = false;
};

class CSetupEnvBreakPage : public CSetupEnvPage {
 public:
  CSetupEnvBreakPage() : CSetupEnvPage(8234, 2268) {}
  int m_code = 0, m_data = 0, m_kind = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
};

class CSetupEnvRfcrPage : public CSetupEnvPage {
 public:
  CSetupEnvRfcrPage();
  int m_auto = 0;  // 0 on, 1 off
  CValueField m_run, m_break;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  void UpdateValueFields();
  void OnAutoControl();
};

class CSetupEnvMonPage : public CSetupEnvPage {
 public:
  CSetupEnvMonPage();
  int m_memory = 0, m_watch = 0, m_realtimeWindow = 0, m_realtime = -1;
  uint32_t m_further = 0;
  CExprValueEx m_sampling;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  // 1 when stored; 0 with the errors shown and the page active.
  int SaveSettings();
  void OnRealtimeControl();

 private:
  bool isEmulator() const;
};

class CSetupEnvWatchPage : public CSetupEnvPage {
 public:
  CSetupEnvWatchPage();
  int m_mode = 0, m_size = 0, m_buffer = 0, m_check = 1;
  CExprValueEx m_count;
  // Data size codes and list positions, both ways.
  static int SizeIndexOfCode(uint32_t code, bool wide);
  static uint32_t SizeCodeOfIndex(int index, bool wide);

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;

 private:
  bool m_wide = false;
};

class CSetupEnvRadixPage : public CSetupEnvPage {
 public:
  CSetupEnvRadixPage() : CSetupEnvPage(8232, 2272) {}
  int m_radix = -1, m_source = -1;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
};

class CSetupEnvDirPage : public CSetupEnvPage {
 public:
  CSetupEnvDirPage() : CSetupEnvPage(8237, 2274) {}
  std::vector<std::string> m_paths;
  static std::vector<std::string> SplitPathList(const std::string& text);
  static std::string JoinPathList(const std::vector<std::string>& paths);
  void OnAdd();
  void OnDelete();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool) override { return true; }
  void RefreshPathList();
  void UpdateDefaultButton();

 private:
  QListWidget* m_pList = nullptr;
};

class CSetupEnvTabPage : public CSetupEnvPage {
 public:
  CSetupEnvTabPage() : CSetupEnvPage(8238, 2275) {}

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool) override { return true; }

 private:
  QComboBox* m_pCombo = nullptr;
};

class CSetupEnvErrPage : public CSetupEnvPage {
 public:
  CSetupEnvErrPage() : CSetupEnvPage(8239, 2276) {}
  // GUI, command, batch: dialog flags, then output window flags.
  int m_flags[6] = {0, 0, 0, 0, 0, 0};
  int m_level = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
};

class CSetupEnvLoadPage : public CSetupEnvPage {
 public:
  CSetupEnvLoadPage() : CSetupEnvPage(8244, 2280) {}
  QString m_before, m_after;
  int m_infoOnly = 0, m_autoMap = 0, m_onDemand = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
};

// The emulator's operating modes: memory verify, TRIG input, the MCU run
// mode, the cache flushes and the peripherals at a break.
class CSetupEnvEmuPage : public CSetupEnvPage {
 public:
  CSetupEnvEmuPage() : CSetupEnvPage(8233, 2266) {}
  // Radio index of the MCU mode (0 internal trace, 1 external trace,
  // 2 real-time, 3 full trace) to the target's run mode and back (-1 none).
  static uint32_t RunModeOfIndex(int index);
  int m_mcu = -1, m_trig = -1, m_verify = -1, m_icache = -1, m_dcache = -1, m_resource = -1;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_set_active() override;
  bool on_apply() override;
  bool Exchange(bool save) override;

 private:
  // The button chosen for a run mode read, offered buttons only.
  int IndexOfRunMode(uint32_t mode) const;
  bool m_internal = true, m_external = true, m_realtime = true, m_full = true;
};

// Whether the event hardware serves the trace (0) or the performance
// measurement (1); the choice reaches the emulation page through
// PendingEventMode.
class CSetupEnvEvtPage : public CSetupEnvPage {
 public:
  CSetupEnvEvtPage() : CSetupEnvPage(8228, 2287) {}
  int m_choice = -1;
  int m_modeRead = -1;  // 0 trace, 2 performance, -1 unread

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  void OnEventMode();
};

// Emulation memory in place of an external memory on one chip select.
class CSetupEnvCsMemPage : public CSetupEnvPage {
 public:
  CSetupEnvCsMemPage() : CSetupEnvPage(8248, 2283) {}
  int m_chipSelect = 0, m_kind = 0, m_enable = 0;  // enable: 0 on, 1 off

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  void OnEnable();

 private:
  bool m_extended = false;
};

// The real-time memory monitoring areas (256 bytes each), the window's
// display unit and the emulator's copy of the areas.
class CSetupEnvRMemPage : public CSetupEnvPage {
 public:
  CSetupEnvRMemPage();
  struct RealtimeAreaRecord {
    TargetAddress start;  // offset -1: unset
  };
  int m_area = 0, m_size = 0, m_copy = 0;
  CValueField m_start;
  int m_count = 0;
  std::vector<std::unique_ptr<RealtimeAreaRecord>> m_records;  // null: unreadable
  void OnSet();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  void RefreshList(int area);
  void OnAreaChange();
  void OnListItemChanged();

 private:
  QTreeWidget* m_pList = nullptr;
  std::vector<int> m_rowArea;  // the area index of each row
};

// The CPU's operating frequency (MHz), from which the emulator derives its
// automatic wait.
class CSetupEnvClockPage : public CSetupEnvPage {
 public:
  CSetupEnvClockPage();
  // The frequency of a chip kind and an automatic wait.
  static uint32_t DefaultClock(uint32_t chip, uint32_t wait);
  CExprValueEx m_clock;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
};

// The target's access-size areas: every Add and Delete reaches the target
// at once.
class CSetupEnvAccPage : public CSetupEnvPage {
 public:
  CSetupEnvAccPage();
  std::vector<uint32_t> m_names;  // string ids of the size names
  CValueField m_start, m_end;
  void OnAdd();
  void OnDelete();
  void OnListSelect();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  bool on_kill_active() override { return true; }
  void RefreshAreaList(bool refill, int wanted);

 private:
  QListWidget* m_pList = nullptr;
};

// The inaccessible areas: a private copy, sorted and free of overlaps,
// written to the target whole on Apply. Attribute 0 while checked, 7 when
// cleared.
class CSetupEnvInAccPage : public CSetupEnvPage {
 public:
  static constexpr int kMaxAreas = 16;
  CSetupEnvInAccPage();
  // 0, or 13 (start above end, more than 16 areas) with the list unchanged.
  int MergeArea(const PqdiRange& area, uint32_t attribute);
  void RemoveAreaAt(int index);
  int m_count = 0;
  PqdiRange m_areas[kMaxAreas] = {};
  uint32_t m_attributes[kMaxAreas] = {};
  CValueField m_start, m_end;
  void OnAdd();
  void OnDelete();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;
  bool Exchange(bool save) override;
  void RefreshAreaList(bool refill, int wanted);
  void OnCheckChange(int row);
  void OnListSelect();

 private:
  QListWidget* m_pList = nullptr;
  bool m_filling = false;
};

class CSetupEnvSheet : public kzui::PropertySheet {
 public:
  // The slots of the pages, in the sheet's order of choice.
  enum Slot {
    kExe, kWatch, kRadix, kEmu, kBreak, kRfcr, kMon, kDir, kTab, kErr, kWait, kAcc, kLoad, kCsMem, kRMem, kClock,
    kEvt, kInAcc, kSlots
  };
  // caption: a string id (8146).
  CSetupEnvSheet(uint32_t caption, QWidget* parent, int page = 0);
  // Activates the page of a command of 35710..35745 when it was added.
  void SelectPage(uint32_t id);
  // The command of a slot (0: none) and its tab caption.
  static uint32_t SlotCommand(int slot);
  static QString SlotCaption(int slot);
  // The pages the sheet adds now: slot and command, in order (nothing built).
  static std::vector<std::pair<int, uint32_t>> ChoosePages();

  int PageIndexTable[kSlots];
  CSetupEnvExePage m_exePage;
  CSetupEnvWatchPage m_watchPage;
  CSetupEnvRadixPage m_radixPage;
  CSetupEnvBreakPage m_breakPage;
  CSetupEnvRfcrPage m_rfcrPage;
  CSetupEnvMonPage m_monPage;
  CSetupEnvDirPage m_dirPage;
  CSetupEnvTabPage m_tabPage;
  CSetupEnvErrPage m_errPage;
  CSetupEnvLoadPage m_loadPage;
  CSetupEnvEmuPage m_emuPage;
  CSetupEnvEvtPage m_evtPage;
  CSetupEnvCsMemPage m_csMemPage;
  CSetupEnvRMemPage m_rMemPage;
  CSetupEnvClockPage m_clockPage;
  CSetupEnvAccPage m_accPage;
  CSetupEnvInAccPage m_inAccPage;

 private:
  kzui::PropertyPage* pageOf(int slot);
};

// The simulator's memory map "ﾏｯﾌﾟ設定" (command 35700): the areas listed,
// added, removed and reset to the target's defaults at once; one close
// button.
class CMapSetDlg : public kzui::Dialog {
 public:
  explicit CMapSetDlg(QWidget* parent = nullptr);
  void OnAdd();
  void OnDelete();
  void OnReset();

 protected:
  void build() override;
  bool on_init_dialog() override;
  // true when the read failed (errors cleared, the list empty).
  bool RefreshList();
  void OnEdit();
  void OnListSelChange();
  bool Exchange(bool save);

  int m_read = 1, m_write = 1, m_code = 0;
  CValueField m_start, m_end;
  std::vector<UmMapArea> m_areas;

 private:
  void showArea(const UmMapArea& a);
  void setDefaultButton(bool add);
  QListWidget* m_pList = nullptr;
};

// The lower user supply voltage watched during power-on debugging
// "ﾕｰｻﾞ電源監視電圧": OK stores a number, else error 6 and the dialog stays.
class CLowVoltageDlg : public kzui::Dialog {
 public:
  explicit CLowVoltageDlg(QWidget* parent = nullptr);
  QString m_text;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
};

// The choice among the target's alternative monitoring functions
// "ﾃﾞﾊﾞｯｸﾞ機能の選択": OK switches; a refused switch is shown and answers
// Cancel.
class CDebugFuncSelDlg : public kzui::Dialog {
 public:
  explicit CDebugFuncSelDlg(QWidget* parent = nullptr);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  QListWidget* m_pList = nullptr;
};

// The debugger windows' colours "色変更" (35732): 47 rows, 49 with the
// external trace's real-time memory rows; OK stores what changed and
// refreshes every kind of the rows shown.
struct ColorItem {
  uint32_t colour;
  const char* name;
  uint32_t kind;
  int item;  // 0 text, 1 background of the kind's layout record
};
inline constexpr int kColorItems = 49;
extern ColorItem ColorItemTable[kColorItems];

class CColorSetDlg : public kzui::Dialog {
 public:
  explicit CColorSetDlg(QWidget* parent = nullptr);
  static uint32_t GetColor(int row);
  static void PutColor(int row, uint32_t colour);
  void OnChange();
  int RowCount() const { return m_rows; }

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void showRow(int index);
  QListWidget* m_pList = nullptr;
  int m_rows = 47;
};
