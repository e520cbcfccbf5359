// The project bar's contents: the project tree (sources and headers under
// the project, its own marking of files by images, keys and context menu),
// the stack tree (the stack information files), and the project frame that
// shows one of them at a time under a hand-drawn strip of two tabs. Paths
// are Windows texts.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanalyser/project.h"
#include "kzanalyser/resource_pictures.h"

namespace kzanalyser {

// What the trees ask of the main window.
class PaneHost {
 public:
  virtual ~PaneHost() = default;
  virtual QString Text(int id) = 0;
  // A command to the main window (32987 from the Delete key).
  virtual void Command(uint32_t id) = 0;
  // Opens a member's file at a line (OpenFileAtLine).
  virtual void OpenFile(const std::string& path, int32_t line) = 0;
  // Sub-menu 6 of the project bar at a screen point, commands to the main
  // window.
  virtual void ContextMenu(const QPoint& global) = 0;
  // A C or C++ source left the project: its analysis results go.
  virtual void SourceRemoved(const CSourcePathInfo&) {}
};

// An item of the trees: its image index (the icon shown), one change
// signal per change.
class TreeItem : public QTreeWidgetItem {
 public:
  explicit TreeItem(const QString& text = QString()) : QTreeWidgetItem(QStringList{text}) {}
  int image = -1;
  const std::vector<QIcon>* icons = nullptr;
  QVariant data(int column, int role) const override {
    if (column == 0 && role == Qt::DecorationRole && icons && image >= 0 && image < static_cast<int>(icons->size()))
      return (*icons)[static_cast<size_t>(image)];
    return QTreeWidgetItem::data(column, role);
  }
  void set_image(int i) {
    if (i == image) return;
    image = i;
    emitDataChanged();
  }
};

// A file item of either tree: its tag and its member.
class MemberItem : public TreeItem {
 public:
  MemberItem(int16_t tag, CSourcePathInfo member) : tag(tag), member(std::move(member)) {}
  int16_t tag;
  CSourcePathInfo member;
};

// The tree view base: a tree whose items carry an image index (the
// marking lives in it), and whose item deletion leaves a neighbour
// selected.
class CTreeCtrlView : public QTreeWidget {
 public:
  explicit CTreeCtrlView(QWidget* parent = nullptr);
  // The image index of an item (-1 without one) and setting it.
  static int Image(const QTreeWidgetItem* item);
  void SetImage(QTreeWidgetItem* item, int image);
  // Deletes the item; the next sibling, else the previous one, else the
  // parent becomes the caret. 1 when deleted.
  virtual int DeleteItem(QTreeWidgetItem* item);
  // Every item, depth first.
  std::vector<QTreeWidgetItem*> Items() const;

  // Dragging an item with the left or right button: the caret item, when
  // CanBeginDrag takes it, follows the mouse; the item under it is the drop
  // target; a point within the edge zone (32 pixels, at most half the
  // client's width or height) scrolls one line towards that edge. The
  // release drops when QueryDrop accepts the place; Escape or a press of a
  // button ends the drag without a drop.
  bool dragging() const { return dragging_; }
  bool drag_with_right() const { return drag_with_right_; }
  QTreeWidgetItem* dragged_item() const { return dragged_; }
  QTreeWidgetItem* drop_target() const { return drop_target_; }
  QPoint drop_point() const { return drop_point_; }

 protected:
  // Whether the item may be dragged (none in the base).
  virtual bool CanBeginDrag(QTreeWidgetItem*) { return false; }
  // The cursor kind at a screen point (0 refuses the drop; 1 arrow, 2 copy,
  // 3 link); copy: Ctrl is held.
  virtual int QueryDrop(bool /*copy*/, QPoint /*screen*/) { return 0; }
  virtual void Drop(bool /*copy*/) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The icons of the image indexes.
  std::vector<QIcon> images_;

