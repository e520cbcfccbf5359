// Reading records and objects: the framed record reader with the
// librarian's checks (checksum, length, record types valid for the
// generation), and the object reader that takes an object's headers,
// section definitions, symbol lists and cut point, for added objects and
// for library members alike.
#include <cerrno>
#include <cstring>

#include "kvomf/omf.h"
#include "librarian.h"

namespace kzobjlib {

using kzumsg::umsg_str;

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

namespace {

// Valid record types by their low seven bits, per generation.
bool valid_type(int generation, int type) {
  if (type == 0x80 || type == 0x81) return true;  // a file header sets the generation
  int t = type & 0x7F;
  static const uint8_t gen1[] = {0x00, 0x04, 0x05, 0x06, 0x07, 0x10, 0x12, 0x14, 0x16, 0x20, 0x22,
                                 0x24, 0x30, 0x32, 0x34, 0x40, 0x42, 0x43, 0x44, 0x46, 0x48, 0x4A,
                                 0x50, 0x52, 0x54, 0x58, 0x60, 0x62, 0x64, 0x6F, 0x70, 0x7F};
  static const uint8_t gen2[] = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x10, 0x12, 0x14, 0x16, 0x17,
                                 0x20, 0x22, 0x24, 0x30, 0x31, 0x32, 0x33, 0x34, 0x41, 0x42, 0x43,
                                 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4C, 0x4D, 0x4E, 0x4F,
                                 0x50, 0x52, 0x54, 0x58, 0x60, 0x62, 0x64, 0x6F, 0x70, 0x7F};
  const uint8_t* b = generation == 1 ? gen1 : gen2;
  size_t n = generation == 1 ? sizeof gen1 : sizeof gen2;
  for (size_t i = 0; i < n; ++i)
    if (b[i] == t) return true;
  return false;
}

// A decoded record freed when it goes out of scope.
struct Decoded {
  void* rec = nullptr;
  int code = 0;
  ~Decoded() {
    if (rec) omf_free_record(rec, code);
  }
  template <typename T>
  T* as() const {
    return static_cast<T*>(rec);
  }
};

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

bool read_record(Librarian& lib, std::FILE* f, const std::string& name, Record& rec) {
  lib.check_interrupt();
  rec.offset = ftello(f);
  if (rec.offset < 0) {
    lib.report_str(131, name);
    return false;
  }
  int rc = omf_read_record(f, &rec.body, &rec.type, &rec.length);
  if (rc == OMF_ERR_READ) {
    lib.report_str(131, name);
    return false;
  }
  if (rc == OMF_ERR_MEMORY) {
    lib.report(936);
    return false;
  }
  int generation = omf_get_generation() == 1 ? 1 : 2;
  if (rc != OMF_OK || !valid_type(generation, rec.type)) {
    lib.report_str(123, name);
    return false;
  }
  return true;
}

bool Librarian::read_object(std::FILE* f, const std::string& name, ObjectInfo& info, bool collect_refs,
                            int cpu_check, bool added) {
  int64_t start_at = ftello(f);
  if (start_at < 0) {
    report_str(131, name);
    return false;
  }
  auto bad = [&] {
    report_str(123, name);
    return false;
  };
  Record rec;
  omf_set_generation(2);  // file headers have 16-bit lengths in both generations
  if (!read_record(*this, f, name, rec)) return false;
  Decoded fh;
  if (rec.type == 0x81) {
    info.generation = 2;
    fh.code = 0x81;
    if (omf_parse_file_header_v2(rec.body, rec.length, reinterpret_cast<OmfFileHeader**>(&fh.rec))) return bad();
  } else if (rec.type == 0x80) {
    info.generation = 1;
    fh.code = 0x80;
    if (omf_parse_file_header_v1(rec.body, rec.length, reinterpret_cast<OmfFileHeader**>(&fh.rec))) return bad();
  } else {
    return bad();
  }
  omf_set_generation(info.generation);
  const OmfFileHeader* h = fh.as<OmfFileHeader>();
  info.version = h->version;
  info.level = h->level;
  if (info.generation == 2 &&
      !((h->version == 2 && (h->level == 1 || h->level == 2)) || (h->version == 3 && h->level == 1)))
    return bad();
  const uint8_t* p = h->producer;
  if (p[0] != 3 || p[1] != 2 || p[2] != 3 || (p[3] != 3 && p[3] != 7) || (p[4] != 0 && p[4] != 0xFF) ||
      p[5] != 0xFF)
    return bad();
  Decoded area;
  if (info.generation == 2) {
    if (!read_record(*this, f, name, rec)) return false;
    if (rec.type != 0x82) return bad();
    area.code = 0x82;
    if (omf_parse_name_area(rec.body, rec.length, reinterpret_cast<OmfNameArea**>(&area.rec))) return bad();
  }
  if (added) {
    if (info.generation == 1) report_str(409, name);
    else if (info.version == 2) report_str(410, name);
  }

  // Module header.
  if (!read_record(*this, f, name, rec)) return false;
  if ((rec.type & 0x7F) != 0x04) return bad();
  Decoded mh;
  mh.code = info.generation == 1 ? 0x04 : 0x84;
  int rc = info.generation == 1
               ? omf_parse_module_header_v1(rec.body, rec.length, reinterpret_cast<OmfModuleHeader**>(&mh.rec))
               : omf_parse_module_header(rec.body, rec.length, reinterpret_cast<OmfModuleHeader**>(&mh.rec));
  if (rc) return bad();
  const OmfModuleHeader* m = mh.as<OmfModuleHeader>();
  if (m->kind != OMF_MODULE_OBJECT) {
    report_str(104, name);
    return false;
  }
  if (m->unit_count != 1) return bad();
  if (info.generation == 2)
    for (uint8_t v : m->version_bytes)
      if (v != 0) return bad();
  info.module = text(m->module_name);
  info.cpu = text(m->cpu_name);
  info.stamp.assign(m->stamp, strnlen(m->stamp, 14));
  if (info.module.empty() || info.cpu.empty()) return bad();
  if (cpu_check && !check_object_cpu(info.cpu, name, cpu_check == 1)) return false;

  // Unit header.
  if (!read_record(*this, f, name, rec)) return false;
  if ((rec.type & 0x7F) != 0x10) return bad();
  Decoded uh;
  uh.code = info.generation == 1 ? 0x10 : 0x90;
  rc = info.generation == 1
           ? omf_parse_unit_header_v1(rec.body, rec.length, reinterpret_cast<OmfUnitHeader**>(&uh.rec))
           : omf_parse_unit_header(rec.body, rec.length, reinterpret_cast<OmfUnitHeader**>(&uh.rec));
  if (rc) return bad();
  const OmfUnitHeader* u = uh.as<OmfUnitHeader>();
  if (u->kind != 1) {
    report_str(104, name);
    return false;
  }
  info.model = u->value7;
  if (info.model > 3 && info.model != 127) return bad();
  uint32_t section_count = u->section_count, ref_count = u->extref_count, def_count = u->extdef_count;

  for (uint32_t i = 0; i < section_count; ++i) {
    if (!read_record(*this, f, name, rec)) return false;
    if ((rec.type & 0x7F) != 0x12) return bad();
    Decoded sd;
    sd.code = info.generation == 1 ? 0x12 : 0x92;
    rc = info.generation == 1
             ? omf_parse_section_def_v1(rec.body, rec.length, reinterpret_cast<OmfSectionDef**>(&sd.rec))
             : omf_parse_section_def(rec.body, rec.length, reinterpret_cast<OmfSectionDef**>(&sd.rec));
    if (rc) return bad();
    const OmfSectionDef* s = sd.as<OmfSectionDef>();
    info.sections.push_back({text(s->name), s->type, s->size});
  }

  // The symbol lists, then on to the end record; the last debugging start
  // record met is the cut point.
  bool refs_seen = false, defs_seen = false;
  int64_t cut = -1;
  for (;;) {
    if (!read_record(*this, f, name, rec)) return false;
    int t = rec.type & 0x7F;
    if (t == 0x7F) break;
    if (t == 0x30) {
      cut = rec.offset;
      info.has_debug = true;
    } else if (t == 0x14 && !refs_seen) {
      refs_seen = true;
      Decoded l;
      l.code = info.generation == 1 ? 0x14 : 0x94;
      rc = info.generation == 1
               ? omf_parse_extref_list_v1(rec.body, rec.length, reinterpret_cast<OmfExtRefList**>(&l.rec))
               : omf_parse_extref_list(rec.body, rec.length, reinterpret_cast<OmfExtRefList**>(&l.rec));
      if (rc) return bad();
      const OmfExtRefList* r = l.as<OmfExtRefList>();
      for (uint32_t i = 0; i < r->count; ++i) {
        std::string n = text(r->entries[i].name);
        if (n.empty()) return bad();
        if (collect_refs) info.refs.push_back(n);
      }
      if (r->count != ref_count) return bad();
    } else if (t == 0x16 && !defs_seen) {
      defs_seen = true;
      Decoded l;
      l.code = info.generation == 1 ? 0x16 : 0x96;
      rc = info.generation == 1
               ? omf_parse_extdef_list_v1(rec.body, rec.length, reinterpret_cast<OmfExtDefList**>(&l.rec))
               : omf_parse_extdef_list(rec.body, rec.length, reinterpret_cast<OmfExtDefList**>(&l.rec));
      if (rc) return bad();
      const OmfExtDefList* d = l.as<OmfExtDefList>();
      for (uint32_t i = 0; i < d->count; ++i) {
        const OmfExtDef& e = d->entries[i];
        std::string n = text(e.name);
        if (n.empty() || (e.kind >= 3 && e.kind <= 5 && e.length == 0)) return bad();
        info.defs.push_back(n);
      }
      if (d->count != def_count) return bad();
    } else if (t == 0x14 || t == 0x16 || t == 0x10 || t == 0x04) {
      return bad();  // a second list or unit: only one unit is allowed
    }
  }
  if ((!refs_seen && ref_count) || (!defs_seen && def_count)) return bad();
  if (cut < 0 || (opt.flags & kDebug)) cut = rec.offset;
  info.cut = static_cast<uint64_t>(cut - start_at);
  return true;
}

}  // namespace kzobjlib
