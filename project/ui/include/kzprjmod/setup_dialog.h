// Dialog 5261, the setup selection: a list of the active configuration's
// setup names with the current one preselected. Module-side part over
// kz_ui; the build engine reaches it through the module's setup chooser.
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace kzprjmod {

// The list box of the dialog (its control id).
inline constexpr int kSetupNameList = 5262;

// selected in: the preselected index (-1 none); out: the chosen one.
// 1 OK with an entry chosen, 0 Cancel (or OK with none).
int ChooseSetupInDialog(const std::vector<std::string>& names, int& selected, QWidget* parent = nullptr);

}  // namespace kzprjmod
