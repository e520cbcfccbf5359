// kzdbgui/evt_sheet.h: the event sheet "ｲﾍﾞﾝﾄ" and its code event page:
// the events read when the page opens, edited in memory (add, enable,
// disable, delete, OR or sequential mode) and sent with OK. Every engine
// call goes through DlgEng().
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/dlg_engine.h"
#include "kzui/sheet.h"

class QListWidget;

using AnlEventRecord = std::array<uint32_t, kDlgEventWords>;

class CAnlEvtCodePage : public kzui::PropertyPage {
 public:
  CAnlEvtCodePage();
  void OnAdd();
  void OnEnable(bool on);
  void OnDelete();
  void OnNumber();
  void OnListSelection();

  // Slot n-1 for event n; empty: not set.
  std::vector<std::optional<AnlEventRecord>> m_records;
  // The hit count of each event as last read (0 for a new one).
  std::vector<uint32_t> m_hitCounts;
  // Set by every edit Apply would send; Apply tests and resets it.
  std::atomic<bool> m_modified{false};
  int m_mode = -1;  // 0 OR, 1 sequential
  CExprValue m_address, m_addressMask;
  CExprValueEx m_passCount;

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_kill_active() override;
  bool on_apply() override;

 private:
  bool Exchange(bool save);
  void Changed();
  void ShowSlot(int slot);
  int LineOfSlot(int slot) const;  // the list line of a set slot
  int SlotOfLine(int line) const;
  bool Format(const AnlEventRecord& r, uint32_t hits, std::string* line);
  void UpdateButtons();
  QListWidget* m_pList = nullptr;
  // What the target holds (after the read and each Apply): the slots that
  // differ are sent, and put back when the target refuses one.
  std::vector<std::optional<AnlEventRecord>> m_target;
  int m_targetMode = -1;
};

class CAnlEvtSheet : public kzui::PropertySheet {
 public:
  CAnlEvtSheet(uint32_t caption, QWidget* parent, int page);
  CAnlEvtCodePage m_codePage;
};
