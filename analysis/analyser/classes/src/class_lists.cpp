// The class lists: the report lists with kept column widths, the class
// list, the inheritance, usage and friend lists, the summary form and the
// namespace views.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kzanalyser/class_views.h"
#include "kzanalyser/paths.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

// Turns rows exported by the class and namespace models into Qt lists and windows. The Make
// functions check the chosen id and the rows first and return null when there is nothing to show;
// otherwise they fill a new window and hand it to the caller. Captions come from the host by
// number and pass from CP932 to Qt strings here. Lists keep ids in the user data of column 0, so
// commands do not depend on the row order. Handlers hold the host by reference, so it must outlive
// the windows.
QString Q(const std::string& cp932) { return FromCp932(cp932); }

std::string Short20(const std::string& name) {
  std::string out;
  ShortenNameToWidth(out, name, 20);
  return out;
}

// Drops everything up to and including the first line break: "a\nb" gives "b", and a text without
// a break is used whole.
QString ListMenuText(ClassViewHost& host, uint32_t id) {
  const QString t = Q(host.Text(static_cast<int>(id)));
  const int nl = t.indexOf('\n');
  return nl < 0 ? t : t.mid(nl + 1);
}

// The item is appended by its constructor and belongs to the list. Cells go in by position, so
// their order must match the header ids given to the list.
void AddRow(QTreeWidget& list, const std::vector<std::string>& cells) {
  auto* it = new QTreeWidgetItem(&list);
  for (size_t c = 0; c < cells.size(); ++c) it->setText(static_cast<int>(c), Q(cells[c]));
}

// A label and a read-only field above a list, and an optional button below.
struct Form {
  QLabel* label = nullptr;
  QLineEdit* edit = nullptr;
  // AddHead leaves this null; MakeFriendView creates the button itself.
  QPushButton* button = nullptr;
};

// Installs the vertical layout of w, so w must not have one yet. MakeFriendView later casts
// w->layout() back to that type to add its button. The control numbers become object names, by
// which the widgets can be found.
Form AddHead(ClassWindow* w, ClassViewHost& host, int label_id, int label_ctl, int edit_ctl, QWidget* list) {
  Form f;
  auto* layout = new QVBoxLayout(w);
  auto* row = new QHBoxLayout;
  f.label = new QLabel(Q(host.Text(label_id)), w);
  f.label->setObjectName(QString::number(label_ctl));
  f.edit = new QLineEdit(w);
  f.edit->setReadOnly(true);
  f.edit->setObjectName(QString::number(edit_ctl));
  // The label and the field: 8 points when 2584 is "_ON_", else 9.
  QFont font(Q(host.Text(2656)));
  font.setPointSize(EqualNoCaseMb(host.Text(2584), "_ON_") ? 8 : 9);
  f.label->setFont(font);
  f.edit->setFont(font);
  row->addWidget(f.label);
  row->addWidget(f.edit, 1);
  layout->addLayout(row);
  layout->addWidget(list, 1);
  return f;
}

}  // namespace

// --- the report lists -------------------------------------------------------

ClassReportList::ClassReportList(ClassViewHost& host, std::string section, const std::vector<int>& headers,
                                 const std::vector<int>& fixed_widths, QWidget* parent)
    : kzexted::CReportListCtrl(parent), host_(host) {
  SetSection(section);
  setColumnCount(static_cast<int>(headers.size()));
  QStringList titles;
  for (int id : headers) titles << Q(host.Text(id));
  setHeaderLabels(titles);
  for (int i = 0; i < columnCount(); ++i) {
    int w = i < static_cast<int>(fixed_widths.size()) ? fixed_widths[static_cast<size_t>(i)] : 0;
    // A list with a section ignores its fixed widths once there is a profile: the saved value
    // counts, and 0 leads to the default width. An empty section means that widths are neither
    // read nor saved.
    if (!section.empty() && host.Profile()) w = host.Profile()->get_int(section, "Column" + std::to_string(i), 0);
    // 0 (or nothing saved): the header's width plus 30.
    setColumnWidth(i, w > 0 ? w : DefaultWidth(i));
  }
}

// Runs when the owning window deletes its children, so the host and its profile must still exist
// at that point.
ClassReportList::~ClassReportList() {
  if (!section().empty() && host_.Profile()) SaveColumnWidths(*host_.Profile(), columnCount());
}

