// The project window page: made when a workspace is made or opened, gone
// at its close; the moves of drag and drop over the model's folder tree,
// files dropped from the desktop, and the exports that ask the page.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/config_dialog.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/exports.h"
#include "kzprjmod/member_dialog.h"
#include "kzprjmod/module.h"
#include "kzprjmod/prj_dialogs.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"
#include "prjtree.h"
#include "svc_common.h"
#include "window.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {

CManagerWnd* GetManagerWnd();

namespace {

using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

std::unique_ptr<CPrjPage> g_page;

bool link_input(int k) { return k == 1 || k == 14 || k == 2 || k == 3 || k == 11 || k == 4 || k == 5 || k == 8; }

kzprj::CPrjFolder* folder_of(CPrjFileItem* o) { return dynamic_cast<kzprj::CPrjFolder*>(o); }

std::string stored(const std::string& native) {
  const std::string s = kzsys::from_native(native);
  return s.empty() ? native : s;
}

}  // namespace

// Moves.

int CPrjPageTreeCtrl::MoveItem(Item* target, Item* item) {
  if (!target || !item || item->parent() == target || !IsMovable(item)) return 0;
  CPrjProject* dest = GetProjectOfItem(target);
  CPrjProject* src = GetProjectOfItem(item);
  if (!dest || !src) return 0;
  const bool other = dest != src;
  int bits = other ? 1 : 0;
  CPrjFileItem* o = ObjectOf(item);
  if (!o) return bits;
  const int fk = o->GetFileKind();
  kzprj::CPrjFolder* into = folder_of(ObjectOf(target));
  auto added_kind = [](int k) { return k == 8 ? 6 : k == 9 ? 16 : k; };
  auto add_to = [&](CPrjProject* p, CPrjFileItem* obj, kzprj::CPrjFolder* folder, Item* parent_item) -> CPrjFileItem* {
    const int k = obj->GetFileKind();
    std::string path = obj->GetItemFullPath();
    if (k == 17) path = GetFolderPath(parent_item, true) + obj->GetItemFileName();
    return svc::ControllerAddMember(p, path, 0, added_kind(k), folder);
  };
  // The same-name folder at the target (the model's lookup).
  auto existing_folder = [&](CPrjFileItem* folder) -> kzprj::CPrjFolder* {
    return src->FindFolder(GetFolderPath(target, true) + folder->GetItemFileName());
  };
  Item* new_parent = nullptr;
  if (other) {
    CPrjFileItem* made = add_to(dest, o, into, target);
    if (!made) return 4;
    new_parent = static_cast<Item*>(made->GetTreeItem());
  } else if (fk == 9) {
    if (!add_to(dest, o, into, target)) return 4;
  } else {
    kzprj::CPrjFolder* same = fk == 17 ? existing_folder(o) : nullptr;
    if (same && same != o && !same->IsUserFolder()) {
      AskAndRefocus(8122, "E4312W: ﾌｫﾙﾀﾞを移動できません。", "\r\n" + same->GetItemFullPath(), 0);
      return 0;
    }
    if (same && same != o) {
      new_parent = static_cast<Item*>(same->GetTreeItem());
    } else {
      // The model moves it; the item follows with everything under it.
      if (!src->MoveToFolder(o, into)) return 0;
      Item* from = item->parent();
      Item* caret = currentItem();
      from->takeChild(from->indexOfChild(item));
      target->addChild(item);
      SortChildren(target);
      if (caret && caret != currentItem()) SetCaretQuietly(caret);
      if (link_input(fk)) bits |= 2;
      return bits;
    }
  }
  if (link_input(fk)) bits |= 2;
  // The children of a folder copied to another project or merged into a
  // folder of the same name follow one by one.
  for (int n = 0; new_parent && n < item->childCount();) {
    Item* child = item->child(n);
    const int before = item->childCount();
    CPrjFileItem* co = ObjectOf(child);
    if (child->childCount() || (other && co && co->GetFileKind() == 17) ||
        (!other && co && co->GetFileKind() != 9)) {
      const int r = MoveItem(new_parent, child);
      bits |= r & ~4;
      if (r & 8) return bits;
      if ((r & 4) && n + 1 < item->childCount() &&
          AskAndRefocus(8103, "E4239W: ﾒﾝﾊﾞの追加処理を継続しますか？", "", kzprj::kMbYesNo) == kzprj::kIdNo)
        return bits | 8;
    } else if (co) {
      if (add_to(dest, co, folder_of(ObjectOf(new_parent)), new_parent)) {
        if (other) bits |= RemoveMembersOfItem(child) & 4 ? 2 : 0;
        else svc::ControllerRemoveMember(src, co, 0);
      } else {
        bits |= 4;
        if (n + 1 < item->childCount() &&
            AskAndRefocus(8103, "E4239W: ﾒﾝﾊﾞの追加処理を継続しますか？", "", kzprj::kMbYesNo) == kzprj::kIdNo)
          return bits | 8;
      }
    }
    if (item->childCount() == before) ++n;
  }
  if (new_parent) SortChildren(new_parent);
  if (item->childCount() == 0) {
    if (other) RemoveMembersOfItem(item);
    else svc::ControllerRemoveMember(src, o, 0);
  }
  return bits;
}

