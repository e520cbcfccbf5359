// The class hierarchy view: updates, tiles and overview, commands, the
// context menu, printing over a grid of pages and the BMP export.
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "kzanalyser/class_views.h"
#include "kzanalyser/graph_bitmap.h"
#include "kzanalyser/graph_view.h"
#include "kzanalyser/paths.h"
#include "kzprint/print.h"
#include "kzsys/text.h"

namespace kzanalyser {

// Shows the class hierarchy in a scrolling viewport, prints it and exports it as a bitmap, all
// through the same drawing call on pic_. OnUpdate measures the picture and sets up the scroll
// ranges, the tile grid and the overview from it; paintEvent then draws into the tiles only when
// the grid reports a need. Commands go through OnCommand and mostly act on the document's
// current_class, which a right click sets before the menu opens. A GraphError thrown while drawing
// is caught in this view and becomes an error code or a null image.
std::string FormatWith(std::string text, const std::string& arg) {
  // Only one placeholder is replaced, and "%1" is tried only when there is no "%s": "%s of %s"
  // with "a" gives "a of %s". A text with neither is returned as it came.
  for (const char* f : {"%s", "%1"}) {
    const size_t at = text.find(f);
    if (at != std::string::npos) {
      text.replace(at, 2, arg);
      break;
    }
  }
  return text;
}

// Finds a source to open for a class: the definition file when it is itself a source, else the
// first source whose include list names it, else an empty string. Paths are normalised in copies
// for the comparison, and what is returned keeps its original spelling.
std::string ResolveClassSourcePath(const std::string& definition_file, const std::vector<std::string>& sources,
                                   const std::vector<IncludeRecord>& includes) {
  std::string path = definition_file;
  NormalizePath(path);
  if (FindPathInList(sources, path, false) >= 0) return definition_file;
  for (const IncludeRecord& r : includes)
    for (const std::string& i : r.includes) {
      std::string inc = i;
      NormalizePath(inc);
      if (EqualNoCaseMb(inc, path)) return r.source;
    }
  return {};
}

// True means that the class exists, not that a source was found: resolved_path may still be empty.
// On false, out has been reset.
bool GetClassSourceLocation(const ClassModel& classes, uint32_t class_id, const std::vector<std::string>& sources,
                            const std::vector<IncludeRecord>& includes, ClassSourceLocation& out) {
  out = {};
  const ClassNode* c = classes.FindClassById(class_id);
  if (!c) return false;
  out.class_name = c->name;
  out.definition_file = c->definition_file;
  out.line = static_cast<int32_t>(c->line);
  out.resolved_path = ResolveClassSourcePath(c->definition_file, sources, includes);
  return true;
}

// exec returns only when the menu is closed, which lets Click keep its QMenu on the stack.
void ClassViewHost::RunMenu(QMenu& menu, const QPoint& global) { menu.exec(global); }

namespace {

// Menu 107: sub-menu 0 over a class, 1 elsewhere.
const std::vector<uint32_t> kOnClass = {32958, 32959, 32960, 32961, 33046, 0, 32953, 32954, 32955, 32956, 0, 32951, 32952};
// The order is the menu order and a 0 becomes a separator. Each other id in both lists needs a
// case in OnCommand, or its menu item does nothing.
const std::vector<uint32_t> kOffClass = {32951, 32952, 32950, 0, 32937, 32938, 32939, 32940, 32941, 32942, 32943, 0, 33031};

QString MenuText(ClassViewHost& host, uint32_t id) {
  const QString t = FromCp932(host.Text(static_cast<int>(id)));
  // Only the part after the first line break is the menu label; a text without a break is used
  // whole.
  const int nl = t.indexOf('\n');
  return nl < 0 ? t : t.mid(nl + 1);
}

}  // namespace

CClassGraphView::CClassGraphView(CClassGraphDoc& doc, ClassViewHost& host, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), pic_(doc), host_(host) {
  pic_.japanese = host.Japanese();
  grid_.SetTileSize(2000, 2000);
  // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
  // viewport itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

CClassGraphView::~CClassGraphView() = default;

GraphPoint CClassGraphView::scroll_position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The scroll bars clamp the values to their ranges, so after a size change UpdateScrollBars must
// run first.
void CClassGraphView::ScrollViewTo(int32_t x, int32_t y) {
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  viewport()->update();
}

void CClassGraphView::UpdateScrollBars() {
  const int vw = viewport()->width(), vh = viewport()->height();
  // The largest scroll value is the part of the picture that does not fit: 2000 wide in a viewport
  // of 800 gives 0 to 1200, and a picture smaller than the viewport gives 0.
  horizontalScrollBar()->setRange(0, std::max(0, recorded_w_ - vw));
  horizontalScrollBar()->setPageStep(std::max(1, vw));
  verticalScrollBar()->setRange(0, std::max(0, recorded_h_ - vh));
  verticalScrollBar()->setPageStep(std::max(1, vh));
}

void CClassGraphView::OnInitialUpdate() {
  // A provisional size that gives the scroll bars a range until the measuring in OnUpdate replaces
  // it.
  recorded_w_ = recorded_h_ = 2000;
  UpdateScrollBars();
  OnUpdate();
}

void CClassGraphView::ShowError(int code) {
  last_error_ = code;
  // While an error box is open a further error is only recorded in last_error_, so boxes do not
  // pile up.
  if (showing_error_) return;
  showing_error_ = true;
  const std::string text = FormatWith(host_.Text(kMsgClassGraphError), "") + "\nErrorNumber:" + std::to_string(code) + "\n";
  host_.Box(0x30, kMsgClassGraphError, text);
  showing_error_ = false;
}

// Has to run after any change to the font or to what the document shows, as the extents used for
// scrolling, tiles and export depend on it.
void CClassGraphView::OnUpdate() {
  // The measuring pass walks the rings repeatedly: the wait cursor.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every way out, also when an exception passes through.
  struct RestoreCursor {
    ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
  } restore;
  try {
    const GraphPoint s = scroll_position();
    pic_.visible = {s.x, s.y, s.x + viewport()->width(), s.y + viewport()->height()};
    // One pixel is enough, because this drawing is done only for the sizes and the scroll target
    // read from pic_ below.
    QImage probe(1, 1, QImage::Format_Indexed8);
    probe.setColorTable({qRgb(255, 255, 255)});
    IndexedDC dc(probe);
    CDCPainter p(&dc);
    pic_.DrawClassHierarchy(p, false);
    // The sizes are unsigned; limiting them before the cast keeps a huge one from turning negative
    // and slipping past the max_extent test.
    int32_t w = static_cast<int32_t>(std::min<uint32_t>(pic_.picture_w, 0x7FFFFFFF));
    int32_t h = static_cast<int32_t>(std::min<uint32_t>(pic_.picture_h, 0x7FFFFFFF));
    const bool cut = w > max_extent || h > max_extent;
    w = std::min(w, max_extent);
    h = std::min(h, max_extent);
    if (cut) host_.Box(0x40, kMsgClassTooLarge, FormatWith(host_.Text(kMsgClassTooLarge), host_.Text(kTextClassHierarchy)));
    recorded_w_ = std::max(w, 1);
    recorded_h_ = std::max(h, 1);
    UpdateScrollBars();
    // A target of 0, 0 leaves the scroll position alone. The new ranges must already be set, or
    // the target would be clamped to the old ones.
    if (pic_.scroll_target.x != 0 || pic_.scroll_target.y != 0) ScrollViewTo(pic_.scroll_target.x, pic_.scroll_target.y);
    // Tiles are always larger than the viewport; resizeEvent relies on this to notice when they
    // have become too small.
    grid_.SetTileSize(std::max(4000, viewport()->width() + 1), std::max(4000, viewport()->height() + 1));
    grid_.SetExtent(recorded_w_, recorded_h_);
    overview_.picture_w = recorded_w_;
    overview_.picture_h = recorded_h_;
    overview_.frame_w = 100;
    overview_.frame_h = 70;
    overview_.bottom_margin = 30;
    overview_.Resize();
  } catch (const GraphError& e) {
    ShowError(e.code);
  }
  // Also done after an error, so the next paint does not show tiles drawn from the earlier
  // picture.
  if (grid_.built()) grid_.ReleaseAll();
  viewport()->update();
}

void CClassGraphView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const GraphPoint s = scroll_position();
  const GraphRect vis{s.x, s.y, s.x + viewport()->width(), s.y + viewport()->height()};
  p.fillRect(viewport()->rect(), Qt::white);
  try {
    if (!grid_.built()) return;
    // Scrolling within tiles that are already drawn skips the costly drawing and only copies them
    // to the viewport.
    if (grid_.UpdateVisible(vis)) {
      CBroadcastPainter* painter = grid_.GetPainter();
      // The tiles' surfaces start white; the target is recorded only on
      // the measuring pass.
      const GraphPoint keep = pic_.scroll_target;
      pic_.DrawClassHierarchy(*painter, false);
      pic_.scroll_target = keep;
    }
    grid_.Paint(p, {vis.left, vis.top});
    grid_.GetPainter()->RestoreAll();
    char text[64];
    std::snprintf(text, sizeof text, "Zoom Level - %3d%s", zoom_, "%");
    overview_.title = text;
    std::snprintf(text, sizeof text, "Focus Level - %2d", doc_.focus_level());
    overview_.message = text;
    overview_.Draw(vis.left, vis.top, viewport()->width(), viewport()->height());
    overview_.BlendOnto(p);
  } catch (const GraphError& e) {
    last_error_ = e.code;
    // Queued, so the box opens from the event loop and not in the middle of painting. The code is
    // copied because the exception is gone by the time the call runs.
    QMetaObject::invokeMethod(this, [this, code = e.code] { ShowError(code); }, Qt::QueuedConnection);
  }
}

void CClassGraphView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  // At a viewport width of 4000 with 4000 wide tiles the condition holds, and OnUpdate chooses
  // 4001.
  if (grid_.built() && (viewport()->width() >= grid_.tile_width() || viewport()->height() >= grid_.tile_height()))
    OnUpdate();
}

