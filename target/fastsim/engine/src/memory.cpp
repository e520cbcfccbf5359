// Target memory: page allocation, the pool of decoded records, the slow
// paths of the simulated program's accesses (guard, hook, data break,
// history, trace, waits, invalidation) and the debugger's reads and writes,
// which bypass that protocol.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "fastsim/engine.h"

namespace kzfs {

Engine g;
Page kMissingPage;

namespace {

// The pool is one reservation that is never moved; untouched parts cost no
// memory.
constexpr uint64_t kPoolReserve = uint64_t(1) << 27;  // records

bool EnsurePool() {
  if (g.pool) return true;
  for (uint64_t n = kPoolReserve; n >= (1u << 16); n >>= 1) {
    void* p = mmap(nullptr, n * sizeof(Insn), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p != MAP_FAILED) {
      g.pool = static_cast<Insn*>(p);
      g.poolCapacity = uint32_t(n);
      break;
    }
  }
  if (!g.pool) return false;
  // Record 0 stands for a successor not looked up yet.
  std::memset(&g.pool[0], 0, sizeof(Insn));
  g.pool[0].flags = kInsnResolve;
  g.pool[0].exec = 1;  // never decoded on its own
  g.poolUsed = 1;
  return true;
}

uint32_t NewRecord() {
  if (!EnsurePool() || g.poolUsed >= g.poolCapacity) return kNoCode;
  const uint32_t idx = g.poolUsed++;
  std::memset(&g.pool[idx], 0, sizeof(Insn));
  return idx;
}

AccessHook HookOf(Page* p, uint32_t a, const SideSlot** side) {
  *side = SideOf(p, a);
  return HookOfSlot(*side);
}

uint32_t WaitOf(const SideSlot* s, uint32_t size) {
  if (!s) return 1;
  return size == 1 ? s->waitByte : size == 2 ? s->waitHalf : s->waitWord;
}

uint32_t CurrentAttr() { return (g.pool && (g.pool[g.cur].flags & kInsnRmw)) ? 1 : 0; }

}  // namespace

void StoreMemory(Page* p, uint32_t a, uint32_t size, uint32_t value) {
  const uint32_t i = HalfIndex(a);
  if (size == 4) {
    p->data[i] = uint16_t(value >> 16);
    Page* q = PageOf(a + 2);
    q->data[HalfIndex(a + 2)] = uint16_t(value);
    if (p->code || (p->flags[i] & kCont)) InvalidateProgramStore(p, a);
    if (q->code || (q->flags[HalfIndex(a + 2)] & kCont)) InvalidateProgramStore(q, a + 2);
    return;
  }
  uint16_t& h = p->data[i];
  if (size == 2) h = uint16_t(value);
  else h = (a & 1) ? uint16_t((h & 0xFF00) | (value & 0xFF)) : uint16_t((value & 0xFF) << 8 | (h & 0xFF));
  if (p->code || (p->flags[i] & kCont)) InvalidateProgramStore(p, a);
}

Page* PageAfterCallOut(uint32_t a, uint32_t size) {
  Page* p = PageOf(a);
  if (!p || (size == 4 && !PageOf(a + 2))) return nullptr;
  return p;
}

uint32_t LoadMemory(Page* p, uint32_t a, uint32_t size) {
  const uint32_t i = HalfIndex(a);
  if (size == 4) return uint32_t(p->data[i]) << 16 | PageOf(a + 2)->data[HalfIndex(a + 2)];
  if (size == 2) return p->data[i];
  return (a & 1) ? p->data[i] & 0xFF : p->data[i] >> 8;
}

namespace {

// Both halfwords of a word, one of a byte or halfword, carry the read attribute.
Page* Guard(uint32_t a, uint32_t size, uint32_t request) {
  Page* p = PageOf(a);
  if (!p || !(p->flags[HalfIndex(a)] & kRead)) GuardStop(request, a);
  if (size == 4) {
    Page* q = PageOf(a + 2);
    if (!q || !(q->flags[HalfIndex(a + 2)] & kRead)) GuardStop(request, a);
  }
  return p;
}

}  // namespace

// ------------------------------------------------------------------ pages
uint32_t EnsureDataPage(uint32_t page) {
  if (g.pages[page]) return kOk;
  Page* p = static_cast<Page*>(std::malloc(sizeof(Page)));
  if (!p) return kErrNoMemory;
  const uint16_t hi = uint16_t(g.memFillPattern >> 16), lo = uint16_t(g.memFillPattern);
  for (uint32_t i = 0; i < kPageHalfwords + 8; i += 2) {
    p->data[i] = hi;
    p->data[i + 1] = lo;
  }
  std::memset(p->flags, 0, sizeof(p->flags));
  std::memset(p->flagsEnd, 0, sizeof(p->flagsEnd));
  p->code = nullptr;
  p->side = nullptr;
  g.pages[page] = g.jitPages[page] = p;
  return kOk;
}

uint32_t EnsureInsnPage(uint32_t page) {
  Page* p = g.pages[page];
  if (p->code) return kOk;
  p->code = static_cast<uint32_t*>(std::malloc(kPageHalfwords * sizeof(uint32_t)));
  if (!p->code) return kErrNoMemory;
  std::memset(p->code, 0xFF, kPageHalfwords * sizeof(uint32_t));
  return kOk;
}

void FreePage(uint32_t page) {
  Page* p = g.pages[page];
  if (!p) return;
  CodeChanged();
  for (auto it = g.dataBreaks.begin(); it != g.dataBreaks.end();)
    it = (it->first >> 16) == page ? g.dataBreaks.erase(it) : std::next(it);
  for (auto it = g.codeBreaks.begin(); it != g.codeBreaks.end();)
    it = (it->first >> 16) == page ? g.codeBreaks.erase(it) : std::next(it);
  std::free(p->code);
  std::free(p->side);
  std::free(p);
  g.pages[page] = nullptr;
  g.jitPages[page] = &kMissingPage;
}

void FillJitPages() {
  for (uint32_t page = 0; page < 65536; ++page) g.jitPages[page] = g.pages[page] ? g.pages[page] : &kMissingPage;
}

uint32_t RecordAt(uint32_t address) {
  Page* p = PageOf(address);
  if (!p || !p->code) return 0;
  uint32_t& slot = p->code[HalfIndex(address)];
  if (slot == kNoCode) return 0;
  if (slot == 0) {
    const uint32_t idx = NewRecord();
    if (idx == kNoCode) return kNoCode;
    slot = idx;
  }
  return slot;
}

void ForgetLinks() {
  CodeChanged();
  for (uint32_t i = 1; i < g.poolUsed; ++i) {
    g.pool[i].next = 0;
    g.pool[i].target = 0;
    // A delayed branch links its delay slot at decode: decode it again.
    g.pool[i].exec = 0;
  }
}

uint16_t HalfAt(uint32_t a) { return PageOf(a)->data[HalfIndex(a)]; }

void InvalidateProgramStore(Page* p, uint32_t a) {
  uint32_t i = HalfIndex(a);
  if (p->flags[i] & kCont) {
    // An extension halfword: the instruction it belongs to is decoded again,
    // so it takes the new immediate; the continuation marks stay.
    uint32_t start = a & ~1u;
    for (int n = 0; n < 2; ++n) {
      start -= 2;
      Page* q = PageOf(start);
      if (!q) return;
      if (!(q->flags[HalfIndex(start)] & kCont)) break;
    }
    const uint32_t idx = CodeIndexAt(PageOf(start), start);
    if (idx != kNoCode && idx != 0) {
      if (g.pool[idx].flags & kInsnInBlock) {
        CodeChanged();
        g.pool[idx].flags |= kInsnRewritten;
      }
      g.pool[idx].exec = 0;
    }
    return;
  }
  if (!p->code) return;
  const uint32_t idx = p->code[i];
  if (idx != kNoCode && idx != 0) {
    // Only a record a translated block copied makes the blocks go; the
    // blocks made after leave it out, so that code rewriting itself in a
    // loop does not drop them over and over.
    if (g.pool[idx].flags & kInsnInBlock) {
      CodeChanged();
      g.pool[idx].flags |= kInsnRewritten;
    }
    g.pool[idx].exec = 0;
  }
}

void InvalidateForDebugger(uint32_t a) {
  CodeChanged();
  a &= ~1u;
  Page* p = PageOf(a);
  if (!p) return;
  uint32_t idx = CodeIndexAt(p, a);
  if (idx != kNoCode && idx != 0) g.pool[idx].exec = 0;
  bool cont = p->flags[HalfIndex(a)] & kCont;
  p->flags[HalfIndex(a)] &= uint8_t(~kCont);
  uint32_t b = a;
  while (cont) {
    b -= 2;
    Page* q = PageOf(b);
    if (!q) break;
    idx = CodeIndexAt(q, b);
    if (idx != kNoCode && idx != 0) g.pool[idx].exec = 0;
    cont = q->flags[HalfIndex(b)] & kCont;
    q->flags[HalfIndex(b)] &= uint8_t(~kCont);
  }
}

// ------------------------------------------------------------------ program accesses
void GuardStop(uint32_t request, uint32_t address) {
  g.stopRequest = request;
  g.stopAddress = address;
  throw Unwind{};
}

void TraceAppend(uint32_t data, uint32_t kind) {
  TraceAppendAt(g.insnAddress, data, g.cycleCount, uint16_t((g.pool ? g.pool[g.cur].opcode : 0) | kind));
}

void TraceAppendAt(uint32_t insnAddress, uint32_t data, uint64_t cycles, uint16_t opKind) {
  TraceRecord& r = g.traceBuffer[g.traceIndex];
  r.insnAddress = insnAddress;
  r.data = data;
  r.cycLo = uint32_t(cycles);
  r.cycHi = uint16_t(cycles >> 32);
  r.opKind = opKind;
  g.traceIndex = (g.traceIndex + 1) & (kTraceSize - 1);
  if (g.traceIndex == 0) {
    g.traceWrapped = 1;
    if (g.traceFullCallback) g.traceFullCallback();
  }
}

void DataBreakHit(uint32_t a, uint32_t size, bool write, uint32_t data) {
  auto it = g.dataBreaks.find(a);
  if (it == g.dataBreaks.end()) return;
  DataBreakRec& b = it->second;
  const uint32_t bit = (size == 1 ? 0x01u : size == 2 ? 0x04u : 0x10u) << (write ? 1 : 0);
  if (!(b.kind & bit)) return;
  if (b.kind & 0x80) {
    const bool equal = (data & b.mask) == b.value;
    if (equal != bool(b.kind & 0x40)) return;
  }
  const uint32_t old = b.hitCount++;
  g.pendingDataBreak = true;
  g.pendingDataBreakAddress = a;
  if (old != b.passCount) return;
  if (b.callback) b.callback(0, a);
  g.lastDataBreakAddress = a;
  g.stopRequest |= write ? kStopDataWrite : kStopDataRead;
  g.stopAddress = a;
}

uint32_t ReadDataSlow(uint32_t a, uint32_t size, uint32_t* value) {
  Page* p = Guard(a, size, kStopGuardRead);
  const SideSlot* side;
  const AccessHook hook = HookOf(p, a, &side);
  uint32_t wait;
  if (hook) {
    wait = 0;
    uint32_t answer = 0;
    const uint64_t generation = g.codeGeneration;
    const uint32_t r = hook(a, &answer, 0x10 | size, uint32_t(g.cycleCount), uint32_t(g.cycleCount >> 32),
                            &wait, CurrentAttr());
    if (g.codeGeneration != generation) [[unlikely]] p = PageAfterCallOut(a, size);
    if (hook == g.pluginAccessHook && r == 0) *value = answer;
    else *value = p ? LoadMemory(p, a, size) : 0;
  } else {
    *value = LoadMemory(p, a, size);
    wait = WaitOf(side, size);
  }
  if (p) {
    if (p->flags[HalfIndex(a)] & kHasDataBreak) DataBreakHit(a, size, false, *value);
    p->flags[HalfIndex(a)] |= kAccRead;
  }
  if (g.traceControl & 0x10) TraceAppend(a, 2);
  return wait;
}

uint32_t WriteDataSlow(uint32_t a, uint32_t size, uint32_t value) {
  Page* p = Guard(a, size, kStopGuardWrite);
  const uint32_t mask = size == 4 ? 0xFFFFFFFFu : size == 2 ? 0xFFFFu : 0xFFu;
  value &= mask;
  if (p->flags[HalfIndex(a)] & kHasDataBreak) DataBreakHit(a, size, true, value);
  p->flags[HalfIndex(a)] |= kAccWrite;
  if (g.traceControl & 0x10) TraceAppend(a, 3);
  const SideSlot* side;
  const AccessHook hook = HookOf(p, a, &side);
  if (!hook) {
    StoreMemory(p, a, size, value);
    return WaitOf(side, size);
  }
  uint32_t wait = 0, data = value;
  if (hook == g.pluginAccessHook) {
    const uint64_t generation = g.codeGeneration;
    if (hook(a, &data, 0x20 | size, uint32_t(g.cycleCount), uint32_t(g.cycleCount >> 32), &wait, CurrentAttr())) {
      if (g.codeGeneration != generation) [[unlikely]] p = PageAfterCallOut(a, size);
      if (p) StoreMemory(p, a, size, value);
    }
  } else {
    StoreMemory(p, a, size, value);
    hook(a, &data, 0x20 | size, uint32_t(g.cycleCount), uint32_t(g.cycleCount >> 32), &wait, CurrentAttr());
  }
  return wait;
}

// ------------------------------------------------------------------ debugger access
namespace {
// A byte the debugger may touch: a present page whose halfword has a map
// attribute or lies in code.
Page* DebuggerPage(uint32_t a) {
  Page* p = PageOf(a);
  if (!p) return nullptr;
  if (p->flags[HalfIndex(a)] & (kRead | kWrite)) return p;
  if (CodeIndexAt(p, a) != kNoCode) return p;
  return nullptr;
}
}  // namespace

uint32_t ReadMemoryForDebugger(uint32_t address, uint32_t count, uint8_t* buffer) {
  if (count > 0xFFFFFFFFu - address + 1 && address != 0) count = 0xFFFFFFFFu - address + 1;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t a = address + n;
    Page* p = DebuggerPage(a);
    if (!p) return kErrNotMapped;
    const uint16_t h = p->data[HalfIndex(a)];
    buffer[n] = (a & 1) ? uint8_t(h) : uint8_t(h >> 8);
  }
  return kOk;
}

