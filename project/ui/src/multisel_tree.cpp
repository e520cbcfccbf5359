// The multi-selection tree: the selection list, the anchor and the marks
// over a Qt tree whose own selection is off. The caret is the view's
// current item; a caret change counts as the user's when the press or key
// handler that caused it says so, or when the control moved it itself.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

#include "kzprjmod/strings.h"
#include "prjtree.h"

namespace kzprjmod {
namespace {

// Marks and drop highlights are drawn as the style's selected row; the
// view's own selection state is never used.
class MarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base fills the option first and the two flags are overwritten afterwards, so neither Qt's
  // own selection nor its focus rectangle shows. Either role is enough: a row with a drop
  // highlight but no mark still paints as selected.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    const bool on = index.data(kRoleMarked).toBool() || index.data(kRoleDrop).toBool();
    o->state.setFlag(QStyle::State_Selected, on);
    o->state.setFlag(QStyle::State_HasFocus, false);
  }
};

}  // namespace

// The custom roles are answered at the moment of the call, from the item's fields and the owning
// tree, so the list position and the anchor have no second copy in the item that could go stale.
QVariant CMultiSelItem::data(int column, int role) const {
  switch (role) {
    case kRoleIcon: return icon;
    case kRoleListed: return tree_->ListIndex(this);
    case kRoleMarked: return marked;
    case kRoleAnchor: return tree_->GetAnchorItem() == this;
    case kRoleDrop: return dropHighlight;
    // An icon index outside 0 to kIconCount - 1, for example -1, answers 0 and never reaches
    // IconAt.
    case kRoleKindBit: return icon >= 0 && icon < kIconCount ? IconAt(icon).kindBit : 0;
    case Qt::DecorationRole:
      if (treeIcon_ && column == 0) return tree_->TreeIconPicture(icon);
      return QTreeWidgetItem::data(column, role);
    case Qt::DisplayRole:
    case Qt::EditRole:
      // The text of column 0 lives in label_, not in the base item. setData sends the same two
      // roles to SetLabel, so reading and writing meet in one place.
      if (column == 0) return label_;
      return QTreeWidgetItem::data(column, role);
    default: return QTreeWidgetItem::data(column, role);
  }
}

void CMultiSelItem::setData(int column, int role, const QVariant& value) {
  if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) SetLabel(value.toString());
  else QTreeWidgetItem::setData(column, role, value);
}

void CMultiSelItem::SetLabel(QString text) {
  // Equal text ends here, so setting the same label again sends no dataChanged.
  if (text == label_) return;
  label_ = std::move(text);
  Changed();
}

void CMultiSelItem::Changed() {
  // treeWidget() is null until the item has been inserted; a label set before that, as in
  // InsertTreeItem, notifies nobody.
  if (treeWidget()) tree_->ItemChanged(this);
}

CMultiSelTreeCtrl::CMultiSelTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setSelectionMode(QAbstractItemView::NoSelection);
  setHeaderHidden(true);
  setColumnCount(1);
  setItemDelegate(new MarkDelegate(this));
  highlight_ = palette().color(QPalette::Highlight);
  // Both dynamic properties get a start value, so a reader finds them before the first focus or
  // anchor change.
  setProperty("focusFlag", 0);
  setProperty("anchorRow", -1);
  // The handler runs for caret changes from any source; cause_ and internal_ tell it which of them
  // may alter the list.
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* now, QTreeWidgetItem* old) { OnCaretChanged(now, old); });
  // Rows that appear or vanish move the anchor's row.
  connect(this, &QTreeWidget::itemExpanded, this, [this] { UpdateAnchorProperty(); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this] { UpdateAnchorProperty(); });
}

CMultiSelTreeCtrl::~CMultiSelTreeCtrl() {
  // The items belong to QTreeWidget, which deletes them after this body. Emptying the list and the
  // anchor first leaves no pointers to items that are about to go.
  list_.clear();
  listed_.clear();
  anchor_ = nullptr;
}

