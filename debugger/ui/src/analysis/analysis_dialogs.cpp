// The analysis windows' dialogs the command operations reach through the
// dialogs seam: the modeless backtrace dialog (shown, or focused when it
// is shown), the trace search sheet, and the modal sheets and dialogs.
#include <QApplication>

#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/time_meas_dlg.h"
#include "kzdbgui/trc_detail.h"
#include "kzdbgui/trc_search.h"
#include "kzdbgui/trc_set_sheet.h"
#include "kzdbgui/evt_sheet.h"
#include "kzdbgui/rtos_dialogs.h"
#include "kzdbgui/pfm_dlgs.h"
#include "kzdbgui/pfm_sheet.h"
#include "kzdbgui/seq_sheet.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/utilities.h"


bool ShowAnalysisDialog(DebDialog which, DebDialogData& d, int* result) {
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
    case DebDialog::TraceSearch:
      TraceSearchSheet().Open();
      *result = 1;
      return true;
    case DebDialog::TraceDetail: {
      CTrcDetailDlg dlg;
      dlg.DoModal();
      *result = 1;
      return true;
    }
    case DebDialog::TimeMeasure: {
      CTimeMeasDlg dlg;
      *result = dlg.DoModal() == 1 ? 1 : 0;
      return true;
    }
    case DebDialog::TraceSettings: {
      CAnlTrcSetSheet sheet(d.caption ? d.caption : 8158, QApplication::activeWindow(), d.page);
      *result = DoModalMovedSheet(sheet) == 1 ? 1 : 0;
      return true;
    }
    case DebDialog::SystemCall: {
      // value: the call's function code, -1 for none.
      CObjSysCallDlg dlg(uint32_t(d.value), nullptr);
      *result = dlg.do_modal() == 1 ? 1 : 0;
      return true;
    }
    case DebDialog::EventSettings: {
      CAnlEvtSheet sheet(d.caption ? d.caption : 8140, QApplication::activeWindow(), d.page);
      *result = DoModalMovedSheet(sheet) == 1 ? 1 : 0;
      return true;
    }
    case DebDialog::PerformanceControl: {
      CPfmCtrlDlg dlg(QApplication::activeWindow());
      *result = dlg.do_modal() == kzui::kIdOk ? 1 : 0;
      return true;
    }
    case DebDialog::PerformanceDisplay: {
      CPfmDispDlg dlg(QApplication::activeWindow());
      *result = dlg.do_modal() == kzui::kIdOk ? 1 : 0;
      return true;
    }
    case DebDialog::SequenceSettings: {
      CAnlSeqSheet sheet(d.caption ? d.caption : 8141, QApplication::activeWindow());
      *result = sheet.do_modal() == 1 ? 1 : 0;
      return true;
    }
    case DebDialog::PerformanceSettings: {
      CAnlPfmSheet sheet(d.caption ? d.caption : 8140, QApplication::activeWindow());
      *result = DoModalMovedSheet(sheet) == 1 ? 1 : 0;
      return true;
    }
    default:
      return false;
  }
}
