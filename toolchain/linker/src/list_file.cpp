// The link list file (.mp1): the Control List (option files, options, input
// modules, messages), the Mapping List of the placed sections and groups,
// the ROM/RAM Used Info List of -mmi and the Symbol List of the public
// symbols, written from what the link gathered.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kzlink/link.h"
#include "kzlink/list_page.h"
#include "kzlink/output.h"
#include "kzlink/phases.h"
#include "kzlink/state.h"
#include "kzlink/tables.h"
#include "link_internal.h"
#include "map_files.h"

namespace kzlink {

namespace {

constexpr size_t kTextLimit = 20000;

// A section recorded for the ROM/RAM Used Info List.
struct Placement {
  uint32_t start, end, size;
  bool address_placed, not_located;
  const char* name;
};

struct AreaCopy {
  const char* name;
  uint32_t start, end;
  std::vector<Placement> placements;
};

std::vector<AreaCopy> g_ram_copies, g_rom_copies;


// The lines of the work file at path (each up to kTextLimit characters,
// line end kept); false when it cannot be opened.
bool read_lines(const std::string& path, std::FILE* writer, std::vector<std::string>& lines) {
  if (path.empty()) return false;
  if (writer) std::fflush(writer);
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) return false;
  std::vector<char> text(kTextLimit + 1);
  while (std::fgets(text.data(), static_cast<int>(text.size()), fp)) lines.emplace_back(text.data());
  std::fclose(fp);
  return true;
}

// text padded with blanks to width.
std::string pad(const char* text, size_t width) {
  std::string s = text;
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

void put_line(const char* text, uint32_t column = 0) {
  list_put_text(text, column, g_page.width);
  list_emit_line();
}

// ---- Control List ----------------------------------------------------------------------

void write_control_list() {
  ListPage& p = g_page;
  std::FILE* record = g_link.option_record.fp;

  std::vector<std::string> lines;
  if (read_lines(g_link.option_record_name, record, lines)) {
    put_line("Option File(s)\n");
    bool any = false;
    for (const std::string& line : lines) {
      if (line.compare(0, 3, "-f ") != 0) continue;
      any = true;
      list_put_field(2, line.c_str() + 3, p.width - 3, kHeadingNone, true);
    }
    if (!any) put_line("  ** no use **\n");
  }
  list_blank_line();

  lines.clear();
  if (read_lines(g_link.option_record_name, record, lines)) {
    put_line("Control(s)\n");
    bool dt = p.dt;
    p.dt = true;
    for (const std::string& line : lines) {
      if (line.empty() || line == "\n") continue;
      if (line[0] == '@') {
        list_put_text("@ ", 2, 2);
        list_put_field(4, line.size() > 2 ? line.c_str() + 2 : "", 0, kHeadingNone, true);
      } else {
        list_put_field(2, line.c_str(), 0, kHeadingNone, true);
      }
    }
    p.dt = dt;
  }
  list_blank_line();

  put_line("Input Module(s)\n");
  uint32_t number = 0;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    list_put_decimal(1, 5, ++number, 1, true);
    std::string text = in->path ? in->path : "";
    text += "(";
    // A module whose header was never read has no name yet.
    if (!in->module || !in->module->name)
      text += "* NOT USED *";
    else
      text += in->module->name;
    text += ")";
    list_put_field(7, text.c_str(), 0, kHeadingNone, true);
  }
  list_blank_line();

  put_line("Error(s)\n");
  lines.clear();
  bool readable = read_lines(g_link.message_copy_name, g_link.message_copy.fp, lines);
  bool message = false;
  for (const std::string& line : lines) {
    if (line[0] != '*') continue;
    message = true;
    const char* rest = line.c_str();
    do {
      rest = list_put_text_dbcs(rest, 0, p.width);
      list_emit_line();
    } while (*rest);
  }
  if (readable && !message) put_line("** Nothing **\n", 5);
  list_blank_line();

  const std::vector<CheckSum>& sums = g_link.opt.check_sums;
  if (sums.empty()) return;
  put_line("Check Sum(s)\n");
  put_line("  S_Addr.   -E_Addr.     Algorithm         Value\n");
  for (const CheckSum& c : sums) {
    char label[32], value[16], line[96];
    switch (c.kind) {
      case kSum16: std::snprintf(label, sizeof label, "SUM16=%1" PRIu32, c.parameter); break;
      case kSum32: std::snprintf(label, sizeof label, "SUM32=%1" PRIu32, c.parameter); break;
      case kCrc16: std::snprintf(label, sizeof label, "CRC16=0x%04" PRIX32, c.parameter); break;
      default: std::snprintf(label, sizeof label, "CRC32=0x%08" PRIX32, c.parameter); break;
    }
    std::string label16 = pad(label, 16).substr(0, 16);
    if (c.kind == kSum16 || c.kind == kCrc16)
      std::snprintf(value, sizeof value, "0x%04" PRIX32, c.result);
    else
      std::snprintf(value, sizeof value, "0x%08" PRIX32, c.result);
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      if (i == 0)
        std::snprintf(line, sizeof line, "  0x%08" PRIX32 "-0x%08" PRIX32 "  %s  %s\n", c.ranges[i].start,
                      c.ranges[i].end, label16.c_str(), value);
      else
        std::snprintf(line, sizeof line, "  0x%08" PRIX32 "-0x%08" PRIX32 "\n", c.ranges[i].start, c.ranges[i].end);
      put_line(line);
    }
  }
  list_blank_line();
}

