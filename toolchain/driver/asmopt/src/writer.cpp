// The output writer: every function, block and node in order; unchanged
// statements byte for byte, rewritten instructions regenerated from their
// mnemonic and operand text, deleted ones reduced to their comment lines;
// and the writer's own additions: the read-modify-write NOPs (-@rmw),
// .ALIGN_WITH_NOP before branch targets, loop-alignment NOPs, cycle
// comments and the NOP after INT #64.
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

const q_block* g_block = nullptr;  // the block being written

void put(const char* p, size_t n) { q_out_write(p, n); }
void put(const char* s) { put(s, std::strlen(s)); }
void put(q_text t) { put(t.p, t.n); }

bool is_id(const q_dag_node* n, std::initializer_list<uint16_t> ids) {
  for (uint16_t id : ids)
    if (n->id == id) return true;
  return false;
}

// The first half of the read-modify-write fault: instructions that load.
bool load_type(const q_dag_node* n) {
  if (is_id(n, {Q_DMOV, Q_DMOVB, Q_DMOVH})) return n->dest && n->dest->kind == Q_OP_GREG && n->dest->v.num == 13;
  if (n->id == Q_LD) return n->dest && (n->dest->kind == Q_OP_GREG || (n->dest->kind == Q_OP_DREG && n->dest->v.num != 16));
  return is_id(n, {Q_LDRES, Q_LDUB, Q_LDUH, Q_LEAVE});
}

// The second half: instructions that read memory they may write.
bool rmw_type(const q_dag_node* n) {
  if (is_id(n, {Q_AND, Q_ANDB, Q_ANDH, Q_EOR, Q_EORB, Q_EORH, Q_OR, Q_ORB, Q_ORH})) return is_mem(n->dest);
  if (is_id(n, {Q_DMOV, Q_DMOVB, Q_DMOVH})) return is_mem(n->src1);
  return is_id(n, {Q_BAND, Q_BANDH, Q_BANDL, Q_BEOR, Q_BEORH, Q_BEORL, Q_BOR, Q_BORH, Q_BORL, Q_BTSTH,
                   Q_BTSTL, Q_LD, Q_LDRES, Q_LDUB, Q_LDUH, Q_LEAVE, Q_XCHB});
}

bool names_register(const q_operand* op, int r) {
  if (!op) return false;
  if (op->kind == Q_OP_GREG || op->kind == Q_OP_DREG) return op->v.num == r;
  if (op->kind != Q_OP_MEMORY || !op->left) return false;
  const q_operand* in = op->left;
  if (in->kind == Q_OP_GREG || in->kind == Q_OP_DREG) return in->v.num == r;
  if (in->kind == Q_OP_SUM)
    return (in->left && in->left->kind <= Q_OP_DREG && in->left->v.num == r) ||
           (in->right && in->right->kind <= Q_OP_DREG && in->right->v.num == r);
  return false;
}

bool interlocked(const q_dag_node* l, const q_dag_node* r) {
  if (!is_greg(l->dest) || !is_id(l, {Q_DMOV, Q_DMOVB, Q_DMOVH, Q_LD, Q_LDUB, Q_LDUH})) return false;
  if (!is_id(r, {Q_AND, Q_ANDB, Q_ANDH, Q_BAND, Q_BANDH, Q_BANDL, Q_BEOR, Q_BEORH, Q_BEORL, Q_BOR, Q_BORH,
                 Q_BORL, Q_BTSTH, Q_BTSTL, Q_DMOV, Q_DMOVB, Q_DMOVH, Q_EOR, Q_EORB, Q_EORH, Q_LD, Q_LDRES,
                 Q_LDUB, Q_LDUH, Q_OR, Q_ORB, Q_ORH, Q_XCHB}))
    return false;
  return names_register(r->src1, static_cast<int>(l->dest->v.num));
}

