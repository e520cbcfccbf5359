// Symbol enumeration and debug-information queries over the load-module
// tables; units are loaded on demand when a query needs their tables.
#include "symbols/enumerate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/text.h"
#include "expr/expr.h"
#include "symbols/names.h"
#include "symbols/resolve.h"
#include "symbols/units.h"

namespace {

struct Enumeration {
  int mode = ENUM_FINISHED;
  uint32_t unit = 0;        // unit in hand
  uint32_t position = 0;    // position in the sorted array in hand
  SymbolNode* node = nullptr;
  const char* name = nullptr;  // mode 5: the shared name
  bool first = false;          // the current node is still to be handed out
  uint32_t count = 0;
  std::string lastTypeName;
  void* typeCursor = nullptr;  // whole load: the type-name node after the last one handed out
};
Enumeration g_enum;

bool isLastElement(const SymbolNode* n) { return (n->symKind & 0x80) != 0; }
bool onDemand() { return g_loadModule && (g_loadModule->flags & 1); }

CompileUnit* unitAt(uint32_t i) { return g_loadModule && i < g_loadModule->unitCount ? &g_loadModule->units[i] : nullptr; }


// A base-class part ("__b_", "__p_" or, for a base entry whose first byte
// is 0, "__v_") handed out as the base class: the base's tag.
const SymbolNode* baseClassTag(const SymbolNode* m) {
  if (!m->owner || !m->name || m->demangledName) return nullptr;
  const bool b = startsWith(m->name, "__b_"), p = startsWith(m->name, "__p_"), v = startsWith(m->name, "__v_");
  if (!b && !p && !v) return nullptr;
  for (const MemberEntry* e = m->owner->firstMember; e; e = e->next) {
    if (v && e->bytes[0] != 0) continue;
    if (e->type && e->type->tag && e->type->tag->name && std::strcmp(e->type->tag->name, m->name + 4) == 0)
      return e->type->tag;
  }
  return nullptr;
}

void fill(SymbolRecord* out, const SymbolNode* n) {
  *out = SymbolRecord{};
  symFillRecord(out, n);
  symFillRecordType(out, n);
  out->virtualBaseOffset = -1;
  if (kindOf(n) == SYMK_MEMBER) {
    if (const SymbolNode* tag = baseClassTag(n)) {
      out->name = tag->name;
      out->symKind = kindOf(tag);
      out->storage = tag->storage;
      out->baseType = BT_CLASS;
      out->type = tag->type;
    }
  }
  const TypeNode* t = out->type;
  g_enum.lastTypeName = t && t->tag && t->tag->name ? t->tag->name : "";
}

SymbolNode* firstMemberOf(const SymbolNode* n) { return n && n->type ? n->type->firstMemberSymbol : nullptr; }

bool hasMembers(const SymbolNode* n) {
  const SymbolNode* m = firstMemberOf(n);
  return m && (kindOf(m) == SYMK_MEMBER || kindOf(m) == 6);
}

CompileUnit* currentUnit() {
  const LoadModule* lm = g_loadModule;
  return lm ? unitAt(lm->currentUnit) : nullptr;
}

void finish() {
  g_enum.mode = ENUM_FINISHED;
  g_enum.node = nullptr;
}

int none() {
  finish();
  return ENUM_NONE;
}

// Splits a dotted symbol text into its parts.
std::vector<std::string> splitParts(const char* text) {
  std::vector<std::string> parts(1);
  for (const char* p = text; *p; ++p) {
    if (*p == '.') parts.emplace_back();
    else parts.back() += *p;
  }
  return parts;
}

bool unitUsable(CompileUnit* u) { return u && symEnsureUnitLoaded(u); }

int beginFunction(CompileUnit* unit, const char* function) {
  if (!unitUsable(unit)) return none();
  SymbolNode* f = symFindInUnit(unit, function, 0);
  if (!f || kindOf(f) != SYMK_FUNCTION) return none();
  g_enum.mode = ENUM_FUNCTION;
  g_enum.node = f;
  g_enum.first = true;
  return 0;
}

int beginUnit(CompileUnit* unit) {
  if (!unitUsable(unit)) return none();
  g_enum.mode = ENUM_UNIT;
  g_enum.unit = unit->index;
  g_enum.position = 0;
  return 0;
}

// The next node of the function's visible locals, passing over nodes with
// blockFlags bit 3.
SymbolNode* nextLocal(SymbolNode* from) {
  for (SymbolNode* n = from ? symNextVisibleLocal(from) : nullptr; n; n = symNextVisibleLocal(n->next)) {
    if (!(n->blockFlags & 0x08)) return n;
    if (!n->next) return nullptr;
  }
  return nullptr;
}

bool globalKind(const SymbolNode* n) {
  const uint8_t k = kindOf(n);
  return (k <= 3 || k == SYMK_BIT) && n->storage == SYM_STORAGE_GLOBAL;
}

// The unit's global of that name (first of equal names with storage 2).
SymbolNode* unitGlobal(CompileUnit* u, const char* name) {
  if (!u->symbolsSorted) return nullptr;
  uint32_t low = 0, high = u->symbolCount;
  while (low < high) {
    const uint32_t mid = (low + high) / 2;
    if (std::strcmp(u->symbolsSorted[mid]->name, name) < 0) low = mid + 1;
    else high = mid;
  }
  for (uint32_t i = low; i < u->symbolCount && std::strcmp(u->symbolsSorted[i]->name, name) == 0; ++i)
    if (u->symbolsSorted[i]->storage == SYM_STORAGE_GLOBAL) return u->symbolsSorted[i];
  return nullptr;
}

SymbolNode* unitTag(CompileUnit* u, const char* name) {
  if (!unitUsable(u) || !u->unitTypeNames) return nullptr;
  uint32_t low = 0, high = u->unitTypeNameCount;
  while (low < high) {
    const uint32_t mid = (low + high) / 2;
    const int c = std::strcmp(u->unitTypeNames[mid]->name, name);
    if (c == 0) return u->unitTypeNames[mid];
    if (c < 0) low = mid + 1;
    else high = mid;
  }
  return nullptr;
}

int nextGlobal(SymbolRecord* out) {
  LoadModule* lm = g_loadModule;
  if (!onDemand()) {
    for (; g_enum.unit < lm->unitCount; ++g_enum.unit, g_enum.position = 0) {
      CompileUnit* u = &lm->units[g_enum.unit];
      if (!u->hasDebugInfo || u->loadState != 1) continue;
      while (g_enum.position < u->symbolCount) {
        SymbolNode* n = u->symbolsSorted[g_enum.position++];
        if (!globalKind(n)) continue;
        fill(out, n);
        g_symLastUnit = u;
        return 1;
      }
    }
    return 0;
  }
  for (; g_enum.unit < lm->unitCount; ++g_enum.unit, g_enum.position = 0) {
    const CompileUnit& in = lm->units[g_enum.unit];
    while (g_enum.position < in.unitPublicCount) {
      PublicEntry* e = in.unitPublicsSorted[g_enum.position++];
      if (e->kind != 1) continue;
      CompileUnit* u = unitAt(e->unit);
      if (!u) continue;
      if (u->loadState != 1) {
        symFillRecordFromPublic(out, e);
        g_symLastUnit = u;
        g_enum.lastTypeName.clear();
        return 1;
      }
      SymbolNode* global = unitGlobal(u, publicName(e));
      if (!global) continue;
      fill(out, global);
      g_symLastUnit = u;
      return 1;
    }
  }
  return 0;
}

int nextUnit(SymbolRecord* out) {
  CompileUnit* u = unitAt(g_enum.unit);
  if (!u) return 0;
  while (g_enum.position < u->symbolCount) {
    SymbolNode* n = u->symbolsSorted[g_enum.position++];
    const uint8_t k = kindOf(n);
    if (k <= 3 || k == 6 || k == SYMK_BIT || n->storage == SYM_STORAGE_LOCAL_STATIC) {
      fill(out, n);
      return 1;
    }
  }
  return 0;
}

int nextTypeName(SymbolRecord* out) {
  LoadModule* lm = g_loadModule;
  if (!onDemand()) {
    auto* n = static_cast<TypeNameNode*>(g_enum.position == 0 ? lm->typeNames : g_enum.typeCursor);
    if (!n) return 0;
    ++g_enum.position;
    g_enum.typeCursor = n->next;
    fill(out, n->tag);
    return 1;
  }
  while (g_enum.position < lm->typeNameCount) {
    auto* e = static_cast<PublicEntry*>(lm->typeNamesSorted[g_enum.position++]);
    CompileUnit* u = unitAt(e->unit);
    if (u && u->loadState == 1) {
      SymbolNode* tag = unitTag(u, publicName(e));
      if (!tag || kindOf(tag) != SYMK_TAG) continue;
      fill(out, tag);
      return 1;
    }
    symFillRecordFromPublic(out, e);
    g_enum.lastTypeName.clear();
    return 1;
  }
  return 0;
}

// Hands out the node in hand and moves along its list up to the node with
// the last-element bit.
int nextListed(SymbolRecord* out, bool elementsOnly) {
  while (SymbolNode* n = g_enum.node) {
    g_enum.node = isLastElement(n) ? nullptr : n->next;
    if (elementsOnly && kindOf(n) != SYMK_MEMBER && kindOf(n) != 6) continue;
    fill(out, n);
    return 1;
  }
  return 0;
}

}  // namespace

