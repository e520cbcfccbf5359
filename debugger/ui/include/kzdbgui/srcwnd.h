// kzdbgui/srcwnd.h: the source windows. One window per source file of the
// program (kind 0x2000): CSrcDoc reads the file into one buffer with a line
// index and maps lines to code addresses through the engine's line
// information; CSrcView paints the rows after a margin of four character
// cells (arrow slot 0-1, break slot 2-3) and takes the margin clicks;
// CSrcWndTemplate routes every request of the kind to the window of the
// file it concerns and follows the program counter.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kzdbgui/code_target.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

class CSrcView;

// Row flags of one displayed row.
enum SrcRowFlag : uint32_t {
  kSrcRowCode = 0x1, kSrcRowPc = 0x2, kSrcRowBreakOff = 0x8, kSrcRowScope = 0x40, kSrcRowTrace = 0x80,
  kSrcRowBreakHw = 0x100, kSrcRowBreakSw = 0x200, kSrcRowCond = 0x400, kSrcRowBookmark = 0x2000,
};

// Display modes: 1 mixed (instructions under each line), 2 source only.
enum SrcDisplayMode : int { kSrcMixed = 1, kSrcOnly = 2 };

// The longest piece of a line the document keeps as one line.
inline constexpr size_t kSrcMaxLine = 2048;

class CSrcFrm : public CSplitFrame {};

class CSrcDoc : public CCmnDoc {
 public:
  CSrcDoc();
  ~CSrcDoc() override;

  int OnOpenDocument(const char* name) override;
  void SetPathName(const char* path) override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  int IsSameName(const char* name) override;
  // Its views let go of it (no longer the last active source).
  void OnClosed() override { detachViews(); }

  // Splits the text into lines (line ends dropped, pieces of at most
  // kSrcMaxLine characters); line width = longest + 9.
  void LoadText(const std::string& bytes);
  // Reads the file at the path; false when it cannot be read.
  bool ReadFile(const std::string& path);

  CSrcView* GetView(int n);
  void SetCurrentView(CSrcView* v) { m_pCurrentView = v; }
  int GoToLine(uint32_t line, int activate);
  int GoToAddress(const TargetAddress& address, int activate);
  // Moves to the PC when it lies in this file; 1 when a row shows it.
  int ShowPc(const TargetAddress& pc);
  void RedrawAll();
  void BindUnit();
  void UnbindUnit();

  // line 0-based: its text (empty past the end).
  std::string GetLineText(uint32_t line) const;
  // The code start of a line (0-based); false when it has none.
  bool GetLineCode(uint32_t line, TargetAddress* out) const;
  uint32_t GetRowFlags(uint32_t line) const;
  // The instructions of a line (0-based) in the mixed display: each
  // instruction's address and its row text ("%08lX: ", a 16-character byte
  // field, the mnemonic), at most `limit` and at most 129.
  struct Instr {
    uint32_t address;
    std::string text;
  };
  std::vector<Instr> GetLineInstrs(uint32_t line, size_t limit) const;
  // Target reads of the memory cache (tests and benchmarks).
  uint64_t Reads() const { return m_code.Reads(); }
  void ResetMemoryCache() const;
  void ClearInstrCache() const { m_instrCache.clear(); }
  // The marks of an instruction row.
  uint32_t GetInstrFlags(uint32_t address) const;
  // The 0-based line of an address in this file, or -1.
  int64_t LineOfAddress(const TargetAddress& address) const;

  // All lines one after another without line ends, and where a line starts.
  const std::string& Text() const { return m_text; }
  size_t LineStart(uint32_t line) const { return line < m_lineStarts.size() ? m_lineStarts[line] : m_text.size(); }
  // The line that holds a text offset.
  uint32_t LineOfOffset(size_t offset) const;
  bool TextLoaded() const { return m_bTextLoaded != 0; }
  uint32_t LineCount() const { return m_nLineCount; }
  uint32_t LineWidth() const { return m_nLineWidth; }
  const std::string& RequestedName() const { return m_strRequested; }
  const std::string& FullPath() const { return m_strFullPath; }
  const std::string& FileName() const { return m_strFileName; }
  bool HasDebugInfo() const { return m_bHasDebugInfo != 0; }

