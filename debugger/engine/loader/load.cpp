// Loading an absolute load module: the unit headers and sections, the
// module tables (unit names, the address-to-unit map), the code download
// through the back-end services, the debug information of every unit
// (symbols, base-type sizes, line tables) and the entry address.
#include "loader/load.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "kvomf/omf.h"
#include "kzdbg/engine.h"
#include "loader/pool.h"
#include "loader/reader.h"
#include "loader/sort.h"

namespace {

// Heap arrays of the loaded module, released at reset.
std::vector<void*> g_heapBlocks;
int64_t g_lastReportedUnit = -1;

void* heapArray(uint64_t count, uint64_t size) {
  if (count == 0) count = 1;
  if (count * size > 0xFFFFFFF0u) return nullptr;
  void* p = engAlloc(static_cast<uint32_t>(count * size), DBG_ALLOC_ZERO);
  if (p) g_heapBlocks.push_back(p);
  return p;
}

char* poolCopy(const char* s) {
  if (!s) s = "";
  const size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(n <= kDbgPoolBlockSize ? engAlloc(static_cast<uint32_t>(n), DBG_ALLOC_POOL)
                                                     : heapArray(n, 1));
  if (p) std::memcpy(p, s, n);
  return p;
}

template <typename T>
T* poolNode() {
  return static_cast<T*>(engAlloc(sizeof(T), DBG_ALLOC_POOL | DBG_ALLOC_ZERO));
}

const char* fileNamePart(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return base;
}

// One load in progress.
struct Loader {
  ModuleReader reader;
  LoadModule* lm = nullptr;
  int mode = 0;
  int type = 0;
  void* rec = nullptr;
  int atEnd = 0;
  uint32_t addressMask = 0xFFFFFFFFu;
  // Debug state of the unit being read.
  CompileUnit* unit = nullptr;
  uint8_t baseSizes[18] = {};
  uint32_t depth = 0;
  SymbolNode* lastSymbol = nullptr;

  int next() {
    const int rc = reader.next(&type, &rec);
    if (rc < 0) return rc;
    atEnd = rc;
    type = ldrFoldType(type);
    return 0;
  }
  int bad() { return dbgSetError(DBG_ERR_FILE_FORMAT); }

