// The memory window's pane: the line layout over six units, the read cache
// and change snapshot, the coloured line segments, vertical scrolling over
// the 32-bit space, caret and selection held as addresses, typing, keys,
// the bytes-per-line commands, drops and the dump.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/core_strings.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/memwnd.h"
#include "kzsys/text.h"
#include "base/arch.h"
#include "run/memory.h"
#include "ui_errors.h"

namespace {

constexpr uint32_t kMemUnitBytesTable[6] = {1, 1, 2, 4, 8, 16};
constexpr int kMemUnitCharsTable[6] = {20, 3, 5, 9, 17, 33};
constexpr uint16_t kErrMcuRunning = 0x404, kErrNoSymbolHere = 17;
constexpr uint64_t kMemSpace = 0x100000000ull;

// [changed][mark colour] -> colour pair.
constexpr int kMemPairTable[2][8] = {{0, 2, 3, 4, 5, 6, 7, 8}, {1, 9, 10, 11, 12, 13, 14, 15}};

CMemTarget g_engineMemTarget;
CMemTarget* g_memTarget = &g_engineMemTarget;
DebReadCount g_memReads;

std::string memSjis(const std::string& utf8) {
  std::string out;
  return kzsys::utf8_to_sjis(utf8, out) ? out : utf8;
}

std::string memUtf8(const std::string& sjis) {
  std::string out;
  return kzsys::sjis_to_utf8(sjis, out) ? out : sjis;
}

bool memIsHex(uint32_t c) { return c < 128 && std::isxdigit(int(c)); }
int memHexValue(uint32_t c) { return c <= '9' ? int(c - '0') : (int(c) | 0x20) - 'a' + 10; }

}  // namespace

// ---- Target --------------------------------------------------------------------------------------

int CMemTarget::AccessibleBytes(const TargetAddress& address, uint32_t count, uint32_t unit) {
  EngineLockGuard engine(EngineLock());
  return PqdiMemCheckAccessMapW(&address, count, unit);
}

uint32_t CMemTarget::Read(const TargetAddress& address, uint32_t unit, uint32_t count, uint8_t* out) {
  EngineLockGuard engine(EngineLock());
  return umReadMemory(&address, unit, count, out) & 0xFFFF;
}

uint32_t CMemTarget::Write(const TargetAddress& address, uint32_t unit, uint32_t count, const uint8_t* bytes) {
  EngineLockGuard engine(EngineLock());
  return umWriteMemory(&address, unit, count, bytes) & 0xFFFF;
}

int CMemTarget::BusBusy() {
  EngineLockGuard engine(EngineLock());
  return umGetBusStatus();
}

int CMemTarget::BigEndian() {
  EngineLockGuard engine(EngineLock());
  return archIsBigEndian();
}

int CMemTarget::BitOrder() {
  EngineLockGuard engine(EngineLock());
  return archGetBitOrder();
}

int CMemTarget::CommandEnabled(uint32_t id) {
  const auto rule = DebSettingHooksOf().commandEnabled;
  return rule ? rule(id) : 1;
}

void CMemTarget::MemoryChanged() {
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0x20);
}

CMemTarget* MemTarget() { return g_memTarget; }
void SetMemTarget(CMemTarget* target) { g_memTarget = target ? target : &g_engineMemTarget; }

DebReadCount& DebTargetReads() { return g_memReads; }
void DebCountTargetRead(uint64_t bytes) {
  ++g_memReads.reads;
  g_memReads.bytes += bytes;
}

uint32_t MemUnitBytes(int unit) { return kMemUnitBytesTable[std::clamp(unit, 0, 5)]; }
int MemUnitChars(int unit) { return kMemUnitCharsTable[std::clamp(unit, 0, 5)]; }

// ---- Construction and sizing ---------------------------------------------------------------------

CMemView::CMemView(CMemDoc* doc) : CCmnView(0), doc_(doc) {
  m_strDelims += "[](){}<>+-*=/:;!\"#$%&'\\~|,.?^@ \t\n";
  m_bRowOnly = true;
  m_nVScale = 1;
}

CMemView::~CMemView() {
  if (doc_ && doc_->m_pCurView == this) doc_->m_pCurView = nullptr;
}

void CMemView::ApplyColours() {
  CDebSetting* s = DebSettings();
  const uint32_t fg = s ? s->GetWndInfo(kWndMemory, 0) : 0x000000;
  const uint32_t bg = s ? s->GetWndInfo(kWndMemory, 1) : 0xFFFFFF;
  const uint32_t chg = s ? s->memChangeColor : 0x0000FF;
  m_crText = fg;
  m_crWindow = bg;
  SetColor(0, fg, bg);
  SetColor(1, chg, bg);
  for (int k = 0; k < 7; ++k) {
    const uint32_t mark = s ? s->memMarkColors[k] : 0xC0C0C0;
    SetColor(2 + k, fg, mark);
    SetColor(9 + k, chg, mark);
  }
}

void CMemView::OnInitialUpdate(const MemPaneState* state, const CMemView* first) {
  ApplyColours();
  m_bEditing = 0;
  if (state || !first) {
    const MemPaneState s = state ? *state : MemPaneState{};
    m_cache.start = s.address;
    m_addrTop = s.address;
    m_nUnit = std::clamp(s.unit, 0, 5);
    m_bShowChars = s.showChars ? 1 : 0;
    m_nLineBytes = s.lineBytes;
    m_caret = {kMemAreaData, s.address, NormaliseDigit(m_nUnit, 0, false)};
  } else {
    m_nLeftCol = first->m_nLeftCol;
    m_nUnit = first->m_nUnit;
    m_bShowChars = first->m_bShowChars;
    m_nLineBytes = first->m_nLineBytes;
    m_addrTop = first->m_addrTop;
    m_caret = first->m_caret;
    if (first->m_nVisCols > 0 && m_nVisCols == 0) m_nVisCols = first->m_nVisCols;
  }
  m_selEnd = m_caret;
  m_bInitialised = 1;
  OnUpdate();
}

void CMemView::refreshLayout() {
  // The buffer holds a whole screen and every pane's line.
  int cols = std::max(m_nBufCols, 256);
  CalcLayout();
  cols = std::max(cols, LineLength() + 1);
  if (CMemView* o = otherPane()) {
    o->CalcLayout(m_nVisCols);
    cols = std::max(cols, o->LineLength() + 1);
  }
  const int rows = std::max(m_nBufRows, m_nVisRows + 2);
  if (cols > m_nBufCols || rows > m_nBufRows) {
    ResizeBuffer(std::min(cols, kCmnMaxCols), rows, rows);
    SetLineCount(m_nBufRows);
  }
}

void CMemView::OnUpdate() {
  if (!m_bInitialised) return;
  refreshLayout();
  InvalidateCache();
  m_bSelecting = 0;
  CalcLayout();
  SetHScrollRange();
  Refill();
}

void CMemView::OnSize(int cx, int cy) {
  m_nVisCols = std::max(0, cx / std::max(1, m_nCharWidth) - m_nMargin);
  m_nVisRows = std::max(0, cy / std::max(1, m_nCharHeight));
  if (!m_bInitialised) return;
  refreshLayout();
  CalcLayout();
  SetHScrollRange();
  Refill();
}

