/*
 * Stacks page widgets above a bottom strip of picture tabs and shows one page at a time. pages_,
 * images_ and titles_ are parallel lists under one index, so adding, removing and losing a page
 * must change all three together. A click goes through HitTest to ActivateView, which swaps the
 * visible page and sets activeView_ and activeIndex_; paintEvent reads the index to join the tab
 * to its page. Presses on the strip beside the tabs are replayed on the parent dock's title, so
 * the bar can be dragged from there.
 */
#include "bars/pageframe.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "bars/dockprj.h"
#include "cmnmod.h"
#include "kzui/frame.h"

namespace kzcmn {

CPrjFrame::CPrjFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("4998");
  setMinimumSize(9 + kPageLeft, kTabHeight + 9);
}

CPrjFrame::~CPrjFrame() {
  while (!pages_.empty()) RemovePageIndex(0);
}

void CPrjFrame::place(QWidget* page, int w, int h) const {
  // Sizes stop at 0, so a frame smaller than its borders and tab strip does not produce a negative
  // geometry.
  page->setGeometry(kPageLeft, kPageTop, std::max(0, w - kPageLeft - kPageRight),
                    std::max(0, h - kPageTop - kPageBottom - kTabHeight));
}

int32_t CPrjFrame::AddPage(QWidget* page, const QPixmap* image, const QString& t) {
  // Only pictures of exactly 32 x 15 are taken. A refusal gives -1 before any list has changed.
  if (!page || !image || image->isNull() || image->width() != 32 || image->height() != 15) return -1;
  images_.push_back(*image);
  if (page->parentWidget() != this) page->setParent(this);
  place(page, width(), height());
  pages_.emplace_back(page);
  titles_.push_back(t);
  // A page its module destroys leaves the frame.
  connect(page, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
  const int32_t index = static_cast<int32_t>(pages_.size()) - 1;
  page->hide();
  // The new page is activated once, then the front place goes to the page held in manPageWnd_, or
  // to the first page if that one is not in the frame. The returned index is therefore not
  // necessarily the page on view.
  SetActiveView(index);
  const int32_t man = GetIndexFromWnd(manPageWnd_.data());
  SetActiveView(man < 0 ? 0 : man);
  update();
  return index;
}

void CPrjFrame::forget(QObject* gone) {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].isNull() || pages_[i].data() == gone) {
      images_.erase(images_.begin() + static_cast<long>(i));
      pages_.erase(pages_.begin() + static_cast<long>(i));
      titles_.erase(titles_.begin() + static_cast<long>(i));
      activeView_ = nullptr;
      activeIndex_ = 0;
      SetActiveView(0);
      update();
      return;
    }
}

int32_t CPrjFrame::GetIndexFromWnd(QWidget* w) const {
  if (!w) return -1;
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].data() == w) return static_cast<int32_t>(i);
  return -1;
}

int32_t CPrjFrame::RemovePage(QWidget* page) {
  const int32_t i = GetIndexFromWnd(page);
  return i < 0 ? -1 : RemovePageIndex(i);
}

// Pages carry their control id as a decimal object name, so id 4997 matches a page named "4997".
int32_t CPrjFrame::RemovePageByControlId(int32_t id) {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] && pages_[i]->objectName() == QString::number(id)) return RemovePageIndex(static_cast<int32_t>(i));
  return -1;
}

// Returns the number of pages left, so 0 means the last one went and -1 a bad index. The page is
// hidden but neither deleted nor given another parent. Whichever page was active, the first one
// comes to the front.
int32_t CPrjFrame::RemovePageIndex(int32_t index) {
  if (index < 0 || index >= GetPageCount()) return -1;
  const size_t i = static_cast<size_t>(index);
  if (QWidget* p = pages_[i].data()) {
    p->hide();
    // Without this, destroying the page later would still call forget() for a page the frame no
    // longer holds.
    disconnect(p, &QObject::destroyed, this, nullptr);
  }
  images_.erase(images_.begin() + index);
  pages_.erase(pages_.begin() + index);
  titles_.erase(titles_.begin() + index);
  if (activeView_) activeView_->hide();
  activeView_ = nullptr;
  activeIndex_ = 0;
  update();
  SetActiveView(0);
  return GetPageCount();
}

void CPrjFrame::SetActiveView(int32_t index) {
  if (!pages_.empty()) ActivateView(index);
}

