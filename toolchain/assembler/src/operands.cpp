// The instruction operand parser: registers the register names, reads the
// mnemonic suffixes and the operands of one instruction statement with the
// token reader, decides each operand's addressing mode from its kind, reads
// register lists and memory operands into terms, and hands the finished
// instruction node on after the CPU module's selection step.
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kzasm/cpu_module.h"
#include "kzasm/expr.h"
#include "kzasm/isa.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"

namespace kzasm {

namespace {

// The token reader's mark this parser uses (the expression parser owns 15):
// behind the "@" of an indirect operand.
constexpr int kMarkIndirect = 1;

// Registers allowed with pre-decrement and post-increment: R15 (SP).
struct RegRef {
  uint8_t group;
  uint16_t number;
};
constexpr RegRef kStackRegisters[] = {{kRegGeneral, 15}};

bool is_stack_register(uint32_t group, uint32_t number) {
  for (const RegRef& r : kStackRegisters)
    if (r.group == group && r.number == number) return true;
  return false;
}

struct WorkArea {
  InstructionNode* node = nullptr;  // node being built (or the last one kept)
  const MnemonicRow* row = nullptr;
  uint32_t operand = 0;             // 0-based operand being parsed
  void (*consumer)(InstructionNode*) = nullptr;
  void (*failure)() = nullptr;
};
WorkArea g_fop;

// Per operand kind, ready for the dispatch on an operand's first token: the
// kind descriptor and the modes match_mode gives for the common forms
// (null where it would report).
struct KindPlan {
  const KindDescriptor* kd = nullptr;
  const AddressingMode* reg[5] = {};  // register mode by register group 1 ... 4
  const AddressingMode* imm = nullptr;
  const AddressingMode* target = nullptr;
};
KindPlan g_plans[kKindCount + 1];
bool g_plans_ready = false;

const AddressingMode* first_mode(const KindDescriptor* kd, uint32_t form, uint32_t group) {
  for (const AddressingMode* m : kd->modes) {
    if (!m) break;
    if (m->category == form && (form != kCatRegister || m->width == group)) return m;
  }
  return nullptr;
}

// False while the kind descriptors are not built.
bool plans_ready() {
  if (g_plans_ready) return true;
  if (!ISAkind(1)) return false;
  for (uint32_t k = 1; k <= kKindCount; ++k) {
    KindPlan& p = g_plans[k];
    p.kd = ISAkind(k);
    if (!p.kd) continue;
    for (uint32_t g = 1; g < 5; ++g) p.reg[g] = first_mode(p.kd, kCatRegister, g);
    p.imm = first_mode(p.kd, kCatImmediate, 0);
    p.target = first_mode(p.kd, kCatTarget, 0);
  }
  g_plans_ready = true;
  return true;
}

// Tokens come from the reader, which always has one.
uint32_t kind(const Token* t) { return t->kind; }

const char* token_text(const Token* t) {
  if (!t || t->kind == kTokEnd) return nullptr;
  return TXTstr(t->text);
}

void report_text(int level, uint32_t number, const char* arg) { ERreport(level, number, arg); }

void report_op(int level, uint32_t number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "in operand %u", g_fop.operand + 1);
  report_text(level, number, buf);
}

// A register token, or a register-list symbol that holds one register.
bool register_of(const Token* t, uint32_t& number, uint32_t& group, uint32_t* list_mask = nullptr) {
  if (kind(t) == kTokRegister) {
    number = t->value & 0xFFFFu;
    group = t->value >> 16;
    if (list_mask) *list_mask = 0;
    return true;
  }
  if (kind(t) != kTokName) return false;
  const AsmSymbol* s = SYMfind_text(t->text);
  if (!s || s->kind != kSymRegList || s->reg_mask == 0) return false;
  group = s->extra ? s->extra : kRegGeneral;
  if (list_mask) *list_mask = s->reg_mask;
  if (std::popcount(s->reg_mask) != 1) return list_mask != nullptr;
  number = static_cast<uint32_t>(std::countr_zero(s->reg_mask));
  return true;
}

// Suffix texts are digits and upper-case letters.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_expression(const Token* t) {
  switch (kind(t)) {
    case kTokName: case kTokInteger: case kTokChar: case kTokLocation: case kTokOperatorWord:
    case kTokLong: case '$': case '(': case '+': case '-': case '~': case '!':
      return true;
    default:
      return false;
  }
}

