// The analysis windows on the main frame and the program's side of them.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>

#include <cstring>

#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/view_hosts.h"
#include "kzanalyser/messages.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {

// Command 33020: the function's source at the line of its entry.
bool OpenSource(CMainFrame& frame, AnaFunction* f) {
  // The false result matters to the callers: the list's Request then goes on to the general
  // handler, while the graph's Request hands the false back.
  if (f == nullptr || f->item == nullptr || frame.editor() == nullptr) return false;
  int32_t line;
  // The entry line sits at byte 20 of the raw record; memcpy reads it without asking for an
  // aligned address.
  std::memcpy(&line, f->item + 20, 4);
  frame.editor()->from_message = false;
  frame.editor()->Open(std::string(f->source_name), line);
  return true;
}

// Gives the resource string as plain bytes instead of a QString; a string that can't be loaded
// becomes empty text, so callers need no failure branch.
std::string Raw(CMainFrame& frame, int id) {
  return frame.application().strings.LoadResString(id, frame.prompts()).value_or("");
}

// A command's menu text: the part after the prompt.
QString MenuText(CMainFrame& frame, uint32_t id) {
  const QString t = frame.text(static_cast<int>(id));
  // For "Shows the callers\n&Callers" the result is "&Callers"; without a line break nl is -1 and
  // the whole text is the menu text.
  const int nl = t.indexOf('\n');
  return nl < 0 ? t : t.mid(nl + 1);
}

// Writes path only when the user confirms a name; on cancel it keeps the caller's value. The
// proposed name comes in as CP932 bytes and is converted for the dialog.
bool SaveName(CMainFrame& frame, int filter, int title, const std::string& ext, const std::string& proposed,
              std::string& path) {
  kzui::FileDialogRequest request;
  request.open = false;
  request.title = frame.text(title);
  request.file_name = FromCp932(proposed);
  request.default_ext = QString::fromStdString(ext);
  request.filter = frame.text(filter);
  const kzui::FileDialogResult r = kzui::common_dialogs().choose_file(&frame, request);
  if (!r.ok || r.paths.isEmpty()) return false;
  path = kzui::qstring_to_path(r.paths.front());
  return true;
}

}  // namespace

// --- the call graph's host -----------------------------------------------

std::string FrameGraphHost::Text(int id) { return Raw(views_.frame(), id); }
int FrameGraphHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }

// Both parameters go in and out: they fill the dialog first and are overwritten only after OK, so
// a cancelled search keeps the former text and mode.
bool FrameGraphHost::FindText(std::string& text, bool& prefix) {
  CFindTextDlg d(&views_.frame());
  d.find_text = FromCp932(text);
  d.match_case = prefix ? 1 : 0;  // the check box stands for the prefix search
  d.first_label = ui_text("&Prev", "前へ(&U)");
  d.second_label = ui_text("N&ext", "次へ(&D)");
  if (d.do_modal() != kzui::kIdOk) return false;
  const std::string utf8 = d.find_text.toStdString();
  // Searching works on Shift-JIS text; if the input has no such form, its UTF-8 bytes are used
  // instead.
  if (!kzsys::utf8_to_sjis(utf8, text)) text = utf8;
  prefix = d.match_case != 0;
  return true;
}

bool FrameGraphHost::BitmapFileName(std::string& path) { return SaveName(views_.frame(), 2173, 2174, "bmp", "", path); }
bool FrameGraphHost::Ready() { return views_.frame().idle(); }
bool FrameGraphHost::Busy() { return views_.frame().busy.load(); }