void CPrjFrame::ActivateView(int32_t index) {
  if (index < 0 || index >= GetPageCount()) return;
  // The old page is hidden before the new one is shown, so two pages never overlap. Activating the
  // current page again hides and shows it and gives it the focus.
  if (activeView_) activeView_->hide();
  QWidget* p = pages_[static_cast<size_t>(index)].data();
  if (p) {
    p->show();
    p->setFocus();
  }
  activeView_ = p;
  activeIndex_ = index;
  // The repaint reaches 2 rows above the strip because paintEvent opens the page border over the
  // active tab there.
  update(0, height() - kTabHeight - 2, width(), kTabHeight + 2);
}

void CPrjFrame::ActivateView(QWidget* page) {
  const int32_t i = GetIndexFromWnd(page);
  if (i >= 0) ActivateView(i);
}

// Answers 0 for the page area, the tab's index plus one for a tab, and -1 for the rest of the
// strip. With two pages, a point one and a half tab widths right of kTabLeft gives i = 1 and the
// answer 2.
int32_t CPrjFrame::HitTest(QPoint p) const {
  const int strip = height() - kTabHeight;
  if (p.y() < strip) return 0;
  if (p.x() >= kTabLeft) {
    const int i = (p.x() - kTabLeft) / kTabWidth;
    if (i < GetPageCount()) return i + 1;
  }
  return -1;
}

QString CPrjFrame::TooltipAt(QPoint p) const {
  const int32_t h = HitTest(p);
  return h > 0 ? titles_[static_cast<size_t>(h - 1)].left(79) : QString();
}

bool CPrjFrame::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* he = static_cast<QHelpEvent*>(e);
    const QString t = TooltipAt(he->pos());
    if (t.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(he->globalPos(), t, this);
    return true;
  }
  return QWidget::event(e);
}

void CPrjFrame::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Hidden pages are resized too, so a later switch needs no layout.
  for (const auto& p : pages_)
    if (p) place(p.data(), width(), height());
}

QDockWidget* CPrjFrame::bar() const { return qobject_cast<QDockWidget*>(parentWidget()); }

void CPrjFrame::forward_to_bar(QEvent::Type type, QMouseEvent* e) {
  QDockWidget* d = bar();
  if (!d) return;
  const QPoint global = e->globalPosition().toPoint();
  // The dock is told a point on its title moved as far as the mouse has: pressed at (300, 500) for
  // title point (40, 8), a mouse at (310, 480) becomes (50, -12).
  const QPoint at = barPress_ + (global - barPressGlobal_);
  QMouseEvent fwd(type, at, global, e->button(), e->buttons(), e->modifiers());
  QCoreApplication::sendEvent(d, &fwd);
}

void CPrjFrame::mousePressEvent(QMouseEvent* e) {
  // Cleared on every press, so a drag whose release never arrived does not carry over.
  barDrag_ = false;
  const QPoint pos = e->position().toPoint();
  const int32_t h = HitTest(pos);
  if (h > 0 && h - 1 != activeIndex_) ActivateView(h - 1);
  QDockWidget* d = bar();
  if (h < 0 && e->button() == Qt::LeftButton && d && !d->isFloating()) {
    // The point on the dock's title above the click (the title spans the
    // dock above its content).
    const int x = std::clamp(mapTo(d, pos).x(), 1, std::max(1, d->width() - 2));
    // Half the height above the dock's content is the middle of the title; at least 1 keeps the
    // point inside the dock.
    barPress_ = QPoint(x, std::max(1, d->widget() ? d->widget()->y() / 2 : 1));
    barPressGlobal_ = e->globalPosition().toPoint();
    barDrag_ = true;
    forward_to_bar(QEvent::MouseButtonPress, e);
    return;
  }
  QWidget::mousePressEvent(e);
}

void CPrjFrame::mouseMoveEvent(QMouseEvent* e) {
  // Once the dock has grabbed the mouse it gets the moves itself, and forwarding would deliver
  // them twice. The release is treated the same way.
  if (barDrag_ && QWidget::mouseGrabber() != bar()) return forward_to_bar(QEvent::MouseMove, e);
  QWidget::mouseMoveEvent(e);
}

