// The main frame's menus and shell commands.
#include "kzshell/commands.h"


#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>

#include "kzshell/chooser.h"
#include "kzshell/dialogs.h"
#include "kzshell/keydialogs.h"
#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzshell/pathtext.h"
#include "kzshell/dde.h"
#include "kzshell/shell.h"
#include "kzshell/splash.h"
#include "kzsys/drives.h"
#include "kzui/messages.h"
#include "kzui/services.h"

namespace kzshell {

namespace {

// One line of the menu bar: depth 0 top-level popups, 1 their entries, 2
// the entries of a submenu. Id 0 with texts is a popup, id 0 without a
// separator; the English item carries the id + 1.
struct MenuLine {
  int depth;
  uint32_t id;
  const char* ja;
  const char* en;
};

const MenuLine kMenu[] = {
    {0, 0, "ﾌｧｲﾙ(&F)", "&File"},
    {1, 33000, "新規作成(&N)...", "&New..."},
    {1, 33002, "ﾜｰｸｽﾍﾟｰｽの新規作成(&W)...", "New &Workspace..."},
    {1, 33004, "ｿｰｽﾌｧｲﾙの新規作成(&S)", "New &Source File"},
    {1, 0, nullptr, nullptr},
    {1, 33006, "開く(&O)...", "&Open..."},
    {1, 33008, "ﾜｰｸｽﾍﾟｰｽを開く(&K)...", "Open Wor&kspace..."},
    {1, 33010, "ｿｰｽﾌｧｲﾙを開く(&R)...", "Open Sou&rce File..."},
    {1, 0, nullptr, nullptr},
    {1, 33012, "上書き保存(&S)", "&Save"},
    {1, 33014, "ﾜｰｸｽﾍﾟｰｽの保存(&V)", "Sa&ve Workspace"},
    {1, 33016, "名前を付けて保存(&A)...", "Save &As..."},
    {1, 33018, "すべて保存(&L)", "Save A&ll"},
    {1, 0, nullptr, nullptr},
    {1, 33020, "印刷(&P)...", "&Print..."},
    {1, 0, nullptr, nullptr},
    {1, 33022, "閉じる(&C)", "&Close"},
    {1, 33024, "ﾜｰｸｽﾍﾟｰｽを閉じる(&H)", "Close Works&pace"},
    {1, 0, nullptr, nullptr},
    {1, 33026, "終了(&X)", "E&xit"},
    {0, 0, "編集(&E)", "&Edit"},
    {1, 33100, "元に戻す(&U)", "&Undo"},
    {1, 33102, "やり直し(&R)", "&Redo"},
    {1, 0, nullptr, nullptr},
    {1, 33104, "切り取り(&T)", "Cu&t"},
    {1, 33106, "ｺﾋﾟｰ(&C)", "&Copy"},
    {1, 33108, "貼り付け(&P)", "&Paste"},
    {1, 33110, "削除(&D)", "&Delete"},
    {1, 33112, "すべて選択(&A)", "Select &All"},
    {1, 0, nullptr, nullptr},
    {1, 33114, "検索(&F)...", "&Find..."},
    {1, 33116, "次を検索(&N)", "Find &Next"},
    {1, 33118, "前を検索(&V)", "Find Pre&vious"},
    {1, 33120, "ﾌｧｲﾙから検索(&I)...", "F&ind in Files..."},
    {1, 33122, "置換(&E)...", "R&eplace..."},
    {1, 0, "ﾌﾞｯｸﾏｰｸ(&B)", "&Bookmark"},
    {2, 33146, "ﾌﾞｯｸﾏｰｸ(&B)...", "&Bookmarks..."},
    {2, 33148, "設定/解除(&S)", "&Set/Clear"},
    {2, 33150, "ｳｨﾝﾄﾞｳ内の次(&N)", "&Next in Window"},
    {2, 33152, "ｳｨﾝﾄﾞｳ内の前(&P)", "&Previous in Window"},
    {2, 33154, "次(&X)", "Ne&xt"},
    {2, 33156, "前(&R)", "P&revious"},
    {2, 33158, "ｳｨﾝﾄﾞｳ内をすべて解除(&W)", "Clear in &Window"},
    {2, 33160, "すべて解除(&A)", "Clear &All"},
    {2, 33162, "ｿｰｽｳｨﾝﾄﾞｳをすべて解除(&O)", "Clear All S&ource"},
    {2, 33164, "ﾒﾓﾘｳｨﾝﾄﾞｳをすべて解除(&M)", "Clear All &Memory"},
    {1, 33166, "検索ﾂｰﾙ(&L)", "Find Too&l"},
    {1, 0, nullptr, nullptr},
    {1, 33130, "指定行へｼﾞｬﾝﾌﾟ(&J)...", "&Jump..."},
    {1, 0, nullptr, nullptr},
    {1, 33132, "前のｴﾗｰ(&O)", "Previous Err&or"},
    {1, 33134, "次のｴﾗｰ(&X)", "Ne&xt Error"},
    {1, 33136, "先頭のｴﾗｰ(&T)", "&Top Error"},
    {1, 33138, "最後のｴﾗｰ(&M)", "Botto&m Error"},
    {1, 0, nullptr, nullptr},
    {1, 33140, "ﾌﾟﾛﾊﾟﾃｨ(&Y)...", "Propert&y..."},
    {0, 0, "表示(&V)", "&View"},
    {1, 33200, "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳ(&P)", "&Project Window"},
    {1, 33202, "出力ｳｨﾝﾄﾞｳ(&O)", "&Output Window"},
    {1, 0, nullptr, nullptr},
    {1, 0, "ﾂｰﾙﾊﾞｰ(&T)", "&Toolbars"},
    {2, 33204, "標準(&S)", "&Standard"},
    {2, 33206, "ﾋﾞﾙﾄﾞ(&B)", "&Build"},
    {2, 33208, "ﾌﾟﾛｼﾞｪｸﾄ(&P)", "&Project"},
    {2, 33214, "検索(&F)", "&Find"},
    {1, 33210, "ｽﾃｰﾀｽﾊﾞｰ(&S)", "&Status Bar"},
    {1, 33216, "ﾀﾌﾞ(&A)", "T&abs"},
    {1, 0, nullptr, nullptr},
    {1, 33212, "ﾌｫﾝﾄ(&F)...", "&Font..."},
    {0, 0, "ﾌﾟﾛｼﾞｪｸﾄ(&P)", "&Project"},
    {1, 0, "ﾌﾟﾛｼﾞｪｸﾄの追加(&A)", "&Add Project"},
    {2, 33320, "新規(&N)...", "&New..."},
    {2, 33322, "既存(&E)...", "&Existing..."},
    {1, 0, "ﾒﾝﾊﾞの追加(&M)", "Add &Member"},
    {2, 33324, "ﾌｧｲﾙ(&F)...", "&Files..."},
    {2, 33326, "ﾃﾞｨﾚｸﾄﾘ(&D)...", "&Directory..."},
    {1, 0, nullptr, nullptr},
    {1, 33328, "ﾜｰｸｽﾍﾟｰｽの設定(&W)...", "&Workspace Setup..."},
    {1, 33330, "ﾌﾟﾛｼﾞｪｸﾄの設定(&S)...", "Project &Setup..."},
    {1, 33332, "ﾋﾞﾙﾄﾞのｶｽﾀﾏｲｽﾞ(&U)...", "C&ustomize Build..."},
    {1, 33334, "ﾌﾟﾛｼﾞｪｸﾄの依存関係(&J)...", "Pro&ject Dependencies..."},
    {1, 0, "構成(&O)", "C&onfiguration"},
    {2, 33336, "構成の追加(&A)...", "&Add..."},
    {2, 33338, "ﾋﾞﾙﾄﾞ構成(&B)...", "&Build Configuration..."},
    {1, 33340, "ｲﾝｸﾙｰﾄﾞの依存関係(&I)", "&Include Dependencies"},
    {1, 0, nullptr, nullptr},
    {1, 33342, "ｺﾝﾊﾟｲﾙ(&C)\tF7", "&Compile\tF7"},
    {1, 33344, "ﾒｲｸ(&K)", "Ma&ke"},
    {1, 33346, "ﾋﾞﾙﾄﾞ(&B)", "&Build"},
    {1, 33348, "中止(&T)", "S&top"},
    {0, 0, "設定(&S)", "&Setup"},
    {1, 33400, "開発環境(&D)...", "&Development Environment..."},
    {1, 33402, "ﾂｰﾙ(&T)...", "&Tools..."},
    {1, 33404, "ｴﾃﾞｨﾀ(&E)...", "&Editor..."},
    {1, 33406, "ｴﾗｰｼﾞｬﾝﾌﾟ(&J)...", "Error &Jump..."},
    {1, 0, nullptr, nullptr},
    {1, 33408, "ｷｰの定義(&K)...", "&Key Definition..."},
    {1, 33410, "ｷｰ定義一覧(&L)...", "Key &List..."},
    {0, 0, "ｳｨﾝﾄﾞｳ(&W)", "&Window"},
    {1, 33500, "新しいｳｨﾝﾄﾞｳ(&N)", "&New Window"},
    {1, 33502, "ｱｲｺﾝの整列(&I)", "Arrange &Icons"},
    {1, 33504, "重ねて表示(&C)", "&Cascade"},
    {1, 33506, "上下に並べて表示(&H)", "Tile &Horizontally"},
    {1, 33508, "左右に並べて表示(&V)", "Tile &Vertically"},
    {1, 33510, "分割(&P)", "S&plit"},
    {1, 0, nullptr, nullptr},
    {1, 33512, "再表示(&R)", "&Refresh"},
    {1, 33514, "すべて再表示(&A)", "Refresh &All"},
    {1, 0, nullptr, nullptr},
    {1, 33516, "閉じる(&O)", "Cl&ose"},
    {1, 33518, "すべて閉じる(&L)", "C&lose All"},
    {0, 0, "ﾍﾙﾌﾟ(&H)", "&Help"},
    {1, 33600, "目次(&C)", "&Contents"},
    {1, 33602, "ｷｰﾜｰﾄﾞで検索(&F)", "&Find"},
    {1, 33604, "ｻﾎﾟｰﾄ情報(&S)", "&Support Information"},
    {1, 0, nullptr, nullptr},
    {1, 33606, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "&About..."},
};

// The four list popups: title, first id of each language.
struct ListPopup {
  const char* ja;
  const char* en;
  uint32_t jid;
  uint32_t eid;
};
const ListPopup kLists[4] = {
    {"最新のﾃｷｽﾄﾌｧｲﾙ(&E)", "R&ecent Text File", 33028, 33033},
    {"最新のﾜｰｸｽﾍﾟｰｽ(&T)", "Recen&t Workspace File", 33038, 33043},
    {"ﾂｰﾙの起動(&L)", "Too&l execution", 33412, 33413},
    {"ｱｸﾃｨﾌﾞﾌﾟﾛｼﾞｪｸﾄの設定(&V)", "Acti&ve Project", 33300, 33301},
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

uint32_t ShellCommands::japanese_id(uint32_t id) {
  // The recent lists have their own English ranges.
  if (id >= 33033 && id <= 33037) return id - 5;
  if (id >= 33043 && id <= 33047) return id - 5;
  if (id >= 33028 && id <= 33047) return id;
  if (id >= 33000 && id < 33700 && (id & 1)) return id - 1;
  return id;
}

namespace {
// The bar toggles of the View menu: taken only while the bar exists, else
// the routing goes on to the modules.
void* view_bar(uint32_t j) {
  switch (j) {
    case 33204: return cmn().YciCmnGetCommonToolBar();
    case 33206: return man().YciManGetManToolBar();
    case 33208: return man().YciManGetProjectToolBar();
    case 33214: return cmn().YciCmnGetBookMarkToolBar();
    default: return nullptr;
  }
}
class BarToggles : public kzui::CommandTarget {
 public:
  bool on_cmd_msg(uint32_t id, int32_t code, void*, kzui::HandlerInfo* info) override {
    const uint32_t j = id & ~1u;
    if (code != kzui::kCnCommand || (j != 33204 && j != 33206 && j != 33208 && j != 33214)) return false;
    auto* bar = static_cast<QWidget*>(view_bar(j));
    if (!bar) return false;
    if (info) return info->found = true;
    bar->setVisible(!bar->isVisible());
    return true;
  }
};
}  // namespace

ShellCommands::ShellCommands(ShellApp& app, ShellFrame& frame)
    : app_(app), frame_(frame), bars_(std::make_unique<BarToggles>()) {
  frame_.router().prepend(bars_.get());
  install_handlers();
  // The tab commands act on the window whose tab the menu was opened for.
  kzui::CommandMap& map = frame_.own_commands();
  for (uint32_t id = 33808; id <= 33817; ++id) map.on(id, [this, id] { tab_command(id); });
  map.on_update_range(33808, 33817, [this](kzui::CmdUI& ui) { ui.enable(tab_enabled(ui.id())); });
}

namespace {
struct TabItem {
  uint32_t id;
  const char* ja;
  const char* en;
};
constexpr TabItem kTabItems[] = {{33808, "閉じる(&C)", "&Close"},
                                 {33810, "他のｳｨﾝﾄﾞｳをすべて閉じる(&A)", "Close &All But This"},
                                 {33812, "元のｻｲｽﾞに戻す(&R)", "&Restore"},
                                 {33814, "最小化(&N)", "Mi&nimize"},
                                 {33816, "最大化(&X)", "Ma&ximize"}};
}  // namespace

QMenu* ShellCommands::tab_menu(QMdiSubWindow* window) {
  tab_window_ = window;
  auto* menu = new QMenu(&frame_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool en = app_.english();
  for (const TabItem& t : kTabItems) frame_.commands().add_menu_item(menu, en ? t.id + 1 : t.id, qs(en ? t.en : t.ja));
  return menu;
}

bool ShellCommands::tab_enabled(uint32_t id) const {
  QMdiSubWindow* w = tab_window_;
  if (!w) return false;
  // A window whose hints are customised offers only the buttons it names;
  // otherwise it has them all.
  const Qt::WindowFlags f = w->windowFlags();
  auto offers = [f](Qt::WindowType hint) { return !(f & Qt::CustomizeWindowHint) || (f & hint); };
  switch (id & ~1u) {
    case 33808: return offers(Qt::WindowCloseButtonHint);
    case 33810: return frame_.mdi()->subWindowList().size() > 1;
    case 33812: return w->isMinimized() || w->isMaximized();
    case 33814: return !w->isMinimized() && offers(Qt::WindowMinimizeButtonHint);
    case 33816: return !w->isMaximized() && offers(Qt::WindowMaximizeButtonHint);
    default: return false;
  }
}

void ShellCommands::tab_command(uint32_t id) {
  QMdiSubWindow* w = tab_window_;
  if (!w || !tab_enabled(id)) return;
  switch (id & ~1u) {
    case 33808: w->close(); break;
    case 33810:
      for (QMdiSubWindow* other : frame_.mdi()->subWindowList())
        if (other != w) other->close();
      break;
    case 33812: w->showNormal(); break;
    case 33814: w->showMinimized(); break;
    case 33816: w->showMaximized(); break;
    default: break;
  }
}

void ShellCommands::hook_tab_bar() {
  QTabBar* bar = frame_.mdi()->findChild<QTabBar*>();
  if (!bar || bar->property("kzTabMenu").toBool()) return;
  bar->setProperty("kzTabMenu", true);
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  // A tab's tip is the full title of its window.
  auto tips = [this, bar] {
    const QList<QMdiSubWindow*> windows = frame_.mdi()->subWindowList();
    for (int i = 0; i < bar->count() && i < windows.size(); ++i) bar->setTabToolTip(i, windows[i]->windowTitle());
  };
  connections_.push_back(QObject::connect(frame_.mdi(), &QMdiArea::subWindowActivated, bar, tips));
  tips();
  connections_.push_back(QObject::connect(bar, &QWidget::customContextMenuRequested, bar, [this, bar](const QPoint& at) {
    const int index = bar->tabAt(at);
    const QList<QMdiSubWindow*> windows = frame_.mdi()->subWindowList();
    if (index < 0 || index >= windows.size()) return;
    tab_menu(windows[index])->popup(bar->mapToGlobal(at));
  }));
}

ShellCommands::~ShellCommands() {
  // The frame's windows outlive this object while the frame is destroyed.
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  stop_monitor();
  frame_.router().remove(bars_.get());
}

QString ShellCommands::base_text(uint32_t id) const {
  auto it = texts_.find(japanese_id(id));
  return it == texts_.end() ? QString() : it->second;
}

std::string ShellCommands::last_find_text() const {
  const auto& items = app_.find_strings().items();
  return items.empty() ? std::string() : items.front();
}

void ShellCommands::build_menu_bar() {
  const bool en = app_.english();
  QMenuBar* bar = frame_.menuBar();
  bar->clear();
  texts_.clear();
  lists_[0] = lists_[1] = lists_[2] = lists_[3] = nullptr;
  QMenu* top = nullptr;
  QMenu* sub = nullptr;
  for (const MenuLine& l : kMenu) {
    const QString text = QString::fromUtf8(l.ja ? (en ? l.en : l.ja) : "");
    QMenu* parent = l.depth == 0 ? nullptr : l.depth == 1 ? top : sub;
    if (l.id == 0 && l.ja) {
      QMenu* m = l.depth == 0 ? bar->addMenu(text) : parent->addMenu(text);
      frame_.commands().watch_menu(m);
      if (l.depth == 0) top = m;
      else sub = m;
    } else if (l.id == 0) {
      parent->addSeparator();
    } else {
      if (l.depth == 2 && sub->actions().isEmpty()) grey_popup(top, sub, l.id);
      if (l.depth == 1 && l.id == 33500) list_windows(top);
      texts_[l.id] = text;
      frame_.commands().add_menu_item(parent, en ? l.id + 1 : l.id, text);
    }
  }
  insert_list_popups();
}

void ShellCommands::grey_popup(QMenu* menu, QMenu* popup, uint32_t first) {
  // Popups with a rule of their own, known by their first command; each is
  // enabled or greyed as its menu opens, wherever the modules' items put it.
  if (first != 33146 && first != 33320 && first != 33324 && first != 33336) return;
  QObject::connect(menu, &QMenu::aboutToShow, popup, [this, popup, first] {
    popup->menuAction()->setEnabled(popup_enabled(first));
  });
}

void ShellCommands::list_windows(QMenu* menu) {
  QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
    for (QAction* a : menu->actions())
      if (a->property("kzWindowEntry").toBool()) delete a;
    const QList<QMdiSubWindow*> windows = frame_.mdi()->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    menu->addSeparator()->setProperty("kzWindowEntry", true);
    // At most nine, numbered, the active one checked.
    for (int i = 0; i < windows.size() && i < 9; ++i) {
      QMdiSubWindow* w = windows[i];
      QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
      a->setProperty("kzWindowEntry", true);
      a->setCheckable(true);
      a->setChecked(w == frame_.mdi()->activeSubWindow());
      QObject::connect(a, &QAction::triggered, w, [this, w] {
        if (w->isMinimized()) w->showNormal();
        frame_.mdi()->setActiveSubWindow(w);
      });
    }
  });
}

bool ShellCommands::popup_enabled(uint32_t first) {
  // Bookmark: as its command; adding projects, adding members and the
  // configurations: as the commands inside them, without the table.
  if (first == 33146) return shell_command(33146, 0, 0, 0) == 0;
  const bool w = man().YciManDLLGetWorkspace(nullptr, 0) > 0;
  if (!w || man().YciManDLLCheckExecute()) return false;
  if (first == 33320) return !deb().YiDebCheckDebug();
  const bool j = man().YciManDLLGetProject(nullptr, 0) > 0;
  if (first == 33324) return j;
  return j && !deb().YiDebCheckDebug();
}

void ShellCommands::adopt_module_items() {
  kzui::CommandBinder& binder = frame_.commands();
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    binder.watch_menu(menu);
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        walk(a->menu());
        continue;
      }
      const uint32_t id = kzui::command_id(a);
      if (id == 0) continue;
      const std::vector<QAction*> bound = binder.actions(id);
      if (std::find(bound.begin(), bound.end(), a) == bound.end()) binder.bind(a, id, true);
    }
  };
  for (QAction* top : frame_.menuBar()->actions())
    if (top->menu()) walk(top->menu());
}

