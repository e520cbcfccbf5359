// chkview's main frame: bars, status panes, layout and placement kept in
// the profile, the command table with its enable rules, drops, the close
// sequence, and the File and project commands.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "kzanalyser/resize_bar.h"
#include "kzchk/chkopt.h"
#include "kzchk/import.h"
#include "kzchk/optfiles.h"
#include "kzchk/prjops.h"
#include "kzchkui/exted_dialog.h"
#include "kzchkui/frame.h"
#include "kzchkui/frame_extras.h"
#include "kzchkui/frame_rules.h"
#include "kzchkui/log_window.h"
#include "kzchkui/msg_list_view.h"
#include "kzchkui/option_dialogs.h"
#include "kzsettings/profile.h"
#include "kzsettings/recent.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzui/lockkeys.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {
// Set by the constructor and cleared by the destructor, so main_frame() returns null while no
// frame exists.
CMainFrame* g_frame = nullptr;

// Combines one button set with at most one icon bit. Button values other than yes_no and ok_cancel
// give a plain OK box, and an icon outside the four cases adds nothing.
uint32_t box_type(kzchk::BoxIcon icon, kzchk::BoxButtons buttons) {
  uint32_t t = buttons == kzchk::BoxButtons::yes_no      ? kzui::kMbYesNo
               : buttons == kzchk::BoxButtons::ok_cancel ? kzui::kMbOkCancel
                                                         : kzui::kMbOk;
  switch (icon) {
    case kzchk::BoxIcon::information: t |= kzui::kMbIconInformation; break;
    case kzchk::BoxIcon::exclamation: t |= kzui::kMbIconExclamation; break;
    case kzchk::BoxIcon::question: t |= kzui::kMbIconQuestion; break;
    case kzchk::BoxIcon::stop: t |= kzui::kMbIconStop; break;
    default: break;
  }
  return t;
}

// A path with a backslash anywhere counts as already converted, and an empty one stays empty.
// "C:\a.c" passes unchanged, while "/home/a.c" goes through from_native.
std::string windows_path(const QString& p) {
  const std::string s = p.toStdString();
  return s.find('\\') != std::string::npos || s.empty() ? s : kzsys::from_native(s);
}

}  // namespace

CMainFrame* main_frame() { return g_frame; }

// Sets up what needs no widgets; Create() builds the rest and has to run before the bars, the
// project pages or the commands are used. User commands go through the router to the handlers of
// BuildCommands, runs go on to jobs_, and the pump timer brings their results back. A bar without
// a saved view state starts visible.
CMainFrame::CMainFrame(kzchk::CheckerApp& app, kzsettings::Profile& profile, FrameSeams seams)
    : app_(app), profile_(profile), seams_(std::move(seams)) {
  g_frame = this;
  setObjectName("chkview");
  jobs_ = std::make_unique<kzchk::Jobs>(app_, calls_, *this);
  view_state_[0] = profile_.get_int("Window", "PrjBarViewState", 1);
  view_state_[1] = profile_.get_int("Window", "MsgBarViewState", 1);
  view_state_[2] = profile_.get_int("Window", "LogBarViewState", 1);
  app_.import_prj_name.clear();
  recent_ = std::make_unique<kzsettings::RecentFileList>(0, "Recent File List", "File%d", kRecentFiles, 30);
  recent_->ReadList(profile_);
  // Help() calls this seam without a test, so it gets a default here.
  if (!seams_.help) seams_.help = [](const HelpCall&) { kzui::show_help(0); };
  InstallProjectCommands();
}

// Fills just the seams that are still empty, so a handler passed to the constructor wins. The
// lambdas keep a pointer to the frame and must not be called after it is gone.
void CMainFrame::InstallProjectCommands() {
  // The core's operations serve the seams another part has not taken.
  if (!seams_.add_files_to_project)
    seams_.add_files_to_project = [this] {
      kzchk::AddFilesToProject(app_);
      AfterMembersChanged();
    };
  if (!seams_.rename_project)
    seams_.rename_project = [this] {
      kzchk::RenameProject(app_);
      if (app_.prj_open) setWindowTitle(T(57344) + " - [" + QString::fromStdString(app_.prj_name) + "]");
    };
  if (!seams_.update_project)
    seams_.update_project = [this] {
      kzui::WaitCursor wait;
      kzchk::UpdateProject(app_);
    };
  if (!seams_.import_ide_project)
    seams_.import_ide_project = [this](const std::string& path) {
      kzui::WaitCursor wait;
      kzchk::ImportDadurizevProjectFile(app_, path);
      AfterMembersChanged();
    };
  if (!seams_.open_message_file)
    seams_.open_message_file = [this](const std::string& path) {
      kzchk::OpenMessageFile(app_, path);
      // A newly opened file starts unfiltered, so the mode goes back to 0 and the old selection is
      // dropped.
      view_mode_ = 0;
      FillMessageView(true);
    };
  if (!seams_.external_editor_settings)
    seams_.external_editor_settings = [this] { kzchk::ExternalEditorSettings(app_); };
  // The convert hook serves as the sign that the project operations are already installed in the
  // application object.
  if (!app_.convert_older_project) kzchk::InstallProjectOperations(app_);
  InstallOptionDialogs(seams_, app_, *this);
}

// Brings pages and title in line after files were added or imported. It also serves a failed
// import: with prj_open at 0 it restores the plain title and leaves the pages alone.
void CMainFrame::AfterMembersChanged() {
  if (!app_.prj_open) {
    setWindowTitle(T(57344));
    return;
  }
  prj_frame_->LoadFileLists();
  prj_frame_->BuildDeclarationTree();
  setWindowTitle(T(57344) + " - [" + QString::fromStdString(app_.prj_name) + "]");
}

// The application object is told to forget this frame, since it would otherwise keep calling a
// destroyed window.
CMainFrame::~CMainFrame() {
  if (g_frame == this) g_frame = nullptr;
  app_.set_ui(nullptr);
}

