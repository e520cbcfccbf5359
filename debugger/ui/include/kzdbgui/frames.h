// kzdbgui/frames.h: the frame of every debugger window (an MDI child of
// the host's main frame) and the split frame of the two-pane windows. A
// frame takes its place from the kind's layout record, saves it on every
// move and size change, opens the kind's pop-up menu (right button,
// Shift+F10, the context-menu key) and runs the close bookkeeping.
#pragma once

#include <QMdiSubWindow>
#include <QPoint>
#include <QSplitter>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMdiArea;
class QMenu;
class CCmnDoc;
class CSplitFrame;

// One item of a pop-up menu (id 0 with no text: a separator).
struct DebMenuItem {
  uint32_t id;
  const char* text;
  // The items of a submenu (id 0 and a text).
  std::vector<DebMenuItem> sub = {};
};
// The pop-up menu of a menu id (empty when there is none).
const std::vector<DebMenuItem>& DebPopupMenu(uint32_t menuId);
// Where a pop-up item other than the frame's own commands goes [nowhere].
void SetFrameCommandSink(std::function<bool(uint32_t command, uint32_t kind)> sink);
// Whether a pop-up item's command is enabled [all are].
void SetFrameCommandState(int (*enabled)(uint32_t command));
// A view that answers some pop-up commands itself (before the frame) and
// checks some items (-1: not a check item).
class DebViewCommandTarget {
 public:
  virtual ~DebViewCommandTarget() = default;
  virtual bool OnViewCommand(uint32_t id) = 0;
  virtual int ViewCommandChecked(uint32_t id) { return (void)id, -1; }
};
// A kind's own pop-up menu (the frame's close item is its last).
void RegisterDebPopupMenu(uint32_t menuId, std::vector<DebMenuItem> items);

inline constexpr uint32_t kCmdFrameClose = 34003;

class CCmnFrame : public QMdiSubWindow {
 public:
  CCmnFrame();
  ~CCmnFrame() override;

  void SetKind(uint32_t kind) {
    m_nKind = kind;
    m_strName.clear();
  }
  uint32_t GetKind() const { return m_nKind; }
  void SetName(int, const char* name) { m_strName = name ? name : ""; }
  const std::string& GetName() const { return m_strName; }
  // Null: the frame shows no document (it still holds the last one until
  // it is destroyed, for its views).
  void SetDocument(CCmnDoc* doc) {
    doc_ = doc;
    if (doc) held_ = doc;
  }
  CCmnDoc* GetActiveDocument() const { return doc_; }

  // Placement from the layout record, show state, then the child of the area.
  virtual bool Create(QMdiArea* area, QWidget* view, const QString& title);
  // The rectangle the frame opens with (left, top, right, bottom).
  void PreCreateWindow(QMdiArea* area, int rect[4], bool* keepDefault);
  virtual void ShowContextMenu(const QPoint& globalPos);
  // As the close box: nothing while the close item is greyed.
  void CloseFrame();
  void OnCloseCommand() { CloseFrame(); }
  virtual bool OnCommand(uint32_t id);
  // A pop-up item's check mark: 1 checked, 0 unchecked, -1 no check mark.
  virtual int CommandChecked(uint32_t) { return -1; }
  // A pop-up item's own enabling rule beside the commands' rule: 0 greys
  // it, 1 or -1 (no rule of its own) leave it to the commands' rule.
  virtual int CommandEnabled(uint32_t) { return -1; }
  // An item whose enabling the frame's own rule alone decides (items that
  // are no commands of the module).
  virtual bool OwnsCommandState(uint32_t) const { return false; }
  // The system menu's close item.
  void SetCloseEnabled(bool enabled);
  bool CloseEnabled() const { return closeEnabled_; }
  void SaveFramePlacement();
  // The pop-up menu opened last (tests), or null.
  QMenu* LastPopup() const { return lastPopup_; }
  QPoint LastPopupPos() const { return lastPopupPos_; }
  // The first view of the client area.
  QWidget* View() const;

  // Tool tips ("ToolHint").
  void SetToolTipMode(QWidget* tool, int mode);
  void HideToolTip() { m_bTipShown = 0; }
  void TrackToolTip(const QPoint& point, int cellWidth, int cellHeight);
  // The tip at m_ptCursor (view coordinates): mode 0 the document's tip
  // text, other modes the word and its value; 1 when *text was supplied.
  virtual int OnToolTipText(std::string* text);
  // After a change of the screens: a frame off the screen moves to (0, 0).
  void OnDisplayChange();

  int m_nKind = 0;
  std::string m_strName;
  QPoint m_ptCursor, m_ptTip;
  int m_bTipShown = 0;
  int m_nTipMode = 1;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Installs the key filter (Shift+F10) on a view and its children.
  void watchView(QWidget* view);
  void bookkeeping();

 private:
  void fillPopup(QMenu* menu, const std::vector<DebMenuItem>& items);
  CCmnDoc* doc_ = nullptr;
  // The document the views were made for: it lives until they are gone.
  CCmnDoc* held_ = nullptr;
  bool closeEnabled_ = true;
  bool created_ = false;
  QMenu* lastPopup_ = nullptr;
  QPoint lastPopupPos_;
};

// The splitter of a split frame; its owner frame finds the frame of a view
// in one of its panes.
class CSplitCtrl : public QSplitter {
 public:
  CSplitCtrl() : QSplitter(Qt::Vertical) {}
  CSplitFrame* m_pOwnerFrame = nullptr;
  // The creation style: child, visible, both scroll bars, dynamic split.
  static constexpr uint32_t kStyle = 0x50300001;
  uint32_t GetStyle() const { return kStyle; }
};

class CSplitFrame : public CCmnFrame {
 public:
  CSplitFrame();
  bool Create(QMdiArea* area, QWidget* view, const QString& title) override;
  // A second row whose first row is the height in pixels; 1 when split.
  virtual int SplitRow(int height);
  // Removes row 0 or 1 when there are two; 1 when removed.
  virtual int DeleteRow(int row);
  int RowCount() const { return m_wndSplit ? m_wndSplit->count() : 0; }
  uint32_t GetScrollStyle() const { return scrollStyle_; }
  void SetScrollStyle(uint32_t style) { scrollStyle_ = style; }
  CSplitCtrl* m_wndSplit = nullptr;

 private:
  uint32_t scrollStyle_ = 0x00300000;
};

// The word of a tip turned into "word = value" through the variable engine
// at radix 10: 0, or -1 with the text unchanged.
int FormatTipValue(std::string* text);

// The frame of a view (through a splitter's owner), or null.
CCmnFrame* FrameOfView(QWidget* view);

// The number of MDI windows in front of the kind's frame (0 the front-most),
// -1 when the kind has no open frame.
int DebFrameDepth(uint32_t kind);
