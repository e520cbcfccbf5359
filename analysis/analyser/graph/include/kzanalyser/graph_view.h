// CAnaView, the "Graph Flow" window: the call graph of the loaded analysis
// on a scroll area, drawn through the tile cache, with focus levels, zoom,
// find, marks and the navigation overview, hover and tool tip, the stack
// route commands, printing on a print surface and the BMP export. What the
// view asks of the program (boxes, the find dialog, file names, the main
// frame's requests) goes through CallGraphHost.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <string>
#include <vector>

#include "kzanalyser/call_graph.h"
#include "kzanalyser/graph_marks.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

// Message and string ids of the view.
enum GraphViewText : int {
  kTextAppTitle = 2000,
  kTextGraphPicture = 2030,
  kMsgFindEmpty = 2060,
  kMsgFindMissed = 2061,
  kTextBitmapFilter = 2173,
  kTextBitmapTitle = 2174,
  kMsgBitmapFailed = 2175,
  kMsgGraphTooLarge = 2674,
  kMsgGraphError = 2709,
  kMsgNoAnalysis = 2747,
};

class CallGraphHost {
 public:
  virtual ~CallGraphHost() = default;
  virtual std::string Text(int id) = 0;
  // kind 0x10 error, 0x30 warning, 0x40 information, 0x20 question.
  virtual int Box(int kind, int id, const std::string& text) = 0;
  // The find dialog (706) with the text and the prefix flag; true on OK.
  virtual bool FindText(std::string& text, bool& prefix) { (void)text, (void)prefix; return false; }
  // The main frame's printing flag, set while the view prints or is
  // previewed.
  virtual void FramePrinting(bool on) { (void)on; }
  // The interface's language (the print dialog's).
  virtual bool Japanese() { return false; }
  // The save dialog of the BMP export (filter 2173, title 2174); true
  // with a native path.
  virtual bool BitmapFileName(std::string& path) { (void)path; return false; }
  // The main frame's ready and busy tests.
  virtual bool Ready() { return true; }
  virtual bool Busy() { return false; }
  // The context menu: sub-menu 0 (on a box) or 1 of menu 103 at the point;
  // route_selected: the stack route for the selected function is allowed.
  virtual void ContextMenu(int submenu, const QPoint& global, bool route_selected) {
    (void)submenu, (void)global, (void)route_selected;
  }
  // The main frame's requests: 32892 the logic chart, 33020 the source at
  // the line, 32908/32910 the reports, the stack route commands (32926,
  // 32925, 32933, 32932). True when the request ran.
  virtual bool Request(uint32_t command, AnaFunction* f) { (void)command, (void)f; return false; }
  // The global variable index is built (the analysis has variables).
  virtual void BuildGlobals() {}
  // The view goes.
  virtual void Closed() {}
};

// "%s: %s - %s" (prefix, the display names of the selected and the
// hovered function) with two, else "%s: %s"; the names in 100 characters.
std::string FormatCallGraphCaption(const std::string& prefix, const AnaFunction* selected,
                                   const AnaFunction* hovered, bool two);
// Whether a database's "#xre" record holds a kind-50 item with a kind-64
// sub-item (the call graph then builds the global variable index).
bool HasGlobalVariableItems(const AnalysisModel& model);

// The zoom steps: font heights -5 to -23 for 50 % to 200 %.
int ZoomForFontHeight(int font_height);

class CAnaView : public QAbstractScrollArea {
 public:
  CAnaView(AnalysisModel& model, CallLevelLayout& layout, CallGraphState& state, CallGraphHost& host,
           QWidget* parent = nullptr);
  ~CAnaView() override;

  // The graph of the whole analysis (2747 without one).
  void OnInitialUpdate();
  // Cell size, graph size (2674 once when cut), scroll sizes, tiles,
  // overview and marks.
  void OnUpdate();
  // A command of the view's map; false when it is not the view's.
  bool OnCommand(uint32_t id);
  static bool HandlesCommand(uint32_t id);
  struct CmdState {
    bool enabled = true, checked = false;
  };
  CmdState UpdateCommand(uint32_t id);
  // Takes another view's selection (the pending scroll done).
  void RefreshCallGraphIfPending();
  // Message 2038: a new show-external value, the focus rebuilt.
  void SetShowExternal(bool show);

