// The Customize Build dialog 5277: the steps run before and after each
// tool, for every project of the open workspace or as the defaults of the
// settings; its step tree, macro menu and arrow buttons, and the checks of
// a target's steps before OK writes them.
#include "custbuild.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

#include "dialog_rows.h"
#include "kzbld/build.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/object.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/exports.h"
#include "kzprjmod/module.h"
#include "kzprjmod/prj_dialogs.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "svc_common.h"
#include "tool_checks.h"

// C linkage keeps the exported name unmangled, and the visibility attribute keeps the symbol
// exported even when the build hides symbols by default.
#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {

namespace {

using kzprj::CManTool;
using kzprj::CPrjProject;
using kzprj::ToolStepList;
using Item = QTreeWidgetItem;

// The number kept in each tree row: -1 for a tool node, 0 for a Before or After node, and from 1
// up an entry's position in its list. Nearly every action in the dialog decides by it.
constexpr int kRoleStepData = Qt::UserRole + 7;
constexpr int kToolCount = 6;
const char* const kToolLabels[kToolCount] = {"Assembler", "Compiler", "Linker", "Librarian", "Converter", "Configrater"};

QString cb_text(uint32_t id, const char* fallback) { return QString::fromStdString(ModuleText(id, fallback)); }
std::string cb_stored(const QString& s) { return kzprjmod::stored(s); }
QString cb_shown(const std::string& s) { return kzprjmod::shown(s); }

// The eight images of the step tree (16 pixels, drawn here): the tool node
// closed and open, the Before and After nodes closed, then open, and an
// entry enabled and disabled.
const QIcon& StepIcon(int i) {
  // Drawn once, on the first call. A QPixmap needs the running GUI application, so the images
  // can't be built during static initialisation.
  static std::array<QIcon, 8> icons = [] {
    std::array<QIcon, 8> out;
    for (int n = 0; n < 8; ++n) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing, false);
      if (n <= 1) {  // tool: a box, open shows its lid up
        p.setPen(QColor(90, 60, 0));
        p.setBrush(QColor(230, 190, 90));
        p.drawRect(2, 6, 12, 8);
        if (n == 1) p.drawLine(2, 6, 5, 2), p.drawLine(14, 6, 11, 2);
        else p.drawRect(2, 4, 12, 2);
      } else if (n <= 5) {  // Before (2, 4) and After (3, 5): an arrow left or right of a bar
        const bool after = n == 3 || n == 5, open = n >= 4;
        p.setPen(QColor(0, 0, 128));
        p.setBrush(open ? QColor(120, 160, 255) : QColor(60, 90, 200));
        // Both arrows point right. Before's ends short of the bar at x = 11, and After's starts at
        // x = 7, past the bar that begins at 2.
        p.drawRect(after ? 2 : 11, 2, 3, 12);
        QPainterPath a;
        const int x = after ? 7 : 2;
        a.moveTo(x, 5);
        a.lineTo(x + 5, 8);
        a.lineTo(x, 11);
        a.closeSubpath();
        p.drawPath(a);
      } else {  // an entry: a gear-like square, grey when disabled
        p.setPen(n == 6 ? QColor(0, 100, 0) : QColor(128, 128, 128));
        p.setBrush(n == 6 ? QColor(80, 200, 80) : QColor(200, 200, 200));
        p.drawEllipse(3, 3, 10, 10);
        p.drawRect(6, 6, 4, 4);
      }
      out[static_cast<size_t>(n)] = QIcon(pm);
    }
    return out;
  }();
  return icons[static_cast<size_t>(std::clamp(i, 0, 7))];
}

}  // namespace

// ---- Step tree -----------------------------------------------------------------------

CManStepTreeCtrl::CManStepTreeCtrl(QWidget* parent) : CMultiSelTreeCtrl(parent) { setRootIsDecorated(true); }

void CManStepTreeCtrl::OnCaretChanged(Item* now, Item* /*old*/) {
  // Caret changes with neither cause_ nor internal_ set leave the selection as it is. internal_ is
  // good for one change and is cleared here.
  if (!cause_ && !internal_) return;
  internal_ = 0;
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  if (!now) {
    ClearSelection();
    SetAnchorItem(nullptr);
  } else if (!GetAnchorItem()) {
    ClearSelection();
    SetAnchorItem(now);
    SelectTreeItem(now);
  } else if (shift) {
    // The anchor stays where it was, so another Shift move measures its range from the same row.
    // The Control branch leaves it alone too.
    SelectRange(now);
  } else if (ctrl) {
    // The only listed item stays listed.
    if (!IsItemSelected(now)) SelectTreeItem(now);
    else if (GetSelectedCount() > 1) DeselectTreeItem(now);
  } else {
    ClearSelection();
    SetAnchorItem(now);
    SelectTreeItem(now);
  }
  if (selection_changed) selection_changed();
}

void CManStepTreeCtrl::mousePressEvent(QMouseEvent* e) {
  // The right button does nothing at all.
  if (e->button() == Qt::RightButton) return;
  if (e->button() != Qt::LeftButton) return QTreeWidget::mousePressEvent(e);
  // Set to 1 while the press may still move the caret. Branches that settle the selection
  // themselves put it back to 0, and that makes the end of this method call clicked.
  focus_moving_click = 1;
  setFocus(Qt::MouseFocusReason);
  if (ExpandButtonPress(e)) {
    focus_moving_click = 0;
    return;
  }
  Item* hit = itemAt(e->position().toPoint());
  mods_ = e->modifiers();
  const bool shift = mods_ & Qt::ShiftModifier, ctrl = mods_ & Qt::ControlModifier;
  Item* caret = currentItem();
  if (!hit) {
    // A click beside the rows reduces the selection to the caret row. With no caret, both
    // selection and anchor end up empty.
    ClearSelection();
    if (caret) SelectTreeItem(caret);
    SetAnchorItem(caret);
    focus_moving_click = 0;
  } else if (!ctrl && !shift && hit == caret) {
    // The caret is already on this row, so no caret change would come to reduce a multiple
    // selection; it is done directly.
    ClearSelection();
    SetAnchorItem(hit);
    SelectTreeItem(hit);
    focus_moving_click = 0;
  } else if (ctrl && !shift && hit == caret) {
    // Control on the caret row toggles it, but the last selected row stays selected, as in
    // OnCaretChanged.
    if (IsItemSelected(hit) && GetSelectedCount() > 1) DeselectTreeItem(hit);
    else SelectTreeItem(hit);
    focus_moving_click = 0;
  } else {
    // The flag stays 1 here: the caret change runs OnCaretChanged, which reports through
    // selection_changed, so clicked isn't needed as well.
    MoveCaret(hit);
  }
  NativePress(e);
  if (focus_moving_click == 0 && clicked) clicked();
}

void CManStepTreeCtrl::keyPressEvent(QKeyEvent* e) {
  // Stored before either handler runs, because OnCaretChanged reads mods_ to choose between a
  // range, a toggle and a plain move. A true answer from key_pressed uses the key up.
  mods_ = e->modifiers();
  if (key_pressed && key_pressed(e)) return;
  CMultiSelTreeCtrl::keyPressEvent(e);
}

// ---- Arrow button ----------------------------------------------------------------------

void CManArrowButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // For a button of 24 by 22 the centre is (23 / 2, 21 / 2) = (11, 10), so the arrow runs from x =
  // 10 to its tip at x = 14, between y = 6 and y = 14.
  const int cx = (r.left() + r.right()) / 2, cy = (r.top() + r.bottom()) / 2;
  const QPalette& pal = palette();
  QPolygon arrow;
  arrow << QPoint(cx - 1, cy - 4) << QPoint(cx - 1, cy + 4) << QPoint(cx + 3, cy);
  p.fillRect(r.adjusted(4, 4, -4, -4), pal.color(QPalette::Button));
  // The edge: sunken while pressed, raised otherwise.
  QStyleOptionButton o;
  o.initFrom(this);
  o.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  // The bevel is painted before the arrow, which would otherwise be covered by it.
  style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &o, &p, this);
  p.setPen(Qt::NoPen);
  if (isEnabled()) {
    p.setBrush(pal.color(QPalette::ButtonText));
    p.drawPolygon(arrow);
  } else {
    // Embossed and grey.
    p.setPen(QPen(pal.color(QPalette::Light), 1));
    // Light lines along the arrow's lower right slope, which the grey arrow drawn next leaves
    // partly visible.
    p.drawLine(cx, cy + 3, cx + 3, cy);
    p.drawLine(cx, cy + 4, cx + 4, cy);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawPolygon(arrow);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect f;
    f.initFrom(this);
    f.rect = r.adjusted(6, 4, -6, -4);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, &p, this);
  }
}

