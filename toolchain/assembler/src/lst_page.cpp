// The list file as a whole: the listing phase's sequence of parts, the
// opening and closing of the file, the column layout and texts made from the
// options, the line group in which every output line is composed, the page
// machinery, the hexadecimal texts of object bytes, and the source settings
// that the listing walk applies again in source order.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include <kzlisting/layout.h>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/stmt.h"
#include "kzasm/tables.h"
#include "kzasm/text.h"
#include "cap_internal.h"
#include "lst_internal.h"
#include "asm_common.h"

namespace kzasm {

namespace L = kzlisting;

// State shared with the source listing. One group of lines is composed at a time: base counts the
// finished lines kept in it, highest the lines used past base, and LSTflush or LSTdiscard ends the
// group.
LstState g_lst;

// vsnprintf returns the full length without the terminator, so a 600-character result fails the
// buffer test and is formatted again into 601 bytes, then cut back to 600. A formatting error
// gives an empty string.
std::string LSTformat(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return "";
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(big.data(), big.size(), format, ap);
  va_end(ap);
  big.resize(static_cast<size_t>(n));
  return big;
}

// ---- Source settings of the listing walks ----

void LSTsettings_reset() {
  // Before the listing phase this leaves g_src alone, and LSTsettings_apply keeps the same guard,
  // so both hooks act from that phase on.
  if (g_run.phase < kPhaseLST) return;
  const uint32_t defaults[][2] = {{kSrcDebug, 1},  {kSrcFormLines, L::kDefaultPageLength},
                                  {kSrcFormColumns, L::kDefaultPageWidth},
                                  {kSrcList, 1},   {kSrcCond, 1}, {kSrcStr, 1},
                                  {kSrcDef, 1},    {kSrcExp, 2},  {kSrcCall, 1},
                                  {kSrcInc, 1}};
  for (const auto& d : defaults) {
    g_src[d[0]].specified = 0;
    g_src[d[0]].value = d[1];
  }
}

void LSTsettings_apply(const DirectiveRecord* d) {
  if (g_run.phase < kPhaseLST || !d) return;
  switch (d->code) {
    case 20:
      AMopt_debug(static_cast<uint32_t>(d->field[0]));
      break;
    case 21: {
      // The statement pass left the accepted values in fields 2 and 3.
      const uint32_t lines = static_cast<uint32_t>(d->field[2]);
      const uint32_t columns = static_cast<uint32_t>(d->field[3]);
      AMopt_form(d->field[0] ? &lines : nullptr, d->field[1] ? &columns : nullptr);
      break;
    }
    case 25:
      AMopt_listsw(static_cast<uint32_t>(d->field[0]));
      break;
    default:
      break;
  }
}

void LSTinstall_settings_hooks() { STMset_settings_hooks(LSTsettings_reset, LSTsettings_apply); }

// ---- Line group ----

namespace {

constexpr size_t kLineCapacity = 4096;

// Each line has its full 4096 bytes from the start, so LSTput can replace text at any column
// without moving what stands to its right.
void blank(std::string& s) { s.assign(kLineCapacity, ' '); }

// The box bars of the assemble information.
void box_bars(std::string& s) {
  s[L::kBoxLeft] = L::kBoxBar;
  s[L::kBoxRight] = L::kBoxBar;
}

}  // namespace

std::string& LSTline(uint32_t n) {
  if (n == 0) n = 1;
  const uint32_t at = g_lst.base + n - 1;
  while (g_lst.lines.size() <= at) {
    g_lst.lines.emplace_back();
    blank(g_lst.lines.back());
  }
  if (n > g_lst.highest) g_lst.highest = n;
  std::string& s = g_lst.lines[at];
  if (g_lst.box) box_bars(s);
  return s;
}

void LSTput(uint32_t line, uint32_t column, const std::string& text) {
  std::string& s = LSTline(line);
  if (column >= kLineCapacity) return;
  const size_t n = std::min(text.size(), kLineCapacity - column);
  s.replace(column, n, text, 0, n);
}

// Writes the whole group, finished lines included, and leaves it empty. What lies past limit is
// cut, and trailing blanks are dropped, so a line without text comes out as a bare newline.
void LSTflush() {
  const uint32_t count = g_lst.base + g_lst.highest;
  for (uint32_t i = 0; i < count && i < g_lst.lines.size(); ++i) {
    // The test comes before the line is written: with a body of 60 and 60 lines on the page, 61 >
    // 60 starts a new page. A body of 0 means a list without page breaks.
    if (g_lst.body != 0 && g_lst.lines_on_page + 1 > g_lst.body) LSTpage();
    std::string& s = g_lst.lines[i];
    std::string out = s.substr(0, std::min<size_t>(g_lst.limit, s.size()));
    for (char& ch : out)
      if (ch == '\0') ch = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    std::fprintf(g_lst.fp, "%s\n", out.c_str());
    ++g_lst.lines_on_page;
    blank(s);
  }
  g_lst.base = 0;
  g_lst.highest = 0;
}

void LSTdiscard() {
  const uint32_t count = g_lst.base + g_lst.highest;
  for (uint32_t i = 0; i < count && i < g_lst.lines.size(); ++i) blank(g_lst.lines[i]);
  g_lst.base = 0;
  g_lst.highest = 0;
}

void LSTappend() {
  g_lst.base += g_lst.highest;
  g_lst.highest = 0;
}

void LSToverlay() {
  g_lst.highest += g_lst.base;
  g_lst.base = 0;
}

namespace {

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The text up to its first form feed.
std::string before_form_feed(const std::string& text) {
  const size_t ff = text.find(L::kFormFeed);
  return ff == std::string::npos ? text : text.substr(0, ff);
}

// Length of the piece of at most width bytes from pos that splits no
// double-byte character.
size_t piece_length(const std::string& t, size_t pos, size_t width) {
  size_t n = 0;
  while (n < width && pos + n < t.size()) {
    if (lead_byte(static_cast<unsigned char>(t[pos + n])) && pos + n + 1 < t.size()) {
      // A pair that would cross the edge goes to the next piece: with width 4, one single-byte
      // character and two pairs give a piece of 3 bytes.
      if (n + 2 > width) break;
      n += 2;
    } else {
      ++n;
    }
  }
  // A pair in front of width 1 gives n == 0. Taking at least one byte, even at the cost of
  // splitting the pair, keeps the loop in LSTwrap_at from running forever.
  if (n == 0 && pos < t.size()) n = std::min<size_t>(width ? width : 1, t.size() - pos);
  return n;
}

}  // namespace

uint32_t LSTwrap(const std::string& text, uint32_t column, uint32_t width, uint32_t first) {
  return LSTwrap_at(text, column, 0, width, first);
}

uint32_t LSTwrap_at(const std::string& text, uint32_t column, int32_t offset, uint32_t width,
                    uint32_t first) {
  // The result is the number of lines used, which callers add to their line number. A leading form
  // feed uses none, while empty text still claims one blank line.
  if (!text.empty() && text[0] == L::kFormFeed) return 0;
  const std::string t = before_form_feed(text);
  if (t.empty()) {
    LSTline(first);
    return 1;
  }
  uint32_t used = 0;
  size_t pos = 0;
  while (pos < t.size()) {
    // The offset moves the start of the first line and leaves its right edge where it was: column
    // 9, offset -9 and width 20 give 29 columns from 0, then 20 from column 9.
    const int64_t col = used == 0 ? static_cast<int64_t>(column) + offset : column;
    const int64_t w = used == 0 ? static_cast<int64_t>(width) - offset : width;
    const size_t n = piece_length(t, pos, w > 0 ? static_cast<size_t>(w) : 1);
    LSTput(first + used, col > 0 ? static_cast<uint32_t>(col) : 0, t.substr(pos, n));
    pos += n;
    ++used;
  }
  return used;
}

uint32_t LSTwrap_tabbed(const std::string& text, uint32_t column, uint32_t width, uint32_t first) {
  // A tab width of 0 turns each tab into one blank.
  const uint32_t tab = g_lst.tab ? g_lst.tab : 1;
  std::string out;
  for (char ch : text) {
    if (ch == '\t') {
      // A tab adds at least one blank and stops at a multiple of the tab width, counted from the
      // start of the text: with 8, length 3 goes to 8 and length 8 to 16.
      do out += ' ';
      while (out.size() % tab);
    } else {
      out += ch;
    }
  }
  return LSTwrap(out, column, width, first);
}

// In little-endian layout the text is read from the right, so it is cut from its end: 10
// characters in width 4 give the last 4, the 4 before them, and the first 2 set at column + 2.
uint32_t LSTwrap_right(const std::string& text, uint32_t column, uint32_t width, uint32_t first) {
  if (!g_lst.little) return LSTwrap(text, column, width, first);
  if (text.empty() || width == 0) {
    LSTline(first);
    return 1;
  }
  uint32_t used = 0;
  size_t end = text.size();
  while (end > 0) {
    const size_t n = std::min<size_t>(width, end);
    LSTput(first + used, static_cast<uint32_t>(column + width - n), text.substr(end - n, n));
    end -= n;
    ++used;
  }
  return used;
}

uint32_t LSTfit_right(const std::string& text, uint32_t column, uint32_t width, uint32_t first) {
  if (!g_lst.little || text.size() >= width) return LSTwrap(text, column, width, first);
  LSTput(first, static_cast<uint32_t>(column + width - text.size()), text);
  return 1;
}

// The offset leaves room at the right end of the first line. With width 10, offset 3 and 12
// characters, the last 7 go on the first line and the other 5 end at the right edge of the second.
uint32_t LSTwrap_right_at(const std::string& text, uint32_t column, uint32_t offset, uint32_t width,
                          uint32_t first) {
  if (!g_lst.little) return LSTwrap_at(text, column, static_cast<int32_t>(offset), width, first);
  if (width == 0) return LSTwrap(text, column, 1, first);
  uint32_t line = first;
  if (offset > width) {
    ++line;
    offset %= width;
  }
  if (text.size() + offset < width) {
    LSTput(line, static_cast<uint32_t>(column + width - offset - text.size()), text);
    return line - first + 1;
  }
  size_t end = text.size();
  size_t n = width - offset;
  LSTput(line, column, text.substr(end - n, n));
  end -= n;
  while (end > 0) {
    ++line;
    n = std::min<size_t>(width, end);
    LSTput(line, static_cast<uint32_t>(column + width - n), text.substr(end - n, n));
    end -= n;
  }
  return line - first + 1;
}

void LSTraw(const char* text) { std::fputs(text, g_lst.fp); }

// ---- Pages ----

void LSTpage() {
  const char* title = nullptr;
  switch (g_lst.part & 0xF0) {
    case kPartInfo: title = L::kTitleInfo; break;
    case kPartSource: title = g_lst.source_title.c_str(); break;
    case kPartSection: title = L::kTitleSection; break;
    case kPartCross: title = L::kTitleCross; break;
    default: return;
  }
  if (g_lst.body != 0 && g_lst.page > 0) std::fputc(L::kFormFeed, g_lst.fp);
  std::fprintf(g_lst.fp, "%s\n", g_lst.rule.c_str());
  ++g_lst.page;
  std::fputs(LSTformat(g_lst.heading.c_str(), static_cast<int>(g_lst.page)).c_str(), g_lst.fp);
  // The title is a format with the module name.
  std::string t;
  // Just %s and %% are replaced; another percent sign is copied as it stands. A title taken from
  // the source can thus hold one without being read as a printf conversion.
  for (const char* p = title; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      t += g_lst.module;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      t += '%';
      ++p;
    } else {
      t += *p;
    }
  }
  std::fputs(t.c_str(), g_lst.fp);
  std::fputs("\n", g_lst.fp);
  g_lst.lines_on_page = 0;
  const uint32_t part = g_lst.part & 0xF0;
  const std::string* head = part == kPartSource    ? &g_lst.head_source
                            : part == kPartSection ? &g_lst.head_section
                            : part == kPartCross   ? &g_lst.head_cross
                                                   : nullptr;
  if (head) {
    std::fputs(head->c_str(), g_lst.fp);
    // Column headings end in two newlines, so they take up two lines of the body. The lines above
    // them are not counted, as LSTinit has taken kPageHeadLines off the body.
    g_lst.lines_on_page = 2;
  }
}

