// The line-buffer view's model: the cell buffer, writing, layout, the line
// supply, scrolling, caret, selection, word look-up and the dump.
#include "kzdbgui/cmnview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kzdbgui/cmdsend.h"
#include "kzsys/text.h"

namespace {
constexpr uint32_t kInitialFore[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The shift a line, page or end step of a scroll bar asks for, at `at` of
// 0..max with `page` a page; false for the thumb and the other codes.
bool barStep(int code, int32_t page, int32_t at, int32_t max, int32_t* d) {
  // Gives a shift and not a position: at 30 of 0..100, kSbTop gives -30 and kSbBottom 70. The
  // result may lead past either end, so callers clamp it. They also deal with the thumb before
  // calling.
  switch (code) {
    case kSbLineUp: *d = -1; return true;
    case kSbLineDown: *d = 1; return true;
    case kSbPageUp: *d = -page; return true;
    case kSbPageDown: *d = page; return true;
    case kSbTop: *d = -at; return true;
    case kSbBottom: *d = max - at; return true;
    default: return false;
  }
}
}  // namespace

// The first eight foreground colours come from the table, the other eight start as the normal text
// colour. All backgrounds start as the window colour.
CCmnView::CCmnView(int32_t margin) : m_nMargin(margin) {
  for (int i = 0; i < 16; ++i) {
    m_crFore[i] = i < 8 ? kInitialFore[i] : m_crText;
    m_crBack[i] = m_crWindow;
  }
}

CCmnView::~CCmnView() = default;

// ---- Buffer ----

int32_t CCmnView::ResizeBuffer(int32_t cols, int32_t lines, int32_t rows) {
  // The old text is dropped, not carried over. An empty m_text is the sign of "no buffer" that the
  // other methods test, so the early return below must leave it empty.
  m_text.clear();
  m_attr.clear();
  // The line count can grow here but not shrink: with 10 lines, asking for 100 gives 100 and
  // asking for 5 leaves 10. SetLineCount() is the way to lower it.
  if (m_nLines < lines) m_nLines = std::min(lines, kCmnMaxLines);
  m_nTopLine = 0;
  cols = std::min(cols, kCmnMaxCols);
  if (cols <= 0 || rows <= 0) {
    m_nLines = m_nBufCols = m_nBufRows = m_nBufRowsUsed = 0;
    m_nWriteCol = m_nWriteRow = 0;
    SetVScrollRange();
    SetHScrollRange();
    return 0;
  }
  m_nBufCols = cols;
  m_nBufRows = rows;
  // One byte of text and one of attributes per cell, row after row. The product is formed in
  // size_t so that large buffers don't overflow 32 bits.
  m_text.assign(static_cast<size_t>(cols) * rows, ' ');
  m_attr.assign(static_cast<size_t>(cols) * rows, static_cast<uint8_t>(m_nAttr));
  m_nWriteCol = m_nWriteRow = 0;
  // The rows in use are the smaller of buffer rows and text lines, for instance 20 of 50 for a
  // text of 20 lines. Much of the code here relies on this, so it must be worked out again
  // whenever either number changes.
  m_nBufRowsUsed = std::min(m_nBufRows, m_nLines);
  SetVScrollRange();
  SetHScrollRange();
  return rows;
}

// The cells become plain blanks without the padding mark. GetBufferText() therefore reads them as
// spaces, while a row from BlankRow() reads as a line end.
void CCmnView::ClearBuffer() {
  std::fill(m_text.begin(), m_text.end(), ' ');
  std::fill(m_attr.begin(), m_attr.end(), static_cast<uint8_t>(m_nAttr));
  m_nWriteCol = m_nWriteRow = 0;
}

int32_t CCmnView::SetLineCount(int32_t n) {
  m_nLines = std::clamp(n, 0, kCmnMaxLines);
  m_nBufRowsUsed = std::min(m_nBufRows, m_nLines);
  SetVScrollRange();
  return m_nLines;
}

// The size must be at least 1 because PutText() divides by it, so smaller values become 8. Tabs
// are already spread over cells in the buffer, so the rows are fetched again from the line supply.
int32_t CCmnView::SetTabSize(int32_t n) {
  m_nTabSize = n < 1 ? 8 : n;
  RefillRows();
  m_pHost->Repaint(true);
  return 1;
}

// The colour index shares its byte with the cell marks, so only 0 to 15 may get in. Anything else
// becomes 0.
void CCmnView::SetAttr(int32_t index) { m_nAttr = (index >= 0 && index < 16) ? (index & 15) : 0; }

int CCmnView::SetColor(int32_t index, uint32_t fore, uint32_t back) {
  if (index < 0 || index >= 16) return 0;
  m_crFore[index] = fore;
  m_crBack[index] = back;
  m_pHost->Repaint(true);
  return 1;
}

int CCmnView::GetColor(int32_t index, uint32_t* fore, uint32_t* back) const {
  if (index < 0 || index >= 16) return 0;
  if (fore) *fore = m_crFore[index];
  if (back) *back = m_crBack[index];
  return 1;
}

// Refuses a position outside the rows in use and then leaves the old one unchanged.
int CCmnView::SetWritePos(int32_t col, int32_t row) {
  if (col < 0 || row < 0 || col >= m_nBufCols || row >= m_nBufRowsUsed) return 0;
  m_nWriteCol = col;
  m_nWriteRow = row;
  return 1;
}

// The text has no ending zero: a row is exactly m_nBufCols bytes. The pointer is good until the
// buffer is resized.
const char* CCmnView::RowText(int32_t row) const {
  if (row < 0 || row >= m_nBufRows || m_text.empty()) return nullptr;
  return m_text.data() + static_cast<size_t>(row) * m_nBufCols;
}

const uint8_t* CCmnView::RowAttrs(int32_t row) const {
  if (row < 0 || row >= m_nBufRows || m_attr.empty()) return nullptr;
  return m_attr.data() + static_cast<size_t>(row) * m_nBufCols;
}

// Gives 0 outside the buffer, so PointToCell() can ask without checking the row first.
uint8_t CCmnView::GetAttrAt(int32_t col, int32_t row) const {
  const uint8_t* a = RowAttrs(row);
  return (a && col >= 0 && col < m_nBufCols) ? a[col] : 0;
}

// PutText() moves the write position to the place it writes at, so the old position is put back.
// Later WriteText() calls go on where they were.
void CCmnView::PutTextAt(int32_t col, int32_t row, const char* text, int32_t colour) {
  int32_t wc = m_nWriteCol, wr = m_nWriteRow;
  std::string cut(text ? text : "");
  // Cut to the cells left in the row.
  PutText(col, row, cut.c_str(), cut.size(), colour, nullptr);
  m_nWriteCol = wc;
  m_nWriteRow = wr;
}

// Takes one attribute per byte of the text, so the array must be at least as long as the string.
void CCmnView::PutTextAttrs(int32_t col, int32_t row, const char* text, const uint32_t* attrs) {
  int32_t wc = m_nWriteCol, wr = m_nWriteRow;
  PutText(col, row, text ? text : "", text ? std::strlen(text) : 0, -1, attrs);
  m_nWriteCol = wc;
  m_nWriteRow = wr;
}

void CCmnView::WriteText(const char* text) {
  if (!text) return;
  PutText(m_nWriteCol, m_nWriteRow, text, std::strlen(text), -1, nullptr);
}

// Writes bytes into cells from the given position on and leaves the write position behind the last
// one. A full row continues in the next, except in row-only mode. Without a buffer, or with a
// position outside it, nothing is written.
void CCmnView::PutText(int32_t col, int32_t row, const char* text, size_t len, int32_t colour,
                       const uint32_t* attrs) {
  if (m_text.empty()) return;
  // Makes the room that the last write left undone. If 25 rows hold all 25 lines and the position
  // is row 25, the buffer moves up by one and writing goes on in row 24.
  if (row >= m_nBufRowsUsed && m_nBufRowsUsed >= m_nLines && m_nBufRowsUsed > 0) {
    if (!ScrollBufferUp()) return;
    row = m_nBufRowsUsed - 1;
  }
  if (col < 0 || row < 0 || col >= m_nBufCols || row >= m_nBufRowsUsed) return;
  // A colour outside 0 to 15, such as the -1 most callers pass, means the current attribute.
  uint8_t index = static_cast<uint8_t>((colour >= 0 && colour < 16) ? colour : m_nAttr);
  m_nWriteCol = col;
  m_nWriteRow = row;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Worked out anew for each byte, because the write row changes when a row is full or the
    // buffer scrolls.
    size_t base = static_cast<size_t>(m_nWriteRow) * m_nBufCols;
    char* t = m_text.data() + base;
    uint8_t* a = m_attr.data() + base;
    uint8_t idx = attrs ? static_cast<uint8_t>(attrs[i] & 0xFF) : index;
    // Text written under a selection must get the selected mark at once, since MarkRange() isn't
    // called again for it.
    auto sel = [&](int32_t cc) -> uint8_t {
      return (m_bSelecting && IsInSelection(cc, m_nWriteRow)) ? kCellSelected : 0;
    };
    // The flag is a member, so a CR at the end of one write and an LF at the start of the next
    // still count as a single line end.
    const bool afterCr = m_bLastCr;
    m_bLastCr = c == '\r';
    if (c == '\n' && afterCr) {
      // CR LF ends the line: the CR padded it already, so the line feed
      // keeps the row's text and only moves on.
      m_nWriteCol = m_nBufCols;
    } else if (c == '\n' || c == '\r') {
      // Fills the rest of the row with padding. In a row of 80 cells "abc" and a line feed pad
      // cells 3 to 79. The padding mark tells GetBufferText() where the line ended. The mask 0x8F
      // clears the bits 0x70 before that mark is set.
      for (int32_t k = m_nWriteCol; k < m_nBufCols; ++k) {
        t[k] = ' ';
        a[k] = static_cast<uint8_t>(((attrs ? idx : index) & 0x8F) | kCellPad) | sel(k);
      }
      // A CR goes back to the start of the same row. A line feed sets the column to the row's end,
      // which makes the test further down move to the next row.
      m_nWriteCol = c == '\r' ? 0 : m_nBufCols;
    } else if (attrs) {
      // With attributes from the caller each byte takes one cell, and tabs, zeros and lead bytes
      // get no special treatment. Any cell marks must already be in the attributes.
      t[m_nWriteCol] = static_cast<char>(c);
      a[m_nWriteCol] = idx | sel(m_nWriteCol);
      ++m_nWriteCol;
    } else if (c == '\t') {
      // Runs to the next tab stop: at column 10 with size 8 it takes 6 cells and ends at 16, or
      // earlier at the end of the row. The first cell is marked differently from the others, so
      // that copying gives back one tab.
      int32_t n = m_nTabSize - (m_nWriteCol % m_nTabSize);
      n = std::min(n, m_nBufCols - m_nWriteCol);
      for (int32_t k = 0; k < n; ++k) {
        int32_t cc = m_nWriteCol + k;
        t[cc] = ' ';
        a[cc] = static_cast<uint8_t>(index | (k == 0 ? kCellTab : kCellTabMore)) | sel(cc);
      }
      m_nWriteCol += n;
    } else if (c == 0) {
      // The length rules here, not an ending zero, so a zero byte doesn't stop the write. It takes
      // one blank cell.
      t[m_nWriteCol] = ' ';
      a[m_nWriteCol] = index | sel(m_nWriteCol);
      ++m_nWriteCol;
    } else if (kzsys::sjis_is_lead(c)) {
      t[m_nWriteCol] = static_cast<char>(c);
      a[m_nWriteCol] = static_cast<uint8_t>(index | kCellLead) | sel(m_nWriteCol);
      ++m_nWriteCol;
    } else {
      t[m_nWriteCol] = static_cast<char>(c);
      uint8_t kind = 0;
      // The lead byte is the cell just left of this one, in this row.
      if (m_nWriteCol >= 1 && (a[m_nWriteCol - 1] & kCellKind) == kCellLead) kind = kCellTrail;
      a[m_nWriteCol] = static_cast<uint8_t>(index | kind) | sel(m_nWriteCol);
      ++m_nWriteCol;
    }
    if (m_nWriteCol >= m_nBufCols) {
      // WriteLineRow() depends on this stop: an overlong line must not spill into the row of the
      // next line.
      if (m_bRowOnly) return;
      m_nWriteCol = 0;
      ++m_nWriteRow;
      // At the end of the text the room is made by the next write.
      if (m_nWriteRow >= m_nBufRowsUsed && i + 1 >= len) return;
      if (m_nWriteRow >= m_nBufRowsUsed) {
        // The buffer shows just a part of a longer text here. Scrolling it would put the rows out
        // of step with their line numbers, so the rest of the write is dropped.
        if (m_nBufRowsUsed < m_nLines) return;
        if (!ScrollBufferUp()) return;
      }
    }
  }
}