  int m_bFreshLoad = 0;
  int m_nInitialMode = kSrcOnly;

 private:
  void detachViews();
  CSrcView* m_pCurrentView = nullptr;
  int m_bHasDebugInfo = 0;
  std::string m_strRequested, m_strFullPath, m_strFileName;
  uint32_t m_nLineCount = 0, m_nLineWidth = 0;
  int m_bTextLoaded = 0;
  std::vector<size_t> m_lineStarts;
  std::string m_text;
  // Code bytes read ahead and the decoded instructions of at most 256
  // lines.
  mutable CCodeCache m_code;
  mutable std::map<uint32_t, std::vector<Instr>> m_instrCache;
};

class CSrcView : public QAbstractScrollArea, public DebViewCommandTarget {
 public:
  CSrcView(CSrcDoc* doc, QWidget* parent = nullptr);
  ~CSrcView() override;

  CSrcDoc* GetDocument() const { return doc_; }
  // The document is going: the view shows nothing and leaves the
  // activation list.
  void DetachDocument();
  // Every source view (the documents detach theirs).
  static std::vector<CSrcView*>& AllViews();
  int DisplayMode() const { return mode_; }
  void SetDisplayMode(int mode);
  // Top and caret lines (0-based).
  uint32_t TopLine() const { return top_; }
  uint32_t CaretLine() const { return caret_; }
  void SetTop(uint32_t line);
  void SetCaret(uint32_t line);
  // The scroll thumb at position (0..16384): the top line that far through
  // the document.
  void ScrollThumb(int position);
  // Places the line a third of the window below the top.
  void BackUpToThird(uint32_t line);
  // Visible rows and text columns (the margin not counted).
  int VisibleRows() const;
  int VisibleColumns() const;
  // Sets the pane's client to that many columns (after the margin) and rows.
  void SetCells(int columns, int rows);
  // Formats the visible rows again; 1 when a row shows the program counter.
  int Refill();
  int PcShown() const { return pcShown_; }
  bool IsLineVisible(uint32_t line) const;
  // Searches the document's text from the caret (or the selection); a
  // match becomes the selection. The status text becomes 8316 (found) or
  // 8318 (not found). True when found.
  bool Find(const std::string& text, bool forward, bool matchCase);
  bool HasSelection() const { return hasSel_; }
  // The selected text (at most 2048 characters), empty without a selection.
  std::string SelectedText() const;
  // The rows as text: the margin marks, then each row's text.
  std::string DumpText() const;
  // A mouse action on a character cell of the client (cells 0-3 the
  // margin): 0 press, 1 release, 2 click, 3 double click, 4 right press,
  // 5 move with the button held.
  void CellMouse(int action, int column, int row, bool shift);
  QSize CellSize() const;
  // A key (Qt key code) with or without Shift: the caret keys move the
  // caret or extend the selection; false for other keys.
  bool CaretKey(int key, bool shift);
  // The caret's buffer column (the row's start is column 0).
  int CaretColumn() const { return caretCol_; }
  // Makes the line and column visible (both panes scroll sideways together).
  void ShowRow(uint32_t line, int column);
  // The replace commands search as Find does; the text is never changed.
  bool ReplaceNext(const std::string& text, bool forward, bool matchCase, const std::string& replacement);
  int ReplaceAll(const std::string& text, const std::string& replacement, bool matchCase);
  // The popup menu's commands the view answers itself (edit, find); false
  // for the others.
  bool OnViewCommand(uint32_t id) override;
  // Mixed display (35405) and activate on stop (35409) are check items.
  int ViewCommandChecked(uint32_t id) override;
  int FirstColumn() const { return firstColumn_; }
  // The bookmarks of the document's file in the settings: the caret line's
  // toggled; the next after the caret (from 0) or the file's start (1), the
  // previous before the caret (0) or the file's end (2), moved to (1 when
  // there was one within the file); the file's count.
  void ToggleMark();
  int NextMark(int from);
  int PrevMark(int from);
  int MarkCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Row {
    uint32_t line;
    uint32_t flags;
    std::string text;
    int64_t address = -1;  // an instruction row's address
  };
  void press(int column, int row, bool shift = false);
  void release(int column, int row);
  void updateBars();
  // The break slot's action on a row: delete or set the break.
  void toggleBreakOnRow(int row);

