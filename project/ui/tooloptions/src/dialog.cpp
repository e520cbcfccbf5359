// Dialog 5284: the configuration combo (6075), the target tree (6073) on
// the settings-target variant of the multi-selection tree, the family's
// sheet to the right of the frame (6074), OK, Cancel (a button that gives
// the focus back when a press is abandoned) and Apply (6071). The dialog
// is the view; SettingsModel holds the snapshot and does the work.
//
// What a view or a test driver reads besides the widgets: the dialog's
// properties "targets" (one "KIND TEXT" line per target, in order),
// "kindMask" and "modified"; each combo entry's item data lists the file
// names of its projects.
#include "kztolopt/dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "dialog_rows.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/module.h"
#include "kzprjmod/prj_dialogs.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kztolopt/settings.h"
#include "kzui/services.h"
#include "kztolopt/sheet.h"
#include "prjtree.h"

namespace kztolopt {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;
using kzprjmod::shown;
using kzprjmod::tr2;

namespace {

constexpr int kDialogId = 5284, kApply = 6071, kTargetLabel = 6072, kTargetTree = 6073, kFrame = 6074,
              kTargetCombo = 6075;
constexpr int kRoleProject = Qt::UserRole + 20;

// When the conversion to Shift-JIS reports failure the UTF-8 input is returned whole, so a partly
// filled buffer is not passed on.
std::string stored_text(const std::string& utf8) {
  std::string out;
  return kzsys::utf8_to_sjis(utf8, out) ? out : utf8;
}

// The Cancel button: a press abandoned outside gives the focus back to the
// control that had it, and OK is the default button again.
class CManCancelButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  // Not owned. build() sets it, and restore_default() tolerates null until then.
  QPushButton* ok = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    focus_ = QApplication::focusWidget();
    QPushButton::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The event position is relative to the button, so a release after dragging off it falls
    // outside rect() and counts as an abandoned press.
    if (!rect().contains(e->position().toPoint())) {
      if (focus_ && focus_ != this) focus_->setFocus(Qt::OtherFocusReason);
      restore_default();
    }
    focus_ = nullptr;
    // The base handler emits clicked for a release inside the button, and that runs on_cancel().
    // The button's own state is therefore settled before this call.
    QPushButton::mouseReleaseEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    restore_default();
    focus_ = nullptr;
    QPushButton::focusOutEvent(e);
  }

 private:
  // Clears this button's default mark before setting OK's, so that Enter goes to OK again. It may
  // run twice for one abandoned press, because moving the focus away also triggers focusOutEvent;
  // the second run changes nothing.
  void restore_default() {
    setDefault(false);
    if (ok) ok->setDefault(true);
  }
  // A QPointer turns null by itself if the remembered control is destroyed while the button is
  // held down.
  QPointer<QWidget> focus_;
};

// The target tree: every press and key may change the selection; the
// Ctrl+Alt+Shift letters are the copy keys.
class TargetTree : public kzprjmod::CTargetSelTreeCtrl {
 public:
  explicit TargetTree(QWidget* parent) : CTargetSelTreeCtrl(parent) {}
  std::function<void()> changed;
  std::function<void(char)> copy_key;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    CTargetSelTreeCtrl::mousePressEvent(e);
    // The base class handles the press first, so the callback reads the selection as it stands
    // after the click. Other mouse buttons do not trigger it.
    if (e->button() == Qt::LeftButton && changed) changed();
  }
  void keyPressEvent(QKeyEvent* e) override {
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    if ((e->modifiers() & all) == all && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
      // The letter is counted from Key_A: Key_C is 2 further on, giving 'C'. The event stops here
      // even without a callback, so the tree never treats these combinations as navigation.
      if (copy_key) copy_key(static_cast<char>('A' + (e->key() - Qt::Key_A)));
      return;
    }
    CTargetSelTreeCtrl::keyPressEvent(e);
    // Runs after every other key, whether or not the selection moved, so the callback must cope
    // with an unchanged selection.
    if (changed) changed();
  }
};

