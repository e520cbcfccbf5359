// Symbol name lookups in C scope order, the duplicate marks of locals, and
// the C++ name texts. With on-demand loading the public entries of a unit
// decide whether it can hold a name; a unit is loaded only for the entry
// that can settle the lookup, and file-local statics of units that are not
// loaded are fetched only when no loaded unit had a match (last unit
// first).
#include "symbols/names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "symbols/units.h"

SymFoundInRecord g_symFoundIn = {};

namespace {


bool (*g_unitLoader)(CompileUnit*) = symEnsureUnitLoaded;


bool readsOnDemand() { return g_loadModule && (g_loadModule->flags & 1) && g_loadModule->unitFilePositions; }

// The key of an entry of one of the sorted arrays.
template <typename T>
const char* keyOf(const T* e, bool byName) {
  return byName ? e->name : e->demangledName;
}
const char* keyOf(const PublicEntry* e, bool byName) {
  return byName ? publicName(e) : publicDemangledName(e);
}

// First position of the name in a sorted array (by name or demangled
// name); -1 when absent.
template <typename T>
int64_t firstOf(T* const* array, uint32_t count, const char* name, bool byName) {
  int64_t low = 0, high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const char* key = keyOf(array[mid], byName);
    const int c = std::strcmp(key ? key : "", name);
    if (c == 0) {
      int64_t at = mid;
      while (at > 0) {
        const char* k = keyOf(array[at - 1], byName);
        if (!k || std::strcmp(k, name) != 0) break;
        --at;
      }
      return at;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

// A run of equal names in one of a unit's arrays.
template <typename T>
struct Run {
  T* const* array = nullptr;
  uint32_t count = 0;
  uint32_t at = 0;
  bool byName = true;
  const char* name = nullptr;
  T* next() {
    if (at >= count) return nullptr;
    const char* k = keyOf(array[at], byName);
    if (!k || std::strcmp(k, name) != 0) return nullptr;
    return array[at++];
  }
};

// The run that a search found: its array and count by how it matched.
template <typename T>
Run<T> runAt(const char* name, bool found, int byName, uint32_t pos, T* const* names, uint32_t nameCount,
             T* const* demangled, uint32_t demangledCount) {
  Run<T> r;
  if (!found) return r;
  r.byName = byName != 0;
  r.array = r.byName ? names : demangled;
  r.count = r.byName ? nameCount : demangledCount;
  r.at = pos;
  r.name = name;
  return r;
}

Run<SymbolNode> symbolRun(const char* name, CompileUnit* u, int matchDemangled) {
  uint32_t pos = 0;
  int byName = 1;
  const bool found = symSearchUnitNames(name, u, &pos, matchDemangled, &byName) != nullptr;
  return runAt(name, found, byName, pos, u ? u->symbolsSorted : nullptr, u ? u->symbolCount : 0,
               u ? u->symbolsDemangled : nullptr, u ? u->demangledCount : 0);
}

Run<PublicEntry> publicRun(const char* name, const CompileUnit* u, int matchDemangled) {
  uint32_t pos = 0;
  int byName = 1;
  const bool found = symSearchUnitPublics(name, u, &pos, matchDemangled, &byName) != nullptr;
  return runAt(name, found, byName, pos, u ? u->unitPublicsSorted : nullptr, u ? u->unitPublicCount : 0,
               u ? u->unitDemangledPublicsSorted : nullptr, u ? u->unitDemangledPublicCount : 0);
}

bool usable(const CompileUnit* u) { return u->hasDebugInfo && u->loadState != 2; }

// A unit of an on-demand module whose tables are not present yet.
bool notLoaded(const CompileUnit* u) { return readsOnDemand() && u->loadState == 0; }

}  // namespace

char* symCopyText(const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, s, n);
  return p;
}

void symSetUnitLoader(bool (*load)(CompileUnit* unit)) { g_unitLoader = load ? load : symEnsureUnitLoaded; }

bool symUnitReady(CompileUnit* u) {
  if (!u || !usable(u)) return false;
  return u->loadState == 1 || g_unitLoader(u);
}

namespace {

// The texts of g_symFoundIn: buffers that keep their room from one lookup
// to the next, so that a lookup allocates nothing once they are large
// enough.
struct TextBuffer {
  char* text = nullptr;
  size_t room = 0;
  ~TextBuffer() { std::free(text); }
  char* keep(const char* s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    if (n > room) {
      char* p = static_cast<char*>(std::malloc(n));
      if (!p) return nullptr;
      std::memcpy(p, s, n);
      std::free(text);
      text = p;
      room = n;
      return text;
    }
    std::memmove(text, s, n);
    return text;
  }
};
TextBuffer g_foundModule, g_foundFunction, g_foundSymbol;

}  // namespace

void symSetFoundIn(const char* module, const char* function, const char* symbol, uint32_t isGlobal) {
  g_symFoundIn.isGlobal = isGlobal;
  g_symFoundIn.moduleName = g_foundModule.keep(module);
  g_symFoundIn.functionName = g_foundFunction.keep(function);
  g_symFoundIn.symbolName = g_foundSymbol.keep(symbol);
}

void symSetFoundInSymbol(const char* symbol) {
  g_symFoundIn.symbolName = g_foundSymbol.keep(symbol);
}

void symClearFoundIn() { g_symFoundIn = {}; }

int symAssignText(char** field, const char* text) {
  if (!text) {
    std::free(*field);
    *field = nullptr;
    return 0;
  }
  const size_t n = std::strlen(text) + 1;
  if (!*field || std::strlen(*field) + 1 < n) {
    char* p = static_cast<char*>(std::realloc(*field, n));
    if (!p) return -1;
    *field = p;
  }
  std::memmove(*field, text, n);
  return 0;
}

namespace {

// The first entry of the name in the by-name array, else (with
// matchDemangled) in the by-demangled-name array.
template <typename T>
T* searchPair(const char* name, T* const* byName, uint32_t nameCount, T* const* byDemangled, uint32_t demangledCount,
              uint32_t* position, int matchDemangled, int* foundByName) {
  int64_t at = firstOf(byName, nameCount, name, true);
  if (at >= 0) {
    *position = static_cast<uint32_t>(at);
    *foundByName = 1;
    return byName[at];
  }
  if (!matchDemangled || !byDemangled) return nullptr;
  at = firstOf(byDemangled, demangledCount, name, false);
  if (at < 0) return nullptr;
  *position = static_cast<uint32_t>(at);
  *foundByName = 0;
  return byDemangled[at];
}

}  // namespace

SymbolNode* symSearchUnitNames(const char* name, CompileUnit* u, uint32_t* position, int matchDemangled,
                               int* byName) {
  if (!name || !symUnitReady(u) || u->symbolCount == 0 || !u->symbolsSorted) return nullptr;
  return searchPair(name, u->symbolsSorted, u->symbolCount, u->symbolsDemangled, u->demangledCount, position,
                    matchDemangled, byName);
}

PublicEntry* symSearchUnitPublics(const char* name, const CompileUnit* u, uint32_t* position, int matchDemangled,
                                  int* byName) {
  if (!name || !u || !readsOnDemand() || u->unitPublicCount == 0 || !u->unitPublicsSorted) return nullptr;
  return searchPair(name, u->unitPublicsSorted, u->unitPublicCount, u->unitDemangledPublicsSorted,
                    u->unitDemangledPublicCount, position, matchDemangled, byName);
}

SymbolNode* symFindInUnit(CompileUnit* u, const char* name, int matchDemangled) {
  Run<SymbolNode> run = symbolRun(name, u, matchDemangled);
  SymbolNode* first = run.next();
  if (!first) return nullptr;
  g_symLastUnit = u;
  for (SymbolNode* n = first; n; n = run.next())
    if (n->storage != SYM_STORAGE_GLOBAL) {
      symSetFoundIn(u->name, nullptr, n->name, 0);
      return n;
    }
  symSetFoundIn(nullptr, nullptr, first->name, 1);
  return first;
}

SymbolNode* symNextVisibleLocal(SymbolNode* n) {
  for (; n; n = n->next) {
    const bool inside = n->blockFlags & 1, param = n->blockFlags & 2;
    const uint8_t k = kindOf(n), s = n->storage;
    if (param && !inside) {
      if (k == 7 && !(s == SYM_STORAGE_FRAME && n->value == 0)) return n;
      continue;
    }
    if (!inside) return nullptr;
    if (k == 6) return n;
    if ((k == 1 || k == 2 || k == 9) &&
        (s == SYM_STORAGE_REGISTER || s == SYM_STORAGE_FILE_STATIC || (s == SYM_STORAGE_FRAME && n->value != 0)))
      return n;
  }
  return nullptr;
}

SymbolNode* symFindLocal(SymbolNode* first, const char* name) {
  for (SymbolNode* n = symNextVisibleLocal(first); n; n = symNextVisibleLocal(n->next))
    if (equal(n->name, name)) return n;
  return nullptr;
}

void symMarkDuplicateLocals(SymbolNode* local) {
  if (!local || (local->blockFlags & SYM_MARK_DONE)) return;
  SymbolNode* other = symFindLocal(local->next, local->name);
  if (!other) {
    local->blockFlags |= SYM_MARK_DONE;
    return;
  }
  if (other->typeIndex == local->typeIndex) {
    local->blockFlags |= SYM_MARK_DONE;
    other->blockFlags |= SYM_MARK_DONE | SYM_MARK_SAME_TYPE;
  } else {
    local->blockFlags |= SYM_MARK_DONE | SYM_MARK_MIXED;
    other->blockFlags |= SYM_MARK_DONE | SYM_MARK_MIXED;
  }
  for (SymbolNode* n = symFindLocal(other->next, local->name); n; n = symFindLocal(n->next, local->name))
    n->blockFlags |= n->typeIndex == local->typeIndex ? SYM_MARK_DONE | SYM_MARK_SAME_TYPE : SYM_MARK_DONE | SYM_MARK_MIXED;
}

SymbolNode* symFindInFunction(CompileUnit* u, const char* function, const char* name, int matchDemangled) {
  if (!function) function = g_loadModule ? g_loadModule->currentFunction : nullptr;
  if (!function || !name) return nullptr;
  // The current function's text may be freed by a scope change; keep a copy.
  const std::string fn = function;
  SymbolNode* f = symFindInUnit(u, fn.c_str(), matchDemangled);
  if (!f) return nullptr;
  SymbolNode* local = symFindLocal(f->next, name);
  if (!local) return nullptr;
  symMarkDuplicateLocals(local);
  g_symLastUnit = u;
  symSetFoundIn(u->name, f->name, name, 0);
  return local;
}

SymbolNode* symFindGlobalSymbol(const char* name, uint32_t* count, int matchDemangled) {
  *count = 0;
  g_symLastUnit = nullptr;
  LoadModule* lm = g_loadModule;
  if (!lm || !name) return nullptr;
  SymbolNode* candidate = nullptr;
  std::vector<CompileUnit*> deferred;
  // A run's nodes: a global definition ends the search; the others count.
  auto scan = [&](Run<SymbolNode> run, SymbolNode** global) {
    for (SymbolNode* n = run.next(); n; n = run.next()) {
      if (n->storage == SYM_STORAGE_GLOBAL) {
        *global = n;
        return;
      }
      ++*count;
      candidate = n;
    }
  };
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    CompileUnit* u = &lm->units[i];
    if (!usable(u)) continue;
    SymbolNode* global = nullptr;
    if (!notLoaded(u)) {
      scan(symbolRun(name, u, matchDemangled), &global);
    } else {
      Run<PublicEntry> pubs = publicRun(name, u, matchDemangled);
      PublicEntry* e = pubs.next();
      if (!e) continue;
      for (; e && e->kind != 1; e = pubs.next()) {
      }
      if (e && symUnitReady(u)) {
        scan(symbolRun(publicName(e), u, 0), &global);
      }
      if (u->loadState != 1 && !e) {
        ++*count;
        deferred.push_back(u);
      }
    }
    if (global) {
      *count = 0;
      g_symLastUnit = u;
      return global;
    }
  }
  if (candidate || deferred.empty()) {
    g_symLastUnit = candidate ? &lm->units[candidate->unit] : nullptr;
    return candidate;
  }
  for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) {
    CompileUnit* u = *it;
    Run<PublicEntry> pubs = publicRun(name, u, matchDemangled);
    PublicEntry* e = pubs.next();
    for (; e && e->kind != 2; e = pubs.next()) {
    }
    if (!e || !symUnitReady(u)) continue;
    Run<SymbolNode> run = symbolRun(publicName(e), u, 0);
    for (SymbolNode* n = run.next(); n; n = run.next())
      if (n->storage == SYM_STORAGE_FILE_STATIC || n->storage == SYM_STORAGE_LOCAL_STATIC) {
        g_symLastUnit = u;
        return n;
      }
  }
  return nullptr;
}