 private:
  void BeginDrag(bool right, QPoint screen);
  void DragTo(QPoint screen, bool copy);
  void EndDrag(bool drop, bool copy);
  void SetDropTarget(QTreeWidgetItem* item);
  bool dragging_ = false, drag_with_right_ = false;
  QTreeWidgetItem* dragged_ = nullptr;
  QTreeWidgetItem* drop_target_ = nullptr;
  QPoint drop_point_, press_point_;
  Qt::MouseButton press_button_ = Qt::NoButton;
};

// The project tree (3002). Images: 0/1 group expanded/collapsed, 2 C,
// 3 C++, 4 a further file, 5 other, 6 header, 7 the project; 8..12 the
// marked forms of 2..6.
class CProjectCtrl : public CTreeCtrlView {
 public:
  CProjectCtrl(PaneHost& host, AnaProjectApp& app, QWidget* parent = nullptr);
  int InsertRoot(const QString& text);
  int InsertSourcesGroup(const QString& text);
  int InsertHeadersGroup(const QString& text);
  int AddFileItem(int16_t tag, const CSourcePathInfo& member);
  void RemoveAllItems();
  // Removes a file member from the project (its database and dependency
  // file in the output folder, its records) and deletes its item; 0 for an
  // item that is no file.
  int DeleteItem(QTreeWidgetItem* item) override;
  // The caret file, else the first marked one; the result is the marking
  // state (see the caller); item null when there is none.
  int GetMarkedFile(MemberItem*& item);
  MemberItem* FindFileItem(const std::string& full_path) const;
  void SetRootText(const QString& text);
  void SetTreeRedraw(int state);
  int OpenFileItem(MemberItem* item);
  QTreeWidgetItem* root() const { return root_; }
  QTreeWidgetItem* sources() const { return sources_; }
  QTreeWidgetItem* headers() const { return headers_; }
  bool HitTestClient(int x, int y) const;
  // Selection flags, set again whenever the selected entry changes: an
  // item, a file; on_selected tells whether it is the project root.
  bool item_selected = false, file_selected = false;
  std::function<void(bool root)> on_selected;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static bool IsFile(const QTreeWidgetItem* item);
  static bool Marked(const QTreeWidgetItem* item);
  void SelectionChanged();
  void Mark(QTreeWidgetItem* item, bool on);
  void ClearMarks();
  void SetCaret(QTreeWidgetItem* item);
  void ShiftRange(QTreeWidgetItem* clicked);
  PaneHost& host_;
  AnaProjectApp& app_;
  QTreeWidgetItem *root_ = nullptr, *sources_ = nullptr, *headers_ = nullptr, *anchor_ = nullptr;
  int marking_ = 0, redraw_ = 0;
};

// The stack tree (3008): the root (image 0) and the stack files, image 1
// unmarked, 2 marked.
class CStackCtrl : public CTreeCtrlView {
 public:
  CStackCtrl(PaneHost& host, AnaProjectApp& app, QWidget* parent = nullptr);
  int SetStackRoot(const QString& text);
  int AddStackFile(int16_t tag, const CSourcePathInfo& member);
  void ClearStackTree();
  int DeleteItem(QTreeWidgetItem* item) override;
  int GetNextSelectedStackFile(MemberItem*& item);
  MemberItem* FindStackFile(const std::string& name) const;
  void OpenStackFile(MemberItem* item);
  void SetStackRedraw(int value);
  QTreeWidgetItem* root() const { return root_; }
  // Selection flags, set again whenever the selected entry changes.
  bool item_selected = false, file_selected = false;
  std::function<void()> on_selected;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Mark(QTreeWidgetItem* item, bool on);
  void ClearMarks();
  void SelectionChanged();
  PaneHost& host_;
  AnaProjectApp& app_;
  QTreeWidgetItem *root_ = nullptr, *anchor_ = nullptr;
  int multi_ = 0, redraw_ = 0;
};

// The project frame (3001): the two trees above a strip of two tabs.
class CProjectFrm : public QWidget {
 public:
  CProjectFrm(PaneHost& host, AnaProjectApp& app, AnaProjectUi& ui, QWidget* parent = nullptr);
  CProjectCtrl& project_tree() { return project_; }
  CStackCtrl& stack_tree() { return stack_; }
  // 0 above the strip; 1 the project tab, 2 the stack tab, -1 elsewhere
  // on the strip.
  int HitTestChild(int x, int y) const;
  void SelectTab(int index);
  int current_tab() const { return current_; }
  bool stack_tab_disabled() const { return stack_disabled_; }
  // The tab rectangle of a tab (0, 1).
  QRect TabRect(int index) const;
  // The tool id and text at a point (id -1, text empty: none).
  std::pair<int, QString> ToolTipAt(const QPoint& at) const;
  void ShowProject(const std::string& name);
  void AddMemberToTree(const CSourcePathInfo& member);
  // Fills the trees from the project's members (stack files dropped and
  // listed while the stack analysis is off); 1.
  int ShowProjectMembers();
  int ClearProjectWindows();
  // The members the user selected leave the project (with the questions
  // and lists of the remove command); dont_show is the main frame's state
  // of list 2677.
  void RemoveSelectedMembers(int32_t* dont_show);
  void RemoveMemberByName(const std::string& name);
  MemberItem* FindMemberItem(const std::string& name, int kind) const;
  // The member a file command applies to (kind 4 for the project itself
  // from the root's menu); false when none.
  bool GetCommandFile(CSourcePathInfo& member) const;
  void OpenCaretItem();
  void SetStackTabDisabled(bool disabled);
  QTreeWidget* visible_tree() const;
  bool root_flag = false;
  QSize sizeHint() const override { return QSize(240, 360); }
  QSize minimumSizeHint() const override { return QSize(2 * kTabWidth + kStripLeft + 8, 60); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void InvalidateTabs();
  PaneHost& host_;
  AnaProjectApp& app_;
  AnaProjectUi& ui_;
  CProjectCtrl project_;
  CStackCtrl stack_;
  QTreeWidget* active_;
  QPixmap tab_images_[2];
  int current_ = 0;
  bool stack_disabled_ = false;
  static constexpr int kTabWidth = 53, kStripHeight = 18, kStripLeft = 5;
};

}  // namespace kzanalyser
