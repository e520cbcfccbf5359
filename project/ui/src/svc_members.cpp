// Members, configuration membership and workspace membership without a
// dialog: the controller's window-free add and remove, and the exports.
#include <fstream>
#include <memory>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/context.h"
#include "kzprj/kinds.h"
#include "kzprj/message.h"
#include "kzprjmod/controller.h"
#include "svc_common.h"

namespace kzprjmod {
void LinkMembers() {}

namespace svc {
namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

bool is_link_input(int kind) { return kind == 1 || kind == 14 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 11; }
bool single_config(CPrjProject* p) { return p->GetConfigurationMode() == 1; }
bool is_source_kind(int kind) { return kind == 1 || kind == 2 || kind == 14; }

// A member's output file of a configuration (the model's selector): that
// file alone, below the project or configuration folder, deleted with a
// report when it cannot be (never a pattern: a name with "*" is a name).
void delete_output(CPrjFileItem* m, CPrjConfig* c, int selector) {
  c->DeleteDerivedFile(m->GetMemberOutputFile(c, selector), 1);
}

// The link inputs changed: flag 2 rewrites and re-stamps the linker and
// librarian option files of every configuration; flag 4 tells the others.
void link_inputs_changed(CPrjProject* p, int flags) {
  if (flags & 2)
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(pos))
        for (int tool : {2, 3}) {
          c->WriteToolOptionFiles(1, tool, nullptr);
          c->SetOptionUpdateTime(1, tool, nullptr);
        }
  if (flags & 4) p->NotifyManagerInfo(2, p->GetActiveConfig());
}

// The configuration's notification step after a membership change.
void notify_config(CPrjConfig* c) {
  for (int tool : {2, 3}) {
    c->WriteToolOptionFiles(1, tool, nullptr);
    c->SetOptionUpdateTime(1, tool, nullptr);
  }
  if (kzprj::ProjectContext* p = c->GetProject()) p->NotifyManagerInfo(2, c);
}

// The member's object file leaves the linker's object lists of c.
void remove_link_object(CPrjConfig* c, CPrjFileItem* m) {
  std::unique_ptr<kzopt::CTolOpt> o = c->PrepareToolOption(2, nullptr, 1);
  auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(o.get());
  if (!lnk) return;
  std::string name = m->GetItemFileName();
  const int k = m->GetFileKind();
  if (k == 1 || k == 14 || k == 2) name = m->GetMemberOutputFile(c, 2);
  if (name.empty()) name = m->GetItemFullPath();
  const size_t s = name.find_last_of("\\/");
  c->RemoveLinkerFileEntries(lnk, s == std::string::npos ? name : name.substr(s + 1), 1);
}

}  // namespace

// The controller's AddMember without the project window: the member or
// null (the model reports a registered name).
CPrjFileItem* ControllerAddMember(CPrjProject* p, const std::string& name, int flags, int kind,
                                  kzprj::CPrjFolder* into) {
  if (!p || name.empty()) return nullptr;
  if (kind == 0) kind = kzprj::GetFileKindByPath(name);
  if (kind == kzprj::kKindHeader && single_config(p)) kind = kzprj::kKindOther;
  const bool folder = kind == kzprj::kKindFolder;
  kzprj::CPrjFilePath path = folder ? kzprj::CPrjFilePath(name, "", 0, nullptr)
                                    : kzprj::CPrjFilePath(name, p->GetProjectDirText(), 1, p);
  const std::string full = folder ? path.GetFilePathText() : path.GetFullFilePath();
  // A file below the project's folder is kept relative to it: a copied or
  // moved project then edits and builds its own copy, not this file.
  std::string project_dir = kzprj::CPrjPath(p->GetProjectDirText(), "", 0, nullptr).GetFullPath();
  kzopt::AppendBackslash(project_dir);
  const int relative = !folder && !kzprj::TextBelowFolder(name, project_dir).empty() ? 1 : 0;
  if (!p->AddMember(path, kind, 1, relative, into)) {
    if (!folder) return nullptr;
    kzprj::CPrjFolder* f = p->FindFolder(full);
    return f && f->IsUserFolder() ? f : nullptr;
  }
  CPrjFileItem* m = folder ? p->FindFolder(full) : p->FindMemberByPath(full);
  // The project window shows it at once (it sorts as it inserts).
  if (m) p->ShowItemInWindow(m);
  if (m && is_link_input(kind)) link_inputs_changed(p, flags);
  return m;
}

