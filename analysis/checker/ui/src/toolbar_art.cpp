// The toolbar pictures of chkview's frame (toolbars 102, 107 and 103),
// drawn in code: 16 x 16 pictures made of a few shapes each, so that the
// buttons read at a glance. A command without a picture gets none (its
// button shows its text).
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

#include "kzchkui/frame_extras.h"

namespace kzchkui {

namespace {

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kFolder(240, 200, 80);
const QColor kFolderEdge(128, 96, 0);
const QColor kProject(80, 120, 200);
const QColor kCheck(20, 140, 60);
const QColor kCompile(40, 80, 200);
const QColor kStop(200, 40, 40);

// A page with a folded corner and text lines.
void page(QPainter& p, int x, int y, const QColor& lines = QColor(110, 110, 110)) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 7, y), QPoint(x + 10, y + 3), QPoint(x + 10, y + 13),
                          QPoint(x, y + 13)}));
  p.drawLine(x + 7, y, x + 7, y + 3);
  p.drawLine(x + 7, y + 3, x + 10, y + 3);
  p.setPen(lines);
  for (int ly = y + 6; ly < y + 12; ly += 2) p.drawLine(x + 2, ly, x + 8, ly);
}

// An open folder.
void folder(QPainter& p) {
  p.setPen(kFolderEdge);
  p.setBrush(kFolder);
  p.drawRect(1, 4, 12, 9);
  p.drawRect(1, 2, 5, 2);
  p.setBrush(QColor(255, 230, 140));
  p.drawPolygon(QPolygon({QPoint(4, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
}

// A small project box in the corner.
void project_mark(QPainter& p, int x, int y) {
  p.setPen(kInk);
  p.setBrush(kProject);
  p.drawRect(x, y, 6, 6);
  p.fillRect(x + 1, y + 1, 5, 2, kPaper);
}

// A star in the corner: something new.
void new_mark(QPainter& p) {
  p.setPen(QPen(QColor(230, 170, 0), 1));
  p.drawLine(12, 0, 12, 6);
  p.drawLine(9, 3, 15, 3);
  p.drawLine(10, 1, 14, 5);
  p.drawLine(14, 1, 10, 5);
}

// A tick (check) of a colour, from (x, y) as its elbow.
void tick(QPainter& p, int x, int y, const QColor& c) {
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygon({QPoint(x - 3, y - 3), QPoint(x, y), QPoint(x + 6, y - 6)}));
}

// A gear-like compile mark: a square wheel with a hole.
void wheel(QPainter& p, int cx, int cy, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(cx - 4, cy - 1, 9, 3);
  p.drawRect(cx - 1, cy - 4, 3, 9);
  p.drawEllipse(QPoint(cx, cy), 3, 3);
  p.setBrush(kPaper);
  p.drawEllipse(QPoint(cx, cy), 1, 1);
}

void stop_sign(QPainter& p, int cx, int cy) {
  p.setPen(QPen(QColor(120, 0, 0), 1));
  p.setBrush(kStop);
  p.drawEllipse(QPoint(cx, cy), 5, 5);
  p.fillRect(cx - 3, cy - 1, 7, 2, kPaper);
}

// Several pages behind each other: all sources.
void pages(QPainter& p) {
  page(p, 4, 0);
  page(p, 1, 2);
}

// A list of message rows, one of them picked out.
void rows(QPainter& p, int picked, const QColor& pick) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(0, 1, 13, 13);
  for (int r = 0; r < 4; ++r) {
    const int y = 3 + r * 3;
    if (r == picked) p.fillRect(1, y - 1, 12, 3, pick);
    p.setPen(r == picked ? kPaper : QColor(110, 110, 110));
    p.drawLine(2, y, 11, y);
  }
}

QPixmap draw(uint32_t id) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (id) {
    case 32864:  // new checker project
      project_mark(p, 1, 8);
      page(p, 5, 2);
      new_mark(p);
      break;
    case 32865:  // open checker project
      folder(p);
      project_mark(p, 9, 0);
      break;
    case 57600:  // new source
      page(p, 2, 2);
      new_mark(p);
      break;
    case 57601:  // open source
      folder(p);
      break;
    case 32802:  // checker options: a page with a tick and a slider
      page(p, 0, 1);
      p.setPen(kInk);
      p.drawLine(11, 12, 15, 12);
      p.fillRect(12, 10, 2, 5, kInk);
      tick(p, 6, 11, kCheck);
      break;
    case 32808:  // compiler options
      page(p, 0, 1);
      p.setPen(kInk);
      p.drawLine(11, 12, 15, 12);
      p.fillRect(12, 10, 2, 5, kInk);
      wheel(p, 6, 9, kCompile);
      break;
    case 32800:  // check the active source
      page(p, 1, 1);
      tick(p, 10, 13, kCheck);
      break;
    case 32801:  // check all sources
      pages(p);
      tick(p, 10, 14, kCheck);
      break;
    case 32803:  // check the marked files: the marked page is filled
      page(p, 1, 1, kPaper);
      p.fillRect(2, 5, 8, 8, kProject);
      tick(p, 10, 14, kCheck);
      break;
    case 32804:  // stop the check
      tick(p, 5, 8, kCheck);
      stop_sign(p, 10, 10);
      break;
    case 32806:  // compile the active source
      page(p, 1, 1);
      wheel(p, 11, 11, kCompile);
      break;
    case 32807:  // compile all sources
      pages(p);
      wheel(p, 11, 11, kCompile);
      break;
    case 32809:  // compile the marked files
      page(p, 1, 1, kPaper);
      p.fillRect(2, 5, 8, 8, kProject);
      wheel(p, 11, 11, kCompile);
      break;
    case 32810:  // stop the compile
      wheel(p, 5, 5, kCompile);
      stop_sign(p, 10, 10);
      break;
    case 32911: {  // header check: a page marked "h"
      page(p, 1, 1);
      p.setPen(QPen(kCompile, 2));
      p.drawLine(11, 5, 11, 14);
      p.drawLine(11, 10, 14, 10);
      p.drawLine(14, 10, 14, 14);
      tick(p, 6, 13, kCheck);
      break;
    }
    case 32905:  // show all messages
      rows(p, -1, kProject);
      p.setPen(QPen(kCheck, 2));
      p.drawLine(14, 2, 14, 14);
      break;
    case 32906:  // only this message
      rows(p, 1, kProject);
      p.setPen(QPen(kProject, 2));
      p.drawLine(14, 4, 14, 7);
      break;
    case 32907:  // hide this message: the picked row struck through
      rows(p, 2, QColor(170, 170, 170));
      p.setPen(QPen(kStop, 2));
      p.drawLine(1, 14, 15, 2);
      break;
    case 32845: {  // message help: a question mark in a bubble
      p.setPen(kInk);
      p.setBrush(QColor(255, 250, 200));
      p.drawEllipse(1, 1, 13, 12);
      QFont f = p.font();
      f.setPixelSize(11);
      f.setBold(true);
      p.setFont(f);
      p.setPen(kCompile);
      p.drawText(QRect(1, 1, 14, 12), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case 32805:  // clear the log: lines and an eraser
      p.setPen(kInk);
      p.setBrush(kPaper);
      p.drawRect(0, 0, 11, 12);
      p.setPen(QColor(110, 110, 110));
      for (int y = 3; y < 11; y += 2) p.drawLine(2, y, 9, y);
      p.setPen(kInk);
      p.setBrush(QColor(230, 120, 150));
      p.drawPolygon(QPolygon({QPoint(7, 12), QPoint(12, 7), QPoint(15, 10), QPoint(10, 15)}));
      break;
    default:
      return QPixmap();
  }
  return pm;
}

}  // namespace

QIcon ToolbarImage(uint32_t id) {
  // Kept for the life of the process (never destroyed after the toolkit).
  static std::map<uint32_t, QIcon>& icons = *new std::map<uint32_t, QIcon>;
  auto it = icons.find(id);
  if (it == icons.end()) {
    const QPixmap pm = draw(id);
    it = icons.emplace(id, pm.isNull() ? QIcon() : QIcon(pm)).first;
  }
  return it->second;
}

}  // namespace kzchkui
