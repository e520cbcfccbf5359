// CStopNoticeDlg: the modeless notice that a stopped run goes on with its
// current source: the analysis run's (715, made by the stop command, a
// child window of the frame, gone when the run has ended) and the compile
// run's (719, after command 33003, until the run's worker has ended:
// message 2045).
#pragma once

#include <QDialog>

namespace kzanalyser {

class CStopNoticeDlg : public QDialog {
 public:
  explicit CStopNoticeDlg(QWidget* owner, int template_id = 719);
  // Shown over the owner; nonzero when it is on screen.
  int ShowStopNotice();

 private:
  QWidget* owner_;
};

}  // namespace kzanalyser
