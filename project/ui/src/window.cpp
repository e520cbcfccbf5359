// The manager window: bars, enable rules, combo boxes, commands and the
// recent-project menu.
#include "window.h"

#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include "kzbld/settings.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/frame.h"

namespace kzprjmod {

namespace {

// Runs the manager's build bar, project bar and recent-project menu. The constructor makes the
// menu and the command map, and CreateBars adds the toolbars to the main frame. User actions go to
// the module's model and execution objects or the CallYci functions, and the bars are then brought
// in line with the workspace. SyncProjectBar keeps a copy of what the combo boxes show and touches
// them only when the workspace differs from it. The same enable rules serve both the idle updates
// of the map and UpdateBuildBarState, so a changed rule must be changed in both.
QString text(uint32_t id, const char* fallback = "") {
  return QString::fromUtf8(ModuleText(id, fallback).c_str());
}
QString line_of(uint32_t id, int n) {
  const QStringList lines = text(id).split('\n');
  return n < lines.size() ? lines[n] : QString();
}

// Toolbar resource 5100: the buttons in order with the glyph drawn on each
// 16 x 15 image.
struct Button {
  uint32_t id;
  const char* glyph;
};
// From left to right: compile, make, build and abort, as OnCommand carries them out.
const Button kBuildButtons[] = {{36609, "C"}, {36610, "M"}, {36608, "B"}, {36611, "S"}};

QIcon glyph_icon(const char* glyph, QColor ink) {
  QPixmap pm(16, 15);
  pm.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&pm);
  p.setPen(ink);
  // A one-pixel pen draws one pixel beyond the given width and height, so 15 and 14 frame the
  // whole 16 x 15 image.
  p.drawRect(0, 0, 15, 14);
  QFont f;
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(glyph));
  return QIcon(pm);
}

// The file name of a path without its folder and extension.
std::string bar_name(const std::string& path) {
  std::string n = path;
  const size_t s = n.find_last_of("\\/");
  if (s != std::string::npos) n = n.substr(s + 1);
  // Looked for after the folder is gone, so a dot in a folder name does no harm: "C:\v1.2\demo"
  // gives "demo", and "a.b.prj" gives "a.b".
  const size_t d = n.find_last_of('.');
  return d == std::string::npos ? n : n.substr(0, d);
}


std::vector<std::string> config_names(kzprj::CPrjProject* p) {
  std::vector<std::string> out;
  if (!p) return out;
  // The loop has no step of its own: GetNextConfig moves pos on. A null configuration or an empty
  // name is left out.
  for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
    if (kzprj::CPrjConfig* c = kzprj::CPrjProject::GetNextConfig(pos)) {
      std::string n = c->GetConfigName(1);
      if (!n.empty()) out.push_back(std::move(n));
    }
  return out;
}

kzprj::CPrjProject* find_project(const std::string& path) {
  kzprj::CPrjWorkspace* w = workspace();
  // The folder and extension are replaced, so a full path and a bare name both work:
  // "C:\w\demo.prj" and "demo" are each looked up as "demo.prj".
  return w ? w->FindProject(bar_name(path) + ".prj") : nullptr;
}

// Set by the constructor and cleared by the destructor; null while no manager window exists.
CManagerWnd* g_window = nullptr;

}  // namespace

CManagerWnd* GetManagerWnd() { return g_window; }