// The controller's RemoveMember without the project window.
int ControllerRemoveMember(CPrjProject* p, CPrjFileItem* m, int flags) {
  if (!m) return 0;
  const int kind = m->GetFileKind();
  // A setup entry leaves its configuration's list (no current entry when
  // it was the current one).
  if (kind == kzprj::kKindSetupFile) {
    auto* c = dynamic_cast<CPrjConfig*>(m->GetParentObject());
    if (!c) return 0;
    if (kzprj::ProjectTree* t = kzprj::GetProjectTree())
      if (m->GetTreeItem()) t->DeleteItem(m->GetTreeItem());
    return c->RemoveSupFile(m) ? 1 : 0;
  }
  if (!p) return 0;
  if (kind == kzprj::kKindFolder && !p->GetFolderChildren(static_cast<kzprj::CPrjFolder*>(m)).empty()) return 0;
  const bool link = is_link_input(kind);
  if (!link && kind != 6 && kind != 8 && kind != 16 && kind != 17) return 0;
  // A source's object file of every configuration goes with it.
  if (is_source_kind(kind))
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(pos)) delete_output(m, c, 4);
  if (link)
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(pos)) remove_link_object(c, m);
  // The member's item goes with it (the model keeps no window).
  if (kzprj::ProjectTree* t = kzprj::GetProjectTree())
    if (m->GetTreeItem()) t->DeleteItem(m->GetTreeItem());
  m->SetTreeItem(nullptr);
  if (!p->RemoveMember(m)) return 0;
  if (link) link_inputs_changed(p, flags);
  return 1;
}

namespace {

// P and C of the construct exports: P null takes CC and its project.
bool project_and_config(intptr_t project, intptr_t config, CPrjProject*& p, CPrjConfig*& c) {
  p = reinterpret_cast<CPrjProject*>(project);
  c = reinterpret_cast<CPrjConfig*>(config);
  if (!p) {
    c = CC();
    p = ProjectOf(c);
  } else if (!c) {
    c = p->GetActiveConfig();
  }
  return p && c;
}

std::string name_and_ext(const std::string& path) {
  const size_t s = path.find_last_of("\\/");
  return s == std::string::npos ? path : path.substr(s + 1);
}

}  // namespace

int ChangeMemberPath(CPrjFileItem* m, kzprj::CPrjPath& path, int flags, int check) {
  CPrjProject* p = m ? dynamic_cast<CPrjProject*>(m->GetParentObject()) : nullptr;
  if (!m || !p) return 0;
  const int r = p->SetMemberDirectory(m, path, check);
  if (r == 0) return 0;
  if (r != 1) return 1;
  const int kind = m->GetFileKind();
  const bool link = kind == 11 || kind == 3 || kind == 5 || kind == 4;
  if (link && (flags & 2)) link_inputs_changed(p, 2);
  if (is_source_kind(kind))
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(pos)) delete_output(m, c, 2);
  if (link && (flags & 4)) link_inputs_changed(p, 4);
  return 1;
}

void LinkInputsChanged(CPrjProject* p, int flags) {
  if (p) link_inputs_changed(p, flags);
}

int DropIndividualOptions(CPrjConfig* c, CPrjFileItem* m) {
  if (!c || !m) return 0;
  const int tool = m->GetFileKind() == kzprj::kKindAsm ? 1 : 0;
  CPrjConfig::Pos at{};
  if (!c->FindToolOptionDataPosition(m, tool, at)) return 0;
  delete_output(m, c, 4);
  delete_output(m, c, 2);
  c->RemoveMemberToolOptionData(at);
  return 1;
}

int AddMemberList(const std::vector<std::pair<std::string, int>>& files, CPrjProject* p, int flags,
                  kzprj::CPrjFolder* folder) {
  if (!p) return 0;
  int result = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, kind] = files[i];
    if (CPrjFileItem* m = ControllerAddMember(p, name, 0, kind, folder)) {
      if (is_link_input(m->GetFileKind())) result |= 2;
      continue;
    }
    if (i + 1 == files.size()) {
      result |= 4;
    } else if (kind != kzprj::kKindFolder &&
               kzprj::ManMessageBox(kzprj::msg::kContinueAdding, "", "", 0, kzprj::kMbYesNo) == kzprj::kIdNo) {
      result |= 1;
      break;
    }
  }
  if (result & 2) link_inputs_changed(p, flags);
  return result;
}

int32_t AddMemberPRJ(intptr_t project, const char* path, int32_t silent, int32_t kind) {
  if (Running() || !Ws() || !path) return 0;
  auto* p = project ? reinterpret_cast<CPrjProject*>(project) : CP();
  if (!p) return 0;
  if (kind == kzprj::kKindFolder && single_config(p)) return 0;
  std::string name = path;
  // A native path that the project file cannot hold is refused here, named.
  if (kind != kzprj::kKindFolder && !name.empty() && name[0] == '/') {
    std::string stored;
    if (!kzprj::StoredPathForm(name, stored)) return 0;
  }
  if (kind == kzprj::kKindKernelConfig) name = "%(OBJPATH)\\" + name_and_ext(Stored(name));
  else if (kind != kzprj::kKindFolder) name = Stored(name);
  if (ControllerAddMember(p, name, silent == 1 ? 6 : 0, kind, nullptr)) return 1;
  // Not added: asked whether to go on adding members when interactive.
  if (silent == 0 && kzprj::ManMessageBox(kzprj::msg::kContinueAdding, "", "", 0, kzprj::kMbYesNo) == kzprj::kIdYes)
    return 2;
  return 0;
}

}  // namespace svc
}  // namespace kzprjmod

