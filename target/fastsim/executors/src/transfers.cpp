// Executors of the frame-relative loads and stores, the immediate loads,
// the register transfers, NOP and the closing steps of step division, and
// the placeholders of the encodings whose executors are still to be built.
#include "fastsim/access.h"
#include "fastsim/executors.h"

namespace kzfs {

uint32_t ExecDecode(Engine& e, Insn&) {
  // The run loop decodes before it calls; a record reached here has lost its
  // executor on the way (a hook cleared it).
  e.stopRequest |= kStopHookCleared;
  throw Unwind{};
}

// The executor is not built in this core yet: the slice ends abnormally.
uint32_t ExecPending(Engine& e, Insn&) {
  e.stopRequest |= kStopUnbuilt;
  e.stopAddress = e.insnAddress;
  throw Unwind{};
}
uint32_t ExecUndefined(Engine& e, Insn& d) { return ExecPending(e, d); }

uint32_t ExecLdR14(Engine& e, Insn& d) {
  const uint32_t w = ReadData<kWord>(e.r[14] + d.imm, &e.r[d.ra]);
  StepToNextSlot(e, d);
  return w;
}
uint32_t ExecStR14(Engine& e, Insn& d) {
  const uint32_t w = WriteData<kWord>(e.r[14] + d.imm, e.r[d.ra]);
  StepToNextSlot(e, d);
  return w;
}
uint32_t ExecLduhR14(Engine& e, Insn& d) {
  uint32_t v;
  const uint32_t w = ReadData<kHalf>(e.r[14] + d.imm, &v);
  e.r[d.ra] = v;
  StepToNextSlot(e, d);
  return w;
}
uint32_t ExecSthR14(Engine& e, Insn& d) {
  const uint32_t w = WriteData<kHalf>(e.r[14] + d.imm, e.r[d.ra]);
  StepToNextSlot(e, d);
  return w;
}
uint32_t ExecLdubR14(Engine& e, Insn& d) {
  uint32_t v;
  const uint32_t w = ReadData<kByte>(e.r[14] + d.imm, &v);
  e.r[d.ra] = v;
  StepToNextSlot(e, d);
  return w;
}
uint32_t ExecStbR14(Engine& e, Insn& d) {
  const uint32_t w = WriteData<kByte>(e.r[14] + d.imm, e.r[d.ra]);
  StepToNextSlot(e, d);
  return w;
}

uint32_t ExecLdi(Engine& e, Insn& d) {
  e.r[d.ra] = d.imm;
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecMovRR(Engine& e, Insn& d) {
  e.r[d.rb] = e.r[d.ra];
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecMovToDedicated(Engine& e, Insn& d) {
  WriteDedicated(d.rd, e.r[d.rb]);
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecMovFromDedicated(Engine& e, Insn& d) {
  e.r[d.rb] = ReadDedicated(d.rd);
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecNop(Engine& e, Insn& d) {
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecDiv3(Engine& e, Insn& d) {
  if (e.flagZ) e.mdl += 1;
  StepToNextSlot(e, d);
  return d.cycles;
}
uint32_t ExecDiv4s(Engine& e, Insn& d) {
  if (e.flagD1) e.mdl = 0 - e.mdl;
  StepToNextSlot(e, d);
  return d.cycles;
}

const ExecFn kExecutors[kExecutorCount] = {
#define KZFS_FN(n) &Exec##n,
    KZFS_EXECUTORS(KZFS_FN)
#undef KZFS_FN
};

}  // namespace kzfs
