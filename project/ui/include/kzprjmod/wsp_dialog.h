// Dialog 5295, the workspace settings: the workspace's debug start mode,
// setup file save mode and target auto-load mode as three groups of radio
// items in an option tree, written back on OK where they changed.
#pragma once

class QWidget;

namespace kzprjmod {

// The option tree's control id; a radio item's id is its group mark
// (4096 debug start, 8192 setup file save, 16384 auto-load) plus its value.
inline constexpr int kWspSettingTree = 6160;

// Modal; the dialog's result (kIdOk or kIdCancel).
int RunWorkspaceSettingDialog(QWidget* parent = nullptr);

}  // namespace kzprjmod
