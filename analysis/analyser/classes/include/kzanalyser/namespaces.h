// The namespace model: the namespaces of the analysed sources and their
// members, fed by the class model's scan of every database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kzanalyser/classes.h"

namespace kzanalyser {

struct NamespaceMember {
  std::string name, type_text;
  std::vector<std::pair<std::string, int32_t>> locations;  // file, line
};

struct NamespaceNode {
  std::string name;
  std::string declaring_file;
  std::optional<std::string> display_name;  // when the name exists more than once
  std::string primary_file;
  int32_t id = -1;
  int16_t key = -1;
  int16_t active = 1;
  // 0 owns its members, 1 shares another namespace's, 2 owns a list whose
  // first member was made empty in advance for a sharer.
  int16_t ownership = 0;
  std::shared_ptr<std::vector<NamespaceMember>> members = std::make_shared<std::vector<NamespaceMember>>();
};

class NamespaceModel {
 public:
  void Clear();
  int AddNamespaceFileTable(std::string_view item) {
    tables_.Add(item);
    return 0;
  }
  // One sub-item of a declaration item: a namespace (sub-kind 54) and the
  // member records of declarations inside a namespace; 0 or -1.
  int AddDeclaration(std::string_view sub, int16_t sub_kind);
  // The id, or -1 when a file id is not in the active file table.
  int AddNamespace(const std::string& name, uint32_t file_id, int16_t key, NamespaceNode* stands_for);
  int AddNamespaceMember(int16_t key, const std::string& name, const std::string& type_text,
                         const std::vector<std::pair<uint32_t, uint32_t>>& at);
  void EndNamespacePass();
  void EndFilePass() { tables_.EndPass(); }
  NamespaceNode* FindActiveNamespace(int16_t key) const;
  int MarkDuplicateNamespace(const std::string& name);

  size_t GetNamespaceCount() const { return nodes_.size(); }
  std::vector<int32_t> ExportNamespaceIds() const;
  // The display name, the plain name when there is none; empty for an
  // unknown id.
  std::string GetNamespaceDisplayName(int32_t id) const;
  std::vector<NamespaceMember> ExportNamespaceMembers(int32_t id) const;
  NamespaceNode* FindNamespaceById(int32_t id) const;

 private:
  std::vector<std::unique_ptr<NamespaceNode>> nodes_;
  AnaFileTables tables_;
  int32_t next_id_ = 0;
};

}  // namespace kzanalyser
