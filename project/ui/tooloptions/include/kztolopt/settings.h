// The tool option dialog's model (no widgets): the snapshot of the
// workspace's settings in nodes of its own (projects, configurations,
// members), the configuration combo's entries, the targets that the tree
// selection gives and their kinds, the transfer between the page records
// and the nodes of every target (commit, load), the write-back of OK and
// Apply with the work owed at close, the display expansion of %(...)
// macros and the copy keys between configurations. The dialog (widgets)
// is a view over it; what it asks of the user and of the IDE goes through
// Host, what it writes into the project model through ProjectCalls.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kztolopt/records.h"

namespace kzopt {
class CTolOpt;
}
namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
class CPrjFolder;
class CPrjProject;
class CPrjWorkspace;
}  // namespace kzprj

namespace kztolopt {

// The kind bits of tree items.
enum TargetKind : uint32_t { kKindProject = 1, kKindFolder = 2, kKindC = 4, kKindCpp = 8, kKindAsm = 16,
                             kKindObject = 32, kKindLibrary = 64, kKindRelocatable = 128, kKindMember8 = 256 };
// The image of a member of a file kind in a state (0 plain, 1 own options,
// 2 excluded, 3 excluded with own options); -1 for a kind without one.
int GetMemberImage(int file_kind, int state);
// The kind bit an image stands for (0 none).
uint32_t GetTargetKind(int image);
// The pages shown for a kind mask, in sheet order.
std::vector<int> PagesForMask(uint32_t mask);

struct GeneralSettings {
  enum : uint32_t { kTargetName = 1, kTargetDir = 2, kObjectDir = 4, kListDir = 8, kConverter = 32, kCallInterface = 64 };
  uint32_t changed = 0;
  std::string targetName, targetDir, objectDir, listDir, configDir;
  int32_t converter = 0, callInterface = 0;
};
struct McuSettings {
  enum : uint32_t { kCpu = 1, kRunInfo = 2, kBus = 4, kChipInfo = 8, kModePin = 16, kCsvFile = 32 };
  uint32_t changed = 0;
  std::string cpuName;
  int32_t busMode = 0, busWidth = 0, modePin = 0;
  int markSetupFiles = 0;
  std::string csvFile;
};
struct ToolOptionSet {
  uint32_t changed = 0;  // 1 asm, 2 compiler, 4 linker, 8 librarian, 16 converter, 32 debug
  std::unique_ptr<kzopt::CTolOpt> objects[6];  // by tool index
};
struct DebugSettings {
  enum : uint32_t { kAlias = 1, kRegistered = 2, kCurrent = 4 };
  uint32_t changed = 0;
  std::string alias, current;
  std::vector<std::string> registered, removed;
};
struct SettingConfig {
  enum : uint32_t { kGeneral = 1, kMcu = 2, kOptions = 4, kDebug = 8 };
  uint32_t changedGroups = 0;
  int notifyMembers = 0, notifyOptions = 0;
  uint32_t deferred = 0;
  int mcuWritten = 0;  // the MCU group reached the configuration
  kzprj::CPrjConfig* config = nullptr;
  GeneralSettings general;
  McuSettings mcu;
  ToolOptionSet options;
  DebugSettings debug;
  kzopt::CTolOpt* Object(int tool) const { return tool >= 0 && tool < 6 ? options.objects[tool].get() : nullptr; }
};
struct SettingProject {
  int writtenGeneral = 0, writtenOptions = 0;
  kzprj::CPrjProject* project = nullptr;
  int modified = 0;
  int projectType = 0;
  bool shown = false;  // has an item in the tree
  // Configuration name ("(null)" for an empty one) to node, in the
  // project's order.
  std::vector<std::pair<std::string, std::unique_ptr<SettingConfig>>> configs;
};
struct SettingMemberConfig {
  uint32_t changed = 0;  // 1 build state, 2 options
  kzprj::CPrjConfig* config = nullptr;
  uint8_t build = 1;
  int ownOptions = 0;
  kzopt::CTolOpt* option = nullptr;  // the own object (owned below) or the configuration's
  std::unique_ptr<kzopt::CTolOpt> owned;
};
struct SettingMember {
  int modified = 0;
  kzprj::CPrjFileItem* member = nullptr;
  kzprj::CPrjProject* project = nullptr;
  std::vector<std::pair<std::string, SettingMemberConfig>> entries;
  SettingMemberConfig* Find(const std::string& name);
};

// A settings target: a project item (member null) or a member item, or an
// empty folder (kind 0).
struct Target {
  uint32_t kind = 0;
  kzprj::CPrjProject* project = nullptr;
  kzprj::CPrjFileItem* member = nullptr;
};

struct ComboEntry {
  std::string text;  // as stored (code page 932)
  std::vector<kzprj::CPrjProject*> projects;
};

// What the model asks of the user and of the IDE.
class Host {
 public:
  virtual ~Host();
  // A numbered message (text before the id's, after it), the button.
  virtual int Ask(uint32_t id, const std::string& fallback, const std::string& after, int style) = 0;
  // A text of the module's table in the stored form (code page 932); the
  // default the UTF-8 fallback converted.
  virtual std::string Text(uint32_t id, const std::string& fallback);
  // The debugger module's library type ("" without one) and its session.
  virtual std::string DebuggerDllType() { return ""; }
  virtual bool Debugging() { return false; }
  // Ctrl, Alt and Shift held down together.
  virtual bool CtrlAltShift() { return false; }
  // A page reloads its controls from its record (mode 0 members or mixed,
  // 1 one project, 2 several).
  virtual void ReloadPage(int page, int mode) { (void)page, (void)mode; }
  // The option fields of the tool pages refreshed.
  virtual void RefreshOptionTexts() {}
  // An edit was carried into the targets (Apply enabled).
  virtual void Modified() {}
  // The MCU page in front with the focus on its bus mode control.
  virtual void ShowBusModeControl() {}
};

// The project model calls of the write-back and the close-time work; a
// test wraps them to record their order.
class ProjectCalls {
 public:
  virtual ~ProjectCalls();
  virtual int SetProjectType(kzprj::CPrjProject* p, int type);
  virtual int SetTargetFile(kzprj::CPrjConfig* c, const std::string& path);
  virtual int SetConfigDirectory(kzprj::CPrjConfig* c, int code, const std::string& dir);
  virtual void SetConfigNumber(kzprj::CPrjConfig* c, int value);
  virtual void SetConverterSelection(kzprj::CPrjConfig* c, int value);
  virtual void SetCallInterface(kzprj::CPrjConfig* c, int value);
  virtual void SetCpuName(kzprj::CPrjConfig* c, const std::string& name);
  virtual void SaveCpuRunInfo(kzprj::CPrjConfig* c);
  virtual void SetBusMode(kzprj::CPrjConfig* c, int mode, int width);
  virtual void SetModePin(kzprj::CPrjConfig* c, int pin);
  virtual void SetCsvFile(kzprj::CPrjConfig* c, const std::string& path);
  virtual void CommitChipInfo(kzprj::CPrjConfig* c);
  virtual void ApplyToolOption(kzprj::CPrjConfig* c, kzopt::CTolOpt* o, kzprj::CPrjFileItem* member, int tool);
  // Removes a member's own options, its option data and object files
  // deleted by their exact paths. 0 when it had none.
  virtual int RemoveMemberOptions(kzprj::CPrjConfig* c, kzprj::CPrjFileItem* member);
  virtual void SetMemberBuild(kzprj::CPrjConfig* c, kzprj::CPrjFileItem* member, int build);
  virtual void SetAliasFile(kzprj::CPrjConfig* c, const std::string& text);
  virtual void SetSetupFileList(kzprj::CPrjConfig* c, const std::vector<std::string>& paths);
  virtual void SetCurrentSetupFile(kzprj::CPrjConfig* c, const std::string& path);
  virtual int SetMcuChangeFlag(const std::string& setup_path);
  virtual void SetProjectModified(kzprj::CPrjProject* p);
  virtual void RefreshProjectWindowConfig(kzprj::CPrjConfig* c);
  virtual void NotifyManagerInfo(kzprj::CPrjConfig* c, int kind);
  virtual void RefreshToolFileNames(kzprj::CPrjConfig* c, int scope, int tool);
  virtual void SetOptionUpdateTime(kzprj::CPrjConfig* c, int scope, int tool);
  virtual void WriteToolOptionFiles(kzprj::CPrjConfig* c, int scope, int tool);
  // The working chip and CPU run information reset from the committed
  // copies (a configuration whose MCU group was not written).
  virtual void RestoreWorkingChip(kzprj::CPrjConfig* c);
};

class SettingsModel {
 public:
  SettingsModel(kzprj::CPrjWorkspace* workspace, Host& host, ProjectCalls& calls);
  // The close-time work (what an Apply or OK wrote), then the nodes freed.
  ~SettingsModel();
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  // The nodes and the combo entries; false without a workspace.
  bool Build();
  const std::vector<ComboEntry>& combo() const { return combo_; }
  // The special entries' places (-1 when absent).
  int AllIndex() const;
  int MultipleIndex() const;
  // The configuration names an entry stands for, and its projects; for the
  // "Multiple" entry the chosen names (empty choice: false, nothing
  // changes).
  bool ChooseEntry(int index, const std::vector<std::string>* chosen);
  // The entry an active configuration name selects (prefix, no case).
  int EntryForName(const std::string& name) const;
  const std::vector<std::string>& shownNames() const { return shown_; }
  const std::vector<kzprj::CPrjProject*>& shownProjects() const { return shown_projects_; }