SymbolNode* symFindGlobalFunction(const char* name, int matchDemangled) {
  g_symLastUnit = nullptr;
  LoadModule* lm = g_loadModule;
  if (!lm || !name) return nullptr;
  SymbolNode* result = nullptr;
  uint32_t definitions = 0;
  auto firstGlobal = [&](Run<SymbolNode> run) -> SymbolNode* {
    for (SymbolNode* n = run.next(); n; n = run.next())
      if (n->storage == SYM_STORAGE_GLOBAL) return n;
    return nullptr;
  };
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    CompileUnit* u = &lm->units[i];
    if (!usable(u)) continue;
    if (!notLoaded(u)) {
      SymbolNode* n = firstGlobal(symbolRun(name, u, matchDemangled));
      if (!n) continue;
      if (!result) {
        result = n;
        definitions = 1;
      } else if (!(kindOf(n) == kindOf(result) && kindOf(n) != 3 && n->value == result->value)) {
        ++definitions;
      }
      continue;
    }
    Run<PublicEntry> pubs = publicRun(name, u, matchDemangled);
    PublicEntry* e = pubs.next();
    for (; e && e->kind != 1; e = pubs.next()) {
    }
    if (!e) continue;
    if (result) {
      ++definitions;
      continue;
    }
    if (!symUnitReady(u)) continue;
    SymbolNode* n = firstGlobal(symbolRun(publicName(e), u, 0));
    if (!n) continue;
    result = n;
    definitions = 1;
  }
  if (definitions > 1) dbgSetError(DBG_WARN_DUPLICATE);
  g_symLastUnit = result ? &lm->units[result->unit] : nullptr;
  return result;
}

