// Writes load modules for the converters' tests with the KvOMF writers.
#include "loadmodule.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "kvomf/omf.h"
#include "kzsys/files.h"

namespace hextest {

namespace {

// Builds a binary load module from a small line-based description and returns an empty string, or
// a message when parsing or writing fails. The whole text is parsed into units, sections and data
// first; the records then go to a work file, and last the headers, the name area and the copied
// records make up the output. The detour is needed because the name area precedes the records in
// the output, while names can still be added as records are written. From the first name on, rc
// holds the first error and makes the later writing steps do nothing.
uint32_t num(const std::string& w) { return static_cast<uint32_t>(std::stoul(w, nullptr, 0)); }

struct Section {
  uint32_t address, bank;
};

struct Data {
  // Selects the records written: an a0 record plus text, the a0 record alone, text alone, or an
  // external reference list. The last two ignore unit and section.
  enum Kind { addr_text, addr_only, text_only, extref } kind;
  uint32_t unit = 0, section = 0, address = 0;
  std::vector<uint8_t> bytes;
};

bool copy_all(std::FILE* from, std::FILE* to) {
  // The rewind is also what allows reading a stream that has just been written; C requires a
  // repositioning between the two.
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return true;
}

}  // namespace

std::string write_load_module(const std::string& text, const std::string& path) {
  std::vector<std::vector<Section>> units;
  std::vector<Data> data;
  bool bank = false, end = true, entry = false, bad_sum = false;
  uint32_t shift = 0, kind = 0, subkind = 0, eu = 0, es = 0, eo = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Everything from a # on is dropped, so a line with only a comment ends up without words and
    // is skipped.
    if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string x; ws >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string& k = w[0];
    // std::stoul throws on a word that is no number or is out of range; the catch turns that into
    // a message naming the line.
    try {
      // A known keyword with the wrong number of words matches no branch and ends as a bad line.
      // Numbers read through num may be decimal, 0x hexadecimal or octal with a leading 0.
      if (k == "entry" && w.size() == 4) {
        entry = true;
        eu = num(w[1]), es = num(w[2]), eo = num(w[3]);
      } else if (k == "bank" && w.size() == 2) {
        bank = true;
        shift = num(w[1]);
      } else if (k == "kind" && w.size() == 2) {
        kind = num(w[1]);
      } else if (k == "subkind" && w.size() == 2) {
        subkind = num(w[1]);
      } else if (k == "unit") {
        units.emplace_back();
      } else if (k == "section" && w.size() >= 2 && !units.empty()) {
        // Belongs to the latest unit line, so a section before any unit is rejected. The bank is
        // optional and defaults to 0.
        units.back().push_back({num(w[1]), w.size() > 2 ? num(w[2]) : 0});
      } else if ((k == "text" && w.size() == 5) || (k == "bytes" && w.size() >= 4)) {
        // text generates its bytes from the low byte of each address: four bytes at 0xFE are FE FF
        // 00 01. bytes takes them from the line, read as hexadecimal even without 0x. Unit and
        // section numbers are not checked against the declared ones.
        Data d{Data::addr_text, num(w[1]), num(w[2]), num(w[3]), {}};
        if (k == "text")
          for (uint32_t i = 0; i < num(w[4]); ++i) d.bytes.push_back(static_cast<uint8_t>(d.address + i));
        else
          for (size_t i = 4; i < w.size(); ++i) d.bytes.push_back(static_cast<uint8_t>(std::stoul(w[i], nullptr, 16)));
        data.push_back(std::move(d));
      } else if (k == "addr" && w.size() == 3) {
        data.push_back({Data::addr_only, num(w[1]), num(w[2]), 0, {}});
      } else if (k == "textonly" && w.size() == 3) {
        Data d{Data::text_only, 0, 0, num(w[1]), {}};
        for (uint32_t i = 0; i < num(w[2]); ++i) d.bytes.push_back(static_cast<uint8_t>(d.address + i));
        data.push_back(std::move(d));
      } else if (k == "extref") {
        data.push_back({Data::extref, 0, 0, 0, {}});
      } else if (k == "noend") {
        end = false;
      } else if (k == "badsum") {
        bad_sum = true;
      } else {
        return "bad line: " + line;
      }
    } catch (const std::exception&) {
      return "bad number in: " + line;
    }
  }

