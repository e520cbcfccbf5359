/*
 * Runs the analyser's main window: commands act on one open project, start analysis and compile
 * runs, and open views over the results. A view command first goes through EnsureDatabaseCurrent,
 * which compares the databases with their sources and may start a run instead; only its 1 leads on
 * to OpenAnalysisView. Runs work on other threads, and their output and their end come back to the
 * window's thread through the UiDispatcher. The flags busy and compile_running hold the commands
 * back meanwhile. RefreshProjectState keeps the member lists, the trees and the list of stale
 * databases in step with the disk, also when the window regains the focus.
 */
#include "kzanalyser/main_frame.h"
#include "kzanalyser/frame_editors.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QApplication>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <QThread>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <cstdio>
#include <cstring>

#include "kzanalyser/compiler.h"
#include "kzanalyser/doc_template.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/stop_notice.h"
#include "kzanalyser/view_hosts.h"
#include "kzanalyser/class_view_hosts.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/resize_bar.h"
#include "kzanalyser/yiied2.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/recent.h"
#include "kzui/automation.h"
#include "kzui/dialog.h"
#include "kzui/linelist.h"
#include "kzanalyser/messages.h"
#include "kzanalyser/paths.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kzui/dispatcher.h"
#include "kzui/strings.h"

namespace kzanalyser {

namespace {

// Kinds of the boxes (the message-box flags the project code uses).
constexpr int kBoxWarning = 0x30, kBoxYesNo = 0x20, kBoxYesNoCancel = 0x23;
// The answers of the boxes, as QtProjectUi::Box returns them.
constexpr int kYes = 6, kCancel = 2;

// One row serves three places: the constructor makes a template of it, BuildCommands a command,
// and OpenAnalysisView finds the class again by the id.
struct ViewCommand {
  uint32_t id;
  const char* doc_class;
};
// The view commands and the document classes their templates make.
constexpr ViewCommand kViewCommands[] = {
    {33026, "CAnaDoc"},     {33027, "CGraphTDoc"},    {33028, "CClassGraphDoc"},
    {32913, "CGlobalVarDoc"},     {32895, "CFunctionListDoc"}, {32927, "CChkInlineDoc"},
    {32928, "CConstCheckDoc"},    {33049, "CStaticCheckDoc"}, {32957, "CClassListDoc"},
    {33000, "CNamespaceDoc"},     {32888, "CArgumentDoc"},
};

// The menus: their titles in both languages and the command ids (0 a
// separator).
struct MenuForm {
  const char* title;
  const char* title_ja;
  std::vector<uint32_t> ids;
};
// The recent entries have consecutive ids, 57616 to 57619 for four files; the File menu below
// lists each of them, so a larger count needs more ids there.
constexpr uint32_t kFirstRecent = 57616;
constexpr int kRecentFiles = 4;

// File must stay the first menu, since BuildMenus takes the first one it makes as the menu that
// carries the recent files.
const MenuForm kMenus[] = {
    {"&File", "ファイル(&F)",
     {32843, 32844, 32847, 32988, 32834, 0, 32986, 32987, 32803, 32994, 0, 32948, 32949, 33047, 0, 57616, 57617, 57618,
      57619, 0, 57665}},
    {"&Analysis", "解析(&A)", {32885, 33019, 33018, 32886, 0, 32883, 32787, 33004, 32945, 0, 32788, 33003}},
    {"&View", "表示(&V)", {33026, 33027, 33028, 0, 32913, 32895, 32927, 32928, 33049, 32957, 33000, 32888}},
    {"&Messages", "メッセージ(&M)", {32980, 32979, 32972, 32982, 32998}},
    {"&Window", "ウィンドウ(&W)", {32966, 32974, 33022, 3024, 0, 32996, 32971, 33023, 0, 32894}},
};


}  // namespace

// Finds the place a message line names: file and line number, or false when there is none. Two
// forms count: a line that starts with "*** ", its path quoted or not, and a line that starts with
// the path itself. number is 0 when no digit follows the bracket. After false, neither argument is
// to be used.
bool MessageLineTarget(const std::string& line, std::string& file, int32_t& number) {
  auto digits = [](const std::string& t, size_t at) {
    // Stops taking digits once n has reached 100000000, so the largest result is 999999999 and the
    // 32-bit number cannot overflow.
    int32_t n = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9' && n < 100000000) n = n * 10 + (t[at++] - '0');
    return n;
  };
  if (line.rfind("*** ", 0) == 0) {
    if (line.find('(') == std::string::npos) return false;
    if (line.size() > 4 && line[4] == '"') {
      const size_t close = line.find('"', 5);
      if (close == std::string::npos) return false;
      file = line.substr(5, close - 5);
      // After the closing quote comes the bracket, so the digits start two further on: ***
      // "C:\a.c"(12) gives C:\a.c and 12.
      number = digits(line, close + 2);
      return !file.empty();
    }
    // The message starts at the first colon followed by a blank; the colon of a drive is followed
    // by a backslash and does not match. Without a message the search runs to the end of the line.
    size_t colon = line.find(": ", 4);
    if (colon == std::string::npos) colon = line.size();
    const size_t open = line.rfind('(', colon);
    if (open == std::string::npos || open < 4) return false;
    file = line.substr(4, open - 4);
    number = digits(line, open + 1);
    return !file.empty();
  }
  // A drive path; a native absolute path counts as one.
  const bool drive = line.size() > 2 && line[1] == ':' && line[2] == '\\';
  if (!drive && (line.empty() || line[0] != '/')) return false;
  size_t colon = line.find(": ");
  if (colon == std::string::npos) colon = line.size();
  // Searching backwards from the colon finds the bracket of the line number even when the folder
  // has one: C:\work (old)\a.c(7): text gives C:\work (old)\a.c and 7. Brackets in the message lie
  // behind the colon and are not seen.
  const size_t open = line.rfind('(', colon);
  if (open == std::string::npos || open == 0) return false;
  file = line.substr(0, open);
  number = digits(line, open + 1);
  return true;
}

// The order of the steps counts. The language and the string folder are set before the first
// window asks for a text, the bars exist before the commands that ask for their pane and trees,
// and the recent files are read before BuildMenus writes them into the menu.
CMainFrame::CMainFrame(AnaApplication& app, AnaProjectApp& project, AnaProjectUi& ui, AnaDialogs& dialogs,
                       kzsettings::Profile& profile)
    : app_(app), project_(project), ui_(ui), dialogs_(dialogs), profile_(profile) {
  setObjectName("anaview");
  setAcceptDrops(true);
  project_.cpu_macro.clear();
  // kzui's own texts (OK, Cancel) and the dialogs follow the start-up's
  // interface language; its tables lie in the tool root.
  kzui::set_ui_language_override(app_.language.english_ui ? kzui::Language::english : kzui::Language::japanese);
  if (!app_.tool_root.empty()) kzui::set_string_table_folder(kzsys::to_native(app_.tool_root) + "/lib/strings/");
  editors_ = std::make_unique<FrameEditors>(*this);
  editor_ = &editors_->opener();
  set_status_panes({{0, 0}});
  // A command's text has two parts parted by a line break: the first is the prompt shown here, the
  // second the label that menus and tool buttons take.
  set_prompt_source([this](uint32_t id) { return text(static_cast<int>(id)).section('\n', 0, 0); });
  for (const ViewCommand& v : kViewCommands) templates_.push_back(std::make_unique<CDocTemplate>(*this, v.doc_class));
  layout_ = std::make_unique<CallLevelLayout>(model_, &model_prompts_);
  views_ = std::make_unique<AnalysisViews>(*this, model_, *layout_);
  views_->includes = &includes_;
  classes_.SetNamespaceModel(&namespaces_);
  class_views_ = std::make_unique<ClassViews>(*this, classes_, namespaces_);
  class_views_->analysis = views_.get();
  BuildBars();
  // The windows of the two bars, for the views (null while a bar is gone).
  AnaDockWindowHooks& hooks = DockWindowHooks();
  // The bar is looked up at each call and not once here, so a hook starts to give null as soon as
  // its bar is gone.
  auto in_bar = [this](uint32_t bar, QWidget* w) -> void* { return dock(bar) ? w : nullptr; };
  hooks.project_frame = [this, in_bar] { return in_bar(kProjectBarId, project_frm_); };
  hooks.project_tree = [this, in_bar] { return in_bar(kProjectBarId, &project_frm_->project_tree()); };
  hooks.stack_window = [this, in_bar] { return in_bar(kProjectBarId, &project_frm_->stack_tree()); };
  hooks.message_frame = [this, in_bar] { return in_bar(kMessageBarId, pane_); };
  // The bars keep their docked sizes; the documents' area gives way in a
  // small window.
  mdi()->setMinimumSize(1, 1);
  recent_ = std::make_unique<kzsettings::RecentFileList>(0, "Recent File List", "File%d", kRecentFiles, 30);
  recent_->ReadList(profile_);
  BuildCommands();
  BuildMenus();
  SetTitle("");
  resize(1000, 700);
  commands().start_idle_updates(this);
}

QWidget* CMainFrame::OpenEditorView() { return editors_->documents().NewDocument(); }

CYiiEd2* CMainFrame::ActiveEditor() const {
  // Null without an active editor view, and also for a view whose control has no window yet.
  // editors_ is tested because the question may come before it is made.
  kzanaintedit::CIntEditorView* view = editors_ ? editors_->ActiveView() : nullptr;
  return view && view->control().window() ? &view->control() : nullptr;
}

void CMainFrame::FindInFiles() {
  FindInFilesHost host;
  host.histories = &app_.histories;
  host.profile = &profile_;
  host.current_folder = app_.current_folder;
  host.active_editor = [this] { return ActiveEditor(); };
  host.pane = pane_;
  host.append = [this](std::string_view t) { AppendText(t); };
  host.text = [this](int id) { return text(id); };
  CFindInFilesDlg dialog(this, std::move(host));
  dialog.do_modal();
}

void CMainFrame::OpenMessageFind() {
  // The dialog is not modal, so the frame owns it; find_open keeps its command disabled until the
  // dialog reports its closing through FindRequest.
  find_dlg_ = std::make_unique<CMessageFindDlg>(
      this, ui_, [this](int id) { return text(id); }, [this](int code) { return FindRequest(code); });
  find_open = true;
  find_dlg_->show();
  find_dlg_->raise();
  find_dlg_->activateWindow();
}

// Called by the find dialog: 913 says that it closes, any other code asks for one search in the
// direction set in it.
int CMainFrame::FindRequest(int code) {
  if (code == 913) {
    // The dialog is still running the code that made this call, so it is handed to deleteLater; a
    // reset would destroy it under its own feet.
    if (find_dlg_) find_dlg_.release()->deleteLater();
    find_open = false;
    commands().update_toolbars();
    return 1;
  }
  if (!find_dlg_) return 1;
  CRichTextSearcher searcher(pane_);
  const QString what = find_dlg_->search_text;
  // Direction 1 searches down, any other value up; a search without a hit tells the user so and
  // leaves the dialog open.
  const int found = find_dlg_->direction == 1 ? searcher.FindNext(what, find_dlg_->match_case != 0)
                                              : searcher.FindPrevious(what, find_dlg_->match_case != 0);
  if (!found) ui_.Box(0x40, 2082, text(2082).replace("%s", what).toStdString());
  return 1;
}

void CMainFrame::ShowSplash() {
  splash_ = std::make_unique<CSplash>(!app_.language.english_ui);
  splash_->Start();
}

CMainFrame::~CMainFrame() {
  // The hooks hold this frame's address and would be called on a dead object later.
  DockWindowHooks() = AnaDockWindowHooks();
  // A frame destroyed without closing leaves none of its temporary files.
  for (const std::string& f : temp_files_) std::remove(f.c_str());
  // Closing a descriptor also ends the lock on its temporary file.
  for (int fd : temp_holds_) ::close(fd);
  // A worker may wait for this thread: its calls are refused while it ends.
  auto end_worker = [](auto& run, std::thread& waiter) {
    if (!run) return;
    run->Cancel();
    // Closing the dispatcher has to come before the join: a worker that waits for this thread to
    // run its call would never end, and the join would wait for ever.
    kzui::UiDispatcher::instance().close();
    if (waiter.joinable()) waiter.join();
    // Only after the join, because the waiting thread still uses the run object until it ends.
    run.reset();
    kzui::UiDispatcher::instance().reopen();
  };
  end_worker(compile_, compile_waiter_);
  end_worker(dep_run_, dep_waiter_);
  end_worker(run_, waiter_);
}

// Called by the tools' runs, mostly from a worker. A line that starts with *** and has a place or
// a message is highlighted: "*** a.c(3): x" is, "*** done" is not.
void CMainFrame::append_line(const ToolOutputLine& line) {
  const bool highlight = line.text.rfind("***", 0) == 0 &&
                         (line.text.find(": ") != std::string::npos || line.text.find(')') != std::string::npos);
  if (QThread::currentThread() == thread()) {
    AppendText(line.text, highlight);
    return;
  }
  // The line is copied into the call, and the worker waits until it is shown, so lines keep their
  // order and cannot pile up.
  kzui::UiDispatcher::instance().invoke_blocking([this, line, highlight] { AppendText(line.text, highlight); });
}

AnaRunSetup CMainFrame::RunSetup() const {
  // A copy of the state takes the include folder, so the application's own settings do not change
  // with a run.
  AnaState base = app_.state;
  std::string include;
  GetDefaultIncludeFolder(base, include, project_.compiler);
  base.analyser_include = include;
  return MakeRunSetup(project_, base);
}

void CMainFrame::CloseViews() {
  CloseAllDocumentsExcept(doc_templates(), nullptr);
  // The editor's stand-in view too.
  mdi()->closeAllSubWindows();
}

void CMainFrame::CloseDocumentsExcept(const std::vector<std::string>& kept) {
  // A window that goes may take others with it. Called while a window is
  // destroyed, the list still holds that one, no longer a sub-window: the
  // type is asked of the object, never assumed.
  std::vector<QPointer<QObject>> subs;
  for (QMdiSubWindow* sub : mdi()->subWindowList()) subs.emplace_back(sub);
  for (const QPointer<QObject>& object : subs) {
    auto* sub = qobject_cast<QMdiSubWindow*>(object.data());
    if (!sub) continue;
    const std::string doc_class = sub->property("docClass").toString().toStdString();
    // Deleting one window may have destroyed others further on in the list; their guarded pointers
    // are null by then and were skipped above. A window without the property has an empty class
    // and goes too, unless an empty name is kept.
    if (std::find(kept.begin(), kept.end(), doc_class) == kept.end()) delete sub;
  }
}

// Starts the worker for the given sources and returns at once. Messages and views are cleared
// first; if the run cannot start, busy falls again and the frame is idle as before. On success
// RunFinished does the rest.
void CMainFrame::StartRun(std::vector<CSourcePathInfo> sources) {
  // One run at a time: a second start (a request that found stale
  // databases while a run is going) would drop the running one under its
  // worker.
  if (run_ || waiter_.joinable()) return;
  pane_->clear();
  busy.store(true);
  set_pane_text(0, text(2696));
  CloseViews();
  AnaRunSetup setup = RunSetup();
  setup.sources = std::move(sources);
  // Both belong to the run before; RunFinished would take this one as failed if either were left
  // set.
  tool_failed_.store(false);
  stop_requested = false;
  run_ = std::make_unique<AnalysisRun>(setup, *this, [this](int id) { return text(id).toStdString(); });
  if (!run_->Start()) {
    run_.reset();
    busy.store(false);
    return;
  }
  // The end comes back as a queued call (no polling).
  waiter_ = std::thread([this] {
    const int r = run_->Wait();
    // Stored before the end is posted, so RunFinished reads the outcome of this run. A result of 0
    // and a failed tool both count as failure.
    tool_failed_.store(r == 0 || run_->tool_failed());
    // Posted and not waited for: RunFinished joins this very thread, and a blocking call would
    // leave each waiting for the other.
    kzui::UiDispatcher::instance().post([this] { RunFinished(); });
  });
}

// Lets a worker ask the user: on the window's thread the box opens directly, from another thread
// the worker waits for the answer.
int CMainFrame::WorkerPrompts::Box(int kind, int id, const std::string& text) {
  if (QThread::currentThread() == qApp->thread()) return ui_.Box(kind, id, text);
  // 2 is Cancel, the answer that stands when the call is refused because the frame is being
  // destroyed.
  int answer = 2;
  kzui::UiDispatcher::instance().invoke_blocking([&] { answer = ui_.Box(kind, id, text); });
  return answer;
}

void CMainFrame::StartCompile() {
  // The run's output starts on an empty message window.
  pane_->clear();
  CloseViews();
  AnaRunSetup setup = RunSetup();
  // The options come from the compiler's option set when the project has one, else from the option
  // files of the project folder. compile_options_ is a member since the compile goes on with it
  // after this method has returned.
  if (CCompOptSet* set = option_sets_[setup.kind]) compile_options_ = std::make_unique<SetCompileOptions>(*set);
  else compile_options_ = std::make_unique<ProjectFolderCompileOptions>(project_.folder, setup.kind);
  compile_ = std::make_unique<CompileRun>(setup, *this, worker_prompts_,
                                          [this](int id) { return text(id).toStdString(); });
  // Raised before the start, so that no second run can be begun while this one gets going; lowered
  // again when the start fails.
  compile_running.store(true);
  if (!compile_->Start(*compile_options_)) {
    compile_.reset();
    compile_running.store(false);
    return;
  }
  compile_waiter_ = std::thread([this] {
    compile_->Wait();
    // 2040, then 2045, as queued calls.
    kzui::UiDispatcher::instance().post([this] { CompileEnded(); });
  });
}

// Runs on the window's thread once the compile is over. The thread is joined before compile_ goes,
// as it used that object. The project is refreshed first, which picks up stack files the compile
// has written, and CompileFinished then frees the commands.
void CMainFrame::CompileEnded() {
  if (compile_waiter_.joinable()) compile_waiter_.join();
  compile_.reset();
  RefreshProjectState();  // 2040
  CompileFinished();      // 2045
  commands().update_toolbars();
  if (on_run_end) on_run_end();
}

void CMainFrame::StartAnalysis() {
  // Makes RunFinished open the view stored in the project instead of the one asked for last.
  open_stored_view_ = true;
  if (project_.project.sources.empty()) {
    ui_.Box(0x40, 2084, text(2084).toStdString());
    return;
  }
  StartRun(project_.project.sources);
}

// Runs just the sources that ListStaleDatabases put on the list. They are copied, so pending_
// stays as it is until the next check.
void CMainFrame::StartReanalysis() {
  std::vector<CSourcePathInfo> sources;
  for (const PendingJob& j : pending_) sources.push_back(j.source);
  StartRun(std::move(sources));
}

// Ends an analysis run on the window's thread: joins the waiter, frees the run, then either opens
// the view that was wanted or, after a failure or a stop, removes databases that are out of date.
void CMainFrame::RunFinished() {
  if (waiter_.joinable()) waiter_.join();
  const bool failed = tool_failed_.load() || stop_requested;
  // Taken as a copy, since the list belongs to the run that the next line destroys.
  const std::vector<std::string> unchanged = run_ ? run_->unchanged() : std::vector<std::string>{};
  run_.reset();
  // Has to fall before EnsureDatabaseCurrent is asked below, which answers 0 while busy is set.
  busy.store(false);
  set_pane_text(0, QString());
  if (!failed) {
    // The three graph views have consecutive ids, so the stored number picks one: 0 gives 33026, 2
    // gives 33028, and the remainder brings 4 back to 33027.
    if (open_stored_view_) remembered_view_ = 33026 + static_cast<uint32_t>(project_.project.default_view % 3);
    if (EnsureDatabaseCurrent() == 1) OpenAnalysisView(remembered_view_);
    RefreshProjectState();
  } else {
    stop_requested = false;
    stop_notice_.reset();
    // The databases the failed run did not renew are not trusted.
    for (const std::string& db : unchanged) std::remove(kzsys::to_native(db).c_str());
  }
  commands().update_toolbars();
  if (on_run_end) on_run_end();
}

// Rebuilds pending_ from the files on disk. False means that at least one database is missing;
// when databases are merely older than their files the result stays true, and pending_ tells of
// them. A missing one is listed with an empty database name, an old one with its path.
bool CMainFrame::ListStaleDatabases() {
  pending_.clear();
  bool all = true;
  std::string folder = project_.project.output_dir;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  // Each file's time is taken once per pass: sources share their headers.
  std::unordered_map<std::string, std::optional<timespec>> times;
  // A file that cannot be found is remembered as having no time, so it is not asked for again in
  // this pass. The returned reference stays good while the map grows, since unordered_map does not
  // move its elements.
  auto time_of = [&times](const std::string& win) -> const std::optional<timespec>& {
    auto [it, fresh] = times.try_emplace(win);
    struct stat st {};
    if (fresh && ::stat(kzsys::to_native(win).c_str(), &st) == 0) it->second = st.st_mtim;
    return it->second;
  };
  auto newer = [](const std::optional<timespec>& a, const timespec& b) {
    // Strictly newer, down to the nanosecond: equal times count as current, and a file without a
    // time never makes a database stale.
    return a && (a->tv_sec > b.tv_sec || (a->tv_sec == b.tv_sec && a->tv_nsec > b.tv_nsec));
  };
  for (const CSourcePathInfo& s : project_.project.sources) {
    if (s.kind != 0 && s.kind != 1) continue;
    // The database carries the source's name without its folder: main.c with the output folder
    // C:\out gives C:\out\main.q. Two sources with one base name would share it, which is why
    // FindInProject turns the second away.
    const std::string db = folder + RemoveExtension(s.file_name) + ".q";
    struct stat dbst {};
    if (::stat(kzsys::to_native(db).c_str(), &dbst) != 0) {
      all = false;
      pending_.push_back({"", s});
      continue;
    }
    bool stale = newer(time_of(s.full_path), dbst.st_mtim);
    // A database is older than any file its source includes, too.
    for (const IncludeRecord& r : includes_) {
      // A database already known as stale needs no look at its headers.
      if (stale || !EqualNoCaseMb(r.source, s.full_path)) continue;
      for (const std::string& inc : r.includes) stale = stale || newer(time_of(inc), dbst.st_mtim);
    }
    if (stale) pending_.push_back({db, s});
  }
  return all;
}

// Decides whether a view may be opened now: 1 for yes, 0 when a run was started, is going on, or
// the user declined what is needed. The checks go from missing databases through old ones to the
// dependencies, and each may ask a question or start work. A caller that gets 0 does nothing; when
// a run was started, its end opens the view.
int CMainFrame::EnsureDatabaseCurrent() {
  // While a run renews the databases nothing is current yet.
  if (busy.load() || compile_running.load()) return 0;
  const bool all = ListStaleDatabases();
  int32_t* none = nullptr;
  if (!all) {
    std::vector<std::string> lines;
    for (const PendingJob& j : pending_) lines.push_back(j.source.file_name);
    // Without all databases there is nothing to show, so No ends here as well.
    if (ShowMessageList(kBoxYesNo, 2306, text(2306).toStdString(), lines, none, ui_, ui_) == kYes) StartReanalysis();
    return 0;
  }
  if (!pending_.empty()) {
    std::vector<std::string> lines;
    for (const PendingJob& j : pending_) lines.push_back(text(2304).toStdString() + " " + j.source.file_name + " " + j.database);
    // Here every database exists, so No goes on with the old ones.
    if (ShowMessageList(kBoxYesNo, 2305, text(2305).toStdString(), lines, none, ui_, ui_) == kYes) {
      StartReanalysis();
      return 0;
    }
  }
  if (!ListStaleDependencies()) {
    no_view_ = false;
    CloseViews();
    StartDependencyRun(true);
    return 0;
  }
  if (!dependencies_applied_) {
    ReadDependencyResults();
    dependencies_applied_ = true;
    // The databases are checked once more now that the dependency results are read. The flag is
    // already set, so the second pass does not come back to this branch.
    return EnsureDatabaseCurrent();
  }
  if (CheckDatabaseIncludes() == 1) return 1;
  // 0x31 is a warning with OK and Cancel; 1, OK, analyses the whole project again.
  if (ui_.Box(0x31, 2754, text(2754).toStdString()) == 1) StartAnalysis();
  return 0;
}

void CMainFrame::ModelPromptsOfFrame::ShowMessage(int id, const std::string& arg) {
  QString t = frame_.text(id);
  t.replace("%s", QString::fromStdString(arg));
  // A damaged file is shown as an error, any other message of the model as a warning.
  frame_.ui_.Box(id == kMsgDamaged ? 0x10 : 0x30, id, t.toStdString());
}

// Loads the databases of the project into the model and opens the view of the command. To be
// called after EnsureDatabaseCurrent has answered 1, as this method looks at the folder alone and
// not at the age of what it holds.
void CMainFrame::OpenAnalysisView(uint32_t command) {
  const std::string& folder = project_.project.output_dir;
  struct stat st {};
  if (::stat(kzsys::to_native(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    QString t = text(2088);
    t.replace("%s", QString::fromStdString(folder));
    ui_.Box(0x30, 2088, t.toStdString());
    return;
  }
  model_.SetOutputFolder(folder);
  std::vector<std::string> sources;
  for (const CSourcePathInfo& s : project_.project.sources)
    if (s.kind == 0 || s.kind == 1) sources.push_back(s.full_path);
  // The model is told its folder and paths before the load, and only sources of kind 0 and 1 have
  // a database.
  model_.SetDatabasePathsFromSources(sources);
  // The open views point into the analysis about to be replaced.
  if (views_) views_->CloseAll();
  if (class_views_) class_views_->CloseAll();
  model_.FreeAnalysisDatabases();
  if (model_.LoadAndLinkAnalysis() != 1) {
    // With the load failed there is no analysis in memory, so the commands that depend on these
    // flags are disabled.
    call_graph_loaded = call_tree_loaded = class_graph_loaded = false;
    return;
  }
  // Each graph view raises its own flag and leaves the others; the rules of the function list, the
  // class list and the namespace view ask for them.
  if (command == 33026) call_graph_loaded = true;
  if (command == 33027) call_tree_loaded = true;
  if (command == 33028) class_graph_loaded = true;
  for (const ViewCommand& v : kViewCommands)
    if (v.id == command) OpenView(v.doc_class);
}

// The string of an id, empty when the table has none. In the Japanese interface the strings are
// code page 932 and are converted; if that fails, the bytes are taken as UTF-8 like those of the
// English interface.
QString CMainFrame::text(int id) const {
  auto it = app_.strings.LoadResString(id, ui_);
  if (!it) return {};
  std::string utf8;
  if (!app_.language.english_ui && kzsys::sjis_to_utf8(*it, utf8)) return QString::fromStdString(utf8);
  return QString::fromStdString(*it);
}

// Makes the two toolbars, the project bar and the message bar. It runs before BuildCommands and
// BuildMenus, because the rules and handlers made there reach for the pane, the trees and the
// lists made here.
void CMainFrame::BuildBars() {
  QToolBar* tools = add_toolbar(kToolBarId, text(kMsgToolBarTitle));
  for (uint32_t id : {32843u, 32844u, 32847u, 0u, 32885u, 33019u, 32886u, 0u, 32788u, 33003u, 0u, 33026u, 33027u,
                      33028u}) {
    if (!id) {
      tools->addSeparator();
      continue;
    }
    commands().add_tool_button(tools, id, text(static_cast<int>(id)).section('\n', 1, 1));
  }
  addToolBarBreak(Qt::TopToolBarArea);  // the dependency bar in a row of its own, wholly in view
  QToolBar* deps = add_toolbar(kDependencyBarId, text(kMsgDependencyBarTitle));
  auto* view_label = new QLabel(text(2664), deps);
  view_label->setObjectName("1223");
  view_list_ = new QComboBox(deps);
  view_list_->setObjectName("1222");
  auto* language_label = new QLabel(text(2823), deps);
  language_label->setObjectName("1245");
  language_list_ = new QComboBox(deps);
  language_list_->setObjectName("1246");
  for (int id : {2666, 2667, 2668}) view_list_->addItem(text(id));
  for (int id : {2758, 2759}) language_list_->addItem(text(id));
  deps->addWidget(view_label);
  deps->addWidget(view_list_);
  deps->addWidget(language_label);
  deps->addWidget(language_list_);
  // Setting the index in code does not emit activated, which comes from the user's choice alone,
  // so SetToolLanguage and UpdateDependencyBar can set it without calling themselves again.
  language_list_->setCurrentIndex(app_.state.english_texts ? 1 : 0);
  // English on a system that is not Japanese cannot be changed.
  language_list_->setEnabled(!(app_.state.english_texts && !app_.language.japanese_system));
  view_list_->setEnabled(false);
  connect(view_list_, &QComboBox::activated, this, [this](int index) {
    if (!open_) return;
    // The choice is a part of the project, so it marks the project as changed; RunFinished uses it
    // after the next full run.
    project_.project.default_view = index;
    project_.modified = true;
  });
  connect(language_list_, &QComboBox::activated, this, [this](int index) { SetToolLanguage(index == 1); });

  pane_host_ = std::make_unique<PaneHostOfFrame>(*this);
  project_frm_ = new CProjectFrm(*pane_host_, project_, ui_);
  QDockWidget* pbar = add_dock(kProjectBarId, text(kMsgProjectBarTitle), project_frm_, Qt::LeftDockWidgetArea);
  pbar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  project_bar_ = new CResizeBar(*this, *pbar, project_frm_, profile_, "ProjectBarSize");
  project_bar_->activated = [this] { ActivateBar(kProjectBarId); };

  // The message output (3006): a line window, so that tens of thousands of
  // result lines go in at once and only the rows in view are drawn.
  pane_ = new kzui::LineListView;
  pane_->setObjectName("messagepane");
  pane_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  pane_->setToolTip(text(kMsgMessageBarTitle).section('\n', 0, 0).left(80));
  pane_->activated = [this](int line) { MessageDoubleClick(line); };
  pane_->selection_changed = [this](bool) { commands().update_toolbars(); };
  pane_->context_menu = [this](const QPoint& global) { MessageMenu(global); };
  // 32970 toggles the message bar, so Escape in the pane hides it.
  pane_->escape = [this] { router().execute(32970); };
  QDockWidget* mbar = add_dock(kMessageBarId, text(kMsgMessageBarTitle), pane_, Qt::BottomDockWidgetArea);
  mbar->setAllowedAreas(Qt::TopDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
  message_bar_ = new CResizeBar(*this, *mbar, pane_, profile_, "MessageBarSize");
  message_bar_->activated = [this] { ActivateBar(kMessageBarId); };
}

void CMainFrame::BuildMenus() {
  for (const MenuForm& m : kMenus) {
    QMenu* menu = menuBar()->addMenu(ui_text(m.title, m.title_ja));
    // The first menu made, File, is kept for the recent entries.
    if (!file_menu_) file_menu_ = menu;
    for (uint32_t id : m.ids) {
      if (!id) {
        menu->addSeparator();
        continue;
      }
      QString label = text(static_cast<int>(id)).section('\n', 1, 1);
      // A command without a label shows its number, so it can still be found in the menu.
      if (label.isEmpty()) label = QString::number(id);
      commands().add_menu_item(menu, id, label);
    }
  }
  // After the commands' own update of the menu: the recent items' texts.
  connect(file_menu_, &QMenu::aboutToShow, this, [this] { UpdateRecentItems(); });
  UpdateRecentItems();
}

void CMainFrame::RememberRecent(const std::string& project_path) {
  if (project_path.empty()) return;
  recent_->Add(project_path);
  // Written to the profile at once and not at the exit, so an entry is not lost if the program
  // ends otherwise.
  recent_->WriteList(profile_);
}

void CMainFrame::UpdateRecentItems() {
  // The placeholder stands alone, disabled, while the list is empty; the
  // entries show as the person's paths, the current folder's by name.
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string();
  const std::vector<std::string> texts =
      recent_->MenuTexts(here, [](const std::string& e) { return kzsys::shown_path(e); });
  for (QAction* a : file_menu_->actions()) {
    const uint32_t id = a->property("kzCommandId").toUInt();
    // The recent entries are recognised by the command id that each action carries, which must lie
    // in the range of kRecentFiles ids; all other items stay untouched.
    if (id < kFirstRecent || id >= kFirstRecent + kRecentFiles) continue;
    const size_t i = id - kFirstRecent;
    if (i < texts.size()) a->setText(QString::fromStdString(texts[i]));
    else if (i == 0) a->setText(text(static_cast<int>(id)).section('\n', 1, 1));
    // With two projects in the list the first two entries show and the rest are hidden; with none,
    // entry 0 stays as the placeholder.
    a->setVisible(i < texts.size() || i == 0);
  }
}

// The common condition for starting work: a project with sources, and neither an analysis nor a
// compile going on or being stopped.
bool CMainFrame::RuleR() const {
  return !project_.project.sources.empty() && !compile_stop_requested && !compile_running.load() && !busy.load();
}

// Ties each command id to what it does and to the rule that enables it; menus, tool buttons and
// context menus all go through these entries. The lambdas hold this frame's address and read its
// state at the time of the call, so no rule has to be set again when the state changes.
void CMainFrame::BuildCommands() {
  kzui::CommandMap& c = own_commands();
  auto rule = [&c](uint32_t id, std::function<bool()> when) {
    // The condition is copied into the entry, since the local lambda it came from ends with this
    // method.
    c.on_update(id, [when](kzui::CmdUI& ui) { ui.enable(when()); });
  };
  auto idle = [this] { return !busy.load(); };
  auto open_idle = [this] { return open_ && !busy.load(); };
  // Project commands.
  c.on(32843, [this] {
    // The questions come first and the closing after them: a Cancel at the save question or in the
    // dialog leaves the open project as it was.
    if (AskToSaveModified(project_, ui_) != 1) return;
    std::string folder, name;
    if (!dialogs_.NewProject(folder, name)) return;
    if (open_) CloseProject();
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    // The project file lies in the chosen folder under the project's name: C:\work and demo give
    // C:\work\demo.anp.
    path += name + ".anp";
    ResetProject(project_);
    if (NewAnalyzerProject(project_, path, ui_) == 1) {
      open_ = true;
      option_sets_.LoadFromProject(project_, ui_);
      // true has the default option values written into the fresh project file as well.
      PrepareOptionFiles(true);
      SetTitle(project_.project.project_file);
      RefreshProjectTree();
      RememberRecent(project_.project.project_file);
    }
  });
  rule(32843, idle);
  c.on(32844, [this] {
    std::string path;
    if (!ui_.ChooseFile(text(2208).toStdString(), path)) return;
    OpenProjectFile(path);
  });
  rule(32844, idle);
  for (int i = 0; i < kRecentFiles; ++i) {
    const uint32_t id = kFirstRecent + static_cast<uint32_t>(i);
    c.on(id, [this, i] {
      const std::string path = recent_->Entry(i);
      if (path.empty()) return;
      const int r = OpenProjectFile(path);
      // A project that is gone leaves the list.
      if (r != 1 && r != 2 && ::access(kzsys::to_native(path).c_str(), F_OK) != 0) {
        recent_->Remove(i);
        recent_->WriteList(profile_);
      }
    });
    rule(id, [this, i, idle] { return idle() && !recent_->Entry(i).empty(); });
  }
  // Exit: the frame's close, with its questions.
  c.on(57665, [this] { close(); });
  c.on(32847, [this] { SaveProject(); });
  rule(32847, [this] { return open_ && project_.modified && !busy.load(); });
  c.on(32988, [this] {
    // SaveProjectAs only moves the project to its new name and folder; the file itself is written
    // by the SaveProject that follows.
    if (!SaveProjectAs()) return;
    SaveProject();
    RememberRecent(project_.project.project_file);
  });
  rule(32988, open_idle);
  c.on(32834, [this] {
    if (AskToSaveModified(project_, ui_) == 1) CloseProject();
  });
  rule(32834, open_idle);
  for (uint32_t id : {32986u, 32992u}) {
    c.on(id, [this] {
      std::vector<std::string> paths;
      int kind_index = 0;
      // On the second tab, where the stack files are shown, the dialog starts with another filter.
      if (!dialogs_.AddFiles(paths, kind_index, project_frm_->current_tab() == 1 ? 3 : 0)) return;
      std::vector<CSourcePathInfo> records;
      // The filter chosen gives the kind: 0 goes by each file's extension, 5 stays 5, and the
      // others are one above the kind, so 4 means kind 3, a stack file.
      for (const std::string& path : paths)
        records.emplace_back(path, kind_index == 0   ? SourceKindFromExtension(path)
                                   : kind_index == 5 ? 5
                                                     : kind_index - 1);
      AddItems(std::move(records), false);
    });
    rule(id, open_idle);
  }
  for (uint32_t id : {32987u, 32993u}) {
    c.on(id, [this] {
      project_frm_->RemoveSelectedMembers(&dont_show_stack_removed_);
      RefreshProjectState();
    });
  }
  // The item under the caret, null without an open project, so the rules built on it need no test
  // of their own for that.
  auto caret = [this] { return open_ ? project_frm_->visible_tree()->currentItem() : nullptr; };
  auto caret_file = [caret] { return dynamic_cast<MemberItem*>(caret()) != nullptr; };
  for (uint32_t id : {32987u, 32993u}) rule(id, [this, caret] { return !busy.load() && caret(); });
  rule(32803, [this, caret, caret_file] {
    return caret_file() || (project_frm_->current_tab() == 0 && caret() && caret() == project_frm_->project_tree().root());
  });
  rule(32994, caret_file);
  c.on(32803, [this] {
    CSourcePathInfo member("", 5);
    // The root of the project tree stands for the project file itself, kind 4; any other item is
    // asked for its member, and without one the command ends.
    const bool root = project_frm_->current_tab() == 0 &&
                      project_frm_->project_tree().currentItem() == project_frm_->project_tree().root();
    if (root) member = CSourcePathInfo(project_.project.project_file, 4);
    else if (!project_frm_->GetCommandFile(member)) return;
    dialogs_.FileProperties(&member);
  });
  c.on(32994, [this] { project_frm_->OpenCaretItem(); });
  // Runs.
  for (uint32_t id : {32885u, 33018u, 32788u}) rule(id, [this] { return RuleR(); });
  c.on(32885, [this] { StartAnalysis(); });
  c.on(33018, [this] {
    no_view_ = true;
    StartDependencyRun(false);
  });
  c.on(33019, [this] {
    open_stored_view_ = true;
    StartReanalysis();
  });
  rule(33019, [this] { return !pending_.empty() && RuleR(); });
  c.on(32886, [this] {
    // The run ends later by itself; the flag keeps the command from being given twice and makes
    // RunFinished treat the run as failed, which also takes the notice away.
    stop_requested = true;
    if (run_) run_->RequestStop();
    // The driver goes on with its source; the notice says so.
    auto notice = std::make_unique<CStopNoticeDlg>(this, 715);
    notice->ShowStopNotice();
    notice->setFocus();
    stop_notice_ = std::move(notice);
  });
  rule(32886, [this] { return busy.load() && !stop_requested && !dependency_run; });
  c.on(32883, [this] {
    // The modal dialog runs an event loop in which rules are still asked. This flag and
    // compiler_dialog_open each keep the other option dialog from opening on top.
    options_dialog_open = true;
    const int32_t inline_limit = app_.state.inline_level;
    const int changed = dialogs_.AnalysisOptions();
    options_dialog_open = false;
    // The open inline checks follow a new inline size limit.
    if (views_ && app_.state.inline_level != inline_limit) views_->InlineLimitChanged();
    if (changed) RefreshProjectState();
  });
  rule(32883, [this] { return !busy.load() && !compile_running.load() && open_ && !compiler_dialog_open; });
  c.on(32787, [this] {
    compiler_dialog_open = true;
    const int changed = dialogs_.CompilerAndCpu();
    compiler_dialog_open = false;
    if (changed) RefreshProjectState();
  });
  rule(32787, [this] { return !busy.load() && !compile_running.load() && open_ && !options_dialog_open; });
  c.on(32788, [this] { StartCompile(); });
  c.on(33003, [this] {
    // As with the analysis, the compile is only asked to stop. The flag also keeps RuleR false
    // until CompileFinished clears it.
    compile_stop_requested = true;
    if (compile_) compile_->RequestStop();
    editors_->ShowStopNotice();
  });
  rule(33003, [this] { return compile_running.load() && !compile_stop_requested; });
  c.on(33004, [this] { editors_->CompilerEnvironment(); });
  c.on(32945, [this] { editors_->ExternalEditorSettings(); });
  // The internal editor view's commands.
  auto on_view = [this] { return editors_->ActiveView() != nullptr; };
  c.on(33021, [this] { editors_->EditorSettingsSheet(); });
  rule(33021, on_view);
  for (uint32_t id : {57607u, 57609u, 57606u, 57643u, 57644u, 57635u, 57634u, 57637u, 57632u, 57642u, 32896u, 32946u}) {
    c.on(id, [this, id] {
      if (kzanaintedit::CIntEditorView* v = editors_->ActiveView()) v->OnCommand(id);
    });
    rule(id, [this, id] {
      kzanaintedit::CIntEditorView* v = editors_->ActiveView();
      // A command the view has no answer for counts as disabled.
      return v && v->Enabled(id).value_or(false);
    });
  }
  // Views.
  for (const ViewCommand& v : kViewCommands) {
    const char* doc_class = v.doc_class;
    // The three graph views check the databases and load them; the views in the other branch work
    // on what is already loaded and open directly.
    if (v.id >= 33026 && v.id <= 33028) {
      const uint32_t id = v.id;
      c.on(id, [this, id] {
        // If the check starts a run instead, RunFinished opens the view asked for here and not the
        // one stored in the project.
        open_stored_view_ = false;
        remembered_view_ = id;
        if (EnsureDatabaseCurrent() == 1) OpenAnalysisView(id);
      });
    } else {
      c.on(v.id, [this, doc_class] { OpenView(doc_class); });
    }
  }
  for (uint32_t id : {33026u, 33027u, 33028u})
    rule(id, [this] { return !busy.load() && !project_.project.output_dir.empty() && open_; });
  // The function list and the inline check need the functions, which are there after either of the
  // two call views was opened.
  for (uint32_t id : {32895u, 32927u}) rule(id, [this] { return call_graph_loaded || call_tree_loaded; });
  rule(32957, [this] { return class_graph_loaded; });
  rule(33000, [this] { return call_graph_loaded || call_tree_loaded || class_graph_loaded; });
  rule(32888, [] { return false; });
  rule(32931, [] { return false; });
  c.on(32894, [this] { CloseViews(); });
  c.on(32948, [this] { OpenEditorView(); });
  c.on(32949, [this] {
    // A file of the user's choice, opened in the editor at its first line.
    std::string path;
    if (!ui_.ChooseFile(text(2189).toStdString(), path)) return;
    if (editor_) editor_->Open(path, 1);
  });
  c.on(33047, [this] { FindInFiles(); });
  rule(33047, [this] { return ActiveEditor() != nullptr; });
  // The message pane.
  auto has_text = [this] { return !pane_->empty(); };
  c.on(32980, [this] { pane_->clear(); });
  rule(32980, has_text);
  c.on(32979, [this] { pane_->copy(); });
  rule(32979, [this] { return pane_->has_selection(); });
  c.on(32972, [this] { pane_->select_all(); });
  rule(32972, has_text);
  c.on(32982, [this] { OpenMessageFind(); });
  rule(32982, [this, has_text] { return has_text() && !find_open; });
  c.on(32998, [this] {
    std::string path;
    if (!dialogs_.SaveMessages(path)) return;
    const std::string body = pane_->text().toStdString();
    // Binary mode, so the text goes out byte for byte. Both a failed open and a short write end in
    // the same error box.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(body.data(), 1, body.size(), f) != body.size()) {
      if (f) std::fclose(f);
      ui_.Box(0x10, 2252, text(2252).toStdString());
      return;
    }
    std::fclose(f);
  });
  rule(32998, has_text);
  // Bars.
  auto visible = [this](uint32_t id) {
    // An id belongs to a docked window or to a toolbar, and the docked windows are asked first.
    QWidget* w = dock(id) ? static_cast<QWidget*>(dock(id)) : static_cast<QWidget*>(toolbar(id));
    return w && w->isVisible();
  };
  auto marked = [visible](uint32_t id) {
    return [visible, id](kzui::CmdUI& ui) { ui.set_check(visible(id) ? 1 : 0); };
  };
  c.on(32966, [this] { ToggleBar(kProjectBarId); });
  c.on_update(32966, marked(kProjectBarId));
  c.on(32995, [this] { ToggleBar(kProjectBarId); });
  c.on(32974, [this] { ToggleBar(kMessageBarId); });
  c.on_update(32974, marked(kMessageBarId));
  c.on(32970, [this] { ToggleBar(kMessageBarId); });
  c.on(33022, [this] { ToggleBar(kDependencyBarId); });
  c.on(3023, [this] { ToggleBar(kDependencyBarId); });
  c.on_update(3023, marked(kDependencyBarId));
  c.on(3024, [this] { ToggleBar(kToolBarId); });
  c.on_update(3024, marked(kToolBarId));
  for (uint32_t cmd : {32996u, 32971u, 33023u}) {
    const uint32_t bar = cmd == 32996 ? kProjectBarId : cmd == 32971 ? kMessageBarId : kDependencyBarId;
    c.on(cmd, [this, bar] { DockOrFloat(bar); });
    c.on_update(cmd, [this, bar, visible](kzui::CmdUI& ui) {
      ui.enable(visible(bar));
      bool docked = dock(bar) ? !dock(bar)->isFloating() : !toolbar(bar)->isFloating();
      ui.set_check(docked ? 1 : 0);
    });
  }
}

// Chooses the language of the tools' messages by the KVLANG entry in the environment of three
// compilers. An entry that begins with KVLANG is replaced, whatever its value, so KVLANG=SJIS
// becomes KVLANG=ASCII; a list without one gets it at its end.
void CMainFrame::SetToolLanguage(bool english) {
  app_.state.english_texts = english;
  const std::string entry = english ? "KVLANG=ASCII" : "KVLANG=SJIS";
  // KZ, ANSI and KZ-V; the HALDA lists stay as they are.
  for (int kind : {kKindKZ, kKindANSI, kKindKZV}) {
    std::vector<std::string>& env = app_.state.compilers[kind].tool_env;
    auto it = std::find_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("KVLANG", 0) == 0; });
    if (it != env.end()) *it = entry;
    else env.push_back(entry);
  }
  language_list_->setCurrentIndex(english ? 1 : 0);
}

void CMainFrame::UpdateDependencyBar() {
  view_list_->setEnabled(open_);
  // The stored view may come from a file with any number in it: 5 is shown as 2, the last entry,
  // and -1 as 0.
  view_list_->setCurrentIndex(open_ ? std::clamp(project_.project.default_view, 0, 2) : 0);
  language_list_->setCurrentIndex(app_.state.english_texts ? 1 : 0);
}

void CMainFrame::ToggleBar(uint32_t id) {
  QWidget* w = dock(id) ? static_cast<QWidget*>(dock(id)) : static_cast<QWidget*>(toolbar(id));
  if (!w) return;
  w->setVisible(!w->isVisible());
  // A bar just shown takes the focus; a hidden one cannot.
  if (w->isVisible()) w->setFocus();
}

// Toolbars are floated by hand: taken out of the frame, made a window of their own that stays the
// frame's child, and placed near its corner. Changing the parent hides a widget, so it has to be
// shown again. The project and message bars leave all this to their CResizeBar.
void CMainFrame::DockOrFloat(uint32_t id) {
  if (QToolBar* bar = toolbar(id)) {
    if (bar->isFloating()) {
      addToolBar(Qt::TopToolBarArea, bar);
    } else {
      removeToolBar(bar);
      bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
      bar->move(mapToGlobal(QPoint(10, 50)));
      bar->show();
    }
    return;
  }
  if (CResizeBar* bar = resize_bar(id)) bar->ToggleDocking(0);
}

CResizeBar* CMainFrame::resize_bar(uint32_t id) const {
  // Null for the toolbars, which have no resize bar.
  return id == kProjectBarId ? project_bar_ : id == kMessageBarId ? message_bar_ : nullptr;
}

void CMainFrame::ActivateBar(uint32_t id) {
  active_bar_ = id;
  commands().update_toolbars();
}

void CMainFrame::OpenView(const char* doc_class) {
  // The views built so far over the loaded analysis; the others are
  // placeholders of their templates.
  if (views_ && views_->Open(doc_class)) return;
  const std::string_view c(doc_class);
  ReportKind report;
  if (c == "CAnaDoc" || c == "CFunctionListDoc" || c == "CGraphTDoc" || ReportKindOfClass(doc_class, report))
    return;
  if (c == "CClassGraphDoc" || c == "CClassListDoc" || c == "CNamespaceDoc") {
    if (class_views_) class_views_->Open(doc_class);
    return;
  }
  CDocTemplate* t = doc_template(doc_class);
  if (!t) return;
  // A document that is already open is brought to the front; only without one, or when that fails,
  // is a new one made.
  if (CDocument* doc = t->FindDocument(); doc && t->ActivateDocument(*doc)) return;
  t->OpenDocument();
}

CDocTemplate* CMainFrame::doc_template(const std::string& doc_class) const {
  for (const auto& t : templates_)
    if (t->doc_class() == doc_class) return t.get();
  return nullptr;
}

std::vector<CDocTemplate*> CMainFrame::doc_templates() const {
  std::vector<CDocTemplate*> all;
  for (const auto& t : templates_) all.push_back(t.get());
  return all;
}

void CMainFrame::SetTitle(const std::string& project_path) {
  const QString title = text(kMsgAppTitle);
  if (project_path.empty()) {
    setWindowTitle(title);
    return;
  }
  // With the project C:\work\demo.anp the caption ends in [demo.anp].
  setWindowTitle(title + " - [" + QString::fromStdString(GetFileNameFromPath(project_path)) + "]");
}

// Opens a project in place of the one that is open. 0 is also the answer when the user keeps the
// old project at the save question; 1 and 2 mean that the project is open.
int CMainFrame::OpenProjectFile(const std::string& path) {
  if (open_) {
    if (AskToSaveModified(project_, ui_) != 1) return 0;
    CloseProject();
  }
  ResetProject(project_);
  const int r = OpenProjectCommand(project_, path, ui_);
  if (r == 1 || r == 2) {
    // Raised before the refreshes below, which do nothing or empty the trees while no project is
    // open.
    open_ = true;
    option_sets_.LoadFromProject(project_, ui_);
    PrepareOptionFiles();
    // A result of 2 leaves the project marked as changed, so the user is asked to save it later.
    project_.modified = r == 2 || project_.modified;
    SetTitle(project_.project.project_file.empty() ? path : project_.project.project_file);
    RefreshProjectTree(true);
    RefreshProjectState();
    RememberRecent(project_.project.project_file.empty() ? path : project_.project.project_file);
  }
  return r;
}

// Drops everything that belongs to the project, without asking; callers put the save question
// first. open_ falls before the tree is refreshed, and RefreshProjectTree then empties both trees.
void CMainFrame::CloseProject() {
  // First, while the names and locks of the temporary files are still held.
  RemoveTempFiles();
  missing_stacks_.clear();
  includes_.clear();
  included_names_.clear();
  dependencies_applied_ = false;
  model_.FreeAnalysisDatabases();
  call_graph_loaded = call_tree_loaded = class_graph_loaded = false;
  open_ = false;
  ResetProject(project_);
  project_.cpu_macro.clear();
  project_.modified = false;
  CloseViews();
  SetTitle("");
  RefreshProjectTree();
}

// One string made of all that the trees depend on: the project file, the stack setting, and kind
// and path of each member in order. Equal strings mean that the trees need no refilling.
std::string CMainFrame::TreeSignature() const {
  std::string sig = project_.project.project_file + '\n' + std::to_string(project_.project.stackcalc);
  for (const CSourcePathInfo& s : project_.all_files) sig += '\n' + std::to_string(s.kind) + s.full_path;
  return sig;
}

void CMainFrame::RefreshProjectTree(bool opening) {
  UpdateDependencyBar();
  if (!open_) {
    project_frm_->project_tree().RemoveAllItems();
    project_frm_->stack_tree().ClearStackTree();
    tree_signature_.clear();
    return;
  }
  // Only a change of the members refills the trees (the caret and marks
  // stay over a focus return).
  if (!opening && TreeSignature() == tree_signature_) return;
  // Sources whose stack file the user removed keep that mark (-1).
  std::vector<std::string> stackless;
  // The marks live in the tree items, so the paths are collected before the items are removed and
  // the marks are put on the new ones at the end.
  for (QTreeWidgetItem* i : project_frm_->project_tree().Items())
    if (auto* m = dynamic_cast<MemberItem*>(i); m && m->tag == -1) stackless.push_back(m->member.full_path);
  project_frm_->project_tree().RemoveAllItems();
  project_frm_->stack_tree().ClearStackTree();
  project_frm_->ShowProject(GetFileNameFromPath(project_.project.project_file));
  if (opening) {
    project_frm_->ShowProjectMembers();
  } else {
    for (const CSourcePathInfo& s : project_.all_files) project_frm_->AddMemberToTree(s);
  }
  project_frm_->SetStackTabDisabled(project_.project.stackcalc == 0);
  for (const std::string& path : stackless)
    if (MemberItem* m = project_frm_->project_tree().FindFileItem(path)) m->tag = -1;
  // Taken after the refill, so the next call compares with what the trees now show.
  tree_signature_ = TreeSignature();
}

QString CMainFrame::PaneHostOfFrame::Text(int id) { return frame_.text(id); }
void CMainFrame::PaneHostOfFrame::Command(uint32_t id) { frame_.router().execute(id); }
void CMainFrame::PaneHostOfFrame::OpenFile(const std::string& path, int32_t line) {
  if (frame_.editor_) frame_.editor_->Open(path, line);
}
void CMainFrame::PaneHostOfFrame::ContextMenu(const QPoint& global) {
  // Sub-menu 6: the project's file commands.
  QMenu menu(&frame_);
  menu.setObjectName("menu6");
  for (uint32_t id : {32986u, 32987u, 0u, 32994u, 32803u}) {
    if (!id) {
      menu.addSeparator();
      continue;
    }
    QString label = frame_.text(static_cast<int>(id)).section('\n', 1, 1);
    QAction* a = menu.addAction(label.isEmpty() ? QString::number(id) : label);
    a->setData(static_cast<int>(id));
    // The same rules as in the main menu decide, asked once as the menu is built.
    a->setEnabled(frame_.router().query(id).enabled());
    // The choice goes through the router, as one from the main menu would.
    QObject::connect(a, &QAction::triggered, &frame_, [this, id] { frame_.router().execute(id); });
  }
  if (frame_.run_menu) frame_.run_menu(menu, global);
  else menu.exec(global);
}
void CMainFrame::PaneHostOfFrame::SourceRemoved(const CSourcePathInfo& source) {
  auto& jobs = frame_.pending_;
  // A source that left the project must not be analysed again through the list of stale databases.
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                            [&](const PendingJob& j) { return EqualNoCaseMb(j.source.full_path, source.full_path); }),
             jobs.end());
}

