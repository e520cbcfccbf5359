// The manager's service exports (members and configuration membership,
// single tool options, environment and macros, chip and debug-setup data,
// the runs, the Tools menu, the error scan, the external editor and the
// Project menu commands), listed once, with the seams that stand between
// them and the user: the file chooser, the editor launcher, the children of
// a run and the project window's selection. Boxes go through the model's
// MessageUi.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kzprjmod/records.h"

namespace kzopt {
class CTolOpt;
}
namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
class CPrjFolder;
class CPrjPath;
class CPrjProject;
}  // namespace kzprj
namespace kzbld {
class BuildEngine;
struct CpuDebugInfo;
class CManSetting;
class StepTrust;
}  // namespace kzbld
namespace kzsettings {
class Profile;
}  // namespace kzsettings

#define KZ_PRJMOD_SERVICE_EXPORTS(X)                                                                 \
  X(YciManDLLAddMemberPRJ, int32_t, (intptr_t, const char*, int32_t, int32_t, intptr_t))             \
  X(YciManDLLAddMember, int32_t, (const char*, int32_t, int32_t))                                    \
  X(YciManDLLDelMemberPRJ, int32_t, (intptr_t, const char*, int32_t))                                \
  X(YciManDLLDelMember, int32_t, (const char*, int32_t))                                             \
  X(YciManDLLDelFolder, int32_t, (const char*))                                                      \
  X(YciManDLLAddMemberConstruct, int32_t, (intptr_t, intptr_t, const char*, int32_t, int32_t, intptr_t)) \
  X(YciManDLLDelMemberConstruct, int32_t, (intptr_t, intptr_t, const char*, int32_t))                \
  X(YciManDLLCheckLinkFile, int32_t, (intptr_t, intptr_t, const char*))                              \
  X(YciManDLLSetDir, int32_t, (int32_t, const char*))                                                \
  X(YciManDLLSetKernelSource, void, ())                                                              \
  X(YciManDLLAddExistPrjToWsp, int32_t, (const char*, int32_t))                                      \
  X(YciManDLLSetActiveProject, void, (const char*))                                                  \
  X(YciManDLLVqaGetSubFirstFilename, int32_t, (int32_t, int32_t, int32_t))                           \
  X(YciManDLLVqaGetSubNextFilename, int32_t, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)) \
  X(YciManDLLVqaGetSubPrjConstName, int32_t, (int32_t, int32_t, int32_t, int32_t))                   \
  X(YciManDLLVqaGetPrjConst, int32_t, (int32_t, int32_t, int32_t, int32_t))                          \
  X(YciManDLLVqaGetConstructDir, int32_t, (int32_t, int32_t, int32_t, int32_t))                      \
  X(YciManDLLSetITRONOption, void, (const char*, int32_t, int32_t))                                  \
  X(YciManDLLSetMemoryModel, void, (const char*, int32_t, int32_t))                                  \
  X(YciManDLLSetIncludeOption, void, (const char*, int32_t, const char*, int32_t))                   \
  X(YciManDLLSetIncludePath, void, (const char*, int32_t, const char*, int32_t, int32_t))            \
  X(YciManDLLSetSectionAreaOption, void, (const char*, const char*, int32_t))                        \
  X(YciManDLLDelSectionAreaOption, void, (const char*, int32_t))                                     \
  X(YciManDLLSetRomAreaOption, void, (const kzprjmod::AreaRecord*, int32_t))                         \
  X(YciManDLLSetRamAreaOption, void, (const kzprjmod::AreaRecord*, int32_t))                         \
  X(YciManDLLSetMaplistOption, void, (int32_t, int32_t))                                             \
  X(YciManDLLSetEntryPointOption, void, (const char*, int32_t))                                      \
  X(YciManDLLTolSetAutoLocate, void, (int32_t, int32_t))                                             \
  X(YciManDLLTolNewRegisterBank, void, (int32_t))                                                    \
  X(YciManDLLTolSetRegisterBank, void, (int32_t, int32_t))                                           \
  X(YciManDLLTolFreeRegisterBank, void, (int32_t, int32_t))                                          \
  X(YciManDLLVqaCheckCrossFileOption, int32_t, (int32_t))                                            \
  X(YciManDLLVqaSetCrossFileOption, int32_t, (int32_t, int32_t))                                     \
  X(YciManDLLVqaInitCrossFileOption, int32_t, (int32_t, int32_t))                                    \
  X(YciManDLLVqaSetTolUpdate, int32_t, (int32_t, int32_t))                                           \
  X(YciManDLLVqaSetTolUpdateTime, int32_t, (int32_t, int32_t, int32_t))                              \
  X(YciManDLLGetToolOption, int32_t, (const char*, int32_t, int32_t, char*))                         \
  X(YciManDLLGetToolData, int32_t, (const char*, int32_t, char*, int32_t))                           \
  X(YciManDLLGetEnv, int32_t, (const char*, char*, int32_t))                                         \
  X(YciManDLLSetEnv, void, (const char*, const char*))                                               \
  X(YciManDLLExpandMacro, int32_t, (const char*, char*, int32_t))                                    \
  X(YciManCompile, int32_t, ())                                                                      \
  X(YciManMake, int32_t, ())                                                                         \
  X(YciManBuild, int32_t, ())                                                                        \
  X(YciManAbort, void, ())                                                                           \
  X(YciManDLLGetExecuteMode, int32_t, ())                                                            \
  X(YciManVqaAnalyze, int32_t, (int32_t))                                                            \
  X(YciManDLLGetCompileFilename, const char*, ())                                                    \
  X(YciManDLLAnalyzeIncludeAll, void, ())                                                            \
  X(YciManAnalyzeInclude, void, ())                                                                  \
  X(YciManGetToolMenu, const char*, (int32_t*))                                                      \
  X(YciManExecTool, void, (int32_t))                                                                 \
  X(YciManDLLGetFirstTool, intptr_t, ())                                                             \
  X(YciManDLLGetNextTool, int32_t, (intptr_t*, kzprjmod::ToolInfoRecord*))                           \
  X(YciManDLLErrScan, int32_t, (const char*, kzprjmod::ErrScanResult*))                              \
  X(YciManDLLIsExternalEditor, int32_t, ())                                                          \
  X(YciManDLLOpenExternalEditor, void, (const char*, int32_t))                                       \
  X(YciManDLLCheckDbgStartupCloseEditor, int32_t, ())                                                \
  X(YciManDLLGetMCUType, int32_t, (char*, int32_t))                                                  \
  X(YciManDLLSetMCUType, int32_t, (const char*, int32_t))                                            \
  X(YciManDLLGetChipInfo, int32_t, (int32_t, char*))                                                 \
  X(YciManDLLGetChipItem, int32_t, (int32_t, const char*, char*))                                    \
  X(YciManDLLSetChipInfo, int32_t, (int32_t, const char*))                                           \
  X(YciManDLLGetCsvfile, int32_t, (char*, int32_t))                                                  \
  X(YciManDLLGetCPURunInfo, int32_t, (int32_t, char*))                                               \
  X(YciManDLLGetCPURunItem, int32_t, (int32_t, const char*, char*))                                  \
  X(YciManGetDebugStartFlag, void, (int32_t*, int32_t*))                                             \
  X(YciManGetDebugEnvSaveFlag, void, (int32_t*, int32_t*))                                           \
  X(YciManDLLGetDebsupfile, int32_t, (char*, int32_t))                                               \
  X(YciManDLLGetProcedurefile, int32_t, (char*, int32_t))                                            \
  X(YciManDLLGetAliasfile, int32_t, (char*, int32_t))                                                \
  X(YciManGetDebBusMode, int32_t, ())                                                                \
  X(YciManGetDebModePin, int32_t, ())                                                                \
  X(YciManDLLChecksupfile, int32_t, (const char*))                                                   \
  X(YciManDLLConvertsupfile, int32_t, (const char*))                                                 \
  X(YciManDLLSelectDebsupfile, int32_t, (char*, int32_t))                                            \
  X(YciManSetDebsupfile, int32_t, (const char*))                                                     \
  X(YciManOpenProject, int32_t, ())                                                                  \
  X(YciManCloseProject, int32_t, ())                                                                 \
  X(YciManSaveProject, int32_t, ())                                                                  \
  X(YciManSaveWorkspace, int32_t, ())                                                                \
  X(YciManDLLCheckStartupOpenProject, int32_t, ())                                                   \
  X(YciManDLLStartupOpenProject, int32_t, ())                                                        \
  X(YciManBatchBuild, void, ())                                                                      \
  X(YciManHideFunction, int32_t, (int32_t, int32_t))                                                 \
  X(YciManSetStdInfo, void, ())                                                                      \
  X(YciManSetToolOption, void, ())

