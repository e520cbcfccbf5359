// kzdbgui/trc_set_sheet.h: the trace settings sheet "ﾄﾚｰｽ設定" and its
// pages: trace state, buffer-full break and sampling mode; the kernel's
// task trace; the data-trace range; on the extra-event target the
// extended trace (with the trace stop on a full buffer), its trigger list
// and its data-trace range with access kinds. The pages a target gets
// follow the command enabling, the trace kind, the emulator's run mode and
// the extra-event condition. Every engine call goes through DlgEng().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/dlg_engine.h"
#include "kzui/sheet.h"

class CAnlTrcSetPage : public kzui::PropertyPage {
 public:
  CAnlTrcSetPage();
  int m_state = -1;       // 0 enabled, 1 disabled
  int m_bufferFull = -1;  // 0 break, 1 do not break
  int m_sampling = -1;    // 0 full mode, 1 trigger mode
  int m_stateValid = 0;  // 1: the run mode lets the state be switched, so OK sends it
  int m_hasTrigger = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  void Exchange(bool save);
};

class CAnlTaskTrcSetPage : public kzui::PropertyPage {
 public:
  CAnlTaskTrcSetPage();
  int m_state = -1;  // 0 enabled, 1 disabled
  CValueField m_taskId;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  void OnState(bool enabled);
  void OnAllTasks();
};

class CAnlTrcDAreaPage : public kzui::PropertyPage {
 public:
  CAnlTrcDAreaPage();
  CValueField m_address, m_addressMask;
  int m_read = 0, m_write = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override;
  bool on_apply() override;

 private:
  bool Exchange(bool save);
};

// The data-trace range of the extended unit, kept for the whole module
// between sheet openings: the last range set or read.
struct DataTraceAreaCache {
  int defined = 0;  // 1: a range is to be set
  TargetAddress address{};
  // The mask starts as the whole range (a mask of 0 would trace one
  // address when the range is first used).
  uint32_t mask = 0xFFFFFFFF;
  uint32_t flags = 0;  // bit 0 read, bit 1 write, bit 2 code
};
DataTraceAreaCache& AnlDataTraceAreaCache();

// A page whose apply reaches the target marks the sheet for a refresh of
// the windows when it closes.
class CAnlTrcExtPage : public kzui::PropertyPage {
 public:
  using kzui::PropertyPage::PropertyPage;
  int* m_updateOnClose = nullptr;

 protected:
  void MarkUpdate() {
    if (m_updateOnClose) *m_updateOnClose = 1;
  }
};

class CAnlTrcNCSetPage : public CAnlTrcExtPage {
 public:
  CAnlTrcNCSetPage();
  int m_state = 0;       // 0 trace on, 1 off
  int m_bufferFull = 0;  // 0 break, 1 do not break
  int m_traceStop = 0;   // 0 stop, 1 do not stop

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  void Exchange(bool save);
  void EnableStop();
  bool m_extra = false;
  // The run mode lets the trace state be switched (else OK leaves it alone).
  bool m_stateSwitchable = true;
};

using AnlTraceTrigger = std::array<uint32_t, kDlgEventBreakWords>;

class CAnlTrcDSU4TrgPage : public CAnlTrcExtPage {
 public:
  CAnlTrcDSU4TrgPage();
  CValueField m_address;
  int m_action = 0;  // 0 trace start, 1 trace stop
  int m_kind = 0;    // 0 code, 1 data
  int m_triggerCount = 0;
  int m_triggerMax = 0;
  // The rows' records, in row order (ascending address).
  std::vector<AnlTraceTrigger> m_rows;

  void OnSet();
  void OnDetails();
  void OnChange();
  void OnSwitch(bool enable);
  void OnDelete();
  void OnDeleteAll();
  void OnEventList();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  // The row with the address, or where it would go.
  int Find(uint32_t address, bool* found) const;
  void ReadList();
  void Add(const AnlTraceTrigger& t);
  void ShowRow(int row, bool withAddress);
  void RemoveRow(int row);
  void UpdateButtons();
  void ShowRemaining();
  void TakeMax();
  std::vector<int> SelectedRows() const;
};

class CAnlTrcNCFltPage : public CAnlTrcExtPage {
 public:
  CAnlTrcNCFltPage();
  CValueField m_address, m_addressMask;
  int m_read = 1, m_write = 1, m_code = 1;
  int m_state = 0;  // 0 the range used, 1 the whole range

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  void OnAccess(int id);
  void OnState();
};

class CAnlTrcSetSheet : public kzui::PropertySheet {
 public:
  // page: 0 the trace page first, 1 the task trace page.
  CAnlTrcSetSheet(uint32_t caption, QWidget* parent, int page);
  ~CAnlTrcSetSheet() override;
  bool Has(const kzui::PropertyPage* p) const;

  CAnlTrcSetPage m_trcSetPage;
  CAnlTaskTrcSetPage m_taskTrcSetPage;
  CAnlTrcDAreaPage m_dAreaPage;
  CAnlTrcDSU4TrgPage m_trgPage;
  CAnlTrcNCSetPage m_ncSetPage;
  CAnlTrcNCFltPage m_ncFltPage;
  int m_updateOnClose = 0;
};

// The target's extra-event condition: monitor 356 with a nonzero extra
// event level.
bool AnlExtraEvents();
