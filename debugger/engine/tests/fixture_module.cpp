// The fixture module writer of the engine's tests.
#include "fixture_module.h"

#include <cstring>

#include "kvomf/omf.h"

namespace {

const char kStamp[] = "20240401093000";

bool copyAll(std::FILE* from, std::FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return !std::ferror(from);
}

int writeUnitHeader(std::FILE* f, const FixtureUnit& u, bool last, bool v3) {
  std::vector<const char*> names;
  for (const std::string& s : u.files) names.push_back(s.c_str());
  OmfUnitHeader h{};
  h.section_count = static_cast<uint32_t>(u.sections.size());
  h.unit_name = u.name.c_str();
  h.tool_tag = u.tool.c_str();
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
    d.read = 1;
    d.execute = s.type == 0;
    d.init = 1;
    d.name = "P";
    if (!rc) rc = omf_write_section_def(f, &d);
  }
  (void)last;
  OmfGlobalSymbolList none{};
  if (!rc && v3) rc = omf_write_record_97(f, &none);
  return rc;
}

int writeUnitDebug(std::FILE* f, const FixtureUnit& u) {
  int rc = 0;
  for (const FixtureSymbol& s : u.symbols) {
    OmfDebugLocation loc{};
    loc.storage = s.storage;
    loc.section = s.section;
    loc.value = s.offset;
    OmfDebugSymbol d{};
    d.kind = s.kind;
    d.type = s.type;
    d.name = s.name.c_str();
    d.location = &loc;
    if (!rc) rc = omf_write_debug_info(f, &d);
  }
  if (u.lines.empty() || rc) return rc;
  // Entries in file order, each group one file.
  std::vector<OmfLineEntry> entries;
  std::vector<OmfLineGroup> groups;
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
  h.cpu_name = "VA20";
  uint32_t off = 0;
  int rc = !units || !debug || !out;
  if (!rc) rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);
  for (size_t i = 0; i < m.units.size() && !rc; ++i)
    rc = writeUnitHeader(units, m.units[i], i + 1 == m.units.size(), v3);
  for (size_t i = 0; i < m.units.size() && !rc; ++i)
    for (const FixtureText& t : m.units[i].texts) {
      if (!rc) rc = omf_write_record_a0(units, static_cast<uint32_t>(i), t.section, 0);
      if (!rc) rc = omf_write_text(units, t.address, static_cast<uint32_t>(t.bytes.size()), t.bytes.data());
    }
  std::vector<std::FILE*> debugs;
  for (size_t i = 0; i < m.units.size() && !rc; ++i) {
    debugs.push_back(std::tmpfile());
    if (!debugs.back()) rc = 1;
    if (!rc && m.units[i].debug) rc = writeUnitDebug(debugs.back(), m.units[i]);
  }
  OmfFileHeader fh{m.version, m.level, 5, {3, 2, 3, 7, 0, 0}};
  if (!rc) rc = omf_write_file_header_v2(out, &fh);
  if (!rc) rc = omf_write_name_area(out);
  if (!rc) rc = omf_write_module_header(out, &h);
  if (!rc && !copyAll(units, out)) rc = 1;
  if (!rc) rc = omf_write_record_b0(out);
  std::vector<uint32_t> positions(m.units.size(), 0xFFFFFFFFu);
  if (!rc) rc = omf_write_record_b1(out, static_cast<uint32_t>(positions.size()), positions.data());
  bool named = false;
  for (size_t i = 0; i < m.units.size() && !rc; ++i) {
    if (!m.units[i].debug) continue;
    rc = omf_write_record_b2(out, static_cast<uint32_t>(i), 0);
    if (!rc && !named) rc = omf_write_debug_name_area(out);
    named = true;
    if (!rc && !copyAll(debugs[i], out)) rc = 1;
  }
  if (!rc) rc = omf_write_end(out);
  for (std::FILE* d : debugs)
    if (d) std::fclose(d);
  if (units) std::fclose(units);
  if (debug) std::fclose(debug);
  if (out && std::fclose(out) != 0) rc = 1;
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  return rc == 0;
}
