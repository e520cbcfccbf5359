// The section map (.mpm) and the cross-reference map (.mpx), and what the
// three maps share: the module table, the first page with its module list,
// the map's message phase and its completion line.
#include "map_files.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kzlink/list_page.h"
#include "kzlink/phases.h"
#include "kzlink/state.h"
#include "kzlink/tables.h"

namespace kzlink {

// Frames all three maps and writes the bodies of two. map_module_table lists the units of the
// usable inputs in input order, and a unit's position plus one is the module number that the maps
// print. A MapRun spans one map: its constructor switches the message phase and opens the file,
// first_page writes the module list and says whether a body may follow, and its destructor closes
// the file, passes on the severity and restores the phase. section_body and xref_body first
// collect and order their entries, then print them line by line through the shared g_page.
std::vector<MapModule> map_module_table() {
  std::vector<MapModule> table;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    // The table keeps a pointer to each unit, so the units must stay where they are for as long as
    // the table is used.
    for (LinkUnit& u : in->module->units) table.push_back({u.name ? u.name : "", &u});
  }
  return table;
}

MapRun::MapRun(int phase, std::string& name, const char* ext, const char* title, PageStyle style)
    : phase_(phase), name_(name) {
  // The phase is switched before the file is opened, so a failure there is counted under this map.
  // In that case opened_ stays false and the caller returns, but the destructor still runs.
  kzmsg::MsgContext& m = g_link.msg;
  saved_phase_ = m.phase;
  m.phase = phase;
  m.late_error_count = 0;
  m.warning_count = 0;
  severity() = 0;
  if (open_map_file(file_, name, ext) != 0) return;
  page_start(file_.fp(), name, style);
  g_page.title = title;
  opened_ = true;
}

MapRun::~MapRun() {
  page_stop();
  if (opened_) close_map_file(file_);
  // Read after the file is closed, so that trouble in closing counts too. list_status only ever
  // rises and thus keeps the worst result of the maps. The phase is restored last, after the
  // completion line.
  if (severity() > g_link.list_status) g_link.list_status = severity();
  list_completion_line(name_.c_str());
  g_link.msg.phase = saved_phase_;
}

// Returns a reference so that the constructor can reset the slot. A phase other than the two
// named, such as the section map's, uses slot 3.
int& MapRun::severity() {
  kzmsg::MsgContext& m = g_link.msg;
  switch (phase_) {
    case kPhaseXrefMap: return m.phase_max_severity[1];
    case kPhaseLocalMap: return m.phase_max_severity[2];
    default: return m.phase_max_severity[3];
  }
}

bool MapRun::first_page(const std::vector<MapModule>& modules) {
  ListPage& p = g_page;
  page_write_header();
  if (p.style == PageStyle::LocalMap) list_blank_line();
  list_put_text("Module(s)\n", 0, p.width);
  list_emit_line();
  // Names start at column 6 and leave the last column free for the mark: at width 132 they take
  // 125 characters, columns 6 to 130, and "+" or ">" stands in 131.
  uint32_t width = p.width - 7;
  for (size_t i = 0; i < modules.size(); ++i) {
    if (i + 1 == modules.size()) p.suppress = true;
    if (p.style == PageStyle::LocalMap && p.line == 2) list_blank_line();
    list_put_decimal(1, 3, static_cast<int64_t>(i + 1), 1, true);
    list_put_text(".", 4, 1);
    const char* rest = list_put_text_dbcs(modules[i].name, 6, width);
    while (*rest) {
      if (!p.dt) {
        p.buffer[p.width - 1] = '>';
        break;
      }
      p.buffer[p.width - 1] = '+';
      list_emit_line();
      map_take_due();
      rest = list_put_text_dbcs(rest, 6, width);
    }
    list_emit_line();
    map_take_due();
  }
  // With a severity of 2 or more the caller skips the body, and the map ends after its module
  // list.
  if (severity() >= 2) return false;
  map_break_page();
  return true;
}