// The first mode of the kind whose category is the form (and whose group
// is the operand's for register forms); 543 or 639 when there is none.
const AddressingMode* match_mode(const KindDescriptor* kd, uint32_t form, uint32_t group) {
  bool skipped = false;
  for (const AddressingMode* m : kd->modes) {
    if (!m) break;
    if (m->category != form) continue;
    const bool register_form = form == kCatRegister || form == kCatRegList || form == kCatPostInc ||
                               form == kCatPreDec;
    if (register_form && m->width != group) {
      skipped = true;
      continue;
    }
    return m;
  }
  report_op(2, skipped ? 543 : 639);
  return nullptr;
}

// Reads an expression starting at the next token, or at the current one
// (a token read to tell what the operand is). 0 or -1.
int read_expression(const AddressingMode* m, ExprRecord** out, bool from_current = false) {
  const uint32_t flags = (m ? (m->sign & 1u) | m->expr_flag : 0u);
  const int rc = from_current ? EXPRparse_current(out, flags) : EXPRparse(out, flags);
  if (rc == 0) return 0;
  if (rc == kExprErrDivZero) {
    report_op(2, 512);
    return 0;
  }
  report_text(2, EXPRmessage(), EXPRtext());
  EXPRfree(*out);
  *out = nullptr;
  return -1;
}

void skip_list_rest() {
  for (const Token* t = TOKcurrent(); kind(t) != kTokEnd && kind(t) != ')'; t = TOKnext()) {
  }
}

// Memory operand: the terms against the mode's term list. first is the
// first term's token when the reader stands at it, and the terms are read
// from there; without it the reader goes back behind the "@".
int parse_memory(OperandDescriptor& d, const KindDescriptor* kd, const Token* first = nullptr) {
  const AddressingMode* m = nullptr;
  for (const AddressingMode* mm : kd->modes)
    if (mm && mm->category == kCatMemory) {
      m = mm;
      break;
    }
  if (!m) {
    report_op(2, 639);
    return -1;
  }
  const MemoryTermEntry* entry = ISAterm_list(m->term_list);
  d.form = kCatMemory;
  d.mode = m->id;
  d.depth = 1;
  OperandTerm** tail = &d.terms;
  OperandTerm* last = nullptr;
  const Token* t = first;
  if (!t) {
    TOKrewind(kMarkIndirect);
    t = TOKnext();
  }
  bool paren = false;
  if (kind(t) == '(') {
    paren = true;
    t = TOKnext();
  }
  for (;;) {
    if (d.count == 3 || kind(t) == '@') {
      report_op(2, 629);
      return -1;
    }
    auto* term = new OperandTerm{};
    *tail = term;
    tail = &term->next;
    last = term;
    uint32_t number = 0, group = 0;
    if (register_of(t, number, group)) {
      term->kind = kTermRegister;
      term->reg = static_cast<uint16_t>(number);
      term->group = static_cast<uint8_t>(group);
      t = TOKnext();
    } else if (starts_expression(t) && kind(t) != '(') {
      term->kind = kTermExpression;
      if (read_expression(m, &term->expr, true) < 0) return -1;
      t = TOKcurrent();
    } else if (kind(t) == kTokEnd) {
      report_op(2, paren ? 619 : 629);
      return -1;
    } else {
      report_op(2, 629);
      return -1;
    }
    ++d.count;
    while (entry->kinds && !(entry->kinds & term->kind) && entry->optional) ++entry;
    if (!entry->kinds || !(entry->kinds & term->kind) ||
        (term->kind == kTermRegister && entry->group && entry->group != term->group)) {
      report_op(2, 629);
      return -1;
    }
    if (term->kind == kTermExpression) term->width = entry->width;
    ++entry;
    if (!paren) break;
    if (kind(t) == ',') {
      t = TOKnext();
      continue;
    }
    if (kind(t) == ')') {
      t = TOKnext();
      break;
    }
    report_op(2, kind(t) == kTokEnd ? 619 : 629);
    return -1;
  }
  if (kind(t) == '+') {
    t = TOKnext();
    if (kind(t) != ',' && kind(t) != kTokEnd) {
      report_op(2, 629);
      return -1;
    }
    last->post_increment = 1;
  }
  if (kind(t) != ',' && kind(t) != kTokEnd) {
    report_op(2, 629);
    return -1;
  }
  return 0;
}

