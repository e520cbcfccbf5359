// The record loaders of a load module: unit headers, sections and public
// names; the module tables (unit names, the address-to-unit map, the
// simulator's memory map, the sorted public and type-name arrays); and the
// debug information of a unit: symbols with their derived-type steps,
// type definitions, function frames and bodies, line tables, the resolution
// of type indexes and the unit's sorted arrays.
#include <algorithm>
#include <memory>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/services.h"
#include "kvomf/omf.h"
#include "kzdbg/engine.h"
#include "loader/load.h"
#include "loader/loader.h"
#include "loader/sort.h"
#include "symbols/names.h"

namespace {

// Heap arrays of the module, and of each unit (released when an
// on-demand unit is discarded).
std::vector<void*> g_moduleBlocks;
// Indexed by the unit's index and grown by ldUnitArray when a higher unit first needs an array.
std::vector<std::vector<void*>> g_unitBlocks;
// The module's name area record, kept while the module is loaded.
void* g_moduleNameArea = nullptr;

// A count of 0 becomes 1, so that null means failure alone. The product must fit the 32-bit size
// of engAlloc: 0x40000000 elements of 8 bytes would wrap to 0 and are refused instead.
void* alloc(uint64_t count, uint64_t size) {
  if (count == 0) count = 1;
  if (size && count > 0xFFFFFFF0u / size) return nullptr;
  return engAlloc(static_cast<uint32_t>(count * size), DBG_ALLOC_ZERO);
}

// No constructor runs: the zero bytes are the initial state, with null links and zero counts. A
// node is not freed singly but goes with the whole pool.
template <typename T>
T* poolNode() {
  return static_cast<T*>(engAlloc(sizeof(T), DBG_ALLOC_POOL | DBG_ALLOC_ZERO));
}

// A pool array, or a module heap array when it is larger than a pool
// block.
template <typename T>
T* poolArray(uint32_t n) {
  // With 4-byte elements, 8192 of them fill a pool block exactly and come from the pool; 8193 go
  // to the heap. Either way the array lives as long as the module.
  const uint64_t bytes = uint64_t{n ? n : 1} * sizeof(T);
  if (bytes <= kDbgPoolBlockSize)
    return static_cast<T*>(engAlloc(static_cast<uint32_t>(bytes), DBG_ALLOC_POOL | DBG_ALLOC_ZERO));
  return static_cast<T*>(ldHeapArray(n, sizeof(T)));
}

// For C:\src\main.c the result is main.c. It points into the path itself, so keepName can borrow
// it when the path lies in a kept name area. A path that ends in a separator gives an empty name.
const char* fileNamePart(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  return base;
}

// A zeroed module array that may be large: a heap array, or from 1 MB on a
// block of large pages.
void* largeArray(uint64_t count, uint64_t size) {
  // A large block is not entered in g_moduleBlocks; it goes with engLargeReleaseAll, so it must
  // not be passed to engFree.
  if (count == 0) count = 1;
  if (size && count > 0xFFFFFFF0u / size) return nullptr;
  if (count * size < (uint64_t{1} << 20)) return ldHeapArray(count, size);
  return engLargeAlloc(static_cast<size_t>(count * size));
}

// From this many public entries on, the module's entries are carved from
// the shared large blocks (a small module keeps them in the pool).
constexpr uint32_t kLargePublicCount = 16384;

// Big-endian bytes folded into a word.
uint32_t fold(const uint8_t* bytes, uint32_t n) {
  // The bytes 0x12 0x34 give 0x1234. No bytes give 0, and of more than four bytes just the last
  // four count.
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = v * 256 + bytes[i];
  return v;
}

}  // namespace

// The array belongs to g_moduleBlocks from here on, and ldReleaseAllArrays frees it. A caller must
// not free it itself.
void* ldHeapArray(uint64_t count, uint64_t size) {
  void* p = alloc(count, size);
  if (p) g_moduleBlocks.push_back(p);
  return p;
}

// Filed under unit->index, which must therefore be set before the first call; readUnitHeaders does
// that.
void* ldUnitArray(CompileUnit* unit, uint64_t count, uint64_t size) {
  void* p = alloc(count, size);
  if (!p) return nullptr;
  if (g_unitBlocks.size() <= unit->index) g_unitBlocks.resize(unit->index + 1);
  g_unitBlocks[unit->index].push_back(p);
  return p;
}

// Frees the unit's arrays and its debug-name area, which ends the names borrowed from it. The
// unit's own pointers to the arrays are not cleared here, so they must not be used afterwards.
void ldReleaseUnitArrays(CompileUnit* unit) {
  if (unit->index < g_unitBlocks.size()) {
    for (void* p : g_unitBlocks[unit->index]) engFree(p, 0);
    g_unitBlocks[unit->index].clear();
  }
  omf_free_record(unit->debugNameArea, 0xB3);
  unit->debugNameArea = nullptr;
}

// Has to run while g_loadModule still points to the module: the debug-name areas are reached
// through its units, and the units may themselves lie in one of the blocks freed at the end. That
// is why the areas go first.
void ldReleaseAllArrays() {
  if (LoadModule* lm = g_loadModule) {
    if (lm->units)
      for (uint32_t i = 0; i < lm->unitCount; ++i) {
        omf_free_record(lm->units[i].debugNameArea, 0xB3);
        lm->units[i].debugNameArea = nullptr;
      }
    // This buffer is grown with realloc by copyPublicText, so it is freed directly and is not in
    // the block lists.
    std::free(lm->publicCopies);
    lm->publicCopies = nullptr;
    lm->publicCopiesSize = lm->publicCopiesCapacity = 0;
  }
  omf_free_record(g_moduleNameArea, 0x82);
  g_moduleNameArea = nullptr;
  for (auto& blocks : g_unitBlocks)
    for (void* p : blocks) engFree(p, 0);
  g_unitBlocks.clear();
  for (void* p : g_moduleBlocks) engFree(p, 0);
  g_moduleBlocks.clear();
}

// A text longer than a pool block goes into a module heap array instead, so both kinds of copy
// live until the module is discarded.
char* ldPoolCopy(const char* s) {
  if (!s) s = "";
  const size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(n <= kDbgPoolBlockSize ? engAlloc(static_cast<uint32_t>(n), DBG_ALLOC_POOL)
                                                     : ldHeapArray(n, 1));
  if (p) std::memcpy(p, s, n);
  return p;
}

namespace {

// cppSimpleName of a C++ linkage name in a buffer of the load (valid up to
// the next call); null when it has none (*rc 0) or memory runs out (*rc
// 269, not pushed).
const char* simpleNameText(const char* name, int* rc) {
  *rc = 0;
  if (!name || !*name) return nullptr;
  // One buffer for the whole load: 4096 bytes, or the name's length +
  // 2049 when that is more.
  static std::vector<char> buffer;
  const size_t size = std::max<size_t>(4096, std::strlen(name) + 2049);
  try {
    // The buffer only grows, and growing may move it, so a result must be copied before the next
    // call.
    if (buffer.size() < size) buffer.resize(size);
  } catch (...) {
    *rc = DBG_ERR_NO_TABLES;
    return nullptr;
  }
  const int simple = cppSimpleName(name, buffer.data(), static_cast<uint32_t>(size));
  // A positive result is an error code and is passed on; a negative one means that the name has no
  // simple form, which is not a failure.
  if (simple != 0) {
    if (simple > 0) *rc = simple;
    return nullptr;
  }
  return buffer.data();
}

// Appends a copy of the text to the module's public copies; false when
// memory runs out or the references would pass 32 bits.
bool copyPublicText(LoadModule* lm, const char* s, uint32_t* ref) {
  // References are offsets that count on from the end of the module's name area: with an area of
  // 1000 bytes and 40 bytes already copied, the next text gets 1040. Offsets stay right when
  // realloc moves the copies, where pointers would not. The area size must be set before the first
  // copy and stay fixed.
  const size_t n = std::strlen(s) + 1;
  const uint64_t end = uint64_t{lm->publicAreaSize} + lm->publicCopiesSize + n;
  // kNoPublicText marks a missing name, so the text must end below it and no real reference can
  // equal it.
  if (end >= kNoPublicText) return false;
  if (lm->publicCopiesSize + n > lm->publicCopiesCapacity) {
    // Doubles until the text fits: with 4000 of 4096 bytes used, a text of 5000 needs 9000, so
    // 8192 is tried and 16384 taken. The cap below still leaves enough room, because the end was
    // checked above.
    uint64_t capacity = std::max<uint64_t>(4096, 2 * uint64_t{lm->publicCopiesCapacity});
    while (capacity < lm->publicCopiesSize + n) capacity *= 2;
    capacity = std::min<uint64_t>(capacity, kNoPublicText);
    // When realloc fails the old buffer stays in place, so references given out earlier remain
    // valid.
    void* grown = std::realloc(lm->publicCopies, capacity);
    if (!grown) return false;
    lm->publicCopies = static_cast<char*>(grown);
    lm->publicCopiesCapacity = static_cast<uint32_t>(capacity);
  }
  std::memcpy(lm->publicCopies + lm->publicCopiesSize, s, n);
  *ref = lm->publicAreaSize + lm->publicCopiesSize;
  lm->publicCopiesSize += static_cast<uint32_t>(n);
  return true;
}

}  // namespace

