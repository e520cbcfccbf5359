// The call graph view: life, painting through the tile cache, commands,
// mouse, printing and the BMP export.
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "kzanalyser/graph_bitmap.h"
#include "kzanalyser/graph_view.h"
#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzprint/print.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

// Shows a call graph in a scrollable window and keeps commands, mouse and cached tiles in step. A
// change of focus, filter or zoom runs layout or measuring again and ends in OnUpdate, which sizes
// scroll bars, grid, overview and marks. Painting draws the graph only when a tile was newly
// attached, so code that changes the look must release the tiles or redraw the box itself. Mouse
// positions become picture coordinates before use. Export and printing send the same drawing
// object through other contexts, and printing measures again for the screen afterwards.
std::string WithArg(std::string text, const std::string& arg) {
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

const GraphPen kBoxNormalPen{GraphPen::kSolid, 1, 0x000000};

}  // namespace

// A missing function leaves its place empty: with two set and nothing hovered, prefix P and
// selection f give "P: f - ".
std::string FormatCallGraphCaption(const std::string& prefix, const AnaFunction* selected,
                                   const AnaFunction* hovered, bool two) {
  std::string a, b;
  if (selected) FormatFunctionDisplayName(a, selected->name, 100);
  if (hovered) FormatFunctionDisplayName(b, hovered->name, 100);
  return two ? prefix + ": " + a + " - " + b : prefix + ": " + a;
}

// Looks for an item of kind 64 inside one of kind 50 in the files' records and stops at the first.
// OnInitialUpdate calls BuildGlobals only when there is one.
bool HasGlobalVariableItems(const AnalysisModel& model) {
  for (const auto& file : model.files()) {
    if (file->xref_record.empty()) continue;
    items::ItemList top(file->xref_record, 8, false);
    std::string_view item, sub;
    int32_t kind;
    while (top.next(item, kind)) {
      if (kind != 50) continue;
      items::ItemList subs(item, 8, true);
      while (subs.next(sub, kind))
        if (kind == 64) return true;
    }
  }
  return false;
}

// Three units of height make one step of 25 percent: -11 gives 100, -14 gives 125, -23 gives 200
// and -5 gives 50. The division comes first and drops the remainder, so -12 still gives 100.
int ZoomForFontHeight(int font_height) { return 100 + (-11 - font_height) / 3 * 25; }