void ShellCommands::insert_list_popups() {
  QMenuBar* bar = frame_.menuBar();
  const QList<QAction*> tops = bar->actions();
  // The add-in menus that are on the bar: a rebuilt bar has only the
  // shell's seven menus, whatever the modules inserted at start-up.
  const int addins = std::max(0, std::min(static_cast<int>(app_.customise().addin_menus().size()),
                                          static_cast<int>(tops.size()) - 7));
  const bool en = app_.english();
  for (int which = 0; which < 4; ++which) {
    int target = which < 2 ? 0 : which == 2 ? 4 + addins : 3;
    if (target >= tops.size() || !tops[target]->menu()) continue;
    QMenu* menu = tops[target]->menu();
    const QString title = QString::fromUtf8(en ? kLists[which].en : kLists[which].ja);
    bool present = false;
    for (QAction* a : menu->actions())
      if (a->text() == title) present = true;
    if (present) continue;
    auto* popup = new QMenu(title, menu);
    // Filled before the update pass of the binder runs over it.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, which] { fill_list(popup, which); });
    const uint32_t first = en ? kLists[which].eid : kLists[which].jid;
    frame_.commands().add_menu_item(popup, first, qs(app_.ui_text(8418)));
    const QList<QAction*> items = menu->actions();
    QAction* before = nullptr;
    if (which < 2) before = items.size() >= 2 ? items[items.size() - 2] : nullptr;
    else if (which == 3) before = items.isEmpty() ? nullptr : items.front();
    menu->insertMenu(before, popup);
    lists_[which] = popup;
    if (which == 3) {
      // The project list's entry: only with a project open, no build running
      // and the debugger not active.
      QObject::connect(menu, &QMenu::aboutToShow, popup, [popup] {
        popup->menuAction()->setEnabled(man().YciManDLLGetProject(nullptr, 0) > 0 && !man().YciManDLLCheckExecute() &&
                                        !deb().YiDebCheckDebug());
      });
    }
  }
}