char* ldSimpleName(const char* name, int* rc) {
  const char* text = simpleNameText(name, rc);
  // Null here covers both outcomes; the caller must look at *rc to tell a name without a simple
  // form from a failure.
  if (!text) return nullptr;
  char* p = ldPoolCopy(text);
  if (!p) *rc = DBG_ERR_NO_TABLES;
  return p;
}

// ---- Record reading --------------------------------------------------------

int Loader::next() {
  // Reading frees the record before, except a name area, so pointers into rec end with this call
  // and callers must copy out what they still need. The end of the module also returns 0 and is
  // recognized by type 0x7F.
  int raw = 0;
  const int rc = reader.next(&raw, &rec);
  if (rc < 0) return rc;
  type = ldrFoldType(raw);
  return 0;
}

// For errors found by the loaders themselves; those found by the reader were already pushed when
// next() returns.
int Loader::bad() { return dbgSetError(DBG_ERR_FILE_FORMAT); }

bool Loader::publicRef(const char* s, uint32_t* ref) {
  // A name inside the area is referred to by its offset there. copyPublicText numbers its copies
  // from the area's end, so one number range serves both.
  if (moduleNames && s >= moduleNames && s < moduleNames + moduleNamesSize) {
    *ref = static_cast<uint32_t>(s - moduleNames);
    return true;
  }
  return copyPublicText(lm, s, ref);
}

char* Loader::keepName(const char* s) {
  // Null is kept as an empty text, so a null result means that memory ran out. A borrowed name is
  // not the caller's own: it must not be written to or freed, and one from the unit's area ends
  // with the unit.
  if (!s) s = "";
  if ((moduleNames && s >= moduleNames && s < moduleNames + moduleNamesSize) ||
      (unitNames && s >= unitNames && s < unitNames + unitNamesSize))
    return const_cast<char*>(s);
  return ldPoolCopy(s);
}

// ---- Module header and unit headers ----------------------------------------

int Loader::readModuleHeader() {
  // Reads an optional name area and the module header, checks format and CPU series, and only then
  // creates the LoadModule with its zeroed unit table.
  if (next() != 0) return -1;
  void* nameArea = nullptr;
  if (type == 0x82) {
    // Held in a local, because the next read replaces rec.
    nameArea = rec;
    if (next() != 0) return -1;
  }
  if (type != 0x04) return bad();
  const auto* m = static_cast<const OmfModuleHeader*>(rec);
  if (m->kind != OMF_MODULE_ABSOLUTE) return bad();
  const int gen = reader.generation();
  bool known = false;
  // Generation 1 needs version 1 with revision 2 or higher. Otherwise versions 2.1, 2.2 and 3.1
  // are accepted, and other combinations are a format error.
  if (gen == 1)
    known = m->format_version == 1 && m->revision >= 2;
  else
    known = (m->format_version == 2 && (m->level == 1 || m->level == 2)) ||
            (m->format_version == 3 && m->level == 1);
  if (!known) return bad();
  // The CPU series of the module against the target's chip group.
  const int series = cpuCheckSeries(m->cpu_name);
  // Tested before the LoadModule is made, so a refused module leaves g_loadModule as it was.
  if (series == 2 && cpuGetSeriesStrict()) return bad();
  lm = static_cast<LoadModule*>(engAlloc(sizeof(LoadModule), DBG_ALLOC_ZERO));
  if (!lm) return dbgSetError(DBG_ERR_NO_TABLES);
  // Published at once, so that the release functions, which start from g_loadModule, find what a
  // later failing step leaves behind.
  g_loadModule = lm;
  lm->moduleKind = m->kind;
  // Version and level share one number that compares in order: version 3, level 1 becomes 0x0301,
  // which readUnitHeaders tests against.
  lm->formatVersion = static_cast<uint16_t>(((m->format_version & 255) << 8) | (m->level & 255));
  lm->unitCount = m->unit_count;
  lm->headerByte = reader.headerByte();
  if (m->entry_flag == 1) {
    lm->hasEntry = 1;
    lm->entryUnit = m->entry_unit;
    lm->entrySection = m->entry_section;
    lm->entryAddress = m->entry_offset;
  }
  // A copy, since the text goes with the header record at the next read and moduleNames is not set
  // yet.
  lm->cpuName = ldPoolCopy(m->cpu_name);
  const uint32_t width = static_cast<uint32_t>(omf_get_address_width());
  lm->addressWidth = static_cast<uint8_t>(width);
  // A width of 2 gives 0xFFFF and one of 3 gives 0xFFFFFF. Widths of 4 and up are taken apart,
  // because a shift by 32 bits is undefined for a 32-bit value.
  addressMask = width >= 4 || width == 0 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  lm->units = static_cast<CompileUnit*>(largeArray(lm->unitCount, sizeof(CompileUnit)));
  if (!lm->units || !lm->cpuName) return dbgSetError(DBG_ERR_NO_TABLES);
  // Taken over only after the last failing step of this method; until then the reader owns the
  // area and frees it. From here on ldReleaseAllArrays does.
  if (nameArea) {
    // Names of the unit headers and public lists are borrowed from it.
    reader.adopt(nameArea);
    g_moduleNameArea = nameArea;
    const auto* a = static_cast<const OmfNameArea*>(nameArea);
    moduleNames = reinterpret_cast<const char*>(a->bytes);
    moduleNamesSize = a->size;
    lm->publicArea = moduleNames;
    lm->publicAreaSize = moduleNamesSize;
  }
  // A warning, so its result is ignored and the load goes on. The header record is still readable,
  // as nothing was read since.
  if (series == 1 && cpuGetSeriesStrict()) dbgSetErrorText(DBG_WARN_SERIES, m->cpu_name ? m->cpu_name : "");
  return 0;
}

// The unit's entries of the symbol index (0x97), on demand only. Their kind
// is the object format's scope: 1 external (a global), 2 static (file-local),
// 3 "global" in the sense of the debug symbol kind G, that is a tag: a type
// name, kept once for the module (the first of a name wins).
//
// The unit's entries lie in one zeroed array, its publics in file order,
// then its type names; the unit's sorted arrays are built here too, while
// its entries and names are in the cache.
int Loader::publicNames(uint32_t unitIndex, const OmfGlobalSymbolList* list) {
  CompileUnit& u = lm->units[unitIndex];
  // The name reference of each entry; kNoPublicText for a type name met
  // before. The type names are decided in file order.
  scratchNames.assign(list->count, kNoPublicText);
  // The first pass settles the names and counts the entries, so that the second can fill one array
  // of the exact size.
  uint32_t publics = 0, typeNames = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    const OmfGlobalSymbol& g = list->entries[i];
    const char* name = g.name ? g.name : "";
    if (g.scope == 3 && names->contains(name)) continue;
    // The name set borrows a type name: a kept one.
    const char* kept = g.scope == 3 ? keepName(name) : name;
    // A type name outside the kept areas is stored twice: the name set holds a pointer, which must
    // not move, while the public copies may move as they grow.
    if (!kept || !publicRef(kept, &scratchNames[i])) return dbgSetError(DBG_ERR_NO_TABLES);
    if (g.scope == 3) {
      if (names->insert(kept) == DBG_ERR_NO_TABLES) return dbgSetError(DBG_ERR_NO_TABLES);
      ++typeNames;
    } else {
      ++publics;
      timerHeader = timerHeader || std::strcmp(kept, kTimerHeaderName) == 0;
    }
  }
  // A large module's entries are carved from the shared large blocks, a
  // small one's come from the pool.
  const bool large = lm->publicCount + lm->typeNameCount >= kLargePublicCount;
  // Zeroed memory in each branch; null is normal for n 0 and a failure otherwise. The totals
  // behind the large flag are those of the units before this one, so a big module starts in the
  // pool and changes over once 16384 entries are in.
  auto take = [&](uint32_t n, size_t size) -> void* {
    if (n == 0) return nullptr;
    const uint64_t bytes = uint64_t{n} * size;
    if (large) return engLargeCarve(bytes);
    if (bytes <= kDbgPoolBlockSize) return engAlloc(static_cast<uint32_t>(bytes), DBG_ALLOC_POOL | DBG_ALLOC_ZERO);
    return ldHeapArray(n, size);
  };
  const uint32_t count = publics + typeNames;
  auto* entries = static_cast<PublicEntry*>(take(count, sizeof(PublicEntry)));
  auto** sorted = static_cast<PublicEntry**>(take(publics, sizeof(PublicEntry*)));
  if ((count && !entries) || (publics && !sorted)) return dbgSetError(DBG_ERR_NO_TABLES);
  // With 5 publics and 2 type names, the publics take places 0 to 4 and the type names 5 and 6.
  uint32_t nextPublic = 0, nextTypeName = publics;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (scratchNames[i] == kNoPublicText) continue;
    const OmfGlobalSymbol& g = list->entries[i];
    PublicEntry* e = &entries[g.scope == 3 ? nextTypeName++ : nextPublic++];
    e->unit = unitIndex;
    e->kind = g.scope;
    e->name = scratchNames[i];
    e->demangledName = kNoPublicText;
    if (g.language) {
      int rc = 0;
      // The simple name lies in a shared buffer that the next call overwrites, so it is copied
      // straight away.
      const char* simple = simpleNameText(g.name, &rc);
      if (rc || (simple && !copyPublicText(lm, simple, &e->demangledName))) return dbgSetError(DBG_ERR_NO_TABLES);
    }
    const bool demangled = e->demangledName != kNoPublicText;
    if (g.scope == 3) {
      // On demand lm->typeNames points to a PublicEntry; in a full load it heads a list of
      // TypeNameNode. Code that reads it must know the mode.
      if (typeNameEntries.empty()) lm->typeNames = e;
      typeNameEntries.push_back(e);
      ++lm->typeNameCount;
      if (demangled) ++lm->demangledTypeNameCount;
      continue;
    }
    sorted[nextPublic - 1] = e;
    if (demangled) ++u.unitDemangledPublicCount;
    if (g.scope == 2) ++u.unitPublicKind2Count;
  }
  // Null when the unit has just type names, though the array itself exists then.
  u.unitPublics = publics ? entries : nullptr;
  u.unitPublicCount = publics;
  u.unitPublicsSorted = sorted;
  sortPublicsByName(sorted, publics);
  if (u.unitDemangledPublicCount) {
    auto** demangled = static_cast<PublicEntry**>(take(u.unitDemangledPublicCount, sizeof(PublicEntry*)));
    if (!demangled) return dbgSetError(DBG_ERR_NO_TABLES);
    uint32_t d = 0;
    // Stops at publics, so that the demangled type names behind them stay out of this array.
    for (uint32_t k = 0; k < publics; ++k)
      if (entries[k].demangledName != kNoPublicText) demangled[d++] = &entries[k];
    u.unitDemangledPublicsSorted = demangled;
    sortPublicsByDemangled(demangled, d);
  }
  lm->publicCount += u.unitPublicCount;
  lm->demangledPublicCount += u.unitDemangledPublicCount;
  // Entries of kind 2 are file-local and are taken off the count of globals.
  lm->globalSymbolCount += u.unitPublicCount - u.unitPublicKind2Count;
  return 0;
}