CAnaView::CAnaView(AnalysisModel& model, CallLevelLayout& layout, CallGraphState& state, CallGraphHost& host,
                   QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), layout_(layout), state_(state), host_(host),
      drawing_(model, state) {
  // The state belongs to the caller and may outlive a view, so leftovers of an earlier one are
  // reset here.
  state_.highlight_mode = 0;
  state_.pending_scroll = false;
  state_.hovered = nullptr;
  target_ = LayoutTarget{};
  // The drawing keeps this address, so later layouts into target_ reach it without another
  // assignment.
  drawing_.target = &target_;
  grid_.SetTileSize(2000, 2000);
  // Without tracking, Qt sends moves only while a button is held, and hovering would not work.
  viewport()->setMouseTracking(true);
  // Qt then no longer clears the background, so paintEvent has to cover every pixel itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

CAnaView::~CAnaView() {
  // The shared state must not keep a hover that belonged to this view.
  state_.hovered = nullptr;
  host_.Closed();
}

GraphPoint CAnaView::scroll_position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The scroll bars clamp the values to their range, so callers may pass points outside the picture.
// The update is asked for even when neither value changes.
void CAnaView::ScrollViewTo(int32_t x, int32_t y) {
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  viewport()->update();
}

// In picture coordinates, the same ones the tiles' rects use.
GraphRect CAnaView::VisibleRect() const {
  const GraphPoint s = scroll_position();
  return {s.x, s.y, s.x + viewport()->width(), s.y + viewport()->height()};
}

void CAnaView::OnInitialUpdate() {
  // A null function at level 0 lays out the whole graph.
  const int r = layout_.LayoutCallGraph(nullptr, target_, 0, state_.show_external);
  if (r == -1) {
    loaded_ = false;
    // Stands in for a picture size so that the scroll bars get a range; with loaded_ false only
    // white is painted.
    graph_w_ = graph_h_ = 2000;
    UpdateScrollBars();
    viewport()->update();
    host_.Box(0x40, kMsgNoAnalysis, host_.Text(kMsgNoAnalysis));
    return;
  }
  loaded_ = true;
  if (HasGlobalVariableItems(model_)) host_.BuildGlobals();
  drawing_.focus_level = 0;
  drawing_.focus_function = nullptr;
  OnUpdate();
}

// Measures through a 1 by 1 palette image, since only font metrics are needed. It is the same kind
// of context as the tiles have, so box sizes fit the text drawn there.
void CAnaView::Measure() {
  QImage probe(1, 1, QImage::Format_Indexed8);
  probe.setColorTable({qRgb(255, 255, 255)});
  IndexedDC dc(probe);
  CDCPainter p(&dc);
  drawing_.Measure(p, false);
}

void CAnaView::UpdateScrollBars() {
  const int vw = viewport()->width(), vh = viewport()->height();
  // A graph smaller than the window gives a range of 0, so it cannot be scrolled.
  horizontalScrollBar()->setRange(0, std::max(0, graph_w_ - vw));
  horizontalScrollBar()->setPageStep(std::max(1, vw));
  verticalScrollBar()->setRange(0, std::max(0, graph_h_ - vh));
  verticalScrollBar()->setPageStep(std::max(1, vh));
}

// Needs a finished layout. The order matters: measuring gives the picture size, and scroll bars,
// grid, overview and marks take theirs from it.
void CAnaView::OnUpdate() {
  if (!loaded_) return;
  Measure();
  bool cut = false;
  const GraphSize size = drawing_.Size(&cut);
  // Shown once, until Rebuild or ZoomTo arms it again, since a resize also comes through here.
  if (cut && oversize_warning_) {
    oversize_warning_ = false;
    host_.Box(0x40, kMsgGraphTooLarge, WithArg(host_.Text(kMsgGraphTooLarge), host_.Text(kTextGraphPicture)));
  }
  graph_w_ = size.cx;
  graph_h_ = size.cy;
  UpdateScrollBars();
  // Tiles at least as large as the window plus one, so that a large
  // window still gets its picture.
  grid_.SetTileSize(std::max(4000, viewport()->width() + 1), std::max(4000, viewport()->height() + 1));
  try {
    // Drops all tiles, so the next paint draws anew. If it throws, the grid stays unbuilt and
    // paintEvent leaves after the white fill.
    grid_.SetExtent(graph_w_, graph_h_);
    overview_.picture_w = graph_w_;
    overview_.picture_h = graph_h_;
    overview_.frame_w = 100;
    overview_.frame_h = 70;
    overview_.bottom_margin = 30;
    // Room right of the frame for "Zoom Level - 200%" in the substitute of
    // the narrow face.
    overview_.right_margin = 80;
    overview_.marks = &marks_;
    overview_.Resize();
  } catch (const GraphError& e) {
    ShowError(e.code);
  }
  marks_.SetZoom(zoom_);
  marks_.SetExtent(graph_w_, graph_h_);
  viewport()->update();
}

void CAnaView::ShowError(int code) {
  last_error_ = code;
  // Events may still arrive while the box is open, and a repaint can fail again; then the code is
  // recorded without a second box.
  if (showing_error_) return;
  showing_error_ = true;
  const std::string text =
      WithArg(host_.Text(kMsgGraphError), host_.Text(kTextAppTitle)) + "\nErrorNumber:" + std::to_string(code) + "\n";
  host_.Box(0x30, kMsgGraphError, text);
  showing_error_ = false;
}

// Layers go from bottom to top: white, tiles, marks, overview. Marks and overview are painted on
// the window and not into the tiles, so moving them needs no redraw of the graph.
void CAnaView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const GraphRect vis = VisibleRect();
  // White where the graph does not cover the window.
  if (!loaded_ || graph_w_ - vis.left < viewport()->width() || graph_h_ - vis.top < viewport()->height())
    p.fillRect(viewport()->rect(), Qt::white);
  if (!loaded_) return;
  try {
    if (!grid_.built()) return;
    // True only when a tile was attached and is therefore blank; otherwise the cached pixels are
    // shown as they are.
    const bool assigned = grid_.UpdateVisible(vis);
    CBroadcastPainter* painter = grid_.GetPainter();
    if (assigned) {
      // Only what the tiles in use hold is sent to them.
      GraphRect clip;
      bool first = true;
      for (const GraphTile& t : grid_.tiles())
        if (t.in_use) {
          if (first) clip = t.rect;
          clip = {std::min(clip.left, t.rect.left), std::min(clip.top, t.rect.top), std::max(clip.right, t.rect.right),
                  std::max(clip.bottom, t.rect.bottom)};
          first = false;
        }
      // The clip is the box around all tiles in use, including those already drawn, because the
      // broadcast painter sends to each of them. It is reset afterwards so that export and
      // printing are not cut.
      drawing_.clip = clip;
      drawing_.DrawCallGraph(*painter, false);
      drawing_.clip = {};
    }
    grid_.Paint(p, {vis.left, vis.top});
    painter->RestoreAll();
    char text[64];
    std::snprintf(text, sizeof text, "Focus Level - %2d", focus_level_);
    overview_.message = text;
    std::snprintf(text, sizeof text, "Zoom Level - %3d%s", zoom_, "%");
    overview_.title = text;
    QPainterDC window(p);
    CDCPainter marks(&window);
    marks_.DrawAll(marks, vis.left, vis.top);
    overview_.Draw(vis.left, vis.top, viewport()->width(), viewport()->height());
    overview_.BlendOnto(p);
  } catch (const GraphError& e) {
    last_error_ = e.code;
    // The box goes after the paint.
    QMetaObject::invokeMethod(this, [this, code = e.code] { ShowError(code); }, Qt::QueuedConnection);
  }
}

