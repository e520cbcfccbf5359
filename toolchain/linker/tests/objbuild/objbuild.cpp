// Writes test objects, load modules and libraries with the KvOMF writers;
// see kzobjbuild/objbuild.h.
#include "kzobjbuild/objbuild.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "kvomf/omf.h"

namespace kzobj {

namespace {

const char kStamp[] = "20240401093000";

Bytes stream_bytes(std::FILE* f) {
  Bytes out;
  std::fflush(f);
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::rewind(f);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (!out.empty() && std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  return out;
}

void put32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

void pad16(Bytes& b) {
  while (b.size() % 16) b.push_back(0);
}

// The records of one unit after the module header, text excluded.
int write_unit_records(std::FILE* f, const Module& m, const Unit& u) {
  std::vector<std::string> files = u.files.empty() ? std::vector<std::string>{u.name + ".asm"} : u.files;
  if (u.no_files) files.clear();
  std::vector<const char*> names;
  for (const std::string& s : files) names.push_back(s.c_str());
  OmfUnitHeader h{};
  h.kind = u.kind;
  h.section_count = static_cast<uint32_t>(u.sections.size());
  h.extref_count = static_cast<uint32_t>(u.refs.size());
  h.extdef_count = static_cast<uint32_t>(u.defs.size());
  h.unit_name = u.name.c_str();
  h.tool_tag = u.tool_tag.c_str();
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.name_count = static_cast<uint32_t>(names.size());
  h.names = names.data();
  int rc = omf_write_unit_header(f, &h);

  for (const Section& s : u.sections) {
    if (rc) return rc;
    OmfSectionDef d{};
    d.kind = s.kind;
    d.address = s.address;
    d.full_address = s.address;
    d.open_size = s.open_size;
    d.size = s.size;
    d.alignment = s.alignment;
    d.type = s.type;
    d.link = s.link;
    d.read = s.read;
    d.write = s.write;
    d.execute = s.execute;
    d.init = s.init;
    d.name = s.name.c_str();
    rc = omf_write_section_def(f, &d);
  }
  if (!rc && !u.refs.empty()) {
    std::vector<OmfExtRef> refs;
    for (const ExtRef& r : u.refs) refs.push_back({r.kind, r.name.c_str()});
    OmfExtRefList list{static_cast<uint32_t>(refs.size()), refs.data()};
    rc = omf_write_extref_list(f, &list);
  }
  if (!rc && !u.defs.empty()) {
    std::vector<OmfExtDef> defs;
    for (const ExtDef& d : u.defs)
      defs.push_back({d.kind, d.section, d.value, d.sign, static_cast<uint8_t>(d.constant.size()),
                      d.constant.empty() ? nullptr : d.constant.data(), d.name.c_str()});
    OmfExtDefList list{static_cast<uint32_t>(defs.size()), defs.data(), nullptr};
    rc = omf_write_extdef_list(f, &list);
  }
  if (!rc && m.version == 3) {
    OmfGlobalSymbolList globals{0, nullptr};
    rc = omf_write_record_97(f, &globals);
  }
  return rc;
}

int write_text_records(std::FILE* f, uint32_t unit, uint32_t section, const Section& s) {
  if (s.text.empty()) return 0;
  int rc = omf_write_record_a0(f, unit, section, 0);
  if (!rc) rc = omf_write_text(f, 0, static_cast<uint32_t>(s.text.size()), s.text.data());
  if (rc || s.fixups.empty()) return rc;
  std::deque<OmfFixupTerm> terms;
  std::deque<OmfFixup> entries;
  for (const Fixup& x : s.fixups) {
    OmfFixupTerm* first = nullptr;
    OmfFixupTerm** link = &first;
    for (const FixupPart& p : x.parts) {
      terms.push_back({nullptr, p.offset, p.width});
      *link = &terms.back();
      link = &terms.back().next;
    }
    OmfFixup e{};
    e.terms_minus1 = static_cast<uint8_t>(x.parts.empty() ? 0 : x.parts.size() - 1);
    e.check_mode = x.check_mode;
    e.address = x.address;
    e.terms = first;
    e.line = x.line;
    e.expr_length = static_cast<uint32_t>(x.expression.size());
    e.expr = x.expression.data();
    entries.push_back(e);
  }
  for (size_t i = 0; i + 1 < entries.size(); ++i) entries[i].next = &entries[i + 1];
  return omf_write_fixups(f, &entries.front(), static_cast<uint32_t>(entries.size()));
}

bool copy_stream(std::FILE* from, std::FILE* to) {
  std::rewind(from);
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return true;
}

}  // namespace

// ---- Description helpers -------------------------------------------------------

Section& Unit::section(const std::string& name, uint8_t type, uint32_t size, uint32_t alignment) {
  Section& s = sections.emplace_back();
  s.name = name;
  s.type = type;
  s.size = size;
  s.alignment = alignment;
  s.write = (type == kData || type == kStack || type == kIo) ? 1 : 0;
  s.execute = type == kCode ? 1 : 0;
  return s;
}

Section& Unit::absolute(const std::string& name, uint8_t type, uint32_t address, uint32_t size) {
  Section& s = section(name, type, size);
  s.kind = 0;
  s.address = address;
  return s;
}

Unit& Unit::define(const std::string& name, uint32_t section, uint32_t value, uint8_t kind) {
  ExtDef d;
  d.name = name;
  d.kind = kind;
  d.section = section;
  d.value = value;
  defs.push_back(d);
  return *this;
}

Unit& Unit::define_constant(const std::string& name, const Bytes& constant, uint8_t sign) {
  ExtDef d;
  d.name = name;
  d.kind = 3;
  d.sign = sign;
  d.constant = constant;
  defs.push_back(d);
  return *this;
}

Unit& Unit::refer(const std::string& name, uint8_t kind) {
  refs.push_back({name, kind});
  return *this;
}

Unit& Module::unit(const std::string& unit_name) {
  Unit& u = units.emplace_back();
  u.name = unit_name;
  return u;
}

Module object(const std::string& name) {
  Module m;
  m.name = name;
  m.unit(name);
  return m;
}

// ---- Modules --------------------------------------------------------------------

Bytes write_module(const Module& m) {
  Bytes result;
  if (omf_init(4, 0, 1, 0) != OMF_OK) return result;
  std::FILE* mid = std::tmpfile();
  std::FILE* out = std::tmpfile();
  int rc = mid && out ? OMF_OK : OMF_ERR_WORK_FILE;

  OmfModuleHeader h{};
  h.kind = m.kind;
  h.sub_kind = m.sub_kind;
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.unit_count = static_cast<uint32_t>(m.units.size());
  h.info_present = m.kind <= 1 ? 0xFFFFFFFFu : 0;
  std::memcpy(h.info, m.info, sizeof h.info);
  h.param1 = m.params[0];
  h.bank_mode = m.params[1];
  h.address_width = m.params[2];
  h.address_bits = m.params[3];
  h.param5 = m.params[4];
  h.bank_shift = m.params[5];
  h.byte_order = m.params[6];
  h.param8 = m.params[7];
  h.param9 = m.params[8];
  if (m.entry) {
    h.entry_flag = 1;
    h.entry_unit = m.entry->unit;
    h.entry_section = m.entry->section;
    h.entry_offset = m.entry->offset;
  }
  h.module_name = m.name.c_str();
  h.cpu_name = m.cpu.c_str();
  uint32_t off = 0;
  // The module header follows the name area: its names go in first.
  if (!rc) rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);

