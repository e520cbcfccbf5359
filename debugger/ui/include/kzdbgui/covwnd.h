// kzdbgui/covwnd.h: the coverage window (kind 0x100b): which addresses of
// the whole 32-bit space ran, 16 addresses a cell or one. CCovWndTemplate
// is the registration (requests open a closed window), CCovDoc the
// document (requests, saved layout), CCovView a pane's model (the grid on
// the common line-buffer view).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/cov_grid.h"
#include "kzdbgui/frames.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/wnd_template.h"

inline constexpr uint32_t kCovWndKind = 0x100b;
inline constexpr uint32_t kCovWndMenu = 2370;
inline constexpr uint32_t kCovSplitStyle = 0x50200001;

// The engine's coverage formatters.
class CEngineCovSource : public CovLineSource {
 public:
  int Summary(int unit, uint32_t lastColumn, std::string lines[3]) override;
  int Line(int unit, uint32_t cells, uint32_t start, uint32_t last, std::string* text) override;
  int CellColumn() override;
};

// The saved layout and the open options: flags bit 0 unit, bit 2 top
// address, bit 6 a second pane (its split position, unit and top).
using CovWndState = DebCovWndState;

class CCovView;

class CCovDoc : public CCmnDoc {
 public:
  CCovDoc();
  ~CCovDoc() override;
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  CCovView* GetView(int n);
  void RefreshAll();
  CovLineSource* Source() { return source_.get(); }

  CCovView* currentView = nullptr;
  int openPending = 0;
  CovWndState open;

 private:
  std::unique_ptr<CovLineSource> source_;
};

class CCovView : public CCmnView {
 public:
  explicit CCovView(CCovDoc* doc);
  ~CCovView() override;
  CCovDoc* Doc() const { return doc_; }
  CovGrid& Grid() { return grid_; }

  int Create(int screenWidth, int screenHeight);
  // The first view takes the open options (the second pane's with
  // second), a later one copies the first.
  void OnInitialUpdate(CCovView* first, bool second = false);
  void OnSize(int cx, int cy);
  void Relayout();
  // Fills the rows (a new top when given) and redraws.
  void Fill(const uint64_t* newTop = nullptr);
  void OnCovKey(int key, bool shift);
  void OnCovChar(char ch);
  // A dropped text: its symbol's or expression's address at the top; 0
  // with error 17 or 35 shown.
  int OnDrop(const std::string& text);
  std::vector<std::string> Rows() const;
  bool OnViewCommand(uint32_t id);
  int ViewCommandChecked(uint32_t id);

  void DoVScroll(int code, int32_t pos) override;
  void SetVScrollRange() override;
  void SetHScrollRange() override {}
  void EnsureVisible(int which) override;
  void UpdateCaret() override;
  // Query 18: the pane's picture in the command window, the caret and the
  // selection end mapped from their addresses (-1:-1 off the data lines).
  void DumpToCommandWindow() override;

  int initialised = 0;

 private:
  void putRows(const std::vector<std::string>& rows);
  void syncCaret();
  CCovDoc* doc_;
  CovGrid grid_;
  std::vector<std::string> rows_;
};

class CCovFrm : public CSplitFrame {
 public:
  CCovFrm() {
    SetKind(kCovWndKind);
    SetScrollStyle(kCovSplitStyle);
  }
  // 35708 opens the environment sheet on its first page, as 35707 does
  // (the command table has no entry of its own for 35708).
  bool OnCommand(uint32_t id) override { return CSplitFrame::OnCommand(id == 35708 ? 35707 : id); }
};

class CCovWndTemplate : public CDebWndTemplateQt {
 public:
  CCovWndTemplate();
  int Update(DebWndRequest* request) override;
};

DebWndClasses CovWndClasses();
CCovDoc* OpenCovDoc();
// Opens the window with a saved state (a second pane split at its row).
int OpenCovWindow(const CovWndState& state);
// The line source of the documents made from now on (null: the engine).
void SetCovSourceFactory(std::function<std::unique_ptr<CovLineSource>()> factory);
// The state the last coverage window saved: the debug settings' copy, which
// the layout reopens the window with.
CovWndState& CovSavedState();
// Turns a state into open options and back.
void CovStateToRequest(const CovWndState& s, DebWndRequest* r);
CovWndState CovStateFromRequest(const DebWndRequest* r);
