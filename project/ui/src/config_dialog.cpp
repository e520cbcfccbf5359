// The configuration dialog 5292 and its add dialog 5287: the workspace's
// projects with their configurations; Add, Delete and Active are queued
// and reach the model only on OK, in the order they were made.
#include "kzprjmod/config_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "dialog_rows.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "svc_common.h"

namespace kzprjmod {

namespace {

enum : int { kCfgTree = 6143, kCfgAdd = 6144, kCfgDelete = 6145, kCfgActive = 6146 };
enum : int { kAddProject = 6120, kAddName = 6121, kAddSource = 6118 };

bool same_name(const std::string& a, const std::string& b) { return kzopt::EqualNoCase(a, b); }

}  // namespace

struct ConstructProject {
  std::string name;
  bool multi = true;
  std::vector<std::string> configs;
  std::string active;
};

struct ConstructOp {
  std::string project, config, source;
};

namespace {

ConstructProject record_of(kzprj::CPrjProject* p, const std::string& name, const std::string& active_project) {
  ConstructProject r;
  r.name = name;
  r.multi = p->GetConfigurationMode() != 1;
  for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
    if (kzprj::CPrjConfig* c = kzprj::CPrjProject::GetNextConfig(pos)) r.configs.push_back(r.multi ? c->GetConfigName(0) : "");
  if (same_name(name, active_project)) r.active = CManagerModule::instance().model().GetProjectActiveConfigName(name);
  return r;
}

// Add (5287): the new name and the configuration it copies.
class CManGuiConstructAdd : public kzui::Dialog {
 public:
  CManGuiConstructAdd(const ConstructProject& record, const std::string& source, QWidget* parent)
      : kzui::Dialog(parent), record_(record), source_(source) {}
  std::string name, source;

 protected:
  void build() override {
    kzui::set_control_id(this, 5287);
    setWindowTitle(tr2("ﾌﾟﾛｼﾞｪｸﾄ構成の追加", "Add Project Configuration"));
    project_ = new QLineEdit(this);
    kzui::set_control_id(project_, kAddProject);
    project_->setReadOnly(true);
    name_ = new QLineEdit(this);
    kzui::set_control_id(name_, kAddName);
    sources_ = new QComboBox(this);
    kzui::set_control_id(sources_, kAddSource);
    auto* form = new QFormLayout;
    form->addRow(tr2("ﾌﾟﾛｼﾞｪｸﾄ:", "Project:"), project_);
    form->addRow(tr2("構成名(&N):", "Configuration &name:"), name_);
    form->addRow(tr2("設定のｺﾋﾟｰ元(&C):", "&Copy settings from:"), sources_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(360, 130);
  }
  bool on_init_dialog() override {
    project_->setText(shown(record_.name));
    int chosen = 0;
    for (size_t i = 0; i < record_.configs.size(); ++i) {
      sources_->addItem(shown(record_.configs[i]));
      if (same_name(record_.configs[i], source_)) chosen = static_cast<int>(i);
    }
    sources_->setCurrentIndex(record_.configs.empty() ? -1 : chosen);
    kzui::Dialog::on_init_dialog();
    name_->setFocus();
    return false;
  }
  void on_ok() override {
    const std::string n = stored(name_->text());
    auto refuse = [this](uint32_t id, const char* text) {
      svc::Message(id, text, "", 0);
      name_->setFocus();
      name_->selectAll();
    };
    if (n.empty()) return refuse(8184, "E4660W: 構成名を指定してください。");
    if (!kzprj::IsValidConfigName(n)) return refuse(8185, "E4661W: 構成名が不正です。");
    for (const std::string& c : record_.configs)
      if (same_name(c, n)) return refuse(8186, "E4662W: 同じ名前の構成が既に登録されています。");
    name = n;
    const int at = sources_->currentIndex();
    source = at < 0 ? std::string() : record_.configs[static_cast<size_t>(at)];
    kzui::Dialog::on_ok();
  }

 private:
  const ConstructProject& record_;
  std::string source_;
  QLineEdit* project_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* sources_ = nullptr;
};

constexpr int kRoleRecord = Qt::UserRole + 1;

class CManGuiConstruct : public kzui::Dialog {
 public:
  CManGuiConstruct() : kzui::Dialog(nullptr) {
    const std::string active = CManagerModule::instance().model().GetActiveProjectName();
    std::string name;
    for (bool more = false; GetNextProjectName(more, name); more = true)
      if (kzprj::CPrjWorkspace* w = svc::Ws())
        if (kzprj::CPrjProject* p = w->FindProject(name)) records_.push_back(std::make_unique<ConstructProject>(record_of(p, name, active)));
  }

