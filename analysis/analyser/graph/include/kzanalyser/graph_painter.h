// The graph views' drawing library: one drawing interface (CGraphPainter,
// 22 operations) that the call graph and the class hierarchy draw through,
// sent to a QPainter (CDCPainter), to one tile of a larger picture
// (CTilePainter), to several tiles at once (CBroadcastPainter) or to a
// line per call (RecordingPainter); off-screen surfaces of one byte a pixel
// (QImage::Format_Indexed8 with the 16-colour table) and the tile cache
// (CTileGrid) that gives at most four of them to the tiles in view. Every
// failure is a GraphError carrying its code (100 to 120).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace kzanalyser {

// The library's one error type; code 100 to 120.
struct GraphError {
  int code;
};

struct GraphRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool all_zero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const GraphRect&) const = default;
};
struct GraphPoint {
  int32_t x = 0, y = 0;
  bool operator==(const GraphPoint&) const = default;
};
struct GraphSize {
  int32_t cx = 0, cy = 0;
  bool operator==(const GraphSize&) const = default;
};

// Colours are COLORREF values: 0x00BBGGRR.
using ColorRef = uint32_t;
inline constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r & 255) | static_cast<ColorRef>(g & 255) << 8 | static_cast<ColorRef>(b & 255) << 16;
}

struct GraphPen {
  enum Style : int { kSolid = 0, kDot = 2, kNull = 5 };
  int style = kSolid;
  int width = 1;
  ColorRef color = 0;
  bool operator==(const GraphPen&) const = default;
};
struct GraphBrush {
  ColorRef color = 0xFFFFFF;
  bool null = false;
  bool operator==(const GraphBrush&) const = default;
};
// A font as a LOGFONT names it: the face (UTF-8) and the height (negative:
// the character height in pixels).
struct GraphFont {
  std::string face;
  int height = -11;
  bool operator==(const GraphFont&) const = default;
};

enum BkMode : int { kTransparent = 1, kOpaque = 2 };

// The drawing interface; every operation of the base does nothing.
class CGraphPainter {
 public:
  virtual ~CGraphPainter() = default;
  virtual void FillRect(GraphRect r, const GraphBrush& brush) { (void)r, (void)brush; }                  // 0
  virtual void Rectangle(GraphRect r) { Rectangle(r.left, r.top, r.right, r.bottom); }                    // 1
  virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) { (void)l, (void)t, (void)r, (void)b; }  // 2
  virtual void TextOut(GraphPoint p, std::string_view s, int count) { TextOut(p.x, p.y, s, count); }      // 3
  virtual void TextOut(int32_t x, int32_t y, std::string_view s, int count) { (void)x, (void)y, (void)s, (void)count; }  // 4
  virtual void TextOut(int32_t x, int32_t y, std::string_view s) { (void)x, (void)y, (void)s; }           // 5
  virtual void LineTo(GraphPoint p) { LineTo(p.x, p.y); }                                                 // 6
  virtual void LineTo(int32_t x, int32_t y) { (void)x, (void)y; }                                         // 7
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { (void)x1, (void)y1, (void)x2, (void)y2; }  // 8
  virtual void SelectFont(const GraphFont& font) { (void)font; }                                          // 9
  virtual void SelectBrush(const GraphBrush& brush) { (void)brush; }                                      // 10
  virtual void SelectPen(const GraphPen& pen) { (void)pen; }                                              // 11
  virtual void RestoreAll() {                                                                             // 12
    RestoreFont();
    RestoreBrush();
    RestorePen();
  }
  virtual void RestorePen() {}                                                                            // 13
  virtual void RestoreBrush() {}                                                                          // 14
  virtual void RestoreFont() {}                                                                           // 15
  virtual int SetBkMode(int mode) { (void)mode; return 0; }                                               // 16
  virtual GraphSize GetTextExtent(std::string_view s) { (void)s; return {}; }                             // 17
  virtual GraphPoint MoveTo(GraphPoint p) { return MoveTo(p.x, p.y); }                                    // 18
  virtual GraphPoint MoveTo(int32_t x, int32_t y) { (void)x, (void)y; return {}; }                        // 19
  virtual ColorRef SetTextColor(ColorRef c) { (void)c; return 0; }                                        // 20
  virtual GraphRect LPtoDP(GraphRect r) { return r; }                                                     // 21
};

// A text of code page 932 for Qt (ASCII taken as it is).
QString FromCp932(std::string_view text);

