// The debugger module's command routing in the IDE: OnCmdMsg with the
// framework's codes. An update pass sets the enabled state of a debugger
// command by the enabling rule; the commands themselves are not taken here.
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/exports.h"
#include "kzui/commands.h"
#include "run/ue.h"

extern "C" int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void*) {
  if (ueCommandIndex(id) < 0) return 0;
  if (code == kzui::kCnUpdateCommandUi) {
    if (!extra) return 0;
    static_cast<kzui::CmdUI*>(extra)->enable(IsCommandEnabled(id) != 0);
    return 1;
  }
  return 0;
}