// ---- Enumeration ----------------------------------------------------------------

int symBeginSymbols(SymbolRecord* out, const SymbolName* filter) {
  ++g_enum.count;
  g_enum = Enumeration{ENUM_FINISHED, 0, 0, nullptr, nullptr, false, g_enum.count, ""};
  LoadModule* lm = g_loadModule;
  if (!lm || !filter) return none();
  const char* module = filter->moduleName;
  const char* function = filter->functionName;
  const char* symbol = filter->symbolName;
  if (filter->isGlobal && !module && (function || symbol)) {
    const std::string first = splitParts(function ? function : symbol).front();
    module = symFindUnitByName(first.c_str(), function != nullptr);
  }
  if (symbol) {
    const std::vector<std::string> parts = splitParts(symbol);
    SymbolNode* n = filter->isGlobal && !function ? symFindGlobalFunction(parts[0].c_str(), 0)
                                                  : symFindSymbol(module, function, parts[0].c_str(), 0);
    if (!n) return none();
    if (parts.size() == 1 && (n->blockFlags & SYM_MARK_MIXED)) {
      g_enum.mode = ENUM_SAME_NAME;
      g_enum.node = n;
      g_enum.name = n->name;
      fill(out, n);
      return ENUM_SAME_NAME;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
      uint32_t offset = 0;
      TypeNode* holder = nullptr;
      n = symFindMember(n, parts[i].c_str(), &offset, &holder);
      if (!n) return none();
    }
    fill(out, n);
    if (const SymbolNode* base = kindOf(n) == SYMK_MEMBER ? baseClassTag(n) : nullptr) {
      g_enum.mode = ENUM_MEMBERS;
      g_enum.node = firstMemberOf(base);
      return ENUM_MEMBERS;
    }
    if (hasMembers(n)) {
      g_enum.mode = ENUM_MEMBERS;
      g_enum.node = firstMemberOf(n);
      return ENUM_MEMBERS;
    }
    finish();
    return ENUM_FINISHED;
  }
  if (function) return beginFunction(module ? symFindUnit(module) : currentUnit(), function);
  if (module) return beginUnit(symFindUnit(module));
  if (filter->isGlobal) {
    g_enum.mode = ENUM_GLOBALS;
    return 0;
  }
  if (lm->currentFunction) return beginFunction(currentUnit(), lm->currentFunction);
  return beginUnit(currentUnit());
}

