// A configuration of a project: one way of building it, with its own
// directories (option files, objects, lists, target), CPU and chip settings,
// tool option sets, the members that take part in its build, their
// dependency files, its debug setup files and its links to configurations of
// sub-projects. Three layers: the settings, the tool option sets, and the
// member, dependency and link lists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzprj/items.h"
#include "kzsys/ptrlist.h"

namespace kzopt {
class CTolOpt;
class CTolOptLnk;
struct LinkerArea;
}

namespace kzprj {

class CPrjConfig;
class OptionFileBatch;

// One field of the chip's line in the chip-list CSV file.
class CPrjChipInfo : public CPrjObject {
 public:
  explicit CPrjChipInfo(std::string t = {}) : text(std::move(t)) {}
  CPrjChipInfo(const CPrjChipInfo& o) : CPrjObject(o), text(o.text), changed(o.changed) {}
  CPrjChipInfo& operator=(const CPrjChipInfo& o) = default;
  // 1 when the text differs (ignoring case) and was stored.
  int SetChipInfoText(const std::string& t);
  std::string text;
  int changed = 0;
};
using ChipInfoList = std::vector<CPrjChipInfo>;

// The tool option texts of one tool for the configuration (no member) or
// for one member.
class CPrjToolOptionData : public CPrjObject {
 public:
  CPrjToolOptionData() = default;
  CPrjToolOptionData(CPrjConfig* owner, CPrjFileItem* member, int tool, std::string option, std::string extra);
  // A copy for a new owner, stamped now.
  CPrjToolOptionData(const CPrjToolOptionData& source, CPrjConfig* owner);
  CPrjConfig* ownerConfig = nullptr;
  CPrjFileItem* member = nullptr;
  int tool = -1;
  std::string optionText, extraText;
  int64_t updateTime = -1;
};

// The records of a configuration, the records of one tool together: the
// tool's common record at its run start, its member records behind it.
class CPrjToolOptionList {
 public:
  using List = kzsys::PtrList<CPrjToolOptionData>;
  using Pos = List::Pos;
  CPrjToolOptionList() = default;
  CPrjToolOptionList(const CPrjToolOptionList&) = delete;
  CPrjToolOptionList& operator=(const CPrjToolOptionList&) = delete;
  ~CPrjToolOptionList();  // destroys the records
  Pos GetToolRunStart(int tool) const;
  void SetToolRunStart(Pos p, int tool);
  Pos InsertToolOptionData(CPrjToolOptionData* record);
  Pos AddTail(CPrjToolOptionData* record) { return list_.AddTail(record); }
  CPrjToolOptionData* RemoveAt(Pos p) { return list_.RemoveAt(p); }
  // Destroys every record.
  void Clear();
  const List& list() const { return list_; }
  // Copies every record of source for owner, members' positions stored.
  int CopyToolOptionSets(const CPrjToolOptionList* source, CPrjConfig* owner);

 private:
  List list_;
  Pos run_start_[6] = {};
};

// The configuration's settings and their accessors.
class CPrjConfigSettings : public CPrjObject {
 public:
  ~CPrjConfigSettings() override;
  // The owner as a project; worked out once for each owner (asked for
  // several times for every member a configuration takes in).
  ProjectContext* GetProject() const;
  void MarkProjectModified();
  int GetConfigIndex() const { return configIndex; }
  void SetConfigIndex(int i) { configIndex = i; }

