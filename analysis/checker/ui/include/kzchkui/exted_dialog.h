// The checker's external editor dialog (template 838) over the
// application's list: its strings, and the list saved at every OK.
#pragma once

#include <memory>

class QWidget;

namespace kzexted {
class CExtEditorDlg;
}
namespace kzchk {
class CheckerApp;
}

namespace kzchkui {

// The dialog preset from the application's list (not shown).
std::unique_ptr<kzexted::CExtEditorDlg> MakeExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app);
// Runs it; after OK the list takes the dialog's use flag. True after OK.
bool RunExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app);

}  // namespace kzchkui
