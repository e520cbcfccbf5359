// Stack frames: ENTER pushes R14 and reserves imm bytes; LEAVE sets R15 from
// R14 before it pops R14, so that running it again gives the same result.
#include "family.h"

namespace kzfs {

Next ExecEnter(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[15] - 4;
  const uint32_t w = WriteData<kWord>(a, e.r[14]);
  e.r[14] = a;
  e.r[15] -= d.imm;
  return StepToNextSlot(d, pc, d.cycles + w);
}

Next ExecLeave(Engine& e, Insn& d, uint32_t pc) {
  e.r[15] = e.r[14] + 4;
  uint32_t v;
  const uint32_t w = ReadData<kWord>(e.r[15] - 4, &v);
  e.r[14] = v;
  return StepToNextSlot(d, pc, d.cycles + w);
}

}  // namespace kzfs
