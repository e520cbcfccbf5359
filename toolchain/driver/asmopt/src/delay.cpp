// Delay-slot filling: calls, BRA, conditional branches and returns get a
// useful instruction in their delay slot, taken from before the transfer,
// from after a call, from the called function's head or from the head of
// the branch target (both successors of a conditional branch when they
// begin alike). A NOP slot that nothing fills goes, and its transfer is
// made undelayed again. Two branch peepholes tidy up afterwards. Each kind
// of transfer has its bit of the letter n; nothing crosses a barrier.
#include <cctype>
#include <string>
#include <vector>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

bool is_volatile(const q_dag_node* n) { return n->flags & Q_NF_VOLATILE; }
bool no_opt(const q_block* b) { return !b || (b->flags & Q_BF_NO_OPTIMIZE); }
bool is_cond(const q_dag_node* n) { return q_all(n->kind, Q_KW_COND_BRANCH); }
bool is_bra(const q_dag_node* n) { return q_all(n->kind, Q_KW_BRA); }
bool is_return(const q_dag_node* n) { return q_all(n->kind, Q_KW_RETURN); }

// Whether an instruction may go into a slot from where it stands.
bool slot_ready(const q_dag_node* n) {
  return live(n) && (n->flags & Q_NF_SLOTTABLE) && !(n->flags & (Q_NF_IN_SLOT | Q_NF_DELAYED)) && !is_transfer(n);
}

// Whether any operand list of a shares a register or may share memory
// with any list of b.
bool share(const q_dag_node* a, const q_dag_node* b) {
  for (const q_operand* x : {a->src1, a->src2, a->dest})
    for (const q_operand* y : {b->src1, b->src2, b->dest})
      if (x && y && q_trees_overlap(x, y)) return true;
  return false;
}

bool has_memory_operand(const q_dag_node* n) {
  auto any = [](const q_operand* t, auto& self) -> bool {
    return t && (is_mem(t) || self(t->left, self) || self(t->right, self));
  };
  for (const q_operand* list : {n->src1, n->src2, n->dest})
    for (const q_operand* o = list; o; o = o->next)
      if (any(o, any)) return true;
  return false;
}

bool stack_reference(const q_operand* o) {
  return is_mem(o) && o->v.num == Q_AM_REG_DISP && o->left && is_reg(o->left) && (o->left->v.num == 14 || o->left->v.num == 15);
}

// The undelayed or delayed twin of a transfer row.
uint16_t twin(uint16_t id) {
  const q_insn_entry& row = q_row(id);
  return row.pair == 2 ? row.counterpart : static_cast<uint16_t>(Q_NONE);
}

void make_delayed(q_dag_node* t) {
  q_rewrite_id(t, twin(t->id));
  t->flags |= Q_NF_DELAYED;
}

void forget_delayable(q_block* b, const q_dag_node* t) {
  if (b->delayable == t) {
    b->delayable = nullptr;
    b->flags &= ~Q_BF_DELAYABLE;
  }
}

// An unfilled NOP slot: the NOP goes and the transfer is undelayed.
void undelay(q_block* b, q_dag_node* t, q_dag_node* nop) {
  if (!nop || !live(nop) || twin(t->id) == Q_NONE) return;
  q_rewrite_id(t, twin(t->id));
  t->flags &= ~Q_NF_DELAYED;
  q_delete_node(nop);
  if (b->slot == nop) b->slot = nullptr;
}

// The label a transfer to l would take past an instruction at l: free, or
// one the optimiser made before. A name of the program's own (a function
// h_N beside h, an imported name) is never taken over.
bool skip_label_free(const q_symbol* l) {
  if (!l) return false;
  const std::string name = std::string(l->name) + "_N";
  const q_symbol* s = q_lookup_symbol(name.c_str());
  return !s || (s->node && (s->kind & Q_SK_MADE));
}

q_symbol* transfer_target(const q_dag_node* t) {
  const q_operand* s = t->src1;
  if (s && s->kind == Q_OP_LABEL) return s->v.symbol;
  return s && s->kind == Q_OP_SYMBOL ? q_lookup_symbol(s->v.text) : nullptr;
}

// ---- Calls ----

