// The threaded inner loop and the translated blocks (below). The threaded
// loop runs the common instructions (frame, register and stack-relative
// loads and stores on plain memory, immediate loads, register moves and
// arithmetic, NOP, the plain conditional branches) inline from their decoded
// records, one computed jump per instruction and no call, with the engine's
// fields left alone until the loop hands back. Each body does exactly what
// its executor does on the common path; whatever needs more (an access the
// slow path must run, a record to decode or to link, a code break, a fetch
// hook, any other executor) leaves the loop before the instruction, which
// the general loop then runs.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "blocks.h"
#include "family.h"

namespace kzfs {
namespace {

#define KZFS_THREADED_OPS(X)                                                            \
  X(LdR14) X(StR14) X(LduhR14) X(SthR14) X(LdubR14) X(StbR14) X(LdR13) X(StR13)         \
  X(LduhR13) X(SthR13) X(LdubR13) X(StbR13)                                             \
  X(LdR15) X(StR15) X(LdRj) X(StRj) X(LduhRj) X(SthRj) X(LdubRj) X(StbRj)               \
  X(DmovDirR13) X(DmovhDirR13) X(DmovbDirR13) X(DmovR13Dir) X(DmovhR13Dir) X(DmovbR13Dir) \
  X(Ldi) X(MovRR) X(Nop) X(AddnImm) X(AddnReg) X(Subn) X(AddImm) X(AddReg) X(CmpImm)    \
  X(CmpReg) X(Sub) X(AndReg) X(OrReg) X(EorReg) X(LslImm) X(LsrImm) X(AsrImm)           \
  X(Extsb) X(Extub) X(Extsh) X(Extuh)                                                   \
  X(Bra) X(Bno) X(Beq) X(Bne) X(Bc) X(Bnc) X(Bn) X(Bp) X(Bv) X(Bnv) X(Blt) X(Bge) X(Ble) \
  X(Bgt) X(Bls) X(Bhi)
// Calls, returns and jumps: in the threaded loop once their destination's
// record is linked (a register jump's: the one it went to last), with the
// flow trace off, a delayed one with a slot of the register instructions
// below; a block ends with one (its machine code runs it).
#define KZFS_THREADED_JUMPS(X) \
  X(Call) X(CallD) X(CallReg) X(CallRegD) X(Ret) X(RetD) X(Jmp) X(JmpD)
// The loop's slots: those, one for the instructions run through a call, and
// the jumps.
#define KZFS_THREADED_SLOTS(X) KZFS_THREADED_OPS(X) X(Fast) KZFS_THREADED_JUMPS(X)

// Slot of each executor in the loop's jump table; 0 leaves the loop.
enum ThreadedSlot : uint8_t {
  kTsLeave,
#define KZFS_TS(n) kTs##n,
  KZFS_THREADED_SLOTS(KZFS_TS)
#undef KZFS_TS
  kTsCount
};

struct SlotTable {
  uint8_t slot[kExecutorCount] = {};
  constexpr SlotTable() {
#define KZFS_TS(n) slot[kEx##n] = kTs##n;
    KZFS_THREADED_OPS(KZFS_TS)
#undef KZFS_TS
#define KZFS_TS(n) slot[kEx##n] = kTsFast;
    KZFS_FAST_OPS(KZFS_TS)
#undef KZFS_TS
#define KZFS_TS(n) slot[kEx##n] = kTs##n;
    KZFS_THREADED_JUMPS(KZFS_TS)
#undef KZFS_TS
  }
};
constexpr SlotTable kSlots;

// Records the loop must not enter: a code break, the first record's pending
// look-up, a hook on a halfword of the instruction.
constexpr uint8_t kLeaveFlags = kInsnBreak | kInsnResolve | kInsnFetchHook;

// V and C from the host's flags of the same operation (the formulas of the
// executors take some twenty instructions more).
inline void AddFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  uint32_t u;
  int32_t s;
  e.flagV = __builtin_add_overflow(int32_t(a), int32_t(b), &s);
  e.flagC = __builtin_add_overflow(a, b, &u);
}
inline void SubFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  uint32_t u;
  int32_t s;
  e.flagV = __builtin_sub_overflow(int32_t(a), int32_t(b), &s);
  e.flagC = __builtin_sub_overflow(a, b, &u);
}

// A record becomes a block entry once reached this often from the general
// loop or by a taken branch; the record's spare byte counts, kHasBlock marks
// an entry and kNoBlock a record no block can start at (until the blocks go).
constexpr uint8_t kHotCount = 8, kNoBlock = 254, kHasBlock = 255;

// Counts a taken branch's arrival; false once the target should be (or is) a
// block entry, so that the threaded loop hands it to the blocks.
inline bool Warm(Insn& target) {
  if (target.spare == kNoBlock) return true;
  if (target.spare + 1 >= kHotCount) return false;
  ++target.spare;
  return true;
}

// The debugger may ask for the abort from another thread: read it afresh.
inline bool AbortRequested(Engine& e) { return AbortAsked(e) != 0; }

// A delay slot the threaded loop runs through its executor: a register
// instruction of one halfword and one cycle that cannot trap or touch memory
// or RP.
bool SlotRunsInline(const Insn& slot) {
  switch (slot.exec) {
    case kExNop: case kExMovRR: case kExLdi: case kExAddnImm: case kExAddnReg: case kExSubn: case kExAddImm:
    case kExAddReg: case kExCmpImm: case kExCmpReg: case kExSub: case kExAndReg: case kExOrReg: case kExEorReg:
    case kExLslImm: case kExLsrImm: case kExAsrImm: case kExExtsb: case kExExtub: case kExExtsh: case kExExtuh:
      return slot.length == 2 && slot.cycles <= 1;
    default:
      return false;
  }
}

}  // namespace

bool IsJumpExec(uint16_t exec) {
  switch (exec) {
#define KZFS_CASE(n) case kEx##n:
    KZFS_THREADED_JUMPS(KZFS_CASE)
#undef KZFS_CASE
    return true;
    default:
      return false;
  }
}

bool ThreadedExecutor(uint16_t exec) { return exec < kExecutorCount && kSlots.slot[exec] != kTsLeave; }

namespace {
// The threaded loop's own slots (without the plug-in): the shared ones, and
// RETI (slot kTsCount), which ends an interrupt's handler. It is no block's
// operation and not the plug-in loop's.
struct OwnSlotTable {
  uint8_t slot[kExecutorCount] = {};
  constexpr OwnSlotTable() {
    for (uint32_t k = 0; k < kExecutorCount; ++k) slot[k] = kSlots.slot[k];
    slot[kExReti] = kTsCount;
  }
};
constexpr OwnSlotTable kOwnSlots;
}  // namespace

bool ThreadedRuns(uint16_t exec) { return exec < kExecutorCount && kOwnSlots.slot[exec] != kTsLeave; }

