// Add, subtract and compare: register operations without memory access at
// their base cycles.
#include "family.h"

namespace kzfs {
namespace {

inline void AddFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  e.flagV = OverflowOfAdd(a, b, r);
  e.flagC = CarryOfAdd(a, b, r);
}
inline void SubFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  e.flagV = OverflowOfSub(a, b, r);
  e.flagC = BorrowOfSub(a, b, r);
}
inline uint32_t Add(Engine& e, uint32_t a, uint32_t b) {
  const uint32_t r = a + b;
  AddFlags(e, a, b, r);
  return r;
}
inline uint32_t Sub(Engine& e, uint32_t a, uint32_t b) {
  const uint32_t r = a - b;
  SubFlags(e, a, b, r);
  return r;
}

}  // namespace

KZFS_IMM_OP(AddnImm, ri += imm)
KZFS_REG_OP(AddnReg, ri += rj)
KZFS_REG_OP(Subn, ri -= rj)
KZFS_IMM_OP(AddImm, ri = Add(e, ri, imm))
KZFS_REG_OP(AddReg, ri = Add(e, ri, rj))
KZFS_IMM_OP(CmpImm, Sub(e, ri, imm))
KZFS_REG_OP(CmpReg, Sub(e, ri, rj))
KZFS_REG_OP(Sub, ri = Sub(e, ri, rj))

// ADDC and SUBC: V and C are the OR of the two stages' (operand, then carry).
KZFS_REG_OP(Addc, {
  const uint32_t a = ri, c = e.flagC, t = a + rj, r = t + c;
  e.flagC = CarryOfAdd(a, rj, t) | ((t & ~r) >> 31);
  e.flagV = OverflowOfAdd(a, rj, t) | ((~t & r) >> 31);
  SetNZ(e, r);
  ri = r;
})
KZFS_REG_OP(Subc, {
  const uint32_t a = ri, c = e.flagC, t = a - rj, r = t - c;
  e.flagC = BorrowOfSub(a, rj, t) | ((~t & r) >> 31);
  e.flagV = OverflowOfSub(a, rj, t) | ((t & ~r) >> 31);
  SetNZ(e, r);
  ri = r;
})

Next ExecAddsp(Engine& e, Insn& d, uint32_t pc) {
  e.r[15] += d.imm;
  return StepToNextSlot(d, pc, d.cycles);
}

}  // namespace kzfs
