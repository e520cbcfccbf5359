// kzdbgui/evt_sheet.h: the event sheet "ｲﾍﾞﾝﾄ" and its code and data event
// pages: the events read when a page opens, edited in memory (add, enable,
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

// The list, the slots and the Apply both pages share.
class CAnlEvtPage : public kzui::PropertyPage {
 public:
  // The controls of a page: number combo, header, list, Add, Enable,
  // Disable, Delete, OR and sequential radios.
  struct Ids {
    int number, header, list, add, enable, disable, del, orMode, seqMode;
  };
  CAnlEvtPage(const QString& title, int dialogId, const Ids& ids, int kind);
  void OnEnable(bool on);
  void OnDelete();
  void OnNumber();
  void OnListSelection();
  virtual void OnAdd() = 0;

  // Slot n-1 for event n; empty: not set.
  std::vector<std::optional<AnlEventRecord>> m_records;
  // Set by every edit Apply would send; Apply tests and resets it.
  std::atomic<bool> m_modified{false};
  int m_mode = -1;  // 0 OR, 1 sequential

 protected:
  bool on_init_dialog() override;
  bool on_kill_active() override;
  bool on_apply() override;
  // The list box and the mode radios with the page's ids.
  void BuildList(QWidget* box);
  void BuildModes(QWidget* group);

  virtual bool Exchange(bool save) = 0;
  virtual void ShowSlot(int slot) = 0;
  // The page's hidden parts (data page), before the fill; false skips it.
  virtual bool Prepare() { return true; }
  virtual bool Format(const AnlEventRecord& r, int slot, std::string* line) = 0;
  virtual bool ReadEvent(uint32_t number, AnlEventRecord* r) = 0;
  virtual int EventCount() = 0;
  virtual int SetEvent(const AnlEventRecord& r) = 0;
  virtual int CancelEvent(uint32_t number) = 0;
  virtual int ReadMode(uint32_t* mode) = 0;
  virtual int SetMode(uint32_t mode) = 0;

  void Changed();
  int LineOfSlot(int slot) const;
  int SlotOfLine(int line) const;
  int SelectedNumber() const;
  // Stores the record in its slot and its line in the list (replacing the
  // old line of a set slot), selected; false when formatting failed.
  bool StoreLine(int slot, const AnlEventRecord& r);
  void UpdateButtons();
  QWidget* Ctl(int id) const;

  Ids m_ids;
  int m_kind;  // 0 code, 1 data
  QListWidget* m_pList = nullptr;
  // What the target holds (after the read and each Apply): the slots that
  // differ are sent, and put back when the target refuses one.
  std::vector<std::optional<AnlEventRecord>> m_target;
  int m_targetMode = -1;
};

class CAnlEvtCodePage : public CAnlEvtPage {
 public:
  CAnlEvtCodePage();
  void OnAdd() override;
  // The hit count of each event as last read (0 for a new one), for as
  // many events as the target reports.
  std::vector<uint32_t> m_hitCounts;
  CExprValue m_address, m_addressMask;
  CExprValueEx m_passCount;

 protected:
  void build() override;
  bool Exchange(bool save) override;
  void ShowSlot(int slot) override;
  bool Format(const AnlEventRecord& r, int slot, std::string* line) override;
  bool ReadEvent(uint32_t number, AnlEventRecord* r) override;
  int EventCount() override;
  int SetEvent(const AnlEventRecord& r) override;
  int CancelEvent(uint32_t number) override;
  int ReadMode(uint32_t* mode) override;
  int SetMode(uint32_t mode) override;
};

class CAnlEvtDataPage : public CAnlEvtPage {
 public:
  CAnlEvtDataPage();
  void OnAdd() override;
  void OnSize();
  void OnDataText();
  void OnAttribute(int id);
  CExprValue m_address, m_addressMask, m_data, m_dataMask;
  int m_size = 0, m_dataNot = 0, m_read = 1, m_write = 1;
  int m_dataPresent = 0;

 protected:
  void build() override;
  bool Exchange(bool save) override;
  void ShowSlot(int slot) override;
  bool Prepare() override;
  bool Format(const AnlEventRecord& r, int slot, std::string* line) override;
  bool ReadEvent(uint32_t number, AnlEventRecord* r) override;
  int EventCount() override;
  int SetEvent(const AnlEventRecord& r) override;
  int CancelEvent(uint32_t number) override;
  int ReadMode(uint32_t* mode) override;
  int SetMode(uint32_t mode) override;

 private:
  // The controls into a record; false (errors shown) when refused.
  bool ToRecord(AnlEventRecord* r);
  void SetDataSize(int index);
  void EnableDataParts();
  int m_lastRead = 1, m_lastWrite = 1;
};

class CAnlEvtSheet : public kzui::PropertySheet {
 public:
  CAnlEvtSheet(uint32_t caption, QWidget* parent, int page);
  CAnlEvtCodePage m_codePage;
  CAnlEvtDataPage m_dataPage;
};
