// Exception and interrupt entry, the standby step, the software reset, run
// start, one execution step and the run state the status entry reports.
#include "kz_core.h"
#include "kz_step.h"

namespace kz::iss {

// Moves the core between running, standby and stopped. ExceptionEntry charges the cycles, saves PS
// and then PC on the system stack and loads PC from the vector table; a failed access does not end
// the entry, and the last error is returned. RunStart fetches the first word and sets the flags
// from which RunStateSlow later works out the reported state.
uint32_t Core::ExceptionEntry(uint32_t vector, int level, uint32_t cycles) {
  AddCycles(cycles, false);
  if (host.advanceTime && host.advanceTime(cycles)) abortRequest = 1;
  uint32_t err = 0;
  uint32_t& ssp = reg[kRegSsp];
  ssp = (ssp & 0xFFFFFFFC) - 4;
  if (uint32_t e = Write(ssp, 2, reg[kRegPs])) err = e;
  ssp -= 4;
  if (uint32_t e = Write(ssp, 2, reg[kRegPc] & 0xFFFFFFFE)) err = e;
  if (level >= 0 && level < 32) reg[kRegPs] = (reg[kRegPs] & ~0x001F0000u) | (uint32_t(level) << kPsIlmShift);
  uint32_t target = 0;
  // The table runs downwards: vector 0 is read at TBR + 0x3FC and vector 255 at TBR + 0.
  if (uint32_t e = Read((reg[kRegTbr] & 0xFFFFFFFC) + 0x3FC - 4 * vector, 2, target)) err = e;
  reg[kRegPc] = target & 0xFFFFFFFE;
  // Changed only after PS was pushed, so the saved copy keeps the old bits.
  reg[kRegPs] &= ~kPsS;
  if (level == kKeepIlmClearI) reg[kRegPs] &= ~kPsI;
  return err;
}

uint32_t Core::SoftwareReset() {
  standby = 0;
  if (uint32_t e = Reset()) return e;
  uint32_t pc = reg[kRegPc] & 0xFFFFFFFE;
  if (uint32_t e = Fetch(pc, prefetch[0])) return e;
  fetchAddress = pc;
  return breaks.CheckCode(pc);
}

uint32_t Core::StepStandby() {
  if (resetRequest) return SoftwareReset();
  if (pendingInterrupt >= 0) {
    int n = pendingInterrupt;
    pendingInterrupt = -1;
    // An interrupt whose level bits are 31 is consumed without ending standby.
    if ((IcrByte(n) & 31) != 31) {
      standby = 0;
      return 0;
    }
  }
  AddCycles(1, false);
  // Skips straight to the next event instead of idling one cycle per step.
  uint32_t n = host.cyclesToNextEvent ? host.cyclesToNextEvent() : 0;
  if (n) {
    AddCycles(n, false);
    if (host.advanceTime && host.advanceTime(n)) abortRequest = 1;
  }
  return 0;
}

void Core::RunStart(int mode) {
  abortRequest = 0;
  stopCode = 0;
  counts.runCycles = counts.runInstructions = 0;
  RefreshFastPages();
  uint32_t pc = reg[kRegPc] & 0xFFFFFFFE;
  uint32_t e = Fetch(pc, prefetch[0]);
  if (e) {
    stopCode = e;
    return;
  }
  fetchAddress = pc;
  inDelaySlot = 0;
  stepTrap = 0;
  if (mode != 0) callTracking = 0;
  running = 1;
  runMode = uint32_t(mode);
}

// Asking for the state also changes it: stepTrap is cleared here, and callTracking ends once
// fetchAddress equals returnAddress.
uint32_t Core::RunStateSlow(uint32_t* state) {
  if (running == 1) {
    *state = 10;
    return 0;
  }
  uint32_t s = 2;
  if (stopCode == 0) {
    if (stepTrap) {
      stepTrap = 0;
    } else if (inDelaySlot) {
      s = 10;
    } else if (runMode == 0) {
      s = 10;
    } else if (runMode == 2 && callTracking) {
      if (fetchAddress == returnAddress) callTracking = 0;
      else s = 10;
    }
  }
  if (standby == 128) s = 6;
  else if (standby == 64) s = 5;
  // Comes last because an abort overrides both the standby states and an earlier stop code.
  if (abortRequest) {
    s = 2;
    stopCode = kStopAbort;
  }
  *state = s;
  return stopCode;
}

}  // namespace kz::iss
