// Address-to-unit and line lookups over the loaded module's tables.
#include <cstring>
#include <strings.h>

#include "kzdbg/engine.h"
#include "loader/tables.h"
#include "symbols/units.h"

namespace {

// A unit whose line tables can be read: loaded (on demand when needed)
// and with line entries.
bool unitHasLines(CompileUnit* u) { return symEnsureUnitLoaded(u) && u->lineCount != 0; }

// Position in linesByAddress of the entry at the address (the last of
// equal ones), or of the last entry below it; -1 when none. *equal tells
// which.
int64_t searchAddress(const CompileUnit* u, uint32_t address, bool* equal) {
  int64_t low = 0, high = static_cast<int64_t>(u->lineCount) - 1, found = -1;
  *equal = false;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const uint32_t a = u->linesByAddress[mid]->address;
    if (a == address) {
      found = mid;
      *equal = true;
      break;
    }
    if (a < address) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (*equal)
    while (found + 1 < static_cast<int64_t>(u->lineCount) && u->linesByAddress[found + 1]->address == address) ++found;
  return found;
}

// The first address of the line in its file's slice.
bool isFirstAddressOfLine(const CompileUnit* u, const LineEntry* e) {
  const LineEntry* slice = u->linesPerFile[e->fileIndex];
  const uint32_t n = u->lineCountPerFile[e->fileIndex];
  for (uint32_t i = 0; i < n; ++i)
    if (slice[i].line == e->line) return slice[i].address == e->address;
  return false;
}

// The base name without its extension.
size_t stemLength(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot ? static_cast<size_t>(dot - name) : std::strlen(name);
}

// A source name matches a file name without regard to case; a name
// without extension matches the file's name without its own.
bool sourceNameMatches(const char* wanted, const char* fileName) {
  if (strcasecmp(wanted, fileName) == 0) return true;
  if (std::strchr(wanted, '.')) return false;
  const size_t n = std::strlen(wanted);
  return n == stemLength(fileName) && strncasecmp(wanted, fileName, n) == 0;
}

int lineOfAddress(SourcePosition* out, const TargetAddress* address, bool nearest, bool anyEntry) {
  out->fileName = nullptr;
  out->line = 0;
  CompileUnit* u = symFindUnitByAddress(address);
  if (!unitHasLines(u)) return 0;
  bool equal = false;
  const int64_t at = searchAddress(u, address->offset, &equal);
  if (at < 0) return 0;
  const LineEntry* e = u->linesByAddress[at];
  if (!nearest && !equal) return 0;
  if (!nearest && !anyEntry && !isFirstAddressOfLine(u, e)) return 0;
  if (e->fileIndex >= u->sourceCount || e->line == 0) return 0;
  out->fileName = u->sources[e->fileIndex].fileName;
  out->line = e->line;
  return 1;
}

}  // namespace

extern "C" {

int symFindLineOfAddress(SourcePosition* out, const TargetAddress* address, int nearest) {
  return lineOfAddress(out, address, nearest != 0, false);
}

int symIsLineEntryAddress(SourcePosition* out, const TargetAddress* address) {
  return lineOfAddress(out, address, false, true);
}

int symLineToAddress(const SourcePosition* position, TargetAddress* out, int exact) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !position || !position->fileName || !out) return 0;
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    CompileUnit* u = &lm->units[i];
    for (uint32_t f = 0; f < u->sourceCount; ++f) {
      if (!sourceNameMatches(position->fileName, u->sources[f].fileName)) continue;
      if (!unitHasLines(u) || f >= u->sourceCount || u->lineCountPerFile[f] == 0) return 0;
      g_symLastUnit = u;
      const LineEntry* slice = u->linesPerFile[f];
      const uint32_t n = u->lineCountPerFile[f];
      // Slices are sorted by line and then address: the first entry of
      // the line (or of the next line with code) holds its first address.
      for (uint32_t k = 0; k < n; ++k) {
        if (slice[k].line < position->line) continue;
        if (exact && slice[k].line != position->line) return 0;
        *out = TargetAddress{slice[k].address, 0, 0};
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

}  // extern "C"