  // With short_flag 1, "" for a single-configuration project.
  std::string GetConfigName(int short_flag) const;
  void SetConfigName(const std::string& n);
  std::string GetReferencedFileName() const;
  void SetTargetFileName(const std::string& n);
  std::string GetReferencedFileDir(int full);
  void SetTargetDir(const std::string& t);
  CPrjFileItem* GetTargetItem() const { return targetItem.get(); }
  const std::string& GetCpuName() const { return cpuName; }
  void SetCpuName(const std::string& n);
  int GetConvert() const { return convert; }
  void SetConvert(int v);
  int GetConvertKind() const { return convertKind; }
  void SetConvertKind(int v);
  std::string GetConfigDirPath(int full);
  void SetConfigDirPath(const std::string& t);
  // Deletes a file the configuration derived (an object, a list, a target)
  // named by a Windows text: exactly that file, and only when it lies below
  // the project folder or the configuration's folder (a file named
  // elsewhere stays). 0 when it was refused and reported (report set).
  int DeleteDerivedFile(const std::string& path, int report);
  std::string GetObjDirPath(int full);
  void SetObjDirPath(const std::string& t);
  std::string GetLstDirPath(int full);
  void SetLstDirPath(const std::string& t);
  std::string GetOptDirPath(int full);
  // 1 when the directory can be entered; else message 8046 and "".
  int SetOptDirPath(const std::string& t);
  int GetConfigNumber() const { return kernelMode; }
  void SetConfigNumber(int v);
  int GetBuildFlag() const { return buildFlag; }
  void SetBuildFlag(int v) { buildFlag = v; }
  int32_t GetAbi() const { return abi; }
  const int32_t* GetAbiRef() const { return &abi; }
  void SetAbi(int32_t v);
  // The chip-list CSV path: full, or relative to the tool root.
  std::string GetCsvFile(int full);
  void SetCsvFile(const std::string& path);
  int GetCsvInToolRoot() const { return csvInToolRoot; }
  const std::string& GetCsvDirText() const { return csvFile.GetPathText(); }
  const std::string& GetCsvFileName() const { return csvFile.GetFileName(); }

  // Debug setup files.
  using SupList = kzsys::PtrList<CPrjFileItem>;
  int GetSupFileCount() const { return supFiles ? supFiles->GetCount() : 0; }
  ListPos GetFirstSupFilePosition() const { return supFiles ? supFiles->GetHeadPosition() : nullptr; }
  CPrjFileItem* GetNextSupFile(ListPos& p) const;
  ListPos AddSupFile(const std::string& path);
  ListPos AddSupFileItem(CPrjFileItem* item);
  // Removes and destroys the item; the current file is cleared with it.
  int RemoveSupFile(CPrjFileItem* item);
  void ClearSupFileList();
  CPrjFileItem* FindSupFile(const std::string& path) const;
  CPrjFileItem* GetCurrentSupfile() const { return currentSupFile; }
  void SetCurrentSupfile(CPrjFileItem* item);

  const std::string& GetAliasFile() const { return aliasFile; }
  void SetAliasFile(const std::string& t);
  const std::string& GetCpuRunMode() const { return cpuRunMode; }
  void SetCpuRunMode(const std::string& t);
  const std::string& GetCpuRunInfo() const { return cpuRunInfo; }
  void SetCpuRunInfo(const std::string& t) { cpuRunInfo = t; }
  // The MCU page's working copy of the run information (not stored).
  const std::string& GetCpuRunInfoEdit() const { return cpuRunInfoEdit; }
  void SetCpuRunInfoEdit(const std::string& t) { cpuRunInfoEdit = t; }
  int GetBusMode() const { return busMode; }
  void SetBusMode(int v);
  int GetModePin() const { return modePin; }
  void SetModePin(int v);
  int GetBusWidth() const { return busWidth; }
  void SetBusWidth(int v);

  // Chip information.
  ChipInfoList& GetChipInfoList() { return chipInfo; }
  ChipInfoList& GetWorkChipInfoList() { return chipInfoWork; }
  // 1 when the chip's line was found and list replaced by its fields.
  static int LoadChipInfo(ChipInfoList& list, const std::string& csv_path, const std::string& chip);
  void ReloadWorkChipInfo(const char* chip);
  int LoadWorkChipInfo(const std::string& csv_path, const std::string& chip);
  void CommitWorkChipInfo();
  void CopyWorkChipInfoTo(ChipInfoList& list) const { list = chipInfoWork; }
  void SetWorkChipInfoText(const std::string& t, int index);
  void SetChipInfoTextAt(const std::string& t, int index);
  static int CopyChipInfoList(ChipInfoList& target, const ChipInfoList& source);

 protected:
  CPrjConfigSettings();
  // Makes a directory path text from a configuration name: "NAME\" or "".
  std::string short_dir() const;

