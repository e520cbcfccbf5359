// Executors of the conditional branches (plain and delayed) and of the
// calls to a label. Targets and delay slots were resolved at decode; the
// target's record is looked up on the first taken execution and kept.
#include "fastsim/executors.h"

namespace kzfs {
namespace {

template <int Cc>
inline bool Taken(const Engine& e) {
  switch (Cc) {
    case 0: return true;
    case 1: return false;
    case 2: return e.flagZ;
    case 3: return !e.flagZ;
    case 4: return e.flagC;
    case 5: return !e.flagC;
    case 6: return e.flagN;
    case 7: return !e.flagN;
    case 8: return e.flagV;
    case 9: return !e.flagV;
    case 10: return e.flagN ^ e.flagV;
    case 11: return !(e.flagN ^ e.flagV);
    case 12: return (e.flagN ^ e.flagV) | e.flagZ;
    case 13: return !((e.flagN ^ e.flagV) | e.flagZ);
    case 14: return e.flagC | e.flagZ;
    default: return !(e.flagC | e.flagZ);
  }
}

inline void FlowTrace(Engine& e, Insn& d) {
  if (e.traceControl & 0x08) [[unlikely]] {
    const uint32_t saved = e.insnAddress;
    TraceAppend(d.imm, 1);
    e.insnAddress = saved;
  }
}

inline void JumpToTarget(Engine& e, Insn& d) {
  e.pc = d.imm;
  e.cur = d.target;
}

// The delay slot must be decoded; else the branch stops before it completes.
inline Insn& ReadyDelaySlot(Engine& e, Insn& d) {
  Insn& slot = e.pool[d.next];
  if (d.next == 0 || slot.exec == 0) {
    e.stopRequest = kStopGuardFetch;
    e.stopAddress = e.pc;
    throw Unwind{};
  }
  return slot;
}

// Runs the delay slot through its own record, as the current instruction.
inline uint32_t RunDelaySlot(Engine& e, Insn& d, Insn& slot) {
  e.instructionCount += 1;
  const uint32_t branchCur = e.cur, branchAddress = e.insnAddress;
  e.cur = d.next;
  e.insnAddress = e.pc;
  e.pc += slot.length;
  const uint32_t c = kExecutors[slot.exec](e, slot);
  e.cur = branchCur;
  e.insnAddress = branchAddress;
  return c;
}

// The coverage bits live on the branch's own record.
template <int Cc>
uint32_t Branch(Engine& e, Insn& d) {
  d.cover |= 0x08;
  if (Taken<Cc>(e)) {
    d.cover |= 0x10;
    FlowTrace(e, d);
    JumpToTarget(e, d);
    return Cc == 0 ? d.cycles : d.cycles + 2u;
  }
  d.cover |= 0x20;
  StepToNextSlot(e, d);
  return Cc == 1 ? d.cycles : d.cycles + 1u;
}

template <int Cc>
uint32_t BranchDelayed(Engine& e, Insn& d) {
  if (Cc == 1) {
    d.cover |= 0x28;
    e.instructionCount += 1;
    StepToNextSlot(e, d);
    return d.cycles;
  }
  if (Cc == 0) {
    Insn& slot = ReadyDelaySlot(e, d);
    d.cover |= 0x18;
    const uint32_t c = RunDelaySlot(e, d, slot);
    FlowTrace(e, d);
    JumpToTarget(e, d);
    return d.cycles + c;
  }
  d.cover |= 0x08;
  if (!Taken<Cc>(e)) {
    d.cover |= 0x20;
    StepToNextSlot(e, d);
    return d.cycles;
  }
  Insn& slot = ReadyDelaySlot(e, d);
  d.cover |= 0x10;
  const uint32_t c = RunDelaySlot(e, d, slot);
  FlowTrace(e, d);
  JumpToTarget(e, d);
  return d.cycles + c;
}

}  // namespace

#define KZFS_BRANCH(name, cc)                                                   \
  uint32_t Exec##name(Engine& e, Insn& d) { return Branch<cc>(e, d); }          \
  uint32_t Exec##name##D(Engine& e, Insn& d) { return BranchDelayed<cc>(e, d); }
KZFS_BRANCH(Bra, 0)
KZFS_BRANCH(Bno, 1)
KZFS_BRANCH(Beq, 2)
KZFS_BRANCH(Bne, 3)
KZFS_BRANCH(Bc, 4)
KZFS_BRANCH(Bnc, 5)
KZFS_BRANCH(Bn, 6)
KZFS_BRANCH(Bp, 7)
KZFS_BRANCH(Bv, 8)
KZFS_BRANCH(Bnv, 9)
KZFS_BRANCH(Blt, 10)
KZFS_BRANCH(Bge, 11)
KZFS_BRANCH(Ble, 12)
KZFS_BRANCH(Bgt, 13)
KZFS_BRANCH(Bls, 14)
KZFS_BRANCH(Bhi, 15)
#undef KZFS_BRANCH

uint32_t ExecCall(Engine& e, Insn& d) {
  e.rp = e.pc;
  FlowTrace(e, d);
  JumpToTarget(e, d);
  return d.cycles;
}

uint32_t ExecCallD(Engine& e, Insn& d) {
  Insn& slot = ReadyDelaySlot(e, d);
  e.rp = e.pc + slot.length;
  const uint32_t c = RunDelaySlot(e, d, slot);
  FlowTrace(e, d);
  JumpToTarget(e, d);
  return d.cycles + c;
}

}  // namespace kzfs
