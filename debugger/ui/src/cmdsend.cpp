// The command window's senders: each becomes one request for the command
// window's template.
#include "kzdbgui/cmdsend.h"

#include <cstring>

#include "kzdbg/core_ui.h"
#include "kzdbg/core_ui_qt.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/win_updater.h"
#include "kzui/dispatcher.h"
#include "kzui/frame.h"
#include "kzui/thread.h"

#include <QApplication>
#include <QTimer>
#include "kzdbgui/cmdwnd.h"

namespace {

int g_redirect = 0;
bool (*g_mainTest)() = nullptr;

bool hasMainWindow() { return g_mainTest ? g_mainTest() : CoreUi().hasMainWindow(); }

}  // namespace

namespace {

CDebWndTemplate* cmdTemplate() {
  CDebCore* core = GetDebCore();
  if (!core) return nullptr;
  core->winUpdater.CreateWindowClasses();
  return core->winUpdater.Template(kCmdWndKind);
}

bool isOpen() {
  CDebCore* core = GetDebCore();
  return core && core->winUpdater.WinMgrIsKindOpen(kCmdWndKind);
}

// open: open the window first when none is open.
int send(uint32_t code, const char* text, bool open) {
  CDebWndTemplate* t = cmdTemplate();
  if (!t) return 0;
  CmdWndHandOver();
  if (open && !isOpen()) t->Open(0, nullptr, nullptr);
  DebWndRequest r;
  r.nCode = code;
  r.pszLine = text ? text : "";
  t->Update(&r);
  return 0;
}

}  // namespace

namespace {
// The core's lines for the command window, each ending in a line feed,
// not yet handed to it (user-interface thread only).
std::string g_queued;
bool g_handOverPosted = false;
// A block this long goes at once.
constexpr size_t kQueuedMax = 64 * 1024;

void queueLine(const std::string& line) {
  g_queued.append(line).push_back('\n');
  if (g_queued.size() >= kQueuedMax) {
    CmdWndHandOver();
    return;
  }
  // Without a command end the next round of the event loop hands them over.
  if (!g_handOverPosted && QCoreApplication::instance()) {
    g_handOverPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      g_handOverPosted = false;
      CmdWndHandOver();
    });
  }
}
}  // namespace

void CmdWndHandOver() {
  if (g_queued.empty()) return;
  std::string block;
  block.swap(g_queued);
  if (CDebWndTemplate* t = cmdTemplate()) {
    if (!isOpen()) t->Open(0, nullptr, nullptr);
    if (CCmdDoc* d = OpenCmdDoc()) d->AppendLines(block);
  }
  // The queue keeps its room for the next block.
  block.clear();
  if (g_queued.empty()) g_queued.swap(block);
}

void SetCmdSendMainWindowTest(bool (*test)()) { g_mainTest = test; }

int OutputToCmdWindow(const char* line) {
  if (!hasMainWindow()) return 0;
  CDebCore* core = GetDebCore();
  if (!core || !core->IsDebugStarted()) return 0;
  return send(18, line, true);
}

void OutputLinesToCmdWindow(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    OutputToCmdWindow(text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

int OutputToCmdWindowIfOpen(const char* line) {
  if (!hasMainWindow() || !isOpen()) return 0;
  return send(18, line, false);
}

int EchoToCmdWindow(const char* line) { return hasMainWindow() ? send(16, line, true) : 0; }

int CmdWndSendText(const char* text) { return hasMainWindow() ? send(17, text, true) : 0; }

int CmdWndEndLine() { return hasMainWindow() ? send(17, "\n", true) : 0; }

int TraceListPutLine(const char* line) { return hasMainWindow() ? send(31, line, false) : 0; }

int OutputMessageLine(char* line) {
  if (!line) return 0;
  if (g_redirect == 1) {
    size_t n = std::strlen(line);
    line[n] = '\n';
    line[n + 1] = 0;
    CmnWrap().YciCmnDisplayString(line, 0);
    return 0;
  }
  return OutputToCmdWindowIfOpen(line);
}

void SetOutputRedirect(int flag) { g_redirect = flag; }
int GetOutputRedirect() { return g_redirect; }

// ---- The core's sink in the IDE ----

bool DebCmdWndUi::hasMainWindow() { return kzui::main_frame() != nullptr; }

namespace {
// The window is touched on the user-interface thread only: a line from
// another thread (a command run there) is handed over and waited for.
void sendOnUi(uint32_t code, const std::string& text) {
  if (kzui::on_ui_thread()) {
    send(code, text.c_str(), true);
    return;
  }
  kzui::UiDispatcher::instance().invoke_blocking([&] { send(code, text.c_str(), true); });
}
}  // namespace

int DebCmdWndUi::commandLine(const std::string& text) {
  if (!hasMainWindow()) return 0;
  // On the user-interface thread a line without a line feed of its own
  // waits in the queue for the next block.
  if (kzui::on_ui_thread() && std::memchr(text.data(), '\n', text.size()) == nullptr) {
    queueLine(text);
    return 1;
  }
  sendOnUi(18, text);
  return 1;
}

int DebCmdWndUi::commandText(const std::string& text) {
  if (!hasMainWindow()) return 0;
  sendOnUi(17, text);
  return 1;
}

void DebCmdWndUi::echoLine(const std::string& text) {
  if (hasMainWindow()) sendOnUi(16, text);
}

bool DebCmdWndUi::commandFileLineShown() {
  CDebCore* c = GetDebCore();
  return c && c->debSetting.commandEcho != 0;
}

int DebCmdWndUi::commandFileLine(const std::string& text) {
  if (!hasMainWindow()) return 0;
  sendOnUi(16, text);
  return 1;
}

void DebCmdWndUi::flush() {
  DebAbortProgressUi::flush();
  if (!kzui::on_ui_thread()) return;
  CmdWndHandOver();
  if (CCmdDoc* d = OpenCmdDoc())
    if (d->View()) d->View()->FlushAtCommandEnd();
}

void DebCmdWndUi::debugBars(bool enabled) {
  if (!enabled && kzui::on_ui_thread()) CmdWndRunStarting();
  DebAbortProgressUi::debugBars(enabled);
}

bool DebCmdWndUi::consoleInput(bool binary, ConsoleEntry* entry) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return DebAbortProgressUi::consoleInput(binary, entry);
  static QtCoreUi dialogs;
  if (dialogs.consoleInput(binary, entry)) return true;
  // Cancel stops the running program at once (the read answers -1).
  if (CDebCore* core = GetDebCore())
    if (core->IsExecuting()) core->StopExecution(1);
  return false;
}
