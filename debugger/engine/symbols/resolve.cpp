// Symbol resolution and C++ member layout: plain, global and qualified
// names, member paths through classes, base classes and virtual bases
// (the compiler-made members "__vptr", "__b_", "__p_" and "__v_" name a
// class's parts), the symbol at an address and enumerator names.
//
// Offsets of base classes accumulate through bases of bases: a base's
// search starts at the offset of the class that holds it plus the base's
// own offset. The member offset of a resolved path is the offset of the
// last member from the start of the outermost object.
#include "symbols/resolve.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "symbols/names.h"

namespace {

constexpr size_t kMaxParts = 1024;
constexpr size_t kMaxPartChars = 2048;

std::vector<std::string> g_parts;
bool g_partsBusy = false;

void replaceText(char** field, const char* text) {
  char* copy = symCopyText(text);
  std::free(*field);
  *field = copy;
}

bool isBaseType(uint32_t typeIndex) { return typeIndex & 0x80000000u; }
const char* tagName(const TypeNode* t) { return t && t->tag ? t->tag->name : nullptr; }

// The member nodes of a class: from the first to the one that carries the
// last-element bit.
template <typename F>
bool forEachMember(const TypeNode* t, F f) {
  if (!t) return false;
  for (SymbolNode* m = t->firstMemberSymbol; m; m = m->next) {
    if (f(m)) return true;
    if (m->symKind & 0x80) break;
  }
  return false;
}

// Kind of a compiler-made member name (of a member without a demangled
// name): 4 the virtual function table pointer, 3 "__v_", 2 "__p_" (a
// pointer to a virtual base), 1 "__b_" (a base sub-object), 0 none.
int compilerMadeKind(const SymbolNode* m) {
  const char* n = m->name;
  if (!startsWith(n, "__")) return 0;
  if (startsWith(n, "__C") || startsWith(n, "__E") || startsWith(n, "__N") || startsWith(n, "__bitfield")) return 0;
  if (startsWith(n, "__vptr")) return 4;
  if (startsWith(n, "__SO")) return 0;
  const TypeNode* owner = m->owner;
  if (!owner) return 0;
  auto namesBase = [&](const char* prefix, uint8_t named) {
    if (!startsWith(n, prefix)) return false;
    for (const MemberEntry* b = owner->firstMember; b; b = b->next)
      if (b->bytes[1] == named && equal(tagName(b->type), n + 4)) return true;
    return false;
  };
  if (namesBase("__v_", 0)) return 3;
  if (namesBase("__p_", 1)) return 2;
  if (namesBase("__b_", 1)) return 1;
  return 0;
}

// The member search of one symFindMember call.
struct MemberSearch {
  const char* name = nullptr;
  uint32_t matches = 0;
  SymbolNode* first = nullptr;
  TypeNode* holder = nullptr;
  uint32_t offset = 0;
  int32_t virtualBaseOffset = -1;
  uint32_t passages = 0;
  TypeNode* virtualStart = nullptr;
  std::string pPath = "__p_", vPath = "__v_";

