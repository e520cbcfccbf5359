// Address-to-unit and line lookups over the loaded module's tables: which
// file and line a code address belongs to, which address a source line
// starts at, and the code ranges of lines and displayed source blocks.
//
// A unit's entries sit in one array, file after file, with a sentinel
// behind the last; linesByAddress orders them by address (equal addresses
// by line), so of two lines at one address the higher is found. A step out
// of a file's slice lands on a foreign entry, which counts as no line.
#include "symbols/lines.h"

#include <cstring>

#include "symbols/names.h"
#include "symbols/sources.h"
#include "symbols/units.h"

namespace {

// A unit whose line tables can be read: loaded (on demand when needed)
// and with line entries.
bool prepared(CompileUnit* u) { return symUnitReady(u) && u->lineCount != 0 && u->linesByAddress; }

bool preparedFile(CompileUnit* u, uint32_t file) {
  return prepared(u) && file < u->sourceCount && u->lineCountPerFile && u->lineCountPerFile[file] != 0;
}

// The function scope that contains the address (symLastUnit is kept).
FunctionScope* scopeOf(const CompileUnit*, uint32_t address) {
  CompileUnit* saved = g_symLastUnit;
  const TargetAddress a{address, 0, 0};
  FunctionScope* s = symFindFunctionOfAddress(&a);
  g_symLastUnit = saved;
  return s;
}

// Code of a template instance has no source line.
bool inTemplateInstance(uint32_t address) {
  const FunctionScope* s = scopeOf(nullptr, address);
  return s && s->function && s->function->demangledName && s->function->name &&
         std::strstr(s->function->name, "__tm__");
}

// Position in linesByAddress of an entry at the address (any of equal
// ones), else of the last entry below it (-1 when none); *equal tells which.
int64_t searchAddress(const CompileUnit* u, uint32_t address, bool* equal) {
  int64_t low = 0, high = static_cast<int64_t>(u->lineCount) - 1, below = -1;
  *equal = false;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const uint32_t a = u->linesByAddress[mid]->address;
    if (a == address) {
      *equal = true;
      return mid;
    }
    if (a < address) {
      below = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return below;
}

int64_t lastOfAddress(const CompileUnit* u, int64_t at) {
  const uint32_t a = u->linesByAddress[at]->address;
  while (at + 1 < static_cast<int64_t>(u->lineCount) && u->linesByAddress[at + 1]->address == a) ++at;
  return at;
}

// Position in the file's slice of an entry of the line (any of equal
// ones), else -1; *below: the last entry whose line is below it (-1 none).
int64_t searchLine(const CompileUnit* u, uint32_t file, uint32_t line, int64_t* below) {
  const LineEntry* slice = u->linesPerFile[file];
  int64_t low = 0, high = static_cast<int64_t>(u->lineCountPerFile[file]) - 1;
  *below = -1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    if (slice[mid].line == line) return mid;
    if (slice[mid].line < line) {
      *below = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

enum class Direction { Exact, Preceding, Forward, Backward };

// The per-file line search: the entry of the line's first address, or by
// direction the nearest line with code.
const LineEntry* findLineEntry(CompileUnit* u, uint32_t line, uint32_t file, Direction d) {
  if (!preparedFile(u, file)) return nullptr;
  const LineEntry* slice = u->linesPerFile[file];
  const int64_t n = u->lineCountPerFile[file];
  int64_t below = -1;
  int64_t at = searchLine(u, file, line, &below);
  if (at >= 0) {
    while (at > 0 && slice[at - 1].line == line) --at;
  } else if (d == Direction::Exact) {
    return nullptr;
  } else if (d == Direction::Forward) {
    at = below + 1;
    if (at >= n) return nullptr;
  } else {
    at = below;
    if (at < 0) return nullptr;
  }
  const LineEntry* e = &slice[at];
  if (e->fileIndex != file) return nullptr;
  if (inTemplateInstance(e->address)) return nullptr;
  return e;
}

int lineOfAddress(SourcePosition* out, const TargetAddress* address, bool nearest, bool anyEntry) {
  if (!out) return 0;
  out->fileName = nullptr;
  out->line = 0;
  if (!g_loadModule || !address) return 0;
  CompileUnit* u = symFindUnitByAddress(address);
  if (!u || !u->hasDebugInfo) return 0;
  CompileUnit* found = u;
  if (inTemplateInstance(address->offset)) return 0;
  g_symLastUnit = found;
  if (!prepared(u)) return 0;
  bool equal = false;
  int64_t at = searchAddress(u, address->offset, &equal);
  if (at < 0 || (!nearest && !equal)) return 0;
  if (equal) at = lastOfAddress(u, at);
  const LineEntry* e = u->linesByAddress[at];
  if (at == static_cast<int64_t>(u->lineCount) - 1) {
    // Behind the function of the unit's last line there is no line.
    const FunctionScope* s = scopeOf(u, e->address);
    if (s && s->last < address->offset) return 0;
  }
  if (e->fileIndex >= u->sourceCount) return 0;
  if (!nearest && !anyEntry)
    for (int64_t k = 0; k < at; ++k) {
      const LineEntry* o = u->linesByAddress[k];
      if (o->fileIndex == e->fileIndex && o->line == e->line && o->address != e->address) return 0;
    }
  out->fileName = u->sources[e->fileIndex].fileName;
  out->line = e->line;
  return 1;
}

// The first section of the unit (list order) that holds the address.
const SectionEntry* sectionOf(const CompileUnit* u, uint32_t address, bool nonEmpty) {
  for (uint32_t k = 0; k < u->sectionCount; ++k) {
    const SectionEntry& s = u->sections[k];
    if (nonEmpty && s.start == s.end) continue;
    if (s.start <= address && address <= s.end) return &s;
  }
  return nullptr;
}

TargetAddress at(uint32_t offset) { return TargetAddress{offset, 0, 0}; }

}  // namespace

extern "C" {

int symFindLineOfAddress(SourcePosition* out, const TargetAddress* address, int nearest) {
  return lineOfAddress(out, address, nearest != 0, false);
}

int symIsLineEntryAddress(SourcePosition* out, const TargetAddress* address) {
  return lineOfAddress(out, address, false, true);
}

int symLineToAddress(const SourcePosition* position, TargetAddress* out, int exact) {
  if (!g_loadModule || !position || position->line == 0 || !out) return 0;
  CompileUnit* u = nullptr;
  uint32_t file = 0;
  if (!symFindUnitAndSourceIndex(position->fileName, &u, &file)) return 0;
  const LineEntry* e = findLineEntry(u, position->line, file, exact ? Direction::Exact : Direction::Preceding);
  if (!e) return 0;
  *out = at(e->address);
  return 1;
}

}  // extern "C"

int symLineToAddressInUnit(CompileUnit* unit, uint32_t line, TargetAddress* out, uint32_t file) {
  const LineEntry* e = findLineEntry(unit, line, file, Direction::Exact);
  if (!e || !out) return 0;
  *out = at(e->address);
  return 1;
}

int symLineToAddressInUnitW(CompileUnit* unit, uint32_t line, TargetAddress* out, uint32_t file) {
  return symLineToAddressInUnit(unit, line, out, file);
}

int symGetLineCodeRange(CompileUnit* u, uint32_t line, AddressRange* out, uint32_t file) {
  if (!u || !u->hasDebugInfo || !out) return 0;
  const LineEntry* e = findLineEntry(u, line, file, Direction::Exact);
  if (!e) return 0;
  const uint32_t a = e->address;
  bool equal = false;
  int64_t i = searchAddress(u, a, &equal);
  if (i < 0 || !equal) return 0;
  i = lastOfAddress(u, i);
  const SectionEntry* s = sectionOf(u, a, false);
  if (!s) return 0;
  uint64_t limitStart = s->start, limitEnd = uint64_t{s->end} + 1;
  if (const FunctionScope* f = scopeOf(u, a)) {
    if (f->start > limitStart) limitStart = f->start;
    if (uint64_t{f->last} + 1 < limitEnd) limitEnd = uint64_t{f->last} + 1;
  }
  // Earlier code of the function that belongs to a later line: the line
  // has no contiguous range.
  for (int64_t j = i; j >= 1; --j) {
    const LineEntry* o = u->linesByAddress[j];
    if (o->address < limitStart) break;
    if (o->fileIndex == file && o->line > line) return 0;
  }
  out->start = at(a);
  const int64_t n = u->lineCount;
  int64_t k = i + 1;
  while (k < n && u->linesByAddress[k]->fileIndex == file && u->linesByAddress[k]->line <= line) ++k;
  uint64_t end = limitEnd;
  if (k < n && u->linesByAddress[k]->address < end) end = u->linesByAddress[k]->address;
  out->end = at(static_cast<uint32_t>(end));
  return 1;
}

uint32_t symGetSourceBlockOfAddress(CompileUnit* u, const TargetAddress* address, AddressRange* out) {
  if (!prepared(u) || !address || !out) return 0;
  bool equal = false;
  int64_t i = searchAddress(u, address->offset, &equal);
  if (i < 0) return 0;
  if (equal) i = lastOfAddress(u, i);
  const int64_t n = u->lineCount;
  const LineEntry* ei = u->linesByAddress[i];
  const FunctionScope* f = scopeOf(u, ei->address);
  if (i == n - 1 && f && f->last < address->offset) return 0;
  uint32_t lo, hi;
  if (f) {
    lo = f->start;
    hi = f->last;
  } else {
    const SectionEntry* s = sectionOf(u, ei->address, false);
    if (!s) return 0;
    lo = s->start;
    hi = s->end;
  }
  // Code that a higher line left before this point pulls the block up.
  int64_t r = i;
  for (int64_t j = i; j >= 1; --j) {
    const LineEntry* o = u->linesByAddress[j];
    const LineEntry* er = u->linesByAddress[r];
    if (o->fileIndex == er->fileIndex && o->line > er->line && o->address >= lo && o->address <= hi) r = j;
  }
  const LineEntry* er = u->linesByAddress[r];
  out->start = at(er->address);
  int64_t k = r + 1;
  while (k < n && u->linesByAddress[k]->fileIndex == er->fileIndex && u->linesByAddress[k]->line <= er->line) ++k;
  if (k < n) {
    out->end = at(u->linesByAddress[k]->address);
  } else if (f) {
    out->end = at(f->last + 1);
  } else {
    const SectionEntry* s = sectionOf(u, er->address, false);
    if (!s) return 0;
    out->end = at(s->end + 1);
  }
  return er->line;
}

int symGetLineRangeOfAddress(CompileUnit* u, const TargetAddress* address, AddressRange* out) {
  if (!out) return 0;
  out->start = at(0);
  out->end = at(0);
  if (!prepared(u) || !address) return 0;
  bool equal = false;
  int64_t i = searchAddress(u, address->offset, &equal);
  if (i < 0) return 0;
  out->start = at(u->linesByAddress[i]->address);
  if (equal) i = lastOfAddress(u, i);
  const int64_t n = u->lineCount;
  const LineEntry* ei = u->linesByAddress[i];
  const FunctionScope* f = scopeOf(u, ei->address);
  if (i == n - 1 && f && f->last < address->offset) return 0;
  uint32_t limitEnd;
  if (f) {
    limitEnd = f->last;
  } else {
    const SectionEntry* s = sectionOf(u, ei->address, true);
    if (!s) return 0;
    limitEnd = s->end;
  }
  const uint32_t nextAddress = u->linesByAddress[i + 1]->address;  // the sentinel after the last
  out->end = at(nextAddress >= limitEnd ? limitEnd : nextAddress - 1);
  return 1;
}

int symGetLineEntryKindInUnit(CompileUnit* u, uint32_t file, const SourcePosition* position, TargetAddress* address,
                              uint32_t* kind) {
  if (!position || !address || !kind || !preparedFile(u, file)) return 0;
  int64_t below = -1;
  int64_t k = searchLine(u, file, position->line, &below);
  if (k < 0) return 0;
  const LineEntry* slice = u->linesPerFile[file];
  while (k > 0 && slice[k - 1].line == position->line) --k;
  const int64_t last = static_cast<int64_t>(u->lineCountPerFile[file]) - 1;
  const LineEntry* e = &slice[k];
  for (; k < last; ++k) {
    if (slice[k].address == address->offset) {
      e = &slice[k];
      break;
    }
    if (slice[k].address > address->offset) {
      e = &slice[k] - 1;
      break;
    }
    e = &slice[k + 1];
  }
  // A step back out of the file's slice finds a foreign entry.
  if (e < u->lines || e->fileIndex != file) return 0;
  *address = at(e->address);
  *kind = e->lineKind;
  return e->hasExtra == 1 ? 1 : 0;
}

int symGetLineEntryKind(const SourcePosition* position, TargetAddress* address, uint32_t* kind) {
  if (!g_loadModule || !position || position->line == 0) return 0;
  CompileUnit* u = nullptr;
  uint32_t file = 0;
  if (!symFindUnitAndSourceIndex(position->fileName, &u, &file)) return 0;
  return symGetLineEntryKindInUnit(u, file, position, address, kind);
}

int symGetLastLineOfSource(SourcePosition* position) {
  if (!position) return 0;
  position->line = 0;
  if (!g_loadModule) return 0;
  CompileUnit* u = nullptr;
  uint32_t file = 0;
  if (!symFindUnitAndSourceIndex(position->fileName, &u, &file) || !preparedFile(u, file)) return 0;
  position->line = u->linesPerFile[file][u->lineCountPerFile[file] - 1].line;
  return 1;
}

int symLineRangeToAddressRange(const SourcePosition* first, uint32_t lastLine, AddressRange* out) {
  if (!g_loadModule || !first || first->line == 0 || !out) return 0;
  CompileUnit* u = nullptr;
  uint32_t file = 0;
  if (!symFindUnitAndSourceIndex(first->fileName, &u, &file)) return 0;
  const LineEntry* s = findLineEntry(u, first->line, file, Direction::Forward);
  const LineEntry* e = s ? findLineEntry(u, lastLine, file, Direction::Backward) : nullptr;
  if (!s || !e || s->address > e->address) return 0;
  out->start = at(s->address);
  out->end = at(e->address);
  return 1;
}

int symFindPreviousLineAddress(const TargetAddress* address, TargetAddress* out) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !address || !out) return 0;
  uint32_t unitIndex = 0, position = 0;
  if (!symLookupAddressMap(address, &unitIndex, &position)) return 0;
  CompileUnit* u = &lm->units[unitIndex];
  int64_t pos = position;
  while (u) {
    if (!u->hasDebugInfo) return 0;
    if (prepared(u)) {
      *out = *address;
      if (address->offset > u->linesByAddress[0]->address) {
        bool equal = false;
        int64_t i = searchAddress(u, address->offset, &equal);
        if (equal)
          while (i >= 0 && u->linesByAddress[i]->address == address->offset) --i;
        if (i >= 0) {
          out->offset = u->linesByAddress[i]->address;
          return 1;
        }
      }
    }
    CompileUnit* next = nullptr;
    for (int64_t k = pos - 1; k >= 0; --k)
      if (lm->codeSectionMap[k].unit != u->index) {
        next = &lm->units[lm->codeSectionMap[k].unit];
        pos = k;
        break;
      }
    u = next;
  }
  return 0;
}

int symAddressToLineno(const TargetAddress* address, SourcePosition* out) {
  return symFindLineOfAddress(out, address, 1);
}

int symFindLineOfAddressW(const TargetAddress* address, SourcePosition* out) {
  return symFindLineOfAddress(out, address, 1);
}
