// The absolute assembly list writer: chooses the units whose list files are
// rewritten (-als, -alsf, -alr, -alrf), then reads each unit's assembler
// list line by line and writes its .ALS copy with the linker's page heading,
// final locations, the final bytes of relocated object code and relocated
// cross-reference values. The list's columns are those of the assembler's
// list file layout. A list with a format error leaves no output behind.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

#include "als_internal.h"
#include "kzlink/list_page.h"
#include "kzlisting/layout.h"
#include "paths.h"

namespace kzlink::als {

namespace {

namespace lay = kzlisting;

// Where the words that the object rewriting looks at may start.
constexpr size_t kObjectEnd = lay::kObjectColumn + lay::kObjectWidth;
constexpr const char* kProduct = "KZ/KZ80 Family VELTRIX Linker    ";  // 33 characters
constexpr size_t kVersionColumn = 33;
constexpr size_t kDateColumn = 43;
constexpr size_t kBlankFrom = 62;


char at(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }
// The length the assembler's reader counts: the line end included.
size_t flen(const std::string& s) { return s.size() + 1; }

size_t first_nonblank(const std::string& s, size_t from = 0) {
  while (from < s.size() && (s[from] == ' ' || s[from] == '\t')) ++from;
  return from;
}

bool starts_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view from_nonblank(const std::string& s, size_t from = 0) {
  size_t p = first_nonblank(s, from);
  return p < s.size() ? std::string_view(s).substr(p) : std::string_view{};
}

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }



// Parts of the list by their page titles.
enum Part { kSource = 0, kSection = 1, kCross = 2, kInfo = 3 };

Part title_part(const std::string& title) {
  std::string_view t = from_nonblank(title);
  if (starts_nocase(t, lay::kPrefixSection)) return kSection;
  if (starts_nocase(t, lay::kPrefixCross)) return kCross;
  if (starts_nocase(t, lay::kPrefixInfo)) return kInfo;
  return kSource;
}

bool is_listing_title(const std::string& line) {
  std::string_view t = from_nonblank(line);
  return starts_nocase(t, lay::kPrefixSource) || starts_nocase(t, lay::kPrefixSection) ||
         starts_nocase(t, lay::kPrefixCross);
}

// Inside the box of the assemble information nothing but blanks.
bool empty_in_box(const std::string& s) {
  size_t end = s.rfind(lay::kBoxBar);
  if (end == std::string::npos || end == 0) end = s.size();
  for (size_t i = 1; i < end; ++i)
    if (s[i] != ' ') return false;
  return true;
}

// n characters 'x' from column from, a blank after them.
void x_out(std::string& s, size_t from, size_t n) {
  if (s.size() < from + n + 1) s.resize(from + n + 1, ' ');
  for (size_t i = 0; i < n; ++i) s[from + i] = 'x';
  s[from + n] = ' ';
}

// Every date "yyyy-mm-dd hh:mm:ss" of the 20th and 21st centuries.
void zero_dates(std::string& s) {
  for (size_t i = 0; i + 8 <= s.size(); ++i) {
    bool century = (s[i] == '1' && s[i + 1] == '9') || (s[i] == '2' && s[i + 1] == '0');
    if (!century || s[i + 4] != '-' || s[i + 7] != '-') continue;
    put_at(s, i, "0000-00-00 00:00:00 ");
    i += 19;
  }
}

// The assemble information as it is copied: the recorded command line is
// collected, and in test mode the texts that depend on the machine and the
// day are replaced.
struct InfoCopy {
  bool in_command = false;
  bool dropping_path = false;
  bool in_table = false;
  bool after_entry = false;
  std::string command_line;

