// The page and line machinery that the link list file and the map files
// share: placing texts and numbers in the line buffer, writing lines with
// page accounting, page headers and breaks, wrapped fields, and the
// completion line of the maps.
#include "kzlink/list_page.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "kzlink/state.h"

namespace kzlink {

// Composes output lines in one shared buffer, g_page, and writes them with page accounting.
// page_start must run first: it takes the width, length and style that everything else depends on.
// The put functions then fill the blank buffer, and list_emit_line writes it up to p.end, clears
// it and counts the line. When a page is full, List style starts the next one at once, while the
// other styles only note that a break is due and leave it to map_take_due.
ListPage g_page;

namespace {

constexpr const char* kProductLine = "KZ/KZ80 Family VELTRIX Linker ";  // 30 characters

bool map_style() { return g_page.style != PageStyle::List; }

bool sjis_rules() {
  const char* lang = std::getenv("KVLANG");
  return lang && std::strcmp(lang, "SJIS") == 0;
}

// True when p starts a double-byte character of the message language.
bool double_byte_at(const char* p, bool sjis) {
  // A lone lead byte at the end of a string has the terminator as its second byte, so it is placed
  // as a single character.
  auto a = static_cast<unsigned char>(p[0]);
  auto b = static_cast<unsigned char>(p[1]);
  if (b == 0) return false;
  if (sjis) return ((a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC)) && ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xEC));
  if (a < 0x80 || b < 0x80) return false;
  unsigned x = a - 0x80u, y = b - 0x80u;
  return x >= 0x21 && x <= 0x74 && y >= 0x20 && y <= 0x7F;
}

// Returns the first character that did not fit, or an empty string when nothing is left to place,
// which lets list_put_field continue on another line. The limit is computed in 64 bits so that a
// large count cannot wrap.
const char* put_text(const char* s, uint32_t col, uint32_t count, bool dbcs) {
  ListPage& p = g_page;
  bool sjis = dbcs && sjis_rules();
  uint64_t limit = std::min<uint64_t>(p.width, uint64_t{col} + count);
  while (*s && col < limit) {
    // A newline ends the whole line: the output is cut at this column and the text behind it is
    // dropped.
    if (*s == '\n') {
      p.end = col;
      return "";
    }
    if (*s == '\t') {
      // Tab stops count from column 0 of the line, not from the start of the field: column 3 goes
      // to 8, and column 8 to 16. Skipped cells keep what the buffer already holds.
      col = (col / 8 + 1) * 8;
      ++s;
      continue;
    }
    if (dbcs && double_byte_at(s, sjis)) {
      // Both bytes must fit below the limit. If only one cell is left, the pair stays whole for
      // the caller to place later.
      if (col + 1 >= limit) {
        p.end = col;
        return s;
      }
      p.buffer[col++] = *s++;
      p.buffer[col++] = *s++;
      continue;
    }
    p.buffer[col++] = *s++;
  }
  // A newline right after the last column that fits counts as finished text, so a wrapped field
  // gets no extra empty line. A tab may have moved col past the width, hence the test before the
  // line is cut.
  if (*s == '\n') {
    if (col <= p.width) p.end = col;
    return "";
  }
  return s;
}

void write_date_and_page(uint32_t d) {
  ListPage& p = g_page;
  list_put_text(g_link.date19.c_str(), d, p.width > d ? p.width - d : 0);
  list_put_text("Page:", d + 21, 5);
  list_put_decimal(d + 27, 5, p.page, 1, true);
  if (d + 32 < p.width) p.end = d + 32;
}

}  // namespace

void page_start(std::FILE* out, const std::string& name, PageStyle style) {
  ListPage& p = g_page;
  p.width = g_link.opt.page_width;
  p.length = g_link.opt.page_length;
  p.dt = g_link.mode_setting & kModeListDt;
  p.page = 1;
  p.line = 1;
  p.heading_pending = false;
  p.due = false;
  p.suppress = false;
  p.after_header = nullptr;
  p.heading.clear();
  p.style = style;
  p.out = out;
  p.out_name = name;
  list_clear_line();
}

