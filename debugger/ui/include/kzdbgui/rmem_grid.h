// kzdbgui/rmem_grid.h: the real-time memory window's dump without a
// widget: the two 256-byte areas the monitor copies during a run, a
// 256-byte cache of one area with its valid and change flags, six unit
// formats with an optional character column, the rows with a colour pair
// per character (0 normal, 1 changed, 2 not valid), scrolling inside the
// area and a start address typed over the address column. The monitor is
// a seam (the engine, or a monitor of the tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kRMemAreas = 2;
inline constexpr uint32_t kRMemAreaSize = 256;
inline constexpr uint32_t kRMemNotSet = 0xFFFFFFFFu;
inline constexpr int32_t kRMemScrollRange = 256;
// Address text (8) and two spaces.
inline constexpr int kRMemDataColumn = 10;

class RMemMonitor {
 public:
  virtual ~RMemMonitor() = default;
  // The start of area n (kRMemNotSet: not set); 0, else an error.
  virtual int AreaStart(int n, uint32_t* start) = 0;
  virtual int BusStatus() = 0;
  // The area's bytes and its valid and change flags (bit k of byte j for
  // byte 8j + k).
  virtual int ReadArea(int n, uint8_t* data, uint8_t* valid, uint8_t* changed) = 0;
  virtual bool BigEndian() = 0;
  // Bits of a byte numbered from the least significant.
  virtual bool LsbBits() = 0;
  // The texts of the heading: "領域" (area) and "ｱｽｷｰ" (ASCII).
  virtual std::string AreaText() { return "Area"; }
  virtual std::string AsciiText() { return "ASCII"; }
};

// The unit text widths and bytes of the formats 0..5.
int RMemUnitWidth(int format);
int RMemUnitBytes(int format);

struct RMemRow {
  std::string text;
  std::string pairs;  // '0', '1' or '2' per character of text
};

class RMemGrid {
 public:
  explicit RMemGrid(RMemMonitor* monitor) : monitor_(monitor) {}

  void Relayout(int columns, int rows);
  void SetFormat(int format, int ascii);
  int BytesPerLine() const { return unitsPerLine * RMemUnitBytes(format); }
  // Reads the area table again; false (errors left) when it fails.
  bool ReadAreas();
  // The area of an address (-1: none).
  int AreaOf(uint32_t address) const;
  void DropCache() { cacheLength = 0, cacheStart = 0; }
  // The rows (heading first) from top (-1: visible rows); false when no
  // area holds the top (nothing drawn) or a read failed.
  bool Fill(std::vector<RMemRow>* out, int lines = -1);
  int32_t ScrollPos() const;
  bool VScroll(int code, int32_t pos);
  // Shows an address: false when it lies in no area.
  bool Show(uint32_t address);
  // Area a (0 or 1) at the top: false when it is not set.
  bool ShowArea(int a);
  // A typed character over the address column; true when it was taken.
  bool Char(char ch);
  // Tab or Enter over a typed address, Escape: true when the view moved.
  bool ApplyTyped();
  void Escape();
  // The caret from a screen cell (row 0 the heading): the address column
  // (kind 0, digit column) or a unit's start; false above the data or past
  // the area.
  bool PointToCaret(int column, int row);
  // The caret's screen cell; false when its line is not shown.
  bool CaretToPoint(int* column, int* row) const;
  // Left, Right, Up, Down, Home, End (the kRMemMove codes): units and lines
  // inside the caret's area; the address column's digits, Left from a
  // line's first unit reaching its last digit; the top follows the caret.
  // True when the top moved.
  enum { kRMemLeft, kRMemRight, kRMemUp, kRMemDown, kRMemHome, kRMemEnd };
  bool MoveCaret(int move);

  int format = 1;
  int showAscii = 1;
  uint32_t top = 0;
  int unitsPerLine = 1;
  int visibleColumns = 80;
  int visibleRows = 10;
  std::array<uint32_t, kRMemAreas> areas{{kRMemNotSet, kRMemNotSet}};
  uint32_t cacheStart = 0;
  uint32_t cacheLength = 0;
  uint8_t data[kRMemAreaSize] = {};
  uint8_t valid[kRMemAreaSize] = {};
  uint8_t changed[kRMemAreaSize] = {};
  uint32_t caretAddress = 0;
  int caretKind = 1;  // 0 address column, 1 data
  int caretColumn = 0;
  int editing = 0;
  uint32_t editValue = 0;
  bool readFailed = false;

 private:
  // Bytes of [address, address + n): present flags; false when the read
  // fails.
  bool readBytes(uint32_t address, uint32_t n, std::vector<int>* present, std::vector<uint8_t>* bytes,
                 std::vector<uint8_t>* v, std::vector<uint8_t>* c);
  bool load(uint32_t address);
  RMemRow line(uint32_t address, bool* ok);
  RMemMonitor* monitor_;
};
