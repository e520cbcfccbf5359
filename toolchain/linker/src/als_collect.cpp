// The data of the absolute list: the module, unit, unit-section and section
// rows taken from the link result; the load module read back (the address
// of every unit's sections and an index of its text records, so that any
// byte of the final image can be fetched); the debug symbols, basic types,
// structure types and dimensions of every unit with their final addresses;
// and the phase entry that runs the collection and the writer.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <unordered_map>

#include "als_internal.h"
#include "paths.h"

namespace kzlink::als {

// Builds the data behind the absolute list and runs its phase. run_absolute_list_phase points
// g_als at a local AlsRun, then calls collect_list_tables, als_prepare and als_write in that
// order, stopping at the first nonzero result. The tables must come first, because als_prepare
// reads all_assembler and the symbol collector turns unit and section numbers into rows through
// the unit table and g_bases. als_prepare reads the load module front to back, each stage starting
// with the record that ended the one before. text_holds and text_byte search the sorted index it
// leaves, so they give answers only after it has run.
AlsRun* g_als = nullptr;

namespace {


// Caps the symbol order list and the local entries separately; reaching 1048576 in either ends the
// collection with message 9076.
constexpr size_t kOrderLimit = 1048576;

// Parallel to the unit table. Two units with 3 and 2 unit-section rows get bases 0 and 3, and
// section 1 of the second unit is then row 4.
std::vector<uint32_t> g_bases;  // unit-section base of each unit row

// Folds link codes above 1 into 2, so the class fits the two bits it gets in the attribute word.
// Section rows and their later lookups both go through here and must agree.
uint32_t link_class(uint8_t link) { return link == 0 ? 0 : link == 1 ? 1 : 2; }

// Rows keep the returned pointer while the argument is often a temporary string, so the text has
// to go through the link's string storage. Callers take null as failure.
const char* pool(std::string_view s) { return g_link.strings.copy_string(s); }

// The list-file stem of an input: its path without the extension that
// starts at the first '.' of its file-name part; none for libraries and
// relocatable load modules.
const char* list_stem(const char* path) {
  std::string_view p = path;
  std::string_view name = file_name_part(p);
  // Searches for the first dot, not the last, and only in the file name: "src.d/main.tab.obj" has
  // the stem "src.d/main".
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return pool(p);
  std::string_view ext = name.substr(dot);
  // Compares just the first four characters and ignores case, so ".lib" and ".library" both give
  // no stem.
  if (ext.size() >= 4 && (strncasecmp(ext.data(), ".LIB", 4) == 0 || strncasecmp(ext.data(), ".REL", 4) == 0))
    return nullptr;
  // The size difference is the length of the directory part: for "out/main.obj" it is 12 - 8 = 4,
  // and with the dot at 4 the first 8 characters remain, "out/main".
  return pool(p.substr(0, p.size() - name.size() + dot));
}

// Reports a reader failure on the load module: 936, 115 (402) or 138 (401).
int module_failure(int rc) {
  const char* name = g_link.output_name.c_str();
  if (rc == OMF_ERR_MEMORY)
    link_report(936);
  else if (rc == OMF_ERR_READ)
    link_report(115, name, nullptr, 402);
  else
    link_report(138, name, nullptr, 401);
  return 3;
}

// One raw record as next_record delivers it. The offset is where the record starts in the file,
// which lets text_byte seek back and read it again.
struct Record {
  int64_t offset = 0;
  int type = 0;
  const uint8_t* body = nullptr;
  uint32_t length = 0;
};

// 0 with a record, 1 at the end of the file, 3 after a message.
int next_record(Record& r) {
  // The position must be taken before the read, which moves the file past the record.
  off_t at = ftello(g_als->module);
  r.offset = at;
  int rc = omf_read_record(g_als->module, &r.body, &r.type, &r.length);
  if (rc == OMF_OK) return 0;
  // The end of the file is not reported here, since it is an error for the header stages but a
  // normal end for the debug records.
  if (rc == OMF_ERR_EOF) return 1;
  return module_failure(rc);
}

// Owns one parsed record and frees it on every way out of the scope, early returns included. The
// type is stored because omf_free_record needs it, and copying is disabled so that a record is
// freed once.
template <class T>
struct Parsed {
  T* rec = nullptr;
  int type;
  explicit Parsed(int t) : type(t) {}
  ~Parsed() {
    if (rec) omf_free_record(rec, type);
  }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  T* operator->() const { return rec; }
};

// The cast to T is unchecked: T must be the structure that belongs to r.type, and out must have
// been built with that same type, as its destructor frees by it.
template <class T>
int parse(const Record& r, Parsed<T>& out) {
  void* p = nullptr;
  int rc = omf_parse_record(r.type, r.body, r.length, &p);
  if (rc != OMF_OK) {
    // A failed parse can leave a partial record behind. It is not in out yet, so the destructor
    // would not free it.
    if (p) omf_free_record(p, r.type);
    return module_failure(rc == OMF_ERR_GENERAL ? OMF_ERR_MALFORMED : rc);
  }
  out.rec = static_cast<T*>(p);
  return 0;
}

}  // namespace

// Also runs after a failure half way through the phase, so the module and the name area may still
// be null.
AlsRun::~AlsRun() {
  if (module) std::fclose(module);
  // No debug name is looked up after the phase.
  for (OmfDebugNameArea* a : debug_areas) omf_free_record(a, 0xB3);
  if (names) omf_free_record(names, 0x82);
}

int internal_error(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRIu32, code);
  kzmsg::MsgContext& m = g_link.msg;
  std::FILE* saved = m.out;
  // Flushes the normal stream before switching to stderr, so that messages already written come
  // out ahead of this one. The old stream is put back afterwards.
  std::fflush(saved);
  m.out = stderr;
  link_report(999, text);
  std::fflush(stderr);
  m.out = saved;
  // run_absolute_list_phase copies this severity into the list status, so an internal error counts
  // there as 3.
  m.phase_max_severity[0] = 3;
  return 3;
}

