// Load interlocks, list scheduling and code motion: which instructions
// stall the next one, a critical-path priority per instruction, the
// reordering of blocks that stall, the filling of a load's gap with one
// independent instruction, and the moving of equal instructions from the
// tails of a join block's predecessors into it or from the heads of a
// branch's two successors into the branching block. Nothing is placed
// before an instruction it depends on; nothing crosses a barrier.
#include <vector>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

bool class_b(const q_dag_node* n) { return q_is_insn(n) && (q_row(n->id).cls & Q_C_B); }
bool is_load(const q_dag_node* n) { return n->id == Q_LD || n->id == Q_LDUB || n->id == Q_LDUH; }
// A node no instruction may be moved across.
bool wall(const q_dag_node* n) { return (n->flags & Q_NF_BARRIER) || is_label(n); }

bool mentions_stack_register(const q_dag_node* n) {
  return q_node_mentions(n, kR15) || q_node_mentions(n, kUSP) || q_node_mentions(n, kSSP);
}
bool mentions_md(const q_dag_node* n) { return q_node_mentions(n, kMDH) || q_node_mentions(n, kMDL); }

int loaded_register(const q_dag_node* c) { return is_reg(c->dest) ? static_cast<int>(c->dest->v.num) : -1; }

void set_interlock(q_block* b, q_dag_node* c) {
  // The node's mark adds its penalty to the priority; the block's mark is what makes q_schedule
  // reorder the block.
  c->flags |= Q_NF_INTERLOCK;
  b->flags |= Q_BF_INTERLOCK;
}

bool has_volatile_access(const q_block* b) { return b->flags & Q_BF_VOLATILE; }

template <typename F>
void each_node(q_block* b, F f) {
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    f(n);
    if (n == b->last_node) break;
  }
}

bool successor_within(const q_dag_node* n, const q_dag_node* from, const q_dag_node* to) {
  // Whether one of n's successors stands in (from, to].
  for (const q_node_cell* s = n->succs; s; s = s->next)
    for (const q_dag_node* m = from->next; m; m = m->next) {
      if (m == s->node) return true;
      if (m == to) break;
    }
  return false;
}

bool predecessor_within(const q_dag_node* n, const q_dag_node* from, const q_dag_node* to) {
  // Whether one of n's predecessors stands in (from, to).
  for (const q_node_cell* p = n->preds; p; p = p->next)
    for (const q_dag_node* m = from->next; m && m != to; m = m->next)
      if (m == p->node) return true;
  return false;
}

void rebuild_block(q_block* b) { q_rebuild_block(b); }

// ---- Load-gap filling ----

bool gap_fits(const q_dag_node* x, const q_dag_node* c, const q_dag_node* f) {
  // Whether x can stand between c and f without a new stall. After LD @R4, R1 a filler that
  // mentions R1 would itself wait, and a filler that loads R2 would make an f that mentions R2
  // wait.
  if (!live(x) || (x->flags & (Q_NF_VOLATILE | Q_NF_IN_SLOT | Q_NF_DELAYED)) || is_transfer(x) || class_b(x)) return false;
  if (is_load(c) && loaded_register(c) >= 0 && q_node_mentions(x, loaded_register(c))) return false;
  if (is_load(x) && loaded_register(x) >= 0 && q_node_mentions(f, loaded_register(x))) return false;
  return true;
}

bool interlock_holds(const q_dag_node* c, const q_dag_node* f, const q_dag_node* g) {
  if (!f) return false;
  if (c->id == Q_ANDCCR || c->id == Q_ORCCR || c->id == Q_MOV) return mentions_stack_register(f);
  if (c->id == Q_DIV1) return mentions_md(f);
  if (is_load(c)) {
    const int r = loaded_register(c);
    // A load of PS is judged by g, the second instruction after it, and whether that reads the
    // flags; the other cases ask f.
    if (r == kPS) return g && q_reads_cc(g);
    return r >= 0 && q_node_mentions(f, r);
  }
  return false;
}

