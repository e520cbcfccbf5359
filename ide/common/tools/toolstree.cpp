// The tools tree: building, loading and saving it, adding, editing and
// running tools, its menu and keys.
#include "tools/toolstree.h"

#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "bars/cmndlg.h"
#include "bars/dockprj.h"
#include "cmnmod.h"
#include "editor/find.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {

using kzsettings::Registry;
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;

// Limit of each field in the options dialog, counted in QString characters, not in encoded bytes.
constexpr int kMaxField = 259;
// The new tree is written here first; only a complete copy (its "Title"
// is written last) replaces the old tree.
constexpr char kToolsKey[] = "Common\\Tools";
// A sibling of kToolsKey, not a child, so that deleting or copying one leaves the other alone.
// Load prefers it whenever it has a "Title".
constexpr char kSavingKey[] = "Common\\ToolsSaving";

std::string key_of(const char* sub) { return profile().root_key() + "\\" + sub; }

// A tree item that owns its tool's record. record() downcasts each item that is_tool() accepts, so
// kToolType must be given to no other class.
class ToolItem : public QTreeWidgetItem {
 public:
  explicit ToolItem(std::unique_ptr<ToolRecord> r) : QTreeWidgetItem(CToolTreeCtrl::kToolType), rec(std::move(r)) {}
  ~ToolItem() override {
    // A tool that still runs goes on by itself; it is reaped when it ends.
    if (rec->lastProcessId > 0) kzsys::release_process(rec->lastProcessId);
  }
  // Must not be null, as the destructor reads it unchecked; AddTool refuses a null record before
  // it makes an item.
  std::unique_ptr<ToolRecord> rec;
};

// A missing value, a failed read and a value that is not text all come back empty, so callers
// cannot tell them apart. An expand_sz is returned as stored, unexpanded.
std::string value_text(Registry& reg, const std::string& key, const char* name) {
  Value v;
  if (reg.get(Root::current_user, key, name, v) != Status::ok) return {};
  return v.type == kzsettings::ValueType::sz || v.type == kzsettings::ValueType::expand_sz ? v.data : std::string();
}

// Tool keys in the order of their numbers (0, 1, 2, ..., 10), names that
// are not numbers after them in the registry's order.
std::vector<std::string> by_number(std::vector<std::string> names) {
  // Nine digits at most keep atol within a 32-bit long. "10" gives 10, "007" gives 7, "x1" and the
  // empty name give -1.
  auto number = [](const std::string& s) -> long {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atol(s.c_str());
  };
  // Two names that are not numbers compare as equal, and the stable sort then keeps their order:
  // 10, b, 2, a becomes 2, 10, b, a.
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const long x = number(a), y = number(b);
    if (x < 0 || y < 0) return x >= 0 && y < 0;
    return x < y;
  });
  return names;
}

// Copies values, then subkeys recursively, and stops at the first failure with the target half
// filled. It does not empty the target first; Save deletes it beforehand so that old entries do
// not mix in.
bool copy_key(Registry& reg, const std::string& from, const std::string& to) {
  if (reg.create_key(Root::current_user, to) != Status::ok) return false;
  std::vector<std::string> names;
  if (reg.value_names(Root::current_user, from, names) == Status::failed) return false;
  for (const std::string& n : names) {
    Value v;
    if (reg.get(Root::current_user, from, n, v) != Status::ok ||
        reg.set(Root::current_user, to, n, v) != Status::ok)
      return false;
  }
  std::vector<std::string> subs;
  if (reg.subkeys(Root::current_user, from, subs) == Status::failed) return false;
  for (const std::string& s : subs)
    if (!copy_key(reg, from + "\\" + s, to + "\\" + s)) return false;
  return true;
}

