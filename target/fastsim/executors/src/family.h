// What the executor families share: the program's PS load with its ILM
// rule, the flags of addition and subtraction, the jump to an address
// computed at run time and the delay slot run through its own record.
#pragma once
#include "fastsim/access.h"
#include "fastsim/executors.h"

namespace kzfs {

// PS written by a program (MOV Ri,PS, LD @R15+,PS, RETI): an ILM of 16 or
// more keeps bit 4 when the new level is below 16.
inline void LoadPsFromProgram(uint32_t v, uint32_t oldIlm) {
  uint32_t ilm = (v >> 16) & 31;
  if (oldIlm >= 16 && ilm < 16) ilm += 16;
  g.ilm = ilm;
  WriteScr((v >> 8) & 7);
  WriteCcr(v & 0x7F);
}

inline void SetNZ(Engine& e, uint32_t r) {
  e.flagN = r >> 31;
  e.flagZ = r == 0;
}
inline uint32_t CarryOfAdd(uint32_t a, uint32_t b, uint32_t r) { return ((a & b) | ((a | b) & ~r)) >> 31; }
inline uint32_t OverflowOfAdd(uint32_t a, uint32_t b, uint32_t r) { return (~(a ^ b) & (a ^ r)) >> 31; }
inline uint32_t BorrowOfSub(uint32_t a, uint32_t b, uint32_t r) { return ((~a & b) | (r & (~a | b))) >> 31; }
inline uint32_t OverflowOfSub(uint32_t a, uint32_t b, uint32_t r) { return ((a ^ b) & (a ^ r)) >> 31; }

// Continues at target, an address computed at run time; the flow trace
// record takes e.pc as it stands. Without code there the instruction is
// decoded again next time and the run stops 12 at target.
inline Next JumpTo(Engine& e, uint32_t target, uint32_t cycles) {
  ContinueAt(target);
  return ContinueFromEngine(e, cycles);
}

// The same for the register jumps and returns, whose record keeps the last
// destination (imm) and its record (target, cleared with every link when
// code goes away), so that a jump to the same place again needs no lookup.
inline Next JumpToCached(Engine& e, Insn& d, uint32_t target, uint32_t cycles) {
  if (d.target != 0 && d.imm == target) [[likely]] {
    if (e.traceControl & 0x08) [[unlikely]] TraceAppend(e.pc, 1);
    e.stoppedPc = e.pc = target;
    return Next{cycles, d.target, target};
  }
  ContinueAt(target);
  d.imm = target;
  d.target = e.cur;
  return ContinueFromEngine(e, cycles);
}

// The delay slot at pc, decoded again when a write invalidated it.
inline Insn& ReadyDelaySlot(Engine& e, Insn& d, uint32_t pc) {
  if (d.next == 0 || e.pool[d.next].exec == kExDecode) {
    const uint32_t idx = PredecodeAt(pc);
    if (idx == 0) throw Unwind{};  // stop 12 at the slot, the branch not run
    d.next = idx;
  }
  return e.pool[d.next];
}

// Runs the delay slot (at pc) through its own record, as the current
// instruction; what it returned. A stop inside the slot that leaves it (a guarded
// access) leaves the branch as it began, RP included, so that running on
// executes the branch again.
inline Next RunDelaySlot(Engine& e, Insn& d, Insn& slot, uint32_t pc, uint32_t rpBefore) {
  e.instructionCount += 1;
  const uint32_t branchCur = e.cur, branchAddress = e.insnAddress;
  e.cur = d.next;
  e.insnAddress = pc;
  e.pc = pc + slot.length;
  Next n;
  try {
    n = kExecutors[slot.exec](e, slot, pc + slot.length);
  } catch (const Unwind&) {
    e.instructionCount -= 1;
    e.cur = branchCur;
    e.insnAddress = branchAddress;
    e.rp = rpBefore;
    throw;
  }
  e.cur = branchCur;
  e.insnAddress = branchAddress;
  return n;
}

// A trap in the delay slot (an undefined word) continues at its handler;
// the branch is not taken.
inline bool SlotTrapped(const Insn& slot) {
  return slot.exec == kExUndefined || slot.exec == kExInt || slot.exec == kExInte;
}

// The condition of the conditional branch with condition code Cc.
template <int Cc>
inline bool BranchTaken(const Engine& e) {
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

// Register executors: Ri (kFRR: rb) and Rj (ra), or Ri (ra) and the
// predecoder's immediate; the body sees ri, rj or imm.
#define KZFS_REG_OP(name, ...)                                   \
  Next Exec##name(Engine& e, Insn& d, uint32_t pc) {             \
    uint32_t& ri = e.r[d.rb];                                    \
    const uint32_t rj = e.r[d.ra];                               \
    __VA_ARGS__;                                                  \
    return StepToNextSlot(d, pc, d.cycles);                      \
  }
#define KZFS_IMM_OP(name, ...)                                   \
  Next Exec##name(Engine& e, Insn& d, uint32_t pc) {             \
    uint32_t& ri = e.r[d.ra];                                    \
    const uint32_t imm = d.imm;                                  \
    __VA_ARGS__;                                                  \
    return StepToNextSlot(d, pc, d.cycles);                      \
  }

}  // namespace kzfs