void CMemView::SetCells(int columns, int rows) {
  m_nVisCols = std::max(0, columns);
  m_nVisRows = std::max(0, rows);
  if (!m_bInitialised) return;
  refreshLayout();
  CalcLayout();
  SetHScrollRange();
  Refill();
}

CMemView* CMemView::otherPane() const {
  if (!doc_) return nullptr;
  for (int i = 0; i < 2; ++i)
    if (CMemView* v = doc_->GetView(i); v && v != this) return v;
  return nullptr;
}

// ---- Layout --------------------------------------------------------------------------------------

int CMemView::CalcLayout(int visibleColumns) {
  const int c = visibleColumns < 0 ? m_nVisCols : visibleColumns;
  const int u = int(MemUnitBytes(m_nUnit));
  m_nUnitChars = MemUnitChars(m_nUnit);
  if (m_nLineBytes >= 1 && m_nLineBytes <= 64) m_nUnitsPerLine = (m_nLineBytes + u - 1) / u;
  else m_nUnitsPerLine = (c - m_nDataCol) / (m_nUnitChars + (m_bShowChars ? u : 0));
  m_nUnitsPerLine = std::max(1, m_nUnitsPerLine);
  m_nMemCharWidth = m_bShowChars ? m_nUnitsPerLine * u : 0;
  m_nDataEnd = m_nDataCol + m_nUnitChars * m_nUnitsPerLine;
  m_bSelecting = 0;
  return 1;
}

void CMemView::SetHScrollRange() {
  int width = LineLength();
  if (CMemView* o = otherPane()) {
    o->CalcLayout(m_nVisCols);
    width = std::max(width, o->LineLength());
  }
  m_bHScroll = width - 2 > m_nVisCols;
  if (doc_)
    if (auto* f = dynamic_cast<CSplitFrame*>(doc_->FirstFrame()))
      f->SetScrollStyle(m_bHScroll ? (f->GetScrollStyle() | 0x00100000u) : (f->GetScrollStyle() & ~0x00100000u));
  if (width <= m_nVisCols) {
    m_nHMax = m_nHPos = m_nLeftCol = 0;
  } else {
    m_nHMax = width - m_nVisCols;
    m_nLeftCol = std::min(m_nLeftCol, m_nHMax);
    m_nHPos = m_nLeftCol;
  }
  m_pHost->SetScrollBar(false, m_nHMax, m_nHPos);
}

std::string CMemView::BuildHeaderLine() const {
  std::string out = memSjis(CoreString(9340));
  if (out.size() < size_t(m_nAddrWidth + 2)) out.resize(size_t(m_nAddrWidth + 2), ' ');
  const int bitOrder = MemTarget()->BitOrder();
  char t[64];
  for (int i = 0; i < m_nUnitsPerLine; ++i) {
    switch (m_nUnit) {
      case kMemBits:
        out += bitOrder ? ":0:1:2:3:4:5:6:7 " : ":7:6:5:4:3:2:1:0 ";
        std::snprintf(t, sizeof t, i < 16 ? "+%1X " : "%2X ", unsigned(i));
        break;
      case kMemByte: std::snprintf(t, sizeof t, i < 16 ? "+%1X " : "%2X ", unsigned(i)); break;
      case kMemHalf: std::snprintf(t, sizeof t, "+%-3X ", unsigned(2 * i)); break;
      case kMemWord: std::snprintf(t, sizeof t, "+%-7X ", unsigned(4 * i)); break;
      case kMemLong: std::snprintf(t, sizeof t, "+%-15X ", unsigned(8 * i)); break;
      default: std::snprintf(t, sizeof t, "+%-31X ", unsigned(16 * i)); break;
    }
    out += t;
  }
  if (m_bShowChars) out += memSjis(CoreString(9000));
  return out;
}

// ---- Read cache ----------------------------------------------------------------------------------

int CMemView::InvalidateCache() {
  m_cache.length = 0;
  m_cache.start = TargetAddress{};
  return 0;
}

// Reads count bytes from the address into the cache at position, unit by
// unit as the access map allows; the cache length grows by what was handled.
int CMemView::readUnits(uint32_t address, uint32_t count, uint32_t position) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  CMemTarget* t = MemTarget();
  while (count > 0 && position < kMemCacheSize) {
    const uint32_t step = std::min(count, kMemCacheSize - position);
    const TargetAddress at{address, 0, 0};
    int ok = t->AccessibleBytes(at, step, u);
    dbgClearErrors();
    if (ok == 0) ok = int(step);  // no access map: every byte may be asked
    uint32_t handled = 0;
    if (ok < int(u)) {
      handled = std::min(step, ok < 0 ? std::max(u, uint32_t(-ok)) : u);
      std::memset(&m_cache.valid[position], 0, handled);
      std::memset(&m_cache.data[position], 0, handled);
    } else {
      const uint32_t units = std::min(uint32_t(ok), step) / u;
      if (units == 0) {
        handled = std::min(step, u);
        std::memset(&m_cache.valid[position], 0, handled);
      } else {
        const uint32_t got = t->Read(at, u, units, &m_cache.data[position]);
        ++m_nReads;
        m_nReadBytes += uint64_t(units) * u;
        DebCountTargetRead(uint64_t(units) * u);
        const uint32_t have = std::min(got, units) * u;
        std::memset(&m_cache.valid[position], 1, have);
        m_cache.length += have;
        if (got < units) return -1;
        handled = have;
        address += handled;
        position += handled;
        count -= handled;
        continue;
      }
    }
    m_cache.length += handled;
    address += handled;
    position += handled;
    count -= handled;
  }
  return 0;
}

int CMemView::FillCache(const TargetAddress& A, uint32_t L) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  L -= L % u;
  if (L == 0) return 0;
  const uint32_t a = A.offset & ~0xFu;
  const uint32_t start = m_cache.start.offset, len = m_cache.length;
  // Only the missing bytes are read: those below the cache down to the
  // address, or those after it up to the range's end.
  const uint32_t before = a < start ? start - a : 0;
  const uint32_t n = uint32_t(std::min<uint64_t>(L, kMemSpace - a));
  const uint32_t last = a + n - 1;
  const uint64_t end = uint64_t(start) + len;
  uint32_t keep = 0;
  int r = 0;
  if (len && a < start) {
    if (last < start) {
      m_cache.start = TargetAddress{a, 0, 0};
      m_cache.length = 0;
      r = readUnits(a, n, 0);
    } else {
      // The bytes just below the cache: the cached ones move up.
      const uint32_t over = uint32_t(std::max<int64_t>(0, int64_t(len) + before - kMemCacheSize));
      keep = len - over;
      std::memmove(&m_cache.data[before], &m_cache.data[0], keep);
      std::memmove(&m_cache.valid[before], &m_cache.valid[0], keep);
      m_cache.start = TargetAddress{start - before, 0, 0};
      m_cache.length = 0;
      r = readUnits(start - before, before, 0);
    }
  } else if (!len || a > end) {
    m_cache.start = TargetAddress{a, 0, 0};
    m_cache.length = 0;
    r = readUnits(a, n, 0);
  } else if (uint64_t(last) < end) {
    return 0;
  } else {
    uint32_t more = uint32_t(std::min<uint64_t>(uint64_t(last) + 1 - end, kMemSpace - end));
    if (uint64_t(len) + more > kMemCacheSize) {
      const uint32_t drop = std::min(len, uint32_t(uint64_t(len) + more - kMemCacheSize));
      std::memmove(&m_cache.data[0], &m_cache.data[drop], len - drop);
      std::memmove(&m_cache.valid[0], &m_cache.valid[drop], len - drop);
      m_cache.start.offset += drop;
      m_cache.length -= drop;
    }
    more = std::min(more, kMemCacheSize - m_cache.length);
    r = readUnits(uint32_t(end), more, m_cache.length);
  }
  m_cache.length += keep;
  return r;
}

