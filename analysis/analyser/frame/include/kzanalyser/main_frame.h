// anaview's main window: the multiple-document frame with its tool bar
// (3024), dependency bar (3023), project bar (3000), message bar (3003)
// and one status pane; the command set with its enable rules; the message
// pane that collects the tools' lines; the title, the close rules and the
// window placement kept as "Settings"/"WindowPos".
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kzanalyser/app.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/compopt.h"
#include "kzanalyser/project.h"
#include "kzanalyser/project_pane.h"
#include "kzanalyser/runs.h"
#include "kzanalyser/tool_output.h"
#include "kzui/frame.h"

class QTreeWidget;
class QComboBox;
class QMenu;

namespace kzsettings {
class Profile;
class RecentFileList;
}
namespace kzui {
class LineListView;
}

namespace kzanalyser {

class CMessageFindDlg;
class CResizeBar;
class CDocTemplate;
class CYiiEd2;
class FrameEditors;
class CSplash;
class CallLevelLayout;
class AnalysisViews;
class ClassViews;

// Bar ids.
inline constexpr uint32_t kToolBarId = 3024, kDependencyBarId = 3023, kProjectBarId = 3000, kMessageBarId = 3003;

// Message ids of the frame.
enum FrameMessage : int {
  kMsgAppTitle = 2000,
  kMsgBusyClosing = 2083,
  kMsgProjectBarTitle = 2212,
  kMsgTakeDropped = 2220,
  kMsgOpenDropped = 2221,
  kMsgTwoProjectsDropped = 2223,
  kMsgNewForDropped = 2227,
  kMsgMessageBarTitle = 2231,
  kMsgToolBarTitle = 2476,
  kMsgDependencyBarTitle = 2669,
  kMsgNoMessageBar = 2755,
};

// The dialogs that come later: each answers Cancel (0) until it exists.
class AnaDialogs {
 public:
  virtual ~AnaDialogs() = default;
  virtual int AnalysisOptions() { return 0; }    // 705
  virtual int CompilerAndCpu() { return 0; }     // 733
  virtual int IncludeFolder() { return 0; }      // 718
  virtual int OutsideEditor() { return 0; }      // 719
  // A new project's folder and name (Windows texts); 1 when given.
  virtual int NewProject(std::string&, std::string&) { return 0; }
  // Files to add (Windows texts) and the kind box's index; 1 when given.
  // first_filter: the type the dialog starts on (3 from the stack page).
  virtual int AddFiles(std::vector<std::string>&, int&) { return 0; }
  virtual int AddFiles(std::vector<std::string>& paths, int& kind, int first_filter) {
    (void)first_filter;
    return AddFiles(paths, kind);
  }
  // The property sheet of a member (null: none); 1 after OK.
  virtual int FileProperties(const CSourcePathInfo*) { return 0; }
  // A file to save the message text in (native path); 1 when given.
  virtual int SaveMessages(std::string&) { return 0; }
};

// The editor the message pane opens files in; from_message is set while a
// double-clicked message line is being opened (the line is marked).
class AnaFrameEditor : public AnaEditorOpener {
 public:
  bool from_message = false;
};

// The place a message line names: a drive path (or a native absolute
// path) with "(LINE)" before the first ": ", or a "*** " line with a
// quoted name or a name before "(". False when it names none.
bool MessageLineTarget(const std::string& line, std::string& file, int32_t& number);

class CMainFrame : public kzui::MainFrame, public AnaMessageSink {
 public:
  // ui answers the boxes and file choices; dialogs the later dialogs;
  // profile holds the window placement and the bar state.
  CMainFrame(AnaApplication& app, AnaProjectApp& project, AnaProjectUi& ui, AnaDialogs& dialogs,
             kzsettings::Profile& profile);
  ~CMainFrame() override;

  // The placement of "WindowPos" when all ten numbers are there, then shown.
  void ShowWithPlacement();
  // The title: string 2000, with " - [NAME]" for a project path.
  void SetTitle(const std::string& project_path);

