// Statements to nodes: the statement loop over the input, interface
// comments and their marks, instruction nodes with their operand lists and
// implicit operands, label nodes and their symbols, and the raw lines of
// inline-assembly regions.
#include <cstring>
#include <string>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

// Pending text: the comment and blank lines since the last node, one
// stretch of the input.
struct Pending {
  const char* start = nullptr;
  const char* end = nullptr;
  uint8_t marks = 0;
  bool after_label_barrier = false;
} g_pending;

void add_pending(q_text line) {
  if (!g_pending.start) g_pending.start = line.p;
  g_pending.end = line.p + line.n;
}

q_dag_node* new_node(const q_insn_entry& row, q_text line) {
  q_dag_node* n = n_new<q_dag_node>();
  n->id = row.id;
  n->kind = row.kind;
  if (row.cls & Q_C_T) n->flags |= Q_NF_ENDS_BLOCK;
  if (row.cls & Q_C_D) n->flags |= Q_NF_DELAYED;
  if (row.cls & Q_C_S) n->flags |= Q_NF_SLOTTABLE;
  n->serial = ++g_q.serial;
  n->lineno = g_q.lineno;
  n->line = line;
  if (g_pending.start) n->pending = q_text{g_pending.start, static_cast<uint32_t>(g_pending.end - g_pending.start)};
  n->marks = g_pending.marks;
  g_pending = Pending{};
  n->prev = g_q.last_node;
  if (g_q.last_node) g_q.last_node->next = n;
  else g_q.first_node = n;
  g_q.last_node = n;
  return n;
}

void append(q_operand*& list, q_operand* op) {
  if (!list) {
    list = op;
    return;
  }
  q_operand* o = list;
  while (o->next) o = o->next;
  o->next = op;
}

bool is_reg(const q_operand* op, int number) {
  return op && (op->kind == Q_OP_GREG || op->kind == Q_OP_DREG) && op->v.num == number;
}
bool is_mem(const q_operand* op, int mode) { return op && op->kind == Q_OP_MEMORY && op->v.num == mode; }

// An implicit register (and its pair) at the end of a list.
void implicit(q_dag_node* n, q_operand*& list, uint16_t which, int number, bool inner = false,
              bool pair = false) {
  uint16_t flags = static_cast<uint16_t>(which | Q_OF_IMPLICIT | (inner ? Q_OF_INNER : 0) | (pair ? Q_OF_PAIR : 0));
  q_operand* r = q_new_operand(number < 16 ? Q_OP_GREG : Q_OP_DREG, flags);
  r->v.num = number;
  q_set_owner(r, n);
  if (pair) {
    r->left = q_new_operand(number + 1 < 16 ? Q_OP_GREG : Q_OP_DREG, static_cast<uint16_t>(flags | Q_OF_INNER));
    r->left->v.num = number + 1;
    q_set_parent(r->left, r);
  }
  append(list, r);
  n->flags |= Q_NF_SIDE_EFFECTS;
}

