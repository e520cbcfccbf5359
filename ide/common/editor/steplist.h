// CDropDownList: the step list of the undo and redo buttons' arrows.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;

namespace kzcmn {

class CDropDownList : public QWidget {
 public:
  explicit CDropDownList(int itemCount);
  // Shows the list at a screen point and runs until a choice, Escape or
  // the loss of activation; the number of steps chosen (0: none).
  int Show(const QPoint& at);
  QListWidget* stepList() const { return stepList_; }
  int result = 0;
  // A test driver acts on the shown list instead of the user.
  static void set_hook(std::function<void(CDropDownList*)> hook);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void SelectionChanged();
  QLabel* countLabel_;
  QListWidget* stepList_;
  bool adjusting_ = false;
};

// The arrows of 36125 (undo) and 36126 (redo) on the active editor.
void run_step_list(uint32_t id, const QPoint& at);

}  // namespace kzcmn
