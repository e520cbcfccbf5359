// The expression operators: 64-bit integer arithmetic, pointer arithmetic
// scaled by the type cursor, dereference, address, index, member access,
// member pointers, casts and sizeof. Each takes its operands from the top
// of the operand stack and leaves its result there; operands that
// designate a location are read only when a value is needed.
#include <cstring>

#include "base/errors.h"
#include "base/numbers.h"
#include "expr/expr.h"
#include "expr/softfloat.h"
#include "loader/reader.h"

namespace {

// Joins the two halves for host arithmetic; the status field of I64Value is not carried over.
uint64_t u64(const I64Value& v) { return (static_cast<uint64_t>(v.high) << 32) | v.low; }
I64Value i64(uint64_t n) { return I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n)); }

uint64_t valueOf(const ExprOperand& o) { return u64(o.value.value.integer); }
// Replaces the integer alone; kind, size and signedness stay as they were.
void setValue(ExprOperand& o, uint64_t n) { o.value.value.integer = i64(n); }

// Signedness is kept twice, on the operand and in its value, and both must agree. The bytes are
// cleared first so that nothing of a wider earlier value stays behind the integer.
void setInteger(ExprOperand& o, uint64_t n, uint32_t size, uint32_t isSigned) {
  o.value.kind = EXPR_KIND_INTEGER;
  o.value.size = size;
  o.isSigned = o.value.isSigned = isSigned;
  std::memset(o.value.value.bytes, 0, sizeof o.value.value.bytes);
  setValue(o, n);
}

// Makes the operand a plain constant (no symbol, no location).
void makeConstant(ExprOperand& o) {
  // The texts must be freed before typeInfo is zeroed, or their pointers would be lost. The value
  // itself is left alone, so callers set it afterwards.
  exprFreeOperand(o);
  std::memset(&o.typeInfo, 0, sizeof o.typeInfo);
  o.tokenKind = TOK_CONSTANT;
  o.pending = 0;
  o.isAddress = 0;
  o.location = TargetAddress{};
}

bool isFloat(const ExprOperand& o) { return o.value.kind == EXPR_KIND_FLOAT; }
uint32_t larger(uint32_t a, uint32_t b) { return a > b ? a : b; }

// Drops the top operand.
void pop(ExprOperand* stack, int* count) { exprFreeOperand(stack[--*count]); }

// Works on all 64 bits and leaves the size unchanged. The default branch is negation by two's
// complement: 5 becomes 0xFFFFFFFFFFFFFFFB, marked signed.
int unary(uint32_t op, ExprOperand& o) {
  if (int rc = exprReadOperand(o)) return rc;
  if (isFloat(o)) return dbgSetError(EXPR_ERR_OPERAND);
  const uint64_t v = valueOf(o);
  switch (op) {
    case TOK_NOT:
      setValue(o, v == 0 ? 1 : 0);
      o.isSigned = 0;
      break;
    case TOK_COMPLEMENT:
      setValue(o, ~v);
      o.isSigned = 0;
      break;
    case TOK_PLUS: o.isSigned = 1; break;
    default:
      setValue(o, ~v + 1);
      o.isSigned = 1;
      break;
  }
  o.value.isSigned = o.isSigned;
  return 0;
}

// The operand's value is read first because it is the address to follow. The operand then becomes
// a pending location, and the target's memory is not read until some later operator needs the
// value.
int dereference(ExprOperand& o) {
  if (int rc = exprReadOperand(o)) return rc;
  if (isFloat(o)) return dbgSetError(EXPR_ERR_OPERAND);
  o.pending = 1;
  o.location = TargetAddress{static_cast<uint32_t>(valueOf(o)), 0, 0};
  const uint16_t k = o.typeInfo.symbol.symKind;
  // One step inward on the type. A pointer to int goes from level 0 to 1, its base type; a plain
  // int would go to level 1 of a chain of length 0, which exprLevelValid then refuses, as it does
  // a bare constant.
  if (o.tokenKind == TOK_SYMBOL && (exprIsStorageKind(k) || k == SYMK_TAG)) exprStepIn(o.typeInfo);
  if (!exprLevelValid(o)) return dbgSetError(EXPR_ERR_OPERAND);
  o.isAddress = 0;
  exprTakeLevelSignedness(o);
  return 0;
}

