// Executors of the frame-relative loads and stores, the immediate loads,
// the register transfers, NOP and the closing steps of step division, and
// the executor of a word this core binds to nothing.
#include "fastsim/access.h"
#include "fastsim/executors.h"

namespace kzfs {

Next ExecDecode(Engine& e, Insn&, uint32_t) {
  // The run loop decodes before it calls; a record reached here has lost its
  // executor on the way (a hook cleared it).
  e.stopRequest |= kStopHookCleared;
  throw Unwind{};
}

// A word bound to no executor of this core: the slice ends abnormally.
Next ExecPending(Engine& e, Insn&, uint32_t) {
  e.stopRequest |= kStopUnbuilt;
  e.stopAddress = e.insnAddress;
  throw Unwind{};
}

namespace {
// The slow paths of the single loads and stores, as tail calls, so that the
// executors' common path saves no registers.
[[gnu::noinline]] Next LoadSlow(Engine& e, Insn& d, uint32_t pc, uint32_t a, uint32_t size) {
  uint32_t v;
  const uint32_t w = ReadDataSlow(a, size, &v);
  e.r[d.ra] = v;
  return StepToNextSlot(d, pc, w);
}
[[gnu::noinline]] Next StoreSlow(Insn& d, uint32_t pc, uint32_t a, uint32_t size, uint32_t value) {
  return StepToNextSlot(d, pc, WriteDataSlow(a, size, value));
}

template <uint32_t Size>
inline Next Load(Engine& e, Insn& d, uint32_t pc, uint32_t a) {
  if (TryReadData<Size>(a, &e.r[d.ra])) [[likely]] return StepToNextSlot(d, pc, 1);
  return LoadSlow(e, d, pc, a, Size);
}
template <uint32_t Size>
inline Next Store(Engine& e, Insn& d, uint32_t pc, uint32_t a) {
  const uint32_t v = e.r[d.ra];
  if (TryWriteData<Size>(a, v)) [[likely]] return StepToNextSlot(d, pc, 1);
  return StoreSlow(d, pc, a, Size, v);
}
}  // namespace

Next ExecLdR14(Engine& e, Insn& d, uint32_t pc) { return Load<kWord>(e, d, pc, e.r[14] + d.imm); }
Next ExecStR14(Engine& e, Insn& d, uint32_t pc) { return Store<kWord>(e, d, pc, e.r[14] + d.imm); }
Next ExecLduhR14(Engine& e, Insn& d, uint32_t pc) { return Load<kHalf>(e, d, pc, e.r[14] + d.imm); }
Next ExecSthR14(Engine& e, Insn& d, uint32_t pc) { return Store<kHalf>(e, d, pc, e.r[14] + d.imm); }
Next ExecLdubR14(Engine& e, Insn& d, uint32_t pc) { return Load<kByte>(e, d, pc, e.r[14] + d.imm); }
Next ExecStbR14(Engine& e, Insn& d, uint32_t pc) { return Store<kByte>(e, d, pc, e.r[14] + d.imm); }

Next ExecLdi(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.ra] = d.imm;
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecMovRR(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.rb] = e.r[d.ra];
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecMovToDedicated(Engine& e, Insn& d, uint32_t pc) {
  WriteDedicated(d.rd, e.r[d.rb]);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecMovFromDedicated(Engine& e, Insn& d, uint32_t pc) {
  e.r[d.rb] = ReadDedicated(d.rd);
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecNop(Engine&, Insn& d, uint32_t pc) {
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecDiv3(Engine& e, Insn& d, uint32_t pc) {
  if (e.flagZ) e.mdl += 1;
  return StepToNextSlot(d, pc, d.cycles);
}
Next ExecDiv4s(Engine& e, Insn& d, uint32_t pc) {
  if (e.flagD1) e.mdl = 0 - e.mdl;
  return StepToNextSlot(d, pc, d.cycles);
}

const ExecFn kExecutors[kExecutorCount] = {
#define KZFS_FN(n) &Exec##n,
    KZFS_EXECUTORS(KZFS_FN)
#undef KZFS_FN
};

}  // namespace kzfs