void RunThreaded(Engine& e, ThreadedState& s) {
  static const void* const kJump[kTsCount + 1] = {
      &&leave,
#define KZFS_TS(n) &&op_##n,
      KZFS_THREADED_SLOTS(KZFS_TS)
#undef KZFS_TS
      &&op_Reti,
  };
  Insn* const pool = e.pool;
  uint32_t* const r = e.r;
  uint32_t cur = s.cur, pc = s.pc, remaining = s.remaining, lastCur = s.lastCur, lastPc = s.lastPc;
  uint64_t cyc = s.cycles;
  // An instruction that may reach the cycle limit runs (`last` from its
  // start on; a way out before it has run, an access the slow path must
  // make, clears it); the loop leaves after the one that reached it, and the
  // general loop's steps after an instruction (the interrupt controller's)
  // follow it there (s.after). One that fell short needs none of them: no
  // request falls due before the limit, and none is pending in a fast path.
  const uint64_t cycleLimit = s.cycleLimit;
  uint64_t lastStart = 0;
  bool last = false;
  // A block was there but too long for the count or the cycles left: the
  // taken branches go on to their targets here rather than back to the
  // blocks, none of which would run before the limit either.
  const bool runOn = s.blockTooLong;
  Insn* d = &pool[cur];
  uint32_t v;
  s.after = 0;
  if (kOwnSlots.slot[d->exec] == kTsLeave) return;
  if (cyc + ThreadedMaxCycles(*d) >= cycleLimit) {
    last = true;
    lastStart = cyc;
  }

  // The instruction at cur runs when it may: remaining is counted, and the
  // one just run becomes the previous instruction (for the links). An abort
  // is looked at on every taken branch: a run without one ends with the slice.
#define DISPATCH()                                                              \
  do {                                                                          \
    d = &pool[cur];                                                             \
    if (d->flags & kLeaveFlags) [[unlikely]] goto leave;                        \
    if (remaining == 0) [[unlikely]] goto leave;                                \
    if (cyc + ThreadedMaxCycles(*d) >= cycleLimit) [[unlikely]] {               \
      if (cyc >= cycleLimit) goto leave;                                        \
      last = true;                                                              \
      lastStart = cyc;                                                          \
    }                                                                           \
    goto* kJump[kOwnSlots.slot[d->exec]];                                       \
  } while (0)
#define BEGIN() \
  --remaining;  \
  lastCur = cur; \
  lastPc = pc
  // Continues at the successor, pc the address after the instruction.
#define STEP(len, cycles) \
  cyc += (cycles);        \
  pc += (len);            \
  cur = d->next;          \
  DISPATCH()

  goto* kJump[kOwnSlots.slot[d->exec]];

#define OPL(name) op_##name
#define O d
#define REC (*d)
#define BAIL() goto leave_before
#define STORED() (void)0
#define COVER(bits) d->cover |= (bits)
#define TAKEN(cycles)                             \
  if (e.traceControl) [[unlikely]]                \
    TraceAppendAt(pc, d->imm, cyc, uint16_t(d->opcode | 1)); \
  cyc += (cycles);                                \
  pc = d->imm;                                    \
  cur = d->target;                                \
  if (AbortRequested(e)) [[unlikely]] goto leave; \
  if (!Warm(pool[cur]) && !runOn) [[unlikely]] goto leave; \
  DISPATCH()
#define FALL(cycles) STEP(2, cycles)
#include "threaded_ops.inc"

  // The jumps: the destination fixed first (a delayed one's before its
  // slot), RP set before the slot runs; the slot counts as an instruction of
  // its own within the branch's iteration, as the general loop counts it.
  {
    uint32_t target;
    bool call, delayed;
  op_Call:
    target = d->imm, call = true, delayed = false;
    goto jump;
  op_CallD:
    target = d->imm, call = true, delayed = true;
    goto jump;
  op_CallReg:
    target = r[d->ra], call = true, delayed = false;
    goto jump;
  op_CallRegD:
    target = r[d->ra], call = true, delayed = true;
    goto jump;
  op_Ret:
    target = e.rp, call = false, delayed = false;
    goto jump;
  op_RetD:
    target = e.rp, call = false, delayed = true;
    goto jump;
  op_Jmp:
    target = r[d->ra], call = false, delayed = false;
    goto jump;
  op_JmpD:
    target = r[d->ra], call = false, delayed = true;
  jump:
    // A label's destination is its imm; a register's, the one cached there.
    if (e.traceControl || d->target == 0 || d->imm != target) goto leave_before;
    Insn* slot = nullptr;
    if (delayed) {
      if (d->next == 0) goto leave_before;
      slot = &pool[d->next];
      if (!SlotRunsInline(*slot)) goto leave_before;
    }
    BEGIN();
    uint32_t cycles = d->cycles;
    if (delayed) {
      if (call) e.rp = pc + 4;
      cycles += kExecutors[slot->exec](e, *slot, pc + 4).cycles;
      e.instructionCount += 1;
    } else if (call) {
      e.rp = pc + 2;
    }
    cyc += cycles;
    pc = target;
    cur = d->target;
    // On in this loop: a call's body is reached from many places, and the
    // way back to the blocks costs more than it saves there.
    if (AbortRequested(e)) [[unlikely]] goto leave;
    DISPATCH();
  }

  // RETI as its executor makes it on plain memory: both words popped from
  // R15 before PS is loaded (its ILM rule), on at the address popped, whose
  // record the instruction keeps as a register jump keeps its destination's.
  // Inside a fast path no request is pending (the interrupt controller keeps
  // the fast paths to none), so that the new level and I accept nothing here.
  op_Reti: {
    const uint32_t sp = r[15];
    uint32_t target, ps;
    if (!TryReadData<kWord, false>(sp, &target) || !TryReadData<kWord, false>(sp + 4, &ps)) goto leave_before;
    const uint32_t idx = (d->target != 0 && d->imm == target) ? d->target : CodeIndexAt(PageOf(target), target);
    if (idx == 0 || idx == kNoCode) goto leave_before;
    BEGIN();
    if (e.traceControl & 0x08) [[unlikely]]
      TraceAppendAt(pc, target, cyc, uint16_t(d->opcode | 1));
    r[15] = sp + 8;
    LoadPsFromProgram(ps, e.ilm);
    d->imm = target;
    d->target = idx;
    cyc += d->cycles + 2;
    pc = target;
    cur = idx;
    if (AbortRequested(e)) [[unlikely]] goto leave;
    if (!Warm(pool[cur]) && !runOn) goto leave;
    DISPATCH();
  }
#undef OPL
#undef O
#undef REC
#undef BAIL
#undef STORED
#undef COVER
#undef TAKEN
#undef FALL
#undef DISPATCH
#undef BEGIN
#undef STEP

leave_before:
  // The instruction at cur has not run.
  last = false;
leave:
  if (last) {
    s.after = 1;
    s.afterCycles = uint32_t(cyc - lastStart);
  }
  s.cur = cur;
  s.pc = pc;
  s.remaining = remaining;
  s.lastCur = lastCur;
  s.lastPc = lastPc;
  s.cycles = cyc;
}


