// Expression evaluation: resolution of symbols and the location counter,
// folding of 32-bit and 64-bit constants, regrouping of additions and
// subtractions, label differences, the classification of the result, and
// the record builders of the instruction encoders.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "kzasm/expr.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"

namespace kzasm {

namespace {

// Evaluates postfix expression lists: a record's parsed items become a tree of nodes, leaves are
// resolved to constants where possible, operators are folded, and what remains is written back as
// a postfix result list. AMexp_eval drives this and tries shortcuts for single items and common
// label shapes first. AMexp_kind and AMexp_reloc then read the result list, the state and the
// flags, so an evaluation has to come before them. The tree code shares the current evaluation
// through g_ev, which is set only while a tree is built and walked. The builder functions append
// operands and operators to a record for a later evaluation. A result list may be the parsed list
// itself, and this aliasing must be undone before either is freed.
I64Value as64(const ExprItem& i, bool sign_extend) {
  if (i.kind == kItemConst64) return I64Value{i.w[0], i.w[1], i.w[2]};
  return sign_extend ? I64from_s32(static_cast<int32_t>(i.w[0])) : I64from_u32(i.w[0]);
}

// A 32-bit constant lives in w[0]. The other words are cleared so that nothing of an earlier
// 64-bit value stays behind.
void set32(ExprItem& a, uint32_t v, bool is_signed) {
  a.kind = kItemConst;
  a.w[0] = v;
  a.w[1] = a.w[2] = 0;
  a.is_signed = is_signed ? 1 : 0;
}

// A 64-bit constant uses w[0] for the status, w[1] for the low and w[2] for the high word, so w[0]
// means something different here than in a 32-bit item.
void set64(ExprItem& a, I64Value v, bool is_signed) {
  a.kind = kItemConst64;
  a.w[0] = v.status;
  a.w[1] = v.low;
  a.w[2] = v.high;
  a.is_signed = is_signed ? 1 : 0;
}

bool nonzero(const ExprItem& i) { return i.kind == kItemConst64 ? (i.w[1] | i.w[2]) != 0 : i.w[0] != 0; }

// Relies on the unary operators being numbered first, up to kOpLo.
bool is_unary(uint32_t op) { return op <= kOpLo; }

// ---- The working tree ----

struct Node {
  ExprItem item;
  int left = -1;   // unary: the operand
  int right = -1;
};

// The state of one evaluation. Once stop is set, eval_node returns at once and the rest of the
// tree stays as it is; met_undefined is carried into the record only after the walk.
struct Eval {
  ExprRecord* record = nullptr;
  std::vector<Node>& nodes;
  int error = 0;
  bool stop = false;
  bool met_undefined = false;
};

Eval* g_ev = nullptr;
ExprRecord* g_current_record = nullptr;
int g_last_kind = 0;
int g_last_error = 0;

bool is_leaf(const Node& n) { return n.item.kind != kItemOperator; }
uint32_t op_of(const Node& n) { return n.item.w[0]; }

int add_node(const ExprItem& item, int left, int right) {
  g_ev->nodes.push_back(Node{item, left, right});
  return static_cast<int>(g_ev->nodes.size()) - 1;
}

ExprItem op_item(uint32_t op) {
  ExprItem i;
  i.kind = kItemOperator;
  i.w[0] = op;
  return i;
}

// The first error is kept and reported, except that a division by zero gives way to a later error
// of another kind. Division by zero alone neither marks the record as faulty nor stops the walk,
// since the fold has already supplied 0 as the result.
void set_error(int code, const char* text) {
  if (g_ev->error == 0 || g_ev->error == kExprErrDivZero) {
    if (g_ev->error == 0 || code != kExprErrDivZero) {
      g_ev->error = code;
      EXPRerror(code, text);
    }
  }
  if (code != kExprErrDivZero) {
    g_ev->record->flags |= kExprError;
    g_ev->stop = true;
  }
}

bool forward(const AsmSymbol* s) { return SYMnot_yet_defined(s); }

// A label that may take part in a difference.
bool usable_label(const ExprItem& i) {
  return i.kind == kItemSymbol && i.sym && i.sym->kind == kSymLabel && !forward(i.sym) &&
         !(i.sym->flags & kSymFlagImport);
}

// Resolves a leaf; parent_op is the operator directly applied to it (or -1).
void resolve(Node& n, int parent_op) {
  ExprItem& i = n.item;
  if (i.kind == kItemLocation) {
    const AsmSection* s = SECcurrent();
    // In a relocatable section the location stays symbolic, because only its offset from the
    // section start is known. In an absolute section it becomes a plain constant.
    if (s && !s->relocatable) set32(i, s->location, false);
    return;
  }
  if (i.kind != kItemSymbol || !i.sym) return;
  AsmSymbol* s = i.sym;
  // A forward symbol stays a symbol, and the scan of the result in AMexp_eval later marks the
  // record as forward.
  if (forward(s)) return;
  // These operators need the symbol itself, not its value. Replacing a section by its start
  // address here would leave eval_sizeof without a section to measure.
  if (parent_op >= kOpSizeof && parent_op <= kOpBnksym) {
    if (s->kind == kSymAbsolute || s->kind == kSymAbsLabel || s->kind == kSymSection) return;
    if (s->kind == kSymGroup && parent_op == kOpBnksec) return;
  }
  switch (s->kind) {
    case kSymUndefined:
      // The warned bit is set only after the whole evaluation, so it silences later evaluations of
      // the same record and not this one.
      if (!AMopt_given(kOptNoUndefWarning) && !(g_ev->record->warned & 1))
        ERreport(1, 527, TXTstr(s->name));
      g_ev->met_undefined = true;
      break;
    case kSymAbsolute:
      set32(i, s->value, s->is_signed != 0);
      i.sym = nullptr;
      break;
    case kSymAbsLabel:
      set32(i, s->value, false);
      i.sym = nullptr;
      break;
    case kSymSection:
      // Only an absolute section has a start address that can be used now; a relocatable one stays
      // a symbol for relocation.
      if (s->section && !s->section->relocatable) {
        set32(i, s->section->start, false);
        i.sym = nullptr;
      }
      break;
    case kSymRegList:
      set_error(kExprErrRegList, TXTstr(s->name));
      break;
    case kSymGroup:
      set_error(kExprErrToken, TXTstr(s->name));
      break;
    case kSymRegister:
      set_error(kExprErrRegister, TXTstr(s->name));
      break;
    default:
      break;
  }
}

void eval_node(int idx, int parent_op);

// Replaces node idx by a constant leaf.
void make_const(int idx, uint32_t v, bool is_signed) {
  Node& n = g_ev->nodes[static_cast<size_t>(idx)];
  ExprItem c;
  set32(c, v, is_signed);
  n.item = c;
  n.left = n.right = -1;
}

// Expects both children to be leaves. Two constants fold with any operator, while symbols and the
// location fold only under subtraction, where the unknown section base cancels out. If no case
// matches, the node stays as it is.
void fold_leaves(int idx) {
  Node& n = g_ev->nodes[static_cast<size_t>(idx)];
  Node& l = g_ev->nodes[static_cast<size_t>(n.left)];
  Node& r = g_ev->nodes[static_cast<size_t>(n.right)];
  const uint32_t op = op_of(n);
  if (is_const(l.item) && is_const(r.item)) {
    ExprItem a = l.item;
    const int e = EXPRfold_binary(a, r.item, op);
    // The folded value is stored even on an error, so a division by zero leaves 0 in the node.
    if (e) set_error(e, nullptr);
    g_ev->nodes[static_cast<size_t>(idx)].item = a;
    g_ev->nodes[static_cast<size_t>(idx)].left = g_ev->nodes[static_cast<size_t>(idx)].right = -1;
    return;
  }
  if (op != kOpSub) return;
  const ExprItem& a = l.item;
  const ExprItem& b = r.item;
  const AsmSection* cur = SECcurrent();
  // The same symbol on both sides gives 0 even when it is imported or still undefined, since its
  // value isn't needed.
  if (a.kind == kItemSymbol && b.kind == kItemSymbol && a.sym == b.sym && a.sym) {
    make_const(idx, 0, false);
  } else if (usable_label(a) && usable_label(b) && a.sym->section == b.sym->section) {
    make_const(idx, a.sym->value - b.sym->value, false);
  } else if (usable_label(a) && b.kind == kItemLocation && cur && a.sym->section == cur) {
    make_const(idx, a.sym->value - cur->location, false);
  } else if (a.kind == kItemLocation && usable_label(b) && cur && b.sym->section == cur) {
    make_const(idx, cur->location - b.sym->value, false);
  } else if (a.kind == kItemLocation && b.kind == kItemLocation) {
    make_const(idx, 0, false);
  }
}

// The regrouping of (x op1 b) op2 c; true when the node was reshaped and
// evaluated again.
bool regroup(int idx) {
  // Copied by value because add_node below can reallocate the vector. The references that follow
  // are used only before that call.
  Node n = g_ev->nodes[static_cast<size_t>(idx)];
  const uint32_t op2 = op_of(n);
  const Node& L = g_ev->nodes[static_cast<size_t>(n.left)];
  const Node& C = g_ev->nodes[static_cast<size_t>(n.right)];
  if (is_leaf(L) || is_unary(op_of(L)) || !is_leaf(C)) return false;
  const uint32_t op1 = op_of(L);
  const int x = L.left;
  const int b = L.right;
  const int c = n.right;
  const Node& B = g_ev->nodes[static_cast<size_t>(b)];
  const Node& X = g_ev->nodes[static_cast<size_t>(x)];
  if (!is_leaf(B)) return false;
  if (op1 != kOpAdd && op1 != kOpSub) return false;
  const bool bc_const = is_const(B.item) && is_const(C.item);
  const bool bc_loc = B.item.kind == kItemLocation && C.item.kind == kItemLocation;
  // The constant or location at the far left meets c directly: (5 - label) - 3 becomes (5 - 3) -
  // label, that is 2 - label. Likewise (location + 4) - location becomes 0 + 4.
  if ((is_leaf(X) && is_const(X.item) && is_const(C.item)) ||
      (is_leaf(X) && X.item.kind == kItemLocation && C.item.kind == kItemLocation &&
       is_const(B.item) && op2 == kOpSub)) {
    // (x op2 c) op1 b
    const int inner = add_node(op_item(op2), x, c);
    g_ev->nodes[static_cast<size_t>(idx)] = Node{op_item(op1), inner, b};
  } else if (op1 == kOpAdd && (bc_const || (bc_loc && op2 == kOpSub))) {
    // x + (b op2 c)
    const int inner = add_node(op_item(op2), b, c);
    g_ev->nodes[static_cast<size_t>(idx)] = Node{op_item(kOpAdd), x, inner};
  } else if (op1 == kOpSub && bc_const) {
    // x + ((-b) op2 c)
    Node& nb = g_ev->nodes[static_cast<size_t>(b)];
    // Negating b allows the outer operator to become an addition: label - 4 + 6 turns into label +
    // (-4 + 6), which is label + 2. The negated constant is marked signed.
    EXPRfold_unary(nb.item, kOpNeg);
    const int inner = add_node(op_item(op2), b, c);
    g_ev->nodes[static_cast<size_t>(idx)] = Node{op_item(kOpAdd), x, inner};
  } else if (op1 == kOpSub && bc_loc && op2 == kOpAdd) {
    // x + (b - c)
    const int inner = add_node(op_item(kOpSub), b, c);
    g_ev->nodes[static_cast<size_t>(idx)] = Node{op_item(kOpAdd), x, inner};
  } else {
    return false;
  }
  const Node reshaped = g_ev->nodes[static_cast<size_t>(idx)];
  // The new inner node has not been evaluated yet, so both children are walked before folding is
  // tried again.
  eval_node(reshaped.left, static_cast<int>(op_of(reshaped)));
  eval_node(reshaped.right, static_cast<int>(op_of(reshaped)));
  if (g_ev->stop) return true;
  const Node& after = g_ev->nodes[static_cast<size_t>(idx)];
  const Node& nl = g_ev->nodes[static_cast<size_t>(after.left)];
  const Node& nr = g_ev->nodes[static_cast<size_t>(after.right)];
  if (!is_leaf(nr)) return true;
  if (!is_leaf(nl)) {
    // Folding on the right may have produced a constant that now meets another sum on the left, so
    // chains such as label + 1 + 2 + 3 collapse step by step. The return value doesn't matter,
    // because this node was already reshaped.
    regroup(idx);
    return true;
  }
  fold_leaves(idx);
  return true;
}

// Accepts only a section symbol as operand. For a dummy section the operator becomes the section's
// size; for other sections it stays in the list unfolded.
void eval_sizeof(int idx) {
  Node& n = g_ev->nodes[static_cast<size_t>(idx)];
  const Node& opnd = g_ev->nodes[static_cast<size_t>(n.left)];
  if (!is_leaf(opnd) || opnd.item.kind != kItemSymbol || !opnd.item.sym) {
    set_error(kExprErrSizeof, is_leaf(opnd) ? "absolute value" : EXPRop_text(op_of(opnd)));
    return;
  }
  const AsmSymbol* s = opnd.item.sym;
  if (s->kind != kSymSection) {
    set_error((s->flags & kSymFlagImport) ? kExprErrSizeofSym : kExprErrSizeof, TXTstr(s->name));
    return;
  }
  if (!s->section || s->section->type != kSecDummy) return;
  // Before kPhaseOSY the size may still grow, so the record is marked forward and the current
  // statement deferred instead of folding a provisional value.
  if (g_run.phase >= kPhaseOSY) {
    make_const(idx, s->section->size, false);
  } else {
    g_ev->record->flags |= kExprForward;
    g_ev->record->state = 1;
    if (StmtNode* node = STMcurrent()) node->deferred = 1;
  }
}

// Works bottom-up: children first, then regrouping, then folding. A node whose operands don't both
// become leaves keeps its operator and is written out again by emit.
void eval_node(int idx, int parent_op) {
  if (g_ev->stop) return;
  Node n = g_ev->nodes[static_cast<size_t>(idx)];
  if (is_leaf(n)) {
    resolve(g_ev->nodes[static_cast<size_t>(idx)], parent_op);
    return;
  }
  const uint32_t op = op_of(n);
  eval_node(n.left, static_cast<int>(op));
  if (!is_unary(op)) eval_node(n.right, static_cast<int>(op));
  if (g_ev->stop) return;
  // Read again because evaluating the children may have reallocated the vector and changed nodes.
  n = g_ev->nodes[static_cast<size_t>(idx)];
  if (is_unary(op)) {
    Node& child = g_ev->nodes[static_cast<size_t>(n.left)];
    if (op == kOpSizeof) {
      eval_sizeof(idx);
    } else if ((op <= kOpNeg || op == kOpHi || op == kOpLo) && is_leaf(child) && is_const(child.item)) {
      ExprItem a = child.item;
      EXPRfold_unary(a, op);
      g_ev->nodes[static_cast<size_t>(idx)] = Node{a, -1, -1};
    }
    return;
  }
  // A true result means that the node has already been evaluated in its new shape, so it must not
  // be folded a second time.
  if ((op == kOpAdd || op == kOpSub) && regroup(idx)) return;
  n = g_ev->nodes[static_cast<size_t>(idx)];
  if (!is_leaf(g_ev->nodes[static_cast<size_t>(n.left)]) || !is_leaf(g_ev->nodes[static_cast<size_t>(n.right)]))
    return;
  fold_leaves(idx);
}

// Writes operands before their operator, the order that build reads. End marks are cleared here,
// and store sets the one that counts.
void emit(int idx, std::vector<ExprItem>& out) {
  const Node& n = g_ev->nodes[static_cast<size_t>(idx)];
  if (!is_leaf(n)) {
    emit(n.left, out);
    if (n.right >= 0) emit(n.right, out);
  }
  ExprItem i = n.item;
  i.last = 0;
  out.push_back(i);
}

// Builds the tree of a postfix list; -1 when it is malformed.
int build(const std::vector<ExprItem>& items, std::vector<int>& stack) {
  stack.clear();
  for (const ExprItem& i : items) {
    if (i.kind != kItemOperator) {
      stack.push_back(add_node(i, -1, -1));
      continue;
    }
    const uint32_t op = i.w[0];
    if (is_unary(op)) {
      if (stack.empty()) return -1;
      const int a = stack.back();
      stack.back() = add_node(i, a, -1);
    } else {
      if (stack.size() < 2) return -1;
      const int b = stack.back();
      stack.pop_back();
      const int a = stack.back();
      stack.back() = add_node(i, a, b);
    }
  }
  return stack.size() == 1 ? stack[0] : -1;
}

// Copies up to and including the end mark. A list without one is cut at 255 items, the same limit
// as in AMexp_length.
void to_vector(const ExprItem* items, std::vector<ExprItem>& v) {
  v.clear();
  if (!items) return;
  uint32_t n = 0;
  while (!items[n].last && n < 254) ++n;
  v.assign(items, items + n + 1);
}

// The working vectors of an evaluation, kept between evaluations so that
// they keep their capacity; an evaluation started while one is going on
// takes its own.
struct Scratch {
  std::vector<ExprItem> parsed;
  std::vector<ExprItem> result;
  std::vector<Node> nodes;
  std::vector<int> stack;
  bool busy = false;
};
Scratch g_scratch;

// Marks exactly the last item, whatever marks the copied items had. The destination must have room
// for the whole vector.
void store(ExprItem* dst, const std::vector<ExprItem>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    dst[i] = v[i];
    dst[i].last = i + 1 == v.size() ? 1 : 0;
  }
}

// Sign simplification of the parsed list, kept in the record; false when
// the list has no sign to simplify.
bool simplify_signs(std::vector<ExprItem>& v) {
  const bool signs = std::any_of(v.begin(), v.end(), [](const ExprItem& it) {
    return it.kind == kItemOperator && (it.w[0] == kOpPlus || it.w[0] == kOpNeg);
  });
  if (!signs) return false;
  auto is_op = [&](size_t i, uint32_t op) { return i < v.size() && v[i].kind == kItemOperator && v[i].w[0] == op; };
  size_t i = 0;
  while (i < v.size()) {
    if (is_op(i, kOpPlus)) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (is_op(i, kOpNeg)) {
      if (i + 1 >= v.size()) break;
      if (is_op(i + 1, kOpPlus)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        continue;
      }
      if (is_op(i + 1, kOpNeg)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        continue;
      }
      if (is_op(i + 1, kOpAdd)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        v[i].w[0] = kOpSub;
        continue;
      }
      if (is_op(i + 1, kOpSub)) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        v[i].w[0] = kOpAdd;
        continue;
      }
    }
    ++i;
  }
  return true;
}

