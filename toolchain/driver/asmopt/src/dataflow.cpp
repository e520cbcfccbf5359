// Data flow and the dependence graph of a basic block: the block's areas
// (registers and memory locations), their definitions and uses, and the
// edges that keep an instruction behind the ones it must follow. Every pass
// that changes a block throws its records away and builds them again here.
//
// A statement the optimiser does not look into (Q_NF_BARRIER) splits the
// block's flow: no definition reaches across it and no scan passes it.
#include <cstring>
#include <string>
#include <unordered_map>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

// The areas of one block: every area made (for clearing) and the current
// area of each register.
struct AreaTable {
  q_area* all;
  q_area* regs[24];
};

std::unordered_map<std::string, q_memory_entry*> g_entries;
q_memory_entry* g_entry_list = nullptr;
uint32_t g_stamp = 0;          // changes with every build and flow split
AreaTable* g_table = nullptr;  // the block being built

uint32_t bit(int64_t r) { return r >= 0 && r < 24 ? 1u << r : 0; }

bool is_ldm(const q_dag_node* n) { return n->id == Q_LDM || n->id == Q_LDM0 || n->id == Q_LDM1; }
bool is_stm(const q_dag_node* n) { return n->id == Q_STM || n->id == Q_STM0 || n->id == Q_STM1; }

// ---- Memory entries ----

void entry_key(const q_operand* o, std::string& k) {
  k += static_cast<char>(o->kind);
  switch (o->kind) {
    case Q_OP_SYMBOL:
    case Q_OP_LITERAL:
      k += o->v.text;
      k += '\0';
      break;
    case Q_OP_LABEL:
      k += o->v.symbol->name;
      k += '\0';
      break;
    default:
      k.append(reinterpret_cast<const char*>(&o->v.num), sizeof o->v.num);
      break;
  }
  if (o->left) {
    k += '(';
    entry_key(o->left, k);
  }
  if (o->right) {
    k += ',';
    entry_key(o->right, k);
  }
  k += ')';
}

int64_t signed_value(const q_operand* o) {
  return o->kind == Q_OP_NEG ? o->v.num : static_cast<int64_t>(static_cast<uint32_t>(o->v.num));
}

q_memory_entry* memory_entry(const q_operand* op, uint8_t width) {
  std::string key;
  entry_key(op, key);
  q_memory_entry*& e = g_entries[key];
  if (e) return e;
  e = n_new<q_memory_entry>();
  e->copy = q_copy_operand(op, op->flags);
  e->base = e->index = -1;
  e->mode = static_cast<int>(op->v.num);
  e->width = width;
  const q_operand* in = op->left;
  switch (op->v.num) {
    case Q_AM_REG:
    case Q_AM_PREDEC:
    case Q_AM_POSTINC:
      if (is_reg(in)) e->base = static_cast<int>(in->v.num);
      break;
    case Q_AM_REG_REG:
      if (in && is_reg(in->left)) e->base = static_cast<int>(in->left->v.num);
      if (in && is_reg(in->right)) e->index = static_cast<int>(in->right->v.num);
      break;
    case Q_AM_ABS:
      if (is_const(in)) e->disp = signed_value(in);
      break;
    case Q_AM_REG_DISP:
      if (in && is_reg(in->left)) e->base = static_cast<int>(in->left->v.num);
      if (in && is_const(in->right)) e->disp = signed_value(in->right);
      break;
    case Q_AM_REG_SYM:
      if (in && is_reg(in->left)) e->base = static_cast<int>(in->left->v.num);
      if (in && in->right) {
        const q_operand* s = in->right;
        if (s->kind == Q_OP_NEGATE && s->left) e->negated = true, s = s->left;
        if (s->kind == Q_OP_SYMBOL) e->symbol = s->v.text;
      }
      break;
    case Q_AM_SYM:
      if (in && in->kind == Q_OP_SYMBOL) e->symbol = in->v.text;
      break;
    default:
      internal_error("q_ldflow", "q_init_memory_table", __LINE__, " illegal addressing of memory operand ");
  }
  e->next = g_entry_list;
  g_entry_list = e;
  return e;
}

// ---- Areas and records ----

