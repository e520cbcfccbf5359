// The compiler option dialog (807): a tab per target family over the
// option model's compile sets; each control is named by its key.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"

namespace kzchkui {

namespace {

// Each family is one bit whose position is the target's tab index, so kKz belongs to target 0,
// kKzv to 1 and kAnsi to 2. A new family needs the next free bit as well as its own tab.
constexpr int kKz = 1, kKzv = 2, kAnsi = 4, kAll = 7;
// Used three ways: as row labels, as the tail of the control names ("OutputSecNameCODE") and as
// the section name stored when a field is left blank. The order is the index into sec_name and
// sec_type.
const char* const kSecKinds[5] = {"CODE", "INIT", "CONST", "DATA", "IO"};
// The position in this list is the number kept in sec_type, so reordering it changes the meaning
// of saved settings.
const char* const kSecTypes[4] = {"CODE", "CONST", "DATA", "IO"};

// The integer settings shown as check boxes: key, member, label, families;
// level keys belong to the section of the shown optimisation level.
struct IntKey {
  const char* key;
  // A pointer to member lets ToControls, FromControls and LevelChanged handle every check box in
  // one loop, without a line per setting.
  int kzchk::CompileOptionSet::*member;
  int label;
  int families;
  bool level;
};
using S = kzchk::CompileOptionSet;
// The key is also the object name by which the check box is found again. A row marked as a level
// key also needs its line in copy_level, or its value is lost when the level changes.
constexpr IntKey kChecks[] = {
    {"ExecMode", &S::exec_mode, 64031, kAll, false},
    {"DebugInfo", &S::debug_info, 64036, kKz | kKzv, false},
    {"DefaultOptionFile", &S::default_option_file, 64037, kKz | kKzv, false},
    {"LangSignChar", &S::lang_sign_char, 64040, kKz | kKzv, false},
    {"LangSignBit", &S::lang_sign_bit, 64041, kKz | kKzv, false},
    {"LangIntLib", &S::lang_int_lib, 64043, kKz | kKzv, false},
    {"OutputSort", &S::output_sort, 64044, kKz | kKzv, false},
    {"OptCodeAddress", &S::level_code_address, 64046, kKz, true},
    {"OptDataAddress", &S::level_data_address, 64047, kKz, true},
    {"OptStaticData", &S::level_static_data, 64048, kKz | kKzv, true},
    {"OptParam", &S::level_param, 64049, kKz, true},
    {"OptAlias", &S::level_alias, 64050, kKz | kKzv, true},
    {"OptSchedule", &S::level_schedule, 64051, kKz | kKzv, true},
    {"OptUnRoll", &S::level_unroll, 64052, kKz | kKzv, true},
};

// For families 3 (kKz | kKzv) target 1 gives 3 & 2, so the control is shown; target 2 gives 3 & 4,
// which is 0, so it is not.
bool has(int families, int target) { return (families & (1 << target)) != 0; }

template <class W>
W* child(QWidget* page, const QString& key) {
  // Gives null when the page was built without that control. Callers test the result for controls
  // that some families lack, and use it directly for those Page makes for all three.
  return page->findChild<W*>(key);
}

}  // namespace

CCompilerOptionDlg::CCompilerOptionDlg(kzchk::CheckerApp& app, QWidget* parent)
    : kzui::Dialog(parent), app_(app), options_(app) {
  setObjectName("807");
  kzui::set_control_id(this, 807);
}

void CCompilerOptionDlg::Load(int target) {
  // In option-file mode the sets come from the marked member's control file.
  if (app_.option_file_mode()) app_.members.SelectOptionFiles(app_);
  options_.Load(target);
  // The combo box alone can't tell which level's keys are on show once it has changed, so that
  // level is remembered here and read by LevelChanged.
  shown_level_[target] = options_.set(target).optimize_level;
  // Clearing the marks drops whatever an earlier load had put aside, so those values are neither
  // shown again nor saved.
  for (bool& e : edited_[target]) e = false;
}

QWidget* CCompilerOptionDlg::Page(int target) {
  auto* page = new QWidget;
  page->setObjectName(QString::number(target));
  auto* top = new QGridLayout(page);
  auto* general = new QGridLayout;
  int row = 0;
  // Captures row by reference, so each call moves on to the next grid line and the loop of check
  // boxes below carries on from there.
  auto labelled = [&](int label, QWidget* w) {
    auto* l = new QLabel(T(label), page);
    l->setBuddy(w);
    general->addWidget(l, row, 0);
    general->addWidget(w, row++, 1);
  };
  auto* level = new QComboBox(page);
  level->setObjectName("OptimizeLevel");
  // The item's position is the optimisation level itself, 0 to 6. It is stored as it stands, and
  // it indexes aside_ and edited_.
  level->addItems({"0", "1", "2", "3", "4", T(64033), T(64034)});
  labelled(64032, level);
  auto* warn = new QSpinBox(page);
  warn->setObjectName("WarningLevel");
  warn->setRange(0, 9);
  labelled(64035, warn);
  auto* cpu = new QLineEdit(page);
  cpu->setObjectName("CpuType");
  labelled(64038, cpu);
  // The third family has no chip, language level, level keys or output sections; ToControls and
  // FromControls find null for these and leave the set's members alone.
  if (target != 2) {
    auto* chip = new QLineEdit(page);
    chip->setObjectName("Chip");
    labelled(64039, chip);
    auto* lang = new QComboBox(page);
    lang->setObjectName("LangLevel");
    lang->addItems({"-J e", "-J t", "-J c"});
    labelled(64042, lang);
  }
  if (target == 1) {
    auto* ne = new QSpinBox(page);
    ne->setObjectName("OptNe");
    ne->setRange(0, 2);
    labelled(64053, ne);
  }
  for (const IntKey& k : kChecks) {
    // Level keys are skipped here because they go into the group box of their own on the right.
    if (!has(k.families, target) || k.level) continue;
    auto* c = new QCheckBox(T(k.label), page);
    c->setObjectName(k.key);
    general->addWidget(c, row++, 0, 1, 2);
  }
  general->setRowStretch(row, 1);
  top->addLayout(general, 0, 0);
  auto* right = new QVBoxLayout;
  if (target != 2) {
    auto* lev = new QGroupBox(T(64045), page);
    auto* lv = new QVBoxLayout(lev);
    for (const IntKey& k : kChecks) {
      if (!has(k.families, target) || !k.level) continue;
      auto* c = new QCheckBox(T(k.label), lev);
      c->setObjectName(k.key);
      lv->addWidget(c);
    }
    right->addWidget(lev);
    auto* sec = new QGroupBox(T(64054), page);
    auto* sg = new QGridLayout(sec);
    for (int i = 0; i < 5; ++i) {
      sg->addWidget(new QLabel(kSecKinds[i], sec), i, 0);
      auto* name = new QLineEdit(sec);
      name->setObjectName(QString("OutputSecName") + kSecKinds[i]);
      auto* type = new QComboBox(sec);
      type->setObjectName(QString("OutputSecType") + kSecKinds[i]);
      for (const char* t : kSecTypes) type->addItem(t);
      sg->addWidget(name, i, 1);
      sg->addWidget(type, i, 2);
    }
    right->addWidget(sec);
  }
  auto* lists = new QGridLayout;
  const std::pair<const char*, int> names[3] = {{"User_Inc", 64013}, {"User_Mac", 64014}, {"OtherOption", 64055}};
  for (int i = 0; i < 3; ++i) {
    lists_[target][i] = new CKeyList(names[i].first, i == 0 ? CKeyList::Kind::folder : CKeyList::Kind::text, page);
    auto* l = new QLabel(T(names[i].second), page);
    // The label's mnemonic needs a widget that takes the focus: the list itself for folders, the
    // edit line named after the key plus "Edit" for the text lists.
    l->setBuddy(i == 0 ? static_cast<QWidget*>(lists_[target][i]->list())
                       : lists_[target][i]->findChild<QLineEdit*>(QString(names[i].first) + "Edit"));
    lists->addWidget(l, 0, i);
    lists->addWidget(lists_[target][i], 1, i);
  }
  right->addStretch();
  top->addLayout(right, 0, 1);
  top->addLayout(lists, 1, 0, 1, 2);
  // Connected after the items are in, because filling an empty combo box changes its index from -1
  // to 0. An earlier connection would run LevelChanged while pages_[target] is not yet set.
  connect(level, &QComboBox::currentIndexChanged, this, [this, target](int l) { LevelChanged(target, l); });
  return page;
}

void CCompilerOptionDlg::build() {
  setWindowTitle(T(64030));
  auto* top = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  for (int t = 0; t < 3; ++t) {
    pages_[t] = Page(t);
    tabs_->addTab(pages_[t], T(kFamilyNameIds[t]));
  }
  top->addWidget(tabs_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok_button());
  bottom->addWidget(cancel_button());
  top->addLayout(bottom);
}

bool CCompilerOptionDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  for (int t = 0; t < 3; ++t) {
    // Load must come before ToControls, which shows what the set holds.
    Load(t);
    ToControls(t);
  }
  tabs_->setCurrentIndex(app_.current_target >= 0 && app_.current_target < 3 ? app_.current_target : 0);
  return true;
}

