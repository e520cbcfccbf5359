// The fixture module writer of the engine's tests.
#include "fixture_module.h"

#include <cstring>

#include "kvomf/omf.h"

namespace {

// Builds a module file from a FixtureModule description by calling the omf writers in file order.
// Unit headers and texts are collected in a work file first, because the name area precedes them
// in the output. Each unit's debug records follow the same pattern with their own name area, and
// the position table is written twice, first as a placeholder. The omf writers keep state between
// calls, so everything runs between omf_init and omf_term. A nonzero rc makes the later write
// steps fall through to the common cleanup.
const char kStamp[] = "20240401093000";

// Appends the whole of one stream at the current position of the other. The seek is needed because
// the source has just been written: its position is at the end, and C requires a repositioning or
// flush between writing and reading.
bool copyAll(std::FILE* from, std::FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  // A zero from fread means either end of file or an error, and only ferror tells them apart.
  return !std::ferror(from);
}

int writeUnitHeader(std::FILE* f, const FixtureUnit& u, bool last, bool v3) {
  std::vector<const char*> names;
  // The header holds bare pointers into the unit's strings, so the unit must stay unchanged until
  // the header is written.
  for (const std::string& s : u.files) names.push_back(s.c_str());
  OmfUnitHeader h{};
  h.section_count = static_cast<uint32_t>(u.sections.size());
  h.unit_name = u.name.c_str();
  h.tool_tag = u.tool.c_str();
  // sizeof counts the terminating null, so the stamp is copied as a complete string.
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.name_count = static_cast<uint32_t>(names.size());
  h.names = names.data();
  int rc = omf_write_unit_header(f, &h);
  for (const FixtureSection& s : u.sections) {
    OmfSectionDef d{};
    d.address = d.full_address = s.address;
    d.size = s.size;
    d.alignment = 2;
    d.type = s.type;
    d.link = s.link;
    d.read = 1;
    d.execute = s.type == 0;
    d.init = 1;
    d.name = "P";
    if (!rc) rc = omf_write_section_def(f, &d);
  }
  (void)last;
  std::vector<std::tuple<std::string, uint8_t, uint8_t>> publics = u.publics;
  // Publics are derived only if the unit lists none. A symbol of kind 1 and storage 2 in a unit
  // whose tool starts with "CP" becomes {name, 1, 1}; with storage 4 the middle value is 2. Other
  // storages are left out.
  if (u.defaultPublics && publics.empty())
    for (const FixtureSymbol& s : u.symbols)
      if (s.kind <= 2 && (s.storage == 2 || s.storage == 4))
        publics.emplace_back(s.name, s.storage == 2 ? 1 : 2, u.tool.rfind("CP", 0) == 0 ? 1 : 0);
  std::vector<OmfGlobalSymbol> entries;
  // The entries point to the names in the local publics vector, which therefore must not change
  // before the list is written.
  for (const auto& [name, kind, cpp] : publics) entries.push_back(OmfGlobalSymbol{name.c_str(), kind, cpp});
  OmfGlobalSymbolList list{static_cast<uint32_t>(entries.size()), entries.empty() ? nullptr : entries.data()};
  if (!rc && v3) rc = omf_write_record_97(f, &list);
  return rc;
}

int writeSymbol(std::FILE* f, const FixtureSymbol& s) {
  OmfDebugLocation loc{};
  loc.storage = s.storage;
  loc.section = s.section;
  loc.value = s.offset;
  OmfDebugGlobal tag{s.storage};
  OmfDebugSymbol d{};
  d.kind = s.kind;
  d.type = s.type;
  d.name = s.name.c_str();
  // A symbol of kind 4 carries just its storage, while other kinds carry a full location; only one
  // of the two pointers is set.
  if (s.kind == 4) d.global = &tag;
  else d.location = &loc;
  int rc = omf_write_debug_info(f, &d);
  if (s.kind == 0) {
    // A symbol of kind 0 is followed at once by an opening and a closing record with nothing
    // between them, so its parameter list is empty.
    OmfDebugParams open{0, 0, 0}, close{1, 0, 0};
    if (!rc) rc = omf_write_record_d0(f, &open);
    if (!rc) rc = omf_write_record_d0(f, &close);
  }
  // This hook lets a test insert records of its own after the symbol and before any frame.
  if (!rc && s.after) rc = s.after(f);
  // A frame is a bracket: a record of kind 0 with the start and range, the register record, the
  // locals, then a record of kind 1. Locals go through writeSymbol again, so a local of kind 0
  // with a frame nests its own bracket inside.
  if (s.kind == 0 && s.frame && !rc) {
    OmfDebugConfig c{};
    c.kind = 0;
    c.form = 1;
    c.value = s.section;
    c.address = s.offset;
    c.byte = s.rangeByte;
    c.last_address = s.range;
    rc = omf_write_record_d2(f, &c);
    OmfDebugFunction regs{"R14", "R15", 8};
    if (!rc) rc = omf_write_record_d4(f, &regs);
    for (const FixtureSymbol& l : s.locals)
      if (!rc) rc = writeSymbol(f, l);
    OmfDebugConfig end{};
    end.kind = 1;
    if (!rc) rc = omf_write_record_d2(f, &end);
  }
  return rc;
}

int writeUnitDebug(std::FILE* f, const FixtureUnit& u) {
  int rc = u.prefix ? u.prefix(f) : 0;
  for (const FixtureSymbol& s : u.symbols)
    if (!rc) rc = writeSymbol(f, s);
  if (u.lines.empty() || rc) return rc;
  // Entries in file order, each group one file.
  std::vector<OmfLineEntry> entries;
  std::vector<OmfLineGroup> groups;
  // Walking the files in the outer loop keeps the entries of one file together, so each group
  // covers the next n entries. A file without lines gets no group, and a line whose file index is
  // out of range is dropped.
  for (uint32_t file = 0; file < u.files.size(); ++file) {
    uint32_t n = 0;
    for (const FixtureLine& l : u.lines)
      if (l.file == file) {
        entries.push_back(OmfLineEntry{file, l.line, l.section, l.offset, 0, 0, 0, 0, 0});
        ++n;
      }
    if (n) groups.push_back(OmfLineGroup{file, n});
  }
  // Ranks in offset order.
  for (size_t i = 0; i < entries.size(); ++i) {
    // The rank is the number of entries that sort before this one, with ties settled by index so
    // that no rank occurs twice. Offsets 8, 0, 8 get the ranks 1, 0, 2.
    uint32_t rank = 0;
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k].offset < entries[i].offset || (entries[k].offset == entries[i].offset && k < i)) ++rank;
    entries[i].position = rank;
  }
  OmfLineTable t{static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(groups.size()), 0xFFFFFFFFu,
                 entries.data(), groups.data()};
  return omf_write_record_d8(f, &t);
}

}  // namespace

