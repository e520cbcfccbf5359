// File items, folders, dependency items, the member table, members with
// their per-configuration records, and configuration links.
#include "kzprj/items.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "model_util.h"

namespace kzprj {
namespace {

// The dynamic_cast gives null for a null parent as well as for a parent of another type, so both
// end in an empty base directory.
std::string base_of(CPrjObject* parent) {
  auto* project = dynamic_cast<ProjectContext*>(parent);
  return project ? project->GetProjectDirText() : std::string();
}

// For these three kinds the constructor below passes 0 for macro expansion and no macro project.
// Other kinds pass 1, with the parent as macro project when it is a ProjectContext.
bool literal_kind(int kind) {
  return kind == kKindProjectFile || kind == kKindSetupFile || kind == kKindWorkspaceFile;
}

}  // namespace

CPrjFileItem::CPrjFileItem(CPrjObject* parent, const std::string& path, int kind)
    : CPrjFileItem(parent, path, kind, base_of(parent)) {}

CPrjFileItem::CPrjFileItem(CPrjObject* parent, const std::string& path, int kind, const std::string& base)
    : CPrjFilePath(path, base, literal_kind(kind) ? 0 : 1,
                   literal_kind(kind) ? nullptr : dynamic_cast<ProjectContext*>(parent)),
      kind_(kind) {
  parent_ = parent;
}

CPrjFileItem::CPrjFileItem(ProjectContext* project, const CPrjFilePath& path, int kind)
    : CPrjFilePath(path), kind_(kind) {
  parent_ = project;
}

// The path half starts out default-built and takes its five properties over through the setters. A
// property added to CPrjFilePath must be added here too, or copies lose it.
CPrjFileItem::CPrjFileItem(const CPrjFileItem& o) : CPrjObject(o), CPrjFilePath(), kind_(o.kind_) {
  SetBaseDirectory(o.GetBaseDirectory());
  SetExpandMacros(o.GetExpandMacros());
  SetMacroProject(o.GetMacroProject());
  SetPathText(o.GetPathText());
  SetFileName(o.GetFileName());
}

CPrjFileItem::~CPrjFileItem() = default;

std::string CPrjFileItem::GetItemPathText() { return GetFilePathText(); }
std::string CPrjFileItem::GetItemFullPath() { return GetFullFilePath(); }
std::string CPrjFileItem::GetItemDirText() { return GetPathText(); }
// From here to GetNextDependency stand the answers of an item without per-configuration records:
// empty names, zero counts, null positions and setters that do nothing. CPrjMember has its own
// versions that look into its records.
std::string CPrjFileItem::GetOutputName() const { return ""; }
std::string CPrjFileItem::GetMemberOutputFile(CPrjConfig*, int) { return ""; }
std::string CPrjFileItem::GetMemberAnalysisFile(CPrjConfig*, int) { return ""; }
int CPrjFileItem::IsLinkedIn(int) const { return 0; }
void CPrjFileItem::SetLinkedIn(int, int) {}
void CPrjFileItem::SetConfigListPos(int, ListPos) {}
ListPos CPrjFileItem::GetMemberToolOption(int) const { return nullptr; }
void CPrjFileItem::SetMemberToolOption(int, ListPos) {}
int CPrjFileItem::GetDependencyCount(int) const { return 0; }
ListPos CPrjFileItem::GetFirstDependencyPosition(int) const { return nullptr; }
CPrjConfigItem* CPrjFileItem::GetNextDependency(int, ListPos& pos) const {
  pos = nullptr;
  return nullptr;
}

// A folder is not one of the literal kinds, so the base constructor turns macro expansion on; the
// body switches it off again.
CPrjFolder::CPrjFolder(CPrjObject* project, const std::string& path, int user_folder)
    : CPrjFileItem(project, path, kKindFolder, ""), user_folder_(user_folder) {
  SetExpandMacros(0);
  SetMacroProject(nullptr);
}

// placed_ is kept apart from the pointer because a null parent has a meaning of its own: a folder
// at the top level. GetItemDirText then gives an empty directory, whereas an unplaced folder falls
// back on its stored path text.
void CPrjFolder::SetFolderLink(CPrjFolder* parent) {
  placed_ = true;
  parent_folder_ = parent;
}

void CPrjFolder::ClearFolderLink() {
  placed_ = false;
  parent_folder_ = nullptr;
}

std::string CPrjFolder::GetItemDirText() {
  if (!placed_) return GetPathText();
  // The names of the enclosing folders, outermost first, each with ""; a
  // loop in the links ends the walk.
  std::string path;
  int guard = 0;
  // Each step puts the next outer name in front. For a folder C inside B inside A the walk makes
  // B\, then A\B\, and GetItemPathText adds C to give A\B\C. The test against this ends a loop
  // through this folder, the guard one further up after 256 steps.
  for (CPrjFolder* f = parent_folder_; f && f != this && guard < 256; f = f->parent_folder_, ++guard)
    path = f->GetFileName() + "\\" + path;
  return path;
}
std::string CPrjFolder::GetItemPathText() { return GetItemDirText() + GetFileName(); }
std::string CPrjFolder::GetItemFullPath() { return GetItemDirText() + GetFileName(); }

CPrjConfigItem::CPrjConfigItem(CPrjConfig* config, const std::string& path)
    : CPrjFileItem(config, path, kKindDependency,
                   config && config->GetProject() ? config->GetProject()->GetProjectDirText() : "") {
  SetExpandMacros(0);
  SetMacroProject(nullptr);
}

CPrjConfigItem::CPrjConfigItem(const CPrjConfigItem& o)
    : CPrjFileItem(o), ref_count_(o.ref_count_), mod_time_(o.mod_time_) {}

// Member table.

int CPrjMemberTable::slot(int kind) {
  static const int kOrder[11] = {kKindC, kKindCpp, kKindAsm, kKindObj, kKindRel, kKindLib,
                                 kKindKernelSource, kKindKernelConfig, kKindHeader, kKindOther, kKindFolder};
  for (int i = 0; i < 11; ++i)
    if (kOrder[i] == kind) return i;
  return -1;
}

// A kind without a slot starts at the head of the whole list. GetKindLast answers null for it,
// which AddToTable takes as having no group to join.
CPrjMemberTable::Pos CPrjMemberTable::GetKindFirst(int kind) const {
  const int s = slot(kind);
  return s < 0 ? list_.GetHeadPosition() : first_[s];
}
CPrjMemberTable::Pos CPrjMemberTable::GetKindLast(int kind) const {
  const int s = slot(kind);
  return s < 0 ? nullptr : last_[s];
}
void CPrjMemberTable::SetKindFirst(Pos p, int kind) {
  if (const int s = slot(kind); s >= 0) first_[s] = p;
}
void CPrjMemberTable::SetKindLast(Pos p, int kind) {
  if (const int s = slot(kind); s >= 0) last_[s] = p;
}
void CPrjMemberTable::CountUp(int kind) {
  if (const int s = slot(kind); s >= 0) ++count_[s];
}
void CPrjMemberTable::CountDown(int kind) {
  if (const int s = slot(kind); s >= 0) --count_[s];
}

// The two collective kinds are answered before the slot lookup. With 2 C, 1 assembler and 1
// library member, kKindCompiled gives 3 and kKindLinked 4. A kind without a slot gives the size of
// the whole list.
int CPrjMemberTable::GetKindCount(int kind) const {
  auto c = [&](int k) { return count_[slot(k)]; };
  const int compiled = c(kKindC) + c(kKindCpp) + c(kKindAsm) + c(kKindObj) + c(kKindKernelConfig);
  if (kind == kKindCompiled) return compiled;
  if (kind == kKindLinked) return compiled + c(kKindRel) + c(kKindLib) + c(kKindKernelSource);
  const int s = slot(kind);
  return s < 0 ? list_.GetCount() : count_[s];
}

// Members of one kind stand together. The first of its kind goes to the tail and opens a group;
// later ones go right behind the group's last. With C1 H1 in the list, adding C2 gives C1 C2 H1.
CPrjMemberTable::Pos CPrjMemberTable::AddToTable(CPrjFileItem* member) {
  const int kind = member->GetFileKind();
  Pos anchor = GetKindLast(kind);
  Pos p;
  if (!anchor) {
    p = list_.AddTail(member);
    SetKindFirst(p, kind);
  } else {
    p = list_.InsertAfter(anchor, member);
  }
  SetKindLast(p, kind);
  CountUp(kind);
  return p;
}

// The kind is asked of the member itself, so the member must still be alive here. Kind, neighbours
// and borders are all read before RemoveAt takes the node out.
void CPrjMemberTable::RemoveFromTable(Pos p) {
  if (!p || !p->value) return;
  const int kind = p->value->GetFileKind();
  Pos prev = p->prev, next = p->next;
  const bool was_first = GetKindFirst(kind) == p, was_last = GetKindLast(kind) == p;
  list_.RemoveAt(p);
  CountDown(kind);
  const int s = slot(kind);
  // Because groups are unbroken, a border's inner neighbour is of the same kind while the count
  // stays above zero. Removing C1 from C1 C2 H1 lowers the count to 1 and moves the first border
  // to C2. At zero both borders are cleared, so the next member of that kind opens a new group at
  // the tail.
  if (s >= 0 && count_[s] > 0) {
    if (was_first && next) SetKindFirst(next, kind);
    else if (was_last && prev) SetKindLast(prev, kind);
  } else {
    SetKindFirst(nullptr, kind);
    SetKindLast(nullptr, kind);
  }
}

// Members.

CPrjMemberConfig::CPrjMemberConfig(CPrjConfig* config) { parent_ = config; }

CPrjConfig* CPrjMemberConfig::config() const { return static_cast<CPrjConfig*>(parent_); }

// The order matters: dependencies are released first, so that DropUnusedDependencies runs with
// this record's references gone. Without a configuration, releasing them is all that happens.
CPrjMemberConfig::~CPrjMemberConfig() {
  CPrjConfig* c = config();
  if (dependencies) {
    for (auto p = dependencies->GetHeadPosition(); p;)
      if (CPrjConfigItem* d = kzsys::PtrList<CPrjConfigItem>::GetNext(p)) d->Release();
    dependencies.reset();
  }
  if (!c) return;
  if (toolOption) c->RemoveMemberToolOptionData(static_cast<CPrjToolOptionList::Pos>(toolOption));
  if (configListPos) {
    ListPos p = configListPos;
    // Cleared before the call, so that code reached from RemoveConfigMember does not find the old
    // position in this record.
    configListPos = nullptr;
    c->RemoveConfigMember(p);
  } else if (IsCKind(kind) || kind == kKindAsm) {
    c->DropUnusedDependencies();
  }
}

CPrjMember::CPrjMember(ProjectContext* project, const std::string& path, int kind, int config_count)
    : CPrjMember(project, CPrjFilePath(path, project ? project->GetProjectDirText() : std::string(), 1, project), kind,
                 config_count) {}

CPrjMember::CPrjMember(ProjectContext* project, const CPrjFilePath& path, int kind, int config_count)
    : CPrjFileItem(project, path, kind),
      // The path's file name is the item's (both split off at the last "").
      output_name_(kzopt::PathNamePart(GetFileName())),
      store_(project ? project->GetMemberStore() : nullptr) {
  for (int i = 0; i < config_count; ++i) records_.push_back(nullptr);
}

CPrjMember::~CPrjMember() {
  // Each record leaves its configuration's lists while the slot is empty.
  for (int i = 0; i < records_.size(); ++i) {
    CPrjMemberConfig* r = records_[i];
    records_[i] = nullptr;
    DropRecord(r);
  }
}

void CPrjMember::RecordSlots::push_back(CPrjMemberConfig* r) {
  if (size_ == capacity_) {
    const int grown = capacity_ * 2;
    auto more = std::make_unique<CPrjMemberConfig*[]>(static_cast<size_t>(grown));
    // data() still has to mean the old storage here; the move into heap_ comes after the copy.
    std::copy(data(), data() + size_, more.get());
    heap_ = std::move(more);
    capacity_ = grown;
  }
  data()[size_++] = r;
}

// Moves the later slots one down and clears the vacated last one: A B C with erase(1) becomes A C.
// It neither checks the index nor destroys the record; RemoveConfigRecord does both first.
void CPrjMember::RecordSlots::erase(int i) {
  CPrjMemberConfig** d = data();
  std::copy(d + i + 1, d + size_, d + i);
  d[--size_] = nullptr;
}

// DropRecord chooses between pool and heap by store_, as this does, so store_ must not change
// during the member's life. If the constructor throws, the place goes back to the pool.
CPrjMemberConfig* CPrjMember::NewRecord(CPrjConfig* config) {
  if (!store_) return new CPrjMemberConfig(config);
  void* place = store_->records().Take();
  try {
    return new (place) CPrjMemberConfig(config);
  } catch (...) {
    store_->records().Give(place);
    throw;
  }
}

void CPrjMember::DropRecord(CPrjMemberConfig* r) {
  if (!r) return;
  if (!store_) {
    delete r;
    return;
  }
  r->~CPrjMemberConfig();
  store_->records().Give(r);
}

CPrjMemberConfig* CPrjMember::GetConfigRecord(int i) const {
  return i >= 0 && i < GetConfigRecordCount() ? records_[i] : nullptr;
}

// Fills or replaces an existing slot and adds none. The new record is in place before the old one
// is destroyed, so calls back from the old one's destructor find the new one.
int CPrjMember::AddConfigRecord(int i, CPrjConfig* config) {
  if (i < 0 || i >= GetConfigRecordCount()) return 0;
  CPrjMemberConfig* r = NewRecord(config);
  r->kind = kind_;
  CPrjMemberConfig* old = records_[i];
  records_[i] = r;
  DropRecord(old);
  return 1;
}

// Appends a record modelled on slot i and returns its index. Failure is -1, since 0 is a valid
// index. An empty source slot gives a linked record without dependencies.
int CPrjMember::CopyConfigRecord(int i, CPrjConfig* config) {
  if (i < 0 || i >= GetConfigRecordCount()) return -1;
  const CPrjMemberConfig* src = records_[i];
  CPrjMemberConfig* r = NewRecord(config);
  r->kind = kind_;
  r->linked = src ? src->linked : 1;
  records_.push_back(r);
  if (src && src->dependencies) {
    r->dependencies = std::make_unique<kzsys::PtrList<CPrjConfigItem>>();
    for (auto p = src->dependencies->GetHeadPosition(); p;) {
      CPrjConfigItem* d = kzsys::PtrList<CPrjConfigItem>::GetNext(p);
      if (!d) continue;
      // The source's items are not shared: each is looked up by its full path in the new
      // configuration, and one that is not found is left out.
      if (CPrjConfigItem* found = config->FindDependency(d->GetItemFullPath(), 1))
        r->dependencies->AddTail(found);
    }
  }
  return GetConfigRecordCount() - 1;
}

int CPrjMember::RemoveConfigRecord(int i) {
  if (i < 0 || i >= GetConfigRecordCount()) return 0;
  // The slot is emptied before the record goes, so that the configuration's
  // calls back into this member find no record, then the slot is removed.
  CPrjMemberConfig* r = records_[i];
  records_[i] = nullptr;
  DropRecord(r);
  records_.erase(i);
  return 1;
}

ListPos CPrjMember::GetConfigListPos(int i) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  return r ? r->configListPos : nullptr;
}