  // The project commands (Windows texts).
  int OpenProjectFile(const std::string& path);
  bool project_open() const { return open_; }
  const std::string& current_option_file() const { return current_option_file_; }
  // The temporary files the analyser made for the open project.
  const std::vector<std::string>& temp_files() const { return temp_files_; }
  // 0 when the item is registered (same path, or an analysable one whose
  // database would share its name), 1 for a stack file whose name is
  // there under another path (that path in *existing), 2 when free.
  int FindInProject(const CSourcePathInfo& item, std::string* existing = nullptr) const;
  // Command 32986 with the given items.
  void AddItems(std::vector<CSourcePathInfo> items, bool dropped);
  // Dropped files (native paths), as dropped on the window.
  void DropFiles(const std::vector<std::string>& paths);

  // The message pane: one line (CR LF is added), on the user-interface
  // thread; AppendFromWorker waits until the pane has taken it.
  void AppendMessage(const std::string& text, bool highlight = false);
  void AppendFromWorker(const std::string& text, bool highlight = false);
  // Text as the tools give it (CR LF line ends), on the user-interface thread.
  void AppendText(std::string_view text, bool highlight = false);
  // A tool text as the pane shows it (CR LF as one break, the Japanese
  // interface's code page read, quoted Windows paths as the native ones).
  QString PaneText(std::string_view raw) const;
  QString PaneTextOf(std::string_view raw) const;
  // A tool line from any thread; a "***" line with ": " or ")" is
  // highlighted.
  void append_line(const ToolOutputLine& line) override;
  kzui::LineListView* message_pane() const { return pane_; }
  // A double click on line index (from 0) of the pane.
  void MessageDoubleClick(int index);
  // The pane's context menu (sub-menu 7 of menu 103) at a global point.
  void MessageMenu(const QPoint& global);
  void set_editor(AnaFrameEditor* editor) { editor_ = editor; }
  AnaFrameEditor* editor() const { return editor_; }
  // Window messages 2040 (refresh the project state) and 2045 (the compile
  // has ended: its stop window goes).
  void RefreshProjectState();
  void CompileFinished();
  // Window message 2043 with the function record (the chart owns the
  // request; none: the class source request below).
  void ShowLogicChart(const std::string& source, AnaFunction* function);
  // The class source request of the class windows (command 33046): set
  // with its record before message 2043 without a function, cleared by
  // every request that names a function.
  bool class_source_request = false;
  ClassSourceLocation class_request;
  // The focus came back from another program: the project's files are read
  // again.
  void FocusReturned();

  // The bars.
  void ToggleBar(uint32_t id);
  // List 1246: the tools' message language; KVLANG in the KZ, ANSI and
  // KZ-V tool environments.
  void SetToolLanguage(bool english);
  void UpdateDependencyBar();
  void DockOrFloat(uint32_t id);
  // The project and message bars' resizable docking (null for the others).
  CResizeBar* resize_bar(uint32_t id) const;
  // SetActiveBar: the bar whose child gets the commands first (message
  // 2035 after a re-dock, a press on the bar).
  void ActivateBar(uint32_t id);
  uint32_t active_bar() const { return active_bar_; }

  // The analysis runs (32885 all sources, 33019 the pending jobs). The end
  // arrives as a queued call on the user-interface thread.
  void StartAnalysis();
  void StartReanalysis();
  // The sources whose database is missing or older than the source become
  // pending jobs; false when some database is missing.
  bool ListStaleDatabases();
  // Before a view opens: 1 when every database is current, else the
  // re-analysis is offered (2306 missing, 2305 out of date) and 0.
  int EnsureDatabaseCurrent();
  struct PendingJob {
    std::string database;  // "" when it does not exist
    CSourcePathInfo source;
  };
  const std::vector<PendingJob>& pending_jobs() const { return pending_; }
  bool idle() const { return !busy.load() && !run_ && !compile_ && !dep_run_; }
  // The analysis runs' setup from the project and the program's state.
  AnaRunSetup RunSetup() const;