// An unknown row yields 0, which is also the base of the first unit. Check the row against the
// unit table first, as enter_unit does.
uint32_t unit_section_base(uint32_t unit_row) { return unit_row < g_bases.size() ? g_bases[unit_row] : 0; }

// ---- Tables --------------------------------------------------------------------

int collect_list_tables() {
  AbsListTables& t = tables();
  g_bases.clear();
  bool relaxed = g_link.opt.sec_relaxed;

  // 1. Module rows.
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module || !in->module->name) continue;
    ModuleRow row{pool(in->module->name), list_stem(in->path)};
    if (!row.module_name || t.modules.append(row)) return 3;
  }

  // 2. Section rows, one per entry of the address list.
  std::unordered_map<const SectionRow*, uint32_t> numbers;
  for (const AddressEntry& e : g_link.data.address_list) {
    const OutputSection* os = e.section;
    if (!os || !os->name) continue;
    // A ROM image has an address entry of its own: a section D with an image yields the rows "D"
    // and "_ROM_D". Step 3 composes the same prefix to find the image row again.
    std::string name = e.image ? std::string("_ROM_") + os->name : std::string(os->name);
    // The type sits in the low bits, bit 12 tells a nonzero kind, bits 14 and 15 hold the link
    // class and the top byte the write attribute. Type 1, kind 0, link 1 and write 1 give
    // 0x01004001. An image gets write 0, and take_symbol reads the top byte back.
    uint32_t attributes = os->type | (os->kind != 0 ? 0x1000u : 0u) | link_class(os->link) << 14 |
                          uint32_t{static_cast<uint8_t>(e.image ? 0 : os->write)} << 24;
    SectionRow row{e.address, e.address + os->size, 0, attributes, 0, pool(name)};
    uint32_t n = 0;
    if (!row.name || section_table_append(t, row, relaxed, &n)) return 3;
    // The section index hands out row pointers while unit-section rows store row numbers; this map
    // translates between them.
    numbers[t.sections.row(n)] = n;
  }

  // 3. Unit rows and unit-section rows.
  uint32_t base = 0;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (LinkUnit& u : in->module->units) {
      const ModuleRow* mod = nullptr;
      for (uint32_t i = 0; i < t.modules.size() && u.name; ++i)
        if (std::strcmp(t.modules.row(i)->module_name, u.name) == 0) {
          mod = t.modules.row(i);
          break;
        }
      // Each ROM image takes a row in addition to its section's: two sections, one of them with an
      // image, make 3 rows.
      uint32_t count = static_cast<uint32_t>(u.sections.size()) + u.image_count;
      UnitRow row{count, 0, mod ? mod->module_name : pool(u.name ? u.name : ""), mod ? mod->list_stem : nullptr, 0,
                  &u};
      if (t.units.append(row)) return 3;
      g_bases.push_back(base);

      const char* tag = u.tool_tag ? u.tool_tag : "";
      // A single C or C++ unit is enough to clear the flag, which als_prepare needs cleared before
      // it allows debug listings.
      if (std::strcmp(tag, "C_VA20") == 0 || std::strcmp(tag, "CP_VA20") == 0) {
        g_als->all_assembler = false;
      } else if (std::strcmp(tag, "A_VA20") != 0) {
        // A missing tool tag was replaced by an empty string above and ends here as well, like an
        // unknown one. The result is 2 instead of the usual 3.
        link_report(117, mod ? mod->list_stem : nullptr);
        return 2;
      }

      auto add = [&](const UnitSection& s, bool image, int32_t link_row) {
        std::string name = image ? std::string("_ROM_") + (s.name ? s.name : "") : std::string(s.name ? s.name : "");
        IndexPosition pos;
        int found = section_index_find(t, name.c_str(), s.type, link_class(s.link), pos, relaxed);
        if (found != 0) return internal_error(found < 0 ? 101 : 10);
        const SectionRow* sr = static_cast<const SectionRow*>(t.section_index.at(pos));
        UnitSectionRow r{link_row, image ? s.image.address : s.run.address, static_cast<int32_t>(numbers[sr]), 0};
        return t.unit_sections.append(r);
      };
      for (const UnitSection& s : u.sections) {
        // The link is a row number, -1 for none. Base 5 and image_index 3 give row 8, so
        // image_index counts from the unit's first row, not from its first image.
        int32_t image_row = s.flags & kSectionHasImage ? static_cast<int32_t>(base + s.image_index) : -1;
        if (add(s, false, image_row)) return 3;
      }
      // Images need a pass of their own, so that they follow all the sections. Section number n of
      // the unit then stays at row base + n, as take_symbol expects.
      for (const UnitSection& s : u.sections)
        if ((s.flags & kSectionHasImage) && add(s, true, -1)) return 3;
      base += count;
    }
  }
  return 0;
}