// Tries four ranges in turn: back from c to the nearest transfer, beyond it, forward from f to the
// nearest transfer, and beyond that. Beyond a transfer, just instructions marked Q_NF_CALL_SAFE
// are taken. The result is still in its old place, and q_fill_load_gaps moves it; null means that
// nothing fits.
q_dag_node* find_gap_filler(q_block* b, q_dag_node* c, q_dag_node* f) {
  // Backwards, up to a barrier or transfer.
  q_dag_node* end = nullptr;
  for (q_dag_node* x = c->prev; x; x = x->prev) {
    if (wall(x)) break;
    if (!live(x)) {
      if (x == b->first_node) break;
      continue;
    }
    end = x;
    if (class_b(x) || is_transfer(x)) break;
    // Moving x down into the gap passes everything up to and including c, so none of x's
    // successors may stand there.
    if (!successor_within(x, x, c) && gap_fits(x, c, f)) return x;
    if (x == b->first_insn) {
      // The block's start was reached without a transfer in the way, so the second search has
      // nothing to look at.
      end = nullptr;
      break;
    }
  }
  // Further back, across calls, what a call cannot disturb.
  for (q_dag_node* x = end ? end->prev : nullptr; x; x = x->prev) {
    if (wall(x)) break;
    if (!live(x) || class_b(x) || is_transfer(x)) continue;
    if ((x->flags & Q_NF_CALL_SAFE) && !successor_within(x, x, c) && gap_fits(x, c, f)) return x;
    if (x == b->first_insn) break;
  }
  // Forwards from F.
  end = nullptr;
  for (q_dag_node* x = f; x; x = x->next) {
    if (wall(x)) return nullptr;
    if (!live(x)) {
      if (x == b->last_node) break;
      continue;
    }
    end = x;
    if (class_b(x) || is_transfer(x)) break;
    // Going up, x must not pass an instruction it depends on, f included; c itself is left out, as
    // x lands after it.
    if (x != f && !predecessor_within(x, c, x) && gap_fits(x, c, f)) return x;
    if (x == b->last_insn) {
      end = nullptr;
      break;
    }
  }
  for (q_dag_node* x = end ? end->next : nullptr; x; x = x->next) {
    if (wall(x)) break;
    if (live(x) && !class_b(x) && !is_transfer(x) && (x->flags & Q_NF_CALL_SAFE) && !predecessor_within(x, c, x) &&
        gap_fits(x, c, f))
      return x;
    if (x == b->last_insn) break;
  }
  return nullptr;
}

// ---- Moving equal instructions between blocks ----

bool only_successor(const q_block* p, const q_block* b) { return p->succs && !p->succs->next && p->succs->block == b; }

// Nothing volatile and no transfer but the terminator stands after c.
bool clear_after(const q_block* p, const q_dag_node* c) {
  for (const q_dag_node* n = c->next; n; n = n->next) {
    if ((n->flags & Q_NF_BARRIER) || is_label(n)) return false;
    if (live(n) && ((n->flags & Q_NF_VOLATILE) || (is_transfer(n) && n != p->terminator))) return false;
    if (n == p->last_node) break;
  }
  return true;
}

bool clear_before(const q_block* s, const q_dag_node* c) {
  bool leading = true;  // the block's own labels come first
  for (const q_dag_node* n = s->first_node; n && n != c; n = n->next) {
    if (q_is_insn(n)) leading = false;
    if ((n->flags & Q_NF_BARRIER) || (is_label(n) && !leading)) return false;
    if (live(n) && ((n->flags & Q_NF_VOLATILE) || is_transfer(n))) return false;
  }
  return true;
}

