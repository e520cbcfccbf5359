// The branch optimiser: the back end records, per code section, the
// points whose size is still open (label definitions, branch and address
// references, location resets, alignments) at their provisional addresses;
// the optimiser then decides every reference by upper and lower address
// bounds, iterated until no point is left undecided, and hands the decided
// forms back in recording order while the statements are encoded again.
#pragma once

#include <cstdint>

namespace kzasm {

// Point kinds.
inline constexpr uint8_t kOsyDecided = 0;
inline constexpr uint8_t kOsyLabel = 1;
inline constexpr uint8_t kOsyPcRelative = 2;
inline constexpr uint8_t kOsyAddress = 3;
inline constexpr uint8_t kOsyReset = 4;
inline constexpr uint8_t kOsyAlign = 5;
inline constexpr uint8_t kOsySectionSize = 6;
inline constexpr uint8_t kOsyOtherSection = 7;

// Branch kinds 1 ... 12 (the long-branch variants) and 13 (address load).
inline constexpr uint32_t kOsyKindLdi = 13;

// Form decision for a distance (or address, kind 13) known to lie in
// [dmin, dmax]; shrink is subtracted from dmax when the form shrinks the
// instruction itself before the target. force: never undecided. The form
// code (0 undecided) and the changes to the upper and lower growths.
int CPUbranch_form(uint32_t kind, int64_t dmin, int64_t dmax, bool own_shrink, bool force,
                   int32_t& upper_delta, int32_t& lower_delta);
// Final rule for a known distance D.
int CPUfinal_form(uint32_t kind, int64_t d, int32_t& upper_delta, int32_t& lower_delta);
// The provisional growth of a recorded instruction of that size.
inline int32_t CPUprovisional_growth(uint32_t, uint32_t size) { return static_cast<int32_t>(size) - 2; }
// Size in bytes of an instruction of that kind in that form (0: not a form).
uint32_t OSYform_size(uint32_t kind, int form);

// ---- Recording (back end) ----
// Starts a run: frees what an earlier run recorded; mode is -@bra_opt_mode
// (1: alignments re-filled from their unfilled addresses, records found by
// section number; 0: from their filled addresses, records taken in order).
void OSYbegin(uint32_t mode = 1);
// Frees every structure; recording stops.
void OSYend();
bool OSYrecording();
// A label definition at the provisional location.
void OSYlabel(uint32_t section, const void* label, uint32_t location);
// A reference at location with provisional size, to target + addend
// (PC-relative: target - location + addend; address: target + addend).
// -1 (recorded, undecided) or 0 (not recorded: recording off). owner
// names the statement, whose decided form OSYform_for hands out later.
int OSYreference(uint32_t section, uint8_t point_kind, uint32_t kind, uint32_t location,
                 uint32_t size, const void* target, int32_t addend, const void* owner = nullptr);
// A reference whose value is known once the back end is done (the size of
// a section, a label of another absolute section): decided from value, plus
// what value_at then holds when it is given.
int OSYreference_value(uint32_t section, uint8_t point_kind, uint32_t kind, uint32_t location,
                       uint32_t size, int64_t value, const uint32_t* value_at = nullptr,
                       const void* owner = nullptr);
// A location reset to location.
void OSYreset(uint32_t section, uint32_t location);
// An alignment to value at the unfilled provisional location. The fill
// of a data directive goes in front of the label just before it: that
// label (when it is the section's last point) moves behind the alignment.
void OSYalign(uint32_t section, uint32_t location, uint32_t value, const void* moved_label = nullptr);

// ---- Deciding and handing out ----
// Decides every recorded reference of every section.
void OSYoptimize();
// Moves every section's cursor back to its first point.
void OSYrewind();
// The decided form of the next reference of the section; a request beyond
// the recorded references is an internal error (fatal 902).
int OSYset_bra(uint32_t section);
// Whether the statement owns a recorded reference, with its decided form.
// Each reference is handed out in recording order: a statement asking out
// of turn is an internal error (fatal 902).
bool OSYform_for(const void* owner, int& form);
// After a walk that hands the forms out: every reference was handed out
// (else fatal 902).
void OSYcheck_handed_out();
// Number of recorded references of a section, and the form of the n-th.
uint32_t OSYreference_count(uint32_t section);
int OSYform_of(uint32_t section, uint32_t n);
// Whether any reference was recorded.
bool OSYany_reference();
// Iterations the last OSYoptimize needed (all sections).
uint32_t OSYiterations();

// Set while the optimiser forces decisions (read by the size classes).
extern int OSYforce_decision;

}  // namespace kzasm

namespace kzasm {

struct ExprRecord;

// The encoders' question for an instruction whose size the optimiser
// decides: kind 1 ... 13, the provisional size, the operand's expression
// and whether it is PC-relative. Operands of the shapes label - $ (+ c)
// of the current code section, label (+ c) of the current absolute code
// section, and $ - $ (+ c) are the optimiser's: in the back-end phase
// the reference is recorded for the current statement (-1, or at once the
// form of a known distance); in later phases a recorded statement gets its
// decided form. 0 for any other operand or while nothing is recorded.
int OSYbranch_size(uint32_t kind, uint32_t size, const ExprRecord* e, bool pc_relative);

// The OSY phase: decides the recorded references, re-encodes the
// statements whose size was left open, then runs the final walk with the
// optimisation warnings and frees the optimiser's structures.
void OSYphase();

}  // namespace kzasm