// Marks the whole row as padding, which stands for cells without text. The write position stays
// where it is.
void CCmnView::BlankRow(int32_t row) {
  if (row < 0 || row >= m_nBufRows || m_text.empty()) return;
  size_t base = static_cast<size_t>(row) * m_nBufCols;
  std::fill_n(m_text.begin() + base, m_nBufCols, ' ');
  std::fill_n(m_attr.begin() + base, m_nBufCols, static_cast<uint8_t>(m_nAttr | kCellPad));
}

// Moves the used rows down by n and blanks the top ones; what passes the bottom is lost. With 25
// rows and n = 3, rows 0 to 21 go to 3 to 24. The new rows are empty and the caller has to fill
// them. If n covers all rows, the buffer is cleared instead.
int32_t CCmnView::InsertRows(int32_t n) {
  if (n <= 0 || m_text.empty()) return 0;
  if (n >= m_nBufRowsUsed) {
    ClearBuffer();
    return m_nBufRowsUsed;
  }
  size_t w = m_nBufCols;
  size_t keep = (m_nBufRowsUsed - n) * w;
  std::memmove(m_text.data() + n * w, m_text.data(), keep);
  std::memmove(m_attr.data() + n * w, m_attr.data(), keep);
  std::fill_n(m_text.begin(), n * w, ' ');
  std::fill_n(m_attr.begin(), n * w, static_cast<uint8_t>(m_nAttr));
  return n;
}

