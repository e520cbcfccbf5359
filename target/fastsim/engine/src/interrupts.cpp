// The chip-register hooks (standby control, ICR block, delayed-interrupt
// control) and the entries of the interrupt controller that the run loop
// calls. The controller's request lists are not built in this core yet:
// they stay empty, so the entries have nothing to advance or accept.
#include "fastsim/engine.h"

namespace kzfs {
namespace {
uint32_t ForwardToPlugin(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                         uint32_t* wait, uint32_t attr) {
  *wait = 0;
  if (g.pluginActive && g.pluginAccessHook) {
    uint32_t w = 0;
    const uint32_t r = g.pluginAccessHook(address, data, kind, cycLo, cycHi, &w, attr);
    *wait = w;
    return r;
  }
  return 1;
}
}  // namespace

// Acts on a program byte write of 0x481 itself; memory already holds the byte.
uint32_t StandbyControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t, uint32_t, uint32_t* wait,
                            uint32_t) {
  *wait = 0;
  if (kind != 0x21 || address != kStbyc) return 1;
  const uint8_t b = uint8_t(*data);
  if (!(b & 0x10)) {
    g.stopRequest |= kStopReset;
  } else if (b & 0x80) {
    g.standbyState = 1;
    const uint8_t v = uint8_t(b & ~0x40);
    WriteMemoryForDebugger(kStbyc, 1, &v);
  } else if (b & 0x40) {
    g.standbyState = 2;
  }
  return 1;
}

// A program write of ICR bytes: each keeps bit 4 set.
uint32_t IcrWriteHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                      uint32_t* wait, uint32_t attr) {
  const uint32_t r = ForwardToPlugin(address, data, kind, cycLo, cycHi, wait, attr);
  if (!(kind & 0x20)) return r;
  const uint32_t n = kind & 7;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t a = address + k;
    if (a - g.chip.icrBase >= g.chip.icrCount) continue;
    uint8_t b;
    if (ReadMemoryForDebugger(a, 1, &b)) continue;
    b |= 0x10;
    WriteMemoryForDebugger(a, 1, &b);
    UpdateInterruptLevel(a, b);
  }
  return r;
}

uint32_t IrqControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                        uint32_t* wait, uint32_t attr) {
  // Arming the delayed interrupt belongs to the interrupt controller.
  return ForwardToPlugin(address, data, kind, cycLo, cycHi, wait, attr);
}

bool InterruptWorkPending() { return false; }
void StandbyStep(uint32_t) {}
void AdvanceEvents(uint32_t) {}
void AcceptInterrupts() {}
void PeriodicIcrStep(uint32_t) {}
void UpdateInterruptLevel(uint32_t, uint8_t) {}
void ClearIntLists() { g.interruptWork = 0; }

}  // namespace kzfs
