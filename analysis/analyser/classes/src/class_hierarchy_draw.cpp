// The class hierarchy picture: measuring, placing (levels left to right,
// a parent between its children, no two boxes of a level closer than V),
// the picture size and the drawing of boxes, markers, tags and lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kzanalyser/class_graph.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

namespace {

// Lays out the class graph afresh and paints it in one call. DrawClassHierarchy measures a sample
// text, derives the spacing units, clears the old places, sets widths and level edges, places
// nodes by recursion from the head of level 0 and then draws them. The recursion shares Y, the
// next free row, and M, which stays 0 until a level with several boxes has been resolved. The
// nodes of a level form a ring through next, while following ends in null. HitTest reads the boxes
// that the last drawing left.
const GraphPen kBlackPen{GraphPen::kSolid, 1, Rgb(0, 0, 0)};
const GraphPen kRedPen{GraphPen::kSolid, 1, Rgb(255, 0, 0)};
const GraphPen kBluePen{GraphPen::kSolid, 1, Rgb(0, 0, 255)};
const GraphPen kNullPen{GraphPen::kNull, 1, 0};
const GraphBrush kWhiteBrush{Rgb(255, 255, 255), false};
const GraphBrush kGreenBrush{Rgb(0, 255, 0), false};
const GraphBrush kYellowBrush{Rgb(255, 255, 0), false};

bool HasBase(const GraphNode* n, const GraphNode* base) {
  return std::find(n->bases.begin(), n->bases.end(), base) != n->bases.end();
}

std::string Shortened(const std::string& name) {
  std::string out;
  ShortenNameToWidth(out, name, 30);
  return out;
}

}  // namespace

GraphLevel* ClassHierarchyPicture::Level(int32_t i) {
  auto& levels = doc_.levels();
  return i >= 0 && static_cast<size_t>(i) < levels.size() ? &levels[static_cast<size_t>(i)] : nullptr;
}

void ClassHierarchyPicture::DrawClassHierarchy(CGraphPainter& p, bool printing) {
  GraphFont font{ClassGraphFontFace(japanese), printing ? 3 * font_height - 6 : font_height};
  p.SelectFont(font);
  p.SelectPen(kBlackPen);
  p.SelectBrush(kWhiteBrush);
  p.SetBkMode(kTransparent);
  char text[32];
  std::snprintf(text, sizeof text, "Focus Level %2d", doc_.focus_level());
  const GraphSize ext = p.GetTextExtent(text);
  const uint32_t len = static_cast<uint32_t>(std::char_traits<char>::length(text));
  // The sample has 14 characters, so a text width of 112 gives char_w 8. With char_h 16, H and V
  // become 50, and U and G become 82.
  char_w = static_cast<uint32_t>(std::max(0, ext.cx)) / len;
  char_h = static_cast<uint32_t>(std::max(0, ext.cy));
  H = V = 3 * char_h + 2;
  U = G = 10 * char_w + 2;
  // While M is 0, PlaceNode puts the cursor back to the first row, V + H, at each call.
  M = 0;
  if (doc_.shown_count() == 0 || doc_.levels().empty()) {
    p.RestoreAll();
    return;
  }
  for (GraphLevel& lv : doc_.levels()) {
    if (!lv.head) continue;
    GraphNode* n = lv.head;
    do {
      // Old places must go first, since ResolveOverlap compares a node with the whole ring, placed
      // or not.
      n->box = {};
      n->placed = 0;
      n = n->next;
    } while (n != lv.head);
  }
  MeasureLevels(p);
  if (GraphNode* head = doc_.levels()[0].head) PlaceNode(head, &AppNode(), G, 0);
  ComputePictureSize();
  print_columns = char_w ? (picture_w * 2 - 2) / char_w : 0;
  print_lines = char_h ? (picture_h - 1) / char_h : 0;
  for (GraphLevel& lv : doc_.levels()) {
    if (!lv.head) continue;
    GraphNode* n = lv.head;
    do {
      DrawNode(p, *n);
      n = n->next;
    } while (n != lv.head);
  }
  p.RestoreAll();
}

void ClassHierarchyPicture::MeasureLevels(CGraphPainter&) {
  uint32_t prev_right = 0;
  for (GraphLevel& lv : doc_.levels()) {
    uint32_t m = 0;
    if (GraphNode* n = lv.head) {
      do {
        const uint32_t t = static_cast<uint32_t>(Shortened(n->name).size()) * char_w + 10;
        // Widths grow in steps of U. With U 82, a text width of 170 gives 246, one up to 82 gives
        // 82, and an exact multiple such as 164 still gains a step and gives 246.
        uint32_t w = t > U && U ? t + U - t % U : U;
        // At these font heights DrawNode paints no name, so the box needs no room for one.
        if (font_height >= -5) w = U;
        n->box.width = w;
        n->box.height = H;
        m = std::max(m, w);
        n = n->next;
      } while (n != lv.head);
    }
    // The edge lies G to the right of the widest box and is the x of the next level. With G 82, a
    // widest box of 82 in level 0 gives 246, and one of 246 in level 1 then gives 574.
    lv.right_edge = lv.index == 0 ? m + 2 * G : prev_right + G + m;
    prev_right = lv.right_edge;
  }
}