  int readModuleHeader();
  int readUnitHeaders();
  int buildModuleTables();
  int download();
  int readDebug();
  int readUnitDebug();
  int symbol(const OmfDebugSymbol* s);
  int lineTable(const OmfLineTable* t);
  int finishUnit();
};

int Loader::readModuleHeader() {
  if (next() != 0) return -1;
  if (type == 0x82 && next() != 0) return -1;
  if (type != 0x04) return bad();
  const auto* m = static_cast<const OmfModuleHeader*>(rec);
  if (m->kind != OMF_MODULE_ABSOLUTE) return bad();
  const int gen = reader.generation();
  bool known = false;
  if (gen == 1)
    known = m->format_version == 1 && m->revision >= 2;
  else
    known = (m->format_version == 2 && (m->level == 1 || m->level == 2)) ||
            (m->format_version == 3 && m->level == 1);
  if (!known) return bad();
  lm = static_cast<LoadModule*>(engAlloc(sizeof(LoadModule), DBG_ALLOC_ZERO));
  if (!lm) return dbgSetError(DBG_ERR_NO_TABLES);
  g_loadModule = lm;
  lm->moduleKind = m->kind;
  lm->formatVersion = static_cast<uint16_t>(((m->format_version & 255) << 8) | (m->level & 255));
  lm->unitCount = m->unit_count;
  if (m->entry_flag == 1) {
    lm->hasEntry = 1;
    lm->entryUnit = m->entry_unit;
    lm->entrySection = m->entry_section;
    lm->entryAddress = m->entry_offset;
  }
  lm->cpuName = poolCopy(m->cpu_name);
  const uint32_t width = static_cast<uint32_t>(omf_get_address_width());
  addressMask = width >= 4 || width == 0 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  lm->units = static_cast<CompileUnit*>(heapArray(lm->unitCount, sizeof(CompileUnit)));
  if (!lm->units || !lm->cpuName) return dbgSetError(DBG_ERR_NO_TABLES);
  return 0;
}

int Loader::readUnitHeaders() {
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    do {
      if (next() != 0) return -1;
    } while (type == 0x05 || type == 0x06 || type == 0x07 || type == 0x70 || type == 0xF0);
    if (type != 0x10) return bad();
    const auto* h = static_cast<const OmfUnitHeader*>(rec);
    if (h->kind != 0) return bad();
    CompileUnit& u = lm->units[i];
    u.index = i;
    u.name = poolCopy(h->unit_name);
    const char* tag = h->tool_tag ? h->tool_tag : "";
    u.language = std::strncmp(tag, "A_", 2) == 0 ? 0 : std::strncmp(tag, "C_", 2) == 0 ? 1
               : std::strncmp(tag, "CP_", 3) == 0 ? 2 : 255;
    if (u.language == 1 || u.language == 2) ++lm->highLevelUnitCount;
    u.unitFlags = static_cast<uint8_t>((h->flag ? 0x80 : 0) | (h->value7 & 0x7F));
    u.sourceCount = h->name_count;
    u.sources = static_cast<SourceFileEntry*>(heapArray(u.sourceCount, sizeof(SourceFileEntry)));
    if (!u.name || !u.sources) return dbgSetError(DBG_ERR_NO_TABLES);
    for (uint32_t k = 0; k < u.sourceCount; ++k) {
      u.sources[k].recordedPath = poolCopy(h->names[k]);
      u.sources[k].fileName = poolCopy(fileNamePart(h->names[k] ? h->names[k] : ""));
      if (!u.sources[k].recordedPath || !u.sources[k].fileName) return dbgSetError(DBG_ERR_NO_TABLES);
    }
    u.sectionCount = h->section_count;
    const uint32_t extrefs = h->extref_count, extdefs = h->extdef_count;
    u.sections = static_cast<SectionEntry*>(heapArray(u.sectionCount, sizeof(SectionEntry)));
    if (!u.sections) return dbgSetError(DBG_ERR_NO_TABLES);
    for (uint32_t k = 0; k < u.sectionCount; ++k) {
      if (next() != 0) return -1;
      if (type != 0x12) return bad();
      const auto* s = static_cast<const OmfSectionDef*>(rec);
      SectionEntry& e = u.sections[k];
      e.start = s->full_address;
      bool loadable = true;
      if (s->open_size)
        e.end = e.start + addressMask;
      else if (s->size)
        e.end = e.start + s->size - 1;
      else {
        e.end = e.start;
        loadable = false;
      }
      e.info = s->alignment;
      e.flags = static_cast<uint16_t>(((s->kind & 3) << 8) | (loadable ? 0x400 : 0) | ((s->type & 15) << 4) |
                                      (s->link & 15));
      e.attributes = static_cast<uint16_t>(((s->read & 3) << 6) | ((s->write & 3) << 4) |
                                           ((s->execute & 3) << 2) | (s->init & 3));
      if (loadable) ++lm->codeSectionCount;
    }
    const bool last = i + 1 == lm->unitCount;
    const int unitHeaderType = reader.generation() == 1 ? 0x10 : 0x90;
    if (lm->formatVersion >= 0x0301) {
      if (reader.seek(0x97) != 0 || next() != 0 || type != 0x97) return bad();
      if (!last && reader.seek(unitHeaderType) != 0) return bad();
    } else if (lm->formatVersion < 0x0200 || last) {
      for (uint32_t seen = 0; seen < extrefs;) {
        if (next() != 0) return -1;
        if (type != 0x14) return bad();
        const uint32_t n = static_cast<const OmfExtRefList*>(rec)->count;
        if (n == 0) return bad();
        seen += n;
      }
      for (uint32_t seen = 0; seen < extdefs;) {
        if (next() != 0) return -1;
        if (type != 0x16) return bad();
        const uint32_t n = static_cast<const OmfExtDefList*>(rec)->count;
        if (n == 0) return bad();
        seen += n;
      }
    } else if (reader.seek(unitHeaderType) != 0) {
      return bad();
    }
  }
  return 0;
}

