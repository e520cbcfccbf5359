// The expression parser: operator precedence with an adjacency table of
// token classes, an operator and an operand stack, folding of constant
// operators as they are applied, and the postfix expression record it
// leaves; the expression error codes, messages and texts.
#include "kzasm/expr.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kzasm/messages.h"
#include "kzasm/runtime.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"

namespace kzasm {

namespace {

struct OpInfo {
  uint8_t priority;
  uint8_t cls;
};

// Priority and adjacency class by operator code.
constexpr OpInfo kOpInfo[41] = {
    {1, 4},   {1, 4},   {1, 5},  {1, 5},  {1, 6},  {1, 6},  {1, 6},  {1, 6},  {1, 6},
    {1, 6},   {1, 6},   {1, 6},  {3, 7},  {3, 7},  {3, 7},  {4, 7},  {4, 7},  {4, 7},
    {5, 7},   {5, 7},   {6, 7},  {6, 7},  {6, 7},  {6, 7},  {7, 7},  {7, 7},  {8, 7},
    {9, 7},   {10, 7},  {11, 7}, {12, 7}, {12, 7}, {251, 2}, {252, 3}, {0, 1}, {250, 0},
    {0, 1},   {0, 1},   {0, 1},  {0, 6},  {255, 8}};

// Actions by previous class (rows) and current class (columns).
constexpr uint8_t kAdjacency[8][9] = {
    {0, 0, 1, 5, 0, 0, 0, 5, 6}, {0, 4, 4, 0, 5, 3, 5, 0, 4}, {0, 0, 1, 7, 0, 0, 0, 5, 5},
    {0, 4, 4, 0, 5, 3, 5, 0, 4}, {0, 2, 2, 5, 2, 2, 2, 5, 5}, {0, 2, 2, 5, 2, 2, 2, 5, 5},
    {0, 2, 2, 5, 2, 2, 2, 5, 5}, {0, 0, 1, 5, 0, 0, 0, 5, 5}};

constexpr const char* kOpTexts[41] = {
    "!",  "~",  "+",  "-",  "SIZEOF", "BITADR", "BITPOS", "PAGE", "BNKSEC", "BNKSYM", "hi",
    "lo", "*",  "/",  "%",  "+",      "-",      ".",      "<<",   ">>",     "<",      "<=",
    ">",  ">=", "==", "!=", "&",      "^",      "|",      "&&",   "||",     "EOR",    "(",
    ")",  "$",  "",   "",   "",       "",       "",       ""};

constexpr uint8_t kOperandByte = 255;

struct StackOp {
  uint8_t code;
  uint8_t priority;
};

struct ParseState {
  std::vector<StackOp> ops;
  std::vector<ExprItem> operands;
  std::vector<uint8_t> postfix;
  uint32_t parens = 0;
  uint8_t prev_class = 0;
  int pending = kExprErrEmpty;
  ExprRecord* record = nullptr;
};

// Parse states are kept and reused, one per nesting depth, so that their
// stacks keep their capacity and a parse makes no heap requests of its own.
std::vector<std::unique_ptr<ParseState>> g_states;
size_t g_depth = 0;

class StateLease {
 public:
  StateLease() {
    if (g_depth == g_states.size()) g_states.push_back(std::make_unique<ParseState>());
    state_ = g_states[g_depth++].get();
    state_->ops.clear();
    state_->operands.clear();
    state_->postfix.clear();
    state_->parens = 0;
    state_->prev_class = 0;
    state_->pending = kExprErrEmpty;
    state_->record = nullptr;
  }
  ~StateLease() { --g_depth; }
  StateLease(const StateLease&) = delete;
  StateLease& operator=(const StateLease&) = delete;
  ParseState& operator*() { return *state_; }