// Moves n down until it starts below the other boxes of its ring, which stay where they are. With
// H and V 50, a neighbour at 100 sends n from 100 to 200. The result is the largest y among n's
// starting place and the neighbours, here 100, not n's new place. An unplaced neighbour at y 0
// ends at H, so it pushes no box that starts at V + H or lower.
uint32_t ClassHierarchyPicture::ResolveOverlap(GraphNode* n) {
  uint32_t r = n->box.y;
  if (n->next == n) return r;
  bool changed = true;
  while (changed) {
    changed = false;
    for (GraphNode* p = n->next; p != n; p = p->next) {
      if (p->box.y + p->box.height >= n->box.y) {
        n->box.y = p->box.y + p->box.height + V;
        changed = true;
      }
      r = std::max(r, p->box.y);
      M = std::max(M, r);
    }
  }
  return r;
}

void ClassHierarchyPicture::AdvanceCursor(uint32_t y, uint32_t h) {
  if (Y <= y + h) Y = y + h + V;
}

// Searches in ring order and looks at direct bases only; null when the level is absent or empty or
// holds no child of n.
GraphNode* ClassHierarchyPicture::FirstChild(const GraphNode* n, int32_t level) const {
  const auto& levels = doc_.levels();
  if (level < 0 || static_cast<size_t>(level) >= levels.size() || !levels[static_cast<size_t>(level)].head)
    return nullptr;
  GraphNode* head = levels[static_cast<size_t>(level)].head;
  GraphNode* e = head;
  do {
    if (HasBase(e, n)) return e;
    e = e->next;
  } while (e != head);
  return nullptr;
}

// The children are placed first, because n takes its y from theirs. PlaceNode on the first child
// also reaches its siblings through following.
void ClassHierarchyPicture::PlaceChildren(GraphNode* n, GraphNode* e, int32_t depth, bool from_4e) {
  const GraphLevel* lv = Level(depth);
  PlaceNode(e, n, lv ? lv->right_edge : 0, depth + 1);
  uint32_t lo = e->box.y, hi = e->box.y;
  for (GraphNode* s = e; s; s = s->following)
    if (HasBase(s, n)) {
      lo = std::min(lo, s->box.y);
      hi = std::max(hi, s->box.y);
    }
  n->box.y = (lo + hi) / 2;
  uint32_t snap = 0;
  bool up = false, first = true;
  // Children at 100 and 200 give the midpoint 150. Both are 50 away, the tie sets up, and n lands
  // on 100, level with one child. A distance of 0 ends the search without a shift.
  for (GraphNode* d : n->derived) {
    if (d->level != n->level + 1) continue;
    const uint32_t dist = n->box.y > d->box.y ? n->box.y - d->box.y : d->box.y - n->box.y;
    if (dist == 0) {
      snap = 0;
      break;
    }
    if (first) {
      snap = dist;
      first = false;
    } else if (dist < snap) {
      snap = dist;
      up = true;
    } else if (dist == snap) {
      up = true;
    }
  }
  n->box.y = up ? n->box.y - snap : n->box.y + snap;
  if (from_4e) {
    ResolveOverlap(n);
    // ResolveOverlap may have moved n below its lowest child, so the cursor has to pass the lower
    // of the two.
    AdvanceCursor(std::max(hi, n->box.y), e->box.height);
  } else {
    const uint32_t r = ResolveOverlap(n);
    AdvanceCursor(r, e->box.height);
  }
}