// After "@": pre-decrement, post-increment or a memory operand.
int parse_indirect(OperandDescriptor& d, const KindDescriptor* kd) {
  TOKset_mark(kMarkIndirect);
  const Token* t = TOKnext();
  uint32_t number = 0, group = 0;
  if (kind(t) == '-') {
    t = TOKnext();
    bool paren = kind(t) == '(';
    if (paren) t = TOKnext();
    if (register_of(t, number, group) && is_stack_register(group, number)) {
      bool shaped = true;
      if (paren) shaped = kind(TOKnext()) == ')';
      if (shaped) {
        const Token* after = TOKnext();
        if (kd->accepts[kCatPreDec] || kind(after) == ',' || kind(after) == kTokEnd) {
          const AddressingMode* m = match_mode(kd, kCatPreDec, group);
          if (!m) return -1;
          d.form = kCatPreDec;
          d.mode = m->id;
          d.reg = static_cast<uint16_t>(number);
          d.group = static_cast<uint8_t>(group);
          return 0;
        }
      }
    }
    return parse_memory(d, kd);
  }
  const bool paren = kind(t) == '(';
  if (paren) {
    t = TOKnext();
    if (!register_of(t, number, group)) return parse_memory(d, kd);
  }
  if (register_of(t, number, group)) {
    if (is_stack_register(group, number) && kd->accepts[kCatPostInc]) {
      bool shaped = true;
      if (paren) shaped = kind(TOKnext()) == ')';
      if (shaped && kind(TOKnext()) == '+') {
        const AddressingMode* m = match_mode(kd, kCatPostInc, group);
        if (!m) return -1;
        d.form = kCatPostInc;
        d.mode = m->id;
        d.reg = static_cast<uint16_t>(number);
        d.group = static_cast<uint8_t>(group);
        TOKnext();
        return 0;
      }
      return parse_memory(d, kd);
    }
    // Nothing has been read past the register outside parentheses: the
    // terms start at it.
    return parse_memory(d, kd, paren ? nullptr : t);
  }
  if (starts_expression(t) || kind(t) == '@') return parse_memory(d, kd, t);
  report_op(2, 629);
  return -1;
}

// One operand whose first token t is the current one. On success the token
// after the operand is current.
int parse_operand(OperandDescriptor& d, const Token* t) {
  const uint32_t kind_index = g_fop.row->kinds[g_fop.operand];
  if (kind_index > kKindCount) return -1;
  const KindPlan& plan = g_plans[kind_index];
  const KindDescriptor* kd = plan.kd;
  if (!kd) return -1;
  const uint32_t k = kind(t);
  // The common forms: a register, an immediate, a target name.
  if (k == kTokRegister) {
    const uint32_t g = t->value >> 16;
    if (g < 5 && plan.reg[g]) {
      d.form = kCatRegister;
      d.mode = plan.reg[g]->id;
      d.reg = static_cast<uint16_t>(t->value & 0xFFFFu);
      d.group = static_cast<uint8_t>(g);
      TOKnext();
      return 0;
    }
  } else if (k == '#') {
    if (plan.imm) {
      d.form = kCatImmediate;
      d.mode = plan.imm->id;
      return read_expression(plan.imm, &d.expr);
    }
  } else if (k == kTokName && !kd->accepts[kCatRegister] && plan.target) {
    d.form = kCatTarget;
    d.mode = plan.target->id;
    return read_expression(plan.target, &d.expr, true);
  }
  uint32_t number = 0, group = 0;
  // A register-list name of one register stands for it where registers go.
  const bool reg_name = k == kTokName && kd->accepts[kCatRegister] && register_of(t, number, group);
  if (reg_name || (k == kTokRegister && register_of(t, number, group))) {
    if (!kd->accepts[kCatRegister]) {
      report_op(2, 639);
      return -1;
    }
    const AddressingMode* m = match_mode(kd, kCatRegister, group);
    if (!m) return -1;
    d.form = kCatRegister;
    d.mode = m->id;
    d.reg = static_cast<uint16_t>(number);
    d.group = static_cast<uint8_t>(group);
    TOKnext();
    return 0;
  }
  if (k == kTokRegister) {
    report_op(2, 639);
    return -1;
  }
  if (k == '#') {
    if (!kd->accepts[kCatImmediate]) {
      report_op(2, 639);
      return -1;
    }
    const AddressingMode* m = match_mode(kd, kCatImmediate, 0);
    if (!m) return -1;
    d.form = kCatImmediate;
    d.mode = m->id;
    return read_expression(m, &d.expr);
  }
  if (k == '@') return parse_indirect(d, kd);
  if (k == kTokEnd || k == ',') {
    report_op(2, 656);
    return -1;
  }
  if (k == '(' && kd->accepts[kCatRegList]) {
    uint32_t mask = 0, g = 0;
    if (FOPparse_register_list(mask, g) < 0) return -1;
    const AddressingMode* m = match_mode(kd, kCatRegList, g ? g : kRegGeneral);
    if (!m) return -1;
    d.form = kCatRegList;
    d.mode = m->id;
    d.mask = mask;
    d.group = static_cast<uint8_t>(g);
    TOKnext();
    return 0;
  }
  if (starts_expression(t)) {
    if (!kd->accepts[kCatTarget]) {
      report_op(2, 639);
      return -1;
    }
    const AddressingMode* m = match_mode(kd, kCatTarget, 0);
    if (!m) return -1;
    d.form = kCatTarget;
    d.mode = m->id;
    return read_expression(m, &d.expr, true);
  }
  report_op(2, 629);
  return -1;
}

