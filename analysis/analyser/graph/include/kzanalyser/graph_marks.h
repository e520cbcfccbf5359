// The graph views' marks (at most 20 points pinned at 100 % and converted
// to and from the current zoom through the two correction tables) and the
// navigation overview laid over a view's top-left corner.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "kzanalyser/graph_painter.h"

class QPainter;

namespace kzanalyser {

// The scale the graph really has at a zoom level (percent).
GraphSize GetZoomScale(int zoom);
GraphPoint AdjustZoomedPoint(int zoom, int32_t x, int32_t y, bool grow);
int32_t ScaleBy(int32_t value, int32_t percent);

struct GraphMark {
  int32_t x = 0, y = 0;
  bool visible = true;
};

class CMarkList {
 public:
  void SetZoom(int zoom);
  void SetExtent(int32_t w, int32_t h) {
    extent_w_ = w;
    extent_h_ = h;
  }
  GraphPoint ViewToMark(int32_t x, int32_t y) const;
  GraphPoint MarkToView(int32_t x, int32_t y) const;
  int FindNear(int32_t x, int32_t y) const;
  bool CanAdd() const { return static_cast<int>(marks_.size()) < capacity_; }
  // True when a mark was added.
  bool AddAt(int32_t x, int32_t y);
  bool RemoveAt(int32_t x, int32_t y);
  void RemoveAll() { marks_.clear(); }
  int CountVisible() const;
  const GraphMark* Current();
  GraphPoint Next(int32_t cw, int32_t ch) { return Step(+1, cw, ch); }
  GraphPoint Previous(int32_t cw, int32_t ch) { return Step(-1, cw, ch); }
  // Draws every mark through the painter (a navy square), noting which
  // lay inside the picture.
  void DrawAll(CGraphPainter& p, int32_t sx, int32_t sy);
  bool DrawMark(CGraphPainter& p, GraphMark& m, int32_t sx, int32_t sy);
  bool InExtent(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x <= extent_w_ && y <= extent_h_; }

  std::vector<GraphMark>& marks() { return marks_; }
  const std::vector<GraphMark>& marks() const { return marks_; }
  int zoom() const { return zoom_; }
  int current_index() const { return current_; }
  void set_current(int i) { current_ = i; }

 private:
  GraphPoint Step(int dir, int32_t cw, int32_t ch);
  std::vector<GraphMark> marks_;
  int32_t extent_w_ = 0, extent_h_ = 0;
  int capacity_ = 20;
  int current_ = 0;
  int32_t scale_x_ = 0, scale_y_ = 0;
  int zoom_ = 100;
};

class CNavigationOverview : public CGraphSurface {
 public:
  int32_t frame_w = 60, frame_h = 40;
  int32_t picture_w = 0, picture_h = 0;
  int32_t frame_left = 20, frame_top = 20;
  int32_t right_margin = 50, bottom_margin = 50;
  std::string title = "Navigation";
  std::string message = "Message";
  int mode = 0;
  CMarkList* marks = nullptr;
  int32_t last_x = 0, last_y = 0;
  int32_t viewport_w = 0, viewport_h = 0;

  void Resize();
  // Draws into the surface; a zero picture size draws the texts only.
  void Draw(int32_t sx, int32_t sy, int32_t cw, int32_t ch);
  // Draws the overview onto the target so that only its dark pixels show
  // (white leaves the target unchanged).
  void BlendOnto(QPainter& target);
  bool HitFrame(int32_t x, int32_t y) const;
  GraphPoint FrameToScroll(int32_t x, int32_t y) const;
  // The viewport rectangle of the last draw (overview pixels).
  GraphRect viewport_rect() const { return viewport_; }

 private:
  void DrawTexts(CDCPainter& p);
  GraphRect viewport_;
};

}  // namespace kzanalyser