#define KZ_PRJMOD_SVC_DECL_(name, result, args) extern "C" result name args;
KZ_PRJMOD_SERVICE_EXPORTS(KZ_PRJMOD_SVC_DECL_)
#undef KZ_PRJMOD_SVC_DECL_

namespace kzprjmod {

// A file chooser's request: open or save, the title, the filter ("TEXT|
// PATTERN|...||"), the folder and name it starts with, the default
// extension and the option flags.
struct FileChooserRequest {
  bool open = true;
  bool multi = false;  // several files may be chosen
  void* parent = nullptr;  // the window it belongs to (none: the host's)
  std::string title, filter, folder, name, default_ext;
  uint32_t flags = 0;
  // The add-members dialog's lists: the member kinds (text, kind) and the
  // insert positions, with the one preselected.
  std::vector<std::pair<std::string, int>> member_kinds;
  std::vector<std::string> positions;
  std::string position;
};
struct FileChooserAnswer {
  std::string path;      // native full path
  int filter_index = 1;  // from 1
  std::vector<std::string> paths;  // every file chosen (multi), native
  int member_kind = 0;   // the add-members dialog's choices
  std::string position;
};
// Asked when the user confirms a name: true keeps the chooser open.
using FileNameRefusal = std::function<bool(const FileChooserAnswer&)>;

struct ServiceSeams {
  // The chooser: true with an answer, false when cancelled.
  std::function<bool(const FileChooserRequest&, FileChooserAnswer&, const FileNameRefusal&)> choose_file;
  // The add-members dialog (the chooser with the member kind and insert
  // position lists); unset: the plain chooser, the kind from the names and
  // the preselected position.
  std::function<bool(const FileChooserRequest&, FileChooserAnswer&)> member_file_dialog;
  // Starts an editor program from its argument vector in a folder: 0
  // started, else the error number (2: not found).
  std::function<int(const std::vector<std::string>& argv, const std::string& folder)> launch_editor;
  // Runs one child of a build (the option model's exec_command); unset: the
  // host's own runner.
  std::function<int(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                    const std::string& out_file, bool show)>
      run_child;
  // The project window's selected items in selection order (none without
  // the window).
  std::function<std::vector<kzprj::CPrjFileItem*>()> selection;
  // Told of every option object applied back by a setter (tool, member or
  // null for the project's common options).
  std::function<void(int tool, kzprj::CPrjFileItem* member, kzopt::CTolOpt& object)> applied;
  // Entry n of the recent-project list ("" when there is none).
  std::function<std::string(int n)> recent_project;
  // The trust of a project's Customize Build steps, given the profile
  // (unset: the engine's own rule).
  std::function<kzbld::StepTrust*(kzsettings::Profile&)> step_trust;
  // Runs the pending window events (before each member of a build, so that
  // Abort arrives); unset: nothing.
  std::function<void()> pump;
  // The setup-file choice (dialog 5261): the names, the preselected index
  // in and the chosen one out; 1 OK, 0 Cancel (unset: cancelled).
  std::function<int(const std::vector<std::string>& names, int& selected)> choose_setup;
  // The setup wizard on a setup file of a configuration, given the CPU
  // information read for its chip and the chip's item 50 (-1 without one):
  // true when it wrote the file (unset: cancelled).
  std::function<bool(kzprj::CPrjConfig* config, const std::string& setup_file, const kzbld::CpuDebugInfo& info,
                     int frequency)>
      setup_wizard;
  // The family adapter's dialogs and sheets: the settings-target tree
  // dialog and the chip setup sheet (their results), the workspace
  // settings dialog 5295 and the family's tool option sheet (made, not
  // shown). Unset: not there (Cancel, none).
  // The MCU change dialog 5308 of the new-project page: the chip-list
  // file, chip kind and MCU in and out; true on OK (unset: cancelled).
  std::function<bool(std::string& csv_file, std::string& chip_kind, std::string& mcu)> mcu_change_dialog;
  std::function<int()> setting_target_dialog;
  std::function<void()> setting_dialog;
  std::function<int(void* parent, const std::vector<kzprj::CPrjConfig*>& configs)> chip_setup_sheet;
  std::function<void*()> tool_option_sheet;
  // The member property sheet over objects with the page mask and the edit
  // flag (unset: nothing shown).
  std::function<void(const std::vector<kzprj::CPrjFileItem*>& objects, int mask, int edit)> member_property_sheet;
  // Dialog 5200 before a Tools entry that asks for its additional option:
  // the command line shown, the parameter in and out; 1 OK, 2 Cancel
  // (unset: run as it is).
  std::function<int(const std::string& command_line, std::string& parameter)> ask_tool_parameter;
};
ServiceSeams& Seams();

// Pulls the service exports into the module file.
void LinkServices();

// The manager settings and the build engine over them (null before
// ReadyForInitInstance).
kzbld::CManSetting* ManagerSettings();
kzbld::BuildEngine* Engine();

// The facts CPrjSaveAsDialog::OnFileNameOK decides on.
struct SaveAsFacts {
  bool workspace_open = false, has_project = false;
  std::string chosen;                    // the confirmed full path
  std::string own;                       // the project's own file path
  std::vector<std::string> other_files;  // the other projects' file paths
  int format = 2;                        // 2 workspace project format, 1 older
  int filter_index = 1;
  int project_type = 1;
  bool prj_exists = false, dat_exists = false;  // the chosen path, its ".dat"
};
// Asks or reports a message (id, the text after it): the button pressed.
using SaveAsAsk = std::function<int(uint32_t id, const std::string& after, int style)>;
// 1 keeps the dialog open (refused), 0 accepts; convert becomes 1 when the
// user agreed to the workspace project format.
int DecideFileNameOK(const SaveAsFacts& facts, const SaveAsAsk& ask, int& convert);
// The facts of a chosen path for the active project.
SaveAsFacts SaveAsFactsFor(const std::string& chosen, int filter_index);
// Saves the active project under a new name through the chooser: 1 saved.
int SaveActiveProjectAs();
// An entry the module adds to one of the host's file-kind lists: its text
// and the function the host calls when the user picks it (nonzero: done).
struct MenuChoice {
  std::string text;
  int (*pick)();
};
// AddMenuItem's entries for a kind of list (only 3, Save As, with a
// workspace of projects open: "project file : NAME", SaveActiveProjectAs).
void AddMenuChoices(int32_t kind, std::vector<MenuChoice>& list);

// Data exchange of number and text fields through an edit control's text.
// Values: the field's numbers (a list "a, b, c," or one value) in the
// radix, each within [min, max] when a range is given. false after the
// field's message (an empty field or a bad or out-of-range value).
bool DdxLoadValues(const std::string& text, int radix, bool list, bool ranged, uint32_t min, uint32_t max,
                   std::vector<uint32_t>& out);
std::string DdxSaveValues(const std::vector<uint32_t>& values, int radix, bool list);

// The add-members dialog's OK: the chosen native paths checked in turn (a
// missing one asked for, E4242W, and created empty on Yes; Cancel adds
// nothing), the first one's folder remembered (dialog kind 5), at most 999
// at once (E4243W), then added to the project with the kind (0: from the
// name) inside the folder (null: at its top): AddMemberList's result bits,
// 0 when nothing was added.
int AddSelectedFiles(const std::vector<std::string>& paths, int kind, kzprj::CPrjProject* project,
                     kzprj::CPrjFolder* folder = nullptr);

// The controller's member operations without the project window.
namespace svc {
// The controller's AddMemberList: each (name, kind) added in turn; after a
// failure before the last the user may stop (bit 1); a failed last one
// sets bit 4, an added link input bit 2 (then the flags' follow-ups).
int AddMemberList(const std::vector<std::pair<std::string, int>>& files, kzprj::CPrjProject* p, int flags,
                  kzprj::CPrjFolder* folder = nullptr);
// The controller's ChangeMemberPath: the model moves the member (false when
// it refuses; true with nothing more when nothing needed changing); then a
// link input's option files (flag 2) and notice (flag 4), a source's
// outputs of selector 2 deleted.
int ChangeMemberPath(kzprj::CPrjFileItem* m, kzprj::CPrjPath& path, int flags, int check);
// The link inputs of a project changed: flag 2 rewrites and stamps every
// configuration's linker and librarian option files, flag 4 tells the
// project window.
void LinkInputsChanged(kzprj::CPrjProject* p, int flags);
// Drops the member's individual option set of the configuration after
// deleting its outputs (selectors 4 and 2): 1, or 0 without one.
int DropIndividualOptions(kzprj::CPrjConfig* c, kzprj::CPrjFileItem* m);
// The controller's RemoveMember (flags 2 and 4 as AddMemberList's): 1, or 0
// when nothing was removed (a folder with children, a kind it keeps).
int ControllerRemoveMember(kzprj::CPrjProject* p, kzprj::CPrjFileItem* m, int flags);
// The controller's AddMember (kind 0: by the name's extension) into a
// folder (null: the top): the member, or null when refused.
kzprj::CPrjFileItem* ControllerAddMember(kzprj::CPrjProject* p, const std::string& name, int flags, int kind,
                                         kzprj::CPrjFolder* into);
}  // namespace svc

// The ROM and RAM areas of the chip of a configuration.
int GetInternalAreaCount(bool rom, kzprj::CPrjConfig* config);
bool IsRangeInInternalArea(bool rom, uint32_t start, uint32_t end, kzprj::CPrjConfig* config);

}  // namespace kzprjmod