int Loader::buildModuleTables() {
  lm->unitsByName = static_cast<CompileUnit**>(heapArray(lm->unitCount, sizeof(CompileUnit*)));
  lm->codeSectionMap = static_cast<SectionMapEntry*>(heapArray(lm->codeSectionCount, sizeof(SectionMapEntry)));
  if (!lm->unitsByName || !lm->codeSectionMap) return dbgSetError(DBG_ERR_NO_TABLES);
  for (uint32_t i = 0; i < lm->unitCount; ++i) lm->unitsByName[i] = &lm->units[i];
  kzdbg::heapSort(lm->unitsByName, lm->unitCount,
                  [](const CompileUnit* a, const CompileUnit* b) { return std::strcmp(a->name, b->name) < 0; });
  uint32_t n = 0;
  for (uint32_t i = 0; i < lm->unitCount; ++i)
    for (uint32_t k = 0; k < lm->units[i].sectionCount; ++k) {
      SectionEntry* s = &lm->units[i].sections[k];
      if ((s->flags & 0x400) && s->end >= s->start && n < lm->codeSectionCount) lm->codeSectionMap[n++] = {s, i};
    }
  lm->codeSectionCount = n;
  kzdbg::heapSort(lm->codeSectionMap, n, [](const SectionMapEntry& a, const SectionMapEntry& b) {
    return a.section->start < b.section->start;
  });
  return 0;
}

// The target writes of the download: direct pieces, or the ten ageing
// buffers of modules that give their text in small pieces in any order.
struct Writer {
  uint32_t block = 0;
  bool buffered = false;
  struct Buffer {
    uint32_t address = 0;
    std::vector<uint8_t> data;
    uint32_t age = 0;
  };
  std::vector<Buffer> buffers;

  int write(uint32_t address, const uint8_t* bytes, uint32_t count) {
    if (count == 0) return 0;
    const EngineServices& s = engServices();
    TargetAddress a{address, 0, 0};
    if (ldGetHighSpeed()) {
      uint32_t n = count;
      return s.memWriteHighSpeed(&a, ldGetHighSpeedMode() == 4096 ? 0 : 17, &n, bytes);
    }
    return s.memWrite(&a, 0, static_cast<uint16_t>(count), bytes);
  }
  int flush(Buffer& b) {
    const int rc = write(b.address, b.data.data(), static_cast<uint32_t>(b.data.size()));
    b.data.clear();
    b.age = 0;
    return rc;
  }
  int text(uint32_t address, const uint8_t* bytes, uint32_t count) {
    if (!buffered) {
      while (count) {
        // A piece never wraps past the top of the address space.
        uint64_t room = 0x100000000ull - address;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({count, block, room}));
        if (const int rc = write(address, bytes, n)) return rc;
        address += n;
        bytes += n;
        count -= n;
        if (count && engServices().progressIntervalElapsed() == 1 && engServices().progressStep(0) == 1) return -1;
      }
      return 0;
    }
    for (Buffer& b : buffers)
      if (!b.data.empty() && --b.age == 0)
        if (const int rc = flush(b)) return rc;
    Buffer* target = nullptr;
    for (Buffer& b : buffers)
      if (!b.data.empty() && b.address + b.data.size() == address && b.address + b.data.size() <= 0xFFFFFFFFull) {
        target = &b;
        break;
      }
    if (!target) {
      target = &buffers[0];
      for (Buffer& b : buffers)
        if (b.age < target->age) target = &b;
      if (!target->data.empty())
        if (const int rc = flush(*target)) return rc;
      target->address = address;
    }
    for (uint32_t i = 0; i < count; ++i) {
      target->data.push_back(bytes[i]);
      target->age = 10000;
      const bool wraps = target->address + target->data.size() > 0xFFFFFFFFull;
      if (target->data.size() >= block || wraps) {
        const uint32_t nextAddress = static_cast<uint32_t>(target->address + target->data.size());
        if (const int rc = flush(*target)) return rc;
        target->address = nextAddress;
      }
    }
    return 0;
  }
  int end() {
    for (Buffer& b : buffers)
      if (!b.data.empty())
        if (const int rc = flush(b)) return rc;
    return 0;
  }
};

