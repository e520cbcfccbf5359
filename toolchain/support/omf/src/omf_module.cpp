// File, module, unit, section and symbol records: decoders of both
// generations and the generation-2 writers.
#include <cstdlib>
#include <cstring>
#include <new>

#include "omf_internal.h"

using namespace omf_detail;

namespace {

// Frees a decoded structure and returns the reader's failure code.
template <typename T>
int fail_with(BodyReader& r, T* rec, int type) {
  omf_free_record(rec, type);
  return r.status();
}

uint32_t version_number(const uint8_t* two) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(two[0] - '0')) << 8) |
         static_cast<uint8_t>(two[1] - '0');
}

void put_version(BodyBuilder& b, uint32_t v) {
  b.u8(static_cast<uint8_t>(((v >> 8) & 0xFF) + '0'));
  b.u8(static_cast<uint8_t>((v & 0xFF) + '0'));
}

void read_stamp(BodyReader& r, char* stamp) {
  const uint8_t* p = r.bytes(14);
  if (p) std::memcpy(stamp, p, 14);
  stamp[14] = '\0';
}

void put_stamp(BodyBuilder& b, const char* stamp) {
  // Exactly 14 characters; a shorter stamp is padded with '0'.
  uint8_t out[14];
  size_t n = strnlen(stamp, 14);
  std::memset(out, '0', sizeof out);
  std::memcpy(out, stamp, n);
  b.bytes(out, sizeof out);
}

uint32_t shifted_bank(uint32_t bank) {
  int shift = state().bank_shift;
  return shift >= 0 && shift < 32 ? bank << shift : 0;
}

// Names of a name list (u32 offsets or generation-1 inline names).
const char** read_names(BodyReader& r, uint32_t count, bool inline_names) {
  if (!r.fits(count, inline_names ? 1 : 4)) return nullptr;
  auto** names = static_cast<const char**>(alloc_array(count, sizeof(char*)));
  if (!names) {
    r.fail(OMF_ERR_MEMORY);
    return nullptr;
  }
  for (uint32_t i = 0; i < count && r.ok(); ++i) names[i] = inline_names ? r.inline_name() : r.name();
  return names;
}

template <typename T>
T* new_record(BodyReader& r) {
  T* rec = static_cast<T*>(alloc_zeroed(sizeof(T)));
  if (!rec) r.fail(OMF_ERR_MEMORY);
  return rec;
}

}  // namespace

// ---- File header ---------------------------------------------------------------

int omf_parse_file_header_v1(const uint8_t* body, uint32_t length, OmfFileHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  const uint8_t* p = r.bytes(6);
  if (!r.ok()) return r.status();
  auto* h = static_cast<OmfFileHeader*>(alloc_zeroed(sizeof(OmfFileHeader)));
  if (!h) return OMF_ERR_MEMORY;
  std::memcpy(h->producer, p, 6);
  State& s = state();
  if (s.generation == 0) s.generation = 1;
  s.format_version = s.level = s.revision = 0;
  *out = h;
  return OMF_OK;
}

int omf_parse_file_header_v2(const uint8_t* body, uint32_t length, OmfFileHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  const uint8_t* p = r.bytes(12);
  if (!r.ok()) return r.status();
  auto* h = static_cast<OmfFileHeader*>(alloc_zeroed(sizeof(OmfFileHeader)));
  if (!h) return OMF_ERR_MEMORY;
  h->version = version_number(p);
  h->level = version_number(p + 2);
  h->revision = version_number(p + 4);
  std::memcpy(h->producer, p + 6, 6);
  State& s = state();
  if (s.generation == 0) s.generation = 2;
  s.format_version = h->version;
  s.level = h->level;
  s.revision = h->revision;
  *out = h;
  return OMF_OK;
}

int omf_write_file_header_v2(std::FILE* f, const OmfFileHeader* h) {
  BodyBuilder b;
  put_version(b, h->version);
  put_version(b, h->level);
  put_version(b, h->revision);
  b.bytes(h->producer, 6);
  int rc = b.write(f, 0x81);
  if (rc == OMF_OK) {
    State& s = state();
    s.format_version = h->version;
    s.level = h->level;
    s.revision = h->revision;
  }
  return rc;
}

// ---- Module header -------------------------------------------------------------

