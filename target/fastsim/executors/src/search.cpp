// The KZ80 core's bit searches (bound only in its build): the count of the
// leading bits of Ri equal to 1 (SRCH0), to 0 (SRCH1), or to Ri's own bit 31
// (SRCHC), 0 to 32, written back to Ri. No flag or memory changes.
#include "family.h"

namespace kzfs {
namespace {
uint32_t LeadingEqual(uint32_t x, uint32_t bit) {
  uint32_t n = 0;
  while (n < 32 && (x >> 31) == bit) {
    x <<= 1;
    ++n;
  }
  return n;
}
}  // namespace

Next ExecSrch0(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = LeadingEqual(e.r[d.ra], 1);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecSrch1(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = LeadingEqual(e.r[d.ra], 0);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecSrchc(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = LeadingEqual(e.r[d.ra], e.r[d.ra] >> 31);
  return StepToNextSlot(d, pc, d.cycles);
}

}  // namespace kzfs