  // The mouse in graph pixels, as the window's handlers take it.
  enum class Press { left, right, left_double, right_double };
  void Click(int32_t x, int32_t y, Press press);
  void Move(int32_t x, int32_t y);

  // The whole graph through a painter (metrics measured on it).
  void DrawWhole(CGraphPainter& p);
  // Prints onto the surface; the number of pages.
  int Print(kzprint::PrintSurface& surface, bool english = true);
  // Command 32944 to a given path: 1, or 0 after 2175 (no file left).
  int SaveBitmap(const std::string& native_path);
  // The export image of the whole graph (an empty image when it cannot be
  // made).
  QImage RenderBitmap();
  // The hovered box's tool tip ("" without one).
  std::string HoverTip() const;

  int zoom() const { return zoom_; }
  int font_height() const { return drawing_.font_height; }
  int focus_level() const { return focus_level_; }
  const std::vector<AnaFunction*>& focus_list() const { return focus_list_; }
  const CallGraphDrawing& drawing() const { return drawing_; }
  CMarkList& marks() { return marks_; }
  CTileGrid& grid() { return grid_; }
  CNavigationOverview& overview() { return overview_; }
  GraphSize graph_size() const { return {graph_w_, graph_h_}; }
  GraphPoint scroll_position() const;
  void ScrollViewTo(int32_t x, int32_t y);
  bool loaded() const { return loaded_; }
  int pick_mode() const { return pick_mode_; }
  // The last paint's failure code (0 none).
  int last_error() const { return last_error_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void Rebuild(AnaFunction* focus);
  void ZoomTo(int font_height);
  void Focus(bool both);
  void Back(bool top);
  void Find(bool dialog);
  void ShowError(int code);
  void RedrawBox(AnaFunction* f, bool hovered);
  void ClearHover();
  bool HasStackResults() const;
  void UpdateScrollBars();
  void Measure();
  GraphRect VisibleRect() const;

  AnalysisModel& model_;
  CallLevelLayout& layout_;
  CallGraphState& state_;
  CallGraphHost& host_;
  CallGraphDrawing drawing_;
  LayoutTarget target_;
  CMarkList marks_;
  int32_t graph_w_ = 0, graph_h_ = 0;
  CTileGrid grid_;
  CNavigationOverview overview_;
  std::vector<AnaFunction*> focus_list_;
  std::string search_text_;
  int zoom_ = 100;
  bool dragging_ = false;
  GraphPoint click_;
  int pick_mode_ = 0;
  GraphRect hover_box_;
  size_t search_start_ = 0;
  bool prefix_ = false;
  int focus_level_ = 0;
  bool oversize_warning_ = true;
  bool loaded_ = false;
  bool right_hit_callees_ = true;  // the last right press hit no box or one with callees
  int last_error_ = 0;
  bool showing_error_ = false;
};

// A GraphDC on a print surface, shifted by an origin and clipped to a band
// of the page (operations wholly outside it skipped).
class PrintSurfaceDC : public GraphDC {
 public:
  PrintSurfaceDC(kzprint::PrintSurface& s, GraphPoint origin, GraphRect band) : s_(s), origin_(origin), band_(band) {}
  void SetPen(const GraphPen& pen) override;
  void SetBrush(const GraphBrush& brush) override;
  void SetFont(const GraphFont& font) override;
  void SetTextColor(ColorRef c) override;
  void SetBkMode(int) override {}
  void FillRect(const GraphRect& r, ColorRef c) override;
  void Rectangle(const GraphRect& r) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Text(int32_t x, int32_t y, std::string_view text) override;
  bool Extent(std::string_view text, GraphSize& size) override;

 private:
  bool Inside(GraphRect r) const;
  kzprint::PrintSurface& s_;
  GraphPoint origin_;
  GraphRect band_;
};

}  // namespace kzanalyser
