// Storing, searching, filling, moving and comparing target memory: SET
// MEMORY, ENTER, SEARCH MEMORY, FILL, MOVE and COMPARE, with the store kinds
// that tie a value's form to its C type and the memory cursor that lets a
// SET or SHOW MEMORY without an address go on after the previous one.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/arch.h"
#include "base/numbers.h"
#include "expr/expr.h"
#include "handlers_target.h"
#include "kzdbg/cmdsession.h"
#include "run/memory.h"
#include "run/registers.h"

namespace {

using cmdl::StoreKind;

bool cancelled() { return cmdCore() && cmdCore()->progressCheckAbort(); }

// The error of a failed service: its own when it pushed one, else code.
int fail(int code) { return dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(code > 0 ? code : 6)); }

// A memory service's failure: -1 is also its answer to a cancel, which
// pushes no error and ends the command with -2.
int serviceFailure(int r) { return r == -1 && !dbgGetErrorCount() ? -2 : fail(r); }

StoreKind kindOfQualifier(const CmdParsed* p) {
  switch (cmdl::qual(p, 0)) {
    case QUAL_BIT: return cmdl::kKindBit;
    case CMD_SIZE_BYTE: return cmdl::kKindU8;
    case CMD_SIZE_HALFWORD: return cmdl::kKindU16;
    case CMD_SIZE_WORD: return cmdl::kKindU32;
    case CMD_SIZE_DWORD: return cmdl::kKindU64;
    case QUAL_SINGLE: return cmdl::kKindFloat;
    case QUAL_DOUBLE: return cmdl::kKindDouble;
    case QUAL_STRING: return cmdl::kKindString;
    default: return cmdl::kKindAuto;
  }
}

// Pattern units of SEARCH MEMORY and FILL: numbers as units of the unit
// size in the target's byte order, strings as their bytes. The search step
// (0: none given) is the value after the "s" keyword.
int buildPattern(const CmdParsed* p, uint32_t unit, std::vector<uint8_t>* out, uint32_t* step) {
  const bool big = archIsBigEndian() != 0;
  for (int i = 1; i < cmdl::argCount(p); ++i) {
    const CmdArg* a = cmdl::arg(p, i);
    if (a->kind == CMD_ARG_OMITTED) continue;
    if (a->kind == CMD_KW_S) {
      const ExprValue* v = cmdl::argValue(p, ++i);
      if (!v) continue;
      const uint64_t s = (uint64_t(v->value.integer.high) << 32) | v->value.integer.low;
      if (s == 0 || s > 0xFFFF) return dbgSetError(6);
      *step = uint32_t(s);
      continue;
    }
    if (a->kind == CMD_ARG_BYTES) {
      const CmdBytes* b = static_cast<const CmdBytes*>(a->value);
      out->insert(out->end(), b->bytes, b->bytes + b->count);
      continue;
    }
    const ExprValue* v = cmdl::argValue(p, i);
    if (!v) continue;
    if (v->kind == EXPR_KIND_FLOAT) return dbgSetError(273);
    const uint64_t n = (uint64_t(v->value.integer.high) << 32) | v->value.integer.low;
    for (uint32_t k = 0; k < unit; ++k) out->push_back(uint8_t(n >> (8 * (big ? unit - 1 - k : k))));
  }
  return 0;
}

uint32_t unitOfQualifier(const CmdParsed* p) {
  switch (cmdl::qual(p, 0)) {
    case CMD_SIZE_HALFWORD: return 2;
    case CMD_SIZE_WORD: return 4;
    case CMD_SIZE_DWORD: return 8;
    default: return 1;
  }
}

// The range of the first argument; error 13 when it ends before it starts.
int rangeOf(const CmdParsed* p, PqdiRange* out) {
  const CmdRangeRecord* r = cmdl::argRange(p, 0);
  if (!r) return dbgSetError(13);
  out->start = r->from;
  out->end = r->isRange ? r->endOffset : r->from.offset;
  if (out->end < out->start.offset) return dbgSetError(13);
  return 0;
}

