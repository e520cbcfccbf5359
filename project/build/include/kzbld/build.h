// The build engine: the execution state, the build driver (Make, Build,
// Link, the dependency update and Compile of one member) and the tool runs
// it makes. Every line goes to the output window through the option
// model's host; children start from argument vectors in the project folder
// with the settings' environment list, never through a shell, and our own
// current directory never changes.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kzbld/settings.h"

namespace kzprj {
class CManTool;
class CPrjConfig;
class CPrjFileItem;
class CPrjMember;
class CPrjProject;
class CPrjWorkspace;
}  // namespace kzprj

namespace kzbld {

using BuildResult = int;

// Execution kinds: 1 assemble, 2 compile, 3 make, 4 build, 5 depend, 6 tool.
class ExecutionState {
 public:
  bool BeginExecution(int kind);
  void EndExecution() { kind_ = 0, abort_ = false; }
  void RequestAbort() { abort_ = true; }
  bool IsAbortRequested() const { return abort_; }
  int GetExecutionKind() const { return kind_; }
  // 1 when idle; else the running kind's box and 0.
  int CheckNotExecuting() const;

 private:
  int kind_ = 0;
  bool abort_ = false;
};

// Asks whether the Customize Build steps that came from a project file may
// run: true to run them.
class StepTrust {
 public:
  virtual ~StepTrust();
  virtual bool TrustProjectSteps(kzprj::CPrjProject* project);
  // A tool folder option (-Y) from the project's option data: true to run
  // the program it names. named lists the options.
  virtual bool TrustProjectPrograms(kzprj::CPrjProject* project, const std::string& named);
  // A build output the project names outside its folder (target): true
  // to write it there.
  virtual bool TrustProjectTarget(kzprj::CPrjProject* project, const std::string& target);
};

// The answer kept in the user profile with a digest of the project's step
// entries: the question comes again only when the entries change.
class ProfileStepTrust : public StepTrust {
 public:
  explicit ProfileStepTrust(kzsettings::Profile& p) : profile_(p) {}
  bool TrustProjectSteps(kzprj::CPrjProject* project) override;
  bool TrustProjectPrograms(kzprj::CPrjProject* project, const std::string& named) override;
  bool TrustProjectTarget(kzprj::CPrjProject* project, const std::string& target) override;
  // The user's answer (the default refuses).
  virtual bool Ask(kzprj::CPrjProject* project);
  static std::string Digest(kzprj::CPrjProject* project);

 private:
  // The answer for named kept under section and key (asked again when
  // named changed).
  bool Remembered(const char* section, kzprj::CPrjProject* project, const std::string& key, const std::string& named);
  kzsettings::Profile& profile_;
};

// Dialog 5200: asks for the additional option of a Tools entry before it
// runs. Gives 1 for OK and 2 for Cancel; the edited text is taken on both.
class AdditionalOptionAsker {
 public:
  virtual ~AdditionalOptionAsker();
  virtual int AskAdditionalOption(const std::string& commandLine, std::string& addOption);
};

// What the Compile command looks at: the project window's selected tree
// item when that window is the active one, else the file of the active
// editor window (a full path text; empty without one).
struct CompileSelection {
  bool projectWindowActive = false;
  kzprj::CPrjFileItem* selectedItem = nullptr;
  std::string activeFile;
};

// The member the Compile command translates: none without a workspace or
// a C, C++ or assembler source member.
kzprj::CPrjMember* FindCompileTarget(kzprj::CPrjWorkspace* workspace, const CompileSelection& selection);

// The outside real-time OS configurator (the IDE's "OsManager" module,
// not part of this suite): the command lines of a kernel configuration
// project's header generation and kernel build. command empty: nothing to
// do. Without one set the kernel steps are skipped.
class KernelConfigurator {
 public:
  virtual ~KernelConfigurator();
  virtual void GetMakeHeaderCommandLine(kzprj::CPrjConfig* config, const std::string& kernelFile,
                                        std::string& command, std::string& shown, std::string& progress,
                                        int forced) = 0;
  virtual void GetExecuteCommandLine(kzprj::CPrjConfig* config, const std::string& kernelFile, std::string& command,
                                     std::string& shown, std::string& progress, int forced) = 0;
};

class BuildEngine {
 public:
  BuildEngine(CManSetting& settings, ExecutionState& state);

