// The C++ class model: every class of the loaded databases with its
// definition place, bases and derived classes, data members, member
// functions, friends and usages, and a table of the defined functions that
// names the function around a usage. Built in one scan over the databases
// right after they are loaded (through ClassModelHooks), read-only for the
// views afterwards except for the overload marks of the first member export.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzanalyser/model.h"

namespace kzanalyser {

class NamespaceModel;

struct ClassSourceLoc {
  int16_t kind = 0;  // kind 1 is the one the exports show
  std::string file;
  uint32_t line = 0;
  int32_t function_id = 0;
};

struct ClassNode;

struct ClassBaseLink {
  ClassNode* base = nullptr;
  uint8_t access = 0;       // 0 public, 1 private, else protected
  uint8_t non_virtual = 0;  // 0: a virtual base
};

struct DataMemberEntry {
  std::string name, type_text;
  uint8_t access = 0;
  std::vector<ClassSourceLoc> locations;  // the reverse of the record's order
};

struct MemberFunctionEntry {
  std::string bare_name;
  uint8_t access = 0;
  uint8_t attributes = 0;  // 1 Virtual, 2 Static, 4 Pure, 8 Const, 16 Inline, 32 OverLoaded, 64 OverRidden
  uint8_t special = 0;     // 1 constructor ... 7 conversion function
  std::vector<ClassSourceLoc> locations;
  std::optional<std::string> full_name;  // the demangled text of a mangled name
};

struct ClassFriendEntry {
  uint8_t kind = 0;  // 1 class, 2 or 3 function
  std::string name, second;
};

struct ClassNode {
  struct Key {
    uint16_t key;
    std::string primary_file;
  };
  uint32_t id = 0;
  std::vector<Key> keys;  // one per database that holds the class
  std::string name;       // the display name after the build
  std::string definition_file;
  uint32_t line = 0;
  uint8_t level = 0;
  uint8_t non_abstract = 0;
  uint8_t hidden = 0;
  std::optional<std::string> disambiguated;
  std::vector<ClassNode*> derived;
  std::vector<ClassBaseLink> bases;
  std::vector<DataMemberEntry> data_members;
  std::vector<MemberFunctionEntry> member_functions;
  std::vector<std::vector<ClassSourceLoc>> usages;  // the locations of each usage
  std::vector<ClassFriendEntry> friends;
  int16_t created_in_pass = 0;
  int16_t overloads_pending = 2;
  int16_t template_flag = 0;
};

// The file tables of the databases scanned so far (one per database, each
// active while its database is scanned): file ids to names.
class AnaFileTables {
 public:
  struct Entry {
    uint32_t id;
    std::string name;
  };
  // A table from a file-table item's sub-items (kind 16 primary, 17
  // included), made active.
  void Add(std::string_view item);
  // Of the active table: id 0 its primary entry (the last kind-16 one),
  // another id the last included entry of that id; null when none.
  const Entry* Find(uint32_t id) const;
  void EndPass();
  void Clear() { tables_.clear(); }

 private:
  struct Table {
    std::vector<Entry> primary, included;  // in item order
    bool active = true;
  };
  std::vector<Table> tables_;  // in the order made
};

// Rows handed to the views; a null text is an empty optional.
struct ClassSummaryRecord {
  uint32_t id = 0;
  uint8_t level = 0, hidden = 0, non_abstract = 0;
  std::vector<uint32_t> base_ids, derived_ids;  // in base and derived order
  int16_t template_flag = 0;
  uint32_t line = 0;
};
struct FriendRow {
  std::string name;
  std::optional<std::string> kind;  // "Class", "Function" or null
  std::string second;
};
struct BaseRow {
  std::string name, access, kind, file;
  uint8_t level = 0;
};
struct ClassInfo {
  std::string file, abstract_text;
};
struct DataMemberRow {
  std::string name, type_text, access;
  std::optional<std::string> file;
  std::string class_file;
  uint32_t line = 0;
};
struct MemberFunctionRow {
  std::string name, access, attributes, special;
  std::optional<std::string> file;
  std::string class_file;
  uint32_t line = 0;
};
struct UsageFileRow {
  std::string file;
  int32_t count = 0;
  int32_t magic = 0;  // the file starts with 0x7F 0x0A
};
struct UsageSiteRow {
  std::string text;
  uint32_t line = 0;
};

const char* AccessText(uint8_t access);
std::string MemberAttributeText(uint8_t bits);
const char* SpecialKindText(uint8_t kind);
// The bare name: up to the first "::" dropped, then the parameter list
// from the "(" matching the last ")" on.
std::string StripQualifierAndParameters(std::string_view name);

class ClassModel {
 public:
  ClassModel() = default;
  ClassModel(const ClassModel&) = delete;
  ClassModel& operator=(const ClassModel&) = delete;

