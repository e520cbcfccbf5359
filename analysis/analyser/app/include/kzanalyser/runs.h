// The analyser's runs of the tools: the analysis run (anadrive over the
// project's sources, or one source into a given folder) and the compile
// run (the family's compiler driver over the C and C++ sources), each on a
// worker thread; and the settings signature that tells whether the project
// must be analysed again. A child starts from an argument vector: the
// command text (native paths, what show-commands echoes) split by
// kzsys::SplitCommandLine. A run reads the child's output to its end, then
// waits for the child's exit; a cancelled run ends the child's process
// group.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/model.h"
#include "kzanalyser/state.h"
#include "kzanalyser/tool_output.h"

namespace kzanalyser {

struct AnaProjectApp;

enum RunMessage : int {
  kMsgAnalysisStart = 2052,
  kMsgToolNotStarted = 2054,
  kMsgAnalysisEnd = 2055,
  kMsgSourceNotAnalysed = 2056,
  kMsgNoneAnalysed = 2057,
  kMsgSomeNotAnalysed = 2058,
  kMsgAnalysingSource = 2301,
  kMsgAnalysisStopped = 2558,
  kMsgCompileStopped = 2336,
  kMsgCompilerNotStarted = 2339,
  kMsgCompileEnd = 2341,
  kMsgCSourceOptionFile = 2663,
  kMsgOptionFileNotWritten = 2825,
};

// What a run reads of the application (copied when the run is made).
struct AnaRunSetup {
  AnaState state;  // tool root, compiler sets, option sets (of the project), texts flag
  int kind = 0;
  int32_t warning_level = 2;
  int32_t stack_analysis = 0;
  std::string output_folder;     // Windows text
  std::string analyser_options;  // the additional analyser options
  bool show_commands = false;
  std::vector<CSourcePathInfo> sources;
  std::string project_folder;  // Windows text
  std::string cpu_name;
  int32_t memory_model = 0, ram_const = 0;
};
// The run setup of the open project: the option sets of the project
// copied into the run's option sets (include folders, macros, predefined
// macros, the "//" flag, the language level as the language mode).
AnaRunSetup MakeRunSetup(const AnaProjectApp& app, const AnaState& base);

// Told of each child before it starts, and of its status after it ended.
struct AnaRunHooks {
  std::function<void(const std::vector<std::string>& argv)> started;
  std::function<void(int status)> ended;
  std::function<void(const std::string& database)> database;  // list mode, per source
};

// The child runner of both runs: output read to its end, then the exit
// waited for; Cancel ends the running child's process group.
class AnaChildRunner {
 public:
  // -1 when the child could not be started, else its status (0-255, -1
  // when ended by a signal: started is then set).
  int Run(const std::vector<std::string>& argv, const std::string& native_cwd, const std::vector<std::string>& env,
          const std::function<void(std::string_view)>& chunk, size_t chunk_size, bool& started);
  void Cancel();
  bool cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<pid_t> pid_{-1};
  std::atomic<bool> cancelled_{false};
};

// Replaces the path in each double-quoted part of a command text (one
// that holds a backslash or a drive, or a Linux path in code page 932) by
// its native form.
std::string NativeCommandText(const std::string& text);

class AnalysisRun {
 public:
  AnalysisRun(AnaRunSetup setup, AnaMessageSink& sink, std::function<std::string(int)> text, AnaRunHooks hooks = {});
  ~AnalysisRun();
  // List mode (the setup's sources) or single-source mode; false when a
  // run is going.
  bool Start();
  bool StartSingle(const CSourcePathInfo& source, const std::string& folder);
  // Stops after the source being analysed.
  void RequestStop() { stop_.store(true); }
  // Stops at once: the running child's process group is ended.
  void Cancel();
  // Waits for the worker; 1 when the run was carried out.
  int Wait();
  bool tool_failed() const { return tool_failed_.load(); }
  std::vector<std::string> unchanged() const;

  // The command texts (exposed for the echo and the tests).
  std::string BuildAnalyzerCommandLine(const std::string& output_folder, const CSourcePathInfo* single) const;
  std::string BuildSourceCommandLine(const std::string& base, const CSourcePathInfo& source) const;
  std::string MakeDatabasePath(const std::string& source_path) const;