// Reads the header text, so the labels have to be set before the constructor asks for a width.
int ClassReportList::DefaultWidth(int column) const {
  return QFontMetrics(header()->font()).horizontalAdvance(headerItem()->text(column)) + 30;
}

// --- the class list ---------------------------------------------------------

CClassListView::CClassListView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host, QWidget* parent)
    : QWidget(parent), doc_(doc), model_(model), host_(host) {
  list_ = new ClassReportList(host, "", {2193, 2194}, {100, 300}, this);
  list_->setObjectName("list");
  list_->SetShowSelAlways(true);
  list_->setRootIsDecorated(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  // QHeaderView emits sectionClicked only for clickable sections, and ColumnClick depends on that
  // signal.
  list_->header()->setSectionsClickable(true);
  QObject::connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
  QObject::connect(list_, &QTreeWidget::itemClicked, this, [this] { RowChosen(); });
  // Covers moves by keyboard. One mouse click can arrive here and through itemClicked, so
  // RowChosen must bear being called twice for the same row. The current item is null when the
  // list loses it, and the highlight then stays.
  QObject::connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
    if (now) RowChosen();
  });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!list_->selectedItems().isEmpty()) OnCommand(33046);
  });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { ContextMenu(list_->viewport()->mapToGlobal(p)); });
  setWindowTitle(Q(host.Text(kTextClassList)));
  // Fills the list at once, so the document and the model must be ready before the view is built.
  OnUpdate();
}

// Rebuilds the rows from scratch and lets Sort refill the widget. A record whose id the model does
// not know keeps its own name and gets an empty file. The class pointers are used only inside this
// call.
void CClassListView::OnUpdate() {
  // The rows of the document's records, with the model's names and files.
  std::unordered_map<uint32_t, const ClassNode*> by_id;
  for (const auto& c : model_.classes()) by_id.emplace(c->id, c.get());
  rows_.clear();
  rows_.reserve(doc_.all().size());
  for (const ClassGraphRecord& r : doc_.all()) {
    auto it = by_id.find(r.id);
    const ClassNode* c = it == by_id.end() ? nullptr : it->second;
    rows_.push_back({r.id, c ? c->name : r.name, c ? c->definition_file : std::string()});
  }
  Sort();
}

void CClassListView::Sort() {
  // Key 0 names in byte order, 1 reversed; 16 files without case, 17
  // reversed; any other key keeps the order.
  auto fold = [](const std::string& s) {
    std::string f = s;
    for (char& ch : f) ch = FoldAscii(ch);
    return f;
  };
  // The sort is stable, so rows with the same file keep their earlier order: sorting by name and
  // then by file leaves the names ordered within each file.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    switch (sort_key_) {
      case 0: return a.name < b.name;
      case 1: return b.name < a.name;
      case 16: return fold(a.file) < fold(b.file);
      case 17: return fold(b.file) < fold(a.file);
      default: return false;
    }
  });
  // Clearing and refilling would otherwise send currentItemChanged, and RowChosen would overwrite
  // the highlighted class and redraw the graph.
  const QSignalBlocker block(list_);
  list_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows_.size()));
  for (const Row& r : rows_) {
    auto* it = new QTreeWidgetItem;
    it->setText(0, Q(r.name));
    it->setText(1, Q(kzsys::shown_path_cp932(r.file)));
    // RowChosen and OnCommand read the class id back from here, so they keep working after a new
    // sort.
    it->setData(0, Qt::UserRole, r.id);
    items.push_back(it);
  }
  list_->addTopLevelItems(items);
}

// Each column has its own flag, which flips at a click. With the flag of column 1 unset, the first
// click gives key 16 and the next 17; column 0 gives 0 and 1 in the same way. Another column
// leaves the key alone and only sorts again.
void CClassListView::ColumnClick(int column) {
  if (column == 0 || column == 1) {
    bool& flag = flags_[column];
    sort_key_ = (column == 0 ? 0 : 16) + (flag ? 1 : 0);
    flag = !flag;
  }
  Sort();
}

