// kzdbgui/memwnd.h: the memory window (kind 0x1004, at most one): one or
// two panes (CMemView) that show target memory as a dump in one of six
// units with an optional character column over the whole 32-bit address
// space. Each pane reads through its own 16 KB read cache, keeps a
// snapshot of what it showed at the last stop to mark changed bytes, and
// takes typed addresses, digits and characters that it writes unit by unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/wnd_layout.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

class CMemDoc;
class CMemView;

// What a memory pane asks of the target. The default goes to the engine;
// tests put a fake memory in its place.
class CMemTarget {
 public:
  virtual ~CMemTarget() = default;
  // The accessible bytes from the address (at most count); negative: the
  // number of inaccessible bytes that follow; 0: no access map.
  virtual int AccessibleBytes(const TargetAddress& address, uint32_t count, uint32_t unit);
  // Units read or written (errors left on the engine's stack).
  virtual uint32_t Read(const TargetAddress& address, uint32_t unit, uint32_t count, uint8_t* out);
  virtual uint32_t Write(const TargetAddress& address, uint32_t unit, uint32_t count, const uint8_t* bytes);
  virtual int BusBusy();
  virtual int BigEndian();
  virtual int BitOrder();
  // The command's enabling rule now (the memory window's 35421 guards typing).
  virtual int CommandEnabled(uint32_t id);
  // Tells every window about a write (the change broadcast).
  virtual void MemoryChanged();
};
// The engine's target; SetMemTarget(null) restores it.
CMemTarget* MemTarget();
void SetMemTarget(CMemTarget* target);

// Target reads of the debugger windows: calls and bytes since the start or
// the last reset.
struct DebReadCount {
  uint64_t reads = 0, bytes = 0;
};
DebReadCount& DebTargetReads();
void DebCountTargetRead(uint64_t bytes);

inline constexpr uint32_t kMemCacheSize = 16384;

// Requests of the memory dialogs beside the window's own codes.
// Execute: kMemReqGoTo {addr}: the current pane's caret and top there;
// kMemReqTwoPanes {addr, addr2}: the first pane at addr, the second (made
// when missing) at addr2; kMemReqSelect {addr start, nValue end offset,
// nParam 1 select, 0 caret only, 2 the unit at addr selected};
// kMemReqDisplay {nValue unit 0-5, nValue2 character column, nParam bytes
// per line}. Query: kMemReqPane (current pane) and kMemReqPane2 (second
// pane) answer {addr caret, addr2 top, nValue unit, nValue2 character
// column, nParam bytes per line setting, nArg[0] bytes per line, nArg[1]
// panes}; kMemReqSelection answers {addr start, nValue end offset, nParam
// selection flag}.
enum : uint32_t {
  kMemReqGoTo = 64, kMemReqTwoPanes, kMemReqSelect, kMemReqDisplay,
  kMemReqPane = 64, kMemReqPane2 = 65, kMemReqSelection = 66,
  // Execute: the bookmark toggle of the current pane; the next (nValue 1)
  // or previous mark from the caret (nParam 0), address 0 (1) or the end (2).
  kMemReqToggleMark = 68, kMemReqGoToMark = 69,
};
inline constexpr uint32_t kCmdMemWindow = 35421;

enum MemUnit { kMemBits = 0, kMemByte, kMemHalf, kMemWord, kMemLong, kMemQuad };
enum MemArea { kMemAreaAddr = 0, kMemAreaData = 1, kMemAreaChars = 2 };

uint32_t MemUnitBytes(int unit);
int MemUnitChars(int unit);

struct MemPosition {
  int area = kMemAreaData;
  TargetAddress address{};
  int digit = 0;
};

struct MemReadCache {
  TargetAddress start{};
  uint32_t length = 0;
  std::vector<uint8_t> data = std::vector<uint8_t>(kMemCacheSize);
  std::vector<uint8_t> valid = std::vector<uint8_t>(kMemCacheSize);
};
struct MemSnapshot {
  TargetAddress start{};
  uint32_t length = 0;
  std::vector<uint8_t> data = std::vector<uint8_t>(kMemCacheSize);
};

