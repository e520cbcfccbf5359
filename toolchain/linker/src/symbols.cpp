// Symbol binding: the symbol lists of each unit as they are read, the
// public-symbol hash table and the index of referenced names, kind
// compatibility and duplicate definitions, and the steps after library
// extraction: -df definitions, the remaining references, unit-name clashes
// and the entry symbol of -e.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "link_internal.h"

namespace kzlink {

namespace {


// A failed input stays in the list, but the later passes over the inputs skip it.
bool bad_list(LinkInput& in) {
  in.failed = 1;
  link_report(138, in.path);
  return true;
}

// Returns null when the pool has no room, which the list readers turn into return code 3. The name
// goes through pooled, since the decoded record it came from does not outlive the reader.
LinkSymbol* new_symbol(const char* name, uint8_t kind, LinkModule* module) {
  LinkSymbol* s = pool_take<LinkSymbol>(g_link.symbol_pool);
  if (!s) return nullptr;
  s->name = pooled(name);
  s->kind = kind;
  s->module = module;
  return s;
}

// Binds a reference to its definition.
void bind(LinkSymbol* ref, LinkSymbol* def, bool from_library) {
  // The definition gains flags, while those of the reference are replaced as a whole.
  def->flags |= kSymbolDefinition | kSymbolBound;
  ref->flags = kSymbolBound | (from_library ? kSymbolFromLibrary : 0);
  ref->link = def;
}

// The unit section a section-relative definition lies in, or null.
const UnitSection* definition_section(const LinkSymbol* s) {
  // Only kinds 0, 1, 2 and 4 are looked up in a section. Definitions without a module, as -df
  // makes them, and indexes out of range give null.
  if (!s->module || s->kind > 4 || s->kind == 3) return nullptr;
  if (s->unit_index >= s->module->units.size()) return nullptr;
  const LinkUnit& u = s->module->units[s->unit_index];
  if (s->section_index >= u.sections.size()) return nullptr;
  return &u.sections[s->section_index];
}

// Both symbols have the same name here, so testing the first for the prefixes is enough. Otherwise
// both must lie in kLinkNoLink sections of the same type and name.
bool duplicate_allowed(const LinkSymbol* first, const LinkSymbol* second) {
  static const char* const kPrefixes[] = {"___TIR__", "___CBI__", "___DNI__"};
  for (const char* p : kPrefixes)
    if (std::strncmp(first->name, p, std::strlen(p)) == 0) return true;
  const UnitSection* a = definition_section(first);
  const UnitSection* b = definition_section(second);
  return a && b && a->link == kLinkNoLink && b->link == kLinkNoLink && a->type == b->type &&
         std::strcmp(a->name, b->name) == 0;
}

// The bucket of a name of the given symbol hash.
uint32_t bucket_of_hash(uint32_t hash) {
  // The table is created by the first bucket computed and must keep its size from then on, because
  // each symbol's bucket depends on it. Code that indexes the table has to get its bucket here
  // first.
  std::vector<LinkSymbol*>& t = data().public_table;
  if (t.empty()) t.assign(name_hash_size(g_link.opt.program_size), nullptr);
  return hash % static_cast<uint32_t>(t.size());
}

uint32_t bucket_of(const char* name) { return bucket_of_hash(symbol_hash(name)); }

// The definition of name in the bucket, or null with *end the bucket's last
// link (where a new definition is appended).
LinkSymbol* find_in_bucket(uint32_t bucket, const char* name, LinkSymbol*** end = nullptr) {
  // Walks the links themselves rather than the symbols, so at the end of the chain the caller gets
  // the null link to store into and need not walk again.
  LinkSymbol** link = &data().public_table[bucket];
  for (; *link; link = &(*link)->hash_next)
    if (std::strcmp((*link)->name, name) == 0) return *link;
  if (end) *end = link;
  return nullptr;
}

// Appends a definition to its bucket without looking for one of its name.
void append_public(LinkSymbol* def) {
  // The new definition goes to the end of the chain, so an earlier one of the same name is still
  // the one lookups find.
  LinkSymbol** link = &data().public_table[bucket_of(def->name)];
  while (*link) link = &(*link)->hash_next;
  def->hash_next = nullptr;
  *link = def;
}

// Reads the list record that must be of one of the two types.
bool read_list_record(LinkInput& in, RecordInHand& rec, int type2, int type1, int64_t& offset) {
  // Taken before the read, so it is the position where the record starts. A read error or a wrong
  // type gives false, which callers return as code 2.
  offset = static_cast<int64_t>(in.stream->pos);
  if (read_record(in, rec)) return false;
  if (rec.type != type2 && rec.type != type1) {
    bad_list(in);
    return false;
  }
  return true;
}

}  // namespace

ReadTally& read_tally() {
  static ReadTally tally;
  return tally;
}

uint32_t symbol_hash(const char* name) {
  uint32_t h = 0;
  // Each byte is sign-extended whatever the platform's char is, so 0xE9 adds 0xFFFFFFE9, and the
  // sum wraps modulo 2^32. "AB" gives 65 * 65599 + 66 = 4264001. The same value also feeds the key
  // of the reference index, so both depend on this formula.
  for (const char* p = name; *p; ++p) h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
  return h;
}

// Returns 0 for a match, 2 for a mismatch that is reported but still bound, and 1 for one that is
// refused. A reference of kind 0xFF accepts any definition. Reference kind 0 with definition kind
// 2 gives 2; reference kind 2 with definition kind 1 gives 1.
int symbol_kinds_compatible(uint8_t reference_kind, uint8_t definition_kind) {
  if (reference_kind == definition_kind || reference_kind == 0xFF) return 0;
  return definition_kind >= 2 && definition_kind <= 5 ? 2 : 1;
}

int report_symbol(uint32_t number, const char* name) { return link_report(number, name, demangled_form(name)); }

LinkSymbol* find_public(const char* name) {
  // A lookup before any definition exists must not create the table.
  if (data().public_table.empty()) return nullptr;
  return find_in_bucket(bucket_of(name), name);
}

namespace {

// enter_definition for a name whose symbol hash is known.
LinkSymbol* enter_hashed_definition(LinkSymbol* definition, uint32_t hash) {
  LinkSymbol** end = nullptr;
  // The first definition of a name stays in the table and is returned, even when 129 is reported.
  // Callers must bind to the returned symbol, not to the one they passed in.
  if (LinkSymbol* first = find_in_bucket(bucket_of_hash(hash), definition->name, &end)) {
    if (!duplicate_allowed(first, definition)) report_symbol(129, definition->name);
    return first;
  }
  definition->hash_next = nullptr;
  *end = definition;
  return definition;
}

}  // namespace

LinkSymbol* enter_definition(LinkSymbol* definition) {
  return enter_hashed_definition(definition, symbol_hash(definition->name));
}

// The index keeps a name after it has been bound, so callers check symbol_unresolved on the
// result.
LinkSymbol* find_pending(const char* name) {
  NameTreeNode* n = name_tree_find(data().unresolved, name);
  return n ? static_cast<LinkSymbol*>(n->record) : nullptr;
}

uint32_t count_unresolved() {
  std::vector<LinkSymbol*>& p = data().pending;
  // Drops names resolved since the last call. The rest keep their order, so a sorted list stays
  // sorted.
  p.erase(std::remove_if(p.begin(), p.end(), [](const LinkSymbol* s) { return !symbol_unresolved(s); }), p.end());
  uint32_t n = static_cast<uint32_t>(p.size());
  data().unresolved_count = n;
  return n;
}

const std::vector<LinkSymbol*>& pending_in_name_order() {
  // Sorting happens only when names were added since the last time. The result is the live list,
  // which reading further units extends, so do not hold iterators into it across a read.
  count_unresolved();
  LinkData& d = data();
  if (!d.pending_sorted) {
    // Byte order, unsigned, as strcmp compares.
    std::sort(d.pending.begin(), d.pending.end(),
              [](const LinkSymbol* a, const LinkSymbol* b) { return std::strcmp(a->name, b->name) < 0; });
    d.pending_sorted = true;
  }
  return d.pending;
}

// ---- Symbol lists of a unit ------------------------------------------------------------

int read_external_references(LinkInput& in, LinkUnit& unit, bool from_library) {
  if (unit.extref_count == 0) return 0;
  RecordInHand rec;
  if (!read_list_record(in, rec, 0x94, 0x14, unit.extref_offset)) return 2;
  Decoded<OmfExtRefList> list(rec.type);
  // The record type picks the parser for the newer or the older layout.
  auto fn = rec.type == 0x94 ? omf_parse_extref_list : omf_parse_extref_list_v1;
  if (int rc = decode_record(in, fn, rec, list); rc >= 3) return rc;
  if (!list.rec) return 0;  // taken as empty after 138
  // A count that disagrees with the unit header marks the input as failed, but 0 is returned so
  // that the link goes on and can report more.
  if (list->count != unit.extref_count) {
    bad_list(in);
    return 0;
  }
  unit.refs.reserve(unit.refs.size() + list->count);
  for (uint32_t i = 0; i < list->count; ++i) {
    const OmfExtRef& e = list->entries[i];
    LinkSymbol* ref = new_symbol(e.name, e.kind, unit.module);
    if (!ref) return 3;
    ref->unit_index = unit.index;
    unit.refs.push_back(ref);
    // One pass over the name gives the public bucket and the index key.
    const uint32_t hash = symbol_hash(ref->name);
    LinkSymbol* def = data().public_table.empty() ? nullptr : find_in_bucket(bucket_of_hash(hash), ref->name);
    if (def) {
      int k = symbol_kinds_compatible(ref->kind, def->kind);
      // An incompatible kind leaves the reference unbound and out of the index, so it is not
      // counted as pending.
      if (k == 1) {
        report_symbol(211, ref->name);
        continue;
      }
      if (k == 2) report_symbol(210, ref->name);
      bind(ref, def, from_library);
    }
    bool added = false;
    // Bound references are indexed too, but only the first reference to a name is added. The
    // pending list thus holds one entry per name; further references to it are bound in
    // bind_remaining_references.
    if (name_tree_index(data().unresolved, g_link.tree_node_pool, ref, ref->name, name_tree_key_of(hash), &added))
      return 3;
    if (added && symbol_unresolved(ref)) {
      ++read_tally().names_added;
      data().pending.push_back(ref);
      data().pending_sorted = false;
    }
  }
  return 0;
}

int read_external_definitions(LinkInput& in, LinkUnit& unit, bool from_library) {
  if (unit.extdef_count == 0) return 0;
  RecordInHand rec;
  if (!read_list_record(in, rec, 0x96, 0x16, unit.extdef_offset)) return 2;
  Decoded<OmfExtDefList> list(rec.type);
  auto fn = rec.type == 0x96 ? omf_parse_extdef_list : omf_parse_extdef_list_v1;
  if (int rc = decode_record(in, fn, rec, list); rc >= 3) return rc;
  if (!list.rec) return 0;
  if (list->count != unit.extdef_count) {
    bad_list(in);
    return 0;
  }
  uint8_t lib = from_library ? kSymbolFromLibrary : 0;
  unit.defs.reserve(unit.defs.size() + list->count);
  for (uint32_t i = 0; i < list->count; ++i) {
    const OmfExtDef& e = list->entries[i];
    LinkSymbol* def = new_symbol(e.name, e.kind, unit.module);
    if (!def) return 3;
    def->flags = kSymbolDefinition | lib;
    def->unit_index = unit.index;
    def->section_index = e.section;
    def->value = e.value;
    if (e.section < unit.sections.size()) def->section = &unit.sections[e.section];
    // These kinds carry their data with them, stored as the byte, the length and then the data: a
    // length of 2 takes four bytes in all.
    if (e.kind >= 3 && e.kind <= 5) {
      std::string bytes;
      bytes += static_cast<char>(e.byte);
      bytes += static_cast<char>(e.length);
      if (e.length && e.bytes) bytes.append(reinterpret_cast<const char*>(e.bytes), e.length);
      def->inline_bytes = reinterpret_cast<uint8_t*>(g_link.strings.copy_bytes(bytes.data(), bytes.size()));
      if (!def->inline_bytes) return 3;
    }
    unit.defs.push_back(def);

    const uint32_t hash = symbol_hash(def->name);
    NameTreeNode* node = name_tree_find(data().unresolved, def->name, name_tree_key_of(hash));
    LinkSymbol* pending = node ? static_cast<LinkSymbol*>(node->record) : nullptr;
    // A reference is waiting for this name. Only the indexed one is bound here, which is enough to
    // take the name off the pending list at the next count.
    if (pending && symbol_unresolved(pending)) {
      LinkSymbol* entered = def;
      int k = symbol_kinds_compatible(pending->kind, def->kind);
      // On a refused kind the definition is not entered in the public table, yet the waiting
      // reference is still bound to it, so it is not reported again as unresolved.
      if (k == 1) {
        report_symbol(211, def->name);
      } else {
        if (k == 2) report_symbol(210, def->name);
        entered = enter_hashed_definition(def, hash);
      }
      entered->flags |= kSymbolDefinition | kSymbolBound;
      pending->flags = kSymbolBound;
      // If an earlier definition held the name, entered is that one, not def.
      pending->link = entered;
      ++read_tally().refs_bound;
    } else {
      enter_hashed_definition(def, hash);
    }
  }
  return 0;
}

// ---- After library extraction -----------------------------------------------------------

void apply_symbol_definitions() {
  const std::vector<SymbolDefinitionOption>& defs = g_link.opt.definitions;
  if (defs.empty()) return;
  if (g_link.relocatable()) {
    link_report(221, g_link.mode_name(), "-df");
    return;
  }
  for (const SymbolDefinitionOption& d : defs) {
    // Only names that some unit refers to can be defined; an unknown one gives 104, and one
    // already resolved gives 129.
    LinkSymbol* ref = find_pending(d.name);
    if (!ref) {
      report_symbol(104, d.name);
      continue;
    }
    if (!symbol_unresolved(ref)) {
      report_symbol(129, d.name);
      continue;
    }
    LinkSymbol* def = new_symbol(d.name, 2, nullptr);
    if (!def) return;
    switch (d.kind) {
      case 1:
        def->value = d.number;
        break;
      case 3:
        // An alias: it stands for the other symbol's definition.
        def->link = find_public(d.symbol);
        if (!def->link)
          report_symbol(105, d.symbol);
        else
          def->kind = def->link->kind;
        break;
      default:
        link_report(999, "NOTSGTYP");
        break;
    }
    // Just the indexed reference is bound here. The others find the definition through the public
    // table, which is why it is appended and why bind_remaining_references has to run afterwards.
    ref->link = def;
    ref->flags = kSymbolFromOption | kSymbolBound;
    def->flags = kSymbolFromOption | kSymbolBound | kSymbolDefinition;
    append_public(def);
  }
}

// Handles references whose flags are still 0, mainly the second and later ones to a name. Their
// flags stay 0, so the link alone tells whether a definition was found; it is null when there is
// none.
void bind_remaining_references() {
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (LinkUnit& u : in->module->units)
      for (LinkSymbol* ref : u.refs)
        if (ref->flags == 0) ref->link = find_public(ref->name);
  }
}