CManagerWnd::CManagerWnd() {
  g_window = this;
  if (kzsettings::Profile* p = CManagerModule::instance().profile()) LoadCommonDlgDirs(*p);
  // Menu 5102: one popup with the placeholder of the recent projects.
  menu_ = new QMenu();
  menu_->setObjectName("5102");
  popup_ = menu_->addMenu(text(5102, "最新のﾌﾟﾛｼﾞｪｸﾄ"));
  popup_->setObjectName("5102.0");
  QAction* none = popup_->addAction(text(5103, "(なし)"));
  // The entry carries the first recent id but has no action connected. UpdateRecentMenu replaces
  // it each time the popup is about to open.
  none->setObjectName(QString::number(kFirstRecent));
  none->setData(kFirstRecent);
  QObject::connect(popup_, &QMenu::aboutToShow, [this] { UpdateRecentMenu(); });

  // The id is copied into the handler, because the loop's reference ends before a command arrives.
  for (const Button& b : kBuildButtons) map_.on(b.id, [this, id = b.id] { OnCommand(id); });
  // Does nothing when chosen; with the update rule below, which greys it, the command is taken
  // here while something runs. OnCmdMsg decides when the map sees its updates.
  map_.on(37007, [] {});
  // Both ends belong to the range, hence the - 1: one id for each of the kMaxSize possible
  // entries.
  map_.on_range(kFirstRecent, kFirstRecent + CPrjRecentFileList::kMaxSize - 1, [this](uint32_t id) { OpenRecent(id); });
  map_.on_update(36608, [this](kzui::CmdUI& ui) { ui.enable(Ready()); });
  map_.on_update(36610, [this](kzui::CmdUI& ui) { ui.enable(Ready()); });
  map_.on_update(36609, [this](kzui::CmdUI& ui) { ui.enable(Ready() && CompileTargetExists()); });
  map_.on_update(36611, [this](kzui::CmdUI& ui) { ui.enable(Running()); });
  // The idle pass of the combo boxes also brings the bar in line with the
  // workspace.
  map_.on_update(36651, [this](kzui::CmdUI& ui) {
    // Must come before the enable test, since CombosAllowed greys a box that has no items yet.
    SyncProjectBar();
    ui.enable(CombosAllowed(projectCombo_));
  });
  map_.on_update(36652, [this](kzui::CmdUI& ui) { ui.enable(CombosAllowed(configCombo_)); });
  map_.on_update(37007, [](kzui::CmdUI& ui) { ui.enable(false); });
  map_.on_update_range(kFirstRecent, kFirstRecent + CPrjRecentFileList::kMaxSize - 1, [this](kzui::CmdUI& ui) {
    ui.enable(recent_ && GetRecentProject(static_cast<int32_t>(ui.id() - kFirstRecent)) != nullptr);
  });
}

CManagerWnd::~CManagerWnd() {
  // From here on SaveRecentProjectList does nothing, so the list must be saved before the window
  // is destroyed.
  recent_.reset();
  if (kzsettings::Profile* p = CManagerModule::instance().profile()) SaveCommonDlgDirs(*p);
  CManagerModule::instance().StoreChipListFiles();
  delete buildBar_.data();
  // The combo boxes are children of this bar and go with it.
  delete projectBar_.data();
  // The popup is a child of the menu and is deleted along with it.
  delete menu_;
  if (g_window == this) g_window = nullptr;
}

// Returns 1 when both bars stand, 0 without a main frame or build bar, and -1 when only the
// project bar failed; in that last case the build bar stays.
int32_t CManagerWnd::CreateBars() {
  kzui::MainFrame* frame = kzui::main_frame();
  if (!frame) return 0;
  buildBar_ = frame->add_toolbar(kBuildBarId, text(8571, "ﾋﾞﾙﾄﾞ"), Qt::TopToolBarArea);
  if (!buildBar_) return 0;
  buildBar_->setIconSize(QSize(16, 15));
  buildBar_->setAllowedAreas(Qt::AllToolBarAreas);
  for (const Button& b : kBuildButtons) {
    QAction* a = frame->commands().add_tool_button(buildBar_, b.id, line_of(b.id, 1));
    a->setObjectName(QString::number(b.id));
    // Abort is drawn in red, the three other buttons in blue.
    a->setIcon(glyph_icon(b.glyph, b.id == 36611 ? QColor(0xA0, 0x20, 0x20) : QColor(0x20, 0x40, 0x90)));
    a->setStatusTip(line_of(b.id, 0));
  }

  // Dialog template 5285: the two drop-down lists (79 and 94 dialog units).
  projectBar_ = frame->add_toolbar(kProjectBarId, text(8637, "ﾌﾟﾛｼﾞｪｸﾄ"), Qt::TopToolBarArea);
  if (!projectBar_) return -1;
  projectBar_->setAllowedAreas(Qt::AllToolBarAreas);
  const int unit = std::max(1, QFontMetrics(projectBar_->font()).averageCharWidth()) ;
  struct Box {
    uint32_t id;
    int width;
    // Points at the member that receives the box, so that one loop can make both.
    QPointer<QComboBox>* box;
  } boxes[] = {{36651, 79, &projectCombo_}, {36652, 94, &configCombo_}};
  for (const Box& b : boxes) {
    auto* c = new QComboBox(projectBar_);
    c->setObjectName(QString::number(b.id));
    c->setEditable(false);
    // A horizontal dialog unit is a quarter of the average character width, enlarged here by half.
    // With a unit of 6, the first box gets 79 * 6 / 4 = 118, * 3 = 354, / 2 = 177 pixels; the
    // integer steps run from left to right.
    c->setFixedWidth(b.width * unit / 4 * 3 / 2);
    c->setToolTip(line_of(b.id, 1));
    c->setStatusTip(line_of(b.id, 0));
    QAction* a = projectBar_->addWidget(c);
    a->setObjectName(QString::number(b.id));
    frame->commands().bind(a, b.id, false);
    *b.box = c;
  }
  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
  // filling the boxes in code doesn't start a project switch.
  QObject::connect(projectCombo_, &QComboBox::activated, [this](int) { OnSelectProject(); });
  QObject::connect(configCombo_, &QComboBox::activated, [this](int) { OnSelectConfig(); });
  // Both boxes start empty and greyed; SyncProjectBar fills them once a workspace has projects.
  ResetProjectCombos();
  return 1;
}

