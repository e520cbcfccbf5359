// The resizable docking bar: sizes in the profile, the child's margins by
// the docking side, the splitter drag with its tracker, docking toggles.
#include "kzanalyser/resize_bar.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "kzsettings/profile.h"

namespace kzanalyser {

// Wraps a child widget in a holder inside a dock widget and gives the bar its own docked and
// floating sizes. Sizes are read here from a profile entry of four unsigned numbers and written
// back by SaveSizes; unless all four parse, the members keep their initial values. Side() is the
// common key: it yields a letter for the docked side or 0, and margins, hit testing, dragging and
// painting all branch on it. An event filter on the holder turns mouse, key and focus events into
// StartTracking, Track and StopTracking, and a committed drag changes the docked size, which
// RefitDocked applies. The object is a child of the dock and ends with it.
CResizeBar::CResizeBar(QMainWindow& frame, QDockWidget& dock, QWidget* child, kzsettings::Profile& profile,
                       std::string entry, std::string section)
    : QObject(&dock),
      frame_(frame),
      dock_(dock),
      holder_(new QWidget),
      profile_(profile),
      entry_(std::move(entry)),
      section_(std::move(section)) {
  unsigned fw = 0, fh = 0, dw = 0, dh = 0;
  const std::string saved = entry_.empty() ? std::string() : profile_.get_string(section_, entry_);
  if (std::sscanf(saved.c_str(), "%u,%u,%u,%u", &fw, &fh, &dw, &dh) == 4) {
    floating_width = static_cast<int>(fw);
    floating_height = static_cast<int>(fh);
    docked_width = dw;
    docked_height = dh;
  }
  holder_->setObjectName("barholder");
  // The holder needs focus during a drag: Enter and Escape arrive as its key events, and losing
  // the focus cancels the drag.
  holder_->setFocusPolicy(Qt::ClickFocus);
  // Without mouse tracking, move events come only while a button is down, and the cursor could not
  // change when the pointer merely passes over the splitter.
  holder_->setMouseTracking(true);
  auto* layout = new QVBoxLayout(holder_);
  layout->addWidget(child);
  dock_.setWidget(holder_);
  holder_->installEventFilter(this);
  last_area_ = frame_.dockWidgetArea(&dock_);
  connect(&dock_, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
    // Only real areas are remembered, so last_area_ still names a side to return to while the bar
    // floats.
    if (area != Qt::NoDockWidgetArea) last_area_ = area;
    RefitDocked();
  });
  connect(&dock_, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    // The refit must come first: it lifts the fixed docked width or height, which would otherwise
    // limit the resize to the floating size.
    RefitDocked();
    if (floating) dock_.resize(floating_width, floating_height);
  });
  RefitDocked();
}

CResizeBar::~CResizeBar() = default;

// Writes floating width, floating height, docked width and docked height in the order the
// constructor reads them, for example "300,200,180,120". A bar with no entry name is neither
// loaded nor saved.
void CResizeBar::SaveSizes() {
  if (entry_.empty()) return;
  const std::string v = std::to_string(static_cast<unsigned>(floating_width)) + "," +
                        std::to_string(static_cast<unsigned>(floating_height)) + "," + std::to_string(docked_width) +
                        "," + std::to_string(docked_height);
  profile_.write_string(section_, entry_.c_str(), v.c_str());
}

// Returns 0 both for a floating bar and for one that has no area in the frame. Callers take 0 to
// mean that there is no splitter and no docked size to apply.
char CResizeBar::Side() const {
  if (dock_.isFloating()) return 0;
  switch (frame_.dockWidgetArea(&dock_)) {
    case Qt::LeftDockWidgetArea: return 'l';
    case Qt::TopDockWidgetArea: return 't';
    case Qt::RightDockWidgetArea: return 'r';
    case Qt::BottomDockWidgetArea: return 'b';
    default: return 0;
  }
}

// The 10 pixel margin lies on the side facing the middle of the frame, the right one for a
// left-docked bar. It keeps the child off the splitter strip, so mouse events there reach the
// holder and its filter.
void CResizeBar::PlaceChild() {
  // Left, top, right, bottom; the wide margin is the splitter's.
  QMargins m(2, 2, 2, 2);
  switch (Side()) {
    case 'l': m = QMargins(6, 4, 10, 4); break;
    case 't': m = QMargins(4, 6, 4, 10); break;
    case 'r': m = QMargins(10, 4, 6, 4); break;
    case 'b': m = QMargins(4, 10, 4, 6); break;
    default: break;
  }
  holder_->layout()->setContentsMargins(m);
}

void CResizeBar::RefitDocked() {
  // setFixedWidth and setFixedHeight set both minimum and maximum, so the old limits are cleared
  // first. Otherwise a bar moved from the left to the top would keep its fixed width as well as
  // gain a fixed height.
  dock_.setMinimumSize(0, 0);
  dock_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The docked size is the bar's own: the frame's separator cannot move it.
  if (Side() != 0) {
    if (Horizontal()) dock_.setFixedHeight(static_cast<int>(docked_height));
    else dock_.setFixedWidth(static_cast<int>(docked_width));
  }
  PlaceChild();
}