  // False when the line is dropped.
  bool take(std::string& line) {
    std::string_view text = line.size() > 1 ? from_nonblank(line, 1) : std::string_view{};
    bool command_start = starts_nocase(text, lay::kLabelCommandLine);
    // The totals line; "**" stands before it when there were errors.
    std::string_view totals_text = text.substr(std::min(text.find_first_not_of("* "), text.size()));
    bool totals = starts_nocase(totals_text, "TOTAL ERROR");
    if (command_start) in_command = true;
    if (totals) in_command = false;
    if (in_command && command_line.size() < 2048) {
      size_t end = line.rfind(lay::kBoxBar);
      if (end == std::string::npos || end <= lay::kInfoValueColumn) end = line.size();
      if (end > lay::kInfoValueColumn) {
        std::string piece = line.substr(lay::kInfoValueColumn, end - lay::kInfoValueColumn);
        if (!piece.empty() && piece.back() == ' ' && end < line.size()) piece.pop_back();
        if (command_line.size() + piece.size() < 2048) command_line += piece;
      }
    }
    if (!g_link.opt.test_mode) return true;

    zero_dates(line);
    if (command_start) {
      size_t colon = line.find(':');
      if (colon != std::string::npos) x_out(line, colon + 3, lay::kInfoValueWidth);
      return true;
    }
    if (in_command) return empty_in_box(line);
    if (totals) return true;

    if (contains(line, "OPTION-FILE-NAME") && line.find("CREATE DATE") > line.find("OPTION-FILE-NAME")) {
      in_table = true;
      after_entry = false;
      return true;
    }
    if (in_table) {
      if (contains(line, "_______")) {
        in_table = false;
        return true;
      }
      if (contains(line, "-----------") || empty_in_box(line)) return true;
      if (line.size() > 1 && line[1] == '#') return true;
      if (contains(line, "0000-00")) {
        if (line.size() < 51) line.resize(51, ' ');
        for (size_t i = 14; i < 50; ++i) line[i] = 'x';
        line[50] = ' ';
        after_entry = true;
        return true;
      }
      return !after_entry;
    }

    if (dropping_path) {
      // The bottom of the box ends the dropping as well.
      if (!contains(line, ":") && !empty_in_box(line) && !contains(line, "_______")) return false;
      dropping_path = false;
    }
    for (const char* label : {lay::kLabelCurrentPath, lay::kLabelIncludePath, lay::kLabelWorkPath, lay::kLabelOptionFile}) {
      size_t p = line.find(label);
      if (p == std::string::npos) continue;
      size_t colon = line.find(':', p);
      if (colon != std::string::npos) x_out(line, colon + 3, lay::kInfoValueWidth);
      dropping_path = true;
      break;
    }
    return true;
  }
};

// The line ranges of a unit-section row: logical lines [first, last].
struct Range {
  uint32_t first;
  uint32_t last;
  bool open;
};

class UnitWriter {
 public:
  UnitWriter(uint32_t row, const UnitChoice& choice) : choice_(choice) {
    list_.unit_row = row;
    list_.section_base = unit_section_base(row);
    unit_ = tables().units.row(row);
    ranges_.resize(unit_ ? unit_->section_count : 0);
  }

  // 0, 2 (this unit only) or 3 (the phase ends).
  int run() {
    kzmsg::MsgContext& m = g_link.msg;
    m.late_error_count = 0;
    m.warning_count = 0;
    int r = open_files();
    if (r) return r;
    r = write_all();
    in_.close();
    bool keep = r == 0 && !remove_ && !list_.write_failed;
    std::vector<kzsys::OutputFile*>& open = g_link.open_outputs;
    open.erase(std::remove(open.begin(), open.end(), &list_.out), open.end());
    if (keep) {
      if (!list_.out.commit()) {
        link_report(114, list_.out_path.c_str());
        return 3;
      }
      if (completed_) list_completion_line(list_.in_path.c_str());
    } else {
      list_.out.discard();
    }
    if (list_.write_failed) return 3;
    return r;
  }

 private:
  // ---- Files ----

  int open_files() {
    const LinkOptions& o = g_link.opt;
    const std::string& given = choice_.second_name.empty() ? choice_.list_name : choice_.second_name;
    std::string path;
    if (!choice_.second_name.empty())
      path = choice_.second_name;
    else if (!o.alin.empty())
      path = make_list_path(o.alin, file_name_part(choice_.list_name), "");
    else
      path = choice_.list_name;
    if (!has_extension(path)) path += ".LST";
    list_.in_path = upper_case(path);
    std::string found = find_existing(path);
    if (found.empty()) {
      link_report(4352, list_.in_path.c_str());
      return 2;
    }
    if (!in_.open(found)) {
      link_report(9015, list_.in_path.c_str());
      return 3;
    }
    std::string base(file_name_part(given));
    base = upper_case(base.substr(0, base.find('.')) + ".ALS");
    list_.out_path = o.alout.empty() ? base : join_path(o.alout, base);
    if (!list_.out.open(list_.out_path, false)) {
      link_report(9015, list_.out_path.c_str());
      in_.close();
      return 3;
    }
    g_link.open_outputs.push_back(&list_.out);
    return 0;
  }

  // A format error of the list: 4354, and no output is kept.
  int format_error() {
    link_report(4354, list_.in_path.c_str());
    remove_ = true;
    return 2;
  }

  int put(std::string_view text) { return list_.put(text); }