  void match(SymbolNode* m, TypeNode* t, uint32_t at) {
    if (++matches == 1) {
      first = m;
      holder = t;
      offset = at;
    }
  }
  // True when something matched in this class itself.
  bool inClass(TypeNode* t, uint32_t at) {
    const uint32_t before = matches;
    forEachMember(t, [&](SymbolNode* m) {
      const uint8_t k = kindOf(m);
      if (k != 5 && k != 6) return false;
      if (equal(m->name, name)) {
        match(m, t, at);
      } else if (!m->demangledName) {
        const int made = compilerMadeKind(m);
        if (made && equal(m->name + 4, name)) {
          if (startsWith(m->name, "__p_")) {
            pPath = m->name;
            virtualStart = t;
            ++passages;
          }
          match(m, t, at);
        }
      } else if (equal(m->demangledName, name)) {
        match(m, t, at);
      }
      return false;
    });
    return matches != before;
  }
  void search(TypeNode* t, uint32_t at, int depth) {
    if (!t || isBaseType(t->typeIndex) || depth > 64) return;
    if (inClass(t, at)) return;
    for (const MemberEntry* b = t->firstMember; b; b = b->next) {
      if (!b->type) continue;
      if (b->bytes[0]) {
        const uint32_t before = matches;
        if (inClass(b->type, 0)) {
          if (passages == 0) {
            pPath += tagName(b->type) ? tagName(b->type) : "";
            vPath += tagName(b->type) ? tagName(b->type) : "";
            virtualStart = t;
            ++passages;
          }
        } else {
          search(b->type, 0, depth + 1);
        }
        (void)before;
      } else {
        search(b->type, at + b->bytes[2], depth + 1);
      }
    }
  }
};

MemberSearch g_search;

// A member of kind 5 or 6 of the class by name or demangled name.
SymbolNode* namedMember(TypeNode* t, const char* name) {
  SymbolNode* found = nullptr;
  forEachMember(t, [&](SymbolNode* m) {
    const uint8_t k = kindOf(m);
    if ((k == 5 || k == 6) && (equal(m->name, name) || equal(m->demangledName, name))) {
      found = m;
      return true;
    }
    return false;
  });
  return found;
}

bool unitReady(uint32_t index) {
  return g_loadModule && index < g_loadModule->unitCount && symUnitReady(&g_loadModule->units[index]);
}

// Binary search over a sorted array of type names, by the tag's name or
// demangled name.
template <typename Key>
void* searchTypeNames(void** array, uint32_t count, const char* name, Key key) {
  int64_t low = 0, high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const char* k = key(array[mid]);
    const int c = std::strcmp(k ? k : "", name);
    if (c == 0) return array[mid];
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}

// The tag of an on-demand type-name entry: its unit is loaded and its
// type names searched.
SymbolNode* resolvePublicTag(PublicEntry* e) {
  if (!unitReady(e->unit)) return nullptr;
  CompileUnit& u = g_loadModule->units[e->unit];
  int64_t low = 0, high = static_cast<int64_t>(u.unitTypeNameCount) - 1;
  while (low <= high && u.unitTypeNames) {
    const int64_t mid = (low + high) / 2;
    const int c = std::strcmp(u.unitTypeNames[mid]->name, publicName(e));
    if (c == 0) return u.unitTypeNames[mid];
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}

// Next component of a qualified text (see symFindQualified).
bool nextComponent(const char** text, std::string* out) {
  const char* p = *text;
  out->clear();
  if (!*p) return false;
  while (*p && *p != ':' && *p != '\\') {
    if (*p == '.' || (p[0] == '-' && p[1] == '>')) {
      if (*out == "this") {
        out->append(p, *p == '.' ? 1 : 2);
      } else {
        out->clear();
      }
      p += *p == '.' ? 1 : 2;
      continue;
    }
    *out += *p++;
  }
  if (p[0] == ':' && p[1] == ':')
    p += 2;
  else if (*p == '\\')
    ++p;
  *text = p;
  return true;
}

// The type tag node of a pointer member (the pointed-to class).
SymbolNode* pointedTag(const SymbolNode* m) { return m->type ? m->type->tag : nullptr; }

}  // namespace

int symSplitName(const char* text) {
  if (g_partsBusy || !text) return -1;
  // The part list keeps its room from one split to the next.
  g_parts.clear();
  const char* start = text;
  try {
    for (const char* p = text;; ++p) {
      if (*p == '.' || *p == '\0') {
        if (static_cast<size_t>(p - start) > kMaxPartChars || g_parts.size() >= kMaxParts) {
          g_parts.clear();
          return -1;
        }
        g_parts.emplace_back(start, p);
        if (!*p) break;
        start = p + 1;
      }
    }
  } catch (...) {
    g_parts.clear();
    return -1;
  }
  g_partsBusy = true;
  return static_cast<int>(g_parts.size()) - 1;
}

void symFreeNameParts() {
  g_parts.clear();
  g_partsBusy = false;
}

int32_t symMemberVirtualBaseOffset() { return g_search.virtualBaseOffset; }

int symCompilerMadeKind(const SymbolNode* member) {
  return member && !member->demangledName ? compilerMadeKind(member) : 0;
}

SymbolNode* symFindMember(SymbolNode* node, const char* name, uint32_t* offset, TypeNode** holder) {
  g_search = MemberSearch{};
  g_search.name = name;
  if (!node || !name || isBaseType(node->typeIndex) || !node->type) return nullptr;
  g_search.search(node->type, 0, 0);
  if (g_search.matches == 0) return nullptr;
  if (g_search.matches > 1) dbgSetError(DBG_WARN_DUPLICATE);
  if (g_search.matches == 1 && g_search.passages) {
    if (SymbolNode* p = namedMember(g_search.virtualStart, g_search.pPath.c_str())) {
      g_search.virtualBaseOffset = static_cast<int32_t>(p->value);
    } else if (SymbolNode* v = namedMember(g_search.virtualStart, g_search.vPath.c_str())) {
      g_search.offset += v->value;
    }
  }
  if (offset) *offset = g_search.offset;
  if (holder) *holder = g_search.holder;
  return g_search.first;
}

SymbolNode* symFindTypeName(const char* name) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !name || !lm->typeNamesSorted) return nullptr;
  const bool onDemand = lm->flags & 1;
  if (onDemand) {
    auto byName = [](void* e) -> const char* { return publicName(static_cast<PublicEntry*>(e)); };
    auto byDemangled = [](void* e) -> const char* { return publicDemangledName(static_cast<PublicEntry*>(e)); };
    void* e = searchTypeNames(lm->typeNamesSorted, lm->typeNameCount, name, byName);
    if (!e && lm->demangledTypeNamesSorted)
      e = searchTypeNames(lm->demangledTypeNamesSorted, lm->demangledTypeNameCount, name, byDemangled);
    return e ? resolvePublicTag(static_cast<PublicEntry*>(e)) : nullptr;
  }
  auto byName = [](void* e) -> const char* { return static_cast<TypeNameNode*>(e)->tag->name; };
  auto byDemangled = [](void* e) -> const char* { return static_cast<TypeNameNode*>(e)->tag->demangledName; };
  void* e = searchTypeNames(lm->typeNamesSorted, lm->typeNameCount, name, byName);
  if (!e && lm->demangledTypeNamesSorted)
    e = searchTypeNames(lm->demangledTypeNamesSorted, lm->demangledTypeNameCount, name, byDemangled);
  return e ? static_cast<TypeNameNode*>(e)->tag : nullptr;
}

