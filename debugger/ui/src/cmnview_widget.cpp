// The Qt widget of the line-buffer view: draws the model's cells in runs
// of equal attribute in a fixed-pitch font, keeps the scroll bars and the
// caret, and feeds the model the input.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "kzdbgui/cmnview.h"

namespace {

// Input events are translated into calls on the view model, and the model answers through the host
// methods, which mostly record state and schedule an update, so that drawing happens later in the
// paint event. Font metrics and the viewport size go to the model first, since painting divides by
// the cell size it keeps. Scroll bar changes travel both ways, and one flag keeps a position set
// by the model from coming back to it as a user's scroll.
QColor colour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The button argument is given for mouse moves only, so presses, keys and the wheel never carry
// kCmnLeftButton.
uint32_t flagsOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
  uint32_t f = 0;
  if (m & Qt::ShiftModifier) f |= kCmnShift;
  if (m & Qt::ControlModifier) f |= kCmnCtrl;
  if (b & Qt::LeftButton) f |= kCmnLeftButton;
  return f;
}

}  // namespace

// Two passes over the rows: with two rows the calls are (0, false), (1, false), (0, true), (1,
// true). A glyph that reaches below its row is therefore not erased by the next row's background.
// A false result ends only the current pass, and a count of zero or less paints nothing.
void PaintRowsBackgroundsFirst(int rows, const std::function<bool(int row, bool text)>& paint) {
  for (const bool text : {false, true})
    for (int r = 0; r < rows; ++r)
      if (!paint(r, text)) break;
}

CCmnViewWidget::CCmnViewWidget(CCmnView* view, QWidget* parent, bool ownsView)
    : QAbstractScrollArea(parent), m_view(view), m_ownsView(ownsView) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Qt does not clear the viewport before painting, so paintEvent must fill the whole exposed
  // rectangle itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  m_view->SetHost(this);
  ApplyFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

CCmnViewWidget::~CCmnViewWidget() {
  // The host is cleared only while it is still this widget; another one may have taken the view
  // over since.
  if (m_view && m_view->Host() == this) m_view->SetHost(nullptr);
  if (m_ownsView) delete m_view;
}

void CCmnViewWidget::ApplyFont(const QFont& font) {
  QFont f = font;
  f.setFixedPitch(true);
  f.setStyleHint(QFont::Monospace);
  // A face this machine lacks may fall back to a proportional one, whose
  // runs would not stand on their cells: the system's fixed font instead.
  if (!QFontInfo(f).fixedPitch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pointSizeF() is -1 for a font sized in pixels, and the system font then keeps its own size.
    if (f.pointSizeF() > 0) fixed.setPointSizeF(f.pointSizeF());
    f = fixed;
  }
  // A cell is a whole number of pixels: a fractional advance is evened out
  // by the letter spacing, so that a run drawn at once ends on its cells.
  const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0'));
  // An advance of 7.2 gives a cell of 8 and a letter spacing of 0.8. The minimum of 1 keeps the
  // divisions by the cell width in paintEvent valid.
  const int cell = std::max(1, int(std::ceil(advance)));
  if (advance != cell) f.setLetterSpacing(QFont::AbsoluteSpacing, cell - advance);
  viewport()->setFont(f);
  setFont(f);
  QFontMetrics fm(f);
  m_view->InitMetrics(cell, fm.height());
}

void CCmnViewWidget::Repaint(bool) { viewport()->update(); }

void CCmnViewWidget::ScrollContent(int, int) { viewport()->update(); }

void CCmnViewWidget::SetScrollBar(bool vertical, int max, int pos) {
  QScrollBar* b = vertical ? verticalScrollBar() : horizontalScrollBar();
  // setRange and setValue can call scrollContentsBy before they return; the flag makes it ignore
  // those changes.
  m_settingBars = true;
  b->setRange(0, max);
  b->setPageStep(vertical ? std::max(1, m_view->m_nVisRows) : std::max(1, m_view->m_nVisCols));
  b->setValue(pos);
  m_settingBars = false;
}

bool CCmnViewWidget::HasFocus() const { return hasFocus() || viewport()->hasFocus(); }

void CCmnViewWidget::PlaceCaret(bool shown, int x, int y) {
  m_caretOn = shown;
  m_caretX = x;
  m_caretY = y;
  // The whole viewport is redrawn, which also removes the caret from its old place.
  viewport()->update();
}

bool CCmnViewWidget::SetClipboardText(const std::string& text) {
  QClipboard* c = QApplication::clipboard();
  if (!c) return false;
  c->setText(QString::fromLocal8Bit(text.data(), int(text.size())));
  return true;
}

void CCmnViewWidget::ClientSize(int* cx, int* cy) const {
  *cx = viewport()->width();
  *cy = viewport()->height();
}

