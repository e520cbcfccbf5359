// The trap entries: the undefined instruction, INTE and INT #u8 share one
// routine driven by the member table (vector, I, ILM, which cycles count).
// PS and the return address go to SSP whatever S says; SSP, S, I and ILM
// change only once the pushes and the vector read are done, so a guarded
// access leaves them as the instruction found them.
#include "family.h"

namespace kzfs {
namespace {

struct TrapMember {
  uint32_t vectorOffset;  // from TBR; kNoCode: TBR + 0x3FC - imm
  bool clearI;
  int8_t ilm;             // -1: unchanged
  bool countWrites;
};
constexpr TrapMember kUndefinedTrap{0x3C4, false, -1, true};
constexpr TrapMember kInteTrap{0x3D8, false, 4, true};
constexpr TrapMember kIntTrap{kNoCode, true, -1, false};

Next TrapEntry(Engine& e, Insn& d, uint32_t pc, const TrapMember& m) {
  const uint32_t ps = ReadPs(), ssp = ReadSsp();
  const uint32_t w1 = WriteData<kWord>(ssp - 4, ps);
  const uint32_t w2 = WriteData<kWord>(ssp - 8, pc);
  const uint32_t vector = e.tbr + (m.vectorOffset == kNoCode ? 0x3FC - d.imm : m.vectorOffset);
  uint32_t handler;
  const uint32_t rc = ReadData<kWord>(vector, &handler);
  WriteSsp(ssp - 8);
  SetFlagS(0);
  e.trapFlagI = e.flagI;
  if (m.clearI) e.flagI = 0;
  if (m.ilm >= 0) e.ilm = uint32_t(m.ilm);
  // The flow trace record's pc is the return address.
  return JumpTo(e, handler, d.cycles + rc + (m.countWrites ? w1 + w2 : 0));
}

}  // namespace

Next ExecUndefined(Engine& e, Insn& d, uint32_t pc) { return TrapEntry(e, d, pc, kUndefinedTrap); }
// Interrupts due after INTE are entered before its trap, so that the
// trap's handler runs first and returns into theirs.
// Their entries' cycles are INTE's.
Next ExecInte(Engine& e, Insn& d, uint32_t pc) {
  uint64_t entries = 0;
  if (e.interruptWork && e.interruptsEnabled) {
    const uint64_t before = e.cycleCount;
    AdvanceEventsTo(before + d.cycles);
    AcceptInterrupts();
    entries = e.cycleCount - before;
    e.cycleCount = before;
    pc = e.pc;
  }
  Next n = TrapEntry(e, d, pc, kInteTrap);
  n.cycles += uint32_t(entries);
  return n;
}
Next ExecInt(Engine& e, Insn& d, uint32_t pc) { return TrapEntry(e, d, pc, kIntTrap); }

}  // namespace kzfs
