// CPrjProject: identity, members found by base name and kind, the model's
// folder tree, configurations, Customize Build step lists and sub-project
// links; CManTool, the step entry.
#include "kzprj/project.h"
#include "kzprj/workspace.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/sections.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "model_util.h"

namespace kzprj {
namespace {

// Shared by memberBuckets, nameConflictTable and HashMemberName. They must agree, so that one
// index fits both tables.
constexpr int kBuckets = 1009;

// Kinds a project never holds as members.
bool refused_kind(int k) {
  // Leaves kinds 1 to 6, 8, 11, 14, 16 and 17; a number outside 0 to 19 is refused as well.
  switch (k) {
    case 0: case 7: case 9: case 10: case 12: case 13: case 15: case 18: case 19: return true;
    default: return k < 0 || k > 19;
  }
}

// Kinds that every configuration builds.
// Whether a member of project made from the path's text would have the
// same path: its base the project's folder, macros expanded for the
// project, and a text that splits back into the same folder and name (a
// plain name, a folder text of single-byte characters).
bool member_path_as_made(const CPrjFilePath& path, const CPrjProject* project) {
  if (!path.GetExpandMacros() || path.GetMacroProject() != project) return false;
  const std::string& name = path.GetFileName();
  const std::string& dir = path.GetPathText();
  // Split again, a name with a backslash would lose its front part to the folder text.
  if (name.find('\\') != std::string::npos) return false;
  // Without a folder text before it, a name such as "c:x" would read as a drive and a name.
  if (dir.empty() && name.size() >= 2 && name[1] == ':') return false;
  for (const char c : dir)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  const CPrjFileItem* own = project->GetOwnItem();
  return own && path.GetBaseDirectory() == own->GetPathText();
}

// add_member casts items of these kinds to CPrjMember and gives them to every configuration, so a
// kind added here must also be a member kind.
bool registered_kind(int k) {
  switch (k) {
    case kKindC: case kKindCpp: case kKindAsm: case kKindObj: case kKindKernelConfig: case kKindLib:
    case kKindRel: case kKindKernelSource: return true;
    default: return false;
  }
}

// Kinds whose base names give the same object file.
bool object_kind(int k) {
  return k == kKindC || k == kKindAsm || k == kKindCpp || k == kKindObj || k == kKindKernelConfig;
}

// Takes off blanks and tabs at both ends; a text of nothing else becomes empty.
std::string trim_blanks(const std::string& t) {
  const size_t b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const size_t e = t.find_last_not_of(" \t");
  return t.substr(b, e - b + 1);
}

// A full path ending with name can equal text (ignoring case, a
// double-byte character's bytes exactly) only when text ends with bytes
// that equal name's ignoring ASCII case: a bucket's other members are
// passed without making their full paths.
bool may_end_with(const std::string& text, const std::string& name) {
  // A longer name cannot fit, and the subtraction below would wrap around.
  if (name.size() > text.size()) return false;
  const size_t at = text.size() - name.size();
  // Bytes of double-byte characters may be folded too. That can only let more candidates through
  // to the exact comparison, never drop an equal one: "C:\src\Main.c" passes for "main.c".
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < name.size(); ++i)
    if (fold(text[at + i]) != fold(name[i])) return false;
  return true;
}

// Whether a member of the bucket may have the path of a file named name:
// FindMember wants the member's name at the end of that path (a member's
// name longer than name is left to it).
bool bucket_may_hold(const CPrjProject::Bucket* b, const std::string& name) {
  for (auto p = b->GetHeadPosition(); p; p = p->next)
    if (const CPrjFileItem* m = p->value) {
      const std::string& f = m->GetItemFileName();
      if (f.size() > name.size() || may_end_with(name, f)) return true;
    }
  return false;
}

// Folds byte by byte without regard to double-byte characters, which is enough for the ordering in
// GetFolderChildren.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The position in this table is the step list number used by StepListName and GetToolStepList, so
// the order must match stepLists.
const char* const kStepNames[kStepListCount] = {"AsmBefore", "AsmAfter", "CcBefore",  "CcAfter",
                                                "LnkBefore", "LnkAfter", "LibBefore", "LibAfter",
                                                "CnvBefore", "CnvAfter", "ConfigBefore", "ConfigAfter"};

// Not owned: SetManagerInfoSink only swaps the pointer, so the sink must outlive its registration.
// While it is null, notices are dropped.
ManagerInfoSink* g_sink = nullptr;
// True from a notice of kind 0 until kind 1, kind 8 or ResetManagerInfo. Several kinds are sent
// only while it is true.
bool g_announced = false;
BackupHost g_default_backup;
// Never null, so callers of GetBackupHost need no test: SetBackupHost puts the default back in
// place of null. g_kerniva follows the same rule.
BackupHost* g_backup = &g_default_backup;
KernivaConfigurator g_default_kerniva;
KernivaConfigurator* g_kerniva = &g_default_kerniva;

void send(int kind) {
  if (g_sink) g_sink->ProjectStateChanged(kind);
}

}  // namespace

// CManTool.

CManTool::~CManTool() = default;

// Copies through the setters, so the normal forms are kept and Changed runs for each field.
// Copying into a project's step thereby marks the project modified.
void CManTool::CopyFrom(const CManTool& o) {
  SetToolTitle(o.title_);
  SetToolExeName(o.exe_);
  SetToolOption(o.option_);
  SetToolDirectory(o.directory_);
  SetToolAddOption(o.add_option_);
  SetToolFileData(o.file_data_);
  SetToolDisable(o.disable_);
  SetToolUseOutput(o.use_output_);
  SetToolAddOptDialog(o.add_opt_dialog_);
}

// Any nonzero value is stored as 1, as for the other two switches below.
void CManTool::SetToolDisable(int v) {
  disable_ = v ? 1 : 0;
  Changed();
}
void CManTool::SetToolTitle(const std::string& t) {
  // A title is never empty: a text of blanks alone becomes "NoTitle".
  title_ = trim_blanks(t);
  if (title_.empty()) title_ = "NoTitle";
  Changed();
}
void CManTool::SetToolExeName(const std::string& t) {
  exe_ = trim_blanks(t);
  Changed();
}
// Stored as given; only title, program name and directory are trimmed, so blanks at the ends of an
// option text survive.
void CManTool::SetToolOption(const std::string& t) {
  option_ = t;
  Changed();
}
void CManTool::SetToolDirectory(const std::string& t) {
  directory_ = trim_blanks(t);
  Changed();
}
void CManTool::SetToolUseOutput(int v) {
  use_output_ = v ? 1 : 0;
  Changed();
}
void CManTool::SetToolAddOptDialog(int v) {
  add_opt_dialog_ = v ? 1 : 0;
  Changed();
}
void CManTool::SetToolAddOption(const std::string& t) {
  add_option_ = t;
  Changed();
}
void CManTool::SetToolFileData(const std::string& t) {
  file_data_ = t;
  Changed();
}

CPrjToolStep::CPrjToolStep(CPrjProject* project) { parent_ = project; }

// Each setter of a step ends here. parent_ must be null or a CPrjProject, since the cast is not
// checked.
void CPrjToolStep::Changed() {
  if (auto* p = static_cast<CPrjProject*>(parent_)) p->SetProjectModified();
}

// A number out of range gives an empty text, never null.
const char* StepListName(int i) { return i >= 0 && i < kStepListCount ? kStepNames[i] : ""; }

// Notices.

ManagerInfoSink::~ManagerInfoSink() = default;

// Returns the sink that was set before, so that a caller can put it back afterwards.
ManagerInfoSink* SetManagerInfoSink(ManagerInfoSink* sink) {
  ManagerInfoSink* old = g_sink;
  g_sink = sink;
  return old;
}

