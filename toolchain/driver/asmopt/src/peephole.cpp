// The peephole pass: deletions and rewrites inside basic blocks that the
// definitions, uses and dependence edges allow (a CMP #0 that repeats what
// the instruction before it set, transfers that repeat themselves,
// definitions nobody reads, register copies renamed away, bit operations on
// one byte composed), the branch chaining and branch-to-next-block rewrites
// between blocks, and the optional roll-up of condition-code writers. Each
// transformation has its bit of the letter o. Every change rebuilds the
// block's graph.
#include <cstring>
#include <string>
#include <vector>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

// A set bit turns a transformation off: 2 the CMP #0 removal, 4 duplicate definitions, 8 redundant
// transfers, 16 branch chaining, 32 branches to the next block, 64 register renaming, 128 bit
// composing.
bool off(uint8_t bit) { return g_q.opt.letter('o', bit); }
uint8_t width(const q_dag_node* n) { return q_row(n->id).width; }

// The condition a branch tests ("EQ", "NC", "RA" for BRA), from its name.
std::string condition(uint16_t id) {
  // The scan stops at a colon or a digit, so a name like BEQ20:D gives "EQ", and PBEQ20:D gives
  // the same. A name without the B gives "", which matches no condition the caller tests.
  const char* name = q_row(id).name;
  if (name[0] == 'P' && name[1] == 'B') ++name;
  if (name[0] != 'B') return "";
  std::string c;
  for (const char* p = name + 1; *p && *p != ':' && !(*p >= '0' && *p <= '9'); ++p) c += *p;
  return c;
}

// The row of the same family (P prefix, size, delay form) with another
// condition; none when the table lacks it.
uint16_t with_condition(uint16_t id, const char* cond) {
  const char* name = q_row(id).name;
  std::string prefix, rest;
  const char* p = name;
  if (p[0] == 'P' && p[1] == 'B') prefix = "P", ++p;
  ++p;  // B
  while (*p && *p != ':' && !(*p >= '0' && *p <= '9')) ++p;
  // rest keeps the size and delay suffix: from BHI20:D with "NE" the pieces are "", "NE" and
  // "20:D", which make BNE20:D. The lookup by name decides whether such a row exists, so callers
  // must test for Q_NONE.
  rest = p;
  const std::string want = prefix + "B" + cond + rest;
  const q_insn_entry* row = q_lookup_instruction(want.c_str());
  return row ? row->id : static_cast<uint16_t>(Q_NONE);
}

void rebuild_dag(q_block* b) { q_build_dag(b); }

// Takes the node out of its neighbours' edge lists.
void unlink_edges(q_dag_node* n) {
  auto drop = [](q_node_cell*& list, const q_dag_node* which) {
    for (q_node_cell** at = &list; *at;) {
      if ((*at)->node == which) {
        q_node_cell* gone = *at;
        *at = gone->next;
        n_free(gone, sizeof(q_node_cell));
      } else {
        at = &(*at)->next;
      }
    }
  };
  for (q_node_cell* c = n->succs; c; c = c->next) drop(c->node->preds, n);
  for (q_node_cell* c = n->preds; c; c = c->next) drop(c->node->succs, n);
  for (q_node_cell** list : {&n->succs, &n->preds})
    while (*list) {
      q_node_cell* next = (*list)->next;
      n_free(*list, sizeof(q_node_cell));
      *list = next;
    }
}

// Clears the data-flow links of an operand and of its address tree. The first byte behind dflow
// tells a use from a definition. A use is unlinked from its definition's list; a definition's
// record is left in its chain, with insn still pointing at the deleted node, which is why code
// that follows such chains tests live().
void drop_uses(q_operand* t) {
  if (!t) return;
  if (t->dflow && *static_cast<uint8_t*>(t->dflow) == Q_DF_USE) {
    q_use* u = static_cast<q_use*>(t->dflow);
    if (u->prev) u->prev->next = u->next;
    else if (u->def) u->def->uses = u->next;
    if (u->next) u->next->prev = u->prev;
    u->prev = u->next = nullptr;
    u->def = nullptr;
  }
  t->dflow = nullptr;
  drop_uses(t->left);
  drop_uses(t->right);
}