q_area* new_area(int reg, q_memory_entry* mem) {
  q_area* a = n_new<q_area>();
  a->reg = reg;
  a->mem = mem;
  a->next = g_table->all;
  g_table->all = a;
  return a;
}

q_def* new_def(q_area* a, q_dag_node* insn, q_operand* op) {
  q_def* d = n_new<q_def>();
  d->tag = Q_DF_DEF;
  d->insn = insn;
  d->area = a;
  d->op = op;
  d->prev = a->last;
  if (a->last) a->last->next = d;
  else a->first = d;
  a->last = d;
  return d;
}

// The definition a use sees: the area's latest, or the value the block
// starts with.
q_def* reaching(q_area* a) { return a->last ? a->last : new_def(a, nullptr, nullptr); }

q_use* new_use(q_def* d, q_dag_node* insn, q_operand* op) {
  q_use* u = n_new<q_use>();
  u->tag = Q_DF_USE;
  u->insn = insn;
  u->def = d;
  u->op = op;
  // Newest first: the head is the last use so far.
  u->next = d->uses;
  if (d->uses) d->uses->prev = u;
  d->uses = u;
  return u;
}

uint8_t width_of(const q_dag_node* n) { return n ? q_row(n->id).width : 0; }

bool is_stack_ref(const q_operand* o) {
  return is_mem(o) && o->v.num == Q_AM_REG_DISP && o->left && is_reg(o->left->left) &&
         (o->left->left->v.num == kR14 || o->left->left->v.num == kR15);
}

// ---- The dependence rule ----

enum Hit { kNone, kGoOn, kStop };

Hit meets(const q_dag_node* c, const q_operand* x) {
  if (is_mem(x)) {
    for (const q_operand* o = c->dest; o; o = o->next)
      if (is_mem(o) && q_compare_operand(o, x, 0)) return is_stack_ref(o) && is_stack_ref(x) ? kGoOn : kStop;
    if (q_is_call(c) || q_is_jmp(c)) return kStop;
    if (q_may_alias(c, x)) return kGoOn;
  } else {
    const int r = static_cast<int>(x->v.num);
    if (c->regs_written & bit(r)) return kStop;
    if (q_is_call(c) && !(r < Q_NO_REGISTER && (q_register_table[r].flags & Q_RF_KEPT))) return kStop;
    if (q_is_jmp(c)) return kStop;
  }
  if (q_row(c->id).cls & Q_C_B) return kStop;
  return kNone;
}

bool dest_equals(const q_dag_node* p, const q_operand* x) {
  if (is_reg(x)) return p->regs_written & bit(x->v.num);
  for (const q_operand* o = p->dest; o; o = o->next)
    if (is_mem(o) && q_compare_operand(o, x, 0)) return true;
  return false;
}

void depend(q_dag_node* p, const q_operand* x, const q_dag_node* d, bool use) {
  const bool to_start = !d || (is_mem(x) && width_of(d) < width_of(p));
  for (q_dag_node* c = q_prev_in_flow(p); c; c = q_prev_in_flow(c)) {
    const Hit h = meets(c, x);
    if (h != kNone) q_add_edge(c, p);
    if (h == kStop || (!to_start && c == d)) break;
  }
  if (use && dest_equals(p, x)) return;
  for (q_dag_node* c = q_next_in_flow(p); c; c = q_next_in_flow(c)) {
    const Hit h = meets(c, x);
    if (h != kNone) q_add_edge(p, c);
    if (h == kStop) break;
  }
}

// ---- Building one instruction ----

q_area* reg_area(int r) {
  q_area*& a = g_table->regs[r < 24 ? r : Q_NO_REGISTER];
  if (!a) a = new_area(r, nullptr);
  return a;
}

q_area* mem_area(q_operand* op, uint8_t width) {
  q_memory_entry* e = memory_entry(op, width);
  if (e->stamp != g_stamp || !e->area) {
    e->area = new_area(-1, e);
    e->stamp = g_stamp;
  }
  return e->area;
}

void use_of(q_dag_node* p, q_operand* op) {
  q_area* a = is_reg(op) ? reg_area(static_cast<int>(op->v.num)) : mem_area(op, width_of(p));
  q_def* d = reaching(a);
  op->dflow = new_use(d, p, op);
  depend(p, op, d->insn, true);
}