// The reverse of InsertRows(): with 25 rows and n = 3, rows 3 to 24 go to 0 to 21 and the last
// three become blank. Neither method changes m_nTopLine, so callers keep it in step.
void CCmnView::DeleteRows(int32_t n) {
  if (n <= 0 || m_text.empty()) return;
  if (n >= m_nBufRowsUsed) {
    ClearBuffer();
    return;
  }
  size_t w = m_nBufCols;
  size_t keep = (m_nBufRowsUsed - n) * w;
  // The two areas overlap, so memmove is needed here and not memcpy.
  std::memmove(m_text.data(), m_text.data() + n * w, keep);
  std::memmove(m_attr.data(), m_attr.data() + n * w, keep);
  std::fill_n(m_text.begin() + keep, n * w, ' ');
  std::fill_n(m_attr.begin() + keep, n * w, static_cast<uint8_t>(m_nAttr));
}

void CCmnView::ScrollToWriteRow() {
  m_nRowOffset = std::max(0, m_nWriteRow - m_nVisRows);
  SetVScrollRange();
}

// Brings the wanted origin into the buffer's range and returns 1 if it had to be changed. Only the
// view moves within the buffer; no lines are fetched.
int CCmnView::SetScrollOrigin(int32_t left, int32_t rowOffset) {
  int clamped = 0;
  if (left < 0) left = 0, clamped = 1;
  if (rowOffset < 0) rowOffset = 0, clamped = 1;
  if (left + m_nVisCols > m_nBufCols) left = std::max(0, m_nBufCols - m_nVisCols - 1), clamped = 1;
  if (rowOffset + m_nVisRows > m_nBufRowsUsed)
    rowOffset = std::max(0, m_nBufRowsUsed - m_nVisRows - 1), clamped = 1;
  m_nLeftCol = left;
  m_nRowOffset = rowOffset;
  SetVScrollRange();
  SetHScrollRange();
  m_pHost->Repaint(false);
  return clamped;
}

int CCmnView::BufferToWindow(int32_t col, int32_t row, int32_t* x, int32_t* y) const {
  *x = col - m_nLeftCol;
  *y = row - m_nRowOffset;
  return col >= m_nLeftCol && col <= m_nLeftCol + m_nVisCols && row >= m_nRowOffset &&
         row <= m_nRowOffset + m_nVisRows;
}

// Both results are set in any case. They may lie outside the buffer, and the return value tells
// whether they do.
int CCmnView::WindowToBuffer(int32_t x, int32_t y, int32_t* col, int32_t* row) const {
  *col = m_nLeftCol + x;
  *row = m_nRowOffset + y;
  return *col >= 0 && *col < m_nBufCols && *row >= 0 && *row < m_nBufRows;
}

// ---- Layout ----

void CCmnView::SetMetrics(int32_t charWidth, int32_t charHeight) {
  // Both sizes are divisors in the layout, in PointToCell() and in the dump, so they must not be
  // 0.
  m_nCharWidth = std::max(1, charWidth);
  m_nCharHeight = std::max(1, charHeight);
}

void CCmnView::InitMetrics(int32_t charWidth, int32_t charHeight) {
  // The order counts: the layout divides by the new cell size, and the caret's place depends on
  // the new layout.
  SetMetrics(charWidth, charHeight);
  int cx = 0, cy = 0;
  m_pHost->ClientSize(&cx, &cy);
  RecalcLayout(cx, cy);
  UpdateCaret();
  m_pHost->Repaint(true);
}

void CCmnView::RecalcLayout(int32_t cx, int32_t cy) {
  // Counts whole cells after taking off the margin: 800 pixels with cells of 8 and a margin of 2
  // give 98 columns. The count can't go beyond the buffer.
  m_nVisCols = std::min(std::max(0, cx / m_nCharWidth - m_nMargin), m_nBufCols);
  m_nVisRows = std::min(std::max(0, cy / m_nCharHeight), m_nBufRows);
  // After the window has grown, the view is moved back so that no empty space appears below the
  // last used row while there are rows above to show.
  if (m_nRowOffset + m_nVisRows > m_nBufRowsUsed)
    m_nRowOffset = m_nBufRowsUsed - m_nVisRows > 0 ? m_nBufRowsUsed - m_nVisRows : 0;
  if (m_nTopLine + m_nRowOffset + m_nVisRows > m_nLines) m_nRowOffset = 0;
  if (m_nTopLine + m_nRowOffset < 0) m_nRowOffset = 0;
  SetVScrollRange();
  if (m_nLeftCol + m_nVisCols > m_nBufCols)
    m_nLeftCol = m_nBufCols - m_nVisCols > 0 ? m_nBufCols - m_nVisCols : 0;
  SetHScrollRange();
}

