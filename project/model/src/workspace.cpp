// The workspace, its .wsp file, and the module's operations on it.
#include "kzprj/workspace.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/sections.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "model_util.h"

namespace kzprj {
namespace {

// Written to [CPUTYPE] CpuSerise by WriteWorkspaceFile and compared on reading. A workspace file
// holding any other value is refused, so changing this text makes every workspace saved so far
// unreadable.
const char kProductCode[] = "604";
// Passed as the default of GetString so that read_value can tell a missing key from one that is
// present with an empty value.
const char kNoSet[] = "NOSET";
enum : uint32_t { kWsFormat = 8073, kChooseProject = 8100, kKernivaTwice = 8102, kWsExists = 8326,
                  kWsCannotWrite = 8323, kWsCannotSave = 8080 };

// The folder the workspace was in when its file was last saved, as read from [DirInfo] WSP. It is
// module-wide, replaced at each ReadWorkspaceFile and emptied when the key is missing. A
// difference from the current folder means the workspace has been moved.
std::string g_stored_dir;

WorkspaceHost g_default_host;
// Never null: SetWorkspaceHost puts the default host back when it is given null, so callers use
// GetWorkspaceHost() without a check.
WorkspaceHost* g_host = &g_default_host;

std::string drive_dir(const std::string& path) {
  return kzopt::SplitPathParts(path, kzopt::kPartDrive | kzopt::kPartDir);
}
// Adds .prj only to a name without any extension: "demo" becomes "demo.prj", while "demo.prj" is
// returned as it is.
std::string with_prj(const std::string& name) {
  std::string n = name;
  if (kzopt::SplitPathParts(n, kzopt::kPartExt).empty()) n += ".prj";
  return n;
}
bool is_path(const std::string& t) { return t.find('\\') != std::string::npos || t.find('/') != std::string::npos; }

// Returns 1 with the value in out, or 0 with out emptied. An empty stored value counts as found;
// one spelled NOSET in any letter case counts as missing. With report nonzero a missing key is
// shown to the user as file, section and key.
int read_value(const CPrjFile& f, const std::string& file, const std::string& section, const std::string& key,
               std::string& out, int report) {
  out = f.GetString(section, key, kNoSet);
  if (!kzopt::EqualNoCase(out, kNoSet)) return 1;
  out.clear();
  if (report) ManMessageBox(kWsFormat, "", MessagePathAfter(kWsFormat, file) + " [" + section + "]-[" + key + "]", 0, 0);
  return 0;
}

// Tells whether linking sub into parent affects the parent's tool options, in which case callers
// rewrite its option files. Parent type 1 with sub type 2 gives true; parent type 3 with the same
// sub gives false, and so does a sub of type 1 under any parent.
bool relinks(const CPrjProject* parent, const CPrjProject* sub) {
  return (sub->GetProjectType() == 2 || sub->GetProjectType() == 3) && parent->GetProjectType() != 3;
}

// Drops sub from every configuration of parent. Option files are written after the unlink, so that
// they are produced from the configuration without the sub-project, and the option time is set
// after them.
void unlink_configs(CPrjProject* parent, CPrjProject* sub) {
  for (ListPos c = parent->GetFirstConfigPosition(); c;)
    if (CPrjConfig* config = CPrjProject::GetNextConfig(c)) {
      config->UnlinkSubProject(sub);
      if (relinks(parent, sub)) {
        config->WriteToolOptionFiles(1, 2, nullptr);
        config->SetOptionUpdateTime(1, 2, nullptr);
      }
    }
}

}  // namespace

const std::string& StoredWorkspaceDir() { return g_stored_dir; }

// The host seam.

WorkspaceHost::~WorkspaceHost() = default;
std::vector<std::string> WorkspaceHost::GetEditStates() { return {}; }
void WorkspaceHost::AddRecentWorkspace(const std::string&) {}
// The stored number is inverted: 0 means on. With no setting the default 0 also yields 1, so
// projects are saved without a question until the user stores a nonzero value.
int WorkspaceHost::IsAutoSavePrj() { return ReadSettingInt("Manager\\Mode", "AutoSavePrj", "", 0) == 0 ? 1 : 0; }

namespace {
const char kProfileRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
}

// An empty file name selects the registry profile, any other the named ini file. A file name of
// 260 bytes or more is not looked up at all and yields the default.
int ReadSettingInt(const std::string& section, const std::string& key, const std::string& file, int def) {
  if (file.size() >= 260) return def;
  if (!file.empty()) return kzsettings::get_private_profile_int(section, key, def, kzsys::to_native(file));
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzsettings::Profile profile(registry, kProfileRoot);
  return profile.get_int(section, key, def);
}

// Chooses its source as ReadSettingInt does, with an empty string for a missing key or an overlong
// file name. Values are cut to 10000 bytes, so callers can rely on that upper limit.
std::string ReadSettingString(const std::string& section, const std::string& key, const std::string& file) {
  if (file.size() >= 260) return "";
  std::string v;
  if (!file.empty()) {
    v = kzsettings::get_private_profile_string(section, key, "", kzsys::to_native(file));
  } else {
    kzsettings::Registry registry(kzsettings::Registry::default_folder());
    kzsettings::Profile profile(registry, kProfileRoot);
    v = profile.get_string(section, key, "");
  }
  if (v.size() > 10000) v.resize(10000);
  return v;
}

int DeleteSettingSection(const std::string& section) {
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzsettings::Profile profile(registry, kProfileRoot);
  // A null key and value address the section as a whole, so all its entries go in one call.
  return profile.write_string(section, nullptr, nullptr) ? 1 : 0;
}
int WorkspaceHost::ChooseMissingProject(const std::string&, const std::string&, std::string&) { return 0; }
int WorkspaceHost::ShowNewProjectSheet(const std::string&, const std::string&, const std::string&) { return 0; }
// By default the project itself is ignored and the call goes to ShowNewProjectSheet, so a host
// that overrides only that one serves both.
int WorkspaceHost::ShowNewProjectSheetFor(CPrjProject*, const std::string& name, const std::string& target,
                                          const std::string& dir) {
  return ShowNewProjectSheet(name, target, dir);
}
int WorkspaceHost::ReadOldToolOptions(const std::string&, std::vector<std::string>&) { return 0; }
int WorkspaceHost::ConfirmOverwriteChanged(const std::string&) { return 0; }

// Remembers which file was seen and in what state, for a later MayOverwrite. A path with a
// backslash is in the stored form and is converted; one without is taken as native already. If the
// file cannot be stamped, for instance because it does not exist yet, held is false.
void HoldFileStamp(const std::string& path, FileStampHold& hold) {
  hold.path = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  hold.held = !hold.path.empty() && kzsys::stamp_path(hold.path, hold.stamp);
}

// Answers whether a save may replace the file. Without a held stamp, or for a path other than the
// stamped one, there is nothing to compare and the answer is 1. If the file has changed since, or
// can no longer be stamped, the host decides; the default host refuses.
int MayOverwrite(const std::string& path, const FileStampHold& hold) {
  const std::string native = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  if (!hold.held || native != hold.path) return 1;
  kzsys::FileStamp now;
  if (kzsys::stamp_path(native, now) && now == hold.stamp) return 1;
  return GetWorkspaceHost()->ConfirmOverwriteChanged(kzsys::from_native(native));
}
void WorkspaceHost::OpenProjectWindow(CPrjWorkspace*) {}
void WorkspaceHost::CloseProjectWindow() {}
void WorkspaceHost::SetDebuggerSourceBase(const std::string&) {}
WorkspaceHost* GetWorkspaceHost() { return g_host; }
WorkspaceHost* SetWorkspaceHost(WorkspaceHost* host) {
  WorkspaceHost* old = g_host;
  g_host = host ? host : &g_default_host;
  // The built-in host is reported as null. The caller can hand the result back to SetWorkspaceHost
  // later and gets the earlier state again in either case.
  return old == &g_default_host ? nullptr : old;
}

// CPrjWorkspace.

CPrjWorkspace::CPrjWorkspace() = default;

// Configurations hold links to other projects, and the module keeps its own active project
// pointer. Both are cleared while all projects still exist; clearing projects_ first would leave
// the unlink calls working on destroyed objects.
CPrjWorkspace::~CPrjWorkspace() {
  activeProject_ = nullptr;
  // Links between projects are dropped before any project goes.
  for (auto& p : projects_) {
    for (ListPos c = p->GetFirstConfigPosition(); c;)
      if (CPrjConfig* config = CPrjProject::GetNextConfig(c))
        for (auto& q : projects_) config->UnlinkSubProject(q.get());
  }
  for (auto& p : projects_)
    if (kzprj::GetActiveProject() == p.get()) kzprj::SetActiveProject(nullptr);
  projects_.clear();
}

// The top of the configuration stack takes precedence over the active project's configuration.
// Returns null when the stack yields nothing and no project is active.
CPrjConfig* CPrjWorkspace::GetConfigAt() const {
  if (CPrjConfig* c = GetTopConfig()) return c;
  return activeProject_ ? activeProject_->GetActiveConfig() : nullptr;
}

// Resets the workspace to an empty one bound to this path. Nothing is read or written on disk. It
// can be called again on a used workspace, as OpenWorkspace does when it turns from a project file
// to the workspace file beside it.
int CPrjWorkspace::InitWorkspaceFile(const std::string& path_in) {
  const std::string path = kzsys::from_native(path_in);
  fileItem_ = std::make_unique<CPrjFileItem>(this, path, kKindWorkspaceFile, "");
  projects_.clear();
  entries_.clear();
  configStack_.clear();
  activeProject_ = buildingProject_ = nullptr;
  buildingConfig_ = nullptr;
  switches = DebugSwitches{};
  projectsModified = loadChanged = kernivaProjectCount = takeDebStateFromProject = closeDecision = incomplete = 0;
  editStates.clear();
  // Both setters mark the workspace as modified, so a new workspace starts out as needing a save.
  // ReadWorkspaceFile clears the mark again after a load without changes.
  SetWorkspaceFileName(name_ext(path));
  SetWorkspaceDirText(drive_dir(path));
  return 1;
}

// Replaces the name and keeps the folder. Without a file item, that is before InitWorkspaceFile,
// the call does nothing.
void CPrjWorkspace::SetWorkspaceFileName(const std::string& name) {
  if (!fileItem_) return;
  fileItem_->SetFilePath(fileItem_->GetPathText() + name);
  modified = 1;
}
std::string CPrjWorkspace::GetWorkspaceName() const { return fileItem_ ? fileItem_->GetFileName() : ""; }
void CPrjWorkspace::SetWorkspaceDirText(const std::string& text) {
  if (!fileItem_) return;
  std::string t = text;
  // The folder text ends in a backslash unless it is empty. Callers depend on this when they join
  // folder and name without a separator.
  if (!t.empty()) kzopt::AppendBackslash(t);
  fileItem_->SetPathText(t);
  modified = 1;
}
std::string CPrjWorkspace::GetWorkspaceDirText() const { return fileItem_ ? fileItem_->GetPathText() : ""; }
std::string CPrjWorkspace::GetWorkspaceFilePath() const {
  return fileItem_ ? fileItem_->GetFullFilePath() : "";
}

// Takes ownership of the project when it returns 1. Each project also gets a record in entries_,
// which fixes its place in the saved project list; the two lists must change together, as
// RemoveProject does.
int CPrjWorkspace::AddProject(CPrjProject* project) {
  if (!project || project->GetProjectFileName().empty()) return 0;
  projects_.emplace_back(project);
  entries_.push_back({project, {}});
  project->SetParentObject(this);
  modified = 1;
  return 1;
}

// A text with a slash or backslash is compared with full paths, any other with file names, to
// which .prj is added if needed: "lib" finds "lib.prj" in whatever folder it lies. An exact match
// wins over one that differs in letter case, hence the two passes.
CPrjProject* CPrjWorkspace::FindProject(const std::string& name) const {
  if (name.empty()) return nullptr;
  const bool path = is_path(name);
  const std::string wanted = path ? kzsys::from_native(name) : with_prj(name);
  auto text = [&](const CPrjProject* p) { return path ? p->GetProjectFilePath() : p->GetProjectFileName(); };
  for (const auto& p : projects_)
    if (text(p.get()) == wanted) return p.get();
  for (const auto& p : projects_)
    if (kzopt::EqualNoCase(text(p.get()), wanted)) return p.get();
  return nullptr;
}

namespace {
// A project's node goes with everything under it (the model's items
// forget theirs).
void DeleteProjectNode(CPrjProject* project) {
  ProjectTree* t = GetProjectTree();
  if (!t || !project->GetProjectTreeItem()) return;
  // Walks the subtree depth first and clears the node handle in each model item. No node is
  // deleted during the walk, so asking for the next sibling after the recursion still works.
  std::function<void(TreeItem)> forget = [&](TreeItem node) {
    for (TreeItem c = t->GetChildItem(node); c; c = t->GetNextSiblingItem(c)) {
      forget(c);
      if (CPrjFileItem* i = t->GetItemData(c)) i->SetTreeItem(nullptr);
    }
  };
  TreeItem node = project->GetProjectTreeItem();
  forget(node);
  if (CPrjFileItem* own = t->GetItemData(node)) own->SetTreeItem(nullptr);
  // One deletion at the top takes the subtree with it. It comes last because GetItemData needs the
  // nodes, and items that kept their handles would point at deleted ones.
  t->DeleteItem(node);
}
}  // namespace

// Compares file names alone, whatever folder the path names. Two projects "a\lib.prj" and
// "b\lib.prj" therefore count as the same name and cannot both be loaded through OpenProject or
// CreateProject.
CPrjProject* CPrjWorkspace::FindProjectByFileName(const std::string& path) const {
  const std::string n = name_ext(kzsys::from_native(path));
  for (const auto& p : projects_)
    if (kzopt::EqualNoCase(p->GetProjectFileName(), n)) return p.get();
  return nullptr;
}

// Keeps three things in step: this workspace's pointer, the module's active project and the bold
// node in the tree. The bold mark is taken from the old project before the pointer moves. The host
// and the manager are not told here; ActivateProject does that for user requests.
int CPrjWorkspace::SetActiveProject(CPrjProject* project) {
  if (projects_.empty() || !project) return 0;
  if (project == activeProject_) return 1;
  ProjectTree* tree = GetProjectTree();
  if (tree && activeProject_) tree->SetItemBold(activeProject_->GetProjectTreeItem(), false);
  activeProject_ = project;
  modified = 1;
  if (tree) tree->SetItemBold(project->GetProjectTreeItem(), true);
  kzprj::SetActiveProject(project);
  project->LinkSubProjects();
  return 1;
}

namespace {
// The debugger's base for source files follows the active project.
void source_base_to_debugger(CPrjProject* p) {
  const std::string dir = p ? p->GetProjectDirText() : std::string();
  // An empty folder, or one longer than 520 bytes, is not passed on, and the debugger's previous
  // base stays in force.
  if (!dir.empty() && dir.size() <= 520) GetWorkspaceHost()->SetDebuggerSourceBase(dir);
}
}  // namespace

// Removes and destroys a project of this workspace; returns 0 for null or a project it does not
// hold. Every raw pointer to the project or its configurations has to be gone before projects_
// lets go of it, which dictates the order of the steps below.
int CPrjWorkspace::RemoveProject(CPrjProject* project) {
  auto it = std::find_if(projects_.begin(), projects_.end(), [&](const auto& p) { return p.get() == project; });
  if (!project || it == projects_.end()) return 0;
  if (buildingProject_ == project) {
    buildingProject_ = nullptr;
    buildingConfig_ = nullptr;
  }
  configStack_.erase(std::remove_if(configStack_.begin(), configStack_.end(),
                                    [&](CPrjConfig* c) { return c->GetProject() == project; }),
                     configStack_.end());
  if (activeProject_ == project) {
    activeProject_ = nullptr;
    kzprj::SetActiveProject(nullptr);
  }
  // Frees the single place for a type 4 project, so that another one can be created or opened.
  if (project->GetProjectType() == 4 && kernivaProjectCount > 0) --kernivaProjectCount;
  for (const auto& q : projects_) {
    if (q.get() == project) continue;
    ListPos pos;
    // First direction: q uses the project. Its sub-project entry, its tree node and its
    // configuration links all go.
    if (q->FindSubProject(project->GetProjectFileName(), &pos)) {
      q->RemoveSubProject(pos);
      if (ProjectTree* t = GetProjectTree())
        t->RemoveSubProjectNode(q->GetProjectTreeItem(), project->GetProjectFileName());
      unlink_configs(q.get(), project);
    }
    // Other direction: the project uses q. Here q must forget the project as a parent, because the
    // search for cycles in FindParentProject would otherwise meet a destroyed project.
    if (project->FindSubProject(q->GetProjectFileName(), &pos)) {
      ListPos pp;
      if (q->FindParentProject(project->GetProjectFileName(), &pp, 0)) q->RemoveParentProject(pp);
      unlink_configs(project, q.get());
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const FileEntry& e) { return e.project == project; }),
                 entries_.end());
  // The items below the project still exist at this point and can be told to forget their nodes;
  // after the erase they could not.
  DeleteProjectNode(project);
  projects_.erase(it);
  // The first remaining project takes over. SetActiveProject does not reach the debugger, so its
  // source base is set here as well.
  if (!activeProject_ && !projects_.empty()) {
    SetActiveProject(projects_.front().get());
    source_base_to_debugger(activeProject_);
  }
  modified = 1;
  return 1;
}

