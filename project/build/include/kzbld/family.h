// What the build engine asks of the family layer, the debugger module and
// the dialogs through small seams the shell sets; and the operations over
// them: the definition file to read, the family list, the wizard's lookups
// in the CPU debug information, the chip reset after a change of chip, the
// CPU information files offered, and the setup file checks and choice.
// Paths are native.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kzbld/cpuinfo.h"
#include "kzbld/setup.h"

namespace kzprj {
class CPrjConfig;
class CPrjProject;
}  // namespace kzprj

namespace kzbld {

class CManSetting;

// The family layer of the manager window. The defaults are the main
// family's; the shell may set its own.
class FamilyLayer {
 public:
  virtual ~FamilyLayer();
  virtual std::string ProductCode() const { return "604"; }
  // The family library folder below the tool root ("Lib\604\").
  virtual std::string LibraryFolder() const { return "Lib/" + ProductCode() + "/"; }
  virtual std::string DefaultCpuInfoFileName() const { return ProductCode() + ".csv"; }
  // The run information a configuration starts with after a change of
  // chip; the main family keeps none.
  virtual std::string DefaultRunInfoText() const { return ""; }
};
FamilyLayer& Family();
// Sets the layer (none: the defaults); gives the previous one.
FamilyLayer* SetFamilyLayer(FamilyLayer* layer);

// The debugger module's type text of its target library ("C-ICE",
// "P-ICE", ...); "" while no query is set (the module is not loaded).
using DebuggerTypeQuery = std::function<std::string()>;
void SetDebuggerTypeQuery(DebuggerTypeQuery query);
std::string YiDebGetDebuggerDLLType();

// The folders the family's files are looked up in: the tool root's family
// library folder, then the module folder's "../Lib/<code>/".
struct FamilyFolders {
  std::string toolRoot, moduleDir;
};
// The first of the two folders holding name (case matched), "" when none.
std::string FindFamilyFile(const FamilyFolders& folders, const std::string& name);
// The family library folder in the tool root, native, ending with "/".
std::string FamilyLibraryDirectory(const std::string& toolRoot);
// "Pd604.def"; for a debugger of type "C-ICE" "Pdc604.def", for "P-ICE"
// "Pdp604.def" ("" when that file is not found).
std::string GetIceDefinitionFile(const FamilyFolders& folders);
// Where GetIceDefinitionFile looks first for the file: the tool root's
// family library folder (else the module folder's), for a "not found".
std::string ExpectedIceDefinitionFile(const FamilyFolders& folders);
// ReadCpuInfoFile on GetIceDefinitionFile, a missing file reported with
// the place it was looked for.
int ReadIceDefinition(const std::string& chip_key, const FamilyFolders& folders, const std::string& debugger_dir,
                      CpuDebugInfo& info);
// Every "FAMILY%d" of section "Family" until the first missing key.
void ReadFamilyList(const std::string& definitionFile, std::vector<std::string>& list);

// The setup wizard's lookups in the tables.
std::string GetKindName(const CpuDebugInfo& info, uint32_t kind);
const DebuggerEntry* GetDebuggerEntry(const CpuDebugInfo& info, size_t index);
const TargetLibraryEntry* GetTargetLibraryEntry(const CpuDebugInfo& info, size_t index);
int CountTargetLibraries(const CpuDebugInfo& info, int32_t kind);
bool HasTargetLibraryFor(const CpuDebugInfo& info, const DebuggerEntry& debugger);
// A copy of the monitor name entry with that number; false when absent.
bool FindMonitorName(const CpuDebugInfo& info, uint32_t number, MonitorNameEntry& out);

// After a change of chip: the chip information reloaded from the
// configuration's CPU information file for its CPU name, the stored run
// information set to the family's default, bus mode, mode pin and bus
// width 0; the project is marked modified.
void ResetChipSetting(kzprj::CPrjConfig* config);

// The CPU information files offered: the family's default file, the "*.csv"
// files of "<tool root>/<family folder>/cpu_info" in listing order, then the
// files registered in the settings; each only when the model's check
// accepts it (reporting). Native paths; one can appear twice.
void ListChipCsvFiles(CManSetting& settings, std::vector<std::string>& list);

// The setup checks of the shell's exports, on a setup file of the
// configuration: format 1.1.0 is checked against the chip (1 suits, 0 not,
// -1 when the definition file cannot be read); format 0.0.0 is converted
// for the chip and written (0, -1 when it cannot be); any other version is
// left (1 for the check, 0 for the conversion). A file that cannot be read
// gives -1.
struct SetupContext {
  FamilyFolders folders;
  // The folder the debugger's target libraries must be in.
  std::string debuggerDir;
};
int CheckSetupFile(kzprj::CPrjConfig* config, const std::string& path, const SetupContext& context);
int ConvertSetupFile(kzprj::CPrjConfig* config, const std::string& path, const SetupContext& context);

// Dialog 5261: the setup names of the active configuration; selected in/out
// (the current one preselected, -1 none). 1 OK, 0 Cancel.
class SetupDialogs {
 public:
  virtual ~SetupDialogs();
  virtual int ChooseSetup(const std::vector<std::string>& names, int& selected);
};
void SetSetupDialogs(SetupDialogs* dialogs);
// The user chooses the current setup file of the project's active
// configuration: the path's length (its text in out), 0 when cancelled or
// when the path does not fit the size. A file that cannot be written gives
// 8126 with its path and the dialog again.
int SelectSetupFile(kzprj::CPrjProject* project, std::string& out, size_t size);

}  // namespace kzbld