namespace {

void read_params(BodyReader& r, OmfModuleHeader* h) {
  h->param1 = r.u8();
  h->bank_mode = r.u8();
  h->address_width = r.u8();
  h->address_bits = r.u8();
  h->param5 = r.u8();
  h->bank_shift = r.u8();
  h->byte_order = r.u8();
  h->param8 = r.u8();
  h->param9 = r.u8();
}

// The following records decode with the module's own parameters.
void take_params(const OmfModuleHeader* h) {
  State& s = state();
  s.bank_mode = h->bank_mode;
  s.address_width = h->address_width;
  s.bank_shift = h->bank_shift;
}

// Addresses are 1 to 4 bytes wide; a header of another width would make
// every later address field (and count of them) meaningless.
bool valid_width(const OmfModuleHeader* h) { return h->address_width >= 1 && h->address_width <= 4; }

bool has_info(uint8_t kind) { return kind == OMF_MODULE_ABSOLUTE || kind == OMF_MODULE_RELOCATABLE; }

}  // namespace

int omf_parse_module_header(const uint8_t* body, uint32_t length, OmfModuleHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* h = new_record<OmfModuleHeader>(r);
  if (!h) return r.status();
  h->kind = r.u8();
  h->sub_kind = r.u8();
  read_stamp(r, h->stamp);
  h->unit_count = r.be32();
  for (uint8_t& v : h->version_bytes) v = r.u8();
  if (has_info(h->kind)) {
    h->info_present = 0xFFFFFFFFu;
    for (uint8_t& v : h->info) v = r.u8();
  }
  read_params(r, h);
  if (r.ok() && !valid_width(h)) {
    omf_free_record(h, 0x84);
    return OMF_ERR_MALFORMED;
  }
  h->entry_flag = r.u8();
  if (h->entry_flag == 1) {
    h->entry_unit = r.be32();
    h->entry_section = r.be32();
    h->entry_offset = r.be(h->address_width);
  }
  h->further = r.u8();
  h->module_name = r.name();
  h->cpu_name = r.name();
  if (!r.ok()) return fail_with(r, h, 0x84);
  take_params(h);
  *out = h;
  return OMF_OK;
}

int omf_parse_module_header_v1(const uint8_t* body, uint32_t length, OmfModuleHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* h = new_record<OmfModuleHeader>(r);
  if (!h) return r.status();
  h->kind = r.u8();
  h->sub_kind = r.u8();
  read_stamp(r, h->stamp);
  h->unit_count = r.be16();
  const uint8_t* v = r.bytes(2);
  if (v) h->format_version = version_number(v);
  v = r.bytes(2);
  if (v) h->revision = version_number(v);
  if (has_info(h->kind)) {
    h->info_present = 0xFFFFFFFFu;
    h->info_name = r.inline_name();
    h->info_byte = r.u8();
  }
  read_params(r, h);
  if (r.ok() && !valid_width(h)) {
    omf_free_record(h, 0x04);
    return OMF_ERR_MALFORMED;
  }
  h->entry_flag = r.u8();
  if (h->entry_flag == 1) {
    h->entry_unit = r.be16();
    h->entry_section = r.be16();
    h->entry_offset = r.be(h->address_width);
  }
  h->further = r.u8();
  h->module_name = r.inline_name();
  h->cpu_name = r.inline_name();
  if (!r.ok()) return fail_with(r, h, 0x04);
  take_params(h);
  *out = h;
  return OMF_OK;
}

int omf_write_module_header(std::FILE* f, const OmfModuleHeader* h) {
  BodyBuilder b;
  b.u8(h->kind);
  b.u8(h->sub_kind);
  put_stamp(b, h->stamp);
  b.be32(h->unit_count);
  b.bytes(h->version_bytes, 4);
  if (h->info_present) b.bytes(h->info, 5);
  const uint8_t params[9] = {h->param1, h->bank_mode, h->address_width, h->address_bits, h->param5,
                             h->bank_shift, h->byte_order, h->param8, h->param9};
  b.bytes(params, 9);
  b.u8(h->entry_flag);
  if (h->entry_flag == 1) {
    b.be32(h->entry_unit);
    b.be32(h->entry_section);
    b.be(h->entry_offset, h->address_width);
  }
  b.u8(h->further);
  b.name(h->module_name);
  b.name(h->cpu_name);
  return b.write(f, 0x84);
}

// ---- Name list and named value list --------------------------------------------