// Falls back to the current item when nothing is selected. The id 0 stands for no class, and
// DrawNode never highlights that id. The graph_changed callback is optional.
void CClassListView::RowChosen() {
  const QList<QTreeWidgetItem*> sel = list_->selectedItems();
  QTreeWidgetItem* it = sel.isEmpty() ? list_->currentItem() : sel.front();
  doc_.highlighted_class = it ? it->data(0, Qt::UserRole).toUInt() : 0;
  if (graph_changed) graph_changed();
}

// The action carries its command number as data, and the triggered signal passes it to OnCommand.
// The menu lives on the stack, so RunMenu has to be done with it before it returns.
void CClassListView::ContextMenu(const QPoint& global) {
  // Menu 103, sub-menu 8 without 33045.
  QMenu menu(this);
  QAction* a = menu.addAction(ListMenuText(host_, 33046));
  a->setData(33046u);
  a->setEnabled(!list_->selectedItems().isEmpty());
  QObject::connect(&menu, &QMenu::triggered, this, [this](QAction* x) { OnCommand(x->data().toUInt()); });
  host_.RunMenu(menu, global);
}

// The result tells whether the command belongs to this view, so 33046 gives true even when no row
// is selected and nothing is opened.
bool CClassListView::OnCommand(uint32_t id) {
  if (id != 33046) return false;
  const QList<QTreeWidgetItem*> sel = list_->selectedItems();
  if (!sel.isEmpty()) host_.ClassSource(sel.front()->data(0, Qt::UserRole).toUInt());
  return true;
}

int CClassListView::Print(kzprint::PrintSurface& surface) {
  RuledListForm f;
  f.title = "[" + host_.Text(kTextClassList) + "]";
  // One limit for each of the two columns, in column order.
  f.limits = {35, 60};
  f.page_format = "Page%d";
  return PrintRuledList(surface, *list_, f, host_.Text(2525), host_.Japanese());
}

// --- the windows of one class ----------------------------------------------

ClassWindow* MakeInheritanceView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host) {
  const uint32_t id = doc.current_class;
  if (id == 0) {
    host.Box(0x30, 2274, host.Text(2274));
    return nullptr;
  }
  const ClassNode* c = model.FindClassById(id);
  const std::vector<BaseRow> bases = model.ExportBases(id);
  if (bases.empty()) {
    host.Box(0x40, 2268, FormatWith(host.Text(2268), c ? c->name : ""));
    return nullptr;
  }
  auto* w = new ClassWindow;
  w->class_id = id;
  w->command = 32959;
  w->setWindowTitle(Q(FormatWith(host.Text(2267), Short20(c ? c->name : ""))));
  auto* list = new ClassReportList(host, "ListViewColumn\\ClassInheritance", {2262, 2263, 2264, 2265, 2266}, {}, w);
  list->setObjectName("881");
  list->setRootIsDecorated(false);
  Form f = AddHead(w, host, 2259, 879, 878, list);
  // One base takes text 2260, any other number 2261.
  f.edit->setText(Q(host.Text(bases.size() == 1 ? 2260 : 2261)));
  for (const BaseRow& b : bases) AddRow(*list, {b.name, std::to_string(b.level), b.file, b.access, b.kind});
  // Column 2 holds the file, as filled by AddRow above; a change in the column order must be
  // followed here. The path is cut to 260 characters.
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, w, [&host](QTreeWidgetItem* it) {
    host.OpenFile(it->text(2).left(260).toStdString(), 1);
  });
  return w;
}

