// The real-time memory dump: areas, cache, rows and scrolling.
#include "kzdbgui/rmem_grid.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kzdbgui/cmnview.h"

namespace {

constexpr int kRMemWidths[6] = {20, 3, 5, 9, 17, 33};
constexpr int kRMemBytes[6] = {1, 1, 2, 4, 8, 16};

void putRun(RMemRow* row, const std::string& text, int pair) {
  row->text += text;
  row->pairs.append(text.size(), char('0' + pair));
}

}  // namespace

int RMemUnitWidth(int format) { return format >= 0 && format < 6 ? kRMemWidths[format] : 3; }
int RMemUnitBytes(int format) { return format >= 0 && format < 6 ? kRMemBytes[format] : 1; }

void RMemGrid::SetFormat(int f, int ascii) {
  if (f < 0 || f > 5) f = 1, ascii = 1;
  format = f;
  showAscii = ascii ? 1 : 0;
  Relayout(visibleColumns, visibleRows);
}

void RMemGrid::Relayout(int columns, int rows) {
  visibleColumns = std::max(0, columns);
  visibleRows = std::max(0, rows);
  const int per = RMemUnitWidth(format) + (showAscii ? RMemUnitBytes(format) : 0);
  unitsPerLine = std::max(1, (visibleColumns - kRMemDataColumn) / per);
}

bool RMemGrid::ReadAreas() {
  std::array<uint32_t, kRMemAreas> a{{kRMemNotSet, kRMemNotSet}};
  for (int n = 0; n < kRMemAreas; ++n)
    if (!monitor_ || monitor_->AreaStart(n, &a[size_t(n)]) != 0) return false;
  areas = a;
  return true;
}

int RMemGrid::AreaOf(uint32_t address) const {
  for (int n = 0; n < kRMemAreas; ++n) {
    const uint32_t s = areas[size_t(n)];
    if (s == kRMemNotSet) continue;
    if (address >= s && uint64_t(address) <= uint64_t(s) + kRMemAreaSize - 1) return n;
  }
  return -1;
}

bool RMemGrid::load(uint32_t address) {
  const int n = AreaOf(address);
  if (n < 0) return false;
  const uint32_t start = areas[size_t(n)];
  if (cacheLength && cacheStart == start) return true;
  uint8_t v[32] = {}, c[32] = {};
  if (monitor_->ReadArea(n, data, v, c) != 0) {
    cacheLength = 0;
    return false;
  }
  for (uint32_t i = 0; i < kRMemAreaSize; ++i) {
    valid[i] = (v[i / 8] >> (i % 8)) & 1;
    changed[i] = (c[i / 8] >> (i % 8)) & 1;
  }
  cacheStart = start;
  cacheLength = kRMemAreaSize;
  return true;
}

bool RMemGrid::readBytes(uint32_t address, uint32_t n, std::vector<int>* present, std::vector<uint8_t>* bytes,
                         std::vector<uint8_t>* v, std::vector<uint8_t>* c) {
  const bool inCache = cacheLength && address >= cacheStart && uint64_t(address) < uint64_t(cacheStart) + cacheLength;
  if (!inCache) {
    if (!monitor_ || monitor_->BusStatus() != 0) return false;
    if (!load(address) || !cacheLength) return false;
  }
  present->assign(n, 0);
  bytes->assign(n, 0xFF);
  v->assign(n, 0);
  c->assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t a = uint64_t(address) + i;
    if (a < cacheStart || a >= uint64_t(cacheStart) + cacheLength) continue;
    const uint32_t k = uint32_t(a - cacheStart);
    (*present)[i] = 1, (*bytes)[i] = data[k], (*v)[i] = valid[k], (*c)[i] = changed[k];
  }
  return true;
}

RMemRow RMemGrid::line(uint32_t address, bool* ok) {
  RMemRow row;
  const int ub = RMemUnitBytes(format);
  const uint32_t n = uint32_t(BytesPerLine());
  std::vector<int> present;
  std::vector<uint8_t> bytes, v, c;
  *ok = readBytes(address, n, &present, &bytes, &v, &c);
  if (!*ok) return row;
  char t[48];
  const bool typed = editing && address == (caretAddress - (caretAddress - top) % n);
  std::snprintf(t, sizeof t, "%08X  ", typed ? editValue : address);
  putRun(&row, t, 0);
  const bool big = monitor_->BigEndian(), lsb = monitor_->LsbBits();
  for (int u = 0; u < unitsPerLine; ++u) {
    const size_t at = size_t(u * ub);
    bool all = true, isValid = false, isChanged = false;
    for (int i = 0; i < ub; ++i) {
      all = all && present[at + size_t(i)];
      isValid = isValid || v[at + size_t(i)];
      isChanged = isChanged || c[at + size_t(i)];
    }
    const int pair = !isValid ? 2 : isChanged ? 1 : 0;
    std::string text;
    if (format == 0) {
      if (!all) {
        text = " ? ? ? ? ? ? ? ? ?? ";
      } else {
        for (int b = 0; b < 8; ++b) text += (bytes[at] >> (lsb ? b : 7 - b)) & 1 ? " 1" : " 0";
        std::snprintf(t, sizeof t, " %02X ", bytes[at]);
        text += t;
      }
    } else if (!all) {
      text = std::string(size_t(2 * ub), '?') + " ";
    } else {
      for (int i = 0; i < ub; ++i) {
        std::snprintf(t, sizeof t, "%02X", bytes[at + size_t(big ? i : ub - 1 - i)]);
        text += t;
      }
      text += ' ';
    }
    putRun(&row, text, pair);
  }
  if (showAscii)
    for (uint32_t i = 0; i < n; ++i) {
      const char ch = !present[i] ? '?' : bytes[i] >= 0x20 && bytes[i] <= 0x7E ? char(bytes[i]) : '.';
      putRun(&row, std::string(1, ch), !v[i] ? 2 : c[i] ? 1 : 0);
    }
  return row;
}

