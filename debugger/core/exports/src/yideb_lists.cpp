// YiDeb exports of the unit lists (a unit's source file and its
// functions), the size of a symbol and the data events set by record.
#include <cstring>
#include <string>

#include "expr/expr.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/events.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"
#include "symbols/units.h"

using namespace dbgmod;

namespace {

bool endsWithC(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  return n >= 2 && name[n - 2] == '.' && (name[n - 1] == 'c' || name[n - 1] == 'C');
}

// The source file of unit n (1-based): the file named UNIT.c, else the
// first C file of the unit, else the unit's own source, which is the first
// source file it records (an assembler unit's .asm file: the engine keeps
// no separate source path of a unit); the path the object recorded, else
// the file's name; empty when the unit has none. False for no unit n.
bool unitSourceFile(int32_t n, std::string* file) {
  file->clear();
  if (n < 1 || n > symGetUnitCount()) return false;
  const CompileUnit* unit = symGetUnit(uint32_t(n - 1));
  if (!unit) return false;
  const std::string wanted = std::string(unit->name ? unit->name : "") + ".c";
  const SourceFileEntry* pick = nullptr;
  for (uint32_t i = 0; i < unit->sourceCount && !pick; ++i)
    if (unit->sources[i].fileName && wanted == unit->sources[i].fileName) pick = &unit->sources[i];
  for (uint32_t i = 0; i < unit->sourceCount && !pick; ++i)
    if (endsWithC(unit->sources[i].fileName)) pick = &unit->sources[i];
  if (!pick && unit->sourceCount) pick = &unit->sources[0];
  if (pick && pick->recordedPath) *file = pick->recordedPath;
  else if (pick && pick->fileName) *file = pick->fileName;
  return true;
}

// Advances the 1-based unit number: 0 after the last unit.
void advanceUnit(int32_t* unit) { *unit = *unit < symGetUnitCount() ? *unit + 1 : 0; }

void appendName(YiDebStringList* list, const char* name) {
  const size_t n = std::strlen(name);
  if (!list->text || list->used + n + 2 > size_t(list->size)) {
    ++list->dropped;
    return;
  }
  std::memcpy(list->text + list->used, name, n + 1);
  list->used += int32_t(n + 1);
  list->text[list->used] = 0;
  ++list->count;
}
}  // namespace

extern "C" {

int32_t YiDebGetSymbolSize(uint32_t* size, uint32_t* second, const YiDebSymbolQuery* query) {
  ExportGuard guard;
  if (!size || !second || !query || !query->name || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  ExprItem item{};
  if (exprEvalText(query->name, &item) != 0) {
    ErrorsShow();
    return 0;
  }
  *size = exprItemElementInfo(&item, second);
  exprFreeItem(&item);
  return 1;
}

int32_t YiDebGetNextSourceList(int32_t* unit, char* buffer) {
  ExportGuard guard;
  if (!unit || !buffer) return 0;
  buffer[0] = 0;
  if (!Core() || !Core()->varEngine.Loaded()) return 0;
  EngineLockGuard engine(EngineLock());
  std::string file;
  if (!unitSourceFile(*unit, &file)) {
    *unit = 0;
    return 0;
  }
  CopyText(file, buffer);
  advanceUnit(unit);
  return 1;
}

int32_t YiDebGetNextFuncList(int32_t* unit, char* file, YiDebStringList* functions) {
  ExportGuard guard;
  if (!unit || !file || !functions) return 0;
  file[0] = 0;
  functions->count = functions->used = functions->dropped = 0;
  if (functions->text && functions->size > 0) functions->text[0] = 0;
  if (!Core() || !Core()->varEngine.Loaded()) return 0;
  EngineLockGuard engine(EngineLock());
  std::string path;
  if (!unitSourceFile(*unit, &path)) {
    *unit = 0;
    return 0;
  }
  CopyText(path, file);
  std::string name = symGetUnit(uint32_t(*unit - 1))->name ? symGetUnit(uint32_t(*unit - 1))->name : "";
  SymbolName filter{};
  filter.moduleName = name.data();
  SymbolRecord r{};
  if (symBeginSymbols(&r, &filter) == ENUM_NONE) {
    *unit = 0;
    return 0;
  }
  while (symNextSymbol(&r))
    if (r.symKind == SYMK_FUNCTION && r.name) appendName(functions, r.name);
  advanceUnit(unit);
  return 1;
}

int32_t YiDebSetEvent(const YiDebBreakInfo* record) {
  ExportGuard guard;
  if (!record || !(record->flags & kYiBrkText) || !started()) return -2;
  const uint32_t f = record->flags;
  char text[261];
  std::memcpy(text, record->text, 260);
  text[260] = 0;
  EngineLockGuard engine(EngineLock());
  TargetAddress at{};
  if (f & kYiBrkLine) {
    const char* base = text;
    for (const char* p = text; *p; ++p)
      if (*p == '\\' || *p == '/') base = p + 1;
    SourcePosition pos{base, uint32_t(record->line)};
    if (!symLineToAddress(&pos, &at, 0)) return -2;
  } else if (exprTextToAddress(text, &at) != 0) {
    return -2;
  }
  uint32_t event[kUtEventWords] = {};
  event[UT_NUMBER] = record->number;
  event[UT_ENABLED] = 1;
  event[UT_HAS_ADDRESS] = 1;
  event[UT_ADDRESS] = at.offset;
  event[UT_HAS_MASK] = 1;
  event[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
  uint32_t access = 0;
  if (record->execAccess) access = 4;
  else if (f & kYiBrkAccess) access = record->access & 7;
  event[UT_ACCESS] = access ? access : 3;
  if (f & kYiBrkSize) event[UT_SIZE] = ((record->size & 2) ? 1u : 0u) | ((record->size & 4) ? 2u : 0u);
  if (f & kYiBrkData) {
    event[UT_HAS_DATA] = 1;
    event[UT_DATA] = record->data;
    event[UT_HAS_DATA_MASK] = 1;
    event[UT_DATA_MASK] = event[UT_DATA_MASK + 1] = 0xFFFFFFFFu;
    if (f & kYiBrkExtra) event[UT_NOT_EQUAL] = record->extra;
  }
  event[UT_PASS] = 1;
  const int r = utSetDataEvent(event);
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r == 0 ? 0 : -2;
}

}  // extern "C"
