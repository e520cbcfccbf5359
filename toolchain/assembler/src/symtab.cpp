// The symbol table: symbols in the order they were made, an index for the
// look-ups with a last-symbol cache, definitions and
// declarations, reference numbers, the resolution of imports and exports at
// the end of the front end, and the phase check.
#include "kzasm/symtab.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/tables.h"

namespace kzasm {

namespace symtab_detail {
RecentName recent[kRecentNames];
}  // namespace symtab_detail

namespace {

struct RefEntry {
  uint32_t previous;
  uint32_t line;
};

// The walks (and so the object and the listings) see the symbols chain by
// chain of their hash (kSymChains chains), each chain in the order its
// symbols were made. The table keeps only the order of making, one array
// read from front to back, and sorts it into the walk's order when a walk
// begins: chasing a symbol's successor in its chain was a cache miss per
// symbol on a large source, in every walk and in every growth of the index.
// Lookups go through an open-addressed index
// that grows with the symbol count, so they stay short however many
// symbols there are. A slot holds the symbol's address in its low 48 bits
// and the low 16 bits of its name's hash above them, so that a probe
// passes over the other names without reading their symbols.
struct SymIndex {
  uint64_t* slots = nullptr;
  uint32_t mask = 0;  // capacity - 1 (capacity a power of two)
  uint32_t bits = 0;
};

// An array of symbols that grows by doubling (large ones are mapped
// apart, so that a growth moves the mapping instead of copying it).
struct SymArray {
  AsmSymbol** at = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;
  void push(AsmSymbol* s) {
    if (size == capacity) grow(capacity ? capacity * 2 : 1024);
    at[size++] = s;
  }
  void grow(uint32_t n) {
    auto* p = static_cast<AsmSymbol**>(std::realloc(at, sizeof(AsmSymbol*) * size_t{n}));
    if (!p) ERfatal(901, nullptr);
    at = p;
    capacity = n;
  }
  void release() {
    std::free(at);
    *this = SymArray{};
  }
};

struct SymTable {
  SymArray made;  // every symbol, in the order it was made
  SymArray walk_order;  // the walk's order, while a walk runs
  SymIndex index;
  AsmSymbol* last = nullptr;
  uint32_t count = 0;
  uint32_t imports = 0;
  uint32_t exports = 0;
  bool undef_error = true;  // -msymundef
  RefEntry* pages[kRefPages] = {};
  uint32_t refs = 0;
  uint32_t walk_next = 0;    // index in walk_order of the walk's next symbol
  uint32_t walk_count = 0;   // the symbol count walk_order was made for
  bool walking = false;      // between SYMfirst and the walk's end
  bool (*position)(SymPosition&) = nullptr;
};

SymTable g_sym;

bool defined_kind(uint32_t kind) { return kind != kSymUndefined; }

// Fibonacci hashing spreads the name hash over the index's slots.
inline uint32_t slot_of(uint32_t hash) {
  return static_cast<uint32_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> (64 - g_sym.index.bits));
}

void index_free() {
  std::free(g_sym.index.slots);
  g_sym.index = SymIndex{};
}

constexpr uint32_t kTagShift = 48;
static_assert(sizeof(uintptr_t) == sizeof(uint64_t), "a slot holds an address and a tag");
inline uint64_t tag_of(uint32_t hash) { return static_cast<uint64_t>(hash & 0xFFFFu) << kTagShift; }
inline AsmSymbol* symbol_in(uint64_t slot) {
  return reinterpret_cast<AsmSymbol*>(static_cast<uintptr_t>(slot & ((uint64_t{1} << kTagShift) - 1)));
}

// Places a symbol in the index (which has room for it).
void index_put(AsmSymbol* s) {
  SymIndex& x = g_sym.index;
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s));
  // User addresses of the systems the assembler runs on lie below 2^47.
  if (address >> kTagShift) ERfatal(902, "SYMindex");
  uint32_t i = slot_of(s->hash);
  while (x.slots[i]) i = (i + 1) & x.mask;
  x.slots[i] = address | tag_of(s->hash);
}