void FrameGraphHost::ContextMenu(int submenu, const QPoint& global, bool route_selected) {
  // Menu 103: sub-menu 0 on a box, 1 elsewhere.
  static const std::vector<uint32_t> on_box = {32904, 32905, 0, 32892, 33020, 32908, 32910, 0, 32926, 32933, 0,
                                               33051, 33052, 33053, 33054, 33055};
  static const std::vector<uint32_t> off_box = {32900, 32901, 0, 32896, 32924, 0, 32925, 32932, 32934, 0, 32912,
                                                32902, 32903, 0, 33051, 33052, 33053, 33054, 33055, 0, 32944};
  CAnaView* view = views_.graph();
  if (!view) return;
  QMenu menu(view);
  // A 0 in either list stands for a separator. Each other number becomes an action that carries
  // its command id as data.
  for (uint32_t id : submenu == 0 ? on_box : off_box) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(MenuText(views_.frame(), id));
    a->setData(id);
    const CAnaView::CmdState s = view->UpdateCommand(id);
    // Command 32926 has a second condition besides the view's own state: the caller must report a
    // selected route.
    a->setEnabled(s.enabled && (id != 32926 || route_selected));
    // Qt ignores setChecked on an action that isn't checkable, so setCheckable has to come first.
    if (s.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  // One connection serves the whole menu, because the id is read back from the triggered action.
  // With the view as context, Qt drops the connection if the view is destroyed.
  QObject::connect(&menu, &QMenu::triggered, view, [view](QAction* a) { view->OnCommand(a->data().toUInt()); });
  // A run_menu hook on the frame replaces the modal exec. The menu is a local object, so the hook
  // has to be finished with it when it returns.
  if (views_.frame().run_menu) views_.frame().run_menu(menu, global);
  else menu.exec(global);
}

// Commands handled here use the function passed in, not the earlier selection. With a null
// function, the report and logic chart commands fall through to the general request handler at the
// end.
bool FrameGraphHost::Request(uint32_t command, AnaFunction* f) {
  if ((command == 32908 || command == 32910) && f) {
    views_.state.selected = f;
    views_.OpenReport(command == 32908 ? ReportKind::kFunctionSummary : ReportKind::kCrossReference);
    return true;
  }
  if (command == 32892 && f) {
    views_.state.selected = f;
    // Only a result of 1 lets the chart go ahead. On any other result the command ends, but the
    // selection has already moved to f.
    if (views_.frame().EnsureDatabaseCurrent() != 1) return false;
    views_.RequestLogicChart(std::string(f->main_file_name), f);
    return true;
  }
  if (command == 33020) return OpenSource(views_.frame(), f);
  if (command == 32926 || command == 32925 || command == 32933 || command == 32932) {
    // StackRoute calls stack_settings without a test of its own, so this check has to stay ahead
    // of it.
    if (!views_.stack_settings) return false;
    views_.StackRoute(command, f);
    return true;
  }
  return views_.request ? views_.request(command, f) : false;
}

void FrameGraphHost::BuildGlobals() {
  if (views_.globals) {
    // The old index is emptied before the new one is read from the model, so entries of an earlier
    // build don't mix with the new ones.
    views_.globals->FreeGlobalsIndex();
    views_.globals->BuildGlobalsIndex(views_.model());
  }
}

void FrameGraphHost::Closed() {}

// --- the function list's host --------------------------------------------

std::string FrameListHost::Text(int id) { return Raw(views_.frame(), id); }
int FrameListHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }
bool FrameListHost::CsvFileName(const std::string& proposed, std::string& path) {
  return SaveName(views_.frame(), 2884, 2885, "csv", proposed, path);
}
std::string FrameListHost::ProjectFile() { return views_.frame().project_app().project.project_file; }
bool FrameListHost::GraphOpen() { return views_.graph() != nullptr; }
void FrameListHost::GraphCommand(uint32_t command) {
  if (views_.graph()) views_.graph()->OnCommand(command);
}
void FrameListHost::GraphSelectionChanged() {
  if (CAnaView* g = views_.graph()) {
    // The flag lies in the state shared with the graph view, so it is set before the refresh call.
    // The last step, update, only schedules a repaint.
    views_.state.pending_scroll = true;
    g->RefreshCallGraphIfPending();
    if (g->grid().built()) g->grid().ReleaseAll();
    g->viewport()->update();
  }
}
void FrameListHost::Request(uint32_t command, AnaFunction* f) {
  // A source that can't be opened doesn't end the command here: it goes on to views_.request.
  if (command == 33020 && OpenSource(views_.frame(), f)) return;
  if (command == 32892 && f) {
    views_.state.selected = f;
    if (views_.frame().EnsureDatabaseCurrent() != 1) return;
    views_.RequestLogicChart(std::string(f->main_file_name), f);
    return;
  }
  if (views_.request) views_.request(command, f);
}
void FrameListHost::RunMenu(QMenu& menu, const QPoint& global) {
  if (views_.frame().run_menu) views_.frame().run_menu(menu, global);
  else menu.exec(global);
}