// Returns the new project, owned by the workspace, or null after a refusal. A file name already in
// the workspace is refused, as is a second project of type 4.
CPrjProject* CPrjWorkspace::CreateProject(int option, const std::string& dir, const std::string& path,
                                          const std::string& target, const std::string& cpu, const std::string& csv,
                                          int type, int32_t abi) {
  if (FindProjectByFileName(path)) {
    ManMessageBox(msg::kProjectNameInWorkspace, "", "", 0, 0);
    return nullptr;
  }
  if (type == 4) {
    if (kernivaProjectCount) {
      ManMessageBox(kKernivaTwice, "", "", 0, 0);
      return nullptr;
    }
    // Counted before the project is built and taken back if CreateNewProject fails, so a failed
    // attempt does not block the next one.
    ++kernivaProjectCount;
  }
  auto p = std::make_unique<CPrjProject>();
  p->InitProject(this, kzsys::from_native(path));
  if (!p->CreateNewProject(option, dir, name_ext(kzsys::from_native(path)), target, cpu, csv, abi, type)) {
    if (type == 4) --kernivaProjectCount;
    // The tree node is removed while the project is alive; the unique_ptr destroys the project on
    // return.
    DeleteProjectNode(p.get());
    return nullptr;
  }
  CPrjProject* raw = p.release();
  AddProject(raw);
  return raw;
}

