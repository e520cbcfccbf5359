// kzdbgui/trc_set_sheet.h: the trace settings sheet "ﾄﾚｰｽ設定" and its
// pages: trace state, buffer-full break and sampling mode; the kernel's
// task trace; the data-trace range. The pages a target gets follow the
// command enabling, the trace kind and the emulator's run mode. Every
// engine call goes through DlgEng().
#pragma once

#include <cstdint>

#include "kzdbg/value_field.h"
#include "kzui/sheet.h"

class CAnlTrcSetPage : public kzui::PropertyPage {
 public:
  CAnlTrcSetPage();
  int m_state = -1;       // 0 enabled, 1 disabled
  int m_bufferFull = -1;  // 0 break, 1 do not break
  int m_sampling = -1;    // 0 full mode, 1 trigger mode
  int m_stateValid = 0;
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

class CAnlTrcSetSheet : public kzui::PropertySheet {
 public:
  // page: 0 the trace page first, 1 the task trace page.
  CAnlTrcSetSheet(uint32_t caption, QWidget* parent, int page);
  ~CAnlTrcSetSheet() override;
  bool Has(const kzui::PropertyPage* p) const;

  CAnlTrcSetPage m_trcSetPage;
  CAnlTaskTrcSetPage m_taskTrcSetPage;
  CAnlTrcDAreaPage m_dAreaPage;
  int m_updateOnClose = 0;
};

// The target's extra-event condition: monitor 356 with a nonzero extra
// event level.
bool AnlExtraEvents();
