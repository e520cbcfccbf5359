// Configurations: their three set-ups (fresh, copy, first configuration of
// a new project), destruction, member lists, dependency items with their
// name table, sub-project links and the project window's view of them.
// Directories are created and tested by path; the process's current
// directory is never changed.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "model_util.h"

namespace kzprj {
namespace {

using DepList = CPrjConfig::DependencyList;
using MemList = CPrjConfig::MemberList;

// Positions travel through the interface untyped. The cast checks nothing, so a position must come
// from the very list it is used on.
DepList::Pos dpos(ListPos p) { return static_cast<DepList::Pos>(p); }
MemList::Pos mpos(ListPos p) { return static_cast<MemList::Pos>(p); }

std::string native_of(const std::string& win) { return kzsys::match_name_case(kzsys::to_native(win)); }

}  // namespace

// Only regular files count: a directory of that name, or a path with no native form, answers
// false.
bool file_exists(const std::string& win) {
  const std::string n = native_of(win);
  struct stat st;
  return !n.empty() && ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

CPrjConfig::CPrjConfig() = default;

// Takes the configuration apart in dependency order: members first, while configIndex still finds
// their records, then the dependency items, the links and the target item.
CPrjConfig::~CPrjConfig() {
  // The dependency items all go below; members leaving need not drop them.
  destroying_ = true;
  if (members) {
    // RemoveConfigRecord may take the member off this list itself. When the count has not changed,
    // or the entry is null, the head is removed here, so each round shortens the list and the loop
    // ends.
    while (!members->IsEmpty()) {
      CPrjMember* m = members->GetHead();
      const int before = members->GetCount();
      if (m) m->RemoveConfigRecord(configIndex);
      if (members->GetCount() == before) members->RemoveAt(members->GetHeadPosition());
    }
    members.reset();
  }
  if (dependencies) {
    for (auto p = dependencies->GetHeadPosition(); p;) delete DepList::GetNext(p);
    dependencies.reset();
  }
  if (ownLink) {
    // Other configurations may still hold this link in their sub-project lists. It is then only
    // emptied of its target, and the last ReleaseConfigLink deletes it; deleting it here would
    // leave those lists with dangling pointers.
    if (ownLink->GetUseCount() <= 0) delete ownLink;
    else ownLink->ClearTarget();
    ownLink = nullptr;
  }
  if (subProjectLinks) {
    for (auto p = subProjectLinks->GetHeadPosition(); p;) ReleaseConfigLink(ConfigLinkList::GetNext(p));
    subProjectLinks.reset();
  }
  targetItem.reset();
  dependencyTable.SetBucketCount(0);
}

// Sets up an empty configuration in memory without creating a directory. The four paths get the
// project folder as their base but no text of their own; SetupNewProjectConfig fills that in for a
// new project.
int CPrjConfig::InitNewConfig(ProjectContext* project, const std::string& n) {
  SetConfigName(n);
  parent_ = project;
  const std::string d = project ? project->GetProjectDirText() : "";
  for (CPrjPath* p : {&configDir, &objDir, &lstDir, &optDir}) {
    p->SetBaseDirectory(d);
    p->SetExpandMacros(1);
    p->SetMacroProject(project);
  }
  toolOptionSets = std::make_unique<CPrjToolOptionList>();
  // The list must exist before the default data of tools 0 to 5 is added to it.
  for (int t = 0; t <= 5; ++t) AddDefaultToolOptionData(t);
  supFiles = std::make_unique<SupList>();
  chipInfo.clear();
  chipInfoWork.clear();
  name = n;
  targetItem = std::make_unique<CPrjFileItem>(this, "", kKindProjectFile, d);
  incEnumMember = nullptr;
  members = std::make_unique<MemberList>();
  dependencyTable.SetBucketCount(500);
  ownLink = new CPrjConfigLink(this);
  // -1 means that no slot in the members' records has been given to this configuration yet.
  configIndex = -1;
  listPos = nullptr;
  return 1;
}

void CPrjConfig::make_sub_dir(const std::string& d, const std::string& s, const char* sub, CPrjPath& path) {
  path.SetBaseDirectory(GetProject() ? GetProject()->GetProjectDirText() : "");
  const int made = kzopt::CreateDirectoryPath(d + s + sub);
  path.SetPathText(s + sub);
  MarkProjectModified();
  if (!made) ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
}

// Deletes a file only when its real path lies below the project folder or the configuration
// folder. A file elsewhere, or one whose path can't be resolved, is left alone and still gives 1,
// so 1 does not mean that a file was deleted.
int CPrjConfigSettings::DeleteDerivedFile(const std::string& path, int report) {
  ProjectContext* p = GetProject();
  if (!p || path.empty()) return 1;
  // Real paths: a link inside the project that leads out of it is no
  // place inside.
  auto real = [](const std::string& windows) {
    const std::string native = kzsys::to_native(windows);
    if (native.empty()) return native;
    std::error_code ec;
    const std::filesystem::path r = std::filesystem::weakly_canonical(native, ec);
    return ec ? std::string() : r.string();
  };
  const std::string n = real(path);
  if (n.empty()) return 1;
  // The project folder split as CP932 text: a trail byte 0x5C is no separator.
  std::string project_dir = kzopt::SplitPathParts(p->GetProjectFilePath(), kzopt::kPartDrive | kzopt::kPartDir);
  if (project_dir.empty()) project_dir = p->GetProjectDirText();
  for (const std::string& base : {project_dir, GetConfigDirPath(1)}) {
    std::string b = real(base);
    if (b.empty()) continue;
    // With the closing slash a base of /p/app matches /p/app/x.obj but not /p/app2/x.obj.
    if (b.back() != '/') b += '/';
    if (n.compare(0, b.size(), b) == 0) return kzopt::DeleteFileReported(path, report);
  }
  return 1;
}

// Puts the setup file into the list unless it is there already, shows it in the tree when this
// configuration is active, and makes the list's first file current. That first file need not be
// the one just added. The result is 0 only when the list ends up empty.
int CPrjConfig::add_setup_file(const std::string& path) {
  // An existing setup file is kept unless the user agrees to start afresh.
  const std::string full = path;
  CPrjFileItem probe(this, path, kKindSetupFile, GetProject() ? GetProject()->GetProjectDirText() : "");
  const std::string full_path = probe.GetItemFullPath();
  if (file_exists(full_path) &&
      ManMessageBox(msg::kAskDeleteSetupFile, "", MessagePathAfter(msg::kAskDeleteSetupFile, full_path), 0, kMbYesNo) == kIdYes)
    kzopt::DeleteFileReported(full_path, 1);
  ListPos pos = nullptr;
  if (!FindSupFile(full)) pos = AddSupFile(full);
  // pos stays null for a file already listed, so it gets no second tree item. is_active comes
  // before the folder test because it also proves that there is a project.
  if (ProjectTree* t = GetProjectTree(); t && pos && is_active() && GetProject()->GetSetupFolderNode()) {
    CPrjFileItem* item = SupList::GetAt(static_cast<SupList::Pos>(pos));
    item->SetTreeItem(t->InsertItem(GetProject()->GetSetupFolderNode(), item));
    t->SortChildren(GetProject()->GetSetupFolderNode());
  }
  CPrjFileItem* first = supFiles ? supFiles->GetHead() : nullptr;
  if (!first) return 0;
  SetCurrentSupfile(first);
  return 1;
}

void CPrjConfig::write_all_option_files() {
  for (int t = 0; t <= 5; ++t) DeleteToolOptionFiles(t);
  WriteToolOptionFiles(0, 6, nullptr);
}

// Builds this configuration as a copy of source under the name n, with its own folders, target
// item and dependency items, while the project's members are shared. The source must have a target
// item. A result of 0 can come halfway through: folders already made stay on disk, and the object
// is only partly filled.
int CPrjConfig::InitCopyOfConfig(CPrjConfig* source, const std::string& n) {
  if (!source) return 0;
  ProjectContext* project = source->GetProject();
  parent_ = project;
  const std::string d = project ? project->GetProjectDirText() : "";
  const std::string s = n + "\\";
  for (CPrjPath* p : {&configDir, &objDir, &lstDir, &optDir}) {
    p->SetBaseDirectory(d);
    p->SetExpandMacros(1);
    p->SetMacroProject(project);
  }
  // The configuration and OPT folders are required, so failure ends the copy; for ABS, OBJ and LST
  // it only brings a message.
  if (!kzopt::CreateDirectoryPath(d + s)) return 0;
  configDir.SetPathText(s);
  if (!kzopt::CreateDirectoryPath(d + s + "OPT\\")) return 0;
  SetOptDirPath(s + "OPT\\");
  cpuRunMode = source->cpuRunMode;
  busMode = source->busMode;
  busWidth = source->busWidth;
  modePin = source->modePin;
  CopyChipInfoList(chipInfo, source->chipInfo);
  targetItem = std::make_unique<CPrjFileItem>(*source->targetItem);
  // The copied item is handed to this configuration, as the source keeps its own.
  targetItem->SetParentObject(this);
  {
    const int made = kzopt::CreateDirectoryPath(d + s + "ABS\\");
    targetItem->SetItemDirText(s + "ABS\\");
    if (!made) ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
  }
  cpuName = source->cpuName;
  csvFile.SetBaseDirectory(source->csvFile.GetBaseDirectory());
  csvFile.SetFilePath(source->csvFile.GetFilePathText());
  csvInToolRoot = source->csvInToolRoot;
  convertKind = source->convertKind;
  convert = source->convert;
  aliasFile = source->aliasFile;
  abi = source->abi;
  name = n;
  configIndex = -1;
  make_sub_dir(d, s, "OBJ\\", objDir);
  make_sub_dir(d, s, "LST\\", lstDir);
  supFiles = std::make_unique<SupList>();
  // The setup file is not copied from the source but named after the project: app.prj and a copy
  // called Debug give "Debug\app.sup".
  if (!add_setup_file(s + kzopt::ChangeFileExtension(project ? project->GetProjectFileName() : "", ".sup"))) return 0;
  cpuRunInfo.clear();
  chipInfoWork.clear();
  kernelMode = 1;
  buildFlag = 1;
  incEnumMember = nullptr;
  listPos = nullptr;
  dependencyTable.SetBucketCount(500);
  dependencies = std::make_unique<DependencyList>();
  if (source->dependencies) {
    for (auto p = source->dependencies->GetHeadPosition(); p;) {
      const CPrjConfigItem* src = DepList::GetNext(p);
      if (!src) continue;
      // Each configuration deletes its own dependency items, so the copy needs new ones. Their
      // list and hash positions are set again at once, because drop_dependency uses them to unhook
      // the item from this configuration's containers.
      auto* item = new CPrjConfigItem(*src);
      item->SetParentObject(this);
      item->SetListPos(dependencies->AddTail(item));
      item->SetHashPos(dependencyTable.Insert(dependencyTable.Hash(item->GetItemFileName()), item));
    }
  }
  ownLink = new CPrjConfigLink(this);
  subProjectLinks = std::make_unique<ConfigLinkList>();
  if (source->subProjectLinks) CopyConfigLinkList(*subProjectLinks, *source->subProjectLinks);
  members = std::make_unique<MemberList>();
  if (source->members) {
    for (auto p = source->members->GetHeadPosition(); p;) {
      CPrjMember* m = MemList::GetNext(p);
      if (!m) continue;
      // The member object itself is shared; only its record for the source is duplicated, and the
      // index returned is where the copy's record now lies.
      const int index = m->CopyConfigRecord(source->configIndex, this);
      if (index < 0) return 0;
      // The copy takes the slot its members' records went to, so that the
      // option sets copied next reach the members' own records.
      configIndex = index;
      m->SetConfigListPos(index, members->AddTail(m));
    }
  }
  toolOptionSets = std::make_unique<CPrjToolOptionList>();
  if (!toolOptionSets->CopyToolOptionSets(source->toolOptionSets.get(), this)) return 0;
  // The files are written last, when the folders, members and option sets they draw on are in
  // place.
  write_all_option_files();
  return 1;
}

// Gives the first configuration of a new project its folders, chip, default options and setup
// file. p is the project folder, f the file name the setup file is named after, t the target file,
// c the CPU, v its CSV file and a the call interface. An empty text among them is refused before
// anything changes. The base directories of configDir and optDir are not set here, so they must
// have been set before, as InitNewConfig does.
int CPrjConfig::SetupNewProjectConfig(const std::string& p, const std::string& f, const std::string& t,
                                      const std::string& c, const std::string& v, int32_t a) {
  if (p.empty() || f.empty() || t.empty() || c.empty() || v.empty()) return 0;
  SetTargetFileName(name_ext(t));
  SetAbi(a);
  std::string s = GetConfigName(1);
  // An empty configuration name adds no level: OPT, OBJ and LST then lie directly in the project
  // folder.
  if (!s.empty()) s += "\\";
  std::string base = p;
  kzopt::AppendBackslash(base);
  const std::string d = base + s;
  if (!kzopt::CreateDirectoryPath(d)) return 0;
  configDir.SetPathText(s);
  if (!kzopt::CreateDirectoryPath(d + "OPT\\")) return 0;
  if (!SetOptDirPath(s + "OPT\\")) return 0;
  const std::string target_dir = kzopt::SplitPathParts(t, kzopt::kPartDrive | kzopt::kPartDir);
  // A target given with a directory keeps that directory, and no ABS folder is made. A bare file
  // name gets the configuration's own ABS folder.
  if (target_dir.empty()) {
    const int made = kzopt::CreateDirectoryPath(d + "ABS\\");
    SetTargetDir(s + "ABS\\");
    if (!made) ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
  } else {
    SetTargetDir(target_dir);
  }
  // D already holds the configuration's folder.
  make_sub_dir(base, s, "OBJ\\", objDir);
  make_sub_dir(base, s, "LST\\", lstDir);
  SetCpuName(c);
  SetCsvFile(v);
  LoadChipInfo(chipInfo, v, c);
  cpuRunMode = DefaultCpuRunMode();
  if (!SetDefaultToolOptions()) return 0;
  if (!add_setup_file(d + kzopt::ChangeFileExtension(f, ".sup"))) return 0;
  write_all_option_files();
  return 1;
}

// Members.

ListPos CPrjConfig::AddConfigMember(CPrjMember* m) {
  if (!m) return nullptr;
  if (!members) members = std::make_unique<MemberList>();
  // The record comes first because it is where the list position is kept. If it can't be made, the
  // member stays out of the list.
  if (!m->AddConfigRecord(configIndex, this)) return nullptr;
  ListPos p = members->AddTail(m);
  m->SetConfigListPos(configIndex, p);
  MarkProjectModified();
  return p;
}

ListPos CPrjConfig::MoveConfigMemberToHead(CPrjMember* m) { return InsertConfigMemberAfter(nullptr, m); }

// Moves a member behind pos, or to the head when pos is null; a member that is not yet in the
// configuration is entered on the way. The old entry is removed, so positions of this member held
// elsewhere become invalid and the new one is returned.
ListPos CPrjConfig::InsertConfigMemberAfter(ListPos pos, CPrjMember* m) {
  if (!m) return nullptr;
  if (!members) members = std::make_unique<MemberList>();
  if (!m->GetConfigRecord(configIndex) && !m->AddConfigRecord(configIndex, this)) return nullptr;
  if (ListPos old = m->GetConfigListPos(configIndex)) {
    // A member placed after itself stays where it is. Removing it would destroy the very entry it
    // is to be inserted after.
    if (old == pos) return old;
    members->RemoveAt(mpos(old));
  }
  ListPos p = pos ? members->InsertAfter(mpos(pos), m) : members->AddHead(m);
  m->SetConfigListPos(configIndex, p);
  MarkProjectModified();
  return p;
}

int CPrjConfig::ReorderLinkMembers(const std::vector<CPrjMember*>& order) {
  // All members are checked before the first move, so an order naming a stranger leaves the list
  // as it was.
  for (CPrjMember* m : order)
    if (!m || !m->GetConfigListPos(configIndex)) return 0;
  ListPos at = nullptr;
  // Each member goes behind the one before it and the first goes to the head; members not named
  // follow in their old order. A B C D with the order D B becomes D A B C, then D B A C.
  for (CPrjMember* m : order)
    if (!(at = InsertConfigMemberAfter(at, m))) return 0;
  return 1;
}

// Takes the member off the list without touching its record for this configuration. Only C-type
// and assembler sources have dependencies, so only their leaving calls for a search for unused
// items.
int CPrjConfig::RemoveConfigMember(ListPos pos) {
  if (!pos || !members) return 0;
  CPrjMember* m = MemList::GetAt(mpos(pos));
  if (!m) return 0;
  const int kind = m->GetFileKind();
  members->RemoveAt(mpos(pos));
  MarkProjectModified();
  if (IsCKind(kind) || kind == kKindAsm) DropUnusedDependencies();
  return 1;
}

CPrjMember* CPrjConfig::FindConfigMemberByPath(const std::string& path) const {
  if (!members) return nullptr;
  for (auto p = members->GetHeadPosition(); p;) {
    CPrjMember* m = MemList::GetNext(p);
    // The comparison is exact, so a path that differs in case is not found.
    if (m && m->GetItemFullPath() == path) return m;
  }
  return nullptr;
}

// Moves p on to the next entry, null after the last. p must not be null on entry, and the member
// returned can be null.
CPrjMember* CPrjConfig::GetNextConfigMember(ListPos& p) {
  auto q = mpos(p);
  CPrjMember* m = MemList::GetNext(q);
  p = q;
  return m;
}

// Dependency items.

bool CPrjConfig::is_active() const {
  ProjectContext* p = GetProject();
  return p && p->GetActiveConfig() == this;
}

// The table is walked from the first header on, and the first entry of another kind ends the
// search.
CPrjFileItem* CPrjConfig::header_member(const std::string& full) const {
  ProjectContext* p = GetProject();
  CPrjMemberTable* table = p ? p->GetMemberTable() : nullptr;
  if (!table) return nullptr;
  for (auto q = table->GetKindFirst(kKindHeader); q;) {
    CPrjFileItem* h = CPrjMemberTable::List::GetNext(q);
    if (!h || h->GetFileKind() != kKindHeader) break;
    if (h->GetItemFullPath() == full) return h;
  }
  return nullptr;
}

// Unhooks the item from the list and the name table before deleting it, since both steps need its
// positions and file name. The item must belong to this configuration, and no member's own list
// may still hold it.
void CPrjConfig::drop_dependency(CPrjConfigItem* item) {
  dependencies->RemoveAt(dpos(item->GetListPos()));
  dependencyTable.Remove(dependencyTable.Hash(item->GetItemFileName()), dpos(item->GetHashPos()));
  if (ProjectTree* t = GetProjectTree(); t && is_active()) {
    if (item->GetTreeItem()) {
      t->DeleteItem(item->GetTreeItem());
      // A dependency that is also a header member of the project has no tree item of its own; the
      // member's image shows the use and is set back here.
      item->SetTreeItem(nullptr);
    } else if (CPrjFileItem* h = header_member(item->GetItemFullPath())) {
      t->SetMemberImage(h->GetTreeItem(), 0);
    }
  }
  delete item;
}

void CPrjConfig::DropUnusedDependencies() {
  if (!dependencies || destroying_) return;
  for (auto p = dependencies->GetHeadPosition(); p;) {
    // GetNext has already moved p on, so the item can be deleted inside the loop.
    CPrjConfigItem* d = DepList::GetNext(p);
    if (d && d->GetRefCount() < 1) drop_dependency(d);
  }
}

int CPrjConfig::UpdateMemberDependencies(CPrjMember* m, std::vector<std::string>& paths, int full) {
  if (!m || !(IsCKind(m->GetFileKind()) || m->GetFileKind() == kKindAsm)) return 0;
  if (!dependencies) dependencies = std::make_unique<DependencyList>();
  DepList* own = m->GetDependencyList(configIndex);
  if (!own) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  for (auto p = own->GetHeadPosition(); p;) {
    // The entry's own position is kept because GetNext moves p on before the entry may have to be
    // removed.
    auto here = p;
    CPrjConfigItem* d = DepList::GetNext(p);
    if (!d) continue;
    const std::string text = full == 1 ? d->GetItemFullPath() : d->GetItemPathText();
    auto hit = std::find(paths.begin(), paths.end(), text);
    if (hit != paths.end()) {
      paths.erase(hit);
      continue;
    }
    MarkProjectModified();
    own->RemoveAt(here);
    d->Release();
    // Other members may use the same item, so it goes only with its last user.
    if (d->GetRefCount() == 0) drop_dependency(d);
  }
  // The tree shows the active configuration alone; for others only the lists change.
  ProjectTree* tree = is_active() ? GetProjectTree() : nullptr;
  TreeItem folder = tree ? GetProject()->GetDependencyFolderNode() : nullptr;
  bool inserted = false;
  for (const std::string& text : paths) {
    CPrjConfigItem* d = FindDependency(text, full);
    if (!d) {
      d = new CPrjConfigItem(this, text);
      d->SetListPos(dependencies->AddTail(d));
      d->SetHashPos(dependencyTable.Insert(dependencyTable.Hash(d->GetItemFileName()), d));
      if (tree) {
        // A header that is a project member already has its place in the tree, so it is marked
        // there instead of appearing again in the dependency folder.
        if (CPrjFileItem* h = header_member(d->GetItemFullPath())) {
          tree->SetMemberImage(h->GetTreeItem(), 1);
        } else if (folder) {
          d->SetTreeItem(tree->InsertItem(folder, d));
          inserted = true;
        }
      }
    } else {
      // An item another member brought in is shared and counted once more; a new item gets no
      // extra count here.
      d->AddRef();
    }
    MarkProjectModified();
    own->AddTail(d);
  }
  // Sorting waits until all insertions are done. inserted is set only where both tree and folder
  // exist.
  if (inserted) tree->SortChildren(folder);
  return 1;
}

// The name table is keyed by file name alone, so the bucket can hold files of the same name from
// different folders; the path comparison picks the right one.
CPrjConfigItem* CPrjConfig::FindDependency(const std::string& path, int full) const {
  if (!dependencies) return nullptr;
  DepList* bucket;
  if (dependencyTable.GetBucket(dependencyTable.Hash(name_ext(path)), bucket) != 1) return nullptr;
  for (auto p = bucket->GetHeadPosition(); p;) {
    CPrjConfigItem* d = DepList::GetNext(p);
    if (d && (full == 1 ? d->GetItemFullPath() : d->GetItemPathText()) == path) return d;
  }
  return nullptr;
}

// Ignores the directory: asked for C:\inc\a.h it may return D:\lib\a.h, the first item in the
// bucket with that file name.
CPrjConfigItem* CPrjConfig::FindDependencyByName(const std::string& path) const {
  if (!dependencies) return nullptr;
  const std::string n = name_ext(path);
  DepList* bucket;
  if (dependencyTable.GetBucket(dependencyTable.Hash(n), bucket) != 1) return nullptr;
  for (auto p = bucket->GetHeadPosition(); p;) {
    CPrjConfigItem* d = DepList::GetNext(p);
    if (d && d->GetItemFileName() == n) return d;
  }
  return nullptr;
}

void CPrjConfig::RefreshDependencyTimes() {
  if (!dependencies) return;
  for (auto p = dependencies->GetHeadPosition(); p;) {
    CPrjConfigItem* d = DepList::GetNext(p);
    if (!d) continue;
    const std::string n = native_of(d->GetItemFullPath());
    struct stat st;
    // A file that can't be found gets time 0.
    d->SetModTime(!n.empty() && ::stat(n.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0);
  }
}

CPrjConfigItem* CPrjConfig::GetNextDependencyItem(ListPos& p) {
  auto q = dpos(p);
  CPrjConfigItem* d = DepList::GetNext(q);
  p = q;
  return d;
}

// Sub-project links.

int CPrjConfig::AddSubProjectLink(CPrjConfig* x) {
  // Keeps one link for each sub-project. A link to another configuration of the same project is
  // replaced in its place, so the order of sub-projects stays; a link that is already right is not
  // counted again.
  if (!x || !x->ownLink) return 0;
  if (!subProjectLinks) subProjectLinks = std::make_unique<ConfigLinkList>();
  ListPos pos;
  if (CPrjConfigLink* old = FindSubProjectLink(x->GetProject(), pos)) {
    if (old == x->ownLink) return 1;
    ReleaseConfigLink(old);
    ConfigLinkList::SetAt(static_cast<ConfigLinkList::Pos>(pos), x->ownLink);
  } else {
    subProjectLinks->AddTail(x->ownLink);
  }
  x->ownLink->CountUp();
  return 1;
}

// Matches by project, whichever of its configurations is linked. pos is null whenever nothing is
// found.
CPrjConfigLink* CPrjConfig::FindSubProjectLink(ProjectContext* sub, ListPos& pos) const {
  pos = nullptr;
  if (!sub || !subProjectLinks) return nullptr;
  for (auto p = subProjectLinks->GetHeadPosition(); p; p = p->next) {
    if (p->value && p->value->GetParentObject() == sub) {
      pos = p;
      return p->value;
    }
  }
  return nullptr;
}

// Also null when the link is still listed but its configuration has been destroyed and has cleared
// the target.
CPrjConfig* CPrjConfig::GetLinkedConfig(ProjectContext* sub) const {
  ListPos pos;
  CPrjConfigLink* l = FindSubProjectLink(sub, pos);
  return l ? l->GetTarget() : nullptr;
}

int CPrjConfig::UnlinkSubProject(ProjectContext* sub) {
  ListPos pos;
  CPrjConfigLink* l = FindSubProjectLink(sub, pos);
  if (!l) return 0;
  // The list entry goes first, because the release may delete the link.
  subProjectLinks->RemoveAt(static_cast<ConfigLinkList::Pos>(pos));
  ReleaseConfigLink(l);
  return 1;
}

CPrjConfigLink* CPrjConfig::GetNextConfigLink(ListPos& p) {
  auto q = static_cast<ConfigLinkList::Pos>(p);
  CPrjConfigLink* l = ConfigLinkList::GetNext(q);
  p = q;
  return l;
}

void CPrjConfig::ReleaseConfigLink(CPrjConfigLink* link) {
  if (!link) return;
  link->CountDown();
  // While the target configuration lives, the link is still its ownLink and is left for its
  // destructor. Only a link whose target is gone is deleted here, by its last user.
  if (link->GetUseCount() <= 0 && !link->GetTarget()) delete link;
}

// The project window.

int CPrjConfig::ShowConfigInProjectWindow() {
  ProjectContext* p = GetProject();
  if (!p) return 0;
  ProjectTree* t = GetProjectTree();
  if (!t) return 1;
  CPrjMemberTable* table = p->GetMemberTable();
  auto each_of_kind = [&](int kind, auto&& f) {
    if (!table) return;
    for (auto q = table->GetKindFirst(kind); q;) {
      CPrjFileItem* i = CPrjMemberTable::List::GetNext(q);
      if (!i || i->GetFileKind() != kind) break;
      f(i);
    }
  };
  // All header images are reset first; the dependency loop below then marks the headers this
  // configuration uses.
  each_of_kind(kKindHeader, [&](CPrjFileItem* h) { t->SetMemberImage(h->GetTreeItem(), 0); });
  auto clear_children = [&](TreeItem folder) {
    for (TreeItem c = t->GetChildItem(folder); c;) {
      // The next sibling is fetched before c is deleted, as c can't be asked afterwards. The file
      // item forgets its tree item too, or it would keep a handle to a deleted node.
      TreeItem next = t->GetNextSiblingItem(c);
      if (CPrjFileItem* i = t->GetItemData(c)) i->SetTreeItem(nullptr);
      t->DeleteItem(c);
      c = next;
    }
  };
  if (TreeItem folder = p->GetDependencyFolderNode()) {
    clear_children(folder);
    if (dependencies) {
      for (auto q = dependencies->GetHeadPosition(); q;) {
        CPrjConfigItem* d = DepList::GetNext(q);
        if (!d) continue;
        if (CPrjFileItem* h = header_member(d->GetItemFullPath())) t->SetMemberImage(h->GetTreeItem(), 1);
        else d->SetTreeItem(t->InsertItem(folder, d));
      }
    }
    t->SortChildren(folder);
  }
  if (TreeItem folder = p->GetSetupFolderNode()) {
    clear_children(folder);
    if (supFiles) {
      for (auto q = supFiles->GetHeadPosition(); q;) {
        CPrjFileItem* s = SupList::GetNext(q);
        if (s) s->SetTreeItem(t->InsertItem(folder, s));
      }
    }
    t->SortChildren(folder);
  }
  for (int kind : {kKindAsm, kKindC, kKindCpp, kKindObj, kKindRel, kKindLib})
    each_of_kind(kind, [&](CPrjFileItem* m) { t->SetMemberImage(m->GetTreeItem(), -1); });
  // A referenced name x.abs, project file app.prj and short name Debug give x.abs - "app.prj"
  // [Debug]; an empty short name leaves the brackets out.
  std::string label = GetReferencedFileName() + " - \"" + p->GetProjectFileName() + "\"";
  const std::string short_name = GetConfigName(1);
  if (!short_name.empty()) label += " [" + short_name + "]";
  if (p->GetProjectNode()) t->SetItemText(p->GetProjectNode(), label);
  return 1;
}

}  // namespace kzprj
