// The evaluator's side of the symbol tables: identifiers resolved in scope
// (locals before members of the current object before globals), tag names
// of casts, member access through "." and "->", and member pointers.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "expr/expr.h"
#include "symbols/names.h"
#include "symbols/resolve.h"

namespace {

char* joinName(const char* left, const char* separator, const char* right) {
  const size_t a = std::strlen(left), b = std::strlen(separator), c = std::strlen(right);
  char* text = static_cast<char*>(std::malloc(a + b + c + 1));
  if (!text) return nullptr;
  std::memcpy(text, left, a);
  std::memcpy(text + a, separator, b);
  std::memcpy(text + a + b, right, c + 1);
  return text;
}

uint32_t signedFlag(const SymbolRecord& r) { return r.signedness == 0 ? 1 : 0; }

}  // namespace

namespace {

bool lookupMember(SymbolRecord* record, SymbolName* name, const ExprOperand& left, const char* member) {
  if (left.typeInfo.name.symbolName[0] && symResolveSymbol(record, name, static_cast<int>(name->isGlobal), 0))
    return true;
  // A left side whose name does not lead to its type (a cast of another
  // symbol or of a number): the member of its tag's class by qualified name.
  const TypeNode* type = left.typeInfo.symbol.type;
  if (!type || !type->tag || !type->tag->name) return false;
  SymbolName q{};
  q.symbolName = joinName(type->tag->name, "::", member);
  if (!q.symbolName) return false;
  q.isQualified = 1;
  const bool ok = symResolveSymbol(record, &q, 0, 0);
  exprFreeName(&q);
  return ok;
}

}  // namespace

int exprResolveIdentifier(ExprOperand* t) {
  SymbolName& n = t->typeInfo.name;
  const bool plain = !n.moduleName && !n.functionName && !n.isGlobal && !n.isQualified;
  // The name as written, for the member path (the resolution rewrites n).
  std::string original;
  try {
    if (plain) original = n.symbolName;
  } catch (...) {
    return dbgSetError(DBG_ERR_MEMORY);
  }
  SymbolRecord r{};
  r.virtualBaseOffset = -1;
  const bool ok = symResolveName(&r, &n, 0);
  const bool local = ok && (r.storage == SYM_STORAGE_FRAME || r.storage == SYM_STORAGE_REGISTER || r.local);
  if (!local && plain) {
    // A member of the current object hides a global: this->name. The
    // object pointer "this" is a parameter of the current function; without
    // it the path cannot resolve and is not built (a C global of that name
    // is no object pointer).
    const char* function = g_loadModule ? g_loadModule->currentFunction : nullptr;
    const bool haveThis = function && symFindSymbol(nullptr, function, "this", 1) != nullptr;
    SymbolName member{};
    if (haveThis) member.symbolName = joinName("this", ".", original.c_str());
    SymbolRecord mr{};
    mr.virtualBaseOffset = -1;
    const bool isMember = member.symbolName && symResolveName(&mr, &member, 0);
    if (!haveThis) symClearFoundIn();
    exprFreeName(&member);
    if (isMember) {
      ExprOperand self{};
      self.tokenKind = TOK_SYMBOL;
      self.typeInfo.name.symbolName = exprDupText("this");
      self.typeInfo.symbol.virtualBaseOffset = -1;
      if (!self.typeInfo.name.symbolName || exprResolveIdentifier(&self) != 1) {
        exprFreeOperand(self);
        return dbgSetError(EXPR_ERR_OPERAND);
      }
      if (int rc = exprParserPushThisArrow(&self)) return rc;
      exprFreeName(&n);
      n.symbolName = exprDupText(original.c_str());
      if (!n.symbolName) return dbgSetError(DBG_ERR_MEMORY);
      return 1;
    }
  }
  if (!ok) return 0;
  ExprTypeInfo& ti = t->typeInfo;
  ti.symbol = r;
  ti.level = 0;
  ti.elementIndex = 0;
  if (int rc = symLocation(&r, &n, &t->location)) return rc < 0 ? rc : dbgSetError(static_cast<uint16_t>(rc));
  if (r.markWord == 1) {
    // The storage holds the object's address.
    uint32_t address = 0;
    if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
    if (r.storage == SYM_STORAGE_REGISTER) {
      if (engServices().readRegister(r.registerId, &address) != 0) return -1;
    } else {
      uint8_t b[4] = {};
      uint16_t count = 4;
      if (int rc = engServices().memRead(&t->location, PQDI_SIZE_BYTE, &count, b))
        return dbgSetErrorResult(rc, DBG_ERR_ADDRESS);
      ordGetWord(b, &address);
    }
    t->location = TargetAddress{address, 0, 0};
    ti.symbol.value = address;
    ti.symbol.markWord = 0;
    if (ti.symbol.storage == SYM_STORAGE_REGISTER) ti.symbol.storage = SYM_STORAGE_GLOBAL;
  }
  t->tokenKind = TOK_SYMBOL;
  if (exprIsStorageKind(r.symKind)) {
    t->pending = 1;
    exprTakeLevelSignedness(*t);
  } else {
    t->pending = 0;
    t->value = ExprValue{};
    t->value.size = 4;
    t->value.value.integer = I64FromU32(t->location.offset);
    t->isSigned = 0;
  }
  return 1;
}

