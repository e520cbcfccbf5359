// The line window: one string, the line starts and the highlighted runs;
// a text layout is made only for a row that is painted or hit.
#include "kzui/linelist.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace kzui {

namespace {
// Pixels left free around the text. Painting and hit testing both count from it, so a change must
// reach them together.
constexpr int kMargin = 2;
// The bars' update, once per turn of the event loop however many appends.
const QEvent::Type kSyncEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

LineListView::LineListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // Sets row_h_ and char_w_ to at least 1 before anything divides by the row height, and asks for
  // the first update of the bars.
  update_metrics();
}

LineListView::~LineListView() = default;

int LineListView::line_length(int line) const {
  const size_t i = static_cast<size_t>(line);
  const int end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : length();
  return end - starts_[i];
}

int LineListView::line_of(int pos) const {
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return static_cast<int>(it - starts_.begin()) - 1;
}

bool LineListView::line_highlighted(int line) const {
  const int start = line_start(line), end = start + line_length(line);
  // The runs are sorted and do not overlap, so the first one ending after the line's start
  // decides. Ends are exclusive: a run that stops exactly at start does not count.
  const auto it = std::upper_bound(runs_.begin(), runs_.end(), start, [](int p, const Run& r) { return p < r.end; });
  return it != runs_.end() && it->start < end;
}

void LineListView::index_lines(int from) {
  const QStringView all(text_);
  // The last known line may go on in the new text, so its length is measured from its old start.
  // With "ab" held and "c\nd" added, the scan from 2 finds the break at 3, records length 3 and
  // adds start 4. Only the new text is searched.
  int begin = starts_.back();
  for (qsizetype p = all.indexOf(u'\n', from); p >= 0; p = all.indexOf(u'\n', p + 1)) {
    longest_ = std::max<int32_t>(longest_, static_cast<int32_t>(p) - begin);
    begin = static_cast<int>(p) + 1;
    starts_.push_back(begin);
  }
  longest_ = std::max<int32_t>(longest_, length() - begin);
}

void LineListView::append(QStringView text, bool highlight) {
  if (text.isEmpty()) return;
  // The old length is both where the index scan resumes and where a highlighted run begins, so it
  // is taken before the text grows.
  const int at = length();
  text_.append(text);
  index_lines(at);
  if (highlight) {
    // A run that ends where this text begins is extended, so a burst of highlighted appends stays
    // one run.
    if (!runs_.empty() && runs_.back().end == at) runs_.back().end = length();
    else runs_.push_back({at, length()});
  }
  // The rows are drawn again with the bars' update.
  request_sync();
}

void LineListView::clear() {
  const bool had = has_selection();
  text_.clear();
  // One start at 0 remains even for empty text; index_lines and line_of rely on it.
  starts_.assign(1, 0);
  runs_.clear();
  longest_ = measured_w_ = 0;
  anchor_ = pos_ = top_ = left_ = 0;
  notify_selection(had);
  request_sync();
  viewport()->update();
}

// Replaces the first n characters and keeps the caret, selection, highlights and top line on the
// text that stays.
void LineListView::replace_head(int n, QStringView with) {
  n = std::clamp(n, 0, length());
  const bool had = has_selection();
  const int w = static_cast<int>(with.size());
  // Positions in the removed head go to 0, the others shift by w - n. With n = 10 and w = 4,
  // position 25 becomes 19, 10 becomes 4 and 7 becomes 0.
  auto moved = [n, w](int p) { return p >= n ? p - n + w : 0; };
  // Taken as a character position while starts_ still describes the old text; line numbers change
  // with the head.
  const int top_pos = moved(line_start(top_));
  text_.replace(qsizetype{0}, qsizetype{n}, with.constData(), with.size());
  starts_.assign(1, 0);
  // The longest line may have been in the head, so the whole text is indexed again.
  longest_ = measured_w_ = 0;
  index_lines(0);
  std::vector<Run> kept;
  // Runs inside the head are dropped and one across its end is cut to begin after the new text.
  // With n = 10 and w = 4, {2, 10} goes, {8, 15} becomes {4, 9} and {12, 15} becomes {6, 9}.
  for (const Run& r : runs_)
    if (r.end > n) kept.push_back({r.start >= n ? r.start - n + w : w, r.end - n + w});
  runs_ = std::move(kept);
  anchor_ = moved(anchor_);
  pos_ = moved(pos_);
  top_ = line_of(top_pos);
  notify_selection(had);
  request_sync();
  viewport()->update();
}