void ResetManagerInfo() { g_announced = false; }

// Turns requests into notices by what has been announced. The first kind 0 sends 0 and 2; a second
// one sends 1, 0, 2, closing the earlier announcement first. Kind 1 does nothing unless announced,
// and kind 8 sends 1 before itself if needed but is itself always sent. Kinds without a case pass
// straight through.
void NotifyManagerInfo(CPrjConfig* config, int kind) {
  switch (kind) {
    case 0:
      if (g_announced) send(1);
      send(0);
      send(2);
      g_announced = true;
      break;
    case 1:
      if (g_announced) {
        send(1);
        g_announced = false;
      }
      break;
    case 2:
    case 3: {
      // Changes to a configuration are reported only when it is the active one of the active
      // project.
      ProjectContext* active = GetActiveProject();
      if (g_announced && config && active && active->GetActiveConfig() == config) send(kind);
      break;
    }
    case 6:
      if (g_announced) send(6);
      break;
    case 8:
      if (g_announced) {
        send(1);
        g_announced = false;
      }
      send(8);
      break;
    default: send(kind); break;
  }
}

BackupHost::~BackupHost() = default;
// The default host answers 0 to everything, so callers can run without a real one.
int BackupHost::CanSaveFile(const std::string&) { return 0; }
int BackupHost::CreateBackupFile(const std::string&, const std::string&) { return 0; }
int BackupHost::RemoveBackupFile(const std::string&) { return 0; }
BackupHost* GetBackupHost() { return g_backup; }
// Returns null if the default was in use. Handing the result back to this function therefore
// restores the earlier state in both cases.
BackupHost* SetBackupHost(BackupHost* host) {
  BackupHost* old = g_backup == &g_default_backup ? nullptr : g_backup;
  g_backup = host ? host : &g_default_backup;
  return old;
}

KernivaConfigurator::~KernivaConfigurator() = default;
// The default configurator has no file to offer. Its 0 from GetGeneratedFile ends the loop in
// ConvertToMultiConfig at once, and its 0 here makes CreateNewProject form a name of its own.
int KernivaConfigurator::GetConfigFile(std::string& out) {
  out.clear();
  return 0;
}
int KernivaConfigurator::SetSelectConfigFile(const std::string&) { return 0; }
int KernivaConfigurator::InitConfigObject() { return 0; }
int KernivaConfigurator::GetKernelHeaderFile(int, const std::string&, std::string& out) {
  out.clear();
  return 0;
}
int KernivaConfigurator::GetGeneratedFile(int, const std::string&, std::string& out) {
  out.clear();
  return 0;
}
KernivaConfigurator* GetKernivaConfigurator() { return g_kerniva; }
// Null brings back the default, and null is returned when the default was in place, as in
// SetBackupHost.
KernivaConfigurator* SetKernivaConfigurator(KernivaConfigurator* k) {
  KernivaConfigurator* old = g_kerniva == &g_default_kerniva ? nullptr : g_kerniva;
  g_kerniva = k ? k : &g_default_kerniva;
  return old;
}

// The configurator is asked once, at the first call, and the answer is kept for the whole run. One
// that is to count must be set before that call.
int IsKernivaConfiguratorReady() {
  static const int ready = [] {
    std::string name;
    return GetKernivaConfigurator()->GetConfigFile(name) ? 1 : 0;
  }();
  return ready;
}

// Accepts ASCII letters, digits and "_", double-byte characters and single-byte katakana (0xA6 to
// 0xDF). A digit may come first. An empty text is refused.
int IsIdentifierText(const std::string& t) {
  if (t.empty()) return 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    // The second byte is skipped unchecked, as it may have the value of an ASCII sign. A lead byte
    // at the very end has no partner and goes through the single-byte test.
    if (kzsys::sjis_is_lead(c) && i + 1 < t.size()) {
      ++i;
      continue;
    }
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                    (c >= 0xA6 && c <= 0xDF);
    if (!ok) return 0;
  }
  return 1;
}

std::string MemberBaseName(const std::string& path) { return kzopt::SplitPathParts(path, kzopt::kPartName); }

// CPrjProject.

CPrjProject::CPrjProject() = default;

// The order matters: the name table goes before the members it points to, and the members before
// the configurations that list them.
CPrjProject::~CPrjProject() {
  ownItem.reset();
  parentProjects.reset();
  subProjects.reset();
  nameConflictTable.reset();
  // Members go while their configurations still live, so that each record
  // leaves its configuration's lists.
  if (memberTable) {
    while (auto* p = memberTable->list().GetHeadPosition()) {
      CPrjFileItem* m = p->value;
      // Taken out of the table before it is destroyed, so the table never holds a dead item and
      // the loop can start again at the head.
      memberTable->RemoveFromTable(p);
      destroy_member(m);
    }
    memberTable.reset();
  }
  memberBuckets.SetBucketCount(0);
  if (configurations) {
    // Cleared first so that it does not point to a deleted configuration while the rest are taken
    // down.
    activeConfig = nullptr;
    while (!configurations->IsEmpty()) delete configurations->RemoveAt(configurations->GetTailPosition());
    configurations.reset();
  }
  for (auto& l : stepLists) l.clear();
}

// Must run before members are added: it makes the member table, without which add_member refuses,
// and sets the bucket count. The project's own file item stays outside the member table.
int CPrjProject::InitProject(CPrjObject* workspace, const std::string& path) {
  workspace_ = workspace;
  parent_ = workspace;
  parentProjects.reset();
  subProjects.reset();
  memberTable = std::make_unique<CPrjMemberTable>();
  for (auto& l : stepLists) l.clear();
  ownItem = std::make_unique<CPrjFileItem>(this, path, kKindProjectFile, "");
  memberBuckets.SetBucketCount(kBuckets);
  return 1;
}

std::string CPrjProject::GetProjectDirText() const { return ownItem ? ownItem->GetPathText() : ""; }
std::string CPrjProject::GetProjectFileName() const { return ownItem ? ownItem->GetFileName() : ""; }

// Marks the workspace too, if workspace_ is a CPrjWorkspace. The dynamic_cast is repeated only
// when workspace_ has changed since the last call, because this runs on nearly every edit.
void CPrjProject::SetProjectModified() {
  modified = 1;
  if (workspace_ != workspaceOwner_) {
    workspaceOwner_ = workspace_;
    workspaceFile_ = dynamic_cast<CPrjWorkspace*>(workspace_);
  }
  if (workspaceFile_) workspaceFile_->projectsModified = 1;
}

ProjectContext* CPrjProject::GetSubProject(int i) const {
  return subProjects ? ProjectList::GetAt(subProjects->FindIndex(i)) : nullptr;
}

void CPrjProject::NotifyManagerInfo(int kind, CPrjConfig* config) { kzprj::NotifyManagerInfo(config, kind); }

TreeItem CPrjProject::GetDependencyFolderNode() const {
  return dependenciesFolder ? dependenciesFolder->GetTreeItem() : nullptr;
}
TreeItem CPrjProject::GetSetupFolderNode() const { return debugFolder ? debugFolder->GetTreeItem() : nullptr; }

void CPrjProject::SetProjectFileName(const std::string& n) {
  if (!ownItem) return;
  ownItem->SetItemFileName(n);
  SetProjectModified();
}

void CPrjProject::SetProjectDirText(const std::string& t) {
  if (!ownItem) return;
  // A folder text that is not empty is stored ending in a backslash, so a file name can be
  // appended directly; an empty one stays empty.
  std::string d = t;
  if (!d.empty()) kzopt::AppendBackslash(d);
  ownItem->SetItemDirText(d);
  SetProjectModified();
}