namespace {

SymbolNode* findInClass(SymbolNode* c, const char* name, int* isMember, uint32_t* offset, int depth) {
  if (!c || !c->type || depth > 64) return nullptr;
  SymbolNode* found = nullptr;
  forEachMember(c->type, [&](SymbolNode* m) {
    if (equal(m->name, name) || equal(m->demangledName, name)) {
      *isMember = 1;
      found = m;
      return true;
    }
    if (!m->demangledName && !isBaseType(m->typeIndex) && m->type && m->type->tag) {
      const SymbolNode* tag = m->type->tag;
      if (equal(tag->demangledName ? tag->demangledName : tag->name, name)) {
        *isMember = 0;
        found = m->type->tag;
        return true;
      }
    }
    return false;
  });
  if (found) return found;
  for (const MemberEntry* b = c->type->firstMember; b; b = b->next) {
    if (!b->type || !b->type->tag) continue;
    const uint32_t entry = *offset;
    *offset = entry + b->bytes[2];
    if (SymbolNode* n = findInClass(b->type->tag, name, isMember, offset, depth + 1)) return n;
    *offset = entry;
  }
  return nullptr;
}

}  // namespace

SymbolNode* symFindInClass(SymbolNode* classTag, const char* name, int* isMember, uint32_t* offset) {
  if (!name || !isMember || !offset) return nullptr;
  return findInClass(classTag, name, isMember, offset, 0);
}

SymbolNode* symFindQualified(const char* text, uint32_t* offset) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !text || !lm->typeNames || !offset) return nullptr;
  *offset = 0;
  std::string component;
  if (!nextComponent(&text, &component)) return nullptr;
  SymbolNode* c = symFindTypeName(component.c_str());
  if (!c) return nullptr;
  for (;;) {
    if (!nextComponent(&text, &component)) return nullptr;  // a path that ends at a class
    int isMember = 0;
    SymbolNode* n = symFindInClass(c, component.c_str(), &isMember, offset);
    if (!n) return nullptr;
    if (isMember) return *text ? nullptr : n;
    c = n;
  }
}

