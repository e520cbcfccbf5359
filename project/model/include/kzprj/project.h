// A project of the workspace (CPrjProject): its own file, type and
// configurations, its members found by name (1009 buckets of base names)
// and by kind (the member table), its folder tree, the twelve Customize
// Build step lists and its links to sub-projects and to the projects that
// use it. Beside it: the Customize Build tool entry (CManTool), the notices
// of project-state changes to the other modules, and the seams to the host
// (backup records) and to the outside KERNIVA configurator.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzprj/config.h"
#include "kzprj/context.h"
#include "kzprj/items.h"
#include "kzsys/files.h"
#include "kzsys/ptrlist.h"

namespace kzprj {

// A file's stamp as this process read or wrote it last: a save notices a
// change made by another program meanwhile.
struct FileStampHold {
  std::string path;  // native
  kzsys::FileStamp stamp;
  bool held = false;
};
// Takes the stamp of the file at path (a Windows text or native).
void HoldFileStamp(const std::string& path, FileStampHold& hold);
// 1 when a save over path may go ahead: another file than the one held,
// or the same file unchanged since, or the workspace host allows the
// overwrite of the changed file (ConfirmOverwriteChanged).
int MayOverwrite(const std::string& path, const FileStampHold& hold);

class CPrjProject;
class CPrjWorkspace;

// A program run from the Tools menu or as a Customize Build step.
class CManTool : public CPrjObject {
 public:
  CManTool() = default;
  CManTool(const CManTool& other) = default;
  CManTool& operator=(const CManTool&) = delete;
  ~CManTool() override;
  // Copies every text and flag through the setters.
  void CopyFrom(const CManTool& other);

  int GetToolDisable() const { return disable_; }
  const std::string& GetToolTitle() const { return title_; }
  const std::string& GetToolExeName() const { return exe_; }
  const std::string& GetToolOption() const { return option_; }
  const std::string& GetToolDirectory() const { return directory_; }
  int GetToolUseOutput() const { return use_output_; }
  int GetToolAddOptDialog() const { return add_opt_dialog_; }
  const std::string& GetToolAddOption() const { return add_option_; }
  const std::string& GetToolFileData() const { return file_data_; }

  // Flags store 1 for any nonzero value; Title, ExeName and Directory are
  // trimmed, and an empty Title becomes "NoTitle".
  void SetToolDisable(int v);
  void SetToolTitle(const std::string& t);
  void SetToolExeName(const std::string& t);
  void SetToolOption(const std::string& t);
  void SetToolDirectory(const std::string& t);
  void SetToolUseOutput(int v);
  void SetToolAddOptDialog(int v);
  void SetToolAddOption(const std::string& t);
  void SetToolFileData(const std::string& t);

 protected:
  // Called after every change.
  virtual void Changed() {}

 private:
  int disable_ = 0;
  std::string title_ = "NoTitle", exe_, option_, directory_;
  int use_output_ = 0, add_opt_dialog_ = 0;
  std::string add_option_, file_data_;
};

// A step of a project's own list: a change marks the project modified.
class CPrjToolStep : public CManTool {
 public:
  explicit CPrjToolStep(CPrjProject* project);

