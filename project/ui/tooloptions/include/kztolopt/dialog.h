// Dialog 5284, the tool option settings of the open workspace: the
// configuration combo, the target tree and the family's sheet beside it.
// The project setup command (33330, YciManSetToolOption), the project
// window's settings command and the family layer run it through the family
// adapter's RunSettingTargetDialog.
#pragma once

class QWidget;

namespace kztolopt {

// Runs the dialog modally on the open workspace: 1 OK, 2 Cancel.
int RunToolOptionDialog(QWidget* parent = nullptr);

}  // namespace kztolopt