  // The requests, bracketed as the shell's commands do (the execution
  // state, the opening line, the summary). Each returns the build result.
  BuildResult Compile(kzprj::CPrjProject* project, kzprj::CPrjMember* member);
  BuildResult Make(kzprj::CPrjProject* project);
  BuildResult Build(kzprj::CPrjProject* project);
  BuildResult Link(kzprj::CPrjProject* project);
  BuildResult Depend(kzprj::CPrjProject* project);

  // The driver.
  void MarkConfigForBuild(kzprj::CPrjConfig* config);
  BuildResult BuildConfigTree(kzprj::CPrjConfig* config, int makeMode, int& linked);
  BuildResult BuildConfig(kzprj::CPrjConfig* config, int makeMode, int& linked);
  int IsMemberOutOfDate(kzprj::CPrjConfig* config, kzprj::CPrjMember* member, int64_t targetTime,
                        int& relinkNeeded);
  int HasBuildableMembers(kzprj::CPrjConfig* config);
  BuildResult LinkConfig(kzprj::CPrjConfig* config);
  BuildResult AnalyzeIncludeTree(kzprj::CPrjConfig* config);
  void WriteBuildSummary(BuildResult result);
  std::string ConfigHeader(kzprj::CPrjConfig* config);
  void BuildLog(int messageId, const std::string& prefix, const std::string& suffix, bool coloured = false,
                uint32_t colour = 0);

  // The tool runs.
  BuildResult RunBuildSteps(int stepList, const std::string& file, kzprj::CPrjConfig* config);
  BuildResult RunCompiler(kzprj::CPrjConfig* config, kzprj::CPrjMember* member, int rewrite);
  BuildResult RunAssembler(kzprj::CPrjConfig* config, kzprj::CPrjMember* member, int rewrite);
  BuildResult RunLinker(kzprj::CPrjConfig* config, int rewrite);
  BuildResult RunLibrarian(kzprj::CPrjConfig* config, int rewrite);
  BuildResult RunConverter(kzprj::CPrjConfig* config, int rewrite);
  int CheckToolExecutable(int tool, int converterKind);
  void ShowToolCommand(const std::string& command, const std::string& optionFile);
  BuildResult AnalyzeConfigIncludes(kzprj::CPrjConfig* config);
  // The kernel configuration steps of a type-4 project (nothing without a
  // configurator): the header generation before the members, the kernel
  // build (with the ConfigBefore/ConfigAfter steps) after them.
  BuildResult RunKernelHeaderMake(kzprj::CPrjConfig* config, const std::string& kernelFile, int forced);
  BuildResult RunKernelBuild(kzprj::CPrjConfig* config, const std::string& kernelFile, int& membersChanged,
                             int forced);
  // The configurator's program (the first word of its header command,
  // asked once with forced 1 and kept once known) and the folder it is
  // found in along the tool environment's PATH ("" when not found).
  std::string GetConfiguratorPath(kzprj::CPrjConfig* config);
  std::string FindConfiguratorDirectory(kzprj::CPrjConfig* config);
  // 1 found; 0 after 8447 with the program's name.
  int CheckConfiguratorExecutable(kzprj::CPrjConfig* config);
  // A program name looked up along the tool environment's PATH: the full
  // native path, "" when not found.
  std::string FindOnToolPath(const std::string& name) const;
  // The tool environment's PATH as its folders in order, for many searches
  // along one split (an empty entry names no folder and is left out).
  std::vector<std::string> ToolPathDirectories() const;
  static std::vector<std::string> SplitToolPath(const std::string& path);
  // name in the first of dirs that holds it as an executable regular file
  // (a folder of that name or a file that cannot run is passed over): the
  // path, "" when none does, name is empty or holds a '/'.
  static std::string FindInDirectories(const std::vector<std::string>& dirs, const std::string& name);

