// The instructions the threaded loop, the block runner and the machine code
// run through a call: the register-only executors as they are, and the
// stack, multiple and direct-address transfers on plain memory, all or
// nothing. Each
// returns false, with nothing changed but access history, when an access
// needs the slow path (a hook, a wait, a data break, a guard, a word across
// pages, a store into a page that holds code); the general loop then runs
// the instruction through its executor.
#include "blocks.h"
#include "family.h"

namespace kzfs {
namespace {

// A word store on the common path that invalidates nothing.
inline bool PlainWordWritable(uint32_t a) {
  const Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (!p || p->code || i == kPageHalfwords - 1) return false;
  constexpr uint32_t kMask = (kRead | kCont) << 8 | kRead | kSpecial | kHasDataBreak | kCont;
  return (FlagPair(p, i) & kMask) == (kRead << 8 | kRead);
}
inline void PlainWrite(uint32_t a, uint32_t v) { TryWriteDataAt<kWord, false>(a, v); }

// The same for a store of any size.
template <uint32_t Size>
inline bool PlainWritable(uint32_t a) {
  if constexpr (Size == kWord) {
    return PlainWordWritable(a);
  } else {
    const Page* p = PageOf(a);
    return p && !p->code && (p->flags[HalfIndex(a)] & (kRead | kSpecial | kHasDataBreak | kCont)) == kRead;
  }
}

// The direct-address moves with two accesses, as their executors make them:
// the read, the write of what it read, then the register's step (R15 down
// before, in the push: it is the write's address). The write is checked
// before the read is made, so that either both are made here or neither.
template <uint32_t Size, bool FromDirect>
bool DmovR13Inc(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t from = FromDirect ? d.imm : e.r[13], to = FromDirect ? e.r[13] : d.imm;
  uint32_t v;
  if (!PlainWritable<Size>(to) || !TryReadData<Size, false>(from, &v)) return false;
  TryWriteDataAt<Size, false>(to, v);
  e.r[13] += Size;
  *cycles = d.cycles + 2;
  return true;
}
bool DmovDirPush(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t a = e.r[15] - 4;
  uint32_t v;
  if (!PlainWordWritable(a) || !TryReadData<kWord, false>(d.imm, &v)) return false;
  PlainWrite(a, v);
  e.r[15] = a;
  *cycles = d.cycles + 2;
  return true;
}
bool DmovPopDir(Engine& e, Insn& d, uint32_t* cycles) {
  uint32_t v;
  if (!PlainWordWritable(d.imm) || !TryReadData<kWord, false>(e.r[15], &v)) return false;
  PlainWrite(d.imm, v);
  e.r[15] += 4;
  *cycles = d.cycles + 2;
  return true;
}

// The page of n words from a when all of them are on the common path in
// it (no hook, wait or data break, readable; for a store, no code in the
// page), with the access history set as the single accesses set it; else
// null.
template <bool Store>
inline Page* PlainWords(uint32_t a, uint32_t n) {
  Page* p = PageOf(a);
  const uint32_t i = HalfIndex(a);
  if (!p || i + 2 * n > kPageHalfwords || (Store && p->code)) return nullptr;
  constexpr uint32_t kMask = Store ? ((kRead | kCont) << 8 | kRead | kSpecial | kHasDataBreak | kCont)
                                   : (kRead << 8 | kRead | kSpecial | kHasDataBreak);
  uint32_t history = Store ? kAccWrite : kAccRead;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t f = FlagPair(p, i + 2 * k);
    if ((f & kMask) != (kRead << 8 | kRead)) return nullptr;
    history &= f;
  }
  if (!history)
    for (uint32_t k = 0; k < n; ++k) p->flags[i + 2 * k] |= Store ? kAccWrite : kAccRead;
  return p;
}

// Registers in a list of eight (the host may lack a population count).
struct BitCounts {
  uint8_t n[256] = {};
  constexpr BitCounts() {
    for (uint32_t v = 1; v < 256; ++v) n[v] = uint8_t(n[v >> 1] + (v & 1));
  }
};
constexpr BitCounts kBitCounts;

template <ExecFn F>
bool Always(Engine& e, Insn& d, uint32_t* cycles) {
  *cycles = F(e, d, 0).cycles;
  return true;
}

// As LoadMultiple: R15 in the list takes its word and the address stays.
template <uint32_t First>
bool Ldm(Engine& e, Insn& d, uint32_t* cycles) {
  // The words follow each other (R15, the only one not advancing, comes last).
  const uint32_t n = kBitCounts.n[d.imm & 0xFF];
  if (const Page* p = PlainWords<false>(e.r[15], n)) {
    const uint32_t i = HalfIndex(e.r[15]);
    uint32_t k = 0, newSp = e.r[15] + 4 * n;
    for (uint32_t list = d.imm; list; list &= list - 1, ++k) {
      const uint32_t r = First + uint32_t(__builtin_ctz(list)), v = DataWord(p, i + 2 * k);
      if (r == 15) newSp = v;
      else e.r[r] = v;
    }
    e.r[15] = newSp;
    *cycles = d.cycles + (d.imm ? 1u : 0u);
    return true;
  }
  uint32_t sp = e.r[15], values[8], k = 0;
  for (uint32_t list = d.imm; list; list &= list - 1) {
    const uint32_t i = uint32_t(__builtin_ctz(list));
    if (!TryReadData<kWord, false>(sp, &values[k++])) return false;
    if (First + i != 15) sp += 4;
  }
  uint32_t newSp = sp;
  k = 0;
  for (uint32_t list = d.imm; list; list &= list - 1) {
    const uint32_t i = uint32_t(__builtin_ctz(list));
    if (First + i == 15) newSp = values[k++];
    else e.r[First + i] = values[k++];
  }
  e.r[15] = newSp;
  *cycles = d.cycles + (d.imm ? 1u : 0u);
  return true;
}

// As StoreMultiple: registers Last - i, R15 as the instruction found it.
template <uint32_t Last>
bool Stm(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t n = kBitCounts.n[d.imm & 0xFF];
  if (Page* p = PlainWords<true>(e.r[15] - 4 * n, n)) {
    // The k-th register listed goes to the k-th word below R15.
    const uint32_t top = HalfIndex(e.r[15] - 4 * n) + 2 * n;
    uint32_t k = 0;
    for (uint32_t list = d.imm; list; list &= list - 1)
      StoreDataWord(p, top - 2 * ++k, e.r[Last - uint32_t(__builtin_ctz(list))]);
    e.r[15] -= 4 * n;
    *cycles = d.cycles + (d.imm ? 1u : 0u);
    return true;
  }
  uint32_t sp = e.r[15];
  for (uint32_t list = d.imm; list; list &= list - 1)
    if (!PlainWordWritable(sp -= 4)) return false;
  sp = e.r[15];
  for (uint32_t list = d.imm; list; list &= list - 1) {
    sp -= 4;
    PlainWrite(sp, e.r[Last - uint32_t(__builtin_ctz(list))]);
  }
  e.r[15] = sp;
  *cycles = d.cycles + (d.imm ? 1u : 0u);
  return true;
}

bool Enter(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t a = e.r[15] - 4;
  if (!PlainWordWritable(a)) return false;
  PlainWrite(a, e.r[14]);
  e.r[14] = a;
  e.r[15] -= d.imm;
  *cycles = d.cycles + 1;
  return true;
}

bool Leave(Engine& e, Insn& d, uint32_t* cycles) {
  uint32_t v;
  if (!TryReadData<kWord, false>(e.r[14], &v)) return false;
  e.r[15] = e.r[14] + 4;
  e.r[14] = v;
  *cycles = d.cycles + 1;
  return true;
}

bool StPush(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t a = e.r[15] - 4;
  if (!PlainWordWritable(a)) return false;
  PlainWrite(a, d.ra == 15 ? a : e.r[d.ra]);
  e.r[15] = a;
  *cycles = 1;
  return true;
}

bool StPushDedicated(Engine& e, Insn& d, uint32_t* cycles) {
  const uint32_t a = e.r[15] - 4;
  if (!PlainWordWritable(a)) return false;
  PlainWrite(a, ReadDedicated(d.rd));
  e.r[15] = a;
  *cycles = 1;
  return true;
}

bool LdPop(Engine& e, Insn& d, uint32_t* cycles) {
  uint32_t v;
  if (!TryReadData<kWord, false>(e.r[15], &v)) return false;
  e.r[d.ra] = v;
  e.r[15] += 4;
  *cycles = 1;
  return true;
}

bool LdPopDedicated(Engine& e, Insn& d, uint32_t* cycles) {
  uint32_t v;
  if (!TryReadData<kWord, false>(e.r[15], &v)) return false;
  e.r[15] += 4;
  WriteDedicated(d.rd, v);
  *cycles = 1;
  return true;
}

struct FastTable {
  FastOp op[kExecutorCount] = {};
  constexpr FastTable() {
#define KZFS_ALWAYS(n) op[kEx##n] = &Always<&Exec##n>;
    KZFS_ALWAYS(Div0s) KZFS_ALWAYS(Div0u) KZFS_ALWAYS(Div1) KZFS_ALWAYS(Div2) KZFS_ALWAYS(Div3)
    KZFS_ALWAYS(Div4s) KZFS_ALWAYS(Mul) KZFS_ALWAYS(Mulu) KZFS_ALWAYS(Mulh) KZFS_ALWAYS(Muluh)
    KZFS_ALWAYS(Addc) KZFS_ALWAYS(Subc) KZFS_ALWAYS(LslReg) KZFS_ALWAYS(LsrReg) KZFS_ALWAYS(AsrReg)
    KZFS_ALWAYS(MovToDedicated) KZFS_ALWAYS(MovFromDedicated) KZFS_ALWAYS(Addsp)
#undef KZFS_ALWAYS
    op[kExLdm0] = &Ldm<0>;
    op[kExLdm1] = &Ldm<8>;
    op[kExStm0] = &Stm<7>;
    op[kExStm1] = &Stm<15>;
    op[kExEnter] = &Enter;
    op[kExLeave] = &Leave;
    op[kExStPush] = &StPush;
    op[kExStPushDedicated] = &StPushDedicated;
    op[kExLdPop] = &LdPop;
    op[kExLdPopDedicated] = &LdPopDedicated;
    op[kExDmovDirR13Inc] = &DmovR13Inc<kWord, true>;
    op[kExDmovhDirR13Inc] = &DmovR13Inc<kHalf, true>;
    op[kExDmovbDirR13Inc] = &DmovR13Inc<kByte, true>;
    op[kExDmovR13IncDir] = &DmovR13Inc<kWord, false>;
    op[kExDmovhR13IncDir] = &DmovR13Inc<kHalf, false>;
    op[kExDmovbR13IncDir] = &DmovR13Inc<kByte, false>;
    op[kExDmovDirPush] = &DmovDirPush;
    op[kExDmovPopDir] = &DmovPopDir;
  }
};
constexpr FastTable kFast;

}  // namespace

FastOp FastOpOf(uint16_t exec) { return exec < kExecutorCount ? kFast.op[exec] : nullptr; }

}  // namespace kzfs
