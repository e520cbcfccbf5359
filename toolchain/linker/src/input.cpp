// Reading the linker's inputs: pass 1 over the headers of every input (its
// format, kind and name), pass 2 over the module header, the units, their
// section definitions and symbol lists, with the checks of version,
// producer, module parameters, CPU and tool tag, and the no-link set that
// keeps only the first section of a name and type. Text and fixups stay in
// the files; later steps seek to the offsets noted here.
#include <cerrno>
#include <cstring>
#include <new>

#include "kzlink/phases.h"
#include "link_internal.h"

namespace kzlink {

namespace {


void close_input(LinkInput& in) {
  delete in.stream;
  in.stream = nullptr;
}

// Opens an input for reading: 113 when there is no such file, 115 when it
// cannot be opened. False (and the input failed) on either.
bool open_input(LinkInput& in) {
  close_input(in);
  InputImages::Fault fault;
  in.stream = g_link.images.open(in.path, in.image, &fault);
  if (in.stream) return true;
  link_report(fault == InputImages::Fault::kMissing ? 113 : 115, in.path);
  in.failed = 1;
  return false;
}

LinkModule& new_module(LinkInput& in) {
  LinkModule& m = data().modules.emplace_back();
  m.input = &in;
  in.module = &m;
  return m;
}

bool is_unit_header(int type) { return type == 0x90 || type == 0x10; }

// ---- Pass 1 --------------------------------------------------------------------------

enum class PreRead { kNext, kEndPass };

// Reads the file header, the name area and the module header of one input.
PreRead pre_read(LinkInput& in) {
  LinkModule& m = new_module(in);
  if (!open_input(in)) return PreRead::kNext;
  omf_set_generation(0);
  RecordInHand rec;
  struct Closer {
    LinkInput& in;
    ~Closer() { close_input(in); }
  } closer{in};

  if (read_record(in, rec)) return PreRead::kNext;
  Decoded<OmfFileHeader> fh(rec.type);
  int rc;
  if (rec.type == 0x81) {
    m.generation = 2;
    rc = decode_into(omf_parse_file_header_v2, rec, fh);
  } else if (rec.type == 0x80) {
    link_report(309, in.path);
    m.generation = 1;
    rc = decode_into(omf_parse_file_header_v1, rec, fh);
  } else {
    link_report(138, in.path);
    in.failed = 1;
    return PreRead::kNext;
  }
  if (rc != OMF_OK) {
    if (rc == OMF_ERR_MEMORY)
      link_report(936);
    else
      link_report(138, in.path);
    in.failed = 1;
    return PreRead::kEndPass;
  }
  if (m.generation == 2 && fh->version == 2) link_report(310, in.path);
  m.format_version = fh->version;
  m.level = fh->level;

  // Only the module name is taken through the name area here; pass 2 reads
  // it again. The areas read the input's image, which lives as long as the
  // run.
  Decoded<OmfNameArea> area(0x82);
  if (m.format_version == 2 || m.format_version == 3) {
    if (read_record(in, rec)) return PreRead::kNext;
    if (rec.type != 0x82) {
      link_report(138, in.path);
      in.failed = 1;
      return PreRead::kNext;
    }
    if (omf_parse_name_area_in_place(rec.body, rec.length, &area.rec) != OMF_OK) {
      link_report(936);
      return PreRead::kEndPass;
    }
  }
  if (read_record(in, rec)) return PreRead::kNext;
  if (rec.type != 0x84 && rec.type != 0x04) {
    link_report(138, in.path);
    in.failed = 1;
    return PreRead::kNext;
  }
  Decoded<OmfModuleHeader> mh(rec.type);
  auto fn = rec.type == 0x84 ? omf_parse_module_header : omf_parse_module_header_v1;
  if (decode_record(in, fn, rec, mh)) return PreRead::kNext;
  m.kind = mh->kind;
  m.sub_kind = mh->sub_kind;
  m.unit_count = mh->unit_count;
  m.name = pooled(mh->module_name);
  if (m.kind == OMF_MODULE_RELOCATABLE) in.origin = kOriginLoadModule;
  return PreRead::kNext;
}

// ---- Pass 2 --------------------------------------------------------------------------

// Refuses an input that was not made for this link: 117 with its path.
int refuse(LinkInput& in, uint32_t number = 117, bool with_path = true) {
  in.failed = 1;
  link_report(number, with_path ? in.path : nullptr);
  return 2;
}

int bad_format(LinkInput& in) { return refuse(in, 138); }

// The module-header checks. 0 when the module may be linked.
int check_module_header(LinkInput& in, LinkModule& m, const RecordInHand& rec, bool library_form) {
  if (rec.type != 0x84 && rec.type != 0x04) return bad_format(in);
  Decoded<OmfModuleHeader> mh(rec.type);
  auto fn = rec.type == 0x84 ? omf_parse_module_header : omf_parse_module_header_v1;
  if (int rc = decode_record(in, fn, rec, mh)) return rc;

  if (library_form) {
    m.kind = mh->kind;
    m.sub_kind = mh->sub_kind;
  }
  m.unit_count = mh->unit_count;
  m.name = pooled(mh->module_name);
  m.cpu_name = pooled(mh->cpu_name);

  if (m.kind != OMF_MODULE_OBJECT) {
    uint8_t level = rec.type == 0x84 ? mh->info[4] : mh->info_byte;
    if (level == 1) link_report(126, in.path);
    if (m.kind == OMF_MODULE_ABSOLUTE || m.sub_kind == 1) return bad_format(in);
  }

  const uint8_t params[9] = {mh->param1,   mh->bank_mode,  mh->address_width, mh->address_bits, mh->param5,
                             mh->bank_shift, mh->byte_order, mh->param8,        mh->param9};
  static constexpr uint8_t kExpected[9] = {8, 0, 4, 32, 0, 0, 1, 0, 1};
  if (std::memcmp(params, kExpected, sizeof params) != 0) return refuse(in);

  if (mh->entry_flag == 1) {
    EntryPoint& e = data().entry;
    if (e.set) {
      link_report(143);
    } else {
      e.set = e.from_module = true;
      e.unit = mh->entry_unit + data().global_unit_count;
      e.section = mh->entry_section;
      e.offset = mh->entry_offset;
    }
  }

  const char* cpu = mh->cpu_name ? mh->cpu_name : "";
  if (g_link.cpu_tag == cpu) return 0;
  if (std::strcmp(cpu, "VA20") == 0) {
    switch (g_link.opt.object_cpu_level) {
      case 0: return 0;
      case 2: return refuse(in);
      default: link_report(1312, in.path); return 0;
    }
  }
  if (std::strcmp(cpu, "KZCOM") == 0) return 0;
  return refuse(in);
}

bool known_tool_tag(const char* tag) {
  static const char* const kTags[] = {"L_VA20", "U_VA20", "A_VA20", "C_VA20", "CP_VA20"};
  for (const char* t : kTags)
    if (std::strcmp(tag, t) == 0) return true;
  return false;
}

// At most count, and no more records than the rest of the input can hold
// (a record takes at least 4 bytes): room reserved by a count the file gives.
size_t records_that_fit(const LinkInput& in, uint32_t count) {
  const InputStream& s = *in.stream;
  size_t left = s.size > s.pos ? s.size - s.pos : 0;
  return std::min<size_t>(count, left / 4 + 1);
}

// Unit header 0x90 (0x10). 0, 2 (failed) or 3 (a file name without a name).
int read_unit_header(LinkInput& in, LinkModule& m, const RecordInHand& rec) {
  Decoded<OmfUnitHeader> uh(rec.type);
  auto fn = rec.type == 0x90 ? omf_parse_unit_header : omf_parse_unit_header_v1;
  if (int rc = decode_record(in, fn, rec, uh)) return rc;
  if (m.units.size() == m.units.capacity()) return bad_format(in);
  LinkUnit& u = m.units.emplace_back();
  u.module = &m;
  u.index = m.current_unit;
  u.global_number = m.current_unit + data().global_unit_count;
  u.header_offset = rec.offset;
  u.kind = uh->kind;
  u.section_count = uh->section_count;
  u.extref_count = uh->extref_count;
  u.extdef_count = uh->extdef_count;
  u.sections.reserve(records_that_fit(in, u.section_count));
  u.name = pooled(uh->unit_name);
  u.tool_tag = pooled(uh->tool_tag);
  if (!known_tool_tag(u.tool_tag)) refuse(in);
  if (uh->name_count == 0) return bad_format(in);
  u.files.reserve(uh->name_count);
  for (uint32_t i = 0; i < uh->name_count; ++i) {
    const char* name = uh->names[i];
    if (!name || !*name) {
      in.failed = 1;
      return 3;
    }
    u.files.push_back(pooled(name));
  }
  ++m.current_unit;
  return 0;
}

// True when a no-link section of this name and type was seen before; the
// pair is entered otherwise.
bool nolink_seen(const char* name, uint8_t type) {
  NoLinkSet& set = data().nolink;
  if (set.buckets.empty()) set.buckets.resize(NoLinkSet::kBuckets);
  // The hash taken as a signed number, its remainder made non-negative.
  int32_t h = static_cast<int32_t>(symbol_hash(name));
  int32_t b = h % static_cast<int32_t>(NoLinkSet::kBuckets);
  if (b < 0) b += NoLinkSet::kBuckets;
  for (const NoLinkSet::Entry& e : set.buckets[static_cast<uint32_t>(b)])
    if (e.type == type && std::strcmp(e.name, name) == 0) return true;
  set.buckets[static_cast<uint32_t>(b)].push_back({name, type});
  return false;
}

// Section definition 0x92 (0x12).
int read_section_definition(LinkInput& in, LinkUnit& u, const RecordInHand& rec) {
  if (rec.type != 0x92 && rec.type != 0x12) return bad_format(in);
  Decoded<OmfSectionDef> sd(rec.type);
  auto fn = rec.type == 0x92 ? omf_parse_section_def : omf_parse_section_def_v1;
  if (int rc = decode_record(in, fn, rec, sd)) return rc;
  if (u.sections.size() == u.sections.capacity()) return bad_format(in);
  UnitSection& s = u.sections.emplace_back();
  s.unit = &u;
  s.index = static_cast<uint32_t>(u.sections.size() - 1);
  s.kind = sd->kind;
  s.run.address = s.image.address = sd->address;
  s.open_size = sd->open_size;
  s.size = sd->size;
  s.alignment = sd->alignment;
  s.type = sd->type;
  s.link = sd->link;
  s.read = sd->read;
  s.write = sd->write;
  s.execute = sd->execute;
  s.init = sd->init;
  s.name = pooled(sd->name);
  if (s.kind == 0) {
    s.allocated = true;
    s.flags |= kSectionAddressGiven;
  }
  if (s.link == kLinkNoLink) s.live = !nolink_seen(s.name, s.type);
  return 0;
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------

int read_record(LinkInput& in, RecordInHand& rec) {
  rec = RecordInHand{};
  int rc = OMF_ERR_READ;
  if (InputStream* s = in.stream) {
    rec.offset = static_cast<int64_t>(s->pos);
    rc = omf_read_record_at(s->data, s->size, &s->pos, &rec.body, &rec.type, &rec.length);
  }
  if (rc == OMF_OK) return 0;
  in.failed = 1;
  if (rc == OMF_ERR_MEMORY) return link_report(936);
  return link_report(rc == OMF_ERR_READ ? 115 : 138, in.path);
}

const char* pooled(const char* text) { return g_link.strings.copy_string(text ? text : ""); }

RecordArena& record_arena() {
  static RecordArena arena;
  return arena;
}

void record_arena_release() {
  RecordArena& a = record_arena();
  omf_arena_free(a.arena);
  a = RecordArena{};
}

// ---- Pass 1 and pass 2 ---------------------------------------------------------------

void read_input_headers() {
  omf_init(4, 0, 1, 0);
  LinkData& d = data();
  d.public_table.assign(name_hash_size(g_link.opt.program_size), nullptr);
  g_link.images.reserve(g_link.inputs.count + g_link.libraries.count);
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    link_check_interrupt();
    if (in->module || in->failed) continue;
    if (pre_read(*in) == PreRead::kEndPass) break;
  }
}

int read_all_inputs() {
  int last = 0;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    link_check_interrupt();
    if (g_link.msg.exit_status >= 3) break;
    if (in->failed) continue;
    if (!open_input(*in)) continue;
    if (!in->module) new_module(*in);
    last = read_module(*in, false);
    if (last > 1) in->failed = 1;
    close_input(*in);
  }
  return last;
}

int read_module(LinkInput& in, bool library_form) {
  LinkModule& m = in.module ? *in.module : new_module(in);
  m.from_library = library_form;
  m.units.clear();
  m.current_unit = 0;
  m.unit_base = data().global_unit_count;
  omf_set_generation(0);

  RecordInHand rec;
  if (int rc = read_record(in, rec)) return rc;
  m.start_offset = rec.offset;
  Decoded<OmfFileHeader> fh(rec.type);
  if (rec.type == 0x81) {
    m.generation = 2;
    if (int rc = decode_record(in, omf_parse_file_header_v2, rec, fh)) return rc;
    bool known = (fh->version == 3 && fh->level == 1) || (fh->version == 2 && fh->level <= 2);
    if (!known) return bad_format(in);
  } else if (rec.type == 0x80) {
    m.generation = 1;
    if (int rc = decode_record(in, omf_parse_file_header_v1, rec, fh)) return rc;
  } else {
    return bad_format(in);
  }
  const uint8_t* p = fh->producer;
  if (p[5] != 0xFF) return refuse(in, 117, !library_form);
  if (p[0] != 3 || p[1] != 2 || p[2] != 3 || (p[3] != 7 && p[3] != 3)) return bad_format(in);
  m.format_version = fh->version;
  m.level = fh->level;

  if (m.format_version == 2 || m.format_version == 3) {
    if (int rc = read_record(in, rec)) return rc;
    if (rec.type != 0x82) return bad_format(in);
    OmfNameArea* area = nullptr;
    if (omf_parse_name_area_in_place(rec.body, rec.length, &area) != OMF_OK) {
      link_report(936);
      return 3;
    }
    if (m.name_area) omf_free_record(m.name_area, 0x82);
    m.name_area = area;
  }

  if (int rc = read_record(in, rec)) return rc;
  if (int rc = check_module_header(in, m, rec, library_form)) return rc;

  // Library names, notes, the named value list and its records.
  if (int rc = read_record(in, rec)) return rc;
  for (;;) {
    if (rec.type == 0x85 || rec.type == 0x05) {
      Decoded<OmfNameList> names(rec.type);
      auto fn = rec.type == 0x85 ? omf_parse_record_85 : omf_parse_record_05;
      if (int rc = decode_record(in, fn, rec, names)) return rc;
      std::vector<const char*>& libs = g_link.default_libraries;
      for (uint32_t i = 0; i < names->count; ++i) {
        const char* name = names->names[i] ? names->names[i] : "";
        bool listed = false;
        for (const char* l : libs) listed = listed || std::strcmp(l, name) == 0;
        if (!listed) libs.push_back(pooled(name));
      }
    } else if (rec.type == 0x70 || rec.type == 0xF0) {
      void* note = nullptr;
      int rc = omf_parse_record(rec.type, rec.body, rec.length, &note);
      omf_free_record(note, rec.type);
      if (rc == OMF_ERR_MEMORY) {
        link_report(936);
        return 3;
      }
      if (rc != OMF_OK) return bad_format(in);
    } else {
      break;
    }
    if (int rc = read_record(in, rec)) return rc;
  }
  if (rec.type == 0x86 || rec.type == 0x06) {
    if (int rc = read_record(in, rec)) return rc;
    if (!library_form) {
      while (rec.type == 0x87 || rec.type == 0x07)
        if (int rc = read_record(in, rec)) return rc;
    }
  }

  uint32_t units = library_form ? std::min<uint32_t>(m.unit_count, 1) : m.unit_count;
  m.units.reserve(records_that_fit(in, units));
  int64_t text_position = rec.offset;
  for (uint32_t n = 0; n < units; ++n) {
    if (!is_unit_header(rec.type)) return bad_format(in);
    if (int rc = read_unit_header(in, m, rec)) return rc;
    LinkUnit& u = m.units.back();
    for (uint32_t s = 0; s < u.section_count; ++s) {
      if (int rc = read_record(in, rec)) return rc;
      if (int rc = read_section_definition(in, u, rec)) return rc;
    }
    if (int rc = read_external_references(in, u, library_form)) return rc;
    if (int rc = read_external_definitions(in, u, library_form)) return rc;
    if (m.format_version == 3)
      if (int rc = read_record(in, rec)) return rc;
    text_position = static_cast<int64_t>(in.stream->pos);
    if (n + 1 < units)
      if (int rc = read_record(in, rec)) return rc;
  }
  m.text_position = text_position;
  data().global_unit_count += static_cast<uint32_t>(m.units.size());
  return in.failed ? 2 : 0;
}

void link_data_release() {
  release_cpu_areas();
  for (LinkModule& m : g_link.data.modules) {
    if (m.name_area) omf_free_record(m.name_area, 0x82);
    m.name_area = nullptr;
  }
}

}  // namespace kzlink