void rewrite(q_dag_node* n, uint16_t id) { q_rewrite_id(n, id); }

bool has_def_use(const q_operand* t) {
  if (!t) return false;
  if (t->dflow && *static_cast<const uint8_t*>(t->dflow) == Q_DF_DEF && static_cast<const q_def*>(t->dflow)->uses)
    return true;
  return has_def_use(t->left) || has_def_use(t->right);
}

// Whether any definition the node makes is read.
bool definitions_used(const q_dag_node* n) {
  for (const q_operand* list : {n->src1, n->src2, n->dest})
    for (const q_operand* o = list; o; o = o->next)
      if (has_def_use(o)) return true;
  return false;
}

// The instructions strictly between a and b (a before b in one block).
template <typename F>
bool none_between(q_dag_node* a, q_dag_node* b, F bad) {
  // A barrier fails the test whatever bad says, and it is looked at before live(), so even a
  // deleted barrier counts. Deleted instructions are passed over. Neither a nor b is tested, so a
  // caller that cares about the end points checks them separately, as duplicate_definition does
  // with P.
  for (q_dag_node* c = a->next; c && c != b; c = c->next) {
    if (c->flags & Q_NF_BARRIER) return false;
    if (live(c) && bad(c)) return false;
  }
  return true;
}

bool writes_register_in(const q_dag_node* c, const q_operand* tree) {
  for (int r = 0; r < 24; ++r)
    if ((c->regs_written & (1u << r)) && q_mentions_register(tree, r)) return true;
  return false;
}

bool kept_across_calls(int r) { return r < Q_NO_REGISTER && (q_register_table[r].flags & Q_RF_KEPT); }

// ---- Redundant CMP #0 ----

bool redundant_cmp0(q_block* b, q_dag_node* cmp) {
  // The compare can go when the instruction D that set the register also leaves, or can be made to
  // leave, the flags the branch needs. The tests come before the first change, so a false result
  // leaves the block as it was.
  if (cmp->flags & Q_NF_VOLATILE) return false;
  const q_operand* zero = nullptr;
  const q_operand* reg = nullptr;
  for (const q_operand* o : {cmp->src1, cmp->src2}) {
    if (is_const(o) && o->v.num == 0) zero = o;
    else if (is_greg(o)) reg = o;
  }
  if (!zero || !reg) return false;
  const q_def* d = q_def_of(reg);
  q_dag_node* D = d ? d->insn : nullptr;
  if (!live(D) || (D->flags & Q_NF_IN_SLOT)) return false;
  auto flags_ready = [&]() {
    if (!none_between(D, cmp, [](const q_dag_node* c) { return q_writes_cc(c); })) return false;
    if (q_writes_cc(D)) return true;
    const q_insn_entry& row = q_row(D->id);
    // D sets no flags itself, so its row must name a counterpart that does; make_flag_setting
    // switches to it once the decision has been made.
    if (row.pair != 1 || row.counterpart == Q_NONE || (D->flags & Q_NF_SIDE_EFFECTS)) return false;
    return true;
  };
  auto make_flag_setting = [&]() {
    if (!q_writes_cc(D)) rewrite(D, q_row(D->id).counterpart);
  };
  for (q_node_cell* c = cmp->succs; c; c = c->next) {
    q_dag_node* br = c->node;
    if (!q_all(br->kind, Q_KW_COND_BRANCH)) continue;
    const std::string cond = condition(br->id);
    if (cond == "EQ" || cond == "NE") {
      if (!flags_ready()) return false;
      make_flag_setting();
      q_delete_node(cmp);
      return true;
    }
    const bool signed_ok = (cond == "GE" || cond == "LT") && D->id != Q_BTSTL && D->id != Q_DIV1 && D->id != Q_DIV2;
    if (cond == "C" || cond == "NC" || cond == "HI" || cond == "LS" || signed_ok) {
      if (!g_q.opt.del0cmp) return false;
      // After a compare with 0 there is no borrow and no overflow, while D may leave other values
      // in those flags. So the condition is restated: HI becomes NE, LS becomes EQ, GE becomes P,
      // LT becomes N, and NC, which would hold every time, becomes RA.
      const char* to = cond == "C" ? "NO" : cond == "NC" ? "RA" : cond == "HI" ? "NE" : cond == "LS" ? "EQ" : cond == "GE" ? "P" : "N";
      uint16_t id = Q_NONE;
      if (cond == "C") {
        id = (br->kind & Q_KF_DELAYED) ? Q_BNO_D : Q_BNO;
      } else {
        id = with_condition(br->id, to);
      }
      if (id == Q_NONE || !flags_ready()) return false;
      make_flag_setting();
      q_delete_node(cmp);
      rewrite(br, id);
      if (cond != "C") return true;
      {
        // Never taken: the branch goes, its slot instruction runs in line.
        if (br->src1 && br->src1->kind == Q_OP_LABEL && br->src1->v.symbol->refs) --br->src1->v.symbol->refs;
        if (b->terminator == br) b->terminator = nullptr;
        if (b->delayable == br) b->delayable = nullptr, b->flags &= ~Q_BF_DELAYABLE;
        if (b->slot) b->slot->flags &= ~Q_NF_IN_SLOT, b->slot = nullptr;
        br->flags &= ~Q_NF_REWRITTEN;
        q_delete_node(br);
      }
      return true;
    }
  }
  return false;
}

