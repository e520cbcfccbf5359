// Add, subtract and compare, multiply, shifts: register operations without
// memory access at their base cycles. Fields: kFRR ra = Rj, rb = Ri; the
// immediate forms ra = Ri with imm already scaled or offset by the predecoder.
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

// Shifts by n (0-31): C is the last bit shifted out, 0 for a count of 0.
enum Shift { kLeft, kRight, kArith };
template <Shift K>
inline uint32_t ShiftBy(Engine& e, uint32_t x, uint32_t n) {
  if (n == 0) {
    e.flagC = 0;
  } else if constexpr (K == kLeft) {
    e.flagC = (x << (n - 1)) >> 31;
    x <<= n;
  } else if constexpr (K == kRight) {
    e.flagC = (x >> (n - 1)) & 1;
    x >>= n;
  } else {
    e.flagC = uint32_t(int32_t(x) >> (n - 1)) & 1;
    x = uint32_t(int32_t(x) >> n);
  }
  SetNZ(e, x);
  return x;
}

}  // namespace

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

// Multiplies: the product in MDH:MDL (MDL only for the halfword forms); N and
// Z from MDL; C never changes.
KZFS_REG_OP(Mul, {
  const int64_t p = int64_t(int32_t(rj)) * int64_t(int32_t(ri));
  e.mdh = uint32_t(uint64_t(p) >> 32);
  e.mdl = uint32_t(p);
  SetNZ(e, e.mdl);
  e.flagV = p != int64_t(int32_t(e.mdl));
})
KZFS_REG_OP(Mulu, {
  const uint64_t p = uint64_t(rj) * ri;
  e.mdh = uint32_t(p >> 32);
  e.mdl = uint32_t(p);
  SetNZ(e, e.mdl);
  e.flagV = e.mdh != 0;
})
KZFS_REG_OP(Mulh, {
  e.mdl = uint32_t(int32_t(int16_t(rj)) * int32_t(int16_t(ri)));
  SetNZ(e, e.mdl);
})
KZFS_REG_OP(Muluh, {
  e.mdl = (rj & 0xFFFF) * (ri & 0xFFFF);
  SetNZ(e, e.mdl);
})

// Shifts: the immediate forms carry their count (16-31 for the 2 forms).
KZFS_IMM_OP(LslImm, ri = ShiftBy<kLeft>(e, ri, imm))
KZFS_REG_OP(LslReg, ri = ShiftBy<kLeft>(e, ri, rj & 31))
KZFS_IMM_OP(LsrImm, ri = ShiftBy<kRight>(e, ri, imm))
KZFS_REG_OP(LsrReg, ri = ShiftBy<kRight>(e, ri, rj & 31))
KZFS_IMM_OP(AsrImm, ri = ShiftBy<kArith>(e, ri, imm))
KZFS_REG_OP(AsrReg, ri = ShiftBy<kArith>(e, ri, rj & 31))

#undef KZFS_REG_OP
#undef KZFS_IMM_OP

}  // namespace kzfs