void CAnaView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  // A window that has grown to the tile size would be refused by UpdateVisible. A window of 4000
  // with tiles of 4000 comes here, and OnUpdate makes them 4001.
  if (loaded_ && (viewport()->width() >= grid_.tile_width() || viewport()->height() >= grid_.tile_height())) {
    if (grid_.built()) grid_.ReleaseAll();
    OnUpdate();
  }
}

// Repaints everything and does not shift pixels, since the overview stays put in the window while
// the graph moves.
void CAnaView::scrollContentsBy(int, int) { viewport()->update(); }

// The caller must have set focus_level_ and target_.show_callers already; a null focus means the
// whole graph. Marks and hover go because their places belong to the old layout.
void CAnaView::Rebuild(AnaFunction* focus) {
  marks_.RemoveAll();
  oversize_warning_ = true;
  layout_.LayoutCallGraph(focus, target_, focus_level_, state_.show_external);
  drawing_.focus_function = focus;
  drawing_.focus_level = focus_level_;
  drawing_.two_sided = target_.show_callers != 0;
  state_.hovered = nullptr;
  if (grid_.built()) grid_.ReleaseAll();
  OnUpdate();
}

// Keeps the layout and only measures again, so marks stay, unlike in Rebuild. Heights are
// negative: a lower number is a larger font.
void CAnaView::ZoomTo(int font_height) {
  state_.hovered = nullptr;
  hover_box_ = {};
  drawing_.font_height = font_height;
  zoom_ = ZoomForFontHeight(font_height);
  oversize_warning_ = true;
  if (grid_.built()) grid_.ReleaseAll();
  OnUpdate();
}

void CAnaView::Focus(bool both) {
  AnaFunction* f = state_.selected;
  if (f == nullptr || !loaded_) return;
  // A function in a call cycle gets no two-sided view; the flag goes back to what the current
  // level's history says, and the picture stays.
  if (both && model_.IsInCallCycle(*f)) {
    target_.show_callers = target_.history_flags[static_cast<size_t>(focus_level_)] != 0 ? 1 : 0;
    return;
  }
  // The history holds 256 levels: a push beyond them is refused.
  if (focus_level_ >= 255) return;
  target_.show_callers = both ? 1 : 0;
  state_.highlight_mode = 0;
  ++focus_level_;
  target_.history_flags[static_cast<size_t>(focus_level_)] = both ? 2 : 0;
  // The function of level k stands at focus_list_[k - 1]; level 0 is the whole graph and has no
  // entry. Back relies on this.
  focus_list_.push_back(f);
  Rebuild(f);
}

// Going from level 3 to 2 picks focus_list_[1] and cuts the list to two entries. Whether callers
// are shown comes from the history flag of the level returned to.
void CAnaView::Back(bool top) {
  if (focus_level_ == 0) return;
  focus_level_ = top ? 0 : focus_level_ - 1;
  target_.show_callers = target_.history_flags[static_cast<size_t>(focus_level_)] != 0 ? 1 : 0;
  AnaFunction* f = focus_level_ == 0 ? nullptr : focus_list_[static_cast<size_t>(focus_level_ - 1)];
  if (focus_level_ == 0) focus_list_.clear();
  else focus_list_.resize(static_cast<size_t>(focus_level_));
  Rebuild(f);
}