uint32_t WriteMemoryForDebugger(uint32_t address, uint32_t count, const uint8_t* buffer) {
  if (count > 0xFFFFFFFFu - address + 1 && address != 0) count = 0xFFFFFFFFu - address + 1;
  if (count == 0) return kOk;
  if (!DebuggerPage(address)) return kErrNotMapped;
  InvalidateForDebugger(address);
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t a = address + n;
    Page* p = DebuggerPage(a);
    if (!p) return kErrNotMapped;
    uint16_t& h = p->data[HalfIndex(a)];
    h = (a & 1) ? uint16_t((h & 0xFF00) | buffer[n]) : uint16_t(buffer[n] << 8 | (h & 0xFF));
    const uint32_t idx = CodeIndexAt(p, a);
    if (idx != kNoCode && idx != 0) g.pool[idx].exec = 0;
    p->flags[HalfIndex(a)] &= uint8_t(~kCont);
  }
  return kOk;
}

uint32_t ReadMemoryUnits(uint32_t address, uint32_t unitShift, uint32_t count, uint8_t* buffer, uint32_t* units,
                         uint32_t* failedAt) {
  *units = 0;
  if (unitShift > 2) return kErrArgument;
  const uint64_t bytes = uint64_t(count) << unitShift;
  for (uint64_t n = 0; n < bytes; ++n) {
    const uint32_t r = ReadMemoryForDebugger(uint32_t(address + n), 1, buffer + n);
    if (r) {
      *failedAt = uint32_t(address + n);
      return r;
    }
  }
  if (count == 0) {
    *failedAt = address;
    return kErrNotMapped;
  }
  *units = count;
  return kOk;
}

uint32_t FillMemoryWords(uint32_t address, uint32_t count, uint32_t pattern) {
  const uint8_t bytes[4] = {uint8_t(pattern >> 24), uint8_t(pattern >> 16), uint8_t(pattern >> 8),
                            uint8_t(pattern)};
  for (uint32_t n = 0; n < count; n += 4) {
    const uint32_t r = WriteMemoryForDebugger(address + n, count - n < 4 ? count - n : 4, bytes);
    if (r) return r;
  }
  return kOk;
}

}  // namespace kzfs
