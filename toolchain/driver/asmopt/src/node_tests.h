// Tests on nodes and operands, and the register numbers, that the
// optimiser's passes share.
#pragma once

#include "kzasmopt/asmopt.h"

namespace kzasmopt {

// Register numbers as operands carry them.
constexpr int kR14 = 14, kR15 = 15, kPS = 16, kRP = 17, kUSP = 18, kSSP = 19, kMDH = 20, kMDL = 21, kTBR = 22;

inline bool live(const q_dag_node* n) { return n && q_is_insn(n) && !(n->flags & Q_NF_DELETED); }
inline bool is_transfer(const q_dag_node* n) { return (n->kind & Q_K_MASK) == Q_K_TRANSFER; }
inline bool is_label(const q_dag_node* n) { return q_label_of(n); }
inline bool is_call(const q_dag_node* n) { return q_all(n->kind, Q_KW_CALL); }
inline bool is_reg(const q_operand* o) { return o && (o->kind == Q_OP_GREG || o->kind == Q_OP_DREG); }
inline bool is_greg(const q_operand* o) { return o && o->kind == Q_OP_GREG; }
inline bool is_mem(const q_operand* o) { return o && o->kind == Q_OP_MEMORY; }
inline bool is_const(const q_operand* o) { return o && o->kind >= Q_OP_NEG && o->kind <= Q_OP_OCT; }

// The label a branch or call goes to, and its block; null for another operand.
inline q_symbol* target_symbol(const q_dag_node* t) {
  return t->src1 && t->src1->kind == Q_OP_LABEL ? t->src1->v.symbol : nullptr;
}
inline q_block* target_block(const q_dag_node* t) {
  q_symbol* s = target_symbol(t);
  return s ? s->block : nullptr;
}

// Whether a successor in the dependence graph reads the condition codes.
inline bool reads_cc_successor(const q_dag_node* n) {
  for (const q_node_cell* c = n->succs; c; c = c->next)
    if (q_row(c->node->id).cls & Q_C_R) return true;
  return false;
}

// The name of a function: its first label's, or "".
inline const char* function_name(const q_function* f) {
  for (const q_block* b = f->first; b; b = b->next)
    for (const q_dag_node* n = b->first_node; n; n = n->next) {
      if (q_label_of(n)) return q_label_of(n)->name;
      if (n == b->last_node) break;
    }
  return "";
}

}  // namespace kzasmopt
