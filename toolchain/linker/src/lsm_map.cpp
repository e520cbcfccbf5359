// The local symbol map (.mps): the debug symbols of every module, read back
// from the written load module, with their kind, scope and value and, under
// -@sl, their type in source form (basic type names, struct, union, enum,
// class and namespace tags, pointer, function and array decorations).
#include <cinttypes>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzlink/list_page.h"
#include "kzlink/phases.h"
#include "kzlink/state.h"
#include "kzlink/tables.h"
#include "map_files.h"

namespace kzlink {

namespace {

// Turns the record stream of the load module into printed symbol lines. write_local_map opens the
// map and the load module and points g_localMap at its own state; read_body then hands symbol
// records to take_symbol and decoration records to take_type_record. Without types a symbol is
// printed or dropped as soon as it is read. With types it waits as owner or parameter, because the
// records after it still add marks, and flush_pending prints the group when the next owner, a new
// unit or the end arrives. print_symbol lays out the line and has the module header written on
// demand.
enum Mark : char { kPointer = '*', kFunctionStart = '(', kFunctionEnd = ')', kArrayStart = '[', kArrayEnd = ']' };

constexpr size_t kNameLimit = 1023;
constexpr size_t kMarkLimit = 1023;

// The two halves come from different records, the kind from a member type record and the name from
// a symbol of kind 4. Either may arrive first, since both create the entry through the map's
// operator[].
struct Tag {
  uint8_t kind = 0;  // 1 struct, 2 union, 3 enum, 4 class, 5 namespace
  std::string name;
};

// One symbol waiting to be printed, with its decoration chain.
struct Shown {
  std::string name;
  uint8_t kind = 0;
  uint32_t type = 0;
  uint8_t storage = 0;
  uint32_t section = 0;
  // For storage 2 and 4 an offset that print_symbol adds to the section's run address; for storage
  // 6 it is printed as it stands.
  uint32_t value = 0;
  std::string register_text;
  // Kind 3.
  uint8_t sub_kind = 0;
  std::vector<uint8_t> bytes;
  uint8_t extra = 0;
  bool has_extra = false;
  // Built from Mark characters in the order the records arrive, for example "*[]" for a pointer
  // record followed by an array record of count 1.
  std::string marks;
};

struct LocalMap {
  std::vector<MapModule> modules;
  bool types = false;
  std::FILE* in = nullptr;
  std::string in_name;

  int module = -1;              // index of the current module
  bool module_started = false;  // its header has been printed
  // Set by a printed function or a configuration record. It indents the symbols that follow until
  // one with storage 2 is printed or a new unit starts.
  bool inside_function = false;
  // True only while print_symbol works on a symbol of kind 0, so that type_text leaves out that
  // function's own parentheses.
  bool function_entry = false;
  bool anything_printed = false;
  std::map<uint32_t, Tag> tags;

  // With types: the symbol read last, and the parameters it announced.
  bool owner_pending = false;
  Shown owner;
  std::vector<Shown> params;
  uint32_t params_left = 0;
  // Points at owner or at the last element of params. It must be set again after each push_back,
  // which can move the elements, and cleared when they are printed.
  Shown* target = nullptr;  // what the following type records decorate