// Writes the folders and tools under item below key; false on a refused
// write. Tools are numbered per key, so two folders of one name share it
// rather than overwrite each other's tools.
bool save_children(Registry& reg, QTreeWidgetItem* item, const std::string& key, std::map<std::string, int>& written) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* c = item->child(i);
    // A folder writes nothing for itself; its key comes into being through its tools' values. A
    // folder without tools is therefore gone at the next Load.
    if (ToolRecord* r = CToolTreeCtrl::record(c)) {
      // The counter belongs to the key path, not to the folder item. Two folders "Kit" with two
      // and one tools write Kit\0, Kit\1 and Kit\2, and Load brings them back as one folder.
      const std::string k = key + "\\" + std::to_string(written[key]++);
      if (reg.set(Root::current_user, k, "Title", Value::sz(r->title)) != Status::ok ||
          reg.set(Root::current_user, k, "PathName", Value::sz(r->pathName)) != Status::ok ||
          reg.set(Root::current_user, k, "Options", Value::sz(r->options)) != Status::ok)
        return false;
    } else if (!save_children(reg, c, key + "\\" + kzui::qstring_to_cp932(c->text(0)), written)) {
      return false;
    }
  }
  return true;
}

CToolTreeCtrl*& the_tree() {
  static CToolTreeCtrl* t = nullptr;
  return t;
}
// The tree is a child widget that its parent may delete; QPointer then turns null by itself, so
// tools_tree() does not hand out a dangling pointer.
QPointer<CToolTreeCtrl>& tree_guard() {
  static QPointer<CToolTreeCtrl> t;
  return t;
}
// True only while the page frame holds the tree as a page; it tells close_tools_page whether there
// is a page to remove.
bool page_added = false;

}  // namespace

// The images, drawn: a tool box on the tab, a folder and a program window.
QPixmap tools_tab_image() {
  QPixmap pm(32, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The box with its lid and handle.
  p.setPen(QColor(0x40, 0x20, 0x00));
  p.setBrush(QColor(0xD0, 0x30, 0x20));
  // With a one-pixel pen drawRect covers one pixel more than its size each way: this box spans x 9
  // to 23 and y 6 to 13. The lid, drawn next, overlaps its top row.
  p.drawRect(9, 6, 14, 7);
  p.setBrush(QColor(0xE8, 0x60, 0x40));
  p.drawRect(8, 4, 16, 2);
  p.setBrush(Qt::NoBrush);
  p.drawRect(13, 1, 6, 3);
  p.setPen(QColor(0xF0, 0xD0, 0x40));
  p.drawLine(15, 8, 17, 8);
  p.drawLine(15, 9, 17, 9);
  return pm;
}

QIcon folder_icon() {
  // A new QPixmap has undefined contents, hence the transparent fill before any drawing.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x80, 0x60, 0x00));
  p.setBrush(QColor(0xF0, 0xC8, 0x40));
  p.drawRect(1, 3, 6, 2);
  p.drawRect(1, 5, 13, 8);
  p.setPen(QColor(0xFF, 0xF0, 0xA0));
  p.drawLine(2, 6, 13, 6);
  return QIcon(pm);
}

QIcon program_icon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x20, 0x20, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 11);
  // fillRect has no pen and covers just its size: x 2 to 13 and y 3 to 5, which fits inside the
  // frame drawn at x 1 to 14.
  p.fillRect(2, 3, 12, 3, QColor(0x20, 0x40, 0xA0));
  p.fillRect(4, 8, 3, 3, QColor(0x30, 0x90, 0x30));
  p.fillRect(8, 8, 4, 1, QColor(0x60, 0x60, 0x60));
  p.fillRect(8, 10, 4, 1, QColor(0x60, 0x60, 0x60));
  return QIcon(pm);
}

CToolTreeCtrl::CToolTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("4995");
  kzui::set_control_id(this, 4995);
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  // The platform's edit key opens the editor without passing through StartRename, so the label to
  // fall back on must already be in UserRole.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // itemChanged also fires for changes made by the program, such as setText, setData and setIcon
  // on items in the tree, so LabelChanged has to put up with its own updates.
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* i, int) { LabelChanged(i); });
  // The ended tools are reaped each second while one of them may still run.
  reaper_.setInterval(1000);
  connect(&reaper_, &QTimer::timeout, this, [this] { ReapEnded(); });
}

// No program is ended here: the items are destroyed with the tree, and each ToolItem releases its
// process if one is still recorded.
CToolTreeCtrl::~CToolTreeCtrl() { reaper_.stop(); }

// Null for a folder, so callers use it as test and access in one. The item keeps ownership; the
// pointer dies with it.
ToolRecord* CToolTreeCtrl::record(QTreeWidgetItem* item) {
  return is_tool(item) ? static_cast<ToolItem*>(item)->rec.get() : nullptr;
}

