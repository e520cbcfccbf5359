#include "kzdbgui/deb_dialogs.h"

#include <QApplication>
#include <QTimer>

#include "kzdbg/deb_core.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/bookmark_dlgs.h"
#include "kzdbgui/find_mgr.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/var_dialogs.h"
#include "run/target_calls.h"

namespace {
// A call the function call dialog started shows its result when it ends
// (after the stop's own handling, so outside the engine's lock).
void showCallResult(uintptr_t) {
  QTimer::singleShot(0, [] {
    CFuncResultDlg result;
    result.DoModal();
  });
}
}  // namespace
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/cmd_sheet.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/port_sheet.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/vector_dlg.h"
#include "kzui/frame.h"

bool DebFrameworkDialogs::Handles(DebDialog which) {
  switch (which) {
    case DebDialog::SourceFile: case DebDialog::ProcedureFile: case DebDialog::LoadModule:
    case DebDialog::BinaryLoad: case DebDialog::BinarySave: case DebDialog::AliasFile: case DebDialog::AliasSave:
    case DebDialog::SetupFile: case DebDialog::SetupSave: case DebDialog::LoggingFile: case DebDialog::ListFont:
    case DebDialog::TextFont: case DebDialog::FindText:
    case DebDialog::MemoryOperations: case DebDialog::MemoryDisplay: case DebDialog::MemorySearch:
    case DebDialog::MemoryCompare: case DebDialog::MemoryEdit: case DebDialog::RegisterSelect:
    case DebDialog::RegisterEdit: case DebDialog::BookmarkSheet: case DebDialog::BookmarkAdd:
    case DebDialog::Watch: case DebDialog::EditVariable:
    case DebDialog::CallStack: case DebDialog::FunctionCall: case DebDialog::Interrupt:
    case DebDialog::CommandSheet: case DebDialog::Vector: case DebDialog::PortSheet:
    case DebDialog::Backtrace: case DebDialog::TraceSettings: case DebDialog::EventSettings:
    case DebDialog::PerformanceSettings: case DebDialog::PerformanceControl: case DebDialog::PerformanceDisplay:
    case DebDialog::SequenceSettings: case DebDialog::SystemCall: case DebDialog::UserVoltage:
    case DebDialog::MemoryMap: case DebDialog::DebugFunction: case DebDialog::TimeMeasure:
    case DebDialog::TraceDetail: case DebDialog::TraceSearch:
    case DebDialog::BreakSheet: case DebDialog::EventList: case DebDialog::EnvSheet: case DebDialog::Colour:
      return true;
    default:
      return false;
  }
}

