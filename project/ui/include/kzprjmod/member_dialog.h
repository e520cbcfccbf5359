// The add-members file dialog (template 5205): an open-file chooser of
// several files with, below it, the member kind list and the insert
// position list; the member directory dialog (5288), which adds the files
// of a directory that match file kind patterns; the add-existing-project
// dialog (5281), a project file chooser with an optional dependency on a
// project of the workspace. Module-side part over kz_ui.
#pragma once

namespace kzprj {
class CPrjFileItem;
}

namespace kzprjmod {

struct FileChooserRequest;
struct FileChooserAnswer;

inline constexpr int kMemberStandardPlace = 1119, kMemberKindList = 5449, kInsertPositionList = 6098;
// The file name edit of the chooser inside the two file dialogs.
inline constexpr int kChooserFileName = 1152;

// True on OK with the chosen files, the kind of the kind list's entry and
// the position list's text in the answer.
bool RunMemberFileDialogQt(const FileChooserRequest& request, FileChooserAnswer& answer);

inline constexpr int kMemberDirEdit = 6108, kMemberDirBrowse = 6109, kMemberDirKindList = 6111,
                     kMemberDirPositionList = 6113, kMemberDirSubdirs = 6114, kMemberDirPatterns = 6117;

// Dialog 5288: the files of a directory (and its sub-directories when
// ticked) that match the file kind patterns join the project at the
// chosen position (offered first: the place of below, else the active
// project's first item). The dialog's result.
int RunMemberDirectoryDialog(kzprj::CPrjFileItem* below, void* parent = nullptr);

inline constexpr int kAddProjectDependency = 6057, kAddProjectList = 6059;

// Dialog 5281: the chosen project file joins the workspace; with the
// dependency box ticked it becomes a sub-project of the project chosen in
// the list. 1 when it was added.
int RunAddExistProjectDialog(void* parent = nullptr);

}  // namespace kzprjmod
