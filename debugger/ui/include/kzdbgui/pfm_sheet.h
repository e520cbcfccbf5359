// kzdbgui/pfm_sheet.h: the performance settings sheet "ｲﾍﾞﾝﾄ" of the
// extra-event target: the buffer-full break of the measurement, and the
// areas measured between two extended events (area a from event 2a + 1 to
// event 2a + 2, each a code or a data event). Every engine call goes
// through DlgEng().
#pragma once

#include <cstdint>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/evt_cond.h"
#include "kzui/sheet.h"

struct AnlPfmArea {
  int32_t area = -1;  // 0-based; -1 not defined
  int32_t enabled = 1;
  AnlEventCondition start, end;
};

class CAnlPfmBufFullPage : public kzui::PropertyPage {
 public:
  CAnlPfmBufFullPage();
  int m_breakChoice = -1;  // 0 break, 1 do not break, -1 none

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;
};

class CAnlPfmSheet;

class CAnlPfmXICEP2Page : public kzui::PropertyPage {
 public:
  CAnlPfmXICEP2Page();
  CValueField m_startAddress, m_endAddress;
  int m_startKind = 0, m_endKind = 0;  // 0 code, 1 data
  int m_disabled = 0;
  int m_currentArea = 0;
  AnlPfmArea m_areas[4];
  // The rows' records, in row order.
  std::vector<AnlPfmArea> m_rows;
  int* m_applied = nullptr;

  void OnSet();
  void OnDetails(bool end);
  void OnDelete();
  void OnArea();
  void OnRowSelected();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  int AreaCount() const;
  // One side of an area read from its event; false when not defined.
  bool ReadSide(int area, bool end, AnlPfmArea* record, int32_t* state);
  void ReadAreas();
  void ListTarget();
  void ListRecords();
  void AddRow(const AnlPfmArea& a);
  void UpdateButtons();
  bool SendSide(const AnlPfmArea& a, bool end);
};

class CAnlPfmSheet : public kzui::PropertySheet {
 public:
  CAnlPfmSheet(uint32_t caption, QWidget* parent);
  ~CAnlPfmSheet() override;
  CAnlPfmBufFullPage m_bufFullPage;
  CAnlPfmXICEP2Page m_areaPage;
  int m_applied = 0;
};