  std::vector<const char*> libs;
  for (const std::string& l : m.libraries) libs.push_back(l.c_str());
  if (!rc && !libs.empty()) {
    OmfNameList list{static_cast<uint32_t>(libs.size()), libs.data()};
    rc = omf_write_record_85(mid, &list);
  }
  for (const Unit& u : m.units)
    if (!rc) rc = write_unit_records(mid, m, u);
  for (uint32_t ui = 0; ui < m.units.size(); ++ui)
    for (uint32_t si = 0; si < m.units[ui].sections.size(); ++si)
      if (!rc) rc = write_text_records(mid, ui, si, m.units[ui].sections[si]);
  if (!rc) rc = omf_write_end(mid);

  OmfFileHeader fh{m.version, m.level, m.revision, {}};
  std::memcpy(fh.producer, m.producer, sizeof fh.producer);
  if (!rc) rc = omf_write_file_header_v2(out, &fh);
  if (!rc) rc = omf_write_name_area(out);
  if (!rc) rc = omf_write_module_header(out, &h);
  if (!rc && !copy_stream(mid, out)) rc = OMF_ERR_WRITE;
  if (!rc) result = stream_bytes(out);
  if (mid) std::fclose(mid);
  if (out) std::fclose(out);
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  return result;
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool write_file(const std::string& path, const Module& m) {
  Bytes b = write_module(m);
  return !b.empty() && write_bytes(path, b);
}

// ---- Libraries ------------------------------------------------------------------

Bytes frame(int type, const Bytes& body, int length_width) {
  Bytes r;
  r.push_back(static_cast<uint8_t>(type));
  uint32_t total = static_cast<uint32_t>(length_width + body.size() + 2);
  for (int i = length_width - 1; i >= 0; --i) r.push_back(static_cast<uint8_t>(total >> (8 * i)));
  r.insert(r.end(), body.begin(), body.end());
  uint8_t sum = 0;
  for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
  r.push_back(static_cast<uint8_t>(~sum));
  return r;
}

std::vector<Member> members(const std::vector<Module>& modules) {
  std::vector<Member> out;
  for (const Module& m : modules) out.push_back({m, {}});
  return out;
}

Bytes write_library(const std::vector<Member>& input, const LibraryLayout& layout) {
  struct Item {
    std::string name;
    Bytes content;  // without the end record
    std::vector<std::string> publics;
  };
  std::vector<Item> items;
  for (const Member& m : input) {
    Item it{m.module.name, write_module(m.module), m.publics};
    if (it.content.size() >= 6) it.content.resize(it.content.size() - 6);  // the end record follows anew
    if (it.publics.empty())
      for (const Unit& u : m.module.units)
        for (const ExtDef& d : u.defs) it.publics.push_back(d.name);
    items.push_back(std::move(it));
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
  std::map<std::string, uint32_t> dictionary;  // std::string order is byte order
  for (uint32_t i = 0; i < items.size(); ++i)
    for (const std::string& p : items[i].publics) dictionary.emplace(p, i);

  const Bytes end_record = {0xFF, 0x00, 0x00, 0x00, 0x06, 0xFA};
  auto padded = [](size_t n) { return (n + 15) / 16 * 16; };
  size_t header_len = 49 + layout.cpu.size();
  size_t dir_len = 6;
  for (const Item& it : items) dir_len += 31 + it.name.size();
  size_t dict_len = 6;
  for (const auto& [name, index] : dictionary) dict_len += 8 + name.size();
  size_t dict_offset = dictionary.empty() ? 0 : padded(header_len) + padded(dir_len);
  size_t offset = padded(header_len) + padded(dir_len) + padded(dict_len);

  Bytes members_area;
  std::vector<uint32_t> offsets, sizes;
  for (const Item& it : items) {
    offsets.push_back(static_cast<uint32_t>(offset + members_area.size()));
    members_area.insert(members_area.end(), it.content.begin(), it.content.end());
    members_area.insert(members_area.end(), end_record.begin(), end_record.end());
    sizes.push_back(static_cast<uint32_t>(it.content.size() + end_record.size()));
    pad16(members_area);
  }

  std::string stamp = layout.stamp;
  stamp.resize(14, ' ');
  Bytes header;
  header.push_back(layout.version);
  put_text(header, stamp);
  put_text(header, stamp);
  put32(header, static_cast<uint32_t>(items.size()));
  put32(header, static_cast<uint32_t>(dictionary.size()));
  put32(header, static_cast<uint32_t>(dict_offset));
  put32(header, static_cast<uint32_t>(layout.cpu.size()));
  put_text(header, layout.cpu);

  Bytes file = frame(0xE0, header, 2);
  pad16(file);
  if (!items.empty()) {
    Bytes dir;
    for (uint32_t i = 0; i < items.size(); ++i) {
      put_text(dir, stamp);
      dir.push_back(0x00);
      put32(dir, offsets[i]);
      put32(dir, sizes[i]);
      uint32_t count = 0;
      for (const auto& [name, index] : dictionary) count += index == i;
      put32(dir, count);
      put32(dir, static_cast<uint32_t>(items[i].name.size()));
      put_text(dir, items[i].name);
    }
    Bytes rec = frame(0xE2, dir, 4);
    file.insert(file.end(), rec.begin(), rec.end());
  }
  pad16(file);
  file.resize(padded(header_len) + padded(dir_len), 0);
  if (!dictionary.empty()) {
    Bytes dict;
    for (const auto& [name, index] : dictionary) {
      put32(dict, index);
      put32(dict, static_cast<uint32_t>(name.size()));
      put_text(dict, name);
    }
    Bytes rec = frame(0xE4, dict, 4);
    file.insert(file.end(), rec.begin(), rec.end());
  }
  file.resize(offset, 0);
  file.insert(file.end(), members_area.begin(), members_area.end());
  const Bytes library_end = {0xEF, 0x00, 0x00, 0x00, 0x06, 0x0A};
  file.insert(file.end(), library_end.begin(), library_end.end());
  return file;
}

bool write_library_file(const std::string& path, const std::vector<Member>& members, const LibraryLayout& layout) {
  return write_bytes(path, write_library(members, layout));
}

// ---- Fixup expressions ------------------------------------------------------------

Bytes expr_section(uint32_t index) {
  Bytes b{0x00};
  put32(b, index);
  return b;
}

Bytes expr_extref(uint32_t index) {
  Bytes b{0x02};
  put32(b, index);
  return b;
}

Bytes expr_constant(int32_t value) {
  Bytes b{0x03, 1, 4};
  put32(b, static_cast<uint32_t>(value));
  return b;
}

Bytes expr_end() { return {0xFF}; }

}  // namespace kzobj