// ---- The load module -------------------------------------------------------------

int als_prepare() {
  AlsRun& a = *g_als;
  // With fill or checksum texts the module's unit 0 is the linker's own, and enter_unit shifts the
  // unit numbers by one.
  a.generated = !g_link.opt.fill_texts.empty() || !g_link.opt.check_sum_texts.empty();
  if (open_load_module_for_lists(a.module)) return 3;
  omf_set_generation(0);
  const char* name = g_link.output_name.c_str();

  Record r;
  int rc;
  // The file header, then the name area.
  while ((rc = next_record(r)) == 0 && r.type != 0x81) {
  }
  if (rc == 1) return link_report(138, name, nullptr, 403), 3;
  if (rc) return rc;
  {
    Parsed<OmfFileHeader> fh(r.type);
    if (parse(r, fh)) return 3;
  }
  while ((rc = next_record(r)) == 0 && r.type != 0x82) {
  }
  if (rc == 1) return link_report(138, name, nullptr, 404), 3;
  if (rc) return rc;
  rc = omf_parse_name_area(r.body, r.length, &a.names);
  if (rc != OMF_OK) return module_failure(rc);

  // Unit headers and section definitions: where each unit's sections lie.
  std::vector<std::vector<uint32_t>> addresses;
  uint32_t pending = 0;  // section definitions still to come for the last unit
  bool any_unit = false;
  for (;;) {
    rc = next_record(r);
    if (rc == 1) return link_report(138, name, nullptr, any_unit ? 401 : 405), 3;
    if (rc) return rc;
    if (r.type == 0x84) {
      // The module header sets the address width of the later records.
      Parsed<OmfModuleHeader> mh(r.type);
      if (parse(r, mh)) return 3;
      continue;
    }
    if (r.type == 0x90) {
      Parsed<OmfUnitHeader> uh(r.type);
      if (parse(r, uh)) return 3;
      // A unit without sections gets its empty list too, because the position in this vector is
      // the unit number used by the section selectors.
      addresses.emplace_back();
      pending = uh->section_count;
      any_unit = true;
      continue;
    }
    // Takes no more definitions than the unit header announced; further ones fall through and are
    // passed over.
    if (r.type == 0x92 && pending > 0 && !addresses.empty()) {
      Parsed<OmfSectionDef> sd(r.type);
      if (parse(r, sd)) return 3;
      addresses.back().push_back(sd->full_address);
      --pending;
      continue;
    }
    // The first record from 0xA0 on leaves the loop unprocessed in r, and the text stage starts
    // with it without another read.
    if (r.type < 0xA0) continue;
    break;
  }
  if (!any_unit) return link_report(138, name, nullptr, 405), 3;

  // The text records, in pairs with their section selectors.
  a.text.clear();
  while (r.type == 0xA0) {
    uint32_t unit, section;
    {
      Parsed<OmfSectionSelector> sel(r.type);
      if (parse(r, sel)) return 3;
      unit = sel->unit;
      section = sel->section;
    }
    rc = next_record(r);
    // A section selector must be followed directly by its text record; another type or the end of
    // the file is an internal error.
    if (rc == 1 || (rc == 0 && r.type != 0xA2)) return internal_error(218);
    if (rc) return rc;
    if (unit >= addresses.size() || section >= addresses[unit].size()) return internal_error(218);
    Parsed<OmfTextRecord> text(r.type);
    if (parse(r, text)) return 3;
    // Added in 64 bits, so that a sum beyond the 32-bit address space is noticed instead of
    // wrapping to a low address.
    uint64_t start = uint64_t{addresses[unit][section]} + text->address;
    if (text->count > 0 && start <= 0xFFFFFFFFu) {
      // The last address is inclusive and clipped: start 0xFFFFFFF0 with 0x20 bytes would end at
      // 0x10000000F and is cut to 0xFFFFFFFF.
      uint64_t last = std::min<uint64_t>(start + text->count - 1, 0xFFFFFFFFu);
      a.text.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(last), r.offset});
    }
    rc = next_record(r);
    if (rc == 1) break;
    if (rc) return rc;
  }
  // The binary searches in text_holds and text_byte depend on this order.
  std::stable_sort(a.text.begin(), a.text.end(),
                   [](const TextRecordRef& x, const TextRecordRef& y) { return x.start < y.start; });
  // rc is 0 when a record other than a selector ended the loop, and the debug scan resumes at that
  // record. After an end of file there is none, hence -1.
  a.debug_position = rc == 0 ? r.offset : -1;

  // The debug flag.
  const LinkOptions& o = g_link.opt;
  if (o.alr || o.alrf) {
    if ((g_link.mode_setting & kModeDebug) && !a.all_assembler)
      a.debug_flag = true;
    else
      link_report(1351);
  }
  if (a.debug_flag && collect_local_symbols()) return 3;
  return 0;
}

