// The recording surface: every call as a line, with fixed metrics.
#include "kzprint/print.h"

#include <cstdio>

#include "kzsys/text.h"

namespace kzprint {

namespace {

std::string quoted(std::string_view sjis) {
  std::string u;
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
  for (char c : sjis) at = (c == '\t' && stop > 0) ? (at / stop + 1) * stop : at + w_;
  return at;
}

void RecordingSurface::line(int x1, int y1, int x2, int y2) {
  if (y1 == y2) lines.push_back("rule " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2));
  else
    lines.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                    std::to_string(y2));
}

}  // namespace kzprint