// Floats a docked bar or docks a floating one. mode matters only when floating: 1 always places
// the bar by its present corner, other values prefer the point where it last floated.
void CResizeBar::ToggleDocking(int mode) {
  if (Side() != 0) {
    const QPoint corner = dock_.mapToGlobal(QPoint(0, 0));
    // A null point, which is (0,0), counts as no remembered position. The bar then goes 10 pixels
    // right and down of its docked corner, so (200,100) becomes (210,110).
    const QPoint at = mode == 1 || float_point_.isNull() ? corner + QPoint(10, 10) : float_point_;
    dock_.setFloating(true);
    dock_.move(at);
    return;
  }
  if (dock_.allowedAreas() == Qt::NoDockWidgetArea) return;
  // Has to be read before docking, while pos() is still the floating window's place on the screen.
  float_point_ = dock_.pos();
  auto area = static_cast<Qt::DockWidgetArea>(last_area_);
  // The remembered side may no longer be allowed; the first allowed one of left, right, top and
  // bottom is used instead.
  if (!dock_.isAreaAllowed(area)) {
    for (Qt::DockWidgetArea a : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                 Qt::BottomDockWidgetArea})
      if (dock_.isAreaAllowed(a)) {
        area = a;
        break;
      }
  }
  dock_.setFloating(false);
  frame_.addDockWidget(area, &dock_);
  RefitDocked();
  // 2035: once the frame has laid itself out again.
  QTimer::singleShot(0, this, [this] {
    if (activated) activated();
  });
}

// Takes a point in the holder's coordinates. For a left-docked bar 200 wide, x from 194 up is a
// hit, which falls inside the 10 pixel margin.
bool CResizeBar::HitTestSplitter(QPoint p) const {
  const int w = holder_->width(), h = holder_->height();
  switch (Side()) {
    case 'l': return p.x() >= w - 6;
    case 't': return p.y() >= h - 6;
    case 'r': return p.x() <= 6;
    case 'b': return p.y() <= 6;
    default: return false;
  }
}

QPoint CResizeBar::SplitterCentre() const {
  const int w = holder_->width(), h = holder_->height();
  QPoint p(w / 2, h / 2);
  switch (Side()) {
    case 'l': p.setX(w - 3); break;
    case 't': p.setY(h - 3); break;
    case 'r': p.setX(3); break;
    case 'b': p.setY(3); break;
    default: break;
  }
  return holder_->mapToGlobal(p);
}

