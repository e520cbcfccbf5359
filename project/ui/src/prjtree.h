// The project window (module file only): the multi-selection tree over a
// Qt tree that keeps no selection of its own (CMultiSelTreeCtrl), the
// project tree that mirrors the model (CPrjPageTreeCtrl, the model's
// ProjectTree while the page lives) and the page in the common services'
// project bar (CPrjPage).
//
// What a view (or a test driver) reads of the tree is on its widgets: the
// tree's object name is "6800"; each item carries its icon index, its mark
// and its place in the selection list as data roles (PrjTreeRole), the
// tree the anchor and focus flag as properties "anchorRow" (the anchor's
// visible row, -1 none) and "focusFlag".
#pragma once
#include <QPoint>
#include <QPointer>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kzprj/context.h"
#include "kzui/commands.h"

class QMenu;

namespace kzprj {
class CPrjFileItem;
class CPrjProject;
class CPrjWorkspace;
}  // namespace kzprj

namespace kzprjmod {

enum PrjTreeRole : int {
  kRoleIcon = Qt::UserRole + 1,  // int: the icon index 0..38
  kRoleListed,                   // int: the place in the selection list, -1 not listed
  kRoleMarked,                   // bool: shown selected
  kRoleAnchor,                   // bool: the Shift range starts here
  kRoleDrop,                     // bool: highlighted as a drop target
  kRoleKindBit,                  // int: the kind bit of the icon
};

inline constexpr int kTreeWindowId = 6800;
inline constexpr int kIconCount = 39;

// One row of the icon table: kind bit, file kind, state, mark, container.
struct IconInfo {
  int kindBit;
  int fileKind;
  int state;
  const char* mark;  // null: none
  bool container;
};
const IconInfo& IconAt(int icon);
// The 39 icons of 16 pixels side by side (bitmap 5000) and the tab image
// (bitmap 5001), drawn in code; pure green is the mask colour.
QPixmap TreeIconStrip();
// Icon i of the strip with its green made transparent (none outside it).
const QIcon& TreeIcon(int i);
QPixmap TreeTabImage();

class CMultiSelTreeCtrl;

class CMultiSelItem : public QTreeWidgetItem {
 public:
  explicit CMultiSelItem(CMultiSelTreeCtrl* tree) : tree_(tree) {}
  QVariant data(int column, int role) const override;
  // The label (column 0's text) is the item's own, not one of Qt's role
  // values: setting it before the item joins a view costs no role list;
  // set while in a view it tells the view as Qt's own value would.
  void setData(int column, int role, const QVariant& value) override;
  void SetLabel(QString text);
  // Icon index of the tree icons as the item's picture: drawn from the one
  // shared list when asked for, not stored in the item.
  void ShowTreeIcon(int index) {
    icon = index;
    treeIcon_ = true;
    Changed();
  }
  bool marked = false;
  bool dropHighlight = false;
  bool expandLater = false;
  // The icon shows the member's kind alone until the member's state is
  // known (made while its project is read, off the view).
  bool statePending = false;
  int icon = -1;
  kzprj::CPrjFileItem* object = nullptr;

 private:
  // Tells the view the item changed (nothing while it is in none). An item
  // holding no role value of Qt's counts no column: Qt's own
  // emitDataChanged would end the changed range on an invalid index, and
  // the view would keep measuring rows afresh on every later change.
  void Changed();
  CMultiSelTreeCtrl* tree_;
  bool treeIcon_ = false;
  QString label_;
};

// A tree with a selection list: oldest first, an anchor for Shift ranges,
// marks drawn by the delegate, the list framed while the tree has no focus.
class CMultiSelTreeCtrl : public QTreeWidget {
 public:
  explicit CMultiSelTreeCtrl(QWidget* parent);
  ~CMultiSelTreeCtrl() override;

  using Item = QTreeWidgetItem;
  // The picture of an item shown by its tree icon index (ShowTreeIcon);
  // none in a tree without such icons.
  virtual QVariant TreeIconPicture(int) const { return QVariant(); }
  Item* GetFirstSelectedItem() const { return list_.empty() ? nullptr : list_.front(); }
  Item* GetNextSelectedItem(Item* item) const;
  int GetSelectedCount() const { return static_cast<int>(list_.size()); }
  bool IsMultiSelected() const { return list_.size() > 1; }
  bool IsItemSelected(const Item* item) const;
  int ListIndex(const Item* item) const;
  const std::vector<Item*>& SelectedItems() const { return list_; }
  int SelectTreeItem(Item* item);
  int AddSelectedItem(Item* item, bool remark);
  bool DeselectTreeItem(Item* item);
  bool ForgetSelectedItem(Item* item);
  void ClearSelection();
  void ResetSelection(bool unmarkVisible);
  void RefreshSelectionMarks(bool mark);
  Item* GetAnchorItem() const { return anchor_; }
  void SetAnchorItem(Item* item);
  bool DeleteTreeItem(Item* item);
  bool FindItemText(const std::string& text, bool forward, bool matchCase);
  Item* InsertTreeItem(const QString& text, int image, kzprj::CPrjFileItem* data, Item* parent, Item* after);
  // The view measures and paints the item's row again.
  void ItemChanged(Item* item);
  // Moves the caret as the control's own act (the change counts as a
  // user's).
  void MoveCaret(Item* item);
  // Moves the caret without touching the list (re-marking only).
  void SetCaretQuietly(Item* item);
  bool HasFocusFlag() const { return focus_ != 0; }
  // The visible items from the top.
  std::vector<Item*> VisibleItems() const;
  int VisibleRow(const Item* item) const;
  void SetMark(Item* item, bool on);
  bool IsMarked(const Item* item) const;
  // The drop-highlight state (drawn like a mark).
  void SetDropMark(Item* item, bool on);
  bool IsDropMarked(const Item* item) const;