  // The dependency run (33018 over all sources; the pending jobs' sources
  // when a view finds a trace missing or older than its database). Its end
  // reads the traces and opens the remembered view (not after 33018).
  void StartDependencyRun(bool pending);
  // The sources whose trace (.dea) is missing or older than the database
  // become pending jobs; false when one was added.
  bool ListStaleDependencies();
  // Reads every source's trace into the include records; headers named
  // there join the project, headers no record names leave. 0 when a trace
  // cannot be read (after the file-error box; the records read stay).
  int ReadDependencyResults();
  // 1 when every database knows no include that its trace lacks.
  int CheckDatabaseIncludes();
  const std::vector<IncludeRecord>& include_records() const { return includes_; }
  // Called when the run's worker has ended.
  std::function<void()> on_run_end;

  // The bar state as the records "BarState\\BS-Summary" (Bars) and
  // "BarState\\BS-Bar<n>" (BarID, Visible, Floating, XPos, YPos; a dock
  // side adds Bars and Bar#<i>: ids in row order, 0 between rows, id +
  // 65536 for a hidden bar, never ending in 0 or a hidden one).
  void SaveBarStateTrimmed();
  bool LoadBarState();

  // The busy and compile flags that the enable rules read.
  std::atomic<bool> busy{false}, compile_running{false};
  std::atomic<bool> compile_stop_requested{false};  // the compile's stop flag
  bool stop_requested = false, dependency_run = false;
  bool options_dialog_open = false, compiler_dialog_open = false, find_open = false;
  // Set while a report prints or shows its print preview: closing the main
  // window then closes the preview (the modal window over it) instead.
  bool printing = false;
  // Every analysable source has its database (the last refresh's finding).
  bool databases_complete = false;
  bool call_graph_loaded = false, call_tree_loaded = false, class_graph_loaded = false;
  // A friend list window exists.
  bool friend_view_open = false;

  // Closes, without asking, every window whose document class is not one
  // of kept (CloseDocumentsExcept).
  void CloseDocumentsExcept(const std::vector<std::string>& kept);
  // The document template of a view's document class (null for none).
  CDocTemplate* doc_template(const std::string& doc_class) const;
  // The loaded analysis (empty until a view of the analysis opened).
  AnalysisModel& model() { return model_; }
  ClassModel& class_model() { return classes_; }
  NamespaceModel& namespace_model() { return namespaces_; }
  ClassViews* class_views() const { return class_views_.get(); }
  AnalysisViews* analysis_views() const { return views_.get(); }
  std::vector<CDocTemplate*> doc_templates() const;
  QString text(int id) const;
  AnaProjectUi& prompts() { return ui_; }
  kzsettings::Profile& profile() { return profile_; }
  // The outside editor list, the internal editor and the stop notice.
  FrameEditors& editors() { return *editors_; }
  CProjectFrm* project_frame() const { return project_frm_; }
  const std::string& project_folder() const { return project_.folder; }
  AnaProjectApp& project_app() { return project_; }
  // The working compiler option sets of the open project.
  AnaOptionSets& option_sets() { return option_sets_; }
  AnaApplication& application() { return app_; }
  // Runs a context menu (the menu's exec when not set).
  std::function<void(QMenu&, const QPoint&)> run_menu;

  // A new internal editor view: an MDI child holding the editor control
  // (bin/editctl.so, registered when it is not yet); its find-in-files
  // command 33047 opens dialog 763. Null when the control cannot be made.
  QWidget* OpenEditorView();
  // The editor control of the active view; null without one.
  CYiiEd2* ActiveEditor() const;
  void FindInFiles();