void ShellCommands::fill_list(QMenu* popup, int which) {
  const bool en = app_.english();
  const uint32_t first = en ? kLists[which].eid : kLists[which].jid;
  popup->clear();
  std::vector<std::string> entries;
  if (which == 0) entries = app_.recent_sources().items();
  if (which == 1) entries = app_.recent_projects();
  if (which >= 2) {
    // Asked until there is no name (at most as many as there are commands).
    const size_t most = which == 2 ? 32 : 10;
    int32_t index = 0;
    while (entries.size() < most) {
      const int32_t before = index;
      const char* name = which == 2 ? man().YciManGetToolMenu(&index) : man().YciManDLLGetProjectNameList(&index);
      if (!name) break;
      entries.emplace_back(name);
      if (index == before) break;  // an index that does not move would repeat the entry
    }
  }
  const uint32_t rule = which == 0 ? 33010 : which == 1 ? 33008 : which == 2 ? 33412 : 33300;
  const bool on = is_shell_command(rule);
  list_counts_[which] = static_cast<uint32_t>(entries.size());
  if (entries.empty()) {
    QAction* a = frame_.commands().add_menu_item(popup, first, qs(app_.ui_text(8418)));
    a->setEnabled(false);
    return;
  }
  const uint32_t step = which < 2 ? 1 : 2;
  std::string active;
  if (which == 3) {
    app_.active_project_name(active);
    active_project_ = -1;
  }
  for (size_t i = 1; i <= entries.size(); ++i) {
    const std::string& e = which < 2 ? entries[entries.size() - i] : entries[i - 1];
    // A workspace is kept in its stored form: the person reads its path.
    const std::string shown = which == 1 ? kzsys::to_native(e) : e;
    char text[1100];
    std::snprintf(text, sizeof text, "&%zu %s", i, (shown.empty() ? e : shown).c_str());
    const uint32_t id = first + step * static_cast<uint32_t>(i - 1);
    QString t = QString::fromUtf8(text);
    if (which >= 2) t = qs(app_.keys().menu_text_with_key(static_cast<int32_t>(japanese_id(id)), text));
    QAction* a = frame_.commands().add_menu_item(popup, id, t);
    a->setEnabled(on);
    if (which == 3) {
      a->setCheckable(true);
      if (strcasecmp(e.c_str(), active.c_str()) == 0 && active_project_ < 0) active_project_ = static_cast<int32_t>(i - 1);
      a->setChecked(active_project_ == static_cast<int32_t>(i - 1));
    }
  }
}

