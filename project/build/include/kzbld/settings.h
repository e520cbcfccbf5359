// The manager settings: the Manager\Mode values, the message colours, the
// external-editor list and the tool environment list, loaded from the
// application profile when the module starts and written back at exit; the
// first-start mark; the registry values that the module reads directly.
// The environment list is never set into our own process: each child gets
// it as its environment (ChildEnvironment()).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzopt/errjump.h"
#include "kzprj/project.h"
#include "kzsys/process.h"

namespace kzprj {
class CPrjWorkspace;
}

namespace kzbld {

// The application profile of the manager ("Software\...\Veltrix604").
extern const char kProfileRoot[];
// The application's own key, above the profile ("Software\...\60"): the
// tool root and the installed assembler's version live there.
extern const char kApplicationKey[];

// One tool environment variable. Texts are CP932 Windows texts.
struct CManEnvVar {
  std::string Name, Value, Type, OnePoint;
  // 1 when the value suits the type (the directory question asked through
  // the message box), else 0 after the type's message.
  int CheckEnvValue(const std::string& value) const;
  // The text the environment page shows: the string of the built-in word
  // OnePoint names (without regard to case), else OnePoint itself.
  std::string GetEnvDescription() const;
  bool IsFreeValueType() const { return Type.find("%(KEYWORD)") == std::string::npos; }
};

struct EditorInfo {
  std::string Title, Name, Option, Directory;
};

// A Tools entry as the shell's exports hand it over.
struct ToolInfoRecord {
  std::string Title, ExeName, Option, AddOption, Directory;
  int UseOutput = 0, AddOptDialog = 0, Disable = 0;
};

// The thirteen tool lists' profile sections: the Tools menu, then the
// Customize Build lists in loading order.
extern const char* const kToolListSections[13];

class CManSetting {
 public:
  // Loads everything from the profile (environment, modes, colours, editors).
  explicit CManSetting(kzsettings::Profile& profile, bool japanese = false);
  // Writes everything back (Store).
  ~CManSetting();
  CManSetting(const CManSetting&) = delete;
  CManSetting& operator=(const CManSetting&) = delete;
  void Store();

  // The environment list.
  int SetEnvVar(const std::vector<std::string>& entry);
  CManEnvVar* FindEnvVar(const std::string& name);
  // A variable set by another module: 0 when the list already holds the
  // value (without regard to case), else the value cut to 1024 characters
  // is applied (a new variable gets empty type and description) and every
  // project of the workspace gets its option data marked out of date: 1.
  int SetEnvFromModule(const std::string& name, const std::string& value, kzprj::CPrjWorkspace* workspace);
  std::string GetEnvValue(const std::string& name);
  const std::vector<CManEnvVar>& EnvVars() const { return envVars_; }
  // Walks the list: a position is 0 at the end (and for an empty list);
  // GetNextEnv gives the entry at it (none at 0) and advances.
  size_t GetFirstEnvPosition() const { return envVars_.empty() ? 0 : 1; }
  const CManEnvVar* GetNextEnv(size_t& position) const {
    if (position == 0 || position > envVars_.size()) return position = 0, nullptr;
    const CManEnvVar* v = &envVars_[position - 1];
    position = position < envVars_.size() ? position + 1 : 0;
    return v;
  }
  // The environment a child starts with: ours, with every list entry set
  // (directory lists as native ':' lists, empty pieces skipped).
  kzsys::ChildEnvironment ChildEnvironment() const;
  // A list value as the tools see it (directory texts native).
  std::string ChildValue(const CManEnvVar& v) const;
  // The variable for the module's own use: the list's value, else the
  // process value; KVLANG defaults to SJIS (Japanese) or ASCII.
  std::string GetToolEnvVariable(const std::string& name) const;

  void SetErrorLevel(int v) { ErrorLevel = v < 1 ? 3 : v; }
  uint32_t GetMessageColor(int n) const { return n >= 1 && n <= 6 ? colours[n - 1] : 0; }
  uint32_t GetAbortColor() const { return colours[0]; }
  uint32_t GetNoErrColor() const { return colours[1]; }
  uint32_t GetWarningColor() const { return colours[2]; }
  uint32_t GetErrColor() const { return colours[3]; }
  uint32_t GetFatalErrColor() const { return colours[4]; }
  uint32_t GetFailColor() const { return colours[5]; }

  int ErrorLevel = 3;
  int DisplayOption = 0, AutoPrjOpen = 0, AutoSavePrj = 0, AutoSaveCompile = 0, RelPath = 0, UseMsgColor = 0,
      CloseDbgStart = 0;
  // AbortColor, NoErrColor, WarningColor, ErrColor, FatalErrColor, FailColor.
  std::array<uint32_t, 6> colours{};
  // A Customize Build list by step number (0 AsmBefore, 1 AsmAfter,
  // 2 CcBefore ... 11 ConfigAfter, as a project's); none outside 0 to 11.
  kzprj::ToolStepList* GetToolList(int step);
  // Appends to dest a plain copy of every entry of the step list: 1, or 0
  // for no such list, no destination, or memory running out (E4002W).
  int CopyToolList(int step, kzprj::ToolStepList* dest);
  // Appends plain copies of the source's entries to the step list.
  int StoreToolList(int step, const kzprj::ToolStepList* source);
  // Frees every entry of the step list (another number does nothing).
  void ClearToolList(int step);
  // The Tools menu list: emptied, or one entry appended from a record
  // (texts through the setters, FileData empty); 0 after E4002W.
  // Walks the Tools menu list: a position is 0 at the end; GetNextTool
  // gives the entry at it (none at 0) and advances.
  size_t GetFirstToolPosition() const { return toolLists[0].empty() ? 0 : 1; }
  kzprj::CManTool* GetNextTool(size_t& position);
  void RemoveAllTools() { toolLists[0].clear(); }
  int AddTool(const ToolInfoRecord& record);