  // The status-text sink of FindItemText (the manager window's).
  std::function<void(const QString&)> status_text;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  // Before a subtree goes: its items leave the list and the anchor.
  void ForgetSubtree(Item* item);
  // The press rules of the base (used by trees that keep them).
  void BaseLeftPress(QMouseEvent* e);
  void NativePress(QMouseEvent* e);
  // A press on an item's expand button, left to the view alone: true.
  bool ExpandButtonPress(QMouseEvent* e);
  // How SelectTreeItem, DeselectTreeItem and ClearSelection show that an
  // item is listed (the mark; a variant may show it otherwise).
  virtual void MarkListed(Item* item, bool on) { SetMark(item, on); }
  // The caret moved (rule of the selection change).
  virtual void OnCaretChanged(Item* now, Item* old);
  // The Shift range from the anchor to now (the list cleared first).
  void SelectRange(Item* now);

  Qt::KeyboardModifiers mods_;
  bool cause_ = false;  // the caret change being made comes from the mouse or keys
  // Set before the control moves the caret itself; the caret change
  // handled clears it (it stays set when the caret did not move).
  int internal_ = 0;

 private:
  void UpdateAnchorProperty();

  std::vector<Item*> list_;
  std::unordered_set<const Item*> listed_;  // the same items, for look-ups
  Item* anchor_ = nullptr;
  QColor highlight_;
  int focus_ = 0;
};

// The settings-target variant: listed items show the drop highlight, the
// right button does nothing, Ctrl never takes the last listed item out of
// the list, a plain selection always lists the new caret alone, a click
// that cannot take the focus is dropped, and the list is not framed.
class CTargetSelTreeCtrl : public CMultiSelTreeCtrl {
 public:
  explicit CTargetSelTreeCtrl(QWidget* parent) : CMultiSelTreeCtrl(parent) {}

 protected:
  void MarkListed(Item* item, bool on) override { SetDropMark(item, on); }
  void OnCaretChanged(Item* now, Item* old) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override { QTreeWidget::focusInEvent(e); }
  void focusOutEvent(QFocusEvent* e) override { QTreeWidget::focusOutEvent(e); }
  void paintEvent(QPaintEvent* e) override { QTreeWidget::paintEvent(e); }
  void scrollContentsBy(int dx, int dy) override { QTreeWidget::scrollContentsBy(dx, dy); }
};

class CPrjPageTreeCtrl : public CMultiSelTreeCtrl, public kzprj::ProjectTree {
 public:
  explicit CPrjPageTreeCtrl(QWidget* parent);
  ~CPrjPageTreeCtrl() override;
  QVariant TreeIconPicture(int icon) const override;

  // kzprj::ProjectTree
  kzprj::TreeItem InsertItem(kzprj::TreeItem parent, kzprj::CPrjFileItem* item) override;
  kzprj::TreeItem InsertProjectNode(kzprj::CPrjFileItem* project_item) override;
  kzprj::TreeItem BuildProjectNode(kzprj::CPrjFileItem* project_item) override;
  void AttachProjectNode(kzprj::TreeItem project_node) override;
  kzprj::TreeItem BuildItem(kzprj::TreeItem parent, kzprj::CPrjFileItem* item) override;
  void AttachItem(kzprj::TreeItem node) override;
  void DeleteItem(kzprj::TreeItem node) override;
  kzprj::TreeItem GetChildItem(kzprj::TreeItem node) override;
  kzprj::TreeItem GetNextSiblingItem(kzprj::TreeItem node) override;
  kzprj::CPrjFileItem* GetItemData(kzprj::TreeItem node) override;
  void SortChildren(kzprj::TreeItem node) override;
  void SetMemberImage(kzprj::TreeItem node, int state) override;
  void SetItemText(kzprj::TreeItem node, const std::string& text) override;
  std::string GetFolderPath(kzprj::TreeItem node) override;
  void SetItemBold(kzprj::TreeItem node, bool bold) override;
  void ExpandItem(kzprj::TreeItem node) override;
  void RefreshProjectNode(kzprj::TreeItem project_node) override;
  kzprj::TreeItem AddSubProjectNode(kzprj::TreeItem project_node, const std::string& name) override;
  void RemoveSubProjectNode(kzprj::TreeItem project_node, const std::string& name) override;

