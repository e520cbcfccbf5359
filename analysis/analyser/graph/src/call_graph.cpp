// The call graph's drawing: metrics, placement, pens, boxes, lines, lanes
// and the hit test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kzanalyser/call_graph.h"
#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

namespace {

// Draws a function's call graph as rows of boxes joined by lines, and tells where a box lies and
// which box is under a point. Measure sets the box size W and H from the font, so it comes before
// any drawing, size or hit test that relies on them. DrawCallGraph indexes the shown entries, then
// draws boxes and lines, the caller side before the callee side. BoxOf, Boxes and HitTestBox walk
// the same level lists with the same Shown filter, so they agree with the picture. Colours keep
// red in the low byte: 0x0000FF is red.
const GraphPen kNormalPen{GraphPen::kSolid, 1, 0x000000};
const GraphPen kRedPen{GraphPen::kSolid, 1, 0x0000FF};
const GraphPen kThickRedPen{GraphPen::kSolid, 2, 0x0000FF};
const GraphPen kDotPen{GraphPen::kDot, 1, 0x000000};
const GraphPen kDotRedPen{GraphPen::kDot, 1, 0x0000FF};
const GraphPen kNullPen{GraphPen::kNull, 1, 0x000000};
const GraphPen kRoutePen{GraphPen::kSolid, 2, 0x0080FF};
const GraphBrush kFocusBrush{0x00FF00, false};
const GraphBrush kExternalBrush{0x00FFFF, false};
const GraphBrush kHoverBrush{0xFF8080, false};
constexpr ColorRef kStackTextColor = 0x00FF00;

// The lane offsets, four rows of 50 positions (the rest 0).
constexpr int kLaneOffsets[4][50] = {
    {0, 12, -12, 6, -6, 9, -9, 3, -3, 10, -10, 5, -5, 8, -8, 2, -2, 11, -11, 7, -7, 1, -1, 4, -4},
    {0, 14, -14, 7, -7, 10, -10, 3, -3, 12, -12, 5, -5, 8, -8, 2, -2, 13, -13, 6, -6, 4, -4, 9, -9, 1, -1, 11, -11},
    {0,  11, -11, 5,  -5, 16, -16, 8,   -8, 13, -13, 3,  -3, 19, -19, 10, -10, 12, -12, 7,  -7, 14, -14,
     1,  -1, 20,  -20, 9, -9, 17, -17, 4,  -4, 21, -21, 2, -2, 18, -18, 6,   -6,  15,  -15, 22, -22},
    {0, 4, -4, 2, -2, 3, -3, 1, -1},
};

}  // namespace

// Anything outside the table gives 0, so a lane with more collisions than the table has positions
// falls back to its unshifted x.
int CallGraphDrawing::LaneOffset(int row, int position) {
  if (row < 0 || row > 3 || position < 0 || position >= 50) return 0;
  return kLaneOffsets[row][position];
}

// Rows on the caller side, the focus row included. It is at least 1, so a one-sided graph or one
// without caller levels still counts its focus row.
int32_t CallGraphDrawing::N() const {
  if (!two_sided || target == nullptr || target->caller_levels == nullptr) return 1;
  return std::max<int32_t>(1, static_cast<int32_t>(target->caller_levels->size()));
}

int32_t CallGraphDrawing::M() const { return target ? target->level_count : 0; }

// Heights are negative here, so the print font grows in magnitude: -12 becomes -12 * 3 - 6 = -42.
// Measure has to be called with the same printing flag as DrawCallGraph, or the boxes won't fit
// the text.
GraphFont CallGraphDrawing::Font(bool printing) const {
  return GraphFont{kGraphFontFace, printing ? font_height * 3 - 6 : font_height};
}

void CallGraphDrawing::Measure(CGraphPainter& p, bool printing) {
  char text[32];
  // The sample text is 14 characters long for levels below 100, which is why the width is divided
  // by 14 below.
  std::snprintf(text, sizeof text, "Focus Level %2d", focus_level);
  p.SelectFont(Font(printing));
  const GraphSize s = p.GetTextExtent(text);
  p.RestoreFont();
  // Rounded up: a cell cut short lets ten characters run past the box.
  char_w = (s.cx + 13) / 14;
  line_h = s.cy;
  // Room for ten characters and two units of margin on either side. A text 85 wide gives char_w =
  // (85 + 13) / 14 = 7 and W = 74. The height holds three lines: name, stack bytes and size.
  W = char_w * 10 + 4;
  H = line_h * 3 + 4;
}

