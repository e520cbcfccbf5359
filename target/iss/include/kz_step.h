// The inline parts of the core's step: exception processing after an
// instruction, the step itself, the fetch that ends it, and one ExecOne.
// Included by the core's executor and by the back-end entry that runs one
// instruction per call, so that the entry makes no further call to reach
// the step.
#pragma once
#include "kz_core.h"

namespace kz::iss {

inline void Core::AddCycles(uint32_t n, bool instruction) {
  counts.totalCycles += n;
  counts.runCycles += n;
  if (instruction) {
    ++counts.totalInstructions;
    ++counts.runInstructions;
  }
}

// Inlined into the step: it runs after every instruction when
// the host has interrupt call-backs.
inline __attribute__((always_inline)) uint32_t Core::ProcessExceptions() {
  latchedI = (reg[kRegPs] & kPsI) ? 1 : 0;
  if (exceptionBits & kExcUndefined) return ExceptionEntry(14, kKeepIlm, 6);
  uint32_t cost = 0;
  if (exceptionBits & kExcSoftware) {
    if (uint32_t e = ExceptionEntry(softVector, kKeepIlmClearI, 0)) return e;
    cost = 6;
  }
  if (uint32_t e = ProcessInterrupts(cost)) return e;
  if (exceptionBits & kExcEmulator) return ExceptionEntry(9, 4, 0);
  return 0;
}

// The interrupts of exception processing: those the host reports, then the
// delayed interrupt. cost: the cycles of the next entry, 6 after an entry of
// this step, else (0) 6 after a 2-byte instruction and 5 after a longer one.
inline __attribute__((always_inline)) uint32_t Core::ProcessInterrupts(uint32_t cost) {
  if (host.pendingInterrupt) {
    const int n = host.pendingInterrupt();
    if (__builtin_expect(n != -1, 0)) return EnterInterrupts(n, cost);
  }
  return ProcessDelayedInterrupt(cost);
}

// The delayed interrupt unless the host vetoes it: the DIR byte read (directly
// when it can be) into the latch, and the entry when I is set.
inline __attribute__((always_inline)) uint32_t Core::ProcessDelayedInterrupt(uint32_t cost) {
  if (host.delayedInterruptVeto && host.delayedInterruptVeto() == 1) return 0;
  if (__builtin_expect(dirByte_ == nullptr, 0)) return DelayedInterruptRead(cost);
  const uint32_t latch = *dirByte_ & 1u;
  dirLatch = latch;
  static_assert(kPsI == 1u << 4);
  if (__builtin_expect((reg[kRegPs] >> 4) & latch, 0)) return DelayedInterrupt(cost);  // I and the latch
  return 0;
}

// w is the prefetched word on entry and the next one on return: the caller
// keeps it in a register from one step to the next instead of reading it
// back from the prefetch buffer.
// Trap: T may be set before the instruction (else the caller knows it is
// clear and the step has no trace trap to look at).
template <bool Quiet, bool Trap>
inline __attribute__((always_inline)) uint32_t Core::StepInstruction(uint16_t& w) {
  // T and the ILM as they were before the instruction: a trace trap follows.
  const uint32_t psBefore = Trap ? reg[kRegPs] : 0;
  exceptionBits = 0;
  instructionLength = 2;
  accessError = 0;
  const uint32_t pc = reg[kRegPc];
  const OpInfo& op = ops_[w];
  curCycles = op.cycles;
  op.exec(*this, w);
  // An access error sets an exception bit too: with none, the rest of the
  // step has neither to look at.
  if (!Trap && __builtin_expect(exceptionBits == 0, 1)) return FinishStep<Quiet, false>(w, pc, 0);
  return FinishStep<Quiet, true>(w, pc, psBefore);
}

// The step after the instruction's execution. General: the instruction
// may have raised an exception or failed an access, and T may have been
// set before it.
template <bool Quiet, bool General>
inline __attribute__((always_inline)) uint32_t Core::FinishStep(uint16_t& w, uint32_t pc, uint32_t psBefore) {
  uint32_t& ps = reg[kRegPs];
  if (General && __builtin_expect(accessError != 0, 0)) {
    curCycles = 0;
    return accessError;
  }
  if (!Quiet && trace.state == Trace::kTracing) {
    uint32_t r = trace.Record(pc, prefetch, instructionLength);
    if (r && !inDelaySlot) {
      curCycles = 0;
      return (r >= 900 && r <= 903) || r == 905 ? 0 : r;
    }
  }
  AddCycles(curCycles, true);
  if (!Quiet && host.advanceTime && host.advanceTime(curCycles)) abortRequest = 1;
  // The usual step: no reset request, no trace bit, no exception of the
  // instruction's own and no standby. Exception processing then has only
  // the interrupts to look at: the host's questions when it has interrupt
  // call-backs, else the DIR byte, which with no request pending ends it.
  const uint32_t own = General ? exceptionBits | (psBefore & kPsT) : 0;
  if (__builtin_expect((resetRequest | standby | own) == 0, 1)) {
    if (!Quiet && (host.pendingInterrupt || host.delayedInterruptVeto)) {
      latchedI = (ps & kPsI) ? 1 : 0;
      if (uint32_t e = ProcessInterrupts(0)) return e;
    } else if (__builtin_expect(!QuietDelayedInterrupt(), 0)) {
      if (uint32_t e = ProcessExceptions()) return e;
    }
    if (!Quiet && host.afterInstruction) host.afterInstruction(curCycles);
    // An entry's stack writes or a call-back may have written the standby
    // control register.
    if (__builtin_expect(standby == 0, 1)) return FetchNext(w);
    return kStepAttention;
  }
  if (resetRequest) {
    const uint32_t e = SoftwareReset();
    w = prefetch[0];
    return e;
  }
  if (General && (psBefore & kPsT) && ((psBefore >> kPsIlmShift) & 0x1F) > 4 && !inDelaySlot) {
    ps &= ~kPsT & (supervisor ? ~0u : ~0x40u);
    stepTrap = 1;
    return kStepAttention;
  }
  if (exceptionBits || (!Quiet && (host.pendingInterrupt || host.delayedInterruptVeto)) ||
      !QuietDelayedInterrupt()) {
    if (uint32_t e = ProcessExceptions()) return e;
  }
  if (!Quiet && host.afterInstruction) host.afterInstruction(curCycles);
  if (standby == 0) return FetchNext(w);
  return kStepAttention;
}

// The fetch that ends a step and the code-break check at its address
// (none in a delay slot).
inline __attribute__((always_inline)) uint32_t Core::FetchNext(uint16_t& w) {
  const uint32_t npc = reg[kRegPc] & 0xFFFFFFFE;
  if (const uint32_t d = npc - codeStart_; __builtin_expect(d <= codeLast_, 1)) {
    w = LoadBig16(codeBase_ + d);
    prefetch[0] = w;
  } else {
    const uint32_t e = FetchOutsideWindow(npc);
    w = prefetch[0];
    if (e) return e;
  }
  fetchAddress = npc;
  if (__builtin_expect(!inDelaySlot, 1)) return breaks.CheckCode(npc);
  return 0;
}

// One PqdiExecOneMCU (ExecOne), inlined into the entry that runs it.
inline uint32_t Core::ExecOneInline() {
  if (__builtin_expect((stopCode | standby | (reg[kRegPs] & kPsT)) != 0, 0)) return ExecOneOther();
  uint16_t w = prefetch[0];
  const uint32_t e = StepInstruction<false, false>(w);
  stopCode = e == kStepAttention ? 0 : e;
  running = 0;
  return stopCode;
}

}  // namespace kz::iss
