// The drawing contexts (a QPainter; an 8-bit indexed image drawn pixel by
// pixel), the off-screen surfaces, their pool of four and the tile grid.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "kzanalyser/graph_painter.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

// Draws a large picture piecewise into palette images and copies the visible part to a window. A
// tile in view borrows a pooled surface, whose image is rebuilt at the tile's size and whitened.
// Drawing goes through one broadcast painter holding the surfaces in use, and blitting turns
// palette indices into RGB. The order is SetExtent, UpdateVisible, GetPainter, Paint; when
// UpdateVisible returns true, the new tiles are blank until drawn. A ColorRef has red in its low
// byte, the palette tables in the high one.
QColor ToQColor(ColorRef c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The font a LOGFONT names: a fixed-pitch face of |height| pixels.
QFont ToQFont(const GraphFont& f, bool smooth) {
  QFont q(QString::fromStdString(f.face));
  q.setStyleHint(QFont::TypeWriter, smooth ? QFont::PreferDefault : QFont::NoAntialias);
  q.setFixedPitch(true);
  // The sign of the height is dropped, and a height of 0 becomes 1 because Qt refuses a pixel size
  // of 0.
  q.setPixelSize(std::max(1, std::abs(f.height)));
  return q;
}

}  // namespace

// Pure ASCII skips the conversion, since its bytes mean the same in Latin-1. When the conversion
// fails, the raw bytes are read as UTF-8, so the caller still gets a string.
QString FromCp932(std::string_view text) {
  bool ascii = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  std::string u;
  if (!kzsys::sjis_to_utf8(text, u)) u.assign(text);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

// Entries are 0xRRGGBB, the reverse byte order of ColorRef. The position of a colour matters:
// CGraphSurface::Clear fills with index 5, which is white here. A count other than 2, 16 or 256
// gives an empty table.
std::vector<uint32_t> ColorTable(int count) {
  static const uint32_t k16[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFFFFFF, 0xFF8000, 0x8080FF,
                                   0xC0C0C0, 0x000080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080};
  switch (count) {
    case 2: return {0x000000, 0xFFFFFF};
    case 16: return {std::begin(k16), std::end(k16)};
    case 256: {
      // Nine colours come from the 16-colour table, so indices 0 to 8 mean the same in both; the
      // other 247 are grey.
      std::vector<uint32_t> t(k16, k16 + 9);
      t.resize(256, 0x808080);
      return t;
    }
    default: return {};
  }
}

// An unsupported depth gives 0, for which ColorTable returns an empty table.
int ColorCountForBits(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

// --- QPainterDC ----------------------------------------------------------

QPainterDC::QPainterDC(QPainter& p) : p_(p) {
  p_.setRenderHint(QPainter::Antialiasing, false);
  // Pushes the members' initial values into the painter, so that pen_ and brush_ agree with it
  // from the start; Rectangle decides by these members.
  SetPen(pen_);
  SetBrush(brush_);
}

void QPainterDC::SetPen(const GraphPen& pen) {
  pen_ = pen;
  if (pen.style == GraphPen::kNull) {
    p_.setPen(Qt::NoPen);
    return;
  }
  QPen q(ToQColor(pen.color));
  // Width 0 is Qt's cosmetic pen, which stays one pixel wide under any transform.
  q.setWidth(pen.width <= 1 ? 0 : pen.width);
  q.setStyle(pen.style == GraphPen::kDot ? Qt::DotLine : Qt::SolidLine);
  q.setCapStyle(Qt::FlatCap);
  p_.setPen(q);
}

void QPainterDC::SetBrush(const GraphBrush& brush) {
  brush_ = brush;
  p_.setBrush(brush.null ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.color)));
}

void QPainterDC::SetFont(const GraphFont& font) { p_.setFont(ToQFont(font, true)); }

