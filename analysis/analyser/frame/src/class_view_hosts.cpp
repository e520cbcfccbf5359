// The class windows on the main frame and the program's side of them.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "kzanalyser/class_view_hosts.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/view_hosts.h"
#include "kzprint/print.h"
#include "kzui/services.h"

namespace kzanalyser {

// --- the host ---------------------------------------------------------------

std::string FrameClassHost::Text(int id) {
  return views_.frame().application().strings.LoadResString(id, views_.frame().prompts()).value_or("");
}
int FrameClassHost::Box(int kind, int id, const std::string& text) { return views_.frame().prompts().Box(kind, id, text); }
bool FrameClassHost::Japanese() { return !views_.frame().application().language.english_ui; }
void FrameClassHost::FramePrinting(bool on) { views_.frame().printing = on; }

// The proposed name arrives in CP932 and is converted for the dialog. A cancelled dialog or an
// empty selection returns false and leaves path untouched, so the caller may read path only after
// true.
bool FrameClassHost::BitmapFileName(const std::string& proposed, std::string& path) {
  CMainFrame& frame = views_.frame();
  kzui::FileDialogRequest request;
  request.open = false;
  request.title = frame.text(2675);
  request.file_name = FromCp932(proposed);
  request.default_ext = QStringLiteral("bmp");
  request.filter = frame.text(2173);
  const kzui::FileDialogResult r = kzui::common_dialogs().choose_file(&frame, request);
  if (!r.ok || r.paths.isEmpty()) return false;
  path = kzui::qstring_to_path(r.paths.front());
  return true;
}

std::string FrameClassHost::ProjectFile() { return views_.frame().project_app().project.project_file; }

// A run_menu hook set on the frame takes the place of the blocking exec, so the menu is handled in
// one place or the other, not both.
void FrameClassHost::RunMenu(QMenu& menu, const QPoint& global) {
  if (views_.frame().run_menu) views_.frame().run_menu(menu, global);
  else menu.exec(global);
}

void FrameClassHost::OpenFile(const std::string& path, int32_t line) {
  if (AnaFrameEditor* e = views_.frame().editor()) {
    // Cleared before Open, so that the editor already sees this as a request that did not come
    // from a message line.
    e->from_message = false;
    e->Open(path, line);
  }
}

void FrameClassHost::ClassSource(uint32_t class_id) {
  CMainFrame& frame = views_.frame();
  // The class is looked up first, so an unknown id returns without starting the database check.
  // Anything but 1 from that check also ends the request.
  if (!views_.classes().FindClassById(class_id) || frame.EnsureDatabaseCurrent() != 1) return;
  std::vector<std::string> sources;
  // The project's own sources go in ahead of the full member list. A path held by both lists is
  // passed twice, as nothing here removes duplicates.
  for (const CSourcePathInfo& s : frame.project_app().project.sources) sources.push_back(s.full_path);
  for (const CSourcePathInfo& s : frame.project_app().all_files) sources.push_back(s.full_path);
  ClassSourceLocation request;
  GetClassSourceLocation(views_.classes(), class_id, sources, frame.include_records(), request);
  // The frame's request replaced, then message 2043 without a function.
  frame.class_source_request = true;
  frame.class_request = std::move(request);
  // The path is read from the frame's copy because request was moved from on the line before.
  if (AnalysisViews* a = views_.analysis_views()) a->RequestLogicChart(frame.class_request.resolved_path, nullptr);
}

void FrameClassHost::OpenClassView(uint32_t command) { views_.OpenClassView(command); }
kzsettings::Profile* FrameClassHost::Profile() { return &views_.frame().profile(); }

// --- the windows ------------------------------------------------------------

ClassViews::ClassViews(CMainFrame& frame, ClassModel& classes, NamespaceModel& namespaces)
    : frame_(frame), classes_(classes), namespaces_(namespaces) {
  // The host keeps a reference back to this object and reaches the frame through it, so it must
  // not be used after this object is gone.
  host = std::make_unique<FrameClassHost>(*this);
  // Placed at the front of the router, so these windows are offered a command before the handlers
  // already registered there.
  frame_.router().prepend(this);
}

// Leaving the router comes first, so no command is routed here while windows close. CloseAll must
// run in this body: the destroyed handlers capture this but have the frame as their context
// object, so Qt would not disconnect them when this object ends. Here they still find the members
// they change.
ClassViews::~ClassViews() {
  frame_.router().remove(this);
  CloseAll();
}

// Deleting the subwindow also deletes the view inside it; a view without one is deleted directly.
// The delete is immediate, so the destroyed handlers have run by the time this returns. A null
// view is ignored.
void ClassViews::Close(QWidget* view) {
  if (!view) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) delete sub;
  else delete view;
}

