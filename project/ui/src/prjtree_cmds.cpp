// The project tree's context menu (menu 5101 as a table), its commands with
// their enable rules, the build and debug commands, the mouse and key
// handlers and the listing of DumpTree.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>
#include <set>

#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzbld/setup.h"
#include "kzprjmod/new_sheet.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/member_dialog.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/prj_dialogs.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/supfiles.h"
#include "kzopt/paths.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"
#include "prjtree.h"
#include "svc_common.h"
#include "window.h"

namespace kzprjmod {

// Builds and runs the tree's context menus and turns mouse, key and menu input into actions on the
// selected items. BuildCommandMap ties each command id to a handler and, for most, to an enable
// rule. ShowContextMenu fills a popup from the table, asks those rules which entries to grey, and
// sends the chosen id back through the same map, with the manager window as the second receiver.
// The file lists gathered for a menu stay in members, because the handlers find a file again by
// its id's offset. Dragging is a small state machine in dragState_, shared by the press, move,
// release and Escape handlers.
CManagerWnd* GetManagerWnd();

namespace {

using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

// A menu entry: command (0 a separator, -1 a submenu of the entries
// that follow up to the closing -2), its texts.
struct MenuEntry {
  int id;
  // Both texts are UTF-8; menu_text picks one by the module's language.
  const char* ja;
  const char* en;
};
constexpr MenuEntry kSep{0, "", ""};
constexpr MenuEntry kEnd{-2, "", ""};

// The position in the outer list is the popup's number. popup_of, ShowContextMenu and update_menu
// use these numbers as plain indices, so inserting a popup in the middle shifts every later one.
// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::vector<std::vector<MenuEntry>>& menu_5101() {
  static const std::vector<std::vector<MenuEntry>> m = {
      // 0 "*.c"
      {{37001, "開く", "Open"},
       {36615, "ｺﾝﾊﾟｲﾙ", "Compile"},
       {-1, "設定", "Settings"},
       {37003, "個別設定...", "Individual settings..."},
       {36616, "共通設定に戻す", "Back to common settings"},
       kEnd,
       kSep,
       {36617, "削除", "Delete"},
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 1 "*.obj"
      {{-1, "設定", "Settings"},
       {37003, "個別設定...", "Individual settings..."},
       kEnd,
       kSep,
       {36617, "削除", "Delete"},
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 2 "*.h"
      {{37001, "開く", "Open"}, kSep, {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 3 "other"
      {{37001, "開く", "Open"}, kSep, {36617, "削除", "Delete"}, kSep, {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 4 "PROJECT"
      {{37059, "ｱｸﾃｨﾌﾞﾌﾟﾛｼﾞｪｸﾄに設定", "Set as active project"},
       {37062, "新しいﾌｫﾙﾀﾞ...", "New folder..."},
       {-1, "ﾌﾟﾛｼﾞｪｸﾄへﾒﾝﾊﾞを追加", "Add members to project"},
       {36612, "ﾌｧｲﾙ...", "File..."},
       {37058, "ﾃﾞｨﾚｸﾄﾘ...", "Directory..."},
       kEnd,
       {37003, "ﾌﾟﾛｼﾞｪｸﾄの設定...", "Project settings..."},
       {37004, "ﾘﾝｸ順序...", "Link order..."},
       kSep,
       {37000, "ﾒｲｸ", "Make"},
       {36614, "ﾋﾞﾙﾄﾞ", "Build"},
       kSep,
       {37061, "ﾘﾝｶ/ﾗｲﾌﾞﾗﾘｱの起動", "Start linker/librarian"},
       kSep,
       {37060, "ﾌﾟﾛｼﾞｪｸﾄの削除", "Remove project"},
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 5 "KATEGORY"
      {{37062, "新しいﾌｫﾙﾀﾞ...", "New folder..."},
       {-1, "ﾌｫﾙﾀﾞへﾒﾝﾊﾞを追加", "Add members to folder"},
       {36612, "ﾌｧｲﾙ...", "File..."},
       {37058, "ﾃﾞｨﾚｸﾄﾘ...", "Directory..."},
       kEnd,
       {-1, "設定", "Settings"},
       {37003, "個別設定...", "Individual settings..."},
       {36616, "共通設定に戻す", "Back to common settings"},
       kEnd,
       kSep,
       {37000, "ﾒｲｸ", "Make"},
       {36614, "ﾋﾞﾙﾄﾞ", "Build"},
       kSep,
       {36617, "削除", "Delete"},
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 6 "INCLUDE"
      {{37000, "ﾒｲｸ", "Make"}, {36614, "ﾋﾞﾙﾄﾞ", "Build"}, kSep, {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 7 "LST", 8 "HEX"
      {{36618, "（なし）", "(none)"}},
      {{36634, "（なし）", "(none)"}},
      // 9, 10
      {{37005, "OPEN_ASM", "OPEN_ASM"}},
      {{36650, "（なし）", "(none)"}},
      // 11 "DEBUG"
      {{-1, "ｾｯﾄｱｯﾌﾟの追加", "Add setup"},
       {37053, "新規作成...", "New..."},
       {37066, "参照...", "Browse..."},
       kEnd,
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 12 "*.sup"
      {{37054, "ﾃﾞﾊﾞｯｸﾞの開始", "Start debugging"},
       kSep,
       {37055, "設定の変更...", "Change settings..."},
       kSep,
       {36617, "削除", "Delete"},
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 13 "Workspace"
      {{-1, "ﾌﾟﾛｼﾞｪｸﾄの追加", "Add project"},
       {37056, "新規作成...", "New..."},
       {37057, "既存のﾌﾟﾛｼﾞｪｸﾄ...", "Existing project..."},
       kEnd,
       kSep,
       {37002, "ﾌﾟﾛﾊﾟﾃｨ...", "Properties..."}},
      // 14 "SUBPRJ"
      {{37063, "ｻﾌﾞﾌﾟﾛｼﾞｪｸﾄの削除", "Remove sub-project"}},
  };
  return m;
}

// The low ten bits of a Windows language id are the primary language and 0x11 is Japanese: 0x0411
// & 0x3FF gives 0x11, so the sublanguage does not matter.
bool japanese() { return (CManagerModule::instance().language() & 0x3FF) == 0x11; }

QString menu_text(const MenuEntry& e) { return QString::fromUtf8(japanese() ? e.ja : e.en); }

// Fills menu from the popup at position; the command ids on the actions.
void fill_popup(QMenu* menu, int position) {
  const auto& entries = menu_5101()[static_cast<size_t>(position)];
  // The top of the stack is the menu now being filled. For popup 0 the -1 entry pushes "Settings",
  // 37003 and 36616 go into it, and the -2 pops back to the popup itself. Each -1 needs its -2, or
  // the rest of the entries land in the submenu.
  std::vector<QMenu*> stack{menu};
  for (const MenuEntry& e : entries) {
    if (e.id == 0) stack.back()->addSeparator();
    else if (e.id == -1) stack.push_back(stack.back()->addMenu(menu_text(e)));
    else if (e.id == -2) stack.pop_back();
    else stack.back()->addAction(menu_text(e))->setData(e.id);
  }
}

// Depth first, so an entry inside a submenu is found as well; null when the popup has no such
// command. Separators are passed over, as their missing data would read as id 0.
QAction* find_action(QMenu* menu, int id) {
  for (QAction* a : menu->actions()) {
    if (a->menu())
      if (QAction* f = find_action(a->menu(), id)) return f;
    if (!a->isSeparator() && a->data().toInt() == id) return a;
  }
  return nullptr;
}

std::string native(const std::string& path) {
  const std::string n = kzsys::to_native(path);
  // A path that cannot be converted is used as it came rather than lost.
  return n.empty() ? path : n;
}

bool file_exists(const std::string& path) { return !path.empty() && kzopt::CheckFileExists(path, 0); }

// Maps an item's kind bit to its position in menu_5101, or -1 for an item without a menu. Bit 16
// covers more than one fixed folder, so there the label decides: "Dependencies" gives 6, "Debug"
// gives 11, another text gives none.
int popup_of(int kindBit, const QString& text) {
  switch (kindBit) {
    case 1: return 13;
    case 2: return 4;
    case 4: return 14;
    case 8: return 5;
    case 16: return text == QLatin1String("Dependencies") ? 6 : text == QLatin1String("Debug") ? 11 : -1;
    case 32: case 64: case 128: return 0;
    case 256: case 512: case 1024: return 1;
    case 2048: case 8192: return 3;
    case 4096: case 16384: return 2;
    case 32768: case 65536: return 12;
    default: return -1;
  }
}

// The list files of a member (or of the project) that exist: the
// member's listing, the project's map.
// The list files the model names for a source member or for the project
// (kind 10) in a configuration, whether they are on the disk or not.
std::vector<std::string> list_files(kzprj::CPrjConfig* c, CPrjFileItem* item, int kind) {
  std::vector<std::string> out;
  c->CollectListFileNames(item, kind, out);
  // Empty names go out here, since the place in this list later becomes the offset of a menu
  // command.
  out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
  return out;
}

bool debugging() { return CallYiDebCheckDebug() != 0; }

// Routes a command: the tree first, then the manager window.
void route_command(CPrjPageTreeCtrl* tree, uint32_t id) {
  // A true result means the tree's map took the command, and the window must then not see it a
  // second time.
  if (tree && tree->commands().on_cmd_msg(id, kzui::kCnCommand, nullptr, nullptr)) return;
  if (CManagerWnd* w = GetManagerWnd()) w->OnCmdMsg(id, kzui::kCnCommand, nullptr, nullptr);
}

// Asks for a command's state in the same order as route_command, so the entry is greyed by the
// same receiver that would carry it out.
bool update_state(CPrjPageTreeCtrl* tree, QAction* a) {
  const uint32_t id = static_cast<uint32_t>(a->data().toInt());
  kzui::CmdUI ui(id);
  if (!tree->commands().on_cmd_msg(id, kzui::kCnUpdateCommandUi, &ui, nullptr))
    if (CManagerWnd* w = GetManagerWnd()) w->OnCmdMsg(id, kzui::kCnUpdateCommandUi, &ui, nullptr);
  return ui.enabled();
}

void update_menu(CPrjPageTreeCtrl* tree, QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      update_menu(tree, a->menu());
      continue;
    }
    // The (none) entries stay greyed.
    const int id = a->data().toInt();
    // The id alone is not enough: 36618 and 36634 are also the first real list file and the first
    // HEX file. The text is therefore compared with the "(none)" label, which the three
    // placeholder entries share.
    if ((id == 36618 || id == 36634 || id == 36650) && a->text() == menu_text(menu_5101()[7][0])) {
      a->setEnabled(false);
      continue;
    }
    a->setEnabled(update_state(tree, a));
  }
}


}  // namespace

// Shows the message, then gives the keyboard focus back to the tree, so that keys work on the
// selection again after the answer. Returns the button's id.
int CPrjPageTreeCtrl::AskAndRefocus(uint32_t id, const std::string& fallback, const std::string& after, int style) {
  const int r = svc::Message(id, fallback, after, style);
  setFocus(Qt::OtherFocusReason);
  return r;
}

// Builds the popup for item, lets the user choose and runs the choice, all before returning. pos
// is in viewport coordinates. Steps that change ids or add entries must come before update_menu,
// which sets each entry's state from the id it carries at that moment.
void CPrjPageTreeCtrl::ShowContextMenu(Item* item, const QPoint& pos) {
  // The path of the last menu is dropped first, so that 37005 cannot refer to the file of an item
  // clicked earlier.
  asmFile_.clear();
  if (!item) return;
  const int kind = GetKindBit(item);
  const int position = popup_of(kind, item->text(0));
  if (position < 0) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("5101"));
  menu.setProperty("popupPosition", position);
  fill_popup(&menu, position);
  if (position == 0)
    if (QAction* a = find_action(&menu, 36615))
      a->setText(QString::fromStdString(ModuleText(kind == 128 ? 8534 : 8536, kind == 128 ? "ｱｾﾝﾌﾞﾙ" : "ｺﾝﾊﾟｲﾙ")) +
                 QLatin1Char(' ') + item->text(0));
  // While a debug session runs, the entry that starts debugging becomes the one that ends it, but
  // only for a setup of kind 65536 in the active project. The id changes along with the text, so
  // the enable rule of 37065 applies instead of that of 37054.
  if (position == 12 && kind == 65536 && debugging()) {
    CPrjProject* p = GetProjectOfItem(item);
    if (p && svc::Ws() && svc::Ws()->GetActiveProject() == p)
      if (QAction* a = find_action(&menu, 37054)) {
        a->setData(37065);
        a->setText(QString::fromStdString(ModuleText(8658, "ﾃﾞﾊﾞｯｸﾞの終了")));
      }
  }
  // The submenus below name files of one particular member or project, so they are left out when
  // several items are selected.
  if (GetSelectedCount() <= 1) {
    CPrjFileItem* o = ObjectOf(item);
    const int fk = o ? o->GetFileKind() : 0;
    CPrjProject* p = GetProjectOfItem(item);
    kzprj::CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
    if ((position == 0 || fk == 10) && c && (fk == 1 || fk == 2 || fk == 14 || fk == 10)) {
      listFiles_.clear();
      menu.addSeparator();
      QMenu* sub = menu.addMenu(QString::fromStdString(ModuleText(8545, "ﾘｽﾄﾌｧｲﾙを開く")));
      listFiles_ = list_files(c, o, fk);
      // The commands 36618 to 36633 leave room for 16 files. A seventeenth would get 36634, which
      // is the first HEX file.
      if (listFiles_.size() > 16) listFiles_.resize(16);
      if (listFiles_.empty()) fill_popup(sub, 7);
      // The entry shows the bare file name, while its id holds the index: the third file gets
      // 36620. A path without a separator is shown whole, because npos + 1 is 0.
      for (size_t n = 0; n < listFiles_.size(); ++n)
        sub->addAction(kzui::cp932_to_qstring(listFiles_[n].substr(listFiles_[n].find_last_of("\\/") + 1)))
            ->setData(static_cast<int>(36618 + n));
    }
    if (fk == 10 && c) {
      c->CollectConverterFileNames(hexFiles_);
      hexFiles_.erase(std::remove(hexFiles_.begin(), hexFiles_.end(), std::string()), hexFiles_.end());
      // Again 16 at most, for the ids 36634 to 36649.
      if (hexFiles_.size() > 16) hexFiles_.resize(16);
      if (!hexFiles_.empty()) {
        QMenu* sub = menu.addMenu(QString::fromStdString(ModuleText(8572, "HEXﾌｧｲﾙを開く")));
        for (size_t n = 0; n < hexFiles_.size(); ++n)
          sub->addAction(kzui::cp932_to_qstring(hexFiles_[n].substr(hexFiles_[n].find_last_of("\\/") + 1)))
              ->setData(static_cast<int>(36634 + n));
      }
    }
    if (position == 0 && (kind == 32 || kind == 64) && o && c) {
      // The name is put together from the configuration's directory and the member's output name;
      // nothing here checks that the file exists. The enable rule of 37005 does that and greys the
      // entry if it is missing.
      asmFile_ = c->GetLstDirPath(1) + o->GetOutputName() + ".src";
      if (asmFile_.size() > 260) asmFile_.resize(260);
      menu.addSeparator();
      menu.addAction(QString::fromStdString(ModuleText(8578, "ｱｾﾝﾌﾞﾗｿｰｽﾌｧｲﾙを開く")))->setData(37005);
    }
  }
  update_menu(this, &menu);
  // exec waits for the choice and gives null when the menu is dismissed. The command runs while
  // the menu still exists, so reading the chosen action's data is valid.
  QAction* chosen = menu.exec(viewport()->mapToGlobal(pos));
  if (chosen && chosen->isEnabled()) route_command(this, static_cast<uint32_t>(chosen->data().toInt()));
}

// The listing.

void CPrjPageTreeCtrl::DumpItems(const Item* first, int depth, std::string& out) const {
  const Item* parent = first ? first->parent() : nullptr;
  const int count = parent ? parent->childCount() : topLevelItemCount();
  // Qt's index lookups take a non-const pointer; the item itself is not changed.
  Item* start = const_cast<Item*>(first);
  for (int n = first ? (parent ? parent->indexOfChild(start) : indexOfTopLevelItem(start)) : count; n < count; ++n) {
    const Item* i = parent ? parent->child(n) : topLevelItem(n);
    const int icon = IconOf(i);
    const IconInfo& info = IconAt(icon);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    // A line is the indent, the selection mark, the icon's mark if it has one, the fold mark and
    // the text. An unselected, folded container "Src" with children at depth 1 and no icon mark
    // gives two blanks, one blank, "+" and "Src". "@" stands for a container that is neither
    // expanded nor has children.
    line += IsItemSelected(i) ? "*" : " ";
    if (info.mark) line += info.mark;
    if (info.container) line += i->isExpanded() ? "-" : i->childCount() ? "+" : "@";
    else line += " ";
    line += kzui::qstring_to_cp932(i->text(0)) + "\r\n";
    out += line;
    if (i->isExpanded() && i->childCount()) DumpItems(i->child(0), depth + 1, out);
  }
}

std::string CPrjPageTreeCtrl::DumpText() const {
  std::string out;
  if (topLevelItemCount()) DumpItems(topLevelItem(0), 0, out);
  return out;
}

// Opening.

int CPrjPageTreeCtrl::OpenSelection() {
  if (GetSelectedCount() > 1) return 0;
  Item* i = GetFirstSelectedItem();
  const int fk = GetFileItemKind(i);
  if (!fk) return 0;
  const std::string path = GetItemFullPath(i);
  CPrjProject* p = GetProjectOfItem(i);
  kzprj::CPrjWorkspace* w = svc::Ws();
  const bool active = p && w && w->GetActiveProject() == p;
  switch (fk) {
    case 1: case 2: case 14: case 16: return CallYciFrmOpenSourceFile(native(path).c_str(), 0);
    case 6: case 9: return CallYciCmnOpenFileLine(native(path).c_str(), 0);
    case 8: {
      // The configurator's page for the file, or the file itself when it
      // has no page (then the focus comes back here); 1 for the active
      // project even when nothing could be opened.
      if (!active) return 0;
      const int r = OpenKernelConfigFile(ObjectOf(i));
      if (IsKernivaTypeAvailable() && !svc::Running() && !(GetFuncWrap() && GetFuncWrap()->kcf.YciKcfOpenConfigPage.bound()))
        setFocus(Qt::OtherFocusReason);
      return r;
    }
    case 15: {
      if (!active) return 0;
      kzprj::CPrjConfig* c = p->GetActiveConfig();
      CPrjFileItem* current = c ? c->GetCurrentSupfile() : nullptr;
      // Paths are compared without regard to case, so the current setup is recognised even when it
      // is spelled differently.
      const bool same = current && kzopt::EqualNoCase(current->GetItemFullPath(), path);
      if (!debugging()) {
        // The setup must be made current before the session starts, and only when it is not so
        // already.
        if (!same) SetCurrentSupfile(ObjectOf(i), c);
        return CallYiDebRunDbgStart(0);
      }
      // Another setup than the running one: after a yes the old session ends, the setup is
      // switched and the new session starts, in this order. A no leaves the running session and
      // its setup untouched.
      if (!same) {
        if (AskAndRefocus(8321, "I0212W: 現在のﾃﾞﾊﾞｯｸﾞを終了してﾃﾞﾊﾞｯｸﾞを開始しますか?", "", kzprj::kMbYesNo) ==
            kzprj::kIdNo)
          return 0;
        CallYiDebRunDbgEnd();
        SetCurrentSupfile(ObjectOf(i), c);
        return CallYiDebRunDbgStart(0);
      }
      // The setup of the running session was opened again, which is taken as a wish to end it.
      if (AskAndRefocus(8328, "I0219W: ﾃﾞﾊﾞｯｸﾞを終了しますか?", "", kzprj::kMbYesNo) == kzprj::kIdYes)
        return CallYiDebRunDbgEnd();
      return 0;
    }
    default: return 0;
  }
}

// Deleting.

void CPrjPageTreeCtrl::AfterLinkChange(const std::vector<CPrjProject*>& projects) {
  for (CPrjProject* p : projects) {
    // GetNextConfig moves pos on by itself; a null configuration is skipped and the walk
    // continues.
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (kzprj::CPrjConfig* c = CPrjProject::GetNextConfig(pos)) {
        for (int tool : {2, 3}) {
          c->WriteToolOptionFiles(1, tool, nullptr);
          c->SetOptionUpdateTime(1, tool, nullptr);
        }
      }
    p->NotifyManagerInfo(2, p->GetActiveConfig());
  }
}

// Asks, then removes each deletable selected item. Returns 1 on success and 0 when the user
// declines or a removal reports failure. It does not test for a running build; the callers' rules
// do that.
int CPrjPageTreeCtrl::DeleteSelection() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor puts the cursor back on each way out, including the early return after a no. Qt
  // stacks override cursors, so every set needs its restore.
  struct Restore {
    ~Restore() { QGuiApplication::restoreOverrideCursor(); }
  } restore;
  if (AskAndRefocus(8007, "E0251W: 選択されたﾌｧｲﾙをﾌﾟﾛｼﾞｪｸﾄから削除しますか?", "", kzprj::kMbYesNo) !=
      kzprj::kIdYes)
    return 0;
  int bits = 0;
  std::vector<CPrjProject*> changed;
  // Each listed item in turn; a removal may take later listed items with
  // it (they lay in a removed folder), so the list is read afresh.
  std::set<Item*> done;
  for (;;) {
    Item* next = nullptr;
    for (Item* i : SelectedItems())
      if (!done.count(i)) {
        next = i;
        break;
      }
    if (!next) break;
    done.insert(next);
    if (!IsDeletable(next)) continue;
    // The project is looked up before the removal, as the item may no longer exist afterwards.
    CPrjProject* p = GetProjectOfItem(next);
    const int r = RemoveMembersOfItem(next);
    bits |= r;
    // Bit 4 marks a removal after which the link options must be written anew. Each project is
    // noted once, however many of its members go.
    if ((r & 4) && p && std::find(changed.begin(), changed.end(), p) == changed.end()) changed.push_back(p);
  }
  int result = 0;
  // One failure is enough for the message and the result 0, even if other items were removed. The
  // selection is then left as it is.
  if (bits & 1) {
    svc::Message(8054, "E4135W: ﾌｧｲﾙを削除できません。", "", 0);
  } else {
    result = 1;
    Item* caret = currentItem();
    ClearSelection();
    if (caret) {
      SelectTreeItem(caret);
      SetAnchorItem(caret);
    }
  }
  // Runs after a partial failure too, because the removals that did succeed have already changed
  // their projects.
  AfterLinkChange(changed);
  return result;
}

// Individual options back to the common ones.

void CPrjPageTreeCtrl::ResetIndividualOptions(Item* item) {
  if (!item) return;
  const int fk = GetItemFileKind(item);
  if (fk == 17 || fk == 1 || fk == 14 || fk == 2) {
    for (int n = 0; n < item->childCount(); ++n) ResetIndividualOptions(item->child(n));
  }
  CPrjFileItem* o = ObjectOf(item);
  CPrjProject* p = GetProjectOfItem(item);
  kzprj::CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  if (o && c && o->GetFileKind() != 17 && svc::DropIndividualOptions(c, o)) RefreshItemImage(item, -1);
}

// Add setup: a new setup file named in dialog 5302, then made by the
// wizard or copied from a chosen file; the entry goes again when that
// does not succeed.

void CPrjPageTreeCtrl::AddSetup(CPrjProject* p, bool browse) {
  kzprj::CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  if (!c) return;
  // The entry is in the project before its file is made, since the file's path comes from it. From
  // here on, every way out without success must reach the removal at the end.
  CPrjFileItem* entry = RunSetupNameDialog(c, this);
  setFocus(Qt::OtherFocusReason);
  if (!entry) return;
  const std::string target = entry->GetItemFullPath();
  bool done = false;
  if (!browse) {
    done = RunSupSetupWizard(c, target);
    if (done) {
      // A debugger module that names no type leaves the chip to be chosen.
      char type[260] = {0};
      CallYiDebGetDebuggerDLLType(type);
      // The flag is set on the new file itself, hence only after the wizard has succeeded.
      if (!type[0]) kzbld::SetMcuChangeFlag(native(target));
    }
  } else if (Seams().choose_file) {
    FileChooserRequest r;
    r.open = true;
    r.flags = 0x1804;  // read-only box hidden, path and file must exist
    r.filter = ModuleText(8527, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.sup)|*.sup|すべて(*.*)|*.*||");
    r.folder = GetCommonDlgDir(4);
    r.parent = this;
    FileChooserAnswer a;
    if (Seams().choose_file(r, a, {}) && !a.path.empty()) {
      const size_t slash = a.path.find_last_of('/');
      // The folder is remembered with its trailing slash: "C:/work/a.sup" gives "C:/work/".
      if (slash != std::string::npos) SetCommonDlgDir(4, a.path.substr(0, slash + 1));
      const std::string to = native(target);
      std::error_code ec;
      // The chosen file may already be the target. copy_file reports an error for a file copied
      // onto itself, so this case counts as done without copying. Case is ignored, as in Windows
      // file names.
      if (QString::fromStdString(a.path).compare(QString::fromStdString(to), Qt::CaseInsensitive) == 0) {
        done = true;
      } else if (!std::filesystem::exists(a.path, ec)) {
        svc::Message(8057, "E4138W: ﾌｧｲﾙが見つかりません。\r", kzprj::MessagePath(a.path), 0);
      } else if (!std::filesystem::copy_file(a.path, to, std::filesystem::copy_options::overwrite_existing, ec)) {
        svc::Message(8056, "E4137W: ﾌｧｲﾙをｺﾋﾟｰできません。\r", kzprj::MessagePath(to), 0);
      } else {
        RefreshItemImage(static_cast<Item*>(entry->GetTreeItem()), -1);
        done = true;
      }
    }
  }
  // Reached with done false after a cancelled wizard or chooser, a missing file or a failed copy;
  // the entry would otherwise stay without a setup behind it.
  if (!done) svc::ControllerRemoveMember(nullptr, entry, 0);
  setFocus(Qt::OtherFocusReason);
}

// Builds.

void CPrjPageTreeCtrl::RunBuild(int mode) {
  CPrjProject* p = GetProjectOfItem(currentItem());
  if (p) svc::RunProjectBuild(p, mode);
}

// Fills map_ with the handlers and their enable rules. The helper lambdas are captured by value,
// because the map calls the handlers long after this function has returned. The rules are
// evaluated anew for each menu, so they see the current selection, build and debug state.
void CPrjPageTreeCtrl::BuildCommandMap() {
  auto single = [this] { return GetSelectedCount() <= 1; };
  auto busy = [] { return svc::Running(); };
  // Rules only ever switch an entry off. One that finds no objection leaves the state alone.
  auto disable_unless = [](kzui::CmdUI& ui, bool on) {
    if (!on) ui.enable(false);
  };
  auto current_project = [this] { return GetProjectOfItem(currentItem()); };
  auto is_active = [](CPrjProject* p) { return p && svc::Ws() && svc::Ws()->GetActiveProject() == p; };

  map_.on(37001, [this] { OpenSelection(); });
  map_.on_update(37001, [=, this](kzui::CmdUI& ui) {
    // Configurator files (kind 8) cannot be opened while a build runs; other kinds can. With
    // nothing selected all_config is false, so the build does not grey the entry.
    bool all_config = !SelectedItems().empty();
    for (Item* i : SelectedItems()) all_config = all_config && GetItemFileKind(i) == 8;
    disable_unless(ui, single() && !(all_config && busy()));
  });
  map_.on(36615, [] { CallYciCmnCompile(); });
  map_.on_update(36615, [=](kzui::CmdUI& ui) { disable_unless(ui, !busy() && single()); });
  map_.on(37003, [] {
    if (Seams().setting_target_dialog) Seams().setting_target_dialog();
  });
  map_.on_update(37003, [=](kzui::CmdUI& ui) { disable_unless(ui, !busy()); });
  map_.on(36616, [this] {
    if (AskAndRefocus(8008, "E0252W: ﾂｰﾙｵﾌﾟｼｮﾝを共通設定にしますか?", "", kzprj::kMbYesNo) != kzprj::kIdYes) return;
    for (Item* i : std::vector<Item*>(SelectedItems())) ResetIndividualOptions(i);
  });
  map_.on_update(36616, [=](kzui::CmdUI& ui) { disable_unless(ui, !busy()); });
  // Unlike 36616 this ignores the selection and clears every configuration, not just the active
  // one.
  map_.on(36613, [this] {
    if (AskAndRefocus(8009, "E0253W: すべてのﾌｧｲﾙのﾂｰﾙｵﾌﾟｼｮﾝを共通設定にしますか?", "", kzprj::kMbYesNo) !=
        kzprj::kIdYes)
      return;
    // Every member of the first project loses its individual options; the
    // icons follow the model.
    Item* first = root_ && root_->childCount() ? root_->child(0) : nullptr;
    // A std::function, since a plain lambda cannot call itself by name. Children come before their
    // parent, and folders only get their icon refreshed.
    std::function<void(Item*)> walk = [&](Item* i) {
      for (int n = 0; n < i->childCount(); ++n) walk(i->child(n));
      CPrjFileItem* o = ObjectOf(i);
      CPrjProject* p = GetProjectOfItem(i);
      if (o && p && o->GetFileKind() != 17)
        for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
          if (kzprj::CPrjConfig* c = CPrjProject::GetNextConfig(pos)) svc::DropIndividualOptions(c, o);
      RefreshItemImage(i, -1);
    };
    if (first) walk(first);
  });
  map_.on(36617, [this] { DeleteSelection(); });
  map_.on_update(36617, [=, this](kzui::CmdUI& ui) { disable_unless(ui, !busy() && IsDeletable(currentItem())); });
  map_.on(37002, [this] {
    std::vector<CPrjFileItem*> objects;
    // mask and edit go unchanged to the property sheet. A multiple selection keeps the 1 and 1 set
    // here; for a single item the file kind chooses them.
    int mask = 1, edit = 1;
    if (GetSelectedCount() > 1) {
      for (Item* i : SelectedItems())
        if (ObjectOf(i)) objects.push_back(ObjectOf(i));
    } else {
      Item* i = currentItem();
      CPrjFileItem* o = ObjectOf(i);
      if (!o) return;
      switch (o->GetFileKind()) {
        case 1: case 2: case 14: mask = 11; break;
        case 8: case 9: case 19: mask = 1, edit = 0; break;
        case 10: {
          CPrjProject* p = GetProjectOfItem(i);
          kzprj::CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
          if (!c || !c->GetTargetItem()) return;
          // A project is represented by the target item of its active configuration; without one
          // no sheet opens.
          o = c->GetTargetItem();
          mask = 33, edit = 0;
          break;
        }
        case 15: mask = 4, edit = 0; break;
        // Folders of kind bit 16, the fixed ones such as "Debug", can be viewed but not edited.
        case 17: mask = 16, edit = GetKindBit(i) == 16 ? 0 : 1; break;
        default: mask = 1;
      }
      objects.push_back(o);
    }
    // Comes after the choice by kind, so a running build makes every sheet read-only.
    if (svc::Running()) edit = 0;
    if (Seams().member_property_sheet) Seams().member_property_sheet(objects, mask, edit);
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37002, [=, this](kzui::CmdUI& ui) {
    // A single item may show its properties even during a build. For several, each must have a
    // kind from 32 to 2048, or 8192: selecting kinds 256 and 4096 together greys the entry.
    if (single()) return;
    bool plain = true;
    for (Item* i : SelectedItems()) {
      const int k = GetKindBit(i);
      plain = plain && ((k >= 32 && k <= 2048) || k == 8192);
    }
    disable_unless(ui, plain && !busy());
  });
  map_.on(37059, [=] {
    if (CPrjProject* p = current_project()) svc::M().model().ActivateProject(p);
  });
  map_.on_update(37059, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy() && !debugging()); });
  map_.on(37062, [=, this] {
    Item* i = currentItem();
    CPrjProject* p = current_project();
    if (!p) return;
    auto* folder = dynamic_cast<kzprj::CPrjFolder*>(ObjectOf(i));
    // On a folder (kind bit 8) the new folder goes inside it, with the folder's path passed along;
    // on a project the null parent and the empty path stand for the top level.
    RunNewFolderDialog(p, GetKindBit(i) == 8 ? folder : nullptr, GetKindBit(i) == 8 ? GetFolderPath(i, true) : "", this);
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37062, [=](kzui::CmdUI& ui) {
    CPrjProject* p = current_project();
    disable_unless(ui, !busy() && single() && p && !IsEarlierVersion(p));
  });
  map_.on(37004, [=, this] {
    if (CPrjProject* p = current_project()) RunLinkOrderDialog(p, this);
  });
  map_.on(36612, [this] {
    if (CFamilyAdapter* a = CManagerModule::instance().adapter()) a->RunMemberFileDialog(this, ObjectOf(currentItem()));
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(36612, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy()); });
  map_.on(37058, [this] {
    RunMemberDirectoryDialog(ObjectOf(currentItem()), this);
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37058, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy()); });
  map_.on_update(37004, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy()); });
  map_.on(37060, [=, this] {
    CPrjProject* p = current_project();
    if (!p || AskAndRefocus(8010, "E0254W: 選択されたﾌﾟﾛｼﾞｪｸﾄをﾜｰｸｽﾍﾟｰｽから削除しますか?", "",
                            kzprj::kMbYesNo) != kzprj::kIdYes)
      return;
    // The model takes the project's node with it.
    svc::Ws()->RemoveProject(p);
  });
  map_.on_update(37060, [=](kzui::CmdUI& ui) {
    // The active project cannot be removed; another one has to be activated first.
    disable_unless(ui, single() && !busy() && !debugging() && !is_active(current_project()));
  });
  // Add project > New...: the new-project sheet, the project added to the
  // open workspace.
  map_.on(37056, [this] {
    NewSheetWorker(1, {}, 0, this);
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37056, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy() && !debugging()); });
  map_.on(37057, [this] {
    // Tested again when the command runs, apart from the enable rule, before the dialog opens.
    if (svc::M().execution().CheckNotExecuting() == 1) RunAddExistProjectDialog(this);
    setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37057, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy() && !debugging()); });
  map_.on(37063, [this] {
    Item* i = currentItem();
    Item* parent = i ? i->parent() : nullptr;
    // Only a sub-project entry directly under a project qualifies. The link is identified by the
    // parent's file name and the entry's own label, so the label must stay the sub-project's name.
    if (GetKindBit(i) != 4 || GetKindBit(parent) != 2 || !ObjectOf(parent)) return;
    svc::M().model().RemoveSubProjectLink(ObjectOf(parent)->GetItemFileName(), kzui::qstring_to_cp932(i->text(0)));
  });
  map_.on_update(37063, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy()); });
  // Build, Make, Start linker/librarian.
  map_.on(37000, [this] { RunBuild(0); });
  map_.on(36614, [this] { RunBuild(1); });
  map_.on(37061, [this] { RunBuild(2); });
  // A project of type 4 can be made or built only while it is the active one. Starting the linker
  // or librarian has its own rule without this condition.
  auto build_rule = [=](kzui::CmdUI& ui) {
    CPrjProject* p = current_project();
    disable_unless(ui, single() && !busy() && !(p && p->GetProjectType() == 4 && !is_active(p)));
  };
  map_.on_update(37000, build_rule);
  map_.on_update(36614, build_rule);
  map_.on_update(37061, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !busy()); });
  // Debug setup and sessions.
  map_.on(37053, [=, this] { AddSetup(current_project(), false); });
  map_.on(37066, [=, this] { AddSetup(current_project(), true); });
  // A new setup is barred by a debug session but not by a running build.
  map_.on_update(37053, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !debugging()); });
  map_.on_update(37066, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !debugging()); });
  // Same path as opening the setup file, including the question when another session is running.
  map_.on(37054, [this] { OpenSelection(); });
  map_.on_update(37054, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && is_active(current_project())); });
  map_.on(37065, [this] {
    // The session may have ended since the menu was drawn, so it is checked again before asking.
    if (debugging() &&
        AskAndRefocus(8328, "I0219W: ﾃﾞﾊﾞｯｸﾞを終了しますか?", "", kzprj::kMbYesNo) == kzprj::kIdYes)
      CallYiDebRunDbgEnd();
  });
  map_.on_update(37065, [=](kzui::CmdUI& ui) {
    disable_unless(ui, debugging() && single() && is_active(current_project()));
  });
  map_.on(37055, [=, this] {
    CPrjProject* p = current_project();
    const std::string path = GetItemFullPath(currentItem());
    if (p && !path.empty() && p->GetActiveConfig()) RunSupSetupWizard(p->GetActiveConfig(), path);
  });
  map_.on_update(37055, [=](kzui::CmdUI& ui) { disable_unless(ui, single() && !debugging()); });
  // The files of the submenus.
  auto open_listed = [this](const std::vector<std::string>& files, uint32_t n) {
    if (n >= files.size()) return;
    if (!CallYciCmnOpenFileLine(native(files[n]).c_str(), 0)) setFocus(Qt::OtherFocusReason);
  };
  // Both ranges hold 16 ids, the same limit that ShowContextMenu sets on the lists.
  map_.on_range(36618, 36633, [=, this](uint32_t id) { open_listed(listFiles_, id - 36618); });
  map_.on_range(36634, 36649, [=, this](uint32_t id) { open_listed(hexFiles_, id - 36634); });
  map_.on_update_range(36618, 36633, [this](kzui::CmdUI& ui) {
    const size_t n = ui.id() - 36618;
    // The names come from the model and may belong to files not built yet; such entries are shown
    // but greyed.
    if (n >= listFiles_.size() || !file_exists(listFiles_[n])) ui.enable(false);
  });
  map_.on_update_range(36634, 36649, [this](kzui::CmdUI& ui) {
    const size_t n = ui.id() - 36634;
    if (n >= hexFiles_.size() || !file_exists(hexFiles_[n])) ui.enable(false);
  });
  map_.on(37005, [this] {
    if (file_exists(asmFile_) && !CallYciCmnOpenFileLine(native(asmFile_).c_str(), 0)) setFocus(Qt::OtherFocusReason);
  });
  map_.on_update(37005, [this](kzui::CmdUI& ui) {
    if (!file_exists(asmFile_)) ui.enable(false);
  });
}