// stat follows symbolic links, so a link to a program passes. Of the permissions only the owner's
// execute bit is looked at.
bool CToolTreeCtrl::is_executable(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

// The title is the file name without its last extension: "/opt/a.tar.gz" gives "a.tar", while
// ".profile" stays whole because its dot comes first. Both slash kinds end the folder part.
std::unique_ptr<ToolRecord> CToolTreeCtrl::record_for(const std::string& path) {
  auto r = std::make_unique<ToolRecord>();
  r->pathName = path;
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  r->title = name;
  return r;
}

// Takes the record over in either case: on false it is destroyed with the argument. Duplicates are
// looked for in this one folder, so the same program may stand in several.
bool CToolTreeCtrl::AddTool(QTreeWidgetItem* under, std::unique_ptr<ToolRecord> rec) {
  if (!under || !rec || !is_executable(rec->pathName)) return false;
  // Paths compare exactly: the file system tells case apart.
  for (int i = 0; i < under->childCount(); ++i)
    if (ToolRecord* r = record(under->child(i)); r && r->pathName == rec->pathName) return false;
  // Taken before the move below, which leaves rec empty.
  const QString label = kzui::cp932_to_qstring(rec->title);
  auto* item = new ToolItem(std::move(rec));
  item->setText(0, label);
  item->setIcon(0, program_icon());
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  under->addChild(item);
  under->setExpanded(true);
  return true;
}

// Needs root_, so Load must have run. New folders go directly under the root, and a name already
// in use is not refused.
QTreeWidgetItem* CToolTreeCtrl::AddFolder(const QString& name) {
  auto* f = new QTreeWidgetItem();
  f->setText(0, name);
  // UserRole keeps the last accepted label, which LabelChanged puts back when an edit is refused.
  f->setData(0, Qt::UserRole, name);
  f->setIcon(0, folder_icon());
  f->setFlags(f->flags() | Qt::ItemIsEditable);
  root_->addChild(f);
  root_->setExpanded(true);
  return f;
}

// Looks at direct children of the root only and returns the first exact match; null as well before
// the first Load.
QTreeWidgetItem* CToolTreeCtrl::folder(const QString& name) const {
  for (int i = 0; root_ && i < root_->childCount(); ++i)
    if (!is_tool(root_->child(i)) && root_->child(i)->text(0) == name) return root_->child(i);
  return nullptr;
}

void CToolTreeCtrl::Load() {
  // Keeps LabelChanged from judging labels while the tree is being filled.
  loading_ = true;
  // Deletes the old root with all its items, so root_ must not be used until it is set again
  // below.
  clear();
  Registry& reg = profile().registry();
  // An interrupted save left a complete new tree (its title is written
  // last): that one is the newest.
  std::string key = key_of(kToolsKey);
  Value complete;
  if (reg.get(Root::current_user, key_of(kSavingKey), "Title", complete) == Status::ok) key = key_of(kSavingKey);
  std::string title = value_text(reg, key, "Title");
  root_ = new QTreeWidgetItem();
  root_->setText(0, title.empty() ? QStringLiteral("Tools") : kzui::cp932_to_qstring(title));
  root_->setData(0, Qt::UserRole, root_->text(0));
  root_->setIcon(0, folder_icon());
  root_->setFlags(root_->flags() | Qt::ItemIsEditable);
  addTopLevelItem(root_);
  setCurrentItem(root_);
  std::vector<std::string> folders;
  // The status is not looked at: a key that cannot be listed leaves just the root. Folders are
  // read one level deep, and each subkey of a folder is taken for a tool.
  reg.subkeys(Root::current_user, key, folders);
  for (const std::string& f : folders) {
    QTreeWidgetItem* folder = AddFolder(kzui::cp932_to_qstring(f));
    // The last folder read ends up as the current item; with no folders it is the root.
    setCurrentItem(folder);
    std::vector<std::string> tools;
    const std::string fk = key + "\\" + f;
    reg.subkeys(Root::current_user, fk, tools);
    for (const std::string& t : by_number(tools)) {
      auto r = std::make_unique<ToolRecord>();
      r->title = value_text(reg, fk + "\\" + t, "Title");
      r->pathName = value_text(reg, fk + "\\" + t, "PathName");
      r->options = value_text(reg, fk + "\\" + t, "Options");
      AddTool(folder, std::move(r));  // a refused tool is dropped
    }
  }
  loading_ = false;
}

// At each moment one complete tree is stored. Until the new "Title" is written, Load still reads
// the old key; from then on it reads the saving key, even if the steps after it are cut short.
bool CToolTreeCtrl::Save() {
  if (!root_) return false;
  Registry& reg = profile().registry();
  const std::string saving = key_of(kSavingKey), tools = key_of(kToolsKey);
  // Leftovers must go first: if an earlier attempt wrote tools 0 to 2 and this one writes only 0,
  // the old 1 and 2 would be taken over as well.
  if (reg.delete_key(Root::current_user, saving) == Status::failed) return false;
  std::map<std::string, int> written;
  if (!save_children(reg, root_, saving, written) ||
      reg.set(Root::current_user, saving, "Title", Value::sz(kzui::qstring_to_cp932(root_->text(0)))) != Status::ok)
    return false;  // the old tree stays; the partial copy has no title
  if (reg.delete_key(Root::current_user, tools) == Status::failed || !copy_key(reg, saving, tools)) return false;
  return reg.delete_key(Root::current_user, saving) != Status::failed;
}

// One process per item at a time: a second call answers running until the first has ended. pid is
// optional and is set only on started.
CToolTreeCtrl::RunResult CToolTreeCtrl::Run(QTreeWidgetItem* item, pid_t* pid) {
  ToolRecord* r = record(item);
  if (!r) return RunResult::none;
  int status = 0;
  if (r->lastProcessId > 0 && !kzsys::try_wait_process(r->lastProcessId, status)) return RunResult::running;
  // The ended process has been collected, so its id may be given out again by the system and must
  // not be waited for any more.
  r->lastProcessId = 0;
  std::vector<std::string> argv{r->pathName};
  // No shell is involved: the path is one argument even with spaces in it, and only the options
  // are split.
  for (std::string& a : kzsys::SplitCommandLine(r->options)) argv.push_back(std::move(a));
  kzsys::ProcessOptions o;
  o.close_other_fds = true;
  // A tool that reads its input gets end of file at once instead of taking the host's.
  o.stdin_path = "/dev/null";
  pid_t child = 0;
  // Tested again because the file may have changed since AddTool, and Options stores a path
  // untested.
  if (!is_executable(r->pathName) || !kzsys::spawn_process(argv, o, child)) return RunResult::failed;
  r->lastProcessId = child;
  if (!reaper_.isActive()) reaper_.start();
  if (pid) *pid = child;
  return RunResult::started;
}

// Clears the id of each ended tool, so that neither Run nor the destructor deals with it again.
// The timer stops once none is left running, and Run starts it again.
void CToolTreeCtrl::ReapEnded() {
  bool running = false;
  QTreeWidgetItemIterator it(this);
  for (; *it; ++it)
    if (ToolRecord* r = record(*it); r && r->lastProcessId > 0) {
      int status = 0;
      if (kzsys::try_wait_process(r->lastProcessId, status))
        r->lastProcessId = 0;
      else
        running = true;
    }
  if (!running) reaper_.stop();
}

void CToolTreeCtrl::StartRename(QTreeWidgetItem* item) {
  if (!item || is_tool(item)) return;  // a tool's title changes through Options
  item->setData(0, Qt::UserRole, item->text(0));
  editItem(item, 0);
}

// An edit that ends empty is not accepted.
void CToolTreeCtrl::LabelChanged(QTreeWidgetItem* item) {
  if (loading_ || !item || is_tool(item)) return;
  const QString before = item->data(0, Qt::UserRole).toString();
  // A folder's text is its registry key's name: a backslash would split it.
  if (item->text(0).isEmpty() || (item != root_ && item->text(0).contains('\\'))) {
    // This raises itemChanged again; the nested call finds the label equal to the remembered one
    // and ends. The root may hold a backslash because its label is stored as a value, not as a key
    // name.
    item->setText(0, before);
    return;
  }
  if (item->text(0) != before) item->setData(0, Qt::UserRole, item->text(0));
}

// Deleting a folder deletes the tools in it too; their running programs go on, released by the
// items' destructors.
void CToolTreeCtrl::DeleteItem(QTreeWidgetItem* item) {
  if (!item || item == root_) return;
  delete item;
}

void CToolTreeCtrl::AddToolsDialog(QTreeWidgetItem* under) {
  if (!under) return;
  CYciCmnFileDialog d(true, QString(), QString(), 0, QStringLiteral("Programs (*)|*||"), this);
  d.multiSelect = true;
  if (d.DoModal() != kzui::kIdOk) return;
  // GetNextPathName moves pos on and sets it to 0 after the last file. Files that AddTool refuses
  // are passed over silently.
  for (size_t pos = d.GetStartPosition(); pos != 0;) AddTool(under, record_for(d.GetNextPathName(pos)));
}

// The dialog works on its own copies, so Cancel leaves the record as it was. The label is separate
// from the record and has to be set again after store.
bool CToolTreeCtrl::Options(QTreeWidgetItem* item) {
  ToolRecord* r = record(item);
  if (!r) return false;
  CToolOptionsDlg d(*r, this);
  if (run_editor_modal(&d, "4305") != kzui::kIdOk) return false;
  d.store(*r);
  item->setText(0, kzui::cp932_to_qstring(r->title));
  return true;
}

// The result says whether the id belongs to the tree, not whether anything happened: 36157 on a
// folder does nothing and still returns true.
bool CToolTreeCtrl::command(uint32_t id) {
  QTreeWidgetItem* sel = currentItem();
  switch (id) {
    case 36152:
    case 36156:
      // Tools go into folders only: a tool under a tool is not kept.
      if (sel && !is_tool(sel) && sel != root_) AddToolsDialog(sel);
      return true;
    case 36153: Options(sel); return true;
    case 36154: StartRename(sel); return true;
    // The folder goes under the root whatever is selected. If the first edit ends empty, its label
    // falls back to "New Folder".
    case 36155: {
      QTreeWidgetItem* f = AddFolder(QStringLiteral("New Folder"));
      setCurrentItem(f);
      StartRename(f);
      return true;
    }
    case 36157:
      if (is_tool(sel)) DeleteItem(sel);
      return true;
    case 36158:
      if (!is_tool(sel)) DeleteItem(sel);
      return true;
    default: return false;
  }
}

void CToolTreeCtrl::keyPressEvent(QKeyEvent* event) {
  QTreeWidgetItem* sel = currentItem();
  // While a label is being edited, Return and Delete belong to the editor and must not run or
  // delete the item.
  if (state() != QAbstractItemView::EditingState) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && is_tool(sel)) {
      Run(sel);
      return;
    }
    if (event->key() == Qt::Key_Delete) {
      DeleteItem(sel);
      return;
    }
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
      const QPoint at(5, 5);
      if (sel && itemAt(at) == sel) ShowMenu(sel, viewport()->mapToGlobal(at));
      return;
    }
  }
  QTreeWidget::keyPressEvent(event);
}

void CToolTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* hit = itemAt(event->position().toPoint());
  // Returning here keeps the base class from handling the double click of a tool as well; on
  // folders it still expands or collapses.
  if (hit && hit == currentItem() && is_tool(hit)) {
    Run(hit);
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CToolTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Mouse) return;  // the keys are handled above
  QTreeWidgetItem* hit = itemAt(event->pos());
  if (hit && hit == currentItem()) ShowMenu(hit, event->globalPos());
}

// Menu 4110: "_Root_", "_Tool_" (a folder) or "_Exe_" (a tool).
void CToolTreeCtrl::FillMenu(QMenu& menu, QTreeWidgetItem* item) {
  // The action goes through command(), which works on the current item and not on the one the menu
  // was filled for. The callers of ShowMenu therefore make sure that both are the same.
  auto add = [&](uint32_t id, uint32_t label) {
    QAction* a = menu.addAction(text(label), this, [this, id] { command(id); });
    a->setObjectName(QString::number(id));
  };
  // Tested first, since the root is no tool and would otherwise get the folder menu.
  if (item == root_) {
    menu.setObjectName("_Root_");
    add(36154, 9021);
    add(36155, 9022);
    add(36158, 9023);
  } else if (is_tool(item)) {
    menu.setObjectName("_Exe_");
    add(36153, 9025);
    add(36157, 9026);
  } else {
    menu.setObjectName("_Tool_");
    add(36154, 9021);
    add(36156, 9024);
  }
}

