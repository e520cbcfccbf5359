// The 16 x 15 button images of the common and find toolbars, drawn as
// small pictures: pages, folders, a disk, scissors, arrows, error marks,
// bars, binoculars and bookmarks.
#include "bars/toolimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace kzcmn {

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kFold(0xC0, 0xC0, 0xC0);
const QColor kFolder(0xF0, 0xC8, 0x40);
const QColor kFolderEdge(0x80, 0x60, 0x00);
const QColor kBlue(0x20, 0x40, 0xB0);
const QColor kRed(0xD0, 0x20, 0x20);
const QColor kGreen(0x20, 0x90, 0x30);
const QColor kCyan(0x20, 0xA0, 0xC0);
const QColor kGrey(0x80, 0x80, 0x80);
constexpr int kImageWidth = 16, kImageHeight = 15;

// A page with a folded corner at (x, y), w x h.
void page(QPainter& p, int x, int y, int w, int h) {
  QPolygon outline;
  outline << QPoint(x, y) << QPoint(x + w - 4, y) << QPoint(x + w, y + 4) << QPoint(x + w, y + h)
          << QPoint(x, y + h);
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawPolygon(outline);
  p.setBrush(kFold);
  QPolygon fold;
  fold << QPoint(x + w - 4, y) << QPoint(x + w - 4, y + 4) << QPoint(x + w, y + 4);
  p.drawPolygon(fold);
}

void lines(QPainter& p, int x, int y, int w, int n) {
  p.setPen(kGrey);
  for (int i = 0; i < n; ++i) p.drawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void folder(QPainter& p, int x, int y) {
  p.setPen(kFolderEdge);
  p.setBrush(kFolder);
  p.drawRect(x, y, 5, 2);
  p.drawRect(x, y + 2, 12, 8);
}

// A filled arrow from (x1, y) to (x2, y), head at x2.
void arrow_h(QPainter& p, int x1, int x2, int y, const QColor& c) {
  p.setPen(c);
  p.setBrush(c);
  const int dir = x2 > x1 ? 1 : -1;
  p.drawLine(x1, y, x2 - 3 * dir, y);
  p.drawLine(x1, y + 1, x2 - 3 * dir, y + 1);
  QPolygon head;
  head << QPoint(x2, y) << QPoint(x2 - 4 * dir, y - 4) << QPoint(x2 - 4 * dir, y + 5) << QPoint(x2, y + 1);
  p.drawPolygon(head);
}

void arrow_v(QPainter& p, int x, int y1, int y2, const QColor& c) {
  p.setPen(c);
  p.setBrush(c);
  const int dir = y2 > y1 ? 1 : -1;
  p.drawLine(x, y1, x, y2 - 3 * dir);
  p.drawLine(x + 1, y1, x + 1, y2 - 3 * dir);
  QPolygon head;
  head << QPoint(x, y2) << QPoint(x - 4, y2 - 4 * dir) << QPoint(x + 5, y2 - 4 * dir) << QPoint(x + 1, y2);
  p.drawPolygon(head);
}

// A curved undo (left) or redo (right) arrow.
void turn(QPainter& p, bool left) {
  QPainterPath path;
  if (left) {
    path.moveTo(13, 12);
    path.cubicTo(14, 4, 8, 3, 4, 6);
  } else {
    path.moveTo(2, 12);
    path.cubicTo(1, 4, 7, 3, 11, 6);
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(kBlue);
  p.setBrush(kBlue);
  QPolygon head;
  if (left)
    head << QPoint(1, 7) << QPoint(6, 2) << QPoint(7, 9);
  else
    head << QPoint(14, 7) << QPoint(9, 2) << QPoint(8, 9);
  p.drawPolygon(head);
  p.setRenderHint(QPainter::Antialiasing, false);
}

// A small red error mark (a cross in a circle) at (x, y).
void error_mark(QPainter& p, int x, int y) {
  p.setPen(kRed);
  p.setBrush(kRed);
  p.drawEllipse(x, y, 6, 6);
  p.setPen(kPaper);
  p.drawLine(x + 2, y + 2, x + 4, y + 4);
  p.drawLine(x + 4, y + 2, x + 2, y + 4);
}

// A window with a docked bar at its left (project) or bottom (output).
void window(QPainter& p, bool left_bar, bool hollow) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(0, 1, 15, 13);
  p.fillRect(1, 2, 14, 2, kBlue);
  const QColor bar = hollow ? kFold : kCyan;
  if (left_bar)
    p.fillRect(1, 4, 5, 10, bar);
  else
    p.fillRect(1, 10, 14, 4, bar);
}

// Binoculars.
void binoculars(QPainter& p, int x, int y) {
  p.setPen(kInk);
  p.setBrush(kInk);
  p.drawRect(x, y + 3, 3, 6);
  p.drawRect(x + 6, y + 3, 3, 6);
  p.drawRect(x + 3, y + 4, 3, 2);
  p.setBrush(kCyan);
  p.drawEllipse(x, y + 7, 3, 3);
  p.drawEllipse(x + 6, y + 7, 3, 3);
}

// A bookmark: a blue ribbon at (x, y).
void bookmark(QPainter& p, int x, int y, const QColor& c = kCyan) {
  QPolygon r;
  r << QPoint(x, y) << QPoint(x + 5, y) << QPoint(x + 5, y + 8) << QPoint(x + 2, y + 5) << QPoint(x, y + 8);
  p.setPen(kBlue);
  p.setBrush(c);
  p.drawPolygon(r);
}

}  // namespace