  // Reads a line; at the end of the file a format error when required.
  // 0 with a line, 1 at the end, or the unit's result.
  int read(std::string& line, bool required = false) {
    int rc = in_.read(line);
    if (rc == 1) return required ? format_error() : 1;
    if (rc == 2) remove_ = true;
    return rc;
  }

  bool is_page_break(const std::string& line) const {
    return (!line.empty() && line[0] == lay::kFormFeed) || from_nonblank(line) == list_.rule;
  }

  // ---- The whole list ----

  int write_all() {
    int r = first_page();
    if (r) return r;
    if (choice_.debug_listing) {
      r = als_write_debug_listings(list_);
      if (r) return r;
      if (list_.listing_written) {
        ++list_.page;
        list_.lines_on_page = 0;
        std::string rule = list_.rule[0] == lay::kFormFeed ? list_.rule : std::string(1, lay::kFormFeed) + list_.rule;
        if ((r = put(rule)) || (r = put(list_.heading_line(list_.page)))) return r;
      }
      if ((r = put(list_.source_title))) return r;
    }
    Part p = title_part(list_.source_title);
    if (p == kSection || p == kCross) return format_error();
    in_info_ = p == kInfo;

    r = source_listing();
    if (r) return r;
    if (part_ == kSection) {
      r = section_listing();
      if (r || stopped_) return r;
    }
    if (part_ == kCross) {
      r = cross_reference();
      if (r) return r;
    }
    completed_ = true;
    return 0;
  }

  // ---- First page ----

  std::string rewrite_heading(const std::string& input) const {
    std::string h = input;
    if (h.size() < lay::kPageNumberColumn) h.resize(lay::kPageNumberColumn, ' ');
    put_at(h, 0, kProduct);
    char version[32];
    if (g_link.opt.test_mode)
      std::snprintf(version, sizeof version, "V%02dL%02dR%02d  ", 0, 0, 0);
    else
      std::snprintf(version, sizeof version, "V%02dL%02d     ", 60, 7);
    put_at(h, kVersionColumn, version);
    put_at(h, kDateColumn, g_link.date19);
    // Blanks up to the input's "Page", which stays.
    size_t page = std::string::npos;
    for (size_t i = kBlankFrom; i + 4 <= input.size(); ++i)
      if (strncasecmp(input.c_str() + i, "page", 4) == 0) {
        page = i;
        break;
      }
    if (page == std::string::npos) {
      page = lay::kPageLabelColumn;
      put_at(h, page, lay::kPageLabel);
    }
    for (size_t i = kBlankFrom; i < page && i < h.size(); ++i) h[i] = ' ';
    return h.substr(0, lay::kPageNumberColumn);
  }

  int first_page() {
    std::string line;
    int r = read(line, true);
    if (r) return r;
    list_.rule = line;
    if ((r = put(line))) return r;
    if ((r = read(line, true))) return r;
    std::string_view h = line;
    if (!starts_nocase(h, "VA20") && !starts_nocase(h, "KZ/KZ80") && !starts_nocase(h, "KZ")) return format_error();
    list_.heading = rewrite_heading(line);
    if ((r = put(list_.heading_line(1)))) return r;

    for (;;) {
      if ((r = read(line, true))) return r;
      if (is_listing_title(line)) break;
      if (is_page_break(line)) {
        list_.lines_on_page = 0;
        if ((r = put(line))) return r;
        ++list_.page;
        if ((r = read(line, true))) return r;
        if ((r = put(list_.heading_line(list_.page)))) return r;
        if ((r = read(line, true))) return r;
        break;
      }
      if (info_.take(line) && (r = put(line))) return r;
    }
    list_.source_title = line;
    if (!choice_.debug_listing && (r = put(line))) return r;
    return recorded_options(info_.command_line);
  }

  int recorded_options(const std::string& command) {
    std::vector<std::string> words;
    for (size_t p = 0; p < command.size();) {
      p = first_nonblank(command, p);
      if (p >= command.size()) break;
      size_t e = skip_to_blank(command, p);
      words.push_back(command.substr(p, e - p));
      p = e;
    }
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& w = words[i];
      if (w.size() < 2 || (w[0] != '/' && w[0] != '-')) continue;
      std::string name = upper_case(w.substr(1));
      const std::string* next = i + 1 < words.size() ? &words[i + 1] : nullptr;
      if ((name == "LINF" || name == "LSRC") && next && upper_case(*next) == "OFF") return format_error();
      if ((name == "PL" || name == "PW") && next) {
        uint32_t v;
        if (parse_radix_number(*next, v)) (name == "PL" ? list_.page_length : list_.page_width) = v;
      }
    }
    return 0;
  }