 private:
  ParseState* state_;
};

struct ExprErrorState {
  int code = 0;
  uint32_t message = 0;
  std::string text;
  bool sizeof_used = false;
  uint32_t spare = 0;
  bool struct_mode = false;
  bool (*reeval)() = nullptr;
};

ExprErrorState g_expr;

bool is_single(const ParseState& p, size_t back) {
  return p.postfix.size() >= back && p.postfix[p.postfix.size() - back] == kOperandByte;
}

// Maps the token to an operator code; -1 for a token that is not part of
// an expression (pending -6), -2 for a register name.
int token_code(const Token& t) {
  switch (t.kind) {
    case kTokName: return kOpName;
    case kTokInteger:
    case kTokChar: return kOpConst;
    case kTokOperatorWord: return static_cast<int>(kOpSizeof + (t.value & 7u));
    case kTokLocation:
    case '$': return kOpLocation;
    case kTokEnd: return kOpEnd;
    case kTokLong: return kOpConst64;
    case kTokShl: return kOpShl;
    case kTokShr: return kOpShr;
    case kTokLe: return kOpLe;
    case kTokGe: return kOpGe;
    case kTokEq: return kOpEq;
    case kTokNe: return kOpNe;
    case kTokLogAnd: return kOpLogAnd;
    case kTokLogOr: return kOpLogOr;
    case '!': return kOpNot;
    case '%': return kOpMod;
    case '&': return kOpAnd;
    case '(': return kOpOpen;
    case ')': return kOpClose;
    case '*': return kOpMul;
    case '+': return kOpPlus;
    case ',': return kOpEnd;
    case '-': return kOpNeg;
    case '.': return kOpMember;
    case '/': return kOpDiv;
    case '<': return kOpLt;
    case '>': return kOpGt;
    case '^': return kOpXor;
    case '|': return kOpOr;
    case '~': return kOpCompl;
    case kTokRegister: return -2;
    default: return -1;
  }
}

int fail(int code, const char* text) {
  EXPRerror(code, text);
  return code;
}

int push_op(ParseState& p, uint8_t code, uint8_t priority) {
  if (p.ops.size() >= static_cast<size_t>(kExprStackSize)) return fail(kExprErrOverflow, nullptr);
  p.ops.push_back({code, priority});
  return 0;
}

// The item of a name: its symbol (the record marked forward when the name
// is not yet defined), or the value of an absolute symbol.
ExprNames g_names;

void name_item(ExprRecord* record, const Token& t, ExprItem& item) {
  AsmSymbol* sym = nullptr;
  const int r = SYMreference(TXTstr(t.text), &sym);
  ++g_names.count;
  g_names.sym = sym;
  if (r == 0) record->flags |= kExprForward;
  item.kind = kItemSymbol;
  item.sym = sym;
  if (sym && sym->kind == kSymAbsolute && !(sym->flags & kSymFlagDummy)) {
    item.kind = kItemConst;
    item.w[0] = sym->value;
    item.is_signed = sym->is_signed;
    item.sym = nullptr;
  }
}

int push_operand(ParseState& p, int code, const Token& t) {
  if (p.operands.size() >= static_cast<size_t>(kExprStackSize)) return fail(kExprErrOverflow, nullptr);
  ExprItem item;
  if (code == kOpLocation) {
    item.kind = kItemLocation;
  } else if (code == kOpName) {
    name_item(p.record, t, item);
  } else if (code == kOpConst) {
    item.kind = kItemConst;
    item.w[0] = t.value;
  } else {
    item.kind = kItemConst64;
    item.w[0] = t.long_value[0];
    item.w[1] = t.long_value[1];
    item.w[2] = t.long_value[2];
  }
  p.operands.push_back(item);
  p.postfix.push_back(kOperandByte);
  return 0;
}

// Applies the popped operator; 0 or an error code (-3 does not stop).
int apply(ParseState& p, uint8_t code) {
  if (code <= kOpLo) {
    if (p.operands.empty()) return fail(kExprErrToken, nullptr);
    if (is_single(p, 1)) {
      ExprItem& a = p.operands.back();
      if (is_const(a) && (code <= kOpNeg || code == kOpHi || code == kOpLo)) {
        EXPRfold_unary(a, code);
        return 0;
      }
      if (code >= kOpSizeof && code <= kOpBnksym) {
        const int r = EXPRcheck_word_operand(a, code);
        if (r) return r;
      }
    } else if (code >= kOpSizeof && code <= kOpBnksym) {
      const uint8_t by = p.postfix.empty() ? static_cast<uint8_t>(kOpEnd) : p.postfix.back();
      return fail(code == kOpSizeof ? kExprErrSizeof : kExprErrToken, EXPRop_text(by));
    }
    p.postfix.push_back(code);
    return 0;
  }
  if (p.operands.size() < 2) return fail(kExprErrToken, nullptr);
  if (is_single(p, 1) && is_single(p, 2)) {
    ExprItem& a = p.operands[p.operands.size() - 2];
    ExprItem& b = p.operands.back();
    if (is_const(a) && is_const(b) && code != kOpMember) {
      const int r = EXPRfold_binary(a, b, code);
      p.operands.pop_back();
      p.postfix.pop_back();
      if (r) EXPRerror(r, nullptr);
      return r;
    }
    if (code == kOpMember) {
      if (a.kind == kItemSymbol && a.sym && (a.sym->member & 1) && b.kind == kItemSymbol && b.sym &&
          b.sym->kind == kSymAbsolute) {
        code = kOpAdd;
      } else {
        return fail(kExprErrToken, nullptr);
      }
    }
    if (code == kOpAdd && is_const(a) && b.kind == kItemLocation) EXPRswap_items(a, b);
  }
  p.postfix.push_back(code);
  return 0;
}

// Pops and applies while the stack top binds at least as tightly as the
// current operator; true when the bottom marker was popped.
int reduce(ParseState& p, uint8_t code, uint8_t priority, bool& done, bool& cancelled) {
  done = false;
  cancelled = false;
  int div_zero = 0;
  while (!p.ops.empty() && p.ops.back().priority <= priority) {
    const StackOp top = p.ops.back();
    p.ops.pop_back();
    if (top.code == kOpOpen) {
      if (code == kOpClose) {
        cancelled = true;
        return div_zero;
      }
      continue;
    }
    if (top.code == kOpBottom) {
      done = true;
      return div_zero;
    }
    const int r = apply(p, top.code);
    if (r == kExprErrDivZero) {
      div_zero = r;
    } else if (r) {
      return r;
    }
  }
  return div_zero;
}

enum StepResult { kStepOperator, kStepEnd, kStepError };

// One scanning step: reads tokens while they are operands and "(";
// returns the operator to reduce (code and priority), the end, or an error.
// A token the quick start has read already (read) is taken first.
StepResult scan_step(ParseState& p, uint8_t& code, uint8_t& priority, int& error, const Token*& read) {
  for (;;) {
    const Token* t = read;
    if (t) {
      read = nullptr;
    } else {
      TOKset_mark(15);
      t = TOKnext();
    }
    int c = token_code(*t);
    if (c == -2) {
      error = fail(kExprErrRegister, TXTstr(t->text));
      return kStepError;
    }
    if (c == -1) {
      c = kOpEnd;
      p.pending = kExprErrToken;
    }
    if (c >= kOpSizeof && c <= kOpLo && t->kind == kTokOperatorWord && t->value == 0) g_expr.sizeof_used = true;
    if (g_expr.struct_mode && c != kOpEnd) {
      const bool end_follows = TOKnext()->kind == kTokEnd;
      TOKrewind(15);
      t = TOKnext();
      if (end_follows) c = kOpEnd;
    }
    const uint8_t cls = kOpInfo[c].cls;
    const uint8_t action = kAdjacency[p.prev_class][cls];
    switch (action) {
      case 0:
        if (cls == 1) {
          if (int r = push_operand(p, c, *t)) {
            error = r;
            return kStepError;
          }
          p.prev_class = 1;
          continue;
        }
        if (c == kOpClose) {
          if (p.parens == 0) return kStepEnd;
          --p.parens;
        }
        code = static_cast<uint8_t>(c);
        priority = kOpInfo[c].priority;
        return kStepOperator;
      case 1:
        if (int r = push_op(p, kOpOpen, kOpInfo[kOpOpen].priority)) {
          error = r;
          return kStepError;
        }
        ++p.parens;
        p.prev_class = 2;
        continue;
      case 2:
        if (!p.ops.empty()) p.ops.back().priority = 2;
        if (cls == 1) {
          if (int r = push_operand(p, c, *t)) {
            error = r;
            return kStepError;
          }
          p.prev_class = 1;
        } else {
          if (int r = push_op(p, static_cast<uint8_t>(c), kOpInfo[c].priority)) {
            error = r;
            return kStepError;
          }
          if (c == kOpOpen) ++p.parens;
          p.prev_class = cls;
        }
        continue;
      case 3:
        code = c == kOpPlus ? kOpAdd : kOpSub;
        priority = 4;
        return kStepOperator;
      case 4:
        if (p.parens == 0) return kStepEnd;
        error = fail(kExprErrNoClose, TXTstr(t->text));
        return kStepError;
      case 5:
        error = fail(kExprErrToken, TXTstr(t->text));
        return kStepError;
      case 6:
        error = fail(p.pending, TXTstr(t->text));
        return kStepError;
      default:
        error = fail(kExprErrEmptyParen, TXTstr(t->text));
        return kStepError;
    }
  }
}

// The record's flags and counts once its n items are in place.
inline void finish_record(ExprRecord* r, uint32_t n, uint32_t slots, uint32_t symbolic, uint32_t flags) {
  if (n > 0) r->items[n - 1].last = 1;
  r->slot_count = static_cast<uint8_t>(slots > 255 ? 255 : slots);
  r->symbolic = symbolic > 0 ? 1 : 0;
  r->symbolic_count = static_cast<uint8_t>(symbolic > 255 ? 255 : symbolic);
  if (flags & 1) r->flags |= kExprSigned;
  // An instruction whose operand names an undefined symbol has a forward
  // reference.
  if (r->flags & kExprForward) {
    StmtNode* node = STMcurrent();
    if (node && node->kind == kNodeInstruction) node->deferred = 1;
  }
}

void finish(ParseState& p, uint32_t flags) {
  ExprRecord* r = p.record;
  const uint32_t n = static_cast<uint32_t>(p.postfix.size());
  const uint32_t slots = n + g_expr.spare;
  r->items = new ExprItem[slots > 0 ? slots : 1]();
  size_t next_operand = 0;
  uint32_t symbolic = 0;
  for (uint32_t i = 0; i < n; ++i) {
    ExprItem& item = r->items[i];
    if (p.postfix[i] == kOperandByte) {
      item = p.operands[next_operand++];
      if (item.kind == kItemSymbol || item.kind == kItemLocation) ++symbolic;
    } else {
      item.kind = kItemOperator;
      item.w[0] = p.postfix[i];
    }
    item.last = 0;
  }
  finish_record(r, n, slots, symbolic, flags);
}

// What the quick start has read before it hands over to the operator
// parser: a leading unary operator (kOpEnd: none), the operand after it,
// and the token after those, not yet looked at.
struct Lead {
  uint8_t unary = kOpEnd;
  bool has_item = false;
  ExprItem item;
  const Token* next = nullptr;
};

// The operator parser from the lead on, as if it had read the lead's
// tokens itself.
int parse_operators(ExprRecord* record, uint32_t flags, const Lead& lead) {
  StateLease lease;
  ParseState& p = *lease;
  p.record = record;
  p.ops.reserve(kExprStackSize);
  p.ops.push_back({kOpBottom, kOpInfo[kOpBottom].priority});
  if (lead.unary != kOpEnd) {
    p.ops.push_back({lead.unary, kOpInfo[lead.unary].priority});
    p.prev_class = kOpInfo[lead.unary].cls;
  }
  if (lead.has_item) {
    // An operand after a unary operator makes it bind before any binary one.
    if (p.prev_class != 0) p.ops.back().priority = 2;
    p.operands.push_back(lead.item);
    p.postfix.push_back(kOperandByte);
    p.prev_class = 1;
  }
  const Token* read = lead.next;
  int div_zero = 0;
  for (;;) {
    uint8_t code = kOpEnd;
    uint8_t priority = 255;
    int error = 0;
    const StepResult s = scan_step(p, code, priority, error, read);
    if (s == kStepError) return error;
    if (s == kStepEnd) {
      code = kOpEnd;
      priority = 255;
    }
    bool done = false;
    bool cancelled = false;
    const int r = reduce(p, code, priority, done, cancelled);
    if (r == kExprErrDivZero) {
      div_zero = r;
    } else if (r) {
      return r;
    }
    if (done) break;
    if (cancelled) {
      p.prev_class = 3;
      continue;
    }
    if (int e = push_op(p, code, priority)) return e;
    p.prev_class = kOpInfo[code].cls;
  }
  if (div_zero) EXPRerror(div_zero, nullptr);
  finish(p, flags);
  return div_zero;
}

// The operand item of an operand token (kinds with code kOpName, kOpConst,
// kOpConst64 or kOpLocation), as push_operand makes it.
void operand_item(ExprRecord* record, const Token& t, ExprItem& item) {
  switch (t.kind) {
    case kTokName: {
      name_item(record, t, item);
      return;
    }
    case kTokInteger:
    case kTokChar:
      item.kind = kItemConst;
      item.w[0] = t.value;
      return;
    case kTokLong:
      item.kind = kItemConst64;
      item.w[0] = t.long_value[0];
      item.w[1] = t.long_value[1];
      item.w[2] = t.long_value[2];
      return;
    default:
      item.kind = kItemLocation;
      return;
  }
}

bool is_operand_token(uint32_t kind) {
  return kind == kTokName || kind == kTokInteger || kind == kTokChar || kind == kTokLong ||
         kind == kTokLocation || kind == '$';
}

// The unary operator code of a token that may start an expression with
// one, else kOpEnd.
uint8_t unary_code(uint32_t kind) {
  switch (kind) {
    case '-': return kOpNeg;
    case '+': return kOpPlus;
    case '~': return kOpCompl;
    case '!': return kOpNot;
    default: return kOpEnd;
  }
}

// One expression from the token t on. An expression of one operand, with
// or without one unary operator before it, that ends at "," or at the end
// of the statement (most operands) is made here; anything else goes on in
// the operator parser with what has been read. (Outside structure-instance
// mode mark 15 is not gone back to, and is not set here.)
int parse_from(ExprRecord** out, uint32_t flags, const Token* t) {
  ExprRecord* record = *out;
  Lead lead;
  lead.unary = unary_code(t->kind);
  if (lead.unary != kOpEnd) t = TOKnext();
  if (!is_operand_token(t->kind)) {
    lead.next = t;
    return parse_operators(record, flags, lead);
  }
  operand_item(record, *t, lead.item);
  lead.has_item = true;
  t = TOKnext();
  if (t->kind != ',' && t->kind != kTokEnd) {
    lead.next = t;
    return parse_operators(record, flags, lead);
  }
  ExprItem& item = lead.item;
  const bool folds = lead.unary != kOpEnd && is_const(item);
  if (folds) EXPRfold_unary(item, lead.unary);
  const uint32_t n = lead.unary != kOpEnd && !folds ? 2 : 1;
  const uint32_t slots = n + g_expr.spare;
  ExprItem* items = new ExprItem[slots]();
  record->items = items;
  items[0] = item;
  items[0].last = 0;
  if (n == 2) {
    items[1].kind = kItemOperator;
    items[1].w[0] = lead.unary;
  }
  finish_record(record, n, slots, item.kind == kItemSymbol || item.kind == kItemLocation ? 1 : 0, flags);
  return 0;
}

// The start shared by both entries: the error state cleared and the new
// record in place.
void start_parse(ExprRecord** out) {
  g_expr.sizeof_used = false;
  g_expr.code = 0;
  g_expr.message = 0;
  g_expr.text.clear();
  *out = new ExprRecord{};
  TOKset_skip_blanks(true);
}

}  // namespace

void* ExprRecord::operator new(size_t size) { return MEMsmall_alloc(size); }
void ExprRecord::operator delete(void* p, size_t size) { MEMsmall_free(p, size); }

// A list keeps its size in front of its items for the release.
void* ExprItem::operator new[](size_t size) {
  auto* p = static_cast<size_t*>(MEMsmall_alloc(size + sizeof(size_t)));
  *p = size;
  return p + 1;
}

void ExprItem::operator delete[](void* p) {
  if (!p) return;
  size_t* at = static_cast<size_t*>(p) - 1;
  MEMsmall_free(at, *at + sizeof(size_t));
}

uint32_t EXPRmessage_for(int code) {
  switch (code) {
    case kExprErrOverflow: return 513;
    case kExprErrEmpty: return 501;
    case kExprErrDivZero: return 512;
    case kExprErrEmptyParen: return 515;
    case kExprErrNoClose: return 517;
    case kExprErrToken: return 516;
    case kExprErrSizeof: return 528;
    case kExprErrSizeofSym: return 529;
    case kExprErrRegister: return 514;
    case kExprErrRegList: return 519;
    case kExprErrSizeofAbs: return 539;
    default: return 0;
  }
}

void EXPRerror(int code, const char* text) {
  g_expr.code = code;
  g_expr.message = EXPRmessage_for(code);
  g_expr.text.clear();
  if (text && *text) {
    g_expr.text = text;
    if (g_expr.text.size() > kExprTextMax) g_expr.text = g_expr.text.substr(0, kExprTextMax - 2) + "..";
  }
}

int EXPRerror_code() { return g_expr.code; }
uint32_t EXPRmessage() { return g_expr.message; }
const char* EXPRtext() { return g_expr.text.empty() ? nullptr : g_expr.text.c_str(); }
void EXPRset_spare_slots(uint32_t n) { g_expr.spare = n; }
void EXPRclear_names() { g_names = ExprNames{}; }
const ExprNames& EXPRnames() { return g_names; }
void EXPRset_struct_mode(bool on) { g_expr.struct_mode = on; }
void EXPRset_reeval_source(bool (*fn)()) { g_expr.reeval = fn; }

int EXPRcheck_sizeof() {
  if (!g_expr.sizeof_used) return 0;
  EXPRerror(kExprErrSizeofAbs, nullptr);
  return 1;
}

const char* EXPRop_text(uint32_t code) { return code < 41 ? kOpTexts[code] : ""; }

int EXPRparse(ExprRecord** out, uint32_t flags) {
  start_parse(out);
  // A structure value looks at the token after each one, which the quick
  // start does not.
  if (g_expr.struct_mode) return parse_operators(*out, flags, Lead{});
  TOKset_mark(15);
  return parse_from(out, flags, TOKnext());
}

int EXPRparse_current(ExprRecord** out, uint32_t flags) {
  start_parse(out);
  return parse_from(out, flags, TOKcurrent());
}

int EXPRstruct_value(ExprRecord** out) {
  EXPRset_struct_mode(true);
  const int r = EXPRparse(out, 0);
  EXPRset_struct_mode(false);
  if (r == kExprErrEmpty) {
    EXPRfree(*out);
    *out = nullptr;
    return 0;
  }
  const Token* t = TOKcurrent();
  if (r == 0 || r == kExprErrDivZero) {
    while (t->kind != ',' && t->kind != '>' && t->kind != kTokEnd) {
      if (t->kind != kTokOther) ERreport(1, 535, TXTstr(t->text));
      t = TOKnext();
    }
  } else {
    while (t->kind != ',' && t->kind != '>' && t->kind != kTokEnd) t = TOKnext();
  }
  return r;
}

void EXPRmake_value(ExprRecord** record, uint32_t value) {
  if (!*record) *record = new ExprRecord{};
  ExprRecord* r = *record;
  if (r->work != r->items) delete[] r->work;
  delete[] r->items;
  *r = ExprRecord{};
  r->items = new ExprItem[1]();
  r->items[0].kind = kItemConst;
  r->items[0].w[0] = value;
  r->items[0].last = 1;
  r->slot_count = 1;
}

void EXPRset_value(ExprRecord** record, uint32_t value) {
  if (g_expr.reeval && g_expr.reeval()) return;
  EXPRmake_value(record, value);
}

int EXPRequal(const ExprRecord* a, const ExprRecord* b) {
  if (!a || !b || !a->items || !b->items) return 0;
  for (uint32_t i = 0;; ++i) {
    const ExprItem& x = a->items[i];
    const ExprItem& y = b->items[i];
    if (x.kind != y.kind || x.is_signed != y.is_signed || x.last != y.last) return 0;
    if (x.kind == kItemConst64) {
      if (x.w[1] != y.w[1] || x.w[2] != y.w[2]) return 0;
    } else if (x.kind == kItemSymbol) {
      if (x.sym != y.sym) return 0;
    } else if (x.kind <= kItemConst && x.w[0] != y.w[0]) {
      return 0;
    }
    if (x.last) return 1;
    if (i + 1 >= a->slot_count || i + 1 >= b->slot_count) return 0;
  }
}

void EXPRfree(ExprRecord* record) {
  if (!record) return;
  if (record->work != record->items) delete[] record->work;
  delete[] record->items;
  delete record;
}

int EXPRcheck_word_operand(const ExprItem& operand, uint32_t op) {
  if (operand.kind == kItemSymbol) return 0;
  const int code = op == kOpSizeof ? kExprErrSizeof : kExprErrToken;
  const char* text = "absolute value";
  if (operand.kind == kItemLocation) {
    text = "$";
  } else if (operand.kind == kItemOperator) {
    text = EXPRop_text(operand.w[0]);
  }
  EXPRerror(code, text);
  return code;
}

void EXPRswap_items(ExprItem& a, ExprItem& b) {
  std::swap(a, b);
  std::swap(a.last, b.last);
}

}  // namespace kzasm