namespace {

int parse_name_list(const uint8_t* body, uint32_t length, OmfNameList** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* l = new_record<OmfNameList>(r);
  if (!l) return r.status();
  l->count = gen1 ? r.be16() : r.be32();
  l->names = read_names(r, l->count, gen1);
  if (!r.ok()) return fail_with(r, l, 0x85);
  *out = l;
  return OMF_OK;
}

int parse_value_list(const uint8_t* body, uint32_t length, OmfNamedValueList** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* l = new_record<OmfNamedValueList>(r);
  if (!l) return r.status();
  l->name = gen1 ? r.inline_name() : r.name();
  l->flag = r.u8();
  uint32_t value = r.wvalue();
  l->value = l->flag == 1 ? 0 : value;
  l->count = gen1 ? r.be16() : r.be32();
  if (r.fits(l->count, gen1 ? 4 : 8)) {
    l->pairs = static_cast<OmfValuePair*>(alloc_array(l->count, sizeof(OmfValuePair)));
    if (!l->pairs) r.fail(OMF_ERR_MEMORY);
    for (uint32_t i = 0; i < l->count && r.ok(); ++i) {
      if (gen1) {
        l->pairs[i].first = r.be16();
        r.skip(2);
      } else {
        l->pairs[i].first = r.be32();
        l->pairs[i].second = r.be32();
      }
    }
  }
  if (!r.ok()) return fail_with(r, l, 0x86);
  *out = l;
  return OMF_OK;
}

}  // namespace

int omf_parse_record_85(const uint8_t* body, uint32_t length, OmfNameList** out) {
  return parse_name_list(body, length, out, false);
}
int omf_parse_record_05(const uint8_t* body, uint32_t length, OmfNameList** out) {
  return parse_name_list(body, length, out, true);
}
int omf_parse_record_86(const uint8_t* body, uint32_t length, OmfNamedValueList** out) {
  return parse_value_list(body, length, out, false);
}
int omf_parse_record_06(const uint8_t* body, uint32_t length, OmfNamedValueList** out) {
  return parse_value_list(body, length, out, true);
}

int omf_write_record_85(std::FILE* f, const OmfNameList* l) {
  BodyBuilder b;
  b.be32(l->count);
  for (uint32_t i = 0; i < l->count; ++i) b.name(l->names[i]);
  return b.write(f, 0x85);
}

int omf_write_record_86(std::FILE* f, const OmfNamedValueList* l) {
  BodyBuilder b;
  b.name(l->name);
  b.u8(l->flag);
  b.wvalue(l->flag == 1 ? 0 : l->value);
  b.be32(l->count);
  for (uint32_t i = 0; i < l->count; ++i) {
    b.be32(l->pairs[i].first);
    b.be32(l->pairs[i].second);
  }
  return b.write(f, 0x86);
}

// ---- Unit header ---------------------------------------------------------------

int omf_parse_unit_header(const uint8_t* body, uint32_t length, OmfUnitHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* h = new_record<OmfUnitHeader>(r);
  if (!h) return r.status();
  h->kind = r.u8();
  h->section_count = r.be32();
  h->extref_count = r.be32();
  h->extdef_count = r.be32();
  h->unit_name = r.name();
  h->tool_tag = r.name();
  read_stamp(r, h->stamp);
  h->byte35 = r.u8();
  uint8_t b36 = r.u8();
  h->flag = b36 >> 7;
  h->value7 = b36 & 0x7F;
  for (uint8_t& v : h->bytes5) v = r.u8();
  h->name_count = r.be32();
  h->names = read_names(r, h->name_count, false);
  if (!r.ok()) return fail_with(r, h, 0x90);
  state().unit_extref_count = h->extref_count;
  state().unit_extdef_count = h->extdef_count;
  *out = h;
  return OMF_OK;
}

int omf_parse_unit_header_v1(const uint8_t* body, uint32_t length, OmfUnitHeader** out) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* h = new_record<OmfUnitHeader>(r);
  if (!h) return r.status();
  h->kind = r.u8();
  h->section_count = r.be16();
  h->extref_count = r.be16();
  h->extdef_count = r.be16();
  h->unit_name = r.inline_name();
  h->tool_tag = r.inline_name();
  read_stamp(r, h->stamp);
  h->byte35 = r.u8();
  uint8_t b36 = r.u8();
  h->flag = b36 >> 7;
  h->value7 = b36 & 0x7F;
  h->bytes5[0] = r.u8();
  h->name_count = r.be16();
  h->names = read_names(r, h->name_count, true);
  if (!r.ok()) return fail_with(r, h, 0x10);
  state().unit_extref_count = h->extref_count;
  state().unit_extdef_count = h->extdef_count;
  *out = h;
  return OMF_OK;
}

