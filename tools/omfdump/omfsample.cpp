// omfsample: writes a small generation-2 object module (file header
// 03/01/05, name area, module header, one unit with two sections, external
// references and definitions, a text and a fixup record, end) with the
// KvOMF writers; or an absolute load module, plain or with debug
// information (the debugger engine's reader fixture, which also seeds its
// fuzz corpus). Records are written to intermediate work files while their
// names are interned, then the final file is assembled. A test aid.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kvomf/omf.h"
#include "kzsys/files.h"

namespace {

const char kStamp[] = "20240401093000";  // fixed, so that the output is stable

// The unit's records, in file order after the module header.
int write_unit(std::FILE* f) {
  static const char* files[] = {"sample.asm", "sample.inc"};
  OmfUnitHeader u{};
  u.kind = 0;
  u.section_count = 2;
  u.extref_count = 2;
  u.extdef_count = 3;
  u.unit_name = "sample";
  u.tool_tag = "A_VA20";
  std::memcpy(u.stamp, kStamp, sizeof kStamp);
  u.name_count = 2;
  u.names = files;
  int rc = omf_write_unit_header(f, &u);

  OmfSectionDef code{};
  code.kind = 1;
  code.size = 0x10;
  code.alignment = 2;
  code.type = OMF_SECT_CODE;
  code.link = OMF_LINK_PUBLIC;
  code.read = 1;
  code.execute = 1;
  code.init = 1;
  code.name = "P";
  OmfSectionDef data{};
  data.kind = 1;
  data.size = 4;
  data.alignment = 4;
  data.type = OMF_SECT_DATA;
  data.read = 1;
  data.write = 1;
  data.name = "B";
  if (!rc) rc = omf_write_section_def(f, &code);
  if (!rc) rc = omf_write_section_def(f, &data);

  OmfExtRef refs[] = {{0xFF, "_printf"}, {1, "_errno"}};
  OmfExtRefList rl{2, refs};
  if (!rc) rc = omf_write_extref_list(f, &rl);
  static const uint8_t version[] = {0x01, 0x05};
  OmfExtDef defs[] = {
      {0, 0, 0x0000, 0, 0, nullptr, "_main"},
      {1, 1, 0x0000, 0, 0, nullptr, "_buffer"},
      {3, 0, 0, 0, 2, version, "_version"},
  };
  OmfExtDefList dl{3, defs, nullptr};
  if (!rc) rc = omf_write_extdef_list(f, &dl);
  OmfGlobalSymbol globals[] = {{"_main", 3, 0}, {"_buffer", 3, 0}};
  OmfGlobalSymbolList gl{2, globals};
  if (!rc) rc = omf_write_record_97(f, &gl);

  static const uint8_t text[16] = {0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x56, 0x78,
                                   0x00, 0x00, 0x00, 0x00, 0x9A, 0xBC, 0xDE, 0xF0};
  if (!rc) rc = omf_write_record_a0(f, 0, 0, 0);
  if (!rc) rc = omf_write_text(f, 0, sizeof text, text);

  // A call to _printf patching a whole word, and the address of _buffer
  // minus 2 split over a 12-bit and a 16-bit field.
  static const uint8_t call[] = {OMF_FX_EXTREF, 0, 0, 0, 0, OMF_FX_END};
  static const uint8_t addr[] = {OMF_FX_SECTION_ADDR, 0, 0, 0, 1, OMF_FX_CONSTANT, 1, 2, 0xFF, 0xFE,
                                 OMF_FX_ADD, OMF_FX_END};
  OmfFixupTerm word{nullptr, 0, 32};
  OmfFixupTerm low{nullptr, 16, 16};
  OmfFixupTerm high{&low, 4, 12};
  OmfFixup second{nullptr, 1, 0, 0, 1, 0x8, &high, 14, sizeof addr, addr};
  OmfFixup first{&second, 0, 0, 0, 0, 0x2, &word, 12, sizeof call, call};
  if (!rc) rc = omf_write_fixups(f, &first, 2);
  if (!rc) rc = omf_write_end(f);
  return rc;
}

// The single unit of a load module: one code section placed at 0x1000 with
// a short program (the first size bytes of this one) in it.
int write_code_unit(std::FILE* f, const char* file, const char* unit, const char* tag, uint32_t size) {
  const char* files[] = {file};
  OmfUnitHeader u{};
  u.section_count = 1;
  u.unit_name = unit;
  u.tool_tag = tag;
  std::memcpy(u.stamp, kStamp, sizeof kStamp);
  u.name_count = 1;
  u.names = files;
  int rc = omf_write_unit_header(f, &u);
  static const uint8_t program[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x00, 0x11, 0x22,
                                    0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                                    0xEE, 0xFF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  if (size > sizeof program) size = sizeof program;
  OmfSectionDef code{};
  code.kind = 0;
  code.address = 0x1000;
  code.full_address = 0x1000;
  code.size = size;
  code.alignment = 2;
  code.type = OMF_SECT_CODE;
  code.link = OMF_LINK_PUBLIC;
  code.read = 1;
  code.execute = 1;
  code.init = 1;
  code.name = "P";
  if (!rc) rc = omf_write_section_def(f, &code);
  if (!rc) rc = omf_write_record_a0(f, 0, 0, 0);
  // Text addresses and the entry offset count from the section's address.
  if (!rc) rc = omf_write_text(f, 0, size, program);
  return rc;
}

// The plain absolute load module's unit (32 bytes of program), ended.
int write_absolute_unit(std::FILE* f) {
  int rc = write_code_unit(f, "sample.asm", "sample", "L_VA20", 32);
  if (!rc) rc = omf_write_end(f);
  return rc;
}

// The unit of the load module with debug information (16 bytes of program);
// its debug records follow the debug-name area.
int write_debug_unit(std::FILE* f) { return write_code_unit(f, "main.c", "main", "C_VA20", 16); }

// Its debug records: the function main and two line entries.
int write_debug_records(std::FILE* f) {
  OmfDebugLocation loc{};
  loc.storage = 2;
  loc.section = 0;
  loc.value = 0x4;
  OmfDebugSymbol fn{};
  fn.kind = 0;
  fn.type = 0x80000004u;
  fn.name = "main";
  fn.location = &loc;
  int rc = omf_write_debug_info(f, &fn);
  OmfLineEntry lines[2] = {};
  lines[0] = OmfLineEntry{0, 3, 0, 0x4, 0, 0, 0, 0, 0};
  lines[1] = OmfLineEntry{0, 4, 0, 0x8, 0, 0, 0, 0, 1};
  OmfLineGroup group{0, 2};
  OmfLineTable table{2, 1, 0xFFFFFFFFu, lines, &group};
  if (!rc) rc = omf_write_record_d8(f, &table);
  return rc;
}

OmfModuleHeader module_header() {
  OmfModuleHeader h{};
  h.kind = OMF_MODULE_OBJECT;
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.unit_count = 1;
  h.param1 = 8;
  h.address_width = 4;
  h.address_bits = 32;
  h.byte_order = 1;
  h.module_name = "sample";
  h.cpu_name = "VA20";
  return h;
}

bool copy_rest(std::FILE* from, std::FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return !std::ferror(from);
}

enum class Kind { kObject, kAbsolute, kDebug };

int write_module(const char* path, Kind kind) {
  int rc = omf_init(4, 0, 1, 0);
  if (rc) {
    std::fprintf(stderr, "omfsample: cannot open the name-area work files (code %d)\n", rc);
    return 1;
  }
  const bool debug = kind == Kind::kDebug;
  kzsys::WorkFile mid, records;
  if (!kzsys::create_work_file("_OSXXXXXX", mid) || (debug && !kzsys::create_work_file("_OSXXXXXX", records))) {
    std::fprintf(stderr, "omfsample: cannot create a work file: %s\n", std::strerror(errno));
    kzsys::remove_work_file(mid);
    kzsys::remove_work_file(records);
    return 1;
  }
  OmfModuleHeader h = module_header();
  if (kind != Kind::kObject) {
    h.kind = OMF_MODULE_ABSOLUTE;
    h.info_present = 0xFFFFFFFFu;
    h.entry_flag = 1;
    h.entry_offset = 0;
  }
  if (debug) h.module_name = "main";
  uint32_t off = 0;
  // The module header follows the name area: enter its names first.
  rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);
  if (!rc) {
    rc = kind == Kind::kObject     ? write_unit(mid.fp)
         : kind == Kind::kAbsolute ? write_absolute_unit(mid.fp)
                                   : write_debug_unit(mid.fp);
  }
  if (!rc && debug) rc = write_debug_records(records.fp);
  kzsys::OutputFile out;
  if (!rc && !out.open(path)) {
    std::fprintf(stderr, "omfsample: %s: cannot create: %s\n", path, std::strerror(errno));
    kzsys::remove_work_file(mid);
    kzsys::remove_work_file(records);
    return 1;
  }
  OmfFileHeader fh{3, 1, 5, {'K', 'Z', 'S', 'M', 'P', 'L'}};
  // A load module carries the producer bytes the linker writes.
  if (kind != Kind::kObject) fh = OmfFileHeader{3, 1, 5, {3, 2, 3, 7, 0, 0}};
  if (!rc) rc = omf_write_file_header_v2(out.fp(), &fh);
  if (!rc) rc = omf_write_name_area(out.fp());
  if (!rc) rc = omf_write_module_header(out.fp(), &h);
  if (!rc && !copy_rest(mid.fp, out.fp())) rc = OMF_ERR_WRITE;
  if (debug) {
    if (!rc) rc = omf_write_record_b0(out.fp());
    if (!rc) rc = omf_write_record_b2(out.fp(), 0, 0);
    if (!rc) rc = omf_write_debug_name_area(out.fp());
    if (!rc && !copy_rest(records.fp, out.fp())) rc = OMF_ERR_WRITE;
    if (!rc) rc = omf_write_end(out.fp());
  }
  kzsys::remove_work_file(mid);
  kzsys::remove_work_file(records);
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  if (rc || !out.commit()) {
    std::fprintf(stderr, "omfsample: %s: cannot write the module (code %d)\n", path, rc);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // omfsample [--absolute | --debug] OUTPUT: an object module; with
  // --absolute an absolute load module that the hex converters take; with
  // --debug an absolute load module with debug information.
  Kind kind = Kind::kObject;
  if (argc == 3 && std::strcmp(argv[1], "--absolute") == 0) kind = Kind::kAbsolute;
  else if (argc == 3 && std::strcmp(argv[1], "--debug") == 0) kind = Kind::kDebug;
  else if (argc != 2) {
    std::fprintf(stderr, "usage: omfsample [--absolute | --debug] OUTPUT\n");
    return 2;
  }
  return write_module(argv[argc - 1], kind);
}
