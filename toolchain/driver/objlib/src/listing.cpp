// The library listing (-m): read back from the library file as it stands at
// the end of the run: the header block, one line per member with its
// stamps, on request each member's sections, references and definitions,
// and the library-wide lists of public symbols and unresolved references.
// Pages end with a form feed every L counted lines.
#include <cstdio>
#include <cstring>

#include "kvomf/omf.h"
#include "kzobjlib/objlib.h"
#include "kzsys/files.h"
#include "librarian.h"

namespace kzobjlib {

namespace {

// "YYYY-MM-DD hh:mm:ss" from a 14-character stamp.
std::string show_stamp(const std::string& s) {
  std::string t = s;
  t.resize(14, ' ');
  return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " + t.substr(8, 2) + ":" +
         t.substr(10, 2) + ":" + t.substr(12, 2);
}

std::string padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The listing's output with its line counter and page breaks.
class ListingOut {
 public:
  ListingOut(std::FILE* f, uint32_t page_length) : f_(f), page_length_(page_length) {}
  void text(const std::string& s) { ok_ = ok_ && std::fwrite(s.data(), 1, s.size(), f_) == s.size(); }
  void line(const std::string& s) {
    text(s);
    newline();
  }
  void newline() {
    text("\n");
    if (page_length_ != 0 && ++lines_ >= page_length_) {
      text("\f");
      lines_ = 0;
    }
  }
  void form_feed() {
    if (page_length_ == 0) return;
    text("\f");
    lines_ = 0;
  }
  void count(uint32_t n) { lines_ += n; }
  bool ok() const { return ok_ && !std::ferror(f_); }