int addressOf(ExprOperand& o) {
  // Only a pending operand still designates a location; once its value has been computed there is
  // nothing to take the address of.
  if (o.tokenKind == TOK_REGISTER || !o.pending) return dbgSetError(EXPR_ERR_OPERAND);
  const SymbolRecord& s = o.typeInfo.symbol;
  // Neither a register variable nor a member of an object in registers has an address.
  if (o.tokenKind == TOK_SYMBOL && (s.symKind == SYMK_VARIABLE || s.symKind == SYMK_PARAMETER) &&
      s.storage == SYM_STORAGE_REGISTER && o.typeInfo.level == 0)
    return dbgSetError(EXPR_ERR_NO_ADDRESS);
  if (o.tokenKind == TOK_SYMBOL && exprInRegisterObject(o.typeInfo)) return dbgSetError(EXPR_ERR_NO_ADDRESS);
  o.pending = 0;
  // The address is a 32-bit offset: zero-extended like every unsigned value.
  setInteger(o, o.location.offset, 4, 0);
  // Stepping out undoes the step of a later dereference, so *&x has the type of x again. It also
  // makes &x + 1 advance by the size of x.
  if (o.tokenKind == TOK_SYMBOL && exprIsStorageKind(s.symKind)) exprStepOut(o.typeInfo);
  o.isAddress = 1;
  return 0;
}

// Leaves the result in the left operand; exprReduce drops the right one. Both sides are read
// before the operator is looked at, so && and || do not short-circuit: an unreadable right side
// fails the expression even when the left side decides it.
int binary(uint32_t op, ExprOperand& left, ExprOperand& right) {
  if (int rc = exprReadOperand(left)) return rc;
  if (int rc = exprReadOperand(right)) return rc;
  if (isFloat(left) || isFloat(right)) return dbgSetError(EXPR_ERR_OPERAND);
  // One unsigned operand makes the whole operation unsigned: -1 < 1 is true with both signed, but
  // with an unsigned 1 the left side compares as 0xFFFFFFFFFFFFFFFF and the result is 0.
  const bool bothSigned = left.isSigned && right.isSigned;
  const uint32_t size = larger(left.value.size, right.value.size);
  const uint64_t a = valueOf(left), b = valueOf(right);
  switch (op) {
    case TOK_MUL:
    case TOK_DIV:
    case TOK_REM: {
      uint64_t r = 0;
      if (op == TOK_MUL) {
        // The low 64 bits of a product are the same for signed and unsigned operands, so one
        // multiplication serves both.
        r = a * b;
      } else {
        if (b == 0) return dbgSetError(EXPR_ERR_DIVIDE);
        // Signed division truncates toward zero: -7 / 2 gives -3, and -7 % 2 gives -1.
        if (bothSigned) {
          const int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
          // -2^63 / -1 wraps to -2^63 (remainder 0), as 64-bit hardware does.
          if (y == -1) r = op == TOK_DIV ? ~a + 1 : 0;
          else r = static_cast<uint64_t>(op == TOK_DIV ? x / y : x % y);
        } else {
          r = op == TOK_DIV ? a / b : a % b;
        }
      }
      setInteger(left, r, size, bothSigned);
      return 0;
    }
    case TOK_SHL:
    case TOK_SHR: {
      // The count is the low half of the right operand taken as a signed number. Only the left
      // operand's signedness chooses between arithmetic and logical right shift, and the left
      // operand keeps its size and signedness.
      const int32_t n = static_cast<int32_t>(right.value.value.integer.low);
      I64Value v = left.value.value.integer;
      v = op == TOK_SHL ? I64ShiftLeft(v, n) : left.isSigned ? I64ShiftRightArith(v, n) : I64ShiftRight(v, n);
      // Drops any status the shift helper left, so that it does not travel on with the value.
      v.status = 0;
      left.value.value.integer = v;
      return 0;
    }
    case TOK_LT:
    case TOK_LE:
    case TOK_GT:
    case TOK_GE:
    case TOK_EQ:
    case TOK_NE: {
      // Reduces the order to -1, 0 or 1 once, so the six operators need not repeat the signed and
      // unsigned cases.
      int c;
      if (bothSigned) {
        const int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
        c = x < y ? -1 : x > y ? 1 : 0;
      } else {
        c = a < b ? -1 : a > b ? 1 : 0;
      }
      bool r = false;
      switch (op) {
        case TOK_LT: r = c < 0; break;
        case TOK_LE: r = c <= 0; break;
        case TOK_GT: r = c > 0; break;
        case TOK_GE: r = c >= 0; break;
        case TOK_EQ: r = c == 0; break;
        default: r = c != 0; break;
      }
      setInteger(left, r ? 1 : 0, 4, 0);
      return 0;
    }
    case TOK_AND: setInteger(left, a & b, 4, 0); return 0;
    case TOK_XOR: setInteger(left, a ^ b, 4, 0); return 0;
    case TOK_OR: setInteger(left, a | b, 4, 0); return 0;
    case TOK_LOGICAL_AND: setInteger(left, a && b ? 1 : 0, 4, 0); return 0;
    default: setInteger(left, a || b ? 1 : 0, 4, 0); return 0;
  }
}