// Connects three parties: the tree decides the targets, SettingsModel holds the edited values, and
// the sheet's pages edit records that live inside the model. A combo choice rebuilds the tree, a
// tree change goes through RefreshPages() to the model and pages, and the model calls back through
// Host. Pages reach the model through PageOwner.
class CManGuiTolOptDlg : public kzui::Dialog, public Host, public PageOwner {
 public:
  // calls_ is declared before model_ and so exists when the model receives a reference to it. The
  // widget pointers are declared later and are not yet initialised while the model's constructor
  // runs.
  explicit CManGuiTolOptDlg(QWidget* parent) : kzui::Dialog(parent), model_(workspace(), *this, calls_) {
    // The project window's selection counts only while its tree had the
    // focus when the dialog was made.
    if (kzprjmod::Seams().selection) window_selection_ = kzprjmod::Seams().selection();
  }
  // Pages keep pointers to this dialog and to the model's records. Left to Qt's parent ownership,
  // the sheet would be destroyed in the base destructor, when model_ no longer exists.
  ~CManGuiTolOptDlg() override {
    // The sheet (and its pages) first; the model's close-time work after.
    delete sheet_;
    sheet_ = nullptr;
  }

  // Host
  int Ask(uint32_t id, const std::string& fallback, const std::string& after, int style) override {
    // The message table has priority; the module text or the given fallback is used when the table
    // has nothing for the id. In both cases the after text is passed on unconverted, while the
    // fallback goes through stored_text().
    if (!kzprj::MessageText(static_cast<int>(id)).empty()) return kzprj::ManMessageBox(id, "", after, 0, style);
    return kzprj::ManMessageBoxText(id, stored_text(kzprjmod::ModuleText(id, fallback)) + after, style);
  }
  std::string Text(uint32_t id, const std::string& fallback) override {
    return stored_text(kzprjmod::ModuleText(id, fallback));
  }
  std::string DebuggerDllType() override {
    // Zero-filled, so the result is an empty string if the call writes nothing.
    char type[260] = {0};
    kzprjmod::CallYiDebGetDebuggerDLLType(type);
    return type;
  }
  bool Debugging() override { return kzprjmod::CallYiDebCheckDebug() != 0; }
  bool CtrlAltShift() override {
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Asks for the live keyboard state, not the modifiers of the last event handled, because the
    // model may call this outside a key event.
    return (QGuiApplication::queryKeyboardModifiers() & all) == all;
  }
  void ReloadPage(int page, int mode) override {
    CManGuiTolOptPage* p = sheet_ ? sheet_->PageOf(page) : nullptr;
    // A page object can exist without having an index in the sheet at the moment; such a page is
    // not reloaded.
    if (p && sheet_->IndexOf(page) >= 0) p->ReloadFromData(mode);
  }
  void RefreshOptionTexts() override {
    for (int page : {kPageAssembler, kPageCompiler, kPageLinker, kPageLibrarian, kPageConverter})
      if (CManGuiTolOptPage* p = sheet_ ? sheet_->PageOf(page) : nullptr) p->RefreshOptionText();
  }
  void Modified() override { set_modified(true); }
  void ShowBusModeControl() override {
    if (!sheet_) return;
    // With no MCU page among the current tabs the active page stays as it is, but the control is
    // still looked up on the page object.
    const int at = sheet_->IndexOf(kPageMcu);
    if (at >= 0) sheet_->set_active_page(at);
    if (QWidget* c = kzui::find_control(sheet_->GetMcuPage(), 6104)) c->setFocus(Qt::OtherFocusReason);
  }

  // PageOwner
  SettingsModel& model() override { return model_; }
  void CommitPageData(int page) override {
    // The commit comes first, because the tree images are computed from the model's own-options
    // and build flags.
    model_.CommitPageData(page);
    RefreshMemberImages();
  }
  void ClearModified() override { set_modified(false); }
  void OutOfMemory() override {
    // set_modified(), on_ok() and on_apply() test this flag, so a later edit cannot enable Apply
    // again. Cancel remains usable.
    out_of_memory_ = true;
    apply_->setEnabled(false);
    ok_button()->setEnabled(false);
  }