kzsys::PtrList<CPrjConfigItem>* CPrjMember::GetDependencyList(int i) {
  CPrjMemberConfig* r = GetConfigRecord(i);
  if (!r) return nullptr;
  if (!r->dependencies) r->dependencies = std::make_unique<kzsys::PtrList<CPrjConfigItem>>();
  return r->dependencies.get();
}

std::string CPrjMember::GetMemberOutputFile(CPrjConfig* config, int selector) {
  if (!config) return "";
  if (selector == 2) {
    if (kind_ == kKindC || kind_ == kKindAsm || kind_ == kKindCpp) return GetMemberObjectFile(config->GetObjDirPath(1));
    if (kind_ == kKindObj || kind_ == kKindRel || kind_ == kKindLib || kind_ == kKindKernelConfig)
      return GetItemFullPath();
    return "";
  }
  if (selector == 4) {
    // The configuration's index serves as the slot number here, so records must stand in the same
    // order as the configurations.
    if (!GetMemberToolOption(config->GetConfigIndex())) return "";
    if (IsCKind(kind_)) return config->GetOptDirPath(1) + output_name_ + ".opp";
    if (kind_ == kKindAsm) return config->GetOptDirPath(1) + output_name_ + ".ops";
  }
  return "";
}

std::string CPrjMember::GetMemberObjectFile(const std::string& obj_dir) {
  if (kind_ == kKindC || kind_ == kKindAsm || kind_ == kKindCpp) {
    std::string f;
    f.reserve(obj_dir.size() + output_name_.size() + 4);
    f.append(obj_dir).append(output_name_).append(".obj");
    return f;
  }
  if (kind_ == kKindObj || kind_ == kKindRel || kind_ == kKindLib || kind_ == kKindKernelConfig)
    return GetItemFullPath();
  return "";
}