bool CManagerWnd::Running() const { return CManagerModule::instance().execution().GetExecutionKind() != 0; }
// Build and make need a workspace with projects and nothing running; compile also needs a target.
bool CManagerWnd::Ready() const { return IsWorkspaceWithProjects() && !Running(); }
bool CManagerWnd::CompileTargetExists() const { return HasCompileTarget(); }

bool CManagerWnd::CombosAllowed(const QComboBox* box) const {
  // A missing or empty box is greyed, and both boxes are locked while a build or other execution
  // runs.
  if (!box || box->count() == 0 || Running()) return false;
  if (CManagerModule::instance().model().GetActiveProjectName().empty()) return false;
  // Asked on every idle pass: without the function the answer is 0 without
  // a report each time.
  CDLLFuncWrap* wrap = GetFuncWrap();
  if (!wrap || !wrap->cmn.YciFrmGetDebugMode.bound()) return true;
  // Any debug mode but 0 locks the project and configuration choice.
  return CallYciFrmGetDebugMode() == 0;
}

void CManagerWnd::UpdateBuildBarState() {
  // First, because the rules for the combo boxes below depend on their contents.
  SyncProjectBar();
  if (buildBar_) {
    for (QAction* a : buildBar_->actions()) {
      const uint32_t id = kzui::command_id(a);
      // Abort is the reverse of the others: it is enabled only while something runs. Actions
      // without a command id are left alone.
      const bool on = id == 36611 ? Running() : id == 36609 ? Ready() && CompileTargetExists() : Ready();
      if (id) a->setEnabled(on);
    }
  }
  if (projectBar_)
    for (QAction* a : projectBar_->actions()) {
      const uint32_t id = kzui::command_id(a);
      if (id == 36651) a->setEnabled(CombosAllowed(projectCombo_));
      if (id == 36652) a->setEnabled(CombosAllowed(configCombo_));
    }
}

void CManagerWnd::ResetProjectCombos() {
  for (QComboBox* c : {projectCombo_.data(), configCombo_.data()})
    if (c) {
      c->clear();
      c->setEnabled(false);
    }
  // The copy of the shown state is emptied with the boxes; otherwise SyncProjectBar would find no
  // difference and leave them empty.
  shownProjects_.clear();
  shownConfigs_.clear();
  shownActive_.clear();
  shownConfig_.clear();
}

void CManagerWnd::SelectProjectInBar(const std::string& projectPath) {
  if (!projectCombo_) return;
  // A name that isn't in the list gives index -1, which leaves the box without a selection.
  projectCombo_->setCurrentIndex(projectCombo_->findText(QString::fromUtf8(bar_name(projectPath).c_str()),
                                                         Qt::MatchExactly | Qt::MatchCaseSensitive));
  FillConfigCombo(projectPath);
}