// ---- Hexadecimal texts ----

namespace {

std::string hex_text(const uint8_t* bytes, uint32_t count, uint32_t unit, bool blanks,
                     const char* who) {
  std::string out;
  if (unit != 1 && unit != 2 && unit != 4) {
    const std::string text = std::string("*") + who + "()で内部エラー検出*";
    std::fprintf(g_run.out, "%s\n", cap_japanese(text, ERtext_code()).c_str());
    return out;
  }
  const uint32_t units = count / unit;
  for (uint32_t k = 0; k < units; ++k) {
    // Little-endian order turns round the units, not the bytes within one: 01 02 03 04 with unit 2
    // gives "0102 0304 " in big-endian layout and "0304 0102 " in little-endian.
    const uint32_t u = g_lst.little ? units - 1 - k : k;
    uint32_t v = 0;
    for (uint32_t b = 0; b < unit; ++b) v = v << 8 | bytes[u * unit + b];
    out += LSTformat(unit == 1 ? "%02X" : unit == 2 ? "%04X" : "%08X", v);
    if (blanks) out += ' ';
  }
  return out;
}

}  // namespace

std::string LSTstr2hext(const uint8_t* bytes, uint32_t count, uint32_t unit) {
  return hex_text(bytes, count, unit, true, "LSTstr2hext");
}