// ---- Line supply ----

void CCmnView::WriteLineRow(int32_t row, int32_t line, int32_t* result) {
  // One byte more than the row, all zero, so a line that fills the row still has its ending zero.
  // The zero is set once more after GetLine() in case the line was written over it.
  m_lineBuf.assign(static_cast<size_t>(m_nBufCols) + 1, 0);
  *result = GetLine(line, m_lineBuf.data());
  // The row is blanked before the result is looked at, so a line that doesn't exist leaves an
  // empty row and not the old text.
  BlankRow(row);
  if (!*result) return;
  m_lineBuf[m_nBufCols] = 0;
  size_t base = static_cast<size_t>(row) * m_nBufCols;
  // Takes off the padding marks set by BlankRow(). The CR added to the text below then pads just
  // the cells behind it.
  std::fill_n(m_attr.begin() + base, m_nBufCols, static_cast<uint8_t>(m_nAttr));
  int32_t wc = m_nWriteCol, wr = m_nWriteRow;
  // A line stays in its row; the rest of the row is padding.
  m_bRowOnly = true;
  std::string text(m_lineBuf.data());
  text.push_back('\r');
  PutText(0, row, text.c_str(), text.size(), -1, nullptr);
  m_bRowOnly = false;
  // Forgets the CR added above. Otherwise a line feed at the start of the next WriteText() would
  // pass for the second half of a CR LF.
  m_bLastCr = false;
  m_nWriteCol = wc;
  m_nWriteRow = wr;
}

// Loads the whole buffer with `line` as its first row. It also sets the row offset to 0, so
// callers that want another line at the top of the window must set the offset afterwards. The
// result is 0 if the text ended before the buffer was full.
int32_t CCmnView::FillFrom(int32_t line) {
  m_nTopLine = line;
  m_nRowOffset = 0;
  int32_t r = 0;
  int32_t row = 0;
  for (; row < m_nBufRowsUsed; ++row) {
    WriteLineRow(row, line + row, &r);
    if (!r) {
      // WriteLineRow() has already blanked the row of the missing line, so the loop below starts
      // one further on.
      ++row;
      break;
    }
  }
  for (; row < m_nBufRowsUsed; ++row) BlankRow(row);
  return r;
}

// Shifts the buffer by n lines and fetches just the rows that become free. The result is 0 if a
// line was missing or nothing could be moved; some lines may have been shifted by then, which
// DoVScroll() allows for.
int32_t CCmnView::RefreshLines(int32_t n) {
  int32_t r = 0;
  if (n > 0) {
    std::vector<char> probe(static_cast<size_t>(m_nBufCols) + 1, 0);
    for (int32_t i = 0; i < n; ++i) {
      if (!GetLine(m_nTopLine + m_nBufRowsUsed, probe.data())) {
        r = 0;
        break;
      }
      ++m_nTopLine;
      DeleteRows(1);
      WriteLineRow(m_nBufRowsUsed - 1, m_nTopLine + m_nBufRowsUsed - 1, &r);
    }
  } else if (n < 0) {
    int32_t k = std::min(-n, m_nTopLine);
    m_nTopLine -= k;
    InsertRows(k);
    bool more = true;
    for (int32_t i = 0; i < std::min(k, m_nBufRowsUsed); ++i) {
      if (more) {
        WriteLineRow(i, m_nTopLine + i, &r);
        // After the first missing line the remaining rows are blanked without asking for more.
        more = r != 0;
      } else {
        BlankRow(i);
      }
    }
  }
  return r;
}

// Fetches the same lines again. Unlike FillFrom() it keeps the top line and the row offset, so the
// view doesn't jump.
void CCmnView::RefillRows() {
  int32_t r = 0;
  for (int32_t row = 0; row < m_nBufRowsUsed; ++row) WriteLineRow(row, m_nTopLine + row, &r);
}

// Drops the first row and leaves the write position in the last one. The top line stays the same,
// so every text line gets a number one lower.
int CCmnView::ScrollBufferUp() {
  if (m_text.empty() || m_nBufRowsUsed <= 0) return 0;
  m_nWriteRow = m_nBufRowsUsed - 1;
  DeleteRows(1);
  if (m_bSelecting) {
    auto up = [](CmnPoint& p) {
      if (p.y <= 0) p = {0, 0};
      else --p.y;
    };
    up(m_ptCaret);
    up(m_ptSelEnd);
    NormalizeRange(&m_rcSel, m_ptCaret, m_ptSelEnd);
    // The marks have already moved with the rows. If the previous range stayed behind, the next
    // SelectRange() would clear the wrong cells.
    m_rcPrevSel = m_rcSel;
    if (m_rcSel.left == m_rcSel.right && m_rcSel.top == m_rcSel.bottom) m_bSelecting = 0;
  }
  m_pHost->ScrollContent(0, -1);
  return 1;
}

// ---- Scrolling ----

void CCmnView::SetVScrollRange() {
  // The range counts the lines of the whole text and not the rows of the buffer: 1000 lines with
  // 25 visible give a maximum of 975. If everything fits, the offset is set back to 0.
  if (m_nBufRowsUsed > m_nVisRows && m_nLines > m_nVisRows) {
    m_nVMax = m_nLines - m_nVisRows;
    m_nVPos = std::min(m_nTopLine + m_nRowOffset, m_nVMax);
  } else {
    m_nVMax = m_nVPos = m_nRowOffset = 0;
  }
  // Keeps the values given to the bar within 32767. A maximum of 100001 gives a scale of 4 and a
  // bar maximum of 25000.
  m_nVScale = m_nVMax / 32767 + 1;
  m_nVBarMax = static_cast<uint16_t>(m_nVMax / m_nVScale);
  int32_t p = m_nVPos / m_nVScale;
  if (p == 0 && m_nVPos != 0) p = 1;
  if (p == m_nVBarMax && m_nVPos != m_nVMax && p > 0) --p;
  m_nVBarPos = p;
  m_pHost->SetScrollBar(true, m_nVBarMax, m_nVBarPos);
}