// Repaints everything instead of shifting pixels, since the overview is drawn relative to the
// viewport and not to the picture.
void CClassGraphView::scrollContentsBy(int, int) { viewport()->update(); }

// Must list the same ids as the switch in OnCommand.
bool CClassGraphView::HandlesCommand(uint32_t id) {
  static const uint32_t ids[] = {32950, 32951, 32952, 32953, 32954, 32955, 32956, 32958, 32959, 32960,
                                 32961, 33046, 32962, 33031, 57607, 57608, 57609};
  if (id >= 32937 && id <= 32943) return true;
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

void CClassGraphView::ZoomTo(uint32_t command) {
  static const int kHeights[] = {-23, -20, -17, -14, -11, -8, -5};
  static const int kPercents[] = {200, 175, 150, 125, 100, 75, 50};
  // The command is used as an index without a check, so only 32937 to 32943 may come here. 32941
  // gives index 4: font height -11 and 100 percent.
  const size_t i = command - 32937;
  pic_.font_height = kHeights[i];
  zoom_ = kPercents[i];
  if (grid_.built()) grid_.ReleaseAll();
  OnUpdate();
}

// True means that the id belongs to this view, even if the action failed, was cancelled or had no
// class to act on.
bool CClassGraphView::OnCommand(uint32_t id) {
  switch (id) {
    // The document commands do not refresh the view here; the document reports each change through
    // its update_class_lists callback.
    case 32950: doc_.ToggleHidden(); return true;
    case 32951: doc_.Back(); return true;
    case 32952: doc_.ShowWhole(); return true;
    case 32953: doc_.Focus(kFocusBases, true); return true;
    case 32954: doc_.Focus(kFocusDerived, true); return true;
    case 32955: doc_.Focus(kFocusBoth, true); return true;
    case 32956: doc_.Focus(kFocusNeighbours, true); return true;
    case 32937: case 32938: case 32939: case 32940: case 32941: case 32942: case 32943: ZoomTo(id); return true;
    case 32958: case 32959: case 32960: case 32961: host_.OpenClassView(id); return true;
    case 33046:
      if (doc_.current_class) host_.ClassSource(doc_.current_class);
      return true;
    case 32962: return true;
    case 33031: {
      std::string proposed = RemoveExtension(GetFileNameFromPath(host_.ProjectFile())), path;
      // Rendered before the file dialog, so the user is not asked for a name when there is no
      // image to write.
      const QImage image = RenderBitmap();
      if (image.isNull()) {
        host_.Box(0x30, kMsgBitmapFailed, host_.Text(kMsgBitmapFailed));
        return true;
      }
      // Cancelling the dialog writes nothing and shows nothing.
      if (!host_.BitmapFileName(proposed, path)) return true;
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

CClassGraphView::CmdState CClassGraphView::UpdateCommand(uint32_t id) {
  CmdState s;
  if (id == 32950) s.checked = doc_.show_hidden();
  if (id == 32951) s.enabled = doc_.focus_level() != 0;
  // The same row as kHeights in ZoomTo, written as a formula: 32941 gives -23 + 3 * 4 = -11. A
  // change to the table must be made here too.
  if (id >= 32937 && id <= 32943) s.checked = pic_.font_height == -23 + 3 * static_cast<int>(id - 32937);
  return s;
}

std::vector<uint32_t> CClassGraphView::MenuItems(int submenu) const { return submenu == 0 ? kOnClass : kOffClass; }

// Takes viewport coordinates. Outside the overview frame nothing scrolls; a drag that leaves the
// frame goes on when the pointer returns, because only the release ends it.
bool CClassGraphView::Navigate(int32_t x, int32_t y) {
  if (!overview_.HitFrame(x, y)) return false;
  const GraphPoint to = overview_.FrameToScroll(x, y);
  ScrollViewTo(to.x, to.y);
  return true;
}

// x and y are picture coordinates, with the scroll position already added; the overview and the
// menu position need it taken off again.
void CClassGraphView::Click(int32_t x, int32_t y, Press press) {
  const GraphPoint s = scroll_position();
  if (press == Press::left) {
    if (!dragging_) dragging_ = Navigate(x - s.x, y - s.y);
    return;
  }
  GraphNode* hit = pic_.HitTest(x, y);
  // Set before the menu runs, because the focus and source commands read it. A click beside the
  // classes clears it to 0.
  doc_.current_class = hit ? hit->id : 0;
  const int submenu = hit ? 0 : 1;
  QMenu menu(this);
  for (uint32_t id : MenuItems(submenu)) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(MenuText(host_, id));
    a->setData(id);
    const CmdState st = UpdateCommand(id);
    a->setEnabled(st.enabled);
    if (st.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  QObject::connect(&menu, &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toUInt()); });
  host_.RunMenu(menu, viewport()->mapToGlobal(QPoint(x - s.x, y - s.y)));
}

void CClassGraphView::mousePressEvent(QMouseEvent* event) {
  const GraphPoint s = scroll_position();
  const QPoint p = event->position().toPoint();
  // Any button other than the right one counts as a left press.
  Click(p.x() + s.x, p.y() + s.y, event->button() == Qt::RightButton ? Press::right : Press::left);
}

void CClassGraphView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint p = event->position().toPoint();
  Navigate(p.x(), p.y());
}

void CClassGraphView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// --- printing and the export -----------------------------------------------

CClassGraphView::Pages CClassGraphView::Paginate(int horz, int vert) const {
  Pages g;
  const int c = 3 * (2 - pic_.font_height);
  g.lines = vert / c - 240 / c;
  g.chars = horz / (c / 2) - 1;
  // A page too small for a single column would divide by zero or by a negative number turned
  // unsigned; it counts as one page instead.
  g.across = g.chars > 0 ? static_cast<int>(pic_.print_columns / static_cast<uint32_t>(g.chars)) + 1 : 1;
  g.down = g.lines > 0 ? static_cast<int>(pic_.print_lines / static_cast<uint32_t>(g.lines)) + 1 : 1;
  return g;
}

// Pages run along a row first. With the numbers from Paginate, page 2 starts at 19 * 104 = 1976
// across, and page 4 opens the second row at 39 * 70 = 2730 down. c must be the same as in
// Paginate, or pages would overlap or leave gaps.
GraphPoint CClassGraphView::PageOffset(int page, const Pages& g) const {
  const int c = 3 * (2 - pic_.font_height);
  const int p = page - 1, column = p % std::max(1, g.across), row = p / std::max(1, g.across);
  return {column * (c / 2) * g.chars, row * c * g.lines};
}

// Returns the number of pages, or 0 when the document could not be started; nothing has been
// changed by then.
int CClassGraphView::Print(kzprint::PrintSurface& surface) {
  const int horz = surface.caps(kzprint::kHorzRes), vert = surface.caps(kzprint::kVertRes);
  const Pages g = Paginate(horz, vert);
  const int last = g.across * g.down;
  if (!surface.start_doc("Class Hierarchy")) return 0;
  std::string face;
  if (!kzsys::utf8_to_sjis("\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", face)) face = "MS Mincho";
  const std::time_t now = std::time(nullptr);
  char stamp[32] = {};
  const char* ct = std::ctime(&now);
  // ctime ends its 24 characters with a line break, which the precision cuts off.
  std::snprintf(stamp, sizeof stamp, "%.24s", ct ? ct : "");
  for (int page = 1; page <= last; ++page) {
    surface.start_page();
    const kzprint::FontSpec old = surface.select_font({face, 48});
    const kzprint::Metrics m = surface.metrics();
    const int descent = std::max(0, m.height - m.ascent);
    char head[32];
    std::snprintf(head, sizeof head, "Page:%4d", page);
    surface.text(horz - surface.extent(head), std::max(0, 48 - m.ascent), head);
    surface.text(horz - surface.extent(stamp), vert - descent - m.ascent, stamp);
    if (page == 1) surface.text(0, std::max(0, 48 - m.ascent), "Class Hierarchy");
    surface.text(0, vert - descent - m.ascent, host_.Text(2000));
    pic_.print_offset = PageOffset(page, g);
    // The picture starts two text lines down; the bottom four lines of the
    // page (in picture terms) are left to the footer.
    PrintSurfaceDC dc(surface, {0, 2 * m.height}, {0, 2 * m.height, horz, vert - 2 * m.height});
    try {
      CDCPainter painter(&dc);
      const GraphPoint keep = pic_.scroll_target;
      pic_.DrawClassHierarchy(painter, true);
      pic_.scroll_target = keep;
    } catch (const GraphError& e) {
      // A failed drawing is only recorded: the page is still closed and the next ones follow, so
      // each start_page keeps its end_page.
      last_error_ = e.code;
    }
    surface.select_font(old);
    surface.end_page();
  }
  surface.end_doc();
  // With the offset of the last page left in place, later screen drawings would be shifted.
  // OnUpdate then lays the picture out for the screen again.
  pic_.print_offset = {};
  OnUpdate();
  return last;
}

// Uses the size found by the last drawing, cut to max_extent. A null image stands for an empty
// picture, a failed allocation or a drawing error, and callers treat all three as failure.
QImage CClassGraphView::RenderBitmap() {
  const int32_t w = std::min(static_cast<int32_t>(std::min<uint32_t>(pic_.picture_w, 0x7FFFFFFF)), max_extent);
  const int32_t h = std::min(static_cast<int32_t>(std::min<uint32_t>(pic_.picture_h, 0x7FFFFFFF)), max_extent);
  if (w <= 0 || h <= 0) return {};
  QImage image = MakeExportImage(w, h);
  if (image.isNull()) return image;
  try {
    IndexedDC dc(image);
    CDCPainter p(&dc);
    // The export must not change where the next update scrolls to.
    const GraphPoint keep = pic_.scroll_target;
    pic_.DrawClassHierarchy(p, false);
    pic_.scroll_target = keep;
  } catch (const GraphError&) {
    return {};
  }
  return image;
}

// Export to a given path without the file dialog; 1 on success, 0 after the error box.
int CClassGraphView::SaveBitmap(const std::string& native_path) {
  const QImage image = RenderBitmap();
  if (image.isNull() || !WriteRle8Bitmap(image, native_path)) {
    host_.Box(0x30, kMsgBitmapFailed, host_.Text(kMsgBitmapFailed));
    return 0;
  }
  return 1;
}

}  // namespace kzanalyser
