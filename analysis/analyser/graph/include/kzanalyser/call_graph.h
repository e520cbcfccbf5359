// The "Graph Flow" call graph in pixels: one box per function of the call
// level layout (callers above the focus row, callees from it downward),
// pens, brushes and texts per function state, call lines straight to the
// next row or routed through lanes between the box columns, the hit test
// and the scroll that brings the selected box into view.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kzanalyser/graph_painter.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"

namespace kzanalyser {

// The call graph state the views share (the function list, the call tree
// and the reports set it and refresh the open call graph).
struct CallGraphState {
  AnaFunction* selected = nullptr;
  AnaFunction* hovered = nullptr;
  int highlight_mode = 0;  // 0 none, 1 Flags 0x20, 4 the selected function
  bool route_only = false;
  bool pending_scroll = false;
  // The drawing coordinates' limit (300000: this system is of the NT kind).
  int32_t coordinate_limit = 300000;
  bool show_external = false;
  int selection_source = 0;  // 4: the function list
  bool selection_changed = false;
};

// The face of the graph's font.
inline constexpr const char* kGraphFontFace = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D";  // ＭＳ 明朝

class CallGraphDrawing {
 public:
  CallGraphDrawing(AnalysisModel& model, CallGraphState& state) : model_(model), state_(state) {}

  // The layout's result (its level lists stay the layout's).
  const LayoutTarget* target = nullptr;
  bool two_sided = false;
  int font_height = -11;
  int32_t char_w = 0, line_h = 0, W = 0, H = 0;
  GraphPoint scroll;  // non-zero only while printing pages
  int focus_level = 0;
  AnaFunction* focus_function = nullptr;  // of the current focus level
  std::vector<std::pair<AnaFunction*, AnaFunction*>> recursion_pairs;
  bool first_drawing_done = false;
  // The part of the picture being drawn (all zero: the whole): boxes and
  // lines wholly outside it make no painter call (the lanes and the
  // recursion pairs are found all the same).
  GraphRect clip;

  int32_t N() const;  // caller rows plus one
  int32_t M() const;  // callee levels
  int32_t CallerColumns() const { return target && two_sided ? target->caller_max_level_width : 0; }
  int32_t CalleeColumns() const { return target ? target->max_level_width : 0; }

  // The font of the screen or of printing (height x 3 - 6).
  GraphFont Font(bool printing) const;
  // Cell size from the text "Focus Level %2d" in the font.
  void Measure(CGraphPainter& p, bool printing);
  // The graph size cut to the coordinate limit (cut set when it was).
  GraphSize Size(bool* cut = nullptr) const;

  void DrawCallGraph(CGraphPainter& p, bool printing);
  // One box with its texts (the hover redraw), hovered or normal.
  void DrawBox(CGraphPainter& p, AnaFunction* f, int32_t x, int32_t y, bool hovered);
  // The box of a function's visible entry (callers first); false when it
  // has none.
  bool BoxOf(const AnaFunction* f, GraphRect& box) const;
  // The boxes a drawing draws (callers first), in graph pixels.
  std::vector<std::pair<AnaFunction*, GraphRect>> Boxes() const;
  // 1 and the function in the slot (0 selected, 1 hovered) when a box lies
  // at the point (graph pixels).
  int HitTestBox(int32_t x, int32_t y, int slot);
  // The scroll position that shows the selected box with a margin of 5
  // (visible: the client rectangle in graph pixels); false when the box is
  // wholly inside it or there is none.
  bool ScrollToFunction(const GraphRect& visible, GraphPoint& to) const;
  // Registers a vertical piece in a lane and returns its x (moved apart
  // from overlapping pieces).
  struct LanePiece {
    int32_t x, y1, y2;
  };
  int32_t NewLaneSegment(int32_t x, std::vector<LanePiece>& lane, int32_t y1, int32_t y2) const;
  static int LaneOffset(int row, int position);

  // The name text of a box: the display name cut to 10 characters and to
  // the stored name's length.
  static std::string BoxName(const AnaFunction& f);
  bool OnRoute(const AnaFunction* f) const { return f->stack_flags != 0; }
  bool Highlighted(const AnaFunction* f) const;

 private:
  struct Place {
    int32_t level = 0, column = 0;
  };
  int32_t BoxX(int32_t column) const { return W * (2 * column + 1) - scroll.x; }
  int32_t CallerY(int32_t level) const { return H * (2 * N() - 2 * level - 1) - scroll.y; }
  int32_t CalleeY(int32_t level) const { return H * (2 * N() + 2 * level - 1) - scroll.y; }
  bool InLimit(int64_t v) const { return v <= state_.coordinate_limit && v >= -state_.coordinate_limit; }
  int32_t Clamp(int64_t v) const;
  bool Shown(const AnaLevelEntry& e) const;
  bool Clipped(int64_t l, int64_t t, int64_t r, int64_t b) const;
  void DrawBoxes(CGraphPainter& p, const std::vector<AnaLevel>& levels, bool callers, bool skip_first);
  void DrawLines(CGraphPainter& p, const std::vector<AnaLevel>& levels, bool callers, bool skip_first);
  void Index();
  bool IsRecursionPair(AnaFunction* f, AnaFunction* g, bool callers);

  AnalysisModel& model_;
  CallGraphState& state_;
  std::unordered_map<const AnaFunction*, Place> caller_at_, callee_at_;
};

}  // namespace kzanalyser