namespace kzprjmod {
// OnFileNameOK of the save-as chooser for the active project, its messages
// through the boxes: 1 refused, 0 accepted.
int SaveAsFileNameOK(const std::string& path, int filter_index, int& convert);
}  // namespace kzprjmod

namespace kzprjmod {
// The settings lists that the tool list, external editor, error-jump and
// environment dialogs read and rewrite; each does nothing (0) without the
// settings. Positions count from 1; 0 is the end.
void ClearToolMenuList();
int AddToolMenuEntry(ToolInfoRecord* record);
intptr_t ErrJumpListGetFirst();
int ErrJumpListGetNext(intptr_t* position, ErrJumpRecord* record);
void ErrJumpListClear();
int ErrJumpListAdd(const ErrJumpRecord* record);
intptr_t GetFirstEditorPosition();
int GetNextEditorInfo(intptr_t* position, EditorInfoRecord* record);
void ClearEditorList();
int AddEditorInfo(const EditorInfoRecord* record);
// The editor dialog's OK: the list replaced by the records (the one marked
// current becomes the current editor; none marked: the built-in editor).
void ReplaceEditorList(const std::vector<EditorInfoRecord>& records);
intptr_t GetFirstEnvVarPosition();
int GetNextEnvVarInfo(intptr_t* position, char* name, int32_t name_size, char* value, int32_t value_size);
}  // namespace kzprjmod