int omf_write_unit_header(std::FILE* f, const OmfUnitHeader* h) {
  BodyBuilder b;
  b.u8(h->kind);
  b.be32(h->section_count);
  b.be32(h->extref_count);
  b.be32(h->extdef_count);
  b.name(h->unit_name);
  b.name(h->tool_tag);
  put_stamp(b, h->stamp);
  b.u8(h->byte35);
  b.u8(static_cast<uint8_t>((h->flag == 1 ? 0x80 : 0) | (h->value7 & 0x7F)));
  b.bytes(h->bytes5, 5);
  b.be32(h->name_count);
  for (uint32_t i = 0; i < h->name_count; ++i) b.name(h->names[i]);
  int rc = b.write(f, 0x90);
  if (rc == OMF_OK && h->tool_tag) {
    const char* t = h->tool_tag;
    if (std::strncmp(t, "A_", 2) == 0 || std::strncmp(t, "C_", 2) == 0) state().unit_language = 0;
    else if (std::strncmp(t, "CP", 2) == 0) state().unit_language = 1;
  }
  return rc;
}

// ---- Section definition --------------------------------------------------------

namespace {

void split_section_bytes(OmfSectionDef* s, uint8_t type_byte, uint8_t attr) {
  s->type = type_byte >> 4;
  s->link = type_byte & 0x0F;
  s->read = (attr >> 6) & 3;
  s->write = (attr >> 4) & 3;
  s->execute = (attr >> 2) & 3;
  s->init = attr & 3;
}

int parse_section(const uint8_t* body, uint32_t length, OmfSectionDef** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* s = new_record<OmfSectionDef>(r);
  if (!s) return r.status();
  auto value = [&]() { return gen1 ? r.wvalue() : r.fixed(); };
  s->kind = r.u8();
  if (state().bank_mode == 1) s->bank = value();
  s->address = value();
  s->full_address = s->address + shifted_bank(s->bank);
  s->open_size = r.u8();
  if (!gen1 || s->open_size != 1) s->size = value();
  if (gen1 && s->open_size == 1) s->size = 0;
  s->alignment = value();
  uint8_t type_byte = r.u8();
  uint8_t attr = r.u8();
  split_section_bytes(s, type_byte, attr);
  s->name = gen1 ? r.inline_name() : r.name();
  if (!r.ok()) return fail_with(r, s, 0x92);
  *out = s;
  return OMF_OK;
}

}  // namespace

int omf_parse_section_def(const uint8_t* body, uint32_t length, OmfSectionDef** out) {
  return parse_section(body, length, out, false);
}
int omf_parse_section_def_v1(const uint8_t* body, uint32_t length, OmfSectionDef** out) {
  return parse_section(body, length, out, true);
}

int omf_write_section_def(std::FILE* f, const OmfSectionDef* s) {
  BodyBuilder b;
  b.u8(s->kind);
  if (state().bank_mode == 1) b.fixed(s->bank);
  b.fixed(s->address);
  b.u8(s->open_size);
  b.fixed(s->open_size == 1 ? 0 : s->size);
  b.fixed(s->alignment);
  b.u8(static_cast<uint8_t>((s->type << 4) | (s->link & 0x0F)));
  b.u8(static_cast<uint8_t>(((s->read & 3) << 6) | ((s->write & 3) << 4) | ((s->execute & 3) << 2) | (s->init & 3)));
  b.name(s->name);
  return b.write(f, 0x92);
}

// ---- External references and definitions ---------------------------------------