namespace {

// One image at the painter's origin.
void draw_image(QPainter& p, uint32_t id) {
  switch (id) {
    case 36145:  // new
      page(p, 3, 1, 10, 13);
      p.setPen(QColor(0xE0, 0xB0, 0x00));
      p.drawLine(1, 1, 4, 4);
      p.drawLine(4, 1, 1, 4);
      break;
    case 36144:  // open
      folder(p, 1, 3);
      arrow_v(p, 11, 8, 1, kGreen);
      break;
    case 36143:  // save: a disk
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawRect(1, 1, 13, 13);
      p.fillRect(4, 2, 8, 5, kPaper);
      p.fillRect(4, 10, 8, 4, kFold);
      p.fillRect(9, 11, 2, 2, kInk);
      break;
    case 36121:  // cut: scissors
      p.setPen(kInk);
      p.drawLine(4, 1, 10, 9);
      p.drawLine(11, 1, 5, 9);
      p.setPen(QPen(kBlue, 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(2, 9, 4, 4);
      p.drawEllipse(9, 9, 4, 4);
      break;
    case 36122:  // copy: two pages
      page(p, 1, 1, 8, 9);
      page(p, 6, 5, 8, 9);
      lines(p, 8, 9, 4, 3);
      break;
    case 36123:  // paste: a clipboard with a page
      p.setPen(kFolderEdge);
      p.setBrush(QColor(0xB0, 0x80, 0x40));
      p.drawRect(1, 2, 10, 12);
      p.fillRect(4, 1, 4, 3, kGrey);
      page(p, 6, 6, 8, 8);
      break;
    case 36125: turn(p, true); break;   // undo
    case 36126: turn(p, false); break;  // redo
    case 36138:                         // next error
      lines(p, 1, 3, 8, 5);
      error_mark(p, 9, 0);
      arrow_v(p, 11, 8, 14, kBlue);
      break;
    case 36139:  // previous error
      lines(p, 1, 3, 8, 5);
      error_mark(p, 9, 8);
      arrow_v(p, 11, 7, 1, kBlue);
      break;
    case 36136:  // first error
      p.fillRect(1, 1, 14, 2, kInk);
      error_mark(p, 1, 6);
      arrow_v(p, 11, 13, 4, kBlue);
      break;
    case 36137:  // last error
      p.fillRect(1, 12, 14, 2, kInk);
      error_mark(p, 1, 3);
      arrow_v(p, 11, 1, 10, kBlue);
      break;
    case 36105: window(p, true, true); arrow_h(p, 11, 4, 7, kRed); break;    // project bar docking
    case 36104: window(p, false, true); arrow_v(p, 7, 4, 12, kRed); break;   // output bar docking
    case 36106: window(p, true, false); break;                               // project bar visibility
    case 36107: window(p, false, false); break;                              // output bar visibility
    case 36170: binoculars(p, 0, 0); arrow_h(p, 10, 15, 4, kBlue); break;    // find next
    case 36171: binoculars(p, 6, 0); arrow_h(p, 5, 0, 4, kBlue); break;      // find previous
    case 36168:                                                              // find in files
      folder(p, 0, 1);
      binoculars(p, 6, 4);
      break;
    case 36162:  // bookmark set
      lines(p, 1, 3, 13, 6);
      bookmark(p, 5, 3);
      break;
    case 36163: bookmark(p, 1, 3); arrow_v(p, 11, 2, 13, kBlue); break;     // next bookmark
    case 36164: bookmark(p, 1, 3); arrow_v(p, 11, 13, 2, kBlue); break;     // previous bookmark
    case 36165:                                                              // next in window
      page(p, 0, 0, 9, 14);
      bookmark(p, 2, 2);
      arrow_v(p, 12, 3, 14, kBlue);
      break;
    case 36166:  // previous in window
      page(p, 0, 0, 9, 14);
      bookmark(p, 2, 5);
      arrow_v(p, 12, 13, 2, kBlue);
      break;
    case 36167:  // clear bookmarks in window
      page(p, 0, 0, 9, 14);
      bookmark(p, 2, 2);
      p.setPen(QPen(kRed, 2));
      p.drawLine(9, 7, 14, 13);
      p.drawLine(14, 7, 9, 13);
      break;
    default:
      p.setPen(kInk);
      p.setBrush(kFold);
      p.drawRect(2, 2, 11, 10);
      break;
  }
}

}  // namespace

// All the images are drawn side by side into one strip with one painter (a
// painter per image costs more than the drawing), each clipped to its cell
// and starting from the painter's defaults, then cut apart.
QHash<uint32_t, QIcon> toolbar_images(const std::vector<uint32_t>& ids) {
  QHash<uint32_t, QIcon> icons;
  if (ids.empty()) return icons;
  QPixmap strip(kImageWidth * static_cast<int>(ids.size()), kImageHeight);
  strip.fill(Qt::transparent);
  {
    QPainter p(&strip);
    for (size_t i = 0; i < ids.size(); ++i) {
      const int x = kImageWidth * static_cast<int>(i);
      p.save();
      p.setClipRect(x, 0, kImageWidth, kImageHeight);
      p.translate(x, 0);
      draw_image(p, ids[i]);
      p.restore();
    }
  }
  for (size_t i = 0; i < ids.size(); ++i)
    icons.insert(ids[i], QIcon(strip.copy(kImageWidth * static_cast<int>(i), 0, kImageWidth, kImageHeight)));
  return icons;
}

}  // namespace kzcmn