// The MACRO popup of menu 5103; the temporary-file form ends with the
// environment variable item.
QMenu* BuildMacroMenu(QWidget* parent, bool temp_file_item) {
  // The menu belongs to parent until somebody deletes it. Each action carries its command number
  // as data, and the caller turns the number of the chosen action into text.
  auto* menu = new QMenu(parent);
  auto item = [](QMenu* m, int id, const char* j, const char* e) {
    QAction* a = m->addAction(tr2(j, e));
    a->setData(id);
  };
  struct Sub {
    const char *j, *e;
    int ids[8];
  };
  // The position in ids selects the label in kItems, so both tables must keep the same order:
  // ids[2] is the relative path, 37037 for the build file, although its neighbours are numbered
  // from 37016.
  const Sub subs[] = {
      {"ﾋﾞﾙﾄﾞﾌｧｲﾙ", "Build file", {37016, 37017, 37037, 37022, 37018, 37019, 37020, 37021}},
      {"ﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙ", "Load module file", {37023, 37024, 37038, 37025, 37026, 37027, 37028, 37029}},
      {"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ", "Project file", {37030, 37031, 37039, 37032, 37033, 37034, 37035, 37036}},
      {"ﾜｰｸｽﾍﾟｰｽﾌｧｲﾙ", "Workspace file", {37044, 37045, 37046, 37047, 37048, 37049, 37050, 37051}},
  };
  const char* const kItems[8][2] = {{"ﾌﾙﾊﾟｽ名", "Full path name"},
                                    {"ﾃﾞｨﾚｸﾄﾘ", "Directory"},
                                    {"相対ﾊﾟｽ", "Relative path"},
                                    {"主ﾌｧｲﾙ名", "Main file name"},
                                    {"拡張子", "Extension"},
                                    {"ｼｮｰﾄﾌﾙﾊﾟｽ名", "Short full path name"},
                                    {"ｼｮｰﾄﾃﾞｨﾚｸﾄﾘ", "Short directory"},
                                    {"ｼｮｰﾄ主ﾌｧｲﾙ名", "Short main file name"}};
  for (const Sub& s : subs) {
    QMenu* m = menu->addMenu(tr2(s.j, s.e));
    for (int i = 0; i < 8; ++i) {
      // Positions 5 to 7 are the short-name forms, set apart from the five before them.
      if (i == 5) m->addSeparator();
      item(m, s.ids[i], kItems[i][0], kItems[i][1]);
    }
  }
  menu->addSeparator();
  item(menu, 37042, "ﾌﾟﾛｼﾞｪｸﾄﾃﾞｨﾚｸﾄﾘ", "Project directory");
  item(menu, 37043, "ﾀｰｹﾞｯﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ", "Target file directory");
  item(menu, 37014, "ｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ", "Object file directory");
  item(menu, 37015, "ﾘｽﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ", "List file directory");
  menu->addSeparator();
  item(menu, 37052, "ﾌﾟﾛｼﾞｪｸﾄ構成名", "Project configuration name");
  menu->addSeparator();
  item(menu, 37040, "環境変数", "Environment variable");
  if (temp_file_item) {
    menu->addSeparator();
    item(menu, 37041, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙ", "Temporary file");
  }
  return menu;
}

namespace {

// A three-state box whose click toggles between checked and unchecked (an
// indeterminate one becomes unchecked).
class StepFlagBox : public QCheckBox {
 public:
  // Three states are needed because load_fields shows a mixed selection as partially checked.
  StepFlagBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { setTristate(true); }

 protected:
  // Replaces Qt's cycle through three states, so a click can't bring the box to the mixed state.
  void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

// One target: a project's twelve lists (StepListIndex order) or the
// defaults of the settings.
struct CManCustomizeTarget {
  // Null stands for the defaults of the settings. It decides in copy_out and on_ok whether the
  // lists are read from and written to a project or the settings.
  CPrjProject* project = nullptr;
  std::string name;
  // Marks the targets that on_ok checks and writes; the others are left alone there.
  bool modified = false;
  // Whether the tree gets the sixth tool node for this target.
  bool hasConfigrater = false;
  // Working copies. Editing, Reset and Export change these, and on_ok carries them to the project
  // or settings, so Cancel drops the changes by not copying them.
  std::array<ToolStepList, kzprj::kStepListCount> lists;
};

// Text field ids.
enum : int {
  kTargetCombo = 6142, kStepTree = 6004, kExportButton = 6219, kResetButton = 6022, kTitleEdit = 6013,
  kExeEdit = 6014, kOptionEdit = 6015, kDirEdit = 6016, kFileDataEdit = 6017, kExeBrowse = 6018, kDirBrowse = 6019,
  kOptionArrow = 6020, kFileDataArrow = 6021, kEnabledBox = 6001, kAddOptBox = 6002, kUseOutputBox = 6003,
};

bool copy_out(CManCustomizeTarget& t, int index) {
  // Returns false when the copy fails, and also when the defaults are wanted but there are no
  // manager settings.
  if (t.project) return t.project->CopyToolStepsOut(index, &t.lists[static_cast<size_t>(index)]) != 0;
  kzbld::CManSetting* s = ManagerSettings();
  return s && s->CopyToolList(index, &t.lists[static_cast<size_t>(index)]) != 0;
}

// The tree mirrors the lists of the shown target: a row's number is its entry's position, so a
// change to a list must be matched in the rows and followed by renumber. A selection change runs
// load_fields, and edits in the fields go straight into the entry through field_changed and
// check_clicked. on_ok checks the modified targets and then writes them.
class CManGuiCustomizeBuild : public kzui::Dialog {
 public:
  CManGuiCustomizeBuild(const std::vector<CPrjProject*>* projects, QWidget* parent)
      : kzui::Dialog(parent), projects_(projects) {}

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  CManCustomizeTarget* shown_target() {
    return shown_ >= 0 && shown_ < static_cast<int>(targets_.size()) ? targets_[static_cast<size_t>(shown_)].get()
                                                                      : nullptr;
  }
  // -2 for no row at all, which keeps it apart from tool nodes (-1) and list nodes (0).
  static int data_of(const Item* i) { return i ? i->data(0, kRoleStepData).toInt() : -2; }
  // The list node of a list node or entry, its tool index and whether After.
  int list_index(const Item* list_node) const {
    // Gives the index into a target's lists: the Linker's After node is 2 * 2 + 1 = 5. Tool nodes
    // and entries give -1, which list_of turns into null.
    for (int t = 0; t < kToolCount; ++t)
      for (int b = 0; b < 2; ++b)
        if (lists_[t][b] == list_node) return t * 2 + b;
    return -1;
  }
  ToolStepList* list_of(const Item* list_node) {
    CManCustomizeTarget* t = shown_target();
    const int i = list_index(list_node);
    return t && i >= 0 ? &t->lists[static_cast<size_t>(i)] : nullptr;
  }
  // The entry behind a row, or null for tool and list nodes. The pointer belongs to the list and
  // dies when the entry is erased or the list cleared.
  CManTool* entry_of(const Item* entry) {
    if (data_of(entry) < 1) return nullptr;
    ToolStepList* l = list_of(entry->parent());
    // Row numbers start at 1 and list positions at 0, hence n - 1 below. The size check covers a
    // number beyond the list's end.
    const int n = data_of(entry);
    return l && n <= static_cast<int>(l->size()) ? (*l)[static_cast<size_t>(n - 1)].get() : nullptr;
  }
  // The row that the text fields, moving and running work on: null unless exactly one row is
  // selected and it is an entry.
  Item* single_entry() const {
    if (tree_->GetSelectedCount() != 1) return nullptr;
    Item* i = tree_->GetFirstSelectedItem();
    return data_of(i) >= 1 ? i : nullptr;
  }
  void set_image(Item* i, int image) {
    // The row's own image number and the icon on display are changed together so they don't drift
    // apart.
    if (auto* m = dynamic_cast<CMultiSelItem*>(i)) m->icon = image;
    i->setIcon(0, StepIcon(image));
  }
  Item* add_item(const QString& text, int image, int data, Item* parent, Item* after) {
    Item* i = tree_->InsertTreeItem(text, image, nullptr, parent, after);
    i->setIcon(0, StepIcon(image));
    i->setData(0, kRoleStepData, data);
    return i;
  }
  // Must follow each insertion or removal of a row, since entry_of and on_delete find an entry by
  // the row's number.
  void renumber(Item* list_node) {
    for (int n = 0; n < list_node->childCount(); ++n) list_node->child(n)->setData(0, kRoleStepData, n + 1);
  }
  void collapse_node(Item* list_node) {
    // list_node has to be one of the nodes in lists_, because a result of -1 from list_index can't
    // be used here. The image is set directly since a node that isn't expanded emits no
    // itemCollapsed.
    const bool after = list_node == lists_[list_index(list_node) / 2][1];
    set_image(list_node, after ? 3 : 2);
    list_node->setExpanded(false);
  }
  void load_target(CManCustomizeTarget& t);
  void add_tool_node(int t);
  void fill_list(Item* list_node);
  void fill_all();
  void clear_entries();
  void sync_configrater();
  void focus_assembler();
  void switch_target(int index);
  struct Covered {
    // Entries under a node in list_nodes are left out of entries, so that nothing is deleted or
    // toggled twice.
    std::vector<Item*> list_nodes, entries;
    int result = 0;  // 0 empty, 1 plain, 2 category
  };
  Covered effective_selection() const;
  std::vector<std::pair<Item*, CManTool*>> covered_entries();
  void load_fields();
  void update_bar();
  void mark_modified() {
    // The target's flag says what to write; the dialog's flag lets on_ok skip the whole work when
    // nothing was touched.
    if (CManCustomizeTarget* t = shown_target()) t->modified = true;
    modified_ = true;
  }
  void field_changed(int id);
  void check_clicked(QCheckBox* box, int id);
  void on_new();
  void on_delete();
  void on_move(bool up);
  void on_reset();
  void on_export();
  void browse_program();
  void browse_directory();
  void show_macro_menu(CManArrowButton* arrow, QWidget* field, bool temp_file_item);
  bool on_tree_key(QKeyEvent* e);
  void run_entry(bool with_file);
  // The checks of the shown target: the failing entry focused; true passed.
  bool validate_shown(ProgramSearch& programs);
  Item* validate_list(Item* list_node, ProgramSearch& programs);

  // Not owned: the vector must outlive the dialog. Null or empty selects the defaults of the
  // settings.
  const std::vector<CPrjProject*>* projects_;
  // In the same order as the combo box items, whose index switch_target uses directly.
  std::vector<std::unique_ptr<CManCustomizeTarget>> targets_;
  int shown_ = -1;
  bool modified_ = false;
  // False while load_fields fills the widgets, so that the textChanged signals this causes aren't
  // taken for edits.
  bool loaded_ = false;
  // Null until the first Ctrl+F4. It is a copy of its own, so deleting or editing the source entry
  // doesn't affect it, and it survives a change of target.
  std::unique_ptr<CManTool> clipboard_;
  Item* tools_[kToolCount] = {};
  // The sixth pair, like tools_[5], is null while the shown target has no Configrater, so loops
  // over it test for null.
  Item* lists_[kToolCount][2] = {};
  QComboBox* combo_ = nullptr;
  CManStepTreeCtrl* tree_ = nullptr;
  QToolBar* bar_ = nullptr;
  QAction* bar_actions_[4] = {};
  QPushButton *export_ = nullptr, *reset_ = nullptr, *exe_browse_ = nullptr, *dir_browse_ = nullptr;
  CManArrowButton *option_arrow_ = nullptr, *data_arrow_ = nullptr;
  QLineEdit *title_ = nullptr, *exe_ = nullptr, *option_ = nullptr, *dir_ = nullptr;
  QPlainTextEdit* data_ = nullptr;
  QCheckBox *enabled_ = nullptr, *add_opt_ = nullptr, *use_output_ = nullptr;
  std::vector<QLabel*> field_labels_;
};

void CManGuiCustomizeBuild::build() {
  kzui::set_control_id(this, 5277);
  setWindowTitle(tr2("ｶｽﾀﾏｲｽﾞﾋﾞﾙﾄﾞの設定", "Customize Build"));
  auto label = [this](int id, const char* j, const char* e, QWidget* buddy) {
    auto* l = new QLabel(tr2(j, e), this);
    kzui::set_control_id(l, id);
    l->setBuddy(buddy);
    return l;
  };
  combo_ = new QComboBox(this);
  kzui::set_control_id(combo_, kTargetCombo);
  // activated comes from the user's choice alone, so the setCurrentIndex call in switch_target
  // doesn't lead back here.
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int i) { switch_target(i); });
  tree_ = new CManStepTreeCtrl(this);
  kzui::set_control_id(tree_, kStepTree);
  // Both callbacks refill the fields: one for presses and keys that move the caret, the other for
  // presses that change the selection with the caret staying put.
  tree_->selection_changed = [this] { load_fields(); };
  tree_->clicked = [this] { load_fields(); };
  tree_->key_pressed = [this](QKeyEvent* e) { return on_tree_key(e); };
  // Images follow the node's state: a tool node takes 1 when open and 0 when closed, Before 4 and
  // 2, After 5 and 3. Entries have numbers from 1 up and are not touched.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](Item* i) {
    const int d = data_of(i);
    if (d == -1) set_image(i, 1);
    else if (d == 0) set_image(i, i == lists_[list_index(i) / 2][1] ? 5 : 4);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](Item* i) {
    const int d = data_of(i);
    if (d == -1) set_image(i, 0);
    else if (d == 0) set_image(i, i == lists_[list_index(i) / 2][1] ? 3 : 2);
  });
  bar_ = new QToolBar(this);
  bar_->setIconSize(QSize(16, 15));
  const struct {
    int id;
    const char *j, *e, *tip_j, *tip_e;
  } kBar[] = {{37008, "新規", "New", "新規作成 (Ctrl+N)", "New (Ctrl+N)"},
              {37009, "削除", "Delete", "削除 (Delete)", "Delete (Delete)"},
              {37010, "上へ", "Up", "上へ (Ctrl+U)", "Up (Ctrl+U)"},
              {37011, "下へ", "Down", "下へ (Ctrl+D)", "Down (Ctrl+D)"}};
  for (int n = 0; n < 4; ++n) {
    QAction* a = bar_->addAction(tr2(kBar[n].j, kBar[n].e));
    a->setData(kBar[n].id);
    // The tip is the string of the command's id, at most 79 characters.
    a->setToolTip(cb_text(static_cast<uint32_t>(kBar[n].id), ja() ? kBar[n].tip_j : kBar[n].tip_e).left(79));
    bar_actions_[n] = a;
  }
  connect(bar_actions_[0], &QAction::triggered, this, [this] { on_new(); });
  connect(bar_actions_[1], &QAction::triggered, this, [this] { on_delete(); });
  connect(bar_actions_[2], &QAction::triggered, this, [this] { on_move(true); });
  connect(bar_actions_[3], &QAction::triggered, this, [this] { on_move(false); });
  export_ = new QPushButton(tr2("ｴｸｽﾎﾟｰﾄ(&X)...", "E&xport..."), this);
  kzui::set_control_id(export_, kExportButton);
  connect(export_, &QPushButton::clicked, this, [this] { on_export(); });
  reset_ = new QPushButton(tr2("ﾘｾｯﾄ(&S)", "Re&set"), this);
  kzui::set_control_id(reset_, kResetButton);
  connect(reset_, &QPushButton::clicked, this, [this] { on_reset(); });

  title_ = new QLineEdit(this);
  exe_ = new QLineEdit(this);
  option_ = new QLineEdit(this);
  dir_ = new QLineEdit(this);
  data_ = new QPlainTextEdit(this);
  // Lets Tab leave the multi-line field instead of inserting a tab character.
  data_->setTabChangesFocus(true);
  const std::pair<QWidget*, int> ids[] = {
      {title_, kTitleEdit}, {exe_, kExeEdit}, {option_, kOptionEdit}, {dir_, kDirEdit}, {data_, kFileDataEdit}};
  for (const auto& [w, id] : ids) kzui::set_control_id(w, id);
  connect(title_, &QLineEdit::textChanged, this, [this] { field_changed(kTitleEdit); });
  connect(exe_, &QLineEdit::textChanged, this, [this] { field_changed(kExeEdit); });
  connect(option_, &QLineEdit::textChanged, this, [this] { field_changed(kOptionEdit); });
  // The Option field's caret and selection as the macro menu finds them.
  auto keep_selection = [this] {
    // Without focus nothing is recorded, so a press on the arrow, which takes the focus, leaves
    // the last position the user set.
    if (!option_->hasFocus()) return;
    const bool any = option_->hasSelectedText();
    // A caret at 5 with no selection is kept as (5, 0), three characters selected from position 2
    // as (2, 3).
    option_->setProperty("keptSelectionStart", any ? option_->selectionStart() : option_->cursorPosition());
    option_->setProperty("keptSelectionLength", any ? static_cast<int>(option_->selectedText().size()) : 0);
  };
  connect(option_, &QLineEdit::selectionChanged, this, keep_selection);
  connect(option_, &QLineEdit::cursorPositionChanged, this, keep_selection);
  connect(dir_, &QLineEdit::textChanged, this, [this] { field_changed(kDirEdit); });
  connect(data_, &QPlainTextEdit::textChanged, this, [this] { field_changed(kFileDataEdit); });
  exe_browse_ = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
  kzui::set_control_id(exe_browse_, kExeBrowse);
  connect(exe_browse_, &QPushButton::clicked, this, [this] { browse_program(); });
  dir_browse_ = new QPushButton(tr2("参照(&R)...", "B&rowse..."), this);
  kzui::set_control_id(dir_browse_, kDirBrowse);
  connect(dir_browse_, &QPushButton::clicked, this, [this] { browse_directory(); });
  option_arrow_ = new CManArrowButton(this);
  kzui::set_control_id(option_arrow_, kOptionArrow);
  connect(option_arrow_, &QPushButton::clicked, this, [this] { show_macro_menu(option_arrow_, option_, true); });
  data_arrow_ = new CManArrowButton(this);
  kzui::set_control_id(data_arrow_, kFileDataArrow);
  connect(data_arrow_, &QPushButton::clicked, this, [this] { show_macro_menu(data_arrow_, data_, false); });
  enabled_ = new StepFlagBox(tr2("有効(&E)", "&Enabled"), this);
  add_opt_ = new StepFlagBox(tr2("実行時に追加ｵﾌﾟｼｮﾝを指定(&P)", "Ask for additional o&ptions when run"), this);
  use_output_ = new StepFlagBox(tr2("ｱｳﾄﾌﾟｯﾄｳｨﾝﾄﾞｳを使用(&U)", "&Use the output window"), this);
  const std::pair<QCheckBox*, int> boxes[] = {{enabled_, kEnabledBox}, {add_opt_, kAddOptBox}, {use_output_, kUseOutputBox}};
  for (const auto& [b, id] : boxes) {
    kzui::set_control_id(b, id);
    // clicked is emitted for the user's clicks and not for setCheckState, so load_fields can set
    // the boxes without changing entries. The init captures are needed because structured bindings
    // can't be captured plainly before C++20.
    connect(b, &QCheckBox::clicked, this, [this, b = b, id = id] { check_clicked(b, id); });
  }

  auto* left = new QVBoxLayout;
  auto* target_row = new QHBoxLayout;
  target_row->addWidget(label(6006, "設定の対象(&:)", "Settings &for:", combo_));
  target_row->addWidget(combo_, 1);
  left->addLayout(target_row);
  auto* tree_row = new QHBoxLayout;
  tree_row->addWidget(label(6005, "ﾂﾘｰﾋﾞｭｰ(&V):", "Tree &view:", tree_));
  tree_row->addStretch(1);
  tree_row->addWidget(bar_);
  left->addLayout(tree_row);
  left->addWidget(tree_, 1);
  auto* button_row = new QHBoxLayout;
  button_row->addWidget(export_);
  button_row->addWidget(reset_);
  button_row->addStretch(1);
  left->addLayout(button_row);

  auto* grid = new QGridLayout;
  auto field_label = [&](int id, const char* j, const char* e, QWidget* buddy) {
    QLabel* l = label(id, j, e, buddy);
    // Remembered so that load_fields can grey the labels along with their fields.
    field_labels_.push_back(l);
    return l;
  };
  grid->addWidget(field_label(6009, "ﾀｲﾄﾙ(&T):", "&Title:", title_), 0, 0, 1, 2);
  grid->addWidget(title_, 1, 0, 1, 2);
  grid->addWidget(field_label(6010, "実行ﾌｧｲﾙ名(&N):", "Program &name:", exe_), 2, 0, 1, 2);
  grid->addWidget(exe_, 3, 0);
  grid->addWidget(exe_browse_, 3, 1);
  grid->addWidget(field_label(6011, "ｵﾌﾟｼｮﾝ(&O):", "&Options:", option_), 4, 0, 1, 2);
  grid->addWidget(option_, 5, 0);
  grid->addWidget(option_arrow_, 5, 1, Qt::AlignLeft);
  grid->addWidget(field_label(6012, "実行時のﾃﾞｨﾚｸﾄﾘ(&Y):", "Run director&y:", dir_), 6, 0, 1, 2);
  grid->addWidget(dir_, 7, 0);
  grid->addWidget(dir_browse_, 7, 1);
  grid->addWidget(enabled_, 8, 0, 1, 2);
  grid->addWidget(add_opt_, 9, 0, 1, 2);
  grid->addWidget(use_output_, 10, 0, 1, 2);
  grid->addWidget(field_label(6023, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙの内容(&F):", "Temporary &file contents:", data_), 11, 0, 1, 2);
  grid->addWidget(data_, 12, 0);
  grid->addWidget(data_arrow_, 12, 1, Qt::AlignLeft | Qt::AlignTop);
  grid->setColumnStretch(0, 1);
  option_arrow_->setFixedSize(24, 22);
  data_arrow_->setFixedSize(24, 22);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(grid, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
  resize(720, 520);
}

// A target's twelve lists copied in (E4002W at a failing copy, the lists
// copied so far kept) and its item in the combo box.
void CManGuiCustomizeBuild::load_target(CManCustomizeTarget& t) {
  // The first failing list stops the loop; the lists after it stay empty in a new target.
  for (int i = 0; i < kzprj::kStepListCount; ++i)
    if (!copy_out(t, i)) {
      svc::Message(8013, "E4002W: ﾒﾓﾘが不足しています。", "", kzprj::kMbOk | kzprj::kIconExclamation);
      break;
    }
  // One item per call, in the order in which on_init_dialog appends to targets_, keeps combo index
  // and target index equal.
  combo_->addItem(cb_shown(t.name));
}

void CManGuiCustomizeBuild::add_tool_node(int t) {
  tools_[t] = add_item(QString::fromLatin1(kToolLabels[t]), 0, -1, nullptr, nullptr);
  lists_[t][0] = add_item(QStringLiteral("Before"), 2, 0, tools_[t], nullptr);
  lists_[t][1] = add_item(QStringLiteral("After"), 3, 0, tools_[t], lists_[t][0]);
  // Expanding runs the itemExpanded handler, which changes the tool's image from 0 to 1. The
  // Before and After nodes start closed.
  tools_[t]->setExpanded(true);
}

bool CManGuiCustomizeBuild::on_init_dialog() {
  // The Configrater node, the last of the six, is left to sync_configrater because it depends on
  // the target.
  for (int t = 0; t < kToolCount - 1; ++t) add_tool_node(t);
  kzbld::CManSetting* settings = ManagerSettings();
  // A workspace without projects comes here with an empty vector and is treated like no workspace:
  // the defaults are edited.
  if (projects_ && !projects_->empty()) {
    for (CPrjProject* p : *projects_) {
      auto t = std::make_unique<CManCustomizeTarget>();
      t->project = p;
      t->name = p->GetProjectFileName();
      // Projects of type 4 alone show the Configrater steps.
      t->hasConfigrater = p->GetProjectType() == 4;
      load_target(*t);
      targets_.push_back(std::move(t));
    }
    shown_ = 0;
    kzprj::CPrjWorkspace* w = svc::Ws();
    CPrjProject* active = w ? w->GetActiveProject() : nullptr;
    // The active project's target is preselected by file name. Without an active project or a
    // match the first target stays.
    for (size_t i = 0; active && i < targets_.size(); ++i)
      if (targets_[i]->name == active->GetProjectFileName()) shown_ = static_cast<int>(i);
  } else if (settings) {
    auto t = std::make_unique<CManCustomizeTarget>();
    t->name = ModuleText(8601, "ﾃﾞﾌｫﾙﾄ");
    t->hasConfigrater = true;
    load_target(*t);
    targets_.push_back(std::move(t));
    shown_ = 0;
    // With the defaults as the one target there is nothing to switch or export to, and a reset
    // would copy the defaults onto themselves.
    combo_->setEnabled(false);
    reset_->setEnabled(false);
    export_->setEnabled(false);
  }
  combo_->setCurrentIndex(shown_);
  // fill_all skips the Configrater lists as their nodes don't exist yet, and sync_configrater then
  // adds and fills them. The other way round their entries would appear twice.
  fill_all();
  sync_configrater();
  focus_assembler();
  load_fields();
  // Cleared last, so that nothing done while setting up the dialog counts as a change.
  modified_ = false;
  return kzui::Dialog::on_init_dialog();
}

void CManGuiCustomizeBuild::fill_list(Item* list_node) {
  ToolStepList* l = list_of(list_node);
  if (!l) return;
  int n = 0;
  // Appends one row per entry behind the last child and numbers them from 1. It doesn't remove old
  // rows, so the node must be empty beforehand.
  for (const auto& e : *l)
    add_item(cb_shown(e->GetToolTitle()), e->GetToolDisable() ? 7 : 6, ++n, list_node,
             list_node->childCount() ? list_node->child(list_node->childCount() - 1) : nullptr);
}

void CManGuiCustomizeBuild::fill_all() {
  for (int t = 0; t < kToolCount; ++t)
    for (int b = 0; b < 2; ++b)
      if (lists_[t][b]) fill_list(lists_[t][b]);
}

void CManGuiCustomizeBuild::clear_entries() {
  // Removes rows only; the target's lists keep their entries. The nodes end up closed, with the
  // matching image.
  for (int t = 0; t < kToolCount; ++t)
    for (int b = 0; b < 2; ++b)
      if (Item* node = lists_[t][b]) {
        while (node->childCount()) tree_->DeleteTreeItem(node->child(0));
        collapse_node(node);
      }
}

void CManGuiCustomizeBuild::sync_configrater() {
  CManCustomizeTarget* t = shown_target();
  const bool want = t && t->hasConfigrater;
  // Adds or removes the sixth tool node to suit the shown target, filling a new one at once. If
  // the node is already right nothing happens, not even a refill.
  if (want && !tools_[5]) {
    add_tool_node(5);
    fill_list(lists_[5][0]);
    fill_list(lists_[5][1]);
  } else if (!want && tools_[5]) {
    // Deleting the tool node takes its children along, so all three pointers must be cleared with
    // it.
    tree_->DeleteTreeItem(tools_[5]);
    tools_[5] = lists_[5][0] = lists_[5][1] = nullptr;
  }
}

void CManGuiCustomizeBuild::focus_assembler() {
  // If the caret is already there, MoveCaret would bring no caret change and so no selection, so
  // the steps of OnCaretChanged are done by hand.
  if (tree_->currentItem() == tools_[0]) {
    tree_->ClearSelection();
    tree_->SelectTreeItem(tools_[0]);
    tree_->SetAnchorItem(tools_[0]);
    tree_->scrollToItem(tools_[0]);
    load_fields();
  } else {
    tree_->MoveCaret(tools_[0]);
  }
}

void CManGuiCustomizeBuild::switch_target(int index) {
  if (index == shown_ || index < 0) return;
  // Has to change before the rows are filled, because list_of reads the lists of the shown target.
  shown_ = index;
  // Needed when on_ok switches targets for its checks; after a choice by the user the box already
  // shows this index.
  combo_->setCurrentIndex(index);
  tree_->ClearSelection();
  // Dropping the node even if the new target wants one too makes sync_configrater build and fill
  // it afresh. fill_all below thus handles the first five tools alone.
  if (tools_[5]) {
    // The Configrater nodes follow the new target below.
    tree_->DeleteTreeItem(tools_[5]);
    tools_[5] = lists_[5][0] = lists_[5][1] = nullptr;
  }
  clear_entries();
  fill_all();
  sync_configrater();
  focus_assembler();
}

// Reduces the selection to whole lists plus loose entries. A tool node stands for both its lists:
// Compiler selected together with an entry of its Before list gives Before and After as list nodes
// and no loose entry.
CManGuiCustomizeBuild::Covered CManGuiCustomizeBuild::effective_selection() const {
  Covered c;
  auto covers = [&](Item* n) { return std::find(c.list_nodes.begin(), c.list_nodes.end(), n) != c.list_nodes.end(); };
  const auto& sel = tree_->SelectedItems();
  for (Item* i : sel) {
    const int d = data_of(i);
    if (d == -1) {
      for (int b = 0; b < i->childCount(); ++b)
        if (!covers(i->child(b))) c.list_nodes.push_back(i->child(b));
    } else if (d == 0) {
      if (!covers(i)) c.list_nodes.push_back(i);
    }
  }
  // A second pass, because an entry may come earlier in the selection than the node that covers
  // it.
  for (Item* i : sel)
    if (data_of(i) >= 1 && !covers(i->parent())) c.entries.push_back(i);
  if (sel.empty()) c.result = 0;
  else {
    c.result = 1;
    for (Item* n : c.list_nodes)
      if (n->childCount()) c.result = 2;
  }
  return c;
}

// The entries a check box acts on, each paired with its row so the image can be changed as well.
// The pointers hold until a list is altered.
std::vector<std::pair<Item*, CManTool*>> CManGuiCustomizeBuild::covered_entries() {
  std::vector<std::pair<Item*, CManTool*>> out;
  const Covered c = effective_selection();
  for (Item* n : c.list_nodes)
    for (int k = 0; k < n->childCount(); ++k)
      if (CManTool* e = entry_of(n->child(k))) out.emplace_back(n->child(k), e);
  for (Item* i : c.entries)
    if (CManTool* e = entry_of(i)) out.emplace_back(i, e);
  return out;
}

void CManGuiCustomizeBuild::load_fields() {
  loaded_ = false;
  int states[3] = {-1, -1, -1};
  const auto covered = covered_entries();
  for (const auto& [item, e] : covered) {
    const int v[3] = {e->GetToolDisable() ? 0 : 1, e->GetToolAddOptDialog() ? 1 : 0, e->GetToolUseOutput() ? 1 : 0};
    // -1 means no entry seen yet, and 2 means mixed. Values 1, 1, 0 go 1, 1, 2, and once at 2 the
    // state can't return to 0 or 1.
    for (int k = 0; k < 3; ++k) states[k] = states[k] < 0 ? v[k] : (states[k] == v[k] ? v[k] : 2);
  }
  QCheckBox* boxes[3] = {enabled_, add_opt_, use_output_};
  for (int k = 0; k < 3; ++k) {
    const int s = covered.empty() ? 0 : states[k];
    boxes[k]->setCheckState(s == 2 ? Qt::PartiallyChecked : s == 1 ? Qt::Checked : Qt::Unchecked);
    boxes[k]->setEnabled(!covered.empty());
  }
  Item* one = single_entry();
  CManTool* e = one ? entry_of(one) : nullptr;
  // With no single entry the fields are emptied. loaded_ is false here, so these empty texts
  // aren't stored anywhere.
  title_->setText(e ? cb_shown(e->GetToolTitle()) : QString());
  exe_->setText(e ? cb_shown(e->GetToolExeName()) : QString());
  option_->setText(e ? cb_shown(e->GetToolOption()) : QString());
  dir_->setText(e ? cb_shown(e->GetToolDirectory()) : QString());
  data_->setPlainText(e ? cb_shown(e->GetToolFileData()) : QString());
  for (QWidget* w : std::initializer_list<QWidget*>{title_, exe_, option_, dir_, data_, exe_browse_, dir_browse_,
                                                   option_arrow_, data_arrow_})
    w->setEnabled(e != nullptr);
  for (QLabel* l : field_labels_) l->setEnabled(e != nullptr);
  loaded_ = true;
  update_bar();
}

void CManGuiCustomizeBuild::update_bar() {
  const int n = tree_->GetSelectedCount();
  const int d = n == 1 ? data_of(tree_->GetFirstSelectedItem()) : -2;
  // New needs one list node or entry to know where to insert. Up and Down need one entry; whether
  // it can move that way is left to on_move.
  bar_actions_[0]->setEnabled(n == 1 && d >= 0);
  bar_actions_[2]->setEnabled(n == 1 && d >= 1);
  bar_actions_[3]->setEnabled(n == 1 && d >= 1);
  bool any = false;
  // A list node counts only if it has entries, so Delete stays grey for an empty Before or After
  // node.
  for (Item* l : effective_selection().list_nodes) any = any || l->childCount() > 0;
  bar_actions_[1]->setEnabled(any || !effective_selection().entries.empty());
}

void CManGuiCustomizeBuild::field_changed(int id) {
  if (!loaded_) return;
  // The edit belongs to the selected entry. With none or several selected there is no entry to
  // store it in.
  Item* one = single_entry();
  CManTool* e = one ? entry_of(one) : nullptr;
  if (!e) return;
  switch (id) {
    case kTitleEdit: {
      const std::string t = cb_stored(title_->text().trimmed());
      // An empty title is not stored: the entry keeps its own.
      if (t.empty()) return;
      // The row takes its text back from the entry, so the tree shows the title as the entry holds
      // it.
      e->SetToolTitle(t);
      one->setText(0, cb_shown(e->GetToolTitle()));
      break;
    }
    case kExeEdit: e->SetToolExeName(cb_stored(exe_->text().trimmed())); break;
    case kOptionEdit: e->SetToolOption(cb_stored(option_->text().trimmed())); break;
    case kDirEdit: e->SetToolDirectory(cb_stored(dir_->text().trimmed())); break;
    // Stored untrimmed, unlike the one-line fields, so blanks and line ends at either end of the
    // contents are kept.
    case kFileDataEdit: e->SetToolFileData(cb_stored(data_->toPlainText())); break;
    default: return;
  }
  mark_modified();
}

void CManGuiCustomizeBuild::check_clicked(QCheckBox* box, int id) {
  // Clicks only toggle between checked and unchecked.
  if (box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Unchecked);
  const bool on = box->checkState() == Qt::Checked;
  // Applies the new state to each covered entry, which also ends a mixed state. on_tree_key calls
  // this directly when pasting, as setting a box in code emits no click.
  for (const auto& [item, e] : covered_entries()) {
    if (id == kEnabledBox) {
      // The box says enabled and the entry stores disabled, so the value is inverted.
      e->SetToolDisable(on ? 0 : 1);
      set_image(item, on ? 6 : 7);
    } else if (id == kAddOptBox) {
      e->SetToolAddOptDialog(on ? 1 : 0);
    } else {
      e->SetToolUseOutput(on ? 1 : 0);
    }
  }
  mark_modified();
}

void CManGuiCustomizeBuild::on_new() {
  if (tree_->GetSelectedCount() > 1) return;
  Item* sel = tree_->GetFirstSelectedItem();
  const int d = data_of(sel);
  if (!sel || d < 0) return;
  Item* node = d == 0 ? sel : sel->parent();
  ToolStepList* l = list_of(node);
  if (!l) return;
  // The number the new row will have. On a list node with 3 entries it is 4, at the end; on entry
  // 2 it is 3, directly below, which is list index 2.
  const int pos = d == 0 ? static_cast<int>(l->size()) + 1 : d + 1;
  auto e = std::make_unique<CManTool>();
  e->SetToolTitle("NEWTOOL");
  l->insert(l->begin() + (pos - 1), std::move(e));
  Item* after = d == 0 ? (node->childCount() ? node->child(node->childCount() - 1) : nullptr) : sel;
  Item* made = add_item(QStringLiteral("NEWTOOL"), 6, pos, node, after);
  // Entries behind the new one have moved down by one, so their rows need new numbers.
  renumber(node);
  // A Ctrl+N press leaves Control in mods_, and OnCaretChanged may then add to the selection.
  // Clearing first leaves the new row as the one selected.
  tree_->ClearSelection();
  tree_->MoveCaret(made);
  mark_modified();
}

void CManGuiCustomizeBuild::on_delete() {
  const Covered c = effective_selection();
  // Asked only if a whole list with entries would go; loose entries are deleted without a
  // question. Any answer but Yes leaves everything as it was.
  if (c.result == 2 &&
      svc::ModuleMessage(8320, "I0211W: 削除する項目にｶﾃｺﾞﾘが含まれています。ｶﾃｺﾞﾘ内のすべてのﾂｰﾙを削除しますか?", "",
                         kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  Item* had_focus = tree_->currentItem();
  bool focus_gone = false;
  for (Item* i : c.entries) {
    Item* node = i->parent();
    if (i == tree_->currentItem()) {
      const int at = node->indexOfChild(i);
      // The caret goes to the next row, else the previous one, else the list node. With three
      // rows, deleting the last (at = 2) moves it to index 1. This happens before the row is
      // deleted.
      Item* next = at + 1 < node->childCount() ? node->child(at + 1) : at > 0 ? node->child(at - 1) : node;
      tree_->SetCaretQuietly(next);
      if (next == node) node->setExpanded(false);
    }
    // After the deletion had_focus may point to a row that no longer exists, so this flag later
    // makes the code take the tree's current row instead.
    if (i == had_focus) focus_gone = true;
    ToolStepList* l = list_of(node);
    const int n = data_of(i);
    // The number is read before the row goes, and the rows are renumbered after each deletion.
    // When entries 1 and 3 are deleted, the latter is already number 2 at its turn, which is its
    // true list position.
    if (l && n >= 1 && n <= static_cast<int>(l->size())) l->erase(l->begin() + (n - 1));
    tree_->DeleteTreeItem(i);
    renumber(node);
    if (!node->childCount()) collapse_node(node);
  }
  for (Item* node : c.list_nodes) {
    // If the caret is inside this list it moves up to the list node before its rows are deleted.
    if (tree_->currentItem() && tree_->currentItem()->parent() == node) {
      tree_->SetCaretQuietly(node);
      focus_gone = true;
    }
    if (ToolStepList* l = list_of(node)) l->clear();
    while (node->childCount()) tree_->DeleteTreeItem(node->child(0));
    collapse_node(node);
  }
  Item* now = focus_gone ? tree_->currentItem() : had_focus;
  if (now) {
    // The quiet caret moves above leave no proper selection behind, so the row with the caret
    // becomes both selection and anchor before the fields are refilled.
    tree_->ClearSelection();
    tree_->SelectTreeItem(now);
    tree_->SetAnchorItem(now);
  }
  load_fields();
  mark_modified();
}

void CManGuiCustomizeBuild::on_move(bool up) {
  Item* one = single_entry();
  if (!one) return;
  Item* node = one->parent();
  const int at = node->indexOfChild(one);
  const int other = up ? at - 1 : at + 1;
  // The first entry can't move up nor the last one down, and entries don't pass from one list to
  // another.
  if (other < 0 || other >= node->childCount()) return;
  ToolStepList* l = list_of(node);
  if (!l) return;
  // The entries change places while the two rows stay where they are and get new text and images.
  // Row numbers therefore remain valid without renumber.
  std::swap((*l)[static_cast<size_t>(at)], (*l)[static_cast<size_t>(other)]);
  // Must run after the swap, since entry_of finds the entry by the row's unchanged number.
  auto relabel = [&](Item* i) {
    if (CManTool* e = entry_of(i)) {
      i->setText(0, cb_shown(e->GetToolTitle()));
      set_image(i, e->GetToolDisable() ? 7 : 6);
    }
  };
  relabel(one);
  Item* neighbour = node->child(other);
  relabel(neighbour);
  tree_->ClearSelection();
  // The moved entry is now shown by the neighbouring row, so the selection follows it there and
  // repeated moves carry the same entry along.
  tree_->MoveCaret(neighbour);
  mark_modified();
}

void CManGuiCustomizeBuild::on_reset() {
  kzbld::CManSetting* s = ManagerSettings();
  CManCustomizeTarget* t = shown_target();
  if (!s || !t) return;
  if (svc::ModuleMessage(8319, "I0210W: 現在の設定をﾃﾞﾌｫﾙﾄ値に置き換えますか?", "", kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  for (int i = 0; i < kzprj::kStepListCount; ++i) {
    // Emptied before the copy, so the target's old steps don't mix with the defaults.
    t->lists[static_cast<size_t>(i)].clear();
    if (!s->CopyToolList(i, &t->lists[static_cast<size_t>(i)])) {
      svc::Message(8013, "E4002W: ﾒﾓﾘが不足しています。", "", kzprj::kMbOk | kzprj::kIconExclamation);
      break;
    }
  }
  tree_->ClearSelection();
  // The lists already hold the defaults, and the rows are rebuilt from them. The target is the
  // same, so its Configrater node stays and is refilled with the rest.
  clear_entries();
  fill_all();
  t->modified = true;
  focus_assembler();
  modified_ = true;
}

void CManGuiCustomizeBuild::on_export() {
  CManCustomizeTarget* from = shown_target();
  if (!from) return;
  std::vector<std::string> names, chosen;
  // The shown target is the source, so it isn't offered as a destination.
  for (size_t i = 0; i < targets_.size(); ++i)
    if (static_cast<int>(i) != shown_) names.push_back(targets_[i]->name);
  if (!RunExportDialog("", names, chosen, this)) return;
  for (const std::string& n : chosen)
    for (auto& t : targets_)
      if (t.get() != from && t->name == n) {
        for (int i = 0; i < kzprj::kStepListCount; ++i) {
          auto& to = t->lists[static_cast<size_t>(i)];
          to.clear();
          for (const auto& e : from->lists[static_cast<size_t>(i)]) {
            // Each destination gets entries of its own, so later edits in one target don't reach
            // another.
            auto c = std::make_unique<CManTool>();
            c->CopyFrom(*e);
            to.push_back(std::move(c));
          }
        }
        t->modified = true;
        modified_ = true;
      }
}

void CManGuiCustomizeBuild::browse_program() {
  if (!Seams().choose_file) return;
  FileChooserRequest req;
  req.open = true;
  req.parent = this;
  req.title = ModuleText(8004, "ﾂｰﾙの設定");
  req.filter = ModuleText(8350, "実行ﾌｧｲﾙ(*.exe;*.com)|*.exe;*.com|すべて(*.*)|*.*||");
  req.flags = 0x1804;
  FileChooserAnswer a;
  if (!Seams().choose_file(req, a, {}) || a.path.empty()) return;
  // Setting the text fires textChanged, and field_changed then stores the program in the entry; no
  // separate store is needed.
  exe_->setText(QString::fromStdString(a.path));
  const QString t = title_->text().trimmed();
  // Only an empty or placeholder title is replaced, by the file name: /opt/bin/make gives make.
  // Without a slash find_last_of returns npos, npos + 1 is 0, and the whole path is used.
  if (t.isEmpty() || t == QLatin1String("NEWTOOL") || t == QLatin1String("NoTitle"))
    title_->setText(QString::fromStdString(a.path.substr(a.path.find_last_of('/') + 1)));
}

void CManGuiCustomizeBuild::browse_directory() {
  dir_->selectAll();
  const auto chosen = kzui::common_dialogs().choose_folder(this, tr2("ﾂｰﾙの設定", "Tool Settings"), dir_->text());
  // No value or an empty one leaves the field as it was; a chosen folder is stored through
  // textChanged.
  if (chosen && !chosen->isEmpty()) dir_->setText(*chosen);
}

void CManGuiCustomizeBuild::show_macro_menu(CManArrowButton* arrow, QWidget* field, bool temp_file_item) {
  // The dialog is the menu's parent, so without this owner each use of an arrow would leave
  // another menu alive until the dialog closes.
  std::unique_ptr<QMenu> menu(BuildMacroMenu(this, temp_file_item));
  QAction* chosen = menu->exec(arrow->mapToGlobal(QPoint(arrow->width(), 0)));
  if (!chosen) return;
  const QString text = QString::fromStdString(MacroText(chosen->data().toInt()));
  // The text replaces the selection of the field beside the arrow used
  // (the one it had when it lost the focus to the arrow).
  if (auto* e = qobject_cast<QLineEdit*>(field)) {
    const QVariant from = e->property("keptSelectionStart"), length = e->property("keptSelectionLength");
    // The text may have changed since the position was kept, so a start beyond its end is ignored
    // and the field's own caret is used. A length of 0 just places the caret.
    if (from.isValid() && from.toInt() <= e->text().size()) e->setSelection(from.toInt(), length.toInt());
    e->insert(text);
    // The next insertion goes after this one, whether or not the field
    // has had the focus since.
    e->setProperty("keptSelectionStart", e->cursorPosition());
    e->setProperty("keptSelectionLength", 0);
  }
  else if (auto* p = qobject_cast<QPlainTextEdit*>(field)) p->insertPlainText(text);
}

void CManGuiCustomizeBuild::run_entry(bool with_file) {
  CManCustomizeTarget* t = shown_target();
  Item* one = single_entry();
  CManTool* e = one ? entry_of(one) : nullptr;
  // Tools run in a project's active configuration, so with the defaults shown this does nothing.
  if (!t || !t->project || !e) return;
  std::string file;
  if (with_file) {
    if (!Seams().choose_file) return;
    FileChooserRequest req;
    req.open = true;
    req.parent = this;
    req.filter = ModuleText(8577, "ｿｰｽﾌｧｲﾙ(*.cpp;*.cc;*.cxx;*.c;*.asm)|*.cpp;*.cc;*.cxx;*.c;*.asm|すべて(*.*)|*.*||");
    req.flags = 0x1804;
    FileChooserAnswer a;
    if (!Seams().choose_file(req, a, {}) || a.path.empty()) return;
    file = kzsys::from_native(a.path);
  }
  // Passes the dialog's working copy, so changes not yet confirmed with OK take part in the run.
  // file is empty unless one was asked for.
  if (kzbld::BuildEngine* engine = Engine()) engine->RunTool(e, file, 1, t->project->GetActiveConfig(), nullptr);
}

// True uses the key up, false hands it on to the tree. The function key, Ctrl+U and Ctrl+D
// commands need a single entry, while New and Delete also work on other selections.
bool CManGuiCustomizeBuild::on_tree_key(QKeyEvent* k) {
  // The modifiers and the key of the event itself.
  const bool ctrl = k->modifiers() & Qt::ControlModifier;
  const int key = k->key();
  if (single_entry()) {
    if (ctrl && key == Qt::Key_F2) return run_entry(true), true;
    if (ctrl && key == Qt::Key_F3) return run_entry(false), true;
    if (ctrl && key == Qt::Key_F4) {
      if (!clipboard_) clipboard_ = std::make_unique<CManTool>();
      if (CManTool* e = entry_of(single_entry())) clipboard_->CopyFrom(*e);
      return true;
    }
    if (ctrl && key == Qt::Key_F5) {
      // Ctrl+F5 with nothing copied is used up without effect.
      if (!clipboard_) return true;
      // Pasting goes through the widgets: each changed text reaches the entry by textChanged and
      // field_changed. The boxes below need check_clicked, since setCheckState emits no click.
      title_->setText(cb_shown(clipboard_->GetToolTitle()));
      exe_->setText(cb_shown(clipboard_->GetToolExeName()));
      option_->setText(cb_shown(clipboard_->GetToolOption()));
      dir_->setText(cb_shown(clipboard_->GetToolDirectory()));
      data_->setPlainText(cb_shown(clipboard_->GetToolFileData()));
      const std::pair<QCheckBox*, int> flags[] = {{enabled_, clipboard_->GetToolDisable() ? 0 : 1},
                                                  {add_opt_, clipboard_->GetToolAddOptDialog()},
                                                  {use_output_, clipboard_->GetToolUseOutput()}};
      const int ids[] = {kEnabledBox, kAddOptBox, kUseOutputBox};
      for (int n = 0; n < 3; ++n) {
        flags[n].first->setCheckState(flags[n].second ? Qt::Checked : Qt::Unchecked);
        check_clicked(flags[n].first, ids[n]);
      }
      return true;
    }
    if (ctrl && key == Qt::Key_U) return on_move(true), true;
    if (ctrl && key == Qt::Key_D) return on_move(false), true;
    if (ctrl && key == Qt::Key_F9) {
      // The defaults replaced by the shown target's lists, silently.
      kzbld::CManSetting* s = ManagerSettings();
      CManCustomizeTarget* t = shown_target();
      if (s && t) {
        // Goes into the settings object at once and not with OK, so Cancel doesn't take it back.
        // All lists are cleared before the first is stored.
        for (int i = 0; i < kzprj::kStepListCount; ++i) s->ClearToolList(i);
        for (int i = 0; i < kzprj::kStepListCount; ++i) s->StoreToolList(i, &t->lists[static_cast<size_t>(i)]);
      }
      return true;
    }
  }
  if (ctrl && key == Qt::Key_N) return on_new(), true;
  // Delete with Control, Shift or Alt held is passed on to the tree.
  if (key == Qt::Key_Delete && !(k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
    return on_delete(), true;
  return false;
}

// Returns the row of the first step that fails, or null if the list passes. It walks the tree
// rows, so the target to be checked has to be the shown one.
QTreeWidgetItem* CManGuiCustomizeBuild::validate_list(Item* list_node, ProgramSearch& programs) {
  ToolStepList* l = list_of(list_node);
  if (!l) return nullptr;
  const std::string tool = list_node->parent()->text(0).toStdString(), which = list_node->text(0).toStdString();
  for (int n = 0; n < list_node->childCount() && n < static_cast<int>(l->size()); ++n) {
    const CManTool& e = *(*l)[static_cast<size_t>(n)];
    Item* item = list_node->child(n);
    // Disabled steps aren't checked, so an unfinished one can be kept by disabling it.
    if (e.GetToolDisable()) continue;
    // Shows the message and hands back the row, so a check can report and leave in one statement.
    auto fail = [&](uint32_t id, const char* fallback, const std::string& after = "") {
      svc::Message(id, fallback, after, kzprj::kMbOk);
      return item;
    };
    // Lengths are counted in the displayed text, not in the stored bytes: a title of 255
    // characters passes and 256 fails.
    if (cb_shown(e.GetToolTitle()).trimmed().size() > 255) return fail(8198, "E4745W: ﾀｲﾄﾙが長すぎます。");
    if (e.GetToolExeName().empty()) return fail(8195, "E4742W: ﾌﾟﾛｸﾞﾗﾑ名を指定してください。");
    if (cb_shown(e.GetToolExeName()).size() > 259) return fail(8199, "E4746W: ﾌﾟﾛｸﾞﾗﾑ名が長すぎます。");
    // A missing program is a question and not an error: Yes keeps the step and goes on with the
    // other checks, No makes this row the failing one.
    if (!programs.Found(e.GetToolExeName()) &&
        svc::Message(8193, "E4740W: ﾌﾟﾛｸﾞﾗﾑが存在しません。ﾘｽﾄに登録しますか?",
                     "\r" + StepCheckDetail(tool, which, e.GetToolTitle(), e.GetToolExeName()),
                     kzprj::kMbYesNo) != kzprj::kIdYes)
      return item;
    if (cb_shown(e.GetToolOption()).size() > 255) return fail(8200, "E4747W: ｵﾌﾟｼｮﾝが長すぎます。");
    // The file contents go through the same check as the options. A failure returns the row
    // without a message from here.
    if (!kzprj::CheckModelToolOptions(e.GetToolOption())) return item;
    if (!kzprj::CheckModelToolOptions(e.GetToolFileData())) return item;
    if (cb_shown(e.GetToolDirectory()).size() > 259) return fail(8201, "E4748W: 実行ﾃﾞｨﾚｸﾄﾘが長すぎます。");
    const int dir_check = kzprj::CheckModelToolDirectory(e.GetToolDirectory());
    // 0 fails the step, 2 leads on to CheckRunDirectory with its question, and any other result
    // passes.
    if (!dir_check) return item;
    if (dir_check == 2 &&
        !CheckRunDirectory(e.GetToolDirectory(), 8202, "E4749W: ﾃﾞｨﾚｸﾄﾘが存在しません。作成しますか?"))
      return item;
  }
  return nullptr;
}

bool CManGuiCustomizeBuild::validate_shown(ProgramSearch& programs) {
  // Leaves just the failing row selected at the end, whichever way the caret reaches it.
  tree_->ClearSelection();
  for (int t = 0; t < kToolCount; ++t)
    for (int b = 0; b < 2; ++b) {
      if (!lists_[t][b]) continue;
      Item* failed = validate_list(lists_[t][b], programs);
      if (!failed) continue;
      // If the caret already stands on the failing row, moving it would bring no caret change, so
      // the row is selected and the fields are filled directly.
      if (tree_->currentItem() != failed) {
        tree_->MoveCaret(failed);
      } else {
        tree_->SelectTreeItem(failed);
        tree_->SetAnchorItem(failed);
        load_fields();
      }
      return false;
    }
  return true;
}

void CManGuiCustomizeBuild::on_ok() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Its destructor puts the cursor back on each way out, including the early return after a failed
  // check.
  struct Restore {
    ~Restore() { QGuiApplication::restoreOverrideCursor(); }
  } restore;
  if (modified_) {
    // Every modified target passes its checks before any is written; a
    // program named by many steps is looked for once.
    ProgramSearch programs;
    for (size_t i = 0; i < targets_.size(); ++i) {
      if (!targets_[i]->modified) continue;
      // The checks work on the tree rows, so each target must be shown first. A failing one then
      // stays in view with its row selected.
      switch_target(static_cast<int>(i));
      // Leaves the dialog open with nothing written.
      if (!validate_shown(programs)) return;
    }
    for (auto& t : targets_) {
      if (!t->modified) continue;
      kzbld::CManSetting* s = ManagerSettings();
      if (!t->project && !s) continue;
      // All lists of the target are cleared before any is copied in, so no old step survives
      // beside the new ones.
      for (int i = 0; i < kzprj::kStepListCount; ++i) {
        if (t->project) t->project->ClearToolSteps(i);
        else s->ClearToolList(i);
      }
      for (int i = 0; i < kzprj::kStepListCount; ++i) {
        const bool ok = t->project ? t->project->CopyToolStepsIn(i, &t->lists[static_cast<size_t>(i)]) != 0
                                   : s->StoreToolList(i, &t->lists[static_cast<size_t>(i)]) != 0;
        if (!ok) {
          svc::Message(8013, "E4002W: ﾒﾓﾘが不足しています。", "", kzprj::kMbOk | kzprj::kIconExclamation);
          break;
        }
      }
    }
  }
  kzui::Dialog::on_ok();
}

}  // namespace

int RunCustomizeBuildDialog(QWidget* parent) {
  std::vector<CPrjProject*> projects;
  kzprj::CPrjWorkspace* w = svc::Ws();
  // Remains empty if there is no workspace. The vector is declared before the dialog, which keeps
  // a pointer to it, and so outlives it.
  for (int i = 0; w && i < w->GetProjectCount(); ++i) projects.push_back(w->GetProjectAt(i));
  // Null without a workspace makes the dialog edit the defaults of the settings.
  CManGuiCustomizeBuild d(w ? &projects : nullptr, parent);
  return d.do_modal();
}

}  // namespace kzprjmod

// Exported entry with a C name. It runs the dialog to its end and drops the result, so the caller
// can't tell OK from Cancel.
PRJ_API void YciManSetCustomizeBuild() { kzprjmod::RunCustomizeBuildDialog(); }
