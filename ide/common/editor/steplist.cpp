// The undo/redo step list: a popup list whose selection always runs from
// the top to the item under the caret; Enter or a double-click chooses.
#include "editor/steplist.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "editor/docs.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"

namespace kzcmn {

namespace {
// Runs a modal popup that asks how many undo or redo steps to take, then takes them. Show spins
// its own event loop and polls result, which the double-click handler and the key filter set: 0 is
// still open, negative is cancelled, positive is the count. run_step_list turns that count into
// repeated calls on the active editor.
std::function<void(CDropDownList*)>& hook() {
  static std::function<void(CDropDownList*)> h;
  return h;
}
}  // namespace

void CDropDownList::set_hook(std::function<void(CDropDownList*)> h) { hook() = std::move(h); }

CDropDownList::CDropDownList(int itemCount) : QWidget(kzui::main_frame(), Qt::Popup) {
  stepList_ = new QListWidget(this);
  kzui::set_control_id(stepList_, 4516);
  stepList_->setSelectionMode(QAbstractItemView::MultiSelection);
  countLabel_ = new QLabel(QStringLiteral("0"), this);
  kzui::set_control_id(countLabel_, 4517);
  countLabel_->setFrameShape(QFrame::Panel);
  countLabel_->setFrameShadow(QFrame::Sunken);
  for (int i = 0; i < itemCount; ++i) stepList_->addItem(QStringLiteral("Input"));
  stepList_->installEventFilter(this);
  connect(stepList_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(stepList_, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
  connect(stepList_, &QListWidget::itemDoubleClicked, this, [this] { result = stepList_->currentRow() + 1; });
}

void CDropDownList::SelectionChanged() {
  // setSelected below raises itemSelectionChanged again, so the flag stops the handler from
  // re-entering itself.
  if (adjusting_) return;
  adjusting_ = true;
  // With no current row the index is -1 and is taken as 0. Caret row 2 selects rows 0 to 2 and
  // shows 3.
  const int c = std::max(0, stepList_->currentRow());
  for (int i = 0; i < stepList_->count(); ++i) stepList_->item(i)->setSelected(i <= c);
  countLabel_->setText(QString::number(c + 1));
  adjusting_ = false;
}

bool CDropDownList::eventFilter(QObject* o, QEvent* e) {
  if (o == stepList_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      result = stepList_->selectedItems().isEmpty() ? -1 : stepList_->currentRow() + 1;
      return true;
    }
    if (key == Qt::Key_Escape) {
      result = -1;
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

int CDropDownList::Show(const QPoint& at) {
  // An empty list has no row hint, so 16 is used: height 105, of which 86 go to the list and 19 to
  // the label.
  const int item = stepList_->sizeHintForRow(0) > 0 ? stepList_->sizeHintForRow(0) : 16;
  setGeometry(at.x(), at.y(), 100, item * 5 + 25);
  stepList_->setGeometry(0, 0, 100, height() - 19);
  countLabel_->setGeometry(0, height() - 19, 100, 19);
  show();
  activateWindow();
  stepList_->setFocus();
  if (hook()) {
    auto h = hook();
    // The zero timer fires only once the loop below runs, so the hook finds the list already
    // shown.
    QTimer::singleShot(0, this, [this, h] { h(this); });
  }
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // A popup closed by a click outside leaves result at 0, so visibility is polled too.
    if (result != 0 || !isVisible()) loop.quit();
  });
  poll.start();
  loop.exec();
  hide();
  return result < 0 ? 0 : result;
}

void run_step_list(uint32_t id, const QPoint& at) {
  CYiiEdDoc* d = active_document();
  if (!d || (id != 36125 && id != 36126)) return;
  CDropDownList list(50);
  const int steps = list.Show(at);
  CYiiEd& c = d->editCtl;
  for (int i = 0; i < steps; ++i) {
    if (id == 36125) {
      // The list offers 50 rows whatever the editor holds, so a larger choice ends here early.
      if (!c.UndoSts()) break;
      c.Undo();
    } else {
      if (!c.RedoSts()) break;
      c.Redo();
    }
  }
}

}  // namespace kzcmn
