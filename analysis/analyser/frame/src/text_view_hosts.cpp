// The text reports and the call tree on the main frame: their windows
// (singleton rules), the program's side of them and their commands.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>

#include <cstring>
#include <optional>
#include <thread>

#include "kzanalyser/argument_reports.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/reports.h"
#include "kzanalyser/runs.h"
#include "kzanalyser/view_hosts.h"
#include "kzanalyser/view_support.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {

constexpr int kMsgNoGlobals = 2085;
constexpr int kTextSaveAs = 2887;  // the static check's save dialog

std::string ViewText(CMainFrame& frame, int id) {
  return frame.application().strings.LoadResString(id, frame.prompts()).value_or("");
}

QString ViewMenuText(CMainFrame& frame, uint32_t id) {
  const QString t = frame.text(static_cast<int>(id));
  const int nl = t.indexOf('\n');
  return nl < 0 ? t : t.mid(nl + 1);
}

bool FindWith(CMainFrame& frame, std::string& text, int& match_case, int& down) {
  CFindTextDlg d(&frame);
  d.find_text = FromCp932(text);
  d.match_case = match_case;
  d.direction = down;
  if (d.do_modal() != kzui::kIdOk) return false;
  const std::string utf8 = d.find_text.toStdString();
  if (!kzsys::utf8_to_sjis(utf8, text)) text = utf8;
  match_case = d.match_case;
  down = d.direction < 0 ? 1 : d.direction;
  return true;
}

// A menu of command ids (0 a separator) whose commands go to run.
void RunIdMenu(CMainFrame& frame, QWidget* owner, const std::vector<uint32_t>& ids,
               const std::function<std::pair<bool, bool>(uint32_t)>& state, const std::function<void(uint32_t)>& run,
               const QPoint& global) {
  QMenu menu(owner);
  for (uint32_t id : ids) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(ViewMenuText(frame, id));
    a->setData(id);
    const auto [enabled, checked] = state(id);
    a->setEnabled(enabled);
    if (checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  QObject::connect(&menu, &QMenu::triggered, owner, [run](QAction* a) { run(a->data().toUInt()); });
  if (frame.run_menu) frame.run_menu(menu, global);
  else menu.exec(global);
}

void OpenSourceOf(CMainFrame& frame, AnaFunction* f) {
  if (f == nullptr || f->item == nullptr || frame.editor() == nullptr) return;
  int32_t line;
  std::memcpy(&line, f->item + 20, 4);
  frame.editor()->from_message = false;
  frame.editor()->Open(std::string(f->source_name), line);
}

void RequestLogicChart(AnalysisViews& views, AnaFunction* f, std::string_view source) {
  if (!f) return;
  views.state.selected = f;
  if (views.frame().EnsureDatabaseCurrent() != 1) return;
  views.RequestLogicChart(std::string(source), f);
}

std::string DisplayName(const AnaFunction* f) {
  std::string out;
  if (f) FormatFunctionDisplayName(out, f->name, 100);
  return out;
}

// The save dialog of a text file (".txt", filter 2250) titled by the text
// id, proposing the name; the chosen file's native path.
bool ChooseTextFile(CMainFrame& frame, int title, const std::string& name, std::string& native_path) {
  kzui::FileDialogRequest request;
  request.open = false;
  request.title = frame.text(title);
  request.file_name = FromCp932(name);
  request.default_ext = QStringLiteral("txt");
  request.filter = frame.text(2250);
  const kzui::FileDialogResult r = kzui::common_dialogs().choose_file(&frame, request);
  if (!r.ok || r.paths.isEmpty()) return false;
  native_path = kzui::qstring_to_path(r.paths.front());
  return true;
}

}  // namespace

bool ReportKindOfClass(const std::string& doc_class, ReportKind& kind) {
  for (int k = 0; k <= static_cast<int>(ReportKind::kCrossReference); ++k)
    if (doc_class == TraitsOf(static_cast<ReportKind>(k)).doc_class) {
      kind = static_cast<ReportKind>(k);
      return true;
    }
  return false;
}

// --- the reports' host ----------------------------------------------------