// ext has three states. Null means a kind that is neither C nor assembler, and the result is
// empty. An empty string means another selector, and gives the path without an extension. For a C
// member with the output name main, selector 2 ends in main.tpi and selector 4 in main.oci.
std::string CPrjMember::GetMemberAnalysisFile(CPrjConfig* config, int selector) {
  if (!config) return "";
  const char* ext = nullptr;
  if (IsCKind(kind_)) ext = selector == 2 ? ".tpi" : selector == 4 ? ".oci" : "";
  else if (kind_ == kKindAsm) ext = selector == 2 ? ".tpi" : selector == 4 ? ".oai" : "";
  if (!ext) return "";
  return config->GetOptDirPath(0) + output_name_ + ext;
}

int CPrjMember::IsLinkedIn(int i) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  return r ? r->linked : 0;
}
void CPrjMember::SetLinkedIn(int i, int flag) {
  if (CPrjMemberConfig* r = GetConfigRecord(i)) r->linked = flag;
}
void CPrjMember::SetConfigListPos(int i, ListPos pos) {
  if (CPrjMemberConfig* r = GetConfigRecord(i)) r->configListPos = pos;
}
ListPos CPrjMember::GetMemberToolOption(int i) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  return r ? r->toolOption : nullptr;
}
void CPrjMember::SetMemberToolOption(int i, ListPos pos) {
  if (CPrjMemberConfig* r = GetConfigRecord(i)) r->toolOption = pos;
}
int CPrjMember::GetDependencyCount(int i) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  return r && r->dependencies ? r->dependencies->GetCount() : 0;
}
ListPos CPrjMember::GetFirstDependencyPosition(int i) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  return r && r->dependencies ? r->dependencies->GetHeadPosition() : nullptr;
}
CPrjConfigItem* CPrjMember::GetNextDependency(int i, ListPos& pos) const {
  const CPrjMemberConfig* r = GetConfigRecord(i);
  if (!r || !r->dependencies) {
    pos = nullptr;
    return nullptr;
  }
  auto p = static_cast<kzsys::PtrList<CPrjConfigItem>::Pos>(pos);
  CPrjConfigItem* d = kzsys::PtrList<CPrjConfigItem>::GetNext(p);
  pos = p;
  return d;
}