// ---- Redundant transfer ----

bool is_transfer_row(const q_dag_node* n) {
  const uint32_t k = n->kind & Q_K_MASK;
  return k == Q_K_LOAD || k == Q_K_STORE || n->id == Q_LDI || n->id == Q_LDI_8 || n->id == Q_LDI_20 ||
         n->id == Q_LDI_32 || n->id == Q_MOV;
}

// Whether the value at m is the same at b as at a: nothing between may go elsewhere, write a place
// that may overlap m, or change a register that m's address is built from.
bool between_memory_ok(q_dag_node* a, q_dag_node* b, const q_operand* m) {
  return none_between(a, b, [&](const q_dag_node* c) {
    return is_transfer(c) || q_may_alias(c, m) || writes_register_in(c, m->left);
  });
}

bool redundant_transfer(q_dag_node* n) {
  if (n->id == Q_MOV && is_greg(n->src1) && is_greg(n->dest)) {
    // MOV Ra, Rb ... MOV Rb, Ra with Ra unchanged.
    const q_def* seen = q_def_of(n->src1);
    q_dag_node* first = seen ? seen->insn : nullptr;
    if (!live(first) || first->id != Q_MOV || !is_greg(first->src1) || !is_greg(first->dest)) return false;
    if (first->src1->v.num != n->dest->v.num || first->dest->v.num != n->src1->v.num) return false;
    // The definition of Ra just before this one must be the very one the first MOV read. With MOV
    // R1, R2, then a change of R1, then MOV R2, R1, mine->prev is the change, so the second MOV
    // stays.
    const q_def* mine = q_def_of(n->dest);
    if (!mine || mine->prev != q_def_of(first->src1)) return false;
    const bool safe = n->flags & Q_NF_CALL_SAFE;
    if (!none_between(first, n, [&](const q_dag_node* c) { return q_is_jmp(c) || (q_is_call(c) && !safe); })) return false;
    q_delete_node(n);
    return true;
  }
  const uint32_t k = n->kind & Q_K_MASK;
  if (k == Q_K_STORE && is_greg(n->src1) && is_mem(n->dest)) {
    // LD @A, Ri ... ST Ri, @A.
    const q_def* seen = q_def_of(n->src1);
    q_dag_node* ld = seen ? seen->insn : nullptr;
    if (!live(ld) || (ld->kind & Q_K_MASK) != Q_K_LOAD || (ld->flags & (Q_NF_VOLATILE | Q_NF_SIDE_EFFECTS))) return false;
    if (!is_mem(ld->src1) || !q_compare_operand(ld->src1, n->dest, 0) || width(ld) != width(n)) return false;
    // After LD @R1, R1 the store ST R1, @R1 goes to a different address, although the operands
    // look the same.
    if (q_mentions_register(n->dest, static_cast<int>(n->src1->v.num))) return false;
    if (!between_memory_ok(ld, n, n->dest)) return false;
    q_delete_node(n);
    return true;
  }
  if (n->id == Q_LD && is_greg(n->dest) && is_mem(n->src1)) {
    // ST Ri, @A ... LD @A, Ri with Ri unchanged.
    const q_def* seen = q_def_of(n->src1);
    q_dag_node* st = seen ? seen->insn : nullptr;
    // Here just the plain LD and ST rows qualify, unlike the case above, since a narrower round
    // trip carries only part of the register. Memory operands have definition chains too, so
    // q_def_of finds the store.
    if (!live(st) || st->id != Q_ST || !is_greg(st->src1) || st->src1->v.num != n->dest->v.num) return false;
    if (!q_compare_operand(st->dest, n->src1, 0) || (st->flags & Q_NF_VOLATILE)) return false;
    const q_def* mine = q_def_of(n->dest);
    if (!mine || mine->prev != q_def_of(st->src1)) return false;
    if (!between_memory_ok(st, n, n->src1)) return false;
    q_delete_node(n);
    return true;
  }
  return false;
}