  // Command 32982: the modeless find window over the message pane.
  void OpenMessageFind();
  CMessageFindDlg* message_find() const { return find_dlg_.get(); }
  // Message 2042 from the find window: 912 searches, 913 closes it. 1.
  int FindRequest(int code);
  // The splash of the start (with the start-up's splash option): shown
  // while the frame goes on; it closes itself.
  void ShowSplash();
  CSplash* splash() const { return splash_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildBars();
  void BuildMenus();
  void BuildCommands();
  // The File menu's recent projects (commands 57616 on, "Recent File List"
  // "File1".."File4", stored in the projects' Windows form and shown as
  // the person's paths); a project opened, made or saved under a new name
  // goes to the top.
  void RememberRecent(const std::string& project_path);
  void UpdateRecentItems();
  std::unique_ptr<kzsettings::RecentFileList> recent_;
  QMenu* file_menu_ = nullptr;
  void RefreshProjectTree(bool opening = false);
  void AddMember(const CSourcePathInfo& item);
  std::string TreeSignature() const;
  std::string tree_signature_;
  int32_t dont_show_stack_removed_ = 0;  // list 2677's do-not-show box
  // The stack information files of the sources (with the stack analysis
  // on): found ones join, missing ones are listed (2676) once each.
  void FindStackFiles();
  // Members whose file is gone leave the project, listed after 2228; 1
  // when none was missing.
  int CheckSourcesExist();
  std::set<std::string> missing_stacks_;
  int32_t dont_show_missing_stacks_ = 0;
  class PaneHostOfFrame : public PaneHost {
   public:
    explicit PaneHostOfFrame(CMainFrame& frame) : frame_(frame) {}
    QString Text(int id) override;
    void Command(uint32_t id) override;
    void OpenFile(const std::string& path, int32_t line) override;
    void ContextMenu(const QPoint& global) override;
    void SourceRemoved(const CSourcePathInfo& source) override;

   private:
    CMainFrame& frame_;
  };
  std::unique_ptr<PaneHostOfFrame> pane_host_;
  CResizeBar* project_bar_ = nullptr;
  CResizeBar* message_bar_ = nullptr;
  uint32_t active_bar_ = 0;
  void OpenView(const char* doc_class);
  void SaveWindowPos();
  bool RuleR() const;
  void CloseProject();

  AnaApplication& app_;
  AnaProjectApp& project_;
  AnaProjectUi& ui_;
  AnaDialogs& dialogs_;
  kzsettings::Profile& profile_;
  bool open_ = false;
  bool closing_ = false;
  kzui::LineListView* pane_ = nullptr;
  CProjectFrm* project_frm_ = nullptr;
  QComboBox* view_list_ = nullptr;
  QComboBox* language_list_ = nullptr;
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
  void RunFinished();
  // The analyser's temporary file, each compiler's option file when it is
  // missing, the target's one as the current option file.
  void PrepareOptionFiles(bool new_project = false);
  std::string current_option_file_;  // native path
  // Save (32847; an older format kept goes to SaveProjectAs) and the
  // project under a new folder and name with its files copied there.
  void SaveProject();
  bool SaveProjectAs();
  void RemoveTempFiles();
  std::vector<std::string> temp_files_;  // native paths the analyser made
  std::vector<int> temp_holds_;          // their locked descriptors, in step
  void CloseViews();
  void StartCompile();
  void CompileEnded();
  // The boxes of the compile worker, asked on the user-interface thread.
  class WorkerPrompts : public AnaPrompts {
   public:
    explicit WorkerPrompts(AnaPrompts& ui) : ui_(ui) {}
    int Box(int kind, int id, const std::string& text) override;

   private:
    AnaPrompts& ui_;
  };
  WorkerPrompts worker_prompts_{ui_};
  std::unique_ptr<CompileRun> compile_;
  std::unique_ptr<AnaCompileOptions> compile_options_;
  AnaOptionSets option_sets_;
  std::thread compile_waiter_;
  // The analysis databases loaded (a damaged one refuses the load, 2062),
  // then the view of the command opens.
  void OpenAnalysisView(uint32_t command);
  class ModelPromptsOfFrame : public AnaModelPrompts {
   public:
    explicit ModelPromptsOfFrame(CMainFrame& frame) : frame_(frame) {}
    void ShowMessage(int id, const std::string& arg) override;

   private:
    CMainFrame& frame_;
  };
  ModelPromptsOfFrame model_prompts_{*this};
  // The class and namespace models, rebuilt by every load.
  ClassModel classes_;
  NamespaceModel namespaces_;
  ClassModelLoaderHooks class_hooks_{classes_};
  AnalysisModel model_{&class_hooks_, &model_prompts_};
  void StartRun(std::vector<CSourcePathInfo> sources);
  std::unique_ptr<AnalysisRun> run_;
  std::unique_ptr<QWidget> stop_notice_;  // 715 while a stop is pending
  void DependencyRunFinished();
  std::string DependencyFile(const CSourcePathInfo& source) const;
  std::unique_ptr<DependencyRun> dep_run_;
  std::thread dep_waiter_;
  std::vector<IncludeRecord> includes_;
  std::vector<std::string> included_names_;
  // The call graph and the function list over the loaded analysis.
  std::unique_ptr<CallLevelLayout> layout_;
  std::unique_ptr<AnalysisViews> views_;
  // The class hierarchy, the class lists and the namespace views.
  std::unique_ptr<ClassViews> class_views_;
  bool dependencies_applied_ = false, no_view_ = false;
  std::thread waiter_;
  std::atomic<bool> tool_failed_{false};
  bool open_stored_view_ = false;
  uint32_t remembered_view_ = 33026;
  std::vector<PendingJob> pending_;
  AnaFrameEditor* editor_ = nullptr;
  std::unique_ptr<FrameEditors> editors_;
  bool refreshing_ = false;
  std::unique_ptr<CMessageFindDlg> find_dlg_;
  std::unique_ptr<CSplash> splash_;
};

}  // namespace kzanalyser

namespace kzanalyser {

// The boxes, dialog 726 and the file choosers of the program.
class QtProjectUi : public AnaProjectUi {
 public:
  explicit QtProjectUi(QWidget*& parent) : parent_(parent) {}
  int Box(int kind, int id, const std::string& text) override;
  int Run(int kind, int id, const std::string& text, const std::string& lines, bool show_check, bool& checked) override;
  int ChooseProject(const std::vector<std::string>& names, const std::string& active, std::string& chosen) override;
  int ChooseFile(const std::string& filter, std::string& path) override;