// Tests the last record that starts at or before the address. With records 0x100-0x10F and
// 0x200-0x20F, 0x10F is held and 0x110 is not.
bool text_holds(uint32_t address) {
  const std::vector<TextRecordRef>& text = g_als->text;
  auto it = std::upper_bound(text.begin(), text.end(), address,
                             [](uint32_t v, const TextRecordRef& t) { return v < t.start; });
  return it != text.begin() && address <= std::prev(it)->last;
}

bool text_byte(uint32_t address, uint8_t& out) {
  AlsRun& a = *g_als;
  auto it = std::upper_bound(a.text.begin(), a.text.end(), address,
                             [](uint32_t v, const TextRecordRef& t) { return v < t.start; });
  if (it == a.text.begin()) return false;
  const TextRecordRef& t = *std::prev(it);
  if (address > t.last) return false;
  // The bytes of one record are kept, so reading neighbouring addresses goes to the file only when
  // the record changes.
  if (a.cached != t.offset) {
    // The cache is marked empty before any step that can fail; otherwise a failed read would leave
    // the old offset paired with cleared bytes.
    a.cached = -1;
    a.cached_bytes.clear();
    if (fseeko(a.module, t.offset, SEEK_SET) != 0) return false;
    Record r;
    if (next_record(r) != 0 || r.type != 0xA2) return false;
    Parsed<OmfTextRecord> text(r.type);
    if (parse(r, text)) return false;
    a.cached_bytes.assign(text->bytes, text->bytes + text->count);
    a.cached = t.offset;
    a.cached_start = t.start;
  }
  uint64_t i = uint64_t{address} - a.cached_start;
  if (i >= a.cached_bytes.size()) return false;
  out = a.cached_bytes[i];
  return true;
}