// The document goes last because the list, the hierarchy and the class windows were built on a
// reference to it. Closing the hierarchy runs its destroyed handler, which may already have closed
// other windows and reset the document; the null tests in Close and the repeated reset allow for
// that.
void ClassViews::CloseAll() {
  for (auto& w : contents_) Close(w.data());
  contents_.clear();
  for (auto& w : class_windows_) Close(w.data());
  class_windows_.clear();
  Close(list_);
  Close(ns_list_);
  Close(graph_);
  list_ = nullptr;
  ns_list_ = nullptr;
  graph_ = nullptr;
  doc_.reset();
}

// A value set in analysis takes precedence over the frame's own analysis views. The result can be
// null, and the callers here test it.
AnalysisViews* ClassViews::analysis_views() const { return analysis ? analysis : frame_.analysis_views(); }

// The result tells whether the view exists, not whether a window was activated. Open relies on
// this to avoid creating a second copy.
bool ClassViews::Activate(QWidget* view) {
  if (!view) return false;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) frame_.mdi()->setActiveSubWindow(sub);
  return true;
}

// Common last step for each new window. Open must store graph_ before calling this, because the
// comparison with graph_ below decides whether the minimum size applies. That size only enlarges:
// a 500 by 600 window becomes 640 by 600.
QWidget* ClassViews::Show(QWidget* view, const std::string& doc_class) {
  QMdiSubWindow* sub = frame_.add_child(view, view->windowTitle());
  sub->setProperty("docClass", QString::fromStdString(doc_class));
  // Closing then destroys the window and its view, which is what fires the destroyed handlers that
  // clear the pointers held here.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  frame_.place_new_child(sub);
  // The lists and forms open at a size that shows their columns.
  if (view != graph_) sub->resize(std::max(sub->width(), 640), std::max(sub->height(), 420));
  sub->show();
  return view;
}

// One document serves the hierarchy, the class list and the class windows, and whichever of the
// first two opens first creates it. The callbacks test list_ and graph_ when they are called, so
// either window may be closed or opened later.
void ClassViews::EnsureDoc() {
  if (doc_) return;
  doc_ = std::make_unique<CClassGraphDoc>(classes_);
  doc_->message_box = [this](const std::string& t) { host->Box(0, 0, t); };
  doc_->update_class_lists = [this] {
    if (list_) list_->OnUpdate();
    if (graph_) graph_->OnUpdate();
  };
}