// Falls back to the parsed list when no separate result exists.
ExprItem* work_list(ExprRecord* r) { return r->work ? r->work : r->items; }

bool is_operator(const ExprItem& i, uint32_t op) { return i.kind == kItemOperator && i.w[0] == op; }

// The result list of a record as one item: what the general evaluation
// stores and marks for a one-item result.
void store_single(ExprRecord* record, const ExprItem& item) {
  // An aliased result list belongs to items, so it is only detached. Deleting it below would free
  // the parsed list.
  if (record->work == record->items) {
    record->work = nullptr;
    record->work_count = 0;
  }
  if (!record->work || record->work_count < 1) {
    delete[] record->work;
    record->work = new ExprItem[1]();
    record->work_count = 1;
  }
  record->work[0] = item;
  record->work[0].last = 1;
  if (item.kind == kItemSymbol) {
    record->state = 1;
    if (SYMnot_yet_defined(item.sym)) record->flags |= kExprForward;
    record->flags |= kExprLabel | kExprNotAbsolute;
  }
}

// A branch target whose label does not fold against the location (defined
// later, in another section, or imported) in a relocatable section: the
// general evaluation leaves the list as it is, marked forward when the
// label is defined later.
void store_target(ExprRecord* record) {
  // The five items are label, location, "-", constant, "-".
  constexpr uint8_t kTarget = 5;
  if (record->work == record->items) {
    record->work = nullptr;
    record->work_count = 0;
  }
  if (!record->work || record->work_count < kTarget) {
    delete[] record->work;
    record->work = new ExprItem[kTarget]();
    record->work_count = kTarget;
  }
  for (uint32_t i = 0; i < kTarget; ++i) {
    record->work[i] = record->items[i];
    record->work[i].last = i + 1 == kTarget ? 1 : 0;
  }
  record->state = 1;
  if (SYMnot_yet_defined(record->items[0].sym)) record->flags |= kExprForward;
  record->flags |= kExprLabel | kExprNotAbsolute;
}

