// The namespace model over the declaration items of the class model's scan.
#include <algorithm>

#include "kzanalyser/item_views.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

using items::rd16;
using items::rd32;
using items::text_at;

void NamespaceModel::Clear() {
  nodes_.clear();
  tables_.Clear();
  next_id_ = 0;
}

NamespaceNode* NamespaceModel::FindActiveNamespace(int16_t key) const {
  for (auto& n : nodes_)
    if (n->key == key && n->active) return n.get();
  return nullptr;
}

NamespaceNode* NamespaceModel::FindNamespaceById(int32_t id) const {
  for (auto& n : nodes_)
    if (n->id == id) return n.get();
  return nullptr;
}

void NamespaceModel::EndNamespacePass() {
  for (auto& n : nodes_) n->active = 0;
}

int NamespaceModel::MarkDuplicateNamespace(const std::string& name) {
  for (auto& n : nodes_)
    if (n->name == name) {
      if (!n->display_name) n->display_name = n->name + "(" + GetFilePart(n->primary_file) + ")";
      return 1;
    }
  return 0;
}

int NamespaceModel::AddNamespace(const std::string& name, uint32_t file_id, int16_t key, NamespaceNode* stands_for) {
  auto node = std::make_unique<NamespaceNode>();
  node->name = name;
  const AnaFileTables::Entry* file = tables_.Find(file_id);
  const AnaFileTables::Entry* primary = tables_.Find(0);
  if (file == nullptr || primary == nullptr) return -1;
  node->declaring_file = file->name;
  node->primary_file = primary->name;
  next_id_ = nodes_.empty() ? 1000 : next_id_ + 1;
  node->id = next_id_;
  node->key = key;
  if (MarkDuplicateNamespace(name)) node->display_name = name + "(" + GetFilePart(node->primary_file) + ")";
  if (stands_for) {
    // The members are shared: the other's list, or a list begun with an
    // empty member for both.
    if (stands_for->members->empty()) {
      stands_for->members->emplace_back();
      stands_for->ownership = 2;
    }
    node->members = stands_for->members;
    node->ownership = 1;
  }
  nodes_.push_back(std::move(node));
  return nodes_.back()->id;
}

int NamespaceModel::AddNamespaceMember(int16_t key, const std::string& name, const std::string& type_text,
                                       const std::vector<std::pair<uint32_t, uint32_t>>& at) {
  NamespaceNode* n = FindActiveNamespace(key);
  if (n == nullptr) return -1;
  NamespaceMember* m;
  if (n->ownership == 2) {
    m = &n->members->front();
    n->ownership = 0;
  } else {
    m = &n->members->emplace_back();
  }
  m->name = name;
  m->type_text = type_text;
  m->locations.clear();
  for (auto [file_id, line] : at) {
    const AnaFileTables::Entry* f = tables_.Find(file_id);
    if (f == nullptr) return -1;
    m->locations.emplace_back(f->name, static_cast<int32_t>(line));
  }
  return 0;
}

int NamespaceModel::AddDeclaration(std::string_view sub, int16_t sub_kind) {
  const bool member_kind = (sub_kind >= 48 && sub_kind <= 53) || sub_kind == 63;
  if (!member_kind && sub_kind != 54) return 0;
  std::string_view name, second;
  if (!text_at(sub, 20, name)) return 0;
  const int64_t second_at = 20 + static_cast<int64_t>(rd32(sub, 8));
  if (second_at < 20 || !text_at(sub, static_cast<size_t>(second_at), second)) second = {};
  const int16_t scope = rd16(sub, 6);
  const auto file_id = static_cast<uint32_t>(rd32(sub, 12));
  const auto line = static_cast<uint32_t>(rd32(sub, 16));
  if (sub_kind == 54) {
    const size_t p = second.data() ? static_cast<size_t>(second_at) + (second.size() / 4) * 4 + 4 : sub.size();
    const int16_t stands_key = rd16(sub, p + 4), enclosing_key = rd16(sub, p + 6);
    std::string text;
    if (enclosing_key != 0)
      if (NamespaceNode* e = FindActiveNamespace(enclosing_key)) text = e->name + "::";
    text += name;
    NamespaceNode* stands_for = stands_key != 0 ? FindActiveNamespace(stands_key) : nullptr;
    if (stands_for) text += " = " + stands_for->name;
    if (AddNamespace(text, file_id, scope, stands_for) < 0) return -1;
    if (scope != -1 && stands_for)
      return AddNamespaceMember(stands_for->key, text, std::string(), {{file_id, line}});
    return 0;
  }
  if (scope == -1) return 0;
  return AddNamespaceMember(scope, std::string(name), std::string(second), {{file_id, line}});
}

std::vector<int32_t> NamespaceModel::ExportNamespaceIds() const {
  std::vector<int32_t> ids;
  for (auto& n : nodes_) ids.push_back(n->id);
  return ids;
}

std::string NamespaceModel::GetNamespaceDisplayName(int32_t id) const {
  const NamespaceNode* n = FindNamespaceById(id);
  if (n == nullptr) return {};
  return n->display_name ? *n->display_name : n->name;
}

std::vector<NamespaceMember> NamespaceModel::ExportNamespaceMembers(int32_t id) const {
  const NamespaceNode* n = FindNamespaceById(id);
  return n ? *n->members : std::vector<NamespaceMember>{};
}

}  // namespace kzanalyser