  // ---- Pages ----

  // A line of a page head: the end of the file there is a read failure
  // (115) that ends the phase. 0 with the line, or the result.
  int read_head(std::string& line) {
    int r = read(line);
    if (r == 1) {
      link_report(115, list_.in_path.c_str());
      return 3;
    }
    return r;
  }

  // A page break of the input (the line that began it in hand): the input's
  // page head is read and the linker's written. Inside the section listing
  // the line after the input's column heading is written too, as it stands.
  // 0, or the unit's result.
  int next_page(const std::string& break_line, bool in_section_listing = false) {
    bool form_feed = !break_line.empty() && break_line[0] == lay::kFormFeed;
    std::string heading, title, column, after;
    bool have_after = false;
    int r;
    if ((r = read_head(heading)) || (r = read_head(title))) return r;
    Part p = title_part(title);
    page_part_ = p;
    in_info_ = p == kInfo;
    if (p == kSection || p == kCross) part_ = p;
    bool columns = !in_info_;
    if (columns) {
      do {
        if ((r = read_head(column))) return r;
      } while (from_nonblank(column).empty());
      r = read(after);
      if (r > 1) return r;
      have_after = r == 0;
    }
    ++list_.page;
    list_.lines_on_page = 0;
    std::string rule = list_.rule;
    if (form_feed && (rule.empty() || rule[0] != lay::kFormFeed)) rule.insert(rule.begin(), lay::kFormFeed);
    if ((r = put(rule)) || (r = put(list_.heading_line(list_.page))) || (r = put(title))) return r;
    if (!columns) return 0;
    if ((r = put("")) || (r = put(column)) || (r = put(""))) return r;
    // The line is normally the empty line under the column heading; one
    // that holds text is never dropped.
    if (p == kSection && have_after && (in_section_listing || !after.empty())) return put(after);
    return 0;
  }

  // ---- Source listing ----

  bool is_section_line(const std::string& line) const {
    if (first_nonblank(line) >= lay::kSourceColumn) return false;
    if (line.size() >= lay::kObjectColumn + 6 && line.compare(lay::kObjectColumn, 6, "------") == 0) return true;
    return starts_nocase(from_nonblank(line, lay::kSourceColumn), ".SECTION");
  }

  // The lines both walks of the source listing treat alike: page breaks (a
  // new part ends the source listing), lines of the assemble information,
  // and empty, comment and conditional lines, which are copied. Returns 0
  // for a line the walk handles itself, kTaken when the walk reads on, and
  // kLeave when it returns result.
  static constexpr int kTaken = 1, kLeave = 2;
  int common_line(std::string& line, int& result) {
    result = 0;
    if (is_page_break(line)) {
      if ((result = next_page(line)) || part_ != kSource) return kLeave;
      return kTaken;
    }
    const bool copied = in_info_ ? info_.take(line)
                                 : line.empty() || at(line, first_nonblank(line)) == '*' ||
                                       at(line, lay::kMarkerColumn) == lay::kMarkCond;
    if (!in_info_ && !copied) return 0;
    if (copied && (result = put(line))) return kLeave;
    return kTaken;
  }

  int source_listing() {
    std::string line;
    bool have = false;
    for (;;) {
      if (!have) {
        int r = read(line);
        if (r == 1) return 0;
        if (r) return r;
      }
      have = false;
      int r = 0;
      if (const int taken = common_line(line, r)) {
        if (taken == kLeave) return r;
        continue;
      }
      if (is_section_line(line)) {
        if ((r = section_lines(line, have))) return r;
        if (part_ != kSource) return 0;
        continue;
      }
      if ((r = put(line))) return r;
    }
  }