// ---- Mapping List ---------------------------------------------------------------------


// Records a placed section with one area copy (at most once).
void record_placement(const OutputSection& os, const AddressBlock& block, bool address_placed) {
  Placement pl{block.address, block.address + os.size - 1, os.size, address_placed,
               os.kind != 0 && !os.located, os.name ? os.name : ""};
  auto by_name = [&](std::vector<AreaCopy>& list) -> AreaCopy* {
    for (AreaCopy& a : list)
      if (a.name && std::strcmp(a.name, block.area_name) == 0) return &a;
    return nullptr;
  };
  auto by_range = [&](std::vector<AreaCopy>& list) -> AreaCopy* {
    for (AreaCopy& a : list) {
      uint32_t lo = std::min(a.start, a.end), hi = std::max(a.start, a.end);
      auto in = [&](uint32_t x) { return x >= lo && x <= hi; };
      if (in(pl.start) || in(pl.end) || (lo >= pl.start && hi <= pl.end)) return &a;
    }
    return nullptr;
  };
  AreaCopy* area = nullptr;
  if (!address_placed && block.area_name) {
    area = by_name(g_rom_copies);
    if (!area) area = by_name(g_ram_copies);
  } else {
    area = by_range(g_ram_copies);
    if (!area) area = by_range(g_rom_copies);
  }
  if (area) area->placements.push_back(pl);
}

void put_range(uint32_t start, uint32_t size, uint32_t column) {
  list_put_hex(column, 8, start);
  list_put_text("-", column + 8, 1);
  if (size == 0)
    list_put_text("........", column + 9, 8);
  else
    list_put_hex(column + 9, 8, start + size - 1);
}