// Returns the existing window when there is one, a new one otherwise, and null for an unknown
// document class or when there is nothing to show.
QWidget* ClassViews::Open(const std::string& doc_class) {
  if (doc_class == "CClassGraphDoc") {
    if (Activate(graph_)) return graph_;
    if (classes_.GetClassCount() == 0) {
      // An empty class model has two causes with different messages: no files are loaded at all,
      // or the loaded files contain no class.
      const int id = frame_.model().files().empty() ? int{kMsgNoAnalysis} : int{kMsgNoClass};
      host->Box(0x40, id, host->Text(id));
      return nullptr;
    }
    EnsureDoc();
    auto* g = new CClassGraphView(*doc_, *host);
    g->max_extent = max_extent;
    g->setWindowTitle(FromCp932(host->Text(kTextClassHierarchy)));
    graph_ = g;
    frame_.class_graph_loaded = true;
    // Runs from the view's QObject destructor, when it is no longer a usable CClassGraphView.
    // Clearing graph_ first therefore matters: closing the other windows below could otherwise
    // reach the dying view through a callback.
    QObject::connect(g, &QObject::destroyed, &frame_, [this] {
      graph_ = nullptr;
      frame_.class_graph_loaded = false;
      // Closing the hierarchy closes its class list and the windows of
      // its classes.
      Close(list_);
      for (auto& w : class_windows_) Close(w.data());
      class_windows_.clear();
      // As the last analysis window (no call graph, no call tree) it closes
      // every window but the editors' and frees the loaded analysis.
      if (!frame_.call_graph_loaded && !frame_.call_tree_loaded) {
        Close(ns_list_);
        for (auto& c : contents_) Close(c.data());
        contents_.clear();
        frame_.CloseDocumentsExcept({"CGraphTDoc", "CAnaDoc", "CIntEditorDoc", "CClassGraphDoc"});
        if (AnalysisViews* a = analysis_views()) a->FreeAnalysis();
      }
      // The next hierarchy is a new document of the classes of its time.
      doc_.reset();
    });
    // graph_ is already set, so the hierarchy escapes the minimum size. OnInitialUpdate follows
    // Show, so the view is inside its subwindow by then.
    Show(g, doc_class);
    g->OnInitialUpdate();
    return g;
  }
  if (doc_class == "CClassListDoc") {
    if (Activate(list_)) return list_;
    EnsureDoc();
    auto* l = new CClassListView(*doc_, classes_, *host);
    list_ = l;
    // The hierarchy may be closed while the list stays usable, so the pointer is tested at each
    // call. The scroll target is reset after the update.
    l->graph_changed = [this] {
      if (graph_) {
        graph_->OnUpdate();
        graph_->picture().scroll_target = {};
      }
    };
    QObject::connect(l, &QObject::destroyed, &frame_, [this] { list_ = nullptr; });
    return Show(l, doc_class);
  }
  // The namespace list works on its own model and needs no class document, so it can open without
  // the hierarchy.
  if (doc_class == "CNamespaceDoc") {
    if (Activate(ns_list_)) return ns_list_;
    if (namespaces_.GetNamespaceCount() == 0) {
      const int id = frame_.model().files().empty() ? kMsgNoAnalysis : 2284;
      host->Box(0x40, id, host->Text(id));
      return nullptr;
    }
    auto* n = new CNameSpaceView(namespaces_, *host);
    ns_list_ = n;
    n->show_contents = [this] { OpenNamespaceContents(); };
    QObject::connect(n, &QObject::destroyed, &frame_, [this] { ns_list_ = nullptr; });
    return Show(n, doc_class);
  }
  return nullptr;
}

// Needs the document, and with it an earlier hierarchy or class list. A window is identified by
// command and class together, so one class can have a summary and a usage window, but not two
// summaries. The command must lie between 32958 and 32961, because it also indexes the kinds table
// below.
QWidget* ClassViews::OpenClassView(uint32_t command) {
  if (!doc_) return nullptr;
  const uint32_t id = doc_->current_class;
  for (auto& w : class_windows_)
    if (w && w->command == command && w->class_id == id) {
      Activate(w.data());
      return w.data();
    }
  ClassWindow* w = command == 32958   ? MakeSummaryView(*doc_, classes_, *host)
                   : command == 32959 ? MakeInheritanceView(*doc_, classes_, *host)
                   : command == 32960 ? MakeUsageView(*doc_, classes_, *host)
                                      : MakeFriendView(*doc_, classes_, *host);
  if (!w) return nullptr;
  class_windows_.push_back(w);
  if (command == 32961) {
    // The friend-view flag lasts while a friend list exists.
    // Counted, not looked up: while a window is destroyed its pointers no
    // longer lead to a ClassWindow.
    frame_.friend_view_open = true;
    ++friend_views_;
    // With two friend windows open, closing one brings the count to 1 and the flag stays set;
    // closing the second brings it to 0 and clears the flag.
    QObject::connect(w, &QObject::destroyed, &frame_, [this] { frame_.friend_view_open = --friend_views_ > 0; });
  }
  static const char* kinds[] = {"CClassSummaryDoc", "CClassInheritanceDoc", "CClassUsageDoc", "CClassFriendDoc"};
  // The table follows the command order: 32960 minus 32958 is 2, which gives CClassUsageDoc.
  return Show(w, kinds[command - 32958]);
}