// ---------------------------------------------------------------- with the plug-in
namespace {

// The plug-in's hook by its number in the engine's list; 0x10000 (no
// halfword's) when it is not there.
uint32_t PluginHookNumber(const Engine& e) {
  for (size_t k = 1; k < e.hookList.size(); ++k)
    if (e.hookList[k] == e.pluginAccessHook) return uint32_t(k);
  return 0x10000;
}

// The page of an access the plug-in loop makes through the plug-in's
// events, or null when the general loop must make it: every halfword it
// touches present and readable (the guard's rule, for writes too), no data
// break, the plug-in's hook on it and nothing else special.
inline Page* PluginPage(Page* p, uint32_t a, uint32_t size, uint32_t number) {
  const uint32_t i = HalfIndex(a);
  if ((p->flags[i] & (kRead | kHasDataBreak | kSpecial)) != (kRead | kSpecial) || p->side[i].hook != number)
    return nullptr;
  if (size == 4) {
    const Page* q = PageOf(a + 2);
    if (!q || !(q->flags[HalfIndex(a + 2)] & kRead)) return nullptr;
  }
  return p;
}

constexpr uint32_t MaskOf(uint32_t size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// Memory as LoadMemory and StoreMemory take it, inline where the access
// stays in its page and (a store) the page holds no code.
template <uint32_t Size>
inline uint32_t LoadInline(Page* p, uint32_t a) {
  const uint32_t i = HalfIndex(a);
  if constexpr (Size == kWord) {
    if (i == kPageHalfwords - 1) [[unlikely]] return LoadMemory(p, a, Size);
    return DataWord(p, i);
  } else if constexpr (Size == kHalf) {
    return p->data[i];
  } else {
    return (a & 1) ? p->data[i] & 0xFF : p->data[i] >> 8;
  }
}
template <uint32_t Size>
inline void StoreInline(Page* p, uint32_t a, uint32_t value) {
  const uint32_t i = HalfIndex(a);
  const uint32_t cont = Size == kWord && i != kPageHalfwords - 1 ? FlagPair(p, i) & (kCont << 8 | kCont)
                                                                  : p->flags[i] & kCont;
  if (p->code || cont || (Size == kWord && i == kPageHalfwords - 1)) [[unlikely]] {
    StoreMemory(p, a, Size, value);
  } else if constexpr (Size == kWord) {
    StoreDataWord(p, i, value);
  } else if constexpr (Size == kHalf) {
    p->data[i] = uint16_t(value);
  } else {
    uint16_t& h = p->data[i];
    h = (a & 1) ? uint16_t((h & 0xFF00) | (value & 0xFF)) : uint16_t((value & 0xFF) << 8 | (h & 0xFF));
  }
}

// The access history bit, stored only when missing: a byte store each time
// made the store's wider read of the same flags wait for it.
inline void MarkHistory(Page* p, uint32_t a, uint8_t bit) {
  uint8_t& f = p->flags[HalfIndex(a)];
  if (!(f & bit)) f = uint8_t(f | bit);
}

// The records the plug-in loop hands the plug-in's events, one of each kind
// in the loop's frame: every field is written again before each call (a
// plug-in may have changed any of them), the value and wait slots they
// point to cleared, so that the bodies share one place instead of a record
// each (whose pointer fields the compiler kept apart for every body).
struct PluginRecords {
  YissInsRecord start;
  YissReadRecord read;
  YissWriteRecord write;
  uint32_t value, wait;
  void Start(uint32_t pc, uint32_t cycleLow) { start = YissInsRecord{pc, cycleLow}; }
  YissReadRecord* Read(uint32_t a, uint32_t size, uint32_t cycleLow, uint32_t v, uint32_t attr) {
    value = v;
    wait = 0;
    read = YissReadRecord{a, size, cycleLow, 0, &value, &wait, attr};
    return &read;
  }
  YissWriteRecord* Write(uint32_t a, uint32_t size, uint32_t v, uint32_t cycleLow, uint32_t attr) {
    wait = 0;
    write = YissWriteRecord{a, size, v, cycleLow, 0, &wait, attr};
    return &write;
  }
};

// A read of the simulated program on plain memory or through the plug-in's
// read event, as the slow path makes it: its access cycles, or false when
// the general loop must make it. A halfword with a hook is never plain: its
// page is looked up once.
template <uint32_t Size>
inline bool PluginRead(Engine& e, PluginRecords& rec, uint32_t number, uint32_t attr, uint32_t a, uint32_t* value,
                       uint32_t* cycles) {
  Page* p = PageOf(a);
  if (!p) return false;
  if (!(p->flags[HalfIndex(a)] & kSpecial)) {
    if (!TryReadData<Size, false>(a, value)) return false;
    *cycles = 1;
    return true;
  }
  if (!PluginPage(p, a, Size, number)) return false;
  const uint64_t generation = e.codeGeneration;
  const bool answered = e.pluginReadEvent(rec.Read(a, Size, uint32_t(e.cycleCount), 0, attr)) == 0;
  // The event may have unmapped the page or mapped it anew.
  if (e.codeGeneration != generation) [[unlikely]] p = PageAfterCallOut(a, Size);
  *value = answered ? rec.value & MaskOf(Size) : p ? LoadInline<Size>(p, a) : 0;
  if (p) MarkHistory(p, a, kAccRead);
  *cycles = rec.wait;
  return true;
}
// A write the same way (memory stays unwritten when the plug-in takes it).
template <uint32_t Size>
inline bool PluginWrite(Engine& e, PluginRecords& rec, uint32_t number, uint32_t attr, uint32_t a, uint32_t value,
                        uint32_t* cycles) {
  Page* p = PageOf(a);
  if (!p) return false;
  if (!(p->flags[HalfIndex(a)] & kSpecial)) {
    if (!TryWriteDataAt<Size, false>(a, value)) return false;
    *cycles = 1;
    return true;
  }
  if (!PluginPage(p, a, Size, number)) return false;
  value &= MaskOf(Size);
  MarkHistory(p, a, kAccWrite);
  const uint64_t generation = e.codeGeneration;
  if (e.pluginWriteEvent(rec.Write(a, Size, value, uint32_t(e.cycleCount), attr))) {
    if (e.codeGeneration != generation) [[unlikely]] p = PageAfterCallOut(a, Size);
    if (p) StoreInline<Size>(p, a, value);
  }
  *cycles = rec.wait;
  return true;
}

// The fetch reported to the hooks on the instruction's halfwords as the
// general loop reports it; the plug-in's own hook by its read event.
[[gnu::noinline]] void PluginFetch(Engine& e, const Insn& d, uint32_t a, uint32_t pluginNumber) {
  for (uint32_t k = 0; k < d.length; k += 2) {
    const uint32_t h = a + k;
    Page* q = PageOf(h);
    if (!q) continue;
    const uint32_t i = HalfIndex(h);
    if (!(q->flags[i] & kSpecial)) continue;
    const uint16_t number = q->side[i].hook;
    if (!number) continue;
    const uint32_t attr = (d.flags & kInsnRmw) ? 1 : 0;
    uint32_t wait = 0;
    if (number == pluginNumber) {
      uint32_t value = q->data[i] & 0xFF;
      YissReadRecord read{h, 1, uint32_t(e.cycleCount), 0, &value, &wait, attr};
      e.pluginReadEvent(&read);
    } else {
      uint32_t value = q->data[i];
      const AccessHook hook = e.hookList[number];
      const uint32_t r = hook(h, &value, 0x11, uint32_t(e.cycleCount), uint32_t(e.cycleCount >> 32), &wait, attr);
      // Another hook's result counts as cycles too (as in the general loop).
      if (hook != e.pluginAccessHook) e.cycleCount += r;
    }
    e.cycleCount += wait;
  }
}

// The common fetch inline: one halfword, the plug-in's own hook on it;
// false (nothing reported) for any other.
inline bool PluginFetchOne(Engine& e, PluginRecords& rec, const Insn& d, uint32_t a, uint32_t pluginNumber) {
  if (d.length != 2) return false;
  Page* q = e.pages[a >> 16];  // through the loop's engine register, not the global's address
  if (!q) return false;
  const uint32_t i = HalfIndex(a);
  if (!(q->flags[i] & kSpecial) || q->side[i].hook != pluginNumber) return false;
  e.pluginReadEvent(rec.Read(a, 1, uint32_t(e.cycleCount), q->data[i] & 0xFF, (d.flags & kInsnRmw) ? 1u : 0u));
  e.cycleCount += rec.wait;
  return true;
}

// A halfword of an access the executor may make itself with the plug-in
// bound: present and readable (no guard), no data break; both halfwords of
// a word.
inline bool Unguarded(uint32_t a, uint32_t size) {
  const Page* p = PageOf(a);
  if (!p || (p->flags[HalfIndex(a)] & (kRead | kHasDataBreak)) != kRead) return false;
  if (size != 4) return true;
  const Page* q = PageOf(a + 2);
  return q && (q->flags[HalfIndex(a + 2)] & kRead);
}
inline bool UnguardedWords(uint32_t a, uint32_t n, int32_t step) {
  for (uint32_t k = 0; k < n; ++k)
    if (!Unguarded(a + uint32_t(step) * k, 4)) return false;
  return true;
}

// True when the read-modify-write, stack, multiple or direct-address
// transfer at d may run through its executor inside the plug-in loop: its
// accesses (as the registers stand before it) can neither stop it guarded
// nor meet a data break, so that it makes them through the hooks exactly as
// the general loop would, and returns.
bool PluginExecutable(const Engine& e, const Insn& d) {
  const uint32_t* r = e.r;
  switch (d.exec) {
    case kExAndMem: case kExOrMem: case kExEorMem: return Unguarded(r[d.rb], 4);
    case kExAndhMem: case kExOrhMem: case kExEorhMem: return Unguarded(r[d.rb], 2);
    case kExAndbMem: case kExOrbMem: case kExEorbMem: return Unguarded(r[d.rb], 1);
    case kExBand: case kExBor: case kExBeor: case kExBtst: return Unguarded(r[d.ra], 1);
    case kExStPush: case kExStPushDedicated: case kExEnter: return Unguarded(r[15] - 4, 4);
    case kExLdPop: case kExLdPopDedicated: return Unguarded(r[15], 4);
    case kExLeave: return Unguarded(r[14], 4);
    case kExLdm0: case kExLdm1: return UnguardedWords(r[15], uint32_t(__builtin_popcount(d.imm & 0xFF)), 4);
    case kExStm0: case kExStm1:
      return UnguardedWords(r[15] - 4, uint32_t(__builtin_popcount(d.imm & 0xFF)), -4);
    case kExDmovDirR13Inc: return Unguarded(d.imm, 4) && Unguarded(r[13], 4);
    case kExDmovhDirR13Inc: return Unguarded(d.imm, 2) && Unguarded(r[13], 2);
    case kExDmovbDirR13Inc: return Unguarded(d.imm, 1) && Unguarded(r[13], 1);
    case kExDmovR13IncDir: return Unguarded(r[13], 4) && Unguarded(d.imm, 4);
    case kExDmovhR13IncDir: return Unguarded(r[13], 2) && Unguarded(d.imm, 2);
    case kExDmovbR13IncDir: return Unguarded(r[13], 1) && Unguarded(d.imm, 1);
    case kExDmovDirPush: return Unguarded(d.imm, 4) && Unguarded(r[15] - 4, 4);
    case kExDmovPopDir: return Unguarded(r[15], 4) && Unguarded(d.imm, 4);
    case kExLdPopPs: return Unguarded(r[15], 4);
    case kExStPushPs: return Unguarded(r[15] - 4, 4);
    // The write goes where Rj points after the read: not known before when Rj is Ri.
    case kExXchb: return d.ra != d.rb && Unguarded(r[d.ra], 1);
    default: return false;
  }
}

// The plug-in loop's slots: the threaded loop's, and the read-modify-write
// instructions, XCHB and the pop and push of PS through their executor
// (slot kTsCount).
struct PluginSlotTable {
  uint8_t slot[kExecutorCount] = {};
  constexpr PluginSlotTable() {
    for (uint32_t k = 0; k < kExecutorCount; ++k) slot[k] = kSlots.slot[k];
    for (uint16_t exec : {kExAndMem, kExAndhMem, kExAndbMem, kExOrMem, kExOrhMem, kExOrbMem, kExEorMem, kExEorhMem,
                          kExEorbMem, kExBand, kExBor, kExBeor, kExBtst, kExXchb, kExLdPopPs, kExStPushPs})
      slot[exec] = kTsCount;
  }
};
constexpr PluginSlotTable kPluginSlots;

// True when a taken branch's target should leave the plug-in loop for the
// plug-in blocks' machine code: it has some whose runs stay in machine
// code, or is reached often enough to get some (below).
bool PluginCodeAt(uint32_t cur);

// Bounded: a timed request falls due within the slice, so that each
// instruction is checked against the time left; without one, the checks
// are not made at all.
template <bool Bounded>
void RunPluginLoop(Engine& e, ThreadedState& s) {
  static const void* const kJump[kTsCount + 1] = {
      &&leave,
#define KZFS_TS(n) &&pop_##n,
      KZFS_THREADED_SLOTS(KZFS_TS)
#undef KZFS_TS
      &&pop_Exec,
  };
  // The label of each executor's slot, one load a dispatch.
  struct ByExec {
    const void* label[kExecutorCount];
  };
  static const ByExec kByExec = [] {
    ByExec t{};
    for (uint32_t k = 0; k < kExecutorCount; ++k) t.label[k] = kJump[kPluginSlots.slot[k]];
    return t;
  }();
  const uint32_t budget = s.remaining;
  Insn* const pool = e.pool;
  uint32_t* const r = e.r;
  uint32_t cur = s.cur, pc = s.pc, lastCur = s.lastCur, lastPc = s.lastPc;
  // The count left lives in the engine only: what a call-back or an unwind
  // reads there is always current, and the loop keeps one register less
  // across the plug-in's calls.
  uint32_t& remaining = e.runRemaining;
  remaining = s.remaining;
  uint32_t prevCur = lastCur, prevPc = lastPc, insnCycles = 0;
  // The cycle count too: the plug-in's events read and change it there (a
  // local copy cost a store and a load around every call).
  uint64_t& cyc = e.cycleCount;
  cyc = s.cycles;
  uint64_t elapsed = 0;
  // The interrupt controller's time left before its next timed request falls due.
  const uint64_t span = s.cycleLimit == ~uint64_t(0) ? ~uint64_t(0) : s.cycleLimit - s.cycles;
  const uint32_t work = e.interruptWork;
  const uint32_t pluginHook = PluginHookNumber(e);
  // An event that unmapped everything took the records the loop holds (the
  // general loop stops the run there).
  const uint64_t releases = e.poolReleases;
  PluginRecords rec;
  Insn* d = &pool[cur];
  uint16_t exec;
  uint32_t v, w;
  s.after = 0;

#define DISPATCH()                                                                  \
  do {                                                                              \
    d = &pool[cur];                                                                 \
    if (d->flags & (kInsnBreak | kInsnResolve)) [[unlikely]] goto leave;            \
    if (remaining == 0) [[unlikely]] goto leave;                                    \
    if (Bounded && elapsed + ThreadedMaxCycles(*d) >= span) [[unlikely]] goto leave; \
    exec = d->exec;                                                                 \
    goto* kByExec.label[exec];                                                      \
  } while (0)
  // The start event, then the fetch; a plug-in that changed the
  // instruction (or unmapped everything) meanwhile hands it to the general loop.
#define BEGIN()                                                        \
  prevCur = lastCur;                                                   \
  prevPc = lastPc;                                                     \
  --remaining;                                                         \
  lastCur = cur;                                                       \
  lastPc = pc;                                                         \
  e.insnAddress = pc;                                                  \
  e.cur = cur;                                                         \
  rec.Start(pc, uint32_t(cyc));                                        \
  e.pluginInsStart(&rec.start);                                        \
  if ((d->exec != exec) | (e.poolReleases != releases)) [[unlikely]] HANDBACK(1); \
  if (d->flags & kInsnFetchHook) {                                     \
    if (!PluginFetchOne(e, rec, *d, pc, pluginHook)) PluginFetch(e, *d, pc, pluginHook); \
    if ((d->exec != exec) | (e.poolReleases != releases)) [[unlikely]] HANDBACK(2); \
  }                                                                    \
  e.pc = pc + d->length
#define HANDBACK(level)      \
  do {                       \
    ++remaining;             \
    lastCur = prevCur;       \
    lastPc = prevPc;         \
    e.pluginResume = (level); \
    goto leave;              \
  } while (0)
  // The end event, then what the general loop would look at after it.
#define ENDED(cycles)                                                                            \
  insnCycles = (cycles);                                                                         \
  cyc += insnCycles;                                                                             \
  elapsed += insnCycles;                                                                         \
  e.pluginInsEnd(uint32_t(cyc));                                                                 \
  if ((e.stopRequest | e.abortRequested | e.standbyState | (e.interruptWork ^ work)) ||                  \
      (e.poolReleases != releases) || (Bounded && elapsed >= span)) [[unlikely]] {                         \
    s.after = 1;                                                                                 \
    s.afterCycles = insnCycles;                                                                  \
    goto leave;                                                                                  \
  }
#define STEP(len, cycles) \
  pc += (len);            \
  cur = d->next;          \
  ENDED(cycles);          \
  DISPATCH()

  DISPATCH();

#define OPL(name) pop_##name
#define O d
#define REC (*d)
#define BAIL() HANDBACK(2)
#define STORED() (void)0
#define COVER(bits) d->cover |= (bits)
#define TAKEN(cycles)                                            \
  pc = d->imm;                                                   \
  cur = d->target;                                               \
  ENDED(cycles);                                                 \
  if (PluginCodeAt(cur)) [[unlikely]] goto leave;                \
  DISPATCH()
#define FALL(cycles) STEP(2, cycles)
#define KZFS_OWN_ACCESS
  // The access after the start event and the fetch, as the executor makes it.
#define KZFS_LOAD(name, Size, address, reg)                          \
  OPL(name) : {                                                      \
    BEGIN();                                                         \
    if (!PluginRead<Size>(e, rec, pluginHook, d->flags & kInsnRmw ? 1 : 0, (address), &v, &w)) [[unlikely]] BAIL(); \
    r[reg] = v;                                                      \
    STEP(2, w);                                                      \
  }
#define KZFS_STORE(name, Size, address, reg)                              \
  OPL(name) : {                                                           \
    BEGIN();                                                              \
    if (!PluginWrite<Size>(e, rec, pluginHook, d->flags & kInsnRmw ? 1 : 0, (address), r[reg], &w)) [[unlikely]] BAIL(); \
    STEP(2, w);                                                           \
  }
  // Through their call when their accesses (if any) are plain; else the
  // stack, multiple and direct-address transfers through their executor,
  // which makes the accesses through the hooks, as the read-modify-write
  // instructions are. An unwind that a plug-in's call-back brings about
  // anyway (a register it changed between two accesses) leaves with the
  // instructions before it accounted for.
pop_Fast : {
  BEGIN();
  if (FastOpOf(REC.exec)(e, REC, &w)) [[likely]] {
    STEP(REC.length, w);
  }
  goto pexec;
}
pop_Exec:
  BEGIN();
pexec : {
  if (!PluginExecutable(e, REC)) [[unlikely]] BAIL();
  Next n;
  try {
    n = kExecutors[exec](e, REC, pc + REC.length);
  } catch (const Unwind&) {
    if (work) FastPathRan(budget - remaining - 1, elapsed);
    throw;
  }
  pc = uint32_t(n.pc);
  cur = n.cur;
  ENDED(n.cycles);
  DISPATCH();
}
#include "threaded_ops.inc"
#undef KZFS_OWN_ACCESS
  // Calls, returns and jumps once their destination's record is linked, a
  // delayed one with a slot of the register instructions, as in the loop
  // without the plug-in: between their start and end events, the slot run
  // within them (the general loop reports neither its fetch nor events of
  // its own). The destination is read after the start event, which may
  // change registers; one other than the cached destination is handed back.
  {
    bool call, delayed;
    uint32_t target;
  pop_Call:
    call = true, delayed = false;
    goto pjump;
  pop_CallD:
    call = true, delayed = true;
    goto pjump;
  pop_CallReg:
    call = true, delayed = false;
    goto pjump;
  pop_CallRegD:
    call = true, delayed = true;
    goto pjump;
  pop_Ret:
    call = false, delayed = false;
    goto pjump;
  pop_RetD:
    call = false, delayed = true;
    goto pjump;
  pop_Jmp:
    call = false, delayed = false;
    goto pjump;
  pop_JmpD:
    call = false, delayed = true;
  pjump:
    if (d->target == 0) goto leave;
    Insn* slot = nullptr;
    if (delayed) {
      if (d->next == 0) goto leave;
      slot = &pool[d->next];
      if (!SlotRunsInline(*slot)) goto leave;
    }
    BEGIN();
    switch (exec) {
      case kExCall: case kExCallD: target = d->imm; break;
      case kExRet: case kExRetD: target = e.rp; break;
      default: target = r[d->ra]; break;
    }
    if (d->imm != target) [[unlikely]] HANDBACK(2);
    // The events may have written over the slot (its record then waits to
    // be decoded again): the general loop runs it.
    if (delayed && !SlotRunsInline(*slot)) [[unlikely]] HANDBACK(2);
    uint32_t cycles = d->cycles;
    if (delayed) {
      if (call) e.rp = pc + 4;
      cycles += kExecutors[slot->exec](e, *slot, pc + 4).cycles;
      e.instructionCount += 1;
      e.pc = pc + 4;
    } else if (call) {
      e.rp = pc + 2;
    }
    // The PC the end event finds, as the executors leave it: past the slot
    // of a delayed call to a label, the destination of the others.
    if (exec != kExCall && exec != kExCallD) e.stoppedPc = e.pc = target;
    pc = target;
    cur = d->target;
    ENDED(cycles);
    DISPATCH();
  }
#undef OPL
#undef O
#undef REC
#undef BAIL
#undef STORED
#undef COVER
#undef TAKEN
#undef FALL
#undef DISPATCH
#undef BEGIN
#undef HANDBACK
#undef ENDED
#undef STEP

leave:
  s.cur = cur;
  s.pc = pc;
  s.remaining = remaining;
  s.lastCur = lastCur;
  s.lastPc = lastPc;
  s.cycles = cyc;
  s.elapsed = elapsed;
}

}  // namespace

bool RunPluginCode(Engine& e, ThreadedState& s);

void RunPluginThreaded(Engine& e, ThreadedState& s) {
  if (RunPluginCode(e, s)) return;
  if (s.cycleLimit == ~uint64_t(0))
    RunPluginLoop<false>(e, s);
  else
    RunPluginLoop<true>(e, s);
}

// ---------------------------------------------------------------- translated blocks
// A block is the straight run of threaded instructions from an entry record,
// copied into one array of operations that name their body's label: up to
// kBlockMax instructions, ended by a conditional branch or by an end
// operation that continues at the next record. The general loop checks
// code breaks, pending look-ups and fetch hooks before an instruction; a
// block holds no record that needs them, so the checks happen once, when it
// is made. A block runs only when the count left covers it whole (a slice
// ending inside it runs through the threaded loop), and its successors are
// chained once seen. Anything that may change decoded code, links, breaks or
// fetch hooks bumps the engine's code generation, and every block goes.
namespace {

constexpr uint32_t kBlockMax = 64;
constexpr size_t kArenaSize = size_t(32) << 20;
constexpr uint32_t kDirectSize = 4096;

struct BlockCache {
  uint8_t* arena = nullptr;
  size_t used = 0;
  bool unavailable = false;
  uint64_t generation = 0;
  uint32_t traced = 0;  // the trace form the blocks were made for (TraceForm)
  std::vector<uint32_t> entries;
  std::vector<uint32_t> slots;  // the delay slots the blocks' machine code copied
  std::unordered_map<uint32_t, Block*> byEntry;
  Block* direct[kDirectSize] = {};
  Block** pending = nullptr;  // the edge the last run left by, to chain to its successor
  uint32_t pendingIdx = 0;
  const void* const* bodies = nullptr;  // label of each slot; [0] is the end operation
};
BlockCache cache;

void Flush(Engine& e) {
  for (uint32_t idx : cache.entries) {
    if (idx < e.poolUsed) e.pool[idx].spare = 0;
    cache.direct[idx % kDirectSize] = nullptr;
  }
  // The records the blocks copied.
  for (size_t at = 0; at < cache.used;) {
    Block* b = reinterpret_cast<Block*>(cache.arena + at);
    const BlockOp* o = OpsOf(b);
    for (uint32_t k = 0; k < b->count; ++k)
      if (o[k].idx < e.poolUsed) e.pool[o[k].idx].flags &= uint8_t(~kInsnInBlock);
    at += BlockBytes(b);
  }
  for (uint32_t idx : cache.slots)
    if (idx < e.poolUsed) e.pool[idx].flags &= uint8_t(~kInsnInBlock);
  cache.slots.clear();
  cache.entries.clear();
  cache.byEntry.clear();
  cache.used = 0;
  JitFlush();
  cache.pending = nullptr;
  cache.generation = e.codeGeneration;
  cache.traced = TraceForm(e);
}

void RunBlocks(Engine& e, ThreadedState& s, Block* b);

bool IsBranch(uint16_t exec) { return exec >= kExBra && exec <= kExBhi; }
bool Delayed(uint16_t exec) {
  return exec == kExCallD || exec == kExCallRegD || exec == kExRetD || exec == kExJmpD;
}

// A conditional branch (at pc, op n - 1 of its block) skips forward over a
// few instructions a block can hold: the block takes them and the branch
// becomes a jump inside its machine code (which records it in the flow
// trace when taken).
constexpr uint32_t kSkipMax = 6;
bool SkipsInside(const Engine& e, const Insn& d, uint32_t pc, uint32_t n) {
  if (d.exec < kExBeq || d.imm <= pc || !JitReady()) return false;
  uint32_t at = pc + d.length, cur = d.next, count = 0;
  while (at < d.imm) {
    if (cur == 0 || ++count > kSkipMax) return false;
    const Insn& s = e.pool[cur];
    if (!ThreadedExecutor(s.exec) || IsJumpExec(s.exec) || IsBranch(s.exec) ||
        (s.flags & (kLeaveFlags | kInsnRewritten)) || !JitSupports(s.exec))
      return false;
    at += s.length;
    cur = s.next;
  }
  return at == d.imm && count > 0 && n + count + 1 < kBlockMax;
}

// A call, return or jump ends a block, run by its machine code, when the
// flow trace is off (the code records no jumps), a call to a label has its
// destination's record and a delayed one a slot the code can copy.
bool JumpEndsBlock(const Engine& e, const Insn& d) {
  if (e.traceControl) return false;
  if ((d.exec == kExCall || d.exec == kExCallD) && d.target == 0) return false;
  if (!Delayed(d.exec)) return true;
  if (d.next == 0) return false;
  const Insn& slot = e.pool[d.next];
  return SlotRunsInline(slot) && JitSupports(slot.exec) && !(slot.flags & kInsnRewritten);
}

// A trace goes on through a forward conditional branch (at pc, op n - 1)
// along its way not taken, the way a loop's body goes on, when every
// operation so far has machine code (the block runner leaves before such a
// branch; the code records the branch in the flow trace when taken).
bool TraceGoesOn(const Insn& d, uint32_t pc, uint32_t n, const uint16_t* execs) {
  if (d.exec < kExBeq || d.imm <= pc || d.next == 0 || n + 1 >= kBlockMax || !JitReady()) return false;
  for (uint32_t k = 0; k < n; ++k)
    if (!JitSupports(execs[k])) return false;
  return true;
}

Block* Translate(Engine& e, uint32_t entry, uint32_t pc) {
  if (cache.unavailable) return nullptr;
  if (!cache.arena) {
    void* p = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      cache.unavailable = true;
      return nullptr;
    }
    cache.arena = static_cast<uint8_t*>(p);
    ThreadedState none{};
    RunBlocks(e, none, nullptr);
  }
  constexpr size_t kLargest = sizeof(Block) + (kBlockMax + 1) * sizeof(BlockOp) + kBlockMax * sizeof(Block*);
  if (cache.used + kLargest > kArenaSize || JitFull()) Flush(e);
  Block* b = reinterpret_cast<Block*>(cache.arena + cache.used);
  BlockOp* o = OpsOf(b);
  uint32_t n = 0, cur = entry;
  bool branch = false;
  uint16_t execs[kBlockMax];
  uint32_t maxCycles = 0, sides = 0;
  uint64_t sideMask = 0;
  while (n < kBlockMax && cur != 0) {
    const Insn& d = e.pool[cur];
    if (!ThreadedExecutor(d.exec) || (d.flags & (kLeaveFlags | kInsnRewritten))) break;
    // Past a side exit only what the machine code makes.
    if (sides && !JitSupports(d.exec)) break;
    const bool jump = IsJumpExec(d.exec);
    if (jump && !JumpEndsBlock(e, d)) break;
    execs[n] = d.exec;
    maxCycles += ThreadedMaxCycles(d);
    e.pool[cur].flags |= kInsnInBlock;
    o[n++] = BlockOp{cache.bodies[kSlots.slot[d.exec]], d.imm, cur, pc, d.ra, d.rb, d.cycles, d.length};
    if (jump && Delayed(d.exec)) {
      // The machine code copies the slot: a store over it drops the blocks.
      e.pool[d.next].flags |= kInsnInBlock;
      cache.slots.push_back(d.next);
    }
    if (IsBranch(d.exec) && !jump && SkipsInside(e, d, pc, n)) {
      // The block goes on through the instructions it skips; without
      // machine code the block runner leaves before it.
      o[n - 1].body = cache.bodies[kTsCount];
      pc += d.length;
      cur = d.next;
      continue;
    }
    if (IsBranch(d.exec) && !jump && TraceGoesOn(d, pc, n, execs)) {
      o[n - 1].body = cache.bodies[kTsCount];
      sideMask |= uint64_t(1) << (n - 1);
      ++sides;
      pc += d.length;
      cur = d.next;
      continue;
    }
    if (IsBranch(d.exec) || jump) {
      branch = true;
      break;
    }
    pc += d.length;
    cur = d.next;
  }
  if (n == 0) return nullptr;
  if (!branch) o[n] = BlockOp{cache.bodies[0], 0, cur, pc, 0, 0, 0, 0};
  b->entry = entry;
  b->count = n;
  b->branch = branch ? 1 : 0;
  b->maxCycles = maxCycles;
  b->taken = b->fall = nullptr;
  b->code = nullptr;
  b->entryPc = o[0].pc;
  b->sides = sides;
  b->sideMask = sideMask;
  std::fill_n(SidesOf(b), sides, nullptr);
  cache.used += BlockBytes(b);
  b->code = JitCompile(b, execs);
  if (b->code) JitNoteEntry(b);
  cache.entries.push_back(entry);
  cache.byEntry[entry] = b;
  cache.direct[entry % kDirectSize] = b;
  e.pool[entry].spare = kHasBlock;
  return b;
}

Block* Find(uint32_t entry) {
  Block* b = cache.direct[entry % kDirectSize];
  if (b && b->entry == entry) return b;
  auto it = cache.byEntry.find(entry);
  if (it == cache.byEntry.end()) return nullptr;
  cache.direct[entry % kDirectSize] = it->second;
  return it->second;
}

void RunBlocks(Engine& e, ThreadedState& s, Block* b) {
  // The last: a branch that skips inside its block (the runner leaves before it).
  static const void* const kBodies[kTsCount + 1] = {
      &&block_end,
#define KZFS_TS(n) &&bop_##n,
      KZFS_THREADED_SLOTS(KZFS_TS)
#undef KZFS_TS
      &&exit_before,
  };
  if (!b) {
    cache.bodies = kBodies;
    return;
  }
  Insn* const pool = e.pool;
  uint32_t* const r = e.r;
  const uint64_t generation = e.codeGeneration;
  uint32_t remaining = s.remaining - b->count, lastCur = s.lastCur, lastPc = s.lastPc, nextIdx, nextPc;
  uint64_t cyc = s.cycles;
  const uint64_t cycleLimit = s.cycleLimit;
  BlockOp* o = OpsOf(b);
  const BlockOp* prev;
  Block** edge;
  uint32_t v;
  goto* o->body;

#define OPL(name) bop_##name
#define O o
#define REC (pool[o->idx])
#define BEGIN() (void)0
#define BAIL() goto exit_before
#define STEP(len, cycles) \
  cyc += (cycles);        \
  ++o;                    \
  goto* o->body
  // A store that changed decoded code ends the block after it.
#define STORED()                                           \
  if (e.codeGeneration != generation) [[unlikely]] {       \
    cyc += 1;                                              \
    ++o;                                                   \
    goto exit_before;                                      \
  }
#define COVER(bits) pool[o->idx].cover |= (bits)
#define TAKEN(cycles)                                                     \
  if (e.traceControl) [[unlikely]]                                        \
    TraceAppendAt(o->pc, o->imm, cyc, uint16_t(pool[o->idx].opcode | 1)); \
  cyc += (cycles);                                                        \
  nextIdx = pool[o->idx].target;                                          \
  nextPc = o->imm;               \
  prev = o;                      \
  edge = &b->taken;              \
  goto chain
#define FALL(cycles)           \
  cyc += (cycles);             \
  nextIdx = pool[o->idx].next; \
  nextPc = o->pc + 2;          \
  prev = o;                    \
  edge = &b->fall;             \
  goto chain
#include "threaded_ops.inc"
  // The jumps never enter a block.
#define KZFS_TS(n) bop_##n:
  KZFS_THREADED_JUMPS(KZFS_TS)
#undef KZFS_TS
  goto exit_before;
#undef OPL
#undef O
#undef REC
#undef BEGIN
#undef BAIL
#undef STEP
#undef STORED
#undef COVER
#undef TAKEN
#undef FALL

block_end:
  nextIdx = o->idx;
  nextPc = o->pc;
  prev = o - 1;
  edge = &b->fall;
chain:
  if (Block* n = *edge;
      n && n->entry == nextIdx && remaining >= n->count && cyc + n->maxCycles < cycleLimit && !AbortRequested(e)) {
    lastCur = prev->idx;
    lastPc = prev->pc;
    b = n;
    remaining -= n->count;
    o = OpsOf(n);
    goto* o->body;
  }
  s.cur = nextIdx;
  s.pc = nextPc;
  s.lastCur = prev->idx;
  s.lastPc = prev->pc;
  s.remaining = remaining;
  s.cycles = cyc;
  cache.pending = edge;
  cache.pendingIdx = nextIdx;
  return;

exit_before:
  // o has not run: the count goes back for it and what follows in the block.
  remaining += b->count - uint32_t(o - OpsOf(b));
  s.cur = o->idx;
  s.pc = o->pc;
  if (o != OpsOf(b)) {
    lastCur = o[-1].idx;
    lastPc = o[-1].pc;
  }
  s.lastCur = lastCur;
  s.lastPc = lastPc;
  s.remaining = remaining;
  s.cycles = cyc;
  cache.pending = nullptr;
}

// In static storage, not on the stack: the code reads the cycle limit from
// it in its loops, and a stack address that happens to share its low 12
// bits with the engine's flags the code stores makes each of those reads
// wait on the stores (a quarter slower, in some runs and not others).
JitRegs codeRegs;

// The cycle limit is also the code's abort check: an abort sets it to 0.
// Both sides store then load (sequentially consistent), so that an abort
// asked for while a run starts is seen by one of them.
void SetCodeCycleLimit(uint64_t limit) {
  std::atomic_ref<uint64_t>(codeRegs.cycleLimit).store(limit, std::memory_order_seq_cst);
}

// The same through the block's machine code; the exits are the block runner's.
void RunMachineCode(Engine& e, ThreadedState& s, Block* first) {
  // Every word but the cycle limit, which an abort may be storing now.
  JitRegs& r = codeRegs;
  r.engine = &e, r.cycles = s.cycles, r.remaining = s.remaining - first->count, r.jumpTarget = 0;
  r.block = first, r.previous = nullptr, r.lazyA = r.lazyB = r.lazyOn = 0;
  SetCodeCycleLimit(s.cycleLimit);
  if (AbortFlag(e).load(std::memory_order_seq_cst)) SetCodeCycleLimit(0);
  const uint32_t code = JitRun(&codeRegs);
  Block* const b = codeRegs.block;
  const BlockOp* const ops = OpsOf(b);
  uint32_t remaining = codeRegs.remaining;
  s.cycles = codeRegs.cycles;
  if (code == kJitJump) {
    // A block starts at the destination: its record is there.
    const BlockOp* last = &ops[b->count - 1];
    const uint32_t idx = CodeIndexAt(PageOf(codeRegs.jumpTarget), codeRegs.jumpTarget);
    s.cur = idx == kNoCode ? 0 : idx;
    s.pc = codeRegs.jumpTarget;
    s.lastCur = last->idx;
    s.lastPc = last->pc;
    s.remaining = remaining;
    cache.pending = nullptr;
    return;
  }
  if (code & kJitSide) {
    // The branch at op k taken, its way out of the trace.
    const BlockOp& at = ops[code & 0xFF];
    s.cur = e.pool[at.idx].target;
    s.pc = at.imm;
    s.lastCur = at.idx;
    s.lastPc = at.pc;
    s.remaining = remaining;
    cache.pending = &SidesOf(b)[(code >> 8) & 0xFF];
    cache.pendingIdx = s.cur;
    return;
  }
  if (code == kJitTaken || code == kJitFall) {
    const BlockOp* last = &ops[b->count - 1];
    if (code == kJitTaken) {
      s.cur = e.pool[last->idx].target;
      s.pc = last->imm;
    } else if (b->branch) {
      s.cur = e.pool[last->idx].next;
      s.pc = last->pc + 2;
    } else {
      s.cur = ops[b->count].idx;
      s.pc = ops[b->count].pc;
    }
    s.lastCur = last->idx;
    s.lastPc = last->pc;
    s.remaining = remaining;
    cache.pending = code == kJitTaken ? &b->taken : &b->fall;
    cache.pendingIdx = s.cur;
    return;
  }
  // Before operation `code`, which has not run.
  remaining += b->count - code;
  s.cur = ops[code].idx;
  s.pc = ops[code].pc;
  if (code > 0) {
    s.lastCur = ops[code - 1].idx;
    s.lastPc = ops[code - 1].pc;
  } else if (codeRegs.previous) {
    s.lastCur = codeRegs.previous->idx;
    s.lastPc = codeRegs.previous->pc;
  }
  s.remaining = remaining;
  cache.pending = nullptr;
}

}  // namespace