// Walks the list in the order of selection, not of the rows. Null comes back for the last entry,
// for an item that is not listed and for a list with fewer than two entries.
CMultiSelTreeCtrl::Item* CMultiSelTreeCtrl::GetNextSelectedItem(Item* item) const {
  if (list_.size() < 2) return nullptr;
  auto it = std::find(list_.begin(), list_.end(), item);
  if (it == list_.end() || it + 1 == list_.end()) return nullptr;
  return *(it + 1);
}

bool CMultiSelTreeCtrl::IsItemSelected(const Item* item) const { return listed_.count(item) != 0; }

// listed_ answers the common "not listed" case without a search; list_ is searched just for the
// position. The two must hold the same items, so they are changed together throughout.
int CMultiSelTreeCtrl::ListIndex(const Item* item) const {
  if (!IsItemSelected(item)) return -1;
  auto it = std::find(list_.begin(), list_.end(), item);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// The item may be in its destructor (the view moves the caret off an item
// it is removing): then it is a plain item, with no mark to set.
void CMultiSelTreeCtrl::SetMark(Item* item, bool on) {
  auto* i = dynamic_cast<CMultiSelItem*>(item);
  if (!i || i->marked == on) return;
  i->marked = on;
  // The delegate reads the mark when it paints; one repaint of the view
  // serves every mark changed before it.
  viewport()->update();
}

bool CMultiSelTreeCtrl::IsMarked(const Item* item) const {
  auto* i = dynamic_cast<const CMultiSelItem*>(item);
  return i && i->marked;
}

void CMultiSelTreeCtrl::SetDropMark(Item* item, bool on) {
  auto* i = dynamic_cast<CMultiSelItem*>(item);
  if (!i || i->dropHighlight == on) return;
  i->dropHighlight = on;
  viewport()->update();
}

bool CMultiSelTreeCtrl::IsDropMarked(const Item* item) const {
  auto* i = dynamic_cast<const CMultiSelItem*>(item);
  return i && i->dropHighlight;
}

// Returns the new index, or -1 when nothing was added. An item already listed moves to the end
// instead of appearing twice: with A, B, C listed, selecting A gives B, C, A and returns -1.
int CMultiSelTreeCtrl::SelectTreeItem(Item* item) {
  if (!item) return -1;
  if (IsItemSelected(item)) {
    list_.erase(std::find(list_.begin(), list_.end(), item));
    list_.push_back(item);
    return -1;
  }
  list_.push_back(item);
  listed_.insert(item);
  MarkListed(item, true);
  return static_cast<int>(list_.size()) - 1;
}

// The same list change as SelectTreeItem, but the new item is not marked by itself. With remark
// set, the marks of the whole list are set again, which also restores those lost while the focus
// was away.
int CMultiSelTreeCtrl::AddSelectedItem(Item* item, bool remark) {
  if (!item) return -1;
  int r = -1;
  if (IsItemSelected(item)) {
    list_.erase(std::find(list_.begin(), list_.end(), item));
    list_.push_back(item);
  } else {
    list_.push_back(item);
    listed_.insert(item);
    r = static_cast<int>(list_.size()) - 1;
  }
  if (remark)
    for (Item* i : list_) SetMark(i, true);
  return r;
}

bool CMultiSelTreeCtrl::DeselectTreeItem(Item* item) {
  if (!ForgetSelectedItem(item)) return false;
  MarkListed(item, false);
  return true;
}

// Takes the item out of the list and leaves its mark alone, which suits an item about to be
// deleted. DeselectTreeItem adds the unmarking.
bool CMultiSelTreeCtrl::ForgetSelectedItem(Item* item) {
  if (!item || !IsItemSelected(item)) return false;
  list_.erase(std::find(list_.begin(), list_.end(), item));
  listed_.erase(item);
  return true;
}

void CMultiSelTreeCtrl::ClearSelection() {
  // The marks go while the list still names the items; after the clear nothing would tell which
  // ones to unmark.
  for (Item* i : list_) MarkListed(i, false);
  list_.clear();
  listed_.clear();
}

// Unlike ClearSelection this does not unmark through the list: either all expanded rows lose their
// marks, or, with false, the marks stay as they are and the caller takes care of them.
void CMultiSelTreeCtrl::ResetSelection(bool unmarkVisible) {
  if (unmarkVisible)
    for (Item* i : VisibleItems()) SetMark(i, false);
  list_.clear();
  listed_.clear();
}

void CMultiSelTreeCtrl::RefreshSelectionMarks(bool mark) {
  if (!mark) {
    for (Item* i : VisibleItems()) SetMark(i, false);
  } else {
    // Counting the hits ends the lookups early: with two items listed among 500 rows, the rows
    // after the second hit are unmarked without asking the set. Listed items under a collapsed
    // parent are not reached and keep the mark they had.
    size_t found = 0;
    for (Item* i : VisibleItems()) {
      const bool listed = found < list_.size() && IsItemSelected(i);
      if (listed) ++found;
      SetMark(i, listed);
    }
  }
  viewport()->update();
}

void CMultiSelTreeCtrl::SetAnchorItem(Item* item) {
  anchor_ = item;
  UpdateAnchorProperty();
}

// The published row is a position among the expanded rows, so it must be worked out again after
// any expand, collapse or delete. It is -1 without an anchor or when the anchor sits under a
// collapsed parent.
void CMultiSelTreeCtrl::UpdateAnchorProperty() { setProperty("anchorRow", anchor_ ? VisibleRow(anchor_) : -1); }

void CMultiSelTreeCtrl::ForgetSubtree(Item* item) {
  if (!item) return;
  // Children first, down to the leaves, since deleting an item deletes its children with it and
  // each of them may be listed or be the anchor.
  for (int i = 0; i < item->childCount(); ++i) ForgetSubtree(item->child(i));
  ForgetSelectedItem(item);
  if (anchor_ == item) SetAnchorItem(nullptr);
}

bool CMultiSelTreeCtrl::DeleteTreeItem(Item* item) {
  if (!item) return false;
  // Listed children go too: a deleted item must never stay in the list.
  ForgetSubtree(item);
  // Removing the current item makes the view pick another caret, so OnCaretChanged can run inside
  // this delete. By then neither the list nor the anchor refers to the subtree.
  delete item;
  // Rows below the deleted item have moved up, and the anchor may be one of them.
  UpdateAnchorProperty();
  return true;
}

CMultiSelTreeCtrl::Item* CMultiSelTreeCtrl::InsertTreeItem(const QString& text, int image,
                                                           kzprj::CPrjFileItem* data, Item* parent, Item* after) {
  // A call with no image, text, parent or predecessor describes no item and gets null.
  if (image == -1 && !after && !parent && text.isEmpty()) return nullptr;
  auto* i = new CMultiSelItem(this);
  i->SetLabel(text);
  i->icon = image;
  i->object = data;
  if (parent) {
    // Without a predecessor the item goes last. A predecessor that is not a child of this parent
    // gives indexOfChild -1, hence position 0, the front.
    const int at = after ? parent->indexOfChild(after) + 1 : parent->childCount();
    parent->insertChild(at, i);
  } else {
    const int at = after ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
    insertTopLevelItem(at, i);
  }
  return i;
}

void CMultiSelTreeCtrl::ItemChanged(Item* item) {
  // An item that is not in this tree has no valid index to report.
  if (!item || item->treeWidget() != this) return;
  const QModelIndex first = indexFromItem(item, 0);
  if (!first.isValid()) return;
  const QModelIndex last = first.siblingAtColumn(columnCount() - 1);
  emit model()->dataChanged(first, last.isValid() ? last : first);
}

// Visible means that all parents are expanded, not that the row is on screen: rows scrolled out of
// view are included, children of collapsed items are not.
std::vector<CMultiSelTreeCtrl::Item*> CMultiSelTreeCtrl::VisibleItems() const {
  std::vector<Item*> out;
  for (Item* i = topLevelItem(0); i; i = itemBelow(i)) out.push_back(i);
  return out;
}

int CMultiSelTreeCtrl::VisibleRow(const Item* item) const {
  int r = 0;
  for (Item* i = topLevelItem(0); i; i = itemBelow(i), ++r)
    if (i == item) return r;
  return -1;
}

// internal_ makes OnCaretChanged treat the move as the user's, using the modifiers last stored in
// mods_. The handler clears the flag again.
void CMultiSelTreeCtrl::MoveCaret(Item* item) {
  internal_ = 1;
  setCurrentItem(item);
}

// Moves the caret without touching the list: both flags are off while the handler runs, so it just
// refreshes the marks of the old and new caret. cause_ is put back for a caller inside a press or
// key handler.
void CMultiSelTreeCtrl::SetCaretQuietly(Item* item) {
  const bool c = cause_;
  cause_ = false;
  internal_ = 0;
  setCurrentItem(item);
  cause_ = c;
}

// Turns a caret change into a list change. Plain selects the new item alone, Ctrl toggles it and
// leaves the anchor, Shift selects the rows from the anchor. A change that is not the user's
// leaves the list and moves on to the marks.
void CMultiSelTreeCtrl::OnCaretChanged(Item* now, Item* old) {
  bool remark = true;
  if (cause_ || internal_) {
    // Cleared before the list work, so one MoveCaret accounts for one caret change.
    internal_ = 0;
    const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
    if (!now) {
      ClearSelection();
      SetAnchorItem(nullptr);
    } else if (!anchor_) {
      // Without an anchor there is nothing to extend from, so Shift and Ctrl act like a plain
      // click.
      ClearSelection();
      SetAnchorItem(now);
      SelectTreeItem(now);
    } else if (!shift) {
      if (!ctrl) {
        // Read before ClearSelection empties the list. If at most one item was listed, clearing
        // and selecting have already dealt with the marks and the step at the end is skipped.
        const bool several = list_.size() > 1;
        ClearSelection();
        SetAnchorItem(now);
        SelectTreeItem(now);
        remark = several;
      } else if (IsItemSelected(now)) {
        DeselectTreeItem(now);
      } else {
        SelectTreeItem(now);
      }
    } else {
      SelectRange(now);
    }
  }
  if (!remark || (!now && !old)) return;
  // The view marks nothing itself; the list decides every mark.
  if (old) SetMark(old, IsItemSelected(old));
  if (now) SetMark(now, IsItemSelected(now));
  UpdateAnchorProperty();
}

// Lists the rows from the anchor to the new caret and keeps the anchor. With rows A to E, anchor D
// and caret B, the list becomes D, C, B; with anchor B and caret D it becomes B, C, D.
void CMultiSelTreeCtrl::SelectRange(Item* now) {
  const std::vector<Item*> rows = VisibleItems();
  const auto at_new = std::find(rows.begin(), rows.end(), now);
  const auto at_anchor = std::find(rows.begin(), rows.end(), anchor_);
  ClearSelection();
  if (at_anchor == rows.end()) {
    // The anchor is hidden (or gone): the range starts at the new caret.
    SetAnchorItem(now);
  } else if (at_new < at_anchor) {
    // Both loops stop short of the new caret, which is added once after them and so always ends
    // the list.
    for (auto it = at_anchor; it != at_new; --it) SelectTreeItem(*it);
  } else {
    for (auto it = at_anchor; it != at_new && it != rows.end(); ++it) SelectTreeItem(*it);
  }
  SelectTreeItem(now);
}

// Returns true when the press was on the expand button and has been handled; the caller must then
// do nothing more with it.
bool CMultiSelTreeCtrl::ExpandButtonPress(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  Item* hit = itemAt(pos);
  // Left of the item's own rectangle lie the indentation and the button. A press beside or below
  // the rows is not taken.
  if (!hit || pos.x() >= visualItemRect(hit).left()) return false;
  // The expand button: the view's own handling alone.
  const bool c = cause_;
  // Collapsing a branch can move the caret out of it; with cause_ off such a move does not change
  // the list.
  cause_ = false;
  QTreeWidget::mousePressEvent(e);
  cause_ = c;
  return true;
}

// Runs the view's own press with cause_ set, so a caret change it makes counts as the user's. The
// modifiers are stored first because OnCaretChanged reads them from mods_.
void CMultiSelTreeCtrl::NativePress(QMouseEvent* e) {
  mods_ = e->modifiers();
  cause_ = true;
  QTreeWidget::mousePressEvent(e);
  cause_ = false;
}

void CMultiSelTreeCtrl::BaseLeftPress(QMouseEvent* e) {
  mods_ = e->modifiers();
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  Item* hit = itemAt(e->position().toPoint());
  Item* caret = currentItem();
  if (hit) {
    // The caret is already here, so no change signal will come and the list has to be set
    // directly. The Ctrl branch below toggles by hand for the same reason.
    if (!ctrl && !shift && hit == caret) {
      ClearSelection();
      SetAnchorItem(hit);
      SelectTreeItem(hit);
    } else if (ctrl && hit == caret) {
      if (!IsItemSelected(hit)) SelectTreeItem(hit);
      else DeselectTreeItem(hit);
    } else {
      // The caret moves before the view sees the press. The view then finds it in place and
      // reports no second change, so a Ctrl click toggles once, not twice.
      MoveCaret(hit);
    }
  } else {
    // A press on empty space falls back to the caret item alone. If there is no caret,
    // SelectTreeItem ignores the null and the list stays empty.
    ClearSelection();
    SetAnchorItem(caret);
    SelectTreeItem(caret);
  }
  NativePress(e);
}

void CMultiSelTreeCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) return BaseLeftPress(e);
  if (e->button() == Qt::RightButton) {
    Item* hit = itemAt(e->position().toPoint());
    ResetSelection(false);
    if (hit) {
      // The list and the anchor are set before the caret moves, because the quiet move reads the
      // list to decide the mark of the new caret.
      SetAnchorItem(hit);
      AddSelectedItem(hit, false);
      SetCaretQuietly(hit);
    } else {
      SetAnchorItem(currentItem());
      AddSelectedItem(currentItem(), true);
    }
  }
  // cause_ is not set here, so a caret change made by the view during this press leaves the list
  // as it is.
  QTreeWidget::mousePressEvent(e);
}

