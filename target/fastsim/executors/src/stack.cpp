// Stack transfers and PS moves (0x07xx, 0x17xx). Every access is made before
// R15 moves, so a guarded access leaves R15 and PS as the instruction found
// them; the results are those of the documented order of steps.
#include "family.h"

namespace kzfs {

// LD @R15+,Ri: the value lands in Ri, then R15 grows (LD @R15+,R15 gives
// the word plus 4).
Next ExecLdPop(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t w = ReadData<kWord>(e.r[15], &v);
  e.r[d.ra] = v;
  e.r[15] += 4;
  return StepToNextSlot(d, pc, w);
}
// LD @R15+,Rs: R15 grows first, so a loaded stack pointer replaces it.
Next ExecLdPopDedicated(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t w = ReadData<kWord>(e.r[15], &v);
  e.r[15] += 4;
  WriteDedicated(d.rd, v);
  return StepToNextSlot(d, pc, w);
}
// LD @R15+,PS: the pop is made from the stack pointer S selected before it;
// the access cycles are not counted.
Next ExecLdPopPs(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t oldIlm = e.ilm;
  uint32_t v;
  ReadData<kWord>(e.r[15], &v);
  e.r[15] += 4;
  LoadPsFromProgram(v, oldIlm);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecMovToPs(Engine& e, Insn& d, uint32_t pc) {
  LoadPsFromProgram(e.r[d.ra], e.ilm);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecMovFromPs(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = ReadPs();
  return StepToNextSlot(d, pc, d.cycles);
}
// ST Ri,@-R15: ST R15,@-R15 stores the decremented value.
Next ExecStPush(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[15] - 4;
  const uint32_t w = WriteData<kWord>(a, d.ra == 15 ? a : e.r[d.ra]);
  e.r[15] = a;
  return StepToNextSlot(d, pc, w);
}
// ST Rs,@-R15: a stack pointer is stored as it was before the decrement.
Next ExecStPushDedicated(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[15] - 4;
  const uint32_t w = WriteData<kWord>(a, ReadDedicated(d.rd));
  e.r[15] = a;
  return StepToNextSlot(d, pc, w);
}
Next ExecStPushPs(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[15] - 4;
  const uint32_t w = WriteData<kWord>(a, ReadPs());
  e.r[15] = a;
  return StepToNextSlot(d, pc, w);
}

}  // namespace kzfs