// With dialog set it asks for the text first; otherwise it repeats the last search from the entry
// after the last hit.
void CAnaView::Find(bool dialog) {
  if (dialog) {
    std::string text = search_text_;
    bool prefix = prefix_;
    // The dialog works on copies, so cancelling keeps the earlier search text and mode.
    if (!host_.FindText(text, prefix)) return;
    search_text_ = text;
    prefix_ = prefix;
    if (search_text_.empty()) {
      host_.Box(0x40, kMsgFindEmpty, host_.Text(kMsgFindEmpty));
      state_.highlight_mode = 0;
      if (grid_.built()) grid_.ReleaseAll();
      viewport()->update();
      return;
    }
  }
  const auto& list = model_.functions();
  auto matches = [&](const AnaFunction& f) {
    // The prefix comparison is case-sensitive and byte by byte, while the other one compares the
    // whole name.
    return prefix_ ? f.name.compare(0, search_text_.size(), search_text_) == 0 : EqualNoCaseMb(f.name, search_text_);
  };
  // After a hit on the last function the start equals the list size, and the search begins again
  // at 0.
  size_t start = search_start_ < list.size() ? search_start_ : 0;
  size_t hit = list.size();
  for (size_t i = start; i < list.size() && hit == list.size(); ++i)
    if (matches(*list[i])) hit = i;
  // Wraps around. The second pass covers the whole list, so when there is only one match,
  // repeating the search finds it again.
  if (hit == list.size() && start != 0)
    for (size_t i = 0; i < list.size() && hit == list.size(); ++i)
      if (matches(*list[i])) hit = i;
  if (hit == list.size()) {
    state_.highlight_mode = 0;
    if (grid_.built()) grid_.ReleaseAll();
    viewport()->update();
    host_.Box(0x40, kMsgFindMissed, WithArg(host_.Text(kMsgFindMissed), search_text_));
    return;
  }
  state_.selected = list[hit].get();
  search_start_ = hit + 1;
  state_.highlight_mode = 4;
  // Only a search from the dialog scrolls at once; a repeated one leaves this flag set.
  state_.pending_scroll = true;
  if (dialog) RefreshCallGraphIfPending();
  // The highlight is part of the tiles' pixels, so they must be drawn again.
  if (grid_.built()) grid_.ReleaseAll();
  viewport()->update();
}

void CAnaView::RefreshCallGraphIfPending() {
  if (!state_.pending_scroll) return;
  // Cleared before scrolling, so one request scrolls once even if the function cannot be found in
  // the drawing.
  state_.pending_scroll = false;
  GraphPoint to;
  if (drawing_.ScrollToFunction(VisibleRect(), to)) ScrollViewTo(to.x, to.y);
}

void CAnaView::SetShowExternal(bool show) {
  state_.show_external = show;
  // The external filter changes the layout itself, so a repaint is not enough. The focus is kept;
  // above level 0 the list is never empty.
  Rebuild(focus_level_ == 0 ? nullptr : focus_list_.back());
}

// One function with a value other than -1, or marked incomplete, is enough to enable the stack
// commands.
bool CAnaView::HasStackResults() const {
  for (auto& f : model_.functions())
    if (f->stack_bytes != -1 || f->stack_incomplete) return true;
  return false;
}

