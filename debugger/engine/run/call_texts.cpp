// The evaluator's side of a call text: the name is evaluated to an address
// whose function symbol gives the call description, and each argument text
// is evaluated and fitted to its parameter.
#include <cstring>

#include "base/errors.h"
#include "expr/expr.h"
#include "run/target_calls.h"
#include "symbols/names.h"
#include "symbols/units.h"

namespace {

constexpr uint16_t kErrNoSymbol = 17, kErrArguments = 28;

uint8_t nodeKind(const SymbolNode* n) { return n->symKind & 0x7F; }

// The result type's steps: the function's own derived records, a leading
// function step passed over.
const DerivedStep* resultSteps(const SymbolNode* fn) {
  const DerivedStep* s = fn->derived ? fn->derived->first : nullptr;
  if (s && (s->attribute >> 6) == 1) s = s->next;
  return s;
}

bool isParameterLevel(const SymbolNode* n) { return (n->blockFlags & 2) && !(n->blockFlags & 1); }

// Parameter n of the function (kind 7 nodes of its parameter block).
const SymbolNode* parameter(const SymbolNode* fn, uint32_t n) {
  for (const SymbolNode* p = fn->next; p && isParameterLevel(p); p = p->next)
    if (nodeKind(p) == SYMK_PARAMETER && n-- == 0) return p;
  return nullptr;
}

int parameterCount(const UfResolvedCall* call) {
  const auto* fn = static_cast<const SymbolNode*>(call->symbol);
  int count = 0;
  if (fn)
    for (const SymbolNode* p = fn->next; p && isParameterLevel(p); p = p->next)
      if (nodeKind(p) == SYMK_PARAMETER) ++count;
  return count;
}

uint32_t pointerSize(const SymbolNode* fn) {
  if (fn->attributes & 0x08) return 4;
  if (fn->attributes & 0x04) return 2;
  return symHasLongAddresses() ? 4 : 2;
}

int resolve(const char* name, UfResolvedCall* out) {
  TargetAddress at{};
  if (exprTextToAddress(name, &at) != 0) return -1;
  const FunctionScope* scope = symFindFunctionOfAddress(&at);
  const SymbolNode* fn = scope && scope->start == at.offset ? scope->function : nullptr;
  if (!fn || nodeKind(fn) != SYMK_FUNCTION) return dbgSetErrorText(kErrNoSymbol, name);
  *out = UfResolvedCall{};
  out->function = TargetAddress{at.offset, 0, 0};
  out->name = fn->name;
  out->symbol = fn;
  UfCallDesc& d = out->desc;
  d.interrupt = (fn->attributes & 0x20) ? 1 : 0;
  d.pointerSize = pointerSize(fn);
  SymbolRecord r{};
  const uint16_t base = symBaseTypeCode(&r, fn);
  if (const DerivedStep* step = resultSteps(fn)) {
    // A pointer (or an array taken as one) comes back as an address.
    d.returnSize = exprPointerSize(step);
    d.isUnsigned = 1;
    return 0;
  }
  switch (base) {
    case BT_VOID: break;
    case BT_FLOAT:
      d.floating = 1;
      d.returnSize = fn->size;
      break;
    case BT_STRUCT:
    case BT_UNION:
    case BT_CLASS:
      // The result goes to an area below the stack whose address the
      // function takes in R4.
      d.structReturn = 1;
      d.areaNeeded = 1;
      d.returnSize = fn->type ? fn->type->size : fn->size;
      break;
    default:
      d.returnSize = fn->size;
      d.isUnsigned = r.signedness == 1 ? 1 : 0;
      break;
  }
  return 0;
}

// Fits an evaluated argument to parameter n: integers and structures take
// a non-floating value of the parameter's size, floating parameters a
// floating value converted to their size.
int argument(const UfResolvedCall* call, uint32_t n, const char* text, ExprValue* out) {
  const auto* fn = static_cast<const SymbolNode*>(call->symbol);
  const SymbolNode* p = fn ? parameter(fn, n) : nullptr;
  if (!p) return dbgSetError(kErrArguments);
  if (exprEvaluateText(text, out) != 0) return -1;
  SymbolRecord r{};
  const uint16_t base = symBaseTypeCode(&r, p);
  const DerivedStep* steps = p->derived ? p->derived->first : nullptr;
  if (!steps && base == BT_FLOAT) {
    if (out->kind != EXPR_KIND_FLOAT) return dbgSetError(kErrArguments);
    if (out->size != p->size && exprConvertFloatValue(out, p->size) != 0) return -1;
    return 0;
  }
  if (out->kind == EXPR_KIND_FLOAT) return dbgSetError(kErrArguments);
  const uint32_t size = steps ? exprPointerSize(steps) : p->size;
  if (size != 1 && size != 2 && size != 4 && size != 8) return dbgSetError(kErrArguments);
  out->size = size;
  if (!steps && r.signedness == 1) out->isSigned = 0;
  if (size < 8) {
    // Cut to the parameter's size and extended again by its signedness.
    const uint32_t bits = 8 * size;
    const uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << bits) - 1;
    uint32_t low = out->value.integer.low & mask;
    const bool negative = out->isSigned && (low >> (bits - 1)) != 0;
    if (negative) low |= ~mask;
    out->value.integer.low = low;
    out->value.integer.high = negative ? 0xFFFFFFFFu : 0;
  }
  return 0;
}

}  // namespace

const UfCallResolver* ufEvaluatorResolver() {
  static const UfCallResolver r{resolve, argument, parameterCount};
  return &r;
}