extern "C" SymbolNode* symFindSymbol(const char* unit, const char* function, const char* name, int matchDemangled) {
  if (!g_loadModule || !name) {
    g_symLastUnit = nullptr;
    return nullptr;
  }
  CompileUnit* u = symFindUnit(unit);
  g_symLastUnit = u;
  if (function) return symFindInFunction(u, function, name, matchDemangled);
  if (unit) return symFindInUnit(u, name, matchDemangled);
  if (SymbolNode* n = symFindInFunction(u, nullptr, name, matchDemangled)) return n;
  g_symLastUnit = u;
  if (SymbolNode* n = symFindInUnit(u, name, matchDemangled)) return n;
  uint32_t count = 0;
  SymbolNode* n = symFindGlobalSymbol(name, &count, matchDemangled);
  if (count > 1) dbgSetError(DBG_WARN_DUPLICATE);
  if (count > 0)
    symSetFoundIn(g_symLastUnit ? g_symLastUnit->name : nullptr, nullptr, name, 0);
  else
    symSetFoundIn(nullptr, nullptr, name, 1);
  return n;
}

// ---- C++ name texts ---------------------------------------------------------

bool cppHasScopeOperator(const char* text) { return text && std::strstr(text, "::") != nullptr; }

bool cppCountQualifiers(const char* text, uint32_t* count) {
  *count = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '(' || *p == '<') return true;
    if (*p == ':') ++*count;
  }
  return *count > 0;
}