  std::string name;
  int configIndex = -1;
  // GetProject's answer and the owner it was worked out for.
  mutable const CPrjObject* projectOwner_ = nullptr;
  mutable ProjectContext* projectOfOwner_ = nullptr;
  std::unique_ptr<CPrjFileItem> targetItem;
  std::string cpuName;
  int convert = 0, convertKind = 0;
  CPrjPath configDir, objDir, lstDir, optDir;
  int kernelMode = 1, buildFlag = 1;
  CPrjFilePath csvFile;
  int csvInToolRoot = 1;
  int32_t abi = 0;
  std::unique_ptr<SupList> supFiles;
  CPrjFileItem* currentSupFile = nullptr;
  std::string aliasFile, cpuRunMode, cpuRunInfo, cpuRunInfoEdit;
  int busMode = 0, modePin = 0, busWidth = 0;
  ChipInfoList chipInfo, chipInfoWork;
};

// The tool option sets.
class CPrjConfigOptions : public CPrjConfigSettings {
 public:
  using Pos = CPrjToolOptionList::Pos;
  ~CPrjConfigOptions() override;
  CPrjToolOptionList* GetToolOptionList() const { return toolOptionSets.get(); }

  int AddDefaultToolOptionData(int tool);
  // time -1 stamps now. The record's position, 0 on failure.
  Pos SetToolOptionData(CPrjFileItem* member, const std::string& option, int tool, const std::string& extra,
                        int64_t time);
  int GetToolOptionTexts(CPrjFileItem* member, int tool, std::string& option, std::string& extra) const;
  CPrjToolOptionData* FindToolOptionData(CPrjFileItem* member, int tool) const;
  CPrjToolOptionData* FindToolOptionDataPosition(CPrjFileItem* member, int tool, Pos& out) const;
  int RemoveMemberToolOptionData(Pos p);
  Pos GetFirstToolOptionPosition(int tool) const;
  static CPrjToolOptionData* GetNextToolOptionData(Pos& p);
  int64_t GetToolOptionTime(CPrjFileItem* member, int tool) const;
  void SetOptionUpdateTime(int scope, int tool, CPrjFileItem* member);
  std::unique_ptr<kzopt::CTolOpt> PrepareToolOption(int tool, CPrjFileItem* member, int load);
  void ApplyToolOption(kzopt::CTolOpt* object, CPrjFileItem* member, int tool);
  void RefreshToolOptionData(int scope, int stamp_now, int tool);
  int GetToolOptionItemText(kzopt::CTolOpt* object, CPrjFileItem* member, int tool, int item, std::string& out);
  // 1 and the expanded file name of the template kind, else 0 and "".
  int GetToolFileName(kzopt::CTolOpt* object, CPrjFileItem* member, std::string& out, int kind);
  std::string BuildOptionFileText(kzopt::CTolOpt* object, CPrjFileItem* member, int a, int b, int c);
  // The option file's text as written (native paths), its lists shared
  // through the batch.
  std::string NativeOptionFile(kzopt::CTolOpt* object, CPrjFileItem* member, const OptionFileBatch& batch);
  // 0, or -1 when a file name cannot be formed.
  int WriteToolOptionFiles(int scope, int tool, CPrjFileItem* member);
  // Deletes the tool's option files named for this project and its members.
  void DeleteToolOptionFiles(int tool);
  void FormatToolOptionTitle(std::string& out, int tool) const;

  // Default tool options of the family (with the automatic ROM/RAM areas).
  int SetDefaultToolOptions();
  int SetDefaultToolOption(int tool);

  // Tool runs and build file names. Names and command lines are accepted
  // when their length n after expansion is 0 < n < size.
  int PrepareToolRun(CPrjFileItem* member, int tool, std::string& command, int size, std::string& output_name,
                     int write_always);
  int PrepareDependencyRun(CPrjFileItem* member, int tool, std::string& command, int size);
  int GetToolListFileName(kzopt::CTolOpt* object, CPrjFileItem* member, std::string& out, int size, int list_kind);
  int GetMemberListFileName(CPrjFileItem* member, std::string& out, int size);
  void CollectListFileNames(CPrjFileItem* item, int kind, std::vector<std::string>& out);
  void CollectConverterFileNames(std::vector<std::string>& out);