bool fill_call_from_before(q_block* b, q_dag_node* c, q_dag_node* nop) {
  q_dag_node* p = q_prev_in_flow(c);
  if (!p) return false;
  for (q_dag_node* n = p->next; n != c; n = n->next)
    if (is_label(n)) return false;
  if (!slot_ready(p) || (g_q.opt.letter('m', 32) && is_volatile(p)) || share(p, c)) return false;
  q_place_in_slot(b, c, nop, p);
  q_delete_node(p);
  return true;
}

// Whether an operand list's registers and memory references are all
// defined before the block (none by an instruction of it).
bool defined_outside(const q_operand* list) {
  for (const q_operand* o = list; o; o = o->next) {
    if (!is_reg(o) && !is_mem(o)) continue;
    const q_def* d = q_def_of(o);
    if (!d) continue;
    if (o->flags & Q_OF_DEST) d = d->prev;  // the definition before this one
    if (d && d->insn) return false;
  }
  return true;
}

bool fill_call_from_after(q_block* b, q_dag_node* c, q_dag_node* nop) {
  for (q_dag_node* x = (nop ? nop : c)->next; x; x = x->next) {
    if ((x->flags & Q_NF_BARRIER) || is_label(x)) break;
    if (!live(x)) continue;
    if (is_volatile(x)) break;
    bool stop = false;
    for (const q_operand* d = x->dest; d; d = d->next)
      if (is_mem(d) && !stack_reference(d)) stop = true;
    if (stop) break;
    if (!q_writes_cc(x) && slot_ready(x) && (x->flags & Q_NF_CALL_SAFE) && !x->preds && defined_outside(x->src1) &&
        defined_outside(x->src2) && defined_outside(x->dest)) {
      q_place_in_slot(b, c, nop, x);
      q_delete_node(x);
      return true;
    }
    if (x == b->last_insn) break;
  }
  return false;
}

bool fill_call_from_callee(q_block* b, q_dag_node* c, q_dag_node* nop) {
  if (!q_all(c->kind, Q_KW_LABEL_TRANSFER) || (g_q.opt.size_mode && !nop)) return false;
  const q_operand* s = c->src1;
  const char* name = s && s->kind == Q_OP_SYMBOL ? s->v.text : s && s->kind == Q_OP_LABEL ? s->v.symbol->name : nullptr;
  q_symbol* callee = name ? q_lookup_symbol(name) : nullptr;
  if (!callee || !callee->node || !callee->block || no_opt(callee->block) || !skip_label_free(callee)) return false;
  q_dag_node* f = q_next_in_flow(callee->node);
  if (!f || !slot_ready(f) || is_volatile(f)) return false;
  for (q_dag_node* n = callee->node->next; n != f; n = n->next)
    if (is_label(n)) return false;
  q_place_in_slot(b, c, nop, f);
  f->flags |= Q_NF_IN_SLOT;
  q_make_skip_label(c, f);
  if (callee->block != b) q_rebuild_block(callee->block);
  return true;
}

void fill_calls(q_block* b) {
  q_node_cell* s = b->call_slots;
  for (q_node_cell* k = b->calls; k; k = k->next, s = s ? s->next : nullptr) {
    q_dag_node* c = k->node;
    q_dag_node* nop = s ? s->node : nullptr;
    if (!live(c) || (nop && !live(nop))) continue;
    if (fill_call_from_before(b, c, nop) || fill_call_from_after(b, c, nop) || fill_call_from_callee(b, c, nop)) {
      q_rebuild_block(b);
      continue;
    }
    if (nop) {
      undelay(b, c, nop);
      q_rebuild_block(b);
    }
  }
}

// ---- The block's delayable branch, from before ----

bool branch_kind_on(const q_dag_node* t) {
  if (is_bra(t)) return !g_q.opt.letter('n', 4);
  if (is_cond(t)) return !g_q.opt.letter('n', 8);
  if (is_return(t)) return !g_q.opt.letter('n', 32);
  return false;
}

// Whether the block sets the condition codes before it reads them.
bool cc_dead_at(const q_block* b) {
  if (no_opt(b)) return false;
  for (const q_dag_node* n = b->first_node; n; n = n->next) {
    if (n->flags & Q_NF_BARRIER) return false;
    if (live(n)) {
      if (q_reads_cc(n)) return false;
      if (q_writes_cc(n)) return true;
    }
    if (n == b->last_node) break;
  }
  return false;
}