void add_implicit_operands(q_dag_node* n) {
  switch (n->id) {
    case Q_ADDSP: case Q_LDM: case Q_LDM0: case Q_LDM1:
      implicit(n, n->src2, Q_OF_SRC2, kR15);
      implicit(n, n->dest, Q_OF_DEST, kR15);
      break;
    case Q_ANDCCR: case Q_ORCCR:
      implicit(n, n->src2, Q_OF_SRC2, kPS);
      implicit(n, n->dest, Q_OF_DEST, kPS);
      break;
    case Q_STILM: implicit(n, n->dest, Q_OF_DEST, kPS); break;
    case Q_CALL: case Q_CALL_D: implicit(n, n->dest, Q_OF_DEST, kRP); break;
    case Q_CALL20: case Q_CALL20_D: case Q_CALL32: case Q_CALL32_D:
    case Q_PCALL20: case Q_PCALL20_D: case Q_PCALL32: case Q_PCALL32_D:
      implicit(n, n->dest, Q_OF_DEST, kRP, true);
      break;
    case Q_DIV: case Q_DIV0S: case Q_DIV0U: case Q_DIV1: case Q_DIV2: case Q_DIV3: case Q_DIV4S: case Q_DIVU:
      implicit(n, n->src1, Q_OF_SRC1, kMDH, false, true);
      implicit(n, n->dest, Q_OF_DEST, kMDH, false, true);
      break;
    case Q_MUL: case Q_MULU: implicit(n, n->dest, Q_OF_DEST, kMDH, false, true); break;
    case Q_MULH: case Q_MULUH: implicit(n, n->dest, Q_OF_DEST, kMDL); break;
    case Q_ENTER: case Q_LEAVE:
      implicit(n, n->src2, Q_OF_SRC2, kR14, false, true);
      implicit(n, n->dest, Q_OF_DEST, kR14, false, true);
      break;
    case Q_INT:
      implicit(n, n->src2, Q_OF_SRC2, kSSP);
      implicit(n, n->src2, Q_OF_SRC2, kPS, true);
      implicit(n, n->src2, Q_OF_SRC2, kTBR, true);
      implicit(n, n->dest, Q_OF_DEST, kPS);
      break;
    case Q_RET: case Q_RET_D: implicit(n, n->src1, Q_OF_SRC1, kRP); break;
    case Q_RETI:
      implicit(n, n->src1, Q_OF_SRC1, kR15);
      implicit(n, n->dest, Q_OF_DEST, kR15);
      implicit(n, n->dest, Q_OF_DEST, kPS, true);
      break;
    case Q_STM: case Q_STM0: case Q_STM1:
      implicit(n, n->src2, Q_OF_SRC2, kR15);
      implicit(n, n->dest, Q_OF_DEST, kR15, true);
      break;
    default:
      break;
  }
  // @-Ri and @Ri+ write Ri.
  for (q_operand* list : {n->src1, n->src2, n->dest}) {
    for (q_operand* o = list; o; o = o->next) {
      if (o->flags & Q_OF_IMPLICIT) continue;
      if ((is_mem(o, Q_AM_PREDEC) || is_mem(o, Q_AM_POSTINC)) && o->left)
        implicit(n, n->dest, Q_OF_DEST, static_cast<int>(o->left->v.num), true);
    }
  }
}

bool is_const_in(const q_operand* op, int64_t lo, int64_t hi) {
  if (!op) return false;
  if (op->kind == Q_OP_NEG) return op->v.num >= lo && op->v.num <= hi;
  if (op->kind == Q_OP_DEC || op->kind == Q_OP_HEX || op->kind == Q_OP_OCT)
    return static_cast<int64_t>(static_cast<uint32_t>(op->v.num)) >= lo &&
           static_cast<int64_t>(static_cast<uint32_t>(op->v.num)) <= hi;
  return false;
}

void adjust(q_dag_node* n) {
  switch (n->id) {
    case Q_AND: case Q_EOR: case Q_OR:
      if (n->dest && n->dest->kind == Q_OP_GREG) n->flags |= Q_NF_SLOTTABLE;
      break;
    case Q_DMOV: case Q_DMOVB: case Q_DMOVH:
      if ((is_reg(n->src1, 13) && is_mem(n->dest, Q_AM_ABS)) || (is_reg(n->dest, 13) && is_mem(n->src1, Q_AM_ABS)))
        n->flags |= Q_NF_SLOTTABLE;
      break;
    case Q_LDI:
      if (is_const_in(n->src1, 0, 255) && n->src1->kind != Q_OP_NEG) n->flags |= Q_NF_SLOTTABLE;
      break;
    case Q_LD:
      if (is_mem(n->src1, Q_AM_POSTINC) && is_reg(n->src1->left, kR15) && is_reg(n->dest, kPS))
        n->flags &= ~Q_NF_SLOTTABLE;
      break;
    default:
      break;
  }
  if ((n->id == Q_JMP || n->id == Q_JMP_D) && (n->marks & Q_MK_TABLE_JUMP)) {
    n->kind = n->id == Q_JMP ? 0x10B4 : 0x30B4;
    n->flags |= Q_NF_ENDS_BLOCK;
  }
  const bool indirect_call_row = n->id == Q_CALL || n->id == Q_CALL20 || n->id == Q_CALL32 ||
                                 n->id == Q_PCALL20 || n->id == Q_PCALL32;
  const bool delayed_call_row = n->id == Q_CALL_D || n->id == Q_CALL20_D || n->id == Q_CALL32_D ||
                                n->id == Q_PCALL20_D || n->id == Q_PCALL32_D;
  const bool jmp = n->id == Q_JMP || n->id == Q_JMP_D;
  if ((indirect_call_row || delayed_call_row || jmp) && is_mem(n->src1, Q_AM_REG) && n->src1->left) {
    if (!jmp) n->kind = delayed_call_row ? 0x2534 : 0x534;
    // The register is read; no memory is accessed.
    q_operand* mem = n->src1;
    q_operand* reg = mem->left;
    q_set_parent(reg, nullptr);
    reg->flags = mem->flags;
    q_set_owner(reg, n);
    reg->next = mem->next;
    n->src1 = reg;
    n_free(mem, sizeof(q_operand));
  }
  if (n->marks & Q_MK_VOLATILE) n->flags |= Q_NF_VOLATILE;
  if (n->marks & Q_MK_NOALIAS) {
    n->flags |= Q_NF_NOALIAS;
    for (q_operand* list : {n->src1, n->src2, n->dest})
      for (q_operand* o = list; o; o = o->next)
        if (o->kind == Q_OP_MEMORY) o->flags |= Q_OF_NOALIAS;
  }
}