  // The name of the section that a section line switches to; the lines read
  // ahead to find it are handed back to the reader.
  int section_name(const std::string& line, std::string& name) {
    std::string_view stmt = from_nonblank(line, lay::kSourceColumn);
    if (!starts_nocase(stmt, ".SECTION")) {
      size_t lt = line.find('<', lay::kObjectColumn);
      if (lt == std::string::npos) return 0;
      size_t gt = line.find('>', lt + 1);
      size_t end = gt != std::string::npos && gt - lt <= 40 ? gt : skip_to_blank(line, lt + 1);
      name = line.substr(lt + 1, end - lt - 1);
      return 0;
    }
    // The statement's first operand, continued on the following list lines
    // while the text fills the line without reaching a ",".
    std::string text(stmt.substr(8));
    std::vector<std::string> ahead;
    size_t full = list_.page_width > 1 ? list_.page_width - 1 : 0;
    const std::string* last = &line;
    while (text.find(',') == std::string::npos && last->size() >= full && full > lay::kSourceColumn) {
      std::string next;
      int r = in_.read(next);
      if (r == 1) break;
      if (r) {
        for (std::string& a : ahead) in_.push_ahead(std::move(a));
        return r == 2 ? (remove_ = true, 2) : r;
      }
      if (!next.empty() && next[0] == lay::kFormFeed) {
        // A page break: its head is skipped.
        ahead.push_back(std::move(next));
        for (int i = 0; i < 5; ++i) {
          std::string skip;
          if (in_.read(skip) != 0) break;
          ahead.push_back(std::move(skip));
        }
        continue;
      }
      ahead.push_back(next);
      text += std::string(from_nonblank(next, lay::kSourceColumn));
      last = &ahead.back();
      if (text.size() > 2048) {
        for (std::string& a : ahead) in_.push_ahead(std::move(a));
        return format_error();
      }
    }
    for (std::string& a : ahead) in_.push_ahead(std::move(a));
    size_t b = first_nonblank(text);
    size_t e = b;
    while (e < text.size() && text[e] != ',' && text[e] != ' ' && text[e] != '\t') ++e;
    name = text.substr(b, e - b);
    return 0;
  }

  bool relocatable(uint32_t us_row) const {
    const UnitSectionRow* us = tables().unit_sections.row(us_row);
    const SectionRow* sr = us ? tables().sections.row(static_cast<uint32_t>(us->section_row)) : nullptr;
    return sr && (sr->attributes & 0x1000);
  }

  uint32_t row_address(uint32_t us_row) const {
    const UnitSectionRow* us = tables().unit_sections.row(us_row);
    return us ? us->address : 0;
  }