std::string FrameReportHost::Text(int id) { return ViewText(views_.frame(), id); }
int FrameReportHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }
bool FrameReportHost::FindDialog(std::string& text, int& match_case, int& down) {
  return FindWith(views_.frame(), text, match_case, down);
}
void FrameReportHost::OpenFileAtLine(const std::string& file, int32_t line) {
  if (AnaFrameEditor* e = views_.frame().editor()) {
    e->from_message = false;
    e->Open(file, line);
  }
}

void FrameReportHost::ContextMenu(int submenu, const QPoint& global) {
  auto* view = dynamic_cast<CReportView*>(views_.ActiveView());
  if (!view) return;
  // Menu 103's sub-menus of the reports.
  std::vector<uint32_t> ids;
  if (submenu == 2) ids = {32892, 0, 57634, 0, 32896, 32924, 32923, 0, 57607};
  else if (submenu == 4) ids = {32892, 0, 32914, 32915, 32921, 32916, 0, 57634, 32896, 32924, 32923, 0, 57607};
  else ids = {57634, 0, 32896, 32924, 32923, 0, 57607};
  // The static check goes without the fourth item and has its save and
  // help.
  if (view->kind() == ReportKind::kStaticCheck && ids.size() > 3) {
    ids.erase(ids.begin() + 3);
    ids.insert(ids.end(), {0, kCmdFileSave, kCmdFileSaveAs, 0, kCmdHelp});
  }
  // The commands go through the main frame to the active report, their
  // states from its update pass. While the static check's menu is open the
  // frame leaves items without a handler enabled (put back afterwards).
  CMainFrame& frame = views_.frame();
  std::optional<kzui::AutoDisableOff> off;
  if (view->kind() == ReportKind::kStaticCheck) off.emplace(frame.router());
  RunIdMenu(
      frame, view, ids,
      [&frame](uint32_t id) {
        const kzui::CmdUI ui = frame.router().query(id);
        return std::pair{ui.enabled(), ui.check() != 0};
      },
      [&frame](uint32_t id) { frame.router().execute(id); }, global);
}

bool FrameReportHost::SaveFileName(const std::string& proposed, std::string& native_path) {
  return ChooseTextFile(views_.frame(), kTextSaveAs, proposed, native_path);
}

void FrameReportHost::FramePrinting(bool on) { views_.frame().printing = on; }
void FrameTreeHost::FramePrinting(bool on) { views_.frame().printing = on; }
void FrameLogicHost::FramePrinting(bool on) { views_.frame().printing = on; }
void FrameGraphHost::FramePrinting(bool on) { views_.frame().printing = on; }
bool FrameGraphHost::Japanese() { return !views_.frame().application().language.english_ui; }

void FrameReportHost::LogicChart(AnaFunction* f) {
  auto* view = dynamic_cast<CReportView*>(views_.ActiveView());
  if (!f) return;
  // The argument graph's caller by its source file, the others by the
  // function's main file.
  const bool graph = view && view->kind() == ReportKind::kArgumentGraph;
  RequestLogicChart(views_, f, graph ? f->source_name : f->main_file_name);
}

// --- the call tree's host -------------------------------------------------

std::string FrameTreeHost::Text(int id) { return ViewText(views_.frame(), id); }
int FrameTreeHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }
bool FrameTreeHost::FindDialog(std::string& text, int& match_case, int& down) {
  return FindWith(views_.frame(), text, match_case, down);
}

AnaFunction* FrameTreeHost::GoToFunction(AnaFunction* pressed) {
  if (!pressed) return nullptr;
  // Dialog 720 over the function's callees in model order (itself when it
  // calls itself), their flags the functions'.
  std::vector<std::unique_ptr<CallNodeEntry>> entries;
  CallNodeEntry root;
  root.name = pressed->name;
  root.flags = static_cast<uint32_t>(pressed->flags);
  for (AnaFunction* c : pressed->callees) {
    if (!c) continue;
    entries.push_back(std::make_unique<CallNodeEntry>());
    entries.back()->name = c->name;
    entries.back()->flags = static_cast<uint32_t>(c->flags);
    root.entries.push_back(entries.back().get());
  }
  CCallNodeListDlg d(&views_.frame());
  d.root = &root;
  if (d.do_modal() != kzui::kIdOk || !d.chosen) return nullptr;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].get() == d.chosen) {
      size_t k = 0;
      for (AnaFunction* c : pressed->callees)
        if (c && k++ == i) return c;
    }
  return nullptr;
}