void CManagerWnd::FillConfigCombo(const std::string& projectPath) {
  if (!configCombo_) return;
  configCombo_->setEnabled(true);
  configCombo_->clear();
  kzprj::CPrjProject* p = find_project(projectPath);
  // GetConfigName(1) is used for the items and again for the active configuration below; the two
  // must stay the same form or the match fails.
  for (const std::string& n : config_names(p)) configCombo_->addItem(QString::fromUtf8(n.c_str()));
  if (configCombo_->count() == 0) {
    configCombo_->setEnabled(false);
    return;
  }
  kzprj::CPrjConfig* active = p ? p->GetActiveConfig() : nullptr;
  const int at = active ? configCombo_->findText(QString::fromUtf8(active->GetConfigName(1).c_str()),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive)
                        : -1;
  // Without an active configuration, or with one that isn't listed, the first entry is shown.
  configCombo_->setCurrentIndex(at < 0 ? 0 : at);
}

void CManagerWnd::AddProjectToBar(const std::string& projectPath) {
  if (!projectCombo_) return;
  const QString name = QString::fromUtf8(bar_name(projectPath).c_str());
  // A disabled box stands for an empty bar: the first project clears it, is selected and enables
  // it. Later projects are only appended and leave the selection as it is.
  if (!projectCombo_->isEnabled()) {
    projectCombo_->clear();
    projectCombo_->addItem(name);
    projectCombo_->setCurrentIndex(0);
    projectCombo_->setEnabled(true);
    return;
  }
  projectCombo_->addItem(name);
}

void CManagerWnd::RemoveProjectFromBar(const std::string& projectPath) {
  if (!projectCombo_) return;
  const int at =
      projectCombo_->findText(QString::fromUtf8(bar_name(projectPath).c_str()), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) projectCombo_->removeItem(at);
  // The removal may have moved the selection, so the active project is selected again; with none
  // left active, both boxes are emptied and greyed.
  const std::string active = CManagerModule::instance().model().GetActiveProjectName();
  if (!active.empty()) SelectProjectInBar(active);
  else ResetProjectCombos();
}

void CManagerWnd::SyncProjectBar() {
  if (!projectCombo_ || !configCombo_) return;
  kzprj::CPrjWorkspace* w = workspace();
  std::vector<std::string> projects;
  if (w)
    for (int i = 0; i < w->GetProjectCount(); ++i) projects.push_back(bar_name(w->GetProjectAt(i)->GetProjectFileName()));
  const std::string active = CManagerModule::instance().model().GetActiveProjectName();
  kzprj::CPrjProject* ap = w ? w->GetActiveProject() : nullptr;
  const std::vector<std::string> configs = config_names(ap);
  kzprj::CPrjConfig* ac = ap ? ap->GetActiveConfig() : nullptr;
  const std::string config = ac ? ac->GetConfigName(1) : std::string();
  // Runs on each idle pass, so an unchanged workspace must end here: refilling the boxes each time
  // would disturb one that the user has open.
  if (projects == shownProjects_ && active == shownActive_ && configs == shownConfigs_ && config == shownConfig_)
    return;
  // The project list is rebuilt only when the names themselves changed. A new active project or
  // configuration needs only the selection below, which also refills the configurations.
  if (projects != shownProjects_) {
    ResetProjectCombos();
    for (const std::string& p : projects) AddProjectToBar(p);
  }
  if (!active.empty()) SelectProjectInBar(active);
  else if (projects.empty()) ResetProjectCombos();
  // Stored last, since ResetProjectCombos above empties these copies.
  shownProjects_ = projects;
  shownActive_ = active;
  shownConfigs_ = configs;
  shownConfig_ = config;
}

void CManagerWnd::OnSelectProject() {
  if (!projectCombo_) return;
  const std::string t = projectCombo_->currentText().toStdString();
  if (t.empty()) return;
  // The box shows names without extension, so it is put back: "demo" becomes "demo.prj".
  CManagerModule::instance().model().ActivateProjectByName(t + ".prj");
  UpdateBuildBarState();
}

void CManagerWnd::OnSelectConfig() {
  if (!projectCombo_ || !configCombo_) return;
  const std::string p = projectCombo_->currentText().toStdString();
  if (p.empty()) return;
  CManagerModule::instance().model().SetActiveConfigByName(p + ".prj", configCombo_->currentText().toStdString());
  UpdateBuildBarState();
}

