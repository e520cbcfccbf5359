// The stop notices of the analysis and compile runs.
#include "kzanalyser/stop_notice.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kzanalyser/frame_dialogs.h"

namespace kzanalyser {

CStopNoticeDlg::CStopNoticeDlg(QWidget* owner, int template_id)
    : QDialog(template_id == 715 ? owner : nullptr), owner_(owner) {
  setObjectName(QString::number(template_id));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  if (template_id == 715) {
    setWindowTitle(ui_text("Stop Analysis", "解析の中止"));
    layout->addWidget(new QLabel(ui_text("The analysis stops after the source being analysed.",
                                         "解析中のソースが終わると解析を中止します。"),
                                 this));
    setFocusPolicy(Qt::StrongFocus);
    return;
  }
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowTitle(ui_text("Stop", "中止"));
  layout->addWidget(new QLabel(ui_text("The compile stops after the current source file.\nPlease wait.",
                                       "現在のソースファイルのコンパイル後に中止します。\nしばらくお待ちください。"),
                               this));
  setMinimumWidth(340);
}

int CStopNoticeDlg::ShowStopNotice() {
  show();
  if (owner_ && !parentWidget()) move(owner_->geometry().center() - rect().center());
  return isVisible() ? 1 : 0;
}

}  // namespace kzanalyser
