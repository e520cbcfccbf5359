// The module file's manager window: its hooks into the shared entries and
// the exports that need the window (bars, recent-project list, status bar,
// project-window positions).
#include <QToolBar>
#include <QWidget>

#include "kzprjmod/window_hooks.h"
#include "window.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {
namespace {

std::unique_ptr<CManagerWnd> g_wnd;

const WindowHooks kHooks = [] {
  WindowHooks h;
  h.init_dll = [] { g_wnd = std::make_unique<CManagerWnd>(); };
  h.init_instance = []() -> int32_t { return g_wnd ? g_wnd->CreateBars() : 0; };
  h.exit_instance = [] {
    if (g_wnd) g_wnd->SaveRecentProjectList();
  };
  h.exit_dll = [] { g_wnd.reset(); };
  h.on_cmd_msg = [](uint32_t id, int32_t code, void* extra, void* info) -> int32_t {
    return g_wnd ? g_wnd->OnCmdMsg(id, code, extra, info) : 0;
  };
  h.update_bars = [] {
    if (g_wnd) g_wnd->UpdateBuildBarState();
  };
  h.add_recent = [](const std::string& path) {
    if (g_wnd) g_wnd->AddRecentProject(path);
  };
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
PRJ_API void* YciManGetRecentPrjMenu() { return GetManagerWnd() ? GetManagerWnd()->recent_menu() : nullptr; }
PRJ_API void SetStatusbar(void* bar, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (GetManagerWnd()) GetManagerWnd()->SetStatusTextWindow(static_cast<QWidget*>(bar));
}
// The project window's tree items: there is no project window, so no
// folder has an item.
PRJ_API intptr_t YciManDLLGetPrjPagePosition(const char*, const char*) { return 0; }
