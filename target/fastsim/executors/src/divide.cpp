// Step division (DIV0S, DIV0U, DIV1, DIV2; DIV3 and DIV4S close it) and the
// sign and zero extensions, all on one register (ra = Ri).
#include "family.h"

namespace kzfs {
namespace {

// MDH against Ri: added when D1 (signs differ), else subtracted; C is the
// carry or borrow, Z whether the result is 0.
inline uint32_t DivStep(Engine& e, uint32_t ri) {
  const uint32_t a = e.mdh;
  uint32_t t;
  if (e.flagD1) {
    t = a + ri;
    e.flagC = CarryOfAdd(a, ri, t);
  } else {
    t = a - ri;
    e.flagC = BorrowOfSub(a, ri, t);
  }
  e.flagZ = t == 0;
  return t;
}

}  // namespace

Next ExecDiv0s(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t s = e.mdl >> 31;
  e.flagD0 = s;
  e.flagD1 = s ^ (e.r[d.ra] >> 31);
  e.mdh = s ? 0xFFFFFFFFu : 0;
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecDiv0u(Engine& e, Insn& d, uint32_t pc) {
  e.mdh = 0;
  e.flagD0 = e.flagD1 = 0;
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecDiv1(Engine& e, Insn& d, uint32_t pc) {
  e.mdh = e.mdh << 1 | e.mdl >> 31;
  e.mdl <<= 1;
  const uint32_t t = DivStep(e, e.r[d.ra]);
  if ((e.flagD0 ^ e.flagD1 ^ e.flagC) == 0) {
    e.mdh = t;
    e.mdl |= 1;
  }
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecDiv2(Engine& e, Insn& d, uint32_t pc) {
  DivStep(e, e.r[d.ra]);
  if (e.flagZ) e.mdh = 0;
  return StepToNextSlot(d, pc, d.cycles);
}

Next ExecExtsb(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = uint32_t(int32_t(int8_t(e.r[d.ra])));
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecExtub(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] &= 0xFF;
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecExtsh(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = uint32_t(int32_t(int16_t(e.r[d.ra])));
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecExtuh(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] &= 0xFFFF;
  return StepToNextSlot(d, pc, d.cycles);
}

}  // namespace kzfs