// ---- Duplicate definition ----

bool reads_memory(const q_dag_node* c) {
  for (const q_operand* list : {c->src1, c->src2})
    for (const q_operand* o = list; o; o = o->next)
      if (is_mem(o)) return true;
  return q_is_call(c) || (q_row(c->id).cls & Q_C_B);
}

// Compares a definition with the previous one, P, of the same register or memory place. Either P
// goes, because nothing reads it before n overwrites it, or n goes, because it would put the same
// value there again.
bool duplicate_definition(q_block* b, q_dag_node* n) {
  q_operand* dest = n->dest;
  if (!is_reg(dest) && !is_mem(dest))
    internal_error("q_pomain", "q_po_del_same_op_def", __LINE__, " オペランドノードの指票がおかしい。 ");
  const q_def* mine = q_def_of(dest);
  const q_def* pd = mine ? mine->prev : nullptr;
  q_dag_node* P = pd ? pd->insn : nullptr;
  if (!live(P) || (P->flags & (Q_NF_VOLATILE | Q_NF_IN_SLOT))) return false;
  if (is_reg(dest)) {
    const int r = static_cast<int>(dest->v.num);
    const bool changed_by_calls = !kept_across_calls(r);
    if (!none_between(P, n, [&](const q_dag_node* c) { return q_is_jmp(c) || (changed_by_calls && q_is_call(c)); }))
      return false;
  } else {
    if (!none_between(P, n, [&](const q_dag_node* c) {
          return writes_register_in(c, dest->left) || is_transfer(c) || q_may_alias(c, dest);
        }))
      return false;
    // none_between leaves P out, so P itself is asked here: if it changes a register of its own
    // address, the two operands name different places.
    if (writes_register_in(P, dest->left)) return false;
  }
  // P's value is never read: P goes.
  if (!definitions_used(P) && !(P->flags & Q_NF_SIDE_EFFECTS)) {
    bool dead = true;
    if (is_mem(dest)) {
      // The later store must cover the earlier one: a byte stored over a word leaves the rest of
      // the word in use. Reads through other addresses count too, hence the scan for any memory
      // read.
      dead = width(n) >= width(P) && none_between(P, n, [](const q_dag_node* c) { return reads_memory(c); });
    }
    if (dead && q_writes_cc(P)) dead = !(b->flags & Q_BF_SPLIT) && !reads_cc_successor(P);
    if (dead) {
      q_delete_node(P);
      return true;
    }
  }
  // N repeats P.
  if (P->id != n->id || (n->flags & Q_NF_SIDE_EFFECTS) || !q_compare_operand(P->src1, n->src1, 1)) return false;
  const q_operand* src = n->src1;
  const bool safe = n->flags & Q_NF_CALL_SAFE;
  auto disturbs = [&](const q_dag_node* c) {
    return writes_register_in(c, src) || (is_mem(src) && q_may_alias(c, src)) || (q_is_call(c) && !safe) ||
           (is_mem(src) && q_is_barrier(c));
  };
  // P is asked too: LD @R1, R1 changes its own address, so a second LD @R1, R1 reads elsewhere.
  if (disturbs(P) || !none_between(P, n, disturbs)) return false;
  q_delete_node(n);
  return true;
}

