// The tree view base, the project tree and the stack tree.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QScrollBar>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kzanalyser/paths.h"
#include "kzanalyser/project_pane.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

// Keeps two trees of files in step with the project's lists, and lets the user pick several files
// by giving their icons a marked form, as Qt's selection holds a single item here. Mouse and key
// handlers move three things together: the caret (Qt's current item), the marks, and the anchor
// from which a Shift range runs. The base class sees events ahead of these handlers to run drags,
// and owns the icons its items point to. A file joins after its root or group exists, and leaves
// through DeleteItem, which updates the lists before destroying the item.
std::vector<QIcon> icons_of(std::initializer_list<int> ids) {
  std::vector<QIcon> v;
  for (int id : ids) v.push_back(ResourceIcon(id));
  return v;
}

bool same_name(const std::string& a, const std::string& b) { return EqualNoCaseMb(a, b); }

// Many image changes as one: the model's change signals held back, then
// one repaint of the view.
class BatchedImages {
 public:
  // The earlier blocking state is remembered and put back, so a nested batch does not unblock the
  // signals of the outer one.
  explicit BatchedImages(QTreeWidget& tree) : tree_(tree), was_(tree.model()->blockSignals(true)) {}
  ~BatchedImages() {
    tree_.model()->blockSignals(was_);
    // The view heard of no change while signals were blocked, so without this repaint the old
    // icons would stay on screen.
    tree_.viewport()->update();
  }

 private:
  QTreeWidget& tree_;
  bool was_;
};

// Removes <output folder>/<base>.q and .dea; nothing when the name would
// lead out of the output folder.
void remove_analysis_files(const std::string& output_dir, const std::string& base) {
  if (output_dir.empty() || base.empty() || base == "." || base == ".." ||
      base.find_first_of("\\/") != std::string::npos)
    return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links in the folder path are resolved first, so that the comparison of parents below is made
  // between two resolved paths.
  const fs::path folder = fs::weakly_canonical(fs::path(kzsys::to_native(output_dir)), ec);
  if (ec) return;
  for (const char* ext : {".q", ".dea"}) {
    const fs::path file = folder / (base + ext);
    // If the name is a link leading to another folder, its resolved parent differs and the file is
    // left alone.
    if (fs::weakly_canonical(file, ec).parent_path() != folder || ec) continue;
    struct stat st {};
    // lstat looks at the entry itself, so a link or a directory of that name is not removed.
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(file.c_str());
  }
}

}  // namespace

CTreeCtrlView::CTreeCtrlView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setRootIsDecorated(true);
  setDragEnabled(false);
  setIconSize(QSize(16, 16));
  // Mouse events arrive at the viewport and key and focus events at the tree itself, so the filter
  // is needed on both.
  viewport()->installEventFilter(this);
  installEventFilter(this);
}

bool CTreeCtrlView::eventFilter(QObject* watched, QEvent* event) {
  const bool on_view = watched == viewport();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (!on_view) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragging_) {
        // Another button pressed during a drag cancels it, and the press does not reach the tree.
        EndDrag(false, false);
        return true;
      }
      press_button_ = e->button();
      press_point_ = e->position().toPoint();
      // The press goes on to the tree's own handler, which may move the caret to the pressed item;
      // a drag begun later takes the caret.
      return false;
    }
    case QEvent::MouseMove: {
      if (!on_view) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      const bool copy = e->modifiers() & Qt::ControlModifier;
      if (dragging_) {
        DragTo(e->globalPosition().toPoint(), copy);
        return true;
      }
      const bool held = press_button_ != Qt::NoButton && (e->buttons() & press_button_);
      // The press turns into a drag once the pointer has moved far enough: with a start distance
      // of 10, a move of 6 across and 4 down suffices. The base CanBeginDrag refuses, and neither
      // tree below overrides it.
      if (held && (e->position().toPoint() - press_point_).manhattanLength() >= QApplication::startDragDistance() &&
          currentItem() && CanBeginDrag(currentItem())) {
        BeginDrag(press_button_ == Qt::RightButton, viewport()->mapToGlobal(press_point_));
        DragTo(e->globalPosition().toPoint(), copy);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (!on_view) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      press_button_ = Qt::NoButton;
      if (!dragging_) return false;
      // EndDrag takes the place of the drop from here; until the release it still holds the point
      // where the button went down.
      drop_point_ = e->globalPosition().toPoint();
      EndDrag(true, e->modifiers() & Qt::ControlModifier);
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!dragging_) return false;
      auto* e = static_cast<QKeyEvent*>(event);
      if (e->key() == Qt::Key_Escape && event->type() == QEvent::KeyPress) {
        EndDrag(false, false);
        return true;
      }
      if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
        // Ctrl pressed or released: the feedback follows.
        DragTo(QCursor::pos(), event->type() == QEvent::KeyPress);
        return true;
      }
      return false;
    }
    case QEvent::FocusOut:
      // Without the focus the tree would no longer receive the Escape key, so the drag ends
      // without a drop.
      if (dragging_) EndDrag(false, false);
      return false;
    default:
      return false;
  }
}