// The order matters. Bars and docks must exist before load_bar_state can place them, BuildCommands
// needs the docks and prj_frame_, and the application gets this frame as its UI after all of that
// is in place.
bool CMainFrame::Create() {
  setWindowTitle(T(57344));
  // The placement the application chooses, 8 pixels wider.
  resize(1000 + 8, 700);
  active_bar_ = 0;
  set_tab_mode(false);
  BuildMenus();

  // Toolbars in their order: main, target, second, bottom.
  auto tools = [&](uint32_t id, int title, Qt::ToolBarArea area, std::vector<uint32_t> buttons) {
    QToolBar* t = add_toolbar(id, T(title), area);
    t->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (uint32_t b : buttons) {
      // An id of 0 stands for a separator.
      if (b == 0) {
        t->addSeparator();
        continue;
      }
      QString text = T(static_cast<int>(b));
      // Turns a menu text into a button text. The bracketed mnemonic has to go first:
      // "Open(&O)..." becomes "Open", whereas removing the ampersand first would leave "Open(O)".
      text.remove(QRegularExpression("\\(&.\\)"));
      text.remove('&');
      if (text.endsWith("...")) text.chop(3);
      QAction* a = commands().add_tool_button(t, b, text);
      a->setIcon(ToolbarImage(b));
    }
    return t;
  };
  QToolBar* main_bar = tools(kMainToolBarId, 65266, Qt::TopToolBarArea, {32864, 32865, 0, 57600, 57601, 0, 32802, 32808});
  QToolBar* target_bar = add_toolbar(kTargetBarId, T(65113), Qt::TopToolBarArea);
  target_bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  target_ = new QComboBox(target_bar);
  target_->setObjectName(QString::number(kTargetListId));
  kzui::set_control_id(target_, kTargetListId);
  QFont f(T(65139));
  f.setPointSize(9);
  target_->setFont(f);
  for (int id : {65319, 65354, 65322}) target_->addItem(T(id));
  {
    // The minimum width is measured on this one text without its blanks, plus 40 pixels.
    const QString widest = T(65354);
    target_->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QString(widest).remove(' ')) + 40);
  }
  target_bar->addWidget(target_);
  const int initial = app_.ReadIntProjectOrProfile("Options", "Target", 0);
  // A stored target outside 0 to 2 falls back to 0, the first entry of the list.
  target_->setCurrentIndex(initial >= 0 && initial <= 2 ? initial : 0);
  // Shown and current target start out equal, so TargetIdle skips its work until the target
  // changes; the empty compiler_help_file still makes its first pass run through.
  target_shown_ = target_->currentIndex();
  app_.current_target = target_shown_;
  // activated fires on a choice by the user and not on setCurrentIndex, so TargetIdle can move the
  // list without writing the setting back.
  QObject::connect(target_, &QComboBox::activated, this, [this](int i) { TargetSelected(i); });
  QToolBar* second = tools(kSecondToolBarId, 65142, Qt::TopToolBarArea,
                           {32800, 32801, 32803, 32804, 0, 32806, 32807, 32809, 32810, 0, 32911});
  tools(kBottomToolBarId, 65172, Qt::BottomToolBarArea, {32905, 32906, 32907, 0, 32845, 0, 32805});
  // The second toolbar right of the main one.
  removeToolBar(second);
  insertToolBar(target_bar, second);
  // removeToolBar hides the bar, and inserting it again does not show it.
  second->show();
  (void)main_bar;

  // The docking bars: message, project, log.
  auto content = [&](QWidget* w, uint32_t id) {
    w->setObjectName(QString::number(id));
    kzui::set_control_id(w, static_cast<int>(id));
    return w;
  };
  // The message list view in its frame; its clicks set the message the
  // help and filter commands work on.
  auto* messages = new CMsgFrame(app_);
  CMsgListView* view = messages->view();
  // A negative row means that nothing is selected and clears the code. The enable rules for filter
  // and help test selected_message, so both members are set together.
  view->selected = [this](int row) {
    selected_code = row >= 0 ? app_.messages.rows()[static_cast<size_t>(row)].code : std::string();
    selected_message = app_.messages.selected_number();
  };
  view->context_menu = [this](int submenu, const QPoint& global) {
    RunCommandMenu(CMsgListView::MenuCommands(submenu), global);
  };
  msg_view_ = content(messages, kMsgFrameId);
  // The dock is created without content; the CResizeBar below receives the content widget together
  // with the dock.
  QDockWidget* mdock = add_dock(kMsgBarId, T(65269), nullptr, Qt::BottomDockWidgetArea);
  prj_frame_ = new CPrjFrame(app_, seams_);
  QDockWidget* pdock = add_dock(kPrjBarId, T(65295), nullptr, Qt::LeftDockWidgetArea);
  log_ = new CLogFrame(app_);
  log_->setObjectName(QString::number(kLogFrameId));
  log_->context_menu = [this](int submenu, const QPoint& global) { RunLogMenu(submenu, global); };
  QDockWidget* ldock = add_dock(kLogBarId, T(65114), nullptr, Qt::BottomDockWidgetArea);
  pdock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  mdock->setAllowedAreas(Qt::BottomDockWidgetArea);
  ldock->setAllowedAreas(Qt::BottomDockWidgetArea);
  bars_[0] = new kzanalyser::CResizeBar(*this, *pdock, prj_frame_, profile_, "PrjBarSize", "Window");
  bars_[1] = new kzanalyser::CResizeBar(*this, *mdock, msg_view_, profile_, "MsgBarSize", "Window");
  bars_[2] = new kzanalyser::CResizeBar(*this, *ldock, log_, profile_, "LogBarSize", "Window");
  for (int i = 0; i < 3; ++i) {
    // The three docking bars have consecutive ids, so index i belongs to id kPrjBarId + i: 0
    // project, 1 message, 2 log. bars_, view_state_, docked_ and floating_ share this indexing.
    const uint32_t id = kPrjBarId + static_cast<uint32_t>(i);
    bars_[i]->activated = [this, id] { SetActiveBar(id); };
    // Lets eventFilter see presses on the docks and their activation, which is how a floating bar
    // becomes the active one.
    dock(id)->installEventFilter(this);
    dock(id)->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    floating_[i] = new CFloatingFrame(*this, *dock(id), id);
  }
  // The log bar in its own row below the message bar.
  splitDockWidget(mdock, ldock, Qt::Vertical);

  // Later code addresses the panes by position: 1 is the cursor position, 2 CAP and 3 NUM.
  set_status_panes({{0, 0}, {32834, 14}, {kzui::kPaneCaps, 4}, {kzui::kPaneNum, 4}});
  set_pane_text(1, QString());
  setAcceptDrops(true);

  kzui::ProfileBarStateStore store(profile_, "ToolBar\\TB", "State");
  load_bar_state(store);
  for (int i = 0; i < 3; ++i) {
    QDockWidget* d = dock(kPrjBarId + static_cast<uint32_t>(i));
    // Comes after load_bar_state on purpose: the saved view state decides whether the bar shows,
    // whatever the restored layout said.
    d->setVisible(view_state_[i] != 0);
    docked_[i] = !d->isFloating();
    // Without an allowed area a floating bar cannot be docked by dragging; DockOrFloat gives the
    // areas back.
    if (d->isFloating()) d->setAllowedAreas(Qt::NoDockWidgetArea);
    bars_[i]->RefitDocked();
  }
  BuildCommands();
  app_.set_ui(this);
  // From here on the enable rules run at idle, so everything they read has to exist by now.
  commands().start_idle_updates(this);
  // The target bar follows at idle, with the toolbars.
  auto* idle = new QTimer(this);
  idle->setInterval(250);
  QObject::connect(idle, &QTimer::timeout, this, [this] {
    TargetIdle();
    UpdateCursorPane();
  });
  idle->start();
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) ApplicationActivated();
  });
  // Runs only while there is work: a run command starts it, and it stops itself at the first tick
  // that finds the jobs idle.
  pump_ = new QTimer(this);
  pump_->setInterval(50);
  QObject::connect(pump_, &QTimer::timeout, this, [this] {
    // Pending calls are delivered before the busy test, so what a job queued before that tick is
    // handled ahead of the clean-up.
    calls_.Pump();
    FillMessageView();
    if (!jobs_->Busy()) {
      jobs_->Reap();
      // Updating the members comes before reloading the lists, which would otherwise show the
      // project without the new headers.
      if (jobs_->TakeHeaderUpdate()) {
        kzui::WaitCursor wait;
        jobs_->UpdateHeaderMembers();
        prj_frame_->LoadFileLists();
      }
      pump_->stop();
    }
  });
  return true;
}