void CCompilerOptionDlg::ToControls(int target) {
  QWidget* p = pages_[target];
  const kzchk::CompileOptionSet& s = options_.set(target);
  // Without the block, setting the index would run LevelChanged, which reads the controls back
  // into the set before they have been filled from it.
  const QSignalBlocker block(child<QComboBox>(p, "OptimizeLevel"));
  // A stored level outside 0 to 6 is shown as 2.
  child<QComboBox>(p, "OptimizeLevel")->setCurrentIndex(s.optimize_level >= 0 && s.optimize_level < 7 ? s.optimize_level : 2);
  child<QSpinBox>(p, "WarningLevel")->setValue(s.warning_level);
  child<QLineEdit>(p, "CpuType")->setText(QString::fromStdString(s.cpu_type));
  if (auto* chip = child<QLineEdit>(p, "Chip")) {
    chip->setText(QString::fromStdString(s.chip));
    // Filling the field must not count as an edit, since on_ok writes "Chip" on the strength of
    // this flag.
    chip->setModified(false);
  }
  if (auto* lang = child<QComboBox>(p, "LangLevel")) lang->setCurrentIndex(s.lang_level >= 0 && s.lang_level < 3 ? s.lang_level : 0);
  if (auto* ne = child<QSpinBox>(p, "OptNe")) ne->setValue(s.level_ne);
  // Any value other than 0 shows as checked, and FromControls turns it into 1: a stored 5 comes
  // back as 1.
  for (const IntKey& k : kChecks)
    if (auto* c = child<QCheckBox>(p, k.key)) c->setChecked(s.*k.member != 0);
  for (int i = 0; i < 5; ++i) {
    if (auto* n = child<QLineEdit>(p, QString("OutputSecName") + kSecKinds[i])) n->setText(QString::fromStdString(s.sec_name[i]));
    if (auto* t = child<QComboBox>(p, QString("OutputSecType") + kSecKinds[i]))
      t->setCurrentIndex(s.sec_type[i] >= 0 && s.sec_type[i] < 4 ? s.sec_type[i] : 0);
  }
  lists_[target][0]->set_values(s.includes);
  lists_[target][1]->set_values(s.macros);
  lists_[target][2]->set_values(s.others);
}

