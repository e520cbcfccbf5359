// Path values, the project context's defaults and the model's answers to
// the macro expander.
#include <sys/stat.h>

#include <cctype>

#include "kzopt/host.h"
#include "kzopt/macro.h"
#include "kzopt/paths.h"
#include "kzopt/toolcmd.h"
#include "kzprj/config.h"
#include "kzprj/context.h"
#include "kzprj/object.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzprj {
namespace {

ProjectTree* g_tree = nullptr;
ProjectContext* g_active = nullptr;

CPrjConfig* cfg(kzopt::MacroConfig* c) { return reinterpret_cast<CPrjConfig*>(c); }
kzopt::MacroConfig* mc(CPrjConfig* c) { return reinterpret_cast<kzopt::MacroConfig*>(c); }

std::string target_path(CPrjConfig* c) { return c->GetReferencedFileDir(1) + c->GetReferencedFileName(); }

class ModelMacroContext : public kzopt::MacroContext {
  static const CPrjWorkspace* workspace() {
    const auto* p = dynamic_cast<const CPrjProject*>(g_active);
    return p ? dynamic_cast<const CPrjWorkspace*>(p->GetWorkspaceObject()) : nullptr;
  }

 public:
  kzopt::MacroConfig* current_config() override {
    return g_active ? mc(g_active->GetActiveConfig()) : nullptr;
  }
  bool has_project(kzopt::MacroConfig* c) override { return c && cfg(c)->GetProject(); }
  int project_type(kzopt::MacroConfig* c) override {
    ProjectContext* p = project(c);
    return p ? p->GetProjectType() : 0;
  }
  std::string project_dir_text(kzopt::MacroConfig* c) override {
    ProjectContext* p = project(c);
    return p ? p->GetProjectDirText() : "";
  }
  std::string project_file_path(kzopt::MacroConfig* c) override {
    ProjectContext* p = project(c);
    return p ? p->GetProjectFilePath() : "";
  }
  std::string option_data_file(kzopt::MacroConfig* c) override {
    ProjectContext* p = project(c);
    return p ? p->GetOptionDataFileText() : "";
  }
  // The workspace file of the active project.
  std::string workspace_file_path() override {
    const CPrjWorkspace* w = workspace();
    return w ? w->GetWorkspaceFilePath() : "";
  }
  std::string workspace_dir_text() override { return ""; }
  std::string config_dir(kzopt::MacroConfig* mcfg, int kind) override {
    CPrjConfig* c = cfg(mcfg);
    switch (kind) {
      case 1: return c->GetReferencedFileDir(1);
      case 2: return c->GetObjDirPath(1);
      case 3: return c->GetLstDirPath(1);
      case 4: return c->GetOptDirPath(1);
      case 5: return c->GetConfigDirPath(1);
      default: return "";
    }
  }
  std::string target_file_path(kzopt::MacroConfig* c) override { return target_path(cfg(c)); }
  std::string config_name(kzopt::MacroConfig* c) override { return cfg(c)->GetConfigName(1); }
  std::string cpu_name(kzopt::MacroConfig* c) override { return c ? cfg(c)->GetCpuName() : ""; }
  std::string folder_path(void* item) override {
    auto* i = static_cast<CPrjFileItem*>(item);
    ProjectTree* t = GetProjectTree();
    return t && i->GetTreeItem() ? t->GetFolderPath(i->GetTreeItem()) : "";
  }
  std::string output_name(void* member) override { return static_cast<CPrjFileItem*>(member)->GetOutputName(); }
  std::vector<Member> members(kzopt::MacroConfig* mcfg) override {
    std::vector<Member> out;
    CPrjConfig* c = cfg(mcfg);
    // The object folder is the same for every member: resolved once.
    // Compiled members name their objects by it and their output names
    // (which stay as they are while the list is used).
    const auto obj_dir = std::make_shared<const std::string>(c->GetObjDirPath(1));
    const int index = c->GetConfigIndex();
    out.reserve(static_cast<size_t>(c->GetConfigMemberCount()));
    for (ListPos p = c->GetFirstConfigMemberPosition(); p;) {
      CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
      if (!m) continue;
      const int k = m->GetFileKind();
      Member& e = out.emplace_back();
      e.kind = k;
      e.built = m->IsLinkedIn(index) != 0;
      if (k == kKindC || k == kKindAsm || k == kKindCpp) {
        e.object_folder = obj_dir;
        e.object_stem = m->GetOutputNameText();
      } else {
        e.object_path = m->GetMemberObjectFile(*obj_dir);
      }
    }
    return out;
  }
  int sub_project_count(kzopt::MacroConfig* c) override {
    ProjectContext* p = project(c);
    return p ? p->GetSubProjectCount() : 0;
  }
  int sub_project_type(kzopt::MacroConfig* c, int i) override {
    ProjectContext* s = sub(c, i);
    return s ? s->GetProjectType() : 0;
  }
  std::string sub_project_target(kzopt::MacroConfig* mcfg, int i, bool& linked_now) override {
    linked_now = false;
    CPrjConfig* c = cfg(mcfg);
    ProjectContext* s = sub(mcfg, i);
    if (!s) return "";
    CPrjConfig* linked = c->GetLinkedConfig(s);
    if (!linked) {
      linked = s->GetActiveConfig();
      if (!linked || !c->AddSubProjectLink(linked)) return "";
      linked_now = true;
    }
    return target_path(linked);
  }
  void rewrite_linker_options(kzopt::MacroConfig* mcfg) override {
    CPrjConfig* c = cfg(mcfg);
    c->WriteToolOptionFiles(1, 2, nullptr);
    c->SetOptionUpdateTime(1, 2, nullptr);
  }
  std::string registry_tool_root() override { return ToolRootText(); }
  std::string env_value(const std::string& name) override {
    std::string v = kzopt::host().env_value(name);
    if (v.empty() && name == "KVTOOL") {
      v = ToolRootText();
      kzopt::DropTrailingBackslash(v);
    }
    return v;
  }

