// kzdbgui/cov_grid.h: the coverage window's text grid without a widget:
// the line layout over the whole 32-bit address space (16 addresses a
// cell or one), the heading lines, the fill, the scroll mapping, the caret
// triple (kind, address, column), the moving keys and a start address
// typed over the address column. The lines come through a seam (the
// engine's coverage formatters, or a source of the tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kCovScrollRange = 16384;
inline constexpr int kCovAddressColumn = 8;
inline constexpr uint64_t kCovSpace = 0x100000000ull;

class CovLineSource {
 public:
  virtual ~CovLineSource() = default;
  // Up to three heading lines (an empty one ends them).
  virtual int Summary(int unit, uint32_t lastColumn, std::string lines[3]) = 0;
  // The line of [start, last]: 0, else the formatter's error.
  virtual int Line(int unit, uint32_t cells, uint32_t start, uint32_t last, std::string* text) = 0;
  // The column of a line's first cell in the texts.
  virtual int CellColumn() { return kCovAddressColumn; }
};

// The keys the grid handles itself.
enum CovKey { kCovTab = 1, kCovBackTab, kCovReturn, kCovHome, kCovEnd, kCovLeft, kCovRight, kCovUp, kCovDown, kCovEsc };

struct CovCaret {
  int kind = 1;  // 0: address column, 1: cells
  uint32_t address = 0;
  int column = 0;
  bool operator==(const CovCaret& o) const { return kind == o.kind && address == o.address && column == o.column; }
};

class CovGrid {
 public:
  explicit CovGrid(CovLineSource* source) : source_(source) {}
  void SetSource(CovLineSource* source) { source_ = source; }

  // Addresses per cell, per line.
  uint32_t PerCell() const { return unit == 1 ? 1 : 16; }
  uint32_t Step() const { return uint32_t(cellsPerLine) * PerCell(); }
  // The layout for the visible columns and rows.
  void Relayout(int columns, int rows);
  void SetUnit(int u);
  // The rows (headings first), filled up to lastRow (-1: the visible
  // rows); a new top when given. An error of the formatter: false, the
  // rest of the rows empty.
  bool Fill(std::vector<std::string>* out, const uint64_t* newTop = nullptr, int lastRow = -1);
  int32_t ScrollPos() const;
  // A scroll-bar code: true when the top changed.
  bool VScroll(int code, int32_t pos);
  // A screen point to a caret triple; false above the data lines.
  bool PointToCaret(int column, int row, bool selectionEnd, CovCaret* out) const;
  // The screen position of a triple; false when it is not on a data line.
  bool CaretToPoint(const CovCaret& c, int* column, int* row) const;
  // A moving key (the caret, or the selection end with Shift): true when
  // the view must be filled again.
  bool Key(int key, bool shift);
  // A typed character: true when it was a digit over the address column.
  bool Char(char ch);
  // Commits a typed address (true when the top moved).
  bool Commit();
  // Scrolls by whole lines so that the caret (or the selection end) is on
  // a data line; true when the top moved.
  bool MakeVisible(bool selectionEnd);

  int unit = 0;
  uint32_t topAddress = 0;
  int headerLines = 0;
  int cellWidth = 1;
  int cellsPerLine = 1;
  int lineLength = kCovAddressColumn + 1;
  int visibleColumns = 80;
  int visibleRows = 10;
  CovCaret caret, selEnd;
  bool selecting = false;
  int editing = 0;
  uint32_t editValue = 0;
  uint32_t editLineAddress = 0;
  int editKind = 0;
  int editDigit = 0;
  bool formatError = false;
  // Where the cells start in the source's texts (clicks and the caret).
  int cellColumn = kCovAddressColumn;

 private:
  int dataRows() const { return std::max(1, visibleRows - headerLines); }
  uint32_t lineOf(uint32_t address) const;
  void snap(CovCaret* c, bool backwards) const;
  CovLineSource* source_;
};