int CMemView::ReadBytes(uint8_t* dest, const TargetAddress& A, uint32_t* count) {
  const uint64_t start = m_cache.start.offset, end = start + m_cache.length;
  const uint64_t a = A.offset;
  if (!(m_cache.length && a >= start && a + *count <= end)) {
    if (MemTarget()->BusBusy()) return -1;
    if (int r = FillCache(A, 256)) return r;
    UpdateSnapshot();
  }
  const uint64_t s = m_cache.start.offset, e = s + m_cache.length;
  if (a < s || a >= e) {
    *count = 0;
    return 0;
  }
  const uint32_t n = uint32_t(std::min<uint64_t>(*count, e - a));
  std::memcpy(dest, &m_cache.data[size_t(a - s)], n);
  *count = n;
  return 0;
}

int CMemView::IsByteReadable(uint32_t offset) const {
  const uint64_t s = m_cache.start.offset;
  if (!m_cache.length || offset < s || offset >= s + m_cache.length) return 0;
  return m_cache.valid[size_t(offset - s)];
}

int CMemView::PutCacheBytes(const uint8_t* src, const TargetAddress& A, uint32_t count) {
  const int r = FillCache(A, std::max<uint32_t>(count, 16));
  const uint64_t s = m_cache.start.offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t a = uint64_t(A.offset) + i;
    if (a >= s && a < s + m_cache.length) {
      m_cache.data[size_t(a - s)] = src[i];
      m_cache.valid[size_t(a - s)] = 1;
    }
  }
  return r;
}

void CMemView::TakeSnapshot() {
  m_prev.start = m_cache.start;
  m_prev.length = m_cache.length;
  std::memcpy(m_prev.data.data(), m_cache.data.data(), m_cache.length);
}

void CMemView::UpdateSnapshot() {
  if (!m_cache.length) return;
  const uint64_t cs = m_cache.start.offset, ce = cs + m_cache.length;
  uint64_t ps = m_prev.start.offset, pe = ps + m_prev.length;
  if (!m_prev.length || ce <= ps || cs >= pe) {
    TakeSnapshot();
    return;
  }
  if (cs < ps) {
    // Extend below: the old bytes move up, those past 16384 drop.
    const uint32_t add = uint32_t(ps - cs);
    const uint32_t keep = uint32_t(std::min<uint64_t>(m_prev.length, kMemCacheSize - add));
    std::memmove(&m_prev.data[add], &m_prev.data[0], keep);
    std::memcpy(&m_prev.data[0], &m_cache.data[0], add);
    m_prev.start = m_cache.start;
    m_prev.length = add + keep;
    ps = cs;
    pe = ps + m_prev.length;
  }
  if (ce > pe) {
    uint32_t add = uint32_t(ce - pe);
    if (uint64_t(m_prev.length) + add > kMemCacheSize) {
      const uint32_t drop = std::min(m_prev.length, uint32_t(uint64_t(m_prev.length) + add - kMemCacheSize));
      std::memmove(&m_prev.data[0], &m_prev.data[drop], m_prev.length - drop);
      m_prev.start.offset += drop;
      m_prev.length -= drop;
    }
    add = std::min(add, kMemCacheSize - m_prev.length);
    std::memcpy(&m_prev.data[m_prev.length], &m_cache.data[size_t(pe - cs)], add);
    m_prev.length += add;
  }
}

bool CMemView::changedByte(uint32_t offset) const {
  if (!m_cache.length || !m_prev.length) return false;
  const uint64_t cs = m_cache.start.offset, ps = m_prev.start.offset;
  if (offset < cs || offset >= cs + m_cache.length || offset < ps || offset >= ps + m_prev.length) return false;
  return m_cache.data[size_t(offset - cs)] != m_prev.data[size_t(offset - ps)];
}

int CMemView::markColour(uint32_t first, uint32_t last) const {
  const CDebSetting* s = DebSettings();
  if (!s || !s->GetMemMarkCount()) return 0;
  return first == last ? s->GetMemMarkColor(first) : s->GetMemMarkColorInRange(first, last);
}

// ---- Drawing -------------------------------------------------------------------------------------

void CMemView::Refill(const TargetAddress* newTop, int lastRow) {
  if (!HasCells()) return;
  if (newTop) m_addrTop = *newTop;
  const int last = std::min(lastRow < 0 ? m_nVisRows : lastRow, m_nBufRows - 1);
  const uint32_t u = MemUnitBytes(m_nUnit);
  m_addrLine = m_addrTop;
  SyncCaretToBase();
  BlankRow(0);
  PutTextAt(0, 0, BuildHeaderLine(), 0);
  // Shown lines that the cache does not hold yet come in one read: from
  // a new top at least 256 bytes, past the cache's end only the lines
  // missing; lines inside the cached block (a scroll within it) read
  // nothing.
  if (last >= 1 && !MemTarget()->BusBusy()) {
    const uint64_t shown = std::min<uint64_t>(uint64_t(last) * uint64_t(BytesPerLine()), kMemCacheSize - 16);
    const uint64_t start = m_cache.start.offset, end = start + m_cache.length;
    const uint64_t top = m_addrTop.offset;
    const bool topCached = m_cache.length && top >= start && top < end;
    const bool cached = topCached && top + std::min<uint64_t>(shown, kMemSpace - top) <= end;
    const uint64_t want = topCached ? shown : std::clamp<uint64_t>(shown, 256, kMemCacheSize - 16);
    if (!cached && FillCache(m_addrTop, uint32_t(want)) == 0) UpdateSnapshot();
  }
  int row = 1;
  bool wrapped = false;
  for (; row <= last && !wrapped && m_addrLine.offset <= 0xFFFFFFFFu - u; ++row) {
    const uint32_t before = m_addrLine.offset;
    if (DrawLineAt(&m_addrLine, row) != 0) {
      BlankRow(row);
      ErrorsShow();
      ++row;
      break;
    }
    wrapped = m_addrLine.offset == 0 || m_addrLine.offset < before;
  }
  for (; row <= last; ++row) BlankRow(row);
  SetVScrollPos();
  UpdateCaret();
  m_pHost->Repaint(false);
}

int CMemView::DrawLineAt(TargetAddress* line, int row) {
  const uint32_t b = uint32_t(BytesPerLine());
  const uint32_t first = line->offset;
  std::vector<uint8_t> bytes(b, 0), readable(b, 0);
  uint32_t done = 0;
  bool wrapped = false;
  while (done < b) {
    if (wrapped) {
      ++done;
      continue;
    }
    uint32_t count = b - done;
    const TargetAddress at{line->offset, 0, 0};
    if (ReadBytes(&bytes[done], at, &count) != 0) return -1;
    if (count == 0) count = 1;
    for (uint32_t i = 0; i < count; ++i) readable[done + i] = uint8_t(IsByteReadable(line->offset + i));
    done += count;
    if (uint64_t(line->offset) + count > 0xFFFFFFFFull) {
      line->offset = 0;
      wrapped = true;
    } else {
      line->offset += count;
    }
  }
  drawDataLine(first, row, bytes.data(), readable.data(), int(b));
  return 0;
}

