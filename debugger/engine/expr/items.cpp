// Expression items, scoped names and the type cursor: the walk over a
// symbol's derived chain (arrays, functions, pointers) that dereference,
// index, address, pointer arithmetic, sizeof and the reads share.
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "expr/expr.h"
#include "loader/reader.h"

namespace {

// STEP_FOURTH has no case of its own: the size and level-kind switches handle it in their default
// branches, where exprCursorLevelKind answers -2.
enum : uint32_t { STEP_ARRAY = 0, STEP_FUNCTION = 1, STEP_POINTER = 2, STEP_FOURTH = 3 };


// The functionStep field is used as the length of the derived chain: levels 0 to functionStep - 1
// are its steps, level == functionStep is the base type, and -1 is the level of an address taken
// of the whole object.
int derivedCount(const ExprTypeInfo& t) { return t.symbol.functionStep; }

// The array size from dimension d: the bound times the remaining lengths.
uint32_t arraySizeFrom(const DerivedStep* n, uint32_t d) {
  // The bound acts as the byte size of one element. For int a[3][4] it is 4, so d = 0 gives 4 * 3
  // * 4 = 48 and d = 1 gives 16.
  uint64_t size = n->bound;
  for (uint32_t i = d; i < n->dimensionCount; ++i) size *= n->dimensions ? n->dimensions[i] : 1;
  return static_cast<uint32_t>(size);
}

void freeText(char*& text) {
  if (!text) return;
  text[0] = '\0';
  std::free(text);
  text = nullptr;
}

// An operand that is not a symbol but carries a storage kind (a cast of a
// constant) counts as a scalar.
bool isStorageNonSymbol(const ExprOperand& o) {
  return o.tokenKind != TOK_SYMBOL && exprIsStorageKind(o.typeInfo.symbol.symKind);
}

// Level size with the defaults of sizeof (4) or of the display size (1).
uint32_t sizeAtLevel(const ExprTypeInfo& t, uint32_t fallback, bool display) {
  const int count = derivedCount(t);
  if (t.level == -1 || t.level > count || t.elementIndex < 0) return fallback;
  // A base type of size 0 stays 0 for sizeof but becomes 1 for display.
  if (t.level == count) return t.symbol.size ? t.symbol.size : (display ? 1 : t.symbol.size);
  const DerivedStep* n = exprNodeAt(t, t.level);
  if (!n) return fallback;
  switch (stepKind(n)) {
    case STEP_POINTER: return exprPointerSize(n);
    case STEP_ARRAY: return arraySizeFrom(n, static_cast<uint32_t>(t.elementIndex));
    case STEP_FUNCTION: return display ? 1 : 4;
    default: return display ? 1 : exprPointerSize(n);
  }
}

}  // namespace

char* exprDupText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Clears each pointer as it frees, so a second call on the same name does nothing.
void exprFreeName(SymbolName* name) {
  if (!name) return;
  freeText(name->moduleName);
  freeText(name->functionName);
  freeText(name->symbolName);
  freeText(name->linkageName);
}

// Overwrites the target without freeing its old texts. The pointers are cleared before copying, so
// that after a failed allocation exprFreeName releases the copies made so far and never the
// source's texts.
int exprCopyName(SymbolName* to, const SymbolName* from) {
  *to = *from;
  to->moduleName = to->functionName = to->symbolName = to->linkageName = nullptr;
  const char* texts[4] = {from->moduleName, from->functionName, from->symbolName, from->linkageName};
  char** cells[4] = {&to->moduleName, &to->functionName, &to->symbolName, &to->linkageName};
  for (int i = 0; i < 4; ++i) {
    if (!texts[i]) continue;
    *cells[i] = exprDupText(texts[i]);
    if (!*cells[i]) {
      exprFreeName(to);
      return dbgSetError(DBG_ERR_MEMORY);
    }
  }
  return 0;
}

// Passes typeInfo to free, so it must be a malloc block; an item parsed in place points at its
// caller's storage instead.
void exprFreeItem(ExprItem* item) {
  if (!item) return;
  if (item->typeInfo) {
    exprFreeName(&item->typeInfo->name);
    std::free(item->typeInfo);
    item->typeInfo = nullptr;
  }
  std::free(item->text);
  item->text = nullptr;
}

// Returns a size, not a flag: the display size at the cursor's level, or 1 without type
// information.
uint32_t exprIsSimpleItem(const ExprItem* item) {
  if (!item || !item->typeInfo) return 1;
  return sizeAtLevel(*item->typeInfo, 1, true);
}

// For an array step the result is the size of one element and the count is the first dimension's
// length; in the other cases the count stays 0.
uint32_t exprItemElementInfo(const ExprItem* item, uint32_t* count) {
  *count = 0;
  if (!item || !item->typeInfo) return 1;
  const ExprTypeInfo& t = *item->typeInfo;
  const int n = derivedCount(t);
  if (t.level < 0 || t.level > n) return 1;
  if (t.level == n) return t.symbol.size ? t.symbol.size : 1;
  const DerivedStep* node = exprNodeAt(t, t.level);
  if (!node) return 1;
  if (stepKind(node) == STEP_ARRAY) {
    *count = node->dimensionCount && node->dimensions ? node->dimensions[0] : 0;
    return node->bound;
  }
  if (stepKind(node) == STEP_POINTER) return exprPointerSize(node);
  return 1;
}