// Mouse and keys.

void CPrjPageTreeCtrl::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  Item* hit = itemAt(pos);
  mods_ = e->modifiers();
  if (e->button() == Qt::RightButton) {
    setFocus(Qt::MouseFocusReason);
    if (!hit) {
      ClearSelection();
      SetAnchorItem(nullptr);
    } else {
      // A right press inside a multiple selection keeps it, so the menu applies to all of it.
      // Outside, the row becomes the only selection. The menu itself waits for the release.
      if (!IsItemSelected(hit)) {
        ClearSelection();
        SetAnchorItem(hit);
        SelectTreeItem(hit);
      }
      SetCaretQuietly(hit);
    }
    return;
  }
  if (e->button() != Qt::LeftButton) return QTreeWidget::mousePressEvent(e);
  const bool had_focus = hasFocus();
  dragStart_ = pos;
  pressed_ = hit != nullptr;
  setFocus(Qt::MouseFocusReason);
  // The expand button: the native handling alone.
  const QRect row = hit ? visualItemRect(hit) : QRect();
  // visualItemRect begins right of the indent, so a press left of it is on the branch area.
  const bool on_button = hit && pos.x() < row.left();
  if (on_button) {
    const bool c = cause_;
    // cause_ is off just for the native call and then gets its former value back.
    cause_ = false;
    QTreeWidget::mousePressEvent(e);
    cause_ = c;
    return;
  }
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  if (!hit) {
    Item* caret = currentItem();
    // A press on the empty area reduces the selection to the caret row instead of clearing it.
    ClearSelection();
    SetAnchorItem(caret);
    SelectTreeItem(caret);
    return;
  }
  if (!ctrl && !shift) {
    // The selection is not reduced yet, because this press may begin a drag of all selected rows.
    // internal_ records that, and a release without a drag then reduces it to the caret.
    if (IsItemSelected(hit)) {
      SetCaretQuietly(hit);
      internal_ = 1;
      if (!had_focus && !hasFocus()) {
        dragState_ = 0;
        return;
      }
      dragStart_ = pos;
      // 1 and 3 mean armed, with something movable or with nothing movable. mouseMoveEvent turns
      // them into 2 and 4 once the pointer has gone far enough.
      dragState_ = AnySelectedMovable() ? 1 : 3;
      return;
    }
    // The caret is already on this unselected row, so there is no caret move to make and the row
    // is selected directly.
    if (hit == currentItem()) {
      ClearSelection();
      SetAnchorItem(hit);
      SelectTreeItem(hit);
    } else {
      MoveCaret(hit);
    }
    return;
  }
  // Ctrl on the caret row toggles it in place; other rows go through MoveCaret.
  if (ctrl && hit == currentItem()) {
    if (IsItemSelected(hit)) DeselectTreeItem(hit);
    else SelectTreeItem(hit);
    return;
  }
  MoveCaret(hit);
}