// Computed in 64 bits and cut to the coordinate limit only at the end; cut tells the caller that
// part of the graph lies beyond it.
GraphSize CallGraphDrawing::Size(bool* cut) const {
  int64_t w, h;
  if (two_sided) {
    // Each column takes a box and a gap of the same width, plus one more gap: 3 columns with W =
    // 74 give 7 * 74 = 518. Both sides share the columns, so the wider side decides.
    w = (2 * int64_t(std::max(CallerColumns(), CalleeColumns())) + 1) * W;
    h = 2 * int64_t(H) * (N() + M());
  } else {
    w = (2 * int64_t(CalleeColumns()) + 1) * W;
    h = (2 * int64_t(M()) + 1) * H;
  }
  const int64_t lim = state_.coordinate_limit;
  if (cut) *cut = w > lim || h > lim;
  return {static_cast<int32_t>(std::min(w, lim)), static_cast<int32_t>(std::min(h, lim))};
}

// Brings a 64-bit position into the range the painters take; line ends outside the limit are
// pulled onto it instead of wrapping around.
int32_t CallGraphDrawing::Clamp(int64_t v) const {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -state_.coordinate_limit, state_.coordinate_limit));
}

// True for flag 0x20 in mode 1, for the selected function in mode 4, and in every mode for a
// function whose stack result is incomplete or below -2.
bool CallGraphDrawing::Highlighted(const AnaFunction* f) const {
  return (state_.highlight_mode == 1 && (f->flags & 0x20)) ||
         // Every incomplete stack result, whatever its byte count.
         f->stack_incomplete || f->stack_bytes < -2 || (state_.highlight_mode == 4 && f == state_.selected);
}

std::string CallGraphDrawing::BoxName(const AnaFunction& f) {
  std::string name;
  // The display form is cut to ten characters, or to the length of the raw name if that is
  // shorter, to match the ten character cells in W.
  FormatFunctionDisplayName(name, f.name, 100);
  const size_t n = std::min<size_t>(10, f.name.size());
  if (name.size() > n) name.resize(n);
  return name;
}

// Paints one box from back to front: frame, coloured bands, then text. The bands must come before
// the text, since FillRect would cover it. Expects the normal pen, the font and the transparent
// background that DrawCallGraph selects.
void CallGraphDrawing::DrawBox(CGraphPainter& p, AnaFunction* f, int32_t x, int32_t y, bool hovered) {
  if (hovered) p.SelectBrush(kHoverBrush);
  bool pen = false;
  // At font heights from -5 up the text would be unreadable, so the box is a bare frame without
  // special pens, bands or numbers.
  if (font_height < -5) {
    const GraphPen* chosen = nullptr;
    // Highlighting wins over the route, and the route over the kDefined flag. A highlighted
    // function on the route gets the thick red pen, so both facts stay visible.
    if (Highlighted(f)) chosen = OnRoute(f) ? &kThickRedPen : (f->flags & AnaFunction::kDefined) ? &kDotRedPen : &kRedPen;
    else if (OnRoute(f)) chosen = &kRoutePen;
    else if (f->flags & AnaFunction::kDefined) chosen = &kDotPen;
    if (chosen) {
      p.SelectPen(*chosen);
      pen = true;
    }
  }
  p.Rectangle(x, y, Clamp(int64_t(x) + W), Clamp(int64_t(y) + H));
  // Selects the normal pen again instead of calling RestorePen: CDCPainter keeps one saved pen,
  // and restoring here would bring back the pen from before the whole drawing.
  if (pen) p.SelectPen(kNormalPen);
  if (hovered) p.RestoreBrush();
  if (font_height >= -5) return;
  // The yellow band covers the third text line, which stays free for external functions because no
  // size is printed for them below.
  if (f->flags & AnaFunction::kExternal) p.FillRect({x + 1, y + 2 * line_h + 1, x + W - 1, y + H - 1}, kExternalBrush);
  if (focus_level != 0 && f == focus_function) p.FillRect({x + 1, y + 1, x + W - 1, y + line_h + 3}, kFocusBrush);
  p.TextOut(x + 2, y + 2, BoxName(*f));
  char num[16];
  // A value of -1 prints nothing unless the result is marked incomplete. Other negative values
  // lose their sign: -8 appears as 8.
  if (f->stack_bytes != -1 || f->stack_incomplete) {
    std::snprintf(num, sizeof num, "%7d", std::abs(f->stack_bytes));
    const ColorRef old = p.SetTextColor(kStackTextColor);
    // Seven digits starting at the fourth cell end at the tenth, so the numbers line up at the
    // right side of the box.
    p.TextOut(x + 3 * char_w + 2, y + line_h + 2, num);
    p.SetTextColor(old);
  }
  if (!(f->flags & AnaFunction::kExternal)) {
    // The size is the 32-bit value in the last four bytes of the 32-byte item. A function without
    // an item shows 0.
    const int32_t size = f->item ? items::rd32(std::string_view(f->item, 32), 28) : 0;
    std::snprintf(num, sizeof num, "%7d", size);
    p.TextOut(x + 3 * char_w + 2, y + 2 * line_h + 2, num);
  }
}