// Places and the store.

CPrjPlaces::CPrjPlaces(size_t size) {
  // Every place holds the free list's link and keeps the strictest alignment.
  constexpr size_t a = alignof(std::max_align_t);
  // Rounds up to a multiple of the alignment: with 16, a size of 100 gives 115 / 16 = 7, times 16
  // = 112. Places side by side in a block thus all start aligned.
  size_ = (std::max(size, sizeof(void*)) + a - 1) / a * a;
}

// Frees the blocks but runs no destructors of the objects in them, so those must be destroyed
// earlier.
CPrjPlaces::~CPrjPlaces() = default;

void* CPrjPlaces::Take() {
  if (free_) {
    void* p = free_;
    // The link is read before the place is handed out, because the new object overwrites it.
    free_ = *static_cast<void**>(p);
    return p;
  }
  if (blocks_.empty() || used_ == per_block_) {
    // Blocks grow from 16 places to 128: a small project stays small, and
    // a block stays small enough for the heap to reuse it after a project
    // closed (a block of its own mapping would be new pages each time). A
    // place is written by its object's constructor: no zeroing first.
    per_block_ = per_block_ ? std::min<size_t>(per_block_ * 2, 128) : 16;
    blocks_.emplace_back(new std::byte[size_ * per_block_]);
    used_ = 0;
  }
  return blocks_.back().get() + size_ * used_++;
}