// With int* p at 0x1000, p + 2 gives 0x1000 + 2 * 4 = 0x1008. The result keeps the left operand's
// type and cursor, so it can be dereferenced.
int add(ExprOperand* stack, int* count) {
  ExprOperand* left = &stack[*count - 2];
  ExprOperand* right = &stack[*count - 1];
  if (int rc = exprReadOperand(*left)) return rc;
  if (int rc = exprReadOperand(*right)) return rc;
  if (isFloat(*left) || isFloat(*right)) return dbgSetError(EXPR_ERR_OPERAND);
  // Brings the pointer or array to the left, so that 2 + p is computed as p + 2. Whole operands
  // are swapped, which moves the ownership of their name texts with them.
  if (exprLevelKind(*left) == 0 && exprLevelKind(*right) != 0) {
    ExprOperand t = *left;
    *left = *right;
    *right = t;
  }
  const bool bothSigned = left->isSigned && right->isSigned;
  const uint32_t size = larger(left->value.size, right->value.size);
  const uint64_t r = valueOf(*left) + valueOf(*right) * exprStride(*left);
  setInteger(*left, r, size, bothSigned);
  pop(stack, count);
  return 0;
}

int subtract(ExprOperand* stack, int* count) {
  ExprOperand& left = stack[*count - 2];
  ExprOperand& right = stack[*count - 1];
  if (int rc = exprReadOperand(left)) return rc;
  if (int rc = exprReadOperand(right)) return rc;
  if (isFloat(left) || isFloat(right)) return dbgSetError(EXPR_ERR_OPERAND);
  const uint32_t size = larger(left.value.size, right.value.size);
  const uint32_t isSigned = left.isSigned;
  // Pointer minus pointer counts elements: 0x1010 - 0x1000 with a stride of 4 gives 4. The result
  // is a plain constant, because a count no longer has the pointer's type. A stride of 0, from a
  // zero-length dimension, divides by 1 instead.
  if (exprLevelKind(right) != 0) {
    const uint64_t stride = exprStride(right);
    const uint64_t r = (valueOf(left) - valueOf(right)) / (stride ? stride : 1);
    makeConstant(left);
    setInteger(left, r, size, isSigned);
  } else {
    // Pointer minus integer scales like addition and stays a pointer; for two plain numbers the
    // stride is 1.
    setInteger(left, valueOf(left) - valueOf(right) * exprStride(left), size, isSigned);
  }
  pop(stack, count);
  return 0;
}

