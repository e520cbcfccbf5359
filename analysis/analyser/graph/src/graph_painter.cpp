// The painters of the graph drawing library: the device painter, the tile
// painter (skips what misses its tile), the broadcast painter and the
// recording painter of the tests and the aid.
#include <cstdio>

#include "kzanalyser/graph_painter.h"

namespace kzanalyser {

// Implements the painters behind one drawing interface, plus the rectangle tests they cull with.
// CDCPainter keeps pen, brush, font, colours and position itself and passes them to a GraphDC;
// CTilePainter does the same for one tile, dropping shapes that miss it and shifting the rest to
// the tile's origin. CBroadcastPainter repeats each call on a list of painters, and
// RecordingPainter turns calls into text lines. A device has to be set before drawing, or a
// GraphError with a number for the failed operation is thrown.
GraphRect Normalized(GraphRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Edges count, so rectangles that merely touch overlap. This also lets a horizontal or vertical
// line, which has no area, pass the test: {10, 5, 10, 20} overlaps {0, 0, 10, 10}. An all-zero
// rectangle stands for none and overlaps nothing.
bool RectsOverlap(GraphRect a, GraphRect b) {
  a = Normalized(a);
  b = Normalized(b);
  if (a.all_zero() || b.all_zero()) return false;
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Uses the same rules as RectsOverlap: corners in any order, edges inside, and no point inside an
// all-zero rectangle.
bool PointInRect(GraphRect r, int32_t x, int32_t y) {
  r = Normalized(r);
  return !r.all_zero() && r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// Measures with the font now set on the device, so the font has to be selected before the text is
// tested. Throws 120 when the text can't be measured.
bool TextVisibleInRect(const GraphRect& r, int32_t x, int32_t y, std::string_view s, GraphDC* dc) {
  GraphSize size;
  if (dc == nullptr || !dc->Extent(s, size)) throw GraphError{120};
  return RectsOverlap(r, {x, y, x + size.cx, y + size.cy});
}

// --- CDCPainter ----------------------------------------------------------

CDCPainter::~CDCPainter() {
  // An exception leaving a destructor would end the program, so errors while restoring are
  // dropped.
  try {
    RestoreAll();
  } catch (const GraphError&) {
  }
}

void CDCPainter::SetDC(GraphDC* dc) {
  // Restores first, while dc_ still points to the old device, so that device gets its own state
  // back.
  RestoreAll();
  dc_ = dc;
  ready_ = dc != nullptr;
  // Thrown only after dc_ and ready_ are updated, so the painter no longer holds the old device.
  if (dc == nullptr) throw GraphError{108};
  // The new device knows nothing of the painter's state, including anything set while there was no
  // device, so all of it is sent.
  dc_->SetPen(pen_);
  dc_->SetBrush(brush_);
  dc_->SetFont(font_);
  dc_->SetTextColor(text_);
  dc_->SetBkMode(mode_);
}

void CDCPainter::FillRect(GraphRect r, const GraphBrush& brush) {
  if (dc_ == nullptr) throw GraphError{119};
  // A null brush paints nothing, yet a missing device is still an error.
  if (!brush.null) dc_->FillRect(r, brush.color);
}

void CDCPainter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (dc_ == nullptr) throw GraphError{110};
  dc_->Rectangle({l, t, r, b});
}

void CDCPainter::TextOut(int32_t x, int32_t y, std::string_view s, int count) {
  if (dc_ == nullptr) throw GraphError{111};
  // A negative count draws an empty text; a count beyond the end is cut by substr.
  if (count < 0) count = 0;
  dc_->Text(x, y, s.substr(0, static_cast<size_t>(count)));
}

void CDCPainter::TextOut(int32_t x, int32_t y, std::string_view s) {
  if (dc_ == nullptr) throw GraphError{111};
  dc_->Text(x, y, s);
}

// Starts at the stored position; Line then moves it to the end point, so successive calls form a
// connected path.
void CDCPainter::LineTo(int32_t x, int32_t y) { Line(pos_.x, pos_.y, x, y); }

void CDCPainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (dc_ == nullptr) throw GraphError{112};
  dc_->Line(x1, y1, x2, y2);
  pos_ = {x2, y2};
}

void CDCPainter::SelectFont(const GraphFont& font) {
  if (dc_ == nullptr) throw GraphError{115};
  // Only the first selection since the last restore saves the old font. After selecting A and then
  // B, RestoreFont goes back to the font before A. Brush and pen work the same way.
  if (!saved_font_) saved_font_ = std::make_unique<GraphFont>(font_);
  font_ = font;
  dc_->SetFont(font_);
}

void CDCPainter::SelectBrush(const GraphBrush& brush) {
  if (dc_ == nullptr) throw GraphError{114};
  if (!saved_brush_) saved_brush_ = std::make_unique<GraphBrush>(brush_);
  brush_ = brush;
  dc_->SetBrush(brush_);
}

void CDCPainter::SelectPen(const GraphPen& pen) {
  if (dc_ == nullptr) throw GraphError{113};
  // Saved once, as for the font, so code that changes pens inside a larger drawing must select its
  // pen again instead of restoring.
  if (!saved_pen_) saved_pen_ = std::make_unique<GraphPen>(pen_);
  pen_ = pen;
  dc_->SetPen(pen_);
}

// Does nothing if no pen was selected since the last restore, so repeated calls do no harm.
// Clearing the saved pen lets the next SelectPen save again.
void CDCPainter::RestorePen() {
  if (!saved_pen_) return;
  pen_ = *saved_pen_;
  saved_pen_.reset();
  if (dc_) dc_->SetPen(pen_);
}

void CDCPainter::RestoreBrush() {
  if (!saved_brush_) return;
  brush_ = *saved_brush_;
  saved_brush_.reset();
  if (dc_) dc_->SetBrush(brush_);
}

void CDCPainter::RestoreFont() {
  if (!saved_font_) return;
  font_ = *saved_font_;
  saved_font_.reset();
  if (dc_) dc_->SetFont(font_);
}

// Needs no device: the mode is remembered and SetDC sends it later. The old mode is returned so
// the caller can put it back.
int CDCPainter::SetBkMode(int mode) {
  const int old = mode_;
  mode_ = mode;
  if (dc_) dc_->SetBkMode(mode);
  return old;
}

// Unlike TextVisibleInRect, a missing device or a failed measurement gives a default size and no
// exception.
GraphSize CDCPainter::GetTextExtent(std::string_view s) {
  GraphSize size;
  if (dc_ == nullptr || !dc_->Extent(s, size)) return {};
  return size;
}

// Moves only the painter's own position; the device isn't involved, since Line passes both end
// points.
GraphPoint CDCPainter::MoveTo(int32_t x, int32_t y) {
  const GraphPoint old = pos_;
  pos_ = {x, y};
  return old;
}

ColorRef CDCPainter::SetTextColor(ColorRef c) {
  const ColorRef old = text_;
  text_ = c;
  if (dc_) dc_->SetTextColor(c);
  return old;
}

// --- CTilePainter --------------------------------------------------------

void CTilePainter::Attach(GraphDC* dc, const GraphRect& r) {
  RestoreAll();
  // Sets ready_ and throws for a null device, so the tile is checked only once there is one.
  SetDC(dc);
  if (r.empty() || r.all_zero()) {
    // SetDC has just set ready_, so it is cleared again: without a usable tile, text, lines and
    // frames must be refused.
    ready_ = false;
    throw GraphError{109};
  }
  tile_ = r;
  ready_ = true;
}

void CTilePainter::FillRect(GraphRect r, const GraphBrush& brush) {
  if (dc_ == nullptr) throw GraphError{119};
  if (!RectsOverlap(r, tile_)) return;
  if (!brush.null)
    dc_->FillRect({r.left - tile_.left, r.top - tile_.top, r.right - tile_.left, r.bottom - tile_.top}, brush.color);
}

void CTilePainter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!ready_ || dc_ == nullptr) throw GraphError{110};
  if (!RectsOverlap({l, t, r, b}, tile_)) return;
  dc_->Rectangle({l - tile_.left, t - tile_.top, r - tile_.left, b - tile_.top});
}