AnaFunction* FrameTreeHost::SecondFunction(AnaFunction* pressed, bool show_external) {
  CFuncRelationDlg d(&views_.frame());
  d.current = pressed;
  d.show_bit4 = show_external;
  if (d.do_modal() != kzui::kIdOk) return nullptr;
  return d.chosen;
}

bool FrameTreeHost::TextFileName(const std::string& proposed, std::string& native_path) {
  (void)proposed;
  std::string name = GetFileNameFromPath(views_.frame().project_app().project.project_file);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return ChooseTextFile(views_.frame(), 2640, name, native_path);
}

void FrameTreeHost::ContextMenu(int submenu, const QPoint& global) {
  CGraphTView* view = views_.tree();
  if (!view) return;
  static const std::vector<uint32_t> on_item = {32892, 32908, 32910, 32983, 33020, 0, 33011, 33012, 0,
                                                33007, 33008, 0,     33005, 33006};
  static const std::vector<uint32_t> off_item = {32896, 32924, 32923, 0, 33005, 33006, 0, 32912, 0, 33030, 57607};
  RunIdMenu(
      views_.frame(), view, submenu == 11 ? on_item : off_item,
      [view](uint32_t id) {
        const CGraphTView::CmdState s = view->UpdateCommand(id);
        return std::pair{s.enabled, s.checked};
      },
      [view](uint32_t id) { view->OnCommand(id); }, global);
}

void FrameTreeHost::Request(uint32_t command, AnaFunction* f) {
  switch (command) {
    case 32892: RequestLogicChart(views_, f, f ? f->main_file_name : std::string_view()); return;
    case 32908: views_.OpenReport(ReportKind::kFunctionSummary); return;
    case 32910: views_.OpenReport(ReportKind::kCrossReference); return;
    case 32983:
      if (f) {
        CMainFrame& frame = views_.frame();
        CFuncInfoDlg d(&frame, *f, [&frame](int id) { return frame.text(id); });
        d.do_modal();
      }
      return;
    case 33020: OpenSourceOf(views_.frame(), f); return;
    case 33012:
      views_.second = f;
      views_.OpenReport(ReportKind::kArgumentGraph);
      return;
    default:
      if (views_.request) views_.request(command, f);
      return;
  }
}

void FrameTreeHost::SelectionChanged() {
  if (CAnaView* g = views_.graph()) {
    g->RefreshCallGraphIfPending();
    if (g->grid().built()) g->grid().ReleaseAll();
    g->viewport()->update();
  }
}

void FrameTreeHost::ShowExternalChanged() {
  if (CAnaView* g = views_.graph()) {
    g->RefreshCallGraphIfPending();
    if (g->grid().built()) g->grid().ReleaseAll();
    g->SetShowExternal(views_.state.show_external);
  }
}

// --- the windows ----------------------------------------------------------