namespace {

// Demangles into the buffer: true only for a decodable name that fits.
bool demangleFits(const char* name, char* buffer, uint32_t size) {
  int notDecodable = 0, overflow = 0;
  uint32_t needed = 0;
  cppDemangle(name, buffer, size, &notDecodable, &overflow, &needed);
  return !notDecodable && !overflow;
}

bool wordIsOperator(const std::string& t, size_t start, size_t end) {
  return end - start == 8 && t.compare(start, 8, "operator") == 0;
}

// The function or variable name of a demangled text: [*start, *end), with
// the return type in front and the parameters behind left out. Template
// arguments are skipped as a whole, so a "::" or blank inside them neither
// starts nor ends the name. qualified: the start stays at the first
// qualifier. An operator name runs up to the '(' of its parameters.
void nameBounds(const std::string& t, bool qualified, size_t* start, size_t* end) {
  size_t from = 0, lastQualifier = 0;
  int depth = 0;
  size_t i = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '<') {
      ++depth;
      continue;
    }
    if (c == '>') {
      if (depth) --depth;
      continue;
    }
    if (depth) continue;
    if (c == ' ') {
      from = lastQualifier = i + 1;
      continue;
    }
    if (c == ':' && i + 1 < t.size() && t[i + 1] == ':') {
      lastQualifier = i + 2;
      ++i;
      continue;
    }
    const bool wordStart = i == 0 || t[i - 1] == ':' || t[i - 1] == ' ';
    // Past the text's end there is no byte to look at (the word cannot fit).
    const bool wordEnd = i + 8 >= t.size() || !std::isalnum(static_cast<unsigned char>(t[i + 8]));
    if (wordStart && wordIsOperator(t, i, std::min(t.size(), i + 8)) && wordEnd) {
      // operator new, operator (), operator+=: one character after the
      // word (and its blank) belongs to the name, then up to the next '('.
      size_t j = i + 8;
      if (j < t.size() && t[j] == ' ') ++j;
      if (j < t.size()) ++j;
      while (j < t.size() && t[j] != '(') ++j;
      *start = qualified ? from : i;
      *end = j;
      return;
    }
    if (c == '(' || c == '[') break;
  }
  *start = qualified ? from : lastQualifier;
  *end = i;
}

}  // namespace

