// Memory map of the simulated machine: map areas (pages, attributes, waits,
// hooks, code), the chip registers every map keeps (reset vector, ICR
// block, delayed-interrupt control register), unmapping that keeps the ICR
// contents, access hooks over ranges, and the debugger's unit writes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fastsim/engine.h"

namespace kzfs {
namespace {

constexpr uint8_t kInternal[8] = {0x00, 0x21, 0x40, 0x60, 0x80, 0xA1, 0xC0, 0xE0};

// The number of a hook in the engine's list, added at its first use.
uint16_t HookNumber(AccessHook hook) {
  if (g.hookList.empty()) g.hookList.push_back(nullptr);
  static size_t last = 0;
  if (last < g.hookList.size() && g.hookList[last] == hook) return uint16_t(last);
  for (size_t i = 1; i < g.hookList.size(); ++i)
    if (g.hookList[i] == hook) return uint16_t(last = i);
  if (g.hookList.size() > 0xFFFF) return 0;  // no program installs that many different hooks
  g.hookList.push_back(hook);
  return uint16_t(last = g.hookList.size() - 1);
}

// The page's side slots, made (no hook, waits 1) at the first need; null
// without memory.
SideSlot* EnsureSide(Page* p) {
  if (!p->side) {
    p->side = static_cast<SideSlot*>(std::malloc(kPageHalfwords * sizeof(SideSlot)));
    if (!p->side) return nullptr;
    for (uint32_t i = 0; i < kPageHalfwords; ++i) p->side[i] = SideSlot{0, 1, 1, 1};
  }
  return p->side;
}

bool PlainWaits(const SideSlot& s) { return s.waitByte == 1 && s.waitHalf == 1 && s.waitWord == 1; }

// False when a hook cannot be kept (no memory).
bool SetSideHook(Page* p, uint32_t a, AccessHook hook) {
  uint8_t& f = p->flags[HalfIndex(a)];
  if (hook) {
    const uint16_t number = HookNumber(hook);
    if (!number || !EnsureSide(p)) return false;
    CodeChanged();
    p->side[HalfIndex(a)].hook = number;
    f |= kSpecial;
    // The instruction covering the halfword announces its fetches.
    for (uint32_t b = a, n = 0; n < 3; ++n, b -= 2) {
      Page* q = PageOf(b);
      if (!q) break;
      const uint32_t idx = CodeIndexAt(q, b);
      if (idx != kNoCode && idx != 0) g.pool[idx].flags |= kInsnFetchHook;
      if (!(q->flags[HalfIndex(b)] & kCont)) break;
    }
    return true;
  }
  if (!(f & kSpecial)) return true;
  SideSlot& s = p->side[HalfIndex(a)];
  s.hook = 0;
  if (PlainWaits(s)) f &= uint8_t(~kSpecial);
  return true;
}

bool InIcrBlock(uint32_t a) { return a - g.chip.icrBase < g.chip.icrCount; }

// The memory of records first..last-1 back to the system (the whole pages
// among them; what is read there afterwards is zero).
void DropRecords(uint32_t first, uint32_t last) {
  if (!g.pool || last <= first) return;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(&g.pool[first]) + page - 1) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(&g.pool[last]) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Every decoded record goes (record 0 stays). During a run they are held
// until it ends: the executor that unmapped everything through a hook, and
// the loops around it, still hold some, and records made meanwhile come
// after them.
void ReleasePool() {
  CodeChanged();
  ++g.poolReleases;
  if (!g.pool) return;
  if (g.poolHeld) {
    g.poolReleasedBelow = g.poolUsed;
    return;
  }
  DropRecords(1, g.poolUsed);
  g.poolUsed = 1;
}

}  // namespace

void EndPoolHold() {
  g.poolHeld = false;
  const uint32_t below = g.poolReleasedBelow;
  if (!below) return;
  g.poolReleasedBelow = 0;
  // The run's current record went with the others: the next run looks it up.
  g.cur = 0;
  if (below == g.poolUsed) {
    DropRecords(1, g.poolUsed);
    g.poolUsed = 1;
  } else {
    // Records made after the release (code mapped again in the same
    // event) stay; the place of the others is taken back at the next release.
    DropRecords(1, below);
  }
}

void SetChipValues(const ChipValues& chip) { g.chip = chip; }
void SetPluginAccessHook(AccessHook hook) { g.pluginAccessHook = hook; }

uint32_t SetMapRange(uint32_t flags, uint32_t first, uint32_t last, uint32_t attribute, AccessHook hook) {
  if (first > last) return kErrArgument;
  bool codeRemoved = false;
  uint32_t a = first & ~1u;
  for (;;) {
    const uint32_t page = a >> 16;
    if (!g.pages[page]) {
      if (attribute == 0) {
        // Skip the missing page.
        const uint32_t nextPage = (page + 1) << 16;
        if (nextPage == 0 || nextPage > last) break;
        a = nextPage;
        continue;
      }
      if (EnsureDataPage(page)) return kErrNoMemory;
    }
    Page* p = g.pages[page];
    if ((attribute & 0x80) && EnsureInsnPage(page)) return kErrNoMemory;
    // The halfwords of this page within the range.
    const uint32_t pageEnd = (page << 16) | 0xFFFF;
    const uint32_t end = last < pageEnd ? last : pageEnd;
    const uint8_t attrBits = uint8_t(((attribute & 0x20) ? kRead : 0) | ((attribute & 0x40) ? kWrite : 0));
    for (uint32_t b = a;; b += 2) {
      const uint32_t i = HalfIndex(b);
      uint8_t& f = p->flags[i];
      if (f & kSpecial) {
        // Waits back to 1; a slot left without a hook is no longer special.
        SideSlot& s = p->side[i];
        s.waitByte = s.waitHalf = s.waitWord = 1;
        if (!s.hook) f &= uint8_t(~kSpecial);
      }
      // (No call for the common slot that has no hook and gets none.)
      if ((flags & 2) && (hook || (f & kSpecial)) && !SetSideHook(p, b, hook)) return kErrNoMemory;
      f = uint8_t((f & ~(kRead | kWrite | kCont)) | attrBits);
      if (attribute & 0x80) {
        uint32_t& idx = p->code[i];
        if (idx == kNoCode) idx = 0;
        else if (idx != 0) {
          CodeChanged();
          g.pool[idx].exec = 0;
          g.pool[idx].length = 0;
        }
      } else if (p->code && p->code[i] != kNoCode) {
        p->code[i] = kNoCode;
        codeRemoved = true;
      }
      if (b + 1 >= end || b + 2 == 0) break;
    }
    if (end >= last || end == 0xFFFFFFFFu) break;
    a = end + 1;
  }
  if (codeRemoved) ForgetLinks();
  return kOk;
}

uint32_t MapArea(uint32_t start, uint32_t end, uint32_t code) {
  if (code > 7 || start > end) return kErrArgument;
  const uint32_t internal = kInternal[code];
  g.memFillPattern = 0;
  uint32_t r = SetMapRange(3, start, end, internal, g.pluginActive ? g.pluginAccessHook : nullptr);
  if (r) return r;
  // Mapping clears the area, the ICR block aside: a page at a time, its
  // whole halfwords at once where the block is not in the page's part.
  const auto clearByte = [](Page* p, uint32_t b) {
    uint16_t& h = p->data[HalfIndex(b)];
    h = (b & 1) ? uint16_t(h & 0xFF00) : uint16_t(h & 0x00FF);
  };
  for (uint32_t a = start;;) {
    const uint32_t last = end < (a | 0xFFFF) ? end : (a | 0xFFFF);
    if (Page* p = PageOf(a)) {
      if (g.chip.icrCount && a <= g.chip.icrBase + g.chip.icrCount - 1 && g.chip.icrBase <= last) {
        for (uint32_t b = a;; ++b) {
          if (!InIcrBlock(b)) clearByte(p, b);
          if (b == last) break;
        }
      } else {
        if (a & 1) clearByte(p, a);
        if (!(last & 1)) clearByte(p, last);
        const uint32_t first = (a + 1) & ~1u;  // the first whole halfword
        if (last > first) std::memset(&p->data[HalfIndex(first)], 0, (last - first + 1) / 2 * sizeof(uint16_t));
      }
    }
    if (last == end) break;
    a = last + 1;
  }
  if (start < 0x10000) {
    r = SetMapRange(3, kStbyc, kStbyc, internal, StandbyControlHook);
    if (r) return r;
    if (kKz80 && (r = SetMapRange(3, kStbyc80, kStbyc80, internal, StandbyControlHook))) return r;
    WriteControlDefaults();
    g.stopRequest = 0;
    g.stopAddress = 0;
    g.standbyState = 0;
  }
  return MapChipRegisters();
}

uint32_t MapChipRegisters() {
  AccessHook plugin = g.pluginActive ? g.pluginAccessHook : nullptr;
  uint32_t r = SetMapRange(3, kResetVector, kResetVector + 3, 0x60, plugin);
  if (r) return r;
  if (g.chip.icrCount) {
    const uint32_t last = g.chip.icrBase + g.chip.icrCount - 1;
    r = SetMapRange(3, g.chip.icrBase, last, 0x60, plugin);
    if (r) return r;
    if (SetHookRange(1, g.chip.icrBase, last, IcrWriteHook)) return 0xFFFFFFFFu;
  }
  if (g.chip.delayedIntRegister != kNoCode) {
    r = SetMapRange(3, g.chip.delayedIntRegister, g.chip.delayedIntRegister, 0x60, plugin);
    if (r) return r;
    if (SetHookRange(1, g.chip.delayedIntRegister, g.chip.delayedIntRegister, IrqControlHook)) return 0xFFFFFFFFu;
  }
  return kOk;
}

uint32_t ClearAllMaps() {
  g.dataBreaks.clear();
  g.codeBreaks.clear();
  for (uint32_t page = 0; page < 65536; ++page)
    if (g.pages[page]) FreePage(page);
  ReleasePool();
  g.memFillPattern = 0;
  return SetMapRange(3, 0x1000, 0x17FF, 0x60, nullptr);
}

uint32_t UnmapArea(bool all, uint32_t start, uint32_t end) {
  if (!all && start > end) return kErrArgument;
  // The ICR contents survive the unmapping.
  std::vector<uint8_t> saved(g.chip.icrCount);
  const bool haveSaved = ReadMemoryForDebugger(g.chip.icrBase, g.chip.icrCount, saved.data()) == kOk;
  uint32_t r;
  if (all) {
    g.pendingCodeBreak = false;
    g.pendingDataBreak = false;
    r = ClearAllMaps();
  } else {
    if (g.stopAddress >= start && g.stopAddress <= end) g.pendingCodeBreak = false;
    if (g.lastDataBreakAddress >= start && g.lastDataBreakAddress <= end) g.pendingDataBreak = false;
    r = SetMapRange(1, start, end, 0, nullptr);
  }
  if (r) return r;
  r = MapChipRegisters();
  if (r) return r;
  if (!haveSaved) return 0xFFFFFFFFu;
  for (uint32_t n = 0; n < g.chip.icrCount; ++n) WriteMemoryUnits(g.chip.icrBase + n, 1, 1, &saved[n]);
  return kOk;
}

uint32_t SetHookRange(uint32_t enable, uint32_t first, uint32_t last, AccessHook hook) {
  if (first > last) return kErrArgument;
  for (uint32_t a = first & ~1u;; a += 2) {
    Page* p = PageOf(a);
    if (!p || (!(p->flags[HalfIndex(a)] & (kRead | kWrite)) && CodeIndexAt(p, a) == kNoCode)) return kErrNotMapped;
    if (!SetSideHook(p, a, (enable & 1) ? hook : nullptr)) return kErrNoMemory;
    if (a >= (last & ~1u) || a + 2 == 0) break;
  }
  return kOk;
}

void ClearAllHooks() {
  for (Page* p : g.pages) {
    if (!p || !p->side) continue;
    for (uint32_t i = 0; i < kPageHalfwords; ++i) {
      if (!(p->flags[i] & kSpecial)) continue;
      p->side[i].hook = 0;
      if (PlainWaits(p->side[i])) p->flags[i] &= uint8_t(~kSpecial);
    }
  }
}

uint32_t WriteMemoryUnits(uint32_t address, uint32_t unit, uint32_t count, const uint8_t* data) {
  if (unit != 1 && unit != 2 && unit != 4) return kErrArgument;
  const uint32_t bytes = unit * count;
  if (bytes == 0) return kOk;
  uint8_t stbyc = 0;
  // Every unit, not only the first: no debugger write changes the standby
  // state, and every ICR byte written keeps bit 4.
  const bool keepStbyc = kStbyc - address < bytes && ReadMemoryForDebugger(kStbyc, 1, &stbyc) == kOk;
  uint8_t stbyc80 = 0;
  const bool keep80 = kKz80 && kStbyc80 - address < bytes && ReadMemoryForDebugger(kStbyc80, 1, &stbyc80) == kOk;
  const uint32_t r = WriteMemoryForDebugger(address, bytes, data);
  if (keepStbyc) WriteMemoryForDebugger(kStbyc, 1, &stbyc);
  if (keep80) WriteMemoryForDebugger(kStbyc80, 1, &stbyc80);
  if (r) return r;
  for (uint32_t n = 0; n < bytes; ++n) {
    const uint32_t a = address + n;
    if (!InIcrBlock(a)) continue;
    uint8_t b;
    if (ReadMemoryForDebugger(a, 1, &b)) continue;
    b |= 0x10;
    WriteMemoryForDebugger(a, 1, &b);
    UpdateInterruptLevel(a, b);
  }
  return kOk;
}

}  // namespace kzfs
