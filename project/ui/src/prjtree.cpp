// The project tree's contents: the icon table (kind, file kind, state and
// mark of every icon), the member state and image, the rank order of
// siblings, the item rules of the commands and of drag and drop, and the
// model's ProjectTree over the items.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/kinds.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kzsettings/ini.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"
#include "svc_common.h"
#include "prjtree.h"

namespace kzprjmod {
namespace {

using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

std::string_view file_part(std::string_view path) {
  size_t s = path.size();
  while (s > 0 && path[s - 1] != '\\' && path[s - 1] != '/') --s;
  return path.substr(s);
}
// Drops only the last extension, so "a.b.c" gives "a.b". A name without a dot comes back whole,
// and a name whose only dot is its first character gives an empty string.
std::string stem(const std::string& path) {
  const std::string n(file_part(path));
  const size_t d = n.find_last_of('.');
  return d == std::string::npos ? n : n.substr(0, d);
}
QString q(std::string_view sjis) { return kzui::cp932_to_qstring(sjis); }
std::string lower_text(std::string s) {
  // tolower takes an int in the range of unsigned char; the cast keeps bytes of 0x80 and above
  // from being passed as negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The search starts at the parent, so a project passed in does not find itself. Null when o is
// null or no ancestor is a project.
CPrjProject* project_above(const kzprj::CPrjObject* o) {
  for (const kzprj::CPrjObject* p = o ? o->GetParentObject() : nullptr; p; p = p->GetParentObject())
    if (auto* pr = dynamic_cast<CPrjProject*>(const_cast<kzprj::CPrjObject*>(p))) return pr;
  return nullptr;
}

// A project read from a file of the earlier single-configuration format
// and kept so: its folders and members stay where they are.
bool earlier_version(const CPrjProject* p) { return p && p->GetConfigurationMode() == 1; }

bool is_user_folder(const CPrjFileItem* o) {
  auto* f = dynamic_cast<const kzprj::CPrjFolder*>(o);
  return f && f->IsUserFolder();
}

// The active configuration of the project above an object. A member's
// owner is the project that expands its macros (the model's projects are
// its only owners of that kind): found without a type look-up.
kzprj::CPrjConfig* active_config_above(CPrjFileItem* o) {
  // The short cut holds only when the macro project is also the direct parent; otherwise the
  // parent chain is climbed with a dynamic_cast at each step.
  if (kzprj::ProjectContext* m = o->GetMacroProject(); m && static_cast<kzprj::CPrjObject*>(m) == o->GetParentObject())
    return m->GetActiveConfig();
  CPrjProject* p = project_above(o);
  return p ? p->GetActiveConfig() : nullptr;
}

// The state of a model object in its project's active configuration.
int member_state(CPrjFileItem* o) {
  // Zero is also the answer for a null object, for a kind without a state and when no active
  // configuration is found, so callers cannot tell these from a plain member.
  if (!o) return 0;
  const int k = o->GetFileKind();
  kzprj::CPrjConfig* c = active_config_above(o);
  switch (k) {
    case 1: case 2: case 3: case 4: case 5: case 14: {
      if (!c) return 0;
      const int i = c->GetConfigIndex();
      // Two independent bits: 1 for tool options of the member's own, 2 for a member left out of
      // the link. A kind 1 member with both gives 1 | 2 = 3, which member_image turns into icon
      // 29.
      return (o->GetMemberToolOption(i) ? 1 : 0) | (o->IsLinkedIn(i) ? 0 : 2);
    }
    case 15: {
      auto* owner = dynamic_cast<kzprj::CPrjConfig*>(o->GetParentObject());
      // A setup file belongs to a configuration rather than straight to the project, so it is
      // compared with its own parent's current one, whether or not that configuration is active.
      return owner && owner->GetCurrentSupfile() == o ? 1 : 0;
    }
    case 16: return c && c->FindDependency(o->GetItemFullPath(), 1) ? 1 : 0;
    default: return 0;
  }
}

// The debug type of a setup file: [Debug Type] Type in hexadecimal; -1
// when it cannot be read.
int setup_type(const std::string& path) {
  if (path.size() >= 260) return -1;
  const std::string native = kzsys::to_native(path);
  kzsettings::IniFile ini(native.empty() ? path : native);
  const std::string v = ini.read_string("Debug Type", "Type");
  unsigned t = 0;
  char extra = 0;
  // The %c catches anything after the number: "1" converts one field and is accepted, "1G"
  // converts two and gives -1. "10" is read as hexadecimal, so it gives 16.
  if (v.empty() || std::sscanf(v.c_str(), "%X%c", &t, &extra) != 1) return -1;
  return static_cast<int>(t);
}

// Kinds whose picture shows the member's state in the active configuration.
bool stated_kind(int k) { return (k >= 1 && k <= 5) || k == 14; }

int member_image(CPrjFileItem* o, int state) {
  if (!o) return -1;
  // A state of -1 means "work it out now"; any other value is taken as given, which lets a caller
  // that already knows the state save the look-up.
  if (state == -1) state = member_state(o);
  switch (o->GetFileKind()) {
    case 1: return state == 1 ? 11 : state == 2 ? 28 : state == 3 ? 29 : 3;
    case 2: return state == 1 ? 12 : state == 2 ? 32 : state == 3 ? 33 : 4;
    case 14: return state == 1 ? 15 : state == 2 ? 30 : state == 3 ? 31 : 14;
    case 3: return state == 2 ? 35 : 8;
    case 4: return state == 2 ? 36 : 9;
    case 5: return state == 2 ? 34 : 7;
    case 6: return 10;
    case 8: return 6;
    case 9: return 38;
    case 10: return 0;
    // This case reads the setup file from disk each time the picture is asked for. Icons come in
    // pairs, the odd one for the current setup file: type 1 gives 16, or 17 when current. An
    // unreadable file (-1) shares 22 with the types above 2.
    case 15: {
      const int t = setup_type(o->GetItemFullPath());
      const int base = t == 0 ? 18 : t == 1 ? 16 : t == 2 ? 20 : 22;
      return state == 1 ? base + 1 : base;
    }
    case 16: return state == 1 ? 37 : 5;
    // Only the closed pictures, 1 and 26, are given here; the open ones are one higher and are
    // chosen by RefreshItemImage and the expansion handlers.
    case 17: return is_user_folder(o) ? 1 : 26;
    default: return -1;
  }
}

// The rank of an object among its siblings: ordinary folders, files by
// name, special folders, items without an object. Equal ranks keep their
// order.
int rank_of_object(const CPrjFileItem* o) {
  if (!o) return 3;
  if (o->GetFileKind() == 17) return is_user_folder(o) ? 0 : 2;
  return 1;
}
// File names ignoring ASCII case, a double-byte character compared as it
// is (its trail byte may look like a letter).
bool name_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // Equal lead bytes step both strings on to the trail byte, which is then compared without
    // folding. Different lead bytes go to the other branch, where bytes outside A to Z stay as
    // they are, so they still decide the order.
    if (kzsys::sjis_is_lead(ca) && i + 1 < n && ca == cb) {
      ++i;
      ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    } else {
      // ASCII letters only, whatever the locale.
      if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
      if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    }
    if (ca != cb) return ca < cb;
  }
  // With one name a prefix of the other, the shorter comes first. Names equal but for case give
  // false both ways, as a strict ordering for the sort must.
  return a.size() < b.size();
}
bool object_before(const CPrjFileItem* a, const CPrjFileItem* b) {
  const int ra = rank_of_object(a), rb = rank_of_object(b);
  if (ra != rb) return ra < rb;
  // Names count only between two objects of rank 1. Folders of equal rank compare as equal, so
  // they stay in the order they were added.
  return ra == 1 && name_before(a->GetItemFileName(), b->GetItemFileName());
}
// The casts rely on every item of this tree being a CMultiSelItem; a plain QTreeWidgetItem among
// the children would be read wrongly here.
bool ranks_before(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  return object_before(static_cast<const CMultiSelItem*>(a)->object, static_cast<const CMultiSelItem*>(b)->object);
}

}  // namespace