// Keeps at most one row highlighted: the old row's flag is cleared before the new one is set. Null
// just removes the highlight.
void CPrjPageTreeCtrl::SetDropHighlight(Item* item) {
  if (dropTarget_ == item) return;
  if (dropTarget_) {
    static_cast<CMultiSelItem*>(dropTarget_)->dropHighlight = false;
    viewport()->update();
  }
  dropTarget_ = item;
  if (item) {
    static_cast<CMultiSelItem*>(item)->dropHighlight = true;
    viewport()->update();
  }
}

// dragState_ is 0 for no drag, 1 and 3 for armed, 2 for dragging movable items and 4 for dragging
// what cannot move. An armed drag starts at a Manhattan distance of 5 pixels, so 3 across and 2
// down is enough.
void CPrjPageTreeCtrl::mouseMoveEvent(QMouseEvent* e) {
  const bool held = e->buttons() & Qt::LeftButton;
  const QPoint pos = e->position().toPoint();
  auto drop_drag = [this] { CancelDrag(); };
  const int moved = (pos - dragStart_).manhattanLength();
  // The control's own begin-drag: a press on a row not yet selected that
  // moves on with the button held.
  if (dragState_ == 0 && held && pressed_ && moved >= 5) dragState_ = AnySelectedMovable() ? 2 : 4;
  switch (dragState_) {
    case 1:
    case 2:
      // The button is up although no release arrived here, so the drag is dropped rather than left
      // hanging.
      if (!held) {
        drop_drag();
        break;
      }
      if (dragState_ == 1 && moved >= 5) dragState_ = 2;
      if (dragState_ == 2) {
        GrabForDrag();
        // The highlighted row is also the drop target that the release will use; null shows the
        // forbidden cursor.
        Item* target = DropTargetAt(pos);
        SetDropHighlight(target);
        setCursor(target ? QCursor(Qt::DragMoveCursor) : QCursor(Qt::ForbiddenCursor));
        setProperty("dragCursor", target ? "drop" : "noentry");
      }
      break;
    case 3:
    case 4:
      if (!held) {
        drop_drag();
        break;
      }
      if (dragState_ == 3 && moved >= 5) dragState_ = 4;
      if (dragState_ == 4) {
        GrabForDrag();
        // Carrying what cannot move.
        setCursor(QCursor(Qt::ClosedHandCursor));
        setProperty("dragCursor", "forbidden");
      }
      break;
    default: break;
  }
  // While a drag is armed or running Qt does not see the move, so its own selection by dragging
  // cannot interfere.
  if (dragState_ == 0) QTreeWidget::mouseMoveEvent(e);
}