// Reads the code records up to the debug part; writes them unless the
// mode is 2. The result of the download (0, an error code, or -1).
int Loader::download() {
  const EngineServices& s = engServices();
  Writer w;
  if (ldGetHighSpeed()) {
    w.block = ldGetHighSpeedBlock();
  } else {
    const int len = s.envGetSendLength();
    w.block = len > 32 ? static_cast<uint32_t>(len - 32) : 256;
  }
  if (w.block > 0xFFFF && !ldGetHighSpeed()) w.block = 0xFFFF;
  if (w.block == 0) w.block = 256;
  w.buffered = lm->formatVersion < 0x0301;
  if (w.buffered) w.buffers.resize(10);
  uint32_t base = 0;
  for (;;) {
    if (next() != 0) return -1;
    if (type == 0x30 || type == 0x7F) break;
    if (type == 0x20) {
      const auto* sel = static_cast<const OmfSectionSelector*>(rec);
      if (sel->unit >= lm->unitCount || sel->section >= lm->units[sel->unit].sectionCount)
        return DBG_ERR_FILE_FORMAT;
      base = lm->units[sel->unit].sections[sel->section].start;
    } else if (type == 0x22) {
      if (mode == 2) continue;
      const auto* t = static_cast<const OmfTextRecord*>(rec);
      if (const int rc = w.text(base + t->address, t->bytes, t->count)) return rc;
    } else if (type != 0x24) {
      return DBG_ERR_FILE_FORMAT;
    }
  }
  return mode == 2 ? 0 : w.end();
}

int Loader::symbol(const OmfDebugSymbol* r) {
  auto* n = poolNode<SymbolNode>();
  if (!n) return dbgSetError(DBG_ERR_NO_TABLES);
  n->unit = unit->index;
  n->next = nullptr;
  if (lastSymbol)
    lastSymbol->next = n;
  else
    unit->symbols = n;
  lastSymbol = n;
  ++unit->symbolCount;
  n->symKind = r->kind;
  n->name = poolCopy(r->name);
  if (!n->name) return dbgSetError(DBG_ERR_NO_TABLES);
  n->typeIndex = symStoredTypeIndex(r->type < 16 ? r->type | 0x80000000u : r->type);
  if (n->typeIndex & 0x80000000u) {
    const uint32_t base = n->typeIndex & 0x7FFFFFFFu;
    if (base > 17) return bad();
    n->size = baseSizes[base];
  }
  n->size2 = n->size;
  n->blockFlags = depth ? 1 : 0;
  auto sectionStart = [&](uint32_t section, uint32_t* out) {
    if (section >= unit->sectionCount) return false;
    *out = unit->sections[section].start;
    return true;
  };
  switch (r->kind) {
    case 0: case 1: case 2: case 7: {
      const OmfDebugLocation* loc = r->location;
      if (!loc) return bad();
      n->storage = loc->storage;
      uint32_t start = 0;
      switch (loc->storage) {
        case 2: case 4: case 5:
          if (!sectionStart(loc->section, &start)) return bad();
          n->value = start + loc->value;
          break;
        case 1:
          n->value = engServices().findRegister(loc->name ? loc->name : "");
          if (n->value == 0xFFFF) return dbgSetError(DBG_ERR_NO_TABLES);
          break;
        case 3:
          break;
        case 6:
          n->value = loc->value;
          break;
        default:
          return bad();
      }
      if (r->kind == 0 && loc->function_flag == 1) n->attributes |= 0x20;
      break;
    }
    case 3: case 4: case 5: case 6: case 8: case 9:
      n->storage = 255;
      break;
    default:
      return bad();
  }
  return 0;
}

