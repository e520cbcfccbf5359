// kzdbgui/regwnd.h: the register window (kind 0x1003): the engine's
// registers as a flowing list of "%3s:" texts that wrap to the window's
// width, the ones whose value changed since the last read in colour pair
// 4, and an overwrite of a value digit by digit (hexadecimal registers) or
// bit by bit (flags and fields). Which registers appear is the engine's
// show flag of each register, saved with the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

inline constexpr uint32_t kRegWndKind = 0x1003;
inline constexpr uint32_t kCmdRegSelect = 35411, kCmdRegEdit = 35412;

class CRegView;

// One register description of the engine, as the window shows it.
struct RegEntry {
  uint16_t id = 0;
  const char* name = "";
  int shown = 0;
  int changed = 0;
  uint32_t value = 0;
  std::string text;
  int row = 0, column = 0;
  int width = 0;
  int valueOffset = 0;
  int editKind = 2;  // 1 bit by bit, 2 hexadecimal nibble by nibble
  int editing = 0;
  uint32_t editValue = 0;
};

class CRegDoc : public CCmnDoc {
 public:
  CRegDoc() { SetKind(kRegWndKind); }
  int OnNewDocument() override;
  // 0, 6-9 and 11 reload the register cache and re-read the shown
  // registers; 32 (the shown registers changed) re-reads the show flags
  // and lays out again. 1 for those, 0 for the others.
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  // Code 16 with the indexes of the shown registers, ascending.
  int SaveState() override;

  CRegView* GetView() const { return m_pView; }
  void SetView(CRegView* v) { m_pView = v; }
  void UpdateAllViews(int hint);
  void DumpView();

 private:
  CRegView* m_pView = nullptr;
};

// Keys of CRegView::OnKeyDown beside the arrows of CmnKey.
enum RegKey { kRegKeyTab = 100, kRegKeyReturn, kRegKeyEscape, kRegKeyEnd, kRegKeyHome };

// The model of the register window (no Qt): the entries, their layout in
// the line buffer, the caret on a value digit and the pending edit.
class CRegView : public CCmnView {
 public:
  explicit CRegView(CRegDoc* doc);
  ~CRegView() override;

  // The entries from the engine's descriptions with their first values and
  // the saved selection merged in; 0.
  int OnCreate();
  // Colours, initialised, the first update.
  void OnInitialUpdate();
  // hint 0: every shown register read again; -1: redraw without reading;
  // another hint: the register of that id only.
  void OnUpdate(int hint);
  int Layout(int visibleColumns, int visibleRows);
  void DrawRegisters();
  // The client size in pixels, or in cells (tests, the probe).
  void OnSize(int cx, int cy);
  void SetCells(int columns, int rows);
  void SnapCaret();
  // A typed character: true when the window took it.
  bool OnChar(int ch);
  void CommitEdit();
  void DropEdit();
  // An arrow (CmnKey) or RegKey; shift: with the Shift key.
  void OnRegKeyDown(int key, bool shift);
  void OnRegButtonDown(uint32_t flags, int px, int py);
  // The caret to a cell (as a click there).
  void ClickCell(int column, int row);
  void SetColours();
  void DumpToCommandWindow() override;
  void SetHScrollRange() override {}
  int ScrollBufferUp() override { return 0; }
  void EnsureVisible(int which) override;

  // The entry under the caret, or -1.
  int EntryAtCaret() const;
  // The rows as text, trailing blanks cut (tests, the probe).
  std::vector<std::string> Rows() const;
  const std::vector<RegEntry>& Entries() const { return m_entries; }
  int VisibleColumns() const { return m_visCols; }

  int m_bInitialised = 0;
  int m_nCurEntry = 0;
  int m_nEditEntry = -1;

 private:
  void readEntry(int i, bool* errorShown);
  void format(RegEntry& e, int index);
  void caretToFirstDigit(int i);
  void caretToLastDigit(int i);
  int nextShown(int i, int step) const;
  void ensureBuffer(int columns, int rows);

  CRegDoc* m_pDoc;
  std::vector<RegEntry> m_entries;
  int m_visCols = 0, m_visRows = 0;
};

class CRegFrm : public CCmnFrame {
 public:
  CRegFrm() { SetKind(kRegWndKind); }
};

DebWndClasses RegWndClasses();
// The register window's document (null: none open).
CRegDoc* OpenRegDoc();