CPrjProject* CPrjWorkspace::OpenProject(const std::string& path, int) {
  if (FindProjectByFileName(path)) {
    ManMessageBox(msg::kProjectNameInWorkspace, "", "", 0, 0);
    return nullptr;
  }
  auto p = std::make_unique<CPrjProject>();
  p->InitProject(this, kzsys::from_native(path));
  // One ABI and one function call interface: the check never asks. A
  // project that is not opened leaves no node in the tree.
  if (!ReadProjectFile(p.get(), path)) {
    DeleteProjectNode(p.get());
    return nullptr;
  }
  // The type is known only once the file has been read, so the limit of one type 4 project is
  // checked here and the project just read is given up again if it fails.
  if (p->GetProjectType() == 4) {
    if (kernivaProjectCount) {
      ManMessageBox(kKernivaTwice, "", "", 0, 0);
      DeleteProjectNode(p.get());
      return nullptr;
    }
    ++kernivaProjectCount;
  }
  CPrjProject* raw = p.release();
  AddProject(raw);
  return raw;
}

// The .wsp file.

int IsWorkspaceProfile(const std::string& path) {
  std::unique_ptr<CPrjFile> f = ProfileFileOpen(path, 1);
  std::string v;
  // A project file is recognised by its [PRJKIND] mode key, and everything else counts as a
  // workspace. That includes a file that cannot be opened: the result is 1 and the failure shows
  // up when ReadWorkspaceFile tries to open it.
  return f && read_value(*f, path, "PRJKIND", "mode", v, 0) ? 0 : 1;
}

namespace {

// A section's Count, never more than the entries the section holds: a
// larger one is named once (the entries beyond it do not exist).
int held_count(CPrjFile& f, const std::string& file, const std::string& section) {
  const int count = static_cast<int>(f.GetInt(section, "Count", 0));
  // A missing section counts as holding no entries. With Count missing too, both numbers are 0 and
  // no message appears. A Count of 500 in a section of 12 entries gives 12, which bounds the
  // callers' loops.
  const CSectionKey* s = f.FindSection(section);
  const int held = s ? s->count() : 0;
  if (count <= held) return count;
  ManMessageBox(msg::kProjectFileFormat, "", MessagePathAfter(msg::kProjectFileFormat, file) + " [" + section + "]-[Count]", 0, 0);
  return held;
}

}  // namespace

