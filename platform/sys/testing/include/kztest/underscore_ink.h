// The ink of a lone '_' below its character cell, for the tests of the
// windows that paint rows of text (header only, for the tests that link
// Qt): some fonts draw the underscore under the descent that sets the cell
// height, where the next row's background must not cover it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <vector>

namespace underscore_ink {

// Where a '_' drawn on the baseline of a cell (top-left corner 0,0, height
// the font's height) has ink at or below the cell's bottom.
inline std::vector<QPoint> BelowCell(const QFont& font) {
  const QFontMetrics m(font);
  const int cw = std::max(1, m.horizontalAdvance(QLatin1Char('_'))), ch = std::max(1, m.height());
  QImage ref(2 * cw, 3 * ch, QImage::Format_RGB32);
  ref.fill(Qt::white);
  {
    QPainter p(&ref);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, m.ascent(), QStringLiteral("_"));
  }
  std::vector<QPoint> ink;
  int left = ref.width(), right = -1;
  for (int y = ch; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x)
      if (qGray(ref.pixel(x, y)) < 96) {
        ink.emplace_back(x, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  // Not the bar's two ends, which a text drawn at a fractional position
  // may shift by a pixel.
  std::erase_if(ink, [&](const QPoint& p) { return p.x() == left || p.x() == right; });
  return ink;
}

// The font in the first point size from 8 to 20 whose underscore has ink
// below its cell; the font unchanged when there is none.
inline QFont FirstSizeReachingBelow(QFont font) {
  for (int points = 8; points <= 20; ++points) {
    QFont f = font;
    f.setPointSize(points);
    if (!BelowCell(f).empty()) return f;
  }
  return font;
}

// How many of the ink points of an underscore whose cell's top-left corner
// lies at (x, top) of the picture are not dark there; -1 when one lies
// outside the picture.
inline int Missing(const QImage& shot, const std::vector<QPoint>& ink, int x, int top) {
  int missing = 0;
  for (const QPoint& at : ink) {
    const QPoint pixel(x + at.x(), top + at.y());
    if (!shot.rect().contains(pixel)) return -1;
    if (qGray(shot.pixel(pixel)) >= 160) ++missing;
  }
  return missing;
}

// How many of those ink points show exactly the colour of a background
// painted over them (a background whose colour is dark too); -1 as above.
inline int Covered(const QImage& shot, const std::vector<QPoint>& ink, int x, int top, QColor background) {
  int covered = 0;
  for (const QPoint& at : ink) {
    const QPoint pixel(x + at.x(), top + at.y());
    if (!shot.rect().contains(pixel)) return -1;
    if (shot.pixelColor(pixel).rgb() == background.rgb()) ++covered;
  }
  return covered;
}

}  // namespace underscore_ink
