// The window messages a host sends to the control that it answers itself
// before its text window.
#include <QTimer>

#include "control.h"

namespace kzedctl {

namespace {
enum : uint32_t {
  kWmSetFont = 0x0030,
  kEmScrollCaret = 0x00B7,
  kEmCanUndo = 0x00C6,
  kEmUndo = 0x00C7,
  kEmEmptyUndoBuffer = 0x00CD,
  kWmUndo = 0x0304,
  kEmRedo = 0x0400 + 84,
  kEmCanRedo = 0x0400 + 85,
};
}  // namespace

intptr_t EditorControl::WindowMessage(uint32_t message) {
  switch (message) {
    case kEmUndo:
    case kWmUndo:
      return Undo();
    case kEmCanUndo:
      return UndoSts();
    case kEmRedo:
      return Redo();
    case kEmCanRedo:
      return RedoSts();
    case kEmEmptyUndoBuffer:
      doc_.EmptyHistory();
      return 0;
    case kEmScrollCaret:
      cursor_report();
      sync_caret();
      scroll_into_view();
      update();
      return 0;
    case kWmSetFont:
      // The size handling runs later, as for a posted WM_SIZE: the layout
      // is computed again for the current window.
      QTimer::singleShot(0, this, [this] {
        compute_layout();
        update();
      });
      return 0;
    default:
      return 0;
  }
}

}  // namespace kzedctl
