// The timing chart: only the samples on screen are decoded, once a paint
// (one per pixel column when zoomed out below a pixel a sample).
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kzramlens/window.h"

namespace ramlens {

namespace {
// Draws a log's channels, stop mark, validity and event bits as horizontal lanes under a time
// ruler, and moves a cursor over them. All positions follow from first_ (leftmost sample), top_
// (first lane shown) and zoom_ (an index into kScales). Reset must follow each change of the log,
// as it sizes bits_ and builds lanes_, which painting and the mouse read. Mouse and keys go
// through SetCursor, which scrolls by SetFirst when needed. The owner hears of changes through
// onView and onCursor, and can stop a paint through intact.
constexpr int kNames = 150, kRuler = 24, kRow = 18;
// Pixels per sample: 0.125 puts eight samples on one pixel column, 128 makes one sample 128 pixels
// wide.
constexpr double kScales[] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128};
constexpr int kZooms = int(sizeof kScales / sizeof kScales[0]);

// Pads to the digits the width needs, rounded up: 0x1F in a 9-bit channel takes (9 + 3) / 4 = 3
// digits and gives "01F".
QString hex(uint32_t v, int bits) { return QString::number(v, 16).toUpper().rightJustified((bits + 3) / 4, QLatin1Char('0')); }
}  // namespace

