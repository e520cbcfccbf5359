// kzdbgui/asmwnd.h: the disassembly window (kind 0x1002, at most one): one
// row per instruction ("%08lX: ", a 16-character byte field, the
// mnemonic) after the four-cell margin of marks. Instructions cannot be
// decoded backwards, so the view remembers the addresses of the rows it
// showed (512 at most) and scrolls up through them.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kzdbgui/code_target.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

class CDAsmView;
class QPainter;

// The margin's marks of a row with the row flags (kSrcRow* bits): the
// arrow slot in cells 0-1 and the break slot in cells 2-3.
void PaintDebMarks(QPainter& p, int top, QSize cell, uint32_t flags);

// The arrow slot's run: one step-in on the program counter's row, else a
// temporary break at the address and a go; refused with error 8707 while
// the target runs. 0, or -1 with the errors shown.
int DebMarginRun(const TargetAddress& address, bool onPc);

class CDAsmFrm : public CSplitFrame {};

class CDAsmDoc : public CCmnDoc {
 public:
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;

  CDAsmView* GetView(int n);
  void SetActiveView(CDAsmView* v) { active_ = v; }
  // Up to count code bytes at the address through the cache; the number
  // read (0 when unreadable).
  uint32_t ReadCode(uint8_t* out, const TargetAddress& address, uint32_t count);
  void ResetCodeCache();
  uint32_t GetLineMarks(const TargetAddress& address) const;
  void SetAddress(const TargetAddress& address, int bringForward);
  int ShowExecAddress(const TargetAddress& address);
  const TargetAddress& StartAddress() const { return start_; }
  // Target reads made by the cache (tests and benchmarks).
  uint64_t Reads() const { return cache_.Reads(); }

 private:
  CDAsmView* active_ = nullptr;
  TargetAddress start_{};
  CCodeCache cache_;
};

class CDAsmView : public QAbstractScrollArea, public DebViewCommandTarget {
 public:
  static constexpr size_t kMaxLines = 512;
  explicit CDAsmView(CDAsmDoc* doc, QWidget* parent = nullptr);
  ~CDAsmView() override;

  CDAsmDoc* GetDocument() const { return doc_; }
  // Formats the page from the top address; the PC-visible flag.
  int Refill();
  void MoveToAddress(const TargetAddress& address);
  bool IsAddressVisible(const TargetAddress& address) const;
  void SetTopAddress(const TargetAddress& address) { top_ = address; }
  const TargetAddress& TopAddress() const { return top_; }
  const TargetAddress& CaretAddress() const { return caret_; }
  void SetCaretAddress(const TargetAddress& a) { caret_ = a; }
  // Scroll codes: 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb
  // at position (0..16384), 5 tracking (ignored), 6 top, 7 bottom.
  void DoVScroll(int code, int position = 0);
  int PcVisible() const { return pcVisible_; }
  int VisibleRows() const;
  int VisibleColumns() const;
  void SetCells(int columns, int rows);
  std::string DumpText() const;
  // 0 press, 1 release, 2 click, 3 double click (the caret to the row).
  void CellMouse(int action, int column, int row, bool shift);
  // Up and down move the caret one line, page up and down one page; the
  // page scrolls to keep it shown.
  void CaretKey(int key);
  const std::deque<uint32_t>& LineAddresses() const { return lines_; }
  // A dropped text: a memory object's address or an address expression
  // moves the window there (1); an empty text does nothing (0); a scalar
  // variable or a bad expression is refused with the errors shown (-1).
  int DropText(const std::string& text);
  // The pop-up's items go to the core; "停止時にｱｸﾃｨﾌﾞ" shows its state.
  bool OnViewCommand(uint32_t) override { return false; }
  int ViewCommandChecked(uint32_t id) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Row {
    uint32_t address;
    uint32_t flags;
    std::string text;
  };
  QSize cellSize() const;
  // The list position of an address, or -1.
  int findLine(uint32_t address) const;
  void recordLine(size_t* position, uint32_t address);
  void press(int column, int row);
  void release(int column, int row);

  CDAsmDoc* doc_;
  TargetAddress top_{}, next_{}, caret_{};
  int pcVisible_ = 0;
  int pressState_ = 0, pressRow_ = -1;
  std::deque<uint32_t> lines_;
  std::vector<Row> rows_;
};

class CDAsmWndTemplate : public CDebWndTemplateQt {
 public:
  CDAsmWndTemplate();
  int Update(DebWndRequest* request) override;
};

DebWndClasses DAsmWndClasses();