void CTilePainter::TextOut(int32_t x, int32_t y, std::string_view s, int count) {
  if (!ready_ || dc_ == nullptr) throw GraphError{111};
  if (count < 0) count = 0;
  s = s.substr(0, static_cast<size_t>(count));
  // Tests the text as cut by count, so the measured width is that of the characters really drawn.
  if (!TextVisibleInRect(tile_, x, y, s, dc_)) return;
  dc_->Text(x - tile_.left, y - tile_.top, s);
}

void CTilePainter::TextOut(int32_t x, int32_t y, std::string_view s) {
  TextOut(x, y, s, static_cast<int>(s.size()));
}

void CTilePainter::LineTo(int32_t x, int32_t y) { Line(pos_.x, pos_.y, x, y); }

void CTilePainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!ready_ || dc_ == nullptr) throw GraphError{112};
  // Compares the line's bounding box with the tile, so a diagonal may pass without crossing it;
  // the device then gets a line outside its area.
  if (RectsOverlap({x1, y1, x2, y2}, tile_))
    dc_->Line(x1 - tile_.left, y1 - tile_.top, x2 - tile_.left, y2 - tile_.top);
  // The position moves even when the line is skipped. Otherwise a path entering the tile from
  // outside would start from the wrong point on the next LineTo.
  pos_ = {x2, y2};
}

