// The coverage grid: layout, fill, scrolling, caret and typed address.
#include "kzdbgui/cov_grid.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kzdbgui/cmnview.h"

namespace {

constexpr int kAddressText = 8;

uint32_t clampAddress(uint64_t a) { return uint32_t(std::min<uint64_t>(a, kCovSpace - 1)); }

}  // namespace

void CovGrid::SetUnit(int u) {
  unit = u == 1 ? 1 : 0;
  Relayout(visibleColumns, visibleRows);
}

void CovGrid::Relayout(int columns, int rows) {
  visibleColumns = std::max(0, columns);
  visibleRows = std::max(0, rows);
  cellWidth = unit == 1 ? 3 : 1;
  cellsPerLine = std::max(1, (visibleColumns - (kCovAddressColumn + 8)) / cellWidth);
  if (source_) cellColumn = source_->CellColumn();
  lineLength = cellColumn + cellWidth * cellsPerLine;
  selecting = false;
}

uint32_t CovGrid::lineOf(uint32_t address) const {
  const int64_t step = Step();
  const int64_t d = int64_t(address) - int64_t(topAddress);
  int64_t n = d / step;
  if (d < 0 && d % step) --n;
  return uint32_t(std::max<int64_t>(0, int64_t(topAddress) + n * step));
}

bool CovGrid::Fill(std::vector<std::string>* out, const uint64_t* newTop, int lastRow) {
  if (newTop) topAddress = clampAddress(*newTop);
  if (lastRow < 0) lastRow = visibleRows;
  out->assign(size_t(std::max(0, lastRow) + 1), std::string());
  formatError = false;
  std::string heads[3];
  headerLines = 0;
  if (source_ && source_->Summary(unit, uint32_t(cellsPerLine - 1), heads) == 0)
    for (int i = 0; i < 3 && !heads[i].empty(); ++i) (*out)[size_t(i)] = heads[i], headerLines = i + 1;
  uint64_t at = topAddress;
  for (int row = headerLines; row <= lastRow && source_; ++row) {
    const uint64_t last = std::min<uint64_t>(at + Step() - 1, kCovSpace - 1);
    std::string text;
    if (source_->Line(unit, uint32_t(cellsPerLine), uint32_t(at), uint32_t(last), &text) != 0) {
      formatError = true;
      break;
    }
    // The start address being typed shows over its line's address.
    if (editing && editKind == 0 && uint32_t(at) == editLineAddress) {
      char hex[12];
      std::snprintf(hex, sizeof hex, "%08X", editValue);
      if (text.size() < kAddressText) text.resize(kAddressText, ' ');
      text.replace(0, kAddressText, hex);
    }
    (*out)[size_t(row)] = text;
    at = last + 1;
    if (at >= kCovSpace) break;
  }
  return !formatError;
}

int32_t CovGrid::ScrollPos() const {
  if (topAddress == 0) return 0;
  if (uint64_t(topAddress) + Step() >= kCovSpace) return kCovScrollRange;
  return int32_t(topAddress >> 18);
}

bool CovGrid::VScroll(int code, int32_t pos) {
  const uint64_t step = Step(), page = step * uint64_t(std::max(1, visibleRows));
  uint64_t top = topAddress;
  switch (code) {
    case kSbLineUp: top = top > step ? top - step : 0; break;
    case kSbLineDown: if (top + step < kCovSpace) top += step; break;
    case kSbPageUp: top = top > page ? top - page : 0; break;
    case kSbPageDown: if (top + page < kCovSpace) top += page; break;
    case kSbThumbPosition:
      if (pos >= kCovScrollRange) {
        const uint64_t back = step * uint64_t(std::max(0, visibleRows - 1));
        top = back < kCovSpace ? kCovSpace - back : 0;
        if (top >= kCovSpace) top = kCovSpace - step;
      } else {
        // The position taken down to a multiple of the step, then 2^18
        // addresses a unit.
        top = (uint64_t(std::max(0, pos)) / step * step) << 18;
      }
      break;
    case kSbTop: top = 0; break;
    case kSbBottom: top = kCovSpace - step; break;
    default: return false;
  }
  if (uint32_t(top) == topAddress) return false;
  topAddress = uint32_t(top);
  return true;
}

bool CovGrid::PointToCaret(int column, int row, bool selectionEnd, CovCaret* out) const {
  if (row < headerLines) return false;
  uint64_t start = uint64_t(topAddress) + uint64_t(row - headerLines) * Step();
  while (start >= kCovSpace && start >= Step()) start -= Step();
  CovCaret c;
  if (column >= cellColumn) {
    column = std::min(column, lineLength - 1);
    const int cell = (column - cellColumn) / cellWidth;
    c.kind = 1;
    c.column = (column - cellColumn) % cellWidth;
    c.address = clampAddress(start + uint64_t(cell) * PerCell());
    snap(&c, false);
  } else {
    c.kind = 0;
    c.column = std::min(column, selectionEnd ? kAddressText : kAddressText - 1);
    c.address = uint32_t(start);
  }
  *out = c;
  return true;
}

bool CovGrid::CaretToPoint(const CovCaret& c, int* column, int* row) const {
  const uint32_t line = lineOf(c.address);
  if (line < topAddress) return false;
  const uint64_t n = (uint64_t(line) - topAddress) / Step();
  if (n > uint64_t(visibleRows)) return false;
  *row = headerLines + int(n);
  if (*row > visibleRows) return false;
  *column = c.kind == 0 ? c.column : cellColumn + int((c.address - line) / PerCell()) * cellWidth + c.column;
  return true;
}