// An all-zero clip means no clipping. The corners may come in any order, and a shape that only
// touches the clip edge is still drawn.
bool CallGraphDrawing::Clipped(int64_t l, int64_t t, int64_t r, int64_t b) const {
  if (clip.all_zero()) return false;
  return std::max(l, r) < clip.left || std::min(l, r) > clip.right || std::max(t, b) < clip.top ||
         std::min(t, b) > clip.bottom;
}

// The one filter for entries: drawing, indexing, box lookup and hit tests all use it, so a hidden
// box can't be hit and gets no lines.
bool CallGraphDrawing::Shown(const AnaLevelEntry& e) const {
  return e.hidden != 1 && (!state_.route_only || OnRoute(e.func));
}

// Rebuilds the maps from function to place that DrawLines uses to find the other end of a call. It
// runs on every drawing because Shown depends on the view state.
void CallGraphDrawing::Index() {
  caller_at_.clear();
  callee_at_.clear();
  if (target == nullptr) return;
  auto fill = [this](const std::vector<AnaLevel>* levels, auto& at, bool skip_first) {
    if (levels == nullptr) return;
    for (size_t i = skip_first ? 1 : 0; i < levels->size(); ++i)
      for (const AnaLevelEntry& e : (*levels)[i].entries)
        if (Shown(e) && !at.count(e.func)) at[e.func] = Place{(*levels)[i].level, e.column};
  };
  // The first caller level is kept here although its boxes are skipped, since caller lines may end
  // at the focus row.
  if (two_sided) fill(target->caller_levels, caller_at_, false);
  fill(target->callee_levels, callee_at_, false);
}

void CallGraphDrawing::DrawBoxes(CGraphPainter& p, const std::vector<AnaLevel>& levels, bool callers, bool skip_first) {
  for (size_t i = skip_first ? 1 : 0; i < levels.size(); ++i) {
    const AnaLevel& l = levels[i];
    for (const AnaLevelEntry& e : l.entries) {
      if (!Shown(e)) continue;
      const int64_t x = BoxX(e.column), y = callers ? CallerY(l.level) : CalleeY(l.level);
      // The limit is tested before the casts below, which need values that fit 32 bits.
      if (!InLimit(x) || !InLimit(y) || Clipped(x, y, x + W, y + H)) continue;
      DrawBox(p, e.func, static_cast<int32_t>(x), static_cast<int32_t>(y), e.func == state_.hovered);
    }
  }
}

// Asks the model for a common cycle only on the callee side of the first drawing and remembers the
// pairs found. Every other call just searches that list, which spares later redraws the graph
// walk. The pair is ordered: (f, g) doesn't match (g, f).
bool CallGraphDrawing::IsRecursionPair(AnaFunction* f, AnaFunction* g, bool callers) {
  const std::pair<AnaFunction*, AnaFunction*> pair{f, g};
  if (!first_drawing_done && !callers) {
    if (std::find(recursion_pairs.begin(), recursion_pairs.end(), pair) != recursion_pairs.end()) return true;
    if (model_.IsOnCommonCycle(*f, *g)) {
      recursion_pairs.push_back(pair);
      return true;
    }
    return false;
  }
  return std::find(recursion_pairs.begin(), recursion_pairs.end(), pair) != recursion_pairs.end();
}