// The evaluation of the common operand shapes without the working tree: a
// label alone, and a label minus the location minus a constant (a branch
// target) in a relocatable section. Gives the result the general evaluation
// gives; false, with the record untouched, for any other list.
bool eval_common(ExprRecord* record) {
  const ExprItem* it = record->items;
  const ExprItem& a = it[0];
  if (a.kind != kItemSymbol || !a.sym || a.sym->kind != kSymLabel) return false;
  // A lone label needs no folding. Its flags and state are reset first, because store_single sets
  // them again for the symbol.
  if (a.last) {
    record->state = 0;
    record->flags &= static_cast<uint8_t>(~(kExprNotAbsolute | kExprLabel | kExprUndefined | kExprSection | kExprError));
    store_single(record, a);
    return true;
  }
  // Each end mark is tested before the next item is read, so a shorter list is never read past its
  // end.
  if (it[1].last || it[1].kind != kItemLocation || it[2].last || !is_operator(it[2], kOpSub) || it[3].last ||
      it[3].kind != kItemConst || !it[4].last || !is_operator(it[4], kOpSub))
    return false;
  const AsmSection* cur = SECcurrent();
  if (!cur || !cur->relocatable) return false;
  record->state = 0;
  record->flags &= static_cast<uint8_t>(~(kExprNotAbsolute | kExprLabel | kExprUndefined | kExprSection | kExprError));
  // The difference can fold only against the location of the current section, so a label that is
  // not usable or lies elsewhere keeps the whole list.
  if (!usable_label(a) || a.sym->section != cur) {
    store_target(record);
    return true;
  }
  ExprItem c;
  // With the label at 0x120, the location at 0x100 and a constant of 4 the result is 0x1C. A
  // target behind the location wraps to a large unsigned word.
  set32(c, a.sym->value - cur->location - it[3].w[0], it[3].is_signed != 0);
  store_single(record, c);
  return true;
}

}  // namespace