// A type outside 1 to 4 is stored as 1 and reported with 0: SetProjectType(7) leaves type 1 and
// still marks the project modified.
int CPrjProject::SetProjectType(int type) {
  const bool ok = type >= 1 && type <= 4;
  projectType = ok ? type : 1;
  SetProjectModified();
  return ok ? 1 : 0;
}

void CPrjProject::SetDataFilePath(const std::string& path) {
  dataFilePath = CPrjFilePath(path, GetProjectDirText(), 0, nullptr);
  SetProjectModified();
}

std::string CPrjProject::GetDataFilePathText() const { return dataFilePath.GetFilePathText(); }
std::string CPrjProject::GetDataFileFullPath() {
  // The base is set again at each call, since the project's folder may have changed after
  // SetDataFilePath.
  dataFilePath.SetBaseDirectory(GetProjectDirText());
  return dataFilePath.GetFileName().empty() ? "" : dataFilePath.GetFullFilePath();
}

// Without a tree window the folders are still made; only their nodes are left out. A missing
// project node ends the call before any folder is added.
int CPrjProject::AddFixedFolders() {
  if (!ownItem) return 0;
  if (ProjectTree* tree = GetProjectTree()) {
    TreeItem node = tree->BuildProjectNode(ownItem.get());
    if (!node) return 0;
    ownItem->SetTreeItem(node);
  }
  // Each name is paired with the project pointer that is to refer to its folder. RemoveMember
  // clears the same pointers when such a folder goes.
  for (auto [name, store] : {std::pair<const char*, CPrjFolder**>{"Dependencies", &dependenciesFolder},
                             {"Debug", &debugFolder}}) {
    CPrjFilePath p(name, "", 0, nullptr);
    ListPos lp = AddMember(p, kKindFolder, 0, 0, nullptr);
    if (!lp) return 0;
    *store = as_folder(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)));
    ShowItemInWindow(*store);
  }
  return 1;
}

// Builds a whole project in steps that rest on one another: name and folder, the "Debug"
// configuration, the fixed and user folders, then for type 4 the configurator's file. InitProject
// must have run. A failing step returns 0 and what was made before it stays.
int CPrjProject::CreateNewProject(int configurator_flag, const std::string& dir, const std::string& file,
                                  const std::string& target, const std::string& cpu, const std::string& csv,
                                  int32_t abi, int type) {
  if (!ownItem) return 0;
  SetProjectFileName(file);
  // Set before the configuration is made, because SetupNewProjectConfig is given this folder text.
  SetProjectDirText(dir);
  SetProjectType(type);
  if (!CopyCustomizeBuildFromSettings(this)) ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
  if (!AddConfig("Debug", nullptr)) return 0;
  CPrjConfig* debug = FindConfigByName("Debug");
  if (!debug) return 0;
  if (!debug->SetupNewProjectConfig(GetProjectDirText(), file, target, cpu, csv, abi)) return 0;
  SetActiveConfig(debug);
  SetDataFilePath(kzopt::ChangeFileExtension(file, ".dat"));
  // Describes one folder to make: store is the project pointer to fill in, or null for a folder
  // the project does not track.
  struct FolderSpec {
    const char* name;
    int user;
    CPrjFolder** store;
  };
  const FolderSpec folders[] = {{"Dependencies", 0, &dependenciesFolder},
                                {"Debug", 0, &debugFolder},
                                {"Source Files", 1, nullptr},
                                {"Include Files", 1, nullptr}};
  ProjectTree* tree = GetProjectTree();
  // The project's node has to exist before the folders, because ShowItemInWindow hangs them under
  // it.
  if (tree) ownItem->SetTreeItem(tree->InsertProjectNode(ownItem.get()));
  auto add_folder = [&](const char* name, int user) -> CPrjFolder* {
    CPrjFilePath p(name, "", 0, nullptr);
    ListPos lp = AddMember(p, kKindFolder, user, 0, nullptr);
    if (!lp) return nullptr;
    auto* f = as_folder(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)));
    ShowItemInWindow(f);
    return f;
  };
  for (const auto& f : folders) {
    CPrjFolder* made = add_folder(f.name, f.user);
    if (!made) return 0;
    if (f.store) *f.store = made;
  }
  if (type == 4) {
    if (!add_folder("KERNIVA", 1)) return 0;
    std::string name;
    // A configurator that gives no name leaves the project file's name with the extension ".kcf".
    if (!GetKernivaConfigurator()->GetConfigFile(name) || name.empty())
      name = kzopt::ChangeFileExtension(file, ".kcf");
    const std::string path = debug->GetConfigDirPath(1) + name;
    // With flag 0 the file must be accepted or creation fails; otherwise a new configuration
    // object is started and its result is not looked at.
    if (configurator_flag == 0) {
      if (!GetKernivaConfigurator()->SetSelectConfigFile(path)) return 0;
    } else {
      GetKernivaConfigurator()->InitConfigObject();
    }
  }
  debug->ShowConfigInProjectWindow();
  // Sorted last, when all folders have their nodes.
  if (tree && GetProjectTreeItem()) tree->SortChildren(GetProjectTreeItem());
  return 1;
}

namespace {

// Copies from to to (overwriting), then deletes from: 0 after message 8056
// when the copy fails; a failed delete shows 8054 and counts as done.
int move_file(const std::string& from, const std::string& to) {
  std::error_code ec;
  const std::string a = kzsys::match_name_case(kzsys::to_native(from)), b = kzsys::to_native(to);
  // A path that cannot be converted counts as a failed copy. The error_code overload reports file
  // system errors through its result instead of throwing.
  if (a.empty() || b.empty() || !std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing, ec)) {
    ManMessageBox(msg::kFileCannotCopy, "", "\r" + MessagePath(from) + "\r" + MessagePath(to), 0, 0);
    return 0;
  }
  // remove gives false on an error and also when the file is already gone; either shows the
  // message.
  if (!std::filesystem::remove(a, ec)) ManMessageBox(msg::kFileCannotDelete, "", "", 0, 0);
  return 1;
}

}  // namespace

// Switches the project to mode 2; for type 4 it first moves kernel files into "Debug\". The mode
// is set at the very end, so a failed step returns 0 with the old mode still in force. A project
// already in mode 2 returns 1 untouched.
int CPrjProject::ConvertToMultiConfig() {
  if (configurationMode == 2) return 1;
  if (projectType == 4) {
    if (!activeConfig) return 0;
    const std::string dir = GetProjectDirText();
    // The walk stays valid while folders change: SetMemberDirectory alters the item's path text
    // and leaves its place in the member table.
    for (ListPos p = GetMemberListOfKind(kKindKernelConfig); p;)
      if (CPrjFileItem* m = GetNextMemberOfKind(p, kKindKernelConfig)) {
        CPrjPath to("%(OBJPATH)\\", dir, 1, this);
        SetMemberDirectory(m, to, 0);
      }
    std::string full_dir;
    kzopt::ResolveFullPath(dir, full_dir, "");
    // The backslash is needed because folder and file names are joined to this text directly
    // below.
    kzopt::AppendBackslash(full_dir);
    if (!kzopt::CreateDirectoryPath(full_dir + "Debug\\")) return 0;
    // Set before the kernel sources are given "%(CONFIGPATH)\", which stands for this folder.
    activeConfig->SetConfigDirPath("Debug\\");
    const std::string base = MemberBaseName(GetProjectFileName());
    std::string name;
    // Asks for generated files by number until the configurator returns 0. Files that do not exist
    // are passed over; one that exists but cannot be moved ends the conversion.
    for (int i = 0; GetKernivaConfigurator()->GetGeneratedFile(i, base, name); ++i)
      if (file_exists(full_dir + name) && !move_file(full_dir + name, full_dir + "Debug\\" + name)) return 0;
    for (ListPos p = GetMemberListOfKind(kKindKernelSource); p;)
      if (CPrjFileItem* m = GetNextMemberOfKind(p, kKindKernelSource)) {
        // Read before the folder changes, since afterwards the item gives only its new path.
        const std::string old_full = m->GetItemFullPath();
        CPrjPath to("%(CONFIGPATH)\\", dir, 1, this);
        // No check for existence: the file is moved to the new place only on the next line.
        SetMemberDirectory(m, to, 0);
        if (file_exists(old_full) && !move_file(old_full, m->GetItemFullPath())) return 0;
      }
    // The sources' include lists refer to the configuration folder where
    // they referred to the project folder.
    for (int tool : {0, 1}) {
      activeConfig->MoveIncludeEntryBefore(nullptr, tool, "%(PRJPATH)", "%(CONFIGPATH)", 0);
      activeConfig->WriteToolOptionFiles(1, tool, nullptr);
    }
    kzprj::NotifyManagerInfo(activeConfig, 3);
    ManMessageBox(msg::kConversionDone, "", "", 0, 0);
  }
  configurationMode = 2;
  SetProjectModified();
  return 1;
}