// Where a copy goes at the head of b: before its first instruction, after
// its labels; none when a statement the optimiser does not know comes first.
bool head_of(q_block* b, q_dag_node*& before, q_dag_node*& after) {
  // A true result with both pointers null means an empty block; before null with after set means a
  // block that has nodes but no instruction.
  before = after = nullptr;
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    if (n->flags & Q_NF_BARRIER) return false;
    if (q_is_insn(n)) {
      before = n;
      return true;
    }
    after = n;
    if (n == b->last_node) break;
  }
  return true;
}

bool sink_one(q_block* b) {
  int count = 0;
  for (q_block_cell* c = b->preds; c; c = c->next) {
    // Each predecessor must lead to b and nowhere else, or the path that leaves for another block
    // would lose the instruction. A block that is its own predecessor is refused too.
    if ((c->block->flags & Q_BF_NO_OPTIMIZE) || !only_successor(c->block, b) || c->block == b) return false;
    ++count;
  }
  if (count < 2) return false;
  q_block* first = b->preds->block;
  for (q_node_cell* s = first->sinkable; s; s = s->next) {
    q_dag_node* c = s->node;
    if (!live(c) || !clear_after(first, c)) continue;
    std::vector<q_dag_node*> equal;
    bool all = true;
    for (q_block_cell* p = b->preds->next; p && all; p = p->next) {
      q_dag_node* found = nullptr;
      for (q_node_cell* t = p->block->sinkable; t; t = t->next)
        if (live(t->node) && q_same_instruction(t->node, c) && clear_after(p->block, t->node)) {
          found = t->node;
          break;
        }
      if (found) equal.push_back(found);
      else all = false;
    }
    if (!all) continue;
    q_dag_node *before, *after;
    if (!head_of(b, before, after)) return false;
    // The copy is made while c is whole, and goes before b's first instruction: when the tails end
    // in X, Y and Y is sunk first, X later lands in front of it, in the old order.
    q_dag_node* copy = q_make_copy_dag_node(c);
    copy->block = b;
    if (before) {
      q_link_before(b, copy, before);
    } else if (after) {
      q_link_after(b, copy, after);
      if (!b->first_insn) b->first_insn = copy;
      b->last_insn = copy;
    } else {
      return false;
    }
    if (!b->first_insn) b->first_insn = copy;
    q_delete_node(c);
    for (q_dag_node* e : equal) q_delete_node(e);
    return true;
  }
  return false;
}