// If all columns fit, the left column is set back to 0, so a wider window can't leave the text
// shifted.
void CCmnView::SetHScrollRange() {
  if (m_nBufCols <= m_nVisCols) {
    m_nHMax = m_nHPos = m_nLeftCol = 0;
  } else {
    m_nHMax = m_nBufCols - m_nVisCols - 1;
    m_nHPos = m_nLeftCol;
  }
  m_pHost->SetScrollBar(false, m_nHMax, m_nHPos);
}

void CCmnView::DoHScroll(int code, int32_t pos) {
  if (m_nHMax == 0) return;
  int32_t d = 0;
  if (code == kSbThumbPosition) {
    // A thumb move of more than a window width leaves nothing on screen to reuse, so everything is
    // repainted. Shorter moves scroll the content below.
    if (std::abs(pos - m_nHPos) > m_nVisCols) {
      m_nLeftCol = std::clamp(pos, 0, m_nHMax);
      SetHScrollRange();
      m_pHost->Repaint(false);
      UpdateCaret();
      return;
    }
    d = pos - m_nHPos;
  } else if (!barStep(code, m_nVisCols, m_nHPos, m_nHMax, &d)) {
    return;
  }
  // Turns the wanted shift into the possible one: at column 3 a page of 80 to the left becomes -3.
  // A result of 0 ends the call without touching the screen.
  d = std::clamp(m_nHPos + d, 0, m_nHMax) - m_nHPos;
  if (!d) return;
  m_pHost->ScrollContent(-d, 0);
  m_nLeftCol = m_nHPos + d;
  SetHScrollRange();
  UpdateCaret();
}

// Works in three steps of cost: moving the view inside the buffer, shifting the buffer by some
// lines, and loading it anew. Near moves also let the host scroll the picture instead of
// repainting it.
void CCmnView::DoVScroll(int code, int32_t pos) {
  if (m_nVMax == 0) return;
  int32_t d = 0;
  if (code == kSbThumbPosition) {
    int32_t target = std::clamp(pos * m_nVScale, 0, m_nVMax);
    if (std::abs(target - m_nVPos) > m_nVisRows) {
      // A window that still lies wholly within the buffer needs no new lines. Otherwise the target
      // becomes the first row, for which FillFrom() has already set the offset to 0.
      if (target < m_nTopLine || target > m_nTopLine + m_nBufRowsUsed - m_nVisRows) FillFrom(target);
      else m_nRowOffset = target - m_nTopLine;
      SetVScrollRange();
      m_pHost->Repaint(false);
      UpdateCaret();
      return;
    }
    d = target - m_nVPos;
  } else if (!barStep(code, m_nVisRows, m_nVPos, m_nVMax, &d)) {
    return;
  }
  d = std::clamp(m_nVPos + d, 0, m_nVMax) - m_nVPos;
  if (!d) return;
  int32_t now = m_nVPos + d;
  if (std::abs(d) >= m_nBufRowsUsed) {
    // A shift past the whole buffer refills it.
    FillFrom(std::max(0, std::min(now, m_nLines - m_nBufRowsUsed)));
    m_nRowOffset = now - m_nTopLine;
    SetVScrollRange();
    m_pHost->Repaint(false);
    UpdateCaret();
    return;
  }
  if (now < m_nTopLine || now > m_nTopLine + m_nBufRowsUsed - m_nVisRows) {
    // The test is made again after a failed shift, because RefreshLines() may have moved the top
    // line part of the way before it stopped.
    if (!RefreshLines(d)) {
      // Far shift, or no lines: refill and repaint all.
      if (now < m_nTopLine || now > m_nTopLine + m_nBufRowsUsed - m_nVisRows) FillFrom(now);
      m_nRowOffset = std::max(0, now - m_nTopLine);
      SetVScrollRange();
      m_pHost->Repaint(false);
      UpdateCaret();
      return;
    }
    m_nRowOffset = std::max(0, now - m_nTopLine);
  } else {
    m_nRowOffset = now - m_nTopLine;
  }
  m_pHost->ScrollContent(0, -d);
  SetVScrollRange();
  UpdateCaret();
}

int CCmnView::OnMouseWheel(uint32_t flags, int delta) {
  // Each wheel message moves three lines; only the sign of the delta counts, not its size.
  for (int i = 0; i < 3; ++i) DoVScroll(delta < 0 ? kSbLineDown : kSbLineUp, 0);
  return !(flags & (kCmnShift | kCmnCtrl)) && !m_pHost->InSplitter();
}

// ---- Caret and selection ----

int CCmnView::IsInSelection(int32_t col, int32_t row) const {
  if (!m_bSelecting) return 0;
  int32_t line = m_nTopLine + row;
  const CmnRect& s = m_rcSel;
  if (line < s.top || line > s.bottom) return 0;
  if (s.top == s.bottom) return col >= s.left && col < s.right;
  if (line == s.top) return col >= s.left;
  if (line == s.bottom) return col < s.right;
  return 1;
}

// Puts the earlier point first, so a range dragged upwards or to the left reads like any other.
void CCmnView::NormalizeRange(CmnRect* out, CmnPoint a, CmnPoint b) {
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  *out = {a.x, a.y, b.x, b.y};
}

// Sets or clears the selected mark, with the end column left out. Lines outside the buffer are
// passed over, and an empty or reversed range does nothing, not even a repaint.
void CCmnView::MarkRange(int on, int32_t c0, int32_t l0, int32_t c1, int32_t l1) {
  if (m_attr.empty()) return;
  if (l1 < l0 || (l1 == l0 && c1 <= c0)) return;
  for (int32_t line = l0; line <= l1; ++line) {
    int32_t row = line - m_nTopLine;
    if (row < 0 || row >= m_nBufRows) continue;
    int32_t from = line == l0 ? c0 : 0;
    int32_t to = line == l1 ? c1 : m_nBufCols;
    uint8_t* a = m_attr.data() + static_cast<size_t>(row) * m_nBufCols;
    for (int32_t c = std::max(0, from); c < std::min(to, m_nBufCols); ++c)
      a[c] = on ? (a[c] | kCellSelected) : (a[c] & ~kCellSelected);
  }
  m_pHost->Repaint(false);
}