int index(ExprOperand& left, ExprOperand& right) {
  if (int rc = exprReadOperand(left)) return rc;
  if (int rc = exprReadOperand(right)) return rc;
  if (isFloat(left) || isFloat(right)) return dbgSetError(EXPR_ERR_OPERAND);
  // The element address, checked like a member offset: a signed index may
  // go below the base but not below 0 or beyond the address space.
  const int64_t i = right.isSigned ? static_cast<int64_t>(valueOf(right)) : static_cast<int64_t>(right.value.value.integer.low);
  // The product of a 64-bit index and a 32-bit stride may not fit 64 bits; 128 bits keep it exact
  // for the range tests. From base 0x1000 with stride 4, index -2 gives 0xFF8, while index
  // 0x40000000 gives 0x100001000 and fails with DBG_ERR_ADDRESS_LIMIT.
  const __int128 at = static_cast<__int128>(left.value.value.integer.low) + static_cast<__int128>(i) * exprStride(left);
  if (at < 0) return dbgSetError(DBG_ERR_ADDRESS);
  if (at > 0xFFFFFFFF) return dbgSetError(DBG_ERR_ADDRESS_LIMIT);
  left.location = TargetAddress{static_cast<uint32_t>(at), 0, 0};
  left.pending = 1;
  // The cursor may move only after the stride was taken from the old level. For int a[3][4] the
  // first index stays on the array step with elementIndex 1, and the second reaches the base type.
  if (left.tokenKind == TOK_SYMBOL && exprIsStorageKind(left.typeInfo.symbol.symKind)) exprStepIn(left.typeInfo);
  if (!exprLevelValid(left)) return dbgSetError(EXPR_ERR_OPERAND);
  left.isAddress = 0;
  exprTakeLevelSignedness(left);
  return 0;
}

// Integer <-> floating conversions keep all 64 bits and never pass
// through a host double.
int castValue(ExprOperand& result, const ExprOperand& type, const ExprOperand& value) {
  // With derived steps the target is a pointer, which is handled as an integer even when its base
  // type is floating.
  const bool toFloat = type.value.kind == EXPR_KIND_FLOAT && type.typeInfo.symbol.functionStep == 0;
  const bool fromFloat = value.value.kind == EXPR_KIND_FLOAT;
  // Starts from the source value, so an integer cast to an integer passes through here uncut; cast
  // narrows it once the declared size is known.
  ExprValue v = value.value;
  if (toFloat) {
    const uint32_t size = type.value.size;
    if (fromFloat) {
      sfConvert(value.value.value.bytes, v.value.bytes, static_cast<int>(value.value.size), static_cast<int>(size));
    } else {
      // The union is cleared before the new form is written, since a 4-byte float would otherwise
      // leave old integer bytes behind it.
      std::memset(v.value.bytes, 0, sizeof v.value.bytes);
      sfFromInteger(value.value.value.integer, static_cast<int>(value.isSigned), v.value.bytes, static_cast<int>(size));
    }
    v.kind = EXPR_KIND_FLOAT;
    v.size = size;
    v.isSigned = 1;
  } else {
    if (fromFloat) {
      I64Value n{};
      // A nonzero result means the value could not be converted, and the cast fails instead of
      // yielding a substitute number.
      if (sfToInteger(value.value.value.bytes, static_cast<int>(value.value.size), static_cast<int>(type.isSigned), &n) != 0)
        return dbgSetError(EXPR_ERR_OPERAND);
      std::memset(v.value.bytes, 0, sizeof v.value.bytes);
      v.value.integer = n;
    }
    v.kind = EXPR_KIND_INTEGER;
    v.isSigned = type.isSigned;
  }
  result.value = v;
  result.isSigned = v.isSigned;
  return 0;
}

