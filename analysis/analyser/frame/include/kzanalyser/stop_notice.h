// CStopNoticeDlg (719): the modeless notice a compile run shows after its
// stop command, until the run's worker has ended (message 2045).
#pragma once

#include <QDialog>

namespace kzanalyser {

class CStopNoticeDlg : public QDialog {
 public:
  explicit CStopNoticeDlg(QWidget* owner);
  // Made and shown; nonzero when it is on screen.
  int ShowStopNotice();

 private:
  QWidget* owner_;
};

}  // namespace kzanalyser
