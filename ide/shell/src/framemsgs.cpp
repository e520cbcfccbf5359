// The main frame's mailbox: its private messages, the three registered
// messages and copy data, sent by the shell, the modules or a test driver
// through ShellFrame::send_message. From another process only copy data
// and the two VIDA messages come, through the frame's bus endpoint
// (framebus.cpp).
#include <QMdiSubWindow>

#include "kzipc/bus.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/services.h"

namespace kzshell {

// The one table of the process is the bus's: a name sent over it means
// the same id here.
uint32_t register_message(const std::string& name) { return kzipc::register_message(name); }

namespace {
// Registered before the application object exists.
const uint32_t kFindReplace = register_message("commdlg_FindReplace");
const uint32_t kVidaRez = register_message("VIDA-REZ INTERFACE");
const uint32_t kVidaProject = register_message("VIDA-Veltrix Project");
constexpr int kVidaSlot = 5;
}  // namespace

uint32_t find_replace_message() { return kFindReplace; }
uint32_t vida_rez_message() { return kVidaRez; }
uint32_t vida_project_message() { return kVidaProject; }

intptr_t ShellFrame::send_message(uint32_t msg, uint64_t wparam, intptr_t lparam) {
  ShellCommands& c = shell_commands();
  if (msg == kFindReplace) return app_.find_replace_cmd(static_cast<intptr_t>(wparam), lparam);
  if (msg == kVidaRez || msg == kVidaProject) {
    // Looked up in the VIDA slot at every message.
    using Received = intptr_t (*)(uint32_t, uint64_t, intptr_t);
    auto f = reinterpret_cast<Received>(app_.export_of(kVidaSlot, "zipcbridgeReceivedMessage"));
    return f ? f(msg, wparam, lparam) : 0;
  }
  switch (msg) {
    case kWmCommandHelp:
      // The modules (the active child's help) first; then help for a
      // context when one is given. No help tracking mode exists here.
      if (app_.on_cmd_msg(kHelpCommand, kzui::kCnCommand, nullptr, nullptr) != 0) return 1;
      if (lparam == 0) return 0;
      kzui::show_help(static_cast<uint32_t>(lparam));
      return 1;
    case kWmDisplayChange:
      // The new maximised size; the frame's children lay themselves out.
      app_.renew_resolution();
      return 0;
    case kWmCopyData:
      app_.copy_data(reinterpret_cast<void*>(static_cast<uintptr_t>(wparam)), reinterpret_cast<void*>(lparam));
      return 0;
    case kWmShellRequest: return app_.handle_request(static_cast<uint32_t>(wparam), lparam);
    case kWmRunEnded: c.run_ended(wparam, lparam); return 0;
    case kWmRunMonitor: c.run_monitor(); return 0;
    case kWmManagerInfo:
      if (wparam <= 2) app_.refresh_statusbar();
      return 0;
    case kWmDdeExecute:
      if (app_.hooks().dde_execute) app_.hooks().dde_execute(app_);
      return 0;
    case kWmOpenProjectItem: {
      if (wparam != 0) return 0;
      char item[521] = {};
      if (man().YciManDLLGetPrjSelectItem(item, sizeof item)) {
        item[sizeof item - 1] = 0;
        c.open_source(item, 1);
        app_.show_pending();
      }
      return 0;
    }
    case kWmIceServerNotify:
      deb().YiDebIceServerNotify(static_cast<int32_t>(wparam), lparam);
      return 0;
    default: return 0;
  }
}

}  // namespace kzshell