// What a painter draws on: a QPainter, a surface of one byte a pixel or a
// print surface. Coordinates are device pixels; the current position is
// the painter's; texts are code page 932 bytes, as the model holds them.
class GraphDC {
 public:
  virtual ~GraphDC() = default;
  virtual void SetPen(const GraphPen& pen) = 0;
  virtual void SetBrush(const GraphBrush& brush) = 0;
  virtual void SetFont(const GraphFont& font) = 0;
  virtual void SetTextColor(ColorRef c) = 0;
  virtual void SetBkMode(int mode) = 0;
  virtual void FillRect(const GraphRect& r, ColorRef c) = 0;
  // Outline with the pen (inside the right and bottom edges, as GDI), the
  // inside filled with the brush.
  virtual void Rectangle(const GraphRect& r) = 0;
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void Text(int32_t x, int32_t y, std::string_view text) = 0;
  // false when the font cannot be measured.
  virtual bool Extent(std::string_view text, GraphSize& size) = 0;
};

// A GraphDC over a QPainter (a window, a printer's page, an image).
class QPainterDC : public GraphDC {
 public:
  explicit QPainterDC(QPainter& p);
  void SetPen(const GraphPen& pen) override;
  void SetBrush(const GraphBrush& brush) override;
  void SetFont(const GraphFont& font) override;
  void SetTextColor(ColorRef c) override { text_ = c; }
  void SetBkMode(int mode) override { mode_ = mode; }
  void FillRect(const GraphRect& r, ColorRef c) override;
  void Rectangle(const GraphRect& r) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Text(int32_t x, int32_t y, std::string_view text) override;
  bool Extent(std::string_view text, GraphSize& size) override;

 private:
  QPainter& p_;
  GraphPen pen_;
  GraphBrush brush_;
  ColorRef text_ = 0;
  int mode_ = kOpaque;
};

// A GraphDC that draws straight into an 8-bit indexed image: each colour
// goes to its nearest entry of the image's colour table; texts are drawn
// unsmoothed, so every pixel keeps a colour of the table.
class IndexedDC : public GraphDC {
 public:
  explicit IndexedDC(QImage& image);
  void SetPen(const GraphPen& pen) override { pen_ = pen; }
  void SetBrush(const GraphBrush& brush) override { brush_ = brush; }
  void SetFont(const GraphFont& font) override;
  void SetTextColor(ColorRef c) override { text_ = c; }
  void SetBkMode(int mode) override { mode_ = mode; }
  void FillRect(const GraphRect& r, ColorRef c) override;
  void Rectangle(const GraphRect& r) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Text(int32_t x, int32_t y, std::string_view text) override;
  bool Extent(std::string_view text, GraphSize& size) override;
  uint8_t IndexOf(ColorRef c);

 private:
  QFontMetrics& Metrics();
  QFont qfont_;
  std::unique_ptr<QFontMetrics> metrics_;
  void Span(int32_t x1, int32_t x2, int32_t y, uint8_t index);
  void Dot(int32_t x, int32_t y, uint8_t index);
  QImage& image_;
  uchar* bits_;
  qsizetype stride_;
  int32_t width_, height_;
  std::vector<ColorRef> table_;
  GraphPen pen_;
  GraphBrush brush_;
  GraphFont font_;
  ColorRef text_ = 0;
  int mode_ = kOpaque;
  ColorRef last_color_ = 0xFFFFFFFF;
  uint8_t last_index_ = 0;
};

// Draws on one GraphDC. A select keeps the first object it displaced; the
// matching restore selects it back.
class CDCPainter : public CGraphPainter {
 public:
  CDCPainter() = default;
  explicit CDCPainter(GraphDC* dc) { SetDC(dc); }
  ~CDCPainter() override;
  // Restores, then draws on dc; null raises 108.
  void SetDC(GraphDC* dc);
  GraphDC* dc() const { return dc_; }
  bool ready() const { return ready_; }

  void FillRect(GraphRect r, const GraphBrush& brush) override;
  using CGraphPainter::Rectangle;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  using CGraphPainter::TextOut;
  void TextOut(int32_t x, int32_t y, std::string_view s, int count) override;
  void TextOut(int32_t x, int32_t y, std::string_view s) override;
  using CGraphPainter::LineTo;
  void LineTo(int32_t x, int32_t y) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void SelectFont(const GraphFont& font) override;
  void SelectBrush(const GraphBrush& brush) override;
  void SelectPen(const GraphPen& pen) override;
  void RestorePen() override;
  void RestoreBrush() override;
  void RestoreFont() override;
  int SetBkMode(int mode) override;
  GraphSize GetTextExtent(std::string_view s) override;
  using CGraphPainter::MoveTo;
  GraphPoint MoveTo(int32_t x, int32_t y) override;
  ColorRef SetTextColor(ColorRef c) override;