// ---- Debug symbols ---------------------------------------------------------------

namespace {

// A state machine over the debug records. Array and pointer records name no owner; they apply to
// the symbol or member taken last, so each step must set or reset symbol, entry and member.
struct SymbolCollector {
  AlsRun& a = *g_als;
  uint32_t unit = 0;      // the current unit row
  bool in_unit = false;   // records belong to a unit of the inputs
  uint32_t base = 0;      // its unit-section base
  int64_t symbol = -1;    // the current symbol row
  int64_t entry = -1;     // the current local entry
  std::vector<TypeScope*> scopes;  // open structure types, innermost last
  Member* member = nullptr;        // the current member

  const BasicType* basic(uint32_t type) const {
    for (const BasicType& b : a.basic_types)
      if (b.unit == unit && b.type == type) return &b;
    return nullptr;
  }
  // Finds only types defined so far; null may mean that the definition follows later in the unit.
  TypeScope* scope_of(uint32_t type) {
    for (TypeScope& s : a.scopes)
      if (s.unit == unit && s.type == type) return &s;
    return nullptr;
  }

  int add_order(uint32_t row) {
    if (a.order.size() >= kOrderLimit) return link_report(9076, "Symbol"), 3;
    a.order.push_back({unit, row});
    return 0;
  }

  int take_symbol(const OmfDebugSymbol& d) {
    // Reset before any early return, so that array or pointer records after a skipped symbol do
    // not attach to the one before it.
    symbol = entry = -1;
    member = nullptr;
    if (d.type == OMF_BASIC_TYPE_BIT) return 0;
    bool is_basic = (d.type & OMF_BASIC_TYPE_BIT) != 0;
    uint32_t size = 0;
    if (is_basic) {
      uint32_t low = d.type & ~OMF_BASIC_TYPE_BIT;
      // The record defining a basic type from 1 to 0x11 must have come earlier in the same unit.
      // Other basic numbers keep size 0.
      if (low >= 1 && low <= 0x11) {
        const BasicType* b = basic(d.type);
        if (!b) return internal_error(502);
        size = b->size;
      }
    }
    if (!scopes.empty()) return take_member(d, size);

    uint8_t storage = 0;
    uint32_t section = 0, value = 0;
    switch (d.kind) {
      case OMF_DSYM_FUNCTION:
      case OMF_DSYM_VARIABLE:
      case OMF_DSYM_LABEL:
      case OMF_DSYM_PARAMETER:
        if (!d.location) return 0;
        storage = d.location->storage;
        section = d.location->section;
        value = d.location->value;
        break;
      case OMF_DSYM_KIND9:
        if (!d.kind9) return 0;
        storage = d.kind9->byte1;
        section = d.kind9->number;
        value = d.kind9->value;
        break;
      default: return 0;
    }
    if (storage != OMF_STORAGE_EXTERNAL && storage != OMF_STORAGE_STATIC) return 0;
    const UnitRow* ur = tables().units.row(unit);
    uint32_t row_number = base + section;
    const UnitSectionRow* us = tables().unit_sections.row(row_number);
    if (!ur || section >= ur->section_count || !us) return internal_error(504);
    const SectionRow* sr = tables().sections.row(static_cast<uint32_t>(us->section_row));
    SymbolRow row{};
    // Bits 8 to 11 hold the symbol kind, bits 12 and 13 the pointer level, 0x4000 marks static and
    // 0x8000 a user type. A static symbol of kind 1 starts as 0x4100.
    row.kind = static_cast<uint16_t>(d.kind << 8 | (storage == OMF_STORAGE_STATIC ? 0x4000 : 0));
    row.type = d.type;
    row.unit_section_row = static_cast<int32_t>(row_number);
    row.section_attribute = sr ? static_cast<uint8_t>(sr->attributes >> 24) : 0;
    row.basic_size = static_cast<uint8_t>(std::min<uint32_t>(size, 255));
    row.value = value + us->address;
    row.name = pool(std::string("_") + (d.name ? d.name : ""));
    if (!row.name) return 3;

    bool user = !is_basic && d.type > 15;
    TypeScope* scope = nullptr;
    if (user) {
      row.kind |= 0x8000;
      scope = scope_of(d.type);
      // Types of member class 3 are listed as basic type 5 with 4 bytes, so the user-type bit is
      // taken back and no local entry is made.
      if (scope && scope->member_class == 3) {
        row.kind &= static_cast<uint16_t>(~0x8000);
        row.type = OMF_BASIC_TYPE_BIT | 5;
        row.basic_size = 4;
        user = false;
      }
    }
    uint32_t n = 0;
    if (symbol_table_append(tables(), row, &n) || add_order(n)) return 3;
    symbol = n;
    // Type 0 marks an entry as settled. An unknown type keeps its number for collect_local_symbols
    // to resolve after the whole scan.
    if (user) return add_entry(scope ? 0 : d.type, scope);
    return 0;
  }