// Files from the desktop.

void CPrjPageTreeCtrl::DropFiles(const QPoint& pos, const std::vector<std::string>& paths) {
  Item* target = DropTargetAt(pos);
  CPrjProject* p = target ? GetProjectOfItem(target) : nullptr;
  if (!target || !p || paths.empty()) return;
  kzprj::CPrjFolder* into = folder_of(ObjectOf(target));
  int bits = 0;
  for (size_t n = 0; n < paths.size(); ++n) {
    const QFileInfo info(QString::fromStdString(paths[n]));
    if (!info.exists()) continue;
    const bool last = n + 1 == paths.size();
    if (info.isDir()) {
      const std::string name = kzui::qstring_to_cp932(info.fileName());
      CPrjFileItem* f = svc::ControllerAddMember(p, GetFolderPath(target, true) + name, 0, 17, into);
      if (!f) continue;
      // Every file below the directory goes into the new folder (its
      // sub-directories as folders inside it).
      std::vector<std::string> files;
      QDir dir(info.absoluteFilePath());
      for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        files.push_back(e.absoluteFilePath().toStdString());
      Item* sub = static_cast<Item*>(f->GetTreeItem());
      if (sub && !files.empty()) {
        const QRect r = visualItemRect(sub);
        if (!r.isEmpty()) {
          DropFiles(r.center(), files);
        } else {
          // A hidden folder: its files straight into it.
          std::vector<std::pair<std::string, int>> list;
          for (const std::string& file : files)
            if (QFileInfo(QString::fromStdString(file)).isFile()) list.emplace_back(stored(file), 0);
          bits |= svc::AddMemberList(list, p, 0, folder_of(f));
        }
      }
      if (bits & 1) break;
      continue;
    }
    CPrjFileItem* m = svc::ControllerAddMember(p, stored(paths[n]), 0, 0, into);
    if (!m) {
      if (!last && AskAndRefocus(8103, "E4239W: ﾒﾝﾊﾞの追加処理を継続しますか？", "", kzprj::kMbYesNo) != kzprj::kIdYes)
        break;
      continue;
    }
    if (link_input(m->GetFileKind()) && m->GetFileKind() != 8) bits |= 2;
  }
  SortChildren(target);
  if (bits & 2) AfterLinkChange({p});
}

namespace {
std::vector<std::string> dropped_paths(const QMimeData* data) {
  std::vector<std::string> out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
  return out;
}
}  // namespace

void CPrjPageTreeCtrl::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  else e->ignore();
}

void CPrjPageTreeCtrl::dragMoveEvent(QDragMoveEvent* e) {
  if (!e->mimeData()->hasUrls()) return e->ignore();
  Item* target = DropTargetAt(e->position().toPoint());
  SetDropHighlight(target);
  if (target) e->acceptProposedAction();
  else e->ignore();
}

void CPrjPageTreeCtrl::dragLeaveEvent(QDragLeaveEvent*) { SetDropHighlight(nullptr); }

void CPrjPageTreeCtrl::dropEvent(QDropEvent* e) {
  SetDropHighlight(nullptr);
  const std::vector<std::string> paths = dropped_paths(e->mimeData());
  if (paths.empty()) return e->ignore();
  DropFiles(e->position().toPoint(), paths);
  e->acceptProposedAction();
}

// The page.

CPrjPage::~CPrjPage() { DestroyPage(); }

int CPrjPage::CreatePage(kzprj::CPrjWorkspace* workspace) {
  // A host without widgets (a plain client of the module) gets no page.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  tab_ = TreeTabImage();
  // A common module without the project bar's page frame: a tree without
  // a place (nothing is asked that it lacks).
  CDLLFuncWrap* wrap = GetFuncWrap();
  const bool framed = wrap && wrap->cmn.YciCmnGetPageParent.bound() && wrap->cmn.YciCmnDockAddPage.bound() &&
                      wrap->cmn.YciCmnSetManPageWnd.bound();
  auto* parent = static_cast<QWidget*>(framed ? CallYciCmnGetPageParent() : nullptr);
  tree_ = new CPrjPageTreeCtrl(parent);
  tree_->status_text = [](const QString& t) {
    if (CManagerWnd* w = GetManagerWnd()) w->SetStatusText(t);
  };
  int r = -1;
  if (parent) {
    CallYciCmnSetManPageWnd(tree_.data());
    std::string title;
    if (!kzsys::utf8_to_sjis(ModuleText(8547, "ﾌﾟﾛｼﾞｪｸﾄ"), title)) title = "Project";
    r = CallYciCmnDockAddPage(tree_.data(), &tab_, title.c_str(), 0x00FF00);
    inBar_ = r >= 0;
  }
  tree_->SetRoot(workspace);
  return r;
}

int CPrjPage::DestroyPage() {
  if (!tree_) return 0;
  int r = 0;
  if (inBar_ && GetFuncWrap()) {
    CallYciCmnSetManPageWnd(nullptr);
    r = CallYciCmnDockRemovePage(kTreeWindowId);
  }
  inBar_ = false;
  delete tree_.data();
  tree_ = nullptr;
  return r;
}