// The type lies below the value on the stack, and the result takes the type's slot. Errors return
// before either operand is altered beyond the read, so both stay on the stack for the parser to
// free.
int cast(ExprOperand* stack, int* count) {
  ExprOperand& type = stack[*count - 2];
  ExprOperand& value = stack[*count - 1];
  const SymbolRecord& ts = type.typeInfo.symbol;
  const bool pointerLevels = ts.functionStep != 0;
  // void and structure types are refused by themselves but accepted behind a pointer, as in
  // (void*)x.
  if (exprBaseType(ts) == BT_VOID && !pointerLevels) return dbgSetError(EXPR_ERR_OPERAND);
  if (int rc = exprReadOperand(value)) return rc;
  if (value.tokenKind == TOK_REGISTER || value.tokenKind == TOK_LINE) return dbgSetError(EXPR_ERR_OPERAND);
  if (ts.symKind == SYMK_TAG && !pointerLevels) return dbgSetError(EXPR_ERR_OPERAND);
  // A shallow copy: r shares the type operand's name texts until it is written back over that
  // slot, so r must not be freed on the error path below.
  ExprOperand r = type;
  if (value.tokenKind == TOK_SYMBOL || value.tokenKind == TOK_CONSTANT) r.tokenKind = value.tokenKind;
  if (value.tokenKind == TOK_CONSTANT) {
    r.pending = 0;
    r.isAddress = 0;
  } else {
    r.pending = value.pending;
  }
  r.location = value.location;
  if (int rc = castValue(r, type, value)) return rc;
  // A cast to a pointer becomes a symbol even from a constant, because the stride and level checks
  // work on symbols only. Its value is already the address, so nothing remains pending.
  if (pointerLevels) {
    r.tokenKind = TOK_SYMBOL;
    r.pending = 0;
    r.isAddress = 1;
  }
  // The value's record with the cast type's type fields.
  SymbolRecord s = value.typeInfo.symbol;
  s.baseType = ts.baseType;
  s.floatClass = ts.floatClass;
  s.size = ts.size;
  s.signedness = ts.signedness;
  s.size2 = ts.size2;
  s.functionStep = ts.functionStep;
  s.firstStep = ts.firstStep;
  if (ts.symKind == SYMK_TAG) s.type = ts.type;
  // A constant brings a record without kind or storage. Filling both in lets the kind tests in
  // dereference and index see a variable, as for *(int*)0x1000.
  if (s.symKind == 0) s.symKind = SYMK_VARIABLE;
  if (s.storage == 0) s.storage = SYM_STORAGE_GLOBAL;
  r.typeInfo.symbol = s;
  r.typeInfo.level = 0;
  r.typeInfo.elementIndex = 0;
  const uint16_t vb = exprBaseType(value.typeInfo.symbol);
  // Exactly one set of name texts survives: either the value's move to the result and the type's
  // are freed, or the value's are freed and the type's stay. From here until the slot is
  // overwritten the type operand may hold stale pointers, so no error return may be added in
  // between.
  if (value.tokenKind == TOK_CONSTANT || vb == BT_CHAR || vb == BT_INTEGER || vb == BT_FLOAT) {
    exprFreeName(&r.typeInfo.name);
    r.typeInfo.name = value.typeInfo.name;
    std::memset(&value.typeInfo.name, 0, sizeof value.typeInfo.name);
  } else {
    exprFreeOperand(value);
  }
  if (r.value.kind == EXPR_KIND_INTEGER) {
    // The size of the cast type as declared, also for a constant, and the
    // value cut to it: (unsigned char)0x1FF is 0xFF of one byte. A pointer
    // is an unsigned address.
    ExprOperand asSymbol = r;
    // Without this, exprLevelSize would answer 4 for a cast constant whatever its type. The copy
    // shares its texts with r and must not be freed.
    asSymbol.tokenKind = TOK_SYMBOL;
    const uint32_t size = exprLevelSize(asSymbol);
    if (pointerLevels) r.isSigned = 0;
    r.value.size = size;
    r.value.isSigned = r.isSigned;
    // A size of 8 needs no cut, and shifting by 64 would be undefined. For (signed char)0x1FF the
    // mask leaves 0xFF; bit 7 is set, so the upper bits are filled and the value is -1.
    if (size >= 1 && size < 8) {
      const uint64_t mask = (1ull << (size * 8)) - 1;
      uint64_t n = valueOf(r) & mask;
      if (r.isSigned && (n >> (size * 8 - 1)) & 1) n |= ~mask;
      setValue(r, n);
    }
  }
  // The value's slot is dropped without freeing, as its texts were moved or released above.
  --*count;
  stack[*count - 1] = r;
  return 0;
}