// Uses in a tree: registers and memory references, inner parts first.
void uses_in(q_dag_node* p, q_operand* t) {
  if (!t || t->kind == Q_OP_TABLE) return;
  uses_in(p, t->left);
  uses_in(p, t->right);
  if (is_reg(t) || is_mem(t)) use_of(p, t);
}

void def_of(q_dag_node* p, q_operand* op) {
  q_area* a = is_reg(op) ? reg_area(static_cast<int>(op->v.num)) : mem_area(op, width_of(p));
  const q_def* prev = a->last;
  op->dflow = new_def(a, p, op);
  depend(p, op, prev ? prev->insn : nullptr, false);
}

void defs_in_register(q_dag_node* p, q_operand* r) {
  def_of(p, r);
  if ((r->flags & Q_OF_PAIR) && is_reg(r->left)) def_of(p, r->left);
}

uint32_t written_registers(const q_dag_node* p) {
  uint32_t m = 0;
  for (const q_operand* o = p->dest; o; o = o->next) {
    if (is_reg(o)) {
      m |= bit(o->v.num);
      if ((o->flags & Q_OF_PAIR) && is_reg(o->left)) m |= bit(o->left->v.num);
    } else if (o->kind == Q_OP_REGLIST && !is_stm(p)) {
      for (const q_operand* r = o->left; r; r = r->left) m |= bit(r->v.num);
    }
  }
  if (is_ldm(p))
    for (const q_operand* o = p->src1; o; o = o->next)
      if (o->kind == Q_OP_REGLIST)
        for (const q_operand* r = o->left; r; r = r->left) m |= bit(r->v.num);
  if (p->id == Q_XCHB)
    for (const q_operand* o = p->src2; o; o = o->next)
      if (is_reg(o)) m |= bit(o->v.num);
  return m;
}

// Operands of constants, symbols, literals and the registers a call keeps.
bool call_safe_tree(const q_operand* t) {
  if (!t) return true;
  if (is_reg(t)) return t->kind == Q_OP_GREG && t->v.num >= 8 && t->v.num <= 11 && call_safe_tree(t->left);
  if (t->kind == Q_OP_MEMORY || t->kind == Q_OP_LOC || t->kind == Q_OP_REGLIST) return false;
  return call_safe_tree(t->left) && call_safe_tree(t->right);
}

bool call_safe(const q_dag_node* p) {
  for (const q_operand* list : {p->src1, p->src2, p->dest})
    for (const q_operand* o = list; o; o = o->next)
      if (!call_safe_tree(o)) return false;
  return true;
}

// 1. May move across a call; the registers written (the scans look at
// later instructions too, so every instruction gets these first).
void prepare_instruction(q_dag_node* p) {
  if (call_safe(p)) p->flags |= Q_NF_CALL_SAFE;
  else p->flags &= ~Q_NF_CALL_SAFE;
  p->regs_written = written_registers(p);
}

void build_instruction(q_dag_node* p) {
  // 2. Uses: the sources, and the address registers of memory destinations.
  for (q_operand* list : {p->src1, p->src2})
    for (q_operand* o = list; o; o = o->next) {
      if (o->kind == Q_OP_REGLIST && is_ldm(p)) continue;
      uses_in(p, o);
    }
  for (q_operand* o = p->dest; o; o = o->next) {
    if (is_mem(o)) {
      uses_in(p, o->left);
    } else if (o->kind == Q_OP_REGLIST && is_stm(p)) {
      uses_in(p, o);
    }
  }

  // 3. Definitions.
  for (q_operand* o = p->dest; o; o = o->next) {
    if (is_reg(o)) defs_in_register(p, o);
    else if (is_mem(o)) def_of(p, o);
  }
  if (is_ldm(p))
    for (q_operand* o = p->src1; o; o = o->next)
      if (o->kind == Q_OP_REGLIST)
        for (q_operand* r = o->left; r; r = r->left)
          if (is_reg(r)) def_of(p, r);
  if (p->id == Q_XCHB)
    for (q_operand* o = p->src2; o; o = o->next)
      if (is_reg(o)) def_of(p, o);

  // 4. Condition codes.
  const bool w = q_writes_cc(p);
  if (w || q_reads_cc(p)) {
    for (q_dag_node* c = q_next_in_flow(p); c; c = q_next_in_flow(c)) {
      if (q_reads_cc(c) && w) q_add_edge(p, c);
      if (q_writes_cc(c) && !q_reads_cc(c)) {
        q_add_edge(p, c);
        break;
      }
    }
  }

  // 5. A delayed transfer and its slot; a NOP and the instruction before it.
  if (p->flags & Q_NF_DELAYED) {
    q_dag_node* s = q_next_in_flow(p);
    if (s && (s->flags & Q_NF_IN_SLOT)) q_add_edge(s, p);
  }
  if (p->id == Q_NOP)
    if (q_dag_node* before = q_prev_in_flow(p)) q_add_edge(before, p);
}