// Picks the x of a vertical piece in a lane, moving it aside when an earlier piece at the same x
// touches its range, and records the result so that later pieces avoid it.
int32_t CallGraphDrawing::NewLaneSegment(int32_t x, std::vector<LanePiece>& lane, int32_t y1, int32_t y2) const {
  const int32_t w2 = W / 2;
  // The row is chosen so the offsets stay within half a box: up to 22 when half is 45 or more, 14
  // from 30, 12 from 25, and 4 below that. With W = 74 half is 37, so row 1 applies.
  const int r = w2 >= 45 ? 2 : w2 >= 30 ? 1 : w2 < 25 ? 3 : 0;
  const int32_t base = x;
  const int32_t lo = std::min(y1, y2), hi = std::max(y1, y2);
  int i = 1;
  for (const LanePiece& piece : lane) {
    const int32_t plo = std::min(piece.y1, piece.y2), phi = std::max(piece.y1, piece.y2);
    const bool touches = (plo >= lo && plo <= hi) || (phi >= lo && phi <= hi) || (lo >= plo && lo <= phi) ||
                         (hi >= plo && hi <= phi);
    if (piece.x == x && touches) {
      // Offsets are taken from the starting x, not added up: in row 1 a first collision at 200
      // gives 214, a second gives 186.
      x = base + LaneOffset(r, i);
      if (++i > w2) i = 0;
    }
  }
  lane.push_back({x, y1, y2});
  return x;
}