int sizeOf(ExprOperand& o) {
  // The flag must cover this one read only, so it is cleared before the result is tested;
  // otherwise a failed read would leave it set for later expressions.
  g_exprSizeofRead = true;
  const int rc = exprReadOperand(o);
  g_exprSizeofRead = false;
  if (rc) return rc;
  const SymbolRecord& s = o.typeInfo.symbol;
  if ((exprBaseType(s) == BT_VOID && s.functionStep == 0) || exprBaseType(s) == BT_BITFIELD)
    return dbgSetError(EXPR_ERR_OPERAND);
  // The size has to be taken before makeConstant wipes the type. A constant reports the size of
  // its own value.
  const uint32_t size = o.tokenKind == TOK_CONSTANT ? o.value.size : exprLevelSize(o);
  makeConstant(o);
  setInteger(o, size, engGetAddressWidth(), 1);
  return 0;
}

}  // namespace

int exprMemberAccess(uint32_t op, ExprOperand* stack, int* count);
int exprMemberPointer(uint32_t op, ExprOperand* stack, int* count);

// Checks that enough operands exist before indexing the stack. On failure the operands stay there
// and the parser's cleanup frees them, so the handlers need not unwind.
int exprReduce(uint32_t op, ExprOperand* stack, int* count) {
  const int n = *count;
  switch (op) {
    case TOK_NOT:
    case TOK_COMPLEMENT:
    case TOK_PLUS:
    case TOK_NEGATE:
      if (n < 1) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return unary(op, stack[n - 1]);
    case TOK_DEREF:
    case TOK_AT:
      if (n < 1) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return dereference(stack[n - 1]);
    case TOK_ADDRESS:
      if (n < 1) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return addressOf(stack[n - 1]);
    case TOK_SIZEOF:
      if (n < 1) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return sizeOf(stack[n - 1]);
    case TOK_CAST:
      if (n < 2) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return cast(stack, count);
    case TOK_CLOSE_INDEX: {
      if (n < 2) return dbgSetError(EXPR_ERR_OPERAND);
      const int rc = index(stack[n - 2], stack[n - 1]);
      // index and binary work on two references and cannot shrink the stack, so the right operand
      // is dropped here; add, subtract and cast adjust the count themselves.
      if (rc == 0) pop(stack, count);
      return rc;
    }
    case TOK_ARROW:
    case TOK_DOT:
      if (n < 2) return dbgSetError(EXPR_ERR_OPERAND);
      return exprMemberAccess(op, stack, count);
    case TOK_DOT_STAR:
    case TOK_ARROW_STAR:
      if (n < 2) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return exprMemberPointer(op, stack, count);
    case TOK_ADD:
      if (n < 2) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return add(stack, count);
    case TOK_SUB:
      if (n < 2) return dbgSetError(EXPR_ERR_NO_OPERAND);
      return subtract(stack, count);
    case TOK_MUL: case TOK_DIV: case TOK_REM: case TOK_SHL: case TOK_SHR:
    case TOK_LT: case TOK_LE: case TOK_GT: case TOK_GE: case TOK_EQ: case TOK_NE:
    case TOK_AND: case TOK_XOR: case TOK_OR: case TOK_LOGICAL_AND: case TOK_LOGICAL_OR: {
      if (n < 2) return dbgSetError(EXPR_ERR_NO_OPERAND);
      const int rc = binary(op, stack[n - 2], stack[n - 1]);
      if (rc == 0) pop(stack, count);
      return rc;
    }
    case TOK_COLON:
    case TOK_PF0:
    case TOK_PF1:
      return dbgSetError(EXPR_ERR_OPERATOR);
    default:
      // Increments, decrements, the conditional, assignments and an
      // unmatched parenthesis or bracket.
      return dbgSetError(EXPR_ERR_OPERAND);
  }
}