void clear_tree(q_operand* t) {
  if (!t) return;
  if (t->kind != Q_OP_TABLE) t->dflow = nullptr;
  clear_tree(t->left);
  clear_tree(t->right);
}

void clear_list(q_operand* list) {
  for (; list; list = list->next) clear_tree(list);
}

void free_cells(q_node_cell*& list) {
  while (list) {
    q_node_cell* next = list->next;
    n_free(list, sizeof(q_node_cell));
    list = next;
  }
}

bool overlap(int64_t d, uint32_t a, int64_t e, uint32_t b) {
  return d < e + static_cast<int64_t>(b) && e < d + static_cast<int64_t>(a);
}

// The register a memory reference's base names and its reaching definition.
const q_operand* base_register(const q_operand* m) {
  return m && m->left && is_reg(m->left->left) ? m->left->left : nullptr;
}

bool may_alias_ops(const q_operand* w, uint8_t wwidth, const q_operand* x, uint8_t xwidth) {
  if (!is_mem(w) || !is_mem(x)) return false;
  if ((w->flags & Q_OF_NOALIAS) || (x->flags & Q_OF_NOALIAS)) return false;
  if (is_stack_ref(w) && is_stack_ref(x)) {
    if (q_compare_operand(w, x, 0)) return true;
    // Only one base register, seen with one value, compares displacements:
    // R14 and R15 may point into the same frame.
    const q_operand* bw = base_register(w);
    const q_operand* bx = base_register(x);
    if (bw->v.num != bx->v.num) return true;
    const q_def* dw = q_def_of(bw);
    const q_def* dx = q_def_of(bx);
    if (!dw || dw != dx) return true;
    if (!is_const(w->left->right) || !is_const(x->left->right)) return true;
    return overlap(signed_value(x->left->right), xwidth ? xwidth : 4, signed_value(w->left->right),
                   wwidth ? wwidth : 4);
  }
  if (w->v.num == Q_AM_ABS && x->v.num == Q_AM_ABS && is_const(w->left) && is_const(x->left))
    return overlap(signed_value(x->left), xwidth ? xwidth : 4, signed_value(w->left), wwidth ? wwidth : 4);
  return true;
}

const q_dag_node* owner_of(const q_operand* t) {
  while (t && q_parent(t)) t = q_parent(t);
  return t ? q_owner(t) : nullptr;
}

bool has_mem(const q_operand* t) {
  if (!t) return false;
  return is_mem(t) || has_mem(t->left) || has_mem(t->right);
}

uint32_t regs_in(const q_operand* t) {
  if (!t) return 0;
  return (is_reg(t) ? bit(t->v.num) : 0) | regs_in(t->left) | regs_in(t->right);
}

void mems_in(const q_operand* t, const q_operand** out, int& n) {
  if (!t || n >= 8) return;
  if (is_mem(t)) out[n++] = t;
  mems_in(t->left, out, n);
  mems_in(t->right, out, n);
}

}  // namespace

// ---- Queries ----

