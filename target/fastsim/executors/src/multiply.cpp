// Multiplies: register operations at their base cycles.
#include "family.h"

namespace kzfs {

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

}  // namespace kzfs