Chart::Chart(const Log& log, QWidget* parent) : QWidget(parent), log_(log) {
  setMinimumSize(400, 200);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

double Chart::Scale() const { return kScales[zoom_]; }

// The zoom is kept across logs; the view and cursor go back to the start. A cursor of -1 means
// there is no sample to stand on.
void Chart::Reset() {
  // Must come before buildLanes, which indexes bits_ by channel.
  bits_.assign(size_t(log_.Channels()), false);
  first_ = 0, top_ = 0;
  cursor_ = log_.Samples() ? 0 : -1;
  buildLanes();
  update();
  if (onView) onView();
  if (onCursor) onCursor();
}

// Lists the lanes from top to bottom. A lane is {kind, channel, bit, name}: kind 0 is a channel's
// whole value, 1 one of its bits, 2 an event bit, 3 the stop mark and 4 validity. Lanes that
// belong to no channel carry -1, which the double click tests before it uses the number.
void Chart::buildLanes() {
  lanes_.clear();
  if (!log_.IsOpen()) return;
  for (int c = 0; c < log_.Channels(); ++c) {
    const ramlog::LogChannel& ch = log_.Layout().channels[size_t(c)];
    const QString name = QStringLiteral("%1 %2").arg(c).arg(ch.name.empty() ? hex(ch.address, 32) : QString::fromStdString(ch.name));
    if (!bits_[size_t(c)]) {
      lanes_.push_back({0, c, 0, name});
      continue;
    }
    // The highest bit comes first, so the lanes read from top to bottom as the number reads from
    // left to right.
    for (int b = log_.Bits(c) - 1; b >= 0; --b) lanes_.push_back({1, c, b, name + QStringLiteral(" [%1]").arg(b)});
  }
  if (log_.Layout().stopMarked) lanes_.push_back({3, -1, 0, Text(72)});
  lanes_.push_back({4, -1, 0, Text(73)});
  for (int n = 1; n <= 8; ++n) lanes_.push_back({2, -1, n - 1, Text(74).arg(n)});
  // The second group of eight events lies in bits 8 to 15: n = 1 gives bit 8.
  for (int n = 1; n <= 8; ++n) lanes_.push_back({2, -1, 7 + n, Text(75).arg(n)});
}

int Chart::Rows() const { return int(lanes_.size()); }
int Chart::VisibleRows() const { return std::max(1, (height() - kRuler) / kRow); }

void Chart::SetBits(int ch, bool bits) {
  if (ch < 0 || ch >= int(bits_.size())) return;
  bits_[size_t(ch)] = bits;
  buildLanes();
  update();
  if (onView) onView();
}

// Counts the samples that fit whole, and at least 1 so that paging and scrolling still move in a
// very narrow window. With 800 pixels beside the names, scale 128 gives 6 and scale 0.125 gives
// 6400.
uint64_t Chart::Visible() const {
  const int w = std::max(0, width() - kNames);
  return std::max<uint64_t>(1, uint64_t(w / Scale()));
}

// Inclusive index of the last whole sample in view. An empty log returns first_, as the
// subtraction would wrap below zero.
uint64_t Chart::Last() const {
  if (log_.Samples() == 0) return first_;
  return std::min<uint64_t>(first_ + Visible(), log_.Samples()) - 1;
}

// Limits the start so that the view ends at the last sample: with 10000 samples and 800 visible,
// 9200 is the highest start. A log that fits entirely starts at 0.
void Chart::SetFirst(uint64_t first) {
  const uint64_t n = log_.Samples(), v = Visible();
  first = n > v ? std::min(first, n - v) : 0;
  // An unchanged start ends here without a callback, so a scroll bar that reports the position
  // already shown causes no further work.
  if (first == first_) return;
  first_ = first;
  update();
  if (onView) onView();
}

// Takes an index beyond the end as the last sample. For a jump out of view with 800 samples
// visible, sample 1000 gives a view that starts at 800, if the log is long enough.
void Chart::SetCursor(uint64_t k) {
  if (log_.Samples() == 0) return;
  cursor_ = int64_t(std::min(k, log_.Samples() - 1));
  // Kept in view: a cursor off screen comes to the view's first quarter.
  if (uint64_t(cursor_) < first_ || uint64_t(cursor_) > Last())
    SetFirst(uint64_t(cursor_) > Visible() / 4 ? uint64_t(cursor_) - Visible() / 4 : 0);
  update();
  if (onCursor) onCursor();
}

void Chart::Zoom(bool in) {
  const int z = std::clamp(zoom_ + (in ? 1 : -1), 0, kZooms - 1);
  if (z == zoom_) return;
  // The cursor (else the view's first sample) stays where it is.
  const uint64_t anchor = cursor_ >= 0 ? uint64_t(cursor_) : first_;
  // Measured with the old scale, so it must be taken before zoom_ changes.
  const int x = xOf(anchor) - kNames;
  zoom_ = z;
  // The anchor's pixel distance, turned into samples at the new scale: 320 pixels from the edge
  // are 20 samples at 16 and 10 at 32. An anchor left of the view counts as distance 0 and becomes
  // the first sample.
  const uint64_t back = uint64_t(std::max(0, x) / Scale());
  const uint64_t n = log_.Samples(), v = Visible(), first = anchor > back ? anchor - back : 0;
  first_ = n > v ? std::min(first, n - v) : 0;
  update();
  if (onView) onView();
}

int Chart::sampleAt(int x) const { return int(double(x - kNames) / Scale()); }
// The difference is taken in signed numbers, as a sample left of the view must give an x below
// kNames and not a huge unsigned value.
int Chart::xOf(uint64_t k) const { return kNames + int(double(int64_t(k) - int64_t(first_)) * Scale()); }

// A new size changes how many samples and rows fit, while first_ stays; the owner must refit its
// scroll bars.
void Chart::resizeEvent(QResizeEvent*) { if (onView) onView(); }

void Chart::mousePressEvent(QMouseEvent* e) {
  if (e->position().x() < kNames || log_.Samples() == 0) return;
  SetCursor(first_ + uint64_t(std::max(0, sampleAt(int(e->position().x())))));
}

// On the names column only, switches a channel between one value lane and a lane for each bit.
// With top_ at 2, y = 60 gives (60 - 24) / 18 + 2 = lane 4.
void Chart::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->position().x() >= kNames) return;
  const int row = (int(e->position().y()) - kRuler) / kRow + top_;
  if (row >= 0 && row < int(lanes_.size()) && lanes_[size_t(row)].channel >= 0) {
    const int ch = lanes_[size_t(row)].channel;
    SetBits(ch, !bits_[size_t(ch)]);
  }
}