bool q_writes_cc(const q_dag_node* n) { return q_row(n->id).cls & Q_C_W; }
bool q_reads_cc(const q_dag_node* n) { return q_row(n->id).cls & Q_C_R; }
bool q_is_call(const q_dag_node* n) { return q_all(n->kind, Q_KW_CALL); }
bool q_is_jmp(const q_dag_node* n) { return q_all(n->kind, Q_KW_JMP) && !q_all(n->kind, Q_KW_TABLE_JUMP); }
bool q_is_barrier(const q_dag_node* n) { return (n->flags & Q_NF_BARRIER) || (q_is_insn(n) && (q_row(n->id).cls & Q_C_B)); }

q_dag_node* q_prev_in_flow(q_dag_node* n) {
  for (q_dag_node* c = n ? n->prev : nullptr; c; c = c->prev) {
    if (c->flags & Q_NF_BARRIER) return nullptr;
    if (q_is_insn(c) && !(c->flags & Q_NF_DELETED)) return c;
  }
  return nullptr;
}

q_dag_node* q_next_in_flow(q_dag_node* n) {
  for (q_dag_node* c = n ? n->next : nullptr; c; c = c->next) {
    if (c->flags & Q_NF_BARRIER) return nullptr;
    if (q_is_insn(c) && !(c->flags & Q_NF_DELETED)) return c;
  }
  return nullptr;
}

q_def* q_def_of(const q_operand* op) {
  if (!op || !op->dflow) return nullptr;
  const uint8_t tag = *static_cast<const uint8_t*>(op->dflow);
  if (tag == Q_DF_DEF) return static_cast<q_def*>(op->dflow);
  if (tag == Q_DF_USE) return static_cast<q_use*>(op->dflow)->def;
  return nullptr;
}

bool q_compare_operand(const q_operand* a, const q_operand* b, int mode) {
  if (!a && !b) return true;
  if (!a || !b || a->kind != b->kind) return false;
  switch (a->kind) {
    case Q_OP_GREG:
    case Q_OP_DREG: {
      if (a->v.num != b->v.num) return false;
      const bool pa = (a->flags & Q_OF_PAIR) && a->left, pb = (b->flags & Q_OF_PAIR) && b->left;
      if ((pa || pb) && !(pa && pb && a->left->v.num == b->left->v.num)) return false;
      return mode != 1 || q_def_of(a) == q_def_of(b);
    }
    case Q_OP_REGLIST:
    case Q_OP_SIZEOF:
    case Q_OP_HI:
    case Q_OP_LO:
    case Q_OP_PLUS:
    case Q_OP_NEGATE:
      return q_compare_operand(a->left, b->left, mode);
    case Q_OP_NEG:
    case Q_OP_DEC:
    case Q_OP_HEX:
    case Q_OP_OCT:
    case Q_OP_TABLE:
      return a->v.num == b->v.num;
    case Q_OP_LABEL:
      return a->v.symbol == b->v.symbol || std::strcmp(a->v.symbol->name, b->v.symbol->name) == 0;
    case Q_OP_SYMBOL:
    case Q_OP_LITERAL:
      return std::strcmp(a->v.text, b->v.text) == 0;
    case Q_OP_MEMORY:
      if (a->v.num != b->v.num || !q_compare_operand(a->left, b->left, mode)) return false;
      if (mode == 1) {
        const q_def* da = q_def_of(a);
        const q_def* db = q_def_of(b);
        return da && db && da->area == db->area;
      }
      return true;
    case Q_OP_SUM:
    case Q_OP_DIFF:
      return q_compare_operand(a->left, b->left, mode) && q_compare_operand(a->right, b->right, mode);
    case Q_OP_LOC:
      return owner_of(a) == owner_of(b);
    default:
      internal_error("q_ldflow", "q_compare_operand", __LINE__, " illegal operand kind ");
  }
}

bool q_may_alias(const q_dag_node* writer, const q_operand* access) {
  if (!writer || (writer->flags & Q_NF_DELETED) || !is_mem(access)) return false;
  const q_dag_node* reader = owner_of(access);
  const uint8_t xw = width_of(reader);
  for (const q_operand* o = writer->dest; o; o = o->next)
    if (may_alias_ops(o, width_of(writer), access, xw)) return true;
  return false;
}