// ---- Register renaming ----

void rename_tree(q_operand* t, int from, int to) {
  if (!t) return;
  if (t->kind == Q_OP_GREG && t->v.num == from) t->v.num = to;
  rename_tree(t->left, from, to);
  rename_tree(t->right, from, to);
}

// Removes MOV Rs, Rd by letting the instructions that compute Rs compute Rd from the start. If a
// load sets R1, another instruction updates R1 in place and MOV R1, R2 follows, the load and the
// update come to work on R2.
bool rename_register(q_dag_node* mov) {
  if (!is_greg(mov->src1) || !is_greg(mov->dest) || (mov->src1->flags & Q_OF_PAIR)) return false;
  const int rs = static_cast<int>(mov->src1->v.num);
  const int rd = static_cast<int>(mov->dest->v.num);
  if (rs == 13 || rs == 14 || rs == 15 || rd == 14 || rd == 15 || rs == rd) return false;
  q_def* d0 = q_def_of(mov->src1);
  if (!d0 || !d0->insn) return false;
  // 1. The chain start.
  q_def* start = d0;
  // Goes back while the defining instruction takes Rs as its own src1, since such an update needs
  // the value before it under the same name. If the chain runs out before an instruction that sets
  // Rs afresh, the rename is refused.
  while (start && start->insn && is_greg(start->insn->src1) && start->insn->src1->v.num == rs &&
         !(start->insn->src1->flags & Q_OF_PAIR))
    start = start->prev;
  if (!start || !start->insn) return false;
  q_dag_node* x = start->insn;
  if (x->flags & (Q_NF_SIDE_EFFECTS | Q_NF_IN_SLOT)) return false;
  // 2. Between the start and the MOV.
  const bool safe = mov->flags & Q_NF_CALL_SAFE;
  if (!none_between(x, mov, [&](const q_dag_node* c) {
        return ((c->flags & Q_NF_SIDE_EFFECTS) && q_node_mentions(c, rs)) || (q_is_call(c) && !safe) || q_is_jmp(c) ||
               q_node_mentions(c, rd);
      }))
    return false;
  if (q_node_mentions(x, rd)) return false;
  // 3. The MOV reads the chain's value last; Rs is set again later.
  if (d0->uses != static_cast<q_use*>(mov->src1->dflow) || !d0->next || !d0->next->insn) return false;
  q_dag_node* redef = d0->next->insn;
  const bool rs_changed = !kept_across_calls(rs);
  if (!none_between(mov, redef, [&](const q_dag_node* c) { return q_is_jmp(c) || (rs_changed && q_is_call(c)); }))
    return false;
  // Nothing of the chain may name a register pair.
  for (q_def* d = start; d; d = d->next) {
    if (d->op && (d->op->flags & Q_OF_PAIR)) return false;
    for (q_use* u = d->uses; u; u = u->next)
      if (u->op && (u->op->flags & Q_OF_PAIR)) return false;
    if (d == d0) break;
  }
  // 4. Rename.
  for (q_def* d = start;; d = d->next) {
    if (d->op) d->op->v.num = rd;
    d->insn->flags |= Q_NF_REWRITTEN;
    for (q_use* u = d->uses; u; u = u->next)
      if (u->op) {
        u->op->v.num = rd;
        u->insn->flags |= Q_NF_REWRITTEN;
      }
    if (d == d0) break;
  }
  for (q_dag_node* c = x; c; c = c->next) {
    if (live(c) && (c->flags & Q_NF_REWRITTEN) && c != mov) {
      // The operand text was made from the old register numbers and has to be made again. A copy
      // inside the chain that now moves a register to itself goes as well.
      q_make_operand_str(c);
      if (c->id == Q_MOV && is_greg(c->src1) && is_greg(c->dest) && c->src1->v.num == c->dest->v.num)
        q_delete_node(c);
    }
    if (c == mov) break;
  }
  q_delete_node(mov);
  return true;
}

