// More of chkview's frame: the floating frame of a floated docking bar
// (its system menu and prompts), the arrangement of the child windows that
// keeps the message list in place, the cursor pane's text, the toolbar
// pictures and the recent-file list of the File menu.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPoint;

namespace kzchkui {

class CMainFrame;

// System commands of a floating frame's menu.
inline constexpr uint32_t kScSize = 61440, kScMove = 61456, kScClose = 61536;
// The status prompts of the system commands (the Close item's is 61190).
inline constexpr uint32_t kScMovePrompt = 61185, kScClosePrompt = 61190;

// The frame around a floated docking bar: a right click on its caption
// opens its system menu (Move, Close: the Size item taken out, Close put
// last with its own text 65268); hovering an item shows its prompt in the
// message pane, the Close item's being 32892.
class CFloatingFrame : public QObject {
 public:
  CFloatingFrame(CMainFrame& frame, QDockWidget& dock, uint32_t bar);
  // The items in order (0 a separator).
  std::vector<std::pair<uint32_t, QString>> SystemMenu() const;
  // The prompt of an item: the system command's own, except Close's.
  static QString Prompt(uint32_t id);
  // Runs an item: Move starts the window system's move, Close goes to the
  // bar's own close (the bar is hidden).
  void RunSystemCommand(uint32_t id);
  void ShowSystemMenu(const QPoint& global);
  // The menu's items into menu, each showing its prompt while hovered.
  void FillSystemMenu(QMenu& menu);
  uint32_t bar() const { return bar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMainFrame& frame_;
  QDockWidget& dock_;
  uint32_t bar_;
};

// Cascade (57650), tile horizontally (57651) or vertically (57652) the
// child windows of area that are shown, enabled and not minimised; keep is
// disabled meanwhile so it keeps its place (null: all take part).
void ArrangeChildWindows(QMdiArea& area, uint32_t command, QMdiSubWindow* keep);

// The cursor pane's text: the editor's position text (line in its first ten
// characters, column in the next ten, each without trailing blanks) put
// into the pattern of string 32834 ("%s" twice).
QString CursorPaneText(const QString& pattern, const std::string& position);

// The toolbar pictures, drawn (an empty icon for a command without one).
QIcon ToolbarImage(uint32_t id);

// The File menu's recent files: commands 57616 on, five entries kept under
// "Recent File List"/"File1"...
inline constexpr uint32_t kFirstRecentFile = 57616;
inline constexpr int kRecentFiles = 5;

}  // namespace kzchkui