void rmw_text(const char* what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\t%c%c%c\t\t\t\t%c%c RMW-BUG : %s\n", ';', ';', ';', ';', ';', what);
  put(buf);
}
void rmw_avoided() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\tNOP\t\t\t\t%c%c RMW-BUG : avoided\n", ';', ';');
  put(buf);
}

bool annotate() { return g_q.opt.letter('j', 2); }

void nop_for_fault() {
  if (annotate()) rmw_avoided();
  else put("\tNOP\n");
}

// Between the last instruction of the previous block and the first of
// this: what is written just before that first instruction (or at the
// block's start when it has none) is decided here.
struct BlockStart {
  const q_dag_node* before = nullptr;  // the block's first instruction
  enum { kNothing, kNop, kInterlock, kNoFault } what = kNothing;
};

BlockStart rmw_at_block_start(const q_block* b) {
  BlockStart s;
  const q_dag_node* l = nullptr;
  for (const q_dag_node* n = b->prev->last_node; n; n = n->prev)
    if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) {
      l = n;
      break;
    }
  if (!l || !load_type(l)) return s;
  for (const q_dag_node* n = b->first_node; n; n = n->next)
    if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) {
      s.before = n;
      break;
    }
  const q_dag_node* r = s.before;
  if (r && rmw_type(r) && !interlocked(l, r)) s.what = BlockStart::kNop;
  else if (annotate()) s.what = r && rmw_type(r) ? BlockStart::kInterlock : BlockStart::kNoFault;
  return s;
}

void write_block_start(const BlockStart& s) {
  if (s.what == BlockStart::kNop) nop_for_fault();
  else if (s.what == BlockStart::kInterlock) rmw_text("interlock");
  else if (s.what == BlockStart::kNoFault) rmw_text("not a bug");
}

// After a load-type instruction, towards the next instruction of its block.
void rmw_after(const q_dag_node* l) {
  if (annotate()) rmw_text("1st inst");
  const q_dag_node* r = q_next_instruction(const_cast<q_dag_node*>(l));
  if (!r) return;
  if (rmw_type(r)) {
    if (!interlocked(l, r)) nop_for_fault();
    else if (annotate()) rmw_text("interlock");
  } else if (r->id != Q_NOP && annotate()) {
    rmw_text("not a bug");
  }
}

bool mentions_r12_r13(const q_dag_node* n) {
  for (const q_operand* list : {n->src1, n->src2, n->dest})
    for (const q_operand* o = list; o; o = o->next)
      if (q_mentions_register(o, 12) || q_mentions_register(o, 13)) return true;
  return false;
}

void after_int64(const q_dag_node* n) {
  const q_operand* s = n->src1;
  if (!s || s->kind < Q_OP_DEC || s->kind > Q_OP_OCT || s->v.num != 64) return;
  if (g_q.opt.letter('p', 8)) {
    put("\tNOP\n");
  } else if (g_q.opt.letter('p', 16)) {
    const q_dag_node* next = q_next_instruction(const_cast<q_dag_node*>(n));
    if (!next || mentions_r12_r13(next)) put("\tNOP\n");
  }
}

// "L_" and a number below 50001.
bool droppable_name(const char* name) {
  if (name[0] != 'L' || name[1] != '_' || !name[2]) return false;
  uint64_t v = 0;
  for (const char* p = name + 2; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v >= 50001) return false;
  }
  return true;
}

bool label_dropped(const q_dag_node* n) {
  if (g_q.opt.asm_blocks || g_q.opt.debug || n->id != 0 || !q_label_of(n)) return false;
  // A statement on the label's line goes out with it: such a line stays.
  if (n->flags & Q_NF_BARRIER) return false;
  const q_symbol* s = q_label_of(n);
  const bool lost = (n->kind == Q_LABEL_PLAIN && s->kind == Q_SK_PLAIN) ||
                    (n->kind == Q_LABEL_STARTS_BLOCK && s->refs == 0);
  return lost && droppable_name(s->name);
}

