// Address, unit, function and scope lookups over the loaded module: the
// address-to-unit map with its tie-break, the function and scope of an
// address, the current scope that follows the program counter, units by
// name and by the global symbols they define.
#include "symbols/units.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loader/reader.h"

CompileUnit* g_symLastUnit = nullptr;

namespace {

uint8_t typeNibble(const SectionEntry* s) { return static_cast<uint8_t>((s->flags >> 4) & 15); }
uint8_t subTypeNibble(const SectionEntry* s) { return static_cast<uint8_t>(s->flags & 15); }

bool sameRange(const SectionEntry* a, const SectionEntry* b) { return a->start == b->start && a->end == b->end; }

// The first run of equal names in a sorted array of T (name by key).
template <typename T, typename Key>
uint32_t lowerBound(T* const* a, uint32_t n, const char* name, Key key) {
  uint32_t low = 0, high = n;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (std::strcmp(key(a[mid]), name) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

TargetAddress g_entryRecord{}, g_stackTopRecord{};

}  // namespace

bool symEnsureUnitLoaded(CompileUnit* u) {
  if (!u || !u->hasDebugInfo || u->loadState == 2) return false;
  if (u->loadState == 0 && symLoadUnitInfo(static_cast<int32_t>(u->index)) != 0) return false;
  return u->loadState == 1;
}

bool symEnsureUnitIndexLoaded(uint32_t unit) { return symEnsureUnitLoaded(symGetUnit(unit)); }

int symHasUnits() { return g_loadModule && g_loadModule->units ? 1 : 0; }

CompileUnit* symGetUnit(uint32_t n) {
  const LoadModule* lm = g_loadModule;
  return lm && lm->units && n < lm->unitCount ? &lm->units[n] : nullptr;
}

bool symHasLongAddresses() { return engGetAddressWidth() != 2; }

bool symLookupAddressMap(const TargetAddress* address, uint32_t* unit, uint32_t* position) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !address || lm->codeSectionCount == 0) return false;
  const uint32_t a = address->offset;
  const SectionMapEntry* map = lm->codeSectionMap;
  int64_t low = 0, high = static_cast<int64_t>(lm->codeSectionCount) - 1, hit = -1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const SectionEntry* s = map[mid].section;
    if (s->end < s->start ? a >= s->start : (a >= s->start && a <= s->end)) {
      hit = mid;
      break;
    }
    if (a < s->start) high = mid - 1;
    else low = mid + 1;
  }
  if (hit < 0) return false;
  uint32_t best = static_cast<uint32_t>(hit);
  const SectionEntry* h = map[hit].section;
  if (subTypeNibble(h) == 2 && map[hit].unit != 0) {
    // Equal ranges of sub-type 2: the lowest unit index wins.
    auto consider = [&](uint32_t p) {
      if (subTypeNibble(map[p].section) == 2 && map[p].unit < map[best].unit) best = p;
    };
    for (int64_t p = hit - 1; p >= 1 && sameRange(map[p].section, h); --p) consider(static_cast<uint32_t>(p));
    for (uint32_t p = static_cast<uint32_t>(hit) + 1; p < lm->codeSectionCount && sameRange(map[p].section, h); ++p)
      consider(p);
  }
  if (unit) *unit = map[best].unit;
  if (position) *position = best;
  return true;
}

FunctionScope* symFindScopeRange(FunctionScope* first, const TargetAddress* address) {
  g_symLastUnit = nullptr;
  if (!address) return nullptr;
  // A last address below the start (an open-ended range) runs to the top
  // of the address space.
  const uint32_t a = address->offset;
  for (FunctionScope* s = first; s; s = s->next)
    if (s->last < s->start ? a >= s->start : (s->start <= a && a <= s->last)) {
      g_symLastUnit = symGetUnit(s->unit);
      return s;
    }
  return nullptr;
}