// ---- Folding ----

void EXPRlogical_xor32(ExprItem& a, const ExprItem& b) { set32(a, (a.w[0] != 0) != (b.w[0] != 0), false); }

void EXPRlogical_not64(ExprItem& a) { set32(a, (a.w[1] | a.w[2]) == 0 ? 1 : 0, false); }

void EXPRclear64(ExprItem& a) { a.w[1] = a.w[2] = 0; }

// Widens both operands to 64 bits, overwrites a with a 32-bit 1 or 0, and returns the three-way
// order. An operator that is not a comparison gives 0.
int EXPRcompare(ExprItem& a, const ExprItem& b, uint32_t op, bool is_signed) {
  const I64Value x = as64(a, is_signed);
  const I64Value y = as64(b, is_signed);
  const int r = is_signed ? I64scmp(x, y) : I64cmp(x, y);
  bool v = false;
  switch (op) {
    case kOpLt: v = r == -1; break;
    case kOpLe: v = r < 1; break;
    case kOpGt: v = r == 1; break;
    case kOpGe: v = r >= 0; break;
    case kOpEq: v = r == 0; break;
    case kOpNe: v = r != 0; break;
    default: break;
  }
  set32(a, v ? 1 : 0, false);
  return r;
}

void EXPRlogical64(ExprItem& a, const ExprItem& b, uint32_t op) {
  const bool x = nonzero(a);
  const bool y = nonzero(b);
  bool v = false;
  if (op == kOpLogAnd) v = x && y;
  if (op == kOpLogOr) v = x || y;
  if (op == kOpEor) v = x != y;
  set32(a, v ? 1 : 0, false);
}