int Loader::readUnitHeaders() {
  // The set lives on this stack frame, so the guard below resets names on each return; later code
  // would otherwise reach a destroyed set.
  NameSet set(NameSet::moduleBuckets(lm->unitCount), false);
  names = &set;
  struct Clear {
    NameSet** p;
    ~Clear() { *p = nullptr; }
  } clear{&names};
  uint32_t stackTop = 0;
  for (uint32_t i = 0; i < lm->unitCount; ++i) {
    do {
      if (next() != 0) return -1;
    } while (type == 0x05 || type == 0x06 || type == 0x07 || type == 0x70 || type == 0xF0);
    if (type != 0x10) return bad();
    const auto* h = static_cast<const OmfUnitHeader*>(rec);
    if (h->kind != 0) return bad();
    CompileUnit& u = lm->units[i];
    u.index = i;
    u.name = keepName(h->unit_name);
    // A_ gives 0, C_ gives 1, CP_ gives 2 and another tag 255. The value decides in symbol()
    // whether simple names are sought, which is done for 2 and 255.
    const char* tag = h->tool_tag ? h->tool_tag : "";
    u.language = std::strncmp(tag, "A_", 2) == 0 ? 0 : std::strncmp(tag, "C_", 2) == 0 ? 1
               : std::strncmp(tag, "CP_", 3) == 0 ? 2 : 255;
    if (u.language == 1 || u.language == 2) ++lm->highLevelUnitCount;
    // Bit 7 later selects the default attribute of the unit's symbols and derived steps: 8 when
    // set, 4 when clear.
    u.unitFlags = static_cast<uint8_t>((h->flag ? 0x80 : 0) | (h->value7 & 0x7F));
    u.sourceCount = h->name_count;
    // The unit's small arrays live as long as the module: pool arrays.
    u.sources = poolArray<SourceFileEntry>(u.sourceCount);
    if (!u.name || !u.sources) return dbgSetError(DBG_ERR_NO_TABLES);
    for (uint32_t k = 0; k < u.sourceCount; ++k) {
      u.sources[k].recordedPath = keepName(h->names[k]);
      u.sources[k].fileName = keepName(fileNamePart(h->names[k] ? h->names[k] : ""));
      if (!u.sources[k].recordedPath || !u.sources[k].fileName) return dbgSetError(DBG_ERR_NO_TABLES);
    }
    u.sectionCount = h->section_count;
    // Copied now, since reading the sections below frees the unit header record.
    const uint32_t extrefs = h->extref_count, extdefs = h->extdef_count;
    u.sections = poolArray<SectionEntry>(u.sectionCount);
    if (!u.sections) return dbgSetError(DBG_ERR_NO_TABLES);
    for (uint32_t k = 0; k < u.sectionCount; ++k) {
      if (next() != 0) return -1;
      if (type != 0x12) return bad();
      const auto* s = static_cast<const OmfSectionDef*>(rec);
      SectionEntry& e = u.sections[k];
      e.start = s->full_address;
      bool loadable = true;
      // The end is inclusive: size 0x100 at 0x8000 ends at 0x80FF. An empty section gets its start
      // as end and no loadable flag, which keeps it out of the address map.
      if (s->open_size)
        e.end = e.start + addressMask;
      else if (s->size)
        e.end = e.start + s->size - 1;
      else {
        e.end = e.start;
        loadable = false;
      }
      e.info = s->alignment;
      // Kind 1, loadable, type 2 and link 1 pack to 0x521. buildModuleTables reads bit 0x400, and
      // lineTable reads the type from bits 4 to 7.
      e.flags = static_cast<uint16_t>(((s->kind & 3) << 8) | (loadable ? 0x400 : 0) | ((s->type & 15) << 4) |
                                      (s->link & 15));
      // Two bits for each right, from read at the top to init at the bottom; declareMemoryMap
      // tests them with the masks 0xC0, 0x30 and 0x0C.
      e.attributes = static_cast<uint16_t>(((s->read & 3) << 6) | ((s->write & 3) << 4) |
                                           ((s->execute & 3) << 2) | (s->init & 3));
      if (loadable) ++lm->codeSectionCount;
      // Collects one past the highest end among the sections of type 2, over the whole module.
      if ((s->type & 15) == 2 && e.end + 1 > stackTop) stackTop = e.end + 1;
    }
    // Asked at units 0, 64, 128 and so on, to keep the cost low. A stop ends the load with -1 and
    // pushes no error here.
    if (onDemand && ((i & 63) == 0) && engServices().progressIntervalElapsed() == 1 &&
        engServices().progressStep(0) == 1)
      return -1;
    const bool last = i + 1 == lm->unitCount;
    const int unitHeaderType = reader.generation() == 1 ? 0x10 : 0x90;
    // The lists follow the sections in every format: read, so that the
    // definitions of a unit without debug information stay known.
    if (const int rc = externalLists(i, extrefs, extdefs)) return rc;
    // From format 3.1 on the unit's symbol index must be found, but it is stored only on demand.
    // The seek behind it leaves the next unit header waiting for the loop's next(). After the last
    // unit there is no such header, and a seek would run to the end of the file and fail.
    if (lm->formatVersion >= 0x0301) {
      if (reader.seek(0x97) != 0 || next() != 0 || type != 0x97) return bad();
      if (onDemand)
        if (const int rc = publicNames(i, static_cast<const OmfGlobalSymbolList*>(rec))) return rc;
      if (!last && reader.seek(unitHeaderType) != 0) return bad();
    } else if (lm->formatVersion >= 0x0200 && !last && reader.seek(unitHeaderType) != 0) {
      return bad();
    }
  }
  lm->stackTop = stackTop;
  return 0;
}

