// Register-indirect loads and stores: @(R13,Rj), @(R15,udisp6) and @Rj, one
// access each through the access protocol; the address is taken from the
// registers before the access and the loaded register is written last.
#include "family.h"

namespace kzfs {
namespace {

template <uint32_t Size>
inline Next LoadTo(Engine& e, Insn& d, uint32_t pc, uint32_t a, uint32_t reg) {
  uint32_t v;
  const uint32_t w = ReadData<Size>(a, &v);
  e.r[reg] = v;
  return StepToNextSlot(d, pc, w);
}
template <uint32_t Size>
inline Next StoreFrom(Insn& d, uint32_t pc, uint32_t a, uint32_t value) {
  return StepToNextSlot(d, pc, WriteData<Size>(a, value));
}

}  // namespace

// Fields: ra = Rj, rb = Ri; the R15 forms ra = Ri, imm = u4 x 4.
Next ExecLdR13(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kWord>(e, d, pc, e.r[13] + e.r[d.ra], d.rb); }
Next ExecLduhR13(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kHalf>(e, d, pc, e.r[13] + e.r[d.ra], d.rb); }
Next ExecLdubR13(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kByte>(e, d, pc, e.r[13] + e.r[d.ra], d.rb); }
Next ExecLdR15(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kWord>(e, d, pc, e.r[15] + d.imm, d.ra); }
Next ExecLdRj(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kWord>(e, d, pc, e.r[d.ra], d.rb); }
Next ExecLduhRj(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kHalf>(e, d, pc, e.r[d.ra], d.rb); }
Next ExecLdubRj(Engine& e, Insn& d, uint32_t pc) { return LoadTo<kByte>(e, d, pc, e.r[d.ra], d.rb); }
Next ExecStR13(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kWord>(d, pc, e.r[13] + e.r[d.ra], e.r[d.rb]); }
Next ExecSthR13(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kHalf>(d, pc, e.r[13] + e.r[d.ra], e.r[d.rb]); }
Next ExecStbR13(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kByte>(d, pc, e.r[13] + e.r[d.ra], e.r[d.rb]); }
Next ExecStR15(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kWord>(d, pc, e.r[15] + d.imm, e.r[d.ra]); }
Next ExecStRj(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kWord>(d, pc, e.r[d.ra], e.r[d.rb]); }
Next ExecSthRj(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kHalf>(d, pc, e.r[d.ra], e.r[d.rb]); }
Next ExecStbRj(Engine& e, Insn& d, uint32_t pc) { return StoreFrom<kByte>(d, pc, e.r[d.ra], e.r[d.rb]); }

}  // namespace kzfs