// Suffixes behind ":" up to the first blank; the blank or the end of the
// line is current afterwards.
void parse_suffixes(InstructionNode& node) {
  TOKset_skip_blanks(false);
  const Token* t = TOKnext();
  uint32_t count = 0;
  const SuffixRow* table = g_fop.row->suffix_class ? ISAsuffixes(g_fop.row->suffix_class, count) : nullptr;
  uint32_t stored = 0;
  if (!table) {
    if (kind(t) != kTokEnd && kind(t) != kTokBlank) {
      FOPreport(2, 605, t);
      while (kind(t) != kTokEnd && kind(t) != kTokBlank) t = TOKnext();
    }
    return;
  }
  while (kind(t) != kTokEnd && kind(t) != kTokBlank) {
    if (kind(t) != ':') {
      FOPreport(2, 606, t);
      t = TOKnext();
      continue;
    }
    t = TOKnext();
    if (kind(t) != kTokName && kind(t) != kTokInteger) {
      FOPreport(2, 606, t);
      if (kind(t) != kTokEnd && kind(t) != kTokBlank) t = TOKnext();
      continue;
    }
    const char* text = TXTstr(t->text);
    const size_t len = std::strlen(text);
    const SuffixRow* found = nullptr;
    for (uint32_t i = 0; i < count && !found; ++i) {
      if (table[i].length != len) continue;
      bool same = true;
      for (size_t c = 0; c < len; ++c)
        if (upper_ascii(text[c]) != table[i].text[c]) same = false;
      if (same) found = &table[i];
    }
    if (!found) {
      FOPreport(2, 606, t);
    } else {
      bool present = false;
      for (uint32_t i = 0; i < stored; ++i) present = present || node.suffixes[i] == found->value;
      if (present) {
        FOPreport(1, 608, t);
      } else if (stored == 4) {
        while (kind(t) != kTokEnd && kind(t) != kTokBlank) t = TOKnext();
        break;
      } else {
        node.suffixes[stored++] = found->value;
      }
    }
    t = TOKnext();
  }
  node.flags = static_cast<uint8_t>((node.flags & ~7u) | stored);
}

// The operand list from its first token t. 0 or -1.
int parse_operands(InstructionNode& node, const Token* t) {
  const uint32_t n = g_fop.row->operand_count;
  if (kind(t) == kTokEnd) {
    if (n == 0) return 0;
    FOPreport(2, 616, nullptr);
    return -1;
  }
  if (n == 0) {
    FOPreport(1, 535, t);
    return 0;
  }
  // The reader keeps its current token in one place: t stays it.
  const Token* const current = t;
  const uint32_t limit = n < 4 ? n : 4;
  for (uint32_t i = 0; i < limit; ++i) {
    g_fop.operand = i;
    if (i > 0) t = TOKnext();
    OperandDescriptor* d = ISAnew_operand();
    node.operands[i] = d;
    if (parse_operand(*d, t) < 0) return -1;
    t = current;
    if (kind(t) == kTokEnd) {
      ISAset_operand_count(node, i + 1);
      if (i + 1 == n) return 0;
      FOPreport(2, 616, nullptr);
      return -1;
    }
    if (kind(t) == ',') {
      ISAset_operand_count(node, i + 1);
      if (i + 1 == limit) {
        t = TOKnext();
        FOPreport(1, 617, t);
        return 0;
      }
      continue;
    }
    if (i + 1 < n) {
      report_op(2, 629);
      return -1;
    }
    FOPreport(1, 535, t);
    ISAset_operand_count(node, i + 1);
    return 0;
  }
  return 0;
}

}  // namespace

void FMAsetup_register() {
  for (const RegisterRow& r : kRegisters) {
    if (r.group == 0) {
      std::fprintf(g_run.out, "*** FMAsetup_register() レジスタのグループ番号が0! <%s>\n", r.name);
      continue;
    }
    if (SYMdef_register(r.name, r.number, r.group, r.availability) != 0)
      std::fprintf(g_run.out, "*** FMAsetup_register() レジスタの登録ができない! <%s>\n", r.name);
  }
}