  // The LLINE field: 0 with its number, or the unit's result.
  int logical_line(const std::string& line, uint32_t& n) {
    std::string field = line.size() > lay::kLlineColumn ? line.substr(lay::kLlineColumn, lay::kLlineWidth) : "";
    size_t p = first_nonblank(field);
    std::string_view digits = std::string_view(field).substr(p);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    if (!digits.empty() && digits.find_first_not_of('=') == std::string_view::npos && p == 0 &&
        field.size() == lay::kLlineWidth) {
      n = 0;
      return 0;
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return format_error();
    n = static_cast<uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 10));
    return 0;
  }

  std::vector<Range>& ranges(uint32_t us_row) { return ranges_[us_row - list_.section_base]; }

  int open_range(uint32_t us_row, const std::string& line) {
    uint32_t n;
    int r = logical_line(line, n);
    if (r) return r;
    std::vector<Range>& rs = ranges(us_row);
    if (!rs.empty() && rs.back().open) {
      rs.back().last = n - 1;
      rs.back().open = false;
    } else {
      rs.push_back({n, 0, true});
    }
    return 0;
  }

  int close_range(uint32_t us_row, const std::string& line) {
    std::vector<Range>& rs = ranges(us_row);
    if (rs.empty() || !rs.back().open) return 0;
    uint32_t n;
    int r = logical_line(line, n);
    if (r) return r;
    rs.back().last = n - 1;
    rs.back().open = false;
    return 0;
  }

  void relocate_location(std::string& line, uint32_t us_row) {
    uint32_t v = 0;
    parse_hex(line.substr(lay::kLocColumn, lay::kLocWidth), v);
    bool rel = relocatable(us_row);
    if (rel) v += row_address(us_row);
    put_at(line, lay::kLocColumn, hex8(v));
    address_ = v;
    // An alignment or skip line: the location before it as well.
    if (at(line, lay::kObjectColumn) == '-' && at(line, lay::kObjectColumn + 1) != '<') {
      size_t p = first_nonblank(line, lay::kObjectColumn + 1);
      if (p < line.size() && is_hex_digit(line[p]) && p + 8 <= line.size()) {
        uint32_t w = 0;
        if (parse_hex(line.substr(p, 8), w)) put_at(line, p, hex8(rel ? w + row_address(us_row) : w));
      }
    }
  }

  // Replaces the hexadecimal digit pairs of line[from, to) by the final
  // bytes at the current address (or, without write, only moves the
  // address past them).
  void replace_pairs(std::string& line, size_t from, size_t to, bool write = true) {
    for (size_t p = from; p + 1 < to && is_hex_digit(line[p]) && is_hex_digit(line[p + 1]); p += 2) {
      uint8_t b;
      if (write && text_byte(address_ + image_delta_, b)) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b);
        line[p] = pair[0];
        line[p + 1] = pair[1];
      }
      ++address_;
    }
  }

  // Whether the section's bytes can be fetched: the first time they are
  // needed, a text record must hold the current address; until one does,
  // the lines are written unchanged.
  bool text_found() {
    if (!text_found_) text_found_ = text_holds(address_ + image_delta_);
    return text_found_;
  }

  void rewrite_object(std::string& line) {
    char c = at(line, lay::kObjectColumn);
    if (c == ' ' || c == '-' || c == '=' || c == '\0') return;
    char mark = at(line, lay::kRelocColumn);
    if (mark == 'R' || mark == 'I' || mark == 'S') {
      size_t p = lay::kObjectColumn;
      if (c == lay::kRepeatOpen) {
        size_t e = skip_to_blank(line, p);
        if (line[e - 1] != ']') return;
        p = first_nonblank(line, e);
      }
      bool write = text_found();
      replace_pairs(line, p, skip_to_blank(line, p), write);
      if (write && mark == 'R') line[lay::kRelocColumn] = ' ';
      return;
    }
    if (at(line, lay::kObjectColumn - 1) == ':' || c == lay::kRepeatOpen || !is_hex_digit(c)) return;
    // The words of the object field; those with a mark take the final bytes.
    std::vector<std::pair<size_t, size_t>> words;
    bool marked = false;
    for (size_t p = first_nonblank(line, lay::kObjectColumn); p < kObjectEnd && p < line.size();
         p = first_nonblank(line, p)) {
      size_t e = skip_to_blank(line, p);
      char last = line[e - 1];
      marked = marked || last == 'R' || last == 'I' || last == 'S';
      words.emplace_back(p, e);
      p = e;
    }
    bool write = marked && text_found();
    for (auto [p, e] : words) {
      char last = line[e - 1];
      if (last == 'R' || last == 'I' || last == 'S') {
        replace_pairs(line, p, e - 1, write);
        if (write && last == 'R') line[e - 1] = ' ';
      } else {
        address_ += static_cast<uint32_t>((e - p) / 2);
      }
    }
  }

  // The lines of one section, from its section line on. On return, have
  // says that line holds the next section line.
  int section_lines(std::string& line, bool& have) {
    std::string name;
    int r = section_name(line, name);
    if (r) return r;
    const LinkUnit* u = unit_ ? unit_->unit : nullptr;
    int64_t index = -1;
    if (u)
      for (size_t i = 0; i < u->sections.size(); ++i)
        if (u->sections[i].name && name == u->sections[i].name) {
          index = static_cast<int64_t>(i);
          break;
        }
    if (index < 0) {
      link_report(4362, choice_.list_name.c_str());
      return put(line);
    }
    const UnitSection& s = u->sections[static_cast<size_t>(index)];
    uint32_t row = list_.section_base + static_cast<uint32_t>(index);
    image_delta_ = 0;
    text_found_ = false;
    if (s.flags & kSectionHasImage) image_delta_ = row_address(list_.section_base + s.image_index) - row_address(row);

    relocate_location(line, row);
    if ((r = open_range(row, line)) || (r = put(line))) return r;
    for (;;) {
      if ((r = read(line)) == 1) return 0;
      if (r) return r;
      if (const int taken = common_line(line, r)) {
        if (taken == kLeave) return r;
        continue;
      }
      if (is_section_line(line)) {
        if ((r = close_range(row, line))) return r;
        have = true;
        return 0;
      }
      std::string_view obj = line.size() > lay::kObjectColumn ? std::string_view(line).substr(lay::kObjectColumn, 2) : "";
      if ((flen(line) >= 14 && obj == lay::kEndNoStart) || obj == lay::kEndStart) {
        if ((r = close_range(row, line)) || (r = put(line))) return r;
        continue;
      }
      if ((flen(line) >= 6 && (line.compare(0, 6, lay::kDebugOn) == 0 || line.compare(0, 6, lay::kDebugIgnored) == 0)) ||
          flen(line) < 11) {
        if ((r = put(line))) return r;
        continue;
      }
      std::string loc = line.substr(lay::kLocColumn, lay::kLocWidth);
      bool digits = loc.size() == lay::kLocWidth && std::all_of(loc.begin(), loc.end(), is_hex_digit);
      bool blanks = loc.size() == lay::kLocWidth && loc.find_first_not_of(' ') == std::string::npos;
      if (!digits && !blanks) {
        if ((r = put(line))) return r;
        continue;
      }
      if (digits) relocate_location(line, row);
      if (flen(line) > 12) rewrite_object(line);
      if ((r = put(line))) return r;
    }
  }

  // ---- Section and cross-reference listings ----

  int section_listing() {
    std::string line;
    for (;;) {
      int r = read(line);
      if (r == 1) return 0;
      if (r) return r;
      if (is_page_break(line)) {
        if ((r = next_page(line, true))) return r;
        if (part_ == kCross) return 0;
        continue;
      }
      if (starts_nocase(line, "ASSEMBLY COMPLETED")) {
        stopped_ = true;
        return 0;
      }
      if (g_link.opt.sec_relaxed && flen(line) < 40 && !line.empty() && line.size() != 6 &&
          !starts_nocase(from_nonblank(line), "NO SECTION"))
        continue;
      if ((r = put(line))) return r;
    }
  }

  void relocate_cross_reference(std::string& line) {
    if (flen(line) <= 30 || flen(line) < lay::kXrefDefColumn) return;
    std::string attributes = line.substr(lay::kXrefAttrColumn, lay::kXrefValueColumn - 1 - lay::kXrefAttrColumn);
    // Only relocatable symbols and sections move.
    if (contains(attributes, "ABS") || contains(attributes, "DUM") || !contains(attributes, "REL")) return;
    size_t p = first_nonblank(line, lay::kXrefDefColumn);
    size_t e = skip_to_blank(line, p);
    if (e == p || e - p > 5 || at(line, first_nonblank(line, e)) != lay::kXrefDefMark) return;
    std::string word = line.substr(p, e - p);
    if (word.find_first_not_of("0123456789") != std::string::npos) return;
    uint32_t n = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 10));
    int64_t found = -1;
    for (uint32_t i = 0; i < ranges_.size() && found < 0; ++i)
      for (const Range& rg : ranges_[i])
        if (rg.first <= n && (rg.open || n <= rg.last)) {
          found = list_.section_base + i;
          break;
        }
    if (at(line, lay::kXrefValueColumn) == ' ') return;
    uint32_t v = 0;
    if (!parse_hex(line.substr(lay::kXrefValueColumn, lay::kXrefValueWidth), v)) return;
    if (found >= 0) v += row_address(static_cast<uint32_t>(found));
    put_at(line, lay::kXrefValueColumn, hex8(v));
  }

  int cross_reference() {
    std::string line;
    for (;;) {
      int r = read(line);
      if (r == 1) return 0;
      if (r) return r;
      if (is_page_break(line)) {
        if ((r = next_page(line))) return r;
        if (page_part_ != kCross) return format_error();
        continue;
      }
      relocate_cross_reference(line);
      if ((r = put(line))) return r;
    }
  }

  const UnitChoice& choice_;
  const UnitRow* unit_ = nullptr;
  UnitList list_;
  ListReader in_;
  InfoCopy info_;
  std::vector<std::vector<Range>> ranges_;
  Part part_ = kSource;
  Part page_part_ = kSource;  // of the last page the input began
  bool in_info_ = false;
  bool remove_ = false;
  bool completed_ = false;
  bool stopped_ = false;
  uint32_t address_ = 0;
  uint32_t image_delta_ = 0;
  bool text_found_ = false;  // the section's bytes have been reached
};