// ---- Bit-operation composing ----

bool compose_bits(q_dag_node* n) {
  if (n->id != Q_BAND && n->id != Q_BOR) internal_error("q_pomain", "q_compose_bit_operation", __LINE__, " opcode_id error ");
  q_operand* mask = n->src2;
  q_operand* m = n->dest;
  if (!is_const(mask) || !is_mem(m)) return false;
  // Later operations on the same byte are folded into n: BOR #1 and BOR #4 give BOR #5, BAND #14
  // and BAND #11 give BAND #10.
  uint32_t value = static_cast<uint32_t>(mask->v.num);
  bool merged = false;
  for (q_dag_node* c = n->next; c; c = c->next) {
    if (c->flags & Q_NF_BARRIER) break;
    if (!live(c)) continue;
    if (c->id == n->id && !(c->flags & (Q_NF_VOLATILE | Q_NF_IN_SLOT)) && is_const(c->src2) && is_mem(c->dest) &&
        q_compare_operand(c->dest, m, 0)) {
      const uint32_t v = static_cast<uint32_t>(c->src2->v.num);
      value = n->id == Q_BAND ? (value & v) : (value | v);
      q_delete_node(c);
      merged = true;
      continue;
    }
    // Anything that could see or change the byte, its address or the flow of control ends the
    // search but keeps what was merged so far. Folding past a reader would show it bits from an
    // operation that comes after it.
    bool touches = false;
    for (const q_operand* list : {c->src1, c->src2, c->dest})
      for (const q_operand* o = list; o; o = o->next)
        if (is_mem(o) && q_compare_operand(o, m, 0)) touches = true;
    if (touches || q_may_alias(c, m) || q_is_call(c) || writes_register_in(c, m->left) || is_transfer(c) ||
        q_is_barrier(c) || (c->flags & Q_NF_VOLATILE))
      break;
  }
  if (!merged) return false;
  mask->v.num = value;
  if (mask->kind == Q_OP_NEG) mask->kind = Q_OP_DEC;
  n->flags |= Q_NF_REWRITTEN;
  q_make_operand_str(n);
  return true;
}

// ---- Branches between blocks ----

std::string text_of(q_text t) { return std::string(t.p, t.n); }

// Sends x straight to where the branch y at its target goes. One hop is taken per call; a longer
// chain shortens further when q_peephole repeats.
bool chain_branch(q_dag_node* x) {
  q_symbol* l = target_symbol(x);
  q_block* t = l ? l->block : nullptr;
  if (!t || (t->flags & Q_BF_NO_OPTIMIZE)) return false;
  q_dag_node* y = q_first_known_instruction(t);
  if (!y || y == x || !q_all(y->kind, Q_KW_BRA) || q_all(y->kind, Q_KW_DELAYED) || (y->flags & Q_NF_SIDE_EFFECTS))
    return false;
  q_symbol* target = target_symbol(y);
  if (!target || target == l) return false;
  // A 2-byte branch is not given the target of a longer one, which may lie out of its reach.
  if (q_row(x->id).size == 2 && q_row(y->id).size > 2) return false;
  // X now names Y's target; a long X keeps its work register.
  std::string text = text_of(y->optext);
  // With y as "L2, R12" and x as "L1, R13" the new text is "L2, R13".
  if (size_t comma = text.find(','); comma != std::string::npos) text.resize(comma);
  const std::string xt = text_of(x->optext);
  if (size_t comma = xt.find(','); comma != std::string::npos) text += xt.substr(comma);
  x->src1 = y->src1;
  x->optext = q_text{n_strdup(text.data(), text.size()), static_cast<uint32_t>(text.size())};
  x->flags |= Q_NF_REWRITTEN;
  if (l->refs) --l->refs;
  ++target->refs;
  // The target block goes when no label of it is referenced and control cannot fall into it
  // either, the block before it ending in an unconditional transfer. When nothing precedes it, it
  // stays.
  bool referenced = false;
  for (q_symbol_cell* c = t->labels; c; c = c->next)
    if (c->symbol->refs) referenced = true;
  const q_dag_node* before = t->prev ? t->prev->terminator : nullptr;
  if (!referenced && before && live(before) && q_all(before->kind, Q_KW_UNCOND)) {
    --target->refs;
    t->terminator = nullptr;
    t->delayable = nullptr;
    t->flags &= ~Q_BF_DELAYABLE;
    q_delete_node(y);
    q_merge_block(t);
  }
  return true;
}

