// The source window's view: rows after a four-cell margin of marks, the
// margin clicks, scrolling and the window dump; and the grid, marks and
// program counter the disassembly view shares with it (window_views.h).
#include <QCoreApplication>
#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/srcwnd.h"
#include "run/breaks.h"
#include "run/registers.h"
#include "window_views.h"

namespace {

// Tabs expanded to columns of the tab size, counted from the row's start.
std::string expandTabs(const std::string& text, int tab) {
  // A setting of zero or less falls back to 8, which also keeps the modulo below from dividing by
  // zero.
  if (tab <= 0) tab = 8;
  std::string out;
  for (char ch : text) {
    // Pads to the next tab stop, and a tab already on a stop adds a full tab. With tab 8 and 10
    // characters written, 8 - 10 % 8 = 6 spaces bring the row to 16. Refill passes the line number
    // and the text as one string, so the stops count the number's cells too.
    if (ch == '\t') out.append(size_t(tab - int(out.size()) % tab), ' ');
    else out += ch;
  }
  return out;
}

// Works on a copy, so the document's own font object keeps its settings. The fixed pitch matters
// because columns and mouse positions are all computed from the width of one character, the '0' in
// CodeGridCell.
QFont viewFont(CSrcDoc* doc) {
  if (QFont* f = doc ? doc->CreateViewFont() : nullptr) {
    QFont copy = *f;
    copy.setStyleHint(QFont::TypeWriter);
    copy.setFixedPitch(true);
    return copy;
  }
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(10);
  return f;
}

}  // namespace

// Draws both slots of one row whose top is at y, with c as the cell size. The arrow outline and
// the ring are drawn for whatever flags come in, so callers call this only for rows with code. The
// pen is left changed, which is why the row painter sets its ink again before each text.
void PaintDebMarks(QPainter& p, int y, QSize c, uint32_t flags) {
  p.setRenderHint(QPainter::Antialiasing, true);
  // Arrow slot: cells 0-1.
  const QRectF arrow(1, y + 2, 2 * c.width() - 2, c.height() - 4);
  QPainterPath path;
  path.moveTo(arrow.left(), arrow.top() + arrow.height() * 0.3);
  path.lineTo(arrow.left() + arrow.width() * 0.55, arrow.top() + arrow.height() * 0.3);
  path.lineTo(arrow.left() + arrow.width() * 0.55, arrow.top());
  path.lineTo(arrow.right(), arrow.center().y());
  path.lineTo(arrow.left() + arrow.width() * 0.55, arrow.bottom());
  path.lineTo(arrow.left() + arrow.width() * 0.55, arrow.top() + arrow.height() * 0.7);
  path.lineTo(arrow.left(), arrow.top() + arrow.height() * 0.7);
  path.closeSubpath();
  // A filled arrow is the program counter; a grey outline only shows that the row can be run to.
  if (flags & kSrcRowPc) {
    p.setPen(QPen(QColor(0, 0x60, 0x80), 1));
    p.setBrush(QColor(0, 0xD0, 0xE0));
  } else {
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.setBrush(Qt::NoBrush);
  }
  // The diameter is fitted to the smaller of two cell widths and the row height. With cells of 8
  // by 16, d is min(16, 16) - 4 = 12 and the ring starts at x = 16 + (16 - 12) / 2 = 18.
  p.drawPath(path);
  // Break slot: cells 2-3, a ring with the break's cross.
  const qreal d = std::min<qreal>(2 * c.width(), c.height()) - 4;
  const QRectF ring(2 * c.width() + (2 * c.width() - d) / 2, y + (c.height() - d) / 2, d, d);
  const bool enabled = flags & (kSrcRowBreakHw | kSrcRowBreakSw);
  // The disabled flag is tested first, so a row that carries both a disabled and an enabled break
  // gets the yellow fill, with the cross still drawn on it.
  p.setBrush(flags & kSrcRowBreakOff ? QColor(0xF0, 0xE0, 0x30) : enabled ? QColor(Qt::white) : QColor(Qt::transparent));
  p.setPen(QPen(QColor(0x20, 0xA0, 0x20), 1.5));
  p.drawEllipse(ring);
  if (enabled) {
    // Hardware wins over software: a row with both flags gets the red cross.
    p.setPen(QPen(flags & kSrcRowBreakHw ? QColor(0xE0, 0, 0) : QColor(0, 0, 0xE0), 2));
    const QRectF x = ring.adjusted(d * 0.25, d * 0.25, -d * 0.25, -d * 0.25);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
  }
  // Smoothing is switched off again so that what the caller draws next with this painter starts
  // without it.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
}