  // Needs the bank setting, which may stand on any line of the description; hence the parse is
  // complete before this call.
  if (omf_init(4, bank ? 1 : 0, 1, 0) != 0) return "omf_init failed";
  OmfModuleHeader h{};
  h.kind = static_cast<uint8_t>(kind);
  h.sub_kind = static_cast<uint8_t>(subkind);
  // 15 bytes are the 14 digits and the terminating null. A constant stamp keeps the module the
  // same from run to run.
  std::memcpy(h.stamp, "20240401093000", 15);
  h.unit_count = static_cast<uint32_t>(units.size());
  h.info_present = kind <= 1 ? 0xFFFFFFFFu : 0;
  h.param1 = 8;
  h.bank_mode = bank ? 1 : 0;
  h.address_width = 4;
  h.address_bits = 32;
  h.bank_shift = static_cast<uint8_t>(shift);
  h.byte_order = 1;
  h.entry_flag = entry ? 1 : 0;
  h.entry_unit = eu;
  h.entry_section = es;
  h.entry_offset = eo;
  h.module_name = "test";
  h.cpu_name = "KZ";
  uint32_t off = 0;
  int rc = omf_intern_name(h.module_name, &off);
  if (!rc) rc = omf_intern_name(h.cpu_name, &off);

  kzsys::WorkFile body;
  if (!kzsys::create_work_file("_LMXXXXXX", body)) return "no work file";
  for (size_t u = 0; u < units.size() && !rc; ++u) {
    OmfUnitHeader uh{};
    uh.kind = 0;
    uh.section_count = static_cast<uint32_t>(units[u].size());
    uh.unit_name = "unit";
    uh.tool_tag = "L_KZ";
    std::memcpy(uh.stamp, "20240401093000", 15);
    rc = omf_write_unit_header(body.fp, &uh);
    for (const Section& s : units[u]) {
      if (rc) break;
      OmfSectionDef sd{};
      sd.bank = s.bank;
      sd.address = s.address;
      sd.size = 0x100;
      sd.name = "P";
      rc = omf_write_section_def(body.fp, &sd);
    }
  }
  for (const Data& d : data) {
    if (rc) break;
    switch (d.kind) {
      case Data::addr_text:
        rc = omf_write_record_a0(body.fp, d.unit, d.section, 0);
        if (!rc) rc = omf_write_text(body.fp, d.address, static_cast<uint32_t>(d.bytes.size()), d.bytes.data());
        break;
      case Data::addr_only:
        rc = omf_write_record_a0(body.fp, d.unit, d.section, 0);
        break;
      case Data::text_only:
        rc = omf_write_text(body.fp, d.address, static_cast<uint32_t>(d.bytes.size()), d.bytes.data());
        break;
      case Data::extref: {
        OmfExtRef ref{0xFF, "_x"};
        OmfExtRefList list{1, &ref};
        // This name is added while the body is being written, so the name area must not go out
        // before this loop is done.
        rc = omf_intern_name("_x", &off);
        if (!rc) rc = omf_write_extref_list(body.fp, &list);
        break;
      }
    }
  }
  // noend leaves the module without its end record.
  if (!rc && end) rc = omf_write_end(body.fp);

  kzsys::OutputFile out;
  if (!rc && !out.open(path)) rc = OMF_ERR_WRITE;
  OmfFileHeader fh{3, 1, 5, {3, 2, 3, 7, 0, 0}};
  if (!rc) rc = omf_write_file_header_v2(out.fp(), &fh);
  // The order of these calls is the layout of the file: file header, name area, module header,
  // then the records from the work file.
  if (!rc) rc = omf_write_name_area(out.fp());
  if (!rc) rc = omf_write_module_header(out.fp(), &h);
  if (!rc && !copy_all(body.fp, out.fp())) rc = OMF_ERR_WRITE;
  // The cleanup does not depend on rc, so the work file and the library's name areas are also
  // released after a failed write.
  kzsys::remove_work_file(body);
  omf_close_name_area();
  omf_close_debug_name_area();
  omf_term();
  // badsum: the last byte (the check sum of the last record) is wrong.
  if (!rc && bad_sum && (std::fflush(out.fp()) != 0 || std::fseek(out.fp(), -1, SEEK_END) != 0 ||
                         std::fputc(0x5A, out.fp()) == EOF))
    rc = OMF_ERR_WRITE;
  // commit is reached only with rc 0. If commit itself fails, the message therefore shows code 0.
  if (rc || !out.commit()) return "writing failed (code " + std::to_string(rc) + ")";
  return {};
}

}  // namespace hextest
