// The Customize Build dialog 5277 (module file only): its step tree over
// the multi-selection tree, the arrow buttons that drop the macro menu,
// the 39 macro commands and the detail text of a step whose program is
// missing.
#pragma once
#include <QPushButton>

#include <array>
#include <functional>
#include <string>

#include "kzprjmod/step_texts.h"
#include "prjtree.h"

class QMenu;

namespace kzprjmod {

// The step tree: the selection list and anchor of the base; a left press
// on the focused item (or on empty space) lists it alone without moving
// the focus, Ctrl on the focused item takes it out of a longer list, the
// right button does nothing. Each entry's item carries its position in
// its list (Qt::UserRole + 7: -1 a tool node, 0 a list node).
class CManStepTreeCtrl : public CMultiSelTreeCtrl {
 public:
  explicit CManStepTreeCtrl(QWidget* parent);
  // 0 after a press that kept the focus where it was.
  int focus_moving_click = 1;
  std::function<void()> selection_changed;  // after the tree updated its list
  std::function<void()> clicked;            // a press that kept the focus
  std::function<bool(QKeyEvent*)> key_pressed;  // true: the key was taken

 protected:
  void OnCaretChanged(Item* now, Item* old) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The small button with a right-pointing arrow beside a field.
class CManArrowButton : public QPushButton {
 public:
  explicit CManArrowButton(QWidget* parent) : QPushButton(parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// The MACRO popup (each item's data its command); without the temporary
// file item it ends with the environment variable item.
QMenu* BuildMacroMenu(QWidget* parent, bool temp_file_item);
// The dialog over the open workspace's projects, else the defaults.
int RunCustomizeBuildDialog(QWidget* parent = nullptr);

}  // namespace kzprjmod
