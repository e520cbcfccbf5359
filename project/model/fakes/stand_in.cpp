/*
 * Keeps a project and a tree whose bookkeeping goes by position. Configurations and members live
 * in owning vectors; a configuration's index is its place there, and NewConfig gives the existing
 * members a slot before it adds the configuration. Tree nodes are appended to one vector, and a
 * node's handle is its place plus one, so null can mean no node. Deleted nodes are only marked
 * dead, which keeps the other handles valid.
 */
#include "stand_in.h"

#include "kzprj/kinds.h"

namespace kzprj {

StandInProject::StandInProject(std::string dir_text, std::string file_name, int type, int mode)
    : dir_(std::move(dir_text)), file_(std::move(file_name)), type_(type), mode_(mode) {}

StandInProject::~StandInProject() {
  // The last configuration goes first, so that no record slot moves under
  // a configuration that still lives.
  while (!configs_.empty()) configs_.pop_back();
  members_.clear();
}

CPrjConfig* StandInProject::GetActiveConfig() const {
  // The active index starts at 0 and SetActive does not check it, so an empty project or an index
  // out of range gives null here.
  return active_ >= 0 && active_ < config_count() ? configs_[static_cast<size_t>(active_)].get() : nullptr;
}

CPrjConfig* StandInProject::add(std::unique_ptr<CPrjConfig> c) {
  configs_.push_back(std::move(c));
  CPrjConfig* added = configs_.back().get();
  added->SetConfigIndex(config_count() - 1);
  return added;
}

CPrjConfig* StandInProject::NewConfig(const std::string& name) {
  auto c = std::make_unique<CPrjConfig>();
  // A failed init returns before any member gains a slot, so slots and configurations stay in
  // step.
  if (!c->InitNewConfig(this, name)) return nullptr;
  for (auto& m : members_)
    if (auto* member = dynamic_cast<CPrjMember*>(m.get())) member->AddConfigSlot();
  return add(std::move(c));
}

CPrjConfig* StandInProject::CopyConfig(CPrjConfig* source, const std::string& name) {
  auto c = std::make_unique<CPrjConfig>();
  if (!c->InitCopyOfConfig(source, name)) return nullptr;
  return add(std::move(c));
}

CPrjMember* StandInProject::AddMember(const std::string& path, int kind, bool to_configs) {
  if (kind < 0) kind = GetFileKindByPath(path);
  members_.push_back(CreateMember(this, path, kind, 1, config_count()));
  CPrjFileItem* item = members_.back().get();
  item->SetListPos(table_.AddToTable(item));
  // The cast gives null for an item that is not a CPrjMember; it stays in the project and the
  // table but joins no configuration here.
  auto* m = dynamic_cast<CPrjMember*>(item);
  if (m && to_configs)
    for (auto& c : configs_) c->AddConfigMember(m);
  return m;
}

TreeItem RecordingTree::AddFolder(TreeItem parent, const std::string& label) {
  nodes_.push_back({parent, nullptr, label});
  return reinterpret_cast<TreeItem>(nodes_.size());
}

TreeItem RecordingTree::InsertItem(TreeItem parent, CPrjFileItem* item) {
  if (!item || !parent) return nullptr;
  nodes_.push_back({parent, item, item->GetItemFileName()});
  return reinterpret_cast<TreeItem>(nodes_.size());
}

TreeItem RecordingTree::InsertProjectNode(CPrjFileItem* item) {
  if (!item) return nullptr;
  nodes_.push_back({nullptr, item, item->GetItemFileName()});
  return reinterpret_cast<TreeItem>(nodes_.size());
}

void RecordingTree::DeleteItem(TreeItem node) {
  if (node) at(node).alive = false;
}

TreeItem RecordingTree::GetChildItem(TreeItem node) {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].alive && nodes_[i].parent == node) return reinterpret_cast<TreeItem>(i + 1);
  return nullptr;
}

TreeItem RecordingTree::GetNextSiblingItem(TreeItem node) {
  if (!node) return nullptr;
  const TreeItem parent = at(node).parent;
  // A handle is already the slot behind its node: handle 3 names slot 2, so the search starts at
  // slot 3.
  for (size_t i = reinterpret_cast<size_t>(node); i < nodes_.size(); ++i)
    if (nodes_[i].alive && nodes_[i].parent == parent) return reinterpret_cast<TreeItem>(i + 1);
  return nullptr;
}

CPrjFileItem* RecordingTree::GetItemData(TreeItem node) { return node ? at(node).item : nullptr; }

void RecordingTree::SetMemberImage(TreeItem node, int state) {
  if (node) at(node).image = state;
}

void RecordingTree::SetItemText(TreeItem node, const std::string& text) {
  if (node) at(node).text = text;
}

std::string RecordingTree::GetFolderPath(TreeItem node) {
  std::string path;
  // The walk stops at the node without a parent and leaves its label out: an item below root,
  // "Source Files" and "sub" gives "Source Files\sub\".
  for (TreeItem p = node ? at(node).parent : nullptr; p && at(p).parent; p = at(p).parent)
    path = at(p).text + "\\" + path;
  return path;
}

std::vector<std::string> RecordingTree::Children(TreeItem node) const {
  std::vector<std::string> out;
  for (const auto& n : nodes_)
    if (n.alive && n.parent == node) out.push_back(n.text);
  return out;
}

}  // namespace kzprj
