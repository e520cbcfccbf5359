// Basic blocks and functions: cutting the node list into blocks, resolving
// branches and branch tables to their labels, pairing delayed transfers with
// their slot instructions, grouping blocks into functions while merging
// blocks nobody branches to (and deleting what cannot be reached), and the
// successor, predecessor and movable-instruction lists.
#include <cstring>
#include <string>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

bool starts_block(const q_dag_node* n) { return n->id == 0 && n->kind == Q_LABEL_STARTS_BLOCK; }
// With asm_blocks set, region marks no longer cut blocks, and the code inside is split like any
// other.
bool region_start(const q_dag_node* n) { return !g_q.opt.asm_blocks && (n->marks & Q_MK_REGION_START); }
bool is_store(const q_dag_node* n) { return (n->kind & Q_K_MASK) == Q_K_STORE; }

// List cells: pushed at the front while a list is built, and put in order
// when it is complete.
template <typename Cell>
Cell* push_front(Cell* list) {
  Cell* c = n_new<Cell>();
  c->next = list;
  return c;
}
void push_front(q_node_cell*& list, q_dag_node* n) { (list = push_front(list))->node = n; }
void push_front(q_block_cell*& list, q_block* b) { (list = push_front(list))->block = b; }
void push_front(q_symbol_cell*& list, q_symbol* s) { (list = push_front(list))->symbol = s; }

template <typename Cell>
void reverse(Cell*& list) {
  Cell* out = nullptr;
  while (list) {
    Cell* next = list->next;
    list->next = out;
    out = list;
    list = next;
  }
  list = out;
}

// Short lists (successors, predecessors, table targets) are appended to.
template <typename Cell, typename T>
void push_back(Cell*& list, T* item) {
  // Walks to the empty tail pointer and pushes there, which appends. The cost grows with the
  // list's length, hence the use for short lists only.
  Cell** at = &list;
  while (*at) at = &(*at)->next;
  push_front(*at, item);
}

template <typename Cell>
void free_list(Cell*& list) {
  // Frees the cells only; the nodes, blocks or symbols they point to live on.
  while (list) {
    Cell* next = list->next;
    n_free(list, sizeof(Cell));
    list = next;
  }
}

// The cells of `from` are linked in and not copied. Both lists share them afterwards, so the
// source list must not be freed.
template <typename Cell>
void append_list(Cell*& to, Cell* from) {
  Cell** at = &to;
  while (*at) at = &(*at)->next;
  *at = from;
}

q_block* new_block(q_block* after) {
  q_block* b = n_new<q_block>();
  // Numbers follow list order because blocks are always added at the end. The branch shortening
  // compares them to tell forward from backward.
  b->number = ++g_q.block_count;
  b->prev = after;
  if (after) after->next = b;
  else g_q.first_block = b;
  return b;
}

const char* operand_text(const q_operand* op) {
  if (!op) return nullptr;
  if (op->kind == Q_OP_SYMBOL || op->kind == Q_OP_LITERAL) return op->v.text;
  // A branch that is already resolved still yields its label's name, so it can go through the
  // resolution again.
  if (op->kind == Q_OP_LABEL) return op->v.symbol->name;
  return nullptr;
}

bool has_dreg(const q_operand* list, int number) {
  for (const q_operand* o = list; o; o = o->next)
    if (o->kind == Q_OP_DREG && o->v.num == number) return true;
  return false;
}

// Volatile accesses and interlock candidates of a block's instruction.
void account(q_block* b, q_dag_node* n) {
  // Called once per instruction. q_split calls it separately for a slot instruction that ends the
  // block, because its loop stops before reaching it.
  if (n->flags & Q_NF_VOLATILE) b->flags |= Q_BF_VOLATILE;
  if ((n->kind & Q_K_MASK) == Q_K_LOAD || n->id == Q_ANDCCR || n->id == Q_ORCCR || n->id == Q_DIV1 ||
      (n->id == Q_MOV && has_dreg(n->dest, 16)))
    push_front(b->interlocks, n);
}