// The same number names a menu or command and its text, so a new entry needs a string of that id.
// The title number also becomes the menu's object name, and 0 in a list makes a separator.
void CMainFrame::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [&](int title, std::vector<uint32_t> ids) {
    QMenu* m = bar->addMenu(T(title));
    m->setObjectName(QString::number(title));
    for (uint32_t id : ids) {
      if (id == 0) m->addSeparator();
      else commands().add_menu_item(m, id, T(static_cast<int>(id)));
    }
    return m;
  };
  QMenu* file = menu(900, {32864, 32865, 32855, 0, 57600, 57601, 0, 32875, 32805, 0, 32847, 32850, 32851, 32844, 0,
                           57607, 0, 57616, 0, 57665});
  // The recent files are rebuilt each time the menu opens, so changes made since the last opening
  // show up.
  QObject::connect(file, &QMenu::aboutToShow, this, [this, file] { UpdateRecentMenu(file); });
  menu(902, {32898, 32888, 32885, 0, 32858, 32842, 32839, 0, 59501, 59502, 59500, 59503, 0, 32905, 32906, 32907});
  menu(903, {32862, 32868, 32867, 0, 32802, 32808, 0, 32909});
  menu(904, {32800, 32801, 32803, 32804, 0, 32806, 32807, 32809, 32810, 0, 32911});
  menu(905, {32887, 32910});
  menu(906, {57650, 57651, 57652});
  menu(907, {32845, 0, 10, 57664});
}

// Looks at the worker, check and compile flags. A header run is not covered; TargetIdle tests that
// flag in addition.
bool CMainFrame::NotRunning() const {
  const kzchk::JobFlags f = jobs_->Flags();
  return !f.worker && !f.check_running && !f.compile_running;
}

// The id must be one of the three docking bars, as the index is not checked here; resize_bar
// returns null for other ids.
bool CMainFrame::view_state(uint32_t bar) const { return view_state_[bar - kPrjBarId] != 0; }

kzanalyser::CResizeBar* CMainFrame::resize_bar(uint32_t id) const {
  return DockingBar(id) ? bars_[id - kPrjBarId] : nullptr;
}

// Gives each command a handler and, where needed, an update rule. Menus, toolbars and Command()
// all draw on the same rules, so a condition belongs here and not in the place that shows the
// command.
void CMainFrame::BuildCommands() {
  kzui::CommandMap& c = own_commands();
  // The project bar's frame takes its commands first, the message list
  // while it is the active view before it.
  router().prepend(&prj_frame_->commands());
  // Prepended last and therefore asked first, ahead of the project frame.
  router().prepend(&msg_list_target_);
  for (uint32_t id : {57602u, 57603u, 57604u}) {
    // An empty handler with a disabling rule: the three commands show greyed when the message
    // list's map answers for them.
    msg_list_commands_.on(id, [] {});
    msg_list_commands_.on_update(id, [](kzui::CmdUI& ui) { ui.enable(false); });
  }
  auto when = [&c](uint32_t id, std::function<bool()> rule) {
    // The rule is copied into the update handler, because the parameter is gone once this helper
    // returns.
    c.on_update(id, [rule](kzui::CmdUI& ui) { ui.enable(rule()); });
  };
  // Bars.
  const std::pair<uint32_t, uint32_t> views[] = {{32898, kPrjBarId}, {32888, kMsgBarId}, {32885, kLogBarId}};
  for (auto [cmd, bar] : views) {
    // Remembers the new state, so it is what the next start shows.
    c.on(cmd, [this, bar] { ShowBar(bar, true); });
    c.on_update(cmd, [this, bar](kzui::CmdUI& ui) { ui.set_check(dock(bar)->isVisible() ? 1 : 0); });
  }
  for (uint32_t id = kSecondToolBarId; id <= kBottomToolBarId; ++id) {
    c.on(id, [this, id] { toolbar(id)->setVisible(!toolbar(id)->isVisible()); });
    c.on_update(id, [this, id](kzui::CmdUI& ui) { ui.set_check(toolbar(id)->isVisible() ? 1 : 0); });
  }
  for (uint32_t id = kPrjBarId; id <= kLogBarId; ++id) {
    // Toggles the bar without touching view_state_. The change lasts for the session, and the
    // value written at close stays what it was.
    c.on(id, [this, id] { ShowBar(id, false); });
    c.on_update(id, [this, id](kzui::CmdUI& ui) { ui.set_check(dock(id)->isVisible() ? 1 : 0); });
  }
  const std::pair<uint32_t, uint32_t> docks[] = {{32858, kPrjBarId}, {32842, kMsgBarId}, {32839, kLogBarId}};
  for (auto [cmd, bar] : docks) {
    c.on(cmd, [this, bar] { DockOrFloat(bar); });
    c.on_update(cmd, [this, bar](kzui::CmdUI& ui) {
      QDockWidget* d = dock(bar);
      // A hidden bar can be neither docked nor floated from the menu. The check mark means docked.
      ui.enable(d->isVisible());
      ui.set_check(d->isFloating() ? 0 : 1);
      // The first update clears the flag, so a message bar that starts out floating gets this one
      // extra repaint and no more.
      if (bar == kMsgBarId) {
        if (d->isFloating() && msg_first_float_) msg_view_->update();
        msg_first_float_ = false;
      }
    });
  }
  // Log.
  c.on(32875, [this] {
    kzui::FileDialogRequest r;
    r.open = false;
    r.default_ext = "log";
    r.file_name = "*.log";
    r.filter = T(65168);
    kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
    if (!res.ok || res.paths.isEmpty()) return;
    // Through a temporary and a rename: a failed write keeps an earlier
    // file of that name whole.
    std::string text;
    for (const std::string& l : app_.log.lines()) text += l + "\n";
    if (!kzsys::write_file_atomic(kzchk::native(windows_path(res.paths[0])), text, false))
      kzui::message_box(T(65165), T(57344), kzui::kMbOk | kzui::kMbIconExclamation, this);
  });
  c.on(32805, [this] { ClearLog(); });
  // The flag is set by Log() and cleared by ClearLog(), so saving and clearing the log are offered
  // just while it has output.
  when(32875, [this] { return log_has_output_; });
  when(32805, [this] { return log_has_output_; });
  // Message files and views.
  c.on(32847, [this] {
    kzui::FileDialogRequest r;
    r.default_ext = "cmg";
    r.file_name = "*.cmg";
    r.filter = T(65169);
    kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
    if (!res.ok || res.paths.isEmpty()) return;
    // Remembered as the target of the save command, which then writes without asking for a name.
    message_file_ = windows_path(res.paths[0]);
    OpenMessageFile(message_file_);
  });
  c.on(32850, [this] {
    // Without a remembered name, saving turns into saving under a new name.
    if (message_file_.empty()) SaveMessagesAs();
    else jobs_->SaveMessages(message_file_);
  });
  c.on(32851, [this] { SaveMessagesAs(); });
  c.on(32844, [this] {
    // The question has to come before ClearMessages, which drops the list that would be saved. It
    // is asked when the messages have no file name yet.
    if (message_file_.empty() &&
        kzui::message_box(T(65309), T(57344), kzui::kMbYesNo | kzui::kMbIconQuestion, this) == kzui::kIdYes)
      SaveMessagesAs();
    jobs_->ClearMessages();
    message_file_.clear();
    view_mode_ = 0;
    FillMessageView(true);
  });
  when(32847, [this] { return !jobs_->Busy(); });
  for (uint32_t id : {32850u, 32851u, 32844u}) when(id, [this] { return !jobs_->Busy() && app_.messages.has_items(); });
  c.on(32905, [this] { ShowMessages(0); });
  c.on(32906, [this] { ShowMessages(1); });
  c.on(32907, [this] { ShowMessages(2); });
  // Showing all messages is pointless when they are already shown, so the command is off in mode
  // 0.
  when(32905, [this] { return NotRunning() && view_mode_ != 0; });
  when(32906, [this] {
    return NotRunning() && app_.messages.has_items() && selected_message != 0 && view_mode_ != 1;
  });
  // No test of view_mode_ here: after one message is hidden, another can be selected and hidden as
  // well.
  when(32907, [this] { return NotRunning() && app_.messages.has_items() && selected_message != 0; });
  c.on(32845, [this] { MessageHelp(selected_message, selected_code); });
  when(32845, [this] { return NotRunning() && app_.messages.has_items() && selected_message != 0; });
  // Option dialogs.
  auto seam = [&](uint32_t id, std::function<void()>& f, std::function<bool()> rule) {
    // Holds a reference to the seam, not a copy, so a handler assigned later is picked up. This
    // needs f to be a member of seams_; a reference to a local variable would dangle.
    c.on(id, [&f] {
      if (f) f();
    });
    c.on_update(id, [&f, rule](kzui::CmdUI& ui) { ui.enable(f && rule()); });
  };
  // Options can be edited without a project as long as a source view is active.
  auto options_rule = [this] { return NotRunning() && (app_.prj_open || jobs_->source_view_active); };
  seam(32887, seams_.customize, [] { return true; });
  seam(32802, seams_.checker_options, options_rule);
  seam(32808, seams_.compiler_options, options_rule);
  seam(32909, seams_.include_env, [] { return true; });
  seam(32910, seams_.external_editor_settings, [] { return true; });
  // Projects.
  c.on(32864, [this] { NewProject(); });
  c.on(32865, [this] { OpenProjectCommand(); });
  c.on(32855, [this] { CloseProjectCommand(); });
  when(32855, [this] { return app_.prj_open != 0; });
  seam(32867, seams_.rename_project, [this] { return app_.prj_open != 0; });
  seam(32868, seams_.update_project, [this] { return app_.prj_open != 0; });
  seam(32862, seams_.add_files_to_project, [this] { return app_.prj_open != 0; });
  // Does nothing by itself: 32834 is also the id of the status pane whose text UpdateCursorPane
  // sets.
  c.on(32834, [] {});
  when(32834, [] { return true; });
  // Runs.
  for (int id : {32800, 32801, 32803, 32804, 32806, 32807, 32809, 32810, 32911}) {
    c.on(static_cast<uint32_t>(id), [this, id] {
      jobs_->Run(id);
      // Without the timer neither the queued calls nor the end of the run would be handled.
      pump_->start();
    });
    c.on_update(static_cast<uint32_t>(id), [this, id](kzui::CmdUI& ui) {
      // One query supplies both the enabled and the pressed state of a run button.
      const kzchk::CommandState st = jobs_->Update(id);
      ui.enable(st.enabled);
      ui.set_check(st.pressed ? 1 : 0);
    });
  }
  // File and window.
  c.on(57600, [this] {
    if (seams_.external_editor_in_use && seams_.external_editor_in_use()) seams_.run_external_editor("", 0);
    else if (seams_.new_document) seams_.new_document();
  });
  when(57600, [this] { return (seams_.external_editor_in_use && seams_.external_editor_in_use()) || seams_.new_document; });
  c.on(57601, [this] {
    kzui::FileDialogRequest r;
    r.multi_select = true;
    r.filter = T(65171);
    kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
    if (!res.ok) return;
    // Several files may be chosen; each goes through OpenDocument, which picks the external or the
    // built-in editor.
    for (const QString& p : res.paths) OpenDocument("file", windows_path(p));
  });
  when(57601, [this] { return (seams_.external_editor_in_use && seams_.external_editor_in_use()) || seams_.open_document; });
  // The recent files: an empty list shows its placeholder disabled; the
  // entries are greyed while the external editor is in use.
  for (int i = 0; i < kRecentFiles; ++i) {
    const uint32_t id = kFirstRecentFile + static_cast<uint32_t>(i);
    c.on(id, [this, i] { OpenRecentFile(i); });
    // The list is evaluated again at each update. An index past its end is disabled, and with an
    // empty list index 0 is the placeholder, which carries false.
    when(id, [this, i] {
      const auto items = RecentMenuItems();
      return static_cast<size_t>(i) < items.size() && items[static_cast<size_t>(i)].second;
    });
  }
  // Print and preview go on to the message list view (a probe's stand-in
  // for printing first, when it sets one).
  auto msg_frame = [this] { return dynamic_cast<CMsgFrame*>(msg_view_); };
  for (uint32_t id : {57607u, 57609u}) {
    c.on(id, [this, msg_frame, id] {
      // Printing prefers the seam when one is set, while 57609 goes straight to the view.
      if (id == 57607 && seams_.print_messages) seams_.print_messages();
      else if (CMsgFrame* f = msg_frame()) f->view()->Command(id);
    });
    when(id, [this, msg_frame, id] {
      return (msg_frame() || (id == 57607 && seams_.print_messages)) && !jobs_->Busy() && app_.messages.has_items() &&
             NotRunning();
    });
  }
  // The windows are arranged around the message list's window, which
  // keeps its place; without a message list nothing moves.
  for (uint32_t id : {57650u, 57651u, 57652u})
    c.on(id, [this, id, msg_frame] {
      QMdiSubWindow* keep = seams_.message_list_child ? seams_.message_list_child() : nullptr;
      if (keep || msg_frame()) ArrangeChildWindows(*mdi(), id, keep);
    });
  // Goes through closeEvent, so a running job refuses this way of leaving too.
  c.on(57665, [this] { close(); });
  c.on(57664, [this] {
    kzui::message_box(T(57344) + "\nchkview 50.10", T(57664).remove('&').remove("..."), kzui::kMbOk, this);
  });
  c.on(10, [this] {
    CTipDialog tip(profile_, app_.tool_root, app_.japanese_resources, this);
    kzui::run_modal(&tip);
  });
}

