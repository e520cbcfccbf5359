// Constant expressions of #if, #elif, #set and #repeat: 32-bit values with
// a signed flag, evaluated by operator precedence over the tokens of the
// directive scanner. Names that are no macros count as 0.
#include <cstdint>

#include "pp_internal.h"

namespace kzasm::pp {

namespace {

// Bounds the operand stack and the operator stack separately; a push that finds its stack full
// gives error 101.
inline constexpr size_t kStackLimit = 64;

// The bits stay in v whatever the sign; s only selects how division, right shift and ordering read
// them, and what the caller is told.
struct Value {
  uint32_t v = 0;
  bool s = false;
};

enum Op : int {
  kOpNot, kOpCompl, kOpPlus, kOpNeg,  // unary
  kOpMul, kOpDiv, kOpMod, kOpAdd, kOpSub, kOpShl, kOpShr, kOpLt, kOpLe, kOpGt, kOpGe,
  kOpEq, kOpNe, kOpAnd, kOpXor, kOpOr, kOpLAnd, kOpLOr,
  kOpParen,
};

// A lower level binds tighter. The open parenthesis falls to 99, but the reducing loops stop at it
// by name before comparing levels.
int level_of(Op op) {
  switch (op) {
    case kOpNot: case kOpCompl: case kOpPlus: case kOpNeg: return 1;
    case kOpMul: case kOpDiv: case kOpMod: return 3;
    case kOpAdd: case kOpSub: return 4;
    case kOpShl: case kOpShr: return 5;
    case kOpLt: case kOpLe: case kOpGt: case kOpGe: return 6;
    case kOpEq: case kOpNe: return 7;
    case kOpAnd: return 8;
    case kOpXor: return 9;
    case kOpOr: return 10;
    case kOpLAnd: return 11;
    case kOpLOr: return 12;
    default: return 99;
  }
}

// The binary operator of a token, or -1.
int binary_op(int kind) {
  switch (kind) {
    case '*': return kOpMul;
    case '/': return kOpDiv;
    case '%': return kOpMod;
    case '+': return kOpAdd;
    case '-': return kOpSub;
    case kTkShl: return kOpShl;
    case kTkShr: return kOpShr;
    case '<': return kOpLt;
    case kTkLe: return kOpLe;
    case '>': return kOpGt;
    case kTkGe: return kOpGe;
    case kTkEq: return kOpEq;
    case kTkNe: return kOpNe;
    case '&': return kOpAnd;
    case '^': return kOpXor;
    case '|': return kOpOr;
    case kTkAndAnd: return kOpLAnd;
    case kTkOrOr: return kOpLOr;
    default: return -1;
  }
}

// Minus always marks its result signed, even for 0, while ! and ~ drop the mark. The subtraction
// from 0u wraps instead of overflowing.
Value apply_unary(Op op, Value a) {
  switch (op) {
    case kOpNot: return {a.v == 0 ? 1u : 0u, false};
    case kOpCompl: return {~a.v, false};
    case kOpPlus: return a;
    default: return {0u - a.v, true};
  }
}

// One signed operand makes the operation signed: -1 < 1 gives 1, but 0xFFFFFFFF < 1 gives 0.
// Comparisons, bitwise and logical operators return unsigned results.
Value apply_binary(Op op, Value a, Value b) {
  const bool s = a.s || b.s;
  const auto sa = static_cast<int32_t>(a.v), sb = static_cast<int32_t>(b.v);
  switch (op) {
    case kOpMul: return {a.v * b.v, s};
    case kOpDiv:
    case kOpMod: {
      // Both operands are worked out before && or || is applied, so 0 && 1/0 still gets here; the
      // result 0 lets evaluation go on.
      if (b.v == 0) {
        PPwarn(1, 103, "");
        return {0, s};
      }
      if (s) {
        // This quotient does not fit in 32 bits and the C++ division would be undefined, so the
        // dividend is returned unchanged, with remainder 0.
        if (sa == INT32_MIN && sb == -1) return {op == kOpDiv ? a.v : 0u, s};
        return {static_cast<uint32_t>(op == kOpDiv ? sa / sb : sa % sb), s};
      }
      return {op == kOpDiv ? a.v / b.v : a.v % b.v, s};
    }
    case kOpAdd: return {a.v + b.v, s};
    // Literals start unsigned, so a difference below zero has to turn signed here: 3 - 5 becomes
    // -2, and 3 - 5 < 0 holds.
    case kOpSub: return {a.v - b.v, s || sa < sb};
    case kOpShl:
    case kOpShr: {
      // The count is tested as signed: 32 and above clear the value, while a negative count passes
      // and is masked, so -1 shifts by 31.
      if (sb >= 32) return {0, s};
      const uint32_t n = b.v & 31;
      if (op == kOpShl) return {a.v << n, s};
      if (s) return {static_cast<uint32_t>(sa >> n), s};
      return {a.v >> n, s};
    }
    case kOpLt: return {(s ? sa < sb : a.v < b.v) ? 1u : 0u, false};
    case kOpLe: return {(s ? sa <= sb : a.v <= b.v) ? 1u : 0u, false};
    case kOpGt: return {(s ? sa > sb : a.v > b.v) ? 1u : 0u, false};
    case kOpGe: return {(s ? sa >= sb : a.v >= b.v) ? 1u : 0u, false};
    case kOpEq: return {a.v == b.v ? 1u : 0u, false};
    case kOpNe: return {a.v != b.v ? 1u : 0u, false};
    case kOpAnd: return {a.v & b.v, false};
    case kOpXor: return {a.v ^ b.v, false};
    case kOpOr: return {a.v | b.v, false};
    case kOpLAnd: return {(a.v != 0 && b.v != 0) ? 1u : 0u, false};
    default: return {(a.v != 0 || b.v != 0) ? 1u : 0u, false};
  }
}

struct Evaluator {
  Value values[kStackLimit];
  size_t nv = 0;
  Op ops[kStackLimit];
  size_t no = 0;

