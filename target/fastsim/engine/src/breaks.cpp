// Code breaks (flags on the decoded record, counts in a side map) and data
// breaks (records by byte address, flagged on their halfword).
#include "fastsim/engine.h"

namespace kzfs {

// Setting a break again at the same address replaces its entry, so the hit count restarts at 0.
uint32_t SetCodeBreakAt(uint32_t address, uint32_t kind, uint32_t passCount, BreakCallback cb) {
  const uint32_t idx = RecordAt(address);
  if (idx == 0) return kErrNotMapped;
  if (idx == kNoCode) return kErrNoMemory;
  CodeChanged();
  Insn& d = g.pool[idx];
  // The low two bits of kind go in as the flag bits themselves; the record's other flags stay.
  d.flags = uint8_t((d.flags & ~(kInsnBreak | kInsnBreakStop)) | (kind & 3));
  g.codeBreaks[address] = CodeBreak{passCount, 0, cb};
  return kOk;
}

uint32_t RemoveCodeBreakAt(uint32_t address) {
  const uint32_t idx = RecordAt(address);
  if (idx == 0 || idx == kNoCode) return kErrNotMapped;
  CodeChanged();
  g.pool[idx].flags &= uint8_t(~(kInsnBreak | kInsnBreakStop));
  g.codeBreaks.erase(address);
  return kOk;
}

// Returns 0 with both outputs untouched when there is no break. The pass count is reported one
// higher than stored: set with 2, it reads back as 3.
uint32_t CodeBreakHits(uint32_t address, uint32_t* pass, uint32_t* hits) {
  const uint32_t idx = CodeIndexAt(PageOf(address), address);
  if (idx == 0 || idx == kNoCode || !(g.pool[idx].flags & kInsnBreak)) return 0;
  auto it = g.codeBreaks.find(address);
  if (it == g.codeBreaks.end()) return 0;
  *pass = it->second.passCount + 1;
  *hits = it->second.hitCount;
  return 1;
}

uint32_t SetDataBreakAt(uint32_t address, uint32_t kind, uint32_t value, uint32_t mask, uint32_t passCount,
                        BreakCallback cb) {
  Page* p = PageOf(address);
  // Fetch-only memory is accepted too: a code index of 0, mapped but not decoded, differs from
  // kNoCode.
  if (!p || (!(p->flags[HalfIndex(address)] & (kRead | kWrite)) && CodeIndexAt(p, address) == kNoCode))
    return kErrNotMapped;
  // The key is the exact byte, the flag below its whole halfword: a break at 0x1001 also flags
  // 0x1000.
  DataBreakRec& b = g.dataBreaks[address];
  b.kind = uint8_t(kind);
  b.value = value;
  b.mask = mask;
  b.passCount = passCount;
  b.hitCount = 0;
  b.callback = cb;
  p->flags[HalfIndex(address)] |= kHasDataBreak;
  return kOk;
}

// Both bytes of the halfword lose their records.
uint32_t RemoveDataBreakAt(uint32_t address) {
  // The two bytes share one flag, so it may go only when neither has a record: removing 0x1001
  // drops 0x1000 too.
  const uint32_t even = address & ~1u;
  g.dataBreaks.erase(even);
  g.dataBreaks.erase(even + 1);
  if (Page* p = PageOf(even)) p->flags[HalfIndex(even)] &= uint8_t(~kHasDataBreak);
  return kOk;
}

uint32_t DataBreakHits(uint32_t address, uint32_t* pass, uint32_t* hits) {
  auto it = g.dataBreaks.find(address);
  if (it == g.dataBreaks.end() || !(it->second.kind & 0x3F)) return 0;
  *pass = it->second.passCount + 1;
  *hits = it->second.hitCount;
  return 1;
}

void ClearAllBreaks() {
  CodeChanged();
  // The flags go before the map is emptied, since its keys are what finds the flagged records.
  for (const auto& [address, b] : g.codeBreaks) {
    const uint32_t idx = CodeIndexAt(PageOf(address), address);
    if (idx != 0 && idx != kNoCode) g.pool[idx].flags &= uint8_t(~(kInsnBreak | kInsnBreakStop));
  }
  g.codeBreaks.clear();
  for (const auto& [address, b] : g.dataBreaks)
    if (Page* p = PageOf(address)) p->flags[HalfIndex(address)] &= uint8_t(~kHasDataBreak);
  g.dataBreaks.clear();
}

}  // namespace kzfs