int Loader::externalLists(uint32_t unitIndex, uint32_t extrefs, uint32_t extdefs) {
  // The entries may be spread over several records: 300 references can come as 200 and 100. Their
  // contents are not kept, but they have to be read to get to the definitions. An empty record is
  // an error, since it brings the count no further.
  for (uint32_t seen = 0; seen < extrefs;) {
    if (next() != 0) return -1;
    if (type != 0x14) return bad();
    const uint32_t n = static_cast<const OmfExtRefList*>(rec)->count;
    if (n == 0) return bad();
    seen += n;
  }
  // Made only when a unit has definitions, so the vector can be empty and labelUnitsWithoutDebug
  // checks its size.
  if (extdefs && unitLabels.size() < lm->unitCount) unitLabels.resize(lm->unitCount);
  for (uint32_t seen = 0; seen < extdefs;) {
    if (next() != 0) return -1;
    if (type != 0x16) return bad();
    const auto* list = static_cast<const OmfExtDefList*>(rec);
    if (list->count == 0) return bad();
    seen += list->count;
    // Kinds 0-2 are places in a section; the others (values, byte strings)
    // are no labels.
    for (uint32_t k = 0; k < list->count; ++k) {
      const OmfExtDef& d = list->entries[k];
      if (d.kind > 2 || !d.name || !*d.name) continue;
      char* name = keepName(d.name);
      if (!name) return dbgSetError(DBG_ERR_NO_TABLES);
      // The section number is not checked here and the offset stays relative; both are dealt with
      // when the label becomes a symbol.
      unitLabels[unitIndex].push_back({name, d.section, d.value});
    }
  }
  return 0;
}

int Loader::labelUnitsWithoutDebug() {
  for (uint32_t i = 0; i < unitLabels.size() && i < lm->unitCount; ++i) {
    CompileUnit& u = lm->units[i];
    // Relies on hasDebugInfo being settled, so readDebug has to come first; otherwise units with
    // debug information would get label symbols too.
    if (u.hasDebugInfo || unitLabels[i].empty()) continue;
    unit = &u;
    // Clears lastSymbol, without which the first label would be chained to the list of the unit
    // handled before.
    resetUnitState();
    for (const UnitLabel& d : unitLabels[i]) {
      // A label in a section that the unit lacks is left out and does not fail the load.
      if (d.section >= u.sectionCount) continue;
      auto* n = poolNode<SymbolNode>();
      if (!n) return dbgSetError(DBG_ERR_NO_TABLES);
      n->unit = i;
      if (lastSymbol) lastSymbol->next = n;
      else u.symbols = n;
      lastSymbol = n;
      // As an assembler's exported label: no type, global storage.
      n->attributes = (u.unitFlags & 0x80) ? 8 : 4;
      n->symKind = 2;
      n->typeIndex = 0x80000000u;
      n->storage = 2;
      n->name = d.name;
      n->value = u.sections[d.section].start + d.offset;
    }
    // The unit now counts as one with debug information, and finishUnit marks it loaded and builds
    // its sorted arrays from the labels.
    u.hasDebugInfo = 1;
    if (const int rc = finishUnit()) return rc;
  }
  return 0;
}

// ---- Module tables ----------------------------------------------------------

int Loader::buildModuleTables() {
  lm->unitsByName = static_cast<CompileUnit**>(ldHeapArray(lm->unitCount, sizeof(CompileUnit*)));
  lm->codeSectionMap = static_cast<SectionMapEntry*>(ldHeapArray(lm->codeSectionCount, sizeof(SectionMapEntry)));
  // Needs the finished unit headers: codeSectionCount is at this point the number of loadable
  // sections they counted.
  if (!lm->unitsByName || !lm->codeSectionMap) return dbgSetError(DBG_ERR_NO_TABLES);
  for (uint32_t i = 0; i < lm->unitCount; ++i) lm->unitsByName[i] = &lm->units[i];
  sortUnitsByName(lm->unitsByName, lm->unitCount);
  uint32_t n = 0;
  for (uint32_t i = 0; i < lm->unitCount; ++i)
    for (uint32_t k = 0; k < lm->units[i].sectionCount; ++k) {
      SectionEntry* s = &lm->units[i].sections[k];
      // A section whose end lies below its start is left out, so fewer entries may be filled than
      // were counted; the count is corrected before the sort.
      if ((s->flags & 0x400) && s->end >= s->start && n < lm->codeSectionCount) lm->codeSectionMap[n++] = {s, i};
    }
  lm->codeSectionCount = n;
  sortSectionMap(lm->codeSectionMap, n);
  return 0;
}

// Declares every entry of the address map to the simulator's memory map,
// joining a section to the area just below it when the gap is within the
// section's alignment and the rights agree.
int Loader::declareMemoryMap() {
  // Needs the sorted map of buildModuleTables, since a section is joined to what was declared
  // before it.
  const EngineServices& s = engServices();
  bool havePrevious = false;
  uint32_t previousRights = 0;
  for (uint32_t i = 0; i < lm->codeSectionCount; ++i) {
    const SectionEntry& e = *lm->codeSectionMap[i].section;
    uint32_t rights = 0;
    // The three rights become one number: read 1, write 2, execute 4. A section that can be read
    // and executed gives 5.
    if (e.attributes & 0x0C) rights += 4;
    if (e.attributes & 0x30) rights += 2;
    if (e.attributes & 0xC0) rights += 1;
    // An area with the read right alone is declared with execute as well, unless execOnlyAreas()
    // reports otherwise.
    if (rights == 1 && !s.execOnlyAreas()) rights = 5;
    UmMapArea area{};
    area.start.offset = e.start;
    area.end = e.end;
    area.attribute = rights;
    // The gap is the start minus the inclusive end, so sections that touch give 1. With an area
    // ending at 0x80FD, a section at 0x8100 and alignment 4, the gap is 3: the new area starts
    // where the found one does and covers both and the hole.
    if (havePrevious && rights == previousRights) {
      UmMapArea found = area;
      if (s.mapSearch(&found) == 0 && found.attribute == rights && e.start - found.end <= e.info)
        area.start.offset = found.start.offset;
    }
    if (const int rc = s.mapSet(&area)) return rc;
    havePrevious = true;
    previousRights = rights;
  }
  return 0;
}

// The module's type-name arrays (on-demand loading); the units' sorted
// public arrays were built with their entries.
int Loader::buildPublicArrays() {
  const EngineServices& s = engServices();
  // This loop builds nothing; it lets the user stop the load once per unit before the sorts.
  for (uint32_t i = 0; i < lm->unitCount; ++i)
    if (s.progressIntervalElapsed() == 1 && s.progressStep(0) == 1) return -1;
  lm->typeNamesSorted = static_cast<void**>(ldHeapArray(lm->typeNameCount, sizeof(void*)));
  lm->demangledTypeNamesSorted = static_cast<void**>(ldHeapArray(lm->demangledTypeNameCount, sizeof(void*)));
  if (!lm->typeNamesSorted || !lm->demangledTypeNamesSorted) return dbgSetError(DBG_ERR_NO_TABLES);
  uint32_t n = 0, d = 0;
  // The entries come in file order. The bounds repeat the counts made in publicNames, which also
  // gave the sizes of the two arrays.
  for (PublicEntry* e : typeNameEntries) {
    if (n < lm->typeNameCount) lm->typeNamesSorted[n++] = e;
    if (e->demangledName != kNoPublicText && d < lm->demangledTypeNameCount) lm->demangledTypeNamesSorted[d++] = e;
  }
  sortPublicsByName(reinterpret_cast<PublicEntry**>(lm->typeNamesSorted), n);
  sortPublicsByDemangled(reinterpret_cast<PublicEntry**>(lm->demangledTypeNamesSorted), d);
  return 0;
}

// ---- Debug information --------------------------------------------------------

int Loader::readDebug() {
  // A module that ends here has no debug part, which is not an error.
  if (type == 0x7F) return 0;
  if (type != 0x30) return bad();
  if (next() != 0) return -1;
  if (type == 0xB1) {
    const auto* d = static_cast<const OmfDebugIndex*>(rec);
    // On demand the load stops at the index: it stores where each unit's debug information starts,
    // and readUnitDebug is run later for one unit. The counts must agree, since the positions are
    // looked up by unit number.
    if (onDemand) {
      if (d->count != lm->unitCount) return bad();
      lm->unitFilePositions = static_cast<uint32_t*>(ldHeapArray(lm->unitCount, sizeof(uint32_t)));
      if (!lm->unitFilePositions) return dbgSetError(DBG_ERR_MEMORY);
      for (uint32_t i = 0; i < lm->unitCount; ++i) {
        lm->unitFilePositions[i] = d->values[i];
        // The value 0xFFFFFFFF stands for a unit without debug information, whose flag stays
        // clear.
        if (d->values[i] != 0xFFFFFFFFu) lm->units[i].hasDebugInfo = 1;
      }
      // The identity of the file, so that a later unit read can tell that
      // it changed.
      struct stat st{};
      if (::stat(lm->path, &st) != 0) return -1;
      lm->fileSize = static_cast<uint32_t>(st.st_size);
      lm->fileTime = static_cast<uint32_t>(st.st_mtime);
      lm->fileSizeFull = static_cast<uint64_t>(st.st_size);
      lm->fileTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      lm->fileInode = static_cast<uint64_t>(st.st_ino);
      lm->fileDevice = static_cast<uint64_t>(st.st_dev);
      return 0;
    }
    if (next() != 0) return -1;
  }
  // Shared by the units of a full load, so that symbol() enters a type name once for the module,
  // at its first tag.
  NameSet set(NameSet::moduleBuckets(lm->highLevelUnitCount), false);
  names = &set;
  struct Clear {
    NameSet** p;
    ~Clear() { *p = nullptr; }
  } clear{&names};
  // readUnitDebug leaves the record after the unit in hand, either the next unit's debug start or
  // the end mark.
  while (type == 0x32)
    if (const int rc = readUnitDebug()) return rc;
  if (type != 0x7F) return bad();
  // The module's type-name arrays, sorted by name.
  lm->typeNamesSorted = static_cast<void**>(ldHeapArray(lm->typeNameCount, sizeof(void*)));
  lm->demangledTypeNamesSorted = static_cast<void**>(ldHeapArray(lm->demangledTypeNameCount, sizeof(void*)));
  if (!lm->typeNamesSorted || !lm->demangledTypeNamesSorted) return dbgSetError(DBG_ERR_NO_TABLES);
  uint32_t n = 0, d = 0;
  // In a full load this is the list that symbol() chained together, one node for each distinct
  // name.
  for (auto* t = static_cast<TypeNameNode*>(lm->typeNames); t; t = t->next) {
    if (n < lm->typeNameCount) lm->typeNamesSorted[n++] = t;
    if (t->tag->demangledName && d < lm->demangledTypeNameCount) lm->demangledTypeNamesSorted[d++] = t;
  }
  sortTypeNamesByName(reinterpret_cast<TypeNameNode**>(lm->typeNamesSorted), n);
  sortTypeNamesByDemangled(reinterpret_cast<TypeNameNode**>(lm->demangledTypeNamesSorted), d);
  return 0;
}