// Doubles the index (or makes the first one) and places every symbol again.
void index_grow() {
  const uint32_t bits = g_sym.index.bits ? g_sym.index.bits + 1 : 14;
  auto* slots = static_cast<uint64_t*>(std::calloc(size_t{1} << bits, sizeof(uint64_t)));
  if (!slots) ERfatal(901, nullptr);
  index_free();
  g_sym.index.slots = slots;
  g_sym.index.bits = bits;
  g_sym.index.mask = (1u << bits) - 1u;
  const SymArray& made = g_sym.made;
  for (uint32_t i = 0; i < made.size; ++i) index_put(made.at[i]);
}

// The symbols in the walk's order: by chain, each chain in the order of
// making (a stable counting sort of the made array by chain).
void sort_for_walk() {
  const SymArray& made = g_sym.made;
  SymArray& out = g_sym.walk_order;
  if (out.capacity < made.size) out.grow(made.size);
  out.size = made.size;
  g_sym.walk_count = g_sym.count;
  if (made.size == 0) return;
  auto* chain = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * made.size));
  auto* start = static_cast<uint32_t*>(std::calloc(kSymChains + 1, sizeof(uint32_t)));
  if (!chain || !start) ERfatal(901, nullptr);
  static_assert(kSymChains <= 65536, "a chain number fits 16 bits");
  for (uint32_t i = 0; i < made.size; ++i) {
    chain[i] = static_cast<uint16_t>(made.at[i]->hash % kSymChains);
    ++start[chain[i] + 1];
  }
  for (uint32_t c = 1; c <= kSymChains; ++c) start[c] += start[c - 1];
  for (uint32_t i = 0; i < made.size; ++i) out.at[start[chain[i]]++] = made.at[i];
  std::free(start);
  std::free(chain);
}

// Whether the symbol's name is the length bytes of name (short names
// compared in place).
inline bool same_name(const AsmSymbol* s, const char* name, uint32_t length) {
  if (s->name.length != length) return false;
  if (length > 16) return std::memcmp(s->name.data, name, length) == 0;
  for (uint32_t i = 0; i < length; ++i)
    if (s->name.data[i] != name[i]) return false;
  return true;
}

using symtab_detail::RecentName;
using symtab_detail::kRecentNames;
RecentName (&g_recent)[kRecentNames] = symtab_detail::recent;

void recent_clear() {
  for (RecentName& r : g_recent) r.length1 = 0;
}

void recent_put(const char* name, uint32_t length, uint32_t hash, AsmSymbol* sym) {
  if (length > sizeof RecentName::name) return;
  RecentName& r = g_recent[hash & (kRecentNames - 1)];
  r.length1 = length + 1;
  r.hash = hash;
  r.sym = sym;
  // Zeros after the name, so that a padded name compares in two words.
  std::memset(r.name, 0, sizeof r.name);
  std::memcpy(r.name, name, length);
}

using symtab_detail::recent_is;

// The look-up past the recent answers (which do not hold the name).
AsmSymbol* lookup_table(const char* name, uint32_t length, uint32_t hash) {
  AsmSymbol* c = g_sym.last;
  if (c && c->hash == hash && same_name(c, name, length)) return c;
  const SymIndex& x = g_sym.index;
  if (!x.slots) return nullptr;
  const uint64_t tag = tag_of(hash);
  constexpr uint64_t kTagMask = ~((uint64_t{1} << kTagShift) - 1);
  for (uint32_t i = slot_of(hash); const uint64_t slot = x.slots[i]; i = (i + 1) & x.mask) {
    if ((slot & kTagMask) != tag) continue;
    AsmSymbol* s = symbol_in(slot);
    if (s->hash == hash && same_name(s, name, length)) {
      g_sym.last = s;
      recent_put(name, length, hash, s);
      return s;
    }
  }
  recent_put(name, length, hash, nullptr);
  return nullptr;
}