int Loader::lineTable(const OmfLineTable* t) {
  if (t->count == 0) return 0;
  CompileUnit& u = *unit;
  const uint32_t files = u.sourceCount;
  u.lines = static_cast<LineEntry*>(heapArray(uint64_t{t->count} + 1, sizeof(LineEntry)));
  u.linesByAddress = static_cast<LineEntry**>(heapArray(uint64_t{t->count} + 1, sizeof(LineEntry*)));
  u.linesPerFile = static_cast<LineEntry**>(heapArray(files, sizeof(LineEntry*)));
  u.lineCountPerFile = static_cast<uint32_t*>(heapArray(files, sizeof(uint32_t)));
  if (!u.lines || !u.linesByAddress || !u.linesPerFile || !u.lineCountPerFile) return dbgSetError(DBG_ERR_NO_TABLES);
  for (uint32_t i = 0; i < t->count; ++i) {
    if (t->entries[i].file >= files || t->entries[i].section >= u.sectionCount) return bad();
    ++u.lineCountPerFile[t->entries[i].file];
  }
  std::vector<uint32_t> fill(files);
  uint32_t at = 0;
  for (uint32_t f = 0; f < files; ++f) {
    u.linesPerFile[f] = u.lines + at;
    fill[f] = at;
    at += u.lineCountPerFile[f];
  }
  for (uint32_t i = 0; i < t->count; ++i) {
    const OmfLineEntry& e = t->entries[i];
    LineEntry& l = u.lines[fill[e.file]++];
    l.fileIndex = e.file;
    l.line = e.line;
    l.address = u.sections[e.section].start + e.offset;
    l.hasExtra = e.flag;
    l.lineKind = e.kind;
    l.extraHigh = e.high;
    l.extraLow = e.low;
  }
  LineEntry& sentinel = u.lines[t->count];
  sentinel = LineEntry{};
  for (uint32_t k = 0; k < u.sectionCount; ++k)
    if (((u.sections[k].flags >> 4) & 15) == 0 && u.sections[k].end > sentinel.address)
      sentinel.address = u.sections[k].end;
  for (uint32_t f = 0; f < files; ++f)
    kzdbg::heapSort2(
        u.linesPerFile[f], u.lineCountPerFile[f], [](const LineEntry& a, const LineEntry& b) { return a.line < b.line; },
        [](const LineEntry& a, const LineEntry& b) { return a.address < b.address; });
  for (uint32_t i = 0; i <= t->count; ++i) u.linesByAddress[i] = &u.lines[i];
  kzdbg::heapSort2(
      u.linesByAddress, t->count, [](const LineEntry* a, const LineEntry* b) { return a->address < b->address; },
      [](const LineEntry* a, const LineEntry* b) { return a->line < b->line; });
  u.linesByAddress[t->count] = &sentinel;
  u.lineCount = t->count;
  return 0;
}

// The unit's sorted arrays: symbols by name and those with an address by
// address.
int Loader::finishUnit() {
  CompileUnit& u = *unit;
  u.symbolsSorted = static_cast<SymbolNode**>(heapArray(u.symbolCount, sizeof(SymbolNode*)));
  u.symbolsByAddress = static_cast<SymbolNode**>(heapArray(u.symbolCount, sizeof(SymbolNode*)));
  if (!u.symbolsSorted || !u.symbolsByAddress) return dbgSetError(DBG_ERR_NO_TABLES);
  uint32_t named = 0, addressed = 0;
  for (SymbolNode* s = u.symbols; s; s = s->next) {
    const uint8_t kind = s->symKind & 0x7F;
    if (kind <= 2 && (s->storage == 2 || s->storage == 4 || s->storage == 5) && !(s->blockFlags & 8)) {
      u.symbolsByAddress[addressed++] = s;
      if (s->blockFlags == 0) {
        u.symbolsSorted[named++] = s;
        if (s->storage != 2) ++u.staticCount;
        else ++lm->globalSymbolCount;
      }
    } else if (kind == 3 || kind == 9) {
      u.symbolsSorted[named++] = s;
    }
  }
  u.symbolCount = named;
  u.addressCount = addressed;
  kzdbg::heapSort(u.symbolsSorted, named,
                  [](const SymbolNode* a, const SymbolNode* b) { return std::strcmp(a->name, b->name) < 0; });
  kzdbg::heapSort(u.symbolsByAddress, addressed,
                  [](const SymbolNode* a, const SymbolNode* b) { return a->value < b->value; });
  u.loadState = 1;
  unit = nullptr;
  return 0;
}