// Must name the same ids as the switch in OnCommand; a new command has to go into both.
bool CAnaView::HandlesCommand(uint32_t id) {
  static const uint32_t ids[] = {32902, 32903, 32904, 32905, 32900, 32901, 32912, 32934, 32926, 32925, 32933,
                                 32932, 32896, 32924, 32906, 32908, 32910, 32892, 33020, 33051, 33052, 33053,
                                 33054, 33055, 32944, 57607, 57608, 57609};
  if (id >= 32937 && id <= 32943) return true;
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Returns true for an id it knows even when the command has no effect, and false only for unknown
// ids.
bool CAnaView::OnCommand(uint32_t id) {
  const int fh = drawing_.font_height;
  switch (id) {
    case 32902:
      // In steps of 3 from -11 the largest font is -23, or 200 percent: -20 still grows, -23 does
      // not.
      if (fh >= -22) ZoomTo(fh - 3);
      return true;
    case 32903:
      // The smallest font is -5, or 50 percent.
      if (fh < -5) ZoomTo(fh + 3);
      return true;
    case 32937: case 32938: case 32939: case 32940: case 32941: case 32942: case 32943:
      // Maps the ids to fixed sizes: 32937 gives -23 (200 percent), 32941 gives -11 (100) and
      // 32943 gives -5 (50).
      ZoomTo(-23 + 3 * static_cast<int>(id - 32937));
      return true;
    case 32904: Focus(false); return true;
    case 32905: Focus(true); return true;
    case 32900: Back(false); return true;
    case 32901: Back(true); return true;
    case 32912: SetShowExternal(!state_.show_external); return true;
    case 32934:
      state_.route_only = !state_.route_only;
      Rebuild(focus_level_ == 0 ? nullptr : focus_list_.back());
      return true;
    case 32926: case 32925: case 32933: case 32932:
      if (!host_.Ready()) return true;
      // Two of the four requests are about the selected function; the other two pass null.
      host_.Request(id, id == 32926 || id == 32933 ? state_.selected : nullptr);
      state_.highlight_mode = 0;
      if (grid_.built()) grid_.ReleaseAll();
      viewport()->update();
      return true;
    case 32896: Find(true); return true;
    case 32924:
      if (!search_text_.empty()) Find(false);
      return true;
    case 32906:
      pick_mode_ = 1;
      viewport()->setCursor(Qt::CrossCursor);
      return true;
    case 32908: case 32910: case 32892:
      // Nothing is asked of the host without a selection or for an external function.
      if (state_.selected && !(state_.selected->flags & AnaFunction::kExternal)) host_.Request(id, state_.selected);
      return true;
    case 33020:
      if (state_.selected && !(state_.selected->flags & AnaFunction::kExternal)) host_.Request(id, state_.selected);
      return true;
    case 33051:
      // click_ is the place of the last right press or double click in picture coordinates, so the
      // mark lands where the menu was opened.
      if (marks_.AddAt(click_.x, click_.y)) viewport()->update();
      return true;
    case 33052:
      if (marks_.RemoveAt(click_.x, click_.y)) viewport()->update();
      return true;
    case 33053:
      marks_.RemoveAll();
      viewport()->update();
      return true;
    case 33054: case 33055: {
      if (marks_.Current() == nullptr) return true;
      const GraphPoint to = id == 33054 ? marks_.Next(viewport()->width(), viewport()->height())
                                        : marks_.Previous(viewport()->width(), viewport()->height());
      ScrollViewTo(to.x, to.y);
      return true;
    }
    case 32944: {
      // The picture is made before the name is asked, so a failure shows up without a file dialog.
      const QImage image = RenderBitmap();
      std::string path;
      if (image.isNull()) {
        host_.Box(0x30, kMsgBitmapFailed, host_.Text(kMsgBitmapFailed));
        return true;
      }
      // No name means the user gave up, which is not an error.
      if (!host_.BitmapFileName(path)) return true;
      if (!WriteRle8Bitmap(image, path)) host_.Box(0x30, kMsgBitmapFailed, host_.Text(kMsgBitmapFailed));
      return true;
    }
    case 57607: case 57608: case 57609:
      return kzprint::RunPrintCommand(
          id, window(), !host_.Japanese(), [this](kzprint::PrintSurface& s) { Print(s); },
          [this](bool on) { host_.FramePrinting(on); });
    default: return false;
  }
}

// Uses the same limits as OnCommand, so a zoom entry is greyed exactly when the command would do
// nothing. An id not listed keeps the defaults of CmdState.
CAnaView::CmdState CAnaView::UpdateCommand(uint32_t id) {
  CmdState s;
  const int fh = drawing_.font_height;
  const bool external = state_.selected && (state_.selected->flags & AnaFunction::kExternal);
  switch (id) {
    case 32902: s.enabled = fh >= -22; break;
    case 32903: s.enabled = fh < -5; break;
    case 32937: case 32938: case 32939: case 32940: case 32941: case 32942: case 32943:
      // Same formula as in OnCommand, so the mark sits at the size that the command would set.
      s.checked = fh == -23 + 3 * static_cast<int>(id - 32937);
      break;
    case 32900: case 32901: s.enabled = focus_level_ != 0; break;
    case 32912: s.checked = state_.show_external; break;
    case 32934:
      s.enabled = HasStackResults();
      s.checked = state_.route_only;
      break;
    case 32932: s.enabled = HasStackResults(); break;
    // right_hit_callees_ comes from the last right press and is false only when that hit a
    // function without callees.
    case 32933: s.enabled = HasStackResults() && right_hit_callees_; break;
    case 32924: s.enabled = !search_text_.empty(); break;
    case 32908: case 32910: case 32892: s.enabled = !external; break;
    case 33020: s.enabled = state_.selected != nullptr && !external; break;
    // Needs a free spot, room for one more mark and a point inside the picture.
    case 33051: s.enabled = marks_.FindNear(click_.x, click_.y) < 0 && marks_.CanAdd() && marks_.InExtent(click_.x, click_.y); break;
    case 33052: s.enabled = marks_.FindNear(click_.x, click_.y) >= 0; break;
    case 33054: case 33055: s.enabled = marks_.Current() != nullptr; break;
    default: break;
  }
  return s;
}

// --- mouse ---------------------------------------------------------------

void CAnaView::RedrawBox(AnaFunction* f, bool hovered) {
  GraphRect box;
  if (f == nullptr || !grid_.built() || !drawing_.BoxOf(f, box)) return;
  try {
    CBroadcastPainter* p = grid_.GetPainter();
    // DrawCallGraph does not run here, so the text mode, pen and font that the box needs are set
    // by hand.
    p->SetBkMode(kTransparent);
    p->SelectPen(kBoxNormalPen);
    p->SelectFont(drawing_.Font(false));
    drawing_.DrawBox(*p, f, box.left, box.top, hovered);
    p->RestoreAll();
  } catch (const GraphError& e) {
    ShowError(e.code);
  }
  if (hovered) hover_box_ = box;
  const GraphPoint s = scroll_position();
  // Turns the box from picture into window coordinates; the extra pixel takes in its right and
  // bottom border.
  viewport()->update(QRect(box.left - s.x, box.top - s.y, box.right - box.left + 1, box.bottom - box.top + 1));
}

void CAnaView::ClearHover() {
  // The old function must be remembered before the field is cleared, since it is the one whose box
  // goes back to normal.
  AnaFunction* old = state_.hovered;
  state_.hovered = nullptr;
  if (old) RedrawBox(old, false);
  hover_box_ = {};
}

// Takes picture coordinates. The overview is fixed in the window, so for it the scroll position is
// subtracted again.
void CAnaView::Click(int32_t x, int32_t y, Press press) {
  if (!loaded_) return;
  const GraphPoint s = scroll_position();
  switch (press) {
    case Press::left:
      // A press on the overview begins a drag and jumps there at once, without testing the boxes
      // underneath.
      if (!dragging_ && overview_.HitFrame(x - s.x, y - s.y)) {
        dragging_ = true;
        const GraphPoint to = overview_.FrameToScroll(x - s.x, y - s.y);
        ScrollViewTo(to.x, to.y);
        return;
      }
      // With 0 the hit test changes the selection, which is part of the tiles' pixels, so they are
      // released.
      if (drawing_.HitTestBox(x, y, 0)) {
        if (grid_.built()) grid_.ReleaseAll();
        viewport()->update();
      }
      return;
    case Press::right: {
      // Kept even when the host is busy, because the mark commands use this place.
      click_ = {x, y};
      if (host_.Busy()) return;
      ClearHover();
      // In pick mode the right button picks as the left one does, and no menu opens.
      if (pick_mode_) return Click(x, y, Press::left);
      const bool hit = drawing_.HitTestBox(x, y, 0) != 0;
      // A right press on the background counts as true. On a hit the selection is set, so it can
      // be followed.
      right_hit_callees_ = !hit || !state_.selected->callees.empty();
      host_.ContextMenu(hit ? 0 : 1, viewport()->mapToGlobal(QPoint(x - s.x, y - s.y)), right_hit_callees_);
      return;
    }
    case Press::left_double:
      click_ = {x, y};
      if (marks_.AddAt(x, y)) viewport()->update();
      return;
    case Press::right_double:
      click_ = {x, y};
      if (marks_.RemoveAt(x, y)) viewport()->update();
      return;
  }
}

void CAnaView::Move(int32_t x, int32_t y) {
  if (!loaded_) return;
  const GraphPoint s = scroll_position();
  if (dragging_) {
    const GraphPoint to = overview_.FrameToScroll(x - s.x, y - s.y);
    ScrollViewTo(to.x, to.y);
    return;
  }
  // The hit test with 1 writes state_.hovered itself, so the old value must be saved before it.
  AnaFunction* old = state_.hovered;
  const bool hit = drawing_.HitTestBox(x, y, 1) != 0;
  // The hover cursor over a box, the pick cursor in pick mode.
  viewport()->setCursor(hit ? Qt::PointingHandCursor : pick_mode_ ? Qt::CrossCursor : Qt::ArrowCursor);
  if (hit) {
    AnaFunction* now = state_.hovered;
    if (now == old) return;
    // Puts the old function back for a moment, so that ClearHover finds it and redraws its box as
    // normal before the new one is lit.
    state_.hovered = old;
    ClearHover();
    state_.hovered = now;
    RedrawBox(now, true);
    return;
  }
  // The same restoring is needed when no box is hit, or the last one would stay lit.
  state_.hovered = old;
  ClearHover();
}

// Adds the scroll position to get picture coordinates. A button other than the right one counts as
// left.
void CAnaView::mousePressEvent(QMouseEvent* event) {
  const GraphPoint s = scroll_position();
  const QPoint p = event->position().toPoint();
  Click(p.x() + s.x, p.y() + s.y, event->button() == Qt::RightButton ? Press::right : Press::left);
}

void CAnaView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void CAnaView::mouseMoveEvent(QMouseEvent* event) {
  const GraphPoint s = scroll_position();
  const QPoint p = event->position().toPoint();
  // The release may have been missed, for instance outside the window; a move without the left
  // button ends the drag.
  if (dragging_ && !(event->buttons() & Qt::LeftButton)) dragging_ = false;
  Move(p.x() + s.x, p.y() + s.y);
}

void CAnaView::mouseDoubleClickEvent(QMouseEvent* event) {
  const GraphPoint s = scroll_position();
  const QPoint p = event->position().toPoint();
  Click(p.x() + s.x, p.y() + s.y, event->button() == Qt::RightButton ? Press::right_double : Press::left_double);
}

void CAnaView::leaveEvent(QEvent* event) {
  // The hover ends once the cursor has left the view.
  dragging_ = false;
  ClearHover();
  QAbstractScrollArea::leaveEvent(event);
}

bool CAnaView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const std::string tip = HoverTip();
    auto* help = static_cast<QHelpEvent*>(event);
    // An empty tip hides the last one, which would otherwise stay when the cursor leaves a box.
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), FromCp932(tip), viewport());
    return true;
  }
  if (event->type() == QEvent::Leave) ClearHover();
  return QAbstractScrollArea::viewportEvent(event);
}

