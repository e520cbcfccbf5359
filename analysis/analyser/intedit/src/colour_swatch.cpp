// The swatch's face.
#include "kzanaintedit/colour_swatch.h"

#include <QPainter>

namespace kzanaintedit {

// Fills the whole widget with color, unpacked from 0x00BBGGRR; the rectangle shrinks by one
// because the pen adds a pixel right and below.
void CColorSwatchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor c(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                 static_cast<int>((color >> 16) & 0xFF));
  p.setPen(QPen(c, 1));
  p.setBrush(c);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kzanaintedit