// Moves one instruction found near the head of both successors up into b. Each successor must have
// b as its one predecessor, since code arriving from elsewhere would miss the instruction.
bool hoist_one(q_block* b) {
  const q_dag_node* t = b->terminator;
  if (!live(t) || !q_all(t->kind, Q_KW_COND_BRANCH) || (b->flags & Q_BF_NO_OPTIMIZE)) return false;
  if (!b->succs || !b->succs->next || b->succs->next->next) return false;
  q_block* s1 = b->succs->block;
  q_block* s2 = b->succs->next->block;
  for (q_block* s : {s1, s2})
    if (s == b || !s->preds || s->preds->next || s->preds->block != b || !s->prev || (s->flags & Q_BF_NO_OPTIMIZE))
      return false;
  for (q_node_cell* h = s1->hoistable; h; h = h->next) {
    q_dag_node* e = h->node;
    if (!live(e) || q_reads_cc(e) || !clear_before(s1, e)) continue;
    q_dag_node* g = nullptr;
    for (q_node_cell* k = s2->hoistable; k; k = k->next)
      if (live(k->node) && q_same_instruction(k->node, e) && clear_before(s2, k->node)) {
        g = k->node;
        break;
      }
    if (!g) continue;
    // The insertion point: before the last flag writer, else the terminator.
    q_dag_node* point = nullptr;
    // The place in front of the last flag writer is preferred, since there e may change the flags
    // without harm to the branch.
    for (q_dag_node* m = q_prev_instruction(const_cast<q_dag_node*>(t)); m; m = q_prev_instruction(m)) {
      if (is_transfer(m) || (m->flags & Q_NF_BARRIER)) break;
      if (q_writes_cc(m)) {
        point = m;
        break;
      }
    }
    // With no flag writer in reach, e would have to go directly before the branch and overwrite
    // the flags it tests.
    if (!point && q_writes_cc(e)) continue;
    if (!point) point = const_cast<q_dag_node*>(t);
    bool skip = false;
    // Everything from the block's end back to point is what e passes, point included, as e goes
    // before it. A shared operand counts as a clash even when both sides just read it.
    for (q_dag_node* m = b->last_insn; m; m = m->prev) {
      if (live(m)) {
        const bool clash = (m->flags & Q_NF_VOLATILE) || q_trees_overlap(m->src1, e->src1) ||
                           q_trees_overlap(m->src1, e->src2) || q_trees_overlap(m->src1, e->dest) ||
                           q_trees_overlap(m->src2, e->src1) || q_trees_overlap(m->src2, e->src2) ||
                           q_trees_overlap(m->src2, e->dest) || q_trees_overlap(m->dest, e->src1) ||
                           q_trees_overlap(m->dest, e->src2) || q_trees_overlap(m->dest, e->dest) ||
                           q_node_mentions(m, kPS);
        if (clash) {
          // After a clash e can still stand between m and the branch, unless it writes flags, or m
          // is the branch itself or a slot instruction, which e would have to pass in either
          // place.
          if (q_writes_cc(e) || m == t || (m->flags & Q_NF_IN_SLOT)) {
            skip = true;
            break;
          }
          point = const_cast<q_dag_node*>(t);
        }
      }
      if (m == point || m == b->first_insn) break;
    }
    if (skip) continue;
    // Between the terminator and its slot nothing may come.
    q_dag_node* copy = q_make_copy_dag_node(e);
    copy->block = b;
    copy->priority = point->priority + ((e->flags & Q_NF_INTERLOCK) ? q_row(e->id).penalty : 0);
    q_link_before(b, copy, point);
    q_delete_node(e);
    q_delete_node(g);
    return true;
  }
  return false;
}

}  // namespace

void q_rebuild_block(q_block* b) {
  q_build_dag(b);
  q_compute_priorities(b);
}

q_dag_node* q_make_copy_dag_node(const q_dag_node* n) {
  if (!n) internal_error("q_lsched", "q_make_copy_dag_node", __LINE__, " DAG node pointer error");
  q_dag_node* c = n_new<q_dag_node>();
  *c = *n;
  // The plain copy brought along n's place in the list and the graph, which must not be shared.
  // The caller sets the block and links the copy in, and then rebuilds the graph to give it edges.
  c->next = c->prev = nullptr;
  c->preds = c->succs = nullptr;
  c->serial = ++g_q.serial;
  // This value stands for a priority not yet computed; q_compute_priorities skips it when it looks
  // for the largest successor.
  c->priority = 0xFFFFFFFFu;
  c->pending = q_text{};
  c->marks = 0;
  auto copy_list = [c](const q_operand* list) {
    q_operand* head = nullptr;
    q_operand** at = &head;
    for (const q_operand* o = list; o; o = o->next) {
      q_operand* k = q_copy_operand(o, o->flags);
      if (o->kind == Q_OP_TABLE) k->dflow = o->dflow;
      q_set_owner(k, c);
      *at = k;
      at = &k->next;
    }
    return head;
  };
  c->src1 = copy_list(n->src1);
  c->src2 = copy_list(n->src2);
  c->dest = copy_list(n->dest);
  return c;
}

