// The main frame's project operations without their windows: files added
// to the open project, the project renamed, its file lists written back,
// a project made from an IDE project file, a message file opened, an older
// project converted, and the external editor settings command. Dialogs
// are asked through the UiHooks (Cancel: false).
#pragma once

#include <string>

namespace kzchk {

class CheckerApp;

// Dialog templates asked through UiHooks::ProjectDialog.
enum ProjectDialogId { kRenameProjectDlg = 823, kConvertProjectDlg = 831, kWorkspaceProjectDlg = 839 };

// Command 32862: the files of the add dialog join the project.
void AddFilesToProject(CheckerApp& app);
// Command 32867.
void RenameProject(CheckerApp& app);
// Command 32868: the source page's files into the project image.
void UpdateProject(CheckerApp& app);
// A ".prj" named on the command line or dropped: a checker project beside
// it (folder "CHK", name "CHK" + its base name) made from it.
void ImportDadurizevProjectFile(CheckerApp& app, const std::string& path);
// A ".cmg" named on the command line or dropped, shown in full.
void OpenMessageFile(CheckerApp& app, const std::string& path);
// The older project in ProjectStore converted into a new one; false when
// cancelled or the new project cannot be made.
bool ConvertOldProject(CheckerApp& app);
// Command 32910: editors whose program is gone leave the list (65398 names
// them), then the dialog; true after its OK.
bool ExternalEditorSettings(CheckerApp& app);
// The run's message file: <install>\temp\~msgfile.cmg.
std::string RunMessageFile(CheckerApp& app);
// Makes OpenProject convert older projects through ConvertOldProject.
void InstallProjectOperations(CheckerApp& app);

}  // namespace kzchk