void CMultiSelTreeCtrl::keyPressEvent(QKeyEvent* e) {
  // The modifiers must be known before the view moves the caret: Shift+Down reaches OnCaretChanged
  // inside the base call and has to be seen there as a range.
  mods_ = e->modifiers();
  cause_ = true;
  QTreeWidget::keyPressEvent(e);
  cause_ = false;
}

void CMultiSelTreeCtrl::focusInEvent(QFocusEvent* e) {
  QTreeWidget::focusInEvent(e);
  focus_ = 1;
  setProperty("focusFlag", 1);
  // The list survives the loss of the focus; just the marks are taken off then and set again here
  // from the list.
  RefreshSelectionMarks(true);
}

void CMultiSelTreeCtrl::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  focus_ = 0;
  setProperty("focusFlag", 0);
  RefreshSelectionMarks(false);
}

void CMultiSelTreeCtrl::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  // The view may shift pixels already painted and redraw only the strip that came in. A full
  // repaint keeps the frames drawn by paintEvent on their own rows.
  viewport()->update();
}

void CMultiSelTreeCtrl::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  if (focus_) return;
  // Without the focus the listed items are framed instead of marked.
  QPainter p(viewport());
  p.setPen(highlight_);
  // Only the rows in view: a long list costs no more than a screenful.
  const QRect view = viewport()->rect();
  // Starts at the topmost row on screen and stops at the first one below the viewport.
  for (Item* i = itemAt(QPoint(0, view.top())); i; i = itemBelow(i)) {
    const QRect r = visualItemRect(i);
    if (r.top() > view.bottom()) break;
    if (r.isEmpty() || !IsItemSelected(i)) continue;
    // The frame covers the text and not the icon, and is cut at the row's right edge. With 16
    // pixel icons and a 50 pixel text it starts 18 pixels into the row and is 54 wide.
    const int text = fontMetrics().horizontalAdvance(i->text(0)) + 4;
    const int left = r.left() + iconSize().width() + 2;
    p.drawRect(QRect(left, r.top(), std::min(text, r.right() - left), r.height() - 1));
  }
}

