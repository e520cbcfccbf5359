// The workspace (CPrjWorkspace): the open projects in their order, the
// active project, the debugger switches, the editor states saved with it,
// and its .wsp file. CPrjModel holds one workspace at a time with the
// operations that open, create, query-save and close it and the
// workspace-level project operations that address projects by name.
// WorkspaceHost is the seam to the rest of the IDE (editor states, recent
// list, dialogs, settings, the family adapter).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kzprj/prjfile.h"
#include "kzprj/profile.h"
#include "kzprj/project.h"

namespace kzprj {

class CPrjWorkspace : public CPrjObject {
 public:
  CPrjWorkspace();
  ~CPrjWorkspace() override;
  CPrjWorkspace(const CPrjWorkspace&) = delete;
  CPrjWorkspace& operator=(const CPrjWorkspace&) = delete;

  // The workspace file as this process read or wrote it last.
  FileStampHold diskStamp;

  // Names the file (no directory change); 1 or 0.
  int InitWorkspaceFile(const std::string& path);
  void SetWorkspaceFileName(const std::string& name);
  std::string GetWorkspaceName() const;
  void SetWorkspaceDirText(const std::string& text);
  std::string GetWorkspaceDirText() const;
  std::string GetWorkspaceFilePath() const;
  // The workspace's own file item (the project window's root).
  CPrjFileItem* GetFileItem() const { return fileItem_.get(); }

  // Projects (the workspace owns them).
  int AddProject(CPrjProject* project);
  // A path (it holds "\" or "/") by its full path; a bare name by file
  // name (".prj" added when it has no extension); exact case first.
  CPrjProject* FindProject(const std::string& name) const;
  // Any project with the file name of path (without regard to case).
  CPrjProject* FindProjectByFileName(const std::string& path) const;
  int RemoveProject(CPrjProject* project);
  int GetProjectCount() const { return static_cast<int>(projects_.size()); }
  CPrjProject* GetProjectAt(int i) const { return projects_[static_cast<size_t>(i)].get(); }
  CPrjProject* GetActiveProject() const { return activeProject_; }
  int SetActiveProject(CPrjProject* project);
  CPrjProject* CreateProject(int option, const std::string& dir, const std::string& path, const std::string& target,
                             const std::string& cpu, const std::string& csv, int type, int32_t abi);
  CPrjProject* OpenProject(const std::string& path, int check);

  void SetBuildingProject(CPrjProject* p) { buildingProject_ = p; }
  CPrjProject* GetBuildingProject() const { return buildingProject_; }
  // The configuration a build is running on (none clears it); its project
  // becomes the building project.
  void SetBuildingConfig(CPrjConfig* c) {
    buildingConfig_ = c;
    buildingProject_ = c ? dynamic_cast<CPrjProject*>(c->GetProject()) : nullptr;
  }
  CPrjConfig* GetBuildingConfig() const { return buildingConfig_; }
  // The configuration stack of project construction and reading.
  void PushConfig(CPrjConfig* c) { configStack_.push_back(c); }
  void PopConfig() {
    if (!configStack_.empty()) configStack_.pop_back();
  }
  CPrjConfig* GetTopConfig() const { return configStack_.empty() ? nullptr : configStack_.back(); }
  // The top of the stack, else the active project's active configuration.
  CPrjConfig* GetConfigAt() const;
  CPrjConfig* GetConfigArrayAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < configStack_.size() ? configStack_[static_cast<size_t>(i)] : nullptr;
  }

  int IsModified() const { return modified; }
  void SetModified() { modified = 1; }
  void ClearModified() { modified = 0; }
  void SetAutoSave(int v) { switches.autoSave = v; modified = 1; }
  void SetExec(int v) { switches.exec = v; modified = 1; }
  void SetAutoLoad(int v) { switches.autoLoad = v; modified = 1; }

  int ReadWorkspaceFile(const std::string& path);
  int WriteWorkspaceFile(const std::string& path);

  DebugSwitches switches;
  int projectsModified = 0, modified = 0, loadChanged = 0, kernivaProjectCount = 0;
  int takeDebStateFromProject = 0, closeDecision = 0;
  // Read from a file whose projects were not all loaded (an open that
  // failed, was refused or cancelled), or that held none: the closing never
  // writes the file back, so the entries it could not show are not lost.
  int incomplete = 0;
  // Set while reading when a part the layout always writes is missing (the
  // file was cut): named, said read-only, and incomplete (never written).
  int cutOnRead = 0;
  std::vector<std::string> editStates;

 private:
  int read_projects(CPrjFile& f, const std::string& file);
  void read_sub_projects(CPrjFile& f);
  std::unique_ptr<CPrjFileItem> fileItem_;
  std::vector<std::unique_ptr<CPrjProject>> projects_;
  // The FILE-n entries in their order: a loaded project, or the text of an
  // entry that was not loaded (written back as it was read).
  struct FileEntry {
    CPrjProject* project;
    std::string text;
  };
  std::vector<FileEntry> entries_;
  CPrjProject* activeProject_ = nullptr;
  CPrjProject* buildingProject_ = nullptr;
  CPrjConfig* buildingConfig_ = nullptr;
  std::vector<CPrjConfig*> configStack_;
};