 private:
  int Run(const CSourcePathInfo* single, const std::string& folder);
  int RunToolWithPipe(const std::string& command);
  void Append(const std::string& text);
  AnaRunSetup setup_;
  AnaMessageSink& sink_;
  ToolOutputCollector collector_;
  std::function<std::string(int)> text_;
  AnaRunHooks hooks_;
  AnaChildRunner runner_;
  std::thread worker_;
  std::atomic<bool> stop_{false}, tool_failed_{false}, busy_{false};
  std::atomic<int> result_{0};
  int last_status_ = 0;  // of the last tool RunToolWithPipe started
  mutable std::mutex mu_;
  std::vector<std::string> unchanged_;
};

// What the dependency and compile runs share: their setup, the window's
// sink and the boxes, the tool output, the child and the worker.
class AnaPromptedRun {
 protected:
  AnaPromptedRun(AnaRunSetup setup, AnaMessageSink& sink, AnaPrompts& prompts, std::function<std::string(int)> text,
                 AnaRunHooks hooks)
      : setup_(std::move(setup)),
        sink_(sink),
        prompts_(prompts),
        collector_(sink),
        text_(std::move(text)),
        hooks_(std::move(hooks)) {}
  ~AnaPromptedRun() { EndWorker(); }
  // Ends the running child's process group and waits for the worker.
  void EndWorker() {
    runner_.Cancel();
    if (worker_.joinable()) worker_.join();
  }
  AnaRunSetup setup_;
  AnaMessageSink& sink_;
  AnaPrompts& prompts_;
  ToolOutputCollector collector_;
  std::function<std::string(int)> text_;
  AnaRunHooks hooks_;
  AnaChildRunner runner_;
  std::thread worker_;
};

// The dependency run: anadrive's front end alone ("-$") over each C and
// C++ source of the setup, with its include trace ("-Hf=") written into
// <output folder>\<base>.dea; the source's path is then put in front as
// the first line. It stops (string 2578, cancelled) when the driver cannot
// be started, leaves no new trace, fails, or the trace cannot be
// rewritten.
enum DependencyMessage : int {
  kMsgDependencySource = 2576,
  kMsgDependencyDone = 2577,
  kMsgDependencyStopped = 2578,
  kMsgDependencyReading = 2579,
  kMsgDependencyHeading = 2580,
  kMsgDependencyNotRead = 2581,
};
class DependencyRun : private AnaPromptedRun {
 public:
  DependencyRun(AnaRunSetup setup, AnaMessageSink& sink, AnaPrompts& prompts, std::function<std::string(int)> text,
                AnaRunHooks hooks = {});
  ~DependencyRun();
  bool Start();
  // Ends the running driver; the run stops cancelled.
  void Cancel();
  // Waits for the worker; 1 when every source was processed.
  int Wait();
  bool cancelled() const { return cancelled_.load(); }
  // The command text of a source (Windows paths, as show-commands echoes).
  std::string BuildDependencyCommand(const CSourcePathInfo& source) const;
  // <output folder>\<base>.dea (Windows text).
  std::string ResultPath(const CSourcePathInfo& source) const;

 private:
  int Run();
  std::atomic<bool> cancelled_{false};
  std::atomic<int> result_{0};
};
// The trace file rewritten as the source path, CR LF and its old lines
// (each ended by CR LF), through a new file renamed over it: a failure
// keeps the old file. False after the file-error box.
bool PrependSourceLine(const std::string& result_file, const std::string& source_path, AnaPrompts& prompts,
                       const std::function<std::string(int)>& text);

// The compiler option source of a family: writes the option file and gives
// its text and whether it is meant for C sources too.
class AnaCompileOptions {
 public:
  virtual ~AnaCompileOptions() = default;
  // The option file (Windows text); false when it could not be written.
  virtual bool WriteOptionFile(std::string& path) = 0;
  virtual std::string OptionText() = 0;
  virtual bool ForCSources() = 0;
};
// "<project folder>\AnaviewCcdriveCmp.opt" as it stands (the family's
// default option text written when it is missing); not for C sources.
class ProjectFolderCompileOptions : public AnaCompileOptions {
 public:
  ProjectFolderCompileOptions(std::string project_folder, int kind) : folder_(std::move(project_folder)), kind_(kind) {}
  bool WriteOptionFile(std::string& path) override;
  std::string OptionText() override;
  bool ForCSources() override { return false; }

 private:
  std::string folder_, text_;
  int kind_;
};

class CompileRun : private AnaPromptedRun {
 public:
  CompileRun(AnaRunSetup setup, AnaMessageSink& sink, AnaPrompts& prompts, std::function<std::string(int)> text,
             AnaRunHooks hooks = {});
  ~CompileRun();
  // StartCompileThread: false when nothing was started (option file not
  // written and not confirmed, or the C-source option file not written).
  bool Start(AnaCompileOptions& options);
  void RequestStop() { stop_.store(true); }
  void Cancel();
  int Wait();
  bool tool_failed() const { return tool_failed_.load(); }
  // The run and display commands of one source.
  std::string RunCommand(const CSourcePathInfo& source) const;
  const std::string& c_option_file() const { return c_option_file_; }

 private:
  void Thread();
  void RunCompilerPass(const CSourcePathInfo& source);
  std::string OptionFileFor(const CSourcePathInfo& source) const;
  std::atomic<bool> stop_{false}, tool_failed_{false}, keep_running_{false};
  std::string option_file_, c_option_file_;
};

// The settings signature (little-endian layout of the analyser's rule).
std::vector<uint8_t> BuildSettingsSignature(const AnaRunSetup& setup);
// Test mode: the signature into the temporary folder ($TMPDIR, else /tmp)
// as NAME (a trailing "." dropped) and ".tm1"; 1 when written, else 0
// after the file-error box.
int WriteSignatureFile(const std::vector<uint8_t>& signature, const std::string& name, AnaPrompts& prompts,
                       const std::function<std::string(int)>& text);
inline bool SignaturesDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a != b; }

}  // namespace kzanalyser