void write_mapping_list() {
  ListPage& p = g_page;
  p.title = "Mapping List";
  char number[8];
  std::snprintf(number, sizeof number, "%3" PRIu32, p.width - 51);
  p.heading = pad("S_Addr.", 8) + pad("-E_Addr.", 10) + pad(" Size", 11) + pad("Section Type Al", 20) + "Sec.(Top";
  p.heading += number;
  p.heading += ")";
  p.heading += std::string(p.width - 62, ' ');
  p.heading += "C";
  list_new_page();

  std::vector<const SectionGroup*> shown;
  for (const AddressEntry& e : data().address_list) {
    link_check_interrupt();
    const OutputSection& os = *e.section;
    if (os.group && !e.image && std::find(shown.begin(), shown.end(), os.group) == shown.end()) {
      const SectionGroup& g = *os.group;
      shown.push_back(&g);
      list_heading_if_pending();
      uint32_t start = g.copies.empty() ? os.run.address : g.copies.front().original->run.address;
      put_range(start, g.size, 0);
      if (g.open_size) list_put_text(" 1", 17, 2);
      list_put_hex(19, 8, g.size);
      list_put_text(" * Group *", 29, 10);
      list_put_field(50, g.name ? g.name : "", p.width - 51, kHeadingMapping, false);
    }
    list_heading_if_pending();
    const AddressBlock& block = e.image ? os.image : os.run;
    put_range(block.address, os.size, 0);
    if (os.open_size) list_put_text(" 1", 17, 2);
    list_put_hex(19, 8, os.size);
    list_put(type_name(os.type), 29);
    char line[8] = {os.link == 0 ? 'P' : os.link == 1 ? 'C' : 'N', ' ', attribute(os.read, 'R'), '-',
                    attribute(os.execute, 'X'), attribute(os.init, 'I'), 0};
    if (!e.image) line[3] = (os.flags & kSectionImageListed) ? 'W' : attribute(os.write, 'W');
    list_put(line, 35);
    if (os.alignment <= 0x80)
      list_put_hex(42, 2, os.alignment);
    else
      list_put_text("**", 42, 2);
    list_put(os.kind != 0 ? "REL" : "ABS", 45);
    if (e.image) list_put_text("#", 49, 1);
    list_put_field(50, os.name ? os.name : "", p.width - 51, kHeadingMapping, false);
    if (g_link.opt.mmi && os.size != 0)
      record_placement(os, block, block.area_kind == kAreaNone || !block.area_name);
  }
}

// ---- ROM/RAM Used Info List -----------------------------------------------------------

struct Totals {
  uint32_t size = 0, used = 0;
  int64_t remainder = 0;
};

void stretch_line(uint32_t start, uint32_t end, const char* state) {
  list_put_hex(2, 8, start);
  list_put_text("-", 10, 1);
  list_put_hex(11, 8, end);
  list_put_hex(20, 8, end - start + 1);
  list_put_text(" --------- ", 28, 11);
  list_put(state, 39);
  list_emit_line();
}

void write_area(const AreaCopy& a, Totals& t) {
  ListPage& p = g_page;
  list_heading_if_pending();
  uint64_t area_size = uint64_t{a.end} - a.start + 1;
  list_put_text("# ", 0, 2);
  list_put_hex(2, 8, a.start);
  list_put_text("-", 10, 1);
  list_put_hex(11, 8, a.end);
  list_put_hex(20, 8, static_cast<uint32_t>(area_size));
  list_put_text(" --------- ", 28, 11);
  list_put_field(39, a.name ? a.name : "", p.width - 40, kHeadingUsage, false);
  t.size += static_cast<uint32_t>(area_size);

  // Usage: from the first located placement to the highest located end,
  // extended by the sizes of the placements that were not located.
  uint32_t first = a.start, highest = a.start;
  bool any = false;
  uint64_t unlocated = 0;
  for (const Placement& pl : a.placements) {
    if (pl.not_located) {
      unlocated += pl.size;
      continue;
    }
    if (!any) first = pl.start, highest = pl.end;
    highest = std::max(highest, pl.end);
    any = true;
  }
  uint64_t used_end = uint64_t{highest} + unlocated;
  uint64_t extra = 0;
  if (used_end > 0xFFFFFFFFu) {
    used_end &= 0xFFFFFFFFu;
    extra = uint64_t{1} << 32;
  } else if (highest == first && unlocated != 0) {
    used_end -= 1;
  }
  uint64_t used = used_end == first ? 0 : used_end - first + 1 + extra;
  list_put_hex(2, 8, first);
  list_put_text("-", 10, 1);
  if (used == 0)
    list_put_text("........", 11, 8);
  else
    list_put_hex(11, 8, static_cast<uint32_t>(used_end));
  list_put_hex(20, 8, static_cast<uint32_t>(used));
  int64_t remainder = 0;
  if (used == area_size) {
    list_put_text(" 0\n", 29, 3);
  } else if (used < area_size) {
    remainder = static_cast<int64_t>(area_size - used);
    list_put_text("+", 29, 1);
    list_put_hex(30, 8, static_cast<uint32_t>(remainder));
    list_put_text("\n", 38, 1);
  } else {
    remainder = -static_cast<int64_t>(used - area_size);
    list_put_text("-", 29, 1);
    list_put_hex(30, 8, static_cast<uint32_t>(used - area_size));
    list_put_text("\n", 38, 1);
  }
  list_emit_line();
  t.used += static_cast<uint32_t>(used);
  t.remainder += remainder;

  for (const Placement& pl : a.placements) {
    if (!pl.not_located) continue;
    list_put_text("  ** Not Locate  ** ", 0, 20);
    list_put_hex(20, 8, pl.size);
    list_put_text(" --------- ", 28, 11);
    list_put_field(39, pl.name, p.width - 40, kHeadingUsage, false);
  }

  // The map of the area: free, used and gap stretches.
  bool open = false, done = false;
  uint32_t s_start = 0, s_end = 0;
  for (const Placement& pl : a.placements) {
    if (pl.not_located) continue;
    if (!open) {
      if (pl.end < a.start) continue;
      if (pl.start > a.start) {
        stretch_line(a.start, pl.start - 1, "FREE");
        s_start = pl.start;
      } else {
        s_start = a.start;
      }
      s_end = pl.end;
      open = true;
    } else if (uint64_t{pl.start} > uint64_t{s_end} + 1) {
      stretch_line(s_start, s_end, "USED");
      stretch_line(s_end + 1, pl.start - 1, "GAP");
      s_start = pl.start;
      s_end = pl.end;
    } else if (pl.end > s_end) {
      s_end = pl.end;
    }
    if (s_end >= a.end) {
      stretch_line(s_start, a.end, "USED");
      done = true;
      break;
    }
  }
  if (!done) {
    if (!open) {
      stretch_line(a.start, a.end, "FREE");
    } else {
      stretch_line(s_start, s_end, "USED");
      if (s_end < a.end) stretch_line(s_end + 1, a.end, "FREE");
    }
  }
  list_blank_line();
}

