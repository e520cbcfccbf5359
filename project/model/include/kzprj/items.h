// Every file the model knows is a CPrjFileItem (members, headers, folders,
// the project's own file, dependency files, debug setup files, targets).
// Its owner stores the item's positions in its lists and its tree node in
// the item, so that removal never searches. Members (CPrjMember) add their
// output name and one record per configuration; CPrjMemberTable keeps a
// project's members grouped by kind; CPrjConfigLink is the counted record
// through which configurations of other projects refer to a configuration.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzprj/context.h"
#include "kzprj/kinds.h"
#include "kzprj/object.h"
#include "kzsys/ptrlist.h"

namespace kzprj {

class CPrjConfig;
class CPrjConfigItem;
class CPrjFolder;
class CPrjMember;

// A position in one of the model's lists (which list the owner knows).
using ListPos = void*;

class CPrjFileItem : public CPrjObject, public CPrjFilePath {
 public:
  CPrjFileItem() = default;
  // The base directory is the parent project's directory text; kinds 10, 15
  // and 19 never expand macros, the others expand them for the parent
  // project.
  CPrjFileItem(CPrjObject* parent, const std::string& path, int kind);
  CPrjFileItem(CPrjObject* parent, const std::string& path, int kind, const std::string& base);
  // An item of project at a path made for it (base, macro expansion and
  // what it resolved to are taken over as they are).
  CPrjFileItem(ProjectContext* project, const CPrjFilePath& path, int kind);
  // Copies the path (cache dropped), the kind and the owner fields; the
  // positions and the tree node start at 0.
  CPrjFileItem(const CPrjFileItem& other);
  CPrjFileItem& operator=(const CPrjFileItem&) = delete;
  ~CPrjFileItem() override;

  virtual std::string GetItemPathText();
  virtual std::string GetItemFullPath();
  virtual std::string GetItemDirText();
  // Hooks that only members answer.
  virtual std::string GetOutputName() const;
  virtual std::string GetMemberOutputFile(CPrjConfig* config, int selector);
  virtual std::string GetMemberAnalysisFile(CPrjConfig* config, int selector);
  virtual int IsLinkedIn(int index) const;
  virtual void SetLinkedIn(int index, int flag);
  virtual void SetConfigListPos(int index, ListPos pos);
  virtual ListPos GetMemberToolOption(int index) const;
  virtual void SetMemberToolOption(int index, ListPos pos);
  virtual int GetDependencyCount(int index) const;
  virtual ListPos GetFirstDependencyPosition(int index) const;
  virtual CPrjConfigItem* GetNextDependency(int index, ListPos& pos) const;

  const std::string& GetItemFileName() const { return GetFileName(); }
  void SetItemFileName(const std::string& n) { SetFileName(n); }
  void SetItemDirText(const std::string& t) { SetPathText(t); }
  std::string GetItemRelativePath(int expand) { return GetRelativeFilePath(expand); }
  int GetFileKind() const { return kind_; }
  void SetHashPos(ListPos p) { hash_pos_ = p; }
  ListPos GetHashPos() const { return hash_pos_; }
  void SetListPos(ListPos p) { list_pos_ = p; }
  ListPos GetListPos() const { return list_pos_; }
  void SetTreeItem(TreeItem t) { tree_item_ = t; }
  TreeItem GetTreeItem() const { return tree_item_; }
  // Where a project placed the item among its folders (folder null: the
  // top); the project keeps it, owner null while the item is placed nowhere.
  struct Placement {
    const void* owner = nullptr;
    CPrjFolder* folder = nullptr;
  };
  Placement& placement() { return placement_; }
  const Placement& placement() const { return placement_; }

