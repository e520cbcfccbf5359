// The analysis windows on the main frame: the call graph ("CAnaDoc")
// and the function list ("CFunctionListDoc") over one loaded analysis,
// with the program's side of them (boxes and texts through the frame, the
// find dialog 706, the save dialogs, the context menus of menu 103, the
// requests to the main frame) and the commands of the active window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kzanalyser/call_tree_view.h"
#include "kzanalyser/function_list.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/graph_view.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/logic_view.h"
#include "kzanalyser/model.h"
#include "kzanalyser/report_view.h"
#include "kzanalyser/reports.h"
#include "kzanalyser/stack_run.h"
#include "kzui/commands.h"

namespace kzanalyser {

class CMainFrame;

class AnalysisViews;

class FrameGraphHost : public CallGraphHost {
 public:
  explicit FrameGraphHost(AnalysisViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  bool FindText(std::string& text, bool& prefix) override;
  void FramePrinting(bool on) override;
  bool Japanese() override;
  bool BitmapFileName(std::string& path) override;
  bool Ready() override;
  bool Busy() override;
  void ContextMenu(int submenu, const QPoint& global, bool route_selected) override;
  bool Request(uint32_t command, AnaFunction* f) override;
  void BuildGlobals() override;
  void Closed() override;

 protected:
  AnalysisViews& views_;
};

class FrameListHost : public FunctionListHost {
 public:
  explicit FrameListHost(AnalysisViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  bool CsvFileName(const std::string& proposed, std::string& path) override;
  std::string ProjectFile() override;
  bool GraphOpen() override;
  void GraphCommand(uint32_t command) override;
  void GraphSelectionChanged() override;
  void Request(uint32_t command, AnaFunction* f) override;
  void RunMenu(QMenu& menu, const QPoint& global) override;

 protected:
  AnalysisViews& views_;
};

// The text reports' and the call tree's side in the program: boxes and
// texts through the frame, dialog 706, 720 and 721, the save dialog,
// menu 103's sub-menus and the requests.
class FrameReportHost : public ReportHost {
 public:
  explicit FrameReportHost(AnalysisViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  bool FindDialog(std::string& text, int& match_case, int& down) override;
  void OpenFileAtLine(const std::string& file, int32_t line) override;
  void ContextMenu(int submenu, const QPoint& global) override;
  void LogicChart(AnaFunction* f) override;
  bool SaveFileName(const std::string& proposed, std::string& native_path) override;
  void FramePrinting(bool on) override;

 protected:
  AnalysisViews& views_;
};

class FrameTreeHost : public CallTreeHost {
 public:
  explicit FrameTreeHost(AnalysisViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  bool FindDialog(std::string& text, int& match_case, int& down) override;
  AnaFunction* GoToFunction(AnaFunction* pressed) override;
  AnaFunction* SecondFunction(AnaFunction* pressed, bool show_external) override;
  bool TextFileName(const std::string& proposed, std::string& native_path) override;
  void ContextMenu(int submenu, const QPoint& global) override;
  void Request(uint32_t command, AnaFunction* f) override;
  void SelectionChanged() override;
  void ShowExternalChanged() override;
  void FramePrinting(bool on) override;

 protected:
  AnalysisViews& views_;
};

class FrameLogicHost : public LogicHost {
 public:
  explicit FrameLogicHost(AnalysisViews& views) : views_(views) {}
  std::string Text(int id) override;
  int Box(int kind, int id, const std::string& text) override;
  void ContextMenu(const QPoint& global) override;
  void FramePrinting(bool on) override;

 protected:
  AnalysisViews& views_;
};

// The document class of each report and the call tree's.
bool ReportKindOfClass(const std::string& doc_class, ReportKind& kind);

class AnalysisViews : public kzui::CommandTarget {
 public:
  // Puts the active window's commands before the frame's.
  AnalysisViews(CMainFrame& frame, AnalysisModel& model, CallLevelLayout& layout);
  // Opens the window of "CAnaDoc" or "CFunctionListDoc" in an MDI
  // child of the frame, or activates the open one; null when the document
  // is not opened (2570) or the class is another.
  QWidget* Open(const std::string& doc_class);
  // Closes both windows (before the analysis they show is replaced).
  void CloseAll();
  ~AnalysisViews() override;

