// Filling a SymbolRecord from a symbol node or from a public entry of a unit
// that is not loaded: the evaluator, the windows and the commands read only
// the record. The base type code, the floating size class and the
// signedness come from the node's type index.
#include <cstring>

#include "symbols/names.h"

namespace {

// Base type code and signedness of the base types 0..17: integers in
// signed/unsigned pairs (1-8, 16-17), 11-13 floating, 14 char, 15 void.
constexpr uint16_t kBaseCode[18] = {255, 3, 3, 3, 3, 3, 3, 3, 3, 255, 255, 4, 4, 4, 2, 1, 3, 3};
constexpr uint16_t kBaseSign[18] = {2, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 0, 0, 0, 2, 2, 0, 1};



bool isFunctionStep(const DerivedStep* s) { return (s->attribute >> 6) == 1; }

}  // namespace

void symFillRecord(SymbolRecord* r, const SymbolNode* n) {
  const uint8_t kind = kindOf(n);
  r->unit = n->unit;
  r->valid = 1;
  r->name = n->name;
  r->value = n->value;
  r->memberOffset = kind == 5 ? n->value : 0;
  r->symKind = kind;
  r->storage = n->storage;
  r->registerId = (kind <= 2 || kind == 7) && n->storage == SYM_STORAGE_REGISTER
                      ? static_cast<uint16_t>(n->value & 0xFFFF)
                      : 0xFFFF;
  r->ambiguous = (n->blockFlags & SYM_MARK_MIXED) ? 1 : 0;
  const bool param = (n->blockFlags & 2) && !(n->blockFlags & 1);
  r->local = param || (n->blockFlags & 1) ? 1 : 0;
}

uint16_t symBaseTypeCode(SymbolRecord* r, const SymbolNode* n) {
  r->floatClass = -1;
  r->signedness = 2;
  const uint8_t kind = kindOf(n);
  if (kind == 4) return BASE_TAG;
  if (kind == 8) return BASE_ELEMENT;
  if (kind == 9) return BASE_BIT;
  if (kind == 6) return BASE_NONE;
  if (kind == 5 && n->storage == 2) return BASE_BITFIELD;
  if (n->typeIndex & 0x80000000u) {
    const uint32_t i = n->typeIndex & 0x7FFFFFFFu;
    if (i > 17) return BASE_NONE;
    r->signedness = kBaseSign[i];
    if (i >= 11 && i <= 13) r->floatClass = static_cast<int16_t>(i - 11);
    return kBaseCode[i];
  }
  if (!n->type) return BASE_NONE;
  switch (n->type->typeKind) {
    case 1: return BASE_STRUCT;
    case 2: return BASE_UNION;
    case 3: return BASE_ENUM;
    case 4: return BASE_CLASS;
    case 5: return BASE_NAMESPACE;
    default: return BASE_NONE;
  }
}

void symFillRecordType(SymbolRecord* r, const SymbolNode* n) {
  const uint8_t kind = kindOf(n);
  r->bitOffset = kind == 9 ? n->size : (kind == 5 && n->storage == 2) ? n->memberBit : 0;
  uint16_t code = symBaseTypeCode(r, n);
  const DerivedStep* first = n->derived ? n->derived->first : nullptr;
  uint8_t before = 0;
  bool function = false;
  for (const DerivedStep* s = first; s; s = s->next) {
    if (isFunctionStep(s)) {
      function = true;
      break;
    }
    ++before;
  }
  if (function) code |= 0x8000;
  r->baseType = code;
  r->size = kind == 9 ? 1 : n->size;
  r->size2 = n->size2;
  r->attributes = n->attributes;
  r->functionStep = before;
  r->firstStep = const_cast<DerivedStep*>(first);
  r->markWord = n->markWord;
  r->memberWord = n->memberWord;
  r->owner = n->owner;
  r->type = n->type;
  uint32_t children = 0;
  if (kind == 0) {
    SymbolNode* after = n->next;
    children = symNextVisibleLocal(after) && !(after->blockFlags & 8) ? 1 : 0;
  } else if (kind == 1 || kind == 5) {
    children = n->type && n->type->firstMemberSymbol && kindOf(n->type->firstMemberSymbol) == 5;
  } else if (kind == 4) {
    const SymbolNode* m = n->type ? n->type->firstMemberSymbol : nullptr;
    children = m && (kindOf(m) == 5 || kindOf(m) == 6);
  }
  r->hasChildren = children;
}

void symFillRecordFromPublic(SymbolRecord* r, const PublicEntry* e) {
  std::memset(r, 0, sizeof *r);
  r->unit = e->unit;
  r->valid = 0;
  r->name = const_cast<char*>(publicName(e));
  r->symKind = e->kind;
  r->signedness = 2;
  r->hasChildren = 1;
}

uint32_t symSignClass(uint32_t typeIndex) {
  const uint32_t i = typeIndex & 0x7FFFFFFFu;
  return (typeIndex & 0x7FFF0000u) | (i <= 17 ? kBaseSign[i] : 2u);
}