// Loads the projects in file order. A FILE entry missing within Count ends the load with 0; a
// project that cannot be loaded does not, and is kept in entries_ as text.
int CPrjWorkspace::read_projects(CPrjFile& f, const std::string& file) {
  const int count = held_count(f, file, "PrjFile");
  for (int i = 0; i < count; ++i) {
    std::string v;
    if (!read_value(f, file, "PrjFile", "FILE-" + std::to_string(i), v, 1)) return 0;
    // A second project of a file name already held is not loaded (the
    // workspace names sub-projects by file name): said, and its entry kept
    // in its place for the next save, as is an entry that is not loaded.
    bool twice = FindProjectByFileName(v) != nullptr;
    // FindProjectByFileName sees loaded projects only. Entries kept as text are compared here, so
    // a name that failed to load and is listed again is also treated as a duplicate.
    for (const FileEntry& e : entries_)
      if (!e.project && kzopt::EqualNoCase(name_ext(e.text), name_ext(v))) twice = true;
    if (twice) {
      ManMessageBox(msg::kProjectNameInWorkspace, "", "", 0, 0);
      // Unlike keep_unloaded this leaves incomplete alone: the entry is written back unchanged, so
      // the workspace can still be saved.
      entries_.push_back({nullptr, v});
      continue;
    }
    CPrjFilePath fp(v, GetWorkspaceDirText(), 0, nullptr);
    const std::string full = fp.GetFullFilePath();
    const size_t held = entries_.size();
    // A successful OpenProject adds its own record to entries_, so a grown list means that this
    // entry is settled. Otherwise the text is kept in its place and incomplete is set, which stops
    // CloseWorkspace from writing the workspace file.
    auto keep_unloaded = [&] {
      if (entries_.size() != held) return;
      entries_.push_back({nullptr, v});
      incomplete = 1;
    };
    if (kzopt::CheckFileExists(full, 0)) {
      if (!OpenProject(full, 0)) {
        loadChanged = 1;
        keep_unloaded();
      }
      continue;
    }
    ManMessageBox(msg::kFileMissing, "", MessagePathAfter(msg::kFileMissing, full), 0, 0);
    ManMessageBox(kChooseProject, "", "", 0, 0);
    std::string dir = drive_dir(full);
    // If the workspace has been moved, the search starts from the folder it was saved in, where
    // the project may still be.
    if (!g_stored_dir.empty()) dir = CPrjPath(drive_dir(v), g_stored_dir, 0, nullptr).GetFullPath();
    std::string chosen;
    // The chosen file must have the same file name, apart from letter case, because sub-project
    // lists and the active project refer to projects by file name. A file of another name is
    // treated as no choice.
    if (GetWorkspaceHost()->ChooseMissingProject(dir, name_ext(full), chosen) &&
        kzopt::EqualNoCase(name_ext(kzsys::from_native(chosen)), name_ext(full)))
      OpenProject(CPrjFilePath(chosen, GetWorkspaceDirText(), 0, nullptr).GetFullFilePath(), 1);
    keep_unloaded();
    // Set whether or not a replacement was opened, so the workspace stays marked as modified after
    // loading.
    loadChanged = 1;
  }
  return 1;
}

// Runs after read_projects, since the names in each SubPrj section are looked up among the loaded
// projects. An entry whose project is not loaded, or that names its own owner, is passed over.
void CPrjWorkspace::read_sub_projects(CPrjFile& f) {
  for (const auto& owner : projects_) {
    CPrjProject* p = owner.get();
    const std::string section = "SubPrj-" + p->GetProjectFileName();
    // A list is written with its Count and every entry: an entry missing
    // is a cut file (the first named).
    const int m = held_count(f, f.GetName(), section);
    bool relink = false, changed = false;
    for (int j = 0; j < m; ++j) {
      std::string v;
      if (!read_value(f, f.GetName(), section, "SUBPRJ" + std::to_string(j), v, !cutOnRead)) {
        cutOnRead = 1;
        continue;
      }
      CPrjProject* s = FindProject(v);
      if (!s || s == p) continue;
      // A project that already uses p (through any number of levels) would
      // make a cycle.
      if (p->FindParentProject(s->GetProjectFileName(), nullptr, 1)) continue;
      if (!p->AddSubProject(s)) continue;
      if (ProjectTree* t = GetProjectTree()) t->AddSubProjectNode(p->GetProjectTreeItem(), s->GetProjectFileName());
      if (relinks(p, s)) relink = true;
      s->AddParentProject(p);
      for (ListPos c = p->GetFirstConfigPosition(); c;) {
        CPrjConfig* config = CPrjProject::GetNextConfig(c);
        if (!config) continue;
        std::string name;
        CPrjConfig* l = nullptr;
        // The key joins the owner's configuration and the sub-project's file name: "Debug-lib.prj"
        // holding "Release" links Debug of the owner to Release of lib.prj. Without a stored name
        // the configuration of the same name is tried.
        if (read_value(f, "", section, config->GetConfigName(1) + "-" + v, name, 0) && !name.empty()) {
          l = s->FindConfigByName(name);
        } else {
          l = s->FindConfigByName(config->GetConfigName(1));
          changed = true;
        }
        if (!l) {
          // The last resort when no configuration matches by name. The link then differs from the
          // file, so changed is set and the option time is renewed below.
          l = s->GetActiveConfig();
          changed = true;
        }
        LinkSubProjectConfig(config, l, 0);
      }
    }
    // Done once per owner after all its sub-projects are linked, so the option files reflect the
    // full set of links. The option time moves only if some link had to be chosen here instead of
    // read.
    if (relink)
      for (ListPos c = p->GetFirstConfigPosition(); c;)
        if (CPrjConfig* config = CPrjProject::GetNextConfig(c)) {
          config->WriteToolOptionFiles(1, 2, nullptr);
          if (changed) config->SetOptionUpdateTime(1, 2, nullptr);
        }
  }
}