void QPainterDC::FillRect(const GraphRect& r, ColorRef c) {
  const GraphRect n = Normalized(r);
  p_.fillRect(QRect(n.left, n.top, n.right - n.left, n.bottom - n.top), ToQColor(c));
}

// The right and bottom edges are exclusive. A one-pixel drawRect covers one pixel more than its
// size, hence the minus 1: a rectangle from 0 to 10 is outlined on pixels 0 to 9.
void QPainterDC::Rectangle(const GraphRect& r) {
  const GraphRect n = Normalized(r);
  if (n.right - n.left < 1 || n.bottom - n.top < 1) return;
  if (pen_.style == GraphPen::kNull) {
    // Without a pen the fill is one pixel smaller on the right and bottom: 0 to 10 fills pixels 0
    // to 8. IndexedDC::Rectangle does the same.
    if (!brush_.null) p_.fillRect(QRect(n.left, n.top, n.right - n.left - 1, n.bottom - n.top - 1), ToQColor(brush_.color));
    return;
  }
  p_.drawRect(QRect(n.left, n.top, n.right - n.left - 1, n.bottom - n.top - 1));
}

void QPainterDC::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { p_.drawLine(x1, y1, x2, y2); }

// The given y is the top of the text, while drawText wants the baseline, so the ascent is added.
// Qt takes the text colour from the pen, which is why the current pen is kept and put back.
void QPainterDC::Text(int32_t x, int32_t y, std::string_view text) {
  const QString s = FromCp932(text);
  QFontMetrics m(p_.font());
  if (mode_ == kOpaque) p_.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), Qt::white);
  const QPen keep = p_.pen();
  p_.setPen(ToQColor(text_));
  p_.drawText(x, y + m.ascent(), s);
  p_.setPen(keep);
}

bool QPainterDC::Extent(std::string_view text, GraphSize& size) {
  QFontMetrics m(p_.font());
  size = {m.horizontalAdvance(FromCp932(text)), m.height()};
  return true;
}

// --- IndexedDC -----------------------------------------------------------

IndexedDC::IndexedDC(QImage& image)
    : image_(image), bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height()) {
  // The colour table is copied once, and the pixel pointer was taken just before, so the image
  // must have its table set already and must not be replaced while this context lives.
  for (QRgb c : image.colorTable()) table_.push_back(Rgb(qRed(c), qGreen(c), qBlue(c)));
}

// Finds the nearest table entry by squared RGB distance and remembers the last answer, as runs of
// one colour are common. Among equal distances the lowest index wins: 0x808080 stands at 10 to 15
// in the 16-colour table and gives 10.
uint8_t IndexedDC::IndexOf(ColorRef c) {
  if (c == last_color_) return last_index_;
  int best = 0, best_d = 1 << 30;
  for (size_t i = 0; i < table_.size(); ++i) {
    const int dr = int(c & 255) - int(table_[i] & 255), dg = int((c >> 8) & 255) - int((table_[i] >> 8) & 255),
              db = int((c >> 16) & 255) - int((table_[i] >> 16) & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  last_color_ = c;
  last_index_ = static_cast<uint8_t>(best);
  return last_index_;
}

// Both x1 and x2 are drawn. Clipping happens here, so callers may pass a span that lies partly or
// wholly outside the image.
void IndexedDC::Span(int32_t x1, int32_t x2, int32_t y, uint8_t index) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x1 > x2) return;
  uchar* row = bits_ + static_cast<qsizetype>(y) * stride_;
  std::fill(row + x1, row + x2 + 1, index);
}

void IndexedDC::Dot(int32_t x, int32_t y, uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<qsizetype>(y) * stride_ + x] = index;
}

void IndexedDC::FillRect(const GraphRect& r, ColorRef c) {
  const GraphRect n = Normalized(r);
  const uint8_t i = IndexOf(c);
  // Rows are clipped before the loop, so a rectangle far taller than the image costs no more than
  // the image height. Span includes its end, so the exclusive right edge becomes right - 1.
  for (int32_t y = std::max(n.top, 0); y < std::min(n.bottom, height_); ++y) Span(n.left, n.right - 1, y, i);
}