void CTreeCtrlView::BeginDrag(bool right, QPoint screen) {
  dragging_ = true;
  drag_with_right_ = right;
  dragged_ = currentItem();
  drop_target_ = nullptr;
  drop_point_ = screen;
}

// The highlight is a background set on the item itself. An empty value takes it off the old
// target, so that one item at a time is highlighted.
void CTreeCtrlView::SetDropTarget(QTreeWidgetItem* item) {
  if (item == drop_target_) return;
  if (drop_target_) drop_target_->setData(0, Qt::BackgroundRole, QVariant());
  drop_target_ = item;
  if (item) item->setData(0, Qt::BackgroundRole, palette().brush(QPalette::Highlight));
}

void CTreeCtrlView::DragTo(QPoint screen, bool copy) {
  const QPoint at = viewport()->mapFromGlobal(screen);
  // Set ahead of QueryDrop, so that an override can judge the place by drop_target(). EndDrag
  // looks the target up again at the release point.
  SetDropTarget(itemAt(at));
  const QRect client = viewport()->rect();
  if (client.contains(at)) {
    // The edge zone scrolls one line towards its edge.
    const int zx = std::min(32, client.width() / 2), zy = std::min(32, client.height() / 2);
    // In a view 200 pixels high the zones are y < 32 and y >= 168. In one 20 high the zone shrinks
    // to 10, so the two halves meet without overlapping.
    if (at.y() < zy) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.y() >= client.height() - zy) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (at.x() < zx) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.x() >= client.width() - zx) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  switch (QueryDrop(copy, screen)) {
    case 0: viewport()->setCursor(Qt::ForbiddenCursor); break;
    case 2: viewport()->setCursor(Qt::DragCopyCursor); break;
    case 3: viewport()->setCursor(Qt::DragLinkCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
  }
}

void CTreeCtrlView::EndDrag(bool drop, bool copy) {
  if (!dragging_) return;
  viewport()->unsetCursor();
  if (drop) SetDropTarget(itemAt(viewport()->mapFromGlobal(drop_point_)));
  // Drop runs while dragging_, dragged_ and drop_target_ are still set, so an override can read
  // them; the state is cleared afterwards.
  if (drop && QueryDrop(copy, drop_point_) != 0) Drop(copy);
  dragging_ = false;
  SetDropTarget(nullptr);
}

int CTreeCtrlView::Image(const QTreeWidgetItem* item) {
  auto* t = dynamic_cast<const TreeItem*>(item);
  return t ? t->image : -1;
}

void CTreeCtrlView::SetImage(QTreeWidgetItem* item, int image) {
  auto* t = dynamic_cast<TreeItem*>(item);
  if (!t) return;
  // The item keeps a pointer to this view's icons, not a copy. It is set before the index, because
  // set_image signals the change and the view may then ask for the icon.
  t->icons = &images_;
  t->set_image(image);
}