void CMainFrame::AppendMessage(const std::string& line, bool highlight) { AppendText(line + "\r\n", highlight); }

void CMainFrame::AppendText(std::string_view raw, bool highlight) {
  // A pane that shows its last line keeps showing it.
  const bool at_end = pane_->at_end();
  pane_->append(PaneText(raw), highlight);
  if (at_end) pane_->scroll_to_end();
}

QString CMainFrame::PaneText(std::string_view raw) const {
  // The tools' quoted paths (a "***" line's place) as the person's paths.
  if (std::memchr(raw.data(), '"', raw.size()) != nullptr && std::memchr(raw.data(), '\\', raw.size()) != nullptr) {
    const QString text = PaneTextOf(raw);
    return QString::fromStdString(kzsys::shown_text(text.toStdString(), false));
  }
  return PaneTextOf(raw);
}

QString CMainFrame::PaneTextOf(std::string_view raw) const {
  // CR LF is one line break, a CR alone another.
  std::string text;
  const bool has_cr = std::memchr(raw.data(), '\r', raw.size()) != nullptr;
  if (has_cr) {
    text.reserve(raw.size());
    // Copies the text piece by piece from one CR to the next and leaves the CRs out. One followed
    // by LF adds nothing, as the LF comes with the next piece; any other becomes a line break.
    // "a\r\nb\rc" gives a, b and c on three lines.
    for (size_t i = 0;;) {
      const void* cr = std::memchr(raw.data() + i, '\r', raw.size() - i);
      const size_t at = cr ? static_cast<size_t>(static_cast<const char*>(cr) - raw.data()) : raw.size();
      text.append(raw.data() + i, at - i);
      if (!cr) break;
      if (at + 1 == raw.size() || raw[at + 1] != '\n') text += '\n';
      i = at + 1;
    }
  }
  const std::string_view plain = has_cr ? std::string_view(text) : raw;
  auto as_utf8 = [](std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); };
  // The English interface's texts are UTF-8, but a tool's line names its
  // files in code page 932 (a folder with Japanese characters): a line that
  // is no UTF-8 is taken as code page 932.
  std::u16string units;
  const bool english = app_.language.english_ui;
  // The whole text is tried first, in UTF-8 or code page 932 by the interface; most texts are of
  // one code and need no work line by line.
  if (english && kzsys::utf8_to_utf16(plain, units)) return as_utf8(plain);
  std::string utf8;
  if (!english && kzsys::sjis_to_utf8(plain, utf8)) return QString::fromStdString(utf8);
  // Not one code throughout: line by line, and a line that is neither
  // shows its bytes as UTF-8 (what is none of it as U+FFFD); no line is
  // dropped.
  QString shown;
  for (size_t i = 0; i < plain.size();) {
    const size_t lf = plain.find('\n', i);
    // The line break belongs to its line, so it is kept in the result; a last line without one
    // ends with the text.
    const size_t end = lf == std::string_view::npos ? plain.size() : lf + 1;
    const std::string_view line = plain.substr(i, end - i);
    if (english && kzsys::utf8_to_utf16(line, units))
      shown += as_utf8(line);
    else
      shown += kzsys::sjis_to_utf8(line, utf8) ? QString::fromStdString(utf8) : as_utf8(line);
    i = end;
  }
  return shown;
}