 private:
  static ProjectContext* project(kzopt::MacroConfig* c) { return c ? cfg(c)->GetProject() : nullptr; }
  static ProjectContext* sub(kzopt::MacroConfig* c, int i) {
    ProjectContext* p = project(c);
    return p ? p->GetSubProject(i) : nullptr;
  }
};

ModelMacroContext& macro_context() {
  static ModelMacroContext context;
  return context;
}

kzopt::MacroExpander& expander() {
  static kzopt::MacroExpander e(macro_context());
  return e;
}

std::string trim_leading(const std::string& t) {
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return t.substr(i);
}

}  // namespace

bool ExpandModelMacros(const std::string& text, std::string& out, CPrjConfig* config) {
  kzopt::MacroUsage usage;
  expander().ExpandMacro(text, out, "", usage, mc(config), nullptr);
  return usage.any();
}

std::string ExpandModelToolCommand(const std::string& text, const std::string& file, int line, CPrjConfig* config,
                                   void* folder_item) {
  kzopt::ToolCommands commands(expander(), macro_context());
  std::string out;
  commands.ExpandToolCommand(text, out, file, line, mc(config), folder_item);
  return out;
}

int CheckModelToolOptions(const std::string& text) {
  return kzopt::ToolCommands(expander(), macro_context()).CheckToolOptions(text);
}

int CheckModelToolDirectory(const std::string& text) {
  return kzopt::ToolCommands(expander(), macro_context()).CheckToolDirectory(text);
}

int CheckModelEditorOptions(const std::string& text) {
  return kzopt::ToolCommands(expander(), macro_context()).CheckEditorCommand(text);
}

int CheckModelEditorDirectory(const std::string& text) {
  return kzopt::ToolCommands(expander(), macro_context()).CheckEditorDirectory(text);
}

std::string ExpandModelListMacros(const std::string& text, CPrjConfig* config, void* member) {
  std::string out;
  expander().ExpandListMacros(text, out, mc(config), member);
  return out;
}

std::string ExpandModelOptionFile(const std::string& text, CPrjConfig* config, void* member,
                                  kzopt::NativeOptionLists& lists) {
  std::string out;
  expander().ExpandOptionFileText(text, out, mc(config), member, lists);
  return out;
}

CPrjObject::~CPrjObject() = default;

CPrjPath::CPrjPath(const std::string& text, const std::string& base, int expand_macros,
                   ProjectContext* macro_project)
    : base_(base), expand_(expand_macros), macro_project_(macro_project) {
  SetPathText(text);
}

const std::string& SharedText::Empty() {
  static const std::string empty;
  return empty;
}

CPrjPath::~CPrjPath() = default;

void CPrjPath::AssignPath(const CPrjPath& o) {
  SetPathText(o.text_);
  base_ = o.base_;
  relative_known_ = false;
  expand_ = o.expand_;
  macro_project_ = o.macro_project_;
  holds_macros_ = o.holds_macros_;
  cache_ = o.holds_macros_ == 0 ? o.cache_ : SharedText();
}

void CPrjPath::SetPathText(const std::string& text) {
  text_ = trim_leading(text);
  kzopt::AppendBackslash(text_);
  relative_known_ = false;
  cache_.clear();
  holds_macros_ = -1;
}

std::string CPrjPath::ExpandPath(ProjectContext* project) {
  if (text_.empty()) {
    holds_macros_ = 0;
    return "";
  }
  std::string out;
  const bool any = ExpandModelMacros(text_, out, project ? project->GetActiveConfig() : nullptr);
  holds_macros_ = any ? 1 : 0;
  return out;
}