 private:
  std::FILE* f_;
  uint32_t page_length_;
  uint32_t lines_ = 0;
  bool ok_ = true;
};

// Names two per line; a long name continues on the next lines with the
// marker '-'.
void name_pairs(ListingOut& out, const std::vector<std::string>& names, uint32_t width) {
  size_t c = (width - 4) / 2 - 1;
  size_t piece = c - 3;
  for (size_t i = 0; i < names.size(); i += 2) {
    const std::string& a = names[i];
    const std::string* b = i + 1 < names.size() ? &names[i + 1] : nullptr;
    size_t pa = 0, pb = 0;
    bool first = true;
    while (pa < a.size() || (b && pb < b->size())) {
      std::string l;
      std::string marker = first ? " " : "-";
      if (pa < a.size()) l = "  " + marker + a.substr(pa, piece);
      pa += piece;
      if (b && pb < b->size()) {
        l = padded(l, c) + "    " + "  " + marker + b->substr(pb, piece);
        pb += piece;
      }
      out.line(l);
      first = false;
    }
  }
}

const char* section_type(uint8_t type) {
  static const char* const kTypes[] = {"CODE    ", "DATA    ", "STACK   ", "CONST   ",
                                       "IO      ", "DIR     ", "DIRCONST"};
  return type < 7 ? kTypes[type] : nullptr;
}

struct ListedMember {
  std::string name, stamp;
  uint32_t offset = 0;
  int generation = 2;
};

}  // namespace

bool Librarian::write_listing() {
  const std::string& lib_name = opt.library;
  FileCloser in;
  in.f = std::fopen(lib_name.c_str(), "rb");
  if (!in.f) {
    report_str(130, lib_name);
    return false;
  }
  bool to_stdout = opt.listing == "-";
  kzsys::OutputFile file;
  if (!to_stdout && !file.open(opt.listing, false)) {
    report_str(130, opt.listing);
    return false;
  }
  std::FILE* f = to_stdout ? msg.out : file.fp();
  auto bad = [&] {
    report_str(123, lib_name);
    return false;
  };

  // Header, directory and dictionary of the file.
  omf_set_generation(2);
  Record rec;
  if (!read_record(*this, in.f, lib_name, rec)) return false;
  if (rec.type != 0xE0 || rec.length < 45 || rec.body[0] != 0x01) return bad();
  const uint8_t* b = rec.body;
  std::string created(reinterpret_cast<const char*>(b + 1), 14);
  std::string revised(reinterpret_cast<const char*>(b + 15), 14);
  uint32_t member_count = be32(b + 29), symbol_count = be32(b + 33), dict_offset = be32(b + 37);
  int64_t header_end = rec.offset + 1 + 2 + rec.length + 1;
  std::vector<ListedMember> listed;
  if (member_count > 0) {
    if (fseeko(in.f, static_cast<off_t>(pad16(static_cast<uint64_t>(header_end))), SEEK_SET) != 0) {
      report_str(131, lib_name);
      return false;
    }
    if (!read_record(*this, in.f, lib_name, rec)) return false;
    if (rec.type != 0xE2) return bad();
    uint32_t at = 0;
    while (at + 31 <= rec.length) {
      const uint8_t* p = rec.body + at;
      uint32_t n = be32(p + 27);
      if (n > rec.length - at - 31) return bad();
      ListedMember m;
      m.stamp.assign(reinterpret_cast<const char*>(p), 14);
      m.generation = p[14] == 0xFF ? 1 : 2;
      m.offset = be32(p + 15);
      m.name.assign(reinterpret_cast<const char*>(p + 31), n);
      listed.push_back(m);
      at += 31 + n;
    }
  }
  std::vector<std::string> all_publics;
  if (symbol_count > 0) {
    if (fseeko(in.f, dict_offset, SEEK_SET) != 0) {
      report_str(131, lib_name);
      return false;
    }
    omf_set_generation(2);
    if (!read_record(*this, in.f, lib_name, rec)) return false;
    if (rec.type != 0xE4) return bad();
    uint32_t at = 0;
    while (at + 8 <= rec.length) {
      uint32_t n = be32(rec.body + at + 4);
      if (n > rec.length - at - 8) return bad();
      all_publics.emplace_back(reinterpret_cast<const char*>(rec.body + at + 8), n);
      at += 8 + n;
    }
  }

  ListingOut out(f, opt.page_length);
  uint32_t width = opt.page_width;
  size_t n_col = width - 58;
  char num[32];
  out.text("Library File Name : " + lib_name + "\n");
  std::snprintf(num, sizeof num, "%4u", member_count);
  out.text(std::string("Number of Modules : ") + num + "\n");
  std::snprintf(num, sizeof num, "%4u", symbol_count);
  out.text(std::string("Number of Symbols : ") + num + "\n");
  out.text("CPU information : " + opt.cpu + "\n");
  out.text("Library Creation Date " + show_stamp(created) + "\n");
  out.text("Library Revision Date " + show_stamp(revised) + "\n");
  out.count(6);

  bool s = opt.details.find('s') != std::string::npos;
  bool r = opt.details.find('r') != std::string::npos;
  bool d = opt.details.find('d') != std::string::npos;
  bool first = true;
  for (const ListedMember& m : listed) {
    check_interrupt();
    if (first || s || r || d) {
      out.newline();
      out.line(padded("[ Module Name ]", n_col) + "    [   Entry Date    ]    [  Creation Date  ]    [ OMF ]");
    }
    first = false;
    if (fseeko(in.f, m.offset, SEEK_SET) != 0) {
      report_str(131, lib_name);
      return false;
    }
    ObjectInfo info;
    if (!read_object(in.f, lib_name, info, true, 0, false)) return false;

    std::string name = m.name;
    size_t piece = n_col - 1;
    out.line(padded(" " + name.substr(0, piece), n_col) + "    " + show_stamp(m.stamp) + "    " +
             show_stamp(info.stamp) + "    " + (m.generation == 1 ? "   *" : ""));
    for (size_t at = piece; at < name.size(); at += piece) out.line("-" + name.substr(at, piece));

    if (s) {
      out.line(padded("-- Section --", n_col) + "    " + padded("-- Type --", 19) + "    " +
               padded("-- Size --", 19) + "    ");
      for (const SectionInfo& sec : info.sections) {
        const char* type = section_type(sec.type);
        if (!type) return bad();
        size_t sp = n_col - 3;
        std::snprintf(num, sizeof num, "0x%08X", sec.size);
        out.line(padded("   " + sec.name.substr(0, sp), n_col) + "    " + "   " + type + std::string(12, ' ') + num);
        for (size_t at = sp; at < sec.name.size(); at += sp) out.line("  -" + sec.name.substr(at, sp));
      }
    }
    if (r) {
      out.line("-- Ext_Ref Symbol(s) --");
      name_pairs(out, info.refs, width);
    }
    if (d) {
      out.line("-- Ext_Def Symbol(s) --");
      name_pairs(out, info.defs, width);
    }
  }
  if (opt.details.find('a') != std::string::npos) {
    out.form_feed();
    out.line("[ ALL Ext_Def Symbol(s) ]");
    name_pairs(out, all_publics, width);
    out.form_feed();
    out.line("[ ALL Ext_Ref Symbol(s) ]");
    std::vector<std::string> refs;
    for (const auto& [key, count] : unresolved) refs.push_back(key);
    name_pairs(out, refs, width);
  }
  if (!out.ok() || (to_stdout && std::fflush(f) != 0)) {
    report_str(132, opt.listing);
    return false;
  }
  if (!to_stdout && !file.commit()) {
    report_str(132, opt.listing);
    return false;
  }
  return true;
}

}  // namespace kzobjlib