bool AnalysisViews::BuildReportText(ReportKind kind, AnaFunction* f, std::string& text) {
  const ReportText strings = [this](int id) { return ViewText(frame_, id); };
  auto ensure_globals = [this] {
    if (globals && globals->empty()) globals->BuildGlobalsIndex(model_);
  };
  switch (kind) {
    case ReportKind::kGlobalVariable:
      ensure_globals();
      if (!globals || globals->empty()) {
        const int id = model_.files().empty() ? kMsgNoAnalysis : kMsgNoGlobals;
        frame_.prompts().Box(0x40, id, ViewText(frame_, id));
        return false;
      }
      text = BuildGlobalVariableReport(*globals, strings);
      return true;
    case ReportKind::kConstCheck:
      ensure_globals();
      text = BuildConstCheckReport(globals ? *globals : own_globals_, strings);
      return true;
    case ReportKind::kInlineCheck:
      text = BuildInlineCheckReport(SelectInlineCandidates(model_),
                                    static_cast<uint32_t>(frame_.application().state.inline_level), strings);
      return true;
    case ReportKind::kStaticCheck:
      text = BuildStaticCheckReport(model_, SelectStaticCandidates(model_), strings);
      return true;
    case ReportKind::kDuplicateFunction: text = BuildDuplicateFunctionReport(model_, strings); return true;
    case ReportKind::kFunctionSummary:
      if (!f) return false;
      text = BuildFunctionSummary(*f, strings);
      return true;
    case ReportKind::kCrossReference: {
      if (!f) return false;
      std::optional<CrossReference> x = BuildCrossReference(*f, strings, frame_.prompts());
      if (!x) return false;
      xref_ = std::make_shared<CrossReference>(std::move(*x));
      bool shown[4];
      for (int i = 0; i < 4; ++i) shown[i] = !xref_->tables[i].empty();
      text = ShowCrossReference(*xref_, shown);
      return true;
    }
    case ReportKind::kArgumentCheck:
    case ReportKind::kArgumentGraph: {
      ArgScanSettings settings;
      settings.tool_root = kzsys::to_native(frame_.application().tool_root);
      settings.compiler_kind = frame_.project_app().project.compiler;
      settings.output_folder = model_.output_folder();
      ArgumentReports reports(model_, settings, frame_, strings);
      if (kind == ReportKind::kArgumentCheck) {
        text = reports.BuildArgumentCheck();
        return true;
      }
      AnaFunction* caller = state.selected;
      AnaFunction* callee = second;
      if (!caller || !callee || OrderCallPair(caller, callee) != 0) return false;
      text = reports.BuildArgumentGraph(*caller, *callee, &graph_headings_);
      return true;
    }
  }
  return false;
}

QWidget* AnalysisViews::OpenReport(ReportKind kind) {
  const ReportTraits& t = TraitsOf(kind);
  AnaFunction* f = t.per_function || kind == ReportKind::kArgumentGraph ? state.selected : nullptr;
  if (kind != ReportKind::kArgumentGraph)
    for (CReportView* r : reports_)
      if (r->kind() == kind && (!t.per_function || r->function() == f)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(r->parentWidget())) frame_.mdi()->setActiveSubWindow(sub);
        return r;
      }
  if (t.per_function && (!f || !(f->flags & AnaFunction::kDefined))) {
    if (kind == ReportKind::kCrossReference && f) {
      std::string none;
      BuildReportText(kind, f, none);  // its own box for a function that is not defined
    }
    return nullptr;
  }
  std::string text;
  if (!BuildReportText(kind, f, text)) return nullptr;
  auto* view = new CReportView(kind, text, f, *report_host, !frame_.application().language.english_ui);
  if (kind == ReportKind::kCrossReference && xref_) {
    // Its four tables, shown as they have rows, switched by 32914 to 32921.
    std::shared_ptr<const CrossReference> x = std::move(xref_);
    bool rows[4];
    for (int i = 0; i < 4; ++i) rows[i] = !x->tables[i].empty();
    view->SetTables(rows, [x](const bool shown[4], std::vector<TextRange>& headings) {
      return ShowCrossReference(*x, shown, &headings);
    });
  }
  if (kind == ReportKind::kArgumentGraph) view->SetArgumentGraphHeadings(graph_headings_);
  // The title: the prefix, with ": " and the function's display name (the
  // argument graph: caller " - " callee).
  std::string title = ViewText(frame_, t.title);
  if (f) {
    std::string name = DisplayName(f);
    if (kind == ReportKind::kArgumentGraph) name += " - " + DisplayName(second);
    if (const size_t hole = title.find("%s"); hole != std::string::npos) title.replace(hole, 2, name);
    else title += ": " + name;
  }
  view->setWindowTitle(FromCp932(title));
  reports_.push_back(view);
  QObject::connect(view, &QObject::destroyed, &frame_, [this, view] {
    reports_.erase(std::remove(reports_.begin(), reports_.end(), view), reports_.end());
  });
  Show(view, t.doc_class);
  return view;
}

void AnalysisViews::InlineLimitChanged() {
  for (CReportView* r : reports_)
    if (r->kind() == ReportKind::kInlineCheck) {
      std::string text;
      if (BuildReportText(ReportKind::kInlineCheck, nullptr, text)) r->SetReportText(text);
    }
}