  // Needs a current symbol: symbol is cast to unsigned here, and -1 would become a huge row
  // number.
  int add_entry(uint32_t type, TypeScope* scope) {
    if (a.locals.size() >= kOrderLimit) return link_report(9076, "Symbol"), 3;
    a.locals.push_back({unit, static_cast<uint32_t>(symbol), type, scope, {}});
    entry = static_cast<int64_t>(a.locals.size() - 1);
    return 0;
  }

  int take_member(const OmfDebugSymbol& d, uint32_t basic_size) {
    TypeScope* scope = scopes.back();
    SymbolRow row{};
    uint32_t size = 0;
    if (d.kind == OMF_DSYM_MEMBER && d.member && d.member->form <= 2) {
      row.kind = static_cast<uint16_t>(0x500 + d.member->form);
      row.value = d.member->value1;
      // For form 2 this field carries the bit offset; 255 stands for no bit field, and the array
      // listing tests for it.
      row.initial_value = d.member->form == 2 ? d.member->extra : 255;
      size = d.member->value2;
    } else if (d.kind == OMF_DSYM_EXPRESSION && d.expression) {
      row.kind = 0x606;
      // Packs up to four bytes with the first one highest: 01 02 becomes 0x0102.
      for (uint8_t i = 0; i < d.expression->count && i < 4; ++i)
        row.initial_value = row.initial_value << 8 | d.expression->bytes[i];
    } else {
      return 0;
    }
    row.type = d.type;
    row.unit_section_row = -1;
    row.basic_size = static_cast<uint8_t>(std::min<uint32_t>(basic_size, 255));
    row.name = pool(d.name ? d.name : "");
    uint32_t n = 0;
    if (!row.name || symbol_table_append(tables(), row, &n)) return 3;
    scope->members.push_back({n, d.type, size, {}});
    symbol = n;
    // Points into the vector and holds until the next member is added to it. That call sets a new
    // pointer, and opening or closing a type clears it.
    member = &scope->members.back();
    return 0;
  }

  void take_dimensions(const OmfDebugArray& arr) {
    if (arr.kind == 1) return;
    std::vector<Dimension>* dims = nullptr;
    if (member) {
      dims = &member->dims;
    } else if (symbol >= 0 && scopes.empty()) {
      // An array of a basic type has no entry of its own yet.
      if (entry < 0 || a.locals[static_cast<size_t>(entry)].symbol != symbol)
        if (add_entry(0, nullptr)) return;
      dims = &a.locals[static_cast<size_t>(entry)].dims;
    }
    if (!dims) return;
    for (uint32_t i = 0; i < arr.count; ++i) dims->push_back({arr.pairs[i].first, arr.pairs[i].second});
  }