void LineListView::select(int anchor, int position) {
  const bool had = has_selection();
  anchor_ = std::clamp(anchor, 0, length());
  pos_ = std::clamp(position, 0, length());
  notify_selection(had);
  viewport()->update();
}

void LineListView::select_all() { select(0, length()); }

QString LineListView::selected_text() const { return text_.mid(selection_start(), selection_end() - selection_start()); }

void LineListView::copy() const {
  if (has_selection()) QApplication::clipboard()->setText(selected_text());
}

void LineListView::set_caret(int pos, bool keep_anchor) {
  const bool had = has_selection();
  pos_ = std::clamp(pos, 0, length());
  if (!keep_anchor) anchor_ = pos_;
  notify_selection(had);
  viewport()->update();
}

// Call it after the change with the state from before. The callback fires only when a selection
// appears or vanishes, not when its extent changes.
void LineListView::notify_selection(bool had) {
  if (had != has_selection() && selection_changed) selection_changed(has_selection());
}

// Counts whole rows only, and at least one. A height of 104 with 15 pixel rows gives 100 / 15 = 6.
int LineListView::full_rows() const { return std::max(1, (viewport()->height() - 2 * kMargin) / row_h_); }

int LineListView::max_top() const { return std::max(0, block_count() - full_rows()); }

int LineListView::last_visible_line() const {
  // Unlike full_rows, this takes in a row cut off at the bottom: at height 104 and 15 pixel rows
  // it is top_ + 101 / 15, the seventh row.
  return std::min(block_count() - 1, top_ + std::max(0, viewport()->height() - 1 - kMargin) / row_h_);
}

void LineListView::set_first_visible_line(int line) {
  const int t = std::clamp(line, 0, max_top());
  if (t != top_) {
    top_ = t;
    viewport()->update();
  }
  request_sync();
}

void LineListView::scroll_to_end() { set_first_visible_line(max_top()); }

int LineListView::line_at(int y) const {
  // A point above the view gives the top row and one below the text gives the last line, so a drag
  // outside still finds a line.
  return std::min(block_count() - 1, top_ + std::max(0, y - kMargin) / row_h_);
}

int LineListView::position_at(const QPoint& point) const {
  const int line = line_at(point.y());
  QTextLayout layout;
  lay_out(line, layout);
  return line_start(line) + layout.lineAt(0).xToCursor(point.x() - kMargin + left_);
}

void LineListView::ensure_visible(int pos) {
  const int line = line_of(std::clamp(pos, 0, length()));
  if (line < top_) set_first_visible_line(line);
  else if (line >= top_ + full_rows()) set_first_visible_line(line - full_rows() + 1);
  QTextLayout layout;
  lay_out(line, layout);
  const int x = static_cast<int>(layout.lineAt(0).cursorToX(pos - line_start(line)));
  // One character's width is held back so the caret fits at the right edge.
  const int room = viewport()->width() - 2 * kMargin - char_w_;
  // Scrolling sideways leaves four characters of context. With room 192, char_w_ 8 and x 400,
  // left_ becomes 400 - 192 + 32 = 240.
  if (x < left_) left_ = std::max(0, x - 4 * char_w_);
  else if (x > left_ + room) left_ = x - room + 4 * char_w_;
  // Must be raised before the bars are updated: sync_bars limits left_ by content_width, and a
  // line wider than the estimate would be pulled back.
  measured_w_ = std::max(measured_w_, static_cast<int>(layout.lineAt(0).naturalTextWidth()));
  request_sync();
  viewport()->update();
}

void LineListView::set_highlight_colour(const QColor& c) {
  highlight_ = c;
  viewport()->update();
}