// Members.

int CPrjProject::HashMemberName(const std::string& path) {
  // string_hash of the name part (no drive, folders or extension), which
  // folds ASCII case as EqualNoCase compares, in one pass over the bytes:
  // the hash starts again after each "\" and is noted at each "." (where
  // an extension would start); a double-byte character is taken whole.
  const auto* b = reinterpret_cast<const unsigned char*>(path.data());
  const size_t n = path.size();
  // Skips a drive, so "c:main.c" hashes like "main.c". A lead byte in front of ":" is not a drive
  // letter.
  size_t i = n >= 2 && b[1] == ':' && !kzsys::sjis_is_lead(b[0]) ? 2 : 0;
  // Bytes from 0x80 up are added as negative numbers (0x82 as -126), and the unsigned sum wraps
  // around.
  auto step = [](uint32_t h, unsigned char c) {
    return h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  };
  uint32_t h = 0, before_dot = 0;
  bool dot = false;
  while (i < n) {
    unsigned char c = b[i];
    if (c >= 0x81 && kzsys::sjis_is_lead(c) && i + 1 < n) {
      // The second byte may have the value of a backslash or a capital letter, so it is neither
      // taken as a separator nor folded.
      h = step(step(h, c), b[i + 1]);
      i += 2;
      continue;
    }
    if (c == '\\') {
      // Forgets the folder just passed, and a dot in its name with it: "v1.2\main" hashes as
      // "main".
      h = 0;
      dot = false;
    } else {
      if (c == '.') {
        // A later dot overwrites this, so only the last extension is cut: "a.b.c" hashes as "a.b".
        before_dot = h;
        dot = true;
      } else if (c >= 'A' && c <= 'Z') {
        c = static_cast<unsigned char>(c + ('a' - 'A'));
      }
      h = step(h, c);
    }
    ++i;
  }
  // For "src\AB.c" the hash starts again after "src\"; "a" gives 97 and "b" 97 * 33 + 98 = 3299,
  // noted at the dot. 3299 % 1009 = 272 is the bucket, the same as for "ab.obj".
  return static_cast<int>((dot ? before_dot : h) % static_cast<uint32_t>(kBuckets));
}

CPrjFolder* CPrjProject::as_folder(CPrjFileItem* item) {
  return item && item->GetFileKind() == kKindFolder ? static_cast<CPrjFolder*>(item) : nullptr;
}

// Records the holder twice, in the item and in children_, and the two must agree. The item must
// not be in another child list, as it is added without a search. A null folder is the top level.
void CPrjProject::place(CPrjFileItem* item, CPrjFolder* folder) {
  item->placement() = {this, folder};
  children_[folder].push_back(item);
  if (CPrjFolder* f = as_folder(item)) f->SetFolderLink(folder);
}

// Undoes place. For a folder, its own children are placed at the top level, behind the items
// already there.
void CPrjProject::unplace(CPrjFileItem* item) {
  if (item->placement().owner == this) {
    auto& v = children_[item->placement().folder];
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
    item->placement() = {};
  }
  if (CPrjFolder* f = as_folder(item)) {
    // Its children move to the top, so that no item keeps a dead holder.
    auto c = children_.find(f);
    if (c != children_.end()) {
      // The list is moved out and its entry erased first, because place itself writes to
      // children_.
      std::vector<CPrjFileItem*> moved = std::move(c->second);
      children_.erase(c);
      for (CPrjFileItem* i : moved) place(i, nullptr);
    }
    f->ClearFolderLink();
  }
}

// Both item and folder must belong to this project; a null folder moves the item to the top. The
// item goes to the end of the new holder's list.
int CPrjProject::MoveToFolder(CPrjFileItem* item, CPrjFolder* folder) {
  if (!item || item->placement().owner != this) return 0;
  if (folder && folder->placement().owner != this) return 0;
  // Walks up from the target and refuses a folder moved into itself or below itself: for A into
  // A\B the walk meets B, then A. Otherwise the parent links would form a ring.
  for (CPrjFolder* f = folder; f; f = GetItemFolder(f))
    if (f == item) return 0;
  auto& v = children_[item->placement().folder];
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
  item->placement().folder = folder;
  children_[folder].push_back(item);
  if (CPrjFolder* f = as_folder(item)) f->SetFolderLink(folder);
  SetProjectModified();
  return 1;
}

// Does nothing for an item that already has a node or whose holder has none, so folders must be
// shown before their contents. Kernel configuration files never get a node.
void CPrjProject::ShowItemInWindow(CPrjFileItem* item) {
  ProjectTree* tree = GetProjectTree();
  if (!tree || !item || item->GetTreeItem() || item->GetFileKind() == kKindKernelConfig) return;
  CPrjFolder* f = GetItemFolder(item);
  TreeItem parent = f ? f->GetTreeItem() : GetProjectTreeItem();
  if (parent) item->SetTreeItem(tree->InsertItem(parent, item));
}

CPrjFolder* CPrjProject::GetItemFolder(CPrjFileItem* item) const {
  return item && item->placement().owner == this ? item->placement().folder : nullptr;
}

// Gives a sorted copy: user folders, then files by name ignoring ASCII case, then fixed folders.
// Since it is a copy, the caller may move or remove items while going through it.
std::vector<CPrjFileItem*> CPrjProject::GetFolderChildren(CPrjFolder* folder) const {
  std::vector<CPrjFileItem*> out;
  auto c = children_.find(folder);
  if (c == children_.end()) return out;
  out = c->second;
  auto rank = [](CPrjFileItem* i) {
    CPrjFolder* f = as_folder(i);
    return f ? (f->IsUserFolder() ? 0 : 2) : 1;
  };
  std::stable_sort(out.begin(), out.end(), [&](CPrjFileItem* a, CPrjFileItem* b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    // Folders of one rank count as equal, so the stable sort keeps them in the order they were
    // added.
    if (ra != 1) return false;
    return lower(a->GetItemFileName()) < lower(b->GetItemFileName());
  });
  return out;
}

