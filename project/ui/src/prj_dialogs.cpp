// Dialogs 5282 (project dependencies), 5294 (export), 5291 (new folder),
// 5273 (link order) and 5302 (setup name).
#include "kzprjmod/prj_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "dialog_rows.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/supfiles.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "svc_common.h"

namespace kzprjmod {

namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjMember;
using kzprj::CPrjProject;


// A name with a character that no file or folder name may hold: E4213W
// (its list of characters after it) and true.
bool refused_name(const QString& name, const char* listed) {
  // The message is shown here, so a caller that gets true only puts the focus back to its edit and
  // stays open. One refused character anywhere is enough: "a?b" is refused, "a.b" passes, and so
  // does an empty name, which callers test for themselves.
  static const QString kRefused = QStringLiteral("\\/:;*?\"<>|");
  if (std::none_of(name.begin(), name.end(), [](QChar c) { return kRefused.contains(c); })) return false;
  svc::Message(8077, "E4213W: 指定できない文字が含まれています。", listed, 0);
  return true;
}

// The buddy is what makes the mnemonic in the label text work: Alt with the letter after & moves
// the focus to that control. The parent owns the label.
QLabel* label_for(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// Export (5294).

class CManGuiExportTarget : public kzui::Dialog {
 public:
  // An empty title picks both the default caption and the "Targets" label in build; any other
  // title becomes the caption and the label speaks of project configurations.
  CManGuiExportTarget(const std::string& title, const std::vector<std::string>& names, QWidget* parent)
      : kzui::Dialog(parent), title_(title), names_(names) {}
  // Filled by on_ok only, in the order of names_, so it is worth reading only after do_modal
  // returned OK.
  std::vector<std::string> chosen;

 protected:
  void build() override {
    kzui::set_control_id(this, 5294);
    setWindowTitle(title_.empty() ? tr2("ｴｸｽﾎﾟｰﾄ", "Export") : shown(title_));
    list_ = new QListWidget(this);
    kzui::set_control_id(list_, kExportCheckList);
    auto* all = new QPushButton(tr2("すべて選択(&S)", "&Select all"), this);
    kzui::set_control_id(all, kExportSelectAll);
    // Each state that really changes raises itemChanged, so OK is enabled through the connection
    // below without a call here.
    connect(all, &QPushButton::clicked, this, [this] {
      for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
    });
    connect(list_, &QListWidget::itemChanged, this, [this] { update_ok(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_for(this,
                                title_.empty() ? tr2("ﾀｰｹﾞｯﾄ(&T):", "&Targets:")
                                               : tr2("ﾌﾟﾛｼﾞｪｸﾄ構成(&P):", "&Project configurations:"),
                                list_));
    layout->addWidget(list_, 1);
    layout->addWidget(all);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(300, 260);
  }
  bool on_init_dialog() override {
    for (const std::string& n : names_) {
      // Row i must stay names_[i], because on_ok maps rows back by index. Sorting or filtering the
      // list would return the wrong names.
      auto* i = new QListWidgetItem(shown(n), list_);
      i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
      // The state has to be set even for an unchecked item: Qt draws no check box for an item that
      // has no check state.
      i->setCheckState(Qt::Unchecked);
    }
    // Filling raises itemChanged for the rows, but an empty names_ raises nothing, and OK must be
    // greyed then too.
    update_ok();
    return kzui::Dialog::on_init_dialog();
  }
  void on_ok() override {
    chosen.clear();
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->checkState() == Qt::Checked) chosen.push_back(names_[static_cast<size_t>(i)]);
    // With nothing checked the dialog stays open, whatever way OK was reached.
    if (chosen.empty()) return;
    kzui::Dialog::on_ok();
  }

 private:
  void update_ok() {
    bool any = false;
    for (int i = 0; i < list_->count(); ++i) any = any || list_->item(i)->checkState() == Qt::Checked;
    ok_button()->setEnabled(any);
  }
  std::string title_;
  std::vector<std::string> names_;
  QListWidget* list_ = nullptr;
};

// Project dependencies (5282).

class CManGuiDependDlg : public kzui::Dialog {
 public:
  // The dialog keeps no workspace pointer; its methods ask svc::Ws() each time and cope with null.
  explicit CManGuiDependDlg(QWidget* parent) : kzui::Dialog(parent) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5282);
    setWindowTitle(tr2("ﾌﾟﾛｼﾞｪｸﾄの依存関係", "Project Dependencies"));
    projects_ = new QComboBox(this);
    kzui::set_control_id(projects_, kDependProjectList);
    list_ = new QListWidget(this);
    kzui::set_control_id(list_, kDependCheckList);
    // activated comes only from a choice by the user, not from setCurrentIndex, so neither the
    // initial selection nor the step back in switch_to runs switch_to again.
    connect(projects_, qOverload<int>(&QComboBox::activated), this, [this](int i) { switch_to(i); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_for(this, tr2("ﾌﾟﾛｼﾞｪｸﾄ名(&P):", "&Project:"), projects_));
    layout->addWidget(projects_);
    layout->addWidget(label_for(this, tr2("依存するﾌﾟﾛｼﾞｪｸﾄ(&D):", "&Depends on:"), list_));
    layout->addWidget(list_, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(320, 300);
  }
  bool on_init_dialog() override {
    kzprj::CPrjWorkspace* w = svc::Ws();
    int active = 0;
    // Combo box rows are workspace project indexes, and project_at relies on that, so no project
    // may be skipped here. Row 0 is taken when no project matches the active one.
    for (int i = 0; w && i < w->GetProjectCount(); ++i) {
      projects_->addItem(shown(w->GetProjectAt(i)->GetProjectFileName()));
      if (w->GetProjectAt(i) == w->GetActiveProject()) active = i;
    }
    // -1 stands for no project; project_at turns it into null and fill then leaves the list empty.
    current_ = projects_->count() ? active : -1;
    if (current_ >= 0) projects_->setCurrentIndex(current_);
    fill();
    return kzui::Dialog::on_init_dialog();
  }
  void on_ok() override {
    // Only the project on show can have pending ticks, since switch_to applied or kept back those
    // of the earlier ones. Cancel therefore drops the ticks of this one project and does not undo
    // applied ones.
    apply();
    kzui::Dialog::on_ok();
  }

 private:
  CPrjProject* project_at(int i) const {
    kzprj::CPrjWorkspace* w = svc::Ws();
    return w && i >= 0 && i < w->GetProjectCount() ? w->GetProjectAt(i) : nullptr;
  }
  // Rebuilds list_, lines_ and remembered_ together; they must stay the same length and order.
  // Rows are not workspace indexes, as projects are skipped: with A, B and C in the workspace and
  // B chosen, A and C can be at most rows 0 and 1, while C has index 2.
  void fill() {
    list_->clear();
    lines_.clear();
    remembered_.clear();
    CPrjProject* chosen = project_at(current_);
    kzprj::CPrjWorkspace* w = svc::Ws();
    if (!chosen || !w) return;
    for (int i = 0; i < w->GetProjectCount(); ++i) {
      CPrjProject* p = w->GetProjectAt(i);
      // Those that already depend on the chosen one would close a cycle.
      if (p == chosen || p->GetProjectType() == 4 || chosen->FindParentProject(p->GetProjectFileName(), nullptr, 1))
        continue;
      auto* item = new QListWidgetItem(shown(p->GetProjectFileName()), list_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // The link found in the model now is the state that changed and apply compare the tick with
      // later.
      const bool on = chosen->FindSubProject(p->GetProjectFileName(), nullptr) != nullptr;
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
      lines_.push_back(p->GetProjectFileName());
      remembered_.push_back(on);
    }
  }
  // Compares with the state at the last fill, so a box ticked and unticked again is no change.
  bool changed() const {
    for (int i = 0; i < list_->count(); ++i)
      if ((list_->item(i)->checkState() == Qt::Checked) != remembered_[static_cast<size_t>(i)]) return true;
    return false;
  }
  // Sends the model only the differences. With remembered_ {true, false} and ticks {off, on}, the
  // link to lines_[0] is removed and lines_[1] is added. remembered_ is not updated here, so a
  // caller must close the dialog or call fill afterwards, or the same changes would be sent twice.
  void apply() {
    CPrjProject* chosen = project_at(current_);
    if (!chosen) return;
    const std::string name = chosen->GetProjectFileName();
    for (int i = 0; i < list_->count(); ++i) {
      const bool on = list_->item(i)->checkState() == Qt::Checked;
      if (on == remembered_[static_cast<size_t>(i)]) continue;
      if (on) svc::M().model().AddProjectToWorkspace(name, lines_[static_cast<size_t>(i)]);
      else svc::M().model().RemoveSubProjectLink(name, lines_[static_cast<size_t>(i)]);
    }
  }
  void switch_to(int i) {
    // Choosing the same project again must not reach fill, which would throw away ticks not yet
    // applied.
    if (i == current_) return;
    if (changed()) {
      const int r = svc::Message(8322,
                                 "I0213W: 依存関係が変更されている為、変更を適用しないとﾌﾟﾛｼﾞｪｸﾄは変更できません。\r"
                                 "依存関係は変更されるとｷｬﾝｾﾙできません。\r変更しますか?",
                                 "", kzprj::kMbYesNo);
      if (r != kzprj::kIdYes) {
        // The combo box already shows the new row at this point. It goes back to the old project,
        // whose ticks are still in the list.
        projects_->setCurrentIndex(current_);
        return;
      }
      // This has to come before current_ changes, as apply writes to the project at current_ while
      // the list still holds the old project's rows.
      apply();
    }
    current_ = i;
    fill();
  }

  QComboBox* projects_ = nullptr;
  QListWidget* list_ = nullptr;
  // The project file name behind each row as the model gave it; the row itself shows the text
  // converted by shown().
  std::vector<std::string> lines_;
  std::vector<bool> remembered_;
  int current_ = -1;
};

// The two dialogs that ask for one name (a folder, a setup file): a label,
// the edit and OK, greyed while the name is only blanks.

class NameDialog : public kzui::Dialog {
 public:
  using kzui::Dialog::Dialog;

 protected:
  // Called from build of a derived class, before anything there touches name_, which is created
  // here. A label_id of 0 leaves the label without a control id.
  void build_name(int dialog, const QString& title, int label_id, const QString& label, int edit_id) {
    kzui::set_control_id(this, dialog);
    setWindowTitle(title);
    name_ = new QLineEdit(this);
    kzui::set_control_id(name_, edit_id);
    connect(name_, &QLineEdit::textChanged, this, [this] { update_ok(); });
    auto* l = label_for(this, label, name_);
    if (label_id) kzui::set_control_id(l, label_id);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(l);
    layout->addWidget(name_);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(300, 100);
  }
  bool on_init_dialog() override {
    // textChanged does not come before the first edit, so the state of OK for the initial text is
    // set here.
    update_ok();
    return kzui::Dialog::on_init_dialog();
  }
  QLineEdit* name_ = nullptr;

 private:
  void update_ok() { ok_button()->setEnabled(!name_->text().trimmed().isEmpty()); }
};

// New folder (5291).

class CManGuiNewFolder : public NameDialog {
 public:
  // The path is a plain prefix: on_ok appends the name without a separator, so "A\" and "B" give
  // "A\B", but "A" and "B" would give "AB".
  CManGuiNewFolder(CPrjProject* p, kzprj::CPrjFolder* parent, std::string path, QWidget* w)
      : NameDialog(w), project_(p), parent_(parent), path_(std::move(path)) {}

 protected:
  void build() override {
    build_name(5291, tr2("ﾌｫﾙﾀﾞの新規作成", "New Folder"), 0, tr2("新しいﾌｫﾙﾀﾞの名前(&F):", "New &folder name:"),
               kNewFolderName);
    name_->setMaxLength(255);
  }
  void on_ok() override {
    // Blanks around the name are dropped: " src " makes the folder "src".
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    if (refused_name(name, "\r\n\\ / : ; * ? \" < > |")) {
      name_->setFocus();
      name_->selectAll();
      return;
    }
    // When the member is not added, the dialog stays open with the typed name still in the edit.
    if (!svc::ControllerAddMember(project_, path_ + stored(name), 0, 17, parent_)) return;
    kzui::Dialog::on_ok();
  }

 private:
  CPrjProject* project_;
  kzprj::CPrjFolder* parent_;
  std::string path_;
};

// Setup name (5302).

class CManGuiSupNew : public NameDialog {
 public:
  CManGuiSupNew(CPrjConfig* c, QWidget* w) : NameDialog(w), config_(c) {}
  // Null until a setup file was added; each attempt overwrites it, so a failed one leaves null
  // again.
  kzprj::CPrjFileItem* result = nullptr;

 protected:
  void build() override {
    build_name(5302, tr2("ｾｯﾄｱｯﾌﾟの新規作成", "New Setup File"), 6221, tr2("ｾｯﾄｱｯﾌﾟ名(&S):", "&Setup name:"),
               kSetupNameEdit);
  }
  void on_ok() override {
    // The name as typed: leading blanks are part of it.
    const QString name = name_->text();
    if (name.isEmpty()) return;
    if (refused_name(name, "\r\n \\ / : , ; * ? \" < > |")) {
      name_->setFocus();
      return;
    }
    if (config_) {
      // A null result is taken as a name already in use, and the dialog stays open for another
      // one.
      result = ConfigAddSupfile(config_->GetConfigDirPath(0) + stored(name) + ".sup", config_);
      if (!result) {
        svc::Message(8094, "E4230W: 名前が重複しています。", "", 0);
        name_->setFocus();
        return;
      }
    }
    kzui::Dialog::on_ok();
  }

 private:
  CPrjConfig* config_;
};

// Link order (5273).

bool link_kind(int k) { return k == 1 || k == 2 || k == 3 || k == 4 || k == 14; }

// Edits copies of the link order, one for each configuration. Moves and exports change only
// targets_copy_; the model gets them in on_ok, so Cancel needs nothing undone.
class CManGuiLinkOrder : public kzui::Dialog {
 public:
  CManGuiLinkOrder(CPrjProject* p, QWidget* w) : kzui::Dialog(w), project_(p) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5273);
    setWindowTitle(tr2("ﾘﾝｸ順の設定", "Link Order"));
    targets_ = new QComboBox(this);
    kzui::set_control_id(targets_, kLinkTargetList);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    kzui::set_control_id(list_, kLinkOrderList);
    up_ = new QPushButton(tr2("上へ(&U)", "Move &up"), this);
    down_ = new QPushButton(tr2("下へ(&W)", "Move do&wn"), this);
    export_ = new QPushButton(tr2("ｴｸｽﾎﾟｰﾄ(&E)...", "&Export..."), this);
    kzui::set_control_id(up_, kLinkUp);
    kzui::set_control_id(down_, kLinkDown);
    kzui::set_control_id(export_, kLinkExport);
    // No question is needed when the target changes, as every configuration keeps its own edited
    // order in targets_copy_.
    connect(targets_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
      current_ = i;
      show_target();
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { update_buttons(); });
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(export_, &QPushButton::clicked, this, [this] { export_order(); });
    auto* side = new QVBoxLayout;
    side->addWidget(up_);
    side->addWidget(down_);
    side->addWidget(export_);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_for(this, tr2("設定の対象(&S):", "&Settings for:"), targets_));
    layout->addWidget(targets_);
    layout->addWidget(label_for(this, tr2("ﾘﾝｸ順(&L):", "&Link order:"), list_));
    layout->addLayout(middle, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(380, 320);
  }
  bool on_init_dialog() override {
    int active = 0;
    // The loop header has no step: GetNextConfig advances pos, so continue on a null configuration
    // still moves on.
    for (kzprj::ListPos pos = project_->GetFirstConfigPosition(); pos;) {
      CPrjConfig* c = CPrjProject::GetNextConfig(pos);
      if (!c) continue;
      Target t{c, {}, false};
      for (kzprj::ListPos m = c->GetFirstConfigMemberPosition(); m;)
        if (CPrjMember* member = CPrjConfig::GetNextConfigMember(m); member && link_kind(member->GetFileKind()))
          t.order.push_back(member);
      // The size before push_back is the row this configuration is about to get. If the second one
      // listed is active, it is 1; a null skipped above does not shift it.
      if (c == project_->GetActiveConfig()) active = static_cast<int>(targets_copy_.size());
      targets_copy_.push_back(std::move(t));
      targets_->addItem(shown(c->GetConfigName(0)));
    }
    current_ = targets_copy_.empty() ? -1 : active;
    if (current_ >= 0) targets_->setCurrentIndex(current_);
    show_target();
    return kzui::Dialog::on_init_dialog();
  }
  void on_ok() override {
    if (changed_) {
      for (Target& t : targets_copy_) {
        // Configurations whose order was not touched are neither reordered nor have option files
        // written.
        if (!t.changed) continue;
        if (!t.config->ReorderLinkMembers(t.order)) {
          svc::Message(8013, "E4002W: ﾒﾓﾘ不足です。", "", 0);
          break;
        }
        // Runs after the model took the new order, once each for tools 2 and 3.
        for (int tool : {2, 3}) {
          t.config->WriteToolOptionFiles(1, tool, nullptr);
          t.config->SetOptionUpdateTime(1, tool, nullptr);
        }
        project_->NotifyManagerInfo(2, t.config);
      }
    }
    kzui::Dialog::on_ok();
  }

 private:
  // One configuration with its working order. The pointers refer to the model's objects, which are
  // only rearranged here, neither made nor deleted.
  struct Target {
    CPrjConfig* config;
    std::vector<CPrjMember*> order;
    bool changed;
  };
  // Row r of the list is order[r] of the current target, which move depends on. Rebuilding loses
  // the selection, so a caller that wants it kept must set it again.
  void show_target() {
    list_->clear();
    if (current_ >= 0)
      for (CPrjMember* m : targets_copy_[static_cast<size_t>(current_)].order) list_->addItem(shown(m->GetItemFileName()));
    list_->clearSelection();
    update_buttons();
  }
  // The rows come in ascending order; update_buttons and move take front as the topmost and back
  // as the lowest selected row.
  std::vector<int> selected_rows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->isSelected()) rows.push_back(i);
    return rows;
  }
  void update_buttons() {
    const std::vector<int> rows = selected_rows();
    // With a single configuration there is none to switch to and none to export to.
    const bool several = targets_copy_.size() >= 2;
    targets_->setEnabled(several);
    export_->setEnabled(several);
    // The selection moves as a whole or not at all: with rows 0 and 2 selected, Up is greyed
    // although row 2 has room above it.
    up_->setEnabled(!rows.empty() && rows.front() > 0);
    down_->setEnabled(!rows.empty() && rows.back() < list_->count() - 1);
  }
  void move(int by) {
    if (current_ < 0) return;
    std::vector<int> rows = selected_rows();
    if (rows.empty() || (by < 0 && rows.front() == 0) || (by > 0 && rows.back() == list_->count() - 1)) return;
    auto& order = targets_copy_[static_cast<size_t>(current_)].order;
    // The row nearest the goal must move first. Moving rows 1 and 2 of A B C D down swaps 2 with
    // 3, then 1 with 2, and gives A D B C. In ascending order B would be carried along twice and C
    // would end up above it, giving A C D B.
    if (by > 0) std::reverse(rows.begin(), rows.end());
    for (int r : rows) std::swap(order[static_cast<size_t>(r)], order[static_cast<size_t>(r + by)]);
    targets_copy_[static_cast<size_t>(current_)].changed = true;
    changed_ = true;
    show_target();
    // The moved rows are selected at their new places, so the button can be pressed again to move
    // them further.
    for (int r : rows) list_->item(r + by)->setSelected(true);
    update_buttons();
  }
  void export_order() {
    std::vector<std::string> names;
    // Maps an index in names to one in targets_copy_, since the current target is left out. With
    // three targets and current_ 1, at is {0, 2}, so names[1] belongs to target 2.
    std::vector<size_t> at;
    for (size_t i = 0; i < targets_copy_.size(); ++i)
      if (static_cast<int>(i) != current_) {
        names.push_back(targets_copy_[i].config->GetConfigName(0));
        at.push_back(i);
      }
    std::vector<std::string> chosen;
    // The empty title selects the dialog's default wording. After Cancel no target has been
    // changed.
    if (!RunExportDialog("", names, chosen, this)) return;
    for (size_t i = 0; i < names.size(); ++i)
      if (std::find(chosen.begin(), chosen.end(), names[i]) != chosen.end()) {
        // The same members in the current target's order (the other
        // configuration lists the same members).
        Target& t = targets_copy_[at[i]];
        // Two passes keep exactly the members of t: first those shared with the current target, in
        // its order, then the rest in their old order. If the current order is B A C and t has A D
        // B, the result is B A D; C is not added and D is not lost.
        std::vector<CPrjMember*> order;
        for (CPrjMember* m : targets_copy_[static_cast<size_t>(current_)].order)
          if (std::find(t.order.begin(), t.order.end(), m) != t.order.end()) order.push_back(m);
        for (CPrjMember* m : t.order)
          if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
        t.order = order;
        // Only marks the target for on_ok. The list on show needs no refresh, because the current
        // target is never among those offered.
        t.changed = true;
        changed_ = true;
      }
  }

