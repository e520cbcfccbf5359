// Control helpers: tri-state box, sorted inserts, check list, drops.
#include "kzui/helpers.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>

namespace kzui {

TriStateCheckBox::TriStateCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  setTristate(true);
}

// A click has two outcomes only: Unchecked becomes Checked, while Checked and PartiallyChecked
// both become Unchecked. The constructor's tristate flag still lets code set the partial state.
void TriStateCheckBox::nextCheckState() {
  setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

namespace {

// The first index whose text sorts after text (case ignored).
template <class Text>
int sorted_position(int count, const Text& text_at, const QString& text) {
  // The rows must already be in this order. Before each pass, rows below lo sort at or before text
  // and rows from hi on sort after it. With a, B, b, c and the text "b": mid 2 moves lo to 3, mid
  // 3 moves hi to 3, and the result is 3. An empty control gives 0.
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    // Equality moves right, so a duplicate lands after the entries equal to it.
    if (QString::compare(text_at(mid), text, Qt::CaseInsensitive) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Item data under this role marks a row of a CheckList as disabled; other data on those items must
// use another role.
constexpr int kDisabledRole = Qt::UserRole + 0x4B5A;

}  // namespace

// A closed list: a type not named here, such as TabletMove or NonClientAreaMouseMove, gives false.
bool is_input_event(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
      return true;
    default:
      return false;
  }
}

int insert_sorted(QComboBox* combo, const QString& text) {
  const int at = sorted_position(combo->count(), [&](int i) { return combo->itemText(i); }, text);
  combo->insertItem(at, text);
  return at;
}

int insert_sorted(QListWidget* list, const QString& text) {
  const int at = sorted_position(list->count(), [&](int i) { return list->item(i)->text(); }, text);
  list->insertItem(at, text);
  return at;
}

CheckList::CheckList(QWidget* parent) : QListWidget(parent) {}

int CheckList::add_row(const QString& text, bool checked, bool enabled) {
  auto* item = new QListWidgetItem(text, this);
  // ItemIsUserCheckable is left out so that Qt's delegate does not flip the mark itself; user
  // changes go through click_check, which honours the disabled mark and calls on_check_changed.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  // The item's constructor has already appended it to this list, so the new row is the last one.
  const int row = count() - 1;
  set_row_enabled(row, enabled);
  return row;
}

void CheckList::set_row_enabled(int row, bool enabled) {
  QListWidgetItem* item = this->item(row);
  if (item == nullptr) return;
  // The item keeps ItemIsEnabled, so a disabled row can still be selected; the role is what stops
  // click_check, and the colour only shows it.
  item->setData(kDisabledRole, !enabled);
  item->setForeground(enabled ? palette().brush(QPalette::Active, QPalette::Text)
                              : palette().brush(QPalette::Disabled, QPalette::Text));
}

bool CheckList::row_enabled(int row) const {
  const QListWidgetItem* item = this->item(row);
  return item && !item->data(kDisabledRole).toBool();
}

bool CheckList::checked(int row) const {
  const QListWidgetItem* item = this->item(row);
  return item && item->checkState() == Qt::Checked;
}

void CheckList::set_checked(int row, bool on) {
  if (QListWidgetItem* item = this->item(row)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// 0 is unchecked, 1 checked and 2 partly checked; a row that does not exist reads as 0.
int CheckList::check(int row) const {
  const QListWidgetItem* item = this->item(row);
  if (!item) return 0;
  return item->checkState() == Qt::Checked ? 1 : item->checkState() == Qt::PartiallyChecked ? 2 : 0;
}

void CheckList::set_check(int row, int state) {
  QListWidgetItem* item = this->item(row);
  if (!item) return;
  // A two-state list takes the partial state as checked. This setter ignores the disabled mark and
  // does not call on_check_changed.
  if (state == 2 && !three_state_) state = 1;
  item->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckList::click_check(int row) {
  if (!row_enabled(row)) return;
  const int modulo = three_state_ ? 3 : 2;
  int c = check(row);
  // A partly checked row in a two-state list has c equal to modulo, 2. It is counted as checked,
  // so the click clears it: (1 + 1) % 2 is 0. Three states run 0, 1, 2, 0.
  if (c == modulo) c -= 1;
  const int next = (c + 1) % modulo;
  item(row)->setCheckState(next == 1 ? Qt::Checked : next == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  // Called after the new state is stored; the partial state is reported as false.
  if (on_check_changed) on_check_changed(row, next == 1);
}

void CheckList::toggle(int row) { click_check(row); }

void CheckList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && currentRow() >= 0) {
    toggle(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void CheckList::mousePressEvent(QMouseEvent* event) {
  // A press on the check mark toggles it; anywhere else selects the row.
  const QPoint p = event->position().toPoint();
  if (QListWidgetItem* item = itemAt(p)) {
    const QRect r = visualItemRect(item);
    // The hit area is the indicator's width and 6 pixels more: a 13 pixel indicator takes presses
    // up to 18 pixels from the row's left edge.
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
    if (p.x() < r.left() + box) {
      setCurrentItem(item);
      toggle(row(item));
      return;
    }
  }
  QListWidget::mousePressEvent(event);
}

class DropTarget::Filter : public QObject {
 public:
  Filter(std::function<void(const QStringList&)> files, std::function<void(const QString&)> text)
      : files_(std::move(files)), text_(std::move(text)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* e = static_cast<QDropEvent*>(event);
        if (wanted(e->mimeData())) {
          e->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QMimeData* m = e->mimeData();
        if (!wanted(m)) return false;
        if (files_ && m->hasUrls()) {
          QStringList paths;
          for (const QUrl& u : m->urls())
            if (u.isLocalFile()) paths << u.toLocalFile();
          if (!paths.isEmpty()) files_(paths);
        } else if (text_ && m->hasText()) {
          text_(m->text());
        }
        e->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // An empty callback declines its kind of data, and files need at least one local URL.
  bool wanted(const QMimeData* m) const {
    if (files_ && m->hasUrls())
      for (const QUrl& u : m->urls())
        if (u.isLocalFile()) return true;
    return text_ && m->hasText();
  }
  std::function<void(const QStringList&)> files_;
  std::function<void(const QString&)> text_;
};

DropTarget::DropTarget(QWidget* widget, std::function<void(const QStringList&)> on_files,
                       std::function<void(const QString&)> on_text)
    : filter_(std::make_unique<Filter>(std::move(on_files), std::move(on_text))) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(filter_.get());
}

// Defined here because unique_ptr needs the complete Filter to delete it. Qt drops a destroyed
// filter from the widget's list.
DropTarget::~DropTarget() = default;

}  // namespace kzui