// A negation marks its result signed, which later selects signed division, shifts and comparisons.
// An operator without a case leaves the item unchanged.
void EXPRfold_unary(ExprItem& a, uint32_t op) {
  if (a.kind == kItemConst64) {
    const I64Value v{a.w[0], a.w[1], a.w[2]};
    switch (op) {
      case kOpNot: EXPRlogical_not64(a); break;
      case kOpCompl: set64(a, I64not(v), false); break;
      case kOpNeg: set64(a, I64neg(v), true); break;
      default: break;
    }
    return;
  }
  switch (op) {
    case kOpNot: set32(a, a.w[0] == 0 ? 1 : 0, false); break;
    case kOpCompl: set32(a, ~a.w[0], false); break;
    case kOpNeg: set32(a, 0u - a.w[0], true); break;
    default: break;
  }
}

// The result replaces a, and the return value is 0 or an error code. One signed operand makes the
// whole operation signed: -8 / 2 gives -4, whereas the same bits taken as unsigned would give
// 0x7FFFFFFC.
int EXPRfold_binary(ExprItem& a, const ExprItem& b, uint32_t op) {
  const bool sgn = a.is_signed || b.is_signed;
  if (a.kind == kItemConst && b.kind == kItemConst) {
    const uint32_t x = a.w[0];
    const uint32_t y = b.w[0];
    const auto sx = static_cast<int32_t>(x);
    const auto sy = static_cast<int32_t>(y);
    switch (op) {
      case kOpMul: set32(a, x * y, sgn); return 0;
      case kOpDiv:
      case kOpMod: {
        if (y == 0) {
          set32(a, 0, sgn);
          return kExprErrDivZero;
        }
        uint32_t r;
        if (sgn) {
          // Computed in 64 bits because -2147483648 / -1 overflows a 32-bit signed division;
          // narrowed again, the quotient is 0x80000000.
          const int64_t q = op == kOpDiv ? static_cast<int64_t>(sx) / sy : static_cast<int64_t>(sx) % sy;
          r = static_cast<uint32_t>(q);
        } else {
          r = op == kOpDiv ? x / y : x % y;
        }
        set32(a, r, sgn);
        return 0;
      }
      case kOpAdd: set32(a, x + y, sgn); return 0;
      case kOpSub: set32(a, x - y, sgn); return 0;
      // C++ leaves a shift by the full width or more undefined, so counts from 32 upward give 0
      // explicitly.
      case kOpShl: set32(a, y >= 32 ? 0 : x << y, sgn); return 0;
      case kOpShr:
        if (sgn) {
          set32(a, sy >= 32 ? 0 : static_cast<uint32_t>(sx >> (y & 31u)), sgn);
        } else {
          set32(a, y >= 32 ? 0 : x >> y, sgn);
        }
        return 0;
      // Comparisons, bitwise and logical operators give an unsigned result even when an operand
      // was signed. Signedness still decides the order here: -1 < 1 is true as signed but false as
      // unsigned.
      case kOpLt: set32(a, sgn ? sx < sy : x < y, false); return 0;
      case kOpLe: set32(a, sgn ? sx <= sy : x <= y, false); return 0;
      case kOpGt: set32(a, sgn ? sx > sy : x > y, false); return 0;
      case kOpGe: set32(a, sgn ? sx >= sy : x >= y, false); return 0;
      case kOpEq: set32(a, x == y, false); return 0;
      case kOpNe: set32(a, x != y, false); return 0;
      case kOpAnd: set32(a, x & y, false); return 0;
      case kOpXor: set32(a, x ^ y, false); return 0;
      case kOpOr: set32(a, x | y, false); return 0;
      case kOpLogAnd: set32(a, x && y, false); return 0;
      case kOpLogOr: set32(a, x || y, false); return 0;
      case kOpEor: EXPRlogical_xor32(a, b); return 0;
      default: return 0;
    }
  }
  // Reached when at least one operand is 64-bit. A 32-bit partner is sign-extended if either side
  // is signed, otherwise zero-extended.
  const I64Value x = as64(a, sgn);
  const I64Value y = as64(b, sgn);
  // Capped at 65, past the full width of 64, so that a huge count can't turn into a small or
  // negative one in the narrowing cast.
  auto shift_count = [&]() -> int32_t {
    if (b.kind == kItemConst64) return b.w[2] != 0 || b.w[1] > 65 ? 65 : static_cast<int32_t>(b.w[1]);
    return b.w[0] > 65 ? 65 : static_cast<int32_t>(b.w[0]);
  };
  I64Value r{};
  switch (op) {
    case kOpMul: r = I64mul(x, y); break;
    case kOpDiv: r = sgn ? I64sdiv(x, y) : I64div(x, y); break;
    case kOpMod: r = sgn ? I64srem(x, y) : I64rem(x, y); break;
    case kOpAdd: r = sgn ? I64add_signed(x, y) : I64add(x, y); break;
    case kOpSub: r = I64sub(x, y); break;
    case kOpShl: r = I64shl(x, shift_count()); break;
    case kOpShr: r = sgn ? I64sar(x, shift_count()) : I64shr(x, shift_count()); break;
    case kOpAnd: set64(a, I64and(x, y), false); return 0;
    case kOpXor: set64(a, I64xor(x, y), false); return 0;
    case kOpOr: set64(a, I64or(x, y), false); return 0;
    case kOpLt: case kOpLe: case kOpGt: case kOpGe: case kOpEq: case kOpNe: {
      ExprItem wide;
      set64(wide, x, sgn);
      EXPRcompare(wide, b, op, sgn);
      a = wide;
      return 0;
    }
    case kOpLogAnd: case kOpLogOr: case kOpEor: EXPRlogical64(a, b, op); return 0;
    default: return 0;
  }
  // Division by zero is the one status reported to the caller. For other results the status word
  // is cleared before the value is stored.
  if ((op == kOpDiv || op == kOpMod) && r.status == kI64DivZero) {
    set64(a, I64Value{}, sgn);
    return kExprErrDivZero;
  }
  r.status = 0;
  set64(a, r, sgn);
  return 0;
}