bool fill_branch_from_before(q_block* b, q_dag_node* t) {
  const bool cond = is_cond(t);
  // A flag writer in the slot sets the flags that both successors see.
  const bool cc_dead_after = cond && cc_dead_at(target_block(t)) && cc_dead_at(b->next);
  bool passed_transfer = false;
  for (q_dag_node* x = t->prev; x; x = x->prev) {
    if ((x->flags & Q_NF_BARRIER) || is_label(x)) return false;
    if (!live(x)) {
      if (x == b->first_node) return false;
      continue;
    }
    if (g_q.opt.letter('m', 32) && is_volatile(x)) return false;
    if (is_transfer(x)) {
      passed_transfer = true;
    } else if (slot_ready(x)) {
      bool take = false;
      if (!cond) {
        take = !x->succs;
      } else if (!q_writes_cc(x)) {
        take = !x->succs;
      } else if (cc_dead_after && !q_reads_cc(x) && !passed_transfer && x->succs && !x->succs->next) {
        const q_dag_node* s = x->succs->node;
        take = q_writes_cc(s) && !q_reads_cc(s) && !share(x, s);
      }
      if (take) {
        q_place_in_slot(b, t, b->slot && b->slot->id == Q_NOP ? b->slot : nullptr, x);
        q_delete_node(x);
        return true;
      }
    }
    if (is_volatile(x) || x == b->first_insn) return false;
  }
  return false;
}

// ---- Candidates at the heads of successor blocks ----

// The instructions at the head of t that may go into a slot: those that
// stand first with the first instruction's priority (none of them depends
// on another), the last found first.
std::vector<q_dag_node*> head_candidates(q_block* t) {
  std::vector<q_dag_node*> out;
  if (no_opt(t)) return out;
  q_dag_node* first = q_first_known_instruction(t);
  if (!first || first->priority == 0) return out;
  for (q_dag_node* n = first; n; n = n->next) {
    if ((n->flags & Q_NF_BARRIER) || is_label(n)) break;
    if (q_is_insn(n)) {
      if ((n->flags & (Q_NF_DELETED | Q_NF_VOLATILE | Q_NF_IN_SLOT)) || n->priority != first->priority) break;
      if (slot_ready(n)) out.insert(out.begin(), n);
    }
    if (n == t->last_node) break;
  }
  return out;
}

// Two instructions that may both run on one path when the other one is
// meant: the later one overwrites all that the first one writes.
bool compatible(const q_dag_node* t, const q_dag_node* f) {
  if ((t->id == Q_CMP && f->id == Q_CMP) || (t->id == Q_CMP2 && f->id == Q_CMP2)) return true;
  if (has_memory_operand(t) || has_memory_operand(f)) return false;
  if (!is_reg(t->dest) || !is_reg(f->dest) || t->dest->next || f->dest->next) return false;
  if (t->dest->kind != f->dest->kind || t->dest->v.num != f->dest->v.num) return false;
  const int r = static_cast<int>(t->dest->v.num);
  for (const q_dag_node* n : {t, f})
    for (const q_operand* list : {n->src1, n->src2})
      for (const q_operand* o = list; o; o = o->next)
        if (q_mentions_register(o, r)) return false;
  // Nothing else in common; the condition codes of the slot instruction
  // are overwritten on the other path too.
  for (const q_operand* x : {t->src1, t->src2})
    for (const q_operand* y : {f->src1, f->src2})
      if (x && y && q_trees_overlap(x, y)) return false;
  return !q_writes_cc(f) || q_writes_cc(t);
}

// Whether a block is entered other than by the one branch to it.
bool reached_elsewhere(const q_block* t) {
  if (t->refs != 1 || !t->prev || no_opt(t->prev)) return true;
  for (const q_block_cell* c = t->prev->succs; c; c = c->next)
    if (c->block == t) return true;
  return false;
}

bool is_line_directive(const q_dag_node* n) {
  if (n->id == 0 || (n->kind & Q_K_MASK) != Q_K_PSEUDO || (n->flags & (Q_NF_DELETED | Q_NF_BARRIER))) return false;
  const char* p = n->line.p;
  const char* end = p + n->line.n;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  for (const char* w = "._LINE"; *w; ++w, ++p)
    if (p >= end || std::toupper(static_cast<unsigned char>(*p)) != *w) return false;
  return true;
}