bool RMemGrid::Fill(std::vector<RMemRow>* out, int lines) {
  if (lines < 0) lines = visibleRows;
  out->assign(size_t(std::max(0, lines) + 1), RMemRow());
  readFailed = false;
  const int a = AreaOf(top);
  if (a < 0) return false;
  RMemRow& head = (*out)[0];
  putRun(&head, monitor_->AreaText() + std::to_string(a + 1), 0);
  if (head.text.size() < size_t(kRMemDataColumn)) putRun(&head, std::string(size_t(kRMemDataColumn) - head.text.size(), ' '), 0);
  else putRun(&head, " ", 0);
  const int ub = RMemUnitBytes(format);
  char t[64];
  for (int i = 0; i < unitsPerLine; ++i) {
    switch (format) {
      case 0: std::snprintf(t, sizeof t, monitor_->LsbBits() ? ":0:1:2:3:4:5:6:7 +%1X " : ":7:6:5:4:3:2:1:0 +%1X ", i & 0xF); break;
      case 1: std::snprintf(t, sizeof t, i < 16 ? "+%1X " : "%2X ", i); break;
      case 2: std::snprintf(t, sizeof t, "+%-3X ", 2 * i); break;
      case 3: std::snprintf(t, sizeof t, "+%-7X ", 4 * i); break;
      case 4: std::snprintf(t, sizeof t, "+%-15X ", 8 * i); break;
      default: std::snprintf(t, sizeof t, "+%-31X ", 16 * i); break;
    }
    putRun(&head, t, 0);
  }
  if (showAscii) putRun(&head, monitor_->AsciiText(), 0);
  (void)ub;
  const uint32_t end = areas[size_t(a)] + kRMemAreaSize - 1;
  uint64_t at = top;
  for (int row = 1; row <= lines; ++row) {
    // Lines stay inside the area.
    if (at > end) break;
    bool ok = false;
    RMemRow r = line(uint32_t(at), &ok);
    if (!ok) {
      readFailed = true;
      break;
    }
    (*out)[size_t(row)] = r;
    at += uint32_t(BytesPerLine());
    if (at > 0xFFFFFFFFull) break;
  }
  return !readFailed;
}

int32_t RMemGrid::ScrollPos() const {
  const int a = AreaOf(top);
  if (a < 0 || top == areas[size_t(a)]) return 0;
  const uint64_t end = uint64_t(areas[size_t(a)]) + kRMemAreaSize - 1;
  const uint64_t shown = uint64_t(BytesPerLine()) * uint64_t(std::max(1, visibleRows - 1));
  if (top + shown - 1 >= end) return kRMemScrollRange;
  return int32_t(kRMemScrollRange - (end - top + 1));
}

bool RMemGrid::VScroll(int code, int32_t pos) {
  const int a = AreaOf(top);
  if (a < 0) return false;
  const int64_t L = BytesPerLine(), V = std::max(1, visibleRows);
  const int64_t start = areas[size_t(a)], end = start + kRMemAreaSize - 1;
  int64_t t = top;
  switch (code) {
    case kSbLineUp: t -= L; break;
    case kSbLineDown: t += L; break;
    case kSbPageUp: t -= L * std::max<int64_t>(1, V - 1); break;
    case kSbPageDown: t += L * std::max<int64_t>(1, V - 1); break;
    case kSbThumbPosition:
      t = pos >= kRMemScrollRange ? end - L * std::max<int64_t>(0, V - 2) - L + 1 : start + (std::max(0, pos) / L) * L;
      break;
    case kSbTop: t = start; break;
    case kSbBottom: t = end - L + 1; break;
    default: return false;
  }
  // The top stays inside the area with at least its last line shown.
  t = std::clamp<int64_t>(t, start, std::max(start, end - L + 1));
  if (uint32_t(t) == top) return false;
  top = uint32_t(t);
  return true;
}