bool exprFindTag(const char* name, size_t length, SymbolRecord* out) {
  char text[2049];
  if (length >= sizeof text) return false;
  std::memcpy(text, name, length);
  text[length] = '\0';
  const SymbolNode* tag = symFindTypeName(text);
  if (!tag) return false;
  *out = SymbolRecord{};
  symFillRecord(out, tag);
  symFillRecordType(out, tag);
  out->virtualBaseOffset = -1;
  return true;
}

const char* exprCurrentSourceFile() { return nullptr; }

int exprMemberAccess(uint32_t op, ExprOperand* stack, int* count) {
  ExprOperand& left = stack[*count - 2];
  ExprOperand& member = stack[*count - 1];
  if (left.tokenKind != TOK_SYMBOL || member.tokenKind != TOK_SYMBOL) return dbgSetError(EXPR_ERR_OPERAND);
  const int steps = left.typeInfo.symbol.functionStep;
  const int level = op == TOK_DOT ? left.typeInfo.level : exprPeekLevel(left.typeInfo);
  if (level != steps) return dbgSetError(EXPR_ERR_OPERAND);
  const SymbolName& ln = left.typeInfo.name;
  if (!member.typeInfo.name.symbolName) return dbgSetError(EXPR_ERR_OPERAND);
  if (!ln.symbolName) {
    // A cast of a number to a tag pointer: the member of the tag's class.
    const TypeNode* type = left.typeInfo.symbol.type;
    if (!type || !type->tag || !type->tag->name) return dbgSetError(EXPR_ERR_OPERAND);
    static char empty[] = "";
    left.typeInfo.name.symbolName = exprDupText(empty);
    if (!left.typeInfo.name.symbolName) return dbgSetError(DBG_ERR_MEMORY);
  }
  const bool ofTag = left.typeInfo.symbol.symKind == SYMK_TAG;
  SymbolName name{};
  name.isGlobal = ln.isGlobal;
  name.moduleName = exprDupText(ln.moduleName);
  name.functionName = exprDupText(ln.functionName);
  name.symbolName = joinName(ln.symbolName, ofTag ? "::" : ".", member.typeInfo.name.symbolName);
  if ((ln.moduleName && !name.moduleName) || (ln.functionName && !name.functionName) || !name.symbolName) {
    exprFreeName(&name);
    return dbgSetError(DBG_ERR_MEMORY);
  }
  if (ofTag) name.isQualified = 1;
  exprFreeName(&member.typeInfo.name);
  member.typeInfo.name = name;
  SymbolRecord r{};
  r.virtualBaseOffset = -1;
  const char* memberName = member.typeInfo.name.symbolName + std::strlen(ln.symbolName) + (ofTag ? 2 : 1);
  if (!lookupMember(&r, &member.typeInfo.name, left, memberName)) return dbgSetError(EXPR_ERR_NO_MEMBER);
  if (op == TOK_ARROW) {
    if (int rc = exprReadOperand(left)) return rc;
    left.location = TargetAddress{left.value.value.integer.low, 0, 0};
    left.pending = 1;
  }
  if (!left.pending) return dbgSetError(EXPR_ERR_OPERAND);
  // A member of an object held in registers stays in them: its location is
  // its byte offset in the object's registers.
  const SymbolRecord& object = left.typeInfo.symbol;
  const bool inRegisters = op == TOK_DOT && left.typeInfo.level == 0 && object.storage == SYM_STORAGE_REGISTER &&
                           object.registerId != 0xFFFF && exprIsStorageKind(object.symKind);
  const uint16_t objectRegister = object.registerId;
  TargetAddress at = left.location;
  if (inRegisters && object.symKind != SYMK_MEMBER) at.offset = 0;
  at.isBit = 0;
  at.bit = 0;
  if (inRegisters && r.virtualBaseOffset != -1) return dbgSetError(EXPR_ERR_OPERAND);
  if (r.virtualBaseOffset != -1) {
    if (int rc = adrAddOffset(&at, static_cast<uint32_t>(r.virtualBaseOffset))) return rc;
    if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
    uint8_t word[4] = {};
    uint16_t n = 4;
    if (int rc = engServices().memRead(&at, PQDI_SIZE_BYTE, &n, word)) return dbgSetErrorResult(rc, DBG_ERR_ADDRESS);
    ordGetWord(word, &at.offset);
  }
  // The resolution gives the offset from the outermost object of the path;
  // the left side already stands at its own member.
  int64_t offset = static_cast<int32_t>(r.memberOffset);
  if (left.typeInfo.symbol.symKind == SYMK_MEMBER && r.memberOffset >= left.typeInfo.symbol.memberOffset)
    offset = static_cast<int64_t>(r.memberOffset) - left.typeInfo.symbol.memberOffset;
  const int64_t target = static_cast<int64_t>(at.offset) + offset;
  if (target < 0) return dbgSetError(DBG_ERR_ADDRESS);
  if (target > 0xFFFFFFFFll) return dbgSetError(DBG_ERR_ADDRESS_LIMIT);
  at.offset = static_cast<uint32_t>(target);
  if ((r.baseType & 0x7FFF) == BT_BIT) {
    at.isBit = 1;
    at.bit = static_cast<uint16_t>(r.bitOffset);
  }
  const bool staticMember = r.storage == SYM_STORAGE_GLOBAL && exprBaseType(r) != BT_BITFIELD;
  if (inRegisters && !staticMember) {
    r.storage = SYM_STORAGE_REGISTER;
    r.registerId = objectRegister;
  } else if (r.storage == SYM_STORAGE_REGISTER) {
    r.storage = SYM_STORAGE_FRAME;
  }
  member.typeInfo.symbol = r;
  member.typeInfo.level = 0;
  member.typeInfo.elementIndex = 0;
  member.pending = 1;
  member.isAddress = 0;
  member.location = at;
  member.isSigned = signedFlag(r);
  if (r.storage == SYM_STORAGE_GLOBAL && exprBaseType(r) != BT_BITFIELD && r.name && ln.symbolName &&
      std::strcmp(r.name, ln.symbolName) != 0 && r.symKind != SYMK_MEMBER) {
    member.location = TargetAddress{r.value, 0, 0};
  }
  if (r.symKind == SYMK_FUNCTION) {
    member.pending = 0;
    member.value = ExprValue{};
    member.value.size = 4;
    member.value.value.integer = I64FromU32(member.location.offset);
    member.isSigned = 0;
  }
  exprFreeOperand(left);
  left = member;
  --*count;
  return 0;
}

