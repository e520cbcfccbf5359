// Parser of one CPU information file: line 1 gives the file number, which
// decides the columns of the chip rows; the first row whose CPU name matches
// (both upper-cased) is parsed column by column into a CpuInfoRecord.
#include <memory>
#include <new>
#include <string>

#include "kzcpuinfo/cpuinfo.h"
#include "state.h"

namespace {

// The number at the start of text; wide is set when its digits do not fit
// in 32 bits (the value then holds the low 32 bits).
const char* parse_number(uint32_t& value, const char* text, bool& wide) {
  uint64_t v = 0;
  wide = false;
  const char* p = text;
  if (p[0] == '0' && p[1] == 'x') {
    p += 2;
    for (;; ++p) {
      char c = *p;
      uint32_t d;
      if (c >= '0' && c <= '9') {
        d = uint32_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = uint32_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = uint32_t(c - 'A' + 10);
      } else {
        break;
      }
      v = (v << 4) | d;
      if (v > 0xFFFFFFFFu) wide = true, v &= 0xFFFFFFFFu;
    }
  } else {
    for (; *p >= '0' && *p <= '9'; ++p) {
      v = v * 10 + uint32_t(*p - '0');
      if (v > 0xFFFFFFFFu) wide = true, v &= 0xFFFFFFFFu;
    }
  }
  value = uint32_t(v);
  return p;
}

}  // namespace

const char* roze_parse_number(uint32_t& value, const char* text) {
  bool wide;
  return parse_number(value, text, wide);
}

namespace {

using roze::kParseFormat;
using roze::kParseMemory;
using roze::kParseNotFound;
using roze::kParseOk;
using roze::kParseRequired;

enum class Line { kText, kEnd, kBad };

// Reads one line without its end. LF and CR LF end a line; a CR not followed
// by LF, a line longer than kMaxLine or a read error make it bad.
Line read_line(std::FILE* fp, std::string& out) {
  out.clear();
  int c;
  while ((c = std::getc(fp)) != EOF) {
    if (c == '\n') return Line::kText;
    if (c == '\r') return std::getc(fp) == '\n' ? Line::kText : Line::kBad;
    if (out.size() == roze::kMaxLine) return Line::kBad;
    out.push_back(char(c));
  }
  if (std::ferror(fp)) return Line::kBad;
  return out.empty() ? Line::kEnd : Line::kText;
}

// Walks the columns of a chip's line. The line is NUL-terminated, so number
// parsing stops at its end at the latest; an embedded NUL is just a
// character that is neither a separator nor a digit.
class Row {
 public:
  explicit Row(const std::string& line) : p_(line.c_str()), end_(line.c_str() + line.size()) {}

  // Column whose text starts at (or contains) the cursor, counted from 1.
  int column() const { return column_; }
  bool column_empty() const { return at_column_end(); }
  bool at_column_end() const { return p_ == end_ || *p_ == ','; }

  // Moves to the start of column n, over the rest of the current column and
  // the columns between; false when the line has fewer columns.
  bool go_to(int n) {
    while (column_ < n) {
      while (p_ != end_ && *p_ != ',') ++p_;
      if (p_ == end_) return false;
      ++p_;
      ++column_;
    }
    return true;
  }

  // Text from the cursor to the end of the column.
  std::string text() {
    const char* s = p_;
    while (p_ != end_ && *p_ != ',') ++p_;
    return std::string(s, p_);
  }

  // A number; the cursor stops at the first character that is not part of
  // it. Returns whether anything was read. A number wider than 32 bits (an
  // area count of 4294967297 read as 1) marks the row as malformed.
  bool number(uint32_t& v) {
    const char* s = p_;
    bool wide;
    p_ = parse_number(v, p_, wide);
    if (wide) wide_ = true;
    return p_ != s;
  }
  bool had_wide_number() const { return wide_; }

