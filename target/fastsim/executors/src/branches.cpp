// Executors of the conditional branches (plain and delayed) and of the
// calls to a label. Targets and delay slots were resolved at decode; the
// target's record is looked up on the first taken execution and kept.
#include "family.h"

namespace kzfs {
namespace {

inline void FlowTrace(Engine& e, Insn& d) {
  if (e.traceControl & 0x08) [[unlikely]] TraceAppend(d.imm, 1);
}

inline Next JumpToTarget(Insn& d, uint32_t cycles) { return Next{cycles, d.target, d.imm}; }

// The coverage bits live on the branch's own record.
template <int Cc>
Next Branch(Engine& e, Insn& d, uint32_t pc) {
  d.cover |= 0x08;
  if (BranchTaken<Cc>(e)) {
    d.cover |= 0x10;
    FlowTrace(e, d);
    return JumpToTarget(d, Cc == 0 ? d.cycles : d.cycles + 2u);
  }
  d.cover |= 0x20;
  return StepToNextSlot(d, pc, Cc == 1 ? d.cycles : d.cycles + 1u);
}

template <int Cc>
Next BranchDelayed(Engine& e, Insn& d, uint32_t pc) {
  if (Cc == 1) {
    d.cover |= 0x28;
    e.instructionCount += 1;
    return StepToNextSlot(d, pc, d.cycles);
  }
  if (Cc != 0) {
    d.cover |= 0x08;
    if (!BranchTaken<Cc>(e)) {
      d.cover |= 0x20;
      return StepToNextSlot(d, pc, d.cycles);
    }
  }
  Insn& slot = ReadyDelaySlot(e, d, pc);
  d.cover |= 0x18;
  const Next n = RunDelaySlot(e, d, slot, pc, e.rp);
  if (SlotTrapped(slot)) [[unlikely]] return Next{d.cycles + n.cycles, n.cur, n.pc};
  FlowTrace(e, d);
  return JumpToTarget(d, d.cycles + n.cycles);
}

}  // namespace

#define KZFS_BRANCH(name, cc)                                                   \
  Next Exec##name(Engine& e, Insn& d, uint32_t pc) { return Branch<cc>(e, d, pc); } \
  Next Exec##name##D(Engine& e, Insn& d, uint32_t pc) { return BranchDelayed<cc>(e, d, pc); }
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

Next ExecCall(Engine& e, Insn& d, uint32_t pc) {
  e.rp = pc;
  FlowTrace(e, d);
  return JumpToTarget(d, d.cycles);
}

Next ExecCallD(Engine& e, Insn& d, uint32_t pc) {
  Insn& slot = ReadyDelaySlot(e, d, pc);
  const uint32_t rpBefore = e.rp;
  e.rp = pc + slot.length;
  const Next n = RunDelaySlot(e, d, slot, pc, rpBefore);
  if (SlotTrapped(slot)) [[unlikely]] return Next{d.cycles + n.cycles, n.cur, n.pc};
  FlowTrace(e, d);
  return JumpToTarget(d, d.cycles + n.cycles);
}

}  // namespace kzfs