// Selects the line and opens the file it names. An index outside the pane and a line without a
// place end quietly.
void CMainFrame::MessageDoubleClick(int index) {
  if (index < 0 || index >= pane_->block_count()) return;
  const int start = pane_->line_start(index);
  pane_->select(start, start + pane_->line_length(index));
  std::string line = pane_->line(index).toString().toStdString();
  if (!app_.language.english_ui) {
    std::string held;
    // The pane holds Unicode, while the Japanese interface keeps its paths in code page 932, so
    // the line is turned back. A line that has no such form is used as it is.
    if (kzsys::utf8_to_sjis(line, held)) line = held;
  }
  std::string file;
  int32_t number = 0;
  if (!editor_ || !MessageLineTarget(line, file, number)) return;
  // Raised for this one opening, so that the editor marks the line, and lowered again for openings
  // from elsewhere.
  editor_->from_message = true;
  editor_->Open(file, number);
  editor_->from_message = false;
}

void CMainFrame::MessageMenu(const QPoint& global) {
  // The message commands; they go to the main window.
  QMenu menu(this);
  menu.setObjectName("menu7");
  for (uint32_t id : {32979u, 32972u, 0u, 32982u, 32998u, 32980u, 0u, 32970u}) {
    if (!id) {
      menu.addSeparator();
      continue;
    }
    const QString label = text(static_cast<int>(id)).section('\n', 1, 1);
    QAction* a = menu.addAction(label.isEmpty() ? QString::number(id) : label);
    a->setData(static_cast<int>(id));
    a->setEnabled(router().query(id).enabled());
    connect(a, &QAction::triggered, this, [this, id] { router().execute(id); });
  }
  // A handler set in run_menu takes the place of the menu's own loop.
  if (run_menu) run_menu(menu, global);
  else menu.exec(global);
}