// The line directives of n before f go; a copy of the last one follows f.
void line_directives_follow(q_block* n, q_dag_node* f, const std::vector<q_dag_node*>& lines) {
  if (lines.empty()) return;
  q_dag_node* copy = q_make_copy_dag_node(lines.back());
  copy->priority = 0;
  copy->block = n;
  for (q_dag_node* d : lines) d->flags |= Q_NF_DELETED;
  q_link_after(n, copy, f);
}

std::vector<q_dag_node*> line_directives_before(q_block* n, const q_dag_node* f) {
  std::vector<q_dag_node*> out;
  for (q_dag_node* d = n->first_node; d && d != f; d = d->next)
    if (is_line_directive(d)) out.push_back(d);
  return out;
}

bool fill_bra_from_target(q_block* b, q_dag_node* br, q_dag_node* nop) {
  q_block* t = target_block(br);
  if (no_opt(t)) return false;
  const std::vector<q_dag_node*> list = head_candidates(t);
  if (list.empty()) return false;
  q_dag_node* c = list.front();
  const bool stays = reached_elsewhere(t);
  if (stays && (g_q.opt.size_mode || !skip_label_free(transfer_target(br)))) return false;
  if (!q_move_to_front(t, c)) return false;
  q_place_in_slot(b, br, nop, c);
  if (stays) q_make_skip_label(br, c);
  else q_delete_node(c);
  if (t != b) q_rebuild_block(t);
  return true;
}

// The slot of br becomes f, the first instruction of the next block.
void take_fall_through(q_block* b, q_dag_node* br, q_dag_node* nop, q_dag_node* f) {
  f->flags |= Q_NF_IN_SLOT;
  if (nop) {
    q_delete_node(nop);
  } else {
    make_delayed(br);
  }
  b->slot = f;
  forget_delayable(b, br);
}

bool fill_cond_from_successors(q_block* b, q_dag_node* br, q_dag_node* nop) {
  q_block* t = target_block(br);
  q_block* n = b->next;
  if (no_opt(t) || no_opt(n) || t == n || t == b || n == b) return false;
  const std::vector<q_dag_node*> tl = head_candidates(t);
  const std::vector<q_dag_node*> fl = head_candidates(n);
  if (tl.empty() || fl.empty()) return false;
  q_dag_node *ct = nullptr, *cf = nullptr;
  for (q_dag_node* x : tl) {
    for (q_dag_node* y : fl)
      if (q_same_instruction(x, y)) {
        ct = x, cf = y;
        break;
      }
    if (ct) break;
  }
  bool common = ct != nullptr;
  if (!common)
    for (q_dag_node* x : tl) {
      for (q_dag_node* y : fl)
        if (compatible(x, y)) {
          ct = x, cf = y;
          break;
        }
      if (ct) break;
    }
  if (!ct) return false;
  const bool stays = !common || reached_elsewhere(t);
  if (common && stays && (g_q.opt.size_mode || !skip_label_free(transfer_target(br)))) return false;
  const std::vector<q_dag_node*> lines = line_directives_before(n, cf);
  if (!q_move_to_front(t, ct) || !q_move_to_front(n, cf)) return false;
  take_fall_through(b, br, nop, cf);
  if (common) {
    if (stays) q_make_skip_label(br, ct);
    else q_delete_node(ct);
  }
  line_directives_follow(n, cf, lines);
  q_rebuild_block(t);
  q_rebuild_block(n);
  return true;
}

// ---- Branch peepholes after filling ----

bool labels_unreferenced(const q_block* b) {
  for (const q_symbol_cell* c = b->labels; c; c = c->next)
    if (c->symbol->refs) return false;
  return true;
}