// Begins a drag at screen point s. It only prepares the tracker and the pointer's limits; the bar
// keeps its size until StopTracking commits.
void CResizeBar::StartTracking(QPoint s) {
  const char side = Side();
  if (!side) return;
  // Screen edges as the windowing system counts them (right and bottom
  // one past the last pixel).
  const QPoint tl = holder_->mapToGlobal(QPoint(0, 0));
  const int L = tl.x(), T = tl.y(), R = L + holder_->width(), B = T + holder_->height();
  const QRect mw = frame_.frameGeometry();
  const int ML = mw.left(), MT = mw.top(), MR = mw.left() + mw.width(), MB = mw.top() + mw.height();
  start_ = s;
  int l = 0, t = 0, r = 0, b = 0;
  switch (side) {
    case 'l':
      l = R - 6, t = T + 2, r = R - 2, b = B - 1;
      // offset_ is the distance from the pointer to the edge of the strip, and it turns limits for
      // that edge into limits for the pointer. With L = 0, R = 200 and a press at 196, offset_ is
      // 2 and low_ is 5, so the strip's right edge stops at 7.
      offset_ = (R - 2) - s.x();
      low_ = L - offset_ + 7, high_ = MR + R - ML - offset_ - 4;
      pos_ = s.x();
      break;
    case 't':
      l = L + 2, t = B - 6, r = R - 2, b = B - 2;
      offset_ = (B - 2) - s.y();
      low_ = T - offset_ + 6, high_ = MB + B - MT - offset_ - 4;
      pos_ = s.y();
      break;
    case 'r':
      l = L + 1, t = T + 2, r = L + 5, b = B - 1;
      offset_ = s.x() - (L + 1);
      low_ = ML + L + 3 + offset_ - MR, high_ = R + offset_ - 7;
      pos_ = s.x();
      break;
    default:
      l = L + 2, t = T + 1, r = R - 2, b = T + 5;
      offset_ = s.y() - (T + 1);
      low_ = MT + T + 3 + offset_ - MB, high_ = B + offset_ - 6;
      pos_ = s.y();
      break;
  }
  // QRect's corner points are inclusive, hence the minus one: l = 194 and r = 198 give a strip 4
  // pixels wide.
  tracker_rect_ = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
  tracking_ = true;
  holder_->setFocus();
  // Made on the first drag and reused after that. It is a child of the frame, which owns it, so
  // its screen rectangle is mapped to frame coordinates each time.
  if (!tracker_) tracker_ = new QRubberBand(QRubberBand::Rectangle, &frame_);
  tracker_->setGeometry(QRect(frame_.mapFromGlobal(tracker_rect_.topLeft()), tracker_rect_.size()));
  tracker_->show();
  holder_->setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void CResizeBar::Track(QPoint s) {
  if (!tracking_) return;
  const bool horizontal = Horizontal();
  // std::clamp requires the lower bound not to exceed the upper, which a small frame or bar might
  // not satisfy; std::max guarantees it.
  const int moved = std::clamp(horizontal ? s.y() : s.x(), low_, std::max(low_, high_));
  if (moved == pos_) return;
  const int delta = moved - pos_;
  pos_ = moved;
  tracker_rect_.translate(horizontal ? 0 : delta, horizontal ? delta : 0);
  tracker_->setGeometry(QRect(frame_.mapFromGlobal(tracker_rect_.topLeft()), tracker_rect_.size()));
}

void CResizeBar::StopTracking(bool commit) {
  if (!tracking_) return;
  // Must be cleared before the focus moves: frame_.setFocus() sends the holder a FocusOut, which
  // calls StopTracking(false) again, and that nested call has to return at once.
  tracking_ = false;
  if (tracker_) tracker_->hide();
  holder_->unsetCursor();
  frame_.setFocus();
  if (!commit) return;
  int travel = 0;
  // travel is positive when the bar grows. Left and top bars grow as the pointer moves right or
  // down, right and bottom bars as it moves left or up.
  switch (Side()) {
    case 'l': travel = pos_ - start_.x(); break;
    case 't': travel = pos_ - start_.y(); break;
    case 'r': travel = start_.x() - pos_; break;
    case 'b': travel = start_.y() - pos_; break;
    default: return;
  }
  if (travel == 0) return;
  uint32_t& size = Horizontal() ? docked_height : docked_width;
  // The sum is done in 64 bits because the size is unsigned: 100 with a travel of -150 gives -50
  // and is raised to 8, where 32-bit unsigned arithmetic would wrap to a huge size.
  size = static_cast<uint32_t>(std::max<int64_t>(8, static_cast<int64_t>(size) + travel));
  RefitDocked();
}

// Returning true keeps an event from the holder. During a drag, mouse and key events are consumed,
// so the holder does not act on them as well.
bool CResizeBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != holder_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (tracking_) {
        if (e->button() == Qt::RightButton) StopTracking(false);
        return true;
      }
      if (e->button() == Qt::LeftButton && HitTestSplitter(e->position().toPoint())) {
        // The hit test uses local coordinates but tracking uses global ones, the same system as
        // the limits computed in StartTracking.
        StartTracking(e->globalPosition().toPoint());
        return true;
      }
      // A press on the bar makes it the frame's active bar.
      if (activated) activated();
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (tracking_) {
        Track(e->globalPosition().toPoint());
        return true;
      }
      if (HitTestSplitter(e->position().toPoint())) holder_->setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
      else holder_->unsetCursor();
      return false;
    }
    case QEvent::MouseButtonRelease:
      // Releasing another button during a drag is swallowed without ending it; outside a drag the
      // release passes through.
      if (!tracking_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return tracking_;
      StopTracking(true);
      return true;
    case QEvent::MouseButtonDblClick:
      if (!tracking_) return false;
      StopTracking(false);
      return true;
    case QEvent::KeyPress: {
      if (!tracking_) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) StopTracking(true);
      else if (key == Qt::Key_Escape) StopTracking(false);
      return true;
    }
    case QEvent::Paint: {
      // The splitter's edge lines on the free side.
      QPainter p(holder_);
      const QPalette& pal = holder_->palette();
      const int r = holder_->width(), b = holder_->height();
      switch (Side()) {
        case 'l':
          // The lines sit on the boundary used by HitTestSplitter, w - 6 or 6, so the visible edge
          // and the sensitive strip should be changed together.
          p.setPen(pal.color(QPalette::Light));
          p.drawLine(r - 6, 0, r - 6, b);
          break;
        case 't':
          p.setPen(pal.color(QPalette::Light));
          p.drawLine(0, b - 6, r, b - 6);
          break;
        case 'r':
          p.setPen(pal.color(QPalette::Dark));
          p.drawLine(5, 0, 5, b);
          p.setPen(Qt::black);
          p.drawLine(6, 0, 6, b);
          break;
        case 'b':
          p.setPen(pal.color(QPalette::Dark));
          p.drawLine(0, 5, r, 5);
          p.setPen(Qt::black);
          p.drawLine(0, 6, r, 6);
          break;
        default:
          break;
      }
      // The event still goes on to the holder for its normal painting.
      return false;
    }
    case QEvent::FocusOut:
      // Does nothing when no drag is active, so ordinary focus changes pass unnoticed.
      StopTracking(false);
      return false;
    default:
      return false;
  }
}

}  // namespace kzanalyser
