// kzdbgui/cmnview.h: the common line-buffer view of the debugger windows
// that show lines of text. CCmnView is the model (no Qt): a grid of
// character cells, each with an attribute byte, a window onto the
// document's lines (the document has m_nLines lines; the view pulls the
// lines it holds through the virtual GetLine, or a derived view writes
// cells itself), the scroll positions scaled to a 16-bit bar, the caret,
// the selection, the word look-up and the dump into the command window.
// CCmnViewWidget (below) is the Qt widget that draws a model and feeds it
// the mouse, the keys, the focus and the scroll bars; the model reaches
// the widget only through CCmnViewHost.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Attribute byte of a cell: colour index in bits 0-3, the cell kind in
// bits 4-6, the selection bit 7.
inline constexpr uint8_t kCellColour = 0x0F;
inline constexpr uint8_t kCellKind = 0x70;
inline constexpr uint8_t kCellLead = 0x10;     // first byte of a double-byte character
inline constexpr uint8_t kCellTrail = 0x20;    // second byte
inline constexpr uint8_t kCellTab = 0x30;      // first cell of an expanded tab
inline constexpr uint8_t kCellTabMore = 0x40;  // further cell of a tab
inline constexpr uint8_t kCellPad = 0x50;      // padding after a line's end
inline constexpr uint8_t kCellSelected = 0x80;

inline constexpr int32_t kCmnMaxCols = 2048;
inline constexpr int32_t kCmnMaxLines = 65535;

// (column, line): a buffer column and a document line.
struct CmnPoint {
  int32_t x = 0, y = 0;
  bool operator==(const CmnPoint& o) const { return x == o.x && y == o.y; }
};
// (start column, start line, end column, end line), end exclusive.
struct CmnRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CmnRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// What the model asks of whatever shows it. The defaults do nothing, so a
// model without a widget (tests, the dump) works alone.
class CCmnViewHost {
 public:
  virtual ~CCmnViewHost() = default;
  // Repaint all (erase: background too).
  virtual void Repaint(bool erase) { (void)erase; }
  // Move the content right of the margin by (dx, dy) cells (the scroll
  // of a few lines or columns instead of a redraw).
  virtual void ScrollContent(int dxCells, int dyRows) { Repaint(false); (void)dxCells; (void)dyRows; }
  // Bar range 0..max and position.
  virtual void SetScrollBar(bool vertical, int max, int pos) { (void)vertical; (void)max; (void)pos; }
  virtual bool HasFocus() const { return false; }
  // Caret at pixel (x, y) shown, or hidden.
  virtual void PlaceCaret(bool shown, int x, int y) { (void)shown; (void)x; (void)y; }
  // Plain text on the clipboard; false when it does not open.
  virtual bool SetClipboardText(const std::string& text) { (void)text; return false; }
  // The client size in pixels.
  virtual void ClientSize(int* cx, int* cy) const { *cx = 0; *cy = 0; }
  // The view lies in a splitter (that is not tracking); start its split.
  virtual bool InSplitter() const { return false; }
  virtual bool StartSplit() { return false; }
};

// Arrow keys and modifier flags of the input handlers.
enum CmnKey { kCmnKeyLeft = 1, kCmnKeyRight, kCmnKeyUp, kCmnKeyDown, kCmnKeyOther };
inline constexpr uint32_t kCmnShift = 1;
inline constexpr uint32_t kCmnCtrl = 2;
inline constexpr uint32_t kCmnLeftButton = 4;

// Scroll-bar codes of DoVScroll/DoHScroll.
enum CmnScrollCode {
  kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3,
  kSbThumbPosition = 4, kSbThumbTrack = 5, kSbTop = 6, kSbBottom = 7
};

class CCmnView {
 public:
  explicit CCmnView(int32_t margin = 0);
  virtual ~CCmnView();
  CCmnView(const CCmnView&) = delete;
  CCmnView& operator=(const CCmnView&) = delete;

  void SetHost(CCmnViewHost* host) { m_pHost = host ? host : &m_nullHost; }
  CCmnViewHost* Host() const { return m_pHost; }