// -align=label4/label8: true when the label qualifies; writes the directive
// unless the code falls into the label from the block just before it.
bool label_alignment(const q_dag_node* n) {
  if (!g_q.opt.label_align || n->id != 0 || !q_label_of(n)) return false;
  const q_symbol* s = q_label_of(n);
  if ((s->kind & Q_SK_MADE) || s->refs == 0 || std::strncmp(s->name, "L_", 2) != 0 || !s->block) return false;
  const q_block* b = s->block;
  for (const q_block_cell* c = b->preds; c; c = c->next) {
    const q_block* p = c->block;
    if (p->number + 1 != b->number) continue;
    const q_dag_node* last = p->last_insn;
    const bool bra = last && q_all(last->kind, Q_KW_BRA) && !(last->kind & Q_KF_DELAYED);
    const bool ret = last && (last->id == Q_RET);
    if (!bra && !ret) return true;
  }
  put(g_q.opt.label_align == 8 ? "\t.ALIGN_WITH_NOP\t8\n" : "\t.ALIGN_WITH_NOP\t4\n");
  return true;
}

void write_regenerated(const q_dag_node* n) {
  if (!g_q.opt.discard_comments) put(n->pending);
  const char* mnemonic = q_row(n->id).name;
  const size_t len = std::strlen(mnemonic);
  put("\t");
  put(mnemonic, len);
  uint32_t col = static_cast<uint32_t>(len + 8);
  if (!n->optext.empty()) {
    put("\t");
    col = (col / 8 + 1) * 8;
    put(n->optext);
    for (uint32_t i = 0; i < n->optext.n; ++i) col = n->optext.p[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
  }
  if (g_q.opt.cycle) {
    for (; col < g_q.opt.comment_column; ++col) put(" ");
    uint32_t cycles = q_latency(n);
    if (n->flags & Q_NF_INTERLOCK) cycles += q_row(n->id).penalty;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c cycle = %d\n", ';', static_cast<int>(cycles));
    put(buf);
  } else {
    put("\n");
  }
}

}  // namespace

void q_write_node(q_dag_node* n) {
  const bool discard = g_q.opt.discard_comments;
  if (n->flags & Q_NF_DELETED) {
    if (!discard) put(n->pending);
    return;
  }
  if (q_is_insn(n) && ((n->flags & (Q_NF_REWRITTEN | Q_NF_INTERLOCK)) || g_q.opt.cycle)) {
    write_regenerated(n);
    return;
  }
  // With -g and -C the last node of a block still brings its comment text;
  // without -C the text is written once.
  if (!discard || (g_q.opt.debug && g_block && n == g_block->last_node)) put(n->pending);
  if (label_dropped(n)) return;
  if (!label_alignment(n) && n->nops) {
    const char* text = "\tNOP\n";
    if (g_q.opt.letter('j', 16))
      text = g_q.opt.loop_align ? "\tNOP\t                                ; for align adjustment of loop label\n"
                                : "\tNOP\t                                ; for align adjustment of innerloop label\n";
    for (uint32_t i = 0; i < n->nops; ++i) put(text);
  }
  put(n->line);
}

void q_write_program() {
  for (q_function* f = g_q.first_function; f; f = f->next) {
    for (q_block* b = f->first; b; b = b->next) {
      g_block = b;
      BlockStart start;
      if (g_q.opt.rmw && b->prev) {
        start = rmw_at_block_start(b);
        if (!start.before) write_block_start(start);
      }
      for (q_dag_node* n = b->first_node; n; n = n->next) {
        q_check_interrupt();
        if (start.before == n) write_block_start(start);
        q_write_node(n);
        if (!(n->flags & Q_NF_DELETED) && q_is_insn(n)) {
          if (g_q.opt.rmw && load_type(n)) rmw_after(n);
          if (n->id == Q_INT) after_int64(n);
        }
        if (n == b->last_node) break;
      }
    }
  }
  g_block = nullptr;
}