void CPrjFrame::mouseReleaseEvent(QMouseEvent* e) {
  if (barDrag_ && e->button() == Qt::LeftButton) {
    barDrag_ = false;
    if (QWidget::mouseGrabber() != bar()) forward_to_bar(QEvent::MouseButtonRelease, e);
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

// A double-click on the empty strip toggles the bar between docked and
// floating.
void CPrjFrame::mouseDoubleClickEvent(QMouseEvent* e) {
  QDockWidget* d = bar();
  if (e->button() == Qt::LeftButton && d && HitTest(e->position().toPoint()) < 0) {
    d->setFloating(!d->isFloating());
    return;
  }
  QWidget::mouseDoubleClickEvent(e);
}

void CPrjFrame::FillMenu(QMenu& menu) {
  menu.setObjectName("4100");
  for (uint32_t id : {36105u, 36106u}) {
    QAction* a = menu.addAction(text(id == 36105 ? 9003 : 9004), [id] {
      if (CDockPrj* d = dock_manager()) d->command(id);
    });
    a->setObjectName(QString::number(id));
  }
}

void CPrjFrame::contextMenuEvent(QContextMenuEvent* e) {
  // The main frame is preferred as the menu's parent; the page frame stands in when there is none.
  QMenu menu(kzui::main_frame() ? static_cast<QWidget*>(kzui::main_frame()) : this);
  FillMenu(menu);
  // The keyboard's menu opens at the client origin moved by (5, 5).
  menu.exec(e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(QPoint(5, 5)));
}

void CPrjFrame::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) {
    // The key is turned into a context-menu event with the keyboard reason, so both ways share one
    // handler. Shift has to be the only modifier.
    QContextMenuEvent ce(QContextMenuEvent::Keyboard, QPoint(5, 5), mapToGlobal(QPoint(5, 5)));
    contextMenuEvent(&ce);
    return;
  }
  QWidget::keyPressEvent(e);
}

void CPrjFrame::paintEvent(QPaintEvent*) {
  QPainter g(this);
  const QPalette& pal = palette();
  if (pages_.empty()) {
    g.fillRect(rect(), pal.color(QPalette::Base));
    return;
  }
  const int strip = height() - kTabHeight;
  if (strip > 0) {
    // The page area's raised frame (at least 9 x 9) and a sunken edge inside.
    QRect a(0, 0, std::max(9, width()), std::max(9, strip));
    g.fillRect(a, pal.color(QPalette::Button));
    g.setPen(pal.color(QPalette::Light));
    g.drawLine(a.topLeft(), a.bottomLeft());
    g.drawLine(a.topLeft(), a.topRight());
    g.setPen(Qt::black);
    g.drawLine(a.bottomLeft(), a.bottomRight());
    g.drawLine(a.topRight(), a.bottomRight());
    g.setPen(pal.color(QPalette::Dark));
    g.drawLine(a.left() + 1, a.bottom() - 1, a.right() - 1, a.bottom() - 1);
    g.drawLine(a.right() - 1, a.top() + 1, a.right() - 1, a.bottom() - 1);
    // The inner edge is drawn inside the two outer border lines, with dark and light swapped to
    // look sunken.
    const QRect in = a.adjusted(2, 2, -3, -3);
    g.setPen(pal.color(QPalette::Dark));
    g.drawLine(in.topLeft(), in.topRight());
    g.drawLine(in.topLeft(), in.bottomLeft());
    g.setPen(pal.color(QPalette::Light));
    g.drawLine(in.bottomLeft(), in.bottomRight());
    g.drawLine(in.topRight(), in.bottomRight());
  }
  g.fillRect(0, strip, width(), kTabHeight, pal.color(QPalette::Button));
  for (int i = 0; i < GetPageCount(); ++i) {
    // QRect's right and bottom are the last pixels inside, so each tab's borders stay within its
    // own width and neighbours do not overdraw each other.
    const QRect t(kTabLeft + kTabWidth * i, strip, kTabWidth, kTabHeight);
    g.setPen(pal.color(QPalette::Light));
    g.drawLine(t.left(), t.top(), t.left(), t.bottom() - 1);
    g.setPen(pal.color(QPalette::Dark));
    g.drawLine(t.left() + 1, t.bottom() - 1, t.right() - 1, t.bottom() - 1);
    g.drawLine(t.right() - 1, t.top(), t.right() - 1, t.bottom() - 1);
    g.setPen(Qt::black);
    g.drawLine(t.left(), t.bottom(), t.right(), t.bottom());
    g.drawLine(t.right(), t.top(), t.right(), t.bottom());
    g.drawPixmap(t.left() + 1, strip, images_[static_cast<size_t>(i)]);
  }
  // The shown tab joins the page: the frame's bottom border is erased over it.
  const int l = kTabLeft + kTabWidth * activeIndex_, r = l + kTabWidth;
  g.setPen(pal.color(QPalette::Button));
  // Covers the rows strip - 2 and strip - 1, which hold the page frame's dark and black bottom
  // lines. The lines after it carry the tab's side edges up through the gap.
  for (int y = strip - 2; y < strip; ++y) g.drawLine(l + 1, y, r - 2, y);
  g.setPen(pal.color(QPalette::Light));
  g.drawLine(l, strip - 2, l, strip - 1);
  g.setPen(pal.color(QPalette::Dark));
  g.drawLine(r - 2, strip - 2, r - 2, strip - 1);
}

}  // namespace kzcmn