using namespace kzprjmod::svc;
using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

PRJ_SVC int32_t YciManDLLAddMemberPRJ(intptr_t project, const char* path, int32_t silent, int32_t kind, intptr_t) {
  return AddMemberPRJ(project, path, silent, kind);
}

PRJ_SVC int32_t YciManDLLAddMember(const char* path, int32_t silent, int32_t kind) {
  return AddMemberPRJ(0, path, silent, kind);
}

PRJ_SVC int32_t YciManDLLDelMemberPRJ(intptr_t project, const char* path, int32_t silent) {
  auto* p = reinterpret_cast<CPrjProject*>(project);
  if (Running() || !Ws() || !p || !path) return 0;
  CPrjFileItem* m = FindByExpandedPath(p, path);
  return m ? kzprjmod::svc::ControllerRemoveMember(p, m, silent == 1 ? 6 : 0) : 0;
}

PRJ_SVC int32_t YciManDLLDelMember(const char* path, int32_t silent) {
  return YciManDLLDelMemberPRJ(reinterpret_cast<intptr_t>(CP()), path, silent);
}

PRJ_SVC int32_t YciManDLLDelFolder(const char* path) {
  CPrjProject* p = CP();
  if (Running() || !p || !path || p->GetConfigurationMode() == 1) return 0;
  kzprj::CPrjFolder* f = p->FindFolder(path);
  return f ? kzprjmod::svc::ControllerRemoveMember(p, f, 0) : 0;
}

PRJ_SVC int32_t YciManDLLAddMemberConstruct(intptr_t project, intptr_t config, const char* path, int32_t notify,
                                            int32_t kind, intptr_t item) {
  if (!Ws() || Running() || !path) return 0;
  CPrjProject* p;
  CPrjConfig* c;
  if (!project_and_config(project, config, p, c)) return 0;
  const bool single = p->GetConfigurationMode() == 1;
  if (single && kind == kzprj::kKindFolder) return 0;
  auto lookup = [&]() -> CPrjFileItem* {
    if (kind == kzprj::kKindFolder) return p->FindFolder(path);
    return p->FindMemberByPath(ExpandedPath(path, p));
  };
  CPrjFileItem* m = lookup();
  if (!m) {
    if (!YciManDLLAddMemberPRJ(reinterpret_cast<intptr_t>(p), path, notify, kind, item)) return 0;
    m = lookup();
    if (!m) return 0;
    if (kind != kzprj::kKindFolder && !single) {
      // The new member belongs to C only.
      for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
        if (CPrjConfig* other = CPrjProject::GetNextConfig(pos))
          if (other != c) m->SetLinkedIn(other->GetConfigIndex(), 0);
    }
    if (notify) p->NotifyManagerInfo(2, c);
    return 1;
  }
  if (kind != kzprj::kKindFolder) {
    m->SetLinkedIn(c->GetConfigIndex(), 1);
    p->SetProjectModified();
    if (notify) notify_config(c);
  }
  return 1;
}

PRJ_SVC int32_t YciManDLLDelMemberConstruct(intptr_t project, intptr_t config, const char* path, int32_t notify) {
  if (!Ws() || Running() || !path) return 0;
  CPrjProject* p;
  CPrjConfig* c;
  if (!project_and_config(project, config, p, c)) return 0;
  CPrjFileItem* m = FindByExpandedPath(p, path);
  if (!m) return 0;
  const int k = m->GetFileKind();
  if (k == 1 || k == 14 || k == 2) remove_link_object(c, m);
  if (p->GetConfigurationMode() == 1) return kzprjmod::svc::ControllerRemoveMember(p, m, notify == 1 ? 6 : 0);
  m->SetLinkedIn(c->GetConfigIndex(), 0);
  p->SetProjectModified();
  if (notify) notify_config(c);
  return 1;
}

PRJ_SVC int32_t YciManDLLCheckLinkFile(intptr_t project, intptr_t config, const char* path) {
  if (!Ws() || !path) return 0;
  CPrjProject* p;
  CPrjConfig* c;
  if (!project_and_config(project, config, p, c)) return 0;
  CPrjFileItem* m = FindByExpandedPath(p, path);
  return m ? m->IsLinkedIn(c->GetConfigIndex()) : 0;
}