namespace {


// ---- Section map -------------------------------------------------------------------------

struct SectionItem {
  const UnitSection* section;
  std::string name;  // as collected ("_ROM_" + name for an image)
  uint32_t address;  // where the item lies: run address, or the ROM address of an image
  uint32_t module;
  bool image;
  bool overlap;
};

void section_line(const SectionItem& item) {
  ListPage& p = g_page;
  const UnitSection& s = *item.section;
  map_take_due();
  list_heading_if_pending();
  if (item.overlap) list_put_text("*", 0, 1);
  list_put_hex(1, 8, item.address);
  list_put_text("-", 9, 1);
  // The end address is inclusive: 0x1000 with size 0x20 ends at 0000101F. An empty section has no
  // last byte, and subtracting 1 would give an address before its start, so dots are printed.
  if (s.size == 0)
    list_put_text("........", 10, 8);
  else
    list_put_hex(10, 8, item.address + s.size - 1);
  if (s.open_size) list_put_text(" 1", 18, 2);
  list_put_hex(20, 8, s.size);
  list_put(type_name(s.type), 29);
  char attrs[8] = {s.link == 0 ? 'P' : s.link == 1 ? 'C' : 'N', ' ', attribute(s.read, 'R'), attribute(s.write, 'W'),
                   attribute(s.execute, 'X'), attribute(s.init, 'I'), 0};
  list_put(attrs, 35);
  // The field holds two hex digits, so larger alignments appear as "**".
  if (s.alignment <= 0x80)
    list_put_hex(42, 2, s.alignment);
  else
    list_put_text("**", 42, 2);
  char number[16];
  std::snprintf(number, sizeof number, "%" PRIu32, item.module);
  uint32_t digits = static_cast<uint32_t>(std::strlen(number));
  // Right-aligns the number to end at column 48: module 12 has two digits and starts at column 47.
  list_put(number, digits > 49 ? 0 : 49 - digits);
  if (item.image) list_put_text("#", 51, 1);
  // Skips the five characters of "_ROM_", since the "#" already marks the line as an image.
  const char* name = item.name.c_str() + (item.image ? 5 : 0);
  uint32_t width = p.width - 53;
  const char* rest = list_put_text(name, 52, width);
  while (*rest) {
    if (!p.dt) {
      p.buffer[p.width - 1] = '>';
      break;
    }
    p.buffer[p.width - 1] = '+';
    list_emit_line();
    map_take_due();
    list_heading_if_pending();
    rest = list_put_text(rest, 52, width);
  }
  list_emit_line();
}

void section_body(const std::vector<MapModule>& modules) {
  std::vector<SectionItem> items;
  for (size_t m = 0; m < modules.size(); ++m) {
    for (const UnitSection& s : modules[m].unit->sections) {
      std::string name = s.name ? s.name : "";
      items.push_back({&s, name, s.run.address, static_cast<uint32_t>(m + 1), false, false});
      if (s.flags & kSectionHasImage)
        items.push_back({&s, "_ROM_" + name, s.image.address, static_cast<uint32_t>(m + 1), true, false});
    }
  }
  // Compares each pair of items, images included, and flags both sides. An item at 0x1000 of size
  // 0x10 ends at 0x100F, so one starting at 0x100F overlaps and one at 0x1010 does not. The ends
  // are 64-bit because a section reaching the top of the address space would wrap in 32 bits.
  // Empty sections take no part.
  for (size_t i = 0; i < items.size(); ++i) {
    uint32_t a_size = items[i].section->size;
    if (a_size == 0) continue;
    uint64_t a_last = uint64_t{items[i].address} + a_size - 1;
    for (size_t j = i + 1; j < items.size(); ++j) {
      uint32_t b_size = items[j].section->size;
      if (b_size == 0) continue;
      uint64_t b_last = uint64_t{items[j].address} + b_size - 1;
      if (items[j].address <= a_last && items[i].address <= b_last) items[i].overlap = items[j].overlap = true;
    }
  }
  // Address order; an item at an address already taken goes after it.
  std::stable_sort(items.begin(), items.end(),
                   [](const SectionItem& a, const SectionItem& b) { return a.address < b.address; });

  ListPage& p = g_page;
  char number[8];
  std::snprintf(number, sizeof number, "%3" PRIu32, p.width - 53);
  // The number in the heading is the count of name characters per line, the same width - 53 that
  // section_line uses. Three digits are assumed, which puts "C" in the last column.
  p.heading = std::string(" S_Addr.") + " -E_Addr. " + "  Size     " + "Section Type Al M.No. " + " Sec.(Top" +
              number + ")" + std::string(p.width - 65, ' ') + "C";
  for (const SectionItem& item : items) section_line(item);
}

// ---- Cross-reference map -----------------------------------------------------------

struct XrefEntry {
  uint8_t kind = 0;
  uint32_t value = 0;
  // Borrowed from the defining symbol, not copied; stays null for a name that is only referenced.
  const uint8_t* bytes = nullptr;
  std::string references;  // "1 2# 3"
};

// Also sets the order of the printed list, as xref_body prints the map in key order.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};

void add_reference(XrefEntry& e, uint32_t module, bool definition) {
  if (!e.references.empty()) e.references += ' ';
  e.references += std::to_string(module);
  if (definition) e.references += '#';
}

const char* xref_kind(uint8_t kind) {
  switch (kind) {
    case 0: return "Func.";
    case 1: return "Var.";
    case 2: return "Addr.";
    case 3: return "EQU";
    case 4:
    case 5: return "Bit";
    default: return "????";
  }
}

// Kind 3 value digits: at most 7 bytes ("&" after more), padded on the left
// to 8 digits with "F" for a signed constant, "0" otherwise.
std::string constant_digits(const uint8_t* bytes) {
  // The first byte is the sign flag, the second the count, and the value bytes follow. For 1, 2,
  // FF, FE the digits are "FFFE", padded to "FFFFFFFE"; for 0, 1, 05 the result is "00000005".
  std::string s;
  if (!bytes) return "00000000";
  uint32_t n = bytes[1];
  char pair[4];
  for (uint32_t i = 0; i < n && i < 7; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[2 + i]);
    s += pair;
  }
  if (s.size() < 8) s.insert(0, 8 - s.size(), bytes[0] ? 'F' : '0');
  if (n > 7) s += "&";
  return s;
}