namespace {

int parse_extrefs(const uint8_t* body, uint32_t length, OmfExtRefList** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* l = new_record<OmfExtRefList>(r);
  if (!l) return r.status();
  l->count = state().unit_extref_count;
  if (r.fits(l->count, gen1 ? 2 : 5)) {
    l->entries = static_cast<OmfExtRef*>(alloc_array(l->count, sizeof(OmfExtRef)));
    if (!l->entries) r.fail(OMF_ERR_MEMORY);
    for (uint32_t i = 0; i < l->count && r.ok(); ++i) {
      l->entries[i].kind = r.u8();
      l->entries[i].name = gen1 ? r.inline_name() : r.name();
    }
  }
  if (!r.ok()) return fail_with(r, l, 0x94);
  *out = l;
  return OMF_OK;
}

// Kinds 3 to 5 carry a byte, a count n and n bytes (copied into the pool).
void read_byte_string(BodyReader& r, Pool* pool, OmfExtDef* e) {
  e->byte = r.u8();
  e->length = r.u8();
  const uint8_t* p = r.bytes(e->length);
  if (!p) return;
  e->bytes = pool->copy_bytes(p, e->length);
  if (!e->bytes) r.fail(OMF_ERR_MEMORY);
}

int parse_extdefs(const uint8_t* body, uint32_t length, OmfExtDefList** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* l = new_record<OmfExtDefList>(r);
  if (!l) return r.status();
  Pool* pool = new_pool(128 * 1024, false);
  l->pool = pool;
  if (!pool) r.fail(OMF_ERR_MEMORY);
  l->count = state().unit_extdef_count;
  if (r.fits(l->count, gen1 ? 2 : 5)) {
    l->entries = static_cast<OmfExtDef*>(alloc_array(l->count, sizeof(OmfExtDef)));
    if (!l->entries) r.fail(OMF_ERR_MEMORY);
    for (uint32_t i = 0; i < l->count && r.ok(); ++i) {
      OmfExtDef* e = &l->entries[i];
      e->kind = r.u8();
      if (!gen1) {
        if (e->kind <= 2) {
          e->section = r.be32();
          e->value = r.fixed();
        } else if (e->kind == 3) {
          read_byte_string(r, pool, e);
        } else if (e->kind == 4) {
          e->section = r.be32();
          e->value = r.fixed();
          read_byte_string(r, pool, e);
        } else if (e->kind == 5) {
          e->value = r.fixed();
          read_byte_string(r, pool, e);
        }
        e->name = r.name();
      } else {
        if (e->kind <= 2 || e->kind == 4) e->section = r.be16();
        if (e->kind <= 2 || e->kind == 4 || e->kind == 5) e->value = r.wvalue();
        if (e->kind >= 3 && e->kind <= 5) read_byte_string(r, pool, e);
        e->name = r.inline_name(pool);
      }
    }
  }
  if (!r.ok()) return fail_with(r, l, 0x96);
  *out = l;
  return OMF_OK;
}

}  // namespace

int omf_parse_extref_list(const uint8_t* body, uint32_t length, OmfExtRefList** out) {
  return parse_extrefs(body, length, out, false);
}
int omf_parse_extref_list_v1(const uint8_t* body, uint32_t length, OmfExtRefList** out) {
  return parse_extrefs(body, length, out, true);
}
int omf_parse_extdef_list(const uint8_t* body, uint32_t length, OmfExtDefList** out) {
  return parse_extdefs(body, length, out, false);
}
int omf_parse_extdef_list_v1(const uint8_t* body, uint32_t length, OmfExtDefList** out) {
  return parse_extdefs(body, length, out, true);
}

int omf_write_extref_list(std::FILE* f, const OmfExtRefList* l) {
  BodyBuilder b;
  for (uint32_t i = 0; i < l->count; ++i) {
    b.u8(l->entries[i].kind);
    b.name(l->entries[i].name);
  }
  return b.write(f, 0x94);
}

int omf_write_extdef_list(std::FILE* f, const OmfExtDefList* l) {
  BodyBuilder b;
  for (uint32_t i = 0; i < l->count; ++i) {
    const OmfExtDef& e = l->entries[i];
    if (e.kind > 5) return OMF_ERR_GENERAL;
    b.u8(e.kind);
    if (e.kind <= 2 || e.kind == 4) b.be32(e.section);
    if (e.kind != 3) b.fixed(e.value);
    if (e.kind >= 3) {
      b.u8(e.byte);
      b.u8(e.length);
      if (e.length) b.bytes(e.bytes, e.length);
    }
    b.name(e.name);
  }
  return b.write(f, 0x96);
}

// ---- Global symbol list ----------------------------------------------------------

int omf_parse_record_97(const uint8_t* body, uint32_t length, OmfGlobalSymbolList** out) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* l = new_record<OmfGlobalSymbolList>(r);
  if (!l) return r.status();
  l->count = r.be32();
  if (r.fits(l->count, 6) && l->count) {
    l->entries = static_cast<OmfGlobalSymbol*>(alloc_array(l->count, sizeof(OmfGlobalSymbol)));
    if (!l->entries) r.fail(OMF_ERR_MEMORY);
    for (uint32_t i = 0; i < l->count && r.ok(); ++i) {
      l->entries[i].name = r.name();
      l->entries[i].scope = r.u8();
      l->entries[i].language = r.u8();
    }
  }
  if (!r.ok()) return fail_with(r, l, 0x97);
  *out = l;
  return OMF_OK;
}

int omf_write_record_97(std::FILE* f, const OmfGlobalSymbolList* l) {
  BodyBuilder b;
  b.be32(l->count);
  for (uint32_t i = 0; i < l->count; ++i) {
    b.name(l->entries[i].name);
    b.u8(l->entries[i].scope);
    b.u8(l->entries[i].language);
  }
  return b.write(f, 0x97);
}

// ---- End of module ---------------------------------------------------------------

int omf_write_end(std::FILE* f) { return omf_write_record(f, nullptr, 0, 0xFF, 2); }
