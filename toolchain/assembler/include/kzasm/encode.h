// The KZ instruction encoders: the encoder operand array and its builders,
// the dispatch over the instruction table's encoder column, the node
// builders of the long-branch expansion and the size classes the branch
// optimiser asks for.
#pragma once

#include <cstdint>

#include "kzasm/isa.h"

namespace kzasm {

struct ExprRecord;

// Memory forms of an encoder operand.
inline constexpr uint8_t kMemAtRj = 0;      // @Rj
inline constexpr uint8_t kMemR13Rj = 1;     // @(R13,Rj); @Ri+ of LDRES/STRES
inline constexpr uint8_t kMemR14Disp = 2;   // @(R14,disp)
inline constexpr uint8_t kMemR15Udisp = 3;  // @(R15,udisp)
inline constexpr uint8_t kMemDirect = 4;    // direct address; @R15+ for form 6
inline constexpr uint8_t kMemR13Inc = 5;    // @R13+; @-R15 for form 7

struct EncoderOperand {
  uint8_t form = 0;
  uint8_t reg = 255;
  uint8_t group = 0;
  uint8_t sign = 0;
  uint8_t width = 0;
  uint8_t mem_form = 0;
  ExprRecord* expr = nullptr;
  uint32_t mask = 0;
  // Filled by the builders: the expression's class and absolute value.
  int cls = 0;
  uint32_t value = 0;
};
inline constexpr uint32_t kEncoderOperands = 5;
const EncoderOperand& CPUoperand(uint32_t i);

// Operand builders: 0 or -1.
void CPUclear_operands();
int CPUset_register(uint32_t i, uint32_t number, uint32_t group);
int CPUset_register_list(uint32_t i, uint32_t mask, uint32_t group);
int CPUset_target(uint32_t i, uint32_t sign, uint32_t width, ExprRecord* e, uint8_t depth);
int CPUset_immediate(uint32_t i, uint32_t sign, uint32_t width, ExprRecord* e);
int CPUreject_operand();
int CPUset_postinc(uint32_t i, uint32_t number, uint32_t group);
int CPUset_predec(uint32_t i, uint32_t number, uint32_t group);
int CPUset_memory(uint32_t i, uint32_t sign, uint32_t kind, uint32_t depth, uint32_t count,
                  const OperandTerm* terms);
// Runs the row's encoder; its result (0, or -1 without code).
int CPUencode(uint32_t index);

// ---- Long branches ----
// ADD Ra,Rb.
InstructionNode* CPUmk_LSL(uint32_t a, uint32_t b);
// One operand @Ri; the caller sets the mnemonic.
InstructionNode* CPUmk_MR(uint32_t reg);
// One ready-displacement target operand of that mode.
InstructionNode* CPUmk_EXP(uint32_t value, uint32_t mode);

// Size classes.
inline constexpr int kSizeUndecided = 0;
inline constexpr int kSizeLdi8 = 1;
inline constexpr int kSizeShortBranch = 2;
inline constexpr int kSizeShortCall = 3;
inline constexpr int kSizeLong20 = 4;
inline constexpr int kSizeLong32 = 5;
inline constexpr uint32_t kVariantLdi = 13;
// Expansion size of a long-branch variant 1 ... 12 (0 otherwise).
uint32_t CPUexpansion_size(uint32_t variant);
int CPUbranch_size(uint32_t variant, int32_t value, int32_t& delta, int32_t& growth);
int CPUbranch_size_next(uint32_t variant, int32_t value, int32_t other, int32_t& delta,
                        int32_t& growth, int a, int b);
int CPUbranch_size_of(uint32_t variant, ExprRecord* e);
int CPUshort_size(int x, int n);
int CPUdefault_class(int x, ExprRecord* e);
// The optimiser's forced-decision word.
extern int OSYforce_decision;

}  // namespace kzasm