void NoteAbort() { SetCodeCycleLimit(0); }

bool RunTranslated(Engine& e, ThreadedState& s) {
  // Machine code records taken branches only when made with the trace on,
  // in the form of the cycle count's range.
  if (cache.generation != e.codeGeneration || cache.traced != TraceForm(e)) Flush(e);
  Insn& d = e.pool[s.cur];
  Block* b = nullptr;
  if (d.spare == kNoBlock) {
    // nothing to run
  } else if (d.spare == kHasBlock) {
    b = Find(s.cur);
    if (!b) d.spare = 0;
  } else if (d.spare + 1 < kHotCount) {
    ++d.spare;
  } else {
    b = Translate(e, s.cur, s.pc);
    if (!b) {
      d.spare = kNoBlock;
      cache.entries.push_back(s.cur);
    }
  }
  if (!b) {
    cache.pending = nullptr;
    return false;
  }
  if (cache.pending && cache.pendingIdx == s.cur) *cache.pending = b;
  cache.pending = nullptr;
  if (b->count > s.remaining || s.cycles + b->maxCycles >= s.cycleLimit) {
    s.blockTooLong = true;
    return false;
  }
  if (b->code && JitUsable()) RunMachineCode(e, s, b);
  else RunBlocks(e, s, b);
  return true;
}