std::string CAnaView::HoverTip() const {
  if (state_.hovered == nullptr) return {};
  std::string name;
  FormatFunctionDisplayName(name, state_.hovered->name, 100);
  return name;
}

// --- whole pictures ------------------------------------------------------

void CAnaView::DrawWhole(CGraphPainter& p) {
  drawing_.Measure(p, false);
  drawing_.DrawCallGraph(p, false);
  Measure();
}

// Uses the sizes last measured for the screen and does not measure again. A null image means no
// graph, no memory or a failed drawing, and the callers report it.
QImage CAnaView::RenderBitmap() {
  if (!loaded_) return {};
  const GraphSize size = drawing_.Size();
  QImage image = MakeExportImage(size.cx, size.cy);
  if (image.isNull()) return image;
  try {
    IndexedDC dc(image);
    CDCPainter p(&dc);
    drawing_.DrawCallGraph(p, false);
  } catch (const GraphError&) {
    return {};
  }
  return image;
}

// Returns 1 on success and 0 after a failure, which the user has then been told about.
int CAnaView::SaveBitmap(const std::string& native_path) {
  const QImage image = RenderBitmap();
  if (image.isNull() || !WriteRle8Bitmap(image, native_path)) {
    host_.Box(0x30, kMsgBitmapFailed, host_.Text(kMsgBitmapFailed));
    return 0;
  }
  return 1;
}