 protected:
  void Changed() override;
};

using ToolStepList = std::vector<std::unique_ptr<CManTool>>;

// Step list indexes (the project file's section names).
enum : int { kStepListCount = 12 };
const char* StepListName(int index);

// The other modules' side of the project-state notices (the common module
// fans them out); none: notices go nowhere.
class ManagerInfoSink {
 public:
  virtual ~ManagerInfoSink();
  virtual void ProjectStateChanged(int kind) = 0;
};
ManagerInfoSink* SetManagerInfoSink(ManagerInfoSink* sink);
// NotifyManagerInfo under the announced-project rule; config may be null.
void NotifyManagerInfo(CPrjConfig* config, int kind);
// Clears the announced flag (a fresh module).
void ResetManagerInfo();

// The host's backup records around a write (the common module's).
class BackupHost {
 public:
  virtual ~BackupHost();
  // 0 when the file can be saved.
  virtual int CanSaveFile(const std::string& path);
  virtual int CreateBackupFile(const std::string& id, const std::string& path);
  virtual int RemoveBackupFile(const std::string& id);
};
BackupHost* GetBackupHost();
BackupHost* SetBackupHost(BackupHost* host);

// The outside real-time OS configurator; the stand-in answers nothing.
class KernivaConfigurator {
 public:
  virtual ~KernivaConfigurator();
  // Nonzero with the name of its configuration file.
  virtual int GetConfigFile(std::string& out);
  // Nonzero when it takes the file as its selected configuration file.
  virtual int SetSelectConfigFile(const std::string& path);
  virtual int InitConfigObject();
  // The generated files for a project base name, one at a time (first:
  // index 0); nonzero while a name is given.
  virtual int GetGeneratedFile(int index, const std::string& base, std::string& out);
  // The kernel header files for a project name, one at a time (first:
  // index 0); nonzero while a name is given.
  virtual int GetKernelHeaderFile(int index, const std::string& name, std::string& out);
};
KernivaConfigurator* GetKernivaConfigurator();
KernivaConfigurator* SetKernivaConfigurator(KernivaConfigurator* k);

// Whether the KERNIVA configurator is present (asked once).
int IsKernivaConfiguratorReady();

// 1 when the text is not empty and every character is a letter or digit
// (a double-byte character counts as one) or "_".
int IsIdentifierText(const std::string& text);

// The base name of a path (no directory, no extension).
std::string MemberBaseName(const std::string& path);

// The text of a path (Windows text, no macro) relative to folder (the
// folder's full path) when the path names a file below the folder by plain
// names; empty for any other path (elsewhere, relative, or holding a
// macro or a "..").
std::string TextBelowFolder(const std::string& path, const std::string& folder);

class CPrjProject : public ProjectContext {
 public:
  using Bucket = kzsys::PtrList<CPrjFileItem>;
  using ConfigList = kzsys::PtrList<CPrjConfig>;
  using ProjectList = kzsys::PtrList<CPrjProject>;

  CPrjProject();
  ~CPrjProject() override;
  CPrjProject(const CPrjProject&) = delete;
  CPrjProject& operator=(const CPrjProject&) = delete;

  // Once after construction: owner, member table, step lists, own item.
  int InitProject(CPrjObject* workspace, const std::string& project_path);
  // A new project: file name and directory, the Debug configuration set up
  // in dir with the values, the data file, the four folders; type 4 adds
  // the KERNIVA folder and asks the configurator.
  int CreateNewProject(int configurator_flag, const std::string& dir, const std::string& file,
                       const std::string& target, const std::string& cpu, const std::string& csv, int32_t abi,
                       int type);
  int ConvertToMultiConfig();

  // ProjectContext.
  std::string GetProjectDirText() const override;
  std::string GetProjectFileName() const override;
  int GetProjectType() const override { return projectType; }
  int GetConfigurationMode() const override { return configurationMode; }
  void SetConfigurationMode(int m) { configurationMode = m; }
  void SetProjectModified() override;
  CPrjConfig* GetActiveConfig() const override { return activeConfig; }
  int GetSubProjectCount() const override { return subProjects ? subProjects->GetCount() : 0; }
  ProjectContext* GetSubProject(int i) const override;
  std::string GetOptionDataFileText() const override { return GetDataFilePathText(); }
  void NotifyManagerInfo(int kind, CPrjConfig* config) override;
  CPrjMemberTable* GetMemberTable() const override { return memberTable.get(); }
  CPrjMemberStore* GetMemberStore() const override { return &memberStore_; }
  TreeItem GetProjectNode() const override { return GetProjectTreeItem(); }
  TreeItem GetDependencyFolderNode() const override;
  TreeItem GetSetupFolderNode() const override;

  // Identity.
  void SetProjectFileName(const std::string& n);
  void SetProjectDirText(const std::string& t);
  CPrjFileItem* GetOwnItem() const { return ownItem.get(); }
  TreeItem GetProjectTreeItem() const { return ownItem ? ownItem->GetTreeItem() : nullptr; }
  int SetProjectType(int type);
  void SetDataFilePath(const std::string& path);
  std::string GetDataFilePathText() const;
  std::string GetDataFileFullPath();
  int IsModified() const { return modified; }
  void ClearProjectModified() { modified = 0; }
  CPrjFolder* GetDependenciesFolder() const { return dependenciesFolder; }
  CPrjFolder* GetDebugFolder() const { return debugFolder; }