// Runs the target from a click in the arrow slot. Returns 0 once execution was started and -1 in
// all other cases; apart from a missing core, each failure has already been shown to the user.
int DebMarginRun(const TargetAddress& address, bool onPc) {
  CDebCore* core = GetDebCore();
  if (!core) return -1;
  // A run can't be started on top of another one, so the click is answered with an error before
  // any break is set.
  if (core->IsExecuting()) {
    ErrorPush(8707);
    ErrorsShow();
    return -1;
  }
  // A temporary break is set only when the target has to travel to the row. The engine lock covers
  // just this block and is released before the execution call below.
  if (!onPc) {
    EngineLockGuard engine(EngineLock());
    if (ubSetTempBreak(&address) != 0) {
      ErrorsShow();
      return -1;
    }
  }
  // Step-in with step unit 3 on the PC row, else a go to the break.
  if ((onPc ? core->StartExecutionAsync(2, 3, 1) : core->StartExecutionAsync(1, 0, 1)) != 0) {
    ErrorsShow();
    return -1;
  }
  return 0;
}

// Both sides are at least 1, because the row, column and mouse calculations divide by them.
QSize CodeGridCell(const QAbstractScrollArea* view) {
  const QFontMetrics m(view->font());
  return QSize(std::max(1, m.horizontalAdvance(QLatin1Char('0'))), std::max(1, m.height()));
}

// Counts whole rows only: 330 pixels at 16 a row give 20, and the 10 left over show part of one
// more, which Refill provides. The result is at least 1, even in a collapsed pane.
int CodeGridRows(const QAbstractScrollArea* view) {
  return std::max(1, view->viewport()->height() / CodeGridCell(view).height());
}

// The margin's cells are taken off, so this is text width. A pane narrower than the margin gives
// 0, not a negative count.
int CodeGridColumns(const QAbstractScrollArea* view) {
  return std::max(0, view->viewport()->width() / CodeGridCell(view).width() - kMarkCells);
}

void CodeGridResize(QAbstractScrollArea* view, int columns, int rows) {
  // The frame grows or shrinks by what the pane's client lacks.
  const QSize c = CodeGridCell(view);
  // The size is for the viewport, margin included: 80 columns and 25 rows of 8 by 16 cells ask for
  // (80 + 4) * 8 = 672 by 400 pixels.
  const QSize want((columns + kMarkCells) * c.width(), rows * c.height());
  CCmnFrame* f = FrameOfView(view);
  // A maximized frame is restored first and the posted events delivered, so that the sizes read
  // below are those of the normal frame.
  if (f && f->isMaximized()) {
    f->showNormal();
    QCoreApplication::sendPostedEvents();
  }
  // Adds what the view spends around its viewport, such as scroll bars and border; the frame's own
  // surplus over the view is added in the same way when there is a frame.
  const QSize outer = want + (view->size() - view->viewport()->size());
  if (f) f->resize(outer + (f->size() - view->size()));
  else view->resize(outer);
  // Delivers the pending layout and resize events now, so a caller such as SetCells works with the
  // new geometry.
  QCoreApplication::sendPostedEvents();
}

// The result only tells whether there was a core. A break that could not be set or deleted is
// reported to the user, and the windows are refreshed and true returned all the same.
bool CodeToggleBreak(const TargetAddress& address) {
  CDebCore* core = GetDebCore();
  if (!core) return false;
  {
    // The lock is held for both the query and the change, so the state can't change between them
    // under another holder of the lock. It is released before the windows are updated.
    EngineLockGuard engine(EngineLock());
    uint32_t hardware = 0;
    const int r = ubGetBreakState(&address, &hardware) != 0 ? ubDeleteBreakAt(&address) : ubSetBreakAt(&address);
    if (r != 0) ErrorsShow();
  }
  core->winUpdater.WinMgrUpdateAll(0);
  return true;
}

bool CodeReadPc(TargetAddress* pc) { return CodeTarget()->ReadPc(pc); }