// The link overwrites the first bytes of the place, so the object in it must already be destroyed,
// and a place may be given back only once.
void CPrjPlaces::Give(void* place) {
  if (!place) return;
  *static_cast<void**>(place) = free_;
  free_ = place;
}

CPrjMemberStore::CPrjMemberStore() : members_(sizeof(CPrjMember)), records_(sizeof(CPrjMemberConfig)) {}
CPrjMemberStore::~CPrjMemberStore() = default;

CPrjMember* CPrjMemberStore::MakeMember(ProjectContext* project, const CPrjFilePath& path, int kind,
                                        int config_count) {
  void* place = members_.Take();
  try {
    return new (place) CPrjMember(project, path, kind, config_count);
  } catch (...) {
    members_.Give(place);
    throw;
  }
}

CPrjMember* CPrjMemberStore::MakeMember(ProjectContext* project, const std::string& path, int kind,
                                        int config_count) {
  void* place = members_.Take();
  try {
    return new (place) CPrjMember(project, path, kind, config_count);
  } catch (...) {
    members_.Give(place);
    throw;
  }
}

// Only for members made by this store's MakeMember; one from CreateMember belongs to its
// unique_ptr. The member's destructor also hands records back to the store it works with, so that
// store must outlive it.
void CPrjMemberStore::DestroyMember(CPrjMember* member) {
  if (!member) return;
  member->~CPrjMember();
  members_.Give(member);
}

std::unique_ptr<CPrjFileItem> CreateMember(ProjectContext* project, const std::string& path, int kind,
                                           int user_folder, int config_count) {
  if (IsMemberKind(kind)) return std::make_unique<CPrjMember>(project, path, kind, config_count);
  if (kind == kKindFolder) return std::make_unique<CPrjFolder>(project, path, user_folder);
  return std::make_unique<CPrjFileItem>(project, path, kind);
}

CPrjConfigLink::CPrjConfigLink(CPrjConfig* target) : target_(target) {
  parent_ = target ? target->GetProject() : nullptr;
}

// Links are shared, not cloned: each one listed gets one more reference. target is emptied before
// source is read, so the two must be different lists.
int CopyConfigLinkList(ConfigLinkList& target, const ConfigLinkList& source) {
  target.RemoveAll();
  for (auto p = source.GetHeadPosition(); p;) {
    CPrjConfigLink* l = ConfigLinkList::GetNext(p);
    if (!l) continue;
    l->CountUp();
    target.AddTail(l);
  }
  return 1;
}

}  // namespace kzprj