void totals_line(const char* label, const Totals& t) {
  list_put_text(label, 0, 9);
  list_put_text("Total(", 9, 6);
  list_put_hex(15, 8, t.size);
  list_put_text(")  Used(", 23, 8);
  list_put_hex(31, 8, t.used);
  list_put_text(")  Remainder(", 39, 13);
  list_put_text(t.remainder > 0 ? "+" : t.remainder < 0 ? "-" : " ", 52, 1);
  list_put_hex(53, 8, static_cast<uint32_t>(t.remainder < 0 ? -t.remainder : t.remainder));
  list_put_text(")\n", 61, 2);
  list_emit_line();
  list_blank_line();
}

void write_usage_list() {
  ListPage& p = g_page;
  p.title = "ROM/RAM Used Info List";
  p.heading = "  S_Addr. -E_Addr.  Size     Remain    Name/State" + std::string(p.width - 50, ' ') + "C";
  list_new_page();
  if (!g_ram_copies.empty()) {
    Totals t;
    for (const AreaCopy& a : g_ram_copies) write_area(a, t);
    totals_line("  RAM -- ", t);
  }
  if (!g_rom_copies.empty()) {
    Totals t;
    for (const AreaCopy& a : g_rom_copies) write_area(a, t);
    totals_line("  ROM -- ", t);
  }
}

// ---- Symbol List ----------------------------------------------------------------------

const char* kind_name(uint8_t kind) {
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

const LinkSymbol* definition_of(const LinkSymbol* s) {
  for (int guard = 0; s->link && guard < 1 << 20; ++guard) s = s->link;
  return s;
}

uint32_t section_address(const LinkSymbol* def) {
  if ((def->flags & kSymbolFromOption) || !def->module) return 0;
  LinkModule& m = *def->module;
  if (def->unit_index >= m.units.size()) return 0;
  LinkUnit& u = m.units[def->unit_index];
  if (def->section_index >= u.sections.size()) return 0;
  return u.sections[def->section_index].run.address;
}

// The value bytes of kind 3 as hexadecimal pairs: at most 7, "&" after more.
std::string constant_hex(const uint8_t* bytes) {
  std::string s;
  if (!bytes) return s;
  uint32_t n = bytes[1];
  char pair[4];
  for (uint32_t i = 0; i < n && i < 7; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[2 + i]);
    s += pair;
  }
  if (n > 7) s += "&";
  return s;
}