PRJ_SVC int32_t YciManDLLSetDir(int32_t n, const char* text) {
  CPrjConfig* c = CC();
  return c && text ? kzprj::SetConfigDir(c, n, Stored(text), 6) : 0;
}

// The kernel source as the outside configurator names it; the "kernel" mark
// is set whether it names one or not.
PRJ_SVC void YciManDLLSetKernelSource() {
  CPrjProject* p = CP();
  CPrjConfig* c = CC();
  if (!p || !c || p->GetProjectType() != 4) return;
  intptr_t pos = kzprjmod::CallYciKcfGetFirstFilename(1);
  std::string buf(260, '\0');
  if (kzprjmod::CallYciKcfGetNextFilename(1, &pos, buf.data(), 260) && buf[0]) {
    const std::string name = "%(CONFIGPATH)\\" + name_and_ext(buf.c_str());
    kzprj::ProjectTree* tree = kzprj::GetProjectTree();
    for (kzprj::ListPos lp = p->GetMemberListOfKind(8); lp;)
      if (CPrjFileItem* old = p->GetNextMemberOfKind(lp, 8)) {
        // Its node goes with it: the new member gets a node of its own
        // (a node left behind would point at the removed member).
        if (tree && old->GetTreeItem()) tree->DeleteItem(old->GetTreeItem());
        p->RemoveMember(old);
        break;
      }
    kzprj::CPrjFilePath fp(name, p->GetProjectDirText(), 1, p);
    p->AddMember(fp, 8, 1, 1, nullptr);
    CPrjFileItem* m = p->FindMemberByPath(fp.GetFullFilePath());
    // Shown under the project's "KERNIVA" folder when it has one.
    kzprj::CPrjFolder* kerniva = p->FindFolder("KERNIVA");
    const kzprj::TreeItem parent = kerniva && kerniva->GetTreeItem() ? kerniva->GetTreeItem() : p->GetProjectTreeItem();
    if (tree && m && !m->GetTreeItem() && parent) {
      m->SetTreeItem(tree->InsertItem(parent, m));
      tree->SortChildren(parent);
    }
  }
  c->SetConfigNumber(1);
}

PRJ_SVC int32_t YciManDLLAddExistPrjToWsp(const char* path, int32_t flag) {
  if (!Ws() || !path) return 0;
  return M().model().OpenProjectInWorkspace(Stored(path), flag, 1) ? 1 : 0;
}

PRJ_SVC void YciManDLLSetActiveProject(const char* name) {
  if (name && Ws()) M().model().ActivateProjectByName(name);
}

PRJ_SVC int32_t YciManDLLVqaGetSubFirstFilename(int32_t, int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaGetSubNextFilename(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaGetSubPrjConstName(int32_t, int32_t, int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaGetPrjConst(int32_t, int32_t, int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaGetConstructDir(int32_t, int32_t, int32_t, int32_t) { return 0; }

namespace kzprjmod {

int AddSelectedFiles(const std::vector<std::string>& paths, int kind, kzprj::CPrjProject* p,
                     kzprj::CPrjFolder* folder) {
  std::vector<std::pair<std::string, int>> list;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    // A name that the project file cannot hold is refused, named; the
    // others are added.
    std::string stored = path;
    if (path[0] == '/' && !kzprj::StoredPathForm(path, stored)) continue;
    if (!std::ifstream(path).good()) {
      const int a = svc::ModuleMessage(8106, "E4242W: ﾌｧｲﾙが見つかりません。ﾒﾝﾊﾞとして登録しますか?", "\r" + kzprj::MessagePath(path),
                                       kzprj::kMbYesNoCancel | kzprj::kIconExclamation);
      if (a == kzprj::kIdCancel) return 0;
      if (a == kzprj::kIdNo) continue;
      if (!std::ofstream(path, std::ios::app).good()) {
        if (svc::ModuleMessage(8053, "E4134W: ﾌｧｲﾙを作成できません。", "\r" + kzprj::MessagePath(path),
                               kzprj::kMbOkCancel | kzprj::kIconExclamation) == kzprj::kIdCancel)
          return 0;
        continue;
      }
    }
    if (list.empty()) SetCommonDlgDir(5, path.substr(0, path.find_last_of('/') + 1));
    list.emplace_back(stored, kind);
    if (list.size() == 1000) {
      kzprj::ManMessageBox(kzprj::msg::kTooManyFiles, "", "", 0, kzprj::kMbOk);
      return 0;
    }
  }
  if (list.empty() || !p) return 0;
  return svc::AddMemberList(list, p, 6, folder);
}

}  // namespace kzprjmod