FunctionScope* symFindFunctionOfAddress(const TargetAddress* address) {
  g_symLastUnit = nullptr;
  const LoadModule* lm = g_loadModule;
  uint32_t unitIndex = 0, position = 0;
  if (!lm || !symLookupAddressMap(address, &unitIndex, &position)) return nullptr;
  CompileUnit* u = &lm->units[unitIndex];
  g_symLastUnit = u;
  if (!symEnsureUnitLoaded(u)) return nullptr;
  const SectionEntry* hit = lm->codeSectionMap[position].section;
  FunctionScope* found = nullptr;
  if (typeNibble(hit) == 0) {
    found = symFindScopeRange(u->scopeFirst, address);
  } else {
    // A hit in data: the code sections around it that also cover the
    // address, each unit searched once (as its tables stand).
    std::vector<uint8_t> searched(lm->unitCount);
    const uint32_t a = address->offset;
    auto tryEntry = [&](uint32_t p) -> int {
      const SectionMapEntry& e = lm->codeSectionMap[p];
      if (e.section->start > a || e.section->end < a) return -1;
      if (typeNibble(e.section) != 0) return 0;
      if (!searched.empty()) {
        if (searched[e.unit]) return 0;
        searched[e.unit] = 1;
      }
      found = symFindScopeRange(lm->units[e.unit].scopeFirst, address);
      return found ? 1 : 0;
    };
    for (int64_t p = static_cast<int64_t>(position) - 1; p >= 1 && !found; --p)
      if (tryEntry(static_cast<uint32_t>(p)) < 0) break;
    for (uint32_t p = position + 1; p < lm->codeSectionCount && !found; ++p)
      if (tryEntry(p) < 0) break;
  }
  if (!found) g_symLastUnit = nullptr;
  return found;
}

int symSetUnitFromAddress(const TargetAddress* address) {
  LoadModule* lm = g_loadModule;
  if (!lm) return 0;
  std::free(lm->currentFunction);
  lm->currentFunction = nullptr;
  uint32_t unitIndex = 0, position = 0;
  if (!symLookupAddressMap(address, &unitIndex, &position) || typeNibble(lm->codeSectionMap[position].section) != 0) {
    lm->currentUnitName = nullptr;
    return 0;
  }
  lm->currentUnitName = lm->units[unitIndex].name;
  lm->currentUnit = unitIndex;
  return 1;
}

int symSetScopeFromAddress(const TargetAddress* address) {
  LoadModule* lm = g_loadModule;
  if (!lm) return 0;
  lm->currentIsGlobal = 0;
  if (FunctionScope* f = symFindFunctionOfAddress(address)) {
    CompileUnit& u = lm->units[f->unit];
    lm->currentUnitName = u.name;
    lm->currentUnit = u.index;
    std::free(lm->currentFunction);
    lm->currentFunction = f->function && f->function->name ? strdup(f->function->name) : nullptr;
    lm->currentIsGlobal = f->function && (f->function->storage & 0x7F) == 2 ? 1 : 0;
    return 1;
  }
  std::free(lm->currentFunction);
  lm->currentFunction = nullptr;
  lm->currentUnitName = nullptr;
  if (lm->codeSectionCount == 0) return 0;
  return symSetUnitFromAddress(address);
}

void symGetCurrentScope(SymbolName* out) {
  *out = SymbolName{};
  const LoadModule* lm = g_loadModule;
  if (!lm) return;
  out->isGlobal = lm->currentIsGlobal;
  out->moduleName = lm->currentUnitName;
  out->functionName = lm->currentFunction;
}

const TargetAddress* symGetEntryAddressRecord() {
  g_entryRecord = TargetAddress{g_loadModule ? g_loadModule->entryAddress : 0, 0, 0};
  return &g_entryRecord;
}

const TargetAddress* symGetStackTop() {
  g_stackTopRecord = TargetAddress{g_loadModule ? g_loadModule->stackTop : 0, 0, 0};
  return &g_stackTopRecord;
}

CompileUnit* symFindUnit(const char* name) {
  LoadModule* lm = g_loadModule;
  g_symLastUnit = nullptr;
  if (!lm || !lm->units) return nullptr;
  if (!name) {
    if (!lm->currentUnitName || lm->currentUnit >= lm->unitCount) return nullptr;
    g_symLastUnit = &lm->units[lm->currentUnit];
    return g_symLastUnit;
  }
  const uint32_t at = lowerBound(lm->unitsByName, lm->unitCount, name, [](const CompileUnit* u) { return u->name; });
  if (at < lm->unitCount && std::strcmp(lm->unitsByName[at]->name, name) == 0) g_symLastUnit = lm->unitsByName[at];
  return g_symLastUnit;
}