  SettingProject* FindProject(kzprj::CPrjProject* p);
  SettingMember* FindMember(kzprj::CPrjFileItem* m);
  static SettingConfig* FindSettingConfig(SettingProject* node, const std::string& name);
  const std::vector<std::unique_ptr<SettingProject>>& projects() const { return projects_; }

  // The targets of the tree selection; the kind mask (stop mask 0x15).
  void SetTargets(std::vector<Target> targets);
  const std::vector<Target>& targets() const { return targets_; }
  uint32_t GetTargetKindMask(uint32_t stop) const;
  uint32_t shownPageMask() const { return shown_mask_; }
  void SetShownPageMask(uint32_t m) { shown_mask_ = m; }

  // The transfer.
  void CommitPageData(int page);
  void LoadPageData(uint32_t mask);
  // OK and Apply: 1 written, 0 stopped (the dialog stays open).
  int ApplySettings();
  // The copy keys (letter C, V, M, A, L, P, T, B) with Ctrl+Alt+Shift held
  // and the tree's selection count.
  void CopyKey(char letter, int selected_count);
  // The option text as the pages show it.
  std::string ExpandOptionTextMacros(const std::string& text);

  bool modified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  kzprj::CPrjProject* currentProject() const { return current_project_; }
  kzprj::CPrjConfig* currentConfig() const { return current_config_; }
  int mode() const { return mode_; }
  kzprj::CPrjWorkspace* workspace() const { return ws_; }

