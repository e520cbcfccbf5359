// Register jumps, calls and returns (JMP, CALL, RET, RETI and the delayed
// JMP:D, CALL:D, RET:D). Destinations are used as they are; a delayed form
// fixes its destination before its slot runs.
#include "family.h"

namespace kzfs {
namespace {

// The flow trace record of a plain jump holds its destination as pc.
inline Next JumpPlain(Engine& e, Insn& d, uint32_t target) {
  e.pc = target;
  return JumpToCached(e, d, target, d.cycles);
}

inline Next JumpDelayed(Engine& e, Insn& d, uint32_t pc, uint32_t target, bool call) {
  Insn& slot = ReadyDelaySlot(e, d, pc);
  const uint32_t rpBefore = e.rp;
  if (call) e.rp = pc + slot.length;
  const Next n = RunDelaySlot(e, d, slot, pc, rpBefore);
  if (SlotTrapped(slot)) [[unlikely]] return Next{d.cycles + n.cycles, n.cur, n.pc};
  return JumpToCached(e, d, target, d.cycles + n.cycles);
}

}  // namespace

Next ExecJmp(Engine& e, Insn& d, uint32_t) { return JumpPlain(e, d, e.r[d.ra]); }
Next ExecCallReg(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t target = e.r[d.ra];
  e.rp = pc;
  return JumpPlain(e, d, target);
}
Next ExecRet(Engine& e, Insn& d, uint32_t) { return JumpPlain(e, d, e.rp); }

// RETI: both words are popped from the stack pointer in use before PS is
// loaded; R15 moves once both reads are done.
Next ExecReti(Engine& e, Insn& d, uint32_t) {
  const uint32_t oldIlm = e.ilm, sp = e.r[15];
  uint32_t target, ps;
  const uint32_t w1 = ReadData<kWord>(sp, &target);
  const uint32_t w2 = ReadData<kWord>(sp + 4, &ps);
  e.r[15] = sp + 8;
  LoadPsFromProgram(ps, oldIlm);
  e.pc = target;
  return JumpToCached(e, d, target, d.cycles + w1 + w2);
}

Next ExecJmpD(Engine& e, Insn& d, uint32_t pc) { return JumpDelayed(e, d, pc, e.r[d.ra], false); }
Next ExecCallRegD(Engine& e, Insn& d, uint32_t pc) { return JumpDelayed(e, d, pc, e.r[d.ra], true); }
Next ExecRetD(Engine& e, Insn& d, uint32_t pc) { return JumpDelayed(e, d, pc, e.rp, false); }

}  // namespace kzfs