// Gathers the uses file by file in the model's order and sorts by line only within a file, so the
// list stays grouped.
ClassWindow* MakeUsageView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host) {
  const uint32_t id = doc.current_class;
  if (id == 0) {
    host.Box(0x30, 2274, host.Text(2274));
    return nullptr;
  }
  const ClassNode* c = model.FindClassById(id);
  struct Use {
    std::string file, text;
    uint32_t line;
  };
  std::vector<Use> uses;
  // Separates "no usable file" from "no uses". A file with a count of 0 still sets it, so the
  // window opens, if need be with an empty list; the box appears only when no file was left after
  // the magic test.
  bool kept = false;
  for (const UsageFileRow& row : model.ExportUsageFiles(id)) {
    if (row.magic) continue;  // a file that starts with 0x7F 0x0A gives no rows
    kept = true;
    if (row.count <= 0) continue;
    std::vector<Use> group;
    for (const UsageSiteRow& s : model.ExportUsagesInFile(row.file, id))
      group.push_back({row.file, s.text.empty() ? host.Text(2271) : s.text, s.line});
    // Stable, so several uses on one line stay in the model's order.
    std::stable_sort(group.begin(), group.end(), [](const Use& a, const Use& b) { return a.line < b.line; });
    uses.insert(uses.end(), group.begin(), group.end());
  }
  if (!kept) {
    host.Box(0x40, 2270, FormatWith(host.Text(2270), c ? c->name : ""));
    return nullptr;
  }
  auto* w = new ClassWindow;
  w->class_id = id;
  w->command = 32960;
  w->setWindowTitle(Q(FormatWith(host.Text(2273), Short20(c ? c->name : ""))));
  // The header ids run 2255, 2257, 2256 to match the cells file, text and line; the double click
  // below takes the file from column 0 and the line from column 2.
  auto* list = new ClassReportList(host, "ListViewColumn\\ClassUsage", {2255, 2257, 2256}, {}, w);
  list->setObjectName("882");
  list->setRootIsDecorated(false);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  for (const Use& u : uses) AddRow(*list, {u.file, u.text, std::to_string(u.line)});
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, w, [&host](QTreeWidgetItem* it) {
    host.OpenFile(it->text(0).left(260).toStdString(), std::atoi(it->text(2).left(32).toStdString().c_str()));
  });
  return w;
}

ClassWindow* MakeFriendView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host) {
  const uint32_t id = doc.current_class;
  if (id == 0) {
    host.Box(0x30, 2274, host.Text(2274));
    return nullptr;
  }
  const ClassNode* c = model.FindClassById(id);
  const std::vector<FriendRow> friends = model.ExportFriends(id);
  if (friends.empty()) {
    host.Box(0x40, 2276, FormatWith(host.Text(2276), c ? c->name : ""));
    return nullptr;
  }
  auto* w = new ClassWindow;
  w->class_id = id;
  w->command = 32961;
  w->setWindowTitle(Q(FormatWith(host.Text(2275), Short20(c ? c->name : ""))));
  auto* list = new ClassReportList(host, "ListViewColumn\\Friend", {2277, 2278, 2279}, {}, w);
  list->setObjectName("899");
  list->setRootIsDecorated(false);
  Form f = AddHead(w, host, 2281, 884, 923, list);
  // Read once and copied into the handlers, which run long after this function has returned.
  const std::string primary = model.DupPrimaryFileName(id);
  f.edit->setText(Q(primary));
  f.button = new QPushButton(Q(host.Text(2296)), w);
  f.button->setObjectName("928");
  f.button->setDefault(true);
  // The cast holds because AddHead gave w a QVBoxLayout; the button goes below the list.
  static_cast<QVBoxLayout*>(w->layout())->addWidget(f.button, 0, Qt::AlignRight);
  // The kind is optional, and a friend without one gets an empty cell.
  for (const FriendRow& r : friends) AddRow(*list, {r.name, r.kind.value_or(""), r.second});
  QObject::connect(f.button, &QPushButton::clicked, w, [&host, primary] { host.OpenFile(primary, 1); });
  // Menu 103, sub-menu 8 without 33046: the class's file.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, w, [&host, list, primary, w](const QPoint& p) {
    QMenu menu(w);
    menu.addAction(ListMenuText(host, 33045))->setData(33045u);
    // The menu has a single entry, so the handler need not look at the action's number and does
    // the same as the button.
    QObject::connect(&menu, &QMenu::triggered, w, [&host, primary](QAction*) { host.OpenFile(primary, 1); });
    host.RunMenu(menu, list->viewport()->mapToGlobal(p));
  });
  return w;
}

// The sum is 272 plus six times h. A font height of 16 gives h = 9 * 16 / 8 = 18 and a scroll
// height of 380.
int SummaryScrollHeight(int h) { return 7 * 10 + 6 * h + 202; }