  // Single option edits: prepare the set, change one option, apply it
  // (stored with a fresh time, option data file rewritten), notify kind 3
  // when asked. 1 done, 0 refused.
  int SetItronOption(CPrjFileItem* member, int on, int notify);
  int SetMemoryModelOption(CPrjFileItem* member, int model, int notify);
  int SetIncludeList(CPrjFileItem* member, int tool, const std::string& text, int notify, int mode);
  int MoveIncludeEntryBefore(CPrjFileItem* member, int tool, const std::string& reference,
                             const std::string& directory, int notify);
  int RemoveIncludeEntry(const std::string& directory, int notify, kzopt::CTolOpt* object, CPrjFileItem* member,
                         int tool);
  int SetSectionArea(const std::string& address, const std::string& sections, int notify);
  int DeleteSectionArea(const std::string& sections, int notify);
  int SetRomArea(const kzopt::LinkerArea& area, int notify);
  int SetRamArea(const kzopt::LinkerArea& area, int notify);
  int SetMapList(int value, int notify);
  int SetEntryPoint(const std::string& text, int notify);
  int SetAutoLocate(int value, int notify);
  // The register-bank sequence over one pending linker object.
  int NewRegisterBank(int count);
  static int SetRegisterBank(int index, int used);
  // banks (when given) receives the committed register bank text.
  int FreeRegisterBank(int count, int notify, std::string* banks = nullptr);
  int RemoveLinkerFileEntries(kzopt::CTolOptLnk* object, const std::string& name, int mode);
  int RenameLinkerFileEntries(kzopt::CTolOptLnk* object, const std::string& old_name, const std::string& new_name);

 protected:
  CPrjConfigOptions() = default;
  std::unique_ptr<CPrjToolOptionList> toolOptionSets;
};

class CPrjConfig : public CPrjConfigOptions {
 public:
  using MemberList = kzsys::PtrList<CPrjMember>;
  using DependencyList = kzsys::PtrList<CPrjConfigItem>;
  CPrjConfig();
  ~CPrjConfig() override;
  CPrjConfig(const CPrjConfig&) = delete;
  CPrjConfig& operator=(const CPrjConfig&) = delete;

  int InitNewConfig(ProjectContext* project, const std::string& name);
  int InitCopyOfConfig(CPrjConfig* source, const std::string& name);
  int SetupNewProjectConfig(const std::string& project_dir, const std::string& project_file,
                            const std::string& target, const std::string& cpu, const std::string& csv,
                            int32_t abi);
  void SetListPosition(ListPos p) { listPos = p; }
  ListPos GetListPosition() const { return listPos; }

  // Members.
  ListPos AddConfigMember(CPrjMember* member);
  ListPos MoveConfigMemberToHead(CPrjMember* member);
  ListPos InsertConfigMemberAfter(ListPos pos, CPrjMember* member);
  // Puts the given members (each already listed here) at the head of the
  // list in that order; the others follow in their order. 1, or 0 when one
  // is not listed (then nothing moves).
  int ReorderLinkMembers(const std::vector<CPrjMember*>& order);
  int RemoveConfigMember(ListPos pos);
  CPrjMember* FindConfigMemberByPath(const std::string& path) const;
  int GetConfigMemberCount() const { return members ? members->GetCount() : 0; }
  ListPos GetFirstConfigMemberPosition() const { return members ? members->GetHeadPosition() : nullptr; }
  static CPrjMember* GetNextConfigMember(ListPos& p);

  // Dependency items.
  int UpdateMemberDependencies(CPrjMember* member, std::vector<std::string>& paths, int full);
  CPrjConfigItem* FindDependency(const std::string& path, int full) const;
  CPrjConfigItem* FindDependencyByName(const std::string& path) const;
  void RefreshDependencyTimes();
  // Drops every dependency item that no member record holds any more.
  void DropUnusedDependencies();
  int GetDependencyItemCount() const { return dependencies ? dependencies->GetCount() : 0; }
  ListPos GetFirstDependencyItemPosition() const {
    return dependencies ? dependencies->GetHeadPosition() : nullptr;
  }
  static CPrjConfigItem* GetNextDependencyItem(ListPos& p);

