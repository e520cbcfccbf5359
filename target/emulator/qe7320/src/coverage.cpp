// Coverage: the emulator has no coverage memory, so the back-end computes
// it from the trace on the first coverage read after a run and keeps it in
// host areas (one byte per address), packed for the debugger on the way
// out.
#include <algorithm>
#include <cstring>
#include <list>
#include <new>
#include <vector>

#include "backend.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {

struct Area {
  uint32_t first, last;
  std::vector<uint8_t> data;
};
struct CoverageState {
  std::list<Area> areas;  // sorted by first address
  bool on = false, computed = false;
  uint16_t attribute = 4;
};
CoverageState& C() {
  static CoverageState c;
  return c;
}

Area* Holding(uint32_t address) {
  for (Area& a : C().areas)
    if (address >= a.first && address <= a.last) return &a;
  return nullptr;
}

void Mark(uint32_t a, uint64_t n) {
  for (Area& area : C().areas) {
    if (a < area.first || a > area.last) continue;
    const uint64_t end = std::min<uint64_t>(uint64_t(a) + n, uint64_t(area.last) + 1);
    // Byte i of the range: 4 when i + first is odd, else 1.
    uint8_t* p = area.data.data() + (a - area.first);
    uint8_t v = (area.first & 1) ? 4 : 1;
    for (uint64_t x = a; x < end; ++x, v ^= 5) *p++ = v;
  }
}