  bool colon() {
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  // Takes one access letter (R, W or C) into bits; false at any other
  // character. A letter already in bits is a format error (dup set).
  bool access_letter(uint32_t& bits, bool& dup) {
    if (p_ == end_) return false;
    uint32_t b;
    switch (*p_) {
      case 'R': b = kCpuAccessRead; break;
      case 'W': b = kCpuAccessWrite; break;
      case 'C': b = kCpuAccessCode; break;
      default: return false;
    }
    ++p_;
    if (bits & b) dup = true;
    bits |= b;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
  int column_ = 1;
  bool wide_ = false;
};

// Each column parser starts at the column's first character and leaves the
// cursor at its end; anything else left in the column is a format error.

int parse_range(Row& row, CpuInfoRange& r) {
  if (row.column_empty()) return kParseOk;
  row.number(r.start);
  if (!row.colon()) return kParseFormat;
  row.number(r.end);
  r.present = 1;
  return row.at_column_end() ? kParseOk : kParseFormat;
}

int parse_optional(Row& row, int32_t& v) {
  if (row.column_empty()) return kParseOk;
  uint32_t u;
  row.number(u);
  v = int32_t(u);
  return row.at_column_end() ? kParseOk : kParseFormat;
}

int parse_required(Row& row, uint32_t& v) {
  if (row.column_empty()) return kParseRequired;
  row.number(v);
  return row.at_column_end() ? kParseOk : kParseFormat;
}

int parse_pair(Row& row, CpuInfoPair& pair) {
  if (row.column_empty()) return kParseRequired;
  row.number(pair.first);
  pair.second = pair.first;
  if (row.colon()) row.number(pair.second);
  return row.at_column_end() ? kParseOk : kParseFormat;
}

// Six numbers separated by five colons; the flag is set when any is given.
int parse_ram_info(Row& row, CpuInfoRecord& rec) {
  if (row.column_empty()) return kParseOk;
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !row.colon()) return kParseFormat;
    if (row.number(rec.ram_info[i])) any = true;
  }
  rec.ram_info_present = any ? 1 : 0;
  return row.at_column_end() ? kParseOk : kParseFormat;
}

// "n" and n times ":start:end:letters". An empty column is a list of 0.
int parse_area_list(Row& row, CpuInfoAreaList& list) {
  list.count = 0;
  list.areas.clear();
  if (row.column_empty()) return kParseOk;
  uint32_t n;
  row.number(n);
  for (uint32_t i = 0; i < n; ++i) {
    CpuInfoArea a;
    if (!row.colon()) return kParseFormat;
    row.number(a.start);
    if (!row.colon()) return kParseFormat;
    row.number(a.end);
    if (!row.colon()) return kParseFormat;
    bool dup = false;
    while (row.access_letter(a.access, dup)) {
    }
    if (dup) return kParseFormat;
    list.areas.push_back(a);  // a count beyond the line's areas fails above
  }
  list.count = int32_t(n);
  return row.at_column_end() ? kParseOk : kParseFormat;
}

// Parses the columns of the matched line in the order of the format.
int parse_columns(Row& row, int32_t file_number, CpuInfoRecord& rec) {
  int rc;
  rec.cpu_name = roze::upper_cased(row.text());
  if (!row.go_to(2)) return kParseFormat;
  rec.core_name = row.text();

  auto next = [&row](int column) { return row.go_to(column) ? kParseOk : kParseFormat; };
  if ((rc = next(3)) || (rc = parse_range(row, rec.rom))) return rc;
  if ((rc = next(4))) return rc;
  if (!row.column_empty()) {
    row.number(rec.number_a);
    if (!row.at_column_end()) return kParseFormat;
  }
  if ((rc = next(5)) || (rc = parse_range(row, rec.io))) return rc;
  if ((rc = next(6)) || (rc = parse_ram_info(row, rec))) return rc;
  if ((rc = next(12)) || (rc = parse_optional(row, rec.value_c))) return rc;
  if ((rc = next(14))) return rc;
  if (!row.column_empty()) {
    std::string names = row.text();
    int32_t count = 1;
    for (char c : names) count += c == ':';
    rec.name_count = count;
  }
  if ((rc = next(15)) || (rc = parse_required(row, rec.value_d))) return rc;
  if ((rc = next(16)) || (rc = parse_required(row, rec.value_e))) return rc;
  if ((rc = next(17)) || (rc = parse_required(row, rec.value_f))) return rc;
  for (int i = 0; i < 3; ++i) {
    if ((rc = next(18 + i)) || (rc = parse_pair(row, rec.pairs[i]))) return rc;
  }
  if ((rc = next(29)) || (rc = parse_optional(row, rec.value_g))) return rc;
  if ((rc = next(30)) || (rc = parse_optional(row, rec.value_h))) return rc;
  if ((rc = next(31))) return rc;
  rec.text = row.text();
  if (file_number < 9) return kParseOk;

  // Area lists. An empty column 40 leaves all three unset.
  if ((rc = next(40))) return rc;
  if (!row.column_empty()) {
    if ((rc = parse_area_list(row, rec.rom_areas))) return rc;
    if ((rc = next(41)) || (rc = parse_area_list(row, rec.ram_areas))) return rc;
    if ((rc = next(42)) || (rc = parse_area_list(row, rec.io_areas))) return rc;
  }
  if (file_number < 14) return kParseOk;

  // Column 48 is needed: missing or empty it is a format error.
  if ((rc = next(48))) return rc;
  if (row.column_empty()) return kParseFormat;
  uint32_t v;
  row.number(v);
  rec.value_i = int32_t(v);
  return row.at_column_end() ? kParseOk : kParseFormat;
}

int parse_row(const std::string& line, int32_t file_number, CpuInfoRecord& rec) {
  Row row(line);
  const int rc = parse_columns(row, file_number, rec);
  return rc == kParseOk && row.had_wide_number() ? kParseFormat : rc;
}

int parse_file(std::FILE* fp) {
  roze::State& st = roze::state();
  st.file_number = 0;
  std::string line;
  if (read_line(fp, line) != Line::kText) return kParseFormat;
  size_t comma = line.find(',');
  if (comma == std::string::npos) return kParseFormat;
  uint32_t number;
  bool wide;
  parse_number(number, line.c_str() + comma + 1, wide);
  if (wide) return kParseFormat;
  st.file_number = int32_t(number);

  for (;;) {
    Line got = read_line(fp, line);
    if (got == Line::kEnd) return kParseNotFound;
    if (got == Line::kBad) return kParseFormat;
    comma = line.find(',');
    if (comma == std::string::npos) return kParseFormat;
    if (roze::upper_cased(line.substr(0, comma)) == st.cpu_name) break;
  }

  st.line = line;
  st.has_line = true;
  auto rec = std::make_unique<CpuInfoRecord>();
  int rc = parse_row(st.line, st.file_number, *rec);
  if (rc != kParseOk) return rc;
  st.record = std::move(rec);
  return kParseOk;
}

}  // namespace

int roze_parse_cpu_file(std::FILE* fp) {
  try {
    return parse_file(fp);
  } catch (const std::bad_alloc&) {
    return kParseMemory;
  }
}