// ---- Evaluation ----

int AMexp_eval(ExprRecord* record) {
  g_last_kind = 0;
  g_last_error = 0;
  g_current_record = record;
  if (!record || !record->items) return 0;
  const uint32_t parsed_len = AMexp_length(record->items);
  if (!record->symbolic && parsed_len == 1) {
    if (g_run.phase == kPhaseBE) {
      if (!record->work) {
        // The result list may point at the parsed list to save an allocation. Code that frees or
        // writes work has to check for this.
        record->work = record->items;
        record->work_count = 1;
      }
      return 0;
    }
    if (g_run.phase == kPhaseOSY && record->work == record->items) return 0;
    // A plain constant is its own value in the output phases too: the
    // parsed item serves as the result, and no result list is made.
    if (g_run.phase >= kPhaseOBJ && record->items[0].kind == kItemConst &&
        (!record->work || record->work == record->items)) {
      record->work = record->items;
      record->work_count = 1;
      record->state = 0;
      record->flags &= static_cast<uint8_t>(~(kExprNotAbsolute | kExprLabel | kExprUndefined | kExprSection | kExprError));
      return 0;
    }
  }
  // On success the operand is noted just as after a general evaluation, so both paths look alike
  // to the statement.
  if (eval_common(record)) {
    STMnote_operand(*record);
    return 0;
  }
  record->state = 0;
  // kExprForward is not among the cleared flags; AMexp_kind looks at it only before kPhaseOSY.
  record->flags &= static_cast<uint8_t>(~(kExprNotAbsolute | kExprLabel | kExprUndefined | kExprSection | kExprError));
  if (record->work == record->items) {
    record->work = nullptr;
    record->work_count = 0;
  }
  std::optional<Scratch> own;
  // The shared vectors are taken only when no evaluation is using them, since a nested one would
  // overwrite its tree.
  Scratch& sc = g_scratch.busy ? own.emplace() : g_scratch;
  sc.busy = true;
  std::vector<ExprItem>& parsed = sc.parsed;
  to_vector(record->items, parsed);
  // The list goes back into the record when it changed: signs simplified,
  // or the end mark set on a list that had none.
  bool changed = simplify_signs(parsed) || !parsed.back().last;
  if (parsed.empty()) {
    parsed.push_back(ExprItem{});
    parsed[0].kind = kItemConst;
    changed = true;
  }
  if (changed) store(record->items, parsed);

  sc.nodes.clear();
  Eval ev{record, sc.nodes};
  g_ev = &ev;
  const int root = build(parsed, sc.stack);
  std::vector<ExprItem>& result = sc.result;
  result.clear();
  if (root < 0) {
    set_error(kExprErrToken, nullptr);
    // A malformed list is handed on unchanged, so the record still gets a result list with an end
    // mark.
    result = parsed;
  } else {
    eval_node(root, -1);
    emit(root, result);
  }
  if (ev.met_undefined) record->warned |= 1;
  g_ev = nullptr;

  // The old buffer is reused when it is large enough. The count fits in 8 bits because folding and
  // regrouping never lengthen a list that is cut at 255 items.
  if (!record->work || record->work_count < result.size()) {
    delete[] record->work;
    record->work = new ExprItem[result.size()]();
    record->work_count = static_cast<uint8_t>(result.size());
  }
  store(record->work, result);

  // The flags describe what survived folding: a symbol or location that cancelled out leaves no
  // trace, so a label difference within one section ends with state 0 and counts as absolute.
  for (const ExprItem& i : result) {
    if (i.kind == kItemLocation) {
      record->flags |= kExprNotAbsolute;
      record->state = 1;
    } else if (i.kind == kItemSymbol && i.sym) {
      record->state = 1;
      const AsmSymbol* s = i.sym;
      if (SYMnot_yet_defined(s)) record->flags |= kExprForward;
      if (s->kind == kSymUndefined || s->kind == kSymImport) record->flags |= kExprUndefined | kExprNotAbsolute;
      if (s->kind == kSymLabel) record->flags |= kExprLabel | kExprNotAbsolute;
      if (s->kind == kSymSection || s->kind == kSymGroup) record->flags |= kExprSection | kExprNotAbsolute;
    }
  }
  g_last_error = ev.error;
  sc.busy = false;
  // A division by zero has a usable value of 0, so its operand is still noted. Other errors leave
  // the operand out.
  if (ev.error == 0 || ev.error == kExprErrDivZero) STMnote_operand(*record);
  return ev.error;
}