// The reverse of ToControls. A member whose control is absent on this page keeps its loaded value.
void CCompilerOptionDlg::FromControls(int target) {
  QWidget* p = pages_[target];
  kzchk::CompileOptionSet& s = options_.set(target);
  s.optimize_level = child<QComboBox>(p, "OptimizeLevel")->currentIndex();
  s.warning_level = child<QSpinBox>(p, "WarningLevel")->value();
  s.cpu_type = child<QLineEdit>(p, "CpuType")->text().trimmed().toStdString();
  if (auto* chip = child<QLineEdit>(p, "Chip")) s.chip = chip->text().trimmed().toStdString();
  if (auto* lang = child<QComboBox>(p, "LangLevel")) s.lang_level = lang->currentIndex();
  if (auto* ne = child<QSpinBox>(p, "OptNe")) s.level_ne = ne->value();
  for (const IntKey& k : kChecks)
    if (auto* c = child<QCheckBox>(p, k.key)) s.*k.member = c->isChecked() ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    if (auto* n = child<QLineEdit>(p, QString("OutputSecName") + kSecKinds[i])) {
      const std::string v = n->text().trimmed().toStdString();
      // A blank section name falls back to its kind, so an emptied CONST field stores "CONST".
      s.sec_name[i] = v.empty() ? kSecKinds[i] : v;
    }
    if (auto* t = child<QComboBox>(p, QString("OutputSecType") + kSecKinds[i])) s.sec_type[i] = t->currentIndex();
  }
  s.includes = lists_[target][0]->values();
  s.macros = lists_[target][1]->values();
  s.others = lists_[target][2]->values();
}

