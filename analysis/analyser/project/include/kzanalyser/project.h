// The analyser project: its settings record, the application state the
// project code reads and sets, the project file (.anp) writer and the
// loader of analyser, checker (.cpj) and IDE (.prj) projects, and the flows
// they run in (new project, open or import, save). Paths are Windows texts
// (code page 932); they go native where the file system is called, and a
// name read from a file that is not found as spelt is matched without case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/messages.h"
#include "kzanalyser/model.h"
#include "kzanalyser/option_sets.h"
#include "kzsys/files.h"

namespace kzsettings {
class Registry;
class IniFile;
}  // namespace kzsettings

namespace kzanalyser {

inline constexpr int kProjectChoiceDialog = 762;

// Message ids of the project code.
enum ProjectMessage : int {
  kMsgSaveModified = 2214,
  kMsgImportOptionsMissing = 2249,
  kMsgNotAProject = 2571,
  kMsgSaveAsInstead = 2715,
  kMsgConvertedProject = 2727,
  kMsgSaveNewFormat = 2728,
  kMsgSourceConflict = 2864,
  kMsgCpuFileMissing = 2868,
  kMsgCpuFileFilter = 2869,
  kMsgCpuNotFound = 2870,
  kMsgNoCpuName = 2872,
  kMsgCpuFileUnreadable = 2873,
  kMsgChangedOnDisk = 2900,
  kMsgProjectCutShort = 2901,
  kMsgReadOnlyProject = 2903,
};

struct AnaProjectSettings {
  std::string option_c;
  int32_t warning_level = 2, compiler = 0, stackcalc = 0;
  std::vector<CSourcePathInfo> sources;
  std::vector<std::string> stacks, headers;
  std::string output_dir, project_file;
  CompilerOptionSet sets[5];
  int32_t default_view = 0, memory_model = 0, ram_const = 0, format_version = 5;
};

// The boxes and dialogs of the project code.
class AnaProjectUi : public AnaPrompts, public AnaMessageListDialog {
 public:
  // Dialog 762 (active: the workspace's active project): 1 with the chosen
  // name (empty when none was selected), 0 when cancelled.
  virtual int ChooseProject(const std::vector<std::string>& names, const std::string& active,
                            std::string& chosen) = 0;
  // A file-open dialog with the filter text; 1 with a path (Windows text).
  virtual int ChooseFile(const std::string& filter, std::string& path) = 0;
};

struct AnaProjectApp {
  AnaProjectSettings project;
  // The application's own copies (the analysis option dialog's values).
  int32_t compiler = 0, warning_level = 2, stackcalc = 0;
  std::string option_c;
  bool japanese_environment = true;
  int32_t message_language = 0;
  // The CPU macro is empty until a family's CPU sets it.
  std::string cpu_name = "QC44027", chip_name = "KZ", cpu_macro;
  int32_t chip_index = 0;
  int current_set = 0;  // the compiler whose set is the current option set
  // The opened file: path, folder, name without extension, extension.
  std::string opened_path, folder, base_name, extension;
  std::vector<CSourcePathInfo> all_files;
  IdeImportWork work;
  std::string chosen_project;
  std::string project_version;  // "VersionInfo" as read back
  bool modified = false;
  bool compiler_unsupported = false;
  // The project file as it was read or last written (native path and
  // stamp): a save over a file another program changed since is refused.
  std::string held_path;
  kzsys::FileStamp held_stamp;
  // Opened read-only (a file cut short, or one naming a place outside its
  // folder): saves refused until another project is opened.
  bool read_only = false;
  std::string standard_include;      // of the current compiler
  std::string tool_include[5];       // per compiler (its tool settings)
  CompileOptionData compile_options[5];
  std::string tool_root;             // Windows text
  std::string program_version = "50.10.0.0";
  kzsettings::Registry* registry = nullptr;  // the IDE's settings (environment, csvfile)
  std::function<std::string(int)> text;      // interface strings by id
};

// The settings record for a new project: default option sets, lists.
void ResetProject(AnaProjectApp& app);

// The project file's keys of 30.223 (after the settings record took the
// application's values); the path gets the extension "anp".
void WriteAnalyzerProject(AnaProjectApp& app, AnpWriter& out);
// Write the project and the three option sets; a format-3 project asks
// 2728 first (No: 2715, nothing written, 2: save it under a new name). 1
// when written, 0 on failure.
int SaveAnalyzerProject(AnaProjectApp& app, AnaProjectUi& ui);
// A modified project: message 2214 (Yes/No), Yes saves it. 1 unless the
// save failed.
int AskToSaveModified(AnaProjectApp& app, AnaProjectUi& ui);
// The new-project command (after AskToSaveModified): the project file path (folder, name, ".anp"),
// the option sets loaded from it (defaults when it does not exist), the
// compile options recreated, the project saved.
int NewAnalyzerProject(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui);
// -1, 0, 1 or 2 (see the import command).
int ImportIdeProject(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui);
// The import or open command: AskToSaveModified, ImportIdeProject, then message 2571 for -1,
// 2249 for 0; the compile options recreated; for a ".prj" with options
// imported, the copies of 30.211. Its result.
int OpenProjectCommand(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui);

// The compiler chosen (the analysis option dialog): the project and the
// application take it; its set becomes the current one and gives the chip,
// CPU macro, chip index, CPU and message language.
void SelectCompiler(AnaProjectApp& app, int kind);
// The CPU of the current compiler's set (put at the head of its list when
// it is not there).
void SelectCpu(AnaProjectApp& app, const std::string& cpu);

// 0 to 12 for a KZ-V CPU name, 0 when it is not one.
int32_t KzvCpuPosition(const std::string& cpu);
// The CPU macro and chip index of a chip for a family (0 KZ, 4 KZ-V);
// false when the chip is none of the family's.
bool ChipMacroAndIndex(const std::string& chip, int family, std::string& macro, int32_t& index);
void BuildPredefinedMacros(AnaProjectApp& app, CompilerOptionSet& set, int kind);

}  // namespace kzanalyser