bool symResolveInScope(SymbolRecord* r, SymbolName* n, int global, int matchDemangled) {
  if (!g_loadModule || !n || !n->symbolName || g_partsBusy) return false;
  const int last = symSplitName(n->symbolName);
  if (last < 0) return false;
  const char* first = g_parts[0].c_str();
  SymbolNode* node = global == 1 ? symFindGlobalFunction(first, matchDemangled)
                                 : symFindSymbol(n->moduleName, n->functionName, first, matchDemangled);
  if (!node) {
    symFreeNameParts();
    return false;
  }
  if (node->demangledName) replaceText(&n->linkageName, node->demangledName);
  symFillRecord(r, node);
  if (last == 0) {
    symFillRecordType(r, node);
    symFreeNameParts();
    return true;
  }
  // The member path: r->value runs along as the address of the object.
  int32_t virtualBase = -1;
  uint32_t memberOffset = 0;
  SymbolNode* pointerTag = nullptr;
  uint32_t pointerValue = 0, pointerAddress = 0;
  for (int i = 1; i <= last; ++i) {
    uint32_t o = 0;
    SymbolNode* m = symFindMember(node, g_parts[i].c_str(), &o, nullptr);
    if (!m) {
      symFreeNameParts();
      return false;
    }
    pointerTag = nullptr;
    const uint8_t k = kindOf(m);
    if (k == 5) {
      r->value += m->value + o + (virtualBase != -1 ? static_cast<uint32_t>(virtualBase) : 0);
      memberOffset += m->value + o;
      virtualBase = symMemberVirtualBaseOffset();
      if (m->storage == 3 || m->storage == 4 || m->storage == 5) {
        // A static member is a global symbol of its recorded name.
        symFreeNameParts();
        SymbolName g{};
        symMakeGlobalName(&g, m);
        const bool ok = symResolveInScope(r, &g, 1, 0);
        std::free(g.linkageName);
        if (ok) r->memberOffset = m->value + o;
        return ok;
      }
    } else if (k == 6) {
      r->value = m->value;
    }
    if (startsWith(m->name, "__p_") && pointedTag(m) && equal(m->name + 4, pointedTag(m)->name)) {
      // A pointer to a virtual base: read it from the target.
      TargetAddress where{};
      if (symLocation(r, nullptr, &where) != 0) {
        symFreeNameParts();
        return false;
      }
      uint8_t bytes[4] = {};
      uint16_t count = 1;
      if (engServices().memRead(&where, PQDI_SIZE_WORD, &count, bytes) != 0) {
        symFreeNameParts();
        return false;
      }
      ordGetWord(bytes, &pointerValue);
      pointerAddress = where.offset;
      pointerTag = pointedTag(m);
    }
    node = m;
  }
  const int32_t keep = virtualBase;
  symFillRecord(r, node);
  symFillRecordType(r, node);
  r->virtualBaseOffset = keep;
  if (pointerTag) {
    r->name = pointerTag->name;
    r->value = pointerValue;
    r->functionStep = 0;
    r->firstStep = nullptr;
    r->virtualBaseOffset = -1;
    r->memberOffset = memberOffset + (pointerValue - pointerAddress);
  } else {
    r->memberOffset = kindOf(node) == 5 ? memberOffset : 0;
  }
  symFreeNameParts();
  return true;
}

bool symResolveSymbol(SymbolRecord* r, SymbolName* n, int global, int noFallback) {
  if (!g_loadModule || !n) return false;
  if (n->isQualified == 0) return symResolveInScope(r, n, global, 1);
  if (n->isQualified != 1) return false;
  if (n->linkageName) return symResolveInScope(r, n, global, 0);
  char** field = n->isQualifiedFunction == 1 ? &n->functionName : &n->symbolName;
  uint32_t offset = 0;
  SymbolNode* m = symFindQualified(*field, &offset);
  if (!m) return false;
  replaceText(&n->linkageName, m->demangledName);
  replaceText(field, m->name);
  symSetFoundIn(n->moduleName, n->functionName, n->symbolName, static_cast<uint32_t>(global));
  const bool isStatic = kindOf(m) == 5 && m->storage >= 3 && m->storage <= 6;
  if (symResolveInScope(r, n, global, 0)) return true;
  if (noFallback || isStatic) return false;
  symFillRecord(r, m);
  symFillRecordType(r, m);
  r->memberOffset = kindOf(m) == 5 ? m->value + offset : 0;
  return true;
}