// The drag's grab is on the viewport, which gets the mouse events (a grab
// on the tree itself lost the release in its scroll area).
void CPrjPageTreeCtrl::GrabForDrag() {
  // Called on every move of a drag, but grabs only once.
  if (QWidget::mouseGrabber() != viewport()) viewport()->grabMouse();
}

// Ends a drag without a drop: the grab, the cursor and the highlight go.
void CPrjPageTreeCtrl::CancelDrag() {
  // A grab held by some other widget is left alone. internal_ is not touched here; the handlers
  // that need it cleared do so themselves.
  if (QWidget* g = QWidget::mouseGrabber(); g == viewport() || g == this) g->releaseMouse();
  unsetCursor();
  setProperty("dragCursor", QVariant());
  dragState_ = 0;
  SetDropHighlight(nullptr);
}

void CPrjPageTreeCtrl::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  Item* caret = currentItem();
  pressed_ = false;
  // Another button's release during a drag ends it without a drop.
  if ((dragState_ == 2 || dragState_ == 4) && e->button() != Qt::LeftButton) {
    CancelDrag();
    internal_ = 0;
    return;
  }
  if (e->button() == Qt::RightButton) {
    // The menu is that of the first selected item, which need not be the row under the pointer.
    if (GetSelectedCount() && itemAt(pos)) ShowContextMenu(GetFirstSelectedItem(), pos);
    return;
  }
  if (dragState_ == 2 || dragState_ == 4) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    internal_ = 0;
    const int count = GetSelectedCount();
    Item* target = dropTarget_;
    // During a build or without a target nothing moves, but the clean-up below still runs.
    if (dragState_ == 2 && !svc::Running() && target) {
      int bits = 0;
      std::vector<CPrjProject*> changed;
      // A copy of the selection, since moving items can change the selection during the loop.
      const std::vector<Item*> items = SelectedItems();
      std::vector<Item*> moved_folders;
      for (size_t n = 0; n < items.size(); ++n) {
        Item* item = items[n];
        // An item inside a folder that moves goes with the folder.
        bool inside = false;
        // With folder A and a file in it both selected, A is moved and the file is skipped, as it
        // has already gone along. Moving it too would take it out of A.
        for (Item* f : moved_folders)
          for (Item* up = item->parent(); up && !inside; up = up->parent()) inside = up == f;
        if (inside) continue;
        // Read before the move, after which the item may belong to another project.
        CPrjProject* from = GetProjectOfItem(item);
        // A folder already lying directly in the target is not recorded, so selected items inside
        // it are still moved on their own.
        if (GetItemFileKind(item) == 17 && item->parent() != target) moved_folders.push_back(item);
        const int r = MoveItem(target, item);
        bits |= r;
        // Bits 1 and 2 together mean that the source project's link input changed. Bit 8 stops the
        // loop at once; bit 4 asks whether to go on, but not after the last item.
        if ((r & 1) && (r & 2) && from && std::find(changed.begin(), changed.end(), from) == changed.end())
          changed.push_back(from);
        if (r & 8) break;
        if (n + 1 < items.size() && (r & 4) &&
            AskAndRefocus(8103, "E4239W: ﾒﾝﾊﾞの追加処理を継続しますか？", "", kzprj::kMbYesNo) != kzprj::kIdYes)
          break;
      }
      SortChildren(target);
      // The target's project needs new link options as well, once, and not a second time if it was
      // also a source.
      if ((bits & 1) && (bits & 2)) {
        CPrjProject* to = GetProjectOfItem(target);
        if (to && std::find(changed.begin(), changed.end(), to) == changed.end()) changed.push_back(to);
        AfterLinkChange(changed);
      }
    }
    // Comes after the moves, because it clears dropTarget_ and the drag state they depend on.
    CancelDrag();
    // A changed count means that the moves disturbed the selection, so it is reduced to the caret
    // row.
    if (GetSelectedCount() != count) {
      Item* now = currentItem() ? currentItem() : caret;
      ClearSelection();
      if (now) {
        SelectTreeItem(now);
        SetAnchorItem(now);
      }
    }
    QGuiApplication::restoreOverrideCursor();
  } else if (internal_) {
    dragState_ = 0;
    internal_ = 0;
    if (caret) {
      ClearSelection();
      SelectTreeItem(caret);
      SetAnchorItem(caret);
    }
  }
  QTreeWidget::mouseReleaseEvent(e);
}

void CPrjPageTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidget::mouseDoubleClickEvent(e);
  Item* hit = itemAt(e->position().toPoint());
  // Opens only when the row under the pointer has also become the caret.
  if (hit && hit == currentItem()) OpenSelection();
}

void CPrjPageTreeCtrl::contextMenuEvent(QContextMenuEvent* e) {
  // The mouse's menu opens on the button's release.
  if (e->reason() == QContextMenuEvent::Mouse) return;
  // Opened from the keyboard, so there is no pointer position to use and the menu appears at the
  // viewport's top left corner.
  if (GetSelectedCount()) ShowContextMenu(GetFirstSelectedItem(), QPoint(0, 0));
}

void CPrjPageTreeCtrl::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Escape && dragState_ != 0) {
    CancelDrag();
    // Otherwise the release that follows would be taken for a plain click and reduce the selection
    // to the caret.
    internal_ = 0;
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Item* caret = currentItem();
    const int k = GetKindBit(caret);
    // Enter folds or unfolds items with kind bits 1, 2, 8 and 16, and opens the rest.
    if (caret && (k == 1 || k == 2 || k == 8 || k == 16)) caret->setExpanded(!caret->isExpanded());
    else OpenSelection();
    return;
  }
  if (key == Qt::Key_Delete) {
    // The key bypasses the command map and its enable rule, so the build check is made here. One
    // deletable item in the selection is enough; DeleteSelection skips the others.
    if (!svc::Running() && AnySelectedDeletable()) DeleteSelection();
    return;
  }
  if (key == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier)) {
    if (GetSelectedCount()) ShowContextMenu(GetFirstSelectedItem(), QPoint(0, 0));
    return;
  }
  CMultiSelTreeCtrl::keyPressEvent(e);
}

}  // namespace kzprjmod
