// A stand-in project for the model's tests, aid and benchmark: it keeps its
// configurations and members the way the project class does (indexes,
// record slots, the member table) and counts its modified marks. The
// recording tree is a project window of plain nodes.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzprj/config.h"
#include "kzprj/context.h"
#include "kzprj/items.h"

namespace kzprj {

class StandInProject : public ProjectContext {
 public:
  StandInProject(std::string dir_text, std::string file_name, int type = 1, int mode = 2);
  ~StandInProject() override;

  std::string GetProjectDirText() const override { return dir_; }
  std::string GetProjectFileName() const override { return file_; }
  int GetProjectType() const override { return type_; }
  int GetConfigurationMode() const override { return mode_; }
  void SetProjectModified() override { ++modified; }
  CPrjConfig* GetActiveConfig() const override;
  int GetSubProjectCount() const override { return static_cast<int>(subs.size()); }
  ProjectContext* GetSubProject(int i) const override { return subs[static_cast<size_t>(i)]; }
  void SetOptionDataChanged() override { option_data_changed = 1; }
  void NotifyManagerInfo(int kind, CPrjConfig*) override { notices.push_back(kind); }
  CPrjMemberTable* GetMemberTable() const override { return &table_; }
  TreeItem GetProjectNode() const override { return project_node; }
  TreeItem GetDependencyFolderNode() const override { return dependency_node; }
  TreeItem GetSetupFolderNode() const override { return setup_node; }

  // A configuration made by InitNewConfig and added; null on failure.
  CPrjConfig* NewConfig(const std::string& name);
  // A copy of source added; null on failure.
  CPrjConfig* CopyConfig(CPrjConfig* source, const std::string& name);
  // A member of the kind added to the project and, with to_configs, to
  // every configuration.
  CPrjMember* AddMember(const std::string& path, int kind = -1, bool to_configs = true);
  int config_count() const { return static_cast<int>(configs_.size()); }
  CPrjConfig* config(int i) const { return configs_[static_cast<size_t>(i)].get(); }
  void SetActive(int i) { active_ = i; }

  int modified = 0, option_data_changed = 0;
  std::vector<int> notices;
  std::vector<ProjectContext*> subs;
  TreeItem project_node = nullptr, dependency_node = nullptr, setup_node = nullptr;

 private:
  CPrjConfig* add(std::unique_ptr<CPrjConfig> c);
  std::string dir_, file_;
  int type_, mode_, active_ = 0;
  std::vector<std::unique_ptr<CPrjConfig>> configs_;
  std::vector<std::unique_ptr<CPrjFileItem>> members_;
  mutable CPrjMemberTable table_;
};

class RecordingTree : public ProjectTree {
 public:
  struct Node {
    TreeItem parent;
    CPrjFileItem* item;
    std::string text;
    int image = 0;
    bool alive = true;
  };
  RecordingTree() { previous_ = SetProjectTree(this); }
  ~RecordingTree() override { SetProjectTree(previous_); }
  // A folder node of the given label under parent (0 for the root).
  TreeItem AddFolder(TreeItem parent, const std::string& label);
  TreeItem InsertItem(TreeItem parent, CPrjFileItem* item) override;
  TreeItem InsertProjectNode(CPrjFileItem* item) override;
  void DeleteItem(TreeItem node) override;
  TreeItem GetChildItem(TreeItem node) override;
  TreeItem GetNextSiblingItem(TreeItem node) override;
  CPrjFileItem* GetItemData(TreeItem node) override;
  void SortChildren(TreeItem node) override { ++sorts[node]; }
  void SetMemberImage(TreeItem node, int state) override;
  void SetItemText(TreeItem node, const std::string& text) override;
  std::string GetFolderPath(TreeItem node) override;
  // The labels of node's live children in order.
  std::vector<std::string> Children(TreeItem node) const;
  Node& at(TreeItem node) { return nodes_[reinterpret_cast<size_t>(node) - 1]; }

  std::map<TreeItem, int> sorts;

 private:
  std::vector<Node> nodes_;
  ProjectTree* previous_;
};

}  // namespace kzprj