// Goes down one level per name, ignoring case. A path without any names gives null, just as a
// missing folder does.
CPrjFolder* CPrjProject::FindFolder(const std::string& tree_path) const {
  std::vector<std::string> names;
  kzopt::SplitTokens(tree_path, "\\", names);
  CPrjFolder* at = nullptr;
  for (const auto& n : names) {
    CPrjFolder* next = nullptr;
    auto c = children_.find(at);
    if (c != children_.end())
      for (CPrjFileItem* i : c->second)
        if (CPrjFolder* f = as_folder(i); f && kzopt::EqualNoCase(f->GetItemFileName(), n)) {
          next = f;
          break;
        }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// With full_path 1 the whole path must match, otherwise the file name alone. In mode 1, if clash
// is given, an item in the way ends the search: the result is null, but clash and pos point to
// that item. On a plain miss pos is null.
CPrjFileItem* CPrjProject::FindMember(const std::string& text, ListPos* pos, int index, int full_path,
                                      CPrjFileItem** clash, int kind) {
  if (pos) *pos = nullptr;
  if (clash) *clash = nullptr;
  // The hash leaves out the extension, so "main.c" and "main.asm" share a bucket. That is why one
  // bucket is enough to find clashes over the object file. An index passed in must be the hash of
  // the same name.
  if (index == -1) index = HashMemberName(text);
  Bucket* b;
  if (memberBuckets.GetBucket(index, b) != 1) return nullptr;
  // The name and base name only where they are compared.
  const bool by_name = full_path != 1 || (clash && configurationMode == 1);
  const std::string name = by_name ? name_ext(text) : std::string();
  const std::string base = by_name ? MemberBaseName(text) : std::string();
  for (auto p = b->GetHeadPosition(); p; p = p->next) {
    if (pos) *pos = p;
    CPrjFileItem* m = p->value;
    if (!m) continue;
    if (full_path == 1) {
      // A file's full path is its directory and its name: the directory
      // compared in place, since many members may share the name.
      const std::string& file = m->GetItemFileName();
      if (may_end_with(text, file) &&
          (m->GetFileKind() == kKindFolder
               ? kzopt::EqualNoCase(m->GetItemFullPath(), text)
               : m->FullPathEqualsNoCase(std::string_view(text).substr(0, text.size() - file.size()))))
        return m;
    } else if (kzopt::EqualNoCase(m->GetItemFileName(), name)) {
      return m;
    }
    if (clash && configurationMode == 1) {
      // Two names clash when they are equal, or when both kinds make an object file from the same
      // base name, as "main.c" and "main.asm" do.
      if (kzopt::EqualNoCase(m->GetItemFileName(), name) ||
          (object_kind(kind) && object_kind(m->GetFileKind()) &&
           kzopt::EqualNoCase(MemberBaseName(m->GetItemFileName()), base))) {
        *clash = m;
        return nullptr;
      }
    }
  }
  if (pos) *pos = nullptr;
  return nullptr;
}

CPrjFileItem* CPrjProject::FindMemberByPath(const std::string& full) {
  return FindMember(full, nullptr, -1, 1, nullptr, -1);
}

ListPos CPrjProject::AddMember(CPrjFilePath& path, int kind, int user_folder, int relative, CPrjFolder* folder) {
  return add_member(path, kind, user_folder, relative, folder, true);
}

// For a caller that already knows the member is not listed: the search is skipped. Folders, and
// mode 1 with its clash rule, are searched all the same.
ListPos CPrjProject::AddUnlistedMember(CPrjFilePath& path, int kind, int relative, CPrjFolder* folder) {
  if (kind == kKindFolder || configurationMode == 1) return add_member(path, kind, 0, relative, folder, true);
  return add_member(path, kind, 0, relative, folder, false);
}

ListPos CPrjProject::add_member(CPrjFilePath& path, int kind, int user_folder, int relative, CPrjFolder* folder,
                                bool search) {
  // Null is returned for a refused kind, a duplicate, a clash or a failed creation; in each case
  // nothing has been added yet.
  if (refused_kind(kind)) return nullptr;
  if (!memberTable) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return nullptr;
  }
  // Taken from the file name alone, as RemoveMember and RenameMember compute it later to find the
  // same bucket.
  const int index = HashMemberName(path.GetFileName());
  const bool is_folder = kind == kKindFolder;
  Bucket* b;
  // Without a clash rule (the single-configuration layout's) only a member
  // whose name ends the path can be found: the path is made only then.
  if (search && memberBuckets.GetBucket(index, b) == 1 &&
      (configurationMode == 1 || bucket_may_hold(b, path.GetFileName()))) {
    // A folder's path is its place in the tree; a file's its full path.
    const std::string full = is_folder ? path.GetFilePathText() : path.GetFullFilePath();
    CPrjFileItem* clash = nullptr;
    if (FindMember(full, nullptr, index, 1, &clash, kind)) {
      // A folder that exists already is refused without a message; callers see only the null.
      if (!is_folder) ManMessageBox(msg::kMemberRegistered, "", MessagePathAfter(msg::kMemberRegistered, full), 0, 0);
      return nullptr;
    }
    if (clash) {
      ManMessageBox(msg::kMemberNameRegistered, "",
                    MemberBaseName(path.GetFileName()) + "\r" + clash->GetItemFullPath(), 0, 0);
      return nullptr;
    }
  }
  // Members live in the project's store, other items on their own.
  CPrjFileItem* m;
  if (!relative && IsMemberKind(kind) && member_path_as_made(path, this)) {
    // The path is the one a member of this project would make of its text:
    // taken over, its resolved directory with it.
    m = memberStore_.MakeMember(this, path, kind, GetConfigCount());
  } else {
    const std::string text = relative ? path.GetRelativeFilePath(0) : path.GetFilePathText();
    // The configuration count lets a new member start with as many record slots as there are
    // configurations. release() hands an item made outside the store to the member table, and
    // destroy_member deletes it.
    m = IsMemberKind(kind) ? memberStore_.MakeMember(this, text, kind, GetConfigCount())
                           : CreateMember(this, text, kind, user_folder, GetConfigCount()).release();
  }
  if (!m) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return nullptr;
  }
  // The item remembers both positions, so that RemoveMember can take it out of table and bucket
  // without a search.
  m->SetListPos(memberTable->AddToTable(m));
  m->SetHashPos(memberBuckets.Insert(index, m));
  place(m, folder);
  SetProjectModified();
  // Every registered kind is a member kind: CreateMember made a CPrjMember.
  if (registered_kind(kind)) {
    auto* member = static_cast<CPrjMember*>(m);
    for (ListPos p = GetFirstConfigPosition(); p;)
      if (CPrjConfig* c = GetNextConfig(p)) c->AddConfigMember(member);
  }
  return m->GetListPos();
}

namespace {
// A Windows path text from a root: "X:\...", "\\server\..." or "\..." (the
// root of the folders that have no drive of their own).
bool absolute_text(const std::string& t) {
  // "c:main.c" is not absolute: it has a drive but no root.
  return (t.size() >= 3 && t[1] == ':' && t[2] == '\\') || t.rfind('\\', 0) == 0;
}
}  // namespace

// Gives the part of path below folder, or an empty text if it does not lie there. For folder
// "C:\old\", "C:\old\src\a.c" gives "src\a.c", while "C:\other\a.c" would need ".." and gives
// nothing. Texts with "%" are left alone, as macros may stand in them.
std::string TextBelowFolder(const std::string& path, const std::string& folder) {
  if (!absolute_text(path) || folder.empty() || path.find('%') != std::string::npos) return {};
  std::string rel;
  kzopt::MakeRelativePath(path, rel, folder);
  if (rel.empty() || rel == path || absolute_text(rel)) return {};
  // By plain names only: no "." or ".." name anywhere in the rest (the
  // names cut at the backslashes that are characters of their own).
  size_t start = 0;
  // Runs one step past the end, so that the last name is checked like those before a backslash.
  for (size_t i = 0; i <= rel.size();) {
    if (i == rel.size() || rel[i] == '\\') {
      const std::string_view name(rel.data() + start, i - start);
      if (name == "." || name == "..") return {};
      start = ++i;
      continue;
    }
    i += kzsys::sjis_is_lead(static_cast<uint8_t>(rel[i])) && i + 1 < rel.size() ? 2 : 1;
  }
  return rel;
}

