// Zoom correction, the mark list and the navigation overview.
#include <QPainter>

#include <algorithm>

#include "kzanalyser/graph_marks.h"

namespace kzanalyser {

namespace {

// Keeps user marks on a zoomed graph and draws the small navigation overview with its viewport
// box. Marks are stored in unzoomed coordinates, and CMarkList converts them with the per-zoom
// scales and corrections of the table below. DrawAll decides which marks are visible; stepping
// through marks and the overview rely on that result. CNavigationOverview scales scroll position,
// window size and marks into its frame, and FrameToScroll turns a point in the frame back into a
// scroll position using the viewport of the last Draw.
struct ZoomRow {
  int zoom, sx, sy, dx_grow, dx_shrink, dy;
};
// Scales are percentages, and the dx and dy corrections are in 1/100000 of the coordinate. At 100
// nothing changes.
constexpr ZoomRow kZoomRows[] = {
    {50, 53, 51, 235, 235, 700},     {75, 68, 75, 1104, 1091, 876},   {100, 100, 100, 0, 0, 0},
    {125, 115, 124, 543, 539, 258},  {150, 146, 148, 600, 597, 431},  {175, 162, 172, 310, 308, 546},
    {200, 193, 197, 389, 385, 142},
};
// Matches exact zoom values only; the callers handle null for zooms that aren't listed.
const ZoomRow* RowOf(int zoom) {
  for (const ZoomRow& r : kZoomRows)
    if (r.zoom == zoom) return &r;
  return nullptr;
}

constexpr ColorRef kNavy = 0x800000, kGrey = 0x808080, kSilver = 0xC0C0C0;

}  // namespace

// An unlisted zoom scales both axes by its own percentage.
GraphSize GetZoomScale(int zoom) {
  const ZoomRow* r = RowOf(zoom);
  return r ? GraphSize{r->sx, r->sy} : GraphSize{zoom, zoom};
}

// Adds or takes away the correction, truncated toward zero. At zoom 50, x = 10000 has a correction
// of 10000 * 235 / 100000 = 23, giving 10023 when growing and 9977 when shrinking.
GraphPoint AdjustZoomedPoint(int zoom, int32_t x, int32_t y, bool grow) {
  const ZoomRow* r = RowOf(zoom);
  const int64_t dx = r ? (grow ? r->dx_grow : r->dx_shrink) : 0, dy = r ? r->dy : 0;
  const auto ox = static_cast<int32_t>(int64_t(x) * dx / 100000), oy = static_cast<int32_t>(int64_t(y) * dy / 100000);
  return grow ? GraphPoint{x + ox, y + oy} : GraphPoint{x - ox, y - oy};
}

// A positive percentage never yields less than 1, so small shapes don't vanish: 5 percent of 10 is
// 1.
int32_t ScaleBy(int32_t value, int32_t percent) {
  if (percent <= 0) return 0;
  return std::max<int32_t>(1, static_cast<int32_t>(int64_t(value) * percent / 100));
}

// The marks need no change here, since they don't depend on the zoom; only the cached scales do.
void CMarkList::SetZoom(int zoom) {
  zoom_ = zoom;
  const GraphSize s = GetZoomScale(zoom);
  scale_x_ = s.cx;
  scale_y_ = s.cy;
}

// Undoes MarkToView in reverse order: first the correction, then the scale. At zoom 50, view (531,
// 513) goes to (530, 510) and then to mark (1000, 1000). A scale below 1 passes the point through
// and avoids dividing by zero.
GraphPoint CMarkList::ViewToMark(int32_t x, int32_t y) const {
  if (scale_x_ < 1 || scale_y_ < 1) return {x, y};
  const GraphPoint a = AdjustZoomedPoint(zoom_, x, y, false);
  return {static_cast<int32_t>(int64_t(a.x) * 100 / scale_x_), static_cast<int32_t>(int64_t(a.y) * 100 / scale_y_)};
}

GraphPoint CMarkList::MarkToView(int32_t x, int32_t y) const {
  if (scale_x_ < 1 || scale_y_ < 1) return {x, y};
  return AdjustZoomedPoint(zoom_, static_cast<int32_t>(int64_t(scale_x_) * x / 100),
                           static_cast<int32_t>(int64_t(scale_y_) * y / 100), true);
}

// Takes view coordinates and compares in mark coordinates, so the reach of 5 on each side shrinks
// and grows with the zoom. The earliest mark in the list wins; -1 means none.
int CMarkList::FindNear(int32_t x, int32_t y) const {
  const GraphPoint p = ViewToMark(x, y);
  for (size_t i = 0; i < marks_.size(); ++i) {
    const GraphMark& m = marks_[i];
    if (p.x >= m.x - 5 && p.x <= m.x + 5 && p.y >= m.y - 5 && p.y <= m.y + 5) return static_cast<int>(i);
  }
  return -1;
}

// Refuses a point near an existing mark, outside the extent or when no more may be added. The
// extent is checked in view coordinates, before the conversion. A new mark counts as visible until
// the next DrawAll.
bool CMarkList::AddAt(int32_t x, int32_t y) {
  if (FindNear(x, y) >= 0 || !InExtent(x, y) || !CanAdd()) return false;
  const GraphPoint p = ViewToMark(x, y);
  marks_.push_back({p.x, p.y, true});
  return true;
}

bool CMarkList::RemoveAt(int32_t x, int32_t y) {
  const int i = FindNear(x, y);
  if (i < 0) return false;
  marks_.erase(marks_.begin() + i);
  return true;
}

int CMarkList::CountVisible() const {
  return static_cast<int>(std::count_if(marks_.begin(), marks_.end(), [](const GraphMark& m) { return m.visible; }));
}

// Returns the current mark, moving on to the next visible one if needed. The pointer goes into the
// vector, so adding or removing marks invalidates it.
const GraphMark* CMarkList::Current() {
  // Without this test the search loop below would never end when all marks are invisible.
  if (CountVisible() == 0) return nullptr;
  const int n = static_cast<int>(marks_.size());
  // Removals can leave the index past the end; it goes back to 0 and this call returns null.
  if (current_ >= n) {
    current_ = 0;
    return nullptr;
  }
  while (!marks_[static_cast<size_t>(current_)].visible) current_ = (current_ + 1) % n;
  return &marks_[static_cast<size_t>(current_)];
}

// Moves to the next visible mark for a positive dir, else to the previous one, wrapping at both
// ends, and returns the scroll position that centres it in a window of cw by ch. A mark at view x
// = 900 with cw = 600 gives 600; positions before the origin become 0.
GraphPoint CMarkList::Step(int dir, int32_t cw, int32_t ch) {
  if (CountVisible() == 0) return {0, 0};
  const int n = static_cast<int>(marks_.size());
  for (int k = 0; k < n; ++k) {
    current_ = dir > 0 ? (current_ + 1 >= n ? 0 : current_ + 1) : (current_ - 1 < 0 ? n - 1 : current_ - 1);
    if (marks_[static_cast<size_t>(current_)].visible) break;
  }
  const GraphMark* m = Current();
  if (m == nullptr) return {0, 0};
  const GraphPoint v = MarkToView(m->x, m->y);
  return {std::max(0, v.x - cw / 2), std::max(0, v.y - ch / 2)};
}

void CMarkList::DrawAll(CGraphPainter& p, int32_t sx, int32_t sy) {
  // Refreshes visible for every mark, so CountVisible, Current and Step reflect the latest
  // drawing.
  for (GraphMark& m : marks_) m.visible = DrawMark(p, m, sx, sy);
}

bool CMarkList::DrawMark(CGraphPainter& p, GraphMark& m, int32_t sx, int32_t sy) {
  if (scale_x_ < 1 || scale_y_ < 1) return false;
  const GraphPoint v = MarkToView(m.x, m.y);
  // Visible means inside the extent at this zoom, not inside the part scrolled into view.
  if (!InExtent(v.x, v.y)) return false;
  const int32_t d = ScaleBy(10, zoom_);
  const int32_t side = ScaleBy(10, scale_x_);
  // Centres the square on the mark and subtracts the scroll offset, since the painter works in
  // window coordinates.
  const int32_t l = v.x - d / 2 - sx, t = v.y - d / 2 - sy;
  p.FillRect({l, t, l + side, t + side}, GraphBrush{kNavy, false});
  return true;
}

// --- the overview --------------------------------------------------------

void CNavigationOverview::Resize() {
  // The overview's area is the frame plus its margins, and the bitmap has to be made anew to
  // match.
  rect = {0, 0, right_margin + frame_left + frame_w, bottom_margin + frame_top + frame_h};
  Recreate();
}

void CNavigationOverview::DrawTexts(CDCPainter& p) {
  const ColorRef old = p.SetTextColor(kGrey);
  p.SelectFont(GraphFont{"Arial Narrow", -12});
  // In mode 1 there is no frame, so the title takes its place; otherwise it stands under the
  // frame.
  if (!title.empty()) p.TextOut(frame_left, mode == 1 ? frame_top : frame_top + frame_h, title);
  if (!message.empty()) p.TextOut(frame_left, 0, message);
  p.RestoreFont();
  p.SetTextColor(old);
}

// Repaints the overview for scroll position (sx, sy) and window size (cw, ch). The order matters:
// the silver ground, the viewport box over it, then the marks on top.
void CNavigationOverview::Draw(int32_t sx, int32_t sy, int32_t cw, int32_t ch) {
  last_x = sx;
  last_y = sy;
  if (!ready_) Recreate();
  Clear();
  CDCPainter p(dc());
  p.SetBkMode(kTransparent);
  DrawTexts(p);
  // A zero picture size has no frame to map into.
  if (mode == 1 || picture_w <= 0 || picture_h <= 0) return;
  p.SelectPen(GraphPen{GraphPen::kSolid, 1, kGrey});
  p.SelectBrush(GraphBrush{0xFFFFFF, false});
  p.Rectangle(frame_left, frame_top, frame_left + frame_w, frame_top + frame_h);
  p.FillRect({frame_left + 1, frame_top + 1, frame_left + frame_w - 1, frame_top + frame_h - 1}, GraphBrush{kSilver, false});
  // Window size scaled to the frame, in 64 bits so the product can't overflow. A picture 4000 wide
  // in a frame of 200 with a window of 800 gives 40; scrolling to 1000 puts the box 50 from the
  // left.
  int32_t vw = static_cast<int32_t>(int64_t(cw) * frame_w / picture_w);
  // At least 2, so the box can still be seen on a very large picture.
  if (vw <= 1) vw = 2;
  const int32_t vh = std::max<int32_t>(2, static_cast<int32_t>(int64_t(ch) * frame_h / picture_h));
  GraphRect v;
  v.left = frame_left + static_cast<int32_t>(int64_t(sx) * frame_w / picture_w);
  v.top = frame_top + static_cast<int32_t>(int64_t(sy) * frame_h / picture_h);
  // Limited to the frame, so that the shift below can't push the box out on the opposite side.
  v.right = v.left + std::min(frame_w, vw + 1);
  v.bottom = frame_h < vh + 1 ? v.top + frame_h : v.top + vh + 1;
  // A box reaching past the far edge is moved back at its full size, not cut.
  if (v.right > frame_left + frame_w) {
    const int32_t d = v.right - (frame_left + frame_w);
    v.left -= d;
    v.right -= d;
  }
  if (v.bottom > frame_top + frame_h) {
    const int32_t d = v.bottom - (frame_top + frame_h);
    v.top -= d;
    v.bottom -= d;
  }
  p.Rectangle(v.left, v.top, v.right, v.bottom);
  // Kept for FrameToScroll, which needs the box size last drawn.
  viewport_ = v;
  viewport_w = v.right - v.left;
  viewport_h = v.bottom - v.top;
  if (marks != nullptr)
    for (const GraphMark& m : marks->marks()) {
      if (!m.visible) continue;
      const GraphPoint mv = marks->MarkToView(m.x, m.y);
      // The 5 taken off leads from the mark's centre toward its upper left corner, and the square
      // is then 2 by 2 whatever the scale.
      const int32_t fx = frame_left + static_cast<int32_t>(int64_t(std::max(0, mv.x - 5)) * frame_w / picture_w);
      const int32_t fy = frame_top + static_cast<int32_t>(int64_t(std::max(0, mv.y - 5)) * frame_h / picture_h);
      GraphRect s{fx, fy, fx + 2, fy + 2};
      const GraphRect f{frame_left, frame_top, frame_left + frame_w, frame_top + frame_h};
      // A square that sticks out over the frame's edge is slid inside at full size: 199 to 201 in
      // a frame ending at 200 becomes 198 to 200.
      if (RectsOverlap(s, f)) {
        if (s.right > f.right) s.left -= s.right - f.right, s.right = f.right;
        else if (s.left < f.left) s.right += f.left - s.left, s.left = f.left;
        if (s.bottom > f.bottom) s.top -= s.bottom - f.bottom, s.bottom = f.bottom;
        else if (s.top < f.top) s.bottom += f.top - s.top, s.top = f.top;
      }
      p.FillRect(s, GraphBrush{kNavy, false});
    }
  p.RestoreAll();
}

void CNavigationOverview::BlendOnto(QPainter& target) {
  if (!ready_) return;
  target.save();
  // Combines the pixels bit by bit with AND: white areas of the overview leave the graph as it is,
  // and black ones turn it black. save and restore keep the mode from leaking to the caller.
  target.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  target.drawImage(QPoint(0, 0), image_.convertToFormat(QImage::Format_RGB32));
  target.restore();
}

bool CNavigationOverview::HitFrame(int32_t x, int32_t y) const {
  return frame_left <= x && x <= frame_left + frame_w && frame_top <= y && y <= frame_top + frame_h;
}

// Makes the point the centre of the viewport box. With the picture 4000 wide, the frame 200 and
// the box 41, a point 70 into the frame gives a = 70 - 20 = 50 and scrolls to 50 * 20 = 1000. An
// axis keeps its default when the box fills the frame or the point is less than half a box from
// the near edge.
GraphPoint CNavigationOverview::FrameToScroll(int32_t x, int32_t y) const {
  GraphPoint r;
  const int32_t a = x - viewport_w / 2 - frame_left;
  if (a >= 0 && viewport_w < frame_w && frame_w > 0) r.x = a * (picture_w / frame_w);
  const int32_t b = y - viewport_h / 2 - frame_top;
  if (b >= 0 && viewport_h < frame_h && frame_h > 0) r.y = b * (picture_h / frame_h);
  return r;
}

}  // namespace kzanalyser