CPrjPage* GetPrjPage() { return g_page.get(); }
CPrjPageTreeCtrl* GetPrjTree() { return g_page ? g_page->tree() : nullptr; }

void OpenPrjPage(kzprj::CPrjWorkspace* workspace) {
  // Opened again for the same workspace (its file item replaced): a new root.
  if (g_page && g_page->tree()) {
    g_page->tree()->SetRoot(workspace);
    return;
  }
  g_page = std::make_unique<CPrjPage>();
  g_page->CreatePage(workspace);
}

void ClosePrjPage() { g_page.reset(); }

// What the other modules and the host ask of the tree.

// The project window's selection for Compile and the Tools entries: the
// listed items while the tree has the focus.
std::vector<CPrjFileItem*> PrjWindowSelection() {
  std::vector<CPrjFileItem*> out;
  CPrjPageTreeCtrl* t = GetPrjTree();
  if (!t || !t->IsTreeFocused()) return out;
  for (QTreeWidgetItem* i : t->SelectedItems())
    if (CPrjFileItem* o = t->ObjectOf(i)) out.push_back(o);
  return out;
}

}  // namespace kzprjmod

using kzprjmod::GetPrjTree;

PRJ_API int32_t YciManPrjPageIsFocus() {
  kzprj::CPrjWorkspace* w = kzprjmod::svc::Ws();
  return w && w->GetProjectCount() && GetPrjTree() && GetPrjTree()->IsTreeFocused() ? 1 : 0;
}

PRJ_API int32_t YciManDLLGetPrjSelectItem(char* buffer, int32_t size) {
  if (!GetPrjTree()) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetPrjTree()->GetSelectedItemName(buffer, size, true);
}

// Find in the project window (the host's pass word first): 0 when the tree
// does not have the focus, so the next module is asked.
PRJ_API int32_t EditFindText(const char* text, int32_t, int32_t forward, int32_t match_case) {
  kzprjmod::CPrjPageTreeCtrl* t = GetPrjTree();
  kzprj::CPrjWorkspace* w = kzprjmod::svc::Ws();
  if (!t || !w || !w->GetProjectCount() || !t->IsTreeFocused()) return 0;
  if (!text || !*text) return 1;
  std::string utf8;
  if (!kzsys::sjis_to_utf8(text, utf8)) utf8 = text;
  t->FindItemText(utf8, forward != 0, match_case != 0);
  return 1;
}

// The project dependency dialog (nothing without a workspace).
PRJ_API void YciManSetSubProject() { kzprjmod::RunDependencyDialog(); }
// An existing project into the open workspace through dialog 5281; 1 when
// it was added.
PRJ_API int32_t YciManAddExistProject() {
  if (kzprjmod::svc::M().execution().CheckNotExecuting() != 1) return 0;
  return kzprjmod::RunAddExistProjectDialog();
}
// The add-members dialog of the family adapter for the active project;
// I0002W without a workspace holding a project.
PRJ_API void YciManSetProjectMember() {
  if (!kzprjmod::IsWorkspaceWithProjects()) {
    kzprjmod::svc::ModuleMessage(8301, "I0002W: ﾌﾟﾛｼﾞｪｸﾄが開かれていません。", "",
                                 kzprj::kMbOk | kzprj::kIconInformation);
    return;
  }
  if (kzprjmod::CFamilyAdapter* a = kzprjmod::svc::M().adapter()) a->RunMemberFileDialog(nullptr, nullptr);
}
// The member directory dialog 5288, its insert position the active
// project's.
PRJ_API void YciManSetProjectMemberDir() {
  if (kzprjmod::svc::Ws()) kzprjmod::RunMemberDirectoryDialog(nullptr, nullptr);
}
// The configuration dialog (nothing without a workspace).
PRJ_API void YciManAddConstruct() { kzprjmod::RunConfigurationDialog(); }

PRJ_API void YciManProperty() {
  if (kzprjmod::CPrjPageTreeCtrl* t = GetPrjTree()) t->commands().on_cmd_msg(37002, kzui::kCnCommand, nullptr, nullptr);
}

// The tree item of an ordinary folder (path "A\B") of a project (its file
// name; none: the active one).
PRJ_API intptr_t YciManDLLGetPrjPagePosition(const char* project, const char* folder) {
  kzprjmod::CPrjPageTreeCtrl* t = GetPrjTree();
  kzprj::CPrjWorkspace* w = kzprjmod::svc::Ws();
  if (!t || !w) return 0;
  kzprj::CPrjProject* p = project && *project ? w->FindProject(project) : w->GetActiveProject();
  if (!p) return 0;
  auto* node = static_cast<QTreeWidgetItem*>(p->GetProjectTreeItem());
  QTreeWidgetItem* found = folder && *folder ? t->FindItemByPath(node, folder) : nullptr;
  // Only an ordinary folder has a position.
  return found && t->GetKindBit(found) == 8 ? reinterpret_cast<intptr_t>(found) : 0;
}