void CMemView::drawDataLine(uint32_t line, int row, const uint8_t* bytes, const uint8_t* readable, int count) {
  BlankRow(row);
  const uint32_t u = MemUnitBytes(m_nUnit);
  const int big = MemTarget()->BigEndian();
  const int bitOrder = MemTarget()->BitOrder();
  int col = 0;
  std::string seg;
  int state = 0;
  const auto flush = [&](int next) {
    if (!seg.empty()) {
      PutTextAt(col, row, seg, state);
      col += int(seg.size());
      seg.clear();
    }
    state = next;
  };
  char t[64];
  const bool typing = m_bEditing && m_edit.area == kMemAreaAddr && m_edit.address.offset == line;
  std::snprintf(t, sizeof t, "%08X  ", typing ? unsigned(m_addrTyped.offset) : unsigned(line));
  seg = t;
  // Past the end of the address space the bytes wrapped and are unreadable.
  const auto inLine = [&](uint32_t i) { return uint64_t(line) + i <= 0xFFFFFFFFull && int(i) < count; };
  const auto isChanged = [&](uint32_t i) { return inLine(i) && changedByte(line + i); };
  int lastMark = 0;
  for (int k = 0; k < m_nUnitsPerLine; ++k) {
    const uint32_t i0 = uint32_t(k) * u;
    bool ok = true, changed = false;
    for (uint32_t j = 0; j < u; ++j) {
      ok = ok && inLine(i0 + j) && readable[i0 + j];
      changed = changed || isChanged(i0 + j);
    }
    const int mark = inLine(i0) ? markColour(line + i0, uint32_t(std::min<uint64_t>(uint64_t(line) + i0 + u - 1, 0xFFFFFFFFull))) : 0;
    lastMark = mark;
    const int pair = kMemPairTable[changed ? 1 : 0][std::clamp(mark, 0, 7)];
    if (pair != state) flush(pair);
    if (!ok) {
      if (m_nUnit == kMemBits) seg += " ? ? ? ? ? ? ? ? ?? ";
      else seg += std::string(size_t(u) * 2, '?') + " ";
      continue;
    }
    if (m_nUnit == kMemBits) {
      const uint8_t v = bytes[i0];
      for (int bit = 0; bit < 8; ++bit) {
        const int value = bitOrder ? (1 << bit) : (0x80 >> bit);
        seg += ' ';
        seg += (v & value) ? '1' : '0';
      }
      std::snprintf(t, sizeof t, " %02X ", v);
      seg += t;
      continue;
    }
    for (uint32_t j = 0; j < u; ++j) {
      const uint8_t v = bytes[i0 + (big ? j : u - 1 - j)];
      std::snprintf(t, sizeof t, "%02X", v);
      seg += t;
    }
    seg += ' ';
  }
  if (lastMark && !seg.empty()) {
    // The gap before the character column is not marked.
    seg.pop_back();
    flush(state);
    seg = " ";
    flush(0);
  }
  if (m_bShowChars) {
    for (int i = 0; i < m_nUnitsPerLine * int(u); ++i) {
      const uint32_t off = line + uint32_t(i);
      const int mark = inLine(uint32_t(i)) ? markColour(off, off) : 0;
      const int pair = kMemPairTable[isChanged(uint32_t(i)) ? 1 : 0][std::clamp(mark, 0, 7)];
      if (pair != state) flush(pair);
      if (!inLine(uint32_t(i)) || !readable[i]) seg += '?';
      else seg += (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? char(bytes[i]) : '.';
    }
  }
  flush(0);
}

// ---- Vertical scrolling ------------------------------------------------------------------------

void CMemView::SetVScrollPos() {
  const uint32_t b = uint32_t(BytesPerLine());
  int pos = int(m_addrTop.offset >> 18);
  if (m_addrTop.offset == 0) pos = 0;
  if (uint64_t(m_addrTop.offset) > kMemSpace - b) pos = 16384;
  m_nVPos = pos;
  m_nVMax = 16384;
  m_pHost->SetScrollBar(true, 16384, pos);
}

void CMemView::DoVScroll(int code, int32_t pos) {
  const uint64_t b = uint64_t(BytesPerLine());
  const uint64_t r = uint64_t(std::max(1, m_nVisRows));
  const uint64_t top = m_addrTop.offset;
  uint64_t next = top;
  switch (code) {
    case kSbLineUp: next = top >= b ? top - b : 0; break;
    case kSbLineDown: next = top + b <= 0xFFFFFFFFull ? top + b : top; break;
    case kSbPageUp: next = top >= b * r ? top - b * r : 0; break;
    case kSbPageDown: next = top + b * r <= 0xFFFFFFFFull ? top + b * r : top; break;
    case kSbThumbPosition:
      // The thumb maps to an address on a whole line from the start.
      if (pos >= 16384) next = kMemSpace - b * std::max<uint64_t>(1, r - 1);
      else next = (uint64_t(std::max(0, pos)) * 0x40000ull) / b * b;
      break;
    case kSbTop: next = 0; break;
    case kSbBottom: next = kMemSpace - b; break;
    default: return;
  }
  if (next != top) {
    const TargetAddress t{uint32_t(next), 0, 0};
    Refill(&t);
  }
}

void CMemView::DoHScroll(int code, int32_t pos) {
  int left = m_nLeftCol;
  switch (code) {
    case kSbLineUp: --left; break;
    case kSbLineDown: ++left; break;
    case kSbPageUp: left -= std::max(1, m_nVisCols); break;
    case kSbPageDown: left += std::max(1, m_nVisCols); break;
    case kSbThumbPosition: case kSbThumbTrack: left = pos; break;
    case kSbTop: left = 0; break;
    case kSbBottom: left = m_nHMax; break;
    default: return;
  }
  left = std::clamp(left, 0, std::max(0, m_nHMax));
  if (left == m_nLeftCol) return;
  m_nLeftCol = m_nHPos = left;
  m_pHost->SetScrollBar(false, m_nHMax, m_nHPos);
  Refill();
}

// ---- Positions ---------------------------------------------------------------------------------

int CMemView::NormaliseDigit(int unit, int position, bool backwards, int apply) const {
  if (apply != 1) return position;
  const int width = MemUnitChars(unit) - 1;
  if (position >= width) return backwards ? 0 : width;
  if (position < 0) return 0;
  if (unit == kMemBits) {
    if (position == 0) return 1;
    if (position == 19 || (position % 2 == 0 && position <= 16)) {
      const int p = backwards ? position - 1 : position + 1;
      return p == 0 ? 1 : p;
    }
    return position;
  }
  if (position == width) return backwards ? position - 1 : width;
  return position;
}

int CMemView::HitTest(int col, int row, MemPosition* out, bool selEnd) {
  if (row < 1 || row > m_nVisRows) return 0;
  const uint64_t b = uint64_t(BytesPerLine());
  uint64_t line = uint64_t(m_addrTop.offset) + uint64_t(row - 1) * b;
  if (line > 0xFFFFFFFFull) {
    if (row == 1) return 0;
    line -= b;
  }
  const uint32_t u = MemUnitBytes(m_nUnit);
  MemPosition p;
  if (col < m_nDataCol) {
    p.area = kMemAreaAddr;
    p.address = TargetAddress{uint32_t(line), 0, 0};
    p.digit = std::min(col, selEnd ? m_nAddrWidth : m_nAddrWidth - 1);
  } else if (col < m_nDataEnd) {
    const int k = (col - m_nDataCol) / m_nUnitChars;
    p.area = kMemAreaData;
    p.address = TargetAddress{uint32_t(std::min<uint64_t>(line + uint64_t(k) * u, 0xFFFFFFFFull)), 0, 0};
    p.digit = (col - m_nDataCol) % m_nUnitChars;
  } else if (m_bShowChars) {
    const int i = std::min(col - m_nDataEnd, m_nMemCharWidth - 1);
    p.area = kMemAreaChars;
    p.address = TargetAddress{uint32_t(std::min<uint64_t>(line + uint64_t(i), 0xFFFFFFFFull)), 0, 0};
    p.digit = 0;
  } else {
    const int k = m_nUnitsPerLine - 1;
    p.area = kMemAreaData;
    p.address = TargetAddress{uint32_t(std::min<uint64_t>(line + uint64_t(k) * u, 0xFFFFFFFFull)), 0, 0};
    p.digit = m_nUnitChars - 1;
  }
  *out = p;
  return 1;
}

CmnPoint CMemView::positionToCell(const MemPosition& p) const {
  const uint64_t b = uint64_t(BytesPerLine());
  const uint64_t top = m_addrTop.offset, a = p.address.offset;
  if (a < top) return {0, -1};
  const uint64_t lineIndex = (a - top) / b;
  const int rows = std::max(1, m_nVisRows);
  if (lineIndex >= uint64_t(rows)) return {std::max(0, m_nBufCols - 1), rows + 1};
  const int row = 1 + int(lineIndex);
  const uint32_t within = uint32_t((a - top) % b);
  const uint32_t u = MemUnitBytes(m_nUnit);
  switch (p.area) {
    case kMemAreaAddr: return {std::min(p.digit, m_nAddrWidth), row};
    case kMemAreaChars: return {m_nDataEnd + int(within) + p.digit, row};
    default: return {m_nDataCol + m_nUnitChars * int(within / u) + p.digit, row};
  }
}

void CMemView::SyncCaretToBase() {
  m_ptCaret = positionToCell(m_caret);
  if (m_bSelecting) {
    m_ptSelEnd = positionToCell(m_selEnd);
    const int rows = std::max(1, m_nVisRows);
    const bool above = m_ptCaret.y < 0 && m_ptSelEnd.y < 0;
    const bool below = m_ptCaret.y > rows && m_ptSelEnd.y > rows;
    if (above || below) m_ptCaret = m_ptSelEnd = {-1, -1};
  }
}

int CMemView::IsInSelection(int32_t col, int32_t row) const {
  if (!m_bSelecting || row < 1) return 0;
  CmnPoint a = m_ptCaret, b = m_ptSelEnd;
  const auto before = [](CmnPoint x, CmnPoint y) { return x.y < y.y || (x.y == y.y && x.x < y.x); };
  if (before(b, a)) std::swap(a, b);
  const CmnPoint c{col, row};
  return !before(c, a) && before(c, b) ? 1 : 0;
}

void CMemView::UpdateCaret() {
  if (!m_pHost->HasFocus() || m_bSelecting) {
    m_pHost->PlaceCaret(false, 0, 0);
    return;
  }
  MemPosition p = m_caret;
  if (p.area == kMemAreaChars && !m_bShowChars) p = {kMemAreaData, p.address, NormaliseDigit(m_nUnit, 0, false)};
  const CmnPoint c = positionToCell(p);
  if (c.y < 1 || c.y > m_nVisRows) {
    m_pHost->PlaceCaret(false, 0, 0);
    return;
  }
  const int x = (c.x - m_nLeftCol + m_nMargin) * m_nCharWidth, y = c.y * m_nCharHeight;
  const bool inside = c.x >= m_nLeftCol && c.x - m_nLeftCol < std::max(1, m_nVisCols) + 1;
  m_pHost->PlaceCaret(inside, x, y);
}

void CMemView::EnsureVisible(int caret) {
  const MemPosition& p = caret ? m_caret : m_selEnd;
  const uint64_t b = uint64_t(BytesPerLine());
  const uint64_t a = p.address.offset;
  uint64_t top = m_addrTop.offset;
  const int rows = std::max(2, m_nVisRows);
  if (a < top) {
    if (p.area == kMemAreaAddr) top = a;
    else {
      const uint64_t k = (top - a + b - 1) / b;
      top = top >= k * b ? top - k * b : a;
    }
  } else if (a >= top + uint64_t(rows - 1) * b) {
    if (p.area == kMemAreaAddr) top = a;
    else top += (a - top) / b * b;
    const uint64_t up = uint64_t(rows - 2) * b;
    top = top >= up ? top - up : 0;
  }
  m_addrTop.offset = uint32_t(top);
  // Horizontally by a fifth of the width.
  const CmnPoint c = positionToCell(p);
  const int visible = std::max(1, m_nVisCols);
  int left = m_nLeftCol;
  if (c.y >= 0 && c.x >= left + visible) left = std::min(c.x - visible + visible / 5 + 1, std::max(0, LineLength() - visible));
  else if (c.y >= 0 && c.x < left) left = std::max(0, c.x - visible / 5);
  if (left != m_nLeftCol) {
    m_nLeftCol = left;
    SetHScrollRange();
    if (CMemView* o = otherPane()) {
      o->m_nLeftCol = left;
      o->SetHScrollRange();
      o->Refill();
    }
  }
  Refill();
}

void CMemView::GetAnchor(MemPosition* out, bool shift, bool forwards) const {
  if (!m_bSelecting) {
    *out = m_caret;
    return;
  }
  if (shift) {
    *out = m_selEnd;
    return;
  }
  const auto later = [](const MemPosition& x, const MemPosition& y) {
    return x.address.offset != y.address.offset ? x.address.offset > y.address.offset : x.digit > y.digit;
  };
  const bool selLater = later(m_selEnd, m_caret);
  *out = (forwards == selLater) ? m_selEnd : m_caret;
}

void CMemView::SelectRangeBase(int select) {
  m_bSelecting = select ? 1 : 0;
  m_strSelection.clear();
  if (m_bSelecting) {
    SyncCaretToBase();
    if (m_ptCaret == m_ptSelEnd) {
      m_bSelecting = 0;
    } else {
      Refill();
      CmnPoint a = m_ptCaret, b = m_ptSelEnd;
      if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
      a.y = std::max(a.y, 1);
      b.y = std::min(b.y, m_nVisRows);
      GetRangeText(a, b, &m_strSelection);
      return;
    }
  }
  Refill();
}

int CMemView::SelectUnitAt(const TargetAddress& address) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  m_caret = {kMemAreaData, address, NormaliseDigit(m_nUnit, 0, false)};
  m_selEnd = {kMemAreaData, TargetAddress{uint32_t(std::min<uint64_t>(uint64_t(address.offset) + u - 1, 0xFFFFFFFFull)), 0, 0},
              m_nUnitChars - 1};
  EnsureVisible(1);
  SelectRangeBase(1);
  return 1;
}