kzui::CmdUI CMainFrame::Query(uint32_t id) { return router().query(id); }

// Asks the rule again at the moment of use: a button or menu drawn earlier may be out of date. A
// disabled command returns false and its handler does not run.
bool CMainFrame::Command(uint32_t id) {
  if (!Query(id).enabled()) return false;
  return router().execute(id);
}

// --- bars --------------------------------------------------------------------------

void CMainFrame::ShowBar(uint32_t id, bool remember) {
  QDockWidget* d = dock(id);
  const int i = static_cast<int>(id - kPrjBarId);
  if (d->isVisible()) {
    d->hide();
    // Hiding the active bar hands the focus to the active child window, or to the frame when there
    // is none.
    if (active_bar_ == id) SetActiveBar(0);
    if (remember) view_state_[i] = 0;
  } else {
    // Shown before it is refitted and made active, because a hidden widget cannot take the focus.
    d->show();
    bars_[i]->RefitDocked();
    SetActiveBar(id);
    if (remember) view_state_[i] = 1;
  }
}

void CMainFrame::DockOrFloat(uint32_t id) {
  QDockWidget* d = dock(id);
  kzanalyser::CResizeBar* bar = resize_bar(id);
  if (d->isFloating()) {
    // The allowed areas were emptied when the bar was floated, so they are restored before it is
    // docked. The project bar goes to the left, the others to the bottom.
    d->setAllowedAreas(id == kPrjBarId ? Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
    d->setFloating(false);
    addDockWidget(id == kPrjBarId ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea, d);
    bar->RefitDocked();
    SetActiveBar(id);
  } else {
    // Floated by the command, docked again only by it.
    bar->ToggleDocking(1);
    // Set after the bar has floated, so that dragging cannot dock it again.
    d->setAllowedAreas(Qt::NoDockWidgetArea);
  }
}

// Works by id or by widget. With a widget the given id is ignored and the bar containing it is
// looked up; if none does, the widget's window is raised and the active bar stays as it is. Id 0
// means no bar.
void CMainFrame::SetActiveBar(uint32_t bar, QWidget* w) {
  if (w) {
    bar = 0;
    for (uint32_t id = kPrjBarId; id <= kLogBarId; ++id)
      if (dock(id)->isAncestorOf(w)) bar = id;
    if (bar == 0) {
      w->window()->raise();
      return;
    }
  }
  active_bar_ = bar;
  if (bar != 0) {
    // The focus goes to the inner widget that takes the keys: the current project page, the
    // message view or the log's list.
    QWidget* content = bar == kPrjBarId ? static_cast<QWidget*>(prj_frame_->page(prj_frame_->current_page()))
                       : bar == kMsgBarId ? msg_view_
                                          : static_cast<QWidget*>(log_->list());
    content->setFocus();
    return;
  }
  QMdiSubWindow* child = mdi()->activeSubWindow();
  if (child) {
    // A child that already holds the focus keeps it, so the cursor does not jump to another widget
    // inside it.
    if (!child->isAncestorOf(QApplication::focusWidget())) child->widget()->setFocus();
  } else {
    setFocus();
  }
}

void CMainFrame::SaveBarLists() {
  // The dock sides' bar lists, each without trailing breaks and hidden bars.
  const uint32_t bars[] = {kSecondToolBarId, kMainToolBarId, kTargetBarId, kBottomToolBarId,
                           kPrjBarId,        kMsgBarId,      kLogBarId};
  constexpr uint32_t kSides[] = {0xE81B, 0xE81C, 0xE81D, 0xE81E};  // top, left, right, bottom
  std::vector<std::pair<QRect, uint32_t>> side[4];
  for (uint32_t id : bars) {
    // Stays -1 for a floating bar, which therefore appears in none of the four lists.
    int s = -1;
    QWidget* w = nullptr;
    if (QDockWidget* d = dock(id)) {
      w = d;
      if (!d->isFloating()) {
        const Qt::DockWidgetArea a = dockWidgetArea(d);
        s = a == Qt::TopDockWidgetArea ? 0 : a == Qt::LeftDockWidgetArea ? 1 : a == Qt::RightDockWidgetArea ? 2 : 3;
      }
    } else if (QToolBar* t = toolbar(id)) {
      w = t;
      if (!t->isFloating()) s = toolBarArea(t) == Qt::BottomToolBarArea ? 3 : 0;
    }
    // Hidden bars carry the extra bit 0x10000 in the list handed to TrimBarList; visible ones keep
    // the plain id.
    if (s >= 0) side[s].push_back({w->geometry(), w->isVisible() ? id : id | 0x10000});
  }
  int n = 0;
  for (int s = 0; s < 4; ++s) {
    // On the left and right sides the rows are columns, so x is compared before y; at top and
    // bottom y comes first.
    const bool vertical = s == 1 || s == 2;
    auto& v = side[s];
    std::sort(v.begin(), v.end(), [vertical](const auto& a, const auto& b) {
      const int ra = vertical ? a.first.x() : a.first.y(), rb = vertical ? b.first.x() : b.first.y();
      return ra != rb ? ra < rb : (vertical ? a.first.y() < b.first.y() : a.first.x() < b.first.x());
    });
    std::vector<uint32_t> list;
    int row = -1000000;
    for (const auto& [r, id] : v) {
      const int at = vertical ? r.x() : r.y();
      // A 0 separates rows. Bars A and B at y 0 and C at y 30 give A, B, 0, C.
      if (!list.empty() && at != row) list.push_back(0);
      row = at;
      list.push_back(id);
    }
    // Must come before the count is written, since trimming can shorten the list.
    TrimBarList(list);
    const std::string sec = "ToolBar\\TB-Bar" + std::to_string(n++);
    profile_.write_int(sec, "BarID", static_cast<int32_t>(kSides[s]));
    profile_.write_int(sec, "Bars", static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
      profile_.write_int(sec, "Bar#" + std::to_string(i), static_cast<int32_t>(list[i]));
  }
  // An empty side still writes its section with a count of 0, so n is 4 here.
  profile_.write_int("ToolBar\\TB-Summary", "Bars", n);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // While an activation is pending the filter sits on the whole application, and true from
  // PreTranslate swallows the event before any widget gets it.
  if (activation_click_ && PreTranslate(event)) return true;
  // A floating bar pressed or activated becomes the active bar.
  if (event->type() == QEvent::NonClientAreaMouseButtonPress || event->type() == QEvent::WindowActivate ||
      event->type() == QEvent::MouseButtonPress) {
    for (uint32_t id = kPrjBarId; id <= kLogBarId; ++id)
      if (watched == dock(id) && dock(id)->isFloating() && active_bar_ != id) {
        // Sets the member directly and leaves the focus alone, because the press that led here is
        // still on its way to the bar.
        active_bar_ = id;
        break;
      }
  }
  return kzui::MainFrame::eventFilter(watched, event);
}

// --- placement and close -----------------------------------------------------------------

bool CMainFrame::RestoreWindowPlacement() {
  Placement p;
  const std::string text = profile_.get_string("Window", "MainWindowPos", "");
  // False means that no position was usable and the window has not been shown, so showing it is
  // left to the caller.
  if (text.empty() || !ParsePlacement(text, p)) return false;
  // Right and bottom lie just past the window: left 10 and right 810 give a width of 800. An empty
  // rectangle is skipped and the present size stays.
  if (p.right > p.left && p.bottom > p.top) setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
  // Show values 2 and 6 mean minimized and 3 maximized; anything else shows the window normally.
  if (p.show == 2 || p.show == 6) showMinimized();
  else if (p.show == 3) showMaximized();
  else show();
  return true;
}

// Runs once per frame, as the flag turns a second close event into a plain return. Layout,
// placement and recent files are written first and the project is closed last.
void CMainFrame::SaveAtClose() {
  if (closing_done_) return;
  closing_done_ = true;
  SaveBarLists();
  kzui::ProfileBarStateStore store(profile_, "ToolBar\\TB", "State");
  save_bar_state(store);
  profile_.write_int("Window", "PrjBarViewState", view_state_[0]);
  profile_.write_int("Window", "MsgBarViewState", view_state_[1]);
  profile_.write_int("Window", "LogBarViewState", view_state_[2]);
  Placement p;
  // The geometry of the unmaximized window, so a window closed while maximized still gets its
  // former size back.
  const QRect r = normalGeometry();
  p.show = isMinimized() ? 2 : isMaximized() ? 3 : 1;
  p.left = r.left();
  p.top = r.top();
  // QRect::right() is the last column inside, so 1 is added: left 10 with width 800 has right()
  // 809 and is stored as 810, which RestoreWindowPlacement turns back into 800.
  p.right = r.right() + 1;
  p.bottom = r.bottom() + 1;
  profile_.write_string("Window", "MainWindowPos", FormatPlacement(p).c_str());
  for (auto* b : bars_) b->SaveSizes();
  recent_->WriteList(profile_);
  if (app_.prj_open) CloseProjectCommand();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // A running job keeps the window open, and nothing is saved in that case.
  if (jobs_->Busy()) {
    event->ignore();
    return;
  }
  SaveAtClose();
  kzui::MainFrame::closeEvent(event);
}

// --- drops ---------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Takes local files alone and keeps their order; other links are skipped, so the result can be
// empty.
std::vector<std::string> DroppedFilePaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(kzsys::from_native(url.toLocalFile().toStdString()));
  return paths;
}

void CMainFrame::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropFiles(DroppedFilePaths(*event->mimeData()));
}

