// The manager controller's operations that need no window: the project-name
// walk, the colon-field text and the directories of the file dialogs.
#pragma once
#include <string>

namespace kzsettings {
class Profile;
}

namespace kzprjmod {

// True when a workspace is open and holds at least one project.
bool IsWorkspaceWithProjects();
// With cont false the walk starts again at the first project; each call
// gives the next project's file name. False without a workspace or at the
// end.
bool GetNextProjectName(bool cont, std::string& out);
// Field n (from 0) of a colon-separated text; false for an empty field.
bool GetColonFieldText(const std::string& text, int n, std::string& out);
// The directory last stored for a dialog kind when it exists on disk, else
// the workspace's directory (a workspace with projects open), else the
// module's own directory. Native paths.
void SetCommonDlgDir(int kind, const std::string& dir);
std::string GetCommonDlgDir(int kind);
// The 13 stored directories from and to the profile (section
// "Manager\\CommonDlgDir", entries Dir0 to Dir12; absent entries empty).
// Saving empties the stored directories.
void LoadCommonDlgDirs(kzsettings::Profile& p);
void SaveCommonDlgDirs(kzsettings::Profile& p);

}  // namespace kzprjmod