void Loader::resetUnitState() {
  // Resets the state of one unit. The tail of the type-name list, the timer flag and the kept
  // labels stay, because they span the module.
  std::memset(baseSizes, 0, sizeof baseSizes);
  lastSymbol = current = nullptr;
  attr = nullptr;
  openFunction = bodyFunction = nullptr;
  inFunction = false;
  depth = nestedScopes = 0;
  currentType = lastType = nullptr;
  lastMember = nullptr;
  memberKind = 0;
  inAggregate = false;
  owner = nullptr;
  pointerSteps = arraySteps = 0;
  highestType = 0;
  resolve = false;
  tagCount = 0;
}

int Loader::readUnitDebug() {
  const auto* d = static_cast<const OmfDebugUnit*>(rec);
  if (d->unit >= lm->unitCount) return bad();
  unit = &lm->units[d->unit];
  // A unit can be read once: a second debug start for it is an error, as its symbols would be
  // appended to finished tables.
  if (unit->loadState == 1) return bad();
  resetUnitState();
  unit->hasDebugInfo = 1;
  unit->loadState = 1;
  unit->maxTypeIndex = d->max_type;
  if (unit->maxTypeIndex) {
    // A type takes a record of its own: more types than the file has
    // bytes cannot be.
    if (unit->maxTypeIndex >= reader.fileSize()) return bad();
    // One place more than the highest index, since the indexes are used unshifted. When the record
    // declares no highest type, no table is made here and resolveTypes builds it from what was
    // read.
    unit->typeIndex = static_cast<TypeNode**>(ldUnitArray(unit, uint64_t{unit->maxTypeIndex} + 1, sizeof(TypeNode*)));
    if (!unit->typeIndex) return dbgSetError(DBG_ERR_MEMORY);
  }
  if (next() != 0) return -1;
  unitNames = nullptr;
  unitNamesSize = 0;
  if (type == 0xB3) {
    // Kept with the unit: its debug records' names are borrowed.
    reader.adopt(rec);
    // The unit owns the area from here on, and ldReleaseUnitArrays frees it together with the
    // arrays.
    unit->debugNameArea = rec;
    const auto* a = static_cast<const OmfDebugNameArea*>(rec);
    unitNames = reinterpret_cast<const char*>(a->bytes);
    unitNamesSize = a->size;
    if (next() != 0) return -1;
  }
  // Include groups are read past: a record of kind 0 opens one, the 0xCD records lie inside and a
  // record of kind 1 must close it.
  while (type == 0xCC) {
    if (static_cast<const OmfDebugInclude*>(rec)->kind != 0) return bad();
    do {
      if (next() != 0) return -1;
    } while (type == 0xCD);
    if (type != 0xCC || static_cast<const OmfDebugInclude*>(rec)->kind != 1) return bad();
    if (next() != 0) return -1;
  }
  while (type == 0x42) {
    const auto* b = static_cast<const OmfDebugBasicType*>(rec);
    const uint32_t i = b->type & 0x7FFFFFFFu;
    if (i > 17) return bad();
    // The sizes have to be in place before the first symbol, because symbol() copies them into the
    // node at once.
    baseSizes[i] = b->size;
    if (next() != 0) return -1;
  }
  // Symbols and type definitions may alternate. Both loaders leave the first foreign record in
  // hand, and a function's parameters and body are used up inside symbol(), so this loop sees the
  // outer level only.
  for (;;) {
    if (type == 0x34) {
      if (const int rc = symbol()) return rc;
    } else if (type == 0x43) {
      if (const int rc = typeDefinition()) return rc;
    } else {
      break;
    }
  }
  // Has to wait until the last definition was read, since a symbol may refer to a type that comes
  // after it, and must precede finishUnit.
  if (const int rc = resolveTypes()) return rc;
  if (type == 0x58) {
    if (const int rc = lineTable(static_cast<const OmfLineTable*>(rec))) return rc;
    if (next() != 0) return -1;
  }
  if (openFunction) openFunction->blockFlags |= 8;
  return finishUnit();
}

