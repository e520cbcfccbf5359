// The resizable docking bar of anaview's project and message bars: a
// dock widget whose one child sits inside margins by its docking side, with
// a splitter edge on its free side that a drag moves (a tracker shown over
// the frame; Enter or the release commits, Esc, a right press or a double
// click does not). Docked and floating sizes are kept as "BarSize"\<entry>
// = "fw,fh,dw,dh" (300 x 100 when fewer than four numbers are there), or
// under the section the owner names.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

class QDockWidget;
class QMainWindow;
class QRubberBand;
class QWidget;

namespace kzsettings {
class Profile;
}

namespace kzanalyser {

class CResizeBar : public QObject {
 public:
  static constexpr int kDefaultWidth = 300, kDefaultHeight = 100;
  // child becomes the dock's widget inside a holder with the margins.
  CResizeBar(QMainWindow& frame, QDockWidget& dock, QWidget* child, kzsettings::Profile& profile, std::string entry,
             std::string section = "BarSize");
  ~CResizeBar() override;

  // The four sizes back into the profile.
  void SaveSizes();
  // The docked bar takes its docked width (left, right) or height (top,
  // bottom) across the dock site; the child is placed in its margins.
  void RefitDocked();
  // Docked: float (mode 1 at the bar's corner + 10 pixels, else at the last
  // floating point). Floating: dock again at the last side; once the layout
  // is done the bar is activated (message 2035).
  void ToggleDocking(int mode);

  // The splitter edge: the bar's client points on it (false when floating).
  bool HitTestSplitter(QPoint client) const;
  // The middle of the splitter edge in screen points.
  QPoint SplitterCentre() const;
  void StartTracking(QPoint screen);
  void Track(QPoint screen);
  void StopTracking(bool commit);
  bool tracking() const { return tracking_; }

  int floating_width = kDefaultWidth, floating_height = kDefaultHeight;
  uint32_t docked_width = kDefaultWidth, docked_height = kDefaultHeight;
  // Called when the bar is made the frame's active bar.
  std::function<void()> activated;
  QWidget* holder() const { return holder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // 'l', 't', 'r', 'b', or 0 while floating.
  char Side() const;
  bool Horizontal() const { return Side() == 't' || Side() == 'b'; }
  void PlaceChild();
  QMainWindow& frame_;
  QDockWidget& dock_;
  QWidget* holder_;
  kzsettings::Profile& profile_;
  std::string entry_;
  std::string section_;
  bool tracking_ = false;
  QPoint start_;
  int offset_ = 0, low_ = 0, high_ = 0, pos_ = 0;
  QRect tracker_rect_;
  QRubberBand* tracker_ = nullptr;
  QPoint float_point_;
  int last_area_ = 0;
};

}  // namespace kzanalyser
