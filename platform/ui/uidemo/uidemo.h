// uidemo: the demo window of the UI framework, its self test and its
// screenshot.
#pragma once

#include <memory>

#include "kzui/frame.h"
#include "kzui/strings.h"

namespace uidemo {

// Bar ids of the demo (those of the common module's bars).
inline constexpr uint32_t kProjectBar = 59431, kOutputBar = 59432, kCommonToolBar = 59433, kFindToolBar = 59446;
// Commands of the demo.
inline constexpr uint32_t kCmdNew = 36145, kCmdOpen = 36144, kCmdSave = 36143, kCmdCut = 36121, kCmdCopy = 36122,
                          kCmdPaste = 36123, kCmdUndo = 36125, kCmdRedo = 36126, kCmdNextError = 36138,
                          kCmdPrevError = 36139, kCmdProjectView = 36106, kCmdOutputView = 36107,
                          kCmdFindNext = 36170, kCmdFindPrev = 36171, kCmdFindFiles = 36168, kCmdBuild = 36200,
                          kCmdTabMode = 36201, kCmdExit = 57665, kCmdHelp = 57670;

// The demo's string tables (loaded once).
const kzui::ModuleStrings& strings();
// The text of id in the current language.
QString text(uint32_t id);

// The demo window: menus, two toolbars, project and output docks, two
// editor windows in the tab-mode MDI area and the status panes.
std::unique_ptr<kzui::MainFrame> make_demo_frame();

// Runs the self-test cases; the exit status (0 when all passed).
int run_selftest();

}  // namespace uidemo