void FOPsetup_tables() {
  SYMdef_keyword("SIZEOF", kSymOperatorFirst);
  FMAsetup_register();
  FOPsetup_operand();
}

void FOPset_node_consumer(void (*fn)(InstructionNode*)) { g_fop.consumer = fn; }
void FOPset_failure_consumer(void (*fn)()) { g_fop.failure = fn; }
InstructionNode* FOPlast_node() { return g_fop.consumer ? nullptr : g_fop.node; }

void FOPreport(int level, uint32_t number, const Token* token) {
  report_text(level, number, token_text(token));
}

void FOPreport_operand(int level, uint32_t number, const Token*) { report_op(level, number); }

int FOPparse_register_list(uint32_t& mask, uint32_t& group) {
  enum { kOpen, kComma, kSingle, kRange, kDash } state = kOpen;
  mask = 0;
  group = 0;
  uint32_t dups = 0;
  uint32_t low = 0;
  int error = 0;
  const Token* t = TOKnext();
  for (;;) {
    const uint32_t k = kind(t);
    uint32_t number = 0, g = 0, set = 0;
    if (k == kTokEnd) {
      FOPreport_operand(2, 619, t);
      return -1;
    }
    if (k == kTokRegister || k == kTokName) {
      if (!register_of(t, number, g, &set)) {
        error = 544;
      } else if (state == kSingle || state == kRange) {
        error = 629;
      } else if (group && g != group) {
        error = 543;
      } else {
        group = g;
        const bool multi = set && std::popcount(set) > 1;
        if (state == kDash) {
          if (multi || low > number) {
            error = 544;
          } else {
            for (uint32_t r = low + 1; r <= number && r < 32; ++r) {
              if (mask & (1u << r)) dups |= 1u << r;
              mask |= 1u << r;
            }
            state = kRange;
          }
        } else if (multi) {
          dups |= mask & set;
          mask |= set;
          state = kRange;
        } else {
          if (number < 32) {
            if (mask & (1u << number)) dups |= 1u << number;
            mask |= 1u << number;
          }
          low = number;
          state = kSingle;
        }
      }
    } else if (k == ',') {
      if (state == kSingle || state == kRange) state = kComma; else error = 629;
    } else if (k == '-') {
      if (state == kSingle) state = kDash; else error = 629;
    } else if (k == ')') {
      if (state == kOpen || state == kSingle || state == kRange) break;
      error = 629;
    } else {
      error = 629;
    }
    if (error) {
      if (error == 543 || error == 629) FOPreport_operand(2, static_cast<uint32_t>(error), t);
      else FOPreport(2, static_cast<uint32_t>(error), t);
      skip_list_rest();
      return -1;
    }
    t = TOKnext();
  }
  if (dups && !AMopt_given(kOptNoRegListCheck)) {
    std::string text;
    for (uint32_t r = 0; r < 32; ++r) {
      if (!(dups & (1u << r))) continue;
      if (!text.empty()) text += ',';
      text += 'R' + std::to_string(r);
    }
    report_text(1, 546, text.c_str());
  }
  return 0;
}

int FOPparse_instruction(uint16_t mnemonic) {
  if (!g_fop.consumer) ISAfree_node(g_fop.node);
  g_fop.node = nullptr;
  g_fop.row = ISArow(mnemonic);
  g_fop.operand = 0;
  if (!g_fop.row || !plans_ready()) return -1;
  if (!SECcurrent()) SECopen_default();  // error 502, then the default section
  InstructionNode* node = ISAnew_node(mnemonic);
  g_fop.node = node;
  // A blank after the mnemonic: no suffixes, and the operands start with
  // the token after the blanks.
  const int after = static_cast<uint8_t>(TOKline()[TOKcolumn()]);
  const Token* t = nullptr;
  if (after == ' ' || after == '\t') {
    TOKset_skip_blanks(true);
    t = TOKnext();
  } else {
    parse_suffixes(*node);
    TOKset_skip_blanks(true);
    t = TOKcurrent();
    if (t->kind == kTokBlank) t = TOKnext();
  }
  int rc = parse_operands(*node, t);
  if (rc == 0) rc = CPUselect_instruction(*node);
  // Blanks are skipped from the operands on (parse_suffixes alone reads
  // them). Reading on at the end of a finished line gives its end again.
  if (t->kind != kTokEnd || !TOKline_finished()) TOKskip_line();
  if (rc < 0) {
    ISAfree_node(node);
    g_fop.node = nullptr;
    if (g_fop.failure) g_fop.failure();
    return -1;
  }
  if (g_fop.consumer) {
    g_fop.node = nullptr;
    g_fop.consumer(node);
  }
  return 0;
}

}  // namespace kzasm