// ---- Choice of units ----------------------------------------------------------------

std::string stem_without_extension(std::string_view path) {
  std::string_view name = file_name_part(path);
  return std::string(name.substr(0, name.find('.')));
}

bool has_directory(std::string_view name) { return !directory_part(name).empty(); }

void give_name(UnitChoice& c, const char* name) {
  if (has_directory(name))
    c.second_name = name;
  else
    c.list_name = name;
}

// The unit whose .PROGRAM the list file names: 0 with its row, 2 or 3.
int find_unit_by_program(const char* list_name, uint32_t& unit) {
  std::string path = list_name;
  const LinkOptions& o = g_link.opt;
  if (!o.alin.empty() && !has_directory(path)) path = make_list_path(o.alin, path, "");
  if (!has_extension(path)) path += ".LST";
  std::string shown = upper_case(path);
  std::string found = find_existing(path);
  if (found.empty()) return link_report(4352, shown.c_str()), 2;
  ListReader in;
  if (!in.open(found)) return link_report(9015, shown.c_str()), 3;
  std::string line, program;
  for (;;) {
    int r = in.read(line);
    if (r == 1) break;
    if (r == 3) return 3;
    if (r == 2) continue;
    if (line.size() + 1 <= lay::kSourceColumn) continue;
    std::string_view t = from_nonblank(line, lay::kSourceColumn);
    if (!starts_nocase(t, ".PROGRAM")) continue;
    t.remove_prefix(8);
    size_t b = t.find_first_not_of(" \t");
    if (b == std::string_view::npos) break;
    t.remove_prefix(b);
    size_t e = t.find_first_of(" \t");
    program = std::string(t.substr(0, e));
    if (!program.empty() && program.front() == '"') program.erase(0, 1);
    if (!program.empty() && program.back() == '"') program.pop_back();
    break;
  }
  AbsListTables& t = tables();
  for (uint32_t i = 0; i < t.units.size() && !program.empty(); ++i) {
    const LinkUnit* u = t.units.row(i)->unit;
    if (u && u->name && program == u->name) {
      unit = i;
      return 0;
    }
  }
  link_report(4351, list_name);
  return 2;
}