AsmSymbol* lookup(const char* name, uint32_t length, uint32_t hash) {
  const RecentName& r = g_recent[hash & (kRecentNames - 1)];
  if (r.length1 == length + 1 && r.hash == hash) {
    uint32_t i = 0;
    while (i < length && r.name[i] == name[i]) ++i;
    if (i == length) return r.sym;
  }
  return lookup_table(name, length, hash);
}

// A name of up to kPoolName bytes lives in the pool beside its symbol, in
// the bytes it needs (a heap block took 32 for a short name); a longer one
// is a text of the heap. Names are never changed after they are made.
constexpr uint32_t kPoolName = 1024;
bool name_in_pool(const TextObject& t) { return t.length <= kPoolName; }

void make_name(TextObject& t, const char* name, uint32_t length) {
  if (length > kPoolName) {
    TXTinit(t, length + 1);
    TXTput_bytes(t, 0, name, length);
    return;
  }
  // Pool storage is zeroed: the name ends in its terminating zero.
  t.data = static_cast<char*>(MEMpool_alloc(length + 2u));
  std::memcpy(t.data, name, length);
  t.capacity = length + 1;
  t.length = length;
}

AsmSymbol* create(const char* name, uint32_t length, uint32_t hash) {
  AsmSymbol* s = new (MEMpool_alloc(sizeof(AsmSymbol))) AsmSymbol{};
  s->hash = hash;
  make_name(s->name, name, length);
  g_sym.made.push(s);
  ++g_sym.count;
  // At most three quarters full.
  if (!g_sym.index.slots || g_sym.count > (g_sym.index.mask + 1) / 4 * 3) index_grow();
  else index_put(s);
  g_sym.last = s;
  recent_put(name, length, hash, s);
  return s;
}

// Finds or creates; true when created.
bool enter(const char* name, AsmSymbol*& out) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(name));
  const uint32_t hash = SYMhash(name, length);
  out = lookup(name, length, hash);
  if (out) return false;
  out = create(name, length, hash);
  return true;
}

void record_position(AsmSymbol* s) {
  SymPosition p;
  if (!g_sym.position || !g_sym.position(p)) {
    const int32_t f = AMfile_current();
    if (f >= 0) {
      p.file = static_cast<uint32_t>(f);
      p.file_line = AMsch_filetbl(static_cast<uint32_t>(f)).line;
    }
    p.line = STMlline();
  }
  s->def_file = p.file;
  s->file_line = p.file_line;
  s->def_line = p.line;
  if (AMopt_given(kOptDebugInfo) && AMopt_source_debug() == 1) s->flags |= kSymFlagDebug;
  const AsmSection* sec = SECcurrent();
  if (sec && sec->type == kSecDummy) s->flags |= kSymFlagDummy;
}

bool is_decl(const AsmSymbol* s, uint8_t mask) { return (s->flags & mask) != 0; }

}  // namespace

void SYMset_position_source(bool (*fn)(SymPosition& out)) { g_sym.position = fn; }

void SYMinit() {
  index_free();
  recent_clear();
  g_sym.made.release();
  g_sym.walk_order.release();
  auto position = g_sym.position;
  g_sym.~SymTable();
  new (&g_sym) SymTable{};
  g_sym.position = position;
  g_sym.undef_error = AMopt_value(kOptSymUndefError) != 0;
}

void SYMfree() {
  for (uint32_t i = 0; i < g_sym.made.size; ++i) {
    AsmSymbol* s = g_sym.made.at[i];
    if (!name_in_pool(s->name)) TXTfree(s->name);
    s->name = TextObject{};
  }
  g_sym.made.release();
  g_sym.walk_order.release();
  g_sym.walk_next = g_sym.walk_count = 0;
  g_sym.walking = false;
  g_sym.last = nullptr;
  g_sym.count = 0;
  index_free();
  recent_clear();
}

uint32_t SYMhash(const char* name, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = h * 65599u + static_cast<uint8_t>(name[i]);
  return h;
}

