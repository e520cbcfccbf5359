// The module file's manager window: its hooks into the shared entries and
// the exports that need the window (bars, recent-project list, status bar,
// project-window positions).
#include <QToolBar>
#include <QWidget>

#include "kzprj/message.h"
#include "kzprjmod/window_hooks.h"
#include "kzprjmod/wrap.h"
#include "kzsys/text.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzprjmod/services.h"
#include "kzprj/workspace.h"
#include "prjtree.h"
#include "svc_common.h"
#include "window.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {
namespace {

std::unique_ptr<CManagerWnd> g_wnd;

// The model's boxes and output lines in the IDE: real message boxes over
// the main window (an unanswered question must never pass as Yes), and the
// lines in the common services' output window.
class WindowMessageUi : public kzprj::MessageUi {
 public:
  int show(const std::string& text, int style, int help_context) override {
    std::string utf8;
    if (!kzsys::sjis_to_utf8(text, utf8)) utf8 = text;
    QString t = QString::fromUtf8(utf8.c_str());
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return kzui::message_box(t, QString(), static_cast<uint32_t>(style), kzui::main_frame(),
                             static_cast<uint32_t>(help_context));
  }
  void output(const std::string& text) override {
    if (GetFuncWrap()) CallYciCmnDisplayString(text.c_str(), 0);
  }
};
WindowMessageUi g_boxes;
kzprj::MessageUi* g_previous_boxes = nullptr;

const WindowHooks kHooks = [] {
  WindowHooks h;
  h.init_dll = [] {
    g_previous_boxes = kzprj::SetMessageUi(&g_boxes);
    g_wnd = std::make_unique<CManagerWnd>();
  };
  h.init_instance = []() -> int32_t { return g_wnd ? g_wnd->CreateBars() : 0; };
  h.exit_instance = [] {
    if (g_wnd) g_wnd->SaveRecentProjectList();
  };
  h.exit_dll = [] {
    ClosePrjPage();
    g_wnd.reset();
    kzprj::SetMessageUi(g_previous_boxes);
  };
  // The project tree is offered every command first.
  h.on_cmd_msg = [](uint32_t id, int32_t code, void* extra, void* info) -> int32_t {
    if (CPrjPageTreeCtrl* t = GetPrjTree())
      if (t->commands().on_cmd_msg(id, code, extra, static_cast<kzui::HandlerInfo*>(info))) return 1;
    return g_wnd ? g_wnd->OnCmdMsg(id, code, extra, info) : 0;
  };
  h.update_bars = [] {
    if (g_wnd) g_wnd->UpdateBuildBarState();
  };
  h.add_recent = [](const std::string& path) {
    if (g_wnd) g_wnd->AddRecentProject(path);
  };
  h.open_page = [](kzprj::CPrjWorkspace* w) {
    OpenPrjPage(w);
    Seams().selection = [] { return PrjWindowSelection(); };
  };
  h.close_page = [] {
    Seams().selection = nullptr;
    ClosePrjPage();
  };
  h.dump_tree = [] {
    if (CPrjPageTreeCtrl* t = GetPrjTree()) CallYciCmnDisplayString(t->DumpText().c_str(), 0);
  };
  h.recent_project = [](int32_t n) -> const char* { return g_wnd ? g_wnd->GetRecentProject(n) : nullptr; };
  return h;
}();

[[maybe_unused]] const bool kHooked = (SetWindowHooks(&kHooks), true);

}  // namespace
}  // namespace kzprjmod

using kzprjmod::GetManagerWnd;

PRJ_API void* YciManGetManToolBar() { return GetManagerWnd() ? GetManagerWnd()->build_bar() : nullptr; }
PRJ_API void* YciManGetProjectToolBar() { return GetManagerWnd() ? GetManagerWnd()->project_bar() : nullptr; }
PRJ_API const char* YciManGetRecentPrjFile(int32_t n) {
  return GetManagerWnd() ? GetManagerWnd()->GetRecentProject(n) : nullptr;
}
PRJ_API void YciManSetRecentPrjFileCount(int32_t count) {
  if (GetManagerWnd()) GetManagerWnd()->CreateRecentProjectList(count);
}
// The recent-project menu (5102) whose first popup the list fills.
PRJ_API void SetStatusbar(void* bar, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (GetManagerWnd()) GetManagerWnd()->SetStatusTextWindow(static_cast<QWidget*>(bar));
}

