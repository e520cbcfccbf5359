// The controller's setup files of a configuration and the setup wizard's
// run on one of them.
#include "kzprjmod/supfiles.h"

#include "kzbld/cpuinfo.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/context.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzprjmod {

namespace {

kzprj::CPrjConfig* sup_config_or_current(kzprj::CPrjConfig* c) {
  if (c) return c;
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  return w ? w->GetConfigAt() : nullptr;
}

std::string sup_name_and_ext(const std::string& path) {
  const size_t s = path.find_last_of("\\/");
  return s == std::string::npos ? path : path.substr(s + 1);
}

// The entry's mark in the project tree (none without the tree).
void sup_mark(kzprj::CPrjFileItem* entry, int state) {
  kzprj::ProjectTree* t = kzprj::GetProjectTree();
  if (t && entry && entry->GetTreeItem()) t->SetMemberImage(entry->GetTreeItem(), state);
}

std::vector<kzprj::CPrjFileItem*> sup_entries_of(kzprj::CPrjConfig* c) {
  std::vector<kzprj::CPrjFileItem*> out;
  for (auto p = c->GetFirstSupFilePosition(); p;)
    if (kzprj::CPrjFileItem* e = c->GetNextSupFile(p)) out.push_back(e);
  return out;
}

std::string sup_parent_of(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

}  // namespace

kzbld::SetupContext SetupContextOf() {
  CManagerModule& m = CManagerModule::instance();
  kzbld::SetupContext c{{m.GetToolRoot(), sup_parent_of(m.module_file())}, ""};
  if (kzsettings::Profile* p = m.profile()) {
    const std::string at = kzsys::to_native(p->get_string("AddinDLL\\Debugger", "PathName"));
    if (!at.empty()) c.debuggerDir = sup_parent_of(at);
  }
  if (c.debuggerDir.empty()) c.debuggerDir = m.GetToolRoot() + "bin/";
  return c;
}

void SetCurrentSupfile(kzprj::CPrjFileItem* entry, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c || !entry) return;
  sup_mark(c->GetCurrentSupfile(), 0);
  c->SetCurrentSupfile(entry);
  sup_mark(entry, 1);
}

void SetCurrentSupfileByName(const std::string& name, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c || name.empty()) return;
  const std::string want = sup_name_and_ext(name);
  for (kzprj::CPrjFileItem* e : sup_entries_of(c))
    if (kzopt::EqualNoCase(e->GetItemFileName(), want)) return SetCurrentSupfile(e, c);
}

void GetCurrentSupfilePath(std::string& out, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return out.clear();
  if (kzprj::CPrjFileItem* e = c->GetCurrentSupfile()) out = e->GetItemFullPath();
}

kzprj::CPrjFileItem* ConfigAddSupfile(const std::string& name, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c || name.empty()) return nullptr;
  const std::string want = sup_name_and_ext(name);
  for (kzprj::CPrjFileItem* e : sup_entries_of(c))
    if (kzopt::EqualNoCase(e->GetItemFileName(), want)) return nullptr;
  kzprj::ListPos p = c->AddSupFile(name);
  if (!p) return nullptr;
  kzprj::CPrjFileItem* added = sup_entries_of(c).back();
  auto* project = dynamic_cast<kzprj::CPrjProject*>(c->GetProject());
  kzprj::ProjectTree* t = kzprj::GetProjectTree();
  if (t && project && project->GetActiveConfig() == c && project->GetDebugFolder()) {
    kzprj::TreeItem folder = project->GetDebugFolder()->GetTreeItem();
    if (folder) {
      added->SetTreeItem(t->InsertItem(folder, added));
      t->SortChildren(folder);
    }
  }
  return added;
}

void ClearSupfiles(kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return;
  for (kzprj::CPrjFileItem* e : sup_entries_of(c)) svc::ControllerRemoveMember(nullptr, e, 0);
  c->ClearSupFileList();
  c->SetCurrentSupfile(nullptr);
}

kzprj::CPrjFileItem* GetFirstSupfile(kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return nullptr;
  auto p = c->GetFirstSupFilePosition();
  return p ? c->GetNextSupFile(p) : nullptr;
}

void SetSupfiles(const std::vector<std::string>& names, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return;
  const std::string was = c->GetCurrentSupfile() ? c->GetCurrentSupfile()->GetItemFullPath() : std::string();
  ClearSupfiles(c);
  kzprj::CPrjFileItem* again = nullptr;
  for (const std::string& n : names) {
    if (n.empty()) continue;
    kzprj::CPrjFileItem* e = ConfigAddSupfile(n, c);
    if (e && !was.empty() && kzopt::EqualNoCase(e->GetItemFullPath(), was)) again = e;
  }
  if (!again) again = GetFirstSupfile(c);
  if (again) SetCurrentSupfile(again, c);
}

void GetSupfileList(std::vector<kzprj::CPrjFileItem*>& out, kzprj::CPrjConfig* config) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return;
  for (kzprj::CPrjFileItem* e : sup_entries_of(c)) out.push_back(e);
}

void GetSupfileNames(std::vector<std::string>& out, kzprj::CPrjConfig* config) {
  out.clear();
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  if (!c) return;
  for (kzprj::CPrjFileItem* e : sup_entries_of(c)) out.push_back(e->GetItemFullPath());
}

void GetAliasfile(kzprj::CPrjConfig* config, std::string& out) {
  kzprj::CPrjConfig* c = sup_config_or_current(config);
  out = c ? c->GetAliasFile() : std::string();
}

bool RunSupSetupWizard(kzprj::CPrjConfig* config, const std::string& setup_file) {
  ApplyToConfig(nullptr, config);
  kzbld::CpuDebugInfo info;
  const kzbld::SetupContext context = SetupContextOf();
  const std::string key = config ? kzbld::GetCpuInfoKey(config) : std::string();
  if (kzbld::ReadIceDefinition(key, context.folders, context.debuggerDir, info) < 0)
    return false;
  int frequency = 0;
  const bool has_frequency = config && kzbld::GetChipItemNumber(frequency, config) == 1;
  const auto& wizard = Seams().setup_wizard;
  if (!wizard || !wizard(config, setup_file, info, has_frequency ? frequency : -1)) return false;
  if (config) {
    for (kzprj::CPrjFileItem* e : sup_entries_of(config))
      if (kzopt::EqualNoCase(e->GetItemFullPath(), setup_file)) sup_mark(e, e == config->GetCurrentSupfile() ? 1 : 0);
  }
  return true;
}

}  // namespace kzprjmod