// The tests are ordered: state 0 wins over every flag, and several symbolic parts or an undefined
// symbol make the record complex before its shape is examined. The answer is also kept for
// AMexp_last_kind.
int AMexp_kind(ExprRecord* record) {
  int k = kExpComplex;
  const ExprItem* w = record ? work_list(record) : nullptr;
  if (!record || !w) {
    k = kExpAbsolute;
  } else if (record->state == 0) {
    k = kExpAbsolute;
  } else if (record->symbolic_count >= 2 || (record->flags & kExprUndefined)) {
    k = kExpComplex;
  } else if ((record->flags & kExprForward) && g_run.phase < kPhaseOSY) {
    k = kExpForward;
  } else {
    const uint32_t n = AMexp_length(w);
    if (n == 1) {
      k = kExpReloc;
    } else if (n == 3 && w[1].kind != kItemOperator && !w[1].last && w[0].kind != kItemOperator &&
               w[2].last && w[2].kind == kItemOperator) {
      const uint32_t op = w[2].w[0];
      if ((w[0].kind == kItemSymbol || w[0].kind == kItemLocation) && (op == kOpAdd || op == kOpSub)) {
        k = kExpReloc;
      } else if (is_const(w[0]) && op == kOpAdd) {
        k = kExpReloc;
      }
    }
  }
  g_last_kind = k;
  return k;
}

int AMexp_last_kind() { return g_last_kind; }

// Sums the offset while scanning the list once, without interpreting the operators fully, so it
// suits the short shapes that AMexp_kind calls relocatable. For "label 4 -" with label at 0x10 it
// returns 0xC and the label's section.
uint32_t AMexp_reloc(ExprRecord* record, AsmSection** section, uint32_t* kind) {
  if (kind) *kind = 3;
  if (section) *section = nullptr;
  const ExprItem* w = record ? work_list(record) : nullptr;
  if (!w) return 0;
  const uint32_t n = AMexp_length(w);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const ExprItem& it = w[i];
    if (it.kind == kItemConst) {
      // Subtracted only when it is the right operand of a "-".
      const bool minus = i + 1 < n && w[i + 1].kind == kItemOperator && w[i + 1].w[0] == kOpSub && i > 0;
      offset = minus ? offset - it.w[0] : offset + it.w[0];
    } else if (it.kind == kItemSymbol && it.sym) {
      // Other symbols, such as imported ones, add nothing to the offset but still set the section.
      if (it.sym->kind == kSymLabel || it.sym->kind == kSymAbsLabel) offset += it.sym->value;
      if (section) *section = it.sym->section;
    } else if (it.kind == kItemLocation) {
      const AsmSection* s = SECcurrent();
      if (s) offset += s->location;
      if (section) *section = SECcurrent();
    }
  }
  return offset;
}

void AMexp_setconst(ExprRecord* record, uint32_t value) {
  // With an aliased list the write would destroy the parsed item, so the call is ignored.
  if (!record || (record->work && record->work == record->items)) return;
  if (!record->work) {
    record->work = new ExprItem[1]();
    record->work_count = 1;
  }
  record->work[0] = ExprItem{};
  set32(record->work[0], value, false);
  record->work[0].last = 1;
}

// Returns 1 and stores the value only for an absolute result. An error, including division by
// zero, gives 0 and leaves *value untouched.
int AMexp_absval(ExprRecord* record, uint32_t* value) {
  if (AMexp_eval(record) != 0) return 0;
  return AMexp_value_of(record, value);
}

