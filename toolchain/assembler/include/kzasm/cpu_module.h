// The CPU module's run-time decisions over the instruction table: which
// mnemonic rows the chosen core offers, the flags of the front-end phase,
// the selection step that picks an instruction's final row (delayed
// branches, LDI size, the register and PS variants), and the two hooks of
// the back end's delay-slot pass. The options themselves are in
// cpu_options.h.
#pragma once

#include <array>
#include <cstdint>

#include "kzasm/cpu_options.h"
#include "kzasm/isa.h"

namespace kzasm {

struct CpuPhaseFlags {
  bool branch_opt = false;
  bool selection = true;
  bool hazard = false;
  bool hazard_check[3] = {};
  bool back_end_a = false;  // read by the back end; 0
  bool back_end_b = true;   // read by the back end; 1
};
extern CpuPhaseFlags g_cpu_phase;

// 1 when a row of that availability word may be used with the current CPU.
int CPUmnemonic_available(uint32_t availability);
// Registers and directives are always available.
int CPUrow_available();
void CPUset_phase_flags();
// What the selection step does with a row, by row index: 0 nothing (the
// other values are cpu_module.cpp's).
inline constexpr uint32_t kCpuSelectRows = 320;
extern const std::array<uint8_t, kCpuSelectRows> kCpuSelect;
// The selection step for a row with a non-zero select value.
void CPUselect_row(InstructionNode& node, uint32_t select);
// The selection step; 0 (it never fails).
inline int CPUselect_instruction(InstructionNode& node) {
  if (!g_cpu_phase.selection) return 0;
  const uint32_t r = node.mnemonic;
  const uint32_t select = r < kCpuSelectRows ? kCpuSelect[r] : 0u;
  if (select != 0) CPUselect_row(node, select);
  return 0;
}
// Marks the current statement as changed by optimisation (installed by the
// statement list; without it only the count moves).
void CPUset_mark_source(void (*fn)());
uint32_t CPUoptimised_count();
void CPUreset_optimised_count();

// Delay-slot hooks.
int CPUnot_marked(int x, const InstructionNode& node);
// Back from the delayed to the plain row; mark_statement marks the record.
int CPUundelay(int x, InstructionNode& node, uint32_t* record_flags);

}  // namespace kzasm
