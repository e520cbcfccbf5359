// Small control helpers the dialogs share: a tri-state check box that the
// user only turns off or on, case-insensitive sorted inserts, a check list
// with disabled but selectable rows, file and text drops, and which events
// are the user's input.
#pragma once

#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;

namespace kzui {

// Shows the mixed state when set so; a click on a mixed box turns it off,
// and clicks never make it mixed.
class TriStateCheckBox : public QCheckBox {
 public:
  explicit TriStateCheckBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
};

// Whether events of the type are the user's input: mouse (moves too), keys,
// wheel, touch, tablet, shortcuts, the context menu key.
bool is_input_event(QEvent::Type type);

// Inserts text at its place in a list kept sorted without regard to case
// (equal texts go after the ones there); returns the index.
int insert_sorted(QComboBox* combo, const QString& text);
int insert_sorted(QListWidget* list, const QString& text);

// A list of check boxes; a disabled row can be selected but its check does
// not change and it is drawn grey.
class CheckList : public QListWidget {
 public:
  explicit CheckList(QWidget* parent = nullptr);
  int add_row(const QString& text, bool checked, bool enabled = true);
  void set_row_enabled(int row, bool enabled);
  bool row_enabled(int row) const;
  bool checked(int row) const;
  void set_checked(int row, bool checked);
  // The check of a row: 0 off, 1 on, 2 mixed; set_check shows 2 only under
  // the three-state style.
  int check(int row) const;
  void set_check(int row, int state);
  // Three-state style: a click goes off, on, mixed; two-state (the default)
  // off and on, a mixed check going off.
  void set_three_state(bool on) { three_state_ = on; }
  bool three_state() const { return three_state_; }
  // A click on a row's check as the user gives it (an enabled row only).
  void click_check(int row);
  // Called after the user changed a check.
  std::function<void(int row, bool checked)> on_check_changed;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void toggle(int row);
  bool three_state_ = false;
};

// Accepts drops of local files and of text on a widget.
class DropTarget {
 public:
  DropTarget(QWidget* widget, std::function<void(const QStringList& paths)> on_files,
             std::function<void(const QString& text)> on_text);
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace kzui
