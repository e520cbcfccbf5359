// The memory access map: its tables and the range checks over them.
#include "pqdi_access_map.h"

#include <algorithm>
#include <cstring>

#include "pqdi_frame.h"

namespace kzframe {

namespace {

using u64 = uint64_t;
constexpr u64 kTop = 0xFFFFFFFFu;

struct AccessMapState {
  // Kept in call order and may overlap; LookupWidth takes the first entry that meets the range, so
  // earlier calls win and this table outranks busWidth2.
  AccessArea busWidth[15];
  int busWidthCount = 0;
  // Kept sorted and free of overlaps by InsertArea. SetAccessBusWidth2 refuses a result of 16
  // entries, so at most 15 are in use.
  AccessArea busWidth2[16];
  int busWidth2Count = 0;
  // Also sorted and without overlaps, with at most 16 entries in use. The forward checks rely on
  // the order: an area that holds the start comes up before one that merely cuts the range further
  // on.
  AccessArea inaccessible[17];
  int inaccessibleCount = 0;
  AccessArea accessible[15];
  int accessibleCount = 0;
  // While set, addresses outside the listed areas count as inaccessible; while clear, the list
  // plays no part in the checks.
  bool accessibleInUse = false;
  bool modeSet = false;
  TargetAddress modeAddress{0, 0, 0};
  uint32_t modeValue = 0;
  // Not owned. Map entries with attribute 0 block in CheckAccessMap; CheckForward, the paired
  // checks and PartitionAreas do not look at the map.
  const MapList* memoryMap = nullptr;
};

AccessMapState& A() {
  static AccessMapState state;
  return state;
}

const uint32_t kWidthBytes[5] = {1, 2, 4, 8, 0};

// Width codes 0 to 4 stand for 1, 2, 4, 8 and 16 bytes; larger codes are taken as 4, which keeps
// the shift in range. The result is a power of two, as the masks in AlignDown and UnitEnd require.
u64 UnitSize(uint32_t w) { return u64{1} << (w > 4 ? 4 : w); }
uint32_t AlignDown(uint32_t a, uint32_t w) { return static_cast<uint32_t>(a & ~(UnitSize(w) - 1)); }
uint32_t UnitEnd(uint32_t a, uint32_t w) { return static_cast<uint32_t>(a | (UnitSize(w) - 1)); }

bool Overlaps(const AccessArea& e, u64 low, u64 high) { return e.start <= high && e.end >= low; }

uint32_t WidthAt(uint32_t address, uint32_t w) {
  uint32_t bytes;
  return LookupWidth(address, 1, w, &bytes) & 0x7F;
}

// A range as the checks see it: [start, end], with the width at its start.
struct Range {
  uint32_t start, end;
  uint32_t width;
  uint32_t resume;
};

// Range alignment: at least one unit, start down and end up to their units.
void AlignRange(Range* r, uint32_t w) {
  // The width comes from the unaligned start, before either bound moves. Example with width code 2
  // and no bus width entry: 0x1001 to 0x1001 is shorter than 4 bytes, so the end becomes 0x1004;
  // then the start drops to 0x1000 and the end rises to 0x1007.
  r->width = WidthAt(r->start, w);
  const u64 unit = UnitSize(r->width);
  if (u64{r->end} - r->start + 1 < unit) r->end = static_cast<uint32_t>(std::min(u64{r->start} + unit - 1, kTop));
  r->start = AlignDown(r->start, r->width);
  r->end = UnitEnd(r->end, WidthAt(r->end, w));
}

// Moves an end down to the last byte of a unit.
uint32_t AlignEndDown(uint32_t a, uint32_t w) {
  const uint32_t wa = WidthAt(a, w);
  if (a != UnitEnd(a, wa)) {
    // With 2-byte units 0x1005 already ends a unit and stays, while 0x1004 becomes 0x1003. Inside
    // the unit at address 0 there is nothing lower to move to, so 0 is returned; callers compare
    // the remaining length with the unit afterwards.
    const uint32_t base = AlignDown(a, wa);
    a = base == 0 ? 0 : base - 1;
  }
  return a;
}

// Moves a start up to the first byte of a unit.
uint32_t AlignStartUp(uint32_t a, uint32_t w) {
  const uint32_t wa = WidthAt(a, w);
  if (a != AlignDown(a, wa)) {
    const u64 next = u64{AlignDown(a, wa)} + UnitSize(wa);
    a = next > kTop ? static_cast<uint32_t>(kTop) : static_cast<uint32_t>(next);
  }
  return a;
}

u64 Length(const Range& r) { return r.end < r.start ? 0 : u64{r.end} - r.start + 1; }
// Counts are returned as int, so the full 4 GB space is reported as 0x7FFFFFFF.
int Clamp(u64 n) { return static_cast<int>(std::min<u64>(n, 0x7FFFFFFF)); }

const AccessArea* ListedAreaHolding(uint32_t address) {
  const AccessMapState& s = A();
  for (int i = 0; i < s.accessibleCount; ++i)
    if (s.accessible[i].start <= address && address <= s.accessible[i].end) return &s.accessible[i];
  return nullptr;
}

// A listed accessible area that holds all of [low, high].
bool ListedAreaHoldingRange(uint32_t low, uint32_t high) {
  // One area must hold the whole range: two adjoining areas that cover it together give false, and
  // CheckAccessMap then goes on to build the gaps.
  const AccessMapState& s = A();
  for (int i = 0; i < s.accessibleCount; ++i)
    if (s.accessible[i].start <= low && high <= s.accessible[i].end) return true;
  return false;
}

bool Enabled(const AccessArea& a) { return a.value == kAreaEnabled; }

// An enabled inaccessible area or an unmapped area of the memory map.
bool HasBlockingArea(const AccessMapState& s) {
  for (int i = 0; i < s.inaccessibleCount; ++i)
    if (Enabled(s.inaccessible[i])) return true;
  if (s.memoryMap)
    for (int i = 0; i < s.memoryMap->Count(); ++i)
      if (s.memoryMap->Entry(i).attr == 0) return true;
  return false;
}

// The accessible areas by start address (at most 15: an insertion sort).
void SortedAccessible(AccessArea* out) {
  const AccessMapState& s = A();
  for (int i = 0; i < s.accessibleCount; ++i) {
    int k = i;
    while (k > 0 && out[k - 1].start > s.accessible[i].start) {
      out[k] = out[k - 1];
      --k;
    }
    out[k] = s.accessible[i];
  }
}

// Inserts [S, E] with a value into a sorted, non-overlapping table: entries
// of the same value that overlap or touch merge, others keep their heads
// and tails. With align, pieces are cut to whole units of their width and
// dropped when shorter than one unit. remove cuts the range out instead.
int InsertArea(const AccessArea* table, int count, AccessArea area, bool align, bool remove, AccessArea* out,
               int capacity) {
  // Writes only to out, so the table stays as it was when -1 reports that the result does not fit.
  // Example: [0x100, 0x1FF] with value 1, then [0x140, 0x17F] with value 2 gives [0x100, 0x13F] 1,
  // [0x140, 0x17F] 2 and [0x180, 0x1FF] 1.
  int n = 0;
  bool full = false;
  auto emit = [&](u64 s, u64 e, uint32_t v) {
    if (align) {
      // Pieces shrink inward, start up and end down, so a cut through a unit of an older entry
      // leaves no partial unit behind. A piece that ends inside the unit at address 0 holds no
      // whole unit and is dropped.
      const u64 unit = UnitSize(v);
      s = (s + unit - 1) & ~(unit - 1);
      if ((e & (unit - 1)) != unit - 1) {
        const u64 base = e & ~(unit - 1);
        if (base == 0) return;
        e = base - 1;
      }
      if (e < s || e - s + 1 < unit) return;
    } else if (e < s) {
      return;
    }
    if (n == capacity) {
      full = true;
      return;
    }
    out[n++] = AccessArea{static_cast<uint32_t>(s), static_cast<uint32_t>(e), v};
  };
  u64 S = area.start, E = area.end;
  const uint32_t V = area.value;
  if (align) {
    S = AlignDown(area.start, V);
    E = UnitEnd(area.end, V);
  }
  int i = 0;
  // Entries that end more than one byte before the new area are copied unchanged. One ending at S
  // - 1 touches it and belongs to the group from i to j - 1 that is merged or cut; the middle
  // entries of that group are dropped, as the new range covers them.
  while (i < count && u64{table[i].end} + 1 < S) {
    if (n == capacity) return -1;
    out[n++] = table[i++];
  }
  int j = i;
  while (j < count && table[j].start <= E + 1) ++j;
  u64 ps = S, pe = E;
  bool pending = !remove;
  if (i < j) {
    const AccessArea& f = table[i];
    if (f.start < S) {
      // An older entry of the same value extends the pending piece instead of being emitted:
      // [0x100, 0x1FF] and a new [0x200, 0x2FF] of equal value become [0x100, 0x2FF].
      if (!remove && f.value == V)
        ps = f.start;
      else
        emit(f.start, S - 1, f.value);
    }
    const AccessArea& l = table[j - 1];
    if (l.end > E) {
      if (!remove && l.value == V) {
        pe = l.end;
      } else {
        if (pending) emit(ps, pe, V);
        pending = false;
        emit(E + 1, l.end, l.value);
      }
    }
  }
  if (pending) emit(ps, pe, V);
  for (; j < count; ++j) {
    if (n == capacity) return -1;
    out[n++] = table[j];
  }
  return full ? -1 : n;
}

}  // namespace

// The memory map pointer survives the reset; the tables, the in-use flag and the mode register
// setting return to their defaults.
void ResetAccessMap() {
  const MapList* map = A().memoryMap;
  A() = AccessMapState{};
  A().memoryMap = map;
}

void SetAccessMapMemoryMap(const MapList* map) { A().memoryMap = map; }

// ------------------------------------------------------------ width lookup
uint32_t LookupWidth(uint32_t address, uint32_t items, uint32_t widthCode, uint32_t* bytes) {
  // The deciding entry is the first in table order that meets the range, not the one nearest the
  // address. Example: with [0x100, 0x1FF] at width code 0, 4 items of code 1 at 0x1FE return 0x80
  // and 2 bytes, since the entry ends after 0x1FF.
  const AccessMapState& s = A();
  const u64 total = u64{items} * UnitSize(widthCode);
  const u64 low = address, high = std::min(low + (total ? total : 1) - 1, kTop);
  const AccessArea* decider = nullptr;
  for (int i = 0; i < s.busWidthCount && !decider; ++i)
    if (Overlaps(s.busWidth[i], low, high)) decider = &s.busWidth[i];
  for (int i = 0; i < s.busWidth2Count && !decider; ++i)
    if (Overlaps(s.busWidth2[i], low, high)) decider = &s.busWidth2[i];
  uint32_t width = widthCode;
  u64 n = total;
  if (decider && decider->start > address) {
    n = std::min(total, u64{decider->start} - address + 1);
  } else if (decider) {
    width = decider->value;
    n = std::min<u64>(decider->end, high) - address + 1;
  }
  *bytes = static_cast<uint32_t>(std::min(n, kTop));
  return width | (width != widthCode ? 0x80u : 0u);
}

// ------------------------------------------------------------ tables
int InitAccessBusWidth() {
  A().busWidthCount = 0;
  return 0;
}

int SetAccessBusWidth(const PqdiRange* range, uint32_t widthCode) {
  AccessMapState& s = A();
  if (s.busWidthCount == 15 || range->start.offset > range->end) return -1;
  s.busWidth[s.busWidthCount++] = AccessArea{range->start.offset, range->end, widthCode};
  return 0;
}

int InitAccessBusWidth2() {
  A().busWidth2Count = 0;
  return 0;
}

int SetAccessBusWidth2(const PqdiRange* range, uint32_t widthCode) {
  AccessMapState& s = A();
  if (range->start.offset > range->end) return HostSetError(PQDI_ERR_ADDRESS);
  AccessArea out[16];
  const int n = InsertArea(s.busWidth2, s.busWidth2Count, AccessArea{range->start.offset, range->end, widthCode},
                           true, false, out, 16);
  // The scratch array has one slot more than the table may use, so a result of 16 entries is told
  // apart and refused before anything is copied back.
  if (n < 0 || n >= 16) return HostSetError(PQDI_ERR_PARAMETER);
  std::copy(out, out + n, s.busWidth2);
  s.busWidth2Count = n;
  return 0;
}

int GetAccessBusWidth2(int32_t index, PqdiRange* range, uint32_t* widthCode) {
  const AccessMapState& s = A();
  if (index < 0 || index >= s.busWidth2Count) return 0;
  range->start = TargetAddress{s.busWidth2[index].start, 0, 0};
  range->end = s.busWidth2[index].end;
  *widthCode = s.busWidth2[index].value;
  return 1;
}

int ClrAccessBusWidth2(int32_t index) {
  AccessMapState& s = A();
  if (index < 0 || index >= s.busWidth2Count) return 0;
  std::copy(s.busWidth2 + index + 1, s.busWidth2 + s.busWidth2Count, s.busWidth2 + index);
  --s.busWidth2Count;
  return 1;
}

int InitAccessArea() {
  A().accessibleInUse = false;
  A().accessibleCount = 0;
  return 0;
}

int SetAccessArea(const TargetAddress* start, const TargetAddress* end) {
  AccessMapState& s = A();
  if (s.accessibleCount == 15 || start->offset > end->offset) return -1;
  s.accessibleInUse = true;
  s.accessible[s.accessibleCount++] = AccessArea{start->offset, end->offset, 7};
  return 0;
}

int InitInaccessibleArea() {
  AccessMapState& s = A();
  if (s.inaccessibleCount != 0) SetChange(Change::Memory);
  s.inaccessibleCount = 0;
  return 0;
}

int SetInaccessibleArea(const PqdiRange* range, uint32_t flag) {
  AccessMapState& s = A();
  if (range->start.offset > range->end) return HostSetError(PQDI_ERR_ADDRESS);
  AccessArea out[17];
  const int n = InsertArea(s.inaccessible, s.inaccessibleCount, AccessArea{range->start.offset, range->end, flag},
                           false, flag == kAreaRemove, out, 17);
  if (n < 0 || n > 16) return HostSetError(PQDI_ERR_ADDRESS);
  // The new table is compared with the old before copying, so setting the same area again raises
  // no change. The count comparison comes first and keeps std::equal within both arrays.
  const bool changed = n != s.inaccessibleCount ||
                       !std::equal(out, out + n, s.inaccessible, [](const AccessArea& a, const AccessArea& b) {
                         return a.start == b.start && a.end == b.end && a.value == b.value;
                       });
  std::copy(out, out + n, s.inaccessible);
  s.inaccessibleCount = n;
  if (changed) SetChange(Change::Memory);
  return 0;
}

int GetInaccessibleArea(int32_t index, PqdiRange* range, uint32_t* flag) {
  const AccessMapState& s = A();
  if (index < 0 || index >= s.inaccessibleCount) return 0;
  range->start = TargetAddress{s.inaccessible[index].start, 0, 0};
  range->end = s.inaccessible[index].end;
  *flag = s.inaccessible[index].value;
  return 1;
}

int ClrInaccessibleArea(int32_t index) {
  AccessMapState& s = A();
  if (index < 0 || index >= s.inaccessibleCount) return 0;
  // Removing a disabled area changes nothing the checks see, so no change is reported.
  if (s.inaccessible[index].value == kAreaEnabled) SetChange(Change::Memory);
  std::copy(s.inaccessible + index + 1, s.inaccessible + s.inaccessibleCount, s.inaccessible + index);
  --s.inaccessibleCount;
  return 1;
}

static int SetInaccessibleFlag(int32_t index, uint32_t flag) {
  AccessMapState& s = A();
  if (index < 0 || index >= s.inaccessibleCount) return 0;
  s.inaccessible[index].value = flag;
  // Reported on every valid call, even when the flag already had this value. Neighbours that now
  // share a value are not merged.
  SetChange(Change::Memory);
  return 1;
}
int EnableInaccessibleArea(int32_t index) { return SetInaccessibleFlag(index, kAreaEnabled); }
int DisableInaccessibleArea(int32_t index) { return SetInaccessibleFlag(index, kAreaDisabled); }

int SetModeRegister(const TargetAddress* address, uint32_t value) {
  A().modeSet = true;
  A().modeAddress = *address;
  A().modeValue = value;
  return 0;
}

int InitModeRegister() {
  A().modeSet = false;
  return 0;
}

int WriteModeRegister(VerifyRead readVerify, VerifySet setVerify, ByteWrite write) {
  const AccessMapState& s = A();
  if (!s.modeSet) return 0;
  // At offset 0x7FD the low three bits are kept, elsewhere the top two: a value of 0xC5 is written
  // as 0x05 or 0xC0.
  const uint8_t byte = static_cast<uint8_t>(s.modeAddress.offset == 0x7FD ? s.modeValue & 7 : s.modeValue & 0xC0);
  uint32_t verify = 0;
  readVerify(&verify);
  // The verify setting is set to 0 for this write and put back even when the write fails. A
  // failure to change it ends the call before anything is written, and a write error takes
  // precedence over a restore error.
  int result = setVerify(0);
  if (result != 0) return result;
  result = write(&s.modeAddress, 0, 1, &byte);
  const int restored = setVerify(verify);
  return result != 0 ? result : restored;
}

int ModeRegisterSet() { return A().modeSet ? 1 : 0; }
TargetAddress ModeRegisterAddress() { return A().modeAddress; }
uint32_t ModeRegisterValue() { return A().modeValue; }
int AccessListInUse() { return A().accessibleInUse ? 1 : 0; }
int HasInaccessibleAreas() { return A().inaccessibleCount != 0 ? 1 : 0; }
const uint32_t* AccessWidthBytes() { return kWidthBytes; }
int BusWidthCount() { return A().busWidthCount; }
int BusWidth2Count() { return A().busWidth2Count; }
int InaccessibleCount() { return A().inaccessibleCount; }
const AccessArea& BusWidth2Entry(int index) { return A().busWidth2[index]; }
const AccessArea& InaccessibleEntry(int index) { return A().inaccessible[index]; }

// ------------------------------------------------------------ checks
int CheckAccessMap(const TargetAddress* startAddress, uint32_t length, uint32_t widthBytes) {
  // Returns the accessible byte count from the start as a positive number, the blocked byte count
  // as a negative one, or 0 when length is 0 or the width is not 1, 2, 4, 8 or 16 bytes.
  const AccessMapState& s = A();
  const uint32_t start = startAddress->offset;
  if (s.accessibleInUse && s.accessibleCount == 0) {
    const u64 room = std::min<u64>(kTop - start + 1, u64{1} << 31);
    return static_cast<int>(-static_cast<int64_t>(std::min<u64>(length, room)));
  }
  uint32_t w = 0;
  while (w < 5 && (1u << w) != widthBytes) ++w;
  if (length == 0 || w == 5) return 0;
  // No blocking area at all (no enabled inaccessible area, no list of
  // accessible ones, no unmapped area of the memory map) and a range below
  // the top: every byte asked is accessible, however the widths align it
  // (the aligned range only grows). A download asks this for each piece.
  if (u64{start} + length - 1 <= kTop && !s.accessibleInUse && !HasBlockingArea(s)) return Clamp(length);
  Range r{start, static_cast<uint32_t>(std::min(u64{start} + length - 1, kTop)), 0, start};
  AlignRange(&r, w);
  // Only the gaps between the listed accessible areas block, and one area
  // holds the whole aligned range: no gap meets it (the pieces of a
  // download inside one area are not checked against every gap).
  if (!HasBlockingArea(s) && ListedAreaHoldingRange(r.start, r.end)) return Clamp(std::min<u64>(Length(r), length));

  // The blocking areas, in the order they are considered.
  AccessArea blocks[16 + 16 + MapList::kMaxEntries + 1];
  int nb = 0;
  for (int i = 0; i < s.inaccessibleCount; ++i)
    if (Enabled(s.inaccessible[i])) blocks[nb++] = s.inaccessible[i];
  if (s.accessibleInUse) {
    AccessArea sorted[15];
    SortedAccessible(sorted);
    // Kept in 64 bits so that an area ending at the top leaves next above kTop and adds no final
    // gap. Areas [0x1000, 0x1FFF] and [0x3000, 0x3FFF] give the gaps [0, 0xFFF], [0x2000, 0x2FFF]
    // and [0x4000, 0xFFFFFFFF].
    u64 next = 0;
    for (int i = 0; i < s.accessibleCount; ++i) {
      if (sorted[i].start > next) blocks[nb++] = AccessArea{static_cast<uint32_t>(next), sorted[i].start - 1, 0};
      next = std::max<u64>(next, u64{sorted[i].end} + 1);
    }
    if (next <= kTop) blocks[nb++] = AccessArea{static_cast<uint32_t>(next), static_cast<uint32_t>(kTop), 0};
  }
  if (s.memoryMap) {
    const MapList& m = *s.memoryMap;
    for (int i = m.Count() - 1; i >= 0; --i)
      if (m.Entry(i).attr == 0) blocks[nb++] = AccessArea{m.EntryStart(i), m.Entry(i).bound, 0};
  }

  // Bytes from the start to a blocking area's end, whole units of the width
  // at the start, at least one.
  auto blocked = [&](const AccessArea& b) {
    const u64 unit = UnitSize(r.width);
    // Example with 2-byte units, start 0x1000 and length 0x10: a block ending at 0x1004 is rounded
    // to 0x1005 and gives -6. With length 3 the count is cut to 3, then rounded up to 4. The limit
    // of 2^31 is the largest count whose negative fits an int.
    u64 n = u64{UnitEnd(b.end, WidthAt(b.end, w))} - r.start + 1;
    n = std::min<u64>(n, length);
    n = std::max<u64>((n + unit - 1) / unit * unit, unit);
    n = std::min<u64>(n, u64{1} << 31);
    return static_cast<int>(-static_cast<int64_t>(n));
  };
  for (int i = 0; i < nb; ++i) {
    const AccessArea& b = blocks[i];
    if (b.start <= r.start && r.start <= b.end) return blocked(b);
    if (b.start > r.start && b.start <= r.end) {
      // A block that begins inside the range shortens it to whole units before the block. If less
      // than one unit is left, the start itself counts as blocked: with 4-byte units at 0x1000, a
      // block at 0x1002 moves the end to 0xFFF.
      r.end = AlignEndDown(b.start - 1, w);
      if (r.end < r.start || Length(r) < UnitSize(r.width)) return blocked(b);
    }
  }
  return Clamp(std::min<u64>(Length(r), length));
}

int CheckForward(const TargetAddress* startAddress, uint32_t length, TargetAddress* resume, uint32_t widthCode) {
  // Returns how many bytes can be used from the start, 0 when the start is blocked. resume names
  // the address where the nearest block or gap begins, and stays at the start when nothing cuts
  // the range.
  const AccessMapState& s = A();
  const uint32_t start = startAddress->offset;
  *resume = TargetAddress{start, 0, 0};
  if ((s.accessibleInUse && s.accessibleCount == 0) || length == 0) return 0;
  Range r{start, static_cast<uint32_t>(std::min(u64{start} + length - 1, kTop)), 0, start};
  AlignRange(&r, widthCode);
  for (int i = 0; i < s.inaccessibleCount; ++i) {
    const AccessArea& b = s.inaccessible[i];
    if (!Enabled(b)) continue;
    if (b.start <= r.start && r.start <= b.end) return 0;
    if (b.start > r.start && b.start <= r.end) {
      resume->offset = b.start;
      r.end = AlignEndDown(b.start - 1, widthCode);
      if (r.end < r.start || Length(r) < UnitSize(r.width)) return 0;
    }
  }
  if (s.accessibleInUse) {
    const AccessArea* l = ListedAreaHolding(r.start);
    if (!l) return 0;
    if (l->end < r.end) {
      // Stops at the end of this one listed area, even when another adjoins it; resume then lets
      // the caller carry on there. The area ends below r.end, so adding 1 cannot wrap.
      r.end = l->end;
      resume->offset = l->end + 1;
    }
  }
  return Clamp(std::min<u64>(Length(r), length));
}

namespace {

// The two ranges of a paired check.
void PairRanges(const PqdiRange* first, const TargetAddress* secondStart, Range* r0, Range* r1) {
  const uint32_t s0 = first->start.offset, e0 = first->end, s1 = secondStart->offset;
  *r0 = Range{s0, e0, 0, s0};
  *r1 = Range{s1, static_cast<uint32_t>(std::min(u64{s1} + (e0 - s0), kTop)), 0, s1};
}

// The shorter range limits both and supplies resume; on equal lengths the first one does. Lengths
// 0x40 and 0x20 give 0x20 and the second range's resume.
int PairResult(const Range& r0, const Range& r1, TargetAddress* resume) {
  const u64 l0 = Length(r0), l1 = Length(r1);
  *resume = TargetAddress{l0 <= l1 ? r0.resume : r1.resume, 0, 0};
  return Clamp(std::min(l0, l1));
}

}  // namespace

int CheckRangeForward(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                      uint32_t widthCode) {
  const AccessMapState& s = A();
  Range r[2];
  PairRanges(first, secondStart, &r[0], &r[1]);
  *resume = TargetAddress{first->start.offset, 0, 0};
  for (Range& x : r) {
    AlignRange(&x, widthCode);
    x.resume = x.start;
  }
  for (int i = 0; i < s.inaccessibleCount; ++i) {
    const AccessArea& b = s.inaccessible[i];
    if (!Enabled(b)) continue;
    // Both starts are tested before either range is cut by this area, so an area holding one start
    // ends the check with 0 whatever the other range allows.
    for (const Range& x : r)
      if (b.start <= x.start && x.start <= b.end) {
        resume->offset = x.start;
        return 0;
      }
    for (Range& x : r)
      if (b.start > x.start && b.start <= x.end) {
        x.end = AlignEndDown(b.start - 1, widthCode);
        x.resume = b.start;
        if (x.end < x.start || Length(x) < UnitSize(x.width)) {
          resume->offset = b.start;
          return 0;
        }
      }
  }
  if (s.accessibleInUse) {
    // Each range must start in a listed area, though not the same one. When neither does, resume
    // is the unaligned start of the first range; otherwise it is the aligned start of the one
    // outside.
    const AccessArea* l0 = ListedAreaHolding(r[0].start);
    const AccessArea* l1 = ListedAreaHolding(r[1].start);
    if (!l0 && !l1) {
      resume->offset = first->start.offset;
      return 0;
    }
    if (!l0 || !l1) {
      resume->offset = !l0 ? r[0].start : r[1].start;
      return 0;
    }
    const AccessArea* l[2] = {l0, l1};
    for (int k = 0; k < 2; ++k)
      if (l[k]->end < r[k].end) {
        r[k].end = l[k]->end;
        r[k].resume = l[k]->end + 1;
      }
  }
  return PairResult(r[0], r[1], resume);
}

int CheckRangeBackward(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                       uint32_t widthCode) {
  // Mirror of CheckRangeForward for work that runs from the end down: the ends are tested, the
  // starts move up, and the count is of bytes usable up to the end.
  const AccessMapState& s = A();
  Range r[2];
  PairRanges(first, secondStart, &r[0], &r[1]);
  *resume = TargetAddress{first->end, 0, 0};
  for (Range& x : r) {
    AlignRange(&x, widthCode);
    x.resume = x.end;
  }
  for (int i = 0; i < s.inaccessibleCount; ++i) {
    const AccessArea& b = s.inaccessible[i];
    if (!Enabled(b)) continue;
    for (const Range& x : r)
      if (b.start <= x.end && x.end <= b.end) {
        resume->offset = x.end;
        return 0;
      }
    for (Range& x : r)
      if (b.end >= x.start && b.end < x.end) {
        x.start = b.end == kTop ? x.end + 1 : AlignStartUp(b.end + 1, widthCode);
        x.resume = b.start;
        if (x.start > x.end || Length(x) < UnitSize(x.width)) {
          resume->offset = b.start;
          return 0;
        }
      }
  }
  if (s.accessibleInUse) {
    const AccessArea* l0 = ListedAreaHolding(r[0].end);
    const AccessArea* l1 = ListedAreaHolding(r[1].end);
    if (!l0 && !l1) {
      resume->offset = first->end;
      return 0;
    }
    if (!l0 || !l1) {
      resume->offset = !l0 ? r[0].end : r[1].end;
      return 0;
    }
    const AccessArea* l[2] = {l0, l1};
    for (int k = 0; k < 2; ++k)
      if (l[k]->start > r[k].start) {
        r[k].start = l[k]->start;
        r[k].resume = l[k]->start - 1;
      }
  }
  return PairResult(r[0], r[1], resume);
}

int PartitionAreas(uint32_t* count, UmMapArea* areas) {
  // Splits the whole address space into consecutive ascending pieces with attribute 7 where
  // accessible and 0 elsewhere. One enabled area [0x1000, 0x1FFF] and no list give [0, 0xFFF] 7,
  // [0x1000, 0x1FFF] 0 and [0x2000, 0xFFFFFFFF] 7. Neighbouring pieces of equal attribute are not
  // joined, and areas must have room for them all.
  const AccessMapState& s = A();
  // Enough for the worst case: 15 listed areas and 16 gaps make 31 pieces, and each of 16
  // inaccessible areas adds at most 2, giving 63.
  constexpr int kWork = 66;
  void* block = nullptr;
  if (AllocBuffer(sizeof(AccessArea) * kWork, &block) != 0) return -1;
  AccessArea* work = static_cast<AccessArea*>(block);
  int n = 0;
  if (!s.accessibleInUse) {
    work[n++] = AccessArea{0, static_cast<uint32_t>(kTop), 7};
  } else {
    AccessArea sorted[15];
    SortedAccessible(sorted);
    u64 next = 0;
    for (int i = 0; i < s.accessibleCount; ++i) {
      if (u64{sorted[i].end} + 1 <= next) continue;  // inside an earlier area
      const uint32_t low = static_cast<uint32_t>(std::max<u64>(next, sorted[i].start));
      if (low > next) work[n++] = AccessArea{static_cast<uint32_t>(next), low - 1, 0};
      work[n++] = AccessArea{low, sorted[i].end, 7};
      next = u64{sorted[i].end} + 1;
    }
    if (next <= kTop) work[n++] = AccessArea{static_cast<uint32_t>(next), static_cast<uint32_t>(kTop), 0};
  }
  // Each enabled inaccessible area is laid over the sequence.
  for (int i = 0; i < s.inaccessibleCount; ++i) {
    const AccessArea& b = s.inaccessible[i];
    if (!Enabled(b)) continue;
    AccessArea next[kWork];
    int m = 0;
    for (int k = 0; k < n && m < kWork; ++k) {
      const AccessArea& a = work[k];
      if (a.end < b.start || a.start > b.end) {
        next[m++] = a;
        continue;
      }
      // A piece that meets the area becomes up to three: the part before it, the common part with
      // attribute 0, and the part after it, the outer two keeping their value.
      if (a.start < b.start && m < kWork) next[m++] = AccessArea{a.start, b.start - 1, a.value};
      if (m < kWork) next[m++] = AccessArea{std::max(a.start, b.start), std::min(a.end, b.end), 0};
      if (a.end > b.end && m < kWork) next[m++] = AccessArea{b.end + 1, a.end, a.value};
    }
    std::copy(next, next + m, work);
    n = m;
  }
  for (int k = 0; k < n; ++k) {
    areas[k] = UmMapArea{};
    areas[k].start = TargetAddress{work[k].start, 0, 0};
    areas[k].end = work[k].end;
    areas[k].attribute = work[k].value;
  }
  *count = static_cast<uint32_t>(n);
  FreeBuffer(&block);
  return 0;
}

}  // namespace kzframe