bool symResolveName(SymbolRecord* r, SymbolName* n, int noFallback) {
  if (!r || !n) return false;
  symSetFoundIn(n->moduleName, n->functionName, n->symbolName, 0);
  // The member path behind the first part, kept when the symbol was found
  // under that part's name.
  const char* dot = n->symbolName ? std::strchr(n->symbolName, '.') : nullptr;
  const std::string first = dot ? std::string(n->symbolName, static_cast<size_t>(dot - n->symbolName)) : std::string();
  const std::string path = dot ? std::string(dot) : std::string();
  const bool ok = symResolveSymbol(r, n, static_cast<int>(n->isGlobal), noFallback);
  if (!ok) {
    symClearFoundIn();
    return false;
  }
  if (dot && g_symFoundIn.symbolName && first == g_symFoundIn.symbolName) symSetFoundInSymbol((first + path).c_str());
  // The name takes the texts of where the symbol was found.
  if (symAssignText(&n->moduleName, g_symFoundIn.moduleName) != 0 ||
      symAssignText(&n->functionName, g_symFoundIn.functionName) != 0 ||
      symAssignText(&n->symbolName, g_symFoundIn.symbolName) != 0) {
    symClearFoundIn();
    return false;
  }
  n->isGlobal = g_symFoundIn.isGlobal;
  symClearFoundIn();
  return true;
}

bool symFindScopeOfAddress(const TargetAddress* address, SymbolName* out) {
  if (!g_loadModule || !address || !out) return false;
  out->moduleName = nullptr;
  out->functionName = nullptr;
  CompileUnit* u = symFindUnitByAddress(address);
  if (!u || !symUnitReady(u) || u->addressCount == 0 || !u->symbolsByAddress) return false;
  int64_t low = 0, high = static_cast<int64_t>(u->addressCount) - 1;
  SymbolNode* node = nullptr;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const uint32_t v = u->symbolsByAddress[mid]->value;
    if (v == address->offset) {
      node = u->symbolsByAddress[mid];
      break;
    }
    if (v < address->offset)
      low = mid + 1;
    else
      high = mid - 1;
  }
  if (!node) return false;
  const SymbolNode* owner = node->derived ? node->derived->function : nullptr;
  out->symbolName = node->name;
  out->functionName = owner ? owner->name : nullptr;
  out->moduleName = u->name;
  out->isGlobal = node->storage == 2 || node->storage == 3 ? 1 : 0;
  if (owner && owner->demangledName) {
    out->isQualified = 1;
    out->isQualifiedFunction = 1;
    out->linkageName = owner->demangledName;
  } else if (node->demangledName) {
    out->isQualified = 1;
    out->isQualifiedFunction = 0;
    out->linkageName = node->demangledName;
  } else {
    out->isQualified = 0;
    out->isQualifiedFunction = 0;
    out->linkageName = nullptr;
  }
  return true;
}

const char* symWalkScope(SymbolName* n, uint32_t value) {
  if (!g_loadModule || !n || !n->symbolName || g_partsBusy) return nullptr;
  const int last = symSplitName(n->symbolName);
  if (last < 0) return nullptr;
  SymbolNode* node = symFindSymbol(n->moduleName, n->functionName, g_parts[0].c_str(), 0);
  for (int i = 1; node && i <= last; ++i) node = symFindMember(node, g_parts[i].c_str(), nullptr, nullptr);
  const char* result = nullptr;
  if (node && node->type && node->type->typeKind == 3)
    forEachMember(node->type, [&](SymbolNode* m) {
      if (m->value == value) {
        result = m->name;
        return true;
      }
      return false;
    });
  symFreeNameParts();
  return result;
}

int symCopyName(SymbolName* to, const SymbolName* from) {
  *to = *from;
  to->moduleName = symCopyText(from->moduleName);
  to->functionName = symCopyText(from->functionName);
  to->symbolName = symCopyText(from->symbolName);
  to->linkageName = symCopyText(from->linkageName);
  if ((from->moduleName && !to->moduleName) || (from->functionName && !to->functionName) ||
      (from->symbolName && !to->symbolName) || (from->linkageName && !to->linkageName)) {
    symFreeName(to);
    return 1;
  }
  return 0;
}

void symFreeName(SymbolName* n) {
  std::free(n->moduleName);
  std::free(n->functionName);
  std::free(n->symbolName);
  std::free(n->linkageName);
  n->moduleName = n->functionName = n->symbolName = n->linkageName = nullptr;
}

void symMakeGlobalName(SymbolName* out, const SymbolNode* node) {
  *out = SymbolName{};
  out->isGlobal = 1;
  out->symbolName = node->name;
}