// The text form of the margin, three characters wide on each row so that dumped text lines up. A
// row with the program counter, an enabled break and the scope flag gives "*E=", a plain code row
// gives "  :", and a row without code gives blanks.
std::string CodeDumpMarks(uint32_t flags) {
  std::string marks = "   ";
  if (flags & kSrcRowCode) {
    marks[0] = flags & kSrcRowPc ? '*' : ' ';
    marks[1] = flags & (kSrcRowBreakHw | kSrcRowBreakSw) ? 'E' : flags & kSrcRowBreakOff ? 'D' : ' ';
    marks[2] = flags & kSrcRowScope ? '=' : ':';
  }
  return marks;
}

CSrcView::CSrcView(CSrcDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
  setFont(viewFont(doc));
  viewport()->setFont(font());
  setFocusPolicy(Qt::StrongFocus);
  if (doc) mode_ = doc->m_nInitialMode;
  // The first view of a freshly loaded document starts at the opening
  // parameter's line (or its saved one).
  if (doc && doc->m_bFreshLoad) {
    // Bit 0 of nCode says that addr holds a display mode, bit 1 that addr2 holds a line. A mode
    // other than the two known ones is ignored and the document's initial mode stays.
    DebWndRequest* param = doc->Template() ? doc->Template()->OpenParam() : nullptr;
    if (param && (param->nCode & 1) && (param->addr.offset == kSrcMixed || param->addr.offset == kSrcOnly))
      mode_ = int(param->addr.offset);
    if (param && (param->nCode & 2) && param->addr2.offset) {
      caret_ = std::min(param->addr2.offset - 1, doc->LineCount() ? doc->LineCount() - 1 : 0);
      BackUpToThird(caret_);
    }
    // Cleared once used, so the next view of the same document copies the first view's position
    // instead of going back to the opening line.
    doc->m_bFreshLoad = 0;
  } else if (CSrcView* first = doc ? doc->GetView(0) : nullptr) {
    // A second pane starts where the first one is.
    firstColumn_ = first->firstColumn_;
    mode_ = first->mode_;
    top_ = first->top_;
    caret_ = first->caret_;
    caretCol_ = first->caretCol_;
    caretOffset_ = first->caretOffset_;
    anchor_ = first->anchor_;
    selStart_ = first->selStart_;
    selEnd_ = first->selEnd_;
    hasSel_ = first->hasSel_;
  }
  AllViews().push_back(this);
  NoteSrcViewActivation(this, 1);
  updateBars();
  Refill();
}