void CMainFrame::RefreshProjectState() {
  // The message boxes shown further down change which window is active, and changeEvent would
  // start this method again from inside itself; refreshing_ stops that.
  if (refreshing_ || !open_) return;
  refreshing_ = true;
  AnaProjectSettings& p = project_.project;
  // The ANSI compiler has no stack analysis: its stack files leave.
  if (project_.compiler == 3 && p.stackcalc != 0) {
    // Both copies of the setting are cleared together, the one in the settings and the one in the
    // project.
    p.stackcalc = project_.stackcalc = 0;
    project_.modified = true;
  }
  if (p.stackcalc == 0) {
    auto stack_file = [](const CSourcePathInfo& s) {
      return s.kind == 3 || SourceKindFromExtension(s.full_path) == 3;
    };
    // The count includes the separate stack list, which is emptied next. Any stack file that
    // leaves one of the three lists thus makes the sums differ and marks the project as changed.
    const size_t before = p.sources.size() + p.stacks.size() + project_.all_files.size();
    p.stacks.clear();
    p.sources.erase(std::remove_if(p.sources.begin(), p.sources.end(), stack_file), p.sources.end());
    auto& all = project_.all_files;
    all.erase(std::remove_if(all.begin(), all.end(), stack_file), all.end());
    if (p.sources.size() + all.size() != before) project_.modified = true;
  } else {
    FindStackFiles();
  }
  if (!project_.all_files.empty()) {
    // Members whose file is gone leave first, so the check of the databases meets existing sources
    // only.
    CheckSourcesExist();
    databases_complete = ListStaleDatabases();
  }
  RefreshProjectTree();
  refreshing_ = false;
}