  // Members.
  ListPos AddMember(CPrjFilePath& path, int kind, int user_folder, int relative, CPrjFolder* folder = nullptr);
  // AddMember of a file whose full path the caller knows no member has, in
  // the multi-configuration layout (no name clash to find): no search of
  // the members (adding a folder of thousands of files).
  ListPos AddUnlistedMember(CPrjFilePath& path, int kind, int relative, CPrjFolder* folder);
  CPrjFileItem* FindMember(const std::string& text, ListPos* pos, int index, int full_path, CPrjFileItem** clash,
                           int kind);
  CPrjFileItem* FindMemberByPath(const std::string& full_path);
  int RemoveMember(CPrjFileItem* member);
  // The folder the project file was written in ("DirInfo" "PRJ"), kept
  // while it is read when it differs from the folder the file lies in now
  // (the project was copied or moved); an empty or relative text keeps
  // none.
  void SetWrittenFolder(const std::string& dir_text);
  // A member's path text as the project's files hold it, as read: an
  // absolute path below the folder the file was written in is taken, by
  // the same names, below the folder the file lies in now (a copy then
  // edits and builds its own files, not the original's) unless only the
  // old file exists (the project file alone was moved: the member is a
  // file outside the project as it now lies). Any other text is kept.
  std::string PathTextAsRead(const std::string& text) const;
  // A configuration's folder text (target, output folders) as read: at or
  // below the folder the file was written in it is always taken below the
  // folder the file lies in now, so that a project never writes into the
  // place it was copied or moved from. Any other text is kept.
  std::string FolderTextAsRead(const std::string& text) const;
  // 1 moved or renamed, -1 nothing needed changing, 0 refused.
  int SetMemberDirectory(CPrjFileItem* member, CPrjPath& directory, int check);
  int RenameMember(CPrjFileItem* member, const std::string& name, int check);
  int GetMemberCount(int kind) const;
  ListPos GetMemberListOfKind(int kind) const;
  CPrjFileItem* GetNextMemberOfKind(ListPos& pos, int kind) const;
  int CheckNameConflict(CPrjFileItem* member, int index);
  CPrjFileItem* GetNextNamedMember(ListPos& pos) const;
  int GetNextMemberPathOfKind(std::string& out, ListPos& pos, int kind) const;

  // The name clash table of the single-configuration member section.
  int MakeNameConflictTable();
  // 1 entered; 0 on a clash (the same file name, or object names) or
  // without a table.
  int RegisterMemberName(CPrjFileItem* member);
  void DropNameConflictTable() { nameConflictTable.reset(); }
  static int HashMemberName(const std::string& path);

  // The folder tree (the model's own, in the window's order when listed).
  CPrjFolder* FindFolder(const std::string& tree_path) const;
  // The folder that holds an item (null: the project's top level).
  CPrjFolder* GetItemFolder(CPrjFileItem* item) const;
  // Moves a placed item (a folder with everything in it) into folder (null:
  // the top) and marks the project modified: 1, or 0 when the item is not
  // placed in this project or folder lies inside it.
  int MoveToFolder(CPrjFileItem* item, CPrjFolder* folder);
  // Gives a placed item its node in the project window, when there is one
  // and its folder has a node (kernel configuration files get none).
  void ShowItemInWindow(CPrjFileItem* item);
  // Children of a folder (null: the top) in the project window's order:
  // user folders, files by name, fixed folders.
  std::vector<CPrjFileItem*> GetFolderChildren(CPrjFolder* folder) const;

  // Configurations.
  ListPos AddConfig(const std::string& name, CPrjConfig* source);
  CPrjConfig* FindConfigByName(const std::string& name, ListPos* pos = nullptr) const;
  int RemoveConfig(CPrjConfig* config);
  void SetActiveConfig(CPrjConfig* config);
  int ActivateConfig(CPrjConfig* config);
  std::string GetActiveConfigName() const;
  int GetConfigCount() const { return configurations ? configurations->GetCount() : 0; }
  ListPos GetFirstConfigPosition() const { return configurations ? configurations->GetHeadPosition() : nullptr; }
  static CPrjConfig* GetNextConfig(ListPos& pos) {
    auto p = static_cast<ConfigList::Pos>(pos);
    CPrjConfig* c = ConfigList::GetNext(p);
    pos = p;
    return c;
  }

  // Customize Build steps.
  ToolStepList* GetToolStepList(int index);
  void ClearToolSteps(int index);
  int CopyToolStepsOut(int index, ToolStepList* target);
  int CopyToolStepsIn(int index, const ToolStepList* source);