// The view must leave both the activation record and the shared list here, as both were given its
// bare pointer.
CSrcView::~CSrcView() {
  NoteSrcViewActivation(this, 0);
  auto& all = AllViews();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// One list for the views of all documents. It doesn't own them: the constructor adds a view and
// the destructor takes it out.
std::vector<CSrcView*>& CSrcView::AllViews() {
  static std::vector<CSrcView*> views;
  return views;
}

// Lets the view outlive its document. Rows are dropped along with the pointer so that the next
// paint shows an empty page and no mark can be clicked on stale rows.
void CSrcView::DetachDocument() {
  NoteSrcViewActivation(this, 0);
  doc_ = nullptr;
  rows_.clear();
  viewport()->update();
}

QSize CSrcView::CellSize() const { return CodeGridCell(this); }

int CSrcView::VisibleRows() const { return CodeGridRows(this); }

int CSrcView::VisibleColumns() const { return CodeGridColumns(this); }

void CSrcView::SetCells(int columns, int rows) {
  CodeGridResize(this, columns, rows);
  Refill();
}

// Mode -1 switches between the two displays; values other than the two modes leave the view
// untouched.
void CSrcView::SetDisplayMode(int mode) {
  if (mode == -1) mode = mode_ == kSrcOnly ? kSrcMixed : kSrcOnly;
  if (mode != kSrcMixed && mode != kSrcOnly) return;
  mode_ = mode;
  Refill();
}

void CSrcView::ScrollThumb(int position) {
  const uint64_t last = doc_ && doc_->LineCount() ? doc_->LineCount() - 1 : 0;
  const uint64_t p = uint64_t(std::clamp(position, 0, 16384));
  // Past 0x40000 lines the division comes first and each position moves by a whole number of
  // lines: with a last line of 300000 that is 18, so position 8192 gives 147456.
  SetTop(uint32_t(last <= 0x40000 ? (last * p) >> 14 : (last >> 14) * p));
  Refill();
}

// Holds the line within the document and moves the bars, but doesn't rebuild the rows. Callers
// must follow it with Refill, or the old text stays on screen.
void CSrcView::SetTop(uint32_t line) {
  const uint32_t count = doc_ ? doc_->LineCount() : 0;
  top_ = count ? std::min(line, count - 1) : 0;
  updateBars();
}

// Also drops the selection and sets the anchor to the caret, so that a later extension starts from
// this line. It neither scrolls nor repaints.
void CSrcView::SetCaret(uint32_t line) {
  const uint32_t count = doc_ ? doc_->LineCount() : 0;
  caret_ = count ? std::min(line, count - 1) : 0;
  caretOffset_ = doc_ ? doc_->LineStart(caret_) : 0;
  caretCol_ = 0;
  anchor_ = caretOffset_;
  hasSel_ = false;
}

namespace {
std::string g_findStatus;
constexpr uint32_t kStrFound = 8316, kStrNotFound = 8318;

bool sameChars(const char* a, const char* b, size_t n, bool matchCase) {
  for (size_t i = 0; i < n; ++i) {
    // The bytes are taken as unsigned because tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (matchCase ? x != y : std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

const std::string& SrcFindStatus() { return g_findStatus; }

// The selection is the half-open range from selStart_ to selEnd_, and the copy is cut at
// kSrcMaxLine bytes.
std::string CSrcView::SelectedText() const {
  if (!hasSel_ || !doc_ || selEnd_ <= selStart_) return std::string();
  return doc_->Text().substr(selStart_, std::min<size_t>(selEnd_ - selStart_, kSrcMaxLine));
}

int CSrcView::displayColumn(size_t offset) const {
  if (!doc_) return 0;
  const uint32_t line = doc_->LineOfOffset(offset);
  const std::string& text = doc_->Text();
  CDebCore* core = GetDebCore();
  const int tab = core && core->debSetting.GetTabSize() > 0 ? core->debSetting.GetTabSize() : 8;
  // Counting starts at 8 because a row's text begins with the eight cells of its line number. Tab
  // stops thus agree with expandTabs: with tab 4 and the text "a", tab, "b", the column goes 8, 9,
  // then 9 + (4 - 1) = 12 for the "b".
  int column = 8;
  for (size_t i = doc_->LineStart(line); i < offset && i < text.size(); ++i)
    column = text[i] == '\t' ? column + (tab - column % tab) : column + 1;
  return column;
}

// Searches the whole text from the selection or caret to one end, without wrapping round. A hit
// becomes the selection and is scrolled into view; a miss leaves caret and selection alone.
bool CSrcView::Find(const std::string& what, bool forward, bool matchCase) {
  const auto status = [](uint32_t id) {
    g_findStatus = CoreString(id);
    CoreUi().statusPane(0, g_findStatus);
  };
  if (!doc_ || what.empty() || !doc_->TextLoaded()) {
    status(kStrNotFound);
    return false;
  }
  const std::string& text = doc_->Text();
  const size_t n = what.size();
  const size_t start = hasSel_ ? std::min(selStart_, selEnd_) : caretOffset_;
  // True when the selection is itself a hit, as after the last Find. Searching forward then starts
  // one character later, or the same place would be found for ever. Overlapping hits count: "aa"
  // in "aaa" is found at 0 and then at 1.
  const bool selIsText = hasSel_ && std::max(selStart_, selEnd_) - start == n && sameChars(&text[start], what.data(), n, matchCase);
  size_t found = std::string::npos;
  if (forward) {
    // Written as a sum because text.size() - n would wrap round when the search text is longer
    // than the document.
    for (size_t at = selIsText ? start + 1 : start; at + n <= text.size(); ++at)
      if (sameChars(&text[at], what.data(), n, matchCase)) {
        found = at;
        break;
      }
  } else {
    // The test comes before the decrement, so offset 0 is still tried and the unsigned counter
    // ends the loop without wrapping. Only hits that begin before the start are found.
    for (size_t at = start; at-- > 0;)
      if (at + n <= text.size() && sameChars(&text[at], what.data(), n, matchCase)) {
        found = at;
        break;
      }
  }
  if (found == std::string::npos) {
    status(kStrNotFound);
    QApplication::beep();
    return false;
  }
  selStart_ = found;
  selEnd_ = found + n;
  hasSel_ = true;
  // The caret goes to the front of the hit and the anchor to its end.
  caretOffset_ = found;
  anchor_ = found + n;
  caret_ = doc_->LineOfOffset(found);
  caretCol_ = displayColumn(found);
  if (!IsLineVisible(caret_)) BackUpToThird(caret_);
  Refill();
  status(kStrFound);
  return true;
}

void CSrcView::BackUpToThird(uint32_t line) {
  const uint32_t third = uint32_t(VisibleRows() / 3);
  SetTop(line > third ? line - third : 0);
}

bool CSrcView::IsLineVisible(uint32_t line) const {
  return line >= top_ && line < top_ + uint32_t(VisibleRows());
}

// Rebuilds the cached rows that painting, mouse clicks and the dump all read. It has to run after
// each change of position, mode, size or marks. Returns 1 when the program counter is on a fully
// visible row.
int CSrcView::Refill() {
  rows_.clear();
  pcShown_ = 0;
  if (!doc_) return 0;
  const uint32_t count = doc_->LineCount();
  const int visible = VisibleRows();
  // Collects one row more than fits, for the partly visible strip at the bottom. That row doesn't
  // count as showing the program counter.
  for (uint32_t line = top_; line < count && int(rows_.size()) <= visible; ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%6u: ", line + 1);
    CDebCore* core = GetDebCore();
    const uint32_t lineFlags = doc_->GetRowFlags(line);
    // In the mixed display the source row keeps only its bookmark, since the instruction rows
    // under it carry the code marks. Such a row has no address of its own, and a negative address
    // is how the other methods recognise it.
    Row r{line, mode_ == kSrcMixed ? lineFlags & kSrcRowBookmark : lineFlags,
          expandTabs(number + doc_->GetLineText(line), core ? core->debSetting.GetTabSize() : 8)};
    if ((r.flags & kSrcRowPc) && int(rows_.size()) < visible) pcShown_ = 1;
    rows_.push_back(std::move(r));
    if (mode_ != kSrcMixed) continue;
    // The mixed display: the line's instructions under it.
    for (CSrcDoc::Instr& in : doc_->GetLineInstrs(line, size_t(visible + 1))) {
      if (int(rows_.size()) > visible) break;
      Row ir{line, doc_->GetInstrFlags(in.address), std::move(in.text), in.address};
      if ((ir.flags & kSrcRowPc) && int(rows_.size()) < visible) pcShown_ = 1;
      rows_.push_back(std::move(ir));
    }
    if (int(rows_.size()) > visible) break;
  }
  updateBars();
  viewport()->update();
  return pcShown_;
}

void CSrcView::updateBars() {
  const uint32_t count = doc_ ? doc_->LineCount() : 0;
  QScrollBar* v = verticalScrollBar();
  // Signals are blocked on both bars while they are set, otherwise setValue would come back
  // through scrollContentsBy and Refill into this method.
  v->blockSignals(true);
  // The range runs to the last line, not to the last full page, so the last line can be scrolled
  // to the top.
  v->setRange(0, int(count ? count - 1 : 0));
  v->setPageStep(VisibleRows());
  v->setValue(int(top_));
  v->blockSignals(false);
  QScrollBar* h = horizontalScrollBar();
  h->blockSignals(true);
  h->setRange(0, std::max(0, int(doc_ ? doc_->LineWidth() : 0) - VisibleColumns()));
  h->setPageStep(std::max(1, VisibleColumns()));
  h->setValue(firstColumn_);
  h->blockSignals(false);
}

// The deltas are ignored. Both positions are read from the bars and all rows are rebuilt, as the
// view draws from rows_ and has no pixels to shift.
void CSrcView::scrollContentsBy(int, int) {
  top_ = uint32_t(std::max(0, verticalScrollBar()->value()));
  firstColumn_ = horizontalScrollBar()->value();
  Refill();
}

void CSrcView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Refill();
}

void CSrcView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (doc_) NoteSrcViewActivation(this, 1);
}

void CSrcView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QSize c = CellSize();
  const QColor paper(Qt::white), ink(Qt::black);
  p.fillRect(viewport()->rect(), paper);
  const int textLeft = kMarkCells * c.width();
  const QFontMetrics m(font());
  // The callback has two parts, chosen by its second argument: text and marks, or the coloured
  // fills and the caret.
  PaintRowsBackgroundsFirst(int(rows_.size()), [&](int i, bool text) {
    const Row& r = rows_[size_t(i)];
    const int y = i * c.height();
    if (text) {
      p.setPen(ink);
      // A row shorter than the horizontal scroll gives an empty string; substr would throw for a
      // start past the end.
      const std::string shown = int(r.text.size()) > firstColumn_ ? r.text.substr(size_t(firstColumn_)) : std::string();
      p.drawText(textLeft, y + m.ascent(), QString::fromUtf8(shown.c_str()));
      if (r.flags & kSrcRowCode) PaintDebMarks(p, y, c, r.flags);
      return true;
    }
    const QRect rowText(textLeft, y, viewport()->width() - textLeft, c.height());
    if (r.flags & kSrcRowPc) p.fillRect(rowText, QColor(0xFF, 0xFF, 0x80));
    // A bookmark highlights the line number.
    if ((r.flags & kSrcRowBookmark) && r.address < 0 && firstColumn_ < 7)
      p.fillRect(QRect(textLeft, y, (7 - firstColumn_) * c.width(), c.height()), QColor(0x80, 0xE0, 0xF0));
    if (hasSel_ && r.address < 0 && doc_) {
      // The selected part of a source row.
      const size_t start = doc_->LineStart(r.line), end = doc_->LineStart(r.line + 1);
      if (selStart_ < end + (r.line + 1 < doc_->LineCount() ? 1 : 0) && selEnd_ > start) {
        const int from = displayColumn(std::max(selStart_, start)) - firstColumn_;
        const int to = (selEnd_ > end ? displayColumn(end) + 1 : displayColumn(selEnd_)) - firstColumn_;
        if (to > from)
          p.fillRect(QRect(textLeft + std::max(0, from) * c.width(), y, (to - std::max(0, from)) * c.width(), c.height()),
                     QColor(0xB0, 0xC8, 0xF0));
      }
    }
    // The caret is a bar two pixels wide, drawn only on source rows, with the focus, and while its
    // column isn't scrolled off to the left.
    if (r.line == caret_ && r.address < 0 && hasFocus() && caretCol_ >= firstColumn_)
      p.fillRect(QRect(textLeft + (caretCol_ - firstColumn_) * c.width(), y, 2, c.height()), ink);
    return true;
  });
}

// A press in the margin only notes the slot and row; release decides whether it acts. A press on
// the text places the caret or starts a selection.
void CSrcView::press(int column, int row, bool shift) {
  marginPress_ = 0;
  marginPressRow_ = row;
  dragPending_ = selecting_ = false;
  if (column < 2) {
    marginPress_ = 1;
    return;
  }
  if (column < kMarkCells) {
    marginPress_ = 2;
    return;
  }
  uint32_t line = 0;
  int textColumn = 0;
  if (!cellToText(column, row, &line, &textColumn)) return;
  // Remembered for release, which puts the caret here if a press inside the selection isn't
  // followed by a drag.
  pressLine_ = line;
  pressColumn_ = textColumn;
  const size_t at = offsetAt(line, textColumn);
  if (shift) {
    moveCaret(line, textColumn, true);
  } else if (hasSel_ && at >= selStart_ && at < selEnd_) {
    // Inside the selection: a drag of its text may follow.
    dragPending_ = true;
    // selecting_ stays false on this path, so moving the mouse doesn't change the selection that
    // may be dragged.
    return;
  } else {
    moveCaret(line, textColumn, false);
  }
  selecting_ = true;
}

void CSrcView::release(int column, int row) {
  // Cells 0 and 1 are the arrow slot, 2 and 3 the break slot, and the text counts as 0.
  const int slot = column < 2 ? 1 : column < kMarkCells ? 2 : 0;
  const int pressed = marginPress_;
  marginPress_ = 0;
  selecting_ = false;
  if (!pressed && dragPending_) {
    // Released without dragging: the caret goes to the press point.
    dragPending_ = false;
    uint32_t line = 0;
    int textColumn = 0;
    if (cellToText(column, row, &line, &textColumn)) moveCaret(pressLine_, pressColumn_, false);
    return;
  }
  // A margin click counts only if pressed and released in the same slot of the same row, so the
  // user can still cancel it by moving away.
  if (!pressed || slot != pressed || row != marginPressRow_) return;
  if (pressed == 2) toggleBreakOnRow(row);
  if (pressed == 1 && row >= 0 && size_t(row) < rows_.size() && doc_) {
    const Row& target = rows_[size_t(row)];
    TargetAddress a{};
    if (!(target.flags & kSrcRowCode)) return;
    // An instruction row has its own address. A source row asks the document for its line's code
    // and does nothing if there is none.
    if (target.address >= 0) a.offset = uint32_t(target.address);
    else if (!doc_->GetLineCode(target.line, &a)) return;
    DebMarginRun(a, (target.flags & kSrcRowPc) != 0);
  }
}

void CSrcView::toggleBreakOnRow(int row) {
  if (row < 0 || size_t(row) >= rows_.size() || !doc_) return;
  TargetAddress a{};
  const Row& target = rows_[size_t(row)];
  if (!(target.flags & kSrcRowCode)) return;
  if (target.address >= 0) a.offset = uint32_t(target.address);
  else if (!doc_->GetLineCode(target.line, &a)) return;
  if (!CodeToggleBreak(a)) return;
  // The break marks of this view whatever the updater sent.
  Refill();
}

// The mouse in cells instead of pixels, by action: 0 press, 1 release, 2 click, 3 word selection,
// 4 context menu, 5 drag. It goes through the same press and release as the real mouse events, so
// both behave alike.
void CSrcView::CellMouse(int action, int column, int row, bool shift) {
  if (action == 0 || action == 2) press(column, row, shift);
  if (action == 1 || action == 2) release(column, row);
  uint32_t line = 0;
  int textColumn = 0;
  if (action == 3 && cellToText(column, row, &line, &textColumn)) selectWord(line, textColumn);
  if (action == 4 && cellToText(column, row, &line, &textColumn)) {
    // A point outside the selection moves the caret; the frame's menu follows.
    const size_t at = offsetAt(line, textColumn);
    if (!hasSel_ || at < selStart_ || at >= selEnd_) moveCaret(line, textColumn, false);
    if (CCmnFrame* f = FrameOfView(this)) {
      const QSize c = CellSize();
      f->ShowContextMenu(viewport()->mapToGlobal(QPoint(column * c.width(), row * c.height())));
    }
  }
  // Extends the selection only after a press on the text that began one; a drag from the margin or
  // from inside the selection is ignored.
  if (action == 5 && selecting_ && cellToText(column, row, &line, &textColumn)) moveCaret(line, textColumn, true);
  viewport()->update();
}

void CSrcView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const QSize c = CellSize();
  pressPoint_ = event->position().toPoint();
  // Pixels become cells by division: with 8 pixel cells, x = 35 is column 4, the first one after
  // the margin.
  press(int(event->position().x()) / c.width(), int(event->position().y()) / c.height(),
        (event->modifiers() & Qt::ShiftModifier) != 0);
  viewport()->update();
}