int symNextSymbol(SymbolRecord* out) {
  if (!g_loadModule) return 0;
  switch (g_enum.mode) {
    case ENUM_GLOBALS: return nextGlobal(out);
    case ENUM_UNIT: return nextUnit(out);
    case ENUM_FUNCTION: {
      SymbolNode* n = g_enum.first ? g_enum.node : nextLocal(g_enum.node ? g_enum.node->next : nullptr);
      if (!g_enum.first && n) symMarkDuplicateLocals(n);
      g_enum.first = false;
      g_enum.node = n;
      if (!n) return 0;
      fill(out, n);
      return 1;
    }
    case ENUM_MEMBERS: return nextListed(out, false);
    case ENUM_SAME_NAME: {
      SymbolNode* n = g_enum.node && g_enum.node->next ? symFindLocal(g_enum.node->next, g_enum.name) : nullptr;
      g_enum.node = n;
      if (!n) return 0;
      fill(out, n);
      return 1;
    }
    case ENUM_TYPE_NAMES: return nextTypeName(out);
    case ENUM_ELEMENTS: return nextListed(out, true);
    default: return 0;
  }
}

int symNextSymbolW(SymbolRecord* out) { return symNextSymbol(out); }

int symBeginTypeNames() {
  ++g_enum.count;
  g_enum = Enumeration{ENUM_FINISHED, 0, 0, nullptr, nullptr, false, g_enum.count, ""};
  if (!g_loadModule || !g_loadModule->typeNames || g_loadModule->typeNameCount == 0) return none();
  g_enum.mode = ENUM_TYPE_NAMES;
  return ENUM_TYPE_NAMES;
}