// One unit's debug records from its debug start to the next start or the
// end; leaves the record that ended it in hand.
int Loader::readUnitDebug() {
  const auto* d = static_cast<const OmfDebugUnit*>(rec);
  if (d->unit >= lm->unitCount) return bad();
  unit = &lm->units[d->unit];
  if (unit->loadState == 1) return bad();
  unit->hasDebugInfo = 1;
  unit->maxTypeIndex = d->max_type;
  std::memset(baseSizes, 0, sizeof baseSizes);
  depth = 0;
  lastSymbol = nullptr;
  for (;;) {
    if (next() != 0) return -1;
    switch (type) {
      case 0x42: {
        const auto* b = static_cast<const OmfDebugBasicType*>(rec);
        const uint32_t i = b->type & 0x7FFFFFFFu;
        if (i > 17) return bad();
        baseSizes[i] = b->size;
        break;
      }
      case 0x34:
        if (const int rc = symbol(static_cast<const OmfDebugSymbol*>(rec))) return rc;
        break;
      case 0x50:
        if (static_cast<const OmfDebugParams*>(rec)->kind == 0) ++depth;
        else if (depth) --depth;
        break;
      case 0x52:
        if (static_cast<const OmfDebugConfig*>(rec)->kind == 0) ++depth;
        else if (depth) --depth;
        break;
      case 0x58:
        if (unit->lines) return bad();
        if (const int rc = lineTable(static_cast<const OmfLineTable*>(rec))) return rc;
        break;
      case 0x32:
      case 0x7F:
        return finishUnit();
      default:
        // Type definitions, derived types, brackets and frame registers
        // carry nothing the tables built here need.
        break;
    }
  }
}

int Loader::readDebug() {
  if (type == 0x7F) return 0;
  if (type != 0x30) return bad();
  if (next() != 0) return -1;
  if (type == 0xB1 && next() != 0) return -1;
  while (type == 0x32)
    if (const int rc = readUnitDebug()) return rc;
  return type == 0x7F ? 0 : bad();
}

// Download settings.
bool g_highSpeed = false;
bool g_highSpeedOff = false;
uint32_t g_highSpeedBlock = 0x20000;
uint32_t g_highSpeedMode = 4096;

void releaseTables() {
  for (void* p : g_heapBlocks) engFree(p, 0);
  g_heapBlocks.clear();
  if (g_loadModule) engFree(g_loadModule, 0);
  g_loadModule = nullptr;
  engPoolReleaseAll();
}

}  // namespace

void ldUpdateHighSpeed() { g_highSpeed = !g_highSpeedOff && engServices().memCheckHighSpeedAccess() != 0; }
int ldSetHighSpeed(int on) {
  if (on && engServices().memCheckHighSpeedAccess() == 0) return -1;
  g_highSpeed = on != 0;
  return 0;
}
int ldGetHighSpeed() { return g_highSpeed; }
void ldSetHighSpeedBlock(uint32_t n) { g_highSpeedBlock = n; }
uint32_t ldGetHighSpeedBlock() { return g_highSpeedBlock; }
void ldSetHighSpeedMode(uint32_t n) { g_highSpeedMode = n; }
uint32_t ldGetHighSpeedMode() { return g_highSpeedMode; }
void ldSetHighSpeedOff(int flag) { g_highSpeedOff = flag != 0; }
int ldGetHighSpeedOff() { return g_highSpeedOff; }