// The general loop's checks before a fast path, between two turns: the one
// that handed back wants the steps after its last instruction, or the next
// one a look-up, a code break or a fetch report, or the run a stop.
void RunFastPaths(Engine& e, ThreadedState& s) {
  for (;;) {
    const uint32_t before = s.remaining;
    s.blockTooLong = false;
    if (!RunTranslated(e, s)) RunThreaded(e, s);
    if (s.remaining == before || s.remaining == 0 || s.after || s.cur == 0) return;
    const Insn& next = e.pool[s.cur];
    if ((next.flags & kLeaveFlags) || !ThreadedRuns(next.exec) || e.stopRequest || AbortRequested(e)) return;
  }
}

// ---------------------------------------------------------------- plug-in blocks
// With the plug-in bound, a straight run of the instructions the plug-in
// loop makes inline (loads and stores, the stack and frame instructions,
// register moves and arithmetic, the logical and shift operations,
// extensions; on through a conditional branch's way not taken, up to a
// branch always or never taken or one back to its start, a call, a return
// or a jump) runs as machine code that makes the plug-in's calls itself,
// and goes on into the block where its last instruction, or a branch before
// it taken, went. The code leaves where the
// plug-in loop hands back or leaves; the rest of the plug-in loop's work
// (the instructions through their executor, fetches another hook than the
// plug-in's reports) stays with it.
namespace {

constexpr uint32_t kPluginBlockMax = 32, kPluginDirect = 4096;
static_assert((kPluginDirect & (kPluginDirect - 1)) == 0, "the code takes the entry record modulo by a mask");
constexpr uint8_t kPluginHot = 8, kPluginCuts = 4;

// The chain record's code null: no code can start here.
struct PluginBlock : PluginChain {
  bool loops;        // its last instruction a branch back to its first
  // Bit k: op k a conditional branch before the last (the block runs on
  // through its way not taken; the code leaves by the taken one).
  uint32_t branches = 0;
  // Times a run of blocks from this one ended at an instruction the plug-in
  // loop makes: past a few, a taken branch no longer leaves that loop for it.
  uint8_t cut = 0;
  std::vector<PluginOp> ops;
};
struct PluginCode {
  uint64_t generation = ~uint64_t(0), epoch = ~uint64_t(0);
  uint32_t hook = 0x10000;  // the plug-in's hook number
  bool off = false;         // no machine code can be had, or switched off
  bool unwanted = false;    // switched off
  uint64_t runs = 0;
  std::vector<std::unique_ptr<PluginBlock>> blocks;
  std::unordered_map<uint32_t, PluginBlock*> byEntry;
  // By entry record modulo the size; the code reads it to go on from block to block.
  PluginChain* direct[kPluginDirect] = {};
  uint8_t hot[kPluginDirect] = {};
};
PluginCode pluginCode;

// The block that starts at a record, or null.
PluginBlock* FindPluginBlock(uint32_t cur) {
  PluginChain*& b = pluginCode.direct[cur % kPluginDirect];
  if (b && b->entry == cur) return static_cast<PluginBlock*>(b);
  const auto it = pluginCode.byEntry.find(cur);
  if (it == pluginCode.byEntry.end()) return nullptr;
  b = it->second;
  return it->second;
}

bool PluginCodeAt(uint32_t cur) {
  if (pluginCode.off) return false;
  const PluginBlock* b = static_cast<const PluginBlock*>(pluginCode.direct[cur % kPluginDirect]);
  // Only a run that stays in machine code is worth the way through the
  // general loop: one soon left for an instruction the plug-in loop makes
  // costs that way twice.
  auto worth = [](const PluginBlock* f) { return f->code && (f->loops || f->cut < kPluginCuts); };
  if (b && b->entry == cur) return worth(b);
  uint8_t& h = pluginCode.hot[cur % kPluginDirect];
  if (h + 1 < kPluginHot) {
    ++h;
    return false;
  }
  // Made, its slot since taken by another.
  if (const PluginBlock* f = FindPluginBlock(cur)) return worth(f);
  return true;
}

// The loads and stores of the plug-in blocks as the plug-in loop makes
// them, one function each: the access's cycles, or ~0u to hand it back.
#define O d
#define KZFS_LOAD(name, Size, address, reg)                                                                 \
  uint32_t PluginCode##name(Insn* d) {                                                                      \
    Engine& e = g;                                                                                          \
    uint32_t* const r = e.r;                                                                                \
    PluginRecords rec;                                                                                      \
    uint32_t v, w;                                                                                          \
    if (!PluginRead<Size>(e, rec, pluginCode.hook, (d->flags & kInsnRmw) ? 1 : 0, (address), &v, &w)) return ~0u; \
    r[reg] = v;                                                                                             \
    return w;                                                                                               \
  }