std::string LSTbin2hext(const uint8_t* bytes, uint32_t count, uint32_t unit) {
  return hex_text(bytes, count, unit, false, "LSTbin2hext");
}

// ---- Opening and closing ----

namespace {

void compute_columns() {
  LstColumns& c = g_lst.c;
  c = LstColumns{};
  const bool sn = on(kOptListSn), fn = on(kOptListFn), sl = on(kOptListSline), ll = on(kOptListLline),
             ns = on(kOptListLnest);
  c.s = sn ? 3 : 0;
  // Room of a hidden fn or sline column goes to the object part, so the source column keeps its
  // place. With object width 30, sn, fn and sline shown and the rest off, W is 30, F 34 and src
  // 46; without fn, W is 32, F 36 and src still 46.
  c.W = AMopt_value(kOptListObjWidth) + (sl ? 0 : 7) + (fn ? 0 : 2);
  c.F = c.s + c.W + 1;
  c.sn_w = sn ? 2 : 0;
  c.fn_w = fn ? 2 : 0;
  c.sl_w = sl ? 7 : 0;
  c.ll_w = ll ? 10 : 0;
  const uint32_t nsw = ns ? 3 : 0;
  c.nest_w = ns ? 2 : 0;
  // The little-endian layout mirrors the object part: values at the left, then the location, then
  // the section.
  if (g_lst.little) {
    c.sn = c.W + 1;
    c.loc = c.W - 8;
    c.obj = 0;
    c.code = 4;
    c.rel = 2;
  } else {
    c.sn = 0;
    c.loc = c.s;
    c.obj = c.s + 9;
    c.code = c.s + 9;
    c.rel = c.F - 4;
  }
  c.obj_w = c.W - 9;
  c.code_w = c.W - 13;
  c.fn = c.F;
  c.sl = c.F + c.fn_w;
  c.ll = c.sl + c.sl_w;
  c.nest = c.ll + c.ll_w;
  c.mark = c.nest + nsw;
  c.src = c.mark + 3;
}

void source_heading() {
  const LstColumns& c = g_lst.c;
  std::string h(512, ' ');
  auto put = [&h](uint32_t col, const char* t) { h.replace(col, std::strlen(t), t); };
  if (on(kOptListSn)) put(c.sn, L::kHeadSn);
  put(c.loc, L::kHeadLoc);
  put(g_lst.little ? c.obj + c.obj_w - 3 : c.obj, L::kHeadObj);
  if (on(kOptListFn)) put(c.fn, L::kHeadFn);
  if (on(kOptListSline)) put(c.sl + 1, L::kHeadSline);
  if (on(kOptListLline)) put(c.ll, L::kHeadLline);
  // Cuts the blank line at the source column, so the heading of the source follows right there.
  // The two newlines are the two lines that LSTpage counts.
  h.resize(c.src);
  h += L::kHeadSource;
  h += "\n\n";
  g_lst.head_source = h;
}

// A heading line of texts at fixed columns, ended by two newlines.
std::string fixed_heading(std::initializer_list<std::pair<uint32_t, const char*>> items) {
  std::string h;
  for (const auto& [col, text] : items) {
    const size_t len = std::strlen(text);
    if (h.size() < col + len) h.resize(col + len, ' ');
    h.replace(col, len, text);
  }
  return h + "\n\n";
}

}  // namespace