// 1 when the file is a workspace file (no [PRJKIND] mode), also for a
// file that cannot be read.
int IsWorkspaceProfile(const std::string& path);
// The directory of the last workspace file read ([DirInfo] WSP).
const std::string& StoredWorkspaceDir();

class WorkspaceHost {
 public:
  virtual ~WorkspaceHost();
  // The state texts of the open editor windows.
  virtual std::vector<std::string> GetEditStates();
  virtual void AddRecentWorkspace(const std::string& path);
  // Manager\Mode AutoSavePrj of the application profile, stored inverted.
  virtual int IsAutoSavePrj();
  // A missing project file chosen in dir (filter: name); 0 cancelled.
  virtual int ChooseMissingProject(const std::string& dir, const std::string& name, std::string& out);
  // The new-project sheet for a converted earliest-layout project; 0
  // cancelled.
  virtual int ShowNewProjectSheet(const std::string& name, const std::string& target, const std::string& dir);
  // The same for the project being converted, which takes the sheet's
  // chip, type and target (by default the sheet above).
  virtual int ShowNewProjectSheetFor(CPrjProject* project, const std::string& name, const std::string& target,
                                     const std::string& dir);
  // The family adapter's old tool options of a project (five texts, tools
  // 0 to 4); 0 when there are none.
  virtual int ReadOldToolOptions(const std::string& project_path, std::vector<std::string>& texts);
  // A file about to be saved was changed by another program since this
  // process read it: 1 to overwrite it. Without a person to ask, 0 (the
  // save is refused and said).
  virtual int ConfirmOverwriteChanged(const std::string& path);
  // The project window of a workspace made or being opened (its own file
  // item set, no project read yet; called again when that item is
  // replaced), and its end just before the workspace goes.
  virtual void OpenProjectWindow(CPrjWorkspace* workspace);
  virtual void CloseProjectWindow();
  // The active project's directory (stored form, "\" at its end) became
  // the debugger's base for source files.
  virtual void SetDebuggerSourceBase(const std::string& dir);
};
WorkspaceHost* GetWorkspaceHost();

// The application profile (no file), else the named INI file; a name of
// 260 characters or more gives the default (or "") without reading.
int ReadSettingInt(const std::string& section, const std::string& key, const std::string& file, int def);
std::string ReadSettingString(const std::string& section, const std::string& key, const std::string& file);
int DeleteSettingSection(const std::string& section);
WorkspaceHost* SetWorkspaceHost(WorkspaceHost* host);

// Directory kinds: 1 target, 2 object, 3 list, 4 option, 5 configuration.
std::string GetConfigDir(CPrjConfig* config, int kind, int full);
// Flags: 1 offer to create a missing directory, 2 rewrite and stamp the
// option files, 4 notify. 1 changed, -1 unchanged, 0 refused.
int SetConfigDir(CPrjConfig* config, int kind, const std::string& dir, int flags);
int SetConfigTargetFile(CPrjConfig* config, const std::string& path, int flags);
int GetDebBusMode(CPrjConfig* config);
void SetDebBusMode(CPrjConfig* config, int mode);
int GetDebModePin(CPrjConfig* config);
void SetDebModePin(CPrjConfig* config, int pin);

// The module's workspace and the operations on it.
class CPrjModel {
 public:
  CPrjModel();
  ~CPrjModel();
  CPrjWorkspace* GetWorkspace() const { return workspace_.get(); }
  int IsWorkspaceOpen() const { return workspace_ != nullptr; }

  int CreateWorkspace(const std::string& dir, const std::string& name);
  int OpenWorkspace(const std::string& path);
  int QuerySaveWorkspace();
  int CloseWorkspace();

  std::string GetActiveProjectName() const;
  CPrjConfig* GetCurrentConfig() const;
  void ActivateProject(CPrjProject* project);
  void ActivateProjectByName(const std::string& name);
  void SetActiveConfigByName(const std::string& project, const std::string& config);
  int NewProjectInWorkspace(int option, const std::string& dir, const std::string& name, const std::string& cpu,
                            const std::string& csv, int type, int activate);
  // The same with the target file name and the call interface of the new
  // project's first configuration.
  int NewProjectInWorkspace(int option, const std::string& dir, const std::string& name, const std::string& target,
                            const std::string& cpu, const std::string& csv, int type, int32_t abi, int activate);
  int OpenProjectInWorkspace(const std::string& path, int check, int activate);
  int AddProjectToWorkspace(const std::string& parent, const std::string& sub);
  int RemoveSubProjectLink(const std::string& parent, const std::string& sub);
  // "" for a single-configuration project or an unknown name.
  std::string GetProjectActiveConfigName(const std::string& project) const;

 private:
  void drop();
  std::unique_ptr<CPrjWorkspace> workspace_;
};

}  // namespace kzprj
