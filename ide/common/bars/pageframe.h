// The project bar's page frame: the pages of every module (their own
// windows, held weakly) above a strip of 36 x 18 icon tabs; one page is
// shown at a time.
#pragma once

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDockWidget;
class QMenu;

#include <cstdint>
#include <vector>

namespace kzcmn {

class CPrjFrame : public QWidget {
 public:
  explicit CPrjFrame(QWidget* parent = nullptr);
  ~CPrjFrame() override;

  static constexpr int kPageLeft = 4, kPageRight = 5, kPageTop = 4, kPageBottom = 5;
  static constexpr int kTabLeft = 3, kTabWidth = 36, kTabHeight = 18;

  // The index of the new page, -1 when the image is not a usable 32 x 15
  // one (nothing changes then).
  int32_t AddPage(QWidget* page, const QPixmap* image, const QString& title);
  // The new page count, -1 when the window is not a page.
  int32_t RemovePage(QWidget* page);
  int32_t RemovePageByControlId(int32_t id);
  int32_t RemovePageIndex(int32_t index);
  int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
  void SetActiveView(int32_t index);
  void ActivateView(int32_t index);
  void ActivateView(QWidget* page);
  QWidget* GetActiveView() const { return activeView_.data(); }
  int32_t GetIndexFromWnd(QWidget* w) const;
  void SetManPageWnd(QWidget* w) { manPageWnd_ = w; }
  QWidget* GetManPageWnd() const { return manPageWnd_.data(); }
  // 0 in the page area, -1 on the strip but on no tab, i + 1 on tab i.
  int32_t HitTest(QPoint p) const;
  // The tooltip of the tab at p (its title, at most 79 characters); empty
  // when p is on no tab.
  QString TooltipAt(QPoint p) const;
  QString title(int i) const { return titles_[static_cast<size_t>(i)]; }
  // The bar's default docked width and height.
  QSize sizeHint() const override { return QSize(200, 200); }
  QWidget* page(int i) const { return pages_[static_cast<size_t>(i)].data(); }
  const QPixmap& image(int i) const { return images_[static_cast<size_t>(i)]; }
  // Popup menu 4100: docking view (36105) and hide (36106); their commands
  // go to the docking manager.
  void FillMenu(QMenu& menu);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void place(QWidget* page, int w, int h) const;
  void forget(QObject* gone);
  // The dock this frame fills, null outside one.
  QDockWidget* bar() const;
  // A press on the empty strip of a docked bar is handed to the dock as a
  // press on its title, so that the dock's own drag starts; the moves
  // follow until the dock takes the mouse.
  void forward_to_bar(QEvent::Type type, QMouseEvent* e);

  QPointer<QWidget> manPageWnd_;
  std::vector<QPixmap> images_;
  std::vector<QPointer<QWidget>> pages_;
  std::vector<QString> titles_;
  QPointer<QWidget> activeView_;
  int32_t activeIndex_ = 0;
  bool barDrag_ = false;
  QPoint barPress_, barPressGlobal_;
};

}  // namespace kzcmn