  CMainFrame& frame() { return frame_; }
  AnalysisModel& model() { return model_; }
  CallGraphState state;
  CAnaView* graph() const { return graph_; }
  CFuncListViewEx* list() const { return list_; }
  CGraphTView* tree() const { return tree_; }
  const std::vector<CReportView*>& reports() const { return reports_; }
  // A report window by its singleton rule (the summary and the cross
  // reference per selected function, the argument graph always new): the
  // open one activated, else made; null when not made.
  QWidget* OpenReport(ReportKind kind);
  // Message 2043: the logic chart of function f (its source path given):
  // for a C database its own logic records, for a C++ one the logic
  // database in the output folder's "logic" folder. An open chart of the
  // same database is activated (and re-targeted to f). A function request
  // clears the frame's class-source-request flag; without a function the
  // frame's class source request is shown (source: its resolved path),
  // always from the logic database, positioned at the class's line.
  void RequestLogicChart(const std::string& source, AnaFunction* f);
  // Frees the loaded analysis and the global variable index (the last
  // analysis window went); the selections into it are dropped.
  void FreeAnalysis();
  const std::vector<CLogicView*>& charts() const { return charts_; }
  // A logic database job is running (its end opens the chart).
  bool logic_job_pending() const { return logic_job_ != nullptr; }
  std::unique_ptr<FrameLogicHost> logic_host;
  // The inline size limit changed: the open inline checks show it.
  void InlineLimitChanged();
  // The second function of the argument graph (the callee).
  AnaFunction* second = nullptr;
  std::unique_ptr<FrameReportHost> report_host;
  std::unique_ptr<FrameTreeHost> tree_host;
  // The text of a report built from the model ("" none; false when the
  // report is not made: 2085 for an empty variable index, a cross
  // reference that cannot be built).
  bool BuildReportText(ReportKind kind, AnaFunction* f, std::string& text);
  // The window of the MDI child that is active (null: none of these).
  QWidget* ActiveView() const;
  // The hosts; a test aid may put its own in their place before a view
  // opens (its answers to the save dialogs).
  std::unique_ptr<FrameGraphHost> graph_host;
  std::unique_ptr<FrameListHost> list_host;
  // The requests that reach the main frame (32892 the logic chart, 33020
  // the source at its line, the reports, the stack route): false when not
  // run. Set by the program; the default opens nothing.
  std::function<bool(uint32_t, AnaFunction*)> request;
  // The stack route commands' pieces, set by the program (unset: the
  // commands do nothing): the stack calculation's settings, the include
  // records of the analysed sources, and the analysis of the sources
  // whose databases must be made first.
  std::function<StackRunSettings()> stack_settings;
  const std::vector<IncludeRecord>* includes = nullptr;
  std::function<void(std::vector<CSourcePathInfo>)> analyse;
  // Commands 32926, 32925 (first mode) and 32933, 32932 (second mode, the
  // maximum route) for the function or for all (f null).
  void StackRoute(uint32_t command, AnaFunction* f);
  // The program's global variable index (null: none), built when a call
  // graph opens over an analysis with variables.
  GlobalsIndex* globals = nullptr;

  bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override;

 private:
  bool Make(const std::string& doc_class, QWidget*& view);
  bool MakeTextView(const std::string& doc_class, QWidget*& view);
  QWidget* OpenTextView(const std::string& doc_class);
  bool TextViewCommand(QWidget* active, uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info);
  void Show(QWidget* view, const std::string& doc_class);
  CGraphTView* tree_ = nullptr;
  std::vector<CLogicView*> charts_;
  struct LogicJob;
  std::shared_ptr<LogicJob> logic_job_;
  // What a chart is asked for: a function, or a class source request.
  struct LogicTarget {
    AnaFunction* function = nullptr;
    std::optional<ClassSourceLocation> request;
    std::string source;
  };
  void StartLogicDatabaseJob(const LogicPaths& paths, LogicTarget target);
  void LogicJobEnded();
  void OpenLogicDatabase(const std::string& database, const LogicTarget& target, bool reopen);
  void ShowChart(const std::string& database, AnaFileEntry& entry, std::shared_ptr<const std::string> buffer,
                 const LogicTarget& target);
  std::vector<CReportView*> reports_;
  GlobalsIndex own_globals_;
  std::shared_ptr<CrossReference> xref_;  // the one being opened
  ArgumentGraphLines graph_headings_;     // of the argument graph being opened
  CMainFrame& frame_;
  AnalysisModel& model_;
  CallLevelLayout& layout_;
  CAnaView* graph_ = nullptr;
  CFuncListViewEx* list_ = nullptr;
  std::unique_ptr<CFunclistDoc> list_doc_;
};

}  // namespace kzanalyser
