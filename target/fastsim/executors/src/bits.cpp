// Bit operations on a byte at Ri (BANDL/H, BORL/H, BEORL/H: read, operate,
// write back; BTSTL/H: read and test) and XCHB. imm is the predecoder's mask
// or operand; no flag changes except the tests'.
#include "family.h"

namespace kzfs {
namespace {

enum Op { kAnd, kOr, kEor };
template <Op O>
inline Next ByteOp(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t a = e.r[d.ra];
  uint32_t v;
  const uint32_t rc = ReadData<kByte>(a, &v);
  const uint32_t b = O == kAnd ? v & d.imm : O == kOr ? v | d.imm : v ^ d.imm;
  const uint32_t wc = WriteData<kByte>(a, b);
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}

}  // namespace

Next ExecBand(Engine& e, Insn& d, uint32_t pc) { return ByteOp<kAnd>(e, d, pc); }
Next ExecBor(Engine& e, Insn& d, uint32_t pc) { return ByteOp<kOr>(e, d, pc); }
Next ExecBeor(Engine& e, Insn& d, uint32_t pc) { return ByteOp<kEor>(e, d, pc); }

// BTSTL tests bits 3-0 (N := 0), BTSTH bits 7-4 (N := bit 7).
Next ExecBtst(Engine& e, Insn& d, uint32_t pc) {
  uint32_t v;
  const uint32_t rc = ReadData<kByte>(e.r[d.ra], &v);
  const uint32_t t = v & d.imm;
  e.flagZ = t == 0;
  e.flagN = (t >> 7) & 1;
  return StepToNextSlot(d, pc, d.cycles + rc);
}

// XCHB @Rj,Ri: Ri's old low byte goes to the address Rj holds after Ri was
// loaded (the loaded byte when they are the same register).
Next ExecXchb(Engine& e, Insn& d, uint32_t pc) {
  const uint32_t b = e.r[d.rb] & 0xFF;
  uint32_t v;
  const uint32_t rc = ReadData<kByte>(e.r[d.ra], &v);
  e.r[d.rb] = v;
  const uint32_t wc = WriteData<kByte>(e.r[d.ra], b);
  return StepToNextSlot(d, pc, d.cycles + rc + wc);
}

}  // namespace kzfs