#define KZFS_STORE(name, Size, address, reg)                                                                   \
  uint32_t PluginCode##name(Insn* d) {                                                                         \
    Engine& e = g;                                                                                             \
    uint32_t* const r = e.r;                                                                                   \
    PluginRecords rec;                                                                                         \
    uint32_t w;                                                                                                \
    if (!PluginWrite<Size>(e, rec, pluginCode.hook, (d->flags & kInsnRmw) ? 1 : 0, (address), r[reg], &w)) return ~0u; \
    return w;                                                                                                  \
  }
#define KZFS_PLUGIN_ACCESSES(L, S)                                                                                 \
  L(LdR14, kWord, r[14] + O->imm, O->ra) S(StR14, kWord, r[14] + O->imm, O->ra)                                    \
  L(LduhR14, kHalf, r[14] + O->imm, O->ra) S(SthR14, kHalf, r[14] + O->imm, O->ra)                                 \
  L(LdubR14, kByte, r[14] + O->imm, O->ra) S(StbR14, kByte, r[14] + O->imm, O->ra)                                 \
  L(LdR13, kWord, r[13] + r[O->ra], O->rb) S(StR13, kWord, r[13] + r[O->ra], O->rb)                                \
  L(LduhR13, kHalf, r[13] + r[O->ra], O->rb) S(SthR13, kHalf, r[13] + r[O->ra], O->rb)                             \
  L(LdubR13, kByte, r[13] + r[O->ra], O->rb) S(StbR13, kByte, r[13] + r[O->ra], O->rb)                             \
  L(LdR15, kWord, r[15] + O->imm, O->ra) S(StR15, kWord, r[15] + O->imm, O->ra)                                    \
  L(LdRj, kWord, r[O->ra], O->rb) S(StRj, kWord, r[O->ra], O->rb)                                                  \
  L(LduhRj, kHalf, r[O->ra], O->rb) S(SthRj, kHalf, r[O->ra], O->rb)                                               \
  L(LdubRj, kByte, r[O->ra], O->rb) S(StbRj, kByte, r[O->ra], O->rb)                                               \
  L(DmovDirR13, kWord, O->imm, 13) L(DmovhDirR13, kHalf, O->imm, 13) L(DmovbDirR13, kByte, O->imm, 13)             \
  S(DmovR13Dir, kWord, O->imm, 13) S(DmovhR13Dir, kHalf, O->imm, 13) S(DmovbR13Dir, kByte, O->imm, 13)