bool AnalysisViews::MakeTextView(const std::string& doc_class, QWidget*& view) {
  if (doc_class != "CGraphTDoc") return false;
  // With the stack calculation on, the external functions are shown.
  if (frame_.project_app().project.stackcalc) state.show_external = true;
  auto* t = new CGraphTView(model_, layout_, state, *tree_host);
  t->setWindowTitle(FromCp932(ViewText(frame_, kTextCallTreeTop)));
  if (!t->OnInitialUpdate()) {
    delete t;
    return false;
  }
  tree_ = t;
  frame_.call_tree_loaded = true;
  QObject::connect(t, &QObject::destroyed, &frame_, [this] {
    tree_ = nullptr;
    frame_.call_tree_loaded = false;
    if (graph_) return;
    // As the last analysis window (no class hierarchy either) it closes
    // every window but the editors' and frees the loaded analysis.
    if (!frame_.class_graph_loaded) {
      frame_.CloseDocumentsExcept({"CGraphTDoc", "CAnaDoc", "CIntEditorDoc", "CClassGraphDoc"});
      FreeAnalysis();
      return;
    }
    // Without a call graph the function reports and the function list go
    // with the tree.
    std::vector<QWidget*> going;
    for (CReportView* r : reports_)
      if (r->kind() == ReportKind::kInlineCheck || r->kind() == ReportKind::kFunctionSummary ||
          r->kind() == ReportKind::kCrossReference || r->kind() == ReportKind::kArgumentGraph)
        going.push_back(r);
    if (list_) going.push_back(list_);
    for (QWidget* w : going)
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
  });
  if (CAnaView* g = graph_) g->SetShowExternal(state.show_external);
  view = t;
  return true;
}

QWidget* AnalysisViews::OpenTextView(const std::string& doc_class) {
  ReportKind kind;
  if (ReportKindOfClass(doc_class, kind)) return OpenReport(kind);
  if (doc_class != "CGraphTDoc") return nullptr;
  if (tree_) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(tree_->parentWidget())) frame_.mdi()->setActiveSubWindow(sub);
    return tree_;
  }
  QWidget* view = nullptr;
  if (!MakeTextView(doc_class, view) || !view) return nullptr;
  Show(view, doc_class);
  return view;
}

// --- the logic chart -----------------------------------------------------

std::string FrameLogicHost::Text(int id) { return ViewText(views_.frame(), id); }
int FrameLogicHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }

void FrameLogicHost::ContextMenu(const QPoint& global) {
  auto* view = dynamic_cast<CLogicView*>(views_.ActiveView());
  if (!view) return;
  // Sub-menu 3 of menu 103.
  static const std::vector<uint32_t> ids = {32889, 0, 32924, 32923, 0, 32918, 32917, 32922};
  RunIdMenu(
      views_.frame(), view, ids,
      [view](uint32_t id) { return std::pair{view->CommandEnabled(id), view->CommandChecked(id)}; },
      [view](uint32_t id) { view->OnCommand(id); }, global);
}

void AnalysisViews::RequestLogicChart(const std::string& source, AnaFunction* f) {
  LogicTarget target;
  target.source = source;
  if (f) {
    // The request names a function.
    frame_.class_source_request = false;
    if (!f->file) return;
    target.function = f;
  } else {
    if (!frame_.class_source_request) return;
    target.request = frame_.class_request;
  }
  frame_.message_pane()->clear();  // 2043 empties the message window
  if (f && !f->file->is_cpp) {
    AnaFileEntry& entry = *f->file;
    std::string folder = model_.output_folder();
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    ShowChart(folder + entry.db_name, entry, nullptr, target);
    return;
  }
  // A class whose file is no source of the project and included by none
  // has no logic database to show it in.
  if (source.empty()) {
    std::string t = ViewText(frame_, kMsgSourceMissing);
    if (const size_t at = t.find("%s"); at != std::string::npos) t.replace(at, 2, target.request->definition_file);
    frame_.prompts().Box(0x30, kMsgSourceMissing, t);
    return;
  }
  // A C++ source or a class: the logic database, made again on a worker
  // when it is stale (a request while one is made is dropped).
  const LogicPaths paths = LogicDatabasePaths(model_.output_folder(), source);
  if (logic_job_) return;
  std::vector<std::string> included;
  if (includes)
    for (const IncludeRecord& r : *includes)
      if (EqualNoCaseMb(r.source, source)) included = r.includes;
  if (CheckLogicDatabase(source, included, paths) == 1) {
    StartLogicDatabaseJob(paths, std::move(target));
    return;
  }
  OpenLogicDatabase(paths.database, target, false);
}

