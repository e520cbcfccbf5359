// The add-members dialog's member kinds and insert positions.
#include "kzprjmod/member_lists.h"

#include <cctype>

#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"

namespace kzprjmod {

namespace {

kzprj::CPrjWorkspace* lists_workspace() { return CManagerModule::instance().model().GetWorkspace(); }

bool lists_fixed_name(const std::string& n) {
  auto same = [&n](const char* w) {
    const std::string s = w;
    if (s.size() != n.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(n[i]))) return false;
    return true;
  };
  return same("Dependencies") || same("Debug");
}

// The folder's names from the project's top down, joined by "\".
std::string lists_folder_path(const kzprj::CPrjFolder* f) {
  std::string path;
  for (; f; f = f->GetParentFolder()) path = path.empty() ? f->GetItemFileName() : f->GetItemFileName() + "\\" + path;
  return path;
}

kzprj::CPrjProject* lists_owner(kzprj::CPrjFileItem* item) {
  for (kzprj::CPrjObject* o = item; o; o = o->GetParentObject())
    if (auto* p = dynamic_cast<kzprj::CPrjProject*>(o)) return p;
  return nullptr;
}

std::string lists_project_name(const kzprj::CPrjProject* p) { return kzprj::MemberBaseName(p->GetProjectFileName()); }

}  // namespace

std::vector<MemberKindEntry> MemberKindEntries() {
  return {{ModuleText(8359, "自動"), 0},
          {ModuleText(8576, "C++ｿｰｽﾌｧｲﾙ"), 14},
          {ModuleText(8360, "Cｿｰｽﾌｧｲﾙ"), 1},
          {ModuleText(8358, "ｱｾﾝﾌﾞﾗｿｰｽﾌｧｲﾙ"), 2},
          {ModuleText(8657, "ｲﾝｸﾙｰﾄﾞﾌｧｲﾙ"), 16},
          {ModuleText(8363, "ｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙ"), 3},
          {ModuleText(8362, "ﾗｲﾌﾞﾗﾘﾌｧｲﾙ"), 5},
          {ModuleText(8364, "ﾘﾛｹｰﾀﾌﾞﾙﾌｧｲﾙ"), 4},
          {ModuleText(8361, "その他"), 6}};
}

std::string InsertPositionText(const std::string& project_file, const std::string& folder_path) {
  std::string folder = folder_path;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return "\"" + project_file + "\"" + folder;
}

std::vector<std::string> InsertPositionEntries() {
  std::vector<std::string> out;
  kzprj::CPrjWorkspace* w = lists_workspace();
  for (int i = 0; w && i < w->GetProjectCount(); ++i) {
    kzprj::CPrjProject* p = w->GetProjectAt(i);
    const std::string name = lists_project_name(p);
    out.push_back(InsertPositionText(name, ""));
    if (p->GetConfigurationMode() == 1) continue;
    // Each folder goes right after its project's entry, so the folders
    // follow it in the reverse of the member table's order.
    const size_t at = out.size();
    kzprj::ListPos pos = p->GetMemberListOfKind(kzprj::kKindFolder);
    while (pos) {
      auto* f = dynamic_cast<kzprj::CPrjFolder*>(p->GetNextMemberOfKind(pos, kzprj::kKindFolder));
      if (!f || (!f->GetParentFolder() && lists_fixed_name(f->GetItemFileName()))) continue;
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), InsertPositionText(name, lists_folder_path(f)));
    }
  }
  return out;
}

std::string DefaultInsertPosition(kzprj::CPrjFileItem* item) {
  kzprj::CPrjProject* p = item ? lists_owner(item) : nullptr;
  if (!item) {
    kzprj::CPrjWorkspace* w = lists_workspace();
    p = w ? w->GetActiveProject() : nullptr;
    if (p) {
      const std::vector<kzprj::CPrjFileItem*> top = p->GetFolderChildren(nullptr);
      item = top.empty() ? nullptr : top.front();
    }
  }
  if (!p) return "";
  std::string folder;
  if (item && p->GetConfigurationMode() != 1) {
    // A folder names itself; a file (or the project) the folder it is in.
    auto* f = dynamic_cast<kzprj::CPrjFolder*>(item);
    folder = lists_folder_path(f ? f : p->GetItemFolder(item));
    if (lists_fixed_name(folder)) folder.clear();
  }
  return InsertPositionText(lists_project_name(p), folder);
}

bool ParseInsertPosition(const std::string& text, kzprj::CPrjProject*& project, kzprj::CPrjFolder*& folder) {
  project = nullptr;
  folder = nullptr;
  const size_t close = text.size() > 1 ? text.find('"', 1) : std::string::npos;
  kzprj::CPrjWorkspace* w = lists_workspace();
  if (close == std::string::npos || !w) return false;
  project = w->FindProject(text.substr(1, close - 1) + ".prj");
  if (!project) return false;
  const std::string rest = text.substr(close + 1);
  if (!rest.empty()) folder = project->FindFolder(rest + "\\");
  return true;
}

}  // namespace kzprjmod