void Chart::keyPressEvent(QKeyEvent* e) {
  // Without a cursor the key goes to the base class, so that a parent widget can still use it.
  if (log_.Samples() == 0 || cursor_ < 0) return QWidget::keyPressEvent(e);
  const uint64_t k = uint64_t(cursor_), page = Visible(), last = log_.Samples() - 1;
  switch (e->key()) {
    case Qt::Key_Left: return SetCursor(k ? k - 1 : 0);
    case Qt::Key_Right: return SetCursor(std::min(k + 1, last));
    // Compared before subtracting, since k is unsigned and would wrap near the start of the log.
    case Qt::Key_PageUp: return SetCursor(k > page ? k - page : 0);
    case Qt::Key_PageDown: return SetCursor(std::min(k + page, last));
    case Qt::Key_Home: return SetCursor(0);
    case Qt::Key_End: return SetCursor(last);
    default: return QWidget::keyPressEvent(e);
  }
}

void Chart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, 0, kNames, height()), QColor(236, 236, 236));
  p.setPen(QColor(160, 160, 160));
  p.drawLine(kNames - 1, 0, kNames - 1, height());
  p.drawLine(0, kRuler - 1, width(), kRuler - 1);
  // Asked before any sample is read, so a log that has shrunk is not decoded; the empty frame
  // drawn so far stays.
  if (intact && !intact()) return;
  if (!log_.IsOpen() || log_.Samples() == 0) {
    p.setPen(Qt::black);
    for (int r = top_; r < int(lanes_.size()) && kRuler + (r - top_) * kRow < height(); ++r)
      p.drawText(QRect(4, kRuler + (r - top_) * kRow, kNames - 8, kRow), Qt::AlignVCenter, lanes_[size_t(r)].name);
    return;
  }
  // The samples on screen: one per column (x, sample).
  const double scale = Scale();
  const int columns = width() - kNames;
  std::vector<std::pair<int, Sample>> shown;
  // With a pixel or more to a sample, each sample on screen gets its own entry and is drawn step
  // pixels wide.
  if (scale >= 1) {
    // A last sample cut by the edge is drawn as far as it shows.
    const uint64_t end = std::min<uint64_t>(log_.Samples(), first_ + uint64_t(std::ceil(columns / scale)));
    for (uint64_t k = first_; k < end; ++k) shown.push_back({xOf(k), log_.At(k)});
  } else {
    for (int x = 0; x < columns; ++x) {
      // Picks one sample for the column and passes over those between: at scale 0.25, columns 0, 1
      // and 2 show samples 0, 4 and 8 after first_. A change that lies wholly between two picks
      // does not appear.
      const uint64_t k = first_ + uint64_t(x / scale);
      if (k >= log_.Samples()) break;
      shown.push_back({kNames + x, log_.At(k)});
    }
  }
  // Drawn width of one entry; below scale 1 the cast gives 0, so it is raised to one pixel.
  const int step = std::max(1, int(scale));
  // Time ruler: a tick with its time about every 120 pixels.
  p.setPen(Qt::black);
  p.drawText(QRect(4, 0, kNames - 8, kRuler), Qt::AlignVCenter, Text(71));
  // Counted in entries of shown: at 16 pixels a sample, 120 / 16 = 7, a tick every 112 pixels. At
  // 128 the division gives 0, so the lower limit of 1 keeps the loop moving.
  const size_t every = std::max<size_t>(1, size_t(120 / std::max(1, step)));
  for (size_t i = 0; i < shown.size(); i += every) {
    const int x = shown[i].first;
    p.drawLine(x, kRuler - 6, x, kRuler - 1);
    p.drawText(x + 2, kRuler - 8, QString::number(shown[i].second.time));
  }
  for (int r = top_; r < int(lanes_.size()); ++r) {
    const int y = kRuler + (r - top_) * kRow;
    if (y >= height()) break;
    const Lane& lane = lanes_[size_t(r)];
    p.setPen(Qt::black);
    p.drawText(QRect(4, y, kNames - 8, kRow), Qt::AlignVCenter, lane.name);
    p.setPen(QColor(230, 230, 230));
    p.drawLine(kNames, y + kRow - 1, width(), y + kRow - 1);
    const int hi = y + 3, lo = y + kRow - 4;
    if (lane.kind == 0) {
      const int bits = log_.Bits(lane.channel);
      // Joins neighbouring entries with the same value into one box from i up to j. Invalid
      // entries join whatever their values hold.
      size_t i = 0;
      while (i < shown.size()) {
        size_t j = i + 1;
        const Sample& a = shown[i].second;
        while (j < shown.size() && shown[j].second.valid == a.valid && (!a.valid || shown[j].second.values[size_t(lane.channel)] == a.values[size_t(lane.channel)])) ++j;
        // A run ends where the next one starts; the last run has no successor and ends one step
        // past its own last entry.
        const int x0 = shown[i].first, x1 = j < shown.size() ? shown[j].first : shown.back().first + step;
        if (!a.valid) {
          p.fillRect(QRect(x0, hi, x1 - x0, lo - hi), QColor(210, 210, 210));
        } else {
          p.setPen(QColor(0, 110, 0));
          // Width of the slanted ends, at most 2 pixels. A run 1 pixel wide gives 0, so the ends
          // become upright and do not cross.
          const int e = std::min(2, (x1 - x0) / 2);
          p.drawLine(x0 + e, hi, x1 - e, hi);
          p.drawLine(x0 + e, lo, x1 - e, lo);
          p.drawLine(x0, (hi + lo) / 2, x0 + e, hi), p.drawLine(x0, (hi + lo) / 2, x0 + e, lo);
          p.drawLine(x1 - e, hi, x1, (hi + lo) / 2), p.drawLine(x1 - e, lo, x1, (hi + lo) / 2);
          const QString t = hex(a.values[size_t(lane.channel)], bits);
          // The value is written only where it fits with 6 pixels to spare; narrower boxes stay
          // without text.
          if (p.fontMetrics().horizontalAdvance(t) + 6 < x1 - x0) {
            p.setPen(Qt::black);
            p.drawText(QRect(x0, y, x1 - x0, kRow), Qt::AlignCenter, t);
          }
        }
        i = j;
      }
      continue;
    }
    // A one-bit lane.
    auto level = [&](const Sample& s) -> int {
      // Gives 1 or 0 for the level, and -1 where an invalid sample leaves the bit unknown, which
      // is painted grey. The stop and validity lanes have a level even for an invalid sample.
      switch (lane.kind) {
        case 1: return s.valid ? int(s.values[size_t(lane.channel)] >> lane.bit & 1) : -1;
        case 2: return s.valid ? int(s.events >> lane.bit & 1) : -1;
        case 3: return s.stop > 0 ? 1 : 0;
        default: return s.valid;
      }
    };
    // Below zero there is no known level before this one, so no edge is drawn at the first entry
    // or right after a grey stretch.
    int previous = -2;
    for (const auto& [x, s] : shown) {
      const int v = level(s);
      if (v < 0) {
        p.fillRect(QRect(x, hi, step, lo - hi), QColor(210, 210, 210));
      } else {
        const QColor ink = lane.kind == 2 ? QColor(0, 0, 170) : QColor(0, 110, 0);
        // A set bit is filled below its line, so a lane reads at a glance.
        if (v) p.fillRect(QRect(x, hi, step, lo - hi), lane.kind == 2 ? QColor(215, 225, 255) : QColor(215, 240, 215));
        p.setPen(ink);
        if (previous >= 0 && previous != v) p.drawLine(x, hi, x, lo);
        p.drawLine(x, v ? hi : lo, x + step, v ? hi : lo);
      }
      previous = v;
    }
  }
  if (cursor_ >= 0 && uint64_t(cursor_) >= first_ && uint64_t(cursor_) <= Last()) {
    p.setPen(QPen(Qt::red, 1));
    // The middle of the sample's width, so at scale 16 the line stands 8 pixels in and not on the
    // border with the previous sample.
    const int x = xOf(uint64_t(cursor_)) + step / 2;
    p.drawLine(x, 0, x, height());
  }
}

}  // namespace ramlens
