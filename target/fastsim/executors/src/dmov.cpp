// Direct-address transfers (DMOV, DMOVH, DMOVB): imm is the scaled direct
// address. Each member is at most one read, one write and one register
// update; the stack pointer moves only once both accesses are done.
#include "family.h"

namespace kzfs {
namespace {

template <uint32_t Size>
inline Next DirToR13(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t w = ReadData<Size>(d.imm, &v);
  e.r[13] = v;
  return StepToNextSlot(d, pc, d.cycles + w);
}
template <uint32_t Size>
inline Next DirToR13Inc(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t rc = ReadData<Size>(d.imm, &v);
  const uint32_t wc = WriteData<Size>(e.r[13], v);
  e.r[13] += Size;
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}
template <uint32_t Size>
inline Next R13ToDir(Engine& e, Insn& d, uint32_t pc) {
  return StepToNextSlot(d, pc, d.cycles + WriteData<Size>(d.imm, e.r[13]));
}
template <uint32_t Size>
inline Next R13IncToDir(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t rc = ReadData<Size>(e.r[13], &v);
  const uint32_t wc = WriteData<Size>(d.imm, v);
  e.r[13] += Size;
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}

}  // namespace

Next ExecDmovDirR13(Engine& e, Insn& d, uint32_t pc) { return DirToR13<kWord>(e, d, pc); }
Next ExecDmovhDirR13(Engine& e, Insn& d, uint32_t pc) { return DirToR13<kHalf>(e, d, pc); }
Next ExecDmovbDirR13(Engine& e, Insn& d, uint32_t pc) { return DirToR13<kByte>(e, d, pc); }
Next ExecDmovDirR13Inc(Engine& e, Insn& d, uint32_t pc) { return DirToR13Inc<kWord>(e, d, pc); }
Next ExecDmovhDirR13Inc(Engine& e, Insn& d, uint32_t pc) { return DirToR13Inc<kHalf>(e, d, pc); }
Next ExecDmovbDirR13Inc(Engine& e, Insn& d, uint32_t pc) { return DirToR13Inc<kByte>(e, d, pc); }
Next ExecDmovR13Dir(Engine& e, Insn& d, uint32_t pc) { return R13ToDir<kWord>(e, d, pc); }
Next ExecDmovhR13Dir(Engine& e, Insn& d, uint32_t pc) { return R13ToDir<kHalf>(e, d, pc); }
Next ExecDmovbR13Dir(Engine& e, Insn& d, uint32_t pc) { return R13ToDir<kByte>(e, d, pc); }
Next ExecDmovR13IncDir(Engine& e, Insn& d, uint32_t pc) { return R13IncToDir<kWord>(e, d, pc); }
Next ExecDmovhR13IncDir(Engine& e, Insn& d, uint32_t pc) { return R13IncToDir<kHalf>(e, d, pc); }
Next ExecDmovbR13IncDir(Engine& e, Insn& d, uint32_t pc) { return R13IncToDir<kByte>(e, d, pc); }

// DMOV @dir10,@-R15: R15 is lowered once both accesses are done, so a
// guarded read or write leaves it as the instruction found it.
Next ExecDmovDirPush(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[15] - 4;
  uint32_t v;
  const uint32_t rc = ReadData<kWord>(d.imm, &v);
  const uint32_t wc = WriteData<kWord>(a, v);
  e.r[15] = a;
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}
// DMOV @R15+,@dir10.
Next ExecDmovPopDir(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t rc = ReadData<kWord>(e.r[15], &v);
  const uint32_t wc = WriteData<kWord>(d.imm, v);
  e.r[15] += 4;
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}

}  // namespace kzfs