void xref_entry(const std::string& name, const XrefEntry& e) {
  ListPage& p = g_page;
  std::string shown = name;
  // The leading underscore is removed only for the demangler. If demangling fails, the name is
  // printed unchanged, underscore included.
  if (g_link.opt.demangle && !shown.empty() && shown[0] == '_' && demangle_name(shown.c_str() + 1) == 0)
    shown = demangled_text();
  if (shown.size() > 1023) shown.resize(1023);

  map_take_due();
  list_heading_if_pending();
  // Kind and value go into the line buffer before the loop, so they share the first line with the
  // name and references; later lines carry only what is left of those two.
  list_put(xref_kind(e.kind), 35);
  char text[16];
  if (e.kind == 3) {
    list_put_text("0x", 42, 2);
    list_put(constant_digits(e.bytes).c_str(), 44);
  } else {
    std::snprintf(text, sizeof text, "0x%08" PRIX32, e.value);
    list_put(text, 42);
    if (e.kind == 4 || e.kind == 5) {
      list_put_text("(", 52, 1);
      list_put((inline_decimal(e.bytes) + ")").c_str(), 53);
    }
  }

  const char* name_rest = shown.c_str();
  const char* refs = e.references.c_str();
  uint32_t ref_width = p.width > 57 ? p.width - 57 : 0;
  // Makes sure that at least one line comes out, even for an empty name.
  bool first = true;
  while (first || *name_rest || *refs) {
    if (!first) {
      map_take_due();
      list_heading_if_pending();
    }
    if (*name_rest) {
      name_rest = list_put_text(name_rest, 0, 32);
      if (*name_rest) {
        list_put_text(p.dt ? "+" : ">", 32, 1);
        if (!p.dt) name_rest = "";
      }
    }
    // The references: at most ref_width characters, broken at the last
    // blank that fits.
    size_t length = std::strlen(refs);
    size_t take = length;
    // With a width of 5, "1 2# 34" has its last fitting blank at index 4, so "1 2#" is printed and
    // "34" goes to the next line. The search starts at ref_width itself because a blank just past
    // the edge still lets a full line fit.
    if (length > ref_width && ref_width > 0) {
      take = ref_width;
      for (size_t k = ref_width; k > 0; --k)
        if (refs[k] == ' ') {
          take = k;
          break;
        }
      if (take == 0) take = ref_width;
    }
    list_put_bytes(refs, 57, static_cast<uint32_t>(take));
    refs += take;
    // Drops the blank at the break so that the next line starts with a module number.
    if (*refs == ' ') ++refs;
    list_emit_line();
    first = false;
  }
}

void xref_body(const std::vector<MapModule>& modules) {
  std::map<std::string, XrefEntry, NameLess> entries;
  for (size_t m = 0; m < modules.size(); ++m) {
    const LinkUnit& u = *modules[m].unit;
    uint32_t number = static_cast<uint32_t>(m + 1);
    // References come before definitions and modules in ascending order, so a name used and
    // defined in module 2 and used in 3 reads "2 2# 3".
    for (const LinkSymbol* r : u.refs) {
      if (!r || !r->name) continue;
      auto [it, fresh] = entries.try_emplace(r->name);
      // The first reference supplies the kind only until a definition is found, which overwrites
      // it. A name without a definition keeps the value 0.
      if (fresh) it->second.kind = r->kind;
      add_reference(it->second, number, false);
    }
    for (const LinkSymbol* d : u.defs) {
      if (!d || !d->name) continue;
      XrefEntry& e = entries[d->name];
      e.kind = d->kind;
      e.bytes = d->kind >= 3 && d->kind <= 5 ? d->inline_bytes : nullptr;
      if (d->kind == 5)
        e.value = d->value;
      else if (d->kind == 3 || d->kind >= 6)
        e.value = 0;
      else
        e.value = d->value + (d->section_index < u.sections.size() ? u.sections[d->section_index].run.address : 0);
      add_reference(e, number, true);
    }
  }
  ListPage& p = g_page;
  p.heading = "--- Symbol ---                     --- type/value ---    --- modlue (No.) ---" +
              std::string(p.width - 78, ' ') + "C";
  for (const auto& [name, e] : entries) {
    link_check_interrupt();
    xref_entry(name, e);
  }
}

}  // namespace

void write_section_map() {
  MapRun run(kPhaseSectionMap, g_link.section_map_name, ".mpm", "Section Mapping List", PageStyle::Map);
  if (!run.opened()) return;
  std::vector<MapModule> modules = map_module_table();
  // A false result skips only the body; the destructor of run still closes the file and writes the
  // completion line.
  if (run.first_page(modules)) section_body(modules);
}

void write_xref_map() {
  MapRun run(kPhaseXrefMap, g_link.xref_map_name, ".mpx", "External Symbol Cross Reference List", PageStyle::Map);
  if (!run.opened()) return;
  std::vector<MapModule> modules = map_module_table();
  if (run.first_page(modules)) xref_body(modules);
}

}  // namespace kzlink
