// Load-module conversion of objtohex, objtosrec, objtoihex and objtoehex:
// reads the absolute load module record by record, checks the record order,
// builds the table of section bases and hands every text record's bytes at
// their absolute address to the Intel HEX or S-record writer.
#include <memory>
#include <optional>
#include <vector>

#include "kvomf/omf.h"
#include "writers.h"

namespace kzhex {

using kzumsg::umsg_str;

namespace {

bool in_list(int t, std::initializer_list<int> list) {
  for (int x : list)
    if (x == t) return true;
  return false;
}

// Record types that may stand in a module of each generation.
bool type_of_generation(int t, int gen) {
  if (gen == 1)
    return in_list(t, {0x04, 0x10, 0x12, 0x20, 0x22, 0x05, 0x14, 0x16, 0x30, 0x32, 0x34, 0x42, 0x43, 0x46,
                       0x48, 0x4A, 0x50, 0x52, 0x54, 0x58, 0x70, 0x7F});
  if (in_list(t, {0x82, 0x84, 0x90, 0x92, 0xA0, 0xA2, 0x85, 0x94, 0x96, 0x97, 0xD2, 0xD4, 0xD8, 0xF0, 0xFF}))
    return true;
  return (t >= 0xB0 && t <= 0xB4) || (t >= 0xC1 && t <= 0xCA) || (t >= 0xCC && t <= 0xD0);
}

bool is_comment(int t) { return t == 0x70 || t == 0xF0; }
bool is_end(int t) { return t == 0x30 || t == 0x7F || t == 0xB0 || t == 0xFF; }
// Symbol lists and comments that stand between and after the unit headers.
bool is_between(int t) { return in_list(t, {0x14, 0x16, 0x70, 0x94, 0x96, 0x97, 0xF0}); }

// A decoded record, freed with its type code.
struct Decoded {
  void* rec = nullptr;
  int type = 0;
  ~Decoded() {
    if (rec) omf_free_record(rec, type);
  }
};

class ModuleReader {
 public:
  explicit ModuleReader(CvRun& run) : run_(run) {}
  ~ModuleReader() {
    name_area_.reset();
    omf_free_read_buffer();
    omf_term();
  }

  bool run();

 private:
  // Reads the next record; false (reported) on a reader failure.
  bool next();
  // Decodes the current record into d; false (reported) when malformed.
  template <typename T>
  T* decode(Decoded& d);
  bool bad() {
    run_.report(138, {umsg_str(run_.s.input)});
    return false;
  }
  bool check_file_header();
  bool check_module_header(const OmfModuleHeader& h);
  bool write_begin();
  bool write_end();
  bool block(uint32_t address, uint32_t count, const uint8_t* bytes, uint32_t text_address);