void CManagerWnd::OnCommand(uint32_t id) {
  switch (id) {
    case 36609: CallYciCmnCompile(); break;
    case 36610: CallYciCmnMake(); break;
    case 36608: CallYciCmnBuild(); break;
    case 36611: CallYciCmnAbort(); break;
    default: break;
  }
  // Refreshes the buttons at once, as the command may have started or ended an execution.
  UpdateBuildBarState();
}

void CManagerWnd::OpenRecent(uint32_t id) {
  CManagerModule& m = CManagerModule::instance();
  // No other workspace is opened while something runs.
  if (!m.execution().CheckNotExecuting()) return;
  const char* path = GetRecentProject(static_cast<int32_t>(id - kFirstRecent));
  if (!path) return;
  // The pointer leads into the recent list, which may change while the workspace is opened, so the
  // text is copied first.
  const std::string p = path;
  const std::string native = kzsys::to_native(p);
  // A path that has no native form is passed on as it was stored.
  m.model().OpenWorkspace(native.empty() ? p : native);
  UpdateBuildBarState();
}

void CManagerWnd::CreateRecentProjectList(int32_t size) {
  // Size 0 means no recent list: recent_ stays as it is, and the methods that use it accept null.
  if (size == 0) return;
  recent_ = std::make_unique<CPrjRecentFileList>(0, ModuleText(8566, "Manager\\Recent Proj List"),
                                                 ModuleText(8565, "Proj%d"), size, 30);
  if (kzsettings::Profile* p = CManagerModule::instance().profile()) recent_->ReadList(*p);
}

void CManagerWnd::SaveRecentProjectList() {
  if (!recent_) return;
  if (kzsettings::Profile* p = CManagerModule::instance().profile()) recent_->WriteList(*p);
}

void CManagerWnd::AddRecentProject(const std::string& path) {
  if (recent_) recent_->Add(path);
}

const char* CManagerWnd::GetRecentProject(int32_t index) const {
  // Null stands for no list, an index out of range or an empty entry. Otherwise the pointer
  // belongs to the list and is good only until that entry changes.
  if (!recent_ || index < 0 || index >= recent_->GetSize()) return nullptr;
  const std::string& e = recent_->Entry(index);
  return e.empty() ? nullptr : e.c_str();
}

void CManagerWnd::UpdateRecentMenu() {
  if (!popup_) return;
  QList<QAction*> actions = popup_->actions();
  // Kept on the first call, because clear() deletes the action that holds the text.
  if (placeholder_.isEmpty() && !actions.isEmpty()) placeholder_ = actions.front()->text();
  auto add = [this](uint32_t id, const QString& t, bool on) {
    QAction* a = popup_->addAction(t);
    a->setObjectName(QString::number(id));
    a->setData(id);
    a->setEnabled(on);
    QObject::connect(a, &QAction::triggered, [this, id] { OpenRecent(id); });
  };
  // An empty first entry counts as an empty list.
  if (!recent_ || recent_->Entry(0).empty()) {
    // The placeholder back, greyed.
    popup_->clear();
    add(kFirstRecent, placeholder_, false);
    return;
  }
  popup_->clear();
  char cwd[4096];
  std::string dir = ::getcwd(cwd, sizeof cwd) ? kzsys::from_native(cwd) : std::string();
  // The folder is given with a closing backslash, "C:\w" as "C:\w\". When getcwd fails it stays
  // empty.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  // The position gives the id: the third text gets kFirstRecent + 2, and OpenRecent subtracts
  // kFirstRecent again to find entry 2.
  const std::vector<std::string> texts = recent_->MenuTexts(dir);
  for (size_t i = 0; i < texts.size(); ++i)
    add(kFirstRecent + static_cast<uint32_t>(i), QString::fromUtf8(texts[i].c_str()), true);
}

void CManagerWnd::SetStatusText(const QString& t) {
  if (!status_) return;
  // A status bar shows the text as a message; any other widget takes it as its window title.
  if (auto* bar = qobject_cast<QStatusBar*>(status_.data())) bar->showMessage(t);
  else status_->setWindowTitle(t);
}

int32_t CManagerWnd::OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  // Customize Build is greyed while something runs; otherwise its state is
  // the host's.
  if (id == 37007 && code == kzui::kCnUpdateCommandUi && !Running()) return 0;
  return map_.on_cmd_msg(id, code, extra, static_cast<kzui::HandlerInfo*>(info)) ? 1 : 0;
}

}  // namespace kzprjmod