// Whether the item is a variable that lives in its register (not an
// object it points to, an element of it, or a member of an object held in
// registers, which keeps its bytes at its offset there).
bool inRegister(const ExprItem& item) {
  const SymbolRecord& s = item.typeInfo->symbol;
  return s.storage == SYM_STORAGE_REGISTER && s.registerId != 0xFFFF && item.typeInfo->level == 0 &&
         exprIsStorageKind(s.symKind) && !exprInRegisterObject(*item.typeInfo);
}

// The store kind of a register variable's type where the register takes
// the whole value (characters, integers, enumerations, floating types);
// automatic for the rest (pointers, bits, bit fields), which the engine's
// assignment stores.
StoreKind registerKindOfType(const SymbolRecord& s) {
  if (s.firstStep) return cmdl::kKindAuto;
  const bool isSigned = s.signedness == 0;
  switch (exprBaseType(s)) {
    case BT_CHAR: return cmdl::kKindChar;
    case BT_ENUM: return cmdl::kKindEnum;
    case BT_FLOAT: return s.size == 4 ? cmdl::kKindFloat : s.size == 8 ? cmdl::kKindDouble : cmdl::kKindLongDouble;
    case BT_INTEGER:
      switch (s.size) {
        case 1: return isSigned ? cmdl::kKindS8 : cmdl::kKindU8;
        case 2: return isSigned ? cmdl::kKindS16 : cmdl::kKindU16;
        case 8: return isSigned ? cmdl::kKindS64 : cmdl::kKindU64;
        case 16: return isSigned ? cmdl::kKindWide : cmdl::kKindUWide;
        default: return isSigned ? cmdl::kKindS32 : cmdl::kKindU32;
      }
    default: return cmdl::kKindAuto;
  }
}

// Stores a value of the kind in the register variable through the engine's
// register layout (the one the evaluator reads it with): integers cut to the
// kind's size, an enumeration to the variable's size, 8-byte integers and
// floating values over the variable's register and the next ones.
int storeInRegister(StoreKind kind, uint16_t id, uint32_t variableSize, const ExprValue& datum) {
  const bool isFloat = datum.kind == EXPR_KIND_FLOAT;
  if (kind == cmdl::kKindStruct || kind == cmdl::kKindClass) return dbgSetError(274);
  if ((kind >= cmdl::kKindFloat && kind <= cmdl::kKindLongDouble) != isFloat) return dbgSetError(273);
  if (isFloat) {
    ExprValue v = datum;
    const uint32_t size = cmdl::storeKindSize(kind, nullptr);
    if (v.size != size && exprConvertFloatValue(&v, size) != 0) return -1;
    return exprWriteRegisterFloat(id, &v);
  }
  const uint64_t n = (uint64_t(datum.value.integer.high) << 32) | datum.value.integer.low;
  switch (kind) {
    case cmdl::kKindWide: case cmdl::kKindUWide: return 0;  // nothing is written for 16-byte integers
    case cmdl::kKindEnum:
      return exprWriteRegisterInteger(id, variableSize == 1 || variableSize == 2 ? variableSize : 4, n);
    default: return exprWriteRegisterInteger(id, cmdl::storeKindSize(kind, nullptr), n);
  }
}

}  // namespace

namespace cmdl {

// The memory cursor shared with SHOW MEMORY.
TargetAddress takeMemoryCursor(bool advance, StoreKind* kind) {
  int k = *kind;
  const TargetAddress a = memCursorTake(advance, &k);
  *kind = StoreKind(k);
  return a;
}

uint32_t storeKindSize(StoreKind kind, const ExprValue* datum) {
  switch (kind) {
    case kKindChar: case kKindS8: case kKindU8: case kKindBit: case kKindAscii: case kKindString: return 1;
    case kKindS16: case kKindU16: return 2;
    case kKindS32: case kKindU32: case kKindFloat: return 4;
    case kKindS64: case kKindU64: case kKindDouble: return 8;
    case kKindLongDouble: return 12;
    default: return datum && datum->kind == EXPR_KIND_FLOAT ? datum->size : 1;
  }
}

int storeValue(StoreKind kind, const TargetAddress& at, const ExprValue& datum, int32_t registerObject) {
  const bool isFloat = datum.kind == EXPR_KIND_FLOAT;
  if (kind == kKindStruct || kind == kKindClass) return dbgSetError(274);
  // In an object held in registers the value takes its bytes at the offset.
  auto write = [&](const ExprValue& v) {
    return registerObject >= 0 ? exprWriteRegisterObject(uint16_t(registerObject), at.offset, &v) : umWriteValue(&at, &v);
  };
  if (kind >= kKindFloat && kind <= kKindLongDouble) {
    if (!isFloat) return dbgSetError(273);
    ExprValue v = datum;
    const uint32_t size = storeKindSize(kind, nullptr);
    if (v.size != size && exprConvertFloatValue(&v, size) != 0) return -1;
    return write(v);
  }
  if (isFloat) return dbgSetError(273);
  if (kind == kKindBit && registerObject >= 0) return dbgSetError(273);  // registers have no bit addresses
  ExprValue v = datum;
  v.kind = EXPR_KIND_INTEGER;
  switch (kind) {
    case kKindWide: case kKindUWide: return 0;  // nothing is written for 16-byte integers
    case kKindBit: v.kind = 3; v.size = 1; v.value.integer.low &= 1; break;
    default: v.size = storeKindSize(kind, nullptr); break;
  }
  return write(v);
}

}  // namespace cmdl