int DebFrameworkDialogs::Show(DebDialog which, DebDialogData& d) {
  // Without a widget application there is nothing to show.
  if (!Handles(which) || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return fallback_ ? fallback_->Show(which, d) : 0;
  if (int shown = 0; ShowMemRegDialog(which, d, &shown) || ShowBookmarkDialog(which, d, &shown) ||
                     ShowAnalysisDialog(which, d, &shown))
    return shown;
  std::string path;
  switch (which) {
    case DebDialog::SourceFile: AskSourceFile(&path); break;
    case DebDialog::ProcedureFile: {
      int minimised = d.options;
      AskProcedureFile(&path, &minimised);
      if (!path.empty()) d.options = minimised;
      break;
    }
    case DebDialog::LoadModule: {
      // Bits 1 debug information only, 2 automatic map, 4 on demand.
      int info = d.options & 1, map = (d.options & 2) ? 1 : 0, demand = (d.options & 4) ? 1 : 0;
      AskAbsoluteFile(&path, &info, &map, &demand);
      if (!path.empty()) d.options = (info ? 1 : 0) | (map ? 2 : 0) | (demand ? 4 : 0);
      break;
    }
    case DebDialog::BinaryLoad: {
      TargetAddress start = d.address;
      AskBinaryLoadFile(&path, &start);
      if (!path.empty()) d.address = start;
      break;
    }
    case DebDialog::BinarySave: {
      TargetAddress start = d.address;
      uint32_t end = d.end;
      AskBinarySaveFile(&path, &start, &end);
      if (!path.empty()) d.address = start, d.end = end;
      break;
    }
    case DebDialog::AliasFile: AskAliasFile(&path); break;
    case DebDialog::AliasSave: AskAliasSaveFile(&path); break;
    case DebDialog::SetupFile: AskSetupFile(&path); break;
    case DebDialog::SetupSave: AskSetupSaveFile(&path); break;
    case DebDialog::LoggingFile:
      if (SelectLoggingFile(&path) != 0) path.clear();
      break;
    case DebDialog::ListFont:
    case DebDialog::TextFont: {
      // The kind's font (d.id) to start with; the point size comes back in
      // value and the face in text2, OK only when the user chose another.
      int tenths = 0;
      std::string face;
      if (CDebCore* core = GetDebCore()) core->debSetting.GetWndFont(d.id, &tenths, &face, nullptr);
      const int keepSize = tenths;
      const std::string keepFace = face;
      if (which == DebDialog::ListFont) ChooseWindowFont(&tenths, &face);
      else ChooseFixedFont(&tenths, &face);
      if (face.empty() || (face == keepFace && tenths == keepSize)) return 0;
      d.value = tenths / 10;
      d.text2 = face;
      return 1;
    }
    case DebDialog::Watch: {
      // The expression, the mode index and the watch index 0-3.
      CWatchSetDlg dlg;
      dlg.m_expression.text = d.text;
      dlg.m_mode = uint32_t(d.value);
      dlg.m_watch = uint32_t(d.page & 3);
      if (dlg.DoModal() != 1) return 0;
      d.text = dlg.m_expression.text;
      d.value = int32_t(dlg.m_mode);
      d.page = int32_t(dlg.m_watch);
      return 1;
    }
    case DebDialog::EditVariable: {
      CVarEditDlg dlg;
      dlg.m_name = d.text2;
      if (dlg.DoModal() != 1) return 0;
      d.text = dlg.m_value.ExprValueGetText();
      return 1;
    }
    case DebDialog::CallStack: {
      CCallStackDlg dlg;
      return dlg.DoModal() == 1 ? 1 : 0;
    }
    case DebDialog::FunctionCall: {
      CFuncCallDlg dlg(d.text.empty() ? nullptr : d.text.c_str());
      if (dlg.DoModal() != 1) return 0;
      if (dlg.m_showResult) ufSetCompletionHook(&showCallResult);
      return 1;
    }
    case DebDialog::Interrupt: {
      // Changes take effect at once; closing keeps them.
      CSetupIntDlg dlg(kzui::main_frame());
      dlg.do_modal();
      return 1;
    }
    case DebDialog::CommandSheet: {
      // Page 0 aliases, 1 variables, 2 macros; the tables change at once.
      CViewCmdSheet sheet(kzui::main_frame());
      sheet.set_active_page(d.page >= 0 && d.page < sheet.page_count() ? d.page : 0);
      sheet.do_modal();
      return 1;
    }
    case DebDialog::PortSheet: {
      // Page 0 the first, 1 the input, 2 the output ports; the port table
      // changes at once.
      CSetupPortSheet sheet(nullptr, kzui::main_frame(), d.page == 2 ? 1 : 0);
      sheet.do_modal();
      return 1;
    }
    case DebDialog::Vector: {
      // Copies and edits take effect at once; the jump closes it.
      CVectorDlg dlg(kzui::main_frame());
      return dlg.do_modal() == kzui::kIdOk ? 1 : 0;
    }
    case DebDialog::BreakSheet: {
      // Page 0 the first, 1 the code, 2 the data, 3 the task dispatch, 4 the
      // system-call page; text the initial address of the pages.
      CRunBrkSheet sheet(d.caption ? d.caption : 8138, kzui::main_frame());
      if (sheet.page_count() == 0) {
        // Nothing the target can use now: not shown.
        ErrorPush(DlgEng().ugIsRunning() ? 1028 : 287);
        ErrorsShow();
        return 0;
      }
      sheet.m_strInitialAddress = d.text;
      if (d.page == 1) sheet.SelectPage(CRunBrkSheet::kCodePage);
      else if (d.page == 2) sheet.SelectPage(CRunBrkSheet::kDataPage);
      else if (d.page == 3) sheet.SelectPage(CRunBrkSheet::kTaskPage);
      else if (d.page == 4) sheet.SelectPage(CRunBrkSheet::kSysCallPage);
      sheet.do_modal();
      return 1;
    }
    case DebDialog::EventList:
      return ShowEventList() == 0 ? 1 : 0;
    case DebDialog::Colour: {
      CColorSetDlg dlg(kzui::main_frame());
      return dlg.do_modal() == kzui::kIdOk ? 1 : 0;
    }
    case DebDialog::UserVoltage: {
      // The lower voltage stored in the environment settings on OK.
      CLowVoltageDlg dlg(kzui::main_frame());
      return dlg.do_modal() == kzui::kIdOk ? 1 : 0;
    }
    case DebDialog::DebugFunction: {
      CDebugFuncSelDlg dlg(kzui::main_frame());
      return dlg.do_modal() == kzui::kIdOk ? 1 : 0;
    }
    case DebDialog::MemoryMap: {
      // The map changes at once; the dialog only closes.
      CMapSetDlg dlg(kzui::main_frame());
      dlg.do_modal();
      return 1;
    }
    case DebDialog::EnvSheet: {
      // id the command: its page is selected (35707, 35708: the first).
      return RunEnvSheet(d.id, d.caption) == 1 ? 1 : 0;
    }
    case DebDialog::FindText:
      if (!d.text.empty()) FindReplaceMgr().SetFindText(d.text);
      FindReplaceMgr().FindMgrShowFindDialog(1);
      return 1;
    default:
      return 0;
  }
  if (path.empty()) return 0;
  d.text = path;
  return 1;
}

std::vector<uint32_t> DebFrameworkDialogs::EnvSheetPages() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return fallback_ ? fallback_->EnvSheetPages() : std::vector<uint32_t>{};
  std::vector<uint32_t> ids;
  for (const auto& page : CSetupEnvSheet::ChoosePages()) ids.push_back(page.second);
  return ids;
}
