// LDM0/LDM1 and STM0/STM1: imm is the register list, bit 0 first. Registers
// are loaded word by word, R15 is set once every word was transferred; the
// cycles are the last word's.
#include "family.h"

namespace kzfs {
namespace {

template <uint32_t First>
inline Next LoadMultiple(Engine& e, Insn& d, uint32_t pc) {
  uint32_t sp = e.r[15], w = 0, list = d.imm, newSp = 0;
  bool spLoaded = false;
  for (; list; list &= list - 1) {
    const uint32_t i = uint32_t(__builtin_ctz(list));
    uint32_t v;
    w = ReadData<kWord>(sp, &v);
    if (First + i == 15) {
      newSp = v;
      spLoaded = true;
    } else {
      e.r[First + i] = v;
      sp += 4;
    }
  }
  e.r[15] = spLoaded ? newSp : sp;
  return StepToNextSlot(d, pc, d.cycles + w);
}

// Registers Last - i; R15 is stored as the instruction found it.
template <uint32_t Last>
inline Next StoreMultiple(Engine& e, Insn& d, uint32_t pc) {
  uint32_t sp = e.r[15], w = 0, list = d.imm;
  for (; list; list &= list - 1) {
    const uint32_t i = uint32_t(__builtin_ctz(list));
    sp -= 4;
    w = WriteData<kWord>(sp, e.r[Last - i]);
  }
  e.r[15] = sp;
  return StepToNextSlot(d, pc, d.cycles + w);
}

}  // namespace

Next ExecLdm0(Engine& e, Insn& d, uint32_t pc) { return LoadMultiple<0>(e, d, pc); }
Next ExecLdm1(Engine& e, Insn& d, uint32_t pc) { return LoadMultiple<8>(e, d, pc); }
Next ExecStm0(Engine& e, Insn& d, uint32_t pc) { return StoreMultiple<7>(e, d, pc); }
Next ExecStm1(Engine& e, Insn& d, uint32_t pc) { return StoreMultiple<15>(e, d, pc); }

}  // namespace kzfs