void AnalysisViews::StackRoute(uint32_t command, AnaFunction* f) {
  // Four commands code two choices: 32926 is one function with mode 1, 32933 one function with
  // mode 2, 32925 all with mode 1 and 32932 all with mode 2. For "all" the function is dropped,
  // whatever the caller passed.
  const bool all = command == 32925 || command == 32932, second = command == 32933 || command == 32932;
  if (all) f = nullptr;
  static const std::vector<IncludeRecord> none;
  const std::vector<const CSourcePathInfo*> listed =
      CollectFunctionSourceFiles(model_, frame_.project_app().all_files, includes ? *includes : none, f, f != nullptr);
  if (!listed.empty()) {
    const int id = all ? 2749 : second ? 2751 : 2750;
    std::string text = Raw(frame_, id);
    if (!all && f) {
      const size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, f->name);
    }
    std::vector<std::string> lines;
    for (const CSourcePathInfo* s : listed) lines.push_back(s->full_path);
    int32_t* no_flag = nullptr;
    // Answer 6 is Yes in the Windows message box numbering: the listed sources go to the analysis
    // and no stack run follows. Any other answer continues below with the model as it stands.
    if (ShowMessageList(0x20, id, text, lines, no_flag, frame_.prompts(), frame_.prompts()) == 6) {
      // The list holds pointers, so the records are copied and the analysis gets a vector it owns.
      std::vector<CSourcePathInfo> sources;
      for (const CSourcePathInfo* s : listed) sources.push_back(*s);
      if (analyse) analyse(std::move(sources));
      return;
    }
  }
  StackRunSettings settings = stack_settings();
  settings.route_mode = static_cast<int16_t>(second ? 2 : 1);
  // Results of an earlier run are cleared from the model first, so that they don't mix with those
  // of the new route.
  ResetStackResults(model_);
  StackRun run(model_, settings, frame_, frame_.prompts(), [this](int id) { return Raw(frame_, id); });
  run.RunStackAnalysis(f);
}

// --- the windows ----------------------------------------------------------

AnalysisViews::AnalysisViews(CMainFrame& frame, AnalysisModel& model, CallLevelLayout& layout)
    : frame_(frame), model_(model), layout_(layout) {
  // The hosts are made before any window, because the views are constructed with references to
  // them.
  graph_host = std::make_unique<FrameGraphHost>(*this);
  list_host = std::make_unique<FrameListHost>(*this);
  report_host = std::make_unique<FrameReportHost>(*this);
  tree_host = std::make_unique<FrameTreeHost>(*this);
  logic_host = std::make_unique<FrameLogicHost>(*this);
  globals = &own_globals_;
  frame_.router().prepend(this);
}

AnalysisViews::~AnalysisViews() {
  // Leaving the router comes first, so no command is routed here while the windows go. All of this
  // has to happen in the destructor body, as the hosts are members and are destroyed after it.
  frame_.router().remove(this);
  // A logic database job ends before the views go.
  if (logic_job_) logic_job_.reset();
  // The windows hold references to this object's hosts.
  CloseAll();
}

void AnalysisViews::CloseAll() {
  // A window that goes may take others with it.
  std::vector<QPointer<QWidget>> all{graph_, list_, tree_};
  all.insert(all.end(), reports_.begin(), reports_.end());
  all.insert(all.end(), charts_.begin(), charts_.end());
  // QPointer turns null when its widget is deleted, so a window that went along with an earlier
  // one is skipped. Deleting the sub window also deletes the view inside it, its child; a view
  // without one is deleted directly.
  for (const QPointer<QWidget>& w : all)
    if (w) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) delete sub;
      else delete w.data();
    }
  graph_ = nullptr;
  list_ = nullptr;
  tree_ = nullptr;
  reports_.clear();
  charts_.clear();
}

// Sets view only when it returns true. Open calls it when no window of the class exists, and
// unknown classes give false.
bool AnalysisViews::Make(const std::string& doc_class, QWidget*& view) {
  if (doc_class == "CAnaDoc") {
    auto* g = new CAnaView(model_, layout_, state, *graph_host);
    g->setWindowTitle(QStringLiteral("Graph Flow"));
    graph_ = g;
    frame_.call_graph_loaded = true;
    // The signal keeps pointer and flag in step with the window, however it is closed. The lambda
    // uses this object, which is why the destructor closes the windows while it is still alive.
    QObject::connect(g, &QObject::destroyed, &frame_, [this] {
      graph_ = nullptr;
      frame_.call_graph_loaded = false;
    });
    g->OnInitialUpdate();
    view = g;
    return true;
  }
  if (doc_class == "CFunctionListDoc") {
    auto doc = std::make_unique<CFunclistDoc>();
    doc->title = Raw(frame_, kTextFunctionListTitle);
    // The document is still local here, so a failed Open leaves list_doc_ alone. The message tells
    // an empty model from one with files but no function to list.
    if (!doc->Open(model_)) {
      const int id = model_.files().empty() ? kMsgNoAnalysis : kMsgNoDefinedFunction;
      frame_.prompts().Box(0x40, id, Raw(frame_, id));
      return false;
    }
    // The view is built on a reference to the document, so the member takes ownership first and
    // must keep it as long as the view lives.
    list_doc_ = std::move(doc);
    auto* l = new CFuncListViewEx(*list_doc_, state, *list_host);
    l->setWindowTitle(FromCp932(list_doc_->title));
    list_ = l;
    QObject::connect(l, &QObject::destroyed, &frame_, [this] { list_ = nullptr; });
    view = l;
    return true;
  }
  return false;
}