bool CMultiSelTreeCtrl::FindItemText(const std::string& text, bool forward, bool matchCase) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor goes back on each way out, including the early returns.
  struct Restore {
    ~Restore() { QGuiApplication::restoreOverrideCursor(); }
  } restore;
  auto say = [this](uint32_t id, const char* fallback) {
    if (status_text) status_text(QString::fromStdString(ModuleText(id, fallback)));
  };
  // The search begins at the row next to the start, so repeating it finds the next match and not
  // the same one. It covers expanded rows and does not wrap around at the end.
  Item* start = currentItem() ? currentItem() : topLevelItem(0);
  if (!start) {
    say(8706, "見つかりません。");
    setProperty("lastFind", false);
    return false;
  }
  QString pattern = QString::fromUtf8(text.c_str());
  if (!matchCase) pattern = pattern.toLower();
  for (Item* i = forward ? itemBelow(start) : itemAbove(start); i; i = forward ? itemBelow(i) : itemAbove(i)) {
    QString t = i->text(0);
    if (!matchCase) t = t.toLower();
    if (t.contains(pattern)) {
      // Counts as the user's move, so the hit is also selected.
      MoveCaret(i);
      scrollToItem(i, QAbstractItemView::PositionAtTop);
      say(8705, "見つかりました。");
      setProperty("lastFind", true);
      return true;
    }
  }
  say(8706, "見つかりません。");
  setProperty("lastFind", false);
  return false;
}