// Fills the layout with a single unwrapped line, which the callers read as lineAt(0).
void LineListView::lay_out(int line, QTextLayout& layout) const {
  const int start = line_start(line), end = start + line_length(line);
  layout.setText(text_.mid(start, end - start));
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(8.0 * char_w_);
  layout.setTextOption(option);
  QList<QTextLayout::FormatRange> formats;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), start, [](int p, const Run& r) { return p < r.end; });
  for (; it != runs_.end() && it->start < end; ++it) {
    QTextLayout::FormatRange f;
    // Format ranges count from the line's start. For a line at 20 to 30 and a run {15, 24}, the
    // range starts at 0 and is 4 long.
    f.start = std::max(it->start, start) - start;
    f.length = std::min(it->end, end) - start - f.start;
    f.format.setForeground(highlight_);
    f.format.setFontWeight(QFont::Bold);
    formats.append(f);
  }
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine row = layout.createLine();
  if (row.isValid()) row.setPosition(QPointF(0, 0));
  layout.endLayout();
}

int LineListView::content_width() const {
  // The longest line is estimated as characters times the width of M, without laying it out.
  // measured_w_ corrects this for lines found to be wider, for instance through tabs.
  return 2 * kMargin + std::max(longest_ * char_w_, measured_w_) + char_w_;
}

void LineListView::request_sync() {
  if (sync_pending_) return;
  sync_pending_ = true;
  QApplication::postEvent(this, new QEvent(kSyncEvent));
}

void LineListView::sync_bars() {
  // Cleared first, so a request made during the update posts a new event.
  sync_pending_ = false;
  // Changing a bar can call scrollContentsBy, which would copy half-updated bar values into top_
  // and left_; this flag stops it.
  syncing_ = true;
  QScrollBar* v = verticalScrollBar();
  // The range goes before the value, because a scroll bar limits its value to the current range.
  v->setRange(0, max_top());
  v->setPageStep(full_rows());
  v->setSingleStep(1);
  top_ = std::clamp(top_, 0, max_top());
  v->setValue(top_);
  QScrollBar* h = horizontalScrollBar();
  const int width = viewport()->width();
  const int hmax = std::max(0, content_width() - width);
  h->setRange(0, hmax);
  h->setPageStep(width);
  h->setSingleStep(char_w_);
  left_ = std::clamp(left_, 0, hmax);
  h->setValue(left_);
  syncing_ = false;
  viewport()->update();
}

void LineListView::update_metrics() {
  const QFontMetrics fm(font());
  row_h_ = std::max(1, fm.lineSpacing());
  char_w_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  // Measured in pixels of the old font, so it is dropped; longest_ counts characters and stays
  // valid.
  measured_w_ = 0;
  request_sync();
  viewport()->update();
}

bool LineListView::event(QEvent* e) {
  if (e->type() == kSyncEvent) {
    sync_bars();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

void LineListView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Text));
  QTextCharFormat chosen;
  chosen.setBackground(pal.brush(QPalette::Highlight));
  chosen.setForeground(pal.brush(QPalette::HighlightedText));
  const int s0 = selection_start(), s1 = selection_end();
  const int caret_line = line_of(pos_);
  bool wider = false;
  for (int l = top_, last = last_visible_line(); l <= last; ++l) {
    QTextLayout layout;
    lay_out(l, layout);
    const int start = line_start(l), end = start + line_length(l);
    QList<QTextLayout::FormatRange> selection;
    if (s0 < end && s1 > start) {
      QTextLayout::FormatRange f;
      f.start = std::max(s0, start) - start;
      f.length = std::min(s1, end) - start - f.start;
      f.format = chosen;
      selection.append(f);
    }
    const QPointF at(kMargin - left_, kMargin + (l - top_) * row_h_);
    layout.draw(&painter, at, selection);
    const int natural = static_cast<int>(layout.lineAt(0).naturalTextWidth());
    // A selected line break: a cell of the selection after the text.
    if (s0 <= end && s1 > end) painter.fillRect(QRectF(at.x() + natural, at.y(), char_w_, row_h_), pal.brush(QPalette::Highlight));
    if (hasFocus() && l == caret_line) layout.drawCursor(&painter, at, pos_ - start);
    // Painting learns real widths. The bars are changed later by the posted event, not while
    // painting, and since the width only grows here, repainting the same rows asks for nothing
    // more.
    if (natural > measured_w_) {
      measured_w_ = natural;
      wider = true;
    }
  }
  if (wider) request_sync();
}