int symBeginElements(const char* tagName) {
  ++g_enum.count;
  g_enum = Enumeration{ENUM_FINISHED, 0, 0, nullptr, nullptr, false, g_enum.count, ""};
  SymbolNode* tag = g_loadModule && tagName ? symFindTypeName(tagName) : nullptr;
  if (!tag) return none();
  g_enum.mode = ENUM_ELEMENTS;
  g_enum.node = firstMemberOf(tag);
  return ENUM_ELEMENTS;
}

int symGetTagInfo(SymbolRecord* out, const char* tagName) {
  const int rc = symBeginElements(tagName);
  if (rc != ENUM_ELEMENTS) return rc;
  SymbolRecord tag{};
  fill(&tag, symFindTypeName(tagName));
  out->size = tag.size;
  out->size2 = tag.size2;
  out->symKind = tag.symKind;
  out->attributes = tag.attributes;
  return rc;
}

const char* symGetLastTypeName() { return g_enum.lastTypeName.c_str(); }
uint32_t symGetEnumerationCount() { return g_enum.count; }

int symFindUnitGlobal(const char* name, int32_t unit, SymbolRecord* out) {
  CompileUnit* u = unit >= 0 ? unitAt(static_cast<uint32_t>(unit)) : nullptr;
  if (!name || !unitUsable(u)) return 0;
  SymbolNode* n = unitGlobal(u, name);
  if (!n) return 0;
  fill(out, n);
  return 1;
}

int symFindTag(const char* name, int32_t unit, SymbolRecord* out) {
  CompileUnit* u = unit >= 0 ? unitAt(static_cast<uint32_t>(unit)) : nullptr;
  SymbolNode* tag = name && u ? unitTag(u, name) : nullptr;
  if (!tag) return 0;
  fill(out, tag);
  return 1;
}

// ---- Queries --------------------------------------------------------------------------

int32_t symGetUnitCount() { return g_loadModule ? static_cast<int32_t>(g_loadModule->unitCount) : 0; }

const char* symGetUnitName(int32_t n) {
  const CompileUnit* u = n >= 0 ? unitAt(static_cast<uint32_t>(n)) : nullptr;
  return u ? u->name : nullptr;
}

const char* symGetUnitInfoText(int32_t) { return ""; }

int symGetUnitState(int32_t n) {
  const CompileUnit* u = n >= 0 ? unitAt(static_cast<uint32_t>(n)) : nullptr;
  if (!u) return -2;
  if (!u->hasDebugInfo) return -1;
  return u->loadState;
}

uint32_t symGetUnitStaticCount(int32_t n) {
  const CompileUnit* u = n >= 0 ? unitAt(static_cast<uint32_t>(n)) : nullptr;
  return u ? u->staticCount : 0;
}

uint32_t symGetTypeNameCount() { return g_loadModule ? g_loadModule->typeNameCount : 0; }
uint32_t symGetGlobalSymbolCount() { return g_loadModule ? g_loadModule->globalSymbolCount : 0; }

int symFunctionScopeOfAddress(const TargetAddress* address, SymbolName* out) {
  *out = SymbolName{};
  const FunctionScope* f = g_loadModule ? symFindFunctionOfAddress(address) : nullptr;
  if (!f || !f->function) return 0;
  const SymbolNode* fn = f->function;
  out->functionName = fn->name;
  if (fn->storage == SYM_STORAGE_GLOBAL) {
    out->isGlobal = 1;
  } else if (const CompileUnit* u = unitAt(f->unit)) {
    out->moduleName = u->name;
  }
  if (fn->demangledName) {
    out->isQualified = out->isQualifiedFunction = 1;
    out->linkageName = fn->demangledName;
  }
  return 1;
}