AsmSymbol* SYMfind_name(const char* name) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(name));
  return lookup(name, length, SYMhash(name, length));
}

AsmSymbol* SYMfind_text(const TextObject& name) { return SYMfind_name(TXTstr(name)); }

AsmSymbol* SYMfind(const char* name) { return SYMfind_upper(name, std::strlen(name)); }

AsmSymbol* SYMfind_upper(const char* name, size_t length) {
  // The name in capitals, on the stack unless it is long; the hash is
  // taken as the capitals are made.
  char small[128];
  if (length >= sizeof small) {
    std::string large(name, length);
    for (char& c : large) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return lookup(large.data(), static_cast<uint32_t>(length), SYMhash(large.data(), static_cast<uint32_t>(length)));
  }
  uint32_t h = 0;
  std::memset(small, 0, 16);
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    small[i] = u;
    h = h * 65599u + static_cast<uint8_t>(u);
  }
  // A short name the source repeats is answered by its recent entry.
  if (length <= sizeof RecentName::name) {
    const RecentName& r = g_recent[h & (kRecentNames - 1)];
    if (recent_is(r, small, static_cast<uint32_t>(length), h)) return r.sym;
    return lookup_table(small, static_cast<uint32_t>(length), h);
  }
  return lookup(small, static_cast<uint32_t>(length), h);
}

AsmSymbol* SYMfind_folded_past_recent(const char* folded, uint32_t length, uint32_t hash) {
  return lookup_table(folded, length, hash);
}

int SYMenter(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  const bool created = enter(name, s);
  if (out) *out = s;
  return created ? 0 : -1;
}

uint32_t SYMcount() { return g_sym.count; }

int SYMreference(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (s->kind >= kSymRegister) return static_cast<int>(s->kind);
  SYMRset_refno(s);
  s->flags |= kSymFlagReferenced;
  return defined_kind(s->kind) ? -1 : 0;
}

int SYMdef_label(const char* name, AsmSymbol** out) {
  AsmSection* sec = SECcurrent();
  if (!sec) sec = SECopen_default();
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (defined_kind(s->kind)) return static_cast<int>(s->kind);
  if (sec->type == kSecDummy) {
    s->kind = kSymAbsolute;
  } else {
    s->kind = sec->relocatable ? kSymLabel : kSymAbsLabel;
  }
  if (sec->structure) s->member |= 1;
  s->section = sec;
  s->value = sec->location;
  record_position(s);
  return 0;
}

int SYMdef_equ(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (defined_kind(s->kind)) return static_cast<int>(s->kind);
  s->kind = kSymAbsolute;
  s->extra = 0;
  s->flags |= kSymFlagDirective;
  record_position(s);
  return 0;
}

int SYMdef_section_name(const char* name, AsmSection* section, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (defined_kind(s->kind)) return static_cast<int>(s->kind);
  s->kind = kSymSection;
  s->section = section;
  s->flags |= kSymFlagDirective;
  record_position(s);
  s->flags &= static_cast<uint8_t>(~kSymFlagDummy);
  return 0;
}

int SYMdef_reg(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (defined_kind(s->kind)) return static_cast<int>(s->kind);
  s->kind = kSymRegList;
  s->flags |= kSymFlagDirective;
  record_position(s);
  return 0;
}

int SYMdef_register(const char* name, uint32_t number, uint32_t group, uint32_t) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (defined_kind(s->kind)) return static_cast<int>(s->kind);
  s->kind = kSymRegister;
  s->value = number & 0xFFFFu;
  s->extra = static_cast<uint8_t>(group);
  return 0;
}

void SYMdef_keyword(const char* name, uint32_t kind) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  s->kind = kind;
}

int SYMdecl_import(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (is_decl(s, kSymFlagExport | kSymFlagGlobal)) return -1;
  if (s->kind != kSymUndefined && s->kind != kSymImport) return static_cast<int>(s->kind);
  s->section = SECcurrent();
  s->flags |= kSymFlagImport;
  SYMRset_refno(s);
  if (s->kind == kSymUndefined) record_position(s);
  s->kind = kSymImport;
  return 0;
}

