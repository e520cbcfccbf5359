// The stop notice of a compile run.
#include "kzanalyser/stop_notice.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kzanalyser/frame_dialogs.h"

namespace kzanalyser {

CStopNoticeDlg::CStopNoticeDlg(QWidget* owner) : QDialog(nullptr), owner_(owner) {
  setObjectName(QStringLiteral("719"));
  setModal(false);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
}

int CStopNoticeDlg::ShowStopNotice() {
  setWindowTitle(ui_text("Stop", "中止"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ui_text("The compile stops after the current source file.\nPlease wait.",
                                       "現在のソースファイルのコンパイル後に中止します。\nしばらくお待ちください。"),
                               this));
  setMinimumWidth(340);
  show();
  if (owner_) move(owner_->geometry().center() - rect().center());
  return isVisible() ? 1 : 0;
}

}  // namespace kzanalyser