  void take_pointer() {
    if (symbol < 0) return;
    SymbolRow* row = tables().symbols.row(static_cast<uint32_t>(symbol));
    // The level saturates at 3 in its two bits: 0x4100 becomes 0x5100, then 0x6100, then 0x7100,
    // and stays there.
    uint16_t level = (row->kind >> 12) & 3;
    if (level < 3) row->kind = static_cast<uint16_t>((row->kind & ~0x3000) | (level + 1) << 12);
  }

  // Moves to the unit of a 0xB2 record. 0 or 3.
  int enter_unit(uint32_t module_unit) {
    scopes.clear();
    symbol = entry = -1;
    member = nullptr;
    if (a.generated) {
      if (module_unit == 0) {
        in_unit = false;  // the linker's own unit has no debug records
        return 0;
      }
      // Unit 3 of the module is unit row 2 when the linker's own unit stands in front.
      --module_unit;
    }
    if (module_unit >= tables().units.size()) return internal_error(501);
    // Unit numbers may repeat but must not go back.
    if (in_unit && module_unit < unit) return internal_error(27);
    unit = module_unit;
    base = unit_section_base(unit);
    in_unit = true;
    return 0;
  }

  int run() {
    if (a.debug_position < 0 || fseeko(a.module, a.debug_position, SEEK_SET) != 0)
      return link_report(115, g_link.output_name.c_str()), 3;
    Record r;
    bool skipping_params = false;
    for (;;) {
      link_check_interrupt();
      int rc = next_record(r);
      if (rc == 1) break;
      if (rc) return rc;
      if (r.type == 0xFF) break;
      if (r.type < 0xB0) continue;
      if (r.type == OMF_REC_DEBUG_UNIT) {
        Parsed<OmfDebugUnit> du(r.type);
        if (parse(r, du) || enter_unit(du->unit)) return 3;
        continue;
      }
      if (r.type == 0xB3) {
        OmfDebugNameArea* area = nullptr;
        rc = omf_parse_debug_name_area(r.body, r.length, &area);
        if (rc != OMF_OK) return module_failure(rc);
        // The area is not freed with its record; it stays in the run until ~AlsRun.
        a.debug_areas.push_back(area);
        continue;
      }
      if (!in_unit) continue;
      // A parameter list inside a structure type is passed over up to its closing record of kind
      // 1, so that its symbols are not taken as members.
      if (skipping_params) {
        if (r.type == OMF_REC_DEBUG_PARAMS) {
          Parsed<OmfDebugParams> p(r.type);
          if (parse(r, p)) return 3;
          if (p->kind == 1) skipping_params = false;
        }
        continue;
      }
      switch (r.type) {
        case OMF_REC_DEBUG_SYMBOL: {
          Parsed<OmfDebugSymbol> d(r.type);
          if (parse(r, d)) return 3;
          if (!scopes.empty() && d->kind != OMF_DSYM_MEMBER && d->kind != OMF_DSYM_EXPRESSION) break;
          if (take_symbol(*d.rec)) return 3;
          break;
        }
        case OMF_REC_DEBUG_BASIC_TYPE: {
          Parsed<OmfDebugBasicType> b(r.type);
          if (parse(r, b)) return 3;
          a.basic_types.push_back({unit, b->type, b->size});
          break;
        }
        case OMF_REC_DEBUG_MEMBER_TYPE: {
          Parsed<OmfDebugMemberType> m(r.type);
          if (parse(r, m)) return 3;
          if (m->kind == 0) {
            a.scopes.push_back({unit, m->type, m->value, m->member_class, {}});
            // Open types, and later the local entries, hold pointers to elements of a.scopes, so
            // that container must keep its elements in place as it grows.
            scopes.push_back(&a.scopes.back());
            member = nullptr;
            symbol = -1;
          } else {
            if (scopes.empty()) return internal_error(26);
            scopes.pop_back();
            member = nullptr;
            // Without this, an array or pointer record after the end of the type would change its
            // last member.
            symbol = -1;
          }
          break;
        }
        case OMF_REC_DEBUG_ARRAY: {
          Parsed<OmfDebugArray> arr(r.type);
          if (parse(r, arr)) return 3;
          take_dimensions(*arr.rec);
          break;
        }
        case OMF_REC_DEBUG_POINTER: take_pointer(); break;
        case OMF_REC_DEBUG_PARAMS:
          if (!scopes.empty()) {
            Parsed<OmfDebugParams> p(r.type);
            if (parse(r, p)) return 3;
            if (p->kind == 0) skipping_params = true;
          }
          break;
        default:
          // Records that describe access, bases, qualifiers and the like
          // carry nothing for the listings; anything else inside a
          // structure type is out of place.
          if (!scopes.empty() && !(r.type == 0xC1 || r.type == 0xC4 || r.type == 0xC5 || r.type == 0xC7 ||
                                   r.type == 0xC9 || r.type == 0xCA || (r.type >= 0xCD && r.type <= 0xCF)))
            return internal_error(26);
          break;
      }
    }
    return 0;
  }
};

const char* symbol_name(uint32_t row) {
  const SymbolRow* r = tables().symbols.row(row);
  return r && r->name ? r->name : "";
}
uint32_t symbol_value(uint32_t row) {
  const SymbolRow* r = tables().symbols.row(row);
  return r ? r->value : 0;
}

}  // namespace