void IndexedDC::Rectangle(const GraphRect& r) {
  const GraphRect n = Normalized(r);
  if (n.right - n.left < 1 || n.bottom - n.top < 1) return;
  if (pen_.style == GraphPen::kNull) {
    if (!brush_.null) FillRect({n.left, n.top, n.right - 1, n.bottom - 1}, brush_.color);
    return;
  }
  const int w = std::max(1, pen_.width);
  // The fill is inset by the pen width, leaving the border pixels to the outline below.
  if (!brush_.null) FillRect({n.left + w, n.top + w, n.right - w, n.bottom - w}, brush_.color);
  const int32_t l = n.left, t = n.top, rr = n.right - 1, b = n.bottom - 1;
  // The outline as four pen lines inside the rectangle, end points drawn.
  const GraphPen keep = pen_;
  for (int k = 0; k < w; ++k) {
    // Line widens a thick pen to the right and below, which would leave the rectangle; w nested
    // one-pixel outlines keep it inside.
    pen_.width = 1;
    // Line leaves out its end point, hence the + 1: with edges 0 and 10, rr is 9 and the line to
    // 10 draws pixels 0 to 9.
    Line(l, t + k, rr + 1, t + k);
    Line(l, b - k, rr + 1, b - k);
    Line(l + k, t, l + k, b + 1);
    Line(rr - k, t, rr - k, b + 1);
  }
  pen_ = keep;
}

namespace {
// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

void IndexedDC::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (pen_.style == GraphPen::kNull) return;
  const uint8_t i = IndexOf(pen_.color);
  const int w = std::max(1, pen_.width);
  // The 64-bit copies keep the products in the limits below from overflowing for coordinates far
  // outside the image.
  const int64_t W = width_, H = height_;
  // Lines wholly outside the image draw nothing (the coordinates may lie
  // far beyond it).
  if ((x1 < -w && x2 < -w) || (y1 < -w && y2 < -w) || (x1 >= W && x2 >= W) || (y1 >= H && y2 >= H)) return;
  // Each pixel from the line's own end points (so that a tile, shifted by
  // whole pixels, gets the same pixels as the whole picture), without the
  // end point (as LineTo); only the steps along the major axis that fall
  // inside the image are walked. A wide pen adds the pixels right of and
  // below each one; a dotted one draws every other pixel.
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  // One step moves exactly one pixel along the longer axis and at most one along the other, so the
  // line has no gaps.
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  int64_t n0 = 0, n1 = steps;  // [n0, n1)
  // Narrows [n0, n1) to the steps that can touch the image on one axis. It runs for x and then for
  // y, and the range left is the overlap of both.
  auto limit = [&](int64_t start, int64_t d, int64_t extent) {
    // start + n * d / steps within [-w, extent); a minor axis conservatively
    // (a step more on either side, Dot checks each pixel).
    if (d == 0) return;
    if (std::abs(d) != steps) {
      // Solves start + n * d / steps = edge for n, rounding down. Rounding could lose a pixel at
      // the border, hence the spare steps on both sides.
      const int64_t a = FloorDiv((-w - start) * steps, std::abs(d)), b = FloorDiv((extent - start) * steps, std::abs(d));
      if (d > 0) {
        n0 = std::max(n0, a - 1);
        n1 = std::min(n1, b + 2);
      } else {
        n0 = std::max(n0, FloorDiv((start - extent) * steps, -d) - 1);
        n1 = std::min(n1, FloorDiv((start + w) * steps, -d) + 2);
      }
      return;
    }
    // On the major axis a step is exactly one pixel, so the limits need no division. With start
    // -5, w 1 and extent 100 the range is 4 to 105: the first pixel is x = -1 and the last x = 99.
    if (d > 0) {
      n0 = std::max(n0, -w - start);
      n1 = std::min(n1, extent - start);
    } else {
      n0 = std::max(n0, start - extent + 1);
      n1 = std::min(n1, start + w + 1);
    }
  };
  limit(x1, dx, W);
  limit(y1, dy, H);
  for (int64_t n = std::max<int64_t>(0, n0); n < n1; ++n) {
    // The parity is counted from the line's own start and not from the clipped one, so dots meet
    // at tile borders.
    if (pen_.style == GraphPen::kDot && n % 2 != 0) continue;
    // Adding half a step before the floor rounds to the nearest pixel. For dx 4 and dy 1 the y
    // offsets of the four pixels are 0, 0, 1, 1. Floor division also keeps halves rounding the
    // same way when the line runs left or up.
    const int64_t x = x1 + FloorDiv(2 * n * dx + steps, 2 * steps);
    const int64_t y = y1 + FloorDiv(2 * n * dy + steps, 2 * steps);
    if (w == 1) {
      Dot(static_cast<int32_t>(x), static_cast<int32_t>(y), i);
      continue;
    }
    for (int a = 0; a < w; ++a)
      for (int b = 0; b < w; ++b) Dot(static_cast<int32_t>(x + a), static_cast<int32_t>(y + b), i);
  }
}