// The neighbour is chosen before the delete, while the item's position is still known. With
// children a, b, c, deleting b leads to c, and deleting c leads to b. An item that was not the
// caret leaves the caret where it is.
int CTreeCtrlView::DeleteItem(QTreeWidgetItem* item) {
  if (!item) return 0;
  QTreeWidgetItem* parent = item->parent();
  QTreeWidgetItem* next = nullptr;
  if (parent) {
    const int at = parent->indexOfChild(item);
    next = at + 1 < parent->childCount() ? parent->child(at + 1) : at > 0 ? parent->child(at - 1) : parent;
  } else {
    const int at = indexOfTopLevelItem(item);
    next = at + 1 < topLevelItemCount() ? topLevelItem(at + 1) : at > 0 ? topLevelItem(at - 1) : nullptr;
  }
  const bool was_caret = currentItem() == item;
  delete item;
  if (was_caret && next) setCurrentItem(next);
  return 1;
}

std::vector<QTreeWidgetItem*> CTreeCtrlView::Items() const {
  std::vector<QTreeWidgetItem*> out;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    out.push_back(i);
    for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
  };
  for (int t = 0; t < topLevelItemCount(); ++t) walk(topLevelItem(t));
  return out;
}

// The project tree.

CProjectCtrl::CProjectCtrl(PaneHost& host, AnaProjectApp& app, QWidget* parent)
    : CTreeCtrlView(parent), host_(host), app_(app) {
  setObjectName("3002");
  // The position in this list is the image index. The marked forms stand six places after the
  // plain ones, which Mark relies on.
  images_ = icons_of({511, 512, 500, 501, 503, 505, 520, 510, 506, 507, 508, 515, 519});
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
}

// The flags follow the selected entry: cleared, then set by its kind; the
// root marks the project frame.
void CProjectCtrl::SelectionChanged() {
  item_selected = file_selected = false;
  // Image gives -1 without a caret, so both flags stay off and the callback gets false.
  const int image = Image(currentItem());
  if (image == 0 || image == 1 || image == 7) item_selected = true;
  if (IsFile(currentItem())) item_selected = file_selected = true;
  if (on_selected) on_selected(image == 7);
}

bool CProjectCtrl::IsFile(const QTreeWidgetItem* item) { return dynamic_cast<const MemberItem*>(item) != nullptr; }

bool CProjectCtrl::Marked(const QTreeWidgetItem* item) {
  const int i = Image(item);
  return IsFile(item) && i >= 8 && i <= 12;
}

void CProjectCtrl::Mark(QTreeWidgetItem* item, bool on) {
  if (!IsFile(item)) return;
  const int i = Image(item);
  // A C source goes from 2 to 8 and back. The range tests make a repeated call harmless, as a
  // marked item is not shifted again.
  if (on && i >= 2 && i <= 6) SetImage(item, i + 6);
  if (!on && i >= 8 && i <= 12) SetImage(item, i - 6);
}

void CProjectCtrl::ClearMarks() {
  BatchedImages batch(*this);
  for (QTreeWidgetItem* group : {sources_, headers_})
    if (group)
      for (int c = 0; c < group->childCount(); ++c) Mark(group->child(c), false);
}

void CProjectCtrl::SetCaret(QTreeWidgetItem* item) {
  setCurrentItem(item);
  // Besides the caret the selection is cleared, so that no row stays highlighted when there is no
  // caret.
  if (!item) {
    clearSelection();
    setCurrentIndex(QModelIndex());
  }
}

int CProjectCtrl::InsertRoot(const QString& text) {
  // Pointers and marking state from an earlier tree must not carry over; the groups are set again
  // by the two calls that follow.
  root_ = sources_ = headers_ = anchor_ = nullptr;
  marking_ = 0;
  root_ = new TreeItem(text);
  insertTopLevelItem(0, root_);
  SetImage(root_, 7);
  QFont bold = root_->font(0);
  bold.setBold(true);
  root_->setFont(0, bold);
  // Expanding works once the item is in the tree, so this has to come after the insertion.
  root_->setExpanded(true);
  return 1;
}