// Classifies without evaluating, so the record must already have been evaluated. An absolute
// record without any list yields 0.
int AMexp_value_of(ExprRecord* record, uint32_t* value) {
  if (AMexp_kind(record) != kExpAbsolute) return 0;
  const ExprItem* w = work_list(record);
  if (value) *value = w ? w[0].w[0] : 0;
  return 1;
}

// Counts up to and including the end mark, and stops at 255 if there is none.
uint32_t AMexp_length(const ExprItem* items) {
  if (!items) return 0;
  uint32_t n = 0;
  while (n < 255) {
    if (items[n++].last) break;
  }
  return n;
}

// Appends n cleared slots, moves the end mark to the last of them and returns the first. The
// pointer holds only until the list grows again, and n must be at least 1.
ExprItem* AMexp_grow(ExprRecord* record, int list, uint32_t n) {
  ExprItem*& items = list == 0 ? record->items : record->work;
  uint8_t& capacity = list == 0 ? record->slot_count : record->work_count;
  const uint32_t used = AMexp_length(items);
  if (used + n > capacity || !items) {
    auto* fresh = new ExprItem[used + n]();
    if (items) std::copy(items, items + used, fresh);
    // The parsed list is about to be freed, so a result pointer to the same memory has to go
    // first.
    if (list == 0 && record->work == record->items) record->work = nullptr;
    delete[] items;
    items = fresh;
    capacity = static_cast<uint8_t>(used + n);
  }
  if (used > 0) items[used - 1].last = 0;
  for (uint32_t i = used; i < used + n; ++i) items[i] = ExprItem{};
  items[used + n - 1].last = 1;
  return &items[used];
}

namespace {
ExprItem* builder_slots(ExprRecord* record, uint32_t n) {
  if (record->work == record->items) {
    record->work = nullptr;
    record->work_count = 0;
  }
  // Extends the evaluated list when there is a separate one, otherwise the parsed list. Either way
  // the record is marked as built, which AMexp_drop requires.
  ExprItem* at = AMexp_grow(record, record->work ? 1 : 0, n);
  record->flags |= kExprBuilt | kExprNotAbsolute;
  record->state = 1;
  return at;
}
}  // namespace

// Appends the location and then op, which for a subtraction turns "label" into "label location -".
// Following it with AMexp_add_const for a subtraction gives the five-item shape that eval_common
// recognises.
void AMexp_minus_pc(ExprRecord* record, uint32_t op) {
  ExprItem* at = builder_slots(record, 2);
  at[0].kind = kItemLocation;
  at[1].kind = kItemOperator;
  at[1].w[0] = op;
  ++record->symbolic_count;
}

// The constant is not symbolic, so symbolic_count stays as it is and the kind is not pushed
// towards complex.
void AMexp_add_const(ExprRecord* record, uint32_t op, uint32_t value) {
  ExprItem* at = builder_slots(record, 2);
  at[0].kind = kItemConst;
  at[0].w[0] = value;
  at[1].kind = kItemOperator;
  at[1].w[0] = op;
}

void AMexp_add_symbol(ExprRecord* record, uint32_t op, AsmSymbol* sym) {
  ExprItem* at = builder_slots(record, 2);
  at[0].kind = kItemSymbol;
  at[0].sym = sym;
  at[1].kind = kItemOperator;
  at[1].w[0] = op;
  ++record->symbolic_count;
}

// Undoes appended items on the parsed list and always leaves at least one: dropping 2 from "label
// location - 4 -" leaves "label location -". Records not extended by a builder are left alone.
void AMexp_drop(ExprRecord* record, uint32_t n) {
  if (!(record->flags & kExprBuilt)) return;
  const uint32_t len = AMexp_length(record->items);
  if (len <= n) return;
  for (uint32_t i = len - n; i < len; ++i) {
    const uint8_t k = record->items[i].kind;
    // Keeps the count in step with the removed symbols and locations; the guard stops it from
    // wrapping below 0.
    if ((k == kItemSymbol || k == kItemLocation) && record->symbolic_count > 0) --record->symbolic_count;
    record->items[i] = ExprItem{};
  }
  record->items[len - n - 1].last = 1;
  if (record->symbolic_count == 0) {
    record->flags &= static_cast<uint8_t>(~(kExprNotAbsolute | kExprLabel | kExprUndefined));
  } else if (!record->work) {
    record->state = 1;
  }
}

// The caller owns the copy and frees it with delete[]. An empty list gives null and a count of 0.
ExprItem* AMexp_copyitems(const ExprItem* items, uint32_t* count) {
  const uint32_t n = AMexp_length(items);
  if (count) *count = n;
  if (n == 0) return nullptr;
  auto* copy = new ExprItem[n]();
  std::copy(items, items + n, copy);
  return copy;
}

// Returns the item that moved into pos, or null when the tail was removed or pos lies outside the
// list. The buffer keeps its size, and vacated slots are cleared.
ExprItem* AMexp_remove(ExprItem* items, uint32_t count, uint32_t pos, uint32_t n) {
  if (!items || pos >= count) return nullptr;
  // Comparing with count - pos avoids an overflow of pos + n. The end mark was cut off with the
  // tail, so it is set again on the item before pos.
  if (n >= count - pos) {
    for (uint32_t i = pos; i < count; ++i) items[i] = ExprItem{};
    if (pos > 0) items[pos - 1].last = 1;
    return nullptr;
  }
  std::copy(items + pos + n, items + count, items + pos);
  for (uint32_t i = count - n; i < count; ++i) items[i] = ExprItem{};
  return &items[pos];
}

}  // namespace kzasm