// Later siblings are placed first: the recursion runs along following and sets the boxes on its
// way back. The placed mark keeps a class with several bases from being placed twice. A return
// that leaves it at 0 lets a call from another parent place the node.
void ClassHierarchyPicture::PlaceNode(GraphNode* n, GraphNode* parent, uint32_t x, int32_t depth) {
  GraphNode* const app = &AppNode();
  if (M == 0) Y = V + H;
  if (n->placed && !n->following) return;
  if (parent != app && n->level == parent->level) return;
  auto place_here = [&] {
    n->box.x = x;
    n->box.y = Y;
    const uint32_t r = ResolveOverlap(n);
    AdvanceCursor(r, n->box.height);
  };
  // The cast turns a negative difference into a large one, so only 0 and 1 count as no gap.
  auto gap = [&] { return static_cast<uint32_t>(n->level - parent->level) > 1; };
  if (n->following) {
    GraphNode* found = nullptr;
    // A node that is already placed still makes this search, so that the siblings behind it are
    // reached.
    for (GraphNode* s = n->following; s; s = s->following)
      if (HasBase(s, parent) && (s->level == parent->level + 1 || s->level == 0)) {
        found = s;
        break;
      }
    if (!found) {
      if (n->placed) return;
      if (n->derived.empty()) {
        place_here();
        n->placed = 1;
        return;
      }
    }
    n->box.x = x;
    if (found) PlaceNode(found, parent, x, depth);
    if (!HasBase(n, parent) || n->placed) return;
    if (found) {
      n->box.x = found->box.x;
      if (found->derived.empty()) Y = found->box.y + found->box.height + V;
    }
    GraphNode* e = n->derived.empty() ? nullptr : FirstChild(n, depth + 1);
    if (e) {
      PlaceChildren(n, e, depth, true);
    } else {
      n->box.y = Y;
      const uint32_t r = ResolveOverlap(n);
      AdvanceCursor(r, n->box.height);
    }
  } else if (!n->derived.empty()) {
    n->box.x = x;
    GraphNode* e = FirstChild(n, depth + 1);
    if (!e) {
      if (gap()) return;
      place_here();
    } else {
      PlaceChildren(n, e, depth, false);
    }
  } else {
    if (doc_.shown_count() > 1 && gap()) return;
    n->box.x = x;
    // Y is not advanced for this leaf; PlaceChildren or the sibling branch steps past it after the
    // return.
    n->box.y = Y;
  }
  n->placed = 1;
  ResolveOverlap(n);
}

void ClassHierarchyPicture::ComputePictureSize() {
  const auto& levels = doc_.levels();
  picture_w = std::max<uint32_t>(levels.empty() ? 0 : levels.back().right_edge, 200);
  uint32_t top = 0;
  for (const GraphLevel& lv : levels) {
    if (!lv.head) continue;
    const GraphNode* n = lv.head;
    do {
      top = std::max(top, n->box.y);
      n = n->next;
    } while (n != lv.head);
  }
  // The lowest box ends at top + H, which leaves a margin of V below it.
  picture_h = V + H + top;
}

// Extends the edge to the line y = slope * x + b and tests where that crosses the sides of the
// other boxes in n's ring. From (100, 100) to (300, 500) the slope is 2 and b is -100; a box with
// its top at 225 and x from 18 to 264 is hit at x 162, so the edge is blocked.
bool ClassHierarchyPicture::EdgeBlocked(const GraphNode& n, GraphPoint s, GraphPoint t) const {
  // A vertical line has no slope: never blocked (no division by zero).
  if (t.x == s.x) return false;
  const float slope = (static_cast<float>(t.y) - static_cast<float>(s.y)) / (static_cast<float>(t.x) - static_cast<float>(s.x));
  if (slope == 0.0f) return false;
  const float b = static_cast<float>(s.y) - static_cast<float>(s.x) * slope;
  for (const GraphNode* p = n.next; p && p != &n; p = p->next) {
    if (p->id == n.id) continue;
    const int64_t px = p->box.x, py = p->box.y, pw = p->box.width, ph = p->box.height;
    auto in = [](int64_t v, int64_t lo, int64_t len) { return v >= lo && v <= lo + len; };
    if (in(static_cast<int64_t>((static_cast<float>(py) - b) / slope), px, pw)) return true;
    if (in(static_cast<int64_t>((static_cast<float>(py + ph) - b) / slope), px, pw)) return true;
    if (in(static_cast<int64_t>(b + slope * static_cast<float>(px)), py, ph)) return true;
    if (in(static_cast<int64_t>(b + slope * static_cast<float>(px + pw)), py, ph)) return true;
  }
  return false;
}