int CProjectCtrl::InsertSourcesGroup(const QString& text) {
  if (!root_) return 0;
  sources_ = new TreeItem(text);
  // Placed first whatever the order of the calls, since ShiftRange and the arrow keys take the
  // sources to stand above the headers.
  root_->insertChild(0, sources_);
  SetImage(sources_, 0);
  return 1;
}

int CProjectCtrl::InsertHeadersGroup(const QString& text) {
  if (!root_) return 0;
  headers_ = new TreeItem(text);
  root_->addChild(headers_);
  SetImage(headers_, 0);
  root_->setExpanded(true);
  return 1;
}

int CProjectCtrl::AddFileItem(int16_t tag, const CSourcePathInfo& member) {
  int image = 0;
  QTreeWidgetItem* group = nullptr;
  switch (member.kind) {
    case 0: image = 3, group = sources_; break;
    case 1: image = 2, group = sources_; break;
    case 5: image = 5, group = sources_; break;
    case 2: image = 6, group = headers_; break;
    default: return 0;
  }
  // The group is null before it has been inserted and after RemoveAllItems; nothing has been
  // allocated yet at this point.
  if (!group) return 0;
  auto* item = new MemberItem(tag, member);
  const QString name = QString::fromStdString(GetFileNameFromPath(member.full_path));
  item->setText(0, name);
  // A binary search that needs the group sorted without regard to case. With a.c, B.c, b.c and a
  // new b.c, mid = 1 moves lo to 2, mid = 2 moves it to 3, and the file goes last.
  int lo = 0, hi = group->childCount();  // after the equal names
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (group->child(mid)->text(0).compare(name, Qt::CaseInsensitive) <= 0) lo = mid + 1;
    else hi = mid;
  }
  SetImage(item, image);  // before it joins the tree: no change signal
  group->insertChild(lo, item);
  // The double click reads the expanded state from the group's image, so image and expansion are
  // set together.
  SetImage(group, 0);
  if (!group->isExpanded()) group->setExpanded(true);
  return 1;
}

void CProjectCtrl::RemoveAllItems() {
  root_ = sources_ = headers_ = anchor_ = nullptr;
  marking_ = 0;
  clear();
}

// Clears the file from the disk output, the host's results and the project lists, then lets the
// base destroy the item. Headers and kind 5 files skip the first two steps. Paths are compared
// without regard to case.
int CProjectCtrl::DeleteItem(QTreeWidgetItem* item) {
  auto* file = dynamic_cast<MemberItem*>(item);
  if (!file) return 0;
  const CSourcePathInfo m = file->member;
  AnaProjectSettings& p = app_.project;
  if (m.kind == 0 || m.kind == 1) {
    remove_analysis_files(p.output_dir, m.base_name);
    host_.SourceRemoved(m);
  }
  auto same = [&](const CSourcePathInfo& s) { return same_name(s.full_path, m.full_path); };
  auto& all = app_.all_files;
  if (auto a = std::find_if(all.begin(), all.end(), same); a != all.end()) all.erase(a);
  // The parent decides which list holds the file, so this must run while the item is still in the
  // tree.
  if (file->parent() == sources_) {
    auto it = std::find_if(p.sources.begin(), p.sources.end(), same);
    if (it != p.sources.end()) p.sources.erase(it);
  }
  if (file->parent() == headers_) {
    auto h = std::find_if(p.headers.begin(), p.headers.end(), [&](const std::string& x) { return same_name(x, m.full_path); });
    if (h != p.headers.end()) p.headers.erase(h);
  }
  app_.modified = true;
  // The next click compares with the anchor and may unmark it, so it must not point to a destroyed
  // item.
  if (anchor_ == item) anchor_ = nullptr;
  return CTreeCtrlView::DeleteItem(item);
}