 protected:
  void build() override {
    kzui::set_control_id(this, 5292);
    setWindowTitle(tr2("ﾌﾟﾛｼﾞｪｸﾄ構成の追加と削除", "Add and Delete Project Configurations"));
    tree_ = new QTreeWidget(this);
    kzui::set_control_id(tree_, kCfgTree);
    tree_->setHeaderHidden(true);
    add_ = new QPushButton(tr2("追加(&A)...", "&Add..."), this);
    kzui::set_control_id(add_, kCfgAdd);
    delete_ = new QPushButton(tr2("削除(&D)", "&Delete"), this);
    kzui::set_control_id(delete_, kCfgDelete);
    active_btn_ = new QPushButton(tr2("ｱｸﾃｨﾌﾞ(&C)", "A&ctive"), this);
    kzui::set_control_id(active_btn_, kCfgActive);
    auto* side = new QVBoxLayout;
    side->addWidget(add_);
    side->addWidget(delete_);
    side->addWidget(active_btn_);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(tree_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { selection_changed(); });
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    connect(active_btn_, &QPushButton::clicked, this, [this] { activate(); });
    resize(380, 300);
  }
  bool on_init_dialog() override {
    fill();
    return kzui::Dialog::on_init_dialog();
  }
  void on_ok() override {
    kzprj::CPrjModel& model = CManagerModule::instance().model();
    for (const ConstructOp& op : queue_) {
      kzprj::CPrjWorkspace* w = svc::Ws();
      kzprj::CPrjProject* p = w ? w->FindProject(op.project) : nullptr;
      if (!p) continue;
      if (!op.source.empty()) {
        if (kzprj::CPrjConfig* source = p->FindConfigByName(op.source)) {
          p->AddConfig(op.config, source);
          p->SetProjectModified();
        }
      } else if (!op.config.empty()) {
        if (kzprj::CPrjConfig* c = p->FindConfigByName(op.config); c && p->GetConfigCount() > 1) {
          p->RemoveConfig(c);
          p->SetProjectModified();
        }
      } else {
        // The model takes the project's node in the project window with it.
        w->RemoveProject(p);
      }
    }
    if (active_) {
      const ConstructProject* r = record(active_);
      model.SetActiveConfigByName(r->name, r->active);
      model.ActivateProjectByName(r->name);
    }
    kzui::Dialog::on_ok();
  }