int exprMemberPointer(uint32_t op, ExprOperand* stack, int* count) {
  ExprOperand& left = stack[*count - 2];
  ExprOperand& right = stack[*count - 1];
  TargetAddress object = left.location;
  if (op == TOK_ARROW_STAR) {
    if (int rc = exprReadOperand(left)) return rc;
    object = TargetAddress{left.value.value.integer.low, 0, 0};
  }
  if (left.value.kind != EXPR_KIND_INTEGER || right.value.kind != EXPR_KIND_INTEGER)
    return dbgSetError(EXPR_ERR_OPERAND);
  if (exprBaseType(left.typeInfo.symbol) != BT_CLASS || !right.typeInfo.symbol.firstStep)
    return dbgSetError(EXPR_ERR_OPERAND);
  const TargetAddress pointerAt = right.location;
  if (int rc = exprReadOperand(right)) return rc;
  const uint32_t v = right.value.value.integer.low;
  if (v == 0 && right.value.value.integer.high == 0) return dbgSetError(EXPR_ERR_OPERAND);
  SymbolRecord& s = right.typeInfo.symbol;
  if (v == 0xFFFF) {
    // A virtual member function: its address follows the marker.
    if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
    TargetAddress at = pointerAt;
    if (int rc = adrAddOffset(&at, 4)) return rc;
    uint8_t word[4] = {};
    uint16_t n = 4;
    if (int rc = engServices().memRead(&at, PQDI_SIZE_BYTE, &n, word)) return dbgSetErrorResult(rc, DBG_ERR_ADDRESS);
    uint32_t address = 0;
    ordGetWord(word, &address);
    right.pending = 0;
    right.value = ExprValue{};
    right.value.size = 4;
    right.value.value.integer = I64FromU32(address);
    right.location = TargetAddress{address, 0, 0};
    s.symKind = SYMK_FUNCTION;
    right.typeInfo.name.isGlobal = 1;
  } else {
    const int64_t target = static_cast<int64_t>(object.offset) + v - 1;
    if (target > 0xFFFFFFFFll) return dbgSetError(DBG_ERR_ADDRESS_LIMIT);
    right.location = TargetAddress{static_cast<uint32_t>(target), 0, 0};
    right.pending = 1;
    s.value = right.location.offset;
  }
  right.isSigned = 0;
  if (s.functionStep > 0 && s.firstStep) {
    --s.functionStep;
    s.firstStep = s.firstStep->next;
  }
  right.typeInfo.level = 0;
  right.typeInfo.elementIndex = 0;
  exprFreeOperand(left);
  left = right;
  --*count;
  return 0;
}