 protected:
  int kind_ = kKindNone;
  ListPos hash_pos_ = nullptr, list_pos_ = nullptr;
  TreeItem tree_item_ = nullptr;
  Placement placement_;
};

// A folder of the project: its directory is its place among the project's
// folders, kept by the model itself (the enclosing folder, none at the
// top), not read from a window.
class CPrjFolder : public CPrjFileItem {
 public:
  CPrjFolder(CPrjObject* project, const std::string& path, int user_folder);
  std::string GetItemPathText() override;
  std::string GetItemFullPath() override;
  std::string GetItemDirText() override;
  int IsUserFolder() const { return user_folder_; }
  // Places the folder in the project inside parent (null: at the top).
  void SetFolderLink(CPrjFolder* parent);
  // Takes the folder out of the project's folders: it reports its stored
  // text again.
  void ClearFolderLink();
  bool IsPlaced() const { return placed_; }
  CPrjFolder* GetParentFolder() const { return parent_folder_; }

 private:
  int user_folder_;
  bool placed_ = false;
  CPrjFolder* parent_folder_ = nullptr;
};

// A dependency (include) file of a configuration, counted by the members
// whose dependency lists hold it.
class CPrjConfigItem : public CPrjFileItem {
 public:
  CPrjConfigItem(CPrjConfig* config, const std::string& path);
  CPrjConfigItem(const CPrjConfigItem& other);
  void AddRef() { ++ref_count_; }
  void Release() {
    if (ref_count_ > 0) --ref_count_;
  }
  int GetRefCount() const { return ref_count_; }
  int64_t GetModTime() const { return mod_time_; }
  void SetModTime(int64_t t) { mod_time_ = t; }

 private:
  int ref_count_ = 1;
  int64_t mod_time_ = 0;
};

// A project's members in one list, the members of one kind together.
class CPrjMemberTable {
 public:
  using List = kzsys::PtrList<CPrjFileItem>;
  using Pos = List::Pos;
  Pos GetKindFirst(int kind) const;
  Pos GetKindLast(int kind) const;
  void SetKindFirst(Pos p, int kind);
  void SetKindLast(Pos p, int kind);
  void CountUp(int kind);
  void CountDown(int kind);
  // 12 and 18 are the selectors of compiled and linked kinds.
  int GetKindCount(int kind) const;
  Pos AddToTable(CPrjFileItem* member);
  void RemoveFromTable(Pos p);
  const List& list() const { return list_; }

 private:
  static int slot(int kind);
  List list_;
  Pos first_[11] = {}, last_[11] = {};
  int count_[11] = {};
};

class CPrjMemberConfig : public CPrjObject {
 public:
  explicit CPrjMemberConfig(CPrjConfig* config);
  // Releases the dependencies, drops the member's own option record and
  // takes the member out of the configuration's member list.
  ~CPrjMemberConfig() override;
  CPrjConfig* config() const;

  ListPos configListPos = nullptr;
  int linked = 1;
  std::unique_ptr<kzsys::PtrList<CPrjConfigItem>> dependencies;
  ListPos toolOption = nullptr;
  int kind = kKindNone;  // the member's kind, for the configuration's clean-up
};

// Fixed-size places taken from blocks of growing size: a place keeps its
// address until it is given back, then the next Take reuses it; the blocks
// go with the object.
class CPrjPlaces {
 public:
  explicit CPrjPlaces(size_t size);
  ~CPrjPlaces();
  CPrjPlaces(const CPrjPlaces&) = delete;
  CPrjPlaces& operator=(const CPrjPlaces&) = delete;
  void* Take();
  void Give(void* place);

 private:
  size_t size_;
  size_t used_ = 0, per_block_ = 0;
  void* free_ = nullptr;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

// The storage of a project's members and of their per-configuration
// records, owned by the project: one allocation serves many of them, and
// a member or record removed leaves its place to the next one made. The
// project destroys its members before the store goes.
class CPrjMemberStore {
 public:
  CPrjMemberStore();
  ~CPrjMemberStore();
  CPrjMember* MakeMember(ProjectContext* project, const CPrjFilePath& path, int kind, int config_count);
  CPrjMember* MakeMember(ProjectContext* project, const std::string& path, int kind, int config_count);
  void DestroyMember(CPrjMember* member);
  CPrjPlaces& records() { return records_; }

 private:
  CPrjPlaces members_, records_;
};

class CPrjMember : public CPrjFileItem {
 public:
  CPrjMember(ProjectContext* project, const std::string& path, int kind, int config_count);
  // A member at a path made for project (its directory resolved already).
  CPrjMember(ProjectContext* project, const CPrjFilePath& path, int kind, int config_count);
  ~CPrjMember() override;

