// Dialog 5293: which configuration of each sub-project a configuration of
// a project builds. The links are read into the dialog's own records (a
// missing link as the sub-project's active configuration) and reach the
// model only on OK, so opening and cancelling changes nothing.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

#include "dialog_rows.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "option_tree.h"
#include "prjtree.h"
#include "svc_common.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {

namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjProject;

enum : int { kBuildTree = 6148, kBuildProjects = 6151, kBuildConfigs = 6153, kFirstRadioId = 6149 };

bool same(const std::string& a, const std::string& b) { return kzopt::EqualNoCase(a, b); }

// A configuration's name as the lists show it: empty for a
// single-configuration project.
std::string config_name(const CPrjProject* p, const CPrjConfig* c) {
  return p->GetConfigurationMode() == 1 || !c ? std::string() : c->GetConfigName(0);
}

struct SubLink {
  std::string sub, config;
  bool changed = false;
};
struct BuildConstruct {
  CPrjProject* project = nullptr;
  CPrjConfig* config = nullptr;
  std::vector<SubLink> links;
};

class CManGuiBuildConstruct : public kzui::Dialog {
 public:
  CManGuiBuildConstruct() : kzui::Dialog(nullptr) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5293);
    setWindowTitle(tr2("ﾋﾞﾙﾄﾞ時の構成の設定", "Build Configurations of Sub-projects"));
    projects_ = new QComboBox(this);
    configs_ = new QComboBox(this);
    tree_ = new OptionTree(this);
    kzui::set_control_id(projects_, kBuildProjects);
    kzui::set_control_id(configs_, kBuildConfigs);
    kzui::set_control_id(tree_, kBuildTree);
    auto* grid = new QGridLayout;
    auto* pl = new QLabel(tr2("ﾌﾟﾛｼﾞｪｸﾄ(&P):", "&Project:"), this);
    pl->setBuddy(projects_);
    auto* cl = new QLabel(tr2("構成(&C):", "&Configuration:"), this);
    cl->setBuddy(configs_);
    grid->addWidget(pl, 0, 0);
    grid->addWidget(projects_, 0, 1);
    grid->addWidget(cl, 1, 0);
    grid->addWidget(configs_, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tree_, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(420, 360);
    connect(projects_, qOverload<int>(&QComboBox::activated), this, [this] { fill_configs(); });
    connect(configs_, qOverload<int>(&QComboBox::activated), this, [this] { fill_tree(); });
    tree_->option_changed = [this](QTreeWidgetItem* item) { choose(item); };
  }

  bool on_init_dialog() override {
    read_records();
    kzprj::CPrjWorkspace* w = svc::Ws();
    for (int i = 0; w && i < w->GetProjectCount(); ++i) {
      CPrjProject* p = w->GetProjectAt(i);
      if (p->GetSubProjectCount() > 0) {
        listed_.push_back(p);
        projects_->addItem(::kzprjmod::shown(p->GetProjectFileName()));
      }
    }
    if (listed_.empty()) {
      projects_->setEnabled(false);
      configs_->setEnabled(false);
      tree_->add_group(QString::fromStdString(ModuleText(8653, "ｻﾌﾞﾌﾟﾛｼﾞｪｸﾄが登録されていません")), nullptr);
    } else {
      int at = 0;
      const std::string active = CManagerModule::instance().model().GetActiveProjectName();
      for (size_t i = 0; i < listed_.size(); ++i)
        if (same(listed_[i]->GetProjectFileName(), active)) at = static_cast<int>(i);
      projects_->setCurrentIndex(at);
      fill_configs();
    }
    return kzui::Dialog::on_init_dialog();
  }

  // The changed and the missing links written, then the active project's
  // active configuration applied again, so that its sub-projects follow.
  void on_ok() override {
    kzui::WaitCursor wait;
    for (const BuildConstruct& r : records_)
      for (const SubLink& l : r.links) {
        if (!l.changed && !missing(r, l)) continue;
        CPrjProject* sub = sub_project(r.project, l.sub);
        CPrjConfig* target = sub ? config_by_name(sub, l.config) : nullptr;
        if (target) kzprj::LinkSubProjectConfig(r.config, target, 1);
      }
    kzprj::CPrjModel& model = CManagerModule::instance().model();
    const std::string active = model.GetActiveProjectName();
    if (!active.empty()) model.SetActiveConfigByName(active, model.GetProjectActiveConfigName(active));
    kzui::Dialog::on_ok();
  }

 private:
  static CPrjProject* sub_project(CPrjProject* p, const std::string& name) {
    for (int i = 0; i < p->GetSubProjectCount(); ++i)
      if (auto* s = dynamic_cast<CPrjProject*>(p->GetSubProject(i)); s && same(s->GetProjectFileName(), name)) return s;
    return nullptr;
  }
  static CPrjConfig* config_by_name(CPrjProject* p, const std::string& name) {
    if (p->GetConfigurationMode() == 1) return p->GetActiveConfig();
    return p->FindConfigByName(name);
  }
  static bool missing(const BuildConstruct& r, const SubLink& l) {
    CPrjProject* sub = sub_project(r.project, l.sub);
    return sub && !r.config->GetLinkedConfig(sub);
  }

  void read_records() {
    kzprj::CPrjWorkspace* w = svc::Ws();
    for (int i = 0; w && i < w->GetProjectCount(); ++i) {
      CPrjProject* p = w->GetProjectAt(i);
      for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;) {
        CPrjConfig* c = CPrjProject::GetNextConfig(pos);
        if (!c) continue;
        BuildConstruct r{p, c, {}};
        for (int s = 0; s < p->GetSubProjectCount(); ++s) {
          auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(s));
          if (!sub) continue;
          CPrjConfig* linked = c->GetLinkedConfig(sub);
          r.links.push_back({sub->GetProjectFileName(), config_name(sub, linked ? linked : sub->GetActiveConfig())});
        }
        records_.push_back(std::move(r));
      }
    }
  }

  CPrjProject* chosen_project() const {
    const int i = projects_->currentIndex();
    return i >= 0 && i < static_cast<int>(listed_.size()) ? listed_[static_cast<size_t>(i)] : nullptr;
  }

  void fill_configs() {
    configs_->clear();
    CPrjProject* p = chosen_project();
    if (!p) return;
    int at = 0;
    const std::string active = config_name(p, p->GetActiveConfig());
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;) {
      const std::string n = config_name(p, CPrjProject::GetNextConfig(pos));
      if (n.empty()) continue;
      if (same(n, active)) at = configs_->count();
      configs_->addItem(::kzprjmod::shown(n));
    }
    configs_->setEnabled(configs_->count() > 0);
    if (configs_->count()) configs_->setCurrentIndex(at);
    fill_tree();
  }

  BuildConstruct* record_of(CPrjProject* p, const std::string& config) {
    for (BuildConstruct& r : records_)
      if (r.project == p && same(config_name(p, r.config), config)) return &r;
    return nullptr;
  }

  // The project, its sub-projects and their configurations as radio items,
  // ids from 6149 on every fill.
  void fill_tree() {
    tree_->clear_items();
    items_.clear();
    CPrjProject* p = chosen_project();
    if (!p) return;
    const std::string config = configs_->count() ? ::kzprjmod::stored(configs_->currentText()) : std::string();
    QTreeWidgetItem* root = tree_->add_group(::kzprjmod::shown(p->GetProjectFileName()), nullptr, TreeIcon(0));
    BuildConstruct* r = record_of(p, config);
    int id = kFirstRadioId;
    for (int s = 0; s < p->GetSubProjectCount(); ++s) {
      auto* sub = dynamic_cast<CPrjProject*>(p->GetSubProject(s));
      if (!sub) continue;
      QTreeWidgetItem* group = tree_->add_group(::kzprjmod::shown(sub->GetProjectFileName()), root, TreeIcon(25));
      SubLink* link = nullptr;
      if (r)
        for (SubLink& l : r->links)
          if (same(l.sub, sub->GetProjectFileName())) link = &l;
      items_[group] = link;
      for (kzprj::ListPos pos = sub->GetFirstConfigPosition(); pos;) {
        const std::string n = config_name(sub, CPrjProject::GetNextConfig(pos));
        tree_->add_radio(group, id++, n.empty() ? QStringLiteral("(null)") : ::kzprjmod::shown(n),
                         link && same(link->config, n));
      }
    }
  }

  void choose(QTreeWidgetItem* item) {
    auto it = items_.find(item->parent());
    if (it == items_.end() || !it->second) return;
    const QString text = tree_->radio_of(item)->text();
    it->second->config = text == QStringLiteral("(null)") ? std::string() : ::kzprjmod::stored(text);
    it->second->changed = true;
  }

  std::vector<BuildConstruct> records_;
  std::vector<CPrjProject*> listed_;
  std::map<QTreeWidgetItem*, SubLink*> items_;
  QComboBox* projects_ = nullptr;
  QComboBox* configs_ = nullptr;
  OptionTree* tree_ = nullptr;
};

}  // namespace

}  // namespace kzprjmod

// Project > Build configurations of sub-projects (nothing without a workspace).
PRJ_API void YciManSetBuildConstruct() {
  if (!kzprjmod::svc::Ws()) return;
  kzprjmod::CManGuiBuildConstruct dialog;
  dialog.do_modal();
}