// The operand field: after the mnemonic, blanks skipped, up to ';' (outside
// quotes) or the newline, trailing blanks removed.
q_text operand_field(const q_cursor& c) {
  const char* p = c.p;
  while (p < c.end && (*p == ' ' || *p == '\t')) ++p;
  const char* q = p;
  while (q < c.end && *q != '\n' && *q != ';') {
    if (*q == '\'' || *q == '"') {
      const char quote = *q++;
      while (q < c.end && *q != quote && *q != '\n') {
        if (*q == '\\' && q + 1 < c.end && q[1] != '\n') ++q;
        ++q;
      }
      if (q < c.end && *q == quote) ++q;
      continue;
    }
    ++q;
  }
  while (q > p && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\r')) --q;
  return q_text{p, static_cast<uint32_t>(q - p)};
}

bool is_region_end(q_text line) {
  const char* p = line.p;
  const char* end = line.p + line.n;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return q_interface_mark(p, static_cast<uint32_t>(end - p)) == Q_MK_REGION_END;
}

}  // namespace

uint8_t q_interface_mark(const char* p, uint32_t n) {
  if (n < 9 || p[0] != ';') return 0;
  for (int i = 1; i <= 7; ++i)
    if (p[i] != '-') return 0;
  switch (p[8]) {
    case 'b':
      if (n > 17 && p[17] == 'f') return Q_MK_FUNCTION;
      if (n > 17 && p[17] == 'b') return Q_MK_TABLE_START;
      return Q_MK_REGION_START;
    case 'c': return Q_MK_NOALIAS;
    case 'e': return n > 15 && p[15] == 'b' ? Q_MK_TABLE_END : Q_MK_REGION_END;
    case 't': return Q_MK_TABLE_JUMP;
    case 'v': return Q_MK_VOLATILE;
    default: return 0;
  }
}

bool q_is_insn(const q_dag_node* node) { return node->id != 0 && (node->kind & Q_K_INSN) != 0; }

bool q_mentions_register(const q_operand* tree, int number) {
  if (!tree) return false;
  if ((tree->kind == Q_OP_GREG || tree->kind == Q_OP_DREG) && tree->v.num == number) return true;
  return q_mentions_register(tree->left, number) || q_mentions_register(tree->right, number);
}

q_symbol* q_find_symbol(const char* name) {
  std::string cut;
  if (const char* at = std::strstr(name, "-__CODE_TOP")) {
    cut.assign(name, at - name);
    name = cut.c_str();
  }
  if (q_symbol* s = q_lookup_symbol(name)) return s;
  q_symbol* s = n_new<q_symbol>();
  s->name = n_strdup(name, std::strlen(name));
  q_enter_symbol(s);
  return s;
}

