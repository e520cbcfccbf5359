// Logical and arithmetic shifts by an immediate count (16-31 for the "2"
// forms) or by the low five bits of Rj.
#include "family.h"

namespace kzfs {
namespace {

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

// Shifts: the immediate forms carry their count (16-31 for the 2 forms).
KZFS_IMM_OP(LslImm, ri = ShiftBy<kLeft>(e, ri, imm))
KZFS_REG_OP(LslReg, ri = ShiftBy<kLeft>(e, ri, rj & 31))
KZFS_IMM_OP(LsrImm, ri = ShiftBy<kRight>(e, ri, imm))
KZFS_REG_OP(LsrReg, ri = ShiftBy<kRight>(e, ri, rj & 31))
KZFS_IMM_OP(AsrImm, ri = ShiftBy<kArith>(e, ri, imm))
KZFS_REG_OP(AsrReg, ri = ShiftBy<kArith>(e, ri, rj & 31))

}  // namespace kzfs