KZFS_PLUGIN_ACCESSES(KZFS_LOAD, KZFS_STORE)
#undef KZFS_LOAD
#undef KZFS_STORE
#undef O
// The function of a load or store, or null.
uint32_t (*PluginAccessOf(uint16_t exec))(Insn*) {
  switch (exec) {
#define KZFS_CASE(name, ...) \
  case kEx##name:            \
    return PluginCode##name;
    KZFS_PLUGIN_ACCESSES(KZFS_CASE, KZFS_CASE)
#undef KZFS_CASE
    default:
      return nullptr;
  }
}
// The stack and frame instructions of the plug-in blocks, each as its
// executor makes it with its one access as the loads and stores above:
// the instruction's cycles, or ~0u (nothing changed) to hand it back.
uint32_t PluginAttr(const Insn* d) { return (d->flags & kInsnRmw) ? 1 : 0; }
uint32_t PluginCodeStPush(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  const uint32_t a = e.r[15] - 4;
  uint32_t w;
  if (!PluginWrite<kWord>(e, rec, pluginCode.hook, PluginAttr(d), a, d->ra == 15 ? a : e.r[d->ra], &w)) return ~0u;
  e.r[15] = a;
  return w;
}
// A stack pointer is stored as it was before the decrement.
uint32_t PluginCodeStPushDedicated(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  const uint32_t a = e.r[15] - 4;
  uint32_t w;
  const uint32_t v = d->rd == 1 ? e.rp : ReadDedicated(d->rd);
  if (!PluginWrite<kWord>(e, rec, pluginCode.hook, PluginAttr(d), a, v, &w)) return ~0u;
  e.r[15] = a;
  return w;
}
uint32_t PluginCodeLdPop(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  uint32_t v, w;
  if (!PluginRead<kWord>(e, rec, pluginCode.hook, PluginAttr(d), e.r[15], &v, &w)) return ~0u;
  e.r[d->ra] = v;
  e.r[15] += 4;
  return w;
}
// R15 grows first, so that a loaded stack pointer replaces it.
uint32_t PluginCodeLdPopDedicated(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  uint32_t v, w;
  if (!PluginRead<kWord>(e, rec, pluginCode.hook, PluginAttr(d), e.r[15], &v, &w)) return ~0u;
  e.r[15] += 4;
  if (d->rd == 1) e.rp = v;
  else WriteDedicated(d->rd, v);
  return w;
}
uint32_t PluginCodeEnter(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  const uint32_t a = e.r[15] - 4;
  uint32_t w;
  if (!PluginWrite<kWord>(e, rec, pluginCode.hook, PluginAttr(d), a, e.r[14], &w)) return ~0u;
  e.r[14] = a;
  e.r[15] -= d->imm;
  return d->cycles + w;
}
// R15 is set from R14 before the read (a plug-in's call-backs see it so).
uint32_t PluginCodeLeave(Insn* d) {
  Engine& e = g;
  PluginRecords rec;
  const uint32_t sp = e.r[15];
  e.r[15] = e.r[14] + 4;
  uint32_t v, w;
  if (!PluginRead<kWord>(e, rec, pluginCode.hook, PluginAttr(d), e.r[15] - 4, &v, &w)) {
    e.r[15] = sp;
    return ~0u;
  }
  e.r[14] = v;
  return d->cycles + w;
}
uint32_t (*PluginStackAccessOf(uint16_t exec))(Insn*) {
  switch (exec) {
    case kExStPush: return PluginCodeStPush;
    case kExStPushDedicated: return PluginCodeStPushDedicated;
    case kExLdPop: return PluginCodeLdPop;
    case kExLdPopDedicated: return PluginCodeLdPopDedicated;
    case kExEnter: return PluginCodeEnter;
    case kExLeave: return PluginCodeLeave;
    default: return nullptr;
  }
}
bool DelayedJumpExec(uint16_t exec) {
  return exec == kExCallD || exec == kExCallRegD || exec == kExRetD || exec == kExJmpD;
}
// A call, return or jump the code makes as the plug-in loop does: its
// destination's record linked (a call to a label; the others' is read as
// it runs), a delayed one's slot one the plug-in loop runs within it.
bool PluginJumpMade(const Engine& e, const Insn& d) {
  if (!IsJumpExec(d.exec)) return false;
  if ((d.exec == kExCall || d.exec == kExCallD) && d.target == 0) return false;
  if (DelayedJumpExec(d.exec)) return d.next != 0 && SlotRunsInline(e.pool[d.next]);
  return true;
}