void q_make_ope_part_str(const q_operand* t, std::string& text) {
  char buf[32];
  if (!q_parent(t) && t->kind >= 4 && t->kind <= 20 && t->kind != Q_OP_LABEL && t->kind != Q_OP_MEMORY &&
      t->kind != Q_OP_TABLE && t->kind != 14 && t->kind != 19)
    text += '#';
  switch (t->kind) {
    case Q_OP_NEG:
      std::snprintf(buf, sizeof buf, "%" PRId64, t->v.num);
      text += buf;
      break;
    case Q_OP_DEC:
      std::snprintf(buf, sizeof buf, "%" PRIu32, static_cast<uint32_t>(t->v.num));
      text += buf;
      break;
    case Q_OP_HEX:
      std::snprintf(buf, sizeof buf, "H'%" PRIX32, static_cast<uint32_t>(t->v.num));
      text += buf;
      break;
    case Q_OP_OCT:
      std::snprintf(buf, sizeof buf, "Q'%" PRIo32, static_cast<uint32_t>(t->v.num));
      text += buf;
      break;
    case Q_OP_SYMBOL:
    case Q_OP_LITERAL:
      text += t->v.text;
      break;
    case Q_OP_GREG:
    case Q_OP_DREG:
      text += q_register_name(static_cast<int>(t->v.num));
      break;
    case Q_OP_LOC:
      text += '$';
      break;
    case Q_OP_MEMORY: {
      text += '@';
      const q_operand* in = t->left;
      switch (t->v.num) {
        case Q_AM_REG:
        case Q_AM_ABS:
        case Q_AM_SYM:
          if (in) q_make_ope_part_str(in, text);
          break;
        case Q_AM_REG_REG:
        case Q_AM_REG_DISP:
        case Q_AM_REG_SYM:
          text += '(';
          if (in && in->left) q_make_ope_part_str(in->left, text);
          text += ", ";
          if (in && in->right) q_make_ope_part_str(in->right, text);
          text += ')';
          break;
        case Q_AM_PREDEC:
          text += '-';
          if (in) q_make_ope_part_str(in, text);
          break;
        case Q_AM_POSTINC:
          if (in) q_make_ope_part_str(in, text);
          text += '+';
          break;
        default:
          internal_error("q_common", "q_make_ope_part_str", __LINE__, " メモリオペランド作成時の種別判定がおかしい");
      }
      break;
    }
    case Q_OP_SUM:
    case Q_OP_DIFF:
      if (q_parent(t)) text += '(';
      if (t->left) q_make_ope_part_str(t->left, text);
      if (t->kind == Q_OP_DIFF) text += '-';
      else if (!(t->right && (t->right->kind == Q_OP_NEGATE || t->right->kind == Q_OP_NEG))) text += '+';
      if (t->right) q_make_ope_part_str(t->right, text);
      if (q_parent(t)) text += ')';
      break;
    case Q_OP_PLUS:
    case Q_OP_NEGATE:
      text += t->kind == Q_OP_PLUS ? '+' : '-';
      if (t->left) q_make_ope_part_str(t->left, text);
      break;
    case Q_OP_SIZEOF:
      text += "SIZEOF ";
      if (t->left) q_make_ope_part_str(t->left, text);
      break;
    default:
      internal_error("q_common", "q_make_ope_part_str", __LINE__, " オペランド作成時の種別判定がおかしい");
  }
}

void q_make_operand_str(q_dag_node* n) {
  std::string text;
  const q_insn_entry& row = q_row(n->id);
  bool first = true;
  for (uint8_t attr : {row.attr1, row.attr2}) {
    const q_operand* op;
    switch (attr & 7) {
      case 0: continue;
      case 1: op = n->src1; break;
      case 2: op = n->src2; break;
      case 4:
      case 5: op = n->dest; break;
      default: internal_error("q_common", "q_make_operand_str", __LINE__, "対応してないオペランドの種類である。");
    }
    if (!op) continue;
    if (!first) text += ", ";
    first = false;
    q_make_ope_part_str(op, text);
  }
  n->optext = q_text{n_strdup(text.data(), text.size()), static_cast<uint32_t>(text.size())};
}

}  // namespace kzasmopt