// Expects a workspace prepared by InitWorkspaceFile. Projects come first, then the links between
// them, then the active project, as each step looks up what the one before has loaded. On 0 the
// workspace may be partly filled, and OpenWorkspace drops it.
int CPrjWorkspace::ReadWorkspaceFile(const std::string& path_in) {
  const std::string path = kzsys::from_native(path_in);
  loadChanged = 0;
  cutOnRead = 0;
  // The stamp before the read: a change made while it reads counts too.
  HoldFileStamp(path, diskStamp);
  std::unique_ptr<CPrjFile> f = ProfileFileOpen(path, 1);
  if (!f) return 0;
  std::string series;
  if (!read_value(*f, path, "CPUTYPE", "CpuSerise", series, 1)) return 0;
  if (series != kProductCode) {
    ManMessageBox(msg::kWorkspaceOtherMcu, "", series, 0, 0);
    return 0;
  }
  // The two setters mark the workspace as modified, but taking over the path of the file being
  // read is no change, so the earlier value is put back.
  const int keep = modified;
  SetWorkspaceDirText(drive_dir(path));
  SetWorkspaceFileName(name_ext(path));
  modified = keep;
  // Must precede read_projects, which uses the stored folder to suggest where a missing project
  // may be.
  read_value(*f, path, "DirInfo", "WSP", g_stored_dir, 0);
  if (!read_projects(*f, path)) return 0;
  read_sub_projects(*f);
  // With no project loaded the workspace counts as incomplete, so closing it does not overwrite
  // the file.
  if (projects_.empty()) incomplete = 1;
  if (!projects_.empty()) {
    std::string active;
    CPrjProject* a = read_value(*f, path, "PrjFile", "ActivePrj", active, 0) ? FindProject(active) : nullptr;
    // An active project that is missing from the file or was not loaded is replaced by the first
    // one.
    SetActiveProject(a ? a : projects_.front().get());
    NotifyManagerInfo(GetActiveProject()->GetActiveConfig(), 0);
  }
  editStates.clear();
  // The edit states are the layout's last section: a file cut anywhere
  // before their end lacks them.
  std::string held;
  if (!read_value(*f, path, "EditState", "Count", held, !cutOnRead)) cutOnRead = 1;
  // The edit states are taken over only if the workspace still lies where it was saved, or if no
  // folder was stored.
  if (g_stored_dir.empty() || kzopt::EqualNoCase(g_stored_dir, GetWorkspaceDirText())) {
    const int count = held_count(*f, path, "EditState");
    // Read from the highest number down, so editStates holds the reverse of the file's order.
    // QuerySaveWorkspace compares without regard to order.
    for (int n = count; n >= 1; --n) {
      std::string v;
      if (read_value(*f, path, "EditState", "STATE-" + std::to_string(n), v, !cutOnRead))
        editStates.push_back(CPrjFilePath(v, GetWorkspaceDirText(), 0, nullptr).GetFullFilePath());
      else
        cutOnRead = 1;
    }
  }
  if (cutOnRead) {
    // Never written back: what the cut took would be lost.
    incomplete = 1;
    ManMessageBox(kWsCannotWrite, "", MessagePathAfter(kWsCannotWrite, path), 0, 0);
  }
  auto mode = [&](const char* key) {
    const int v = static_cast<int>(f->GetInt("DebState", key, 0));
    // Values above 2 are read as 1: a stored 7 becomes 1, while 0, 1 and 2 stay.
    return v > 2 ? 1 : v;
  };
  switches.autoSave = mode("AutoSave");
  switches.exec = mode("Exec");
  switches.autoLoad = mode("AutoLoad");
  // Loading set the mark through AddProject and SetActiveProject. It is cleared unless an entry
  // failed to load or its project was missing.
  if (!loadChanged) modified = 0;
  return 1;
}

// Rebuilds the workspace's own sections in memory, then writes the file in one step at the end.
// Any failure before that returns 0 with the file on disk untouched and modified still set.
int CPrjWorkspace::WriteWorkspaceFile(const std::string& path_in) {
  const std::string path = kzsys::from_native(path_in);
  // The check and the rename in one turn of the folder's writers.
  kzsys::FolderTurn turn(kzsys::to_native(path));
  if (!MayOverwrite(path, diskStamp)) return 0;
  kzsys::remove_stale_temporaries(kzsys::to_native(path));
  std::unique_ptr<CPrjFile> f = ProfileFileOpen(path, 1);
  if (!f) return 0;
  f->SetName(path);
  // Starting from the existing file keeps sections that are not named here. The named ones are
  // removed first and added afresh, so entries of removed projects do not linger, and EditState
  // comes last, which ReadWorkspaceFile relies on to notice a cut file.
  for (const char* s : {"CPUTYPE", "PrjFile"}) f->DeleteSection(s);
  f->DeleteSections("SubPrj-");
  for (const char* s : {"DebState", "DirInfo", "EditState"}) f->DeleteSection(s);
  const std::string dir = GetWorkspaceDirText();
  auto add = [&](const std::string& s, const std::string& k, const std::string& v) {
    return f->AddString(s, k.c_str(), v);
  };
  auto num = [](int v) { return std::to_string(v); };
  // Count covers entries_ and not just the loaded projects, so entries kept as text are numbered
  // along with the rest.
  int ok = add("CPUTYPE", "CpuSerise", kProductCode) &&
           add("PrjFile", "Count", num(static_cast<int>(entries_.size())));
  for (size_t i = 0; ok && i < entries_.size(); ++i) {
    // An entry without a project is written back word for word. For a loaded project the text
    // becomes its path relative to the workspace folder.
    std::string rel = entries_[i].text;
    if (entries_[i].project) kzopt::MakeRelativePath(entries_[i].project->GetProjectFilePath(), rel, dir);
    ok = add("PrjFile", "FILE-" + num(static_cast<int>(i)), rel);
  }
  if (ok && activeProject_) ok = add("PrjFile", "ActivePrj", activeProject_->GetProjectFileName());
  for (int i = 0; ok && i < GetProjectCount(); ++i) {
    CPrjProject* p = GetProjectAt(i);
    const std::string section = "SubPrj-" + p->GetProjectFileName();
    ok = add(section, "Count", num(p->GetSubProjectCount()));
    for (int j = 0; ok && j < p->GetSubProjectCount(); ++j)
      ok = add(section, "SUBPRJ" + num(j), static_cast<CPrjProject*>(p->GetSubProject(j))->GetProjectFileName());
    for (ListPos c = p->GetFirstConfigPosition(); ok && c;) {
      CPrjConfig* config = CPrjProject::GetNextConfig(c);
      if (!config) continue;
      bool relink = false;
      for (int j = 0; ok && j < p->GetSubProjectCount(); ++j) {
        auto* s = static_cast<CPrjProject*>(p->GetSubProject(j));
        CPrjConfig* l = config->GetLinkedConfig(s);
        // A configuration without a link to this sub-project gets one to the sub-project's active
        // configuration now, so that the file names a link for it. If there is no active
        // configuration, no key is written.
        if (!l) {
          l = s->GetActiveConfig();
          if (!l) continue;
          LinkSubProjectConfig(config, l, 0);
          if (relinks(p, s)) relink = true;
        }
        ok = add(section, config->GetConfigName(1) + "-" + s->GetProjectFileName(), l->GetConfigName(1));
      }
      if (relink) {
        config->WriteToolOptionFiles(1, 2, nullptr);
        config->SetOptionUpdateTime(1, 2, nullptr);
      }
    }
  }
  ok = ok && add("DebState", "AutoSave", num(switches.autoSave)) && add("DebState", "Exec", num(switches.exec)) &&
       add("DebState", "AutoLoad", num(switches.autoLoad)) && add("DirInfo", "WSP", dir);
  // The list is refilled with the states that go into the file, and becomes what
  // QuerySaveWorkspace later compares the open editors with.
  editStates.clear();
  int k = 0;
  for (const std::string& s : GetWorkspaceHost()->GetEditStates()) {
    if (!ok) break;
    std::string rel;
    kzopt::MakeRelativePath(s, rel, dir);
    ok = add("EditState", "STATE-" + num(++k), rel);
    editStates.push_back(s);
  }
  // Count is known only after the loop, and as the last key it also marks the end of a complete
  // file.
  ok = ok && add("EditState", "Count", num(k));
  if (!ok) return 0;
  BackupHost* host = GetBackupHost();
  // An earlier file is backed up before it is replaced. The backup is removed once the write
  // succeeds; after a failed write it stays.
  if (host->CanSaveFile(path) == 0 && kzopt::CheckFileExists(path, 0)) {
    host->RemoveBackupFile("YIMWSP");
    host->CreateBackupFile("YIMWSP", path);
  }
  if (!f->WriteProfile(path)) return 0;
  // Without a new stamp the workspace's own write would look like a change by someone else at the
  // next save.
  HoldFileStamp(path, diskStamp);
  modified = 0;
  host->RemoveBackupFile("YIMWSP");
  return 1;
}