// Splits the graph over a grid of pages and draws all of it on each one, moved by the scroll
// offset, so that each page shows its own part. Returns the number of pages, or 0 when nothing was
// printed.
int CAnaView::Print(kzprint::PrintSurface& surface, bool english) {
  (void)english;
  if (!loaded_) return 0;
  const int fh = drawing_.font_height;
  // The height of one row in device units, taken from the screen font: a height of -11 gives 39. A
  // column unit is half of it, 19.
  const int u = 6 - 3 * fh;
  const int horz = surface.caps(kzprint::kHorzRes), vert = surface.caps(kzprint::kVertRes);
  // Rows per page, less 240 units for the header and footer: with vert 6000 and u 39 it is 153 - 6
  // = 147. The max keeps the divisions below from dividing by 0.
  const int page_h = std::max(1, vert / u - 240 / u);
  const int page_w = std::max(1, horz / (u / 2) - 1);
  const int cols = drawing_.two_sided ? std::max(drawing_.CallerColumns(), drawing_.CalleeColumns())
                                      : drawing_.CalleeColumns();
  // A column takes 24 units. With 20 columns and a page_w of 251 it is 504 / 251 + 1 = 3 pages
  // across.
  const int across = 24 * (cols + 1) / page_w + 1;
  const int print_h = drawing_.two_sided ? 6 * (drawing_.N() + drawing_.M()) : 6 * drawing_.M() + 3;
  // With 100 rows of 6 units plus 3 and a page_h of 147 it is 603 / 147 + 1 = 5 pages down; 3
  // across makes 15.
  const int last = across * (print_h / page_h + 1);
  // Nothing has been changed up to here, so a refusal can simply return.
  if (!surface.start_doc("Graph Flow")) return 0;
  std::string face;
  if (!kzsys::utf8_to_sjis(kGraphFontFace, face)) face = "MS Mincho";
  const std::time_t now = std::time(nullptr);
  char stamp[32] = {};
  const char* c = std::ctime(&now);
  // ctime returns a shared buffer ending in a line break; the first 24 characters are copied,
  // without it.
  std::snprintf(stamp, sizeof stamp, "%.24s", c ? c : "");
  for (int page = 1; page <= last; ++page) {
    surface.start_page();
    const kzprint::FontSpec old = surface.select_font({face, 48});
    const kzprint::Metrics m = surface.metrics();
    char head[32];
    std::snprintf(head, sizeof head, "page%4d", page);
    surface.text(horz - surface.extent(head), std::max(0, 48 - m.ascent), head);
    surface.text(horz - surface.extent(stamp), vert - m.height, stamp);
    if (page == 1) surface.text(0, std::max(0, 48 - m.ascent), "Graph Flow");
    surface.text(0, vert - m.height, host_.Text(kTextAppTitle));  // the table's text, code page 932
    // Pages run left to right and then down: with 3 across, page 5 is column 1 of row 1, both
    // counted from 0.
    const int column = (page - 1) % across, row = (page - 1) / across;
    drawing_.scroll = {column * (u / 2) * page_w, u * page_h * row};
    // The graph starts two text lines below the top, and the band ends two lines above the bottom,
    // which keeps it off the header and footer.
    PrintSurfaceDC dc(surface, {0, 2 * m.height}, {0, 2 * m.height, horz, vert - 2 * m.height});
    try {
      CDCPainter p(&dc);
      // The context is new on each page and selects its own fonts, so the printer's metrics are
      // taken again before drawing.
      drawing_.Measure(p, true);
      drawing_.DrawCallGraph(p, true);
    } catch (const GraphError& e) {
      // A failed page is still ended properly and the remaining ones are printed; the code is only
      // recorded.
      last_error_ = e.code;
    }
    surface.select_font(old);
    surface.end_page();
  }
  surface.end_doc();
  // Scroll and box sizes were set for the printer and must go back to the screen's before the next
  // paint or hit test.
  drawing_.scroll = {};
  Measure();
  if (grid_.built()) grid_.ReleaseAll();
  viewport()->update();
  return last;
}

