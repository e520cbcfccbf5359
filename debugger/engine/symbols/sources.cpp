// Source names and source-file entries: which unit and file a name that a
// user, a window or a command gives denotes, the default source name of the
// active source view, and the entry state the source search keeps.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/services.h"
#include "base/text.h"
#include "kzdbg/engine.h"
#include "symbols/names.h"
#include "symbols/sources.h"

namespace {

char* g_defaultSource = nullptr;
// Found paths recorded in the entries (heap copies), released with the
// tables.
std::vector<char*> g_foundPaths;

int upperChar(char c) { return std::toupper(static_cast<unsigned char>(c)); }

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upperChar(*a) != upperChar(*b)) return false;
  return *a == *b;
}

// The entry of the unit that the prefix rule finds, whose file name equals
// the name (case aside).
SourceFileEntry* exactEntry(const char* name) {
  if (!g_loadModule || !name) return nullptr;
  CompileUnit* u = symFindUnitBySource(name);
  if (!u || !u->hasDebugInfo || u->sourceCount == 0) return nullptr;
  for (uint32_t i = 0; i < u->sourceCount; ++i)
    if (sameIgnoringCase(u->sources[i].fileName, name)) return &u->sources[i];
  return nullptr;
}

}  // namespace

bool symSourceNameMatches(const char* name, const char* fileName) {
  if (!name || !*name || !fileName) return false;
  size_t i = 0;
  for (; name[i]; ++i)
    if (!fileName[i] || upperChar(name[i]) != upperChar(fileName[i])) return false;
  return fileName[i] == 0 || sameIgnoringCase(fileName + i, ".C");
}

CompileUnit* symFindUnitBySource(const char* name) {
  if (!name) name = g_defaultSource;
  if (!name) return symFindUnit(nullptr);
  const LoadModule* lm = g_loadModule;
  if (!lm || !lm->units) return nullptr;
  for (uint32_t u = 0; u < lm->unitCount; ++u)
    for (uint32_t f = 0; f < lm->units[u].sourceCount; ++f)
      if (symSourceNameMatches(name, lm->units[u].sources[f].fileName)) {
        g_symLastUnit = &lm->units[u];
        return g_symLastUnit;
      }
  return nullptr;
}

int32_t symFindSourceIndex(CompileUnit* unit, const char* name) {
  if (!unit) return -1;
  if (!name) name = g_defaultSource;
  SourcePosition pc{};
  if (!name) {
    // The file of the program counter of the selected call level.
    TargetAddress at{};
    if (engServices().getFrameRegister(23, &at) != 0) {
      dbgClearErrors();
      return -1;
    }
    if (!symFindLineOfAddress(&pc, &at, 1)) return -1;
    name = pc.fileName;
  }
  for (uint32_t i = 0; i < unit->sourceCount; ++i)
    if (symSourceNameMatches(name, unit->sources[i].fileName)) return static_cast<int32_t>(i);
  return -1;
}

int symFindUnitAndSourceIndex(const char* name, CompileUnit** unit, uint32_t* index) {
  if (!name && !g_defaultSource) {
    CompileUnit* u = symFindUnit(nullptr);
    if (!u) return 0;
    const int32_t i = symFindSourceIndex(u, nullptr);
    if (i < 0) return 0;
    *unit = u;
    *index = static_cast<uint32_t>(i);
    return 1;
  }
  if (!name) name = g_defaultSource;
  const LoadModule* lm = g_loadModule;
  if (!lm || !lm->units) return 0;
  for (uint32_t u = 0; u < lm->unitCount; ++u)
    for (uint32_t f = 0; f < lm->units[u].sourceCount; ++f)
      if (symSourceNameMatches(name, lm->units[u].sources[f].fileName)) {
        *unit = &lm->units[u];
        *index = f;
        g_symLastUnit = *unit;
        return 1;
      }
  return 0;
}

SourceFileEntry* symFindSourceEntry(const char* name) { return exactEntry(name); }

uint32_t symGetSourceSearchState(const char* name) {
  const SourceFileEntry* e = exactEntry(name);
  return e ? e->searchState : 0xFFFFFFFFu;
}

const char* symGetFoundSourcePath(const char* name) {
  const SourceFileEntry* e = exactEntry(name);
  return e && e->searchState == 1 ? e->foundPath : nullptr;
}

void symSetFoundSourcePath(const char* name, const char* path) {
  SourceFileEntry* e = exactEntry(name);
  if (!e || !path) return;
  char* copy = symCopyText(path);
  if (!copy) return;
  for (auto it = g_foundPaths.begin(); it != g_foundPaths.end(); ++it)
    if (*it == e->foundPath) {
      std::free(*it);
      g_foundPaths.erase(it);
      break;
    }
  g_foundPaths.push_back(copy);
  e->foundPath = copy;
  e->searchState = 1;
  srcCloseFile();
}

void symSetSourceSearchState(const char* name, uint32_t state) {
  if (SourceFileEntry* e = exactEntry(name)) e->searchState = state;
  srcCloseFile();
}

const char* symGetRecordedSourcePath(const char* name) {
  const SourceFileEntry* e = exactEntry(name);
  return e ? e->recordedPath : nullptr;
}

int symMakeSourcePath(const char* name, char* buffer, uint32_t size) {
  const SourceFileEntry* e = exactEntry(name);
  if (!e || !buffer) return 0;
  const char* recorded = e->recordedPath ? e->recordedPath : "";
  const size_t dir = static_cast<size_t>(txtFindFileName(recorded) - recorded);
  const size_t n = std::strlen(name);
  if (dir + n + 1 > size) return 0;
  std::memcpy(buffer, recorded, dir);
  std::memcpy(buffer + dir, name, n + 1);
  return 1;
}

const char* symGetUnitSourceName(uint32_t unit, uint32_t file) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !lm->units || unit >= lm->unitCount) return nullptr;
  const CompileUnit& u = lm->units[unit];
  if (!u.hasDebugInfo || !u.sources || file >= u.sourceCount) return nullptr;
  return u.sources[file].fileName;
}

void symSetDefaultSource(const char* name) {
  char* copy = name ? symCopyText(name) : nullptr;
  std::free(g_defaultSource);
  g_defaultSource = copy;
}

const char* symGetDefaultSource() { return g_defaultSource; }

void symClearDefaultSource() {
  std::free(g_defaultSource);
  g_defaultSource = nullptr;
}

void symReleaseSourceState() {
  srcCloseFile();
  symClearDefaultSource();
  for (char* p : g_foundPaths) std::free(p);
  g_foundPaths.clear();
}