 protected:
  void build() override {
    kzui::set_control_id(this, kDialogId);
    // F1 on any control asks the help of the active page (the framework's
    // context of a dialog resource: 0x20000 + its id), else the dialog's.
    kzui::add_help_listener(this, [this] {
      QWidget* page = sheet_ ? sheet_->active_page() : nullptr;
      const int id = page ? kzui::control_id(page) : kDialogId;
      // A page without a positive id falls back to the dialog's: 0x20000 + 5284 gives 0x214A4.
      return 0x20000u + static_cast<uint32_t>(id > 0 ? id : kDialogId);
    });
    setWindowTitle(tr2("ﾌﾟﾛｼﾞｪｸﾄの設定", "Project Settings"));
    auto* label = new QLabel(tr2("設定の対象", "Settings for"), this);
    kzui::set_control_id(label, kTargetLabel);
    combo_ = new QComboBox(this);
    kzui::set_control_id(combo_, kTargetCombo);
    tree_ = new TargetTree(this);
    kzui::set_control_id(tree_, kTargetTree);
    tree_->setObjectName(QString::number(kTargetTree));
    tree_->setIconSize(QSize(16, 16));
    label->setBuddy(tree_);
    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::StyledPanel);
    kzui::set_control_id(frame_, kFrame);
    auto* left = new QVBoxLayout(frame_);
    left->addWidget(label);
    left->addWidget(combo_);
    left->addWidget(tree_, 1);
    frame_->setFixedWidth(200);
    apply_ = new QPushButton(tr2("適用(&A)", "&Apply"), this);
    kzui::set_control_id(apply_, kApply);
    // Apply takes the focus in on_apply(). As an auto-default button it would then take the
    // default mark from OK.
    apply_->setAutoDefault(false);
    cancel_ = new CManCancelButton(tr2("ｷｬﾝｾﾙ", "Cancel"), this);
    kzui::set_control_id(cancel_, kzui::kIdCancel);
    cancel_->ok = ok_button();
    ok_button()->setText(QStringLiteral("OK"));
    ok_button()->setDefault(true);
    // kz_ui's own Cancel stays hidden: this one takes its id and place.
    cancel_button()->hide();
    // The hidden button gives up its id so that a lookup of kIdCancel finds one control, the
    // visible one.
    kzui::set_control_id(cancel_button(), 0);
    connect(cancel_, &QPushButton::clicked, this, [this] { on_cancel(); });
    connect(apply_, &QPushButton::clicked, this, [this] { on_apply(); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok_button());
    row->addWidget(cancel_);
    row->addWidget(apply_);
    body_ = new QHBoxLayout;
    body_->addWidget(frame_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_, 1);
    layout->addLayout(row);
    // The activated signal comes from user choices, not from setCurrentIndex(). Code that sets the
    // index must therefore call OnSelchangeTargetCombo() itself, and resetting a refused choice
    // does not start the handler again.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSelchangeTargetCombo(); });
    tree_->changed = [this] { RefreshPages(); };
    // The selected count goes along with the letter, and the images are refreshed afterwards
    // because they reflect the model's member state.
    tree_->copy_key = [this](char letter) {
      model_.CopyKey(letter, tree_->GetSelectedCount());
      RefreshMemberImages();
    };
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { folder_image(i, 2); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { folder_image(i, 1); });
    resize(720, 480);
  }