int32_t ShellCommands::dispatch_key(uint32_t code, bool shift, bool ctrl, bool alt) {
  app_.customise().note_key(code);
  const int32_t id = app_.keys().lookup_current(code, shift, ctrl, alt);
  if (id != 0) frame_.router().execute(static_cast<uint32_t>(id));
  return id;
}

void ShellCommands::start_monitor() {
  if (!deb().YiDebIsExecuting()) return;
  stop_monitor();
  ticks_ = 0;
  const int32_t ms = deb().YiDebMonitoringGetElapse();
  timer_ = new QTimer(&frame_);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { monitor_tick(); });
  timer_->start(ms > 0 ? ms : 1000);
  if (!timer_->isActive()) {
    delete timer_;
    timer_ = nullptr;
    deb().YiDebMonitoringFail();
    app_.set_pending(2305);
    app_.show_pending();
  }
}

void ShellCommands::stop_monitor() {
  delete timer_;
  timer_ = nullptr;
}

bool ShellCommands::monitor_running() const { return timer_ && timer_->isActive(); }

void ShellCommands::enable_monitor(bool on) {
  // Paused, the timer is kept (stopped); resumed, it runs again.
  if (!timer_) return;
  if (on && !timer_->isActive()) timer_->start();
  if (!on) timer_->stop();
}

