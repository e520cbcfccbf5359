// The manager controller's operations that need no window: the project-name
// walk, the colon-field text and the directories of the file dialogs.
#pragma once
#include <string>
#include <vector>

namespace kzsettings {
class Profile;
}

namespace kzprjmod {

// True when a workspace is open and holds at least one project.
bool IsWorkspaceWithProjects();
// With cont false the walk starts again at the first project; each call
// gives the next project's file name. False without a workspace or at the
// end.
bool GetNextProjectName(bool cont, std::string& out);
// Field n (from 0) of a colon-separated text; false for an empty field.
bool GetColonFieldText(const std::string& text, int n, std::string& out);
// The directory last stored for a dialog kind when it exists on disk, else
// the workspace's directory (a workspace with projects open), else the
// module's own directory. Native paths.
void SetCommonDlgDir(int kind, const std::string& dir);
std::string GetCommonDlgDir(int kind);
// The 13 stored directories from and to the profile (section
// "Manager\\CommonDlgDir", entries Dir0 to Dir12; absent entries empty).
// Saving empties the stored directories.
void LoadCommonDlgDirs(kzsettings::Profile& p);
void SaveCommonDlgDirs(kzsettings::Profile& p);

}  // namespace kzprjmod

namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
class CPrjProject;
}  // namespace kzprj

namespace kzprjmod {

// The manager settings' mode values (the "Ask" ones are the stored values
// inverted); written to the profile at once. Without settings: 0.
int GetDisplayOption();
void SetDisplayOption(int v);
int GetAutoPrjOpen();
void SetAutoPrjOpen(int v);
int GetAskSaveOnClose();
void SetAskSaveOnClose(int v);
int GetAskSaveOnCompile();
void SetAskSaveOnCompile(int v);
int GetRelPath();
int GetUseMsgColor();
void SetUseMsgColor(int v);
int GetCloseDbgStart();
void SetCloseDbgStart(int v);
// The workspace's debug-state values; without a workspace the setters do
// nothing and the getters give 0.
int GetWsDebugExec();
void SetWsDebugExec(int v);
int GetWsAutoSave();
void SetWsAutoSave(int v);
int GetWsAutoLoad();
void SetWsAutoLoad(int v);

// Chip information of a configuration (the working list).
bool GetChipInfoText(int item, std::string& out, kzprj::CPrjConfig* config);
bool SetChipInfoText(int item, const std::string& text, kzprj::CPrjConfig* config);
// With a chip: loaded from the configuration's chip list; without: copied
// from the stored entries.
void ApplyToConfig(const char* chip, kzprj::CPrjConfig* config);
bool LoadConfigChipInfo(const std::string& csv, const std::string& chip, kzprj::CPrjConfig* config);
void CommitConfigChipInfo(kzprj::CPrjConfig* config);
// The chip's internal ROM and RAM areas.
int GetRomAreaCount(kzprj::CPrjConfig* config);
int GetRamAreaCount(kzprj::CPrjConfig* config);
bool GetNextRomArea(int& index, uint32_t& start, uint32_t& end, kzprj::CPrjConfig* config);
bool GetNextRamArea(int& index, uint32_t& start, uint32_t& end, kzprj::CPrjConfig* config);
// The first area holding low must hold high too; with no area holding low,
// true only when the chip has no area of that kind.
bool IsRangeInRomArea(uint32_t low, uint32_t high, kzprj::CPrjConfig* config);
bool IsRangeInRamArea(uint32_t low, uint32_t high, kzprj::CPrjConfig* config);

// A change of chip from the MCU pages: the CPU name set, then the chip
// reset of the build engine (chip information reloaded, run information
// the family's default, bus mode, mode pin and bus width 0). False, and
// nothing changed, without a configuration or for a chip its chip list
// does not have.
bool ChangeConfigChip(kzprj::CPrjConfig* config, const std::string& chip);
// The chip-list files the new-project page offers (the build engine's
// check reports a refused one); its default is the first ("" for none).
std::vector<std::string> OfferedChipListFiles();

// True when a workspace is open, the family offers several call interfaces
// and some configuration of some project of the workspace uses another
// than abi.
bool HasOtherCallInterface(int abi);

// The project tree's opening of a kernel configuration member (kind 8):
// with the configurator usable and nothing running, its page for the file
// (or, without that function, the configurator opens the file). 1 when
// the member's project is the active one, else 0.
int OpenKernelConfigFile(kzprj::CPrjFileItem* member);

// Format 2 the workspace project format, 1 the older one; false otherwise.
bool WriteProjectInFormat(kzprj::CPrjProject* project, const std::string& file, int format);
// The project's option data file path text ("" without a project).
std::string GetOptionDataPathText(kzprj::CPrjProject* project);

// The tool environment. SetEnvValue changes the manager's list (and so the
// children's environment) when the value differs without regard to case;
// the process's own environment is never changed.
bool IsPlainEnvVar(const std::string& name);
int CheckEnvValue(const std::string& name, const std::string& value);
std::string GetEnvDescription(const std::string& name);
bool SetEnvValue(const std::string& name, const std::string& value);

// The family defaults of the adapter (its default and second texts) for
// tools 0 to 5 of a configuration, the linker's chip-dependent areas
// derived again; -1 for no configuration or a failed set, 0 otherwise
// (also when the linker has no option object: the later tools are kept).
int SetDefaultToolOptions(kzprj::CPrjConfig* config);
// The preset project sheet's results: the project type, and on the active
// configuration the ABI, the chip-list file, the CPU name and the target's
// name and extension; the result of reloading the chip information.
int SetProjectStdInfo(kzprj::CPrjProject* project, const std::string& target, const std::string& cpu, int type,
                      const std::string& unused, const std::string& csv, int32_t abi);

}  // namespace kzprjmod
