// The project file as a whole: the CPU, kind, build mode, run, debug
// state, option file and configuration-list sections, the reader of the
// multi-configuration layout (older layouts are handed to their readers),
// the two writers with the "YIMPRJ" safety copy, and the seams to the user
// that reading a project may need (CPU information file and chip choice).
#pragma once
#include <string>

#include "kzprj/project.h"

namespace kzprj {

// The module's CPU series as the project file stores it ("604").
const std::string& ProjectCpuSeries();

// The dialogs that reading a project may open; the default cancels them.
class ProjectFileUi {
 public:
  virtual ~ProjectFileUi();
  // A CPU information file chosen starting in dir; 0 cancelled.
  virtual int ChooseCpuInfoFile(const std::string& dir, std::string& out);
  // The MCU change dialog: a file and a chip, csv and chip preselected; 0
  // not confirmed.
  virtual int ChangeMcu(const std::string& csv, const std::string& chip, std::string& out_csv,
                        std::string& out_chip);
};
ProjectFileUi* GetProjectFileUi();
ProjectFileUi* SetProjectFileUi(ProjectFileUi* ui);

// The family adapter's parts that the sections need: the number of call
// interfaces (1 until the module sets its family's; the [BUILDMODE] "ABI"
// value is read and written only with more than one).
int FamilyAbiCount();
void SetFamilyAbiCount(int count);

// 1 usable; else 0 (message 8023, 8024 or 8051 naming the path when report
// is set).
int CheckCsvFile(const std::string& path, int report);
int IsValidConfigName(const std::string& text);

int ReadCpuTypeSection(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int WriteCpuTypeSection(CPrjProject* project, CPrjConfig* config, int suffixed);
int SelectCpuInfoFile(CPrjProject* project, CPrjConfig* config, std::string& path);
int ReadPrjKindSection(CPrjProject* project, const std::string& file);
void ReadBuildModeSection(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int WriteBuildModeSection(CPrjProject* project, CPrjConfig* config, int suffixed);
void ReadRunSetSection(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int WriteRunSetSection(CPrjProject* project, CPrjConfig* config, int suffixed);
void ReadDebStateSection(CPrjProject* project, const std::string& file, CPrjConfig* config, int suffixed);
int WriteDebStateSection(CPrjProject* project, CPrjConfig* config, int suffixed);
int ReadOptionFileSection(CPrjProject* project, const std::string& file, int match_full_paths);
int WritePrjInfoSection(CPrjProject* project);
int ReadPrjInfoSection(CPrjProject* project, const std::string& file);

// The workspace-wide debug switches that the unsuffixed DebState section
// carries (set by the workspace that owns the project).
struct DebugSwitches {
  int autoSave = 1, exec = 0, autoLoad = 1;
};
// The switches of the project's workspace; null when it has none.
const DebugSwitches* GetProjectDebugSwitches(const CPrjProject* project);

// A project freshly initialised with its path: 1 read, 0 failed (the
// caller discards the project). Older layouts go to their readers.
int ReadProjectFile(CPrjProject* project, const std::string& path);
int WriteProjectFile(CPrjProject* project, const std::string& path);
int WriteSingleConfigProjectFile(CPrjProject* project, const std::string& path, const std::string& version);
// SaveProjectFile: the writer of the project's layout to its own file
// (8066 when it fails), then its option data file; 1 both written.
int SaveProjectFile(CPrjProject* project);
// SaveProject: the manager's save of a project (its Save command and
// export): a project or option data file that cannot be written is named
// first (E4133W) and nothing is written; then the pair as SaveProjectFile
// writes it (the data file's failure said with I0215W); 1 saved, and the
// project is no longer modified; 0 and it stays modified.
int SaveProject(CPrjProject* project);

// The read's last step (the modified flags, the profile closed), and the
// configuration's option files written unless they are blocked.
void FinishProjectRead(CPrjProject* project);
void WriteConfigOptionFiles(CPrjProject* project, CPrjConfig* c);

// The single-configuration member section.
int WriteSingleConfigMemberSection(CPrjProject* project);
int ReadSingleConfigMemberSection(CPrjProject* project, const std::string& file);

// The older layouts.
int ReadSingleConfigProjectFile(CPrjProject* project, const std::string& file);
int ConvertEarliestProjectFile(CPrjProject* project, const std::string& file);

}  // namespace kzprj