  // Order matters here: the pages get their owner and records before the model is built, the combo
  // is filled before an entry is chosen, and choosing an entry builds the tree in which the
  // starting item is then selected.
  bool on_init_dialog() override {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sheet_ = CreateSheet();
    if (!sheet_) {
      Ask(8013, "E4002W: ﾒﾓﾘ不足です。", "", 0);
    } else {
      // Reparenting a Qt widget hides it, which is why show() follows.
      sheet_->setParent(this);
      body_->addWidget(sheet_, 1);
      sheet_->show();
      // The position in this array is the page number used to index it below. The pointers are
      // untyped, so the compiler cannot catch a swapped pair; the order must match the kPage
      // numbering.
      void* records[kPageCount] = {&model_.generalData, &model_.mcuData, &model_.cplData, &model_.asmData,
                                   &model_.lnkData,     &model_.libData, &model_.cnvData, &model_.dbgData};
      for (int page = 0; page < kPageCount; ++page)
        if (CManGuiTolOptPage* p = sheet_->PageOf(page)) {
          p->set_owner(this);
          p->set_record(records[page]);
          // A field is checked when the focus goes anywhere in the dialog
          // but the dialog itself; Cancel carries no half-typed text into
          // the targets.
          p->guard().set_host(this);
          p->guard().add_exempt(cancel_);
        }
      sheet_->set_active_page(0);
    }
    set_modified(false);
    // If the build fails the dialog still opens, with an empty combo and an empty tree.
    if (model_.Build()) {
      for (const ComboEntry& e : model_.combo()) combo_->addItem(shown(e.text));
      publish_combo();
      if (!SelectFromProjectWindow()) {
        kzprj::CPrjWorkspace* w = model_.workspace();
        CPrjProject* active = w ? w->GetActiveProject() : nullptr;
        CPrjConfig* c = active ? active->GetActiveConfig() : nullptr;
        // Without an active project or configuration an empty name is looked up, and the model
        // decides which entry that gives.
        combo_->setCurrentIndex(model_.EntryForName(c ? c->GetConfigName(1) : ""));
        OnSelchangeTargetCombo();
        // Valid only after the tree has been built by the call above. A project that is not shown
        // yields null here, and the selection made by BuildTargetTree() stays.
        if (QTreeWidgetItem* item = active ? project_items_[active] : nullptr) {
          tree_->ClearSelection();
          tree_->SelectTreeItem(item);
          tree_->SetAnchorItem(item);
          tree_->SetCaretQuietly(item);
          // The earlier refresh worked on the default selection; the targets must be collected
          // again now that another item is selected.
          RefreshPages();
        }
      }
    }
    QApplication::restoreOverrideCursor();
    return kzui::Dialog::on_init_dialog();
  }

