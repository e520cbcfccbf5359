// What configurations and members need of the project that owns them
// (ProjectContext, implemented by the project class), the project window's
// tree as the model drives it (ProjectTree; none means no project window),
// and the model's answer to the macro expander.
#pragma once
#include <string>
#include <vector>

#include "kzprj/object.h"

namespace kzprj {

class CPrjConfig;
class CPrjFileItem;
class CPrjMemberStore;
class CPrjMemberTable;

using TreeItem = void*;

class ProjectContext : public CPrjObject {
 public:
  ~ProjectContext() override;
  // GetProjectDirText: the stored project directory, ending with "\".
  virtual std::string GetProjectDirText() const = 0;
  // GetProjectFileName: the project file's name with its extension.
  virtual std::string GetProjectFileName() const = 0;
  virtual int GetProjectType() const = 0;
  // 2 several configurations, 1 the single-configuration layout.
  virtual int GetConfigurationMode() const = 0;
  virtual void SetProjectModified() = 0;
  virtual CPrjConfig* GetActiveConfig() const = 0;
  virtual int GetSubProjectCount() const = 0;
  virtual ProjectContext* GetSubProject(int i) const = 0;
  // The option data file as stored ("" when none).
  virtual std::string GetOptionDataFileText() const;
  // Set when option data was stored with a fresh time.
  virtual void SetOptionDataChanged();
  // True while the project is read and its option files must not be
  // written (a read-only project file or option directory).
  virtual bool OptionFilesBlocked() const;
  // Tells the other modules of a change of the project state (kind 3: the
  // configuration's settings).
  virtual void NotifyManagerInfo(int kind, CPrjConfig* config);
  // The members of the project grouped by kind; null when it keeps none.
  virtual CPrjMemberTable* GetMemberTable() const;
  // Where the project's members keep their records (null: each its own).
  virtual CPrjMemberStore* GetMemberStore() const;
  // The project's nodes in the project window (0 without one).
  virtual TreeItem GetProjectNode() const;
  virtual TreeItem GetDependencyFolderNode() const;
  virtual TreeItem GetSetupFolderNode() const;

  // The project file's full path (directory resolved, name appended).
  std::string GetProjectFilePath() const;

  // Set once the person trusted the folders outside the project's folder
  // that its configurations write into (the build's question): option
  // files are written there only then.
  bool outsideFoldersTrusted = false;
};

class ProjectTree {
 public:
  virtual ~ProjectTree();
  // A node for a model item under parent; 0 when refused.
  virtual TreeItem InsertItem(TreeItem parent, CPrjFileItem* item) = 0;
  // The project's own node at the top of the tree; 0 when refused.
  virtual TreeItem InsertProjectNode(CPrjFileItem* project_item);
  // The node of a project whose file is being read: a tree may build it
  // off the view and show it whole at AttachProjectNode, which the read
  // calls at its end, whatever its outcome.
  virtual TreeItem BuildProjectNode(CPrjFileItem* project_item);
  virtual void AttachProjectNode(TreeItem project_node);
  // The node of a folder the model fills at once (a directory added): a
  // tree may build it off the view, with the items put under it, and show
  // it whole at its place under parent at AttachItem, which the model calls
  // once the folder is filled, whatever the outcome. By default the node
  // joins parent at once (InsertItem).
  virtual TreeItem BuildItem(TreeItem parent, CPrjFileItem* item);
  virtual void AttachItem(TreeItem node);
  virtual void DeleteItem(TreeItem node) = 0;
  virtual TreeItem GetChildItem(TreeItem node) = 0;
  virtual TreeItem GetNextSiblingItem(TreeItem node) = 0;
  virtual CPrjFileItem* GetItemData(TreeItem node) = 0;
  virtual void SortChildren(TreeItem node) = 0;
  // 0 plain, 1 a header that is a dependency of the active configuration,
  // -1 worked out again.
  virtual void SetMemberImage(TreeItem node, int state) = 0;
  virtual void SetItemText(TreeItem node, const std::string& text) = 0;
  // The labels of the node's ancestors below the project node, outermost
  // first, each followed by "\".
  virtual std::string GetFolderPath(TreeItem node) = 0;
  // The window's look beyond its nodes (nothing where a tree has none):
  // the bold mark of the active project's node, an expansion, a project's
  // node and folders shown afresh.
  virtual void SetItemBold(TreeItem node, bool bold);
  virtual void ExpandItem(TreeItem node);
  virtual void RefreshProjectNode(TreeItem project_node);
  // A sub-project reference under a project's node (the text is the
  // sub-project's file name; no model item) and its end.
  virtual TreeItem AddSubProjectNode(TreeItem project_node, const std::string& name);
  virtual void RemoveSubProjectNode(TreeItem project_node, const std::string& name);
};

// The project window's tree; null when there is none.
ProjectTree* GetProjectTree();
ProjectTree* SetProjectTree(ProjectTree* tree);

// The active project of the open workspace (null when none is open): its
// active configuration is the macros' default.
ProjectContext* GetActiveProject();
ProjectContext* SetActiveProject(ProjectContext* project);
// The option directory (full) of the active project's active configuration,
// where temporary files go; "" without one.
std::string ActiveOptionDirectory();

}  // namespace kzprj