// The settings-target variant.

void CTargetSelTreeCtrl::OnCaretChanged(Item* now, Item* /*old*/) {
  // The view's own mark of the new caret never shows; the list is shown
  // by the drop highlight.
  if (now) SetMark(now, false);
  // Same flow as in the base tree, but without the final step that marks the old and new caret
  // from the list.
  if (!cause_ && !internal_) return;
  internal_ = 0;
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  if (!now) {
    ClearSelection();
    SetAnchorItem(nullptr);
  } else if (!GetAnchorItem() || (!shift && !ctrl)) {
    ClearSelection();
    SetAnchorItem(now);
    SelectTreeItem(now);
  } else if (!shift) {
    // Ctrl: the last listed item stays listed.
    if (!IsItemSelected(now)) SelectTreeItem(now);
    else if (GetSelectedCount() > 1) DeselectTreeItem(now);
  } else {
    SelectRange(now);
  }
}

void CTargetSelTreeCtrl::mousePressEvent(QMouseEvent* e) {
  // The right button does nothing here.
  if (e->button() == Qt::RightButton) return;
  // Other buttons go straight to the Qt tree and pass by the base control's selection code.
  if (e->button() != Qt::LeftButton) return QTreeWidget::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  // Another control kept the focus: the click is dropped.
  if (!hasFocus()) return;
  // Tested before any list change, so opening or closing a branch keeps the selection.
  if (ExpandButtonPress(e)) return;
  Item* hit = itemAt(e->position().toPoint());
  mods_ = e->modifiers();
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  Item* caret = currentItem();
  if (!hit) {
    ClearSelection();
    SetAnchorItem(caret);
    SelectTreeItem(caret);
  } else if (!ctrl && !shift && hit == caret) {
    ClearSelection();
    SetAnchorItem(hit);
    SelectTreeItem(hit);
  } else if (ctrl && hit == caret) {
    // Ctrl on the caret item toggles it by hand, as no caret change will follow. With one item
    // listed it stays listed, matching OnCaretChanged.
    if (!IsItemSelected(hit)) SelectTreeItem(hit);
    else if (GetSelectedCount() > 1) DeselectTreeItem(hit);
  } else {
    MoveCaret(hit);
  }
  NativePress(e);
}

}  // namespace kzprjmod
