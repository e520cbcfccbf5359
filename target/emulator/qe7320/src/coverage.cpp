// Coverage: the emulator has no coverage memory, so the back-end computes
// it from the trace on the first coverage read after a run and keeps it in
// host areas (one byte per address), packed for the debugger on the way
// out.
#include <algorithm>
#include <cstring>
#include <list>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// An area's bytes as a walk marks them, with the pattern of its marks in
// memory order: 1, 4, 1, 4 ... from an even first address, 4, 1 ... from an
// odd one (byte i of a marked range gets 4 when i + first is odd).
struct Spot {
  uint32_t first, last;
  uint8_t* data;
  uint64_t pattern;
};
Spot SpotOf(Area& area) {
  const uint8_t v0 = (area.first & 1) ? 4 : 1, v1 = v0 ^ 5;
  const uint8_t bytes[8] = {v0, v1, v0, v1, v0, v1, v0, v1};
  Spot s{area.first, area.last, area.data.data(), 0};
  std::memcpy(&s.pattern, bytes, 8);
  return s;
}

// Marks [a, a + n) from a on, not beyond the area's last address, eight
// bytes a store (the pattern repeats every two bytes).
inline void MarkIn(const Spot& s, uint32_t a, uint64_t n) {
  uint64_t left = std::min<uint64_t>(n, uint64_t(s.last) - a + 1);
  uint8_t* p = s.data + (a - s.first);
  for (; left >= 8; left -= 8, p += 8) std::memcpy(p, &s.pattern, 8);
  const auto* pattern = reinterpret_cast<const uint8_t*>(&s.pattern);
  for (uint64_t i = 0; i < left; ++i) p[i] = pattern[i];
}

void Mark(uint32_t a, uint64_t n) {
  for (Area& area : C().areas)
    if (a >= area.first && a <= area.last) MarkIn(SpotOf(area), a, n);
}

// The areas of a walk: every area that holds an address is marked; with no
// two areas overlapping that is the one a binary search finds, and the
// frames of a trace mostly stay in the area of the frame before.
class Marker {
 public:
  Marker() {
    for (Area& a : C().areas) spots_.push_back(SpotOf(a));
    for (size_t i = 1; i < spots_.size(); ++i)
      if (spots_[i].first <= spots_[i - 1].last) disjoint_ = false;
  }
  void Mark(uint32_t a, uint64_t n) {
    if (!disjoint_) return qe7320::Mark(a, n);
    if (!last_ || a < last_->first || a > last_->last) {
      // The last area that starts at or below a.
      auto it = std::upper_bound(spots_.begin(), spots_.end(), a, [](uint32_t x, const Spot& b) { return x < b.first; });
      if (it == spots_.begin() || a > (it - 1)->last) return;
      last_ = &*(it - 1);
    }
    MarkIn(*last_, a, n);
  }

 private:
  std::vector<Spot> spots_;  // sorted by first address
  bool disjoint_ = true;
  const Spot* last_ = nullptr;
};

// Packed pairs: output byte j from bytes 2j and 2j + 1 of c, 0x10 for an
// executed even one, 0x01 for an executed odd one; sixteen bytes a load.
void PackPairs(const uint8_t* c, uint8_t* out, uint64_t pairs) {
  uint64_t j = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), bits = _mm_set1_epi16(0x0110), low = _mm_set1_epi16(0x00FF);
  for (; j + 8 <= pairs; j += 8) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 2 * j));
    // 0x10 in each executed even byte, 0x01 in each executed odd one; then
    // each 16-bit lane's two bytes ORed into its low byte and the lanes
    // narrowed to bytes.
    const __m128i marked = _mm_andnot_si128(_mm_cmpeq_epi8(w, zero), bits);
    const __m128i pair = _mm_and_si128(_mm_or_si128(marked, _mm_srli_epi16(marked, 8)), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(pair, pair));
  }
#endif
  for (; j < pairs; ++j) out[j] = uint8_t((c[2 * j] ? 0x10 : 0) | (c[2 * j + 1] ? 0x01 : 0));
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
  Marker marker;
  // A cache block's frames at a time, read where they lie.
  for (uint32_t i = 0; i < n;) {
    const uint8_t* f = nullptr;
    uint32_t count = 0;
    if (const int e = TraceFetchSpan(i, &f, &count)) return e;
    count = std::min(count, n - i);
    const bool format1 = TraceFormat1();
    TraceCodeFrame code;
    for (uint32_t j = 0; j < count; ++j, f += 14) {
      if (!TraceCodeOf(f, format1, code)) continue;
      if (code.sub == 0x30) {
        marker.Mark(code.address, uint64_t(code.value) * 2);
        marked = true;
      } else {
        pending = true;
        start = code.address;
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
  PackPairs(c, out, whole);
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