// A symbol record (in hand) and the derived-type records behind it; leaves
// the first record that is not its own in hand.
int Loader::symbol() {
  // Valid up to the next read, so everything needed from the record is stored in the node before
  // next() is called.
  const auto* r = static_cast<const OmfDebugSymbol*>(rec);
  auto* n = poolNode<SymbolNode>();
  if (!n) return dbgSetError(DBG_ERR_NO_TABLES);
  n->unit = unit->index;
  // Appended in file order. The parameters of a function follow it in this same list, as the
  // method calls itself for them.
  if (lastSymbol) lastSymbol->next = n;
  else unit->symbols = n;
  lastSymbol = n;
  current = n;
  attr = &n->attributes;
  n->attributes = (unit->unitFlags & 0x80) ? 8 : 4;
  pointerSteps = arraySteps = 0;
  n->symKind = r->kind;
  uint32_t t = r->type;
  // Small numbers without bit 31 mean basic types as well: 5 is turned into 0x80000005 before
  // symStoredTypeIndex sees it.
  if (!(t & 0x80000000u) && t < 16) t |= 0x80000000u;
  n->typeIndex = symStoredTypeIndex(t);
  if (n->typeIndex & 0x80000000u) {
    const uint32_t base = n->typeIndex & 0x7FFFFFFFu;
    if (base > 17) return bad();
    n->size = baseSizes[base];
  } else {
    const uint32_t index = n->typeIndex;
    // With a declared highest index the reference must lie within it. Without one, the file size
    // is the limit, which also bounds the table that resolveTypes makes later.
    if (unit->maxTypeIndex ? index > unit->maxTypeIndex : index >= reader.fileSize()) return bad();
    TypeNode* type = unit->typeIndex ? unit->typeIndex[index] : nullptr;
    if (type) {
      n->type = type;
      n->size = type->size;
    } else {
      // The type is not known yet, perhaps because it is defined further on; resolveTypes fills in
      // type and size.
      resolve = true;
    }
    highestType = std::max(highestType, index);
  }
  // size2 starts equal to size and changes when an array or pointer step follows, while size stays
  // that of the type referred to.
  n->size2 = n->size;
  n->name = keepName(r->name);
  if (!n->name) return dbgSetError(DBG_ERR_NO_TABLES);
  if (unit->language != 0 && unit->language != 1) {
    int rc = 0;
    n->demangledName = ldSimpleName(n->name, &rc);
    if (rc) return dbgSetError(rc);
  }
  // Bit 0 says inside a function body, bits 1 and 2 hold the nesting depth. A symbol two blocks
  // deep in a body gets 1 + 4 = 5. Bit 3 is added elsewhere for a function without a frame.
  n->blockFlags = static_cast<uint8_t>((inFunction ? 1 : 0) | ((std::min<uint32_t>(depth, 3)) << 1));
  n->inAggregate = inAggregate ? 1 : 0;
  auto sectionStart = [&](uint32_t section, uint32_t* out) {
    if (section >= unit->sectionCount) return false;
    *out = unit->sections[section].start;
    return true;
  };
  const uint8_t kind = r->kind;
  uint32_t start = 0;
  switch (kind) {
    case 0: {
      const OmfDebugLocation* loc = r->location;
      if (!loc) return bad();
      n->storage = loc->storage;
      // Storage 3 carries no address here, so the section is not looked at and value stays 0.
      if (loc->storage != 3) {
        if (!sectionStart(loc->section, &start)) return bad();
        n->value = start + loc->value;
      }
      if (loc->function_flag == 1) n->attributes |= 0x20;
      if (openFunction && !inFunction) openFunction->blockFlags |= 8;
      openFunction = n;
      // The parameter block.
      if (next() != 0) return -1;
      // Kind 0 opens the parameter block and kind 1 must close it after exactly the stated number
      // of symbols. The record replaced the function's own, so r and loc can no longer be used.
      if (type == 0x50 && static_cast<const OmfDebugParams*>(rec)->kind == 0) {
        const auto* p = static_cast<const OmfDebugParams*>(rec);
        if (static_cast<int32_t>(p->value) < 0) return bad();
        const uint32_t count = p->value;
        n->paramInfo = p->form;
        // Raised for the parameters, so that their nodes show depth 1 although the body has not
        // begun.
        ++depth;
        if (next() != 0) return -1;
        for (uint32_t i = 0; i < count; ++i) {
          if (type != 0x34) return bad();
          // The nested call already reads on to the next record, so the loop has no read of its
          // own.
          if (const int rc = symbol()) return rc;
        }
        if (type != 0x50 || static_cast<const OmfDebugParams*>(rec)->kind != 1) return bad();
        --depth;
        if (next() != 0) return -1;
      }
      // The parameters moved current and attr to themselves. They go back to the function, or the
      // derived-type records behind the block would be added to the last parameter.
      current = n;
      attr = &n->attributes;
      pointerSteps = arraySteps = 0;
      if (const int rc = derivedLoop()) return rc;
      if (type == 0x52) return functionFrame();
      // No frame follows, so the function has no body here. Flag 8 keeps it out of the name and
      // address arrays that finishUnit builds.
      n->blockFlags |= 8;
      if (openFunction == n) openFunction = nullptr;
      return 0;
    }
    case 1: case 2: case 7: {
      const OmfDebugLocation* loc = r->location;
      if (!loc) return bad();
      n->storage = loc->storage;
      // Storage 1 is a register and 6 a plain value, both refused for kind 2. Storages 2 to 5 are
      // refused for kind 7; of these, 3 has no address and the others get section start plus
      // offset.
      switch (loc->storage) {
        case 1:
          if (kind == 2) return bad();
          n->value = engServices().findRegister(loc->name ? loc->name : "");
          if (n->value == 0xFFFF) return dbgSetError(DBG_ERR_NO_TABLES);
          break;
        case 2: case 3: case 4: case 5:
          if (kind == 7) return bad();
          if (loc->storage == 3) break;
          if (!sectionStart(loc->section, &start)) return bad();
          n->value = start + loc->value;
          // A variable of storage 4 or 5 inside a body records its function in a chain that has no
          // steps yet. newStep finds this chain and adds to it, so the function stays known.
          if ((loc->storage == 4 || loc->storage == 5) && inFunction && kind == 1) {
            auto* chain = poolNode<DerivedChain>();
            if (!chain) return dbgSetError(DBG_ERR_NO_TABLES);
            chain->function = bodyFunction;
            n->derived = chain;
          }
          break;
        case 6:
          if (kind == 2) return bad();
          n->value = loc->value;
          break;
        default:
          return bad();
      }
      break;
    }
    case 3: {
      const OmfDebugKind3* c = r->kind3;
      if (!c) return bad();
      n->storage = c->byte;
      const uint32_t v = fold(c->bytes, c->count);
      // Sub-kinds 2 and 3 replace the type by a basic one and keep the number as value.
      if (c->sub_kind == 2 || c->sub_kind == 3) {
        n->typeIndex = c->sub_kind == 2 ? 0x80000005u : 0x80000006u;
        n->size = n->size2 = baseSizes[n->typeIndex & 15];
        n->type = nullptr;
        n->value = v;
      } else if (c->sub_kind == 4) {
        n->symKind = 9;
        n->typeIndex = 0x80000006u;
        n->type = nullptr;
        // The extra number is split by 8: with a value of 0x100 and extra 19, value becomes 0x102
        // and size 3. Kind 9 symbols read from their own record use the same form.
        n->value = v + c->extra / 8;
        n->size = n->size2 = c->extra % 8;
      } else {
        return bad();
      }
      break;
    }
    case 4:
      if (!r->global) return bad();
      n->storage = r->global->global_class;
      if (!inAggregate) {
        ++tagCount;
        // The first tag names the type. If the type is not defined yet, resolveTypes does this
        // later.
        if (n->type && !n->type->tag) n->type->tag = n;
        // On demand the type names came from the symbol index, so this list is for a full load. It
        // keeps the first tag of a name, and the set borrows n->name, which outlives it.
        if (!onDemand && names && names->insert(n->name) == 0) {
          auto* t = poolNode<TypeNameNode>();
          if (!t) return dbgSetError(DBG_ERR_NO_TABLES);
          t->tag = n;
          if (lastTypeNameNode) lastTypeNameNode->next = t;
          else lm->typeNames = t;
          lastTypeNameNode = t;
          ++lm->typeNameCount;
          if (n->demangledName) ++lm->demangledTypeNameCount;
        }
      }
      break;
    case 5: {
      const OmfDebugMember* m = r->member;
      if (!m) return bad();
      // Form 1 of generation 1 is stored as 0, which keeps it apart from form 1 of the later
      // generation.
      n->storage = m->form == 1 && reader.generation() == 1 ? 0 : m->form;
      n->value = m->value1;
      n->size2 = m->value2;
      if (m->form == 2) n->memberBit = m->extra;
      if (m->form == 5 || m->form == 6) n->memberWord = m->value4;
      // The first member of kind 5 or 6 is remembered, so a walk over the members can start there
      // and follow the symbol list.
      if (currentType && inAggregate && !currentType->firstMemberSymbol) currentType->firstMemberSymbol = n;
      n->memberKind = memberKind;
      n->owner = owner;
      break;
    }
    case 6: {
      const OmfDebugExpression* e = r->expression;
      n->value = e ? fold(e->bytes, e->count) : 0;
      n->storage = 255;
      if (currentType && inAggregate && !currentType->firstMemberSymbol) currentType->firstMemberSymbol = n;
      n->memberKind = memberKind;
      n->owner = owner;
      break;
    }
    case 8:
      n->storage = 255;
      break;
    case 9: {
      const OmfDebugKind9* b = r->kind9;
      if (!b) return bad();
      n->storage = b->byte1;
      if (!sectionStart(b->number, &start)) return bad();
      // Section start and offset, plus the whole multiples of 8 of byte2; the remainder goes into
      // size.
      n->value = start + b->value + b->byte2 / 8;
      n->size = n->size2 = b->byte2 % 8;
      n->typeIndex = 0x80000006u;
      n->type = nullptr;
      break;
    }
    default:
      return bad();
  }
  if (next() != 0) return -1;
  return derivedLoop();
}

bool Loader::newStep(uint8_t kind, DerivedStep** out) {
  SymbolNode* n = current;
  if (!n->derived) {
    n->derived = poolNode<DerivedChain>();
    // A null chain is made here, while one that symbol() made for a static variable is reused.
    if (!n->derived) return false;
  }
  auto* step = poolNode<DerivedStep>();
  if (!step) return false;
  // The kind sits in bits 6 and 7: 0 array, 1 function, 2 pointer, 3 member pointer. A pointer in
  // a unit without the flag gets 0x84.
  step->attribute = static_cast<uint8_t>(kind << 6 | ((unit->unitFlags & 0x80) ? 8 : 4));
  DerivedChain* chain = n->derived;
  if (!chain->first) {
    chain->first = step;
  } else {
    // Steps are added at the end, so the chain reads in the order of the records.
    DerivedStep* s = chain->first;
    while (s->next) s = s->next;
    s->next = step;
  }
  ++chain->stepCount;
  // From now on qualifier records change this step and no longer the symbol or the step before.
  attr = &step->attribute;
  *out = step;
  return true;
}