// Notes the folder the project file was written in and the one it lies in now. Both stay empty
// when they are the same folder or the written text is not absolute; PathTextAsRead and
// FolderTextAsRead then return their texts unchanged.
void CPrjProject::SetWrittenFolder(const std::string& dir_text) {
  writtenFolder_.clear();
  nowFolder_.clear();
  if (!absolute_text(dir_text) || dir_text.find('%') != std::string::npos) return;
  std::string was = CPrjPath(dir_text, "", 0, nullptr).GetFullPath();
  std::string now = CPrjPath(GetProjectDirText(), "", 0, nullptr).GetFullPath();
  // Both need the closing backslash: they are compared with each other, and relative texts are
  // joined to nowFolder_.
  kzopt::AppendBackslash(was);
  kzopt::AppendBackslash(now);
  if (kzopt::EqualNoCase(was, now)) return;
  writtenFolder_ = was;
  nowFolder_ = now;
}

// Carries member paths along with a moved project: written in "C:\old\", "C:\old\src\a.c" is read
// as "src\a.c". If neither place has the file, the relative text is used.
std::string CPrjProject::PathTextAsRead(const std::string& text) const {
  if (writtenFolder_.empty()) return text;
  std::string rel = TextBelowFolder(text, writtenFolder_);
  if (rel.empty()) return text;
  // Only the old file there: the file itself stayed where it was and the
  // project file alone was moved, so it is a member outside the project
  // as it now lies.
  if (!kzopt::CheckFileExists(nowFolder_ + rel, 0) && kzopt::CheckFileExists(text, 0)) return text;
  return rel;
}

// Like PathTextAsRead for folders, but without looking at the disk. The written folder itself
// becomes ".\", since nothing would be left of its text.
std::string CPrjProject::FolderTextAsRead(const std::string& text) const {
  if (writtenFolder_.empty()) return text;
  std::string dir = text;
  kzopt::AppendBackslash(dir);
  if (kzopt::EqualNoCase(dir, writtenFolder_)) return ".\\";
  std::string rel = TextBelowFolder(text, writtenFolder_);
  return rel.empty() ? text : rel;
}

// Takes the item out of table, bucket and folder tree, then destroys it; m must not be used
// afterwards. A removed folder's contents stay in the project at the top level.
int CPrjProject::RemoveMember(CPrjFileItem* m) {
  if (!m) return 0;
  SetProjectModified();
  if (memberTable && m->GetListPos())
    memberTable->RemoveFromTable(static_cast<CPrjMemberTable::Pos>(m->GetListPos()));
  if (m->GetHashPos()) {
    // The bucket follows from the current name, so this must come before the item is destroyed.
    const int index = HashMemberName(m->GetItemFileName());
    memberBuckets.Remove(index, static_cast<Bucket::Pos>(m->GetHashPos()));
  }
  unplace(m);
  if (m == dependenciesFolder) dependenciesFolder = nullptr;
  if (m == debugFolder) debugFolder = nullptr;
  destroy_member(m);
  return 1;
}

void CPrjProject::destroy_member(CPrjFileItem* m) {
  // Every member kind was made in the store (add_member), anything else on
  // its own.
  if (m && IsMemberKind(m->GetFileKind())) memberStore_.DestroyMember(static_cast<CPrjMember*>(m));
  else delete m;
}

// Returns 1 when the member now lies elsewhere, -1 when its real folder is unchanged and 0 when
// refused. The buckets need no update, as the hash depends on the name alone.
int CPrjProject::SetMemberDirectory(CPrjFileItem* m, CPrjPath& dir, int check) {
  if (!memberTable) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  if (!m) return 0;
  if (kzopt::EqualNoCase(dir.GetPathText(), m->GetPathText())) return -1;
  const std::string new_full = dir.GetFullPath() + m->GetItemFileName();
  if (check && !kzopt::CheckFileExists(new_full, 1)) return 0;
  // Another spelling of the same folder, such as a macro in place of plain text: the new text is
  // stored, and no duplicate can arise because the full path is the same.
  if (kzopt::EqualNoCase(dir.GetFullPath(), m->GetFullPath())) {
    m->SetItemDirText(dir.GetPathText());
    SetProjectModified();
    return -1;
  }
  if (m->GetParentObject() != this) return 0;
  if (CPrjFileItem* other = FindMember(new_full, nullptr, HashMemberName(m->GetItemFileName()), 1, nullptr, -1);
      other && other != m) {
    ManMessageBox(msg::kMemberRegistered, "", MessagePathAfter(msg::kMemberRegistered, new_full), 0, 0);
    return 0;
  }
  m->SetItemDirText(dir.GetPathText());
  SetProjectModified();
  return 1;
}

// Returns 1 when renamed, 0 when refused and -1 when the names are equal ignoring case; in that
// last case the old spelling stays.
int CPrjProject::RenameMember(CPrjFileItem* m, const std::string& name, int check) {
  if (!m || name.empty()) return 0;
  if (kzopt::EqualNoCase(name, m->GetItemFileName())) return -1;
  const std::string new_full = m->GetFullPath() + name;
  if (check && !kzopt::CheckFileExists(new_full, 1)) return 0;
  const int index = HashMemberName(name);
  if (CPrjFileItem* other = FindMember(new_full, nullptr, index, 1, nullptr, -1); other && other != m) {
    ManMessageBox(msg::kMemberRegistered, "", MessagePathAfter(msg::kMemberRegistered, new_full), 0, 0);
    return 0;
  }
  // The old bucket is found from the old name, so this has to happen before SetItemFileName.
  if (m->GetHashPos())
    memberBuckets.Remove(HashMemberName(m->GetItemFileName()), static_cast<Bucket::Pos>(m->GetHashPos()));
  m->SetItemFileName(name);
  m->SetHashPos(memberBuckets.Insert(index, m));
  SetProjectModified();
  return 1;
}

int CPrjProject::GetMemberCount(int kind) const { return memberTable ? memberTable->GetKindCount(kind) : 0; }

ListPos CPrjProject::GetMemberListOfKind(int kind) const {
  if (!memberTable) return nullptr;
  // These two filter kinds are mixed from several real ones, so their walk starts at the head of
  // the whole table.
  if (kind == 12 || kind == 13) return memberTable->list().GetHeadPosition();
  return memberTable->GetKindFirst(kind);
}

// Moves pos behind the member it returns, so the caller may remove that member and go on. pos can
// still be set when no member is left, so loops test the result as well.
CPrjFileItem* CPrjProject::GetNextMemberOfKind(ListPos& pos, int kind) const {
  auto p = static_cast<CPrjMemberTable::Pos>(pos);
  // Writes the advanced position back to the caller at every return, through its destructor.
  struct Store {
    ListPos& out;
    CPrjMemberTable::Pos& p;
    ~Store() { out = p; }
  } store{pos, p};
  while (p) {
    CPrjFileItem* m = CPrjMemberTable::List::GetNext(p);
    if (!m) continue;
    const int k = m->GetFileKind();
    if (kind == 13) return m;
    if (kind == 12) {
      if (k == 1 || k == 14 || k == 2 || k == 3 || k == 11) return m;
      continue;
    }
    if (kind == 18) {
      if (k == 1 || k == 14 || k == 2 || k == 3 || k == 11 || k == 4 || k == 5 || k == 8) return m;
      continue;
    }
    if (k != kind) {
      // Members of one kind stand together in the table, so the first other kind ends the walk;
      // the null position stops the caller's loop.
      p = nullptr;
      return nullptr;
    }
    return m;
  }
  return nullptr;
}

CPrjFileItem* CPrjProject::GetNextNamedMember(ListPos& pos) const {
  while (CPrjFileItem* m = GetNextMemberOfKind(pos, 13))
    if (!m->GetItemFileName().empty()) return m;
  return nullptr;
}