int SYMdecl_export(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (is_decl(s, kSymFlagImport | kSymFlagGlobal)) return -1;
  if (s->kind > kSymLabel) return static_cast<int>(s->kind);
  s->flags |= kSymFlagExport;
  SYMRset_refno(s);
  if (s->kind == kSymUndefined) record_position(s);
  return 0;
}

int SYMdecl_global(const char* name, AsmSymbol** out) {
  AsmSymbol* s = nullptr;
  enter(name, s);
  if (out) *out = s;
  if (is_decl(s, kSymFlagImport | kSymFlagExport)) return -1;
  if (s->kind == kSymUndefined) s->section = SECcurrent();
  if (s->kind > kSymLabel) return static_cast<int>(s->kind);
  s->flags |= kSymFlagGlobal;
  SYMRset_refno(s);
  if (s->kind == kSymUndefined) record_position(s);
  return 0;
}

void SYMunexport(AsmSymbol* sym) {
  if (!(sym->flags & kSymFlagExport)) return;
  sym->flags &= static_cast<uint8_t>(~kSymFlagExport);
  if (g_sym.exports > 0) --g_sym.exports;
}

int SYMdef_label_at(AsmSymbol* sym, uint32_t kind, AsmSection* section, uint32_t value) {
  if (sym->kind != kSymAbsolute) return -1;
  sym->kind = kind;
  sym->section = section;
  sym->value = value;
  return 0;
}

uint32_t SYMsection_offset(const AsmSymbol* sym) {
  if (sym->kind == kSymAbsLabel && sym->section) return sym->value - sym->section->start;
  return sym->value;
}

const TextObject& SYMname(const AsmSymbol* sym) { return sym->name; }

void SYMmark_used(AsmSymbol* sym) { sym->flags |= kSymFlagReferenced; }

bool SYMnot_yet_defined(const AsmSymbol* sym) {
  if (g_run.phase >= kPhaseOSY || sym->kind == kSymImport) return false;
  const uint32_t here = STMlline();
  if (sym->flags & kSymFlagDirective) return sym->def_line >= here && sym->kind != kSymUndefined;
  return sym->def_line > here;
}

AsmSymbol* SYMfirst() {
  sort_for_walk();
  g_sym.walk_next = 0;
  g_sym.walking = true;
  return SYMnext();
}

AsmSymbol* SYMnext() {
  SymArray& order = g_sym.walk_order;
  if (!g_sym.walking) return nullptr;
  if (g_sym.walk_count != g_sym.count && g_sym.walk_next > 0) {
    // Symbols made during the walk: those of chains still ahead, and those
    // behind the last one returned in its chain, are met as a walk along
    // the chains would meet them.
    const AsmSymbol* last = order.at[g_sym.walk_next - 1];
    sort_for_walk();
    uint32_t i = 0;
    while (order.at[i] != last) ++i;
    g_sym.walk_next = i + 1;
  }
  // Symbols a few places ahead are fetched while this one is looked at.
  constexpr uint32_t kAhead = 8;
  while (g_sym.walk_next < order.size) {
    if (g_sym.walk_next + kAhead < order.size) __builtin_prefetch(order.at[g_sym.walk_next + kAhead]);
    AsmSymbol* s = order.at[g_sym.walk_next++];
    if (s->kind != kSymSection && s->kind != kSymRegister) return s;
  }
  // The order is made again for the next walk.
  g_sym.walking = false;
  order.release();
  return nullptr;
}