// --- the print surface's context -----------------------------------------

namespace {
// Swaps the outer bytes: red is 0x0000FF as a ColorRef and 0xFF0000 for the print surface.
uint32_t RgbOf(ColorRef c) { return (c & 255) << 16 | (c & 0xFF00) | ((c >> 16) & 255); }
}  // namespace

// Tests in page coordinates whether a shape touches the band. A shape on the edge is sent whole
// and not cut. The comparisons include equality, so lines without height or width pass too.
bool PrintSurfaceDC::Inside(GraphRect r) const {
  r = Normalized(r);
  r.left += origin_.x, r.right += origin_.x, r.top += origin_.y, r.bottom += origin_.y;
  return r.right >= band_.left && r.left <= band_.right && r.bottom >= band_.top && r.top <= band_.bottom;
}

void PrintSurfaceDC::SetPen(const GraphPen& pen) { s_.select_pen(pen.style, pen.width, RgbOf(pen.color)); }
// -1 stands for no brush; the 64-bit type keeps it apart from every colour value.
void PrintSurfaceDC::SetBrush(const GraphBrush& brush) { s_.select_brush(brush.null ? -1 : int64_t(RgbOf(brush.color))); }
void PrintSurfaceDC::SetFont(const GraphFont& font) {
  std::string face;
  // The print surface takes the face name in code page 932; if it cannot be converted, it is
  // passed unchanged.
  if (!kzsys::utf8_to_sjis(font.face, face)) face = font.face;
  s_.select_font({face, std::abs(font.height)});
}
void PrintSurfaceDC::SetTextColor(ColorRef c) { s_.text_color(RgbOf(c)); }
void PrintSurfaceDC::FillRect(const GraphRect& r, ColorRef c) {
  if (Inside(r)) s_.fill_rect(r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y, RgbOf(c));
}
void PrintSurfaceDC::Rectangle(const GraphRect& r) {
  if (Inside(r)) s_.rectangle(r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y);
}
void PrintSurfaceDC::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Inside puts the corners in order on its own copy, so a line may run in any direction and is
  // still sent with its ends as given.
  if (Inside({x1, y1, x2, y2})) s_.line(x1 + origin_.x, y1 + origin_.y, x2 + origin_.x, y2 + origin_.y);
}
void PrintSurfaceDC::Text(int32_t x, int32_t y, std::string_view text) {
  // The box comes from the font selected at this moment, so SetFont must come before Text for the
  // band test to be right.
  const GraphRect box{x, y, x + s_.extent(text), y + s_.metrics().height};
  if (Inside(box)) s_.text(x + origin_.x, y + origin_.y, text);
}
bool PrintSurfaceDC::Extent(std::string_view text, GraphSize& size) {
  size = {s_.extent(text), s_.metrics().height};
  return true;
}

}  // namespace kzanalyser