// True means that no project is open any more, either because there was none or because the user
// agreed and it was closed here. Callers stop on false.
bool CMainFrame::AskCloseProject() {
  if (!app_.prj_open) return true;
  if (kzui::message_box(T(65283), T(57344), kzui::kMbOkCancel | kzui::kMbIconQuestion, this) != kzui::kIdOk)
    return false;
  CloseProjectCommand();
  return true;
}

// The paths are handled in order, each by its kind. Refusing to close the project ends the whole
// drop: with a project, then a source file, the source file is not opened either.
void CMainFrame::DropFiles(const std::vector<std::string>& paths) {
  activateWindow();
  for (const std::string& p : paths) {
    switch (ClassifyDrop(p)) {
      case DropKind::project:
        if (!AskCloseProject()) return;
        if (drop_trace) drop_trace("project", p);
        app_.OpenProject(p);
        break;
      case DropKind::import:
        if (!AskCloseProject()) return;
        if (drop_trace) drop_trace("import", p);
        if (seams_.import_ide_project) seams_.import_ide_project(p);
        break;
      case DropKind::messages:
        if (drop_trace) drop_trace("messages", p);
        OpenMessageFile(p);
        break;
      case DropKind::document: {
        app_.verbose = false;
        // The kind of editor is settled once per file. Files given to the external editor do not
        // enter the recent list.
        const bool ext = seams_.external_editor_in_use && seams_.external_editor_in_use();
        if (drop_trace) drop_trace(ext ? "external" : "document", p);
        if (ext && seams_.run_external_editor) seams_.run_external_editor(p, 0);
        else if (!ext && seams_.open_document) {
          seams_.open_document(p);
          AddToRecentFileList(p);
        }
        break;
      }
    }
  }
}

