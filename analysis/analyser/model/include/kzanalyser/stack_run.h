// The stack calculation run: stackcalc (the suite's own, <root>/bin) run
// over the project's stack information files with its output in a private
// temporary file, its messages copied to the message window, its result
// lines attached to the function records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/model.h"
#include "kzanalyser/tool_job.h"
#include "kzanalyser/tool_output.h"

namespace kzanalyser {

inline constexpr int kMsgStackFailed = 2147;      // stackcalc ended with a nonzero code
inline constexpr int kMsgStackErrors = 2149;      // stackcalc reported an error
inline constexpr int kMsgCommandEcho = 2150;      // the command shown
inline constexpr int kMsgCommandEnd = 2151;       // its exit code shown
inline constexpr int kMsgCommandNotStarted = 2152;

// What the run reads of the application and the project.
struct StackRunSettings {
  bool stack_analysis = false;
  std::vector<std::string> stack_files;  // the project's stack information files (Windows texts)
  int16_t route_mode = 0;                // 2: maximum route; else all functions
  bool library = false;                  // the library switch, naming the CPU
  std::string cpu;
  int memory_model = 0;  // compiler kind 1: 0 small, 1 medium, 2 compact, 3 large
  bool ramconst = false;
  int compiler_kind = 0;
  bool class_library = false;   // of the current compiler's option set
  bool has_cpp_member = false;  // the project holds a C++ source
  std::string tool_root;        // native
  bool japanese = false;
  bool show_commands = false;
};

struct StackResult {
  std::string file;
  std::string func;  // one leading underscore removed
  int32_t bytes = 0;  // negative when incomplete
  bool incomplete = false;
  int32_t on_max_route = 0;
};

// 0 when the paths name the same file (equal without case).
int SamePath(std::string_view a, std::string_view b);
// 0 when the text ends with ".LIB" (any case); texts under four characters
// are no library names (1).
int IsLibraryName(std::string_view text);

void ResetStackResults(AnalysisModel& model);
void MarkMaxRouteCallers(AnalysisModel& model);

class StackRun {
 public:
  using Text = std::function<std::string(int id)>;
  StackRun(AnalysisModel& model, const StackRunSettings& settings, AnaMessageSink& sink, AnaPrompts& prompts,
           Text text)
      : model_(model), settings_(settings), sink_(sink), prompts_(prompts), text_(std::move(text)) {}

  // Called with the argument vector of every child started.
  void set_start_observer(std::function<void(const std::vector<std::string>&)> f) { on_start_ = std::move(f); }

  // The argument vector and the command text (for the show-commands echo)
  // of one run: f null (or without a name) for all functions.
  std::vector<std::string> CommandArgs(const AnaFunction* f, std::string_view source) const;
  std::string CommandText(const AnaFunction* f, std::string_view source) const;

  // The whole run, waited for on this thread: 0 ran, 1 failed, 2 not started
  // (-1 when the stack analysis is off).
  int RunStackAnalysis(AnaFunction* f);
  // The same as a job: done(result) runs through post (the caller's way onto
  // its own thread) once stackcalc ended; false when it was not started.
  // The posted task uses this run: the run must outlive it.
  using Post = std::function<void(std::function<void()>)>;
  bool StartStackAnalysis(AnaFunction* f, Post post, std::function<void(int)> done);
  // Ends a started run's child (its process group).
  void Stop() { job_.Stop(); }

  // The result lines of an output file; error set when stackcalc reported
  // an error or fatal message (the results are then dropped, message 2149).
  std::vector<StackResult> ParseStackCalculatorOutput(const std::string& native_path, bool& error);
  void AttachStackResults(const std::vector<StackResult>& results, AnaFunction* f);

 private:
  bool Begin(AnaFunction* f, std::function<void(int)> on_end);
  int Finish(AnaFunction* f, int status);
  void Echo(const std::string& text);

  AnalysisModel& model_;
  StackRunSettings settings_;
  AnaMessageSink& sink_;
  AnaPrompts& prompts_;
  Text text_;
  std::function<void(const std::vector<std::string>&)> on_start_;
  AnaToolJob job_;
  std::unique_ptr<AnaTempFile> out_;
};

}  // namespace kzanalyser