  CSrcDoc* doc_;
  int mode_ = kSrcOnly;
  uint32_t top_ = 0, caret_ = 0;
  int firstColumn_ = 0;
  int pcShown_ = 0;
  int marginPress_ = 0, marginPressRow_ = -1;
  // Caret and selection as offsets into the document's text.
  size_t caretOffset_ = 0, selStart_ = 0, selEnd_ = 0;
  bool hasSel_ = false;
  // The display column of a text offset on its line (after "%6u: ", tabs expanded).
  int displayColumn(size_t offset) const;
  // The text offset of a buffer column of a line (the line's start for a
  // column in the number prefix, its end past the text).
  size_t offsetAt(uint32_t line, int column) const;
  // The line and buffer column of a client cell (the text area's).
  bool cellToText(int column, int row, uint32_t* line, int* textColumn) const;
  // Moves the caret; with extend the selection runs from the anchor to it.
  void moveCaret(uint32_t line, int column, bool extend);
  void selectWord(uint32_t line, int column);
  void startDrag();
  int caretCol_ = 0;
  size_t anchor_ = 0;
  bool dragPending_ = false, selecting_ = false;
  uint32_t pressLine_ = 0;
  int pressColumn_ = 0;
  QPoint pressPoint_;
  std::vector<Row> rows_;
};

class CSrcWndTemplate : public CDebWndTemplateQt {
 public:
  CSrcWndTemplate();
  ~CSrcWndTemplate() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  CCmnDoc* FindDocument(const char* name) override;
  // A null name closes every source window.
  void Close(const char* name) override;

  void ResetAllUnits();
  // The bookmark walk across files in the settings' order: the view of the
  // first, last, next or previous bookmarked file whose window shows that
  // path (opened when needed), or null.
  CSrcView* OpenFirstMarkedFile();
  CSrcView* OpenLastMarkedFile();
  CSrcView* OpenNextMarkedFile(const std::string& name);
  CSrcView* OpenPrevMarkedFile(const std::string& name);

 private:
  int onPcChanged(const TargetAddress& pc);
  int openAt(const std::string& file, DebWndRequest* param);
  CSrcView* openMarked(std::string name, bool forward);
  std::vector<CSrcDoc*> docs();
};

// The source view activated last, or null; the activation list's upkeep.
CSrcView* GetLastActiveSrcView();
void NoteSrcViewActivation(CSrcView* view, int active);
// 1 while the disassembly window had the focus after the last source view.
void SetDisasmFocusFlag(int value);
// 0 after the disassembly had the focus, else the last view's mode (2 none).
int GetSourceStepMode();
// 1 when an automatic step goes by source line (GetSourceStepMode is 2),
// 0 when it goes by instruction.
int IsSourceStep();
// 1 when an open source window of the address's file shows its row now.
int ShowAddressInSource(const TargetAddress& address);
// When "Source Multi Mode" is off, closes the last active source window.
void CloseLastSrcWindowUnlessMulti();

// The status text the source windows' search left (8316 or 8318).
const std::string& SrcFindStatus();

// The classes of the source kind, given to its template.
DebWndClasses SrcWndClasses();