// Changes the selection by marking just what differs from m_rcPrevSel, the range whose marks are
// now in the buffer. A call with `on` at 0 removes the marks and needs no points.
void CCmnView::SelectRange(int on, const CmnPoint* first, const CmnPoint* second) {
  if (first && second) NormalizeRange(&m_rcSel, *first, *second);
  // A start above the buffer is moved to its first cell. Otherwise the column of a line that isn't
  // there would be applied to the first row.
  auto clampStart = [&](CmnPoint p) {
    if (p.y < m_nTopLine) p = {0, m_nTopLine};
    return p;
  };
  auto clampEnd = [&](CmnPoint p) {
    if (p.y > m_nTopLine + m_nBufRows) p = {m_nBufCols - 1, m_nTopLine + m_nBufRows};
    return p;
  };
  auto mark = [&](int o, CmnPoint s, CmnPoint e) {
    s = clampStart(s);
    e = clampEnd(e);
    MarkRange(o, s.x, s.y, e.x, e.y);
  };
  CmnPoint ns{m_rcSel.left, m_rcSel.top}, ne{m_rcSel.right, m_rcSel.bottom};
  CmnPoint os{m_rcPrevSel.left, m_rcPrevSel.top}, oe{m_rcPrevSel.right, m_rcPrevSel.bottom};
  auto before = [](CmnPoint a, CmnPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
  if (!on) {
    if (m_bSelecting) {
      mark(0, os, oe);
      m_bSelecting = 0;
    }
    m_rcPrevSel = m_rcSel;
    return;
  }
  if (m_bSelecting) {
    if (m_rcSel == m_rcPrevSel) return;
    // With the start unchanged only the end is adjusted. Going from columns 2 to 10 of a line to 2
    // to 14 marks cells 10 to 13; going to 2 to 6 clears cells 6 to 9.
    if (ns == os) {
      if (before(oe, ne)) mark(1, oe, ne);
      else mark(0, ne, oe);
    } else if (ne == oe) {
      if (before(os, ns)) mark(0, os, ns);
      else mark(1, ns, os);
    } else {
      mark(0, os, oe);
      mark(1, ns, ne);
    }
  } else {
    mark(1, ns, ne);
    m_bSelecting = 1;
  }
  // Both ends in one cell mean no selection. The marks were already cleared above, so only the
  // state changes and the caret comes back.
  if (ns == ne) {
    m_bSelecting = 0;
    UpdateCaret();
  } else {
    // The text is copied now, while it is in the buffer, because scrolling may replace these rows
    // before the user copies. Parts outside the buffer are not included.
    m_strSelection.clear();
    auto toRow = [&](CmnPoint p) {
      int32_t row = p.y - m_nTopLine;
      if (row < 0) return CmnPoint{0, 0};
      if (row >= m_nBufRowsUsed) return CmnPoint{m_nBufCols - 1, m_nBufRowsUsed - 1};
      return CmnPoint{p.x, row};
    };
    CmnPoint s = toRow(ns), e = toRow(ne);
    // The distance in cells, counted row by row: from column 5 in row 2 to column 3 in row 4 with
    // 80 columns it is 323 - 165 = 158.
    int32_t count = (e.y * m_nBufCols + e.x) - (s.y * m_nBufCols + s.x);
    GetBufferText(s.x, s.y, count, &m_strSelection);
  }
  // Has to come last, since all the comparisons above need the old range.
  m_rcPrevSel = m_rcSel;
}

// Adds the text of count cells to `out`, without clearing it, and returns the number of bytes
// added. The cell marks turn the picture back into text: padding becomes a line end and the cells
// of a tab become one tab.
int32_t CCmnView::GetBufferText(int32_t col, int32_t row, int32_t count, std::string* out) const {
  if (m_text.empty() || col < 0 || row < 0 || col >= m_nBufCols || row >= m_nBufRows || count <= 0) return 0;
  size_t at = static_cast<size_t>(row) * m_nBufCols + col;
  size_t end = std::min(m_text.size(), at + static_cast<size_t>(count));
  int32_t n = 0;
  size_t i = at;
  // Skip the trailing cells of a tab that began before the range and a
  // leading second byte.
  while (i < end && ((m_attr[i] & kCellKind) == kCellTabMore || (i == at && (m_attr[i] & kCellKind) == kCellTrail))) ++i;
  while (i < end) {
    uint8_t k = m_attr[i] & kCellKind;
    if (k == kCellPad) {
      while (i < end && (m_attr[i] & kCellKind) == kCellPad) ++i;
      out->append("\r\n");
      n += 2;
      continue;
    }
    if (k == kCellTab) {
      out->push_back('\t');
      ++n;
      ++i;
      while (i < end && (m_attr[i] & kCellKind) == kCellTabMore) ++i;
      continue;
    }
    out->push_back(m_text[i]);
    ++n;
    // The range ends between the two bytes of a character. The second byte is added from beyond
    // the end, so that no half character is copied.
    if (i + 1 == end && k == kCellLead && end < m_text.size()) {
      out->push_back(m_text[end]);
      ++n;
    }
    ++i;
  }
  return n;
}

// The points are rows of the buffer here and not text lines, as they go to GetBufferText()
// unchanged.
void CCmnView::GetRangeText(CmnPoint a, CmnPoint b, std::string* out) const {
  CmnRect r;
  NormalizeRange(&r, a, b);
  int32_t count = (r.bottom * m_nBufCols + r.right) - (r.top * m_nBufCols + r.left);
  GetBufferText(r.left, r.top, count, out);
}

// Takes a text line but gives the range in buffer rows, so callers who need lines add m_nTopLine.
// Padding, tabs and double-byte characters end a word just as the delimiters do.
int CCmnView::FindWord(int32_t col, int32_t line, CmnRect* range) const {
  int32_t row = line - m_nTopLine;
  if (col < 0 || col >= m_nBufCols || row < 0 || row >= m_nBufRows || m_text.empty()) return 0;
  const char* t = RowText(row);
  const uint8_t* a = RowAttrs(row);
  auto word = [&](int32_t c) {
    return (a[c] & kCellKind) == 0 && m_strDelims.find(t[c]) == std::string::npos;
  };
  int32_t s = col;
  while (s >= 0 && word(s)) --s;
  // The cell itself is no part of a word. Otherwise s stands one cell before it: in "foo bar" at
  // column 5 it stops at 3, and the range becomes 4 to 7 with the end left out.
  if (s == col) return 0;
  ++s;
  int32_t e = col + 1;
  while (e < m_nBufCols && word(e)) ++e;
  *range = {s, row, e, row};
  return 1;
}

void CCmnView::GetWordAtCaret(std::string* out) const {
  out->clear();
  CmnRect r;
  if (FindWord(m_ptCaret.x, m_ptCaret.y, &r)) out->assign(RowText(r.top) + r.left, r.right - r.left);
}

// Gives a column and a text line, both held within the text. A point in the margin counts as the
// first visible column. With cells of 8, a margin of 2 and left column 10, x = 50 is column 14.
CmnPoint CCmnView::PointToCell(int32_t px, int32_t py) const {
  int32_t x = std::max(px, m_nMargin * m_nCharWidth);
  int32_t col = std::clamp(m_nLeftCol + x / m_nCharWidth - m_nMargin, 0, std::max(0, m_nBufCols - 1));
  int32_t line = std::clamp(m_nTopLine + m_nRowOffset + py / m_nCharHeight, 0, std::max(0, m_nLines - 1));
  // The second byte of a double-byte character belongs to the cell on its left, so no position
  // falls inside a character.
  if (col > 0 && (GetAttrAt(col, line - m_nTopLine) & kCellKind) == kCellTrail) --col;
  return {col, line};
}

void CCmnView::GetWordAtPoint(int32_t px, int32_t py, std::string* out) const {
  CmnPoint c = PointToCell(px, py);
  int32_t row = c.y - m_nTopLine;
  // Within a selection the selected text stands for the word, if it lies in one line. With a
  // selection over several lines, or no word at the point, `out` keeps what it had;
  // GetWordAtCaret() clears it instead.
  if (IsInSelection(c.x, row)) {
    if (m_rcSel.top == m_rcSel.bottom) *out = m_strSelection;
    return;
  }
  CmnRect r;
  if (FindWord(c.x, c.y, &r)) out->assign(RowText(r.top) + r.left, r.right - r.left);
}

// Turns the position into pixels and hides the caret first. It is shown again only without a
// selection and inside the visible cells. Without the focus nothing is done, so the methods that
// scroll can call this freely.
void CCmnView::UpdateCaret() {
  if (!m_pHost->HasFocus()) return;
  CmnPoint p = m_bSelecting ? m_ptSelEnd : m_ptCaret;
  int32_t x = (p.x - m_nLeftCol + m_nMargin) * m_nCharWidth;
  int32_t y = (p.y - m_nTopLine - m_nRowOffset) * m_nCharHeight;
  m_pHost->PlaceCaret(false, x, y);
  m_bCaretShown = 0;
  if (m_bSelecting) return;
  if (x >= m_nMargin * m_nCharWidth && x < (m_nMargin + m_nVisCols) * m_nCharWidth && y >= 0 &&
      y < m_nVisRows * m_nCharHeight) {
    m_pHost->PlaceCaret(true, x, y);
    m_bCaretShown = 1;
  }
}

void CCmnView::EnsureVisible(int which) {
  CmnPoint p = which ? m_ptCaret : m_ptSelEnd;
  int32_t left = m_nLeftCol, off = m_nRowOffset, top = m_nTopLine;
  // Scrolls just as far as needed: with 80 visible columns from 0 on, column 85 makes 6 the left
  // column.
  if (p.x < m_nLeftCol) m_nLeftCol = p.x;
  else if (p.x >= m_nLeftCol + m_nVisCols) m_nLeftCol = p.x - m_nVisCols + 1;
  int32_t f = m_nTopLine + m_nRowOffset;
  if (p.y < f) {
    // A line above the buffer has to be loaded and becomes the first row. If it is in the buffer,
    // moving the offset is enough.
    if (p.y < m_nTopLine) FillFrom(p.y);
    else m_nRowOffset = p.y - m_nTopLine;
  } else if (p.y >= f + m_nVisRows) {
    // Puts the line into the last visible row. FillFrom() gets the line that must stand at the top
    // for that.
    if (p.y < m_nTopLine + m_nBufRows) m_nRowOffset = p.y - m_nTopLine - m_nVisRows + 1;
    else FillFrom(p.y - m_nVisRows + 1);
  }
  if (left != m_nLeftCol || off != m_nRowOffset || top != m_nTopLine) {
    SetVScrollRange();
    SetHScrollRange();
    m_pHost->Repaint(false);
    UpdateCaret();
  }
}

void CCmnView::OnSetFocus() {
  if (m_bCaretShown) m_pHost->PlaceCaret(true, 0, 0);
  UpdateCaret();
}

void CCmnView::OnKillFocus() { m_pHost->PlaceCaret(false, 0, 0); }

void CCmnView::OnKeyDown(int key, uint32_t flags) {
  // The test takes the four arrow codes as one unbroken range from Left to Down.
  if (key < kCmnKeyLeft || key > kCmnKeyDown) return;
  bool shift = flags & kCmnShift;
  CmnPoint p = m_ptCaret;
  // With Shift the moving end goes on. Without it the movement starts from the edge of the
  // selection that lies in the direction of the key, and the selection is dropped further down.
  if (m_bSelecting) {
    if (shift) p = m_ptSelEnd;
    else if (key == kCmnKeyLeft || key == kCmnKeyUp) p = {m_rcSel.left, m_rcSel.top};
    else p = {m_rcSel.right, m_rcSel.bottom};
  }
  switch (key) {
    case kCmnKeyLeft: --p.x; break;
    case kCmnKeyRight: ++p.x; break;
    case kCmnKeyUp: --p.y; break;
    case kCmnKeyDown: ++p.y; break;
  }
  // Left from the first column goes to the last column of the line above, and right from the last
  // column to the start of the next line. In the first line the caret stays at column 0.
  if (p.x < 0) {
    if (p.y > 0) p = {m_nBufCols - 1, p.y - 1};
    else p.x = 0;
  } else if (p.x >= m_nBufCols) {
    p = {0, p.y + 1};
  }
  p.y = std::clamp(p.y, m_nTopLine, std::max(m_nTopLine, m_nLines - 1));
  int32_t left = m_nLeftCol, off = m_nRowOffset, top = m_nTopLine;
  // The view is moved before the selection changes, because SelectRange() finds the rows through
  // m_nTopLine, which FillFrom() may set anew.
  if (p.x < m_nLeftCol) m_nLeftCol = p.x;
  else if (p.x >= m_nLeftCol + m_nVisCols) m_nLeftCol = p.x - m_nVisCols + 1;
  int32_t f = m_nTopLine + m_nRowOffset;
  if (p.y < f) {
    if (p.y < m_nTopLine) FillFrom(p.y);
    else m_nRowOffset = p.y - m_nTopLine;
  } else if (p.y >= f + m_nVisRows && m_nVisRows > 0) {
    if (p.y < m_nTopLine + m_nBufRows) m_nRowOffset = p.y - m_nTopLine - m_nVisRows + 1;
    else FillFrom(p.y - m_nVisRows + 1);
  }
  // m_ptCaret is the fixed end of a selection and m_ptSelEnd the moving one. With Shift the caret
  // is therefore left where it was.
  if (shift) {
    m_ptSelEnd = p;
    CmnPoint c = m_ptCaret;
    SelectRange(1, &c, &p);
  } else {
    SelectRange(0, nullptr, nullptr);
    m_ptCaret = p;
  }
  if (left != m_nLeftCol || off != m_nRowOffset || top != m_nTopLine) {
    SetVScrollRange();
    SetHScrollRange();
    m_pHost->Repaint(false);
  }
  UpdateCaret();
}

// A plain click drops the selection and sets the fixed end that dragging starts from. With Shift
// the old fixed end stays, and the selection is stretched to the click.
void CCmnView::OnLButtonDown(uint32_t flags, int32_t px, int32_t py) {
  CmnPoint c = PointToCell(px, py);
  if (!(flags & kCmnShift)) {
    SelectRange(0, nullptr, nullptr);
    m_ptCaret = c;
    EnsureVisible(1);
  } else {
    m_ptSelEnd = c;
    EnsureVisible(0);
    CmnPoint a = m_ptCaret;
    SelectRange(1, &a, &c);
  }
  UpdateCaret();
  m_bCaptured = true;
}

void CCmnView::OnMouseMove(uint32_t flags, int32_t px, int32_t py) {
  // The button state is tested as well as the capture flag, so a release that didn't reach this
  // view can't leave it selecting.
  if (!m_bCaptured || !(flags & kCmnLeftButton)) return;
  CmnPoint c = PointToCell(px, py);
  m_ptSelEnd = c;
  CmnPoint a = m_ptCaret;
  SelectRange(1, &a, &c);
  UpdateCaret();
}

void CCmnView::OnLButtonUp() { m_bCaptured = false; }

void CCmnView::OnLButtonDblClk(int32_t px, int32_t py) {
  CmnPoint c = PointToCell(px, py);
  SelectRange(0, nullptr, nullptr);
  CmnRect r;
  if (FindWord(c.x, c.y, &r)) {
    // FindWord() gives buffer rows, while the caret and the selection are kept in text lines,
    // hence the top line is added.
    m_ptCaret = {r.left, r.top + m_nTopLine};
    m_ptSelEnd = {r.right, r.bottom + m_nTopLine};
    CmnPoint a = m_ptCaret, b = m_ptSelEnd;
    SelectRange(1, &a, &b);
  } else {
    m_ptCaret = c;
  }
  UpdateCaret();
  // A drag after the double click goes on from the start of the word, which is now the fixed end.
  m_bCaptured = true;
}

void CCmnView::OnEditCopy() {
  // Takes the text saved by SelectRange(), so copying works even after the selected rows have left
  // the buffer.
  if (m_bSelecting && !m_strSelection.empty()) m_pHost->SetClipboardText(m_strSelection);
}

int CCmnView::OnSplitWindow() { return m_pHost->InSplitter() && m_pHost->StartSplit(); }

void CCmnView::DumpToCommandWindow() {
  if (m_text.empty()) return;
  int cx = 0, cy = 0;
  m_pHost->ClientSize(&cx, &cy);
  // A row that is partly visible counts: 410 pixels with cells of 16 give 26. The limits below
  // then keep the count within the used rows and the lines of the text.
  int32_t rows = cy / m_nCharHeight + (cy % m_nCharHeight ? 1 : 0);
  if (rows < 1) rows = 1;
  rows = std::min({rows, m_nBufRowsUsed - m_nRowOffset, m_nLines - m_nTopLine - m_nRowOffset});
  // The added column stands for one that is cut off at the right edge. Columns hidden on the left
  // are not part of the dump.
  int32_t width = std::min(cx / m_nCharWidth + 1 - m_nMargin, m_nBufCols - m_nLeftCol);
  if (width < 0) width = 0;
  if (rows < 0) rows = 0;
  char line[96];
  std::snprintf(line, sizeof line, "Width:%d,Column:%d", width, rows);
  OutputToCmdWindow(line);
  std::snprintf(line, sizeof line, "Caret(%d:%d)", m_ptCaret.x, m_ptCaret.y);
  CmdWndSendText(line);
  if (m_bSelecting) {
    std::snprintf(line, sizeof line, "Select(%d:%d)-(%d:%d)", m_ptCaret.x, m_ptCaret.y, m_ptSelEnd.x, m_ptSelEnd.y);
    OutputToCmdWindow(line);
  } else {
    // Without a selection an empty line is written, so the text rows begin at the same place in
    // the dump in both cases.
    OutputToCmdWindow("");
  }
  for (int32_t r = 0; r < rows; ++r) {
    const char* t = RowText(m_nRowOffset + r);
    // The row has no ending zero, so it is copied with its width before it is passed on as a
    // string.
    OutputToCmdWindow(std::string(t, width).c_str());
  }
}
