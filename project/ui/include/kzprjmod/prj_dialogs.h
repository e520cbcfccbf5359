// The project dialogs of the project window: project dependencies (5282),
// export of a choice to other settings targets (5294, also the option
// dialogs' name chooser), a new folder (5291), the link order of a
// project's configurations (5273) and the name of a new debug setup file
// (5302). Each works on copies and writes into
// the model only on OK. Module-side part over kz_ui.
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
class CPrjFolder;
class CPrjProject;
}  // namespace kzprj

namespace kzprjmod {

// Control ids.
inline constexpr int kDependProjectList = 6701, kDependCheckList = 6702;
inline constexpr int kNewFolderName = 6703;
inline constexpr int kLinkTargetList = 6704, kLinkOrderList = 6705, kLinkUp = 6706, kLinkDown = 6707,
                     kLinkExport = 6708;
inline constexpr int kExportCheckList = 6155, kExportSelectAll = 6156;
inline constexpr int kSetupNameEdit = 6222;

// Dialog 5282 over the open workspace: the dialog's result.
int RunDependencyDialog(QWidget* parent = nullptr);

// Dialog 5294: the offered names, the checked ones out in list order. A
// title replaces the caption and names the list "project configurations".
// 1 OK, 0 cancelled.
int RunExportDialog(const std::string& title, const std::vector<std::string>& names,
                    std::vector<std::string>& chosen, QWidget* parent = nullptr);

// Dialog 5291: a new folder in the project under parent (null: the top),
// whose tree path ("A\B\", "" at the top) is given. 1 made, 0 cancelled.
int RunNewFolderDialog(kzprj::CPrjProject* project, kzprj::CPrjFolder* parent, const std::string& parent_path,
                       QWidget* widget = nullptr);

// Dialog 5273 for the project's configurations: the dialog's result.
int RunLinkOrderDialog(kzprj::CPrjProject* project, QWidget* parent = nullptr);

// Dialog 5302: a new debug setup file of the configuration named and
// registered there (its folder, the name, ".sup"); the new entry, null
// when cancelled.
kzprj::CPrjFileItem* RunSetupNameDialog(kzprj::CPrjConfig* config, QWidget* parent = nullptr);

}  // namespace kzprjmod