void CToolTreeCtrl::ShowMenu(QTreeWidgetItem* item, const QPoint& global) {
  QMenu menu(window());
  FillMenu(menu, item);
  // Blocks until the menu closes. The chosen command may have deleted item by then, so it must not
  // be touched afterwards.
  menu.exec(global);
}

CToolOptionsDlg::CToolOptionsDlg(const ToolRecord& r, QWidget* parent) : QDialog(parent) {
  setObjectName("4305");
  setWindowTitle(text(4305));
  auto* grid = new QGridLayout(this);
  auto field = [&](int row, uint32_t label, uint32_t id, const std::string& value) {
    auto* l = new QLabel(text(label), this);
    auto* e = new QLineEdit(kzui::cp932_to_qstring(value), this);
    e->setMaxLength(kMaxField);
    kzui::set_control_id(e, id);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  title_ = field(0, 4490, 4479, r.title);
  // The program's path is native (UTF-8), shown and taken as it is spelt.
  path_ = field(1, 4491, 4480, "");
  // Set separately because field() decodes its text as CP932, which would garble a UTF-8 path.
  path_->setText(kzui::path_to_qstring(r.pathName));
  auto* browse = new QPushButton(text(4478), this);
  kzui::set_control_id(browse, 4478);
  grid->addWidget(browse, 1, 2);
  options_ = field(2, 4492, 4481, r.options);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(text(8096), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(text(8097), QDialogButtonBox::RejectRole);
  kzui::set_control_id(ok, kzui::kIdOk);
  kzui::set_control_id(cancel, kzui::kIdCancel);
  ok->setDefault(true);
  grid->addWidget(buttons, 3, 0, 1, 3);
  // done() with the host's own id makes that id the dialog's result, which Options compares with
  // kIdOk; accept() would return Qt's code instead.
  connect(ok, &QPushButton::clicked, this, [this] { done(kzui::kIdOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(kzui::kIdCancel); });
  connect(browse, &QPushButton::clicked, this, [this] {
    CYciCmnFileDialog d(true, QString(), path_->text(), 0, QStringLiteral("All Files (*)|*||"), this);
    if (d.DoModal() != kzui::kIdOk) return;
    size_t pos = d.GetStartPosition();
    if (pos) path_->setText(kzui::path_to_qstring(d.GetNextPathName(pos)));
  });
  resize(420, sizeHint().height());
}

// Reverses the constructor's conversions field by field. lastProcessId is left alone, so a tool
// edited while it runs is still tracked.
void CToolOptionsDlg::store(ToolRecord& r) const {
  r.title = kzui::qstring_to_cp932(title_->text());
  r.pathName = kzui::qstring_to_path(path_->text());
  r.options = kzui::qstring_to_cp932(options_->text());
}

CToolTreeCtrl* tools_tree() { return tree_guard().data(); }

// Does nothing without a page frame or when a tree exists already. The tree is loaded even if its
// page is switched off, so that the Save at closing writes back what was stored.
void build_tools_page() {
  CDockPrj* d = dock_manager();
  if (!d || !d->pageFrame || tools_tree()) return;
  auto* tree = new CToolTreeCtrl(d->pageFrame);
  the_tree() = tree;
  tree_guard() = tree;
  tree->Load();
  page_added = false;
  if (profile().get_int("Common", "EnableToolsPage", 0) != 0) {
    const QPixmap tab = tools_tab_image();
    // A negative index means the frame did not take the page; the tree then stays its hidden
    // child.
    page_added = d->pageFrame->AddPage(tree, &tab, text(8069)) >= 0;
  }
  if (!page_added) tree->hide();
}

void close_tools_page() {
  CToolTreeCtrl* tree = tools_tree();
  if (!tree) return;
  // Saving comes first, while the items exist; the page is then removed before the tree it shows
  // is deleted.
  tree->Save();
  if (page_added)
    if (CDockPrj* d = dock_manager(); d && d->pageFrame) d->pageFrame->RemovePage(tree);
  page_added = false;
  delete tree;
  the_tree() = nullptr;
}

}  // namespace kzcmn