  static Item* ItemOf(kzprj::TreeItem t) { return static_cast<Item*>(t); }
  Item* SetRoot(kzprj::CPrjWorkspace* workspace);
  Item* Root() const { return root_; }

  Item* InsertMemberItem(Item* parent, kzprj::CPrjFileItem* object);
  // A member's node with its text and icon, in no parent; null when the
  // object has no image. Off the view (offView) a member's state is left
  // for later (RefreshItemImage, at the latest when the node joins the view).
  Item* MakeMemberItem(kzprj::CPrjFileItem* object, bool offView = false);
  // made joins parent at its rank among the sorted children, after the
  // equal ones.
  void InsertSorted(Item* parent, Item* made);
  // Expansions asked while node was off the view, done now.
  void ExpandLater(Item* node);
  Item* InsertItemAt(const QString& text, int icon, kzprj::CPrjFileItem* data, Item* parent, Item* after);
  bool DeleteSubtree(Item* item);
  int RemoveMembersOfItem(Item* item);
  void RefreshItemImage(Item* item, int state);
  int GetItemState(const Item* item) const;
  int GetKindBit(const Item* item) const;
  int GetItemFileKind(const Item* item) const;
  int GetFileItemKind(const Item* item) const;
  kzprj::CPrjProject* GetProjectOfItem(const Item* item) const;
  std::string GetItemFullPath(const Item* item) const;
  std::string GetFolderPath(const Item* item, bool includeSelf) const;
  Item* FindItemByPath(Item* parent, const std::string& path) const;
  bool IsTreeFocused() const;
  int GetSelectedItemName(char* buffer, int size, bool fullPath) const;
  Item* GetFirstSelectedIfFocused() const;
  kzprj::CPrjFileItem* ObjectOf(const Item* item) const;
  static int IconOf(const Item* item);

  // A project kept in the earlier single-configuration file format.
  static bool IsEarlierVersion(const kzprj::CPrjProject* project);
  bool IsDeletable(const Item* item) const;
  bool IsMovable(const Item* item) const;
  bool AnySelectedDeletable() const;
  bool AnySelectedMovable() const;
  bool IsDropTarget(const Item* item) const;
  Item* DropTargetAt(const QPoint& pos) const;

  // The listing of DumpTree, one "\r\n" line per item.
  std::string DumpText() const;

  // The context menu and the commands.
  void ShowContextMenu(Item* item, const QPoint& pos);
  kzui::CommandMap& commands() { return map_; }
  // The popup being tracked: runs it and gives the chosen command (0 none).
  // A seam for test drivers' sake is not needed: the popup is a real menu.
  int OpenSelection();
  int DeleteSelection();
  int MoveItem(Item* target, Item* item);
  void DropFiles(const QPoint& pos, const std::vector<std::string>& paths);

  int dragState() const { return dragState_; }
  Item* dropTarget() const { return dropTarget_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildCommandMap();
  void SetDropHighlight(Item* item);
  void GrabForDrag();
  void CancelDrag();
  void AfterLinkChange(const std::vector<kzprj::CPrjProject*>& projects);
  int AskAndRefocus(uint32_t id, const std::string& fallback, const std::string& after, int style);
  void ResetIndividualOptions(Item* item);
  void DumpItems(const Item* first, int depth, std::string& out) const;
  void RunBuild(int mode);
  void AddSetup(kzprj::CPrjProject* project, bool browse);

  kzui::CommandMap map_;
  Item* root_ = nullptr;
  // Project nodes built off the view while their files are read: thousands
  // of members join a parent without the view's bookkeeping for each, and
  // the node joins the view once. Expansions asked meanwhile are kept on
  // the items (expandLater) and done then.
  std::vector<Item*> detached_;
  Item* DetachedTop(Item* item) const;
  // Folder nodes built off the view (BuildItem) and the parent each joins.
  std::vector<std::pair<Item*, Item*>> pendingParents_;
  kzprj::ProjectTree* previous_ = nullptr;
  std::vector<std::string> listFiles_, hexFiles_;
  std::string asmFile_;
  QPoint dragStart_;
  int dragState_ = 0;
  bool pressed_ = false;  // a left press on a row, until the release
  Item* dropTarget_ = nullptr;
};

// The page: the tree in the project bar while a workspace is open.
class CPrjPage {
 public:
  CPrjPage() = default;
  ~CPrjPage();
  int CreatePage(kzprj::CPrjWorkspace* workspace);
  int DestroyPage();
  CPrjPageTreeCtrl* tree() const { return tree_.data(); }

 private:
  QPointer<CPrjPageTreeCtrl> tree_;
  QPixmap tab_;
  bool inBar_ = false;
};

// The module's one page (null while no workspace is open).
CPrjPage* GetPrjPage();
CPrjPageTreeCtrl* GetPrjTree();
void OpenPrjPage(kzprj::CPrjWorkspace* workspace);
void ClosePrjPage();
// The listed model objects while the tree has the focus (none otherwise).
std::vector<kzprj::CPrjFileItem*> PrjWindowSelection();

}  // namespace kzprjmod