void q_interlock_find(q_block* b) {
  for (q_node_cell* k = b->interlocks; k; k = k->next) {
    q_dag_node* c = k->node;
    if (!live(c)) continue;
    if (is_load(c)) {
      const int r = loaded_register(c);
      for (q_node_cell* s = c->succs; s; s = s->next)
        if (r >= 0 && q_node_mentions(s->node, r)) {
          set_interlock(b, c);
          break;
        }
    } else if (c->id == Q_ANDCCR || c->id == Q_ORCCR || c->id == Q_MOV) {
      for (q_dag_node* n = q_next_in_flow(c); n; n = q_next_in_flow(n))
        if (mentions_stack_register(n)) {
          // The wait concerns the stack registers and not a value passed on from c, so the graph
          // may lack this edge. Adding it gives c a priority of at least n's and so keeps their
          // order.
          q_add_edge(c, n);
          set_interlock(b, c);
          break;
        }
    } else if (c->id == Q_DIV1) {
      for (q_node_cell* s = c->succs; s; s = s->next)
        if (mentions_md(s->node)) {
          set_interlock(b, c);
          break;
        }
    } else {
      internal_error("q_lsched", "q_interlock_find", __LINE__, " illegal dag kind or dag id ");
    }
  }
}

// Goes from the last node to the first, so that successors have their value before it is needed. A
// priority is the node's latency, plus its penalty if it stalls, plus the largest among its live
// successors: a stalling load of latency 1 and penalty 1 before a successor of 3 gets 1 + 1 + 3 =
// 5.
void q_compute_priorities(q_block* b) {
  for (q_dag_node* n = b->last_node; n; n = n->prev) {
    const q_dag_node* next = n == b->last_node ? nullptr : n->next;
    if (!live(n)) {
      n->priority = next ? next->priority : 1;
    } else {
      const uint32_t own = q_latency(n) + ((n->flags & Q_NF_INTERLOCK) ? q_row(n->id).penalty : 0);
      uint32_t best = 0;
      bool any = false;
      for (const q_node_cell* s = n->succs; s; s = s->next)
        if (live(s->node)) {
          any = true;
          if (s->node->priority > best && s->node->priority != 0xFFFFFFFFu) best = s->node->priority;
        }
      // Without a live successor the following node's priority is added instead, so three
      // unrelated instructions of latency 1 get 3, 2 and 1 and keep their order in
      // q_list_schedule.
      n->priority = own + (any ? best : (next ? next->priority : 0));
    }
    if (n == b->first_node) break;
  }
}

// An insertion sort by priority: each movable instruction walks back past those of lower priority.
// Dependences need no test here, because an instruction's priority is at least that of any live
// successor, and the walk stops at an equal or higher one. The priorities must therefore be
// current; q_schedule computes them just before.
void q_list_schedule(q_block* b) {
  if (!b->first_insn || !b->last_insn) return;
  std::vector<q_dag_node*> seq;
  q_dag_node* const before = b->first_insn->prev;
  q_dag_node* const after = b->last_insn->next;
  for (q_dag_node* n = b->first_insn;; n = n->next) {
    seq.push_back(n);
    if (n == b->last_insn) break;
  }
  std::vector<q_dag_node*> out;
  out.reserve(seq.size());
  auto fixed = [](const q_dag_node* n) {
    return !live(n) || is_transfer(n) || class_b(n) || (n->flags & (Q_NF_IN_SLOT | Q_NF_DELAYED | Q_NF_BARRIER));
  };
  for (size_t i = 0; i < seq.size(); ++i) {
    q_dag_node* r = seq[i];
    if (fixed(r)) {
      out.push_back(r);
      // A delayed instruction and its slot instruction are taken over as one run, with whatever
      // stands between them, so that nothing is inserted there.
      if (live(r) && (r->flags & Q_NF_DELAYED) && r != b->last_insn)
        while (i + 1 < seq.size()) {
          q_dag_node* s = seq[++i];
          out.push_back(s);
          if (s->flags & Q_NF_IN_SLOT) break;
        }
      continue;
    }
    // Walk back over what r may pass.
    size_t at = out.size();
    bool passed = false;
    while (at > 0) {
      const q_dag_node* m = out[at - 1];
      if (m->id != 0 && (m->kind & Q_K_MASK) == Q_K_PSEUDO && !(m->flags & Q_NF_BARRIER)) {
        --at;
        continue;
      }
      if (m->flags & Q_NF_DELETED) {
        --at;
        continue;
      }
      if (!q_is_insn(m) || fixed(m) || m->priority >= r->priority) break;
      // Set for real instructions alone: going past pseudo or deleted nodes gains nothing, and r
      // then stays at the end.
      passed = true;
      --at;
    }
    if (!passed) {
      out.push_back(r);
      continue;
    }
    // With priorities 5 and 2 already placed and r at 4, r goes between them.
    out.insert(out.begin() + static_cast<long>(at), r);
  }
  // The new order replaces the range.
  q_dag_node* prev = before;
  for (q_dag_node* n : out) {
    n->prev = prev;
    if (prev) prev->next = n;
    prev = n;
  }
  prev->next = after;
  if (after) after->prev = prev;
  if (!before) b->first_node = out.front();
  if (!after) b->last_node = out.back();
  b->first_insn = nullptr;
  b->last_insn = nullptr;
  for (q_dag_node* n : out)
    if (q_is_insn(n)) {
      if (!b->first_insn) b->first_insn = n;
      b->last_insn = n;
    }
}