// CPrjModel.

CPrjModel::CPrjModel() = default;
CPrjModel::~CPrjModel() { drop(); }

// The project window and the module's active project refer to the workspace's objects, so both are
// dealt with before the workspace is destroyed. Without a workspace nothing is closed.
void CPrjModel::drop() {
  if (workspace_) {
    GetWorkspaceHost()->CloseProjectWindow();
    kzprj::SetActiveProject(nullptr);
  }
  workspace_.reset();
}

// Creates the folder if needed, but not the workspace file: that is written at the first save. An
// existing .wsp of this name is reported and left alone.
int CPrjModel::CreateWorkspace(const std::string& dir_in, const std::string& name) {
  std::string dir;
  if (!StoredPathForm(dir_in, dir)) return 0;
  kzopt::AppendBackslash(dir);
  const std::string file = name + ".wsp";
  if (!kzopt::CreateDirectoryPath(dir)) return 0;
  if (kzopt::CheckFileExists(dir + file, 0)) {
    ManMessageBox(kWsExists, "", MessagePathAfter(kWsExists, dir + file), 0, 0);
    return 0;
  }
  auto w = std::make_unique<CPrjWorkspace>();
  if (!w->InitWorkspaceFile(dir + file)) return 0;
  workspace_ = std::move(w);
  GetWorkspaceHost()->OpenProjectWindow(workspace_.get());
  return 1;
}

// Accepts a workspace file or a project file. The open workspace is closed first, and if the user
// cancels that, the call ends with 0 and it stays open. Later failures leave no workspace at all.
int CPrjModel::OpenWorkspace(const std::string& path_in) {
  if (workspace_ && !CloseWorkspace()) return 0;
  // A relative native name is made absolute against the current folder
  // before anything else: every folder of the workspace follows from it.
  std::string absolute = path_in;
  if (!absolute.empty() && absolute[0] != '/' && absolute[0] != '\\' &&
      !(absolute.size() >= 2 && absolute[1] == ':')) {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) absolute = (cwd / absolute).lexically_normal().string();
  }
  // A path already in the stored form (a drive, or "\" and no "/": the
  // recent-workspace list's entries, a module's request) is kept as it is;
  // read as a native path its CP932 bytes would be refused.
  const bool stored = (absolute.size() >= 2 && absolute[1] == ':') ||
                      (absolute.find('\\') != std::string::npos && absolute.find('/') == std::string::npos);
  std::string path = absolute;
  if (!stored && !StoredPathForm(absolute, path)) return 0;
  if (!kzopt::CheckFileExists(path, 0)) {
    ManMessageBox(msg::kFileMissing, "", MessagePathAfter(msg::kFileMissing, path), 0, 0);
    return 0;
  }
  workspace_ = std::make_unique<CPrjWorkspace>();
  workspace_->InitWorkspaceFile(path);
  GetWorkspaceHost()->OpenProjectWindow(workspace_.get());
  bool read_file = true;
  std::string ws_path = path;
  // A project file leads to the workspace of the same name beside it: a.prj to a.wsp. If that
  // exists the user is asked to open it instead; if not, a new workspace is set up around the
  // project.
  if (!IsWorkspaceProfile(path)) {
    ws_path = kzopt::ChangeFileExtension(path, ".wsp");
    if (!kzopt::CheckFileExists(ws_path, 0)) {
      // Raised just for the time this project is opened and lowered again whether or not that
      // succeeds.
      workspace_->takeDebStateFromProject = 1;
      read_file = false;
      workspace_->SetWorkspaceFileName(name_ext(ws_path));
      const int ok = OpenProjectInWorkspace(path, 1, 1);
      if (workspace_) workspace_->takeDebStateFromProject = 0;
      if (!ok) {
        drop();
        return 0;
      }
      // This workspace has no file yet, so it is marked for saving on close.
      workspace_->SetModified();
    } else {
      if (ManMessageBox(msg::kOpenWorkspaceInstead, "", MessagePathAfter(msg::kOpenWorkspaceInstead, ws_path), 0, kMbOkCancel) != kIdOk) {
        drop();
        return 0;
      }
      workspace_->InitWorkspaceFile(ws_path);
      GetWorkspaceHost()->OpenProjectWindow(workspace_.get());
      if (!workspace_->ReadWorkspaceFile(ws_path)) {
        drop();
        return 0;
      }
    }
  } else if (!workspace_->ReadWorkspaceFile(path)) {
    drop();
    return 0;
  }
  if (ProjectTree* t = GetProjectTree(); t && workspace_->GetActiveProject())
    t->ExpandItem(workspace_->GetActiveProject()->GetProjectTreeItem());
  // The warning comes when the workspace is opened, before any changes are made, and does not stop
  // the opening. It is left out when there was no workspace file to read.
  if (read_file && !kzopt::CanWriteFile(ws_path)) ManMessageBox(kWsCannotWrite, "", MessagePathAfter(kWsCannotWrite, ws_path), 0, 0);
  NotifyManagerInfo(GetCurrentConfig(), 7);
  return 1;
}

// Returns 1 to save, 2 to close without saving, 3 to cancel, and 0 without a workspace. The answer
// is stored, so a CloseWorkspace that follows does not ask again.
int CPrjModel::QuerySaveWorkspace() {
  CPrjWorkspace* w = workspace_.get();
  if (!w) return 0;
  if (!w->modified) {
    std::vector<std::string> current = GetWorkspaceHost()->GetEditStates();
    if (current.size() != w->editStates.size()) {
      w->modified = 1;
    } else {
      // Both lists have the same length here, and each match is taken out of current, so order
      // does not matter but repeats do: saved a.c, b.c against b.c, a.c is unchanged, while a.c,
      // a.c against a.c, b.c is a change.
      for (auto s = w->editStates.rbegin(); s != w->editStates.rend(); ++s) {
        auto m = std::find_if(current.rbegin(), current.rend(),
                              [&](const std::string& c) { return kzopt::EqualNoCase(c, *s); });
        if (m == current.rend()) {
          w->modified = 1;
          break;
        }
        // erase needs a forward iterator, and the base of a reverse iterator points one element
        // further on; stepping once before taking the base gives the matched element.
        current.erase(std::next(m).base());
      }
    }
  }
  int decision;
  // An incomplete workspace is not written, so its own changes raise no question. Changed projects
  // still do, since they are saved to their own files.
  if ((!w->modified || w->incomplete) && !w->projectsModified) {
    decision = 2;
  } else if (GetWorkspaceHost()->IsAutoSavePrj()) {
    decision = 1;
  } else {
    switch (ManMessageBox(msg::kAskSaveWorkspace, "", MessagePathAfter(msg::kAskSaveWorkspace, w->GetWorkspaceDirText() + w->GetWorkspaceName()), 0,
                          kMbYesNoCancel)) {
      case kIdYes: decision = 1; break;
      case kIdNo: decision = 2; break;
      default: decision = 3; break;
    }
  }
  w->closeDecision = decision;
  return decision;
}