// Meant for a loop that deletes what it gets. With a.c and c.c marked and the caret on c.c, the
// calls give c.c, a.c and then null; a file left marked would be returned again. A single caret
// file comes with 0, which tells the caller to stop after it.
int CProjectCtrl::GetMarkedFile(MemberItem*& item) {
  item = nullptr;
  if (auto* caret = dynamic_cast<MemberItem*>(currentItem())) {
    item = caret;
    // With no caret, deleting the file selects no neighbour, which the next call would otherwise
    // return although it was not marked.
    if (marking_) SetCaret(nullptr);
    return marking_;
  }
  for (QTreeWidgetItem* group : {sources_, headers_}) {
    if (!group) continue;
    for (int c = 0; c < group->childCount(); ++c)
      if (Marked(group->child(c))) {
        item = static_cast<MemberItem*>(group->child(c));
        SetCaret(nullptr);
        return 1;
      }
  }
  return 0;
}

MemberItem* CProjectCtrl::FindFileItem(const std::string& full_path) const {
  for (QTreeWidgetItem* group : {sources_, headers_}) {
    if (!group) continue;
    for (int c = 0; c < group->childCount(); ++c) {
      // The cast relies on the groups holding nothing but the MemberItems that AddFileItem puts
      // there.
      auto* m = static_cast<MemberItem*>(group->child(c));
      if (same_name(m->member.full_path, full_path)) return m;
    }
  }
  return nullptr;
}

void CProjectCtrl::SetRootText(const QString& text) {
  if (root_) root_->setText(0, text);
}

void CProjectCtrl::SetTreeRedraw(int state) {
  if (redraw_ && root_) SetCaret(root_);
  // Acts on the previous state: a call with 1 finds 0 and stops repaints, and the following call
  // with 0 finds 1, puts the caret on the root and allows them again. The calls must therefore
  // come in pairs, 1 before 0.
  setUpdatesEnabled(redraw_ != 0);
  redraw_ = state;
}

int CProjectCtrl::OpenFileItem(MemberItem* item) {
  if (item) host_.OpenFile(item->member.full_path, 1);
  return 1;
}

bool CProjectCtrl::HitTestClient(int x, int y) const {
  const QRect r = viewport()->rect();
  // QRect's right() is the last pixel inside, so the + 1 also accepts the point just past the
  // edge: 0 to 100 in a view 100 wide.
  return x >= r.left() && x <= r.right() + 1 && y >= r.top() && y <= r.bottom() + 1;
}

void CProjectCtrl::ShiftRange(QTreeWidgetItem* clicked) {
  BatchedImages batch(*this);
  // Files in tree order: the sources, then the headers.
  auto order = [this](QTreeWidgetItem* i) {
    QTreeWidgetItem* g = i->parent();
    // The offset of 1 << 30 puts a header after whichever source it is compared with, so one
    // number decides the direction.
    return (g == headers_ ? 1 << 30 : 0) + (g ? g->indexOfChild(i) : 0);
  };
  QTreeWidgetItem* group = anchor_->parent();
  // The root has no parent and so no siblings from which a range could run.
  if (!group) return;
  const int from = group->indexOfChild(anchor_);
  if (order(clicked) > order(anchor_)) {
    bool reached = false;
    for (int c = from + 1; c < group->childCount() && !reached; ++c) {
      Mark(group->child(c), true);
      reached = group->child(c) == clicked;
    }
    // The clicked file was not among the anchor's later siblings, so the range runs on into the
    // headers. With five sources, the anchor at 3 and a click on header 2, source 4 and headers 0
    // and 1 are marked here; the caller has marked both ends.
    if (!reached && clicked->parent() == headers_)
      for (int c = 0, end = headers_->indexOfChild(clicked); c < end; ++c) Mark(headers_->child(c), true);
  } else {
    bool reached = false;
    for (int c = from - 1; c >= 0 && !reached; --c) {
      Mark(group->child(c), true);
      reached = group->child(c) == clicked;
    }
    // The mirrored case, from a header up into the sources: what lies below the clicked source is
    // marked too.
    if (!reached && clicked->parent() == sources_)
      for (int c = sources_->indexOfChild(clicked) + 1; c < sources_->childCount(); ++c) Mark(sources_->child(c), true);
  }
}

void CProjectCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  // The expand box left of an item is the tree's own.
  if (item && event->position().x() < visualItemRect(item).left()) return QTreeWidget::mousePressEvent(event);
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (event->button() == Qt::RightButton) {
    if (!item) {
      SetCaret(nullptr);
      return;  // swallowed
    }
    if (!marking_ && item != anchor_) ClearMarks();
    // A right click on a marked file keeps the marking, so the menu can apply to several files. On
    // an unmarked one it starts over with that file alone.
    if (IsFile(item) && !Marked(item)) {
      ClearMarks();
      marking_ = 0;
      Mark(item, true);
    }
    anchor_ = item;
    SetCaret(item);
    return;
  }
  if (event->button() != Qt::LeftButton || !item) return QTreeWidget::mousePressEvent(event);
  if (mods & Qt::ControlModifier) {
    if (!IsFile(item)) return;
    // The first Ctrl click takes in the file that was the caret until now, so it has to run before
    // the caret moves.
    if (!marking_ && IsFile(currentItem())) Mark(currentItem(), true);
    Mark(item, true);
    marking_ = 1;
    SetCaret(item);
    return;
  }
  if (mods & Qt::ShiftModifier) {
    if (!IsFile(item)) return;
    ClearMarks();
    // While a marking is under way the anchor stays, so a further Shift click spans a new range
    // from the same file.
    if (!marking_) anchor_ = currentItem();
    if (!anchor_ || item == anchor_) return;
    Mark(anchor_, true);
    Mark(item, true);
    SetCaret(item);
    ShiftRange(item);
    marking_ = 1;
    return;
  }
  if (marking_) {
    ClearMarks();
    marking_ = 0;
  }
  if (item != anchor_) {
    // With a single choice the mark moves from the anchor to the new item. Mark ignores groups and
    // the root, which can be the anchor as well.
    if (anchor_ && Marked(anchor_)) Mark(anchor_, false);
    Mark(item, true);
    anchor_ = item;
  }
  SetCaret(item);
}

void CProjectCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !item) return;
  if (marking_) {
    ClearMarks();
    marking_ = 0;
  }
  const int image = Image(item);
  if (item == root_) {
    item->setExpanded(!item->isExpanded());
  } else if (item == sources_ || item == headers_) {
    // The group's image serves as its state: 1 is collapsed, so the double click expands it and
    // shows 0.
    const bool expand = image == 1;
    SetImage(item, expand ? 0 : 1);
    item->setExpanded(expand);
  } else if (image >= 2 && image != 7) {
    OpenFileItem(static_cast<MemberItem*>(item));
  }
}

void CProjectCtrl::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* caret = currentItem();
  // Sent before the caret is tested, because files can be marked while there is no caret. Keys
  // other than Delete, Up and Down are dropped here and do not reach QTreeWidget.
  if (event->key() == Qt::Key_Delete) return host_.Command(32987);
  if (!caret || (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up)) return;
  QTreeWidgetItem* parent = caret->parent();
  QTreeWidgetItem* next = nullptr;
  if (parent) {
    const int at = parent->indexOfChild(caret);
    if (event->key() == Qt::Key_Down) {
      // Down on the last source goes to the first header, and Up on the first header to the last
      // source, unless the other group is empty.
      if (at + 1 < parent->childCount()) next = parent->child(at + 1);
      else if (parent == sources_ && headers_ && headers_->childCount()) next = headers_->child(0);
    } else {
      if (at > 0) next = parent->child(at - 1);
      else if (parent == headers_ && sources_ && sources_->childCount())
        next = sources_->child(sources_->childCount() - 1);
    }
  }
  if (!next) return;
  if (next->parent() == parent && marking_) {
    ClearMarks();
    marking_ = 0;
  }
  Mark(caret, false);
  Mark(next, true);
  anchor_ = next;
  SetCaret(next);
}

void CProjectCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // Run even if the caret has not changed: the frame keeps one root flag for both trees, and the
  // other tree may have set it last.
  SelectionChanged();
  host_.ContextMenu(event->globalPos());
}

// The stack tree.

CStackCtrl::CStackCtrl(PaneHost& host, AnaProjectApp& app, QWidget* parent)
    : CTreeCtrlView(parent), host_(host), app_(app) {
  setObjectName("3008");
  images_ = icons_of({522, 504, 509});
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
}