void IndexedDC::SetFont(const GraphFont& font) {
  // Building metrics is skipped when the font is unchanged; the null check lets the first call
  // through even for the default font. qfont_ and metrics_ are replaced together, so measuring and
  // drawing use one font.
  if (font == font_ && metrics_) return;
  font_ = font;
  qfont_ = ToQFont(font_, false);
  metrics_ = std::make_unique<QFontMetrics>(qfont_);
}

// Creates the metrics on first use, so text can be measured before SetFont was called.
QFontMetrics& IndexedDC::Metrics() {
  if (!metrics_) SetFont(font_);
  return *metrics_;
}

// QPainter cannot paint on an Indexed8 image, so the text is drawn into a transparent mask, and
// its covered pixels are then set to the palette index of the text colour. The given y is the top
// of the text.
void IndexedDC::Text(int32_t x, int32_t y, std::string_view text) {
  const QString s = FromCp932(text);
  QFontMetrics& m = Metrics();
  const int w = m.horizontalAdvance(s), h = m.height();
  if (w <= 0 || h <= 0) return;
  if (x + w < 0 || y + h < 0 || x >= width_ || y >= height_) return;
  if (mode_ == kOpaque) FillRect({x, y, x + w, y + h}, 0xFFFFFF);
  QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    // The painter's scope ends here on purpose: it must be finished before the mask's pixels are
    // read.
    QPainter p(&mask);
    p.setFont(qfont_);
    p.setPen(Qt::black);
    p.drawText(0, m.ascent(), s);
  }
  const uint8_t i = IndexOf(text_);
  for (int yy = 0; yy < h; ++yy) {
    const int ty = y + yy;
    if (ty < 0 || ty >= height_) continue;
    const auto* src = reinterpret_cast<const QRgb*>(mask.constScanLine(yy));
    uchar* row = bits_ + static_cast<qsizetype>(ty) * stride_;
    for (int xx = 0; xx < w; ++xx) {
      const int tx = x + xx;
      // Half coverage is the threshold, because a palette pixel cannot be partly covered.
      if (tx >= 0 && tx < width_ && qAlpha(src[xx]) >= 128) row[tx] = i;
    }
  }
}

bool IndexedDC::Extent(std::string_view text, GraphSize& size) {
  QFontMetrics& m = Metrics();
  size = {m.horizontalAdvance(FromCp932(text)), m.height()};
  return true;
}

// --- surfaces ------------------------------------------------------------

void CGraphSurface::Clear() {
  if (ready_) image_.fill(5);  // white in the 16-colour table
}

void CGraphSurface::Release() {
  // The context holds a raw pointer into the image's pixels, so it goes first.
  dc_.reset();
  image_ = QImage();
  ready_ = false;
}