// Returns 1 once the workspace is gone, or if there was none, and 0 if the user cancels. The
// workspace file is saved before the projects. A cancel halfway leaves the workspace open, with
// whatever was already written staying written.
int CPrjModel::CloseWorkspace() {
  CPrjWorkspace* w = workspace_.get();
  if (!w) return 1;
  int decision = w->closeDecision;
  if (decision == 0) decision = QuerySaveWorkspace();
  // Forgets the stored answer, so the next attempt to close asks again instead of repeating this
  // one.
  auto cancel = [&] {
    w->closeDecision = 0;
    return 0;
  };
  if (decision == 3) return cancel();
  if (decision == 1) {
    if (w->modified && !w->incomplete) {
      const std::string path = w->GetWorkspaceDirText() + w->GetWorkspaceName();
      if (!kzopt::CanWriteFile(path)) {
        // OK means closing without saving the workspace file, and the projects are still saved. As
        // modified stays set, the workspace is not added to the recent list below.
        if (ManMessageBox(kWsCannotWrite, "", MessagePathAfter(kWsCannotWrite, path), 0, kMbOkCancel) != kIdOk) return cancel();
      } else if (!w->WriteWorkspaceFile(path)) {
        if (ManMessageBox(kWsCannotSave, "", MessagePathAfter(kWsCannotSave, path), 0, kMbOkCancel) != kIdOk) return cancel();
      }
    }
    bool all_saved = true;
    if (w->projectsModified) {
      for (int i = 0; i < w->GetProjectCount(); ++i) {
        CPrjProject* p = w->GetProjectAt(i);
        if (!p->IsModified()) continue;
        const std::string path = p->GetProjectFilePath();
        if (!kzopt::CanWriteFile(path)) {
          if (ManMessageBox(msg::kProjectReadOnly, "", MessagePathAfter(msg::kProjectReadOnly, path), 0, kMbOkCancel) != kIdOk) return cancel();
          continue;
        }
        ProjectSaveSet pair(p, path);
        // Configuration mode 2 has its own writer; every other mode goes through the writer for a
        // single configuration.
        const int ok = p->GetConfigurationMode() == 2 ? WriteProjectFile(p, path)
                                                      : WriteSingleConfigProjectFile(p, path, "");
        if (!ok) {
          if (ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, path), 0, kMbOkCancel) != kIdOk) return cancel();
          all_saved = false;
          continue;
        }
        const std::string dat = p->GetDataFileFullPath();
        bool keep = false;
        if (!kzopt::CanWriteFile(dat)) {
          all_saved = false;
          keep = true;
        }
        if (!WriteOptionDataFile(p, dat, p->GetConfigurationMode() != 1)) {
          ManMessageBox(msg::kDatCannotSave, "", MessagePath(dat), 0, 0);
          // The project file has been written by now, but its data file has not, so the project is
          // marked again for the next save.
          p->SetProjectModified();
          return cancel();
        }
        if (keep) p->SetProjectModified();
      }
    }
    if (all_saved) w->projectsModified = 0;
  }
  // Only a workspace without unsaved changes is remembered, and only if its path is shorter than
  // 260 bytes.
  if (!w->modified && !w->projectsModified && w->GetWorkspaceFilePath().size() < 260)
    GetWorkspaceHost()->AddRecentWorkspace(w->GetWorkspaceDirText() + w->GetWorkspaceName());
  NotifyManagerInfo(nullptr, 8);
  drop();
  return 1;
}

// Workspace-level project operations.

std::string GetConfigDir(CPrjConfig* c, int kind, int full) {
  if (!c) return "";
  switch (kind) {
    case 1: return c->GetReferencedFileDir(full);
    case 2: return c->GetObjDirPath(full);
    case 3: return c->GetLstDirPath(full);
    case 4: return c->GetOptDirPath(full);
    case 5: return c->GetConfigDirPath(full);
    default: return "";
  }
}

namespace {

// The directory check of SetConfigDir: 1 usable (created when offered).
int check_config_dir(CPrjConfig* c, const std::string& dir, int flags) {
  ProjectContext* p = c->GetProject();
  // A relative folder is resolved against the project's folder for the check and for creating it,
  // while the messages show the text as it was given.
  CPrjPath path(dir, p ? p->GetProjectDirText() : "", 0, nullptr);
  const std::string full = path.GetFullPath();
  switch (kzopt::CheckDirectoryPath(full)) {
    // The folder does not exist. With bit 1 of flags the user is offered its creation; without it
    // the call reports the folder and fails.
    case 0:
      if (!(flags & 1)) {
        ManMessageBox(msg::kDirUnreachable, "", MessagePathAfter(msg::kDirUnreachable, dir), 0, 0);
        return 0;
      }
      if (ManMessageBox(8085, "", MessagePathAfter(8085, dir), 0, kMbYesNo) != kIdYes) return 0;
      return kzopt::CreateDirectoryPath(full) ? 1 : 0;
    case -1: ManMessageBox(msg::kDirPathInvalid, "", MessagePathAfter(msg::kDirPathInvalid, dir), 0, 0); return 0;
    default: return 1;
  }
}

// Flags add up: 2 rewrites the option files and then renews their time, 4 tells the manager. With
// 7, a missing folder is also offered for creation by check_config_dir beforehand.
void after_dir_change(CPrjConfig* c, int flags) {
  if (flags & 2) {
    c->WriteToolOptionFiles(0, 6, nullptr);
    c->SetOptionUpdateTime(0, 6, nullptr);
  }
  if (flags & 4) NotifyManagerInfo(c, 2);
}

}  // namespace

// Returns 1 after a change, -1 if the folder is the same already, and 0 on failure. Only kinds 2
// (object) and 3 (listing) can be set.
int SetConfigDir(CPrjConfig* c, int kind, const std::string& dir, int flags) {
  if (!c) return 0;
  // The same directory (in any letter case) needs no check: nothing changes.
  if ((kind == 2 && kzopt::EqualNoCase(dir, c->GetObjDirPath(0))) ||
      (kind == 3 && kzopt::EqualNoCase(dir, c->GetLstDirPath(0))))
    return -1;
  if (!check_config_dir(c, dir, flags)) return 0;
  if (kind == 2) {
    if (kzopt::EqualNoCase(dir, c->GetObjDirPath(0))) return -1;
    c->SetObjDirPath(dir);
  } else if (kind == 3) {
    if (kzopt::EqualNoCase(dir, c->GetLstDirPath(0))) return -1;
    c->SetLstDirPath(dir);
  } else {
    return 0;
  }
  after_dir_change(c, flags);
  return 1;
}

// Splits the path into folder and file name and sets both. It returns as SetConfigDir does, with
// -1 if the joined path equals the present one apart from letter case. The folder is checked even
// then, so an unusable one gives 0.
int SetConfigTargetFile(CPrjConfig* c, const std::string& path, int flags) {
  if (!c || path.empty()) return 0;
  const std::string dir = drive_dir(path);
  if (!check_config_dir(c, dir, flags)) return 0;
  if (kzopt::EqualNoCase(c->GetReferencedFileDir(0) + c->GetReferencedFileName(), path)) return -1;
  c->SetTargetDir(dir);
  c->SetTargetFileName(name_ext(path));
  after_dir_change(c, flags);
  return 1;
}

