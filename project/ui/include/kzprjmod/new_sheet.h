// The sheet for new projects and workspaces (caption 8634): the new project
// page (5206) and the new workspace page (5280). The sheet collects values
// and makes the folders they name; its callers create the workspace and the
// project from the results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace kzprj {
class CPrjProject;
}

namespace kzprjmod {

// Control ids of the pages.
inline constexpr int kNewTypeList = 5458, kNewChipKindList = 5453, kNewMcuList = 5454, kNewName = 5456,
                     kNewTarget = 5457, kNewDirectory = 5455, kNewBrowseTarget = 5452, kNewBrowseDirectory = 5451,
                     kNewCreateWorkspace = 6052, kNewAddToWorkspace = 6053, kNewDependency = 6054,
                     kNewDependList = 6055, kNewMcuChange = 6257, kNewAbiLabel = 6281, kNewAbiList = 6282;
inline constexpr int kWsTypeList = 6066, kWsName = 6064, kWsDirectory = 6062, kWsBrowse = 6063;

// What the caller sets before the sheet opens (texts UTF-8, folders native).
struct NewSheetPresets {
  std::string name, target, chip_kind, directory;
  int lock_mode = 0;  // 1 absolute types only; 2 name, target, folder and dependency fixed
  int project_type = 1;
  std::string workspace_name, workspace_directory;
};

// What the sheet gives back after OK. Texts UTF-8; directories native full
// paths ending with "/".
struct NewSheetResult {
  int active_kind = 0;  // 1 the project page, 2 the workspace page
  std::string directory, name, target, mcu, chip_kind, csv_file, depend_project;
  int project_type = 1, call_interface = 0;
  bool new_workspace = false, dependency = false;
  std::string workspace_name, workspace_directory, workspace_type;
};

// The folders the sheet made for its results: removed again (the empty
// ones, deepest first) unless Keep() was called.
class MadeFolders {
 public:
  MadeFolders() = default;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders();
  // Makes every missing level of a native folder, noting the levels made;
  // false when one could not be made.
  bool Make(const std::string& native_dir);
  void Keep() { made_.clear(); }

 private:
  std::vector<std::string> made_;
};

// The sheet in mode bits 1 (project page) and 2 (workspace page): 1 OK
// (result filled, folders made listed in made), 0 cancelled.
int RunNewSheet(int mode, const NewSheetPresets& presets, NewSheetResult& result, MadeFolders& made,
                QWidget* parent = nullptr);

// The callers' common work: the sheet in mode with the presets, then the
// workspace or the project created as the page shown last asks. 1 when
// something was created.
int NewSheetWorker(int mode, const NewSheetPresets& presets, int configurator_flag = 0, QWidget* parent = nullptr);

// The sheet for a project file of the earliest layout being converted:
// the project page alone with the name, target and folder fixed (stored
// texts); on OK the project takes the chosen type, chip list, MCU, target
// and call interface. 1 OK, 0 cancelled.
int RunProjectSheetPreset(kzprj::CPrjProject* project, const std::string& name, const std::string& target,
                          const std::string& dir);

// The directory coupling: the folder text after the name changed from
// previous to name ("/" the separator of native folder texts).
std::string FolderFollowingName(const std::string& folder, const std::string& previous, const std::string& name);

}  // namespace kzprjmod
