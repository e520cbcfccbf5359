// The log bar's client: CLogFrame (a sunken frame) holding CLogListBox, the
// list of the run log's lines (kzchk::LogModel). A double click jumps from
// the line to its source; the font comes from the settings ("Window",
// "JFNameLog"/"EFNameLog", "JFSizeLog"/"EFSizeLog").
#pragma once

#include <QFrame>
#include <QListWidget>

#include <functional>

namespace kzchk {
class CheckerApp;
class LogModel;
}  // namespace kzchk

namespace kzchkui {

class CLogListBox : public QListWidget {
 public:
  CLogListBox(kzchk::CheckerApp& app, QWidget* parent = nullptr);
  // Lines, selection and extent again from the model.
  void Refresh();
  // Message 2037: the font again from the settings.
  void ReloadFont();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Message 2037 arrives as an event (kReloadFontEvent).
  bool event(QEvent* event) override;

 private:
  void SetMetrics();
  kzchk::CheckerApp& app_;
};

class CLogFrame : public QFrame {
 public:
  static constexpr int kFrameId = 59507, kListId = 59508;
  CLogFrame(kzchk::CheckerApp& app, QWidget* parent = nullptr);
  ~CLogFrame() override;
  CLogListBox* list() const { return list_; }
  // The context menu: the main window tracks submenu (0 or 1) of menu 104
  // at the global point; unset, nothing shows.
  std::function<void(int submenu, const QPoint& global)> context_menu;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  kzchk::CheckerApp& app_;
  CLogListBox* list_;
};

}  // namespace kzchkui