  // ---- Buffer and writing ----
  int32_t ResizeBuffer(int32_t cols, int32_t lines, int32_t rows);
  int32_t ResizeBuffer(int32_t cols, int32_t rows) { return ResizeBuffer(cols, rows, rows); }
  void ClearBuffer();
  int32_t SetLineCount(int32_t n);
  int32_t GetLineCount() const { return m_nLines; }
  int32_t SetTabSize(int32_t n);
  int32_t GetTabSize() const { return m_nTabSize; }
  void SetAttr(int32_t index);
  int32_t GetAttr() const { return m_nAttr; }
  int SetColor(int32_t index, uint32_t fore, uint32_t back);
  int GetColor(int32_t index, uint32_t* fore, uint32_t* back) const;
  int SetWritePos(int32_t col, int32_t row);
  void GetWritePos(int32_t* col, int32_t* row) const { *col = m_nWriteCol; *row = m_nWriteRow; }
  void PutTextAt(int32_t col, int32_t row, const char* text, int32_t colour = -1);
  void PutTextAt(int32_t col, int32_t row, const std::string& text, int32_t colour = -1) {
    PutTextAt(col, row, text.c_str(), colour);
  }
  void PutTextAttrs(int32_t col, int32_t row, const char* text, const uint32_t* attrs);
  void WriteText(const char* text);
  int32_t InsertRows(int32_t n);
  void DeleteRows(int32_t n);
  void ScrollToWriteRow();
  void GetBufferSize(int32_t* cols, int32_t* rows) const { *cols = m_nBufCols; *rows = m_nBufRows; }
  void GetScrollOrigin(int32_t* left, int32_t* rowOffset) const { *left = m_nLeftCol; *rowOffset = m_nRowOffset; }
  int SetScrollOrigin(int32_t left, int32_t rowOffset);
  int BufferToWindow(int32_t col, int32_t row, int32_t* x, int32_t* y) const;
  int WindowToBuffer(int32_t x, int32_t y, int32_t* col, int32_t* row) const;
  // Cell access (the row's text and attribute bytes; null outside).
  const char* RowText(int32_t row) const;
  const uint8_t* RowAttrs(int32_t row) const;
  uint8_t GetAttrAt(int32_t col, int32_t row) const;
  bool HasCells() const { return !m_text.empty(); }

  // ---- Layout ----
  // The font's average character width and height (the widget measures).
  void SetMetrics(int32_t charWidth, int32_t charHeight);
  void InitMetrics(int32_t charWidth, int32_t charHeight);
  void RecalcLayout(int32_t cx, int32_t cy);

  // ---- Line supply ----
  // The text of a document line into out (m_nBufCols + 1 bytes): non-zero
  // when there is such a line. The base has none.
  virtual int32_t GetLine(int32_t line, char* out) { (void)line; (void)out; return 0; }
  virtual int32_t FillFrom(int32_t line);
  virtual int32_t RefreshLines(int32_t n);
  virtual void RefillRows();
  virtual int ScrollBufferUp();

  // ---- Scrolling ----
  virtual void SetVScrollRange();
  virtual void SetHScrollRange();
  virtual void DoVScroll(int code, int32_t pos);
  virtual void DoHScroll(int code, int32_t pos);
  // Wheel: 1 when handled (no Shift or Ctrl, not in a splitter).
  int OnMouseWheel(uint32_t flags, int delta);

  // ---- Caret, selection, input ----
  virtual int IsInSelection(int32_t col, int32_t row) const;
  virtual void SetCaret(int32_t col, int32_t line) { m_ptCaret = {col, line}; }
  virtual void SetCaret(CmnPoint pt) { m_ptCaret = pt; }
  virtual void SetSelEnd(int32_t col, int32_t line) { m_ptSelEnd = {col, line}; }
  virtual void SetSelEnd(CmnPoint pt) { m_ptSelEnd = pt; }
  virtual void SelectRange(int on, const CmnPoint* first, const CmnPoint* second);
  virtual void UpdateCaret();
  virtual void EnsureVisible(int which);
  virtual void DumpToCommandWindow();

  int32_t GetBufferText(int32_t col, int32_t row, int32_t count, std::string* out) const;
  void GetRangeText(CmnPoint a, CmnPoint b, std::string* out) const;
  int FindWord(int32_t col, int32_t line, CmnRect* range) const;
  void GetWordAtCaret(std::string* out) const;
  void GetWordAtPoint(int32_t px, int32_t py, std::string* out) const;
  static void NormalizeRange(CmnRect* out, CmnPoint a, CmnPoint b);
  void MarkRange(int on, int32_t c0, int32_t l0, int32_t c1, int32_t l1);
  // The cell under a client pixel point (limits and double-byte rule).
  CmnPoint PointToCell(int32_t px, int32_t py) const;