// The view state a new pane starts with.
struct MemPaneState {
  TargetAddress address{};
  int unit = kMemByte;
  int showChars = 1;
  uint8_t lineBytes = 0;
};

// The 21-word state record of the window (SaveState); words it does not
// use are zero.
struct MemStateRecord {
  uint32_t w[21] = {};
};

// One pane: the model of the cells (no Qt); CMemViewWidget shows it.
class CMemView : public CCmnView {
 public:
  explicit CMemView(CMemDoc* doc = nullptr);
  ~CMemView() override;

  CMemDoc* GetDocument() const { return doc_; }
  // Start state: the given state (a new or restored pane) or a copy of a
  // first pane (a split).
  void OnInitialUpdate(const MemPaneState* state, const CMemView* first);
  // Every document update: the cache emptied, the layout and the lines again.
  void OnUpdate();
  // A size in pixels (the widget's client).
  void OnSize(int cx, int cy);
  // The pane in cells (tests and the probe): visible columns and rows.
  void SetCells(int columns, int rows);
  void ApplyColours();

  // ---- Layout, cache, drawing ----
  int CalcLayout(int visibleColumns = -1);
  void Refill(const TargetAddress* newTop = nullptr, int lastRow = -1);
  int InvalidateCache();
  int FillCache(const TargetAddress& address, uint32_t length);
  int ReadBytes(uint8_t* dest, const TargetAddress& address, uint32_t* count);
  int IsByteReadable(uint32_t offset) const;
  int PutCacheBytes(const uint8_t* src, const TargetAddress& address, uint32_t count);
  void UpdateSnapshot();
  void TakeSnapshot();
  std::string BuildHeaderLine() const;
  int DrawLineAt(TargetAddress* line, int row);
  void SetHScrollRange() override;
  void SetVScrollRange() override {}
  int ScrollBufferUp() override { return 0; }
  void DoVScroll(int code, int32_t pos) override;
  void DoHScroll(int code, int32_t pos) override;
  void SetVScrollPos();
  int BytesPerLine() const { return m_nUnitsPerLine * int(MemUnitBytes(m_nUnit)); }
  int LineLength() const { return m_nDataEnd + m_nMemCharWidth + 2; }
  int VisibleRows() const { return m_nVisRows; }

  // ---- Caret, selection ----
  int HitTest(int col, int row, MemPosition* out, bool selEnd);
  int NormaliseDigit(int unit, int position, bool backwards, int apply = 1) const;
  void SyncCaretToBase();
  int IsInSelection(int32_t col, int32_t row) const override;
  void UpdateCaret() override;
  void EnsureVisible(int caret) override;
  void GetAnchor(MemPosition* out, bool shift, bool forwards) const;
  int SelectUnitAt(const TargetAddress& address);
  // Caret on the start; with select the range becomes the selection.
  int SelectRange(const TargetAddress& start, uint32_t endOffset, int select);
  void SelectRangeBase(int select);
  // The selection or the caret's unit as {start, end offset}.
  void GetSelectedRange(TargetAddress* start, uint32_t* endOffset) const;
  void GoTo(const TargetAddress& address);

  // ---- Input ----
  void OnChar(uint32_t ch);
  // The memory view's keys: Tab, Return, Escape, Home, End, arrows.
  enum Key { kKeyTab = 100, kKeyReturn, kKeyEscape, kKeyHome, kKeyEnd };
  int OnMemKeyDown(int key, uint32_t flags);
  void OnMemLButtonDown(int col, int row, bool shift);
  void OnMemSetFocus();
  void OnMemKillFocus();
  int CommitEdit();
  int SetUnitDigit(int position, int digit);
  // Bytes per line commands 35527-35532; 1 when the id is one of them.
  int OnLineBytesCommand(uint32_t id);
  // A dropped text: TRUE (1) or FALSE.
  int OnDrop(const std::string& text);
  // The memory-mark name under a client pixel point.
  std::string GetTipText(int x, int y);
  // Memory marks: the selection (or the caret's unit) toggled as a mark;
  // the next or previous mark selected (0 when none).
  void AddMarkFromSelection();
  int GoToMark(int forwards, int mode);
  int GetMarkCount() const;