int collect_local_symbols() {
  AlsRun& a = *g_als;
  SymbolCollector c;
  if (c.run()) return 3;

  bool by_address = g_link.opt.abs_sort_by_address;
  // The unit is compared first in both sort modes, because the ROM/RAM listing picks out its unit
  // by a binary search on it.
  auto less = [by_address](uint32_t ua, uint32_t ra, uint32_t ub, uint32_t rb) {
    if (ua != ub) return ua < ub;
    if (by_address) return symbol_value(ra) < symbol_value(rb);
    return name_compare_nocase(symbol_name(ra), symbol_name(rb)) < 0;
  };
  std::stable_sort(a.order.begin(), a.order.end(),
                   [&](const OrderItem& x, const OrderItem& y) { return less(x.unit, x.symbol, y.unit, y.symbol); });
  std::stable_sort(a.locals.begin(), a.locals.end(),
                   [&](const LocalEntry& x, const LocalEntry& y) { return less(x.unit, x.symbol, y.unit, y.symbol); });

  // Entries whose type was defined after them.
  for (LocalEntry& e : a.locals) {
    if (e.type == 0) continue;
    TypeScope* found = nullptr;
    for (TypeScope& s : a.scopes)
      if (s.unit == e.unit && s.type == e.type) {
        found = &s;
        break;
      }
    if (!found) {
      // A type number without a definition is accepted only if dimensions were recorded; the entry
      // then stays as an array without a structure.
      if (e.dims.empty()) return internal_error(25);
      e.type = 0;
      continue;
    }
    e.type = 0;
    // An entry of member class 3 is settled too but gets no scope, so its members are not walked.
    if (found->member_class != 3) e.scope = found;
  }
  return 0;
}

// ---- The phase ---------------------------------------------------------------------

int run_absolute_list_phase() {
  kzmsg::MsgContext& m = g_link.msg;
  int saved_phase = m.phase;
  m.phase = kPhaseAbsList;
  int result;
  {
    // The inner block ends the run's life, closing the module and freeing the name areas, before
    // the status is settled. g_als is cleared first, so it never points at a dead object.
    AlsRun run;
    g_als = &run;
    result = collect_list_tables();
    if (result == 0) result = als_prepare();
    if (result == 0) result = als_write();
    g_als = nullptr;
  }
  g_bases.clear();
  // The status is only ever raised, and this happens on failure too, as does the return to the
  // saved phase.
  if (m.phase_max_severity[0] > g_link.list_status) g_link.list_status = m.phase_max_severity[0];
  m.phase = saved_phase;
  return result;
}

}  // namespace kzlink::als