 private:
  QWidget*& parent_;
};

// The program's own dialogs behind the frame's seam: the new project's
// folder (709) and the file the messages are saved in. frame is set once
// the frame exists.
class QtAnaDialogs : public AnaDialogs {
 public:
  CMainFrame* frame = nullptr;
  std::string default_folder;  // Windows text
  int NewProject(std::string& folder, std::string& name) override;
  int SaveMessages(std::string& path) override;
  int AddFiles(std::vector<std::string>& paths, int& kind, int first_filter) override;
  int FileProperties(const CSourcePathInfo* member) override;
  int AnalysisOptions() override;
  int CompilerAndCpu() override;
};

// The preprocessor sheet's context as the analysis options (705) open it
// for a working block: the installation's include folder of the family,
// the frame's boxes, strings and settings.
struct PreproSheetContext;
void ProjectPreproContext(CMainFrame& frame, PreproSheetContext& ctx, int kind, CompilerOptionSet& block,
                          int lang_level, int cpu_index);
// Button 919 of dialog 705: the sheet over the working block of family
// kind, its predefined macros first filled for the chip and CPU texts and
// the language level and chip position the dialog shows.
void RunAnalysisCompilerOptions(CMainFrame& frame, QWidget* parent, int kind, CompilerOptionSet& block, int lang_level,
                                int chip_index, const std::string& chip, const std::string& cpu);

}  // namespace kzanalyser