// --- the core's windows ---------------------------------------------------------------

int CMainFrame::MessageBox(int id, const std::string& text, kzchk::BoxIcon icon, kzchk::BoxButtons buttons) {
  (void)id;
  return kzui::message_box(QString::fromStdString(text), T(57344), box_type(icon, buttons), this);
}

void CMainFrame::InitPages(const std::string& project_name) { prj_frame_->InitPages(project_name); }

void CMainFrame::LoadFileLists() {
  prj_frame_->LoadFileLists();
  setWindowTitle(T(57344) + " - [" + QString::fromStdString(app_.prj_name) + "]");
}

void CMainFrame::SaveFileLists() {}

void CMainFrame::BuildDeclarationTree() { prj_frame_->BuildDeclarationTree(); }

void CMainFrame::OpenDocument(const std::string& kind, const std::string& path) {
  // Returning here keeps the project path from falling through to the editor branches below.
  if (kind == "project") return;  // the core opens it
  if (kind == "messages") return OpenMessageFile(path);
  if (kind == "import") {
    if (seams_.import_ide_project) seams_.import_ide_project(path);
    return;
  }
  if (seams_.external_editor_in_use && seams_.external_editor_in_use()) {
    if (seams_.run_external_editor) seams_.run_external_editor(path, 0);
  } else if (seams_.open_document) {
    seams_.open_document(path);
    AddToRecentFileList(path);
  }
}

// The test allows for calls made while there is no project frame, so callers have to accept null.
void* CMainFrame::GetSourcePage() { return prj_frame_ ? prj_frame_->source() : nullptr; }
void* CMainFrame::GetSummaryPage() { return prj_frame_ ? prj_frame_->summary() : nullptr; }
void* CMainFrame::GetDeclarationPage() { return prj_frame_ ? prj_frame_->declarations() : nullptr; }

std::vector<uint32_t> CMainFrame::LogMenuCommands(int submenu) {
  // Saving and clearing need lines; the bar's own commands always show.
  if (submenu == 0) return {32839, 32885};
  return {32875, 32805, 0, 32839, 32885};
}

bool CMainFrame::MessageListActive() const {
  auto* frame = dynamic_cast<CMsgFrame*>(msg_view_);
  QWidget* focus = QApplication::focusWidget();
  // Having the focus anywhere inside the message frame counts; without a focus widget the answer
  // is false.
  return frame && focus && (focus == frame || frame->isAncestorOf(focus));
}

void CMainFrame::RunLogMenu(int submenu, const QPoint& global) { RunCommandMenu(LogMenuCommands(submenu), global); }

// Shows a popup of existing commands. Each state is queried as the menu is built, and a choice
// goes through Command(), which checks it again.
void CMainFrame::RunCommandMenu(const std::vector<uint32_t>& ids, const QPoint& global) {
  QMenu menu(this);
  for (uint32_t id : ids) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    const kzui::CmdUI st = Query(id);
    QString text = T(static_cast<int>(id));
    QAction* a = menu.addAction(text);
    a->setData(id);
    a->setEnabled(st.enabled());
    // A check state of 0 gives a plain entry, 1 a ticked one, and another value a checkable entry
    // without a tick.
    a->setCheckable(st.check() != 0);
    a->setChecked(st.check() == 1);
    QObject::connect(a, &QAction::triggered, this, [this, id] { Command(id); });
  }
  // exec() blocks until the menu closes, which is why the menu can live on the stack.
  menu.exec(global);
}

void* CMainFrame::GetLogFrame() { return log_; }
QListWidget* CMainFrame::log_list() const { return log_ ? log_->list() : nullptr; }

void CMainFrame::Log(int string_id, const std::string& line) {
  app_.log.AppendLine(string_id, line);
  // The model's flag and the frame's flag are kept in step here and in ClearLog(); the enable
  // rules read the frame's one.
  app_.log.holds_output = true;
  log_has_output_ = true;
}

void CMainFrame::ClearLog() {
  app_.log.ClearLog();
  app_.log.holds_output = false;
  log_has_output_ = false;
}

// --- the project operations' dialogs ---------------------------------------------------

bool CMainFrame::ChooseFiles(std::vector<std::string>& paths) {
  kzui::FileDialogRequest r;
  r.open = true;
  r.multi_select = true;
  r.filter = T(65171);
  r.title = T(65173);
  r.ok_text = T(65109);
  kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  if (!res.ok || res.paths.isEmpty()) return false;
  // Cleared after a choice was made, so a cancelled dialog leaves the caller's list as it was.
  paths.clear();
  for (const QString& p : res.paths) paths.push_back(windows_path(p));
  return true;
}

// As with ChooseFiles, path changes on success alone.
bool CMainFrame::ChooseFile(int filter_id, std::string& path) {
  kzui::FileDialogRequest r;
  r.open = true;
  r.filter = T(filter_id);
  kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  if (!res.ok || res.paths.isEmpty()) return false;
  path = windows_path(res.paths[0]);
  return true;
}

// Handles three dialog ids; others return false, as does the workspace dialog without an import
// store. The convert dialog alone changes folder, and name is both the starting value and the
// result for renaming and converting.
bool CMainFrame::ProjectDialog(int id, std::string& folder, std::string& name) {
  if (id == kzchk::kRenameProjectDlg) {
    CRenameProjectDlg dlg(name, this);
    if (kzui::run_modal(&dlg) != QDialog::Accepted) return false;
    name = dlg.name;
    return true;
  }
  if (id == kzchk::kConvertProjectDlg) {
    std::unique_ptr<CNewProjectDlg> dlg = MakeConvertProjectDlg(name);
    if (kzui::run_modal(dlg.get()) != QDialog::Accepted) return false;
    // Trailing backslashes are cut, but a drive root keeps its own: "C:\prj\" becomes "C:\prj",
    // while "C:\" has 3 characters and stays.
    folder = dlg->folder;
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    name = dlg->name;
    return true;
  }
  if (id == kzchk::kWorkspaceProjectDlg && app_.import_store) {
    CWorkspaceProjectDlg dlg(app_, *app_.import_store, this);
    // Accepting without a chosen project name counts as a cancel.
    if (kzui::run_modal(&dlg) != QDialog::Accepted || app_.import_prj_name.empty()) return false;
    name = app_.import_prj_name;
    return true;
  }
  return false;
}