void ShellCommands::monitor_tick() {
  if (ticks_ < 2) {
    ++ticks_;
    return;
  }
  deb().YiDebMonitoringNotify();
}

void ShellCommands::run_ended(uint64_t wparam, intptr_t lparam) {
  stop_monitor();
  app_.post_request(2);
  deb().YiDebProgramStopped(lparam);
  if (wparam) app_.show_pending();
  app_.post_request(1);
}

void ShellCommands::run_monitor() { app_.refresh_statusbar(); }

void ShellCommands::tile(bool horizontal) {
  // Horizontally: the windows one above the other, each the full width;
  // vertically: side by side, each the full height.
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : frame_.mdi()->subWindowList())
    if (!w->isMinimized() && !w->isHidden()) windows.push_back(w);
  if (windows.isEmpty()) return;
  const QRect area = frame_.mdi()->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[i];
    if (w->isMaximized()) w->showNormal();
    if (horizontal) {
      const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
      w->setGeometry(0, top, area.width(), bottom - top);
    } else {
      const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
      w->setGeometry(left, 0, right - left, area.height());
    }
  }
}

void ShellCommands::arrange_icons() {
  // The minimised windows in a row along the bottom, from the left.
  const QRect area = frame_.mdi()->viewport()->rect();
  int x = 0;
  for (QMdiSubWindow* w : frame_.mdi()->subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, area.height() - w->height());
    x += w->width();
  }
}

int ShellCommands::open_source(const char* path, int32_t line) {
  if (!deb().YiDebCheckDebug()) return 0;
  return deb().YiDebFileLoadSource(path ? path : "", line);
}

kzui::CmdUI ShellCommands::update(uint32_t id) { return frame_.router().query(id); }

int ShellCommands::shell_command(uint32_t jid, int flags, int32_t value, int32_t line) {
  const int32_t arg = (flags & 0x02) ? value : 0;
  if (jid >= 33300 && jid <= 33319) {
    if (!(flags & 0x02)) return -1;
    int32_t n = value;
    if (const char* name = man().YciManDLLGetProjectNameList(&n)) {
      const std::string chosen = name;
      man().YciManDLLSetActiveProject(chosen.c_str());
    }
    return 0;
  }
  if (jid >= 33412 && jid <= 33475) {
    if (!(flags & 0x02)) return -1;
    int32_t n = value;
    if (man().YciManGetToolMenu(&n)) man().YciManExecTool(value);
    return 0;
  }
  switch (jid) {
    case 33146: return app_.edit_fanout("EditBookMark", arg) ? 0 : -1;
    case 33148: return cmn().YciCmnEditBookMarkSet(arg) ? 0 : -1;
    case 33150: return cmn().YciCmnEditBookMarkCurNext(1, arg) ? 0 : -1;
    case 33152: return cmn().YciCmnEditBookMarkCurNext(0, arg) ? 0 : -1;
    case 33154: return cmn().YciCmnEditBookMarkNext(1, arg) ? 0 : -1;
    case 33156: return cmn().YciCmnEditBookMarkNext(0, arg) ? 0 : -1;
    case 33158: return cmn().YciCmnEditBookMarkCurAllClear(arg) ? 0 : -1;
    case 33160: case 33162: case 33164: {
      const int32_t kind = (flags & 0x20) ? line : -1;
      int32_t r = kind == 0   ? cmn().YciCmnEditBookMarkAllClear(arg)
                  : kind == 1 ? deb().YiDebEditBookMarkAllClearSrc(arg)
                  : kind == 2 ? deb().YiDebEditBookMarkAllClearMem(arg)
                              : 0;
      return r ? 0 : -1;
    }
  }
  return -1;
}