 protected:
  GraphDC* dc_ = nullptr;
  bool ready_ = false;
  GraphPoint pos_;  // the current position
  // The objects in the DC, and the ones displaced by the first select.
  GraphPen pen_;
  GraphBrush brush_;
  GraphFont font_{"", -11};
  ColorRef text_ = 0;
  int mode_ = kOpaque;
  std::unique_ptr<GraphPen> saved_pen_;
  std::unique_ptr<GraphBrush> saved_brush_;
  std::unique_ptr<GraphFont> saved_font_;
};

// Draws one tile of a larger picture: operations that miss the tile
// rectangle are skipped, the others drawn shifted by (-left, -top). The
// current position stays in picture coordinates.
class CTilePainter : public CDCPainter {
 public:
  // Restores, then draws dc's tile r; null raises 108, an empty or zero
  // rectangle 109.
  void Attach(GraphDC* dc, const GraphRect& r);
  const GraphRect& tile() const { return tile_; }

  void FillRect(GraphRect r, const GraphBrush& brush) override;
  using CGraphPainter::Rectangle;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  using CGraphPainter::TextOut;
  void TextOut(int32_t x, int32_t y, std::string_view s, int count) override;
  void TextOut(int32_t x, int32_t y, std::string_view s) override;
  using CGraphPainter::LineTo;
  void LineTo(int32_t x, int32_t y) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

 private:
  GraphRect tile_;
};

// Forwards every operation to its painters in order (not owned).
class CBroadcastPainter : public CDCPainter {
 public:
  void Clear() { painters_.clear(); }
  void Append(CGraphPainter* p) { painters_.push_back(p); }
  void SetReady(bool r) { ready_ = r; }
  size_t size() const { return painters_.size(); }

  void FillRect(GraphRect r, const GraphBrush& brush) override;
  void Rectangle(GraphRect r) override;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void TextOut(GraphPoint p, std::string_view s, int count) override;
  void TextOut(int32_t x, int32_t y, std::string_view s, int count) override;
  void TextOut(int32_t x, int32_t y, std::string_view s) override;
  void LineTo(GraphPoint p) override;
  void LineTo(int32_t x, int32_t y) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void SelectFont(const GraphFont& font) override;
  void SelectBrush(const GraphBrush& brush) override;
  void SelectPen(const GraphPen& pen) override;
  void RestoreAll() override;
  void RestorePen() override;
  void RestoreBrush() override;
  void RestoreFont() override;
  int SetBkMode(int mode) override;
  GraphSize GetTextExtent(std::string_view s) override;
  GraphPoint MoveTo(GraphPoint p) override;
  GraphPoint MoveTo(int32_t x, int32_t y) override;
  ColorRef SetTextColor(ColorRef c) override;
  GraphRect LPtoDP(GraphRect r) override;

 private:
  void Need(int code) const {
    if (!ready_) throw GraphError{code};
  }
  std::vector<CGraphPainter*> painters_;
};

// Writes each call as one line, with fixed metrics (a text is its
// characters times cw wide and lh high): "Rectangle L T R B",
// "FillRect L T R B RRGGBB", "TextOut X Y "TEXT"", "Line X1 Y1 X2 Y2",
// "MoveTo X Y", "LineTo X Y", "SelectPen solid|dot|null W RRGGBB",
// "SelectBrush RRGGBB|null", "SelectFont "FACE" H", "SetTextColor RRGGBB",
// "SetBkMode N", "RestorePen", "RestoreBrush", "RestoreFont", "RestoreAll".
class RecordingPainter : public CGraphPainter {
 public:
  explicit RecordingPainter(int cw = 6, int lh = 12) : cw_(cw), lh_(lh) {}
  std::vector<std::string> lines;