int CMemView::SelectRange(const TargetAddress& start, uint32_t endOffset, int select) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  m_caret = {kMemAreaData, TargetAddress{start.offset & ~(u - 1), 0, 0}, NormaliseDigit(m_nUnit, 0, false)};
  m_bEditing = 0;
  if (select) {
    m_selEnd = {kMemAreaData, TargetAddress{endOffset | (u - 1), 0, 0}, m_nUnitChars};
    if (m_addrTop.offset < m_caret.address.offset) EnsureVisible(0);
  } else {
    m_selEnd = m_caret;
  }
  EnsureVisible(1);
  SelectRangeBase(select);
  return 1;
}

void CMemView::GoTo(const TargetAddress& address) {
  m_caret = {kMemAreaData, address, NormaliseDigit(m_nUnit, 0, false)};
  m_selEnd = m_caret;
  m_bSelecting = 0;
  m_bEditing = 0;
  Refill(&address);
}

void CMemView::GetSelectedRange(TargetAddress* start, uint32_t* endOffset) const {
  const uint32_t u = MemUnitBytes(m_nUnit);
  const uint64_t b = uint64_t(BytesPerLine());
  const uint64_t top = m_addrTop.offset;
  const auto lineStart = [&](uint64_t a) { return a >= top ? top + (a - top) / b * b : a - ((top - a + b - 1) / b) * b; };
  if (!m_bSelecting) {
    *start = m_caret.address;
    *endOffset = m_caret.area == kMemAreaChars ? m_caret.address.offset
                                                : uint32_t(std::min<uint64_t>(uint64_t(m_caret.address.offset) + u - 1, 0xFFFFFFFFull));
    return;
  }
  MemPosition a = m_caret, e = m_selEnd;
  uint64_t sa = a.address.offset, se = e.address.offset;
  const bool aChars = a.area == kMemAreaChars, eChars = e.area == kMemAreaChars;
  if (aChars != eChars) {
    se = eChars ? lineStart(se) + b - 1 : lineStart(se);
    e.area = kMemAreaChars;
  }
  // The end at the first digit of a unit excludes the unit; an end inside
  // a unit covers all of it.
  if (e.area == kMemAreaData && u >= 1) {
    if (e.digit <= NormaliseDigit(m_nUnit, 0, false) && se > sa) se = se - 1;
    else se = se + u - 1 - (se % u);
  }
  if (a.area == kMemAreaData && a.digit >= m_nUnitChars - 2 && m_nUnit != kMemBits && sa + u <= 0xFFFFFFFFull && sa < se) sa += u;
  if (se < sa) std::swap(sa, se);
  *start = TargetAddress{uint32_t(sa), 0, 0};
  *endOffset = uint32_t(std::min<uint64_t>(se, 0xFFFFFFFFull));
}

