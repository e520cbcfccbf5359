// The editor control's printing: the print settings, the job's page
// geometry, one pagination pass (shared with the preview's page count),
// header, footer and keyword emphasis, on a kzprint surface.
#include "control.h"

#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "kzedtext/keywords.h"
#include "kzedtext/search.h"
#include "kzsys/language.h"
#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzedctl {

namespace {

// Marks character starts (a lead byte and its trail make one character).
std::vector<uint8_t> starts_of(const std::string& t) {
  // There is one flag per byte plus one for the end, so an index equal to the length can be looked
  // up too. The bytes 41 82 A0 give the flags 1 1 0 1.
  std::vector<uint8_t> s(t.size() + 1, 0);
  for (size_t i = 0; i < t.size();) {
    s[i] = 1;
    // A lead byte with nothing after it counts as a character of one byte, so the step never
    // passes the end.
    i += (kzsys::sjis_is_lead(static_cast<uint8_t>(t[i])) && i + 1 < t.size()) ? 2 : 1;
  }
  s[t.size()] = 1;
  return s;
}

// Lowers A to Z only where a character starts, because a Shift_JIS trail byte can have the same
// value as a capital letter. The length stays the same, so an offset found in the result also fits
// the original text.
std::string lower_ascii(const std::string& t) {
  std::string out = t;
  const std::vector<uint8_t> st = starts_of(t);
  for (size_t i = 0; i < out.size(); ++i)
    if (st[i] && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
  return out;
}

}  // namespace

// Measures with the body font selected and puts the previous font back before returning. Printing
// and page counting both take their geometry from here, which keeps their page breaks alike on the
// same surface.
PrintJob EditorControl::print_job(kzprint::PrintSurface& s) {
  PrintJob j;
  const int dpi = s.caps(kzprint::kLogPixelsY);
  kzprint::FontSpec f;
  f.face = print_.font_face;
  // The size is in points, 72 to the inch: size 10 at 600 dpi gives a height of 83.
  f.height = print_.font_size * dpi / 72;
  f.width = f.height / 2;
  j.font = f;
  j.emph = f;
  // Double-byte character sets embolden; the others underline.
  const uint16_t primary = kzsys::primary_language(Module().language);
  if (primary == 0x11 || primary == 0x12 || primary == 0x04) j.emph.weight = 700;
  else j.emph.underline = true;
  const kzprint::FontSpec old = s.select_font(f);
  const kzprint::Metrics m = s.metrics();
  j.line_h = std::max(1, m.height);
  j.ave_w = std::max(1, m.ave_width);
  // Signed arithmetic, and at least one line, column character and byte of
  // wrap width, whatever the margins.
  const int64_t horz = s.caps(kzprint::kHorzRes), vert = s.caps(kzprint::kVertRes);
  const int columns = std::clamp(print_.columns, 1, 4);
  j.columns = columns;
  // Ten character widths hold the nine-digit number that print_pass writes, plus one blank.
  j.num_w = print_.numbers ? 10 * j.ave_w : 0;
  j.chars_per_line = static_cast<int>(std::max<int64_t>(1, (horz - print_.left) / j.ave_w));
  j.rule_w = s.extent(std::string(static_cast<size_t>(j.chars_per_line), '-'));
  // Five line heights are held back: three for the header, one above the first row and one for the
  // footer. With a height of 3300, a top of 100 and lines of 50 this leaves 59 rows; the last
  // starts at 3200 and the footer at 3250.
  j.lines_per_column = static_cast<int>(std::max<int64_t>(1, (vert - 5 * j.line_h - print_.top) / j.line_h));
  j.lines_per_sheet = j.lines_per_column * columns;
  j.column_chars = static_cast<int>(std::max<int64_t>(1, (horz - print_.left) / j.ave_w / columns));
  // The wrap width is what remains of a column after the number field and, with several columns,
  // one blank before the next column. 100 characters in two numbered columns give 50 - 10 - 1 =
  // 39.
  j.wrap = std::max(1, j.column_chars - (print_.numbers ? 10 : 0) - (columns >= 2 ? 1 : 0));
  j.left = print_.left, j.top = print_.top;
  s.select_font(old);
  return j;
}

// The parts value is a bit set: 1 puts the path at the left, 2 the date and time and 4 the page
// number at the right.
std::string EditorControl::header_text(const PrintJob& j, int page, bool header) {
  const int parts = header ? print_.hparts : print_.fparts;
  std::string a, bc;
  if (parts & 1) a = files_.state().loaded_path;
  if (parts & 2) {
    std::tm t{};
    // A clock set through print_query replaces the current time, so the printed text can be
    // repeated exactly.
    if (print_clock_set_) {
      t = print_clock_;
    } else {
      const std::time_t now = std::time(nullptr);
      localtime_r(&now, &t);
    }
    char b[64];
    std::snprintf(b, sizeof b, "%04d/%02d/%02d   %d:%02d:%02d   ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    bc = b;
  }
  if (parts & 4) bc += "Page " + std::to_string(page);
  // Signed, so a path too long for the line gives a negative pad and no blanks instead of a huge
  // unsigned count. A line of 80 with 20 bytes at the left and 30 at the right gets 30 blanks.
  const int64_t pad = static_cast<int64_t>(j.chars_per_line) - static_cast<int64_t>(a.size()) - static_cast<int64_t>(bc.size());
  return a + std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') + bc;
}

// Draws the keywords a second time over the plain piece that print_pass has just put at the same x
// and y. Words are looked up within this one piece.
void EditorControl::emphasis(kzprint::PrintSurface& s, const PrintJob& j, int x, int y, const std::string& piece) {
  const int kind = print_.emphasis;
  // The range check keeps the shift below within eight single-bit values, one keyword set each.
  if (kind < 0 || kind > 7) return;
  const kzedtext::KeywordSet* set = kzedtext::KeywordSetOf(1u << kind);
  if (!set || set->words.empty()) return;
  const std::string hay = set->match_case ? piece : lower_ascii(piece);
  const std::vector<uint8_t> st = starts_of(piece);
  for (const std::string& w0 : set->words) {
    // An empty word would match at every place with a step of zero, and the search below would
    // never end.
    if (w0.empty()) continue;
    const std::string w = set->match_case ? w0 : lower_ascii(w0);
    for (size_t at = hay.find(w); at != std::string::npos; at = hay.find(w, at + w.size())) {
      // A match that begins on a trail byte is only a chance likeness of bytes, not the word.
      if (!st[at]) continue;
      // A double-byte character just before the match counts as a word boundary, since the byte
      // before is then a trail byte.
      const bool before = at == 0 || !st[at - 1] || !kzedtext::IsWordByte(static_cast<uint8_t>(piece[at - 1]));
      const size_t e = at + w.size();
      const bool after = e >= piece.size() || !kzedtext::IsWordByte(static_cast<uint8_t>(piece[e]));
      if (!before || !after) continue;
      // The offset is measured before the emphasis font is selected, so it follows the widths of
      // the plain text underneath.
      const int off = s.extent(piece.substr(0, at), j.ave_w);
      const kzprint::FontSpec old = s.select_font(j.emph);
      s.text(x + off, y, piece.substr(at, w.size()));
      s.select_font(old);
    }
  }
}

// One pass over the lines [first, limit): pages are counted from 1; only
// pages for which draw(p) holds reach the surface. Returns the pages.
int EditorControl::print_pass(kzprint::PrintSurface& s, const PrintJob& j, uint32_t first, uint32_t limit,
                              const std::function<bool(int)>& draw) {
  // p is the page, r the row in the column and c the column. body is the number of rows taken by
  // the header, on tells whether the current page is drawn, and pending that a full page was
  // closed and the next is not yet open.
  int p = 0, r = 1, c = 1, body = 0;
  int col_x = j.left;
  bool on = false, pending = false;
  auto start_page = [&] {
    ++p;
    // A page that is not drawn still goes through the whole layout, so page numbers and breaks are
    // the same whichever pages are chosen.
    on = draw(p);
    if (!on) return;
    s.start_page();
    s.select_font(j.font);
    if (print_.header) {
      const int y = j.top + j.line_h;
      s.text(j.left, y, header_text(j, p, true));
      const int ry = y + (3 * j.line_h) / 2;
      s.line(j.left, ry, j.left + j.rule_w, ry);
    }
  };
  auto end_page = [&] {
    // Pairs with start_page: a page that was never started on the surface must not be ended.
    if (!on) return;
    if (print_.footer)
      s.text(j.left, (body + j.lines_per_column + 1) * j.line_h + j.top, header_text(j, p, false));
    s.end_page();
  };
  if (print_.header) body = 3;
  start_page();
  const uint32_t tw = static_cast<uint32_t>(std::max<int>(1, tab_));
  for (uint32_t n = first; n < limit; ++n) {
    const std::string line = doc_.LineText(n);
    std::string t;
    uint32_t k = 0;
    for (char ch : line) {
      if (ch == '\t') {
        // k is the byte position within the current tab stop. With a tab width of 4, "ab" and a
        // tab add two blanks; a tab right at a stop adds four.
        if (tw > k) t.append(tw - k, ' ');
        k = 0;
      } else {
        t += ch;
        if (++k > tw - 1) k = 0;
      }
    }
    // Pieces of W bytes; a piece never ends on a lead byte.
    std::vector<std::string> pieces;
    const size_t W = static_cast<size_t>(j.wrap);
    // This branch also gives an empty line its one empty piece, so it still takes a row and a
    // number; the loop below would give none.
    if (t.size() <= W) {
      pieces.push_back(t);
    } else {
      const std::vector<uint8_t> st = starts_of(t);
      for (size_t q = 0; q < t.size();) {
        size_t len = std::min(W, t.size() - q);
        // With a width of 5, four letters followed by a double-byte character are cut after the
        // fourth letter, and the character moves whole to the next piece. The test for more than
        // one byte keeps the length from reaching zero, which would stall the loop.
        if (len > 1 && q + len < t.size() && st[q + len - 1] && kzsys::sjis_is_lead(static_cast<uint8_t>(t[q + len - 1])))
          --len;
        pieces.push_back(t.substr(q, len));
        q += len;
      }
    }
    for (const std::string& piece : pieces) {
      // A full page is followed by the next only when a row is left for it.
      if (pending) start_page(), pending = false;
      const int y = (body + r) * j.line_h + j.top;
      if (on) {
        if (print_.numbers) {
          char b[16];
          // Each wrapped piece of a line repeats that line's number.
          std::snprintf(b, sizeof b, "%9u", n + 1);
          s.text(col_x, y, b);
        }
        s.tabbed_text(col_x + j.num_w, y, piece, 4 * j.ave_w, col_x + j.num_w);
        if (print_.emphasis != -1) emphasis(s, j, col_x + j.num_w, y, piece);
      }
      if (++r > j.lines_per_column) {
        r = 1;
        if (j.columns == 1) {
          end_page();
          pending = true;
        } else {
          // The next column starts at the first row again; after the last column the page is
          // closed and x returns to the left margin. With 59 rows and two columns, row 60 opens
          // the second column and row 119 the next page.
          col_x += j.column_chars * j.ave_w;
          if (++c > j.columns) {
            col_x = j.left, c = 1;
            end_page();
            pending = true;
          }
        }
      }
    }
  }
  // When the last row filled the page it is already closed, so 59 rows on a 59-row page return 1
  // with no blank page after it. An empty range still makes one page.
  if (!pending) end_page();
  return p;
}

// The print operation: the dialog, then the chosen range on the surface.
void EditorControl::PrintDocument() {
  // Owns the default printer for the whole job, as s only points to it; a surface set through
  // print_query is used in its place.
  std::unique_ptr<kzprint::PrinterSurface> printer;
  kzprint::PrintSurface* s = print_surface_.get();
  if (!s) {
    printer = kzprint::PrinterSurface::default_printer();
    if (!printer) {
      Message(1448, String(1448), kzui::kMbIconInformation);
      return;
    }
    s = printer.get();
  }
  kzprint::PrintRequest req;
  req.has_selection = doc_.SelStart() != doc_.SelEnd();
  req.english = english_;
  const std::optional<kzprint::PrintChoice> choice =
      kzprint::print_dialogs().run(this, req, printer ? &printer->printer() : nullptr);
  if (!choice) return;
  // Measured after the dialog, which is handed the printer and so may change its settings.
  const PrintJob j = print_job(*s);
  if (!s->start_doc(" VelTrix")) return;
  const uint32_t count = doc_.LineCount();
  // Collated copies repeat the whole pass, so three copies give pages 1 to n three times. A count
  // below one is taken as one.
  const int copies = choice->collate ? std::max(1, choice->copies) : 1;
  for (int copy = 0; copy < copies; ++copy) {
    switch (choice->range) {
      case kzprint::PrintChoice::kAll:
        print_pass(*s, j, 0, count, [](int) { return true; });
        break;
      case kzprint::PrintChoice::kPages: {
        const int from = choice->from, to = choice->to;
        print_pass(*s, j, 0, count, [from, to](int p) { return p >= from && p <= to; });
        break;
      }
      case kzprint::PrintChoice::kSelection: {
        // The line of the selection's end is printed unless the selection
        // ends at that line's start.
        const uint32_t a = doc_.LineOfPosition(doc_.SelStart());
        const uint32_t e = doc_.SelEnd(), el = doc_.LineOfPosition(e);
        const uint32_t limit = el + (e > doc_.LineStart(el) ? 1 : 0);
        // print_pass opens a page even for an empty range, so this check keeps a caret at a line's
        // start from printing a blank page.
        if (limit > a) print_pass(*s, j, a, std::min(limit, count), [](int) { return true; });
        break;
      }
      case kzprint::PrintChoice::kNone: break;
    }
  }
  s->end_doc();
}

// No page is ever drawn here: the surface is used only for its measurements in print_job.
int EditorControl::page_count(kzprint::PrintSurface& s) {
  const PrintJob j = print_job(s);
  const uint32_t count = doc_.LineCount();
  return print_pass(s, j, 0, count, [](int) { return false; });
}

// The test driver's print verbs.
std::string EditorControl::print_query(const std::vector<std::string>& a) {
  char b[256];
  const std::string& verb = a[0];
  auto num = [&](size_t i) { return i < a.size() ? std::atoi(a[i].c_str()) : 0; };
  if (verb == "printer") {
    if (a.size() >= 3 && a[1] == "pdf") {
      print_surface_ = kzprint::PrinterSurface::pdf(a[2]);
      // recording_ does not own its surface, so it must be cleared when another kind replaces it.
      recording_ = nullptr;
    } else if (a.size() >= 5) {
      auto r = std::make_unique<kzprint::RecordingSurface>(num(1), num(2), num(3), num(4));
      // The plain pointer is taken before the move, which leaves r empty.
      recording_ = r.get();
      print_surface_ = std::move(r);
    } else {
      return "fail printer needs HORZRES VERTRES CHARW LINEH or pdf FILE\n";
    }
    return "ok\n";
  }
  if (verb == "clock") {
    if (a.size() < 7) return "fail clock needs Y M D h m s\n";
    print_clock_ = std::tm{};
    // std::tm counts years from 1900 and months from 0, so 2024 3 5 is stored as 124, 2 and 5.
    print_clock_.tm_year = num(1) - 1900, print_clock_.tm_mon = num(2) - 1, print_clock_.tm_mday = num(3);
    print_clock_.tm_hour = num(4), print_clock_.tm_min = num(5), print_clock_.tm_sec = num(6);
    print_clock_set_ = true;
    return "ok\n";
  }
  if (verb == "printset") {
    static const char* const names[] = {"columns", "header", "footer", "numbers", "emphasis", "top", "left", "hparts", "fparts"};
    // The order must match names, since one index serves both arrays.
    int* fields[] = {&print_.columns, &print_.header, &print_.footer, &print_.numbers, &print_.emphasis,
                     &print_.top,     &print_.left,   &print_.hparts, &print_.fparts};
    // Settings are applied one by one, so those before an unknown name stay changed. With no
    // arguments the verb just lists the current values.
    for (size_t i = 1; i < a.size(); ++i) {
      const size_t eq = a[i].find('=');
      bool known = false;
      for (int k = 0; k < 9 && eq != std::string::npos; ++k)
        if (a[i].compare(0, eq, names[k]) == 0) *fields[k] = std::atoi(a[i].c_str() + eq + 1), known = true;
      if (!known) return "fail unknown setting " + a[i] + "\n";
    }
    std::string out;
    for (int k = 0; k < 9; ++k) {
      std::snprintf(b, sizeof b, "%s%s=%d", k ? " " : "", names[k], *fields[k]);
      out += b;
    }
    return out + "\n";
  }
  if (verb == "print") {
    kzprint::ScriptedPrintDialogs scripted;
    std::optional<kzprint::PrintChoice> c = kzprint::PrintChoice{};
    // Options start after the range word, or after the two page numbers for "pages".
    size_t i = 2;
    if (a.size() < 2) return "fail print needs a range\n";
    if (a[1] == "all") c->range = kzprint::PrintChoice::kAll;
    else if (a[1] == "selection") c->range = kzprint::PrintChoice::kSelection;
    else if (a[1] == "none") c->range = kzprint::PrintChoice::kNone;
    else if (a[1] == "cancel") c.reset();
    else if (a[1] == "pages" && a.size() >= 4) c->range = kzprint::PrintChoice::kPages, c->from = num(2), c->to = num(3), i = 4;
    else return "fail unknown range " + a[1] + "\n";
    for (; c && i < a.size(); ++i) {
      if (a[i] == "copies") c->copies = num(++i);
      else if (a[i] == "collate") c->collate = true;
      else return "fail unknown " + a[i] + "\n";
    }
    // After "cancel" the answer is an empty optional, which PrintDocument takes as a dismissed
    // dialog.
    scripted.answers.push_back(c);
    // Cleared first, so the reply holds the lines of this job alone.
    if (recording_) recording_->lines.clear();
    PrintDocument();
    std::string out;
    if (recording_)
      for (const std::string& l : recording_->lines) out += l + "\n";
    if (!scripted.requests.empty() && scripted.requests[0].has_selection) out = "dialog selection\n" + out;
    return out.empty() ? "none\n" : out;
  }
  return {};
}

}  // namespace kzedctl