bool writeFixtureModule(const FixtureModule& m, const std::string& path) {
  if (omf_init(4, 0, 1, 0) != 0) return false;
  const bool v3 = m.version == 3;
  std::FILE* units = std::tmpfile();
  std::FILE* debug = std::tmpfile();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  OmfModuleHeader h{};
  h.kind = OMF_MODULE_ABSOLUTE;
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.unit_count = static_cast<uint32_t>(m.units.size());
  h.info_present = 0xFFFFFFFFu;
  h.param1 = 8;
  h.address_width = 4;
  h.address_bits = 32;
  h.byte_order = 1;
  h.entry_flag = m.hasEntry ? 1 : 0;
  h.entry_unit = m.entryUnit;
  h.entry_section = m.entrySection;
  h.entry_offset = m.entryOffset;
  h.module_name = "fixture";
  h.cpu_name = m.cpu.c_str();
  uint32_t off = 0;
  // Becomes 1 if one of the files could not be opened, which skips the writing but still closes
  // those that were.
  int rc = !units || !debug || !out;
  // Names must be interned before the name area is written below.
  if (!rc) rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);
  for (size_t i = 0; i < m.units.size() && !rc; ++i)
    rc = writeUnitHeader(units, m.units[i], i + 1 == m.units.size(), v3);
  for (size_t i = 0; i < m.units.size() && !rc; ++i)
    for (const FixtureText& t : m.units[i].texts) {
      if (!rc) rc = omf_write_record_a0(units, static_cast<uint32_t>(i), t.section, 0);
      if (!rc) rc = omf_write_text(units, t.address, static_cast<uint32_t>(t.bytes.size()), t.bytes.data());
    }
  OmfFileHeader fh{m.version, m.level, 5, {3, 2, 3, 7, 0, 0}};
  if (!rc) rc = omf_write_file_header_v2(out, &fh);
  if (!rc) rc = omf_write_name_area(out);
  if (!rc) rc = omf_write_module_header(out, &h);
  if (!rc && !copyAll(units, out)) rc = 1;
  if (!rc) rc = omf_write_record_b0(out);
  // A unit without debug records keeps this value in the table.
  std::vector<uint32_t> positions(m.units.size(), 0xFFFFFFFFu);
  // Remembered so that the table can be overwritten in place once the positions are known.
  const long table = std::ftell(out);
  if (!rc) rc = omf_write_record_b1(out, static_cast<uint32_t>(positions.size()), positions.data());
  // Each unit's debug records with a debug-name area of its own: the
  // records go to a work file first, which fills the area.
  for (size_t i = 0; i < m.units.size() && !rc; ++i) {
    if (!m.units[i].debug) continue;
    std::FILE* records = std::tmpfile();
    if (!records) rc = 1;
    // Closing the previous area first keeps one unit's debug names out of the next unit's area.
    omf_close_debug_name_area();
    if (!rc) rc = omf_open_debug_name_area();
    if (!rc) rc = writeUnitDebug(records, m.units[i]);
    // Taken before the unit's first debug record goes out, so the position is where that record
    // starts.
    positions[i] = static_cast<uint32_t>(std::ftell(out));
    if (!rc) rc = omf_write_record_b2(out, static_cast<uint32_t>(i), m.units[i].maxType);
    if (!rc) rc = omf_write_debug_name_area(out);
    if (!rc && !copyAll(records, out)) rc = 1;
    if (records) std::fclose(records);
  }
  // The table again, now with the positions (same length).
  if (!rc && m.positions) {
    // The stream has to return to the end afterwards, or the end record would overwrite the debug
    // records.
    const long end = std::ftell(out);
    if (std::fseek(out, table, SEEK_SET) != 0) rc = 1;
    if (!rc) rc = omf_write_record_b1(out, static_cast<uint32_t>(positions.size()), positions.data());
    if (!rc && std::fseek(out, end, SEEK_SET) != 0) rc = 1;
  }
  if (!rc) rc = omf_write_end(out);
  if (units) std::fclose(units);
  if (debug) std::fclose(debug);
  // Closing flushes buffered data, so a failure here means an incomplete file and counts as an
  // error.
  if (out && std::fclose(out) != 0) rc = 1;
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  return rc == 0;
}