namespace {
void set_icon(QTreeWidgetItem* i, int icon) { static_cast<CMultiSelItem*>(i)->ShowTreeIcon(icon); }
}  // namespace

// The tree.

CPrjPageTreeCtrl::CPrjPageTreeCtrl(QWidget* parent) : CMultiSelTreeCtrl(parent) {
  setObjectName(QString::number(kTreeWindowId));
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  setExpandsOnDoubleClick(false);
  setAcceptDrops(true);
  setDragEnabled(false);
  setMouseTracking(false);
  // Folder icons follow the expansion.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
    const int icon = IconOf(i);
    // Closed and open folder pictures are neighbours: 1 and 2, 26 and 27. An item already showing
    // the open picture is left alone, so a repeated signal does not push the index further.
    if (icon == 1 || icon == 26) set_icon(i, icon + 1);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
    const int icon = IconOf(i);
    if (icon == 2 || icon == 27) set_icon(i, icon - 1);
  });
  BuildCommandMap();
  // From here on the model's calls reach this tree. The tree registered before is kept so that the
  // destructor can put it back.
  previous_ = kzprj::SetProjectTree(this);
}

CPrjPageTreeCtrl::~CPrjPageTreeCtrl() {
  // Restored only while this tree is still the registered one; otherwise a tree registered later
  // would be thrown out.
  if (kzprj::GetProjectTree() == this) kzprj::SetProjectTree(previous_);
  // Detached nodes are in no view, so Qt does not delete them with the widget. Their children go
  // with them.
  for (Item* i : detached_) delete i;
}