void check_unit_names() {
  // Unit names live in the string pool for the whole run.
  std::unordered_map<std::string_view, uint32_t> uses;
  // Names are counted over all inputs before any is reported, so every unit in a clash gets a
  // message, the first one included.
  uses.reserve(data().global_unit_count);
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (const LinkUnit& u : in->module->units) ++uses[u.name];
  }
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (const LinkUnit& u : in->module->units)
      if (uses[u.name] > 1) link_report(1367, in->path, u.name);
  }
}

void set_entry_symbol() {
  const std::string& name = g_link.opt.entry_symbol;
  if (name.empty()) return;
  EntryPoint& e = data().entry;
  // The -e option replaces an entry point taken from a module, and 144 says so. The errors below
  // return with the earlier entry still in place.
  if (e.from_module) link_report(144);
  LinkSymbol* def = find_public(name.c_str());
  if (!def) {
    report_symbol(104, name.c_str());
    return;
  }
  if (def->kind >= 3) {
    report_symbol(211, name.c_str());
    return;
  }
  uint32_t unit = 0;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    // Adds up the units of the usable inputs ahead of the defining module; failed inputs count for
    // nothing. With inputs of 3 and 2 units in front, unit index 1 gives 5 + 1 = 6, or 7 when fill
    // or checksum texts are present.
    if (in->module == def->module) break;
    if (!in->failed && in->module) unit += static_cast<uint32_t>(in->module->units.size());
  }
  unit += def->unit_index;
  if (!g_link.opt.fill_texts.empty() || !g_link.opt.check_sum_texts.empty()) ++unit;
  e.set = true;
  e.from_module = false;
  e.unit = unit;
  e.section = def->section_index;
  e.offset = def->value;
}

}  // namespace kzlink
