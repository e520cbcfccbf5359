// The editor control's painting: the screen font, the text area, the piece
// list of the visible lines (coloured segments, marks, line numbers, mark
// backgrounds, the ruler) and its drawing. The plain text is drawn here too,
// cell by cell, so the colours and marks line up with it.
#include "control.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "kzedtext/keywords.h"
#include "kzedtext/search.h"
#include "kzsys/language.h"
#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzedctl {

namespace {

// A COLORREF keeps red in the lowest byte: 0xD77800 becomes red 0, green 120, blue 215.
QColor colour_of(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The mask clears the top byte that ~ would set, so the result stays a plain colour: 0x000000
// gives 0xFFFFFF.
uint32_t complement(uint32_t c) { return ~c & 0xFFFFFF; }
bool lead(uint8_t b) { return kzsys::sjis_is_lead(b); }

constexpr uint32_t kWindowText = 0x000000;
constexpr uint32_t kHighlight = 0xD77800;  // the system highlight colour (COLORREF)

// Marks character starts of a line (a lead byte and its trail make one).
std::vector<uint8_t> char_starts(const std::string& t) {
  // One entry more than the text has bytes, so the line's end can be looked up too; it counts as a
  // start. A lead byte at the very end has no trail and stands as a character of its own.
  std::vector<uint8_t> s(t.size() + 1, 0);
  for (size_t i = 0; i < t.size();) {
    s[i] = 1;
    i += (lead(static_cast<uint8_t>(t[i])) && i + 1 < t.size()) ? 2 : 1;
  }
  s[t.size()] = 1;
  return s;
}

std::string hex_colour(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return b;
}

}  // namespace

// "FixedSys", then the installed fixed-pitch faces of the language's script.
std::vector<std::string> FontList() {
  std::vector<std::string> out{"FixedSys"};
  const bool japanese = kzsys::primary_language(Module().language) == 0x11;
  const QStringList families = QFontDatabase::families(japanese ? QFontDatabase::Japanese : QFontDatabase::Latin);
  for (const QString& f : families) {
    // Fixed pitch: so flagged, or one advance for narrow and wide letters
    // (the double-byte faces, whose full-width letters take two cells).
    const QFontMetrics fm{QFont(f)};
    if (!QFontDatabase::isFixedPitch(f) && fm.horizontalAdvance(QLatin1Char('i')) != fm.horizontalAdvance(QLatin1Char('W')))
      continue;
    std::string s;
    const std::u16string u = f.toStdU16String();
    // Face names are handled as Shift-JIS strings here; a name that cannot be converted is left
    // out of the list.
    if (!kzsys::utf16_to_sjis(u, s)) continue;
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

// The screen font (9.106's set-up, done at a paint): an unknown face falls
// back to the applied one; faces other than "FixedSys" take sizes in steps
// of 3 points.
void EditorControl::setup_font() {
  // Leaves at once while nothing new was asked for. The cell size layout_.w and layout_.h is set
  // at the end, and compute_layout depends on it.
  if (font_ready_ && !font_name_changed_ && !font_size_changed_) return;
  const std::vector<std::string> list = FontList();
  if (font_name_changed_ && std::find(list.begin(), list.end(), font_name_) == list.end())
    font_name_ = applied_font_name_.empty() ? "FixedSys" : applied_font_name_;
  // Rounds to the nearest multiple of 3: 10 becomes 9 and 11 becomes 12. Size 1 is handled first
  // because rounding it down would give 0.
  if ((font_name_changed_ || font_size_changed_) && font_name_ != "FixedSys") {
    if (font_size_ == 1) font_size_ = 3;
    else if (font_size_ % 3 == 1) font_size_ = static_cast<int16_t>(font_size_ - 1);
    else if (font_size_ % 3 == 2) font_size_ = static_cast<int16_t>(font_size_ + 1);
  }
  font_name_changed_ = font_size_changed_ = false;
  // After the rounding the request may equal what is in use: with 12 applied, asking for 13 ends
  // at 12 and the font is not built again.
  if (font_ready_ && font_name_ == applied_font_name_ && font_size_ == applied_font_size_) return;
  applied_font_name_ = font_name_;
  applied_font_size_ = font_size_;
  print_.font_face = font_name_.substr(0, 31);  // the print font follows
  print_.font_size = font_size_;
  QFont f;
  if (font_name_ == "FixedSys") {
    // Drawn with an installed monospace face of the language's script.
    const std::vector<std::string>& faces = list;
    // faces[0] is the name "FixedSys" itself, so the first installed face is faces[1].
    f = faces.size() > 1 ? QFont(qs(faces[1])) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  } else {
    f = QFont(qs(font_name_));
  }
  f.setStyleHint(QFont::TypeWriter);
  const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  // Points to pixels, with 36 added to round to the nearest: 10 points at 96 dpi give 996 / 72 =
  // 13.
  f.setPixelSize(std::max(1, (font_size_ * dpi + 36) / 72));
  screen_font_ = f;
  const QFontMetrics fm(f);
  // The cell sizes are divisors in the layout and the hit test, hence at least 1.
  layout_.w = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
  layout_.h = std::max(1, fm.height());
  font_ready_ = true;
}

// Derives the text area from the window size, the cell size and the display_ bits: 1 ruler, 2 line
// numbers, 4 line-end marks, 8 full-width spaces, 16 tabs, 32 [EOF]. With cells 8 pixels wide and
// line numbers on, left is 5 * 8 + 24 = 64. Call setup_font first, as the cell size comes from
// there.
void EditorControl::compute_layout() {
  Layout& l = layout_;
  l.left = (display_ & 2) ? 5 * l.w + 24 : 16;
  l.top = (display_ & 1) ? 16 : 0;
  // Room kept free at the right: five cells for the text [EOF], else one for a line-end mark.
  const int reserve = (display_ & 32) ? 5 * l.w : (display_ & 4) ? l.w : 0;
  const int client_w = width() - bar_extent(), client_h = height() - bar_extent();
  l.right = client_w - reserve;
  // In a narrow window the area gets width 0 rather than a negative one; paintEvent tests for that
  // before it draws.
  if (client_w - l.left <= reserve) l.right = l.left;
  l.bottom = client_h;
}

// Counts whole rows, so one cut off at the bottom edge is not included. The minimum of 1 keeps
// "rows - 1" in the callers from going below zero.
int EditorControl::visible_rows() const { return std::max(1, (layout_.bottom - layout_.top) / layout_.h); }

// Counts the cells before a byte offset. Each byte is one cell, so a double-byte character takes
// two, and a tab runs to the next multiple of tab_: with tab_ 4 and the text a, tab, b, byte 2 is
// at column 4. An offset past the text gives the column of its end.
uint32_t EditorControl::column_of(uint32_t line, uint32_t byte) const {
  const std::string t = doc_.LineText(line);
  const uint32_t tw = static_cast<uint32_t>(std::max<int>(1, tab_));
  uint32_t c = 0;
  for (uint32_t i = 0; i < byte && i < t.size(); ++i) c = t[i] == '\t' ? (c / tw + 1) * tw : c + 1;
  return c;
}

uint32_t EditorControl::byte_at_column(uint32_t line, uint32_t column) const {
  const std::string t = doc_.LineText(line);
  const uint32_t tw = static_cast<uint32_t>(std::max<int>(1, tab_));
  uint32_t c = 0, i = 0;
  while (i < t.size()) {
    const uint32_t n = (lead(static_cast<uint8_t>(t[i])) && i + 1 < t.size()) ? 2 : 1;
    const uint32_t next = t[i] == '\t' ? (c / tw + 1) * tw : c + n;
    // A click in a cell's right half goes after the character.
    if (column < next && column * 2 < c + next) break;
    // Right half of a wide cell: the position moves past the character. For a double-byte one at
    // columns 2 and 3, column 2 stays before it and column 3 goes after it.
    if (column < next) {
      i += n;
      break;
    }
    c = next;
    i += n;
  }
  return std::min<uint32_t>(i, static_cast<uint32_t>(t.size()));
}

// Maps a pixel to a byte position in the document. A point above the area counts as the first
// visible row, one below the last line as the last line, and one left of the area as its left
// edge.
uint32_t EditorControl::position_at(int x, int y) const {
  const Layout& l = layout_;
  const uint32_t count = std::max<uint32_t>(1, doc_.LineCount());
  int64_t row = y < l.top ? 0 : (y - l.top) / l.h;
  uint32_t line = static_cast<uint32_t>(std::min<int64_t>(top_ + row, count - 1));
  // Half cells from the left edge, plus two for each scrolled column. With w 8 and no scrolling,
  // 13 pixels give 3 and so column 2, while 11 pixels give 2 and so column 1.
  const int64_t cx = std::max<int64_t>(0, (static_cast<int64_t>(x) - l.left) * 2 / l.w) + 2 * hscroll_;
  // cx counts half cells, so the nearest cell edge wins.
  uint32_t col = static_cast<uint32_t>((cx + 1) / 2);
  return doc_.LineStart(line) + byte_at_column(line, col);
}

// Looks at the row and not the column, by the layout as it is now; paintEvent calls it before and
// after the layout may change.
bool EditorControl::caret_row_shown() const {
  const uint32_t line = doc_.LineOfPosition(caret_);
  return line >= top_ && line < top_ + static_cast<uint32_t>(visible_rows());
}

void EditorControl::scroll_into_view() {
  const uint32_t line = doc_.LineOfPosition(caret_);
  const uint32_t rows = static_cast<uint32_t>(visible_rows());
  if (line < top_) top_ = line;
  else if (line >= top_ + rows) top_ = line - rows + 1;
  const int cols = std::max(1, (layout_.right - layout_.left) / layout_.w);
  const int c = static_cast<int>(column_of(line, caret_ - doc_.LineStart(line)));
  if (c < hscroll_) hscroll_ = c;
  else if (c >= hscroll_ + cols) hscroll_ = c - cols + 1;
}

// The pieces of the visible lines, in drawing order.
std::vector<Piece> EditorControl::build_pieces() {
  // The order counts: backgrounds first, then line by line the keyword segments, comment segments,
  // marks and number, and the ruler last. draw lets later segments paint over earlier ones and
  // walks them with one forward index, so lines must stay ascending and the pieces of a line
  // together.
  std::vector<Piece> out;
  const Layout& l = layout_;
  const uint32_t count = doc_.LineCount();
  if (count == 0) return out;
  // After lines are deleted top_ can lie past the end, so it is pulled back here; draw relies on
  // the corrected value.
  if (top_ >= count) top_ = count - 1;
  const uint32_t last = std::min<uint32_t>(count - 1, top_ + static_cast<uint32_t>(visible_rows()) - 1);
  const uint32_t ss = doc_.SelStart(), se = doc_.SelEnd();
  // The x of column 0, which lies left of the area once the view is scrolled sideways.
  const int origin = l.left - hscroll_ * l.w;

  for (const kzedtext::MarkBackground& bg : doc_.MarkBackgrounds(top_, last)) {
    const uint32_t s = doc_.LineStart(bg.line);
    for (const auto& [a, b] : bg.pieces) {
      Piece p;
      p.kind = Piece::kBack;
      // a and b are document positions, while pieces hold offsets within their line.
      p.line = bg.line, p.start = a - s, p.end = b - s, p.colour = bg.colour;
      out.push_back(p);
    }
    Piece p;  // the rest of the row up to the right edge
    p.kind = Piece::kBack;
    // sub 1 tells draw to fill up to l.right instead of p.end, and keeps the piece out of query's
    // output.
    p.line = bg.line, p.start = p.end = bg.text_end - s, p.colour = bg.colour, p.sub = 1;
    out.push_back(p);
  }

  const uint8_t mask = doc_.HighlightMask();
  for (uint32_t line = top_; line <= last; ++line) {
    const std::string t = doc_.LineText(line);
    const uint32_t ls = doc_.LineStart(line);
    const int y = l.top + static_cast<int>(line - top_) * l.h;
    const std::vector<uint8_t> starts = char_starts(t);
    const auto comments = doc_.CommentsOfLine(line);
    // Keywords are never coloured inside comments, shown in their colour
    // or not.
    auto in_comment = [&](uint32_t at) {
      for (const kzedtext::CommentRange& r : comments)
        if (at >= r.start && at < r.end) return true;
      return false;
    };
    // A segment split at the selection: inside, complemented (or not drawn).
    auto add_seg = [&](uint32_t a, uint32_t b, uint32_t colour, uint8_t kind, bool draw_selected) {
      for (const kzedtext::SelectionSegment& s : kzedtext::SplitSelection(ls + a, ls + b, ss, se)) {
        if (s.end <= s.start) continue;
        // Meant for the plain segments: their selected part is left to the white that draw gives
        // selected text.
        if (s.selected && !draw_selected) continue;
        Piece p;
        p.kind = Piece::kSeg, p.sub = kind, p.line = line;
        p.start = static_cast<uint32_t>(s.start) - ls, p.end = static_cast<uint32_t>(s.end) - ls;
        p.selected = s.selected;
        p.colour = s.selected ? complement(colour) : colour;
        p.x = origin + static_cast<int>(column_of(line, p.start)) * l.w, p.y = y;
        out.push_back(p);
      }
    };
    if (mask) {
      // A lower-cased copy for the sets that ignore case, of the same length so that offsets fit t
      // as well. Trail bytes are left alone: one may have the value of a letter A to Z, and
      // changing it would make another character.
      std::string lower;
      lower.reserve(t.size());
      for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        lower += (starts[i] || i == 0 || !lead(static_cast<uint8_t>(t[i - 1]))) && c >= 'A' && c <= 'Z'
                     ? static_cast<char>(c + 32)
                     : c;
      }
      // The sets are tried from the lowest bit up, so where two match the same bytes the higher
      // one's colour is painted last and shows.
      for (int k = 0; k < 8; ++k) {
        if (!(mask & (1u << k))) continue;
        const kzedtext::KeywordSet* set = kzedtext::KeywordSetOf(1u << k);
        if (!set || set->words.empty()) continue;
        const std::string& hay = set->match_case ? t : lower;
        for (const std::string& word0 : set->words) {
          if (word0.empty()) continue;
          std::string word = word0;
          if (!set->match_case)
            for (char& c : word)
              if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
          for (size_t at = hay.find(word); at != std::string::npos; at = hay.find(word, at + 1)) {
            // A hit that begins inside a double-byte character is a chance match of bytes, not the
            // word.
            if (!starts[at]) continue;
            if (in_comment(static_cast<uint32_t>(at))) continue;
            // (a): a line start, or a byte before that is no word byte (a
            // double-byte character's trail byte counts as none).
            const bool before_ok = at == 0 || !starts[at - 1] || !kzedtext::IsWordByte(static_cast<uint8_t>(t[at - 1]));
            if (!before_ok) continue;
            const size_t e = at + word.size();
            const bool after_ok = e >= t.size() || !kzedtext::IsWordByte(static_cast<uint8_t>(t[e]));
            // A word that goes on after the hit gets a plain segment: int in integer puts the
            // window text colour over those three bytes and so covers an earlier set's colour
            // there. int in print fails before_ok and adds nothing.
            add_seg(static_cast<uint32_t>(at), static_cast<uint32_t>(e), after_ok ? set->colour : kWindowText,
                    after_ok ? Piece::kKeyword : Piece::kPlain, after_ok);
          }
        }
      }
    }
    // Added after the keywords. A range may end past the text, so it is cut to the line's size.
    if (hl_comment_)
      for (const kzedtext::CommentRange& r : comments)
        add_seg(r.start, std::min<uint32_t>(r.end, static_cast<uint32_t>(t.size())), comment_colour, Piece::kComment, true);

    auto selected = [&](uint32_t a) { return ls + a >= ss && ls + a < se; };
    auto mark = [&](uint8_t kind, uint32_t at, uint32_t colour) {
      Piece p;
      p.kind = Piece::kMark, p.sub = kind, p.line = line, p.start = at, p.end = at;
      // Line-end and [EOF] marks count as unselected and are kept even when they lie outside the
      // area's width; the other marks are dropped there.
      p.selected = kind != Piece::kRet && kind != Piece::kEof && selected(at);
      p.colour = colour;
      p.x = origin + static_cast<int>(column_of(line, at)) * l.w, p.y = y;
      if (kind != Piece::kRet && kind != Piece::kEof && (p.x + l.w <= l.left || p.x >= l.right)) return;
      out.push_back(p);
    };
    for (uint32_t i = 0; i < t.size(); ++i) {
      if (!starts[i]) continue;
      const auto b = static_cast<uint8_t>(t[i]);
      if (b == '\t' && (display_ & 16)) {
        mark(Piece::kTab, i, selected(i) ? complement(tab_col_) : tab_col_);
      } else if (b == 0x81 && i + 1 < t.size() && static_cast<uint8_t>(t[i + 1]) == 0x40 && (display_ & 8)) {
        // 0x81 0x40 is the full-width space in Shift-JIS.
        mark(Piece::kZspace, i, selected(i) ? complement(space_col_) : space_col_);
      } else if (b <= 0x08 || (b >= 0x0b && b <= 0x1f)) {  // NUL and the other control bytes
        // Tab and line feed are outside both ranges, so a tab whose mark is switched off gets no
        // box either.
        mark(Piece::kCtrl, i, selected(i) ? window_colour_ : kWindowText);
      }
    }
    const uint32_t end = static_cast<uint32_t>(t.size());
    // The last line has no break after it, so it can get the [EOF] mark, and the lines before it
    // the line-end mark.
    if (line + 1 < count && (display_ & 4)) mark(Piece::kRet, end, ret_col_);
    if (line + 1 == count && (display_ & 32)) mark(Piece::kEof, end, eof_col_);
    if (display_ & 2) {
      Piece p;
      p.kind = Piece::kNum, p.line = line, p.colour = number_col_;
      p.text = std::to_string(line + 1);
      // The right edge that draw aligns the number to: with w 8 it is 57, left of the rule at 60
      // and the text at 64.
      p.x = (l.w + 4) * 5 - 3, p.y = y;
      out.push_back(p);
    }
  }
  if (display_ & 1) {
    Piece p;
    p.kind = Piece::kRuler, p.colour = ruler_col_;
    const uint32_t cl = doc_.LineOfPosition(caret_);
    p.x = origin + static_cast<int>(column_of(cl, caret_ - doc_.LineStart(cl))) * l.w;
    out.push_back(p);
  }
  return out;
}

// Paints from back to front: window, mark backgrounds, selection, text, marks, caret, then the
// number column and the ruler. The clip rectangle keeps scrolled text out of the margins. The
// pieces must come from build_pieces for the same top_ and selection.
void EditorControl::draw(QPainter& p, const std::vector<Piece>& pieces) {
  const Layout& l = layout_;
  const QColor window = colour_of(window_colour_);
  p.fillRect(rect(), window);
  const uint32_t count = doc_.LineCount();
  const uint32_t last = count ? std::min<uint32_t>(count - 1, top_ + static_cast<uint32_t>(visible_rows()) - 1) : 0;
  const int origin = l.left - hscroll_ * l.w;
  const QFontMetrics fm(screen_font_);
  const QRect area(l.left, l.top, std::max(0, l.right - l.left), std::max(0, l.bottom - l.top));
  p.setFont(screen_font_);
  p.setClipRect(area);
  for (const Piece& pc : pieces) {
    if (pc.kind != Piece::kBack) continue;
    const int y = l.top + static_cast<int>(pc.line - top_) * l.h;
    const int x1 = origin + static_cast<int>(column_of(pc.line, pc.start)) * l.w;
    const int x2 = pc.sub ? l.right : origin + static_cast<int>(column_of(pc.line, pc.end)) * l.w;
    p.fillRect(QRect(x1, y, x2 - x1, l.h), colour_of(pc.colour));
  }
  // Every row's backgrounds before any text: a row's background painted
  // after the row above it was written would cover what a glyph draws below
  // its cell (the underscore of some fonts). The selection's background, and
  // a control byte's cell (its box is drawn with the marks).
  const uint32_t ss = doc_.SelStart(), se = doc_.SelEnd();
  for (uint32_t line = top_; count && se > ss && line <= last; ++line) {
    const uint32_t ls = doc_.LineStart(line), size = static_cast<uint32_t>(doc_.LineText(line).size());
    // The second test is > and not >=: a selection that starts at the line's end and goes on has
    // an empty range here but still fills one cell for the break.
    if (se <= ls || ss > ls + size) continue;
    const int y = l.top + static_cast<int>(line - top_) * l.h;
    const uint32_t a = std::max(ss, ls) - ls, b = std::min<uint32_t>(se, ls + size) - ls;
    const int x1 = origin + static_cast<int>(column_of(line, a)) * l.w;
    int x2 = origin + static_cast<int>(column_of(line, b)) * l.w;
    if (se > ls + size) x2 += l.w;  // the line break is selected
    p.fillRect(QRect(x1, y, x2 - x1, l.h), colour_of(kHighlight));
  }
  for (const Piece& pc : pieces)
    if (pc.kind == Piece::kMark && pc.sub == Piece::kCtrl)
      p.fillRect(QRect(pc.x, pc.y, l.w, l.h), pc.selected ? colour_of(kHighlight) : window);
  // Per byte colours of each line: the plain text, then the segments in
  // their order, as the line painter draws them one over the other.
  size_t next_piece = 0;
  for (uint32_t line = top_; count && line <= last; ++line) {
    const std::string t = doc_.LineText(line);
    const uint32_t ls = doc_.LineStart(line);
    const int y = l.top + static_cast<int>(line - top_) * l.h;
    std::vector<uint32_t> col(t.size(), kWindowText);
    // Selected text starts white; segments then lay their own colour over it, which build_pieces
    // has already complemented for the selected part.
    for (uint32_t i = 0; i < t.size(); ++i)
      if (ls + i >= ss && ls + i < se) col[i] = 0xFFFFFF;
    // The index can just move forward, since the segments come in ascending line order. For a line
    // without one it stops at a later line's segment, and the loop below does nothing.
    while (next_piece < pieces.size() && (pieces[next_piece].kind != Piece::kSeg || pieces[next_piece].line < line))
      ++next_piece;
    // Marks and the number of the same line may follow the segments and are skipped; the first
    // piece of another line ends the walk.
    for (size_t k = next_piece; k < pieces.size() && pieces[k].line == line; ++k)
      if (pieces[k].kind == Piece::kSeg)
        for (uint32_t i = pieces[k].start; i < pieces[k].end && i < t.size(); ++i) col[i] = pieces[k].colour;
    const uint32_t tw = static_cast<uint32_t>(std::max<int>(1, tab_));
    uint32_t c = 0;
    for (uint32_t i = 0; i < t.size();) {
      const auto b = static_cast<uint8_t>(t[i]);
      if (b == '\t') {
        c = (c / tw + 1) * tw;
        ++i;
        continue;
      }
      const uint32_t n = (lead(b) && i + 1 < t.size()) ? 2 : 1;
      const int x = origin + static_cast<int>(c) * l.w;
      // A character partly inside the area is drawn and cut by the clip. Control bytes are left
      // out, as their boxes come with the marks.
      if (x + static_cast<int>(n) * l.w > l.left && x < l.right && b >= 0x20) {
        p.setPen(colour_of(col[i]));
        const QString s = qs(t.substr(i, n));
        // Each character is placed at its own cell, so a font whose real advance differs from l.w
        // cannot shift the rest of the line.
        p.drawText(QRect(x, y, static_cast<int>(n) * l.w, l.h), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
      }
      c += n;
      i += n;
    }
  }
  for (const Piece& pc : pieces) {
    if (pc.kind != Piece::kMark) continue;
    const QColor mc = colour_of(pc.colour);
    switch (pc.sub) {
      case Piece::kTab:
        p.setPen(mc);
        p.drawText(QRect(pc.x, pc.y, l.w, l.h), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("^"));
        break;
      case Piece::kZspace:
        p.setPen(mc);
        p.drawRect(pc.x + 2, pc.y + 2, 2 * l.w - 5, l.h - 5);
        break;
      case Piece::kCtrl:
        p.fillRect(QRect(pc.x + 2, pc.y + 2, l.w - 4, l.h - 4), mc);
        break;
      case Piece::kRet: {
        p.setPen(mc);
        const int x = pc.x + l.w / 2, y2 = pc.y + l.h - 1;
        p.drawLine(x, pc.y, x, y2);
        p.drawLine(x, y2, pc.x + 1, pc.y + l.h / 2);
        p.drawLine(x, y2, pc.x + l.w - 1, pc.y + l.h / 2);
        break;
      }
      case Piece::kEof:
        // [EOF] is five cells long and may run into the room that compute_layout keeps right of
        // the area, so the clip is lifted for it and set again afterwards.
        p.setClipping(false);
        if (pc.x < l.right) {
          p.setPen(mc);
          p.drawText(QRect(pc.x, pc.y, 5 * l.w, l.h), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[EOF]"));
        }
        p.setClipRect(area);
        break;
    }
  }
  p.setClipping(false);
  // The caret: a bar in insert mode, a box in overwrite mode.
  if (hasFocus() && count) {
    const uint32_t cl = doc_.LineOfPosition(caret_);
    if (cl >= top_ && cl <= last) {
      const int x = origin + static_cast<int>(column_of(cl, caret_ - doc_.LineStart(cl))) * l.w;
      const int y = l.top + static_cast<int>(cl - top_) * l.h;
      if (x >= l.left && x <= l.right) {
        if (insert_) p.fillRect(QRect(x, y, 2, l.h), Qt::black);
        else p.fillRect(QRect(x, y + l.h - 3, l.w, 3), Qt::black);
      }
    }
  }
  // Follows the lowest number drawn, so the vertical rule ends with the last line when the text is
  // shorter than the window.
  int bottom = l.top;
  for (const Piece& pc : pieces) {
    if (pc.kind == Piece::kNum) {
      p.setPen(colour_of(pc.colour));
      const QString s = QString::fromStdString(pc.text);
      p.drawText(QRect(0, pc.y, std::max(0, pc.x), l.h), Qt::AlignRight | Qt::AlignTop, s);
      bottom = pc.y + l.h;
    }
  }
  if (display_ & 2) {
    p.setPen(colour_of(number_col_));
    const int sx = (l.w + 4) * 5;
    p.drawLine(sx, l.top, sx, std::min(bottom, l.bottom) - 1);
  }
  for (const Piece& pc : pieces) {
    if (pc.kind != Piece::kRuler) continue;
    // Clears the top 16 pixels, the height that compute_layout gives the ruler.
    p.fillRect(QRect(0, 0, width(), 16), window);
    p.setPen(colour_of(pc.colour));
    p.drawLine(l.left, 15, l.right, 15);
    int c = -hscroll_;
    for (int x = origin; x < l.right; x += l.w, ++c) {
      if (x < l.left) continue;
      // Ticks rise from y 15: 6 pixels at multiples of 50, 5 at other multiples of 10, else 2.
      const int y2 = c % 50 == 0 ? 9 : c % 10 == 0 ? 10 : 13;
      p.drawLine(x, 15, x, y2);
    }
    if (pc.x >= l.left && pc.x <= l.right) p.fillRect(QRect(pc.x - 1, 3, 3, 7), colour_of(pc.colour));
  }
}

void EditorControl::paintEvent(QPaintEvent*) {
  if (init_pending_) first_paint();
  // A caret shown before the font or the layout changed stays shown (a
  // jump made before the window had its size).
  const bool caret_shown = caret_row_shown();
  setup_font();
  compute_layout();
  if (caret_shown && !caret_row_shown()) scroll_into_view();
  // The margins and the ruler follow the system window colour; a change is
  // handled after this paint (the ruler is drawn again in the new colour).
  const QColor sys = QGuiApplication::palette().color(QPalette::Base);
  const uint32_t sys_ref = uint32_t(sys.red()) | uint32_t(sys.green()) << 8 | uint32_t(sys.blue()) << 16;
  if (sys_ref != window_colour_) {
    // Stored before the update is posted, so the next paint finds no difference and does not post
    // another.
    window_colour_ = sys_ref;
    QTimer::singleShot(0, this, [this] { update(); });
  }
  QPainter p(this);
  if (layout_.right - layout_.left < layout_.w || layout_.bottom - layout_.top < layout_.h) {
    // Too small for the font: the window colour only, and message 1459
    // once in the control's life (posted, not from inside the paint).
    p.fillRect(rect(), colour_of(window_colour_));
    if (too_big_pending_) {
      // Cleared here and not in the timer, so further small paints before it fires do not post the
      // message again.
      too_big_pending_ = false;
      QTimer::singleShot(0, this, [this] { Message(1459, String(1459), kzui::kMbIconExclamation); });
    }
    return;
  }
  // While a key is handled or busy_ is set, the remembered selection stays as it was.
  if (!in_key_ && !busy_) {
    last_sel_s_ = doc_.SelStart(), last_sel_e_ = doc_.SelEnd();
  }
  sync_caret();
  last_pieces_ = build_pieces();
  draw(p, last_pieces_);
  post_bar_sync();
}

// Answers text requests about the control's state; an unknown one gives an empty string. Lines are
// reported from 1, while offsets within a line are bytes from 0.
std::string EditorControl::query(const std::string& what) {
  std::string out;
  char b[160];
  if (what == "paint") {
    // repaint paints before it returns, so last_pieces_ fits the present state. Qt skips it for a
    // hidden widget, and then the list of the last paint is reported.
    repaint();
    for (const Piece& pc : last_pieces_) {
      if (pc.kind == Piece::kSeg) {
        // Indexed by sub, so the names must stand in the order of the segment kinds' values; the
        // same holds for the mark names below.
        static const char* const kinds[] = {"keyword", "plain", "comment"};
        std::snprintf(b, sizeof b, "seg %u %u %u %s %s\n", pc.line + 1, pc.start, pc.end, hex_colour(pc.colour).c_str(),
                      kinds[pc.sub]);
        out += b;
      } else if (pc.kind == Piece::kMark) {
        static const char* const kinds[] = {"tab", "zspace", "ctrl", "ret", "eof"};
        std::snprintf(b, sizeof b, "mark %s %u %u %s\n", kinds[pc.sub], pc.line + 1, pc.start,
                      hex_colour(pc.colour).c_str());
        out += b;
      } else if (pc.kind == Piece::kNum) {
        std::snprintf(b, sizeof b, "num %u \"%s\" %d\n", pc.line + 1, pc.text.c_str(), pc.x);
        out += b;
      } else if (pc.kind == Piece::kBack && !pc.sub) {
        std::snprintf(b, sizeof b, "back %u %u %u %s\n", pc.line + 1, pc.start, pc.end, hex_colour(pc.colour).c_str());
        out += b;
      }
    }
    if (out.empty()) out = "none\n";
  } else if (what == "layout") {
    // Brings the font and the layout up to date without a paint, so the answer also holds right
    // after a change.
    setup_font();
    compute_layout();
    std::snprintf(b, sizeof b, "rect %d %d %d %d char %d %d\n", layout_.left, layout_.top, layout_.right,
                  layout_.bottom, layout_.w, layout_.h);
    out = b;
  } else if (what == "fonts") {
    for (const std::string& f : FontList()) out += "\"" + qs(f).toStdString() + "\"\n";
  } else if (what == "verb properties") {
    ShowProperties();
    out = "ok\n";
  } else if (what.rfind("wm ", 0) == 0) {
    // Base 0 takes hexadecimal and decimal alike: "wm 0xC7" and "wm 199" both undo.
    out = std::to_string(WindowMessage(static_cast<uint32_t>(std::strtoul(what.c_str() + 3, nullptr, 0)))) + "\n";
  } else if (what == "top") {
    out = std::to_string(top_ + 1) + "\n";
  } else if (what.rfind("print", 0) == 0 || what.rfind("clock", 0) == 0 || what.rfind("preview", 0) == 0) {
    std::vector<std::string> args;
    std::istringstream in(what);
    for (std::string w; in >> w;) args.push_back(w);
    out = args[0] == "preview" ? preview_query(args) : print_query(args);
  } else if (what.rfind("xy ", 0) == 0) {
    // The left edge of a text position's cell, at its row's middle.
    setup_font();
    compute_layout();
    const uint32_t pos = std::min<uint32_t>(static_cast<uint32_t>(std::strtoul(what.c_str() + 3, nullptr, 10)),
                                            doc_.Length());
    const uint32_t line = doc_.LineOfPosition(pos);
    const int x = layout_.left + (static_cast<int>(column_of(line, pos - doc_.LineStart(line))) - hscroll_) * layout_.w;
    // line and top_ are made signed before the subtraction, so a row above the view gives a
    // negative y instead of a huge one.
    const int y = layout_.top + (static_cast<int>(line) - static_cast<int>(top_)) * layout_.h + layout_.h / 2;
    std::snprintf(b, sizeof b, "%d %d\n", x, y);
    out = b;
  }
  return out;
}

}  // namespace kzedctl