// A caret in a wide cell stands on its mark (the middle character).
void CovGrid::snap(CovCaret* c, bool backwards) const {
  (void)backwards;
  if (c->kind == 1) c->column = unit == 1 ? 1 : 0;
}

bool CovGrid::MakeVisible(bool selectionEnd) {
  const CovCaret& c = selectionEnd ? selEnd : caret;
  const uint32_t line = lineOf(c.address);
  const uint64_t rows = uint64_t(std::max(1, visibleRows - headerLines));
  uint64_t top = topAddress;
  if (line < topAddress) top = line;
  else if (uint64_t(line) > uint64_t(topAddress) + (rows - 1) * Step()) top = uint64_t(line) - (rows - 1) * Step();
  if (uint32_t(top) == topAddress) return false;
  topAddress = uint32_t(top);
  return true;
}

bool CovGrid::Commit() {
  if (!editing) return false;
  editing = 0;
  if (editKind != 0) return false;
  selecting = false;
  topAddress = editValue;
  caret.address = selEnd.address = editValue;
  return true;
}

bool CovGrid::Char(char ch) {
  if (!std::isxdigit(static_cast<unsigned char>(ch)) || caret.kind != 0) return false;
  if (!editing) {
    editing = 1;
    editKind = 0;
    editLineAddress = lineOf(caret.address);
    editValue = editLineAddress;
  }
  editDigit = std::clamp(caret.column, 0, kAddressText - 1);
  const uint32_t digit = uint32_t(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10);
  const int shift = 4 * (kAddressText - 1 - editDigit);
  editValue = (editValue & ~(0xFu << shift)) | (digit << shift);
  if (++caret.column >= kAddressText) {
    caret.column = 0;
    Commit();
  }
  selEnd = caret;
  return true;
}

bool CovGrid::Key(int key, bool shift) {
  const uint64_t step = Step(), cell = PerCell();
  const uint32_t lastCell = uint32_t(kCovSpace - cell);
  const uint32_t topBefore = topAddress;
  bool arrow = key == kCovLeft || key == kCovRight || key == kCovUp || key == kCovDown;
  if (key == kCovEsc) {
    const bool was = editing != 0;
    editing = 0;
    return was;
  }
  if (!arrow) {
    if (key != kCovTab && key != kCovBackTab && key != kCovReturn && key != kCovHome && key != kCovEnd) return false;
    Commit();
    CovCaret& c = caret;
    const uint64_t by = c.kind == 1 ? cell : step;
    switch (key) {
      case kCovTab: case kCovReturn:
        if (uint64_t(c.address) + by < kCovSpace) c.address = uint32_t(c.address + by);
        break;
      case kCovBackTab: c.address = c.address >= by ? uint32_t(c.address - by) : 0; break;
      case kCovHome: c.address = topAddress; break;
      case kCovEnd: {
        const uint64_t rows = uint64_t(std::max(1, visibleRows - headerLines));
        const uint64_t line = uint64_t(topAddress) + (rows - 1) * step;
        if (line + step > kCovSpace) c.address = c.kind == 1 ? lastCell : uint32_t(std::min<uint64_t>(line, kCovSpace - step));
        else c.address = uint32_t(c.kind == 1 ? line + step - cell : line);
        break;
      }
    }
    snap(&c, key == kCovBackTab);
    selecting = false;
    selEnd = caret;
    MakeVisible(false);
    return true;
  }
  CovCaret& c = shift ? selEnd : caret;
  if (!shift && !selecting) selEnd = caret;
  const bool wasEditing = editing != 0 && editKind == 0;
  if (!shift && !(key == kCovLeft || key == kCovRight)) Commit();
  const int kindBefore = c.kind;
  switch (key) {
    case kCovLeft:
      if (c.kind == 0) {
        if (c.column > 0) --c.column;
        else if (lineOf(c.address) > 0) c = {1, uint32_t(lineOf(c.address) - cell), 0};
      } else if (c.address > lineOf(c.address)) {
        c.address = uint32_t(c.address - cell);
      } else {
        c = {0, lineOf(c.address), kAddressText - 1};
      }
      break;
    case kCovRight:
      if (c.kind == 0) {
        if (c.column < kAddressText - 1) ++c.column;
        else c = {1, lineOf(c.address), 0};
      } else if (c.address >= lastCell) {
        // The last cell of the address space: stays.
      } else if (uint64_t(c.address) + cell >= uint64_t(lineOf(c.address)) + step) {
        c = {0, uint32_t(c.address + cell), 0};
      } else {
        c.address = uint32_t(c.address + cell);
      }
      break;
    case kCovUp: c.address = c.address >= step ? uint32_t(c.address - step) : 0; break;
    case kCovDown:
      if (uint64_t(c.address) + step < kCovSpace) c.address = uint32_t(c.address + step);
      break;
  }
  snap(&c, key == kCovLeft || key == kCovUp);
  // Leaving the address column commits a typed address; the caret goes
  // to the new top.
  if (!shift && wasEditing && kindBefore == 0 && c.kind != 0) {
    Commit();
    caret = {0, topAddress, 0};
  }
  if (!shift && (key == kCovLeft || key == kCovRight) && editing && c.kind != 0) Commit();
  selecting = shift && !(selEnd == caret);
  if (!shift) selEnd = caret;
  MakeVisible(shift);
  (void)topBefore;
  return true;
}