namespace {
// The level keys of a set.
void copy_level(const kzchk::CompileOptionSet& from, kzchk::CompileOptionSet& to) {
  // Copies just the keys that differ per optimisation level. optimize_level is left out on purpose
  // of the callers' order: they set it themselves after the copy.
  to.level_code_address = from.level_code_address;
  to.level_data_address = from.level_data_address;
  to.level_static_data = from.level_static_data;
  to.level_param = from.level_param;
  to.level_alias = from.level_alias;
  to.level_schedule = from.level_schedule;
  to.level_unroll = from.level_unroll;
  to.level_ne = from.level_ne;
}
}  // namespace

void CCompilerOptionDlg::LevelChanged(int target, int level) {
  // Each level keeps its own keys: the shown level's are put aside (saved
  // only by OK), the new level's taken from aside or read.
  QWidget* p = pages_[target];
  kzchk::CompileOptionSet& s = options_.set(target);
  // The combo box already shows the new level, but the other controls still hold the old level's
  // keys. They are read into the set first so that they can be put aside.
  FromControls(target);
  const int old = shown_level_[target];
  // Going from level 2 to 3 files the keys under 2; shown_level_ supplies the 2, as the set's own
  // level has just been read as 3.
  copy_level(s, aside_[target][old]);
  edited_[target][old] = true;
  // A level visited before comes back with the person's unsaved changes; one seen for the first
  // time is read from the settings.
  if (edited_[target][level]) copy_level(aside_[target][level], s);
  else options_.LoadLevel(target, level);
  s.optimize_level = level;
  shown_level_[target] = level;
  // Just the level controls are refreshed, since the other settings are the same at every level.
  for (const IntKey& k : kChecks)
    if (k.level)
      if (auto* c = child<QCheckBox>(p, k.key)) c->setChecked(s.*k.member != 0);
  if (auto* ne = child<QSpinBox>(p, "OptNe")) ne->setValue(s.level_ne);
}

void CCompilerOptionDlg::on_ok() {
  // A refused commit keeps the dialog open before anything is read or saved.
  if (!guard().commit()) return;
  wrote_.clear();
  for (int t = 0; t < 3; ++t) {
    FromControls(t);
    kzchk::CompileOptionSet& s = options_.set(t);
    // The levels shown before the last one first, the last one (the
    // setting that stays) at the end.
    const kzchk::CompileOptionSet last = s;
    for (int l = 0; l < 7; ++l) {
      // Levels that were not left during this session have nothing put aside. Starting at 2 and
      // moving to 3 and then 1 saves 2, then 3, and 1 last.
      if (!edited_[t][l] || l == last.optimize_level) continue;
      copy_level(aside_[t][l], s);
      s.optimize_level = l;
      options_.Save(t);
    }
    s = last;
    options_.Save(t);
    // The chip is a setting of its own only once it was edited: a missing
    // one keeps meaning "no CPU switch" to the checker.
    if (auto* chip = child<QLineEdit>(pages_[t], "Chip"); chip && chip->isModified())
      app_.WriteStringProjectOrProfile(kzchk::family(t).common_section, "Chip", s.chip);
    // Runs after the last Save, so it works from the set with the final level in it.
    options_.Make(t);
    wrote_.push_back(kzchk::CompileOptionFilePath(app_, t));
    // In option-file mode the list gets one path per target, otherwise two.
    if (!app_.option_file_mode()) wrote_.push_back(app_.chg_cmp_opt_file[t]);
  }
  end_dialog(kzui::kIdOk);
}

}  // namespace kzchkui
