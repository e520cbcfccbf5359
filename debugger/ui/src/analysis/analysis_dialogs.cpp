// The analysis windows' dialogs the command operations reach through the
// dialogs seam: the modeless backtrace dialog (shown, or focused when it
// is shown).
#include <QApplication>

#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/trcwnd.h"

bool ShowAnalysisDialog(DebDialog which, DebDialogData& d, int* result) {
  (void)d;
  switch (which) {
    case DebDialog::Backtrace: {
      CTraceFrameDlg& dlg = TraceFrameDialog();
      if (dlg.IsOpen() && dlg.isVisible()) {
        dlg.activateWindow();
        dlg.setFocus();
      } else {
        dlg.Open();
      }
      *result = 1;
      return true;
    }
    default:
      return false;
  }
}