// BNE L_4 / BRA L_5 / L_4: becomes BEQ L_5.
bool invert_over_bra(q_block* b, q_dag_node* x) {
  q_block* n = b->next;
  if ((x->flags & Q_NF_DELAYED) || no_opt(n) || !n->next || no_opt(n->next)) return false;
  q_block* t = n->next;
  if (target_block(x) != t || !labels_unreferenced(n)) return false;
  q_dag_node* y = q_first_known_instruction(n);
  if (!y || y != n->terminator || !is_bra(y) || (y->flags & Q_NF_SIDE_EFFECTS) || !target_symbol(y)) return false;
  if (q_row(x->id).size != q_row(y->id).size) return false;
  uint16_t inverse = q_row(x->id).inverse;
  if (inverse == Q_NONE) return false;
  q_dag_node* z = nullptr;
  if (y->flags & Q_NF_DELAYED) {
    z = n->slot;
    q_dag_node* head = q_first_known_instruction(t);
    if (!live(z) || !head || !compatible(head, z)) return false;
    inverse = twin(inverse);
    if (inverse == Q_NONE) return false;
  }
  n->terminator = nullptr;
  forget_delayable(n, y);
  q_symbol* old = target_symbol(x);
  x->src1 = y->src1;
  x->optext = y->optext;
  q_rewrite_id(x, inverse);
  if (old && old->refs) --old->refs;
  if (t->refs) --t->refs;
  if (z) {
    // The slot instruction moves behind x, which takes the delayed form.
    x->flags |= Q_NF_DELAYED;
    q_dag_node* copy = q_make_copy_dag_node(z);
    copy->block = b;
    copy->flags |= Q_NF_IN_SLOT;
    q_link_after(b, copy, x);
    b->slot = copy;
    q_delete_node(z);
  }
  q_delete_node(y);
  forget_delayable(b, x);
  if (!(x->flags & Q_NF_DELAYED) && twin(x->id) != Q_NONE) {
    b->delayable = x;
    b->flags |= Q_BF_DELAYABLE;
  }
  q_merge_block(n);
  return true;
}

// BNE L_6 / L_7: BRA L_6 with nothing else in the next block: the
// conditional branch goes.
bool drop_redundant_branch(q_block* b, q_dag_node* x) {
  q_block* n = b->next;
  if (!n || no_opt(n)) return false;
  q_dag_node* y = q_first_known_instruction(n);
  if (!y || y != n->last_insn || !is_bra(y) || (y->flags & Q_NF_DELAYED)) return false;
  q_block* t = target_block(x);
  if (!t || target_block(y) != t) return false;
  if ((x->flags & Q_NF_DELAYED) && b->slot) b->slot->flags &= ~Q_NF_IN_SLOT;
  b->slot = nullptr;
  b->terminator = nullptr;
  forget_delayable(b, x);
  if (q_symbol* s = target_symbol(x); s && s->refs) --s->refs;
  if (t->refs) --t->refs;
  q_delete_node(x);
  return true;
}

void branch_peepholes() {
  for (q_function* fn = g_q.first_function; fn; fn = fn->next)
    for (q_block* b = fn->first; b; b = b->next) {
      if (no_opt(b)) continue;
      q_dag_node* x = b->terminator;
      if (!live(x) || !is_cond(x)) continue;
      if (invert_over_bra(b, x) || drop_redundant_branch(b, x)) q_rebuild_block(b);
    }
}

}  // namespace

q_dag_node* q_place_in_slot(q_block* b, q_dag_node* t, q_dag_node* nop, q_dag_node* insn) {
  q_dag_node* copy = q_make_copy_dag_node(insn);
  copy->block = b;
  copy->flags |= Q_NF_IN_SLOT;
  copy->flags &= ~Q_NF_DELAYED;
  if (nop && nop->id == Q_NOP && live(nop)) {
    q_delete_node(nop);
    q_link_after(b, copy, nop);
  } else {
    make_delayed(t);
    q_link_after(b, copy, t);
  }
  if (b->terminator == t) b->slot = copy;
  forget_delayable(b, t);
  return copy;
}

