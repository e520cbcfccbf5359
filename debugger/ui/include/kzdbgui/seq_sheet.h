// kzdbgui/seq_sheet.h: the sequence sheet "ｼｰｹﾝｽ" and its page: the
// emulator's sequencer fires after LEVEL1, LEVEL2 and LEVEL3 (as many as
// are given) were met in order, RESTART sending it back to the start.
// Set and Delete act on the target at once; the sheet only closes. Every
// engine call goes through DlgEng().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/evt_cond.h"
#include "kzui/sheet.h"

// One position's condition: 0 RESTART, 1-3 LEVEL1-3.
struct AnlSeqLevel {
  int32_t position = 0;
  int32_t state = 1;  // 1 enabled, -1 disabled
  AnlEventCondition condition;
};
using AnlSeqRecord = std::array<uint32_t, kDlgSeqWords>;

// The engine's level record and back.
AnlSeqRecord AnlSeqRecordOf(const AnlSeqLevel& level);
AnlSeqLevel AnlSeqLevelOf(int position, const AnlSeqRecord& record);

class CAnlSeqSheet;

class CAnlSeqXICEP2Page : public kzui::PropertyPage {
 public:
  CAnlSeqXICEP2Page();
  // Per position (0 RESTART, 1-3 LEVEL1-3): the address field and kind.
  CValueField m_address[4];
  int m_kind[4] = {0, 0, 0, 0};  // 0 code, 1 data
  int m_disabled = 0;
  AnlSeqLevel m_levels[4];
  // The rows' records, in row order.
  std::vector<AnlSeqLevel> m_rows;

  void OnSet();
  void OnDetails(int position);
  void OnDelete();
  void OnEventList();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_set_active() override;
  bool on_kill_active() override { return true; }
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  // The number of conditions, or -1 when refused (errors shown).
  int CheckInput();
  void ReadFields();
  void ListTarget();
  void UpdateButtons();
  void ResetPosition(int position);
};

class CAnlSeqSheet : public DebCloseSheet {
 public:
  CAnlSeqSheet(uint32_t caption, QWidget* parent);
  CAnlSeqXICEP2Page m_page;
  kzui::PropertyPage* m_activePage = nullptr;
};