void q_fill_load_gaps(q_block* b) {
  for (q_node_cell* k = b->interlocks; k; k = k->next) {
    q_dag_node* c = k->node;
    if (!live(c)) continue;
    q_dag_node* f = q_next_in_flow(c);
    q_dag_node* g = f ? q_next_in_flow(f) : nullptr;
    // The scheduler may have separated the two already, so the stall is checked against the
    // present order and the mark is set or cleared to match.
    if (!interlock_holds(c, f, g)) {
      c->flags &= ~Q_NF_INTERLOCK;
      continue;
    }
    c->flags |= Q_NF_INTERLOCK;
    q_dag_node* x = find_gap_filler(b, c, f);
    if (!x) continue;
    q_dag_node* copy = q_make_copy_dag_node(x);
    copy->block = b;
    // The slot mark pins the copy: q_list_schedule leaves it in place, and gap_fits will not take
    // it to fill another gap.
    copy->flags |= Q_NF_IN_SLOT;
    q_link_before(b, copy, f);
    q_delete_node(x);
    c->flags &= ~(Q_NF_INTERLOCK | Q_NF_DELAYED);
    rebuild_block(b);
  }
}

void q_schedule() {
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) {
      if (b->flags & Q_BF_NO_OPTIMIZE) continue;
      // The stalls are found before the priorities because their penalties count in them. Blocks
      // without a stall, or with a volatile access, keep their order.
      if (!has_volatile_access(b) && b->interlocks) q_interlock_find(b);
      q_compute_priorities(b);
      if (!g_q.opt.letter('m', 2) && (b->flags & Q_BF_INTERLOCK) && !has_volatile_access(b)) {
        q_list_schedule(b);
        rebuild_block(b);
      }
    }
}

void q_global_moves() {
  const bool no_sink = g_q.opt.letter('m', 8), no_hoist = g_q.opt.letter('m', 16);
  if (no_sink && no_hoist) return;
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) {
      if (b->flags & Q_BF_NO_OPTIMIZE) continue;
      if (!no_sink) {
        bool moved = false;
        // Each move removes at least two instructions and adds one, so the loop ends. The
        // candidate lists are made anew after every move, because sink_one reads them.
        while (sink_one(b)) {
          moved = true;
          for (q_block_cell* p = b->preds; p; p = p->next) {
            rebuild_block(p->block);
            q_movable_lists(p->block);
          }
          rebuild_block(b);
          q_movable_lists(b);
        }
        (void)moved;
      }
      if (!no_hoist) {
        while (hoist_one(b)) {
          rebuild_block(b);
          for (q_block_cell* s = b->succs; s; s = s->next) {
            rebuild_block(s->block);
            q_movable_lists(s->block);
          }
          q_movable_lists(b);
        }
      }
    }
}

}  // namespace kzasmopt