// Through their executor, which neither traps nor touches memory.
bool IsPluginCalled(uint16_t exec) {
  switch (exec) {
    case kExAndReg: case kExOrReg: case kExEorReg: case kExLslImm: case kExLsrImm: case kExAsrImm:
    case kExExtsb: case kExExtub: case kExExtsh: case kExExtuh:
      return true;
    default:
      return IsBranch(exec);
  }
}

// The run from entry as a plug-in block (its code null when none can be made).
PluginBlock* MakePluginBlock(Engine& e, uint32_t entry, uint32_t pc) {
  auto b = std::make_unique<PluginBlock>();
  b->entry = entry;
  b->code = nullptr;
  bool loops = false;
  for (uint32_t cur = entry; cur != 0 && b->ops.size() < kPluginBlockMax;) {
    Insn& d = e.pool[cur];
    if (d.flags & (kInsnBreak | kInsnResolve | kInsnRewritten)) break;
    PluginOp o{&d, cur, pc, 0, {}, nullptr, nullptr};
    o.access = PluginAccessOf(d.exec);
    if (!o.access) o.access = PluginStackAccessOf(d.exec);
    const bool jump = !o.access && PluginJumpMade(e, d);
    if (!o.access && !jump) {
      if (IsPluginCalled(d.exec)) o.exec = kExecutors[d.exec];
      else if (!JitPluginInline(d.exec)) break;
    }
    if (IsBranch(d.exec) && d.target == 0) break;
    // The fetch as the plug-in loop reports it: the plug-in's hook only.
    bool fetchable = true;
    if (d.flags & kInsnFetchHook) {
      for (uint32_t h = 0; 2 * h < d.length && h < 3; ++h) {
        Page* q = PageOf(pc + 2 * h);
        if (!q) continue;
        const uint32_t i = HalfIndex(pc + 2 * h);
        if (!(q->flags[i] & kSpecial) || !q->side[i].hook) continue;
        if (q->side[i].hook != pluginCode.hook) fetchable = false;
        o.fetchMask |= 1u << h;
        o.half[h] = &q->data[i];
      }
    }
    if (!fetchable) break;
    b->ops.push_back(o);
    if (jump) break;
    if (IsBranch(d.exec)) {
      loops = d.target == entry && d.imm == b->ops[0].pc;
      // An unconditional one, or one back to the start, ends the block.
      if (loops || d.exec == kExBra || d.exec == kExBra + 1 || d.next == 0 || b->ops.size() == kPluginBlockMax) break;
      b->branches |= 1u << (b->ops.size() - 1);
    }
    pc += d.length;
    cur = d.next;
  }
  b->loops = loops;
  b->entryPc = b->ops.empty() ? 0 : b->ops[0].pc;
  b->count = uint32_t(b->ops.size());
  if (!b->ops.empty()) {
    if (JitFull()) Flush(e);
    b->code = JitCompilePlugin(b->ops.data(), uint32_t(b->ops.size()), loops, pluginCode.direct, kPluginDirect - 1);
    // A program store over a record of the block makes the blocks go (the
    // mark stays: another block may have copied the record too); a delayed
    // jump's slot is copied as well.
    if (b->code)
      for (const PluginOp& o : b->ops) {
        o.d->flags |= kInsnInBlock;
        if (DelayedJumpExec(o.d->exec)) e.pool[o.d->next].flags |= kInsnInBlock;
      }
  }
  PluginBlock* const made = b.get();
  pluginCode.blocks.push_back(std::move(b));
  pluginCode.direct[entry % kPluginDirect] = made;
  pluginCode.byEntry[entry] = made;
  return made;
}

void ForgetPluginBlocks(Engine& e) {
  pluginCode.blocks.clear();
  pluginCode.byEntry.clear();
  std::fill(std::begin(pluginCode.direct), std::end(pluginCode.direct), nullptr);
  std::fill(std::begin(pluginCode.hot), std::end(pluginCode.hot), uint8_t(0));
  pluginCode.generation = e.codeGeneration;
  pluginCode.epoch = JitEpoch();
}

}  // namespace

void SetPluginCode(bool on) {
  pluginCode.unwanted = !on;
  pluginCode.off = !on;
}
uint64_t PluginCodeRuns() { return pluginCode.runs; }

// Runs plug-in blocks from s.cur, one after another while each has code
// and the count covers it; false when none ran.
bool RunPluginCode(Engine& e, ThreadedState& s) {
  if (pluginCode.unwanted) return false;
  if (!JitReady()) {
    pluginCode.off = true;
    return false;
  }
  if (pluginCode.generation != e.codeGeneration || pluginCode.epoch != JitEpoch()) ForgetPluginBlocks(e);
  pluginCode.hook = PluginHookNumber(e);
  s.after = 0;
  s.elapsed = 0;
  const uint64_t span = s.cycleLimit == ~uint64_t(0) ? ~uint64_t(0) : s.cycleLimit - s.cycles;
  const uint32_t work = e.interruptWork;
  bool ran = false;
  PluginBlock* first = nullptr;
  // The run of blocks ends at an instruction no block can start at.
  auto cut = [&] {
    if (first && first->cut < kPluginCuts) ++first->cut;
    return ran;
  };
  for (;;) {
    PluginBlock* b = FindPluginBlock(s.cur);
    if (!b) {
      if (!PluginCodeAt(s.cur)) return ran;
      b = MakePluginBlock(e, s.cur, s.pc);
      // Making it may have flushed the code memory.
      if (pluginCode.epoch != JitEpoch()) {
        ForgetPluginBlocks(e);
        return ran;
      }
    }
    const uint32_t count = uint32_t(b->ops.size());
    if (!b->code) return cut();
    if (count > s.remaining || b->ops[0].pc != s.pc) return ran;
    if (!first) first = b;
    PluginCodeRegs regs{&e, b->code, e.codeGeneration, s.remaining, 0, 0, 0, 0, span, s.elapsed, work, pluginCode.hook};
    regs.block = b;
    e.cycleCount = s.cycles;
    const uint32_t code = JitRunPlugin(&regs);
    ++pluginCode.runs;
    s.cycles = e.cycleCount;
    s.elapsed = regs.elapsed;
    // The code may have gone on into other blocks: the exit is the last one's.
    b = static_cast<PluginBlock*>(regs.block);
    const std::vector<PluginOp>& ops = b->ops;
    const uint32_t kind = code >> 16, k = code & 0xFFFF;
    e.runRemaining = s.remaining = regs.remaining;
    // The instruction before op k as the last one run; false when op k was
    // the first of this entry.
    auto previous = [&] {
      if (k == 0 && regs.loops == 0 && regs.prevCur == 0) return false;
      if (k > 0 || regs.loops) {
        const PluginOp& prev = ops[k > 0 ? k - 1 : b->ops.size() - 1];
        s.lastCur = prev.idx;
        s.lastPc = prev.pc;
      } else {
        s.lastCur = regs.prevCur;
        s.lastPc = regs.prevPc;
      }
      return true;
    };
    if (kind == kPluginBefore) {
      // Nothing of the instruction ran; the general loop takes it.
      if (!previous()) return ran;
      s.cur = ops[k].idx;
      s.pc = ops[k].pc;
      return true;
    }
    ran = true;
    if (kind == kPluginHandStarted || kind == kPluginHandFetched) {
      // Back as it was before the instruction's start, its start made.
      s.remaining += 1;
      e.runRemaining = s.remaining;
      previous();
      s.cur = ops[k].idx;
      s.pc = ops[k].pc;
      static_assert(kPluginHandStarted == 1 && kPluginHandFetched == 2, "the general loop's resume levels");
      e.pluginResume = kind;
      return true;
    }
    s.lastCur = ops[k].idx;
    s.lastPc = ops[k].pc;
    if (k + 1 < ops.size() && !((b->branches >> k) & 1)) {
      s.cur = ops[k + 1].idx;
      s.pc = ops[k + 1].pc;
    } else {
      s.cur = regs.nextCur;
      s.pc = regs.nextPc;
    }
    if (kind == kPluginAfter) {
      s.after = 1;
      s.afterCycles = regs.afterCycles;
      return true;
    }
    if (s.cur == 0) return true;
  }
}

}  // namespace kzfs