// The instruction in the delay slot of n: the next instruction, and whether
// a block-starting label stands before it. None when the input ends or an
// inline-assembly region comes first.
q_dag_node* find_slot(q_dag_node* n, bool& label_between) {
  label_between = false;
  // Directives, plain labels and deleted instructions are passed over. A block-starting label is
  // passed too but reported, since control can then enter at the slot instruction.
  for (q_dag_node* s = n->next; s; s = s->next) {
    if (region_start(s)) return nullptr;
    if (q_is_insn(s) && !(s->flags & Q_NF_DELETED)) return s;
    if (starts_block(s)) label_between = true;
  }
  return nullptr;
}

// A branch to a label: resolved to the label's node. A target that is not a
// compiler label (no "L_") leaves the branch as written and the function
// unoptimised, with a warning.
void resolve_label_branch(q_block* b, q_dag_node* n) {
  const char* text = operand_text(n->src1);
  // Only names without the "L_" prefix get this lenient path. An "L_" label that turns out
  // undefined or not local is a syntax error further down.
  if (text && std::strncmp(text, "L_", 2) != 0) {
    q_symbol* s = q_lookup_symbol(text);
    if (!s || s->kind != Q_SK_LOCAL) {
      std::string w = "branch to a label that is not local, function not optimized: ";
      w.append(n->line.p, n->line.n);
      if (n->line.n == 0 || n->line.p[n->line.n - 1] != '\n') w += '\n';
      q_warning(n->lineno, w.c_str());
      b->flags |= Q_BF_UNRESOLVED;
      return;
    }
  }
  q_symbol* s = text ? q_find_symbol(text) : nullptr;
  if (!s || !(s->flags & Q_SF_DEFINED) || s->kind != Q_SK_LOCAL)
    q_syntax_error(n->lineno, n->line, "undefined branch label");
  q_operand* old = n->src1;
  // The branch does not get a copy: it shares the operand of the label node with every other
  // branch to that label. The operand's owner therefore stays the label node.
  n->src1 = s->node->dest;
  n->src1->next = nullptr;
  // An operand of kind 8 is such a shared one and must not be freed, or the label node and other
  // branches would point to freed memory.
  if (old && old->kind != Q_OP_LABEL) n_free(old, sizeof(q_operand));
  s->flags |= Q_SF_BRANCH_TARGET;
  // These counts tell q_merge_block which labels are unused. A label at zero may lose its block,
  // so every reference must be counted before the blocks are grouped.
  ++s->refs;
}

void resolve_table_jump(q_dag_node* n) {
  // Finds the first table after the jump by its start and end marks, wherever it stands in the
  // list. Without both marks the jump has no known targets, which is a syntax error.
  q_dag_node* start = n->next;
  while (start && !(start->marks & Q_MK_TABLE_START)) start = start->next;
  q_dag_node* end = start;
  while (end && !(end->marks & Q_MK_TABLE_END)) end = end->next;
  if (!start || !end) q_syntax_error(n->lineno, n->line, "undefined branch table");
  q_symbol_cell* targets = nullptr;
  // The node with the end mark is not read as an entry. Lines without a symbol or literal operand
  // are skipped, and a label named twice gives two cells and two references.
  for (q_dag_node* t = start; t != end; t = t->next) {
    const char* text = operand_text(t->src1);
    if (!text || !*text) continue;
    q_symbol* s = q_find_symbol(text);
    s->flags |= Q_SF_BRANCH_TARGET;
    ++s->refs;
    push_front(targets, s);
  }
  reverse(targets);
  // The target list hangs on a made destination operand at the front of the jump's list, where
  // q_link_blocks looks for kind 13.
  q_operand* d = q_new_operand(Q_OP_TABLE, Q_OF_DEST);
  q_set_owner(d, n);
  d->dflow = targets;
  d->next = n->dest;
  n->dest = d;
}

// The delay slot of n; the node the block ends after when n ends it.
q_dag_node* pair_slot(q_block* b, q_dag_node* n, bool terminator) {
  // Marks the slot instruction and records whether it is still free. Returning the slot makes the
  // block end behind it, so a transfer and its slot stay in one block.
  bool label_between = false;
  q_dag_node* slot = find_slot(n, label_between);
  if (!slot) q_syntax_error(n->lineno, n->line, "delay slot is empty");
  if (label_between) {
    q_warning(n->lineno, "label in delay slot\n");
    // The slot instruction belongs to the block its label starts, so this block ends at n itself.
    // The volatile flag keeps the instruction out of the movable lists.
    slot->flags |= Q_NF_IN_SLOT | Q_NF_VOLATILE;
    return n;
  }
  slot->flags |= Q_NF_IN_SLOT;
  if (terminator) {
    b->slot = slot;
    // A NOP in the slot means that a useful instruction could still take its place.
    if (slot->id == Q_NOP) {
      b->delayable = n;
      b->flags |= Q_BF_DELAYABLE;
    }
  } else if (is_call(n) && slot->id == Q_NOP) {
    // calls and call_slots are filled in step: the cell at a given place in one list belongs to
    // the cell at the same place in the other.
    push_front(b->calls, n);
    push_front(b->call_slots, slot);
    b->flags |= Q_BF_CALLS;
  }
  return slot;
}

