// The argument check and the argument graph: argscan (outside the suite,
// <root>/lib/<family>/argscan) run from an argument vector over the loaded
// C databases or over one call, its output read from a private temporary
// file; the findings mark the function records (Flags 0x20).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanalyser/report_rules.h"
#include "kzanalyser/reports.h"
#include "kzanalyser/tool_job.h"
#include "kzanalyser/tool_output.h"

namespace kzanalyser {

inline constexpr int32_t kArgumentFinding = 0x20;

struct ArgScanSettings {
  std::string tool_root;      // native
  int compiler_kind = 0;      // 0/3 "604", 1 "733", 2 "352", 4 "817"
  std::string output_folder;  // the setting (Windows text)
  bool show_commands = false;
};

// <root>/lib/<family>/argscan (no family folder for another kind).
std::string ArgScanProgram(const ArgScanSettings& s);
// Marks the functions named in argscan's findings; stops at a finding whose
// function is not in the model.
void MarkArgumentFindings(AnalysisModel& model, std::string_view output);
// 0 when the selected function calls the second one, or the other way round
// (then the two are swapped so that the caller comes first); else -1.
int OrderCallPair(AnaFunction*& selected, AnaFunction*& second);

class ArgumentReports {
 public:
  ArgumentReports(AnalysisModel& model, ArgScanSettings settings, AnaMessageSink& sink, ReportText text)
      : model_(model), s_(std::move(settings)), sink_(sink), text_(std::move(text)) {}
  // Called with the argument vector and working folder of every child.
  void set_start_observer(std::function<void(const std::vector<std::string>&, const std::string&)> f) {
    on_start_ = std::move(f);
  }
  // The argument check's text (argscan's output, or string 2063), argscan
  // waited for on this thread.
  std::string BuildArgumentCheck();
  // The same as a job: done(text) runs through post (the caller's way onto
  // its own thread) once argscan ended, at once when nothing is to run.
  // The posted task uses this object: it must outlive the task.
  using Post = std::function<void(std::function<void()>)>;
  void StartArgumentCheck(Post post, std::function<void(std::string)> done);
  // Ends a started check's argscan (its process group).
  void Stop() { job_.Stop(); }
  // The argument graph of one call (caller first, see OrderCallPair); the
  // lines of its three headings into headings when given.
  std::string BuildArgumentGraph(const AnaFunction& caller, const AnaFunction& callee,
                                 ArgumentGraphLines* headings = nullptr);

  std::vector<std::string> CheckArgs(const std::string& out) const;
  std::vector<std::string> GraphArgs(const std::string& out, const AnaFunction& caller, const AnaFunction& callee) const;

 private:
  // Runs argscan, waited for on a job's thread; false when not started.
  bool Run(const std::vector<std::string>& argv, const std::string& cwd);
  std::string DatabasePath(const AnaFileEntry& f) const;
  std::string FinishArgumentCheck(const std::string& out);

  AnalysisModel& model_;
  ArgScanSettings s_;
  AnaMessageSink& sink_;
  ReportText text_;
  std::function<void(const std::vector<std::string>&, const std::string&)> on_start_;
  AnaToolJob job_;
  std::unique_ptr<AnaTempFile> check_out_;
};

}  // namespace kzanalyser
