// AND, OR and EOR on registers and on a word, halfword or byte at Ri (read,
// operate, write back; the flags are set once the write is done), ANDCCR,
// ORCCR and STILM. Fields: ra = Rj, rb = Ri.
#include "family.h"

namespace kzfs {
namespace {

enum Op { kAnd, kOr, kEor };
template <Op O>
inline uint32_t Apply(uint32_t a, uint32_t b) {
  if constexpr (O == kAnd) return a & b;
  else if constexpr (O == kOr) return a | b;
  else return a ^ b;
}

template <Op O>
inline Next OnRegister(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t r = Apply<O>(e.r[d.rb], e.r[d.ra]);
  SetNZ(e, r);
  e.r[d.rb] = r;
  return StepToNextSlot(d, pc, d.cycles);
}

template <Op O, uint32_t Size>
inline Next OnMemory(Engine& e, Insn& d, uint32_t pc) {
  constexpr uint32_t kMask = Size == kWord ? 0xFFFFFFFFu : Size == kHalf ? 0xFFFFu : 0xFFu;
  const uint32_t a = e.r[d.rb];
  uint32_t v;
  const uint32_t rc = ReadData<Size>(a, &v);
  const uint32_t r = Apply<O>(v, e.r[d.ra]) & kMask;
  const uint32_t wc = WriteData<Size>(a, r);
  e.flagN = (r >> (Size * 8 - 1)) & 1;
  e.flagZ = r == 0;
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}

}  // namespace

#define KZFS_LOGIC(Name, O)                                                                          \
  Next Exec##Name##Reg(Engine& e, Insn& d, uint32_t pc) { return OnRegister<O>(e, d, pc); }          \
  Next Exec##Name##Mem(Engine& e, Insn& d, uint32_t pc) { return OnMemory<O, kWord>(e, d, pc); }     \
  Next Exec##Name##hMem(Engine& e, Insn& d, uint32_t pc) { return OnMemory<O, kHalf>(e, d, pc); }    \
  Next Exec##Name##bMem(Engine& e, Insn& d, uint32_t pc) { return OnMemory<O, kByte>(e, d, pc); }
KZFS_LOGIC(And, kAnd)
KZFS_LOGIC(Or, kOr)
KZFS_LOGIC(Eor, kEor)
#undef KZFS_LOGIC

// The CCR byte through WriteCcr: bit 7 is never stored, bit 6 only with the
// chip option, and bit 5 switches R15 to the other stack pointer.
Next ExecAndccr(Engine&, Insn& d, uint32_t pc) {
  WriteCcr(ReadCcr() & d.imm);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecOrccr(Engine&, Insn& d, uint32_t pc) {
  WriteCcr(ReadCcr() | d.imm);
  return StepToNextSlot(d, pc, d.cycles);
}

// STILM: the level is five bits (the low five of u8); from a level of 16 or
// more a new level below 16 keeps bit 4, as a program's PS write does.
Next ExecStilm(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v = d.imm & 31;
  if (e.ilm >= 16 && v < 16) v += 16;
  e.ilm = v;
  return StepToNextSlot(d, pc, d.cycles);
}

}  // namespace kzfs