bool q_trees_overlap(const q_operand* a, const q_operand* b) {
  uint32_t ra = 0, rb = 0;
  const q_operand* ma[8];
  const q_operand* mb[8];
  int na = 0, nb = 0;
  for (const q_operand* o = a; o; o = o->next) ra |= regs_in(o), mems_in(o, ma, na);
  for (const q_operand* o = b; o; o = o->next) rb |= regs_in(o), mems_in(o, mb, nb);
  if (ra & rb) return true;
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      if (q_compare_operand(ma[i], mb[j], 0) || may_alias_ops(ma[i], 4, mb[j], 4)) return true;
  return false;
}

bool q_node_mentions(const q_dag_node* n, int number) {
  for (const q_operand* list : {n->src1, n->src2, n->dest})
    for (const q_operand* o = list; o; o = o->next)
      if (q_mentions_register(o, number)) return true;
  return false;
}

bool q_same_instruction(const q_dag_node* a, const q_dag_node* b) {
  if (a->id != b->id) return false;
  auto lists = [](const q_operand* x, const q_operand* y) {
    for (; x || y; x = x->next, y = y->next)
      if (!x || !y || !q_compare_operand(x, y, 0)) return false;
    return true;
  };
  return lists(a->src1, b->src1) && lists(a->src2, b->src2) && lists(a->dest, b->dest);
}

bool q_has_edge(const q_dag_node* from, const q_dag_node* to) {
  for (const q_node_cell* c = from->succs; c; c = c->next)
    if (c->node == to) return true;
  return false;
}

void q_add_edge(q_dag_node* earlier, q_dag_node* later) {
  if (earlier == later) return;
  q_node_cell** at = &earlier->succs;
  for (; *at; at = &(*at)->next)
    if ((*at)->node == later) return;
  *at = n_new<q_node_cell>();
  (*at)->node = later;
  at = &later->preds;
  while (*at) at = &(*at)->next;
  *at = n_new<q_node_cell>();
  (*at)->node = earlier;
}

q_area* q_check_same_area(q_operand* op) {
  if (!g_table) internal_error("q_ldflow", "q_check_same_area", __LINE__, " operand kind error ");
  if (is_reg(op)) return reg_area(static_cast<int>(op->v.num));
  if (is_mem(op)) return mem_area(op, width_of(owner_of(op)));
  internal_error("q_ldflow", "q_check_same_area", __LINE__, " operand kind error ");
}

void q_clear_dag(q_block* b) {
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    free_cells(n->preds);
    free_cells(n->succs);
    if (q_is_insn(n)) {
      clear_list(n->src1);
      clear_list(n->src2);
      clear_list(n->dest);
    }
    if (n == b->last_node) break;
  }
  AreaTable* t = static_cast<AreaTable*>(b->areas);
  if (!t) return;
  for (q_area* a = t->all; a;) {
    q_area* next_area = a->next;
    for (q_def* d = a->first; d;) {
      q_def* next_def = d->next;
      for (q_use* u = d->uses; u;) {
        q_use* next_use = u->next;
        n_free(u, sizeof(q_use));
        u = next_use;
      }
      n_free(d, sizeof(q_def));
      d = next_def;
    }
    if (a->mem && a->mem->area == a) a->mem->area = nullptr;
    n_free(a, sizeof(q_area));
    a = next_area;
  }
  n_free(t, sizeof(AreaTable));
  b->areas = nullptr;
}

void q_build_dag(q_block* b) {
  if (b->flags & Q_BF_NO_OPTIMIZE) return;
  q_clear_dag(b);
  g_table = n_new<AreaTable>();
  b->areas = g_table;
  ++g_stamp;
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    if (q_is_insn(n)) prepare_instruction(n);
    if (n == b->last_node) break;
  }
  for (q_dag_node* n = b->first_node; n; n = n->next) {
    if (n->flags & Q_NF_BARRIER) {
      // A new stretch of flow: registers and memory start afresh.
      std::memset(g_table->regs, 0, sizeof g_table->regs);
      ++g_stamp;
    } else if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) {
      build_instruction(n);
    }
    if (n == b->last_node) break;
  }
  g_table = nullptr;
}

void q_build_all() {
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) q_build_dag(b);
}

void q_dataflow_reset() {
  g_entries.clear();
  g_entry_list = nullptr;
  g_table = nullptr;
  g_stamp = 0;
}

}  // namespace kzasmopt