  void OnSetFocus();
  void OnKillFocus();
  void OnKeyDown(int key, uint32_t flags);
  void OnLButtonDown(uint32_t flags, int32_t px, int32_t py);
  void OnMouseMove(uint32_t flags, int32_t px, int32_t py);
  void OnLButtonUp();
  void OnLButtonDblClk(int32_t px, int32_t py);
  void OnEditCopy();
  bool OnUpdateEditCopy() const { return m_bSelecting != 0; }
  int OnSplitWindow();
  bool OnUpdateSplitWindow() const { return m_pHost->InSplitter(); }
  bool Captured() const { return m_bCaptured; }

  // Colour of a table index (stored colour words: blue in the high byte).
  uint32_t ForeColour(int i) const { return m_crFore[i & 15]; }
  uint32_t BackColour(int i) const { return m_crBack[i & 15]; }

  // ---- State (public for the derived views and the widget) ----
  int32_t m_nLines = 0;
  int32_t m_nTopLine = 0;
  int32_t m_nLeftCol = 0;
  int32_t m_nRowOffset = 0;
  int32_t m_nBufCols = 0;
  int32_t m_nBufRows = 0;
  int32_t m_nBufRowsUsed = 0;
  int32_t m_nWriteCol = 0, m_nWriteRow = 0;
  int32_t m_nTabSize = 8;
  int32_t m_nAttr = 0;
  int32_t m_nVPos = 0, m_nVMax = 0, m_nVScale = 1;
  int32_t m_nHPos = 0, m_nHMax = 0;
  uint32_t m_crText = 0x000000, m_crWindow = 0xFFFFFF;
  uint32_t m_crFore[16] = {};
  uint32_t m_crBack[16] = {};
  int32_t m_nVisCols = 0, m_nVisRows = 0;
  int32_t m_nCharWidth = 8, m_nCharHeight = 16;
  int32_t m_nMargin = 0;
  int32_t m_bSelecting = 0;
  std::string m_strSelection;
  int32_t m_bCaretShown = 1;
  CmnPoint m_ptCaret;
  CmnRect m_rcSel;
  CmnRect m_rcPrevSel;
  CmnPoint m_ptSelEnd;
  std::string m_strDelims = " ";
  // Bar values last given to the host (scaled).
  int32_t m_nVBarMax = 0, m_nVBarPos = 0;

 protected:
  void PutText(int32_t col, int32_t row, const char* text, size_t len, int32_t colour, const uint32_t* attrs);
  void WriteLineRow(int32_t row, int32_t line, int32_t* result);
  void BlankRow(int32_t row);

  std::vector<char> m_text;     // m_nBufCols x m_nBufRows
  std::vector<uint8_t> m_attr;  // the same
  CCmnViewHost m_nullHost;
  CCmnViewHost* m_pHost = &m_nullHost;
  bool m_bCaptured = false;
  bool m_bRowOnly = false;
  bool m_bLastCr = false;  // the last byte written was a carriage return
  std::vector<char> m_lineBuf;
};

// Paints rows 0 .. rows - 1 of a text window: every row's backgrounds
// first (paint(row, false)), then every row's texts (paint(row, true)), so
// that no row's background covers what a glyph of the row above draws
// below its cell (the underscore of some fonts). paint answers false when
// no rows follow.
void PaintRowsBackgroundsFirst(int rows, const std::function<bool(int row, bool text)>& paint);

// The widget that draws a model in a fixed-pitch font: the cell runs of
// equal attribute, the margin (a derived widget paints its marks there
// through PaintMargin), the caret, the scroll bars, and the input.
class CCmnViewWidget : public QAbstractScrollArea, public CCmnViewHost {
 public:
  // ownsView: the widget deletes the model with itself.
  explicit CCmnViewWidget(CCmnView* view, QWidget* parent = nullptr, bool ownsView = false);
  ~CCmnViewWidget() override;
  CCmnView* View() const { return m_view; }
  // Measures the font into the model (InitMetrics).
  void ApplyFont(const QFont& font);

  void Repaint(bool erase) override;
  void ScrollContent(int dxCells, int dyRows) override;
  void SetScrollBar(bool vertical, int max, int pos) override;
  bool HasFocus() const override;
  void PlaceCaret(bool shown, int x, int y) override;
  bool SetClipboardText(const std::string& text) override;
  void ClientSize(int* cx, int* cy) const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  virtual void PaintMargin(class QPainter& p, int firstRow, int rows) { (void)p; (void)firstRow; (void)rows; }

 private:
  CCmnView* m_view;
  bool m_caretOn = false;
  int m_caretX = 0, m_caretY = 0;
  bool m_settingBars = false;
  bool m_ownsView = false;
};