// The derived-type records behind a symbol, from the record in hand; ends
// at the first record that is none of them (left in hand).
int Loader::derivedLoop() {
  for (;;) {
    DerivedStep* step = nullptr;
    switch (type) {
      case 0x46: {
        const auto* a = static_cast<const OmfDebugArray*>(rec);
        if (!newStep(0, &step)) return dbgSetError(DBG_ERR_NO_TABLES);
        ++arraySteps;
        // Kind 1 gives no bound, so size2 is left as it was.
        if (a->kind != 1) {
          step->bound = a->value;
          current->size2 = a->value;
        }
        step->dimensionCount = a->count;
        if (a->count) {
          step->dimensions = poolArray<uint32_t>(a->count);
          if (!step->dimensions) return dbgSetError(DBG_ERR_NO_TABLES);
          // Stored one higher than in the record: an entry of 9 becomes 10.
          for (uint32_t i = 0; i < a->count; ++i) step->dimensions[i] = a->pairs[i].first + 1;
        }
        break;
      }
      case 0x48:
        ++pointerSteps;
        // Only a pointer that comes first decides the size. After an array step the symbol is an
        // array of pointers and keeps the array's size.
        if (arraySteps == 0 && pointerSteps == 1) current->size2 = engGetAddressWidth();
        if (!newStep(2, &step)) return dbgSetError(DBG_ERR_NO_TABLES);
        break;
      case 0x49:
        current->markWord = 1;
        break;
      case 0x4A: {
        // Qualifiers 3 and 4 exclude each other: each clears the other's bit before setting its
        // own. Right after the first pointer step they also set the pointer size, 4 bytes for 3
        // and 2 bytes for 4.
        const uint8_t q = static_cast<const OmfDebugQualifier*>(rec)->qualifier;
        switch (q) {
          case 1: *attr |= 1; break;
          case 2: *attr |= 2; break;
          case 3:
            *attr = static_cast<uint8_t>((*attr & ~4) | 8);
            if (pointerSteps == 1) current->size2 = 4;
            break;
          case 4:
            *attr = static_cast<uint8_t>((*attr & ~8) | 4);
            if (pointerSteps == 1) current->size2 = 2;
            break;
          case 5: *attr |= 0x10; break;
          default: return bad();
        }
        break;
      }
      case 0x50: {
        // The closing record of a parameter block belongs to the symbol() call that opened it, so
        // it stays in hand.
        if (static_cast<const OmfDebugParams*>(rec)->kind != 0) return 0;
        if (!newStep(1, &step)) return dbgSetError(DBG_ERR_NO_TABLES);
        uint8_t* saved = attr;
        // The function type's own records leave no trace.
        for (uint32_t open = 1; open;) {
          if (next() != 0) return -1;
          // Counts nested blocks until the one opened first is closed. That closing record is then
          // passed by the read at the loop's end; left in hand, it would be taken for the end of
          // an outer block.
          if (type == 0x50) open += static_cast<const OmfDebugParams*>(rec)->kind == 0 ? 1 : -1;
          if (type == 0x7F) return bad();
        }
        attr = saved;
        break;
      }
      case 0xC7:
        if (!newStep(3, &step)) return dbgSetError(DBG_ERR_NO_TABLES);
        current->extra = static_cast<const OmfDebugMemberPointer*>(rec)->value;
        break;
      case 0xC5:
      case 0xCF:
        break;
      default:
        return 0;
    }
    if (next() != 0) return -1;
  }
}

// A type definition from its opening mark (in hand) up to and including
// its closing mark; leaves the record after it in hand.
int Loader::typeDefinition() {
  const auto* open = static_cast<const OmfDebugMemberType*>(rec);
  if (open->kind != 0) return bad();
  auto* t = poolNode<TypeNode>();
  if (!t) return dbgSetError(DBG_ERR_NO_TABLES);
  t->typeIndex = open->type;
  t->size = open->value;
  t->typeKind = open->member_class;
  // Entered before the members are read, so a member that refers to its own type finds it at once.
  // If an index is defined twice, the later definition takes the place in the table.
  if (unit->typeIndex) {
    if (t->typeIndex & 0x80000000u || t->typeIndex > unit->maxTypeIndex) return bad();
    unit->typeIndex[t->typeIndex] = t;
  } else if (t->typeIndex & 0x80000000u || t->typeIndex >= reader.fileSize()) {
    return bad();
  }
  if (lastType) lastType->next = t;
  else unit->types = t;
  lastType = t;
  currentType = t;
  lastMember = nullptr;
  // The starting value for members without an access record: 0 for type kinds 1 and 2, 255 for 3
  // and 5, otherwise 2. A 0xC1 record replaces it for the members behind it.
  memberKind = t->typeKind == 1 || t->typeKind == 2 ? 0 : t->typeKind == 3 || t->typeKind == 5 ? 255 : 2;
  inAggregate = true;
  owner = t;
  if (next() != 0) return -1;
  for (;;) {
    if (type == 0x43) break;
    if (type == 0x34) {
      // The symbol loader has already read on, so the read at the end of the loop is skipped.
      if (const int rc = symbol()) return rc;
      continue;
    }
    if (type == 0xC1) {
      memberKind = static_cast<const OmfDebugAccess*>(rec)->access;
    } else if (type == 0xC4) {
      const auto* in = static_cast<const OmfDebugInherit*>(rec);
      auto* m = poolNode<MemberEntry>();
      if (!m) return dbgSetError(DBG_ERR_NO_TABLES);
      // Just the index is kept here; resolveTypes sets the pointer to the base type once the
      // unit's types are known.
      m->typeIndex = in->base_type;
      m->bytes[0] = in->keyword1;
      m->bytes[1] = in->keyword2;
      m->bytes[2] = static_cast<uint8_t>(in->value);
      if (lastMember) lastMember->next = m;
      else t->firstMember = m;
      lastMember = m;
      ++t->memberCount;
    } else if (type != 0xCE && type != 0xC5 && type != 0xCF) {
      return bad();
    }
    if (next() != 0) return -1;
  }
  if (static_cast<const OmfDebugMemberType*>(rec)->kind != 1) return bad();
  // Bit 7 of symKind marks the symbol read last as the end of the aggregate's members. Code that
  // tests the kind must therefore mask with 0x7F, as resolveTypes and finishUnit do.
  if (current) {
    const uint8_t k = current->symKind & 0x7F;
    if (k == 4 || k == 5 || k == 6 || k == 8) current->symKind |= 0x80;
  }
  inAggregate = false;
  owner = nullptr;
  return next();
}

// A function's frame (the range record in hand) and its whole body; leaves
// the record after the function's closing range record in hand.
int Loader::functionFrame() {
  const auto* r = static_cast<const OmfDebugConfig*>(rec);
  // Form 1 is the range of a function; the ranges of blocks inside the body have form 2.
  if (r->kind != 0 || r->form != 1) return bad();
  if (r->value >= unit->sectionCount) return bad();
  nestedScopes = 0;
  inFunction = true;
  const uint32_t base = unit->sections[r->value].start;
  auto* scope = poolNode<FunctionScope>();
  if (!scope) return dbgSetError(DBG_ERR_NO_TABLES);
  scope->start = base + r->address;
  scope->unit = unit->index;
  // openFunction was set by symbol() for the function that this frame follows.
  scope->function = openFunction;
  scope->codeAddressCount = r->count;
  if (r->count) {
    scope->codeAddresses = poolArray<uint32_t>(r->count);
    if (!scope->codeAddresses) return dbgSetError(DBG_ERR_NO_TABLES);
    for (uint32_t i = 0; i < r->count; ++i) scope->codeAddresses[i] = base + r->addresses[i];
  }
  if (r->byte != 1) {
    // The record gives a length and last is inclusive: start 0x8000 with length 0x40 ends at
    // 0x803F. A range that wraps puts last below start and is refused.
    scope->last = scope->start + r->last_address - 1;
    if (scope->last < scope->start) return dbgSetError(DBG_ERR_ADDRESS);
  } else {
    if (r->last_address != 0) return dbgSetError(DBG_ERR_ADDRESS);
    scope->last = scope->start + addressMask;
  }
  if (next() != 0) return -1;
  if (type != 0x54) return bad();
  const auto* regs = static_cast<const OmfDebugFunction*>(rec);
  scope->frameRegister = engServices().findRegister(regs->name1 ? regs->name1 : "");
  scope->secondRegister = engServices().findRegister(regs->name2 ? regs->name2 : "");
  // Both register names must be known to the target; 0xFFFF is the answer for one that is not.
  if (scope->frameRegister == 0xFFFF || scope->secondRegister == 0xFFFF) return dbgSetError(DBG_ERR_NO_TABLES);
  scope->frameSize = regs->address;
  // Linked behind the last scope (from the end) that does not start above
  // it, or in front of all.
  FunctionScope* after = unit->scopeLast;
  while (after && after->start > scope->start) after = after->prev;
  // The list is ascending by start, and a scope with an equal start goes behind the ones already
  // there. The search begins at the end, so functions that come in address order are linked
  // without a walk.
  if (after) {
    scope->prev = after;
    scope->next = after->next;
    if (after->next) after->next->prev = scope;
    else unit->scopeLast = scope;
    after->next = scope;
  } else {
    scope->next = unit->scopeFirst;
    if (unit->scopeFirst) unit->scopeFirst->prev = scope;
    else unit->scopeLast = scope;
    unit->scopeFirst = scope;
  }
  // Symbols of the body find their function here. openFunction is cleared, so that a function
  // symbol inside the body does not mark this one as lacking a frame.
  bodyFunction = openFunction;
  openFunction = nullptr;
  if (next() != 0) return -1;
  while (inFunction) {
    if (type == 0x34) {
      if (const int rc = symbol()) return rc;
      continue;
    }
    if (type == 0x43) {
      if (const int rc = typeDefinition()) return rc;
      continue;
    }
    if (type == 0x52) {
      const auto* b = static_cast<const OmfDebugConfig*>(rec);
      if (b->kind == 0) {
        if (b->form != 2) return bad();
        // nestedScopes holds the true nesting and depth the value capped at 3. With five blocks
        // open the closing records still pair up, though the symbols in them show depth 3.
        ++nestedScopes;
        depth = std::min<uint32_t>(nestedScopes, 3);
      } else if (nestedScopes) {
        --nestedScopes;
        depth = std::min<uint32_t>(nestedScopes, 3);
      } else {
        // A closing range with no block open ends the function. The read below still happens, so
        // the record after it is in hand on return.
        inFunction = false;
        bodyFunction = nullptr;
        openFunction = nullptr;
        depth = 0;
      }
    } else if (type != 0xC5) {
      return bad();
    }
    if (next() != 0) return -1;
  }
  return 0;
}