void CSrcView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  const QSize c = CellSize();
  release(int(event->position().x()) / c.width(), int(event->position().y()) / c.height());
}

std::string CSrcView::DumpText() const {
  char head[160];
  const int caretColumn = doc_ ? caretCol_ : 0;
  // The value after Column is the number of visible rows. The caret's row is relative to the top
  // line and is negative when the caret is above it.
  std::snprintf(head, sizeof head, "Width:%d,Column:%d\nCaret(%d:%d)", VisibleColumns(), VisibleRows(),
                std::max(0, caretColumn), int(caret_) - int(top_));
  std::string out = head;
  if (hasSel_ && doc_) {
    // The end is just after the last selected character, on its line.
    const size_t last = selEnd_ > selStart_ ? selEnd_ - 1 : selStart_;
    const int a = int(doc_->LineOfOffset(selStart_)) - int(top_), b = int(doc_->LineOfOffset(last)) - int(top_);
    std::snprintf(head, sizeof head, "Select(%d:%d)-(%d:%d)", displayColumn(selStart_), a,
                  displayColumn(last) + (selEnd_ > selStart_ ? 1 : 0), b);
    out += head;
  }
  out += "\n";
  const int visible = VisibleRows();
  // The extra, partly visible row that Refill collects is left out.
  for (size_t i = 0; i < rows_.size() && int(i) < visible; ++i) {
    const Row& r = rows_[i];
    std::string prefix = CodeDumpMarks(r.flags);
    // The B comes after the three mark characters, so the text of a bookmarked row starts one
    // character further right in the dump.
    if (r.flags & kSrcRowBookmark) prefix += "B";
    const std::string shown = int(r.text.size()) > firstColumn_ ? r.text.substr(size_t(firstColumn_)) : std::string();
    out += prefix + shown.substr(0, size_t(VisibleColumns())) + "\n";
  }
  return out;
}