int cppSimpleName(const char* name, char* buffer, uint32_t size) {
  if (!name || !buffer || size == 0) return -1;
  uint32_t colons = 0;
  if (!demangleFits(name, buffer, size) || !cppCountQualifiers(buffer, &colons)) return -1;
  std::string text;
  try {
    text = buffer;
  } catch (...) {
    return DBG_ERR_NO_TABLES;
  }
  size_t start = 0, end = 0;
  nameBounds(text, false, &start, &end);
  // A static local of a block, "f()[block 1]::x", is named by its last part.
  const size_t block = text.rfind("]::");
  if (block != std::string::npos && block > end) {
    start = block + 3;
    end = text.size();
  }
  std::string simple = text.substr(start, end - start);
  // A template function's own arguments are not part of its simple name.
  if (simple.compare(0, 8, "operator") != 0) {
    const size_t lt = simple.find('<');
    if (lt != std::string::npos) simple.resize(lt);
  }
  if (simple.size() + 1 > size) return -1;
  std::memcpy(buffer, simple.c_str(), simple.size() + 1);
  return 0;
}

bool cppQualifiedName(const char* name, char* buffer) {
  constexpr uint32_t kSize = 2048;
  uint32_t colons = 0;
  if (!name || !buffer || !demangleFits(name, buffer, kSize) || !cppCountQualifiers(buffer, &colons)) return false;
  const std::string text = buffer;
  size_t start = 0, end = 0;
  nameBounds(text, true, &start, &end);
  const std::string q = text.substr(start, end - start);
  std::memcpy(buffer, q.c_str(), q.size() + 1);
  return true;
}