bool has_delayed_twin(const q_dag_node* n) {
  const q_insn_entry& row = q_row(n->id);
  return row.pair == 2 && row.counterpart != Q_NONE;
}

// The terminator's resolutions; the node the block ends after.
q_dag_node* terminate(q_block* b, q_dag_node* n) {
  b->terminator = n;
  if (q_all(n->kind, Q_KW_LABEL_BRANCH)) resolve_label_branch(b, n);
  else if (q_all(n->kind, Q_KW_TABLE_JUMP)) resolve_table_jump(n);
  if (n->flags & Q_NF_DELAYED) return pair_slot(b, n, true);
  // An undelayed transfer whose delayed form exists is a candidate too. It has no slot instruction
  // yet, so `slot` stays null, unlike the case of a NOP in the slot.
  if (has_delayed_twin(n)) {
    b->delayable = n;
    b->flags |= Q_BF_DELAYABLE;
  }
  return n;
}

bool block_has_mark(const q_block* b, uint8_t mark) {
  for (const q_dag_node* n = b->first_node; n; n = n->next) {
    if (n->marks & mark) return true;
    if (n == b->last_node) break;
  }
  return false;
}

// Links b's nodes behind p's (the lists are cut at block edges once the
// functions are grouped).
void join_nodes(q_block* p, q_block* b) {
  // Both blocks must have nodes. Only the node lists are joined; the caller adjusts the
  // instruction, label and list fields.
  p->last_node->next = b->first_node;
  b->first_node->prev = p->last_node;
  p->last_node = b->last_node;
}

// Frees only the block record, so cells already handed to another block stay valid. The head of
// the block list never comes here, as q_merge_block returns early when there is no predecessor.
void unlink_block(q_block* b) {
  if (b->prev) b->prev->next = b->next;
  if (b->next) b->next->prev = b->prev;
  n_free(b, sizeof(q_block));
}

}  // namespace

// Follows the node list without looking at blocks. Before q_group_functions cuts the lists it can
// run into the next block; afterwards it stops at the block's edge.
q_dag_node* q_next_instruction(q_dag_node* node) {
  for (q_dag_node* n = node ? node->next : nullptr; n; n = n->next)
    if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) return n;
  return nullptr;
}

q_dag_node* q_prev_instruction(q_dag_node* node) {
  for (q_dag_node* n = node ? node->prev : nullptr; n; n = n->prev)
    if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) return n;
  return nullptr;
}

q_dag_node* q_first_known_instruction(q_block* b) {
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    // Tested before the instruction test, so that a barrier node is never returned itself, and
    // nothing behind it is either.
    if (n->flags & Q_NF_BARRIER) return nullptr;
    if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) return n;
    if (n == b->last_node) break;
  }
  return nullptr;
}

// Keeps the block's first node and first instruction right when n lands in front of them; a node
// that is not an instruction moves only the first node. It does not set n's own block field, which
// is up to the caller.
void q_link_before(q_block* b, q_dag_node* n, q_dag_node* at) {
  n->prev = at->prev;
  n->next = at;
  if (at->prev) at->prev->next = n;
  at->prev = n;
  if (b->first_node == at) b->first_node = n;
  if (b->first_insn == at && q_is_insn(n)) b->first_insn = n;
}

void q_link_after(q_block* b, q_dag_node* n, q_dag_node* at) {
  n->next = at->next;
  n->prev = at;
  if (at->next) at->next->prev = n;
  at->next = n;
  if (b->last_node == at) b->last_node = n;
  if (b->last_insn == at && q_is_insn(n)) b->last_insn = n;
}