// Both outcomes of x lead to the same place, so even a conditional branch can go.
bool branch_to_next(q_block* b, q_dag_node* x) {
  q_symbol* l = target_symbol(x);
  if (!l || !l->block || l->block != b->next) return false;
  // A compare that only this branch reads goes with it.
  q_dag_node* cmp = nullptr;
  for (q_node_cell* c = x->preds; c; c = c->next)
    if (live(c->node) && (c->node->id == Q_CMP || c->node->id == Q_CMP2)) {
      cmp = c->node;
      break;
    }
  if (cmp) {
    for (q_node_cell* c = cmp->succs; c; c = c->next)
      if (c->node != x && q_reads_cc(c->node)) cmp = nullptr;
    if (cmp && (cmp->flags & (Q_NF_VOLATILE | Q_NF_IN_SLOT))) cmp = nullptr;
  }
  if (l->refs) --l->refs;
  b->terminator = nullptr;
  b->delayable = nullptr;
  b->flags &= ~Q_BF_DELAYABLE;
  if (b->slot) {
    b->slot->flags &= ~Q_NF_IN_SLOT;
    b->slot = nullptr;
  }
  if (cmp) q_delete_node(cmp);
  q_delete_node(x);
  q_merge_block(b->next);
  return true;
}

// ---- Roll-up ----

bool roll_up(q_block* b, q_dag_node* n) {
  if (!n->prev || !n->next) return false;
  q_dag_node* e = nullptr;
  for (q_dag_node* c = n->prev; c; c = c->prev) {
    if ((c->flags & Q_NF_BARRIER) || q_label_of(c)) break;
    if (!live(c)) {
      if (c == b->first_insn) break;
      continue;
    }
    if (c->flags & (Q_NF_IN_SLOT | Q_NF_DELAYED) || is_transfer(c)) break;
    // The walk ends at an instruction with a dependent anywhere after it up to n, not just at one
    // that n depends on, so no dependence is crossed.
    bool depends = false;
    for (q_node_cell* s = c->succs; s && !depends; s = s->next)
      for (q_dag_node* m = c->next; m; m = m->next) {
        if (m == s->node) {
          depends = true;
          break;
        }
        if (m == n) break;
      }
    if (depends) break;
    e = c;
    if (c == b->first_insn) break;
  }
  if (!e) return false;
  // Move n to stand directly before e.
  if (b->last_insn == n) b->last_insn = q_prev_instruction(n);
  // last_insn must name an instruction while last_node may name any node, so the two step back
  // differently, and both are set while the old links still hold.
  if (b->last_node == n) b->last_node = n->prev;
  n->prev->next = n->next;
  if (n->next) n->next->prev = n->prev;
  n->prev = e->prev;
  n->next = e;
  if (e->prev) e->prev->next = n;
  e->prev = n;
  if (b->first_node == e) b->first_node = n;
  if (b->first_insn == e) b->first_insn = n;
  return true;
}

bool dedicated(const q_operand* o) { return o && o->kind == Q_OP_DREG; }