  void FillRect(GraphRect r, const GraphBrush& brush) override;
  using CGraphPainter::Rectangle;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  using CGraphPainter::TextOut;
  void TextOut(int32_t x, int32_t y, std::string_view s, int count) override;
  void TextOut(int32_t x, int32_t y, std::string_view s) override;
  using CGraphPainter::LineTo;
  void LineTo(int32_t x, int32_t y) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void SelectFont(const GraphFont& font) override;
  void SelectBrush(const GraphBrush& brush) override;
  void SelectPen(const GraphPen& pen) override;
  void RestoreAll() override;
  void RestorePen() override;
  void RestoreBrush() override;
  void RestoreFont() override;
  int SetBkMode(int mode) override;
  GraphSize GetTextExtent(std::string_view s) override;
  using CGraphPainter::MoveTo;
  GraphPoint MoveTo(int32_t x, int32_t y) override;
  ColorRef SetTextColor(ColorRef c) override;

  static std::string Hex(ColorRef c);  // RRGGBB

 private:
  int cw_, lh_;
  GraphPoint pos_;
  ColorRef text_ = 0;
  int mode_ = kOpaque;
};

// The standard colour tables (RGB values, 0xRRGGBB): 2, 16 or 256 entries;
// any other count gives an empty table.
std::vector<uint32_t> ColorTable(int count);
int ColorCountForBits(int bits);

// An off-screen picture of one byte a pixel with the 16-colour table and
// its drawing context.
class CGraphSurface {
 public:
  virtual ~CGraphSurface() = default;
  // Fills the whole surface white.
  virtual void Clear();
  // Makes the image match the rectangle (101 when it cannot be made).
  void Recreate();
  void Release();
  GraphRect rect;
  bool ready() const { return ready_; }
  QImage& image() { return image_; }
  GraphDC* dc() { return dc_.get(); }
  // Bytes held by the image.
  size_t bytes() const { return ready_ ? static_cast<size_t>(image_.sizeInBytes()) : 0; }

 protected:
  QImage image_;
  std::unique_ptr<IndexedDC> dc_;
  bool ready_ = false;
};

class CTileSurface : public CGraphSurface {
 public:
  bool in_use = false;
  // Copies the image to the target at the surface rectangle's corner,
  // shifted by the origin, when in use and ready.
  void BlitTo(QPainter& target, GraphPoint origin = {});
  // The embedded tile painter attached to the image and the rectangle.
  CTilePainter* ConfigurePainter();

 private:
  CTilePainter painter_;
};

class CSurfacePool : public CGraphPainter {
 public:
  CSurfacePool() { CreateSurfaces(); }
  void CreateSurfaces();
  CTileSurface* FindFree();
  CBroadcastPainter* GetPainter();
  void BlitAll(QPainter& target, GraphPoint origin = {});
  const std::vector<std::unique_ptr<CTileSurface>>& surfaces() const { return surfaces_; }

 private:
  std::vector<std::unique_ptr<CTileSurface>> surfaces_;
  CBroadcastPainter broadcast_;
};

struct GraphTile {
  CTileSurface* surface = nullptr;
  GraphRect rect;
  bool in_use = false;
  void Attach(CTileSurface* s);
  void Detach();
};

class CTileGrid {
 public:
  void SetTileSize(int32_t w, int32_t h) {
    tile_w_ = w;
    tile_h_ = h;
  }
  void SetExtent(int32_t w, int32_t h);
  bool UpdateVisible(const GraphRect& r);
  void ReleaseAll();
  CBroadcastPainter* GetPainter();
  // Copies every surface in use; origin is the target's picture point 0,0.
  void Paint(QPainter& target, GraphPoint origin = {});

  bool built() const { return built_; }
  const std::vector<GraphTile>& tiles() const { return tiles_; }
  int32_t tile_width() const { return tile_w_; }
  int32_t tile_height() const { return tile_h_; }
  // Bytes held by the pool's images.
  size_t surface_bytes() const;
  CSurfacePool& pool() { return pool_; }

 private:
  void Need() const {
    if (!built_) throw GraphError{118};
  }
  int32_t width_ = 0, height_ = 0;
  int32_t tile_w_ = 2000, tile_h_ = 2000;
  int32_t cols_ = 0, rows_ = 0;
  int32_t first_w_ = 0, first_h_ = 0;
  std::vector<GraphTile> tiles_;
  bool built_ = false;
  CSurfacePool pool_;
};

GraphRect Normalized(GraphRect r);
bool RectsOverlap(GraphRect a, GraphRect b);
bool PointInRect(GraphRect r, int32_t x, int32_t y);
// The text's box at (x, y) measured in the painter's font, against the
// rectangle (120 when it cannot be measured).
bool TextVisibleInRect(const GraphRect& r, int32_t x, int32_t y, std::string_view s, GraphDC* dc);

}  // namespace kzanalyser
