// The recording surface: every call as a line, with fixed metrics.
#include "kzprint/print.h"

#include <cstdio>

#include "kzsys/text.h"

namespace kzprint {

namespace {

// Turns calls on a print surface into lines of text that can be compared, in the order of the
// calls. Measurements come from the fixed sizes given to the constructor, so the results do not
// depend on installed fonts or printers. A font change writes no line of its own and shows only in
// the word that starts a later text line. Texts are converted to UTF-8 and quoted on the way out.
std::string quoted(std::string_view sjis) {
  std::string u;
  // Conversion comes before escaping because the second byte of a code page 932 character can
  // equal a backslash, while UTF-8 keeps such bytes out of longer characters. Text that does not
  // convert is kept as its raw bytes.
  if (!kzsys::sjis_to_utf8(std::string(sjis), u)) u.assign(sjis);
  std::string out = "\"";
  for (char c : u) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

RecordingSurface::RecordingSurface(int horz, int vert, int char_width, int line_height, int dpi)
    : horz_(horz), vert_(vert), w_(char_width), h_(line_height), dpi_(dpi) {}

int RecordingSurface::caps(Caps which) const {
  switch (which) {
    case kHorzRes: return horz_;
    case kVertRes: return vert_;
    case kLogPixelsY: return dpi_;
  }
  return 0;
}

bool RecordingSurface::start_doc(const std::string& name) {
  lines.push_back("doc " + quoted(name));
  return true;
}
void RecordingSurface::end_doc() { lines.push_back("enddoc"); }
void RecordingSurface::start_page() { lines.push_back("page"); }
void RecordingSurface::end_page() { lines.push_back("endpage"); }

FontSpec RecordingSurface::select_font(const FontSpec& font) {
  FontSpec old = font_;
  font_ = font;
  return old;
}

// The ascent is four fifths of the line height in whole numbers: 48 gives 38.
Metrics RecordingSurface::metrics() const { return {h_, w_, h_ * 4 / 5}; }

void RecordingSurface::text(int x, int y, std::string_view sjis) {
  const bool emph = font_.weight >= 700 || font_.underline;
  lines.push_back((emph ? "emph " : "text ") + std::to_string(x) + " " + std::to_string(y) + " " + quoted(sjis));
}

void RecordingSurface::tabbed_text(int x, int y, std::string_view sjis, int stop, int origin) {
  // Tabs expanded to blanks up to the next stop, one cell per byte.
  std::string t;
  int at = x;
  for (char c : sjis) {
    // A cell width of 0 would never reach the stop, so the tab is then copied like any other byte.
    // With width 24, stop 192 and origin and x at 0, "ab\tc" stands at 48 after "ab" and gets six
    // blanks.
    if (c == '\t' && stop > 0 && w_ > 0) {
      const int next = origin + ((at - origin) / stop + 1) * stop;
      while (at < next) t += ' ', at += w_;
    } else {
      t += c;
      at += w_;
    }
  }
  text(x, y, t);
}

int RecordingSurface::extent(std::string_view sjis, int stop) const {
  int at = 0;
  // A two-byte character counts as two cells. With width 24 and stop 192, "ab\tc" goes 48, 192,
  // 216. Without a stop a tab is one cell wide.
  for (char c : sjis) at = (c == '\t' && stop > 0) ? (at / stop + 1) * stop : at + w_;
  return at;
}

void RecordingSurface::line(int x1, int y1, int x2, int y2) {
  // A horizontal line has its own word and leaves out the second y, which equals the first.
  if (y1 == y2) lines.push_back("rule " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2));
  else
    lines.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                    std::to_string(y2));
}

namespace {
std::string hex(uint32_t rgb) {
  char b[8];
  // The mask limits the value to six digits, which fit the buffer with the closing null; 0xFF
  // gives 0000FF.
  std::snprintf(b, sizeof b, "%06X", rgb & 0xFFFFFF);
  return b;
}
}  // namespace

void RecordingSurface::select_pen(int style, int width, uint32_t rgb) {
  lines.push_back(std::string("pen ") + (style == 5 ? "null" : style == 2 ? "dot" : "solid") + " " +
                  std::to_string(width) + " " + hex(rgb));
}
void RecordingSurface::select_brush(int64_t rgb) {
  // The sign is tested before narrowing, as -1 cast to 32 bits would be recorded as FFFFFF.
  lines.push_back("brush " + (rgb < 0 ? std::string("null") : hex(static_cast<uint32_t>(rgb))));
}
void RecordingSurface::text_color(uint32_t rgb) { lines.push_back("textcolor " + hex(rgb)); }
void RecordingSurface::rectangle(int left, int top, int right, int bottom) {
  lines.push_back("rect " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
                  std::to_string(bottom));
}
void RecordingSurface::fill_rect(int left, int top, int right, int bottom, uint32_t rgb) {
  lines.push_back("fill " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
                  std::to_string(bottom) + " " + hex(rgb));
}

}  // namespace kzprint
