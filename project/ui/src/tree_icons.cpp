// The project tree's icon table: what each of the 39 icons says of its
// item (kind bit, file kind, state, the mark of the listing, container),
// and the icons themselves, drawn in code, for every tree of the module.
#include <QPainter>

#include "prjtree.h"

namespace kzprjmod {
namespace {

// Icon: kind bit, file kind, state, mark, container.
const IconInfo kIcons[kIconCount] = {
    {2, 10, 0, nullptr, true},           // 0 project
    {8, 17, 0, nullptr, true},           // 1 folder, closed
    {8, 17, 0, nullptr, true},           // 2 folder, open
    {32, 1, 0, "( C )", false},          // 3
    {128, 2, 0, "( A )", false},         // 4
    {2048, 16, 0, "(H  )", false},       // 5
    {16384, 8, 0, "(Kc )", false},       // 6
    {512, 5, 0, "( L )", false},         // 7
    {256, 3, 0, "( O )", false},         // 8
    {1024, 4, 0, "( R )", false},        // 9
    {8192, 6, 0, "(  )", false},         // 10
    {32, 1, 1, "( C#)", false},          // 11
    {128, 2, 1, "( A#)", false},         // 12
    {0, 0, 0, nullptr, false},           // 13
    {64, 14, 0, "( C+ )", false},        // 14
    {64, 14, 1, "( C+#)", false},        // 15
    {32768, 15, 0, "(SI )", false},      // 16
    {65536, 15, 1, "(SI#)", false},      // 17
    {32768, 15, 0, "(EM )", false},      // 18
    {65536, 15, 1, "(EM#)", false},      // 19
    {32768, 15, 0, "(MO )", false},      // 20
    {65536, 15, 1, "(MO#)", false},      // 21
    {32768, 15, 0, "(NO )", false},      // 22
    {65536, 15, 1, "(NO#)", false},      // 23
    {1, 19, 0, nullptr, true},           // 24 workspace
    {4, 0, 0, "(SP )", true},            // 25 sub-project reference
    {16, 17, 0, nullptr, true},          // 26 special folder, closed
    {16, 17, 0, nullptr, true},          // 27 special folder, open
    {32, 1, 2, "(~C )", false},          // 28
    {32, 1, 3, "(~C#)", false},          // 29
    {64, 14, 2, "(~C+ )", false},        // 30
    {64, 14, 3, "(~C+#)", false},        // 31
    {128, 2, 2, "(~A )", false},         // 32
    {128, 2, 3, "(~A#)", false},         // 33
    {512, 5, 2, "(~L )", false},         // 34
    {256, 3, 2, "(~O )", false},         // 35
    {1024, 4, 2, "(~R )", false},        // 36
    {2048, 16, 1, "(H| )", false},       // 37
    {4096, 9, 0, "(I )", false},         // 38
};
// What IconAt answers for an index outside the table: no kind, no mark and no container, the same
// contents as row 13.
const IconInfo kNoIcon = {0, 0, 0, nullptr, false};

}  // namespace

// An index below 0 or from 39 up gets kNoIcon, so callers may use the reference without a check of
// their own.
const IconInfo& IconAt(int icon) { return icon >= 0 && icon < kIconCount ? kIcons[icon] : kNoIcon; }

// Draws the icons side by side in 16 x 16 cells, icon i starting at x = 16 * i, so 39 icons make a
// strip 624 pixels wide. The folders, the boxes and the page table together cover each index once;
// a new icon needs its row in kIcons and its drawing here.
QPixmap TreeIconStrip() {
  QPixmap strip(16 * kIconCount, 16);
  // Pure green is the ground colour that TreeIcon turns transparent. A drawing that used exactly
  // this colour would get holes.
  strip.fill(QColor(0, 255, 0));
  QPainter p(&strip);
  // Smoothed edges would mix the outline with the green ground; such pixels no longer match the
  // mask colour and would stay as a greenish fringe.
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont f = p.font();
  f.setPixelSize(7);
  f.setBold(true);
  p.setFont(f);
  // One file page with a folded corner in the cell that starts at x. The order matters: the label
  // goes on the filled page, then the red mark at the lower left, and the cross last so that it
  // lies over everything.
  auto page = [&](int x, QColor fill, const QString& label, bool crossed, bool marked) {
    p.setPen(Qt::black);
    p.setBrush(fill);
    QPolygon poly({QPoint(x + 3, 1), QPoint(x + 10, 1), QPoint(x + 13, 4), QPoint(x + 13, 14), QPoint(x + 3, 14)});
    p.drawPolygon(poly);
    p.drawLine(x + 10, 1, x + 10, 4);
    p.drawLine(x + 10, 4, x + 13, 4);
    if (!label.isEmpty()) {
      // Dark blue letters on a white page, white letters on the blue and grey ones, so that the
      // label stays readable.
      p.setPen(fill == Qt::white ? QColor(0, 0, 128) : Qt::white);
      p.drawText(QRect(x + 3, 5, 11, 9), Qt::AlignCenter, label);
    }
    if (marked) p.fillRect(x + 1, 11, 3, 4, QColor(200, 0, 0));
    if (crossed) {
      p.setPen(QPen(QColor(220, 0, 0), 2));
      p.drawLine(x + 2, 2, x + 14, 14);
      p.drawLine(x + 14, 2, x + 2, 14);
    }
  };
  // A folder is a body with a small tab; the open form adds a lighter, slanted front panel over
  // the same body, so both forms keep their outline when a node opens.
  auto folder = [&](int x, QColor fill, bool open) {
    p.setPen(Qt::black);
    p.setBrush(fill);
    p.drawRect(x + 1, 4, 13, 10);
    p.drawRect(x + 1, 2, 5, 2);
    if (open) {
      p.setBrush(fill.lighter(130));
      p.drawPolygon(QPolygon({QPoint(x + 3, 7), QPoint(x + 15, 7), QPoint(x + 13, 14), QPoint(x + 1, 14)}));
    }
  };
  const QColor blue(64, 96, 224), dark(96, 96, 96);
  // Closed and open forms sit at neighbouring indexes, 1 and 2 in yellow for folders, 26 and 27 in
  // grey for special folders, as in kIcons.
  folder(16 * 1, QColor(240, 200, 64), false);
  folder(16 * 2, QColor(240, 200, 64), true);
  folder(16 * 26, QColor(176, 176, 176), false);
  folder(16 * 27, QColor(176, 176, 176), true);
  // Project and workspace: boxes; a sub-project reference: a box with an arrow.
  for (int i : {0, 24, 25}) {
    const int x = 16 * i;
    p.setPen(Qt::black);
    // Only the workspace, icon 24, is green; the project and the reference to a sub-project share
    // the violet box.
    p.setBrush(i == 24 ? QColor(96, 160, 96) : QColor(160, 128, 224));
    p.drawRect(x + 1, 3, 13, 10);
    p.drawLine(x + 1, 6, x + 14, 6);
    if (i == 25) {
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(x + 4, 11, x + 11, 8);
    }
  }
  // How one page differs from the others. The icon number gives the cell, so the order of the rows
  // has no effect on the strip.
  struct PageSpec {
    int icon;
    const char* label;
    bool blue, crossed, marked;
  };
  // The flags follow the state column of kIcons: states 2 and 3, icons 28 to 36, are crossed out,
  // and states 1 and 3 are mostly blue. Icon 37 has state 1 but shows the red mark instead, and
  // icon 13 is blue with state 0.
  const PageSpec pages[] = {
      {3, "C", false, false, false},   {4, "A", false, false, false},  {5, "H", false, false, false},
      {6, "Kc", false, false, false},  {7, "L", false, false, false},  {8, "O", false, false, false},
      {9, "R", false, false, false},   {10, "", false, false, false},  {11, "C", true, false, false},
      {12, "A", true, false, false},   {13, "", true, false, false},   {14, "C+", false, false, false},
      {15, "C+", true, false, false},  {16, "SI", false, false, false}, {17, "SI", true, false, false},
      {18, "EM", false, false, false}, {19, "EM", true, false, false}, {20, "MO", false, false, false},
      {21, "MO", true, false, false},  {22, "", false, false, false},  {23, "", false, false, false},
      {28, "C", false, true, false},   {29, "C", true, true, false},   {30, "C+", false, true, false},
      {31, "C+", true, true, false},   {32, "A", false, true, false},  {33, "A", true, true, false},
      {34, "L", false, true, false},   {35, "O", false, true, false},  {36, "R", false, true, false},
      {37, "H", false, false, true},   {38, "I", false, false, false},
  };
  // Icon 23 is tested before the blue flag and gets the dark grey fill, which tells it from the
  // blank white page of icon 22.
  for (const PageSpec& s : pages)
    page(16 * s.icon, s.icon == 23 ? dark : s.blue ? blue : QColor(Qt::white), QString::fromLatin1(s.label),
         s.crossed, s.marked);
  return strip;
}

QPixmap TreeTabImage() {
  // Drawn once: every page of every workspace shows the same tab.
  static const QPixmap tab = [] {
    QPixmap t(32, 15);
    t.fill(QColor(0, 255, 0));
    QPainter p(&t);
    // The workspace icon, cell 24, without its bottom row to fit the height of 15. At x = 8 it is
    // centred: 8 + 16 + 8 = 32. The green ground stays in the picture, as no mask is set here.
    p.drawPixmap(8, 0, TreeIconStrip().copy(16 * 24, 0, 16, 15));
    return t;
  }();
  return tab;
}

// One image list for every tree of the module: the icons by index.
const QIcon& TreeIcon(int i) {
  // Built on the first call and not changed afterwards, so the references handed out stay valid.
  // QPixmap needs the running GUI application, so the first call must come after that exists.
  static std::vector<QIcon> icons = [] {
    std::vector<QIcon> v;
    const QPixmap strip = TreeIconStrip();
    for (int k = 0; k < kIconCount; ++k) {
      QPixmap one = strip.copy(16 * k, 0, 16, 16);
      // Each pixel of the ground colour becomes transparent, which lets the tree's own background
      // and selection show through.
      one.setMask(one.createMaskFromColor(QColor(0, 255, 0), Qt::MaskInColor));
      v.emplace_back(one);
    }
    return v;
  }();
  // An empty icon for an index out of range; being static, it can be returned by reference like
  // the others.
  static const QIcon none;
  return i >= 0 && i < kIconCount ? icons[static_cast<size_t>(i)] : none;
}

}  // namespace kzprjmod