// Takes its size from rect, which must be set beforehand. The new pixels are not initialised, so a
// Clear has to follow before drawing.
void CGraphSurface::Recreate() {
  Release();
  const GraphRect n = Normalized(rect);
  // An empty rect still gets a 1 by 1 image, so a null image can only mean that creation failed.
  QImage image(std::max(1, n.right - n.left), std::max(1, n.bottom - n.top), QImage::Format_Indexed8);
  if (image.isNull()) throw GraphError{101};
  QList<QRgb> table;
  for (uint32_t c : ColorTable(16)) table.push_back(qRgb((c >> 16) & 255, (c >> 8) & 255, c & 255));
  image.setColorTable(table);
  image_ = std::move(image);
  // Built on image_ after the move and after the table was set, because the constructor reads both
  // the pixel pointer and the table.
  dc_ = std::make_unique<IndexedDC>(image_);
  ready_ = true;
}

void CTileSurface::BlitTo(QPainter& target, GraphPoint origin) {
  if (!in_use || !ready_) return;
  // Only the part inside the target is converted and copied.
  const QPaintDevice* d = target.device();
  const int tw = d ? d->width() : image_.width(), th = d ? d->height() : image_.height();
  const int x0 = std::max(0, origin.x - rect.left), y0 = std::max(0, origin.y - rect.top);
  const int x1 = std::min(image_.width(), origin.x + tw - rect.left), y1 = std::min(image_.height(), origin.y + th - rect.top);
  if (x0 >= x1 || y0 >= y1) return;
  QImage part(x1 - x0, y1 - y0, QImage::Format_RGB32);
  const QList<QRgb> table = image_.colorTable();
  QRgb lut[256];
  // All 256 byte values get an entry, so an index beyond the table reads opaque black and not past
  // the array.
  for (int i = 0; i < 256; ++i) lut[i] = i < table.size() ? table[i] : 0xFF000000;
  for (int y = y0; y < y1; ++y) {
    const uchar* src = image_.constScanLine(y) + x0;
    auto* dst = reinterpret_cast<QRgb*>(part.scanLine(y - y0));
    for (int x = 0; x < x1 - x0; ++x) dst[x] = lut[src[x]];
  }
  target.drawImage(QPoint(rect.left + x0 - origin.x, rect.top + y0 - origin.y), part);
}

// Recreate replaces the context and the rect may change, so the painter is attached anew each time
// and not kept from before.
CTilePainter* CTileSurface::ConfigurePainter() {
  painter_.Attach(dc_.get(), rect);
  return &painter_;
}

void CSurfacePool::CreateSurfaces() {
  // Destroys the earlier surfaces, so no tile may still point to one.
  surfaces_.clear();
  for (int i = 0; i < 4; ++i) surfaces_.push_back(std::make_unique<CTileSurface>());
}

// Does not mark the surface as taken; GraphTile::Attach does, so a second call before it returns
// the same one.
CTileSurface* CSurfacePool::FindFree() {
  for (auto& s : surfaces_)
    if (!s->in_use) return s.get();
  throw GraphError{107};
}

// Rebuilds the receiver list on each call, so it must follow UpdateVisible. A failure leaves the
// painter marked not ready, so a half-filled list is not taken for a complete one.
CBroadcastPainter* CSurfacePool::GetPainter() {
  try {
    broadcast_.SetReady(false);
    broadcast_.Clear();
    for (auto& s : surfaces_) {
      if (s->ready()) {
        CTilePainter* p = s->ConfigurePainter();
        if (p == nullptr) throw GraphError{116};
        if (s->in_use) broadcast_.Append(p);
      }
    }
    broadcast_.SetReady(true);
  } catch (const GraphError&) {
    broadcast_.SetReady(false);
    throw;
  }
  return &broadcast_;
}

void CSurfacePool::BlitAll(QPainter& target, GraphPoint origin) {
  for (auto& s : surfaces_) s->BlitTo(target, origin);
}