extern "C" {

void symResetTables(void) {
  releaseTables();
  g_lastReportedUnit = -1;
}

int symIsLoaded(void) { return g_loadModule != nullptr; }
int32_t symGetUnitTotal(void) { return g_loadModule ? static_cast<int32_t>(g_loadModule->unitCount) : 0; }
int symIsOnDemand(void) {
  const LoadModule* lm = g_loadModule;
  return lm && lm->formatVersion >= 0x0301 && lm->unitFilePositions ? lm->flags & 1 : 0;
}

TargetAddress symGetEntryAddress(void) {
  TargetAddress a{};
  if (g_loadModule) a.offset = g_loadModule->entryAddress;
  return a;
}

int symLoadUnitInfo(int32_t n) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !lm->units) return dbgSetError(DBG_ERR_NO_TABLES);
  if (n < 0 || static_cast<uint32_t>(n) >= lm->unitCount) return -1;
  const CompileUnit& u = lm->units[n];
  if (!u.hasDebugInfo || u.loadState != 0) return 0;
  return -1;
}

int symLoadModule(FILE* file, const char* path, int mode) {
  symResetTables();
  const int low = mode & 0x7F;
  Loader l;
  l.mode = low;
  const EngineServices& s = engServices();
  auto fail = [&](int code) {
    // A failure leaves nothing loaded; the pushed code is the result.
    l.reader.release();
    symResetTables();
    return code;
  };
  if (!file) return dbgSetErrorText(515, path ? path : "");
  s.progressSetInterval(100);
  s.progressStep(1);
  // The caller keeps and closes its stream.
  if (l.reader.open(file, path ? path : "", true) != 0) return fail(-1);
  if (const int rc = l.readModuleHeader()) return fail(rc);
  l.lm->path = poolCopy(path ? path : "");
  if (!l.lm->path) return fail(dbgSetError(DBG_ERR_NO_TABLES));
  if (mode & 0x80) {
    if (l.lm->formatVersion >= 0x0301) {
      l.lm->flags |= 1;
      s.progressSetRange(l.lm->unitCount + 2);
    } else if (s.askLoadAllInformation() != 1) {
      return fail(-1);
    }
  }
  if (const int rc = l.readUnitHeaders()) return fail(rc);
  if (const int rc = l.buildModuleTables()) return fail(rc);
  if (low != 2) {
    const uint32_t begin[2] = {1, 1};
    // A failed notice releases what was built: nothing stays loaded.
    if (const int rc = s.envSendCommand(3, 4, reinterpret_cast<uintptr_t>(begin))) {
      fail(0);
      return rc;
    }
  }
  const int loaded = l.download();
  if (low != 2) {
    if (const int rc = s.envSendCommand(3, 5, static_cast<uintptr_t>(static_cast<uint32_t>(loaded)))) {
      fail(0);
      return rc;
    }
  }
  if (loaded != 0) {
    s.envSendCommand(3, 257, 0);
    return fail(loaded > 0 ? dbgSetError(static_cast<uint16_t>(loaded)) : -1);
  }
  if (low != 1) {
    if (const int rc = l.readDebug()) {
      s.envSendCommand(3, 257, 0);
      return fail(rc);
    }
  }
  LoadModule* lm = l.lm;
  bool timerHeader = false;
  for (uint32_t i = 0; i < lm->unitCount && !timerHeader; ++i)
    for (SymbolNode* n = lm->units[i].symbols; n; n = n->next)
      if (std::strcmp(n->name, "__EXETMROVFHDR") == 0) {
        timerHeader = true;
        break;
      }
  s.envSendCommand(3, 257, timerHeader ? 1 : 0);
  if (lm->hasEntry && lm->entryUnit < lm->unitCount && lm->entrySection < lm->units[lm->entryUnit].sectionCount) {
    lm->entryAddress += lm->units[lm->entryUnit].sections[lm->entrySection].start;
  } else {
    lm->hasEntry = 0;
    lm->entryAddress = 0;
    dbgSetError(4354);
  }
  if (low != 2) {
    if (lm->hasEntry)
      if (const int rc = s.writeRegister(23, lm->entryAddress)) return fail(rc);
    s.changeInfSetMemory();
  }
  if (low == 1) symResetTables();
  l.reader.finish();
  return 0;
}

}  // extern "C"