QWidget* AnalysisViews::Open(const std::string& doc_class) {
  if (QWidget* v = OpenTextView(doc_class)) return v;
  ReportKind kind;
  if (doc_class == "CGraphTDoc" || ReportKindOfClass(doc_class, kind)) return nullptr;
  // The graph and the function list have at most one window each through this path: an open one is
  // activated and returned instead of a second being made.
  QWidget* open = doc_class == "CAnaDoc" ? static_cast<QWidget*>(graph_)
                  : doc_class == "CFunctionListDoc" ? static_cast<QWidget*>(list_)
                                                    : nullptr;
  if (open) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) frame_.mdi()->setActiveSubWindow(sub);
    return open;
  }
  QWidget* view = nullptr;
  if (!Make(doc_class, view) || view == nullptr) return nullptr;
  Show(view, doc_class);
  return view;
}

void AnalysisViews::Show(QWidget* view, const std::string& doc_class) {
  QMdiSubWindow* sub = frame_.add_child(view, view->windowTitle());
  sub->setProperty("docClass", QString::fromStdString(doc_class));
  // Closing the window destroys it and its view, which fires the destroyed handlers set in Make;
  // without this attribute Qt would only hide it.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  frame_.place_new_child(sub);
  sub->show();
}

QWidget* AnalysisViews::ActiveView() const {
  QMdiSubWindow* sub = frame_.mdi()->activeSubWindow();
  if (!sub) {
    // Qt reports no active sub window while a window outside the MDI area is active. The history
    // order puts the latest activated last, so back() is the one the user worked in.
    const QList<QMdiSubWindow*> all = frame_.mdi()->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!all.isEmpty()) sub = all.back();
  }
  return sub ? sub->widget() : nullptr;
}

// False passes the message on to the next target, true ends the routing. Text views are asked
// first; after that the active window must be the graph or the list and must know the id.
bool AnalysisViews::on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) {
  QWidget* active = ActiveView();
  if (active == nullptr) return false;
  if (TextViewCommand(active, id, code, extra, info)) return true;
  auto* g = active == graph_ ? graph_ : nullptr;
  auto* l = active == list_ ? list_ : nullptr;
  if (!(g && CAnaView::HandlesCommand(id)) && !(l && CFuncListViewEx::HandlesCommand(id))) return false;
  if (code == kzui::kCnCommand) {
    // With info given, the caller only asks whether a handler exists, so the command isn't run.
    if (info) {
      info->found = true;
      return true;
    }
    if (g) {
      // The command runs before the tree is told, so the tree gets show_external as it stands
      // afterwards.
      const bool r = g->OnCommand(id);
      // Message 2038 to the call tree.
      if (id == 32912 && tree_) tree_->SetShowExternal(state.show_external);
      return r;
    }
    return l->OnCommand(id);
  }
  if (code == kzui::kCnUpdateCommandUi) {
    auto* ui = static_cast<kzui::CmdUI*>(extra);
    if (ui == nullptr) return true;
    if (g) {
      const CAnaView::CmdState s = g->UpdateCommand(id);
      ui->enable(s.enabled);
      ui->set_check(s.checked ? 1 : 0);
    } else {
      ui->enable(l->CommandEnabled(id));
      // The two ids act as a radio pair: with roots_only true, 33017 is checked and 33016 is not;
      // with false it is the other way round.
      if (id == 33016 || id == 33017) ui->set_check((id == 33017) == l->roots_only() ? 1 : 0);
    }
    return true;
  }
  return false;
}

}  // namespace kzanalyser