  CvRun& run_;
  int type_ = 0;
  const uint8_t* body_ = nullptr;
  uint32_t length_ = 0;
  int gen_ = 0;
  std::unique_ptr<Decoded> name_area_;
  std::vector<std::vector<uint32_t>> bases_;  // per unit, per section
  bool has_entry_ = false;
  uint32_t entry_ = 0;
  std::optional<IhxWriter> ihx_;
  std::optional<SrecWriter> srec_;
  // A regular input file is mapped and its text records used where they
  // lie (no copy of a large one); anything else is read from the stream.
  MappedInput map_;
  bool mapped_ = false;
  size_t pos_ = 0;
};

bool ModuleReader::next() {
  run_.poll_cancel();
  int rc = mapped_ ? omf_read_record_at(map_.data(), map_.size(), &pos_, &body_, &type_, &length_)
                   : omf_read_record(run_.in, &body_, &type_, &length_);
  switch (rc) {
    case OMF_OK:
      if (gen_ && !type_of_generation(type_, gen_)) return bad();
      return true;
    case OMF_ERR_CHECKSUM: run_.report(137, {umsg_str(run_.s.input)}); return false;
    case OMF_ERR_READ: run_.report(115, {umsg_str(run_.s.input)}); return false;
    case OMF_ERR_EOF: case OMF_ERR_MALFORMED: return bad();
    case OMF_ERR_MEMORY: run_.report(936); return false;
    default: return false;
  }
}

template <typename T>
T* ModuleReader::decode(Decoded& d) {
  d.type = type_;
  int rc = omf_parse_record(type_, body_, length_, &d.rec);
  if (rc == OMF_ERR_MEMORY) {
    run_.report(936);
    return nullptr;
  }
  if (rc != OMF_OK || !d.rec) {
    bad();
    return nullptr;
  }
  return static_cast<T*>(d.rec);
}

bool ModuleReader::check_file_header() {
  Decoded d;
  auto* h = decode<OmfFileHeader>(d);
  if (!h) return false;
  const uint8_t* p = h->producer;
  if (gen_ == 2) {
    bool version = (h->version == 2 && (h->level == 1 || h->level == 2)) || (h->version == 3 && h->level == 1);
    auto flag = [](uint8_t b) { return b == 0 || b == 1 || b == 0xFF; };
    if (!version || p[0] != 3 || p[1] != 2 || p[2] != 3 || p[3] != 7 || !flag(p[4]) || !flag(p[5])) return bad();
  } else {
    if (p[0] != 3 || p[1] != 2 || p[2] != 3 || p[3] != 3 || (p[4] != 0 && p[4] != 0xFF) || p[5] != 0xFF)
      return bad();
  }
  return true;
}

bool ModuleReader::check_module_header(const OmfModuleHeader& h) {
  const std::string& in = run_.s.input;
  if (h.kind != 0) run_.report(139, {umsg_str(in)});
  if (h.sub_kind == 1) run_.report(140, {umsg_str(in)});
  if (gen_ == 1 && (h.format_version != 1 || (h.revision != 2 && h.revision != 3))) return bad();
  bool option_flag = gen_ == 1 ? h.info_byte == 1 : h.info[4] == 1;
  if (h.info_present && option_flag) run_.report(140, {umsg_str(in)});
  return run_.highest() < 2;
}

bool ModuleReader::write_begin() {
  const CvSettings& s = run_.s;
  switch (run_.prog.tool) {
    case CvTool::objtosrec:
      srec_.emplace(run_, s.srec_type);
      return srec_->header(path_stem(run_.output_path()));
    case CvTool::objtoihex:
      ihx_.emplace(run_, IhxMode::ihex_form, false);
      return true;
    case CvTool::objtoehex:
      ihx_.emplace(run_, IhxMode::ehex_form, true);
      return ihx_->start_segment(has_entry_ ? entry_ : 0);
    default:
      ihx_.emplace(run_, s.mode, false);
      if (s.mode == IhxMode::ehex_form) return ihx_->start_segment(has_entry_ ? entry_ : 0);
      return true;
  }
}

bool ModuleReader::block(uint32_t address, uint32_t count, const uint8_t* bytes, uint32_t text_address) {
  if (srec_) return srec_->block(address, count, bytes);
  return ihx_->block(address, count, bytes, text_address);
}

bool ModuleReader::write_end() {
  const CvSettings& s = run_.s;
  bool fill = s.fill_given && !s.fill_single;
  if (srec_) {
    if (fill && !srec_->fill(s.fill_byte, s.fill_start, s.fill_end)) return false;
    return s.srec_type ? srec_->end_fixed(has_entry_ ? entry_ : 0) : srec_->end_by_use(has_entry_ ? entry_ : 0);
  }
  if (fill && !ihx_->fill(s.fill_byte, s.fill_start, s.fill_end)) return false;
  if (run_.prog.tool == CvTool::objtohex && s.entry &&
      (s.mode == IhxMode::none || s.mode == IhxMode::i32 || s.mode == IhxMode::i20) &&
      !ihx_->start_record_at_end(has_entry_, entry_))
    return false;
  return ihx_->end_of_file();
}

bool ModuleReader::run() {
  omf_init(0, 0, 0, 0);
  mapped_ = map_.map(run_.in);
  // File header, then (generation 2) the name area.
  if (!next()) return false;
  if (type_ != 0x80 && type_ != 0x81) return bad();
  gen_ = type_ == 0x80 ? 1 : 2;
  if (!check_file_header()) return false;
  if (gen_ == 2) {
    do {
      if (!next()) return false;
    } while (is_comment(type_));
    if (type_ != 0x82) return bad();
    name_area_ = std::make_unique<Decoded>();
    if (!decode<OmfNameArea>(*name_area_)) return false;
  }
  const int module_type = gen_ == 1 ? 0x04 : 0x84;
  const int unit_type = gen_ == 1 ? 0x10 : 0x90;
  const int section_type = gen_ == 1 ? 0x12 : 0x92;
  const int address_type = gen_ == 1 ? 0x20 : 0xA0;
  const int text_type = gen_ == 1 ? 0x22 : 0xA2;

  do {
    if (!next()) return false;
  } while (is_comment(type_));
  if (type_ != module_type) return bad();
  uint32_t units = 0, entry_unit = 0, entry_section = 0;
  int bank_mode = 0, bank_shift = 0;
  {
    Decoded d;
    auto* h = decode<OmfModuleHeader>(d);
    if (!h || !check_module_header(*h)) return false;
    units = h->unit_count;
    bank_mode = h->bank_mode;
    bank_shift = h->bank_shift;
    has_entry_ = h->entry_flag == 1;
    entry_unit = h->entry_unit;
    entry_section = h->entry_section;
    entry_ = h->entry_offset;
  }
  // The section tables: per unit its header and its section definitions.
  for (uint32_t u = 0; u < units; ++u) {
    do {
      if (!next()) return false;
    } while (is_between(type_));
    if (type_ != unit_type) return bad();
    uint32_t sections = 0;
    {
      Decoded d;
      auto* uh = decode<OmfUnitHeader>(d);
      if (!uh) return false;
      sections = uh->section_count;
    }
    bases_.emplace_back();
    for (uint32_t k = 0; k < sections; ++k) {
      do {
        if (!next()) return false;
      } while (is_comment(type_));
      if (type_ != section_type) return bad();
      Decoded d;
      auto* sd = decode<OmfSectionDef>(d);
      if (!sd) return false;
      uint32_t bank = bank_mode && bank_shift < 32 ? sd->bank << bank_shift : 0;
      bases_.back().push_back(bank + sd->address);
    }
  }
  if (has_entry_) {
    if (entry_unit >= bases_.size() || entry_section >= bases_[entry_unit].size()) return bad();
    entry_ += bases_[entry_unit][entry_section];
  }
  if (!write_begin()) return false;

  // The data: address records, each followed by its text record.
  bool started = false, pending = false;
  uint32_t base = 0;
  for (;;) {
    if (!next()) return false;
    if (is_comment(type_)) continue;
    if (type_ == address_type) {
      Decoded d;
      auto* sel = decode<OmfSectionSelector>(d);
      if (!sel) return false;
      if (sel->unit >= bases_.size() || sel->section >= bases_[sel->unit].size()) return bad();
      base = bases_[sel->unit][sel->section];
      started = pending = true;
      continue;
    }
    if (type_ == text_type) {
      if (!pending) return bad();
      uint32_t address = 0, count = 0;
      const uint8_t* bytes = nullptr;
      int rc = omf_view_text(type_, body_, length_, &address, &count, &bytes);
      if (rc == OMF_ERR_MEMORY) {
        run_.report(936);
        return false;
      }
      if (rc != OMF_OK) return bad();
      pending = false;
      if (!block(base + address, count, bytes, address)) return false;
      continue;
    }
    if (is_end(type_)) {
      if (pending) return bad();
      break;
    }
    if (!started && is_between(type_)) continue;
    return bad();
  }
  return write_end();
}

}  // namespace

bool obj_convert(CvRun& run) {
  ModuleReader reader(run);
  return reader.run();
}

}  // namespace kzhex