bool RMemGrid::Show(uint32_t address) {
  const int a = AreaOf(address);
  if (a < 0) return false;
  if (a != AreaOf(caretAddress)) DropCache();
  caretAddress = address;
  caretKind = 1;
  caretColumn = 0;
  editing = 0;
  top = address;
  return true;
}

bool RMemGrid::ShowArea(int a) {
  if (a < 0 || a >= kRMemAreas || !ReadAreas()) return false;
  if (areas[size_t(a)] == kRMemNotSet) return false;
  return Show(areas[size_t(a)]);
}

bool RMemGrid::Char(char ch) {
  if (caretKind != 0 || !std::isxdigit(static_cast<unsigned char>(ch))) return false;
  const uint32_t n = uint32_t(BytesPerLine());
  if (!editing) {
    editing = 1;
    editValue = caretAddress - (caretAddress - top) % n;
  }
  const int digit = std::clamp(caretColumn, 0, 7);
  const uint32_t value = uint32_t(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10);
  const int shift = 4 * (7 - digit);
  editValue = (editValue & ~(0xFu << shift)) | (value << shift);
  if (++caretColumn >= 8) {
    caretColumn = 0;
    ApplyTyped();
  }
  return true;
}

bool RMemGrid::ApplyTyped() {
  if (!editing) return false;
  editing = 0;
  if (AreaOf(editValue) < 0) return false;
  const uint32_t to = editValue;
  Show(to);
  caretKind = 0;
  return true;
}

bool RMemGrid::PointToCaret(int column, int row) {
  const int a = AreaOf(top);
  if (row < 1 || a < 0) return false;
  const uint64_t L = uint64_t(BytesPerLine()), start = uint64_t(top) + uint64_t(row - 1) * L;
  if (start > uint64_t(areas[size_t(a)]) + kRMemAreaSize - 1) return false;
  if (column < kRMemDataColumn) {
    caretKind = 0;
    caretColumn = std::clamp(column, 0, 7);
    caretAddress = uint32_t(start);
    return true;
  }
  const int unit = std::clamp((column - kRMemDataColumn) / std::max(1, RMemUnitWidth(format)), 0,
                              std::max(0, unitsPerLine - 1));
  caretKind = 1;
  caretColumn = 0;
  caretAddress = uint32_t(std::min<uint64_t>(start + uint64_t(unit) * uint64_t(RMemUnitBytes(format)),
                                             uint64_t(areas[size_t(a)]) + kRMemAreaSize - uint64_t(RMemUnitBytes(format))));
  return true;
}

bool RMemGrid::CaretToPoint(int* column, int* row) const {
  const uint32_t L = uint32_t(std::max(1, BytesPerLine()));
  if (caretAddress < top) return false;
  const uint32_t line = (caretAddress - top) / L;
  if (int64_t(line) + 1 >= int64_t(visibleRows)) return false;
  *row = int(line) + 1;
  const uint32_t unit = ((caretAddress - top) % L) / uint32_t(RMemUnitBytes(format));
  *column = caretKind == 0 ? std::clamp(caretColumn, 0, 7) : kRMemDataColumn + int(unit) * RMemUnitWidth(format);
  return true;
}

bool RMemGrid::MoveCaret(int move) {
  const int a = AreaOf(caretAddress);
  if (a < 0) return false;
  const int64_t first = areas[size_t(a)], last = first + kRMemAreaSize - 1;
  const int64_t L = std::max(1, BytesPerLine()), U = RMemUnitBytes(format);
  const int64_t lineStart = first + (int64_t(caretAddress) - first) / L * L;
  const int64_t lastUnit = std::min(lineStart + L - U, last - U + 1);
  int64_t at = caretAddress;
  switch (move) {
    case kRMemLeft:
      if (caretKind == 0) caretColumn = std::max(0, caretColumn - 1);
      else if (at > lineStart) at -= U;
      else caretKind = 0, caretColumn = 7;
      break;
    case kRMemRight:
      if (caretKind == 1) at = std::min(at + U, lastUnit);
      else if (caretColumn < 7) ++caretColumn;
      else caretKind = 1, at = lineStart;
      break;
    case kRMemUp:
      if (at - L >= first) at -= L;
      break;
    case kRMemDown:
      if (at + L <= last) at += L;
      break;
    case kRMemHome:
      if (caretKind == 0) caretColumn = 0;
      else at = lineStart;
      break;
    case kRMemEnd:
      if (caretKind == 0) caretColumn = 7;
      else at = lastUnit;
      break;
    default: return false;
  }
  caretAddress = uint32_t(at);
  // The top follows: the caret's line on the first or the last data row.
  const int64_t rows = std::max<int64_t>(1, visibleRows - 1);
  const int64_t caretLine = first + (at - first) / L * L;
  int64_t t = top;
  if (caretLine < t) t = caretLine;
  else if (caretLine >= t + rows * L) t = caretLine - (rows - 1) * L;
  if (uint32_t(t) == top) return false;
  top = uint32_t(t);
  return true;
}

void RMemGrid::Escape() {
  editing = 0;
  DropCache();
}