// A tile already in use keeps its picture. The rect goes to the surface before Recreate, which
// sizes the image by it.
void GraphTile::Attach(CTileSurface* s) {
  if (in_use) return;
  in_use = true;
  s->in_use = true;
  s->rect = rect;
  s->Recreate();
  surface = s;
  s->Clear();
}

// Only ends the claim: the surface keeps its image memory until the next Attach recreates it.
void GraphTile::Detach() {
  if (!in_use) return;
  in_use = false;
  if (surface) surface->in_use = false;
  surface = nullptr;
}

// --- the tile grid -------------------------------------------------------

void CTileGrid::SetExtent(int32_t w, int32_t h) {
  // Cleared first, so a throw below leaves the grid marked as not built.
  built_ = false;
  if (w <= 0 || tile_w_ <= 0) throw GraphError{117};
  // A tile height of 0 or a negative picture height gives no rows (the
  // callers pass positive sizes).
  width_ = w;
  height_ = h;
  // Rounds up: a width of 9000 with tiles of 4000 gives 3 columns, the last from 8000 to 9000.
  cols_ = w / tile_w_ + (w % tile_w_ ? 1 : 0);
  rows_ = (tile_h_ > 0 && h > 0) ? h / tile_h_ + (h % tile_h_ ? 1 : 0) : 0;
  first_w_ = cols_ == 1 ? w : tile_w_;
  first_h_ = rows_ == 1 ? h : tile_h_;
  // Surfaces must be handed back before the tiles are replaced, or they would stay marked in use
  // with no owner.
  for (GraphTile& t : tiles_) t.Detach();
  tiles_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), GraphTile{});
  for (size_t i = 0; i < tiles_.size(); ++i) {
    // Tiles are stored row by row.
    const int32_t c = static_cast<int32_t>(i) % cols_, r = static_cast<int32_t>(i) / cols_;
    GraphRect& t = tiles_[i].rect;
    t.left = c == 0 ? 0 : c * tile_w_;
    t.right = c == 0 ? first_w_ : std::min(c * tile_w_ + tile_w_, w);
    t.top = r == 0 ? 0 : r * tile_h_;
    t.bottom = r == 0 ? first_h_ : std::min(r * tile_h_ + tile_h_, h);
  }
  built_ = true;
}

// Returns true when a tile was newly attached, which means blank tiles that need drawing. A view
// not strictly smaller than a tile is refused; a smaller one crosses at most two columns and two
// rows, so four surfaces are enough.
bool CTileGrid::UpdateVisible(const GraphRect& r) {
  Need();
  const GraphRect n = Normalized(r);
  if (!(n.right - n.left < tile_w_ && n.bottom - n.top < tile_h_ && !tiles_.empty())) return false;
  // Tiles out of view go first, so that their surfaces are free for the loop below.
  for (GraphTile& t : tiles_)
    if (!RectsOverlap(t.rect, r)) t.Detach();
  bool assigned = false;
  for (GraphTile& t : tiles_)
    if (RectsOverlap(t.rect, r) && !t.in_use) {
      t.Attach(pool_.FindFree());
      assigned = true;
    }
  return assigned;
}

// Forces a full redraw: the next UpdateVisible has to attach the tiles again and reports it.
void CTileGrid::ReleaseAll() {
  Need();
  for (GraphTile& t : tiles_) t.Detach();
}

CBroadcastPainter* CTileGrid::GetPainter() {
  Need();
  return pool_.GetPainter();
}

void CTileGrid::Paint(QPainter& target, GraphPoint origin) {
  Need();
  pool_.BlitAll(target, origin);
}

size_t CTileGrid::surface_bytes() const {
  size_t n = 0;
  // Surfaces without a tile are counted too, since they keep their image after Detach.
  for (auto& s : pool_.surfaces()) n += s->bytes();
  return n;
}

}  // namespace kzanalyser
