// The report list control's drawing, shortening and column widths.
#include "kzanaexted/report_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "kzsettings/profile.h"

namespace kzexted {

// Draws the rows of a tree widget used as a flat list, cuts texts that are too wide for their
// column, and keeps the column widths in the settings. The constructor installs the delegate,
// which passes each painted cell through MakeShortString; ShownText calls the same function with
// the same offset of 4. RowHighlighted alone decides whether a selected row may be lit, and its
// answer depends on focus and on a flag, so the focus handlers and SetShowSelAlways repaint the
// whole viewport.
QString MakeShortString(const std::function<int(const QString&)>& width, const QString& text, int available,
                        int offset) {
  if (text.isEmpty()) return text;
  if (width(text) + offset <= available) return text;
  const QString dots = QStringLiteral("...");
  const int dots_width = width(dots);
  // The whole text is known not to fit, so the search starts one character shorter. It ends at 1
  // without measuring, so one character stays even where it overflows. With one unit a character,
  // "abcdef" in 9 with offset 4 tries 5, 4 and 3, then stops at 2, as 2 + 3 + 4 = 9.
  qsizetype len = text.size() - 1;
  for (; len > 1; --len)
    if (width(text.left(len)) + dots_width + offset <= available) break;
  // A one-character text makes size - 1 zero and skips the loop; it keeps its character and
  // becomes "x...".
  if (len < 1) len = 1;
  // Never a half of a surrogate pair.
  if (len < text.size() && text[len - 1].isHighSurrogate()) len = len > 1 ? len - 1 : len + 1;
  return text.left(len) + dots;
}

// The list is also the QObject parent, so Qt destroys the delegate with the list that list_ points
// to.
class CReportListCtrl::RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(CReportListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& pal = list_->palette();
    const bool enabled = list_->isEnabled();
    const auto* item = list_->itemFromIndex(index);
    const bool lit = enabled && item && list_->RowHighlighted(item);
    QRect cell = option.rect;
    // The last column's highlight runs to the window's right edge.
    if (index.column() == list_->columnCount() - 1) cell.setRight(std::max(cell.right(), list_->viewport()->width()));
    painter->save();
    QColor text_colour = pal.color(QPalette::WindowText);
    if (!enabled) {
      text_colour = pal.color(QPalette::Disabled, QPalette::Text);
    } else if (lit) {
      // The Active group is named outright, so the highlight keeps its colour while the window is
      // inactive.
      painter->fillRect(cell, pal.color(QPalette::Active, QPalette::Highlight));
      text_colour = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else {
      painter->fillRect(cell, list_->text_bk_color());
    }
    const QString text = index.data().toString();
    const QFontMetrics fm(option.font);
    // The 4 stands for the 2 pixels that drawText leaves free on each side below.
    const QString shown = MakeShortString([&fm](const QString& t) { return fm.horizontalAdvance(t); }, text,
                                          option.rect.width(), 4);
    Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeft;
    // A shortened text stays on the left, whatever the header says, and so does column 0.
    if (shown == text && index.column() > 0) {
      const int a = list_->headerItem()->textAlignment(index.column());
      if (a & Qt::AlignRight) align = Qt::AlignVCenter | Qt::AlignRight;
      else if (a & Qt::AlignHCenter) align = Qt::AlignVCenter | Qt::AlignHCenter;
    }
    painter->setPen(text_colour);
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), static_cast<int>(align | Qt::TextSingleLine), shown);
    if (index.column() == 0 && lit && list_->hasFocus() && list_->currentItem() == item) {
      QPen pen(text_colour);
      pen.setStyle(Qt::DotLine);
      painter->setPen(pen);
      QRect row = list_->visualItemRect(item);
      row.setRight(std::max(row.right(), list_->viewport()->width() - 1));
      painter->drawRect(row.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  CReportListCtrl* list_;
};

CReportListCtrl::CReportListCtrl(QWidget* parent) : QTreeWidget(parent) {
  text_bk_ = palette().color(QPalette::Base);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // no label editing
  // A stretched last section would make columnWidth report the stretched width, and
  // SaveColumnWidths would store it.
  header()->setStretchLastSection(false);
  setItemDelegate(new RowDelegate(this));
}

void CReportListCtrl::SetTextBkColor(const QColor& c) {
  text_bk_ = c;
  viewport()->update();
}

void CReportListCtrl::SetShowSelAlways(bool on) {
  show_sel_always_ = on;
  viewport()->update();
}

bool CReportListCtrl::RowHighlighted(const QTreeWidgetItem* item) const {
  return item && item->isSelected() && (hasFocus() || show_sel_always_);
}

QString CReportListCtrl::ShownText(const QTreeWidgetItem* item, int column) const {
  const QFontMetrics fm(font());
  return MakeShortString([&fm](const QString& t) { return fm.horizontalAdvance(t); }, item->text(column),
                         columnWidth(column), 4);
}

void CReportListCtrl::SaveColumnWidths(kzsettings::Profile& profile, int count) const {
  // Without a section name nothing is written, and StoredColumnWidth then answers with its
  // fallback.
  if (section_.empty()) return;
  for (int i = 0; i < count; ++i) profile.write_int(section_, "Column" + std::to_string(i), columnWidth(i));
}

int CReportListCtrl::StoredColumnWidth(kzsettings::Profile& profile, int column) const {
  // Room for the header text plus 30 pixels: a title 28 pixels wide gives 58. It also serves when
  // the section holds no value for the column.
  const int fallback = QFontMetrics(header()->font()).horizontalAdvance(headerItem()->text(column)) + 30;
  if (section_.empty()) return fallback;
  return profile.get_int(section_, "Column" + std::to_string(column), fallback);
}

void CReportListCtrl::mousePressEvent(QMouseEvent* event) {
  // A press on empty space keeps the selection.
  if (!indexAt(event->position().toPoint()).isValid()) {
    // The base handler is not reached, so this press can change neither the selection nor the
    // current item.
    event->accept();
    setFocus(Qt::MouseFocusReason);
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CReportListCtrl::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

void CReportListCtrl::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace kzexted