  GeneralData generalData;
  McuData mcuData;
  AsmData asmData;
  CplData cplData;
  LnkData lnkData;
  LibData libData;
  CnvData cnvData;
  DbgData dbgData;

 private:
  void MarkToolChanged(SettingProject* pn, SettingConfig* node, int tool);
  void CommitGeneralData(SettingProject* pn, SettingConfig* node);
  void CommitMcuData(SettingProject* pn, SettingConfig* node);
  void CommitDbgData(SettingProject* pn, SettingConfig* node);
  int ResetForMcuChange(SettingConfig* node, unsigned flags);
  unsigned AskMcuReset(bool linker_part, bool* asked);
  void CommitMemberOptions(SettingMember* mn, SettingMemberConfig* e, const std::string& name, int page,
                           int& reload);
  void CommitMemberBuild(SettingMember* mn, SettingMemberConfig* e, const std::string& name);
  void ContextAfterGeneral(kzprj::CPrjProject* last);
  void ClearRecordMasks();
  void MergeGeneralSettings(const GeneralSettings& g, int projectType);
  void MergeBuildFlag(uint8_t b);
  void MergeMcuSettings(const McuSettings& s, kzprj::CPrjConfig* c);
  int ApplyMemberSettings();
  int ApplyProjectSettings();
  uint32_t ApplyProjectType(SettingProject* pn);
  int ApplyGeneralSettings(SettingProject* pn, SettingConfig* node);
  int ApplyMcuSettings(SettingProject* pn, SettingConfig* node);
  int ApplyToolOptionSet(SettingConfig* node);
  int ApplyDebugSettings(SettingProject* pn, SettingConfig* node);
  void DeleteRemovedSetupFiles(DebugSettings& d);
  void RunDeferredWork(kzprj::CPrjConfig* c, uint32_t mask);
  void CloseWork();
  void MarkLinkingProjects(SettingProject* pn, uint32_t bits, kzprj::CPrjConfig* only);

  kzprj::CPrjWorkspace* ws_;
  Host& host_;
  ProjectCalls& calls_;
  std::vector<std::unique_ptr<SettingProject>> projects_;
  std::map<kzprj::CPrjProject*, SettingProject*> project_index_;
  std::map<kzprj::CPrjFileItem*, std::unique_ptr<SettingMember>> members_;
  std::vector<ComboEntry> combo_;
  std::vector<std::string> shown_;
  std::vector<kzprj::CPrjProject*> shown_projects_;
  int last_entry_ = -1;
  std::vector<Target> targets_;
  uint32_t shown_mask_ = 0;
  bool modified_ = false;
  kzprj::CPrjProject* current_project_ = nullptr;
  kzprj::CPrjConfig* current_config_ = nullptr;
  SettingConfig* copy_source_ = nullptr;
  int mode_ = 0;
  bool temp_reported_ = false;
};

}  // namespace kztolopt