q_dag_node* q_make_no_optimize_block(q_block* block, q_dag_node* node) {
  // With a block given, that block is still open and ends just before the region. The region then
  // becomes a block of its own, up to and including the node with the end mark, and the caller
  // goes on behind it.
  if (block) block->last_node = node->prev;
  q_block* r = new_block(block ? block : g_q.last_block);
  g_q.last_block = r;
  r->flags |= Q_BF_NO_OPTIMIZE;
  r->first_node = node;
  q_dag_node* end = node;
  while (end && !(end->marks & Q_MK_REGION_END)) end = end->next;
  if (!end) internal_error("q_split", "q_make_no_optimize_block", __LINE__, " BE-ASMOPT interface comment error ");
  r->last_node = end;
  return end->next;
}

namespace {

// The lists of a block that were built at the front, put in program order.
void close_block(q_block* b) {
  // Must run exactly once per block, since a second call would turn the lists round again. calls
  // and call_slots are both reversed, which keeps their cells paired.
  reverse(b->labels);
  reverse(b->interlocks);
  reverse(b->calls);
  reverse(b->call_slots);
}

}  // namespace

// Cuts the list in one pass. Each block takes its leading labels, then instructions up to a
// transfer, a new label, a region or the call-and-store limit. Every turn of the outer loop leaves
// `node` at the first node not yet in a block.
void q_split() {
  g_q.last_block = nullptr;
  q_dag_node* node = g_q.first_node;
  const uint32_t threshold = g_q.opt.split_threshold;
  while (node) {
    if (region_start(node)) {
      node = q_make_no_optimize_block(nullptr, node);
      continue;
    }
    q_block* b = new_block(g_q.last_block);
    g_q.last_block = b;
    b->first_node = node;
    // Leading nodes up to the first instruction: labels that start the block.
    while (node && !q_is_insn(node)) {
      if (node != b->first_node && region_start(node)) break;
      // Several labels in a row share one block: the first becomes label_node, and all go into the
      // label list and point to this block.
      if (starts_block(node)) {
        if (!b->label_node) b->label_node = node;
        push_front(b->labels, q_label_of(node));
        q_label_of(node)->block = b;
      }
      node = node->next;
    }
    // No instruction follows the labels, because a region or the end of the input comes first.
    // Such a block has no first_insn, and q_merge_block leaves it alone.
    if (!node || !q_is_insn(node)) {
      if (node) node = q_make_no_optimize_block(b, node);
      else b->last_node = g_q.last_node;
      close_block(b);
      continue;
    }
    b->first_insn = node;
    uint32_t count = 0;
    q_dag_node* end_after = nullptr;
    for (; node; node = node->next) {
      if (starts_block(node) || region_start(node)) break;
      if (!q_is_insn(node)) continue;
      b->last_insn = node;
      account(b, node);
      // The count rises only for calls and stores, as the second test runs only when the first
      // holds. With a threshold of 3, the third such instruction ends the block.
      if ((is_call(node) || is_store(node)) && ++count >= threshold) {
        b->flags |= Q_BF_SPLIT;
        end_after = node;
      }
      if (node->flags & Q_NF_ENDS_BLOCK) {
        end_after = terminate(b, node);
      } else if (node->flags & Q_NF_DELAYED) {
        q_dag_node* slot = pair_slot(b, node, false);
        // If the limit fell on a delayed call, the cut moves behind its slot, so that the pair is
        // not torn apart.
        if (end_after == node) end_after = slot;
      } else if (is_call(node) && has_delayed_twin(node)) {
        push_front(b->calls, node);
        // An undelayed call has no slot instruction, but it still needs a cell to keep the two
        // lists in step.
        push_front(b->call_slots, static_cast<q_dag_node*>(nullptr));
        b->flags |= Q_BF_CALLS;
      }
      if (end_after) {
        // The end lies behind the current node only when it is a slot instruction. The loop has
        // not visited that one, so it is accounted for here.
        if (end_after != node) {
          b->last_insn = end_after;
          account(b, end_after);
        }
        break;
      }
    }
    if (end_after) {
      b->last_node = end_after;
      node = end_after->next;
    } else if (node && region_start(node)) {
      node = q_make_no_optimize_block(b, node);
    } else {
      // Ended by a label, which opens the next block, or by the end of the input.
      b->last_node = node ? node->prev : g_q.last_node;
    }
    close_block(b);
  }
}

