// The manager window's side of the module entries. The window (bars,
// combo boxes, recent-project menu) lives in the module file only, over the
// widget layer; the entries shared with the headless probe reach it through
// these hooks, none of which is set in the probe.
#pragma once
#include <cstdint>
#include <string>

namespace kzprj {
class CPrjWorkspace;
}

namespace kzprjmod {

struct WindowHooks {
  void (*init_dll)() = nullptr;          // after the core's InitDLL: the window object
  int32_t (*init_instance)() = nullptr;  // the bars
  void (*exit_instance)() = nullptr;     // the recent-project list written
  void (*exit_dll)() = nullptr;          // before the core's ExitDLL: the window destroyed
  int32_t (*on_cmd_msg)(uint32_t id, int32_t code, void* extra, void* info) = nullptr;
  void (*update_bars)() = nullptr;  // the build bar's enable state at once
  void (*add_recent)(const std::string& path) = nullptr;
  // The project window of a workspace made or opened, and its end.
  void (*open_page)(kzprj::CPrjWorkspace* workspace) = nullptr;
  void (*close_page)() = nullptr;
  // The tree's diagnostic listing into the output window.
  void (*dump_tree)() = nullptr;
  // Entry n of the window's recent-project list (null when there is none).
  const char* (*recent_project)(int32_t n) = nullptr;
};

void SetWindowHooks(const WindowHooks* hooks);
// The hooks (all null when none are set).
const WindowHooks& window_hooks();

}  // namespace kzprjmod