int Loader::lineTable(const OmfLineTable* t) {
  // The unit then keeps no line arrays, and lineCount stays as it was.
  if (t->count == 0) return 0;
  CompileUnit& u = *unit;
  const uint32_t files = u.sourceCount;
  // One entry more than the table has, for the end entry set below.
  u.lines = static_cast<LineEntry*>(ldUnitArray(unit, uint64_t{t->count} + 1, sizeof(LineEntry)));
  u.linesByAddress = static_cast<LineEntry**>(ldUnitArray(unit, uint64_t{t->count} + 1, sizeof(LineEntry*)));
  u.linesPerFile = static_cast<LineEntry**>(ldUnitArray(unit, files, sizeof(LineEntry*)));
  u.lineCountPerFile = static_cast<uint32_t*>(ldUnitArray(unit, files, sizeof(uint32_t)));
  if (!u.lines || !u.linesByAddress || !u.linesPerFile || !u.lineCountPerFile) return dbgSetError(DBG_ERR_NO_TABLES);
  for (uint32_t i = 0; i < t->count; ++i) {
    if (t->entries[i].file >= files || t->entries[i].section >= u.sectionCount) return bad();
    ++u.lineCountPerFile[t->entries[i].file];
  }
  std::vector<uint32_t> fill(files);
  uint32_t at = 0;
  // Turns the counts into starting places, so that each file's lines lie together: with 2, 0 and 3
  // lines the files start at 0, 2 and 2.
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
  // The end entry gets the highest inclusive end among the unit's sections of type 0 as its
  // address, and no line number.
  sentinel = LineEntry{};
  for (uint32_t k = 0; k < u.sectionCount; ++k)
    if (((u.sections[k].flags >> 4) & 15) == 0 && u.sections[k].end > sentinel.address)
      sentinel.address = u.sections[k].end;
  // Within a file the lines are ordered by number and then by address.
  for (uint32_t f = 0; f < files; ++f)
    kzdbg::heapSort2(
        u.linesPerFile[f], u.lineCountPerFile[f], [](const LineEntry& a, const LineEntry& b) { return a.line < b.line; },
        [](const LineEntry& a, const LineEntry& b) { return a.address < b.address; });
  // The pointers are taken after the sort above, because that sort moves the entries themselves.
  for (uint32_t i = 0; i <= t->count; ++i) u.linesByAddress[i] = &u.lines[i];
  // Sorts just the first count pointers, so the end entry stays last whatever its address.
  kzdbg::heapSort2(
      u.linesByAddress, t->count, [](const LineEntry* a, const LineEntry* b) { return a->address < b->address; },
      [](const LineEntry* a, const LineEntry* b) { return a->line < b->line; });
  u.linesByAddress[t->count] = &sentinel;
  u.lineCount = t->count;
  return 0;
}

// Gives every symbol and member that refers to a type by index its
// TypeNode; a type that the unit does not define is 520.
int Loader::resolveTypes() {
  CompileUnit& u = *unit;
  // No table yet, because the debug start declared no highest index. It is built to cover both the
  // highest index referred to and the highest defined.
  if (!u.typeIndex) {
    if (!resolve && !u.types) return 0;
    uint32_t highest = highestType;
    for (TypeNode* t = u.types; t; t = t->next) highest = std::max(highest, t->typeIndex);
    u.typeIndex = static_cast<TypeNode**>(ldUnitArray(unit, uint64_t{highest} + 1, sizeof(TypeNode*)));
    if (!u.typeIndex) return dbgSetError(DBG_ERR_MEMORY);
    u.maxTypeIndex = highest;
    for (TypeNode* t = u.types; t; t = t->next) u.typeIndex[t->typeIndex] = t;
  }
  auto lookup = [&](uint32_t index) -> TypeNode* {
    return (index & 0x80000000u) || index > u.maxTypeIndex ? nullptr : u.typeIndex[index];
  };
  for (SymbolNode* n = u.symbols; n; n = n->next) {
    // Basic types and symbols that found their type while being read need nothing more.
    if ((n->typeIndex & 0x80000000u) || n->type) continue;
    TypeNode* t = lookup(n->typeIndex);
    if (!t) return bad();
    n->type = t;
    n->size = t->size;
    // A size set by a pointer or array step is kept: a 4-byte pointer to a type of 40 bytes,
    // defined later, ends with size 40 and size2 4.
    if (n->size2 == 0) n->size2 = t->size;
    if ((n->symKind & 0x7F) == 4 && !n->inAggregate && !t->tag) t->tag = n;
  }
  for (TypeNode* t = u.types; t; t = t->next)
    for (MemberEntry* m = t->firstMember; m; m = m->next)
      if (!m->type) m->type = lookup(m->typeIndex);
  return 0;
}

// The unit's sorted arrays.
int Loader::finishUnit() {
  CompileUnit& u = *unit;
  uint32_t symbols = 0;
  // The number of symbols is an upper limit for the three arrays; the counts stored at the end say
  // how much of each is in use.
  for (SymbolNode* s = u.symbols; s; s = s->next) ++symbols;
  u.symbolsSorted = static_cast<SymbolNode**>(ldUnitArray(unit, symbols, sizeof(SymbolNode*)));
  u.symbolsByAddress = static_cast<SymbolNode**>(ldUnitArray(unit, symbols, sizeof(SymbolNode*)));
  u.symbolsDemangled = static_cast<SymbolNode**>(ldUnitArray(unit, symbols, sizeof(SymbolNode*)));
  if (!u.symbolsSorted || !u.symbolsByAddress || !u.symbolsDemangled) return dbgSetError(DBG_ERR_NO_TABLES);
  std::unique_ptr<NameSet> tags;
  if (onDemand) {
    // Catches repeated tag names within the unit. It borrows the names and goes when this method
    // returns.
    tags = std::make_unique<NameSet>(tagCount ? tagCount : 1, true);
    u.unitTypeNames = static_cast<SymbolNode**>(ldUnitArray(unit, tagCount, sizeof(SymbolNode*)));
    if (!u.unitTypeNames) return dbgSetError(DBG_ERR_NO_TABLES);
  }
  uint32_t named = 0, addressed = 0, demangled = 0, typeNames = 0;
  u.staticCount = 0;
  auto count = [&](const SymbolNode* s) {
    if (s->storage == 4 || s->storage == 5) ++u.staticCount;
    else if (s->storage == 2 && !onDemand) ++lm->globalSymbolCount;
  };
  for (SymbolNode* s = u.symbols; s; s = s->next) {
    timerHeader = timerHeader || std::strcmp(s->name, kTimerHeaderName) == 0;
    const uint8_t kind = s->symKind & 0x7F;
    // Symbols with an address go into the address array, and into the name array too unless bit 0
    // puts them inside a function body. So a static variable of a function can be found by address
    // but not in symbolsSorted.
    if (kind <= 2 && (s->storage == 2 || s->storage == 4 || s->storage == 5) && !(s->blockFlags & 8)) {
      u.symbolsByAddress[addressed++] = s;
      if (!(s->blockFlags & 1)) {
        u.symbolsSorted[named++] = s;
        count(s);
        if (s->demangledName) u.symbolsDemangled[demangled++] = s;
      }
    } else if (kind == 3 || kind == 9) {
      u.symbolsSorted[named++] = s;
      count(s);
      if (s->demangledName) u.symbolsDemangled[demangled++] = s;
    } else if (kind == 4 && !s->inAggregate && tags && typeNames < tagCount) {
      const int rc = tags->insert(s->name);
      if (rc == DBG_ERR_NO_TABLES) return dbgSetError(DBG_ERR_NO_TABLES);
      // A repeated name returns -1 and is passed over, so the first tag of a name represents it.
      if (rc == 0) u.unitTypeNames[typeNames++] = s;
    }
  }
  u.symbolCount = named;
  u.addressCount = addressed;
  u.demangledCount = demangled;
  u.unitTypeNameCount = typeNames;
  sortSymbolsByName(u.symbolsSorted, named);
  sortSymbolsByAddress(u.symbolsByAddress, addressed);
  sortSymbolsByDemangled(u.symbolsDemangled, demangled);
  // In a full load typeNames is 0 here, as the type names of the module are kept in the list that
  // symbol() builds.
  sortSymbolsByName(u.unitTypeNames, typeNames);
  u.loadState = 1;
  // Cleared so that no later step takes this unit for the current one; the record loaders need it
  // set again before they run.
  unit = nullptr;
  return 0;
}