void q_group_functions() {
  q_block* b = g_q.first_block;
  if (!b) return;
  q_function* f = n_new<q_function>();
  f->number = ++g_q.function_count;
  f->first = b;
  g_q.first_function = f;
  q_block* last = b;
  for (b = b->next; b;) {
    // Saved first, because merging may free b.
    q_block* next = b->next;
    if (block_has_mark(b, Q_MK_FUNCTION)) {
      f->last = last;
      q_function* nf = n_new<q_function>();
      nf->number = ++g_q.function_count;
      nf->first = b;
      nf->prev = f;
      f->next = nf;
      f = nf;
      last = b;
    } else {
      // The result is the surviving block: b itself, or its predecessor with b's nodes added. It
      // becomes the function's last block so far.
      last = q_merge_block(b);
    }
    b = next;
  }
  f->last = last;
  // Cutting waits until all merging is done, since q_merge_block finds its partner through
  // b->prev. From here on, block and node lists end at their function and block edges.
  for (q_function* fn = g_q.first_function; fn; fn = fn->next) {
    fn->first->prev = nullptr;
    fn->last->next = nullptr;
    bool unresolved = false;
    for (q_block* k = fn->first; k; k = k->next) {
      k->first_node->prev = nullptr;
      k->last_node->next = nullptr;
      if (k->flags & Q_BF_UNRESOLVED) unresolved = true;
    }
    if (unresolved)
      for (q_block* k = fn->first; k; k = k->next) k->flags |= Q_BF_NO_OPTIMIZE;
  }
}

q_block* q_merge_block(q_block* b) {
  q_block* p = b->prev;
  // A block without instructions is kept, as is any pair in which one block must not be optimised.
  if (!p || ((b->flags | p->flags) & Q_BF_NO_OPTIMIZE) || !b->first_insn) return b;
  bool demoted = false, remains = false;
  for (q_symbol_cell* c = b->labels; c; c = c->next) {
    q_symbol* s = c->symbol;
    // An unused local label becomes a plain one, in its symbol and in its node, so that it no
    // longer counts as a block start. This holds even if another label keeps the block separate.
    if (s->kind == Q_SK_PLAIN || (s->kind == Q_SK_LOCAL && s->refs == 0)) {
      s->kind = Q_SK_PLAIN;
      s->node->kind = Q_LABEL_PLAIN;
      demoted = true;
    } else {
      remains = true;
    }
  }
  // Merging needs at least one label given up and none left in use. A block without labels, such
  // as one behind a branch or a limit cut, stays as it is.
  if (!demoted || remains) return b;
  const q_dag_node* t = p->terminator;
  // With no label in use, the block could be entered only by falling through, and an unconditional
  // branch or table jump before it rules that out.
  if (t && q_all(t->kind, Q_KW_UNCOND) && (q_all(t->kind, Q_KW_LABEL_TRANSFER) || q_all(t->kind, Q_KW_TABLE_JUMP))) {
    // Nothing reaches the block: its instructions go, its labels, directives
    // and comments stay.
    for (q_dag_node* n = b->first_insn; n; n = n->next) {
      if (q_is_insn(n)) n->flags |= Q_NF_DELETED;
      if (n == b->last_insn) break;
    }
    join_nodes(p, b);
    for (q_symbol_cell* c = b->labels; c; c = c->next) c->symbol->block = p;
    unlink_block(b);
    return p;
  }
  // Behind any other terminator, such as a conditional branch, the edge between the two blocks
  // must stay, as a terminator has to end its block.
  if (t) return b;
  // The predecessor simply runs on into b, so the two become one block that ends the way b did.
  // Appending b's lists behind p's keeps program order and the pairing of calls with their slots.
  join_nodes(p, b);
  if (!p->first_insn) p->first_insn = b->first_insn;
  if (b->last_insn) p->last_insn = b->last_insn;
  p->terminator = b->terminator;
  p->delayable = b->delayable;
  p->slot = b->slot;
  append_list(p->calls, b->calls);
  append_list(p->call_slots, b->call_slots);
  append_list(p->interlocks, b->interlocks);
  p->flags |= b->flags & (Q_BF_DELAYABLE | Q_BF_CALLS | Q_BF_INTERLOCK | Q_BF_VOLATILE | Q_BF_SPLIT | Q_BF_BARRIER);
  for (q_symbol_cell* c = b->labels; c; c = c->next) c->symbol->block = p;
  unlink_block(b);
  return p;
}