// ---- Typing --------------------------------------------------------------------------------------

bool CMemView::editAllowed() {
  if (MemTarget()->CommandEnabled(kCmdMemWindow)) return true;
  dbgSetError(kErrMcuRunning);
  ErrorsShow();
  return false;
}

int CMemView::SetUnitDigit(int position, int digit) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  if (m_editBytes.size() != u) m_editBytes.assign(u, 0);
  if (m_nUnit == kMemBits) {
    uint8_t& v = m_editBytes[0];
    if (position == 17) v = uint8_t((v & 0x0F) | (digit << 4));
    else if (position == 18) v = uint8_t((v & 0xF0) | (digit & 0xF));
    else if (position >= 1 && position <= 15) {
      const int mask = MemTarget()->BitOrder() ? (1 << (position / 2)) : (0x80 >> (position / 2));
      v = uint8_t((digit & 1) ? (v | mask) : (v & ~mask));
    }
  } else if (position >= 0 && position < int(u) * 2) {
    // Nibble p from the most significant of the unit's value.
    const uint32_t k = uint32_t(position / 2);
    const uint32_t index = MemTarget()->BigEndian() ? k : u - 1 - k;
    uint8_t& v = m_editBytes[index];
    v = (position % 2 == 0) ? uint8_t((v & 0x0F) | (digit << 4)) : uint8_t((v & 0xF0) | (digit & 0xF));
  }
  return PutCacheBytes(m_editBytes.data(), m_edit.address, u);
}

void CMemView::OnChar(uint32_t ch) {
  const bool hex = memIsHex(ch);
  const int area = m_caret.area;
  if (area == kMemAreaChars ? !(ch >= 0x20 && ch <= 0x7E) : !hex) return;
  if (!m_bEditing || m_edit.area != area) m_edit = m_caret;
  if (!editAllowed()) return;
  const uint32_t u = MemUnitBytes(m_nUnit);
  if (area == kMemAreaAddr) {
    if (!m_bEditing) {
      m_bEditing = 1;
      m_addrTyped = m_edit.address;
    }
    const int shift = (7 - std::clamp(m_edit.digit, 0, 7)) * 4;
    m_addrTyped.offset = (m_addrTyped.offset & ~(0xFu << shift)) | (uint32_t(memHexValue(ch)) << shift);
    ++m_edit.digit;
    if (m_edit.digit >= m_nAddrWidth) {
      CommitEdit();
      m_edit.digit = 0;
    }
  } else if (area == kMemAreaData) {
    if (!m_bEditing) {
      m_editBytes.assign(u, 0);
      if (MemTarget()->Read(m_edit.address, u, 1, m_editBytes.data()) < 1) {
        ErrorsShow();
        return;
      }
      m_bEditing = 1;
    }
    SetUnitDigit(m_edit.digit, memHexValue(ch));
    int next = NormaliseDigit(m_nUnit, m_edit.digit + 1, false);
    const int lastDigit = m_nUnit == kMemBits ? 18 : int(u) * 2 - 1;
    if (next > lastDigit) {
      CommitEdit();
      if (uint64_t(m_edit.address.offset) + u <= 0xFFFFFFFFull) m_edit.address.offset += u;
      next = NormaliseDigit(m_nUnit, 0, false);
    }
    m_edit.digit = next;
  } else {
    m_bEditing = 1;
    m_editBytes.assign(1, uint8_t(ch));
    PutCacheBytes(m_editBytes.data(), m_edit.address, 1);
    const TargetAddress written = m_edit.address;
    CommitEdit();
    m_edit.address = written;
    if (m_edit.address.offset < 0xFFFFFFFFu) ++m_edit.address.offset;
    else dbgClearErrors();
  }
  m_caret = m_edit;
  m_bSelecting = 0;
  EnsureVisible(1);
}

int CMemView::CommitEdit() {
  if (!m_bEditing) return 0;
  if (!MemTarget()->CommandEnabled(kCmdMemWindow)) {
    m_bEditing = 0;
    InvalidateCache();
    Refill();
    return 0;
  }
  m_bEditing = 0;
  if (m_edit.area == kMemAreaAddr) {
    const TargetAddress typed = m_addrTyped;
    m_edit.address = typed;
    m_caret = {kMemAreaAddr, typed, 0};
    m_bSelecting = 0;
    Refill(&typed);
    return 0;
  }
  const uint32_t u = uint32_t(m_editBytes.size());
  if (!u || MemTarget()->Write(m_edit.address, u, 1, m_editBytes.data()) < 1) {
    ErrorsShow();
    InvalidateCache();
    CalcLayout();
    SetHScrollRange();
    Refill();
  }
  MemTarget()->MemoryChanged();
  return 0;
}