  // Sub-project links.
  CPrjConfigLink* GetOwnLink() const { return ownLink; }
  int AddSubProjectLink(CPrjConfig* sub);
  CPrjConfigLink* FindSubProjectLink(ProjectContext* sub, ListPos& pos) const;
  CPrjConfig* GetLinkedConfig(ProjectContext* sub) const;
  int UnlinkSubProject(ProjectContext* sub);
  ListPos GetFirstConfigLinkPosition() const {
    return subProjectLinks ? subProjectLinks->GetHeadPosition() : nullptr;
  }
  static CPrjConfigLink* GetNextConfigLink(ListPos& p);
  static void ReleaseConfigLink(CPrjConfigLink* link);

  int ShowConfigInProjectWindow();

  // The automatic ROM and RAM areas of the linker options.
  int FormatInternalRomArea(int& counter, std::string& out);
  int FormatInternalRamArea(int& counter, std::string& out);
  int SetAutoRomRamAreaLines(int notify, kzopt::CTolOptLnk* object);
  int SetCheckLocate(int value, int notify, kzopt::CTolOptLnk* object);
  int UpdateCheckRora(int notify, kzopt::CTolOptLnk* object);
  int ApplyAutoRomRamAreas(int notify, kzopt::CTolOptLnk* object);

  CPrjMember* incEnumMember = nullptr;

 private:
  // The directory D + S + sub created; text S + sub set by set (message 8318
  // when the creation failed).
  void make_sub_dir(const std::string& d, const std::string& s, const char* sub, CPrjPath& path);
  // Drops a dependency item whose count fell below 1.
  void drop_dependency(CPrjConfigItem* item);
  bool is_active() const;
  CPrjFileItem* header_member(const std::string& full_path) const;
  int add_setup_file(const std::string& path);
  void write_all_option_files();
  template <class F>
  int with_linker(int notify, kzopt::CTolOptLnk* object, F&& f);

  ListPos listPos = nullptr;
  bool destroying_ = false;
  std::unique_ptr<MemberList> members;
  std::unique_ptr<DependencyList> dependencies;
  kzsys::StringHashTable<CPrjConfigItem> dependencyTable;
  CPrjConfigLink* ownLink = nullptr;
  std::unique_ptr<ConfigLinkList> subProjectLinks;
};

// The chip reads of the manager shell. config null: the active project's
// active configuration.
std::string ReadChipCsvLine(const std::string& csv_path, const std::string& chip);
// The manager's chip-line reader (native path, chip name) in place of the
// model's own; null restores the model's. The previous reader is returned.
using ChipLineReader = std::string (*)(const std::string& native_path, const std::string& chip);
ChipLineReader SetChipLineReader(ChipLineReader reader);
int GetChipInfoText(int item, std::string& out, CPrjConfig* config);
int GetInternalRomArea(int& counter, uint32_t& start, uint32_t& end, CPrjConfig* config);
int GetInternalRamArea(int& counter, uint32_t& start, uint32_t& end, CPrjConfig* config);
// Value k (from 0) of a colon-separated item text.
std::string ChipInfoField(const std::string& item, int k);

// The tool root as a path text ending with "\" (KVTOOL, else the
// program's tool root).
std::string ToolRootText();
// Whether the path (stored or native) lies in a tool root that the stored
// paths cannot hold; that root is then named once (message 8995), and no
// file below it is reported on its own.
bool InRefusedToolRoot(const std::string& path);
// The relative family library directory ("Lib\604\") and CPU information
// directory ("Lib\604\cpu_info\"), and the default chip-list name.
std::string RelativeFamilyLibDir();
std::string RelativeCpuInfoDir();
std::string DefaultChipListName();

// The family's default CPU run mode text.
std::string DefaultCpuRunMode();
// Deletes one file; 0 after message 8054 in the output window when access
// is refused. A missing file is no error.
int RemoveFileReported(const std::string& path);

// The tool names of messages ("Compiler" ... "Debug").
const char* ToolTitle(int tool);

}  // namespace kzprj