namespace {

void add_edge(q_block* from, q_block* to, bool branch) {
  if (!to) return;
  // Counted before the duplicate test: a table that names a block three times adds three
  // references but one edge. Falling through adds an edge and no reference, and a missing block
  // adds neither.
  if (branch) ++to->refs;
  for (q_block_cell* c = from->succs; c; c = c->next)
    if (c->block == to) return;
  push_back(from->succs, to);
  push_back(to->preds, from);
}

// Only a live instruction outside a delay slot qualifies, and neither a volatile access nor a
// transfer may move.
bool movable(const q_dag_node* n) {
  return q_is_insn(n) && !(n->flags & (Q_NF_DELETED | Q_NF_VOLATILE | Q_NF_IN_SLOT)) &&
         (n->kind & Q_K_MASK) != Q_K_TRANSFER && !(q_row(n->id).cls & Q_C_B);
}

}  // namespace

void q_link_blocks() {
  for (q_function* f = g_q.first_function; f; f = f->next) {
    for (q_block* b = f->first; b; b = b->next) {
      // All lists are emptied before the first edge is made, because add_edge also writes to the
      // predecessor lists of other blocks.
      free_list(b->succs);
      free_list(b->preds);
    }
  }
  for (q_function* f = g_q.first_function; f; f = f->next) {
    for (q_block* b = f->first; b; b = b->next) {
      const q_dag_node* t = b->terminator;
      // A deleted terminator no longer transfers control, so the block falls through like one
      // without any.
      if (!t || (t->flags & Q_NF_DELETED)) {
        add_edge(b, b->next, false);
      } else if (q_all(t->kind, Q_KW_TABLE_JUMP)) {
        for (const q_operand* d = t->dest; d; d = d->next)
          if (d->kind == Q_OP_TABLE)
            for (q_symbol_cell* c = static_cast<q_symbol_cell*>(d->dflow); c; c = c->next) add_edge(b, c->symbol->block, true);
      } else if (q_all(t->kind, Q_KW_COND_BRANCH)) {
        // The target comes first and the fall-through second in the successor list. If both are
        // the same block, there is one edge.
        add_edge(b, target_block(t), true);
        add_edge(b, b->next, false);
      } else if (q_all(t->kind, Q_KW_BRA)) {
        add_edge(b, target_block(t), true);
      }
    }
  }
  // The movable-instruction lists serve code motion only, which -n skips.
  if (g_q.opt.no_opt) return;
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) q_movable_lists(b);
}

void q_movable_lists(q_block* b) {
  // The old lists go before the early return, so a block that must not be optimised keeps no stale
  // candidates.
  free_list(b->sinkable);
  free_list(b->hoistable);
  if ((b->flags & Q_BF_NO_OPTIMIZE) || !b->first_insn) return;
  // Nothing moves across a barrier: an instruction before the first one
  // does not sink, one after the last does not rise.
  q_dag_node* first_barrier = nullptr;
  q_dag_node* last_barrier = nullptr;
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    if (n->flags & Q_NF_BARRIER) {
      if (!first_barrier) first_barrier = n;
      last_barrier = n;
      b->flags |= Q_BF_BARRIER;
    }
    if (n == b->last_node) break;
  }
  // Sinkable: pushed at the front in program order (the list runs from the
  // last such instruction to the first). Hoistable: in program order, built
  // from the back.
  bool after_last = last_barrier == nullptr;
  // An instruction can sink only if no other in the block depends on it, which an empty list of
  // dependence successors shows. With barriers, collecting starts behind the last one.
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    if (n == last_barrier) after_last = true;
    else if (after_last && movable(n) && !n->succs) push_front(b->sinkable, n);
    if (n == b->last_node) break;
  }
  bool before_first = first_barrier == nullptr;
  // The mirror image: an instruction can rise only if it depends on nothing before it in the
  // block. Going backwards, collecting starts once the first barrier is passed.
  for (q_dag_node* n = b->last_node; n; n = n->prev) {
    if (n == first_barrier) before_first = true;
    else if (before_first && movable(n) && !n->preds && !((q_row(n->id).cls & Q_C_W) && reads_cc_successor(n)))
      push_front(b->hoistable, n);
    if (n == b->first_node) break;
  }
}

}  // namespace kzasmopt