using namespace cmdl;

extern "C" {

int cmdSetMemory(CmdParsed* p) {
  StoreKind kind = kindOfQualifier(p);
  const bool qualified = kind != kKindAuto;
  const CmdArg* first = arg(p, 0);
  bool explicitAddress = false;
  TargetAddress at{};
  if (const CmdRangeRecord* r = argRange(p, 0)) {
    at = r->from;
    explicitAddress = true;
  } else {
    at = takeMemoryCursor(!first || first->kind != CMD_ARG_CURRENT, &kind);
  }
  if (kind == kKindBit) at.isBit = 1;
  StoreKind dataKind = kKindAuto;  // the kind of the first datum
  uint32_t step = storeKindSize(kind, nullptr);
  int written = 0;
  for (int i = 1; i < argCount(p); ++i) {
    const CmdArg* a = arg(p, i);
    if (a->kind == CMD_ARG_OMITTED) continue;
    if (written) {
      if (kind == kKindBit) {
        if (!cmdl::nextBit(&at)) break;
      } else if (cmdAddNoOverflow(&at.offset, step)) {
        break;
      }
      if (cancelled()) return memCursorStore(at, kind, step), -2;
    }
    StoreKind k = kind;
    if (a->kind == CMD_ARG_BYTES) {
      if (!explicitAddress && !(qualified && kind == kKindString)) return dbgSetError(273);
      if (qualified && kind != kKindString) return dbgSetError(273);
      k = kKindString;
    } else {
      const ExprValue* v = argValue(p, i);
      if (!v) continue;
      if (kind == kKindString) return dbgSetError(273);
      // Without a size qualifier a floating constant is written as the
      // 4-byte float (SET MEMORY 1000 = 1.5); a 12-byte value keeps its
      // size, and the double qualifier writes 8 bytes.
      if (kind == kKindAuto) k = v->kind == EXPR_KIND_FLOAT ? (v->size == 12 ? kKindLongDouble : kKindFloat) : kKindU8;
    }
    if (dataKind == kKindAuto) dataKind = k;
    if (k != dataKind) return dbgSetError(273);
    if (k == kKindString) {
      const CmdBytes* b = static_cast<const CmdBytes*>(a->value);
      if (umWriteMemory(&at, 1, b->count, b->bytes) != b->count) return fail(267);
      step = b->count;
    } else {
      const ExprValue* v = argValue(p, i);
      if (int r = storeValue(k, at, *v)) return fail(r);
      step = storeKindSize(k, v);
    }
    ++written;
    memCursorStore(at, k, step);
  }
  return 0;
}

int cmdEnter(CmdParsed* p) {
  const CmdArg* a = arg(p, 0);
  const ExprValue* value = argValue(p, 1);
  if (!a || a->kind != CMD_ARG_VARIABLE || !value) return dbgSetError(5);
  const CmdVariableValue* var = static_cast<const CmdVariableValue*>(a->value);
  const ExprItem* item = cmdEngineItem(var->item);
  if (!item || item->state == 0) return dbgSetError(7);
  if (!item->typeInfo) return dbgSetError(7);
  const SymbolRecord& s = item->typeInfo->symbol;
  const uint16_t base = exprBaseType(s);
  if (base == BT_STRUCT || base == BT_UNION || base == BT_CLASS) return dbgSetError(29);
  const StoreKind qualified = kindOfQualifier(p);
  if (cancelled()) return -2;
  const bool isFloat = value->kind == EXPR_KIND_FLOAT;
  const bool registerVariable = inRegister(*item);
  if (qualified == kKindAuto) {
    if (!exprIsSimpleItem(item)) return dbgSetError(29);
    if ((base == BT_FLOAT) != isFloat) return dbgSetError(273);
    const StoreKind own = registerVariable ? registerKindOfType(s) : kKindAuto;
    const int r = own != kKindAuto ? storeInRegister(own, s.registerId, s.size, *value)
                                   : umAssignVariable(item, value, 0);
    return r ? fail(r) : 0;
  }
  // A qualifier stores the value in its own form where the variable lies.
  if ((qualified >= kKindFloat) != isFloat) return dbgSetError(273);
  const int r = registerVariable ? storeInRegister(qualified, s.registerId, s.size, *value)
                                 : storeValue(qualified, item->location, *value,
                                              exprInRegisterObject(*item->typeInfo) ? s.registerId : -1);
  return r ? fail(r) : 0;
}

int cmdSearchMemory(CmdParsed* p) {
  const uint32_t unit = unitOfQualifier(p);
  std::vector<uint8_t> pattern;
  uint32_t step = 0;
  if (int r = buildPattern(p, unit, &pattern, &step)) return r;
  if (pattern.empty()) return dbgSetError(6);
  if (!step) step = unit;
  PqdiRange range{};
  if (int r = rangeOf(p, &range)) return r;
  const uint32_t end = range.end;
  bool found = false;
  for (;;) {
    range.end = end;
    const int r = umSearchMemory(&range, pattern.data(), uint32_t(pattern.size()), step);
    if (r == 0) break;
    if (r != 2) return serviceFailure(r);
    if (cancelled()) return -2;
    found = true;
    putLinef("found at = %08X", range.start.offset);
    if (cmdAddNoOverflow(&range.start.offset, step) || range.start.offset > end) break;
  }
  if (!found) cmdPutNotFound();
  return 0;
}

int cmdFill(CmdParsed* p) {
  const uint32_t unit = unitOfQualifier(p);
  std::vector<uint8_t> pattern;
  uint32_t step = 0;
  if (int r = buildPattern(p, unit, &pattern, &step)) return r;
  if (pattern.empty()) return dbgSetError(6);
  PqdiRange range{};
  if (int r = rangeOf(p, &range)) return r;
  const int r = umFillMemory(&range, unit, uint32_t(pattern.size()) / unit, pattern.data());
  return r ? serviceFailure(r) : 0;
}

int cmdMove(CmdParsed* p) {
  PqdiRange range{};
  if (int r = rangeOf(p, &range)) return r;
  const CmdRangeRecord* to = argRange(p, 1);
  if (!to) return dbgSetError(5);
  const int r = umCopyMemory(&range, &to->from);
  return r ? serviceFailure(r) : 0;
}

int cmdCompare(CmdParsed* p) {
  PqdiRange range{};
  if (int r = rangeOf(p, &range)) return r;
  const CmdRangeRecord* to = argRange(p, 1);
  if (!to) return dbgSetError(5);
  const uint32_t end = range.end;
  TargetAddress dest = to->from;
  bool found = false;
  for (;;) {
    PqdiCompareRecord c{};
    c.range = PqdiRange{range.start, end};
    c.second = dest;
    const int r = umCompareMemory(&c);
    if (r == 0) break;
    if (r != 1) return serviceFailure(r);
    if (!found) putLine("address   source  destination  address");
    found = true;
    putLinef("%08X  %02X      %02X           %08X", c.range.start.offset, c.firstValue, c.secondValue,
             c.second.offset);
    if (cancelled()) return -2;
    range.start.offset = c.range.start.offset;
    dest.offset = c.second.offset;
    if (range.start.offset == 0xFFFFFFFFu || dest.offset == 0xFFFFFFFFu) break;
    ++range.start.offset;
    ++dest.offset;
    if (range.start.offset > end) break;
  }
  if (!found) cmdPutNotFound();
  return 0;
}

}  // extern "C"