  // Runs one Tools entry (mode 0) or Customize Build step (mode 1) for a
  // file: 0 when nothing ran or a detached start succeeded, -1 when the
  // user cancelled or the run failed, else the program's exit status.
  int RunTool(kzprj::CManTool* entry, const std::string& file, int mode, kzprj::CPrjConfig* config,
              void* folderItem);

  // Tools menu entry n: run (mode 0) once for every selected project-window
  // item that has a file, with its project's active configuration, until a
  // run gives -1; with no selection once for the active editor's file, with
  // no configuration. Nothing runs for an n outside the list (0). Gives the
  // last run's result.
  int ExecTool(int n, const std::vector<kzprj::CPrjFileItem*>& selected, const std::string& activeFile);

  // Runs a command line (Windows text) in the project folder, or in
  // directory (a path text) when one is given; out_file set: the whole
  // output goes there. -1 while the abort flag is set.
  int Execute(kzprj::CPrjConfig* config, const std::string& command, const std::string& out_file = {},
              const std::string& directory = {});
  // The argument vector of a command line: Windows path texts made native.
  static std::vector<std::string> NativeArguments(const std::string& command);

  void SetStepTrust(StepTrust* t) { trust_ = t; }
  void SetAdditionalOptionAsker(AdditionalOptionAsker* a) { asker_ = a; }
  void SetKernelConfigurator(KernelConfigurator* k) { configurator_ = k; }
  // Called before each member of a configuration is looked at: the shell
  // runs its pending events here (the Abort command arrives this way).
  void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }
  KernelConfigurator* GetKernelConfigurator() const { return configurator_; }

 private:
  BuildResult RunTranslator(kzprj::CPrjConfig* config, kzprj::CPrjMember* member, int rewrite, int tool);
  BuildResult RunFinal(kzprj::CPrjConfig* config, int rewrite, int tool);
  int ModeValue(int n);
  bool MoveAssemblerList(kzprj::CPrjConfig* config, kzprj::CPrjMember* member);
  std::string ShownCommand(const std::string& full, const std::string& visible);
  std::string OptionFileOf(kzprj::CPrjConfig* config, int tool, kzprj::CPrjMember* member);
  kzprj::CPrjConfig* SubConfig(kzprj::CPrjConfig* config, kzprj::CPrjProject* sub, bool& newLink);
  void Relink(kzprj::CPrjConfig* config);
  bool StepsAllowed(kzprj::CPrjProject* project);
  // False (reported) when the run names a program folder the user has not
  // trusted for this project.
  bool ToolProgramsAllowed(kzprj::CPrjConfig* config, const std::string& command, const std::string& optionFile);
  // False (reported) when a folder the configuration's tools write into
  // (configuration, object, list and option folders) lies outside the
  // project's folder and the user has not trusted it for this project.
  bool OutputFoldersAllowed(kzprj::CPrjConfig* config);
  BuildResult RunKernelCommand(kzprj::CPrjConfig* config, const std::string& kernelFile, int forced, bool header,
                               bool& ran);

  CManSetting& settings_;
  ExecutionState& state_;
  std::string pendingHeader_;
  std::set<kzprj::CPrjConfig*> pending_;
  std::set<kzprj::CPrjConfig*> walked_;  // the configurations a build's walk went through
  bool checked_[5] = {};
  StepTrust* trust_ = nullptr;
  AdditionalOptionAsker* asker_ = nullptr;
  KernelConfigurator* configurator_ = nullptr;
  std::function<void()> pump_;
  std::string configuratorPath_;
  std::set<kzprj::CPrjProject*> trusted_, refused_;
};

// Modification time of a native-or-Windows path at full resolution (ns);
// -1 when the file does not exist.
int64_t FileTime(const std::string& windowsPath);

}  // namespace kzbld