void peephole_block(q_block* b, bool first_repetition) {
  // A deleted node stays linked, so n->next still holds after a deletion. The graph is rebuilt
  // after each change because the next test relies on its definition chains.
  for (q_dag_node* n = b->first_insn; n; n = n->next) {
    if (live(n) && !(n->flags & (Q_NF_SIDE_EFFECTS | Q_NF_VOLATILE | Q_NF_IN_SLOT))) {
      bool did = false;
      if (n->id == Q_CMP || n->id == Q_CMP2) {
        if (first_repetition && !off(2)) did = redundant_cmp0(b, n);
      } else if (n->id == Q_BAND || n->id == Q_BOR) {
        if (!off(128)) did = compose_bits(n);
      } else if (is_transfer_row(n) && !dedicated(n->src1) && !dedicated(n->dest)) {
        if (!off(8)) did = redundant_transfer(n);
        if (!did && !off(4)) did = duplicate_definition(b, n);
      }
      if (did) rebuild_dag(b);
    }
    if (n == b->last_insn) break;
  }
  if (off(64)) return;
  // Register renaming, from the last MOV of the block back to the first.
  std::vector<q_dag_node*> moves;
  for (q_dag_node* n = b->first_insn; n; n = n->next) {
    if (live(n) && n->id == Q_MOV) moves.push_back(n);
    if (n == b->last_insn) break;
  }
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    q_dag_node* n = *it;
    if (live(n) && !(n->flags & (Q_NF_SIDE_EFFECTS | Q_NF_VOLATILE | Q_NF_IN_SLOT)) && rename_register(n)) rebuild_dag(b);
  }
}

}  // namespace

// Marks the node deleted and takes it out of the data flow and the graph, but leaves it in the
// node list. The block's terminator, slot and delayable pointers and the label counts are the
// caller's to put right.
void q_delete_node(q_dag_node* n) {
  for (q_operand* list : {n->src1, n->src2, n->dest})
    for (q_operand* o = list; o; o = o->next) drop_uses(o);
  unlink_edges(n);
  n->flags |= Q_NF_DELETED;
}

void q_rewrite_id(q_dag_node* n, uint16_t id) {
  const q_insn_entry& row = q_row(id);
  n->id = id;
  n->kind = (n->kind & Q_KF_TABLE) | row.kind;
  n->flags |= Q_NF_REWRITTEN;
}

void q_peephole() {
  for (uint32_t rep = 0; rep < g_q.opt.peephole_times; ++rep) {
    for (q_function* f = g_q.first_function; f; f = f->next) {
      for (q_block* b = f->first; b; b = b->next) {
        if ((b->flags & Q_BF_NO_OPTIMIZE) || !b->first_insn) continue;
        if (!g_q.opt.blkinvol && (b->flags & Q_BF_VOLATILE)) continue;
        peephole_block(b, rep == 0);
      }
      for (q_block* b = f->first; b; b = b->next) {
        if (b->flags & Q_BF_NO_OPTIMIZE) continue;
        q_dag_node* x = b->terminator;
        if (!live(x) || !q_all(x->kind, Q_KW_LABEL_BRANCH) || (x->flags & Q_NF_SIDE_EFFECTS)) continue;
        if (!off(16) && chain_branch(x)) rebuild_dag(b);
        // The terminator is read again: chaining may have given it the next block as target, and
        // branch_to_next can then remove it.
        x = b->terminator;
        if (live(x) && q_all(x->kind, Q_KW_LABEL_BRANCH) && !off(32) && branch_to_next(b, x)) rebuild_dag(b);
      }
    }
  }
  if (!g_q.opt.rollup) return;
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) {
      if ((b->flags & Q_BF_NO_OPTIMIZE) || !b->first_insn) continue;
      for (q_dag_node* n = b->first_insn; n;) {
        // The following node is taken first, because once n has moved up its next is e, and the
        // loop would go back over instructions it has done.
        q_dag_node* next = n == b->last_insn ? nullptr : n->next;
        if (live(n) && !(n->flags & (Q_NF_SIDE_EFFECTS | Q_NF_VOLATILE | Q_NF_IN_SLOT)) && q_writes_cc(n) &&
            !is_transfer(n) && roll_up(b, n))
          rebuild_dag(b);
        n = next;
      }
    }
}

}  // namespace kzasmopt