void AnalysisViews::FreeAnalysis() {
  state.selected = state.hovered = nullptr;
  second = nullptr;
  if (globals) globals->FreeGlobalsIndex();
  own_globals_.FreeGlobalsIndex();
  model_.FreeAnalysisDatabases();
}

struct AnalysisViews::LogicJob {
  std::unique_ptr<AnalysisRun> run;
  std::thread waiter;
  std::string database;
  LogicTarget target;
  // The end's queued call goes to this object: dropped when the job goes first.
  QObject* context = new QObject;
  ~LogicJob() {
    if (run) run->Cancel();
    if (waiter.joinable()) waiter.join();
    context->deleteLater();
  }
};

void AnalysisViews::StartLogicDatabaseJob(const LogicPaths& paths, LogicTarget target) {
  // The project's entry of the source, else one made from the path.
  const std::string& source = target.source;
  CSourcePathInfo member(source, SourceKindFromExtension(source));
  for (const CSourcePathInfo& s : frame_.project_app().all_files)
    if (EqualNoCaseMb(s.full_path, source) || EqualNoCaseMb(s.file_name, source)) {
      member = s;
      break;
    }
  frame_.message_pane()->clear();
  frame_.set_pane_text(0, frame_.text(kMsgLogicJobRunning));
  auto job = std::make_shared<LogicJob>();
  job->database = paths.database;
  job->target = std::move(target);
  job->run = std::make_unique<AnalysisRun>(frame_.RunSetup(), frame_, [this](int id) { return ViewText(frame_, id); });
  if (!job->run->StartSingle(member, paths.folder)) return;
  LogicJob* raw = job.get();
  logic_job_ = std::move(job);
  QObject* context = raw->context;
  std::weak_ptr<LogicJob> weak = logic_job_;
  const std::string shown = member.full_path;
  // The worker's end comes back as a queued call.
  raw->waiter = std::thread([this, raw, context, weak, shown] {
    const int ok = raw->run->Wait();
    std::string line = ok == 1 && !raw->run->tool_failed() ? ViewText(frame_, kMsgLogicJobDone)
                                                           : ViewText(frame_, kMsgLogicJobFailed);
    if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, shown);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    QMetaObject::invokeMethod(
        context,
        [this, line, weak] {
          if (weak.expired()) return;  // the views went first
          frame_.AppendMessage(line);
          LogicJobEnded();
        },
        Qt::QueuedConnection);
  });
}

void AnalysisViews::LogicJobEnded() {
  std::shared_ptr<LogicJob> job = std::move(logic_job_);
  if (!job) return;
  if (job->waiter.joinable()) job->waiter.join();
  frame_.set_pane_text(0, QString());
  // The chart from whatever logic database there is now.
  OpenLogicDatabase(job->database, job->target, true);
}

void AnalysisViews::OpenLogicDatabase(const std::string& database, const LogicTarget& target, bool reopen) {
  // The loaded database the chart belongs to: the function's, or for a
  // class the one named like the logic database.
  AnaFileEntry* entry = target.function ? target.function->file : nullptr;
  if (!target.function) {
    const std::string name = GetFileNameFromPath(database);
    for (const auto& e : model_.files())
      if (EqualNoCaseMb(e->db_name, name)) {
        entry = e.get();
        break;
      }
  }
  if (!entry) return;
  if (reopen)
    for (CLogicView* c : charts_)
      if (c->database() == database)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget())) {
          charts_.erase(std::remove(charts_.begin(), charts_.end(), c), charts_.end());
          delete sub;
          break;
        }
  // The file read whole; the charts of it share the bytes.
  FILE* in = std::fopen(kzsys::to_native(database).c_str(), "rb");
  if (!in) {
    frame_.prompts().Box(0x30, kMsgLogicOpenFailed, ViewText(frame_, kMsgLogicOpenFailed));
    return;
  }
  auto bytes = std::make_shared<std::string>();
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes->append(chunk, n);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    frame_.prompts().Box(0x30, kMsgLogicReadFailed, ViewText(frame_, kMsgLogicReadFailed));
    return;
  }
  ShowChart(database, *entry, std::move(bytes), target);
}

