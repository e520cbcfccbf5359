// um: assignment of a value to an evaluated variable (memory, bit field,
// one bit, or a register variable in the registers the evaluator reads it
// from), by the item's symbol type.
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "expr/expr.h"
#include "run/memory.h"

namespace {

// The value's integer cut to its own size.
uint64_t ownBits(const ExprValue& v) {
  const uint64_t n = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
  switch (v.size) {
    case 1: return n & 0xFF;
    case 2: return n & 0xFFFF;
    case 4: return n & 0xFFFFFFFFull;
    default: return n;
  }
}

uint64_t merge(uint64_t old, uint32_t unit, uint32_t offset, uint32_t width, bool msbFirst, uint64_t value) {
  const uint32_t shift = msbFirst ? unit * 8 - (offset + width) : offset;
  const uint64_t ones = width >= 64 ? ~0ull : ((1ull << width) - 1);
  const uint64_t mask = ones << shift;
  return (old & ~mask) | ((value << shift) & mask);
}

ExprValue integer(uint32_t size, uint64_t n) {
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = size;
  v.value.integer = I64Value{0, uint32_t(n), uint32_t(n >> 32)};
  return v;
}

}  // namespace

int umAssignVariable(const ExprItem* item, const ExprValue* value, uint32_t explicitSize) {
  if (!item || !item->typeInfo) return dbgSetError(17);
  if (!exprIsSimpleItem(item)) return dbgSetError(29);
  const SymbolRecord& s = item->typeInfo->symbol;
  if (!exprIsStorageKind(s.symKind)) return dbgSetError(7);
  const uint16_t base = exprBaseType(s);
  // Only the register variable itself lives in its registers: what it
  // points to (a level below it) lies in memory.
  // A member of an object held in registers changes only its own bytes there.
  const bool inObject = exprInRegisterObject(*item->typeInfo);
  const bool inRegister =
      !inObject && s.storage == SYM_STORAGE_REGISTER && s.registerId != 0xFFFF && item->typeInfo->level == 0;
  auto write = [&](const TargetAddress& at, const ExprValue& v) {
    return inObject ? exprWriteRegisterObject(s.registerId, at.offset, &v) : umWriteValue(&at, &v);
  };
  ExprValue v = *value;
  if (base == BT_FLOAT) {
    if (v.kind != EXPR_KIND_FLOAT) return dbgSetError(7);
    const uint32_t size = s.size == 4 || s.size == 8 ? s.size : 12;
    if (v.size != size && exprConvertFloatValue(&v, size) != 0) return -1;
    if (inRegister) return exprWriteRegisterFloat(s.registerId, &v);
    return write(item->location, v);
  }
  if (v.kind == EXPR_KIND_FLOAT) return dbgSetError(7);
  const uint64_t n = ownBits(v);
  if (base == BT_BIT || base == BT_BITFIELD) {
    const bool bit = base == BT_BIT;
    const uint32_t unit = bit ? 1 : (s.size ? s.size : 4);
    const uint32_t offset = bit ? s.size2 : s.bitOffset;
    const uint32_t width = bit ? 1 : s.size2;
    const bool msb = bit ? archGetBitOrder() != 0 : archGetBitFieldOrder() != 0;
    if (inRegister) {
      // Only the field's bits change: a unit narrower than the register
      // keeps the register's other bits.
      const uint32_t held = unit == 8 ? 8 : 4;
      uint64_t old = 0;
      if (int rc = exprReadRegisterInteger(s.registerId, held, &old)) return rc;
      return exprWriteRegisterInteger(s.registerId, held, merge(old, unit, offset, width, msb, n));
    }
    TargetAddress at = item->location;
    at.isBit = 0;
    at.bit = 0;
    ExprValue old = integer(unit, 0);
    if (inObject ? exprReadRegisterObject(s.registerId, at.offset, &old) != 0 : umReadValue(&at, &old) != 0) return -1;
    const uint64_t was = (uint64_t(old.value.integer.high) << 32) | old.value.integer.low;
    return write(at, integer(unit, merge(was, unit, offset, width, msb, n)));
  }
  const uint32_t size = explicitSize ? explicitSize : (s.size == 1 || s.size == 2 || s.size == 8 ? s.size : 4);
  if (inRegister) return exprWriteRegisterInteger(s.registerId, size, n);
  return write(item->location, integer(size, n));
}