// ---- Type cursor ---------------------------------------------------------------

const DerivedStep* exprNodeAt(const ExprTypeInfo& t, int level) {
  const DerivedStep* n = t.symbol.firstStep;
  for (int i = 0; i < level && n; ++i) n = n->next;
  return n;
}

// Attribute bit 0x08 wins over 0x04; with neither set, the target's address width decides.
uint32_t exprPointerSize(const DerivedStep* node) {
  if (node->attribute & 0x08) return 4;
  if (node->attribute & 0x04) return 2;
  return engGetAddressWidth() == 2 ? 2 : 4;
}

// Moves one dereference or index inward. A two-dimensional array takes two calls: elementIndex
// goes from 0 to 1 on the same level, then back to 0 as the level advances.
void exprStepIn(ExprTypeInfo& t) {
  if (t.level == -1 || t.level >= derivedCount(t)) {
    ++t.level;
    return;
  }
  const DerivedStep* n = exprNodeAt(t, t.level);
  if (n && stepKind(n) == STEP_ARRAY) {
    ++t.elementIndex;
    if (static_cast<uint32_t>(t.elementIndex) < n->dimensionCount) return;
    t.elementIndex = 0;
  }
  ++t.level;
}

// Reverses exprStepIn: coming back to an array step lands on its last dimension, so elementIndex
// becomes 1 for two dimensions. From level 0 it goes to -1.
void exprStepOut(ExprTypeInfo& t) {
  if (t.elementIndex != 0) {
    --t.elementIndex;
    return;
  }
  --t.level;
  if (t.level != -1 && t.level < derivedCount(t)) {
    const DerivedStep* n = exprNodeAt(t, t.level);
    if (n && stepKind(n) == STEP_ARRAY) t.elementIndex = static_cast<int32_t>(n->dimensionCount) - 1;
  }
}

int exprPeekLevel(const ExprTypeInfo& t) {
  ExprTypeInfo copy = t;
  exprStepIn(copy);
  return copy.level;
}

// Nonzero for an array (1) or pointer (-1), 0 for a function or base type. Addition and
// subtraction take nonzero as "scale by the stride".
int exprCursorLevelKind(const ExprTypeInfo* t) {
  const int count = derivedCount(*t);
  if (t->level == -1 || t->level > count) return -1;
  if (t->level == count) return 0;
  const DerivedStep* n = exprNodeAt(*t, t->level);
  if (!n) return -1;
  switch (stepKind(n)) {
    case STEP_ARRAY: return 1;
    case STEP_POINTER: return -1;
    case STEP_FUNCTION: return 0;
    default: return -2;
  }
}

int exprLevelKind(const ExprOperand& o) {
  if (o.tokenKind != TOK_SYMBOL) return 0;
  return exprCursorLevelKind(&o.typeInfo);
}

// Bytes that adding 1 moves: the size of whatever lies one step further in. For int a[3][4] the
// stride is 16 at elementIndex 0 and 4 at elementIndex 1; after &x, at level -1, it is the size of
// all of x. Plain numbers get 1, so callers can multiply without a test.
uint32_t exprStride(const ExprOperand& o) {
  if (o.tokenKind != TOK_SYMBOL) return 1;
  const ExprTypeInfo& t = o.typeInfo;
  if (t.level + 1 > derivedCount(t)) return 1;
  const DerivedStep* n = t.symbol.firstStep;
  uint32_t dimension = 0;
  if (t.level != -1) {
    const DerivedStep* at = exprNodeAt(t, t.level);
    if (at && stepKind(at) == STEP_ARRAY) {
      dimension = static_cast<uint32_t>(t.elementIndex) + 1;
      if (dimension >= at->dimensionCount) {
        n = at->next;
        dimension = 0;
      } else {
        n = at;
      }
    } else {
      n = at ? at->next : nullptr;
    }
  }
  if (n && stepKind(n) == STEP_POINTER) return exprPointerSize(n);
  if (n && stepKind(n) == STEP_ARRAY) return arraySizeFrom(n, dimension);
  return t.symbol.size ? t.symbol.size : 1;
}

uint32_t exprLevelSize(const ExprOperand& o) {
  if (isStorageNonSymbol(o)) return 4;
  return sizeAtLevel(o.typeInfo, 4, false);
}

bool exprLevelValid(const ExprOperand& o) {
  if (o.tokenKind != TOK_SYMBOL) return false;
  const uint16_t k = o.typeInfo.symbol.symKind;
  if (!exprIsStorageKind(k) && k != SYMK_TAG) return false;
  return o.typeInfo.level <= derivedCount(o.typeInfo);
}

// A signedness field of 0 means signed. Arrays and pointers count as unsigned, since their values
// are addresses.
void exprTakeLevelSignedness(ExprOperand& o) {
  const int kind = exprCursorLevelKind(&o.typeInfo);
  if (kind == 0) o.isSigned = o.typeInfo.symbol.signedness == 0 && exprBaseType(o.typeInfo.symbol) != BT_BIT &&
                             exprBaseType(o.typeInfo.symbol) != BT_BITFIELD ? 1 : 0;
  else o.isSigned = 0;
}