  // Relies on the parser's expect flag to guarantee the operands are present. The right operand
  // lies on top, so it is popped first, and the result replaces the left one.
  void apply_top() {
    const Op op = ops[--no];
    if (level_of(op) == 1) {
      values[nv - 1] = apply_unary(op, values[nv - 1]);
    } else {
      const Value b = values[--nv];
      values[nv - 1] = apply_binary(op, values[nv - 1], b);
    }
  }
};

}  // namespace

// Operator precedence with two stacks. On failure it returns 0 with *failed set and the rest of
// the line skipped; otherwise the token after the expression goes to PPchk_rest_from.
uint32_t PPeval_expr(bool* is_signed, bool* failed) {
  Evaluator e;
  bool expect = true;  // an operand is expected
  int depth = 0;
  bool any = false;
  *is_signed = false;
  *failed = false;
  PpToken t;
  PpToken rest;  // the token that ended the expression, checked as the rest
  // Number 0 fails without a message, for cases where one has already been given.
  auto fail = [&](uint32_t number, const std::string& text) -> uint32_t {
    if (number) PPerror(number, text);
    PPskip_rest();
    *failed = true;
    *is_signed = false;
    return 0;
  };
  for (;;) {
    t = PPscan_token();
    const int k = t.kind;
    // A comma ends the expression even inside parentheses, so (1,2) stops at depth 1 and gives
    // error 106.
    if (k == kTkEnd || k == ',' || (k == ')' && depth == 0)) {
      rest = t;
      break;
    }
    if (k == kTkNumber || k == kTkChar || k == kTkIdent) {
      if (!expect) return fail(107, t.text);
      if (e.nv >= kStackLimit) return fail(101, "");
      e.values[e.nv++] = {k == kTkIdent ? 0u : t.value, false};
      expect = false;
      any = true;
    } else if (k == '(') {
      if (!expect) return fail(107, t.text);
      if (e.no >= kStackLimit) return fail(101, "");
      e.ops[e.no++] = kOpParen;
      ++depth;
      any = true;
    } else if (k == ')') {
      if (expect) return fail(107, t.text);
      while (e.no > 0 && e.ops[e.no - 1] != kOpParen) e.apply_top();
      // Drops the parenthesis itself; an operator in front of it, as in -(1+2), stays stacked
      // until a later reduction.
      if (e.no > 0) --e.no;
      --depth;
    } else if (k == '!' || k == '~' || ((k == '+' || k == '-') && expect)) {
      // Prefix operators are pushed without reducing, so a run such as -~1 applies from the inside
      // out.
      if (!expect) return fail(107, t.text);
      if (e.no >= kStackLimit) return fail(101, "");
      e.ops[e.no++] = k == '!' ? kOpNot : k == '~' ? kOpCompl : k == '+' ? kOpPlus : kOpNeg;
      any = true;
    } else if (binary_op(k) >= 0) {
      if (expect) return fail(107, t.text);
      // Reducing on equal levels groups to the left: 10 - 4 - 3 gives 3. In 2 + 3 * 4 the + has
      // the higher level and waits.
      const Op op = static_cast<Op>(binary_op(k));
      while (e.no > 0 && e.ops[e.no - 1] != kOpParen && level_of(e.ops[e.no - 1]) <= level_of(op)) e.apply_top();
      if (e.no >= kStackLimit) return fail(101, "");
      e.ops[e.no++] = op;
      expect = true;
    } else {
      // Not part of an expression: it ends the expression.
      PPerror(105, t.text);
      // Error 105 alone does not set *failed: a complete expression before the stray token still
      // yields its value.
      rest = PPscan_token();
      if (!any) return fail(0, "");
      if (expect || depth > 0) return fail(0, "");
      while (e.no > 0) e.apply_top();
      *is_signed = e.values[0].s;
      PPchk_rest_from(rest);
      return e.values[0].v;
    }
  }
  // Only an expression with no tokens at all gives 102; a lone ( has set any and gives 107
  // instead.
  if (!any) return fail(102, "");
  if (expect) return fail(107, rest.text);
  if (depth > 0) return fail(106, "')'");
  while (e.no > 0) e.apply_top();
  *is_signed = e.values[0].s;
  PPchk_rest_from(rest);
  return e.values[0].v;
}

}  // namespace kzasm::pp