void ShellCommands::run(uint32_t id) {
  const uint32_t j = japanese_id(id);
  const bool editor = cmn().YciCmnGetActiveYiiEdDocument() != nullptr;
  auto editor_first = [&](kzsys::WrapFn<void()> CmnWrap::*f, const char* fan) {
    if (editor)
      (cmn().*f)();
    else if (fan)
      app_.edit_fanout(fan, 1);
  };
  auto not_supported = [&] { app_.show_not_supported(); };
  // A project manager's dialog that its module does not have yet says so.
  auto man_dialog = [&](auto& f) {
    if (app_.supported(f)) f();
  };
  int result = 0;
  if (j >= 33028 && j <= 33032) {
    const auto& list = app_.recent_sources().items();
    const size_t i = j - 33028;
    if (i < list.size()) cmn().YciCmnOpenFile(list[list.size() - 1 - i].c_str());
    return;
  }
  if (j >= 33300 && j <= 33319) {
    // The project of that number becomes the active one.
    shell_command(j, 0x02, static_cast<int32_t>((j - 33300) / 2), 0);
    app_.show_pending();
    return;
  }
  if (j >= 33412 && j <= 33475) {
    shell_command(j, 0x02, static_cast<int32_t>((j - 33412) / 2), 0);
    app_.show_pending();
    return;
  }
  if (j >= 33038 && j <= 33042) {
    const std::vector<std::string> list = app_.recent_projects();
    const size_t i = j - 33038;
    if (i < list.size()) app_.open_workspace(0x01, list[list.size() - 1 - i].c_str(), 0);
    app_.show_pending();
    return;
  }
  switch (j) {
    case 33000: result = run_file_new_dialog(app_); break;
    case 33006: result = run_file_open_dialog(app_); break;
    case 33012: result = run_file_save_dialog(app_); break;
    case 33016: result = run_file_save_as_dialog(app_); break;
    case 33002: result = app_.new_workspace(); break;
    case 33004: cmn().YciCmnFileNew(); break;
    case 33008: result = app_.open_workspace(0, nullptr, 0); break;
    case 33010:
      // Without a debug session the command has nothing to open yet.
      if (!deb().YiDebCheckDebug()) {
        not_supported();
        result = -1;
        break;
      }
      result = open_source(nullptr, 1);
      break;
    case 33014: result = man().YciManSaveWorkspace() ? 0 : -1; break;
    case 33018:
      if (deb().YiDebCheckDebug()) app_.save_all_files();
      result = cmn().YciCmnFileSaveAllAskMode(0) ? 0 : -1;
      break;
    case 33020: if (editor) cmn().YciCmnFilePrint(); break;
    case 33022: if (!editor) deb().YiDebFileClose(); break;
    case 33024:
      if (deb().YiDebCheckDebug()) deb().YiDebRunDbgEnd();
      man().YciManCloseProject();
      app_.refresh_statusbar();
      app_.post_request(1);
      break;
    case 33026: frame_.close(); return;
    case 33100: editor_first(&CmnWrap::YciCmnEditUndo, "EditUndo"); break;
    case 33102: editor_first(&CmnWrap::YciCmnEditRedo, "EditRedo"); break;
    case 33104: editor_first(&CmnWrap::YciCmnEditCut, "EditCut"); break;
    case 33106:
      if (cmn().YciCmnOutputIsFocus()) {
        const char* s = cmn().YciCmnGetSelectString();
        if (s) copy_text_to_clipboard(s);
      } else {
        editor_first(&CmnWrap::YciCmnEditCopy, "EditCopy");
      }
      break;
    case 33108:
      if (editor) cmn().YciCmnEditPaste();
      else if (!cmn().YciCmnOutputIsFocus()) app_.edit_fanout("EditPaste", 1);
      break;
    case 33110: editor_first(&CmnWrap::YciCmnEditDelete, "EditDelete"); break;
    case 33112:
      if (editor || cmn().YciCmnOutputIsFocus()) cmn().YciCmnEditSelectAll();
      else app_.edit_fanout("EditAllSelect", 1);
      break;
    case 33114: cmn().YciCmnYiiEdFind(); break;
    case 33116: cmn().YciCmnEditFindText(1, 1); break;
    case 33118: cmn().YciCmnEditFindText(0, 1); break;
    case 33120: cmn().YciCmnYiiEdFindFile(); break;
    case 33122: editor_first(&CmnWrap::YciCmnYiiEdReplace, "EditReplaceString"); break;
    case 33124: case 33126: case 33128:
      // Only without a find text is the command refused.
      if (last_find_text().empty()) {
        not_supported();
        result = -1;
      } else {
        app_.edit_fanout(j == 33124 ? "EditReplaceNext" : j == 33126 ? "EditReplacePrevious" : "EditReplaceAll", 1);
      }
      break;
    case 33130: editor_first(&CmnWrap::YciCmnYiiEdJumpLine, "EditJump"); break;
    case 33132: cmn().YciCmnOutputSearchPreviewErrorLine(); break;
    case 33134: cmn().YciCmnOutputSearchNextErrorLine(); break;
    case 33136: cmn().YciCmnOutputSearchTopErrorLine(); break;
    case 33138: cmn().YciCmnOutputSearchBottomErrorLine(); break;
    case 33142: editor_first(&CmnWrap::YciCmnEditAllUndo, nullptr); break;
    case 33144: editor_first(&CmnWrap::YciCmnEditAllRedo, nullptr); break;
    case 33146: case 33148: case 33150: case 33152: case 33154: case 33156: case 33158:
      shell_command(j, 0x02, 1, 0);
      break;
    case 33160: shell_command(j, 0x22, 1, 0); break;
    case 33162: shell_command(j, 0x22, 1, 1); break;
    case 33164: shell_command(j, 0x22, 1, 2); break;
    case 33166:
      if (void* bar = cmn().YciCmnGetBookMarkToolBar(); bar && static_cast<QWidget*>(bar)->isVisible())
        cmn().YciCmnFindTool();
      else
        cmn().YciCmnYiiEdFind();
      break;
    case 33200: cmn().YciCmnPrjViewstate(); break;
    case 33202: cmn().YciCmnOutputViewstate(); break;
    case 33210: frame_.statusBar()->setVisible(!frame_.statusBar()->isVisible()); break;
    case 33212: cmn().YciCmnViewFont(); break;
    case 33216:
      frame_.set_tab_mode(!frame_.tab_mode());
      app_.set_tab_flag(frame_.tab_mode());
      hook_tab_bar();
      break;
    case 33320: man_dialog(man().YciManAddNewProject); break;
    case 33322: man_dialog(man().YciManAddExistProject); break;
    case 33324: man_dialog(man().YciManSetProjectMember); break;
    case 33326: man_dialog(man().YciManSetProjectMemberDir); break;
    case 33328: man_dialog(man().YciManSetStdInfo); break;
    case 33330: man_dialog(man().YciManSetToolOption); break;
    case 33332: man_dialog(man().YciManSetCustomizeBuild); break;
    case 33334: man_dialog(man().YciManSetSubProject); break;
    case 33336: man_dialog(man().YciManAddConstruct); break;
    case 33338: man_dialog(man().YciManSetBuildConstruct); break;
    case 33340: man().YciManAnalyzeInclude(); break;
    case 33342: result = cmn().YciCmnCompile() ? -1 : 0; break;
    case 33344: result = cmn().YciCmnMake() ? -1 : 0; break;
    case 33346: result = cmn().YciCmnBuild() ? -1 : 0; break;
    case 33348: cmn().YciCmnAbort(); break;
    case 33408: show_key_definition(app_, false); break;
    case 33410: show_key_list(app_, false); break;
    case 33400: man_dialog(man().YciManSetEnvironment); break;
    case 33402: man_dialog(man().YciManSetTool); break;
    case 33404: man_dialog(man().YciManSetEditor); break;
    case 33406: man_dialog(man().YciManSetErrorJump); break;
    case 33502: arrange_icons(); break;
    case 33504: frame_.mdi()->cascadeSubWindows(); break;
    case 33506: tile(true); break;
    case 33508: tile(false); break;
    case 33512: deb().YiDebWindowRefresh(); break;
    case 33514: deb().YiDebWindowRefreshAll(); break;
    case 33516:
      // The active child window closes.
      if (QMdiSubWindow* w = frame_.mdi()->activeSubWindow()) w->close();
      break;
    case 33518: app_.close_all_windows(); break;
    case 33604: {
      const std::string path = app_.find_support_text();
      if (!path.empty()) cmn().YciCmnOpenFile(path.c_str());
      return;
    }
    case 33606: app_.run_about(app_.full_report() ? 1 : 0); return;
    case 33700:
      app_.set_english(!app_.english());
      // The whole bar again: the shell's menus in the new language, then the
      // modules' items and add-in menus as at start-up.
      if (app_.hooks().build_menus)
        app_.hooks().build_menus(app_);
      else
        build_menu_bar();
      app_.find_help_files();
      app_.post_request(2);
      return;
    case 33701: case 33711: app_.run_about(1); return;  // the internal information: the full report
    case 33703: deb().YiDebSetupFont(); return;
    case 33704: deb().YiDebSetupColor(); return;
    case 33707: show_key_definition(app_, true); return;
    case 33708: show_key_list(app_, true); return;
    case 33709: app_.set_full_report(!app_.full_report()); return;
    case 33710: app_.set_end_held(!app_.end_held()); return;
    case 33702: case 33705: case 33706: return;
    default: return;
  }
  (void)result;
  app_.show_pending();
}