q_dag_node* q_make_instruction_node(const q_insn_entry& row, q_cursor& c) {
  q_dag_node* n = new_node(row, g_q.cur_line);
  const uint32_t kind = row.kind & Q_K_MASK;
  if (kind == 0) internal_error("q_mkdag", "q_make_instruction_node", __LINE__, " illegal instruction in q_instruction_table[] ");
  n->optext = operand_field(c);
  if (kind == Q_K_PSEUDO) {
    q_operand* lit = q_new_operand(Q_OP_LITERAL, Q_OF_SRC1);
    lit->v.text = n_strdup(n->optext.p, n->optext.n);
    q_set_owner(lit, n);
    n->src1 = lit;
    return n;
  }
  if (kind != Q_K_NOOP && kind != Q_K_OP && kind != Q_K_LOAD && kind != Q_K_STORE && kind != Q_K_TRANSFER)
    internal_error("q_mkdag", "q_make_instruction_node", __LINE__, " undefined instruction in q_instruction_table[] ");
  q_cursor oc{n->optext.p, n->optext.p + n->optext.n};
  for (uint8_t attr : {row.attr1, row.attr2}) {
    const uint8_t base = attr & 7;
    if (base == 0) continue;
    const uint16_t extra = attr & (Q_OF_PAIR | Q_OF_SUB16);
    q_operand* op;
    switch (base) {
      case 1: op = q_make_operand_node(n, oc, Q_OF_SRC1 | extra); if (op) append(n->src1, op); break;
      case 2: op = q_make_operand_node(n, oc, Q_OF_SRC2 | extra); if (op) append(n->src2, op); break;
      case 4: op = q_make_operand_node(n, oc, Q_OF_DEST | extra); if (op) append(n->dest, op); break;
      case 5:
      case 6:
        op = q_make_operand_node(n, oc, static_cast<uint16_t>((base == 5 ? Q_OF_SRC1 : Q_OF_SRC2) | extra));
        if (op) {
          append(base == 5 ? n->src1 : n->src2, op);
          q_operand* d = q_copy_operand(op, static_cast<uint16_t>(Q_OF_DEST | extra));
          q_set_owner(d, n);
          append(n->dest, d);
        }
        break;
      default:
        internal_error("q_mkdag", "q_make_instruction_node", __LINE__, " illegal operand attribute on q_instruction_table[] ");
    }
    if (!op) break;
  }
  add_implicit_operands(n);
  adjust(n);
  return n;
}

q_dag_node* q_make_label_node(const char* name, uint32_t len) {
  const uint8_t marks_before = g_q.last_node ? g_q.last_node->marks : 0;
  q_dag_node* n = new_node(q_row(Q_NONE), g_q.cur_line);
  n->id = 0;
  q_symbol* s = n_new<q_symbol>();
  s->name = n_strdup(name, len);
  s->node = n;
  s->flags = Q_SF_DEFINED;
  const char* nm = s->name;
  uint32_t node_kind = Q_LABEL_PLAIN;
  if (nm[0] == 'L' && nm[1] == '_') s->kind = Q_SK_LOCAL, node_kind = Q_LABEL_STARTS_BLOCK;
  else if (nm[0] == 'L') s->kind = Q_SK_PLAIN;
  else if (nm[0] != '_') s->kind = Q_SK_GLOBAL;
  else if (nm[1] == '_' && g_q.opt.local_dunder) s->kind = Q_SK_LOCAL, node_kind = Q_LABEL_STARTS_BLOCK;
  else if (n->marks & Q_MK_FUNCTION) s->kind = Q_SK_FUNCTION_ENTRY, node_kind = Q_LABEL_STARTS_BLOCK;
  else if (marks_before & Q_MK_FUNCTION) s->kind = Q_SK_FUNCTION, node_kind = Q_LABEL_STARTS_BLOCK;
  else s->kind = Q_SK_GLOBAL;
  n->kind = node_kind;
  q_operand* d = q_new_operand(Q_OP_LABEL, Q_OF_DEST);
  d->v.symbol = s;
  q_set_owner(d, n);
  n->dest = d;
  q_enter_symbol(s);
  return n;
}