// Works on the namespace chosen in the list, so the list must be open. One contents window is kept
// per namespace id; asking again activates it.
QWidget* ClassViews::OpenNamespaceContents() {
  if (!ns_list_) return nullptr;
  for (auto& c : contents_)
    if (c && c->namespace_id() == ns_list_->chosen_id) {
      Activate(c.data());
      return c.data();
    }
  CNameSpaceContentsView* v = CNameSpaceContentsView::Make(namespaces_, ns_list_->chosen_id, ns_list_->chosen_name, *host);
  if (!v) return nullptr;
  contents_.push_back(v);
  return Show(v, "CNameSpaceContentsDoc");
}

QWidget* ClassViews::ActiveView() const {
  QMdiSubWindow* sub = frame_.mdi()->activeSubWindow();
  if (!sub) {
    // With no active subwindow, the last entry in activation order is the one used most recently,
    // so commands still have a target.
    const QList<QMdiSubWindow*> all = frame_.mdi()->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!all.isEmpty()) sub = all.back();
  }
  return sub ? sub->widget() : nullptr;
}

// Claims a command only if the active view is one of the windows held here and handles that id;
// false lets the router try the next handler.
bool ClassViews::on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) {
  QWidget* active = ActiveView();
  if (!active) return false;
  const bool is_graph = graph_ && active == graph_ && CClassGraphView::HandlesCommand(id);
  const bool is_list = list_ && active == list_ && (id == 33046 || (id >= 57607 && id <= 57609));
  const bool is_ns = ns_list_ && active == ns_list_ && (id == 33001 || id == 33002);
  CNameSpaceContentsView* contents = nullptr;
  for (auto& c : contents_)
    if (c && active == c.data()) contents = c.data();
  const bool is_contents = contents && id >= 57607 && id <= 57609;
  if (!is_graph && !is_list && !is_ns && !is_contents) return false;
  if (code == kzui::kCnCommand) {
    // With info given this is only a query whether a handler exists, so nothing may be executed.
    if (info) {
      info->found = true;
      return true;
    }
    if (is_graph) return graph_->OnCommand(id);
    if (is_ns) return ns_list_->OnCommand(id);
    if (is_list && id == 33046) return list_->OnCommand(id);
    // The hierarchy, the namespace list and 33046 have returned by now. What remains is 57607 to
    // 57609 for the class list or a contents window, so contents is not null whenever is_list is
    // false.
    kzprint::PrintRequest request;
    request.english = !host->Japanese();
    if (id == 57609) {
      // The preview window over the printed pages (its print button prints them).
      frame_.printing = true;
      kzprint::print_previews().run(active->window(), request, [this, is_list, contents](kzprint::PrintSurface& s) {
        if (is_list) list_->Print(s);
        else contents->Print(s);
      });
      frame_.printing = false;
      return true;
    }
    // 57608 prints without the dialog. A cancelled dialog still returns true, since the command
    // was handled and must not travel on.
    if (id != 57608 && !kzprint::print_dialogs().run(active->window(), request, nullptr)) return true;
    std::unique_ptr<kzprint::PrinterSurface> printer = kzprint::PrinterSurface::default_printer();
    if (printer) {
      frame_.printing = true;
      if (is_list) list_->Print(*printer);
      else contents->Print(*printer);
      frame_.printing = false;
    }
    return true;
  }
  if (code == kzui::kCnUpdateCommandUi) {
    auto* ui = static_cast<kzui::CmdUI*>(extra);
    if (!ui) return true;
    if (is_graph) {
      const CClassGraphView::CmdState s = graph_->UpdateCommand(id);
      ui->enable(s.enabled);
      ui->set_check(s.checked ? 1 : 0);
    } else if (is_ns && id == 33002) {
      // 33002 needs a selected namespace; the other ids that reach the last branch stay enabled.
      ui->enable(!ns_list_->list().selectedItems().isEmpty());
    } else {
      ui->enable(true);
    }
    return true;
  }
  return false;
}

}  // namespace kzanalyser