namespace {
// Commands with a handler here; the others of the table have only their
// update rule (their dialogs are not built).
bool has_handler(uint32_t j) {
  static const uint32_t kNone[] = {33204, 33206, 33208, 33214,
                                   33500, 33510, 33600, 33602};
  for (uint32_t n : kNone)
    if (n == j) return false;
  if (j >= 33028 && j <= 33042) return true;
  return is_shell_command(j) || (j >= 33700 && j <= 33711);
}
}  // namespace

void ShellCommands::install_handlers() {
  kzui::CommandMap& map = frame_.own_commands();
  // Only commands with a handler are taken; the others go on to the modules.
  for (uint32_t id = 33000; id <= 33711; ++id)
    if (has_handler(japanese_id(id))) map.on(id, [this, id] { run(id); });
  map.on_update_range(33000, 33711, [this](kzui::CmdUI& ui) { update_item(ui); });
}

void ShellCommands::update_item(kzui::CmdUI& ui) {
  const uint32_t j = japanese_id(ui.id());
  // The key of the command after the tab (the Japanese id's key).
  if (texts_.count(j) && j != 33342 && j < 33500)
    ui.set_text(qs(app_.keys().menu_text_with_key(static_cast<int32_t>(j), base_text(j).toStdString())));
  if (!enabled_by_rules(j, ui)) ui.enable(false);
}

