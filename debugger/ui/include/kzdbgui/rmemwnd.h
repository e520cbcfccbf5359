// kzdbgui/rmemwnd.h: the real-time memory window (kind 0x100f): the two
// areas the emulator's monitor copies during a run, refreshed at every
// monitoring tick (request 36). CRMemWndTemplate is the registration,
// CRMemDoc the document (requests, saved layout), CRMemView a pane's model
// (the dump on the common line-buffer view).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/rmem_grid.h"
#include "kzdbgui/var_dialogs.h"
#include "kzdbgui/wnd_template.h"

inline constexpr uint32_t kRMemWndKind = 0x100f;
inline constexpr uint32_t kRMemWndMenu = 2386;

// The engine's real-time monitor.
class CEngineRMemMonitor : public RMemMonitor {
 public:
  int AreaStart(int n, uint32_t* start) override;
  int BusStatus() override;
  int ReadArea(int n, uint8_t* data, uint8_t* valid, uint8_t* changed) override;
  bool BigEndian() override;
  bool LsbBits() override;
  std::string AreaText() override;
  std::string AsciiText() override;
};

class CRMemView;

class CRMemDoc : public CCmnDoc {
 public:
  CRMemDoc();
  ~CRMemDoc() override;
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  CRMemView* GetView(int n);
  void RefreshAll();
  RMemMonitor* Monitor() { return monitor_.get(); }
  // The second pane (split when missing).
  CRMemView* SecondPane();

  CRMemView* currentView = nullptr;
  int openRequestPending = 0;
  uint32_t startAddress = 0;
  int format = 1;
  int showAscii = 1;
  int pendingPane = 0;

 private:
  std::unique_ptr<RMemMonitor> monitor_;
};

class CRMemView : public CCmnView {
 public:
  explicit CRMemView(CRMemDoc* doc);
  ~CRMemView() override;
  CRMemDoc* Doc() const { return doc_; }
  RMemGrid& Grid() { return grid_; }
  int Create(int screenWidth, int screenHeight);
  void OnInitialUpdate(CRMemView* first);
  void OnSize(int cx, int cy);
  // Drops the cache, reads the areas again and refills (the update).
  void OnUpdate();
  void Fill();
  // Shows an address of an area: false outside both.
  bool ShowAddress(uint32_t address);
  int OnDrop(const std::string& text);
  void OnRMemChar(char ch);
  void OnRMemKey(int key);
  // A caret key (RMemGrid::kRMemLeft...): the caret by unit and line;
  // with Shift the selection end moves so and the caret stays.
  void OnRMemMove(int move, bool shift = false);
  // A click's cell becomes the grid's caret.
  void EnsureVisible(int which) override;
  std::vector<std::string> Rows() const;
  // The colour pair of each character of the rows ('0', '1', '2').
  std::vector<std::string> Pairs() const { return pairs_; }
  bool OnViewCommand(uint32_t id);

  void DoVScroll(int code, int32_t pos) override;
  void SetVScrollRange() override;
  void SetHScrollRange() override {}

  int initialised = 0;

 private:
  CRMemDoc* doc_;
  void syncCaret();
  RMemGrid grid_;
  std::vector<std::string> pairs_;
  // Where a Shift selection's end stands (the grid's caret fields).
  uint32_t selAddress_ = 0;
  int selKind_ = 1, selColumn_ = 0;
};

class CRMemFrm : public CSplitFrame {
 public:
  CRMemFrm() {
    SetKind(kRMemWndKind);
    SetScrollStyle(0x50200001);
  }
  // 34000 switches the environment's real-time memory monitoring over
  // (checked while it is on, enabled with 35719); 34044 and 34045 go with
  // 35492. The module's command state has no word for them.
  bool OnCommand(uint32_t id) override;
  int CommandChecked(uint32_t id) override;
  int CommandEnabled(uint32_t id) override;
  bool OwnsCommandState(uint32_t id) const override { return id == 34000 || id == 34044 || id == 34045; }
};

class CRMemWndTemplate : public CDebWndTemplateQt {
 public:
  CRMemWndTemplate();
  int Update(DebWndRequest* request) override;
};

// "表示設定" (2155): the unit of the real-time memory window (0 bit, 1 byte,
// 2 halfword, 3 word, 4 doubleword) and its character column; OK applies
// them to the current pane (opening the window when none is open), the
// caret on the first address shown, and redraws every such window.
class CRMemFormatDlg : public CVarDialogBase {
 public:
  CRMemFormatDlg();
  bool OnInitDialog() override;
  void OnOK() override;
  int m_format = 1;
  int m_ascii = 1;

 private:
  class QComboBox* combo_ = nullptr;
  class QCheckBox* ascii_ = nullptr;
};

DebWndClasses RMemWndClasses();
CRMemDoc* OpenRMemDoc();
// The monitor of the documents made from now on (null: the engine).
void SetRMemMonitorFactory(std::function<std::unique_ptr<RMemMonitor>()> factory);