void LineListView::resizeEvent(QResizeEvent* e) {
  // A view that showed the last line shows it still.
  const int old_rows = std::max(1, (viewport_h_ - 2 * kMargin) / row_h_);
  const bool was_end = top_ >= std::max(0, block_count() - old_rows);
  viewport_h_ = viewport()->height();
  QAbstractScrollArea::resizeEvent(e);
  if (was_end) top_ = max_top();
  request_sync();
}

void LineListView::scrollContentsBy(int, int) {
  if (!syncing_) {
    top_ = verticalScrollBar()->value();
    left_ = horizontalScrollBar()->value();
  }
  viewport()->update();
}

void LineListView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  set_caret(position_at(e->position().toPoint()), (e->modifiers() & Qt::ShiftModifier) != 0);
  dragging_ = true;
}

void LineListView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(e);
  const QPoint p = e->position().toPoint();
  // Each move event beyond an edge scrolls one line; the caret is placed afterwards so that it
  // uses the new top line.
  if (p.y() < 0) set_first_visible_line(top_ - 1);
  else if (p.y() >= viewport()->height()) set_first_visible_line(top_ + 1);
  set_caret(position_at(p), true);
}

void LineListView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(e);
  dragging_ = false;
}

void LineListView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
  const int line = line_at(e->position().toPoint().y());
  if (activated) activated(line);
  else select(line_start(line), line_start(line) + line_length(line));
}

void LineListView::contextMenuEvent(QContextMenuEvent* e) {
  if (e->reason() == QContextMenuEvent::Mouse) {
    const int p = position_at(e->pos());
    // A right click inside the selection keeps it for the menu; elsewhere it moves the caret and
    // drops the selection. A menu opened by key leaves both alone.
    if (!(p >= selection_start() && p < selection_end())) set_caret(p, false);
  }
  if (context_menu) context_menu(e->globalPos());
  e->accept();
}

void LineListView::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::Copy) return copy();
  if (e == QKeySequence::SelectAll) return select_all();
  const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  const int line = line_of(pos_), column = pos_ - line_start(line);
  auto to_line = [&](int l) {
    l = std::clamp(l, 0, block_count() - 1);
    // The column is limited to the target line's length: from column 10 into a line of 4
    // characters, the caret lands at column 4.
    return line_start(l) + std::min(column, line_length(l));
  };
  std::optional<int> to;
  switch (e->key()) {
    // May give -1 here, or one past the end for the right key; set_caret limits it.
    case Qt::Key_Left: to = pos_ - 1; break;
    case Qt::Key_Right: to = pos_ + 1; break;
    case Qt::Key_Up: to = to_line(line - 1); break;
    case Qt::Key_Down: to = to_line(line + 1); break;
    case Qt::Key_PageUp: to = to_line(line - full_rows()); break;
    case Qt::Key_PageDown: to = to_line(line + full_rows()); break;
    case Qt::Key_Home: to = ctrl ? 0 : line_start(line); break;
    case Qt::Key_End: to = ctrl ? length() : line_start(line) + line_length(line); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (activated) return activated(line);
      break;
    case Qt::Key_Escape:
      if (escape) return escape();
      break;
    default: break;
  }
  // Keys without a target, including Return and Escape when their callbacks are empty, go to the
  // base class.
  if (!to) return QAbstractScrollArea::keyPressEvent(e);
  set_caret(*to, shift);
  ensure_visible(pos_);
}

void LineListView::focusInEvent(QFocusEvent* e) {
  // The caret is drawn only with focus, so gaining or losing focus needs a repaint.
  viewport()->update();
  QAbstractScrollArea::focusInEvent(e);
}

void LineListView::focusOutEvent(QFocusEvent* e) {
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(e);
}

void LineListView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) update_metrics();
  QAbstractScrollArea::changeEvent(e);
}

}  // namespace kzui