  void on_ok() override {
    if (out_of_memory_) return;
    ok_button()->setFocus(Qt::OtherFocusReason);
    // Moving the focus to OK makes the field being edited check its text. If that check keeps the
    // focus, the dialog stays open and nothing is applied. An inactive window is let through,
    // since it cannot hold the application focus.
    if (QApplication::focusWidget() != ok_button() && isActiveWindow()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int done = model_.ApplySettings();
    QApplication::restoreOverrideCursor();
    // A zero result from the model keeps the dialog open with the edits in place.
    if (done) end_dialog(kzui::kIdOk);
  }

 private:
  static kzprj::CPrjWorkspace* workspace() { return kzprjmod::CManagerModule::instance().model().GetWorkspace(); }

  CManGuiTolOpt* CreateSheet() {
    kzprjmod::CFamilyAdapter* a = kzprjmod::CManagerModule::instance().adapter();
    // The cast is unchecked: the adapter must return a CManGuiTolOpt. Without an adapter the
    // result is null, and on_init_dialog() reports it with the same message as a failed creation.
    return a ? static_cast<CManGuiTolOpt*>(a->CreateToolOptionSheet()) : nullptr;
  }

  // Clearing also resets the model's own flag, while setting touches just the button and the
  // property. After OutOfMemory() the property can still become 1 while Apply stays disabled.
  void set_modified(bool on) {
    if (!on) model_.ClearModified();
    apply_->setEnabled(on && !out_of_memory_);
    setProperty("modified", on ? 1 : 0);
  }

  void on_apply() {
    if (out_of_memory_) return;
    QWidget* before = QApplication::focusWidget();
    apply_->setFocus(Qt::OtherFocusReason);
    // Same focus check as in on_ok(): a field that refuses to lose the focus stops the apply.
    if (QApplication::focusWidget() != apply_ && isActiveWindow()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int done = model_.ApplySettings();
    QApplication::restoreOverrideCursor();
    // A failed apply leaves the modified state alone, so Apply can be pressed again.
    if (done) set_modified(false);
    // The focus returns to the control the user was in. If that was Apply itself, or nothing, it
    // moves on to the next control, as Apply has just been disabled after a success.
    if (before && before != apply_) before->setFocus(Qt::OtherFocusReason);
    else focusNextChild();
  }

  void OnSelchangeTargetCombo() {
    const int sel = combo_->currentIndex();
    std::vector<std::string> chosen;
    const bool multiple = sel == model_.MultipleIndex();
    if (multiple) {
      std::vector<std::string> names;
      // The bound leaves out the entry directly before the multiple-choice one: with sel = 4 the
      // names of entries 0, 1 and 2 are offered, not that of entry 3.
      for (int i = 0; i + 1 < sel; ++i) names.push_back(model_.combo()[static_cast<size_t>(i)].text);
      const std::string caption = model_.combo()[static_cast<size_t>(sel)].text;
      // The title is the entry's caption less its last three bytes. A cancelled choice reaches the
      // model as an empty list, and the model decides whether to accept it.
      if (!kzprjmod::RunExportDialog(caption.substr(0, caption.size() - 3), names, chosen, this)) chosen.clear();
    }
    if (!model_.ChooseEntry(sel, multiple ? &chosen : nullptr)) {
      // A refused choice puts the combo back on the last accepted entry. Before any entry was
      // accepted that is -1, which leaves no entry current.
      if (multiple || sel != last_entry_) combo_->setCurrentIndex(last_entry_);
      return;
    }
    last_entry_ = sel;
    publish_combo();
    BuildTargetTree();
    // Items of projects that stay are reused, so their images may still show the state in the
    // previously chosen configurations.
    RefreshMemberImages();
  }

  // The tree for the entry's projects: items of projects that stay are
  // kept, the others go with their descendants.
  void BuildTargetTree() {
    // Starts as the list of all present roots. Each project still shown takes its item off the
    // list, and what is left at the end is deleted.
    std::vector<QTreeWidgetItem*> old_roots;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) old_roots.push_back(tree_->topLevelItem(i));
    QTreeWidgetItem* previous = nullptr;
    for (CPrjProject* p : model_.shownProjects()) {
      if (!model_.FindProject(p)) continue;
      // A reference into the map, so the assignment below records the new item. References into a
      // std::map stay valid when other entries are added.
      QTreeWidgetItem*& item = project_items_[p];
      if (!item) {
        item = new_item(shown(p->GetProjectFileName()), 0, nullptr, p);
        // New items go right behind the previous shown project. With A and C kept and B new, B is
        // inserted at index 1 and C moves to 2.
        const int at = previous ? tree_->indexOfTopLevelItem(previous) + 1 : 0;
        tree_->insertTopLevelItem(at, item);
        fill_project(p, item);
      }
      old_roots.erase(std::remove(old_roots.begin(), old_roots.end(), item), old_roots.end());
      previous = item;
    }
    for (QTreeWidgetItem* gone : old_roots) {
      // The map entry is cleared before the item is deleted; otherwise the project's next
      // appearance would reuse a dangling pointer.
      for (auto& [p, item] : project_items_)
        if (item == gone) item = nullptr;
      tree_->DeleteTreeItem(gone);
    }
    // The selection may have gone with the deleted projects. The first project then becomes the
    // target, so a non-empty tree has something selected.
    if (tree_->GetSelectedCount() == 0 && tree_->topLevelItemCount()) {
      QTreeWidgetItem* first = tree_->topLevelItem(0);
      tree_->SelectTreeItem(first);
      tree_->SetAnchorItem(first);
      tree_->SetCaretQuietly(first);
    }
    // Called directly because the tree's changed callback fires on mouse and key input, not on
    // selections made by code.
    RefreshPages();
  }

  // Each entry's projects (file names) as its item data, for views.
  void publish_combo() {
    for (int i = 0; i < combo_->count() && i < static_cast<int>(model_.combo().size()); ++i) {
      QStringList names;
      for (CPrjProject* p : model_.combo()[static_cast<size_t>(i)].projects) names << shown(p->GetProjectFileName());
      combo_->setItemData(i, names);
    }
  }

  QTreeWidgetItem* new_item(const QString& text, int image, CPrjFileItem* data, CPrjProject* project) {
    auto* i = new kzprjmod::CMultiSelItem(tree_);
    i->setText(0, text);
    i->icon = image;
    // Null for project items. RefreshMemberImages() skips them for that reason, and find_item()
    // cannot find a project through its object.
    i->object = data;
    i->setIcon(0, kzprjmod::TreeIcon(image));
    i->setData(0, kRoleProject, QVariant::fromValue(reinterpret_cast<quintptr>(project)));
    return i;
  }

  // Folders sort before files, so "src" comes before "abort.c". Within a group case is ignored;
  // "Main.c" and "main.c" compare equal and keep their order thanks to the stable sort.
  static bool folder_first_less(QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const bool fa = GetTargetKind(a->data(0, kzprjmod::kRoleIcon).toInt()) == kKindFolder;
    const bool fb = GetTargetKind(b->data(0, kzprjmod::kRoleIcon).toInt()) == kKindFolder;
    if (fa != fb) return fa;
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
  }

  // Reorders the direct children alone; each child keeps its own subtree.
  static void sort_children(QTreeWidgetItem* parent) {
    QList<QTreeWidgetItem*> kids = parent->takeChildren();
    std::stable_sort(kids.begin(), kids.end(), folder_first_less);
    parent->addChildren(kids);
  }

  // The item of the member's folder chain below the project item, made on
  // the way (a folder the model cannot place leaves its members at the
  // project).
  QTreeWidgetItem* folder_item(CPrjProject* p, QTreeWidgetItem* project_item, kzprj::CPrjFolder* folder) {
    if (!folder) return project_item;
    std::vector<kzprj::CPrjFolder*> chain;
    for (kzprj::CPrjFolder* f = folder; f; f = p->GetItemFolder(f)) {
      // Stops at a folder already in the chain, so folders that contain each other cannot loop
      // forever.
      if (std::find(chain.begin(), chain.end(), f) != chain.end()) break;
      // Parents go in front: for folder b inside a the chain grows from [b] to [a, b], and items
      // are then found or made from the project downwards.
      chain.insert(chain.begin(), f);
    }
    QTreeWidgetItem* at = project_item;
    for (kzprj::CPrjFolder* f : chain) {
      const QString name = shown(f->GetItemFileName());
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; i < at->childCount() && !found; ++i) {
        QTreeWidgetItem* c = at->child(i);
        // Matching is by name without regard to case, so two folders on one level whose names
        // differ just in case share one item, which keeps the object of the first.
        if (GetTargetKind(c->data(0, kzprjmod::kRoleIcon).toInt()) == kKindFolder &&
            c->text(0).compare(name, Qt::CaseInsensitive) == 0)
          found = c;
      }
      if (!found) {
        found = new_item(name, 1, f, p);
        at->addChild(found);
        sort_children(at);
      }
      at = found;
    }
    return at;
  }