// ---- Keys and mouse ------------------------------------------------------------------------------

bool CMemView::moveBy(MemPosition* p, int key, bool shift) {
  const uint32_t u = MemUnitBytes(m_nUnit);
  const uint64_t b = uint64_t(BytesPerLine());
  const uint64_t top = m_addrTop.offset;
  const auto lineOf = [&](uint64_t a) { return a >= top ? top + (a - top) / b * b : a; };
  const int first = NormaliseDigit(m_nUnit, 0, false);
  const int lastDigit = m_nUnit == kMemBits ? 18 : int(u) * 2 - 1;
  uint64_t a = p->address.offset;
  const uint64_t line = lineOf(a);
  const auto set = [&](int area, uint64_t addr, int digit) {
    if (addr > 0xFFFFFFFFull) return false;
    *p = {area, TargetAddress{uint32_t(addr), 0, 0}, digit};
    return true;
  };
  switch (key) {
    case kCmnKeyRight:
      if (p->area == kMemAreaAddr) {
        if (p->digit + 1 < m_nAddrWidth) return set(0, a, p->digit + 1);
        return set(1, line, first);
      }
      if (p->area == kMemAreaData) {
        const int next = shift ? p->digit + 1 : NormaliseDigit(m_nUnit, p->digit + 1, false);
        if (next <= lastDigit) return set(1, a, next);
        const uint64_t unitNext = a - (a - line) % u + u;
        if (unitNext < line + b) return set(1, unitNext, first);
        if (m_bShowChars) return set(2, line, 0);
        return set(0, line + b, 0);
      }
      if (a + 1 < line + b) return set(2, a + 1, 0);
      return set(0, line + b, 0);
    case kCmnKeyLeft:
      if (p->area == kMemAreaAddr) {
        if (p->digit > 0) return set(0, a, p->digit - 1);
        if (line < b) return false;
        if (m_bShowChars) return set(2, line - 1, 0);
        return set(1, line - u, lastDigit);
      }
      if (p->area == kMemAreaData) {
        if (p->digit > first) return set(1, a, NormaliseDigit(m_nUnit, p->digit - 1, true));
        const uint64_t unitStart = a - (a - line) % u;
        if (unitStart > line) return set(1, unitStart - u, lastDigit);
        return set(0, line, m_nAddrWidth - 1);
      }
      if (a > line) return set(2, a - 1, 0);
      return set(1, line + b - u, lastDigit);
    case kCmnKeyUp:
      return a >= b ? set(p->area, a - b, p->digit) : false;
    case kCmnKeyDown:
      return a + b <= 0xFFFFFFFFull ? set(p->area, a + b, p->digit) : false;
    default:
      return false;
  }
}

int CMemView::OnMemKeyDown(int key, uint32_t flags) {
  const bool shift = (flags & kCmnShift) != 0;
  const uint32_t u = MemUnitBytes(m_nUnit);
  const uint64_t b = uint64_t(BytesPerLine());
  switch (key) {
    case kKeyEscape:
      m_bEditing = 0;
      InvalidateCache();
      Refill();
      return 1;
    case kKeyTab:
    case kKeyReturn: {
      CommitEdit();
      const bool back = key == kKeyTab && shift;
      const uint64_t step = m_caret.area == kMemAreaAddr ? b : m_caret.area == kMemAreaData ? u : 1;
      uint64_t a = m_caret.address.offset;
      if (back) a = a >= step ? a - step : a;
      else if (a + step <= 0xFFFFFFFFull) a += step;
      m_caret.address.offset = uint32_t(a);
      m_caret.digit = m_caret.area == kMemAreaData ? NormaliseDigit(m_nUnit, 0, false) : 0;
      m_bSelecting = 0;
      EnsureVisible(1);
      return 1;
    }
    case kKeyHome:
      CommitEdit();
      m_caret = {m_caret.area, m_addrTop, m_caret.area == kMemAreaData ? NormaliseDigit(m_nUnit, 0, false) : 0};
      m_bSelecting = 0;
      EnsureVisible(1);
      return 1;
    case kKeyEnd: {
      CommitEdit();
      const uint64_t lines = uint64_t(std::max(1, m_nVisRows - 1));
      uint64_t line = uint64_t(m_addrTop.offset) + (lines - 1) * b;
      uint64_t a = m_caret.area == kMemAreaAddr ? line : m_caret.area == kMemAreaData ? line + b - u : line + b - 1;
      if (a > 0xFFFFFFFFull || line > 0xFFFFFFFFull) a = 0x100000000ull - u;
      m_caret = {m_caret.area, TargetAddress{uint32_t(a), 0, 0}, m_caret.area == kMemAreaData ? NormaliseDigit(m_nUnit, 0, false) : 0};
      m_bSelecting = 0;
      EnsureVisible(1);
      return 1;
    }
    case kCmnKeyLeft: case kCmnKeyRight: case kCmnKeyUp: case kCmnKeyDown: {
      const bool forwards = key == kCmnKeyRight || key == kCmnKeyDown;
      if (m_bEditing && m_edit.area == kMemAreaAddr && !shift &&
          (key == kCmnKeyUp || key == kCmnKeyDown || key == kCmnKeyRight)) {
        CommitEdit();
        return 1;
      }
      MemPosition p;
      GetAnchor(&p, shift, forwards);
      const bool moved = moveBy(&p, key, shift);
      // A move within the unit being typed keeps the edit.
      if (m_bEditing && (p.address.offset != m_edit.address.offset || p.area != m_edit.area)) CommitEdit();
      if (!moved) dbgClearErrors();
      if (shift) {
        if (!m_bSelecting) m_selEnd = m_caret;
        m_selEnd = p;
        EnsureVisible(0);
        SelectRangeBase(1);
      } else {
        m_caret = p;
        m_selEnd = p;
        if (m_bEditing) m_edit.digit = p.digit;
        EnsureVisible(1);
        SelectRangeBase(0);
      }
      return 1;
    }
    default:
      return 0;
  }
}

void CMemView::OnMemLButtonDown(int col, int row, bool shift) {
  MemPosition p;
  if (HitTest(col + m_nLeftCol, row, &p, shift)) {
    if (!shift && p.area == kMemAreaData) p.digit = NormaliseDigit(m_nUnit, p.digit, true);
    if (shift) {
      if (!m_bSelecting) m_selEnd = m_caret;
      m_selEnd = p;
    } else {
      m_caret = p;
      m_selEnd = p;
    }
    CommitEdit();
    EnsureVisible(shift ? 0 : 1);
    SelectRangeBase(shift ? 1 : 0);
  }
}

void CMemView::OnMemSetFocus() {
  m_bHasFocus = 1;
  OnSetFocus();
  if (doc_) doc_->SetCurrentView(this);
}

void CMemView::OnMemKillFocus() {
  m_bHasFocus = 0;
  OnKillFocus();
  CommitEdit();
}

