// The control's own scroll bars: vertical in lines, horizontal in character
// columns. The control sets them whenever its view scrolls; a host's
// SetScrPos or SetScrRange changes a bar alone (the text stays where it is)
// until the view scrolls again. Moving a bar scrolls the view.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <algorithm>

#include "control.h"

namespace kzedctl {

using kzui::Variant;

namespace {

// A scroll bar that keeps its last picture: a repaint of the whole control
// (every keystroke) draws an unchanged bar from the picture instead of
// through the style. Under the mouse or with a button down the bar is
// drawn as usual (its hover and pressed parts are its own).
class Bar : public QScrollBar {
 public:
  Bar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (underMouse() || QApplication::mouseButtons() != Qt::NoButton) {
      cache_ = QPixmap();
      QScrollBar::paintEvent(e);
      return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const qreal dpr = devicePixelRatioF();
    const Key key = key_of(opt);
    if (cache_.isNull() || !(key == key_) || cache_.devicePixelRatio() != dpr || style() != style_) {
      if (cache_.size() != size() * dpr) cache_ = QPixmap(size() * dpr);
      cache_.setDevicePixelRatio(dpr);
      cache_.fill(opt.palette.color(QPalette::Window));
      QPainter cp(&cache_);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &cp, this);
      key_ = key, style_ = style();
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
  }

 private:
  // The picture depends on the slider's pixels, not on the numbers behind
  // them (a range that grows by a column often moves no pixel), and on
  // whether the value sits at an end (the arrow there is drawn disabled).
  struct Key {
    QRect rect, slider;
    QStyle::State state;
    Qt::LayoutDirection direction;
    qint64 palette;
    bool at_min, at_max;
    bool operator==(const Key& k) const {
      return rect == k.rect && slider == k.slider && state == k.state && direction == k.direction &&
             palette == k.palette && at_min == k.at_min && at_max == k.at_max;
    }
  };

  Key key_of(const QStyleOptionSlider& o) const {
    return {o.rect,
            style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, this),
            o.state,
            o.direction,
            o.palette.cacheKey(),
            o.sliderValue <= o.minimum,
            o.sliderValue >= o.maximum};
  }

  QPixmap cache_;
  Key key_{};
  const QStyle* style_ = nullptr;
};

}  // namespace

void EditorControl::make_bars() {
  for (int i = 0; i < 2; ++i) {
    auto* b = new Bar(i == 0 ? Qt::Horizontal : Qt::Vertical, this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setRange(0, 0);
    bars_[i] = b;
    connect(b, &QScrollBar::valueChanged, this, [this, i](int v) {
      if (bar_syncing_) return;
      // The platform's scroll handling: the view follows the bar.
      if (i == 1) top_ = static_cast<uint32_t>(std::max(0, v));
      else hscroll_ = std::max(0, v);
      own_repaint();
    });
  }
  place_bars();
}

int EditorControl::bar_extent() const {
  return bars_[0] ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
}

void EditorControl::place_bars() {
  if (!bars_[0]) return;
  const int e = bar_extent();
  bars_[0]->setGeometry(0, height() - e, std::max(0, width() - e), e);
  bars_[1]->setGeometry(width() - e, 0, e, std::max(0, height() - e));
}

void EditorControl::set_bar(int bar, int32_t pos) {
  QScrollBar* b = bars_[bar];
  bar_syncing_ = true;
  b->setPageStep(std::max(1, bar_page_[bar]));
  // A bar's range is that of its first and last unit; the page fits inside.
  const int64_t top = std::max<int64_t>(bar_min_[bar], int64_t(bar_max_[bar]) - bar_page_[bar] + 1);
  b->setRange(bar_min_[bar], static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX)));
  b->setValue(pos);
  bar_syncing_ = false;
}

// The text's own part of the control: all but the two bars. A keystroke or
// a caret move repaints only this part.
QRect EditorControl::text_area() const {
  const int e = bar_extent();
  return QRect(0, 0, std::max(0, width() - e), std::max(0, height() - e));
}

// The bars follow a paint once control returns to the event loop, so a
// keystroke's text is painted without waiting for a bar whose thumb moved.
void EditorControl::post_bar_sync() {
  if (bar_sync_posted_) return;
  bar_sync_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    bar_sync_posted_ = false;
    sync_bars();
  });
}

// Sets both bars from the view when it scrolled (or the text or the window
// changed size) since they were last set.
void EditorControl::sync_bars() {
  if (!bars_[0]) return;
  const uint32_t count = std::max<uint32_t>(1, doc_.LineCount());
  const int rows = visible_rows();
  const int cols = std::max(1, (layout_.right - layout_.left) / layout_.w);
  int widest = hscroll_ + cols;
  const uint32_t last = std::min<uint32_t>(count - 1, top_ + static_cast<uint32_t>(rows) - 1);
  for (uint32_t line = top_; line <= last && line < doc_.LineCount(); ++line)
    widest = std::max<int>(widest, static_cast<int>(column_of(line, doc_.LineLength(line))) + 1);
  uint64_t sig = top_;
  for (uint64_t v : {uint64_t(hscroll_), uint64_t(count), uint64_t(rows), uint64_t(cols), uint64_t(widest)})
    sig = sig * 1000003u ^ v;
  if (sig == bar_signature_) return;
  bar_signature_ = sig;
  bar_min_[1] = 0, bar_max_[1] = static_cast<int32_t>(count - 1), bar_page_[1] = rows;
  bar_min_[0] = 0, bar_max_[0] = widest - 1, bar_page_[0] = cols;
  set_bar(1, static_cast<int32_t>(top_));
  set_bar(0, hscroll_);
}

int32_t EditorControl::GetScrPos(bool bar) {
  sync_bars();
  return bars_[bar ? 1 : 0]->value();
}

void EditorControl::SetScrPos(bool bar, int32_t pos, bool redraw) {
  sync_bars();
  QScrollBar* b = bars_[bar ? 1 : 0];
  bar_syncing_ = true;
  b->setValue(pos);
  bar_syncing_ = false;
  if (redraw) b->update();
}

void EditorControl::GetScrRange(bool bar) {
  sync_bars();
  const int i = bar ? 1 : 0;
  Fire(kEventGetScrollRange, {Variant::I4(bar_min_[i]), Variant::I4(bar_max_[i])});
}

void EditorControl::SetScrRange(bool bar, int32_t min, int32_t max, bool redraw) {
  sync_bars();
  const int i = bar ? 1 : 0;
  bar_min_[i] = std::min(min, max), bar_max_[i] = std::max(min, max);
  set_bar(i, bars_[i]->value());
  if (redraw) bars_[i]->update();
}

}  // namespace kzedctl