void CCmnViewWidget::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const CCmnView& v = *m_view;
  const int cw = v.m_nCharWidth, ch = v.m_nCharHeight;
  p.fillRect(e->rect(), colour(v.m_crWindow));
  p.setFont(font());
  const int ascent = QFontMetrics(font()).ascent();
  if (v.HasCells()) {
    QRect clip = e->rect();
    // r1 is one past the last row: with ch 16 and a clip from y 20 to 39, r0 is 1 and r1 is 55 /
    // 16 = 3, so rows 1 and 2 are drawn. The next line limits it to the rows the buffer and the
    // document have.
    int r0 = clip.top() / ch, r1 = (clip.bottom() + ch) / ch;
    r1 = std::min({r1, v.m_nBufRowsUsed - v.m_nRowOffset, v.m_nLines - v.m_nTopLine - v.m_nRowOffset});
    // One column more is taken on the left, for a glyph reaching in from there. With cw 8, a
    // margin of 2 and a clip from x 40 to 79, c0 is 5 - 1 - 2 = 2 and c1 is 9 + 1 - 2 = 8, giving
    // six columns.
    int c0 = std::max(0, clip.left() / cw - (clip.left() / cw ? 1 : 0) - v.m_nMargin);
    int c1 = clip.right() / cw + 1 - v.m_nMargin;
    int count = std::min(v.m_nBufCols - (v.m_nLeftCol + c0), c1 - c0);
    PaintRowsBackgroundsFirst(count > 0 ? r1 - r0 : 0, [&](int k, bool text) {
      const int r = r0 + k, row = v.m_nRowOffset + r;
      const char* t = v.RowText(row);
      const uint8_t* a = v.RowAttrs(row);
      if (!t) return false;
      int start = v.m_nLeftCol + c0, end = start + count;
      // Starting on the second half of a two-cell character would decode half of it, so the run
      // begins at its lead cell.
      if (start > 0 && (a[start] & kCellKind) == kCellTrail) --start;
      const int y = r * ch;
      for (int i = start; i < end;) {
        uint8_t at = a[i] & 0x8F;
        int j = i + 1;
        while (j < end && (a[j] & 0x8F) == at) ++j;
        // A lead cell at the end of a run takes its trail cell along, even past the clip or with
        // another attribute, because both bytes must reach fromLocal8Bit together.
        if ((a[j - 1] & kCellKind) == kCellLead && j < v.m_nBufCols) ++j;
        uint32_t fg = v.ForeColour(at & 15), bg = v.BackColour(at & 15);
        if (at & kCellSelected) std::swap(fg, bg);
        int x = (v.m_nMargin + i - v.m_nLeftCol) * cw;
        if (!text) {
          p.fillRect(x, y, (j - i) * cw, ch, colour(bg));
        } else {
          p.setPen(colour(fg));
          p.drawText(x, y + ascent, QString::fromLocal8Bit(t + i, j - i));
        }
        i = j;
      }
      return true;
    });
    // Painted after the text, so it lies over a character that stepping back to a lead cell let
    // start inside the margin.
    PaintMargin(p, v.m_nRowOffset, std::max(0, r1 - r0));
  }
  if (m_caretOn && HasFocus()) p.fillRect(m_caretX, m_caretY, 2, ch, colour(v.m_crText));
}

void CCmnViewWidget::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  m_view->RecalcLayout(viewport()->width(), viewport()->height());
}

void CCmnViewWidget::keyPressEvent(QKeyEvent* e) {
  int k = kCmnKeyOther;
  switch (e->key()) {
    case Qt::Key_Left: k = kCmnKeyLeft; break;
    case Qt::Key_Right: k = kCmnKeyRight; break;
    case Qt::Key_Up: k = kCmnKeyUp; break;
    case Qt::Key_Down: k = kCmnKeyDown; break;
    default: break;
  }
  // Tested before the model sees the key, so a copy shortcut is never also handled as an ordinary
  // key press.
  if (e->matches(QKeySequence::Copy)) {
    m_view->OnEditCopy();
    return;
  }
  m_view->OnKeyDown(k, flagsOf(e->modifiers()));
  // The arrows stay out of the base class, which would scroll on them as well; other keys, such as
  // Page Down, do reach it and may move the bars.
  if (k == kCmnKeyOther) QAbstractScrollArea::keyPressEvent(e);
}

void CCmnViewWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  m_view->OnLButtonDown(flagsOf(e->modifiers()), e->position().x(), e->position().y());
}

void CCmnViewWidget::mouseMoveEvent(QMouseEvent* e) {
  m_view->OnMouseMove(flagsOf(e->modifiers(), e->buttons()), e->position().x(), e->position().y());
}

void CCmnViewWidget::mouseReleaseEvent(QMouseEvent*) { m_view->OnLButtonUp(); }

void CCmnViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  m_view->OnLButtonDblClk(e->position().x(), e->position().y());
}

void CCmnViewWidget::wheelEvent(QWheelEvent* e) {
  // An ignored wheel event is passed on by Qt to the parent widget.
  if (m_view->OnMouseWheel(flagsOf(e->modifiers()), e->angleDelta().y())) e->accept();
  else e->ignore();
}

void CCmnViewWidget::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  m_view->OnSetFocus();
}

void CCmnViewWidget::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  m_view->OnKillFocus();
}

void CCmnViewWidget::scrollContentsBy(int dx, int dy) {
  (void)dx;
  (void)dy;
  if (m_settingBars) return;
  // The bar moved by the user: a thumb release at the bar's value.
  m_settingBars = true;
  // Both positions are sent as absolute values, whichever bar moved, so the pixel deltas are not
  // needed.
  m_view->DoVScroll(kSbThumbPosition, verticalScrollBar()->value());
  m_view->DoHScroll(kSbThumbPosition, horizontalScrollBar()->value());
  m_settingBars = false;
  viewport()->update();
}