void ClassHierarchyPicture::DrawNode(CGraphPainter& p, GraphNode& n) {
  const int32_t ox = print_offset.x, oy = print_offset.y;
  const int32_t x = static_cast<int32_t>(n.box.x) - ox, y = static_cast<int32_t>(n.box.y) - oy;
  const int32_t w = static_cast<int32_t>(n.box.width), h = static_cast<int32_t>(n.box.height);
  const bool highlighted = n.id == doc_.highlighted_class && n.id != 0;
  p.SelectPen(highlighted ? kRedPen : kBlackPen);
  p.Rectangle(x, y, x + w, y + h);
  // Runs only while the target is still 0, 0. With a view from 0 to 800, a box that ends at 1000
  // gives x 200, which brings its right side to the edge of the view.
  if (highlighted && scroll_target.x == 0 && scroll_target.y == 0) {
    const GraphRect box = p.LPtoDP({x, y, x + w, y + h});
    const int32_t cw = visible.right - visible.left, ch = visible.bottom - visible.top;
    if (box.left < visible.left) scroll_target.x = box.left;
    else if (box.right > visible.right) scroll_target.x = box.right - cw;
    if (box.top < visible.top) scroll_target.y = box.top;
    else if (box.bottom > visible.bottom) scroll_target.y = box.bottom - ch;
  }
  if (n.hidden) {
    p.SelectPen(kNullPen);
    p.SelectBrush(kYellowBrush);
    // The inset and the null pen keep the border visible. This mark takes the lower third and the
    // focus mark the upper one, so a node can show both.
    p.Rectangle(x + 1, y + 2 * h / 3, x + w - 1, y + h - 1);
    p.SelectBrush(kWhiteBrush);
  }
  if (doc_.focus_level() != 0 && n.id == doc_.focus_class()) {
    p.SelectPen(kNullPen);
    p.SelectBrush(kGreenBrush);
    p.Rectangle(x + 1, y + 1, x + w - 1, y + h / 3);
    p.SelectBrush(kWhiteBrush);
  }
  if (font_height < -5) {
    p.TextOut(x + 2, y + 2, Shortened(n.name));
    const char* tag = !n.non_abstract ? (n.template_flag ? "AT" : "A") : (n.template_flag ? "T" : nullptr);
    if (tag) {
      const GraphSize te = p.GetTextExtent(tag);
      p.SelectPen(kBluePen);
      const GraphRect r{x + w - te.cx - 4, y + h - te.cy - 4, x + w - 2, y + h - 2};
      p.Rectangle(r);
      p.TextOut(r.left + 1, r.top + 1, tag);
      p.SelectPen(kRedPen);
    }
  }
  p.SelectPen(kBlackPen);
  // Lines to the derived classes, from the right middle of the box.
  const GraphLevel* own = Level(n.level);
  const GraphPoint s{static_cast<int32_t>(n.box.x + n.box.width), static_cast<int32_t>(n.box.y + n.box.height / 2)};
  for (GraphNode* d : n.derived) {
    const GraphPoint t{static_cast<int32_t>(d->box.x), static_cast<int32_t>(d->box.y + d->box.height / 2)};
    const int32_t own_right = own ? static_cast<int32_t>(own->right_edge) : 0;
    p.MoveTo(s.x - ox, s.y - oy);
    if (d->level == n.level + 1) {
      // The first leg runs level to the right side of the widest box of this level, and the
      // slanted leg starts there.
      if (EdgeBlocked(n, s, t)) p.LineTo(own_right - static_cast<int32_t>(G) - ox, s.y - oy);
      p.LineTo(t.x - ox, t.y - oy);
      continue;
    }
    bool detour = false;
    for (int32_t l = std::min(n.level, d->level) + 1; l < std::max(n.level, d->level) && !detour; ++l) {
      const GraphLevel* lv = Level(l);
      if (!lv || !lv->head) continue;
      const GraphNode* q = lv->head;
      do {
        if (q->box.y == n.box.y) detour = true;
        q = q->next;
      } while (q != lv->head && !detour);
    }
    const GraphLevel* before = Level(d->level - 1);
    const int32_t cx = own_right;
    const int32_t ex = (before ? static_cast<int32_t>(before->right_edge) : 0) - static_cast<int32_t>(G);
    int32_t y1 = s.y;
    // With H and V 50 and n at 100, the long run lies at 175 for a class at the same height or
    // lower and at 75 for a higher one, halfway between two rows.
    if (detour)
      y1 = n.box.y <= d->box.y ? static_cast<int32_t>(n.box.y + n.box.height + V / 2)
                               : static_cast<int32_t>(n.box.y) - static_cast<int32_t>(V / 2);
    p.LineTo(cx - ox, y1 - oy);
    p.LineTo(ex - ox, y1 - oy);
    p.LineTo(t.x - ox, t.y - oy);
  }
}

// Takes picture coordinates, and the right and bottom sides count as inside. The 64-bit values let
// a negative x or y compare correctly with the unsigned box and hit nothing.
GraphNode* ClassHierarchyPicture::HitTest(int32_t x, int32_t y) const {
  for (const GraphLevel& lv : doc_.levels()) {
    if (!lv.head) continue;
    GraphNode* n = lv.head;
    do {
      const int64_t l = n->box.x, t = n->box.y;
      if (x >= l && x <= l + n->box.width && y >= t && y <= t + n->box.height) return n;
      n = n->next;
    } while (n != lv.head);
  }
  return nullptr;
}

}  // namespace kzanalyser