int GetDebBusMode(CPrjConfig* c) { return c ? c->GetBusMode() : 0; }
void SetDebBusMode(CPrjConfig* c, int mode) {
  if (c) c->SetBusMode(mode);
}
int GetDebModePin(CPrjConfig* c) { return c ? c->GetModePin() : 0; }
void SetDebModePin(CPrjConfig* c, int pin) {
  if (c) c->SetModePin(pin);
}

// A missing workspace, project or active configuration each gives an empty string, so callers need
// no checks of their own.
std::string CPrjModel::GetProjectActiveConfigName(const std::string& name) const {
  CPrjProject* p = workspace_ ? workspace_->FindProject(name) : nullptr;
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  return c ? c->GetConfigName(1) : "";
}

std::string CPrjModel::GetActiveProjectName() const {
  CPrjProject* p = workspace_ ? workspace_->GetActiveProject() : nullptr;
  return p ? p->GetProjectFileName() : "";
}

CPrjConfig* CPrjModel::GetCurrentConfig() const {
  CPrjProject* p = workspace_ ? workspace_->GetActiveProject() : nullptr;
  return p ? p->GetActiveConfig() : nullptr;
}

// Compares the active project before and after, so choosing the project that is already active
// neither resets the debugger's source base nor notifies the manager.
void CPrjModel::ActivateProject(CPrjProject* project) {
  if (!project || !workspace_) return;
  CPrjProject* before = workspace_->GetActiveProject();
  workspace_->SetActiveProject(project);
  if (workspace_->GetActiveProject() != before) {
    source_base_to_debugger(project);
    NotifyManagerInfo(project->GetActiveConfig(), 0);
  }
}

void CPrjModel::ActivateProjectByName(const std::string& name) {
  if (name.empty() || !workspace_) return;
  if (CPrjProject* p = workspace_->FindProject(name)) ActivateProject(p);
}

void CPrjModel::SetActiveConfigByName(const std::string& project, const std::string& config) {
  if (project.empty() || !workspace_) return;
  // This is the active project's configuration, even if another project is named. Setting a
  // configuration in a project that is not active therefore notifies the manager too.
  CPrjConfig* before = GetCurrentConfig();
  CPrjProject* p = workspace_->FindProject(project);
  if (!p) return;
  CPrjConfig* c = p->FindConfigByName(config);
  if (c) p->ActivateConfig(c);
  // Done even when the configuration name was not found; the project then keeps its present
  // configuration.
  p->LinkSubProjects();
  if (c && c != before) NotifyManagerInfo(c, 0);
}

int CPrjModel::NewProjectInWorkspace(int option, const std::string& dir_in, const std::string& name,
                                     const std::string& cpu, const std::string& csv, int type, int activate) {
  // The target file takes the project's name: "demo" gives "demo.abs". The abi argument is 0.
  return NewProjectInWorkspace(option, dir_in, name, name + ".abs", cpu, csv, type, 0, activate);
}

int CPrjModel::NewProjectInWorkspace(int option, const std::string& dir_in, const std::string& name,
                                     const std::string& target, const std::string& cpu, const std::string& csv,
                                     int type, int32_t abi, int activate) {
  if (!workspace_) return 0;
  std::string dir;
  if (!StoredPathForm(dir_in, dir)) return 0;
  kzopt::AppendBackslash(dir);
  const std::string path = dir + name + ".prj";
  // Only Cancel stops the creation when the project file already exists. The question comes before
  // CreateProject touches anything.
  if (kzopt::CheckFileExists(path, 0) && ManMessageBox(8311, "", MessagePathAfter(8311, path), 0, kMbOkCancel) == kIdCancel) return 0;
  CPrjProject* p =
      workspace_->CreateProject(option, dir, path, target, cpu, kzsys::from_native(csv), type, abi);
  if (!p) return 0;
  if (activate) ActivateProject(p);
  return 1;
}

int CPrjModel::OpenProjectInWorkspace(const std::string& path, int check, int activate) {
  if (!workspace_) return 0;
  std::string stored;
  if (!StoredPathForm(path, stored)) return 0;
  // A relative path is resolved against the workspace folder, not the process's current folder.
  CPrjFilePath fp(stored, workspace_->GetWorkspaceDirText(), 0, nullptr);
  CPrjProject* p = workspace_->OpenProject(fp.GetFullFilePath(), check);
  if (!p) return 0;
  if (activate) ActivateProject(p);
  return 1;
}

// Makes one loaded project the sub-project of another. The relation is stored on both sides, in
// the parent's sub-project list and in the sub-project's parent list, and then for each
// configuration.
int CPrjModel::AddProjectToWorkspace(const std::string& parent_name, const std::string& sub_name) {
  if (!workspace_) return 0;
  CPrjProject* parent = workspace_->FindProject(parent_name);
  CPrjProject* sub = workspace_->FindProject(sub_name);
  if (!parent || !sub) return 0;
  // The KERNIVA project, the project itself or one that already uses the
  // parent cannot become its sub-project.
  if (sub->GetProjectType() == 4 || sub == parent ||
      parent->FindParentProject(sub->GetProjectFileName(), nullptr, 1)) {
    ManMessageBox(msg::kCannotBeSubProject, "", "", 0, 0);
    return 0;
  }
  if (!parent->AddSubProject(sub)) return 0;
  if (ProjectTree* t = GetProjectTree()) t->AddSubProjectNode(parent->GetProjectTreeItem(), sub->GetProjectFileName());
  sub->AddParentProject(parent);
  for (ListPos c = parent->GetFirstConfigPosition(); c;)
    if (CPrjConfig* config = CPrjProject::GetNextConfig(c)) {
      // Configurations are paired by name, Debug with Debug. One without a counterpart is linked
      // to the sub-project's active configuration.
      CPrjConfig* l = sub->FindConfigByName(config->GetConfigName(1));
      if (!l) l = sub->GetActiveConfig();
      LinkSubProjectConfig(config, l, relinks(parent, sub) ? 1 : 0);
    }
  workspace_->SetModified();
  return 1;
}

// Undoes AddProjectToWorkspace; both projects stay loaded. The two lists are searched separately,
// so a relation recorded on one side only is removed as well.
int CPrjModel::RemoveSubProjectLink(const std::string& parent_name, const std::string& sub_name) {
  if (!workspace_) return 0;
  CPrjProject* parent = workspace_->FindProject(parent_name);
  CPrjProject* sub = workspace_->FindProject(sub_name);
  if (!parent || !sub) return 0;
  ListPos pos;
  if (sub->FindParentProject(parent->GetProjectFileName(), &pos, 0)) sub->RemoveParentProject(pos);
  if (parent->FindSubProject(sub->GetProjectFileName(), &pos)) parent->RemoveSubProject(pos);
  if (ProjectTree* t = GetProjectTree()) t->RemoveSubProjectNode(parent->GetProjectTreeItem(), sub->GetProjectFileName());
  // Runs after the lists are updated, so option files rewritten here are produced when the
  // sub-project is no longer listed.
  unlink_configs(parent, sub);
  workspace_->SetModified();
  return 1;
}

}  // namespace kzprj