void page_stop() {
  g_page.out = nullptr;
  g_page.after_header = nullptr;
}

// Setting end to the full width means a line is written with its trailing blanks unless a later
// step shortens it.
void list_clear_line() {
  g_page.buffer.assign(g_page.width, ' ');
  g_page.end = g_page.width;
}

const char* list_put_text(const char* text, uint32_t column, uint32_t count) {
  return put_text(text ? text : "", column, count, false);
}

const char* list_put_text_dbcs(const char* text, uint32_t column, uint32_t count) {
  return put_text(text ? text : "", column, count, true);
}

void list_put_bytes(const char* text, uint32_t column, uint32_t count) {
  for (uint32_t i = 0; i < count && column + i < g_page.width; ++i) g_page.buffer[column + i] = text[i];
}

// Keeps the low digits when the field is narrow and adds zeros when it is wide: 0x12345 in 4
// digits gives 2345, in 10 digits 0000012345.
void list_put_hex(uint32_t column, uint32_t digits, uint32_t value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, "%08" PRIX32, value);
  uint32_t from = digits < static_cast<uint32_t>(n) ? n - digits : 0;
  std::string s(digits > static_cast<uint32_t>(n) ? digits - n : 0, '0');
  s += text + from;
  list_put_text(s.c_str(), column, digits);
}

// Mode 1 fills the field from the right and loses leading digits on overflow: 123456 in width 5
// becomes 23456. Mode -1 writes from the left without padding, and other modes place nothing.
void list_put_decimal(uint32_t column, uint32_t width, int64_t value, int mode, bool blank_padded) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  std::string s = text;
  if (mode == 1) {
    if (s.size() > width) s = s.substr(s.size() - width);
    s.insert(0, width - s.size(), blank_padded ? ' ' : '0');
  } else if (mode != -1) {
    return;
  }
  list_put_text(s.c_str(), column, width);
}

uint32_t list_put(const char* text, uint32_t column) {
  size_t n = std::strlen(text);
  list_put_text(text, column, static_cast<uint32_t>(n));
  return column + static_cast<uint32_t>(n);
}

void list_emit_line() {
  ListPage& p = g_page;
  if (map_style()) link_check_interrupt();
  if (p.out) {
    size_t n = std::min<size_t>(p.end, p.buffer.size());
    bool ok = std::fwrite(p.buffer.data(), 1, n, p.out) == n;
    ok = std::fputc('\n', p.out) != EOF && ok;
    if (!ok) {
      if (map_style())
        link_report(114, p.out_name.c_str());
      else
        link_report_direct(114, p.out_name.c_str());
    }
  }
  // The buffer has to be blank before a page break below, because the header is composed in the
  // same buffer.
  list_clear_line();
  ++p.line;
  // p.line is the number of the next line, so with length 60 the break comes after the 60th line
  // is written. Length 0 means one endless page.
  if (p.length != 0 && p.line > p.length) {
    if (!map_style())
      list_new_page();
    else if (!p.suppress)
      p.due = true;
  }
}

void list_blank_line() {
  list_clear_line();
  g_page.end = 0;
  list_emit_line();
}

void page_write_header() {
  ListPage& p = g_page;
  list_clear_line();
  if (p.style == PageStyle::List) {
    list_put(kProductLine, 0);
    list_put_text(p.title.c_str(), 30, 23);
    // The date and page block takes 32 columns. Up to width 128 it sits at the right edge, so
    // width 100 puts it at column 68; wider lines keep it at 96.
    write_date_and_page(p.width <= 128 ? p.width - 32 : 96);
    list_emit_line();
    list_blank_line();
    return;
  }
  list_put_text(p.title.c_str(), 0, p.width);
  write_date_and_page(p.width <= 132 ? p.width - 32 : 96);
  list_emit_line();
  if (p.style == PageStyle::Map) list_blank_line();
}

void list_new_page() {
  ListPage& p = g_page;
  if (p.out) std::fputc('\f', p.out);
  ++p.page;
  // Reset before the header is written, so the header's own lines count towards the new page.
  p.line = 1;
  p.heading_pending = true;
  page_write_header();
}