QVariant CPrjPageTreeCtrl::TreeIconPicture(int icon) const { return QVariant(TreeIcon(icon)); }

int CPrjPageTreeCtrl::IconOf(const Item* item) { return item ? static_cast<const CMultiSelItem*>(item)->icon : -1; }

CPrjFileItem* CPrjPageTreeCtrl::ObjectOf(const Item* item) const {
  return item ? static_cast<const CMultiSelItem*>(item)->object : nullptr;
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::SetRoot(kzprj::CPrjWorkspace* w) {
  // Nodes still being built belong to the old workspace and hold pointers to its objects, so they
  // go first. A null workspace just leaves the tree empty.
  for (Item* i : detached_) DeleteTreeItem(i);
  detached_.clear();
  if (root_) DeleteTreeItem(root_);
  root_ = nullptr;
  if (!w || !w->GetFileItem()) return nullptr;
  std::string word;
  // The label is put together in Shift_JIS, as the workspace name is, and converted once by q(). A
  // workspace demo reads as the word followed by 'demo'.
  if (!kzsys::utf8_to_sjis(ModuleText(8606, "ﾜｰｸｽﾍﾟｰｽ"), word)) word = "Workspace";
  const std::string text = word + "'" + stem(w->GetWorkspaceName()) + "'";
  root_ = InsertItemAt(q(text), 24, w->GetFileItem(), nullptr, nullptr);
  if (root_) set_icon(root_, 24);
  // Links the two ways: the node holds the object and the object now holds its node. For member
  // and project nodes the new node is returned to the caller instead.
  w->GetFileItem()->SetTreeItem(root_);
  return root_;
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::InsertItemAt(const QString& text, int icon, CPrjFileItem* data,
                                                      Item* parent, Item* after) {
  Item* i = InsertTreeItem(text, icon, data, parent, after);
  if (i) set_icon(i, icon);
  return i;
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::MakeMemberItem(CPrjFileItem* object, bool offView) {
  if (!object) return nullptr;
  // Off the view the state waits: the project being read sets every
  // member's picture once its configurations are read, and the node's
  // attach settles any left.
  const bool wait = offView && stated_kind(object->GetFileKind());
  // Passing 0 gives the picture of the kind alone and avoids asking for the active configuration,
  // which may not have been read yet.
  const int icon = member_image(object, wait ? 0 : -1);
  // A kind that member_image has no case for gets no node at all, so callers must expect null.
  if (icon < 0) return nullptr;
  auto* made = new CMultiSelItem(this);
  made->SetLabel(q(file_part(object->GetItemFileName())));
  made->object = object;
  made->statePending = wait;
  set_icon(made, icon);
  return made;
}

void CPrjPageTreeCtrl::InsertSorted(Item* parent, Item* made) {
  // At its rank among the sorted siblings, after the equal ones, so the
  // children stay sorted as the model adds them (a project file lists them
  // in order: the last place is tried first).
  CPrjFileItem* object = static_cast<CMultiSelItem*>(made)->object;
  auto before = [object](const QTreeWidgetItem* i) {
    return object_before(object, static_cast<const CMultiSelItem*>(i)->object);
  };
  // An upper-bound search, which relies on the children being sorted already. Adding b.c to a.c
  // and c.c: the last is not passed, mid 1 (c.c) sets hi to 1, mid 0 (a.c) sets lo to 1, and b.c
  // goes in at 1.
  int lo = 0, hi = parent->childCount();
  if (hi && !before(parent->child(hi - 1))) lo = hi;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (before(parent->child(mid))) hi = mid;
    else lo = mid + 1;
  }
  parent->insertChild(lo, made);
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::InsertMemberItem(Item* parent, CPrjFileItem* object) {
  if (!parent) return nullptr;
  // Whether the state can wait follows from the parent: below a detached top the node is off the
  // view too.
  Item* made = MakeMemberItem(object, DetachedTop(parent) != nullptr);
  if (made) InsertSorted(parent, made);
  return made;
}

kzprj::TreeItem CPrjPageTreeCtrl::BuildItem(kzprj::TreeItem parent, CPrjFileItem* item) {
  Item* p = ItemOf(parent);
  if (!p) return nullptr;
  // The node is built as off the view even if its parent is already shown, since it joins the
  // parent only in AttachItem. Until then it is a top of its own in detached_, and its intended
  // parent is kept in pendingParents_.
  Item* made = MakeMemberItem(item, true);
  if (!made) return nullptr;
  detached_.push_back(made);
  pendingParents_.emplace_back(made, p);
  return made;
}

void CPrjPageTreeCtrl::AttachItem(kzprj::TreeItem node) {
  Item* i = ItemOf(node);
  auto at = std::find_if(pendingParents_.begin(), pendingParents_.end(), [i](const auto& e) { return e.first == i; });
  // A node not waiting, or attached before, is left alone, so a second call does nothing.
  if (at == pendingParents_.end()) return;
  Item* parent = at->second;
  pendingParents_.erase(at);
  // Must leave detached_ once it has a parent: the parent owns it from here, and SetRoot or the
  // destructor would otherwise delete it a second time.
  detached_.erase(std::remove(detached_.begin(), detached_.end(), i), detached_.end());
  InsertSorted(parent, i);
  // Off the view still when its parent is (a folder of a folder being
  // filled): the expansions wait for the outermost.
  if (!DetachedTop(i)) ExpandLater(i);
}

void CPrjPageTreeCtrl::ExpandLater(Item* node) {
  // The node's subtree joined the view: the expansions asked meanwhile are
  // done, and the pictures still waiting for their member's state drawn.
  std::vector<Item*> open, walk{node};
  // An explicit stack instead of recursion. RefreshItemImage clears statePending, so each waiting
  // picture is worked out once.
  while (!walk.empty()) {
    Item* i = walk.back();
    walk.pop_back();
    auto* m = static_cast<CMultiSelItem*>(i);
    if (m->expandLater) open.push_back(i);
    m->expandLater = false;
    if (m->statePending) RefreshItemImage(i, -1);
    // Pushed from last to first, so children are taken from first to last and an outer folder is
    // put in the list before those inside it.
    for (int n = i->childCount(); n-- > 0;) walk.push_back(i->child(n));
  }
  // Done after the walk because expanding sends itemExpanded, whose handler changes folder icons;
  // by now the pictures are settled.
  for (Item* i : open) i->setExpanded(true);
}

kzprj::TreeItem CPrjPageTreeCtrl::InsertItem(kzprj::TreeItem parent, CPrjFileItem* item) {
  return InsertMemberItem(ItemOf(parent), item);
}

kzprj::TreeItem CPrjPageTreeCtrl::InsertProjectNode(CPrjFileItem* project_item) {
  if (!project_item || !root_) return nullptr;
  const std::string text = "\"" + stem(project_item->GetItemFileName()) + "\"";
  // Projects are not ranked: each goes after the last child of the root, so they stand in the
  // order they were added.
  Item* i = InsertItemAt(q(text), 0, project_item, root_, root_->childCount() ? root_->child(root_->childCount() - 1) : nullptr);
  root_->setExpanded(true);
  return i;
}

kzprj::TreeItem CPrjPageTreeCtrl::BuildProjectNode(CPrjFileItem* project_item) {
  if (!project_item || !root_) return nullptr;
  auto* i = new CMultiSelItem(this);
  i->setText(0, q("\"" + stem(project_item->GetItemFileName()) + "\""));
  i->object = project_item;
  set_icon(i, 0);
  detached_.push_back(i);
  return i;
}

void CPrjPageTreeCtrl::AttachProjectNode(kzprj::TreeItem project_node) {
  Item* node = ItemOf(project_node);
  auto at = std::find(detached_.begin(), detached_.end(), node);
  if (at == detached_.end()) return;
  detached_.erase(at);
  // The root can go while a project is being built, as DeleteItem on it leaves the detached nodes
  // in place. The node then has nowhere to go and is deleted, so the caller's handle is no longer
  // valid.
  if (!root_) {
    DeleteTreeItem(node);
    return;
  }
  // Where InsertProjectNode puts a project: after the others.
  root_->addChild(node);
  root_->setExpanded(true);
  // Only after the node has joined the root: Qt ignores setExpanded on an item that is in no view.
  ExpandLater(node);
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::DetachedTop(Item* item) const {
  // With nothing being built, the usual case, the climb to the top is skipped. Null means the item
  // is not off the view.
  if (detached_.empty()) return nullptr;
  while (item && item->parent()) item = item->parent();
  return item && std::find(detached_.begin(), detached_.end(), item) != detached_.end() ? item : nullptr;
}

void CPrjPageTreeCtrl::DeleteItem(kzprj::TreeItem node) {
  Item* i = ItemOf(node);
  if (!i) return;
  // Each pointer the tree keeps to the node is dropped before the node is deleted. A folder
  // waiting to join it loses its entry as well, so a later AttachItem on that folder does nothing.
  detached_.erase(std::remove(detached_.begin(), detached_.end(), i), detached_.end());
  std::erase_if(pendingParents_, [i](const auto& e) { return e.first == i || e.second == i; });
  if (i == root_) root_ = nullptr;
  if (i == dropTarget_) dropTarget_ = nullptr;
  DeleteTreeItem(i);
}

kzprj::TreeItem CPrjPageTreeCtrl::GetChildItem(kzprj::TreeItem node) {
  Item* i = ItemOf(node);
  return i && i->childCount() ? i->child(0) : nullptr;
}

kzprj::TreeItem CPrjPageTreeCtrl::GetNextSiblingItem(kzprj::TreeItem node) {
  Item* i = ItemOf(node);
  Item* p = i ? i->parent() : nullptr;
  // A node without a parent, such as the root or a detached top, counts as having no siblings.
  if (!p) return nullptr;
  const int at = p->indexOfChild(i);
  return at + 1 < p->childCount() ? p->child(at + 1) : nullptr;
}

CPrjFileItem* CPrjPageTreeCtrl::GetItemData(kzprj::TreeItem node) { return ObjectOf(ItemOf(node)); }

void CPrjPageTreeCtrl::SortChildren(kzprj::TreeItem node) {
  Item* parent = ItemOf(node);
  if (!parent || parent->childCount() < 2) return;
  // Children inserted at their rank are mostly in order already.
  bool sorted = true;
  for (int i = 1, n = parent->childCount(); i < n && sorted; ++i)
    sorted = !ranks_before(parent->child(i), parent->child(i - 1));
  if (sorted) return;
  std::vector<Item*> kids;
  for (int i = 0; i < parent->childCount(); ++i) kids.push_back(parent->child(i));
  if (std::is_sorted(kids.begin(), kids.end(), ranks_before)) return;
  // Stable, so that folders and items without an object, which compare as equal within their rank,
  // keep their order.
  std::stable_sort(kids.begin(), kids.end(), ranks_before);
  // Taking the children out forgets their expansion and the caret.
  std::vector<std::pair<Item*, bool>> open;
  // Notes the whole subtree, not just the direct children, since everything below a taken child
  // loses its expansion too.
  std::function<void(Item*)> note = [&](Item* i) {
    for (int k = 0; k < i->childCount(); ++k) {
      open.emplace_back(i->child(k), i->child(k)->isExpanded());
      note(i->child(k));
    }
  };
  note(parent);
  Item* caret = currentItem();
  const QList<QTreeWidgetItem*> taken = parent->takeChildren();
  parent->addChildren(QList<QTreeWidgetItem*>(kids.begin(), kids.end()));
  for (auto& [i, e] : open) i->setExpanded(e);
  // Moves the caret back without touching the selection list, so sorting does not look like a
  // selection by the user.
  if (caret && caret != currentItem()) SetCaretQuietly(caret);
}

void CPrjPageTreeCtrl::SetMemberImage(kzprj::TreeItem node, int state) { RefreshItemImage(ItemOf(node), state); }

void CPrjPageTreeCtrl::RefreshItemImage(Item* item, int state) {
  CPrjFileItem* o = ObjectOf(item);
  if (!o) return;
  // Cleared whatever state is passed: once a picture has been set on purpose, ExpandLater need not
  // work it out again.
  static_cast<CMultiSelItem*>(item)->statePending = false;
  int icon = member_image(o, state);
  if (icon < 0) return;
  // A folder keeps its open or closed picture.
  if ((icon == 1 || icon == 26) && item->isExpanded()) ++icon;
  if (icon != IconOf(item)) set_icon(item, icon);
}

void CPrjPageTreeCtrl::SetItemText(kzprj::TreeItem node, const std::string& text) {
  if (Item* i = ItemOf(node)) i->setText(0, q(text));
}

std::string CPrjPageTreeCtrl::GetFolderPath(kzprj::TreeItem node) { return GetFolderPath(ItemOf(node), false); }

void CPrjPageTreeCtrl::SetItemBold(kzprj::TreeItem node, bool bold) {
  Item* i = ItemOf(node);
  if (!i) return;
  QFont f = i->font(0);
  if (f.bold() == bold) return;
  f.setBold(bold);
  i->setFont(0, f);
}

void CPrjPageTreeCtrl::ExpandItem(kzprj::TreeItem node) {
  Item* i = ItemOf(node);
  // Qt would drop an expansion asked for off the view, so it is noted on the item and done by
  // ExpandLater when the outermost node is attached.
  if (i && DetachedTop(i)) static_cast<CMultiSelItem*>(i)->expandLater = true;
  else if (i) i->setExpanded(true);
}

void CPrjPageTreeCtrl::RefreshProjectNode(kzprj::TreeItem project_node) {
  Item* node = ItemOf(project_node);
  if (!node) return;
  // The project and each folder below it: sorted, folder pictures in step.
  std::function<void(Item*)> walk = [&](Item* i) {
    SortChildren(i);
    for (int n = 0; n < i->childCount(); ++n) {
      Item* c = i->child(n);
      // Only folders are followed; the pictures of files are not refreshed here.
      if (GetItemFileKind(c) != 17) continue;
      RefreshItemImage(c, -1);
      walk(c);
    }
  };
  walk(node);
  viewport()->update();
}

kzprj::TreeItem CPrjPageTreeCtrl::AddSubProjectNode(kzprj::TreeItem project_node, const std::string& name) {
  Item* parent = ItemOf(project_node);
  if (!parent || name.empty()) return nullptr;
  // Items without a model object rank last: the end is their place.
  return InsertItemAt(q(name), 25, nullptr, parent, parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr);
}

void CPrjPageTreeCtrl::RemoveSubProjectNode(kzprj::TreeItem project_node, const std::string& name) {
  Item* parent = ItemOf(project_node);
  if (!parent) return;
  for (int n = 0; n < parent->childCount(); ++n) {
    Item* c = parent->child(n);
    // Matched by label, as these items have no model object to compare. Only the first match goes,
    // and the loop ends there because the deletion shifts the children.
    if (GetKindBit(c) == 4 && kzopt::EqualNoCase(kzui::qstring_to_cp932(c->text(0)), name)) {
      DeleteTreeItem(c);
      return;
    }
  }
}

std::string CPrjPageTreeCtrl::GetFolderPath(const Item* item, bool includeSelf) const {
  if (!item || GetKindBit(item) == 2) return "";
  std::string out;
  if (includeSelf && (GetKindBit(item) == 8 || GetKindBit(item) == 16))
    out = kzui::qstring_to_cp932(item->text(0)) + "\\";
  // Built from the inside out, with a backslash after each folder: for a file in src inside lib,
  // out is first "src\" and then "lib\src\". Items of kind bit 1 or 2 end the climb and add
  // nothing.
  for (const Item* p = item->parent(); p && GetKindBit(p) != 2 && GetKindBit(p) != 1; p = p->parent())
    out = kzui::qstring_to_cp932(p->text(0)) + "\\" + out;
  return out;
}

int CPrjPageTreeCtrl::GetItemState(const Item* item) const { return IconAt(IconOf(item)).state; }
int CPrjPageTreeCtrl::GetKindBit(const Item* item) const { return IconAt(IconOf(item)).kindBit; }
int CPrjPageTreeCtrl::GetItemFileKind(const Item* item) const { return IconAt(IconOf(item)).fileKind; }
int CPrjPageTreeCtrl::GetFileItemKind(const Item* item) const {
  const int k = GetItemFileKind(item);
  // Folders (17) and kind 18 give 0, so a nonzero result can be used as a test for a file item.
  return (k >= 1 && k <= 16) || k == 19 ? k : 0;
}

CPrjProject* CPrjPageTreeCtrl::GetProjectOfItem(const Item* item) const {
  CPrjFileItem* o = ObjectOf(item);
  if (!o || o->GetFileKind() == 19) return nullptr;
  return project_above(o);
}

std::string CPrjPageTreeCtrl::GetItemFullPath(const Item* item) const {
  CPrjFileItem* o = ObjectOf(item);
  if (!o) return "";
  // An item of kind 10 stands for what its project builds: the path is that of the active
  // configuration's target, and so changes with the configuration. Empty when there is no project,
  // configuration or target.
  if (o->GetFileKind() == 10) {
    CPrjProject* p = GetProjectOfItem(item);
    kzprj::CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
    return c && c->GetTargetItem() ? c->GetTargetItem()->GetItemFullPath() : "";
  }
  return o->GetItemFullPath();
}

// Follows folders only and creates none. Empty parts are skipped, so "\a\\b\" finds the same
// folder as "a\b", and an empty path gives parent itself.
CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::FindItemByPath(Item* parent, const std::string& path) const {
  if (!parent) return nullptr;
  Item* at = parent;
  size_t from = 0;
  while (from < path.size()) {
    size_t to = path.find('\\', from);
    if (to == std::string::npos) to = path.size();
    const QString part = q(path.substr(from, to - from));
    from = to + 1;
    if (part.isEmpty()) continue;
    Item* next = nullptr;
    for (int i = 0; i < at->childCount() && !next; ++i)
      if (GetItemFileKind(at->child(i)) == 17 && at->child(i)->text(0).compare(part, Qt::CaseInsensitive) == 0)
        next = at->child(i);
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

bool CPrjPageTreeCtrl::IsEarlierVersion(const CPrjProject* p) { return earlier_version(p); }

bool CPrjPageTreeCtrl::IsTreeFocused() const { return hasFocus(); }

int CPrjPageTreeCtrl::GetSelectedItemName(char* buffer, int size, bool fullPath) const {
  // The buffer is ended first, so every refusal below leaves an empty string beside the result 0.
  if (buffer && size > 0) buffer[0] = 0;
  Item* i = GetFirstSelectedItem();
  if (!buffer || size <= 0 || !IsTreeFocused() || GetSelectedCount() != 1 || !GetFileItemKind(i)) return 0;
  std::string t = fullPath ? GetItemFullPath(i) : kzui::qstring_to_cp932(i->text(0));
  if (fullPath) {
    const std::string n = kzsys::to_native(t);
    if (!n.empty()) t = n;
  }
  // One byte is kept for the terminator: with size 5, "main.c" becomes "main" and the result is 4,
  // the length written and not the length needed.
  if (static_cast<int>(t.size()) > size - 1) t.resize(static_cast<size_t>(size - 1));
  std::copy(t.begin(), t.end(), buffer);
  buffer[t.size()] = 0;
  return static_cast<int>(t.size());
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::GetFirstSelectedIfFocused() const {
  return IsTreeFocused() ? GetFirstSelectedItem() : nullptr;
}

bool CPrjPageTreeCtrl::IsDeletable(const Item* item) const {
  const int k = GetKindBit(item);
  // Kind bits are single bits, so the range test takes in those from 32 to 2048. A folder (8) can
  // be deleted only in a project that is not of the earlier format.
  if ((k >= 32 && k <= 2048) || k == 8192 || k == 32768) return true;
  if (k != 8) return false;
  CPrjProject* p = GetProjectOfItem(item);
  return p && !earlier_version(p);
}

bool CPrjPageTreeCtrl::IsMovable(const Item* item) const {
  CPrjProject* p = GetProjectOfItem(item);
  if (!p || earlier_version(p)) return false;
  const int fk = GetItemFileKind(item);
  // Kinds 8 and 9 may be moved even where they may not be deleted; a setup file (15) may be
  // deleted but not moved.
  return (IsDeletable(item) && fk != 15) || fk == 9 || fk == 8;
}

bool CPrjPageTreeCtrl::AnySelectedDeletable() const {
  return std::any_of(SelectedItems().begin(), SelectedItems().end(), [this](Item* i) { return IsDeletable(i); });
}
bool CPrjPageTreeCtrl::AnySelectedMovable() const {
  return std::any_of(SelectedItems().begin(), SelectedItems().end(), [this](Item* i) { return IsMovable(i); });
}

bool CPrjPageTreeCtrl::IsDropTarget(const Item* item) const {
  CPrjProject* p = GetProjectOfItem(item);
  if (!p || earlier_version(p)) return false;
  const int k = GetKindBit(item);
  if (k != 2 && k != 8) return false;
  // Without the focus the selection does not count as what is being dragged, so the checks against
  // it are left out.
  if (!IsTreeFocused()) return true;
  if (IsItemSelected(item)) return false;
  if (k != 8) return true;
  // The key is project file, "|" and folder path in lower case, so equal folder names in two
  // projects stay apart.
  auto key = [this](const Item* i) {
    CPrjProject* pr = GetProjectOfItem(i);
    return lower_text((pr ? pr->GetProjectFileName() : std::string()) + "|" + GetFolderPath(i, true));
  };
  const std::string mine = key(item);
  for (Item* s : SelectedItems()) {
    if (GetKindBit(s) != 8) continue;
    const std::string theirs = key(s);
    // A target inside a selected folder is refused, as the folder would land in itself. With lib
    // selected, the key ending in "|lib\src\" begins with the one ending in "|lib\"; "|lib2\" does
    // not, thanks to the closing backslash.
    if (mine.compare(0, theirs.size(), theirs) == 0) return false;
  }
  return true;
}

CPrjPageTreeCtrl::Item* CPrjPageTreeCtrl::DropTargetAt(const QPoint& pos) const {
  if (svc::Running()) return nullptr;
  // Climbs from the row under the pointer, so a drop on a file goes to the nearest ancestor that
  // accepts it.
  for (Item* i = itemAt(pos); i; i = i->parent())
    if (IsDropTarget(i)) return i;
  return nullptr;
}

bool CPrjPageTreeCtrl::DeleteSubtree(Item* item) {
  if (!item) return false;
  bool ok = true;
  while (item->childCount()) ok = DeleteSubtree(item->child(0)) && ok;
  DeleteItem(item);
  return ok;
}

// Removes the item's members and then the item itself from the project. The result is a set of
// bits: 1 a removal failed, 2 something had to stay, 4 a member of kind 1 to 5, 11 or 14 was among
// them. 0 means all went and none was of those kinds.
int CPrjPageTreeCtrl::RemoveMembersOfItem(Item* item) {
  if (!IsDeletable(item)) return 2;
  int bits = 0;
  auto leaf = [&](Item* i) {
    if (!IsDeletable(i)) return bits |= 2, void();
    CPrjFileItem* o = ObjectOf(i);
    if (!o) return bits |= 1, void();
    const int k = o->GetFileKind();
    // Set before the removal is tried, so bit 4 may stand beside bit 1 for the same member.
    if (k == 1 || k == 14 || k == 2 || k == 11 || k == 3 || k == 5 || k == 4) bits |= 4;
    CPrjProject* p = GetProjectOfItem(i);
    if (k == 15) {
      // A setup file leaves the disk only when the user agrees, and then
      // exactly that file.
      const std::string path = o->GetItemFullPath();
      // The answer decides only about the file on disk; the setup file leaves the project either
      // way. An item without a path is not asked about.
      if (!path.empty() &&
          svc::Message(8333, "I0230W: セットアップファイルを削除しますか?", "\r\n" + kzprj::MessagePath(path), kzprj::kMbYesNo) ==
              kzprj::kIdYes)
        kzopt::DeleteFileReported(path, 1);
    }
    if (!svc::ControllerRemoveMember(p, o, 0)) bits |= 1;
  };
  std::function<void(Item*)> walk = [&](Item* parent) {
    // The index moves on only when the child is still there. With three children of which the
    // second cannot go, n stays 0 for the first, becomes 1 after the second and the third is then
    // removed at 1.
    for (int n = 0; n < parent->childCount();) {
      Item* child = parent->child(n);
      const int before = parent->childCount();
      if (child->childCount()) {
        // A child with children takes the full path again, so an inner folder is emptied and then
        // removed itself before its parent is looked at.
        const int r = RemoveMembersOfItem(child);
        bits |= r;
      } else {
        leaf(child);
      }
      // A child that stayed is passed; a removed one made room.
      if (parent->childCount() == before) ++n;
    }
  };
  walk(item);
  // Something below had to stay, so the item must stay as well to hold it.
  if (bits & 2) return bits;
  // Only an emptied item is removed. If children are left after a failed removal, bit 2 reports
  // that the item stayed too.
  if (item->childCount() == 0) leaf(item);
  else bits |= 2;
  return bits;
}

}  // namespace kzprjmod