  // Sub-projects and using projects.
  ListPos AddSubProject(CPrjProject* p);
  CPrjProject* FindSubProject(const std::string& file_name, ListPos* pos) const;
  int RemoveSubProject(ListPos pos);
  ListPos AddParentProject(CPrjProject* p);
  CPrjProject* FindParentProject(const std::string& file_name, ListPos* pos, int deep) const;
  int RemoveParentProject(ListPos pos);
  // Links the active configuration's sub-project configurations and
  // activates them, down through every level; a project reached again is
  // walked again only when its active configuration changed.
  int LinkSubProjects();
  // Appends the outermost projects that use this one; list destroyed (set
  // to none) when nothing was found. 0 without a list.
  int CollectTopProjects(std::unique_ptr<ProjectList>& list) const;

  // The flags of the project file layer.
  int customizeBuild = 0, autoInRomRam = 0, currentLayout = 1;
  int cpuSettingsChanged = 0, optionTimesStale = 0, optionDataChanged = 0, workspaceWasModified = 0;
  // Set while reading when option files must not be written (a read-only
  // project file or option directory); 8312 is shown once.
  int optionFilesBlocked = 0;
  // Set while the project file (and its option data file) is read.
  int readingFile = 0;
  // Set while reading when the option data file is no option data or lies
  // outside the project's folder (8310 said): it is never written.
  int optionDataKept = 0;
  // Set while reading when a section the layout requires is missing (the
  // file was cut): the project opens read-only, its file is never written.
  int damagedOnRead = 0;
  // The project file as this process read or wrote it last.
  FileStampHold diskStamp;
  // The option data file as this process read or wrote it last.
  FileStampHold dataStamp;
  void SetOptionDataChanged() override { optionDataChanged = 1; }
  bool OptionFilesBlocked() const override { return readingFile && optionFilesBlocked; }
  CPrjObject* GetWorkspaceObject() const { return workspace_; }
  const CPrjFilePath& GetDataFilePath() const { return dataFilePath; }
  // The project's node in the project window (when there is one) and its
  // two fixed folders, Dependencies and Debug; 0 when one is refused.
  int AddFixedFolders();

 private:
  int LinkSubProjects(std::set<const CPrjProject*>& walked);
  friend class CPrjToolStep;
  void place(CPrjFileItem* item, CPrjFolder* folder);
  void unplace(CPrjFileItem* item);
  static CPrjFolder* as_folder(CPrjFileItem* item);

  // Where the members and their records live (it goes after them).
  mutable CPrjMemberStore memberStore_;
  // Destroys a member removed from the project's lists.
  void destroy_member(CPrjFileItem* member);
  CPrjObject* workspace_ = nullptr;
  // The owner as a workspace, worked out once for each owner (every member
  // added marks the project and its workspace modified).
  const CPrjObject* workspaceOwner_ = nullptr;
  CPrjWorkspace* workspaceFile_ = nullptr;
  int projectType = 0;
  int configurationMode = 2;
  std::unique_ptr<CPrjFileItem> ownItem;
  // SetWrittenFolder's folder (full path with its "\"), empty when none.
  std::string writtenFolder_;
  // The folder the file lies in now (full path with its "\"), kept with it.
  std::string nowFolder_;
  CPrjFilePath dataFilePath;
  CPrjFolder* dependenciesFolder = nullptr;
  CPrjFolder* debugFolder = nullptr;
  int modified = 0;
  kzsys::StringHashTable<CPrjFileItem> memberBuckets;
  ListPos add_member(CPrjFilePath& path, int kind, int user_folder, int relative, CPrjFolder* folder, bool search);
  std::unique_ptr<CPrjMemberTable> memberTable;
  std::unique_ptr<kzsys::StringHashTable<CPrjFileItem>> nameConflictTable;
  ToolStepList stepLists[kStepListCount];
  std::unique_ptr<ConfigList> configurations;
  CPrjConfig* activeConfig = nullptr;
  std::unique_ptr<ProjectList> parentProjects, subProjects;
  // Visits every ancestor once (nearest first along each path) until stop
  // gives true.
  template <class F>
  void WalkAncestors(F&& stop) const;
  // Folder placement (each item holds its own holder): the items of each
  // holder (null: the top) in the order they were placed.
  std::unordered_map<CPrjFolder*, std::vector<CPrjFileItem*>> children_;
};

// Adds the files of a directory that match patterns (";"-separated) as
// members into folder (null: the top); result bits: 1 stopped, 2 added, 4
// some files failed.
int AddDirectoryMembers(CPrjProject* project, const std::string& dir, CPrjFolder* folder,
                        const std::string& patterns, int recursive, int kind, int flags);
// Links sub_config for the configuration (mode 1 rewrites its linker option
// files); 1 or 0.
int LinkSubProjectConfig(CPrjConfig* config, CPrjConfig* sub_config, int mode);

}  // namespace kzprj