  void SetOutputName(const std::string& n) { output_name_ = n; }
  int GetConfigRecordCount() const { return static_cast<int>(records_.size()); }
  CPrjMemberConfig* GetConfigRecord(int index) const;
  int AddConfigRecord(int index, CPrjConfig* config);
  // Appends a copy of the record at index for config; the new slot's index,
  // -1 on failure.
  int CopyConfigRecord(int index, CPrjConfig* config);
  int RemoveConfigRecord(int index);
  // Appends an empty slot (a configuration added to the project).
  void AddConfigSlot() { records_.push_back(nullptr); }
  ListPos GetConfigListPos(int index) const;
  kzsys::PtrList<CPrjConfigItem>* GetDependencyList(int index);

  std::string GetOutputName() const override { return output_name_; }
  const std::string& GetOutputNameText() const { return output_name_; }
  std::string GetMemberOutputFile(CPrjConfig* config, int selector) override;
  // GetMemberOutputFile(config, 2) with the configuration's object folder
  // (GetObjDirPath(1)) given, for lists that name every member's object.
  std::string GetMemberObjectFile(const std::string& obj_dir);
  std::string GetMemberAnalysisFile(CPrjConfig* config, int selector) override;
  int IsLinkedIn(int index) const override;
  void SetLinkedIn(int index, int flag) override;
  void SetConfigListPos(int index, ListPos pos) override;
  ListPos GetMemberToolOption(int index) const override;
  void SetMemberToolOption(int index, ListPos pos) override;
  int GetDependencyCount(int index) const override;
  ListPos GetFirstDependencyPosition(int index) const override;
  CPrjConfigItem* GetNextDependency(int index, ListPos& pos) const override;

 private:
  // One slot per configuration, the first two inside the member.
  class RecordSlots {
   public:
    RecordSlots() = default;
    RecordSlots(const RecordSlots&) = delete;
    RecordSlots& operator=(const RecordSlots&) = delete;
    int size() const { return size_; }
    CPrjMemberConfig*& operator[](int i) { return data()[i]; }
    CPrjMemberConfig* operator[](int i) const { return data()[i]; }
    void push_back(CPrjMemberConfig* r);
    // Takes slot i out, the later ones moving down.
    void erase(int i);

   private:
    CPrjMemberConfig** data() { return heap_ ? heap_.get() : inline_; }
    CPrjMemberConfig* const* data() const { return heap_ ? heap_.get() : inline_; }
    CPrjMemberConfig* inline_[2] = {};
    std::unique_ptr<CPrjMemberConfig*[]> heap_;
    int size_ = 0, capacity_ = 2;
  };
  CPrjMemberConfig* NewRecord(CPrjConfig* config);
  void DropRecord(CPrjMemberConfig* r);

  std::string output_name_;
  // The project's store of records (null: records of their own).
  CPrjMemberStore* store_;
  RecordSlots records_;
};

// CreateMember: a member for kinds 1 to 5, 8, 11 and 14, a folder for 17,
// a plain item for any other kind.
std::unique_ptr<CPrjFileItem> CreateMember(ProjectContext* project, const std::string& path, int kind,
                                           int user_folder, int config_count);

class CPrjConfigLink : public CPrjObject {
 public:
  explicit CPrjConfigLink(CPrjConfig* target);
  CPrjConfig* GetTarget() const { return target_; }
  void ClearTarget() { target_ = nullptr; }
  void CountUp() { ++use_count_; }
  void CountDown() { --use_count_; }
  int GetUseCount() const { return use_count_; }

 private:
  CPrjConfig* target_;
  int use_count_ = 0;
};

using ConfigLinkList = kzsys::PtrList<CPrjConfigLink>;
// Empties target, then appends every record of source, counted up.
int CopyConfigLinkList(ConfigLinkList& target, const ConfigLinkList& source);

// Nonzero when the two texts differ (case-sensitive).
inline int IsDifferentText(const std::string& a, const std::string& b) { return a != b; }

}  // namespace kzprj