// 1 when every member has its file. Otherwise the missing ones are taken out of all four lists at
// once, as each member is held in the full list and in one of the others, and the user sees their
// names.
int CMainFrame::CheckSourcesExist() {
  // Members whose file went (a folder counts as gone) leave the project.
  std::vector<std::string> missing;
  for (const CSourcePathInfo& m : project_.all_files) {
    struct stat st {};
    if (::stat(kzsys::to_native(m.full_path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) missing.push_back(m.full_path);
  }
  if (missing.empty()) return 1;
  AnaProjectSettings& p = project_.project;
  auto gone = [&](const std::string& path) {
    // Paths are compared without regard to case, as Windows names are.
    return std::any_of(missing.begin(), missing.end(), [&](const std::string& x) { return EqualNoCaseMb(x, path); });
  };
  auto gone_member = [&](const CSourcePathInfo& s) { return gone(s.full_path); };
  auto& all = project_.all_files;
  all.erase(std::remove_if(all.begin(), all.end(), gone_member), all.end());
  p.sources.erase(std::remove_if(p.sources.begin(), p.sources.end(), gone_member), p.sources.end());
  p.headers.erase(std::remove_if(p.headers.begin(), p.headers.end(), gone), p.headers.end());
  p.stacks.erase(std::remove_if(p.stacks.begin(), p.stacks.end(), gone), p.stacks.end());
  project_.modified = true;
  int32_t* none = nullptr;
  ShowMessageList(0x30, 2228, text(2228).toStdString(), missing, none, ui_, ui_);
  return 0;
}

void CMainFrame::FindStackFiles() {
  // Each analysable source's stack information file in the project folder
  // joins the project when it exists; a missing one is reported once.
  std::vector<CSourcePathInfo> sources;
  for (const CSourcePathInfo& s : project_.all_files)
    if (s.kind == 0 || s.kind == 1) sources.push_back(s);
  std::string folder = project_.folder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::vector<std::string> report;
  bool added = false;
  for (const CSourcePathInfo& s : sources) {
    // A source whose stack file the user removed keeps without one.
    if (MemberItem* item = project_frm_->project_tree().FindFileItem(s.full_path); item && item->tag == -1) continue;
    // The stack file takes the source's base name but lies in the project folder: main.c gives
    // main.stk there.
    const CSourcePathInfo stack(folder + RemoveExtension(s.file_name) + ".stk", 3);
    struct stat st {};
    const bool exists = ::stat(kzsys::to_native(stack.full_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // 2 means that the project knows neither this path nor another stack file of that name.
    if (exists && FindInProject(stack) == 2) {
      AddMember(stack);
      // insert tells whether the path is new to the set, so a missing file is reported once and
      // not at every refresh; closing the project or saving it elsewhere starts the set afresh.
      added = true;
    } else if (!exists && missing_stacks_.insert(stack.full_path).second) {
      report.push_back(stack.full_path);
    }
  }
  if (added) project_.modified = true;
  if (!report.empty()) {
    ShowMessageList(0x30, 2676, text(2676).toStdString(), report, &dont_show_missing_stacks_, ui_, ui_);
    project_.modified = true;
  }
}

void CMainFrame::ShowLogicChart(const std::string& source, AnaFunction* function) {
  if (views_) views_->RequestLogicChart(source, function);
}

void CMainFrame::FocusReturned() {
  if (open_ && !refreshing_) RefreshProjectState();
}

void CMainFrame::changeEvent(QEvent* event) {
  // Back from another program (an outside editor, say).
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FocusReturned();
  kzui::MainFrame::changeEvent(event);
}

void CMainFrame::CompileFinished() {
  // Each of the three ends a restriction: new runs are allowed, the stop command can be used
  // again, and the notice goes.
  compile_running.store(false);
  compile_stop_requested = false;
  editors_->EndStopNotice();
}

void CMainFrame::AppendFromWorker(const std::string& line, bool highlight) {
  kzui::UiDispatcher::instance().invoke_blocking([this, line, highlight] { AppendMessage(line, highlight); });
}

// How item stands to the project: 2 when it is new, 1 for a stack file whose name is taken by a
// file elsewhere, 0 when it cannot be added. existing receives the path in the way, but stays
// untouched when the very same path is found.
int CMainFrame::FindInProject(const CSourcePathInfo& item, std::string* existing) const {
  auto analysable = [](int kind) { return kind == 0 || kind == 1; };
  for (const CSourcePathInfo& s : project_.all_files) {
    if (EqualNoCaseMb(s.full_path, item.full_path)) return 0;
    if (EqualNoCaseMb(s.file_name, item.file_name) && item.kind == 3) {
      if (existing) *existing = s.full_path;
      return 1;
    }
    if (analysable(s.kind) && analysable(item.kind) &&
        (EqualNoCaseMb(s.file_name, item.file_name) || EqualNoCaseMb(s.base_name, item.base_name))) {
      if (existing) *existing = s.full_path;
      return 0;
    }
  }
  return 2;
}

void CMainFrame::AddMember(const CSourcePathInfo& item) {
  // Headers and stack files by name in their lists, every other file in
  // the source list; each in the list of all members.
  AnaProjectSettings& p = project_.project;
  if (item.kind == 2) p.headers.push_back(item.full_path);
  else if (item.kind == 3) p.stacks.push_back(item.full_path);
  else p.sources.push_back(item);
  project_.all_files.push_back(item);
}

// Adds each new file at once, so that a later one in the same batch is checked against it. Files
// already there and stack files refused because stack analysis is off are listed afterwards, and
// name clashes of stack files are put to the user in one question.
void CMainFrame::AddItems(std::vector<CSourcePathInfo> items, bool) {
  std::vector<std::string> registered, refused, replace_names;
  std::vector<CSourcePathInfo> replacing;
  AnaProjectSettings& p = project_.project;
  for (CSourcePathInfo& item : items) {
    std::string existing;
    const int r = FindInProject(item, &existing);
    if (r == 2) {
      if (item.kind == 3 && p.stackcalc == 0) {
        refused.push_back(item.full_path);
        continue;
      }
      AddMember(item);
      project_.modified = true;
    } else if (r == 1) {
      replacing.push_back(item);
      replace_names.push_back(existing);
    } else {
      registered.push_back(item.full_path);
    }
  }
  int32_t* none = nullptr;
  if (!registered.empty())
    ShowMessageList(kBoxWarning, 2657, text(2657).toStdString(), registered, none, ui_, ui_);
  if (!refused.empty()) ShowMessageList(0x40, 2680, text(2680).toStdString(), refused, none, ui_, ui_);
  if (!replace_names.empty() &&
      ShowMessageList(kBoxYesNo, 2681, text(2681).toStdString(), replace_names, none, ui_, ui_) == kYes) {
    // All the old files leave before the first new one comes in; the reverse could take out a file
    // just added.
    for (const std::string& old : replace_names) {
      auto drop = [&](const std::string& path) { return EqualNoCaseMb(path, old); };
      auto drop_member = [&](const CSourcePathInfo& s) { return drop(s.full_path); };
      p.sources.erase(std::remove_if(p.sources.begin(), p.sources.end(), drop_member), p.sources.end());
      auto& all = project_.all_files;
      all.erase(std::remove_if(all.begin(), all.end(), drop_member), all.end());
      p.stacks.erase(std::remove_if(p.stacks.begin(), p.stacks.end(), drop), p.stacks.end());
    }
    for (const CSourcePathInfo& item : replacing) AddMember(item);
    project_.modified = true;
  }
  // Called in every case; the signature keeps it from refilling trees that have not changed.
  RefreshProjectTree();
}

namespace {

// The per-compiler option files of a project folder, by compiler kind.
constexpr const char* kKindOptionFiles[kCompilerKinds] = {"AnaviewQcc604Cmp.opt", "AnaviewQcc733Cmp.opt",
                                                          "AnaviewQcc352Cmp.opt", "AnaviewAnsi32Cmp.opt",
                                                          "AnaviewQcc817Cmp.opt"};
// The option objects' files (kinds 0, 3 and 4).
constexpr std::pair<int, const char*> kObjectOptionFiles[] = {
    {0, "Compiler604.opt"}, {3, "CompilerANSI.opt"}, {4, "Compiler817.opt"}};

// Ends in one slash, so a file name can be put straight behind it. An empty folder stays empty,
// which callers test for; a slash there would mean the root.
std::string native_folder(const std::string& win) {
  std::string folder = kzsys::to_native(win);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The analyser's "ANA" temporary files are held with a lock while it lives,
// and a folder is locked while one is made or moved into it: an analyser
// that was killed leaves files held by nobody, which the next one that
// makes its own there removes; another running analyser's stay.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Waits until another process gives the folder free. The lock is advisory and holds off only
    // those who ask for it too. A folder that cannot be opened leaves fd_ at -1, and the work goes
    // on without a lock.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    // Closing the descriptor gives the lock up.
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// "ANA" and the six characters of the system's unique name.
bool is_analyser_temp_name(const char* n) {
  // Three letters and six characters make nine, so ANAx7Kp2Q passes and ANAVIEW does not.
  if (std::strncmp(n, "ANA", 3) != 0 || std::strlen(n) != 9) return false;
  for (const char* c = n + 3; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  return true;
}

// The lock of a temporary file at path (a descriptor to keep), -1 when it
// is held already.
int hold_temp_file(const std::string& path) {
  // A symbolic link is not followed, and a pipe of that name cannot make the call hang. The caller
  // has to close the descriptor, and the lock lasts until then; -1 also stands for a file that
  // cannot be opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

// Under the folder's lock: the empty temporary files nobody holds.
void remove_stale_temp_files(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!is_analyser_temp_name(e->d_name)) continue;
    const std::string path = folder + e->d_name;
    const int fd = hold_temp_file(path);
    if (fd < 0) continue;
    struct stat st {};
    // Asked of the open descriptor, so the answer is about the very file that is locked. A file
    // with content or of another type stays, and the unlink comes while the lock is still held.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

// Gets the project folder ready after a project is opened or made: a temporary file of its own,
// the option files that are missing, and the choice of the current one. It needs the folder and
// the project file already set in project_, and does nothing without a folder.
void CMainFrame::PrepareOptionFiles(bool new_project) {
  const std::string folder = native_folder(project_.folder);
  if (folder.empty()) return;
  // The analyser's own temporary file, held until it is removed again when
  // the project closes; those a killed analyser left go first.
  {
    // Held over the making and the locking of the file: in between, it is empty and held by
    // nobody, just what another analyser would clear away.
    const FolderLock lock(folder);
    remove_stale_temp_files(folder);
    std::string name = folder + "ANAXXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      // The two lists run side by side, a name and its descriptor at the same index; SaveProjectAs
      // relies on that.
      temp_files_.push_back(name);
      temp_holds_.push_back(fd);
    }
  }
  // Each compiler's missing option file: made empty, then given its
  // family's default text and, for a new project or one whose file holds no
  // values of the family yet (never over a person's own values), the
  // family's default values in the project file.
  kzsettings::IniFile project_file(kzsys::to_native(project_.project.project_file));
  // The values written here are the program's own: a file still as it was
  // read stays held after them, so that the next save is not refused as a
  // change by another program.
  kzsys::FileStamp before;
  // Compared before the writing starts, because afterwards the stamp differs in any case. A file
  // that another program has changed since it was read does not match and keeps its old stamp.
  const bool held = !project_.held_path.empty() && kzsys::stamp_path(project_.held_path, before) &&
                    before == project_.held_stamp;
  bool wrote = false;
  for (int kind = 0; kind < kCompilerKinds; ++kind) {
    const std::string path = folder + kKindOptionFiles[kind];
    struct stat st {};
    // Only a file that is known not to exist is made; an existing one stays as it is, and one that
    // cannot be asked for or written is passed over.
    if (::stat(path.c_str(), &st) == 0 || errno != ENOENT || !kzsys::write_file_atomic(path, "")) continue;
    // Without a project file, or with one that may only be read, the option file gets its text but
    // the project no values.
    const bool values = !project_file.path().empty() && !project_.read_only &&
                        (new_project || !project_file.has_section(OptionSectionStem(kind)));
    WriteDefaultOptions(app_.state, kind, path, values ? &project_file : nullptr);
    wrote = wrote || values;
  }
  if (held && wrote) kzsys::stamp_path(project_.held_path, project_.held_stamp);
  // The target chooses the current one.
  const int32_t target = profile_.get_int("Options", "Target", 0);
  // A target outside 1 to 4 falls back to the first kind's file.
  current_option_file_ = folder + kKindOptionFiles[target >= 1 && target <= 4 ? target : 0];
}

// Gives the project a new folder and name and takes its files along; false when the dialog is
// cancelled. The project file itself is not written here, so a save has to follow.
bool CMainFrame::SaveProjectAs() {
  std::string folder = project_.folder, name = project_.base_name;
  if (!dialogs_.NewProject(folder, name)) return false;
  // Taken before project_.folder is changed below, as the copies start from it.
  const std::string old_folder = native_folder(project_.folder);
  // In the new folder other stack files may be missing, and they are to be reported again.
  missing_stacks_.clear();
  project_.project.format_version = 5;
  std::string win = folder;
  if (!win.empty() && win.back() != '\\') win += '\\';
  project_.folder = folder;
  project_.project.output_dir = win;
  project_.base_name = name;
  project_.project.project_file = win + name + ".anp";
  SetTitle(project_.project.project_file);
  RefreshProjectTree(true);
  const std::string to = native_folder(folder);
  // Saving under another name in the same folder leaves nothing to copy.
  if (to.empty() || to == old_folder) return true;
  auto copy = [&](const std::string& from, const std::string& file) {
    std::string body;
    return kzsys::read_file(from, body) && kzsys::write_file_atomic(to + file, body);
  };
  // The temporary file goes along under its own name, held there; the old
  // copy was ours, so it goes.
  {
    const FolderLock lock(to);
    remove_stale_temp_files(to);
    for (size_t i = 0; i < temp_files_.size(); ++i) {
      std::string& t = temp_files_[i];
      const std::string file = t.substr(t.rfind('/') + 1);
      if (!copy(t, file)) continue;
      // The order keeps one held file at every moment: copy, lock the copy, then remove the old
      // file and let go of its lock. If the copy or its lock fails, the old file stays in the list
      // and is still removed at the end.
      const int held = hold_temp_file(to + file);
      if (held < 0) continue;
      std::remove(t.c_str());
      ::close(temp_holds_[i]);
      temp_holds_[i] = held;
      t = to + file;
    }
  }
  // Option files that the old folder lacks are skipped, since nothing is written when reading
  // fails.
  for (const char* file : kKindOptionFiles) copy(old_folder + file, file);
  for (const auto& [kind, file] : kObjectOptionFiles) copy(old_folder + file, file);
  const std::string current = current_option_file_.substr(current_option_file_.rfind('/') + 1);
  current_option_file_ = to + current;
  return true;
}

void CMainFrame::SaveProject() {
  // 1 means written, 2 that the file has an older format and needs another name. With any other
  // result the project stays marked as changed.
  const int r = SaveAnalyzerProject(project_, ui_);
  if (r == 2) {
    // An older format kept: the project is saved under another name.
    if (SaveProjectAs() && SaveAnalyzerProject(project_, ui_) == 1) SetTitle(project_.project.project_file);
    return;
  }
  if (r == 1) project_.modified = false;
}

void CMainFrame::RemoveTempFiles() {
  std::vector<std::string> failed;
  for (const std::string& f : temp_files_)
    if (std::remove(f.c_str()) != 0 && errno != ENOENT) failed.push_back(kzsys::from_native(f));
  temp_files_.clear();
  for (int fd : temp_holds_) ::close(fd);
  temp_holds_.clear();
  int32_t* none = nullptr;
  if (!failed.empty()) ShowMessageList(0x10, 2560, text(2560).toStdString(), failed, none, ui_, ui_);
}

// Takes native paths and sorts them into at most one project and other files. Two projects end the
// drop before anything is done. The user confirms the drop, then the opening of the project; after
// No there, the other files can still be added.
void CMainFrame::DropFiles(const std::vector<std::string>& paths) {
  activateWindow();
  std::vector<std::string> items;
  std::string project_path;
  for (const std::string& p : paths) {
    const std::string win = kzsys::from_native(p);
    CSourcePathInfo info(win, SourceKindFromExtension(win));
    if (info.kind == 4) {
      if (!project_path.empty()) {
        ui_.Box(kBoxWarning, kMsgTwoProjectsDropped, text(kMsgTwoProjectsDropped).toStdString());
        return;
      }
      project_path = win;
    } else {
      items.push_back(win);
    }
  }
  if (ui_.Box(kBoxYesNo, kMsgTakeDropped, text(kMsgTakeDropped).toStdString()) != kYes) return;
  if (!project_path.empty()) {
    const QString ask = text(kMsgOpenDropped).replace("%s", QString::fromStdString(project_path));
    if (ui_.Box(kBoxYesNo, kMsgOpenDropped, ask.toStdString()) == kYes) {
      OpenProjectFile(project_path);
      return;
    }
  }
  if (items.empty()) return;
  if (!open_) {
    if (ui_.Box(kBoxYesNo, kMsgNewForDropped, text(kMsgNewForDropped).toStdString()) != kYes) return;
    // Runs the New Project command with its dialogs; open_ tells whether the user went through
    // with it.
    router().execute(32843);
    if (!open_) return;
  }
  std::vector<CSourcePathInfo> records;
  for (const std::string& item : items) records.emplace_back(item, SourceKindFromExtension(item));
  AddItems(std::move(records), true);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting here is what makes a drop possible; anything without file addresses is turned away.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  DropFiles(paths);
}

// Refuses to close while a preview or a run is open, asks about unsaved changes, and then stores
// bars, window and editor settings. Cancel keeps everything as it was, since nothing is closed
// before the answer.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (printing) {
    // The preview closes first; the program stays.
    if (QWidget* preview = QApplication::activeModalWidget(); preview && preview != this) preview->close();
    event->ignore();
    return;
  }
  if (busy.load() || compile_running.load()) {
    ui_.Box(kBoxWarning, kMsgBusyClosing, text(kMsgBusyClosing).toStdString());
    event->ignore();
    return;
  }
  if (open_) {
    if (project_.modified) {
      const QString ask = text(kMsgSaveModified).replace("%s", QString::fromStdString(project_.project.project_file));
      const int a = ui_.Box(kBoxYesNoCancel, kMsgSaveModified, ask.toStdString());
      if (a == kCancel) {
        event->ignore();
        return;
      }
      if (a == kYes) SaveProject();
    }
    open_ = false;
    CloseProject();
  }
  // The bars' visibility is read before the event is accepted, as the window and all in it are
  // hidden then.
  SaveBarStateTrimmed();
  SaveWindowPos();
  for (CResizeBar* bar : {project_bar_, message_bar_}) bar->SaveSizes();
  editors_->SaveAtExit();
  event->accept();
}

namespace {
// The dock sides' own ids in the records.
constexpr uint32_t kDockTop = 0xE81B, kDockLeft = 0xE81C, kDockRight = 0xE81D, kDockBottom = 0xE81E;
// The order gives the numbers of the records: the tool bar is BS-Bar0, the message bar BS-Bar3,
// and the four sides follow as 4 to 7.
constexpr uint32_t kBarIds[] = {kToolBarId, kDependencyBarId, kProjectBarId, kMessageBarId};
}  // namespace

// Writes a record for each bar with its place and visibility, then one for each side of the frame
// with the bars on it in rows. LoadBarState reads the same form back, so the two have to change
// together.
void CMainFrame::SaveBarStateTrimmed() {
  struct Side {
    uint32_t id;
    std::vector<std::pair<QRect, uint32_t>> bars;
  } sides[] = {{kDockTop, {}}, {kDockLeft, {}}, {kDockRight, {}}, {kDockBottom, {}}};
  // The side a bar is docked at, or null while it floats; the null also decides below how its
  // position is measured and whether it is written as floating.
  auto side_of = [&](uint32_t bar) -> Side* {
    int area = 0;
    if (QDockWidget* d = dock(bar)) {
      if (d->isFloating()) return nullptr;
      const Qt::DockWidgetArea a = dockWidgetArea(d);
      area = a == Qt::TopDockWidgetArea ? 0 : a == Qt::LeftDockWidgetArea ? 1 : a == Qt::RightDockWidgetArea ? 2 : 3;
    } else if (QToolBar* t = toolbar(bar)) {
      if (t->isFloating() || t->isWindow()) return nullptr;
      const Qt::ToolBarArea a = toolBarArea(t);
      area = a == Qt::TopToolBarArea ? 0 : a == Qt::LeftToolBarArea ? 1 : a == Qt::RightToolBarArea ? 2 : 3;
    }
    return &sides[area];
  };
  int n = 0;
  for (uint32_t bar : kBarIds) {
    QWidget* w = dock(bar) ? static_cast<QWidget*>(dock(bar)) : static_cast<QWidget*>(toolbar(bar));
    const std::string section = "BarState\\BS-Bar" + std::to_string(n++);
    Side* side = side_of(bar);
    const QPoint at = side ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0));
    profile_.write_int(section, "BarID", static_cast<int32_t>(bar));
    profile_.write_int(section, "Visible", w->isVisible() ? 1 : 0);
    profile_.write_int(section, "Floating", side ? 0 : 1);
    profile_.write_int(section, "XPos", at.x());
    profile_.write_int(section, "YPos", at.y());
    // A hidden bar is marked by adding 65536 to its id, above the 16 bits of the id itself;
    // LoadBarState masks the mark off again.
    if (side) side->bars.push_back({w->geometry(), w->isVisible() ? bar : bar + 65536});
  }
  for (Side& side : sides) {
    const bool vertical = side.id == kDockLeft || side.id == kDockRight;
    std::sort(side.bars.begin(), side.bars.end(), [vertical](const auto& a, const auto& b) {
      // Rows first, then the place within the row. At the left and right sides a row is a column,
      // so x and y change roles.
      const int ra = vertical ? a.first.x() : a.first.y(), rb = vertical ? b.first.x() : b.first.y();
      if (ra != rb) return ra < rb;
      return (vertical ? a.first.y() : a.first.x()) < (vertical ? b.first.y() : b.first.x());
    });
    std::vector<uint32_t> list;
    int row = INT32_MIN;
    for (const auto& [rect, id] : side.bars) {
      const int r = vertical ? rect.x() : rect.y();
      // A 0 parts two rows: bars A and B at y 0 and C at y 30 are written as A, B, 0, C.
      if (!list.empty() && r != row) list.push_back(0);
      row = r;
      list.push_back(id);
    }
    // The saved list ends with a real bar: no row break, no hidden bar last.
    while (!list.empty() && (list.back() == 0 || (list.back() >> 16) == 1)) list.pop_back();
    const std::string section = "BarState\\BS-Bar" + std::to_string(n++);
    profile_.write_int(section, "BarID", static_cast<int32_t>(side.id));
    profile_.write_int(section, "Bars", static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
      profile_.write_int(section, ("Bar#" + std::to_string(i)).c_str(), static_cast<int32_t>(list[i]));
  }
  // n has counted bars and sides alike, so the summary says 8, and the loader walks over all of
  // them.
  profile_.write_int("BarState\\BS-Summary", "Bars", n);
}

// False when no state was saved; the bars then stay where BuildBars put them. Records of ids that
// the frame does not know are passed over.
bool CMainFrame::LoadBarState() {
  const int32_t count = profile_.get_int("BarState\\BS-Summary", "Bars", 0);
  if (count <= 0) return false;
  for (int32_t n = 0; n < count; ++n) {
    const std::string section = "BarState\\BS-Bar" + std::to_string(n);
    const uint32_t id = static_cast<uint32_t>(profile_.get_int(section, "BarID", 0));
    if (id == kDockTop || id == kDockLeft || id == kDockRight || id == kDockBottom) {
      const int32_t bars = profile_.get_int(section, "Bars", 0);
      bool row_break = false;
      for (int32_t i = 0; i < bars; ++i) {
        const uint32_t bar = static_cast<uint32_t>(profile_.get_int(section, ("Bar#" + std::to_string(i)).c_str(), 0));
        // The lower 16 bits are the bar; the mark for hidden has done its work, as the visibility
        // comes from the bar's own record.
        const uint32_t real = bar & 0xFFFF;
        if (bar == 0) {
          row_break = true;
          continue;
        }
        if (QDockWidget* d = dock(real)) {
          const Qt::DockWidgetArea area = id == kDockTop      ? Qt::TopDockWidgetArea
                                          : id == kDockLeft   ? Qt::LeftDockWidgetArea
                                          : id == kDockRight  ? Qt::RightDockWidgetArea
                                                              : Qt::BottomDockWidgetArea;
          // A side the bar is no longer allowed at is ignored, and the bar stays where it is.
          if (d->isAreaAllowed(area)) addDockWidget(area, d);
          row_break = false;
        } else if (QToolBar* t = toolbar(real)) {
          const Qt::ToolBarArea area = id == kDockTop ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
          if (t->isAreaAllowed(area)) {
            // An old break before the bar is taken away first; a new one is set only where the
            // saved list had a 0 before it.
            removeToolBarBreak(t);
            if (row_break) addToolBarBreak(area);
            addToolBar(area, t);
          }
          row_break = false;
        }
      }
      continue;
    }
    QDockWidget* d = dock(id);
    QToolBar* t = toolbar(id);
    if (!d && !t) continue;
    const bool visible = profile_.get_int(section, "Visible", 1) != 0;
    const bool floating = profile_.get_int(section, "Floating", 0) != 0;
    if (d && floating) {
      d->setFloating(true);
      d->move(profile_.get_int(section, "XPos", 10), profile_.get_int(section, "YPos", 70));
    }
    (d ? static_cast<QWidget*>(d) : static_cast<QWidget*>(t))->setVisible(visible);
  }
  return true;
}

void CMainFrame::SaveWindowPos() {
  const QRect r = normalGeometry();
  // The show numbers are those of Windows: 1 normal, 2 minimised, 3 maximised. The rectangle is
  // the normal one, so a maximised window can still be restored to its old size.
  const int show = isMaximized() ? 3 : isMinimized() ? 2 : 1;
  const int flags = isMaximized() ? 2 : 0;
  char buf[160];
  // Qt's right edge is the last column inside the window, so 1 is added: left 100 and width 1000
  // give a right() of 1099 and are written as 1100, and the loader gets 1000 back as the
  // difference.
  std::snprintf(buf, sizeof buf, "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", flags, show, -1, -1, -1, -1, r.left(), r.top(),
                r.right() + 1, r.bottom() + 1);
  profile_.write_string("Settings", "WindowPos", buf);
}

void CMainFrame::ShowWithPlacement() {
  LoadBarState();
  const std::string pos = profile_.get_string("Settings", "WindowPos");
  int v[10];
  char tail = 0;
  // Ten fields exactly are asked for: text behind the last number would fill tail and make the
  // count 11. A rectangle without width or height is refused as well, and the window keeps the
  // size from the constructor.
  if (!pos.empty() && std::sscanf(pos.c_str(), "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                                  &v[5], &v[6], &v[7], &v[8], &v[9], &tail) == 10 &&
      v[8] > v[6] && v[9] > v[7]) {
    // Set before showMaximized too, so that the window has its normal size to go back to. A window
    // saved as minimised is shown normally.
    setGeometry(v[6], v[7], v[8] - v[6], v[9] - v[7]);
    if (v[1] == 3) {
      showMaximized();
      return;
    }
  }
  show();
}

}  // namespace kzanalyser