  std::vector<OmfDebugNameArea*> name_areas;
};

// Lets page_top, a callback without arguments, reach the current run. It points at a local
// variable of write_local_map and is null outside the body of that function.
LocalMap* g_localMap = nullptr;

// ---- Lines ------------------------------------------------------------------------

// An empty line, " === Module No. n (name) ===" and the column heading.
void module_header_lines() {
  LocalMap& m = *g_localMap;
  ListPage& p = g_page;
  list_blank_line();
  std::string name = m.module >= 0 && static_cast<size_t>(m.module) < m.modules.size() ? m.modules[m.module].name : "";
  if (name.size() > 255) name.resize(255);
  std::string line = " === Module No. " + std::to_string(m.module + 1) + " (" + name + ")" + " ===\n";
  list_put_text(line.c_str(), 0, p.width);
  list_emit_line();
  list_write_heading();
}

// Before the first symbol of a module; never on the last three lines of a
// page.
void module_header() {
  ListPage& p = g_page;
  // The break comes while module_started is still false, so page_top writes nothing on the new
  // page and the header appears there once, from the call below. A length of 0 turns the check
  // off.
  if (p.length != 0 && p.length < p.line + 4) map_break_page();
  module_header_lines();
  g_localMap->module_started = true;
}

// At the top of every page of the body: the current module's header again.
void page_top() {
  if (g_localMap && g_localMap->module_started) module_header_lines();
}

void before_line() {
  map_take_due();
  if (!g_localMap->module_started) module_header();
}

const char* basic_type_name(uint32_t type) {
  static const char* const kNames[] = {"----",
                                       "char",
                                       "unsigned char",
                                       "short int",
                                       "unsigned short int",
                                       "int",
                                       "unsigned int",
                                       "long int",
                                       "unsigned long int",
                                       "bool",
                                       "wchar_t",
                                       "float",
                                       "double",
                                       "long double",
                                       "char (plain)",
                                       "void",
                                       "long long",
                                       "unsigned long long"};
  if (!(type & OMF_BASIC_TYPE_BIT)) return "";
  // A number without the basic type bit has no name here: 5 with the bit gives "int", a bare 5
  // gives an empty string.
  uint32_t low = type & ~OMF_BASIC_TYPE_BIT;
  return low < 18 ? kNames[low] : "";
}

// The type text of a symbol: the type's name, a blank and the marks.
std::string type_text(const Shown& s) {
  LocalMap& m = *g_localMap;
  std::string text;
  // Numbers below 16 without the bit are never looked up as tags; they end up with an empty name,
  // and only their marks, if they have some, are shown.
  if (s.type < 16 || (s.type & OMF_BASIC_TYPE_BIT)) {
    text = basic_type_name(s.type);
  } else {
    auto it = m.tags.find(s.type);
    // An unknown tag drops the marks as well, and print_symbol then ends the line after the value.
    // The lookup happens at print time, so a tag read while the symbol was waiting is found.
    if (it == m.tags.end()) return "";
    static const char* const kWords[] = {"", "struct", "union", "enum", "class", "namespace"};
    text = it->second.kind <= 5 ? kWords[it->second.kind] : "";
    std::string name = it->second.name;
    // The first test keeps the unsigned subtraction from wrapping on a narrow page. At a width of
    // 132 the tag name is cut to 63 characters.
    if (g_page.width > 69 && name.size() > g_page.width - 69) name.resize(g_page.width - 69);
    text += " " + name;
  }
  std::string marks;
  for (char c : s.marks) {
    if (m.function_entry && (c == kFunctionStart || c == kFunctionEnd)) continue;
    marks += c;
  }
  if (marks.size() > kMarkLimit) marks.resize(kMarkLimit);
  if (!marks.empty()) {
    // The blank is added only if the text stops short of the last columns: at width 132 "int"
    // gives 66 < 130, so a pointer reads "int *".
    if (63 + text.size() < g_page.width - 2) text += ' ';
    text += marks;
  }
  return text;
}

void print_symbol(const Shown& s) {
  LocalMap& m = *g_localMap;
  ListPage& p = g_page;
  before_line();

  std::string name = s.name;
  if (s.kind == 0 && g_link.opt.demangle && demangle_name(name.c_str()) == 0) name = demangled_text();
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  bool indented = s.storage != 2 && m.inside_function;
  // Both layouts end at column 33 (3 + 30 and 1 + 32), which is where the continuation or cut mark
  // goes.
  uint32_t name_column = indented ? 3 : 1, name_width = indented ? 30 : 32;
  // This has to precede the switch: a variable with storage 2 is then labelled "Var." instead of
  // "loc.", and a function can turn the state on again.
  if (!indented) m.inside_function = false;

  const char* rest = list_put_text(name.c_str(), name_column, name_width);
  if (*rest) list_put_text(p.dt ? "+" : ">", 33, 1);
  // Without dt the name is cut at ">" and the loop below has no name left to continue; with dt it
  // goes on under "+".
  if (!p.dt) rest = "";

  switch (s.kind) {
    case 0:
      list_put("Func.", 37);
      m.inside_function = m.function_entry = true;
      break;
    case 1: list_put(m.inside_function ? "loc." : "Var.", 37); break;
    case 2: list_put("Addr.", 37); break;
    case 3: list_put("EQU", 37); break;
    case 7: list_put("arg.", 37); break;
    case 9: list_put("bit", 37); break;
    default: list_put("???", 25); break;
  }
  const char* scope = s.storage == 2 ? "g" : s.storage == 4 ? "s" : s.storage == 6 ? "a" : "";
  list_put(scope, 45);

  char text[32];
  auto hex_value = [&](uint32_t v) {
    std::snprintf(text, sizeof text, "0x%08" PRIX32, v);
    list_put(text, 47);
  };
  if (s.kind == 3) {
    // The bytes are written in stored order and padded on the left: 12 34 becomes 00001234. From
    // eight bytes on, the first seven are shown as 14 digits and "&" stands for the rest.
    std::string digits;
    for (size_t i = 0; i < s.bytes.size() && i < 7; ++i) {
      std::snprintf(text, sizeof text, "%02X", s.bytes[i]);
      digits += text;
    }
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    if (s.bytes.size() > 7) digits += "&";
    if (s.has_extra) {
      std::snprintf(text, sizeof text, "(%02X)", s.extra);
      digits += text;
    }
    list_put_text("0x", 47, 2);
    list_put(digits.c_str(), 49);
  } else if (s.storage == 1) {
    // The register text is laid over the dashes and replaces just as many characters as it has, so
    // "R4" leaves the remaining dashes visible.
    list_put(" -------- ", 47);
    list_put_text(s.register_text.c_str(), 47, static_cast<uint32_t>(s.register_text.size()));
  } else if (s.storage == 2 || s.storage == 4) {
    // The base stays 0 if the module or section index is out of range. Otherwise a run address of
    // 0x1000 and a value of 0x24 print as 0x00001024.
    uint32_t base = 0;
    if (m.module >= 0 && static_cast<size_t>(m.module) < m.modules.size()) {
      const auto& sections = m.modules[m.module].unit->sections;
      if (s.section < sections.size()) base = sections[s.section].run.address;
    }
    hex_value(base + s.value);
  } else if (s.storage == 6) {
    hex_value(s.value);
  } else {
    hex_value(0);
  }
  if (s.kind == 9) {
    std::snprintf(text, sizeof text, "(%02X)", s.extra);
    // The address takes ten characters from column 47, so column 57 is the first one free after
    // it.
    list_put(text, 57);
  }

  // The type text is built after the switch because it depends on function_entry, which case 0 has
  // just set.
  std::string type = m.types ? type_text(s) : "";
  const char* type_rest = "";
  if (!type.empty()) {
    type += "\n";
    type_rest = list_put_text(type.c_str(), 63, p.width > 63 ? p.width - 63 : 0);
  } else {
    // The line ends after the value.
    uint32_t end = 0;
    for (uint32_t c = 0; c < p.width; ++c)
      if (p.buffer[c] != ' ') end = c + 1;
    p.end = end;
  }
  list_emit_line();
  // Name and type continue independently on the same extra lines, each in its own column, until
  // both are used up. Each extra line goes through before_line again, since it too may be the
  // first on a page.
  while (*rest || *type_rest) {
    before_line();
    if (*rest) {
      rest = list_put_text(rest, name_column, name_width);
      if (*rest) list_put_text("+", 33, 1);
    }
    if (*type_rest) type_rest = list_put_text(type_rest, 63, p.width - 63);
    list_emit_line();
  }
  m.function_entry = false;
  m.anything_printed = true;
}

// ---- Reading ----------------------------------------------------------------------

void flush_pending() {
  // The owner goes first: printing a function sets inside_function, which indents the parameters
  // that follow it. The target is cleared because it may point into params, whose elements are
  // gone after clear().
  LocalMap& m = *g_localMap;
  if (m.owner_pending) print_symbol(m.owner);
  for (const Shown& s : m.params) print_symbol(s);
  m.owner_pending = false;
  m.params.clear();
  m.params_left = 0;
  m.target = nullptr;
}

// Copies all texts and bytes into the Shown, since read_body frees the record right after
// take_symbol while the symbol may wait much longer. Missing parts of the record leave the
// defaults.
Shown from_record(const OmfDebugSymbol& d) {
  Shown s;
  s.name = d.name ? d.name : "";
  s.kind = d.kind;
  s.type = d.type;
  switch (d.kind) {
    case 0:
    case 1:
    case 2:
    case 7:
      if (d.location) {
        s.storage = d.location->storage;
        s.section = d.location->section;
        s.value = d.location->value;
        if (d.location->name) s.register_text = d.location->name;
      }
      break;
    case 3:
      if (d.kind3) {
        s.storage = d.kind3->byte;
        s.sub_kind = d.kind3->sub_kind;
        if (d.kind3->bytes) s.bytes.assign(d.kind3->bytes, d.kind3->bytes + d.kind3->count);
        s.has_extra = d.kind3->sub_kind == 4;
        s.extra = d.kind3->extra;
      }
      break;
    case 9:
      if (d.kind9) {
        s.storage = d.kind9->byte1;
        s.value = d.kind9->value;
        s.extra = d.kind9->byte2;
      }
      break;
    default: break;
  }
  return s;
}

void take_symbol(const OmfDebugSymbol& d) {
  LocalMap& m = *g_localMap;
  if (!m.types) {
    // Without types, arguments (kind 7) and symbols of storage 1, 3 or 6 are left out, and nothing
    // waits because no decoration will be added.
    bool shown_kind = d.kind <= 3 || d.kind == 9;
    Shown s = from_record(d);
    if (shown_kind && s.storage != 1 && s.storage != 3 && s.storage != 6) print_symbol(s);
    return;
  }
  if (d.kind == 6 || d.kind == 8 || !d.name || !*d.name) return;
  // Handled before the parameter count, so a tag read between parameters neither uses up a place
  // nor changes the target.
  if (d.kind == 4) {
    m.tags[d.type].name = d.name;
    return;
  }
  // After a parameter record announcing 2, the next two symbols kept become parameters of the
  // owner, and marks that follow each one decorate that parameter. The symbol after them starts a
  // new group.
  if (m.params_left > 0) {
    m.params.push_back(from_record(d));
    m.target = &m.params.back();
    --m.params_left;
    return;
  }
  flush_pending();
  m.owner = from_record(d);
  m.owner_pending = true;
  m.target = &m.owner;
}

void add_mark(char c) {
  LocalMap& m = *g_localMap;
  if (m.target && m.target->marks.size() < kMarkLimit) m.target->marks += c;
}

void take_type_record(int type, void* rec) {
  LocalMap& m = *g_localMap;
  if (!m.types) return;
  if (!rec && type != OMF_REC_DEBUG_POINTER) return;  // the pointer record has no body
  switch (type) {
    case OMF_REC_DEBUG_MEMBER_TYPE: {
      auto* r = static_cast<OmfDebugMemberType*>(rec);
      if (r->kind == 0) m.tags[r->type].kind = r->member_class;
      break;
    }
    case OMF_REC_DEBUG_ARRAY: {
      auto* r = static_cast<OmfDebugArray*>(rec);
      // One "[]" per count, so 2 gives "[][]". The second bound keeps a huge count from looping on
      // after the marks are full.
      for (uint32_t i = 0; i < r->count && i < kMarkLimit; ++i) {
        add_mark(kArrayStart);
        add_mark(kArrayEnd);
      }
      break;
    }
    case OMF_REC_DEBUG_POINTER: add_mark(kPointer); break;
    case OMF_REC_DEBUG_PARAMS: {
      auto* r = static_cast<OmfDebugParams*>(rec);
      if (r->kind == 0) {
        add_mark(kFunctionStart);
        m.params_left = r->value;
      } else {
        // The target has moved on to the last parameter by now. It goes back to the owner so that
        // the closing parenthesis and later marks belong to the function.
        m.target = m.owner_pending ? &m.owner : m.target;
        add_mark(kFunctionEnd);
        m.params_left = 0;
      }
      break;
    }
    case OMF_REC_DEBUG_CONFIG: {
      auto* r = static_cast<OmfDebugConfig*>(rec);
      if (r->kind == 0 && r->form == 1) m.inside_function = true;
      break;
    }
    default: break;
  }
}

// Reports a reader failure: 138 (401) damaged, 115 (402) read error, 936.
void reader_failure(int rc) {
  const char* name = g_localMap->in_name.c_str();
  if (rc == OMF_ERR_MEMORY)
    link_report(936);
  else if (rc == OMF_ERR_READ)
    link_report(115, name, nullptr, 402);
  else
    link_report(138, name, nullptr, 401);
}

void read_body() {
  LocalMap& m = *g_localMap;
  const uint8_t* body = nullptr;
  int type = 0;
  uint32_t length = 0;
  omf_set_generation(0);
  for (;;) {
    int rc = omf_read_record(m.in, &body, &type, &length);
    if (rc == OMF_ERR_EOF) {
      link_report(138, m.in_name.c_str(), nullptr, 403);
      return;
    }
    if (rc != OMF_OK) return reader_failure(rc);
    // Records ahead of the first 0x81 are skipped; reaching the end of the file before one is
    // reported with its own code, 403.
    if (type == 0x81) break;
  }
  void* header = nullptr;
  if (omf_parse_record(0x81, body, length, &header) == OMF_OK) omf_free_record(header, 0x81);

  bool any_debug = false;
  for (;;) {
    link_check_interrupt();
    int rc = omf_read_record(m.in, &body, &type, &length);
    if (rc != OMF_OK) {
      // Past the header only a 0xFF record ends the stream, so the end of the file counts as
      // damage here. The symbols already collected are still printed before the report.
      if (m.types) flush_pending();
      return reader_failure(rc == OMF_ERR_EOF ? OMF_ERR_MALFORMED : rc);
    }
    if (type == 0xFF) break;
    if (type < 0xB0) continue;
    if (type == OMF_REC_DEBUG_UNIT) {
      OmfDebugUnit* u = nullptr;
      rc = omf_parse_record_b2(body, length, &u);
      if (rc != OMF_OK) return reader_failure(rc);
      // Flushing must come before the module changes, because print_symbol takes the header and
      // the section addresses from the current module.
      if (m.types) flush_pending();
      // With -fill or -cs the load module's unit 0 is the linker's own;
      // the module table holds only the units of the inputs.
      bool generated = !g_link.relocatable() && (!g_link.opt.fill_texts.empty() || !g_link.opt.check_sum_texts.empty());
      m.module = static_cast<int>(u->unit) - (generated ? 1 : 0);
      // The header is only marked as due. A unit that prints no symbol therefore gets none.
      m.module_started = false;
      m.inside_function = false;
      omf_free_record(u, type);
      continue;
    }
    if (type == 0xB3) {
      OmfDebugNameArea* a = nullptr;
      rc = omf_parse_debug_name_area(body, length, &a);
      if (rc != OMF_OK) return reader_failure(rc);
      // Name areas are kept instead of being freed at once like the other records; write_local_map
      // releases them after the read.
      m.name_areas.push_back(a);
      continue;
    }
    if (type == OMF_REC_DEBUG_SYMBOL) {
      OmfDebugSymbol* d = nullptr;
      rc = omf_parse_debug_info(body, length, &d);
      if (rc != OMF_OK) return reader_failure(rc == OMF_ERR_GENERAL ? OMF_ERR_MALFORMED : rc);
      any_debug = true;
      take_symbol(*d);
      omf_free_record(d, type);
      continue;
    }
    if (type == OMF_REC_DEBUG_MEMBER_TYPE || type == OMF_REC_DEBUG_ARRAY || type == OMF_REC_DEBUG_POINTER ||
        type == OMF_REC_DEBUG_PARAMS || type == OMF_REC_DEBUG_CONFIG) {
      if (!m.types) continue;
      void* rec = nullptr;
      rc = omf_parse_record(type, body, length, &rec);
      if (rc != OMF_OK) return reader_failure(rc == OMF_ERR_GENERAL ? OMF_ERR_MALFORMED : rc);
      take_type_record(type, rec);
      omf_free_record(rec, type);
    }
  }
  if (m.types) flush_pending();
  // A module whose symbols were all filtered out does not get this message, since any_debug is set
  // for each symbol record parsed.
  if (!any_debug && !m.anything_printed) link_report(1351);
}

}  // namespace

void write_local_map() {
  MapRun run(kPhaseLocalMap, g_link.local_map_name, ".mps", "Local Symbol List", PageStyle::LocalMap);
  if (!run.opened()) return;
  LocalMap m;
  m.types = g_link.opt.local_map_extended;
  m.modules = map_module_table();
  m.in_name = g_link.output_name;
  bool readable = open_load_module_for_lists(m.in) == 0;
  g_localMap = &m;
  // The heading is padded so that "C" falls in the last column: at width 132 it is 75 characters,
  // 56 blanks and "C". The value and type titles start at columns 47 and 63, where print_symbol
  // puts the fields.
  g_page.heading = m.types ? " --- symbol ---                   -- kind --   --- val ---     --- type ---" +
                                 std::string(g_page.width - 76, ' ') + "C"
                           : " --- symbol ---                   -- kind --   --- val ---" +
                                 std::string(g_page.width - 59, ' ') + "C";
  if (run.first_page(m.modules)) {
    g_page.after_header = page_top;
    // If the load module can't be opened, the map still gets its first page with the module list.
    if (readable) read_body();
  }
  g_page.after_header = nullptr;
  // Both globals are reset before the function returns, because m is destroyed ahead of run, whose
  // destructor still works on the page.
  g_localMap = nullptr;
  if (m.in) std::fclose(m.in);
  // The last area stays: the reader's state still points into it.
  if (!m.name_areas.empty()) m.name_areas.pop_back();
  for (OmfDebugNameArea* a : m.name_areas) omf_free_record(a, 0xB3);
}

}  // namespace kzlink