  // The external editors. AddEditor appends a copy (1; 0 after E4002W);
  // RemoveAllEditors frees every entry, the list stays made (so Count is
  // written at exit). Positions are 1-based, 0 at the end.
  int AddEditor(const std::string& title, const std::string& name, const std::string& option,
                const std::string& directory);
  void RemoveAllEditors();
  const std::string& GetCurrentEditor() const { return currentEditor; }
  void SetCurrentEditor(const std::string& title) { currentEditor = title; }
  size_t GetFirstEditorPosition() const { return editors.empty() ? 0 : 1; }
  const EditorInfo* GetNextEditor(size_t& position) const;
  // Whether the entry is the current editor (titles without regard to case).
  bool IsCurrentEditor(const EditorInfo& e) const;
  // The current editor's entry, none for the built-in editor.
  const EditorInfo* FindCurrentEditor() const;
  // The editor dialog's replacement of the list: the edited entries, and
  // the index of the one marked current (-1: the built-in editor).
  void ReplaceEditors(const std::vector<EditorInfo>& entries, int current);

  // The registered CPU information files ("csvfile%d" of Manager, relative
  // to the tool root KVTOOL): Windows texts, full.
  void ReadCsvFileList(std::vector<std::string>& list) const;
  // Stored relative to the tool root (full on another drive); the stale
  // numbers behind the list are deleted.
  void WriteCsvFileList(const std::vector<std::string>& list);
  // "csvfile" of Manager: the family's default file, written at exit.
  int WriteCsvFileSetting(const std::string& text);
  // The last folders of the 13 file-dialog kinds (Manager\CommonDlgDir
  // "Dir0" to "Dir12"; empty when absent).
  void ReadCommonDlgDirs(std::vector<std::string>& list) const;
  void WriteCommonDlgDirs(const std::vector<std::string>& list);

  // The tool lists in the order of kToolListSections.
  kzprj::ToolStepList toolLists[13];
  std::unique_ptr<kzopt::CManErrJumpList> errJumps;
  std::string currentEditor;
  std::vector<EditorInfo> editors;
  bool editorListMade = false;
  bool japanese = false;

  kzsettings::Profile& profile() { return profile_; }

 private:
  kzsettings::Profile& profile_;
  std::vector<CManEnvVar> envVars_;
  bool envListMade_ = false;
  std::array<const kzprj::ToolStepList*, kzprj::kStepListCount> stepLists_{};
};

// Mode value names 1 to 16 ("" for another number).
const char* ManagerModeName(int n);
// GetManagerMode: 0 outside 1 to 16, else the stored value or def.
int GetManagerMode(kzsettings::Profile& p, int n, int def = 0);
// SetManagerMode writes only 1 to 6, 11, 12, 13, 15 and 16.
void SetManagerMode(kzsettings::Profile& p, int n, int value);
uint32_t GetMessageColor(kzsettings::Profile& p, int n);
void SetMessageColor(kzsettings::Profile& p, int n, uint32_t colour);

// The writers of every setting: 1 written, 0 reported (E4011W) and not.
int WriteProfileText(kzsettings::Profile& p, const std::string& section, const std::string& name,
                     const char* text);
int WriteProfileNumber(kzsettings::Profile& p, const std::string& section, const std::string& name, int value);
// The same to an INI file: nothing for a name of 260 characters or more;
// a failure is reported with E4202W and the line. Numbers as "%d".
int WriteProfileText(const std::string& section, const std::string& name, const char* text,
                     const std::string& iniFile);
int WriteProfileNumber(const std::string& section, const std::string& name, int value, const std::string& iniFile);

// The family's default environment list (eight entries, Count 8).
void WriteDefaultEnvironment(kzsettings::Profile& p);
// First start: Init 1 nothing; 2 the default environment again; any other
// value the default environment (the older version's INI file is not taken
// over here). Init becomes 1.
void InitializeSettings(kzsettings::Profile& p);

// A native path whose missing components are matched without regard to
// case ("BIN" found as "bin"); unchanged when nothing matches.
std::string ResolveCase(const std::string& native);

// The registry's "Kvtool" value of the application key ("" when absent).
std::string GetRegistryToolRoot(kzsettings::Registry& r);
// The application key's "objasm604\INSTALL" VERSION "V%XL%XR%X" packed as
// v<<16|l<<8|r; 0 when absent.
uint32_t GetAssemblerVersion(kzsettings::Registry& r);
// The family adapter's XSetRoRaOption flag: a stored Mode 16 decides (0
// off, else on); absent, it is off for no assembler version and for the
// versions from 3.0.0 below 3.5.1 and from 5.0.0 below 5.4.0, else on.
int XSetRoRaOptionFlag(kzsettings::Profile& p, kzsettings::Registry& r);

}  // namespace kzbld