int CMemView::OnLineBytesCommand(uint32_t id) {
  static const uint8_t kBytes[6] = {0, 4, 8, 16, 32, 64};
  if (id < 35527 || id > 35532) return 0;
  m_nLineBytes = kBytes[id - 35527];
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kWndMemory, nullptr);
  else OnUpdate();
  EnsureVisible(1);
  return 1;
}

int CMemView::OnDrop(const std::string& dropped) {
  std::string text = dropped;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
  text.erase(0, lead);
  if (text.empty()) return 0;
  CDebCore* core = GetDebCore();
  TargetAddress address{};
  uint32_t size = 0;
  bool found = false;
  if (core) {
    EngineLockGuard engine(EngineLock());
    CVarEngine& v = core->varEngine;
    uint32_t flags = kVarModeObject;
    const int n = v.VarEngineAddItem(text.c_str(), &flags, nullptr);
    const uint32_t kind = flags & kVarKindMask;
    if (kind >= kVarArray && kind <= kVarEnum && v.VarEngineGetAddress(n, flags, &address)) {
      if (v.VarEngineIsScalar(n)) {
        v.VarEngineFreeItem(n);
        dbgSetError(kErrNoSymbolAddress);
        ErrorsShow();
        return 0;
      }
      size = v.VarEngineGetCount(n);
      found = true;
    }
    v.VarEngineFreeItem(n);
    if (!found) {
      dbgClearErrors();
      uint64_t value = 0;
      if (CVarEngine::EvalAddress(text.c_str(), &value) == 0) {
        address = TargetAddress{uint32_t(value), 0, 0};
        size = 0;
        found = true;
      }
    }
  }
  if (!found) {
    dbgClearErrors();
    dbgSetError(kErrNoSymbolHere);
    ErrorsShow();
    return 0;
  }
  const uint32_t end = size ? uint32_t(std::min<uint64_t>(uint64_t(address.offset) + size - 1, 0xFFFFFFFFull)) : address.offset;
  SelectRange(address, end, size > 0 ? 1 : 0);
  return 1;
}

std::string CMemView::GetTipText(int x, int y) {
  const CDebSetting* s = DebSettings();
  if (!s || x < m_nMargin * m_nCharWidth) return std::string();
  int col = x / std::max(1, m_nCharWidth) - m_nMargin + m_nLeftCol;
  const int row = y / std::max(1, m_nCharHeight);
  if (const char* t = RowText(row); t && col > 0 && col < m_nBufCols && t[col] == ' ') --col;
  MemPosition p;
  if (!HitTest(col, row, &p, false) || p.area == kMemAreaAddr) return std::string();
  const uint32_t u = p.area == kMemAreaChars ? 1 : MemUnitBytes(m_nUnit);
  const uint32_t last = uint32_t(std::min<uint64_t>(uint64_t(p.address.offset) + u - 1, 0xFFFFFFFFull));
  const MemMark* m = s->GetMemMarkInRange(p.address.offset, last);
  return m ? m->label : std::string();
}

void CMemView::AddMarkFromSelection() {
  CDebCore* core = GetDebCore();
  if (!core) return;
  PqdiRange range{};
  GetSelectedRange(&range.start, &range.end);
  std::string name, anchor;
  {
    EngineLockGuard engine(EngineLock());
    CVarEngine& v = core->varEngine;
    std::string symbol;
    if (v.VarEngineAddressToSymbol(range.start, &symbol) == 0) {
      uint32_t flags = kVarModeObject;
      const int n = v.VarEngineAddItem(symbol.c_str(), &flags, nullptr);
      const uint64_t length = uint64_t(range.end) - range.start.offset + 1;
      if (v.VarEngineGetCount(n) == length) name = anchor = symbol;
      v.VarEngineFreeItem(n);
    }
    dbgClearErrors();
  }
  if (name.empty()) {
    char t[32];
    std::snprintf(t, sizeof t, "H'%08X", unsigned(range.start.offset));
    name = t;
  }
  core->debSetting.AddMemMark(range, name, anchor, -1, m_bSelecting);
  core->winUpdater.WinMgrSendToKind(kWndMemory, nullptr);
}

int CMemView::GoToMark(int forwards, int mode) {
  CDebSetting* s = DebSettings();
  if (!s) return 0;
  PqdiRange from{};
  int inclusive = 1;
  if (mode == 1) from.start.offset = 0;
  else if (mode == 2) from.start.offset = 0xFFFFFFFFu;
  else {
    const uint32_t u = m_caret.area == kMemAreaChars ? 1 : MemUnitBytes(m_nUnit);
    from.start.offset = forwards ? uint32_t(std::min<uint64_t>(uint64_t(m_caret.address.offset) + u - 1, 0xFFFFFFFFull))
                                 : m_caret.address.offset;
    inclusive = 0;
  }
  from.end = from.start.offset;
  const MemMark* m = forwards ? s->GetNextMemMark(from, inclusive) : s->GetPrevMemMark(from, inclusive);
  if (!m) return 0;
  const TargetAddress start = m->start;
  const uint32_t end = m->end;
  if (doc_) doc_->ActivateWindow();
  SelectRange(start, end, 1);
  return 1;
}

int CMemView::GetMarkCount() const {
  const CDebSetting* s = DebSettings();
  return s ? s->GetMemMarkCount() : 0;
}

// ---- Dump ----------------------------------------------------------------------------------------

std::string CMemView::DumpText() {
  if (!HasCells() || m_nBufCols <= 0) return std::string();
  SyncCaretToBase();
  const int W = std::min(std::max(1, m_nVisCols), m_nBufCols - m_nLeftCol);
  const int R = std::max(1, std::min(m_nVisRows, m_nBufRows));
  char t[96];
  std::snprintf(t, sizeof t, "Width:%d,Column:%d\n", W, R);
  std::string out = t;
  std::snprintf(t, sizeof t, "Caret(%d:%d)", m_ptCaret.x, m_ptCaret.y);
  out += t;
  if (m_bSelecting) {
    std::snprintf(t, sizeof t, "Select(%d:%d)-(%d:%d)", m_ptCaret.x, m_ptCaret.y, m_ptSelEnd.x, m_ptSelEnd.y);
    out += t;
  }
  out += "\n";
  for (int r = 0; r < R; ++r) {
    const char* text = RowText(r);
    const uint8_t* attrs = RowAttrs(r);
    if (!text) break;
    std::string row(text + m_nLeftCol, size_t(W));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += memUtf8(row) + "\n";
    std::string pairs;
    bool any = false;
    for (int c = 0; c < W; ++c) {
      const int pair = attrs[m_nLeftCol + c] & kCellColour;
      any = any || pair;
      pairs += pair ? "0123456789ABCDEF"[pair] : ' ';
    }
    while (!pairs.empty() && pairs.back() == ' ') pairs.pop_back();
    if (any) out += pairs + "\n";
  }
  return out;
}

void CMemView::DumpToCommandWindow() {
  const std::string text = DumpText();
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const size_t e = text.find('\n', at);
    const std::string line = text.substr(at, e - at);
    if (!first && line.rfind("Caret(", 0) == 0) {
      CmdWndSendText(line.c_str());
      OutputToCmdWindow("");
    } else {
      OutputToCmdWindow(line.c_str());
    }
    first = false;
    at = e == std::string::npos ? text.size() : e + 1;
  }
}