// --- CBroadcastPainter ---------------------------------------------------

void CBroadcastPainter::FillRect(GraphRect r, const GraphBrush& brush) {
  // Checked before the loop, so no painter is reached if it fails. The number is the one
  // CDCPainter throws for the same call; calls without one of their own use 116.
  Need(119);
  for (CGraphPainter* p : painters_) p->FillRect(r, brush);
}
void CBroadcastPainter::Rectangle(GraphRect r) {
  Need(116);
  for (CGraphPainter* p : painters_) p->Rectangle(r);
}
void CBroadcastPainter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  Need(110);
  for (CGraphPainter* p : painters_) p->Rectangle(l, t, r, b);
}
void CBroadcastPainter::TextOut(GraphPoint pt, std::string_view s, int count) {
  Need(111);
  for (CGraphPainter* p : painters_) p->TextOut(pt, s, count);
}
void CBroadcastPainter::TextOut(int32_t x, int32_t y, std::string_view s, int count) {
  Need(111);
  for (CGraphPainter* p : painters_) p->TextOut(x, y, s, count);
}
void CBroadcastPainter::TextOut(int32_t x, int32_t y, std::string_view s) {
  Need(111);
  for (CGraphPainter* p : painters_) p->TextOut(x, y, s);
}
void CBroadcastPainter::LineTo(GraphPoint pt) { LineTo(pt.x, pt.y); }
void CBroadcastPainter::LineTo(int32_t x, int32_t y) {
  Need(116);
  for (CGraphPainter* p : painters_) {
    p->LineTo(x, y);
    // Puts each painter at the end point explicitly, so the position doesn't depend on how its
    // LineTo works. A RecordingPainter in the list therefore logs a MoveTo after each LineTo.
    p->MoveTo(x, y);
  }
}
void CBroadcastPainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Need(112);
  for (CGraphPainter* p : painters_) p->Line(x1, y1, x2, y2);
}
void CBroadcastPainter::SelectFont(const GraphFont& font) {
  Need(115);
  for (CGraphPainter* p : painters_) p->SelectFont(font);
}
void CBroadcastPainter::SelectBrush(const GraphBrush& brush) {
  Need(114);
  for (CGraphPainter* p : painters_) p->SelectBrush(brush);
}
void CBroadcastPainter::SelectPen(const GraphPen& pen) {
  Need(113);
  for (CGraphPainter* p : painters_) p->SelectPen(pen);
}
void CBroadcastPainter::RestoreAll() {
  // Also the destructor's and the pool's way out: an unbuilt painter has
  // nothing to restore.
  if (!ready_) return;
  for (CGraphPainter* p : painters_) p->RestoreAll();
}
void CBroadcastPainter::RestorePen() {
  Need(116);
  for (CGraphPainter* p : painters_) p->RestorePen();
}
void CBroadcastPainter::RestoreBrush() {
  Need(116);
  for (CGraphPainter* p : painters_) p->RestoreBrush();
}
void CBroadcastPainter::RestoreFont() {
  Need(116);
  for (CGraphPainter* p : painters_) p->RestoreFont();
}
// Returns the last painter's old mode, or the argument itself if the list is empty. Passing the
// result back sets all painters to that one value, even if they differed before. SetTextColor
// behaves the same way.
int CBroadcastPainter::SetBkMode(int mode) {
  Need(116);
  int r = mode;
  for (CGraphPainter* p : painters_) r = p->SetBkMode(mode);
  return r;
}
GraphSize CBroadcastPainter::GetTextExtent(std::string_view s) {
  Need(116);
  GraphSize r;
  // Every painter measures, but the last one's answer counts, so layout follows the last painter
  // in the list.
  for (CGraphPainter* p : painters_) r = p->GetTextExtent(s);
  return r;
}
GraphPoint CBroadcastPainter::MoveTo(GraphPoint pt) { return MoveTo(pt.x, pt.y); }
GraphPoint CBroadcastPainter::MoveTo(int32_t x, int32_t y) {
  Need(116);
  GraphPoint r;
  // The old position of the last painter is the one returned.
  for (CGraphPainter* p : painters_) r = p->MoveTo(x, y);
  return r;
}
ColorRef CBroadcastPainter::SetTextColor(ColorRef c) {
  Need(116);
  ColorRef r = c;
  for (CGraphPainter* p : painters_) r = p->SetTextColor(c);
  return r;
}
GraphRect CBroadcastPainter::LPtoDP(GraphRect rect) {
  Need(116);
  GraphRect r = rect;
  // Each painter converts the original rectangle, not the result of the one before.
  for (CGraphPainter* p : painters_) r = p->LPtoDP(rect);
  return r;
}

