// The debugger windows in the module: the framework's templates for the
// window kinds and the core's interface in the IDE.
#include <cstdint>
#include <cstring>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "kzdbg/core_ui_qt.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/tool_dialogs.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/abort_dlg.h"
#include "kzdbgui/batch_exec.h"
#include "kzdbgui/bookmark_dlgs.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/deb_dialogs.h"
#include "kzdbgui/find_mgr.h"
#include "kzdbgui/pfmwnd.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgui/position_dlgs.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/wnd_template.h"
#include "kzdbgui/trc_search.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/wspage.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/thread.h"
#include "../core/exports/src/core_ops.h"
#include "../core/exports/src/module_state.h"

namespace {

// The core's interface in the IDE: the command window and the abort dialog
// are the module's own; the boxes (errors and questions really asked), the
// file dialogs, the status panes and the bars are the Qt interface's. The
// headless interface the module starts with stays for processes without
// widgets.
struct QtUiMember {
  QtCoreUi qt;
};
class IdeCoreUi : private QtUiMember, public DebCmdWndUi {
 public:
  IdeCoreUi() : DebCmdWndUi(&qt) {}
};

// In the IDE the command window's texts (notice 11) and the interrupt
// dialog's use (12) are the host's requests 11 and 12 (its DDE server's
// output and status word).
void toHost(uint32_t code, intptr_t value) {
  if ((code == 11 || code == 12) && kzui::on_ui_thread()) kzui::shell_request(code, value);
}

DebCoreUi* wrapUi(DebCoreUi* inner) {
  if (!QCoreApplication::instance()) return nullptr;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // With the IDE's main window the sent notices reach it through the
    // core's frame below.
    if (!kzui::has_main_window_handler()) SetNoticeObserver(&toHost);
    return new IdeCoreUi();
  }
  return new DebCmdWndUi(inner);
}

// The main window the core reports to, in the IDE: its notices (0x500), the
// end of a run (0x501) and the run state (0x502) go to the IDE's main
// window, posted for its event loop or sent. A message sent from another
// thread (terminal output of a run) is posted: the user-interface thread
// may be waiting for that thread. Without the IDE's main window the
// queued stand-in keeps them for the module's own stop path.
class IdeHostFrame : public HostFrame {
 public:
  explicit IdeHostFrame(HostFrame* inner) : inner_(inner) {}
  void post(const HostMessage& m) override {
    if (!kzui::has_main_window_handler()) return inner_->post(m);
    kzui::post_main_window_message(m.message, m.wParam, m.lParam);
  }
  intptr_t send(const HostMessage& m) override {
    if (!kzui::has_main_window_handler()) return inner_->send(m);
    if (!kzui::on_ui_thread()) {
      kzui::post_main_window_message(m.message, m.wParam, m.lParam);
      return 0;
    }
    return kzui::send_main_window_message(m.message, m.wParam, m.lParam);
  }

 private:
  HostFrame* inner_;
};

HostFrame* wrapFrame(HostFrame* inner) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !kzui::has_main_window_handler()) return nullptr;
  return new IdeHostFrame(inner);
}

// The session's tool dialogs and the find dialog, where there are widgets.
bool widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) && kzui::on_ui_thread(); }
void installToolDialogs() {
  DebToolDialogHooks h;
  h.membersOpened = [] {
    if (widgets()) FindReplaceMgr().FindMgrSessionOpen();
  };
  h.sessionStarted = [] {
    if (widgets()) FindReplaceMgr().FindMgrCreateDialogs();
    if (widgets()) MemToolDialogsCreate();
  };
  h.targetClosing = [] {
    if (widgets()) FindReplaceMgr().FindMgrCloseDialogs();
    if (widgets()) CloseTraceSearchSheet();
    if (CLineAsmDlg* d = widgets() ? CLineAsmDlg::Instance(false) : nullptr) d->Close();
  };
  h.sessionEnded = [] {
    if (widgets()) FindReplaceMgr().FindMgrDeleteDialogs();
    if (widgets()) MemToolDialogsDelete();
  };
  SetToolDialogHooks(h);
}

// The command operations' choosers, fonts and find dialog are the
// framework's; the others stay with the instance in force.
DebDialogs* frameworkDialogs() {
  static DebFrameworkDialogs dialogs(&DebDialogs::Instance());
  // The jump dialog, the line assembler and the property sheet before them.
  static DebPositionDialogs position(&dialogs);
  SetJumpCommandState(&IsCommandEnabled);
  return &position;
}

// The find dialog's buttons run the edit commands with its text, case and
// direction as the core's find state.
void installFindCommands() {
  auto withState = [](int (DebCommandOps::*op)(const DebCmdRequest*)) {
    return [op] {
      CFindReplaceMgr& mgr = FindReplaceMgr();
      if (CDebCore* core = GetDebCore()) {
        core->findText = mgr.FindText();
        core->replaceText = mgr.ReplaceText();
        core->findCase = mgr.MatchCase();
        core->findDirection = mgr.SearchDown();
      }
      return (DebCommandOps::Instance().*op)(nullptr);
    };
  };
  FindMgrCommands& c = FindReplaceMgr().Commands();
  c.findNext = withState(&DebCommandOps::DoEditFindNext);
  c.findPrevious = withState(&DebCommandOps::DoEditFindPrevious);
  c.replaceForward = withState(&DebCommandOps::DoReplaceForward);
  c.replaceBackward = withState(&DebCommandOps::DoReplaceBackward);
  c.replaceAll = withState(&DebCommandOps::DoReplaceAll);
}