const char* symFindUnitByName(const char* symbol, int functionsOnly) {
  LoadModule* lm = g_loadModule;
  if (!lm || !lm->units || !symbol) return nullptr;
  std::string cut(symbol);
  if (const size_t dot = cut.find('.'); dot != std::string::npos) cut.resize(dot);
  const char* name = cut.c_str();
  const bool onDemand = symIsOnDemand() != 0;
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    CompileUnit& u = lm->units[i];
    PublicEntry* entry = nullptr;
    if (onDemand && u.loadState != 1) {
      // Only a unit whose public list holds the name as a global is read.
      if (!u.unitPublicsSorted) continue;
      const uint32_t at = lowerBound(u.unitPublicsSorted, u.unitPublicCount, name,
                                     [](const PublicEntry* e) { return publicName(e); });
      for (uint32_t k = at; k < u.unitPublicCount && std::strcmp(publicName(u.unitPublicsSorted[k]), name) == 0; ++k)
        if (u.unitPublicsSorted[k]->kind == 1) {
          entry = u.unitPublicsSorted[k];
          break;
        }
      if (!entry || !symEnsureUnitLoaded(&u)) continue;
    }
    if (u.loadState != 1) continue;
    const uint32_t at = lowerBound(u.symbolsSorted, u.symbolCount, name, [](const SymbolNode* s) { return s->name; });
    for (uint32_t k = at; k < u.symbolCount && std::strcmp(u.symbolsSorted[k]->name, name) == 0; ++k) {
      SymbolNode* s = u.symbolsSorted[k];
      if (s->storage != 2) continue;
      if (!functionsOnly || (s->symKind & 0x7F) == 0) return u.name;
      break;
    }
  }
  return nullptr;
}

int symGetUnitLoadState(const CompileUnit* unit, uint8_t* loadState) {
  if (!unit) return 0;
  if (loadState) *loadState = unit->loadState;
  return unit->hasDebugInfo;
}

int symGetUnitLanguage(const CompileUnit* unit) { return unit ? unit->language : -1; }

FunctionScope* symGetUnitScope(CompileUnit* unit, uint32_t n) {
  if (!symEnsureUnitLoaded(unit)) return nullptr;
  FunctionScope* s = unit->scopeFirst;
  for (uint32_t i = 0; s && i < n; ++i) s = s->next;
  return s;
}

FunctionScope* symNextScopeOfFile(CompileUnit* unit, uint32_t sourceIndex, FunctionScope** position) {
  if (!position || !symEnsureUnitLoaded(unit) || unit->lineCount == 0 || sourceIndex >= unit->sourceCount ||
      unit->lineCountPerFile[sourceIndex] == 0)
    return nullptr;
  const char* fileName = unit->sources[sourceIndex].fileName;
  for (FunctionScope* s = *position ? *position : unit->scopeFirst; s; s = s->next) {
    SourcePosition line{};
    const TargetAddress start{s->start, 0, 0};
    if (!symFindLineOfAddress(&line, &start, 1)) return nullptr;
    if (line.fileName && std::strcmp(line.fileName, fileName) == 0) {
      *position = s;
      return s;
    }
  }
  return nullptr;
}

uint32_t symGetModuleHeaderByte() { return g_loadModule ? g_loadModule->headerByte : 3; }

extern "C" {

CompileUnit* symFindUnitByAddress(const TargetAddress* address) {
  g_symLastUnit = nullptr;
  uint32_t unit = 0;
  if (!symLookupAddressMap(address, &unit, nullptr)) return nullptr;
  g_symLastUnit = &g_loadModule->units[unit];
  return g_symLastUnit;
}

int32_t symGetUnitIndex(const CompileUnit* unit) { return unit ? static_cast<int32_t>(unit->index) : -1; }

}  // extern "C"