const char* symUnitNameOfAddress(const TargetAddress* address) {
  const CompileUnit* u = g_loadModule ? symFindUnitByAddress(address) : nullptr;
  return u ? u->name : nullptr;
}

int symScopeOfAddress(const TargetAddress* address, SymbolName* out) {
  *out = SymbolName{};
  return symFindScopeOfAddress(address, out) ? 1 : 0;
}

void symFormatScopeName(const SymbolName* scope, char* buffer, uint32_t length) {
  if (!length) return;
  txtOutBegin(buffer, length - 1);
  if (scope->isQualified) {
    SymbolName n{};
    if (symCopyName(&n, scope) != 0) return;
    bool ok = true;
    if (!n.linkageName) {
      SymbolRecord r{};
      ok = symResolveName(&r, &n, 0);
    }
    char qualified[2048];
    const char* linkage = n.linkageName;
    ok = ok && linkage && cppQualifiedName(linkage, qualified);
    if (ok) {
      if (!std::strstr(qualified, "::") && n.isGlobal) txtOutAppend("\\");
      txtOutAppend(qualified);
      if (scope->isQualifiedFunction && n.symbolName) {
        txtOutAppend("\\");
        txtOutAppend(n.symbolName);
      }
    }
    symFreeName(&n);
    return;
  }
  if (scope->isGlobal) {
    txtOutAppend("\\");
    txtOutAppend(scope->symbolName ? scope->symbolName : scope->functionName ? scope->functionName : "");
    return;
  }
  if (scope->moduleName) {
    txtOutAppend(scope->moduleName);
    txtOutAppend("\\");
  }
  if (scope->functionName) {
    txtOutAppend(scope->functionName);
    if (scope->symbolName) txtOutAppend("\\");
  }
  if (scope->symbolName) txtOutAppend(scope->symbolName);
}

int symAddressToName(const TargetAddress* address, char* buffer, uint32_t length) {
  SymbolName n{};
  if (!g_loadModule || !symFindScopeOfAddress(address, &n)) return 0;
  symFormatScopeName(&n, buffer, length);
  return 1;
}

int symLabelAt(const TargetAddress* address, char* buffer, uint32_t length) {
  if (length) buffer[0] = '\0';
  SymbolName n{};
  if (!length || !g_loadModule || !symFindScopeOfAddress(address, &n) || !n.symbolName) return 0;
  std::snprintf(buffer, length, "%s", n.symbolName);
  return 1;
}

int symScopeNameOfAddress(const TargetAddress* address, char* buffer, uint32_t length) {
  if (length) buffer[0] = '\0';
  return symAddressToName(address, buffer, length);
}

int symIsInFunction(SymbolName* scope) {
  symGetCurrentScope(scope);
  return scope->moduleName && scope->functionName ? 1 : 0;
}

int symSetScopeFromAddressW(const TargetAddress* address) { return symSetScopeFromAddress(address); }

int symSymbolAddress(const SymbolName* name, TargetAddress* out) {
  SymbolName n{};
  if (!g_loadModule || symCopyName(&n, name) != 0) return 0;
  SymbolRecord r{};
  r.virtualBaseOffset = -1;
  int found = symResolveName(&r, &n, 0) ? 1 : 0;
  if (found && symLocation(&r, &n, out) != 0) {
    dbgClearErrors();
    found = 0;
  }
  symFreeName(&n);
  return found;
}

int exprEvalToAddress(const char* text, TargetAddress* out) {
  ExprItem item{};
  if (exprParseItem(text, &item) != 0) {
    dbgClearErrors();
    return 0;
  }
  int found = 0;
  if (item.typeInfo) {
    SymbolName n{};
    if (symCopyName(&n, &item.typeInfo->name) == 0) {
      found = symSymbolAddress(&n, out);
      symFreeName(&n);
    }
  }
  exprFreeItem(&item);
  if (!found) dbgClearErrors();
  return found;
}

int symIsLabelKind(uint32_t kind) { return (kind & 0x7F) == 2 ? 0 : -1; }

FunctionScope* symFindFunctionScope(CompileUnit* unit, const char* functionName) {
  if (!unitUsable(unit) || !functionName) return nullptr;
  for (FunctionScope* s = unit->scopeFirst; s; s = s->next)
    if (s->function && s->function->name && std::strcmp(s->function->name, functionName) == 0) return s;
  return nullptr;
}