void CStackCtrl::SelectionChanged() {
  item_selected = file_selected = false;
  // The test of root_ matters after ClearStackTree, when caret and root are both null and would
  // compare equal.
  if (currentItem() == root_ && root_) item_selected = true;
  if (dynamic_cast<MemberItem*>(currentItem())) item_selected = file_selected = true;
  if (on_selected) on_selected();
}

void CStackCtrl::Mark(QTreeWidgetItem* item, bool on) {
  if (dynamic_cast<MemberItem*>(item)) SetImage(item, on ? 2 : 1);
}

void CStackCtrl::ClearMarks() {
  BatchedImages batch(*this);
  if (root_)
    for (int c = 0; c < root_->childCount(); ++c) Mark(root_->child(c), false);
}

int CStackCtrl::SetStackRoot(const QString& text) {
  root_ = new TreeItem(text);
  insertTopLevelItem(0, root_);
  QFont bold = root_->font(0);
  bold.setBold(true);
  root_->setFont(0, bold);
  SetImage(root_, 0);
  anchor_ = nullptr;
  return 1;
}

int CStackCtrl::AddStackFile(int16_t tag, const CSourcePathInfo& member) {
  if (!root_) return 0;
  auto* item = new MemberItem(tag, member);
  const QString name = QString::fromStdString(GetFileNameFromPath(member.full_path));
  item->setText(0, name);
  // The same search as in AddFileItem: sorted without regard to case, a new file after its equals.
  int lo = 0, hi = root_->childCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (root_->child(mid)->text(0).compare(name, Qt::CaseInsensitive) <= 0) lo = mid + 1;
    else hi = mid;
  }
  SetImage(item, 1);
  root_->insertChild(lo, item);
  if (!root_->isExpanded()) root_->setExpanded(true);
  return 1;
}

void CStackCtrl::ClearStackTree() {
  root_ = anchor_ = nullptr;
  multi_ = 0;
  clear();
}

// Returns 0 and leaves the item in the tree when the project holds no stack record for it, so a
// caller that empties the tree has to delete such an item itself.
int CStackCtrl::DeleteItem(QTreeWidgetItem* item) {
  auto* file = dynamic_cast<MemberItem*>(item);
  if (!file) return 0;
  AnaProjectSettings& p = app_.project;
  auto& all = app_.all_files;
  auto it = std::find_if(all.begin(), all.end(), [&](const CSourcePathInfo& s) {
    return s.kind == 3 && same_name(s.full_path, file->member.full_path);
  });
  if (it == all.end()) return 0;
  // Copied because the erase destroys the entry, and the search in the stack list still needs the
  // path.
  const std::string name = it->full_path;
  all.erase(it);
  auto s = std::find_if(p.stacks.begin(), p.stacks.end(), [&](const std::string& x) { return same_name(x, name); });
  if (s != p.stacks.end()) p.stacks.erase(s);
  app_.modified = true;
  if (anchor_ == item) anchor_ = nullptr;
  return CTreeCtrlView::DeleteItem(item);
}

int CStackCtrl::GetNextSelectedStackFile(MemberItem*& item) {
  item = nullptr;
  if (auto* caret = dynamic_cast<MemberItem*>(currentItem())) {
    item = caret;
    if (multi_) {
      // Clearing the caret sends the next call to the marked files, and keeps the deletion of this
      // one from selecting a neighbour.
      setCurrentItem(nullptr);
      return 1;
    }
    return 0;
  }
  if (root_)
    for (int c = 0; c < root_->childCount(); ++c)
      if (Image(root_->child(c)) == 2) {
        item = static_cast<MemberItem*>(root_->child(c));
        setCurrentItem(nullptr);
        return 1;
      }
  return 0;
}

MemberItem* CStackCtrl::FindStackFile(const std::string& name) const {
  if (root_)
    for (int c = 0; c < root_->childCount(); ++c) {
      auto* m = static_cast<MemberItem*>(root_->child(c));
      if (same_name(m->member.full_path, name)) return m;
    }
  return nullptr;
}