  // The namespace model the scan feeds (none: namespaces are not kept).
  void SetNamespaceModel(NamespaceModel* ns) { namespaces_ = ns; }
  NamespaceModel* namespace_model() const { return namespaces_; }

  void Clear();
  // Scans every database in list order; 0, or -1 when a step failed (the
  // scan stops there and what was built stays).
  int BuildClassModels(const std::vector<std::unique_ptr<AnaFileEntry>>& files);
  int last_build_result() const { return last_build_; }

  size_t GetClassCount() const { return classes_.size(); }
  const std::vector<std::unique_ptr<ClassNode>>& classes() const { return classes_; }
  ClassNode* FindClassById(uint32_t number) const;
  ClassNode* FindClassByKey(uint16_t key, std::string_view primary_file, bool any_pass) const;
  ClassNode* FindClassByName(std::string_view name, std::string_view primary_file) const;
  const std::string* FindFunctionName(int32_t function_id, std::string_view file) const;

  std::vector<ClassSummaryRecord> ExportClasses() const;
  std::vector<FriendRow> ExportFriends(uint32_t id) const;
  std::vector<BaseRow> ExportBases(uint32_t id) const;
  ClassInfo GetClassInfo(uint32_t id) const;
  std::vector<DataMemberRow> ExportDataMembers(uint32_t id) const;
  // Marks the overloads first, once per class.
  std::vector<MemberFunctionRow> ExportMemberFunctions(uint32_t id);
  size_t GetUsageFileCount(uint32_t id) const;
  std::vector<UsageFileRow> ExportUsageFiles(uint32_t id) const;
  std::vector<UsageSiteRow> ExportUsagesInFile(std::string_view file, uint32_t id) const;
  // The name of the class FindClassByKey finds for the key and primary
  // file in any pass; empty when none.
  std::string CopyClassNameByKey(uint16_t key, std::string_view primary_file) const;
  std::string DupPrimaryFileName(uint32_t id) const;

 private:
  struct FunctionTableEntry {
    int32_t id;
    std::string name, file;
  };
  struct MemberRecord;

  int ScanDatabase(const AnaFileEntry& file);
  const AnaFileTables::Entry* FindFileEntry(uint32_t id) const { return tables_.Find(id); }
  int AddClass(std::string_view sub, int16_t sub_kind);
  int AddMember(const MemberRecord& m);
  int AddUsage(const MemberRecord& m, ClassNode* cls);
  int Locations(const MemberRecord& m, std::vector<ClassSourceLoc>& out) const;
  int AddFunctionTableEntry(const AnaFileEntry& file, std::string_view sub);
  ClassNode* FindSameClass(const std::string& name, const std::string& file, uint32_t line,
                           std::optional<std::string>& d);

  std::vector<std::unique_ptr<ClassNode>> classes_;
  std::vector<FunctionTableEntry> functions_;  // in the order made; the newest is searched first
  AnaFileTables tables_;
  uint32_t next_id_ = 0;
  int last_build_ = 0;
  NamespaceModel* namespaces_ = nullptr;
};

// The loader's class hooks over a class model: the rebuild after a load
// and the class names of member functions.
class ClassModelLoaderHooks : public ClassModelHooks {
 public:
  explicit ClassModelLoaderHooks(ClassModel& model) : model_(model) {}
  void Rebuild(const std::vector<std::unique_ptr<AnaFileEntry>>& files) override;
  std::string ClassName(int16_t class_id, std::string_view main_file) override;

 private:
  ClassModel& model_;
};

}  // namespace kzanalyser