// Draws the calls of one side. Neighbouring rows get a straight line, other calls a three-part
// path through a lane, and a function calling itself a loop. The lanes are local, so each side and
// each drawing starts with empty ones.
void CallGraphDrawing::DrawLines(CGraphPainter& p, const std::vector<AnaLevel>& levels, bool callers, bool skip_first) {
  const auto& at = callers ? caller_at_ : callee_at_;
  std::vector<std::vector<LanePiece>> lanes(
      static_cast<size_t>(std::max(CallerColumns(), CalleeColumns())) + 1);
  auto top = [&](const Place& pl) -> int64_t { return callers ? CallerY(pl.level) : CalleeY(pl.level); };
  for (size_t i = skip_first ? 1 : 0; i < levels.size(); ++i) {
    for (const AnaLevelEntry& e : levels[i].entries) {
      if (!Shown(e)) continue;
      AnaFunction* f = e.func;
      const Place pf{levels[i].level, e.column};
      const int64_t fx = BoxX(pf.column), fy = top(pf);
      if (!InLimit(fx) || !InLimit(fy)) continue;
      const int64_t cf = fx + W / 2;
      for (AnaFunction* g : callers ? f->callers : f->callees) {
        if ((g->flags & AnaFunction::kExternal) && !state_.show_external) continue;
        // The route link is stored on the called function. On the caller side that is f, on the
        // callee side g.
        const bool route = callers ? f->max_route_caller == g : g->max_route_caller == f;
        if (state_.route_only && !route) continue;
        // The self-call loop leaves the top edge, runs past the right side and returns to it one
        // text line down. With fx = 74 and W = 74 the centre is 111, and the loop goes through x =
        // 135 and 160 back to 147, just inside the right edge at 148.
        if (g == f) {
          const int64_t t = fy;
          if (!InLimit(cf + W / 3) || !InLimit(t) || Clipped(cf, t - line_h, cf + 2 * W / 3, t + line_h)) continue;
          p.SelectPen(kRedPen);
          p.MoveTo(Clamp(cf + W / 3), Clamp(t));
          p.LineTo(Clamp(cf + W / 3), Clamp(t - line_h));
          p.LineTo(Clamp(cf + 2 * W / 3), Clamp(t - line_h));
          p.LineTo(Clamp(cf + 2 * W / 3), Clamp(t + line_h));
          p.LineTo(Clamp(cf + W / 2 - 1), Clamp(t + line_h));
          p.SelectPen(kNormalPen);
          continue;
        }
        auto it = at.find(g);
        // The other end isn't shown on this side, so there is no box to draw to.
        if (it == at.end()) continue;
        const Place pg = it->second;
        const int64_t gx = BoxX(pg.column), gy = top(pg);
        const int64_t cg = gx + W / 2;
        // Facing edges: F's outer edge, G's edge toward F.
        const int64_t f_edge = callers ? fy : fy + H;
        const int64_t g_edge = callers ? gy + H : gy;
        if (!InLimit(cg) || !InLimit(g_edge)) continue;
        // Nothing lies between adjacent rows, so a direct line can't cross a box and needs no
        // lane.
        if (pg.level == pf.level + 1) {
          if (Clipped(cf, f_edge, cg, g_edge)) continue;
          if (route) p.SelectPen(kRoutePen);
          p.Line(Clamp(cf), Clamp(f_edge), Clamp(cg), Clamp(g_edge));
          if (route) p.SelectPen(kNormalPen);
          continue;
        }
        int64_t lane_x;
        size_t lane_index;
        if (pg.column == pf.column) {
          // Same column: a straight line would run through the boxes between, so the path moves
          // into the gap to the right.
          lane_x = cf + W;
          lane_index = static_cast<size_t>(pf.column);
        } else {
          lane_x = (cf + cg) / 2;
          // An even sum puts the midpoint on a column, as 1 and 3 do on column 2; adding W moves
          // the lane into the gap beside it. An odd sum, as 1 and 2, already lies in a gap.
          if ((pf.column + pg.column) % 2 == 0) lane_x += W;
          lane_index = static_cast<size_t>((pf.column + pg.column) / 2);
        }
        if (lane_index >= lanes.size()) lanes.resize(lane_index + 1);
        // The path turns half a box height away from each box, so its vertical part stays clear of
        // the row's edges.
        const int64_t y1 = callers ? f_edge - H / 2 : f_edge + H / 2;
        const int64_t y2 = callers ? g_edge + H / 2 : g_edge - H / 2;
        // The lane is reserved before the clip test. Otherwise a line outside the clip would take
        // no lane, and the same line could get a different x in different parts of the picture.
        const int32_t lx = NewLaneSegment(Clamp(lane_x), lanes[lane_index], Clamp(y1), Clamp(y2));
        const GraphPen* pen = route ? &kRoutePen : nullptr;
        // Only calls to the same or an earlier level can close a cycle against the row order. This
        // too runs before the clip test, so the first drawing also records pairs it doesn't paint.
        if (pg.level <= pf.level && IsRecursionPair(f, g, callers)) pen = route ? &kThickRedPen : &kRedPen;
        if (Clipped(std::min({cf, cg, int64_t(lx)}), std::min({f_edge, g_edge, y1, y2}), std::max({cf, cg, int64_t(lx)}),
                    std::max({f_edge, g_edge, y1, y2})))
          continue;
        if (pen) p.SelectPen(*pen);
        p.MoveTo(Clamp(cf), Clamp(f_edge));
        p.LineTo(lx, Clamp(y1));
        p.LineTo(lx, Clamp(y2));
        p.LineTo(Clamp(cg), Clamp(g_edge));
        p.SelectPen(kNormalPen);
      }
    }
  }
}

void CallGraphDrawing::DrawCallGraph(CGraphPainter& p, bool printing) {
  if (target == nullptr || target->callee_levels == nullptr) return;
  Index();
  p.SetBkMode(kTransparent);
  p.SelectPen(kNormalPen);
  p.SelectFont(Font(printing));
  if (two_sided && target->caller_levels) {
    // The focus row heads both level lists; its boxes are skipped here and drawn once with the
    // callees.
    DrawBoxes(p, *target->caller_levels, true, true);
    DrawLines(p, *target->caller_levels, true, false);  // the focus row's lines too
  }
  DrawBoxes(p, *target->callee_levels, false, false);
  DrawLines(p, *target->callee_levels, false, false);
  p.RestorePen();
  p.RestoreFont();
  p.RestoreAll();
  // From now on IsRecursionPair only looks pairs up.
  first_drawing_done = true;
}