  void fill_project(CPrjProject* p, QTreeWidgetItem* project_item) {
    kzprj::CPrjMemberTable* table = p->GetMemberTable();
    if (!table) return;
    std::vector<QTreeWidgetItem*> touched;
    for (auto pos = table->list().GetHeadPosition(); pos;) {
      // GetNext() moves pos on before any check, so each continue below still advances the loop.
      CPrjFileItem* m = kzprj::CPrjMemberTable::List::GetNext(pos);
      if (!m) continue;
      const int kind = m->GetFileKind();
      if (kind == 11 || kind == 8) continue;
      auto* own_folder = dynamic_cast<kzprj::CPrjFolder*>(m);
      if (own_folder && (own_folder == p->GetDependenciesFolder() || own_folder == p->GetDebugFolder())) continue;
      QTreeWidgetItem* parent = folder_item(p, project_item, p->GetItemFolder(m));
      if (own_folder) {
        // Makes the folder's item even if no member lies in it, so empty folders appear too.
        folder_item(p, project_item, own_folder);
        continue;
      }
      const int image = GetMemberImage(kind, member_state(m));
      // A negative image means the kind has no place in the tree, and the member is left out.
      if (image < 0) continue;
      parent->addChild(new_item(shown(m->GetItemFileName()), image, m, p));
      // Parents are noted once and sorted after the loop, which avoids a sort for every member
      // added.
      if (std::find(touched.begin(), touched.end(), parent) == touched.end()) touched.push_back(parent);
    }
    for (QTreeWidgetItem* t : touched) sort_children(t);
  }