void CStackCtrl::OpenStackFile(MemberItem* item) {
  if (item) host_.OpenFile(item->member.full_path, 1);
}

void CStackCtrl::SetStackRedraw(int value) {
  if (redraw_ && root_) setCurrentItem(root_);
  // Works in pairs like SetTreeRedraw: the value passed takes effect at the next call, so 1 stops
  // repaints and the 0 after it allows them.
  setUpdatesEnabled(redraw_ != 0);
  redraw_ = value;
}

void CStackCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (item && event->position().x() < visualItemRect(item).left()) return QTreeWidget::mousePressEvent(event);
  const bool file = dynamic_cast<MemberItem*>(item) != nullptr;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (event->button() == Qt::RightButton) {
    if (!item) {
      setCurrentItem(nullptr);
      clearSelection();
      return;
    }
    if (!multi_ && item != anchor_) ClearMarks();
    // Image 1 is an unmarked file, which replaces the marking; a right click on a marked one keeps
    // it for the menu.
    if (file && Image(item) == 1) {
      ClearMarks();
      Mark(item, true);
      multi_ = 0;
    }
    anchor_ = item;
    setCurrentItem(item);
    return;
  }
  if (event->button() != Qt::LeftButton || !item) return QTreeWidget::mousePressEvent(event);
  if ((mods & Qt::ControlModifier) && file) {
    if (!multi_) {
      Mark(currentItem(), true);
      multi_ = 1;
    }
    Mark(item, true);
    multi_ = 1;
    setCurrentItem(item);
    return;
  }
  if ((mods & Qt::ShiftModifier) && file && item != currentItem()) {
    ClearMarks();
    if (multi_) {
      Mark(anchor_, true);
      if (item == anchor_) return;
    } else {
      Mark(currentItem(), true);
      multi_ = 1;
      // The caret is still the old file here and becomes the anchor. Moving the caret first would
      // leave a range of one file.
      anchor_ = currentItem();
      if (item == anchor_) return;
    }
    Mark(item, true);
    setCurrentItem(item);
    if (!anchor_ || anchor_->parent() != root_) return;
    const int a = root_->indexOfChild(anchor_), b = root_->indexOfChild(item);
    // Works in both directions: anchor 4 and a click on 1 mark the files 1 to 4, ends included.
    for (int c = std::min(a, b); c <= std::max(a, b); ++c) Mark(root_->child(c), true);
    return;
  }
  // What is left here is Ctrl or Shift on the root, or Shift on the caret file; Qt's own handling
  // takes it.
  if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) return QTreeWidget::mousePressEvent(event);
  if (multi_) {
    ClearMarks();
    multi_ = 0;
  }
  if (item != anchor_) {
    if (anchor_ && Image(anchor_) == 2) Mark(anchor_, false);
    if (file && Image(item) == 1) Mark(item, true);
    anchor_ = item;
  }
  setCurrentItem(item);
}

void CStackCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !item) return;
  ClearMarks();
  multi_ = 0;
  if (item == root_) item->setExpanded(!item->isExpanded());
  else OpenStackFile(dynamic_cast<MemberItem*>(item));
}

void CStackCtrl::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* caret = currentItem();
  if (!caret) return;
  if (event->key() == Qt::Key_Delete) return host_.Command(32987);
  if (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up) return;
  QTreeWidgetItem* parent = caret->parent();
  if (!parent) return;
  const int at = parent->indexOfChild(caret) + (event->key() == Qt::Key_Down ? 1 : -1);
  // At either end of the list the key does nothing, and an existing marking stays as it is.
  if (at < 0 || at >= parent->childCount()) return;
  if (multi_) {
    ClearMarks();
    multi_ = 0;
  }
  Mark(caret, false);
  Mark(parent->child(at), true);
  anchor_ = parent->child(at);
  setCurrentItem(parent->child(at));
}

void CStackCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // As in the project tree, this renews the frame's root flag before the menu's commands read it.
  SelectionChanged();
  host_.ContextMenu(event->globalPos());
}

}  // namespace kzanalyser