  CPrjProject* project_;
  QComboBox* targets_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton *up_ = nullptr, *down_ = nullptr, *export_ = nullptr;
  // Indexed by combo box row, so it and targets_ must be filled in step.
  std::vector<Target> targets_copy_;
  int current_ = -1;
  // True once any target was changed; it lets on_ok skip the whole loop when there is nothing to
  // write.
  bool changed_ = false;
};

}  // namespace

// Returns 1 after OK with at least one name in chosen; otherwise returns 0 and leaves the caller's
// vector as it was.
int RunExportDialog(const std::string& title, const std::vector<std::string>& names, std::vector<std::string>& chosen,
                    QWidget* parent) {
  CManGuiExportTarget d(title, names, parent);
  if (d.do_modal() != kzui::kIdOk) return 0;
  chosen = d.chosen;
  return 1;
}

int RunDependencyDialog(QWidget* parent) {
  // Without a workspace the caller gets the same value as for Cancel and no dialog appears.
  if (!svc::Ws()) return kzui::kIdCancel;
  CManGuiDependDlg d(parent);
  return d.do_modal();
}

int RunNewFolderDialog(CPrjProject* project, kzprj::CPrjFolder* parent, const std::string& parent_path, QWidget* w) {
  if (!project) return 0;
  CManGuiNewFolder d(project, parent, parent_path, w);
  // 1 means that the folder has been added already, since the dialog closes with OK only after
  // that; the caller must not add it again.
  return d.do_modal() == kzui::kIdOk ? 1 : 0;
}

int RunLinkOrderDialog(CPrjProject* project, QWidget* parent) {
  if (!project) return kzui::kIdCancel;
  CManGuiLinkOrder d(project, parent);
  return d.do_modal();
}

kzprj::CPrjFileItem* RunSetupNameDialog(CPrjConfig* config, QWidget* parent) {
  CManGuiSupNew d(config, parent);
  // The result is copied out while the dialog object still exists; Cancel gives null.
  return d.do_modal() == kzui::kIdOk ? d.result : nullptr;
}

}  // namespace kzprjmod