bool ShellCommands::enabled_by_rules(uint32_t j, kzui::CmdUI& ui) {
  if (j >= 33028 && j <= 33032) return is_shell_command(33010) && j - 33028 < app_.recent_sources().items().size();
  if (j >= 33038 && j <= 33042) return is_shell_command(33008) && j - 33038 < app_.recent_projects().size();
  // Project and tool items: the entries their list popup was filled with.
  if (j >= 33300 && j <= 33319) {
    ui.set_check(static_cast<int32_t>((j - 33300) / 2) == active_project_ ? 1 : 0);
    return is_shell_command(33300) && (j - 33300) / 2 < list_counts_[3];
  }
  if (j >= 33412 && j <= 33475) return is_shell_command(33412) && (j - 33412) / 2 < list_counts_[2];
  const bool table = is_shell_command(j);
  if (!table) return has_handler(j);
  // Each state is asked once, and only when a rule needs it.
  int cache[7] = {-1, -1, -1, -1, -1, -1, -1};
  auto once = [&cache](int i, const std::function<bool()>& ask) {
    if (cache[i] < 0) cache[i] = ask() ? 1 : 0;
    return cache[i] == 1;
  };
  auto P = [&] { return once(0, [] { return man().YciManPrjPageIsFocus() != 0; }); };
  auto O = [&] { return once(1, [] { return cmn().YciCmnOutputIsFocus() != 0; }); };
  auto E = [&] { return once(2, [] { return cmn().YciCmnGetActiveYiiEdDocument() != nullptr; }); };
  auto D = [&] { return once(3, [] { return deb().YiDebCheckDebug() != 0; }); };
  auto W = [&] { return once(4, [] { return man().YciManDLLGetWorkspace(nullptr, 0) > 0; }); };
  auto J = [&] { return once(5, [] { return man().YciManDLLGetProject(nullptr, 0) > 0; }); };
  auto B = [&] { return once(6, [] { return man().YciManDLLCheckExecute() != 0; }); };
  const bool child = frame_.mdi()->activeSubWindow() != nullptr;
  auto sel = [] { return cmn().YciCmnYiiEdGetSelection(nullptr) != 0; };
  char item[521] = {0};
  switch (j) {
    case 33008: return !B();
    case 33012: case 33018: return E() || W() || (D() && deb().YiDebGetSaveFlag());
    case 33016: return E() || cmn().YciCmnCheckOutputViewstate() || (D() && deb().YiDebGetSaveFlag());
    case 33020: return E();
    case 33022: return E() || deb().YiDebCheckActiveMDI();
    case 33024: return W();
    case 33100: case 33142: return !P() && !O() && E() && cmn().YciCmnEditUndoSts();
    case 33102: case 33144: return !P() && !O() && E() && cmn().YciCmnEditRedoSts();
    case 33104: case 33110: case 33122: case 33124: case 33126: case 33128: return !P() && !O() && E() && sel();
    case 33106:
      if (P()) return false;
      if (O()) {
        const char* s = cmn().YciCmnGetSelectString();
        return s && *s;
      }
      if (E()) return sel();
      return deb().YiDebGetSelection(nullptr) != 0;
    case 33108:
      if (P() || O()) return false;
      if (E()) return QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
      return deb().YiDebCheckPaste() != 0;
    case 33112: return !P() && (O() || E() || deb().YiDebCheckAllSelect());
    case 33114: return (E() && !O()) || deb().YiDebCheckActiveMDISource();
    case 33166: {
      void* bar = cmn().YciCmnGetBookMarkToolBar();
      return (E() && !O()) || deb().YiDebCheckActiveMDISource() || (bar && static_cast<QWidget*>(bar)->isVisible());
    }
    case 33116: return cmn().YciCmnEditFindText(1, 0) != 0;
    case 33118: return cmn().YciCmnEditFindText(0, 0) != 0;
    case 33120: return true;
    case 33130: return (E() && !O()) || D();
    case 33140:
      return man().YciManDLLGetPrjSelectItem(item, sizeof item) || deb().YiDebCheckPrjWinProperty() || (E() && !O()) ||
             deb().YiDebCheckProperty();
    case 33146: case 33148: case 33150: case 33152: case 33154: case 33156: case 33158:
      return shell_command(j, 0, 0, 0) == 0;
    case 33160: return shell_command(j, 0x22, 0, 0) == 0;
    case 33162: return shell_command(j, 0x22, 0, 1) == 0;
    case 33164: return shell_command(j, 0x22, 0, 2) == 0;
    case 33200: ui.set_check(cmn().YciCmnCheckPrjViewstate() ? 1 : 0); return true;
    case 33202: ui.set_check(cmn().YciCmnCheckOutputViewstate() ? 1 : 0); return true;
    case 33210: ui.set_check(frame_.statusBar()->isVisible() ? 1 : 0); return true;
    case 33216: ui.set_check(frame_.tab_mode() ? 1 : 0); return true;
    case 33204: case 33206: case 33208: case 33214: {
      void* bar = view_bar(j);
      if (!bar) return false;
      ui.set_check(static_cast<QWidget*>(bar)->isVisible() ? 1 : 0);
      return true;
    }
    case 33320: case 33322: return W() && !B() && !D();
    case 33324: case 33326: return W() && J() && !B();
    case 33328: return W() && !B();
    case 33330: case 33334: case 33340: case 33344: case 33346: return W() && J() && !B();
    case 33332: return !B();
    case 33336: case 33338: return W() && J() && !B() && !D();
    case 33342: {
      const char* file = man().YciManDLLGetCompileFilename();
      const std::string f = file ? file : "";
      std::string label = app_.ui_text(man().YciManDLLGetFileType(f.c_str()) == 2 ? 8044 : 8042);
      if (!f.empty()) label += " " + base_name(f);
      label += "\tF7";
      ui.set_text(qs(app_.keys().menu_text_with_key(33342, label)));
      return J() && !B() && !f.empty();
    }
    case 33348: return B();
    case 33400: return !B();
    case 33500: case 33510: case 33600: case 33602: {
      // No handler of the shell's own: enabled only when a module takes the
      // command, as the framework does for any command without a handler.
      kzui::HandlerInfo info;
      const bool taken = frame_.router().on_cmd_msg(ui.id(), kzui::kCnCommand, nullptr, &info);
      return taken || info.found;
    }
    case 33502: case 33504: case 33506: case 33508: return child;
    case 33512: case 33514: return child;
    case 33516: case 33518: return E() || child;
    default: return true;
  }
}

}  // namespace kzshell

namespace kzshell {

void ShellFrame::drop_files(const std::vector<std::string>& paths) {
  raise();
  activateWindow();
  for (const std::string& p : paths) app_.add_file_argument(p);
  app_.process_file_arguments();
}

namespace {
std::function<void()>& close_listener() {
  static std::function<void()> listener;
  return listener;
}
}  // namespace

void ShellFrame::set_close_listener(std::function<void()> listener) { close_listener() = std::move(listener); }

void ShellFrame::closeEvent(QCloseEvent* event) {
  kzui::MainFrame::closeEvent(event);
  if (event->isAccepted() && close_listener()) close_listener()();
}

void ShellFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ShellFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& u : event->mimeData()->urls())
    if (u.isLocalFile()) paths.push_back(u.toLocalFile().toStdString());
  if (paths.empty()) return;
  event->acceptProposedAction();
  drop_files(paths);
}

void install_default_hooks(ShellHooks& hooks) {
  if (!hooks.start_dde) hooks.start_dde = [](ShellApp& app) { start_shell_dde(app); };
  if (!hooks.stop_dde)
    hooks.stop_dde = [](ShellApp&) {
      DdeSrvSendTerminate();
      DdeSrvStop();
    };
  if (!hooks.dde_output) hooks.dde_output = [](ShellApp&, const char* text) { DdeSrvSendOutput(text); };
  if (!hooks.dde_status) hooks.dde_status = [](ShellApp&, const char* text) { DdeSrvSendStatus(text); };
  if (!hooks.dde_execute) hooks.dde_execute = [](ShellApp&) { DdeSrvRunCommand(); };
  if (!hooks.build_menus)
    hooks.build_menus = [](ShellApp& app) {
      // The shell's menu bar first: the modules insert into it.
      if (app.frame()) app.frame()->shell_commands().build_menu_bar();
      build_customise(app.customise(), app.count(), app.export_lookup());
      if (app.frame()) app.frame()->shell_commands().adopt_module_items();
    };
  if (!hooks.default_keys)
    hooks.default_keys = [](ShellApp& app) { load_default_keys(app.keys(), app.count(), app.export_lookup()); };
  if (!hooks.load_key_assignments)
    hooks.load_key_assignments = [](ShellApp& app) {
      load_key_assignments(app.profile(), app.keys(), app.customise());
    };
  if (!hooks.splash)
    hooks.splash = [](ShellApp&, bool on) {
      set_splash_enabled(on);
      if (!on) hide_splash();
    };
  if (!hooks.save_key_assignments)
    hooks.save_key_assignments = [](ShellApp& app) {
      save_key_assignments(app.profile(), app.keys(), app.customise());
    };
}

}  // namespace kzshell
