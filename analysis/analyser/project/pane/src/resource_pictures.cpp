// The interface's resource pictures, drawn: the project tree's file icons
// as a coloured square with its letter, and the call tree's bitmaps as
// function boxes with their kind's letter, the external box with its
// slash, the boxes with the arrow back into themselves and the tree of
// the top item. The strokes are
// drawn pixel by pixel (no font), so a picture looks the same everywhere.
#include "kzanalyser/resource_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

namespace kzanalyser {

namespace {

const QColor kInk(48, 48, 48);  // not black: black is the bitmaps' mask
const QColor kPaper(255, 255, 255);
const QColor kCBlue(40, 90, 200);
const QColor kCppGreen(30, 140, 70);
const QColor kTeal(0, 128, 128);
const QColor kGrey(128, 128, 128);
const QColor kRecursionRed(200, 40, 40);
const QColor kTreeYellow(230, 180, 40);

// The icons of the project tree: a coloured square with its letter; a
// marked form is drawn inverted.
QIcon file_icon(int id) {
  struct Look {
    int id;
    QColor colour;
    const char* letter;
    bool marked;
  };
  static const Look looks[] = {
      {511, QColor(230, 180, 40), "-", false}, {512, QColor(230, 180, 40), "+", false},
      {500, QColor(40, 90, 200), "C", false},  {501, QColor(40, 90, 200), "++", false},
      {503, QColor(120, 120, 120), "F", false}, {505, QColor(120, 120, 120), "?", false},
      {520, QColor(30, 140, 70), "H", false},  {510, QColor(130, 60, 160), "P", false},
      {506, QColor(40, 90, 200), "C", true},   {507, QColor(40, 90, 200), "++", true},
      {508, QColor(120, 120, 120), "F", true}, {515, QColor(120, 120, 120), "?", true},
      {519, QColor(30, 140, 70), "H", true},   {522, QColor(130, 60, 160), "S", false},
      {504, QColor(180, 80, 40), "S", false},  {509, QColor(180, 80, 40), "S", true},
  };
  for (const Look& l : looks) {
    if (l.id != id) continue;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(l.letter[1] ? 9 : 11);
    f.setBold(true);
    p.setFont(f);
    if (l.marked) {
      p.fillRect(QRect(1, 1, 14, 14), l.colour);
      p.setPen(Qt::white);
    } else {
      p.setPen(l.colour);
      p.drawRect(QRect(1, 1, 13, 13));
    }
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QString::fromLatin1(l.letter));
    return QIcon(pm);
  }
  return {};
}

// Letters of 5 x 7 pixels with their top left at (x, y).
void letter_c(QPainter& p, int x, int y) {
  p.drawPolyline(QPolygon({QPoint(x + 4, y), QPoint(x + 1, y), QPoint(x, y + 1), QPoint(x, y + 5), QPoint(x + 1, y + 6),
                           QPoint(x + 4, y + 6)}));
}
void letter_b(QPainter& p, int x, int y) {
  p.drawLine(x, y, x, y + 6);
  p.drawPolyline(QPolygon({QPoint(x, y), QPoint(x + 3, y), QPoint(x + 4, y + 1), QPoint(x + 4, y + 2), QPoint(x + 3, y + 3),
                           QPoint(x, y + 3)}));
  p.drawPolyline(QPolygon({QPoint(x + 3, y + 3), QPoint(x + 4, y + 4), QPoint(x + 4, y + 5), QPoint(x + 3, y + 6),
                           QPoint(x, y + 6)}));
}
void letter_f(QPainter& p, int x, int y) {
  p.drawPolyline(QPolygon({QPoint(x + 4, y), QPoint(x + 2, y), QPoint(x + 1, y + 1), QPoint(x + 1, y + 6)}));
  p.drawLine(x, y + 3, x + 3, y + 3);
}
// A plus of 3 x 3 pixels around (x, y).
void plus(QPainter& p, int x, int y) {
  p.drawLine(x - 1, y, x + 1, y);
  p.drawLine(x, y - 1, x, y + 1);
}

// A function box: filled with its kind's colour, or white with a grey
// outline (dashed for an external function).
void function_box(QPainter& p, const QRect& r, const QColor& fill, bool dashed = false) {
  p.setPen(QPen(fill == kPaper ? kGrey : fill.darker(140), 1, dashed ? Qt::DashLine : Qt::SolidLine));
  p.setBrush(fill);
  p.drawRect(r);
}

// A small function box with an arrow that leaves its top and comes back
// into its right side: a call back into itself.
void recursion(QPainter& p, const QColor& box, const QColor& arrow) {
  function_box(p, QRect(1, 5, 8, 9), box);
  p.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygon({QPoint(5, 4), QPoint(5, 1), QPoint(13, 1), QPoint(13, 6)}));
  // The head, its tip at (10, 9) against the box.
  p.setPen(QPen(arrow, 1));
  for (int k = 0; k < 5; ++k) p.drawLine(10 + k, 9 - k, 10 + k, 9 + k);
}

void draw_call_tree_bitmap(QPainter& p, int id) {
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect box(1, 2, 13, 11);
  switch (id) {
    case 301:  // an external function: an outlined dashed box, slashed
      function_box(p, box, kPaper, true);
      p.setPen(QPen(kRecursionRed, 2));
      p.drawLine(4, 11, 11, 4);
      break;
    case 302:  // the box marked "B"
      function_box(p, box, kTeal);
      p.setPen(kPaper);
      letter_b(p, 6, 4);
      break;
    case 303:  // a defined C function
      function_box(p, box, kCBlue);
      p.setPen(kPaper);
      letter_c(p, 5, 4);
      break;
    case 304:  // a function neither defined nor external
      function_box(p, box, kPaper);
      p.setPen(kGrey);
      letter_f(p, 5, 4);
      break;
    case 306:  // a call back into a defined function
      recursion(p, kCBlue, kRecursionRed);
      p.setPen(kPaper);
      letter_c(p, 3, 6);
      break;
    case 307:  // a call back into a function that is not defined
      recursion(p, kPaper, kGrey);
      p.setPen(kGrey);
      letter_f(p, 2, 6);
      break;
    case 308:  // the top item: a tree of calls
      p.setPen(kInk);
      p.drawLine(3, 6, 3, 12);
      p.drawLine(3, 8, 8, 8);
      p.drawLine(3, 12, 8, 12);
      function_box(p, QRect(0, 1, 6, 4), kTreeYellow);
      function_box(p, QRect(8, 6, 6, 4), kCBlue);
      function_box(p, QRect(8, 10, 6, 4), kCBlue);
      break;
    case 310:  // a defined C++ function
      function_box(p, box, kCppGreen);
      p.setPen(kPaper);
      letter_c(p, 2, 4);
      plus(p, 9, 7);
      plus(p, 12, 7);
      break;
    default: break;
  }
}

}  // namespace

QPixmap CallTreeBitmap(int id) {
  // 305 is in the resources but no image takes it, and 309 is none.
  if (id < 301 || id > 310 || id == 305 || id == 309) return {};
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  draw_call_tree_bitmap(p, id);
  return pm;
}

QIcon ResourceIcon(int id) {
  if (const QPixmap bitmap = CallTreeBitmap(id); !bitmap.isNull()) return QIcon(bitmap);
  return file_icon(id);
}

}  // namespace kzanalyser