// Matches the names of -alsf or -alrf to units. 0 or 3.
int choose_named(const NameList& names, bool debug_list) {
  AlsRun& a = *g_als;
  const LinkOptions& o = g_link.opt;
  for (uint32_t n = 0; n < names.size(); ++n) {
    const char* name = names.get(n);
    if (!name) return 3;
    std::string want = stem_without_extension(name);
    int64_t match = -1;
    for (uint32_t i = 0; i < a.choice.size(); ++i) {
      const UnitChoice& c = a.choice[i];
      if (c.list_name.empty()) continue;
      if (strcasecmp(stem_without_extension(c.list_name).c_str(), want.c_str()) == 0) {
        match = i;
        break;
      }
    }
    if (match < 0) {
      uint32_t unit = 0;
      int r = find_unit_by_program(name, unit);
      if (r == 3) return 3;
      if (r) continue;
      match = unit;
    }
    UnitChoice& c = a.choice[static_cast<size_t>(match)];
    give_name(c, name);
    if (!debug_list) {
      c.selected = true;
    } else {
      c.debug_listing = a.debug_flag;
      if (!o.xals) c.selected = true;
    }
  }
  return 0;
}

int choose_units() {
  AlsRun& a = *g_als;
  AbsListTables& t = tables();
  const LinkOptions& o = g_link.opt;
  a.choice.assign(t.units.size(), UnitChoice{});
  for (uint32_t i = 0; i < t.units.size(); ++i)
    if (const char* stem = t.units.row(i)->list_stem) a.choice[i].list_name = stem;

  for (uint32_t m = 0; m < t.modules.size(); ++m) {
    const ModuleRow* mod = t.modules.row(m);
    if (!mod->list_stem) continue;
    bool found = false;
    for (uint32_t i = 0; i < t.units.size() && !found; ++i) {
      const LinkUnit* u = t.units.row(i)->unit;
      found = u && u->name && std::strcmp(u->name, mod->module_name) == 0;
    }
    if (!found) return internal_error(222);
  }

  if (o.als)
    for (UnitChoice& c : a.choice)
      if (!c.list_name.empty()) c.selected = true;
  if (o.alsf && choose_named(o.abs_list_files, false)) return 3;

  // Without debug information (1351) the units of -alr and -alrf still get
  // their absolute lists, without the debug-information listings.
  if (o.alr)
    for (UnitChoice& c : a.choice) {
      if (c.list_name.empty()) continue;
      c.debug_listing = a.debug_flag;
      if (!o.als && !o.alsf && !o.xals) c.selected = true;
    }
  if (o.alrf && choose_named(o.abs_debug_list_files, true)) return 3;
  return 0;
}

}  // namespace

// ---- Output lines ---------------------------------------------------------------------

int UnitList::put(std::string_view text) {
  link_check_interrupt();
  std::FILE* f = out.fp();
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF;
  ++lines_on_page;
  if (!ok) {
    if (!write_failed) link_report(114, out_path.c_str());
    write_failed = true;
    return 3;
  }
  return 0;
}

std::string UnitList::heading_line(uint32_t page_number) const {
  char number[16];
  std::snprintf(number, sizeof number, "%4" PRIu32, page_number);
  return heading + number;
}

int als_write() {
  int r = choose_units();
  if (r) return r;
  AlsRun& a = *g_als;
  int result = 0;
  for (uint32_t i = 0; i < a.choice.size(); ++i) {
    if (!a.choice[i].selected) continue;
    UnitWriter w(i, a.choice[i]);
    r = w.run();
    if (r == 3) return 3;
    result = std::max(result, r);
  }
  return result;
}

}  // namespace kzlink::als