  // ---- Dump ----
  std::string DumpText();
  void DumpToCommandWindow() override;

  // ---- State (public for the document, the dialogs and the probe) ----
  int m_bInitialised = 0;
  int m_nUnit = kMemByte;
  int m_bShowChars = 1;
  uint8_t m_nLineBytes = 0;
  TargetAddress m_addrTop{};
  TargetAddress m_addrLine{};
  int m_bEditing = 0;
  MemPosition m_edit;
  TargetAddress m_addrTyped{};
  std::vector<uint8_t> m_editBytes;  // the unit being typed, in target order
  int m_nAddrWidth = 8;
  int m_nDataCol = 10;
  int m_nUnitChars = 3;
  int m_nUnitsPerLine = 1;
  int m_nDataEnd = 13;
  int m_nMemCharWidth = 0;
  MemPosition m_caret, m_selEnd;
  int m_bHasFocus = 0;
  MemReadCache m_cache;
  MemSnapshot m_prev;
  bool m_bHScroll = false;  // the pane wants a horizontal bar
  // Target reads of this pane (calls and bytes).
  uint64_t m_nReads = 0, m_nReadBytes = 0;

 private:
  bool changedByte(uint32_t offset) const;
  int markColour(uint32_t first, uint32_t last) const;
  void drawDataLine(uint32_t line, int row, const uint8_t* bytes, const uint8_t* readable, int count);
  CmnPoint positionToCell(const MemPosition& p) const;
  int readUnits(uint32_t address, uint32_t count, uint32_t position);
  bool moveBy(MemPosition* p, int key, bool shift);
  CMemView* otherPane() const;
  void refreshLayout();
  bool editAllowed();

  CMemDoc* doc_;
};

class CMemDoc : public CCmnDoc {
 public:
  CMemDoc();
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  std::string GetTipText(const QPoint* point) override;

  CMemView* GetView(int n);
  void ActivateWindow();
  int GoToAddress(const TargetAddress& address);
  void DumpViews();
  void LoadViewDefaults();
  // Two panes at the addresses (the compare dialog): the second pane is
  // made when missing; 1 when both show.
  int ShowTwoPanes(const TargetAddress& first, const TargetAddress& second);
  // The state record SaveState builds (also for the probe).
  MemStateRecord BuildStateRecord();
  // The state a new pane takes: the first pane's pending state, then the
  // restored second pane's; null for a split made by the user.
  const MemPaneState* TakePendingState();
  void SetPendingSecond(const MemPaneState& state);
  void SetCurrentView(CMemView* v) { m_pCurView = v; }

  CMemView* m_pCurView = nullptr;
  int m_bPendingFirst = 0;
  int m_bPendingSecond = 0;
  MemPaneState m_pending, m_pendingSecond;
  // Split position in pixels of the second pane request.
  int m_nSplitHeight = 0;
};

class CMemFrm : public CSplitFrame {
 public:
  int OnToolTipText(std::string* text) override;
  // The bytes-per-line commands 35527-35532 go to the current pane.
  bool OnCommand(uint32_t id) override;
  // Monitoring (34000) shows the memory window flag as its check mark.
  int CommandChecked(uint32_t id) override;
  // The pane the mouse last moved over (its point is m_ptCursor).
  QWidget* m_pTipView = nullptr;
};

class CMemWndTemplate : public CDebWndTemplateQt {
 public:
  CMemWndTemplate();
  int Update(DebWndRequest* request) override;
};

DebWndClasses MemWndClasses();
// The initial delay of a memory pane's tips in ms.
inline constexpr int kMemTipInitialDelay = 1500;

// Installs the window's panes for the memory dialogs (MemWndPanes of
// kzdbgui/memdlgs.h when that header exists).
void MemInstallDialogPanes();

// The model of a memory pane widget, or null.
CMemView* MemViewOf(QWidget* w);
// The open memory document, or null.
CMemDoc* OpenMemDoc();
// The restored second pane takes the saved state (the layout's split hook).
void MemPrepareSecondPane(const DebMemWndState& state);
// The pixel client height of a pane (the state record's word 14).
int MemPaneHeight(CMemView* v);