int symNextLocal(SymbolNode** node) {
  SymbolNode* n = *node;
  if (n && kindOf(n) == SYMK_FUNCTION) n = n->next;
  for (; n; n = n->next) {
    const bool parameterLevel = (n->blockFlags & 2) && !(n->blockFlags & 1);
    const bool body = (n->blockFlags & 1) != 0;
    if (!parameterLevel && !body) break;
    const uint8_t k = kindOf(n);
    if (parameterLevel) {
      if (k == SYMK_PARAMETER && !(n->storage == SYM_STORAGE_FRAME && n->value == 0)) {
        *node = n;
        return 0;
      }
      continue;
    }
    const bool shown = ((k == SYMK_VARIABLE || k == 2 || k == SYMK_BIT) &&
                        (n->storage == SYM_STORAGE_REGISTER || n->storage == SYM_STORAGE_FILE_STATIC ||
                         (n->storage == SYM_STORAGE_FRAME && n->value != 0))) ||
                       k == 6;
    if (shown) {
      *node = n;
      return 0;
    }
  }
  *node = n;
  return -1;
}

int symHasGlobalAfter(const SymbolNode* node) {
  for (const SymbolNode* n = node ? node->next : nullptr; n; n = n->next) {
    const uint8_t k = kindOf(n);
    if (k == SYMK_FUNCTION || k == 2) continue;
    if (n->storage == SYM_STORAGE_GLOBAL) return 0;
  }
  return -1;
}

namespace {
uint32_t g_moduleSectionCursor = 0;
uint32_t g_unitSectionCursor = 0;
uint32_t g_lineCursor = 0;
bool isCodeSection(const SectionEntry& s) { return ((s.flags >> 4) & 0xF) == 0; }
}  // namespace

int symNextCodeSection(int restart, TargetAddress* range) {
  const LoadModule* lm = g_loadModule;
  if (!restart) g_moduleSectionCursor = 0;
  if (!lm) return 0;
  while (g_moduleSectionCursor < lm->codeSectionCount) {
    const SectionEntry* s = lm->codeSectionMap[g_moduleSectionCursor++].section;
    if (!isCodeSection(*s)) continue;
    range[0] = TargetAddress{s->start, 0, 0};
    range[1] = TargetAddress{s->end, 0, 0};
    return 1;
  }
  return 0;
}

int symNextUnitCodeSection(CompileUnit* unit, int restart, TargetAddress* range) {
  if (!restart) g_unitSectionCursor = 0;
  if (!unit) return 0;
  while (g_unitSectionCursor < unit->sectionCount) {
    const SectionEntry& s = unit->sections[g_unitSectionCursor++];
    if (!isCodeSection(s)) continue;
    range[0] = TargetAddress{s.start, 0, 0};
    range[1] = TargetAddress{s.end, 0, 0};
    return 1;
  }
  return 0;
}

int symFileCodeRange(CompileUnit* unit, uint32_t file, int restart, TargetAddress* range) {
  if (!restart) g_lineCursor = 0;
  if (!unitUsable(unit) || unit->lineCount == 0 || unit->sectionCount == 0 || file >= unit->sourceCount ||
      !unit->lineCountPerFile || unit->lineCountPerFile[file] == 0)
    return 0;
  while (g_lineCursor < unit->lineCount && unit->linesByAddress[g_lineCursor]->fileIndex != file) ++g_lineCursor;
  if (g_lineCursor >= unit->lineCount) return 0;
  const uint32_t start = unit->linesByAddress[g_lineCursor]->address;
  uint32_t end = start;
  bool inSection = false;
  for (uint32_t i = 0; i < unit->sectionCount; ++i) {
    const SectionEntry& s = unit->sections[i];
    if (s.start <= start && start <= s.end) {
      end = s.end;
      inSection = true;
      break;
    }
  }
  if (!inSection) {
    ++g_lineCursor;
    return 0;
  }
  ++g_lineCursor;
  while (g_lineCursor < unit->lineCount) {
    const LineEntry* e = unit->linesByAddress[g_lineCursor];
    if (e->address > end) break;
    if (e->fileIndex != file) {
      end = e->address - 1;
      break;
    }
    ++g_lineCursor;
  }
  range[0] = TargetAddress{start, 0, 0};
  range[1] = TargetAddress{end, 0, 0};
  return 1;
}