void AnalysisViews::ShowChart(const std::string& database, AnaFileEntry& entry,
                              std::shared_ptr<const std::string> buffer, const LogicTarget& target) {
  // Nothing is hidden in a header of the project.
  const std::string& shown = target.request ? target.request->definition_file : target.source;
  bool header = false;
  for (const std::string& h : frame_.project_app().project.headers)
    if (EqualNoCaseMb(h, shown) || EqualNoCaseMb(GetFileNameFromPath(h), shown)) header = true;
  for (CLogicView* c : charts_)
    if (c->database() == database) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget())) frame_.mdi()->setActiveSubWindow(sub);
      CLogicDoc& d = c->doc();
      if (target.request) {
        // Another class (or the chart of a function) is re-targeted.
        if (d.request_mode() && d.request_name() == target.request->class_name) return;
        d.RetargetRequest(*target.request, header);
      } else {
        if (!d.request_mode() && d.function() == target.function) return;
        d.Retarget(target.function, target.source, header);
      }
      c->Loaded();
      return;
    }
  auto doc = std::make_unique<CLogicDoc>(*logic_host);
  const std::string folder = kzsys::to_native(model_.output_folder());
  if (target.request ? !doc->OpenRequest(entry, std::move(buffer), *target.request, folder, header)
                     : !doc->Open(entry, std::move(buffer), target.function, target.source, folder, header))
    return;
  auto* view = new CLogicView(std::move(doc), database, *logic_host);
  // The title: the chart's name and the unit's path.
  std::string unit;
  std::string base = GetFileNameFromPath(database);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  for (const CSourcePathInfo& s : frame_.project_app().all_files) {
    std::string b = s.file_name;
    if (const size_t dot = b.rfind('.'); dot != std::string::npos) b.resize(dot);
    if (EqualNoCaseMb(b, base)) {
      unit = s.full_path;
      break;
    }
  }
  if (unit.empty()) unit = target.source;
  view->setWindowTitle(FromCp932(ViewText(frame_, kTextLogicTitle) + "  [" + unit + "]"));
  charts_.push_back(view);
  QObject::connect(view, &QObject::destroyed, &frame_, [this, view] {
    charts_.erase(std::remove(charts_.begin(), charts_.end(), view), charts_.end());
  });
  Show(view, "CLogicDoc");
}

bool AnalysisViews::TextViewCommand(QWidget* active, uint32_t id, int32_t code, void* extra,
                                    kzui::HandlerInfo* info) {
  if (auto* chart = dynamic_cast<CLogicView*>(active); chart && CLogicView::HandlesCommand(id)) {
    if (code == kzui::kCnCommand) {
      if (info) {
        info->found = true;
        return true;
      }
      return chart->OnCommand(id);
    }
    if (code == kzui::kCnUpdateCommandUi) {
      if (auto* ui = static_cast<kzui::CmdUI*>(extra)) {
        ui->enable(chart->CommandEnabled(id));
        ui->set_check(chart->CommandChecked(id) ? 1 : 0);
      }
      return true;
    }
    return false;
  }
  auto* report = dynamic_cast<CReportView*>(active);
  CGraphTView* tree = active == tree_ ? tree_ : nullptr;
  if (!(report && report->Handles(id)) && !(tree && CGraphTView::HandlesCommand(id))) return false;
  if (code == kzui::kCnCommand) {
    if (info) {
      info->found = true;
      return true;
    }
    return report ? report->OnCommand(id) : tree->OnCommand(id);
  }
  if (code == kzui::kCnUpdateCommandUi) {
    auto* ui = static_cast<kzui::CmdUI*>(extra);
    if (ui == nullptr) return true;
    if (report) {
      ui->enable(report->CommandEnabled(id));
      ui->set_check(report->CommandChecked(id) ? 1 : 0);
    } else {
      const CGraphTView::CmdState s = tree->UpdateCommand(id);
      ui->enable(s.enabled);
      ui->set_check(s.checked ? 1 : 0);
    }
    return true;
  }
  return false;
}

}  // namespace kzanalyser
