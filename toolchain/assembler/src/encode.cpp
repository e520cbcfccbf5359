// The KZ instruction encoders: the encoder operand builders, the field
// packing with fixups for values that are not yet absolute, and one
// encoder per instruction form, reached through the encoder column of the
// instruction table. The long-branch expansions are in longbranch.cpp.
#include <array>
#include <cstdio>
#include <cstring>

#include "encode_internal.h"
#include "kzasm/cpu_module.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"

namespace kzasm {

// The operands of the instruction being encoded. The CPUset_ builders fill them and the encoders
// read them, so CPUclear_operands has to run in between or values of the previous instruction
// remain.
EncoderOperand g_enc_ops[kEncoderOperands];

namespace {

EncoderOperand& opnd(uint32_t i) { return g_enc_ops[i]; }
uint32_t reg(uint32_t i) { return g_enc_ops[i].reg; }

// Class 0 means the value is final. For any other class the field stays zero and a fixup carries
// the expression.
bool is_absolute(const EncoderOperand& o) { return o.cls == 0; }

// Evaluates an operand expression into its class and value; true when
// the value stands as it is for the range check (evaluated without error).
bool evaluate(EncoderOperand& o) {
  bool fresh = false;
  o.cls = BMGeval_value(o.expr, o.value, fresh);
  return fresh;
}

// The range check of an absolute operand just evaluated.
void check_range(uint32_t i, int sign, uint32_t width, const EncoderOperand& o, bool fresh) {
  if (!is_absolute(o)) return;
  if (fresh) BMGchk_range_value(i, sign, width, o.expr, o.value);
  else BMGchk_range(i, sign, width, o.expr);
}

// A field of width bits at bit position pos of base, holding the value
// shifted right by s; a fixup at (byte, bit, width) when not absolute.
uint16_t field(uint32_t base, const EncoderOperand& o, uint32_t s, uint32_t pos, uint32_t width,
               uint8_t fbyte, uint8_t fbit) {
  if (is_absolute(o)) {
    // For value 0x104, s 2, pos 4 and width 8 the field is 0x41, so base 0x2003 becomes 0x2413.
    // Negative values work too: -8 with s 2 gives 0xFE in 8 bits. Bits that do not fit are cut
    // without a message, so range checks belong in the operand builders.
    const uint32_t f = ((o.value & 0xFFFFu) >> s) & ((1u << width) - 1u);
    return static_cast<uint16_t>(base | (f << pos));
  }
  if (o.expr) {
    // The shift is added to a copy, because the operand's own expression must keep its unscaled
    // value for later use.
    ExprRecord* e = BMGcopy_exp(o.expr);
    if (s) BMGexp_add_const(e, kOpShr, s);
    BMGfixup(fbyte, fbit, static_cast<uint8_t>(width), e);
    EXPRfree(e);
  }
  return static_cast<uint16_t>(base);
}

// The layouts of the table: 8 bits at 11-4, 4 at 7-4, 5 at 8-4, 8 at 7-0,
// 11 at 10-0.
uint16_t f8at4(uint8_t op8, const EncoderOperand& o, uint32_t s, uint32_t ri) {
  // The opcode is only the upper four bits here, so the low nibble of op8 is dropped. The fixup
  // position counts from the top bit of the first byte: byte 0, bit 4 and width 8 are bits 11-4.
  return field((static_cast<uint32_t>(op8 & 0xF0) << 8) | ri, o, s, 4, 8, 0, 4);
}
uint16_t f4at4(uint8_t op8, const EncoderOperand& o, uint32_t s, uint32_t ri) {
  return field((static_cast<uint32_t>(op8) << 8) | ri, o, s, 4, 4, 1, 0);
}
uint16_t f5at4(uint8_t op8, const EncoderOperand& o, uint32_t ri) {
  // The fifth bit lands on bit 8, the lowest opcode bit, and is merged with OR, so op8 must have
  // that bit clear. Value 5 sets 0x050, while -16 sets 0x100.
  return field((static_cast<uint32_t>(op8) << 8) | ri, o, 0, 4, 5, 0, 7);
}
uint16_t f8at0(uint8_t op8, const EncoderOperand& o, uint32_t s) {
  return field(static_cast<uint32_t>(op8) << 8, o, s, 0, 8, 1, 0);
}
uint16_t f11at0(uint8_t op8, const EncoderOperand& o, uint32_t s) {
  // Bits 10-8 of the field share the opcode byte, so the low three bits of op8 must be zero.
  return field(static_cast<uint32_t>(op8) << 8, o, s, 0, 11, 0, 5);
}

// Puts rj in bits 7-4 and ri in bits 3-0: rr(0x8B, 2, 5) is 0x8B25. Numbers above 15 are cut to
// four bits.
uint16_t rr(uint8_t op8, uint32_t rj, uint32_t ri) {
  return static_cast<uint16_t>((op8 << 8) | ((rj & 15) << 4) | (ri & 15));
}
uint16_t op12(const uint8_t* op, uint32_t r) {
  return static_cast<uint16_t>((op[0] << 8) | (op[1] << 4) | (r & 15));
}

// Warning 800 (scale 2) or 801 (scale 4) for a resolvable value that is
// not a multiple of the scale.
void check_scale(const EncoderOperand& o, uint32_t scale, uint32_t operand) {
  // The value is unsigned, but 2 and 4 divide 2^32, so negative multiples pass as well. It is only
  // a warning: 6 with scale 4 is still encoded, as 1, which stands for 4.
  if (is_absolute(o) && o.value % scale) BMGmsg_operand(1, scale == 2 ? 800 : 801, operand);
}

// Mirrors the low eight bits, so 0x03 becomes 0xC0. Higher bits of b are ignored, which lets
// enc_stm pass its whole mask.
uint8_t reverse8(uint32_t b) {
  uint8_t r = 0;
  for (int k = 0; k < 8; ++k)
    if (b & (1u << k)) r = static_cast<uint8_t>(r | (1u << (7 - k)));
  return r;
}

uint32_t fpu_channel() { return g_cpu.fpu_channel < 0 ? 0u : static_cast<uint32_t>(g_cpu.fpu_channel) & 15u; }


// The encoder column of a table row is the index here, so the order in isa_encoders.def has to
// match the values stored in the rows.
constexpr EncoderFn kEncoders[] = {
#define KZ_ENCODER(name) enc_##name,
#include "kzasm/isa_encoders.def"
#undef KZ_ENCODER
};

}  // namespace

// An index out of range yields operand 0 rather than reading past the array.
const EncoderOperand& CPUoperand(uint32_t i) { return g_enc_ops[i < kEncoderOperands ? i : 0]; }

// ---- Operand builders ----

void CPUclear_operands() {
  static const auto kCleared = [] {
    std::array<EncoderOperand, kEncoderOperands> ops{};
    // Registers of operands 2 and up start at 0, unlike the first two, which keep the type's
    // default. enc_cop packs reg(2) and reg(3) without looking at their form, so an operand left
    // out gives register field 0.
    for (uint32_t i = 2; i < kEncoderOperands; ++i) ops[i].reg = 0;
    return ops;
  }();
  std::memcpy(static_cast<void*>(g_enc_ops), kCleared.data(), sizeof g_enc_ops);
}

int CPUset_register(uint32_t i, uint32_t number, uint32_t group) {
  EncoderOperand& o = opnd(i);
  o.form = kCatRegister;
  o.reg = static_cast<uint8_t>(number);
  o.group = static_cast<uint8_t>(group);
  return 0;
}

int CPUset_register_list(uint32_t i, uint32_t mask, uint32_t group) {
  EncoderOperand& o = opnd(i);
  o.form = kCatRegList;
  o.mask = mask;
  o.group = static_cast<uint8_t>(group);
  return 0;
}

int CPUset_target(uint32_t i, uint32_t sign, uint32_t width, ExprRecord* e, uint8_t depth) {
  EncoderOperand& o = opnd(i);
  o.form = kCatTarget;
  o.sign = static_cast<uint8_t>(sign);
  o.width = static_cast<uint8_t>(width);
  o.expr = e;
  // Turns the target into a displacement from the address two bytes after pc: from 0x100 to 0x110
  // it is 0x0E. The kExprBuilt test and the depth keep expressions that must be taken as they
  // stand from being changed.
  if (depth == 0 && e && !(e->flags & kExprBuilt)) {
    BMGexp_minus_pc(e);
    BMGexp_add_const(e, kOpSub, 2);
  }
  evaluate(o);
  if (is_absolute(o) && !BMGin_range(sign, width, o.value) && !(e && (e->flags & kExprError))) {
    // Overflow is an error unless both options are given, which lowers it to a warning.
    const bool warn = AMopt_given(kOptOverflowWarn) && AMopt_given(kOptBranchOverflow);
    BMGmsg_operand(warn ? 1 : 2, 541, i);
    // The mark stops the same expression from being reported again, as the test above skips marked
    // ones. During a re-evaluation it is not set.
    if (e && !BMGreeval()) e->flags |= kExprError;
  }
  return 0;
}

int CPUset_immediate(uint32_t i, uint32_t sign, uint32_t width, ExprRecord* e) {
  EncoderOperand& o = opnd(i);
  o.form = kCatImmediate;
  o.sign = static_cast<uint8_t>(sign);
  o.width = static_cast<uint8_t>(width);
  o.expr = e;
  const bool fresh = evaluate(o);
  check_range(i, static_cast<int>(sign), width, o, fresh);
  return 0;
}

int CPUreject_operand() { return -1; }

int CPUset_postinc(uint32_t i, uint32_t number, uint32_t group) {
  CPUset_register(i, number, group);
  // Must follow CPUset_register, which sets the form to a plain register; the encoders tell the
  // two apart by this form.
  opnd(i).form = kCatPostInc;
  opnd(i).mem_form = kMemDirect;
  return 0;
}

int CPUset_predec(uint32_t i, uint32_t number, uint32_t group) {
  CPUset_register(i, number, group);
  opnd(i).form = kCatPreDec;
  opnd(i).mem_form = kMemR13Inc;
  return 0;
}

// Sorts the terms of a memory operand into one of the mem_form cases, depending on the operand
// kind the table asks for. When no case fits it reports 629 and returns -1. The term pointer b is
// null unless count is above 1, so each use of it is behind a count test.
int CPUset_memory(uint32_t i, uint32_t sign, uint32_t kind, uint32_t, uint32_t count,
                  const OperandTerm* terms) {
  EncoderOperand& o = opnd(i);
  o.form = kCatMemory;
  o.sign = static_cast<uint8_t>(sign);
  if (!terms) {
    BMGmsg_operand(2, 629, i);
    return -1;
  }
  const bool plus = terms->post_increment != 0;
  const auto refuse_plus = [&]() {
    BMGmsg(2, 629, "+");
    return -1;
  };
  const OperandTerm* a = terms;
  const OperandTerm* b = count > 1 ? terms->next : nullptr;
  auto take_expr = [&](const OperandTerm* t, uint32_t width, uint32_t rule) {
    o.expr = t->expr;
    o.width = static_cast<uint8_t>(width);
    o.sign = static_cast<uint8_t>(rule);
    if (o.expr) {
      // Bit 0 of the rule says signed. The flag is brought in line with it before the expression
      // is evaluated and checked.
      if (rule & 1) o.expr->flags |= kExprSigned;
      else o.expr->flags &= static_cast<uint8_t>(~kExprSigned);
    }
    const bool fresh = evaluate(o);
    check_range(i, static_cast<int>(rule), o.width, o, fresh);
  };
  switch (kind) {
    case 25: case 35: case 41:
      if (plus) return refuse_plus();
      o.reg = static_cast<uint8_t>(a->reg);
      return 0;
    case 26: case 27: case 28: case 37: case 38: {
      if (plus) return refuse_plus();
      if (count == 1 && a->kind == kTermRegister) {
        o.reg = static_cast<uint8_t>(a->reg);
        o.mem_form = kMemAtRj;
        return 0;
      }
      if (count == 2 && a->kind == kTermRegister && b->kind == kTermRegister &&
          (a->reg == 13 || b->reg == 13)) {
        // The two registers may come in either order, and the one that is not R13 is kept: R4 with
        // R13 stores 4. If both are R13, 13 is stored.
        o.reg = static_cast<uint8_t>(a->reg == 13 ? b->reg : a->reg);
        o.mem_form = kMemR13Rj;
        return 0;
      }
      // Exactly one of the two terms is a register, again in either order; the other is the
      // displacement.
      if (count == 2 && (a->kind == kTermRegister) != (b->kind == kTermRegister)) {
        const OperandTerm* r = a->kind == kTermRegister ? a : b;
        const OperandTerm* x = a->kind == kTermRegister ? b : a;
        if (r->reg == 14) {
          o.reg = 14;
          o.mem_form = kMemR14Disp;
          take_expr(x, x->width, sign);
          return 0;
        }
        if (r->reg == 15 && (kind == 37 || kind == 38)) {
          o.reg = 15;
          o.mem_form = kMemR15Udisp;
          // The width is fixed at 6 bits unsigned whatever the term says, because the encoders
          // store it divided by 4 in a 4-bit field: 60 becomes 15, the largest value.
          take_expr(x, 6, kSignUnsigned);
          return 0;
        }
      }
      BMGmsg_operand(2, 629, i);
      return -1;
    }
    case 32:
      o.reg = static_cast<uint8_t>(a->reg);
      // A missing + is only a warning here, and the operand is still accepted with the register it
      // names.
      if (plus) {
        o.mem_form = kMemR13Rj;
      } else {
        BMGmsg_operand(1, 629, i);
        o.mem_form = kMemAtRj;
      }
      return 0;
    case 42: case 43: case 44: case 45:
      // Either @R13+ or a direct address is accepted. dmov_class tells them apart later by
      // mem_form.
      if (count == 1 && a->kind == kTermRegister && a->reg == 13 && plus) {
        o.reg = 13;
        o.mem_form = kMemR13Inc;
        return 0;
      }
      if (plus) return refuse_plus();
      if (count == 1 && a->kind == kTermExpression) {
        o.mem_form = kMemDirect;
        take_expr(a, a->width, sign);
        return 0;
      }
      BMGmsg_operand(2, 629, i);
      return -1;
    default:
      BMGmsg_operand(2, 629, i);
      return -1;
  }
}

int CPUencode(uint32_t index) {
  const MnemonicRow* row = ISArow(index);
  if (!row) return -1;
  // Alignment comes before the encoder writes anything, since instructions are made of 16-bit
  // words.
  BMGalign(2);
  return kEncoders[static_cast<uint32_t>(row->encoder)](row->op);
}

// ---- Encoders ----

int enc_nop(const uint8_t* op) {
  BMGput16(static_cast<uint16_t>((op[0] << 8) | (op[1] << 4)));
  return 0;
}

int enc_reg_or_imm5(const uint8_t* op) {
  // The table row carries two opcodes: op[0] for the register form and op[1] for the immediate
  // one.
  if (opnd(0).form == kCatRegister) BMGput16(rr(op[0], reg(0), reg(1)));
  else BMGput16(f5at4(op[1], opnd(0), reg(1)));
  return 0;
}

int enc_imm5_negative(const uint8_t* op) {
  EncoderOperand& o = opnd(0);
  // The comparison is unsigned, so it catches 0 to 15 while negative values, being large numbers,
  // pass: 3 is reported and -3 is not. The word is written in both cases.
  if (is_absolute(o) && o.value <= 15 && o.expr && !(o.expr->flags & kExprError)) {
    BMGmsg_operand(AMopt_given(kOptOverflowWarn) ? 1 : 2, 541, 0);
    if (!BMGreeval()) o.expr->flags |= kExprError;
  }
  BMGput16(f5at4(op[0], o, reg(1)));
  return 0;
}

int enc_logic(const uint8_t* op) {
  BMGput16(rr(opnd(1).form == kCatRegister ? op[0] : op[1], reg(0), reg(1)));
  return 0;
}

int enc_reg_reg(const uint8_t* op) {
  BMGput16(rr(op[0], reg(0), reg(1)));
  return 0;
}

int enc_imm4_reg(const uint8_t* op) {
  BMGput16(f4at4(op[0], opnd(0), 0, reg(1)));
  return 0;
}

// Replaces an operation with an 8-bit mask by up to two 4-bit ones, low nibble first, leaving out
// a half that would change nothing. BAND with 0xF3 needs just the low half with 3, and BOR with
// 0x30 just the high half with 3.
int enc_bit_op8(const uint8_t* op) {
  InstructionNode* node = BMGnode();
  const EncoderOperand& m = opnd(0);
  // The value of a forward reference may still change, so it does not count as known and both
  // halves are made.
  const bool known = is_absolute(m) && !(m.expr && (m.expr->flags & kExprForward));
  const uint32_t lo = m.value & 15, hi = (m.value >> 4) & 15;
  // BAND keeps a nibble of ones without an instruction, BOR and BEOR one of
  // zeros.
  const uint32_t idle = op[2] == 0 ? 15u : 0u;
  const bool need[2] = {!known || lo != idle, !known || hi != idle};
  for (uint32_t half = 0; half < 2; ++half) {
    if (!need[half]) continue;
    InstructionNode* copy = BMGcopy_node(*node);
    if (!copy) return 0;
    // Relies on the table order: the row after this mnemonic is the low-nibble form and the one
    // after that the high-nibble form.
    copy->mnemonic = static_cast<uint16_t>(node->mnemonic + 1 + half);
    OperandDescriptor* d = copy->operands[0];
    d->mode = 11;
    d->form = kCatImmediate;
    if (known) {
      EXPRmake_value(&d->expr, half ? hi : lo);
    } else {
      // The shift has to be added before the mask, or the high nibble would be cut off first.
      if (half) BMGexp_add_const(d->expr, kOpShr, 4);
      BMGexp_add_const(d->expr, kOpAnd, 15);
    }
    BMGexpand_begin(copy);
  }
  BMGexpand_end();
  return 0;
}

int enc_op12_reg(const uint8_t* op) {
  BMGput16(op12(op, reg(0)));
  return 0;
}

int enc_op16(const uint8_t* op) {
  BMGput16(static_cast<uint16_t>((op[0] << 8) | (op[1] << 4)));
  return 0;
}

int enc_reti(const uint8_t* op) {
  BMGput16(static_cast<uint16_t>((op[0] << 8) | (op[1] << 4)));
  McHost* host = BMGhost();
  // The extra NOP goes in only in these two phases; in any other phase only the RETI word is
  // written.
  if (g_cpu.chip_erratum && host && (g_run.phase == kPhaseBE || g_run.phase == kPhaseOSYResize))
    host->insert(ISAnew_node(kMnNop));
  return 0;
}

// Expands to a fixed run of 36 words, or 72 bytes: one start word, 32 equal step words and three
// closing ones. Anything that measures distances across it has to count them all.
int enc_div(const uint8_t*) {
  const uint32_t r = reg(0) & 15;
  BMGput16(static_cast<uint16_t>(0x9740 | r));
  for (int k = 0; k < 32; ++k) BMGput16(static_cast<uint16_t>(0x9760 | r));
  BMGput16(static_cast<uint16_t>(0x9770 | r));
  BMGput16(0x9F60);
  BMGput16(0x9F70);
  return 0;
}

// The unsigned form needs no closing words and takes 33 words.
int enc_divu(const uint8_t*) {
  const uint32_t r = reg(0) & 15;
  BMGput16(static_cast<uint16_t>(0x9750 | r));
  for (int k = 0; k < 32; ++k) BMGput16(static_cast<uint16_t>(0x9760 | r));
  return 0;
}

int enc_ldi(const uint8_t*) {
  InstructionNode* node = BMGnode();
  const EncoderOperand& o = opnd(0);
  int decision = 0;
  if (g_cpu_phase.branch_opt) {
    decision = BMGbranch_size(kVariantLdi, 6, o.expr);
    // A negative decision means that no code is written in this call.
    if (decision < 0) return 0;
  }
  // The widest form is the default, for values that are not yet known. Without a decision the
  // unsigned value chooses: 255 takes the 8-bit form, 256 the 20-bit form, and -1, being
  // 0xFFFFFFFF, the 32-bit form.
  uint16_t row = kMnLdi32;
  if (decision == kSizeLdi8) row = kMnLdi8;
  else if (decision == kSizeLong20) row = kMnLdi20;
  else if (decision == kSizeLong32) row = kMnLdi32;
  else if (is_absolute(o) && o.value < 256) row = kMnLdi8;
  else if (is_absolute(o) && o.value < 0x100000) row = kMnLdi20;
  // The node is rewritten together with its operand mode so that it describes the form really
  // encoded, not the general one.
  node->mnemonic = row;
  if (node->operands[0]) node->operands[0]->mode = row == kMnLdi8 ? 15 : row == kMnLdi20 ? 16 : 17;
  const MnemonicRow* r = ISArow(row);
  return kEncoders[static_cast<uint32_t>(r->encoder)](r->op);
}

int enc_ldi32(const uint8_t* op) {
  const EncoderOperand& o = opnd(0);
  BMGput16(op12(op, reg(1)));
  if (is_absolute(o)) {
    BMGput16(static_cast<uint16_t>(o.value >> 16));
    BMGput16(static_cast<uint16_t>(o.value));
  } else {
    // Fixup positions count from the start of the instruction, not from the words written so far,
    // so byte 2 is the first byte after the opcode word. The two zero words hold the place.
    BMGfixup(2, 0, 32, o.expr);
    BMGput16(0);
    BMGput16(0);
  }
  return 0;
}

int enc_ldi20(const uint8_t* op) {
  const EncoderOperand& o = opnd(0);
  const uint32_t ri = reg(1) & 15;
  if (is_absolute(o)) {
    // For 0xABCDE and register 3 the low byte of the first word is 0xA3 and the second word is
    // 0xBCDE.
    BMGput16(static_cast<uint16_t>((op[0] << 8) | ((o.value >> 12) & 0xF0) | ri));
    BMGput16(static_cast<uint16_t>(o.value));
  } else {
    // Bits 19-16 into bits 7-4 of word 1, bits 15-0 into word 2.
    BMGfixup_ex(1, 0, 4, o.expr, 0, 8, 16);
    BMGput16(static_cast<uint16_t>((op[0] << 8) | ri));
    BMGput16(0);
  }
  return 0;
}

int enc_ldi8(const uint8_t* op) {
  BMGput16(f8at4(op[0], opnd(0), 0, reg(1)));
  return 0;
}

int enc_op8_imm8(const uint8_t* op) {
  BMGput16(f8at0(op[0], opnd(0), 0));
  return 0;
}

int enc_addsp(const uint8_t* op) {
  check_scale(opnd(0), 4, 0);
  BMGput16(f8at0(op[0], opnd(0), 2));
  return 0;
}

int enc_enter(const uint8_t* op) {
  const EncoderOperand& o = opnd(0);
  check_scale(o, 4, 0);
  // Sizes 0 to 3 all become 0 after the division by 4, hence the extra warning.
  if (is_absolute(o) && o.value <= 3) BMGmsg(1, 998, nullptr);
  BMGput16(f8at0(op[0], o, 2));
  return 0;
}

int enc_call(const uint8_t* op) {
  const EncoderOperand& o = opnd(0);
  if (o.form == kCatMemory) {
    BMGput16(static_cast<uint16_t>((op[1] << 8) | (op[2] << 4) | (o.reg & 15)));
    return 0;
  }
  check_scale(o, 2, 0);
  // The displacement is stored in halfwords: 0x0E becomes 7.
  BMGput16(f11at0(op[0], o, 1));
  return 0;
}

int enc_branch9(const uint8_t* op) {
  check_scale(opnd(0), 2, 0);
  BMGput16(f8at0(op[0], opnd(0), 1));
  return 0;
}

int enc_ld(const uint8_t*) {
  const EncoderOperand& src = opnd(0);
  const EncoderOperand& dst = opnd(1);
  const uint32_t ri = dst.reg;
  const bool dedicated = dst.group == kRegDedicated;
  if (src.form == kCatMemory) {
    // Dedicated registers cannot use the register-based memory forms. The comparison depends on
    // the enumeration order, with those forms at or below kMemR15Udisp.
    if (dedicated && src.mem_form <= kMemR15Udisp) {
      BMGmsg_operand(2, 543, 1);
      return -1;
    }
    switch (src.mem_form) {
      case kMemAtRj: BMGput16(rr(0x04, src.reg, ri)); return 0;
      case kMemR13Rj: BMGput16(rr(0x00, src.reg, ri)); return 0;
      case kMemR14Disp:
        check_scale(src, 4, 0);
        BMGput16(f8at4(0x20, src, 2, ri & 15));
        return 0;
      case kMemR15Udisp:
        check_scale(src, 4, 0);
        BMGput16(f4at4(0x03, src, 2, ri & 15));
        return 0;
      default: break;
    }
  } else if (src.form == kCatPostInc) {
    // The base register is implied by the form and is not encoded. PS has a word of its own, apart
    // from the other dedicated registers.
    if (!dedicated) BMGput16(static_cast<uint16_t>(0x0700 | (ri & 15)));
    else if (ri != kRegPS) BMGput16(static_cast<uint16_t>(0x0780 | (ri & 15)));
    else BMGput16(0x0790);
    return 0;
  }
  BMGmsg_operand(2, 629, 0);
  return -1;
}

// The mirror of enc_ld with the operands swapped: the register is operand 0 and the address
// operand 1, so the message numbers are swapped too.
int enc_st(const uint8_t*) {
  const EncoderOperand& src = opnd(0);
  const EncoderOperand& dst = opnd(1);
  const uint32_t ri = src.reg;
  const bool dedicated = src.group == kRegDedicated;
  if (dst.form == kCatMemory) {
    if (dedicated && dst.mem_form <= kMemR15Udisp) {
      BMGmsg_operand(2, 543, 0);
      return -1;
    }
    switch (dst.mem_form) {
      case kMemAtRj: BMGput16(rr(0x14, dst.reg, ri)); return 0;
      case kMemR13Rj: BMGput16(rr(0x10, dst.reg, ri)); return 0;
      case kMemR14Disp:
        check_scale(dst, 4, 1);
        BMGput16(f8at4(0x30, dst, 2, ri & 15));
        return 0;
      case kMemR15Udisp:
        check_scale(dst, 4, 1);
        BMGput16(f4at4(0x13, dst, 2, ri & 15));
        return 0;
      default: break;
    }
  } else if (dst.form == kCatPreDec) {
    if (!dedicated) BMGput16(static_cast<uint16_t>(0x1700 | (ri & 15)));
    else if (ri != kRegPS) BMGput16(static_cast<uint16_t>(0x1780 | (ri & 15)));
    else BMGput16(0x1790);
    return 0;
  }
  BMGmsg_operand(2, 629, 1);
  return -1;
}

namespace {
// LDUH, LDUB, STH, STB: the memory operand m and the register ri.
int sub_word(const uint8_t* op, uint32_t m, uint32_t ri) {
  const EncoderOperand& o = opnd(m);
  switch (o.mem_form) {
    case kMemAtRj: BMGput16(rr(op[0], o.reg, ri)); return 0;
    case kMemR13Rj: BMGput16(rr(op[1], o.reg, ri)); return 0;
    case kMemR14Disp:
      // op[3] is the shift of the displacement, 1 for halfwords and 0 for bytes, so only halfwords
      // need the check for multiples of 2.
      if (op[3] == 1) check_scale(o, 2, m);
      BMGput16(f8at4(op[2], o, op[3], ri & 15));
      return 0;
    default:
      BMGmsg_operand(2, 629, m);
      return -1;
  }
}
}  // namespace

int enc_load_sub(const uint8_t* op) { return sub_word(op, 0, reg(1)); }
int enc_store_sub(const uint8_t* op) { return sub_word(op, 1, reg(0)); }

int enc_mov(const uint8_t*) {
  const EncoderOperand& src = opnd(0);
  const EncoderOperand& dst = opnd(1);
  // The dedicated register sits in bits 7-4 and the general one in bits 3-0 in both directions,
  // which is why the arguments of rr change places between 0xB7 and 0xB3. PS again has separate
  // words.
  if (src.group == kRegDedicated) {
    if (dst.group != kRegGeneral) {
      BMGmsg_operand(2, 639, 1);
      return -1;
    }
    if (src.reg != kRegPS) BMGput16(rr(0xB7, src.reg, dst.reg));
    else BMGput16(static_cast<uint16_t>(0x1710 | (dst.reg & 15)));
    return 0;
  }
  if (dst.group == kRegGeneral) BMGput16(rr(0x8B, src.reg, dst.reg));
  else if (dst.reg != kRegPS) BMGput16(rr(0xB3, dst.reg, src.reg));
  else BMGput16(static_cast<uint16_t>(0x0710 | (src.reg & 15)));
  return 0;
}

int enc_ldm(const uint8_t* op) {
  const uint32_t m = opnd(0).mask;
  // One word for each half of the list that has a register, so a list over both halves takes two
  // words and an empty one writes nothing.
  if (m & 0xFF) BMGput16(static_cast<uint16_t>((op[0] << 8) | (m & 0xFF)));
  if (m & 0xFF00) BMGput16(static_cast<uint16_t>((op[1] << 8) | ((m >> 8) & 0xFF)));
  return 0;
}

int enc_stm(const uint8_t* op) {
  const uint32_t m = opnd(0).mask;
  // Stores the high half first and with the bits mirrored, the reverse of enc_ldm. Mask 0x0103
  // gives 0x80 under op[1] and then 0xC0 under op[0]. Changing one order without the other would
  // break the pairing of the two.
  if (m & 0xFF00) BMGput16(static_cast<uint16_t>((op[1] << 8) | reverse8(m >> 8)));
  if (m & 0xFF) BMGput16(static_cast<uint16_t>((op[0] << 8) | reverse8(m)));
  return 0;
}

namespace {
// One half of the register list: registers of the other half are left out
// with warning 802.
int list_half(const uint8_t* op, bool high, bool reversed) {
  const uint32_t m = opnd(0).mask;
  if (m & (high ? 0x00FFu : 0xFF00u)) BMGmsg_operand(1, 802, 0);
  const uint32_t bits = high ? (m >> 8) & 0xFF : m & 0xFF;
  // Written even when no register of this half is left, so the instruction always takes one word.
  BMGput16(static_cast<uint16_t>((op[0] << 8) | (reversed ? reverse8(bits) : bits)));
  return 0;
}
}  // namespace

int enc_ldm_low(const uint8_t* op) { return list_half(op, false, false); }
int enc_ldm_high(const uint8_t* op) { return list_half(op, true, false); }
int enc_stm_low(const uint8_t* op) { return list_half(op, false, true); }
int enc_stm_high(const uint8_t* op) { return list_half(op, true, true); }

int enc_xchb(const uint8_t* op) {
  const EncoderOperand& a = opnd(0);
  const EncoderOperand& b = opnd(1);
  if (a.form == kCatRegister && b.form == kCatMemory) {
    BMGput16(rr(op[0], b.reg, a.reg));
    return 0;
  }
  if (a.form == kCatMemory && b.form == kCatRegister) {
    BMGput16(rr(op[0], a.reg, b.reg));
    return 0;
  }
  BMGmsg_operand(2, 639, a.form == kCatRegister ? 0 : 1);
  return -1;
}

int enc_res(const uint8_t* op) {
  // The memory operand may come first or second; the other one supplies the 4-bit value.
  const uint32_t m = opnd(0).form == kCatMemory ? 0 : 1;
  BMGput16(f4at4(op[0], opnd(1 - m), 0, reg(m) & 15));
  return 0;
}

namespace {
// Operand classes of the DMOV table: 0 R13, 1 direct, 2 @R13+, 3 @R15+,
// 4 @-R15, 5 another register; -1 after a reported error.
int dmov_class(uint32_t i) {
  const EncoderOperand& o = opnd(i);
  switch (o.form) {
    case kCatRegister: return o.reg == 13 ? 0 : 5;
    case kCatPostInc: return 3;
    case kCatPreDec: return 4;
    case kCatMemory:
      if (o.mem_form == kMemDirect) return 1;
      if (o.mem_form == kMemR13Inc) return 2;
      BMGmsg_operand(2, 629, i);
      return -1;
    default:
      BMGmsg_operand(2, 639, i);
      return -1;
  }
}

// Codes 0-5, or 10 + n for error 639 and 20 + n for error 802 in operand n.
constexpr uint8_t kDmovTable[6][6] = {
    {12, 1, 12, 12, 12, 22}, {0, 12, 2, 12, 4, 12},   {12, 3, 12, 12, 12, 12},
    {12, 5, 12, 12, 12, 12}, {11, 11, 11, 11, 11, 11}, {11, 21, 11, 11, 11, 11},
};
// Rows are the widths word, halfword and byte, and columns the codes 0-5. A zero marks a transfer
// that does not exist in that width, here the two that use R15.
constexpr uint8_t kDmovOpcodes[3][6] = {
    {0x08, 0x18, 0x0C, 0x1C, 0x0B, 0x1B},
    {0x09, 0x19, 0x0D, 0x1D, 0, 0},
    {0x0A, 0x1A, 0x0E, 0x1E, 0, 0},
};

int dmov(uint32_t width_kind) {
  const int a = dmov_class(0);
  if (a < 0) return -1;
  const int b = dmov_class(1);
  if (b < 0) return -1;
  // The row is the source class and the column the destination class. Direct to R13 is [1][0],
  // code 0; R13 to R13 is 12, error 639 on the second operand, as the operand numbers in these
  // codes start at 1.
  const uint8_t r = kDmovTable[a][b];
  if (r >= 10) {
    BMGmsg_operand(2, r >= 20 ? 802 : 639, (r % 10) - 1);
    return -1;
  }
  const uint8_t opcode = kDmovOpcodes[width_kind][r];
  if (!opcode) {
    BMGmsg_operand(2, 639, a == 1 ? 1 : 0);
    return -1;
  }
  // Each accepted pair has the direct address on exactly one side. It is stored divided by the
  // access size, so DMOV from 0x20 to R13 is opcode 0x08 with 8, or 0x0808.
  const uint32_t direct = a == 1 ? 0 : 1;
  const uint32_t shift = 2 - width_kind;
  if (shift) check_scale(opnd(direct), 1u << shift, direct);
  BMGput16(f8at0(opcode, opnd(direct), shift));
  return 0;
}
}  // namespace

int enc_dmov(const uint8_t*) { return dmov(0); }
int enc_dmovh(const uint8_t*) { return dmov(1); }
int enc_dmovb(const uint8_t*) { return dmov(2); }

int enc_cop(const uint8_t* op) {
  BMGput16(field(static_cast<uint32_t>((op[0] << 8) | (op[1] << 4)), opnd(0), 0, 0, 4, 0, 12));
  // The second word starts at byte 2, which is where the fixup for its upper eight bits points.
  BMGput16(field((reg(2) & 15) << 4 | (reg(3) & 15), opnd(1), 0, 8, 8, 2, 0));
  return 0;
}

namespace {
void fpu_words(const uint8_t* op) {
  // The channel fills the low nibble of the first word, and a negative setting counts as channel
  // 0.
  BMGput16(static_cast<uint16_t>((op[0] << 8) | (op[1] << 4) | fpu_channel()));
  BMGput16(static_cast<uint16_t>((op[2] << 8) | ((reg(0) & 15) << 4) | (reg(1) & 15)));
}
bool is_pr_ptr(uint32_t i) { return opnd(i).group == kRegFpuControl && opnd(i).reg == 1; }
}  // namespace

int enc_fpu_op(const uint8_t* op) {
  if (op[2] == 0x48) {
    for (uint32_t i = 0; i < 2; ++i)
      if (opnd(i).reg == 15) BMGmsg_operand(2, 802, i);
  }
  fpu_words(op);
  return 0;
}

int enc_fpu_load(const uint8_t* op) {
  if (op[2] == 0x89 && is_pr_ptr(1)) BMGmsg_operand(2, 802, 1);
  fpu_words(op);
  return 0;
}

int enc_fpu_store(const uint8_t* op) {
  fpu_words(op);
  return 0;
}

int enc_fpu_save(const uint8_t* op) {
  if (is_pr_ptr(0)) BMGmsg_operand(2, 802, 0);
  fpu_words(op);
  return 0;
}

}  // namespace kzasm