 private:
  ConstructProject* record(QTreeWidgetItem* i) const {
    return i ? static_cast<ConstructProject*>(i->data(0, kRoleRecord).value<void*>()) : nullptr;
  }
  static QString config_text(const std::string& name) { return name.empty() ? QStringLiteral("(null)") : shown(name); }
  QTreeWidgetItem* add_item(QTreeWidgetItem* parent, const QString& text, ConstructProject* r) {
    auto* i = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    i->setText(0, text);
    i->setData(0, kRoleRecord, QVariant::fromValue(static_cast<void*>(r)));
    return i;
  }
  static void set_bold(QTreeWidgetItem* i, bool bold) {
    for (; i; i = i->parent()) {
      QFont f = i->font(0);
      f.setBold(bold);
      i->setFont(0, f);
    }
  }
  void fill() {
    tree_->clear();
    const std::string active = CManagerModule::instance().model().GetActiveProjectName();
    for (const auto& r : records_) {
      QTreeWidgetItem* top = add_item(nullptr, shown(r->name), r.get());
      for (const std::string& c : r->configs) {
        QTreeWidgetItem* i = add_item(top, config_text(c), r.get());
        if (same_name(r->name, active) && same_name(c, r->active)) {
          set_bold(i, true);
          tree_->setCurrentItem(i);
          active_ = i;
        }
      }
      top->setExpanded(true);
    }
    empty_rule();
    selection_changed();
  }
  void empty_rule() {
    if (tree_->topLevelItemCount()) return;
    add_->setEnabled(false);
    delete_->setEnabled(false);
    active_btn_->setEnabled(false);
  }
  void selection_changed() {
    if (!tree_->topLevelItemCount()) return;
    const ConstructProject* r = record(tree_->currentItem());
    add_->setEnabled(r && r->multi);
  }
  void add() {
    tree_->setFocus();
    QTreeWidgetItem* i = tree_->currentItem();
    ConstructProject* r = record(i);
    if (!r) return;
    CManGuiConstructAdd dialog(*r, stored(i->text(0)), this);
    if (dialog.do_modal() != kzui::kIdOk) return;
    r->configs.push_back(dialog.name);
    QTreeWidgetItem* top = i->parent() ? i->parent() : i;
    tree_->setCurrentItem(add_item(top, config_text(dialog.name), r));
    queue_.push_back({r->name, dialog.name, dialog.source});
  }
  void remove() {
    if (svc::Message(8325, "I0216W: 選択された項目を削除しますか?", "", kzprj::kMbYesNo) != kzprj::kIdYes) return;
    tree_->setFocus();
    QTreeWidgetItem* i = tree_->currentItem();
    ConstructProject* r = record(i);
    if (!i || !r) return;
    if (QTreeWidgetItem* top = i->parent()) {
      if (top->childCount() == 1) {
        i = top;
        queue_.push_back({r->name, "", ""});
      } else {
        const std::string name = r->configs.empty() ? std::string() : stored(i->text(0));
        for (auto it = r->configs.begin(); it != r->configs.end(); ++it)
          if (*it == name) {
            r->configs.erase(it);
            break;
          }
        queue_.push_back({r->name, name, ""});
      }
    } else {
      queue_.push_back({r->name, "", ""});
    }
    QTreeWidgetItem* parent = i->parent();
    const int at = parent ? parent->indexOfChild(i) : tree_->indexOfTopLevelItem(i);
    const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
    auto sibling = [&](int n) { return parent ? parent->child(n) : tree_->topLevelItem(n); };
    QTreeWidgetItem* next = at > 0 ? sibling(at - 1) : at + 1 < count ? sibling(at + 1) : nullptr;
    const bool held_active = active_ && (active_ == i || active_->parent() == i);
    if (next) tree_->setCurrentItem(next);
    if (held_active) {
      active_ = nullptr;
      r->active.clear();
      if (next) activate();
    }
    delete i;
    empty_rule();
    selection_changed();
  }
  void activate() {
    tree_->setFocus();
    if (active_) {
      set_bold(active_, false);
      record(active_)->active.clear();
      active_ = nullptr;
    }
    QTreeWidgetItem* i = tree_->currentItem();
    if (i && !i->parent()) i = i->childCount() ? i->child(0) : nullptr;
    if (!i) return;
    ConstructProject* r = record(i);
    r->active = i->text(0) == QStringLiteral("(null)") ? std::string() : stored(i->text(0));
    set_bold(i, true);
    tree_->setCurrentItem(i);
    active_ = i;
  }

  std::vector<std::unique_ptr<ConstructProject>> records_;
  std::vector<ConstructOp> queue_;
  QTreeWidget* tree_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* active_btn_ = nullptr;
  QTreeWidgetItem* active_ = nullptr;
};

}  // namespace

void RunConfigurationDialog() {
  if (!svc::Ws()) return;
  CManGuiConstruct dialog;
  dialog.do_modal();
}

}  // namespace kzprjmod