// The flags are cleared before the header goes out, since emitting its lines may set due again.
// The after_header callback comes last and so writes below the header.
void map_break_page() {
  ListPage& p = g_page;
  if (p.out) std::fputc('\f', p.out);
  p.line = 1;
  p.heading_pending = true;
  p.suppress = false;
  p.due = false;
  ++p.page;
  page_write_header();
  if (p.after_header) p.after_header();
}

void map_take_due() {
  if (g_page.due) map_break_page();
}

void list_write_heading() {
  ListPage& p = g_page;
  // Cleared before the line is emitted: that line may fill the page, and the new page then sets
  // the flag again for its own heading.
  p.heading_pending = false;
  if (p.heading.empty()) return;
  list_clear_line();
  list_put_text(p.heading.c_str(), 0, p.width);
  list_emit_line();
}

void list_heading_if_pending() {
  if (g_page.heading_pending) list_write_heading();
}

void list_put_field(uint32_t column, const char* text, uint32_t width, int heading_kind, bool dbcs) {
  ListPage& p = g_page;
  if (column >= p.width) return;
  // Width 0 takes the rest of the line except the last column, which is left for the + or > mark.
  // Column 10 of an 80-column line gives 69 columns, 10 to 78.
  if (width == 0) width = p.width - column - 1;
  auto place = [&](const char* s) { return dbcs ? list_put_text_dbcs(s, column, width) : list_put_text(s, column, width); };
  const char* rest = place(text);
  while (p.dt && *rest) {
    p.buffer[p.width - 1] = '+';
    uint32_t page = p.page;
    list_emit_line();
    // A changed page number shows that emitting the line started a new page, so the heading is
    // repeated before the field goes on.
    if (page != p.page && heading_kind != kHeadingNone && p.heading_pending) list_write_heading();
    rest = place(rest);
  }
  if (*rest) p.buffer[p.width - 1] = '>';
  list_emit_line();
}

std::string inline_decimal(const uint8_t* bytes) {
  if (!bytes) return "0";
  bool is_signed = bytes[0] != 0;
  uint32_t n = bytes[1];
  // Starting from all ones extends the sign of a short negative value. Bytes 01 01 FE give -2, 00
  // 01 FE give 254, and 01 01 05 give +5.
  uint32_t acc = is_signed && n > 0 && (bytes[2] & 0x80) ? 0xFFFFFFFFu : 0;
  for (uint32_t i = 0; i < n; ++i) acc = acc << 8 | bytes[2 + i];
  char text[24];
  if (!is_signed)
    std::snprintf(text, sizeof text, "%" PRIu32, acc);
  else if (static_cast<int32_t>(acc) < 0)
    std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(acc));
  else
    std::snprintf(text, sizeof text, "+%" PRIu32, acc);
  return text;
}

void list_completion_line(const char* file_name) {
  if (!(g_link.mode_setting & kModeBanner)) return;
  const char* phase_text = "";
  switch (g_link.msg.phase) {
    case kPhaseAbsList: phase_text = "Absolute Assembly List Completed, "; break;
    case kPhaseXrefMap: phase_text = "Cross-Reference List Completed, "; break;
    case kPhaseLocalMap: phase_text = "Local Symbol List Completed, "; break;
    case kPhaseSectionMap: phase_text = "Section Map List Completed, "; break;
    default: break;
  }
  auto count = [](uint32_t n) {
    if (n == 0) return std::string("NO");
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32 " ", n);
    return std::string(text);
  };
  uint32_t errors = g_link.msg.late_error_count, warnings = g_link.msg.warning_count;
  std::printf("%s : %s%s%s%s%s\n", file_name ? file_name : "", phase_text, count(errors).c_str(),
              errors <= 1 ? " ERROR " : " ERRORS ", count(warnings).c_str(),
              warnings <= 1 ? " WARNING FOUND.\n" : " WARNINGS FOUND.\n");
}

}  // namespace kzlink