void q_make_no_optimize_dag_node() {
  g_q.opt.bccopt = false;
  g_q.opt.loop_align = 0;
  g_q.opt.inner_loop_align = 0;
  add_pending(g_q.cur_line);
  g_pending.marks |= Q_MK_REGION_START;
  new_node(q_row(Q_DUMMY), q_text{});
  while (q_read_line()) {
    if (is_region_end(g_q.cur_line)) {
      add_pending(g_q.cur_line);
      g_pending.marks |= Q_MK_REGION_END;
      new_node(q_row(Q_DUMMY), q_text{});
      return;
    }
    new_node(q_row(Q_DUMMY), g_q.cur_line);
  }
  internal_error("q_mkdag", "q_make_no_optimize_dag_node", __LINE__, " BE-ASMOPT interface comment error ");
}

namespace {

// A run without optimisation looks at the operands of transfers (branch
// targets, table jumps), of directives and of what the writer's additions
// examine (-@rmw, -cycle, the NOP after INT #64); any other instruction is
// written as read, so its operand trees are given back at once and the
// next statements re-use their records.
bool operands_unused(const q_insn_entry& row) {
  const q_options& o = g_q.opt;
  if (!o.no_opt || o.rmw || o.cycle || o.letter('p', 16)) return false;
  const uint32_t kind = row.kind & Q_K_MASK;
  return kind == Q_K_NOOP || kind == Q_K_OP || kind == Q_K_LOAD || kind == Q_K_STORE;
}

void drop_operands(q_dag_node* n) {
  q_free_operands(n->src1);
  q_free_operands(n->src2);
  q_free_operands(n->dest);
  n->src1 = n->src2 = n->dest = nullptr;
}

}  // namespace

void q_read_program() {
  g_pending = Pending{};
  std::string word;
  while (q_read_line()) {
    q_check_interrupt();
    const q_text line = g_q.cur_line;
    q_cursor c{line.p, line.p + line.n};
    q_token t;
    bool done = false;
    while (!done) {
      switch (q_next_statement_token(c, t, word)) {
        case Q_TK_BLANKS:
          continue;
        case Q_TK_COMMENT: {
          const uint8_t mark = q_interface_mark(t.p, t.n);
          if (mark == Q_MK_REGION_START && !g_q.opt.asm_blocks) {
            q_make_no_optimize_dag_node();
          } else {
            g_pending.marks |= mark;
            add_pending(line);
          }
          done = true;
          break;
        }
        case Q_TK_NEWLINE:
        case Q_TK_END:
          add_pending(line);
          done = true;
          break;
        case Q_TK_LABEL: {
          q_dag_node* n = q_make_label_node(t.p, t.n - 1);
          // A statement after the label stays part of the label's line: the
          // optimiser does not see it, so nothing may cross it.
          q_token rest;
          std::string w;
          int type;
          while ((type = q_next_statement_token(c, rest, w)) == Q_TK_BLANKS) {
          }
          if (type == Q_TK_LABEL || type == Q_TK_WORD) n->flags |= Q_NF_BARRIER;
          done = true;
          break;
        }
        case Q_TK_WORD: {
          const q_insn_entry* row = word[0] == '.' ? &q_row(Q_PSEUDO) : q_lookup_instruction(word.c_str());
          bool unknown = false;
          if (!row) {
            row = &q_row(Q_DUMMY);
            unknown = true;
            std::string text = "undefined instruction: ";
            text.append(line.p, line.n);
            if (line.n == 0 || line.p[line.n - 1] != '\n') text += '\n';
            q_warning(g_q.lineno, text.c_str());
          }
          q_dag_node* n = q_make_instruction_node(*row, c);
          if (unknown) n->flags |= Q_NF_BARRIER;
          if (operands_unused(*row)) drop_operands(n);
          done = true;
          break;
        }
        default:
          q_syntax_error(g_q.lineno, line, "illegal token on BOL");
      }
    }
  }
  // The end node takes the remaining pending text.
  q_dag_node* end = new_node(q_row(Q_DUMMY), q_text{});
  end->lineno = g_q.lineno;
}

}  // namespace kzasmopt