void write_symbol_list() {
  ListPage& p = g_page;
  std::vector<const LinkSymbol*> symbols;
  for (const LinkSymbol* head : data().public_table)
    for (const LinkSymbol* s = head; s; s = s->hash_next) symbols.push_back(s);
  if (symbols.empty()) return;
  std::sort(symbols.begin(), symbols.end(),
            [](const LinkSymbol* a, const LinkSymbol* b) { return std::strcmp(a->name, b->name) < 0; });

  p.title = "Symbol List";
  char number[8];
  std::snprintf(number, sizeof number, "%3" PRIu32, p.width - 35);
  p.heading = std::string("Symbol Value        Type   Def.  Symbol Name (Top") + number + ")" +
              std::string(p.width - 54, ' ') + "C";
  list_new_page();

  bool rel = g_link.relocatable();
  for (const LinkSymbol* s : symbols) {
    link_check_interrupt();
    list_heading_if_pending();
    const LinkSymbol* def = definition_of(s);
    const uint8_t* bytes = s->inline_bytes ? s->inline_bytes : def->inline_bytes;
    switch (s->kind) {
      case 3: {
        std::string text = std::string(bytes && bytes[0] ? "S;" : "U;") + constant_hex(bytes) + ")";
        list_put_text("(", 0, 1);
        list_put(text.c_str(), 1);
        break;
      }
      case 4:
        list_put_hex(1, 8, def->value + (rel ? 0 : section_address(def)));
        list_put(("(" + inline_decimal(bytes) + ")").c_str(), 9);
        break;
      case 5:
        list_put_hex(1, 8, s->value);
        list_put(("(" + inline_decimal(bytes) + ")").c_str(), 9);
        break;
      default:
        list_put_hex(1, 8, def->value + (rel ? 0 : section_address(def)));
        list_put(rel ? "(REL)" : "(ABS)", 9);
        break;
    }
    list_put(kind_name(s->kind), 20);
    switch (s->flags & (kSymbolFromLibrary | kSymbolFromOption)) {
      case 0: list_put("OM/LM", 27); break;
      case kSymbolFromLibrary: list_put("LIB", 27); break;
      case kSymbolFromOption: list_put("user", 27); break;
      default: break;
    }
    if ((s->flags & (kSymbolDefinition | kSymbolBound)) != (kSymbolDefinition | kSymbolBound)) list_put("@", 33);
    list_put_field(34, s->name, p.width - 35, kHeadingSymbol, false);
    if (const char* demangled = demangled_form(s->name)) {
      std::string text = demangled;  // the shared buffer may be reused below
      list_put_field(34, text.c_str(), p.width - 35, kHeadingSymbol, false);
    }
  }
}

void copy_areas() {
  g_ram_copies.clear();
  g_rom_copies.clear();
  for (const MemoryArea& a : g_link.opt.ram_areas) g_ram_copies.push_back({a.name, a.start, a.end, {}});
  for (const MemoryArea& a : g_link.opt.rom_areas) g_rom_copies.push_back({a.name, a.start, a.end, {}});
}

}  // namespace

void list_write() {
  // A list named like the output (message 130 at start-up) would replace
  // the user's load module.
  if (g_link.list_name == g_link.output_name || g_link.list_is_input) return;
  kzsys::OutputFile out;
  if (!out.open(g_link.list_name, false)) {
    link_report_direct(114, g_link.list_name.c_str());
    return;
  }
  g_link.open_outputs.push_back(&out);
  copy_areas();

  page_start(out.fp(), g_link.list_name, PageStyle::List);
  g_page.title = "Control List";
  page_write_header();
  write_control_list();
  if (g_link.msg.exit_status < 3) {
    write_mapping_list();
    if (g_link.opt.mmi) write_usage_list();
    write_symbol_list();
  }
  page_stop();

  std::vector<kzsys::OutputFile*>& open = g_link.open_outputs;
  open.erase(std::remove(open.begin(), open.end(), &out), open.end());
  if (!out.commit()) link_report_direct(114, g_link.list_name.c_str());
}

}  // namespace kzlink