  // The member's image state in the configurations shown: own options 1,
  // excluded 2 (the first shown configuration that has an entry).
  int member_state(CPrjFileItem* m) {
    SettingMember* mn = model_.FindMember(m);
    if (!mn) return 0;
    // The bits combine: own options and excluded gives 1 | 2 = 3, a built member without own
    // options gives 0. Entries in later configurations do not count once one is found.
    for (const std::string& name : model_.shownNames())
      if (SettingMemberConfig* e = mn->Find(name)) return (e->ownOptions ? 1 : 0) | (e->build ? 0 : 2);
    return 0;
  }

  // The members' images follow their own options and build state in the
  // configurations shown.
  void RefreshMemberImages() {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
      auto* i = static_cast<kzprjmod::CMultiSelItem*>(*it);
      const uint32_t kind = GetTargetKind(i->icon);
      if (!i->object || kind == kKindProject || kind == kKindFolder) continue;
      const int image = GetMemberImage(i->object->GetFileKind(), member_state(i->object));
      if (image < 0 || image == i->icon) continue;
      i->icon = image;
      i->setIcon(0, kzprjmod::TreeIcon(image));
    }
  }

  // The signals come for project items too; the kind check keeps their image unchanged.
  void folder_image(QTreeWidgetItem* item, int image) {
    auto* i = static_cast<kzprjmod::CMultiSelItem*>(item);
    if (GetTargetKind(i->icon) != kKindFolder) return;
    i->icon = image;
    i->setIcon(0, kzprjmod::TreeIcon(image));
  }

  void add_target(QTreeWidgetItem* item, std::vector<Target>& out, std::vector<QTreeWidgetItem*>& seen) {
    // An item can be selected itself and also lie in a selected folder; it becomes a target once.
    if (std::find(seen.begin(), seen.end(), item) != seen.end()) return;
    seen.push_back(item);
    auto* i = static_cast<kzprjmod::CMultiSelItem*>(item);
    Target t;
    t.kind = GetTargetKind(i->icon);
    t.project = reinterpret_cast<CPrjProject*>(item->data(0, kRoleProject).value<quintptr>());
    t.member = t.kind == kKindProject || t.kind == kKindFolder ? nullptr : i->object;
    // A folder with children is expanded by CollectTargets(), so a folder arriving here is empty.
    // It becomes a target of kind 0 without a member, while the text below still shows the tree's
    // folder kind.
    if (t.kind == kKindFolder) t.kind = 0;
    out.push_back(t);
    target_texts_ << QString::number(GetTargetKind(i->icon)) + " " + item->text(0);
  }

  // Turns the selection into the model's targets. A project counts as itself, without its members;
  // a folder with children is replaced by its contents at any depth. With folder src (a.c, b.c)
  // and a.c both selected, the targets are a.c, then b.c.
  void CollectTargets() {
    std::vector<Target> out;
    std::vector<QTreeWidgetItem*> seen, folders;
    target_texts_.clear();
    const bool folder_kind = true;
    for (QTreeWidgetItem* item : tree_->SelectedItems()) {
      const bool is_project = GetTargetKind(static_cast<kzprjmod::CMultiSelItem*>(item)->icon) == kKindProject;
      if (item->childCount() && !is_project && folder_kind) folders.push_back(item);
      else add_target(item, out, seen);
    }
    std::function<void(QTreeWidgetItem*)> expand = [&](QTreeWidgetItem* f) {
      for (int n = 0; n < f->childCount(); ++n) {
        QTreeWidgetItem* c = f->child(n);
        const bool is_project = GetTargetKind(static_cast<kzprjmod::CMultiSelItem*>(c)->icon) == kKindProject;
        if (c->childCount() && !is_project) expand(c);
        else add_target(c, out, seen);
      }
    };
    // Folders are expanded after the directly selected items have been added, so those come first
    // in the target order.
    for (QTreeWidgetItem* f : folders) expand(f);
    model_.SetTargets(std::move(out));
    setProperty("targets", target_texts_);
  }

  // Every change of targets ends here. The targets must be set before the mask is asked for, and
  // the pages must be in place before their data is loaded.
  void RefreshPages() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CollectTargets();
    const uint32_t mask = model_.GetTargetKindMask(0x15);
    // Tabs are rebuilt when the mask changes. pages_shown_ forces the first build, even if the
    // mask happens to equal the model's initial one.
    if (sheet_ && (mask != model_.shownPageMask() || !pages_shown_)) {
      sheet_->ShowPages(PagesForMask(mask));
      pages_shown_ = true;
    }
    // Stored after the comparison above, which needs the previous mask.
    model_.SetShownPageMask(mask);
    setProperty("kindMask", static_cast<uint>(mask));
    // Runs even when the mask is unchanged, since other targets of the same kinds have other
    // values.
    model_.LoadPageData(mask);
    QApplication::restoreOverrideCursor();
  }

  // The project window's selection (when its tree had the focus): the
  // first member, project or folder chooses the configuration entry, and
  // its items are selected here.
  bool SelectFromProjectWindow() {
    auto is_listed_kind = [](int k) { return k == 1 || k == 14 || k == 2 || k == 10 || k == 3 || k == 4 || k == 5 || k == 17; };
    size_t first = 0;
    while (first < window_selection_.size() &&
           !(window_selection_[first] && is_listed_kind(window_selection_[first]->GetFileKind())))
      ++first;
    // False sends on_init_dialog() to the active project instead, as does a selection of which no
    // item is found in the tree.
    if (first == window_selection_.size()) return false;
    CPrjProject* owner = project_of(window_selection_[first]);
    CPrjConfig* c = owner ? owner->GetActiveConfig() : nullptr;
    combo_->setCurrentIndex(model_.EntryForName(c ? c->GetConfigName(1) : ""));
    OnSelchangeTargetCombo();
    // Drops the selection that BuildTargetTree() may just have made, so the window's items alone
    // become targets.
    tree_->ClearSelection();
    QTreeWidgetItem* last = nullptr;
    for (size_t i = first; i < window_selection_.size(); ++i) {
      CPrjFileItem* o = window_selection_[i];
      if (!o) continue;
      QTreeWidgetItem* item = nullptr;
      // An item of this kind is looked up through its project, because project items in the tree
      // carry no object for find_item() to match.
      if (o->GetFileKind() == 10) {
        if (CPrjProject* p = project_of(o)) item = project_items_[p];
      } else {
        item = find_item(o);
      }
      if (!item) continue;
      tree_->SelectTreeItem(item);
      tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
      last = item;
    }
    if (!last) return false;
    tree_->SetAnchorItem(last);
    tree_->SetCaretQuietly(last);
    RefreshPages();
    return true;
  }

  CPrjProject* project_of(CPrjFileItem* o) {
    kzprj::CPrjWorkspace* w = model_.workspace();
    for (int i = 0; w && i < w->GetProjectCount(); ++i) {
      CPrjProject* p = w->GetProjectAt(i);
      // The path lookup must return this very object; a different member with the same path in
      // another project does not make that project the owner.
      if (p && (p->GetOwnItem() == o || p->GetItemFolder(o) || p->FindMemberByPath(o->GetItemFullPath()) == o)) return p;
    }
    return nullptr;
  }

  // The argument must not be null: project items hold a null object and would match.
  QTreeWidgetItem* find_item(CPrjFileItem* o) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (static_cast<kzprjmod::CMultiSelItem*>(*it)->object == o) return *it;
    return nullptr;
  }

  ProjectCalls calls_;
  // Must stay below calls_, which its constructor receives by reference.
  SettingsModel model_;
  std::vector<CPrjFileItem*> window_selection_;
  QComboBox* combo_ = nullptr;
  TargetTree* tree_ = nullptr;
  QFrame* frame_ = nullptr;
  QHBoxLayout* body_ = nullptr;
  QPushButton* apply_ = nullptr;
  bool out_of_memory_ = false;  // OK and Apply greyed for good
  CManCancelButton* cancel_ = nullptr;
  CManGuiTolOpt* sheet_ = nullptr;
  // A null value means the project has no item at present, either because it was removed or
  // because a lookup with [] created the entry.
  std::map<CPrjProject*, QTreeWidgetItem*> project_items_;
  QStringList target_texts_;
  int last_entry_ = -1;
  bool pages_shown_ = false;
};

}  // namespace

int RunToolOptionDialog(QWidget* parent) {
  // The dialog lives on the stack, so its destructor, with the sheet's deletion, has finished
  // before the caller gets the result.
  CManGuiTolOptDlg d(parent);
  return d.do_modal();
}

}  // namespace kztolopt