// Finds the box in graph coordinates, caller side first, and leaves box untouched when it returns
// false.
bool CallGraphDrawing::BoxOf(const AnaFunction* f, GraphRect& box) const {
  if (target == nullptr || f == nullptr) return false;
  auto find = [&](const std::vector<AnaLevel>* levels, bool callers, bool skip_first) {
    if (levels == nullptr) return false;
    for (size_t i = skip_first ? 1 : 0; i < levels->size(); ++i)
      for (const AnaLevelEntry& e : (*levels)[i].entries)
        if (e.func == f && Shown(e)) {
          const int32_t x = BoxX(e.column), y = callers ? CallerY((*levels)[i].level) : CalleeY((*levels)[i].level);
          box = {x, y, x + W, y + H};
          return true;
        }
    return false;
  };
  return (two_sided && find(target->caller_levels, true, true)) || find(target->callee_levels, false, false);
}

// Lists the boxes in drawing order and leaves out those beyond the coordinate limit, as DrawBoxes
// does, but applies no clip.
std::vector<std::pair<AnaFunction*, GraphRect>> CallGraphDrawing::Boxes() const {
  std::vector<std::pair<AnaFunction*, GraphRect>> boxes;
  if (target == nullptr) return boxes;
  auto side = [&](const std::vector<AnaLevel>* levels, bool callers, bool skip_first) {
    if (levels == nullptr) return;
    for (size_t i = skip_first ? 1 : 0; i < levels->size(); ++i)
      for (const AnaLevelEntry& e : (*levels)[i].entries) {
        if (!Shown(e)) continue;
        const int64_t x = BoxX(e.column), y = callers ? CallerY((*levels)[i].level) : CalleeY((*levels)[i].level);
        if (!InLimit(x) || !InLimit(y)) continue;
        boxes.push_back({e.func, {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + W),
                                  static_cast<int32_t>(y + H)}});
      }
  };
  if (two_sided) side(target->caller_levels, true, true);
  side(target->callee_levels, false, false);
  return boxes;
}

// Stores the function under the point as selected for slot 0 and as hovered for any other slot,
// then returns 1. A miss returns 0 and keeps the earlier choice. Edges count as inside.
int CallGraphDrawing::HitTestBox(int32_t x, int32_t y, int slot) {
  if (target == nullptr) return 0;
  auto hit = [&](const std::vector<AnaLevel>* levels, bool callers, bool skip_first) -> AnaFunction* {
    if (levels == nullptr) return nullptr;
    for (size_t i = skip_first ? 1 : 0; i < levels->size(); ++i)
      for (const AnaLevelEntry& e : (*levels)[i].entries) {
        if (!Shown(e)) continue;
        const int32_t bx = BoxX(e.column), by = callers ? CallerY((*levels)[i].level) : CalleeY((*levels)[i].level);
        if (x >= bx && x <= bx + W && y >= by && y <= by + H) return e.func;
      }
    return nullptr;
  };
  AnaFunction* f = two_sided ? hit(target->caller_levels, true, true) : nullptr;
  if (f == nullptr) f = hit(target->callee_levels, false, false);
  if (f == nullptr) return 0;
  (slot == 0 ? state_.selected : state_.hovered) = f;
  return 1;
}

// Gives the scroll position that brings the selected box into view. Returns false, with to
// unchanged, if there is no such box or it is already wholly visible.
bool CallGraphDrawing::ScrollToFunction(const GraphRect& visible, GraphPoint& to) const {
  GraphRect box;
  if (!BoxOf(state_.selected, box)) return false;
  if (box.left >= visible.left && box.right <= visible.right && box.top >= visible.top && box.bottom <= visible.bottom)
    return false;
  to = {visible.left, visible.top};
  // Scrolls just far enough, with a margin of 5. For a view from 0 to 800, W = 74 and box.left =
  // 790, to.x is 0 + 74 - 10 + 5 = 69, which puts the box's right edge at 864 inside a view ending
  // at 869.
  if (box.left < visible.left) to.x = box.left - 5;
  else if (box.left > visible.right || box.right > visible.right) to.x = visible.left + W + (box.left - visible.right) + 5;
  if (box.top < visible.top) to.y = box.top - 5;
  else if (box.top > visible.bottom || box.bottom > visible.bottom) to.y = visible.top + H + (box.top - visible.bottom) + 5;
  to.x = std::max(0, to.x);
  to.y = std::max(0, to.y);
  return true;
}

}  // namespace kzanalyser