void CMainFrame::ImportNotice() {
  CPrjNoticeDlg dlg(profile_, this);
  kzui::run_modal(&dlg);
}

void CMainFrame::RunNewProject() { NewProject(); }

void CMainFrame::OpenSourceAt(const std::string& path, int line, bool set_error) {
  (void)set_error;
  // Without the seam that takes a line, the file is still opened, and the line number is lost.
  if (seams_.open_document_at) seams_.open_document_at(path, line);
  else if (seams_.open_document) seams_.open_document(path);
}

bool CMainFrame::ExternalEditorDialog(kzexted::CExtEditorList&) { return RunExtEditorDialog(this, app_); }

// --- messages ----------------------------------------------------------------------------

void CMainFrame::OpenMessageFile(const std::string& path) {
  if (seams_.open_message_file) return seams_.open_message_file(path);
  jobs_->ClearMessages();
  jobs_->AppendMessages(path);
  // ShowMessages filters from this work file, so an opened list has to be copied into it or the
  // view commands would work on an earlier list.
  jobs_->SaveMessages(app_.work_folder_text() + "\\~msgfile.cmg");
  view_mode_ = 0;
  app_.messages.ClearFilter();
  FillMessageView(true);
}

void CMainFrame::ShowMessages(int mode) {
  // The run's message file, in the private work folder, through the
  // message list's view commands (its filter of hidden numbers).
  const std::string file = app_.work_folder_text() + "\\~msgfile.cmg";
  // Mode 0 shows all messages, 1 only the selected number, 2 hides the selected number. The forced
  // refill then drops the selection, so filtering again needs a new click.
  if (mode == 0) app_.messages.ShowAll(file);
  if (mode == 1) app_.messages.ShowOnlySelected(file);
  if (mode == 2) app_.messages.HideSelected(file);
  view_mode_ = mode;
  FillMessageView(true);
}

void CMainFrame::FillMessageView(bool force) {
  // The view follows the model itself; a new list has no selection.
  if (force) {
    // With the number at 0, the filter and help commands that need a selected message become
    // disabled.
    selected_message = 0;
    selected_code.clear();
  }
}

void CMainFrame::SaveMessagesAs() {
  kzui::FileDialogRequest r;
  r.open = false;
  r.file_name = QString::fromStdString(message_file_);
  r.filter = T(65169);
  kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  // Cancelling keeps the earlier name. A new one, as MessageFileName returns it, also becomes the
  // target of later plain saves.
  if (!res.ok || res.paths.isEmpty()) return;
  message_file_ = MessageFileName(windows_path(res.paths[0]));
  jobs_->SaveMessages(message_file_);
}

void CMainFrame::MessageHelp(int number, const std::string& code) {
  // The checker's messages are looked up by number in the application's help file; others go to
  // the compiler's help file by code, with -1 for the number.
  if (MessageHelpIsCheckers(number)) Help({app_.help_file, number, {}});
  else Help({compiler_help_file, -1, code});
  // Cleared after the help call, not before: the help command passes selected_code by reference,
  // so clearing it earlier would empty the code being looked up. Until the next selection the
  // command is off.
  selected_message = 0;
  selected_code.clear();
}

void CMainFrame::Help(const HelpCall& call) {
  last_help_ = call;
  seams_.help(call);
}

// --- projects -------------------------------------------------------------------------------

void CMainFrame::CloseProjectCommand() {
  kzui::WaitCursor wait;
  // The pages are emptied while the project is still open, so they show nothing of it once
  // CloseProject has run.
  prj_frame_->ClearPages();
  app_.CloseProject();
  setWindowTitle(T(57344));
}

std::unique_ptr<CNewProjectDlg> CMainFrame::MakeNewProjectDlg() {
  const char* home = std::getenv("HOME");
  // Proposes the home folder, or the root when HOME is unset or empty.
  return std::make_unique<CNewProjectDlg>(app_, false, WithBackslash(kzsys::from_native(home && *home ? home : "/")),
                                          "", this);
}

std::unique_ptr<CNewProjectDlg> CMainFrame::MakeConvertProjectDlg(const std::string& old_name) {
  const size_t slash = app_.prj_file.rfind('\\');
  // Keeps the closing backslash: "C:\p\a.cpj" gives "C:\p\". A path without a backslash gives an
  // empty folder.
  const std::string folder = slash == std::string::npos ? std::string() : app_.prj_file.substr(0, slash + 1);
  return std::make_unique<CNewProjectDlg>(app_, true, folder, old_name, this);
}

void CMainFrame::NewProject() {
  // Repeats when the project folders could not be created. By then prj_open is 0 again, so the
  // second round asks nothing about closing and starts with a fresh dialog.
  for (;;) {
    if (!AskCloseProject()) return;
    std::unique_ptr<CNewProjectDlg> made = MakeNewProjectDlg();
    CNewProjectDlg& dlg = *made;
    if (kzui::run_modal(&dlg) != QDialog::Accepted) return;
    // The same trimming as in ProjectDialog: "C:\prj\" is stored as "C:\prj", and a bare "C:\" is
    // kept.
    std::string folder = dlg.folder;
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    app_.prj_path = folder;
    app_.prj_name = dlg.name;
    app_.prj_file = dlg.cpj;
    app_.importing = dlg.import;
    if (dlg.import) app_.import_file = dlg.ide_file;
    app_.default_target = app_.current_target;
    // Set before the store is loaded and the folders are made; both failure paths below have to
    // take it back.
    app_.prj_open = 1;
    app_.project_store.Load(kzchk::native(app_.prj_file));
    // Any result but 1 counts as failure.
    if (app_.CreateProjectFolders(false) != 1) {
      app_.prj_open = 0;
      continue;
    }
    setWindowTitle(T(57344) + " - [" + QString::fromStdString(app_.prj_name) + "]");
    if (app_.importing) {
      // Reset before the import starts, so the flag does not stay set whatever the result.
      app_.importing = false;
      kzui::WaitCursor wait;
      const int ok = kzchk::ImportDadurizevProject(app_, app_.import_file);
      // The import data is released after success and failure alike; ProjectDialog needs it just
      // during the import.
      app_.import_store.reset();
      if (!ok) {
        MessageBox(65337, app_.String(65337), kzchk::BoxIcon::none, kzchk::BoxButtons::ok);
        app_.prj_open = 0;
      } else if (profile_.get_int("StartUp", "PrjVelMsg", 0) == 0) {
        // Shown as long as the profile's PrjVelMsg is 0 or absent.
        ImportNotice();
      }
      // Serves both results: it loads the imported members, or sets the plain title when prj_open
      // was taken back.
      AfterMembersChanged();
    } else if (seams_.add_files_to_project) {
      // A new project without an import has no members yet, so the file chooser follows at once.
      seams_.add_files_to_project();
    }
    return;
  }
}

void CMainFrame::OpenProjectCommand() {
  if (!AskCloseProject()) return;
  kzui::FileDialogRequest r;
  r.open = true;
  r.filter = T(65170);
  r.title = T(65338);
  kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  if (!res.ok || res.paths.isEmpty()) return;
  app_.prj_file = windows_path(res.paths[0]);
  // Paints at once, where update() would wait for the event loop, which the opening below may hold
  // up.
  repaint();
  kzui::WaitCursor wait;
  app_.OpenProject(app_.prj_file);
}

