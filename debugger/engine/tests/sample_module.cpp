// dbgmodule_sample OUTPUT: writes a small generation-2 absolute load module
// with debug information (one unit, a code section at 0x1000, a function
// symbol and two line entries) with the KvOMF writers. A test aid of the
// debugger engine's reader; its output seeds the reader's fuzz corpus.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kvomf/omf.h"
#include "kzsys/files.h"

namespace {

// Shared by the unit and module headers. Copies use sizeof, so they include the terminator: 15
// bytes for 14 digits.
const char kStamp[] = "20240401093000";

// Writes the unit to its own file. The first failing writer sets rc and the remaining ones are
// skipped. section_count and name_count must agree with the one section definition and the one
// file name given here.
int writeUnit(std::FILE* f) {
  static const char* files[] = {"main.c"};
  OmfUnitHeader u{};
  u.section_count = 1;
  u.unit_name = "main";
  u.tool_tag = "C_VA20";
  std::memcpy(u.stamp, kStamp, sizeof kStamp);
  u.name_count = 1;
  u.names = files;
  int rc = omf_write_unit_header(f, &u);
  static const uint8_t program[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                      0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  OmfSectionDef code{};
  code.address = 0x1000;
  code.full_address = 0x1000;
  code.size = sizeof program;
  code.alignment = 2;
  code.type = OMF_SECT_CODE;
  code.read = 1;
  code.execute = 1;
  code.init = 1;
  code.name = "P";
  if (!rc) rc = omf_write_section_def(f, &code);
  if (!rc) rc = omf_write_record_a0(f, 0, 0, 0);
  // The 16 bytes fill the section completely, from 0x1000 to 0x100F.
  if (!rc) rc = omf_write_text(f, 0, sizeof program, program);
  return rc;
}

// The unit's debug records behind its debug-name area.
int writeDebug(std::FILE* f) {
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
  // The first entry carries the same 0x4 as the function's location; both entries stay within the
  // 16 code bytes.
  lines[0] = OmfLineEntry{0, 3, 0, 0x4, 0, 0, 0, 0, 0};
  lines[1] = OmfLineEntry{0, 4, 0, 0x8, 0, 0, 0, 0, 1};
  OmfLineGroup group{0, 2};
  // 2 and 1 are the element counts of the entries and the groups. Change them, and the 2 in the
  // group, when adding a line.
  OmfLineTable table{2, 1, 0xFFFFFFFFu, lines, &group};
  if (!rc) rc = omf_write_record_d8(f, &table);
  return rc;
}

bool copyAll(std::FILE* from, std::FILE* to) {
  // The writers left the position at the end, and C asks for a repositioning between writing and
  // reading a stream.
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  return !std::ferror(from);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dbgmodule_sample OUTPUT\n");
    return 2;
  }
  if (omf_init(4, 0, 1, 0) != 0) return 1;
  kzsys::WorkFile units, debug;
  if (!kzsys::create_work_file("_DSXXXXXX", units) || !kzsys::create_work_file("_DSXXXXXX", debug)) {
    std::fprintf(stderr, "dbgmodule_sample: cannot create a work file: %s\n", std::strerror(errno));
    return 1;
  }
  OmfModuleHeader h{};
  h.kind = OMF_MODULE_ABSOLUTE;
  std::memcpy(h.stamp, kStamp, sizeof kStamp);
  h.unit_count = 1;
  h.info_present = 0xFFFFFFFFu;
  h.param1 = 8;
  h.address_width = 4;
  h.address_bits = 32;
  h.byte_order = 1;
  h.entry_flag = 1;
  h.module_name = "main";
  h.cpu_name = "VA20";
  uint32_t off = 0;
  // Names must be interned before the name area is written below. The offset is not needed here,
  // only the result.
  int rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);
  if (!rc) rc = writeUnit(units.fp);
  if (!rc) rc = writeDebug(debug.fp);
  kzsys::OutputFile out;
  // Opened only after both work files are complete, so a failure in them leaves the output
  // untouched.
  if (!rc && !out.open(argv[1])) rc = OMF_ERR_WRITE;
  OmfFileHeader fh{3, 1, 5, {3, 2, 3, 7, 0, 0}};
  if (!rc) rc = omf_write_file_header_v2(out.fp(), &fh);
  if (!rc) rc = omf_write_name_area(out.fp());
  if (!rc) rc = omf_write_module_header(out.fp(), &h);
  if (!rc && !copyAll(units.fp, out.fp())) rc = OMF_ERR_WRITE;
  if (!rc) rc = omf_write_record_b0(out.fp());
  if (!rc) rc = omf_write_record_b2(out.fp(), 0, 0);
  if (!rc) rc = omf_write_debug_name_area(out.fp());
  if (!rc && !copyAll(debug.fp, out.fp())) rc = OMF_ERR_WRITE;
  if (!rc) rc = omf_write_end(out.fp());
  // Reached after a failed step too, since errors only skip the writers.
  kzsys::remove_work_file(units);
  kzsys::remove_work_file(debug);
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  // A module with an error is never committed. Code 0 in the message means that the commit itself
  // failed.
  if (rc || !out.commit()) {
    std::fprintf(stderr, "dbgmodule_sample: %s: cannot write the module (code %d)\n", argv[1], rc);
    return 1;
  }
  return 0;
}