std::string CPrjPath::GetFullPath() {
  if (!cache_.empty() && holds_macros_ == 0) return cache_.str();
  const std::string source = expand_ ? ExpandPath(macro_project_) : text_;
  std::string full;
  kzopt::ResolveFullPath(source, full, base_.str());
  if (holds_macros_ == 0) cache_ = SharedText(full);
  return full;
}

namespace {

// A quick refusal before the full comparison: names equal ignoring case are
// equal byte for byte with ASCII letters folded, and paths that share a
// long stem differ near their ends, so the bytes are compared from the end.
bool may_equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = a.size(); i-- > 0;)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

bool CPrjPath::FullPathEqualsNoCase(std::string_view dir) {
  if (cache_.empty() || holds_macros_ != 0) return kzopt::EqualNoCase(GetFullPath(), dir);
  return may_equal_no_case(cache_.str(), dir) && kzopt::EqualNoCase(cache_.str(), dir);
}

std::string CPrjPath::GetRelativePath(int expand) {
  if (!(expand && expand_)) {
    // The files of one folder share it (their paths are copies of one).
    if (!relative_known_) {
      std::string rel;
      kzopt::MakeRelativePath(text_, rel, base_.str());
      relative_ = SharedText(std::move(rel));
      relative_known_ = true;
    }
    return relative_.str();
  }
  std::string rel;
  kzopt::MakeRelativePath(ExpandPath(macro_project_), rel, base_.str());
  return rel;
}

int CPrjPath::DirectoryExists() {
  const std::string full = GetFullPath();
  const std::string native = kzsys::match_name_case(kzsys::to_native(full));
  struct stat st;
  return !full.empty() && !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

CPrjFilePath::CPrjFilePath(const std::string& file_path, const std::string& base, int expand_macros,
                           ProjectContext* macro_project)
    : CPrjFilePath(kzopt::SplitDirAndFile(file_path), base, expand_macros, macro_project) {}

CPrjFilePath::CPrjFilePath(std::pair<std::string, std::string> parts, const std::string& base, int expand_macros,
                           ProjectContext* macro_project)
    : CPrjPath(parts.first, base, expand_macros, macro_project), file_name_(std::move(parts.second)) {}

void CPrjFilePath::SetFilePath(const std::string& file_path) {
  auto [dir, file] = kzopt::SplitDirAndFile(file_path);
  SetPathText(dir);
  file_name_ = std::move(file);
}

ProjectContext::~ProjectContext() = default;
std::string ProjectContext::GetOptionDataFileText() const { return ""; }
void ProjectContext::SetOptionDataChanged() {}
bool ProjectContext::OptionFilesBlocked() const { return false; }
void ProjectContext::NotifyManagerInfo(int, CPrjConfig*) {}
CPrjMemberTable* ProjectContext::GetMemberTable() const { return nullptr; }
CPrjMemberStore* ProjectContext::GetMemberStore() const { return nullptr; }
TreeItem ProjectContext::GetProjectNode() const { return nullptr; }
TreeItem ProjectContext::GetDependencyFolderNode() const { return nullptr; }
TreeItem ProjectContext::GetSetupFolderNode() const { return nullptr; }

std::string ProjectContext::GetProjectFilePath() const { return GetProjectDirText() + GetProjectFileName(); }

ProjectTree::~ProjectTree() = default;
TreeItem ProjectTree::InsertProjectNode(CPrjFileItem*) { return nullptr; }
TreeItem ProjectTree::BuildProjectNode(CPrjFileItem* project_item) { return InsertProjectNode(project_item); }
void ProjectTree::AttachProjectNode(TreeItem) {}
TreeItem ProjectTree::BuildItem(TreeItem parent, CPrjFileItem* item) { return InsertItem(parent, item); }
void ProjectTree::AttachItem(TreeItem) {}
void ProjectTree::SetItemBold(TreeItem, bool) {}
void ProjectTree::ExpandItem(TreeItem) {}
void ProjectTree::RefreshProjectNode(TreeItem) {}
TreeItem ProjectTree::AddSubProjectNode(TreeItem, const std::string&) { return nullptr; }
void ProjectTree::RemoveSubProjectNode(TreeItem, const std::string&) {}

ProjectTree* GetProjectTree() { return g_tree; }
ProjectTree* SetProjectTree(ProjectTree* tree) {
  ProjectTree* old = g_tree;
  g_tree = tree;
  return old;
}

ProjectContext* GetActiveProject() { return g_active; }
std::string ActiveOptionDirectory() {
  CPrjConfig* c = g_active ? g_active->GetActiveConfig() : nullptr;
  return c ? c->GetOptDirPath(1) : std::string();
}
ProjectContext* SetActiveProject(ProjectContext* project) {
  ProjectContext* old = g_active;
  g_active = project;
  return old;
}

}  // namespace kzprj