// The coverage bytes of [w0, w1] from the area holding w0, zeros elsewhere.
bool Copy(uint32_t w0, uint32_t w1, std::vector<uint8_t>& out) {
  try {
    out.assign(size_t(uint64_t(w1) - w0 + 1), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (const Area* a = Holding(w0)) {
    const uint32_t end = std::min(w1, a->last);
    std::memcpy(out.data(), a->data.data() + (w0 - a->first), size_t(uint64_t(end) - w0 + 1));
  }
  return true;
}

// Marks what the trace shows as executed: branch blocks, else the run from
// the last address frame to the program counter.
int Compute() {
  uint32_t status[PQDI_TRACE_STATUS_WORDS] = {};
  if (const int e = TraceReadStatus(status)) return e;
  if (!status[1]) return 1;  // no trace data
  const uint32_t n = TraceFrames();
  bool pending = false, marked = false;
  uint32_t start = 0;
  // A cache block's frames at a time, decoded where they lie.
  for (uint32_t i = 0; i < n;) {
    const uint8_t* f = nullptr;
    uint32_t count = 0;
    if (const int e = TraceFetchSpan(i, &f, &count)) return e;
    count = std::min(count, n - i);
    for (uint32_t j = 0; j < count; ++j, f += 14) {
      const TraceFrameFields d = TraceDecode(f);
      if (d.kind != 5) continue;
      if (d.sub == 0x30) {
        Mark(d.address, uint64_t(d.value) * 2);
        marked = true;
      } else if (d.sub == 0x20) {
        pending = true;
        start = d.address;
      }
    }
    i += count;
  }
  if (pending && !marked) {
    uint32_t pc = 0;
    if (const int e = RegRead(23, &pc)) return e;
    if (pc >= start) Mark(start, uint64_t(pc) - start + 1);
  }
  C().computed = true;
  return 0;
}
}  // namespace

void CoverageStale() { C().computed = false; }

void CoverageInitMap() {
  C().areas.clear();
  C().attribute = 4;
}
void CoverageInitArea() { C().areas.clear(); }
void CoverageSetAttribute(uint16_t attribute) { C().attribute = attribute; }
uint16_t CoverageAttribute() { return C().attribute; }

int CoverageAddArea(uint32_t first, uint32_t last) {
  if (last < first) return -1;
  std::list<Area>& list = C().areas;
  try {
    auto it = std::find_if(list.begin(), list.end(), [&](const Area& a) { return a.first >= first; });
    if (it != list.end()) {
      if (it->first == first) return -1;
      list.insert(it, Area{first, last, std::vector<uint8_t>(size_t(uint64_t(last) - first + 1))});
    } else if (!list.empty() && list.back().last != 0xFFFFFFFFu && first == list.back().last + 1) {
      Area& a = list.back();
      a.last = last;
      a.data.resize(size_t(uint64_t(last) - a.first + 1), 0);  // the old bytes kept
    } else {
      list.push_back(Area{first, last, std::vector<uint8_t>(size_t(uint64_t(last) - first + 1))});
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int CoverageSetAreas(uint32_t count, const PqdiRange* areas) {
  C().areas.clear();
  for (uint32_t i = 0; i < count; ++i)
    if (CoverageAddArea(areas[i].start.offset, areas[i].end) != 0) return -1;
  return 0;
}

int CoverageEnable() {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  C().on = true;
  return 0;
}
int CoverageDisable() {
  C().on = false;
  return kzframe::IsExecStarted() ? kzframe::HostSetError(err::kRunning) : 0;
}
bool CoverageOn() { return C().on; }

int CoverageClear(const PqdiRange* range) {
  if (kzframe::IsExecStarted()) kzframe::HostSetError(err::kRunning);
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t first = range->start.offset & mask, last = range->end & mask;
  for (uint64_t x = first; x <= last; x += 64) {
    Area* a = Holding(uint32_t(x));
    if (!a) continue;
    const uint64_t end = std::min<uint64_t>({x + 63, last, a->last});
    std::fill(a->data.begin() + long(x - a->first), a->data.begin() + long(end - a->first + 1), 0);
  }
  return 0;
}

int CoverageWrite(const PqdiRange* range, const uint8_t* packed) {
  const uint32_t last = range->end & kzframe::GetMaxAddress();
  if (kzframe::IsExecStarted()) kzframe::HostSetError(err::kRunning);
  const uint32_t first = range->start.offset & kzframe::GetMaxAddress();
  if (last < first) return 0;
  std::vector<uint8_t> discarded;
  try {
    discarded.assign(packed, packed + (uint64_t(last) - first + 2) / 2);
  } catch (const std::bad_alloc&) {
    return kzframe::HostSetError(err::kNoMemory);
  }
  return 0;
}

int CoverageRead(const PqdiRange* range, uint8_t* out) {
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t first = range->start.offset & mask, last = range->end & mask;
  if (last < first) return 0;
  const uint64_t bytes = uint64_t(last) - first + 1;
  if (!C().computed) {
    const int r = Compute();
    if (r < 0) return r;
    if (r == 1) {
      // As many bytes as the packing writes: an odd range's last one too.
      std::memset(out, 0, size_t((bytes + 1) / 2));
      return 0;
    }
  }
  // Packed straight from the area that holds the first address (bytes
  // outside it read as 0).
  const Area* a = Holding(first);
  const uint64_t inside = a ? uint64_t(a->last) - first + 1 : 0;
  const uint8_t* c = a ? a->data.data() + (first - a->first) : nullptr;
  // Any marked byte is executed, in the bit the debugger reads for its
  // address (even 0x10, odd 0x01), whichever of 1 and 4 it holds. The
  // pairs wholly inside the area first, then the rest one by one.
  const uint64_t whole = std::min(inside, bytes) / 2;
  for (uint64_t j = 0; j < whole; ++j)
    out[j] = uint8_t((c[2 * j] ? 0x10 : 0) | (c[2 * j + 1] ? 0x01 : 0));
  for (uint64_t j = whole; 2 * j < bytes; ++j) {
    const uint8_t even = 2 * j < inside ? c[2 * j] : 0, odd = 2 * j + 1 < inside ? c[2 * j + 1] : 0;
    out[j] = uint8_t((even ? 0x10 : 0) | (odd ? 0x01 : 0));
  }
  return 0;
}

int CoverageCount(const PqdiRange* range, uint32_t* out) {
  const uint32_t mask = kzframe::GetMaxAddress();
  const uint32_t w0 = range->start.offset & ~7u & mask, w1 = (range->end | 7) & mask;
  std::vector<uint8_t> c;
  if (!Copy(w0, w1, c)) return kzframe::HostSetError(err::kNoMemory);
  out[0] = 1;
  // Every executed address counts (the debugger divides by the addresses).
  out[1] = uint32_t(std::count_if(c.begin(), c.end(), [](uint8_t b) { return b != 0; }));
  return 0;
}

}  // namespace kzemu::qe7320