// --- the target bar ---------------------------------------------------------------------------

void CMainFrame::TargetSelected(int index) {
  // The rest follows in TargetIdle, which compares this value with the one shown; other code can
  // therefore change the target by setting current_target.
  app_.current_target = index;
  app_.WriteIntProjectOrProfile("Options", "Target", index);
}

void CMainFrame::TargetIdle() {
  target_->setEnabled(NotRunning() && !jobs_->Flags().header_running);
  // The work below is skipped while the target is unchanged and a help file is known. An empty
  // name makes each pass try again.
  if (app_.current_target == target_shown_ && !compiler_help_file.empty()) return;
  target_shown_ = app_.current_target;
  if (target_->currentIndex() != target_shown_) target_->setCurrentIndex(target_shown_);
  // Target 1 has a pair of its own, while 0 and 2 share pair 0.
  app_.SetActivePair(target_shown_ == 1 ? 1 : 0);
  const kzchk::TargetFamily& fam = kzchk::family(target_shown_);
  // The family's own folder comes first, then the general one from "StartUp", then an empty
  // string.
  const std::string folder =
      profile_.get_string(fam.cmp_section, "CompInsDir", profile_.get_string("StartUp", "CompInsDir", ""));
  compiler_help_file = CompilerHelpFile(folder, target_shown_, app_.japanese_resources);
}

// Does at once what the idle timers do, and also updates the lock key panes. An unknown key state
// shows as blank, like a key that is off.
void CMainFrame::IdlePass() {
  commands().update_toolbars();
  TargetIdle();
  UpdateCursorPane();
  const kzui::LockKeys keys = kzui::lock_keys();
  set_pane_text(2, keys.caps.value_or(false) ? "CAP" : "");
  set_pane_text(3, keys.num.value_or(false) ? "NUM" : "");
}

}  // namespace kzchkui

namespace kzchkui {

// --- the cursor pane, the activation click and the recent files -----------------------------

void CMainFrame::UpdateCursorPane() {
  if (!statusBar()->isVisible()) return;
  std::string position;
  // Without a cursor position the pane is emptied, so it does not keep the position of a closed
  // document.
  if (!seams_.cursor_position || !seams_.cursor_position(position)) {
    set_pane_text(1, QString());
    return;
  }
  const QString text = CursorPaneText(T(32834), position);
  // The pane grows to the widest text so far, plus 8 pixels, and does not shrink, so it stays
  // steady while the cursor moves.
  if (QLabel* pane = pane_label(1))
    pane->setMinimumWidth(std::max(pane->minimumWidth(), QFontMetrics(statusBar()->font()).horizontalAdvance(text) + 8));
  set_pane_text(1, text);
}

void CMainFrame::ApplicationActivated() {
  // Without open source documents there is nothing to check, and no filter is put on the
  // application.
  if (!seams_.source_documents || seams_.source_documents() <= 0) return;
  // The check waits for the first key, click or wheel turn after activation, which PreTranslate
  // picks out.
  activation_click_ = true;
  // The whole program's input passes here until the flag is cleared.
  if (!filtering_app_) {
    qApp->installEventFilter(this);
    filtering_app_ = true;
  }
}

// True means that the event is used up. Events other than presses, keys and the wheel pass through
// and leave the activation pending.
bool CMainFrame::PreTranslate(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  activation_click_ = false;
  // The filter goes before the check below, which may ask a question: its own clicks and keys
  // would otherwise come back here.
  qApp->removeEventFilter(this);
  filtering_app_ = false;
  // Until this input has reached its window.
  ending_activation_ = true;
  // Queued, so the flag falls once control is back in the event loop and not during this event.
  QMetaObject::invokeMethod(this, [this] { ending_activation_ = false; }, Qt::QueuedConnection);
  changed_file_ = seams_.check_changed_sources && seams_.check_changed_sources();
  if (!changed_file_) return false;
  // The input that found a changed file is taken by its question.
  changed_file_ = false;
  return true;
}

// Pairs each text with whether it is enabled. The result is not empty: without recent files it
// holds the disabled placeholder.
std::vector<std::pair<QString, bool>> CMainFrame::RecentMenuItems() {
  std::vector<std::pair<QString, bool>> items;
  // Shown as the person's own paths; greyed while the external editor is
  // in use.
  const bool external = seams_.external_editor_in_use && seams_.external_editor_in_use();
  // Files of the current folder show by their names alone.
  char cwd[4096];
  // If the current folder cannot be read the prefix is empty, and the files are not shortened
  // against it.
  const std::string here = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string();
  for (const std::string& t : recent_->MenuTexts(here, [](const std::string& e) { return kzsys::shown_path(e); }))
    items.push_back({QString::fromStdString(t), !external});
  if (items.empty()) items.push_back({T(57616), false});
  return items;
}

void CMainFrame::UpdateRecentMenu(QMenu* file) {
  // The placeholder stands alone while the list is empty; else the entries
  // take its place.
  QAction* placeholder = nullptr;
  // Found by its command id and not by position, so entries may be added to the menu around it.
  for (QAction* a : file->actions())
    if (a->property("kzCommandId").toUInt() == kFirstRecentFile) placeholder = a;
  for (QAction* a : recent_actions_) {
    file->removeAction(a);
    // Deletion waits for the event loop, as an action may still be in use while its menu is being
    // rebuilt.
    a->deleteLater();
  }
  recent_actions_.clear();
  if (!placeholder) return;
  const std::vector<std::pair<QString, bool>> items = RecentMenuItems();
  // Tests the list itself, because items holds the placeholder text when the list is empty and so
  // has a size of 1.
  const bool empty = recent_->Entry(0).empty();
  placeholder->setVisible(empty);
  if (empty) return;
  for (size_t i = 0; i < items.size(); ++i) {
    auto* a = new QAction(items[i].first, file);
    a->setEnabled(items[i].second);
    const int index = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, this, [this, index] { OpenRecentFile(index); });
    // Each entry goes in front of the hidden placeholder, which keeps the newest-to-last order of
    // items as given.
    file->insertAction(placeholder, a);
    recent_actions_.push_back(a);
  }
}

void CMainFrame::AddToRecentFileList(const std::string& windows_path) {
  // An empty path is ignored, since an empty first entry is how UpdateRecentMenu recognises an
  // empty list.
  if (!windows_path.empty()) recent_->Add(windows_path);
}

void CMainFrame::OpenRecentFile(int index) {
  const std::string path = recent_->Entry(index);
  // An empty entry is ignored, and so is a call made while the external editor is in use, matching
  // the greyed menu.
  if (path.empty() || (seams_.external_editor_in_use && seams_.external_editor_in_use())) return;
  // A file that is gone leaves the list.
  struct stat st;
  // The list keeps stored paths, so the path is converted before the system is asked. Any failure
  // of stat counts as gone, not just a missing file.
  if (::stat(kzchk::native(path).c_str(), &st) != 0) {
    recent_->Remove(index);
    kzui::message_box(T(65164), T(57344), kzui::kMbOk | kzui::kMbIconExclamation, this);
    return;
  }
  // With the built-in editor this also adds the path to the recent list again.
  OpenDocument("file", path);
}

CFloatingFrame* CMainFrame::floating_frame(uint32_t bar) const {
  // Ids other than the three docking bars give null, which keeps the index in range.
  return DockingBar(bar) ? floating_[bar - kPrjBarId] : nullptr;
}

}  // namespace kzchkui