int CPrjProject::GetNextMemberPathOfKind(std::string& out, ListPos& pos, int kind) const {
  out.clear();
  CPrjFileItem* m = GetNextMemberOfKind(pos, kind);
  if (!m) return 0;
  out = m->GetItemFullPath();
  return 1;
}

// Starts an empty table each time; names registered earlier are forgotten. RegisterMemberName
// answers 0 until this has run.
int CPrjProject::MakeNameConflictTable() {
  nameConflictTable = std::make_unique<kzsys::StringHashTable<CPrjFileItem>>();
  nameConflictTable->SetBucketCount(kBuckets);
  return 1;
}

// The first to register a name keeps it: a later equal name, or an equal base name between kinds
// that make object files, is refused with 0 and not added.
int CPrjProject::RegisterMemberName(CPrjFileItem* member) {
  if (!nameConflictTable || !member) return 0;
  const int index = HashMemberName(member->GetItemFileName());
  Bucket* b;
  if (nameConflictTable->GetBucket(index, b) == 1)
    for (auto p = b->GetHeadPosition(); p; p = p->next) {
      CPrjFileItem* e = p->value;
      if (!e) continue;
      if (kzopt::EqualNoCase(e->GetItemFileName(), member->GetItemFileName())) return 0;
      if (object_kind(e->GetFileKind()) && object_kind(member->GetFileKind()) &&
          kzopt::EqualNoCase(MemberBaseName(e->GetItemFileName()), MemberBaseName(member->GetItemFileName())))
        return 0;
    }
  nameConflictTable->Insert(index, member);
  return 1;
}

// Returns 1 for the same full path, -1 for an equal name or object file, and 0 for none. The first
// match in the bucket decides, and the rules apply in every configuration mode.
int CPrjProject::CheckNameConflict(CPrjFileItem* member, int index) {
  if (!member) return 0;
  // 0 asks for the index to be computed; if the hash really is 0, that merely gives the same
  // bucket again.
  if (index == 0) index = HashMemberName(member->GetItemFileName());
  Bucket* b;
  if (memberBuckets.GetBucket(index, b) != 1) return 0;
  const std::string full = member->GetItemFullPath();
  for (auto p = b->GetHeadPosition(); p; p = p->next) {
    CPrjFileItem* e = p->value;
    if (!e) continue;
    if (kzopt::EqualNoCase(e->GetItemFullPath(), full)) return 1;
    if (kzopt::EqualNoCase(e->GetItemFileName(), member->GetItemFileName())) return -1;
    if (object_kind(e->GetFileKind()) && object_kind(member->GetFileKind()) &&
        kzopt::EqualNoCase(MemberBaseName(e->GetItemFileName()), MemberBaseName(member->GetItemFileName())))
      return -1;
  }
  return 0;
}

// Configurations.

ListPos CPrjProject::AddConfig(const std::string& name, CPrjConfig* source) {
  if (name.empty()) return nullptr;
  if (!configurations) configurations = std::make_unique<ConfigList>();
  if (source && FindConfigByName(name)) return nullptr;
  // Owned here until it is fully set up, so a failed Init call frees it on return.
  auto c = std::make_unique<CPrjConfig>();
  if (source) {
    if (!c->InitCopyOfConfig(source, name)) return nullptr;
  } else {
    if (!c->InitNewConfig(this, name)) return nullptr;
  }
  // The new configuration is not in the list yet, hence the 1. With two present, count is 3:
  // members are filled up to three slots and the new index is 2.
  const int count = GetConfigCount() + 1;
  // Every member keeps one record slot per configuration.
  if (memberTable)
    for (auto p = memberTable->list().GetHeadPosition(); p;)
      if (auto* m = dynamic_cast<CPrjMember*>(CPrjMemberTable::List::GetNext(p)))
        while (m->GetConfigRecordCount() < count) m->AddConfigSlot();
  CPrjConfig* added = c.release();
  auto pos = configurations->AddTail(added);
  added->SetListPosition(pos);
  added->SetConfigIndex(count - 1);
  // The kernel source follows the configuration when its path depends on it.
  if (source)
    for (ListPos p = GetMemberListOfKind(kKindKernelSource); p;)
      if (CPrjFileItem* m = GetNextMemberOfKind(p, kKindKernelSource)) {
        std::string from, to, a, b;
        // The same path text is expanded once for each configuration. Only if the results differ
        // does the new one need a copy of the file; a failed copy shows a message and the
        // configuration stays.
        ExpandModelMacros(m->GetItemPathText(), from, source);
        ExpandModelMacros(m->GetItemPathText(), to, added);
        kzopt::ResolveFullPath(from, a, GetProjectDirText());
        kzopt::ResolveFullPath(to, b, GetProjectDirText());
        std::error_code ec;
        if (!kzopt::EqualNoCase(a, b) &&
            !std::filesystem::copy_file(kzsys::match_name_case(kzsys::to_native(a)), kzsys::to_native(b),
                                        std::filesystem::copy_options::overwrite_existing, ec))
          ManMessageBox(msg::kFileCannotCopy, "", "\r" + MessagePath(a) + "\r" + MessagePath(b), 0, 0);
      }
  SetProjectModified();
  return pos;
}

CPrjConfig* CPrjProject::FindConfigByName(const std::string& name, ListPos* pos) const {
  if (pos) *pos = nullptr;
  if (!configurations) return nullptr;
  for (auto p = configurations->GetHeadPosition(); p; p = p->next)
    if (p->value && kzopt::EqualNoCase(p->value->GetConfigName(0), name)) {
      if (pos) *pos = p;
      return p->value;
    }
  return nullptr;
}

// Keeps the configuration indexes and the members' record slots in step. Returns 0 if c is null or
// not in the list; otherwise c is deleted.
int CPrjProject::RemoveConfig(CPrjConfig* c) {
  if (!c || !configurations) return 0;
  auto pos = static_cast<ConfigList::Pos>(c->GetListPosition());
  if (!pos) pos = configurations->Find(c);
  if (!pos) return 0;
  // Another configuration, the first in the list, takes over before c is deleted, so activeConfig
  // never points to a dead one. With no other left it becomes null.
  if (c == activeConfig) {
    CPrjConfig* other = nullptr;
    for (auto p = configurations->GetHeadPosition(); p && !other; p = p->next)
      if (p->value != c) other = p->value;
    if (other) ActivateConfig(other);
    else activeConfig = nullptr;
  }
  // Read now because it is needed for the members' slots after c is gone.
  const int index = c->GetConfigIndex();
  // Closes the gap: with indexes 0, 1, 2 and 1 removed, the last one becomes 1.
  for (auto p = pos->next; p; p = p->next)
    if (p->value) p->value->SetConfigIndex(p->value->GetConfigIndex() - 1);
  configurations->RemoveAt(pos);
  delete c;
  // A member that the configuration did not list keeps its slot until here.
  const int count = GetConfigCount();
  if (memberTable)
    for (auto p = memberTable->list().GetHeadPosition(); p;)
      if (auto* m = dynamic_cast<CPrjMember*>(CPrjMemberTable::List::GetNext(p)))
        if (m->GetConfigRecordCount() > count) m->RemoveConfigRecord(index);
  SetProjectModified();
  return 1;
}

// Sets the pointer and the modified mark only; ActivateConfig also refreshes the window and writes
// the option files.
void CPrjProject::SetActiveConfig(CPrjConfig* c) {
  activeConfig = c;
  SetProjectModified();
}

int CPrjProject::ActivateConfig(CPrjConfig* c) {
  if (!c || !configurations) return 0;
  // Already active counts as success, without writing any files again.
  if (c == activeConfig) return 1;
  SetActiveConfig(c);
  c->ShowConfigInProjectWindow();
  c->WriteToolOptionFiles(0, 6, nullptr);
  return 1;
}