void q_make_skip_label(q_dag_node* t, q_dag_node* insn) {
  q_symbol* l = transfer_target(t);
  if (!l || !l->block) internal_error("q_delay", "q_make_skip_label", __LINE__, " no target label ");
  const std::string name = std::string(l->name) + "_N";
  q_symbol* n = q_find_symbol(name.c_str());
  n->kind |= Q_SK_MADE;
  if (n->node) {
    ++n->refs;
  } else {
    // A label node like L's, made here, directly after insn.
    q_dag_node* label = n_new<q_dag_node>();
    label->kind = Q_LABEL_STARTS_BLOCK;
    label->serial = ++g_q.serial;
    label->lineno = l->node ? l->node->lineno : 0;
    label->block = l->block;
        const std::string line = name + ":\n";
    label->line = q_text{n_strdup(line.data(), line.size()), static_cast<uint32_t>(line.size())};
    q_operand* d = q_new_operand(Q_OP_LABEL, Q_OF_DEST);
    d->v.symbol = n;
    q_set_owner(d, label);
    label->dest = d;
    n->kind = Q_SK_MADE;
    n->node = label;
    n->block = l->block;
    n->flags |= Q_SF_DEFINED | Q_SF_BRANCH_TARGET;
    n->refs = 1;
    q_link_after(l->block, label, insn);
  }
  if (l->refs && target_symbol(t) == l) --l->refs;
  // The transfer names the new label; a long form keeps its work register.
  const std::string text(t->optext.p, t->optext.n);
  const size_t comma = text.rfind(',');
  const std::string rest = comma == std::string::npos ? "" : text.substr(comma);
  const std::string optext = name + rest;
  t->src1 = n->node->dest;
  t->optext = q_text{n_strdup(optext.data(), optext.size()), static_cast<uint32_t>(optext.size())};
  const std::string line = "\t" + std::string(q_row(t->id).name) + "\t" + optext + "\n";
  t->line = q_text{n_strdup(line.data(), line.size()), static_cast<uint32_t>(line.size())};
  t->flags |= Q_NF_REWRITTEN;
}

bool q_move_to_front(q_block* b, q_dag_node* insn) {
  q_dag_node* label = nullptr;
  for (q_dag_node* n = insn->prev; n; n = n->prev)
    if (n->id == 0 && n->kind == Q_LABEL_STARTS_BLOCK) {
      label = n;
      break;
    }
  if (label) {
    if (q_label_of(label) && (q_label_of(label)->kind & Q_SK_MADE)) return false;
    for (q_dag_node* n = label->prev; n; n = n->prev)
      if ((n->flags & Q_NF_BARRIER) ||
          (!(n->id == 0 && n->kind == Q_LABEL_STARTS_BLOCK) && !(n->id != 0 && (n->kind & Q_K_MASK) == Q_K_PSEUDO)))
        return false;
    if (label->next == insn) return true;
  } else if (insn == b->first_node) {
    return true;
  }
  // Out of its place...
  if (b->last_node == insn) b->last_node = insn->prev;
  if (b->last_insn == insn) b->last_insn = q_prev_instruction(insn);
  insn->prev->next = insn->next;
  if (insn->next) insn->next->prev = insn->prev;
  // ...and in at the front.
  if (label) {
    q_link_after(b, insn, label);
  } else {
    insn->prev = nullptr;
    insn->next = b->first_node;
    b->first_node->prev = insn;
    b->first_node = insn;
  }
  b->first_insn = insn;
  if (!b->last_insn) b->last_insn = insn;
  return true;
}

void q_fill_delay_slots() {
  // First sweep: calls, load gaps, the delayable branch from before.
  for (q_function* fn = g_q.first_function; fn; fn = fn->next)
    for (q_block* b = fn->first; b; b = b->next) {
      if (no_opt(b)) continue;
      if (!g_q.opt.letter('n', 2)) fill_calls(b);
      if (!g_q.opt.letter('m', 4) && !(b->flags & Q_BF_VOLATILE) && b->interlocks) q_fill_load_gaps(b);
      q_dag_node* t = b->delayable;
      if (live(t) && branch_kind_on(t) && fill_branch_from_before(b, t)) q_rebuild_block(b);
    }
  // Second sweep: from the heads of the successors.
  for (q_function* fn = g_q.first_function; fn; fn = fn->next)
    for (q_block* b = fn->first; b; b = b->next) {
      q_dag_node* t = b->delayable;
      if (no_opt(b) || !live(t)) continue;
      q_dag_node* nop = b->slot && b->slot->id == Q_NOP && live(b->slot) ? b->slot : nullptr;
      bool filled = false;
      if (is_bra(t) && q_all(t->kind, Q_KW_LABEL_TRANSFER)) {
        if (g_q.opt.letter('n', 4)) continue;
        filled = fill_bra_from_target(b, t, nop);
      } else if (is_cond(t)) {
        if (g_q.opt.letter('n', 8)) continue;
        filled = fill_cond_from_successors(b, t, nop);
      } else {
        continue;  // returns, table jumps and other transfers
      }
      if (!filled && nop) undelay(b, t, nop);
      forget_delayable(b, t);
      q_rebuild_block(b);
    }
  if (!g_q.opt.letter('n', 128)) branch_peepholes();
}

}  // namespace kzasmopt