// The command side's hooks into the frames: reopened kinds run their
// opening command, the frames' order, the clipboard, and the find dialog's
// notifications passed back by the host (only the module's own dialog).
void installCommandHooks() {
  if (!WndLayoutHooksOf().runShowCommand) WndLayoutHooksOf().runShowCommand = &DebRunShowCommand;
  SetFrameDepthAccess(&DebFrameDepth);
  // The performance window's settings command opens the performance sheet
  // (the menu's 35473 opens the control dialog).
  SetPfmSettingsRoute([] { return OpenPerformanceSettings(); });
  // A window's pop-up items other than the frame's own (the register
  // window's 35411/35412) run as the menu commands of the table.
  SetFrameCommandSink([](uint32_t command, uint32_t) {
    const DebCommandRow* row = DebCommandFind(command);
    if (!row) return false;
    DebCommandHandle(*row);
    return true;
  });
  // The bookmark sheet's memory page sets its marks through the core's
  // bookmark-setting command; the request's flags are the preset's.
  static_assert(DebCmdRequest::kText == 1 && DebCmdRequest::kValue == 2 && DebCmdRequest::kSecond == 4 &&
                DebCmdRequest::kRange == 16 && DebCmdRequest::kNumber == 32);
  SetBookMarkSetRoute([](const BookMarkPreset& p) {
    DebCmdRequest r;
    r.flags = p.flags;
    r.text = p.name.c_str();
    r.value = p.replace;
    r.second = reinterpret_cast<intptr_t>(p.variable.c_str());
    r.address = p.start;
    r.rangeEnd = p.end;
    r.number = int32_t(p.colour);
    return DebCommandOps::Instance().DoDlgBookMarkSet(&r);
  });
  SetClipboardAccess([](const std::string& text) { return kzui::set_clipboard_cp932(text); },
                     [] { return kzui::clipboard_cp932(); });
  // The command window's input line: its combo box holds the focus (the
  // line edit has the box as its focus proxy), or the line edit itself.
  SetSelectAllAccess([](bool doIt) {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
      if (auto* v = dynamic_cast<CCmdView*>(w)) {
        QLineEdit* line = v->Input()->lineEdit();
        if (!line || (focus != v->Input() && focus != line)) return false;
        if (doIt) line->selectAll();
        return true;
      }
    return false;
  });
  SetFindReplaceHandler([](intptr_t flags, intptr_t dialog) {
    if (!widgets()) return 0;
    CFindReplaceMgr& mgr = FindReplaceMgr();
    CFindReplaceDialog* own = mgr.FindDialog();
    if (!own || reinterpret_cast<intptr_t>(own) != dialog) return 0;
    return mgr.FindMgrOnFindReplace(uint32_t(flags), own);
  });
}

// The dispatcher's command window: every line ends with the window open
// and in front (once in front, nothing more is done); a session's program
// opening clears its history (request 19). A typed line's run gives the
// window the focus back at its stop.
CDebWndTemplate* commandTemplate() {
  CDebCore* core = GetDebCore();
  if (!core || !widgets() || !kzui::main_frame()) return nullptr;
  core->winUpdater.CreateWindowClasses();
  return core->winUpdater.Template(kCmdWndKind);
}
void installDispatcherHooks() {
  DispatcherHooks& d = DispatcherHooksOf();
  if (!d.openCommandWindow)
    d.openCommandWindow = [] {
      CDebWndTemplate* t = commandTemplate();
      if (!t) return;
      CCmdDoc* doc = OpenCmdDoc();
      kzui::MainFrame* main = kzui::main_frame();
      if (doc && doc->View() && main->mdi()) {
        QMdiSubWindow* active = main->mdi()->activeSubWindow();
        if (active && active->isAncestorOf(doc->View())) return;
      }
      t->Open(0, nullptr, nullptr);
    };
  if (!d.sendCommandWindowRequest19)
    d.sendCommandWindowRequest19 = [] {
      if (CDebWndTemplate* t = commandTemplate()) {
        DebWndRequest r;
        r.nCode = 19;
        t->Update(&r);
      }
    };
  dbgmod::SetStoppedHook([] {
    if (widgets()) CmdWndRunStopped();
  });
}

// The load-module page's break command opens the code break dialog.
// The trace window's save starts and stops its log through the core's
// trace-log operations; its own menu's analysis commands run as the menu's.
void installTraceHooks() {
  TrcWndHooks& h = TrcWndHooksOf();
  h.startLog = [] { return DebCommandOps::Instance().DoTraceCaptureOpen(nullptr); };
  h.stopLog = [] { return DebCommandOps::Instance().DoTraceCaptureClose(nullptr); };
  h.analysis = [](uint32_t id) {
    const int r = DebCommandOps::Instance().AnalysisCommand(id, nullptr);
    ErrorsShow();
    return r;
  };
  h.enabled = [](uint32_t id) { return IsCommandEnabled(id); };
}

void installPageHooks() {
  WsPageHooksOf().breakDialog = [](const std::string& address) {
    DebDialogData d;
    d.text = address;
    DebDialogs::Instance().Show(DebDialog::BreakSheet, d);
  };
  WsPageHooksOf().commandEnabled = [](uint32_t id) { return IsCommandEnabled(id); };
}

const bool g_installed = (InstallDebWindows(), CBatchExec::Install(), dbgmod::SetCoreUiWrapper(&wrapUi),
                          dbgmod::SetCoreFrameWrapper(&wrapFrame),
                          installToolDialogs(), DebDialogs::SetInstance(frameworkDialogs()), installFindCommands(),
                          installCommandHooks(), installDispatcherHooks(), InstallLoadModulePage(), installPageHooks(),
                          installTraceHooks(), true);


}  // namespace