// Unlike the other Make functions, this one returns null without a box when no class is chosen. A
// class with neither data members nor functions gets one box and no window; with just one kind
// empty, the window is built and a box tells which list is empty.
ClassWindow* MakeSummaryView(CClassGraphDoc& doc, ClassModel& model, ClassViewHost& host) {
  const uint32_t id = doc.current_class;
  if (id == 0) return nullptr;
  const ClassNode* c = model.FindClassById(id);
  const std::vector<DataMemberRow> data = model.ExportDataMembers(id);
  std::vector<MemberFunctionRow> funcs = model.ExportMemberFunctions(id);
  if (data.empty() && funcs.empty()) {
    host.Box(0x30, kMsgNoMembers, host.Text(kMsgNoMembers));
    return nullptr;
  }
  // Filled in before the rows are added, so the last column of the function list is not left blank
  // for ordinary functions.
  for (MemberFunctionRow& r : funcs)
    if (r.special.empty()) r.special = host.Text(kTextNoSpecialKind);
  const ClassInfo info = model.GetClassInfo(id);
  auto* w = new ClassWindow;
  w->class_id = id;
  w->command = 32958;
  w->setWindowTitle(Q(host.Text(kTextSummaryTitle)));
  auto* outer = new QVBoxLayout(w);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(w);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  QFont font(Q(host.Text(2656)));
  font.setPointSize(host.Japanese() ? 9 : 8);
  const int h = 9 * QFontMetrics(font).height() / 8;
  const std::string texts[3] = {Short20(c ? c->name : ""), info.file, info.abstract_text};
  // The three rows use caption ids 2193 to 2195 and object names 873 to 875, in the order of
  // texts, so the array and both number ranges must change together.
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Q(host.Text(2193 + i)), form);
    label->setFont(font);
    // All three labels take their least width from the same caption, 2194, which helps the fields
    // line up.
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(Q(host.Text(2194))) + 10);
    auto* edit = new QLineEdit(Q(texts[i]), form);
    edit->setReadOnly(true);
    edit->setFont(font);
    edit->setObjectName(QString::number(873 + i));
    row->addWidget(label);
    row->addWidget(edit, 1);
    layout->addLayout(row);
  }
  auto add_list = [&](int label_id, const char* section, std::vector<int> headers, const char* ctl) {
    auto* label = new QLabel(Q(host.Text(label_id)), form);
    label->setFont(font);
    layout->addWidget(label);
    auto* list = new ClassReportList(host, section, headers, {}, form);
    list->setObjectName(ctl);
    list->setRootIsDecorated(false);
    // With a fixed height the list scrolls by itself, and a class with many members does not
    // stretch the form.
    list->setFixedHeight(100);
    layout->addWidget(list);
    return list;
  };
  ClassReportList* dl = add_list(2196, "ListViewColumn\\SummaryData", {2198, 2199, 2200}, "876");
  for (const DataMemberRow& d : data) AddRow(*dl, {d.name, d.access, d.type_text});
  ClassReportList* fl = add_list(2197, "ListViewColumn\\SummaryFunc", {2198, 2199, 2200, 2201}, "877");
  for (const MemberFunctionRow& f : funcs) AddRow(*fl, {f.name, f.access, f.attributes, f.special});
  auto* button = new QPushButton(Q(host.Text(2296)), form);
  button->setObjectName("917");
  button->setFont(font);
  button->setDefault(true);
  layout->addWidget(button, 0, Qt::AlignRight);
  // The scroll area resizes the form to fit, so this minimum is what makes scroll bars appear in a
  // smaller window.
  form->setMinimumHeight(SummaryScrollHeight(h));
  scroll->setWidget(form);
  // A copy for the button's handler, since info ends with this function.
  const std::string file = info.file;
  QObject::connect(button, &QPushButton::clicked, w, [&host, file] { host.OpenFile(file, 0); });
  w->setProperty("scrollHeight", SummaryScrollHeight(h));
  // At every update: the boxes of an empty member list, data first.
  if (data.empty()) host.Box(0x40, kMsgNoDataMembers, host.Text(kMsgNoDataMembers));
  // Both boxes can never appear together, because two empty lists have already returned above.
  if (funcs.empty()) host.Box(0x40, kMsgNoMemberFunctions, host.Text(kMsgNoMemberFunctions));
  button->setFocus();
  return w;
}

// --- the namespace views ----------------------------------------------------