void LSTinit() {
  LSTinstall_settings_hooks();
  g_lst.part = 0;
  g_lst.page = 0;
  g_lst.box = false;
  g_lst.lines.clear();
  g_lst.base = g_lst.highest = 0;
  g_lst.test = g_run.test_mode || g_run.fixed_clock;
  g_lst.fp = AMwork_open(kSlotList, "w");
  if (!g_lst.fp) ERfatal(902, "listing file open error (LSTinit())");
  g_lst.lines_on_page = 0;
  const uint32_t pl = AMopt_value(kOptPageLines);
  // Page length 0 turns paging off; otherwise the body is what remains below the page head.
  g_lst.body = pl == 0 ? 0 : pl - L::kPageHeadLines;
  g_lst.limit = AMopt_value(kOptPageWidth) - 1;
  g_lst.tab = AMopt_value(kOptTab);
  g_lst.little = on(kOptListLittle);
  // The columns depend on little, set just above, and source_heading depends on the columns.
  compute_columns();
  std::string module = g_src[1].has_text ? TXTstr(g_src[1].text) : "";
  if (module.size() > L::kTitleNameMax) module = module.substr(0, L::kTitleNameMax) + L::kTitleNameCut;
  g_lst.module = module;
  g_lst.rule = std::string(L::kRuleLength, L::kRuleChar);
  const std::string product = std::string(L::kProductText) + " " + g_run.version_text;
  g_lst.heading = LSTformat(L::kHeadingFormat, product.c_str(), AMrun_date().c_str());
  source_heading();
  g_lst.head_section = fixed_heading({{0, L::kSecHeadNo},
                                      {L::kSecNameColumn, L::kSecHeadName},
                                      {L::kSecHeadSizeColumn, L::kSecHeadSize},
                                      {L::kSecAttrColumn, L::kSecHeadAttr}});
  g_lst.head_cross = fixed_heading({{L::kXrefNameColumn, L::kXrefHeadName},
                                    {L::kXrefAttrColumn, L::kXrefHeadAttr},
                                    {L::kXrefHeadValueColumn, L::kXrefHeadValue},
                                    {L::kXrefDefColumn, L::kXrefHeadDef}});
  g_lst.source_title = L::kTitleSource;
  if (g_src[kSrcTitle].has_text) g_lst.source_title = std::string(TXTstr(g_src[kSrcTitle].text)) + "\n";
}

void LSTclose() {
  g_lst.part = kPartDone;
  g_lst.lines.clear();
  g_lst.lines.shrink_to_fit();
  g_lst.module.clear();
  g_lst.fp = nullptr;
  AMwork_close(kSlotList);
}

namespace {
}  // namespace

void LSTmain() {
  if (!AMopt_list_wanted() || !AMwork_name(kSlotList)) return;
  // This must come before the parts, as they write through g_lst.fp and take their columns and
  // headings from g_lst.
  LSTinit();
  check_cancel();
  if (on(kOptListInfo)) {
    LSTinfo();
    check_cancel();
  }
  if (on(kOptListSource)) {
    LSTsource();
    check_cancel();
  }
  if (on(kOptListSection)) {
    LSTsection();
    check_cancel();
  }
  if (on(kOptListCross)) {
    LSTcross();
    check_cancel();
  }
  LSTclose();
}

}  // namespace kzasm
