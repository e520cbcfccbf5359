// Long branches and calls: each CALL20 ... PBHI32:D statement becomes the
// short branch when its target is near, else a load of the target into the
// scratch register and a jump through it (behind an inverted skip branch
// for conditions, with the code base added for the position-independent
// rows). Also the node builders of the expansion and the size classes the
// branch optimiser asks for.
#include "encode_internal.h"
#include "kzasm/cpu_module.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"

namespace kzasm {

namespace {

struct LongBranchRow {
  uint8_t size;         // expansion size in bytes
  uint8_t saved;        // bytes the short form saves
  uint8_t short_class;
  uint8_t long_class;
};
// Variants 1-12: call, branch, conditional; +3 for 32-bit reach, +6 for
// the position-independent rows.
constexpr LongBranchRow kLongBranches[12] = {
    {6, 4, 3, 4},  {6, 4, 2, 4},  {8, 6, 2, 4},  {8, 6, 3, 5},  {8, 6, 2, 5},  {10, 8, 2, 5},
    {8, 6, 3, 4},  {8, 6, 2, 4},  {10, 8, 2, 4}, {10, 8, 3, 5}, {10, 8, 2, 5}, {12, 10, 2, 5},
};

struct Bounds {
  int32_t low, high;
};
Bounds short_bounds(int cls) { return cls == kSizeShortCall ? Bounds{-2048, 2046} : Bounds{-256, 254}; }

bool conditional(uint32_t v) { return v % 3 == 0; }
bool position_independent(uint32_t v) { return v >= 7; }

int expand(const uint8_t* op, uint32_t variant) {
  InstructionNode* node = BMGnode();
  if (!node) return 0;
  const uint32_t v = variant + (op[3] == 0x20 ? 3 : 0);
  const LongBranchRow& lb = kLongBranches[v - 1];
  const uint32_t ri = g_enc_ops[1].reg & 15;
  int cls = 0;
  if (g_cpu_phase.branch_opt) {
    cls = BMGbranch_size(v, lb.size, g_enc_ops[0].expr);
    if (cls < 0) return 0;
  }
  if (cls == 0) cls = CPUbranch_size_of(v, g_enc_ops[0].expr);

  if (cls == kSizeShortBranch || cls == kSizeShortCall) {
    InstructionNode* b = BMGcopy_node(*node);
    if (!b) return 0;
    b->mnemonic = op[0];
    b->operands[0]->mode = cls == kSizeShortBranch ? 19 : 20;
    ISAfree_operand(b->operands[1]);
    b->operands[1] = nullptr;
    ISAset_operand_count(*b, 1);
    BMGexpand_begin(b);
    BMGexpand_end();
    return 0;
  }

  InstructionNode* load = BMGcopy_node(*node);
  if (!load) return 0;
  if (conditional(v)) {
    InstructionNode* skip = CPUmk_EXP(lb.size - 2u, 19);
    skip->mnemonic = static_cast<uint16_t>(op[2] == 1 ? op[1] - 1 : op[1]);
    BMGexpand_begin(skip);
  }
  const bool reach20 = op[3] == 0x14;
  load->mnemonic = reach20 ? kMnLdi20 : kMnLdi32;
  OperandDescriptor* target = load->operands[0];
  target->mode = reach20 ? 16 : 17;
  target->form = kCatImmediate;
  target->depth = 0;
  if (target->expr) {
    AMexp_drop(target->expr, 4);  // the location and the 2 the target operand subtracted
    if (target->expr->symbolic_count == 0) target->expr->state = 0;
    if (position_independent(v)) BMGexp_add_symbol(target->expr, kOpSub, g_cpu.code_base_symbol.c_str());
  }
  BMGexpand_begin(load);
  if (position_independent(v)) BMGexpand_begin(CPUmk_LSL(g_cpu.code_base_register & 15, ri));
  InstructionNode* jump = CPUmk_MR(ri);
  const uint32_t kind = (v - 1) % 3;  // 0 call, 1 branch, 2 conditional
  jump->mnemonic = kind == 0 ? op[0] : kind == 1 ? op[1] : (op[2] == 1 ? kMnJmpD : kMnJmp);
  BMGexpand_begin(jump);
  BMGexpand_end();
  return 0;
}

}  // namespace

int enc_expand_call(const uint8_t* op) { return expand(op, 1); }
int enc_expand_bra(const uint8_t* op) { return expand(op, 2); }
int enc_expand_bcc(const uint8_t* op) { return expand(op, 3); }
int enc_expand_pcall(const uint8_t* op) { return expand(op, 7); }
int enc_expand_pbra(const uint8_t* op) { return expand(op, 8); }
int enc_expand_pbcc(const uint8_t* op) { return expand(op, 9); }

// ---- Node builders ----

InstructionNode* CPUmk_LSL(uint32_t a, uint32_t b) {
  InstructionNode* n = ISAnew_node(kMnAdd);
  const uint32_t regs[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    OperandDescriptor* d = ISAnew_operand();
    d->form = kCatRegister;
    d->mode = 1;
    d->group = kRegGeneral;
    d->reg = static_cast<uint16_t>(regs[i]);
    n->operands[i] = d;
  }
  ISAset_operand_count(*n, 2);
  return n;
}

InstructionNode* CPUmk_MR(uint32_t reg) {
  InstructionNode* n = ISAnew_node(0);
  OperandDescriptor* d = ISAnew_operand();
  d->form = kCatMemory;
  d->count = 1;
  d->depth = 1;
  d->mode = 25;
  auto* t = new OperandTerm{};
  t->kind = kTermRegister;
  t->group = kRegGeneral;
  t->reg = static_cast<uint16_t>(reg);
  d->terms = t;
  n->operands[0] = d;
  ISAset_operand_count(*n, 1);
  return n;
}

InstructionNode* CPUmk_EXP(uint32_t value, uint32_t mode) {
  InstructionNode* n = ISAnew_node(0);
  OperandDescriptor* d = ISAnew_operand();
  d->form = kCatTarget;
  d->depth = 255;
  d->mode = static_cast<uint8_t>(mode);
  EXPRmake_value(&d->expr, value);
  n->operands[0] = d;
  ISAset_operand_count(*n, 1);
  return n;
}

// ---- Size classes ----

uint32_t CPUexpansion_size(uint32_t variant) {
  return variant >= 1 && variant <= 12 ? kLongBranches[variant - 1].size : 0;
}

int CPUbranch_size(uint32_t variant, int32_t value, int32_t& delta, int32_t& growth) {
  if (variant == kVariantLdi) {
    if (value >= 0 && value <= 255) {
      delta = -4;
      return kSizeLdi8;
    }
    if (value >= 256 && value <= 0xFFFFF) {
      delta = -2;
      growth = 2;
      return kSizeLong20;
    }
    growth = 4;
    return kSizeLong32;
  }
  if (variant < 1 || variant > 12) return kSizeUndecided;
  const LongBranchRow& lb = kLongBranches[variant - 1];
  const Bounds b = short_bounds(lb.short_class);
  if (value >= b.low && value <= b.high) {
    delta = -static_cast<int32_t>(lb.saved);
    return lb.short_class;
  }
  growth = lb.saved;
  return lb.long_class;
}

int CPUbranch_size_next(uint32_t variant, int32_t value, int32_t other, int32_t& delta,
                        int32_t& growth, int a, int b) {
  if (variant == kVariantLdi) {
    const int64_t v = value;
    if (v >= 0 && v - ((a && b) ? 4 : 0) <= 255) {
      delta = -4;
      return kSizeLdi8;
    }
    if (v >= 256 && v - ((a && b) ? 2 : 0) <= 0xFFFFF && other >= 256 && other <= 0xFFFFF) {
      delta = -2;
      growth = 2;
      return kSizeLong20;
    }
    if (other >= 0 && other <= 0xFFFFF) return kSizeUndecided;
    growth = 4;
    return kSizeLong32;
  }
  if (variant < 1 || variant > 12) return kSizeUndecided;
  const LongBranchRow& lb = kLongBranches[variant - 1];
  const Bounds bd = short_bounds(lb.short_class);
  const int64_t v = value;
  if (v >= bd.low && v - (a == 1 ? lb.saved : 0) <= bd.high) {
    delta = -static_cast<int32_t>(lb.saved);
    return lb.short_class;
  }
  growth = lb.saved;
  if (other >= bd.low && other <= bd.high && !OSYforce_decision) return kSizeUndecided;
  return lb.long_class;
}

int CPUbranch_size_of(uint32_t variant, ExprRecord* e) {
  int cls = 0;
  if (e && !e->work) cls = BMGeval(e);
  else cls = BMGexp_class(e);
  if (cls != 0) {
    if (variant == kVariantLdi) return kSizeLong32;
    return variant >= 1 && variant <= 12 ? kLongBranches[variant - 1].long_class : kSizeUndecided;
  }
  int32_t delta = 0, growth = 0;
  return CPUbranch_size(variant, static_cast<int32_t>(BMGexp_value(e)), delta, growth);
}

int CPUshort_size(int, int n) { return n - 2; }
int CPUdefault_class(int, ExprRecord*) { return kSizeUndecided; }

}  // namespace kzasm