CNameSpaceView::CNameSpaceView(const NamespaceModel& model, ClassViewHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
  // The width of 1 is just a start value; resizeEvent sets the real one.
  list_ = new ClassReportList(host, "", {2285}, {1}, this);
  list_->setObjectName("905");
  list_->setRootIsDecorated(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  for (int32_t id : model.ExportNamespaceIds()) {
    auto* it = new QTreeWidgetItem(list_);
    it->setText(0, Q(model.GetNamespaceDisplayName(id)));
    it->setData(0, Qt::UserRole, id);
  }
  setWindowTitle(Q(host.Text(2282)));
  setFocusProxy(list_);
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(33002); });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { ContextMenu(list_->viewport()->mapToGlobal(p)); });
}

// Keeps the single column 10 narrower than the view, and at least 1 wide when the view is narrower
// than that.
void CNameSpaceView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  list_->setColumnWidth(0, std::max(1, width() - 10));
}

// Copies the id and the name out of the selected row, where show_contents can pick them up.
// Without a selection it returns false and leaves the earlier choice in place.
bool CNameSpaceView::Choose() {
  const QList<QTreeWidgetItem*> sel = list_->selectedItems();
  if (sel.isEmpty()) return false;
  chosen_id = sel.front()->data(0, Qt::UserRole).toInt();
  chosen_name = sel.front()->text(0).toStdString();
  return true;
}

// 33002 takes the selected row and goes on to 33001. 33001 itself does not look at the selection
// and works with the last choice, so Choose has to run before it.
bool CNameSpaceView::OnCommand(uint32_t id) {
  if (id == 33002) {
    if (Choose()) OnCommand(33001);
    return true;
  }
  if (id == 33001) {
    if (show_contents) show_contents();
    return true;
  }
  return false;
}

void CNameSpaceView::ContextMenu(const QPoint& global) {
  // Chooses before the menu opens, which 33001 relies on; without a selected row there is no menu.
  if (!Choose()) return;
  // Menu 103, sub-menu 9.
  QMenu menu(this);
  QAction* a = menu.addAction(ListMenuText(host_, 33001));
  a->setData(33001u);
  QObject::connect(&menu, &QMenu::triggered, this, [this](QAction* x) { OnCommand(x->data().toUInt()); });
  host_.RunMenu(menu, global);
}

// Builds an empty list; the title, the rows and the double click are added by Make.
CNameSpaceContentsView::CNameSpaceContentsView(ClassViewHost& host, int32_t id) : host_(host), id_(id) {
  list_ = new ClassReportList(host, "ListViewColumn\\NameSpace", {2289, 2290, 2291, 2292}, {}, this);
  list_->setObjectName("915");
  list_->setRootIsDecorated(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
}

// Checks the id, the name and the members before creating the view, so a refused call leaves
// nothing to delete. The caller receives the new view.
CNameSpaceContentsView* CNameSpaceContentsView::Make(const NamespaceModel& model, int32_t id, const std::string& name,
                                                     ClassViewHost& host) {
  if (id == 0 || name.empty()) {
    host.Box(0x30, 2287, host.Text(2287));
    return nullptr;
  }
  const std::vector<NamespaceMember> members = model.ExportNamespaceMembers(id);
  if (members.empty()) {
    host.Box(0x40, 2288, host.Text(2288));
    return nullptr;
  }
  auto* v = new CNameSpaceContentsView(host, id);
  v->setWindowTitle(Q(FormatWith(host.Text(2286), name)));
  for (const NamespaceMember& m : members) {
    std::string file, line;
    // Only the first location is shown. A member without one gets empty file and line cells, and
    // the double click below ignores such a row.
    if (!m.locations.empty()) {
      file = m.locations.front().first;
      line = std::to_string(m.locations.front().second);
    }
    AddRow(*v->list_, {m.name, m.type_text, file, line});
  }
  QObject::connect(v->list_, &QTreeWidget::itemDoubleClicked, v, [&host](QTreeWidgetItem* it) {
    if (!it->text(2).isEmpty()) host.OpenFile(it->text(2).toStdString(), it->text(3).toInt());
  });
  return v;
}

int CNameSpaceContentsView::Print(kzprint::PrintSurface& surface) {
  RuledListForm f;
  f.title = "[" + ShortenPrintTitle(windowTitle().toStdString()) + "]";
  // Four limits for the four columns, in the order name, type, file and line.
  f.limits = {30, 10, 50, 5};
  f.page_format = "page%d";
  f.centred_title = true;
  return PrintRuledList(surface, *list_, f, host_.Text(2525), host_.Japanese());
}

}  // namespace kzanalyser