void SYMend_phase() {
  g_sym.imports = 0;
  g_sym.exports = 0;
  // Each symbol's outcome depends on its own fields alone: they are taken
  // in the order of making.
  {
    for (uint32_t i = 0; i < g_sym.made.size; ++i) {
      AsmSymbol* s = g_sym.made.at[i];
      if (s->kind >= kSymRegister) continue;
      const bool defined = s->kind != kSymUndefined && s->kind != kSymImport;
      const bool referenced = (s->flags & kSymFlagReferenced) != 0;
      if (s->flags & kSymFlagGlobal) {
        if (defined) {
          s->flags |= kSymFlagExport;
          ++g_sym.exports;
        } else {
          s->kind = kSymImport;
          if (referenced) {
            s->flags |= kSymFlagImport;
            ++g_sym.imports;
          }
        }
      } else if (s->kind == kSymUndefined && referenced) {
        s->flags |= kSymFlagImport;
        if (!g_sym.undef_error) s->kind = kSymImport;
        ++g_sym.imports;
      } else if (s->flags & kSymFlagImport) {
        if (referenced) {
          ++g_sym.imports;
        } else {
          s->flags &= static_cast<uint8_t>(~kSymFlagImport);
        }
      } else if (s->flags & kSymFlagExport) {
        if (defined) {
          ++g_sym.exports;
        } else {
          s->flags &= static_cast<uint8_t>(~kSymFlagExport);
        }
      }
    }
  }
}

void SYMresolve_one(AsmSymbol* s) {
  if (s->flags & (kSymFlagImport | kSymFlagExport)) return;
  const bool referenced = (s->flags & kSymFlagReferenced) != 0;
  if (s->flags & kSymFlagGlobal) {
    if (s->kind != kSymUndefined && s->kind != kSymImport) {
      s->flags |= kSymFlagExport;
      ++g_sym.exports;
    } else {
      s->kind = kSymImport;
      if (referenced) {
        s->flags |= kSymFlagImport;
        s->value = g_sym.imports++;
      }
    }
  } else if (s->kind == kSymUndefined && referenced) {
    s->flags |= kSymFlagImport;
    if (!g_sym.undef_error) s->kind = kSymImport;
    s->value = g_sym.imports++;
  } else if (s->kind == kSymImport) {
    if (referenced) {
      s->flags |= kSymFlagImport;
      s->value = g_sym.imports++;
    } else {
      s->flags &= static_cast<uint8_t>(~kSymFlagImport);
    }
  }
}

uint32_t SYMimport_count() { return g_sym.imports; }
uint32_t SYMexport_count() { return g_sym.exports; }

void SYMRset_refno(AsmSymbol* sym) {
  if (AMopt_value(kOptListCross) == 0 || !AMopt_given(kOptList)) return;
  const uint32_t n = g_sym.refs + 1;
  const uint32_t page = n / kRefPageEntries;
  if (page >= kRefPages) ERfatal(902, "SYMRset_refno");
  if (!g_sym.pages[page])
    g_sym.pages[page] = static_cast<RefEntry*>(MEMpool_alloc(sizeof(RefEntry) * kRefPageEntries));
  g_sym.refs = n;
  g_sym.pages[page][n % kRefPageEntries] = RefEntry{sym->refno, STMlline()};
  sym->refno = n;
}

uint32_t SYMRcount() { return g_sym.refs; }

bool SYMRentry(uint32_t n, uint32_t& previous, uint32_t& line) {
  if (n == 0 || n > g_sym.refs) return false;
  const RefEntry& e = g_sym.pages[n / kRefPageEntries][n % kRefPageEntries];
  previous = e.previous;
  line = e.line;
  return true;
}

const char* SYMphase_text(uint32_t location, const AsmSymbol* sym) {
  static char text[512];
  std::snprintf(text, sizeof text, "--phase error : addr=0x%08" PRIX32 " symbol<%.400s>=0x%08" PRIX32 "\n",
                location, TXTstr(sym->name), sym->value);
  return text;
}

void SYMphase_check(const AsmSymbol* sym) {
  const AsmSection* sec = SECcurrent();
  const uint32_t location = sec ? sec->location : 0;
  if (location != sym->value) ERfatal(902, SYMphase_text(location, sym));
}

}  // namespace kzasm