// --- RecordingPainter ----------------------------------------------------

std::string RecordingPainter::Hex(ColorRef c) {
  char b[8];
  // Low byte first, which gives the usual red, green, blue order: 0x0080FF is logged as FF8000.
  std::snprintf(b, sizeof b, "%02X%02X%02X", c & 255, (c >> 8) & 255, (c >> 16) & 255);
  return b;
}

// Escapes quotes and backslashes so that the end of the text in a recorded line stays unambiguous.
static std::string Quoted(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Each number brings its own leading space, so the result can follow a call's name directly.
static std::string Nums(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t n : v) s += " " + std::to_string(n);
  return s;
}

void RecordingPainter::FillRect(GraphRect r, const GraphBrush& brush) {
  // A null brush is recorded as a call, although the device painter would draw nothing for it.
  lines.push_back("FillRect" + Nums({r.left, r.top, r.right, r.bottom}) + " " + (brush.null ? "null" : Hex(brush.color)));
}
void RecordingPainter::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  lines.push_back("Rectangle" + Nums({l, t, r, b}));
}
void RecordingPainter::TextOut(int32_t x, int32_t y, std::string_view s, int count) {
  if (count < 0) count = 0;
  // Cut first, so both forms of TextOut leave the same kind of line in the log.
  TextOut(x, y, s.substr(0, static_cast<size_t>(count)));
}
void RecordingPainter::TextOut(int32_t x, int32_t y, std::string_view s) {
  lines.push_back("TextOut" + Nums({x, y}) + " " + Quoted(s));
}
void RecordingPainter::LineTo(int32_t x, int32_t y) {
  // Logged as LineTo and not turned into Line, so the record shows the call that was made.
  lines.push_back("LineTo" + Nums({x, y}));
  pos_ = {x, y};
}
void RecordingPainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  lines.push_back("Line" + Nums({x1, y1, x2, y2}));
  pos_ = {x2, y2};
}
void RecordingPainter::SelectFont(const GraphFont& font) {
  lines.push_back("SelectFont " + Quoted(font.face) + " " + std::to_string(font.height));
}
void RecordingPainter::SelectBrush(const GraphBrush& brush) {
  lines.push_back("SelectBrush " + (brush.null ? std::string("null") : Hex(brush.color)));
}
void RecordingPainter::SelectPen(const GraphPen& pen) {
  const char* style = pen.style == GraphPen::kNull ? "null" : pen.style == GraphPen::kDot ? "dot" : "solid";
  lines.push_back(std::string("SelectPen ") + style + " " + std::to_string(pen.width) + " " + Hex(pen.color));
}
// The restore calls are only logged; position, text colour and background mode stay as they are.
void RecordingPainter::RestoreAll() { lines.push_back("RestoreAll"); }
void RecordingPainter::RestorePen() { lines.push_back("RestorePen"); }
void RecordingPainter::RestoreBrush() { lines.push_back("RestoreBrush"); }
void RecordingPainter::RestoreFont() { lines.push_back("RestoreFont"); }
int RecordingPainter::SetBkMode(int mode) {
  lines.push_back("SetBkMode " + std::to_string(mode));
  const int old = mode_;
  mode_ = mode;
  return old;
}
GraphSize RecordingPainter::GetTextExtent(std::string_view s) {
  // Every character has the same fixed size, so measured layouts don't depend on installed fonts.
  // Measuring leaves no line in the log.
  return {static_cast<int32_t>(s.size()) * cw_, lh_};
}
GraphPoint RecordingPainter::MoveTo(int32_t x, int32_t y) {
  lines.push_back("MoveTo" + Nums({x, y}));
  const GraphPoint old = pos_;
  pos_ = {x, y};
  return old;
}
ColorRef RecordingPainter::SetTextColor(ColorRef c) {
  lines.push_back("SetTextColor " + Hex(c));
  // Tracks the colour so that callers that save and put back the old one, as DrawBox does, work
  // here as on a device.
  const ColorRef old = text_;
  text_ = c;
  return old;
}

}  // namespace kzanalyser