std::string CPrjProject::GetActiveConfigName() const { return activeConfig ? activeConfig->GetConfigName(1) : ""; }

// Customize Build steps.

ToolStepList* CPrjProject::GetToolStepList(int i) {
  return i >= 0 && i < kStepListCount ? &stepLists[i] : nullptr;
}

void CPrjProject::ClearToolSteps(int i) {
  if (ToolStepList* l = GetToolStepList(i)) l->clear();
  SetProjectModified();
}

// Appends copies that belong to no project, so changing them leaves this one unmarked. target must
// not be the list being copied, as it grows during the walk.
int CPrjProject::CopyToolStepsOut(int i, ToolStepList* target) {
  ToolStepList* l = GetToolStepList(i);
  if (!l || !target) return 0;
  for (const auto& s : *l) {
    auto t = std::make_unique<CManTool>();
    t->CopyFrom(*s);
    target->push_back(std::move(t));
  }
  return 1;
}

// Appends to what the list holds; for a replacement, ClearToolSteps is called first. The copies
// are tied to this project, so later changes to them mark it modified. source must be another list
// than the one filled.
int CPrjProject::CopyToolStepsIn(int i, const ToolStepList* source) {
  ToolStepList* l = GetToolStepList(i);
  if (!l || !source) return 0;
  for (const auto& s : *source) {
    auto t = std::make_unique<CPrjToolStep>(this);
    t->CopyFrom(*s);
    l->push_back(std::move(t));
  }
  SetProjectModified();
  return 1;
}

// Sub-projects and using projects.

namespace {
// Compares file names only, ignoring case: two projects of the same file name in different folders
// count as one.
CPrjProject* find_in(const CPrjProject::ProjectList* list, const std::string& name, ListPos* pos) {
  if (pos) *pos = nullptr;
  if (!list) return nullptr;
  for (auto p = list->GetHeadPosition(); p; p = p->next)
    if (p->value && kzopt::EqualNoCase(p->value->GetProjectFileName(), name)) {
      if (pos) *pos = p;
      return p->value;
    }
  return nullptr;
}
}  // namespace

// Makes the link in one direction only; the other project's AddParentProject is a separate call.
// Returns null for a project already linked.
ListPos CPrjProject::AddSubProject(CPrjProject* p) {
  if (!p || find_in(subProjects.get(), p->GetProjectFileName(), nullptr)) return nullptr;
  if (!subProjects) subProjects = std::make_unique<ProjectList>();
  return subProjects->AddTail(p);
}

CPrjProject* CPrjProject::FindSubProject(const std::string& name, ListPos* pos) const {
  return find_in(subProjects.get(), name, pos);
}

int CPrjProject::RemoveSubProject(ListPos pos) {
  if (!pos) {
    // Calling with a null position releases a list that has become empty; the result is 0 either
    // way.
    if (subProjects && subProjects->IsEmpty()) subProjects.reset();
    return 0;
  }
  if (!subProjects) return 0;
  subProjects->RemoveAt(static_cast<ProjectList::Pos>(pos));
  return 1;
}

ListPos CPrjProject::AddParentProject(CPrjProject* p) {
  if (!p || find_in(parentProjects.get(), p->GetProjectFileName(), nullptr)) return nullptr;
  if (!parentProjects) parentProjects = std::make_unique<ProjectList>();
  return parentProjects->AddTail(p);
}

// Looks at the direct parents first and, if deep, at the parents of each ancestor. A position
// found that way belongs to an ancestor's list and must not be passed to this project's
// RemoveParentProject.
CPrjProject* CPrjProject::FindParentProject(const std::string& name, ListPos* pos, int deep) const {
  if (CPrjProject* f = find_in(parentProjects.get(), name, pos)) return f;
  if (!deep || !parentProjects) return nullptr;
  CPrjProject* found = nullptr;
  WalkAncestors([&](CPrjProject* a) { return (found = find_in(a->parentProjects.get(), name, pos)) != nullptr; });
  return found;
}

// Calls stop for every ancestor until it returns true. This project is marked as seen from the
// start, so it is never passed to stop and a ring of parent links still ends.
template <class F>
void CPrjProject::WalkAncestors(F&& stop) const {
  // Each ancestor is visited once: projects that share ancestors would
  // otherwise be walked once for every path to them.
  std::set<const CPrjProject*> seen{this};
  std::vector<const CPrjProject*> pending{this};
  while (!pending.empty()) {
    const CPrjProject* at = pending.back();
    pending.pop_back();
    if (!at->parentProjects) continue;
    for (auto p = at->parentProjects->GetHeadPosition(); p; p = p->next) {
      CPrjProject* parent = p->value;
      if (!parent || !seen.insert(parent).second) continue;
      if (stop(parent)) return;
      pending.push_back(parent);
    }
  }
}

int CPrjProject::RemoveParentProject(ListPos pos) {
  if (!pos) {
    if (parentProjects && parentProjects->IsEmpty()) parentProjects.reset();
    return 0;
  }
  if (!parentProjects) return 0;
  parentProjects->RemoveAt(static_cast<ProjectList::Pos>(pos));
  return 1;
}

// Adds every ancestor without parents of its own. With parents A and B, and C above A, it adds B
// and C. The caller provides the list; it is released when nothing was added, so a result of 1 can
// come with a null list.
int CPrjProject::CollectTopProjects(std::unique_ptr<ProjectList>& list) const {
  if (!list) return 0;
  const int before = list->GetCount();
  WalkAncestors([&](CPrjProject* a) {
    if ((!a->parentProjects || a->parentProjects->IsEmpty()) && !list->Find(a)) list->AddTail(a);
    return false;
  });
  if (!parentProjects || list->GetCount() == before) list.reset();
  return 1;
}

int CPrjProject::LinkSubProjects() {
  std::set<const CPrjProject*> walked;
  return LinkSubProjects(walked);
}

// Makes each sub-project use the configuration linked to the active one here, and goes on
// downwards. Returns 1 without sub-projects, 0 without an active configuration, and otherwise the
// number of list entries.
int CPrjProject::LinkSubProjects(std::set<const CPrjProject*>& walked) {
  walked.insert(this);
  if (!subProjects || subProjects->IsEmpty()) return 1;
  if (!activeConfig) return 0;
  bool rewrite = false;
  for (auto p = subProjects->GetHeadPosition(); p; p = p->next) {
    CPrjProject* sub = p->value;
    if (!sub) continue;
    CPrjConfig* linked = activeConfig->GetLinkedConfig(sub);
    if (!linked) {
      // Without a link so far, the sub-project's active configuration is linked and used.
      linked = sub->GetActiveConfig();
      if (linked) {
        LinkSubProjectConfig(activeConfig, linked, 0);
        if ((sub->GetProjectType() == 2 || sub->GetProjectType() == 3) && projectType != 3) rewrite = true;
      }
    }
    // Kept to see whether activation changes it. If so, the sub-project is walked again even if
    // already visited, since its own links hang on its active configuration.
    const CPrjConfig* before = sub->GetActiveConfig();
    if (linked) sub->ActivateConfig(linked);
    // Shared sub-projects are walked once, not once for every path to them.
    if (sub != this && (!walked.count(sub) || sub->GetActiveConfig() != before)) sub->LinkSubProjects(walked);
  }
  // Done once after the loop, however many new links ask for it.
  if (rewrite) {
    activeConfig->WriteToolOptionFiles(1, 2, nullptr);
    activeConfig->SetOptionUpdateTime(1, 2, nullptr);
  }
  return subProjects->GetCount();
}

}  // namespace kzprj
