// The delay-slot and hazard pass (phase MP): over straight-line runs of
// machine instructions it moves an independent instruction between a load
// and the use of the loaded register, fills the delay slot of a delayed
// branch that holds a NOP from before the branch (else turns the branch
// plain and drops the NOP), and with -hazard marks instructions that use a
// late result of the instruction before them. Also the warnings of the
// optimiser's final walk (703-708) and the per-instruction properties.
#pragma once

#include <cstdint>

namespace kzasm {

struct StmtNode;

// Flow classes.
inline constexpr uint8_t kFlowOrdinary = 0;
inline constexpr uint8_t kFlowFixed = 1;
inline constexpr uint8_t kFlowLoad = 2;
inline constexpr uint8_t kFlowJump = 3;
inline constexpr uint8_t kFlowBranch = 4;
inline constexpr uint8_t kFlowCall = 5;
inline constexpr uint8_t kFlowControl = 6;
inline constexpr uint8_t kFlowCcr = 7;

// Access flags of operands and implicit register uses.
inline constexpr uint8_t kAccWrite = 0x02;
inline constexpr uint8_t kAccLoose = 0x04;
inline constexpr uint8_t kAccLate = 0x10;

struct ImplicitUse {
  uint16_t reg;   // register key (group * 256 + number; the PS has its own)
  uint8_t access;
};

struct InstrProps {
  uint8_t flow = 0;
  uint8_t delayed = 0;   // 2 delayed form, 1 plain form that has one, 0 none
  uint8_t looked = 0;    // the pass looks at it
  uint8_t sets_cc = 0;
  uint8_t no_slot = 0;   // must not stand in a delay slot
  uint8_t access[4] = {};
  const ImplicitUse* implicit = nullptr;  // ended by reg 0
  uint8_t implicit_count = 0;
};
// Properties of a mnemonic index (1 ... 286); all zero outside.
const InstrProps& MPprops(uint32_t mnemonic);

// Settings of the pass (from -O, -hazard, -XOoutmsg).
struct MpSettings {
  bool enabled = false;
  bool load_moves = false;
  bool fill_slots = false;
  bool hazard = false;
  bool warnings = false;
};
// The settings the options give.
MpSettings MPsettings_from_options();

// Runs the pass over the statement list with these settings.
void MPrun(const MpSettings& s);
// The phase entry: the settings from the options.
void MPphase();
// Moves the pass made.
uint32_t MPmove_count();

// The warnings of the final walk for one statement; prev_delayed is kept
// by the caller across statements (cleared after data and section
// directives).
void MPwarn_statement(const StmtNode* n, const MpSettings& s, bool& prev_delayed);

}  // namespace kzasm
